/*
 * Checks how text tables load: which files are read and in what order, how rows, keys and cells
 * are cut up, and what Lookup answers. A test puts semicolon-separated tables into a work folder,
 * loads them into a CText for one language number and looks keys up. The fixture supplies the
 * global settings that a load may change and a message box policy that records the reports. Later
 * tests reload changed and unchanged tables and check the sample tables against the keys used in
 * the sources.
 */
#include "core/Text.h"

#include "WorkFolder.h"
#include "platform/MessageBox.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <string>

namespace {

// A row of a text table: the key, ten language cells and the closing cell.
std::string Row(const std::string& key, const std::string& text) {
    std::string row = key;
    // Each cell ends in its own language number, so a lookup also shows which column was loaded:
    // Row("ADD", "b") holds b0 to b9, and Load(1) gives "b1".
    for (int i = 0; i < 10; ++i) row += ";" + text + std::to_string(i);
    return row + ";x\n";
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override { g_settings = &m_settings; }
    // The settings object dies with the fixture, so the global must not go on pointing at it.
    void TearDown() override { g_settings = nullptr; }

    CWorkFolder m_folder;
    CSettings m_settings;
    CScriptedMessageBoxPolicy m_boxes;
    // Declared after m_boxes and so destroyed before it: the guard is gone before the policy it
    // points to.
    CMessageBoxPolicyGuard m_guard{&m_boxes};
};

// The order is modtext.csv, text.csv, new_text.csv, then the Additional folder by name. SHARED
// therefore has mod1, text1 and new1 replaced in turn and ends as additional1, and ADD ends as b1
// because b.csv follows a.CSV. AI_EVENT is an exception: its row in text.csv does not win, and
// Lookup answers the key's own name.
TEST_F(TextTest, LaterFilesOverrideEarlierOnes) {
    m_folder.Write("config/modtext.csv", Row("MODONLY", "m") + Row("SHARED", "mod"));
    m_folder.Write("config/text.csv", Row("SHARED", "text") + Row("PLAIN", "p") + Row("AI_EVENT", "file"));
    m_folder.Write("config/new_text.csv", Row("SHARED", "new"));
    m_folder.Write("config/Additional/b.csv", Row("ADD", "b"));
    m_folder.Write("config/Additional/a.CSV", Row("ADD", "a") + Row("SHARED", "additional"));
    CText text;
    EXPECT_TRUE(text.Load(1));
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"MODONLY", "m1"}, {"SHARED", "additional1"}, {"plain", "p1"},       {"Plain", "p1"},
        {"ADD", "b1"},     {"AI_EVENT", "AI_EVENT"},  {"AI Loaded", "AI_EVENT"},
    };
    for (const Case& c : cases) EXPECT_STREQ(text.Lookup(c.key), c.text) << c.key;
    EXPECT_EQ(text.GetAdditionalFiles(), (std::vector<std::string>{"a.CSV", "b.csv"}));
}

TEST_F(TextTest, AdditionalFilesLoadInNameOrderWithoutRegardToCase) {
    // Letters compare as capitals, so "_" (between the capitals and the small letters) comes last.
    m_folder.Write("config/Additional/B.csv", Row("ADD", "b"));
    m_folder.Write("config/Additional/a.csv", Row("ADD", "a"));
    m_folder.Write("config/Additional/_c.csv", Row("ADD", "c"));
    CText text;
    text.Load(1);
    // Plain byte order would give B (66), _ (95), a (97); compared as capitals, a counts as 65 and
    // comes first.
    EXPECT_EQ(text.GetAdditionalFiles(), (std::vector<std::string>{"a.csv", "B.csv", "_c.csv"}));
    EXPECT_STREQ(text.Lookup("ADD"), "c1");
}

TEST_F(TextTest, MissingKeyAnswersTheMarkerWithoutAddingIt) {
    m_folder.Write("config/text.csv", Row("DATE", "d") + "EMPTY;;;;;;;;;;;x\n");
    CText text;
    text.Load(0);
    EXPECT_STREQ(text.Lookup("NOPE"), "UNKNOWN STRING WANTED\n");
    // The earlier Lookup must not have stored the marker under the key, or this would answer
    // false.
    EXPECT_TRUE(text.IsMissing("NOPE"));
    EXPECT_STREQ(text.Lookup("date"), "d0");
    EXPECT_STREQ(text.Lookup("EMPTY"), "");  // an empty cell is a text, not a missing key
    EXPECT_FALSE(text.IsMissing("EMPTY"));
}

// A backslash followed by n is replaced by \r\n. The pair \t stays as it is, and a backslash
// before a semicolon does not protect it, so the cell ends there. In cell 3 the first of two
// backslashes stays and the second forms the line break with the n.
TEST_F(TextTest, BackslashNBecomesALineBreakInTheChosenCell) {
    m_folder.Write("config/text.csv",
                   "MULTI;one\\ntwo;x\\ny;a\\tb\\;c\\\\nd;e\\;f;g;h;i;j;k;end\n");
    CText text;
    struct Case {
        int language;
        const char* text;
    };
    const Case cases[] = {{0, "one\r\ntwo"}, {1, "x\r\ny"}, {2, "a\\tb\\"}, {3, "c\\\r\nd"}};
    for (const Case& c : cases) {
        text.Load(c.language);
        EXPECT_STREQ(text.Lookup("MULTI"), c.text) << c.language;
    }
}

// AFTER is well formed but stands behind the #eof row, so it is not loaded.
TEST_F(TextTest, EofRowEndsTheFile) {
    m_folder.Write("config/text.csv", Row("BEFORE", "b") + "#eof;;;;;;;;;;;\n" + Row("AFTER", "a"));
    CText text;
    text.Load(0);
    EXPECT_STREQ(text.Lookup("BEFORE"), "b0");
    EXPECT_TRUE(text.IsMissing("AFTER"));
}

TEST_F(TextTest, RowsEndAtTheirOwnLineEnd) {
    m_folder.Write("config/text.csv",
                   // eleven cells, ended by the line end
                   "ELEVEN;e0;e1;e2;e3;e4;e5;e6;e7;e8;e9\n" + Row("AFTERELEVEN", "a") +
                       // an empty line, a comment and a one-character key
                       "\n" + Row("AFTEREMPTY", "b") + "# a comment\n" + Row("AFTERCOMMENT", "c") + "K;x\n" +
                       // a short row: its missing cells are empty
                       "SHORT;s0;s1\n" + Row("AFTERSHORT", "d") +
                       // a last row without a line end
                       "LAST;l0;l1;l2;l3;l4;l5;l6;l7;l8;l9");
    struct Case {
        const char* key;
        const char* language0;
        const char* language2;
    };
    const Case cases[] = {
        {"ELEVEN", "e0", "e2"},     {"AFTERELEVEN", "a0", "a2"}, {"AFTEREMPTY", "b0", "b2"},
        {"AFTERCOMMENT", "c0", "c2"}, {"SHORT", "s0", ""},       {"AFTERSHORT", "d0", "d2"},
        {"LAST", "l0", "l2"},
    };
    for (int language : {0, 2}) {
        CText text;
        text.Load(language);
        for (const Case& c : cases)
            EXPECT_STREQ(text.Lookup(c.key), language == 0 ? c.language0 : c.language2) << c.key << " " << language;
        // Its key is a single character, and the row is skipped without a report.
        EXPECT_TRUE(text.IsMissing("K"));
    }
    EXPECT_TRUE(m_boxes.GetShown().empty());
}

// A key keeps 255 characters and a cell 8191. The key passed to a query is not cut, so the 300
// characters miss while the first 255 hit. The surplus is dropped without disturbing the next row,
// as NEXT shows.
TEST_F(TextTest, OverlongKeysAndCellsAreCut) {
    const std::string longKey(300, 'K');
    const std::string longCell(9000, 'c');
    m_folder.Write("config/text.csv", Row(longKey, "k") + "LONGCELL;" + longCell + ";1;2;3;4;5;6;7;8;9;x\n" +
                                          Row("NEXT", "n"));
    CText text;
    text.Load(0);
    EXPECT_STREQ(text.Lookup(longKey.substr(0, 255).c_str()), "k0");
    EXPECT_TRUE(text.IsMissing(longKey.c_str()));
    EXPECT_EQ(std::string(text.Lookup("LONGCELL")), longCell.substr(0, 8191));
    EXPECT_STREQ(text.Lookup("NEXT"), "n0");
}

// The limit is 45 characters with the extension. A folder whose name ends in .csv is neither read
// as a table nor entered.
TEST_F(TextTest, AdditionalFilesNeedAShortCsvName) {
    const std::string longName = std::string(42, 'n') + ".csv";  // 46 characters
    const std::string fitting = std::string(41, 'f') + ".csv";   // 45 characters
    m_folder.Write("config/Additional/" + longName, Row("LONGNAME", "l"));
    m_folder.Write("config/Additional/" + fitting, Row("FITTING", "f"));
    m_folder.Write("config/Additional/notes.txt", Row("TXT", "t"));
    m_folder.Write("config/Additional/folder.csv/inner.csv", Row("INNER", "i"));
    CText text;
    text.Load(0);
    EXPECT_TRUE(text.IsMissing("LONGNAME"));
    EXPECT_TRUE(text.IsMissing("TXT"));
    EXPECT_TRUE(text.IsMissing("INNER"));
    EXPECT_STREQ(text.Lookup("FITTING"), "f0");
    EXPECT_EQ(text.GetAdditionalFiles(), std::vector<std::string>{fitting});
}

TEST_F(TextTest, BlanksInAKeyAreReportedOncePerBlankAndTheRowLoads) {
    m_folder.Write("config/text.csv", Row("TWO BLANK S", "t"));
    CText text;
    text.Load(0);
    ASSERT_EQ(m_boxes.GetShown().size(), 2u);
    EXPECT_NE(m_boxes.GetShown()[0].text.find("ERROR in language file, token 'TWO BLANK S'"), std::string::npos);
    EXPECT_STREQ(text.Lookup("TWO BLANK S"), "t0");
}

// A load of language 0 decides the flag: the texts "No" and "January" clear it and the other pairs
// set it, with case counting, as "no" shows. Language 3 leaves it alone. For language 0 the flag
// starts at the opposite of the expected value, so a load that does not write it fails.
TEST_F(TextTest, LanguageZeroDecidesTheCyrillicFlag) {
    struct Case {
        const char* no;
        const char* january;
        int language;
        uint8_t before;
        uint8_t after;
    };
    const Case cases[] = {
        {"No", "January", 0, 1, 0},  {"Nein", "Januar", 0, 0, 1}, {"no", "January", 0, 0, 1},
        {"No", "January", 3, 1, 1},  {"Nein", "Januar", 3, 0, 0},
    };
    for (const Case& c : cases) {
        m_folder.Write("config/text.csv", std::string("NO;") + c.no + ";;;;;;;;;;x\nJANUARY;" + c.january +
                                              ";;;;;;;;;;x\n");
        m_settings.SetCyrillicFlag(c.before);
        CText text;
        text.Load(c.language);
        EXPECT_EQ(m_settings.GetCyrillicFlag(), c.after) << c.no << " " << c.language;
    }
    g_settings = nullptr;  // no settings object yet: loading still works
    CText text;
    EXPECT_TRUE(text.Load(0));
}

TEST_F(TextTest, ModFolderCopyOfATableIsPreferred) {
    m_folder.Write("config/text.csv", Row("WHO", "plain"));
    m_folder.Write("MyMod/config/text.csv", Row("WHO", "mod"));
    m_folder.Write("MyMod/config/new_text.csv", Row("MODNEW", "n"));
    g_modFolder = "MyMod";
    CText text;
    text.Load(0);
    EXPECT_STREQ(text.Lookup("WHO"), "mod0");
    EXPECT_STREQ(text.Lookup("MODNEW"), "n0");
    EXPECT_TRUE(m_boxes.GetShown().empty());  // the missing plain tables are skipped quietly
}

// Load does not clear the old texts. KEEP has left the file, so it still shows k0 from language 0
// after a load of language 1.
TEST_F(TextTest, ReloadReplacesKeyByKey) {
    m_folder.Write("config/text.csv", Row("KEEP", "k"));
    CText text;
    text.Load(0);
    m_folder.Write("config/text.csv", Row("OTHER", "o"));
    text.Load(1);
    EXPECT_STREQ(text.Lookup("KEEP"), "k0");
    EXPECT_STREQ(text.Lookup("OTHER"), "o1");
}

// Dates a table back, as the tables of an installed game are: a reload may then take its rows
// from the earlier read.
void DateBack(const CWorkFolder& folder, const std::string& relative, int hours) {
    const std::filesystem::path path = folder.GetRoot() / relative;
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(hours));
}

// The first load reads the files and later ones may reuse the rows, which must not show: column,
// file order and reports have to come out as if read afresh. The languages jump about and return
// to 0, so a reuse tied to the first language loaded would fail.
TEST_F(TextTest, UnchangedTablesReloadInEveryLanguage) {
    m_folder.Write("config/text.csv", Row("GREET", "g") + Row("TWO BLANK S", "t") + "SHORT;s0;s1\n" +
                                          Row("ONLYTEXT", "o"));
    m_folder.Write("config/new_text.csv", Row("GREET", "n"));
    DateBack(m_folder, "config/text.csv", 1);
    DateBack(m_folder, "config/new_text.csv", 1);
    CText text;
    size_t reports = 0;
    for (int language : {0, 3, 1, 0, 9}) {
        SCOPED_TRACE(language);
        text.Load(language);
        const std::string n = std::to_string(language);
        EXPECT_EQ(std::string(text.Lookup("GREET")), "n" + n) << "the later file still wins";
        EXPECT_EQ(std::string(text.Lookup("ONLYTEXT")), "o" + n);
        EXPECT_EQ(std::string(text.Lookup("TWO BLANK S")), "t" + n);
        // The row holds cells for languages 0 and 1 only; in 3 and 9 the text is empty, not left
        // over from an earlier load.
        EXPECT_STREQ(text.Lookup("SHORT"), language == 0 ? "s0" : language == 1 ? "s1" : "");
        // Two blanks in one key give two reports a load, so five loads end at 10.
        reports += 2;
        EXPECT_EQ(m_boxes.GetShown().size(), reports) << "the blanks are reported on every load";
    }
    text.Store("ONLYTEXT", "stored");
    EXPECT_STREQ(text.Lookup("ONLYTEXT"), "stored");
    text.Load(2);
    EXPECT_STREQ(text.Lookup("ONLYTEXT"), "o2") << "a reload replaces a stored text";
}

// Rows read earlier may be reused only while the table is the same. Between them the cases change
// its content, date, length and path, and the last one removes it.
TEST_F(TextTest, ChangedTablesAreReadAgain) {
    struct Case {
        const char* what;
        std::function<void(CWorkFolder&)> change;
        const char* expected;
        // False leaves the first file dated now, so that its rewrite may carry the same time and
        // length and only the content differs.
        bool datedBack = true;  // the first file
    };
    const Case cases[] = {
        {"rewritten at once with the same length",
         [](CWorkFolder& folder) { folder.Write("config/text.csv", Row("WHO", "b")); }, "b2"},
        {"a new file rewritten at once, within the clock's tick",
         [](CWorkFolder& folder) { folder.Write("config/text.csv", Row("WHO", "b")); }, "b2", false},
        {"rewritten and dated back further",
         [](CWorkFolder& folder) {
             folder.Write("config/text.csv", Row("WHO", "b"));
             // Two hours back is older than the first copy, so a check for a newer date alone
             // would miss the change.
             DateBack(folder, "config/text.csv", 2);
         },
         "b2"},
        {"a longer file",
         [](CWorkFolder& folder) {
             folder.Write("config/text.csv", Row("WHO", "longer"));
             DateBack(folder, "config/text.csv", 1);
         },
         "longer2"},
        {"the mod folder's copy appears",
         [](CWorkFolder& folder) {
             folder.Write("MyMod/config/text.csv", Row("WHO", "m"));
             DateBack(folder, "MyMod/config/text.csv", 1);
             g_modFolder = "MyMod";
         },
         "m2"},
        {"removed: the key keeps its text",
         [](CWorkFolder& folder) {
             std::filesystem::remove(folder.GetRoot() / "config/text.csv");
             // The file was removed directly on disk, so remembered paths have to be dropped
             // before the next load.
             InvalidateDataPathCache();
         },
         "a2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWorkFolder folder;
        folder.Write("config/text.csv", Row("WHO", "a"));
        if (c.datedBack) DateBack(folder, "config/text.csv", 1);
        CText text;
        text.Load(2);
        ASSERT_STREQ(text.Lookup("WHO"), "a2");
        c.change(folder);
        text.Load(2);
        EXPECT_STREQ(text.Lookup("WHO"), c.expected);
    }
}

// The sample world's tables, copied so that nothing is written into data/.
class SampleTextTest : public TextTest {
protected:
    void SetUp() override {
        // The base call installs the settings object. The tables then go into the work folder, and
        // the path cache is dropped because they arrive without CWorkFolder::Write.
        TextTest::SetUp();
        std::filesystem::copy(std::filesystem::path(VQ_DATA_DIR) / "config", m_folder.GetRoot() / "config",
                              std::filesystem::copy_options::recursive);
        InvalidateDataPathCache();
    }
};

TEST_F(SampleTextTest, SampleTablesLoadInEnglish) {
    // Starts set, so that the check below proves the English texts clear it.
    m_settings.SetCyrillicFlag(1);
    CText text;
    text.Load(0);
    EXPECT_STREQ(text.Lookup("JANUARY"), "January");
    EXPECT_STREQ(text.Lookup("NO"), "No");
    EXPECT_STREQ(text.Lookup("MAYS"), "May");
    EXPECT_STREQ(text.Lookup("DATE"), "M D, Y");
    EXPECT_STREQ(text.Lookup("TIME"), "H:00 M D, Y");
    EXPECT_EQ(m_settings.GetCyrillicFlag(), 0);
    EXPECT_TRUE(m_boxes.GetShown().empty());
    for (const char* key : {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST", "SEPTEMBER",
                            "OCTOBER", "NOVEMBER", "DECEMBER", "JAN", "FEB", "MAR", "APR", "MAYS", "JUN", "JUL",
                            "AUG", "SEP", "OCT", "NOV", "DEC"})
        EXPECT_FALSE(text.IsMissing(key)) << key;
}

// Every key that the code looks up by a literal has a row in the sample tables.
TEST_F(SampleTextTest, EveryLiteralKeyLookedUpHasARow) {
    CText text;
    text.Load(0);
    std::set<std::string> missing;
    int found = 0;
    const std::filesystem::path sources = std::filesystem::path(VQ_DATA_DIR).parent_path() / "src";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sources)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        std::ifstream in(entry.path());
        // The sources are searched as plain text, so a call inside a comment counts as well.
        const std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string opening = "Lookup(\"";
        for (size_t at = code.find(opening); at != std::string::npos; at = code.find(opening, at + 1)) {
            const size_t start = at + opening.size();
            const size_t end = code.find('"', start);
            // Takes the key only when its closing quote is followed directly by the parenthesis,
            // so a literal that is joined with something else or followed by more arguments is
            // skipped.
            if (end == std::string::npos || code.compare(end, 2, "\")") != 0) continue;
            ++found;
            const std::string key = code.substr(start, end - start);
            if (text.IsMissing(key.c_str())) missing.insert(key + " (" + entry.path().filename().string() + ")");
        }
    }
    // A search that finds nothing would otherwise pass with no keys checked.
    EXPECT_GT(found, 0);
    for (const std::string& key : missing) ADD_FAILURE() << "no text row for " << key;
}

}  // namespace
