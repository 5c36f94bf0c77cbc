/*
 * Shows a scripted event as a sheet of paper with title, picture, text and one button per action
 * that has commands, and posts the player's choice back to the event. Open lays out the text
 * first, picks a paper bitmap tall enough for it, and only then places the buttons and draws. A
 * window holds its event by bare pointer, so each one registers itself in a shared list;
 * ForgetEventWindows walks that list to cut the link. From then on HandleEvent and OnAction only
 * let the window close.
 */
#include "scripted/EventWindow.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "engine/draw/Font.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "persistence/Game.h"
#include "scripted/GameEvent.h"
#include "shell/CheatSwitches.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/PlayerInfoTimer.h"
#include "shell/Settings.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kWindowWidth = 400;
constexpr int kEnterKey = 13;
// Must stay in ascending order, because EventPaperHeight takes the first entry that is large
// enough. The chosen height also becomes part of the paper bitmap's file name.
constexpr int kPaperHeights[] = {96, 128, 176, 208, 224, 240, 256, 288, 320, 368, 384, 436, 468, 488, 532};

struct SSlotStyle {
    const char* font;
    uint8_t red, green, blue;
};
// Indexed by list slot, in step with m_lists. Open fills slot 1 with the title, 2 with the
// description and 3 with the hint.
constexpr SSlotStyle kSlotStyles[CNiceMsgBoxBase::kListCount] = {
    {"eurostilecond14.bmp", 208, 232, 248}, {"eurostilecond20bold.bmp", 0, 0, 0},
    {"eurostilecond14.bmp", 0, 0, 0},       {"eurostilecond14bold.bmp", 0, 0, 0},
    {"eurostilecond14.bmp", 208, 232, 248}, {"eurostilecond14bold.bmp", 255, 255, 255},
    {"eurostilecond14.bmp", 208, 232, 248}, {"eurostilecond14.bmp", 208, 232, 248},
};

uint32_t Colour(const SSlotStyle& style) { return CVideo::MapColour(style.red, style.green, style.blue); }

CFont* SlotFont(const char* file) {
    // The Cyrillic fonts keep the same names in their own folder.
    const std::string name = g_language == 7 ? std::string("kyr\\") + file : std::string(file);
    return GetWidgetFont(name.c_str());
}

// A list without a font counts as zero high, so the layout goes on without it.
int LineHeight(const CNewListBox& list) { return list.GetFont() ? list.GetFont()->GetCellHeight() : 0; }

int TextHeight(const CNewListBox& list) { return list.GetCount() * LineHeight(list); }

void DrawPicture(const char* path, CImage* target, int width, int height, int x, int y) {
    CSprite sprite(path, false);
    sprite.SetAnchor(0, 0);
    sprite.SetTarget(target);
    sprite.SetClipRect({0, 0, width, height});
    sprite.MoveAndDraw(x, y);
}

bool MayPause() { return !IsMultiplayerSession() && !g_cheatHandsOff; }

// The windows open now, so that an event going with its game can leave them.
std::vector<CEventWindow*>& OpenWindows() {
    static std::vector<CEventWindow*> windows;
    return windows;
}

}  // namespace

// A content height of 100 gives 128, and exactly 128 also gives 128. Anything above 532 gets 620,
// even if the content is taller still.
int EventPaperHeight(int contentHeight) {
    if (contentHeight < 64) return 64;
    for (int height : kPaperHeights)
        if (height >= contentHeight) return height;
    return 620;
}

// m_paused records that this window asked for the pause, so the destructor does not lift one it
// never set.
CEventWindow::CEventWindow(CVQGameEvent& event, int country) : CInterfaceWindow(country, true), m_event(&event) {
    OpenWindows().push_back(this);
    if (MayPause() && g_player) {
        g_player->SetLocalPause(true);
        m_paused = true;
    }
}

// Leaving the list here keeps ForgetEventWindows from reaching a deleted window.
CEventWindow::~CEventWindow() {
    std::erase(OpenWindows(), this);
    if (m_paused && g_player && MayPause()) g_player->SetLocalPause(false);
}

void CEventWindow::Open() {
    if (!m_event) return;
    const CVQGameEvent& event = *m_event;
    const std::string picture = "gfx\\events_pics\\" + event.picture + ".bmp";
    SetPicturePath("gfx\\empty.bmp");
    const int listHeight = event.picture == "532" ? 320 : 400;
    for (int i = 0; i < kListCount; ++i) {
        const SSlotStyle& style = kSlotStyles[i];
        auto list = std::make_unique<CNewListBox>(i == 1 ? 216 : 336, listHeight, 4);
        list->SetFont(SlotFont(style.font));
        list->SetTextColour(Colour(style));
        m_lists[static_cast<size_t>(i)] = std::move(list);
    }
    CNewListBox& title = *m_lists[1];
    CNewListBox& description = *m_lists[2];
    CNewListBox& hint = *m_lists[3];
    title.SetWrappedText(event.name.c_str(), Colour(kSlotStyles[1]));
    // The text starts 28 pixels below the title, which itself begins at 32, but never above 116: a
    // title 40 high gives 116, one 70 high gives 130.
    int y = std::max(116, 60 + TextHeight(title));
    description.SetCentred(true);
    description.SetWrappedText(event.description.c_str(), Colour(kSlotStyles[2]));
    const int descriptionY = y;
    y += TextHeight(description) + 21;
    // With one to four commands in action 0 and none in the others there is nothing to compare, so
    // the hint spells out the effects themselves instead of the general button text.
    const bool single = !event.GetAction(0).commands.empty() && event.GetAction(0).commands.size() <= 4 &&
                        !event.HasCommands(1) && !event.HasCommands(2) && !event.HasCommands(3);
    hint.SetCentred(true);
    const std::string hintText = single ? std::string(GetActionRollOverText(0)) : g_text.Lookup("EVENTBUTTON_INFO");
    hint.SetWrappedText(hintText.c_str(), Colour(kSlotStyles[3]));
    const int hintY = y;
    // Reserves room for the buttons: 28 for action 0, or a margin of 5 without it, then 23 for
    // each further action.
    int h = y + TextHeight(hint) + (event.HasCommands(0) ? 28 : 5);
    for (int i = 1; i < 4; ++i)
        if (event.HasCommands(i)) h += 23;
    // Rounds up to a multiple of 16 and adds 16 more: 301 becomes 304, then 320.
    h = (h + 15) / 16 * 16 + 16;
    m_contentHeight = h;
    m_paperHeight = EventPaperHeight(h);

    // Buttons are stacked from the bottom edge upwards, so going from id 3 down to 0 leaves the
    // lowest id on top.
    int buttonY = m_paperHeight - 31;
    int made = 0;
    for (int id = 3; id >= 0; --id) {
        if (!event.HasCommands(id)) continue;
        const std::string caption = event.GetActionName(id);
        auto* button = new CVQGenericButton(caption.c_str(), id, -kWindowWidth / 2, buttonY);
        // A button's height is known only once it exists, so it is made at the previous position
        // and then raised by its own height plus 4.
        if (made > 0) {
            buttonY -= button->GetFrameHeight() + 4;
            button->SetPosition(button->GetPosition().x, buttonY);
        }
        AddButton(button);
        ++made;
    }
    // Enter is bound only when there is a single choice, so it cannot pick among several.
    if (made == 1)
        if (auto* only = dynamic_cast<CVQBtn*>(GetButtons()->GetHead())) only->SetHotKey(kEnterKey);

    SetFrame(nullptr, 16, kWindowWidth, m_paperHeight);
    const std::string paper = FormatText("gfx\\interface\\paper_400_%d.bmp", m_paperHeight);
    // Later drawings cover earlier ones: the paper goes first, and the paperclip comes last to lie
    // over the picture.
    DrawPicture(paper.c_str(), m_picture.get(), m_width, m_height, 0, 0);
    DrawPicture(picture.c_str(), m_picture.get(), m_width, m_height, 216, 0);
    for (auto& list : m_lists) list->SetTargetImage(m_picture.get());
    title.SetPosition(32, 32);
    description.SetPosition((kWindowWidth - description.GetWidth()) / 2, descriptionY);
    hint.SetPosition((kWindowWidth - hint.GetWidth()) / 2, hintY);
    title.Draw(0);
    description.Draw(0);
    hint.Draw(0);
    DrawPicture("gfx\\interface\\paperclip.bmp", m_picture.get(), m_width, m_height, 250, 0);
    const int delay = g_settings ? g_settings->GetMessageBoxDelay() : 0;
    if (delay > 0) m_delayTimer = std::make_unique<CPlayerInfoTimer>(delay, 0);
}

// The country is set before PostChoice so that the choice is posted for the current player. If the
// event is gone, the window closes and nothing is posted.
int CEventWindow::OnAction(int id) {
    if (id < 0 || id > 3) return kEventNotHandled;
    if (!m_event) return kEventHandledDelete;
    m_event->country = g_player;
    m_event->PostChoice(id);
    return kEventHandledDelete;
}

// The choices stay locked until IsReady reports true; other ids are never locked here.
bool CEventWindow::IsActionLocked(int id) { return id >= 0 && id <= 3 && !IsReady(); }

// The result points into m_rollOver and the next call overwrites it, so a caller that keeps the
// text must copy it, as Open does.
const char* CEventWindow::GetActionRollOverText(int id) {
    m_rollOver.clear();
    if (id < 0 || id > 3 || !m_event) return m_rollOver.c_str();
    for (const auto& command : m_event->GetAction(id).commands) {
        m_rollOver += DescribeCommand(*command);
        m_rollOver += '\n';
    }
    return m_rollOver.c_str();
}

int CEventWindow::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const int type = event->GetType();
    // The event went with its game: nothing is left to answer. The window closes at the next
    // event that is not the player's: a click or a key goes on to what lies below it.
    if (!m_event) {
        // The range test relies on the mouse event constants being numbered consecutively from the
        // wheel to the left double click.
        const bool input = (type >= _CVQEVT_MOUSEWHEEL_ && type <= _CVQEVT_MOUSELBDOUBLECLICK_) || type == _CVQEVT_KEYUP_;
        return input ? kEventNotHandled : kEventHandledDelete;
    }
    // Closing the window without a choice would leave the event waiting for ever.
    if (type == _CVQEVT_CLOSEALLWINDOWS_) return kEventNotHandled;
    const int answer = CInterfaceWindow::HandleEvent(event);
    if (answer != kEventNotHandled) return answer;
    // Left clicks and key releases that nothing here used stop at this window, so they do not
    // reach what lies below.
    if (type == _CVQEVT_MOUSELBUP_ || type == _CVQEVT_MOUSELBDOWN_ || type == _CVQEVT_MOUSELBDOUBLECLICK_ ||
        type == _CVQEVT_KEYUP_)
        return kEventConsumed;
    // Without buttons no choice can ever be made, so the window goes at the first event that gets
    // this far.
    if (GetButtons()->IsEmpty()) return kEventHandledDelete;
    return kEventNotHandled;
}

void OpenEventWindow(CVQGameEvent& event) {
    // The window enters the interface's window list as it is made; the list owns it from then on.
    if (!g_interface) return;
    auto* window = new CEventWindow(event, g_player ? g_player->GetIndex() : 0);
    window->Open();
}

// Events are matched by address, and the loop runs on after a match because several windows may
// show the same event. Call it while the event still exists.
void ForgetEventWindows(const CVQGameEvent& event) {
    for (CEventWindow* window : OpenWindows())
        if (window->GetEvent() == &event) window->ForgetEvent();
}
