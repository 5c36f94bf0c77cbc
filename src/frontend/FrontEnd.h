// CNewFrontEnd, the front end g_frontEnd: the pages shown instead of a game (main menu, single
// player, lobbies, end screens). It owns one current page, hands it every event while active,
// draws it each front-end frame and walks a back stack of page ids; a page that asks for page 14
// hands over its game file, and the main loop then builds the game from it and the seed.
#pragma once

#include "core/VQObj.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CFrontEndPageBase;
class CFont;
class CSprite;

// The eight 16-bit fields of a UTC system time, in the order year, month, day of week, day,
// hour, minute, second, milliseconds.
using SUtcTimeFields = std::array<uint16_t, 8>;

class CNewFrontEnd : public CDrawable {
public:
    static constexpr int kNoPage = -1;
    static constexpr int kMainMenuPage = 0;
    static constexpr int kTutorialPage = 2;
    static constexpr int kSinglePlayerPage = 3;
    static constexpr int kConnectionPage = 4;
    static constexpr int kTcpIpPage = 6;
    static constexpr int kClientLobbyPage = 7;
    static constexpr int kHostLobbyPage = 8;
    static constexpr int kWinnerPage = 9;
    static constexpr int kLoserPage = 10;
    static constexpr int kCreditsPage = 13;
    // Not a page: the next-page answer that starts the game.
    static constexpr int kStartGame = 14;
    static constexpr int kBackStackSize = 10;
    static constexpr int kInitialSeed = 4711;

    // Builds the page of an id; null for an id no page has.
    using PageFactory = std::function<std::unique_ptr<CFrontEndPageBase>(int pageId)>;
    using UtcClock = std::function<SUtcTimeFields()>;

    CNewFrontEnd();
    ~CNewFrontEnd() override;

    // The game-wide events while the front end is active: the current page answers them, and a
    // page that is done is followed by its next page, the page below it, or the game.
    int HandleEvent(CVQEvent* event) override;
    // Draws the current page (every front-end frame); answers 0.
    int Draw(int layer = 0) override;

    // Makes the page of the id current and the front end active. Page 0 empties the back stack;
    // pages 3 and 8 take a new seed from the time of day first.
    void ShowPage(int pageId);
    // Clears the active flag and deletes the current page.
    void ClosePage();

    bool IsActive() const { return m_active != 0; }
    void SetActive(bool active) { m_active = active ? 1 : 0; }
    // The current page's id; kNoPage when there is none.
    int GetCurrentPageId() const;
    // Makes the page current (null: none) and answers the one it replaces (the end screen builds
    // its own page).
    std::unique_ptr<CFrontEndPageBase> SetCurrentPage(std::unique_ptr<CFrontEndPageBase> page);
    CFrontEndPageBase* GetCurrentPage() const { return m_page.get(); }

    // The game the front end hands over (without the extension ".vqg") and its random seed.
    const std::string& GetGameName() const { return m_gameName; }
    void SetGameName(const std::string& name) { m_gameName = name; }
    int GetSeed() const { return static_cast<int>(m_seed); }
    void SetSeed(int seed) { m_seed = static_cast<uint32_t>(seed); }

    int GetStackCount() const { return m_stackCount; }
    int GetStackEntry(int index) const { return m_backStack[static_cast<size_t>(index)]; }

    // Tests replace the pages and the clock.
    void SetPageFactory(PageFactory factory) { m_factory = std::move(factory); }
    void SetUtcClock(UtcClock clock) { m_clock = std::move(clock); }

private:
    // An id beyond the ten the stack holds is not kept: no route of the pages is that deep.
    void Push(int pageId);
    // The top id; page 0 when the stack is empty.
    int Pop();
    void SaveSettings() const;

    uint8_t m_active = 0;
    std::array<int, kBackStackSize> m_backStack{};
    int m_stackCount = 0;
    std::string m_gameName = "scenarios\\1936";  // the sample scenario until a page chooses
    uint32_t m_seed = kInitialSeed;
    std::unique_ptr<CFrontEndPageBase> m_page;
    PageFactory m_factory;
    UtcClock m_clock;
};

extern CNewFrontEnd* g_frontEnd;

// The product of the eight time fields in 32-bit wrap-around arithmetic: 0 whenever one is 0.
uint32_t SeedFromTimeFields(const SUtcTimeFields& fields);
// The current UTC time of day as the eight fields.
SUtcTimeFields CurrentUtcTimeFields();

// The front end exists and is active.
bool IsFrontEndActive();

// The four shadow pictures shared by the pages' buttons and boxes.
struct SFrontEndSprites {
    CSprite* smallButtonShadow = nullptr;
    CSprite* bigButtonShadow = nullptr;
    CSprite* doubleBoxShadow = nullptr;
    CSprite* tripleBoxShadow = nullptr;
};
extern SFrontEndSprites g_frontEndSprites;
// Draws a shared shadow picture on the back buffer (the buffer may be newer than the picture).
void DrawFrontEndShadow(CSprite* shadow, int x, int y);
// Loads the four shadow pictures again (those there are deleted first).
void LoadFrontEndSprites();
// Deletes the four shadow pictures; the next page made loads them again.
void FreeFrontEndSprites();
// Writes the text of the key onto each of the button picture's four frames (normal black, hover
// and pressed grey, disabled white), centred on the frame, so the label belongs to the picture.
void DrawButtonFrameLabels(const char* key, CSprite* button, CFont* font);
