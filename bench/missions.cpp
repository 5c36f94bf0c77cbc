// Mission steps on a continent of 1,000 land provinces (a 40 x 25 grid), the west half the first
// country's, the east half the second's, at war: one ground-attack group choosing its target
// over the whole continent, and an hour of mission steps for 300 units — 100 idle air groups on
// continent scope, 100 armies supporting attacks and 100 enemy armies holding the east.
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "world/Areas.h"
#include "world/Building.h"
#include "world/Province.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 25;
constexpr int kLand = kWidth * kHeight;
constexpr int kGroups = 100;
constexpr int kArmiesEach = 100;
constexpr int kGroundAttack = 10;
constexpr int kContinentScope = 3;

int ProvinceAt(int x, int y) { return y * kWidth + x + 1; }

struct SMissionWorld {
    std::unique_ptr<CVQGlobal> global = std::make_unique<CVQGlobal>();
    std::vector<std::unique_ptr<CVQCountry>> countries;
    std::vector<std::unique_ptr<CVQUnit>> units;
    std::vector<CVQUnit*> groups;
    int target = 0;  // the mission target: an enemy province mid-continent

    SMissionWorld() {
        BuildKeywordMap();
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(10, 4, 2, 1939));
        g_global = global.get();
        // Orders reach a unit through its identity.
        SetIDGenerator(CVQID(), 0);
        ResetMapGroupings();
        MakeProvinceArray(kLand + 1);
        for (int id = 0; id < kLand + 1 + kBorderProvinceCount; ++id) g_provinces[id].SetProvinceId(id);
        for (int c = 1; c <= 2; ++c) {
            countries.push_back(std::make_unique<CVQCountry>());
            countries.back()->SetID(CVQID(kIdTypeCountry, c));
            g_countries[c] = countries.back().get();
        }
        countries[0]->GetRelation(2).war = countries[1]->GetRelation(1).war = 1;
        countries[0]->SetWarSummary(1);
        countries[1]->SetWarSummary(1);
        for (bool& allowed : countries[0]->allowedMissions) allowed = true;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int id = ProvinceAt(x, y);
                CProvince& p = g_provinces[id];
                p.SetTerrain(kTerrainClear);
                p.centrePosition = p.unitPosition = CPoint(x * 50, y * 50);
                p.continent = 0;
                g_continentProvinces[0].AddTail(&p);
                CVQCountry* owner = g_countries[x < kWidth / 2 ? 1 : 2];
                p.AssignOwner(owner);
                p.AssignController(owner);
                if (x > 0) {
                    p.AddNeighbour({id - 1, kAdjacencyPlain, 0});
                    g_provinces[id - 1].AddNeighbour({id, kAdjacencyPlain, 0});
                }
                if (y > 0) {
                    p.AddNeighbour({id - kWidth, kAdjacencyPlain, 0});
                    g_provinces[id - kWidth].AddNeighbour({id, kAdjacencyPlain, 0});
                }
            }
        target = ProvinceAt(kWidth * 3 / 4, kHeight / 2);
        // Air bases along the west edge, four groups each.
        for (int i = 0; i < kGroups; ++i) {
            const int base = ProvinceAt(0, i / 4);
            g_provinces[base].AddBuilding(kBuildingTypeAirBase, 1.0f);
            CVQUnit& group = Add(kUnitAir, 1, base, 2);
            group.m_base = base;
            for (auto& d : group.m_divisions) d->m_range = 100000.0f;
            group.GetMission().Assign(kGroundAttack, target, kContinentScope, 0.25f, true, true, CGameDate(),
                                      CGameDate());
            groups.push_back(&group);
        }
        // Enemy armies spread over the east half; the first country's armies face them on the front.
        for (int i = 0; i < kArmiesEach; ++i) {
            const int x = kWidth / 2 + i % (kWidth / 2);
            const int y = (i * 7) % kHeight;
            CVQUnit& enemy = Add(kUnitLand, 2, ProvinceAt(x, y), 3);
            enemy.GetMission().Assign(5, ProvinceAt(x, y), 0, 0.25f, true, true, CGameDate(), CGameDate());
            CVQUnit& army = Add(kUnitLand, 1, ProvinceAt(kWidth / 2 - 1, i % kHeight), 3);
            army.GetMission().Assign(4, ProvinceAt(kWidth / 2, i % kHeight), 0, 0.25f, true, true, CGameDate(),
                                     CGameDate());
        }
    }
    ~SMissionWorld() {
        units.clear();
        for (int c = 1; c <= 2; ++c) g_countries[c] = nullptr;
        countries.clear();
        ResetMapGroupings();
        FreeProvinceArray();
        g_global = nullptr;
        CGameClock::Stop();
        ResetIdentityMaps();
    }

    CVQUnit& Add(int kind, int owner, int province, int divisions) {
        units.push_back(MakeUnit(kind, owner));
        CVQUnit& unit = *units.back();
        unit.AssignNewID();
        unit.SetLocation(province);
        for (int d = 0; d < divisions; ++d) {
            CDivision* division = unit.AddDivision(kind == kUnitAir ? 15 : 0, "division");
            division->m_strength = 60.0f;
            division->m_organisation = division->m_maxOrganisation = 10.0f;
        }
        return unit;
    }

    // Back on the ground at base with no order, and no load on any province: every hour starts alike.
    void GroundGroups() {
        for (CVQUnit* group : groups) {
            group->m_path.clear();
            group->SetLocation(group->m_base);
            group->GetMission().m_task = 0;
        }
        for (int id = 1; id <= kLand; ++id) g_provinces[id].airMissionLoad[kGroundAttack] = 0.0f;
    }
};

void BM_AirMissionChoiceContinent(benchmark::State& state) {
    SMissionWorld world;
    CVQUnit& group = *world.groups.front();
    int chosen = 0;
    int sent = 0;
    for (auto _ : state) {
        group.m_path.clear();
        group.GetMission().m_task = 0;
        group.GetMission().RunAirMission(group);
        chosen = group.GetMission().m_taskTarget;
        sent = group.GetMission().m_task;
        g_provinces[chosen].airMissionLoad[kGroundAttack] = 0.0f;
    }
    // The group must really have been sent, or the loop timed a refusal.
    state.counters["sent"] = sent;
    state.counters["chosen"] = chosen;
}
BENCHMARK(BM_AirMissionChoiceContinent)->Unit(benchmark::kMicrosecond);

void BM_MissionHour300Units(benchmark::State& state) {
    SMissionWorld world;
    for (auto _ : state) {
        world.GroundGroups();
        for (auto& unit : world.units) unit->GetMission().Step(*unit);
    }
    int sent = 0;
    for (CVQUnit* group : world.groups) sent += group->GetMission().m_task;
    state.counters["groups sent"] = sent;
}
BENCHMARK(BM_MissionHour300Units)->Unit(benchmark::kMillisecond);

}  // namespace
