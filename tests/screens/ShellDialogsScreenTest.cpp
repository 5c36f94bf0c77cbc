// The shell's dialogs on screen under the dummy video driver: the options menu, its settings
// dialog and the quit question driven by key presses and mouse clicks that pass through SDL, the
// input translator and the interface; the chat line opened, typed into and its line shown; the
// pause text; the lag window. Each is drawn into the back buffer and read back at the places
// its layout names: colours, the font's pixels of its texts, and buttons that take a click where
// they are drawn. Set VQ_SHELL_DIALOGS_PICTURE=<file> to keep the settings dialog's picture.
#include "../engine/WidgetTestSupport.h"

#include "core/GameClock.h"
#include "core/Text.h"
#include "engine/Input.h"
#include "engine/MainLoop.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/RadioButton.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/net/Network.h"
#include "persistence/Game.h"
#include "shell/Chat.h"
#include "shell/GameSettings.h"
#include "shell/LagMessage.h"
#include "shell/MessageHandler.h"
#include "shell/OptMain.h"
#include "shell/PauseHandler.h"
#include "shell/Player.h"
#include "shell/PlayerInfoTimer.h"
#include "shell/QuestionBox.h"
#include "shell/Settings.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr int kSdCountry = 3;

class ShellDialogsScreenTest : public CWidgetTest {
protected:
    void SetUp() override {
        CWidgetTest::SetUp();
        g_scheduler.RemoveAll();
        g_settings = &m_settings;
        m_game = std::make_unique<CVQGame>("test.vqg", 0);
        g_game = m_game.get();
        g_sessionReady = 1;
        g_input = &m_input;
        g_gameClock->SetDate(CGameDate(0, 0, 2, 1938));
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        CloseOptionsMenu();
        if (g_interface) g_interface->GetWindowList().DeleteAll();
        if (m_player) {
            g_countries[kSdCountry] = m_savedCountry;
            g_humanPlayerFlags[kSdCountry] = 0;
        }
        m_player.reset();
        g_scheduler.RemoveAll();
        g_input = nullptr;
        g_network = nullptr;
        g_peer = nullptr;
        g_sessionReady = 0;
        g_game = nullptr;
        m_game.reset();
        g_settings = nullptr;
        g_chatRecipients.fill(0);
        g_chatAudience = kChatAll;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        CWidgetTest::TearDown();
    }

    // A menu left open by a failed case goes, so that no later test meets it.
    void CloseOptionsMenu() {
        if (g_optMain && g_optMain->GetSettings()) ClickDirect(Centre(*g_optMain->GetSettings()->GetCancelButton()));
        if (g_optMain && !g_optMain->IsFinished()) ClickDirect(Centre(*g_optMain->GetButton(COptMain::kBack)));
        if (g_optMain) OfferToOptionsMenu(Tick().get());
    }
    static void ClickDirect(CPoint at) {
        for (int type : {_CVQEVT_MOUSELBDOWN_, _CVQEVT_MOUSELBUP_}) {
            g_interface->m_hoverToken = g_interface->m_clickPermit = 1;
            g_mousePos = at;
            CVQInputEvent event(type, 0, 0, at.x, at.y);
            OfferToOptionsMenu(&event);
        }
    }
    // The player of this machine, made after the network so that it keeps a chat display.
    void MakePlayer() {
        m_player = std::make_unique<CVQPlayer>(kSdCountry);
        m_player->SetName("Name");
        m_savedCountry = g_countries[kSdCountry];
        g_countries[kSdCountry] = m_player.get();
        g_humanPlayerFlags[kSdCountry] = 1;
    }
    // A network game of three: this machine in slot 0, two others.
    void JoinNetworkGame(bool host) {
        g_network = &m_network;
        g_peer = &m_peer;
        m_peer.m_networkGame = 1;
        m_peer.m_host = host ? 1 : 0;
        m_peer.m_playerCount = 3;
        m_peer.m_ownSlot = 0;
        const char* names[] = {"Me", "Anna", "Bert"};
        for (int i = 0; i < 3; ++i) {
            SPlayerSlot& slot = m_peer.m_slots[i];
            slot.playerNumber = i;
            slot.name = names[i];
            slot.hasName = true;
            slot.country = kSdCountry;
            slot.ready = 1;
        }
    }

    // One frame's input: the frame tick hands out the click permit, then the translated events
    // run through the interface.
    static void RunInput() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) HandleSdlEvent(event);
        g_interface->m_hoverToken = g_interface->m_clickPermit = 1;
        g_scheduler.ProcessInputEvents();
    }
    static void PushKey(SDL_Keycode key) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.sym = key;
        SDL_PushEvent(&down);
        SDL_Event up = down;
        up.type = SDL_KEYUP;
        SDL_PushEvent(&up);
    }
    static void ScriptKey(SDL_Keycode key) {
        PushKey(key);
        RunInput();
    }
    static void ScriptText(const char* text) {
        for (const char* c = text; *c; ++c) PushKey(static_cast<SDL_Keycode>(*c));
        RunInput();
    }
    // The mouse goes there, the left button goes down in one frame and up in the next.
    void ScriptClick(CPoint at) {
        g_input->PollMouseAt(at.x, at.y);
        SDL_Event down{};
        down.type = SDL_MOUSEBUTTONDOWN;
        down.button.button = SDL_BUTTON_LEFT;
        down.button.clicks = 1;
        down.button.x = at.x;
        down.button.y = at.y;
        SDL_PushEvent(&down);
        RunInput();
        SDL_Event up = down;
        up.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&up);
        RunInput();
    }
    static CPoint Centre(const CSprite& sprite) {
        const CPoint at = sprite.GetPosition();
        return CPoint(at.x + sprite.GetFrameWidth() / 2, at.y + sprite.GetFrameHeight() / 2);
    }

    // Whether game ticks count while the clock's timer fires.
    bool GameTimeMoves() {
        const int before = g_gameClock->GetGameTicks();
        Wait(3);
        return g_gameClock->GetGameTicks() != before;
    }
    // The events this machine runs, given to the player as the receiver chain would.
    void RunQueuedForPlayer() {
        while (std::unique_ptr<CVQEvent> event = g_scheduler.Pop()) m_player->HandleEvent(event.get());
    }

    static uint32_t At(int x, int y) { return Rgb(g_backBuffer, x, y); }
    // Pixels of exactly that colour in the box [left, right) x [top, bottom).
    static int CountColour(uint32_t colour, int left, int top, int right, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) count += At(x, y) == colour;
        return count;
    }
    // The columns [first, last] in which the box holds a pixel of the colour.
    static std::pair<int, int> ColourColumns(uint32_t colour, int left, int top, int right, int bottom) {
        int first = -1, last = -1;
        for (int x = left; x < right; ++x)
            for (int y = top; y < bottom; ++y)
                if (At(x, y) == colour) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
    static void Clear(uint32_t rgb) { g_backBuffer->Fill(CVideo::MapColour(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF)); }

    int32_t StoredSetting(int offset) const {
        std::ifstream file(m_folder.GetRoot() / "config.vq", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (bytes.size() < static_cast<size_t>(offset + 4)) return -1;
        int32_t value = 0;
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }
    CQuestionBox* OpenQuestion() const {
        for (auto* node = g_interface->GetWindowList().GetHeadNode(); node; node = node->next)
            if (auto* box = dynamic_cast<CQuestionBox*>(node->value); box && !node->removed) return box;
        return nullptr;
    }

    static constexpr uint32_t kGrey = RgbOf(128, 128, 128), kWhite = RgbOf(255, 255, 255),
                              kLightBlue = RgbOf(208, 232, 248), kBlack = RgbOf(0, 0, 0);
    // The sample world's colours (tools/gfx/widgets.txt): the options background's panel face,
    // the front-end buttons' face, the window ground (its frame tiles' nearest colour in the
// dialogue palette) and the generic buttons' bevel face.
    static constexpr uint32_t kPanelFace = RgbOf(8, 7, 5), kFrontFace = RgbOf(184, 154, 116),
                              kWindowGround = RgbOf(8, 7, 5), kButtonFace = RgbOf(150, 138, 108);

    CSettings m_settings;
    std::unique_ptr<CVQGame> m_game;
    CInputState m_input;
    CNetwork m_network;
    CPeer2Peer m_peer;
    std::unique_ptr<CVQPlayer> m_player;
    CVQCountry* m_savedCountry = nullptr;
};

// The options menu opened by its interface button, the settings dialog opened, a game speed
// picked and accepted (written to config.vq), then quit asked and answered with Enter.
TEST_F(ShellDialogsScreenTest, TheOptionsMenuSettingsAndQuitQuestionDrawAndAnswerWhereTheyStand) {
    MakePlayer();
    m_settings.SetRecordInt(kSettingsGameSpeed, 1);
    m_settings.SetMessageBoxDelay(1);
    g_gameClock->TryStart();
    ASSERT_TRUE(GameTimeMoves());
    m_player->OnButton(23);  // the interface's options button
    ASSERT_NE(g_optMain, nullptr);
    EXPECT_FALSE(GameTimeMoves()) << "the menu holds a single-player game";

    // The menu: a 352 x 448 background centred on the 1024 x 768 screen, five buttons centred on
    // it at their heights, the title in white 32 pixels below the top.
    EXPECT_EQ(g_optMainLeft, (1024 - 352) / 2);
    EXPECT_EQ(g_optMainTop, (768 - 448) / 2);
    const int left = g_optMainLeft, top = g_optMainTop;
    Clear(kGrey);
    g_optMain->Draw(0);
    EXPECT_EQ(At(left + 4, top + 80), kPanelFace);
    EXPECT_EQ(At(left - 4, top + 80), kGrey) << "nothing left of the background";
    EXPECT_EQ(At(left + 352 + 4, top + 80), kGrey);
    const int heights[] = {110, 156, 203, 250, 351};
    for (int i = 0; i < COptMain::kButtonCount; ++i) {
        SCOPED_TRACE(i);
        const CVQBtn& button = *g_optMain->GetButton(i);
        EXPECT_EQ(button.GetPosition().x, left + 176 - button.GetFrameWidth() / 2);
        EXPECT_EQ(button.GetPosition().y, top + heights[i]);
        EXPECT_EQ(At(button.GetPosition().x + 3, top + heights[i] + 4), kFrontFace);
        EXPECT_EQ(At(button.GetPosition().x + 3, top + heights[i] - 3), kPanelFace) << "above the button";
    }
    const auto [titleFrom, titleTo] = ColourColumns(kWhite, left, top + 32, left + 352, top + 60);
    ASSERT_GT(titleFrom, 0) << "the title's white pixels";
    EXPECT_NEAR((titleFrom + titleTo) / 2, left + 176, 3) << "centred on the background";

    // The options button opens the settings dialog over the background.
    ScriptClick(Centre(*g_optMain->GetButton(COptMain::kOptions)));
    ASSERT_NE(g_optMain, nullptr);
    CGameSettings* settings = g_optMain->GetSettings();
    ASSERT_NE(settings, nullptr);
    // The game-speed row becomes active with a click on it; its eight values show as radio
    // buttons at (128, 202 + 17 i), and the fourth is picked.
    auto& speed = *static_cast<CSettingBtnEntry*>(settings->GetRow(CGameSettings::kSpeedRow));
    Clear(kGrey);
    g_optMain->Draw(0);
    ScriptClick(CPoint(left + 62 + 20, top + 72 + 8));  // the first row of the list at (62, 72)
    ASSERT_TRUE(speed.m_active);
    EXPECT_EQ(speed.GetGroup().GetOrigin(), CPoint(left + 128, top + 202));
    ScriptClick(CPoint(left + 128 + 8, top + 202 + 3 * 17 + 8));  // the 16 x 16 radio button
    EXPECT_EQ(speed.GetGroup().GetSelectedId(), 3);

    // The dialog's picture: title, the two light-blue lines, the rows' labels, the radio group
    // with its value texts, OK, CANCEL and the messages button.
    Clear(kGrey);
    g_optMain->Draw(0);
    ASSERT_TRUE(g_video->SaveScreenshot());
    if (const char* keep = std::getenv("VQ_SHELL_DIALOGS_PICTURE"))
        std::filesystem::copy_file(m_folder.GetRoot() / "ScreenSave0.bmp", keep,
                                   std::filesystem::copy_options::overwrite_existing);
    for (int x : {62, 176, 290}) {
        EXPECT_EQ(At(left + x, top + 62), kLightBlue) << x;
        EXPECT_EQ(At(left + x, top + 189), kLightBlue) << x;
    }
    EXPECT_NE(At(left + 176, top + 61), kLightBlue) << "one pixel high";
    EXPECT_EQ(At(left + 300, top + 62), kPanelFace) << "the lines end at 290";
    const auto [headFrom, headTo] = ColourColumns(kWhite, left, top + 31, left + 352, top + 56);
    ASSERT_GT(headFrom, 0) << "the title's white pixels";
    EXPECT_NEAR((headFrom + headTo) / 2, left + 176, 3);
    // Seven row labels of 16 pixels from (62, 72), the value at 228 further right.
    for (int row = 0; row < CGameSettings::kRowCount; ++row)
        EXPECT_GT(CountColour(kLightBlue, left + 62, top + 72 + 16 * row, left + 200, top + 72 + 16 * (row + 1)), 5)
            << "label of row " << row;
    EXPECT_GT(CountColour(kLightBlue, left + 62 + 228, top + 72, left + 352, top + 88), 5) << "the speed shown";
    // Value texts beside the buttons, 22 right and 2 down: the picked one light blue, the others grey.
    for (int i = 0; i < 8; ++i) {
        const int y = top + 202 + 17 * i + 2;
        const uint32_t ink = i == 3 ? kLightBlue : kGrey;
        EXPECT_GT(CountColour(ink, left + 150, y, left + 330, y + 14), 3) << "value " << i;
    }
    EXPECT_EQ(At(left + 128 + 3, top + 202 + 3), kButtonFace) << "the first radio button's face";
    struct {
        CVQGenericButton* button;
        int x, y;
    } const buttons[] = {{settings->GetOkButton(), 196, 403},
                         {settings->GetCancelButton(), 88, 403},
                         {settings->GetMessagesButton(), 88, 374}};
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->GetPosition().x, left + b.x);
        EXPECT_EQ(b.button->GetPosition().y, top + b.y);
        EXPECT_EQ(At(left + b.x + 3, top + b.y + 12), kButtonFace);
    }
    // Asked 80 and 176 wide; drawn on the stock pictures of those widths.
    EXPECT_EQ(settings->GetOkButton()->GetRequestedWidth(), 80);
    EXPECT_EQ(settings->GetOkButton()->GetFrameWidth(), StockButtonWidth(80));
    EXPECT_EQ(settings->GetMessagesButton()->GetRequestedWidth(), 176);
    EXPECT_EQ(settings->GetMessagesButton()->GetFrameWidth(), StockButtonWidth(176));

    // OK where it is drawn: the record and config.vq take the speed, the menu shows again.
    ScriptClick(CPoint(left + 196 + 40, top + 403 + 12));
    EXPECT_EQ(g_optMain->GetSettings(), nullptr);
    EXPECT_EQ(m_settings.GetGameSpeed(), 3);
    EXPECT_EQ(StoredSetting(kSettingsGameSpeed), 3);

    // Quit: the question box opens, the menu closes, and the clock stays held by the box.
    ScriptClick(Centre(*g_optMain->GetButton(COptMain::kQuit)));
    EXPECT_EQ(g_optMain, nullptr);
    OfferToOptionsMenu(Tick().get());
    CQuestionBox* box = OpenQuestion();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTextKey(), "QUIT");
    EXPECT_FALSE(GameTimeMoves()) << "the box holds the game";

    // The box: the window ground, OK centred on a quarter of its width and CANCEL on three
    // quarters, bottoms 16 pixels above the box's; the header's text pixels inside.
    Clear(kGrey);
    box->Draw(0);
    const int bx = box->GetX(), by = box->GetY(), bw = box->GetWidth(), bh = box->GetHeight();
    EXPECT_EQ(At(bx + bw / 2, by + bh - 60), kWindowGround);
    EXPECT_EQ(At(bx - 3, by + bh / 2), kGrey) << "nothing beside the box";
    for (auto [button, centre] : {std::pair{box->GetOkButton(), bw / 4}, std::pair{box->GetCancelButton(), bw * 3 / 4}}) {
        const CPoint at = button->GetPosition();
        EXPECT_EQ(at.x, bx + centre - button->GetFrameWidth() / 2);
        EXPECT_EQ(at.y + button->GetFrameHeight(), by + bh - 16);
        EXPECT_EQ(At(at.x + 3, at.y + 12), kButtonFace);
    }
    int headerInk = 0;
    for (int y = by + 8; y < by + 40; ++y)
        for (int x = bx + 16; x < bx + bw - 16; ++x) headerInk += At(x, y) != kWindowGround;
    EXPECT_GT(headerInk, 20) << "the header's letters";

    // Enter waits for the buttons' delay, then answers 315 once.
    ScriptKey(SDLK_RETURN);
    EXPECT_EQ(g_scheduler.GetQueuedCount(), 0);
    EXPECT_EQ(OpenQuestion(), box);
    Wait(CPlayerInfoTimer::kTicksPerUnit);
    ScriptKey(SDLK_RETURN);
    ScriptKey(SDLK_RETURN);
    ASSERT_EQ(g_scheduler.GetQueuedCount(), 1);
    EXPECT_EQ(g_scheduler.Pop()->GetType(), _CVQEVT_QUESTIONBOX_OK_);
    EXPECT_EQ(OpenQuestion(), nullptr);
    g_interface->GetWindowList().DeleteAll();
    EXPECT_TRUE(GameTimeMoves()) << "the box gave the game back";
}

// CANCEL where it is drawn drops the change; Back closes the menu and restarts the clock.
TEST_F(ShellDialogsScreenTest, CancelDropsTheDialogsChangesAndBackClosesTheMenu) {
    MakePlayer();
    m_settings.SetRecordInt(kSettingsCounters, 0);
    g_gameClock->TryStart();
    m_player->OnButton(23);
    ASSERT_NE(g_optMain, nullptr);
    const int left = g_optMainLeft, top = g_optMainTop;
    ScriptClick(Centre(*g_optMain->GetButton(COptMain::kOptions)));
    CGameSettings* settings = g_optMain->GetSettings();
    ASSERT_NE(settings, nullptr);
    auto& counters = *static_cast<CSettingBtnEntry*>(settings->GetRow(CGameSettings::kCountersRow));
    g_optMain->Draw(0);
    ScriptClick(CPoint(left + 62 + 20, top + 72 + 16 + 8));  // the second row
    ASSERT_TRUE(counters.m_active);
    ScriptClick(CPoint(left + 128 + 8, top + 202 + 17 + 8));
    EXPECT_EQ(counters.GetGroup().GetSelectedId(), 1);
    ScriptClick(CPoint(left + 88 + 40, top + 403 + 12));  // CANCEL
    EXPECT_EQ(g_optMain->GetSettings(), nullptr);
    EXPECT_EQ(m_settings.GetRecordInt(kSettingsCounters), 0);
    EXPECT_FALSE(std::filesystem::exists(m_folder.GetRoot() / "config.vq"));
    // A click beside every button does nothing; Back closes.
    ScriptClick(CPoint(left + 10, top + 300));
    ASSERT_NE(g_optMain, nullptr);
    ScriptClick(Centre(*g_optMain->GetButton(COptMain::kBack)));
    EXPECT_EQ(g_optMain, nullptr);
    OfferToOptionsMenu(Tick().get());
    EXPECT_TRUE(GameTimeMoves());
}

// Tab opens the chat line in a network game; typed text and Return send it, and this machine's
// own copy comes back as a shown line at the top left, right of the side bar.
TEST_F(ShellDialogsScreenTest, TheChatLineTakesTypedTextAndTheLineIsShownAtTheTopLeft) {
    JoinNetworkGame(true);
    MakePlayer();
    ASSERT_NE(m_player->m_chatText, nullptr);
    ScriptKey(SDLK_TAB);
    ASSERT_TRUE(m_player->HasChatLine());
    CChat& chat = *m_player->m_chatLine;

    // The line's panel is darkened; the player buttons and the names beside them; the audience
    // buttons in one row on the panel's top.
    Clear(kGrey);
    chat.Draw(0);
    const CRect& panel = chat.GetPanel();
    EXPECT_EQ(panel.bottom, 768);
    const uint32_t darkened = At(panel.right - 2, panel.bottom - 2);
    EXPECT_NE(darkened, kGrey);
    EXPECT_LT(darkened & 0xFF, 128u) << "darker than the ground";
    EXPECT_EQ(At(panel.left - 3, panel.bottom - 2), kGrey) << "nothing left of the panel";
    for (int slot = 1; slot <= 2; ++slot) {
        const CVQBtn& button = *chat.GetPlayerButton(slot);
        const CPoint at = button.GetPosition();
        EXPECT_GT(CountColour(kWhite, at.x + 200, at.y, at.x + 320, at.y + button.GetFrameHeight()), 5)
            << "the name of slot " << slot;
    }
    int x = panel.left;
    for (int which = 0; which < CChat::kAudienceButtons; ++which) {
        const CVQGenericButton& button = *chat.GetAudienceButton(which);
        EXPECT_EQ(button.GetPosition().x, x) << which;
        EXPECT_EQ(button.GetPosition().y, panel.top + 4) << which;
        x += button.GetFrameWidth();
    }
    // A click on the drawn "all" button marks both others.
    ScriptClick(Centre(*chat.GetAudienceButton(CChat::kAll)));
    EXPECT_EQ(g_chatRecipients[1], 1);
    EXPECT_EQ(g_chatRecipients[2], 1);
    EXPECT_EQ(g_chatAudience, kChatAll);
    // Only this machine's own copy is checked here: the others leave through the network.
    ScriptClick(Centre(*chat.GetAudienceButton(CChat::kNone)));
    EXPECT_EQ(g_chatRecipients[1], 0);

    ScriptText("hello");
    EXPECT_EQ(chat.GetText(), "hello");
    ScriptKey(SDLK_RETURN);
    EXPECT_FALSE(m_player->HasChatLine()) << "sent and closed";
    RunQueuedForPlayer();
    const CList<CChatText*>& lines = m_player->m_chatText->GetLines();
    ASSERT_EQ(lines.GetCount(), 1);
    EXPECT_EQ(lines.GetHeadNode()->value->GetText(), std::string("Me (") + g_text.Lookup("TCHAT_CUSTOM") + "):hello");

    // Drawn in white from y = 2f + 30, right of the flag, 264 pixels in while the side bar shows.
    CFont* font = GetWidgetFont("eurostilecond20bold.bmp");
    const int f = font->GetCellHeight();
    Clear(kGrey);
    m_player->m_chatText->Draw(0);
    const int top = 2 * f + 30;
    const int left = m_player->IsMapVisible() ? CChatShowText::kSideBarLeft : 0;
    const auto [from, to] = ColourColumns(kWhite, 0, top, 1024, top + f);
    ASSERT_GT(from, 0) << "the line's white pixels";
    const CSprite* flag = lines.GetHeadNode()->value->GetFlag();
    const int flagWidth = flag ? flag->GetFrameWidth() : 0;
    EXPECT_GE(from, left + flagWidth + 2);
    EXPECT_LT(from, left + flagWidth + 12);
    EXPECT_EQ(CountColour(kWhite, 0, 0, 1024, top), 0) << "nothing above the first row";
    EXPECT_EQ(CountColour(kWhite, 0, top + f, 1024, top + 3 * f), 0) << "one row only";
}

// The pause text: single-player "PAUSED" right-aligned to end at x = 780, y = 50, white with a
// black shadow; a network pause's countdown centred on (1024 - 256) / 2 at y = 46.
TEST_F(ShellDialogsScreenTest, ThePauseTextStandsWhereTheLayoutPutsIt) {
    MakePlayer();
    CVQPauseHandler& pause = m_player->GetPauseHandler();
    Clear(kGrey);
    pause.Draw(0);
    EXPECT_EQ(CountColour(kWhite, 0, 0, 1024, 100), 0) << "nothing while not paused";

    auto request = MakePauseEvent(_CVQEVT_PAUSE_, 0);
    pause.HandleEvent(request.get());
    ASSERT_TRUE(pause.IsPaused());
    Clear(kGrey);
    pause.Draw(0);
    const auto [from, to] = ColourColumns(kWhite, 0, 50, 1024, 70);
    ASSERT_GT(from, 0);
    EXPECT_LE(to, 780);
    EXPECT_GE(to, 770) << "right-aligned on 780";
    EXPECT_GT(CountColour(kBlack, from, 50, to + 3, 72), 5) << "the shadow";
    EXPECT_EQ(CountColour(kWhite, 0, 0, 1024, 49), 0);

    // The second request lifts it; nothing is drawn.
    auto again = MakePauseEvent(_CVQEVT_PAUSE_, 0);
    pause.HandleEvent(again.get());
    RunQueuedForPlayer();
    EXPECT_FALSE(pause.IsPaused());
    Clear(kGrey);
    pause.Draw(0);
    EXPECT_EQ(CountColour(kWhite, 0, 0, 1024, 100), 0);
}

TEST_F(ShellDialogsScreenTest, ANetworkPauseShowsItsCountdownCentredAboveTheMap) {
    JoinNetworkGame(false);
    MakePlayer();
    CVQPauseHandler& pause = m_player->GetPauseHandler();
    auto request = MakePauseEvent(_CVQEVT_PAUSE_, 1);
    pause.HandleEvent(request.get());
    ASSERT_TRUE(pause.IsStarting());
    ASSERT_NE(pause.GetCountdown(), nullptr);
    Clear(kGrey);
    pause.Draw(0);
    const auto [from, to] = ColourColumns(kWhite, 0, 46, 1024, 66);
    ASSERT_GT(from, 0);
    EXPECT_NEAR((from + to) / 2, (1024 - 256) / 2, 3);
    EXPECT_EQ(CountColour(kWhite, 700, 50, 1024, 70), 0) << "the pause text waits";
}

// The host's lag window: the header centred, one row per lagging player with its red mark
// ending at x + 140, and three buttons centred from the bottom up; continue closes it.
TEST_F(ShellDialogsScreenTest, TheLagWindowListsItsPlayersAndItsButtonsTakeClicksWhereDrawn) {
    JoinNetworkGame(true);
    MakePlayer();
    m_peer.m_playerCount = 5;
    for (int i = 3; i < 5; ++i) {
        m_peer.m_slots[i].playerNumber = i;
        m_peer.m_slots[i].country = kSdCountry;
    }
    m_peer.m_slots[1].lag = 12000;
    m_peer.m_slots[2].lag = 100;
    auto* window = new CLagMessage();  // the window list owns it
    window->Fill();
    window->m_active = 1;
    ASSERT_EQ(window->GetLaggingCount(), 1);
    EXPECT_EQ(window->GetWidth(), 288) << "300 wide, in whole 16-pixel tiles";
    Clear(kGrey);
    window->Draw(0);
    const int wx = window->GetX(), wy = window->GetY(), ww = window->GetWidth(), wh = window->GetHeight();
    EXPECT_EQ(At(wx + 6, wy + wh / 2), kWindowGround);
    EXPECT_EQ(At(wx - 3, wy + wh / 2), kGrey);
    const auto [headFrom, headTo] = ColourColumns(kWhite, wx, wy + 8, wx + ww, wy + 30);
    ASSERT_GT(headFrom, 0) << "the header";
    EXPECT_NEAR((headFrom + headTo) / 2, wx + ww / 2, 3);
    // The row at (20, 34): "!!!!!!" in red ending at 140, the name in light blue from 56.
    const int rowX = wx + 20, rowY = wy + 34;
    const auto [markFrom, markTo] = ColourColumns(RgbOf(255, 0, 0), rowX, rowY, rowX + 200, rowY + 20);
    ASSERT_GT(markFrom, 0) << "the red mark";
    EXPECT_LE(markTo, rowX + 140);
    EXPECT_GE(markTo, rowX + 134);
    EXPECT_GT(CountColour(kLightBlue, rowX + 56, rowY, rowX + 260, rowY + 40), 5) << "the name";
    // Buttons, from the bottom: save and quit 16 above the bottom, drop 16 above it, continue
    // 16 above that; each centred.
    CVQGenericButton* save = window->GetSaveButton();
    CVQGenericButton* drop = window->GetDropButton();
    CVQGenericButton* next = window->GetContinueButton();
    EXPECT_EQ(save->GetPosition().y + save->GetFrameHeight(), wy + wh - 16);
    EXPECT_EQ(drop->GetPosition().y + drop->GetFrameHeight(), save->GetPosition().y - 16);
    EXPECT_EQ(next->GetPosition().y + next->GetFrameHeight(), drop->GetPosition().y - 16);
    for (CVQGenericButton* button : {save, drop, next}) {
        EXPECT_EQ(button->GetPosition().x, wx + (ww - button->GetFrameWidth()) / 2);
        EXPECT_NE(At(button->GetPosition().x + 3, button->GetPosition().y + 12), kWindowGround);
    }
    EXPECT_EQ(At(next->GetPosition().x + 3, next->GetPosition().y + 12), kButtonFace);
    EXPECT_TRUE(drop->IsDisabled()) << "the host waits before it may drop";
    // Drop is not taken before the wait; continue where it is drawn closes the window.
    ScriptClick(Centre(*drop));
    EXPECT_EQ(m_peer.m_slots[1].left, 0);
    ScriptClick(Centre(*next));
    bool open = false;
    for (auto* node = g_interface->GetWindowList().GetHeadNode(); node; node = node->next)
        open |= !node->removed && node->value == window;
    EXPECT_FALSE(open);
    EXPECT_EQ(m_peer.m_slots[1].lag, 0) << "the listed player's silence is forgotten";
}

// However few the players, the lag window's three buttons, stacked from its bottom, stand below
// its header and the listed player's mark and name: the window grows to hold them, in whole
// tiles, and is never lower than sixteen rows a player and 106 (cut down to whole tiles).
TEST_F(ShellDialogsScreenTest, TheLagWindowsButtonsStandBelowItsHeaderAndNames) {
    JoinNetworkGame(true);
    MakePlayer();
    for (int slots : {2, 3, 4, 6, 12}) {
        m_peer.m_playerCount = slots;
        for (int i = 1; i < slots; ++i) {
            SPlayerSlot& slot = m_peer.m_slots[i];
            slot.playerNumber = i;
            slot.name = i == 1 ? "Anna" : "Bert";
            slot.hasName = true;
            slot.country = kSdCountry;
            slot.lag = i == 1 ? 12000 : 0;
        }
        auto* window = new CLagMessage();  // the window list owns it
        window->Fill();
        window->m_active = 1;
        ASSERT_EQ(window->GetLaggingCount(), 1) << slots;
        Clear(kGrey);
        window->Draw(0);
        const int wx = window->GetX(), wy = window->GetY(), ww = window->GetWidth(), wh = window->GetHeight();
        EXPECT_EQ(wh % 16, 0) << slots;
        EXPECT_GE(wh, (slots * 16 + 106) / 16 * 16) << slots;
        // The header, the mark ending at x + 140 of the row at (20, 34), the name a line below.
        const auto [headFrom, headTo] = ColourColumns(kWhite, wx, wy + 8, wx + ww, wy + 30);
        EXPECT_GT(headTo - headFrom, 120) << slots << ": the header shows whole";
        EXPECT_GT(CountColour(RgbOf(255, 0, 0), wx + 20, wy + 34, wx + 160, wy + 48), 5) << slots << ": the mark";
        EXPECT_GT(CountColour(kLightBlue, wx + 76, wy + 48, wx + 200, wy + 64), 5) << slots << ": the name";
        CVQGenericButton* next = window->GetContinueButton();
        const int listBottom = wy + 34 + std::max(slots * 16 - 16, 32);
        EXPECT_GE(next->GetPosition().y, listBottom) << slots << ": the top button below the list";
        EXPECT_EQ(window->GetSaveButton()->GetPosition().y + window->GetSaveButton()->GetFrameHeight(), wy + wh - 16)
            << slots;
        g_interface->GetWindowList().DeleteAll();
    }
}

// Two question boxes at once hold the game until the second is answered; each answers with a
// click on its buttons where they are drawn, the first with yes (315), the second with no (316).
TEST_F(ShellDialogsScreenTest, TwoQuestionBoxesHoldTheGameUntilBothAreAnsweredByClicks) {
    MakePlayer();
    m_settings.SetMessageBoxDelay(1);
    g_gameClock->TryStart();
    ASSERT_TRUE(GameTimeMoves());
    OpenQuestionBox("QUIT");
    CQuestionBox* first = OpenQuestion();
    OpenQuestionBox("QUITHOST");
    CQuestionBox* second = nullptr;
    for (auto* node = g_interface->GetWindowList().GetHeadNode(); node; node = node->next)
        if (auto* box = dynamic_cast<CQuestionBox*>(node->value); box && box != first) second = box;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(GameTimeMoves());
    Wait(CPlayerInfoTimer::kTicksPerUnit);
    struct {
        CQuestionBox* box;
        bool yes;
        uint16_t answer;
        bool timeMovesAfter;
    } const steps[] = {{second, false, _CVQEVT_QUESTIONBOX_CANCEL_, false}, {first, true, _CVQEVT_QUESTIONBOX_OK_, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.box->GetTextKey());
        // Drawn in list order, the topmost last, where its buttons then take the click.
        Clear(kGrey);
        g_interface->GetWindowList().Draw(0);
        CVQGenericButton* button = step.yes ? step.box->GetOkButton() : step.box->GetCancelButton();
        EXPECT_EQ(At(button->GetPosition().x + 3, button->GetPosition().y + 12), kButtonFace);
        ScriptClick(Centre(*button));
        ASSERT_EQ(g_scheduler.GetQueuedCount(), 1);
        EXPECT_EQ(g_scheduler.Pop()->GetType(), step.answer);
        EXPECT_EQ(GameTimeMoves(), step.timeMovesAfter);
    }
}

// The settings dialog's messages button opens the message settings page over the menu's
// background; the page's CANCEL brings the dialog back.
TEST_F(ShellDialogsScreenTest, TheMessagesButtonOpensTheMessagePageAndItsCancelReturns) {
    MakePlayer();
    m_player->OnButton(23);
    ASSERT_NE(g_optMain, nullptr);
    const int left = g_optMainLeft, top = g_optMainTop;
    ScriptClick(Centre(*g_optMain->GetButton(COptMain::kOptions)));
    CGameSettings* settings = g_optMain->GetSettings();
    ASSERT_NE(settings, nullptr);
    g_optMain->Draw(0);
    ScriptClick(CPoint(left + 88 + 80, top + 374 + 12));
    ASSERT_TRUE(settings->IsMessagePageOpen());
    Clear(kGrey);
    g_optMain->Draw(0);
    // The page's header in white, centred 24 pixels below the background's top; the dialog's
    // own light-blue lines are gone.
    const auto [from, to] = ColourColumns(kWhite, left, top + 24, left + 352, top + 50);
    ASSERT_GT(from, 0);
    EXPECT_NEAR((from + to) / 2, left + 176, 3);
    EXPECT_NE(At(left + 176, top + 62), kLightBlue);
    CVQGenericButton* cancel = g_messageHandler.GetButton(CMessageHandler::kCancel);
    ASSERT_NE(cancel, nullptr);
    ScriptClick(Centre(*cancel));
    ASSERT_NE(g_optMain, nullptr) << "the page's CANCEL closes the page, not the menu";
    ASSERT_EQ(g_optMain->GetSettings(), settings) << "the dialog stays open";
    EXPECT_FALSE(settings->IsMessagePageOpen());
    Clear(kGrey);
    g_optMain->Draw(0);
    EXPECT_EQ(At(left + 176, top + 62), kLightBlue);
}

}  // namespace
