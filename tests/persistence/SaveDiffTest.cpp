// The save comparison of the two-machine tests: where two saves first differ, and what it passes
// over.
#include "SaveDiff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks a comparison of save texts that ignores line ends, indentation and the blocks it is told
// to leave out, and reports the first remaining difference by block path, key and line. The tests
// edit small literal saves in memory and compare exact report texts, then look at the split lines
// that SaveLines gives. This text has eleven lines, and the expected line numbers depend on that
// layout.
const char* const kSaveDiffBase =
    "header = {\n\tid = { type = 4712 id = 10 }\n}\n"
    "country = {\n\ttag = GER\n\tai = { front = 3\n\t\tplan = { a = 1 } }\n"
    "\tlandunit = { id = 5\n\t\torganisation = 25.5\n\t}\n}\n";

TEST(SaveDiffTest, NamesTheFirstDifferenceAndPassesOverWhatEachMachineKeeps) {
    const std::vector<std::string> perMachine = {"header/id", "country/ai"};
    auto changed = [](const std::string& from, const std::string& to) {
        std::string text = kSaveDiffBase;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    struct Case {
        const char* what;
        std::string other;
        std::string expected;
    };
    const Case cases[] = {
        {"the same save", kSaveDiffBase, ""},
        {"line ends and indentation only", changed("\ttag = GER\n", "    tag = GER  \r\n"), ""},
        {"a machine's own identity counter", changed("id = 10", "id = 99"), ""},
        {"inside a machine's own block", changed("a = 1", "a = 2"), ""},
        {"a key of a unit", changed("organisation = 25.5", "organisation = 25.6"),
         "block \"country/landunit\" key \"organisation\" (line 9): \"organisation = 25.5\" against line 9: "
         "\"organisation = 25.6\""},
        {"a line more", changed("\t}\n}\n", "\t}\n\textra = 1\n}\n"),
         "block \"country\" key \"}\" (line 11): \"}\" against line 11: \"extra = 1\""},
        {"a line less at the end", changed("\t}\n}\n", "\t}\n"), "only the first has block \"country\" key \"}\" (line 11)"},
    };
    for (const Case& c : cases) EXPECT_EQ(FirstSaveDifference(kSaveDiffBase, c.other, perMachine), c.expected) << c.what;
    // Without the left-out keys the machine's own counter counts.
    EXPECT_NE(FirstSaveDifference(kSaveDiffBase, changed("id = 10", "id = 99"), {}), "");
}

// Blocks opened inside each other on one line each take their own name: a left-out outer block
// hides what it holds, and a top-level block of the inner one's name is still compared.
TEST(SaveDiffTest, BlocksOpenedOnOneLineEachTakeTheirName) {
    const std::string report = "eyr = { history = {\n\t\"told here\"\n} }\nhistory = { 1 2 }\n";
    const std::string otherReport = "eyr = { history = {\n\t\"told there\"\n} }\nhistory = { 1 2 }\n";
    // Differs from the report only in the top-level history, so leaving out "eyr" must not hide
    // it.
    const std::string otherFired = "eyr = { history = {\n\t\"told here\"\n} }\nhistory = { 1 3 }\n";
    EXPECT_EQ(FirstSaveDifference(report, otherReport, {"eyr"}), "");
    EXPECT_NE(FirstSaveDifference(report, otherFired, {"eyr"}), "");
    const std::vector<SSaveLine> lines = SaveLines(report, {});
    // Stops the test here on a wrong count, as the indexing below would run past the end.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].path, "eyr/history");
    EXPECT_EQ(lines[3].path, "");
}

TEST(SaveDiffTest, LinesCarryTheirBlocksAndNumbers) {
    const std::vector<SSaveLine> lines = SaveLines(kSaveDiffBase, {"country/ai"});
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1].path, "header");
    EXPECT_EQ(lines[1].key, "id");
    // A line that opens a block carries the path around it, so the top-level "country" line has an
    // empty path.
    EXPECT_EQ(lines[3].path, "");
    EXPECT_EQ(lines[3].key, "country");
    EXPECT_EQ(lines[4].path, "country");
    EXPECT_EQ(lines[4].key, "tag");
    EXPECT_EQ(lines[6].path, "country/landunit");
    EXPECT_EQ(lines[6].key, "organisation");
    EXPECT_EQ(lines[6].number, 9);
}

}  // namespace
