// A walk script for the whole-program tests (VQ_WALK names its file): steps run in order at the
// ends of main-loop passes, each wait holding the script until what it names is there (a
// front-end page, a running game, a window, a game date, a written file, pixels on the screen),
// each action pushing input as a player would. Waits count passes, not real time, so a walk
// does the same on a loaded machine as on an idle one; a wait that is not met within its bound
// ends the program with kWalkFailureExitCode and says which step and why on standard error.
//
// One step a line; "#" starts a comment line. Waits, "wait [BOUND] [not] CONDITION", with
// BOUND in passes (default kWalkDefaultBound):
//   page main|tutorial|single|connection|tcpip|client|host|winner|loser|credits|none
//                                the front end shows the page and takes input there
//   game                         a game runs and is shown (its loading picture gone)
//   paused                       the game-wide pause holds (the pause key, or a peer's pause)
//   window NAME                  a window of that class is open: the side window, a window of the
//                                interface or a menu on the display list (the options menu);
//                                the console while it is open
//   date YEAR MONTH DAY HOUR     the game clock reached that date (month and day count from 1)
//   file PATH                    the file (from the working folder) was written since the wait began
//   exists PATH                  the file is there (one another program writes, whenever it did)
//   pixel X,Y RRGGBB             the back buffer's colour at the point
//   count L,T,R,B RRGGBB N       at least N pixels of that colour in the rectangle (R, B excluded)
//   changed L,T,R,B N            at least N pixels of the rectangle differ from the picture the
//                                screen showed when the wait began
//   part NAME                    the lesson of a tutorial runs the part with that text key (the
//                                key cell of its row, as TUT_INTRO) or, for a part without text,
//                                that command (as WaitForEnter)
// Actions: "click X,Y", "rclick X,Y", "dclick X,Y" (a double click's second click), "press X,Y"
// and "release X,Y" (a drag's two ends), "move X,Y" (the pointer alone, say off a roll-over text
// that comes after a real-time delay), "type KEYS" (as VQ_TYPE_AFTER_FRAMES takes them),
// "shot" (the screenshot key), "quit". Checks of what was drawn since the last check end the
// walk when they fail: "texts" when a text ran past the side of its box, was drawn over another text in
// one frame, lay in the last frame partly under something drawn after it, or a text key asked
// for had no text ("texts except A|B" lets pass the records that hold A or B), "contrast" when a text's colour stood out from the pixels under it by less than
// the least contrast (TextFit.h); "contrast except A|B" lets pass the faint texts whose record
// (the text in quotes, then its ratio) holds A or B. "answer CLASS..." has every later wait that is not yet met
// answer an open window of one of the classes (boxes or event windows that come at times the walk
// cannot know and hold the game's date): Return for a window of one choice, a click on the first
// choice of a window of several; "answer none" stops it (say before a box the walk looks at). An
// action runs once the input before it
// was handled (the SDL queue and the game's input queue empty) and gives the next pass its input alone. After
// the last step the window closes. With VQ_WALK_TRACE set, each step as it is done is written to
// standard error with its pass, the page, the date and the open windows' classes.
#pragma once

#include <string>

constexpr int kWalkDefaultBound = 3000;
constexpr int kWalkFailureExitCode = 3;

// Reads the script; false with a message naming the line when a step cannot be read.
bool LoadWalkScript(const std::string& text, std::string& error);
// Whether a script is loaded and not finished.
bool IsWalkScriptRunning();
// Runs what is due at the end of a main-loop pass; the main loop calls it after each pass.
void StepWalkScript();
// Forgets the script (tests of the script itself).
void ClearWalkScript();
// Whether a wait's condition, written as in a script ("page main", "not window CHints"), holds
// now: for a program that a test drives from inside its own process. The conditions that compare
// with the screen or a file as a wait began (changed, file) cannot be asked so; for them and for a
// condition that cannot be read, false and `error` says why.
bool WalkConditionHolds(const std::string& condition, std::string& error);
