// The right-click map menu: its rows (a command id, a text, an enabled flag and a value), the
// list box that holds them and the framed window it shows in. The player builds one for the
// point clicked (PlayerMapMenu.cpp) and keeps it while it is open; a chosen row goes back to the
// player's ExecuteRightClickCommand.
#pragma once

#include "engine/widgets/NewListBox.h"
#include "engine/widgets/Window.h"

#include <memory>
#include <string>
#include <vector>

class CVQPlayer;

// One command row, 12 pixels high: white, highlighted under the mouse, grey while disabled
// (choosing a disabled row does nothing).
class CRightClickAction : public CSelectableListBoxString {
public:
    static constexpr int kRowWidth = 200;
    static constexpr int kRowHeight = 12;

    CRightClickAction(int command, const char* text, bool enabled, int value);

    int Draw(int layer = 0) override;
    int GetHeight() const override { return kRowHeight; }
    int GetWidth() const override { return m_textWidth; }
    int GetCommand() const { return m_command; }

private:
    int m_command;
    int m_textWidth;
};

// The frame around the rows. Left releases pass through unhandled so that they reach the rows.
class CRightClickWindow : public CWindow {
public:
    static constexpr int kFrameType = 8;

    CRightClickWindow(CPoint* position, int width, int height);
    int HandleEvent(CVQEvent* event) override;
};

// What the player puts into a menu: a command row, or (command kSeparator) a divider.
struct SMenuRow {
    static constexpr int kSeparator = -1;
    int command = kSeparator;
    std::string text;
    bool enabled = true;
    int value = 0;
};

class CRightClickMenu : public CNewListBox {
public:
    static constexpr int kMaxHeight = 570;  // a taller menu scrolls
    static constexpr int kRowsX = 10;       // where the rows sit in the window
    static constexpr int kRowsY = 12;

    // The rows for the player; Show opens the window.
    CRightClickMenu(CVQPlayer& player, const std::vector<SMenuRow>& rows);
    ~CRightClickMenu() override;

    // Sizes the window to the rows and places it at the mouse, kept on the screen.
    void Show(int mouseX, int mouseY);
    // 1 (close) while the mouse is outside the window; inside, the rows and the window get the
    // event and a left release is kept (3).
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void OnRowClicked(CNewListBoxEntry* row) override;

    CRightClickWindow* GetWindow() const { return m_window.get(); }
    // The rows in order (dividers as nullptr), for the tests and the roll-over.
    std::vector<const CRightClickAction*> GetActions() const;

private:
    CVQPlayer& m_player;
    std::unique_ptr<CRightClickWindow> m_window;
};

// The height and width the rows need: the sum of the heights (at most kMaxHeight) and the widest.
int MenuRowsHeight(const std::vector<SMenuRow>& rows);
int MenuRowsWidth(const std::vector<SMenuRow>& rows);
