// The single and multi deployment windows. They read the pending and picked items by identity,
// change the world only through the country's command events, and hand back to the force pool.
#include "screens/DeploymentWindow.h"

#include "core/Identity.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/economy/Development.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "military/UnitTypes.h"
#include "rules/Global.h"
#include "screens/DeploySlots.h"
#include "screens/DivisionSlot.h"
#include "screens/UnitInfoSlot.h"
#include "screens/UnitWindowPictures.h"
#include "shell/Player.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/Province.h"

#include <algorithm>
#include <vector>

using namespace unit_window;
using namespace deploy_window;

namespace {

constexpr int kDeploymentMapMode = 5;
// The rules hold no counts of divisions for new units of each kind: an army and a fleet made here
// take every fitting picked division, an air or missile group as many as an air group holds.
constexpr int kUnboundedNewUnit = 99;

// Both windows leave through here: after OK, after Cancel, after a placing map click in the single
// window, and when nothing is left to place.
void BackToForcePool(CVQPlayer* player) {
    if (player) player->ShowWindow(kForcePoolWindow);
}

// The current view is pushed before SetMapMode replaces it; pushed later, the saved view would be
// the deployment mode itself. Each window's Close calls RestorePreviousMapView, so an Open without
// its Close leaves a stale view on the stack.
void SaveMapViewAndShowDeployment(CVQPlayer& player) {
    player.m_savedMapViews.push_back({g_mapMode, g_mapModeFlags, g_mapModeCountry});
    SetMapMode(player.GetIndex(), kDeploymentMapMode);
    g_mapDirty = true;
}

// The cast also gives null when the identity belongs to an object that is not a unit, so callers
// need only one null test.
CVQUnit* FindUnit(const CVQID& id) { return dynamic_cast<CVQUnit*>(LookupDynamicObject(id)); }

// The combat rules' divisions per air group, as the host's checks and the daily pool step read it.
int AirGroupLimit() { return std::max(1, static_cast<int>(MiscCombat(48))); }

// A division of the pool, a province building or convoy item is placed by a map click; divisions
// and brigades of production join listed units or divisions.
bool PlacedByMapOnly(const CDevelopment& item) { return item.IsProvinceDevelopment() || item.IsConvoyDevelopment(); }

// The unit fits a division of the kind: an air group below its limit (always while a brigade is
// placed), a fleet, an army.
bool UnitFitsKind(const CVQUnit& unit, int kind, bool ignoreAirLimit) {
    // The count must be strictly below the limit, which leaves room for one more: with a limit of
    // 4, a group of 3 fits and a group of 4 does not, unless ignoreAirLimit is set. Fleets and
    // armies are matched by kind alone, with no limit here.
    if (unit.IsAir()) return kind == kUnitAir && (ignoreAirLimit || unit.GetDivisionCount() < AirGroupLimit());
    if (unit.IsFleet()) return kind == kUnitNaval;
    if (unit.IsArmy()) return kind == kUnitLand;
    return false;
}

// A division of a unit a produced brigade may join: ready, out of battle, no brigade yet, on owned
// ground (a land division on ground the player controls) and allowed by the rules.
bool TakesProducedBrigade(const CVQCountry& country, const CDivision& division, int brigadeType) {
    // A division still in the pool has no unit, so the null test must come before the combat and
    // province tests, which read through it.
    const CVQUnit* unit = division.m_unit;
    if (!unit || unit->IsInCombat() || division.HasBrigade()) return false;
    // A ready hour equal to the current hour already counts as arrived; only a later one refuses
    // the division.
    if (division.m_newUntilHour > GetCurrentDate().GetTotalHours()) return false;
    const CProvince* where = unit->GetProvince();
    if (!where || !where->GetOwner()) return false;
    // Only land divisions need the country as controller. For ships and aircraft it is enough that
    // the province has some owner.
    if (division.GetKind() == kUnitLand && where->GetController() != &country) return false;
    return CanAttachBrigade(brigadeType, division.m_type);
}

}  // namespace

// Gives a usable province index or 0, never a negative or too large one. Index 0 counts as no
// province: with a g_provinceCount of 100, results 1 to 99 pass, while 0 and 100 both give 0.
// Callers test only against 0.
int ProvinceUnderScreenPoint(CVQPlayer& player, int x, int y) {
    CPoint map;
    ScreenToMap(map, x, y);
    const int province = player.ProvinceAtMap(map.x, map.y);
    return province > 0 && province < g_provinceCount ? province : 0;
}

// How many divisions DeployAt may put into one new unit. The result is at least 1, and DeployAt
// relies on that: with 0 its inner loop would take no division off the picked list, and the outer
// loop would find the same one again and keep making units.
int NewUnitCapacity(const CDivision& division) {
    const int kind = division.GetKind();
    int capacity = kUnboundedNewUnit;
    if (kind == kUnitAir) capacity = AirGroupLimit();
    if (division.IsMissile()) capacity = AirGroupLimit();
    return std::max(capacity, 1);
}

// ---- Target rows.

CIWTargetSlot::CIWTargetSlot(const CVQUnit& unit, CNewListBox* owner)
    : m_unit(unit.GetID()), m_unitRow(std::make_unique<CIWUnitInfoSlot>(unit, owner)) {}

CIWTargetSlot::CIWTargetSlot(const CDivision& division, CInformationWindow* owner)
    : m_division(division.GetID()), m_divisionRow(std::make_unique<CIWDivisionSlot>(division, owner)) {}

CIWTargetSlot::~CIWTargetSlot() = default;

// The deployment window asks this of its rows while handling events and makes the list again as
// soon as one answers false.
bool CIWTargetSlot::ObjectExists() const {
    return IsDivisionRow() ? FindDivision(m_division) != nullptr : FindUnit(m_unit) != nullptr;
}

// The identity is looked up again on every call, so a row whose object has gone yields null.
// Drawing and roll-over texts then do nothing until the list is rebuilt, rather than reaching a
// wrapped row for a missing object.
CNewListBoxEntry* CIWTargetSlot::Inner() const {
    if (m_unitRow && FindUnit(m_unit)) return m_unitRow.get();
    if (m_divisionRow && FindDivision(m_division)) return m_divisionRow.get();
    return nullptr;
}

// The wrapped row gets its target and position anew before each draw. This lets one row be drawn
// twice in a frame: at its place in the list and again as the chosen target near the bottom of the
// window.
void CIWTargetSlot::DrawAt(int x, int y) {
    if (CNewListBoxEntry* row = Inner()) {
        row->SetTarget(m_target);
        row->SetPosition(x, y);
        row->Draw(0);
    }
}

int CIWTargetSlot::Draw(int) {
    DrawAt(m_x, m_y);
    return 0;
}

const char* CIWTargetSlot::GetRollOverText(int x, int y) {
    CNewListBoxEntry* row = Inner();
    return row ? row->GetRollOverText(x, y) : nullptr;
}

const char* CIWTargetSlot::GetDisabledRollOverText(int x, int y) {
    CNewListBoxEntry* row = Inner();
    return row ? row->GetDisabledRollOverText(x, y) : nullptr;
}

// The choice has to outlast the click that made it, because OK reads GetChosen during a later
// event.
CTargetListBox::CTargetListBox(int width, int height) : CNewListBox(width, height, 0) {
    SetClearChoiceOnRelease(false);
}

// The old row is unmarked before SetChosen, since afterwards GetChosen would no longer lead to it.
// Clicking the chosen row again clears its mark and sets it once more, so it stays selected.
void CTargetListBox::OnRowClicked(CNewListBoxEntry* row) {
    if (auto* previous = dynamic_cast<CIWTargetSlot*>(GetChosen())) previous->m_selected = 0;
    SetChosen(row);
    if (auto* chosen = dynamic_cast<CIWTargetSlot*>(row)) chosen->m_selected = 1;
}

// ---- Window 18.

CDeploymentWindow::CDeploymentWindow(CVQPlayer* owner)
    : CInformationWindow(owner),
      m_ok(std::make_unique<CVQOKButton>()),
      m_cancel(std::make_unique<CVQCancelButton>()),
      m_separator(Picture("gfx\\interface\\hr.bmp")),
      m_targets(std::make_unique<CTargetListBox>(232, 298)) {}

CDeploymentWindow::~CDeploymentWindow() = default;

// The targets depend on the player's pending item, so that must be set before the window opens.
void CDeploymentWindow::Open() {
    if (CVQPlayer* player = GetOwner()) SaveMapViewAndShowDeployment(*player);
    RebuildTargets();
}

// Only the map view is put back; the pending identities stay with the player, unlike the picks
// that the multi-deployment window clears on closing.
void CDeploymentWindow::Close() {
    if (CVQPlayer* player = GetOwner()) player->RestorePreviousMapView();
}

// Walks the player's units and adds a row for each possible target of the pending item. The rows
// are either units or, for a brigade, the single divisions inside them; m_divisionMode records
// which, and ConfirmChosenTarget and HandleEvent depend on it.
void CDeploymentWindow::RebuildTargets() {
    // The choice is dropped before the rows go, so that GetChosen cannot lead to a row that has
    // left the list.
    m_targets->SetChosen(nullptr);
    m_targets->RemoveAll();
    m_divisionMode = 0;
    CVQPlayer* player = GetOwner();
    if (!player) return;
    CDevelopment* item = FindDevelopment(player->m_pendingDevelopment);
    CDivision* pending = FindDivision(player->m_pendingDivision);
    // Such items join no unit, so the list stays empty and HandleMapClick does the placing.
    if (item && PlacedByMapOnly(*item)) return;
    for (auto* node = player->GetUnitList().GetHeadNode(); node; node = node->next) {
        // Removed nodes can still be linked in the list, so every walk has to test the flag before
        // using the value.
        CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit || unit->m_deleted) continue;
        const int where = unit->GetLocation();
        // Passing the unit asks whether the item may join it where it stands; the map click passes
        // null to ask about the province alone.
        if (item && player->CanDeployAt(*item, where, unit)) {
            if (const auto* division = dynamic_cast<const CDivisionDevelopment*>(item)) {
                if (UnitFitsKind(*unit, DivisionTypeKind(division->type), false))
                    m_targets->AddTail(new CIWTargetSlot(*unit, m_targets.get()));
            } else if (const auto* brigade = dynamic_cast<const CBrigadeDevelopment*>(item)) {
                // From here on the rows carry division identities. One unit can give several rows,
                // one for each of its divisions that can take the brigade.
                m_divisionMode = 1;
                for (const auto& held : unit->m_divisions)
                    if (held && TakesProducedBrigade(*player, *held, brigade->type))
                        m_targets->AddTail(new CIWTargetSlot(*held, this));
            }
        }
        if (pending && player->CanDeployUnitAt(*pending, where, unit)) {
            // A brigade in the pool is itself a CDivision object, told apart by its type alone. It
            // is attached to another division instead of being added to a unit.
            const bool brigade = pending->m_type == kLoneBrigadeType;
            if (brigade) {
                m_divisionMode = 1;
                for (const auto& held : unit->m_divisions)
                    if (held && player->CanAttachBrigadeTo(*held, *pending))
                        m_targets->AddTail(new CIWTargetSlot(*held, this));
            } else if (UnitFitsKind(*unit, pending->GetKind(), m_divisionMode != 0)) {
                m_targets->AddTail(new CIWTargetSlot(*unit, m_targets.get()));
            }
        }
    }
    m_targets->ScrollToFraction(0.0f);
}

// Objects are looked up again by identity because they may have gone since the list was made; in
// that case nothing is posted. HandleEvent returns to the force pool either way. If both a
// production item and a pool division are pending, the production item is the one placed.
void CDeploymentWindow::ConfirmChosenTarget() {
    CVQPlayer* player = GetOwner();
    auto* chosen = dynamic_cast<CIWTargetSlot*>(m_targets->GetChosen());
    if (!player || !chosen) return;
    CDevelopment* item = FindDevelopment(player->m_pendingDevelopment);
    CDivision* pending = FindDivision(player->m_pendingDivision);
    // The mode decides which identity of the row is filled: a division row has no unit identity to
    // read, and a unit row no division identity.
    if (m_divisionMode) {
        CDivision* division = FindDivision(chosen->GetDivisionId());
        if (!division || !division->m_unit) return;
        // A brigade names its division in the last argument and passes no unit; the location is
        // that of the unit holding the division.
        if (item)
            player->RequestDeployDevelopment(item->GetID(), division->m_unit->GetLocation(), nullptr, division->GetID());
        else if (pending)
            player->PostAddBrigade(division->GetID(), pending->GetID());
        return;
    }
    CVQUnit* unit = FindUnit(chosen->GetUnitId());
    if (!unit) return;
    if (item)
        player->RequestDeployDevelopment(item->GetID(), unit->GetLocation(), unit, CVQID());
    else if (pending)
        player->PostAddDivision(pending, unit->GetID());
}

// Places the pending item on open map. Only the release of the left button outside the interface
// counts; anything else, and a province that refuses the item, is reported as not handled so that
// Cancel can still see the event.
int CDeploymentWindow::HandleMapClick(CVQEvent* event) {
    CVQPlayer* player = GetOwner();
    const CPoint at = EventPosition(event);
    if (!player || event->GetType() != _CVQEVT_MOUSELBUP_ || player->IsOverInterface(at.x, at.y)) return kEventNotHandled;
    const int province = ProvinceUnderScreenPoint(*player, at.x, at.y);
    if (province <= 0) return kEventNotHandled;
    CDevelopment* item = FindDevelopment(player->m_pendingDevelopment);
    // The production item is tried first; the pool division is considered only when there is no
    // item or the province refuses it.
    if (item && player->CanDeployAt(*item, province, nullptr)) {
        player->RequestDeployDevelopment(item->GetID(), province, nullptr, CVQID());
        BackToForcePool(player);
        return kEventConsumed;
    }
    CDivision* division = FindDivision(player->m_pendingDivision);
    if (division && player->CanDeployUnitAt(*division, province, nullptr)) {
        // The new unit's identity is drawn beforehand, so that the create command and the add
        // command after it can name the same unit without waiting for it to exist.
        const CVQID unit = CVQCountry::DrawIdentity();
        const int kind = division->GetKind();
        if (kind == kUnitLand)
            player->PostCreateArmy(province, unit, CVQID(), "");
        else if (kind == kUnitNaval)
            player->PostCreateFleet(province, unit, CVQID(), "");
        else
            player->PostCreateAir(province, unit, CVQID(), "");
        // This must follow the create command, because it refers to the unit which that command
        // makes.
        player->PostAddDivision(division, unit);
        BackToForcePool(player);
        return kEventConsumed;
    }
    return kEventNotHandled;
}

int CDeploymentWindow::HandleEvent(CVQEvent* event) {
    CVQPlayer* player = GetOwner();
    if (!event || !player) return kEventNotHandled;
    CDevelopment* item = FindDevelopment(player->m_pendingDevelopment);
    CDivision* pending = FindDivision(player->m_pendingDivision);
    // 1. Nothing to place, or an item still in production.
    if ((!item && !pending) || (item && item->state < 1 && item->done != item->size)) {
        // A production item may go on once its state is 1 or more, or once done equals size. With
        // state 0, an item at 3 of 5 sends the player back to the force pool, while one at 5 of 5
        // stays.
        BackToForcePool(player);
        return kEventNotHandled;
    }
    // 2.-3. OK takes the event while a target is chosen.
    m_ok->Enable();
    // The button is set again for every event, so it follows the choice even after a rebuild has
    // dropped it.
    if (!m_targets->GetChosen()) m_ok->Disable();
    int answer = m_ok->HandleEvent(event);
    if (m_ok->WasClicked()) {
        ConfirmChosenTarget();
        BackToForcePool(player);
        return answer;
    }
    // 4. A target whose object went makes the list again.
    for (auto* node = m_targets->GetHeadNode(); node; node = node->next) {
        const auto* row = node->removed ? nullptr : dynamic_cast<const CIWTargetSlot*>(node->value);
        if (row && !row->ObjectExists()) {
            // The rebuild empties the list being walked, so the loop must end here; going on would
            // use a node that is no longer in it. The choice is lost as well, which disables OK at
            // the next event.
            RebuildTargets();
            break;
        }
    }
    // 5. The list.
    if (answer == kEventNotHandled) answer = m_targets->HandleEvent(event);
    // An answer from OK or the list ends the handling, so a click on a row cannot also act as a
    // click on the map.
    if (answer != kEventNotHandled) return answer;
    // 6. A click on the map places the item there.
    if (!m_divisionMode) {
        // In division mode the brigade needs a division to join, so a click on the map must not
        // place it by itself.
        answer = HandleMapClick(event);
        if (answer != kEventNotHandled) return answer;
    }
    // 7. Cancel.
    answer = m_cancel->HandleEvent(event);
    if (m_cancel->WasClicked()) {
        BackToForcePool(player);
        return answer;
    }
    return answer != kEventNotHandled ? answer : CSprite::HandleEvent(event);
}

int CDeploymentWindow::Draw(int) {
    CInformationWindow::Draw(0);
    CVQPlayer* player = GetOwner();
    if (!player || !g_backBuffer) return 0;
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    g_font14.DrawLeft(g_text.Lookup("DEPLOY_TITLE"), 8, 110, g_backBuffer, white, nullptr);
    CDevelopment* item = FindDevelopment(player->m_pendingDevelopment);
    CDivision* pending = FindDivision(player->m_pendingDivision);
    // The identity decides which preview to show, with the pool division taking precedence over
    // the production item; a null identity means that neither exists any more.
    const CVQID shownId = pending ? pending->GetID() : item ? item->GetID() : CVQID();
    if (shownId.IsNull()) {
        // The preview row is kept between frames and made anew only when the identity changes. It
        // is dropped here so that it does not outlive its object.
        m_shown.reset();
    } else if (!m_shown || shownId != m_shownId) {
        if (pending)
            m_shown = std::make_unique<CIWDivisionSlot>(*pending, this);
        else
            m_shown = std::make_unique<CIWDevelopmentSlot>(*item, this);
    }
    m_shownId = shownId;
    if (m_shown) {
        m_shown->SetTarget(g_backBuffer);
        m_shown->SetPosition(8, 128);
        m_shown->Draw(0);
    }
    Place(m_separator.get(), 0, 208);
    const bool byMap = item && PlacedByMapOnly(*item);
    g_font14.DrawLeft(g_text.Lookup(byMap ? "DEPLOY_TO_PROV" : "DEPLOY_TARGETS"), 8, 192, g_backBuffer, white, nullptr);
    m_targets->SetTargetImage(g_backBuffer);
    m_targets->SetPosition(8, 216);
    m_targets->Draw(0);
    Place(m_separator.get(), 0, 552);
    if (auto* chosen = dynamic_cast<CIWTargetSlot*>(m_targets->GetChosen())) {
        // With no object left the name is an empty text, which keeps FormatText from being given a
        // null pointer on that path.
        const char* name = item ? item->GetName() : pending ? pending->GetName() : "";
        g_font14.DrawLeft(FormatText(g_text.Lookup("DEPLOY_TO"), name).c_str(), 8, 560, g_backBuffer, white, nullptr);
        // The row's own position is kept and set again after the extra draw at 8, 576, so that it
        // still agrees with the row's place in the list.
        const int x = chosen->GetX();
        const int y = chosen->GetY();
        chosen->DrawAt(8, 576);
        chosen->SetPosition(x, y);
    }
    Place(m_ok.get(), 136, 624);
    Place(m_cancel.get(), 56, 624);
    return 0;
}

const char* CDeploymentWindow::GetRollOverText(int x, int y) {
    return m_targets->HitTest(x, y) ? m_targets->GetRollOverText(x, y) : nullptr;
}

const char* CDeploymentWindow::GetDisabledRollOverText(int x, int y) {
    return m_targets->HitTest(x, y) ? m_targets->GetDisabledRollOverText(x, y) : nullptr;
}

// ---- Window 24.

CMultiDeploymentWindow::CMultiDeploymentWindow(CVQPlayer* owner)
    : CInformationWindow(owner),
      m_cancel(std::make_unique<CVQCancelButton>()),
      m_separator(Picture("gfx\\interface\\hr.bmp")),
      m_list(std::make_unique<CNewListBox>(224, 480, 0)) {}

CMultiDeploymentWindow::~CMultiDeploymentWindow() = default;

void CMultiDeploymentWindow::Open() {
    if (CVQPlayer* player = GetOwner()) SaveMapViewAndShowDeployment(*player);
    Rebuild();
}

// The picks last only as long as the window: divisions that could not be placed stay picked while
// it is open and are forgotten here.
void CMultiDeploymentWindow::Close() {
    CVQPlayer* player = GetOwner();
    if (!player) return;
    player->RestorePreviousMapView();
    player->m_pickedDevelopments.RemoveAll();
    player->m_pickedDivisions.RemoveAll();
}

// Makes the rows again from the picked identities while keeping the scroll position. It runs on
// opening, after each deployment and when the list asks for it.
void CMultiDeploymentWindow::Rebuild() {
    // The first visible row is remembered by identity, since the row object itself does not
    // survive RemoveAll.
    CVQID firstShown;
    if (const auto* first = dynamic_cast<const CIWDeploySlot*>(m_list->GetFirstVisibleRow())) firstShown = first->GetObjectId();
    const float fraction = m_list->GetScrollFraction();
    m_list->RemoveAll();
    CVQPlayer* player = GetOwner();
    if (!player) return;
    for (auto* node = player->m_pickedDivisions.GetHeadNode(); node; node = node->next) {
        const CDivision* division = node->removed ? nullptr : FindDivision(node->value);
        // A pick can go out of date while the window is open; a division that is gone, held back
        // or already in a unit gets no row.
        if (!division || division->m_heldBack || division->m_unit) continue;
        auto* row = new CIWRedeploymentSlot(*division, this);
        // Ready divisions go to the head and the others to the tail, so the ready ones come first
        // in reverse order of picking. Picks A and B ready and C not ready give B, A, C.
        if (IsReady(*division))
            m_list->AddHead(row);
        else
            m_list->AddTail(row);
    }
    // Running after the divisions and adding at the head, this puts production items above them:
    // items D and E before B, A, C give E, D, B, A, C. Items already placed, in state 0 or for
    // convoys get no row.
    for (auto* node = player->m_pickedDevelopments.GetHeadNode(); node; node = node->next) {
        const CDevelopment* item = node->removed ? nullptr : FindDevelopment(node->value);
        if (item && item->location == 0 && item->state != 0 && !item->IsConvoyDevelopment())
            m_list->AddHead(new CIWDevelopmentSlot(*item, this));
    }
    // The fraction is the fallback and must come first: ShowObjectFirst then moves to the
    // remembered row, but does nothing if that object has no row any more.
    m_list->ScrollToFraction(fraction);
    ShowObjectFirst(*m_list, firstShown);
}

// Posts the commands that place the picks in one province. Production items are requested one by
// one; divisions are grouped by kind into new units, each filled up to NewUnitCapacity.
void CMultiDeploymentWindow::DeployAt(int province) {
    CVQPlayer* player = GetOwner();
    const CProvince* where = ::GetProvince(province);
    if (!player || !where) return;
    // Every picked item leaves the list; those that may stand here are placed.
    std::vector<CVQID> items;
    // The identities are copied out first because the list is emptied before the requests are
    // made.
    for (auto* node = player->m_pickedDevelopments.GetHeadNode(); node; node = node->next)
        if (!node->removed) items.push_back(node->value);
    player->m_pickedDevelopments.RemoveAll();
    for (const CVQID& id : items)
        if (CDevelopment* item = FindDevelopment(id); item && player->CanDeployAt(*item, province, nullptr))
            player->RequestDeployDevelopment(id, province, nullptr, CVQID());
    // The first placeable picked division of a kind that can have a unit here chooses the unit;
    // only divisions of its kind join it. A division whose kind can have no unit here stays
    // picked.
    std::vector<CVQID> waiting;
    // Every call looks the division up afresh and gives null if it is gone, set aside in waiting
    // or not allowed in the province, so both searches below apply the same test.
    auto deployable = [&](const CVQID& id) {
        CDivision* division = FindDivision(id);
        return division && std::find(waiting.begin(), waiting.end(), id) == waiting.end() &&
                       player->CanDeployUnitAt(*division, province, nullptr)
                   ? division
                   : nullptr;
    };
    // Each pass either sets one division aside in waiting or takes at least one off the picked
    // list, which is what ends the loop. With an air limit of 4 and six air divisions picked, the
    // first pass makes a group of 4 and the second a group of 2.
    for (;;) {
        CDivision* first = nullptr;
        for (auto* node = player->m_pickedDivisions.GetHeadNode(); node && !first; node = node->next)
            if (!node->removed) first = deployable(node->value);
        if (!first) return;
        const int kind = first->GetKind();
        // Land needs a province that is not water, ships need a port and aircraft an air base. The
        // test comes before any command, so no unit is made that its divisions could not join.
        const bool canMake = (kind == kUnitLand && !where->IsWater()) || (kind == kUnitNaval && where->HasPort()) ||
                             (kind == kUnitAir && where->HasBuilding(kBuildingTypeAirBase));
        if (!canMake) {
            waiting.push_back(first->GetID());
            continue;
        }
        // As with a single map click, the identity is drawn first and the unit is created before
        // divisions are added to it.
        const CVQID unit = CVQCountry::DrawIdentity();
        if (kind == kUnitLand)
            player->PostCreateArmy(province, unit, CVQID(), "");
        else if (kind == kUnitNaval)
            player->PostCreateFleet(province, unit, CVQID(), "");
        else
            player->PostCreateAir(province, unit, CVQID(), "");
        const int capacity = NewUnitCapacity(*first);
        for (int added = 0; added < capacity;) {
            CDivision* next = nullptr;
            // The search starts from the head each time, because taking a division off the list
            // below changes the nodes being walked. The first search always finds a division, as
            // first is itself of this kind.
            for (auto* node = player->m_pickedDivisions.GetHeadNode(); node && !next; node = node->next) {
                if (node->removed) continue;
                CDivision* candidate = deployable(node->value);
                if (candidate && candidate->GetKind() == kind) next = candidate;
            }
            if (!next) break;
            // The pick is removed before the next search, which would otherwise find the same
            // division and add it twice.
            player->m_pickedDivisions.Remove(next->GetID());
            player->PostAddDivision(next, unit);
            ++added;
        }
    }
}

int CMultiDeploymentWindow::HandleEvent(CVQEvent* event) {
    CVQPlayer* player = GetOwner();
    if (!event || !player) return kEventNotHandled;
    // This also closes the window after a deployment that used up every pick: DeployAt leaves both
    // lists empty, and the next event leads back to the force pool.
    if (player->m_pickedDevelopments.IsEmpty() && player->m_pickedDivisions.IsEmpty()) {
        BackToForcePool(player);
        return kEventNotHandled;
    }
    int answer = m_list->HandleEvent(event);
    // The rebuild waits until the list's own handler has returned, since it replaces the rows that
    // handler was working with. The caller sees a plain consumed event.
    if (answer == kEventHandledDelete) {
        Rebuild();
        return kEventConsumed;
    }
    if (answer != kEventNotHandled) return answer;
    const CPoint at = EventPosition(event);
    if (event->GetType() == _CVQEVT_MOUSELBUP_ && !player->IsOverInterface(at.x, at.y)) {
        // A click where there is no province gives 0 and falls through to Cancel.
        if (const int province = ProvinceUnderScreenPoint(*player, at.x, at.y)) {
            DeployAt(province);
            // Placed picks lose their rows, while divisions still waiting for a suitable province
            // are listed again.
            Rebuild();
            return kEventConsumed;
        }
    }
    answer = m_cancel->HandleEvent(event);
    if (m_cancel->WasClicked()) {
        BackToForcePool(player);
        return answer;
    }
    return answer != kEventNotHandled ? answer : CSprite::HandleEvent(event);
}

int CMultiDeploymentWindow::Draw(int) {
    CInformationWindow::Draw(0);
    if (!g_backBuffer) return 0;
    g_font14.DrawLeft(g_text.Lookup("DEPLOY_TITLE"), 8, 110, g_backBuffer, CVideo::MapColour(255, 255, 255), nullptr);
    m_list->SetTargetImage(g_backBuffer);
    m_list->SetPosition(8, 128);
    m_list->Draw(0);
    Place(m_separator.get(), 0, 552);
    Place(m_cancel.get(), 56, 624);
    return 0;
}

// Returns null outside the list, so the rest of the window shows no roll-over text of its own.
const char* CMultiDeploymentWindow::GetRollOverText(int x, int y) {
    return m_list->HitTest(x, y) ? m_list->GetRollOverText(x, y) : nullptr;
}

const char* CMultiDeploymentWindow::GetDisabledRollOverText(int x, int y) {
    return m_list->HitTest(x, y) ? m_list->GetDisabledRollOverText(x, y) : nullptr;
}
