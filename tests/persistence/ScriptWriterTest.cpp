/*
 * Writes script tokens and objects to files below a temporary data root and compares the bytes
 * that arrive on disk. Output goes to a temporary file beside the target, and only a successful
 * Close puts it in the target's place. For this reason the tests close the writer before they read
 * a finished file. Write calls answer 0 when they succeed and -2 when no file is open.
 */
#include "persistence/ScriptWriter.h"

#include "core/ScriptTree.h"
#include "platform/DataPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ScriptWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildKeywordMap();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id keep tests that run at the same time out of each other's
        // folders.
        m_root = fs::temp_directory_path() / (std::string("vq_writer_") + info->name() + "_" + std::to_string(getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "scenarios" / "save games");
        SetDataRoot(m_root);
    }
    void TearDown() override {
        // The data root is shared by the whole process, so it must not go on naming the folder
        // removed next.
        SetDataRoot({});
        fs::remove_all(m_root);
    }
    std::string Contents(const fs::path& relative) {
        // Binary, so that the "\r\n" line ends are compared as they were written.
        std::ifstream in(m_root / relative, std::ios::binary);
        // Tells a file that is not there from an empty one.
        if (!in) return "<missing>";
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path m_root;
};

// The blank keeps numbers, keywords and signs apart. Words and quotes get none, since it would
// become part of a quoted text. Each "\n" is written as "\r\n", also inside a word.
TEST_F(ScriptWriterTest, WriteTokenAddsABlankExceptAfterTextAndWhiteSpace) {
    const struct {
        int32_t id;
        const char* text;
        const char* printed;
    } kCases[] = {
        {kTokenEquals, "=", "= "},     {kTokenOpenBrace, "{", "{ "},   {kTokenNumber, "12", "12 "},
        {kKeywordName, "name", "name "}, {kTokenQuote, "\"", "\""},    {kTokenWord, "Foo", "Foo"},
        {kTokenLineEnd, "\n", "\r\n"}, {kTokenTab, "\t", "\t"},       {kTokenBlank, " ", " "},
        {kTokenWord, "two\nlines", "two\r\nlines"}, {kTokenFloat, "2.5000", "2.5000 "}, {kTokenBool, "no", "no "},
    };
    for (const auto& c : kCases) {
        CScriptWriter writer;
        ASSERT_TRUE(writer.Open("out.txt"));
        CToken token;
        token.Set(c.id, c.text);
        EXPECT_EQ(writer.WriteToken(token), 0);
        ASSERT_TRUE(writer.Close());
        EXPECT_EQ(Contents("out.txt"), c.printed) << c.id;
    }
}

// A token given by id and text prints as the token made of them would: cut at 511 characters.
TEST_F(ScriptWriterTest, TokenGivenByIdAndTextPrintsAsTheToken) {
    CScriptWriter writer;
    ASSERT_TRUE(writer.Open("out.txt"));
    EXPECT_EQ(writer.WriteToken(kTokenWord, std::string(600, 'w')), 0);
    EXPECT_EQ(writer.WriteToken(kTokenNumber, "7"), 0);
    ASSERT_TRUE(writer.Close());
    // No blank follows the cut word, so the 7 stands directly behind it.
    EXPECT_EQ(Contents("out.txt"), std::string(511, 'w') + "7 ");
}

TEST_F(ScriptWriterTest, WriteTokenRepeatedPrintsTheIdsText) {
    CScriptWriter writer;
    ASSERT_TRUE(writer.Open("out.txt"));
    EXPECT_EQ(writer.WriteTokenRepeated(kTokenLineEnd, 2), 0);
    EXPECT_EQ(writer.WriteTokenRepeated(kTokenTab, 3), 0);
    // The text comes from the id alone: 12 is the id of the keyword convoy.
    EXPECT_EQ(writer.WriteTokenRepeated(12, 2), 0);
    EXPECT_EQ(writer.WriteTokenRepeated(kTokenCloseBrace, 1), 0);
    // A count of zero writes nothing and still succeeds.
    EXPECT_EQ(writer.WriteTokenRepeated(kTokenOpenBrace, 0), 0);
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(Contents("out.txt"), "\r\n\r\n\t\t\tconvoy convoy } ");
}

TEST_F(ScriptWriterTest, WithoutAFileEveryWriteFails) {
    CScriptWriter writer;
    CToken token;
    token.Set(kTokenEquals, "=");
    EXPECT_EQ(writer.WriteToken(token), -2);
    EXPECT_EQ(writer.WriteTokenRepeated(kTokenLineEnd, 1), -2);
    EXPECT_FALSE(writer.Close());

    // Open does not create missing folders, and after it fails the writer behaves as if it had
    // never been opened.
    EXPECT_FALSE(writer.Open("no such folder\\out.txt"));
    EXPECT_EQ(writer.WriteToken(token), -2);
}

// An existing save survives until the new one is complete. A writer destroyed without Close
// removes its temporary file and leaves the old content alone.
TEST_F(ScriptWriterTest, FileIsReplacedOnlyByACompleteWrite) {
    std::ofstream(m_root / "scenarios" / "save games" / "game.vqg") << "old game";
    {
        CScriptWriter writer;
        ASSERT_TRUE(writer.Open("scenarios\\save games\\game.vqg"));
        EXPECT_EQ(writer.WriteTopLevelObject(kKeywordName, new CLString("New")), 0);
        EXPECT_EQ(Contents("scenarios/save games/game.vqg"), "old game");  // not yet replaced
        // The writer is dropped without Close, as after a failure.
    }
    EXPECT_EQ(Contents("scenarios/save games/game.vqg"), "old game");
    EXPECT_FALSE(fs::exists(m_root / "scenarios" / "save games" / "game.vqg.tmp"));

    CScriptWriter writer;
    // The folder is spelled in another case than on disk and must still be found, also where file
    // names are case-sensitive.
    ASSERT_TRUE(writer.Open("Scenarios\\Save Games\\game.vqg"));
    EXPECT_EQ(writer.WriteTopLevelObject(kKeywordName, new CLString("New")), 0);
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(Contents("scenarios/save games/game.vqg"), "name = \"New\" ");
    EXPECT_FALSE(fs::exists(m_root / "scenarios" / "save games" / "game.vqg.tmp"));
}

// Opening and writing succeed because they touch only the temporary file. The folder blocks the
// final replacement, so the failure first shows in the answer of Close, which callers therefore
// have to check.
TEST_F(ScriptWriterTest, FailedReplaceIsReportedAndLeavesNoTemporaryFile) {
    fs::create_directories(m_root / "scenarios" / "save games" / "taken.vqg");  // a folder in the way
    CScriptWriter writer;
    ASSERT_TRUE(writer.Open("scenarios\\save games\\taken.vqg"));
    EXPECT_EQ(writer.WriteTopLevelObject(kKeywordName, new CLString("New")), 0);
    EXPECT_FALSE(writer.Close());
    EXPECT_TRUE(fs::is_directory(m_root / "scenarios" / "save games" / "taken.vqg"));
    EXPECT_FALSE(fs::exists(m_root / "scenarios" / "save games" / "taken.vqg.tmp"));
}

}  // namespace
