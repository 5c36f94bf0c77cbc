/*
 * Shows and commands a selection of two or more units: a list grouped by province, buttons to
 * merge, reorganise or start an offensive, and up to one order panel each for air, army and naval
 * units. The owner's selection is the shared state; the rows are a snapshot of it, rebuilt on
 * opening or when a listed unit has vanished. Each event first refreshes the buttons, then goes to
 * map orders, list, buttons and panels in turn until one handles it. Draw places the widgets that
 * the later hit tests rely on.
 */
#include "screens/MultiUnitWindow.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/NewListBox.h"
#include "military/Unit.h"
#include "screens/ProvinceListSlot.h"
#include "screens/UnitInfoSlot.h"
#include "screens/UnitOrder.h"
#include "screens/UnitWindowPictures.h"
#include "screens/UnitWindowQueries.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/Port.h"
#include "world/Province.h"

#include <algorithm>
#include <vector>

namespace {

using unit_window::Offer;

// Gap in pixels between two province groups of the list.
constexpr int kSpacerHeight = 10;

std::unique_ptr<CVQBtn> MakeButton(const char* picture) { return std::make_unique<CVQBtn>(picture, 0); }


// A sprite at a negative x counts as not shown and is never hit; the null test lets callers pass a
// button that does not exist.
bool Over(CSprite* sprite, int x, int y) { return sprite && sprite->GetPosition().x >= 0 && sprite->HitTestPixel(x, y); }

// Enables first and then disables if asked, so the result does not depend on the earlier state.
// Release comes before Disable so that a button caught while pressed does not stay down.
void EnableUnless(CVQBtn* button, bool disabled) {
    if (!button) return;
    button->Enable();
    if (disabled) {
        button->Release();
        button->Disable();
    }
}

}  // namespace

CMultiUnitWindow::CMultiUnitWindow(CVQPlayer* owner)
    : CInformationWindow(owner),
      m_list(std::make_unique<CNewListBox>(kListWidth, kListHeight, 0)),
      m_reorganise(MakeButton("gfx\\interface\\button_reorg.bmp")),
      m_merge(MakeButton("gfx\\interface\\button_merge.bmp")),
      m_offensive(MakeButton("gfx\\interface\\button_offensive.bmp")),
      m_rule(std::make_unique<CSprite>("gfx\\interface\\hr.bmp", false)) {
    m_merge->SetHotKey(kMergeHotKey);
}

CMultiUnitWindow::~CMultiUnitWindow() = default;

void CMultiUnitWindow::DeleteOrderPanels() {
    for (auto& panel : m_panels) panel.reset();
}

// The map's province selection is dropped first, then the rows are built from the units selected
// at this moment.
void CMultiUnitWindow::Open() {
    DeselectMapProvince();
    RebuildUnitList();
}

// The panels go only after MergeUnitsIntoLargest succeeds for the first unit's province; with no
// owner or nothing selected they stay too.
void CMultiUnitWindow::Close() {
    CVQPlayer* player = GetOwner();
    if (!player || player->GetSelection().IsEmpty()) return;
    const CVQUnit* first = player->GetSelection().GetHead();
    // A walk under way keeps the panels as they are.
    if (!first || !MergeUnitsIntoLargest(player, first->GetLocation())) return;
    DeleteOrderPanels();
}

// Builds one group per province: a heading, then the selected units there. The rows are cleared
// before the owner is tested, so without an owner the list ends up empty.
void CMultiUnitWindow::RebuildUnitList() {
    m_list->RemoveAll();
    CVQPlayer* player = GetOwner();
    if (!player) return;
    const std::vector<CVQUnit*> selected = unit_window::SelectedUnits(*player);
    // Provinces are kept in order of first appearance: units at 12, 7 and 12 give the groups 12
    // and 7. The linear search is enough for the few provinces a selection covers.
    std::vector<int> provinces;
    for (const CVQUnit* unit : selected)
        if (std::find(provinces.begin(), provinces.end(), unit->GetLocation()) == provinces.end())
            provinces.push_back(unit->GetLocation());
    // The first selected unit decides whether the whole selection is treated as fleets.
    const bool fleets = !selected.empty() && selected.front()->IsFleet();
    for (size_t i = 0; i < provinces.size(); ++i) {
        const int id = provinces[i];
        if (i > 0) m_list->AddTail(new CNewListBoxSpacer(kSpacerHeight));
        m_list->AddTail(new CIWProvSlot(id, true));
        CProvince* province = GetProvince(id);
        // The selection itself is the fallback source for location 0 or an unknown province;
        // otherwise the province's own list sets the order of the rows.
        const CVQUnitList* units = &player->GetSelection();
        if (id != 0 && province) {
            units = &province->GetUnitList();
            // Fleets in a land province lie in its port, not in the province's unit list, so their
            // rows must come from there.
            if (province->IsLand() && province->port && fleets) units = &province->port->GetFleets();
        }
        for (auto* node = units->GetHeadNode(); node; node = node->next) {
            CVQUnit* unit = node->removed ? nullptr : node->value;
            // The location is checked again because the fallback list, the selection, can hold
            // units from several provinces, which would otherwise appear under the wrong heading.
            if (!CVQUnit::IsLiveUnit(unit) || unit->GetLocation() != id) continue;
            if (!player->GetSelection().Contains(unit)) continue;
            m_list->AddTail(new CIWUnitInfoSlot(*unit, m_list.get()));
        }
    }
    m_list->ScrollToFraction(0.0f);
}

// Detects only units that have gone, by looking up each row's id; a unit added to the selection
// does not make the rows stale. Headings and spacers fail the cast and are passed over.
bool CMultiUnitWindow::UnitRowsStale() const {
    for (auto* node = m_list->GetHeadNode(); node; node = node->next) {
        const auto* row = node->removed ? nullptr : dynamic_cast<const CIWUnitInfoSlot*>(node->value);
        if (row && row->GetRowKind() == CIWUnitInfoSlot::kRowKind && !CVQUnit::Find(row->GetUnitId())) return true;
    }
    return false;
}

// The first unit's kind picks the slot, so a new panel replaces the one of its own kind and leaves
// the others. Null means there was nothing to give orders to. The window keeps ownership of the
// returned panel.
CIWUnitOrder* CMultiUnitWindow::CreateOrderPanel(int targetProvince) {
    CVQPlayer* player = GetOwner();
    if (!player || player->GetSelection().IsEmpty()) return nullptr;
    const CVQUnit* first = player->GetSelection().GetHead();
    if (!first) return nullptr;
    // Remembered for Draw, which places the panels there: a mouse at 300, 200 puts the corner at
    // 200, 200.
    m_panelPosition = CPoint(g_mousePos.x - 100, g_mousePos.y);
    const EPanel kind = first->IsAir() ? kAirPanel : first->IsFleet() ? kNavalPanel : kArmyPanel;
    auto& slot = m_panels[static_cast<size_t>(kind)];
    // The old panel restores its map mode before the new one saves the current mode.
    slot.reset();
    slot = MakeOrderPanel(*first, &player->GetSelection(), targetProvince);
    return slot.get();
}

bool CMultiUnitWindow::HitTestOrderPanel(int x, int y) const {
    for (const auto& panel : m_panels)
        if (panel && panel->HitTestPixel(x, y)) return true;
    return false;
}

// Needs an owner, which HandleEvent has checked before calling. Merging requires a common province
// and the country's consent; reorganising also requires exactly two units, so three mergeable
// units leave merge enabled and reorganise disabled.
void CMultiUnitWindow::UpdateButtons() {
    CVQPlayer& player = *GetOwner();
    const std::vector<CVQUnit*> selected = unit_window::SelectedUnits(player);
    if (player.GetSelection().GetCommonProvince() != 0) {
        const CVQCountry* owner = selected.empty() ? nullptr : GetCountry(selected.front()->m_owner);
        const bool mayMerge = owner && owner->CanMergeSelectedUnits(selected);
        EnableUnless(m_merge.get(), !mayMerge);
        EnableUnless(m_reorganise.get(), !mayMerge || selected.size() != 2);
    } else {
        EnableUnless(m_merge.get(), true);
        EnableUnless(m_reorganise.get(), true);
    }
}

// Asks the country again whether the merge is allowed, then rebuilds the selection from what is
// left. Needs an owner, like UpdateButtons.
void CMultiUnitWindow::Merge() {
    CVQPlayer& player = *GetOwner();
    const std::vector<CVQUnit*> selected = unit_window::SelectedUnits(player);
    CVQCountry* owner = selected.empty() ? nullptr : GetCountry(selected.front()->m_owner);
    if (!owner || !owner->CanMergeSelectedUnits(selected)) return;
    // Ids are noted beforehand because the unit pointers may be dead once the request has run.
    std::vector<CVQID> kept;
    for (const CVQUnit* unit : selected) kept.push_back(unit->GetID());
    // A list of its own: the merges may take units out of the selection while they run.
    CList<CVQUnit*> merged;
    for (CVQUnit* unit : selected) merged.AddTail(unit);
    owner->RequestMergeUnits(merged);
    // Cleared so that no merged unit stays selected; the loop then selects a single survivor,
    // searching from the last id back. With A, B and C noted and only A left, C and B are passed
    // over and A is taken.
    player.GetSelection().Clear();
    // On the host the merged units are gone; on a client they all wait for the host's word.
    for (auto id = kept.rbegin(); id != kept.rend(); ++id) {
        CVQUnit* unit = CVQUnit::Find(*id);
        if (unit && !unit->m_deleted) {
            player.GetSelection().Add(unit);
            break;
        }
    }
    // The selection now holds at most one unit, so the player has to choose the window anew.
    player.ShowSelectionWindow();
}

// The order of the steps matters: buttons are brought up to date before they can be clicked, and
// stale rows are rebuilt before the list sees the event.
int CMultiUnitWindow::HandleEvent(CVQEvent* event) {
    CVQPlayer* player = GetOwner();
    if (!player || !event) return kEventNotHandled;
    // 1.
    EnableUnless(m_offensive.get(), !player->HasSuppliesForUnits(unit_window::SelectedUnits(*player)));
    // 2.
    if (player->GetSelection().GetCount() < 2) {
        player->ShowSelectionWindow();
        return kEventNotHandled;
    }
    // 3.-4.
    if (UnitRowsStale()) RebuildUnitList();
    UpdateButtons();
    // 5.
    if (const int order = player->OrderMove(event); order != kEventNotHandled) return order;
    // 6.
    int answer = m_list->HandleEvent(event);
    if (Offer(m_reorganise.get(), event, answer)) {
        player->ShowWindow(CVQPlayer::kReorganisationWindow);
        return answer;
    }
    // 7.
    if (Offer(m_merge.get(), event, answer)) {
        Merge();
        return answer;
    }
    // 8.
    if (Offer(m_offensive.get(), event, answer)) player->StartOffensive(unit_window::SelectedUnits(*player));
    // 9.
    if (answer == kEventNotHandled) answer = CSprite::HandleEvent(event);
    if (answer == kEventNotHandled) {
        // The panels get only what nothing else handled. One that asks to be deleted is destroyed
        // here, and the loop ends at once so that it is not touched again.
        for (auto& panel : m_panels) {
            if (!panel) continue;
            const int panelAnswer = panel->HandleEvent(event);
            if (panelAnswer == kEventHandledDelete) {
                panel.reset();
                return kEventConsumed;
            }
            if (panelAnswer != kEventNotHandled) return panelAnswer;
        }
    }
    return answer;
}

int CMultiUnitWindow::Draw(int layer) {
    // 1.
    CInformationWindow::Draw(layer);
    CVQPlayer* player = GetOwner();
    if (!player || !g_backBuffer) return 0;
    // 2.
    const std::vector<CVQUnit*> selected = unit_window::SelectedUnits(*player);
    if (!selected.empty()) {
        // Divisions are counted by kind and the title uses the first unit's kind: two armies with
        // 3 and 4 divisions give 2 units and 7 divisions.
        int land = 0, air = 0, naval = 0;
        for (const CVQUnit* unit : selected) {
            const int count = static_cast<int>(unit->m_divisions.size());
            (unit->IsArmy() ? land : unit->IsAir() ? air : naval) += count;
        }
        const CVQUnit& first = *selected.front();
        const char* key = first.IsArmy() ? "MUW_LAND" : first.IsAir() ? "MUW_AIR" : "MUW_SEA";
        const int divisions = first.IsArmy() ? land : first.IsAir() ? air : naval;
        const std::string title = FormatText(g_text.Lookup(key), static_cast<int>(selected.size()), divisions);
        GetWidgetFont("eurostilecond24bold.bmp")
            ->DrawCentredShadowed(title.c_str(), 128, 104, g_backBuffer, CVideo::MapColour(255, 255, 255), nullptr);
    }
    // 3.-5.
    m_rule->MoveAndDraw(0, 586);
    m_merge->MoveAndDraw(208, 592);
    m_reorganise->MoveAndDraw(168, 592);
    m_offensive->MoveAndDraw(128, 592);
    m_list->SetPosition(8, 128);
    m_list->Draw(0);
    // 6.
    for (auto& panel : m_panels)
        if (panel) {
            panel->SetPosition(m_panelPosition.x, m_panelPosition.y);
            panel->Draw(0);
        }
    return 0;
}

// Keeps the text in m_text so that the pointer remains valid after the call, until the next answer
// replaces it.
const char* CMultiUnitWindow::Answer(std::string text) {
    m_text = std::move(text);
    return m_text.c_str();
}

// An open order panel answers for the whole window, wherever the mouse is, even if it has no text;
// air is asked first, then army, then naval.
const char* CMultiUnitWindow::GetRollOverText(int x, int y) {
    for (int kind : {kAirPanel, kArmyPanel, kNavalPanel})
        if (CIWUnitOrder* panel = m_panels[static_cast<size_t>(kind)].get()) return panel->GetRollOverText(x, y);
    if (Over(m_offensive.get(), x, y)) return g_text.Lookup("UIW_OFFENSIVE");
    if (m_list->HitTest(x, y)) return m_list->GetRollOverText(x, y);
    if (Over(m_reorganise.get(), x, y))
        return g_text.Lookup(m_reorganise->IsDisabled() ? "UIW_REORG_DIS_IRO" : "UIW_REORG_IRO");
    if (Over(m_merge.get(), x, y)) {
        if (!m_merge->IsDisabled()) return g_text.Lookup("UIW_MERGE_IRO");
        // The explanation for a disabled merge depends on the selection: a single air unit among
        // the selected is enough for the air text.
        CVQPlayer* player = GetOwner();
        const std::vector<CVQUnit*> selected = player ? unit_window::SelectedUnits(*player) : std::vector<CVQUnit*>{};
        const bool air = std::any_of(selected.begin(), selected.end(), [](const CVQUnit* u) { return u->IsAir(); });
        return g_text.Lookup(air ? "UIW_MERGE_AIR_DIS_IRO" : "UIW_MERGE_DIS_IRO");
    }
    return nullptr;
}

const char* CMultiUnitWindow::GetDisabledRollOverText(int x, int y) {
    for (int kind : {kAirPanel, kArmyPanel, kNavalPanel})
        if (CIWUnitOrder* panel = m_panels[static_cast<size_t>(kind)].get()) return panel->GetDisabledRollOverText(x, y);
    if (m_list->HitTest(x, y)) return m_list->GetDisabledRollOverText(x, y);
    // The reason is a string put together on the spot, so it goes through Answer instead of being
    // returned directly.
    if (Over(m_offensive.get(), x, y)) return Answer(unit_window::ExplainOffensive(GetOwner()));
    return nullptr;
}
