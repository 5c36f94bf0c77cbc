// The human player's handling of input and events: the buttons kept in step with the game, the
// selection by click and drag box, the local pause, the pause request, the question whether to
// end the game and the monthly autosave. Nothing here changes the game itself except through
// events; a click on a stack leaves the stack's order, which every machine shares, alone.
#include "shell/Player.h"

#include "combat/CombatList.h"
#include "core/GameClock.h"
#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/economy/Development.h"
#include "engine/Input.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/sound/Sound.h"
#include "engine/widgets/InformationWindow.h"
#include "engine/widgets/InterfaceButton.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "persistence/ScenarioInformation.h"
#include "report/EndOfYearReport.h"
#include "rules/Global.h"
#include "screens/ForceListWindows.h"
#include "screens/PopupDialog.h"
#include "screens/TimeMenu.h"
#include "shell/Chat.h"
#include "shell/CheatSwitches.h"
#include "shell/GameLog.h"
#include "shell/Interface.h"
#include "shell/MapDots.h"
#include "shell/PauseHandler.h"
#include "shell/PlayerDrawing.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/MiniMap.h"
#include "world/Port.h"
#include "world/Province.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/DataPath.h"

namespace {

constexpr int kSoundAir = 27;
constexpr int kSoundLand = 29;
constexpr int kSoundNaval = 31;
constexpr size_t kMaxHistoryRecords = 100;

// Full-screen windows and the button each one disables while it is shown.
constexpr int kFullScreenButtons[][2] = {{14, 3}, {21, 4}, {15, 2}, {19, 25}, {22, 64}, {23, 65}};
constexpr int kAlwaysEnabledButtons[] = {44, 2, 3, 4, 25, 64, 65};
constexpr int kBackToMap = 44;
// Map mode → the map-mode button that shows it (disabled while the mode is current).
constexpr int kMapModeButtons[][2] = {{0, 33}, {1, 34}, {2, 32}, {3, 40}, {6, 35},
                                      {9, 36}, {10, 41}, {11, 37}, {12, 39}, {14, 38}};
constexpr int kFirstMapModeButton = 32;
constexpr int kLastMapModeButton = 41;

// Months until the next autosave by option 0 to 4: the limit a countdown is held to, and where
// it starts again after a save.
constexpr int kAutosaveLimit[] = {-1, 0, 3, 5, 10};
constexpr int kAutosaveRestart[] = {-2, 0, 2, 4, 9};

constexpr const char* kMonthKeys[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                        "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
constexpr const char* kAutosavePath = "scenarios\\save games\\autosave.vqg";
constexpr const char* kOldAutosavePath = "scenarios\\save games\\oldautosave.vqg";

bool IsInputType(int type) {
    switch (type) {
        case _CVQEVT_MOUSEWHEEL_:
        case _CVQEVT_MOUSEMOVE_:
        case _CVQEVT_MOUSELBUP_:
        case _CVQEVT_MOUSERBUP_:
        case _CVQEVT_MOUSELBDOWN_:
        case _CVQEVT_MOUSELBHELD_:
        case _CVQEVT_MOUSELBDOUBLECLICK_:
        case _CVQEVT_KEYUP_:
        case _CVQEVT_TICK_ANIMATIONS_:
            return true;
        default:
            return false;
    }
}

int AutosaveOption() {
    const int option = g_settings ? g_settings->GetRecordInt(kSettingsAutosave) : 0;
    return std::clamp(option, 0, 4);
}

// Inside, off every edge.
bool ContainsStrict(const CRect& box, int x, int y) { return box.left < x && x < box.right && box.top < y && y < box.bottom; }

bool SavesHere() { return IsAuthoritative() && !GetScenarioInformationFlag(); }

int SelectionSound(const CVQUnit& unit) {
    if (unit.IsArmy()) return kSoundLand;
    return unit.IsAir() ? kSoundAir : kSoundNaval;
}

void PlaySound(int slot) {
    if (g_sound) g_sound->PlayDefault(slot);
}

CVQUnitList* ProvinceUnits(int province) {
    CProvince* at = GetProvince(province);
    return at && at->unitList ? at->unitList.get() : nullptr;
}

// The list a unit is drawn in: a fleet in a harbour lies in the port's list.
CVQUnitList* StackOf(const CVQUnit& unit) {
    CProvince* at = GetProvince(unit.GetLocation());
    if (unit.IsFleet() && at && at->IsLand() && at->port) return &at->port->GetFleets();
    return ProvinceUnits(unit.GetLocation());
}

// The unit a click on a stack brings up: the last one `takes` accepts, or, when the one selected
// unit lies in the stack and is accepted too, the one before it, round from the end again. That
// is the unit that would be last once the selected one went under the others, but the stack is
// only walked: its order is game state that every machine walks alike.
template <class Takes>
CVQUnit* NextInStack(const CVQUnitList& stack, const CVQUnit* selected, Takes takes) {
    auto accepted = [&](const CVQUnitList::Node* node) { return !node->removed && node->value && takes(*node->value); };
    const CVQUnitList::Node* from = nullptr;
    if (selected)
        for (auto* node = stack.GetHeadNode(); node && !from; node = node->next)
            if (node->value == selected && accepted(node)) from = node;
    if (!from) {
        for (auto* node = stack.GetTailNode(); node; node = node->previous)
            if (accepted(node)) return node->value;
        return nullptr;
    }
    for (auto* node = from->previous; node; node = node->previous)
        if (accepted(node)) return node->value;
    for (auto* node = stack.GetTailNode(); node != from; node = node->previous)
        if (accepted(node)) return node->value;
    return from->value;
}

constexpr int kSoundProvince = 25;
constexpr int kProvinceWindow = 4;
constexpr int kSeaWindow = 1;
constexpr int kUnloadButton = 16;  // the unit window's button for the carried army
constexpr int kCountryMapMode = 3;

int ProvinceAtPoint(const CVQPlayer& player, int x, int y) {
    CPoint map;
    ScreenToMap(map, x, y);
    return player.ProvinceAtMap(map.x, map.y);
}

// Copies the old file beside the new name through a temporary file, so that a failed copy
// never leaves half a file under the new name.
bool CopyThroughTemporary(const char* from, const char* to) {
    const auto source = ResolveDataPath(from);
    const auto target = ResolveDataPathForCreate(to);
    if (!source || !target) return false;
    std::filesystem::path temporary = *target;
    temporary += ".tmp";
    std::error_code error;
    std::filesystem::copy_file(*source, temporary, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) std::filesystem::rename(temporary, *target, error);
    if (error) std::filesystem::remove(temporary, error);
    return !error;
}

}  // namespace

// A country name from the data may not leave the save folder nor trip the file system: only
// letters, digits, blanks, "-" and "_" are kept.
std::string SafeFileNamePart(const std::string& name) {
    std::string safe;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == ' ' || c == '-' || c == '_') safe += c;
    }
    return safe.empty() ? "country" : safe;
}

// The text key of a month's name; months count from 0.
const char* MonthNameKey(int month) { return kMonthKeys[std::clamp(month, 0, 11)]; }

// The hands-off autosave's name for the country and date (day 0 to 29).
std::string HandsOffAutosaveName(const std::string& country, int year, const std::string& monthText, int day) {
    return FormatText("scenarios\\save games\\autosave_%s_%d_%s_%d.vqg", SafeFileNamePart(country).c_str(), year,
                      SafeFileNamePart(monthText).c_str(), day + 1);
}

int CVQPlayer::HandleInput(CVQEvent* event) {
    if (event && m_swallowNextRelease && event->GetType() == _CVQEVT_MOUSELBUP_) {
        m_swallowNextRelease = 0;
        return kEventNotHandled;
    }
    return HandleEvent(event);
}

int CVQPlayer::PreviewInput(CVQEvent*) { return kEventNotHandled; }

int CVQPlayer::HandleMapMenuInput(CVQEvent* event) {
    if (!m_mapMenu) return kEventNotHandled;
    const int answer = m_mapMenu->HandleEvent(event);
    if (answer != kEventHandledDelete) return answer;
    CloseMapMenu();
    return kEventConsumed;
}

void CVQPlayer::CloseMapMenu() {
    if (!m_mapMenu) return;
    m_mapMenu.reset();
    m_menuUnits->RemoveAll();
    m_currentProvince = g_selectedProvince;
    m_listedUnits = m_selection.get();
    m_targetUnit = m_selection->IsEmpty() ? g_nullID : CVQID(m_selection->GetHead()->GetID());
}

void CVQPlayer::SetLocalPause(bool raise) {
    if (raise) {
        m_paused = 1;
        ++m_pauseCount;
    } else if (m_pauseCount == 1) {
        m_pauseCount = 0;
        m_paused = 0;
    } else if (m_pauseCount > 1) {
        --m_pauseCount;
    } else {
        m_paused = 0;
    }
    if (g_gameClock) g_gameClock->PublishTickPermission();
}

void CVQPlayer::PostPauseRequest() {
    CVQEvent::PostBroadcast(MakePauseEvent(_CVQEVT_PAUSE_, g_network ? g_network->GetLocalPlayerNumber() : 0));
}

int CVQPlayer::HandleQuestionAnswer(CVQEvent* event) {
    CVQIntData record;
    if (!event || event->GetType() != _CVQEVT_QUESTIONBOX_OK_ || !DecodeRecord(event->GetData(), record) ||
        record.value != 0)
        return kEventConsumed;
    ShowWindow(0);
    if (g_game) g_game->m_winnerSet = 1;
    auto ending = std::make_unique<CVQGenericEvent>(_CVQEVT_GAME_END_, g_everyoneID);
    if (IsNetworkClient()) {
        ending->SetSend(false);
        ending->SetRunLocally(true);
        CVQEvent::ProcessNow(std::move(ending));
    } else if (g_network && g_network->IsNetworkGame()) {
        CVQEvent::ProcessBroadcastNow(std::move(ending));
    } else {
        CVQEvent::ProcessNow(std::move(ending));
    }
    return kEventConsumed;
}

// ---- Autosave

void CVQPlayer::ClampAutosaveCountdown() {
    const int limit = kAutosaveLimit[AutosaveOption()];
    if (m_autosaveCountdown > limit || m_autosaveCountdown < 0) m_autosaveCountdown = limit;
}

void CVQPlayer::RunMonthlyAutosave() {
    if (!SavesHere()) return;
    if (m_autosaveCountdown != 0) {
        --m_autosaveCountdown;
        return;
    }
    m_autosaveNotice = 1;
    std::string path = kAutosavePath;
    if (g_cheatHandsOff) {
        const CGameDate date = g_gameClock ? g_gameClock->GetDate() : CGameDate();
        path = HandsOffAutosaveName(GetName(), date.GetYear(), g_text.Lookup(MonthNameKey(date.GetMonth())), date.GetDay());
    } else if (ResolveDataPath(kAutosavePath)) {
        CopyThroughTemporary(kAutosavePath, kOldAutosavePath);
    }
    if (g_game) {
        g_game->SetPath(path.c_str());
        g_game->RequestSave();
    }
    m_autosaveCountdown = kAutosaveRestart[AutosaveOption()];
}

// ---- Selection

void CVQPlayer::SelectUnit(CVQUnit* unit) {
    if (!unit) return;
    // A pending timed attack was set up for the units selected then; it would order the new ones.
    delete m_timeMenu;  // leaves the interface's windows and clears the field
    if (m_selection->Remove(unit)) unit->Deselect();
    m_selection->Add(unit);
    m_lastRecalledGroup = -1;
    if (m_drawing) m_drawing->RestartSelectionMarkers();
}

void CVQPlayer::DeselectUnit(CVQUnit* unit) {
    if (!unit) return;
    const bool wasSelected = m_selection->Remove(unit);
    unit->Deselect();
    m_menuUnits->Remove(unit);
    if (wasSelected) ShowSelectionWindow();
}

bool CVQPlayer::IsDragBoxActive() const {
    if (m_dragBox) return true;
    if (!m_dragArmed) return false;
    return std::abs(g_mousePos.x - m_dragStart.x) + std::abs(g_mousePos.y - m_dragStart.y) >= kDragThreshold;
}

void CVQPlayer::SelectUnitsInBox(int x, int y, bool adding) {
    if (!adding) m_selection->Clear();
    CRect box(m_dragStart.x, m_dragStart.y, x, y);
    if (box.right < box.left) std::swap(box.left, box.right);
    if (box.bottom < box.top) std::swap(box.top, box.bottom);
    m_dragBox = 1;
    // The player's own units first, by kind, then everyone's.
    auto consider = [&](CVQUnit* unit) {
        if (!unit || unit->m_selected) return;
        const CProvince* province = unit->GetProvince();
        if (!province) return;
        CPoint screen;
        if (!MapToScreen(province->unitPosition, screen) || !ContainsStrict(box, screen.x, screen.y)) return;
        if (m_selection->CanSelect(unit, GetIndex(), true)) SelectUnit(unit);
    };
    for (const int kind : {kUnitLand, kUnitAir, kUnitNaval})
        for (auto* node = GetUnitList().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->m_kind == kind) consider(node->value);
    for (int id = 0; id < kCountryCount; ++id) {
        CVQCountry* country = g_countries[id];
        if (!country) continue;
        for (const int kind : {kUnitLand, kUnitAir, kUnitNaval})
            for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value && node->value->m_kind == kind) consider(node->value);
    }
    m_dragBox = 0;
    m_dragArmed = 0;
    if (!m_selection->IsEmpty()) PlaySound(SelectionSound(*m_selection->GetHead()));
}

void CVQPlayer::ClickUnit(CVQUnit* unit, bool adding) {
    if (!unit) return;
    if (adding) {
        if (unit->m_selected)
            DeselectUnit(unit);
        else if (m_selection->CanSelect(unit, GetIndex(), true))
            SelectUnit(unit);
        return;
    }
    // A second click on the stack of the one selected unit brings the next unit up. Only units of
    // the clicked kind take turns (narrower than any unit the player may select), so that a click
    // on an army's counter never brings up a wing or a fleet of the same province.
    const CVQUnit* selected = m_selection->GetCount() == 1 ? m_selection->GetHead() : nullptr;
    if (selected && selected->GetLocation() != unit->GetLocation()) selected = nullptr;
    CVQUnit* top = unit;
    if (const CVQUnitList* stack = StackOf(*unit)) {
        auto takes = [&](const CVQUnit& other) { return other.m_kind == unit->m_kind && CanSelectUnit(&other); };
        if (CVQUnit* next = NextInStack(*stack, selected, takes)) top = next;
    }
    m_selection->Clear();
    if (!top->IsInCombat()) PlaySound(SelectionSound(*top));
    if (m_selection->CanSelect(top, GetIndex(), false)) SelectUnit(top);
}

int CVQPlayer::ReleaseOnMap(int x, int y, bool adding) {
    if (IsOverInterface(x, y)) return kEventConsumed;
    // The country map mode looks at the country whose land was clicked; every other mode at the
    // player's own.
    if (g_mapMode == kCountryMapMode) {
        const CProvince* province = GetProvince(ProvinceAtPoint(*this, x, y));
        if (CVQCountry* owner = province ? province->GetOwner() : nullptr) {
            m_selectedCountry = owner;
            if (g_mapModeCountry != owner->GetIndex()) SetMapMode(owner->GetIndex(), kCountryMapMode);
        }
    } else {
        g_mapModeCountry = GetIndex();
    }
    if (IsDragBoxActive()) {
        SelectUnitsInBox(x, y, adding);
        ShowSelectionWindow();
        return kEventConsumed;
    }
    return ClickMap(x, y, adding);
}

int CVQPlayer::ClickMap(int x, int y, bool adding) {
    int hit = HitTestMap(x, y);
    CVQUnit* hovered = GetHoveredUnit();
    // A foreign unit this country commands is picked like its own; any other opens its province.
    if (hit == kHitOtherUnit || hit == kHitOtherFlag)
        hit = hovered && hovered->GetControllingCountryId() == GetIndex() ? kHitOwnUnit : kHitForeignLand;
    auto showProvince = [&](int window) {
        PlaySound(kSoundProvince);
        SelectMapProvince(ProvinceAtPoint(*this, x, y));
        ShowWindow(window);
    };
    auto ownOrFreeLand = [&] {
        if (m_hoveredProvince != g_selectedProvince) showProvince(kProvinceWindow);
    };
    switch (hit) {
        case kHitOwnUnit:
        case kHitOwnFlag:
            if (!hovered) return kEventNotHandled;
            ClickUnit(hovered, adding);
            ShowSelectionWindow();
            m_dragArmed = 0;
            return kEventConsumed;
        case kHitOwnLand:
        case kHitFreeLand:
            ownOrFreeLand();
            break;
        case kHitForeignLand:
            showProvince(kProvinceWindow);
            break;
        case kHitHarbour: {
            const CProvince* province = GetProvince(m_hoveredProvince);
            if (!province || province->GetOwner() != this || !province->port) break;
            const CVQUnitList& fleets = province->port->GetFleets();
            CVQUnit* first = fleets.IsEmpty() ? nullptr : fleets.GetHead();
            if (!first || first->m_owner != GetIndex()) break;
            m_selection->Clear();
            SelectUnit(first);
            ShowSelectionWindow();
            break;
        }
        case kHitAirBase: {
            m_hoveredUnit = nullptr;
            const int base = m_hoveredProvince;
            CVQUnitList* units = ProvinceUnits(base);
            auto based = [&](const CVQUnit& unit) { return unit.IsAir() && unit.m_base == base && CanSelectUnit(&unit); };
            CVQUnit* found = nullptr;
            if (units && m_selection->GetCount() == 1) {
                // With one unit selected the based wing before it comes up (the last one when
                // it is no wing of this base); clicking again steps through the base.
                found = NextInStack(*units, m_selection->GetHead(), based);
            } else if (units) {
                for (auto* node = units->GetHeadNode(); node && !found; node = node->next)
                    if (!node->removed && node->value && based(*node->value)) found = node->value;
            }
            if (!found) {
                ownOrFreeLand();
                break;
            }
            m_selection->Clear();
            PlaySound(kSoundAir);
            SelectUnit(found);
            ShowSelectionWindow();
            break;
        }
        case kHitSea:
            showProvince(kSeaWindow);
            break;
        case kHitCarriedArmy: {
            CVQUnit* carrier = hovered ? hovered->m_carrier : nullptr;
            m_selection->Clear();
            if (carrier) SelectUnit(carrier);
            ShowSelectionWindow();
            if (CVQInterfaceBaseBtn* unload = GetInterfaceButton(*m_buttonTable, kUnloadButton))
                unload->OnClickedLatched();
            m_dragArmed = 0;
            return kEventConsumed;
        }
        default:
            break;
    }
    return kEventNotHandled;
}

void CVQPlayer::DismissLeadersOfKind(int kind) {
    for (auto* node = GetUnitList().GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->removed ? nullptr : node->value;
        if (unit && unit->m_kind == kind && unit->m_leader) PostReplaceLeader(CVQID(unit->GetID()), g_nullID);
    }
}

std::string CVQPlayer::GetAllianceWarText(const CVQCountry* country) const {
    if (!country || country == this || !GetRelation(country->GetIndex()).war) return {};
    return FormatText(g_text.Lookup("ALR_WAR"), GetName(), country->GetName());
}

// ---- The event handler

namespace {

void EnableButton(CInterfaceButtonTable& table, int id) {
    if (CVQInterfaceBaseBtn* button = GetInterfaceButton(table, id)) button->Enable();
}
void DisableButton(CInterfaceButtonTable& table, int id) {
    if (CVQInterfaceBaseBtn* button = GetInterfaceButton(table, id)) button->Disable();
}

// The battle, multi-unit and reorganisation windows show the selection and take its orders; the
// unit window hands its events to the move order itself.
bool IsSelectionWindowNumber(int number) { return number == 3 || number == 6 || number == 7; }

// The force pool button: on while the force pool window has something to act on - a leader of
// the country waiting for a unit, a division of its pool ready to be placed, or a finished
// production item waiting for its place.
bool HasForcePoolBusiness(CVQPlayer& player) {
    const int id = player.GetIndex();
    for (const auto& leader : g_leaders)
        if (leader && leader->m_countryId == id && !leader->m_dead && !leader->m_unit && leader->IsAvailable())
            return true;
    const int32_t now = GetCurrentDate().GetTotalHours();
    for (const auto& division : player.GetDivisions())
        if (division && !division->m_heldBack && division->m_date.GetTotalHours() <= now) return true;
    for (const auto& item : player.GetDevelopments())
        if (item && item->location == 0 && item->state != 0 && !item->IsConvoyDevelopment()) return true;
    return false;
}

// The combat list button opens only onto a list with rows: battles that are under way and that
// the player sees or fights in.
bool AnyVisibleActiveBattle() { return !CCombatListWindow::ListedBattles().empty(); }

}  // namespace

int CVQPlayer::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const int type = event->GetType();
    CInterfaceButtonTable& buttons = *m_buttonTable;
    // 1. The window buttons follow the shown window and the scenario's rules.
    for (const int id : kAlwaysEnabledButtons) EnableButton(buttons, id);
    for (const auto& [window, button] : kFullScreenButtons)
        if (m_activeWindowNumber == window) DisableButton(buttons, button);
    if (IsMapWindowActive()) DisableButton(buttons, kBackToMap);
    if (g_global && !g_global->ruleProduction && !g_global->ruleConvoy) {
        DisableButton(buttons, 3);
        DisableButton(buttons, 65);
    }
    if (g_global && !g_global->ruleDiplomacy)
        for (const int id : {4, 64, 65}) DisableButton(buttons, id);
    // 2. The game-wide pause.
    if (const int answer = m_pauseHandler->HandleEvent(event)) return answer;
    // 3. The chat lines shown; they let every event pass.
    if (m_chatText) m_chatText->HandleEvent(event);
    // 4. The notifier buttons see every event; a click opens their screen.
    HandleNotifierInput(event);
    // 5. The first pass by type.
    switch (type) {
        case _CVQEVT_TIMER_TICK_LOOP_:
            for (int id = kFirstMapModeButton; id <= kLastMapModeButton; ++id) EnableButton(buttons, id);
            for (const auto& [mode, button] : kMapModeButtons)
                if (g_mapMode == mode) DisableButton(buttons, button);
            // A window that switched the map to a view of its own keeps it until it gives it back.
            if (!m_savedMapViews.empty())
                for (int id = kFirstMapModeButton; id <= kLastMapModeButton; ++id) DisableButton(buttons, id);
            EnableButton(buttons, 31);
            if (!HasForcePoolBusiness(*this)) DisableButton(buttons, 31);
            EnableButton(buttons, 30);
            if (!AnyVisibleActiveBattle()) DisableButton(buttons, 30);
            EnableButton(buttons, CPopupList::kOpenNextButton);
            if (m_popups->GetPopups().empty()) DisableButton(buttons, CPopupList::kOpenNextButton);
            if (GetGameLogEntries().size() > kMaxHistoryRecords) RemoveOldestLogEntry();
            if (SelectAwaitedReorganisation()) ShowWindow(kReorganisationWindow);
            break;
        case _CVQEVT_GAME_END_:
            CheckVictory(false, 0, g_nullID);
            return kEventConsumed;
        case _CVQEVT_GAME_WINNER_:
            ShowWindow(0);
            if (g_game) g_game->m_endState = GetIndex();
            return kEventConsumed;
        case _CVQEVT_QUESTIONBOX_OK_:
        case _CVQEVT_QUESTIONBOX_CANCEL_:
            return HandleQuestionAnswer(event);
        default:
            break;
    }
    // 6. The victory check watches every event.
    CheckVictory(false, 0, g_nullID);
    // 7. Input and animation ticks first to the pop-ups, everything else to the country.
    if (IsInputType(type)) {
        if (const int answer = m_popups->HandleEvent(event)) {
            m_dragArmed = 0;
            return answer;
        }
    } else {
        if (type == _CVQEVT_CANCEL_SHOWDOT_) {
            if (m_showDots) m_showDots->SetMode(CShowDots::kBattles);
        } else if (CVQCountry::HandleEvent(event) == kEventConsumed) {
            return kEventConsumed;
        }
    }
    // 9. Zoom buttons by zoom level.
    EnableButton(buttons, 66);
    EnableButton(buttons, 5);
    EnableButton(buttons, 6);
    if (g_mapZoom == 0) DisableButton(buttons, 5);
    if (g_mapZoom == 3 || (g_mapZoom == 2 && g_backBuffer && g_backBuffer->GetWidth() > 1024))
        DisableButton(buttons, 6);
    // 10. The fog of war when it went stale.
    RefreshStaleVisibility();
    // 11. The second pass by type.
    const CPoint at = EventPosition(event);
    switch (type) {
        case _CVQEVT_MOUSEMOVE_:
            if (IsOverInterface(at.x, at.y) || IsPointOverWindow(at.x, at.y)) m_dragArmed = 0;
            // The pointer's texts follow it while the game is paused too.
            UpdateRollOverTexts();
            break;
        case _CVQEVT_MOUSELBDOWN_:
            if (!IsOverInterface(at.x, at.y) && !IsPointOverWindow(at.x, at.y) && (g_mapModeFlags & 1)) {
                m_dragStart = at;
                m_dragArmed = 1;
            }
            break;
        case _CVQEVT_TIMER_MONTH_:
            RunMonthlyAutosave();
            break;
        case _CVQEVT_TIMER_TICK_LOOP_:
            if (m_activeWindow) m_activeWindow->HandleEvent(event);
            ClampAutosaveCountdown();
            UpdateRollOverTexts();
            break;
        case _CVQEVT_TICK_ANIMATIONS_:
            if (m_flagSprite) m_flagSprite->HandleEvent(event);
            if (m_drawing) m_drawing->TickMarkers(event);
            if (m_activeWindow) m_activeWindow->HandleEvent(event);
            return kEventNotHandled;
        case _CVQEVT_GAME_STARTED_:
            UpdateFlagPalette();
            if (CVQEndOfYearReport* report = GetEndOfYearReport(); report && !report->IsBuilt()) report->BuildPages();
            if (m_activeWindowNumber == 0) {
                const int capital = GetCapitalProvince();
                const CProvince* province = GetProvince(capital);
                if (province)
                    ScrollMapTo(province->centrePosition.x, province->centrePosition.y);
                else
                    ScrollMapTo(0, 0);
                if (province) SelectMapProvince(capital);
                ShowWindow(4);
            }
            break;
        default:
            break;
    }
    // 12. The shown window. The windows of a selection hand what they leave to the move order.
    if (m_activeWindow && type != _CVQEVT_TIMER_TICK_LOOP_) {
        const int answer = m_activeWindow->HandleEvent(event);
        if (answer != kEventNotHandled) return answer == kEventHandledDelete ? kEventConsumed : answer;
        if (m_activeWindow->HasForwardBack())
            if (const int navigation = m_activeWindow->HandleNavigation(event); navigation != kEventNotHandled)
                return navigation;
        if (IsSelectionWindowNumber(m_activeWindowNumber))
            if (const int order = OrderMove(event); order != kEventNotHandled) return order;
    }
    // 13. The minimap, unless a map menu lies over it.
    if (!m_mapMenu && g_miniMap)
        if (const int answer = g_miniMap->HandleEvent(event)) return answer;
    // 14. The map itself.
    int result = kEventNotHandled;
    switch (type) {
        case _CVQEVT_MOUSELBUP_:
            result = ReleaseOnMap(at.x, at.y, g_shiftDown != 0);
            break;
        case _CVQEVT_MOUSERBUP_:
            ShowRightClickMenu(at.x, at.y);
            result = kEventConsumed;
            break;
        case _CVQEVT_MOUSELBDOUBLECLICK_:
            if (CVQEndOfYearReport* report = GetEndOfYearReport(); report && g_reportShown) {
                report->DoubleClick(at.x, at.y);
                m_swallowNextRelease = 1;  // the release that ends the double click is the report's
                result = kEventConsumed;
            } else if (IsOverInterface(at.x, at.y)) {
                result = kEventConsumed;
            }
            break;
        case _CVQEVT_KEYUP_:
            if (const int answer = HandleKeyCommand(event)) return answer;
            break;
        case _CVQEVT_TIMER_HOUR_:
            if (g_mapMode == 2) {
                SetMapMode(GetIndex(), 2);
                g_mapDirty = true;
            }
            break;
        default:
            break;
    }
    // 15. Every left release ends a drag.
    if (type == _CVQEVT_MOUSELBUP_) m_dragArmed = 0;
    return result;
}
