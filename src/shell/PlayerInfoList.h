// The player's notifier list: the short notices drawn over the game, kept in the display list at
// depth 3000 for the whole run. The in-game shell completes the notices.
#pragma once

#include "engine/draw/DisplayList.h"

constexpr int kPlayerInfoListDepth = 3000;

class CPlayerInfoList : public CSpriteList {};

extern CPlayerInfoList* g_playerInfoList;

// Makes the list and adds it to the display list (start-up, once).
void CreatePlayerInfoList();
// Takes the list out of the display list and deletes it (shutdown).
void DeletePlayerInfoList();
