// The tutorial's script and its step runner: the command and button-name tables, the reading of
// the lesson file and one step of the runner with every command. The screen devices and the
// input filter are in TutorialScreen.cpp.
#include "shell/Tutorial.h"

#include "core/Diagnostics.h"
#include "core/ExcelParse.h"
#include "core/GameClock.h"
#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "core/NewIdentity.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/economy/Development.h"
#include "engine/draw/Video.h"
#include "engine/draw/Image.h"
#include "engine/widgets/InterfaceButton.h"
#include "engine/widgets/Window.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/net/Network.h"
#include "military/Unit.h"
#include "military/UnitList.h"
#include "persistence/Game.h"
#include "platform/DataPath.h"
#include "shell/GameMessages.h"
#include "shell/Interface.h"
#include "shell/PauseHandler.h"
#include "shell/PlayerInfo.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <algorithm>
#include <cctype>
#include <string_view>

// Pairs each command number with its spelling in the lesson file. TutorialCommandFromName searches
// it from the top without regard to case. A new command needs more than a row here: ArgumentsOf
// must name its cell layout or its argument cells are ignored, and RunStep or RunAction needs a
// case, since a command that reaches RunAction's default is not completed and holds the lesson.
const STutorialCommandName kTutorialCommands[55] = {
    {kTutShowMessage, "ShowMessage"},
    {kTutCheckNumArmies, "CheckNumArmies"},
    {kTutCheckNumNavies, "CheckNumNavies"},
    {kTutAlwaysSuccess, "AlwaysSuccess"},
    {kTutAddArrows, "AddArrows"},
    {kTutAddArrowsPos, "AddArrowsPos"},
    {kTutAddArrowsPid, "AddArrowsPid"},
    {kTutRemoveArrows, "RemoveArrows"},
    {kTutSetProvinceIW, "SetProvinceIW"},
    {kTutCheckMilAlliance, "CheckMilAlliance"},
    {kTutCheckForCities, "CheckForCities"},
    {kTutCheckForArmies, "CheckForArmies"},
    {kTutDeclareWar, "DeclareWar"},
    {kTutCheckIfAnyLoadedUnits, "CheckIfAnyLoadedUnits"},
    {kTutEnableCavalry, "EnableCavalry"},
    {kTutDisableButtons, "DisableButtons"},
    {kTutEnableButtons, "EnableButtons"},
    {kTutIsButtonPress, "IsButtonPress"},
    {kTutWaitForScroll, "WaitForScroll"},
    {kTutEndTutorial, "EndTutorial"},
    {kTutBuildArmy, "BuildArmy"},
    {kTutStopTime, "StopTime"},
    {kTutStartTime, "StartTime"},
    {kTutArmySelected, "ArmySelected"},
    {kTutFleetSelected, "FleetSelected"},
    {kTutAirSelected, "AirSelected"},
    {kTutArmyIn, "ArmyIn"},
    {kTutFleetIn, "FleetIn"},
    {kTutAirIn, "AirIn"},
    {kTutGameSpeed, "GameSpeed"},
    {kTutSelectArmy, "SelectArmy"},
    {kTutDisableSelections, "DisableSelections"},
    {kTutNoEnemyIn, "NoEnemyIn"},
    {kTutWeControl, "WeControl"},
    {kTutIsProvinceSelected, "IsProvinceSelected"},
    {kTutLockScroll, "LockScroll"},
    {kTutOfferRoyalMarriage, "OfferRoyalMarriage"},
    {kTutCenterMap, "CenterMap"},
    {kTutAddMessage, "AddMessage"},
    {kTutRemoveMessage, "RemoveMessage"},
    {kTutOfferAlliance, "OfferAlliance"},
    {kTutIsIW, "IsIW"},
    {kTutCheckWar, "CheckWar"},
    {kTutTerritorialClaim, "TerritorialClaim"},
    {kTutFinishBuild, "FinishBuild"},
    {kTutShowMessageAtProv, "ShowMessageAtProv"},
    {kTutDarkScreen, "DarkScreen"},
    {kTutScreenBox, "ScreenBox"},
    {kTutClearScreen, "ClearScreen"},
    {kTutAddBoxText, "AddBoxText"},
    {kTutWaitForEnter, "WaitForEnter"},
    {kTutAddHotSpot, "AddHotSpot"},
    {kTutClearHotSpots, "ClearHotSpots"},
    {kTutWaitForHotSpotClick, "WaitForHotSpotClick"},
    {kTutPassiveAI, "PassiveAI"},
};

namespace {

// Used by LoadParts when the game names no script of its own; it passes the same path check as a
// named one.
constexpr const char* kDefaultScript = "db\\tutorial.csv";
// At most this many cells are read after the fixed ones, so with four fixed cells the last one
// that counts is cell 22, counted from 0.
constexpr int kArgumentCells = 19;
// Cells 0 to 3 hold the command, the flag, the value and the spare number; the arguments start at
// cell 4.
constexpr int kFixedCells = 4;
constexpr size_t kCellSize = 256;
// Nineteen argument cells hold nine whole x, y pairs with one cell left over, so this limit and
// the cell limit agree; change them together.
constexpr int kMaxArrowPairs = 9;
constexpr int kProvinceWindow = 4;
constexpr int kTechnologyWindow = 15;
constexpr int kDemandTerritory = 17;

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 may have.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The argument cells a command reads.
enum class EArguments { None, Message, Integers, Buttons, Pairs, Countries, ValueAndKey, Corners, Key, HotSpot };

// Chooses how ParseRow reads the argument cells. A command not listed here gets None and keeps
// just its flag, value and spare number, which is enough for those that test or set a single
// value, such as ArmyIn or GameSpeed.
EArguments ArgumentsOf(int command) {
    switch (command) {
        case kTutShowMessage: return EArguments::Message;
        case kTutAlwaysSuccess:
        case kTutAddArrowsPid:
        case kTutSetProvinceIW:
        case kTutCheckForCities:
        case kTutBuildArmy:
        case kTutCheckForArmies: return EArguments::Integers;  // CheckForArmies: its province
        case kTutAddArrows:
        case kTutDisableButtons:
        case kTutEnableButtons:
        case kTutIsButtonPress: return EArguments::Buttons;
        case kTutAddArrowsPos: return EArguments::Pairs;
        case kTutCheckMilAlliance:
        case kTutDeclareWar:
        case kTutOfferRoyalMarriage:
        case kTutOfferAlliance:
        case kTutTerritorialClaim: return EArguments::Countries;
        case kTutAddMessage:
        case kTutShowMessageAtProv: return EArguments::ValueAndKey;
        case kTutScreenBox: return EArguments::Corners;
        case kTutAddBoxText: return EArguments::Key;
        case kTutAddHotSpot: return EArguments::HotSpot;
        default: return EArguments::None;
    }
}

// The cells of one line: a short line simply has fewer.
struct SRow {
    std::vector<std::string> cells;
    const std::string& Cell(size_t i) const {
        // Static, because the function returns a reference: it must outlive the call when the
        // asked cell lies past the end of a short line.
        static const std::string empty;
        return i < cells.size() ? cells[i] : empty;
    }
    int Int(size_t i) const { return ParseIntLikeAtoi(Cell(i).c_str()); }
    // The comparison comes before the subtraction because the size is unsigned: a line of two
    // cells would otherwise give a huge count instead of 0.
    size_t ArgumentCount() const { return cells.size() > kFixedCells ? cells.size() - kFixedCells : 0; }
};

// Reads one line's cells; false at the end of the file when the line was empty.
bool ReadRow(CExcelParse& file, SRow& row) {
    // The caller reuses one row for the whole file, so the cells of the line before must go first.
    row.cells.clear();
    char cell[kCellSize];
    for (;;) {
        const bool ended = file.ReadCell(cell);
        const CExcelParse::ECellEnd end = file.GetLastCellEnd();
        // All three tests are needed. A last line without a line break also ends at the end of the
        // file, but it has cells or text and must still be returned; the call after it then finds
        // nothing and reports the end.
        if (end == CExcelParse::ECellEnd::EndOfFile && row.cells.empty() && cell[0] == '\0') return false;
        row.cells.emplace_back(cell);
        // The row goes on only while ReadCell returned true and a separator closed the cell;
        // either other outcome makes this cell the last of its row.
        if (!ended || end != CExcelParse::ECellEnd::Separator) return true;
    }
}

// One key in the script stands for two texts: "LESSON1" gives "LESSON1_NAME" for the title and
// "LESSON1_DESC" for the body. Only the keys are kept here; RunMessage looks the texts up when the
// step runs.
void SetKeys(SPart& part, const std::string& key) {
    part.nameKey = key + "_NAME";
    part.descKey = key + "_DESC";
}

// Screen points of a lesson file are held far beyond any screen, so that no sum of them overflows.
constexpr int kScreenPointLimit = 1 << 20;
int ScreenPoint(int value) { return std::clamp(value, -kScreenPointLimit, kScreenPointLimit); }

// A negative edge counts back from the right or bottom of the screen: on a width of 1024, -100
// becomes -100 + 1024 - 1 = 923. Zero and positive values are taken from the left or top. The
// value is clamped before the size is added, so the sum stays small.
int HotSpotEdge(int value, int size) { return value < 0 ? ScreenPoint(value) + size - 1 : ScreenPoint(value); }

// A row that cannot do what its command says is reported and kept as a step that does nothing.
void ReportUselessRow(SPart& part, const char* message, const std::string& path, const SRow& row) {
    std::string line;
    for (const std::string& cell : row.cells) line += cell + ";";
    ReportParsingError(message, row.Cell(0).c_str(), path.c_str(), line.c_str());
    // AlwaysSuccess completes as soon as it runs, so the lesson passes over the bad row instead of
    // waiting at it.
    part.command = kTutAlwaysSuccess;
    part.arguments.clear();
}

// Turns one line into a part: the fixed cells are read the same way for every command, then the
// layout from ArgumentsOf decides what the other cells mean and may overwrite the value. The
// screen size matters only for hot spots.
std::unique_ptr<SPart> ParseRow(const SRow& row, const std::string& path, int screenWidth, int screenHeight) {
    auto part = std::make_unique<SPart>();
    part->command = TutorialCommandFromName(row.Cell(0).c_str());
    part->flag = row.Int(1) > 0;
    part->value = row.Int(2);
    part->spare = row.Int(3);
    const size_t first = kFixedCells;
    const size_t cells = std::min<size_t>(row.ArgumentCount(), kArgumentCells);
    switch (ArgumentsOf(part->command)) {
        case EArguments::None: break;
        case EArguments::Message:
            SetKeys(*part, row.Cell(first));
            part->first = CPoint{ScreenPoint(row.Int(first + 1)), ScreenPoint(row.Int(first + 2))};
            // Replaces whatever the value cell held; RunMessage passes a value on only for
            // ShowMessageAtProv, which has a layout of its own.
            part->value = -1;
            break;
        case EArguments::Integers:
            // Zeros are skipped and the rest move up, so cells 0, 12, 0, 7 give the list 12, 7. A
            // command that uses the first entry, such as SetProvinceIW, gets the first number that
            // is not zero, wherever it stands.
            for (size_t i = 0; i < cells; ++i)
                if (const int value = row.Int(first + i); value != 0) part->arguments.push_back(value);
            break;
        case EArguments::Buttons:
            // Id 0 is accepted, since only a negative result means that no button has the name;
            // empty cells and unknown names are left out. An IsButtonPress row left with an empty
            // list cannot be fulfilled.
            for (size_t i = 0; i < cells; ++i)
                if (const int id = TutorialButtonFromName(row.Cell(first + i).c_str()); id >= 0)
                    part->arguments.push_back(id);
            break;
        case EArguments::Pairs:
            // Takes x and y together and stops at the first pair with a zero in it, which is how
            // unused cells end the list. A target with a coordinate of exactly 0 therefore cannot
            // be written, and it also cuts off the pairs after it.
            for (size_t i = 0; i + 1 < cells && i / 2 < kMaxArrowPairs; i += 2) {
                const int x = ScreenPoint(row.Int(first + i));
                const int y = ScreenPoint(row.Int(first + i + 1));
                if (x == 0 || y == 0) break;
                part->arguments.push_back(x);
                part->arguments.push_back(y);
            }
            break;
        case EArguments::Countries:
            // Cells that give no country are left out and the later ones move up. For commands
            // that work on pairs, this changes who is paired with whom: with the second of four
            // tags unknown, the first is paired with the third.
            for (size_t i = 0; i < cells; ++i)
                if (const int id = CountryIdFromTag(row.Cell(first + i).c_str()); id != 0) part->arguments.push_back(id);
            break;
        case EArguments::ValueAndKey:
            // The value comes from the first argument cell here and replaces the one from the
            // fixed cells; the text key follows it.
            part->value = row.Int(first);
            SetKeys(*part, row.Cell(first + 1));
            break;
        case EArguments::Corners:
            part->first = CPoint{ScreenPoint(row.Int(first)), ScreenPoint(row.Int(first + 1))};
            part->second = CPoint{ScreenPoint(row.Int(first + 2)), ScreenPoint(row.Int(first + 3))};
            break;
        case EArguments::Key: SetKeys(*part, row.Cell(first)); break;
        case EArguments::HotSpot:
            // Edges are made absolute now, with the screen size known at loading; the part keeps
            // no trace of having been counted from the right or bottom.
            part->first = CPoint{HotSpotEdge(row.Int(first), screenWidth), HotSpotEdge(row.Int(first + 1), screenHeight)};
            part->second =
                CPoint{HotSpotEdge(row.Int(first + 2), screenWidth), HotSpotEdge(row.Int(first + 3), screenHeight)};
            break;
    }
    const bool arrows =
        part->command == kTutAddArrows || part->command == kTutAddArrowsPos || part->command == kTutAddArrowsPid;
    if (part->command == kTutSetProvinceIW && part->arguments.empty())
        ReportUselessRow(*part, "SetProvinceIW names no province", path, row);
    else if (arrows && part->arguments.empty())
        ReportUselessRow(*part, "An arrow row names no target", path, row);
    return part;
}

// The province of a script value, or null when the value is off the map.
CProvince* ScriptProvince(int id) { return id > 0 && id < GetProvinceCount() ? GetProvince(id) : nullptr; }

// Null when no game is running, so callers test the result before using it.
CVQGame* RunningGame() { return g_game; }

}  // namespace

int TutorialCommandFromName(const char* name) {
    if (!name) return kTutUnknown;
    for (const STutorialCommandName& row : kTutorialCommands)
        if (SameName(row.name, name)) return row.command;
    return kTutUnknown;
}

// Returns -1 for no match because 0 is accepted as an id; the early test spares the search for the
// empty cells that end most button rows.
int TutorialButtonFromName(const char* name) {
    if (!name || !*name) return -1;
    for (const SButtonName& row : kButtonNames)
        if (SameName(row.name, name)) return row.id;
    return -1;
}

// Reads the whole file into parts in file order, one for each row, including rows whose command is
// unknown. A file that does not open gives an empty script, which RunStep treats as nothing to do.
std::deque<std::unique_ptr<SPart>> ReadTutorialScript(const char* path, int screenWidth, int screenHeight) {
    std::deque<std::unique_ptr<SPart>> script;
    CExcelParse file(path);
    if (!file.IsOpen()) return script;
    // The first line is skipped unread; it cannot hold a step.
    file.SkipLines(1);
    for (SRow row; ReadRow(file, row);) script.push_back(ParseRow(row, path, screenWidth, screenHeight));
    return script;
}

// ---- The tutorial player

void CVQTutorial::LoadParts(const std::string& file) {
    const std::string path = file.empty() ? kDefaultScript : file;
    // Cleared before the path check, so that a refused name leaves an empty script and not the
    // steps of an earlier one.
    m_script.clear();
    // The name arrives in scenario and transferred game files: it must stay in the data folder.
    if (!IsSafeDataPath(path)) {
        LogError("The tutorial script \"%s\" is refused", path.c_str());
        return;
    }
    // The fallback size counts only for hot spot edges written as negative numbers; all other
    // points are read without it.
    const int width = g_backBuffer ? g_backBuffer->GetWidth() : 1024;
    const int height = g_backBuffer ? g_backBuffer->GetHeight() : 768;
    m_script = ReadTutorialScript(path.c_str(), width, height);
}

// Brings a freshly loaded script to where a saved game stood, so LoadParts must have run before.
// With a count of 3, the first two parts are replayed and dropped, and the third stays in front
// for RunStep to take again. A count of 0 drops nothing, and one beyond the script's length stops
// when the script is empty.
void CVQTutorial::RestoreStartedParts(int count) {
    m_startedParts = std::max(0, count);
    for (int i = 1; i < m_startedParts && !m_script.empty(); ++i) {
        ReplayLocalEffect(*m_script.front());
        m_script.pop_front();
    }
    // The part that was current is taken again but was counted when it first started: counting
    // it twice would make every later save drop one more part.
    m_retakingSavedPart = m_startedParts > 0;
}

// Repeats what an already finished part left on this machine, without completing anything. The
// parts come in script order, so of several StopTime and StartTime steps the last one decides. A
// new command that sets local state needs a case here as well as in RunAction, or its effect is
// lost on loading.
void CVQTutorial::ReplayLocalEffect(const SPart& part) {
    switch (part.command) {
        case kTutPassiveAI: m_passiveAI = 1; return;
        case kTutLockScroll: m_mapLock = 1; return;
        case kTutStopTime:
        case kTutStartTime: SetLocalPause(part.command == kTutStopTime); return;
        case kTutDisableButtons:
        case kTutEnableButtons: LockButtons(part.arguments, part.command == kTutDisableButtons); return;
        case kTutAddArrows:
        case kTutAddArrowsPos:
        case kTutAddArrowsPid: AddArrowsOf(part); return;
        case kTutRemoveArrows: m_arrows.clear(); return;
        // Wars, alliances, claims, armies, builds and messages live in the saved game or are
        // gone with the moment; running them again would change the game twice.
        default: ApplyScreenPart(part); return;
    }
}

// Handles at most one part for each call. A part that must wait returns without Complete() and
// stays in m_current, so the next call tries it again; nothing is taken from the script in the
// meantime.
void CVQTutorial::RunStep() {
    if (RunningGame() && RunningGame()->m_waitForStart) return;
    if (!m_current) {
        if (m_script.empty()) return;
        m_current = std::move(m_script.front());
        m_script.pop_front();
        // After a load with a count of 3, the part taken here is the third one again and the count
        // stays 3; the next part makes it 4.
        if (m_retakingSavedPart)
            m_retakingSavedPart = false;
        else
            ++m_startedParts;
    }
    // The reference points into m_current, so no branch may use it after Complete().
    SPart& part = *m_current;
    switch (part.command) {
        case kTutShowMessage:
        case kTutShowMessageAtProv:
        case kTutAddMessage:
        case kTutRemoveMessage: RunMessage(part); return;
        case kTutCheckNumArmies:
        case kTutCheckNumNavies:
        case kTutCheckMilAlliance:
        case kTutCheckIfAnyLoadedUnits:
        case kTutIsButtonPress:
        case kTutWaitForScroll:
        case kTutArmySelected:
        case kTutFleetSelected:
        case kTutAirSelected:
        case kTutArmyIn:
        case kTutFleetIn:
        case kTutAirIn:
        case kTutNoEnemyIn:
        case kTutWeControl:
        case kTutIsProvinceSelected:
        case kTutIsIW:
        case kTutCheckWar:
        case kTutCheckForCities:
        case kTutCheckForArmies:
        case kTutSelectArmy:
            if (!TestCondition(part)) return;
            // Reset once the wait is fulfilled, so a later WaitForScroll counts from zero; done
            // before Complete() because the part is still read here.
            if (part.command == kTutWaitForScroll) m_mapScrollCount = 0;
            Complete();
            return;
        case kTutAddArrows:
        case kTutAddArrowsPos:
        case kTutAddArrowsPid:
        case kTutDarkScreen:
        case kTutScreenBox:
        case kTutClearScreen:
        case kTutAddBoxText:
        case kTutWaitForEnter:
        case kTutAddHotSpot:
        case kTutClearHotSpots:
        case kTutWaitForHotSpotClick: RunScreenCommand(part); return;
        case kTutDisableSelections:
        case kTutUnknown: return;  // never completes: the lesson stops here until Esc
        default: RunAction(part); return;
    }
}

void CVQTutorial::RunMessage(SPart& part) {
    switch (part.command) {
        case kTutShowMessage:
        case kTutShowMessageAtProv:
            // The serial tells the three stages apart: 0 means the message has not been posted
            // yet, a serial whose box is still open means wait, and a serial whose box is gone
            // means the player has closed it and the step can finish.
            if (!m_messageBoxSerial) {
                // Cleared first, so that a window found here after posting is known to come from
                // this message.
                g_lastWindow = nullptr;
                const char* name = g_text.Lookup(part.nameKey.c_str());
                const char* text = g_text.Lookup(part.descKey.c_str());
                if (part.command == kTutShowMessage)
                    PostMessageWithSubjectAnd2Args(0, GetIndex(), "", name, text);
                else
                    PostMessageWithSubjectAnd2ArgsAt(0, GetIndex(), "", name, text, part.value);
                const int player = g_network ? g_network->GetLocalPlayerNumber() : 0;
                // Posted before it is known whether a box opened. If none did, the code falls
                // through to the matching unpause in the same call, so the game is not left
                // paused.
                g_scheduler.Push(MakePauseEvent(_CVQEVT_PAUSE_, player), true);
                // A kind shown as a history line opens no box: nothing to wait for.
                m_messageBoxSerial = g_lastWindow ? g_lastWindow->GetSerial() : 0;
                PinMessageBox();
                if (m_messageBoxSerial) return;
            } else if (GetMessageBox()) {
                PinMessageBox();
                return;
            }
            // Must go back to 0: otherwise the next message step would find an old serial without
            // a box and complete without showing its text.
            m_messageBoxSerial = 0;
            g_scheduler.Push(MakePauseEvent(_CVQEVT_UNPAUSE_, g_network ? g_network->GetLocalPlayerNumber() : 0), true);
            Complete();
            return;
        case kTutAddMessage: {
            // Unlike ShowMessage, this neither pauses nor waits: the window opens and the lesson
            // moves on, until a RemoveMessage step closes it.
            OpenTutorialWindow(g_text.Lookup(part.nameKey.c_str()), g_text.Lookup(part.descKey.c_str()));
            Complete();
            return;
        }
        case kTutRemoveMessage:
            CloseTutorialWindows();
            Complete();
            return;
        default: return;
    }
}

namespace {

// The player's units of a kind; with a province, only those standing there.
int CountUnits(const CVQCountry& country, int kind, int province = 0) {
    int count = 0;
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->value;
        // Province 0 means anywhere, so a caller with a province from the script must check it
        // first.
        if (unit && unit->m_kind == kind && (province == 0 || unit->GetLocation() == province)) ++count;
    }
    return count;
}

}  // namespace

// Asked again on each step until it gives true. A province off the map gives false, so such a row
// waits instead of passing.
bool CVQTutorial::TestCondition(const SPart& part) const {
    const int value = part.value;
    switch (part.command) {
        // A minimum, not an exact number: a value of 2 passes with two armies or more, and a value
        // of 0 passes at once.
        case kTutCheckNumArmies: return CountUnits(*this, kUnitLand) >= value;
        case kTutCheckNumNavies: return CountUnits(*this, kUnitNaval) >= value;
        case kTutCheckMilAlliance: {
            int allied = 0;
            for (int country : part.arguments)
                if (GetRelation(country).allied) ++allied;
            // With the flag, every listed country must be allied; without it, one is enough. If
            // two of three are allied, the row passes without the flag and fails with it.
            return part.flag ? allied == static_cast<int>(part.arguments.size()) : allied >= 1;
        }
        case kTutCheckIfAnyLoadedUnits:
            for (auto* node = GetUnitList().GetHeadNode(); node; node = node->next)
                if (node->value && node->value->m_kind == kUnitNaval && node->value->CountCarriedArmies() > 0) return true;
            return false;
        case kTutIsButtonPress:
            return std::find(part.arguments.begin(), part.arguments.end(), m_lastButtonPressed) != part.arguments.end();
        case kTutWaitForScroll: return m_mapScrollCount >= value;
        case kTutArmySelected:
        case kTutFleetSelected:
        case kTutAirSelected: {
            const int kind = part.command == kTutArmySelected ? kUnitLand
                             : part.command == kTutFleetSelected ? kUnitNaval
                                                                 : kUnitAir;
            int count = 0;
            for (auto* node = m_selection->GetHeadNode(); node; node = node->next)
                if (node->value && node->value->m_kind == kind) ++count;
            return count >= value;
        }
        // The check on the province is more than a guard against bad numbers: without it, a value
        // of 0 would make CountUnits count armies everywhere.
        case kTutArmyIn: return ScriptProvince(value) && CountUnits(*this, kUnitLand, value) > 0;
        case kTutFleetIn: return ScriptProvince(value) && CountUnits(*this, kUnitNaval, value) > 0;
        case kTutAirIn: return ScriptProvince(value) && CountUnits(*this, kUnitAir, value) > 0;
        case kTutNoEnemyIn: {
            CProvince* province = ScriptProvince(value);
            if (!province) return false;
            for (auto* node = province->GetUnitList().GetHeadNode(); node; node = node->next)
                if (node->value && node->value->m_owner != GetIndex()) return false;
            return true;
        }
        case kTutWeControl: {
            const CProvince* province = ScriptProvince(value);
            // Asks who controls the province now, not who owns it.
            return province && province->GetControllerId() == GetIndex();
        }
        case kTutIsProvinceSelected: return ScriptProvince(value) && g_selectedProvince == value;
        case kTutIsIW: return m_activeWindowNumber == value;
        case kTutCheckWar: return GetWarSummary() != 0;
        case kTutCheckForCities: return part.flag && part.arguments.empty();
        case kTutCheckForArmies: {
            // The province is the row's first value; the land units' divisions there count.
            const int province = part.arguments.empty() ? 0 : part.arguments.front();
            if (!ScriptProvince(province)) return false;
            // Adds up divisions, not armies: with a value of 5, two armies of 3 and 2 divisions in
            // the province are enough.
            int divisions = 0;
            for (auto* node = GetUnitList().GetHeadNode(); node; node = node->next)
                if (node->value && node->value->m_kind == kUnitLand && node->value->GetLocation() == province)
                    divisions += node->value->GetDivisionCount();
            return divisions >= value;
        }
        case kTutSelectArmy: {
            // Selects the player's first army in province value and completes; waits while there
            // is none.
            CProvince* province = ScriptProvince(value);
            if (!province) return false;
            for (auto* node = GetUnitList().GetHeadNode(); node; node = node->next) {
                CVQUnit* unit = node->value;
                if (!unit || unit->m_kind != kUnitLand || unit->GetLocation() != value) continue;
                // The one condition that changes something, hence the cast in a const method. It
                // acts once for each step, because the true it returns makes RunStep complete the
                // part.
                auto* self = const_cast<CVQTutorial*>(this);
                self->m_selection->Clear();
                self->SelectUnit(unit);
                return true;
            }
            return false;
        }
        default: return false;
    }
}

void CVQTutorial::LockButtons(const std::vector<int>& ids, bool lock) {
    for (int id : ids) {
        CVQInterfaceBaseBtn* button = m_buttonTable ? GetInterfaceButton(*m_buttonTable, id) : nullptr;
        if (lock) {
            if (button) {
                if (button->GetState() != 0) button->Release();
                button->Disable();
            }
            // The id is noted even when no button is found, so the list holds every locked id and
            // not just the buttons present now. The test keeps an id from being entered twice.
            if (!m_lockedButtons.Contains(id)) m_lockedButtons.AddTail(id);
        } else {
            // Repeats until Remove finds nothing more, so no second entry of the id can keep the
            // button listed as locked.
            while (m_lockedButtons.Remove(id)) {
            }
            if (button) button->Enable();
        }
    }
}

// Carries out commands that need no waiting. Leaving the switch by break completes the part even
// when the action could not be done, for instance with a province off the map, so such a row does
// not stop the lesson.
void CVQTutorial::RunAction(SPart& part) {
    const auto& args = part.arguments;
    switch (part.command) {
        case kTutAlwaysSuccess:
        case kTutEnableCavalry:
        case kTutOfferRoyalMarriage: break;
        case kTutRemoveArrows: m_arrows.clear(); break;
        case kTutSetProvinceIW:
            // Only the first province counts; it is selected before its window is opened.
            if (!args.empty() && ScriptProvince(args.front())) {
                SelectMapProvince(args.front());
                ShowWindow(kProvinceWindow);
            }
            break;
        case kTutDeclareWar:
        case kTutOfferAlliance:
        case kTutTerritorialClaim:
            // Pairs (A, B); an unpaired last country is ignored.
            for (size_t i = 0; i + 1 < args.size(); i += 2) {
                CVQCountry* actor = GetCountry(args[i]);
                if (part.command == kTutDeclareWar) {
                    if (actor) actor->RequestDeclareWar(args[i + 1]);
                } else if (part.command == kTutOfferAlliance) {
                    if (actor) actor->RequestOfferAlliance(args[i + 1], 0);
                } else {
                    CVQDiplomaticEventData record;
                    record.header.type = _CVQEVT_DIPLOMATIC_EVENT_;
                    record.header.addressee = kDiplomacyServerID;
                    record.action = kDemandTerritory;
                    record.status = 0;
                    record.actor = args[i];
                    record.target = args[i + 1];
                    auto claim = std::make_unique<CVQDiplomaticEvent>(record);
                    // A client asks the host; the host or a lone player decides here.
                    const bool client = IsNetworkClient();
                    // Exactly one of the two is set, so a claim is either sent to the host or
                    // carried out here, not both.
                    claim->SetSend(client);
                    claim->SetRunLocally(!client);
                    g_scheduler.Push(std::move(claim), true);
                }
            }
            break;
        case kTutDisableButtons:
        case kTutEnableButtons: LockButtons(args, part.command == kTutDisableButtons); break;
        case kTutEndTutorial:
            // Window 15 is closed before the end state is set; other windows are left as they are.
            if (m_activeWindowNumber == kTechnologyWindow) ShowWindow(0);
            if (RunningGame()) RunningGame()->m_endState = GetIndex();
            break;
        case kTutBuildArmy:
            for (int province : args) {
                // Provinces off the map are passed over and the rest still get their army. Each
                // army takes a new identity of its own, so a province listed twice gets two.
                if (!ScriptProvince(province)) continue;
                PostCreateArmy(province, TakeNewIdentity(), CVQID(), "");
            }
            break;
        case kTutStopTime: SetLocalPause(true); break;
        case kTutStartTime: SetLocalPause(false); break;
        case kTutGameSpeed:
            if (g_settings) g_settings->SetGameSpeed(part.value);
            break;
        case kTutLockScroll: m_mapLock = 1; break;
        case kTutCenterMap:
            if (const CProvince* province = ScriptProvince(part.value)) {
                ScrollMapTo(province->centrePosition.x, province->centrePosition.y);
                // Marks the map for redrawing, since the view has moved.
                g_mapDirty = true;
            }
            break;
        // Sets the date of the first development in the list to today; those behind it keep
        // theirs, and with an empty list the step just completes.
        case kTutFinishBuild:
            // Written on this machine alone: a lesson played with others leaves production alone.
            if (!IsMultiplayerSession() && !developments.empty() && developments.front())
                developments.front()->date = GetCurrentDate();
            break;
        case kTutPassiveAI: m_passiveAI = 1; break;
        // Returns without completing, so a command that has no case here stays current and the
        // lesson waits at it.
        default: return;
    }
    Complete();
}
