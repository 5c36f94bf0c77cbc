/*
 * Creates and destroys the one global notifier list, registering it for drawing.
 */
#include "shell/PlayerInfoList.h"

CPlayerInfoList* g_playerInfoList = nullptr;

void CreatePlayerInfoList() {
    DeletePlayerInfoList();
    g_playerInfoList = new CPlayerInfoList;
    if (g_displayList) g_displayList->Add(g_playerInfoList, kPlayerInfoListDepth, 0);
}

void DeletePlayerInfoList() {
    if (!g_playerInfoList) return;
    // Unlinked before the delete, so the display list keeps no dangling pointer.
    if (g_displayList) g_displayList->RemoveDrawable(g_playerInfoList);
    delete g_playerInfoList;
    g_playerInfoList = nullptr;
}
