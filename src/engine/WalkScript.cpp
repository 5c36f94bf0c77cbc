#include "engine/WalkScript.h"

#include "core/GameClock.h"
#include "core/GameDate.h"
#include "core/MissingTexts.h"
#include "engine/MainLoop.h"
#include "engine/Startup.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/TextFit.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/InformationWindow.h"
#include "engine/widgets/NiceMsgBox.h"
#include "events/Scheduler.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndPage.h"
#include "persistence/Game.h"
#include "shell/Console.h"
#include "shell/Interface.h"
#include "shell/PauseHandler.h"
#include "shell/Player.h"
#include "shell/Tutorial.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class EWalkStep { kWait, kClick, kRightClick, kDoubleClick, kPress, kRelease, kMove, kType, kShot, kQuit, kTexts, kContrast, kAnswer };
enum class EWalkCondition { kPage, kGame, kPaused, kWindow, kDate, kFile, kExists, kPixel, kCount, kChanged, kPart };

struct SWalkStep {
    EWalkStep kind = EWalkStep::kWait;
    int line = 0;
    std::string source;  // the line as written, for the failure's message
    // Waits.
    EWalkCondition condition = EWalkCondition::kGame;
    bool negated = false;
    int bound = kWalkDefaultBound;
    int value = 0;          // the page, the date's total hours, the pixel count
    uint32_t colour = 0;
    int rect[4] = {};       // a point uses the first two
    std::string text;       // the window's class, the file's path, the keys, the lesson part
};

struct SWalkState {
    std::vector<SWalkStep> steps;
    size_t next = 0;
    bool running = false;
    bool inputPending = false;
    bool begun = false;
    bool trace = false;  // each step's pass and what the screen held then, on standard error
    // Windows of these classes are answered by Return while a wait is not met (the "answer" step).
    std::vector<std::string> answered;
    int passes = 0;
    int waited = 0;
    // What the current wait compares against: the screen or the file when it began.
    std::vector<uint32_t> picture;
    fs::file_time_type fileTime{};
    bool fileExisted = false;
};

SWalkState g_walk;

struct SPageName {
    const char* name;
    int page;
};
constexpr SPageName kPageNames[] = {
    {"none", CNewFrontEnd::kNoPage},           {"main", CNewFrontEnd::kMainMenuPage},
    {"tutorial", CNewFrontEnd::kTutorialPage}, {"single", CNewFrontEnd::kSinglePlayerPage},
    {"connection", CNewFrontEnd::kConnectionPage}, {"tcpip", CNewFrontEnd::kTcpIpPage},
    {"client", CNewFrontEnd::kClientLobbyPage}, {"host", CNewFrontEnd::kHostLobbyPage},
    {"winner", CNewFrontEnd::kWinnerPage},     {"loser", CNewFrontEnd::kLoserPage},
    {"credits", CNewFrontEnd::kCreditsPage},
};

// "X,Y" or "L,T,R,B": exactly `count` numbers separated by commas.
bool ReadPoint(std::istringstream& in, int* values, int count) {
    std::string token;
    if (!(in >> token)) return false;
    std::istringstream parts(token);
    std::string part;
    int read = 0;
    while (std::getline(parts, part, ',')) {
        char* end = nullptr;
        const long number = std::strtol(part.c_str(), &end, 10);
        if (read == count || part.empty() || *end != 0 || number < 0 || number > 100000) return false;
        values[read++] = static_cast<int>(number);
    }
    return read == count && token.back() != ',';
}

bool ReadColour(std::istringstream& in, uint32_t& colour) {
    std::string token;
    if (!(in >> token) || token.size() != 6) return false;
    char* end = nullptr;
    colour = static_cast<uint32_t>(std::strtoul(token.c_str(), &end, 16));
    return *end == 0;
}

bool ReadNumber(std::istringstream& in, int& value) {
    std::string token;
    if (!(in >> token)) return false;
    char* end = nullptr;
    const long number = std::strtol(token.c_str(), &end, 10);
    if (*end != 0 || number < 0 || number > 100000000) return false;
    value = static_cast<int>(number);
    return true;
}

// The rest of the line after one blank.
std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    return rest;
}

bool ParseWait(std::istringstream& in, SWalkStep& step, std::string& why) {
    std::string word;
    in >> word;
    if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) {
        std::istringstream number(word);
        if (!ReadNumber(number, step.bound) || step.bound == 0) return why = "a bound of at least one pass", false;
        in >> word;
    }
    if (word == "not") {
        step.negated = true;
        in >> word;
    }
    if (word == "page") {
        step.condition = EWalkCondition::kPage;
        std::string name;
        in >> name;
        for (const SPageName& page : kPageNames)
            if (name == page.name) return step.value = page.page, true;
        return why = "a page name", false;
    }
    if (word == "game") return step.condition = EWalkCondition::kGame, true;
    if (word == "paused") return step.condition = EWalkCondition::kPaused, true;
    if (word == "window") {
        step.condition = EWalkCondition::kWindow;
        in >> step.text;
        return step.text.empty() ? (why = "a window's class", false) : true;
    }
    if (word == "date") {
        step.condition = EWalkCondition::kDate;
        int year = 0, month = 0, day = 0, hour = 0;
        if (!ReadNumber(in, year) || !ReadNumber(in, month) || !ReadNumber(in, day) || !ReadNumber(in, hour) ||
            month < 1 || month > 12 || day < 1 || day > 30 || hour > 23)
            return why = "a date: year, month 1-12, day 1-30, hour 0-23", false;
        step.value = CGameDate(hour, day - 1, month - 1, year).GetTotalHours();
        return true;
    }
    if (word == "file") {
        step.condition = EWalkCondition::kFile;
        step.text = Rest(in);
        return step.text.empty() ? (why = "a path", false) : true;
    }
    if (word == "exists") {
        step.condition = EWalkCondition::kExists;
        step.text = Rest(in);
        return step.text.empty() ? (why = "a path", false) : true;
    }
    if (word == "pixel") {
        step.condition = EWalkCondition::kPixel;
        return ReadPoint(in, step.rect, 2) && ReadColour(in, step.colour) ? true : (why = "X,Y RRGGBB", false);
    }
    if (word == "count") {
        step.condition = EWalkCondition::kCount;
        return ReadPoint(in, step.rect, 4) && ReadColour(in, step.colour) && ReadNumber(in, step.value)
                   ? true
                   : (why = "L,T,R,B RRGGBB N", false);
    }
    if (word == "part") {
        step.condition = EWalkCondition::kPart;
        in >> step.text;
        return step.text.empty() ? (why = "a lesson part: its command or its text key", false) : true;
    }
    if (word == "changed") {
        step.condition = EWalkCondition::kChanged;
        return ReadPoint(in, step.rect, 4) && ReadNumber(in, step.value) ? true : (why = "L,T,R,B N", false);
    }
    return why = "a condition (page, game, paused, window, date, file, exists, pixel, count, changed, part)", false;
}

bool ParseStep(const std::string& line, SWalkStep& step, std::string& why) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "wait") return step.kind = EWalkStep::kWait, ParseWait(in, step, why);
    struct SAction {
        const char* name;
        EWalkStep kind;
    };
    constexpr SAction kPointActions[] = {{"click", EWalkStep::kClick},
                                         {"rclick", EWalkStep::kRightClick},
                                         {"dclick", EWalkStep::kDoubleClick},
                                         {"press", EWalkStep::kPress},
                                         {"release", EWalkStep::kRelease},
                                         {"move", EWalkStep::kMove}};
    for (const SAction& action : kPointActions)
        if (word == action.name) {
            step.kind = action.kind;
            return ReadPoint(in, step.rect, 2) ? true : (why = "X,Y", false);
        }
    if (word == "type") {
        step.kind = EWalkStep::kType;
        step.text = Rest(in);
        return step.text.empty() ? (why = "keys", false) : true;
    }
    if (word == "shot") return step.kind = EWalkStep::kShot, true;
    if (word == "quit") return step.kind = EWalkStep::kQuit, true;
    if (word == "texts" || word == "contrast") {
        // "contrast except A|B": faint texts whose record holds A or B are let pass (colours a
        // screen's layout fixes that no background can carry); "texts except A|B" likewise the
        // few texts a screen lays something over on purpose; a piece "@L,T,R,B" lets pass the
        // texts that begin inside that rectangle.
        step.kind = word == "texts" ? EWalkStep::kTexts : EWalkStep::kContrast;
        const std::string rest = Rest(in);
        if (rest.empty()) return true;
        if (rest.rfind("except ", 0) != 0 || rest.size() <= 7) return why = "except TEXT|TEXT...", false;
        step.text = rest.substr(7);
        return true;
    }
    if (word == "answer") {
        step.kind = EWalkStep::kAnswer;
        step.text = Rest(in);
        return step.text.empty() ? (why = "window classes", false) : true;
    }
    return why = "a step (wait, click, rclick, dclick, press, release, move, type, shot, quit, texts, contrast, answer)", false;
}

uint32_t BackBufferPixel(int x, int y) {
    if (!g_backBuffer || x >= g_backBuffer->GetWidth() || y >= g_backBuffer->GetHeight()) return 0xFF000000u;
    return g_backBuffer->GetPixel(x, y) & 0xFFFFFFu;
}

std::vector<uint32_t> TakePicture() {
    std::vector<uint32_t> picture;
    if (!g_backBuffer) return picture;
    const int width = g_backBuffer->GetWidth();
    const int height = g_backBuffer->GetHeight();
    picture.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.push_back(BackBufferPixel(x, y));
    return picture;
}

// The class name of an object, without its namespace's mangling.
template <class T>
std::string ClassName(const T& object) {
    const char* mangled = typeid(object).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : mangled;
}

// Whether the object is of the class: the game's classes live in the global namespace, whose
// mangled names are the name's length and the name.
template <class T>
bool IsOfClass(const T& object, const std::string& name) {
    return std::string(typeid(object).name()) == std::to_string(name.size()) + name;
}

// The first open object of the class: the side window the player shows, the interface's windows,
// and what the display list draws (menus such as the options menu stand there); `found` is handed
// it. False when none is open.
template <class F>
bool VisitOpenOfClass(const std::string& name, F&& found) {
    if (g_player && g_player->GetActiveWindow() && IsOfClass(*g_player->GetActiveWindow(), name))
        return found(g_player->GetActiveWindow()), true;
    if (g_interface)
        for (auto* node = g_interface->GetWindowList().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && IsOfClass(*node->value, name)) return found(node->value), true;
    if (g_displayList)
        for (auto* node = g_displayList->GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->drawable && IsOfClass(*node->value->drawable, name))
                return found(node->value->drawable), true;
    return false;
}

// The interface window of the class that is open, when the open one is such a window.
CInterfaceWindow* FindOpenInterfaceWindow(const std::string& name) {
    CInterfaceWindow* window = nullptr;
    VisitOpenOfClass(name, [&](auto* object) { window = dynamic_cast<CInterfaceWindow*>(object); });
    return window;
}

// Where on the screen the first choice (the lowest id) of a window of several choices stands;
// none for a window of one choice, which Return answers.
std::optional<CPoint> FirstChoiceOf(CInterfaceWindow& window) {
    CVQBtn* first = nullptr;
    int count = 0;
    for (auto* node = window.GetButtons()->GetHeadNode(); node; node = node->next)
        if (auto* button = dynamic_cast<CVQBtn*>(node->value); !node->removed && button) {
            ++count;
            if (!first || button->GetId() < first->GetId()) first = button;
        }
    if (count < 2) return std::nullopt;
    // The window hit-tests its buttons at its own place on the screen.
    first->SetOrigin(window.GetX(), window.GetY());
    const CPoint at = first->GetPosition();
    return CPoint(at.x + first->GetFrameWidth() / 2, at.y + first->GetFrameHeight() / 2);
}

// The console stands on the display list while closed too: it counts only while open.
bool IsWindowOpen(const std::string& name) {
    if (name == "CConsole") return g_console && g_console->IsOpen();
    return VisitOpenOfClass(name, [](auto*) {});
}

// The lesson part the tutorial runs now, by its text key (the key cell of its row) or, for a
// part without text, by its command's name; empty outside a lesson or between parts.
std::string CurrentLessonPart() {
    const auto* tutorial = dynamic_cast<const CVQTutorial*>(g_player);
    const SPart* part = tutorial ? tutorial->GetCurrentPart() : nullptr;
    if (!part) return {};
    constexpr std::string_view kNameEnd = "_NAME";
    if (part->nameKey.size() > kNameEnd.size()) return part->nameKey.substr(0, part->nameKey.size() - kNameEnd.size());
    for (const STutorialCommandName& row : kTutorialCommands)
        if (row.command == part->command) return row.name;
    return "unknown";
}

bool FileWrittenSinceBegin(const SWalkStep& step) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(step.text, error);
    if (error) return false;
    return !g_walk.fileExisted || time != g_walk.fileTime;
}

bool ConditionHolds(const SWalkStep& step) {
    switch (step.condition) {
        case EWalkCondition::kPage: {
            // A new page swallows its first events: it is there for a click once it takes them.
            const CFrontEndPageBase* page = g_frontEnd && IsFrontEndActive() ? g_frontEnd->GetCurrentPage() : nullptr;
            if (!page) return step.value == CNewFrontEnd::kNoPage;
            return page->GetPageId() == step.value && page->GetEventCountdown() <= 0;
        }
        case EWalkCondition::kGame:
            return !IsFrontEndActive() && !g_loadImage && g_game && g_game->HasStarted() && g_game->m_endState == 0;
        case EWalkCondition::kPaused: return g_player && g_player->GetPauseHandler().IsPaused();
        case EWalkCondition::kWindow: return IsWindowOpen(step.text);
        case EWalkCondition::kDate: return g_gameClock && g_gameClock->GetDate().GetTotalHours() >= step.value;
        case EWalkCondition::kFile: return FileWrittenSinceBegin(step);
        case EWalkCondition::kExists: {
            std::error_code error;
            return fs::exists(step.text, error);
        }
        case EWalkCondition::kPart: return CurrentLessonPart() == step.text;
        case EWalkCondition::kPixel: return BackBufferPixel(step.rect[0], step.rect[1]) == step.colour;
        case EWalkCondition::kCount:
        case EWalkCondition::kChanged: {
            const bool changed = step.condition == EWalkCondition::kChanged;
            const int width = g_backBuffer ? g_backBuffer->GetWidth() : 0;
            int count = 0;
            for (int y = step.rect[1]; y < step.rect[3]; ++y)
                for (int x = step.rect[0]; x < step.rect[2]; ++x) {
                    const uint32_t pixel = BackBufferPixel(x, y);
                    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                    if (changed)
                        count += at < g_walk.picture.size() && g_walk.picture[at] != pixel ? 1 : 0;
                    else
                        count += pixel == step.colour ? 1 : 0;
                }
            return count >= step.value;
        }
    }
    return false;
}

void BeginWait(const SWalkStep& step) {
    g_walk.waited = 0;
    if (step.condition == EWalkCondition::kChanged) g_walk.picture = TakePicture();
    if (step.condition == EWalkCondition::kFile) {
        std::error_code error;
        g_walk.fileTime = fs::last_write_time(step.text, error);
        g_walk.fileExisted = !error;
    }
}

// Input pushed at the end of a pass is handled by the next one; a frame that did not run (a
// loading picture in the front end) leaves it in the game's queue.
bool IsInputHandled() {
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return false;
    for (auto* node = g_inputQueue.GetHeadNode(); node; node = node->next)
        if (!node->removed) return false;
    return true;
}

// What the screen holds, for a failure's message: the page and the open windows' classes.
std::string DescribeScreen() {
    std::string text = "page ";
    const int page = g_frontEnd && IsFrontEndActive() ? g_frontEnd->GetCurrentPageId() : CNewFrontEnd::kNoPage;
    for (const SPageName& name : kPageNames)
        if (name.page == page) text += name.name;
    if (g_gameClock) {
        const CGameDate date = g_gameClock->GetDate();
        text += ", date " + std::to_string(date.GetYear()) + " " + std::to_string(date.GetMonth() + 1) + " " +
                std::to_string(date.GetDay() + 1) + " " + std::to_string(date.GetHour());
    }
    if (const std::string part = CurrentLessonPart(); !part.empty()) text += ", lesson part " + part;
    text += ", windows:";
    if (g_player && g_player->GetActiveWindow()) text += " " + ClassName(*g_player->GetActiveWindow());
    if (g_interface)
        for (auto* node = g_interface->GetWindowList().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) text += " " + ClassName(*node->value);
    // What else the display list draws, each class once.
    std::vector<std::string> drawn;
    if (g_displayList)
        for (auto* node = g_displayList->GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->drawable) {
                const std::string name = ClassName(*node->value->drawable);
                if (std::find(drawn.begin(), drawn.end(), name) == drawn.end()) drawn.push_back(name);
            }
    text += "; drawn:";
    for (const std::string& name : drawn) text += " " + name;
    return text;
}

void Fail(const SWalkStep& step) {
    std::fprintf(stderr, "walk: line %d \"%s\" not met within %d passes (%s)\n", step.line, step.source.c_str(),
                 step.bound, DescribeScreen().c_str());
    std::fflush(stderr);
    g_exitCode = kWalkFailureExitCode;
    g_walk.running = false;
    PushWindowClose();
}

// The pieces of an "except A|B" list.
std::vector<std::string> ExceptedPieces(const std::string& list) {
    std::vector<std::string> pieces;
    for (size_t start = 0; !list.empty() && start <= list.size();) {
        const size_t bar = std::min(list.find('|', start), list.size());
        if (bar > start) pieces.push_back(list.substr(start, bar - start));
        start = bar + 1;
    }
    return pieces;
}

// A piece "@L,T,R,B" matches an entry whose text begins inside that rectangle ("... at x,y ...");
// any other piece matches an entry that holds it.
void DropExcepted(std::vector<std::string>& entries, const std::vector<std::string>& excepted) {
    auto beginsInside = [](const std::string& entry, const std::string& piece) {
        int left = 0, top = 0, right = 0, bottom = 0, x = 0, y = 0;
        const size_t at = entry.rfind("\" at ");
        return at != std::string::npos &&
               std::sscanf(piece.c_str(), "@%d,%d,%d,%d", &left, &top, &right, &bottom) == 4 &&
               std::sscanf(entry.c_str() + at, "\" at %d,%d", &x, &y) == 2 && x >= left && x < right && y >= top &&
               y < bottom;
    };
    std::erase_if(entries, [&](const std::string& entry) {
        return std::any_of(excepted.begin(), excepted.end(), [&](const std::string& piece) {
            return piece[0] == '@' ? beginsInside(entry, piece) : entry.find(piece) != std::string::npos;
        });
    });
}

// The "texts" step: every text drawn since the last one fitted its box, none was drawn over
// another, none of the screen's last frame is covered in part by what was drawn after it, and
// every key asked for had a text; otherwise the walk ends naming them.
bool TextsWereSound(const SWalkStep& step) {
    std::vector<std::string> cut = TakeCutTexts();
    std::vector<std::string> over = TakeOverlappingTexts();
    std::vector<std::string> covered = TakeCoveredTexts();
    const std::vector<std::string> missing = TakeMissingTextKeys();
    const std::vector<std::string> excepted = ExceptedPieces(step.text);
    DropExcepted(cut, excepted);
    DropExcepted(over, excepted);
    DropExcepted(covered, excepted);
    if (cut.empty() && over.empty() && covered.empty() && missing.empty()) return true;
    std::fprintf(stderr,
                 "walk: line %d \"%s\": %zu texts cut by their box, %zu drawn over others, %zu covered in part, "
                 "%zu keys without a text (%s)\n",
                 step.line, step.source.c_str(), cut.size(), over.size(), covered.size(), missing.size(),
                 DescribeScreen().c_str());
    for (const std::string& text : cut) std::fprintf(stderr, "walk: cut %s\n", text.c_str());
    for (const std::string& text : over) std::fprintf(stderr, "walk: over %s\n", text.c_str());
    for (const std::string& text : covered) std::fprintf(stderr, "walk: covered %s\n", text.c_str());
    for (const std::string& key : missing) std::fprintf(stderr, "walk: no text for %s\n", key.c_str());
    std::fflush(stderr);
    g_exitCode = kWalkFailureExitCode;
    g_walk.running = false;
    PushWindowClose();
    return false;
}

// The "contrast" step: every text drawn since the last one stood out from what lies under it.
bool TextsWereReadable(const SWalkStep& step) {
    std::vector<std::string> faint = TakeFaintTexts();
    DropExcepted(faint, ExceptedPieces(step.text));
    if (faint.empty()) return true;
    std::fprintf(stderr, "walk: line %d \"%s\": %zu texts with too little contrast (%s)\n", step.line,
                 step.source.c_str(), faint.size(), DescribeScreen().c_str());
    for (const std::string& text : faint) std::fprintf(stderr, "walk: faint %s\n", text.c_str());
    std::fflush(stderr);
    g_exitCode = kWalkFailureExitCode;
    g_walk.running = false;
    PushWindowClose();
    return false;
}

void RunAction(const SWalkStep& step) {
    const int x = step.rect[0];
    const int y = step.rect[1];
    switch (step.kind) {
        case EWalkStep::kClick: PushClickAt(x, y); break;
        case EWalkStep::kRightClick: PushClickAt(x, y, true); break;
        case EWalkStep::kDoubleClick: PushClickAt(x, y, false, 2); break;
        case EWalkStep::kPress: PushDragEnd(x, y, true); break;
        case EWalkStep::kRelease: PushDragEnd(x, y, false); break;
        case EWalkStep::kMove: PushPointerMove(x, y); break;
        case EWalkStep::kType: PushTypedText(step.text); break;
        case EWalkStep::kShot: PushScreenshotKey(); break;
        case EWalkStep::kQuit: PushWindowClose(); break;
        case EWalkStep::kWait:
        case EWalkStep::kTexts:
        case EWalkStep::kContrast:
        case EWalkStep::kAnswer: break;
    }
}

// While a wait is not met: Return for the first open window of a class the walk answers (a box
// or an event window that comes at a time the walk cannot know and holds the game's date).
bool AnswerOpenWindow() {
    for (const std::string& name : g_walk.answered)
        if (IsWindowOpen(name)) {
            if (g_walk.trace)
                std::fprintf(stderr, "walk: pass %d answers %s (%s)\n", g_walk.passes, name.c_str(), DescribeScreen().c_str());
            CInterfaceWindow* window = FindOpenInterfaceWindow(name);
            if (const std::optional<CPoint> choice = window ? FirstChoiceOf(*window) : std::nullopt)
                PushClickAt(choice->x, choice->y);
            else
                PushTypedText("{Return}");
            return true;
        }
    return false;
}

// Moves to the next step; a wait begins at once, so that what it compares against is the screen
// or the file as they were before the input of the action that came before it.
void Advance() {
    if (g_walk.trace && g_walk.next < g_walk.steps.size())
        std::fprintf(stderr, "walk: pass %d line %d \"%s\" (%s)\n", g_walk.passes,
                     g_walk.steps[g_walk.next].line, g_walk.steps[g_walk.next].source.c_str(), DescribeScreen().c_str());
    ++g_walk.next;
    if (g_walk.next < g_walk.steps.size() && g_walk.steps[g_walk.next].kind == EWalkStep::kWait)
        BeginWait(g_walk.steps[g_walk.next]);
}

}  // namespace

bool LoadWalkScript(const std::string& text, std::string& error) {
    ClearWalkScript();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        SWalkStep step;
        step.line = number;
        step.source = line.substr(start);
        std::string why;
        if (!ParseStep(step.source, step, why)) {
            error = "walk: line " + std::to_string(number) + " \"" + step.source + "\": expected " + why;
            ClearWalkScript();
            return false;
        }
        g_walk.steps.push_back(std::move(step));
    }
    g_walk.running = true;
    SetTextChecks(true);
    g_walk.trace = std::getenv("VQ_WALK_TRACE") != nullptr;
    return true;
}

bool IsWalkScriptRunning() { return g_walk.running; }

void ClearWalkScript() { g_walk = SWalkState(); }

bool WalkConditionHolds(const std::string& condition, std::string& error) {
    std::istringstream in(condition);
    SWalkStep step;
    std::string why;
    if (!ParseWait(in, step, why)) {
        error = "walk condition \"" + condition + "\": expected " + why;
        return false;
    }
    if (step.condition == EWalkCondition::kChanged || step.condition == EWalkCondition::kFile) {
        error = "walk condition \"" + condition + "\": compares with what was there as a wait began";
        return false;
    }
    return ConditionHolds(step) != step.negated;
}

void StepWalkScript() {
    if (!g_walk.running) return;
    ++g_walk.passes;
    if (g_walk.inputPending) {
        if (!IsInputHandled()) return;
        g_walk.inputPending = false;
    }
    if (!g_walk.begun) {
        g_walk.begun = true;
        if (!g_walk.steps.empty() && g_walk.steps[0].kind == EWalkStep::kWait) BeginWait(g_walk.steps[0]);
    }
    while (g_walk.next < g_walk.steps.size()) {
        const SWalkStep& step = g_walk.steps[g_walk.next];
        if (step.kind == EWalkStep::kTexts || step.kind == EWalkStep::kContrast) {
            if (!(step.kind == EWalkStep::kTexts ? TextsWereSound(step) : TextsWereReadable(step))) return;
            Advance();
            continue;
        }
        if (step.kind == EWalkStep::kAnswer) {
            std::istringstream names(step.text);
            if (step.text == "none") g_walk.answered.clear();
            for (std::string name; step.text != "none" && names >> name;) g_walk.answered.push_back(name);
            Advance();
            continue;
        }
        if (step.kind != EWalkStep::kWait) {
            RunAction(step);
            if (step.kind == EWalkStep::kQuit) {
                g_walk.running = false;
                return;
            }
            g_walk.inputPending = true;
            Advance();
            return;
        }
        if (ConditionHolds(step) == step.negated) {
            if (++g_walk.waited >= step.bound)
                Fail(step);
            else if (AnswerOpenWindow())
                g_walk.inputPending = true;
            return;
        }
        Advance();
    }
    g_walk.running = false;
    PushWindowClose();
}
