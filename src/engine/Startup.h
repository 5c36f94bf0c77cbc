// The program's start-up and its teardown: the command line and "settings.cfg" are read, then
// every program-wide service is brought up in a fixed order while a loading bar reports progress,
// and the main loop runs until the window closes. Shutdown tears everything down again; it runs
// only when the video cannot be started. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CImage;
class CLoadingBar;
class ITimerService;

// The command line is read up to this many characters.
constexpr size_t kCommandLineLimit = 99;
// The buffer of one line of "settings.cfg"; a longer line is cut.
constexpr size_t kSettingsLineSize = 288;
// Lines read from "settings.cfg"; the odd ones carry the values.
constexpr int kSettingsLines = 13;
// The longest mod folder name taken from "settings.cfg".
constexpr size_t kModFolderNameLimit = 253;
// The show state of a program started the normal way: the command line names the mod folder.
constexpr int kShowNormal = 1;
constexpr int kClockPeriodMs = 15;
constexpr int kLoadingBarWidth = 300;
// The exit code of a program whose video could not be started.
constexpr int kVideoFailureExitCode = 1;

inline constexpr char kVideoFailureMessage[] =
    "Fatal error: Could not initialize Video!\nIf you are running in windowed mode, please make sure you are "
    "running in 16 bit color";
inline constexpr char kTimerFailureMessage[] = "Fatal error: Could not initialize timer! ";
inline constexpr char kMapInitFailureMessage[] = "Map init failed";
inline constexpr char kLoadingPicturePath[] = "gfx\\load_1024.bmp";
inline constexpr char kIntroCommandLine[] =
    "avi\\binkplay.exe avi\\publisher.bik avi\\morvane.bik avi\\game.bik /C /I2 /R /w-1 /h-1 /B2";
// Anything on line 7 of "settings.cfg" that contains this is not a mod folder.
inline constexpr char kNotAModFolderMarker[] = ".ostrelnet.";

// The mod folder followed by one backslash; empty without a mod folder.
extern std::string g_modFolderPrefix;
// The debug switch ("DEBUG" on the command line).
extern uint8_t g_debugFlag;
// Play the intro movies at start-up (line 13 of "settings.cfg" switches them off).
extern uint8_t g_introEnabled;
// What the program answers at its end.
extern int g_exitCode;
// The loading picture while start-up or a network game's waiting screen shows it; else null.
extern CImage* g_loadImage;

// Sets g_modFolder (an empty name: none) and recomputes g_modFolderPrefix.
void SetModFolder(std::string_view name);
// "WINDOWED" (exact case) as the first eight characters sets the windowed flag and the argument
// starts at the tenth character; an argument "DEBUG" (any case) sets the debug switch; any other
// argument names the mod folder when the show state is positive.
void ParseCommandLine(const char* commandLine, int showState);
// The date templates, the language, the music folder and the screen size before the settings.
void SetStartupDefaults();
// Reads "settings.cfg" (under the mod folder first); a missing file changes nothing.
void ReadStartupSettings();
// Starts the outside movie player on the intro movies and waits until it has ended; a player
// that cannot be started ends the wait at once.
void PlayIntro();

// Starts the game clock on the given timer (the thread timer when null); a clock that cannot
// start is reported twice and the program goes on without game time.
void StartGameClock(std::unique_ptr<ITimerService> timer = nullptr);

// Copies the loading picture centred into the back buffer.
void DrawLoadingPicture();
// Gives the bar its percentage and the text of the key and draws it.
void ShowLoadingProgress(CLoadingBar& bar, int percent, const char* key);

// The whole program: start-up, the main loop and its end. Answers the exit code.
int WinMain(const char* commandLine, int showState);
// Start-up up to the main menu, the game clock on the given timer (the thread timer when null).
// 0 when the program may run its loop, else the exit code.
int StartProgram(const char* commandLine, int showState, std::unique_ptr<ITimerService> timer = nullptr);
// After the main loop: the clock's and the sound device's threads end before SDL does.
int EndProgram();
// Tears down every program-wide object that exists, in order (a failed video start).
void Shutdown();

// The reports of the last-resort handlers. The terminate handler aborts the program after its
// report; the unexpected-exception report is made by the catch-all around WinMain.
void OnUnexpectedException();
[[noreturn]] void OnTerminate();
