// The program's error reports: the critical-error box, the parsing-error report with its
// table "ParsingErrors.csv", and the logs "Error.txt" and "netlog.txt". All files are written
// in the working folder. Nothing here throws; after a report the caller goes on.
#pragma once

class CTokenStream;

// Appends one line to "Error.txt" (stamped with the game date once the clock exists).
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends the text to "netlog.txt" unchanged; callers hold "Netlog Mutex".
void LogNet(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The one report of a serious error: a line in "Error.txt" and an Abort/Retry/Ignore box.
// Answers 1 when the player goes on (Abort ends the program at once).
int ShowCriticalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The report of an error the program cannot go on from: the same line and box, with only an
// OK button, since no answer could let it go on. The caller then ends the program.
void ShowFatalError(const char* message);

void ReportParsingError(const char* message, const char* expression, const char* filePath,
                        const char* lineText);
// The stream's path and its current line + 1.
void ReportParsingErrorAt(const char* message, const char* expression, const CTokenStream& stream);
// The stream's path and the line of its current token (the value just read).
void ReportParsingErrorAtToken(const char* message, const char* expression, const CTokenStream& stream);
void WriteParsingErrorRow(const char* message, const char* expression, const char* filePath,
                          const char* lineText);
// Opens (empties) "ParsingErrors.csv" and writes its header; start-up calls it first of all.
// A row reported before that opens the table itself.
void OpenParsingErrorLog();
void CloseParsingErrorLog();
void ShowStreamFailure(const char* text);

// Closes "Error.txt" and "netlog.txt"; the next line written opens them again for appending.
void CloseLogFiles();

// The game date of the "Error.txt" stamp. The game clock installs a source while it exists;
// the source answers false when there is no clock, and the line then has no stamp.
struct SErrorStampDate {
    int year = 0;
    int month = 0;  // counted from 0, as the date holds it
    int day = 0;    // counted from 0
    int hour = 0;
};
using ErrorStampDateSource = bool (*)(SErrorStampDate& date);
// Installs the source (null: no clock) and answers the previous one.
ErrorStampDateSource SetErrorStampDateSource(ErrorStampDateSource source);

// The number of parsing-error boxes shown so far (at most 10 per run).
int GetParsingErrorBoxCount();
// For tests only: the game never shows the boxes again within one run.
void ResetParsingErrorBoxCount();

// The size of the critical-error message buffer; longer messages are cut.
constexpr int kCriticalErrorMessageSize = 1024;
constexpr int kParsingErrorBoxLimit = 10;
