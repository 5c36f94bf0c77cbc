// Placeholder reports to standard error until the real reports are written.
#include "core/Diagnostics.h"

#include <cstdarg>
#include <cstdio>

void LogError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void LogNet(const char*, ...) {}

int ShowCriticalError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    return 1;
}

void ReportParsingError(const char* message, const char* expression, const char* filePath,
                        const char* lineText) {
    WriteParsingErrorRow(message, expression, filePath, lineText);
}

void WriteParsingErrorRow(const char* message, const char* expression, const char* filePath,
                          const char* lineText) {
    std::fprintf(stderr, "%s\t%s\t%s\t%s\n", filePath, lineText, message, expression);
}

void OpenParsingErrorLog() {}
void CloseParsingErrorLog() {}
void ShowStreamFailure(const char* text) { std::fprintf(stderr, "%s\n", text); }
