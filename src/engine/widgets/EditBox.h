// CEditBox: a one-line text field with a caret. A left click inside gives it the focus; typed
// characters go in at the caret within the maximum length and the field's character filters;
// Enter marks the text as entered for the owner.
#pragma once

#include "core/VQObj.h"
#include "engine/widgets/Button.h"

#include <cstdint>
#include <string>

class CFont;
class CImage;

class CEditBox : public CDrawable, public CInputable {
public:
    static constexpr int kMaxShownCharacters = 127;
    static constexpr int kBlinkTicks = 10;

    // The initial text (null for none) is cut to the maximum length.
    CEditBox(int left, int top, int width, int maxLength, CFont* font, CImage* target,
             const char* initialText);

    int HandleEvent(CVQEvent* event) override;
    int HandleInput(CVQEvent* event) override { return HandleEvent(event); }
    int Draw(int layer = 0) override;
    void OnKey(int key);
    void Clear();
    // Replaces the text, cut to the maximum length; the caret and the view stay where they
    // were, within the new text.
    void SetText(const char* text);

    const std::string& GetText() const { return m_text; }
    int GetCaret() const { return m_caret; }
    int GetViewStart() const { return m_viewStart; }
    int GetMaxLength() const { return m_maxLength; }
    bool IsFocused() const { return m_focused != 0; }
    void SetFocused(bool focused) { m_focused = focused ? 1 : 0; }
    bool IsCaretShown() const { return m_caretShown != 0; }
    bool IsEntered() const { return m_entered != 0; }
    void ClearEntered() { m_entered = 0; }
    void SetDigitsOnly(bool on) { m_digitsOnly = on ? 1 : 0; }
    void SetShadowed(bool on) { m_shadowed = on ? 1 : 0; }
    void SetFileNameMode(bool on) { m_fileNameMode = on ? 1 : 0; }
    void SetTextColour(uint32_t colour) { m_textColour = colour; }
    void SetTarget(CImage* target) { m_target = target; }
    int GetLeft() const { return m_left; }
    int GetTop() const { return m_top; }
    int GetRight() const { return m_right; }
    int GetBottom() const { return m_bottom; }
    void SetRectangle(int left, int top, int width);

private:
    bool MayInsert(int key) const;
    void ComputeViewStart();
    // The characters shown from the view start, as many as fit the field.
    std::string ShownText() const;

    CImage* m_target;
    CFont* m_font;
    std::string m_text;
    int m_left;
    int m_top;
    int m_right;
    int m_bottom;
    int m_caret = 0;
    int m_maxLength;
    int m_blinkCounter = 0;
    uint8_t m_focused = 1;
    uint8_t m_caretShown = 1;
    uint8_t m_entered = 0;
    int m_viewStart = 0;
    int m_width;
    uint8_t m_digitsOnly = 0;
    uint8_t m_shadowed = 0;
    uint8_t m_fileNameMode = 0;
    uint32_t m_textColour = 0;
};
