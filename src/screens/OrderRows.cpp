// The parts an order panel is built from: the mission row, the target row and the order detail.
// They read the units at every use and send orders only through the units' mission events.
#include "screens/UnitOrder.h"
#include "screens/UnitWindowPictures.h"

#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "engine/Input.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/RadioButton.h"
#include "engine/widgets/Slider.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "shell/Player.h"
#include "world/Areas.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

// Keeps the orders a player prepares for a group of units and turns them into mission events.
// COrderDetail::SetUp takes over the unit list, mission and target, and RecomputeTargetMarks shows
// the reachable provinces through g_targetMask, which is another name for g_provinceHighlight, so
// clearing one clears the other. HandleEvent changes dates, scope and target until the OK button
// runs PostOrders, which passes each live unit through OrderUnitMission. The two kinds of row
// carry a mission, or a province, area or region, and leave events unhandled for their owner.
// SetUp has to run before the detail does anything: without a unit list it neither draws nor
// reacts.
std::vector<uint8_t>& g_targetMask = g_provinceHighlight;
// Percentages that outlive a single detail: SetUp puts one of them on the slider, and Draw writes
// the slider back on every frame for units other than armies. Fleets have their own value, so
// setting one for ships leaves the one for aircraft alone.
int g_fleetMissionFrequency = 50;
int g_otherMissionFrequency = 50;

namespace {

using unit_window::Offer;
using unit_window::Park;

const char* kPlatePicture = "gfx\\interface\\plate_task.bmp";
const char* kSwatchPicture = "gfx\\interface\\color.bmp";
const char* kRadioPicture = "gfx\\interface\\btn_radio.bmp";
const char* kPlusPicture = "gfx\\interface\\button area\\btn_plus.bmp";
const char* kMinusPicture = "gfx\\interface\\button area\\btn_minus.bmp";
constexpr int kSwatchShadeRow = 64;  // a middle shade of the map palette
// Button ids of the time group. PostOrders derives both flags by exclusion, day from "not
// kTimeNight" and night from "not kTimeDay", so 3 turns on both without a case of its own.
constexpr int kTimeDay = 1, kTimeNight = 2, kTimeBoth = 3;
constexpr int kMapModeAreas = 13, kMapModeRegions = 15, kMapModeTarget = 18;

uint32_t Black() { return CVideo::MapColour(0, 0, 0); }

CFont& PlainFont() { return *GetWidgetFont("eurostilecond14.bmp"); }
CFont& BoldFont() { return *GetWidgetFont("eurostilecond14bold.bmp"); }

std::unique_ptr<CVQBtn> MakeButton(const char* picture) { return std::make_unique<CVQBtn>(picture, 0); }


// Visits the live buttons in list order. Callers count along to place buttons and labels, so a
// changed order or a button that is no longer skipped would shift every label after it.
template <class F>
void ForEachGroupButton(CNewRadioButton& group, F&& function) {
    for (auto* node = group.GetButtons()->GetHeadNode(); node; node = node->next)
        if (auto* button = dynamic_cast<CVQMenuBtn*>(node->value); button && !node->removed) function(*button);
}

// The group's buttons at the origin plus their places, drawn on the back buffer.
void DrawGroupAt(CNewRadioButton& group, int x, int y) {
    group.SetOrigin(x, y);
    ForEachGroupButton(group, [](CVQMenuBtn& button) { button.Draw(0); });
}

// Id 0 counts as no province, so a target of 0 gives null just as a negative id or one past the
// table does.
const CProvince* ProvinceOrNull(int id) { return id > 0 && id < g_provinceCount ? &g_provinces[id] : nullptr; }

// The colour-index row of the map palette as a back-buffer pixel.
uint32_t PaletteColour(int index) {
    // The clamp keeps a bad colour number inside the row: a negative index reads slot 0. The row
    // is shifted by six bits, so row 64 begins at entry 4096 and slot 5 reads entry 4101.
    const int slot = std::clamp(index, 0, kColourSlots - 1);
    return g_mapPalette[(kSwatchShadeRow << 6) | slot];
}

}  // namespace

// Sizes the mask to the current map as well as zeroing it. The lower bound matters because a
// negative count cast to size_t would ask for an enormous vector.
void ClearTargetMask() { g_targetMask.assign(static_cast<size_t>(std::max(g_provinceCount, 0)), 0); }

void MarkTarget(int province) {
    if (province < 0) return;
    if (static_cast<size_t>(province) >= g_targetMask.size()) {
        // A mask left over from another map: follow the province count, never past it.
        if (province >= g_provinceCount) return;
        // Here the province is below g_provinceCount but past the mask, so the resize can only
        // grow it and existing marks stay. With a mask of 100 and 300 provinces, marking 250 grows
        // it to 300, while marking 300 returns above.
        g_targetMask.resize(static_cast<size_t>(g_provinceCount), 0);
    }
    g_targetMask[static_cast<size_t>(province)] = 1;
}

// A province outside the mask counts as unmarked, so callers may ask before the first
// ClearTargetMask.
bool IsTargetMarked(int province) {
    return province >= 0 && static_cast<size_t>(province) < g_targetMask.size() &&
           g_targetMask[static_cast<size_t>(province)] != 0;
}

void OrderUnitMission(CVQUnit& unit, int type, int target, int scope, float frequency, bool day, bool night,
                      bool move, const CGameDate& start, const CGameDate& end) {
    // The host takes only what the rules allow; an order it would refuse must not run here alone.
    const bool stay = type == kMissionMove && target == unit.GetLocation();
    // kMissionNone and a move to the province where the unit already stands skip CanAssign. Any
    // other order that CanAssign rejects is dropped silently and nothing is sent.
    if (type != kMissionNone && !stay && !CMission::CanAssign(unit, type, target)) return;
    // A unit without a mission has no object to send from, so a temporary one does it. It is gone
    // when the function returns and is not stored in the unit here.
    CMission fresh;
    CMission& mission = unit.m_mission ? *unit.m_mission : fresh;
    mission.SendSetMission(unit, type, target, scope, frequency, day, night, move, start, end);
}

// ---- The mission row.

COrderMissionSlot::COrderMissionSlot(int mission, bool naval)
    : m_plate(MakeButton(kPlatePicture)), m_naval(naval), m_mission(mission) {
    SetTag(1);
}

COrderMissionSlot::~COrderMissionSlot() = default;

int COrderMissionSlot::GetHeight() const { return m_plate ? m_plate->GetFrameHeight() : 0; }
int COrderMissionSlot::GetWidth() const { return m_plate ? m_plate->GetFrameWidth() : 0; }

// The replacement text applies to mission 1 in a naval row alone; every other combination goes
// through GetMissionName.
std::string COrderMissionSlot::GetShownName() const {
    if (m_naval && m_mission == 1) return g_text.Lookup("MISSION_MOVE");
    return GetMissionName(m_mission);
}

// The plate sees the event so that it can keep its own state, but its answer is dropped. The row
// always reports the event as not handled, which leaves the choice of a mission to the caller.
int COrderMissionSlot::HandleEvent(CVQEvent* event) {
    if (m_plate) m_plate->HandleEvent(event);
    return kEventNotHandled;
}

int COrderMissionSlot::Draw(int) {
    if (m_plate) m_plate->MoveAndDraw(m_x, m_y);
    if (g_backBuffer) PlainFont().DrawLeft(GetShownName().c_str(), m_x + 4, m_y + 3, g_backBuffer, Black(), &m_clip);
    return 0;
}

const char* COrderMissionSlot::GetRollOverText(int, int) {
    // The text is held in m_text because a bare pointer is returned: it stays valid until the next
    // call on this row or until the row is destroyed.
    m_text = GetMissionDescription(m_mission, m_naval);
    return m_text.c_str();
}

const char* COrderMissionSlot::GetDisabledRollOverText(int, int) { return ""; }

// ---- The target row.

COrderTargetSlot::COrderTargetSlot(int province) : m_plate(MakeButton(kPlatePicture)), m_province(province) {
    SetTag(1);
}

// m_province does double duty: a positive value is a province id, otherwise it holds kAreaRow or
// kRegionRow and the index sits in m_area or m_region. The tests for "> 0" below rely on both
// markers not being positive. Any kind other than kRegionRow becomes an area row.
COrderTargetSlot::COrderTargetSlot(int kind, int index)
    : m_plate(MakeButton(kPlatePicture)),
      m_swatch(std::make_unique<CSprite>(kSwatchPicture, false)),
      m_swatchMaster(std::make_unique<CSprite>(kSwatchPicture, false)),
      m_province(kind == kRegionRow ? kRegionRow : kAreaRow) {
    SetTag(1);
    if (m_province == kAreaRow)
        m_area = index;
    else
        m_region = index;
}

COrderTargetSlot::~COrderTargetSlot() = default;

int COrderTargetSlot::GetHeight() const { return m_plate ? m_plate->GetFrameHeight() : 0; }
int COrderTargetSlot::GetWidth() const { return m_plate ? m_plate->GetFrameWidth() : 0; }

int COrderTargetSlot::HandleEvent(CVQEvent* event) {
    if (m_plate) m_plate->HandleEvent(event);
    return kEventNotHandled;
}

// Reduces any row to one province that an order can name: the province itself, the first of the
// area's record, or the first live entry of the region's list. The result is 0 when there is none,
// which ProvinceOrNull turns into null.
int COrderTargetSlot::GetTargetProvince() const {
    if (m_province > 0) return m_province;
    if (m_province == kAreaRow) {
        const AreaRecord& record = GetAreaRecord(m_area);
        return record.provinces.empty() ? 0 : record.provinces.front()->provinceId;
    }
    // Region 0 and numbers past the table end here, before they are used to index
    // g_regionProvinces.
    if (m_region <= 0 || m_region >= kRegionCount) return 0;
    for (auto* node = g_regionProvinces[m_region].GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) return node->value->provinceId;
    return 0;
}

// Tells whether the row covers the province, not whether it is the row's target: an area row
// matches every province that shares its record index, although GetTargetProvince names just the
// first. An invalid id matches no row.
bool COrderTargetSlot::Matches(int province) const {
    const CProvince* p = ProvinceOrNull(province);
    if (!p) return false;
    if (m_province > 0) return m_province == province;
    if (m_province == kAreaRow) return p->GetAreaRecordIndex() == m_area;
    return p->region == m_region;
}

// Area and region rows answer with the name of their first province, not with the text GetLabel
// shows. Ordering rows by this name can therefore differ from the alphabetical order of the
// labels.
std::string COrderTargetSlot::GetSortName() const {
    const CProvince* p = ProvinceOrNull(GetTargetProvince());
    return p ? p->GetName() : "";
}

std::string COrderTargetSlot::GetLabel() const {
    if (m_province > 0) {
        const CProvince* p = ProvinceOrNull(m_province);
        return p ? p->GetName() : "";
    }
    return m_province == kAreaRow ? GetAreaText(m_area) : GetRegionText(m_region);
}

uint32_t COrderTargetSlot::GetSwatchColour() const {
    if (m_province == kAreaRow) return PaletteColour(GetAreaRecord(m_area).colour);
    // A region number outside the table falls back to colour entry 0 instead of reading past it.
    const int region = m_region > 0 && m_region < kRegionCount ? m_region : 0;
    return PaletteColour(g_regionColours[region]);
}

int COrderTargetSlot::Draw(int) {
    if (m_plate) m_plate->MoveAndDraw(m_x, m_y);
    if (!g_backBuffer) return 0;
    int textX = m_x + 4;
    if (m_province <= 0 && m_swatch && m_swatchMaster) {
        // The swatch is coloured in place: it takes a picture of its own when first drawn, so that
        // a list of hundreds of areas reads no file for the rows never shown.
        if (!m_ownSwatch) m_ownSwatch = m_swatch->ReloadImage();
        // If ReloadImage does not succeed, picture is null and the swatch is drawn uncoloured;
        // m_ownSwatch stays false, so the next Draw tries again.
        CImageNode* picture = m_ownSwatch ? m_swatch->GetImage() : nullptr;
        if (picture) {
            // Restored from the master, then filled from its inside with the map's colour.
            m_swatchMaster->SetTarget(picture);
            m_swatchMaster->MoveAndDraw(0, 0);
            // A flood fill replaces the connected area of whatever colour it finds at its start.
            // Filling over an earlier fill could run into neighbouring pixels that happen to have
            // the same colour, which is why the master is drawn over the picture first.
            picture->FloodFill(2, 2, GetSwatchColour());
        }
        m_swatch->MoveAndDraw(m_x + 4, m_y + 5);
        textX = m_x + 14;
    }
    PlainFont().DrawLeft(GetLabel().c_str(), textX, m_y + 3, g_backBuffer, Black(), &m_clip);
    return 0;
}

// ---- The order detail.

COrderDetail::COrderDetail()
    : CSprite("gfx\\interface\\image_air_mission_detail.bmp", false),
      m_timeGroup(std::make_unique<CNewRadioButton>()),
      m_scopeGroup(std::make_unique<CNewRadioButton>()),
      m_ok(std::make_unique<CVQOKButton>()),
      m_cancel(std::make_unique<CVQCancelButton>()),
      m_slider(std::make_unique<CSlider>(0.0f, 100.0f, 50.0f, 1.0f, "gfx\\empty.bmp", "gfx\\empty.bmp",
                                         "gfx\\interface\\button area\\btn_slider.bmp",
                                         "gfx\\interface\\sprite_slider.bmp")),
      m_untilDeath(MakeButton("gfx\\interface\\btn_Infinite.bmp")) {
    for (int id : {kTimeDay, kTimeNight, kTimeBoth}) m_timeGroup->AddButton(kRadioPicture, id);
    m_timeGroup->Select(kTimeBoth);
    int k = 0;
    // Gives the three buttons the heights 40, 56 and 72 within the detail. Draw works out the
    // labels with the same 40 + 16 * k, so both have to change together.
    ForEachGroupButton(*m_timeGroup, [&k](CVQMenuBtn& button) { button.SetRelativePlace(16, 40 + 16 * k++); });
    // First index: 0 is the start date, 1 the end date. Second index: hour, day, month, year from
    // top to bottom, the numbering StepDate expects.
    for (int date = 0; date < 2; ++date)
        for (int row = 0; row < 4; ++row) {
            m_plus[date][row] = MakeButton(kPlusPicture);
            m_minus[date][row] = MakeButton(kMinusPicture);
        }
    // A toggle: it stays down until clicked again.
    m_untilDeath->SetAutoRelease(false);
    // Keeps the detail away from the screen until its owner places it, so that HitTestPixel does
    // not claim clicks before then.
    SetPosition(-1000, -1000);
}

COrderDetail::~COrderDetail() = default;

// Stands in an empty list while m_units is null, so the loops over units need no test of their
// own.
const CVQUnitList& COrderDetail::Units() const {
    static const CVQUnitList none;
    return m_units ? *m_units : none;
}

// The first live unit decides for the whole list: whether the detail is an army's, which
// remembered frequency applies and from which date orders may run. Null makes HandleEvent and Draw
// do nothing.
CVQUnit* COrderDetail::FirstUnit() const {
    for (auto* node = Units().GetHeadNode(); node; node = node->next)
        if (!node->removed && CVQUnit::IsLiveUnit(node->value)) return node->value;
    return nullptr;
}

bool COrderDetail::IsArmyDetail() const {
    const CVQUnit* first = FirstUnit();
    return first && first->IsArmy();
}

bool COrderDetail::IsUntilDeath() const { return m_untilDeath && m_untilDeath->GetState() == 1; }

int COrderDetail::GetScopeButtonCount() const {
    int count = 0;
    ForEachGroupButton(*m_scopeGroup, [&count](CVQMenuBtn&) { ++count; });
    return count;
}

void COrderDetail::SetUp(const CVQUnitList* units, int mission, int target) {
    // The pointer is kept, not a copy of the list. The list has to outlive the detail or be
    // replaced by another SetUp, and units that leave it drop out of the orders by themselves.
    m_units = units;
    const CVQUnit* first = FirstUnit();
    const int remembered = first && first->IsFleet() ? g_fleetMissionFrequency : g_otherMissionFrequency;
    m_slider->SetValue(static_cast<float>(remembered));
    m_slider->ApplyValue();
    m_mission = mission;
    m_target = target;
    m_start = GetCurrentDate();
    m_end = GetCurrentDate();
    m_end.AddHours(CGameDate::kHoursPerMonth);
    m_scopeGroup = std::make_unique<CNewRadioButton>();
    int k = 0;
    for (int scope = 0; scope <= 2; ++scope) {
        if (!IsMissionScopeAllowed(mission, scope)) continue;
        // Places are counted by buttons added, not by scope number, so a scope that is not allowed
        // leaves no gap. With scopes 0 and 2 allowed the buttons stand at x 16 and 80.
        m_scopeGroup->AddButton(kRadioPicture, scope)->SetRelativePlace(16 + 64 * k, 110);
        ++k;
    }
    m_scopeGroup->Select(k > 1 ? 1 : 0);
    // Has to come last: it reads the units, mission, target and selected scope that are set above.
    RecomputeTargetMarks();
}

// Picks the unit that target checks are made against, on behalf of the whole list. Armies are
// passed over, so a list of armies gives null. Only a strictly smaller range replaces the current
// choice: with 800, 500 and 500 the second unit is returned.
CVQUnit* COrderDetail::FindShortestRangeUnit() const {
    CVQUnit* shortest = nullptr;
    float best = 0.0f;
    for (auto* node = Units().GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!CVQUnit::IsLiveUnit(unit) || !(unit->IsFleet() || unit->IsAir())) continue;
        const float range = unit->IsFleet() ? unit->GetNavalRange(m_mission) : unit->GetAirRange();
        if (!shortest || range < best) {
            shortest = unit;
            best = range;
        }
    }
    return shortest;
}

// A fleet's answer depends on the mission as well as the province. For other units the distance is
// measured from the base, not from where the unit is now, and a distance equal to the range is
// still within reach.
bool COrderDetail::InReach(const CVQUnit& unit, int province) const {
    if (unit.IsFleet()) return unit.IsInRangeOfBase(province, m_mission);
    return ProvinceDistance(unit.m_base, province) <= unit.GetAirRange();
}

void COrderDetail::RecomputeTargetMarks() {
    // Both early returns leave the mask and the map mode as they were. An army's detail ends at
    // the second one, because FindShortestRangeUnit finds nothing for it.
    if (m_target <= 0) return;
    const CVQUnit* unit = FindShortestRangeUnit();
    const CProvince* target = ProvinceOrNull(m_target);
    if (!unit || !target) return;
    // 1. An out-of-reach target moves to the first province of its area within reach.
    if (!InReach(*unit, m_target)) {
        for (const CProvince* p : GetAreaRecord(target->GetAreaRecordIndex()).provinces)
            if (p && !p->unenterable && InReach(*unit, p->provinceId)) {
                // The move is stored in m_target, so the status line and the orders sent later use
                // the new province too. If no province of the area qualifies, the target stays
                // where it was.
                m_target = p->provinceId;
                target = p;
                break;
            }
    }
    // 2.-3.
    ClearTargetMask();
    const int scope = m_scopeGroup->GetSelectedId();
    // Area and region scopes mark single provinces rather than the whole block, so parts that are
    // out of reach or cannot be entered stay unmarked.
    auto markReachable = [&](const CProvince* p) {
        if (p && !p->unenterable && InReach(*unit, p->provinceId)) MarkTarget(p->provinceId);
    };
    int mode = kMapModeTarget;
    if (scope == 1) {
        for (const CProvince* p : GetAreaRecord(target->GetAreaRecordIndex()).provinces) markReachable(p);
        mode = kMapModeAreas;
    } else if (scope == 2) {
        if (target->region > 0 && target->region < kRegionCount)
            for (auto* node = g_regionProvinces[target->region].GetHeadNode(); node; node = node->next)
                if (!node->removed) markReachable(node->value);
        mode = kMapModeRegions;
    } else {
        MarkTarget(m_target);
    }
    SetMapMode(g_player ? g_player->GetIndex() : 0, mode);
    // 4.
    g_mapDirty = true;
}

// Raises a date to the first live unit's ready date if it lies before it, and leaves later dates
// alone.
void COrderDetail::HoldAtReadyDate(CGameDate& date) const {
    const CVQUnit* first = FirstUnit();
    if (!first) return;
    const CGameDate ready = first->GetReadyDate();
    if (ready > date) date = ready;
}

void COrderDetail::StepDate(int date, int row, int direction) {
    CGameDate& shown = date == 0 ? m_start : m_end;
    static constexpr int64_t kRowHours[3] = {1, CGameDate::kHoursPerDay, CGameDate::kHoursPerMonth};
    // Rows 0 to 2 step by a fixed number of hours, so a month step is always kHoursPerMonth. The
    // year is stepped as a field instead, which leaves hour, day and month unchanged; at year 0 a
    // step down stays at 0.
    if (row < 3) {
        // SetFromHours holds the totals inside the 16-bit year, so no step wraps it.
        shown.AddHours(direction * kRowHours[row]);
    } else {
        const int year = std::clamp(shown.GetYear() + direction, 0, 65535);
        shown = CGameDate(shown.GetHour(), shown.GetDay(), shown.GetMonth(), year);
    }
    HoldAtReadyDate(shown);
}

void COrderDetail::PostOrders() {
    // The slider runs from 0 to 100 while the order takes a fraction: 50 is sent as 0.5.
    const float frequency = m_slider->GetValue() / 100.0f;
    const int time = m_timeGroup->GetSelectedId();
    const bool day = time != kTimeNight;
    const bool night = time != kTimeDay;
    const int scope = m_scopeGroup->GetSelectedId();
    CGameDate end = m_end;
    // Changes a local copy, so m_end keeps the date the player set and shows it again once the
    // toggle is released.
    if (IsUntilDeath()) end = CGameDate(0, 0, 0, kYearUntilDeath);
    // The ids are collected before the first order goes out and each unit is looked up again
    // afterwards. The sending loop thus does not depend on list nodes or unit pointers staying
    // valid in between; a unit that is gone by then is skipped.
    std::vector<CVQID> units;
    for (auto* node = Units().GetHeadNode(); node; node = node->next)
        if (!node->removed && CVQUnit::IsLiveUnit(node->value)) units.push_back(node->value->GetID());
    // An army's detail has no time of day: it acts by day and by night.
    const bool army = IsArmyDetail();
    for (const CVQID& id : units)
        if (CVQUnit* unit = CVQUnit::Find(id))
            OrderUnitMission(*unit, m_mission, m_target, scope, frequency, army || day, army || night, true, m_start,
                             end);
}

bool COrderDetail::HitTestPixel(int x, int y) {
    const CPoint at = GetPosition();
    // Left and top edges belong to the detail, right and bottom do not: at x 100 with a width of
    // 50, the columns 100 to 149 count.
    return x >= at.x && y >= at.y && x < at.x + GetFrameWidth() && y < at.y + GetFrameHeight();
}

int COrderDetail::HandleEvent(CVQEvent* event) {
    // 1.
    if (!FirstUnit() || !event) return kEventNotHandled;
    const int type = event->GetType();
    const bool army = IsArmyDetail();
    // 2.
    int answer = kEventNotHandled;
    // Both results are kept until the other controls have had the event. OK is tested before
    // Cancel further down, so it would win if both were set.
    const bool ok = Offer(m_ok.get(), event, answer);
    const bool cancel = Offer(m_cancel.get(), event, answer);
    // 3.
    if (!army) {
        // For an army these controls are parked by Draw, so they are not offered the event either.
        // Each one after the toggle gets it only while nothing before it has answered.
        Offer(m_untilDeath.get(), event, answer);
        if (answer == kEventNotHandled) answer = m_timeGroup->HandleEvent(event);
        if (answer == kEventNotHandled) {
            const int before = m_scopeGroup->GetSelectedId();
            answer = m_scopeGroup->HandleEvent(event);
            // Recomputing rebuilds the mask and switches the map mode, so it is done for a real
            // change of scope and not for every event the group sees.
            if (m_scopeGroup->GetSelectedId() != before) RecomputeTargetMarks();
        }
        if (answer == kEventNotHandled) answer = m_slider->HandleEvent(event);
    }
    // 4.
    if (ok) {
        PostOrders();
        return kEventHandledDelete;
    }
    // 6.
    if (cancel) return kEventHandledDelete;
    // 5.
    const int dates = army || IsUntilDeath() ? 1 : 2;
    for (int date = 0; date < dates; ++date)
        for (int row = 0; row < 4; ++row) {
            if (Offer(m_plus[date][row].get(), event, answer)) StepDate(date, row, +1);
            if (Offer(m_minus[date][row].get(), event, answer)) StepDate(date, row, -1);
        }
    const CPoint at = EventPosition(event);
    const bool onDetail = HitTestPixel(at.x, at.y);
    if (type == _CVQEVT_TIMER_TICK_LOOP_ && HitTestPixel(g_mousePos.x, g_mousePos.y)) TakeHoverToken();
    // A press or release on the detail that no control took is consumed, so that it does not pass
    // through to what lies beneath.
    if (answer == kEventNotHandled) {
        if (onDetail && (type == _CVQEVT_MOUSELBUP_ || type == _CVQEVT_MOUSELBDOWN_)) {
            answer = kEventConsumed;
        } else if (!onDetail && type == _CVQEVT_MOUSELBDOWN_ && g_player) {
            CPoint map;
            ScreenToMap(map, at.x, at.y);
            const int province = g_player->ProvinceAtMap(map.x, map.y);
            if (g_player->IsOverInterface(at.x, at.y)) answer = kEventConsumed;
            const CVQUnit* unit = FindShortestRangeUnit();
            // A press on the map moves the target only where the shortest-range unit may take the
            // mission. An army's detail has no such unit, so its target cannot be changed this
            // way.
            if (unit && ProvinceOrNull(province) && CMission::CanAssign(*unit, m_mission, province)) {
                m_target = province;
                RecomputeTargetMarks();
            }
        }
    }
    // While the slider is held, events that nobody answered are consumed too, so that a drag
    // leaving the detail does not act elsewhere.
    if (answer == kEventNotHandled && m_slider->IsHeld()) answer = kEventConsumed;
    return answer;
}

int COrderDetail::Draw(int) {
    CVQUnit* first = FirstUnit();
    if (!first || !g_backBuffer) return 0;
    const CPoint at = GetPosition();
    const int x = at.x, y = at.y;
    CSprite::Draw(0);
    const bool army = first->IsArmy();
    // The status line of the mission as it would be given.
    CMission shown;
    shown.m_type = m_mission;
    shown.m_target = m_target;
    shown.m_scope = m_scopeGroup->GetSelectedId();
    BoldFont().DrawCentred(shown.GetStatusText(*first).c_str(), x + 112, y + 16, g_backBuffer, Black(), nullptr);
    const uint32_t black = Black();
    // Optional controls are parked first and placed again below only if this state shows them.
    // Otherwise the end-date buttons would keep their place from an earlier frame after the
    // until-death toggle goes down.
    for (CSprite* sprite : {static_cast<CSprite*>(m_untilDeath.get()), static_cast<CSprite*>(m_slider.get())})
        Park(sprite);
    for (auto& row : m_plus)
        for (auto& button : row) Park(button.get());
    for (auto& row : m_minus)
        for (auto& button : row) Park(button.get());
    if (!army) {
        DrawGroupAt(*m_timeGroup, x, y);
        static constexpr const char* kTimeKeys[3] = {"DAY_MISSION", "NIGHT_MISSION", "BOTH_MISSION"};
        for (int k = 0; k < 3; ++k) PlainFont().DrawLeft(g_text.Lookup(kTimeKeys[k]), x + 36, y + 40 + 16 * k, g_backBuffer, black, nullptr);
        m_untilDeath->MoveAndDraw(x + 150, y + 72);
        m_slider->SetPosition(x + 80, y + 56);
        m_slider->Draw(0);
        const int value = static_cast<int>(m_slider->GetValue());
        PlainFont().DrawLeft(FormatText(g_text.Lookup("FREQ_MISSION"), value).c_str(), x + 80, y + 44, g_backBuffer,
                             black, nullptr);
        DrawGroupAt(*m_scopeGroup, x, y);
        int k = 0;
        static constexpr const char* kScopeKeys[3] = {"PROVINCE_SCOPE", "AREA_SCOPE", "REGION_SCOPE"};
        ForEachGroupButton(*m_scopeGroup, [&](CVQMenuBtn& button) {
            // The label follows the button's id while its position follows the count, as in SetUp.
            // With scopes 0 and 2 the second label is REGION_SCOPE at x + 96. The clamp keeps the
            // id within the three keys.
            const int scope = std::clamp(button.GetId(), 0, 2);
            PlainFont().DrawLeft(g_text.Lookup(kScopeKeys[scope]), x + 32 + 64 * k, y + 110, g_backBuffer, black, nullptr);
            ++k;
        });
        // The frequency shown is the one offered next time.
        (first->IsFleet() ? g_fleetMissionFrequency : g_otherMissionFrequency) = value;
    } else {
        ForEachGroupButton(*m_timeGroup, [](CVQMenuBtn& button) { Park(&button); });
        ForEachGroupButton(*m_scopeGroup, [](CVQMenuBtn& button) { Park(&button); });
    }
    const int dates = army || IsUntilDeath() ? 1 : 2;
    for (int date = 0; date < dates; ++date) {
        const int dx = x + 16 + 96 * date, dy = y + 128;
        const CGameDate& d = date == 0 ? m_start : m_end;
        for (int row = 0; row < 4; ++row) {
            m_plus[date][row]->MoveAndDraw(dx + 80, dy + 16 * row);
            m_minus[date][row]->MoveAndDraw(dx + 6, dy + 16 * row);
        }
        // Adds a leading zero to hours below ten: 7 is shown as 07:00 and 14 as 14:00.
        const std::string hour = FormatText(d.GetHour() < 10 ? "0%d:00" : "%d:00", d.GetHour());
        PlainFont().DrawCentred(hour.c_str(), dx + 56, dy + 8, g_backBuffer, black, nullptr);
        // Days are counted from 0 in CGameDate, so day 0 is shown as 1.
        PlainFont().DrawCentred(FormatText("%d", d.GetDay() + 1).c_str(), dx + 56, dy + 24, g_backBuffer, black, nullptr);
        const char* month = g_text.Lookup(ShortMonthKey(d.GetMonth()));
        PlainFont().DrawCentred(FormatText("%s", month).c_str(), dx + 56, dy + 40, g_backBuffer, black, nullptr);
        PlainFont().DrawCentred(FormatText("%d", d.GetYear()).c_str(), dx + 56, dy + 56, g_backBuffer, black, nullptr);
    }
    m_ok->MoveAndDraw(x + 120, y + 200);
    m_cancel->MoveAndDraw(x + 40, y + 200);
    return 0;
}
