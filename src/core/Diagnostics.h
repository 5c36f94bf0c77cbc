// The program's error reports: the critical-error box, the parsing-error report with its
// table "ParsingErrors.csv", and the logs "Error.txt" and "netlog.txt".
#pragma once

class CTokenStream;

// Appends one line to "Error.txt" (stamped with the game date once the clock exists).
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends the text to "netlog.txt" unchanged; callers hold "Netlog Mutex".
void LogNet(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The one report of a serious error: a line in "Error.txt" and an Abort/Retry/Ignore box.
int ShowCriticalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

void ReportParsingError(const char* message, const char* expression, const char* filePath,
                        const char* lineText);
// The stream's path and its current line + 1.
void ReportParsingErrorAt(const char* message, const char* expression, const CTokenStream& stream);
void WriteParsingErrorRow(const char* message, const char* expression, const char* filePath,
                          const char* lineText);
void OpenParsingErrorLog();
void CloseParsingErrorLog();
void ShowStreamFailure(const char* text);
