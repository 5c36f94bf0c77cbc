// The counter behind NextAIAgentIdentity, for the saved game that gives a loaded game's agents
// their identities back.
#pragma once

#include <cstdint>

// The last id given to an agent; a loaded game's agents number on from the saved one.
int32_t GetLastAIAgentId();
void SetLastAIAgentId(int32_t last);
