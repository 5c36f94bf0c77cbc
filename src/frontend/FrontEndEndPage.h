// The winner and loser pages the front end shows when a game has ended, with the end text the
// player's end screen chose. Their button and end-game panel come with the front end's pages.
#pragma once

#include "frontend/FrontEndPage.h"

#include <string>

// The front end's end text: the title of the winner and loser pages; it keeps the last one set.
extern std::string g_frontEndEndText;

class CFrontEndEndPage : public CFrontEndPageBase {
public:
    static constexpr int kWinnerPage = 9;
    static constexpr int kLoserPage = 10;
    static constexpr const char* kBackground = "GFX\\interface\\frontend\\bg_start.bmp";

    CFrontEndEndPage(int pageId, std::string title) : CFrontEndPageBase(pageId), m_title(std::move(title)) {}
    const std::string& GetTitle() const { return m_title; }

private:
    std::string m_title;
};

class CFrontEndWinner : public CFrontEndEndPage {
public:
    explicit CFrontEndWinner(std::string title) : CFrontEndEndPage(kWinnerPage, std::move(title)) {}
};

class CFrontEndLoser : public CFrontEndEndPage {
public:
    explicit CFrontEndLoser(std::string title) : CFrontEndEndPage(kLoserPage, std::move(title)) {}
};
