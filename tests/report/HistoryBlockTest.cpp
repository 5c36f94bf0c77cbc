/*
 * Saves the report's history as a script block, reads it back and checks the rows that survive.
 * Text goes through the same top-level reader as a saved game, which finds the report through the
 * human player, so the block is skipped when there is none. Rows also arrive from game messages,
 * but only with a built report and a running game. The reader's fail handler, the player, the game
 * and the message log are global, so tests set and restore them with care for order.
 */
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"
#include "platform/DataPath.h"
#include "report/EndOfYearReport.h"
#include "report/Page.h"
#include "persistence/Game.h"
#include "shell/GameLog.h"
#include "shell/Player.h"

#include "ReportWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct ReportBlockFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void ThrowReportBlockFailure(const std::string& report) { throw ReportBlockFailure(report); }

// The report's world with the reader's fatal errors thrown.
class HistoryBlockTest : public CReportWorld {
protected:
    HistoryBlockTest() { CScriptReader::SetFailHandler(ThrowReportBlockFailure); }
    ~HistoryBlockTest() override { CScriptReader::SetFailHandler(nullptr); }

    // Needs built pages, since it goes through the history page's list. Nodes marked removed are
    // still linked there and have to be skipped.
    std::vector<std::string> HistoryRows() {
        std::vector<std::string> rows;
        CNewListBox* list = Report().GetHistoryPage()->GetList();
        for (auto* node = list->GetHeadNode(); node; node = node->next)
            if (auto* row = dynamic_cast<CNewListBoxString*>(node->value); row && !node->removed)
                rows.push_back(row->GetFullText());
        return rows;
    }

    // The block as the saved game writes it: two line breaks, then the top-level object.
    std::string WrittenBlock() {
        {
            CScriptWriter writer;
            EXPECT_TRUE(writer.Open("block.txt"));
            writer.WriteTokenRepeated(kTokenLineEnd, 2);
            writer.WriteTopLevelObject("eyr", ReportToScript());
            EXPECT_TRUE(writer.Close());
        }
        // Binary mode keeps each "\r\n" as written, which the byte comparisons depend on.
        std::ifstream in(m_folder.GetRoot() / "block.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static void ReadText(const std::string& text) {
        CScriptReader reader;
        reader.OpenText(text, "save.vqg");
        // A result of 0 means an object was read, so the loop carries on through whatever follows
        // the report's block.
        while (reader.ReadTopLevelObject() == 0) {
        }
    }

};

TEST_F(HistoryBlockTest, TheBlockIsWrittenInTheScriptPrintersLayout) {
    struct Case {
        std::vector<const char*> rows;
        std::string block;
    };
    // No rows or three stay on one line; four are broken up, each on its own line after two tabs.
    const Case cases[] = {
        {{}, "\r\n\r\neyr = { history = { } } "},
        {{"a", "b c", "d"}, "\r\n\r\neyr = { history = { name = \"a\" name = \"b c\" name = \"d\" } } "},
        {{"a", "b", "c", "d"}, "\r\n\r\neyr = { history = { \r\n\t\tname = \"a\" \r\n\t\tname = \"b\" "
                               "\r\n\t\tname = \"c\" \r\n\t\tname = \"d\" \r\n\t\t} } "},
    };
    for (const Case& c : cases) {
        // Building again empties the history, so rows from the previous case do not leak into this
        // one.
        Report().BuildPages();
        for (const char* row : c.rows) Report().AddHistory(row);
        const std::string written = WrittenBlock();
        // Only the start is compared with the expected text; the second save below compares the
        // whole block.
        EXPECT_EQ(written.substr(0, c.block.size()), c.block) << c.rows.size();

        // Read back, the rows are the same.
        ReadText(written);
        EXPECT_EQ(HistoryRows(), std::vector<std::string>(c.rows.begin(), c.rows.end()));
        EXPECT_EQ(WrittenBlock(), written);  // load, save: the same bytes
    }
}

TEST_F(HistoryBlockTest, DoubleQuotesAreSavedAsSingleQuotesAndTheRowChangesToo) {
    Report().BuildPages();
    Report().AddHistory("He said \"no\"");
    EXPECT_NE(WrittenBlock().find("name = \"He said 'no'\""), std::string::npos);
    // Checked after writing: the row in the list holds the single quotes too, so the screen agrees
    // with the file.
    EXPECT_EQ(HistoryRows(), std::vector<std::string>{"He said 'no'"});
}

TEST_F(HistoryBlockTest, ReadingBuildsTheReportAfreshAndAcceptsYearlyValues) {
    Report().BuildPages();
    Report().AddHistory("old row");
    // The yearly lists include a comma, a negative number, one over the limit and a stray x, none
    // of which may be fatal. "old row" must disappear because reading rebuilds the pages.
    ReadText("eyr = { history = { name = \"first\" name = \"second\" } "
             "land = { GER = { 5 , -3 2000000 } ENG = { 1 x 2 } } air = { } naval = { } } name = \"after\"");
    EXPECT_TRUE(Report().IsBuilt());
    EXPECT_EQ(HistoryRows(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(HistoryBlockTest, BadKeysAreFatalThroughTheReadersHandler) {
    struct Case {
        const char* text;
        const char* message;
    };
    // One bad key at each level: a page name, a key inside the history and a country tag inside a
    // graph.
    const Case cases[] = {
        {"eyr = { pages = { } }", "unknown EYR page"},
        {"eyr = { history = { line = \"a\" } }", "unknown lhs in eyr history"},
        {"eyr = { land = { XYZZY = { 1 } } }", "unknown country tag"},
    };
    for (const Case& c : cases) {
        try {
            ReadText(c.text);
            // Reached only if the reader did not throw, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << c.text;
        } catch (const ReportBlockFailure& failure) {
            EXPECT_NE(std::string(failure.what()).find(c.message), std::string::npos) << failure.what();
        }
    }
}

TEST_F(HistoryBlockTest, AFileEndingInsideTheBlockStopsWithTheRowsRead) {
    // The texts break off after a row, among a line's values and before the history's brace. A
    // call to the fail handler would throw and fail the test.
    for (const char* text : {"eyr = { history = { name = \"a\" ", "eyr = { land = { GER = { 1 2", "eyr = { history"}) {
        ReadText(text);
        EXPECT_TRUE(Report().IsBuilt()) << text;
    }
    EXPECT_TRUE(HistoryRows().empty());  // the last text opened no history
}

TEST_F(HistoryBlockTest, WithoutAHumanPlayerTheBlockIsPassedOver) {
    m_player.reset();
    ASSERT_EQ(g_player, nullptr);
    CScriptReader reader;
    reader.OpenText("eyr = { history = { name = \"a\" } land = { XYZZY = { 1 } } } name = \"after\"", "save.vqg");
    // The unknown tag XYZZY would be fatal if the block were interpreted. The first call has to
    // skip exactly to the matching brace, or the second would not find the name.
    EXPECT_EQ(reader.ReadTopLevelObject(), 0);
    EXPECT_EQ(reader.ReadTopLevelObject(), 0);
    EXPECT_EQ(reader.GetScenarioName(), "after");
}

TEST_F(HistoryBlockTest, MessagesReachTheHistoryOnlyOnceTheReportIsBuilt) {
    EXPECT_FALSE(Report().IsBuilt());
    CVQGenericEvent started(_CVQEVT_GAME_STARTED_, CVQID());
    m_player->HandleEvent(&started);
    ASSERT_TRUE(Report().IsBuilt());
    EXPECT_TRUE(HistoryRows().empty());
    // A second start (or a saved report) does not build the pages again.
    Report().AddHistory("kept");
    m_player->HandleEvent(&started);
    EXPECT_EQ(HistoryRows(), std::vector<std::string>{"kept"});
}

TEST_F(HistoryBlockTest, GameMessagesJoinTheHistoryWhileAGameRunsWithABuiltReport) {
    ClearGameLog();
    CVQGame* savedGame = g_game;
    CVQGame game("test", 1);
    // Cleared after the local game is constructed, so that no game is running for the first
    // message whatever the pointer held before.
    g_game = nullptr;
    Report().BuildPages();
    AddGameLogEntry("before the game", 0);  // no game runs
    g_game = &game;
    AddGameLogEntry("during the game", 0);
    EXPECT_EQ(HistoryRows(), std::vector<std::string>{"during the game"});
    // The pointer is put back before the local game goes out of scope, and the log is emptied so
    // that later tests do not see these messages.
    g_game = savedGame;
    ClearGameLog();
}

}  // namespace
