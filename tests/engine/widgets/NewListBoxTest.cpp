// The scrolling list box: when it scrolls, the fraction and the thumb, paging, the wheel,
// wrapping texts into rows, and choosing rows.
#include "engine/widgets/NewListBox.h"

#include "WidgetTestSupport.h"
#include "engine/draw/Font.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives a scrolling list box from outside: tests fill a box with rows, send it scroll calls or
// mouse input, then read back the first visible row, the place of the thumb and the answer to the
// event. The view stops at whole rows, so the expected indexes follow from row heights and the box
// height. An answer of 3 means that the box took the event, but 0 need not mean that nothing
// happened, as paging shows. The tests that choose a row or ask for roll-over texts call Draw
// first, because it places the rows.
constexpr int kBoxX = 100;
constexpr int kBoxY = 100;
constexpr int kListRowHeight = 14;  // eurostilecond14

class NewListBoxTest : public CWidgetTest {
protected:
    // A box of the default scroll-bar kind with the given rows of text.
    std::unique_ptr<CNewListBox> MakeBox(int rows, int height = 5 * kListRowHeight, int width = 200) {
        auto box = std::make_unique<CNewListBox>(width, height, 0);
        // The value stored with each row is its index, so GetValue tells a test which row was
        // chosen.
        for (int i = 0; i < rows; ++i) box->AddSelectableString(("row " + std::to_string(i)).c_str(), i);
        box->SetPosition(kBoxX, kBoxY);
        // Scrolls to the top after the rows are in and the box has its place, so that a test
        // starts from row 0 when there are rows.
        box->ScrollToFraction(0.0f);
        return box;
    }
    // The point is in the middle across but just two pixels below the top edge, so a press there
    // takes hold of the thumb near its top.
    static CPoint ThumbCentre(const CNewListBox& box) {
        const CPoint at = box.GetThumb()->GetPosition();
        return CPoint(at.x + box.GetThumb()->GetFrameWidth() / 2, at.y + 2);
    }
};

// A row that counts what reaches it.
class CCountingRow : public CNewListBoxString {
public:
    CCountingRow() : CNewListBoxString(&g_font14, "counted", 200, 0, false, false) {}
    // Answering 0 leaves the event untaken, so a 3 seen by a test comes from the box and not from
    // this row.
    int HandleEvent(CVQEvent*) override {
        ++events;
        return 0;
    }
    int events = 0;
};

TEST_F(NewListBoxTest, RowsThatFitNeverScroll) {
    // Five rows of 14 fill the 70 pixels exactly. This is the boundary case: one row more would
    // make the box scroll.
    auto box = MakeBox(5);
    EXPECT_FALSE(box->CanScrollUp());
    EXPECT_FALSE(box->CanScrollDown());
    // The wheel turns over the box, yet the answer is 0, not 3, because there is nothing to
    // scroll.
    EXPECT_EQ(box->HandleEvent(Input(_CVQEVT_MOUSEWHEEL_, kBoxX + 10, kBoxY + 10, -120).get()), 0);
    box->ScrollDown();
    box->ScrollToFraction(1.0f);
    EXPECT_EQ(box->GetFirstVisibleIndex(), 0);
    EXPECT_EQ(box->GetScrollFraction(), 0.0f);
}

TEST_F(NewListBoxTest, ScrollFractionsAndTheFirstVisibleRow) {
    // Ten rows of 14 in a box of 70: 70 pixels to scroll.
    struct Case {
        float fraction;
        int first;
        float back;
    };
    // The fraction is taken of the 70 hidden pixels and cut down to whole rows. For 0.5 that is 35
    // pixels, two full rows, and the fraction read back is 28 / 70 = 0.4. For 0.99 it is 69.3
    // pixels, four rows, and 56 / 70 = 0.8. With 0.1 the 7 pixels are less than a row, so the view
    // stays at the top.
    for (const Case& c : {Case{0.5f, 2, 0.4f}, Case{1.0f, 5, 1.0f}, Case{0.1f, 0, 0.0f}, Case{0.0f, 0, 0.0f},
                          Case{0.99f, 4, 0.8f}}) {
        auto box = MakeBox(10);
        box->ScrollToFraction(0.6f);  // from somewhere in the middle
        box->ScrollToFraction(c.fraction);
        EXPECT_EQ(box->GetFirstVisibleIndex(), c.first) << c.fraction;
        EXPECT_FLOAT_EQ(box->GetScrollFraction(), c.back) << c.fraction;
    }
    auto box = MakeBox(10);
    // The total counts the rows out of view too: 10 * 14 = 140, twice the box height.
    EXPECT_EQ(box->GetTotalHeight(), 140);
    EXPECT_TRUE(box->CanScrollDown());
    EXPECT_FALSE(box->CanScrollUp());
}

TEST_F(NewListBoxTest, TheScrollBarSitsRightOfTheBoxAndTheThumbFollowsTheView) {
    auto box = MakeBox(10);
    const CVQBtn& up = *box->GetUpButton();
    EXPECT_EQ(up.GetPosition(), CPoint(kBoxX + 200, kBoxY));
    EXPECT_EQ(box->GetDownButton()->GetPosition().y, kBoxY + 70 - box->GetDownButton()->GetFrameHeight());
    // The track is the gap between the two buttons. With buttons 16 high it starts at 116 and is
    // 70 - 32 = 38 long.
    const CNewListBox::STrack& track = box->GetTrack();
    EXPECT_EQ(track.top, kBoxY + up.GetFrameHeight());
    EXPECT_EQ(track.x, kBoxX + 200 + up.GetFrameWidth() / 2 - 2);
    EXPECT_EQ(track.length, box->GetDownButton()->GetPosition().y - track.top);
    // The thumb's top edge can travel only the track length less its own height: 38 - 22 = 16
    // pixels.
    const int span = track.length - box->GetThumb()->GetFrameHeight();
    box->ScrollToFraction(1.0f);
    box->ScrollUp();  // places the thumb
    // One row back from the end leaves 4 * 14 = 56 of the 70 pixels scrolled, which is the 0.8
    // below. The cast cuts 0.8 * 16 = 12.8 to 12, so the thumb stands at 116 + 12 = 128.
    EXPECT_EQ(box->GetFirstVisibleIndex(), 4);
    EXPECT_EQ(box->GetThumb()->GetPosition().y,
              track.top + static_cast<int>(0.8f * static_cast<float>(span)));
}

TEST_F(NewListBoxTest, DraggingTheThumbPastTheTrackHoldsItAtTheEnd) {
    auto box = MakeBox(10);
    const CPoint grab = ThumbCentre(*box);
    EXPECT_EQ(Press(*box, grab.x, grab.y), 3);
    // The box ends at y 170, so a pointer at 700 is far outside it. A drag under way must still be
    // answered and must hold the thumb within its track.
    EXPECT_EQ(Hold(*box, grab.x, 700), 3);
    EXPECT_TRUE(box->IsDragging());
    const CNewListBox::STrack& track = box->GetTrack();
    // At its lowest the thumb's bottom edge meets the track's end: 116 + 38 - 22 = 132.
    EXPECT_EQ(box->GetThumb()->GetPosition().y, track.top + track.length - box->GetThumb()->GetFrameHeight());
    EXPECT_EQ(box->GetFirstVisibleIndex(), 5);
    EXPECT_FALSE(box->CanScrollDown());
    // Back above the track: the top again.
    EXPECT_EQ(Hold(*box, grab.x, 0), 3);
    EXPECT_EQ(box->GetFirstVisibleIndex(), 0);
    EXPECT_EQ(box->GetThumb()->GetPosition().y, track.top);
    // The release ends the drag and is answered with 3 although the pointer is above the box.
    EXPECT_EQ(Release(*box, grab.x, 0), 3);
    EXPECT_FALSE(box->IsDragging());
}

TEST_F(NewListBoxTest, AThumbAsLongAsItsTrackScrollsNothing) {
    // Up and down buttons of 16 and a thumb of 22: a box of 54 leaves a track of 22.
    auto box = MakeBox(10, 54);
    const CNewListBox::STrack& track = box->GetTrack();
    // Stops the test if the pictures change size, because the rest has meaning only when the thumb
    // has no room to travel.
    ASSERT_EQ(track.length, box->GetThumb()->GetFrameHeight());
    const CPoint grab = ThumbCentre(*box);
    Press(*box, grab.x, grab.y);
    // The travel is 22 - 22 = 0, so no fraction can be worked out by dividing by it. The box still
    // takes the event, and the view stays at row 0 although most of the ten rows are hidden.
    EXPECT_EQ(Hold(*box, grab.x, 600), 3);
    EXPECT_EQ(box->GetFirstVisibleIndex(), 0);
    EXPECT_EQ(box->GetThumb()->GetPosition().y, track.top);
}

TEST_F(NewListBoxTest, WithTheThumbDownAPressNeverReachesTheRows) {
    auto box = MakeBox(10);
    auto* counted = new CCountingRow;
    box->AddHead(counted);
    // Scrolls to the top again after the insertion at the head, so that the counted row is in view
    // and could receive the press.
    box->ScrollToFraction(0.0f);
    const CPoint grab = ThumbCentre(*box);
    Press(*box, grab.x, grab.y);
    ASSERT_EQ(box->GetThumb()->GetState(), 1);
    // Clears what the press on the thumb itself may have sent to the row, so that the count covers
    // the second press alone.
    counted->events = 0;
    EXPECT_EQ(Press(*box, kBoxX + 5, kBoxY + 5), 3);
    EXPECT_EQ(counted->events, 0);
}

TEST_F(NewListBoxTest, ATrackClickPagesByTheBoxHeightAndTheRowsStillRun) {
    // A counted row at the head, then ten rows: a page is five rows.
    auto box = std::make_unique<CNewListBox>(200, 5 * kListRowHeight, 0);
    auto* counted = new CCountingRow;
    // The counted row has to come before the others, which is why this box is built by hand and
    // not by MakeBox.
    box->AddTail(counted);
    for (int i = 0; i < 10; ++i) box->AddSelectableString("row", i);
    box->SetPosition(kBoxX, kBoxY);
    box->ScrollToFraction(0.0f);
    const CNewListBox::STrack& track = box->GetTrack();
    // Paging has no answer of its own: the box answers the active row's kept answer, none here.
    EXPECT_EQ(Release(*box, track.x, track.top + track.length - 2), 0);
    // The click lies below the thumb, so the view moves on by 70 pixels: five rows of 14, from
    // index 0 to 5.
    EXPECT_EQ(box->GetFirstVisibleIndex(), 5);
    EXPECT_EQ(counted->events, 0);  // paged out of view before the rows ran
    // The thumb has moved down with the view, so a point just under the track's top now lies above
    // it and pages back.
    EXPECT_EQ(Release(*box, track.x, track.top + 1), 0);
    EXPECT_EQ(box->GetFirstVisibleIndex(), 0);
    // Paging comes first and the rows run after it, so the counted row is in view again in time to
    // get this same event, even though the click was on the track.
    EXPECT_EQ(counted->events, 1);
}

TEST_F(NewListBoxTest, PagingOverRowsWithoutHeightEnds) {
    auto box = std::make_unique<CNewListBox>(200, 70, 0);
    // Rows of height 0 add nothing to the distance paged. Paging that waited for each row to use
    // up some pixels would not get past them.
    for (int i = 0; i < 3; ++i) box->AddTail(new CNewListBoxSpacer(0));
    for (int i = 0; i < 10; ++i) box->AddSelectableString("row", i);
    box->SetPosition(kBoxX, kBoxY);
    box->ScrollToFraction(0.0f);
    const CNewListBox::STrack& track = box->GetTrack();
    EXPECT_EQ(Release(*box, track.x, track.top + track.length - 2), 0);
    // A page of 70 pixels passes the three spacers for nothing and then five rows of 14: 3 + 5 =
    // 8.
    EXPECT_EQ(box->GetFirstVisibleIndex(), 8);
}

TEST_F(NewListBoxTest, TheWheelScrollsOneRowInsideTheBoxOnly) {
    struct Case {
        int x, y, wheel, answer, first;
    };
    // Each case starts at row 2, where a fraction of 0.5 ends up. A wheel of -120 moves down to
    // row 3 and 120 up to row 1. Left of the box the event is not taken and row 2 stays.
    for (const Case& c : {Case{kBoxX + 10, kBoxY + 10, -120, 3, 3}, Case{kBoxX + 10, kBoxY + 10, 120, 3, 1},
                          Case{kBoxX - 10, kBoxY + 10, -120, 0, 2}}) {
        auto box = MakeBox(10);
        box->ScrollToFraction(0.5f);
        EXPECT_EQ(box->HandleEvent(Input(_CVQEVT_MOUSEWHEEL_, c.x, c.y, c.wheel).get()), c.answer);
        EXPECT_EQ(box->GetFirstVisibleIndex(), c.first);
    }
}

TEST_F(NewListBoxTest, ScrollToEndAfterRemovalsPutsTheLastRowAtTheBottom) {
    auto box = MakeBox(10);
    box->ScrollToFraction(1.0f);
    for (int i = 0; i < 4; ++i) {
        CNewListBoxEntry* last = box->GetTailNode()->value;
        // Remove only takes the row out of the list. The caller then owns it and has to delete it.
        box->Remove(last);
        delete last;
    }
    EXPECT_FALSE(box->CanScrollDown());
    box->ScrollToEnd();
    // Six rows are left, 84 pixels in a box of 70, so one row has to be hidden: the view goes back
    // from row 5 to row 1.
    EXPECT_EQ(box->GetFirstVisibleIndex(), 1);
    const CNewListBox::STrack& track = box->GetTrack();
    EXPECT_EQ(box->GetThumb()->GetPosition().y, track.top + track.length - box->GetThumb()->GetFrameHeight());
    // Nothing at all to do when rows lie below: neither the view nor the thumb moves.
    box->ScrollToFraction(0.0f);
    const CPoint thumb = box->GetThumb()->GetPosition();
    box->ScrollToEnd();
    EXPECT_EQ(box->GetFirstVisibleIndex(), 0);
    EXPECT_EQ(box->GetThumb()->GetPosition(), thumb);
}

// A row with both roll-over texts.
class CRollOverRow : public CNewListBoxString {
public:
    explicit CRollOverRow(const char* name)
        : CNewListBoxString(&g_font14, name, 200, 0, false, false), m_name(name) {}
    const char* GetRollOverText(int, int) override { return m_name.c_str(); }
    const char* GetDisabledRollOverText(int, int) override {
        // The joined text is kept in a member because the caller gets a bare pointer, which must
        // stay valid after this method returns.
        m_disabled = m_name + " disabled";
        return m_disabled.c_str();
    }
    std::string m_name;
    std::string m_disabled;
};

TEST_F(NewListBoxTest, RollOverTextsComeFromTheActiveRowThenTheRowUnderThePoint) {
    auto box = MakeBox(0);
    for (const char* name : {"first", "second", "third"}) box->AddTail(new CRollOverRow(name));
    // The box was made empty, so the view is set to the top again now that it has rows.
    box->ScrollToFraction(0.0f);
    box->Draw(0);  // places the rows
    struct Case {
        int x, y;
        const char* text;  // null: none
    };
    // The third point is at y 156, still inside the box, which ends at 170, but past the three
    // rows, which end at 142. The last point is left of the box.
    const Case cases[] = {
        {kBoxX + 20, kBoxY + 5, "first"},
        {kBoxX + 20, kBoxY + kListRowHeight + 5, "second"},
        {kBoxX + 20, kBoxY + 4 * kListRowHeight, nullptr},  // below the rows
        {kBoxX - 20, kBoxY + 5, nullptr},
    };
    for (const Case& c : cases) {
        const char* text = box->GetRollOverText(c.x, c.y);
        const char* disabled = box->GetDisabledRollOverText(c.x, c.y);
        if (!c.text) {
            EXPECT_EQ(text, nullptr) << c.y;
            EXPECT_EQ(disabled, nullptr) << c.y;
            continue;
        }
        ASSERT_NE(text, nullptr) << c.y;
        ASSERT_NE(disabled, nullptr) << c.y;
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(std::string(disabled), std::string(c.text) + " disabled");
    }
    // The active row answers first, wherever the point is.
    CRollOverRow active("active");
    // This row is not in the list at all. The box asks it through the pointer alone, even for a
    // point outside the box.
    box->SetActiveRow(&active);
    EXPECT_STREQ(box->GetRollOverText(kBoxX + 20, kBoxY + 5), "active");
    EXPECT_STREQ(box->GetDisabledRollOverText(kBoxX - 20, kBoxY + 5), "active disabled");
    // The active row lives on the stack, so the box must let go of it before the test ends.
    box->SetActiveRow(nullptr);
}

TEST_F(NewListBoxTest, WrappedTextMakesRows) {
    // Sixty wide letters do not fit into 200 pixels, which forces the case of a word longer than a
    // row.
    const std::string wide(60, 'W');
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> rows;
    };
    // A blank at which a text is broken stays at the end of the upper row, hence "short " with its
    // blank, while line feeds and carriage returns are dropped.
    const Case cases[] = {
        {"words fill a row", "one two three", {"one two three"}},
        {"a line feed ends the row", "one\ntwo", {"one", "two"}},
        {"blank lines vanish", "one\n\n\r\ntwo\n", {"one", "two"}},
        {"a word wider than the box stands alone", "short " + wide + " tail", {"short ", wide + " ", "tail"}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNewListBox box(200, 70, 0);
        box.SetWrappedText(c.text.c_str(), 0);
        std::vector<std::string> rows;
        for (auto* node = box.GetHeadNode(); node; node = node->next)
            rows.push_back(static_cast<CNewListBoxString*>(node->value)->GetFullText());
        EXPECT_EQ(rows, c.rows);
        // A box without rows reports -1 as its first visible row, not 0.
        EXPECT_EQ(box.GetFirstVisibleIndex(), c.rows.empty() ? -1 : 0);
    }
}

TEST_F(NewListBoxTest, ATextWiderThanItsRowIsShownCutWithDots) {
    CNewListBoxString row(&g_font14, std::string(60, 'W').c_str(), 200, 0, false, false);
    const std::string& shown = row.GetShownText();
    // Makes sure that there is at least one letter before the dots, and keeps the size() - 3 below
    // from wrapping round on a shorter text.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // The dots count towards the width: the cut text together with them may take at most 200
    // pixels.
    EXPECT_LT(g_font14.GetTextWidth(shown.c_str()), 200 + 1);
    EXPECT_EQ(row.GetFullText().size(), 60u);
    CNewListBoxString narrow(&g_font14, "fits", 200, 0, false, false);
    EXPECT_EQ(narrow.GetShownText(), "fits");
}

TEST_F(NewListBoxTest, LongTextsAndWordsAreCutToTheRowLimit) {
    // One word of 3,000 bytes, and a line of many words in a box wide enough for all of them.
    std::string words;
    for (int i = 0; i < 400; ++i) words += "ab ";
    for (const std::string& text : {std::string(3000, 'x'), words}) {
        // The box is so wide that the width does not break these texts, which leaves the byte
        // limit as the reason for a cut.
        CNewListBox box(1000000, 70, 0);
        box.SetWrappedText(text.c_str(), 0);
        // Without a row the loop below would check nothing and the test would pass.
        ASSERT_GT(box.GetCount(), 0);
        for (auto* node = box.GetHeadNode(); node; node = node->next)
            EXPECT_LE(static_cast<CNewListBoxString*>(node->value)->GetFullText().size(), kMaxListRowText);
    }
    // The limit also holds for a row built directly, without SetWrappedText: 2,000 bytes are cut
    // to exactly the limit.
    CNewListBoxString row(&g_font14, std::string(2000, 'y').c_str(), 100, 0, false, false);
    EXPECT_EQ(row.GetFullText().size(), kMaxListRowText);
}

TEST_F(NewListBoxTest, AClickChoosesARowAndAReleaseElsewhereClearsTheChoice) {
    auto box = MakeBox(5);
    box->Draw(0);  // places the rows
    // The point is at y 119, in the second row, which runs from 114 to 127, hence the value 1. The
    // release alone makes the choice; no press is sent before it.
    EXPECT_EQ(Release(*box, kBoxX + 20, kBoxY + kListRowHeight + 5), 3);
    CNewListBoxEntry* chosen = box->GetChosen();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(static_cast<CSelectableListBoxString*>(chosen)->GetValue(), 1);
    EXPECT_TRUE(chosen->IsChosen());
    // The box does not take a release outside itself, yet it drops its choice on seeing it. The
    // row is still in the list, so the old pointer can be asked afterwards.
    EXPECT_EQ(Release(*box, 700, 600), 0);
    EXPECT_EQ(box->GetChosen(), nullptr);
    EXPECT_FALSE(chosen->IsChosen());
    // A box that keeps its choice.
    box->SetClearChoiceOnRelease(false);
    Release(*box, kBoxX + 20, kBoxY + 5);
    Release(*box, 700, 600);
    ASSERT_NE(box->GetChosen(), nullptr);
    EXPECT_EQ(static_cast<CSelectableListBoxString*>(box->GetChosen())->GetValue(), 0);
}

TEST_F(NewListBoxTest, TheTickMarksTheRowUnderTheMouse) {
    auto box = MakeBox(5);
    // The tick carries no position here, so the mouse is set through the global. The point y 133
    // falls into row 2, which covers 128 to 141.
    g_mousePos = CPoint(kBoxX + 20, kBoxY + 2 * kListRowHeight + 5);
    SendTick(*box);
    int selected = -1;
    int index = 0;
    for (auto* node = box->GetHeadNode(); node; node = node->next, ++index)
        if (node->value->IsSelected()) selected = index;
    EXPECT_EQ(selected, 2);
}

TEST_F(NewListBoxTest, DrawingParksHiddenRowsAndPaintsTheTrack) {
    // A colour that the track does not use marks the pixels that drawing left alone.
    g_backBuffer->Fill(Argb(9, 9, 9));
    auto box = MakeBox(10);
    box->ScrollToFraction(0.5f);
    box->Draw(0);
    // The view starts at row 2, so the head row is out of view. An x of -1000 takes it off the
    // screen, where no point on the screen can hit it.
    EXPECT_EQ(box->GetHeadNode()->value->GetX(), -1000);
    // The third row is the first visible one and so stands at the very top of the box.
    EXPECT_EQ(box->GetHeadNode()->next->next->value->GetY(), kBoxY);
    const CNewListBox::STrack& track = box->GetTrack();
    const int row = track.top + track.length - 1;  // below the thumb, which stands at the top
    EXPECT_EQ(Rgb(g_backBuffer, track.x - 4, row), RgbOf(9, 9, 9));  // key: left alone
    EXPECT_EQ(Rgb(g_backBuffer, track.x - 3, row), RgbOf(0, 0, 0));
    EXPECT_EQ(Rgb(g_backBuffer, track.x - 2, row), RgbOf(230, 210, 157));
    EXPECT_EQ(Rgb(g_backBuffer, track.x + 0, row), RgbOf(241, 232, 205));
}

}  // namespace
