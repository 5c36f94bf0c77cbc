// Rules the computer players' benchmark worlds share: division models of a kind, a technology
// tree of chained applications in every area, and research teams of varied skills and fields.
#pragma once

#include "core/VQID.h"
#include "core/Identity.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyTeam.h"
#include "rules/Global.h"
#include "core/GameDate.h"
#include "country/Country.h"

#include <memory>
#include <vector>

inline std::unique_ptr<CDivisionTemplate> MakeBenchModel(int type, int kind, float cost, int days) {
    std::unique_ptr<CDivisionTemplate> model;
    if (kind == kUnitAir)
        model = std::make_unique<CAirDivisionTemplate>();
    else if (kind == kUnitNaval)
        model = std::make_unique<CNavalDivisionTemplate>();
    else
        model = std::make_unique<CLandDivisionTemplate>();
    model->type = type;
    model->cost = cost;
    model->buildTime = days;
    model->manpower = 1.0f;
    return model;
}

// In each area a chain of technologies, every third needing the one before, of the year and the
// next.
inline void MakeBenchTechnologyTree(int techsPerArea, int year) {
    CreateTechnologyAreas();
    int techId = 1;
    for (int area = 0; area < kTechnologyAreaCount; ++area)
        for (int i = 0; i < techsPerArea; ++i, ++techId) {
            auto tech = std::make_unique<CTechnologyApp>();
            tech->SetID(CVQID(kIdTypeTechnology, static_cast<uint16_t>(techId)));
            tech->area = area;
            tech->year = year + i % 2;
            for (int k = 0; k < 2; ++k) {
                auto component = std::make_unique<CTechnologyComponent>();
                component->researchType = (techId + k * 7) % 20;
                component->difficulty = 1 + (techId + k) % 9;
                tech->AddComponent(std::move(component));
            }
            if (i % 3 != 0) tech->required.push_back(CVQID(kIdTypeTechnology, static_cast<uint16_t>(techId - 1)));
            g_technologies[static_cast<size_t>(area)]->applications.push_back(std::move(tech));
        }
}

// A research team of country c, the t-th of its teams, kept in the list and given to the country.
inline void AddBenchTeam(std::vector<std::unique_ptr<CTechnologyTeam>>& teams, CVQCountry& country, int c, int t) {
    teams.push_back(std::make_unique<CTechnologyTeam>());
    CTechnologyTeam& team = *teams.back();
    team.AssignNewID();
    team.m_skill = static_cast<float>(1 + (c + t) % 9);
    team.m_researchTypes[static_cast<size_t>((c + t) % 20)] = true;
    team.m_researchTypes[static_cast<size_t>((c * 3 + t) % 20)] = true;
    team.m_country = c;
    country.tech_team.AddTail(&team);
}

// The research and resource rules, an end of the game far ahead, and models of infantry, armour,
// fighters and light cruisers; a ship's range when one is given.
inline void SetBenchRules(CVQGlobal& global, const CGameDate& date, float shipRange = 0.0f) {
    for (float& value : global.resourceValues) value = 1.0f;
    global.miscResearch[6] = 0.5f;
    global.miscResearch[7] = 2.0f;
    global.miscResearch[8] = 5.0f;   // slots at most
    global.miscResearch[9] = 20.0f;  // IC per slot
    CGameDate end = date;
    end.AddHours(24 * 3000);
    global.endDate = end;
    struct SModel {
        int type, kind;
        float cost;
        int days;
    };
    for (const SModel& m : {SModel{0, kUnitLand, 1.0f, 90}, SModel{5, kUnitLand, 2.0f, 120},
                            SModel{13, kUnitAir, 1.5f, 100}, SModel{25, kUnitNaval, 3.0f, 200}}) {
        std::unique_ptr<CDivisionTemplate> model = MakeBenchModel(m.type, m.kind, m.cost, m.days);
        if (m.kind == kUnitNaval && shipRange > 0.0f) model->values[12] = shipRange;
        global.divisionModels[m.type].push_back(std::move(model));
    }
}
