// Starting an outside program and asking for its exit code, as start-up does for the intro movie
// player. The program is named by a game path inside the working folder (the path layer refuses
// anything outside it); a program that is missing or cannot be run counts as a failed start.
#pragma once

#include <string_view>

using ProcessId = int;  // 0: no process
// The exit code reported while the program still runs.
constexpr int kProcessStillActive = 259;

// Starts the program of the first word of the command line (a game path); every word of the
// command line, that one included, becomes one of its arguments. 0 when it could not start.
ProcessId StartProcess(std::string_view commandLine);
// The program's exit code, or kProcessStillActive while it runs. False when no code can be read:
// no such process, or its code was read already.
bool GetProcessExitCode(ProcessId process, int& exitCode);
