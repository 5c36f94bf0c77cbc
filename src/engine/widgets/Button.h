// The picture button CVQBtn, base of every clickable button of the game, and CInputable, the
// interface of everything that takes input events from the interface's input receivers. A
// button is a sprite over a strip of four frames (up, hover, pressed, disabled) that reacts to
// the mouse, its hot key and the frame tick, plays the click, repeats while held and can latch.
#pragma once

#include "engine/Input.h"

#include "core/Geometry.h"
#include "engine/draw/Sprite.h"

#include <cstdint>

class CFont;
class CVQEvent;

// The sound slot of the click every button plays when pressed.
constexpr int kClickSoundSlot = 25;

class CInputable {
public:
    CInputable() = default;
    virtual ~CInputable() = default;
    CInputable(const CInputable&) = default;
    CInputable& operator=(const CInputable&) = default;

    // 0 when not handled; widgets forward to their HandleEvent.
    virtual int HandleInput(CVQEvent* event);
};

class CVQBtn : public CSprite, public CInputable {
public:
    static constexpr int kFrameUp = 0;
    static constexpr int kFrameHover = 1;
    static constexpr int kFramePressed = 2;
    static constexpr int kFrameDisabled = 3;

    // The picture with the caption drawn into a private copy of it (the two unnamed arguments
    // are not used).
    CVQBtn(const char* path, const char* caption, CFont* font, int, int, uint32_t colour);
    CVQBtn(const char* path, int id);
    // No picture; hot key 0.
    CVQBtn();

    int HandleEvent(CVQEvent* event) override;
    int HandleInput(CVQEvent* event) override { return HandleEvent(event); }

    virtual void OnClicked() {}
    virtual void OnClickedLatched() {}
    virtual void Enable();
    virtual void ShowNormal() { SetFrame(kFrameUp); }
    virtual void ShowPressed() { SetFrame(kFramePressed); }
    virtual void ShowHover() { SetFrame(kFrameHover); }
    virtual void ShowDisabled() { SetFrame(kFrameDisabled); }

    // Four frames, up, enabled, every flag reset.
    void InitFrames();
    // Into the disabled frame; an auto-release button comes up first, a latched one stays down.
    void Disable();
    void DrawCaption(const char* caption, CFont* font, uint32_t colour);
    // Up, normal frame, press sound forgotten (radio groups and sliders let buttons go).
    void Release();

    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    bool IsDisabled() const { return m_disabled != 0; }
    int GetHotKey() const { return m_hotKey; }
    void SetHotKey(int key) { m_hotKey = key; }
    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    bool WasClicked() const { return m_clicked != 0; }
    bool HasRepeatPulse() const { return m_repeatPulse != 0; }
    int GetOwnSound() const { return m_ownSound; }
    void SetOwnSound(int slot) { m_ownSound = slot; }
    bool IsOwnSoundPlayed() const { return m_ownSoundPlayed != 0; }
    void SetOwnSoundPlayed(bool played) { m_ownSoundPlayed = played ? 1 : 0; }
    bool IsAutoRelease() const { return m_autoRelease != 0; }
    void SetAutoRelease(bool autoRelease) { m_autoRelease = autoRelease ? 1 : 0; }
    int GetNextRepeat() const { return m_nextRepeat; }
    int GetRepeatInterval() const { return m_repeatInterval; }
    bool IsHovered() const { return m_hover != 0; }

protected:
    int HandlePress(int x, int y);
    int HandleHotKey();
    void HandleTick();

    int m_state = 0;
    uint8_t m_disabled = 0;
    int m_hotKey = -1;
    int m_id = 0;
    uint8_t m_clicked = 0;
    int m_ownSound = -1;
    uint8_t m_ownSoundPlayed = 0;
    uint8_t m_repeatPulse = 0;
    int m_nextRepeat = 0;
    uint8_t m_autoRelease = 1;
    int m_repeatInterval = 16;
    uint8_t m_hover = 0;
};

// The position carried by an input event (its third and fourth ints); (0, 0) for other events.
CPoint EventPosition(const CVQEvent* event);
// An input event's int by index 0 to 3; 0 for other events.
int EventValue(const CVQEvent* event, int index);

// Takes the interface's hover token when it is free (or there is no interface): at most one
// widget shows its hover look per frame tick.
bool TakeHoverToken();

// A font of the widget toolkit by file name ("eurostilecond14.bmp"): the registered font of
// "gfx\fonts\" (or "gfx\fonts\kyr\" for language 7). Never null: an unknown or unloaded font
// draws and measures nothing.
CFont* GetWidgetFont(const char* fileName);

// Plays a sound slot once at the effects volume with the default pan, when sound exists.
void PlayWidgetSound(int slot);
