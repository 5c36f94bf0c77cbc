/*
 * Breaks a text into rows that fit a pixel width and draws them under a header into a target
 * image. SetText gathers bytes into words and words into a line, and hands each finished line to
 * AddRow, which stores it. Draw later reads the stored rows from the first visible one on and
 * measures nothing itself. A registered box gives the display list its own address, so the
 * destructor has to take it off again.
 */
#include "engine/widgets/ListBox.h"

#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"

namespace {

constexpr const char* kRowCode = "%777";
constexpr const char* kSelectableCode = "%057";
constexpr const char* kPlainCode = "%333";

// The argument is unsigned because 0xA7 held in a signed char is negative and would never match.
bool IsCodeSign(unsigned char c) {
    return c == '%' || c == 0xA7;
}

}  // namespace

CListBox::CListBox(int visibleRows, const char* header, CFont* headerFont, CFont* rowFont, bool registerBox)
    : m_target(g_backBuffer),
      m_header(std::string(kRowCode) + (header ? header : "")),
      m_rows(1),
      m_headerFont(headerFont),
      m_rowFont(rowFont),
      m_visibleRows(visibleRows) {
    // The four bytes of kRowCode count towards the limit, so at most 1,011 bytes of the given
    // header survive.
    if (m_header.size() > kMaxHeaderText) m_header.resize(kMaxHeaderText);
    const int rowHeight = rowFont ? rowFont->GetCellHeight() : 0;
    m_top = rowHeight;
    m_bottom = visibleRows * rowHeight + 10;
    m_rowHeight = rowHeight;
    m_thumb = std::make_unique<CVQBtn>("gfx\\interface\\menu\\scrollbar_bar.bmp", 0);
    if (registerBox && g_displayList) {
        g_displayList->Add(this, kDisplayDepth, 0);
        m_registered = true;
    }
}

CListBox::~CListBox() {
    Unregister();
}

// Clearing the flag makes a second call do nothing, so the box can be taken off early and still be
// destroyed normally.
void CListBox::Unregister() {
    if (m_registered && g_displayList) g_displayList->RemoveDrawable(this);
    m_registered = false;
}

int CListBox::HandleEvent(CVQEvent*) {
    return kEventNotHandled;
}

void CListBox::AddRow(const char* text) {
    std::string copy = text ? text : "";
    if (copy.size() > kMaxRowText) copy.resize(kMaxRowText);
    // The constructor makes one row without text, so the first call fills that one and later calls
    // append. m_rowCount counts filled rows and is therefore 0 while m_rows already holds one.
    for (SRow& row : m_rows) {
        if (!row.hasText) {
            row.hasText = true;
            row.text = std::move(copy);
            ++m_rowCount;
            return;
        }
    }
    // Scrolling starts with the first row beyond the visible ones: with five visible rows, the
    // sixth call finds 5 here.
    const int oldCount = m_rowCount;
    m_rows.push_back({true, std::move(copy), true});
    ++m_rowCount;
    if (oldCount == m_visibleRows) m_scrolling = 1;
    // The last row stays in view.
    if (m_rowCount > m_visibleRows) m_firstVisibleRow = m_rowCount - m_visibleRows;
}

// Adds to the rows already stored rather than replacing them, and ends with the view back at the
// first row.
void CListBox::SetText(const char* text) {
    std::string line = kRowCode;
    std::string word;
    int width = 0;      // of the line, its blanks and the current word
    int wordWidth = 0;  // of the current word
    int words = 0;      // whole words on the line
    auto newLine = [&] {
        line = kRowCode;
        word.clear();
        width = wordWidth = 0;
        words = 0;
    };
    auto endLine = [&] {
        // The inner min keeps the unsigned subtraction from wrapping round when the line is
        // already full.
        line.append(word, 0, kMaxRowText - std::min(line.size(), kMaxRowText));
        AddRow(line.c_str());
        newLine();
    };
    // Word and line share the row's 255 bytes; a word that fills them ends the row there.
    auto makeRoom = [&](size_t bytes) {
        // With 200 bytes in the line and 54 in the word, one more byte makes 255 and fits; two
        // more would end the row first.
        if (line.size() + word.size() + bytes > kMaxRowText) endLine();
    };
    // Without a font every width is 0, so only line breaks and the byte limit end a row.
    auto glyph = [&](unsigned char c) { return m_rowFont ? m_rowFont->GetGlyphWidth(c) : 0; };

    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p) {
        const unsigned char c = *p;
        if (c == '\n' || c == '\r' || (c == '\\' && p[1] == 'n')) {
            endLine();
            p += c == '\\' ? 2 : 1;
        } else if (c == ' ') {
            makeRoom(1);
            line += word;
            line += ' ';
            // A blank can take the width past the limit without wrapping; the next glyph then does
            // it.
            width += glyph(' ');
            ++words;
            word.clear();
            wordWidth = 0;
            ++p;
        } else if (IsCodeSign(c)) {
            // A colour code: the sign and the three bytes after it, without width.
            size_t length = 1;
            while (length < 4 && p[length]) ++length;
            makeRoom(length);
            // The code joins the current word, so it moves to the next line together with the
            // letters it precedes.
            word.append(reinterpret_cast<const char*>(p), length);
            p += length;
        } else {
            // A backslash and the byte after it draw as that byte, as the fonts do.
            const size_t length = c == '\\' && p[1] ? 2 : 1;
            const int w = glyph(p[length - 1]);
            makeRoom(length);
            // Added after makeRoom, because ending a row there sets both widths back to 0.
            width += w;
            wordWidth += w;
            word.append(reinterpret_cast<const char*>(p), length);
            p += length;
            if (width > m_wrapWidth) {
                if (words > 0) {
                    // The line's whole words make a row; this word starts the next line.
                    AddRow(line.c_str());
                    line = kRowCode;
                    width = wordWidth;
                } else {
                    // One word wider than the row: it is cut before this byte.
                    word.erase(word.size() - length);
                    line += word;
                    AddRow(line.c_str());
                    line = kRowCode;
                    word.assign(reinterpret_cast<const char*>(p - length), length);
                    // With glyphs of 10 pixels the 31st takes the width to 310: 30 go out as a row
                    // and the 31st starts the next line at width 10.
                    width = wordWidth = w;
                }
                words = 0;
            }
        }
    }
    if (!word.empty()) {
        makeRoom(1);
        line += word;
        line += ' ';
    }
    // Runs for an empty line too, so an empty or null text still yields one row holding just the
    // colour code.
    AddRow(line.c_str());
    m_firstVisibleRow = 0;
}

int CListBox::Middle() const {
    if (m_centreOnTarget && m_target) return m_target->GetWidth() / 2;
    return (m_right - m_left) / 2 + m_left;
}

int CListBox::Draw(int) {
    if (!m_visible || !m_drawContent || !m_target) return 0;
    const uint32_t white = 0xFFFFFFFFu;
    if (m_headerFont && !m_header.empty()) {
        const std::string header = "%000" + m_header;
        if (m_headerCentred)
            m_headerFont->DrawCentred(header.c_str(), Middle(), m_top, m_target, white, nullptr);
        else
            m_headerFont->DrawLeft(header.c_str(), m_left, m_top, m_target, white, nullptr);
    }
    const int headerHeight = m_headerFont ? m_headerFont->GetCellHeight() : 0;
    for (int i = 0; i < m_visibleRows; ++i) {
        const size_t index = static_cast<size_t>(m_firstVisibleRow + i);
        if (index >= m_rows.size()) break;
        const SRow& row = m_rows[index];
        if (!row.hasText) continue;
        const char* code = !m_selectableRows ? kPlainCode : (row.selectable ? kSelectableCode : kPlainCode);
        const std::string text = code + row.text;
        // With a row height of 14 and a header height of 20, m_top is 14, so the first row is
        // drawn at 44 and the third at 72.
        const int y = m_top + i * m_rowHeight + headerHeight + 10;
        if (m_centredRows) {
            if (m_headerFont) m_headerFont->DrawCentred(text.c_str(), Middle(), y, m_target, white, nullptr);
        } else if (m_rowFont) {
            m_rowFont->DrawLeft(text.c_str(), m_left, y, m_target, white, nullptr);
        }
    }
    m_target->Unlock();
    return 0;
}
