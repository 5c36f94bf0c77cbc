/*
 * Turns reports into log lines and, for the serious ones, message boxes that can end the program.
 * Text is formatted first and then written under one mutex, which guards three log files opened
 * when first needed. Critical, fatal and parsing reports go to the error log before their box
 * appears, so the line is written even if the player then aborts. Parsing errors also get a row in
 * a table of their own, and their boxes stop at a limit while the rows go on. The mutex is not
 * held here while a box waits for an answer.
 */
#include "core/Diagnostics.h"

#include "platform/DataPath.h"
#include "platform/MessageBox.h"
#include "platform/ProcessControl.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr const char* kErrorLogName = "Error.txt";
constexpr const char* kNetLogName = "netlog.txt";
constexpr const char* kParsingErrorLogName = "ParsingErrors.csv";
constexpr int kAbortExitCode = 3;

// Closed is kept apart from NeverOpened so that a late row does not reopen the table and wipe it.
enum class ELogState { NeverOpened, Open, Closed };

// Recursive because WriteParsingErrorRow calls OpenParsingErrorLog, which locks again, while
// already holding it.
std::recursive_mutex g_logMutex;
std::FILE* g_errorLog = nullptr;
std::FILE* g_netLog = nullptr;
std::FILE* g_parsingErrorLog = nullptr;
ELogState g_parsingErrorLogState = ELogState::NeverOpened;
unsigned char g_parsingErrorBoxes = 0;
ErrorStampDateSource g_stampSource = nullptr;

// Formats twice: once to measure, once to write. The measuring pass uses up its argument list,
// hence the copy. For "abc" it measures 3, allocates 4 for the terminator and trims back to 3.
// Empty text and a formatting error both give an empty string.
std::string FormatV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    return text;
}

// The log files live in the working folder, never under the mod folder.
std::FILE* OpenForAppend(std::FILE*& file, const char* name) {
    if (!file) file = OpenDataFile(name, "a");
    return file;
}

// Writes one line, with a date in front only when a source is installed and answers true. Hour 7
// on 5 January 1936 gives "1936-01-05  7:00: "; the minutes are always 00. Flushed at once so that
// the line survives a crash of the program.
void WriteErrorLine(const std::string& text) {
    std::lock_guard lock(g_logMutex);
    std::FILE* file = OpenForAppend(g_errorLog, kErrorLogName);
    if (!file) return;
    SErrorStampDate date;
    if (g_stampSource && g_stampSource(date))
        std::fprintf(file, "%d-%02d-%02d %2d:%02d: ", date.year, date.month, date.day, date.hour, 0);
    std::fputs(text.c_str(), file);
    std::fputc('\n', file);
    std::fflush(file);
}

// An Abort/Retry/Ignore box: true when the player goes on. Retry stops in an attached
// debugger and then goes on, as Ignore does.
bool AskAbortRetryIgnore(const std::string& title, const std::string& text) {
    const EMessageBoxResult answer = ShowMessageBox(title, text, EMessageBoxButtons::AbortRetryIgnore, 2);
    if (answer == EMessageBoxResult::Abort) {
        EndProgramNow(kAbortExitCode);
        // Reached only if ending the program returns; false then tells the caller to stop.
        return false;
    }
    if (answer == EMessageBoxResult::Retry) BreakIntoDebugger();
    return true;
}

}  // namespace

void LogError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    WriteErrorLine(text);
}

// Unlike LogError it adds neither date nor line end, so callers supply their own newline and can
// build a line from several calls.
void LogNet(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    std::lock_guard lock(g_logMutex);
    std::FILE* file = OpenForAppend(g_netLog, kNetLogName);
    if (!file) return;
    std::fputs(text.c_str(), file);
    std::fflush(file);
}

int ShowCriticalError(const char* format, ...) {
    char message[kCriticalErrorMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);  // cut, never overrun
    va_end(args);
    // Passed as an argument, not as the format, so a percent sign in the finished message is not
    // read as a conversion.
    LogError("%s", message);
    const std::string text = std::string("\n---  ") + message + "  ---\nDo you still want to continue?";
    AskAbortRetryIgnore("Critical error!", text);
    // The same answer whatever the player chose; Abort acts through ending the program, not
    // through this value.
    return 1;
}

void ShowFatalError(const char* message) {
    const std::string text = message ? message : "";
    LogError("%s", text.c_str());
    ShowMessageBox("Critical error!", "\n---  " + text + "  ---", EMessageBoxButtons::Ok, 0);
}

void ReportParsingError(const char* message, const char* expression, const char* filePath,
                        const char* lineText) {
    // Null becomes empty text, since building a std::string from a null pointer is undefined.
    message = message ? message : "";
    expression = expression ? expression : "";
    filePath = filePath ? filePath : "";
    lineText = lineText ? lineText : "";
    LogError("%s", message);
    // Once the count reaches the limit, errors skip the boxes and go straight to the log and the
    // table.
    if (g_parsingErrorBoxes < kParsingErrorBoxLimit) {
        const std::string text = std::string(message) + " " + expression + "\nin file: " + filePath + "\nline " +
                                 lineText + "\n\nDo you still want to continue?";
        if (!AskAbortRetryIgnore("Parsing Error", text)) return;  // ended: no row
        ++g_parsingErrorBoxes;
        // True just once per count, right after the last allowed box, so the notice is not
        // repeated until the count is reset and fills up again.
        if (g_parsingErrorBoxes == kParsingErrorBoxLimit) {
            const std::string info =
                std::string("More than 10 parsing errors have been encountered.\nAll further errors will be written into ") +
                kParsingErrorLogName;
            if (ShowMessageBox("Information", info, EMessageBoxButtons::OkCancel, 0) == EMessageBoxResult::Cancel) {
                EndProgramNow(kAbortExitCode);
                return;
            }
        }
    }
    WriteParsingErrorRow(message, expression, filePath, lineText);
}

void WriteParsingErrorRow(const char* message, const char* expression, const char* filePath,
                          const char* lineText) {
    // Carries the failure text out of the locked block, so that the box does not hold up other
    // threads that want to log.
    std::string failure;
    {
        std::lock_guard lock(g_logMutex);
        // Only the first row opens the table by itself; after CloseParsingErrorLog rows are
        // dropped until OpenParsingErrorLog is called.
        if (g_parsingErrorLogState == ELogState::NeverOpened) OpenParsingErrorLog();
        std::FILE* file = g_parsingErrorLog;
        if (!file) return;
        std::fprintf(file, "%s\t%s\t%s\t%s\n", filePath ? filePath : "", lineText ? lineText : "",
                     message ? message : "", expression ? expression : "");
        if (std::fflush(file) != 0 || std::ferror(file)) {
            failure = std::string("Could not write to ") + kParsingErrorLogName + ": " + std::strerror(errno);
            // The error mark would otherwise stay on the stream and make each later row report a
            // failure again.
            std::clearerr(file);
        }
    }
    if (!failure.empty()) ShowStreamFailure(failure.c_str());
}

// Starts the table afresh: mode "w" empties an existing file, and a table still open is closed
// first. The columns are separated by tabs, as in the rows.
void OpenParsingErrorLog() {
    std::lock_guard lock(g_logMutex);
    if (g_parsingErrorLog) std::fclose(g_parsingErrorLog);
    g_parsingErrorLog = OpenDataFile(kParsingErrorLogName, "w");
    // Set even when opening failed, so later rows are dropped quietly instead of trying the file
    // again each time.
    g_parsingErrorLogState = ELogState::Open;
    if (!g_parsingErrorLog) return;
    std::fputs("File\tLine\tMessage\tExpression\n", g_parsingErrorLog);
    std::fflush(g_parsingErrorLog);
}

void CloseParsingErrorLog() {
    std::lock_guard lock(g_logMutex);
    if (g_parsingErrorLog) std::fclose(g_parsingErrorLog);
    g_parsingErrorLog = nullptr;
    g_parsingErrorLogState = ELogState::Closed;
}

void ShowStreamFailure(const char* text) {
    AskAbortRetryIgnore("Parsing Error", text ? text : "");
}

// Leaves the parsing table alone. With the pointers null, the next message reopens its log in
// append mode and earlier lines are kept.
void CloseLogFiles() {
    std::lock_guard lock(g_logMutex);
    if (g_errorLog) std::fclose(g_errorLog);
    if (g_netLog) std::fclose(g_netLog);
    g_errorLog = g_netLog = nullptr;
}

// Returns the source it replaces, so a caller can put it back later; null turns the date off.
ErrorStampDateSource SetErrorStampDateSource(ErrorStampDateSource source) {
    ErrorStampDateSource previous = g_stampSource;
    g_stampSource = source;
    return previous;
}

int GetParsingErrorBoxCount() { return g_parsingErrorBoxes; }

// Allows a full set of boxes again; the rows already in the table stay.
void ResetParsingErrorBoxCount() { g_parsingErrorBoxes = 0; }
