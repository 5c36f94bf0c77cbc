/*
 * Turns input events into button states, sounds and callbacks. HandleEvent passes presses to
 * HandlePress, the hot key to HandleHotKey and frame ticks to HandleTick, which share m_state (0
 * up, 1 down) and pick the frame from it. A mouse press changes only state, frame and sound; the
 * callback waits for the mouse to come up, or for the tick that lifts an auto-release button. The
 * free functions supply event values, the hover token, fonts and sounds.
 */
#include "engine/widgets/Button.h"

#include "core/Text.h"
#include "core/Utilities.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/sound/Sound.h"
#include "engine/widgets/InformationWindow.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/PlayerInfoTimer.h"

#include <algorithm>
#include <string>

int CInputable::HandleInput(CVQEvent*) {
    return kEventNotHandled;
}

CPoint EventPosition(const CVQEvent* event) {
    return CPoint(EventValue(event, 2), EventValue(event, 3));
}

// The cast also gives null for a null event, which therefore reads as 0.
int EventValue(const CVQEvent* event, int index) {
    const auto* input = dynamic_cast<const CVQInputEvent*>(event);
    return input ? input->GetValue(index) : 0;
}

bool TakeHoverToken() {
    if (!g_interface) return true;
    if (!g_interface->m_hoverToken) return false;
    g_interface->m_hoverToken = 0;
    return true;
}

CFont* GetWidgetFont(const char* fileName) {
    static CFont noFont;
    if (!fileName) return &noFont;
    const std::string path = FontFolder(g_language) + fileName;
    // The cache is searched by full path, with the folder of the current language; the start-up
    // table below is matched by bare file name, ignoring case.
    if (CFont* font = g_fontCache.Find(path.c_str())) return font;
    // Not loaded (yet): the start-up font object of that name, which draws nothing until it is.
    for (const SFontFile& entry : kStartupFonts)
        if (EqualNoCase(entry.file, fileName)) return entry.font;
    return &noFont;
}

void PlayWidgetSound(int slot) {
    // A negative slot means no sound, as in the default m_ownSound of -1.
    if (g_sound && slot >= 0) g_sound->PlayDefault(slot);
}

// ---------------------------------------------------------------------------------------------
// CVQBtn

CVQBtn::CVQBtn(const char* path, const char* caption, CFont* font, int, int, uint32_t colour)
    : CSprite(path, false) {
    InitFrames();
    // The reload must come before DrawCaption, which draws into whatever picture m_image holds at
    // that moment.
    ReloadImage();
    SetFrame(m_currentFrame);
    DrawCaption(caption, font, colour);
}

CVQBtn::CVQBtn(const char* path, int id) : CSprite(path, false), m_id(id) {
    InitFrames();
}

CVQBtn::CVQBtn() {
    ReleaseImage();
    InitFrames();
    m_hotKey = 0;
}

// During construction the virtual calls here reach CVQBtn's own versions, since overrides in a
// derived class are not active yet.
void CVQBtn::InitFrames() {
    SetFrameCount(4);
    Enable();
    m_state = 0;
    ShowNormal();
    m_clicked = 0;
    m_ownSound = -1;
    m_ownSoundPlayed = 0;
    m_repeatPulse = 0;
    m_nextRepeat = 0;
    m_repeatInterval = 16;
    m_autoRelease = 1;
    m_hover = 0;
}

void CVQBtn::Enable() {
    // The frame changes only if the button was disabled, so enabling a button that is held down
    // does not lift its picture.
    if (m_disabled) ShowNormal();
    m_disabled = 0;
}

void CVQBtn::Disable() {
    if (m_autoRelease) {
        m_state = 0;
        ShowNormal();
        m_ownSoundPlayed = 0;
    }
    ShowDisabled();
    m_disabled = 1;
}

void CVQBtn::Release() {
    m_state = 0;
    ShowNormal();
    m_ownSoundPlayed = 0;
}

// Draws the caption once into each of the four frames, centred. With a shift of 0, a frame 80 wide
// and a text 30 wide, x is 25 and the copies start at 25, 105, 185 and 265. A caption wider than
// the frame starts at its left edge.
void CVQBtn::DrawCaption(const char* caption, CFont* font, uint32_t colour) {
    if (!caption || !font || !m_image) return;
    const int frameWidth = m_frameWidth >> m_sizeShift;
    const int height = m_image->GetHeight() >> m_sizeShift;
    const int x = std::max((frameWidth - font->GetTextWidth(caption)) / 2, 0);
    const int y = std::max((height - font->GetCellHeight()) / 2, 0);
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    font->DrawLeft(caption, x, y, m_image, colour, nullptr);
    font->DrawLeft(caption, x + frameWidth, y, m_image, white, nullptr);
    font->DrawLeft(caption, x + 2 * frameWidth, y, m_image, white, nullptr);
    font->DrawLeft(caption, x + 3 * frameWidth, y, m_image, CVideo::MapColour(128, 128, 128), nullptr);
}

int CVQBtn::HandleEvent(CVQEvent* event) {
    // Both results last for one event: the next call clears them, even for a null event, so owners
    // must read WasClicked and HasRepeatPulse straight after this call.
    m_clicked = 0;
    m_repeatPulse = 0;
    if (!event) return kEventNotHandled;
    const int type = event->GetType();
    const CPoint at = EventPosition(event);
    const CPoint place = GetPosition();
    // Frame ticks are dropped here too, so a held button that gets disabled or parked neither
    // repeats nor comes up by itself until it is back in use.
    if (m_disabled || place.x < 0 || place.y < 0) {
        // Disabled or parked off screen: clicks on the picture stop here and do nothing.
        const bool click =
            type == _CVQEVT_MOUSELBUP_ || type == _CVQEVT_MOUSELBDOWN_ || type == _CVQEVT_MOUSELBDOUBLECLICK_;
        return click && HitTestPixel(at.x, at.y) ? kEventConsumed : kEventNotHandled;
    }
    switch (type) {
        case _CVQEVT_MOUSELBDOWN_:
            return HandlePress(at.x, at.y);
        case _CVQEVT_MOUSELBUP_:
            if (!HitTestPixel(at.x, at.y)) return kEventNotHandled;
            // HandlePress has already switched the state. For a button without auto-release, the
            // first click arrives here with state 1 and runs OnClickedLatched; the second arrives
            // with 0 and runs OnClicked.
            if (m_state == 0)
                OnClicked();
            else
                OnClickedLatched();
            m_repeatPulse = 0;
            m_clicked = 1;
            return kEventConsumed;
        case _CVQEVT_MOUSELBDOUBLECLICK_:
            return HitTestPixel(at.x, at.y) ? kEventConsumed : kEventNotHandled;
        case _CVQEVT_MOUSEMOVE_:
            if (HitTestPixel(at.x, at.y)) {
                // The state is tested first because asking for the token uses it up; a pressed
                // button must not take it from another widget.
                if (m_state == 0 && TakeHoverToken()) ShowHover();
                m_hover = 1;
            } else {
                m_hover = 0;
            }
            return kEventNotHandled;
        case _CVQEVT_KEYUP_:
            return EventValue(event, 0) == m_hotKey ? HandleHotKey() : kEventNotHandled;
        case _CVQEVT_TIMER_TICK_LOOP_:
            HandleTick();
            return kEventNotHandled;
        default:
            return kEventNotHandled;
    }
}

int CVQBtn::HandlePress(int x, int y) {
    if (!HitTestPixel(x, y)) return kEventNotHandled;
    PlayWidgetSound(kClickSoundSlot);
    if (m_state == 0) {
        // The own sound plays once on the way down; the flag then lets it play again when a
        // latched button is pressed up.
        if (m_ownSound >= 0 && !m_ownSoundPlayed) {
            PlayWidgetSound(m_ownSound);
            m_ownSoundPlayed = 1;
        }
        m_state = 1;
        ShowPressed();
        m_repeatPulse = 1;
        m_nextRepeat = GetRawTicks() + 8;
        m_repeatInterval = 4;
    } else {
        // A latched button comes up again.
        if (m_ownSound >= 0 && m_ownSoundPlayed) PlayWidgetSound(m_ownSound);
        m_ownSoundPlayed = 0;
        m_state = 0;
        ShowNormal();
    }
    return kEventConsumed;
}

int CVQBtn::HandleHotKey() {
    // Keys belong to the game only: no player yet (front end), a side window that takes the
    // keyboard itself, or an open chat line keep hot keys off.
    if (!g_player) return kEventNotHandled;
    CInformationWindow* window = g_player->GetActiveWindow();
    if (!window || window->SuppressForwardBack() || g_player->HasChatLine()) return kEventNotHandled;
    PlayWidgetSound(kClickSoundSlot);
    if (m_state == 0) {
        m_state = 1;
        ShowPressed();
        // A key has no later mouse-up to wait for, so the callback runs at once, after the state
        // is set so that an override sees the new one.
        OnClickedLatched();
        m_clicked = 1;
        m_repeatPulse = 1;
    } else {
        m_state = 0;
        ShowNormal();
        m_ownSoundPlayed = 0;
        OnClicked();
        m_clicked = 1;
    }
    return kEventConsumed;
}

void CVQBtn::HandleTick() {
    if (m_state == 1) {
        // An auto-release button clicked with the mouse usually gets both callbacks:
        // OnClickedLatched on the mouse-up, then OnClicked from the next tick that finds the mouse
        // button up.
        if (m_autoRelease && !g_leftButtonDown) {
            m_state = 0;
            ShowNormal();
            m_ownSoundPlayed = 0;
            OnClicked();
        } else {
            const int now = GetRawTicks();
            // Repeats speed up while the button is held. With a tick at every count, a press at
            // 100 sets the limit to 108; the pulse comes at 109, the next at 114 (limit 113), then
            // every 3 counts, as the interval stays at 2.
            if (now > m_nextRepeat) {
                m_repeatPulse = 1;
                m_nextRepeat = now + m_repeatInterval;
                m_repeatInterval = std::max(m_repeatInterval - 2, 2);
            }
        }
    }
    const bool over = HitTestPixel(g_mousePos.x, g_mousePos.y);
    // Runs after the release above, so a button that has just come up can show its hover frame in
    // the same tick. Without the token the frame stays as it is.
    if (m_state == 0) {
        if (over) {
            if (TakeHoverToken()) ShowHover();
        } else {
            ShowNormal();
            m_ownSoundPlayed = 0;
        }
    } else if (!over) {
        ShowPressed();
    }
}
