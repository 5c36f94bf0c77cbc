/*
 * Gives information windows their shared pictures, a side bar ground and the forward and back
 * buttons. Events and drawing do not reach the two buttons through HandleEvent or Draw:
 * HandleNavigation and DrawNavigationButtons have to be called for that. Most other operations are
 * neutral defaults for derived windows to override, while button ids are passed on to the owner.
 */
#include "engine/widgets/InformationWindow.h"

#include "engine/widgets/Button.h"
#include "shell/Player.h"

CInformationWindow::CInformationWindow(CVQPlayer* owner)
    : CSprite("gfx\\interface\\middle.bmp", false), m_owner(owner) {
    m_prickar = std::make_unique<CSprite>("gfx\\interface\\prickar.bmp", false);
    m_prickar->SetFrameCount(5);
    m_symbols = std::make_unique<CSprite>("gfx\\interface\\symbols.bmp", false);
    m_symbols->SetFrameCount(7);
    m_bar = std::make_unique<CSprite>("gfx\\interface\\balk.bmp", false);
    m_sideBarBackground = std::make_unique<CSprite>("gfx\\interface\\sidebar_bg.bmp", false);
    m_forward = std::make_unique<CVQBtn>("gfx\\interface\\forward.bmp", 0);
    m_forward->SetHotKey(kForwardHotKey);
    m_forward->SetSolid(true);
    m_back = std::make_unique<CVQBtn>("gfx\\interface\\back.bmp", 0);
    m_back->SetHotKey(kBackHotKey);
    m_back->SetSolid(true);
    m_listHeader = std::make_unique<CSprite>("gfx\\interface\\bg_listheader.bmp", false);
}

// Defined here because the header only forward-declares CVQBtn, and the unique_ptr members need
// the complete type to delete it.
CInformationWindow::~CInformationWindow() = default;

int CInformationWindow::HandleEvent(CVQEvent* event) {
    return CSprite::HandleEvent(event);
}

// Only the side bar ground is drawn; the window's own sprite picture is not, and the layer is
// ignored.
int CInformationWindow::Draw(int) {
    m_sideBarBackground->SetPosition(0, kSideBarTop);
    m_sideBarBackground->Draw(0);
    return 0;
}

const char* CInformationWindow::GetRollOverText(int, int) {
    return nullptr;
}

const char* CInformationWindow::GetDisabledRollOverText(int, int) {
    return nullptr;
}

bool CInformationWindow::ShowContextMenu(int, int) {
    return false;
}

void CInformationWindow::SetCountry(CVQCountry*) {}

// Forward hears the event first and back only if forward left it unhandled, so one event triggers
// at most one of the two moves.
int CInformationWindow::HandleNavigation(CVQEvent* event) {
    if (SuppressForwardBack()) return kEventNotHandled;
    int answer = m_forward->HandleEvent(event);
    // The back button's click counts only when this event reached it.
    const bool backHeard = answer == kEventNotHandled;
    if (backHeard) answer = m_back->HandleEvent(event);
    if (m_forward->WasClicked())
        Forward();
    else if (backHeard && m_back->WasClicked())
        Back();
    return answer;
}

// The x offsets count from the window's position, but y is used as given. Both buttons are placed
// anew on each call, so they follow a window that has moved.
int CInformationWindow::DrawNavigationButtons(int, int y) {
    const CPoint place = GetPosition();
    m_forward->SetPosition(place.x + 240, y);
    m_back->SetPosition(place.x + 4, y);
    m_back->Draw(0);
    m_forward->Draw(0);
    return 0;
}

int CInformationWindow::OnButton(int id) {
    // Ids 57 to 62 end here with 0; 56 or 63, for example, go on to the owner.
    if (id >= kFirstEditorButton && id <= kLastEditorButton) return 0;
    return m_owner ? m_owner->OnButton(id) : 0;
}
