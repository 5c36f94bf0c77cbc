/*
 * Gives the game's message boxes their text, buttons and keys, and carries out what the second
 * button does. Before each event the boxes set their keys again and then leave the handling to the
 * base dialog. The second button of a goto box normally scrolls the map and leaves the box open;
 * that of a detail box opens a window or the message's object and closes the box.
 * ShowMessageDetail picks the object's type by the message kind and tells the player what to show
 * before it opens the window.
 */
#include "shell/MessageBoxes.h"

#include "combat/Combat.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "country/economy/Development.h"
#include "engine/widgets/GenericButton.h"
#include "events/net/Network.h"
#include "military/Unit.h"
#include "shell/MessageKinds.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <algorithm>

namespace {

constexpr int kEnterKey = 13;
constexpr int kKeptCancelKey = 14;
constexpr int kButtonBottomMargin = 16;
constexpr int kDeploymentWindow = 20;  // the division window: a loose division opens nothing

// The kinds whose object is a unit, and those whose object is a combat.
constexpr int kUnitDetailKinds[] = {107, 108, 114, 154};
constexpr int kCombatDetailKinds[] = {138, 139, 140, 141, 142, 143, 149, 150, 151, 152};
constexpr int kFinishedItemKind = 4;

template <size_t N>
bool IsOneOf(int kind, const int (&kinds)[N]) {
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

// In a network game of several players an open chat line takes the keys.
bool ChatTakesKeys() {
    return g_network && g_network->IsNetworkGame() && g_network->GetPlayerCount() > 1 && g_player &&
           g_player->HasChatLine();
}

void ScrollToCentre(const CPoint& at) {
    ScrollMapTo(at.x, at.y);
    g_mapDirty = true;
}

void OpenWindow(int window) {
    if (g_player && window >= 0 && window < CVQPlayer::kWindowCount) g_player->ShowWindow(window);
}

// The centre of the province's bounding box, then the window.
void CentreAndOpen(int province, int window) {
    // The box holds two corners: (100, 40, 300, 80) centres the view on (200, 60). A province out
    // of range leaves the view alone, but the window still opens.
    if (province > 0 && province < g_provinceCount) {
        const int* box = g_provinces[province].boundingBox;
        ScrollToCentre(CPoint((box[0] + box[2]) / 2, (box[1] + box[3]) / 2));
    }
    OpenWindow(window);
}

// A finished item waits for its deployment.
bool IsReadyForDeployment(const CDevelopment& item) {
    return item.waitingforclosure || item.state == 1;
}

}  // namespace

void CentreMapOnProvince(int province) {
    if (province <= 0 || province >= g_provinceCount) return;
    ScrollToCentre(g_provinces[province].centrePosition);
}

// ---------------------------------------------------------------------------------------------
// CMessageBoxNormal

CMessageBoxNormal::CMessageBoxNormal(int kind, CVQPlayer* owner, int country)
    : CPopupDialog(kind, owner, country) {}

void CMessageBoxNormal::SetMessage(const char* text) {
    m_text.assign(text ? text : "");
    if (m_text.size() >= kTextSize) m_text.resize(kTextSize - 1);
    std::replace(m_text.begin(), m_text.end(), ';', '\n');
    // The lists get the caller's text, uncut and with its semicolons, not the copy made above.
    SetTexts(text);
    const MessageKindInfo* info = FindMessageKind(GetKind());
    // A stem of ABC looks up ABC_BTN1 and ABC_BTN2. A kind that is not found has an empty stem
    // and, like a normal box, gets no second caption.
    const std::string stem = info ? info->stem : "";
    Caption(*m_accept, g_text.Lookup((stem + "_BTN1").c_str()));
    if (info && info->boxClass != kMessageBoxNormal)
        Caption(*m_decline, g_text.Lookup((stem + "_BTN2").c_str()));
}

// Chat takes both keys in every box. Being folded takes them only when tabBlocksKeys is set; the
// detail box passes false, so its keys stay set while it is folded.
void CMessageBoxNormal::SetHotKeys(int secondKey, bool tabBlocksKeys) {
    const bool chat = ChatTakesKeys();
    m_accept->SetHotKey(chat || (tabBlocksKeys && IsFolded()) ? 0 : kEnterKey);
    m_decline->SetHotKey(chat || (tabBlocksKeys && IsFolded()) ? 0 : secondKey);
}

int CMessageBoxNormal::HandleEvent(CVQEvent* event) {
    // Set on each event, before the base class sees it, because the chat line or the fold can have
    // changed since the last one.
    SetHotKeys(kKeptCancelKey, true);
    return CPopupDialog::HandleEvent(event);
}

// In a box 400 wide the two centres lie at 100 and 300, so buttons 80 wide start at x + 60 and x +
// 260; a single button is centred at 200. Their lower edges sit 16 above the bottom of the box.
void CMessageBoxNormal::PlaceTwo(int x, int y, bool both) {
    const int bottom = y + m_height - kButtonBottomMargin;
    const int firstCentre = both ? m_width / 4 : m_width / 2;
    m_accept->SetPosition(x + firstCentre - m_accept->GetFrameWidth() / 2,
                          bottom - m_accept->GetFrameHeight());
    if (both)
        m_decline->SetPosition(x + 3 * m_width / 4 - m_decline->GetFrameWidth() / 2,
                               bottom - m_decline->GetFrameHeight());
    else  // the hidden button keeps its key but stays off the box
        m_decline->SetPosition(-1000, -1000);
}

void CMessageBoxNormal::DrawTwo(bool both) {
    // The buttons are drawn into the box's own picture, so they are placed from (0, 0) and stay
    // there until PlaceButtons sets them elsewhere.
    PlaceTwo(0, 0, both);
    if (!m_picture) return;
    for (CVQGenericButton* button : {m_accept.get(), both ? m_decline.get() : nullptr}) {
        if (!button) continue;
        button->SetTarget(m_picture.get());
        button->SetClipRect({0, 0, m_width, m_height});
        button->Draw(0);
    }
}

void CMessageBoxNormal::PlaceButtons(int x, int y) {
    PlaceTwo(x, y, false);
}

void CMessageBoxNormal::DrawButtons() {
    DrawTwo(false);
}

// ---------------------------------------------------------------------------------------------
// CMessageBoxGoto

CMessageBoxGoto::CMessageBoxGoto(int kind, CVQPlayer* owner, int country, int province)
    : CMessageBoxNormal(kind, owner, country), m_province(province) {}

int CMessageBoxGoto::HandleEvent(CVQEvent* event) {
    SetHotKeys(kGotoKey, true);
    // This goes past CMessageBoxNormal, whose handler would set the second key back to 14.
    return CPopupDialog::HandleEvent(event);
}

int CMessageBoxGoto::Decline() {
    if (GetKind() == kTechFinishedKind) {
        OpenWindow(CVQPlayer::kTechnologyWindow);
        return kEventHandledDelete;
    }
    // A message without a province is taken as one about province 1.
    const int province = m_province == -1 ? 1 : m_province;
    if (province > 0 && province < g_provinceCount) ScrollToCentre(g_provinces[province].centrePosition);
    return kEventConsumed;
}

// ---------------------------------------------------------------------------------------------
// CMessageBoxDetail

CMessageBoxDetail::CMessageBoxDetail(int kind, CVQPlayer* owner, int country, int window,
                                     const CVQID& identity)
    : CMessageBoxNormal(kind, owner, country), m_window(window), m_identity(identity) {}

int CMessageBoxDetail::HandleEvent(CVQEvent* event) {
    SetHotKeys(kDetailKey, false);
    return CPopupDialog::HandleEvent(event);
}

int CMessageBoxDetail::Decline() {
    // Without an identity there is only the window to open. The box closes in either case, even
    // when the object is gone and nothing opened.
    if (m_identity == g_nullID)
        OpenWindow(m_window);
    else
        ShowMessageDetail(GetKind(), m_window, m_identity);
    return kEventHandledDelete;
}

// ---------------------------------------------------------------------------------------------

void ShowMessageDetail(int kind, int window, const CVQID& identity) {
    // A kind that is neither the finished item nor in one of the two tables is taken to be about a
    // division. An object of the wrong type ends the call with nothing changed.
    CVQDynamicObject* object = LookupDynamicObject(identity);
    if (!object || !g_player) return;
    if (kind == kFinishedItemKind) {
        auto* item = dynamic_cast<CDevelopment*>(object);
        if (!item || !IsReadyForDeployment(*item)) return;
        // Only one of the two is left pending: the item here, the division in the last branch.
        g_player->SetPendingDivision(CVQID());
        g_player->SetPendingDevelopment(identity);
        OpenWindow(window);
        return;
    }
    if (IsOneOf(kind, kUnitDetailKinds)) {
        auto* unit = dynamic_cast<CVQUnit*>(object);
        if (!unit) return;
        g_player->GetSelection().Clear();
        g_player->SelectUnit(unit);
        CentreAndOpen(unit->GetLocation(), window);
        return;
    }
    if (IsOneOf(kind, kCombatDetailKinds)) {
        auto* combat = dynamic_cast<CVQCombat*>(object);
        if (!combat) return;
        g_player->GetSelection().Clear();
        g_player->m_watchedBattle = identity;
        CentreAndOpen(combat->GetProvince(), window);
        return;
    }
    auto* division = dynamic_cast<CDivision*>(object);
    if (!division) return;
    g_player->SetPendingDevelopment(CVQID());
    g_player->SetPendingDivision(identity);
    // A division in a unit is shown where that unit stands. For a loose one the view stays as it
    // is, and window 20 is not opened, though the division is already pending.
    if (division->m_unit)
        CentreAndOpen(division->m_unit->GetLocation(), window);
    else if (window != kDeploymentWindow)
        OpenWindow(window);
}
