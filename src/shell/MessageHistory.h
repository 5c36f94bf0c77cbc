// The message history strip g_messageHistory along the bottom of the game screen: one row per
// record of the game log (oldest first), five lines high with a scroll bar, or collapsed to one
// button. A right click on a message's line asks for its kind's settings; a double click
// centres the map on its province or opens what it is about. The game set-up makes a new one
// for each game; shutdown deletes it.
#pragma once

#include "core/List.h"
#include "core/VQObj.h"
#include "engine/widgets/NewListBox.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFont;
class CVQBtn;
struct CHistoryLog;

// Splits the text into lines no wider than the width: words break at blanks, "\n" and "\r" end
// a line, and a line that runs over goes on in a new line that starts with four blanks.
std::vector<std::string> WrapMessageText(const char* text, const CFont& font, int width);

// One line of the strip: the record's text wrapped to the strip's width.
class CGameLogEntry : public CNewListBoxEntry {
public:
    CGameLogEntry(const CHistoryLog* record, int kind, CFont* font, int wrapWidth);

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override;
    int GetWidth() const override { return m_wrapWidth; }

    const std::vector<std::string>& GetLines() const { return m_lines; }
    int GetKind() const { return m_kind; }
    const CHistoryLog* GetRecord() const { return m_record; }

private:
    bool Inside(int x, int y) const;
    int UseLine() const;

    std::vector<std::string> m_lines;
    CFont* m_font;
    int m_wrapWidth;
    int m_kind;
    const CHistoryLog* m_record;  // kept by the game log, which removes the row with it
};

class CMessageHistoryList : public CDrawable {
public:
    static constexpr int kToggleHotKey = 60;  // "<"
    static constexpr int kVisibleLines = 5;
    static constexpr int kLeft = 264;
    static constexpr int kButtonX = 256;

    // Empty and expanded, laid out for the screen.
    CMessageHistoryList();
    ~CMessageHistoryList() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    // A row for the record, at the end, scrolled into view.
    void AddRow(const CHistoryLog* record, int kind);
    // Takes the oldest row away.
    void RemoveOldestRow();
    void RemoveAllRows();

    bool IsShown() const { return m_expanded != 0; }
    void SetShown(bool shown) { m_expanded = shown ? 1 : 0; }
    CNewListBox& GetListBox() { return *m_listBox; }
    CVQBtn* GetMinimiseButton() const { return m_minimise.get(); }
    CVQBtn* GetMaximiseButton() const { return m_maximise.get(); }
    int GetExpandedHeight() const { return m_expandedHeight; }

private:
    void Place();

    std::unique_ptr<CVQBtn> m_minimise;
    std::unique_ptr<CVQBtn> m_maximise;
    std::unique_ptr<CNewListBox> m_listBox;
    int m_expandedHeight = 0;
    uint8_t m_expanded = 1;
};

// Null while no game has been set up.
extern CMessageHistoryList* g_messageHistory;
