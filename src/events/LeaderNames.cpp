/*
 * Both bodies are empty, so calling either changes no state.
 */
#include "events/LeaderNames.h"

void LoadRandomLeaderNames() {}

void FreeRandomLeaderNames() {}
