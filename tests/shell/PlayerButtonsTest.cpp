/*
 * Checks what the player's buttons and windows do: which window opens, where buttons stand, and
 * how map mode, zoom, selection and drawn arrows change. The fixture puts its own objects behind
 * the game's globals, builds the player on them and restores the globals afterwards. Tests then
 * act mostly through ShowWindow or OnButton with a button id, and read the result from the player,
 * its buttons and the map globals. The scheduler's queue is not run in between, so an effect must
 * be there when the call returns. One fixture template serves both a plain player and a tutorial.
 */
#include "core/Keywords.h"
#include "engine/draw/Arrow.h"
#include "engine/widgets/InterfaceButton.h"
#include "events/Scheduler.h"
#include "military/Convoy.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "shell/Interface.h"
#include "shell/MapDots.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "shell/Tutorial.h"
#include "world/GameMap.h"
#include "world/MapModes.h"

#include "ListedUnits.h"
#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The player of country 1 (a plain player or a tutorial) with a button in every slot, two of
// its armies and a foreign army in province 2, and a foreign country 2 with a convoy.
template <class TPlayer>
class PlayerButtonsFixture : public ::testing::Test {
protected:
    // The old globals are saved before they are replaced, and g_global, g_settings and g_interface
    // already point at the fixture's objects when the player is constructed.
    PlayerButtonsFixture() : m_map(8), m_first(1), m_second(1), m_foreign(2) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        m_savedZoom = g_mapZoom;
        m_savedMode = g_mapMode;
        m_savedGlobal = g_global;
        g_global = &m_global;
        g_mapZoom = 0;
        g_settings = &m_settings;
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_player = std::make_unique<TPlayer>(1);
        m_savedCountries[0] = g_countries[1];
        m_savedCountries[1] = g_countries[2];
        g_countries[1] = m_player.get();
        m_other.SetID(CVQID(kIdTypeCountry, 2));
        g_countries[2] = &m_other;
        CInterfaceButtonTable& table = *m_player->m_buttonTable;
        // Each slot gets a button whose id is its index, because Button() dereferences the lookup
        // without a null check and the tests use ids from all over the table.
        for (int id = 0; id < kInterfaceButtonSlots; ++id) {
            auto button = std::make_unique<CVQInterfacePressButton>(&table);
            button->SetId(id);
            table.Store(std::move(button));
        }
        for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_first), static_cast<CVQUnit*>(&m_second)}) {
            unit->SetLocation(2);
            m_player->GetUnitList().AddTail(unit);
        }
        m_foreign.SetLocation(2);
        m_other.GetUnitList().AddTail(&m_foreign);
    }
    // The units are members of the fixture, so the selection and both unit lists let go of them
    // before they are destroyed. The country slots get their old pointers back before the player
    // is destroyed, and the interface outlives the player. Clearing the scheduler keeps events
    // queued by one test out of the next.
    ~PlayerButtonsFixture() override {
        m_player->GetSelection().RemoveAll();
        m_player->GetUnitList().RemoveAll();
        m_other.GetUnitList().RemoveAll();
        for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_first), static_cast<CVQUnit*>(&m_second),
                              static_cast<CVQUnit*>(&m_foreign)})
            unit->SetLocation(0);
        g_countries[1] = m_savedCountries[0];
        g_countries[2] = m_savedCountries[1];
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        g_settings = nullptr;
        g_global = m_savedGlobal;
        g_mapZoom = m_savedZoom;
        g_mapMode = m_savedMode;
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }

    CVQInterfaceBaseBtn& Button(int id) { return *GetInterfaceButton(*m_player->m_buttonTable, id); }
    CPoint At(int id) { return Button(id).GetPosition(); }
    void SelectBoth() {
        m_player->SelectUnit(&m_first);
        m_player->SelectUnit(&m_second);
    }

    // Declared first and therefore destroyed last, after the units that were placed in its
    // provinces.
    CProvinceFixture m_map;
    CVQGlobal m_global;
    CVQGlobal* m_savedGlobal = nullptr;
    CSettings m_settings;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<TPlayer> m_player;
    CVQCountry m_other;
    // Index 0 holds the old g_countries[1] and index 1 the old g_countries[2].
    CVQCountry* m_savedCountries[2] = {};
    CVQLandUnit m_first;
    CVQLandUnit m_second;
    CVQLandUnit m_foreign;
    int m_savedZoom = 0;
    int m_savedMode = 0;
};

using PlayerButtonsTest = PlayerButtonsFixture<CVQPlayer>;
using TutorialButtonsTest = PlayerButtonsFixture<CVQTutorial>;

TEST_F(PlayerButtonsTest, OnlyTheSelectionWindowsKeepTheSelection) {
    const CVQID pendingItem(kIdTypeFirstDynamic, 77);
    const CVQID pendingDivision(kIdTypeFirstDynamic, 78);
    m_player->SetPendingDevelopment(pendingItem);
    m_player->SetPendingDivision(pendingDivision);
    g_selectedProvince = 0;  // the province window then stays on no province
    for (int window = 0; window < CVQPlayer::kWindowCount; ++window) {
        // Selected anew in each round, because most windows empty the selection. Where window 5 or
        // 6 has kept it, this selects units that are already selected, and the count must still be
        // 2: no duplicates and no toggling.
        SelectBoth();
        m_player->ShowWindow(window);
        // The leader window keeps the selection to find the leader, then empties it; without a
        // leader to show it hands over to the map.
        if (window == 8) {
            EXPECT_TRUE(m_player->GetSelection().IsEmpty());
            continue;
        }
        // The battle windows find no battle of the selected units and show the combat list,
        // which does not keep the selection.
        if (window == 2 || window == 3) {
            EXPECT_EQ(m_player->m_activeWindowNumber, 10) << window;
            EXPECT_TRUE(m_player->GetSelection().IsEmpty()) << window;
            continue;
        }
        const bool keeps = window == 2 || window == 3 || (window >= 5 && window <= 7);
        EXPECT_EQ(m_player->GetSelection().GetCount(), keeps ? 2 : 0) << window;
        EXPECT_EQ(m_player->m_activeWindowNumber, window);
        EXPECT_EQ(m_player->GetActiveWindow(), m_player->GetWindow(window));
    }
    // The last round showed window kWindowCount - 1, so the previous window is the one shown just
    // before it.
    EXPECT_EQ(m_player->m_previousWindowNumber, CVQPlayer::kWindowCount - 2);
    // Neither pending id may be lost on the way through all the windows.
    EXPECT_EQ(m_player->m_pendingDevelopment, pendingItem);
    EXPECT_EQ(m_player->m_pendingDivision, pendingDivision);
}

TEST_F(PlayerButtonsTest, MapWindowsPlaceTheMapButtonsAndFullScreenWindowsOnlyTheTopRow) {
    constexpr int kTopRow[] = {23, 44, 64, 2, 3, 65, 4, 25};
    constexpr int kMapRow[] = {34, 33, 32, 35, 36, 37, 38, 39, 40, 41, 66, 5, 6, 26, 27, 28, 29, 30, 31};
    const int h = 768;  // no back buffer: the screen counts as 1024 x 768
    m_player->ShowWindow(9);
    // With h = 768 the bottom row lies at y = 744 and the row above it at y = 720: button 34 is at
    // (8, 744), button 6 at (230, 720).
    EXPECT_EQ(At(34), CPoint(8, h - 24));
    EXPECT_EQ(At(41), CPoint(224, h - 24));
    EXPECT_EQ(At(6), CPoint(230, h - 48));
    EXPECT_EQ(At(31), CPoint(208, 62));
    EXPECT_EQ(At(66), CPoint(185, 24));
    EXPECT_EQ(At(23), CPoint(952, 48));
    EXPECT_EQ(At(46), CPoint(10000, 10000));
    EXPECT_EQ(At(48), CPoint(-1000, -1000));  // a button no window places stays hidden
    for (int id : {44, 2, 3, 4, 25, 64, 65}) EXPECT_FALSE(Button(id).IsAutoRelease()) << id;

    for (int window : {14, 15, 19, 21, 22, 23}) {
        m_player->ShowWindow(window);
        EXPECT_FALSE(m_player->IsMapVisible());
        for (int id : kMapRow) {
            const CPoint at = At(id);
            // Both coordinates must be negative, so a map button parked at (10000, 10000), as
            // button 46 is above, would fail here.
            EXPECT_TRUE(at.x < 0 && at.y < 0) << window << " button " << id;
        }
        for (int id : kTopRow) {
            const CPoint at = At(id);
            EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x < 1024 && at.y < h) << window << " button " << id;
        }
    }
}

TEST_F(PlayerButtonsTest, WindowAndMapModeButtonsSwitch) {
    struct Case {
        int id;
        int window;  // -1: the window stays
        int mode;    // -1: the map mode stays
    };
    // The force lists show units: opened over a map mode without them they switch to mode 1 (-2).
    const Case kCases[] = {{2, 15, -1},  {3, 14, -1},  {25, 19, -1}, {26, 9, -1},  {44, 9, -1},  {27, 11, -2},
                           {28, 12, -2}, {29, 13, -2}, {30, 10, -1}, {31, 17, -1}, {64, 22, -1}, {65, 23, -1},
                           {32, -1, 2},  {33, -1, 0},  {34, -1, 1},  {37, -1, 11}, {38, -1, 14}, {39, -1, 12},
                           {40, -1, 3},  {41, -1, 10}, {52, 21, -1}};
    for (const Case& c : kCases) {
        m_player->ShowWindow(0);
        // Neither window 0 nor mode 7 is a target in the table, so any switch shows up as a
        // change.
        SetMapMode(1, 7);
        // Cleared after the window and mode are set up, so that the check below sees only what the
        // button did.
        m_player->m_visibilityStale = 0;
        m_player->OnButton(c.id);
        EXPECT_EQ(m_player->m_activeWindowNumber, c.window < 0 ? 0 : c.window) << c.id;
        EXPECT_EQ(g_mapMode, c.mode == -2 ? 1 : c.mode < 0 ? 7 : c.mode) << c.id;
        // Only the map mode buttons mark visibility stale. Buttons 27 and 34 both end in mode 1,
        // but 27 gets there by opening a force list and leaves the flag at 0, while 34 sets it to
        // 1.
        EXPECT_EQ(m_player->m_visibilityStale, c.mode < 0 ? 0 : 1) << c.id;
    }
    // The politics window needs diplomacy in the scenario.
    m_global.ruleDiplomacy = false;
    // The last case of the table left window 21 open, so the check for window 0 needs this reset.
    m_player->ShowWindow(0);
    m_player->OnButton(52);
    EXPECT_EQ(m_player->m_activeWindowNumber, 0);
}

TEST_F(PlayerButtonsTest, ZoomStopsAtItsLimits) {
    struct Case {
        int zoom;
        int button;
        int after;
    };
    // Button 5 lowers the zoom and button 6 raises it, one step at a time within 0 to 3: from 2,
    // button 6 gives 3, and from 3 it stays at 3.
    const Case kCases[] = {{0, 5, 0}, {1, 5, 0}, {3, 6, 3}, {0, 6, 1}, {2, 6, 3}};
    for (const Case& c : kCases) {
        g_mapZoom = c.zoom;
        m_player->OnButton(c.button);
        EXPECT_EQ(g_mapZoom, c.after) << c.zoom << " " << c.button;
    }
}

TEST_F(PlayerButtonsTest, UnitsModeEmptiesTheSelection) {
    SelectBoth();
    // Window 6 keeps the selection, so it is the button that empties it and returns to window 0.
    m_player->ShowWindow(6);
    m_player->OnButton(35);
    EXPECT_EQ(g_mapMode, 6);
    EXPECT_TRUE(m_player->GetSelection().IsEmpty());
    EXPECT_EQ(m_player->m_activeWindowNumber, 0);
}

TEST_F(PlayerButtonsTest, ConvoyModeDrawsEveryRouteAndLeavingItHidesThem) {
    auto* convoy = new CConvoy(2);
    convoy->m_path = {3, 4, 5};
    // The convoy is on the foreign country's list, so the mode has to go beyond the player's own
    // convoys.
    m_other.convoys.AddTail(convoy);
    m_player->OnButton(36);
    EXPECT_EQ(g_mapMode, 9);
    EXPECT_GT(convoy->GetRouteArrow()->GetLegCount(), 0);
    m_player->OnButton(33);
    EXPECT_EQ(convoy->GetRouteArrow()->GetLegCount(), 0);
    // Taken off the list before it is deleted, so that m_other is not left with a dangling
    // pointer.
    m_other.convoys.Remove(convoy);
    delete convoy;
}

TEST_F(PlayerButtonsTest, ShowAllPathsTurnsOnAndOffAndKeepsTheSelectedArrows) {
    m_first.SetMovePath(true, {3});
    m_second.SetMovePath(true, {3});
    m_foreign.SetMovePath(true, {3});
    m_player->OnButton(66);
    EXPECT_TRUE(m_player->m_showAllPaths);
    EXPECT_TRUE(m_first.IsArrowShown());
    EXPECT_TRUE(m_second.IsArrowShown());
    // The foreign country keeps its territory closed to the player.
    EXPECT_EQ(m_foreign.IsArrowShown(), m_player->MayEnterTerritoryOf(2));
    // Selected while all paths are shown. Turning them off must then spare this unit's arrow and
    // hide that of m_second, which is not selected.
    m_player->SelectUnit(&m_first);
    m_player->OnButton(66);
    EXPECT_FALSE(m_player->m_showAllPaths);
    EXPECT_TRUE(m_first.IsArrowShown());
    EXPECT_FALSE(m_second.IsArrowShown());
}

TEST_F(PlayerButtonsTest, SelectAllTakesOnlyTheListedUnitsThePlayerMaySelect) {
    // Added directly to the selection, which puts a foreign unit there for the button to drop.
    // m_second is left out on purpose: although it is the player's own army in the same province,
    // the result must not include it.
    m_player->GetSelection().Add(&m_foreign);
    m_player->GetSelection().Add(&m_first);
    m_player->OnButton(48);
    EXPECT_EQ(ListedUnits(m_player->GetSelection()), std::vector<CVQUnit*>{&m_first});
    EXPECT_EQ(m_player->m_activeWindowNumber, 5);
}

TEST_F(PlayerButtonsTest, LocateButtonsSwitchTheDots) {
    m_player->OnButton(0);
    EXPECT_EQ(m_player->GetShowDots()->GetMode(), CShowDots::kArmies);
    // Pressed while the army dots are on: the second mode replaces the first without switching it
    // off beforehand.
    m_player->OnButton(1);
    EXPECT_EQ(m_player->GetShowDots()->GetMode(), CShowDots::kFleets);
}

TEST_F(TutorialButtonsTest, LockedButtonsAreReleasedAndDisabled) {
    CVQInterfaceBaseBtn& production = Button(3);
    production.SetAutoRelease(false);
    // Set to pressed by hand, so that state 0 below proves that the lock released the button.
    production.SetState(1);
    m_player->m_lockedButtons.AddTail(3);
    m_player->m_lockedButtons.AddTail(27);
    // The ids were put straight into the list, and it is showing a window that applies them to the
    // buttons. Button 28 is not listed and must stay enabled.
    m_player->ShowWindow(0);
    EXPECT_EQ(production.GetState(), 0);
    EXPECT_TRUE(production.IsDisabled());
    EXPECT_TRUE(Button(27).IsDisabled());
    EXPECT_FALSE(Button(28).IsDisabled());
}

}  // namespace
