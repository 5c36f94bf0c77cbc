/*
 * Ends the process or stops it in a debugger, with a replaceable handler standing in for the real
 * exit.
 */
#include "platform/ProcessControl.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
EndProgramHandler g_endProgramHandler = nullptr;
}

void EndProgramNow(int exitCode) {
    if (g_endProgramHandler) {
        g_endProgramHandler(exitCode);
        return;
    }
    std::_Exit(exitCode);
}

EndProgramHandler SetEndProgramHandler(EndProgramHandler handler) {
    // The previous handler is returned so that a caller can put it back afterwards.
    EndProgramHandler previous = g_endProgramHandler;
    g_endProgramHandler = handler;
    return previous;
}

bool IsDebuggerAttached() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            // The number after the ten characters of the label is the tracing process's id, 0 when
            // there is none; atoi skips the blank between them.
            attached = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return attached;
}

void BreakIntoDebugger() {
    // Without a debugger SIGTRAP would end the program; Retry must then behave as Ignore.
    if (IsDebuggerAttached()) std::raise(SIGTRAP);
}
