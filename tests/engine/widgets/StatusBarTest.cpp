// Status bars (fill width, border, colours, redraw only on change, narrow bars), the colour
// indices built at start-up, and the battle progress bar drawn into a target.
#include "engine/widgets/StatusBar.h"

#include "EngineTestSupport.h"
#include "country/CountryTagTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int kFill = 9;
constexpr int kBlackIndex = 3;

class StatusBarTest : public CVideoTest {
protected:
    void SetUp() override {
        StartVideo(128, 96);
        // Grey everywhere but a black entry and the five bar colours; entry 60 is the map
        // colour of the test country, entry 61 the same colour again.
        CColourTable colours;
        for (SRgb& c : colours) c = {100, 100, 100};
        colours[kBlackIndex] = {0, 0, 0};
        colours[10] = {0, 255, 0};
        colours[20] = {128, 255, 0};
        colours[30] = {255, 255, 0};
        colours[40] = {255, 160, 0};
        colours[50] = {255, 0, 0};
        g_countryTagTable[7].colour = 3;
        const uint32_t map = MapModeColor(7);
        m_mapColour = {static_cast<uint8_t>(map & 0xFF), static_cast<uint8_t>(map >> 8 & 0xFF),
                       static_cast<uint8_t>(map >> 16 & 0xFF)};
        colours[60] = colours[61] = m_mapColour;
        m_folder.Write("gfx/palette/statusbar.act", EncodeAct(colours));
        g_statusBarPalette = GetPalette("statusbar.act");
    }
    void TearDown() override {
        FreeBattleProgressBitmaps();
        g_countryTagTable[7].colour = 0;
        CVideoTest::TearDown();
    }
    static int Byte(CVQStatusBar& bar, int x, int y) {
        return static_cast<int>(bar.GetImage()->GetPixel(x, y));
    }

    SRgb m_mapColour;
};

TEST_F(StatusBarTest, BarsFillToTheirPercentageInsideTheBorder) {
    struct Case {
        int percentage;
        int filledColumns;
    };
    for (const Case& c :
         {Case{0, 2}, Case{50, 21}, Case{100, 42}, Case{-20, 2}, Case{150, 42}, Case{3, 2}, Case{10, 4}}) {
        SCOPED_TRACE(c.percentage);
        CVQStatusBar bar(44, 6, 1);
        EXPECT_EQ(Byte(bar, 0, 0), kBlackIndex);  // a new bar is black
        bar.SetValue(c.percentage, kFill);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 44; ++x) {
                const bool border = x == 0 || x == 43 || y == 0 || y == 5;
                const int expected = border ? kBlackIndex : (x <= c.filledColumns ? kFill : 255);
                ASSERT_EQ(Byte(bar, x, y), expected) << x << "," << y;
            }
        }
        EXPECT_EQ(bar.GetLastPercentage(), std::clamp(c.percentage, 0, 100));
    }
}

TEST_F(StatusBarTest, TheSameValueTwiceDrawsNothing) {
    CVQStatusBar bar(44, 6, 1);
    bar.SetValue(50, kFill);
    *bar.GetImage()->PixelAddress(30, 3) = 77;
    bar.GetImage()->Unlock();
    bar.SetValue(50, kFill);
    EXPECT_EQ(Byte(bar, 30, 3), 77);
    bar.SetValue(50, kFill + 1);  // another colour redraws
    EXPECT_EQ(Byte(bar, 30, 3), 255);
    EXPECT_EQ(Byte(bar, 5, 3), kFill + 1);
    bar.SetValue(51, kFill + 1);
    EXPECT_EQ(Byte(bar, 21, 3), kFill + 1);
    EXPECT_EQ(Byte(bar, 22, 3), 255);
}

TEST_F(StatusBarTest, BarsNarrowerThanTheirBorderStayInsideThePicture) {
    struct Case {
        int width, height, border;
    };
    for (const Case& c : {Case{2, 4, 1}, Case{3, 3, 1}, Case{1, 1, 0}, Case{4, 4, 3}, Case{5, 3, -1}}) {
        SCOPED_TRACE(c.width * 100 + c.border);
        CVQStatusBar bar(c.width, c.height, c.border);
        bar.SetValue(100, kFill);
        bar.SetValue(0, kFill + 1);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const int value = Byte(bar, x, y);
                EXPECT_TRUE(value == kBlackIndex || value == kFill + 1 || value == 255) << x << "," << y;
            }
    }
}

TEST_F(StatusBarTest, StartUpFindsTheNearestBarColours) {
    BuildStatusBarColours();
    EXPECT_EQ(std::vector<int>(g_statusBarColours, g_statusBarColours + kStatusBarColourCount),
              (std::vector<int>{10, 20, 30, 40, 50}));
    // The lowest of two equal entries.
    EXPECT_EQ(g_countryBarColours[7], 60);
    const uint32_t map = MapModeColor(7);
    EXPECT_NE(map, MapModeColor(1));  // another colour index
    EXPECT_EQ(g_countryBarColours[443],
              g_statusBarPalette->FindNearest(static_cast<int>(MapModeColor(443) & 0xFF),
                                              static_cast<int>(MapModeColor(443) >> 8 & 0xFF),
                                              static_cast<int>(MapModeColor(443) >> 16)));
}

// The battle progress pictures: A index 10, B index 20 and an 8-wide marker index 30, over a
// target 100 pixels wide. Blits keep x and the clip's sides even, so the last column but one
// is the last B reaches.
class BattleProgressTest : public CVideoTest {
protected:
    void SetUp() override {
        StartVideo(128, 96);
        m_folder.Write("gfx/interface/battle_progress A.bmp",
                       EncodeBmp8(kWidth, 4, std::vector<uint8_t>(kWidth * 4, 10), RampColours()));
        m_folder.Write("gfx/interface/battle_progress B.bmp",
                       EncodeBmp8(kWidth, 4, std::vector<uint8_t>(kWidth * 4, 20), RampColours()));
        m_folder.Write("gfx/interface/battle_progress marker.bmp",
                       EncodeBmp8(8, 4, std::vector<uint8_t>(32, 30), RampColours()));
    }
    void TearDown() override {
        FreeBattleProgressBitmaps();
        CVideoTest::TearDown();
    }
    static constexpr int kWidth = 100;
};

TEST_F(BattleProgressTest, TheShareSplitsTheBarAndPlacesTheMarker) {
    DrawBattleProgress(nullptr, 0.5f);  // nothing loaded yet: nothing happens
    LoadBattleProgressBitmaps();
    ASSERT_NE(g_battleProgressA, nullptr);
    ASSERT_NE(g_battleProgressMarker, nullptr);
    EXPECT_EQ(g_battleProgressMarker->GetImage()->GetPath(), "gfx\\interface\\battle_progress marker.bmp");
    const uint32_t a = Argb(10, 245, 5) & 0xFFFFFF;
    const uint32_t b = Argb(20, 235, 10) & 0xFFFFFF;
    const uint32_t m = Argb(30, 225, 15) & 0xFFFFFF;
    struct Case {
        float share;
        int bFrom, bTo;  // columns covered by B (bFrom > bTo: none)
        int marker;      // the marker's first column
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.0f, 0, 97, 0},  {0.5f, 50, 97, 46}, {1.5f, 1, 0, 90},    {1.0f, 1, 0, 90},
        {-3.0f, 0, 97, 0}, {nan, 0, 97, 0},    {0.25f, 24, 97, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        CSprite target(kWidth, 4, 32);
        DrawBattleProgress(&target, c.share);
        for (int x = 0; x < kWidth; ++x) {
            uint32_t expected = a;
            if (x >= c.bFrom && x <= c.bTo) expected = b;
            if (x >= c.marker && x < c.marker + 8) expected = m;
            ASSERT_EQ(target.GetImage()->GetPixel(x, 2) & 0xFFFFFF, expected) << "column " << x;
        }
    }
}

}  // namespace
