// COptMain, the in-game options menu g_optMain (null while closed): save the game, the settings
// dialog, the hints, quit and back. While open it takes every input event and every game-wide
// event first, and stops the clock unless a network game of several players runs on.
#pragma once

#include "core/VQObj.h"
#include "engine/widgets/Button.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CFileDialog;
class CGameSettings;
class CSprite;
class CVQBtn;

class COptMain : public CDrawable, public CInputable {
public:
    static constexpr int kDepth = 8999;
    enum EButton { kSave, kOptions, kHints, kQuit, kBack, kButtonCount };

    COptMain();
    ~COptMain() override;
    COptMain(const COptMain&) = delete;
    COptMain& operator=(const COptMain&) = delete;

    // 0 when it did nothing, 1 once the menu is finished (the caller deletes it), else the
    // answer of the part that took the event.
    int HandleEvent(CVQEvent* event) override;
    int HandleInput(CVQEvent* event) override { return HandleEvent(event); }
    int Draw(int layer = 0) override;

    CVQBtn* GetButton(int which) const { return m_buttons[static_cast<size_t>(which)].get(); }
    CFileDialog* GetFileDialog() const { return m_fileDialog.get(); }
    CGameSettings* GetSettings() const { return m_settings.get(); }
    bool IsFinished() const { return m_finished != 0; }

    // The save dialog's suggestion: country, year, month and day of the month from 1.
    static std::string SuggestedSaveName();

private:
    int HandleSaveDialog(CVQEvent* event);
    int HandleSettingsDialog(CVQEvent* event);
    int Act(int which);
    // The question whether to quit, by this machine's role.
    static const char* QuitQuestion();

    std::unique_ptr<CSprite> m_background;
    std::array<std::unique_ptr<CVQBtn>, kButtonCount> m_buttons;
    uint8_t m_saveOpen = 0;
    uint8_t m_settingsOpen = 0;
    uint8_t m_finished = 0;
    std::unique_ptr<CFileDialog> m_fileDialog;
    std::unique_ptr<CGameSettings> m_settings;
};

extern COptMain* g_optMain;
// The top-left corner of the menu's background, which the dialogs over it use.
extern int g_optMainLeft;
extern int g_optMainTop;

// Opens the menu when none is open.
void OpenOptionsMenu();
// The open menu's share of an event; a finished menu that OpenOptionsMenu made is deleted. 0
// without a menu.
int OfferToOptionsMenu(CVQEvent* event);
