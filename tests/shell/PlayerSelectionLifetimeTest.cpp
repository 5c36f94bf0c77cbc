// The player's selection when units leave it by other hands than the player's, and the windows
// the player keeps open in the interface's list when it changes or goes.
#include "core/Identity.h"
#include "core/Keywords.h"
#include "engine/draw/DisplayList.h"
#include "events/Scheduler.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "screens/ConfirmDialog.h"
#include "screens/TimeMenu.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kSelectionUnitWindow = 5;
constexpr int kSelectionMultiUnitWindow = 6;

// The player (1) with two armies in province 1; country 2 with one army in province 2.
class PlayerSelectionLifetimeTest : public ::testing::Test {
protected:
    PlayerSelectionLifetimeTest() : m_map(4), m_first(1), m_second(1), m_foreignArmy(2) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        SetIDGenerator(CVQID(), 0);
        g_scheduler.RemoveAll();
        g_settings = &m_settings;
        g_displayList = &m_displayList;
        m_savedGlobal = g_global;
        g_global = &m_rules;
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        CreateSessionServers();
        m_player = std::make_unique<CVQPlayer>(1);
        m_foreign.SetID(CVQID(kIdTypeCountry, 2));
        g_countries[1] = m_player.get();
        g_countries[2] = &m_foreign;
        for (CVQUnit* unit : Units()) {
            unit->AssignNewID();
            unit->FinishDevelopment();
        }
        m_first.SetLocation(1);
        m_second.SetLocation(1);
        m_foreignArmy.SetLocation(2);
        m_player->GetUnitList().AddTail(&m_first);
        m_player->GetUnitList().AddTail(&m_second);
        m_foreign.GetUnitList().AddTail(&m_foreignArmy);
    }
    ~PlayerSelectionLifetimeTest() override {
        if (m_player) {
            m_player->GetSelection().RemoveAll();
            m_player->GetUnitList().RemoveAll();
        }
        m_foreign.GetUnitList().RemoveAll();
        for (CVQUnit* unit : Units()) unit->SetLocation(0);
        g_countries[1] = g_countries[2] = nullptr;
        m_interface.reset();  // its window list deletes what is still open
        m_player.reset();
        g_interface = nullptr;
        DeleteSessionServers();
        g_global = m_savedGlobal;
        m_displayList.DeleteAll();
        g_displayList = nullptr;
        g_settings = nullptr;
        g_scheduler.RemoveAll();  // the kill events of removed units are never run
        SetDataRoot({});
    }

    std::vector<CVQUnit*> Units() { return {&m_first, &m_second, &m_foreignArmy}; }
    bool WindowListHolds(const CVQObj* window) const {
        for (auto* node = m_interface->GetWindowList().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value == window) return true;
        return false;
    }

    CProvinceFixture m_map;
    CSettings m_settings;
    CDisplayList m_displayList;
    CVQGlobal m_rules;
    CVQGlobal* m_savedGlobal = nullptr;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
    CVQCountry m_foreign;
    CVQLandUnit m_first;
    CVQLandUnit m_second;
    CVQLandUnit m_foreignArmy;
};

// A unit that leaves play, or that the country holding it lets go, leaves the player's selection
// and the side window follows what is left; before, only the unit's own flag was cleared and the
// selection kept a unit that is about to be deleted.
TEST_F(PlayerSelectionLifetimeTest, AUnitLetGoByItsCountryLeavesTheSelectionAndItsWindow) {
    m_player->SelectUnit(&m_first);
    m_player->SelectUnit(&m_second);
    m_player->ShowSelectionWindow();
    ASSERT_EQ(m_player->m_activeWindowNumber, kSelectionMultiUnitWindow);

    m_player->RemoveUnit(m_second.GetID());
    EXPECT_FALSE(m_player->GetSelection().Contains(&m_second));
    EXPECT_FALSE(m_second.m_selected);
    EXPECT_TRUE(m_player->GetSelection().Contains(&m_first));
    EXPECT_EQ(m_player->m_activeWindowNumber, kSelectionUnitWindow) << "one unit left";

    // Another country's unit in the selection goes the same way when that country lets it go.
    m_player->SelectUnit(&m_foreignArmy);
    m_foreign.DeselectUnit(&m_foreignArmy);
    EXPECT_FALSE(m_player->GetSelection().Contains(&m_foreignArmy));
    EXPECT_FALSE(m_foreignArmy.m_selected);
    EXPECT_EQ(m_player->m_activeWindowNumber, kSelectionUnitWindow);

    m_player->RemoveUnit(m_first.GetID());
    EXPECT_TRUE(m_player->GetSelection().IsEmpty());
    EXPECT_EQ(m_player->m_activeWindowNumber, 0) << "nothing selected: no side window";
}

// The timed-attack menu orders the selection it was opened for; selecting another unit ends it.
TEST_F(PlayerSelectionLifetimeTest, SelectingAUnitClosesThePendingTimedAttackMenu) {
    m_player->SelectUnit(&m_first);
    g_mousePos = CPoint(500, 400);
    m_player->m_timeMenu = new CTimeMenu(2);  // the interface's window list owns it
    CTimeMenu* menu = m_player->m_timeMenu;
    ASSERT_TRUE(WindowListHolds(menu));

    m_player->SelectUnit(&m_second);
    EXPECT_EQ(m_player->m_timeMenu, nullptr);
    EXPECT_FALSE(WindowListHolds(menu));
    EXPECT_TRUE(m_player->GetSelection().Contains(&m_second));

    m_player->SelectUnit(&m_first);  // no menu: nothing else changes
    EXPECT_EQ(m_player->GetSelection().GetCount(), 2);
}

// A scenario switch deletes the player while a confirmation is open; the dialog holds the player
// and would use it from the interface's list afterwards (caught by the address sanitizer).
TEST_F(PlayerSelectionLifetimeTest, TheOpenConfirmationGoesWithThePlayer) {
    auto* dialog = new CConfirmDialog(0, *m_player, "Disband?");
    m_player->m_confirmDialog = dialog;
    ASSERT_TRUE(WindowListHolds(dialog));
    m_player->GetSelection().RemoveAll();
    m_player->GetUnitList().RemoveAll();
    g_countries[1] = nullptr;
    m_player.reset();
    EXPECT_FALSE(WindowListHolds(dialog));
    m_interface->GetWindowList().DeleteAll();
}

}  // namespace
