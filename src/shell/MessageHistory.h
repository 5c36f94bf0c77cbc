// The message history window g_messageHistory: the list of the game's past messages, deleted by
// shutdown. The in-game shell completes it.
#pragma once

#include "core/VQObj.h"

#include <cstdint>

class CMessageHistory : public CDrawable {
public:
    // The strip's list is open (not only its tab).
    bool IsShown() const { return m_shown != 0; }
    void SetShown(bool shown) { m_shown = shown ? 1 : 0; }

private:
    uint8_t m_shown = 0;
};

// Null while no history window exists.
extern CMessageHistory* g_messageHistory;
