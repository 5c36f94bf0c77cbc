// CNewFrontEnd, the front end g_frontEnd: the pages shown instead of a game (main menu, options,
// lobbies ...). While it is active it receives the game-wide events.
#pragma once

#include "core/VQObj.h"

#include <cstdint>

class CNewFrontEnd : public CVQObj {
public:
    static constexpr int kNoPage = -1;
    static constexpr int kClientLobbyPage = 7;
    static constexpr int kHostLobbyPage = 8;

    CNewFrontEnd() = default;

    // The game-wide events while the front end is active or no world is set up.
    int HandleEvent(CVQEvent* event) override;

    bool IsActive() const { return m_active != 0; }
    void SetActive(bool active) { m_active = active ? 1 : 0; }
    // The current page's id; kNoPage in a game.
    int GetCurrentPageId() const { return m_pageId; }

private:
    uint8_t m_active = 0;
    int m_pageId = kNoPage;
};

extern CNewFrontEnd* g_frontEnd;

// The front end exists and is active.
bool IsFrontEndActive();
