/*
 * Drives the unit window through a small world and reads back what it shows. Most tests call Show,
 * which selects one unit alone, opens the window and draws it once, and then look at the window's
 * getters, sprite positions or single pixels. Changes to battles or units reach the layout only
 * through a further rebuild or Draw, so the tests repeat those calls before they look again.
 * Renames made by closing go through the global scheduler and are checked after it has run.
 * Leaders and enemy units are often locals of a test, so they are detached from the fixture's
 * longer-lived objects before the test ends.
 */
#include "NetworkStack.h"
#include "combat/CombatKinds.h"
#include "core/GameDate.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/NewListBox.h"
#include "events/net/Network.h"
#include "screens/DivisionSlot.h"
#include "screens/ProvinceListSlot.h"
#include "screens/UnitOrder.h"

#include "UnitWindowTestSupport.h"

#include <algorithm>

namespace {

using UnitWindowTest = CUnitWindowWorld;

// The division names of the window's rows, top to bottom.
std::vector<std::string> RowNames(CUnitWindow& window) {
    std::vector<std::string> names;
    // Entries that are not division rows fail the cast and are skipped. A row whose division can
    // no longer be found yields "?", so a stale row fails the comparison instead of crashing on
    // null.
    for (auto* node = window.GetDivisionList().GetHeadNode(); node; node = node->next)
        if (const auto* row = dynamic_cast<const CIWDivisionSlot*>(node->value))
            names.emplace_back(row->FindDivision() ? row->FindDivision()->GetName() : "?");
    return names;
}

TEST_F(UnitWindowTest, OpeningTakesTheFirstSelectedUnitAndAnEmptySelectionShowsNoWindow) {
    m_player->GetSelection().Clear();
    // The fleet is selected before the army although the army stands first in the country's list,
    // so the result tells the order of selection apart from the order of the list.
    m_player->SelectUnit(&m_fleet);
    m_player->SelectUnit(&m_army);
    m_player->ShowWindow(CUnitWindow::kWindowNumber);
    EXPECT_EQ(m_window->GetUnitId(), m_fleet.GetID());
    EXPECT_EQ(m_window->GetNameBox().GetText(), "Home Fleet");
    ASSERT_NE(m_window->GetProvinceRow(), nullptr);
    EXPECT_EQ(m_window->GetProvinceRow()->GetProvince(), 4);
    EXPECT_EQ(m_window->GetOrderPanelPosition(), CPoint(72, 168));

    // With nothing selected the same call must leave the player with window 0 as the active one,
    // not the window opened above.
    m_player->GetSelection().Clear();
    m_player->ShowWindow(CUnitWindow::kWindowNumber);
    EXPECT_EQ(m_player->m_activeWindowNumber, 0);
}

TEST_F(UnitWindowTest, DivisionRowsGoByTypeForArmiesAndByShipClassForFleetsKeepingTheUnitsOrder) {
    struct Case {
        CVQUnit* unit;
        std::vector<int> types;
        std::vector<std::string> shown;
    };
    // Each division is named after its place in types. For the army d3 has type 31, d4 has 5, d1
    // has 2, and d0 and d2 both have 0, which gives d3, d4, d1, d0, d2.
    const Case cases[] = {
        // Types 31 down to 0; the two infantry keep their order.
        {&m_army, {0, 2, 0, 31, 5}, {"d3", "d4", "d1", "d0", "d2"}},
        // Carrier 8, destroyers 4, submarine 2: the two destroyers keep their order.
        {&m_fleet, {22, 26, 28, 22}, {"d1", "d0", "d3", "d2"}},
    };
    // The divisions given by the fixture are taken out first, so that the rows compared are those
    // of the case alone.
    for (const Case& c : cases) {
        while (!c.unit->m_divisions.empty()) c.unit->TakeDivision(c.unit->m_divisions.back().get());
        for (size_t i = 0; i < c.types.size(); ++i)
            c.unit->AddDivision(c.types[i], ("d" + std::to_string(i)).c_str());
        Show(*c.unit);
        EXPECT_EQ(RowNames(*m_window), c.shown) << c.unit->GetName();
    }
}

TEST_F(UnitWindowTest, ForwardAndBackWrapRoundTheCountrysUnits) {
    // The country's list: army, fleet, air group.
    Show(m_army);
    // The army is first in the list, so one step back lands on the air group at its end, and the
    // next step forward wraps to the army again.
    m_window->Back();
    EXPECT_EQ(m_window->GetUnitId(), m_air.GetID());
    m_window->Forward();
    EXPECT_EQ(m_window->GetUnitId(), m_army.GetID());
    m_window->Forward();
    EXPECT_EQ(m_window->GetUnitId(), m_fleet.GetID());
    // Stepping replaces the selection: after three steps it holds the fleet alone, not the units
    // passed on the way.
    EXPECT_EQ(m_player->GetSelection().GetCount(), 1);
    EXPECT_EQ(m_player->GetSelection().GetHead(), &m_fleet);
    // Typing into the name keeps the keys for the name.
    m_window->GetNameBox().SetFocused(true);
    EXPECT_TRUE(m_window->SuppressForwardBack());
}

TEST_F(UnitWindowTest, ClosingRenamesTheUnitOnlyWhenTheNameChangedBeyondLetterCase) {
    struct Case {
        const char* typed;
        const char* after;
    };
    // The cases share one army. The first leaves the name at "First Army", so the second starts
    // from that name and shows a real change going through.
    const Case cases[] = {{"first ARMY", "First Army"}, {"Iron Army", "Iron Army"}};
    for (const Case& c : cases) {
        Show(m_army);
        m_window->GetNameBox().SetText(c.typed);
        m_player->ShowWindow(0);
        // Closing the window does not settle the name by itself; the scheduler has to run what is
        // due before the name is read.
        g_scheduler.RunAllDue();
        EXPECT_STREQ(m_army.GetName(), c.after) << c.typed;
    }
}

// A unit lent by another country keeps its owner's name on a client: the host refuses the
// rename of another country's unit, and the new name would stand on this machine alone.
TEST_F(UnitWindowTest, OnAClientOnlyTheCountrysOwnUnitsAreRenamed) {
    SNetworkStack stack(ENetworkSeat::kClient, 2);
    struct Case {
        const char* role;
        bool host;
        const char* after;
    };
    const Case cases[] = {{"client", false, "First Army"}, {"host", true, "Lent Army"}};
    for (const Case& c : cases) {
        // One stack serves both cases: only the peer's host flag changes, so the seat is the
        // single difference between keeping the old name and taking the new one.
        stack.peer.m_host = c.host ? 1 : 0;
        m_army.SetName("First Army");
        // Owner 2 with controller 1 makes the army a lent unit: the player commands it and can
        // open the window on it, but does not own it. The values are set anew for each case.
        m_army.m_owner = 2;
        m_army.m_controller = 1;
        Show(m_army);
        m_window->GetNameBox().SetText("Lent Army");
        m_player->ShowWindow(0);
        g_scheduler.RunAllDue();
        EXPECT_STREQ(m_army.GetName(), c.after) << c.role;
        // Drops whatever is still queued, so that an event from the client case cannot run during
        // the host case.
        g_scheduler.RemoveAll();
    }
    // Puts the army back under country 1 without a separate controller, as the fixture made it.
    m_army.m_owner = 1;
    m_army.m_controller = CVQUnit::kNoController;
}

TEST_F(UnitWindowTest, ANewLeaderShowsTheClockAndTheDefaultLeadersLimitJudgesTheDivisions) {
    g_global->miscCombat[30] = 9.0f;  // a land leader of rank 0 commands nine divisions
    g_global->miscCombat[33] = 1.0f;  // rank 3, the default leader, one
    CVQLeader general;
    general.m_rank = 0;
    m_army.m_leader = &general;
    struct Case {
        int hoursUntilCommand;
        bool clock;
        bool red;
    };
    // The army has two divisions. With the leader ten hours away the limit of rank 3 counts, and
    // two is more than one, so the line is red; once he has arrived his own limit of nine holds
    // and the line is plain.
    const Case cases[] = {{10, true, true}, {0, false, false}};
    for (const Case& c : cases) {
        m_army.m_leaderArrival = GetCurrentDate();
        m_army.m_leaderArrival.AddHours(c.hoursUntilCommand);
        Show(m_army);
        // The new leader is shown in both cases, even while his command has not begun and the
        // limit is still the default leader's.
        EXPECT_EQ(m_window->GetShownLeader(), &general);
        EXPECT_EQ(Shown(m_window->GetClockIcon()), c.clock) << c.hoursUntilCommand;
        // A search from the end that may start only at position 0 is a test for a prefix, so the
        // colour mark counts only at the start of the line. The hex escape ends before R because R
        // is no hex digit.
        EXPECT_EQ(m_window->GetDivisionLine().rfind("\xA7R", 0) == 0, c.red) << m_window->GetDivisionLine();
    }
    // The general is a local of this test, so the army, which outlives him, must not keep the
    // pointer.
    m_army.m_leader = nullptr;
}

TEST_F(UnitWindowTest, TwoBattlesShowTheExtraBackgroundAndMoveTheDivisionsDown) {
    CVQLandUnit enemy(2);
    enemy.AssignNewID();
    enemy.AddDivision(0, "Raiders");
    std::vector<CVQCombat*> battles;
    auto fight = [&](int id) {
        std::unique_ptr<CVQCombat> made = MakeCombat(kBattleLand, CVQID(kIdTypeFirstDynamic, 9000 + id), 1);
        // The plain pointer is noted before release, after which the unique_ptr is empty and no
        // longer owns the battle. The test uses the pointer to add units and later to take them
        // out.
        battles.push_back(made.get());
        m_map[1].MakeCombatList().AddHead(made.release());
        battles.back()->AddUnit(&enemy, true);
        battles.back()->AddUnit(&m_army, false);
    };
    Show(m_army);
    EXPECT_TRUE(Shown(m_window->GetProvinceRow()->GetPlate()));
    EXPECT_EQ(m_window->GetDivisionList().GetY(), 280);

    // One battle hides the province row's plate but does not shift the layout, so the offset stays
    // 0. Only the second battle moves things.
    fight(1);
    m_window->RebuildCombatRows();
    m_window->Draw(0);
    EXPECT_EQ(m_window->GetCombatList().GetCount(), 1);
    EXPECT_FALSE(Shown(m_window->GetProvinceRow()->GetPlate()));
    EXPECT_EQ(m_window->GetOffset(), 0);

    fight(2);
    m_window->RebuildCombatRows();
    m_window->Draw(0);
    EXPECT_EQ(m_window->GetOffset(), CUnitWindow::kCombatOffset);
    // The extra background takes the height where the division list stood, 280, and the list moves
    // 48 pixels down to 328.
    EXPECT_EQ(m_window->GetExtraBackground()->GetPosition(), CPoint(16, 280));
    EXPECT_EQ(m_window->GetDivisionList().GetY(), 328);
    EXPECT_EQ(m_window->GetDivisionList().GetHeight(), CUnitWindow::kShortDivisionListHeight);
    EXPECT_EQ(m_window->GetDivisionList().GetCount(), 2);  // the rows moved with the list

    // The enemy unit dies with this test, so both sides leave the battles before the battles are
    // deleted. Each unit is removed with the same flag it was added with.
    for (CVQCombat* battle : battles) {
        battle->RemoveUnit(&enemy, true);
        battle->RemoveUnit(&m_army, false);
    }
    CProvinceFixture::DeleteCombats();
}

// A second battle moves the division list down and shortens it; the rows the player scrolled to
// stay in view, and again when the battle ends.
TEST_F(UnitWindowTest, TheDivisionListKeepsItsPlaceWhenASecondBattleComesAndGoes) {
    // Together with the two divisions of the fixture this makes sixteen rows, enough for the list
    // to scroll.
    for (int i = 0; i < 14; ++i) m_army.AddDivision(0, ("Reserve " + std::to_string(i)).c_str());
    CVQLandUnit enemy(2);
    enemy.AssignNewID();
    enemy.AddDivision(0, "Raiders");
    std::vector<CVQCombat*> battles;
    auto fight = [&](int id) {
        std::unique_ptr<CVQCombat> made = MakeCombat(kBattleLand, CVQID(kIdTypeFirstDynamic, 9100 + id), 1);
        battles.push_back(made.get());
        m_map[1].MakeCombatList().AddHead(made.release());
        battles.back()->AddUnit(&enemy, true);
        battles.back()->AddUnit(&m_army, false);
    };
    Show(m_army);
    fight(1);
    m_window->RebuildCombatRows();
    m_window->Draw(0);
    for (int i = 0; i < 4; ++i) m_window->GetDivisionList().ScrollDown();
    // The row is remembered by its address, so the checks below hold only if the same entries
    // survive the move; rows built anew with the same names would not match.
    const CNewListBoxEntry* shown = m_window->GetDivisionList().GetFirstVisibleRow();
    ASSERT_NE(shown, m_window->GetDivisionList().GetHead()) << "scrolled";
    fight(2);
    m_window->RebuildCombatRows();
    m_window->Draw(0);
    // Makes sure the layout really moved, since an unmoved list would keep its first row without
    // proving anything.
    ASSERT_EQ(m_window->GetOffset(), CUnitWindow::kCombatOffset);
    EXPECT_EQ(m_window->GetDivisionList().GetFirstVisibleRow(), shown) << "a second battle";
    // Taking both units out of the second battle is what ends it for the window: after the next
    // rebuild and draw the offset is 0 again.
    battles.back()->RemoveUnit(&enemy, true);
    battles.back()->RemoveUnit(&m_army, false);
    m_window->RebuildCombatRows();
    m_window->Draw(0);
    ASSERT_EQ(m_window->GetOffset(), 0);
    EXPECT_EQ(m_window->GetDivisionList().GetFirstVisibleRow(), shown) << "the second battle over";
    battles.front()->RemoveUnit(&enemy, true);
    battles.front()->RemoveUnit(&m_army, false);
    CProvinceFixture::DeleteCombats();
    while (m_army.m_divisions.size() > 2) m_army.TakeDivision(m_army.GetLastDivision());
}

// A new leader is noticed by its identity, even where it takes a gone leader's place in memory.
TEST_F(UnitWindowTest, ANewLeaderIsNoticedByItsIdentity) {
    CVQLeader general;
    general.SetID(CVQID(kIdTypeLeader, 7301));
    m_army.m_leader = &general;
    m_army.m_leaderArrival = GetCurrentDate();
    Show(m_army);
    CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, 400, 400);
    // An ordinary mouse move is enough for the window to look at the leader again; no draw or
    // reopening is needed.
    m_window->HandleEvent(&move);
    EXPECT_EQ(m_window->GetShownLeaderId(), CVQID(kIdTypeLeader, 7301));
    // The object and its address stay the same and only the identity changes, so comparing leader
    // pointers would miss the new leader.
    general.ClearID();
    general.SetID(CVQID(kIdTypeLeader, 7302));  // another leader at the same address
    m_window->HandleEvent(&move);
    EXPECT_EQ(m_window->GetShownLeaderId(), CVQID(kIdTypeLeader, 7302));
    m_army.m_leader = nullptr;
}

// The ground orders are drawn after the order panels: a panel opened low leaves them in sight.
TEST_F(UnitWindowTest, AnOrderPanelOpenedLowLeavesTheGroundOrdersInSight) {
    Show(m_army);
    CSprite* scorch = m_window->GetButton(CUnitWindow::kScorchedEarthButton);
    ASSERT_TRUE(Shown(scorch));
    // The middle of the button, taken from where the drawing in Show placed it.
    const CPoint at(scorch->GetPosition().x + scorch->GetFrameWidth() / 2,
                    scorch->GetPosition().y + scorch->GetFrameHeight() / 2);
    // The colour is read before the panel opens and serves as the reference for the last check.
    const uint32_t button = g_backBuffer->GetPixel(at.x, at.y);
    g_mousePos = CPoint(at.x + 16, at.y - 14);  // the panel's rows open around that point
    m_player->OpenOrderPanel(3);
    CIWUnitOrder* panel = m_window->GetOrderPanel(CUnitWindow::kArmyPanel);
    ASSERT_NE(panel, nullptr);
    m_window->Draw(0);
    // Without this overlap the pixel would keep its colour merely because the panel lies
    // elsewhere, and the drawing order would not be tested.
    ASSERT_TRUE(panel->HitTestPixel(at.x, at.y)) << "the panel lies over the button";
    EXPECT_EQ(g_backBuffer->GetPixel(at.x, at.y), button);
}

TEST_F(UnitWindowTest, AUnitThatIsGoneLeavesOnlyTheSideBarAndAnswersNothing) {
    auto doomed = std::make_unique<CVQLandUnit>(1);
    doomed->AssignNewID();
    doomed->AddDivision(0, "Rearguard");
    doomed->SetLocation(2);
    m_player->GetUnitList().AddTail(doomed.get());
    Show(*doomed);
    EXPECT_TRUE(Shown(m_window->GetButton(CUnitWindow::kOrderButton)));
    // The selection and the unit list hold plain pointers, so the unit is taken out of both before
    // it is destroyed.
    m_player->GetSelection().RemoveAll();
    m_player->GetUnitList().Remove(doomed.get());
    m_player->SelectUnit(&m_army);  // the selection is not what the window shows
    doomed.reset();
    m_window->Draw(0);
    EXPECT_FALSE(Shown(m_window->GetButton(CUnitWindow::kOrderButton)));
    // Either way of hiding the rows will do: an emptied list, or one parked at a negative x, which
    // is also how Shown recognises a hidden sprite.
    EXPECT_TRUE(m_window->GetDivisionList().GetCount() == 0 || m_window->GetDivisionList().GetX() < 0);
    EXPECT_EQ(ClickAt(100, 400), kEventNotHandled);
    m_window->CreateOrderPanel(3);
    EXPECT_EQ(m_window->GetOrderPanel(CUnitWindow::kArmyPanel), nullptr);
    // With no unit of its own to step from, the window must leave the selection as it is, on the
    // army.
    m_window->Forward();
    EXPECT_EQ(m_player->GetSelection().GetHead(), &m_army);
    m_player->ShowWindow(0);  // closing renames nothing
    // An idle scheduler shows that closing queued no rename, neither for the lost unit nor for the
    // selected army.
    EXPECT_TRUE(g_scheduler.IsIdle());
}

TEST_F(UnitWindowTest, TheMoveOrdersPanelOpensForTheShownUnitsKind) {
    struct Case {
        CVQUnit* unit;
        int panel;
    };
    // The target is province 3 for each unit, so the kind of panel can depend only on the unit
    // shown.
    const Case cases[] = {{&m_army, CUnitWindow::kArmyPanel},
                          {&m_fleet, CUnitWindow::kNavalPanel},
                          {&m_air, CUnitWindow::kAirPanel}};
    for (const Case& c : cases) {
        Show(*c.unit);
        g_mousePos = CPoint(500, 300);
        m_player->OpenOrderPanel(3);
        ASSERT_NE(m_window->GetOrderPanel(c.panel), nullptr) << c.unit->GetName();
        EXPECT_EQ(m_window->GetOrderPanel(c.panel)->GetTargetProvince(), 3);
        // The pointer is at 500, 300, so the panel's position lies 100 pixels to its left at the
        // same height.
        EXPECT_EQ(m_window->GetOrderPanelPosition(), CPoint(400, 300));
    }
}

}  // namespace
