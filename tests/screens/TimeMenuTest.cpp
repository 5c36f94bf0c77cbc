/*
 * Checks the menu that gives selected units a mission and a date for a target province. A test
 * selects its units, opens the menu on the target, drives it with mouse events or through its
 * mission group, and then reads the date, the missions offered or the orders that went out. The
 * selection has to be made before the menu is opened. The chosen date lives in the global
 * g_attackMenuDate, which passes from one menu to the next, so the fixture clears it around each
 * test. Tests that open a menu also delete it, since its answer to a click only asks for that.
 */
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/RadioButton.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "screens/TimeMenu.h"
#include "screens/UnitOrder.h"

#include "OrderPanelTestSupport.h"

#include <algorithm>

namespace {

class TimeMenuTest : public COrderPanelWorld {
protected:
    TimeMenuTest() { g_attackMenuDate.Clear(); }
    ~TimeMenuTest() override {
        // The second army is a member of this class and is destroyed before the base class with
        // its map, so it is moved off its province first.
        m_second.SetLocation(0);
        g_attackMenuDate.Clear();
    }

    // Clears the old selection first, so the menu works on exactly the units given.
    void Select(std::initializer_list<CVQUnit*> units) {
        m_player->GetSelection().Clear();
        for (CVQUnit* unit : units) m_player->SelectUnit(unit);
    }
    // The menu for the target, made as the move order makes it.
    CTimeMenu* Open(int target) {
        // Set before the menu is made, so each one opens with the mouse at the same point.
        g_mousePos = CPoint(500, 400);
        m_player->m_timeMenu = new CTimeMenu(target);  // the interface's window list owns it
        m_player->m_timeMenu->Draw(0);
        return m_player->m_timeMenu;
    }
    // Clicks the middle of the sprite and returns the menu's answer to the release. A missing
    // sprite is recorded as a failure and gives 0, because a fatal assertion cannot be used in a
    // function that returns a value. The menu is still drawn after an answer that asks for
    // deletion, as it lives until Close.
    static int Click(CTimeMenu& menu, CSprite* sprite) {
        EXPECT_NE(sprite, nullptr);
        if (!sprite) return 0;
        const CPoint at = sprite->GetPosition();
        const int x = at.x + sprite->GetFrameWidth() / 2, y = at.y + sprite->GetFrameHeight() / 2;
        g_mousePos = CPoint(x, y);
        CVQInputEvent down(_CVQEVT_MOUSELBDOWN_, 0, 0, x, y);
        menu.HandleEvent(&down);
        CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, x, y);
        const int answer = menu.HandleEvent(&up);
        menu.Draw(0);
        return answer;
    }
    // Counts the move date events waiting in the scheduler; the comparison adds 1 or 0 for each
    // event. Callers empty the scheduler first, so that only their own orders are counted.
    static int QueuedMoveDates() {
        int count = 0;
        g_scheduler.ForEach([&count](const CVQEvent* event) { count += event->GetType() == _CVQEVT_UNITMOVEDATE_; });
        return count;
    }
    // A second army of the player, standing in the province.
    CVQUnit& SecondArmy(int province) {
        // A null identity marks the first call. Later calls only move the army, or it would gain
        // another division and stand twice in the player's list.
        if (m_second.GetID().IsNull()) {
            m_second.AssignNewID();
            m_second.FinishDevelopment();
            m_second.AddDivision(0, "Second");
            m_player->GetUnitList().AddTail(&m_second);
        }
        m_second.SetLocation(province);
        return m_second;
    }
    // The menu leaves the window list as it goes.
    static void Close(CTimeMenu* menu) { delete menu; }

    CVQLandUnit m_second{1};
};

TEST_F(TimeMenuTest, TheDateStartsAtTheLatestReadyDateAndStaysThere) {
    Select({&m_army});
    m_army.m_lastStrike = GetCurrentDate();
    m_army.m_lastStrike.AddHours(48);  // not ready for two more days, whatever the delay
    const CGameDate ready = m_army.GetReadyDate();
    // Were the ready date not later than now, the checks below could not tell it from the current
    // date.
    ASSERT_GT(ready.GetTotalHours(), GetCurrentDate().GetTotalHours());
    CTimeMenu* menu = Open(3);
    EXPECT_EQ(g_attackMenuDate.GetTotalHours(), ready.GetTotalHours());
    EXPECT_EQ(menu->GetEarliestDate().GetTotalHours(), ready.GetTotalHours());
    // An hour back would fall before the earliest date, so the date is held there. A day forward
    // is free and adds 24 hours.
    Click(*menu, menu->GetMinusButton(CTimeMenu::kHourRow));
    EXPECT_EQ(g_attackMenuDate.GetTotalHours(), ready.GetTotalHours());
    Click(*menu, menu->GetPlusButton(CTimeMenu::kDayRow));
    EXPECT_EQ(g_attackMenuDate.GetTotalHours(), ready.GetTotalHours() + 24);
    Close(menu);
    // The next menu starts from the date kept.
    menu = Open(3);
    EXPECT_EQ(g_attackMenuDate.GetTotalHours(), ready.GetTotalHours() + 24);
    Close(menu);
}

TEST_F(TimeMenuTest, RedeploymentDisablesTheDatesAndShowsTheSlowestArrival) {
    Select({&m_army});
    // Copies the pointers in list order, so the comparison catches a changed order as well as a
    // missing unit.
    auto listed = [this] {
        std::vector<CVQUnit*> units;
        for (auto* node = m_map[1].GetUnitList().GetHeadNode(); node; node = node->next) units.push_back(node->value);
        return units;
    };
    const std::vector<CVQUnit*> before = listed();
    CTimeMenu* menu = Open(3);
    // Testing the redeployment path leaves the province's units as they were, in their order.
    EXPECT_EQ(listed(), before);
    // Choosing through the group gives the menu no event, so a mouse move follows to let it take
    // up the mission before the buttons are read.
    menu->GetMissionGroup().Select(3);
    CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, 10, 10);
    menu->HandleEvent(&move);
    for (int row = 0; row < CTimeMenu::kDateRows; ++row) {
        EXPECT_TRUE(menu->GetPlusButton(row)->IsDisabled());
        EXPECT_TRUE(menu->GetMinusButton(row)->IsDisabled());
    }
    menu->Draw(0);
    const int days = m_player->GetUnitTravelDays(&m_army, 3);
    EXPECT_EQ(menu->GetWorstCost(), days);
    // The arrival is counted in whole days from now: 3 days of travel give the current date plus
    // 72 hours.
    EXPECT_EQ(g_attackMenuDate.GetTotalHours(), GetCurrentDate().GetTotalHours() + 24 * days);
    Close(menu);
}

TEST_F(TimeMenuTest, SynchronisedArrivalNeedsAnAttackFromEveryNeighbour) {
    // 2 and 6 border the target 3; 1 does not.
    m_army.SetLocation(2);
    CVQUnit& second = SecondArmy(6);
    Select({&m_army, &second});
    CTimeMenu* menu = Open(3);
    // The test chooses no mission itself; the synchronised arrival depends on the menu starting
    // with the attack, mission 1.
    ASSERT_EQ(menu->GetSelectedMission(), 1);
    EXPECT_TRUE(menu->AllAdjacent());
    EXPECT_GE(menu->GetSyncBox()->GetPosition().x, 0);
    Click(*menu, menu->GetSyncBox());
    EXPECT_TRUE(menu->IsSyncOn());
    // One unit moved away: the box goes off and out of sight.
    second.SetLocation(1);
    CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, 10, 10);
    menu->HandleEvent(&move);
    menu->Draw(0);
    EXPECT_FALSE(menu->IsSyncOn());
    EXPECT_LT(menu->GetSyncBox()->GetPosition().x, 0);
    // The box went off when the unit left, so after the return it is drawn back in its place and
    // clicked again.
    second.SetLocation(6);
    menu->Draw(0);
    Click(*menu, menu->GetSyncBox());
    ASSERT_TRUE(menu->IsSyncOn());
    // Emptied right before the click, so the two move dates counted below come from this order,
    // which covers two units.
    g_scheduler.RemoveAll();
    EXPECT_EQ(Click(*menu, menu->GetOKButton()), kEventHandledDelete);
    EXPECT_EQ(QueuedMoveDates(), 2);
    Close(menu);
}

TEST_F(TimeMenuTest, ASingleUnitSendsNoArrivalDate) {
    m_army.SetLocation(2);
    Select({&m_army});
    CTimeMenu* menu = Open(3);
    // The box can be switched on for one unit too, but there is nobody to arrive together with:
    // the attack is ordered and no move date is queued.
    Click(*menu, menu->GetSyncBox());
    ASSERT_TRUE(menu->IsSyncOn());
    g_scheduler.RemoveAll();
    Click(*menu, menu->GetOKButton());
    EXPECT_EQ(QueuedMoveDates(), 0);
    ASSERT_NE(m_army.m_mission, nullptr);
    EXPECT_EQ(m_army.m_mission->m_type, 1);
    EXPECT_EQ(m_army.m_mission->m_target, 3);
    Close(menu);
}

TEST_F(TimeMenuTest, TheStayChoiceOrdersAnAttackOnTheUnitsOwnProvinceWithAMove) {
    // The army starts with a mission, so that finding type 0 at the end proves the order changed
    // something.
    m_army.GetMission().Assign(5, 2, 0, 0.25f, false, true, CGameDate(), CGameDate());
    Select({&m_army});
    CTimeMenu* menu = Open(1);
    const std::vector<int> ids = menu->GetMissionIds();
    ASSERT_TRUE(std::find(ids.begin(), ids.end(), 0) != ids.end());
    menu->GetMissionGroup().Select(0);
    // Cleared so that the count below sees only what SendOrders causes.
    m_server->types.clear();
    menu->SendOrders();
    // An attack on its own province leaves the unit without a mission, moving to where it is.
    EXPECT_EQ(m_army.m_mission->m_type, 0);
    EXPECT_TRUE(std::count(m_server->types.begin(), m_server->types.end(), _CVQEVT_UNITMOVE_ADD_DEST_) == 1);
    Close(menu);
}

// The panels' one way to order: a mission the rules refuse the unit is not sent, so no machine
// runs what the host would refuse; the order to stay always goes.
TEST_F(TimeMenuTest, AnOrderTheRulesRefuseIsNotSent) {
    m_army.GetMission().Assign(6, m_army.GetLocation(), 0, 0.25f, false, true, CGameDate(), CGameDate());
    const int here = m_army.GetLocation();
    // Checks the premise itself: if the rules allowed this mission, the silence below would prove
    // nothing.
    ASSERT_FALSE(CMission::CanAssign(m_army, 5, here)) << "support defence needs a neighbour";
    m_server->types.clear();
    g_scheduler.RemoveAll();
    OrderUnitMission(m_army, 5, here, 0, 0.25f, true, true, false, CGameDate(), CGameDate());
    EXPECT_EQ(m_army.m_mission->m_type, 6);
    EXPECT_TRUE(g_scheduler.GetOutgoing().IsEmpty());
    // Mission 1 on the army's own province with the last flag set is the order to stay; the
    // refused order above had that flag off.
    OrderUnitMission(m_army, 1, here, 0, 0.25f, true, true, true, CGameDate(), CGameDate());
    EXPECT_EQ(m_army.m_mission->m_type, 0) << "staying calls the mission off";
}

TEST_F(TimeMenuTest, AMissileAirGroupIsNeverOfferedRebase) {
    Select({&m_air});
    // Rebase, mission 2, is valid and offered at first. Only the added division differs between
    // the two menus, so it alone accounts for the missing choice.
    ASSERT_TRUE(CMission::IsMissionValid(m_air, 2, 2));
    CTimeMenu* plain = Open(2);
    std::vector<int> ids = plain->GetMissionIds();
    EXPECT_TRUE(std::find(ids.begin(), ids.end(), 2) != ids.end());
    Close(plain);
    m_air.AddDivision(19, "Rockets");
    ASSERT_TRUE(m_air.HasMissileDivision());
    CTimeMenu* missile = Open(2);
    ids = missile->GetMissionIds();
    EXPECT_TRUE(std::find(ids.begin(), ids.end(), 2) == ids.end());
    Close(missile);
}

}  // namespace
