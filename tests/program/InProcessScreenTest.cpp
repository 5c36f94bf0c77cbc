// The sample game run inside the test (ScreenSession.h): the frame drawn into the back buffer,
// a click on the map selecting a French province, the province search box and the minimap moving
// the map, and game time moved by the manual clock.
#include "core/GameClock.h"
#include "persistence/Game.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/Province.h"
#include "world/ProvinceOverlay.h"

#include "ScreenSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kInProcessSelectedLand = 0x97804Cu;
constexpr uint32_t kInProcessLand = 0xCDB578u;
constexpr uint32_t kInProcessProvincePanel = 0x999966u;  // the plains picture (153, 153, 102)

using InProcessScreenTest = screen_session::ScreenSessionTest;

void PlayTheSampleGame(screen_session::CScreenSession& session) {
    ASSERT_TRUE(session.StartSampleGame());
    ASSERT_NE(g_player, nullptr);
    EXPECT_STREQ(g_player->GetName(), "England");
    ASSERT_EQ(session.Width(), 1024);
    // London selected in its window at the start.
    EXPECT_EQ(session.Pixel(540, 380), kInProcessSelectedLand);
    EXPECT_EQ(session.Pixel(160, 180), kInProcessProvincePanel);

    // A click on France: selected on the map, in the province window.
    session.Click(700, 600);
    ASSERT_TRUE(session.Run(3));
    EXPECT_EQ(session.Pixel(650, 620), kInProcessSelectedLand);
    EXPECT_EQ(session.Pixel(540, 380), kInProcessLand);
    EXPECT_EQ(g_player->m_activeWindowNumber, 4);

    // "?", a province's name and Return: the map centres on it.
    const int target = FindGotoProvince("Wanamin");
    ASSERT_GT(target, 0);
    const CPoint before = g_mapCentre;
    session.Type("?");
    ASSERT_TRUE(session.Run(2));
    session.Type("wanamin{Return}");
    ASSERT_TRUE(session.Run(3));
    EXPECT_NE(g_mapCentre.x, before.x);
    EXPECT_EQ(g_mapCentre.x, g_provinces[target].centrePosition.x);
    EXPECT_FALSE(g_interface->GetSearchBox()->IsOpen());

    // A click on the minimap moves the map there: the left part of the picture is the west.
    const CPoint beforeMinimap = g_mapCentre;
    session.Click(30, 700);
    ASSERT_TRUE(session.Run(3));
    EXPECT_LT(g_mapCentre.x, beforeMinimap.x);
    EXPECT_EQ(g_player->m_activeWindowNumber, 4) << "the click stays with the minimap";

    // Game time runs only as the test's clock fires.
    const int hours = g_gameClock->GetDate().GetTotalHours();
    ASSERT_TRUE(session.Run(5));
    EXPECT_EQ(g_gameClock->GetDate().GetTotalHours(), hours);
    session.Tick(400);
    ASSERT_TRUE(session.Run(20));
    EXPECT_GT(g_gameClock->GetDate().GetTotalHours(), hours);
}

TEST_F(InProcessScreenTest, TheSampleGameTakesClicksKeysAndClockTicksInProcess) {
    VQ_IN_SCREEN_SESSION(PlayTheSampleGame);
}

// Rain over the capital: in the weather mode its picture is drawn around the province's centre
// and nowhere else; the political mode draws none. Each frame is compared with one drawn without
// the rain picture, the weather and the province colours being the same.
void RainShowsOverTheCapitalInTheWeatherMode(screen_session::CScreenSession& session) {
    ASSERT_TRUE(session.StartSampleGame());
    ASSERT_NE(g_mapSymbols.rain, nullptr) << "the rain picture of the sample world";
    CProvince& capital = g_provinces[g_player->GetCapitalProvince()];
    capital.weather = kWeatherRaining;
    CPoint centre;
    ASSERT_TRUE(MapToScreen(capital.centrePosition, centre));
    constexpr int kAround = 40;  // half the square of the screen compared
    constexpr int kPicture = 13;  // half the picture and a pixel
    auto around = [&] {
        std::vector<uint32_t> pixels;
        for (int y = centre.y - kAround; y <= centre.y + kAround; ++y)
            for (int x = centre.x - kAround; x <= centre.x + kAround; ++x) pixels.push_back(session.Pixel(x, y));
        return pixels;
    };
    struct Case {
        int mode;
        bool drawn;
    };
    const Case cases[] = {{2, true}, {0, false}};
    CSpriteWorld* rain = g_mapSymbols.rain;
    for (const Case& c : cases) {
        SetMapMode(g_player->GetIndex(), c.mode);
        g_mapSymbols.rain = nullptr;
        ASSERT_TRUE(session.Run(3));
        const std::vector<uint32_t> without = around();
        g_mapSymbols.rain = rain;
        ASSERT_TRUE(session.Run(3));
        const std::vector<uint32_t> with = around();
        int inside = 0, outside = 0;
        for (int y = -kAround; y <= kAround; ++y)
            for (int x = -kAround; x <= kAround; ++x) {
                const size_t i = static_cast<size_t>((y + kAround) * (2 * kAround + 1) + x + kAround);
                if (with[i] == without[i]) continue;
                (std::abs(x) <= kPicture && std::abs(y) <= kPicture ? inside : outside) += 1;
            }
        EXPECT_EQ(outside, 0) << "mode " << c.mode;
        if (c.drawn)
            EXPECT_GE(inside, 20) << "mode " << c.mode;
        else
            EXPECT_EQ(inside, 0) << "mode " << c.mode;
    }
    capital.weather = kWeatherClear;
}

TEST_F(InProcessScreenTest, RainShowsOverTheCapitalInTheWeatherModeOnly) {
    VQ_IN_SCREEN_SESSION(RainShowsOverTheCapitalInTheWeatherMode);
}

}  // namespace
