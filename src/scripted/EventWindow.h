// CEventWindow: the sheet of paper on which the human player answers a scripted event - its
// name, picture and description, and one button per action whose roll-over text lists what the
// action does. A button sends the event's choice; the window pauses a single-player game while
// it is open (not in hands-off mode).
#pragma once

#include "engine/widgets/NiceMsgBox.h"

#include <string>

class CVQGameEvent;

// The paper height for the content height: 64, one of the paper sizes, or 620.
int EventPaperHeight(int contentHeight);

class CEventWindow : public CInterfaceWindow {
public:
    CEventWindow(CVQGameEvent& event, int country);
    ~CEventWindow() override;

    // Builds the texts, the buttons, the paper and the button delay.
    void Open();
    // Buttons 0 to 3 send the choice for the player's country and close the window (1).
    int OnAction(int id);
    // True for the action buttons while the button delay runs.
    bool IsActionLocked(int id);
    // The description of every command of the action, one per line.
    const char* GetActionRollOverText(int id);

    int HandleEvent(CVQEvent* event) override;
    int OnButton(int id) override { return OnAction(id); }
    bool IsButtonDisabled(int id) override { return IsActionLocked(id); }
    const char* GetButtonRollOverText(int id) override { return GetActionRollOverText(id); }

    // The event answered here; null once the event is gone with its game.
    CVQGameEvent* GetEvent() const { return m_event; }
    void ForgetEvent() { m_event = nullptr; }
    int GetContentHeight() const { return m_contentHeight; }
    int GetPaperHeight() const { return m_paperHeight; }

private:
    CVQGameEvent* m_event;
    std::string m_rollOver;
    int m_contentHeight = 0;
    int m_paperHeight = 0;
    bool m_paused = false;
};

// Makes the window for the player's country, puts it on top of the interface's windows and
// opens it.
void OpenEventWindow(CVQGameEvent& event);
// The event is going (its game ends): a window still open for it answers nothing and closes at
// its next event.
void ForgetEventWindows(const CVQGameEvent& event);
