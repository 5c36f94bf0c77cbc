// The message history window g_messageHistory: the list of the game's past messages, deleted by
// shutdown. The in-game shell completes it.
#pragma once

#include "core/VQObj.h"

class CMessageHistory : public CDrawable {};

// Null while no history window exists.
extern CMessageHistory* g_messageHistory;
