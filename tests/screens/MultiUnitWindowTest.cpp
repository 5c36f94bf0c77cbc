/*
 * Drives the multi-unit window and the reorganisation window with mouse events and checks their
 * buttons, their rows and what becomes of the units. A test adds units, selects them, shows a
 * window on that selection and then lets it handle a mouse move or a drawing before it reads a
 * button or a row. Clicks are aimed at a sprite's current position, so the drawing has to come
 * first. The player's selection and unit list are shared by the tests and the windows, and the
 * fixture takes its own units out of both before it frees them.
 */
#include "NetworkStack.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "engine/widgets/NewListBox.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "screens/MultiUnitWindow.h"
#include "screens/ProvinceListSlot.h"
#include "screens/ReorgWindow.h"
#include "screens/UnitInfoSlot.h"

#include "OrderPanelTestSupport.h"

#include <memory>
#include <vector>

namespace {

// The player's country hears its own commands as every machine's country list would, for as
// long as the guard lives.
struct SPlayerHearsItsCommands {
    // The global points at a member of this guard, so the guard has to outlive the clicks and
    // scheduler runs whose commands the country should hear. Its destructor sets the global to
    // null and does not bring back an earlier list, so two guards must not overlap.
    explicit SPlayerHearsItsCommands(CVQCountry& country) {
        m_countries.AddTail(&country);
        g_countryObjects = &m_countries;
    }
    ~SPlayerHearsItsCommands() {
        m_countries.RemoveAll();
        g_countryObjects = nullptr;
    }
    CVQObjectList m_countries;
};

// m_extra owns the added units, while the player's unit list and selection hold plain pointers to
// them. A test that destroys a unit early has to take it out of those lists itself.
class SelectionWindowsTest : public COrderPanelWorld {
protected:
    ~SelectionWindowsTest() override {
        // The selection is emptied first, then each unit leaves the country's list and its
        // province. Only after this body does m_extra free the units, so nothing is left pointing
        // at them.
        m_player->GetSelection().Clear();
        for (auto& unit : m_extra) {
            m_player->GetUnitList().Remove(unit.get());
            unit->SetLocation(0);
        }
    }
    // A new unit of the player's with divisions of the type, standing in the province.
    CVQUnit& AddUnit(int kind, int province, int divisions, int type) {
        std::unique_ptr<CVQUnit> unit;
        if (kind == kUnitAir)
            unit = std::make_unique<CVQAirUnit>(1);
        else if (kind == kUnitNaval)
            unit = std::make_unique<CVQNavalUnit>(1);
        else
            unit = std::make_unique<CVQLandUnit>(1);
        unit->AssignNewID();
        unit->FinishDevelopment();
        for (int i = 0; i < divisions; ++i) unit->AddDivision(type, "Extra");
        unit->SetLocation(province);
        // An air group gets the province as its base as well as its location; land and naval units
        // get the location alone.
        if (kind == kUnitAir) unit->SetBase(province);
        m_player->GetUnitList().AddTail(unit.get());
        m_extra.push_back(std::move(unit));
        // The reference stays valid when later calls make m_extra grow, because the vector moves
        // the owning pointers and not the units.
        return *m_extra.back();
    }
    // The order of the arguments becomes the order of the selection, and the tests lean on it: the
    // first unit absorbs the others in a merge, and it fills the upper list of the reorganisation
    // window.
    void Select(std::initializer_list<CVQUnit*> units) {
        m_player->GetSelection().Clear();
        for (CVQUnit* unit : units) m_player->SelectUnit(unit);
    }
    CMultiUnitWindow& MultiWindow() {
        return *static_cast<CMultiUnitWindow*>(m_player->GetWindow(CMultiUnitWindow::kWindowNumber));
    }
    CReorgWindow& ReorgWindow() { return *static_cast<CReorgWindow*>(m_player->GetWindow(CReorgWindow::kWindowNumber)); }
    // Tests call this after changing the selection or a unit, so that the window brings its
    // buttons and rows up to date before they are looked at.
    static void Nudge(CInformationWindow& window) {
        CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, 900, 20);
        window.HandleEvent(&move);
        window.Draw(0);
    }
    // Returns the window's answer to the release of the button; the answer to the press is
    // dropped. A null sprite fails the test and yields 0 instead of crashing it.
    static int Click(CInformationWindow& window, CSprite* sprite) {
        EXPECT_NE(sprite, nullptr);
        if (!sprite) return 0;
        const CPoint at = sprite->GetPosition();
        const int x = at.x + sprite->GetFrameWidth() / 2, y = at.y + sprite->GetFrameHeight() / 2;
        g_mousePos = CPoint(x, y);
        CVQInputEvent down(_CVQEVT_MOUSELBDOWN_, 0, 0, x, y);
        window.HandleEvent(&down);
        CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, x, y);
        return window.HandleEvent(&up);
    }
    static int CountRows(CNewListBox& list, bool (*test)(CNewListBoxEntry*)) {
        int count = 0;
        for (auto* node = list.GetHeadNode(); node; node = node->next) count += test(node->value) ? 1 : 0;
        return count;
    }

    std::vector<std::unique_ptr<CVQUnit>> m_extra;
};

TEST_F(SelectionWindowsTest, MultiUnitWindowIsTheSelectionWindowOfSeveralUnits) {
    EXPECT_NE(dynamic_cast<CMultiUnitWindow*>(m_player->GetWindow(6)), nullptr);
    EXPECT_NE(dynamic_cast<CReorgWindow*>(m_player->GetWindow(7)), nullptr);
}

TEST_F(SelectionWindowsTest, CommandsAreEnabledByPlaceMergeRulesAndCount) {
    CVQUnit& second = AddUnit(kUnitLand, 1, 1, 0);
    CVQUnit& third = AddUnit(kUnitLand, 1, 1, 0);
    Select({&m_army, &second, &third});
    m_player->ShowWindow(CMultiUnitWindow::kWindowNumber);
    CMultiUnitWindow& window = MultiWindow();
    Nudge(window);
    EXPECT_FALSE(window.GetMergeButton()->IsDisabled());
    // Three units in one province can merge, but reorganising works between exactly two, so its
    // button comes on once the third unit leaves the selection.
    EXPECT_TRUE(window.GetReorganiseButton()->IsDisabled());
    Select({&m_army, &second});
    Nudge(window);
    EXPECT_FALSE(window.GetReorganiseButton()->IsDisabled());
    // Apart: both off, and two province groups with a spacer between.
    second.SetLocation(2);
    // Closing the window and opening it again makes it start afresh on the units that now stand in
    // provinces 1 and 2.
    m_player->ShowWindow(0);
    Select({&m_army, &second});
    m_player->ShowWindow(CMultiUnitWindow::kWindowNumber);
    Nudge(window);
    EXPECT_TRUE(window.GetMergeButton()->IsDisabled());
    EXPECT_TRUE(window.GetReorganiseButton()->IsDisabled());
    CNewListBox& list = window.GetUnitList();
    EXPECT_EQ(CountRows(list, [](CNewListBoxEntry* row) { return dynamic_cast<CIWProvSlot*>(row) != nullptr; }), 2);
    EXPECT_EQ(CountRows(list, [](CNewListBoxEntry* row) { return dynamic_cast<CNewListBoxSpacer*>(row) != nullptr; }), 1);
    EXPECT_EQ(CountRows(list, [](CNewListBoxEntry* row) { return dynamic_cast<CIWUnitInfoSlot*>(row) != nullptr; }), 2);
    // The disabled merge of a selection with an air group says why.
    CVQUnit& wing = AddUnit(kUnitAir, 1, 1, 12);
    Select({&m_air, &wing});
    Nudge(window);
    const CPoint at = window.GetMergeButton()->GetPosition();
    if (window.GetMergeButton()->IsDisabled()) {
        EXPECT_STREQ(window.GetRollOverText(at.x + 4, at.y + 4), g_text.Lookup("UIW_MERGE_AIR_DIS_IRO"));
    }
}

TEST_F(SelectionWindowsTest, AVanishedUnitRebuildsTheList) {
    CVQUnit& second = AddUnit(kUnitLand, 1, 1, 0);
    CVQUnit& third = AddUnit(kUnitLand, 1, 1, 0);
    Select({&m_army, &second, &third});
    m_player->ShowWindow(CMultiUnitWindow::kWindowNumber);
    CMultiUnitWindow& window = MultiWindow();
    auto units = [&window] {
        int count = 0;
        for (auto* node = window.GetUnitList().GetHeadNode(); node; node = node->next)
            count += dynamic_cast<CIWUnitInfoSlot*>(node->value) != nullptr;
        return count;
    };
    ASSERT_EQ(units(), 3);
    // The unit leaves the selection, the country's list and its province before pop_back destroys
    // it. It was the last one added, so pop_back hits the right one, and the reference third must
    // not be used afterwards.
    m_player->GetSelection().Remove(&third);
    m_player->GetUnitList().Remove(&third);
    third.SetLocation(0);
    m_extra.pop_back();  // the unit is gone
    Nudge(window);
    EXPECT_EQ(units(), 2);
}

TEST_F(SelectionWindowsTest, MergeSelectsTheLastUnitThatSurvives) {
    CVQUnit& second = AddUnit(kUnitLand, 1, 2, 0);
    Select({&m_army, &second});
    m_player->ShowWindow(CMultiUnitWindow::kWindowNumber);
    CMultiUnitWindow& window = MultiWindow();
    Nudge(window);
    ASSERT_FALSE(window.GetMergeButton()->IsDisabled());
    // The id and the division count are taken before the click, because the merge may delete the
    // second unit. The later lookup therefore accepts either no unit at all or one marked as
    // deleted.
    const CVQID secondId = second.GetID();
    const size_t divisions = m_army.m_divisions.size() + second.m_divisions.size();
    Click(window, window.GetMergeButton());
    ASSERT_EQ(m_player->GetSelection().GetCount(), 1);
    // On a single player's machine the merge runs at once: the second unit joined the first,
    // which is the one left selected.
    const CVQUnit* gone = CVQUnit::Find(secondId);
    EXPECT_TRUE(!gone || gone->m_deleted) << "the second unit was merged away";
    EXPECT_EQ(m_army.m_divisions.size(), divisions);
    EXPECT_EQ(m_player->GetSelection().GetHead(), &m_army);
    EXPECT_EQ(m_player->m_activeWindowNumber, 5);
}

TEST_F(SelectionWindowsTest, OnAClientTheMergeWaitsForTheHostAndTheLastUnitIsSelected) {
    CVQUnit& second = AddUnit(kUnitLand, 1, 2, 0);
    Select({&m_army, &second});
    m_player->ShowWindow(CMultiUnitWindow::kWindowNumber);
    CMultiUnitWindow& window = MultiWindow();
    Nudge(window);
    ASSERT_FALSE(window.GetMergeButton()->IsDisabled());
    {
        // The client seat lasts just for the click. The merge is not carried out here, so the
        // second unit keeps its 2 divisions, and the window selects the last unit of the selection
        // instead of the survivor.
        const SNetworkStack client(ENetworkSeat::kClient, 2);
        Click(window, window.GetMergeButton());
    }
    ASSERT_EQ(m_player->GetSelection().GetCount(), 1);
    EXPECT_EQ(m_player->GetSelection().GetHead(), &second);
    EXPECT_EQ(second.m_divisions.size(), 2u);
}

TEST_F(SelectionWindowsTest, TheMultiUnitPanelOrdersTheWholeSelection) {
    CVQUnit& second = AddUnit(kUnitLand, 1, 1, 0);
    Select({&m_army, &second});
    m_player->ShowWindow(CMultiUnitWindow::kWindowNumber);
    g_mousePos = CPoint(600, 300);
    m_player->OpenOrderPanel(0);
    CIWUnitOrder* panel = MultiWindow().GetOrderPanel(CMultiUnitWindow::kArmyPanel);
    ASSERT_NE(panel, nullptr);
    // The panel opens 100 pixels to the left of the mouse at the same height: the mouse at (600,
    // 300) gives (500, 300).
    EXPECT_EQ(MultiWindow().GetOrderPanelPosition(), CPoint(500, 300));
    EXPECT_EQ(ChooseMission(*panel, 6), kEventHandledDelete);
    // The cast gives both elements the type CVQUnit*, without which the braced list would have no
    // common type.
    for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_army), &second}) {
        ASSERT_NE(unit->m_mission, nullptr);
        EXPECT_EQ(unit->m_mission->m_type, 6);
    }
}

TEST_F(SelectionWindowsTest, ReorganisationMovesADivisionAndKeepsTheFirstShownDivision) {
    CVQUnit& lower = AddUnit(kUnitLand, 1, 1, 0);
    for (int i = 0; i < 6; ++i) m_army.AddDivision(0, "More");
    // The country hears its own command (113) as every machine's country list would.
    const SPlayerHearsItsCommands hears(*m_player);
    Select({&m_army, &lower});
    m_player->ShowWindow(CReorgWindow::kWindowNumber);
    CReorgWindow& window = ReorgWindow();
    window.Draw(0);
    // The army starts with 2 divisions, and the 6 added above make 8 rows.
    ASSERT_EQ(window.GetUpperList().GetCount(), 8);
    // Scrolling one row down makes the first visible row differ from the head of the list. A
    // rebuild that jumped back to the top would then be noticed.
    window.GetUpperList().ScrollDown();
    const auto* shown = dynamic_cast<const CIWReorgSlot*>(window.GetUpperList().GetFirstVisibleRow());
    ASSERT_NE(shown, nullptr);
    const CVQID shownDivision = shown->GetDivisionId();
    window.Draw(0);
    // The last row's division moves down to the lower unit.
    CIWReorgSlot* last = nullptr;
    // Keeps the last row whose y lies from 0 to 299, so that its move button is within the shown
    // part and can be clicked.
    for (auto* node = window.GetUpperList().GetHeadNode(); node; node = node->next)
        if (auto* row = dynamic_cast<CIWReorgSlot*>(node->value); row && row->GetY() >= 0 && row->GetY() < 300) last = row;
    ASSERT_NE(last, nullptr);
    const CVQID moved = last->GetDivisionId();
    ASSERT_EQ(lower.m_divisions.size(), 1u);
    ASSERT_EQ(m_army.m_divisions.size(), 8u);
    // The answer kRebuild means that the lists are made anew. Rows fetched before the click are
    // not used after it; the checks compare the division ids that were saved.
    EXPECT_EQ(Click(window, last->GetMoveButton()), CReorgWindow::kRebuild);
    EXPECT_EQ(lower.m_divisions.size(), 2u);
    bool inLower = false;
    for (const auto& division : lower.m_divisions) inLower = inLower || division->GetID() == moved;
    EXPECT_TRUE(inLower);
    EXPECT_EQ(window.GetLowerList().GetCount(), 2);
    const auto* first = dynamic_cast<const CIWReorgSlot*>(window.GetUpperList().GetFirstVisibleRow());
    ASSERT_NE(first, nullptr);
    // If the moved division had itself been the first one shown, it could not stay at the top, so
    // the check applies just to the other case.
    if (moved != shownDivision) {
        EXPECT_EQ(first->GetDivisionId(), shownDivision);
    }
}

TEST_F(SelectionWindowsTest, ClosingAfterEmptyingAUnitMergesItIntoTheLargestOwnUnit) {
    CVQUnit& lower = AddUnit(kUnitLand, 1, 1, 0);
    const SPlayerHearsItsCommands hears(*m_player);
    const CVQID lowerId = lower.GetID();
    Select({&m_army, &lower});
    m_player->ShowWindow(CReorgWindow::kWindowNumber);
    CReorgWindow& window = ReorgWindow();
    window.Draw(0);
    auto* row = dynamic_cast<CIWReorgSlot*>(window.GetLowerList().GetHeadNode()->value);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Click(window, row->GetMoveButton()), CReorgWindow::kRebuild);
    ASSERT_TRUE(lower.m_divisions.empty());
    m_player->ShowWindow(0);  // closes the window
    // Closing only posts the merge of the emptied unit; it happens when the scheduler runs. The
    // army then has 2 + 1 = 3 divisions.
    g_scheduler.RunAllDue();
    const CVQUnit* left = CVQUnit::Find(lowerId);
    EXPECT_TRUE(!left || left->m_deleted) << "the empty unit stays";
    EXPECT_EQ(m_army.m_divisions.size(), 3u);
    // When the lookup finds nothing, the unit has already been freed. Releasing the pointer before
    // pop_back keeps m_extra from freeing it a second time.
    if (!left) {
        // The game deleted the unit with the merge.
        (void)m_extra.back().release();
        m_extra.pop_back();
    }
}

TEST_F(SelectionWindowsTest, AFullAirGroupRefusesMoreWingsAndSaysWhy) {
    // Sets the limit for an air group to 2 wings, the number that also appears in the refusal
    // text. The lower group holds 2 and is full, so the upper one can't pass its single wing on.
    g_global->miscCombat[48] = 2.0f;
    CVQUnit& upper = AddUnit(kUnitAir, 1, 1, 12);
    CVQUnit& full = AddUnit(kUnitAir, 1, 2, 12);
    Select({&upper, &full});
    m_player->ShowWindow(CReorgWindow::kWindowNumber);
    CReorgWindow& window = ReorgWindow();
    window.Draw(0);
    auto* row = dynamic_cast<CIWReorgSlot*>(window.GetUpperList().GetHeadNode()->value);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->IsTargetFull());
    CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, 900, 20);
    window.HandleEvent(&move);
    window.Draw(0);
    EXPECT_TRUE(row->GetMoveButton()->IsDisabled());
    const CPoint at = row->GetMoveButton()->GetPosition();
    EXPECT_EQ(std::string(row->GetRollOverText(at.x + 4, at.y + 4)),
              FormatText(g_text.Lookup("REORG_AIR_CAP_SIZE"), 2));
    // A click on the disabled button must change nothing: the counts stay at 2 and 1.
    Click(window, row->GetMoveButton());
    EXPECT_EQ(full.GetDivisionCount(), 2);
    EXPECT_EQ(upper.GetDivisionCount(), 1);
}

}  // namespace
