// CMessageProp, the small window in which the player sets how one message kind is shown: the
// five display modes as radio buttons (modes 3 to 5 only for proposals), DEFAULT, OK and CANCEL.
// It opens at a right click on a message line, box or answer pop-up and changes the kind's row
// of g_messageKinds while it is open; CANCEL brings back the flags it found.
#pragma once

#include "engine/widgets/Window.h"

#include <array>
#include <memory>

class CNewListBox;
class CNewRadioButton;
class CVQGenericButton;
struct MessageKindInfo;

// The mode the window selects for the flags: pause first, then off, tab, box and log.
int MessagePropMode(const MessageKindInfo& info);

class CMessageProp : public CWindow {
public:
    static constexpr int kWidth = 310;
    static constexpr int kHeight = 172;
    static constexpr int kFrameSet = 8;
    static constexpr int kButtonWidth = 64;

    // Builds the window at the point (kept on the screen), saves the kind's flags and joins the
    // interface's dialog windows.
    CMessageProp(int kind, CPoint at);
    ~CMessageProp() override;

    // 3 when a radio button took the event, 1 after OK or CANCEL, else the buttons' or the
    // window's answer.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    int GetKind() const { return m_kind; }
    CNewRadioButton* GetRadioGroup() const { return m_radio.get(); }
    // DEFAULT, CANCEL, OK.
    enum EButton : int { kDefault = 0, kCancel = 1, kOk = 2 };
    CVQGenericButton* GetButton(int which) const { return m_buttons[static_cast<size_t>(which)].get(); }
    // Moves the buttons to their places on the screen (the window's place plus the layout).
    void Place();

private:
    int m_kind;
    MessageKindInfo* m_info;
    std::unique_ptr<CNewRadioButton> m_radio;
    std::array<std::unique_ptr<CVQGenericButton>, 3> m_buttons;
    std::unique_ptr<CNewListBox> m_text;
};
