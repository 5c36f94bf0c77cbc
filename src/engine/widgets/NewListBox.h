// CNewListBox, the scrolling list of rows that nearly every window shows (wrapped message
// texts, selectable choices, tables of custom rows), and its row kinds. Rows are drawn one
// below the other from a first visible row; a scroll bar (up and down buttons, a track and a
// draggable thumb) appears at the right only when the rows do not fit.
#pragma once

#include "core/List.h"
#include "core/VQID.h"
#include "core/VQObj.h"
#include "engine/draw/Image.h"
#include "engine/widgets/Button.h"

#include <cstdint>
#include <memory>
#include <string>

class CFont;
class CImage;
class CNewListBox;

// The longest text a text row keeps, in bytes.
constexpr size_t kMaxListRowText = 511;

class CNewListBoxEntry : public CDrawable {
public:
    CNewListBoxEntry() = default;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    virtual void SetHeight(int height);
    virtual int GetHeight() const { return 0; }
    virtual int GetWidth() const { return 0; }
    virtual void Select(int unused);
    virtual void Deselect() { m_hover = 0; }
    virtual bool IsSelected() const { return m_hover != 0; }
    // Strictly inside: x0 < x < x0 + width and y0 < y < y0 + height.
    virtual bool Contains(int x, int y) const;
    virtual int GetTag() const { return m_tag; }
    virtual void SetTag(int tag) { m_tag = static_cast<uint8_t>(tag); }
    virtual void SetPosition(int x, int y);
    // Called when the box lets the row go as its active row.
    virtual void Release() {}
    virtual const char* GetRollOverText(int x, int y);
    virtual const char* GetDisabledRollOverText(int x, int y);

    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    uint32_t GetColour() const { return m_colour; }
    void SetColour(uint32_t colour) { m_colour = colour; }
    CImage* GetTarget() const { return m_target; }
    void SetTarget(CImage* target) { m_target = target; }
    const SImageRect& GetClipRect() const { return m_clip; }
    void SetClipRect(const SImageRect& clip) { m_clip = clip; }
    bool IsChosen() const { return m_chosen != 0; }
    void SetChosenFlag(bool chosen) { m_chosen = chosen ? 1 : 0; }

protected:
    uint32_t m_colour = 0;
    int m_x = 0;
    int m_y = 0;
    CImage* m_target = nullptr;
    uint8_t m_hover = 0;
    SImageRect m_clip;
    uint8_t m_tag = 0;
    uint8_t m_chosen = 0;
};

// One line of text; a text wider than the row is shown cut, followed by "...".
class CNewListBoxString : public CNewListBoxEntry {
public:
    CNewListBoxString(CFont* font, const char* text, int width, uint32_t colour, bool centred, bool shadowed);

    int Draw(int layer = 0) override;
    void SetHeight(int height) override { m_height = height; }
    int GetHeight() const override { return m_height; }
    int GetWidth() const override { return m_width; }

    const std::string& GetShownText() const { return m_shownText; }
    const std::string& GetFullText() const { return m_fullText; }
    // Replaces the text (the shown form is made again).
    void SetText(const char* text);
    bool IsShadowed() const { return m_shadowed != 0; }
    void SetShadowed(bool shadowed) { m_shadowed = shadowed ? 1 : 0; }
    bool IsCentred() const { return m_centred != 0; }
    CFont* GetFont() const { return m_font; }

protected:
    uint8_t m_shadowed = 0;
    CFont* m_font;
    std::string m_shownText;
    int m_height = 0;
    std::string m_fullText;
    int m_width;
    uint8_t m_centred = 0;
};

// A choice: a text row with a value, an identity, an enabled flag and a highlight while the
// mouse is over it.
class CSelectableListBoxString : public CNewListBoxString {
public:
    CSelectableListBoxString(CFont* font, const char* text, int width, int value, const CVQID& identity);

    int Draw(int layer = 0) override;

    int GetValue() const { return m_value; }
    const CVQID& GetIdentity() const { return m_identity; }
    bool IsEnabled() const { return m_enabled != 0; }
    void SetEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }

private:
    int m_value;
    CVQID m_identity;
    uint8_t m_enabled = 1;
    uint32_t m_highlightColour;
};

// A horizontal line through the middle of a row of the given height.
class CNewListBoxDivider : public CNewListBoxEntry {
public:
    CNewListBoxDivider(int height, int length, uint32_t colour);
    int Draw(int layer = 0) override;
    int GetHeight() const override { return m_height; }
    int GetWidth() const override { return m_length; }
    bool IsSelected() const override { return false; }

private:
    int m_height;
    int m_length;
};

// A divider as long as its box is wide.
class CNewListBoxAdaptableDivider : public CNewListBoxEntry {
public:
    CNewListBoxAdaptableDivider(int height, CNewListBox* box, uint32_t colour);
    int Draw(int layer = 0) override;
    int GetHeight() const override { return m_height; }

private:
    int m_height;
    CNewListBox* m_box;
};

// An empty row of a height.
class CNewListBoxSpacer : public CNewListBoxEntry {
public:
    explicit CNewListBoxSpacer(int height) : m_height(height) {}
    int GetHeight() const override { return m_height; }

private:
    int m_height;
};

class CNewListBox : public CList<CNewListBoxEntry*>, public CDrawable, public CInputable {
public:
    // One of the ten pixels of the track, left to right; key pixels are left unchanged.
    struct STrackColour {
        bool key = true;
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
    };
    struct STrack {
        STrackColour colours[10];
        int x = 0;
        int top = 0;
        int length = 0;
    };

    // The fourth argument is not used.
    CNewListBox(int width, int height, int scrollBarKind, int unused = 0);
    ~CNewListBox() override;

    // The box owns its rows: clearing the list deletes them. A row taken out by Remove or
    // RemoveAt goes back to the caller.
    void RemoveAll() override;
    bool RemoveAt(Node* node) override;

    virtual void OnRowClicked(CNewListBoxEntry* row);
    virtual void SetPosition(int x, int y);
    virtual void SetChosen(CNewListBoxEntry* row);
    virtual const char* GetRollOverText(int x, int y);
    virtual const char* GetDisabledRollOverText(int x, int y);

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int HandleInput(CVQEvent* event) override { return HandleEvent(event); }

    void PlaceScrollBar(int scrollBarX);
    // True when (x, y) lies in the box; the x relative to the box goes to relativeX.
    bool HitTest(int x, int y, int* relativeX = nullptr) const;

    void SetWrappedText(const char* text, uint32_t colour);
    void AppendWord(std::string& word, std::string& line);
    void AddLine(std::string& line);
    void AppendWordScrolling(std::string& word, std::string& line);
    void AddLineScrolling(std::string& line);
    // The two unnamed arguments are not used.
    CSelectableListBoxString* AddSelectableString(const char* text, int value, int = 0, int = 0);

    void ScrollUp();
    void ScrollDown();
    void ScrollToFraction(float fraction);
    float GetScrollFraction() const;
    int GetTotalHeight() const;
    bool CanScrollUp() const;
    bool CanScrollDown() const;
    void ScrollToEnd();
    void ReleaseActiveRow();

    // The image the box, its scroll parts and its rows draw into.
    void SetTargetImage(CImage* target);
    CImage* GetTargetImage() const { return m_target; }

    CNewListBoxEntry* GetChosen() const { return m_chosen; }
    CNewListBoxEntry* GetActiveRow() const { return m_activeRow; }
    void SetActiveRow(CNewListBoxEntry* row) { m_activeRow = row; }
    CNewListBoxEntry* GetFirstVisibleRow() const { return m_firstVisible ? m_firstVisible->value : nullptr; }
    // The index of the first visible row from the head; -1 when none.
    int GetFirstVisibleIndex() const;
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetScrollBarX() const { return m_scrollBarX; }
    CVQBtn* GetUpButton() const { return m_up.get(); }
    CVQBtn* GetDownButton() const { return m_down.get(); }
    CVQBtn* GetThumb() const { return m_thumb.get(); }
    const STrack& GetTrack() const { return m_track; }
    CFont* GetFont() const { return m_font; }
    void SetFont(CFont* font) { m_font = font; }
    uint32_t GetTextColour() const { return m_textColour; }
    void SetTextColour(uint32_t colour) { m_textColour = colour; }
    bool IsCentred() const { return m_centred != 0; }
    void SetCentred(bool centred) { m_centred = centred ? 1 : 0; }
    bool IsShadowed() const { return m_shadowed != 0; }
    void SetShadowed(bool shadowed) { m_shadowed = shadowed ? 1 : 0; }
    void SetClearChoiceOnRelease(bool clear) { m_clearChoiceOnRelease = clear ? 1 : 0; }
    int GetRowOffset() const { return m_rowOffset; }
    void SetRowOffset(int offset) { m_rowOffset = offset; }
    bool IsDragging() const { return m_dragging != 0; }

private:
    bool CanScroll() const { return CanScrollUp() || CanScrollDown(); }
    // Puts the thumb where the scroll fraction says.
    void PlaceThumb();
    int HandleThumb(CVQEvent* event);
    void PageUp();
    void PageDown();
    void AddTextRow(const std::string& line);
    // The word joins the line, or the line is flushed by addLine and the word starts the next.
    void AppendWordTo(std::string& word, std::string& line, void (CNewListBox::*addLine)(std::string&));
    // The active row's text first, else that of the row under (x, y) whose top is in the box.
    const char* RowRollOverText(int x, int y, const char* (CNewListBoxEntry::*text)(int, int));
    static Node* PreviousRow(Node* node);
    static Node* NextRow(Node* node);

    CNewListBoxEntry* m_chosen = nullptr;
    CNewListBoxEntry* m_activeRow = nullptr;
    int m_height;
    int m_width;
    int m_x = 0;
    int m_y = 0;
    int m_scrollBarX = 0;
    Node* m_firstVisible = nullptr;
    std::unique_ptr<CVQBtn> m_up;
    std::unique_ptr<CVQBtn> m_down;
    std::unique_ptr<CVQBtn> m_thumb;
    CImage* m_target;
    STrack m_track;
    CFont* m_font;
    uint32_t m_textColour;
    uint8_t m_centred = 0;
    uint8_t m_shadowed = 1;
    uint8_t m_clearChoiceOnRelease = 1;
    int m_rowOffset = 0;
    uint8_t m_dragging = 0;
    int m_grabOffset = 0;
};
