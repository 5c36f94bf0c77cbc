// CSlider: a horizontal slider over a float range: a track picture, a knob the player drags
// (CBullet), an optional pair of arrow buttons that step the value, and two caps that narrow
// the part of the range the player can reach. A double click on the knob locks the slider.
#pragma once

#include "engine/widgets/Button.h"

#include <memory>

class CBullet : public CVQBtn {
public:
    CBullet(const char* path, int id) : CVQBtn(path, id) {}

    int HandleEvent(CVQEvent* event) override;

    CPoint GetHome() const { return m_home; }
    void SetHome(CPoint home) { m_home = home; }

private:
    // Locks or frees the knob and puts it back at its home.
    int ToggleLock(CVQEvent* event);

    CPoint m_home;
};

class CSlider : public CSprite, public CInputable {
public:
    static constexpr const char* kLowerCapPicture = "gfx\\interface\\mincap.bmp";
    static constexpr const char* kUpperCapPicture = "gfx\\interface\\maxcap.bmp";

    CSlider(float minimum, float maximum, float value, float step, const char* decrementPicture,
            const char* incrementPicture, const char* knobPicture, const char* trackPicture);
    ~CSlider() override;

    int HandleEvent(CVQEvent* event) override;
    int HandleInput(CVQEvent* event) override { return HandleEvent(event); }
    int Draw(int layer = 0) override;
    void SetPosition(int x, int y) override;
    bool HitTestPixel(int x, int y) override { return HitTestTrack(x, y); }
    // Inside the track's width, from one track height above it to two below its top.
    bool HitTestTrack(int x, int y);
    // Over an arrow or the knob, or on the track.
    virtual bool HitTestAll(int x, int y);
    // Clamps the value into the range and puts the knob where it belongs.
    virtual void ApplyValue();
    // The knob or an arrow is held down.
    bool IsHeld() const;
    // Where the knob goes for the value; the start of the track when the range or the track
    // is empty.
    CPoint KnobPlace() const;

    float GetValue() const { return m_value; }
    void SetValue(float value) { m_value = value; }
    float GetInitialValue() const { return m_initialValue; }
    float GetMinimum() const { return m_minimum; }
    float GetMaximum() const { return m_maximum; }
    float GetStep() const { return m_step; }
    void SetStep(float step) { m_step = step; }
    float GetLowerCap() const { return m_lowerCap; }
    float GetUpperCap() const { return m_upperCap; }
    void SetLowerCap(float cap) { m_lowerCap = cap; }
    void SetUpperCap(float cap) { m_upperCap = cap; }
    bool IsMoving() const { return m_moving != 0; }
    void SetFastSteps(bool fast) { m_fastSteps = fast ? 1 : 0; }
    void SetArrowsShown(bool shown) { m_arrowsShown = shown ? 1 : 0; }
    bool IsEnabled() const { return m_enabled != 0; }
    CVQBtn* GetDecrementButton() const { return m_decrement.get(); }
    CVQBtn* GetIncrementButton() const { return m_increment.get(); }
    CBullet* GetKnob() const { return m_knob.get(); }
    CSprite* GetLowerCapSprite() const { return m_lowerCapSprite.get(); }
    CSprite* GetUpperCapSprite() const { return m_upperCapSprite.get(); }

private:
    // The fraction of the range the value may take, held inside the caps.
    float HoldInCaps(float fraction) const;
    void PlaceKnob();
    int StepsPerPulse() const;

    uint8_t m_enabled = 1;
    uint8_t m_fastSteps = 0;
    std::unique_ptr<CVQBtn> m_decrement;
    std::unique_ptr<CVQBtn> m_increment;
    std::unique_ptr<CBullet> m_knob;
    std::unique_ptr<CSprite> m_lowerCapSprite;
    std::unique_ptr<CSprite> m_upperCapSprite;
    float m_lowerCap = 0.0f;
    float m_upperCap = 1.0f;
    float m_value;
    float m_initialValue;
    float m_step;
    float m_minimum;
    float m_maximum;
    uint8_t m_moving = 0;
    uint8_t m_arrowsShown = 1;
};
