// The researcher: how many slots it fills, which team and technology it pairs, the wanted
// prerequisites of its end goals, its tick under the technology rule, and its run after a
// finished project.
#include "MinisterWorld.h"

#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "rules/ModifierItem.h"
#include "rules/Modifiers.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"

#include <algorithm>
#include <random>

namespace {

using namespace ai_world;

class ResearcherTest : public CMinisterWorldTest {
protected:
    void SetUp() override {
        CMinisterWorldTest::SetUp();
        CreateTechnologyAreas();
        g_global->miscResearch[8] = 3.0f;   // slots at most
        g_global->miscResearch[9] = 10.0f;  // IC per slot
        g_global->miscResearch[6] = 0.5f;
        g_global->miscResearch[7] = 2.0f;
        Country().team_slots.assign(3, CVQID());
        Country().ic = 100;
        Country().ai = std::make_unique<CVQPreferences>();
    }
    void TearDown() override {
        Country().tech_team.RemoveAll();
        m_teams.clear();
        DestroyTechnologyAreas();
        CMinisterWorldTest::TearDown();
    }

    CVQAI& Country() { return AI(kFirst); }

    // A technology of the area with one component of the research type, of this year.
    CTechnologyApp& AddTech(int id, int area, int researchType = 0, std::vector<int> required = {}) {
        auto tech = std::make_unique<CTechnologyApp>();
        tech->SetID(CVQID(kIdTypeTechnology, id));
        tech->area = area;
        tech->year = GetCurrentDate().GetYear();
        auto component = std::make_unique<CTechnologyComponent>();
        component->researchType = researchType;
        tech->AddComponent(std::move(component));
        for (int need : required) tech->required.push_back(CVQID(kIdTypeTechnology, need));
        g_technologies[static_cast<size_t>(area)]->applications.push_back(std::move(tech));
        return *g_technologies[static_cast<size_t>(area)]->applications.back();
    }
    CTechnologyTeam& AddTeam(float skill, int researchType = 0) {
        m_teams.push_back(std::make_unique<CTechnologyTeam>());
        CTechnologyTeam& team = *m_teams.back();
        team.AssignNewID();
        team.m_skill = skill;
        team.m_researchTypes[static_cast<size_t>(researchType)] = true;
        team.m_country = kFirst;
        Country().tech_team.AddTail(&team);
        return team;
    }
    // A researcher of the first country, made without its first step.
    CAIResearcher& MakeResearcher() {
        m_researcher = std::make_unique<CAIResearcher>(&King(kFirst));
        return *m_researcher;
    }
    // The (technology id, team id) of every project requested so far.
    std::vector<std::pair<int, int>> Started() const {
        std::vector<std::pair<int, int>> started;
        for (const auto& r : Sent<CVQStartProjectEventData>(_CVQEVT_START_PROJECT_))
            started.emplace_back(r.technology.id, r.team.id);
        return started;
    }
    static CVQID Tech(int id) { return CVQID(kIdTypeTechnology, id); }

    std::vector<std::unique_ptr<CTechnologyTeam>> m_teams;
    std::unique_ptr<CAIResearcher> m_researcher;
};

TEST_F(ResearcherTest, SlotsFollowTheIndustrialCapacityWithinTheirLimits) {
    struct Case {
        int ic;
        float maxSlots, icPerSlot;
        int slots;
    } const kCases[] = {
        {0, 3.0f, 10.0f, 1},    // no capacity still opens one slot
        {15, 3.0f, 10.0f, 2},   // 15 / 10 + 1 = 2.5, cut
        {500, 3.0f, 10.0f, 3},  // held to the limit
        {500, 2.6f, 10.0f, 3},  // the limit rounds
        {40, 3.0f, 0.0f, 3},    // no capacity per slot: every slot
        {40, 3.0f, -5.0f, 3},
        {40, 0.4f, 10.0f, 0},   // a limit below 1 opens none
    };
    for (const Case& c : kCases) {
        g_global->miscResearch[8] = c.maxSlots;
        g_global->miscResearch[9] = c.icPerSlot;
        Country().ic = c.ic;
        EXPECT_EQ(CAIResearcher::CountSlots(Country()), c.slots) << c.ic << " " << c.maxSlots << " " << c.icPerSlot;
    }
}

TEST_F(ResearcherTest, FewerFreeTeamsThanSlotsFillOnlyAsManySlotsEachTeamOnce) {
    for (int id = 1; id <= 4; ++id) AddTech(100 + id, 0);
    CTechnologyTeam& a = AddTeam(5.0f);
    CTechnologyTeam& b = AddTeam(3.0f);
    CTechnologyTeam& retired = AddTeam(9.0f);
    retired.m_endYear = GetCurrentDate().GetYear();  // its last year is over
    MakeResearcher().ChooseResearch();
    const auto started = Started();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], std::make_pair(101, a.GetID().id)) << "the better team goes first";
    EXPECT_EQ(started[1], std::make_pair(102, b.GetID().id));
    EXPECT_EQ(Country().team_slots[0], a.GetID());
    EXPECT_EQ(Country().team_slots[1], b.GetID());
    EXPECT_TRUE(Country().team_slots[2].IsNull());
}

TEST_F(ResearcherTest, ABusySlotIsPassedOverAndTheFreeOnesAreTakenInOrder) {
    AddTech(101, 0);
    AddTech(102, 0);
    CTechnologyTeam& working = AddTeam(9.0f);
    CTechnologyProject project;
    project.application = &AddTech(103, 0);
    project.SetTeam(&working);
    Country().team_slots[0] = working.GetID();
    CTechnologyTeam& idle = AddTeam(1.0f);
    MakeResearcher().ChooseResearch();
    ASSERT_EQ(Started().size(), 1u);
    EXPECT_EQ(Started()[0].second, idle.GetID().id);
    EXPECT_EQ(Country().team_slots[1], idle.GetID());
    project.SetTeam(nullptr);
}

TEST_F(ResearcherTest, IgnoredGoalsAreNeverStartedButTheirPrerequisitesAreWanted) {
    AddTech(101, 0);                 // met first, equal weight
    AddTech(102, 0);                 // the prerequisite of the goal
    AddTech(103, 0, 0, {102});       // the ignored goal
    Country().ai->techEndGoals = {Tech(103)};
    Country().ai->techIgnore = {Tech(103)};
    Country().team_slots.assign(1, CVQID());
    AddTeam(2.0f);
    CAIResearcher& researcher = MakeResearcher();
    researcher.ChooseResearch();
    EXPECT_EQ(researcher.GetWanted(), (std::vector<CVQID>{Tech(103), Tech(102)}));
    ASSERT_EQ(Started().size(), 1u);
    EXPECT_EQ(Started()[0].first, 102) << "a wanted technology counts double";
    // With the prerequisite known the goal is researchable, and still never started.
    Country().techapps.AddTail(Tech(102));
    Country().techapps.AddTail(Tech(101));
    m_recorder.sent.clear();
    Country().team_slots.assign(1, CVQID());
    AddTeam(2.0f);
    researcher.ChooseResearch();
    EXPECT_TRUE(Started().empty());
}

TEST_F(ResearcherTest, EqualScoresGoToTheAreaMetFirst) {
    AddTech(201, 3);
    AddTech(101, 1);
    Country().team_slots.assign(1, CVQID());
    AddTeam(2.0f);
    MakeResearcher().ChooseResearch();
    ASSERT_EQ(Started().size(), 1u);
    EXPECT_EQ(Started()[0].first, 101);
}

// A research modifier of one country for one technology area.
class CAreaResearchModifier : public CMinisterModifierItem {
public:
    CAreaResearchModifier(int country, int area, float value) : m_country(country), m_area(area) {
        kind = -1;  // no kind's own combination: summed
        effect = value;
    }
    bool IsActive(const SModifierArgs& args) const override {
        return args.country == m_country && args.subValue == m_area;
    }

private:
    int m_country;
    int m_area;
};

// A modifier sum of -1 or below makes an area's research the fastest: its technologies still
// score by their weights, and are still researched.
TEST_F(ResearcherTest, AnAreaModifiedToTheFastestStillScoresByItsWeight) {
    const int kind = ModifierTypeFromText("tech_group_mod");
    ASSERT_GE(kind, 0);
    CModifierList& list = g_modifiers.lists[kind];
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> modifiers;  // (area, sum)
        bool secondArea;                               // a tech of area 1, weighed 3, beside 101 of area 0
        int started;
    };
    const Case cases[] = {
        {"both at -1: the weight decides", {{0, -1.0f}, {1, -1.0f}}, true, 102},
        {"below -1 it is researched", {{0, -2.0f}}, false, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& area : g_technologies) area->applications.clear();
        m_recorder.sent.clear();
        list.clear();
        for (const auto& [area, sum] : c.modifiers) list.push_back(std::make_unique<CAreaResearchModifier>(kFirst, area, sum));
        AddTech(101, 0);
        if (c.secondArea) AddTech(102, 1);
        Country().ai->techWeights[1] = 3.0f;
        Country().team_slots.assign(1, CVQID());
        Country().tech_team.RemoveAll();
        m_teams.clear();
        AddTeam(2.0f);
        MakeResearcher().ChooseResearch();
        ASSERT_EQ(Started().size(), 1u);
        EXPECT_EQ(Started()[0].first, c.started);
    }
    list.clear();
}

TEST_F(ResearcherTest, WeightsAndTeamFitDecideThePair) {
    // Rockets (type 6) need the specialist; the area weight and the listed value favour them.
    CTechnologyApp& plain = AddTech(101, 0, 0);
    CTechnologyApp& rockets = AddTech(102, 6, 6);
    Country().ai->techWeights[6] = 3.0f;
    CTechnologyTeam& generalist = AddTeam(9.0f, 0);
    CTechnologyTeam& specialist = AddTeam(1.0f, 6);
    // Covered share 1: (0.1 + 0.6) / 1; none covered: (0.9 + 0.6) / 2.
    EXPECT_FLOAT_EQ(CAIResearcher::ScoreTeam(specialist, rockets), 0.7f);
    EXPECT_FLOAT_EQ(CAIResearcher::ScoreTeam(generalist, rockets), 0.75f);
    EXPECT_FLOAT_EQ(CAIResearcher::ScoreTeam(generalist, plain), 1.5f);
    // Rockets: 3 x 0.75 = 2.25 beats 1.5; the generalist takes them, the specialist the rest.
    MakeResearcher().ChooseResearch();
    ASSERT_EQ(Started().size(), 2u);
    EXPECT_EQ(Started()[0], std::make_pair(102, generalist.GetID().id));
    EXPECT_EQ(Started()[1], std::make_pair(101, specialist.GetID().id));
    // A listed value of 40 % turns the order.
    m_recorder.sent.clear();
    Country().team_slots.assign(1, CVQID());
    Country().ai->techPreferences = {{102, 40}};
    MakeResearcher().ChooseResearch();
    ASSERT_EQ(Started().size(), 1u);
    EXPECT_EQ(Started()[0].first, 101);
}

TEST_F(ResearcherTest, AFutureTechnologyIsWeightedDownUntilItsYear) {
    g_global->miscResearch[1] = -0.001f;  // per day ahead, floor 0.5
    CTechnologyApp& future = AddTech(101, 0);
    future.year += 2;
    AddTech(102, 1);
    Country().team_slots.assign(1, CVQID());
    AddTeam(2.0f);
    MakeResearcher().ChooseResearch();
    ASSERT_EQ(Started().size(), 1u);
    EXPECT_EQ(Started()[0].first, 102);
}

TEST_F(ResearcherTest, TheTickRunsOnlyUnderTheTechnologyRule) {
    AddTech(101, 0);
    AddTeam(2.0f);
    CAIResearcher& researcher = MakeResearcher();
    researcher.SetOwner(nullptr);
    researcher.Start();
    EXPECT_EQ(Started().size(), 1u) << "the start runs one step";
    EXPECT_EQ(Queued(_CVQEVT_AI_TICK_, researcher.GetID()).size(), 1u);
    g_scheduler.RemoveAll();
    AddTech(102, 0);
    AddTeam(2.0f);
    g_global->ruleTechnology = false;
    researcher.NotifyTick(0);
    EXPECT_EQ(Started().size(), 1u);
    EXPECT_TRUE(Queued(_CVQEVT_AI_TICK_, researcher.GetID()).empty()) << "no further tick";
    g_global->ruleTechnology = true;
    researcher.NotifyTick(0);
    // The stand-in server starts no project: both teams are free and get one each.
    EXPECT_EQ(Started().size(), 3u);
    EXPECT_EQ(Queued(_CVQEVT_AI_TICK_, researcher.GetID()).size(), 1u);
}

TEST_F(ResearcherTest, AFinishedProjectOfAComputerCountryStartsTheNextAtOnce) {
    StartKing(kFirst);
    m_recorder.sent.clear();
    CTechnologyTeam& team = AddTeam(2.0f);
    auto project = std::make_unique<CTechnologyProject>();
    project->application = &AddTech(101, 0);
    project->SetTeam(&team);
    Country().team_slots[0] = team.GetID();
    CTechnologyProject& held = *project;
    Country().application.push_back(std::move(project));
    AddTech(102, 0, 0, {101});
    Country().FinishProject(held);
    ASSERT_EQ(Started().size(), 1u);
    EXPECT_EQ(Started()[0], std::make_pair(102, team.GetID().id));
}

// The step works out each team's score and each technology's weight once: seeded random trees,
// teams with tied skills and slots give the same pairs, in the same order, as weighing every
// free team and every technology anew for each slot.
TEST_F(ResearcherTest, ScoresWorkedOutOnceGiveThePairsOfAFreshWeighingForEachSlot) {
    std::mt19937 random(20261216);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        Country().tech_team.RemoveAll();
        m_teams.clear();
        for (auto& area : g_technologies) area->applications.clear();
        Country().techapps.RemoveAll();
        Country().ai = std::make_unique<CVQPreferences>();
        m_recorder.sent.clear();
        for (float& weight : Country().ai->techWeights) weight = 0.5f * static_cast<float>(1 + pick(3));
        const int techCount = 1 + pick(30);
        for (int id = 1; id <= techCount; ++id) {
            std::vector<int> required;
            if (id > 1 && pick(3) == 0) required.push_back(1 + pick(id - 1));
            CTechnologyApp& tech = AddTech(id, pick(kTechnologyAreaCount), pick(6), required);
            for (int k = pick(3); k > 0; --k) {
                auto component = std::make_unique<CTechnologyComponent>();
                component->researchType = pick(6);
                component->difficulty = pick(10);
                component->doubleTime = pick(4) == 0;
                tech.AddComponent(std::move(component));
            }
            if (pick(5) == 0) Country().techapps.AddTail(Tech(id));
        }
        Country().ai->techEndGoals = {Tech(1 + pick(techCount))};
        for (int t = 1 + pick(8); t > 0; --t) {
            CTechnologyTeam& team = AddTeam(static_cast<float>(1 + pick(4)), pick(6));
            team.m_researchTypes[static_cast<size_t>(pick(6))] = true;
        }
        Country().team_slots.assign(static_cast<size_t>(1 + pick(3)), CVQID());

        CAIResearcher& researcher = MakeResearcher();
        researcher.ChooseResearch();

        // Every free team and technology weighed anew for each slot; no modifiers, this year's
        // technologies: a technology weighs its area's weight.
        std::vector<std::pair<int, int>> expected;
        std::vector<CTechnologyTeam*> teams;
        for (auto& team : m_teams) teams.push_back(team.get());
        std::vector<CTechnologyApp*> candidates;
        for (const auto& area : g_technologies)
            for (const auto& tech : area->applications)
                if (!Country().techapps.Contains(tech->GetID())) candidates.push_back(tech.get());
        std::vector<bool> taken(teams.size(), false);
        const auto& wanted = researcher.GetWanted();
        for (size_t slot = 0; slot < Country().team_slots.size() && !candidates.empty(); ++slot) {
            std::erase_if(candidates, [&](const CTechnologyApp* tech) {
                return tech->GetResearchState(Country()) != kResearchable;
            });
            size_t best = candidates.size(), bestTeam = teams.size();
            float bestScore = 0.0f;
            for (size_t c = 0; c < candidates.size(); ++c) {
                size_t team = teams.size();
                float teamScore = 0.0f;
                for (size_t t = 0; t < teams.size(); ++t) {
                    if (taken[t]) continue;
                    const float score = CAIResearcher::ScoreTeam(*teams[t], *candidates[c]);
                    if (team == teams.size() || score > teamScore) team = t, teamScore = score;
                }
                if (team == teams.size()) continue;
                float s = Country().ai->techWeights[candidates[c]->area] * teamScore / (0.0f + 1.0f);
                if (std::find(wanted.begin(), wanted.end(), candidates[c]->GetID()) != wanted.end()) s *= 2.0f;
                if (s > bestScore) best = c, bestTeam = team, bestScore = s;
            }
            if (best == candidates.size()) break;
            taken[bestTeam] = true;
            expected.emplace_back(candidates[best]->GetID().id, teams[bestTeam]->GetID().id);
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(best));
        }
        EXPECT_EQ(Started(), expected);
    }
}

}  // namespace
