#include "shell/MessageHistory.h"

#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "shell/GameLog.h"
#include "shell/MessageBoxes.h"
#include "shell/MessageKinds.h"
#include "shell/Player.h"
#include "world/GameMap.h"

CMessageHistoryList* g_messageHistory = nullptr;

namespace {

constexpr const char* kLineIndent = "    ";
constexpr int kTextInset = 20;    // the lines start this far right of the row's left edge
constexpr int kWrapMargin = 316;  // the wrap width is the screen's width less this
constexpr int kListMargin = 296;  // the list box is the screen's width less this wide
constexpr int kScrollStepsPerLine = 5;
constexpr int kDeploymentWindow = 18;  // its divisions are placed there, not opened
// Colours are mapped to the screen's format when they are used.
uint32_t RowColour() {
    return CVideo::MapColour(208, 232, 248);
}
uint32_t UsableColour() {
    return CVideo::MapColour(255, 255, 255);
}

CFont& PlainFont() {
    return *GetWidgetFont("eurostilecond14.bmp");
}
CFont& BoldFont() {
    return *GetWidgetFont("eurostilecond14bold.bmp");
}

// The word joins the line when both fit in the width; otherwise the line is stored and an
// indented one begins with the word.
void AppendWord(std::string& word, std::string& line, std::vector<std::string>& lines, const CFont& font,
                int width) {
    if (font.GetTextWidth(word.c_str()) + font.GetTextWidth(line.c_str()) >= width && !line.empty()) {
        lines.push_back(line);
        line = kLineIndent;
    }
    line += word;
    word.clear();
}

}  // namespace

std::vector<std::string> WrapMessageText(const char* text, const CFont& font, int width) {
    std::vector<std::string> lines;
    std::string word;
    std::string line;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == ' ') {
            word += ' ';
            AppendWord(word, line, lines, font, width);
        } else if (*p == '\n' || *p == '\r') {
            // The break ends the line even when the word itself started it: the next text never
            // runs on into it.
            AppendWord(word, line, lines, font, width);
            lines.push_back(line);
            line.clear();
        } else {
            word += *p;
        }
    }
    AppendWord(word, line, lines, font, width);
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// ---------------------------------------------------------------------------------------------
// CGameLogEntry

CGameLogEntry::CGameLogEntry(const CHistoryLog* record, int kind, CFont* font, int wrapWidth)
    : m_font(font), m_wrapWidth(wrapWidth), m_kind(kind), m_record(record) {
    m_colour = RowColour();
    if (record && font) m_lines = WrapMessageText(record->text.c_str(), *font, wrapWidth);
}

int CGameLogEntry::GetHeight() const {
    return static_cast<int>(m_lines.size()) * ((m_font ? m_font->GetCellHeight() : 0) + 1);
}

bool CGameLogEntry::Inside(int x, int y) const {
    return m_y <= y && y < m_y + GetHeight() && m_x <= x && x < m_x + m_wrapWidth + kTextInset;
}

// A double click: the province first, then the window of a line about nothing, then the object.
int CGameLogEntry::UseLine() const {
    if (!m_record) return kEventNotHandled;
    if (m_record->province > 0) {
        CentreMapOnProvince(m_record->province);
        return kEventConsumed;
    }
    if (m_record->identity.IsNull()) {
        if (m_record->window >= 0 && g_player) g_player->ShowWindow(m_record->window);
        return kEventConsumed;
    }
    if (m_record->window != kDeploymentWindow)
        ShowMessageDetail(m_kind, m_record->window, m_record->identity);
    return kEventConsumed;
}

int CGameLogEntry::HandleEvent(CVQEvent* event) {
    const CPoint at = EventPosition(event);
    if (!Inside(at.x, at.y)) return CNewListBoxEntry::HandleEvent(event);
    switch (event->GetType()) {
        case _CVQEVT_MOUSERBUP_:
            if (m_kind >= 0) OpenMessageKindSettings(m_kind, at.x, at.y);
            return kEventConsumed;
        case _CVQEVT_MOUSELBUP_:
            return kEventConsumed;
        case _CVQEVT_MOUSELBDOUBLECLICK_:
            return UseLine();
        default:
            return CNewListBoxEntry::HandleEvent(event);
    }
}

int CGameLogEntry::Draw(int) {
    if (!m_font || !m_target) return 0;
    // A chosen line that a double click can use stands out in white.
    const bool usable = m_record && (m_record->province > 0 || m_record->window >= 0);
    const uint32_t colour = IsChosen() && usable ? UsableColour() : m_colour;
    int y = m_y;
    for (const std::string& line : m_lines) {
        m_font->DrawLeft(line.c_str(), m_x + kTextInset, y, m_target, colour, &m_clip);
        y += m_font->GetCellHeight() + 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// CMessageHistoryList

CMessageHistoryList::CMessageHistoryList() {
    const int lineHeight = PlainFont().GetCellHeight();
    m_expandedHeight = BoldFont().GetCellHeight() + kVisibleLines * lineHeight;
    m_minimise = std::make_unique<CVQBtn>("GFX\\interface\\button_historylog_min.bmp", 0);
    m_maximise = std::make_unique<CVQBtn>("GFX\\interface\\button_historylog_max.bmp", 0);
    for (CVQBtn* button : {m_minimise.get(), m_maximise.get()}) button->SetHotKey(kToggleHotKey);
    m_listBox = std::make_unique<CNewListBox>(g_screenWidth - kListMargin, kVisibleLines * lineHeight, 0);
    m_listBox->SetFont(&PlainFont());
    Place();
}

CMessageHistoryList::~CMessageHistoryList() {
    if (g_messageHistory == this) g_messageHistory = nullptr;
}

void CMessageHistoryList::Place() {
    const int lineHeight = PlainFont().GetCellHeight();
    m_listBox->SetPosition(kLeft, g_screenHeight - 7 * lineHeight + lineHeight / 2);
    m_listBox->PlaceScrollBar(kLeft + m_listBox->GetWidth());
    m_listBox->SetTargetImage(g_backBuffer);
    m_minimise->SetPosition(kButtonX, g_screenHeight - m_expandedHeight - 15);
    m_maximise->SetPosition(kButtonX, g_screenHeight - m_maximise->GetFrameHeight());
}

void CMessageHistoryList::AddRow(const CHistoryLog* record, int kind) {
    auto* row = new CGameLogEntry(record, kind, &PlainFont(), g_screenWidth - kWrapMargin);
    row->SetTarget(g_backBuffer);
    m_listBox->AddTail(row);
    // Five steps down; once the end is in view a step only settles the view at the end, which
    // one more step does as well as the rest (each step measures the whole list).
    int steps = 0;
    while (steps < kScrollStepsPerLine && m_listBox->CanScrollDown()) {
        m_listBox->ScrollDown();
        ++steps;
    }
    if (steps < kScrollStepsPerLine) m_listBox->ScrollDown();
}

void CMessageHistoryList::RemoveOldestRow() {
    auto* node = m_listBox->GetHeadNode();
    while (node && node->removed) node = node->next;
    if (!node) return;
    CNewListBoxEntry* row = node->value;
    if (m_listBox->GetActiveRow() == row) m_listBox->SetActiveRow(nullptr);
    if (m_listBox->GetChosen() == row) m_listBox->SetChosen(nullptr);
    m_listBox->RemoveAt(node);
    delete row;
}

void CMessageHistoryList::RemoveAllRows() {
    m_listBox->RemoveAll();
}

int CMessageHistoryList::HandleEvent(CVQEvent* event) {
    const bool wasExpanded = m_expanded != 0;
    CVQBtn& button = wasExpanded ? *m_minimise : *m_maximise;
    const int answer = button.HandleEvent(event);
    if (button.WasClicked()) {
        m_expanded = wasExpanded ? 0 : 1;
        button.Release();
    }
    if (m_expanded && answer == kEventNotHandled) {
        if (const int listAnswer = m_listBox->HandleEvent(event)) return listAnswer;
    }
    return (m_expanded != 0) != wasExpanded ? kEventConsumed : answer;
}

int CMessageHistoryList::Draw(int layer) {
    if (layer != 0) return 0;
    Place();
    if (m_expanded) {
        if (g_backBuffer)
            g_backBuffer->DarkenRect(kButtonX, g_screenHeight - m_expandedHeight - 16, g_screenWidth,
                                     g_screenHeight - 1);
        m_listBox->Draw(0);
        m_minimise->SetTarget(g_backBuffer);
        m_minimise->Draw(0);
    } else {
        m_maximise->SetTarget(g_backBuffer);
        m_maximise->Draw(0);
    }
    return 0;
}
