// Ending the program at once and breaking into a debugger, for the error reports. Tests replace
// the immediate exit so that choosing "Abort" in a box can be checked without ending the test.
#pragma once

// Ends the program at once without cleaning up (a box's Abort). Calls the installed handler
// instead when one is installed; the caller then returns as if nothing followed.
void EndProgramNow(int exitCode);
using EndProgramHandler = void (*)(int exitCode);
// Installs a handler (null restores the real exit) and answers the previous one.
EndProgramHandler SetEndProgramHandler(EndProgramHandler handler);

// True when a debugger is attached to the process.
bool IsDebuggerAttached();
// A box's Retry: stops in the attached debugger; without one it does nothing.
void BreakIntoDebugger();
