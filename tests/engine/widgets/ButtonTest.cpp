// The picture button's state machine: presses, releases, ticks and keys against frames,
// clicks and the two callbacks; disabled and parked buttons; hot-key conditions; repeat timing
// and the hover token; captions drawn into a private picture.
#include "engine/widgets/Button.h"

#include "WidgetTestSupport.h"
#include "engine/widgets/InformationWindow.h"
#include "shell/Chat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The test sheet holds four such frames side by side, so it is 32 pixels wide and 8 high.
constexpr int kFrame = 8;  // frame width and height of the test picture
constexpr int kLeft = 100;
constexpr int kTop = 100;
// Four pixels into the button both ways, which lands on an opaque column of the test picture, so a
// press here counts as a hit.
constexpr CPoint kOver(kLeft + 4, kTop + 4);
constexpr CPoint kClear(kLeft + 0, kTop + 4);  // the transparent first column
constexpr CPoint kOutside(300, 300);

// Replaces the two callbacks with counters, so a test can tell when and how often the button calls
// them. Neither override calls the base version, so counting is their whole effect.
class CCountingButton : public CVQBtn {
public:
    CCountingButton(const char* path, int id) : CVQBtn(path, id) {}
    void OnClicked() override { ++clicked; }
    void OnClickedLatched() override { ++latched; }
    int clicked = 0;
    int latched = 0;
};

// A side window whose answer to SuppressForwardBack is set by the test. The hot-key test uses it
// as the player's active window, and the navigation test sends it keys and reads the two counters.
class CKeyWindow : public CInformationWindow {
public:
    explicit CKeyWindow(CVQPlayer* owner) : CInformationWindow(owner) {}
    bool SuppressForwardBack() override { return captures; }
    void Forward() override { ++forward; }
    void Back() override { ++back; }
    bool captures = false;
    int forward = 0;
    int back = 0;
};

class ButtonTest : public CWidgetTest {
protected:
    // The base set-up runs first, since the picture is then written into the fixture's folder. It
    // is written with a forward slash but opened by MakeButton with a backslash, so the lookup has
    // to treat both as the same path.
    void SetUp() override {
        CWidgetTest::SetUp();
        // Four 8 x 8 frames of colours 10, 20, 30, 40 whose first column is transparent.
        std::vector<uint8_t> pixels(static_cast<size_t>(4 * kFrame * kFrame));
        // Pixels are stored row by row across the whole sheet. In any row x = 8 gives 0, as it
        // starts a frame, while x = 9 gives 10 * (1 + 1) = 20 and x = 31 gives 40.
        for (int y = 0; y < kFrame; ++y)
            for (int x = 0; x < 4 * kFrame; ++x)
                pixels[static_cast<size_t>(y * 4 * kFrame + x)] =
                    x % kFrame == 0 ? 0 : static_cast<uint8_t>(10 * (1 + x / kFrame));
        m_folder.Write("test/button.bmp", EncodeBmp8(4 * kFrame, kFrame, pixels, RampColours()));
    }
    // Returns a new button each time, owned by the caller, so state and counters never carry over
    // from one case to the next.
    std::unique_ptr<CCountingButton> MakeButton() {
        auto button = std::make_unique<CCountingButton>("test\\button.bmp", 7);
        button->SetPosition(kLeft, kTop);
        return button;
    }
};

enum class EStep { kPress, kRelease, kMove, kTick, kDouble, kKey };

// One event and what must hold right after it. The flag clicked is WasClicked at that moment and
// may drop back to false, while onClicked and onLatched are running totals since the case began.
struct SStep {
    EStep kind;
    // For a tick this is where the mouse rests rather than a position in the event; a key step
    // ignores it.
    CPoint at;
    // 3 when the button takes the event, 0 when it leaves it to others.
    int answer;
    // 0 is the normal picture, 1 hover, 2 pressed and 3 disabled.
    int frame;
    int state;
    bool clicked;
    int onClicked;
    int onLatched;
};

TEST_F(ButtonTest, EventSequencesDriveFramesClicksAndCallbacks) {
    struct Case {
        const char* name;
        bool autoRelease;
        std::vector<SStep> steps;
    };
    using enum EStep;
    // A press only puts the button down. A release over it sets WasClicked and runs
    // OnClickedLatched, but an auto-release button stays down until the next tick, which lets it
    // up and runs OnClicked. So OnClicked follows the button coming up: after a release outside,
    // the tick still counts one although WasClicked was never true. A latching button ignores the
    // tick; its second press shows frame 0 and the release after that runs OnClicked, giving the
    // totals 1 and 1.
    const Case cases[] = {
        {"click with auto release",
         true,
         {{kPress, kOver, 3, 2, 1, false, 0, 0},
          {kRelease, kOver, 3, 2, 1, true, 0, 1},
          {kTick, kOutside, 0, 0, 0, false, 1, 1}}},
        {"click, the mouse resting on the button",
         true,
         {{kPress, kOver, 3, 2, 1, false, 0, 0},
          {kRelease, kOver, 3, 2, 1, true, 0, 1},
          {kTick, kOver, 0, 1, 0, false, 1, 1}}},
        {"released outside: up on the next tick, no click",
         true,
         {{kPress, kOver, 3, 2, 1, false, 0, 0},
          {kRelease, kOutside, 0, 2, 1, false, 0, 0},
          {kTick, kOutside, 0, 0, 0, false, 1, 0}}},
        {"latching button stays down until pressed again",
         false,
         {{kPress, kOver, 3, 2, 1, false, 0, 0},
          {kRelease, kOver, 3, 2, 1, true, 0, 1},
          {kTick, kOutside, 0, 2, 1, false, 0, 1},
          {kPress, kOver, 3, 0, 0, false, 0, 1},
          {kRelease, kOver, 3, 0, 0, true, 1, 1}}},
        {"press beside the button or on its transparent column",
         true,
         {{kPress, kOutside, 0, 0, 0, false, 0, 0},
          {kPress, kClear, 0, 0, 0, false, 0, 0},
          {kRelease, kOutside, 0, 0, 0, false, 0, 0}}},
        {"hover frame on moving over, normal frame on the tick after leaving",
         true,
         {{kMove, kOver, 0, 1, 0, false, 0, 0},
          {kMove, kOutside, 0, 1, 0, false, 0, 0},
          {kTick, kOutside, 0, 0, 0, false, 0, 0}}},
        {"double click is swallowed without a press",
         true,
         {{kDouble, kOver, 3, 0, 0, false, 0, 0}, {kDouble, kOutside, 0, 0, 0, false, 0, 0}}},
        {"a key that is not the hot key", true, {{kKey, kOutside, 0, 0, 0, false, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = MakeButton();
        button->SetAutoRelease(c.autoRelease);
        int index = 0;
        // The steps of a case share one button, so their order matters: each row's expectations
        // build on the rows before it.
        for (const SStep& step : c.steps) {
            SCOPED_TRACE(index++);
            g_interface->m_hoverToken = 1;  // one step per frame
            int answer = 0;
            switch (step.kind) {
                case kPress:
                    answer = Press(*button, step.at.x, step.at.y);
                    break;
                case kRelease:
                    answer = Release(*button, step.at.x, step.at.y);
                    break;
                case kMove:
                    answer = Move(*button, step.at.x, step.at.y);
                    break;
                case kTick:
                    // A tick carries no coordinates, so the mouse position has to be in the global
                    // before the tick is sent.
                    g_mousePos = step.at;
                    answer = SendTick(*button);
                    break;
                case kDouble:
                    // The temporary event lives until the end of this statement, long enough for
                    // the call to use the raw pointer.
                    answer =
                        button->HandleEvent(Input(_CVQEVT_MOUSELBDOUBLECLICK_, step.at.x, step.at.y).get());
                    break;
                case kKey:
                    answer = SendKey(*button, 'x');
                    break;
            }
            EXPECT_EQ(answer, step.answer);
            EXPECT_EQ(button->GetCurrentFrame(), step.frame);
            EXPECT_EQ(button->GetState(), step.state);
            EXPECT_EQ(button->WasClicked(), step.clicked);
            EXPECT_EQ(button->clicked, step.onClicked);
            EXPECT_EQ(button->latched, step.onLatched);
        }
    }
}

TEST_F(ButtonTest, DisabledOrParkedButtonsOnlySwallowClicksOnTheirPicture) {
    struct Case {
        bool disabled;
        CPoint place;
        int type;
        CPoint at;
        int answer;
    };
    // At x = -20 the 8-pixel-wide button covers -20 to -13, wholly off the left edge. It still
    // swallows clicks at parkedOver, which is (-16, 104), but kOver is now beside it and gives 0.
    const CPoint parked(-20, kTop);
    const CPoint parkedOver(-20 + 4, kTop + 4);
    const Case cases[] = {
        {true, CPoint(kLeft, kTop), _CVQEVT_MOUSELBDOWN_, kOver, 3},
        {true, CPoint(kLeft, kTop), _CVQEVT_MOUSELBUP_, kOver, 3},
        {true, CPoint(kLeft, kTop), _CVQEVT_MOUSELBDOUBLECLICK_, kOver, 3},
        {true, CPoint(kLeft, kTop), _CVQEVT_MOUSELBDOWN_, kClear, 0},
        {true, CPoint(kLeft, kTop), _CVQEVT_MOUSELBDOWN_, kOutside, 0},
        {true, CPoint(kLeft, kTop), _CVQEVT_MOUSEMOVE_, kOver, 0},
        {true, CPoint(kLeft, kTop), _CVQEVT_TIMER_TICK_LOOP_, kOver, 0},
        {false, parked, _CVQEVT_MOUSELBDOWN_, parkedOver, 3},
        {false, parked, _CVQEVT_MOUSELBUP_, parkedOver, 3},
        {false, parked, _CVQEVT_MOUSELBDOWN_, kOver, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " at " << c.at.x << "," << c.at.y);
        auto button = MakeButton();
        button->SetPosition(c.place.x, c.place.y);
        if (c.disabled) button->Disable();
        g_mousePos = c.at;
        // Keeps the global button state in step with the event: held for a press, up for the rest.
        g_leftButtonDown = c.type == _CVQEVT_MOUSELBDOWN_;
        // Both kinds of event end up in one owning base pointer, which keeps the event alive
        // through the call below.
        const auto event = c.type == _CVQEVT_TIMER_TICK_LOOP_
                               ? Tick()
                               : std::unique_ptr<CVQEvent>(Input(c.type, c.at.x, c.at.y));
        EXPECT_EQ(button->HandleEvent(event.get()), c.answer);
        EXPECT_EQ(button->GetState(), 0);
        // A disabled button shows frame 3 whatever arrives; a parked one keeps its normal frame,
        // as the press never puts it down.
        EXPECT_EQ(button->GetCurrentFrame(), c.disabled ? 3 : 0);
        // Neither counter can go below zero, so a sum of zero means neither callback ran.
        EXPECT_EQ(button->clicked + button->latched, 0);
        EXPECT_FALSE(button->WasClicked());
    }
}

TEST_F(ButtonTest, DisablingLetsAnAutoReleaseButtonUpButKeepsALatchedOneDown) {
    for (const bool autoRelease : {true, false}) {
        auto button = MakeButton();
        button->SetAutoRelease(autoRelease);
        Press(*button, kOver.x, kOver.y);
        button->Disable();
        // Disabling brings an auto-release button up at once, with no tick needed, while a latched
        // one keeps state 1 under the disabled picture.
        EXPECT_EQ(button->GetState(), autoRelease ? 0 : 1);
        EXPECT_EQ(button->GetCurrentFrame(), 3);
        button->Enable();
        EXPECT_FALSE(button->IsDisabled());
        EXPECT_EQ(button->GetCurrentFrame(), 0);
    }
}

TEST_F(ButtonTest, HotKeysActOnlyInAGameWhoseSideWindowLeavesTheKeys) {
    struct Case {
        const char* name;
        bool player;
        bool window;
        bool captures;
        bool chat;
        int key;
        int answer;
    };
    // The first four rows each break one condition while sending the right key, 13. The fifth
    // meets them all, and the sixth differs from it only in the key.
    const Case cases[] = {
        {"no player (front end)", false, false, false, false, 13, 0},
        {"no side window", true, false, false, false, 13, 0},
        {"side window takes the keys", true, true, true, false, 13, 0},
        {"chat line open", true, true, false, true, 13, 0},
        {"hot key", true, true, false, false, 13, 3},
        {"another key", true, true, false, false, 14, 0},
    };
    CCommandPlayer player(1);
    CKeyWindow window(&player);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The player and window outlive the loop, so all the conditions are set afresh in each
        // round. Otherwise the chat line opened in the fourth row would still block the hot key in
        // the fifth.
        g_player = c.player ? &player : nullptr;
        player.m_activeWindow = c.window ? &window : nullptr;
        player.m_chatLine = c.chat ? std::make_unique<CChat>() : nullptr;
        window.captures = c.captures;
        auto button = MakeButton();
        button->SetHotKey(13);
        EXPECT_EQ(SendKey(*button, c.key), c.answer);
        const bool pressed = c.answer == 3;
        EXPECT_EQ(button->GetState(), pressed ? 1 : 0);
        EXPECT_EQ(button->WasClicked(), pressed);
        EXPECT_EQ(button->HasRepeatPulse(), pressed);
        // Unlike a mouse press, which waits for its release, the key runs OnClickedLatched and
        // sets WasClicked straight away.
        EXPECT_EQ(button->latched, pressed ? 1 : 0);
        if (!pressed) continue;
        // A second press of the key lets it up again and completes the click.
        EXPECT_EQ(SendKey(*button, c.key), 3);
        EXPECT_EQ(button->GetState(), 0);
        EXPECT_EQ(button->clicked, 1);
    }
}

// Measures the pulses of a held button in ticks since the press, so the clock's starting value
// does not matter.
TEST_F(ButtonTest, AHeldButtonPulsesAfterEightTicksThenEveryFourThenEveryTwo) {
    auto button = MakeButton();
    Wait(100);
    const int pressedAt = Now();
    Press(*button, kOver.x, kOver.y);
    EXPECT_TRUE(button->HasRepeatPulse());  // the press itself
    std::vector<int> pulses;
    for (int t = 1; t <= 21; ++t) {
        // The clock moves before the tick is sent, so pass t of the loop is seen t ticks after the
        // press.
        Wait(1);
        SendTick(*button);
        if (button->HasRepeatPulse()) pulses.push_back(Now() - pressedAt);
    }
    // A pulse comes once more than the current interval has passed, and the interval then halves
    // from 8 to 4 to 2, where it stays. That gives 0 + 9 = 9, 9 + 5 = 14, 14 + 3 = 17 and 17 + 3 =
    // 20; the next would be 23, after the loop ends.
    EXPECT_EQ(pulses, (std::vector<int>{9, 14, 17, 20}));
    EXPECT_EQ(button->GetRepeatInterval(), 2);
    // Let go: the next tick lets it up, and no more pulses come.
    g_leftButtonDown = 0;
    // Five ticks are more than the interval of 2 needs, so a button that was still repeating would
    // pulse here and fail the check below.
    Wait(5);
    SendTick(*button);
    EXPECT_FALSE(button->HasRepeatPulse());
    EXPECT_EQ(button->GetState(), 0);
    // No release event was sent; the tick noticed that the mouse button was up, and letting the
    // button up ran OnClicked.
    EXPECT_EQ(button->clicked, 1);
}

TEST_F(ButtonTest, OnlyTheFirstButtonUnderTheMouseTakesTheHoverFrameInATick) {
    auto first = MakeButton();
    auto second = MakeButton();
    g_mousePos = kOver;
    // Both buttons lie at the same place and get this same event, so only the order of the calls
    // decides which one takes the hover token.
    const auto tick = Tick();
    first->HandleEvent(tick.get());
    second->HandleEvent(tick.get());
    EXPECT_EQ(first->GetCurrentFrame(), 1);
    EXPECT_EQ(second->GetCurrentFrame(), 0);
    // Without an interface every button may show it.
    CInterface* interface = g_interface;
    g_interface = nullptr;
    second->HandleEvent(tick.get());
    EXPECT_EQ(second->GetCurrentFrame(), 1);
    // Put back for whatever uses the interface after this test. The EXPECT checks do not leave the
    // function when they fail, so this line is reached even then.
    g_interface = interface;
}

TEST_F(ButtonTest, ACaptionGoesIntoAPrivateCopyOfThePictureInFourColours) {
    // Four 40 x 20 frames of one flat colour, 24-bit.
    std::vector<SRgb> pixels(static_cast<size_t>(160 * 20), SRgb{60, 60, 200});
    m_folder.Write("test/wide.bmp", EncodeBmp24(160, 20, pixels));
    const uint32_t caption = CVideo::MapColour(10, 200, 10);
    CVQBtn captioned("test\\wide.bmp", "OK", &g_font14Bold, 0, 0, caption);
    CVQBtn plain("test\\wide.bmp", 0);
    // Both buttons name the same file, so sharing one picture would make the caption appear on the
    // plain button too.
    EXPECT_NE(captioned.GetImage(), plain.GetImage());
    EXPECT_EQ(captioned.GetHotKey(), -1);
    // Counts the pixels of one colour within one frame; frame 2, for example, covers x from 80 to
    // 119. The top byte is masked off, so only the low 24 bits are compared.
    auto count = [](CImage* image, int frame, uint32_t colour) {
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 40 * frame; x < 40 * frame + 40; ++x)
                if ((image->GetPixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
        return n;
    };
    // Indexed by frame: the given colour on the normal frame, white on hover and pressed, grey on
    // disabled.
    const uint32_t colours[4] = {caption, CVideo::MapColour(255, 255, 255), CVideo::MapColour(255, 255, 255),
                                 CVideo::MapColour(128, 128, 128)};
    const int inked = count(captioned.GetImage(), 0, caption);
    EXPECT_GT(inked, 0);
    for (int frame = 0; frame < 4; ++frame) {
        // Equal counts show that the same lettering is drawn in each frame and only its colour
        // changes. The background colour is none of these, so it adds nothing to the count.
        EXPECT_EQ(count(captioned.GetImage(), frame, colours[frame]), inked) << frame;
        EXPECT_EQ(count(plain.GetImage(), frame, colours[frame]), 0) << frame;
    }
}

TEST_F(ButtonTest, AButtonWithoutAPictureNeverHits) {
    CVQBtn none;
    EXPECT_EQ(none.GetHotKey(), 0);
    EXPECT_EQ(none.GetFrameWidth(), 0);
    // With a frame width of 0 no point lies inside the button, not even its own corner.
    EXPECT_EQ(Press(none, 0, 0), 0);
    EXPECT_EQ(SendTick(none), 0);
}

TEST_F(ButtonTest, NavigationFollowsTheFullStopAndCommaUnlessTheWindowTakesKeys) {
    CCommandPlayer player(1);
    CKeyWindow window(&player);
    g_player = &player;
    player.m_activeWindow = &window;
    EXPECT_EQ(window.HandleNavigation(Key('.').get()), 3);
    EXPECT_EQ(window.forward, 1);
    EXPECT_EQ(window.HandleNavigation(Key(',').get()), 3);
    EXPECT_EQ(window.back, 1);
    // A press on the forward button is no second click of the back button.
    window.DrawNavigationButtons(0, 200);
    // Read only after the drawing call, because that call is what places the button: 240 to the
    // right of the window's left edge, at the height passed in.
    const CPoint forward = window.GetForwardButton()->GetPosition();
    EXPECT_EQ(forward, CPoint(window.GetPosition().x + 240, 200));
    g_leftButtonDown = 1;
    EXPECT_EQ(window.HandleNavigation(Input(_CVQEVT_MOUSELBDOWN_, forward.x + 3, forward.y + 3).get()), 3);
    EXPECT_EQ(window.back, 1);
    // The press is taken, hence the 3, but a press alone completes no click, so both counters stay
    // where the keys left them.
    EXPECT_EQ(window.forward, 1);
    window.captures = true;
    EXPECT_EQ(window.HandleNavigation(Key('.').get()), 0);
    EXPECT_EQ(window.forward, 1);
}

TEST_F(ButtonTest, AnInformationWindowSwallowsTheEditorButtonsAndPassesTheRest) {
    CCommandPlayer player(1);
    CKeyWindow window(&player);
    struct Case {
        int id;
        bool reaches;
    };
    // The window keeps 57 to 62 to itself; both ends and one id between are tried, along with the
    // neighbours 56 and 63, which go on to the player.
    for (const Case& c :
         {Case{56, true}, Case{57, false}, Case{60, false}, Case{62, false}, Case{63, true}}) {
        // Reset in each round, or the 56 passed on in the first would still be there when 57 is
        // expected to leave no trace.
        player.lastButton = -1;
        window.OnButton(c.id);
        EXPECT_EQ(player.lastButton, c.reaches ? c.id : -1) << c.id;
    }
    EXPECT_EQ(window.GetSymbols()->GetFrameCount(), 7);
    EXPECT_EQ(window.GetPrickar()->GetFrameCount(), 5);
    // 46 and 44 are the character codes of the full stop and the comma.
    EXPECT_EQ(window.GetForwardButton()->GetHotKey(), 46);
    EXPECT_EQ(window.GetBackButton()->GetHotKey(), 44);
}

}  // namespace
