// The message boxes of the game: CMessageBox (one text and an OK button, closing itself after a
// time), CNiceMsgBoxBase (up to eight stacked text lists under the country's shields, with an
// optional picture and a delay before its buttons may be used), CNiceMsgBoxBasePause (pauses a
// single-player game while open) and CInterfaceWindow (owns buttons and routes input to them).
// Boxes live in the interface's window list. FormatCountryList writes country names for texts.
#pragma once

#include "core/List.h"
#include "engine/widgets/Window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CFont;
class CNewListBox;
class CPlayerInfoTimer;
class CSprite;
class CSpriteList;
class CVQBtn;
class CVQOKButton;

// The number of CMessageBox objects in existence.
extern int g_openMessageBoxes;
// The interface's window list, which owns what it holds: a window joins on top (append) or at
// the bottom, and leaves (only marked while the list is walked).
void AddToWindowList(CVQObj* window, bool append);
void RemoveFromWindowList(CVQObj* window);

class CMessageBox : public CWindow {
public:
    static constexpr int kDefaultTimeout = 666;  // units of 70 raw ticks
    static constexpr int kTextWidth = 300;

    // The second argument is not read.
    CMessageBox(const char* text, int unused);
    // A header over the text; closes after units x 70 raw ticks.
    CMessageBox(const char* header, const char* text, int units);
    ~CMessageBox() override;

    // 1 (close and delete) on a click of OK or when the time is up.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    // The OK button, the timer, and the box on top of the interface's windows.
    void AddOKButton(int units);

    CVQOKButton* GetOKButton() const { return m_okButton.get(); }
    CPlayerInfoTimer* GetTimer() const { return m_timer.get(); }

private:
    void DrawTextBlock(const char* header, const char* text, int lines, bool registerBox);

    std::unique_ptr<CVQOKButton> m_okButton;
    std::unique_ptr<CPlayerInfoTimer> m_timer;
};

class CNiceMsgBoxBase : public CWindow {
public:
    static constexpr int kListCount = 8;
    static constexpr int kWidth = 320;
    static constexpr int kMaxHeight = 736;
    static constexpr size_t kMaxPartText = 16383;
    static constexpr int kTextParts = 7;

    // The box goes to the end of the interface's window list (on top) with the flag, to its
    // start without.
    CNiceMsgBoxBase(int shieldCountry, bool append);
    ~CNiceMsgBoxBase() override;

    // Sizes the window to the lists, draws the picture, the shields and the lists into it and
    // starts the button delay.
    void Layout() override;
    virtual void SetPicture(int country);

    // Parts of the text between ";" go to lists 0 to 6 (3 and 5 in capitals); more are ignored.
    void SetTexts(const char* text);
    // No delay, or the delay is over.
    bool IsReady() const;
    // A wide list (288 pixels) in place of list `index`, of the given height.
    void ReplaceTextList(int index, CFont* font, uint32_t colour, int height);
    void UppercaseList4();

    CNewListBox* GetTextList(int index) const;
    CSprite* GetShield() const { return m_shield.get(); }
    CPlayerInfoTimer* GetDelayTimer() const { return m_delayTimer.get(); }
    int GetShieldCountry() const { return m_shieldCountry; }
    // A picture drawn at the top; set by derived boxes.
    void SetPicturePath(const char* path) { m_picturePath = path ? path : ""; }

protected:
    std::string m_picturePath;
    std::unique_ptr<CSprite> m_shield;
    int m_shieldCountry;
    std::unique_ptr<CPlayerInfoTimer> m_delayTimer;
    std::array<std::unique_ptr<CNewListBox>, kListCount> m_lists;
};

class CNiceMsgBoxBasePause : public CNiceMsgBoxBase {
public:
    // Pauses a started single-player (or one-player network) game when the message kind asks
    // for it and hands-off mode is off; nested boxes count.
    CNiceMsgBoxBasePause(int messageKind, int shieldCountry);
    ~CNiceMsgBoxBasePause() override;

    bool HasPaused() const { return m_paused != 0; }
    int GetMessageKind() const { return m_messageKind; }

private:
    int m_messageKind;
    uint8_t m_paused = 0;
};

class CInterfaceWindow : public CNiceMsgBoxBase {
public:
    CInterfaceWindow(int shieldCountry, bool append);
    ~CInterfaceWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    const char* GetRollOverTextAt(int x, int y) override;

    virtual void Relayout() { Layout(); }
    virtual int OnButton(int id);
    virtual bool IsButtonDisabled(int id);
    virtual const char* GetButtonRollOverText(int id);
    // The buttons' picture heights, 4 pixels each more.
    virtual int GetButtonsHeight();
    virtual int GetButtonsHeightWithMargin();

    // The window owns the button from now on.
    void AddButton(CVQBtn* button);
    CSpriteList* GetButtons() const { return m_buttons.get(); }

private:
    std::unique_ptr<CSpriteList> m_buttons;
};

// Appends the names of the listed countries that exist, except the two left out, joined by
// ", " and the text of "INVAND" before the last. True when either left-out id is listed.
bool FormatCountryList(std::string& buffer, const CList<int>& countries, int leftOutA, int leftOutB);
