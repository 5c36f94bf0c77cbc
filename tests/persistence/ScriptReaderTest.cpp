/*
 * Feeds short script texts to CScriptReader and checks what comes back: the answers of
 * ReadAssignment, the kinds of the value tokens, and the number, list and date readers built on
 * them. The answers steer the reading: 1 means a key and value are ready, 0 that a "}" stands
 * next, -1 that the text has ended and -2 that no pair could be made. A reader is opened on a text
 * before each use, and the texts of list and date blocks begin after their "{". Failures go
 * through one handler shared by all readers, which some tests replace with a throwing one.
 */
#include "persistence/ScriptReader.h"

#include "core/GameDate.h"
#include "core/Identity.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class ScriptReaderTest : public ::testing::Test {
protected:
    void SetUp() override { BuildKeywordMap(); }
    // The handler belongs to the class, not to a reader, so one left behind would still be called
    // by readers in later tests of the same process.
    void TearDown() override { CScriptReader::SetFailHandler(nullptr); }
};

// One recorded answer. Key and value stay blank for answers other than 1, so that comparing whole
// steps does not pick up texts left from an earlier pair.
struct Step {
    int answer;
    std::string key;    // for answer 1
    std::string value;  // for answer 1
    bool operator==(const Step&) const = default;
};

const Step kEnd{-1, "", ""};
// A key that is not followed by "=".
const Step kNoEquals{-2, "", ""};
// The "}" is only reported: it is still the next token of the stream.
const Step kClose{0, "", ""};

// GoogleTest prints the steps with this when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Step& step) {
    return out << "{" << step.answer << ", " << step.key << ", " << step.value << "}";
}

// The answers of ReadAssignment until the end of the file, consuming each "}" that it leaves
// (as a block reader does). Bounded, so that a reader that makes no progress fails the test.
std::vector<Step> ReadAll(const std::string& text) {
    CScriptReader reader;
    reader.OpenText(text, "test.txt");
    std::vector<Step> steps;
    for (int guard = 0; guard < 100; ++guard) {
        const int answer = reader.ReadAssignment();
        if (answer == 1)
            steps.push_back({1, reader.GetKey().GetText(), reader.GetValue().GetText()});
        else
            steps.push_back({answer, "", ""});
        if (answer == -1) break;
        // Without this the same "}" would be answered until the guard runs out. A -2 needs no such
        // help, because the reader has moved on by itself.
        if (answer == 0) reader.GetStream().Next();
    }
    return steps;
}

// A key without "=" costs the token after it too: "a b = 1" answers -2 twice and then -1, so "b =
// 1" is not read as a pair. A text that ends inside a pair, such as "a =", answers -1 and not -2.
TEST_F(ScriptReaderTest, ReadAssignmentAnswers) {
    const struct Case {
        const char* name;
        const char* input;
        std::vector<Step> steps;
    } kCases[] = {
        {"one pair", "a = 1", {{1, "a", "1"}, kEnd}},
        {"value at the very end", "tag = GER", {{1, "tag", "GER"}, kEnd}},
        {"block", "a = { b = 2 } c = 3", {{1, "a", "{"}, {1, "b", "2"}, kClose, {1, "c", "3"}, kEnd}},
        {"quoted value", "name = \"New Land\"", {{1, "name", "New Land"}, kEnd}},
        {"key without =", "a b = 1", {kNoEquals, kNoEquals, kEnd}},
        {"= missing at the end", "a", {kEnd}},
        {"value missing at the end", "a =", {kEnd}},
        {"closing brace first", "} a = 1", {kClose, {1, "a", "1"}, kEnd}},
        {"empty file", "", {kEnd}},
        {"comments between", "a # note\n= # more\n 5", {{1, "a", "5"}, kEnd}},
    };
    for (const Case& c : kCases) EXPECT_EQ(ReadAll(c.input), c.steps) << c.name;
}

// A quoted text comes back as a plain word, while an unquoted yes keeps its keyword id. An opening
// brace counts as a value, so "x = {" answers 1 and the block's content is read by the calls that
// follow.
TEST_F(ScriptReaderTest, ValueTokenKeepsItsKind) {
    CScriptReader reader;
    reader.OpenText("x = { } type = 12 name = \"a\" option = yes", "test.txt");
    ASSERT_EQ(reader.ReadAssignment(), 1);
    EXPECT_EQ(reader.GetKey().GetId(), kKeywordX);
    EXPECT_EQ(reader.GetEquals().GetId(), kTokenEquals);
    EXPECT_EQ(reader.GetValue().GetId(), kTokenOpenBrace);
    ASSERT_EQ(reader.ReadAssignment(), 0);
    EXPECT_TRUE(reader.GetStream().Peek().Is(kTokenCloseBrace));
    reader.GetStream().Next();
    ASSERT_EQ(reader.ReadAssignment(), 1);
    EXPECT_EQ(reader.GetValue().GetId(), kTokenNumber);
    ASSERT_EQ(reader.ReadAssignment(), 1);
    EXPECT_EQ(reader.GetValue().GetId(), kTokenWord);
    ASSERT_EQ(reader.ReadAssignment(), 1);
    EXPECT_EQ(reader.GetValue().GetId(), kKeywordYes);
}

// Conversion takes the number at the front and ignores the rest: "4-5" gives 4, and a text without
// a number gives 0. Values out of range stop at the limit of the type, so "1e400" is the largest
// float, but 1 as an integer, where reading ends at the "e".
TEST_F(ScriptReaderTest, ConvertsValueTexts) {
    const struct {
        const char* text;
        // The table writes the lowest value as -2147483647 - 1 because 2147483648 does not fit an
        // int.
        int32_t integer;
        float number;
    } kCases[] = {{"12", 12, 12.0f},         {"-12.5", -12, -12.5f},  {"4-5", 4, 4.0f},
                  {"word", 0, 0.0f},         {"", 0, 0.0f},           {"99999999999", 2147483647, 99999999999.0f},
                  {"-99999999999", -2147483647 - 1, -99999999999.0f}, {"1e400", 1, 3.40282347e38f},
                  {"nan", 0, 0.0f}};
    for (const auto& c : kCases) {
        EXPECT_EQ(ParseScriptInt(c.text), c.integer) << c.text;
        EXPECT_EQ(ParseScriptFloat(c.text), c.number) << c.text;
    }
}

// A type of its own, so that the tests catch only what the handler threw.
struct FailReport : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throwing leaves Fail before it can end the program, which lets a test look at the report.
[[noreturn]] void ThrowReport(const std::string& report) { throw FailReport(report); }

TEST_F(ScriptReaderTest, FailReportsKeyValueLineAndFile) {
    CScriptReader::SetFailHandler(ThrowReport);
    CScriptReader reader;
    reader.OpenText("colour = blue", "db\\rules.txt");
    // The report quotes the last pair read, so a pair has to be read before Fail.
    ASSERT_EQ(reader.ReadAssignment(), 1);
    try {
        reader.Fail("Unexpected field");
        FAIL() << "Fail returned";
    } catch (const FailReport& report) {
        EXPECT_STREQ(report.what(), "ERROR : (Unexpected field) 'colour = blue' Line = 1 file = db\\rules.txt");
    }
}

// Each token is cut at 511 characters. The quoted pair then takes 1 + 511 + 3 + 511 + 1 = 1027
// characters, which leaves at most 172 for the message, line and file name.
TEST_F(ScriptReaderTest, FailReportIsBoundedForLongTokens) {
    CScriptReader::SetFailHandler(ThrowReport);
    CScriptReader reader;
    reader.OpenText(std::string(5000, 'k') + " = \"" + std::string(5000, 'v') + "\"", "x.txt");
    ASSERT_EQ(reader.ReadAssignment(), 1);
    try {
        reader.Fail("Illegal Argument");
        FAIL() << "Fail returned";
    } catch (const FailReport& report) {
        const std::string text = report.what();
        EXPECT_NE(text.find("'" + std::string(511, 'k') + " = " + std::string(511, 'v') + "'"), std::string::npos);
        EXPECT_LT(text.size(), 1200u);
    }
}

// A bad data file stops the program, and the exit status says it failed.
TEST_F(ScriptReaderTest, FailEndsTheProgramWithFailureStatus) {
    // The child process starts the test program afresh and runs only this test, instead of going
    // on from a fork of the current state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CScriptReader reader;
            reader.OpenText("sprite = {", "gfx\\map\\units\\x.spr");
            reader.ReadAssignment();
            reader.Fail("No left curly");
        },
        ::testing::ExitedWithCode(1), "");
}

}  // namespace

namespace {

// The list readers take the numbers up to the "}" and leave the reader after it.
TEST_F(ScriptReaderTest, IntListsSkipCommasAndKeepOneZero) {
    // What each list reader makes of the same text. ReadIntList drops a zero when the list already
    // has one, so "0 5 0 7" becomes 0, 5, 7; ReadIntListPlain keeps both zeros.
    struct Case {
        const char* text;
        std::vector<int> once;
        std::vector<int> plain;
    };
    const Case cases[] = {
        {"} x = 1", {}, {}},
        {"0 5 0 7 } x = 1", {0, 5, 7}, {0, 5, 0, 7}},
        {"1, 2, 3 } x = 1", {1, 2, 3}, {1, 2, 3}},
        {"4 word 5 } x = 1", {4, 5}, {4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CScriptReader reader;
        std::vector<int> once;
        reader.OpenText(c.text, "list.txt");
        EXPECT_EQ(reader.ReadIntList(once), 0);
        EXPECT_EQ(once, c.once);
        EXPECT_EQ(reader.ReadAssignment(), 1);
        EXPECT_STREQ(reader.GetKey().GetText(), "x");
        std::vector<int> plain;
        reader.OpenText(c.text, "list.txt");
        reader.ReadIntListPlain(plain);
        EXPECT_EQ(plain, c.plain);
    }
    CScriptReader reader;
    std::vector<int> list;
    // A text that ends without "}" still yields the numbers read so far.
    reader.OpenText("1 2", "cut.txt");
    reader.ReadIntList(list);
    EXPECT_EQ(list, (std::vector<int>{1, 2}));
}

TEST_F(ScriptReaderTest, FloatArraysStopAtTheirCapacity) {
    struct Case {
        const char* text;
        std::vector<float> stored;  // the array of three after reading, from {9, 9, 9}
    };
    const Case cases[] = {
        {"} x = 1", {9, 9, 9}},
        {"1.5, -2 } x = 1", {1.5f, -2, 9}},
        {"1 word 2 3 4 5 } x = 1", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CScriptReader reader;
        // The nines mark places that the reader did not write. Numbers beyond the third are read
        // but not stored, so "1 word 2 3 4 5" leaves 1, 2, 3.
        std::vector<float> array(3, 9.0f);
        reader.OpenText(c.text, "floats.txt");
        EXPECT_EQ(reader.ReadFloatArray(array.data(), array.size()), 0);
        EXPECT_EQ(array, c.stored);
        ASSERT_EQ(reader.ReadAssignment(), 1);  // the list's "}" was consumed
        EXPECT_STREQ(reader.GetKey().GetText(), "x");
    }
}

// A word or a negative number breaks the list with -2, but the ids before it are kept. Skipping
// the rest counts nested braces: in "101 -5 { 3 } 4 } x = 1" the brace after 3 does not end the
// list, and x is the next key.
TEST_F(ScriptReaderTest, IdListsEndAtAWordOrANegativeNumber) {
    struct Case {
        const char* text;
        int answer;
        std::vector<CVQID> ids;
        // Null when the text is used up, where ReadAssignment must answer -1.
        const char* next;  // the key ReadAssignment finds next
    };
    const Case cases[] = {
        {"101, 102 } x = 1", 0, {{17, 101}, {17, 102}}, "x"},
        {"} x = 1", 0, {}, "x"},
        // The rest of a broken list is passed over: its numbers are never taken for keys.
        {"101 word 102 } x = 1", -2, {{17, 101}}, "x"},
        {"101 -5 { 3 } 4 } x = 1", -2, {{17, 101}}, "x"},
        {"7", 0, {{17, 7}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CScriptReader reader;
        std::vector<CVQID> ids;
        reader.OpenText(c.text, "ids.txt");
        EXPECT_EQ(reader.ReadIdList(kIdTypeTechnology, ids), c.answer);
        EXPECT_EQ(ids, c.ids);
        const int next = reader.ReadAssignment();
        if (!c.next) {
            EXPECT_EQ(next, -1);
            continue;
        }
        if (std::string(c.next) == "}") {
            EXPECT_EQ(next, 0);
            continue;
        }
        EXPECT_STREQ(reader.GetKey().GetText(), c.next);
    }
}

// Months and days count from 0, so march is 2 and the highest day is 29. A field that is absent,
// lacks its "=" or holds a word keeps the value the date had before.
TEST_F(ScriptReaderTest, DateBlocksClampTheirFieldsAndKeepWhatIsNotGiven) {
    struct Case {
        const char* text;
        int year, month, day, hour;
    };
    const Case cases[] = {
        {"year = 1936 month = march day = 31 hour = 25 }", 1936, 2, 29, 23},
        {"year = 1940 }", 1940, 5, 7, 9},
        {"month = 14 day = word hour = 24 }", 1939, 11, 7, 23},
        {"month = -1 }", 1939, 11, 7, 9},
        {"year = 1941 day 3 hour = 2 }", 1941, 5, 7, 2},
        {"year = 1942 ", 1942, 5, 7, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The arguments are hour, day, month and year.
        CGameDate date(9, 7, 5, 1939);
        CScriptReader reader;
        reader.OpenText(c.text, "date.txt");
        EXPECT_EQ(date.Read(reader), 0);
        EXPECT_EQ(date.GetYear(), c.year);
        EXPECT_EQ(date.GetMonth(), c.month);
        EXPECT_EQ(date.GetDay(), c.day);
        EXPECT_EQ(date.GetHour(), c.hour);
        // The calendar has 12 months of 30 days: 720 hours a month and 8640 a year.
        EXPECT_EQ(date.GetTotalHours(), c.hour + 24 * c.day + 720 * c.month + 8640 * c.year);
    }
    CGameDate date;
    CScriptReader reader;
    reader.OpenText("year = 1936 month = march day = 31 hour = 25 }", "date.txt");
    date.Read(reader);
    // 8640 * 1936 + 720 * 2 + 24 * 29 + 23 = 16729199 hours, which is 697049 whole days.
    EXPECT_EQ(date.GetTotalHours(), 16729199);
    EXPECT_EQ(date.GetTotalDays(), 697049);

    // An unknown field is an error in a date block and is not skipped.
    CScriptReader::SetFailHandler([](const std::string& report) { throw std::runtime_error(report); });
    reader.OpenText("minute = 3 }", "date.txt");
    try {
        date.Read(reader);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Date : Unexpected field"), std::string::npos);
    }
}

TEST_F(ScriptReaderTest, StrayClosingBracesAreConsumedAtTheTopLevel) {
    CScriptReader reader;
    reader.OpenText("} } a = 1 }", "top.txt");
    std::vector<std::string> keys;
    for (int guard = 0; guard < 10; ++guard) {
        if (reader.ReadAssignment() == 1) {
            keys.emplace_back(reader.GetKey().GetText());
            continue;
        }
        // EndsTopLevel has to take the stray "}" itself, as nothing else in this loop does. The
        // text gives 0, 0, 1, 0 and then -1, where it answers true.
        if (reader.EndsTopLevel()) break;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"a"}));
    EXPECT_EQ(reader.ReadAssignment(), -1);
}

}  // namespace
