#include "persistence/ScriptReader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class ScriptReaderTest : public ::testing::Test {
protected:
    void SetUp() override { BuildKeywordMap(); }
    void TearDown() override { CScriptReader::SetFailHandler(nullptr); }
};

struct Step {
    int answer;
    std::string key;    // for answer 1
    std::string value;  // for answer 1
    bool operator==(const Step&) const = default;
};

const Step kEnd{-1, "", ""};
const Step kNoEquals{-2, "", ""};
const Step kClose{0, "", ""};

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
        if (answer == 0) reader.GetStream().Next();
    }
    return steps;
}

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

TEST_F(ScriptReaderTest, ConvertsValueTexts) {
    const struct {
        const char* text;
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

struct FailReport : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void ThrowReport(const std::string& report) { throw FailReport(report); }

TEST_F(ScriptReaderTest, FailReportsKeyValueLineAndFile) {
    CScriptReader::SetFailHandler(ThrowReport);
    CScriptReader reader;
    reader.OpenText("colour = blue", "db\\rules.txt");
    ASSERT_EQ(reader.ReadAssignment(), 1);
    try {
        reader.Fail("Unexpected field");
        FAIL() << "Fail returned";
    } catch (const FailReport& report) {
        EXPECT_STREQ(report.what(), "ERROR : (Unexpected field) 'colour = blue' Line = 1 file = db\\rules.txt");
    }
}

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
