/*
 * Decides who gets each input event and in what order the interface's parts are drawn.
 * DispatchInput offers an event down a chain that runs from the console through the search box,
 * map menu, chat line, windows and buttons to the map, with a running result that records whether
 * it was taken. HandleFrontEndEvent walks a shorter chain for game-wide events, and both take
 * another path while IsInGame is false. The search box holds a level of the player's pause while
 * open; a finished chat line becomes one chat event for each chosen player. Draw works by layer,
 * so that windows and search box come in a pass of their own.
 */
#include "shell/Interface.h"

#include "core/DiskFile.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/Utilities.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/InterfaceButton.h"
#include "engine/widgets/Window.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "persistence/Game.h"
#include "persistence/ScenarioInformation.h"
#include "screens/PopupDialog.h"
#include "shell/Chat.h"
#include "shell/CheatSwitches.h"
#include "shell/Console.h"
#include "shell/GameLog.h"
#include "shell/MessageHistory.h"
#include "shell/OptMain.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

CInterface* g_interface = nullptr;

namespace {

constexpr const char* kPlatePicture = "gfx\\interface\\topbar_plate.bmp";
constexpr const char* kSearchPanelPicture = "gfx\\interface\\searchpanel.bmp";
constexpr const char* kActiveCursorPicture = "gfx\\interface\\cursor_active.bmp";
constexpr const char* kInactiveCursorPicture = "gfx\\interface\\cursor_inactive.bmp";
constexpr int kSearchKeyQuestion = '?';
constexpr int kMaxGameSpeed = 7;
constexpr int kKeyPlus = '+';
constexpr int kKeyMinus = '-';
constexpr int kSkinFolderPathMax = 260;

// A game runs and the front end is not shown over it.
bool IsInGame() {
    return g_sessionReady && !(g_frontEnd && g_frontEnd->IsActive());
}

// Matches the key-up event alone, so a press acts when the key is let go. A null event matches
// nothing, which lets callers pass their event unchecked.
bool IsKeyRelease(const CVQEvent* event, int key) {
    return event && event->GetType() == _CVQEVT_KEYUP_ && EventValue(event, 0) == key;
}

// Without a back buffer the size counts as 1024 by 768, so positions and the bounds test of
// IsPointOverWindow still have numbers to work with.
int ScreenWidth() { return g_backBuffer ? g_backBuffer->GetWidth() : 1024; }
int ScreenHeight() { return g_backBuffer ? g_backBuffer->GetHeight() : 768; }

// A network game of more than one player: nothing here may stop its clock.
bool SharedGame() { return g_network && g_network->IsNetworkGame() && g_network->GetPlayerCount() > 1; }

// Looked up afresh on each call, and null without a player, a button table or the button itself,
// so the result has to be tested before use.
CVQInterfaceBaseBtn* PauseButton() {
    return g_player && g_player->m_buttonTable ? GetInterfaceButton(*g_player->m_buttonTable, CInterface::kPauseButton)
                                               : nullptr;
}

std::unique_ptr<CSprite> LoadFramePicture(const std::string& path) {
    auto sprite = std::make_unique<CSprite>(path.c_str(), false);
    sprite->SetFrameCount(1);
    return sprite;
}

// The key code of an input event lives in its first value.
void ReplaceKeyCode(CVQEvent& event, int key) {
    // The code is written as four bytes from offset 26, lowest byte first: 0x150 becomes 50 01 00
    // 00. Data shorter than 30 bytes is left as it is, since the write would run past its end.
    auto data = event.GetData();
    constexpr size_t kValueOffset = 26;
    if (data.size() < kValueOffset + 4) return;
    for (int i = 0; i < 4; ++i) data[kValueOffset + i] = static_cast<uint8_t>(static_cast<uint32_t>(key) >> (8 * i));
}

// The header is addressed to everyone; the player meant stands in the record as addressedPlayer.
// Text beyond kMaxTextLength is cut off here, so callers may pass a line of any length.
std::unique_ptr<CVQChatEvent> MakeChatEvent(const std::string& text, int sender, int receiver, int audience) {
    CVQChatEventData record;
    record.header.type = APPMSG_CHATSTRING;
    record.header.addressee = g_everyoneID;
    record.sender = sender;
    record.addressedPlayer = receiver;
    record.audience = audience;
    record.text = text.substr(0, CVQChatEventData::kMaxTextLength);
    return std::make_unique<CVQChatEvent>(record);
}

int LocalPlayerNumber() { return g_network ? g_network->GetLocalPlayerNumber() : 0; }

// No player counts as an active map window, so DrawBars then shows the minimap bar and the side
// bar rather than the full-screen frame.
bool IsMapWindowActive() { return !g_player || g_player->IsMapWindowActive(); }

}  // namespace

std::string SkinPicturePath(const char* file) {
    if (g_player) {
        const std::string own = FormatText("gfx\\skins\\%s\\%s", g_player->GetTag().c_str(), file);
        // A path of 260 characters or more is refused before the disk is asked, and the default
        // skin is used. The default path is returned without a check that its file exists.
        if (own.size() < kSkinFolderPathMax && FileExists(own.c_str())) return own;
    }
    return FormatText("gfx\\skins\\default\\%s", file);
}

// ---------------------------------------------------------------------------------------------
// CVQGotoBox

CVQGotoBox::CVQGotoBox()
    : m_panel(std::make_unique<CSprite>(kSearchPanelPicture, false)),
      m_editBox(std::make_unique<CEditBox>(0, 0, kEditWidth, kMaxLength, &g_font14Bold, nullptr, nullptr)) {
    m_editBox->SetTextColour(CVideo::MapColour(224, 224, 224));
}

CVQGotoBox::~CVQGotoBox() {
    // A box destroyed while open (a new layout) gives its pause level back.
    if (m_pauseRaised && g_player) g_player->SetLocalPause(false);
}

void CVQGotoBox::Close() {
    m_open = 0;
    // Only the level this box raised is given back: another pause holder keeps its own.
    if (m_pauseRaised && g_player) g_player->SetLocalPause(false);
    // Cleared so that the destructor, or a second Close, does not give the same pause level back
    // twice.
    m_pauseRaised = 0;
}

int CVQGotoBox::HandleInput(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    if (!m_open) {
        // A closed box reacts to nothing but the release of one of its two opening keys;
        // everything else goes on to the next taker.
        if (!IsKeyRelease(event, kKeySectionSign) && !IsKeyRelease(event, kSearchKeyQuestion)) return kEventNotHandled;
        m_editBox->Clear();
        // A successful search closes the box with the entered mark still set. Left standing, it
        // would make the next opening search at its first event.
        m_editBox->ClearEntered();
        m_editBox->SetFocused(true);
        m_message = g_text.Lookup("GOTOBOX");
        m_open = 1;
        const bool handsOff = g_cheatHandsOff != 0;
        // The box opens in a shared game or with g_cheatHandsOff set as well, but then raises no
        // pause, and m_pauseRaised stays 0 so that Close gives none back.
        if (!SharedGame() && !handsOff && g_player) {
            g_player->SetLocalPause(true);
            m_pauseRaised = 1;
        }
        return kEventConsumed;
    }
    // Tested before the edit box sees the event, so Escape closes the box whatever has been typed.
    if (IsKeyRelease(event, kKeyEscape)) {
        Close();
        return kEventConsumed;
    }
    const int answer = m_editBox->HandleEvent(event);
    // Until the entry is confirmed the edit box's own answer goes out. An event it does not handle
    // is therefore still offered to the takers behind the open box.
    if (!m_editBox->IsEntered()) return answer;
    const int province = FindGotoProvince(m_editBox->GetText());
    if (province < 0) {
        // The box stays open with the failure message for another try. Without clearing the mark,
        // each later event would start the same failed search again.
        m_editBox->ClearEntered();
        m_message = g_text.Lookup("GOTOBOX_FAIL");
        return answer;
    }
    const CPoint& at = g_provinces[province].centrePosition;
    ScrollMapTo(at.x, at.y);
    g_mapDirty = true;
    Close();
    return answer;
}

int CVQGotoBox::Draw() {
    if (!m_open || !g_backBuffer) return 0;
    const int width = ScreenWidth();
    const int height = ScreenHeight();
    // All parts are placed from the middle of the screen. At 1024 by 768 the panel starts at (212,
    // 352), the edit box at (262, 384) and the message at (222, 363).
    m_panel->MoveAndDraw(width / 2 - 300, height / 2 - 32);
    m_editBox->SetTarget(g_backBuffer);
    m_editBox->SetRectangle(width / 2 - 250, height / 2, kEditWidth);
    m_editBox->Draw(0);
    if (m_message)
        g_font14Bold.DrawLeft(m_message, width / 2 - 290, height / 2 - 21, g_backBuffer, CVideo::MapColour(255, 255, 255),
                              nullptr);
    return 0;
}

int FindGotoProvince(const std::string& text) {
    // atoi reads leading digits and gives 0 for plain text, so "12abc" finds province 12 while a
    // name falls through to the searches below. So does a number outside the range; province 0 can
    // be found by its name only.
    const int number = std::atoi(text.c_str());
    if (number > 0 && number < g_provinceCount) return number;
    for (int id = 0; id < g_provinceCount; ++id)
        if (EqualNoCase(g_provinces[id].GetName(), text.c_str())) return id;
    for (int id = 0; id < kCountryCount; ++id) {
        const CVQCountry* country = g_countries[id];
        if (!country || !EqualNoCase(country->GetName(), text.c_str())) continue;
        const int capital = country->GetCapitalProvince();
        // The first country of that name settles the search, even when its capital is out of
        // range. The check matters because the caller uses the result as an index into
        // g_provinces.
        return capital > 0 && capital < g_provinceCount ? capital : -1;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// CInterface

CInterface::CInterface() {
    Layout();
    if (g_displayList) {
        // One object is entered three times, at three depths. The last argument is the layer by
        // which Draw tells the passes apart, so the numbers here and in Draw must change together.
        g_displayList->Add(this, kFrameDepth, 0);
        g_displayList->Add(this, kButtonDepth, 4);
        g_displayList->Add(this, kWindowDepth, 2);
    }
    if (g_video) {
        g_video->FreeCursorImages();
        m_inactiveCursor = g_video->LoadCursorImage(kInactiveCursorPicture);
        m_activeCursor = g_video->LoadCursorImage(kActiveCursorPicture);
    }
}

CInterface::~CInterface() {
    if (g_displayList) g_displayList->RemoveDrawable(this);
    // The windows are deleted with the interface, but the input receivers are only taken off the
    // list, because they belong to others.
    m_windowList.DeleteAll();
    m_inputReceivers.RemoveAll();
    if (g_interface == this) g_interface = nullptr;
}

void CInterface::Layout() {
    // An open box goes first: its destructor gives its pause level back before the new, closed box
    // exists. Any text typed in it is lost.
    m_searchBox.reset();
    m_plate = LoadFramePicture(kPlatePicture);
    m_topBar = LoadFramePicture(SkinPicturePath("topbar.bmp"));
    m_sideBar = LoadFramePicture(SkinPicturePath("sidebar_A.bmp"));
    m_fullScreenFrame = LoadFramePicture(SkinPicturePath("fullscreen.bmp"));
    m_minimapBar = LoadFramePicture(SkinPicturePath("sidebar_minimap.bmp"));
    m_searchBox = std::make_unique<CVQGotoBox>();
}

int CInterface::HandleSpeedKeys(CVQEvent* event) {
    if (event->GetType() != _CVQEVT_KEYUP_) return kEventNotHandled;
    // The Pause key is turned into the pause button's own hot key inside the event. The event then
    // normally goes on unhandled, and the button further down the chain answers it as its usual
    // key. The key is read again below because it may just have changed.
    if (EventValue(event, 0) == kKeyPause)
        if (CVQInterfaceBaseBtn* pause = PauseButton()) ReplaceKeyCode(*event, pause->GetHotKey());
    const int key = EventValue(event, 0);
    if (!IsCtrlDown() || (key != kKeyPlus && key != kKeyMinus)) return kEventNotHandled;
    // A network client may not set the speed, yet the keys are still consumed so that nothing
    // behind takes them for something else.
    if (IsNetworkClient() || !g_settings) return kEventConsumed;
    const int speed = g_settings->GetGameSpeed();
    const int wanted = key == kKeyPlus ? speed + 1 : speed - 1;
    // Speeds run from 0 to 7. At 7, Ctrl and plus asks for 8 and is consumed without a change or a
    // message; at 3 it sets 4 and reports the text "GAMESPEED4".
    if (wanted < 0 || wanted > kMaxGameSpeed) return kEventConsumed;
    // The clock takes its speed from the record at its next step.
    SetGameSpeedSetting(wanted);
    const std::string line = g_text.Lookup(FormatText("GAMESPEED%d", wanted).c_str());
    AddGameLogEntry(line, -1);
    CVQEvent::SendNow(MakeChatEvent(line, LocalPlayerNumber(), 0, 0));
    return kEventConsumed;
}

int CInterface::DispatchInput(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    // The screenshot key is the video's, wherever the input goes.
    if (IsKeyRelease(event, kKeyScreenshot) && g_video) g_video->SaveScreenshot();
    const bool inGame = IsInGame();
    int result = kEventNotHandled;
    if (g_console) result = g_console->HandleEvent(event);
    // With the options menu open, whatever the console leaves goes to the menu and no further. The
    // search box is also passed over while a chat line exists, so that typing "?" in a message
    // does not open it.
    if (g_optMain) {
        if (result == kEventNotHandled) return OfferToOptionsMenu(event);
    } else if (result == kEventNotHandled && m_searchBox && inGame && !(g_player && g_player->HasChatLine())) {
        result = m_searchBox->HandleInput(event);
    }
    // Outside a game the receivers come before the windows, the reverse of the order in a game,
    // and the front end gets what both leave.
    if (!inGame && result == kEventNotHandled) {
        for (auto* node = m_inputReceivers.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->HandleInput(event) == kEventConsumed) return kEventConsumed;
        if (const int answer = m_windowList.HandleEvent(event)) return answer;
        return g_frontEnd ? g_frontEnd->HandleEvent(event) : kEventNotHandled;
    }
    // Asked whatever the result so far, so the speed keys work even when the console or the search
    // box has answered the event.
    if (HandleSpeedKeys(event) == kEventConsumed) return kEventConsumed;
    if (result == kEventNotHandled && g_player) {
        // The order is the priority: map menu, pause button, chat line, windows. Each is asked
        // only while the event is unhandled, so the pause button's key reaches it even with a chat
        // line or window open.
        result = g_player->HandleMapMenuInput(event);
        if (result == kEventNotHandled)
            if (CVQInterfaceBaseBtn* pause = PauseButton()) result = pause->HandleEvent(event);
        if (result == kEventNotHandled) result = HandleChatInput(event);
        if (result == kEventNotHandled) result = m_windowList.HandleEvent(event);
    }
    if (result == kEventNotHandled && g_player && GetScenarioInformationFlag()) result = g_player->PreviewInput(event);
    if (result == kEventNotHandled && g_player && !g_player->HasMapMenu() && g_player->IsMapVisible() && g_messageHistory)
        result = g_messageHistory->HandleEvent(event);
    if (result != kEventNotHandled) return result;
    if (const int answer = m_buttonSprites.HandleEvent(event)) return answer;
    // Only a consumed answer stops the walk; of the others the last receiver's counts.
    int last = kEventNotHandled;
    for (auto* node = m_inputReceivers.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        last = node->value->HandleInput(event);
        if (last == kEventConsumed) return kEventConsumed;
    }
    if (last != kEventNotHandled) return last;
    return g_gameMap ? g_gameMap->HandleInput(event) : kEventNotHandled;
}

int CInterface::HandleFrontEndEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    if (!IsInGame()) {
        // The front end's answer is dropped on purpose of the order here: the windows get the
        // event in any case, and their answer is the one returned.
        if (g_frontEnd) g_frontEnd->HandleEvent(event);
        return m_windowList.HandleEvent(event);
    }
    if (g_player)
        if (const int answer = g_player->HandleMapMenuInput(event)) return answer;
    // Here the windows come before the pause button, unlike in DispatchInput. Any non-zero answer
    // ends the walk, and the parts further down do not see the event.
    if (const int answer = m_windowList.HandleEvent(event)) return answer;
    if (CVQInterfaceBaseBtn* pause = PauseButton())
        if (const int answer = pause->HandleEvent(event)) return answer;
    if (g_player && g_player->IsMapVisible() && g_messageHistory)
        if (const int answer = g_messageHistory->HandleEvent(event)) return answer;
    return m_buttonSprites.HandleEvent(event);
}

int CInterface::HandleChatInput(CVQEvent* event) {
    CChat* chat = g_player ? g_player->m_chatLine.get() : nullptr;
    if (!chat) return kEventNotHandled;
    const int answer = chat->HandleEvent(event);
    // The line asks to be removed without sending. It belongs to the player, so it is deleted here
    // and the caller is told only that the event was consumed.
    if (answer == kEventHandledDelete) {
        g_player->m_chatLine.reset();
        return kEventConsumed;
    }
    if (answer == kEventNotHandled) return kEventNotHandled;
    if (!chat->IsEntered()) return answer;
    if (g_messageHistory) g_messageHistory->SetShown(chat->m_historyWasShown != 0);
    const int self = LocalPlayerNumber();
    const SPlayerSlot* slots = g_network ? g_network->GetPlayerSlots() : nullptr;
    // Clamped because the number bounds the walk over the slots and g_chatRecipients. It is 0
    // without a network, and the line is then pushed once for the local player alone.
    const int count = slots ? std::clamp(g_network->GetPlayerCount(), 0, kMaxPlayers) : 0;
    const std::string& text = chat->GetText();
    if (count == 0) g_scheduler.Push(MakeChatEvent(text, self, self, g_chatAudience), true);
    for (int i = 0; i < count; ++i) {
        if (slots[i].playerNumber == self) {
            // Shown here through the scheduler, as a received line would be.
            g_scheduler.Push(MakeChatEvent(text, self, self, g_chatAudience), true);
        } else if (g_chatRecipients[static_cast<size_t>(i)]) {
            CVQEvent::SendNow(MakeChatEvent(text, self, i, g_chatAudience));
        }
    }
    // This must stay after the loop: text refers to the string inside the chat line, and chat
    // points to the line itself.
    g_player->m_chatLine.reset();
    return answer;
}

int CInterface::Draw(int layer) {
    if (!IsInGame()) {
        m_windowList.Draw(layer);
        return 0;
    }
    if (layer == 0) {
        if (SharedGame() && g_game && g_game->m_waitForStart) {
            const char* text = g_text.Lookup("WAITING_FOR_PLAYERS");
            // One more than the length, for the closing zero.
            std::vector<char> upper(std::strlen(text) + 1);
            ToUpperText(text, upper.data(), upper.size());
            if (g_backBuffer)
                g_font14Bold.DrawLeftShadowed(upper.data(), 256, 380, g_backBuffer, CVideo::MapColour(255, 255, 255),
                                              nullptr);
        }
        DrawBars();
    } else if (layer == 4) {
        // The strip draws in its own single pass.
        if (g_player && g_player->IsMapVisible() && g_messageHistory) g_messageHistory->Draw(0);
        m_buttonSprites.DrawAll(layer);
        if (g_player) g_player->GetPopups().Draw(layer);
    } else {
        m_windowList.Draw(layer);
        // Drawn after the windows, so an open search box lies over them.
        if (m_searchBox) m_searchBox->Draw();
    }
    return 0;
}

void CInterface::DrawBars() {
    if (!g_backBuffer || !m_topBar) return;
    const int width = ScreenWidth();
    const int height = ScreenHeight();
    const int barWidth = m_topBar->GetFrameWidth();
    const int barHeight = m_topBar->GetFrameHeight();
    if (IsMapWindowActive() && m_minimapBar) {
        m_minimapBar->SetPosition(0, height - kMinimapBarHeight);
        m_minimapBar->Draw();
    }
    m_topBar->SetPosition(0, 0);
    if (m_sideBar) m_sideBar->SetPosition(0, barHeight);
    if (m_fullScreenFrame) m_fullScreenFrame->SetPosition(0, barHeight);
    m_topBar->Draw();
    // Each row of the bar goes on to the screen's right edge in the colour of its last pixel.
    if (barWidth > 0 && barWidth < width) {
        for (int y = 0; y < barHeight; ++y) {
            // The colour is read back from the back buffer, so the top bar must already be drawn.
            // With a bar 800 wide on a 1024 screen, each row takes the colour of pixel 799 and
            // runs on from x 800.
            g_backBuffer->SetLineColour(g_backBuffer->GetPixel(barWidth - 1, y));
            g_backBuffer->DrawLine(barWidth, y, width, y);
        }
        g_backBuffer->SetLineColour(CVideo::MapColour(0, 0, 0));
        // Four black lines close the lengthened part off below, from barHeight to barHeight + 3.
        for (int y = barHeight; y <= barHeight + 3; ++y) g_backBuffer->DrawLine(barWidth, y, width, y);
    }
    if (!g_player || IsMapWindowActive()) {
        if (m_sideBar) m_sideBar->Draw();
    } else if (m_fullScreenFrame) {
        m_fullScreenFrame->Draw();
    }
    if (m_plate) {
        m_plate->SetPosition(kPlateX, 0);
        m_plate->Draw();
    }
}

int CInterface::GetButtonAt(int x, int y) {
    for (auto* node = m_buttonSprites.GetHeadNode(); node; node = node->next) {
        // The list may hold other sprites and nodes marked as removed; both give null from the
        // cast and are passed over.
        auto* button = dynamic_cast<CVQInterfaceBaseBtn*>(node->removed ? nullptr : node->value);
        if (button && button->HitTestPixel(x, y)) return button->GetId();
    }
    return -1;
}

namespace {
// Where windows overlap, the one earliest in the list is found. Removed nodes are skipped, as they
// may still be linked.
CWindow* WindowAt(CWindowList& windows, int x, int y) {
    for (auto* node = windows.GetHeadNode(); node; node = node->next) {
        auto* window = dynamic_cast<CWindow*>(node->removed ? nullptr : node->value);
        if (window && window->Contains(x, y)) return window;
    }
    return nullptr;
}
}  // namespace

const char* CInterface::GetWindowRollOverText(int x, int y) {
    CWindow* window = WindowAt(m_windowList, x, y);
    return window ? window->GetRollOverTextAt(x, y) : nullptr;
}

const char* CInterface::GetWindowDisabledRollOverText(int x, int y) {
    CWindow* window = WindowAt(m_windowList, x, y);
    return window ? window->GetDisabledRollOverTextAt(x, y) : nullptr;
}

bool IsPointOverWindow(int x, int y) {
    if (x < 0 || y < 0 || x >= ScreenWidth() || y >= ScreenHeight() || !g_interface) return false;
    return WindowAt(g_interface->GetWindowList(), x, y) != nullptr;
}
