// The program entry: the command line as one text, then start-up, the main loop and the end.
#include "engine/MainLoop.h"
#include "engine/Startup.h"
#include "engine/WalkScript.h"
#include "frontend/FrontEndLobby.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The arguments after the program's name, joined by single blanks.
std::string CommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    // Only for the end-to-end tests: close the window, click or take a screenshot after this many
    // main-loop passes, or play on another port.
    if (const char* frames = std::getenv("VQ_QUIT_AFTER_FRAMES")) SetQuitAfterFrames(std::atoi(frames));
    if (const char* frames = std::getenv("VQ_CLICK_AFTER_FRAMES")) SetClickAfterFrames(std::atoi(frames));
    if (const char* ticks = std::getenv("VQ_CLOCK_TICKS_PER_PASS")) SetClockTicksPerPass(std::atoi(ticks));
    // The port a network game is hosted on and joined at, so that a test's games keep off the
    // game's own port (and off each other's).
    if (const char* port = std::getenv("VQ_NET_PORT"))
        if (const int number = std::atoi(port); number > 0 && number <= 65535) g_lobbyPort = static_cast<uint16_t>(number);
    // "passes:x,y" clicks, separated by ";"; "passes:x,y,r" clicks the right button and
    // "passes:x,y,2" is a double click's second click; "passes:x,y,d" presses the left button
    // there and "passes:x,y,u" lets it go there (a drag).
    if (const char* clicks = std::getenv("VQ_CLICKS"))
        for (const char* at = clicks; at && *at; at = std::strchr(at, ';') ? std::strchr(at, ';') + 1 : nullptr) {
            int passes = 0, x = 0, y = 0;
            char extra = 0;
            const int read = std::sscanf(at, "%d:%d,%d,%c", &passes, &x, &y, &extra);
            const int clicks = read < 4 ? 1 : extra == '2' ? 2 : extra == 'd' ? 0 : extra == 'u' ? -1 : 1;
            if (read >= 3) AddClickAtFrame(passes, x, y, read == 4 && extra == 'r', clicks);
        }
    if (const char* frames = std::getenv("VQ_SCREENSHOT_AFTER_FRAMES"))
        for (const char* at = frames; at; at = std::strchr(at, ',')) {
            if (*at == ',') ++at;
            SetScreenshotAfterFrames(std::atoi(at));
        }
    // "passes:keys", separated by ";".
    if (const char* typed = std::getenv("VQ_TYPE_AFTER_FRAMES")) {
        const std::string value = typed;
        for (size_t at = 0; at < value.size();) {
            const size_t end = std::min(value.find(';', at), value.size());
            const std::string entry = value.substr(at, end - at);
            const size_t colon = entry.find(':');
            if (colon != std::string::npos) SetTypeAfterFrames(std::atoi(entry.c_str()), entry.substr(colon + 1));
            at = end + 1;
        }
    }
    // A walk script: steps that wait for what they need, then click, type or take a picture.
    if (const char* walk = std::getenv("VQ_WALK")) {
        std::ifstream file(walk, std::ios::binary);
        std::ostringstream text;
        if (file.is_open()) text << file.rdbuf();
        std::string error;
        if (!file.is_open())
            error = std::string("walk: cannot read ") + walk;
        else
            LoadWalkScript(text.str(), error);
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return kWalkFailureExitCode;
        }
    }
    // C++ has no handler of unexpected exceptions: one that escapes start-up or the loop is
    // reported here.
    try {
        return WinMain(CommandLine(argc, argv).c_str(), kShowNormal);
    } catch (...) {
        OnUnexpectedException();
        return EXIT_FAILURE;
    }
}
