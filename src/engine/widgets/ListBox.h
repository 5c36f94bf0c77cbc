// CListBox: a block of word-wrapped text rows under a header, drawn into a target picture. The
// plain message box draws its text with one, once, into its window's picture.
#pragma once

#include "core/VQObj.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFont;
class CImage;
class CVQBtn;

class CListBox : public CDrawable {
public:
    static constexpr int kWrapWidth = 300;
    static constexpr size_t kMaxRowText = 255;      // a row, a line or a word while wrapping
    static constexpr size_t kMaxHeaderText = 1015;  // header and colour codes share 1,024 bytes
    static constexpr int kDisplayDepth = 8999;

    struct SRow {
        bool hasText = false;
        std::string text;
        bool selectable = true;
    };

    // With the register flag the box goes into the display list.
    CListBox(int visibleRows, const char* header, CFont* headerFont, CFont* rowFont, bool registerBox);
    ~CListBox() override;

    // No owner gives a list box input.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    // Wraps the text into rows of at most the wrap width; every row starts with "%777".
    void SetText(const char* text);
    void AddRow(const char* text);

    const std::vector<SRow>& GetRows() const { return m_rows; }
    int GetRowCount() const { return m_rowCount; }
    int GetFirstVisibleRow() const { return m_firstVisibleRow; }
    int GetVisibleRows() const { return m_visibleRows; }
    bool IsScrolling() const { return m_scrolling != 0; }
    const std::string& GetHeader() const { return m_header; }
    void SetTarget(CImage* target) { m_target = target; }
    CImage* GetTarget() const { return m_target; }
    void SetCentreOnTarget(bool centre) { m_centreOnTarget = centre ? 1 : 0; }
    void SetHeaderCentred(bool centred) { m_headerCentred = centred ? 1 : 0; }
    void SetCentredRows(bool centred) { m_centredRows = centred ? 1 : 0; }
    void SetSelectableRows(bool selectable) { m_selectableRows = selectable ? 1 : 0; }
    void SetVisible(bool visible) { m_visible = visible ? 1 : 0; }
    int GetLeft() const { return m_left; }
    int GetTop() const { return m_top; }
    int GetRight() const { return m_right; }
    int GetBottom() const { return m_bottom; }
    bool IsRegistered() const { return m_registered; }
    // Takes the box off the display list.
    void Unregister();

private:
    // The middle that centred texts are centred on.
    int Middle() const;

    uint8_t m_headerCentred = 1;
    uint8_t m_centreOnTarget = 0;
    uint8_t m_visible = 1;
    int m_wrapWidth = kWrapWidth;
    CImage* m_target;
    uint8_t m_drawContent = 1;
    uint8_t m_centredRows = 1;
    uint8_t m_selectableRows = 1;
    uint8_t m_scrolling = 0;
    std::string m_header;
    std::vector<SRow> m_rows;
    CFont* m_headerFont;
    CFont* m_rowFont;
    int m_visibleRows;
    int m_firstVisibleRow = 0;
    int m_rowCount = 0;
    int m_left = 16;
    int m_top;
    int m_right = 316;
    int m_bottom;
    std::unique_ptr<CVQBtn> m_thumb;
    int m_rowHeight;
    bool m_registered = false;
};
