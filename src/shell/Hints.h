// CHints, the hints window: one numbered tip at a time ("HINT_1" and upwards) with next and
// previous buttons and a check box that decides whether the window opens when a game starts.
// The next tip's number and the check box live in the settings record, so the tips go on where
// the player left off; closing the window writes "config.vq".
#pragma once

#include "engine/widgets/Window.h"

#include <array>
#include <memory>

class CNewListBox;
class CVQBtn;
class CVQGenericButton;

class CHints : public CWindow {
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 200;
    static constexpr int kFrameSet = 16;
    // The highest tip number looked for when stepping back past the first.
    static constexpr int kHighestHint = 100;

    // Builds the window, shows the next tip and joins the interface's dialog windows.
    CHints();
    // Keeps the check box as the show-hints flag and writes the settings record.
    ~CHints() override;

    // 1 after the close button; else the answer of the part that took the event or the window's.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    void ShowNextHint();
    void ShowPreviousHint();

    int GetShownHint() const { return m_shown; }
    bool IsChecked() const;
    enum EButton : int { kClose = 0, kNext = 1, kPrevious = 2 };
    CVQGenericButton* GetButton(int which) const { return m_buttons[static_cast<size_t>(which)].get(); }
    CVQBtn* GetCheckBox() const { return m_checkBox.get(); }
    CNewListBox* GetTipText() const { return m_tip.get(); }
    void Place();

private:
    // A new list box for the tip at (18, 36) holding the text.
    void MakeTip(const char* text);

    std::unique_ptr<CVQBtn> m_checkBox;
    std::array<std::unique_ptr<CVQGenericButton>, 3> m_buttons;
    std::unique_ptr<CNewListBox> m_tip;
    int m_shown = 0;
    int m_tipTop = 36;
    bool m_forwards = true;
};

// True when the text table has a text for tip n.
bool HasHintText(int n);
