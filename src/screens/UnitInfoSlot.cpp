// The unit row: drawn and asked only while its unit exists; a click on the plate selects the unit
// on this machine and shows it on the map.
#include "screens/UnitInfoSlot.h"

#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "military/Unit.h"
#include "military/UnitList.h"
#include "screens/UnitOrder.h"
#include "screens/UnitWindowPictures.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs one unit's row in a list: its plate, leader portrait, meters, status icons and mission
// button, with an order panel that can open over it. The row keeps the unit's identity and finds
// the unit again on each event, draw and hover. Events go to an open panel first, then to the
// mission button, then to the plate. Draw also sets where the status icons can be hit, so the
// roll-over texts depend on the last draw. The owning list tracks which row has its panel open,
// and the row keeps that record in step when it opens or closes one.
constexpr int kPoliticsWindow = 21;
constexpr int kForcePoolWindow = 17;
constexpr int kMultiUnitWindow = 6;
constexpr int kRankFrames = 4;
constexpr int kLowestMissionLine = 767;
// Icons not drawn in a pass wait at this position, whose negative x makes Over reject them.
constexpr int kParked = -1000;

const char* kFastPlate = "gfx\\interface\\plate_unit_fast.bmp";
const char* kMediumPlate = "gfx\\interface\\plate_unit_medium.bmp";
const char* kSlowPlate = "gfx\\interface\\plate_unit_slow.bmp";
const char* kPlainPlate = "gfx\\interface\\plate_unit.bmp";

using unit_window::Button;
using unit_window::kMeterFrames;
using unit_window::MeterFrame;
using unit_window::Picture;

// True for a unit without divisions, so callers to whom an empty unit matters must test for it
// first.
template <class F>
bool AllDivisions(const CVQUnit& unit, F&& test) {
    return std::all_of(unit.m_divisions.begin(), unit.m_divisions.end(), [&](const auto& d) { return test(d->m_type); });
}
template <class F>
bool AnyDivision(const CVQUnit& unit, F&& test) {
    return std::any_of(unit.m_divisions.begin(), unit.m_divisions.end(), [&](const auto& d) { return test(*d); });
}

float AverageStrength(const CVQUnit& unit) {
    float sum = 0.0f;
    for (const auto& division : unit.m_divisions) sum += division->m_strength;
    // The divisor is at least 1, so a unit without divisions averages 0 instead of dividing by
    // zero.
    return sum / static_cast<float>(std::max<size_t>(unit.m_divisions.size(), 1));
}

// The end hour itself no longer counts as running.
bool OffensiveRunning(const CDivision& division) {
    return GetCurrentDate().GetTotalHours() < division.m_offensiveUntil.GetTotalHours();
}

// Whole days left of the longest offensive among the divisions; 0 when none runs.
int OffensiveDaysLeft(const CVQUnit& unit) {
    // Hours are cut to whole days: 47 hours left give 1, and a running offensive with 23 hours
    // left gives 0.
    int days = 0;
    const int now = GetCurrentDate().GetTotalHours();
    for (const auto& division : unit.m_divisions)
        if (OffensiveRunning(*division)) days = std::max(days, (division->m_offensiveUntil.GetTotalHours() - now) / 24);
    return days;
}

bool Over(CSprite* sprite, int x, int y) { return sprite && sprite->GetPosition().x >= 0 && sprite->HitTestPixel(x, y); }

void Place(CSprite* sprite, int x, int y) {
    if (sprite) sprite->MoveAndDraw(x, y);
}

// The cast is needed because GetDefaultLeader is not const; the result is a reference, so its
// address can be compared in FollowLeader.
const CVQLeader& ShownLeader(const CVQUnit& unit) {
    return unit.m_leader ? *unit.m_leader : const_cast<CVQUnit&>(unit).GetDefaultLeader();
}

}  // namespace

// Units without a mission share one static empty mission, so callers can use the result without a
// null test.
const CMission& ShownMission(const CVQUnit& unit) {
    static const CMission none;
    return unit.m_mission ? *unit.m_mission : none;
}

const char* UnitPlatePicture(const CVQUnit& unit) {
    if (unit.IsFleet()) return "gfx\\interface\\plate_unit_naval.bmp";
    if (unit.IsAir()) {
        // Tested first because AllDivisions would accept an empty unit for whichever type came
        // next.
        if (unit.m_divisions.empty()) return kPlainPlate;
        if (unit.IsAllFighters()) return kFastPlate;
        if (AllDivisions(unit, [](int t) { return t == 15; })) return "gfx\\interface\\plate_unit_slower.bmp";
        if (AllDivisions(unit, [](int t) { return t == 16; })) return kSlowPlate;
        if (AllDivisions(unit, [](int t) { return t == 14; })) return "gfx\\interface\\plate_unit_faster.bmp";
        return kPlainPlate;
    }
    // Each plate needs all divisions in its group: types 1 and 10 give the fast plate, 0 and 6 the
    // medium one, but 1 and 6 together fit neither and fall to the slow plate. An army without
    // divisions passes this first test and gets the fast plate.
    if (AllDivisions(unit, [](int t) { return (t >= 1 && t <= 5) || t == 10; })) return kFastPlate;
    if (AllDivisions(unit, [](int t) { return t == 0 || (t >= 6 && t <= 9) || t == 11; })) return kMediumPlate;
    return kSlowPlate;
}

CIWUnitInfoSlot::CIWUnitInfoSlot(const CVQUnit& unit, CNewListBox* owner)
    : m_unit(unit.GetID()), m_owner(owner), m_platePicture(UnitPlatePicture(unit)) {
    FollowLeader(unit);
    m_plate = Button(m_platePicture.c_str());
    m_missionButton = Button("gfx\\interface\\plate_mission.bmp");
    m_strengthMeter = Picture("gfx\\interface\\mor_meter.bmp", kMeterFrames);
    m_organisationMeter = Picture("gfx\\interface\\org_meter.bmp", kMeterFrames);
    m_combatIcon = Picture("gfx\\interface\\icon_combat.bmp");
    m_disorganisedIcon = Picture("gfx\\interface\\icon_disorganized.bmp", 1, true);
    m_lockedIcon = Picture("gfx\\interface\\icon_locked.bmp", 1, true);
    m_offensiveIcon = Picture("gfx\\interface\\offensive_symbol.bmp");
    m_prioritisedIcon = Picture("gfx\\interface\\prioritized.bmp");
    m_reinforceIcon = Picture("gfx\\interface\\reinforce.bmp");
    m_upgradeIcon = Picture("gfx\\interface\\upgrade.bmp");
    m_rankIcon = Picture("gfx\\interface\\general_rank.bmp", kRankFrames);
}

// The portrait is a raw pointer because SetPictureButton works on its address, so the row must
// delete it itself.
CIWUnitInfoSlot::~CIWUnitInfoSlot() { delete m_portrait; }

CVQUnit* CIWUnitInfoSlot::FindUnit() const { return CVQUnit::Find(m_unit); }

// Two pixels are added as a gap between rows: a plate 40 high makes a row of 42.
int CIWUnitInfoSlot::GetHeight() const { return m_plate ? m_plate->GetFrameHeight() + 2 : 2; }

// Reloads the portrait only when the leader object changes or no portrait exists, so it is cheap
// enough to call on each event. Leaders are told apart by address.
void CIWUnitInfoSlot::FollowLeader(const CVQUnit& unit) {
    const CVQLeader& leader = ShownLeader(unit);
    if (&leader == m_leader && m_portrait) return;
    m_leader = &leader;
    m_leaderRank = leader.m_rank;
    SetPictureButton(&m_portrait, leader.m_picture.c_str());
    if (m_portrait) m_portrait->SetSizeShift(1);  // half size
}

// Enables the button first and then disables it if a single condition forbids orders, so a block
// that has passed leaves no trace. Location 0 counts as a block, as does the open reorganisation
// window.
void CIWUnitInfoSlot::UpdateMissionButton(const CVQUnit& unit) {
    if (!m_missionButton) return;
    m_missionButton->Enable();
    const bool locked = unit.HasLockedDivision();
    const bool reorganising = g_player && g_player->m_activeWindowNumber == CVQPlayer::kReorganisationWindow;
    if (!unit.IsAttackDelayOver() || locked || unit.GetLocation() == 0 || unit.IsInCombat() || reorganising)
        m_missionButton->Disable();
}

// With shift held in the multi-unit window the click takes the unit out of the selection;
// otherwise the unit replaces the whole selection and the map scrolls to it. Both ways end by
// showing the window that fits the new selection.
void CIWUnitInfoSlot::ClickPlate(CVQUnit& unit) {
    if (!g_player) return;
    if (g_shiftDown && g_player->m_activeWindowNumber == kMultiUnitWindow) {
        g_player->DeselectUnit(&unit);
    } else {
        g_player->GetSelection().Clear();
        g_player->SelectUnit(&unit);
        // An army being carried is shown at its carrier's province.
        const CVQUnit* standing = unit.IsArmy() && unit.m_carrier ? unit.m_carrier : &unit;
        if (const CProvince* province = standing->GetProvince()) {
            ScrollMapTo(province->unitPosition.x, province->unitPosition.y);
            g_mapDirty = true;
        }
    }
    g_player->ShowSelectionWindow();
}

int CIWUnitInfoSlot::HandleEvent(CVQEvent* event) {
    // In the politics window the plate still sees the event, but the answer is always "not
    // handled", so the click stays available to the caller and neither selects the unit nor opens
    // orders.
    if (g_player && g_player->m_activeWindowNumber == kPoliticsWindow) {
        if (m_plate) m_plate->HandleEvent(event);
        return kEventNotHandled;
    }
    CVQUnit* unit = FindUnit();
    if (!unit) return kEventNotHandled;
    FollowLeader(*unit);
    // 5. An open panel takes the event.
    if (m_orderPanel) {
        if (m_owner) m_owner->SetActiveRow(this);
        const int answer = m_orderPanel->HandleEvent(event);
        // The delete answer refers to the panel, not to this row, so the panel is dropped here and
        // the caller gets a plain "consumed".
        if (answer != kEventHandledDelete) return answer;
        m_orderPanel.reset();
        // The list is cleared only if it still names this row, so another row that has become
        // active keeps its place.
        if (m_owner && m_owner->GetActiveRow() == this) m_owner->SetActiveRow(nullptr);
        return kEventConsumed;
    }
    // 4.
    UpdateMissionButton(*unit);
    int answer = m_missionButton ? m_missionButton->HandleEvent(event) : kEventNotHandled;
    // Returning here keeps one click from both opening the panel and selecting the unit through
    // the plate.
    if (m_missionButton && m_missionButton->WasClicked()) {
        OpenOrderPanel(*unit);
        return answer;
    }
    if (answer == kEventNotHandled && m_plate) {
        answer = m_plate->HandleEvent(event);
        if (m_plate->WasClicked()) ClickPlate(*unit);
    }
    return answer;
}

void CIWUnitInfoSlot::OpenOrderPanel(const CVQUnit& unit) {
    m_orderPanel.reset();
    // The list's previous pop-up row closes its panel.
    if (m_owner) m_owner->ReleaseActiveRow();
    // Made only after the active row is released: if that row is this one, its Release would
    // otherwise destroy the new panel.
    m_orderPanel = MakeOrderPanel(unit, nullptr, 0);
    m_orderPanel->OrderSingleUnit(unit.GetID());
    if (m_owner) m_owner->SetActiveRow(this);
}

// Drops the panel without touching the list's active row.
void CIWUnitInfoSlot::Release() { m_orderPanel.reset(); }

int CIWUnitInfoSlot::Draw(int) {
    // Parking comes before the early return, so the icons of a vanished unit cannot be hit either.
    for (CSprite* sprite : {m_combatIcon.get(), m_disorganisedIcon.get(), m_lockedIcon.get(), m_offensiveIcon.get(),
                            m_prioritisedIcon.get(), m_reinforceIcon.get(), m_upgradeIcon.get()})
        if (sprite) sprite->SetPosition(kParked, kParked);
    const CVQUnit* unit = FindUnit();
    if (!unit || !g_backBuffer) return 0;
    const int x0 = m_x;
    const int y0 = m_y;
    Place(m_plate.get(), x0, y0);
    Place(m_portrait, x0 + 8, y0 + 4);
    if (m_strengthMeter) m_strengthMeter->SetFrame(MeterFrame(AverageStrength(*unit)));
    Place(m_strengthMeter.get(), x0 + 32, y0 + 4);
    if (m_organisationMeter) m_organisationMeter->SetFrame(MeterFrame(unit->GetAverageOrganisation()));
    Place(m_organisationMeter.get(), x0 + 40, y0 + 4);
    // The name is cut at 194, just short of the division count at 198.
    const SImageRect nameClip{x0, y0, x0 + 194, y0 + 40};
    const uint32_t black = CVideo::MapColour(0, 0, 0);
    g_font14Bold.DrawLeft(unit->GetName(), x0 + 52, y0 + 4, g_backBuffer, black, &nameClip);
    const int count = unit->GetDivisionCount();
    // Red starts above the commander's limit: with a limit of 3, three divisions are black and
    // four are red.
    m_countColour = count > unit->GetCommander().GetCommandLimit() ? CVideo::MapColour(196, 22, 28) : black;
    g_font14Bold.DrawLeft(FormatText("%d", count).c_str(), x0 + 198, y0 + 7, g_backBuffer, m_countColour, nullptr);
    Place(m_missionButton.get(), x0 + 64, y0 + 18);
    const int window = g_player ? g_player->m_activeWindowNumber : 0;
    std::string line;
    if (window == kPoliticsWindow || window == kForcePoolWindow) {
        const CProvince* province = unit->GetProvince();
        line = province ? province->GetName() : "";
    } else {
        line = ShownMission(*unit).GetStatusText(*unit);
    }
    // The text never reaches below 767: a row at y 740 is clipped there instead of at 780.
    const SImageRect lineClip{x0, y0, x0 + 220, std::min(y0 + 40, kLowestMissionLine)};
    g_font14Bold.DrawLeft(line.c_str(), x0 + 66, y0 + 20, g_backBuffer, black, &lineClip);
    // Combat and disorganisation share one spot, and combat wins. The next pair works the same
    // way, with a lock hiding a running offensive.
    if (unit->IsInCombat())
        Place(m_combatIcon.get(), x0 + 208, y0 + 7);
    else if (!unit->IsAttackDelayOver())
        Place(m_disorganisedIcon.get(), x0 + 208, y0 + 7);
    if (unit->HasLockedDivision())
        Place(m_lockedIcon.get(), x0 + 208, y0 + 2);
    else if (AnyDivision(*unit, OffensiveRunning))
        Place(m_offensiveIcon.get(), x0 + 208, y0 + 2);
    const CVQCountry* owner = GetCountry(unit->m_owner);
    // One division that qualifies is enough. If the owner is not found, both answers are no.
    const bool mayReinforce = owner && AnyDivision(*unit, [owner](const CDivision& d) { return owner->CanReinforce(d); });
    const bool mayUpgrade = owner && AnyDivision(*unit, [owner](const CDivision& d) { return owner->CanUpgrade(d); });
    int y = y0 + 2;
    // Moves down only for icons that exist, so a skipped one leaves no gap in the column.
    auto stack = [&y, x0](CSprite* icon) {
        if (!icon) return;
        icon->MoveAndDraw(x0 + 208, y);
        y += icon->GetFrameHeight() + 2;
    };
    if (unit->m_prioritized && (mayReinforce || mayUpgrade)) stack(m_prioritisedIcon.get());
    if (!mayReinforce) stack(m_reinforceIcon.get());
    if (!mayUpgrade) stack(m_upgradeIcon.get());
    // Ranks run against the frames: rank 0 gives frame 3 and rank 3 frame 0; values outside are
    // clamped.
    if (m_rankIcon) m_rankIcon->SetFrame(std::clamp(3 - m_leaderRank, 0, kRankFrames - 1));
    Place(m_rankIcon.get(), x0 + 4, y0 + 7);
    // 12.
    if (m_orderPanel) {
        // The panel is moved along with the row at each draw, and drawn last so that it covers the
        // row.
        m_orderPanel->SetPosition(x0, y0);
        m_orderPanel->Draw(0);
    }
    return 0;
}

// The first hit wins, so the small parts are asked before the row as a whole. The prioritised,
// reinforce and upgrade icons have no text of their own and fall through to the unit's tooltip.
// The result points into m_text and lasts until the row builds its next text.
const char* CIWUnitInfoSlot::GetRollOverText(int x, int y) {
    const CVQUnit* unit = FindUnit();
    if (!unit) return nullptr;
    if (m_orderPanel) return m_orderPanel->GetRollOverText(x, y);
    CVQUnit& mutableUnit = const_cast<CVQUnit&>(*unit);
    if (Over(m_missionButton.get(), x, y)) {
        m_text = ShownMission(*unit).GetDescription(*unit);
    } else if (Over(m_combatIcon.get(), x, y)) {
        m_text = g_text.Lookup("UIWSL_COMBAT");
    } else if (Over(m_portrait, x, y)) {
        m_text = ShownLeader(*unit).GetTooltip();
    } else if (Over(m_strengthMeter.get(), x, y)) {
        // The looked-up text serves as the format, so its placeholder must suit the argument; the
        // same holds for the other formatted texts below.
        m_text = FormatText(g_text.Lookup("UIWSL_STR"), unit->GetTotalStrength());
    } else if (Over(m_organisationMeter.get(), x, y)) {
        m_text = FormatText(g_text.Lookup("UIWSL_ORG"), unit->GetAverageOrganisation());
    } else if (Over(m_offensiveIcon.get(), x, y)) {
        m_text = FormatText(g_text.Lookup("DIW_OFFENSIVE"), OffensiveDaysLeft(*unit));
    } else if (Over(m_disorganisedIcon.get(), x, y)) {
        char date[256] = {};
        FormatDate(date, unit->GetNextAttackDate(), sizeof date);
        m_text = FormatText(g_text.Lookup("MAYNOTATTACK"), date);
    } else if (Over(m_lockedIcon.get(), x, y) && unit->HasLockedDivision()) {
        m_text = g_text.Lookup("UNITISLOCKED");
    } else if (Contains(x, y) && g_player) {
        // The tooltip is made for lists, so the unit goes into a temporary one, which is emptied
        // before it goes out of scope.
        CVQUnitList alone;
        alone.AddTail(&mutableUnit);
        m_text = alone.GetStackTooltip(*g_player);
        alone.RemoveAll();
    } else {
        return nullptr;
    }
    return m_text.c_str();
}

// Apart from an open panel, only the mission button has a text here, taken from the mission type
// and whether the unit is a fleet.
const char* CIWUnitInfoSlot::GetDisabledRollOverText(int x, int y) {
    if (m_orderPanel) return m_orderPanel->GetDisabledRollOverText(x, y);
    const CVQUnit* unit = FindUnit();
    if (!unit || !Over(m_missionButton.get(), x, y)) return nullptr;
    m_text = GetMissionDescription(ShownMission(*unit).m_type, unit->IsFleet());
    return m_text.c_str();
}
