/*
 * Reads small semicolon-separated tables through CExcelParse and checks the cells, the numbers and
 * the way each read ended. Reading runs forward cell by cell, and line ends are just another way
 * for a cell to end, so a reader must ask GetLastCellEnd to know whether its row is finished. A
 * read that meets the end of the file answers false, even if it still delivered text. CountLines
 * goes back to the start, which makes it a call for before the reading begins.
 */
#include "core/ExcelParse.h"

#include "WorkFolder.h"
#include "core/ModFolder.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using End = CExcelParse::ECellEnd;

// One ReadCell result: the text, the returned bool and how the cell ended. The defaulted
// comparison lets whole vectors be compared at once.
struct Cell {
    std::string text;
    bool answer;
    End end;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// Lets GoogleTest print readable cells when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Cell& c) {
    return out << "{\"" << c.text << "\", " << c.answer << ", " << static_cast<int>(c.end) << "}";
}

std::vector<Cell> ReadCells(CExcelParse& table, int count) {
    std::vector<Cell> cells;
    for (int i = 0; i < count; ++i) {
        // Left unset on purpose: the text is usable only because ReadCell terminates the buffer,
        // even at the end of the file.
        char buffer[64];
        const bool answer = table.ReadCell(buffer);
        cells.push_back({buffer, answer, table.GetLastCellEnd()});
    }
    return cells;
}

TEST(ExcelParseTest, CellsEndAtSeparatorsAndLineEnds) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Cell> cells;
    };
    // A CR is dropped only directly before an LF; elsewhere it is cell text. In "a;bc" the last
    // cell arrives with a false answer, so a loop that stops on false must still look at the
    // buffer if it needs that cell.
    const Case cases[] = {
        {"LF", "a;b\nc;d\n",
         {{"a", true, End::Separator}, {"b", true, End::LineEnd}, {"c", true, End::Separator},
          {"d", true, End::LineEnd}, {"", false, End::EndOfFile}}},
        {"CR LF", "a;b\r\nc;d\r\n",
         {{"a", true, End::Separator}, {"b", true, End::LineEnd}, {"c", true, End::Separator},
          {"d", true, End::LineEnd}, {"", false, End::EndOfFile}}},
        {"last cell without line end", "a;bc",
         {{"a", true, End::Separator}, {"bc", false, End::EndOfFile}, {"", false, End::EndOfFile}}},
        {"lone CR stays in the cell", "a\rb;\r",
         {{"a\rb", true, End::Separator}, {"\r", false, End::EndOfFile}}},
        {"empty cells", ";;\n", {{"", true, End::Separator}, {"", true, End::Separator}, {"", true, End::LineEnd}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWorkFolder folder;
        folder.Write("t.csv", c.bytes);
        CExcelParse table("t.csv");
        ASSERT_TRUE(table.IsOpen());
        EXPECT_EQ(ReadCells(table, static_cast<int>(c.cells.size())), c.cells);
    }
}

TEST(ExcelParseTest, LongCellIsCutWithoutShiftingLaterColumns) {
    CWorkFolder folder;
    folder.Write("t.csv", "abcdefghij;x;y\r\nz\n");
    CExcelParse table("t.csv");
    char cell[4];
    // Three characters and the terminator fit. The other seven are consumed up to the separator,
    // so the next read gets "x" and not "def".
    EXPECT_TRUE(table.ReadCell(cell));
    EXPECT_STREQ(cell, "abc");
    EXPECT_TRUE(table.WasLastCellCut());
    EXPECT_TRUE(table.ReadCell(cell));
    EXPECT_STREQ(cell, "x");
    EXPECT_FALSE(table.WasLastCellCut());
    EXPECT_TRUE(table.ReadCell(cell));
    EXPECT_STREQ(cell, "y");
    EXPECT_TRUE(table.ReadCell(cell));
    EXPECT_STREQ(cell, "z");
}

// A reader in the usual shape of the game's tables: header skipped, "#" rows skipped,
// "EOF" ends the table even when lines follow.
TEST(ExcelParseTest, ReaderSkipsCommentRowsAndStopsAtEof) {
    CWorkFolder folder;
    folder.Write("t.csv", "name;value\r\nA;1\r\n#;99\r\nB;2;extra\r\nEOF;3\r\nC;4\r\n");
    CExcelParse table("t.csv");
    // Six line feeds, the header and the lines after "EOF" included. Reading restarts at the top,
    // so the header is skipped afterwards.
    EXPECT_EQ(table.CountLines(), 6);
    ASSERT_TRUE(table.SkipLines(1));
    std::vector<std::string> rows;
    char key[32];
    while (table.ReadCell(key)) {
        if (std::string(key) == "EOF") break;
        if (std::string(key) == "#") {
            // The "#" cell ended at a separator, so the rest of its row is still unread.
            table.SkipLines(1);
            continue;
        }
        int value = -1;
        EXPECT_TRUE(table.ReadInt(value));
        rows.push_back(std::string(key) + "=" + std::to_string(value));
        // "B;2;extra" stops at a separator and needs the skip. "A;1" has already consumed its line
        // end, and skipping there would swallow the next row.
        if (table.GetLastCellEnd() != End::LineEnd) table.SkipLines(1);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"A=1", "B=2"}));
}

TEST(ExcelParseTest, ReadIntFollowsAtoi) {
    struct Case {
        const char* cell;
        int value;
    };
    // Leading white space and one sign are accepted, and digits count up to the first other
    // character. Without digits the result is 0, and values outside the int range are clamped to
    // INT_MAX or INT_MIN.
    const Case cases[] = {
        {"  12ab", 12}, {"", 0},           {"-7", -7},         {"+3", 3},
        {"abc", 0},     {" -", 0},         {"\t5", 5},         {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},         {"2147483647", INT_MAX},  {"-2147483648", INT_MIN},
    };
    std::string bytes;
    // The separator after each cell makes ReadInt answer true, even for the empty cell.
    for (const Case& c : cases) bytes += std::string(c.cell) + ";";
    CWorkFolder folder;
    folder.Write("t.csv", bytes + "\n");
    CExcelParse table("t.csv");
    for (const Case& c : cases) {
        // Matches no expected value, so a ReadInt that left it alone would show.
        int value = 12345;
        EXPECT_TRUE(table.ReadInt(value)) << c.cell;
        EXPECT_EQ(value, c.value) << '"' << c.cell << '"';
        EXPECT_EQ(ParseIntLikeAtoi(c.cell), c.value);
    }
}

TEST(ExcelParseTest, ReadIntAtTheEndLeavesTheValue) {
    CWorkFolder folder;
    folder.Write("t.csv", "5");
    CExcelParse table("t.csv");
    int value = 77;
    // The file ends without a separator or line end, so the 5 is not stored, whereas ReadCell
    // would still hand over the text.
    EXPECT_FALSE(table.ReadInt(value));
    EXPECT_EQ(value, 77);
}

TEST(ExcelParseTest, CountLinesCountsLineFeedsAndRewinds) {
    struct Case {
        const char* bytes;
        int lines;
    };
    const Case cases[] = {{"a\nb\nc", 2}, {"a\nb\nc\n", 3}, {"a\r\nb\r\n", 2}, {"", 0}};
    for (const Case& c : cases) {
        CWorkFolder folder;
        folder.Write("t.csv", c.bytes);
        CExcelParse table("t.csv");
        char cell[8];
        // Moves off the start, so the read after CountLines shows whether it rewinds.
        table.ReadCell(cell);
        EXPECT_EQ(table.CountLines(), c.lines) << c.bytes;
        table.ReadCell(cell);
        // Every non-empty case begins with a one-letter cell, so the first character is the whole
        // first cell.
        EXPECT_STREQ(cell, std::string(c.bytes).substr(0, 1).c_str());
    }
}

TEST(ExcelParseTest, ModFolderCopyShadowsThePlainTable) {
    CWorkFolder folder;
    folder.Write("db/t.csv", "plain\n");
    folder.Write("Mod/db/t.csv", "mod\n");
    // Must be set before the table is constructed, since the constructor opens the file.
    g_modFolder = "Mod";
    CExcelParse table("db\\t.csv");
    char cell[16];
    EXPECT_TRUE(table.ReadCell(cell));
    EXPECT_STREQ(cell, "mod");
}

TEST(ExcelParseTest, MissingTableIsReportedAndReadsAsEmpty) {
    CWorkFolder folder;
    CScriptedMessageBoxPolicy boxes;
    // Installed before the table, because the constructor itself reports the missing file and a
    // scripted answer must be ready.
    CMessageBoxPolicyGuard guard(&boxes);
    CExcelParse table("db\\none.csv");
    EXPECT_FALSE(table.IsOpen());
    ASSERT_EQ(boxes.GetShown().size(), 1u);
    EXPECT_EQ(boxes.GetShown()[0].title, "Critical error!");
    EXPECT_NE(boxes.GetShown()[0].text.find("excel file not found"), std::string::npos);
    // Filled so that the empty text must come from ReadCell; the int, in contrast, keeps its 3.
    char cell[8] = "x";
    int value = 3;
    EXPECT_FALSE(table.ReadCell(cell));
    EXPECT_STREQ(cell, "");
    EXPECT_FALSE(table.ReadInt(value));
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(table.SkipCells(1));
    EXPECT_FALSE(table.SkipLines(1));
    EXPECT_EQ(table.CountLines(), 0);
}

TEST(ExcelParseTest, SkipCellsStopsAtEitherEnd) {
    CWorkFolder folder;
    folder.Write("t.csv", "a;b\nc;d");
    CExcelParse table("t.csv");
    // The count runs across the line end and leaves "d" as the next cell.
    EXPECT_TRUE(table.SkipCells(3));  // a; b\n c;
    char cell[8];
    EXPECT_FALSE(table.ReadCell(cell));
    EXPECT_STREQ(cell, "d");
    EXPECT_FALSE(table.SkipCells(1));
}

}  // namespace
