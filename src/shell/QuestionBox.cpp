/*
 * Shows a question with two answer buttons and turns the player's click into an event for the
 * country played when the box opened. The constructor raises the local pause where it may, then
 * sets the texts and makes the buttons. An incoming event goes to the first button, then the
 * second, then the base box, and mouse events listed in HandleEvent that none of them took stop
 * there. A click queues the answer in g_scheduler and returns the code that has the box deleted.
 */
#include "shell/QuestionBox.h"

#include "core/Text.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/net/Network.h"
#include "shell/CheatSwitches.h"
#include "shell/EndBox.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/StartupBox.h"

namespace {

// Boxes hold the game only where one player alone plays it.
bool SharedNetworkGame() { return g_network && g_network->IsNetworkGame() && g_network->GetPlayerCount() > 1; }

// The label is looked up under stem plus suffix, so a stem "QUIT" with "_BTN1" asks for
// "QUIT_BTN1". The position stays 0, 0 until PlaceButtons sets it.
std::unique_ptr<CVQGenericButton> MakeAnswerButton(const std::string& stem, const char* suffix) {
    const char* text = g_text.Lookup((stem + suffix).c_str());
    auto button = std::make_unique<CVQGenericButton>(text, 0, 0, 0);
    button->Build(text, GetWidgetFont("eurostilecond14bold.bmp"), 0);
    return button;
}

}  // namespace

CVQQuestionEvent::CVQQuestionEvent(uint16_t type, const CVQID& addressee, int32_t value)
    : CVQIntEvent(type, addressee, value) {
    SetSend(false);
    SetRunLocally(true);
}

CQuestionBox::CQuestionBox(const char* stem)
    : CNiceMsgBoxBase(g_player ? g_player->GetIndex() : 0, true), m_stem(stem ? stem : "") {
    // Without a player m_country keeps its default and the game is not paused.
    if (g_player) m_country = g_player->GetID();
    const bool handsOff = g_cheatHandsOff != 0;
    if (g_player && !SharedNetworkGame() && !handsOff) {
        g_player->SetLocalPause(true);
        m_paused = 1;
    }
    Build();
}

// Only a level this box raised is given back, so a box opened in hands-off mode leaves the
// pauses of other boxes alone.
CQuestionBox::~CQuestionBox() {
    if (m_paused && g_player && !SharedNetworkGame()) g_player->SetLocalPause(false);
}

void CQuestionBox::Build() {
    SetTexts(CScenarioBox::JoinParts(m_stem.c_str(), kParts).c_str());
    Layout();
    m_ok = MakeAnswerButton(m_stem, "_BTN1");
    m_ok->SetHotKey(kOkHotKey);
    m_cancel = MakeAnswerButton(m_stem, "_BTN2");
    m_cancel->SetHotKey(-1);
    // This comes last because PlaceButtons needs both buttons and their frame sizes, and does
    // nothing while one is missing.
    PlaceButtons(false);
}

void CQuestionBox::PlaceButtons(bool draw) {
    if (!m_ok || !m_cancel) return;
    // The buttons are centred on the first and third quarter of the width: in a box 400 wide,
    // buttons 100 wide start at 50 and 250.
    for (auto [button, centre] : {std::pair{m_ok.get(), GetWidth() / 4}, std::pair{m_cancel.get(), GetWidth() * 3 / 4}})
        PlaceWindowButton(*this, *button, centre - button->GetFrameWidth() / 2,
                          GetHeight() - button->GetFrameHeight() - kButtonMargin, draw);
}

// The flag answered means that the button took the event, not that it was clicked. A press without
// a completed click therefore also ends the caller's search, but posts no answer.
int CQuestionBox::OfferToButton(CVQGenericButton& button, CVQEvent* event, uint16_t answerType, bool& answered) {
    const int answer = button.HandleEvent(event);
    if (answer == kEventNotHandled) return answer;
    answered = true;
    if (!button.WasClicked()) return answer;
    g_scheduler.Push(std::make_unique<CVQQuestionEvent>(answerType, m_country, m_answerValue), true);
    return kEventHandledDelete;
}

int CQuestionBox::HandleEvent(CVQEvent* event) {
    if (!event || !m_ok || !m_cancel) return kEventNotHandled;
    // The state is renewed before the event is offered, so a button is disabled for as long as
    // IsReady says no.
    for (CVQGenericButton* button : {m_ok.get(), m_cancel.get()}) {
        if (IsReady())
            button->Enable();
        else
            button->Disable();
    }
    bool answered = false;
    int answer = OfferToButton(*m_ok, event, _CVQEVT_QUESTIONBOX_OK_, answered);
    if (answered) return answer;
    answer = OfferToButton(*m_cancel, event, _CVQEVT_QUESTIONBOX_CANCEL_, answered);
    if (answered) return answer;
    answer = CNiceMsgBoxBase::HandleEvent(event);
    if (answer != kEventNotHandled) return answer;
    // The question waits for its answer: a click anywhere else reaches nothing behind it.
    switch (event->GetType()) {
        case _CVQEVT_MOUSELBUP_:
        case _CVQEVT_MOUSERBUP_:
        case _CVQEVT_MOUSELBDOWN_:
        case _CVQEVT_MOUSERBDOWN_:
        case _CVQEVT_MOUSELBHELD_:
        case _CVQEVT_MOUSELBDOUBLECLICK_:
        case _CVQEVT_MOUSEWHEEL_:
            return kEventConsumed;
        default:
            return kEventNotHandled;
    }
}

int CQuestionBox::Draw(int layer) {
    // Placing the buttons again at each draw keeps them in line with the box's present size.
    if (m_ok && m_cancel && GetPicture()) PlaceButtons(true);
    return CNiceMsgBoxBase::Draw(layer);
}

void OpenQuestionBox(const char* stem) {
    if (g_interface) new CQuestionBox(stem);  // the interface's window list owns it
}
