/*
 * Picks the good or bad ending text for a country by how it stands to the winner, and turns a
 * click on the box's button into the event that announces that winner. SetText joins three
 * looked-up texts with semicolons and hands the pieces to the inherited layout. Two free functions
 * place a button in a box's picture and on the screen.
 */
#include "shell/EndBox.h"

#include "core/Text.h"
#include "country/Country.h"
#include "engine/widgets/Button.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "shell/GameLog.h"

namespace {

// Counted from 1 over the parts SetText joins: the header is 1, "_1" is 2 and "_2" is 3.
constexpr int kUpperPart = 3;

}  // namespace

CEndBox::CEndBox(int countryId, int value) : CScenarioBox(countryId, true, true), m_value(value) {}

const char* CEndBox::EndStem(int countryId, int winner) {
    if (countryId == winner) return "END_GOOD";
    const CVQCountry* player = GetCountry(countryId);
    const CVQCountry* won = GetCountry(winner);
    // The null test comes before the comparison because two countries without an alliance would
    // otherwise compare equal and count as allies.
    if (player && won && player->alliance && player->alliance == won->alliance) return "END_GOOD";
    return "END_BAD";
}

void CEndBox::SetText() {
    const std::string stem = EndStem(m_countryId, m_value);
    const std::string text = g_text.Lookup((stem + "_HEADER").c_str()) + std::string(";") +
                             g_text.Lookup((stem + "_1").c_str()) + ";" +
                             g_text.Lookup((stem + "_2").c_str());
    Distribute(SplitParts(ReplaceMasterCall(text), kUpperPart));
}

void PlaceBottomButton(const CWindow& box, CVQBtn& button, int margin, bool draw) {
    // A box 400 wide with a button 100 wide gives x = 200 - 50 = 150.
    PlaceWindowButton(box, button, box.GetWidth() / 2 - button.GetFrameWidth() / 2,
                      box.GetHeight() - button.GetFrameHeight() - margin, draw);
}

void PlaceWindowButton(const CWindow& box, CVQBtn& button, int x, int y, bool draw) {
    if (draw && box.GetPicture()) {
        button.SetTarget(box.GetPicture());
        button.SetClipRect({0, 0, box.GetWidth(), box.GetHeight()});
        button.SetPosition(x, y);
        button.Draw(0);
    }
    // Must come after the drawing, which leaves the button at picture coordinates; input is tested
    // on the screen, so the box's own position is added.
    button.SetPosition(box.GetX() + x, box.GetY() + y);
}

int CEndBox::HandleEvent(CVQEvent* event) {
    if (m_button) {
        m_button->HandleEvent(event);
        if (m_button->WasClicked()) {
            g_scheduler.Push(std::make_unique<CVQWinnerEvent>(m_value), true);
            return kEventHandledDelete;
        }
    }
    return CWindow::HandleEvent(event);
}
