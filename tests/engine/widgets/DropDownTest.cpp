// The drop-down: choices in capitals without repeats, opening and closing, picking a row, and
// the text it shows.
#include "engine/widgets/DropDown.h"

#include "WidgetTestSupport.h"
#include "engine/draw/Font.h"
#include "engine/widgets/Frame.h"
#include "engine/widgets/NewListBox.h"

#include <gtest/gtest.h>

namespace {

// The tests derive the expected positions and click points from this corner and width, so the
// drop-down can be moved here without touching them.
constexpr int kX = 200;
constexpr int kY = 150;
constexpr int kWidth = 180;

class DropDownTest : public CWidgetTest {
protected:
    std::unique_ptr<CDropDown> MakeDropDown() {
        auto dropDown = std::make_unique<CDropDown>(kWidth);
        dropDown->SetPosition(kX, kY);
        return dropDown;
    }
    // The button only supplies the place; the events go to the drop-down, which finds what was
    // hit. The position is copied before the press because opening or closing parks the clicked
    // button at (-1000, -1000).
    static void ClickButton(CDropDown& dropDown, CVQBtn& button) {
        const CPoint at = button.GetPosition();
        Press(dropDown, at.x + 4, at.y + 4);
        Release(dropDown, at.x + 4, at.y + 4);
    }
    // The cast is unchecked, so the row must really be a CNewListBoxString. A null row reads as an
    // empty text.
    static std::string Shown(const CNewListBoxEntry* row) {
        return row ? static_cast<const CNewListBoxString*>(row)->GetShownText() : "";
    }
};

// Repeats are found after capitalising: "ALPHA" and "Alpha" equal the stored "alpha", so four
// calls leave two rows and the first keeps its value 1.
TEST_F(DropDownTest, ChoicesAreCapitalisedOnceAndTheFirstIsCurrent) {
    auto dropDown = MakeDropDown();
    EXPECT_EQ(dropDown->GetCurrentChoice(), nullptr);
    dropDown->AddChoice("alpha", 1);
    dropDown->AddChoice("ALPHA", 2);
    dropDown->AddChoice("Alpha", 3);
    dropDown->AddChoice("beta", 4);
    CNewListBox* list = dropDown->GetList();
    ASSERT_EQ(list->GetCount(), 2);
    auto* first = static_cast<CSelectableListBoxString*>(list->GetHeadNode()->value);
    EXPECT_EQ(first->GetShownText(), "ALPHA");
    EXPECT_EQ(first->GetValue(), 1);
    EXPECT_EQ(first->GetTag(), 1);
    EXPECT_EQ(first->GetWidth(), kWidth - 20);
    EXPECT_EQ(first->GetColour(), CVideo::MapColour(0, 0, 0));
    EXPECT_FALSE(first->IsShadowed());
    EXPECT_EQ(dropDown->GetCurrentChoice(), first);
    // The row chosen in the list and the current choice are separate: adding BETA moves the first,
    // while ALPHA stays current.
    EXPECT_EQ(Shown(list->GetChosen()), "BETA");
}

TEST_F(DropDownTest, PartsStandWhereTheStateSaysAndTheRestIsParked) {
    auto dropDown = MakeDropDown();
    // The button is flush with the right edge, so its left is 200 + 180 less its own width.
    const int buttonX = kX + kWidth - dropDown->GetOpenButton()->GetFrameWidth();
    EXPECT_EQ(dropDown->GetOpenButton()->GetPosition(), CPoint(buttonX, kY));
    EXPECT_EQ(dropDown->GetClosedFrame()->GetPosition(), CPoint(kX, kY));
    EXPECT_EQ(dropDown->GetCloseButton()->GetPosition(), CPoint(-1000, -1000));
    EXPECT_EQ(dropDown->GetList()->GetX(), -1000);
    EXPECT_EQ(dropDown->GetClosedFrame()->GetFrameHeight(), g_font14.GetCellHeight() + 4);
    // The remainder is taken first: 200 % 14 is 4, and 190 - 4 - 18 gives 168, which is twelve
    // whole steps of 14.
    EXPECT_EQ(dropDown->GetList()->GetHeight(), 190 - 200 % 14 - 18);
    ClickButton(*dropDown, *dropDown->GetOpenButton());
    ASSERT_FALSE(dropDown->IsClosed());
    EXPECT_EQ(dropDown->GetOpenButton()->GetPosition(), CPoint(-1000, -1000));
    EXPECT_EQ(dropDown->GetCloseButton()->GetPosition(), CPoint(buttonX, kY));
    EXPECT_EQ(dropDown->GetOpenFrame()->GetPosition(), CPoint(kX, kY));
    EXPECT_EQ(CPoint(dropDown->GetList()->GetX(), dropDown->GetList()->GetY()), CPoint(kX + 4, kY + 23));
    ClickButton(*dropDown, *dropDown->GetCloseButton());
    EXPECT_TRUE(dropDown->IsClosed());
}

TEST_F(DropDownTest, MouseActsOutsideTheOpenFrameCloseItButARightPress) {
    struct Case {
        int type;
        bool inside;
        bool closes;
    };
    for (const Case& c : {Case{_CVQEVT_MOUSERBDOWN_, false, false}, Case{_CVQEVT_MOUSELBDOWN_, false, true},
                          Case{_CVQEVT_MOUSEMOVE_, false, true}, Case{_CVQEVT_MOUSELBDOWN_, true, false},
                          Case{_CVQEVT_KEYUP_, false, false}}) {
        // A fresh drop-down for each case keeps one that closed from deciding the next.
        auto dropDown = MakeDropDown();
        ClickButton(*dropDown, *dropDown->GetOpenButton());
        ASSERT_FALSE(dropDown->IsClosed());
        // The inside point is (210, 340), the outside one (150, 160), left of the frame.
        const CPoint at = c.inside ? CPoint(kX + 10, kY + 190) : CPoint(kX - 50, kY + 10);
        // The global mouse position and the event's coordinates must agree, so the result does not
        // hang on which of them is read.
        g_mousePos = at;
        dropDown->HandleEvent(Input(c.type, at.x, at.y).get());
        EXPECT_EQ(dropDown->IsClosed(), c.closes) << c.type;
    }
}

TEST_F(DropDownTest, PickingARowMakesItTheChoiceAndCloses) {
    auto dropDown = MakeDropDown();
    for (const char* name : {"one", "two", "three"}) dropDown->AddChoice(name, 0);
    ClickButton(*dropDown, *dropDown->GetOpenButton());
    dropDown->Draw(0);  // places the rows
    // The list's top is kY + 23; one cell height and 5 pixels further lies in the second row,
    // hence TWO.
    const int rowY = kY + 23 + g_font14.GetCellHeight() + 5;
    // The release alone picks the row; no press comes before it.
    EXPECT_EQ(Release(*dropDown, kX + 20, rowY), 3);
    EXPECT_EQ(Shown(dropDown->GetCurrentChoice()), "TWO");
    EXPECT_TRUE(dropDown->IsClosed());
}

TEST_F(DropDownTest, TheCurrentChoiceShowsGreyAndNoChoiceRed) {
    auto dropDown = MakeDropDown();
    EXPECT_EQ(dropDown->GetNoSelectionText(), g_text.Lookup("DROPDOWN_NO_SELECTION"));
    // Counts pixels of one colour in the top 18 rows of the closed drop-down. The mask drops the
    // top byte, so alpha does not affect the match.
    auto count = [](uint32_t colour) {
        int n = 0;
        for (int y = kY; y < kY + 18; ++y)
            for (int x = kX; x < kX + kWidth; ++x)
                if ((g_backBuffer->GetPixel(x, y) & 0xFFFFFF) == colour) ++n;
        return n;
    };
    dropDown->Draw(0);
    EXPECT_GT(count(RgbOf(255, 0, 0)), 0);
    EXPECT_EQ(count(RgbOf(128, 128, 128)), 0);
    dropDown->AddChoice("chosen", 1);
    // The buffer is not cleared between the draws, so the red count of 0 also shows that the old
    // text was painted over.
    dropDown->Draw(0);
    EXPECT_EQ(count(RgbOf(255, 0, 0)), 0);
    EXPECT_GT(count(RgbOf(128, 128, 128)), 0);
}

}  // namespace
