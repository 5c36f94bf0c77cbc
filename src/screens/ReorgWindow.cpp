/*
 * Lets the player move divisions between two selected units shown one above the other. Open picks
 * the units and keeps their ids, RebuildLists fills the two lists with division rows, and a row's
 * button posts the move to the country and answers kRebuild. That answer travels up through the
 * list to CReorgWindow::HandleEvent, which refills both lists once the row's own call has
 * returned. Rows and window look units and divisions up by id when they need them, so one that has
 * gone shows up as a null lookup.
 */
#include "screens/ReorgWindow.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/NewListBox.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "screens/UnitInfoSlot.h"
#include "shell/Player.h"
#include "world/GameMap.h"

#include <algorithm>
#include <vector>

namespace {

// The combat value that holds the number of divisions an air unit may hold.
constexpr int kAirUnitSizeValue = 48;

// A sprite parked at a negative x, as CIWReorgSlot::Draw does with its button, never counts as
// hit.
bool Over(CSprite* sprite, int x, int y) { return sprite && sprite->GetPosition().x >= 0 && sprite->HitTestPixel(x, y); }

// Largest ship class first; land and air divisions share one class and keep their order.
std::vector<const CDivision*> OrderedDivisions(const CVQUnit& unit) {
    // The pointers are borrowed from the unit, so the result must be used before its divisions
    // change.
    std::vector<const CDivision*> order;
    for (const auto& division : unit.m_divisions) order.push_back(division.get());
    // With classes 1, 3, 1 the result is the second division, then the first, then the third.
    std::stable_sort(order.begin(), order.end(), [](const CDivision* a, const CDivision* b) {
        return a->GetShipSizeClass() > b->GetShipSizeClass();
    });
    return order;
}

// Null for a missing node, a node marked removed or a row of another type, so callers test one
// pointer.
const CIWReorgSlot* RowOf(CNewListBox::Node* node) {
    return node && !node->removed ? dynamic_cast<const CIWReorgSlot*>(node->value) : nullptr;
}

}  // namespace

int LargestAirUnitSize() { return static_cast<int>(MiscCombat(kAirUnitSizeValue)); }

// ---- The row.

CIWReorgSlot::CIWReorgSlot(const CDivision& division, CInformationWindow* owner, const CVQID& target, bool upper)
    : CIWDivisionSlot(division, owner),
      m_target(target),
      m_move(std::make_unique<CVQBtn>(upper ? "gfx\\interface\\button area\\btn_plus.bmp"
                                            : "gfx\\interface\\button area\\btn_minus.bmp",
                                      0)) {}

CIWReorgSlot::~CIWReorgSlot() = default;

// A target that is not an air unit is never full, and neither is one whose id no longer finds a
// unit.
bool CIWReorgSlot::IsTargetFull() const {
    const CVQUnit* target = CVQUnit::Find(m_target);
    return target && target->IsAir() && target->GetDivisionCount() >= LargestAirUnitSize();
}

int CIWReorgSlot::HandleEvent(CVQEvent* event) {
    // The button state is decided afresh on each event: enabled first, then disabled again if the
    // target is full. A target that has lost a division since the last event thus opens up again.
    m_move->Enable();
    CDivision* division = FindDivision();
    CVQUnit* target = CVQUnit::Find(m_target);
    // Without both ends of the move the button does not see the event at all.
    if (!division || !target) return kEventNotHandled;
    if (IsTargetFull()) m_move->Disable();
    const int answer = m_move->HandleEvent(event);
    if (!m_move->WasClicked()) return answer;
    // The request goes to the country that owns the division's present unit. The row only answers
    // kRebuild and must not refill the lists itself, because RebuildLists clears the list that
    // holds it.
    CVQCountry* country = division->m_unit ? GetCountry(division->m_unit->m_owner) : nullptr;
    if (country) country->PostAddDivision(division, m_target);
    return CReorgWindow::kRebuild;
}

int CIWReorgSlot::Draw(int layer) {
    CIWDivisionSlot::Draw(layer);
    // Once the division is gone the button is parked off screen, which also takes it out of reach
    // of Over.
    if (FindDivision())
        m_move->MoveAndDraw(m_x + 40, m_y + 16);
    else
        m_move->SetPosition(-1000, -1000);
    return 0;
}

const char* CIWReorgSlot::GetRollOverText(int x, int y) {
    const CVQUnit* target = CVQUnit::Find(m_target);
    if (!FindDivision() || !target) return nullptr;
    if (Over(m_move.get(), x, y)) {
        // The disabled state is the one the last HandleEvent left. m_text keeps the string because
        // the caller gets only a pointer, good until the next text is built here.
        m_text = m_move->IsDisabled() ? FormatText(g_text.Lookup("REORG_AIR_CAP_SIZE"), LargestAirUnitSize())
                                      : FormatText(g_text.Lookup("REORG_TO"), target->GetName());
        return m_text.c_str();
    }
    return CIWDivisionSlot::GetRollOverText(x, y);
}

const char* CIWReorgSlot::GetDisabledRollOverText(int x, int y) { return CIWDivisionSlot::GetDisabledRollOverText(x, y); }

// ---- The window.

CReorgWindow::CReorgWindow(CVQPlayer* owner)
    : CInformationWindow(owner),
      m_upperList(std::make_unique<CNewListBox>(kListWidth, kListHeight, 0)),
      m_lowerList(std::make_unique<CNewListBox>(kListWidth, kListHeight, 0)),
      m_rule(std::make_unique<CSprite>("gfx\\interface\\hr.bmp", false)) {}

CReorgWindow::~CReorgWindow() = default;

void CReorgWindow::Open() {
    DeselectMapProvince();
    CVQPlayer* player = GetOwner();
    // Cleared first, so a selection with fewer than two live units keeps no id or header row from
    // an earlier opening.
    m_upper = m_lower = CVQID();
    m_upperRow.reset();
    m_lowerRow.reset();
    if (player) {
        int index = 0;
        for (auto* node = player->GetSelection().GetHeadNode(); node && index < 2; node = node->next) {
            CVQUnit* unit = node->removed ? nullptr : node->value;
            // The index moves on only for a live unit: if the selection is a dead unit, then A,
            // then B, the upper unit is A and the lower one B.
            if (!CVQUnit::IsLiveUnit(unit)) continue;
            (index == 0 ? m_upper : m_lower) = unit->GetID();
            (index == 0 ? m_upperRow : m_lowerRow) = std::make_unique<CIWUnitInfoSlot>(*unit, nullptr);
            ++index;
        }
    }
    RebuildLists();
}

void CReorgWindow::Close() {
    CVQPlayer* player = GetOwner();
    if (!player || player->GetSelection().IsEmpty()) return;
    // The merge is given the owner and location of the first selected unit, not the two ids this
    // window shows.
    const CVQUnit* first = player->GetSelection().GetHead();
    if (first) MergeUnitsIntoLargest(GetCountry(first->m_owner), first->GetLocation());
}

void CReorgWindow::RebuildLists() {
    // 1. The division each list shows first.
    auto firstShown = [](CNewListBox& list) {
        // Read before the lists are cleared and returned by value, since the rows the ids come
        // from go with RemoveAll.
        const auto* row = dynamic_cast<const CIWReorgSlot*>(list.GetFirstVisibleRow());
        return row ? row->GetDivisionId() : CVQID();
    };
    const CVQID upperFirst = firstShown(*m_upperList);
    const CVQID lowerFirst = firstShown(*m_lowerList);
    // 2.-3.
    m_upperList->RemoveAll();
    m_lowerList->RemoveAll();
    const CVQUnit* upper = CVQUnit::Find(m_upper);
    const CVQUnit* lower = CVQUnit::Find(m_lower);
    // A row's target is the other unit, so both are needed; if either is gone, both lists stay
    // empty.
    if (upper && lower) {
        for (const CDivision* division : OrderedDivisions(*upper))
            m_upperList->AddTail(new CIWReorgSlot(*division, this, m_lower, true));
        for (const CDivision* division : OrderedDivisions(*lower))
            m_lowerList->AddTail(new CIWReorgSlot(*division, this, m_upper, false));
    }
    // 4.
    auto restore = [](CNewListBox& list, const CVQID& shown) {
        // Starts at the top and steps down until the remembered division is the first visible row:
        // if it is third in the new list, two steps bring it there.
        list.ScrollToFraction(0.0f);
        if (shown.IsNull()) return;
        // A division that has moved to the other list is not found here, and this list then stays
        // at its top. Without the test the loop below would scroll on to the end.
        bool listed = false;
        for (auto* node = list.GetHeadNode(); node; node = node->next)
            if (const CIWReorgSlot* row = RowOf(node); row && row->GetDivisionId() == shown) listed = true;
        if (!listed) return;
        // The row count bounds the loop, so it ends even if a scroll step does not change the
        // first row.
        for (int guard = list.GetCount(); guard > 0; --guard) {
            const auto* row = dynamic_cast<const CIWReorgSlot*>(list.GetFirstVisibleRow());
            if (!row || row->GetDivisionId() == shown || !list.CanScrollDown()) break;
            list.ScrollDown();
        }
    };
    restore(*m_upperList, upperFirst);
    restore(*m_lowerList, lowerFirst);
}

bool CReorgWindow::ListsStale() const {
    for (CNewListBox* list : {m_upperList.get(), m_lowerList.get()})
        for (auto* node = list->GetHeadNode(); node; node = node->next)
            if (const CIWReorgSlot* row = RowOf(node); row && !row->FindDivision()) return true;
    return false;
}

// The order of the checks matters: the selection first, then stale rows are replaced before the
// lists can pass an event to them, then a move order, which wins over the widgets.
int CReorgWindow::HandleEvent(CVQEvent* event) {
    CVQPlayer* player = GetOwner();
    if (!player || !event) return kEventNotHandled;
    // 1.
    const CVQUnit* first = player->GetSelection().IsEmpty() ? nullptr : player->GetSelection().GetHead();
    if (player->GetSelection().GetCount() <= 1 || !first || first->IsInCombat()) {
        player->ShowSelectionWindow();
        return kEventNotHandled;
    }
    // 2.
    if (ListsStale()) RebuildLists();
    // 3.
    if (const int order = player->OrderMove(event); order != kEventNotHandled) return order;
    // 4.
    const int upper = m_upperList->HandleEvent(event);
    // The lower list gets the event only if the upper one left it unhandled, so one click cannot
    // act in both.
    const int lower = upper == kEventNotHandled ? m_lowerList->HandleEvent(event) : kEventNotHandled;
    if (upper == kRebuild || lower == kRebuild) {
        RebuildLists();
        return kRebuild;
    }
    if (upper != kEventNotHandled) return upper;
    if (lower != kEventNotHandled) return lower;
    int answer = m_upperRow ? m_upperRow->HandleEvent(event) : kEventNotHandled;
    if (answer == kEventNotHandled && m_lowerRow) answer = m_lowerRow->HandleEvent(event);
    // The fallback is CSprite's handler directly, passing over the one of CInformationWindow.
    return answer != kEventNotHandled ? answer : CSprite::HandleEvent(event);
}

int CReorgWindow::Draw(int layer) {
    CInformationWindow::Draw(layer);
    if (m_upperRow) {
        m_upperRow->SetPosition(16, 128);
        m_upperRow->Draw(0);
    }
    if (m_lowerRow) {
        m_lowerRow->SetPosition(16, 400);
        m_lowerRow->Draw(0);
    }
    // The lower half repeats the upper one 272 pixels further down (128 to 400, 160 to 432). The
    // upper list ends at 160 + 191 = 351, above the rule at 376.
    m_upperList->SetPosition(16, 160);
    m_upperList->Draw(0);
    m_lowerList->SetPosition(16, 432);
    m_lowerList->Draw(0);
    m_rule->MoveAndDraw(0, 376);
    return 0;
}

const char* CReorgWindow::GetRollOverText(int x, int y) {
    if (m_upperList->HitTest(x, y)) return m_upperList->GetRollOverText(x, y);
    if (m_lowerList->HitTest(x, y)) return m_lowerList->GetRollOverText(x, y);
    return nullptr;
}

const char* CReorgWindow::GetDisabledRollOverText(int x, int y) {
    if (m_upperList->HitTest(x, y)) return m_upperList->GetDisabledRollOverText(x, y);
    if (m_lowerList->HitTest(x, y)) return m_lowerList->GetDisabledRollOverText(x, y);
    return nullptr;
}
