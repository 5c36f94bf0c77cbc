// The deployment tests' world: the human player of country 1 (capital 1; 1, 2 and 3 its land in
// one area, 2 with an air base, 3 with a port and naval base onto the sea 7), country 2 holding 4,
// an army in 1, an air group based in 2 and a fleet in 3; pool divisions and production items
// are added by the tests. The player notes every event that reaches its country.
#pragma once

#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/economy/Development.h"
#include "engine/Input.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/InformationWindow.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/MiniMap.h"
#include "world/Province.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Notes an event's type before handing the event to CVQPlayer, so events that reach this player
// while the base class is still handling the first one come later in the list. Tests rely on that
// order, for example when a create event must precede the add event.
class CDeployWorldPlayer : public CVQPlayer {
public:
    explicit CDeployWorldPlayer(int country) : CVQPlayer(country) {}
    int HandleEvent(CVQEvent* event) override {
        // A null event leaves no entry but still goes on to the base class, whose result is
        // returned unchanged.
        if (event) types.push_back(event->GetType());
        return CVQPlayer::HandleEvent(event);
    }
    std::vector<int> types;
};

// The province every map point shows in these tests; set by a test before a map click.
inline int g_deployWorldClickedProvince = 0;
// Stands in for the lookup from map point to province, so its two coordinates are ignored and a
// click needs no real map picture behind it.
inline int DeployWorldProvinceAt(int, int) { return g_deployWorldClickedProvince; }

// The constructor points the game's globals at members of this object and the destructor takes
// them back, so two of these worlds must not exist at the same time. Events posted by a window run
// against the real player, units and provinces built here.
class CDeployWorld : public ::testing::Test {
protected:
    // The first four are division types, used to make divisions and as the first index of
    // allowedBrigades. kArtillery is a brigade type, the second index there, and is compared with
    // m_brigadeType.
    static constexpr int kInfantry = 0;
    static constexpr int kFighter = 12;
    static constexpr int kDestroyer = 25;
    static constexpr int kLoneBrigade = 31;
    static constexpr int kArtillery = 1;  // the brigade type the rules allow on infantry

    CDeployWorld() : m_map(9), m_army(1), m_air(1), m_fleet(1) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        g_text.Load(0);
        SetIDGenerator(CVQID(), 0);
        g_scheduler.RemoveAll();
        // The clock has to be started first, because the next line sets the date through
        // g_gameClock.
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        // The date lies before 1990, the arrival date that AddPoolDivision gives a division that
        // is not ready.
        g_gameClock->SetDate(CGameDate(0, 0, 0, 1940));
        g_settings = &m_settings;
        // The former rules pointer is kept for the destructor, since m_rules dies with the
        // fixture.
        m_savedGlobal = g_global;
        g_global = &m_rules;
        m_rules.allowedBrigades[kInfantry][kArtillery] = true;
        // The fixture's air group starts with one division, so one more fits and the group is then
        // full at two.
        m_rules.miscCombat[48] = 2.0f;  // divisions per air group
        // Allocated with plain new and held only by the global, so the destructor has to delete
        // it.
        g_backBuffer = new CImage(1024, 768, 32);
        m_savedMinimap = g_miniMap;
        g_miniMap = nullptr;
        g_ctrlDown = g_shiftDown = 0;
        g_deployWorldClickedProvince = 0;
        m_interface = std::make_unique<CInterface>();
        // The global is a plain pointer; m_interface owns the object and the destructor clears
        // both.
        g_interface = m_interface.get();
        CreateSessionServers();
        m_player = std::make_unique<CDeployWorldPlayer>(1);
        m_player->m_provinceAtMapPoint = DeployWorldProvinceAt;
        m_other.SetID(CVQID(kIdTypeCountry, 2));
        g_countries[1] = m_player.get();
        g_countries[2] = &m_other;
        // The sea province gets its row before the links and the port name it.
        m_map.SetRow(7, {kTerrainSea, 3, {}});
        m_map.Link(1, 2);
        m_map.Link(2, 3);
        m_map.Link(3, 4);
        m_map.Link(3, 7);
        m_map.SetPort(3, 7);
        // The flags and the building describe the same base, so a rule finds it whichever of them
        // it reads.
        m_map[3].hasNavalBase = 1;
        m_map[3].coastal = 1;
        m_map[3].AddBuilding(kBuildingTypeNavalBase, 2.0f);
        m_map[2].AddBuilding(kBuildingTypeAirBase, 2.0f);
        for (int id : {1, 2, 3}) {
            m_map[id].SetOwner(m_player.get());
            m_map[id].SetController(m_player.get());
        }
        m_map[4].SetOwner(&m_other);
        m_map[4].SetController(&m_other);
        // Areas are worked out from the controllers, so this must follow the SetController calls
        // above.
        BuildAreas();
        m_player->capital = 1;
        m_player->ownedprovinces = {1, 2, 3};
        m_player->GetControlledProvinces() = {1, 2, 3};
        // The three casts give the braced list one element type, without which the loop would not
        // compile.
        for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_army), static_cast<CVQUnit*>(&m_air), static_cast<CVQUnit*>(&m_fleet)}) {
            unit->AssignNewID();
            unit->FinishDevelopment();
            m_player->GetUnitList().AddTail(unit);
        }
        m_army.SetName("First Army");
        m_air.SetName("First Air");
        m_fleet.SetName("Home Fleet");
        // Kept because tests check which brigade this division ends up with.
        m_armyDivision = Named(m_army.AddDivision(kInfantry, "Guards"));
        Named(m_air.AddDivision(kFighter, "Fighters"));
        Named(m_fleet.AddDivision(kDestroyer, "Destroyers"));
        m_army.SetLocation(1);
        m_air.SetLocation(2);
        m_air.SetBase(2);
        m_fleet.SetLocation(3);
        m_fleet.SetBase(3);
    }
    // The units are members and outlive the player, so they are taken out of its selection and
    // list before it is destroyed. The provinces and the country table also let go of it first.
    // The interface goes before the player, and the session servers after it.
    ~CDeployWorld() override {
        m_player->GetSelection().RemoveAll();
        for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_army), static_cast<CVQUnit*>(&m_air), static_cast<CVQUnit*>(&m_fleet)}) {
            m_player->GetUnitList().Remove(unit);
            // Location 0 takes the unit off the map while the provinces still exist.
            unit->SetLocation(0);
        }
        DestroyAllAreas();
        for (int id = 1; id < 9; ++id) {
            m_map[id].SetOwner(nullptr);
            m_map[id].SetController(nullptr);
        }
        g_countries[1] = g_countries[2] = nullptr;
        m_interface.reset();
        m_player.reset();
        g_interface = nullptr;
        DeleteSessionServers();
        g_global = m_savedGlobal;
        delete g_backBuffer;
        g_backBuffer = nullptr;
        g_miniMap = m_savedMinimap;
        g_settings = nullptr;
        g_ctrlDown = g_shiftDown = 0;
        g_scheduler.RemoveAll();
        CGameClock::Stop();
        SetDataRoot({});
    }

    // Reports each controlled province as lost by its controller, puts the controller back and
    // then rebuilds the areas from the final state. The sea province 7 has no controller and is
    // skipped.
    void BuildAreas() {
        DestroyAllAreas();
        for (int id = 1; id < g_provinceCount; ++id) {
            CProvince& p = m_map[id];
            CVQCountry* controller = p.GetController();
            if (!controller) continue;
            // The controller is cleared before the call, so that the province already agrees with
            // the change being reported.
            p.SetController(nullptr);
            UpdateAreasOnControllerChange(&p, controller, nullptr);
            p.SetController(controller);
        }
        RebuildAreas();
        // This is a separate loop so that the areas are complete before the first land area is
        // computed.
        for (int id = 1; id < g_provinceCount; ++id) m_map[id].RecomputeLandArea();
    }

    // Returns its argument so that it can wrap AddDivision. The windows find divisions by
    // identifier, so a division without one could not be looked up.
    static CDivision* Named(CDivision* division) {
        division->AssignNewID();
        return division;
    }

    // A division of the player's pool, at its capital; one not ready arrives in 1990.
    CDivision* AddPoolDivision(int type, const char* name, bool ready = true) {
        auto division = MakeDivision(type, name);
        division->AssignNewID();
        division->m_owner = m_player.get();
        division->m_country = 1;
        division->m_location = 1;
        if (!ready) division->m_date = CGameDate(0, 0, 0, 1990);
        // The plain pointer is taken before the move, which leaves the unique_ptr empty. The pool
        // owns the division until an event moves it into a unit.
        CDivision* made = division.get();
        m_player->GetDivisions().push_back(std::move(division));
        return made;
    }
    // A brigade waiting in the pool is held as a division of type kLoneBrigade; m_brigadeType says
    // what it can be attached as.
    CDivision* AddPoolBrigade(int brigadeType) {
        CDivision* brigade = AddPoolDivision(kLoneBrigade, "brigade");
        brigade->m_brigadeType = brigadeType;
        return brigade;
    }
    // A finished production item of the kind, waiting to be placed.
    template <class T>
    T* AddItem(const char* name) {
        auto item = std::make_unique<T>();
        item->AssignNewID();
        item->SetName(name);
        item->state = 1;
        // A test that wants a longer run raises the size afterwards. With a size of 2, one
        // deployment leaves done at 1 and the item still queued.
        item->size = 1;
        T* made = item.get();
        m_player->GetDevelopments().push_back(std::move(item));
        return made;
    }

    // Compares addresses only and does not read through the argument.
    bool InPool(const CDivision* division) {
        for (const auto& held : m_player->GetDivisions())
            if (held.get() == division) return true;
        return false;
    }
    // The types that reached the country since the last call.
    std::vector<int> TakeTypes() {
        std::vector<int> types;
        // The swap hands over the noted types and leaves the player's list empty, so the next call
        // starts afresh.
        types.swap(m_player->types);
        return types;
    }
    static bool Has(const std::vector<int>& types, int type) {
        return std::find(types.begin(), types.end(), type) != types.end();
    }

    // A plain left click at the point: press and release through the window.
    static int ClickAt(CInformationWindow& window, int x, int y) {
        // The global mouse position is set to the same point as the events, so code reading either
        // one sees the same place.
        g_mousePos = CPoint(x, y);
        CVQInputEvent down(_CVQEVT_MOUSELBDOWN_, 0, 0, x, y);
        window.HandleEvent(&down);
        CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, x, y);
        // The result is that of the release; the result of the press is dropped.
        return window.HandleEvent(&up);
    }
    // Clicks the middle of the sprite: one at (100, 50) measuring 40 by 20 is clicked at (120,
    // 60). A missing sprite fails the test and returns 0 instead of being read through.
    static int Click(CInformationWindow& window, CSprite* sprite) {
        EXPECT_NE(sprite, nullptr);
        if (!sprite) return 0;
        const CPoint at = sprite->GetPosition();
        return ClickAt(window, at.x + sprite->GetFrameWidth() / 2, at.y + sprite->GetFrameHeight() / 2);
    }
    // A click on the map away from the side windows, at the province given.
    static int ClickMap(CInformationWindow& window, int province) {
        // Set before the click because the map lookup reads it while the events are handled. It
        // keeps its value until the next map click or the next fixture.
        g_deployWorldClickedProvince = province;
        return ClickAt(window, 600, 400);
    }
    // Sends the window one timer tick, after which tests read button states that depend on changed
    // game data.
    static int Tick(CInformationWindow& window) {
        CVQInputEvent tick(_CVQEVT_TIMER_TICK_LOOP_, 0, 0, 0, 0);
        return window.HandleEvent(&tick);
    }

    // Declared first and so destroyed last, after the units that stand in its provinces.
    CProvinceFixture m_map;
    CSettings m_settings;
    CVQGlobal m_rules;
    CVQGlobal* m_savedGlobal = nullptr;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CDeployWorldPlayer> m_player;
    CVQCountry m_other;
    // The player's unit list only points at these three units, which is why the destructor removes
    // them by hand.
    CVQLandUnit m_army;
    CVQAirUnit m_air;
    CVQNavalUnit m_fleet;
    // Belongs to m_army and is valid as long as the division stays there.
    CDivision* m_armyDivision = nullptr;
    CMiniMap* m_savedMinimap = nullptr;
};
