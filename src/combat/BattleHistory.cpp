#include "combat/BattleHistory.h"

CBattleHistory* g_battleHistory = nullptr;
