// CChat, the player's chat entry line: the text typed, the audience it goes to (0 everyone,
// 1 the same country, 2 allies, 3 enemies, 4 chosen players) and which player slots receive
// it. The interface sends the line once it is entered (CInterface::HandleChatInput); typing,
// the audience buttons and the marks come with the chat window.
#pragma once

#include "core/VQObj.h"
#include "events/net/Peer2Peer.h"

#include <array>
#include <cstdint>
#include <string>

class CChat : public CVQObj {
public:
    // 1 when the line was closed without sending; 0 when the event is not the line's.
    int HandleEvent(CVQEvent* event) override { return event ? m_answer : kEventNotHandled; }
    bool IsEntered() const { return m_entered != 0; }

    std::string m_text;
    int m_audience = 0;
    uint8_t m_entered = 0;
    int m_answer = kEventNotHandled;
    // Whether the history strip was shown when the line opened; it is shown so again after.
    uint8_t m_historyWasShown = 0;
    std::array<uint8_t, kMaxPlayers> m_recipients{};  // one mark per player slot
};
