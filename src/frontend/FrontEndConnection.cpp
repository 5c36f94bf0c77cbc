/*
 * Lets the player enter a name and a host address, and brings the network peer into the host or
 * client role before a lobby opens. Both pages build their widgets with the shared helpers, pass
 * events to them by hand and answer kEventHandledDelete when done, having set m_nextPage to go on
 * or cleared m_forward to go back. The settings carry the name from the first page to the second,
 * so it has to be stored before that page is left. Host and Join work on the global g_peer, which
 * the second page resets as it opens.
 */
#include "frontend/FrontEndConnection.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "engine/Input.h"
#include "engine/MainLoop.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/NiceMsgBox.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndLobby.h"
#include "persistence/VersionRecord.h"
#include "shell/Settings.h"

#include <chrono>
#include <thread>

namespace {

constexpr const char* kBackground = "GFX\\interface\\frontend\\bg_start.bmp";
constexpr const char* kBigButton = "GFX\\interface\\frontend\\btn_frontend_big.bmp";
constexpr const char* kDoubleBox = "GFX\\interface\\frontend\\box_doublesize.bmp";
constexpr int kEditWidth = 115;
constexpr int kNameLength = 64;
constexpr int kAddressLength = 32;
constexpr int kMessageBoxButton = 4;

int PageTop() { return FrontEndOffsetY(); }

// Buttons stand in rows 40 pixels apart, starting 350 below the page top, so index 2 lies at 430.
// The picture holds four frames side by side, and a quarter of its width centres the button: a
// picture 800 wide has frames of 200 and starts 100 left of the centre. Without a picture the
// width counts as 0.
std::unique_ptr<CVQBtn> MakeConnectionButton(const char* label, int index, int hotKey) {
    auto button = std::make_unique<CVQBtn>(kBigButton, hotKey);
    DrawButtonFrameLabels(label, button.get(), &g_font14Bold);
    const int width = button->GetImage() ? button->GetImage()->GetWidth() / 4 : 0;
    button->SetPosition(FrontEndCentreX() - width / 2, PageTop() + 350 + 40 * index);
    return button;
}

// The double box with its title written into its own copy of the picture.
std::unique_ptr<CSprite> MakeTitledBox(const char* key, CFont& font, uint32_t colour, int y) {
    auto box = std::make_unique<CSprite>(kDoubleBox, false);
    box->ReloadImage();
    int width = 0;
    if (CImage* picture = box->GetImage()) {
        width = picture->GetWidth();
        font.DrawCentred(g_text.Lookup(key), width / 2, 11, picture, colour, nullptr);
    }
    box->SetPosition(FrontEndCentreX() - width / 2, y);
    return box;
}

// The field's place is taken from the box, so the box must already have its final position. Moving
// the box later does not move the field.
std::unique_ptr<CEditBox> MakeEditBox(const CSprite& box, int length, const std::string& text) {
    auto edit = std::make_unique<CEditBox>(box.GetPosition().x + 30, box.GetPosition().y + 38, kEditWidth, length,
                                           &g_font18Bold, g_backBuffer, text.c_str());
    edit->SetTextColour(CVideo::MapColour(0, 0, 0));
    return edit;
}

// Later pictures cover earlier ones, so each shadow comes before its box or button and the text
// field after the box. The box and field get the back buffer anew at each draw, since it may have
// been replaced after they were made. Callers check that g_backBuffer is not null.
void DrawBoxAndButtons(CSprite& box, CEditBox& edit, std::initializer_list<CVQBtn*> buttons) {
    DrawFrontEndShadow(g_frontEndSprites.doubleBoxShadow, box.GetPosition().x - 8, box.GetPosition().y);
    box.SetTarget(g_backBuffer);
    box.Draw(0);
    edit.SetTarget(g_backBuffer);
    edit.Draw(0);
    for (CVQBtn* button : buttons) {
        DrawFrontEndShadow(g_frontEndSprites.bigButtonShadow, button->GetPosition().x - 8, button->GetPosition().y);
        button->Draw(0);
    }
}

// Queues a mouse move at the pointer's present position, so a new page's buttons can react to a
// pointer that already rests on them.
void QueueHoverEvent() {
    g_scheduler.Push(std::make_unique<CVQInputEvent>(_CVQEVT_MOUSEMOVE_, 0, 0, g_mousePos.x, g_mousePos.y), true);
}

void ShowConnectionFailure(const std::string& text) {
    // The interface's window list owns the box.
    std::make_unique<CMessageBox>(g_text.Lookup("FETCP_FAIL"), text.c_str(), kMessageBoxButton).release();
}

// The peer of an earlier visit is shut down and starts again with no player.
void ResetPeer() {
    if (!g_peer) return;
    // The earlier game is left first, then its list flag, slot and player number are cleared, and
    // only then is ConnectToHost called without an address.
    g_peer->LeaveNetworkGame();
    g_peer->m_playerListChanged = 0;
    g_peer->m_ownSlot = 0;
    g_peer->m_ownPlayerNumber = 0;
    ConnectToHost(nullptr);
}

}  // namespace

// Both values must be equal, so a host with a newer build is refused just like one with an older
// build.
bool IsHostVersionAccepted(const SVersionRecord& own, const SVersionRecord& host) {
    return host.checksum == own.checksum && host.build == own.build;
}

// ---- Page 4 ------------------------------------------------------------------------------------------------

CFrontEndConnection::CFrontEndConnection() : CFrontEndPageBase(CNewFrontEnd::kConnectionPage, kBackground) {
    // The name is read first because the edit box below is filled from it.
    m_name = g_settings ? g_settings->GetPlayerName() : std::string();
    m_tcpIpButton = MakeConnectionButton("FECONNBTN_TCPIP", 0, 105);
    m_backButton = MakeConnectionButton("FEBTN_BACK", 1, 14);
    // The box takes the row after the two buttons, 350 + 2 * 40 = 430. The TCP/IP page has three
    // buttons and so uses 470.
    m_nameBox = MakeTitledBox("FECONN_ENTERNAME", g_font14Bold, CVideo::MapColour(0, 0, 0), PageTop() + 430);
    m_nameEdit = MakeEditBox(*m_nameBox, kNameLength, m_name);
    QueueHoverEvent();
}

CFrontEndConnection::~CFrontEndConnection() = default;

void CFrontEndConnection::TakeName() {
    // Keeps at most 63 characters, one less than kNameLength; an empty field gives an empty name.
    // Without settings the name lives only in this page.
    m_name = m_nameEdit->GetText().substr(0, kNameLength - 1);
    if (!g_settings) return;
    g_settings->SetPlayerName(m_name);
    g_settings->Save();
}

int CFrontEndConnection::HandleEvent(CVQEvent* event) {
    // Whatever the base class answers, apart from kEventNotHandled, becomes kEventConsumed, so the
    // base handling alone cannot close this page.
    if (CFrontEndPageBase::HandleEvent(event) != kEventNotHandled) return kEventConsumed;
    if (!event) return kEventNotHandled;
    // The edit box comes before the buttons, so an event it takes does not reach them or their hot
    // keys.
    const int edited = m_nameEdit->HandleEvent(event);
    if (edited != kEventNotHandled) {
        if (m_nameEdit->IsEntered()) {
            // The entered flag is cleared so that one entry is acted on once. The settings are not
            // touched until TakeName runs.
            m_nameEdit->ClearEntered();
            m_name = m_nameEdit->GetText().substr(0, kNameLength - 1);
        }
        return edited;
    }
    for (CVQBtn* button : {m_tcpIpButton.get(), m_backButton.get()}) {
        // The button's own answer is ignored; WasClicked alone decides whether the page is left.
        button->HandleEvent(event);
        if (!button->WasClicked()) continue;
        if (button == m_tcpIpButton.get())
            m_nextPage = CNewFrontEnd::kTcpIpPage;
        else
            m_forward = 0;
        TakeName();
        return kEventHandledDelete;
    }
    return kEventNotHandled;
}

int CFrontEndConnection::Draw(int) {
    CFrontEndPageBase::Draw(0);
    if (g_backBuffer) DrawBoxAndButtons(*m_nameBox, *m_nameEdit, {m_tcpIpButton.get(), m_backButton.get()});
    return 0;
}

// ---- Page 6 ------------------------------------------------------------------------------------------------

CFrontEndTcpIp::CFrontEndTcpIp() : CFrontEndPageBase(CNewFrontEnd::kTcpIpPage, kBackground) {
    m_hostButton = MakeConnectionButton("FETCPIPXBTN_HOST", 0, 104);
    m_joinButton = MakeConnectionButton("FETCPIPXBTN_JOIN", 1, 106);
    m_backButton = MakeConnectionButton("FEBTN_BACK", 2, 14);
    m_addressBox = MakeTitledBox("FETCPIPX_IPADDRESS", g_font20Bold, CVideo::MapColour(255, 255, 255),
                                 PageTop() + 470);
    m_addressEdit = MakeEditBox(*m_addressBox, kAddressLength, g_settings ? g_settings->GetNetworkAddress() : "");
    // Joining needs an address, so the button starts disabled when none is stored. HandleEvent
    // keeps this state up to date.
    if (m_addressEdit->GetText().empty()) m_joinButton->Disable();
    // Opening this page, also on the way back from a lobby, ends any earlier network game before
    // Host or Join can run.
    ResetPeer();
}

CFrontEndTcpIp::~CFrontEndTcpIp() = default;

// Changes the settings in memory only. Join saves them itself, and on the way back CNewFrontEnd
// saves them.
void CFrontEndTcpIp::StoreAddress() const {
    if (g_settings) g_settings->SetNetworkAddress(m_addressEdit->GetText());
}

int CFrontEndTcpIp::HandleEvent(CVQEvent* event) {
    if (CFrontEndPageBase::HandleEvent(event) != kEventNotHandled) return kEventConsumed;
    if (!event) return kEventNotHandled;
    for (CVQBtn* button : {m_hostButton.get(), m_joinButton.get(), m_backButton.get()}) {
        button->HandleEvent(event);
        if (!button->WasClicked()) continue;
        // Host and Join decide whether the page closes: after a failure they answer
        // kEventConsumed, and the page stays open for another try.
        if (button == m_hostButton.get()) return Host();
        if (button == m_joinButton.get()) return Join();
        StoreAddress();
        m_forward = 0;
        return kEventHandledDelete;
    }
    const int edited = m_addressEdit->HandleEvent(event);
    if (edited != kEventNotHandled) {
        if (m_addressEdit->IsEntered()) {
            m_addressEdit->ClearEntered();
            StoreAddress();
        }
        return edited;
    }
    // Reached only by events that neither the base class, a clicked button nor the edit box has
    // answered, so the Join button follows the text at the next such event.
    if (m_addressEdit->GetText().empty())
        m_joinButton->Disable();
    else
        m_joinButton->Enable();
    return kEventNotHandled;
}

int CFrontEndTcpIp::Host() {
    if (!g_peer) return kEventConsumed;
    const std::string name = g_settings ? g_settings->GetPlayerName() : std::string();
    // The address is stored and the next page chosen only once the host has started, so a failure
    // leaves both unchanged.
    if (!g_peer->StartHost(name, g_lobbyPort)) {
        // Another program holds the port: there is no game to go on with.
        ShowConnectionFailure(g_text.Lookup("FETCP_HOSTFAILTEXT"));
        return kEventConsumed;
    }
    g_peer->m_playerListChanged = 0;
    StoreAddress();
    m_nextPage = CNewFrontEnd::kHostLobbyPage;
    return kEventHandledDelete;
}

int CFrontEndTcpIp::Join() {
    if (!g_peer) return kEventConsumed;
    // The address is saved before the attempt, so it is kept even when the connection fails.
    StoreAddress();
    if (g_settings) g_settings->Save();
    const std::string address = m_addressEdit->GetText();
    ResetPeer();
    ConnectToHost(address.c_str(), g_lobbyPort);
    // The version record arrives through the network, which is pumped here because this loop
    // blocks the page's event handling. The loop ends as soon as the record is there; otherwise it
    // sleeps 251 times 10 ms, about 2.5 seconds in all, before giving up.
    for (int wait = 0; wait < kVersionWaits && !g_peer->HasRemoteVersion(); ++wait) {
        g_peer->PumpNetwork();
        // The window stays alive while the page waits.
        PumpWindowsMessage();
        std::this_thread::sleep_for(std::chrono::milliseconds(kVersionWaitMs));
    }
    if (!g_peer->HasRemoteVersion()) {
        // The unanswered connection attempt is dropped before the message is shown, so the next
        // try does not start on top of it.
        ResetPeer();
        ShowConnectionFailure(FormatText(g_text.Lookup("FETCP_FAILTEXT"), address));
        return kEventConsumed;
    }
    if (!IsHostVersionAccepted(GetVersionRecord(), g_peer->GetRemoteVersion())) {
        ShowConnectionFailure(g_text.Lookup("EN_WRONG_VERSION"));
        return kEventConsumed;
    }
    // The peer takes on its client state, with m_host 0, fresh slots and the joined flag set,
    // before the hello announces the player's name to the host.
    g_peer->m_networkGame = 1;
    g_peer->m_host = 0;
    g_peer->ResetPlayerSlots();
    g_peer->m_joined = 1;
    g_peer->m_playerListChanged = 0;
    g_peer->SendHello(g_settings ? g_settings->GetPlayerName() : std::string());
    m_nextPage = CNewFrontEnd::kClientLobbyPage;
    return kEventHandledDelete;
}

int CFrontEndTcpIp::Draw(int) {
    CFrontEndPageBase::Draw(0);
    if (g_backBuffer)
        DrawBoxAndButtons(*m_addressBox, *m_addressEdit, {m_hostButton.get(), m_joinButton.get(), m_backButton.get()});
    return 0;
}
