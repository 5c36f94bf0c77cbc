// Message boxes: their size from the text, closing by OK or by time, the stacked text lists of
// the nice box and its button delay, pausing the game, interface windows' buttons, and the
// country lists of message texts.
#include "engine/widgets/NiceMsgBox.h"

#include "WidgetTestSupport.h"
#include "core/GameClock.h"
#include "country/Country.h"
#include "engine/draw/Font.h"
#include "engine/draw/Palette.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "events/net/Network.h"
#include "persistence/Game.h"
#include "shell/CheatSwitches.h"
#include "shell/Console.h"
#include "shell/MessageKinds.h"
#include "shell/PlayerInfoTimer.h"
#include "shell/Settings.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks message boxes from their making to their closing. A box puts itself into the interface's
// window list when it is built and leaves it when it is destroyed, so tests can close one by
// deleting it, by a click sent through the list, or by deleting the interface. The nice boxes take
// their texts first and get their size and picture from Layout afterwards. Pausing runs through
// shared globals for the game, the network, the player and the message kinds, which a test has to
// set before it builds a box.
constexpr uint32_t kTextGrey = 0xE0E0E0;  // "%777"

class NiceMsgBoxTest : public CWidgetTest {
protected:
    // Tests put their own objects into these globals and leave them there. Each is deleted and set
    // to null, so that the next test starts without it, and the base class cleans up last.
    void TearDown() override {
        delete g_game;
        g_game = nullptr;
        delete g_network;
        g_network = nullptr;
        delete g_peer;
        g_peer = nullptr;
        delete g_console;
        g_console = nullptr;
        delete g_settings;
        g_settings = nullptr;
        // Some tests change the pause flags in the shared table of message kinds, which would
        // otherwise carry over into later tests.
        ResetMessageKinds();
        for (CVQCountry*& country : g_countries) {
            delete country;
            country = nullptr;
        }
        CWidgetTest::TearDown();
    }
    // Counts the pixels of exactly this colour over the full width, from top up to but not
    // including bottom. A bottom past the picture's height would read outside it.
    static int CountInk(CImage* picture, int top, int bottom, uint32_t colour) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < picture->GetWidth(); ++x)
                if (Rgb(picture, x, y) == colour) ++n;
        return n;
    }
    // Reads the full texts, not the ones cut for display. The cast holds only for lists whose rows
    // are all text rows.
    static std::vector<std::string> ListTexts(const CNewListBox& list) {
        std::vector<std::string> texts;
        for (auto* node = list.GetHeadNode(); node; node = node->next)
            texts.push_back(static_cast<CNewListBoxString*>(node->value)->GetFullText());
        return texts;
    }
};

TEST_F(NiceMsgBoxTest, APlainBoxIsSizedByItsText) {
    struct Case {
        const char* name;
        const char* text;
        int width, height;
        int textTop;  // -1: the small form
    };
    // Measured from the font, so the expected width follows it. The blank at the end is part of
    // the width.
    const int helloWidth = g_font14.GetTextWidth("Hello ");
    // Box sizes are multiples of 16, and the division rounds down: a text 30 wide would give (30 +
    // 64) / 16 * 16 = 80. A single line without a blank at its end already gets the large form,
    // 352 wide.
    const Case cases[] = {
        {"empty", "", 64, 64, -1},
        {"one line", "Hello there", 352, 96, 38},
        {"one line ending in a blank counts none", "Hello ", (helloWidth + 64) / 16 * 16, 64, -1},
        {"two lines", "Hello\nthere", 352, 112, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = new CMessageBox(c.text, 0);
        EXPECT_EQ(box->GetWidth(), c.width);
        EXPECT_EQ(box->GetHeight(), c.height);
        EXPECT_EQ(g_openMessageBoxes, 1);
        EXPECT_EQ(g_interface->GetWindowList().GetTailNode()->value, box);
        CImage* picture = box->GetPicture();
        // In the large form the text is grey and nothing of that colour stands above textTop. The
        // small form has white text between rows 16 and 30. For the empty text there is no ink to
        // look for.
        if (c.textTop >= 0) {
            EXPECT_EQ(CountInk(picture, 0, c.textTop, kTextGrey), 0);
            EXPECT_GT(CountInk(picture, c.textTop, c.textTop + 14, kTextGrey), 0);
        } else if (*c.text) {
            EXPECT_GT(CountInk(picture, 16, 30, 0xFFFFFF), 0);
            EXPECT_EQ(CountInk(picture, 30, c.height, 0xFFFFFF), 0);
        }
        // Deleting the box is enough to close it: its destructor lowers the count and takes it off
        // the window list.
        delete box;
        EXPECT_EQ(g_openMessageBoxes, 0);
        EXPECT_TRUE(g_interface->GetWindowList().IsEmpty());
    }
}

TEST_F(NiceMsgBoxTest, PlainBoxesCloseAfterTheirTime) {
    struct Case {
        bool header;
        int units;
        int ticks;
    };
    // One unit of time is 70 ticks: 10 units give 700. The box built without a header gets 666
    // units, which is 46,620 ticks.
    for (const Case& c : {Case{false, 0, 666 * 70}, Case{true, 10, 700}}) {
        SCOPED_TRACE(c.ticks);
        auto box = c.header ? std::make_unique<CMessageBox>("Head", "Text", c.units)
                            : std::make_unique<CMessageBox>("Text", 0);
        EXPECT_EQ(box->GetTimer()->GetExpiry(), Now() + c.ticks);
        // One tick before the expiry the box still answers 0. The 1 on the next tick asks for
        // closing, but the box does not delete itself, so the unique_ptr may still own it.
        Wait(c.ticks - 1);
        EXPECT_EQ(SendTick(*box), 0);
        Wait(1);
        EXPECT_EQ(SendTick(*box), 1);
    }
}

TEST_F(NiceMsgBoxTest, AClickOnOkClosesTheBoxThroughTheWindowList) {
    // The pointer is not kept, because the window list holds the box and will delete it.
    new CMessageBox("Press OK", 0);
    CVQObjectList& windows = g_interface->GetWindowList();
    auto* box = static_cast<CMessageBox*>(windows.GetHeadNode()->value);
    box->Draw(0);  // puts OK where it takes clicks
    const CPoint ok = box->GetOKButton()->GetPosition();
    // OK is centred across the box, with its bottom edge 8 pixels above the box's own.
    EXPECT_EQ(ok.x, box->GetX() + box->GetWidth() / 2 - box->GetOKButton()->GetFrameWidth() / 2);
    EXPECT_EQ(ok.y, box->GetY() + box->GetHeight() - box->GetOKButton()->GetFrameHeight() - 8);
    const int x = ok.x + 4;
    const int y = ok.y + 4;
    // The mouse position and button globals are kept in step with the events sent, as they would
    // be with a real mouse.
    g_mousePos = CPoint(x, y);
    g_leftButtonDown = 1;
    EXPECT_EQ(windows.DispatchEvent(Input(_CVQEVT_MOUSELBDOWN_, x, y).get()), 3);
    // The press alone does not close the box; that waits for the release over the same button.
    EXPECT_EQ(windows.GetCount(), 1);
    g_leftButtonDown = 0;
    EXPECT_EQ(windows.DispatchEvent(Input(_CVQEVT_MOUSELBUP_, x, y).get()), 3);
    // The list has deleted the box by now, so neither it nor its OK button may be touched from
    // here on. The click point was copied earlier for use in the release.
    EXPECT_TRUE(windows.IsEmpty());
    EXPECT_EQ(g_openMessageBoxes, 0);
}

TEST_F(NiceMsgBoxTest, DeletingTheInterfaceDeletesItsOpenBoxes) {
    new CMessageBox("One", 0);
    new CNiceMsgBoxBase(0, true);
    new CNiceMsgBoxBase(0, false);
    EXPECT_EQ(g_interface->GetWindowList().GetCount(), 3);
    // No box is deleted by hand here: the interface deletes those still in its window list. The
    // global is cleared afterwards so that nothing uses the dead interface.
    delete g_interface;
    g_interface = nullptr;
    EXPECT_EQ(g_openMessageBoxes, 0);
}

TEST_F(NiceMsgBoxTest, TextsSplitAtSemicolonsIntoTheFirstSevenLists) {
    // A box on the stack joins the window list too. It is destroyed at the end of the test, before
    // TearDown runs.
    CNiceMsgBoxBase box(0, true);
    box.SetTexts("head;one;two;three;four;five;six;seven;eight");
    // Nine parts go in and the last two are dropped. Lists 3 and 5 turn their text into capitals,
    // and list 7 gets no part.
    const std::vector<std::vector<std::string>> expected = {{"head"}, {"one"},  {"two"}, {"THREE"},
                                                            {"four"}, {"FIVE"}, {"six"}, {}};
    for (int i = 0; i < CNiceMsgBoxBase::kListCount; ++i)
        EXPECT_EQ(ListTexts(*box.GetTextList(i)), expected[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(g_interface->GetWindowList().GetHeadNode()->value, &box);
    // A part too long for the work buffer is cut, never overrun.
    CNiceMsgBoxBase big(0, false);
    big.SetTexts((std::string(20000, 'x') + ";tail").c_str());
    // The long part has no blank to break at and still gives one row. The part after it has to
    // arrive whole, so the cut must not lose the place in the text.
    ASSERT_EQ(big.GetTextList(0)->GetCount(), 1);
    EXPECT_EQ(ListTexts(*big.GetTextList(1)), std::vector<std::string>{"tail"});
}

TEST_F(NiceMsgBoxTest, LayoutSizesTheBoxToItsListsUpToTheCap) {
    CNiceMsgBoxBase box(0, true);
    box.SetTexts("head;one;two;three;four;five;six");
    box.Layout();
    // 86, list 1 a row of 20 and 5, lists 2 to 6 a row of 14 and 5 each, list 7 5.
    EXPECT_EQ(box.GetWidth(), 320);
    // The sum is 86 + 25 + 95 + 5 = 211, rounded down to a multiple of 16: 208.
    EXPECT_EQ(box.GetHeight(), (86 + 25 + 5 * 19 + 5) / 16 * 16);
    CNewListBox* first = box.GetTextList(0);
    EXPECT_EQ(first->GetX(), 80);
    EXPECT_EQ(first->GetY(), 17);
    // List 0 has one row of 14 and a gap of 5 below it, so the next list starts 19 further down.
    EXPECT_EQ(box.GetTextList(1)->GetY(), 17 + 19);
    // The lists draw into the box's picture and not onto the screen, which is why the ink of the
    // first list can be counted there.
    EXPECT_EQ(first->GetTargetImage(), box.GetPicture());
    EXPECT_GT(CountInk(box.GetPicture(), 17, 31, RgbOf(208, 232, 248)), 0);

    CNiceMsgBoxBase tall(0, true);
    std::string lines;
    for (int i = 0; i < 60; ++i) lines += "line\n";
    // The two leading semicolons leave lists 0 and 1 empty and put all the lines into list 2.
    // Sixty rows of 14 are 840 pixels, more than the cap of 736.
    tall.SetTexts((";;" + lines).c_str());
    tall.Layout();
    EXPECT_EQ(tall.GetHeight(), 736);
}

TEST_F(NiceMsgBoxTest, APictureStandsCentredAboveTheLists) {
    CNiceMsgBoxBase box(0, true);
    box.SetPicturePath(kUnknownPicturePath);
    box.Layout();
    // A second copy of the picture is loaded to learn its size and colours apart from the box.
    CImage picture(kUnknownPicturePath, kLoadNormal, 0, false);
    const int height = picture.GetHeight();
    // The pixel read below is in row 32, so the picture must be taller than that.
    ASSERT_GT(height, 32);
    // An empty list still takes its gap of 5, which makes 7 * 5 for lists 1 to 7.
    EXPECT_EQ(box.GetHeight(), (height + 86 + 7 * 5) / 16 * 16);
    EXPECT_EQ(box.GetTextList(0)->GetY(), height + 17);
    const SDL_Color c = picture.GetSurface()->format->palette->colors[picture.GetPixel(23, 32)];
    // The picture's left edge is 23 left of the box's middle at 160 and its top is at 16. Pixel
    // (23, 32) of the picture is therefore pixel (160, 48) of the box.
    EXPECT_EQ(Rgb(box.GetPicture(), 160 - 23 + 23, 16 + 32), RgbOf(c.r, c.g, c.b));
}

TEST_F(NiceMsgBoxTest, ShieldsOfTheCountryStandInBothTopCorners) {
    CNiceMsgBoxBase box(3, true);
    box.Layout();
    CSprite* shield = box.GetShield();
    // Stops here when there is no shield, because the lines below use it.
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->GetImage()->GetName(), "gfx\\map\\shields\\shield_GER.bmp");
    EXPECT_EQ(shield->GetFrameCount(), 4);
    // The shield's pixels are indexes into this shared palette, so the expected colour is looked
    // up there below.
    EXPECT_EQ(shield->GetImage()->GetPalette(), GetPalette("shield palette.bmp"));
    // The middle of the shield's first frame, in both corners.
    const int cx = shield->GetFrameWidth() / 2;
    const int cy = shield->GetFrameHeight() / 2;
    const CPalette::SColour c =
        GetPalette("shield palette.bmp")->GetColour(static_cast<int>(shield->GetImage()->GetPixel(cx, cy)));
    EXPECT_EQ(Rgb(box.GetPicture(), 12 + cx, 14 + cy), RgbOf(c.red, c.green, c.blue));
    EXPECT_EQ(Rgb(box.GetPicture(), 254 + cx, 14 + cy), RgbOf(c.red, c.green, c.blue));
}

TEST_F(NiceMsgBoxTest, TheButtonDelayMakesTheBoxReadyLater) {
    // With no settings object there is no delay, and the box is ready as soon as it is laid out.
    CNiceMsgBoxBase quick(0, true);
    quick.Layout();
    EXPECT_TRUE(quick.IsReady());
    g_settings = new CSettings;
    // The delay is in units of 70 ticks, so 3 means 210. It is set before the second box is built.
    g_settings->SetMessageBoxDelay(3);
    CNiceMsgBoxBase slow(0, true);
    slow.Layout();
    EXPECT_FALSE(slow.IsReady());
    // At 209 ticks the box is still waiting; the one tick that follows completes the 210.
    Wait(209);
    EXPECT_FALSE(slow.IsReady());
    Wait(1);
    EXPECT_TRUE(slow.IsReady());
}

TEST_F(NiceMsgBoxTest, TheFourthListCanBeCapitalisedAndListsReplaced) {
    CNiceMsgBoxBase box(0, true);
    // Four empty parts come first, so the text lands in list 4. It stays in small letters until
    // UppercaseList4 is called.
    box.SetTexts(";;;;small words");
    box.UppercaseList4();
    EXPECT_EQ(ListTexts(*box.GetTextList(4)), std::vector<std::string>{"SMALL WORDS"});
    // The new list is centred and takes the given font and height, and its width of 288 is the
    // box's 320 less 32.
    box.ReplaceTextList(2, &g_font20Bold, 0, 400);
    EXPECT_EQ(box.GetTextList(2)->GetWidth(), 288);
    EXPECT_EQ(box.GetTextList(2)->GetHeight(), 400);
    EXPECT_EQ(box.GetTextList(2)->GetFont(), &g_font20Bold);
    EXPECT_TRUE(box.GetTextList(2)->IsCentred());
}

TEST_F(NiceMsgBoxTest, PauseBoxesPauseOnlyAStartedGameOfOnePlayer) {
    struct Case {
        const char* name;
        bool game, started;
        int players;  // 0: no network object
        bool kindPauses, handsOff, player;
        bool pauses;
    };
    // The first case meets every condition. The ones expected not to pause each break one of them,
    // except that a network game of one player still counts as playing alone.
    const Case cases[] = {
        {"single player", true, true, 0, true, false, true, true},
        {"a network game of one player", true, true, 1, true, false, true, true},
        {"a network game of two players", true, true, 2, true, false, true, false},
        {"a kind that does not pause", true, true, 0, false, false, true, false},
        {"hands-off mode", true, true, 0, true, true, true, false},
        {"a game not started", true, false, 0, true, false, true, false},
        {"no game", false, false, 0, true, false, true, false},
        {"no player", true, true, 0, true, false, false, false},
    };
    // Two kinds with opposite flags, so each case picks pausing or not by the kind it builds the
    // box with.
    g_messageKinds[2].pause = 1;
    g_messageKinds[1].pause = 0;
    CCommandPlayer player(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each turn replaces the globals of the turn before, and TearDown frees the last ones.
        delete g_game;
        g_game = c.game ? new CVQGame("g.vqg", 1) : nullptr;
        if (g_game) g_game->m_started = c.started;
        delete g_network;
        delete g_peer;
        g_network = c.players ? new CNetwork : nullptr;
        g_peer = c.players ? new CPeer2Peer : nullptr;
        if (g_peer) {
            g_peer->m_networkGame = 1;
            g_peer->m_playerCount = c.players;
        }
        delete g_console;
        g_console = new CConsole;
        g_cheatHandsOff = c.handsOff ? 1 : 0;
        g_player = c.player ? &player : nullptr;
        // The player is shared by all cases, so its count and state are set back by hand.
        player.m_pauseCount = 0;
        player.m_paused = 0;
        {
            // The inner block ends the box's life before the checks after it, which test what its
            // destructor does.
            CNiceMsgBoxBasePause box(c.kindPauses ? 2 : 1, 0);
            EXPECT_EQ(box.HasPaused(), c.pauses);
            EXPECT_EQ(player.m_pauseCount, c.pauses ? 1 : 0);
            EXPECT_EQ(player.IsPaused(), c.pauses);
        }
        // A box that did not pause must not resume either, or the count would fall below 0.
        EXPECT_EQ(player.m_pauseCount, 0);
        EXPECT_FALSE(player.IsPaused());
    }
    // TearDown above does not touch this flag, so it is put back here.
    g_cheatHandsOff = 0;
    // A kind outside the table never pauses.
    g_player = &player;
    delete g_network;
    delete g_peer;
    g_network = nullptr;
    g_peer = nullptr;
    // The table's size is the first index past its end, so the kind has to be checked before the
    // table is read.
    CNiceMsgBoxBasePause outside(kMessageKindCount, 0);
    EXPECT_FALSE(outside.HasPaused());
}

TEST_F(NiceMsgBoxTest, NestedPauseBoxesResumeWhenTheLastOneCloses) {
    g_messageKinds[0].pause = 1;
    g_game = new CVQGame("g.vqg", 1);
    g_game->m_started = 1;
    CCommandPlayer player(1);
    g_player = &player;
    // Each box adds one to the player's count, and the player stays paused as long as the count is
    // above 0.
    auto first = std::make_unique<CNiceMsgBoxBasePause>(0, 0);
    auto second = std::make_unique<CNiceMsgBoxBasePause>(0, 0);
    EXPECT_EQ(player.m_pauseCount, 2);
    // The box opened first is closed first: the count does not depend on closing in reverse order.
    first.reset();
    EXPECT_EQ(player.m_pauseCount, 1);
    EXPECT_TRUE(player.IsPaused());
    second.reset();
    EXPECT_EQ(player.m_pauseCount, 0);
    EXPECT_FALSE(player.IsPaused());
    // The pause boxes go to the start of the window list.
    CNiceMsgBoxBase top(0, true);
    CNiceMsgBoxBasePause under(0, 0);
    // The pause box was built later, yet it stands before the other one in the list.
    EXPECT_EQ(g_interface->GetWindowList().GetHeadNode()->value, &under);
}

TEST_F(NiceMsgBoxTest, GameTimeRunsAgainWhenAPauseBoxClosesAfterTheClockWasStarted) {
    g_messageKinds[0].pause = 1;
    g_game = new CVQGame("g.vqg", 1);
    g_game->m_started = 1;
    g_sessionReady = 1;
    CCommandPlayer player(1);
    g_player = &player;
    auto timer = std::make_unique<CManualTimer>();
    // The pointer is taken before the timer is moved into the clock. It is a plain view of the
    // timer and must not be used once the clock is stopped.
    CManualTimer* ticks = timer.get();
    ASSERT_TRUE(CGameClock::Start(CGameClock::kPeriodMs, std::move(timer)));
    auto box = std::make_unique<CNiceMsgBoxBasePause>(0, 0);
    ASSERT_TRUE(box->HasPaused());
    // The clock is started while the box is already open, so the pause has to hold for a clock
    // that was not running when it began.
    g_gameClock->TryStart();
    g_gameClock->Step();
    const int before = g_gameClock->GetGameTicks();
    ticks->FireTimes(3);
    EXPECT_EQ(g_gameClock->GetGameTicks(), before) << "no game time while the box is open";
    box.reset();
    // The clock takes a step after the box has closed and before the timer fires again. The three
    // firings then count as three game ticks.
    g_gameClock->Step();
    ticks->FireTimes(3);
    EXPECT_TRUE(g_gameClock->IsRunning());
    EXPECT_EQ(g_gameClock->GetGameTicks(), before + 3) << "game time runs once the box is closed";
    CGameClock::Stop();
    g_sessionReady = 0;
}

// A window with two buttons whose second is disabled.
class CTwoButtonWindow : public CInterfaceWindow {
public:
    CTwoButtonWindow() : CInterfaceWindow(0, true) {}
    int OnButton(int id) override {
        // Keeps the id so that a test can see which button got through. The ids start at 1, so 0
        // stands for none.
        pressed = id;
        // An answer of 7 differs from the 3 of a merely swallowed event, so a test can tell that
        // the window passes this method's answer on.
        return 7;
    }
    bool IsButtonDisabled(int id) override { return id == 2; }
    const char* GetButtonRollOverText(int id) override { return id == 1 ? "first" : nullptr; }
    int pressed = 0;
};

TEST_F(NiceMsgBoxTest, InterfaceWindowsRouteClicksOfTheirEnabledButtonsById) {
    CTwoButtonWindow window;
    window.Layout();
    auto* first = new CVQBtn("gfx\\interface\\btn_pil_up.bmp", 1);
    auto* second = new CVQBtn("gfx\\interface\\btn_pil_down.bmp", 2);
    // Button places are relative to the window, while the mouse events below need screen points,
    // hence the window's x and y added there.
    first->SetPosition(20, 60);
    second->SetPosition(60, 60);
    window.AddButton(first);
    window.AddButton(second);
    // Each button counts with its height of 16 and a gap of 4: 40 for two, and 160 with the margin
    // of 120.
    EXPECT_EQ(window.GetButtonsHeight(), 2 * (16 + 4));
    EXPECT_EQ(window.GetButtonsHeightWithMargin(), 2 * (16 + 4) + 120);
    const int x = window.GetX();
    const int y = window.GetY();
    EXPECT_EQ(Press(window, x + 25, y + 65), 3);
    // The release, not the press, calls OnButton, and its 7 becomes the window's answer.
    EXPECT_EQ(Release(window, x + 25, y + 65), 7);
    EXPECT_EQ(window.pressed, 1);
    window.pressed = 0;
    EXPECT_EQ(Press(window, x + 65, y + 65), 3);  // swallowed by the disabled button
    EXPECT_EQ(Release(window, x + 65, y + 65), 3);
    EXPECT_EQ(window.pressed, 0);
    // The test itself does not disable the button: the window took that state from
    // IsButtonDisabled.
    EXPECT_TRUE(second->IsDisabled());
    EXPECT_STREQ(window.GetRollOverTextAt(x + 25, y + 65), "first");
    // The window turns the null text of the second button into an empty one, so the caller gets a
    // string either way.
    EXPECT_STREQ(window.GetRollOverTextAt(x + 65, y + 65), "");
    // Drawn into the window's picture at their places in it, in their current frames.
    window.Draw(0);
    struct Place {
        CVQBtn* button;
        int x, y;
    };
    for (const Place& p : {Place{first, 20, 60}, Place{second, 60, 60}}) {
        // The frames lie side by side in the button's picture, so the current one starts that many
        // frame widths to the right. The sample is taken 8 pixels into it.
        const int frameX = p.button->GetCurrentFrame() * p.button->GetFrameWidth() + 8;
        const SDL_Color c = p.button->GetImage()
                                ->GetSurface()
                                ->format->palette->colors[p.button->GetImage()->GetPixel(frameX, 8)];
        EXPECT_EQ(Rgb(window.GetPicture(), p.x + 8, p.y + 8), RgbOf(c.r, c.g, c.b));
        // Checked on the back buffer as well, because Draw also has to bring the window's picture
        // to the window's place on the screen.
        EXPECT_EQ(Rgb(g_backBuffer, x + p.x + 8, y + p.y + 8), RgbOf(c.r, c.g, c.b));
    }
}

TEST_F(NiceMsgBoxTest, CountryListsJoinNamesWithCommasAndTheWordForAnd) {
    // The empty name fills place 0, so that a country's id can be used as the index.
    const char* names[] = {"", "Atria", "Borva", "Cael"};
    for (int id = 1; id <= 3; ++id) {
        g_countries[id] = new CVQCountry();
        g_countries[id]->SetID(CVQID(kIdTypeCountry, id));
        g_countries[id]->SetName(names[id]);
    }
    // Taken from the text table, so the test holds for whatever word stands there. The expected
    // texts add no blanks of their own around it.
    const std::string andText = g_text.Lookup("INVAND");
    struct Case {
        std::vector<int> ids;
        int a, b;
        std::string text;
        bool answer;
    };
    // The two numbers are countries to leave out, and -1 leaves out none. The answer is true when
    // one was left out. Commas and the word for "and" are set by the names that remain: without 2,
    // the list 1, 2, 3 joins just two names.
    const Case cases[] = {
        {{1, 2, 3}, -1, -1, "Atria, Borva" + andText + "Cael", false},
        {{1}, -1, -1, "Atria", false},
        {{1, 2, 3}, 2, -1, "Atria" + andText + "Cael", true},
        {{1, 2, 3}, 1, 3, "Borva", true},
        {{1, 9, 3}, -1, -1, "Atria" + andText + "Cael", false},  // 9 does not exist
        {{}, -1, -1, "", false},
    };
    for (const Case& c : cases) {
        CList<int> list;
        for (const int id : c.ids) list.AddTail(id);
        // The text starts out filled, to show that the list is added to its end and does not
        // replace it.
        std::string text = "Before: ";
        EXPECT_EQ(FormatCountryList(text, list, c.a, c.b), c.answer);
        EXPECT_EQ(text, "Before: " + c.text);
    }
}

}  // namespace
