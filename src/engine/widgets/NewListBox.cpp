/*
 * Keeps a list of rows of differing heights, wraps text into such rows, and scrolls them with a
 * bar made of three buttons and a painted track. The view is a pointer to the first visible node
 * rather than a pixel offset, so scrolling moves by whole rows and the thumb's place is worked out
 * from that pointer. HandleEvent and Draw both walk on from this node, add up row heights from the
 * top of the box, and give each row its position before using it. Nodes marked as removed can
 * still be linked, so the walks that measure, scroll or draw have to pass over them.
 */
#include "engine/widgets/NewListBox.h"

#include "core/Utilities.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"

#include <algorithm>

namespace {

struct SScrollBarPictures {
    const char* up;
    const char* down;
    const char* thumb;
};

// The same number also picks the track colours in SetTrackColours, so a new kind needs a case in
// both switches; a number without one gets the default set in each.
SScrollBarPictures ScrollBarPictures(int kind) {
    switch (kind) {
        case 1:
            return {"GFX\\interface\\menu\\scrollbar_top.bmp", "GFX\\interface\\menu\\scrollbar_bottom.bmp",
                    "GFX\\interface\\menu\\scrollbar_bar.bmp"};
        case 2:
            return {"GFX\\interface\\frontend\\scrollbar_top.bmp",
                    "GFX\\interface\\frontend\\scrollbar_bottom.bmp",
                    "GFX\\interface\\frontend\\scrollbar_bar.bmp"};
        case 3:
            return {"gfx\\interface\\eyr\\scrollbar_dark_pilupp.bmp",
                    "gfx\\interface\\eyr\\scrollbar_dark_pilner.bmp",
                    "gfx\\interface\\eyr\\scrollbar_dark_knapp.bmp"};
        case 4:
            return {"gfx\\empty.bmp", "gfx\\empty.bmp", "gfx\\empty.bmp"};
        default:
            return {"gfx\\interface\\btn_pil_up.bmp", "gfx\\interface\\btn_pil_down.bmp",
                    "gfx\\interface\\btn_slider.bmp"};
    }
}

using STrackColour = CNewListBox::STrackColour;
constexpr STrackColour kKey = {};
// The leading false is the key flag: Draw skips a column whose flag is set and paints the others.
constexpr STrackColour Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return {false, r, g, b};
}

// The entries are pixel columns from left to right, which Draw paints from m_track.x - 4 on, so
// index 1 lands at m_track.x - 3.
void SetTrackColours(CNewListBox::STrack& track, int kind) {
    std::fill(std::begin(track.colours), std::end(track.colours), kKey);
    switch (kind) {
        case 1:
        case 2:
            track.colours[1] = Rgb(255, 255, 222);
            break;
        case 3:
            track.colours[0] = Rgb(247, 251, 255);
            break;
        case 4:
            break;
        default: {
            const STrackColour other[10] = {kKey,
                                            Rgb(0, 0, 0),
                                            Rgb(230, 210, 157),
                                            Rgb(0, 0, 0),
                                            Rgb(241, 232, 205),
                                            Rgb(181, 166, 127),
                                            Rgb(181, 166, 127),
                                            Rgb(0, 0, 0),
                                            Rgb(230, 210, 157),
                                            Rgb(0, 0, 0)};
            std::copy(std::begin(other), std::end(other), std::begin(track.colours));
            break;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rows

int CNewListBoxEntry::HandleEvent(CVQEvent*) {
    return kEventNotHandled;
}

int CNewListBoxEntry::Draw(int) {
    return 0;
}

void CNewListBoxEntry::SetHeight(int) {}

void CNewListBoxEntry::Select(int) {
    m_hover = 1;
}

// All four edges are outside. A row at y 20 with height 10 takes 21 to 29, and the next one, at
// 30, starts with 31, so y 30 belongs to neither.
bool CNewListBoxEntry::Contains(int x, int y) const {
    return m_x < x && x < m_x + GetWidth() && m_y < y && y < m_y + GetHeight();
}

void CNewListBoxEntry::SetPosition(int x, int y) {
    m_x = x;
    m_y = y;
}

const char* CNewListBoxEntry::GetRollOverText(int, int) {
    return nullptr;
}

const char* CNewListBoxEntry::GetDisabledRollOverText(int, int) {
    return nullptr;
}

CNewListBoxString::CNewListBoxString(CFont* font, const char* text, int width, uint32_t colour, bool centred,
                                     bool shadowed)
    : m_shadowed(shadowed ? 1 : 0), m_font(font), m_width(width), m_centred(centred ? 1 : 0) {
    m_colour = colour;
    m_target = g_backBuffer;
    m_height = font ? font->GetCellHeight() : 0;
    // Comes last because the shortening reads the font and the row width.
    SetText(text);
}

// Keeps the bounded text in m_fullText and puts what fits the row into m_shownText, which is the
// one drawn. Without a font nothing can be measured, so the text stays uncut.
void CNewListBoxString::SetText(const char* text) {
    m_fullText = BoundedText(text, kMaxListRowText);
    if (!m_font || m_font->GetTextWidth(m_fullText.c_str()) <= m_width) {
        m_shownText = m_fullText;
        return;
    }
    // As many characters as leave room for "..." within the row.
    int remaining = m_width - 3 * m_font->GetGlyphWidth('.');
    m_shownText.clear();
    for (const char c : m_fullText) {
        const int width = m_font->GetGlyphWidth(static_cast<unsigned char>(c));
        // An exact fit is refused too. For a row of 100 with dots 3 wide, 91 remain; glyphs 10
        // wide use 90 of that, so nine are kept and the result is 99 wide. A row too narrow for
        // one glyph shows just the dots.
        if (remaining - width <= 0) break;
        remaining -= width;
        m_shownText += c;
    }
    m_shownText += "...";
}

int CNewListBoxString::Draw(int) {
    if (!m_font || !m_target) return 0;
    const char* text = m_shownText.c_str();
    if (!m_shadowed)
        m_font->DrawLeft(text, m_x, m_y, m_target, m_colour, nullptr);
    else if (m_centred)
        m_font->DrawCentredShadowed(text, m_x + m_width / 2, m_y, m_target, m_colour, nullptr);
    else
        m_font->DrawLeftShadowed(text, m_x, m_y, m_target, m_colour, nullptr);
    return 0;
}

// The base gets colour 0 and no shadow here; AddSelectableString sets the box's own colour and
// shadow right after construction.
CSelectableListBoxString::CSelectableListBoxString(CFont* font, const char* text, int width, int value,
                                                   const CVQID& identity)
    : CNewListBoxString(font, text, width, 0, false, false),
      m_value(value),
      m_identity(identity),
      m_highlightColour(CVideo::MapColour(255, 255, 255)) {}

int CSelectableListBoxString::Draw(int) {
    if (!m_font || !m_target) return 0;
    uint32_t colour = m_hover ? m_highlightColour : m_colour;
    // Tested after the hover colour, so a disabled row stays grey even under the mouse.
    if (!m_enabled) colour = CVideo::MapColour(127, 127, 127);
    if (m_shadowed)
        m_font->DrawLeftShadowed(m_shownText.c_str(), m_x, m_y, m_target, colour, nullptr);
    else
        m_font->DrawLeft(m_shownText.c_str(), m_x, m_y, m_target, colour, nullptr);
    return 0;
}

CNewListBoxDivider::CNewListBoxDivider(int height, int length, uint32_t colour)
    : m_height(height), m_length(length) {
    m_colour = colour;
    m_target = g_backBuffer;
}

int CNewListBoxDivider::Draw(int) {
    if (!m_target) return 0;
    m_target->SetLineColour(m_colour);
    // The line runs through the middle of the row: at y 20 with a height of 9 it is drawn at 24.
    m_target->DrawLine(m_x, m_y + m_height / 2, m_x + m_length, m_y + m_height / 2);
    return 0;
}

// The box is kept as a pointer and asked for its width at each draw, so the line follows a change
// of width. The box must therefore outlive the row's last draw.
CNewListBoxAdaptableDivider::CNewListBoxAdaptableDivider(int height, CNewListBox* box, uint32_t colour)
    : m_height(height), m_box(box) {
    m_colour = colour;
    m_target = g_backBuffer;
}

int CNewListBoxAdaptableDivider::Draw(int) {
    if (!m_target || !m_box) return 0;
    m_target->SetLineColour(m_colour);
    m_target->DrawLine(m_x, m_y + m_height / 2, m_x + m_box->GetWidth(), m_y + m_height / 2);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The box

CNewListBox::CNewListBox(int width, int height, int scrollBarKind, int)
    : m_height(height),
      m_width(width),
      m_target(g_backBuffer),
      m_font(GetWidgetFont("eurostilecond14.bmp")),
      m_textColour(CVideo::MapColour(255, 255, 255)) {
    const SScrollBarPictures pictures = ScrollBarPictures(scrollBarKind);
    m_up = std::make_unique<CVQBtn>(pictures.up, 0);
    m_down = std::make_unique<CVQBtn>(pictures.down, 0);
    m_thumb = std::make_unique<CVQBtn>(pictures.thumb, 0);
    SetTrackColours(m_track, scrollBarKind);
    // Needs the three buttons, whose frame sizes it reads. The argument is the right edge of the
    // bar: a box 200 wide with a button 16 wide passes 216, which puts the up button at 200, just
    // outside the rows.
    PlaceScrollBar(m_up->GetFrameWidth() + width);
}

// The row pointers are cleared before the rows go, so none is left dangling while DeleteAll runs.
CNewListBox::~CNewListBox() {
    m_firstVisible = nullptr;
    m_chosen = m_activeRow = nullptr;
    DeleteAll();
}

void CNewListBox::RemoveAll() {
    m_firstVisible = nullptr;
    m_chosen = nullptr;
    m_activeRow = nullptr;
    DeleteAll();
}

bool CNewListBox::RemoveAt(Node* node) {
    if (!node) return false;
    // Nothing may keep pointing at a row or a node that goes.
    if (node->value == m_chosen) m_chosen = nullptr;
    if (node->value == m_activeRow) m_activeRow = nullptr;
    // The view moves to the following row, or to the one before if there is none, and becomes null
    // when no other row is left. This has to happen while the node's links are still intact, so
    // before the base class removes it.
    if (node == m_firstVisible) m_firstVisible = NextRow(node) ? NextRow(node) : PreviousRow(node);
    return CList::RemoveAt(node);
}

// Gives the nearest earlier node that is not marked as removed, or null at the head or for a null
// argument. Callers can thus chain it without tests of their own.
CNewListBox::Node* CNewListBox::PreviousRow(Node* node) {
    Node* p = node ? node->previous : nullptr;
    while (p && p->removed) p = p->previous;
    return p;
}

CNewListBox::Node* CNewListBox::NextRow(Node* node) {
    Node* p = node ? node->next : nullptr;
    while (p && p->removed) p = p->next;
    return p;
}

void CNewListBox::OnRowClicked(CNewListBoxEntry* row) {
    SetChosen(row);
}

// The old flag is cleared before the new one is set, so choosing the same row again leaves it
// flagged. Null leaves no row chosen.
void CNewListBox::SetChosen(CNewListBoxEntry* row) {
    if (m_chosen) m_chosen->SetChosenFlag(false);
    m_chosen = row;
    if (row) row->SetChosenFlag(true);
}

void CNewListBox::SetPosition(int x, int y) {
    m_x = x;
    m_y = y;
    PlaceScrollBar(x + m_width + m_up->GetFrameWidth());
}

// Reaches the rows present now; rows added later take m_target when AddTextRow or
// AddSelectableString makes them.
void CNewListBox::SetTargetImage(CImage* target) {
    m_target = target;
    m_up->SetTarget(target);
    m_down->SetTarget(target);
    m_thumb->SetTarget(target);
    for (Node* node = GetHeadNode(); node; node = node->next)
        if (node->value) node->value->SetTarget(target);
}

// Takes the right edge of the bar and lays out everything from it. For a box at y 0 with height
// 200 and buttons 16 high, the track starts at 16, the down button sits at 184 and the track is
// 168 long. The thumb comes last, since it depends on the track.
void CNewListBox::PlaceScrollBar(int scrollBarX) {
    m_scrollBarX = scrollBarX;
    m_up->SetPosition(scrollBarX - m_up->GetFrameWidth(), m_y);
    m_down->SetPosition(scrollBarX - m_down->GetFrameWidth(), m_y + m_height - m_down->GetFrameHeight());
    const CPoint up = m_up->GetPosition();
    m_track.top = up.y + m_up->GetFrameHeight();
    m_track.x = up.x + m_up->GetFrameWidth() / 2 - 2;
    m_track.length = m_down->GetPosition().y - m_track.top;
    PlaceThumb();
}

void CNewListBox::PlaceThumb() {
    // The thumb's top can travel only the track length less its own height: 168 - 20 = 148, so a
    // fraction of 0.5 puts it 74 below the track's top. A thumb as long as the track stays at the
    // top.
    const int span = m_track.length - m_thumb->GetFrameHeight();
    const int offset = span > 0 ? static_cast<int>(GetScrollFraction() * static_cast<float>(span)) : 0;
    m_thumb->SetPosition(m_scrollBarX - m_thumb->GetFrameWidth(), m_track.top + offset);
}

// Covers the rows only, not the scroll bar to their right. The relative x is written even when the
// point misses.
bool CNewListBox::HitTest(int x, int y, int* relativeX) const {
    const int rx = x - m_x;
    const int ry = y - m_y;
    if (relativeX) *relativeX = rx;
    return rx >= 0 && rx < m_width && ry >= 0 && ry < m_height;
}

// ---------------------------------------------------------------------------------------------
// Scrolling

int CNewListBox::GetTotalHeight() const {
    int total = 0;
    for (Node* node = GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) total += node->value->GetHeight();
    return total;
}

// Counts nodes, including those marked as removed, and gives -1 while there is no first visible
// row.
int CNewListBox::GetFirstVisibleIndex() const {
    int index = 0;
    for (Node* node = GetHeadNode(); node; node = node->next, ++index)
        if (node == m_firstVisible) return index;
    return -1;
}

bool CNewListBox::CanScrollUp() const {
    return m_firstVisible && PreviousRow(m_firstVisible);
}

bool CNewListBox::CanScrollDown() const {
    // Some row starts at or below the bottom edge.
    int sum = 0;
    for (Node* node = m_firstVisible; node; node = NextRow(node)) {
        if (!node->value) continue;
        const int height = node->value->GetHeight();
        sum += height;
        // The sum already includes this row, so the test compares its top with the box height.
        // With rows of 30 in a box of 100, the fourth starts at 90 and does not count, while the
        // fifth gives 150 - 100 = 50, which is at least 30.
        if (sum - m_height >= height) return true;
    }
    return false;
}

float CNewListBox::GetScrollFraction() const {
    const int total = GetTotalHeight();
    // No first visible row yet: the view starts at the head.
    if (total <= m_height || !m_firstVisible) return 0.0f;
    int above = 0;
    for (Node* node = GetHeadNode(); node && node != m_firstVisible; node = node->next)
        if (!node->removed && node->value) above += node->value->GetHeight();
    // The check above keeps the divisor positive. With 60 pixels above the view, 300 in total and
    // a box of 100, this is 60 / 200 = 0.3.
    return static_cast<float>(above) / static_cast<float>(total - m_height);
}

// Makes the row that covers the wanted pixel the first visible one. With ten rows of 30, a box of
// 100 and a fraction of 0.5, t starts at 100 and falls to 70, 40, 10 and -20, so the fourth row is
// taken, with 90 pixels above it. The thumb is left alone; placing it is up to the caller.
void CNewListBox::ScrollToFraction(float fraction) {
    int t = static_cast<int>(static_cast<float>(GetTotalHeight() - m_height) * fraction);
    if (t <= 0) {
        // The top: without this a thumb dragged to the top of its track would leave the view
        // where it was.
        if (fraction <= 0.0f) {
            Node* head = GetHeadNode();
            while (head && head->removed) head = head->next;
            if (head) m_firstVisible = head;
        }
        // A positive fraction that comes to no whole pixel, or rows that all fit the box, leave
        // the view unchanged.
        return;
    }
    for (Node* node = GetHeadNode(); node; node = NextRow(node)) {
        if (node->removed || !node->value) continue;
        t -= node->value->GetHeight();
        if (t < 0) {
            m_firstVisible = node;
            return;
        }
    }
}

void CNewListBox::ScrollUp() {
    if (CanScrollUp())
        m_firstVisible = PreviousRow(m_firstVisible);
    else
        m_thumb->SetPosition(m_scrollBarX - m_thumb->GetFrameWidth(), m_track.top);
    // Runs after the view has moved, because the thumb's place is computed from the first visible
    // row.
    PlaceThumb();
}

void CNewListBox::ScrollDown() {
    if (CanScrollDown()) {
        m_firstVisible = NextRow(m_firstVisible);
    } else {
        m_thumb->SetPosition(m_scrollBarX - m_thumb->GetFrameWidth(),
                             m_track.top + m_track.length - m_thumb->GetFrameHeight());
        // Settles on the row covering pixel total - height. Ten rows of 30 in a box of 100 give t
        // = 200, and the seventh row, from 180 to 210, becomes the first.
        ScrollToFraction(1.0f);
    }
    PlaceThumb();
}

void CNewListBox::ScrollToEnd() {
    if (CanScrollDown()) return;  // a row lies wholly below the box
    // Steps back until some row starts below the box, then one row forward again. With ten rows of
    // 30 in a box of 100 it backs up to the sixth row, where the tenth starts at 120, and settles
    // on the seventh, where it starts at 90. If all rows fit, it stops at the first.
    while (CanScrollUp()) {
        m_firstVisible = PreviousRow(m_firstVisible);
        if (CanScrollDown()) break;
    }
    if (CanScrollDown()) m_firstVisible = NextRow(m_firstVisible);
    PlaceThumb();
}

// Moves whole rows until at least one box height has gone by: in a box of 100, rows of 30 move by
// four, or 120 pixels, unless the first row comes sooner.
void CNewListBox::PageUp() {
    int scrolled = 0;
    while (scrolled < m_height && CanScrollUp()) {
        m_firstVisible = PreviousRow(m_firstVisible);
        scrolled += m_firstVisible->value ? m_firstVisible->value->GetHeight() : 0;
    }
    PlaceThumb();
}

void CNewListBox::PageDown() {
    int scrolled = 0;
    while (scrolled < m_height && CanScrollDown()) {
        // Counts the row being left, so it must be read before the pointer moves; PageUp counts
        // the row it arrives at instead.
        scrolled += m_firstVisible->value ? m_firstVisible->value->GetHeight() : 0;
        m_firstVisible = NextRow(m_firstVisible);
    }
    PlaceThumb();
}

void CNewListBox::ReleaseActiveRow() {
    if (m_activeRow) m_activeRow->Release();
    m_activeRow = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Text

void CNewListBox::SetWrappedText(const char* text, uint32_t colour) {
    // Stored first because AddTextRow takes its colour from this member; selectable rows added
    // later use it too.
    m_textColour = colour;
    std::string word;
    std::string line;
    if (text) {
        for (const char* p = text; *p; ++p) {
            const char c = *p;
            if (c == ' ') {
                // The blank stays at the end of its word, so it counts in the width test of
                // AppendWordTo.
                if (word.size() < kMaxListRowText) word += c;
                AppendWord(word, line);
            } else if (c == '\n' || c == '\r') {
                AppendWord(word, line);
                // AddLine ignores an empty line, so several breaks in a row, such as "\r\n", make
                // one break and no blank row.
                AddLine(line);
            } else if (word.size() < kMaxListRowText) {
                word += c;
            }
        }
    }
    AppendWord(word, line);
    if (!line.empty()) AddLine(line);
    // New rows go after those already there, but the view returns to the very first one.
    m_firstVisible = GetHeadNode();
    m_activeRow = nullptr;
}

void CNewListBox::AppendWord(std::string& word, std::string& line) {
    AppendWordTo(word, line, &CNewListBox::AddLine);
}

// Shared by both ways of wrapping, which differ only in the addLine they pass; that function must
// clear the line it is given.
void CNewListBox::AppendWordTo(std::string& word, std::string& line,
                               void (CNewListBox::*addLine)(std::string&)) {
    const int width = m_font->GetTextWidth(line.c_str()) + m_font->GetTextWidth(word.c_str());
    // Reaching the width is enough to break: in a box of 200, a line of 150 and a word of 50 go on
    // separate rows. On an empty line addLine does nothing, so a word wider than the box gets a
    // row to itself and CNewListBoxString shortens it with dots.
    if (width >= m_width) (this->*addLine)(line);
    // Takes only as much of the word as the row's byte limit leaves room for; the inner min stops
    // the unsigned subtraction from wrapping round.
    line.append(word, 0, std::min(word.size(), kMaxListRowText - std::min(line.size(), kMaxListRowText)));
    word.clear();
}

void CNewListBox::AddTextRow(const std::string& line) {
    auto* row =
        new CNewListBoxString(m_font, line.c_str(), m_width, m_textColour, m_centred != 0, m_shadowed != 0);
    row->SetTarget(m_target);
    AddTail(row);
}

void CNewListBox::AddLine(std::string& line) {
    if (line.empty()) return;
    AddTextRow(line);
    line.clear();
}

void CNewListBox::AppendWordScrolling(std::string& word, std::string& line) {
    AppendWordTo(word, line, &CNewListBox::AddLineScrolling);
}

void CNewListBox::AddLineScrolling(std::string& line) {
    if (line.empty()) return;
    AddTextRow(line);
    // The cast holds because AddTextRow has just put a CNewListBoxString at the tail.
    static_cast<CNewListBoxString*>(GetTailNode()->value)->SetShadowed(m_shadowed != 0);
    line.clear();
    // The box follows the text as it grows.
    if (!m_firstVisible)
        m_firstVisible = GetHeadNode();
    else if (NextRow(m_firstVisible))
        m_firstVisible = NextRow(m_firstVisible);
    ScrollDown();
}

CSelectableListBoxString* CNewListBox::AddSelectableString(const char* text, int value, int, int) {
    auto* row = new CSelectableListBoxString(m_font, text, m_width, value, CVQID());
    row->SetEnabled(true);
    row->SetShadowed(m_shadowed != 0);
    row->SetColour(m_textColour);
    row->SetTarget(m_target);
    AddTail(row);
    return row;
}

// ---------------------------------------------------------------------------------------------
// Input and drawing

int CNewListBox::HandleThumb(CVQEvent* event) {
    const int type = event->GetType();
    const CPoint at = EventPosition(event);
    // The thumb sees the event first, so the state tested next already reflects it.
    int answer = m_thumb->HandleEvent(event);
    if (m_thumb->GetState() == 1) {
        if (type == _CVQEVT_MOUSELBDOWN_) {
            // Remembers where the thumb was gripped, so it does not jump to the mouse. With the
            // thumb at 50 and the mouse at 57 this is -7; moving the mouse to 77 then puts the
            // thumb at 70.
            m_grabOffset = m_thumb->GetPosition().y - at.y;
            answer = kEventConsumed;
        } else if (type == _CVQEVT_MOUSELBHELD_) {
            // A thumb as long as its track has nowhere to go and scrolls nothing.
            const int span = m_track.length - m_thumb->GetFrameHeight();
            const int position = std::clamp(m_grabOffset + at.y - m_track.top, 0, std::max(span, 0));
            const float fraction = span > 0 ? static_cast<float>(position) / static_cast<float>(span) : 0.0f;
            if (span > 0) ScrollToFraction(fraction);
            // Placed from the mouse and not by PlaceThumb, which would make it jump from row to
            // row, as the view moves by whole rows.
            m_thumb->SetPosition(
                m_thumb->GetPosition().x,
                m_track.top + static_cast<int>(fraction * static_cast<float>(std::max(span, 0))));
            m_dragging = 1;
            answer = kEventConsumed;
        }
    }
    // HandleEvent has already called Release on the thumb by now, so m_dragging is what tells that
    // a drag ends here. Consuming the event keeps the release from also paging or choosing a row
    // under the mouse.
    if (m_dragging && type == _CVQEVT_MOUSELBUP_) {
        m_dragging = 0;
        answer = kEventConsumed;
    }
    return answer;
}

// Offers the event to the active row, then to the scroll bar if the box can scroll, then to the
// visible rows from the top; the first to answer ends the search.
int CNewListBox::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const int type = event->GetType();
    const CPoint at = EventPosition(event);
    // Rows added to an empty box leave the view unset, so the first event afterwards starts it at
    // the head.
    if (!m_firstVisible || IsEmpty()) {
        m_firstVisible = GetHeadNode();
        m_activeRow = nullptr;
    }
    int kept = kEventNotHandled;
    if (m_activeRow) {
        kept = m_activeRow->HandleEvent(event);
        // The pointer is tested again because the row's own handler may have led to its being
        // cleared.
        if (type == _CVQEVT_MOUSELBUP_ && m_activeRow && m_activeRow->Contains(at.x, at.y)) {
            OnRowClicked(m_activeRow);
            kept = kEventConsumed;
        }
    }
    if (type == _CVQEVT_MOUSELBUP_) {
        // Done before the visible rows are walked, so a release on one of them chooses it afresh
        // while a release beside them leaves no choice.
        if (m_clearChoiceOnRelease) SetChosen(nullptr);
        m_thumb->Release();
    }
    if (CanScroll()) {
        if (kept != kEventNotHandled) return kept;
        if (const int answer = HandleThumb(event)) return answer;
        int answer = m_up->HandleEvent(event);
        // The pulse is read whatever the button answered, so holding the button goes on scrolling
        // during events it does not consume.
        if (m_up->HasRepeatPulse()) ScrollUp();
        if (answer != kEventNotHandled) return answer;
        answer = m_down->HandleEvent(event);
        if (m_down->HasRepeatPulse()) ScrollDown();
        if (answer != kEventNotHandled) return answer;
        // The wheel counts only over the rows, not over the bar; a positive value scrolls up.
        if (type == _CVQEVT_MOUSEWHEEL_ && HitTest(at.x, at.y)) {
            if (EventValue(event, 1) > 0)
                ScrollUp();
            else
                ScrollDown();
            return kEventConsumed;
        }
        const int dx = at.x - m_track.x;
        const int dy = at.y - m_track.top;
        // Paging has no answer of its own: the rows still get the release.
        if (type == _CVQEVT_MOUSELBUP_ && -5 < dx && dx < 14 && 0 <= dy && dy < m_track.length) {
            if (at.y < m_thumb->GetPosition().y)
                PageUp();
            else
                PageDown();
        }
    } else if (kept != kEventNotHandled) {
        return kept;
    }

    int y = m_y;
    for (Node* node = m_firstVisible; node && y < m_y + m_height; node = NextRow(node)) {
        CNewListBoxEntry* row = node->value;
        if (!row) continue;
        // Draw parks the rows far away and scrolling shifts them, so each row needs its place
        // before it can test the mouse against it.
        row->SetPosition(m_x, y + m_rowOffset);
        // The row answers before the box treats the release as a click, so a row that consumes it
        // is not chosen here. The test relies on kEventNotHandled being zero.
        if (const int answer = row->HandleEvent(event)) return answer;
        if (type == _CVQEVT_MOUSELBUP_ && row->Contains(at.x, at.y)) {
            OnRowClicked(row);
            return kEventConsumed;
        }
        // Hover is worked out anew on each tick. Contains comes before TakeHoverToken, so a row
        // that is not under the mouse never asks for the token.
        if (type == _CVQEVT_TIMER_TICK_LOOP_) {
            row->Deselect();
            if (row->Contains(g_mousePos.x, g_mousePos.y) && TakeHoverToken()) row->Select(0);
        }
        y += row->GetHeight();
    }
    // By now this can only be kEventNotHandled, as both branches above return any other value.
    return kept;
}

int CNewListBox::Draw(int) {
    if (CanScroll()) {
        m_up->Draw(0);
        m_down->Draw(0);
        // The track is written as 32-bit pixels, so a target of another depth gets the buttons
        // without it.
        if (m_target && m_target->GetBytesPerPixel() == 4) {
            uint8_t* pixels = m_target->Lock();
            if (pixels) {
                const int width = m_target->GetWidth();
                for (int row = std::max(m_track.top, 0);
                     row < m_track.top + m_track.length && row < m_target->GetHeight(); ++row) {
                    // The pitch is in bytes, so the row's start is found on the byte pointer
                    // before the cast.
                    auto* line = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(row) *
                                                                          m_target->GetPitch());
                    for (int i = 0; i < 10; ++i) {
                        const STrackColour& colour = m_track.colours[i];
                        // With m_track.x at 206 the ten columns cover 202 to 211; those outside
                        // the image are skipped.
                        const int x = m_track.x - 4 + i;
                        if (colour.key || x < 0 || x >= width) continue;
                        line[x] = CVideo::MapColour(colour.red, colour.green, colour.blue);
                    }
                }
            }
            m_target->Unlock();
        }
        // Drawn after the track so that it lies on top of it.
        m_thumb->Draw(0);
    }
    // Hidden rows are parked far away so that they never answer hit tests.
    for (Node* node = GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) node->value->SetPosition(-1000, -1000);
    const SImageRect box = {m_x, m_y, m_x + m_width, m_y + m_height};
    int y = m_y;
    for (Node* node = m_firstVisible; node; node = NextRow(node)) {
        CNewListBoxEntry* row = node->value;
        if (!row) continue;
        row->SetPosition(m_x, y + m_rowOffset);
        row->SetClipRect(box);
        // A row that starts inside the box is drawn even if it runs past the bottom, where the
        // clip rectangle cuts it. Rows further down get a position but are not drawn.
        if (y < m_y + m_height) row->Draw(0);
        y += row->GetHeight();
    }
    // Drawn last, so that it lies over the rows around it.
    if (m_activeRow) m_activeRow->Draw(0);
    return 0;
}

const char* CNewListBox::GetRollOverText(int x, int y) {
    return RowRollOverText(x, y, &CNewListBoxEntry::GetRollOverText);
}

const char* CNewListBox::GetDisabledRollOverText(int x, int y) {
    return RowRollOverText(x, y, &CNewListBoxEntry::GetDisabledRollOverText);
}

const char* CNewListBox::RowRollOverText(int x, int y, const char* (CNewListBoxEntry::*text)(int, int)) {
    // The active row is asked first and without a position test; if it has no text for the point,
    // the search goes on.
    if (m_activeRow)
        if (const char* answer = (m_activeRow->*text)(x, y)) return answer;
    // Uses the positions set by the last Draw or HandleEvent. Rows above the view are parked at
    // -1000, and rows below it have a place under the box, so the test on the row's top rules out
    // both. The first row under the point decides, even if its answer is null.
    for (Node* node = GetHeadNode(); node; node = node->next) {
        CNewListBoxEntry* row = node->value;
        if (node->removed || !row) continue;
        if (m_y <= row->GetY() && row->GetY() < m_y + m_height && row->Contains(x, y))
            return (row->*text)(x, y);
    }
    return nullptr;
}
