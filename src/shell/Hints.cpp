/*
 * Shows numbered tips in a window, with buttons to page both ways and a check box for whether tips
 * are shown. The record keeps the number of the tip to come in the direction last used: one above
 * the shown tip after going forwards, one below it after going back. m_forwards tells which, and
 * both paging methods correct for it before they build and place a new tip list. The check box and
 * the number are saved when the window is destroyed.
 */
#include "shell/Hints.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "engine/widgets/NiceMsgBox.h"
#include "events/VQEvent.h"
#include "shell/Settings.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kCheckBoxPicture = "gfx\\interface\\btn_kryssruta_small.bmp";
constexpr int kTipX = 18;
constexpr int kTipY = 36;
constexpr int kTipWidth = 364;
constexpr int kTipHeight = 94;
// The middle of the tip area: 36 + 94 / 2 = 83.
constexpr int kTipCentre = 83;
constexpr int kButtonY = 136;
constexpr int kCheckBoxX = 18;
constexpr int kCheckBoxY = 162;
constexpr int kLabelOffset = 24;
constexpr int kLabelY = 164;
constexpr int kHeaderX = 200;
constexpr int kHeaderY = 12;
// centre is the x, counted from the window's left edge, on which the button is centred. The table
// and m_buttons share their index, so the order must agree with kClose, kNext and kPrevious.
struct SHintButton {
    const char* key;
    int id;
    int centre;
};
// Close, next, previous.
constexpr SHintButton kHintButtons[] = {{"HINT_BTN_CLOSE", 13, 200}, {"HINT_BTN_NEXT", 0, 346}, {"HINT_BTN_PREVIOUS", 0, 54}};

int NextHintNumber() { return g_settings ? g_settings->GetRecordInt(kSettingsNextHint) : 1; }
void SetNextHintNumber(int n) {
    if (g_settings) g_settings->SetRecordInt(kSettingsNextHint, n);
}

std::string HintKey(int n) { return FormatText("HINT_%d", n); }

}  // namespace

// An empty text counts as no tip, just like a missing key.
bool HasHintText(int n) {
    const std::string key = HintKey(n);
    const char* text = g_text.Lookup(key.c_str());
    return text && *text && !g_text.IsMissing(key.c_str());
}

CHints::CHints() : CWindow(nullptr, kFrameSet, kWidth, kHeight) {
    m_checkBox = std::make_unique<CVQBtn>(kCheckBoxPicture, 0);
    m_checkBox->SetAutoRelease(false);
    if (g_settings && g_settings->GetRecordInt(kSettingsShowHints) != 0) {
        m_checkBox->SetState(1);
        m_checkBox->ShowPressed();
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const char* text = g_text.Lookup(kHintButtons[i].key);
        m_buttons[i] = std::make_unique<CVQGenericButton>(text, kHintButtons[i].id, 0, 0);
        m_buttons[i]->Build(text, GetWidgetFont("eurostilecond14.bmp"), 0);
    }
    // Has to be set before ShowNextHint, which then takes the stored number as it is. The buttons
    // and the check box must exist by then too, because ShowNextHint calls Place.
    m_forwards = true;
    ShowNextHint();
    Place();
    AddToWindowList(this, true);
}

CHints::~CHints() {
    if (g_settings) {
        g_settings->SetRecordInt(kSettingsShowHints, IsChecked() ? 1 : 0);
        g_settings->Save();
    }
}

bool CHints::IsChecked() const { return m_checkBox && m_checkBox->GetState() != 0; }

void CHints::MakeTip(const char* text) {
    m_tip = std::make_unique<CNewListBox>(kTipWidth, kTipHeight, 0);
    m_tip->SetFont(GetWidgetFont("eurostilecond14.bmp"));
    m_tip->SetWrappedText(text ? text : "", CVideo::MapColour(255, 255, 255));
}

void CHints::ShowNextHint() {
    // After going back to tip 5 the record holds 4, so the next one is 4 + 2 = 6; after reaching 5
    // forwards it already holds 6.
    int n = NextHintNumber() + (m_forwards ? 0 : 2);
    // The first number without a text ends the run and paging starts again at tip 1.
    if (!HasHintText(n)) n = 1;
    const std::string key = HintKey(n);
    MakeTip(g_text.Lookup(key.c_str()));
    m_shown = n;
    SetNextHintNumber(n + 1);
    // The rows are centred around y = 83.
    CFont* font = GetWidgetFont("eurostilecond14.bmp");
    const int rowsHeight = m_tip->GetCount() * font->GetCellHeight();
    // Three rows of 14 are 42 high, for example, and start at 83 - 21 = 62.
    m_tipTop = kTipCentre - rowsHeight / 2;
    m_forwards = true;
    Place();
}

void CHints::ShowPreviousHint() {
    // The mirror of ShowNextHint: after reaching tip 5 forwards the record holds 6, and 6 - 2 = 4.
    // From tip 1 the result is 0, which wraps to kHighestHint, and the search then goes down to
    // the highest number with a text.
    int n = NextHintNumber() - (m_forwards ? 2 : 0);
    if (n < 1) n = kHighestHint;
    // Without any tip text the search ends below 1 and shows the first tip's text.
    while (n >= 1 && !HasHintText(n)) --n;
    if (n < 1) n = 1;
    const std::string key = HintKey(n);
    MakeTip(g_text.Lookup(key.c_str()));
    m_shown = n;
    SetNextHintNumber(n - 1);
    m_tipTop = kTipY;
    m_forwards = false;
    Place();
}

// Positions are worked out from the window's corner on each event and each drawing, so the
// controls follow when the window moves.
void CHints::Place() {
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->SetPosition(m_x + kHintButtons[i].centre - m_buttons[i]->GetFrameWidth() / 2, m_y + kButtonY);
    m_checkBox->SetPosition(m_x + kCheckBoxX, m_y + kCheckBoxY);
    if (m_tip) m_tip->SetPosition(m_x + kTipX, m_y + m_tipTop);
}

int CHints::HandleEvent(CVQEvent* event) {
    Place();
    CVQGenericButton& next = *m_buttons[kNext];
    if (const int answer = next.HandleEvent(event); answer != kEventNotHandled) {
        if (next.WasClicked()) ShowNextHint();
        return answer;
    }
    CVQGenericButton& previous = *m_buttons[kPrevious];
    if (const int answer = previous.HandleEvent(event); answer != kEventNotHandled) {
        if (previous.WasClicked()) ShowPreviousHint();
        return answer;
    }
    CVQGenericButton& close = *m_buttons[kClose];
    if (const int answer = close.HandleEvent(event); answer != kEventNotHandled) {
        if (close.WasClicked()) return kEventHandledDelete;
        return answer;
    }
    if (const int answer = m_checkBox->HandleEvent(event); answer != kEventNotHandled) return answer;
    // Only events that none of the controls took reach the window itself.
    return CWindow::HandleEvent(event);
}

int CHints::Draw(int layer) {
    Place();
    CWindow::Draw(layer);
    if (!g_backBuffer) return 0;
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    for (auto& button : m_buttons) button->Draw(0);
    m_checkBox->Draw(0);
    if (m_tip) {
        m_tip->SetTargetImage(g_backBuffer);
        m_tip->Draw(0);
    }
    const std::string header = FormatText(g_text.Lookup("HINT_HEADER"), m_shown);
    GetWidgetFont("eurostilecond14bold.bmp")
        ->DrawCentred(header.c_str(), m_x + kHeaderX, m_y + kHeaderY, g_backBuffer, white, nullptr);
    GetWidgetFont("eurostilecond14.bmp")
        ->DrawLeft(g_text.Lookup("HINT_SHOWHINTS"), m_x + kCheckBoxX + kLabelOffset, m_y + kLabelY, g_backBuffer, white,
                   nullptr);
    return 0;
}
