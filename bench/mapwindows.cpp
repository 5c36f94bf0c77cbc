// The fog, the map dots, the right-click menu and the battle and province windows on a synthetic
// world built in code, about the sample map's size: 2,600 provinces in a chain, the player holding
// every third, 3,000 armies (half the player's, half an enemy's) spread over them, and 200 land
// battles. Measured: one recomputation of the player's fog (aim: under 0.5 ms); one drawing of
// the dots in their resting mode 0, the battle dots (aim: under 0.1 ms); the province window's
// victory-point roll-over (aim: under 0.1 ms); and one frame of the battle window into a
// 1280 x 1024 back buffer (aim: under 8 ms with the map).
#include "../tests/support/ProvinceFixture.h"

#include "combat/Combat.h"
#include "combat/CombatKinds.h"
#include "core/Identity.h"
#include "country/Country.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "screens/BattleWindow.h"
#include "screens/ProvinceWindow.h"
#include "shell/MapDots.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"

#include "ScreenBenchWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMapBenchPlayer = 1;
constexpr int kMapBenchEnemy = 2;
constexpr int kMapBenchProvinces = 2600;
constexpr int kMapBenchArmies = 3000;
constexpr int kMapBenchBattles = 200;

struct SMapBenchWorld {
    SMapBenchWorld() {
        StartScreenBenchWorld(1280, 1024, 1940);
        SetIDGenerator(CVQID(), 0);
        g_settings = &settings;
        g_global = &rules;
        CreateSessionServers();
        map = std::make_unique<CProvinceFixture>(kMapBenchProvinces + 1);
        player = std::make_unique<CVQPlayer>(kMapBenchPlayer);
        g_countries[kMapBenchPlayer] = player.get();
        g_humanPlayerFlags[kMapBenchPlayer] = 1;
        enemy.SetID(CVQID(kIdTypeCountry, kMapBenchEnemy));
        g_countries[kMapBenchEnemy] = &enemy;
        player->GetRelation(kMapBenchEnemy).war = enemy.GetRelation(kMapBenchPlayer).war = 1;
        player->SetWarSummary(1);
        for (int id = 1; id <= kMapBenchProvinces; ++id) {
            (*map)[id].SetName(("Province " + std::to_string(id)).c_str());
            if (id > 1) map->Link(id - 1, id);
            CVQCountry* holder = id % 3 == 1 ? static_cast<CVQCountry*>(player.get()) : &enemy;
            (*map)[id].SetOwner(holder);
            (*map)[id].SetController(holder);
            (*map)[id].points = id % 50 == 0 ? 5 : 0;
            if (holder == player.get()) player->ownedprovinces.push_back(id);
        }
        player->capital = 1;
        for (int i = 0; i < kMapBenchArmies; ++i) {
            const int owner = i % 2 == 0 ? kMapBenchPlayer : kMapBenchEnemy;
            armies.push_back(std::make_unique<CVQLandUnit>(owner));
            CVQLandUnit& army = *armies.back();
            army.AssignNewID();
            army.FinishDevelopment();
            army.AddDivision(0, "Infantry")->AssignNewID();
            army.SetLocation(1 + (i * 7) % kMapBenchProvinces);
            if (owner == kMapBenchPlayer) player->GetUnitList().AddTail(&army);
        }
        for (int i = 0; i < kMapBenchBattles; ++i) {
            const int province = 10 + i * (kMapBenchProvinces - 20) / kMapBenchBattles;
            auto attacker = std::make_unique<CVQLandUnit>(kMapBenchPlayer);
            auto defender = std::make_unique<CVQLandUnit>(kMapBenchEnemy);
            for (CVQLandUnit* unit : {attacker.get(), defender.get()}) {
                unit->AssignNewID();
                unit->FinishDevelopment();
                for (int d = 0; d < 6; ++d) unit->AddDivision(d % 3, "Line")->AssignNewID();
                unit->SetLocation(province);
            }
            std::unique_ptr<CVQCombat> made = MakeCombat(kBattleLand, CVQID(kIdTypeFirstDynamic, 900000 + i), province);
            CVQCombat& battle = *made;
            (*map)[province].MakeCombatList().AddTail(made.release());
            (*map)[province].m_battleShown = 1;
            battle.AddUnit(attacker.get(), true);
            battle.AddUnit(defender.get(), false);
            for (int kind : {0, 2, 9, 14, 19, 22, 31, 41, 44, 46, 50, 12}) battle.m_roundModifierSeen[kind] = 1;
            battles.push_back(&battle);
            armies.push_back(std::move(attacker));
            armies.push_back(std::move(defender));
        }
    }

    CSettings settings;
    CVQGlobal rules;
    std::unique_ptr<CProvinceFixture> map;
    std::unique_ptr<CVQPlayer> player;
    CVQCountry enemy;
    std::vector<std::unique_ptr<CVQLandUnit>> armies;
    std::vector<CVQCombat*> battles;
};

// Built once and left for the end of the run: the game's globals it fills outlive it.
SMapBenchWorld& World() {
    static SMapBenchWorld* world = new SMapBenchWorld;
    return *world;
}

void BM_UpdateVisibility(benchmark::State& state) {
    SMapBenchWorld& world = World();
    for (auto _ : state) {
        world.player->InvalidateVisibility();
        world.player->UpdateVisibility();
        benchmark::ClobberMemory();
    }
    int seen = 0;
    for (int id = 1; id <= kMapBenchProvinces; ++id) seen += g_provinces[id].visible ? 1 : 0;
    state.counters["seen"] = seen;
}
BENCHMARK(BM_UpdateVisibility)->Unit(benchmark::kMicrosecond);

// Mode 0 (CShowDots::kBattles), the mode the dots rest in: a dot on each of the 200 battles.
void BM_ShowDotsBattleMode(benchmark::State& state) {
    SMapBenchWorld& world = World();
    world.player->ShowWindow(0);
    CShowDots& dots = *world.player->GetShowDots();
    dots.SetMode(CShowDots::kBattles);
    for (auto _ : state) {
        dots.Draw(0);
        benchmark::ClobberMemory();
    }
    state.counters["war"] = world.player->GetWarSummary();
    state.counters["mode"] = dots.GetMode();
}
BENCHMARK(BM_ShowDotsBattleMode)->Unit(benchmark::kMicrosecond);

void BM_VictoryPointsRollOver(benchmark::State& state) {
    SMapBenchWorld& world = World();
    g_selectedProvince = 50;
    world.player->ShowWindow(4);
    auto& window = *static_cast<CHProvinceWindow*>(world.player->GetWindow(4));
    std::string text;
    for (auto _ : state) {
        text = window.VictoryPointsText();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_VictoryPointsRollOver)->Unit(benchmark::kMicrosecond);

void BM_BattleWindowFrame(benchmark::State& state) {
    SMapBenchWorld& world = World();
    world.player->GetSelection().Clear();
    world.player->m_watchedBattle = world.battles.front()->GetID();
    world.player->ShowWindow(CBattleWindow::kWindowNumber);
    auto& window = *static_cast<CBattleWindow*>(world.player->GetWindow(CBattleWindow::kWindowNumber));
    window.Draw(0);
    for (auto _ : state) {
        window.Draw(0);
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = window.GetList(true).GetCount() + window.GetList(false).GetCount();
    state.counters["modifiers"] = static_cast<double>(window.GetShownModifiers().size());
}
BENCHMARK(BM_BattleWindowFrame)->Unit(benchmark::kMillisecond);

}  // namespace
