// CNewFrontEnd, the front end g_frontEnd: the pages shown instead of a game (main menu, options,
// lobbies ...). While it is active it receives the game-wide events.
#pragma once

#include "core/VQObj.h"

#include <cstdint>
#include <memory>

class CFrontEndPageBase;

class CNewFrontEnd : public CVQObj {
public:
    static constexpr int kNoPage = -1;
    static constexpr int kClientLobbyPage = 7;
    static constexpr int kHostLobbyPage = 8;

    CNewFrontEnd();
    ~CNewFrontEnd() override;

    // The game-wide events while the front end is active or no world is set up; the current
    // page answers them.
    int HandleEvent(CVQEvent* event) override;

    bool IsActive() const { return m_active != 0; }
    void SetActive(bool active) { m_active = active ? 1 : 0; }
    // The current page's id; kNoPage in a game.
    int GetCurrentPageId() const { return m_pageId; }
    // Makes the page current (null: none) and answers the one it replaces.
    std::unique_ptr<CFrontEndPageBase> SetCurrentPage(std::unique_ptr<CFrontEndPageBase> page);
    CFrontEndPageBase* GetCurrentPage() const { return m_page.get(); }

private:
    uint8_t m_active = 0;
    int m_pageId = kNoPage;
    std::unique_ptr<CFrontEndPageBase> m_page;
};

extern CNewFrontEnd* g_frontEnd;

// The front end exists and is active.
bool IsFrontEndActive();
