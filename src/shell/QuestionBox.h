// CQuestionBox, a yes/no box over the game that asks the question of a text stem (the header,
// up to six paragraphs and the two buttons' texts under "<stem>_HEADER", "<stem>_1".. and
// "<stem>_BTN1"/"_BTN2"). Its answer is an event to the human player's country, run on this
// machine only: 315 for the first button, 316 for the second. While open it holds a
// single-player game. The options menu asks whether to quit; the network peer asks what to do
// when the host or this machine's connection is gone.
#pragma once

#include "core/Identity.h"
#include "engine/widgets/NiceMsgBox.h"
#include "events/VQEvent.h"

#include <cstdint>
#include <memory>
#include <string>

class CVQGenericButton;

// The answer of a question box: 315 (first button) or 316, to the player's country, with the
// box's answer value; run locally, never sent.
class CVQQuestionEvent : public CVQIntEvent {
public:
    CVQQuestionEvent(uint16_t type, const CVQID& addressee, int32_t value);
};

class CQuestionBox : public CNiceMsgBoxBase {
public:
    static constexpr int kOkHotKey = 13;  // Enter
    static constexpr int kButtonMargin = 16;
    static constexpr int kParts = 6;

    // Joins the interface's open windows on top and holds a single-player game while open.
    explicit CQuestionBox(const char* stem);
    ~CQuestionBox() override;

    // Texts, layout and buttons.
    void Build();
    // 1 once a button answered (the interface then deletes the box).
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    const std::string& GetTextKey() const { return m_stem; }
    CVQGenericButton* GetOkButton() const { return m_ok.get(); }
    CVQGenericButton* GetCancelButton() const { return m_cancel.get(); }

private:
    void PlaceButtons(bool draw);
    // Offers the event to the button; when it clicked, posts the answer of that type.
    int OfferToButton(CVQGenericButton& button, CVQEvent* event, uint16_t answerType, bool& answered);

    std::unique_ptr<CVQGenericButton> m_ok;
    std::unique_ptr<CVQGenericButton> m_cancel;
    std::string m_stem;
    CVQID m_country;
    int32_t m_answerValue = 0;
    uint8_t m_paused = 0;  // this box raised the player's pause
};

// Opens a question box of the stem (nothing without an interface).
void OpenQuestionBox(const char* stem);
