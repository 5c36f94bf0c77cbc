// CInterface, the in-game interface g_interface: the frame around the map (top bar, side bar,
// full-screen frame, minimap bar, plate), the open dialog windows, the interface buttons, the
// input receivers and the province search box. Every input event enters the game here
// (DispatchInput); game-wide events reach the windows and buttons through HandleFrontEndEvent.
#pragma once

#include "core/VQObj.h"
#include "engine/draw/DisplayList.h"

#include <cstdint>
#include <memory>
#include <string>

class CEditBox;
class CInputable;
class CSprite;
class CVQPlayer;

// The province search box that "?" opens: a number, a province name or a country name (its
// capital) centres the map there.
class CVQGotoBox {
public:
    static constexpr int kEditWidth = 550;
    static constexpr int kMaxLength = 100;

    CVQGotoBox();
    virtual ~CVQGotoBox();
    CVQGotoBox(const CVQGotoBox&) = delete;
    CVQGotoBox& operator=(const CVQGotoBox&) = delete;

    virtual int HandleInput(CVQEvent* event);
    virtual int Draw();

    bool IsOpen() const { return m_open != 0; }
    // Set while the box holds a level of the player's local pause.
    bool HoldsPause() const { return m_pauseRaised != 0; }
    const char* GetMessage() const { return m_message; }
    CEditBox& GetEditBox() { return *m_editBox; }

private:
    void Close();

    std::unique_ptr<CSprite> m_panel;
    std::unique_ptr<CEditBox> m_editBox;
    uint8_t m_open = 0;
    uint8_t m_pauseRaised = 0;
    const char* m_message = nullptr;  // a text of the text table, not owned
};

// The province the search text names: a leading number n with 0 < n < the province count, else
// the first province of that name, else the capital of the first existing country of that
// name (letter case ignored); -1 when none.
int FindGotoProvince(const std::string& text);

class CInterface : public CDrawable {
public:
    // Display-list depths of the three layers: the frame, the buttons, the windows.
    static constexpr int kFrameDepth = 1000;
    static constexpr int kButtonDepth = 2200;
    static constexpr int kWindowDepth = 2500;
    static constexpr int kPlateX = 624;
    static constexpr int kMinimapBarHeight = 112;
    static constexpr int kPauseButton = 56;

    CInterface();
    ~CInterface() override;
    CInterface(const CInterface&) = delete;
    CInterface& operator=(const CInterface&) = delete;

    // Builds the frame pictures and the search box again (new screen size or skin).
    virtual void Layout();

    // Routes an input event; 3 when it was consumed, another non-zero answer of a receiver, else
    // the map view's answer.
    virtual int DispatchInput(CVQEvent* event);
    // Routes a game-wide event to the map menu, the windows and the buttons; the first
    // non-zero answer.
    virtual int HandleFrontEndEvent(CVQEvent* event);
    int HandleEvent(CVQEvent* event) override { return HandleFrontEndEvent(event); }
    // Layer 0 the frame, layer 4 the history strip and the buttons, layer 2 the windows and
    // the search box. Always 0.
    int Draw(int layer = 0) override;
    void DrawBars();
    // The chat line's share of the input dispatch.
    int HandleChatInput(CVQEvent* event);

    // The dialog windows, drawn first to last and offered input last to first.
    CWindowList& GetWindowList() { return m_windowList; }
    // The interface buttons of "config\buttons.txt" (owned), drawn and given input by the
    // interface.
    CSpriteList& GetButtonSprites() { return m_buttonSprites; }
    // Objects that take the input the windows and buttons leave; not owned.
    CList<CInputable*>& GetInputReceivers() { return m_inputReceivers; }
    CVQGotoBox* GetSearchBox() const { return m_searchBox.get(); }
    CSprite* GetTopBar() const { return m_topBar.get(); }

    // The id of the first button of the list under the point; -1 when none.
    int GetButtonAt(int x, int y);
    // The roll-over (disabled roll-over) text of the first window containing the point; null
    // when none does.
    const char* GetWindowRollOverText(int x, int y);
    const char* GetWindowDisabledRollOverText(int x, int y);

    uint8_t m_clickPermit = 0;  // set by every tick event; a widget acting on a click clears it
    uint8_t m_hoverToken = 0;   // set by every tick event; the first button taking its hover frame clears it
    int m_activeCursor = -1;
    int m_inactiveCursor = -1;

private:
    int HandleSpeedKeys(CVQEvent* event);

    CWindowList m_windowList;
    CSpriteList m_buttonSprites;
    CList<CInputable*> m_inputReceivers;
    std::unique_ptr<CVQGotoBox> m_searchBox;
    std::unique_ptr<CSprite> m_plate;
    std::unique_ptr<CSprite> m_topBar;
    std::unique_ptr<CSprite> m_sideBar;
    std::unique_ptr<CSprite> m_minimapBar;
    std::unique_ptr<CSprite> m_fullScreenFrame;
};

extern CInterface* g_interface;

// False off the screen; else true when an open window's rectangle (edges included) holds the
// point.
bool IsPointOverWindow(int x, int y);
// The skin picture's path: the human player's tag folder when the file is there, else the
// default skin's.
std::string SkinPicturePath(const char* file);
