/*
 * Runs the message pop-ups that wait as folded strips in a screen column or stand open as windows,
 * together with the player's list of them. A pop-up registers itself on construction; the list
 * keeps expiry order, offers events along that order and deletes a pop-up that answers with a
 * delete request. Unfolding lays the box out on first use and puts it among the interface's
 * windows, which then draw it, while the list goes on feeding it events. Walks over the list are
 * counted, because a pop-up can leave it in the middle of one.
 */
#include "screens/PopupDialog.h"

#include "core/Text.h"
#include "core/VQObj.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "shell/Interface.h"
#include "shell/MessageKinds.h"
#include "shell/Player.h"
#include "shell/Settings.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// A button without a picture until its caption is built.
class CPopupButton : public CVQGenericButton {
public:
    CPopupButton() = default;
};

constexpr int kAcceptHotKey = 13;
constexpr int kDeclineHotKey = 14;
constexpr int kButtonBottomMargin = 16;
// Both centres are offsets from the box's left edge to the middle of a button, so captions of
// different width stay centred.
constexpr int kAcceptCentre = 254;
constexpr int kDeclineCentre = 58;
constexpr int kFlagPeriod = 10;
constexpr int kPromptLine = 7;

// Hours a message box waits folded, by the notifier-duration setting; -1 for a setting beyond
// the choices (the box expires at once).
int NotifierHours(int setting) {
    constexpr int kHours[] = {3 * 24, 7 * 24, 14 * 24, 30 * 24, 65 * CGameDate::kHoursPerYear};
    // Setting 1 gives 7 * 24 = 168 hours. A setting outside the table gives 0, which leaves the
    // expiry at the creation hour.
    return setting >= 0 && setting < static_cast<int>(std::size(kHours)) ? kHours[setting] : 0;
}

// A kind missing from the table counts as not waiting, so Show opens it straight away.
bool KindWaitsAsTab(int kind) {
    const MessageKindInfo* info = FindMessageKind(kind);
    return info && info->notification;
}

std::unique_ptr<CSprite> FramedSprite(const char* path, int frames, int frame) {
    auto sprite = std::make_unique<CSprite>(path, false);
    sprite->SetAnchor(0, 0);
    sprite->SetFrameCount(frames);
    sprite->SetFrame(frame);
    return sprite;
}

// Decides in Draw whether the strip label can pulse by fading or has to blink.
bool HasFrameMasks(const CSprite* sprite) {
    return sprite && sprite->GetImage() && sprite->GetImage()->HasFrameData();
}

// The strip's place is kept for the clicks on it even where there is no screen to draw on.
void DrawAt(CSprite* sprite, int x, int y) {
    if (!sprite) return;
    sprite->SetPosition(x, y);
    if (!g_backBuffer) return;
    sprite->SetTarget(g_backBuffer);
    sprite->SetClipRect({0, 0, g_backBuffer->GetWidth(), g_backBuffer->GetHeight()});
    sprite->MoveAndDraw(x, y);
}

bool IsOpaqueAt(CSprite* sprite, const CPoint& at) {
    return sprite && sprite->HitTestPixel(at.x, at.y);
}

}  // namespace

CPopupDialog::CPopupDialog(int kind, CVQPlayer* owner, int country)
    : CNiceMsgBoxBasePause(kind, country), m_owner(owner) {
    m_flag = std::make_unique<CSprite>();
    const MessageKindInfo* info = FindMessageKind(kind);
    m_expiry = GetCurrentDate();
    if (info && info->boxClass == kAnswerKindClass) {
        // Kinds that need an answer get a fixed lifetime; the player's notifier setting applies to
        // the other kinds. They also get no category icon, since their strip shows the flag
        // instead.
        m_answerKind = 1;
        m_expiry.AddHours(kAnswerLifeHours);
    } else {
        const int setting = g_settings ? g_settings->GetRecordInt(kSettingsNotifierDuration) : 0;
        m_expiry.AddHours(NotifierHours(setting));
        m_categoryIcon =
            FramedSprite("gfx\\interface\\dipcatstrip.bmp", kCategoryFrames, info ? info->category : 0);
    }
    // Must follow the expiry calculation, because the list reads the expiry to choose the slot and
    // does not sort again later.
    if (m_owner) m_owner->AddPopup(this);
    m_stripBackground = FramedSprite("gfx\\interface\\diplopup.bmp", 1, 0);
    m_stripLabel = FramedSprite("gfx\\interface\\dipstrip.bmp", kStripLabelFrames, info ? info->strip : 0);
    CreateButtons();
    // A pop-up is no window until Show decides to open it.
    RemoveFromWindowList(this);
}

CPopupDialog::~CPopupDialog() {
    // Unregistering here lets a pop-up be deleted from anywhere without leaving a dangling pointer
    // in the owner's list.
    if (m_owner) m_owner->GetPopups().Remove(this);
}

void CPopupDialog::Caption(CVQGenericButton& button, const char* text) {
    if (!m_laidOut) {
        // Until the first layout a caption is just queued, one entry per button, so setting it
        // again replaces the waiting text. A null text is stored as an empty string.
        for (auto& [waiting, caption] : m_pendingCaptions)
            if (waiting == &button) {
                caption = text ? text : "";
                return;
            }
        m_pendingCaptions.emplace_back(&button, text ? text : "");
        return;
    }
    const std::string font = g_language == 7 ? "kyr\\eurostilecond14bold.bmp" : "eurostilecond14bold.bmp";
    button.Build(text, GetWidgetFont(font.c_str()), 0);
}

void CPopupDialog::CreateButtons() {
    const std::string accept = g_text.Lookup("INVACCEPT");
    const std::string decline = g_text.Lookup("INVDECLINE");
    // Pictures come with the captions, when the box first opens.
    m_accept = std::make_unique<CPopupButton>();
    Caption(*m_accept, accept.c_str());
    m_accept->SetHotKey(kAcceptHotKey);
    m_decline = std::make_unique<CPopupButton>();
    Caption(*m_decline, decline.c_str());
    m_decline->SetHotKey(kDeclineHotKey);
}

void CPopupDialog::Show() {
    if (m_answerKind) {
        CNewListBox* prompt = GetTextList(kPromptLine);
        prompt->SetWrappedText(g_text.Lookup("POPRESP"), prompt->GetTextColour());
    }
    // Kinds that wait as a tab stay folded until a click or a restore request unfolds them.
    if (!KindWaitsAsTab(GetKind())) Unfold();
}

void CPopupDialog::LayOutOnce() {
    if (m_laidOut) return;
    // Set before the captions are replayed: otherwise Caption would find the button's own queue
    // entry and store the text again instead of building the picture. The captions in turn come
    // before Layout, so the buttons have their pictures by then.
    m_laidOut = 1;
    for (auto& [button, caption] : m_pendingCaptions) Caption(*button, caption.c_str());
    m_pendingCaptions.clear();
    Layout();
    for (CVQGenericButton* button : {m_accept.get(), m_decline.get(), m_third.get()})
        if (button) button->SetTarget(m_picture.get());
}

void CPopupDialog::Unfold() {
    LayOutOnce();
    m_folded = 0;
    AddToWindowList(this, true);
}

void CPopupDialog::SetCountry(int country) {
    SetPicture(country);
    m_flag = std::make_unique<CSprite>(CVQCountry::GetFlagBitmapName(country).c_str(), false);
    m_flag->SetAnchor(0, 0);
    m_flag->SetFrameCount(kFlagFrames);
    m_flag->SetPeriod(kFlagPeriod);
    // The palette belongs to the image, so it is skipped when the flag bitmap yields none.
    if (CImage* image = m_flag->GetImage()) image->SetPalette(GetPalette("flag palette.bmp"));
}

// Works in whichever coordinates x and y are given in: 0, 0 for drawing into the box's own
// picture, the window position for testing the mouse. An accept button 80 wide starts at x + 254 -
// 40 = x + 214.
void CPopupDialog::PlaceButtons(int x, int y) {
    const int bottom = y + m_height - kButtonBottomMargin;
    if (m_accept)
        m_accept->SetPosition(x + kAcceptCentre - m_accept->GetFrameWidth() / 2,
                              bottom - m_accept->GetFrameHeight());
    if (m_decline)
        m_decline->SetPosition(x + kDeclineCentre - m_decline->GetFrameWidth() / 2,
                               bottom - m_decline->GetFrameHeight());
}

void CPopupDialog::DrawButtons() {
    PlaceButtons(0, 0);
    for (CVQGenericButton* button : {m_accept.get(), m_decline.get()}) {
        if (!button || !m_picture) continue;
        button->SetTarget(m_picture.get());
        button->SetClipRect({0, 0, m_width, m_height});
        button->Draw(0);
    }
}

int CPopupDialog::HandleEvent(CVQEvent* event) {
    // Checked before anything else, so a pop-up whose subject no longer holds expires on the next
    // event, folded or open.
    if (!IsStillValid()) return Expire();
    const bool ready = IsReady();
    for (CVQGenericButton* button : {m_accept.get(), m_decline.get(), m_third.get()}) {
        if (!button) continue;
        if (ready)
            button->Enable();
        else
            button->Disable();
    }
    const int type = event->GetType();
    // Overdue ticks count up only while folded and strictly past the expiry hour; an open box does
    // not run out this way. The same counter drives the pulse of the strip label.
    if (m_folded && GetCurrentDate().GetTotalHours() > m_expiry.GetTotalHours() &&
        type == _CVQEVT_TICK_ANIMATIONS_) {
        if (const auto* tick = dynamic_cast<const CVQAnimTickEvent*>(event))
            m_overdueTicks += tick->GetTicks();
        if (m_overdueTicks > kOverdueTicksToExpire) return Expire();
    }
    if (m_flag) m_flag->HandleEvent(event);
    const CPoint at = EventPosition(event);
    if (type == _CVQEVT_MOUSERBUP_) {
        if (!m_folded && Contains(at.x, at.y)) {
            OpenMessageKindSettings(GetKind(), at.x, at.y);
            return kEventConsumed;
        }
        if (m_folded && IsOpaqueAt(m_stripBackground.get(), at)) return Expire();
    }
    if (m_folded) {
        // A restore request is served by whatever event arrives next, while a click has to hit an
        // opaque pixel of the strip.
        if (m_restoreRequested || (type == _CVQEVT_MOUSELBUP_ && IsOpaqueAt(m_stripBackground.get(), at))) {
            m_restoreRequested = 0;
            Unfold();
            return kEventConsumed;
        }
        return kEventNotHandled;
    }
    // DrawButtons left the buttons at picture coordinates, so they must return to screen
    // coordinates before they see the mouse.
    PlaceButtons(m_x, m_y);
    struct SButtonAction {
        CVQGenericButton* button;
        int (CPopupDialog::*action)();
    };
    const SButtonAction actions[] = {{m_accept.get(), &CPopupDialog::Accept},
                                     {m_decline.get(), &CPopupDialog::Decline},
                                     {m_third.get(), &CPopupDialog::OnThirdButton}};
    for (const SButtonAction& entry : actions) {
        if (!entry.button) continue;
        const int answer = entry.button->HandleEvent(event);
        // Tested before the button's answer, because a click may also count as handled and
        // returning that answer first would skip the action.
        if (entry.button->WasClicked()) return (this->*entry.action)();
        if (answer != kEventNotHandled) return answer;
    }
    return CWindow::HandleEvent(event);
}

// Triangle wave over 64 ticks: 10 gives 10, 32 gives the peak 32, and 40 gives 64 - 40 = 24. A
// strip not yet overdue stays at a steady 31.
int CPopupDialog::PulseLevel(int overdueTicks) {
    if (overdueTicks == 0) return 31;
    const int d = overdueTicks % 64;
    return d < 32 ? d : 64 - d;
}

bool CPopupDialog::LabelBlinkedOff(int overdueTicks) {
    return (overdueTicks & kBlinkBit) != 0;
}

int CPopupDialog::Draw(int layer) {
    if (!IsStillValid()) return 0;
    if (!m_folded) {
        DrawButtons();
        return CWindow::Draw(layer);
    }
    static CPoint ownerlessCursor;
    CPoint& cursor = m_owner ? m_owner->GetPopups().GetStripCursor() : ownerlessCursor;
    // The cursor is shared by the owner's strips and moves before use, so each folded pop-up drawn
    // lands one step below the previous one.
    cursor.y += kStripStep;
    const int x = cursor.x;
    const int y = cursor.y;
    DrawAt(m_stripBackground.get(), x, y);
    if (m_stripLabel) m_stripLabel->SetFadeValue(PulseLevel(m_overdueTicks));
    if (HasFrameMasks(m_stripLabel.get()))
        DrawAt(m_stripLabel.get(), x + 32, y + 3);
    else if (!LabelBlinkedOff(m_overdueTicks))
        DrawAt(m_stripLabel.get(), x + 32, y + 2);  // a label that cannot pulse blinks instead
    if (m_answerKind)
        DrawAt(m_flag.get(), x + 4, y + 3);
    else
        DrawAt(m_categoryIcon.get(), x + 4, y + 2);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// CPopupList

CPopupList::~CPopupList() {
    DeleteAll();
}

// Inserts before the first pop-up that expires later, so equal expiries keep their order of
// arrival. Emptied slots are passed over in the comparison.
void CPopupList::Insert(CPopupDialog* popup) {
    Compact();
    const int hours = popup->GetExpiry().GetTotalHours();
    auto at = std::find_if(m_popups.begin(), m_popups.end(), [hours](const CPopupDialog* p) {
        return p && p->GetExpiry().GetTotalHours() > hours;
    });
    m_popups.insert(at, popup);
}

void CPopupList::Remove(CPopupDialog* popup) {
    auto at = std::find(m_popups.begin(), m_popups.end(), popup);
    if (at == m_popups.end()) return;
    // Under a walk the slot is only emptied, so the walk's position stays right.
    if (m_walks)
        *at = nullptr;
    else
        m_popups.erase(at);
}

void CPopupList::Compact() {
    // Does nothing during a walk, since erasing would shift the entries the walk has yet to visit.
    // The walk calls it again once its count is back down.
    if (!m_walks) std::erase(m_popups, nullptr);
}

int CPopupList::HandleEvent(CVQEvent* event) {
    // A count rather than a flag, so that a nested walk ending does not allow erasing under the
    // outer one.
    ++m_walks;
    int result = kEventNotHandled;
    for (size_t i = 0; i < m_popups.size(); ++i) {
        CPopupDialog* popup = m_popups[i];
        if (!popup) continue;
        const int answer = popup->HandleEvent(event);
        if (answer == kEventHandledDelete) {
            // The destructor calls Remove, which merely empties the slot because the walk is still
            // counted. The pointer must not be used after this.
            delete popup;
            result = kEventConsumed;
            break;
        }
        // The first pop-up that handles the event ends the walk, so later ones do not see it.
        if (answer != kEventNotHandled) {
            result = answer;
            break;
        }
    }
    --m_walks;
    Compact();
    return result;
}

void CPopupList::Draw(int layer) {
    // Resets the column for this frame; without it the strips would creep further down with each
    // draw.
    m_stripCursor = CPoint(g_screenWidth - CPopupDialog::kStripColumnRight, CPopupDialog::kStripColumnTop);
    ++m_walks;
    // Open pop-ups draw with the interface's windows; here only the folded strips.
    for (size_t i = 0; i < m_popups.size(); ++i)
        if (m_popups[i] && m_popups[i]->IsFolded()) m_popups[i]->Draw(layer);
    --m_walks;
    Compact();
}

// Picks the earliest in expiry order and just leaves a request, which the pop-up acts on in its
// own HandleEvent. Returns false when none is folded.
bool CPopupList::RestoreFirstFolded() {
    for (CPopupDialog* popup : m_popups) {
        if (!popup || !popup->IsFolded()) continue;
        popup->RequestRestore();
        return true;
    }
    return false;
}

const char* CPopupList::GetRollOverTextAt(int x, int y) {
    for (CPopupDialog* popup : m_popups)
        if (popup && popup->IsFolded() && IsOpaqueAt(popup->GetStripBackground(), CPoint(x, y)))
            return popup->GetRollOverText();
    return nullptr;
}

void CPopupList::DeleteAll() {
    ++m_walks;
    for (CPopupDialog*& popup : m_popups) {
        CPopupDialog* doomed = popup;
        // The slot is emptied before the delete, so the destructor's Remove finds nothing, and the
        // raised walk count keeps other removals from erasing under this loop.
        popup = nullptr;
        delete doomed;
    }
    --m_walks;
    m_popups.clear();
}

// Returns a copy without the emptied slots, so callers can keep iterating while pop-ups come and
// go, though a pointer in it may outlive its pop-up.
std::vector<CPopupDialog*> CPopupList::GetPopups() const {
    std::vector<CPopupDialog*> live;
    for (CPopupDialog* popup : m_popups)
        if (popup) live.push_back(popup);
    return live;
}

// From here on the list may delete the pop-up, either on its delete answer or in DeleteAll. Null
// is ignored.
void CVQPlayer::AddPopup(CPopupDialog* popup) {
    if (popup && m_popups) m_popups->Insert(popup);
}
