// The player's side windows on a synthetic world built in code, about the sample map's size: 3,750
// provinces, 200 land battles in as many seen provinces (one army of the player against one
// enemy army in each), a fleet whose destroyer carries five attachments, and 500 army leaders of
// the player. Measured: the combat list's check whether its rows still stand for the battles,
// made on every input event (aim: under 20 microseconds); one frame of the division window on the
// destroyer with its five attachment pictures (aim: under 0.2 ms); a mouse move handed through
// the leader list to the row under the pointer (aim: under 50 microseconds); and one frame of the
// leader window listing the 500 leaders into a 1280 x 1024 back buffer (aim: under 8 ms).
#include "../tests/support/ProvinceFixture.h"

#include "combat/Combat.h"
#include "combat/CombatKinds.h"
#include "combat/CombatList.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/Country.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/ButtonBar.h"
#include "engine/widgets/Frame.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/servers/Servers.h"
#include "military/Leader.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "screens/DivisionWindow.h"
#include "screens/ForceListWindows.h"
#include "screens/LeaderWindow.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"

#include "ScreenBenchWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kForceBenchPlayer = 1;
constexpr int kForceBenchEnemy = 2;
constexpr int kForceBenchProvinces = 3750;
constexpr int kForceBenchBattles = 200;
constexpr int kForceBenchLeaders = 500;
constexpr int kForceBenchDestroyer = 25;

struct SForceBenchWorld {
    SForceBenchWorld() {
        StartScreenBenchWorld(1280, 1024, 1940);
        SetIDGenerator(CVQID(), 0);
        g_settings = &settings;
        g_global = &rules;
        CreateSessionServers();
        map = std::make_unique<CProvinceFixture>(kForceBenchProvinces + 1);
        for (int id = 1; id <= kForceBenchProvinces; ++id) (*map)[id].SetName(("Province " + std::to_string(id)).c_str());

        player = std::make_unique<CVQPlayer>(kForceBenchPlayer);
        g_countries[kForceBenchPlayer] = player.get();
        g_humanPlayerFlags[kForceBenchPlayer] = 1;
        enemy.SetID(CVQID(kIdTypeCountry, kForceBenchEnemy));
        g_countries[kForceBenchEnemy] = &enemy;
        for (int id = 1; id <= 3; ++id) {
            (*map)[id].SetOwner(player.get());
            (*map)[id].SetController(player.get());
        }
        player->capital = 1;
        player->ownedprovinces = {1, 2, 3};

        // The battles, spread over the map.
        for (int i = 0; i < kForceBenchBattles; ++i) {
            const int province = 10 + i * (kForceBenchProvinces - 20) / kForceBenchBattles;
            (*map)[province].visible = 1;
            attackers.push_back(std::make_unique<CVQLandUnit>(kForceBenchPlayer));
            defenders.push_back(std::make_unique<CVQLandUnit>(kForceBenchEnemy));
            for (CVQLandUnit* unit : {attackers.back().get(), defenders.back().get()}) {
                unit->AssignNewID();
                unit->FinishDevelopment();
                unit->AddDivision(0, "Infantry")->AssignNewID();
                unit->SetLocation(province);
            }
            player->GetUnitList().AddTail(attackers.back().get());
            std::unique_ptr<CVQCombat> made = MakeCombat(kBattleLand, CVQID(kIdTypeFirstDynamic, 900000 + i), province);
            CVQCombat& battle = *made;
            (*map)[province].MakeCombatList().AddTail(made.release());
            battle.AddUnit(attackers.back().get(), true);
            battle.AddUnit(defenders.back().get(), false);
            battles.push_back(&battle);
        }

        // The fleet and its destroyer with five attachments.
        fleet.AssignNewID();
        fleet.FinishDevelopment();
        fleet.SetName("Home Fleet");
        player->GetUnitList().AddTail(&fleet);
        CDivision* ship = fleet.AddDivision(kForceBenchDestroyer, "Destroyers");
        ship->AssignNewID();
        if (auto* naval = dynamic_cast<CNavalDivision*>(ship)) {
            for (int slot = 0; slot < CNavalDivision::kAttachmentSlots; ++slot) {
                naval->m_attachmentTypes[slot] = 1 + slot;
                naval->m_attachmentModels[slot] = 0;
            }
            naval->m_attachmentCount = CNavalDivision::kAttachmentSlots;
        }
        fleet.SetLocation(3);
        destroyer = ship;

        // The army and the leaders who may take it over.
        army.AssignNewID();
        army.FinishDevelopment();
        army.SetName("First Army");
        army.AddDivision(0, "Guards")->AssignNewID();
        army.SetLocation(1);
        player->GetUnitList().AddTail(&army);
        for (int i = 0; i < kForceBenchLeaders; ++i) {
            auto leader = std::make_unique<CVQLeader>();
            leader->AssignNewId();
            leader->m_name = "Leader " + std::to_string(i);
            leader->m_kind = 0;
            leader->m_rank = i % 4;
            leader->m_skill = i % 6;
            leader->m_experience = CVQLeader::ExperienceThreshold(i % 6);
            leader->m_countryId = kForceBenchPlayer;
            leader->m_country = player.get();
            leader->m_startYear = 1930;
            leader->m_endYear = 1960;
            g_leaders.push_back(std::move(leader));
        }
        army.SetLeader(g_leaders.front()->GetID());
    }

    CSettings settings;
    CVQGlobal rules;
    std::unique_ptr<CProvinceFixture> map;
    std::unique_ptr<CVQPlayer> player;
    CVQCountry enemy;
    std::vector<std::unique_ptr<CVQLandUnit>> attackers;
    std::vector<std::unique_ptr<CVQLandUnit>> defenders;
    std::vector<CVQCombat*> battles;
    CVQNavalUnit fleet{kForceBenchPlayer};
    CVQLandUnit army{kForceBenchPlayer};
    CDivision* destroyer = nullptr;
};

// Built once and left for the end of the run: the game's globals it fills outlive it.
SForceBenchWorld& World() {
    static SForceBenchWorld* world = new SForceBenchWorld;
    return *world;
}

template <class W>
W& ShowWindow(SForceBenchWorld& world, int number) {
    world.player->ShowWindow(number);
    return *static_cast<W*>(world.player->GetWindow(number));
}

void BM_CombatListStaleCheck(benchmark::State& state) {
    SForceBenchWorld& world = World();
    auto& window = ShowWindow<CCombatListWindow>(world, CCombatListWindow::kWindowNumber);
    bool stale = true;
    for (auto _ : state) {
        stale = window.IsStale();
        benchmark::DoNotOptimize(stale);
    }
    state.counters["rows"] = window.GetList().GetCount();
    state.counters["stale"] = stale ? 1 : 0;
}
BENCHMARK(BM_CombatListStaleCheck)->Unit(benchmark::kMicrosecond);

void BM_DivisionWindowFrameFiveAttachments(benchmark::State& state) {
    SForceBenchWorld& world = World();
    world.player->m_pendingDivision = world.destroyer->GetID();
    auto& window = ShowWindow<CDivisionWindow>(world, CDivisionWindow::kWindowNumber);
    window.Draw(0);  // the pictures are loaded on the first frame
    for (auto _ : state) {
        window.Draw(0);
        benchmark::ClobberMemory();
    }
    const CDivision* shown = window.FindDivision();
    state.counters["attachments"] = shown ? shown->GetBrigadeCount() : -1;
}
BENCHMARK(BM_DivisionWindowFrameFiveAttachments)->Unit(benchmark::kMillisecond);

CLeaderWindow& ShowLeaderWindow(SForceBenchWorld& world) {
    world.player->GetSelection().Clear();
    world.player->SelectUnit(&world.army);
    auto& window = ShowWindow<CLeaderWindow>(world, CLeaderWindow::kWindowNumber);
    window.Draw(0);
    return window;
}

void BM_LeaderListRowUnderMouse(benchmark::State& state) {
    SForceBenchWorld& world = World();
    CLeaderWindow& window = ShowLeaderWindow(world);
    CNewListBox& list = window.GetList();
    // The third visible row, halfway across.
    const int x = list.GetX() + CIWLeaderSlot::kWidth / 2;
    const int y = list.GetY() + CIWLeaderSlot::kHeight * 2 + CIWLeaderSlot::kHeight / 2;
    g_mousePos = CPoint(x, y);
    CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, x, y);
    for (auto _ : state) {
        if (g_interface) g_interface->m_hoverToken = 1;
        benchmark::DoNotOptimize(list.HandleEvent(&move));
    }
    g_mousePos = CPoint(0, 0);
    state.counters["rows"] = list.GetCount();
}
BENCHMARK(BM_LeaderListRowUnderMouse)->Unit(benchmark::kMicrosecond);

void BM_LeaderWindowFrame500Leaders(benchmark::State& state) {
    SForceBenchWorld& world = World();
    CLeaderWindow& window = ShowLeaderWindow(world);
    for (auto _ : state) {
        window.Draw(0);
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = window.GetList().GetCount();
}
BENCHMARK(BM_LeaderWindowFrame500Leaders)->Unit(benchmark::kMillisecond);

}  // namespace
