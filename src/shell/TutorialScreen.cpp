// The tutorial's screen devices and input filter: the dark overlay with its lighter boxes and the
// text band with the Enter button, hot spots that alone take clicks, arrows made when layer 2 is
// drawn, the tutorial windows, and the tick that drives the step runner.
#include "shell/Tutorial.h"

#include "core/Text.h"
#include "engine/Input.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/NewListBox.h"
#include "engine/widgets/NiceMsgBox.h"
#include "engine/widgets/Window.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "persistence/Game.h"
#include "shell/Interface.h"
#include "shell/PlayerInfo.h"
#include "world/Province.h"

#include <algorithm>
#include <cstring>

namespace {

// The constructor builds the first overlay from this picture; the first DarkenScreen or
// ClearOverlay swaps it for a blank sprite of the screen's size.
constexpr const char* kOverlayPicture = "tutorial\\overlay_dark.bmp";
constexpr const char* kEnterPicture = "tutorial\\enter.bmp";
constexpr const char* kOverlayPalette = "tutorial.bmp";
constexpr uint32_t kDarkColour = 0x7f000000;  // black, half transparent
constexpr uint32_t kBoxColour = 0x0fffffff;   // white, nearly transparent: lighter inside the dark
constexpr int kReturnKey = 13;
constexpr int kEnterX = 900;
constexpr int kEnterOffset = 52;
constexpr int kTitleOffset = 10;
constexpr int kBodyOffset = 34;
constexpr int kTextX = 32;
// From kTextX the full width reaches x 932, past the Enter button's left edge at 900. While the
// button waits, Draw narrows the text to 900 - 8 - 32 = 860, so it ends at 892.
constexpr int kBodyWidth = 900;
constexpr int kEnterGap = 8;
constexpr int kBodyHeight = 136;
// Caps the parts run in one tick, so a long run of parts that complete at once cannot hold up the
// event loop; the rest go on at the next tick.
constexpr int kMaxStepsPerTick = 100;
constexpr int kWindowWidth = 384;
constexpr int kWindowListSize = 320;
// Arrows toward provinces: 30 days for AddArrows, 300 years for AddArrowsPid.
const CGameDate kShortArrow(0, 0, 1, 0);
const CGameDate kLongArrow(0, 0, 0, 300);

// Sprites made before the back buffer existed draw into it once it does.
void AimAtScreen(CSprite& sprite) {
    sprite.SetTarget(g_backBuffer);
    if (g_backBuffer) sprite.SetClipRect({0, 0, g_backBuffer->GetWidth(), g_backBuffer->GetHeight()});
}

// The fallback size lets overlays be made, and negative corners be resolved, before a back buffer
// exists.
int ScreenWidth() { return g_backBuffer ? g_backBuffer->GetWidth() : 1024; }
int ScreenHeight() { return g_backBuffer ? g_backBuffer->GetHeight() : 768; }

// Fills the rectangle of the picture, clipped to it: script corners may lie anywhere.
void FillClipped(CImage& image, int left, int top, int width, int height, uint32_t colour) {
    // The far edges must be taken before left and top are clamped. With left -10 and width 30,
    // right is 20 and columns 0 to 19 are filled; clamping first would stretch the fill to column
    // 29.
    const int right = std::min(left + width, image.GetWidth());
    const int bottom = std::min(top + height, image.GetHeight());
    left = std::max(left, 0);
    top = std::max(top, 0);
    // The fill writes four bytes per pixel, so a picture of another depth is left alone. Empty or
    // fully outside rectangles also end here, before the picture is locked.
    if (left >= right || top >= bottom || image.GetBytesPerPixel() != 4) return;
    image.Lock();
    for (int y = top; y < bottom; ++y) {
        uint8_t* row = image.PixelAddress(left, y);
        if (!row) continue;
        // The row address already points at column left, so x counts from 0.
        for (int x = 0; x < right - left; ++x) std::memcpy(row + 4 * x, &colour, 4);
    }
    image.Unlock();
}

// An axis-aligned line between two points, both ends included.
void LineClipped(CImage& image, int x1, int y1, int x2, int y2, uint32_t colour) {
    // The corners may come in either order. The + 1 includes the end point: x 10 to 14 gives 5
    // columns, and a vertical line gets width 1.
    FillClipped(image, std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1, colour);
}

}  // namespace

// A box of the player's country with the title over the text, 384 wide.
class CTutorialWindow : public CInterfaceWindow {
public:
    CTutorialWindow(int country, const char* title, const char* body)
        : CInterfaceWindow(country, false), m_title(title ? title : ""), m_body(body ? body : "") {}
    // A window the player closes leaves the lesson's list: no later window is taken for it.
    ~CTutorialWindow() override {
        // The cast gives null when there is no player or the player is no tutorial, and then there
        // is no list to leave.
        if (auto* tutorial = dynamic_cast<CVQTutorial*>(g_player)) tutorial->ForgetTutorialWindow(this);
    }
    void Layout() override;

private:
    std::string m_title;
    std::string m_body;
};

// Wraps both texts first, because the window's height depends on their line counts, then sets the
// frame and draws the lists into the window's picture. Of the styled lists, only 1 (title) and 2
// (body) get text here.
void CTutorialWindow::Layout() {
    const uint32_t pale = CVideo::MapColour(208, 232, 248);
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    struct SListStyle {
        const char* font;
        uint32_t colour;
    };
    const SListStyle styles[kListCount] = {
        {"eurostilecond14.bmp", pale},      {"eurostilecond20bold.bmp", white}, {"eurostilecond14.bmp", pale},
        {"eurostilecond14bold.bmp", white}, {"eurostilecond14.bmp", pale},      {"eurostilecond14bold.bmp", white},
        {"eurostilecond14.bmp", pale},      {"eurostilecond14.bmp", pale},
    };
    for (int i = 0; i < kListCount; ++i) {
        auto list = std::make_unique<CNewListBox>(kWindowListSize, kWindowListSize, 0);
        list->SetFont(GetWidgetFont(styles[i].font));
        list->SetTextColour(styles[i].colour);
        list->SetCentred(true);
        m_lists[static_cast<size_t>(i)] = std::move(list);
    }
    CNewListBox& title = *m_lists[1];
    CNewListBox& body = *m_lists[2];
    title.SetWrappedText(m_title.c_str(), white);
    body.SetWrappedText(m_body.c_str(), pale);
    // A list without a font counts as lines of height 0, so its text adds nothing to the window's
    // height.
    const int titleLine = title.GetFont() ? title.GetFont()->GetCellHeight() : 0;
    const int bodyLine = body.GetFont() ? body.GetFont()->GetCellHeight() : 0;
    // The title starts at y 32, and 20 more pixels separate it from the body: 32 + 20 = 52.
    const int y2 = title.GetCount() * titleLine + 52;
    // Goes up to the next multiple of 16, a full step more when already on one. One title line of
    // 20 puts the body at 72; three body lines of 14 give 72 + 42 + 36 = 150, so the height is
    // 160, while 160 would become 176.
    const int height = (y2 + body.GetCount() * bodyLine + 36) / 16 * 16 + 16;
    SetFrame(nullptr, 16, kWindowWidth, height);
    title.SetTargetImage(m_picture.get());
    body.SetTargetImage(m_picture.get());
    title.SetPosition((kWindowWidth - title.GetWidth()) / 2, 32);
    body.SetPosition((kWindowWidth - body.GetWidth()) / 2, y2);
    title.Draw(0);
    body.Draw(0);
}

CVQTutorial::CVQTutorial(int countryId) : CVQPlayer(countryId) {
    m_overlay = std::make_unique<CSprite>(kOverlayPicture, false);
    m_enterButton = std::make_unique<CVQBtn>(kEnterPicture, 0);
    m_enterButton->SetHotKey(kReturnKey);
    m_enterButton->SetPosition(kEnterX, kTextBandTop + kEnterOffset);
}

CVQTutorial::~CVQTutorial() {
    // Must run while this object is still a CVQTutorial, since the destructor of a closed window
    // calls back into ForgetTutorialWindow through g_player.
    CloseTutorialWindows();
    m_arrows.clear();
}

int CVQTutorial::HandleEvent(CVQEvent* event) {
    if (const int answer = PreviewInput(event); answer != kEventNotHandled) return answer;
    return CVQPlayer::HandleEvent(event);
}

// All four edges count as inside. A spot whose left exceeds its right, or top its bottom, contains
// no point.
bool CVQTutorial::IsInHotSpot(int x, int y) const {
    return std::any_of(m_hotSpots.begin(), m_hotSpots.end(), [x, y](const CRect& spot) {
        return spot.left <= x && x <= spot.right && spot.top <= y && y <= spot.bottom;
    });
}

// Handles an event in a fixed order: a tick first advances the script and the arrows, then a
// waiting Enter button sees the event, and last come the hot spot filter and Esc. Any answer other
// than kEventNotHandled keeps the event from the plain player.
int CVQTutorial::PreviewInput(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const int type = event->GetType();
    if (type == _CVQEVT_TIMER_TICK_LOOP_) {
        int steps = 0;
        // Parts that complete at once run back to back within one tick. The loop stops as soon as
        // a part stays current, which means it is waiting, or when the script is used up.
        do {
            RunStep();
        } while (!m_current && !m_script.empty() && ++steps < kMaxStepsPerTick);
        for (const auto& arrow : m_arrows) arrow->HandleEvent(event);
    }
    if (m_waitingForEnter) {
        const int answer = m_enterButton->HandleEvent(event);
        // The click is checked before the answer is returned, because the button may consume the
        // very event that clicked it and the waiting part must still complete.
        if (m_enterButton->WasClicked()) {
            m_current.reset();
            m_waitingForEnter = 0;
        }
        if (answer != kEventNotHandled) return answer;
    }
    // With no hot spots nothing is blocked. The test uses the current mouse position, not
    // coordinates from the event.
    const bool outside = !m_hotSpots.empty() && !IsInHotSpot(g_mousePos.x, g_mousePos.y);
    switch (type) {
        case _CVQEVT_MOUSELBUP_:
            if (outside) return kEventConsumed;
            // The release completes the waiting part yet is reported as not handled, so the same
            // click still acts on the game beneath. With no hot spots set, a left release anywhere
            // completes it.
            if (m_current && m_current->command == kTutWaitForHotSpotClick) m_current.reset();
            return kEventNotHandled;
        case _CVQEVT_MOUSERBUP_:
        case _CVQEVT_MOUSELBDOWN_:
        case _CVQEVT_MOUSELBDOUBLECLICK_: return outside ? kEventConsumed : kEventNotHandled;
        case _CVQEVT_KEYUP_:
            // Esc is taken over only while a part is current; otherwise the key goes on to the
            // plain player.
            if (EventValue(event, 0) != kKeyEscape || !m_current) return kEventNotHandled;
            if (g_game) g_game->m_endState = GetIndex();
            m_current.reset();
            return kEventConsumed;
        default: return kEventNotHandled;
    }
}

bool CVQTutorial::IsWindowOpen(const CWindow* window) const {
    return window && g_interface && g_interface->GetWindowList().Contains(const_cast<CWindow*>(window));
}

CWindow* CVQTutorial::GetMessageBox() const {
    if (!m_messageBoxSerial || !g_interface) return nullptr;
    for (auto* node = g_interface->GetWindowList().GetHeadNode(); node; node = node->next) {
        // A removed node's window may be deleted already.
        auto* window = node->removed ? nullptr : dynamic_cast<CWindow*>(node->value);
        if (window && window->GetSerial() == m_messageBoxSerial) return window;
    }
    return nullptr;
}

// Runs at the start of each Draw call, so a box that was moved returns to the script's position.
// Only (0, 0) means no position: (0, 40) still moves the box.
void CVQTutorial::PinMessageBox() {
    CWindow* box = m_current ? GetMessageBox() : nullptr;
    if (!box) return;
    const CPoint at = m_current->first;
    if (at.x != 0 || at.y != 0) box->MoveTo(at.x, at.y);
}

int CVQTutorial::Draw(int layer) {
    PinMessageBox();
    // Arrows come before the overlay, so the dark covers them, and the player's own layer 5 is
    // drawn after both and lies on top.
    if (layer == 5) {
        for (const auto& arrow : m_arrows) arrow->Draw(layer);
        if (m_dark && m_overlay) {
            AimAtScreen(*m_overlay);
            m_overlay->SetPosition(0, 0);
            m_overlay->Draw(0);
            // The title gates the whole band: while it is empty, neither the body nor the Enter
            // button is drawn, though a waiting button still receives events.
            if (!m_title.empty() && g_backBuffer) {
                CFont* font = GetWidgetFont("eurostilecond20bold.bmp");
                font->DrawLeft(m_title.c_str(), kTextX, kTextBandTop + kTitleOffset, g_backBuffer,
                               CVideo::MapColour(255, 255, 255), nullptr);
                // While the Enter button stands at the band's right end, the words wrap before
                // it instead of running under it.
                CNewListBox body(m_waitingForEnter ? kEnterX - kEnterGap - kTextX : kBodyWidth, kBodyHeight, 0);
                body.SetFont(font);
                body.SetTextColour(CVideo::MapColour(255, 189, 0));
                body.SetTargetImage(g_backBuffer);
                body.SetPosition(kTextX, kTextBandTop + kBodyOffset);
                body.SetWrappedText(m_body.c_str(), CVideo::MapColour(255, 189, 0));
                body.Draw(0);
                if (m_waitingForEnter) {
                    AimAtScreen(*m_enterButton);
                    m_enterButton->SetPosition(kEnterX, kTextBandTop + kEnterOffset);
                    m_enterButton->Draw(0);
                }
            }
        }
    }
    CVQPlayer::Draw(layer);
    // Until this runs an arrow part stays current, so the tick loop pauses on it and later parts
    // wait for a drawing of layer 2.
    if (layer == 2) MakeArrows();
    return 0;
}

void CVQTutorial::MakeArrows() {
    if (!m_current || m_current->arguments.empty()) return;
    // Completing deletes the part, so it must follow AddArrowsOf, which reads the arguments by
    // reference.
    if (AddArrowsOf(*m_current)) Complete();
}

// True means the command was an arrow command, even if no arrow came of it; a part naming only
// provinces off the map therefore still completes.
bool CVQTutorial::AddArrowsOf(const SPart& part) {
    const auto& args = part.arguments;
    if (part.command == kTutAddArrows || part.command == kTutAddArrowsPid) {
        // A province off the map gets no arrow.
        const CGameDate& duration = part.command == kTutAddArrows ? kShortArrow : kLongArrow;
        for (int province : args)
            if (province > 0 && province < GetProvinceCount())
                m_arrows.push_back(std::make_unique<CPlayerInfoArrow>(province, duration));
        return true;
    }
    if (part.command == kTutAddArrowsPos) {
        // Takes x, y pairs and ignores an odd value at the end: five values make two arrows.
        for (size_t i = 0; i + 1 < args.size(); i += 2)
            m_arrows.push_back(std::make_unique<CPlayerInfoArrow>(args[i], args[i + 1]));
        return true;
    }
    return false;
}

void CVQTutorial::ReplaceOverlay(bool darken) {
    // A new sprite drops all boxes drawn so far. It has 32 bits per pixel because FillClipped
    // refuses other depths.
    m_overlay = std::make_unique<CSprite>(ScreenWidth(), ScreenHeight(), 32);
    CImage* image = m_overlay->GetImage();
    if (!image) return;
    image->SetPalette(GetPalette(kOverlayPalette));
    if (darken) image->Fill(kDarkColour);
}

void CVQTutorial::DarkenScreen() {
    m_dark = 1;
    ReplaceOverlay(true);
}

// With m_dark at 0, Draw skips the overlay together with the text band and the Enter button. The
// texts themselves are kept.
void CVQTutorial::ClearOverlay() {
    m_dark = 0;
    ReplaceOverlay(false);
}

void CVQTutorial::DrawScreenBox(const SPart& part) {
    CImage* image = m_overlay ? m_overlay->GetImage() : nullptr;
    if (!image) return;
    const int width = ScreenWidth();
    const int height = ScreenHeight();
    // A negative coordinate counts from the right or bottom edge: on a screen 1024 wide, -24
    // becomes -24 + 1024 - 1 = 999.
    const int x1 = part.first.x < 0 ? part.first.x + width - 1 : part.first.x;
    const int y1 = part.first.y < 0 ? part.first.y + height - 1 : part.first.y;
    const int x2 = part.second.x < 0 ? part.second.x + width - 1 : part.second.x;
    const int y2 = part.second.y < 0 ? part.second.y + height - 1 : part.second.y;
    const uint32_t line = image->GetLineColour();
    // The four lines are drawn whatever the order of the corners, but reversed corners give the
    // fill below a negative size, so such a box stays an empty frame.
    LineClipped(*image, x1, y1, x2, y1, line);
    LineClipped(*image, x1, y1, x1, y2, line);
    LineClipped(*image, x2, y1, x2, y2, line);
    LineClipped(*image, x1, y2, x2, y2, line);
    // A box narrower than three pixels has no inside to fill.
    FillClipped(*image, x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2, kBoxColour);
}

bool CVQTutorial::ApplyScreenPart(const SPart& part) {
    switch (part.command) {
        case kTutDarkScreen: DarkenScreen(); return true;
        case kTutScreenBox: DrawScreenBox(part); return true;
        case kTutClearScreen: ClearOverlay(); return true;
        case kTutAddBoxText:
            // The texts are looked up when the part runs and stay until another AddBoxText
            // replaces them.
            m_title = g_text.Lookup(part.nameKey.c_str());
            m_body = g_text.Lookup(part.descKey.c_str());
            return true;
        // Spots add up until ClearHotSpots. The corners are stored as given, so the first must be
        // the upper left one for the spot to match.
        case kTutAddHotSpot: m_hotSpots.push_back(CRect{part.first.x, part.first.y, part.second.x, part.second.y}); return true;
        case kTutClearHotSpots: m_hotSpots.clear(); return true;
        default: return false;
    }
}

void CVQTutorial::RunScreenCommand(SPart& part) {
    switch (part.command) {
        case kTutAddArrows:
        case kTutAddArrowsPos:
        case kTutAddArrowsPid: return;  // made by the next drawing of layer 2
        case kTutWaitForEnter: m_waitingForEnter = 1; return;
        case kTutWaitForHotSpotClick: return;  // the left release in a hot spot completes it
        default:
            // Completing deletes the current part, so part must not be read afterwards. A command
            // that ApplyScreenPart does not know stays current.
            if (ApplyScreenPart(part)) Complete();
            return;
    }
}

void CVQTutorial::OpenTutorialWindow(const char* title, const char* body) {
    auto* window = new CTutorialWindow(GetIndex(), title, body);
    window->Layout();
    // Without an interface no list takes the window.
    if (!IsWindowOpen(window)) {
        // The window is not in m_windows yet, so the destructor's call to ForgetTutorialWindow
        // finds nothing to remove.
        delete window;
        return;
    }
    m_windows.push_back(window);
}

void CVQTutorial::CloseTutorialWindows() {
    std::vector<CWindow*> windows;
    // The list is emptied first because deleting a window erases it from m_windows, which would
    // upset a loop running over that same vector.
    windows.swap(m_windows);
    for (CWindow* window : windows)
        if (IsWindowOpen(window)) {
            // Windows that have left the interface's list are skipped, since the list owns them
            // and the pointer may be stale; the others leave the list before they are deleted.
            RemoveFromWindowList(window);
            delete window;
        }
}

// The pointer is only compared, never followed, as the call comes from the window's own
// destructor.
void CVQTutorial::ForgetTutorialWindow(const CWindow* window) { std::erase(m_windows, window); }
