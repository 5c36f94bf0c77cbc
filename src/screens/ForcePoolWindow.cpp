// The force pool: ready divisions first (each put at the head, so in reverse pool order), those
// still on their way after them, and the finished production items above all. Once divisions
// are picked only ready divisions of the first pick's kind that may be placed remain.
#include "screens/ForcePoolWindow.h"

#include "core/Text.h"
#include "country/Country.h"
#include "country/economy/Development.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/NewListBox.h"
#include "military/Unit.h"
#include "screens/DeploySlots.h"
#include "shell/Player.h"
#include "world/GameMap.h"

#include <vector>

using namespace deploy_window;

// A null owner still gets a list but leaves no player state touched. The two picked lists have to
// start empty because HandleEvent opens the multi-deployment window as soon as it finds a pick
// with neither Shift nor Ctrl down.
CForcePoolWindow::CForcePoolWindow(CVQPlayer* owner)
    : CInformationWindow(owner), m_list(std::make_unique<CNewListBox>(224, 480, 0)) {
    if (!owner) return;
    owner->m_pendingDevelopment = CVQID();
    owner->m_pendingDivision = CVQID();
    owner->m_pickedDevelopments.RemoveAll();
    owner->m_pickedDivisions.RemoveAll();
}

// Defaulted here because the header only declares CNewListBox, and the unique_ptr needs the
// complete type to delete it.
CForcePoolWindow::~CForcePoolWindow() = default;

void CForcePoolWindow::Open() {
    DeselectMapProvince();
    Rebuild();
}

// Everything wanted from the old rows is read before RemoveAll, since the rows are thrown away and
// made anew. What is picked lives in the player's lists, not in the rows, so it survives the
// rebuild.
void CForcePoolWindow::Rebuild() {
    // 1. A pick with Ctrl asks for every fitting division once.
    bool pickAll = false;
    // Stops at the first flagged row and clears its flag, so one Ctrl pick is answered by one
    // rebuild.
    for (auto* node = m_list->GetHeadNode(); node && !pickAll; node = node->next) {
        auto* row = node->removed ? nullptr : dynamic_cast<CIWRedeploymentSlot*>(node->value);
        if (row && row->m_pickAll) {
            row->m_pickAll = 0;
            pickAll = true;
        }
    }
    // 2. The first visible object and the scroll are kept.
    CVQID firstShown;
    // If the first row's object no longer exists the ID stays at its default and only the scroll
    // fraction is carried over.
    if (const auto* first = dynamic_cast<const CIWDeploySlot*>(m_list->GetFirstVisibleRow()); first && first->ObjectExists())
        firstShown = first->GetObjectId();
    const float fraction = m_list->GetScrollFraction();
    m_list->RemoveAll();
    CVQPlayer* player = GetOwner();
    if (!player) return;
    // 3. The pool.
    const CDivision* firstPick = nullptr;
    // The first picked ID that still resolves to a division sets the rule for the rest. If none
    // resolves, the list is filled as if nothing were picked.
    for (auto* node = player->m_pickedDivisions.GetHeadNode(); node && !firstPick; node = node->next)
        if (!node->removed) firstPick = FindDivision(node->value);
    // When the first pick itself cannot be placed, no division qualifies below and only production
    // items are listed.
    const bool firstPlaceable = firstPick && player->CanPlaceDivision(*firstPick, firstPick->m_redeployTarget);
    const int32_t now = GetCurrentDate().GetTotalHours();
    std::vector<CDivision*> pool;
    for (const auto& division : player->GetDivisions())
        if (division && !division->m_heldBack) pool.push_back(division.get());
    for (CDivision* division : pool) {
        const bool ready = IsReady(*division);
        // With A ready, B on its way and C ready, in that pool order, the list grows as A, then A
        // B, then C A B.
        if (!firstPick) {
            auto* row = new CIWRedeploymentSlot(*division, this);
            if (ready)
                m_list->AddHead(row);
            else
                m_list->AddTail(row);
            continue;
        }
        const bool qualifies = firstPlaceable && division->GetKind() == firstPick->GetKind() &&
                               player->CanPlaceDivision(*division, division->m_redeployTarget);
        if (!qualifies) continue;
        const bool picked = player->m_pickedDivisions.Contains(division->GetID());
        // Stored before the row is made, so that the row is already marked as selected in this
        // same rebuild. The test on picked keeps an ID from entering the list twice.
        if (pickAll && division->m_date.GetTotalHours() < now && !picked) player->m_pickedDivisions.AddTail(division->GetID());
        if (!ready) continue;
        auto* row = new CIWRedeploymentSlot(*division, this);
        if (player->m_pickedDivisions.Contains(division->GetID())) row->MarkSelected();
        m_list->AddHead(row);
    }
    // 4. Finished production items.
    for (const auto& item : player->GetDevelopments()) {
        // Production items are listed whatever divisions are picked; an item needs location 0, a
        // state other than 0 and must not be a convoy. Added last and at the head, items X and Y
        // above C A B give Y X C A B.
        if (!item || item->location != 0 || item->state == 0 || item->IsConvoyDevelopment()) continue;
        auto* row = new CIWDevelopmentSlot(*item, this);
        if (player->m_pickedDevelopments.Contains(item->GetID())) row->MarkSelected();
        m_list->AddHead(row);
    }
    // 5. Back where the player was.
    m_list->ScrollToFraction(fraction);
    // Comes after the fraction, so the remembered object has the last word on the position.
    ShowObjectFirst(*m_list, firstShown);
}

// Does not stop at the first hit, so that the change byte of each row with a living object is
// cleared in the same pass.
bool CForcePoolWindow::RowsChanged() {
    bool changed = false;
    for (auto* node = m_list->GetHeadNode(); node; node = node->next) {
        auto* row = node->removed ? nullptr : dynamic_cast<CIWDeploySlot*>(node->value);
        if (!row) continue;
        if (!row->ObjectExists()) {
            changed = true;
            continue;
        }
        if (row->m_changed) changed = true;
        row->m_changed = 0;
    }
    return changed;
}

int CForcePoolWindow::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const bool requested = m_rebuildRequested != 0;
    // Cleared before Rebuild, so a request raised while the list is being filled is kept for the
    // next event.
    m_rebuildRequested = 0;
    // RowsChanged stands first because a pending request would otherwise short-circuit it and skip
    // its clearing. Rebuilding before the list sees the event keeps clicks off rows whose object
    // is gone.
    if (RowsChanged() || requested) Rebuild();
    const int answer = m_list->HandleEvent(event);
    // The rows no longer match the pool after this answer. Returning here also leaves the check
    // for picks to a later event.
    if (answer == kEventHandledDelete) {
        Rebuild();
        return kEventConsumed;
    }
    CVQPlayer* player = GetOwner();
    // Picks made with Shift or Ctrl are placed together once both keys are up.
    if (player && !g_shiftDown && !g_ctrlDown && player->m_activeWindowNumber == kWindowNumber &&
        (!player->m_pickedDevelopments.IsEmpty() || !player->m_pickedDivisions.IsEmpty()))
        player->ShowWindow(kMultiDeploymentWindow);
    return answer != kEventNotHandled ? answer : CSprite::HandleEvent(event);
}

int CForcePoolWindow::Draw(int) {
    CInformationWindow::Draw(0);
    if (CSprite* header = GetListHeader()) header->MoveAndDraw(0, 96);
    if (g_backBuffer)
        g_font14.DrawLeft(g_text.Lookup("FORCEPOOL_TITLE"), 8, 104, g_backBuffer, CVideo::MapColour(255, 255, 255), nullptr);
    // Set on each draw, so the list follows whatever back buffer is current.
    m_list->SetTargetImage(g_backBuffer);
    m_list->SetPosition(8, 128);
    m_list->Draw(0);
    return 0;
}

// The first row under the point decides, even if its answer is null; nodes marked as removed can
// still be linked in the list and are passed over.
const char* CForcePoolWindow::GetRollOverText(int x, int y) {
    for (auto* node = m_list->GetHeadNode(); node; node = node->next) {
        CNewListBoxEntry* row = node->removed ? nullptr : node->value;
        if (row && row->Contains(x, y)) return row->GetRollOverText(x, y);
    }
    return nullptr;
}

const char* CForcePoolWindow::GetDisabledRollOverText(int x, int y) {
    for (auto* node = m_list->GetHeadNode(); node; node = node->next) {
        CNewListBoxEntry* row = node->removed ? nullptr : node->value;
        if (row && row->Contains(x, y)) return row->GetDisabledRollOverText(x, y);
    }
    return nullptr;
}
