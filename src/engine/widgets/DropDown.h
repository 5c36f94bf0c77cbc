// CDropDown: one current choice in a one-line frame with an arrow button; the arrow opens a
// taller frame with a list of the choices, and picking a row makes it the choice and closes
// the list.
#pragma once

#include "core/VQObj.h"

#include <memory>
#include <string>

class CFont;
class CImage;
class CNewListBox;
class CNewListBoxEntry;
class CVQBtn;
class CVQSolidFrame;

class CDropDown : public CDrawable {
public:
    static constexpr int kOpenHeight = 200;

    // The two further arguments are not used.
    CDropDown(int width, int = 0, int = 0);
    ~CDropDown() override;

    // Adds a choice in capitals unless one of that text exists (compared without regard to
    // case). The first choice becomes the current one. The third argument is not used.
    void AddChoice(const char* text, int value, int = 0);
    void SetPosition(int x, int y);
    // Shows the choice of that value; nothing when none has it.
    void ShowValue(int value);
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    CNewListBoxEntry* GetCurrentChoice() const { return m_current; }
    bool IsClosed() const { return m_closed != 0; }
    CNewListBox* GetList() const { return m_list.get(); }
    CVQBtn* GetOpenButton() const { return m_openButton.get(); }
    CVQBtn* GetCloseButton() const { return m_closeButton.get(); }
    CVQSolidFrame* GetClosedFrame() const { return m_closedFrame.get(); }
    CVQSolidFrame* GetOpenFrame() const { return m_openFrame.get(); }
    const std::string& GetNoSelectionText() const { return m_noSelectionText; }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }

private:
    void SetClosed(bool closed);

    std::unique_ptr<CNewListBox> m_list;
    CImage* m_target;
    CNewListBoxEntry* m_current = nullptr;
    CFont* m_font;
    std::unique_ptr<CVQSolidFrame> m_closedFrame;
    std::unique_ptr<CVQSolidFrame> m_openFrame;
    std::unique_ptr<CVQBtn> m_openButton;
    std::unique_ptr<CVQBtn> m_closeButton;
    int m_x = 0;
    int m_y = 0;
    uint8_t m_closed = 1;
    std::string m_noSelectionText;
};
