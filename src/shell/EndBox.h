// CEndBox, the box shown when a game ends without a winner: a framed window whose button (made
// by the client object) lets the player leave the game by announcing its end. The in-game
// shell adds the ending text, the shields and the alliances' victory points.
#pragma once

#include "engine/widgets/Window.h"

#include <memory>

class CVQBtn;

// Puts a box's button centred at its bottom, its lower edge `margin` pixels above the box's:
// drawn into the box's picture when asked, and at the same place on the screen, where it takes
// input. The start and end boxes share it.
void PlaceBottomButton(const CWindow& box, CVQBtn& button, int margin, bool draw);

class CEndBox : public CWindow {
public:
    static constexpr int kWidth = 320;
    static constexpr int kFrameType = 16;
    // The button's bottom stands this far above the box's bottom edge.
    static constexpr int kButtonMargin = 16;

    // The human player's country and the winner the button announces.
    CEndBox(int countryId, int value);
    ~CEndBox() override;

    // Sizes the box and places it left of the middle of the screen.
    void Fill();
    // The box owns the button; it stands centred at the bottom.
    void SetButton(std::unique_ptr<CVQBtn> button);
    CVQBtn* GetButton() const { return m_button.get(); }

    // The button takes events first; its click posts _CVQEVT_GAME_WINNER_ with the winner, to
    // run at once, and closes the box (1).
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    int GetCountryId() const { return m_countryId; }
    int GetValue() const { return m_value; }

private:
    // Draws the button into the box's picture and puts it at the same place on the screen,
    // where it takes input.
    void PlaceButton(bool draw);

    int m_countryId;
    int m_value;
    std::unique_ptr<CVQBtn> m_button;
};
