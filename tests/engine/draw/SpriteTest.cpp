/*
 * Checks sprites from their animation clock and shared pictures to hit tests and drawing, then the
 * map effects built on them. The fixture writes one small strip, and the tests load it, set frame
 * count, period and position, and compare state or back buffer pixels. Ticks travel from the clock
 * event through the global display list to HandleAnimationTick, whose answer says whether the
 * sprite is to be removed. Pictures are held in a cache by path and counted per user, so the order
 * in which sprites die matters in some tests. The map effect tests also set view, province and
 * front end globals and put them back afterwards.
 */
#include "engine/draw/Sprite.h"

#include "EngineTestSupport.h"
#include "engine/draw/MapEffectSprites.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/Province.h"
#include "ProvinceFixture.h"

#include "engine/draw/DisplayList.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "frontend/FrontEnd.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SpriteTest : public CVideoTest {
protected:
    void SetUp() override {
        StartVideo(64, 48);
        // A strip of four 2 x 2 frames, each frame one index: 10, 0 (clear), 20, 30.
        m_folder.Write(
            "gfx/strip.bmp",
            EncodeBmp8(8, 2, {10, 10, 0, 0, 20, 20, 30, 30, 10, 10, 0, 0, 20, 20, 30, 30}, RampColours()));
        m_folder.Write("gfx/dummy.bmp", EncodeBmp8(2, 2, {5, 5, 5, 5}, RampColours()));
    }
};

// The counter and the new ticks are added and divided by the period: the quotient moves the frame,
// the remainder becomes the counter. In the first case 1 + 7 = 8, so one frame of 5 and 3 left
// over. In the second 3 + 9 = 12 gives two frames and 2 left; frame 2 + 2 passes the end and wraps
// to 0.
TEST_F(SpriteTest, AdvanceTicksMovesFramesAndFinishes) {
    struct Case {
        const char* what;
        int period, frame, counter, ticks;
        bool playOnce;
        int frameAfter, counterAfter, periodAfter;
        bool finished;
    };
    const Case cases[] = {
        {"within the strip", 5, 0, 1, 7, false, 1, 3, 5, false},
        {"past the end a loop wraps", 5, 2, 3, 9, false, 0, 2, 5, true},
        {"past the end a play-once sprite stops on frame 0", 5, 2, 3, 9, true, 0, 0, 0, true},
        {"far past the end wraps modulo the frames", 1, 3, 0, 6, false, 1, 0, 1, true},
        {"no period, no animation", 0, 2, 0, 50, false, 2, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSprite sprite("gfx\\strip.bmp", false);
        sprite.SetFrameCount(4);
        sprite.SetFrame(c.frame);
        sprite.SetPeriod(c.period);
        sprite.SetTickCounter(c.counter);
        sprite.SetPlayOnce(c.playOnce);
        sprite.AdvanceTicks(c.ticks);
        EXPECT_EQ(sprite.GetCurrentFrame(), c.frameAfter);
        EXPECT_EQ(sprite.GetTickCounter(), c.counterAfter);
        EXPECT_EQ(sprite.GetPeriod(), c.periodAfter);
        EXPECT_EQ(sprite.IsFinished(), c.finished);
        // Frames lie side by side in the strip, each 2 pixels wide, so frame 3 covers x from 6 up
        // to but not including 8.
        EXPECT_EQ(sprite.GetSourceRect(), (SImageRect{2 * c.frameAfter, 0, 2 * c.frameAfter + 2, 2}));
    }
}

TEST_F(SpriteTest, TheTickAsksForRemovalOnlyWhenFinishedAndAllowed) {
    struct Case {
        int period;
        bool removeWhenFinished;
        int ticks;
        int answer;
    };
    // With period 1, four ticks pass the last of four frames and finish the sprite, while three
    // only reach frame 3. A sprite without a period never finishes, so the removal flag has no
    // effect on it.
    for (const Case& c : {Case{1, true, 4, kEventHandledDelete}, Case{1, true, 3, kEventNotHandled},
                          Case{1, false, 4, kEventNotHandled}, Case{0, true, 40, kEventNotHandled}}) {
        CSprite sprite("gfx\\strip.bmp", false);
        sprite.SetFrameCount(4);
        sprite.SetPeriod(c.period);
        sprite.SetRemoveWhenFinished(c.removeWhenFinished);
        EXPECT_EQ(sprite.HandleAnimationTick(c.ticks), c.answer);
    }
}

TEST_F(SpriteTest, NextTickStepsOneFrameAPeriod) {
    CSprite sprite("gfx\\strip.bmp", false);
    sprite.SetFrameCount(4);
    sprite.SetPeriod(2);
    // Frames after each call: with period 2 the frame moves on every second one, and the eighth
    // wraps to 0 and marks the sprite finished.
    const int frames[] = {0, 1, 1, 2, 2, 3, 3, 0};
    for (int i = 0; i < 8; ++i) {
        sprite.NextTick();
        EXPECT_EQ(sprite.GetCurrentFrame(), frames[i]) << i;
    }
    EXPECT_TRUE(sprite.IsFinished());
}

TEST_F(SpriteTest, SpritesShareOneCachedPicturePerPath) {
    // Counted from the value at the start, so sprites that exist outside this test do not matter.
    const int before = g_spriteCount;
    auto first = std::make_unique<CSprite>();
    // The default sprite shows gfx\dummy.bmp, and the upper-case path finds the same entry, since
    // cache paths ignore case.
    auto second = std::make_unique<CSprite>("GFX\\DUMMY.BMP", false);
    EXPECT_EQ(g_spriteCount, before + 2);
    ASSERT_EQ(first->GetImage(), second->GetImage());
    EXPECT_EQ(first->GetImage()->GetRefCount(), 2);
    first.reset();
    EXPECT_EQ(second->GetImage()->GetRefCount(), 1);
    EXPECT_NE(FindCachedImage("gfx\\dummy.bmp"), nullptr);
    second.reset();
    // The entry goes with its last user; the cache alone does not keep a picture alive.
    EXPECT_EQ(FindCachedImage("gfx\\dummy.bmp"), nullptr);
    EXPECT_EQ(g_spriteCount, before);
}

TEST_F(SpriteTest, PrivatePicturesNeverTouchTheCache) {
    CSprite shared("gfx\\strip.bmp", false);
    CImageNode* cached = shared.GetImage();
    {
        CSprite sized(6, 4, 32);
        EXPECT_TRUE(sized.GetImage()->GetName().empty());
        EXPECT_EQ(sized.GetFrameHeight(), 4);
        // Reloaded from its path, "sized image", which is no file: the dummy picture.
        ASSERT_TRUE(sized.ReloadImage());
        EXPECT_EQ(sized.GetImage()->GetPath(), kDummyPicturePath);
        EXPECT_EQ(FindCachedImage("sized image"), nullptr);
    }
    {
        CSprite copy("gfx\\strip.bmp", false);
        ASSERT_TRUE(copy.ReloadImage());
        EXPECT_NE(copy.GetImage(), cached);
        // Reloading swapped the shared picture for a private one and gave back the copy's
        // reference, so only the first sprite still counts.
        EXPECT_EQ(cached->GetRefCount(), 1);
    }
    // The private copy of the same name went without taking the shared entry with it.
    EXPECT_EQ(FindCachedImage("gfx\\strip.bmp"), cached);
}

// The origin is added to the position, so the 2 x 2 frame covers x 15 to 16 and y 20 to 21. Frame
// 1 is all index 0: the box is hit but the pixel is not, unless the sprite is solid.
TEST_F(SpriteTest, HitTests) {
    CSprite sprite("gfx\\strip.bmp", false);
    sprite.SetFrameCount(4);
    sprite.SetPosition(10, 20);
    sprite.SetOrigin(5, 0);
    struct Case {
        int frame;
        bool solid;
        int x, y;
        bool box, pixel;
    };
    const Case cases[] = {
        {0, false, 15, 20, true, true},   {0, false, 16, 21, true, true},  {0, false, 17, 20, false, false},
        {0, false, 14, 20, false, false}, {1, false, 15, 20, true, false}, {1, true, 15, 20, true, true},
        {0, false, 15, 22, false, false},
    };
    for (const Case& c : cases) {
        sprite.SetFrame(c.frame);
        sprite.SetSolid(c.solid);
        EXPECT_EQ(sprite.HitTestBox(c.x, c.y), c.box) << c.x << "," << c.y;
        EXPECT_EQ(sprite.HitTestPixel(c.x, c.y), c.pixel) << c.x << "," << c.y;
    }
    // Without a picture nothing can be hit, yet the frame number can still be set.
    sprite.ReleaseImage();
    EXPECT_FALSE(sprite.HitTestBox(15, 20));
    sprite.SetFrame(2);
    EXPECT_EQ(sprite.GetCurrentFrame(), 2);
}

TEST_F(SpriteTest, AFrameCountOfZeroIsOneFrame) {
    CSprite sprite("gfx\\strip.bmp", false);
    sprite.SetFrameCount(0);
    EXPECT_EQ(sprite.GetFrameCount(), 1);
    // One frame spans the whole strip, and a count of 0 never becomes a divisor.
    EXPECT_EQ(sprite.GetFrameWidth(), 8);
}

TEST_F(SpriteTest, DrawPlacesTheFrameAtPositionMinusAnchor) {
    FillBack(Argb(0, 0, 0));
    CSprite sprite("gfx\\strip.bmp", false);
    sprite.SetFrameCount(4);
    sprite.SetFrame(3);
    sprite.SetPosition(12, 9);
    sprite.SetAnchor(2, 1);
    sprite.Draw(0);
    // The frame starts at 12 - 2 = 10 across and 9 - 1 = 8 down; index 30 of the ramp is the
    // colour (30, 225, 15). Pixel (12, 8) lies just past its right edge.
    EXPECT_EQ(Pixel(10, 8), Argb(30, 225, 15));
    EXPECT_EQ(Pixel(11, 9), Argb(30, 225, 15));
    EXPECT_EQ(Pixel(12, 8), Argb(0, 0, 0));
    sprite.SetHidden(true);
    sprite.SetPosition(30, 30);
    sprite.Draw(0);
    // This is where the first pixel of the hidden sprite would have landed: 30 - 2 and 30 - 1.
    EXPECT_EQ(Pixel(28, 29), Argb(0, 0, 0));
}

// Adds a map of three provinces to the sprite fixture. The front end is created by the test that
// needs it but deleted here, so it goes away even when an assertion ends that test early.
class MapEffectTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        m_map = std::make_unique<CProvinceFixture>(3);
    }
    void TearDown() override {
        m_map.reset();
        g_mapModeFlags = 0;
        delete g_frontEnd;
        g_frontEnd = nullptr;
        SpriteTest::TearDown();
    }

    std::unique_ptr<CProvinceFixture> m_map;
};

// The expected fades fit 32 minus the whole part of 32 x elapsed / duration. After 99 of 100 ticks
// that is 32 - 31 = 1, so the sprite is still faintly there, and at 100 it reaches 0 and asks for
// removal. A duration of 0 ends on the first tick, even one of 0 ticks.
TEST_F(MapEffectTest, AFadingSpriteFadesByTheElapsedShareAndEnds) {
    struct Case {
        int duration;
        std::vector<int> ticks;
        int fade;
        int answer;
    };
    const Case cases[] = {
        {100, {25}, 24, kEventNotHandled}, {100, {25, 25, 25}, 8, kEventNotHandled},
        {100, {99}, 1, kEventNotHandled},  {100, {60, 40}, 0, kEventHandledDelete},
        {0, {0}, 0, kEventHandledDelete},
    };
    for (const Case& c : cases) {
        CFadingProvinceSprite fading(1, c.duration, std::make_unique<CSpriteWorld>("gfx\\strip.bmp", false));
        int answer = kEventNotHandled;
        for (int t : c.ticks) answer = fading.HandleAnimationTick(t);
        EXPECT_EQ(fading.GetInner()->GetFadeValue(), c.fade) << c.duration;
        EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(MapEffectTest, MapEffectsEndWhenTheFrontEndShows) {
    g_frontEnd = new CNewFrontEnd();
    CFadingProvinceSprite fading(1, 100, std::make_unique<CSpriteWorld>("gfx\\strip.bmp", false));
    CPlayOnceSprite once(1);
    once.LoadImage("gfx\\strip.bmp", false);
    once.SetFrameCount(4);
    once.SetFrame(0);
    once.SetPeriod(5);
    // A front end that exists but is not active leaves the effects running.
    EXPECT_EQ(fading.HandleAnimationTick(1), kEventNotHandled);
    EXPECT_EQ(once.HandleAnimationTick(1), kEventNotHandled);
    g_frontEnd->SetActive(true);
    // After 2 of 100 ticks, and 2 of 5 for the other sprite, neither would have ended by itself.
    EXPECT_EQ(fading.HandleAnimationTick(1), kEventHandledDelete);
    EXPECT_EQ(once.HandleAnimationTick(1), kEventHandledDelete);
}

TEST_F(MapEffectTest, APlayOnceSpriteEndsOnItsLastFrame) {
    CPlayOnceSprite once(2);
    once.LoadImage("gfx\\strip.bmp", false);
    once.SetFrameCount(4);
    once.SetFrame(0);
    once.SetPeriod(5);
    EXPECT_EQ(once.HandleAnimationTick(10), kEventNotHandled);
    EXPECT_EQ(once.GetCurrentFrame(), 2);
    EXPECT_EQ(once.HandleAnimationTick(5), kEventNotHandled);
    EXPECT_EQ(once.GetCurrentFrame(), 3);
    // Reaching frame 3 does not end the sprite; the next tick does, even one shorter than the
    // period. The last frame is therefore shown for at least one tick.
    EXPECT_EQ(once.HandleAnimationTick(1), kEventHandledDelete);
}

// A province with drawEnabled 0 hides the effect altogether, while one that is not visible shows
// it at half brightness: (30, 225, 15) becomes (15, 112, 7), rounded down.
TEST_F(MapEffectTest, MapEffectsDrawOnlyOverShownProvinces) {
    g_viewRect = {0, 0, 63, 47};
    g_mapCentre = CPoint(63 / 2, 47 / 2);  // the view's origin at the map's (0, 0)
    g_mapZoom = 0;
    struct Case {
        int province;
        uint8_t display, visible;
        uint32_t expected;
    };
    const uint32_t black = Argb(0, 0, 0);
    // Slot 3 is the first border slot behind the three provinces: no province to draw over.
    const Case cases[] = {
        {2, 0, 1, black}, {2, 1, 1, Argb(30, 225, 15)}, {2, 1, 0, Argb(15, 112, 7)}, {3, 1, 1, black}};
    for (const Case& c : cases) {
        FillBack(black);
        (*m_map)[c.province].drawEnabled = c.display;
        (*m_map)[c.province].visible = c.visible;
        CPlayOnceSprite once(c.province);
        once.LoadImage("gfx\\strip.bmp", false);
        once.SetFrameCount(4);
        once.SetFrame(3);
        once.SetAnchor(0, 0);
        once.SetPosition(20, 10);
        once.Draw(0);
        EXPECT_EQ(Pixel(20, 10), c.expected) << c.province << " " << int(c.display) << int(c.visible);
    }
    // The view globals outlive the test, so they are reset for the tests that follow.
    g_viewRect = {};
    g_mapCentre = CPoint();
}

}  // namespace

namespace {
// The clock's animation tick reaches the sprites through the display list.
TEST_F(SpriteTest, TheAnimationTickEventAdvancesSpritesInTheDisplayList) {
    CDisplayList list;
    CDisplayList* previous = g_displayList;
    // The event works through the global list, so a local one stands in for it during the test.
    g_displayList = &list;
    CSprite sprite("gfx\\strip.bmp", false);
    sprite.SetFrameCount(4);
    sprite.SetPeriod(5);
    list.Add(&sprite, 500, 0);
    CVQAnimTickEvent tick(7);
    tick.Process();
    // Seven ticks at period 5 give one frame and leave 2 on the counter.
    EXPECT_EQ(sprite.GetCurrentFrame(), 1);
    // The number after the tick's event type, with the same argument. Had it counted as a tick, 2
    // + 7 would have moved the sprite to frame 2.
    CVQIntEvent other(_CVQEVT_TICK_ANIMATIONS_ + 1, g_everyoneID, 7);
    EXPECT_EQ(sprite.HandleEvent(&other), kEventNotHandled);
    EXPECT_EQ(sprite.GetCurrentFrame(), 1);
    // Locals die in reverse order, the sprite before the list, so it is taken off while both still
    // exist.
    list.RemoveDrawable(&sprite);
    g_displayList = previous;
}
}  // namespace
