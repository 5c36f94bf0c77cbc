/*
 * Carries out events on the local machine by decoding each one's record and acting on the clock,
 * the scheduler, the network slots or the interface. HandleEvent picks the handler by event type
 * and reports the event as not handled in every case, so the answer says nothing about whether
 * work was done.
 */
#include "events/Client.h"

#include "core/GameClock.h"
#include "core/Text.h"
#include "core/VQObj.h"
#include "engine/widgets/GenericButton.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "scripted/GameEvent.h"
#include "shell/EndBox.h"
#include "shell/Interface.h"
#include "shell/Player.h"

#include <algorithm>

namespace {

constexpr int kEndBoxHotKey = 13;  // Return

}  // namespace

CVQClient* g_client = nullptr;
CVQID g_winnerID;

CVQClient::CVQClient() {
    ClearID();
    SetID(g_clientID);
}

int CVQClient::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    switch (event->GetType()) {
        case _CVQEVT_EXECUTE_EVENT_:
            if (g_gameEventServer) g_gameEventServer->HandleExecuteEvent(event);
            break;
        case _CVQEVT_WE_HAVE_A_WINNER_: OnWinner(*event); break;
        case _CVQEVT_TIMER_DATE_: OnDateStep(*event); break;
        case _CVQEVT_PING_: OnPing(*event); break;
        default: break;
    }
    return kEventNotHandled;
}

void CVQClient::OnWinner(CVQEvent& event) {
    CVQVictoryEventData record;
    DecodeRecord(event.GetData(), record);
    m_gameEndKind = record.secondValue;
    g_winnerID = record.winner;
    const int country = g_player ? g_player->GetIndex() : -1;
    if (!record.winner.IsNull()) {
        g_scheduler.Push(std::make_unique<CVQWinnerEvent>(country), true);
        return;
    }
    // No winner: the game stands and the end box tells the player; its button, on Return too,
    // is the way out.
    if (g_gameClock) g_gameClock->Hold();
    auto box = std::make_unique<CEndBox>(country, record.firstValue);
    box->SetText();
    box->Fill();  // into the interface's windows, which own it from then on
    const char* caption = g_text.Lookup("END_BUTTON");
    auto button = std::make_unique<CVQGenericButton>(caption, 0, 0, 0);
    button->Build(caption, GetWidgetFont("eurostilecond14bold.bmp"), 0);
    button->SetHotKey(kEndBoxHotKey);
    box->SetButton(std::move(button));
    // Once the interface's windows own the box, keeping it here too would delete it twice. Without
    // an interface the box is deleted on return.
    if (g_interface) box.release();
}

void CVQClient::OnDateStep(CVQEvent& event) {
    CVQTimeData record;
    DecodeRecord(event.GetData(), record);
    m_lastRandomValue = record.randomValue;
    // The count comes from a packet: a step of many hours would stall every peer.
    const int hours = std::min(record.hours, kMaxHoursPerDateStep);
    for (int i = 0; i < hours; ++i) {
        // The clock moves first, so whoever receives the hour event already sees the new hour.
        // Each hour of the step carries the same random value.
        if (g_gameClock) g_gameClock->AdvanceHour();
        CVQTimeEvent hour(_CVQEVT_TIMER_HOUR_, g_everyoneID, hours, record.randomValue);
        hour.Process();
    }
}

void CVQClient::OnPing(CVQEvent& event) {
    CVQIntData record;
    DecodeRecord(event.GetData(), record);
    // The value is used as an index into the slots, so it must pass both the current player count
    // and the fixed maximum.
    if (!g_peer || record.value < 0 || record.value >= g_peer->m_playerCount || record.value >= kMaxPlayers) return;
    g_peer->m_slots[record.value].lag = 0;
}
