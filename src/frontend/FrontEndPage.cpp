#include "frontend/FrontEndPage.h"

#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"

#include <algorithm>

int CFrontEndPageBase::HandleEvent(CVQEvent* event) {
    if (!event || event->GetType() != _CVQEVT_PLAYER_DATA_ || !g_peer) return kEventNotHandled;
    CVQSendPlayerEventData record;
    // The slot index comes from a packet: one outside the table names no slot.
    if (!DecodeRecord(event->GetData(), record) || record.slot < 0 || record.slot >= kMaxPlayers)
        return kEventConsumed;
    SPlayerSlot& slot = g_peer->m_slots[record.slot];
    slot.playerNumber = record.playerNumber;
    slot.firstValue = record.firstValue;
    slot.name = record.name;
    slot.hasName = true;
    slot.secondValue = record.secondValue;
    slot.country = record.country;
    slot.guid = record.guid;
    slot.left = 0;
    slot.ready = 0;
    slot.started = 0;
    slot.filled = 1;
    if (record.playerCount > g_peer->m_playerCount) g_peer->m_playerCount = std::min(record.playerCount, kMaxPlayers);
    g_peer->FindOwnSlot();
    return kEventConsumed;
}
