// The technology window's tests: the human player of a small country with its window, under the
// dummy video driver on the sample world's pictures and texts, research rules with a slot limit
// and IC per slot, one doctrine area and one plain area of hand-made applications, tech teams and
// projects, and a server that records the research requests.
#pragma once

#include "ProductionTestSupport.h"

#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "screens/TechRows.h"
#include "screens/TechTree.h"
#include "screens/TechnologyWindow.h"

#include <memory>
#include <vector>

class CTechnologyWindowTest : public CScreenWindowTest<CTechnologyWindow, CVQPlayer::kTechnologyWindow> {
protected:
    static constexpr int kPlainArea = 0;
    static constexpr int kDoctrineArea = 5;

    // The areas exist before the player builds its window, which names its buttons after them.
    void PrepareWorld() override {
        m_global.miscResearch[8] = 5.0f;   // slots at most
        m_global.miscResearch[9] = 20.0f;  // IC per slot
        m_global.miscResearch[5] = 1.0f;   // progress per day
        m_global.miscResearch[6] = 0.5f;
        m_global.miscResearch[7] = 2.0f;
        CreateTechnologyAreas();
        for (int area = 0; area < kTechnologyAreaCount; ++area)
            g_technologies[static_cast<size_t>(area)]->area = area;
    }
    void SetUp() override {
        CScreenWindowTest::SetUp();
        m_player->team_slots.assign(5, CVQID());
        m_player->icBaseRounded = 100;
    }
    void ReleasePlayerState() override {
        m_player->application.clear();
        m_player->tech_team.RemoveAll();
        m_teams.clear();
    }
    void ClearWorld() override { DestroyTechnologyAreas(); }

    static CVQID Tech(int id) { return CVQID(kIdTypeTechnology, id); }

    // An application of the area with one component per (type, difficulty, doubled), placed at
    // the positions, requiring the ids.
    struct SComponent {
        int type;
        int difficulty;
        bool doubled;
    };
    CTechnologyApp& AddTech(int id, int area, std::vector<CPoint> positions = {{20, 20}},
                            std::vector<SComponent> components = {{0, 3, false}}, std::vector<int> required = {},
                            std::vector<int> orRequired = {}) {
        auto tech = std::make_unique<CTechnologyApp>();
        tech->SetID(Tech(id));
        tech->SetName(("Tech " + std::to_string(id)).c_str());
        tech->shortName = "T" + std::to_string(id);
        tech->area = area;
        tech->year = 1936;
        tech->positions = std::move(positions);
        for (const SComponent& c : components) {
            auto component = std::make_unique<CTechnologyComponent>();
            component->researchType = c.type;
            component->difficulty = c.difficulty;
            component->doubleTime = c.doubled;
            tech->AddComponent(std::move(component));
        }
        for (int need : required) tech->required.push_back(Tech(need));
        for (int need : orRequired) tech->orRequired.push_back(Tech(need));
        auto& list = g_technologies[static_cast<size_t>(area)]->applications;
        list.push_back(std::move(tech));
        return *list.back();
    }

    CTechnologyTeam& AddTeam(std::vector<int> types = {0}, int startYear = 0, int endYear = 99999) {
        m_teams.push_back(std::make_unique<CTechnologyTeam>());
        CTechnologyTeam& team = *m_teams.back();
        team.AssignNewID();
        team.SetName(("Team " + std::to_string(team.GetID().id)).c_str());
        team.m_skill = 5.0f;
        for (int type : types) team.m_researchTypes[static_cast<size_t>(type)] = true;
        team.m_country = kCountry;
        team.m_startYear = startYear;
        team.m_endYear = endYear;
        m_player->tech_team.AddTail(&team);
        return team;
    }

    CTechnologyProject& AddProject(CTechnologyTeam& team, CTechnologyApp& application) {
        m_player->application.push_back(std::make_unique<CTechnologyProject>());
        CTechnologyProject& project = *m_player->application.back();
        project.AssignNewID();
        project.country = m_player.get();
        project.application = &application;
        project.SetTeam(&team);
        return project;
    }

    void Seat(int slot, const CTechnologyTeam& team) { m_player->team_slots[static_cast<size_t>(slot)] = team.GetID(); }

    // The point inside a tree button: its relative place plus the tree's.
    static CPoint TreePoint(const CIWTechTreeSlot& button) {
        const CPoint at = button.GetRelativePosition();
        return CPoint(CTechTree::kX + at.x + 10, CTechTree::kY + at.y + 10);
    }
    CIWTechTeamSlot* Row(int index) const {
        int i = 0;
        for (auto* node = m_window->GetTeamList()->GetHeadNode(); node; node = node->next, ++i)
            if (i == index) return dynamic_cast<CIWTechTeamSlot*>(node->value);
        return nullptr;
    }
    std::vector<int> RowSlots() const {
        std::vector<int> slots;
        for (auto* node = m_window->GetTeamList()->GetHeadNode(); node; node = node->next)
            slots.push_back(static_cast<CIWTechTeamSlot*>(node->value)->GetSlot());
        return slots;
    }
    std::vector<CVQID> Candidates() const {
        std::vector<CVQID> ids;
        for (auto* node = m_window->GetSelectionList()->GetHeadNode(); node; node = node->next)
            ids.push_back(static_cast<CIWReplaceTechTeamSlot*>(node->value)->GetCandidate());
        return ids;
    }

    std::vector<std::unique_ptr<CTechnologyTeam>> m_teams;
};
