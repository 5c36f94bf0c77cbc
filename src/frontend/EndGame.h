// The pages shown when a game ends: the winner (9) and loser (10) pages with their title and the
// end-game panel, which shows the scripted event that ended the game or the three alliances'
// victory points as score bars. CScoreBar is also the loading bar's bar.
#pragma once

#include "frontend/FrontEndPage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CImage;
class CSprite;
class CVQBtn;

class CScoreBar : public CDrawable {
public:
    CScoreBar(int maximum, int width, int red, int green);

    // The frame, the filled columns (a gradient to the fill colour, or solid) and the value.
    int Draw(int layer = 0) override;
    // The number of columns a draw fills.
    int FilledColumns() const;

    CImage* m_target = nullptr;  // the back buffer when null
    int m_maximum;
    int m_width;
    int m_percentage = 0;
    int m_value = 0;
    int m_red;
    int m_green;
    int m_blue = 0;
    int m_x = 0;
    int m_y = 0;
    int m_height = 15;  // the bar fills height + 1 rows
    uint8_t m_frame = 1;
    uint8_t m_number = 1;
    uint8_t m_solid = 0;
};

// The end type the winner announcement gives and the panel picture and title key of each.
const char* EndGameTitleKey(int endType);
const char* EndGamePicture(int endType);

class CFEEndGame : public CDrawable {
public:
    // The totals are taken now, from the provinces and the three alliances.
    explicit CFEEndGame(int endType);
    ~CFEEndGame() override;

    int Draw(int layer = 0) override;
    // Draws the bar for the value at the place, its maximum the grand total.
    void SetBar(int value, int x, int y);

    int m_axis = 0;
    int m_allies = 0;
    int m_comintern = 0;
    int m_total = 0;
    uint8_t m_scripted = 0;
    std::string m_eventTitle;
    std::string m_eventText;
    CScoreBar& GetBar() { return *m_bar; }

private:
    void AddTotals();

    std::unique_ptr<CSprite> m_picture;
    std::unique_ptr<CSprite> m_shield;
    std::array<std::unique_ptr<CSprite>, 3> m_legends;
    std::unique_ptr<CScoreBar> m_bar;
};

// The winner and loser pages share their handling: OK ends any network game and leads to the
// main menu.
class CFrontEndEndPage : public CFrontEndPageBase {
public:
    CFrontEndEndPage(int pageId, const char* title, std::unique_ptr<CFEEndGame> panel);
    ~CFrontEndEndPage() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetNextPage() const override { return 0; }

    CVQBtn& GetOkButton() { return *m_ok; }
    CFEEndGame& GetPanel() { return *m_panel; }
    const std::string& GetTitle() const { return m_title; }

private:
    std::unique_ptr<CVQBtn> m_ok;
    std::string m_title;
    std::unique_ptr<CFEEndGame> m_panel;
};

class CFrontEndWinner : public CFrontEndEndPage {
public:
    CFrontEndWinner(const char* title, std::unique_ptr<CFEEndGame> panel);
};

class CFrontEndLoser : public CFrontEndEndPage {
public:
    CFrontEndLoser(const char* title, std::unique_ptr<CFEEndGame> panel);
};

// The end screen: the winner or the loser page with the end text as its title, made the front
// end's current page, drawn once and shown.
void ShowEndPage(int endType, bool winner, const std::string& title);
