// CNewFrontEnd, the front end g_frontEnd: the pages shown instead of a game (main menu, options,
// lobbies ...). While it is active it receives the game-wide events, and the main loop runs
// front-end frames that draw its current page. Until the pages exist, page 0 is a stand-in
// main page that shows the loading picture and waits for the window to close.
#pragma once

#include "core/VQObj.h"

#include <cstdint>
#include <memory>
#include <string>

class CFrontEndPageBase;
class CImage;
class CVQScenarioInformation;

class CNewFrontEnd : public CVQObj {
public:
    static constexpr int kNoPage = -1;
    static constexpr int kMainMenuPage = 0;
    static constexpr int kTutorialPage = 2;
    static constexpr int kClientLobbyPage = 7;
    static constexpr int kHostLobbyPage = 8;

    CNewFrontEnd();
    ~CNewFrontEnd() override;

    // The game-wide events while the front end is active or no world is set up; the current
    // page answers them.
    int HandleEvent(CVQEvent* event) override;

    // Makes the page current and the front end active.
    void ShowPage(int pageId);
    // Draws the current page (every front-end frame).
    int Draw(int layer = 0);
    // Clears the active flag and deletes the current page (shutdown).
    void Close();

    bool IsActive() const { return m_active != 0; }
    void SetActive(bool active) { m_active = active ? 1 : 0; }
    // The current page's id; kNoPage in a game.
    int GetCurrentPageId() const { return m_pageId; }
    // Makes the page current (null: none) and answers the one it replaces.
    std::unique_ptr<CFrontEndPageBase> SetCurrentPage(std::unique_ptr<CFrontEndPageBase> page);
    CFrontEndPageBase* GetCurrentPage() const { return m_page.get(); }

    // The game the front end hands over (without the extension ".vqg") and the random seed the
    // players agreed on.
    const std::string& GetGameName() const { return m_gameName; }
    void SetGameName(const std::string& name) { m_gameName = name; }
    int GetSeed() const { return m_seed; }
    void SetSeed(int seed) { m_seed = seed; }

    // Until the single-player page lets the player choose, a game the stand-in main page starts
    // is played with the header's first selectable country (the first the game list shows).
    void SetFirstSelectableIsHuman(bool on) { m_firstSelectableIsHuman = on ? 1 : 0; }
    // Marks the chosen country as played on this machine; called when a header has been read.
    void ApplyHumanChoice(const CVQScenarioInformation& header);

private:
    uint8_t m_active = 0;
    int m_pageId = kNoPage;
    std::string m_gameName = "scenarios\\1936";  // the sample scenario until the game list chooses
    int m_seed = 0;
    uint8_t m_firstSelectableIsHuman = 0;
    // The stand-in main page's own copy of the loading picture.
    std::unique_ptr<CImage> m_pagePicture;
    std::unique_ptr<CFrontEndPageBase> m_page;
};

extern CNewFrontEnd* g_frontEnd;

// The front end exists and is active.
bool IsFrontEndActive();
// Deletes the front end's shared button pictures (they are made again when a page needs them).
void FreeFrontEndSprites();
