// The wrapped text block of the plain message box: rows from texts, scrolling rows, and
// what it draws where.
#include "engine/widgets/ListBox.h"

#include "WidgetTestSupport.h"
#include "engine/draw/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ListBoxTest : public CWidgetTest {
protected:
    // Leaves out records without text, so tests compare only the rows that were really filled.
    static std::vector<std::string> Rows(const CListBox& box) {
        std::vector<std::string> rows;
        for (const CListBox::SRow& row : box.GetRows())
            if (row.hasText) rows.push_back(row.text);
        return rows;
    }
};

TEST_F(ListBoxTest, TextsBecomeRowsThatStartWithTheirColourCode) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> rows;
    };
    // A word closed by the end of the text gets a blank after it, while one before a line break
    // does not. Each row opens with "%777", and a colour code in the text follows that. An empty
    // text, or the end after a line feed, still makes a row that holds only the code. The
    // backslash stays in the row with the byte it protects.
    const Case cases[] = {
        {"a line feed", "ab\ncd", {"%777ab", "%777cd "}},
        {"a written line break", "ab\\ncd", {"%777ab", "%777cd "}},
        {"nothing", "", {"%777"}},
        {"a closing line feed", "ab\n", {"%777ab", "%777"}},
        {"colour codes go with the word", "%700red x", {"%777%700red x "}},
        {"a backslash draws the byte after it", "a\\%b", {"%777a\\%b "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CListBox box(5, "", &g_font14, &g_font14, false);
        box.SetText(c.text.c_str());
        EXPECT_EQ(Rows(box), c.rows);
        EXPECT_EQ(box.GetFirstVisibleRow(), 0);
    }
}

TEST_F(ListBoxTest, WordsWrapAtThreeHundredPixelsAndAWiderWordIsCut) {
    std::string words;
    for (int i = 0; i < 40; ++i) words += "word ";
    const std::string wide(200, 'W');
    for (const std::string& text : {words, wide}) {
        CListBox box(5, "", &g_font14, &g_font14, false);
        box.SetText(text.c_str());
        const std::vector<std::string> rows = Rows(box);
        // With a single row nothing would have wrapped, and the checks below would prove little.
        ASSERT_GT(rows.size(), 1u);
        std::string joined;
        for (const std::string& row : rows) {
            // The blank that closes a word may hang over the edge, so one blank is allowed beyond
            // the 300 pixels.
            EXPECT_LE(g_font14.GetTextWidth(row.c_str()), 300 + g_font14.GetGlyphWidth(' ')) << row;
            // Drops the four bytes of "%777" that were put before the row.
            joined += row.substr(4);
        }
        // Nothing lost but the blank that closes every word.
        std::string expected = text;
        std::string got = joined;
        std::erase(expected, ' ');
        std::erase(got, ' ');
        EXPECT_EQ(got, expected);
    }
}

TEST_F(ListBoxTest, RowsStayWithinTheirBuffer) {
    // Colour codes have no width, so only the row's bytes can end this row.
    std::string codes;
    for (int i = 0; i < 300; ++i) codes += "%123";
    for (const std::string& text : {codes, std::string(2000, '.')}) {
        CListBox box(5, std::string(3000, 'h').c_str(), &g_font14, &g_font14, false);
        box.SetText(text.c_str());
        for (const CListBox::SRow& row : box.GetRows()) EXPECT_LE(row.text.size(), CListBox::kMaxRowText);
        EXPECT_LE(box.GetHeader().size(), CListBox::kMaxHeaderText);
        box.SetTarget(g_backBuffer);
        // There is nothing to compare here; the longest header and rows only have to get through
        // drawing.
        box.Draw(0);
    }
}

TEST_F(ListBoxTest, AddedRowsKeepTheLastRowInView) {
    CListBox box(2, "", &g_font14, &g_font14, false);
    box.AddRow("one");
    EXPECT_EQ(box.GetRows().size(), 1u);  // the empty first record took it
    box.AddRow("two");
    EXPECT_FALSE(box.IsScrolling());
    box.AddRow("three");
    EXPECT_TRUE(box.IsScrolling());
    EXPECT_EQ(box.GetRowCount(), 3);
    // Three rows in a box that shows two: 3 - 2 = 1, so the first row has scrolled out of view.
    EXPECT_EQ(box.GetFirstVisibleRow(), 1);
}

TEST_F(ListBoxTest, RegisteredBoxesLeaveTheDisplayListWhenDeleted) {
    g_displayList = new CDisplayList;
    {
        // The last argument registers the box in the display list. The inner block ends its life
        // before the list is counted again.
        CListBox box(2, "", &g_font14, &g_font14, true);
        EXPECT_EQ(g_displayList->GetCount(), 1);
        EXPECT_EQ(g_displayList->GetHeadNode()->value->depth, CListBox::kDisplayDepth);
    }
    EXPECT_EQ(g_displayList->GetCount(), 0);
}

TEST_F(ListBoxTest, HeaderAndRowsShowInTheColourOfTheirRowCode) {
    CImage target(400, 120, 32);
    CListBox box(3, "Head", &g_font14, &g_font14, false);
    box.SetTarget(&target);
    box.SetText("row");
    box.Draw(0);
    // "%000" and the row codes come first; each text's own "%777" (224 grey) has the last word.
    // The header stands at the top (14), the first row below it and a gap of 10 (38).
    std::vector<int> inkByRow(120, 0);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 400; ++x)
            if (target.GetPixel(x, y) >> 24) {
                EXPECT_EQ(Rgb(&target, x, y), RgbOf(224, 224, 224)) << x << "," << y;
                ++inkByRow[static_cast<size_t>(y)];
            }
    // Counts from top up to but not including bottom, so neighbouring bands share no line.
    auto inkIn = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y) n += inkByRow[static_cast<size_t>(y)];
        return n;
    };
    EXPECT_GT(inkIn(14, 28), 0);
    EXPECT_EQ(inkIn(28, 38), 0);
    EXPECT_GT(inkIn(38, 52), 0);
    // Header and row are each 14 lines high (14 to 27 and 38 to 51), and nothing may be drawn
    // above, between or below them.
    EXPECT_EQ(inkIn(0, 14) + inkIn(52, 120), 0);
}

}  // namespace
