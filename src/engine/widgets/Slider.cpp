/*
 * Turns clicks, arrow pulses and knob drags into a float value and derives the knob's place from
 * that value. HandleEvent first settles a button release; otherwise it offers the event to the
 * decrement arrow, the increment arrow and the knob in turn, and then follows a drag. ApplyValue
 * clamps to the range, while the narrower caps are enforced inside HandleEvent. SetValue and the
 * cap setters only store: the knob moves at the next ApplyValue, SetPosition or event, the cap
 * pictures at the next SetPosition.
 */
#include "engine/widgets/Slider.h"

#include "events/EventCatalogue.h"
#include "events/VQEvent.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// CBullet

int CBullet::HandleEvent(CVQEvent* event) {
    if (!event) return CVQBtn::HandleEvent(event);
    switch (event->GetType()) {
        case _CVQEVT_MOUSERBUP_:
            if (m_state == 1) return CVQBtn::HandleEvent(event);
            // Home is taken while the knob is free and left alone once it is locked, because
            // CSlider::SetPosition puts a locked knob back there.
            if (!m_disabled) m_home = GetPosition();
            return ToggleLock(event);
        case _CVQEVT_MOUSELBDOWN_:
            // The place at the press is kept, so a double click that follows returns the knob
            // there even if it has slid a little.
            if (!m_disabled) m_home = GetPosition();
            return CVQBtn::HandleEvent(event);
        case _CVQEVT_MOUSELBDOUBLECLICK_:
            return ToggleLock(event);
        default:
            return CVQBtn::HandleEvent(event);
    }
}

int CBullet::ToggleLock(CVQEvent* event) {
    const CPoint at = EventPosition(event);
    // A click beside the knob's picture does not touch the lock and is handled as an ordinary
    // button event.
    if (!HitTestPixel(at.x, at.y)) return CVQBtn::HandleEvent(event);
    if (m_disabled)
        Enable();
    else
        Disable();
    SetPosition(m_home.x, m_home.y);
    return kEventConsumed;
}

// ---------------------------------------------------------------------------------------------
// CSlider

CSlider::CSlider(float minimum, float maximum, float value, float step, const char* decrementPicture,
                 const char* incrementPicture, const char* knobPicture, const char* trackPicture)
    : CSprite(trackPicture, false),
      m_decrement(std::make_unique<CVQBtn>(decrementPicture, 0)),
      m_increment(std::make_unique<CVQBtn>(incrementPicture, 0)),
      m_knob(std::make_unique<CBullet>(knobPicture, 0)),
      m_lowerCapSprite(std::make_unique<CSprite>(kLowerCapPicture, false)),
      m_upperCapSprite(std::make_unique<CSprite>(kUpperCapPicture, false)),
      m_value(value),
      m_initialValue(value),
      m_step(step),
      m_minimum(minimum),
      m_maximum(maximum) {}

CSlider::~CSlider() = default;

CPoint CSlider::KnobPlace() const {
    const CPoint place = GetPosition();
    const float range = m_maximum - m_minimum;
    // An empty range or track leaves nothing to divide: the knob stays at the start.
    int offset = 0;
    // For a range of 0 to 10, a value of 2.5 and a track 200 wide, the offset is 50; a knob 20
    // wide then starts at 40 so that its middle marks the value.
    if (range != 0.0f && m_frameWidth > 0)
        offset =
            static_cast<int>(std::trunc((m_value - m_minimum) / range * static_cast<float>(m_frameWidth)));
    return CPoint(offset + place.x - m_knob->GetFrameWidth() / 2,
                  GetFrameHeight() / 2 + place.y - m_knob->GetFrameHeight() / 2);
}

void CSlider::PlaceKnob() {
    const CPoint knob = KnobPlace();
    m_knob->SetPosition(knob.x, knob.y);
}

void CSlider::SetPosition(int x, int y) {
    CSprite::SetPosition(x, y);
    const int middle = GetFrameHeight() / 2 + y;
    m_decrement->SetPosition(x - m_decrement->GetFrameWidth() - 8,
                             middle - m_decrement->GetFrameHeight() / 2);
    m_increment->SetPosition(x + m_frameWidth + 8, middle - m_increment->GetFrameHeight() / 2);
    // Home is an absolute position, not shifted by x and y, so a locked knob goes where the lock
    // or SetHome left it and not where the value would put it.
    if (m_knob->IsDisabled())
        m_knob->SetPosition(m_knob->GetHome().x, m_knob->GetHome().y);
    else
        PlaceKnob();
    // Centres a cap picture on its fraction of the track: 0.25 of 200 pixels is 50 from the left
    // end.
    auto placeCap = [&](CSprite& cap, float fraction) {
        cap.SetPosition(
            x + static_cast<int>(fraction * static_cast<float>(m_frameWidth)) - cap.GetFrameWidth() / 2,
            middle - cap.GetFrameHeight() / 2);
    };
    placeCap(*m_lowerCapSprite, m_lowerCap);
    placeCap(*m_upperCapSprite, m_upperCap);
}

void CSlider::ApplyValue() {
    // The ends are sorted because the range may run downwards, for example from 10 to 0, and
    // std::clamp needs its low bound first.
    m_value = std::clamp(m_value, std::min(m_minimum, m_maximum), std::max(m_minimum, m_maximum));
    PlaceKnob();
}

int CSlider::Draw(int) {
    CSprite::Draw(0);
    // A cap still at the end of the track limits nothing and is not drawn. The knob comes last so
    // that it lies over the other parts.
    if (m_lowerCap > 0.0f) m_lowerCapSprite->Draw(0);
    if (m_upperCap < 1.0f) m_upperCapSprite->Draw(0);
    if (m_arrowsShown) {
        m_decrement->Draw(0);
        m_increment->Draw(0);
    }
    m_knob->Draw(0);
    return 0;
}

bool CSlider::HitTestTrack(int x, int y) {
    // u and v count from the track's top left corner; a track 20 high is hit from v = -20 to v =
    // 39.
    const int u = x - (m_origin.x + m_position.x - m_anchor.x);
    const int v = y - (m_origin.y + m_position.y - m_anchor.y);
    const int h = GetFrameHeight();
    return u >= 0 && u < m_frameWidth && v >= -h && v < 2 * h;
}

bool CSlider::HitTestAll(int x, int y) {
    if (m_decrement->HitTestPixel(x, y) || m_increment->HitTestPixel(x, y) || m_knob->HitTestPixel(x, y))
        return true;
    return HitTestTrack(x, y);
}

bool CSlider::IsHeld() const {
    return m_knob->GetState() == 1 || m_decrement->GetState() == 1 || m_increment->GetState() == 1;
}

float CSlider::HoldInCaps(float fraction) const {
    // If the caps cross, the upper one wins: 0.8 and 0.5 give 0.5. std::clamp would be undefined
    // for such a pair.
    return std::min(std::max(fraction, m_lowerCap), m_upperCap);
}

int CSlider::StepsPerPulse() const {
    if (!m_fastSteps) return 1;
    // Ctrl outranks Shift when both are down.
    if (g_ctrlDown) return 100;
    return g_shiftDown ? 10 : 1;
}

int CSlider::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const int type = event->GetType();
    const float range = m_maximum - m_minimum;
    int answer = kEventNotHandled;
    bool released = false;
    // The first held part takes the release, and the rest of the handling is skipped, so letting
    // go of an arrow adds no further step.
    if (type == _CVQEVT_MOUSELBUP_ && !m_knob->IsDisabled()) {
        for (CVQBtn* part : {static_cast<CVQBtn*>(m_decrement.get()), static_cast<CVQBtn*>(m_increment.get()),
                             static_cast<CVQBtn*>(m_knob.get())}) {
            if (part->GetState() == 1) {
                part->Release();
                answer = kEventConsumed;
                released = true;
                break;
            }
        }
    }
    if (!released) {
        // The value may have been set from outside since the last event; the knob must stand in
        // its place before it is tested for a hit.
        if (!m_knob->IsDisabled()) PlaceKnob();
        if (m_arrowsShown) {
            // Both arrows start enabled and are then switched off as needed, so one that was off
            // at a cap comes back once the value has moved away.
            m_decrement->Enable();
            m_increment->Enable();
            if (m_knob->IsDisabled() || range == 0.0f) {
                // Locked, or nothing to step through.
                m_decrement->Disable();
                m_increment->Disable();
            } else {
                const double r = range;
                // The 0.1, in units of the value, switches an arrow off at the cap itself: with a
                // range of 0 to 100 and a cap of 1, a value of 100 gives 1.001, while 99.8 gives
                // 0.999 and leaves the arrow on.
                if ((static_cast<double>(m_value) + 0.1 - m_minimum) / r > m_upperCap) m_increment->Disable();
                if (m_lowerCap > (static_cast<double>(m_value) - 0.1 - m_minimum) / r) m_decrement->Disable();
            }
            answer = m_decrement->HandleEvent(event);
            // A button's pulse counts only when this event reached it; it keeps the last one.
            const bool incrementHeard = answer == kEventNotHandled;
            if (incrementHeard) answer = m_increment->HandleEvent(event);
            if (answer == kEventNotHandled) answer = m_knob->HandleEvent(event);
            if (m_decrement->HasRepeatPulse()) {
                // ApplyValue runs after each step, so a value of 5 with ten steps of 1 stops at a
                // minimum of 0, and an override sees each step.
                for (int i = StepsPerPulse(); i > 0; --i) {
                    m_value -= m_step;
                    ApplyValue();
                }
                m_moving = 1;
            }
            if (incrementHeard && m_increment->HasRepeatPulse()) {
                for (int i = StepsPerPulse(); i > 0; --i) {
                    m_value += m_step;
                    ApplyValue();
                }
                m_moving = 1;
            }
            // Steps obey the range but not the caps until here: on a range of 0 to 100 with an
            // upper cap of 0.6, 58 plus ten steps of 1 makes 68 and is pulled back to 60.
            if (range != 0.0f) m_value = HoldInCaps((m_value - m_minimum) / range) * range + m_minimum;
            ApplyValue();
        } else {
            answer = m_knob->HandleEvent(event);
        }
        if (answer == kEventNotHandled &&
            (type == _CVQEVT_TIMER_TICK_LOOP_ || type == _CVQEVT_MOUSELBHELD_) && m_knob->GetState() == 1) {
            // The mouse is read directly, so the drag also advances on timer ticks. With the track
            // at 100 and 200 wide, a mouse at 150 gives 0.25, which is 2.5 on a range of 0 to 10;
            // a mouse beyond the ends is held at the caps.
            const float fraction = m_frameWidth > 0 ? static_cast<float>(g_mousePos.x - GetPosition().x) /
                                                          static_cast<float>(m_frameWidth)
                                                    : 0.0f;
            m_value = range * HoldInCaps(fraction) + m_minimum;
            ApplyValue();
            m_moving = 1;
            answer = kEventConsumed;
        }
    }
    // IsMoving stays true through a hold, even between pulses, and ends when no part is held.
    if (!IsHeld()) m_moving = 0;
    return answer;
}
