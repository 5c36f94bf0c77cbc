// The key commands of the human player on the map: the capital, stepping through the country's
// units, the chat line, the scenario information box, the screenshot key and the ten unit groups
// of the digit keys. Nothing here changes the game: the groups and the selection are this
// machine's own.
#include "shell/Player.h"

#include "engine/Input.h"
#include "engine/sound/Sound.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/InterfaceButton.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "military/Unit.h"
#include "shell/Chat.h"
#include "shell/Interface.h"
#include "shell/MessageHistory.h"
#include "shell/StartupBox.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/Province.h"

namespace {

constexpr int kSoundGroupStored = 24;
constexpr int kSoundGroupRecalled = 25;
constexpr int kChatLeftWithMap = 8 + 256;
constexpr int kChatLeftWithoutMap = 8;

void PlayKeySound(int slot) {
    if (g_sound) g_sound->Play(slot, 0, g_sound->GetVolume(), 128);
}

// Where a unit's counter stands: a carried army at its fleet's.
bool CounterPosition(const CVQUnit& unit, CPoint& at) {
    const CVQUnit* shown = unit.IsArmy() && unit.m_carrier ? unit.m_carrier : &unit;
    const CProvince* province = shown->GetProvince();
    if (!province) return false;
    at = province->unitPosition;
    return true;
}

// The full-screen windows and the interface button that opens each.
struct SFullScreenButton {
    int window;
    int button;
};
constexpr SFullScreenButton kFullScreenButtons[] = {{14, 3}, {15, 2}, {19, 25}, {21, 4}, {22, 64}, {23, 65}};
constexpr int kBackToMapButton = 44;

// A full-screen window closes by Esc or by the key of its own button (disabled while it is open),
// back to the map as the back button does; false when the key closes nothing.
bool CloseFullScreenWindowByKey(CVQPlayer& player, int key) {
    for (const SFullScreenButton& row : kFullScreenButtons) {
        if (row.window != player.m_activeWindowNumber) continue;
        const CVQInterfaceBaseBtn* own =
            player.m_buttonTable ? GetInterfaceButton(*player.m_buttonTable, row.button) : nullptr;
        if (key != kKeyEscape && !(own && own->GetHotKey() == key)) return false;
        player.OnButton(kBackToMapButton);
        return true;
    }
    return false;
}

bool InfoBoxOpen() {
    if (!g_interface) return false;
    for (auto* node = g_interface->GetWindowList().GetHeadNode(); node; node = node->next)
        if (!node->removed && dynamic_cast<CInfoBox*>(node->value)) return true;
    return false;
}

}  // namespace

int CVQPlayer::HandleKeyCommand(CVQEvent* event) {
    if (!event || event->GetType() != _CVQEVT_KEYUP_) return kEventNotHandled;
    const int key = EventValue(event, 0);
    switch (key) {
        case kKeyHome:
            CentreOnCapital();
            return kEventConsumed;
        case kKeyPageUp:
        case kKeyPageDown:
            StepThroughUnits(key == kKeyPageUp);
            return kEventNotHandled;
        case kKeyTab:
            return OpenChatLine() ? kEventConsumed : kEventNotHandled;
        case kKeyF1:
            if (!InfoBoxOpen()) OpenInfoBox(GetIndex());
            return kEventConsumed;
        case kKeyScreenshot:
            // The interface saved the back buffer as the key went by: one press, one file.
            return kEventConsumed;
        default:
            if (CloseFullScreenWindowByKey(*this, key)) return kEventConsumed;
            break;
    }
    if (key < '0' || key > '9' || !(g_mapModeFlags & 1)) return kEventNotHandled;
    const int group = key - '0';
    if (g_shiftDown)
        RemoveGroupFromSelection(group);
    else if (IsCtrlDown())
        StoreUnitGroup(group);
    else
        RecallUnitGroup(group);
    return kEventConsumed;
}

void CVQPlayer::CentreOnCapital() {
    int capital = GetCapitalProvince();
    const CProvince* province = GetProvince(capital);
    if (!province || province->GetController() != this) province = GetProvince(capitalFallback);
    if (province) ScrollMapTo(province->centrePosition.x, province->centrePosition.y);
    g_mapDirty = true;
}

void CVQPlayer::StepThroughUnits(bool forward) {
    if (m_selection->IsEmpty()) return;
    auto& units = GetUnitList();
    auto* node = units.GetHeadNode();
    while (node && (node->removed || node->value != m_selection->GetHead())) node = node->next;
    if (!node) return;
    // The next unit after the first selected one (the first after the last), or the one before.
    auto live = [](auto* n) { return n && !n->removed && n->value; };
    auto* next = node;
    do {
        next = forward ? next->next : next->previous;
        if (!next) next = forward ? units.GetHeadNode() : units.GetTailNode();
    } while (!live(next) && next != node);
    CVQUnit* unit = next->value;
    m_selection->Clear();
    SelectUnit(unit);
    if (CPoint at; CounterPosition(*unit, at)) ScrollMapTo(at.x, at.y);
    g_mapDirty = true;
    ShowSelectionWindow();
}

bool CVQPlayer::OpenChatLine() {
    if (!g_network || !g_network->IsNetworkGame()) return false;
    if (m_chatLine) {
        m_chatLine->SetFocused(true);
        return true;
    }
    auto chat = std::make_unique<CChat>(IsMapVisible() ? kChatLeftWithMap : kChatLeftWithoutMap);
    if (g_messageHistory) {
        chat->m_historyWasShown = g_messageHistory->IsShown() ? 1 : 0;
        g_messageHistory->SetShown(false);
    }
    m_chatLine = std::move(chat);
    return true;
}

void CVQPlayer::RemoveGroupFromSelection(int group) {
    const CList<CVQID>& members = m_unitGroups[group];
    for (auto* node = members.GetHeadNode(); node; node = node->next)
        if (CVQUnit* unit = node->removed ? nullptr : CVQUnit::Find(node->value); unit && unit->m_selected)
            DeselectUnit(unit);
    ShowSelectionWindow();
}

void CVQPlayer::StoreUnitGroup(int group) {
    CList<CVQID>& members = m_unitGroups[group];
    members.RemoveAll();
    for (auto* node = m_selection->GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) members.AddTail(CVQID(node->value->GetID()));
    PlayKeySound(kSoundGroupStored);
}

void CVQPlayer::RecallUnitGroup(int group) {
    CList<CVQID>& members = m_unitGroups[group];
    if (group == m_lastRecalledGroup && !m_selection->IsEmpty()) {
        // A second press centres on the player's own selected units.
        CPoint sum;
        int summed = 0;
        for (auto* node = m_selection->GetHeadNode(); node; node = node->next) {
            CPoint at;
            const CVQUnit* unit = node->removed ? nullptr : node->value;
            if (!unit || unit->m_owner != GetIndex() || !CounterPosition(*unit, at)) continue;
            sum.x += at.x;
            sum.y += at.y;
            ++summed;
        }
        if (summed > 0) ScrollMapTo(sum.x / summed, sum.y / summed);
        for (auto* node = members.GetHeadNode(); node;) {
            auto* next = node->next;
            const CVQUnit* unit = node->removed ? nullptr : CVQUnit::Find(node->value);
            if (unit && unit->m_owner != GetIndex()) members.RemoveAt(node);
            node = next;
        }
    }
    m_selection->Clear();
    for (auto* node = members.GetHeadNode(); node; node = node->next)
        if (CVQUnit* unit = node->removed ? nullptr : CVQUnit::Find(node->value); unit && !unit->m_deleted)
            SelectUnit(unit);
    PlayKeySound(kSoundGroupRecalled);
    ShowSelectionWindow();
    m_lastRecalledGroup = group;
}
