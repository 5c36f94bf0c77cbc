// The production queue's rows: which items are listed and where the list stands after a
// rebuild, and the requests the row buttons send (cancel, speed, run length).
#include "ProductionTestSupport.h"

#include "events/EventCatalogue.h"
#include "screens/ProductionQueue.h"

#include <optional>

namespace {

// Checks the production queue in both directions: the rows it builds from the player's
// developments, and the requests the rows' buttons send. Tests add items, show the window and
// identify rows by item id. A row's buttons get their place when the window is drawn, so a draw
// has to come before a click on them. Requests wait in the scheduler and are recorded once it
// runs. The recorder only stores them and changes nothing in the queue, so an item keeps its size
// and flags whatever is sent for it.
class ProductionQueueTest : public CProductionWindowTest {
protected:
    std::vector<CVQID> ListedItems() const {
        std::vector<CVQID> items;
        for (auto* node = m_window->GetQueueList()->GetHeadNode(); node; node = node->next)
            if (auto* row = dynamic_cast<CIWProdDevelopmentSlot*>(node->value)) items.push_back(row->GetItemId());
        return items;
    }
    // Counts rows from the top, starting at 0. The result is null when the list is shorter than
    // that or the node is not a development row, so callers ask for rows they have added.
    CIWProdDevelopmentSlot* Row(int index) const {
        auto* node = m_window->GetQueueList()->GetHeadNode();
        for (int i = 0; i < index && node; ++i) node = node->next;
        return node ? dynamic_cast<CIWProdDevelopmentSlot*>(node->value) : nullptr;
    }
    // A point of the button's picture that the other button's picture covers too.
    static std::optional<CPoint> SharedPoint(CVQBtn& button, CVQBtn& other) {
        const CPoint at = button.GetPosition();
        if (at.x < 0) return std::nullopt;
        for (int y = at.y; y < at.y + button.GetFrameHeight(); ++y)
            for (int x = at.x; x < at.x + button.GetFrameWidth(); ++x)
                if (button.HitTestPixel(x, y) && other.HitTestPixel(x, y)) return CPoint(x, y);
        return std::nullopt;
    }
    // Clicks a row's button through the window, after the row has been placed by drawing.
    void ClickRowButton(int row, int button) {
        m_window->Draw(0);
        const CPoint at = Centre(*Row(row)->GetButton(button));
        // Unlike Click, this sends no frame tick afterwards. The request is left to the caller,
        // who runs the scheduler.
        Press(*m_window, at.x, at.y);
        Release(*m_window, at.x, at.y);
    }
};

TEST_F(ProductionQueueTest, RowsFollowTheQueueWithoutItemsWaitingForClosure) {
    // The queue holds owning pointers, so these references stay valid while it grows.
    CDevelopment& a = AddItem<CProvinceDevelopment>(1, 0);
    CDevelopment& b = AddItem<CProvinceDevelopment>(1, 0);
    CDevelopment& c = AddItem<CProvinceDevelopment>(1, 0);
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    EXPECT_EQ(ListedItems(), (std::vector<CVQID>{a.GetID(), b.GetID(), c.GetID()}));
    // The item stays in the player's queue; only its row goes.
    b.waitingforclosure = true;
    SendTick(*m_window);
    EXPECT_EQ(ListedItems(), (std::vector<CVQID>{a.GetID(), c.GetID()}));
    // An item that leaves the queue takes its row with it on the next event.
    m_player->developments.erase(m_player->developments.begin());
    SendTick(*m_window);
    EXPECT_EQ(ListedItems(), std::vector<CVQID>{c.GetID()});
}

TEST_F(ProductionQueueTest, ARebuildKeepsTheTopItemElseTheScrollFraction) {
    std::vector<CVQID> ids;
    for (int i = 0; i < 30; ++i) ids.push_back(AddItem<CProvinceDevelopment>(1, 0).GetID());
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    CNewListBox& list = *m_window->GetQueueList();
    for (int i = 0; i < 5; ++i) list.ScrollDown();
    // The id is copied, because the item it came from is erased further down and the comparison
    // there still needs it.
    const CVQID top = static_cast<CIWProdDevelopmentSlot*>(list.GetFirstVisibleRow())->GetItemId();
    m_window->FillDevelopmentList();
    EXPECT_EQ(static_cast<CIWProdDevelopmentSlot*>(list.GetFirstVisibleRow())->GetItemId(), top);
    // The top item gone: the list keeps where it stood.
    const float fraction = list.GetScrollFraction();
    std::erase_if(m_player->developments, [&](const auto& item) { return item->GetID() == top; });
    m_window->FillDevelopmentList();
    // One row fewer changes the list's length, so the fraction can shift a little; the tolerance
    // allows for that.
    EXPECT_NEAR(list.GetScrollFraction(), fraction, 0.05f);
    EXPECT_EQ(list.GetCount(), 29);
}

TEST_F(ProductionQueueTest, CancelFinishesTheUnitInHandFirstAndRemovesTheLineOnTheSecondPress) {
    struct Case {
        int size;
        int done;
        bool closing;
        std::vector<std::pair<uint16_t, int>> sent;  // type and value
        bool ticked;
    };
    // With 5 ordered and 2 done, the third unit is in hand, so the line is cut by 2 to 3 and told
    // to close when done. With 3 ordered and 2 done on a closing line nothing is left to cut, so
    // the line is cancelled. A closing line of 5 is only cut, as its flag is already set. With 4
    // of 4 done no unit is in hand, so the first press cancels and the box stays clear.
    const Case cases[] = {
        {5, 2, false, {{_CVQEVT_CHANGE_DEVELOPMENT_LENGTH_, -2}, {_CVQEVT_CHANGE_DEVELOPMENT_CLOSE_WHEN_DONE_, 1}}, true},
        {3, 2, true, {{_CVQEVT_CANCEL_DEVELOPMENT_, 0}}, true},
        {5, 2, true, {{_CVQEVT_CHANGE_DEVELOPMENT_LENGTH_, -2}}, true},
        {4, 4, false, {{_CVQEVT_CANCEL_DEVELOPMENT_, 0}}, false},
    };
    for (const Case& c : cases) {
        m_recorder.requests.clear();
        m_player->developments.clear();
        CDevelopment& item = AddItem<CDivisionDevelopment>(c.size, c.done);
        item.close_when_finished = c.closing;
        CVQBtn box("gfx\\interface\\btn_kryssruta_small.bmp", 0);
        // The box is a local of this pass and ends with it, so it is not left to automatic
        // release.
        box.SetAutoRelease(false);
        // The box starts out matching the item's flag, as a second press would find it.
        box.SetState(c.closing ? 1 : 0);
        CIWProdDevelopmentSlot::Cancel(*m_player, item, &box);
        g_scheduler.RunAllDue();
        // Stops the test on a wrong number of requests, as the loop below indexes both lists by
        // the expected one.
        ASSERT_EQ(m_recorder.requests.size(), c.sent.size()) << c.size << "/" << c.done;
        for (size_t i = 0; i < c.sent.size(); ++i) {
            EXPECT_EQ(m_recorder.requests[i].type, c.sent[i].first) << c.size << "/" << c.done;
            EXPECT_EQ(m_recorder.requests[i].I32(34), c.sent[i].second);
            // The value is the record's last field: it starts at byte 34 and takes four, which
            // makes 38.
            EXPECT_EQ(m_recorder.requests[i].data.size(), 38u);
        }
        EXPECT_EQ(box.GetState() != 0, c.ticked) << c.size << "/" << c.done;
    }
}

TEST_F(ProductionQueueTest, RowButtonsSendTheirRequestsWithTheKeysHeld) {
    // One unit of three is done, so the line is not idle and its shorter-run button is on the
    // screen.
    CDevelopment& item = AddItem<CProvinceDevelopment>(3, 1);
    item.speed_step = 2;  // the highest step of a building
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    ClickRowButton(0, CIWProdDevelopmentSlot::kSpeed);
    ClickRowButton(0, CIWProdDevelopmentSlot::kPrioTop);
    // With both keys held shift wins, so the longer-run button asks for 5. With ctrl alone the
    // step is 10, and with neither it is 1.
    g_shiftDown = 1;
    g_ctrlDown = 1;
    ClickRowButton(0, CIWProdDevelopmentSlot::kLonger);
    g_shiftDown = 0;
    ClickRowButton(0, CIWProdDevelopmentSlot::kShorter);
    g_ctrlDown = 0;
    ClickRowButton(0, CIWProdDevelopmentSlot::kLonger);
    // Both keys are up again by now, so the steps of 5 and 10 must have been fixed at the time of
    // the clicks.
    g_scheduler.RunAllDue();
    // The speed goes from the highest step, 2, round to 0. The -10 is sent as it is, although the
    // line has only 3 units: the request carries the step and is not trimmed to the line.
    const std::vector<std::pair<uint16_t, int>> expected = {{_CVQEVT_CHANGE_DEVELOPMENT_SPEEDSTEP_, 0},
                                                            {_CVQEVT_PRIO_DEVELOPMENT_, 999},
                                                            {_CVQEVT_CHANGE_DEVELOPMENT_LENGTH_, 5},
                                                            {_CVQEVT_CHANGE_DEVELOPMENT_LENGTH_, -10},
                                                            {_CVQEVT_CHANGE_DEVELOPMENT_LENGTH_, 1}};
    ASSERT_EQ(m_recorder.requests.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m_recorder.requests[i].type, expected[i].first) << i;
        EXPECT_EQ(m_recorder.requests[i].I32(34), expected[i].second) << i;
        EXPECT_EQ(EventBytes::ReadU16(m_recorder.requests[i].data, 26), item.GetID().type);
        EXPECT_EQ(m_recorder.requests[i].I32(30), item.GetID().id);
    }
}

// The order panels' start and close buttons stay where their panel left them and hear the queue's
// events, but a click there belongs to the row drawn under them.
TEST_F(ProductionQueueTest, TheOrderButtonsLeftUnderTheQueueDoNotTakeARowsClick) {
    constexpr int kRows = 10;
    for (int i = 0; i < kRows; ++i) AddItem<CProvinceDevelopment>(3, 1);
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    // The order buttons are left in different places by the two panels, so the whole check runs
    // once after each.
    for (const bool quickPanel : {true, false}) {
        SCOPED_TRACE(quickPanel ? "after the quick panel" : "after the new-order panel");
        if (quickPanel)
            m_window->OpenBuildingPanel(CProductionWindow::kQuickRadar);
        else
            m_window->m_queueShown = false;
        m_window->Draw(0);
        const CPoint close = Centre(*m_window->GetCloseButton());
        Click(close.x, close.y);
        ASSERT_TRUE(m_window->m_queueShown);
        m_window->Draw(0);
        // For each row button that the start or close button partly covers, a click on a point
        // both cover.
        int tried = 0;
        for (CVQGenericButton* order : {m_window->GetStartButton(), m_window->GetCloseButton()})
            for (int r = 0; r < kRows; ++r)
                for (int b = 0; b < CIWProdDevelopmentSlot::kButtonCount; ++b) {
                    // Row buttons that are off the screen or do not overlap the order button give
                    // no point and are skipped.
                    const std::optional<CPoint> at = SharedPoint(*Row(r)->GetButton(b), *order);
                    if (!at) continue;
                    // Emptied for each click, so that a request from an earlier button cannot pass
                    // for this one's.
                    m_recorder.requests.clear();
                    Press(*m_window, at->x, at->y);
                    Release(*m_window, at->x, at->y);
                    g_scheduler.RunAllDue();
                    EXPECT_FALSE(m_recorder.requests.empty()) << "row " << r << ", button " << b;
                    ++tried;
                }
        // Without this the test would pass with nothing checked if the layout changed and the
        // buttons no longer overlapped.
        EXPECT_GT(tried, 0) << "no row button lies under the order buttons";
    }
}

TEST_F(ProductionQueueTest, AnIdleLineHasNoShorterRunButtonAndShiftWinsOverCtrl) {
    AddItem<CProvinceDevelopment>(2, 2);
    AddItem<CProvinceDevelopment>(2, 1);
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    m_window->Draw(0);
    // With 2 of 2 done there is no unit left to take off, so the button is parked outside the
    // screen. The second row, with 1 of 2 done, keeps its button.
    EXPECT_EQ(Row(0)->GetButton(CIWProdDevelopmentSlot::kShorter)->GetPosition(), CPoint(-100, -100));
    EXPECT_GE(Row(1)->GetButton(CIWProdDevelopmentSlot::kShorter)->GetPosition().x, 0);
    EXPECT_EQ(CIWProdDevelopmentSlot::RunStep(true, true), 5);
    EXPECT_EQ(CIWProdDevelopmentSlot::RunStep(false, true), 10);
    EXPECT_EQ(CIWProdDevelopmentSlot::RunStep(false, false), 1);
}

// A row shows when its item will be ready without storing it: the item's date is saved game
// state, which every machine sets at its own day.
TEST_F(ProductionQueueTest, ARowShowsTheReadyDateWithoutChangingTheItem) {
    CDevelopment& item = AddItem<CProvinceDevelopment>(2, 1);
    item.days_for_first = 30;
    const CGameDate stored = item.date;
    // The computed date has to differ from the stored one, or the final comparison would hold even
    // if drawing had overwritten the item's date.
    ASSERT_NE(item.GetCompletionDate().GetTotalHours(), stored.GetTotalHours()) << "a row would change it";
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    m_window->Draw(0);
    EXPECT_EQ(item.date.GetTotalHours(), stored.GetTotalHours());
}

TEST_F(ProductionQueueTest, RollOverTextsAreCutAtTheirBuffer) {
    // The limit includes the terminating zero, so a text of 5000 characters keeps one fewer than
    // the limit.
    EXPECT_EQ(std::string(StoreQueueRollOver(std::string(5000, 'x'))).size(), kQueueRollOverLimit - 1);
    CDevelopment& item = AddItem<CProvinceDevelopment>(2, 1);
    item.lastFunding = 0.5f;
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    m_window->Draw(0);
    const CIWProdDevelopmentSlot* row = Row(0);
    const char* text = Row(0)->GetRollOverText(row->GetX() + 60, row->GetY() + 40);
    ASSERT_NE(text, nullptr);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text. A funding of 0.5 reads as 50, and the percent sign has a backslash before it in
    // the text itself.
    EXPECT_EQ(std::string(text).rfind("Speed 50\\%", 0), 0u) << text;
    // No tick follows, so the list is not rebuilt and the row outlives its item. Its text must
    // then be null and not be read from the destroyed item.
    m_player->developments.clear();
    EXPECT_EQ(Row(0)->GetRollOverText(row->GetX() + 60, row->GetY() + 40), nullptr) << "the item is gone";
}

}  // namespace
