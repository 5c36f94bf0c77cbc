// CEndBox, the box shown when a game ends without a winner named to every machine: a good or a
// bad ending text, the alliances' victory points, and a button (made by the client object) that
// announces the winner and so leaves the game.
#pragma once

#include "shell/StartupBox.h"

class CVQBtn;

// Puts a box's button centred at its bottom, its lower edge `margin` pixels above the box's:
// drawn into the box's picture when asked, and at the same place on the screen, where it takes
// input.
void PlaceBottomButton(const CWindow& box, CVQBtn& button, int margin, bool draw);
// The button at (x, y) inside the box: drawn there into the box's picture when asked, then placed
// at that point of the screen, where its input is tested.
void PlaceWindowButton(const CWindow& box, CVQBtn& button, int x, int y, bool draw);

class CEndBox : public CScenarioBox {
public:
    // The human player's country and the winner the button announces.
    CEndBox(int countryId, int value);

    // "END_GOOD" when the player's country won or stands in the winner's alliance, else
    // "END_BAD": the header, part 1 and part 2 (in capitals).
    void SetText();
    // Sizes the box, places it left of the middle of the screen and adds it to the interface.
    void Fill() { FillBox(false); }

    // The button takes events first; its click posts _CVQEVT_GAME_WINNER_ with the winner, to
    // run at once, and closes the box (1).
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override { return DrawBox(layer, false); }

    int GetValue() const { return m_value; }
    // The stem of the ending text for the player's country and the winner.
    static const char* EndStem(int countryId, int winner);

private:
    int m_value;
};
