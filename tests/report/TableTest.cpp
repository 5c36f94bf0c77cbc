/*
 * Tests the report's table and its cells alone, with no player or rules object. A row is made with
 * NewRow(), given one cell per column and handed over with AddRow(). Open() then sorts and shows
 * the rows, and Close() drops them, so a test that reopens a table fills it again first. Sort
 * column, direction and the remembered top row stay with the table between openings. Cell texts
 * begin with the four-character colour code "%000", which the expected strings therefore carry.
 */
#include "core/Text.h"
#include "engine/draw/DisplayList.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "core/TextFormat.h"
#include "report/Table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A table of a text, a number and a date column; each row carries its fill index as its object id.
class ReportTableTest : public ::testing::Test {
protected:
    ReportTableTest() : m_table("title", 520) {
        m_table.AddColumn("Name", false, 100);
        m_table.AddColumn("Value", true, 60);
        m_table.AddColumn("Date", false, 80);
    }

    void Add(const char* name, float value, int hours) {
        CVQTableEntry* row = m_table.NewRow();
        // Read before AddRow(), when the new row is not yet in the list, so the first row gets 0,
        // the second 1 and so on.
        row->object.id = static_cast<uint16_t>(m_table.GetRows().size());
        row->Add(new CVQStringColumn(name));
        row->Add(new CVQIntegerColumn(value));
        row->Add(new CVQDateColumn(hours, ""));
        m_table.AddRow(row);
    }

    std::vector<int> Order() const {
        std::vector<int> ids;
        for (const CVQTableEntry* row : m_table.GetRows()) ids.push_back(row->object.id);
        return ids;
    }

    // Presses and releases the title of the column.
    void ClickTitle(int column) {
        // The button list may hold other widgets, so those that are no CVQMenuBtn are passed over.
        // A title's button carries its column number as its id.
        for (auto* node = m_table.GetHeader().GetButtons()->GetHeadNode(); node; node = node->next) {
            auto* button = dynamic_cast<CVQMenuBtn*>(node->value);
            if (!button || button->GetId() != column) continue;
            const CPoint at = button->GetPosition();
            for (uint16_t type : {uint16_t(_CVQEVT_MOUSELBDOWN_), uint16_t(_CVQEVT_MOUSELBUP_)}) {
                // One pixel in from the button's position, so that the point lies inside it.
                CVQInputEvent event(type, 0, 0, at.x + 1, at.y + 1);
                m_table.HandleEvent(&event);
            }
        }
    }

    CVQTable m_table;
};

TEST_F(ReportTableTest, SortsNumbersLargestFirstTextAscendingDatesEarliestFirstAndKeepsTiesInFillOrder) {
    Add("beta", 5, 30);     // 0
    Add("Alpha", 9, 10);    // 1
    Add("%000gamma", 5, 20);  // 2: the colour code counts
    Add("alpha", 1, 10);    // 3
    // With reverse set, a column takes its usual direction: largest number first, text ascending,
    // earliest date first. Without it the finished list is turned round as a whole. In the second
    // case ids 2 and 0 both hold 5 and stay in that order because the name sort before left them
    // so.
    struct Case {
        int column;
        bool reverse;
        std::vector<int> order;
    };
    // Each sort starts from the order the one before left: ties keep it.
    const Case cases[] = {
        {0, true, {2, 1, 3, 0}},   // "%000%000gamma" sorts before letters; Alpha and alpha tie
        {1, true, {1, 2, 0, 3}},   // 9, 5, 5, 1
        {2, true, {1, 3, 2, 0}},   // 10, 10, 20, 30
        {1, false, {3, 0, 2, 1}},  // 9, 5, 5, 1 from 1, 2, 0, 3, turned round, ties included
    };
    for (const Case& c : cases) {
        // The direction must be set before Sort(), which uses it.
        m_table.SetReversed(c.reverse);
        m_table.Sort(c.column);
        EXPECT_EQ(Order(), c.order) << c.column << " " << c.reverse;
    }
}

TEST_F(ReportTableTest, ClickingATitleSortsByItAndTheSameTitleAgainReverses) {
    Add("b", 1, 0);
    Add("a", 3, 0);
    Add("c", 2, 0);
    m_table.Open();
    EXPECT_EQ(Order(), (std::vector<int>{1, 0, 2}));  // first column, ascending
    ClickTitle(1);
    EXPECT_EQ(m_table.GetSortColumn(), 1);
    // The flag was already set before this click, so a first click on a number column puts the
    // largest on top.
    EXPECT_TRUE(m_table.IsReversed());
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0}));  // 3, 2, 1
    ClickTitle(1);
    EXPECT_FALSE(m_table.IsReversed());
    // The second click on the same title only flips the direction: 1, 2, 3.
    EXPECT_EQ(Order(), (std::vector<int>{0, 2, 1}));
    ClickTitle(0);  // another title keeps the direction
    EXPECT_FALSE(m_table.IsReversed());
    EXPECT_EQ(Order(), (std::vector<int>{2, 0, 1}));
}

TEST(ReportTotalsTest, PercentAveragesMoneyAndNumbersSumTextGetsTheTotalWord) {
    CVQTable table("t", 520);
    for (int i = 0; i < 4; ++i) table.AddColumn("c", false, 40);
    // There is no totals row until BuildTotals() has run. After that there is one even for an
    // empty table, but without cells, so the cells may not be read by number before a row exists.
    EXPECT_TRUE(table.GetTotals() == nullptr);
    table.BuildTotals();
    ASSERT_NE(table.GetTotals(), nullptr);
    EXPECT_TRUE(table.GetTotals()->empty());  // no rows, no cells

    // Two rows tell the rules apart: 10 and 30 average to 20 as percentages but sum to 40 as money
    // and as plain numbers.
    for (float value : {10.0f, 30.0f}) {
        CVQTableEntry* row = table.NewRow();
        row->Add(new CVQStringColumn("x"));
        row->Add(new CVQPercentColumn(value));
        row->Add(new CVQMoneyColumn(value));
        row->Add(new CVQIntegerColumn(value));
        table.AddRow(row);
    }
    // The totals do not follow AddRow(). They have to be built again after the rows change.
    table.BuildTotals();
    const CVQTableEntry& totals = *table.GetTotals();
    ASSERT_EQ(totals.size(), 4u);
    EXPECT_EQ(totals[0]->GetText(), std::string("%000") + g_text.Lookup("EYRTOTAL"));
    // A percent sign opens a colour code, so the sign itself is written with a backslash before
    // it.
    EXPECT_EQ(totals[1]->GetText(), "%00020.0\\%");
    EXPECT_TRUE(totals[1]->IsPercent());
    EXPECT_EQ(totals[2]->GetText(), "%00040.00 $");
    EXPECT_EQ(totals[3]->GetText(), "%00040.0");  // a plain number totals with one decimal
}

TEST(ReportCellTest, CellsFormatTheirValues) {
    struct Case {
        float value;
        std::string grouped;
    };
    // Values are rounded first and grouped with dots afterwards: 999.6 becomes 1000 and only then
    // "1.000". Grouping first would miss the new digit. The minus sign takes no part in the
    // grouping.
    const Case cases[] = {{0, "0"},           {999, "999"},           {1000, "1.000"},    {1500, "1.500"},
                          {1234567, "1.234.567"}, {1000000, "1.000.000"}, {1001, "1.001"}, {-2500, "-2.500"},
                          {1234.7f, "1.235"}, {999.6f, "1.000"}, {-1999.5f, "-2.000"}};
    for (const Case& c : cases) EXPECT_EQ(CVQIntegerColumn2(c.value).GetText(), "%000" + c.grouped) << c.value;
    // The expected text is made with the same format call, as a float of this size has a long row
    // of digits that nobody would write out.
    EXPECT_EQ(CVQIntegerColumn2(1e30f).GetText(), "%000" + FormatText("%.f", static_cast<double>(1e30f))) << "too large to group";
    EXPECT_EQ(CVQIntegerColumn(2.6f).GetText(), "%0003");
    // 2.25 is exact in binary and lies halfway, so it goes to the even digit, 2.2.
    EXPECT_EQ(CVQNumericalColumn(2.25f).GetText(), "%0002.2");
    // A small loss that rounds to nothing shows no sign.
    EXPECT_EQ(CVQNumericalColumn(-0.04f).GetText(), "%0000.0");
    EXPECT_EQ(CVQIntegerColumn(-0.4f).GetText(), "%0000");
    // The counterpart of the cases above: this rounds to 0.1, not to zero, and keeps its sign.
    EXPECT_EQ(CVQNumericalColumn(-0.06f).GetText(), "%000-0.1");
    EXPECT_EQ(CVQIntegerColumn2(-0.4f).GetText(), "%0000");
    EXPECT_EQ(CVQStringColumn().GetText(), "%000");
    // Longer text is cut at kStringCellTextLength. The 4 is the colour code, which does not count
    // towards the limit.
    EXPECT_EQ(CVQStringColumn(std::string(300, 'x').c_str()).GetText().size(), 4u + kStringCellTextLength);
    CVQSunkColumn none;
    EXPECT_EQ(none.GetText(), "%000");
    // Comparing with no cell is allowed and answers false.
    EXPECT_FALSE(none.Less(nullptr));
}

TEST_F(ReportTableTest, ReopeningScrollsToTheRememberedTopRowOrStartsAtTheFirst) {
    // Starting at 100 keeps the names equally long, so their text order is also their fill order.
    for (int i = 0; i < 60; ++i) Add(("row" + std::to_string(100 + i)).c_str(), 0, 0);
    m_table.Open();
    for (int i = 0; i < 10; ++i) m_table.GetList().ScrollDown();
    const auto* top = dynamic_cast<CVQTableEntry*>(m_table.GetList().GetFirstVisibleRow());
    ASSERT_NE(top, nullptr);
    // Copied as a string because Close() drops the rows, after which top may no longer be used.
    const std::string text = top->Cell(0)->GetText();
    m_table.Close();
    EXPECT_TRUE(m_table.GetRows().empty());
    EXPECT_EQ(m_table.GetRememberedText(), text);

    for (int i = 0; i < 60; ++i) Add(("row" + std::to_string(100 + i)).c_str(), 0, 0);
    m_table.Open();
    const auto* again = dynamic_cast<CVQTableEntry*>(m_table.GetList().GetFirstVisibleRow());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Cell(0)->GetText(), text);
    // The remembered text is used up by the opening that scrolls to it.
    EXPECT_TRUE(m_table.GetRememberedText().empty());

    // The row is gone: the list starts at its first row.
    m_table.Close();
    Add("other", 0, 0);
    m_table.Open();
    EXPECT_EQ(m_table.GetList().GetFirstVisibleRow(), m_table.GetRows().front());
}

TEST(ReportColumnsTest, ATableTakesAtMost255ColumnsAndEdgesAddUp) {
    CVQTable table("t", 520);
    // The last column that fits is number 255. The one after it is refused with false and changes
    // neither the count nor the width.
    for (int i = 0; i < CVQTable::kMaxColumns; ++i) ASSERT_TRUE(table.AddColumn("", false, 20));
    EXPECT_FALSE(table.AddColumn("", false, 20));
    EXPECT_EQ(table.GetColumnCount(), 255);
    EXPECT_EQ(table.GetTableWidth(), 255 * 20);
    // Centred on x = 512.
    EXPECT_EQ(table.GetLeft(), 512 - 255 * 20 / 2);
    CVQTable narrow("t", 520);
    narrow.AddColumn("", false, 5);  // narrower than the title's width + 12
    EXPECT_EQ(narrow.GetTableWidth(), 12);
}

}  // namespace
