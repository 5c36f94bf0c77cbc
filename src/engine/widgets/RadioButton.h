// Radio groups: CNewRadioButton keeps a group of CVQMenuBtn picture buttons of which exactly one
// stays pressed; the group draws into a target picture at places relative to an origin.
#pragma once

#include "engine/widgets/Button.h"

#include <memory>

class CFont;
class CImage;
class CSpriteList;

class CVQMenuBtn : public CVQBtn {
public:
    CVQMenuBtn(const char* path, int id) : CVQBtn(path, id) {}
    // Four empty 32-bit frames of that size, side by side.
    CVQMenuBtn(int frameWidth, int frameHeight, int id);

    CPoint GetRelativePlace() const { return m_relative; }
    void SetRelativePlace(int x, int y) { m_relative = CPoint(x, y); }

private:
    CPoint m_relative;
};

class CNewRadioButton {
public:
    CNewRadioButton();
    virtual ~CNewRadioButton();
    CNewRadioButton(const CNewRadioButton&) = delete;
    CNewRadioButton& operator=(const CNewRadioButton&) = delete;

    // A press on another button moves the selection; a press on the selected one keeps it.
    virtual int HandleEvent(CVQEvent* event);
    virtual int Draw(int layer = 0);

    // A button of the group at relative place (0, 0); the caller places it. The third argument
    // is not read.
    CVQMenuBtn* AddButton(const char* path, int id, int = 0);
    // A titled button at the front of the group, its id the number of buttons before it: the
    // title in colour code Z up, Y hovered and pressed, W disabled; left-aligned or centred.
    CVQMenuBtn* AddButton(const char* title, bool centred, int width, CFont* font);
    void SetTarget(CImage* target);
    void SetOrigin(int x, int y);
    // Lets every button but the selected one come up.
    void ReleaseOthers();
    void Select(int id);

    int GetSelectedId() const { return m_selectedId; }
    CPoint GetOrigin() const { return m_origin; }
    CSpriteList* GetButtons() const { return m_buttons.get(); }

private:
    template <class F>
    void ForEachButton(F&& function);

    std::unique_ptr<CSpriteList> m_buttons;
    CPoint m_origin;
    int m_selectedId = 0;
    CImage* m_target = nullptr;
};
