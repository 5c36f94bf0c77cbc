/*
 * Checks the error boxes, the log files and the points at which an error ends the program. Message
 * boxes are answered from a script and the program end is only recorded, so each test can read
 * afterwards which boxes were shown, which lines were written and how often an end was asked for.
 * The box counter, the log files and the installed handlers are shared by the whole process, so
 * the fixture sets them up before each test, and a test that needs a fresh file closes or reopens
 * it.
 */
#include "core/Diagnostics.h"

#include "WorkFolder.h"
#include "platform/MessageBox.h"
#include "platform/ProcessControl.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using R = EMessageBoxResult;

// Global because the handler in SetUp is a lambda without captures and can reach nothing else.
std::vector<int> g_endCodes;

// A line end at the very end of the text adds no empty entry, so the size is the number of lines
// written.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A temporary working folder, the scripted boxes and a recorded (not real) program end.
class DiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_endCodes.clear();
        // Unlike a real program end this handler returns, so the code under test runs on after an
        // abort. The tests rely on that to see that no row is written then.
        m_previousEnd = SetEndProgramHandler([](int code) { g_endCodes.push_back(code); });
        m_previousSource = SetErrorStampDateSource(nullptr);
        ResetParsingErrorBoxCount();
        OpenParsingErrorLog();
    }
    void TearDown() override {
        SetEndProgramHandler(m_previousEnd);
        SetErrorStampDateSource(m_previousSource);
        ResetParsingErrorBoxCount();
    }
    std::vector<std::string> Rows() const { return Lines(m_folder.Read("ParsingErrors.csv")); }

    CWorkFolder m_folder;
    CScriptedMessageBoxPolicy m_boxes;
    // Declared after m_boxes so that it is destroyed first; the policy must not go away while the
    // guard still has it installed.
    CMessageBoxPolicyGuard m_guard{&m_boxes};
    EndProgramHandler m_previousEnd = nullptr;
    ErrorStampDateSource m_previousSource = nullptr;
};

TEST_F(DiagnosticsTest, FirstTenParsingErrorsAreBoxedThenOnlyWritten) {
    for (int i = 1; i <= 12; ++i) {
        const std::string message = "bad value " + std::to_string(i);
        ReportParsingError(message.c_str(), "x = y", "db\\units.txt", std::to_string(i).c_str());
    }
    const auto& shown = m_boxes.GetShown();
    // Twelve errors give eleven boxes: ten questions and one notice that further errors are only
    // written. All twelve still reach the table, which has 13 rows with its header.
    ASSERT_EQ(shown.size(), 11u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(shown[static_cast<size_t>(i)].title, "Parsing Error");
        EXPECT_EQ(shown[static_cast<size_t>(i)].buttons, EMessageBoxButtons::AbortRetryIgnore);
        EXPECT_EQ(shown[static_cast<size_t>(i)].defaultButton, 2);
    }
    EXPECT_EQ(shown[0].text,
              "bad value 1 x = y\nin file: db\\units.txt\nline 1\n\nDo you still want to continue?");
    EXPECT_EQ(shown[10].title, "Information");
    EXPECT_EQ(shown[10].buttons, EMessageBoxButtons::OkCancel);
    EXPECT_EQ(shown[10].text,
              "More than 10 parsing errors have been encountered.\nAll further errors will be written into "
              "ParsingErrors.csv");
    // The count stops at ten and does not follow the number of errors.
    EXPECT_EQ(GetParsingErrorBoxCount(), 10);

    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[0], "File\tLine\tMessage\tExpression");
    EXPECT_EQ(rows[1], "db\\units.txt\t1\tbad value 1\tx = y");
    EXPECT_EQ(rows[12], "db\\units.txt\t12\tbad value 12\tx = y");
    EXPECT_EQ(Lines(m_folder.Read("Error.txt")).size(), 12u);
    EXPECT_TRUE(g_endCodes.empty());
}

TEST_F(DiagnosticsTest, AbortEndsWithoutARowAndRetryGoesOnAsIgnore) {
    m_boxes.QueueAnswer(R::Abort);
    ReportParsingError("first", "e", "f.txt", "3");
    EXPECT_EQ(g_endCodes.size(), 1u);
    EXPECT_EQ(Rows().size(), 1u);  // the header only
    // An aborted error does not use up one of the ten boxes.
    EXPECT_EQ(GetParsingErrorBoxCount(), 0);

    m_boxes.QueueAnswer(R::Retry);
    ReportParsingError("second", "e", "f.txt", "4");
    EXPECT_EQ(g_endCodes.size(), 1u);
    EXPECT_EQ(GetParsingErrorBoxCount(), 1);
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows()[1], "f.txt\t4\tsecond\te");
}

TEST_F(DiagnosticsTest, CancelAfterTheTenthBoxEndsWithoutItsRow) {
    for (int i = 0; i < 10; ++i) m_boxes.QueueAnswer(R::Ignore);
    // This answers the notice that follows the tenth question. The tenth error's row would be
    // written only after it, so the table ends with the header and nine rows.
    m_boxes.QueueAnswer(R::Cancel);
    for (int i = 0; i < 10; ++i) ReportParsingError("m", "e", "f", "1");
    EXPECT_EQ(g_endCodes.size(), 1u);
    EXPECT_EQ(Rows().size(), 10u);  // header and the first nine
}

// An error the program cannot go on from asks nothing: one OK button, the line in Error.txt.
TEST_F(DiagnosticsTest, FatalErrorLogsAndAsksNothing) {
    g_endCodes.clear();
    ShowFatalError("ERROR : (No left curly) 'a = b' Line = 3 file = x.txt");
    ASSERT_EQ(m_boxes.GetShown().size(), 1u);
    const SMessageBox& box = m_boxes.GetShown()[0];
    EXPECT_EQ(box.title, "Critical error!");
    EXPECT_EQ(box.text, "\n---  ERROR : (No left curly) 'a = b' Line = 3 file = x.txt  ---");
    EXPECT_EQ(box.buttons, EMessageBoxButtons::Ok);
    // The function only reports; it does not end the program itself.
    EXPECT_TRUE(g_endCodes.empty());
    EXPECT_EQ(Lines(m_folder.Read("Error.txt")),
              std::vector<std::string>{"ERROR : (No left curly) 'a = b' Line = 3 file = x.txt"});
}

TEST_F(DiagnosticsTest, CriticalErrorLogsAndAsksAbortRetryIgnore) {
    struct Case {
        R answer;
        size_t ends;
    };
    const Case cases[] = {{R::Ignore, 0}, {R::Retry, 0}, {R::Abort, 1}};
    for (const Case& c : cases) {
        g_endCodes.clear();
        m_boxes.ClearShown();
        m_boxes.QueueAnswer(c.answer);
        // The result is 1 for every answer, so a caller cannot learn the choice from it; an abort
        // shows only in the recorded end.
        EXPECT_EQ(ShowCriticalError("Could not load %s (%d)", "gfx\\a.bmp", 7), 1);
        EXPECT_EQ(g_endCodes.size(), c.ends);
        ASSERT_EQ(m_boxes.GetShown().size(), 1u);
        const SMessageBox& box = m_boxes.GetShown()[0];
        EXPECT_EQ(box.title, "Critical error!");
        EXPECT_EQ(box.text, "\n---  Could not load gfx\\a.bmp (7)  ---\nDo you still want to continue?");
        EXPECT_EQ(box.buttons, EMessageBoxButtons::AbortRetryIgnore);
        EXPECT_EQ(box.defaultButton, 2);
    }
    // The file is not emptied between the cases, so it holds one line for each.
    EXPECT_EQ(Lines(m_folder.Read("Error.txt")),
              std::vector<std::string>(3, "Could not load gfx\\a.bmp (7)"));
}

bool g_clockExists = false;
SErrorStampDate g_clockDate;

bool FakeClock(SErrorStampDate& date) {
    // The date is filled in even when the clock does not exist. The second case thus shows that
    // the result, and not the date, decides whether a line is stamped.
    date = g_clockDate;
    return g_clockExists;
}

TEST_F(DiagnosticsTest, ErrorLineIsStampedWithTheGameDateOnceTheClockExists) {
    struct Case {
        bool installed;
        bool exists;
        SErrorStampDate date;
        const char* line;
    };
    const Case cases[] = {
        {false, false, {}, "message"},
        {true, false, {1936, 0, 0, 0}, "message"},
        {true, true, {1936, 0, 0, 0}, "1936-00-00  0:00: message"},
        {true, true, {1941, 11, 6, 13}, "1941-11-06 13:00: message"},
    };
    for (const Case& c : cases) {
        // Closed first, so that the next LogError opens the emptied file instead of writing on
        // through the old handle. The hour is padded with a space, not a zero: 0 gives two spaces
        // before 0:00, and 13 gives one before 13:00.
        CloseLogFiles();
        m_folder.Write("Error.txt", "");
        g_clockExists = c.exists;
        g_clockDate = c.date;
        SetErrorStampDateSource(c.installed ? FakeClock : nullptr);
        LogError("%s", "message");
        EXPECT_EQ(m_folder.Read("Error.txt"), std::string(c.line) + "\n");
    }
}

TEST_F(DiagnosticsTest, PercentSignsPassUnchanged) {
    // These would be read as format directives if any step used the text as a format string; %n
    // would even write to memory. It must arrive unchanged in both boxes, the log and the table.
    const char* message = "100% sure %d %s %n";
    ShowCriticalError("%s", message);
    ReportParsingError(message, "50%", "a%sb.txt", "%d");
    ASSERT_EQ(m_boxes.GetShown().size(), 2u);
    EXPECT_NE(m_boxes.GetShown()[0].text.find(message), std::string::npos);
    // The message takes 18 characters, the space and 50% four more, then come the line end and the
    // first letter of the file line: 24 in all.
    EXPECT_EQ(m_boxes.GetShown()[1].text.substr(0, 24), "100% sure %d %s %n 50%\ni");
    EXPECT_EQ(Lines(m_folder.Read("Error.txt")), (std::vector<std::string>{message, message}));
    EXPECT_EQ(Rows()[1], std::string("a%sb.txt\t%d\t") + message + "\t50%");
}

TEST_F(DiagnosticsTest, OverlongCriticalMessageIsCut) {
    const std::string message(3000, 'a');
    ShowCriticalError("%s", message.c_str());
    // One place of the buffer size goes to the closing zero. The box and the log must both show
    // the same cut text.
    const std::string cut(kCriticalErrorMessageSize - 1, 'a');
    EXPECT_EQ(m_folder.Read("Error.txt"), cut + "\n");
    ASSERT_EQ(m_boxes.GetShown().size(), 1u);
    EXPECT_EQ(m_boxes.GetShown()[0].text, "\n---  " + cut + "  ---\nDo you still want to continue?");
}

// A clock is installed, yet the net log gets neither a stamp nor an added line end; the caller
// supplies both. Closing the logs loses nothing, as the next call goes on at the end of the file.
TEST_F(DiagnosticsTest, NetLogAppendsTextUnchanged) {
    g_clockExists = true;
    g_clockDate = {1936, 0, 0, 0};
    SetErrorStampDateSource(FakeClock);
    LogNet("%d-%02d-%02d-%02d : Sending %d (%s)\n", 1936, 1, 2, 3, 42, "TICK");
    LogNet("%s", "no line end");
    EXPECT_EQ(m_folder.Read("netlog.txt"), "1936-01-02-03 : Sending 42 (TICK)\nno line end");
    CloseLogFiles();
    LogNet("%s", "!");  // reopened for appending
    EXPECT_EQ(m_folder.Read("netlog.txt"), "1936-01-02-03 : Sending 42 (TICK)\nno line end!");
}

TEST_F(DiagnosticsTest, ParsingErrorTableIsEmptiedWhenOpened) {
    m_boxes.QueueAnswer(R::Ignore);
    ReportParsingError("m", "e", "f", "1");
    EXPECT_EQ(Rows().size(), 2u);
    // Opening starts the table again with just its header, so rows of an earlier run do not stay.
    OpenParsingErrorLog();
    EXPECT_EQ(Rows(), std::vector<std::string>{"File\tLine\tMessage\tExpression"});
    CloseParsingErrorLog();
    WriteParsingErrorRow("m", "e", "f", "1");  // after the close rows are dropped
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(DiagnosticsTest, StreamFailureBoxOffersAbortRetryIgnore) {
    // The same title and abort rule as a parsing error, but the text is shown as given, with no
    // question added.
    m_boxes.QueueAnswer(R::Abort);
    ShowStreamFailure("disk full");
    ASSERT_EQ(m_boxes.GetShown().size(), 1u);
    EXPECT_EQ(m_boxes.GetShown()[0].title, "Parsing Error");
    EXPECT_EQ(m_boxes.GetShown()[0].text, "disk full");
    EXPECT_EQ(g_endCodes.size(), 1u);
}

}  // namespace
