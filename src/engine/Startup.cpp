/*
 * Brings the program up step by step, runs the main loop and ends it. The command line, the
 * defaults and the settings file fill globals such as the language, the mod folder and the screen
 * size, which the table loading and the video start then use, so these steps cannot trade places.
 * Once the video runs, a loading bar accompanies the sound, network, interface, clock, map and
 * rules until the main menu page is shown. A failed video start goes through the full teardown
 * instead, while a normal end only stops the threads, SDL and the logs.
 */
#include "engine/Startup.h"

#include "combat/BattleHistory.h"
#include "core/Diagnostics.h"
#include "core/DiskFile.h"
#include "core/GameClock.h"
#include "core/GameDate.h"
#include "core/Geometry.h"
#include "core/Keywords.h"
#include "core/ModFolder.h"
#include "core/Text.h"
#include "core/Utilities.h"
#include "country/CountryTagTable.h"
#include "engine/Input.h"
#include "engine/MainLoop.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Video.h"
#include "engine/sound/Song.h"
#include "engine/sound/Sound.h"
#include "engine/widgets/ButtonBar.h"
#include "engine/widgets/Frame.h"
#include "engine/widgets/StatusBar.h"
#include "events/Client.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "events/servers/Servers.h"
#include "frontend/FrontEnd.h"
#include "frontend/LoadingBar.h"
#include "persistence/Game.h"
#include "persistence/VersionRecord.h"
#include "platform/NamedMutex.h"
#include "platform/Process.h"
#include "rules/Global.h"
#include "rules/Modifiers.h"
#include "rules/Technology.h"
#include "shell/Console.h"
#include "shell/Interface.h"
#include "shell/MessageHistory.h"
#include "shell/PlayerInfoList.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/MapInit.h"
#include "world/TerrainTypes.h"

#include <SDL.h>

#include <cfenv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>

std::string g_modFolderPrefix;
uint8_t g_debugFlag = 0;
uint8_t g_introEnabled = 1;
int g_exitCode = 0;
CImage* g_loadImage = nullptr;

namespace {

constexpr const char* kSettingsFile = "settings.cfg";
constexpr const char* kProbeFiles[] = {"scenarios\\save games\\temp.txt", "gfx\\skins\\vor\\temp.txt"};
constexpr const char* kCursorPicture = "gfx\\interface\\cursor_active.bmp";
constexpr auto kIntroPollInterval = std::chrono::milliseconds(2000);

// Held from LoadTables until Shutdown, so the named mutex exists as long as the network objects
// may need it.
NamedMutexHandle g_netlogMutex;

void FreeLoadImage() {
    delete g_loadImage;
    g_loadImage = nullptr;
}

// One value line of "settings.cfg" (reads 1, 3, ..., 13).
void ApplySettingsLine(int read, const char* line, bool modFolderFromCommandLine) {
    const int value = std::atoi(line);
    switch (read) {
        case 1:
            if (value >= 0 && value < CText::kLanguageCount) g_language = value;
            break;
        case 3:
            if (value == 0) g_musicOff = 1;
            break;
        case 5:
            // Only a 1 has an effect; a 0 does not take back "WINDOWED" from the command line.
            if (value == 1) g_windowed = 1;
            break;
        case 7:
            if (!modFolderFromCommandLine && line[0] && !std::strstr(line, kNotAModFolderMarker))
                SetModFolder(std::string_view(line, strnlen(line, kModFolderNameLimit)));
            break;
        case 9:
            // A smaller value is ignored, not raised: "800" leaves the 1024 of SetStartupDefaults,
            // "1280" replaces it. The height works the same way with 768.
            if (value >= 1024) g_screenWidth = value;
            break;
        case 11:
            if (value >= 768) g_screenHeight = value;
            break;
        case 13:
            if (value == 1) g_introEnabled = 0;
            break;
        default:
            break;
    }
}

// Nothing reads these files; making them checks early that the folders can be written.
void CreateProbeFiles() {
    for (const char* path : kProbeFiles) {
        CDiskFile probe;
        probe.Open(path, "wb");
        probe.Close();
    }
}

// Country table, data version, text tables, name lists: everything read before the window.
void LoadTables() {
    LoadCountryTable();
    ComputeDataVersion();
    g_netlogMutex = CreateNamedMutex(kNetlogMutexName);

    delete g_settings;
    g_settings = new CSettings;
    g_settings->Load();
    InitTrigTables();
    BuildBlendTables();
    g_text.Load(g_language);
    // Has to follow the loading of g_text, which it reads the templates from.
    TakeDateTemplatesFromText();

    LoadTerrainTypes();
    BuildKeywordMap();
    LoadRandomLeaderNames();
    LoadUnitNames();
}

// On failure the new video and input objects stay in their globals; the caller's Shutdown deletes
// them. The message pump is installed only after the video mode is set, so the table loading
// before it runs without one.
bool StartVideo() {
    g_exitCode = 0;
    delete g_video;
    g_video = new CVideo;
    delete g_input;
    g_input = new CInputState;
    if (!g_video->SetVideoMode(g_screenWidth, g_screenHeight, 16, g_windowed)) return false;
    // Long loads keep the window alive from now on.
    SetDiskFileMessagePump([] { PumpWindowsMessage(); });
    return true;
}

// Needs the back buffer, so the video must have started. The picture stays in g_loadImage until
// StartProgram frees it.
void ShowLoadingPicture() {
    g_backBuffer->Fill(0);
    LoadStartupFonts(g_language);
    LoadBattleProgressBitmaps();
    FreeLoadImage();
    g_loadImage = new CImage(kLoadingPicturePath, kLoadNormal, 0, false);
    // The picture is drawn anew before each of these two flips; the two flips after the loop show
    // what is already in the buffers.
    for (int i = 0; i < 2; ++i) {
        DrawLoadingPicture();
        g_video->Flip();
    }
    g_video->Flip();
    g_video->Flip();
}

// Runs between progress marks 40 and 45, with the video already up since the cursor picture is
// loaded through g_video. Any earlier map, display list or interface object is deleted before its
// successor is made.
void CreateInterface(CLoadingBar& bar) {
    ShowLoadingProgress(bar, 40, "INIT_INTERFACE");
    g_arrowsPalette = GetPalette("arrows.act");
    g_statusBarPalette = GetPalette("statusbar.act");
    g_blobPalette = GetPalette("blob.bmp");
    GetPalette("cred_backgroundpic_palette.bmp");
    LoadButtonBars();

    ShowLoadingProgress(bar, 42, "INIT_INTERFACE");
    BuildStatusBarColours();
    ClearHumanPlayerFlags();
    delete g_gameMap;
    g_gameMap = new CGameMap;
    LoadWindowFrameSets();
    delete g_displayList;
    g_displayList = new CDisplayList;
    delete g_interface;
    g_interface = new CInterface;
    g_currentCursor = g_video->LoadCursorImage(kCursorPicture);
    CreatePlayerInfoList();
}

// Deleting null does nothing, so Shutdown can call this for objects that start-up never reached.
// The pointer is cleared so that later null checks see the object as gone.
template <class T>
void DeleteGlobal(T*& object) {
    delete object;
    object = nullptr;
}

}  // namespace

// After the main loop: nothing is torn down (the process exit reclaims it), but the threads of
// the clock and the sound device end before SDL does.
int EndProgram() {
    CGameClock::Stop();
    DeleteSoundPlayer();
    // Taken out before SDL ends, so that a later file read no longer calls the window's message
    // pump.
    SetDiskFileMessagePump(nullptr);
    SDL_Quit();
    g_videoReady = false;
    CloseParsingErrorLog();
    CloseLogFiles();
    return g_exitCode;
}

void SetModFolder(std::string_view name) {
    g_modFolder = std::string(name);
    // The name "mymod" gives the prefix "mymod\"; an empty name gives an empty prefix, not a lone
    // backslash, so a path put after it stays relative.
    g_modFolderPrefix = g_modFolder.empty() ? std::string() : g_modFolder + "\\";
}

void ParseCommandLine(const char* commandLine, int showState) {
    // Clears a folder left from an earlier call, because an argument of "DEBUG" or a show state of
    // 0 or less sets none below.
    SetModFolder({});
    const std::string line(commandLine ? commandLine : "", commandLine ? strnlen(commandLine, kCommandLineLimit) : 0);
    std::string argument = line;
    // "WINDOWED DEBUG" sets the windowed flag, leaves "DEBUG" from index 9 on and so sets the
    // debug switch too. "WINDOWED" alone leaves an empty argument, which means no mod folder.
    if (line.compare(0, 8, "WINDOWED") == 0) {
        g_windowed = 1;
        // The character after "WINDOWED" is skipped whatever it is.
        argument = line.size() > 9 ? line.substr(9, kCommandLineLimit) : std::string();
    }
    if (EqualNoCase(argument.c_str(), "DEBUG"))
        g_debugFlag = 1;
    else if (showState > 0)
        SetModFolder(argument);
}

// Must run before ReadStartupSettings, which overwrites some of these values. It leaves the
// windowed flag and the mod folder alone, since ParseCommandLine has already set them.
void SetStartupDefaults() {
    SetDateTemplate("M D, Y");
    SetTimeTemplate("H:00 M D, Y");
    g_language = 0;
    g_musicFolder = "music";
    g_screenWidth = 1024;
    g_screenHeight = 768;
}

void ReadStartupSettings() {
    CDiskFile file;
    if (!file.OpenRead(kSettingsFile)) return;
    const bool modFolderFromCommandLine = !g_modFolder.empty();
    char line[kSettingsLineSize];
    for (int read = 1; read <= kSettingsLines; ++read) {
        // Past the end of the file every line reads as empty.
        file.ReadLine(line);
        if (read % 2 == 1) ApplySettingsLine(read, line, modFolderFromCommandLine);
    }
}

void PlayIntro() {
    const ProcessId player = StartProcess(kIntroCommandLine);
    int exitCode = 0;
    // The wait blocks the calling thread and looks every two seconds, so the end of the movies may
    // be noticed up to two seconds late. A failing query also ends it.
    while (GetProcessExitCode(player, exitCode) && exitCode == kProcessStillActive)
        std::this_thread::sleep_for(kIntroPollInterval);
}

void StartGameClock(std::unique_ptr<ITimerService> timer) {
    // A null timer selects the overload that brings its own; a given one is handed over to the
    // clock.
    const bool started = timer ? CGameClock::Start(kClockPeriodMs, std::move(timer)) : CGameClock::Start(kClockPeriodMs);
    if (started) return;
    // Reported twice, as players have always seen it; the game then has no running clock.
    ShowCriticalError("%s", kTimerFailureMessage);
    ShowCriticalError("%s", kTimerFailureMessage);
}

void DrawLoadingPicture() {
    // Does nothing before the picture is loaded and after it is freed.
    if (!g_loadImage || !g_backBuffer) return;
    // A 1024 by 768 picture in a 1280 by 1024 buffer lands at (128, 128).
    const int x = (g_backBuffer->GetWidth() - g_loadImage->GetWidth()) / 2;
    const int y = (g_backBuffer->GetHeight() - g_loadImage->GetHeight()) / 2;
    g_loadImage->BlitTo(x, y, g_backBuffer);
}

void ShowLoadingProgress(CLoadingBar& bar, int percent, const char* key) {
    bar.m_percent = percent;
    // The key is looked up in g_text, so LoadTables must have run before the first progress
    // report.
    bar.m_text = g_text.Lookup(key);
    bar.Draw(0);
}

int WinMain(const char* commandLine, int showState) {
    // A nonzero answer means StartProgram has already torn everything down, so neither the loop
    // nor EndProgram may follow.
    if (const int failure = StartProgram(commandLine, showState, MakePassDrivenTimer())) return failure;
    // The answer can be dropped because it is g_exitCode, which EndProgram returns.
    RunMainLoop();
    return EndProgram();
}

int StartProgram(const char* commandLine, int showState, std::unique_ptr<ITimerService> timer) {
    std::fesetround(FE_TONEAREST);
    // Installed before the loading starts, so that an exception nobody catches there is reported
    // before the abort.
    std::set_terminate(OnTerminate);
    OpenParsingErrorLog();

    ParseCommandLine(commandLine, showState);
    SetStartupDefaults();
    CreateProbeFiles();
    ReadStartupSettings();
    LoadTables();

    if (!StartVideo()) {
        ShowCriticalError("%s", kVideoFailureMessage);
        Shutdown();
        return kVideoFailureExitCode;
    }
    if (g_introEnabled) PlayIntro();
    ShowLoadingPicture();

    delete g_client;
    g_client = new CVQClient;
    auto bar = std::make_unique<CLoadingBar>(kLoadingBarWidth);
    bar->Start();
    ShowLoadingProgress(*bar, 10, "INIT_SOUND");
    // The first progress report has been drawn by now; from here on DrawLoadingPicture returns at
    // once.
    FreeLoadImage();
    CreateSoundPlayer();
    CreateMusicPlayer();
    delete g_network;
    g_network = new CNetwork(false);

    CreateInterface(*bar);
    // From here on the clock's timer thread may run beside the loading that follows, so data
    // shared with it needs its mutex.
    StartGameClock(std::move(timer));

    ShowLoadingProgress(*bar, 45, "INIT_GAMEMAP_SPRITES");
    // A failed map is only reported; start-up goes on to the main menu.
    if (InitMap() != 1) ShowCriticalError("%s", kMapInitFailureMessage);

    ShowLoadingProgress(*bar, 95, "INIT_GLOBALS");
    CModifiers::Load();
    if (!g_global) g_global = new CVQGlobal;
    // Set before Load, so that the language is in place while the global data is read.
    g_global->language = g_language;
    g_global->Load();
    // Empty until a game is set up.
    CreateTechnologyAreas();

    ShowLoadingProgress(*bar, 98, "INIT_GLOBALS");
    if (!g_frontEnd) g_frontEnd = new CNewFrontEnd;
    // Lets a display reset free the front end's sprites through this hook.
    g_displayResetHooks.freeFrontEndButtons = FreeFrontEndSprites;
    g_frontEnd->ShowPage(CNewFrontEnd::kMainMenuPage);
    bar.reset();
    return 0;
}

void Shutdown() {
    // Comes first so that the timer thread no longer ticks while the objects below are deleted.
    CGameClock::Stop();
    // The settings are written while their object still exists; after a failed video start this
    // saves what LoadTables loaded.
    if (g_settings) g_settings->Save();
    DeleteGlobal(g_settings);
    DeleteGlobal(g_game);
    DeleteGlobal(g_battleHistory);
    DeleteMusicPlayer();
    DeletePlayerInfoList();
    DeleteGlobal(g_messageHistory);
    if (g_frontEnd) g_frontEnd->ClosePage();
    FreeBattleProgressBitmaps();
    FreeButtonBars();
    FreeRandomLeaderNames();
    DeleteSoundPlayer();
    DeleteGlobal(g_console);
    ShutdownMap();
    DeleteGlobal(g_gameMap);
    DeleteGlobal(g_interface);
    FreeWindowFrameSets();
    FreeFrontEndSprites();
    DeleteGlobal(g_displayList);
    CModifiers::Unload();
    DestroyTechnologyAreas();
    // Unloading needs the live object, so it comes before the deletion.
    if (g_global) g_global->Unload();
    DeleteGlobal(g_global);
    UnloadStartupFonts();
    ClearImageCache();
    // The pump goes before the window does, as in EndProgram.
    SetDiskFileMessagePump(nullptr);
    CloseVideo();
    DeleteGlobal(g_video);
    DeleteGlobal(g_input);
    // The peer, then the network object; the network object owns the peer it made, so that one
    // is deleted through it and only once.
    if (g_network) g_network->DeletePeer();
    DeleteGlobal(g_peer);
    DeleteGlobal(g_network);
    CloseNamedMutex(kNetlogMutexName);
    // Lets go of the handle taken in LoadTables, after the network objects are gone.
    g_netlogMutex.reset();
}

void OnUnexpectedException() { ShowCriticalError("%s", "Unexpected exception"); }

void OnTerminate() {
    ShowCriticalError("%s", "std::terminate was called.");
    // A terminate handler must not return, so the program ends here once the report has been
    // shown.
    std::abort();
}
