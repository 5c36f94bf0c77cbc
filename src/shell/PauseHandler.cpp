#include "shell/PauseHandler.h"

#include "core/GameClock.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/InterfaceButton.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/net/Network.h"
#include "shell/Player.h"
#include "shell/PlayerInfoTimer.h"

#include <algorithm>

namespace {

constexpr int kPauseButton = 56;
constexpr int kTimeoutY = 46;
constexpr int kTextRight = 780;
constexpr int kTextY = 50;
constexpr int kCountryX = 280;
constexpr int kTimeoutBoxWidth = 256;

bool InNetworkGame() { return g_network && g_network->IsNetworkGame(); }

int LocalPlayerNumber() { return g_network ? g_network->GetLocalPlayerNumber() : 0; }

// The number a client gives every event that reaches it: all come from the host.
constexpr int kHostSender = 0;

int32_t PayloadPlayer(CVQEvent& event) {
    CVQPauseEventData record;
    return DecodeRecord(event.GetData(), record) ? record.value : -1;
}

// Due at once.
void PushLocalPauseEvent(int type, int32_t player) { g_scheduler.Push(MakePauseEvent(type, player), true); }

}  // namespace

std::unique_ptr<CVQEvent> MakePauseEvent(int type, int32_t player) {
    CVQPauseEventData record;
    record.header.type = static_cast<uint16_t>(type);
    record.header.addressee = g_everyoneID;
    record.value = player;
    auto event = std::make_unique<CVQPauseEvent>(record);
    event->SetSend(false);
    event->SetRunLocally(true);
    return event;
}

CVQPauseHandler::CVQPauseHandler(CVQPlayer* player) : m_player(player) {}

CVQPauseHandler::~CVQPauseHandler() = default;

int CVQPauseHandler::SecondsLeft() const {
    if (!m_countdown) return 0;
    return (m_countdown->GetExpiry() - GetRawTicks()) / CPlayerInfoTimer::kTicksPerUnit;
}

int CVQPauseHandler::PausingCountry() const {
    const SPlayerSlot* slots = g_network ? g_network->GetPlayerSlots() : nullptr;
    if (!slots) return -1;
    const int count = std::clamp(g_network->GetPlayerCount(), 0, kMaxPlayers);
    for (int i = 0; i < count; ++i)
        if (slots[i].playerNumber == m_pausingPlayer) return slots[i].country;
    return -1;
}

int CVQPauseHandler::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const int type = event->GetType();
    if (type == _CVQEVT_UNPAUSE_) return HandleUnpause(event);
    if (m_paused) return HandlePausedEvent(event);
    if (type == _CVQEVT_PAUSEADD_) {
        if (PayloadPlayer(*event) != LocalPlayerNumber()) return kEventNotHandled;
        if (CVQInterfaceBaseBtn* button = m_player ? GetInterfaceButton(*m_player->m_buttonTable, kPauseButton) : nullptr) {
            button->Enable();
            SetPauseButtonTexts(button, "Pause Available");
        }
        return kEventConsumed;
    }
    if (type == _CVQEVT_PAUSE_) {
        StartPause(PayloadPlayer(*event));
        return kEventConsumed;
    }
    return kEventNotHandled;
}

// The host's countdown alone decides when a network pause ends, so its unpause, sent to every
// machine, lifts the pause on a client; there an unpause of the client's own making does too (the
// tutorial's). A client's unpause never reaches another machine: the host refuses it. Once
// lifted, the pause button is given back on every machine, since anyone may pause again.
int CVQPauseHandler::HandleUnpause(CVQEvent* event) {
    const bool fromHost = IsNetworkClient() && event->GetSenderPlayer() == kHostSender;
    if (!m_paused || !(event->IsLocal() || fromHost)) return kEventConsumed;
    m_paused = 0;
    if (g_gameClock) g_gameClock->TryStart();
    m_countdown.reset();
    if (InNetworkGame()) PushLocalPauseEvent(_CVQEVT_PAUSEADD_, LocalPlayerNumber());
    return kEventConsumed;
}

void CVQPauseHandler::StartPause(int player) {
    m_pausingPlayer = player;
    if (InNetworkGame()) {
        if (CVQInterfaceBaseBtn* button = m_player ? GetInterfaceButton(*m_player->m_buttonTable, kPauseButton) : nullptr)
            SetPauseButtonTexts(button, g_text.Lookup("NOPAUSE"));
        // Expired at once: the first step of the pause holds the clock.
        m_countdown = std::make_unique<CPlayerInfoTimer>(0, 0);
        m_paused = 1;
        m_starting = 1;
        return;
    }
    SetText(g_text.Lookup("PAUSE"));
    m_starting = 0;
    m_paused = 1;
    m_countdown.reset();
    if (g_gameClock) g_gameClock->Hold();
}

int CVQPauseHandler::HandlePausedEvent(CVQEvent* event) {
    if (event->GetType() == _CVQEVT_PAUSE_) {
        // The pausing player, or anyone once the countdown is over. Each machine starts its
        // countdown at its own first frame of the pause, so only the host decides, for everyone:
        // a client waits for the host's unpause.
        if (IsNetworkClient()) return kEventConsumed;
        if (PayloadPlayer(*event) == m_pausingPlayer || !m_countdown) {
            std::unique_ptr<CVQEvent> unpause = MakePauseEvent(_CVQEVT_UNPAUSE_, LocalPlayerNumber());
            unpause->SetSend(InNetworkGame());
            g_scheduler.Push(std::move(unpause), true);
        }
        return kEventConsumed;
    }
    if (m_starting)
        StepStartingPause();
    else
        StepCountdown();
    return kEventNotHandled;
}

void CVQPauseHandler::StepStartingPause() {
    if (!m_countdown || !m_countdown->HasExpired()) return;
    m_countdown.reset();
    m_starting = 0;
    if (g_gameClock) g_gameClock->Hold();
    if (m_player && PausingCountry() == m_player->GetIndex()) SetText(g_text.Lookup("PAUSE"));
    m_countdown = std::make_unique<CPlayerInfoTimer>(kCountdownUnits, 0);
}

void CVQPauseHandler::StepCountdown() {
    if (!m_countdown) return;
    if (!m_countdown->HasExpired()) {
        SetText(FormatText(g_text.Lookup("PAUSEREMOVAL"), SecondsLeft()));
        return;
    }
    SetText(g_text.Lookup("PAUSE"));
    m_countdown.reset();
}

int CVQPauseHandler::Draw(int) {
    if (!g_backBuffer) return 0;
    if (!m_paused && !(m_player && m_player->IsPaused())) return 0;
    CFont* font = GetWidgetFont("eurostilecond14bold.bmp");
    if (!font) return 0;
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    if (m_starting && m_countdown) {
        const std::string timeout = FormatText(g_text.Lookup("PAUSETIMEOUT"), SecondsLeft());
        font->DrawCentredShadowed(timeout.c_str(), (g_backBuffer->GetWidth() - kTimeoutBoxWidth) / 2, kTimeoutY,
                                  g_backBuffer, white, nullptr);
        return 0;
    }
    if (!m_text.empty()) font->DrawRightAlignedShadowed(m_text.c_str(), kTextRight, kTextY, g_backBuffer, white, nullptr);
    if (!g_network || g_network->GetPlayerCount() <= 1) return 0;
    const CVQCountry* country = GetCountry(PausingCountry());
    if (!country || !*country->GetName()) return 0;
    const std::string name = FormatText("(%s)", country->GetName());
    font->DrawCentred(name.c_str(), kCountryX, kTextY, g_backBuffer, white, nullptr);
    return 0;
}
