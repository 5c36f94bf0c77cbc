// The timed-attack menu. It reads the selection and the target at every event and changes the
// game only through the units' mission events, the move-date event of a synchronised arrival and
// the country's redeployment request.
#include "screens/TimeMenu.h"

#include "core/GameDate.h"
#include "core/Diagnostics.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "engine/Input.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/sound/Sound.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NiceMsgBox.h"
#include "engine/widgets/RadioButton.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "military/UnitEvents.h"
#include "screens/UnitOrder.h"
#include "screens/UnitWindowPictures.h"
#include "shell/Player.h"
#include "world/Path.h"
#include "world/Province.h"

#include <algorithm>
#include <string>

// Builds a small window that orders the selected units against one target province at a chosen
// date. The constructor offers the missions open to the units, HandleEvent moves the date and
// holds it at or after the units' ready dates, and SendOrders issues the orders once OK is
// pressed. The date is this global, so it outlives the menu and the next one starts from it; a
// year of 0 counts as not yet set. Draw takes part in the logic too: it writes the date for a
// redeployment and puts the controls where the next event will find them.
CGameDate g_attackMenuDate;

namespace {

using unit_window::Offer;

constexpr int kAttack = 1;
constexpr int kRebase = 2;
constexpr int kRedeploy = 3;
// Inclusive upper bound of the mission ids tried when the radio buttons are built.
constexpr int kLastMission = 31;
constexpr int kGarrisonDivision = 9;
constexpr int kSoundArmy = 28, kSoundRedeploy = 36, kSoundAir = 26, kSoundOther = 30;
struct SHotKey {
    int mission;
    int key;
};
// Missions missing from this table, such as rebase (2) and stay (0), get a button without a hot
// key.
constexpr SHotKey kHotKeys[] = {{1, 'm'}, {3, 's'}, {4, 'a'}, {5, 'd'}, {6, 'r'}, {7, 'p'}};
// Hours that one click on a row's plus adds and its minus takes away: an hour, a day, a month,
// from the top row down.
constexpr int kDateRowHours[CTimeMenu::kDateRows] = {1, CGameDate::kHoursPerDay, CGameDate::kHoursPerMonth};

// Days and months count from 0, so day 29 is the thirtieth and month 11 the twelfth. Draw adds 1
// to the day before showing it.
bool IsValidDate(const CGameDate& date) { return date.GetDay() <= 29 && date.GetMonth() <= 11; }

CVQCountry* ControllingCountry(const CVQUnit& unit) { return unit.GetControllingCountry(); }

// One country is the other's overlord.
bool OverlordPair(const CVQCountry& a, const CVQCountry& b) {
    // The overlord field holds a country index, so the test has to be made in both directions.
    return a.overlord == b.GetIndex() || b.overlord == a.GetIndex();
}

// Whether the unit may not be redeployed strategically to the target.
bool CannotRedeploy(const CVQUnit& unit, const CProvince& target) {
    // Each test can only refuse, and the path search comes last, so it runs only when all the
    // others have passed.
    const CVQCountry* c = ControllingCountry(unit);
    if (!c || !c->IsUnitReady(&unit)) return true;
    const CVQCountry* controller = target.GetController();
    if (!controller) return true;
    if (controller != c) {
        const CVQDipRelation& relation = controller->GetRelation(c->GetIndex());
        // Another country's province is open when any one of these holds: alliance, same side, an
        // overlord bond, or the right to use the province.
        if (!relation.allied && !relation.sameSide && !OverlordPair(*controller, *c) && !c->CanUseProvince(&target))
            return true;
    }
    if (target.GetSupplyDistance(c) < 1) return true;
    // The search leaves the world as it is: the unit's own presence never bars its path.
    CVQReDepPath path;
    return !path.Find(&unit, unit.GetLocation(), target.provinceId);
}

CFont& Font14() { return *GetWidgetFont("eurostilecond14.bmp"); }
CFont& Font14Bold() { return *GetWidgetFont("eurostilecond14bold.bmp"); }
CFont& Font20Bold() { return *GetWidgetFont("eurostilecond20bold.bmp"); }

// Visits the buttons in list order and passes over nodes marked removed. Draw relies on that order
// to put each name beside its own button.
template <class F>
void ForEachMissionButton(CNewRadioButton& group, F&& function) {
    for (auto* node = group.GetButtons()->GetHeadNode(); node; node = node->next)
        if (auto* button = dynamic_cast<CVQMenuBtn*>(node->value); button && !node->removed) function(*button);
}


}  // namespace

// The date is settled before the missions are added, and the selection is examined as a whole
// first, because a single unit can take a mission away from all of them.
CTimeMenu::CTimeMenu(int targetProvince)
    : CWindow(nullptr, kFrameType, kWidth, kHeight),
      m_targetProvince(targetProvince),
      m_ok(std::make_unique<CVQOKButton>()),
      m_cancel(std::make_unique<CVQCancelButton>()),
      m_missions(std::make_unique<CNewRadioButton>()),
      m_sync(std::make_unique<CVQBtn>("gfx\\interface\\btn_kryssruta_small.bmp", 0)),
      m_background(std::make_unique<CSprite>("gfx\\interface\\attackplatta.bmp", false)),
      m_day(std::make_unique<CSprite>("gfx\\interface\\day.bmp", false)),
      m_night(std::make_unique<CSprite>("gfx\\interface\\night.bmp", false)) {
    // The tick has to last between events, since IsSyncOn reads the button's state when OK is
    // pressed; HandleEvent releases it explicitly.
    m_sync->SetAutoRelease(false);
    for (int row = 0; row < kDateRows; ++row) {
        m_plus[row] = std::make_unique<CVQBtn>("gfx\\interface\\button area\\btn_plus.bmp", 0);
        m_minus[row] = std::make_unique<CVQBtn>("gfx\\interface\\button area\\btn_minus.bmp", 0);
    }
    // 1.-2.
    if (g_attackMenuDate.GetYear() == 0) g_attackMenuDate = GetCurrentDate();
    if (!IsValidDate(g_attackMenuDate)) ShowCriticalError("Error: _LastDate was not valid - Line 61");
    // The lower limit starts at the present, and HoldAtReadyDates raises it to the units' ready
    // dates where those are later than the menu's date.
    m_earliestDate = GetCurrentDate();
    // 3.
    bool noRedeployment = false;
    bool missile = false;
    const CProvince* target = GetProvince(targetProvince);
    // One unit that cannot be redeployed, or a missing target, withdraws redeployment for the
    // whole selection; one air unit with a missile division does the same for rebasing.
    for (CVQUnit* unit : SelectedUnits()) {
        if (!target || CannotRedeploy(*unit, *target)) noRedeployment = true;
        if (unit->IsAir() && unit->HasMissileDivision()) missile = true;
    }
    HoldAtReadyDates("Error: Unit value -> GetEarliestActionDate was not valid - Line 102");
    // 4.-6.
    AddMissionButtons(noRedeployment, missile);
    // Everything the menu draws goes into its picture.
    m_missions->SetTarget(m_picture.get());
    for (CSprite* sprite : {static_cast<CSprite*>(m_ok.get()), static_cast<CSprite*>(m_cancel.get()),
                            static_cast<CSprite*>(m_sync.get()), m_background.get(), m_day.get(), m_night.get()})
        sprite->SetTarget(m_picture.get());
    for (int row = 0; row < kDateRows; ++row) {
        m_plus[row]->SetTarget(m_picture.get());
        m_minus[row]->SetTarget(m_picture.get());
    }
    // Centred on the mouse but kept from rising above kTopLimit, a limit HandleEvent applies
    // again.
    MoveTo(g_mousePos.x - m_width / 2, std::max(g_mousePos.y - m_height / 2, kTopLimit));
    AddToWindowList(this, true);
}

CTimeMenu::~CTimeMenu() {
    RemoveFromWindowList(this);
    // The player's pointer is cleared only if it still names this menu, so one that already points
    // to another menu is left alone.
    if (g_player && g_player->m_timeMenu == this) g_player->m_timeMenu = nullptr;
}

// Collected anew on each call, so units that died or were deselected while the menu stood open
// drop out. Without a player the result is empty.
std::vector<CVQUnit*> CTimeMenu::SelectedUnits() const {
    std::vector<CVQUnit*> units;
    if (!g_player) return units;
    for (auto* node = g_player->GetSelection().GetHeadNode(); node; node = node->next)
        if (!node->removed && CVQUnit::IsLiveUnit(node->value)) units.push_back(node->value);
    return units;
}

// Works as a running maximum over the units. With the menu at day 5 and units ready on days 3 and
// 8, the first changes nothing and the second moves both the date and the lower limit to day 8.
void CTimeMenu::HoldAtReadyDates(const char* errorText) {
    for (CVQUnit* unit : SelectedUnits()) {
        const CGameDate ready = unit->GetReadyDate();
        if (!IsValidDate(ready)) ShowCriticalError("%s", errorText);
        // Equality counts as well, so the lower limit is recorded even when the menu already
        // stands exactly on the ready date.
        if (ready >= g_attackMenuDate) {
            g_attackMenuDate = ready;
            m_earliestDate = ready;
        }
    }
}

void CTimeMenu::AddMissionButtons(bool noRedeployment, bool missile) {
    const std::vector<CVQUnit*> units = SelectedUnits();
    int count = 0;
    // Buttons stand 16 pixels apart: the third, with count at 2, lands at y = 8 + 32 = 40. Draw
    // spaces the names by the same 16 and must change along with this.
    auto add = [&](int id) {
        CVQMenuBtn* button = m_missions->AddButton("gfx\\settings\\btn_radio.bmp", id);
        button->SetRelativePlace(8, 8 + 16 * count);
        for (const SHotKey& hot : kHotKeys)
            if (hot.mission == id) button->SetHotKey(hot.key);
        ++count;
    };
    int first = -1;
    if (!units.empty()) {
        // Only the first selected unit is asked whether a mission is valid. Ids are tried in
        // ascending order, and the lowest one accepted becomes the preselected button.
        for (int type = 1; type <= kLastMission; ++type) {
            if ((type == kRedeploy && noRedeployment) || (type == kRebase && missile)) continue;
            if (!CMission::IsMissionValid(*units.front(), type, m_targetProvince)) continue;
            add(type);
            if (first < 0) first = type;
        }
    }
    // Staying (id 0) is offered when some unit already has a mission and stands in the target
    // province. It is added last and preselected only if no other mission was accepted.
    const bool missionHere = std::any_of(units.begin(), units.end(), [this](const CVQUnit* unit) {
        return unit->m_mission && unit->m_mission->m_type != 0 && unit->GetLocation() == m_targetProvince;
    });
    if (missionHere) add(0);
    m_missions->Select(first < 0 ? 0 : first);
}

int CTimeMenu::GetSelectedMission() const { return m_missions->GetSelectedId(); }

std::vector<int> CTimeMenu::GetMissionIds() const {
    std::vector<int> ids;
    ForEachMissionButton(*m_missions, [&ids](CVQMenuBtn& button) { ids.push_back(button.GetId()); });
    return ids;
}

bool CTimeMenu::AllAdjacent() const {
    const CProvince* target = GetProvince(m_targetProvince);
    if (!target) return false;
    const std::vector<CVQUnit*> units = SelectedUnits();
    // An empty selection must be ruled out separately, because all_of is true for an empty range.
    return !units.empty() && std::all_of(units.begin(), units.end(), [target](const CVQUnit* unit) {
        return target->FindNeighbour(unit->GetLocation());
    });
}

bool CTimeMenu::IsSyncOn() const { return m_sync->GetState() == 1; }

// The unit of the result depends on the mission: days for a redeployment, otherwise a move time
// that SendOrders adds as hours. Callers must convert accordingly. The slowest unit decides, and
// the result is 0 when none counts.
int CTimeMenu::GetWorstCost() const {
    int worst = 0;
    const bool redeploy = GetSelectedMission() == kRedeploy;
    for (CVQUnit* unit : SelectedUnits()) {
        if (redeploy) {
            if (const CVQCountry* c = ControllingCountry(*unit))
                worst = std::max(worst, c->GetUnitTravelDays(unit, m_targetProvince));
        } else if (!(unit->IsArmy() && unit->CountDivisionsOfType(kGarrisonDivision) > 0)) {
            worst = std::max(worst, CVQUnitServer::ComputeMoveTime(unit, unit->GetLocation(), m_targetProvince));
        }
    }
    return worst;
}

// The order matters: OK and cancel come before the missions, and the date buttons before the date
// limits. A click that the mission buttons take returns at once, so the date steps then wait for
// the next event.
int CTimeMenu::HandleEvent(CVQEvent* event) {
    // 1.-2.
    if (SelectedUnits().empty()) return kEventHandledDelete;
    if (!event) return kEventNotHandled;
    if (m_y < kTopLimit) m_y = kTopLimit;
    // 3.
    int answer = kEventNotHandled;
    if (Offer(m_ok.get(), event, answer)) {
        // The orders carry the date left by earlier events or by Draw, since the date steps
        // further down have not run for this event.
        SendOrders();
        return kEventHandledDelete;
    }
    // 4. The checkbox takes part only for a synchronisable attack.
    const bool adjacent = AllAdjacent();
    const bool syncable = GetSelectedMission() == kAttack && adjacent;
    // Only a lack of adjacency clears the tick. Switching to another mission leaves it set, which
    // is why SendOrders checks the mission again.
    if (!adjacent) m_sync->Release();
    if (syncable) Offer(m_sync.get(), event, answer);
    if (Offer(m_cancel.get(), event, answer)) return kEventHandledDelete;
    // 5.
    if (answer == kEventNotHandled)
        if (const int chosen = m_missions->HandleEvent(event); chosen != kEventNotHandled) return chosen;
    // 6.
    const bool redeploy = GetSelectedMission() == kRedeploy;
    // A redeployment's date is computed rather than chosen, so its date buttons are disabled, and
    // enabled again for any other mission.
    for (int row = 0; row < kDateRows; ++row)
        for (CVQBtn* button : {m_plus[row].get(), m_minus[row].get()}) {
            if (redeploy)
                button->Disable();
            else
                button->Enable();
        }
    if (redeploy) g_attackMenuDate = GetCurrentDate();
    // 7.
    int dates = kEventNotHandled;
    // These answers are kept apart from the earlier ones so that the limits below still run after
    // a click, before anything is returned.
    for (int row = 0; row < kDateRows; ++row) {
        if (Offer(m_plus[row].get(), event, dates)) g_attackMenuDate.AddHours(kDateRowHours[row]);
        if (Offer(m_minus[row].get(), event, dates)) g_attackMenuDate.AddHours(-kDateRowHours[row]);
    }
    // 8.-9.
    HoldAtReadyDates("Error: Unit value -> GetEarliestActionDate was not valid - Line 308");
    if (!IsValidDate(m_earliestDate)) ShowCriticalError("Error: _EarliestDate was not valid - Line 317");
    if (m_earliestDate > g_attackMenuDate) g_attackMenuDate = m_earliestDate;
    // 10.
    if (answer != kEventNotHandled) return answer;
    if (dates != kEventNotHandled) return dates;
    return CWindow::HandleEvent(event);
}

void CTimeMenu::SendOrders() {
    const int mission = GetSelectedMission();
    const std::vector<CVQUnit*> selected = SelectedUnits();
    const bool sync = IsSyncOn() && mission == kAttack;
    // 1.
    CGameDate arrival = g_attackMenuDate;
    // All units share the slowest one's arrival: with a date of 06:00 and move times of 10 and 16
    // hours, both are to arrive at 22:00.
    if (sync) arrival.AddHours(GetWorstCost());
    std::vector<CVQID> ids;
    // Ids are gathered first and each unit is looked up again just before its order, so one that
    // has gone by then is skipped.
    for (CVQUnit* unit : selected) ids.push_back(unit->GetID());
    bool redeployed = false;
    // 2.
    for (const CVQID& id : ids) {
        CVQUnit* unit = CVQUnit::Find(id);
        if (!unit) continue;
        if (mission == 0) {
            // Stay: an attack on its own province with a move order there, from the shown date.
            OrderUnitMission(*unit, kAttack, unit->GetLocation(), 0, 1.0f, true, true, true, g_attackMenuDate,
                             CGameDate());
        } else if (mission == kRedeploy) {
            // The request must stay on the left of the ||. With the flag first, the first success
            // would short-circuit the rest and the remaining units would never be redeployed.
            if (CVQCountry* c = ControllingCountry(*unit)) redeployed = c->PostRedeployUnit(unit, m_targetProvince) || redeployed;
        } else if (!unit->m_retreating) {
            OrderUnitMission(*unit, mission, m_targetProvince, 0, 1.0f, true, true, true, g_attackMenuDate, CGameDate());
            // A lone unit has nobody to arrive with, so the move-date event is posted only when
            // two or more units are selected.
            if (sync && ids.size() >= 2) {
                auto moveDate = MakeUnitMoveDateEvent(_CVQEVT_UNITMOVEDATE_, id, g_attackMenuDate, arrival);
                CVQEvent::PostBroadcast(std::move(moveDate));
            }
        }
    }
    // 3.
    if (selected.empty() || !g_sound) return;
    // One sound is played for the whole group, picked by its first unit.
    const CVQUnit& first = *selected.front();
    int slot = kSoundOther;
    if (first.IsArmy())
        slot = redeployed || mission == kRedeploy ? kSoundRedeploy : kSoundArmy;
    else if (first.IsAir())
        slot = kSoundAir;
    g_sound->Play(slot, 0, g_sound->GetVolume(), CSound::kDefaultPan);
}

// Everything is drawn in coordinates of the menu's own picture; only at the end do the controls
// receive screen positions.
int CTimeMenu::Draw(int layer) {
    CImage* picture = m_picture.get();
    if (!picture) return 0;
    const CProvince* target = GetProvince(m_targetProvince);
    // 1.
    m_background->MoveAndDraw(0, 0);
    (target && CProvince::GetNightState(target, g_attackMenuDate) ? m_night : m_day)->MoveAndDraw(0, 0);
    // 2.
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    if (target) {
        char name[256] = {};
        // A name up to 130 pixels wide in the large bold font is drawn in it with a shadow; a
        // wider one falls back to the small font.
        ToUpperText(target->GetName(), name, sizeof name);
        if (Font20Bold().GetTextWidth(name) < 131)
            Font20Bold().DrawCentredShadowed(name, 78, 115, picture, white, nullptr);
        else
            Font14().DrawCentred(name, 78, 118, picture, white, nullptr);
    }
    // 3.
    const int mission = GetSelectedMission();
    if (mission == kRedeploy) {
        CGameDate shown = GetCurrentDate();
        // The menu shows the slowest unit's arrival, counted from now: 12 travel days from the 3rd
        // give the 15th. The product is widened to 64 bits before it is multiplied.
        shown.AddHours(static_cast<int64_t>(GetWorstCost()) * CGameDate::kHoursPerDay);
        if (!IsValidDate(shown))
            ShowCriticalError("Error: _MISSION_STRAT_REDEPLOY_ GetWorstCost() failed somehow! - Line 391");
        g_attackMenuDate = shown;
    }
    // 4.
    const bool syncShown = mission == kAttack && AllAdjacent();
    if (syncShown) {
        m_sync->MoveAndDraw(8, 93);
        Font14Bold().DrawLeft(g_text.Lookup("SYNC_ARRIVAL"), 32, 95, picture, white, nullptr);
    }
    // 5.
    m_ok->MoveAndDraw(104, 220);
    m_cancel->MoveAndDraw(18, 220);
    for (int row = 0; row < kDateRows; ++row) {
        m_plus[row]->MoveAndDraw(122, 141 + 26 * row);
        m_minus[row]->MoveAndDraw(10, 141 + 26 * row);
    }
    // 6.
    const CGameDate& d = g_attackMenuDate;
    const std::string hour = FormatText(d.GetHour() < 10 ? "0%d:00" : "%d:00", d.GetHour());
    Font14Bold().DrawCentredShadowed(hour.c_str(), 78, 147, picture, white, nullptr);
    Font14Bold().DrawCentredShadowed(FormatText("%d", d.GetDay() + 1).c_str(), 78, 173, picture, white, nullptr);
    const std::string month =
        FormatText("%s %d", g_text.Lookup(ShortMonthKey(d.GetMonth())), d.GetYear());
    Font14Bold().DrawCentredShadowed(month.c_str(), 78, 199, picture, white, nullptr);
    // 7.
    int k = 0;
    // k counts the buttons visited, so name k sits at y = 11 + 16 * k, three pixels below the top
    // of button k.
    ForEachMissionButton(*m_missions, [&](CVQMenuBtn& button) {
        const std::string name = button.GetId() == 0 ? g_text.Lookup("MISSION_NONE") : GetMissionName(button.GetId());
        Font14().DrawLeft(name.c_str(), 32, 11 + 16 * k, picture, white, nullptr);
        ++k;
    });
    m_missions->Draw(0);
    // 8. The controls take input where the menu stands on the screen.
    m_missions->SetOrigin(m_x, m_y);
    // While the checkbox is not shown it is parked far off the screen, where the mouse cannot
    // reach it.
    m_sync->SetPosition(syncShown ? m_x + 8 : -1000, syncShown ? m_y + 93 : -1000);
    m_ok->SetPosition(m_x + 104, m_y + 220);
    m_cancel->SetPosition(m_x + 18, m_y + 220);
    for (int row = 0; row < kDateRows; ++row) {
        m_plus[row]->SetPosition(m_x + 122, m_y + 141 + 26 * row);
        m_minus[row]->SetPosition(m_x + 10, m_y + 141 + 26 * row);
    }
    return CWindow::Draw(layer);
}
