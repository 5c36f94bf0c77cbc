// CInformationWindow, the base of the human player's side and full-screen windows (units,
// provinces, production, politics ...): the common pictures, the forward and back buttons with
// their hot keys, and the operations the player calls on whichever window is active. Button
// clicks of derived windows reach it by id and go on to the player.
#pragma once

#include "engine/draw/Sprite.h"
#include "shell/ButtonHandler.h"

#include <memory>

class CVQBtn;
class CVQCountry;
class CVQPlayer;

class CInformationWindow : public CSprite, public CButtonHandler {
public:
    // The ids of the map editor's buttons, which an information window swallows.
    static constexpr int kFirstEditorButton = 57;
    static constexpr int kLastEditorButton = 62;
    static constexpr int kForwardHotKey = 46;  // "."
    static constexpr int kBackHotKey = 44;     // ","
    // The standard row of the forward and back buttons, below the side panel's lists.
    static constexpr int kNavigationButtonsY = 640;
    // The side window's ground stands at the screen's left side from this y down.
    static constexpr int kSideBarTop = 96;

    explicit CInformationWindow(CVQPlayer* owner);
    ~CInformationWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    virtual void Open() {}
    virtual void Close() {}
    virtual const char* GetRollOverText(int x, int y);
    virtual const char* GetDisabledRollOverText(int x, int y);
    // A menu of the window's own for the screen point; true when it opened one.
    virtual bool ShowContextMenu(int x, int y);
    // Whether the forward and back buttons are shown.
    virtual bool HasForwardBack() { return false; }
    virtual void Forward() {}
    virtual void Back() {}
    virtual int HandleNavigation(CVQEvent* event);
    virtual int DrawNavigationButtons(int unused, int y);
    // True while a text field of the window has the keyboard: then neither navigation nor the
    // hot keys of buttons react to keys.
    virtual bool SuppressForwardBack() { return false; }
    // The country to show; null for the player's own.
    virtual void SetCountry(CVQCountry* country);

    int OnButton(int id) override;

    CVQBtn* GetForwardButton() const { return m_forward.get(); }
    CVQBtn* GetBackButton() const { return m_back.get(); }
    CSprite* GetListHeader() const { return m_listHeader.get(); }
    CSprite* GetSideBarBackground() const { return m_sideBarBackground.get(); }
    // A full-screen window's own picture, whose area its texts keep to; none for a side window.
    virtual const CSprite* GetScreenBackground() const { return nullptr; }
    CSprite* GetBar() const { return m_bar.get(); }
    CSprite* GetSymbols() const { return m_symbols.get(); }
    CSprite* GetPrickar() const { return m_prickar.get(); }
    CVQPlayer* GetOwner() const { return m_owner; }

private:
    std::unique_ptr<CVQBtn> m_forward;
    std::unique_ptr<CVQBtn> m_back;
    std::unique_ptr<CSprite> m_listHeader;
    CVQPlayer* m_owner;
    std::unique_ptr<CSprite> m_sideBarBackground;
    std::unique_ptr<CSprite> m_bar;
    std::unique_ptr<CSprite> m_symbols;
    std::unique_ptr<CSprite> m_prickar;
};
