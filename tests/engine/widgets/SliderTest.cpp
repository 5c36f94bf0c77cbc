// Sliders: the arrows' enabling, dragging within the caps, stepping with Shift and Ctrl,
// locking the knob, empty ranges and tracks, hit tests; radio groups.
#include "engine/widgets/Slider.h"

#include "WidgetTestSupport.h"
#include "engine/widgets/RadioButton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives sliders and a radio group with scripted mouse events and checks values, positions, button
// states and drawn pixels. The slider tests build a slider at a fixed place, read the current
// centre of its knob or arrows, and send press, hold and release there. After a change they move
// the mouse far away before reading whether the arrows are enabled, because that state is
// refreshed by an event. The radio tests share one group of three buttons, built anew for each
// test.
constexpr int kSliderX = 300;
constexpr int kSliderY = 300;
constexpr int kTrackWidth = 120;  // "balk.bmp", 8 high

// Expected positions follow from a track that begins at x = 300 and is 120 wide, so a quarter of
// the range is 30 pixels.
class SliderTest : public CWidgetTest {
protected:
    // The picture for the decrement arrow comes before the one for the increment arrow. The slider
    // is placed before it is returned, so tests can read the knob's and arrows' screen positions
    // straight away.
    std::unique_ptr<CSlider> MakeSlider(float minimum, float maximum, float value, float step = 1.0f) {
        auto slider = std::make_unique<CSlider>(
            minimum, maximum, value, step, "gfx\\interface\\btn_pil_down.bmp",
            "gfx\\interface\\btn_pil_up.bmp", "gfx\\interface\\btn_slider.bmp", "gfx\\interface\\balk.bmp");
        slider->SetPosition(kSliderX, kSliderY);
        return slider;
    }
    // Uses the size of one frame, since a picture may hold several frames side by side; half the
    // whole picture's width could miss the sprite.
    static CPoint Centre(const CSprite& sprite) {
        const CPoint at = sprite.GetPosition();
        return CPoint(at.x + sprite.GetFrameWidth() / 2, at.y + sprite.GetFrameHeight() / 2);
    }
    // Something far from the slider, to let it update its arrows.
    static void Nudge(CSlider& slider) { Move(slider, 5, 5); }
};

TEST_F(SliderTest, ArrowsAreEnabledOnlyWhereTheValueCanMove) {
    struct Case {
        float value, upperCap;
        bool decrement, increment;
    };
    // Caps are fractions of the range. In the last case 0.5 of 0 to 200 is 100, the value itself,
    // so the increment arrow is off although the maximum is not reached.
    for (const Case& c : {Case{0, 1, false, true}, Case{200, 1, true, false}, Case{100, 1, true, true},
                          Case{100, 0.5f, true, false}}) {
        auto slider = MakeSlider(0, 200, c.value);
        slider->SetUpperCap(c.upperCap);
        Nudge(*slider);
        EXPECT_EQ(!slider->GetDecrementButton()->IsDisabled(), c.decrement) << c.value;
        EXPECT_EQ(!slider->GetIncrementButton()->IsDisabled(), c.increment) << c.value;
    }
}

TEST_F(SliderTest, TheKnobStandsAtTheValuesPlaceOnTheTrack) {
    auto slider = MakeSlider(0, 200, 100);
    EXPECT_EQ(slider->GetFrameWidth(), kTrackWidth);
    const CBullet& knob = *slider->GetKnob();
    // The value 100 is half of 200, hence 60 pixels along the 120, and 4 is half the track's
    // height. Subtracting half the knob's size turns that centre into its top left corner.
    EXPECT_EQ(knob.GetPosition(),
              CPoint(kSliderX + 60 - knob.GetFrameWidth() / 2, kSliderY + 4 - knob.GetFrameHeight() / 2));
    const CVQBtn& decrement = *slider->GetDecrementButton();
    // A position is a left edge, so the left arrow's own width is subtracted to leave the same gap
    // of 8 pixels as on the right.
    EXPECT_EQ(decrement.GetPosition().x, kSliderX - decrement.GetFrameWidth() - 8);
    EXPECT_EQ(slider->GetIncrementButton()->GetPosition().x, kSliderX + kTrackWidth + 8);
}

TEST_F(SliderTest, DraggingTheKnobStopsAtTheCaps) {
    struct Case {
        float lowerCap, upperCap;
        int mouseX;
        float value;
    };
    // A mouse 30 pixels along gives 30 / 120 * 200 = 50. Past either end the cap decides: an upper
    // cap of 0.5 stops at 100, a lower cap of 0.25 at 50.
    for (const Case& c : {Case{0, 1, kSliderX + kTrackWidth + 50, 200}, Case{0, 0.5f, kSliderX + kTrackWidth + 50, 100},
                          Case{0, 1, kSliderX + 30, 50}, Case{0.25f, 1, kSliderX - 40, 50}, Case{0, 1, kSliderX - 40, 0}}) {
        auto slider = MakeSlider(0, 200, 0);
        slider->SetLowerCap(c.lowerCap);
        slider->SetUpperCap(c.upperCap);
        // Read after the caps are set, so the press lands on the knob wherever they leave it.
        const CPoint knob = Centre(*slider->GetKnob());
        EXPECT_EQ(Press(*slider, knob.x, knob.y), 3);
        EXPECT_EQ(Hold(*slider, c.mouseX, knob.y), 3);
        EXPECT_FLOAT_EQ(slider->GetValue(), c.value) << c.mouseX;
        EXPECT_TRUE(slider->IsMoving());
        EXPECT_EQ(Release(*slider, c.mouseX, knob.y), 3);
        EXPECT_FALSE(slider->IsHeld());
        // The hold must end with the release itself, while the moving flag is checked after one
        // more mouse move.
        Nudge(*slider);
        EXPECT_FALSE(slider->IsMoving());
    }
}

TEST_F(SliderTest, ArrowPulsesStepByOneOrTenOrAHundredWithFastSteps) {
    struct Case {
        bool fast, shift, ctrl;
        float step;
    };
    // Without fast steps the keys change nothing and the step stays 1. With them Shift gives 10
    // and Ctrl 100, and Ctrl wins when both are down.
    for (const Case& c :
         {Case{false, true, false, 1}, Case{false, false, true, 1}, Case{true, false, false, 1},
          Case{true, true, false, 10}, Case{true, false, true, 100}, Case{true, true, true, 100}}) {
        auto slider = MakeSlider(0, 1000, 500);
        slider->SetFastSteps(c.fast);
        // Both key states are globals, so each case sets both and inherits nothing from the case
        // before.
        g_shiftDown = c.shift;
        g_ctrlDown = c.ctrl;
        const CPoint increment = Centre(*slider->GetIncrementButton());
        EXPECT_EQ(Press(*slider, increment.x, increment.y), 3);
        // Checked before the release: the press itself makes the step.
        EXPECT_FLOAT_EQ(slider->GetValue(), 500 + c.step);
        const CPoint decrement = Centre(*slider->GetDecrementButton());
        Release(*slider, increment.x, increment.y);
        Press(*slider, decrement.x, decrement.y);
        EXPECT_FLOAT_EQ(slider->GetValue(), 500) << c.fast << c.shift << c.ctrl;
        Release(*slider, decrement.x, decrement.y);
    }
}

TEST_F(SliderTest, HoldingAnArrowRepeatsItsStepAndStopsAtTheEnd) {
    auto slider = MakeSlider(0, 10, 7);
    const CPoint increment = Centre(*slider->GetIncrementButton());
    Press(*slider, increment.x, increment.y);
    // The arrow is never released. From 7 to 10 takes three steps of 1, so forty rounds leave
    // plenty of ticks in which a missing stop would show as a value above 10.
    for (int i = 0; i < 40; ++i) {
        Wait(1);
        SendTick(*slider);
    }
    EXPECT_FLOAT_EQ(slider->GetValue(), 10);
    EXPECT_TRUE(slider->GetIncrementButton()->IsDisabled());
}

TEST_F(SliderTest, ADoubleClickOnTheKnobLocksTheSliderUntilTheNextOne) {
    auto slider = MakeSlider(0, 200, 100);
    const CPoint knob = Centre(*slider->GetKnob());
    // Kept to show later that a drag on the locked slider moves neither the value nor the knob.
    const CPoint home = slider->GetKnob()->GetPosition();
    Press(*slider, knob.x, knob.y);
    Release(*slider, knob.x, knob.y);
    EXPECT_EQ(slider->HandleEvent(Input(_CVQEVT_MOUSELBDOUBLECLICK_, knob.x, knob.y).get()), 3);
    EXPECT_TRUE(slider->GetKnob()->IsDisabled());
    Nudge(*slider);
    EXPECT_TRUE(slider->GetDecrementButton()->IsDisabled());
    EXPECT_TRUE(slider->GetIncrementButton()->IsDisabled());
    // Dragging does nothing.
    EXPECT_EQ(Press(*slider, knob.x, knob.y), 3);
    Hold(*slider, kSliderX + kTrackWidth, knob.y);
    EXPECT_FLOAT_EQ(slider->GetValue(), 100);
    EXPECT_EQ(slider->GetKnob()->GetPosition(), home);
    Release(*slider, kSliderX + kTrackWidth, knob.y);
    // The same event unlocks the slider, and the drag to the track's end then gives the full 200.
    EXPECT_EQ(slider->HandleEvent(Input(_CVQEVT_MOUSELBDOUBLECLICK_, knob.x, knob.y).get()), 3);
    EXPECT_FALSE(slider->GetKnob()->IsDisabled());
    Press(*slider, knob.x, knob.y);
    Hold(*slider, kSliderX + kTrackWidth, knob.y);
    EXPECT_FLOAT_EQ(slider->GetValue(), 200);
}

TEST_F(SliderTest, AnEmptyRangeOrTrackKeepsTheKnobAtTheStart) {
    // With minimum and maximum equal, the value's share of the range would be 0 / 0, so the knob
    // has to stand at the start without that division.
    auto flat = MakeSlider(5, 5, 5);
    const CBullet& knob = *flat->GetKnob();
    EXPECT_EQ(knob.GetPosition().x, kSliderX - knob.GetFrameWidth() / 2);
    const CPoint centre = Centre(knob);
    Press(*flat, centre.x, centre.y);
    Hold(*flat, kSliderX + 100, centre.y);
    EXPECT_FLOAT_EQ(flat->GetValue(), 5);
    EXPECT_TRUE(flat->GetIncrementButton()->IsDisabled());
    EXPECT_TRUE(flat->GetDecrementButton()->IsDisabled());
    EXPECT_EQ(flat->GetKnob()->GetPosition().x, kSliderX - knob.GetFrameWidth() / 2);

    auto narrow = MakeSlider(0, 100, 40);
    // Integer division makes the width 0: 120 / 121. A drag then has no track length to divide by.
    narrow->SetFrameCount(kTrackWidth + 1);  // frames of width 0
    ASSERT_EQ(narrow->GetFrameWidth(), 0);
    // Placed again after the width changed, so that the knob's position is checked against the
    // empty track.
    narrow->SetPosition(kSliderX, kSliderY);
    const CBullet& narrowKnob = *narrow->GetKnob();
    EXPECT_EQ(narrowKnob.GetPosition().x, kSliderX - narrowKnob.GetFrameWidth() / 2);
    const CPoint at = Centre(narrowKnob);
    Press(*narrow, at.x, at.y);
    Hold(*narrow, kSliderX + 100, at.y);
    EXPECT_FALSE(std::isnan(narrow->GetValue()));
    // The drag takes the value from 40 to the minimum, in line with the knob at the start.
    EXPECT_FLOAT_EQ(narrow->GetValue(), 0);
}

TEST_F(SliderTest, TheTrackTakesClicksFromOneHeightAboveToTwoBelowItsTop) {
    auto slider = MakeSlider(0, 100, 0);
    struct Case {
        int x, y;
        bool hit;
    };
    // With the top at 300 and a height of 8, the hits run from y = 292 to 315 and from x = 300 to
    // 419; each outer neighbour must miss.
    for (const Case& c :
         {Case{kSliderX + 10, kSliderY - 8, true}, Case{kSliderX + 10, kSliderY - 9, false}, Case{kSliderX + 10, kSliderY + 15, true},
          Case{kSliderX + 10, kSliderY + 16, false}, Case{kSliderX - 1, kSliderY, false}, Case{kSliderX + kTrackWidth - 1, kSliderY, true},
          Case{kSliderX + kTrackWidth, kSliderY, false}})
        EXPECT_EQ(slider->HitTestTrack(c.x, c.y), c.hit) << c.x << "," << c.y;
    const CPoint decrement = Centre(*slider->GetDecrementButton());
    // The arrow lies left of the track, so this hit must come from the test that covers the arrows
    // too.
    EXPECT_TRUE(slider->HitTestAll(decrement.x, decrement.y));
    EXPECT_FALSE(slider->HitTestAll(kSliderX - 200, kSliderY));
}

TEST_F(SliderTest, CapsAreDrawnOnlyWhereTheyNarrowTheRange) {
    auto slider = MakeSlider(0, 100, 50);
    g_backBuffer->Fill(Argb(0, 0, 0));
    slider->Draw(0);
    auto capPixel = [&](const CSprite& cap) {
        const CPoint at = Centre(cap);
        return Rgb(g_backBuffer, at.x, at.y);
    };
    slider->SetLowerCap(0.25f);
    // Placing the slider again lets the cap's position be checked for the new fraction: 0.25 * 120
    // = 30 pixels along.
    slider->SetPosition(kSliderX, kSliderY);
    const CSprite& lower = *slider->GetLowerCapSprite();
    EXPECT_EQ(lower.GetPosition().x, kSliderX + 30 - lower.GetFrameWidth() / 2);
    // Taken after the first draw but before the cap's, so the comparison shows a change even where
    // the slider has already painted.
    const uint32_t before = capPixel(lower);
    slider->Draw(0);
    EXPECT_NE(capPixel(lower), before);
    // The upper cap is still at its default, and its place must keep the black of the fill.
    EXPECT_EQ(capPixel(*slider->GetUpperCapSprite()), RgbOf(0, 0, 0));
}

// ---------------------------------------------------------------------------------------------

class RadioButtonTest : public CWidgetTest {
protected:
    void SetUp() override {
        CWidgetTest::SetUp();
        m_group = std::make_unique<CNewRadioButton>();
        // Ids 1, 2 and 3 stand 20 pixels apart, which puts them at x = 400, 420 and 440 once the
        // origin is set.
        for (int id = 1; id <= 3; ++id)
            m_group->AddButton("gfx\\interface\\btn_pil_up.bmp", id)->SetRelativePlace(20 * (id - 1), 0);
        m_group->SetOrigin(400, 400);
        m_group->Select(1);
    }
    void TearDown() override {
        // The group goes before the base fixture is torn down, the reverse of the order in SetUp.
        m_group.reset();
        CWidgetTest::TearDown();
    }
    // Lists the states in node order, 1 for the selected button and 0 for the others. The cast is
    // unchecked, so the group's list must hold CVQMenuBtn objects.
    std::vector<int> States() {
        std::vector<int> states;
        for (auto* node = m_group->GetButtons()->GetHeadNode(); node; node = node->next)
            states.push_back(static_cast<CVQMenuBtn*>(node->value)->GetState());
        return states;
    }
    std::unique_ptr<CNewRadioButton> m_group;
};

TEST_F(RadioButtonTest, APressMovesTheSelectionAndAPressOnTheSelectedOneKeepsIt) {
    EXPECT_EQ(States(), (std::vector<int>{1, 0, 0}));
    struct Case {
        int x;
        int selected;
        std::vector<int> states;
    };
    // Each x is 5 pixels inside a button. The second case repeats 425 to press the button already
    // selected, which must not switch it off.
    for (const Case& c : {Case{425, 2, {0, 1, 0}}, Case{425, 2, {0, 1, 0}}, Case{445, 3, {0, 0, 1}},
                          Case{405, 1, {1, 0, 0}}}) {
        Press(*m_group, c.x, 405);
        Release(*m_group, c.x, 405);
        SendTick(*m_group);  // auto release, then pressed again by the group
        EXPECT_EQ(m_group->GetSelectedId(), c.selected) << c.x;
        EXPECT_EQ(States(), c.states) << c.x;
    }
    m_group->Select(3);
    EXPECT_EQ(States(), (std::vector<int>{0, 0, 1}));
}

TEST_F(RadioButtonTest, ButtonsDrawAtTheirPlacesInTheTargetAndTakeInputOnTheScreen) {
    CImage target(100, 40, 32);
    m_group->SetTarget(&target);
    m_group->Draw(0);
    CVQMenuBtn* second = static_cast<CVQMenuBtn*>(m_group->GetButtons()->GetHeadNode()->next->value);
    // The position stays in screen coordinates, 400 + 20, although the drawing went to the target.
    EXPECT_EQ(second->GetPosition(), CPoint(420, 400));
    // In the target the second button starts at x = 20 without the origin, so (28, 8) is inside it
    // and (70, 8) is past the third.
    EXPECT_NE(target.GetPixel(28, 8), 0u);
    EXPECT_EQ(target.GetPixel(70, 8), 0u);
}

}  // namespace
