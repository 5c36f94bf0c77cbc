/*
 * Builds a pop-up list of commands and dividers that stays open while the mouse is over it. The
 * constructor makes the rows, but until Show creates the window the menu neither draws nor takes
 * events. List box and window are separate objects, so the rows are placed again from the window's
 * corner before they get an event and before each draw. A click on an enabled row moves the window
 * off the screen and passes the command to the player; the next event then finds the mouse outside
 * and closes the menu.
 */
#include "shell/MapMenu.h"

#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "shell/Player.h"

#include <algorithm>

namespace {

constexpr int kScrollBarKind = 4;
constexpr int kSeparatorHeight = 6;
constexpr int kOutOfSight = -10000;

CFont* MenuFont() { return GetWidgetFont("eurostilecond14.bmp"); }

uint32_t HighlightColour() { return CVideo::MapColour(208, 232, 248); }

int RowHeight(const SMenuRow& row) { return row.command == SMenuRow::kSeparator ? kSeparatorHeight : CRightClickAction::kRowHeight; }

}  // namespace

// The sum of the rows, cut at 570: three commands and a divider need 3 * 12 + 6 = 42, while 50
// commands would need 600 and get 570.
int MenuRowsHeight(const std::vector<SMenuRow>& rows) {
    int height = 0;
    for (const SMenuRow& row : rows) height += RowHeight(row);
    return std::min(height, CRightClickMenu::kMaxHeight);
}

// Dividers do not count. Without a font the width is 0, which the menu's constructor raises to 1.
int MenuRowsWidth(const std::vector<SMenuRow>& rows) {
    CFont* font = MenuFont();
    int width = 0;
    for (const SMenuRow& row : rows)
        if (row.command != SMenuRow::kSeparator && font) width = std::max(width, font->GetTextWidth(row.text.c_str()));
    return std::min(width, CRightClickAction::kRowWidth);
}

// ---- Rows

CRightClickAction::CRightClickAction(int command, const char* text, bool enabled, int value)
    : CSelectableListBoxString(MenuFont(), text, kRowWidth, value, CVQID()), m_command(command) {
    CFont* font = MenuFont();
    m_textWidth = font ? std::min(font->GetTextWidth(text ? text : ""), kRowWidth) : 0;
    SetEnabled(enabled);
    SetHeight(kRowHeight);
    SetColour(CVideo::MapColour(255, 255, 255));
}

int CRightClickAction::Draw(int) {
    if (!m_font || !m_target) return 0;
    uint32_t colour = m_hover ? HighlightColour() : m_colour;
    // Tested after the highlight, so a disabled row stays grey under the mouse.
    if (!IsEnabled()) colour = CVideo::MapColour(127, 127, 127);
    m_font->DrawLeft(m_shownText.c_str(), m_x, m_y, m_target, colour, nullptr);
    return 0;
}

// ---- Window

CRightClickWindow::CRightClickWindow(CPoint* position, int width, int height)
    : CWindow(position, kFrameType, width, height) {}

int CRightClickWindow::HandleEvent(CVQEvent* event) {
    if (event && event->GetType() == _CVQEVT_MOUSELBUP_) return kEventNotHandled;
    return CWindow::HandleEvent(event);
}

// ---- Menu

CRightClickMenu::CRightClickMenu(CVQPlayer& player, const std::vector<SMenuRow>& rows)
    : CNewListBox(std::max(MenuRowsWidth(rows), 1), std::max(MenuRowsHeight(rows), 1), kScrollBarKind),
      m_player(player) {
    for (const SMenuRow& row : rows) {
        if (row.command == SMenuRow::kSeparator)
            AddTail(new CNewListBoxAdaptableDivider(kSeparatorHeight, this, HighlightColour()));
        else
            AddTail(new CRightClickAction(row.command, row.text.c_str(), row.enabled, row.value));
    }
    // A list box shows rows only from its first visible one, which filling alone does not set.
    ScrollToFraction(0.0f);
}

CRightClickMenu::~CRightClickMenu() = default;

void CRightClickMenu::Show(int mouseX, int mouseY) {
    // The window opens up and left of the mouse so that the mouse starts inside it; outside, the
    // first event would close the menu. With the mouse at (400, 300) and no clamping, the window
    // goes to (386, 284) and the rows begin at (396, 296).
    CPoint at(mouseX - 14, mouseY - 16);
    m_window = std::make_unique<CRightClickWindow>(nullptr, GetWidth() + 20, GetHeight() + 24);
    m_window->MoveTo(at.x, at.y);
    m_window->ClampToScreen();
    // The rows are placed only after the clamp, which can still shift the window.
    CNewListBox::SetPosition(m_window->GetX() + kRowsX, m_window->GetY() + kRowsY);
}

int CRightClickMenu::HandleEvent(CVQEvent* event) {
    if (!event || !m_window) return kEventNotHandled;
    // The menu closes as soon as the mouse leaves it.
    if (!m_window->Contains(g_mousePos.x, g_mousePos.y)) return kEventHandledDelete;
    // Esc closes it too, as it closes the other menus and boxes.
    if (event->GetType() == _CVQEVT_KEYUP_ && EventValue(event, 0) == kKeyEscape) return kEventHandledDelete;
    CNewListBox::SetPosition(m_window->GetX() + kRowsX, m_window->GetY() + kRowsY);
    // The rows are asked first, and the window sees only what they leave unhandled.
    if (const int answer = CNewListBox::HandleEvent(event)) return answer;
    const int answer = m_window->HandleEvent(event);
    if (event->GetType() == _CVQEVT_MOUSELBUP_) return kEventConsumed;
    // The menu keeps what happens over it; it is no window of the interface's list to raise.
    return answer == kEventNotHandled ? kEventNotHandled : kEventConsumed;
}

void CRightClickMenu::OnRowClicked(CNewListBoxEntry* row) {
    const auto* action = dynamic_cast<const CRightClickAction*>(row);
    // A divider fails the cast and is ignored like a disabled row.
    if (!action || !action->IsEnabled() || !m_window) return;
    // Out of sight, so that the next mouse movement closes the menu.
    m_window->MoveTo(kOutOfSight, kOutOfSight);
    m_player.ExecuteRightClickCommand(action->GetCommand(), action->GetValue());
}

int CRightClickMenu::Draw(int layer) {
    if (!m_window || !g_backBuffer) return 0;
    m_window->Draw(layer);
    SetTargetImage(g_backBuffer);
    CNewListBox::SetPosition(m_window->GetX() + kRowsX, m_window->GetY() + kRowsY);
    return CNewListBox::Draw(layer);
}

std::vector<const CRightClickAction*> CRightClickMenu::GetActions() const {
    std::vector<const CRightClickAction*> actions;
    for (auto* node = GetHeadNode(); node; node = node->next)
        if (!node->removed) actions.push_back(dynamic_cast<const CRightClickAction*>(node->value));
    return actions;
}
