// Units and divisions: a land, air and naval round of 20 divisions firing at 20, the combined combat values of
// 600 units (cached within the hour and rebuilt), and deleting a unit on a 10,000-province map
// holding 200 battles.
#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "core/Random.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "world/Province.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times three costs of fighting units on made-up data: divisions firing at each other, reading
// combat values, and destroying a unit that battles still list. Round serves the land, air and
// naval benchmarks, which differ in the first division type and the battle type they pass. It
// points g_global at the rules made here before any division exists, and sets it back to null
// before they are freed on return. CombatValues and DeleteUnit build their own units and leave
// g_global alone.
std::unique_ptr<CVQGlobal> MakeRules() {
    auto global = std::make_unique<CVQGlobal>();
    for (int n : {60, 61, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89}) global->miscCombat[n] = 0.5f;
    global->miscCombat[62] = 0.3f;
    for (int n = 124; n <= 163; ++n) global->miscCombat[n] = 1.0f;
    return global;
}

// One round of 20 divisions of the kind firing at 20 (types first .. first + 5), with the
// pending losses cleared after each round.
void Round(benchmark::State& state, int firstType, int battleType) {
    auto global = MakeRules();
    g_global = global.get();
    std::vector<std::unique_ptr<CDivision>> sides[2];
    for (auto& side : sides)
        for (int i = 0; i < 20; ++i) {
            // Six types take turns, so division 19 gets firstType + 1; the land round covers types
            // 0 to 5, air 12 to 17 and naval 21 to 26.
            std::unique_ptr<CDivision> division = MakeDivision(firstType + i % 6, "Division");
            division->m_softAttack = division->m_seaAttack = division->m_airAttack = 4.0f;
            division->m_hardAttack = division->m_navalAttack = 2.0f;
            division->m_softness = 60.0f + static_cast<float>(i);
            division->m_defensiveness = division->m_seaDefence = division->m_airDefence = 5.0f;
            division->m_toughness = division->m_surfaceDefence = 4.0f;
            division->m_organisation = division->m_maxOrganisation = 30.0f;
            side.push_back(std::move(division));
        }
    CVQCombat battle(battleType, CVQID(), 1);
    // Seeded once, before the loop: every run starts from the same draws, and later rounds draw on
    // from there.
    battle.m_random.Seed(7);
    for (auto _ : state) {
        for (int s = 0; s < 2; ++s)
            for (size_t i = 0; i < 20; ++i) {
                // 7 and 20 share no factor, so the 20 shooters pick 20 different targets: 0, 7,
                // 14, 1, 8 and so on.
                CDivision& target = *sides[1 - s][(i * 7) % 20];
                sides[s][i]->FireAt(1.0f, 1.0f, target, s == 0, battle);
            }
        // Part of the timed round; without it losses and references would pile up from one round
        // to the next.
        for (auto& side : sides)
            for (auto& division : side) {
                division->m_pendingStrengthLoss = division->m_pendingOrganisationLoss = 0.0f;
                division->m_pendingSuppliesLoss = division->m_pendingOilLoss = 0.0f;
                division->m_references.clear();
            }
    }
    g_global = nullptr;
}

void LandRound(benchmark::State& state) { Round(state, 0, kBattleLand); }
void AirRound(benchmark::State& state) { Round(state, 12, kBattleAir); }
void NavalRound(benchmark::State& state) { Round(state, 21, kBattleNaval); }
BENCHMARK(LandRound)->Unit(benchmark::kMicrosecond);
BENCHMARK(AirRound)->Unit(benchmark::kMicrosecond);
BENCHMARK(NavalRound)->Unit(benchmark::kMicrosecond);

void CombatValues(benchmark::State& state) {
    std::vector<std::unique_ptr<CVQUnit>> units;
    for (int i = 0; i < 600; ++i) {
        units.push_back(MakeUnit(kUnitLand, 1));
        for (int d = 0; d < 5; ++d) units.back()->AddDivision(d, "Division");
    }
    const bool rebuild = state.range(0) != 0;
    float sum = 0.0f;
    for (auto _ : state) {
        for (auto& unit : units) {
            // Dropping the mark makes the next GetCombatValues work the values out again; with
            // Arg(0) it stays and the cached ones are read.
            if (rebuild) unit->m_combatValuesMade = false;
            sum += unit->GetCombatValues().values[0];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(CombatValues)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void DeleteUnit(benchmark::State& state) {
    g_provinces = nullptr;
    g_provinceCount = 0;
    MakeProvinceArray(10000);
    // Numbers four entries past the 10,000 asked for as well.
    for (int id = 0; id < 10004; ++id) g_provinces[id].SetProvinceId(id);
    for (int b = 0; b < 200; ++b) {
        // One battle in every fiftieth province: 1, 51, 101, up to 9951.
        auto* battle = new CVQCombat(kBattleLand, CVQID(), 1 + b * 50);
        g_provinces[1 + b * 50].MakeCombatList().AddTail(battle);
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CVQUnit> unit = MakeUnit(kUnitLand, 1);
        unit->SetLocation(51);
        // Joins the battles in provinces 1, 51 and 101. Their lists get a bare pointer; the
        // unique_ptr still owns the unit, and its reset is the part timed.
        for (int b = 0; b < 3; ++b) {
            CVQCombat* battle = g_provinces[1 + b * 50].GetCombatList()->GetHeadNode()->value;
            battle->GetAttackers().GetUnits().AddTail(unit.get());
        }
        state.ResumeTiming();
        unit.reset();
    }
    FreeProvinceArray();
}
BENCHMARK(DeleteUnit)->Unit(benchmark::kMicrosecond);

}  // namespace
