/*
 * Shows the players whose machines have fallen behind in a network game and lets the user save and
 * quit, drop them or wait on. Fill builds the window, copies the slots of the lagging players,
 * joins the interface's window list and holds the clock; the destructor lets the clock run again.
 * HandleEvent ends the window by answering kEventHandledDelete, after a button or once IsStale
 * finds that the player count or the network game has changed. The copies in m_lagging serve as a
 * list of player numbers, through which the live slots are found again.
 */
#include "shell/LagMessage.h"

#include "core/GameClock.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "engine/draw/Font.h"
#include "engine/MainLoop.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "persistence/Game.h"
#include "rules/Global.h"
#include "shell/EndBox.h"
#include "shell/Interface.h"

#include <algorithm>

namespace {

constexpr int kFrameType = 16;
constexpr int kRowHeight = 16;
constexpr int kExtraHeight = 106;
constexpr int kListX = 20;
constexpr int kListY = 34;
constexpr int kListWidth = 20;
constexpr int kButtonGap = 16;
constexpr int kHeaderY = 8;
constexpr int kMarkRight = 140;
constexpr int kNameX = 56;
constexpr const char* kMark = "!!!!!!";

int SlotCount() { return g_network ? std::clamp(g_network->GetPlayerCount(), 0, kMaxPlayers) : 0; }

SPlayerSlot* Slots() { return g_network ? g_network->GetPlayerSlots() : nullptr; }

// The slot among the first `count` that holds the player number; null when none does.
SPlayerSlot* FindSlot(int count, int playerNumber) {
    SPlayerSlot* slots = Slots();
    if (!slots) return nullptr;
    // Bounded by kMaxPlayers as well, whatever count the caller passes.
    for (int i = 0; i < std::min(count, kMaxPlayers); ++i)
        if (slots[i].playerNumber == playerNumber) return &slots[i];
    return nullptr;
}

std::unique_ptr<CVQGenericButton> MakeButton(const char* key, CFont* font) {
    const char* text = g_text.Lookup(key);
    auto button = std::make_unique<CVQGenericButton>(text, 0, 0, 0);
    button->Build(text, font, 0);
    return button;
}

// True when the button took the event in any way, such as a press that is not yet a click. Callers
// must ask WasClicked before they act.
bool Clicked(CVQGenericButton& button, CVQEvent* event, int& answer) {
    answer = button.HandleEvent(event);
    return answer != kEventNotHandled;
}

}  // namespace

// ---- A row

CLagEntry::CLagEntry(int country, const std::string* name, CFont* font)
    : m_font(font), m_country(country), m_name(name ? *name : std::string()) {}

int CLagEntry::Draw(int) {
    CImage* target = GetTarget();
    if (!m_font || !target) return 0;
    // The marks end at x + 140 on the row's top line, and the name starts at x + 56 one font cell
    // lower, so a row needs room for two lines.
    m_font->DrawRightAlignedShadowed(kMark, GetX() + kMarkRight, GetY(), target, CVideo::MapColour(255, 0, 0), nullptr);
    m_font->DrawLeftShadowed(m_name.c_str(), GetX() + kNameX, GetY() + m_font->GetCellHeight(), target,
                             CVideo::MapColour(208, 232, 248), nullptr);
    return 0;
}

// ---- The window

CLagMessage::CLagMessage() = default;

// The clock runs again unless the game has not begun (the start box starts it then).
CLagMessage::~CLagMessage() {
    if (g_lagMessage == this) g_lagMessage = nullptr;
    if (g_gameClock && g_global && g_gameClock->GetDate() > g_global->GetStartDate()) g_gameClock->TryStart();
}

void CLagMessage::Fill() {
    m_headerFont = GetWidgetFont("eurostilecond18bold.bmp");
    m_slotCount = SlotCount();
    m_laggingCount = 0;
    m_header = g_text.Lookup("PLAYERLAG_HEADER");
    CFont* buttonFont = GetWidgetFont("eurostilecond14bold.bmp");
    m_drop = MakeButton("BTN_DROPCONT", buttonFont);
    m_saveQuit = MakeButton("BTN_SAVEQUIT", buttonFont);
    m_continue = MakeButton("HOST_DROP_MSG_CLIENT_BTN2", buttonFont);
    // Dropping starts out barred; HandleEvent allows it on the host once kDropDelayTicks have
    // passed.
    m_drop->Disable();
    // The buttons are made before the frame because their heights go into its height. The list and
    // its rows come after, since they draw into the window's picture.
    SetFrame(nullptr, kFrameType, kWidth,
             FrameHeight(m_slotCount, m_saveQuit->GetFrameHeight() + m_drop->GetFrameHeight() + m_continue->GetFrameHeight()));
    m_list = std::make_unique<CNewListBox>(kListWidth, m_slotCount * kRowHeight - kRowHeight, 0);
    m_list->SetTargetImage(GetPicture());
    m_list->SetPosition(kListX, kListY);
    const int ticks = g_gameClock ? g_gameClock->GetTicks() - g_gameClock->GetLastFrameTicks() : 0;
    const int own = g_network ? g_network->GetLocalPlayerNumber() : -1;
    SPlayerSlot* slots = Slots();
    for (int i = 0; slots && i < m_slotCount; ++i) {
        SPlayerSlot& slot = slots[i];
        if (slot.playerNumber == own || slot.left) continue;
        // The time since the last frame is added to the live slot first, so a player who passes
        // kListedLag just now is listed too. The local player and those who have left are skipped
        // and gain no lag.
        slot.lag += ticks;
        if (slot.lag >= kListedLag) m_lagging[static_cast<size_t>(m_laggingCount++)] = slot;
    }
    CFont* rowFont = GetWidgetFont("eurostilecond14.bmp");
    for (int i = 0; i < m_laggingCount; ++i) {
        const SPlayerSlot& record = m_lagging[static_cast<size_t>(i)];
        auto* row = new CLagEntry(record.country, record.hasName ? &record.name : nullptr, rowFont);
        row->SetTarget(GetPicture());
        m_list->AddTail(row);
    }
    // A list box shows nothing until it is told where its view starts.
    m_list->ScrollToFraction(0.0f);
    // From here the list draws the window and feeds it events, so everything HandleEvent and Draw
    // use has to be built by now.
    if (g_interface) g_interface->GetWindowList().AddTail(this);
    if (g_gameClock) g_gameClock->Hold();
    m_saveRequested = 0;
    m_waitedTicks = 0;
}

// Sixteen rows a player plus the header's and the buttons' room; but never so low that the
// buttons, stacked from the bottom, reach into the list: with few players the three buttons
// would cover the header and the listed names (a row draws its name a line below its top).
int CLagMessage::FrameHeight(int slotCount, int buttonsHeight) {
    const int listBottom = kListY + std::max(slotCount * kRowHeight - kRowHeight, CLagEntry::kHeight);
    // Four gaps: under the list, between the three buttons, and below the lowest one, as
    // PlaceButtons spaces them.
    const int needed = listBottom + 4 * kButtonGap + buttonsHeight;
    // The frame keeps whole tiles, cut down: ask for the next whole tile.
    const int neededInTiles = (needed + kFrameType - 1) / kFrameType * kFrameType;
    return std::max(slotCount * kRowHeight + kExtraHeight, neededInTiles);
}

// From the bottom up: save and quit, drop, continue; each centred.
void CLagMessage::PlaceButtons(bool draw) {
    if (!m_saveQuit || !m_drop || !m_continue) return;
    // In a window 240 high with buttons 24 high, save and quit gets top 200, drop 160 and continue
    // 120. With draw false the buttons are only placed, so that clicks are tested against the
    // right spots.
    int bottom = GetHeight() - kButtonGap;
    for (CVQGenericButton* button : {m_saveQuit.get(), m_drop.get(), m_continue.get()}) {
        const int top = bottom - button->GetFrameHeight();
        PlaceWindowButton(*this, *button, (GetWidth() - button->GetFrameWidth()) / 2, top, draw);
        bottom = top - kButtonGap;
    }
}

void CLagMessage::ResetLagCounters() {
    // Starts the count afresh, or the same players would be listed again as soon as the window is
    // next filled. A player whose slot is gone is passed over.
    for (int i = 0; i < m_laggingCount; ++i)
        if (SPlayerSlot* slot = FindSlot(m_slotCount, m_lagging[static_cast<size_t>(i)].playerNumber)) slot->lag = 0;
}

bool CLagMessage::IsStale() const {
    return !m_active || !g_network || !g_network->IsNetworkGame() || SlotCount() != m_slotCount;
}

void CLagMessage::DropLaggingPlayers() {
    const int own = g_network ? g_network->GetLocalPlayerNumber() : -1;
    for (int i = 0; i < m_laggingCount; ++i) {
        const int player = m_lagging[static_cast<size_t>(i)].playerNumber;
        if (player == own) continue;
        // Marked here as every machine marks it when the notice arrives.
        SPlayerSlot* slot = FindSlot(m_slotCount, player);
        // The notice goes out even when no slot is found, with 0 as the connection. Otherwise the
        // slot is marked as left first, which keeps Fill from listing that player again.
        uint32_t connection = 0;
        if (slot) {
            connection = static_cast<uint32_t>(slot->guid);
            slot->ready = 0;
            slot->left = 1;
        }
        BroadcastPlayerLeft(player, connection);
    }
}

int CLagMessage::HandleEvent(CVQEvent* event) {
    // No button means that Fill has not run, and there is nothing to answer with yet.
    if (!event || !m_saveQuit) return kEventNotHandled;
    PlaceButtons(false);
    if (event->GetType() == _CVQEVT_TICK_ANIMATIONS_) {
        if (const auto* tick = dynamic_cast<const CVQAnimTickEvent*>(event)) m_waitedTicks += tick->GetTicks();
        if (m_waitedTicks >= kDropDelayTicks) {
            // Checked at each tick after the wait, so the button follows a change of host.
            if (g_peer && g_peer->m_host)
                m_drop->Enable();
            else
                m_drop->Disable();
        }
    }
    // Tested before the buttons, so a click cannot act on a list that no longer matches the
    // players.
    if (IsStale()) {
        ResetLagCounters();
        return kEventHandledDelete;
    }
    // Reached at the first event after the save was requested, not in the same call. The winner
    // event, marked for sending and for running locally, then goes to the scheduler and the window
    // closes.
    if (m_saveRequested) {
        auto winner = std::make_unique<CVQWinnerEvent>(-1);
        winner->SetSend(true);
        winner->SetRunLocally(true);
        g_scheduler.Push(std::move(winner), true);
        return kEventHandledDelete;
    }
    int answer = kEventNotHandled;
    if (Clicked(*m_saveQuit, event, answer)) {
        if (m_saveQuit->WasClicked()) {
            const int year = g_gameClock ? g_gameClock->GetDate().GetYear() : 0;
            if (g_game) {
                // The year names the file, as in "playerdrop1850.vqg", so a second save in the
                // same year gets the same name. Without a clock the year is 0.
                g_game->SetPath(FormatText("scenarios\\save games\\playerdrop%d.vqg", year).c_str());
                g_game->RequestSave();
            }
            m_saveRequested = 1;
        }
        return kEventConsumed;
    }
    if (Clicked(*m_drop, event, answer)) {
        if (!m_drop->WasClicked()) return kEventConsumed;
        DropLaggingPlayers();
        ResetLagCounters();
        return kEventHandledDelete;
    }
    if (Clicked(*m_continue, event, answer)) {
        if (!m_continue->WasClicked()) return kEventConsumed;
        // Waiting on leaves the players in the game; they must gather kListedLag anew before they
        // are listed again.
        ResetLagCounters();
        return kEventHandledDelete;
    }
    return CWindow::HandleEvent(event);
}

int CLagMessage::Draw(int layer) {
    PlaceButtons(false);
    // A stale window draws nothing and stays in the list until HandleEvent gets its next event and
    // asks for the deletion.
    if (IsStale()) return 0;
    Layout();
    if (m_headerFont && GetPicture())
        m_headerFont->DrawCentredShadowed(m_header.c_str(), GetWidth() / 2, kHeaderY, GetPicture(),
                                          CVideo::MapColour(255, 255, 255), nullptr);
    if (m_list) m_list->Draw(0);
    PlaceButtons(true);
    // Comes last, when the header, rows and buttons have been drawn for this frame.
    CWindow::Draw(layer);
    return 0;
}
