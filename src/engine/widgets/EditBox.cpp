/*
 * Edits one line of text through a caret index and a view start, the index of the first character
 * drawn. HandleEvent settles focus and blinking and passes keys to OnKey; a key that is no editing
 * command must get past MayInsert to enter the text. ComputeViewStart and ShownText both measure
 * with the font, one to keep the caret in view, the other to cut the drawn text to the field. The
 * caret stays between 0 and the text length, which the insertions and erasures rely on.
 */
#include "engine/widgets/EditBox.h"

#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"

#include <algorithm>
#include <cstring>

namespace {

// Characters that end or shorten the text; the translator's special key codes (Input.h) move it.
constexpr int kKeyBackspace = 8;
constexpr int kKeyLineFeed = 10;
constexpr int kKeyEnter = 13;

// Keys that never become characters: codes of other keys that arrive as well, and characters
// the fonts read as codes (quotes, "%", backslash, "|", the section sign).
constexpr int kIgnoredKeys[] = {-89, 1, 2, 5, 9, 14, 18, 27, 34, 37, 92, 124, 167, 267};

// Characters a file name may not hold.
constexpr char kFileNameRefused[] = {',', '.', '/', ':', ';', '\\'};

}  // namespace

CEditBox::CEditBox(int left, int top, int width, int maxLength, CFont* font, CImage* target,
                   const char* initialText)
    : m_target(target), m_font(font), m_maxLength(std::max(maxLength, 0)) {
    SetRectangle(left, top, width);
    if (initialText) m_text.assign(initialText, strnlen(initialText, static_cast<size_t>(m_maxLength)));
}

// Takes the height from the font's cell. Without a font top and bottom are equal, and no click can
// fall inside.
void CEditBox::SetRectangle(int left, int top, int width) {
    m_left = left;
    m_top = top;
    m_width = width;
    m_right = left + width;
    m_bottom = top + (m_font ? m_font->GetCellHeight() : 0);
}

int CEditBox::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    switch (event->GetType()) {
        case _CVQEVT_MOUSELBUP_: {
            const CPoint at = EventPosition(event);
            // The comparisons are strict: with left 10 and right 110 the field answers to columns
            // 11 to 109.
            if (m_left < at.x && at.x < m_right && m_top < at.y && at.y < m_bottom) {
                m_focused = 1;
                m_caretShown = 1;
                m_blinkCounter = 0;
                return kEventConsumed;
            }
            // A click elsewhere ends the focus but stays unhandled, so the caller can offer it to
            // another widget.
            m_focused = 0;
            m_caretShown = 0;
            return kEventNotHandled;
        }
        case _CVQEVT_KEYUP_:
            if (!m_focused) return kEventNotHandled;
            OnKey(EventValue(event, 0));
            return kEventConsumed;
        case _CVQEVT_TICK_ANIMATIONS_:
            // Without focus the && stops before the increment, so the counter rests. With it the
            // caret flips at counts 10, 20, 30.
            if (m_focused && ++m_blinkCounter % kBlinkTicks == 0) m_caretShown ^= 1;
            return kEventNotHandled;
        default:
            return kEventNotHandled;
    }
}

void CEditBox::OnKey(int key) {
    const int length = static_cast<int>(m_text.size());
    switch (key) {
        case kKeyLeft:
            if (m_caret > 0) --m_caret;
            if (m_caret < m_viewStart) m_viewStart = m_caret;
            return;
        case kKeyRight:
            if (m_caret < length) ++m_caret;
            ComputeViewStart();
            return;
        case kKeyDelete:
            if (m_caret < length) m_text.erase(static_cast<size_t>(m_caret), 1);
            return;
        case kKeyBackspace:
            if (m_caret > 0) {
                --m_caret;
                m_text.erase(static_cast<size_t>(m_caret), 1);
                // Keeps a character visible left of the caret: with view start 4 and caret 5,
                // erasing gives caret 4 and view start 3.
                if (m_viewStart >= m_caret && m_caret >= 1) m_viewStart = m_caret - 1;
            }
            return;
        case kKeyLineFeed:
        case kKeyEnter:
            // Enter at caret 0 is ignored, so an empty text is never marked. The mark stays until
            // ClearEntered or Clear.
            if (m_caret > 0) m_entered = 1;
            return;
        case kKeyHome:
            m_caret = m_viewStart = 0;
            return;
        case kKeyEnd:
            m_caret = length;
            ComputeViewStart();
            return;
        default:
            break;
    }
    if (!MayInsert(key)) return;
    m_text.insert(static_cast<size_t>(m_caret), 1, static_cast<char>(key));
    ++m_caret;
}

bool CEditBox::MayInsert(int key) const {
    // Codes above 255 are function and paging keys and Pause is a game key, not characters; a
    // zero byte would end the text.
    if (key <= 0 || key > 255 || key == kKeyPause) return false;
    if (std::find(std::begin(kIgnoredKeys), std::end(kIgnoredKeys), key) != std::end(kIgnoredKeys))
        return false;
    const char c = static_cast<char>(key);
    if (m_fileNameMode &&
        std::find(std::begin(kFileNameRefused), std::end(kFileNameRefused), c) != std::end(kFileNameRefused))
        return false;
    if (m_digitsOnly && (c < '0' || c > '9')) return false;
    return static_cast<int>(m_text.size()) < m_maxLength && m_caret < m_maxLength;
}

// Starts from the whole text and drops leading characters until the run up to the caret fits. With
// a width of 20 and glyphs of 9, each counts 10, so caret 5 gives view start 3. The extra pixel
// per character also gets that run past the strict width test in ShownText.
void CEditBox::ComputeViewStart() {
    m_viewStart = 0;
    auto span = [&] {
        int width = 0;
        for (int i = m_viewStart; i < m_caret; ++i)
            width +=
                (m_font ? m_font->GetGlyphWidth(static_cast<unsigned char>(m_text[static_cast<size_t>(i)]))
                        : 0) +
                1;
        return width;
    };
    while (m_viewStart < m_caret && span() > m_width) ++m_viewStart;
}

void CEditBox::Clear() {
    m_text.clear();
    m_entered = 0;
    m_caret = 0;
    m_viewStart = 0;
}

void CEditBox::SetText(const char* text) {
    m_text.assign(text ? text : "", text ? strnlen(text, static_cast<size_t>(m_maxLength)) : 0);
    const int length = static_cast<int>(m_text.size());
    // A caret at 8 moves to 5 when the new text has five characters; left beyond the end, it would
    // make the next insertion throw.
    m_caret = std::min(m_caret, length);
    m_viewStart = std::min(m_viewStart, length);
}

std::string CEditBox::ShownText() const {
    std::string shown;
    int width = 0;
    for (size_t i = static_cast<size_t>(m_viewStart); i < m_text.size() && shown.size() < kMaxShownCharacters;
         ++i) {
        const int glyph = m_font ? m_font->GetGlyphWidth(static_cast<unsigned char>(m_text[i])) : 0;
        // Reaching the full width already stops: in a field of 30 with glyphs of 10, two
        // characters are shown.
        if (width + glyph >= m_width) break;
        width += glyph;
        shown += m_text[i];
    }
    return shown;
}

int CEditBox::Draw(int) {
    if (!m_target || !m_font) return 0;
    const std::string shown = ShownText();
    if (m_shadowed)
        m_font->DrawLeftShadowed(shown.c_str(), m_left, m_top, m_target, m_textColour, nullptr);
    else
        m_font->DrawLeft(shown.c_str(), m_left, m_top, m_target, m_textColour, nullptr);
    // The caret is written straight into the image as 32-bit pixels, so other depths get the text
    // alone.
    if (!m_focused || !m_caretShown || m_target->GetBytesPerPixel() != 4) return 0;
    // The caret can lie outside the shown part; clamping puts it at the nearer end of the drawn
    // text.
    const int before = std::clamp(m_caret - m_viewStart, 0, static_cast<int>(shown.size()));
    const int x = m_left + m_font->GetTextWidth(shown.substr(0, static_cast<size_t>(before)).c_str());
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    uint8_t* pixels = m_target->Lock();
    if (pixels) {
        for (int y = std::max(m_top, 0); y <= m_bottom - 3 && y < m_target->GetHeight(); ++y) {
            auto* row =
                reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * m_target->GetPitch());
            for (int column = x; column < x + 2; ++column)
                if (column >= 0 && column < m_target->GetWidth()) row[column] = white;
        }
    }
    m_target->Unlock();
    return 0;
}
