// The division window and its brigade pop-up. The window keeps the division by identity and
// finds it at every use; every change goes out as events (rename, detach, attach, bombs) or as a
// confirmed command of the player (disband, convoy ships).
#include "screens/DivisionWindow.h"

#include "core/DiskFile.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/CommandEvents.h"
#include "events/EventRecords.h"
#include "events/servers/ServerEvents.h"
#include "events/VQEvent.h"
#include "military/DivisionTemplate.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "military/UnitTypes.h"
#include "rules/ConvoyShips.h"
#include "rules/Global.h"
#include "screens/ConfirmDialog.h"
#include "screens/DeploySlots.h"
#include "screens/ProvinceListSlot.h"
#include "screens/UnitInfoSlot.h"
#include "screens/UnitWindowPictures.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/Province.h"

#include <algorithm>
#include <vector>

using namespace unit_window;

namespace {

// The two window numbers are what this code passes to ShowWindow. The division window falls back
// to kMapWindow when its division no longer exists, and opens kKillsWindow from the kills button.
constexpr int kMapWindow = 0;
constexpr int kKillsWindow = 16;
constexpr int kNameLength = 63;
constexpr int kNameBoxWidth = 192;
// Frame count of the fallback brigade strip, indexed by brigade type. Types 0 to 50 have a frame
// of their own, and DrawBrigadePictures shows frame 0 for a type outside that range.
constexpr int kBrigadeFrames = 51;
// These type numbers are compared with m_type to decide which special buttons a division gets:
// bombs for 14, 19 and 20, escorts for 25 and transports for 30.
constexpr int kStrategicBomber = 14;
constexpr int kFlyingBomb = 19;
constexpr int kFlyingRocket = 20;
constexpr int kDestroyer = 25;
constexpr int kTransport = 30;
constexpr int kButtonRow = 592;
// Upper bounds for the two long roll-over texts. A text that reaches its bound is cut to one
// character less, so the kills list ends at 5119 characters at most.
constexpr size_t kKillsTextSize = 5120;
constexpr size_t kAttachTextSize = 8192;

CFont* Font14Bold() { return GetWidgetFont("eurostilecond14bold.bmp"); }

// The value table: a label key and the text of one value of the division.
struct SValueRow {
    // Looked up in g_text at each drawing, so the tables hold keys and not translated words.
    const char* label;
    // A plain function pointer, which lets a row name a shared formatter, an instance of Value or
    // a lambda without captures. A lambda that captures would not convert.
    std::string (*value)(const CDivision&);
};

// Precision zero rounds to a whole number: 12.6 gives "13".
std::string Plain(float v) { return FormatText("%.f", v); }
// The C string yields a backslash before the percent sign, so 85 becomes "85\%". Strength and
// Organisation build the same ending for their two-number forms.
std::string Percent(float v) { return FormatText("%.f\\%%", v); }
// The maximum appears only when it differs from 100. Strength 85 of 100 reads 85 percent, while 85
// of 120 reads 85/120.
std::string Strength(const CDivision& d) {
    return d.m_maxStrength == 100.0f ? Percent(d.m_strength) : FormatText("%.f/%.f\\%%", d.m_strength, d.m_maxStrength);
}
// The second number comes from GetEffectiveMaxOrganisation and not from a stored member, so it
// follows whatever that method takes into account at the time of drawing.
std::string Organisation(const CDivision& d) {
    return FormatText("%.f/%.f\\%%", d.m_organisation, d.GetEffectiveMaxOrganisation());
}
std::string Morale(const CDivision& d) { return Percent(d.m_morale); }
// Consumption is scaled by the maximum strength, not the current one: a maximum of 150 and a
// consumption of 2.0 show 3.0 even when the division is weakened. Fuel follows the same rule.
std::string Supply(const CDivision& d) { return FormatText("%.1f", d.m_maxStrength / 100.0f * d.m_supplyConsumption); }
std::string Fuel(const CDivision& d) { return FormatText("%.1f", d.m_maxStrength / 100.0f * d.m_fuelConsumption); }
// The efficiency comes back as a fraction and is shown as a percentage, so 0.75 reads 75. The
// argument tells the call whether the division currently belongs to a unit.
std::string Efficiency(const CDivision& d) { return Percent(100.0f * d.GetSupplyEfficiency(d.m_unit != nullptr)); }
std::string Experience(const CDivision& d) { return Plain(d.m_experience); }
std::string StoredSpeed(const CDivision& d) { return Plain(d.m_maxSpeed); }
// A brigade range below 1 counts as no limit. With a range of 800, a brigade range of 500 shows
// 500, while a brigade range of 0 leaves 800.
std::string AirRange(const CDivision& d) {
    return Plain(d.m_brigadeRange >= 1.0f ? std::min(d.m_range, d.m_brigadeRange) : d.m_range);
}

// A plain value of the division, shown with "%.f".
template <float CDivision::*Member>
std::string Value(const CDivision& d) {
    // The member is a template argument, not a function argument, so each instance has exactly the
    // signature that SValueRow::value needs.
    return Plain(d.*Member);
}

// Row order is display order. DrawValues starts this table at 360 with steps of 13, so its 17 rows
// end at 568, above the button row at 592. An added row moves that end down by one step.
const SValueRow kLandRows[] = {
    {"BINFO_STRENGTH", Strength},
    {"BINFO_ORG", Organisation},
    {"BINFO_MOR", Morale},
    {"BINFO_SO", [](const CDivision& d) { return Percent(d.m_softness); }},
    {"BINFO_HA", Value<&CDivision::m_hardAttack>},
    {"BINFO_SA", Value<&CDivision::m_softAttack>},
    {"BINFO_AA", Value<&CDivision::m_airAttack>},
    {"BINFO_AB", Value<&CDivision::m_artilleryBombardment>},
    {"BINFO_DD", Value<&CDivision::m_defensiveness>},
    {"BINFO_TD", Value<&CDivision::m_toughness>},
    {"BINFO_AD", Value<&CDivision::m_airDefence>},
    {"BINFO_SP", Value<&CDivision::m_suppression>},
    {"BINFO_MS", [](const CDivision& d) { return Plain(d.GetMaxSpeed()); }},
    {"BINFO_SU", Supply},
    {"BINFO_FU", Fuel},
    {"BINFO_EXP", Experience},
    {"ESE_NAME", Efficiency},
};
// The longest table, hence the tightest spacing: 21 rows from 353 in steps of 11 end at 573. Speed
// is read from the stored member here, whereas the land table calls GetMaxSpeed.
const SValueRow kNavalRows[] = {
    {"BINFO_STRENGTH", Strength},
    {"BINFO_ORG", Organisation},
    {"BINFO_MOR", Morale},
    {"BINFO_SEA", Value<&CDivision::m_seaAttack>},
    {"BINFO_SHOR", Value<&CDivision::m_shoreBombardment>},
    {"BINFO_AA", Value<&CDivision::m_airAttack>},
    {"BINFO_SD", Value<&CDivision::m_seaDefence>},
    {"BINFO_AD", Value<&CDivision::m_airDefence>},
    {"BINFO_MS", StoredSpeed},
    {"BINFO_SU", Supply},
    {"BINFO_FU", Fuel},
    {"BINFO_RANGE", Value<&CDivision::m_range>},
    {"BINFO_SDC", Value<&CDivision::m_surfaceDetection>},
    {"BINFO_ADC", Value<&CDivision::m_airDetection>},
    {"BINFO_SUC", Value<&CDivision::m_subDetection>},
    {"BINFO_SUA", Value<&CDivision::m_subAttack>},
    {"BINFO_SCA", Value<&CDivision::m_convoyAttack>},
    {"BINFO_VIS", Value<&CDivision::m_visibility>},
    {"BINFO_EXP", Experience},
    {"BINFO_FD", Value<&CDivision::m_distance>},
    {"ESE_NAME", Efficiency},
};
// Its 18 rows run from 357 in steps of 12 and end at 561. The range row uses AirRange so that a
// shorter brigade range shows through.
const SValueRow kAirRows[] = {
    {"BINFO_STRENGTH", Strength},
    {"BINFO_ORG", Organisation},
    {"BINFO_MOR", Morale},
    {"BINFO_STR", Value<&CDivision::m_strategicAttack>},
    {"BINFO_SA", Value<&CDivision::m_softAttack>},
    {"BINFO_HA", Value<&CDivision::m_hardAttack>},
    {"BINFO_NAV", Value<&CDivision::m_navalAttack>},
    {"BINFO_AA", Value<&CDivision::m_airAttack>},
    {"BINFO_SUD", Value<&CDivision::m_surfaceDefence>},
    {"BINFO_AD", Value<&CDivision::m_airDefence>},
    {"BINFO_MS", StoredSpeed},
    {"BINFO_SU", Supply},
    {"BINFO_FU", Fuel},
    {"BINFO_RANGE", AirRange},
    {"BINFO_SDC", Value<&CDivision::m_surfaceDetection>},
    {"BINFO_ADC", Value<&CDivision::m_airDetection>},
    {"BINFO_EXP", Experience},
    {"ESE_NAME", Efficiency},
};

// Walks the whole sunk-ship list at each call and matches on the identity of the sinker, so the
// result is current without a stored counter. Nodes marked as removed can still be linked and are
// skipped, as are nodes without a ship.
int CountSunkBy(const CDivision& division) {
    int count = 0;
    if (!g_global) return 0;
    for (auto* node = g_global->sunkShips.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->m_sunkBy == division.GetID()) ++count;
    return count;
}

// A unit in combat or bombardment blocks disbanding its divisions.
bool Busy(const CVQUnit& unit) { return unit.IsInCombat() || unit.IsInBombardment(); }

// Whether the country may load a bomb on the division at all (the button is shown).
bool ShowsLoadButton(const CDivision& division, const CVQCountry& player) {
    // Type 14 gets the button in any country. Types 19 and 20 get it only when the country has
    // nuclear_carrier. Whether the shown button can be pressed is settled separately in
    // UpdateButtonStates.
    return division.m_type == kStrategicBomber ||
           ((division.m_type == kFlyingBomb || division.m_type == kFlyingRocket) && player.nuclear_carrier);
}

}  // namespace

// ---- The brigade pop-up.

CBrigadeAttachmentWindow::CBrigadeAttachmentWindow(const CDivision& division)
    : CSprite("gfx\\interface\\bg_brigade.bmp", false), m_list(std::make_unique<CNewListBox>(224, 400, 0)) {
    m_close = std::make_unique<CVQGenericButton>("", 0, 0, 0);
    m_close->Build(g_text.Lookup("CLOSE"), Font14Bold(), 120);
    if (!g_player) return;
    // This filter must stay the same as the one in CountAttachableBrigades. That count enables the
    // attach button, so a difference would open an empty list or hide brigades that could be
    // attached.
    for (const auto& pooled : g_player->GetDivisions())
        if (pooled && pooled->m_type == deploy_window::kLoneBrigadeType && !pooled->m_heldBack &&
            g_player->CanAttachBrigadeFromPool(division, *pooled))
            m_list->AddTail(new CIWRedeploymentSlot(*pooled, nullptr));
    m_list->ScrollToFraction(0.0f);
}

CBrigadeAttachmentWindow::~CBrigadeAttachmentWindow() = default;

// The answer kEventHandledDelete asks the division window to destroy the pop-up; the pop-up
// doesn't delete itself. The list sees the event first, then the close button, and last comes the
// test for a click outside.
int CBrigadeAttachmentWindow::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    int answer = m_list->HandleEvent(event);
    if (answer == kEventHandledDelete) return kEventHandledDelete;
    if (answer == kEventNotHandled) {
        answer = m_close->HandleEvent(event);
        if (m_close->WasClicked()) return kEventHandledDelete;
    }
    if (answer == kEventNotHandled && event->GetType() == _CVQEVT_MOUSELBUP_) {
        const CPoint at = EventPosition(event);
        const CPoint here = GetPosition();
        // The right and bottom edges are exclusive: at x 16 with a frame width of 240, the columns
        // 16 to 255 are inside. Releasing the left button elsewhere closes the pop-up.
        const bool inside = at.x >= here.x && at.y >= here.y && at.x < here.x + GetFrameWidth() && at.y < here.y + GetFrameHeight();
        if (!inside) return kEventHandledDelete;
    }
    return answer;
}

// The list is placed relative to the pop-up, but the division's name and the close button stand at
// fixed screen positions. They fit the position 16, 112 that the division window sets, so moving
// the pop-up means changing them too.
int CBrigadeAttachmentWindow::Draw(int) {
    const CPoint at = GetPosition();
    CSprite::Draw(0);
    m_list->SetTargetImage(g_backBuffer);
    m_list->SetPosition(at.x, at.y + 40);
    m_list->Draw(0);
    // The name comes from the pending division of g_player, which the attach button sets just
    // before it creates the pop-up. The division is looked up again at each drawing, and the name
    // is left out if it no longer exists.
    const CDivision* pending = g_player ? deploy_window::FindDivision(g_player->m_pendingDivision) : nullptr;
    if (pending && g_backBuffer)
        Font14Bold()->DrawCentred(pending->GetName(), 128, 116, g_backBuffer, CVideo::MapColour(0, 0, 0), nullptr);
    Place(m_close.get(), 64, 600);
    return 0;
}

const char* CBrigadeAttachmentWindow::GetRollOverText(int x, int y) {
    return m_list->HitTest(x, y) ? m_list->GetRollOverText(x, y) : nullptr;
}

const char* CBrigadeAttachmentWindow::GetDisabledRollOverText(int x, int y) {
    return m_list->HitTest(x, y) ? m_list->GetDisabledRollOverText(x, y) : nullptr;
}

// ---- The window.

CDivisionWindow::CDivisionWindow(CVQPlayer* owner) : CInformationWindow(owner) {
    m_escort = Button("gfx\\interface\\button_escort_conv.bmp");
    m_transport = Button("gfx\\interface\\button_transport_conv.bmp");
    m_disband = Button("gfx\\interface\\button_disband.bmp");
    m_detach = Button("gfx\\interface\\button_detach.bmp");
    m_attach = Button("gfx\\interface\\button_attach.bmp");
    m_kills = Button("gfx\\interface\\button_kills.bmp");
    m_loadNuke = Button("gfx\\interface\\button_loadnuke.bmp");
    m_unloadNuke = Button("gfx\\interface\\button_unloadnuke.bmp");
    m_nukeIcon = Picture("gfx\\interface\\res_nuke.bmp");
    m_nameBox = std::make_unique<CEditBox>(0, 0, kNameBoxWidth, kNameLength, &g_font20Bold, g_backBuffer, nullptr);
    m_nameBox->SetTextColour(CVideo::MapColour(0, 0, 0));
    m_picture = Picture("gfx\\interface\\ill_div_noimage.bmp");
    m_background = Picture("gfx\\interface\\bg_division.bmp");
}

CDivisionWindow::~CDivisionWindow() = default;

// Returns null once the division no longer exists, for example after a disband. Callers look it up
// anew instead of keeping the pointer between calls.
CDivision* CDivisionWindow::FindDivision() const { return deploy_window::FindDivision(m_division); }

// While the name box has the focus the player may be typing, and stepping to another division
// would interrupt the entry.
bool CDivisionWindow::SuppressForwardBack() { return m_nameBox->IsFocused(); }

// The disk is asked once for each path and the answer is kept, missing files included, because
// DrawBrigadePictures asks again at each drawing. A file added later goes unnoticed while its
// entry stands.
bool CDivisionWindow::IllustrationExists(const std::string& path) {
    auto found = m_illustrationExists.find(path);
    if (found == m_illustrationExists.end()) found = m_illustrationExists.emplace(path, FileExists(path.c_str())).first;
    return found->second;
}

const std::string& CDivisionWindow::BrigadeIllustrationPath(const CVQCountry& country, int type, int model) {
    // The country tag is part of the key because the same type and model can have a different
    // picture path in another country.
    auto key = std::make_tuple(country.GetTag(), type, model);
    auto found = m_brigadeIllustrations.find(key);
    if (found == m_brigadeIllustrations.end())
        found = m_brigadeIllustrations.emplace(std::move(key), country.GetUnitIllustrationPath("bri", type, model)).first;
    return found->second;
}

void CDivisionWindow::Open() {
    CVQPlayer* player = GetOwner();
    if (!player) return;
    // The division to show is handed over through m_pendingDivision, so a caller must set that
    // before it shows this window.
    m_division = player->m_pendingDivision;
    // Map mode 1 is set only when bit 0 of the mode flags is clear, which avoids a needless change
    // and a map redraw.
    if (!(g_mapModeFlags & 1u)) {
        SetMapMode(player->GetIndex(), 1);
        g_mapDirty = true;
    }
    // State from the previously shown division is dropped before the lookup, so a failed lookup
    // leaves an empty, unfocused name box and no pop-up.
    m_popup.reset();
    m_nameBox->Clear();
    m_nameBox->SetFocused(false);
    const CDivision* division = FindDivision();
    if (!division) return;
    m_nameBox->SetText(division->GetName());
    const CVQUnit* unit = division->m_unit;
    // A division without a unit has no location, so its province row is built for province 0 and
    // it gets no unit row.
    m_provinceRow = std::make_unique<CIWProvSlot>(unit ? unit->GetLocation() : 0, false);
    m_unitRow = unit ? std::make_unique<CIWUnitInfoSlot>(*unit, nullptr) : nullptr;
    const CVQCountry* country = division->GetOwner();
    if (!country) country = player;
    const std::string path = country->GetUnitIllustrationPath("div", division->m_type, division->m_model);
    if (IllustrationExists(path))
        if (auto picture = Picture(path.c_str())) m_picture = std::move(picture);
    // Both the pictures and their remembered paths are reset, since DrawBrigadePictures reloads a
    // picture only when its path differs from the remembered one. Clearing the pictures alone
    // would leave the slots empty.
    for (auto& picture : m_brigadePictures) picture.reset();
    for (auto& brigadePath : m_brigadePaths) brigadePath.clear();
}

// Closing is what commits an edited name. Nothing is sent if the division is gone or if the names
// differ in no more than letter case. The name is not changed here but goes out as a rename event.
void CDivisionWindow::Close() {
    const CDivision* division = FindDivision();
    CVQPlayer* player = GetOwner();
    m_popup.reset();
    if (!division || !player || EqualNoCase(m_nameBox->GetText().c_str(), division->GetName())) return;
    auto rename = std::make_unique<CVQRecordEvent>(_CVQEVT_RENAME_OBJECT_, player->GetID());
    rename->SetID(Rec::kRenameObject, m_division).SetText(Rec::kRenameText, Rec::kRenameTextField, m_nameBox->GetText());
    CVQEvent::PostBroadcast(std::move(rename));
}

void CDivisionWindow::Step(bool forward) {
    CVQPlayer* player = GetOwner();
    const CDivision* division = FindDivision();
    const CVQUnit* unit = division ? division->m_unit : nullptr;
    if (!player || !unit || unit->m_divisions.empty()) return;
    const auto& divisions = unit->m_divisions;
    // The position is found by comparing pointers within the unit's own list, so a division that
    // isn't held there ends the step.
    const auto at = std::find_if(divisions.begin(), divisions.end(), [&](const auto& held) { return held.get() == division; });
    if (at == divisions.end()) return;
    const size_t count = divisions.size();
    const size_t index = static_cast<size_t>(at - divisions.begin());
    // Stepping wraps around at both ends. With three divisions, forward from index 2 gives 3 % 3 =
    // 0, and back from index 0 gives (0 + 3 - 1) % 3 = 2. Adding count first keeps the unsigned
    // index from going below zero.
    const CDivision* next = divisions[forward ? (index + 1) % count : (index + count - 1) % count].get();
    // Must precede ShowWindow, because Open reads its division from here.
    player->m_pendingDivision = next->GetID();
    player->ShowWindow(kWindowNumber);
}

// Manpower returned scales with the current strength. At strength 80, a model worth 10 gives 8,
// and a brigade worth 2 adds 1.6, making 9.6. Without a model record the result is 0, and the
// brigade is not counted either. The figure is used for the disband roll-over text.
float CDivisionWindow::DisbandManpower(const CDivision& division) {
    const CDivisionTemplate* model = g_global ? g_global->GetDivisionModel(division.m_type, division.m_model) : nullptr;
    if (!model) return 0.0f;
    float manpower = division.m_strength * 0.01f * model->manpower;
    if (division.HasBrigade() && g_player)
        if (const CDivisionTemplate* brigade = g_player->GetBrigadeModelRecord(division.GetBrigadeType(), -1))
            manpower += division.m_strength * 0.01f * brigade->manpower;
    return manpower;
}

// Counts what the pop-up would list for this division, from the pool of g_player. It runs through
// the whole pool at each call and is 0 when there is no player.
int CDivisionWindow::CountAttachableBrigades(const CDivision& division) {
    if (!g_player) return 0;
    int count = 0;
    for (const auto& pooled : g_player->GetDivisions())
        if (pooled && pooled->m_type == deploy_window::kLoneBrigadeType && !pooled->m_heldBack &&
            g_player->CanAttachBrigadeFromPool(division, *pooled))
            ++count;
    return count;
}

void CDivisionWindow::OpenConfirmation(const char* key, int kind) {
    CVQPlayer* player = GetOwner();
    // One confirmation at a time: while a dialog is open, a further request is dropped and the
    // pending division stays the one that dialog was opened for.
    if (!player || player->m_confirmDialog) return;
    // Set before the dialog is created, so the pending division already names this one when the
    // dialog comes up.
    player->m_pendingDivision = m_division;
    auto dialog = std::make_unique<CConfirmDialog>(kind, *player, FormatText(g_text.Lookup(key)));
    player->m_confirmDialog = dialog.release();  // the interface's window list owns it
}

// Rebuilds the enabled state from scratch: each button is enabled first and then disabled for each
// reason found, so no state is left from an earlier event. HandleEvent calls it before the buttons
// see the event. Which buttons are shown at all is decided in PlaceButtons.
void CDivisionWindow::UpdateButtonStates(CDivision& division) {
    CVQPlayer* player = GetOwner();
    const CVQUnit* unit = division.m_unit;
    // Disband.
    m_disband->Enable();
    // The unit's owner takes precedence over the division's own. Country index 0 stands in when
    // neither is known.
    const int owner = unit ? unit->m_owner : division.GetOwner() ? division.GetOwner()->GetIndex() : 0;
    // Disbanding is refused during combat or bombardment, for a division of another country, and
    // for an air division whose unit is carrying something.
    if ((unit && Busy(*unit)) || !player || owner != player->GetIndex() ||
        (division.GetKind() == kUnitAir && unit && !unit->m_carried.empty()))
        m_disband->Disable();
    // Bombs.
    if (division.HasNuke()) {
        // Only the button that fits the current load is updated, since PlaceButtons and
        // HandleEvent use just that one. Loading also needs at least one bomb in the player's
        // stock.
        m_unloadNuke->Enable();
        if (!CanCarryNuke(division, player)) m_unloadNuke->Disable();
    } else {
        m_loadNuke->Enable();
        if (!player || player->nuke < 1 || !CanCarryNuke(division, player)) m_loadNuke->Disable();
    }
    // Detach and attach.
    m_detach->Enable();
    m_attach->Enable();
    const bool refused = !CanRearrangeBrigades(division) || !player || unit->m_owner != player->GetIndex();
    if (refused) {
        m_detach->Disable();
        m_attach->Disable();
    }
    // Having a brigade isn't enough to detach: at least one must be unlocked, or the button stays
    // shown but disabled.
    if (!division.HasBrigade() || !division.HasUnlockedBrigade()) m_detach->Disable();
    // The pool is counted only for a division without a brigade, because the attach button is
    // offered in no other case.
    if (division.HasNoBrigade() && CountAttachableBrigades(division) == 0) m_attach->Disable();
    // Kills.
    m_kills->Enable();
    if (CountSunkBy(division) == 0) m_kills->Disable();
}

// Passes the event down a fixed chain in which each stage runs only while the answer is still
// kEventNotHandled. A clicked button returns at once, so one click starts one action. The stages
// test the same conditions as PlaceButtons, so a button that isn't shown doesn't get the event.
int CDivisionWindow::HandleEvent(CVQEvent* event) {
    CVQPlayer* player = GetOwner();
    if (!event || !player) return kEventNotHandled;
    CDivision* division = FindDivision();
    // 1. The division went.
    if (!division) {
        // The base class still gets the event before the window gives way to the map, and its
        // answer is the one returned.
        const int answer = CSprite::HandleEvent(event);
        player->ShowWindow(kMapWindow);
        return answer;
    }
    // 2. The pop-up first.
    if (m_popup) {
        const int answer = m_popup->HandleEvent(event);
        if (answer == kEventHandledDelete) {
            m_popup.reset();
            // The event that closes the pop-up counts as consumed, so the same click doesn't also
            // press something in the window beneath it.
            return kEventConsumed;
        }
        if (answer != kEventNotHandled) return answer;
    }
    UpdateButtonStates(*division);
    // 3. The unit row, then the convoy buttons.
    int answer = m_unitRow ? m_unitRow->HandleEvent(event) : kEventNotHandled;
    if (answer == kEventNotHandled && m_escort && division->m_type == kDestroyer) {
        answer = m_escort->HandleEvent(event);
        if (m_escort->WasClicked()) {
            OpenConfirmation("CONFIRMCOVESC", kConfirmEscorts);
            return answer;
        }
    }
    if (answer == kEventNotHandled && m_transport && division->m_type == kTransport) {
        answer = m_transport->HandleEvent(event);
        if (m_transport->WasClicked()) {
            OpenConfirmation("CONFIRMCOVTRANS", kConfirmTransports);
            return answer;
        }
    }
    // 5. Bombs.
    if (answer == kEventNotHandled && division->GetKind() == kUnitAir) {
        CVQBtn* button = division->HasNuke() ? m_unloadNuke.get() : m_loadNuke.get();
        // The unload button is offered whenever a bomb is aboard. The rule in ShowsLoadButton
        // applies only to loading.
        if (button && (division->HasNuke() || ShowsLoadButton(*division, *player))) {
            answer = button->HandleEvent(event);
            if (button->WasClicked()) {
                const uint16_t type = division->HasNuke() ? _CVQEVT_UNLOAD_NUKE_ : _CVQEVT_LOAD_NUKE_;
                // The bomb event names the division; every machine runs it.
                CVQCountry::PostCommand(std::make_unique<CVQGenericEvent>(type, m_division),
                                        CVQCountry::EPosting::kBroadcastNow);
                return answer;
            }
        }
    }
    // 6. Disband, then the province row.
    if (answer == kEventNotHandled && m_disband) {
        answer = m_disband->HandleEvent(event);
        if (m_disband->WasClicked()) {
            OpenConfirmation("CONFIRMDISBAND", kConfirmDisband);
            return answer;
        }
    }
    if (answer == kEventNotHandled && m_provinceRow) answer = m_provinceRow->HandleEvent(event);
    // 8. Detach.
    if (answer == kEventNotHandled && division->HasBrigade() && division->HasUnlockedBrigade() && m_detach) {
        answer = m_detach->HandleEvent(event);
        if (m_detach->WasClicked()) {
            CVQAddDivisionEventData record;
            // The identity is drawn here, once, and travels inside the record with the broadcast,
            // so receivers don't each draw their own. The second identity names the division that
            // loses its brigade.
            record.first = CVQCountry::DrawIdentity();
            record.second = m_division;
            record.province = 0;
            record.days = -1;
            record.header = CommandHeader(_CVQEVT_REMOVE_BRIGADE_, player->GetID());
            CVQCountry::PostCommand(std::make_unique<CVQAddDivisionEvent>(std::move(record)),
                                    CVQCountry::EPosting::kBroadcastNow);
            return answer;
        }
    }
    // 9. Attach.
    if (answer == kEventNotHandled && division->HasNoBrigade() && m_attach) {
        answer = m_attach->HandleEvent(event);
        if (m_attach->WasClicked()) {
            // The pop-up's Draw reads the division's name through the pending division, so this
            // must be set along with it.
            player->m_pendingDivision = m_division;
            m_popup = std::make_unique<CBrigadeAttachmentWindow>(*division);
            m_popup->SetPosition(16, 112);
            return answer;
        }
    }
    // 10. The name box.
    if (answer == kEventNotHandled && !g_ctrlDown) answer = m_nameBox->HandleEvent(event);
    // 11. Kills.
    if (answer == kEventNotHandled && division->GetKind() == kUnitNaval && m_kills) {
        answer = m_kills->HandleEvent(event);
        if (m_kills->WasClicked()) {
            player->m_pendingDivision = m_division;
            player->ShowWindow(kKillsWindow);
            return answer;
        }
    }
    // 12.
    if (answer == kEventNotHandled) answer = CSprite::HandleEvent(event);
    // Handling the event may have ended the division, so it is looked up again instead of trusting
    // the pointer from the start of the method.
    if (!FindDivision()) player->ShowWindow(kMapWindow);
    return answer;
}

void CDivisionWindow::DrawBrigadePictures(const CDivision& division) {
    const CVQCountry* country = division.GetOwner();
    if (!country) country = GetOwner();
    // The division's count is limited to the picture slots available. The loop still visits the
    // unused slots to park pictures left there from an earlier drawing.
    const int slots = std::clamp(division.GetBrigadeCount(), 0, kBrigadePictures);
    for (int i = 0; i < kBrigadePictures; ++i) {
        auto& picture = m_brigadePictures[static_cast<size_t>(i)];
        if (i >= slots) {
            Park(picture.get());
            continue;
        }
        const int type = division.GetBrigadeType(i);
        const std::string& path = BrigadeIllustrationPath(*country, type, division.GetBrigadeModel(i));
        if (!IllustrationExists(path)) {
            // The name "auxiliarybig" serves as a marker in place of a path. It shows that the
            // slot already holds the fallback strip, so the strip and its palette are loaded once
            // and later drawings only change the frame.
            if (m_brigadePaths[static_cast<size_t>(i)] != "auxiliarybig") {
                picture = Picture("gfx\\interface\\auxiliarybig.bmp", kBrigadeFrames);
                ApplyPalette(picture.get(), "auxiliary_palette.bmp");
                m_brigadePaths[static_cast<size_t>(i)] = "auxiliarybig";
            }
            if (picture) picture->SetFrame(type >= 0 && type < kBrigadeFrames ? type : 0);
            // Fallback pictures run leftwards in steps of 28: slot 0 at x 198, slot 1 at 170. The
            // country's own illustrations below start at 128 and use steps of 32, at a different
            // height.
            Place(picture.get(), 198 - 28 * i, 222);
            continue;
        }
        if (!EqualNoCase(m_brigadePaths[static_cast<size_t>(i)].c_str(), path.c_str())) {
            picture = Picture(path.c_str());
            // The path is remembered even if no picture could be loaded, so a failed load isn't
            // repeated at each drawing. Open clears it for the next attempt.
            m_brigadePaths[static_cast<size_t>(i)] = path;
        }
        Place(picture.get(), 128 - 32 * i, 192);
    }
}

// Land values are the default; naval and air divisions replace the table together with its start
// and row height. These belong together, because the longer tables need the smaller steps to end
// above the buttons.
void CDivisionWindow::DrawValues(const CDivision& division) {
    const SValueRow* rows = kLandRows;
    size_t count = std::size(kLandRows);
    int y = 360;
    int step = 13;
    if (division.GetKind() == kUnitNaval) {
        rows = kNavalRows;
        count = std::size(kNavalRows);
        y = 353;
        step = 11;
    } else if (division.GetKind() == kUnitAir) {
        rows = kAirRows;
        count = std::size(kAirRows);
        y = 357;
        step = 12;
    }
    const uint32_t black = CVideo::MapColour(0, 0, 0);
    for (size_t i = 0; i < count; ++i, y += step) {
        // Labels end at x 168 and values start at 192, which keeps a 24-pixel gap whatever the
        // text lengths.
        g_font14.DrawRightAligned(g_text.Lookup(rows[i].label), 168, y, g_backBuffer, black, nullptr);
        g_font14.DrawLeft(rows[i].value(division).c_str(), 192, y, g_backBuffer, black, nullptr);
    }
}

void CDivisionWindow::PlaceButtons(const CDivision& division) {
    // The optional buttons are parked first, so one that no longer applies, such as attach after a
    // brigade has arrived, doesn't stay at its old place. Disband is left out because it is placed
    // on each call.
    for (CVQBtn* button : {m_escort.get(), m_transport.get(), m_detach.get(), m_attach.get(), m_kills.get(),
                           m_loadNuke.get(), m_unloadNuke.get()})
        Park(button);
    const CVQPlayer* player = GetOwner();
    Place(m_disband.get(), 192, kButtonRow);
    int x = 152;
    // Fills the row from right to left, 40 pixels per button, starting left of the disband button.
    // Buttons that don't apply leave no gap.
    const auto next = [&](CVQBtn* button) {
        Place(button, x, kButtonRow);
        x -= 40;
    };
    if (division.HasBrigade()) next(m_detach.get());
    if (division.HasNoBrigade()) next(m_attach.get());
    if (division.GetKind() == kUnitNaval) next(m_kills.get());
    if (division.GetKind() == kUnitAir) {
        if (division.HasNuke())
            next(m_unloadNuke.get());
        else if (player && ShowsLoadButton(division, *player))
            next(m_loadNuke.get());
    }
    // Leaves one free place before the convoy button unless the row is nearly full. A destroyer
    // with detach at 152 and kills at 112 leaves x at 72, so escorts stand at 32. If x is already
    // 32, that place is used, as another step would give -8.
    const int convoyX = x < 40 ? x : x - 40;
    if (division.m_type == kDestroyer) Place(m_escort.get(), convoyX, kButtonRow);
    if (division.m_type == kTransport) Place(m_transport.get(), convoyX, kButtonRow);
}

// Draws from back to front, so the order matters: the background comes before what stands on it,
// and the pop-up comes last to cover the rest.
int CDivisionWindow::Draw(int) {
    CInformationWindow::Draw(0);
    const CDivision* division = FindDivision();
    if (!division || !g_backBuffer) return 0;
    Place(m_background.get(), 16, 112);
    m_nameBox->SetTarget(g_backBuffer);
    m_nameBox->SetRectangle(32, 120, kNameBoxWidth);
    m_nameBox->Draw(0);
    Place(m_picture.get(), 32, 144);
    DrawBrigadePictures(*division);
    const uint32_t black = CVideo::MapColour(0, 0, 0);
    const CVQCountry* country = division->GetOwner();
    std::string title = FormatText("%s (%s)", TextOrEmpty(GetDivisionTypeName(division->m_type)),
                                   country ? country->GetDivisionModelName(division->m_type, division->m_model) : "");
    while (!title.empty() && g_font14.GetTextWidth(title.c_str()) > 224) title.pop_back();
    // The clip spans x 16 to 256, a width of 240 starting at the left edge of the background.
    const SImageRect clip{16, 0, 16 + 240, 1024};
    g_font14.DrawCentred(title.c_str(), 128, 248, g_backBuffer, black, &clip);
    if (division->HasBrigade() && GetOwner())
        g_font14.DrawCentred(GetOwner()->GetBrigadeModelName(division->GetBrigadeType(), division->GetBrigadeModel(0)).c_str(),
                             128, 262, g_backBuffer, black, nullptr);
    if (m_provinceRow) {
        m_provinceRow->SetTarget(g_backBuffer);
        m_provinceRow->SetPosition(24, 320);
        m_provinceRow->Draw(0);
    }
    DrawValues(*division);
    if (division->HasNuke()) Place(m_nukeIcon.get(), 20, 354);
    else Park(m_nukeIcon.get());
    PlaceButtons(*division);
    if (m_unitRow) {
        m_unitRow->SetTarget(g_backBuffer);
        m_unitRow->SetPosition(16, 280);
        m_unitRow->Draw(0);
    }
    if (m_popup) {
        m_popup->SetPosition(16, 112);
        m_popup->Draw(0);
    }
    return 0;
}

const char* CDivisionWindow::GetRollOverText(int x, int y) {
    const CDivision* division = FindDivision();
    const CVQPlayer* player = GetOwner();
    if (!division || !player) return nullptr;
    // An open pop-up answers alone, even with null, so the window beneath it shows no texts
    // meanwhile.
    if (m_popup) return m_popup->GetRollOverText(x, y);
    if (m_unitRow)
        if (const char* text = m_unitRow->GetRollOverText(x, y)) return text;
    if (division->GetKind() == kUnitAir) {
        if (Over(m_loadNuke.get(), x, y)) return g_text.Lookup(player->nuke > 0 ? "LOADNUKE" : "NONUKES");
        if (Over(m_unloadNuke.get(), x, y)) return g_text.Lookup("UNLOADNUKE");
    }
    if (Over(m_escort.get(), x, y)) {
        // The text is kept in m_text because the caller gets a bare pointer. It stays valid until
        // the next call that changes m_text, so it must not be held for longer.
        m_text = FormatText(g_text.Lookup("CONV_ESC_DESC"), ConvoyShipsPerDivision(kConvoyEscortsEvent));
        return m_text.c_str();
    }
    if (Over(m_transport.get(), x, y)) {
        m_text = FormatText(g_text.Lookup("CONV_TRANS_DESC"), ConvoyShipsPerDivision(kConvoyTransportsEvent));
        return m_text.c_str();
    }
    if (Over(m_disband.get(), x, y)) {
        m_text = FormatText(g_text.Lookup("DISBAND_IRO"), static_cast<double>(DisbandManpower(*division)));
        return m_text.c_str();
    }
    if (division->GetKind() == kUnitNaval && Over(m_kills.get(), x, y))
        return g_text.Lookup(CountSunkBy(*division) > 0 ? "VIEWSUNK_IRO" : "NOSUNK_IRO");
    if (Over(m_detach.get(), x, y)) return g_text.Lookup("DETACH_IRO");
    if (Over(m_attach.get(), x, y)) return g_text.Lookup("ATTACH_IRO");
    return nullptr;
}

const char* CDivisionWindow::GetDisabledRollOverText(int x, int y) {
    const CDivision* division = FindDivision();
    if (!division) return nullptr;
    if (m_popup) return m_popup->GetDisabledRollOverText(x, y);
    if (m_unitRow)
        if (const char* text = m_unitRow->GetDisabledRollOverText(x, y)) return text;
    if (division->GetKind() == kUnitNaval && Over(m_kills.get(), x, y)) {
        m_text.clear();
        if (g_global)
            for (auto* node = g_global->sunkShips.GetHeadNode(); node; node = node->next) {
                const CDivision* ship = node->removed ? nullptr : node->value;
                if (!ship || ship->m_sunkBy != division->GetID()) continue;
                m_text += FormatText("%s (%s)\n", ship->GetName(), TextOrEmpty(GetDivisionTypeName(ship->m_type)));
                // The limit is checked after each ship, so the loop stops as soon as the text is
                // full. The last line may be cut in the middle.
                if (m_text.size() >= kKillsTextSize) {
                    m_text.resize(kKillsTextSize - 1);
                    break;
                }
            }
        return m_text.c_str();
    }
    if (Over(m_attach.get(), x, y)) {
        m_text = g_text.Lookup("ATTACHTOTHIS");
        bool any = false;
        const int type = division->m_type;
        // The range check on the type sits in the loop condition to protect the table index. A
        // type outside the table skips the loop, leaves any false and ends with the text for no
        // possible brigade. Brigade type 0 is never listed.
        for (int brigade = 1; brigade < kNoBrigadeType && g_global && type >= 0 && type < kDivisionTypeCount; ++brigade) {
            if (!g_global->allowedBrigades[type][brigade]) continue;
            any = true;
            m_text += FormatText(" - %s\n", TextOrEmpty(GetBrigadeTypeName(brigade)));
        }
        // Replaces the heading that was put in first, so the heading never stands above an empty
        // list.
        if (!any) m_text = g_text.Lookup("NOPOSSBRIGADE");
        if (m_text.size() >= kAttachTextSize) m_text.resize(kAttachTextSize - 1);
        return m_text.c_str();
    }
    return nullptr;
}
