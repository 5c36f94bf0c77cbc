// The weather step over small maps: seasons by climate, month and hemisphere, the moving
// patterns, the new pattern of a step, and the same weather from the same seed.
#include "ProvinceFixture.h"

#include "core/GameClock.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "world/Weather.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr int kNorthY = 1000;
constexpr int kSouthY = 9000;

class WeatherTest : public ::testing::Test {
protected:
    void SetUp() override {
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        m_global = std::make_unique<CVQGlobal>();
        m_previousGlobal = g_global;
        g_global = m_global.get();
    }
    void TearDown() override {
        g_weatherPatterns.clear();
        g_global = m_previousGlobal;
        CGameClock::Stop();
    }

    static void SetMonth(int month) { g_gameClock->SetDate(CGameDate(0, 0, month, 1940)); }

    // A row of land provinces 1 .. count - 1, each bordering the next, in one climate; boxes
    // one step apart from west to east.
    static void MakeRow(CProvinceFixture& map, int count, int climate, int y) {
        for (int id = 1; id < count; ++id) {
            map.SetRow(id, {kTerrainClear, 2, CPoint(id * 100, y)});
            map[id].SetGroups(2, 0, 0, climate);
            map[id].SetBoundingBox(id * 100 - 10, y - 10, id * 100 + 10, y + 10);
            if (id > 1) map.Link(id - 1, id);
        }
    }

    std::unique_ptr<CVQGlobal> m_global;
    CVQGlobal* m_previousGlobal = nullptr;
};

TEST_F(WeatherTest, SeasonsFollowClimateMonthAndHemisphere) {
    struct Case {
        int climate, y, month, before, seed;
        int after;      // for province 1
        int staggered;  // for province 2 (t differs from province 1's)
    };
    // Province 1 has t = (1 + seed) mod 60; with seed 59 it is 0 and province 2's is 1.
    const Case cases[] = {
        {1, kNorthY, 0, kWeatherClear, 59, kWeatherFrozen, kWeatherFrozen},    // arctic January
        {1, kNorthY, 5, kWeatherFrozen, 59, kWeatherClear, kWeatherClear},     // arctic June
        {1, kNorthY, 4, kWeatherFrozen, 59, kWeatherClear, kWeatherFrozen},    // arctic May: thaw staggered
        {1, kNorthY, 4, kWeatherFrozen, 3, kWeatherFrozen, kWeatherFrozen},    // no province's turn
        {3, kSouthY, 6, kWeatherClear, 59, kWeatherFrozen, kWeatherFrozen},    // temperate south July
        {3, kSouthY, 5, kWeatherClear, 59, kWeatherFrozen, kWeatherClear},     // freeze month, staggered
        {3, kNorthY, 0, kWeatherClear, 59, kWeatherClear, kWeatherClear},      // no northern winter
        {4, kNorthY, 3, kWeatherFrozen, 59, kWeatherMuddy, kWeatherFrozen},    // muddy thaw
        {1, kNorthY, 0, kWeatherSnowing, 59, kWeatherFrozen, kWeatherFrozen},  // snow outside patterns
        {7, kNorthY, 6, kWeatherStorm, 59, kWeatherClear, kWeatherClear},      // rain outside patterns
    };
    for (const Case& c : cases) {
        CProvinceFixture map(3);
        MakeRow(map, 3, c.climate, c.y);
        map[0].unenterable = 1;
        map[1].weather = map[2].weather = c.before;
        SetMonth(c.month);
        // Enough patterns over province 0 that no new one is seeded into the row.
        for (int n = 0; n < 24; ++n) AddWeatherPattern()->provinces = {0};
        StepWeather(c.seed);
        EXPECT_EQ(map[1].weather, c.after)
            << "climate " << c.climate << " month " << c.month << " seed " << c.seed;
        EXPECT_EQ(map[2].weather, c.staggered) << "climate " << c.climate << " month " << c.month;
        g_weatherPatterns.clear();
    }
}

TEST_F(WeatherTest, StaticWeatherNeverChanges) {
    CProvinceFixture map(4);
    MakeRow(map, 4, 1, kNorthY);
    SetMonth(0);
    m_global->weatherStatic = true;
    for (int seed = 0; seed < 20; ++seed) StepWeather(seed);
    for (int id = 0; id < 4; ++id) EXPECT_EQ(map[id].weather, kWeatherClear) << id;
    EXPECT_TRUE(g_weatherPatterns.empty());
}

TEST_F(WeatherTest, OneNewPatternPerStepAndNoneAcrossAridLand) {
    CProvinceFixture map(40);
    MakeRow(map, 40, 8, kNorthY);
    SetMonth(6);
    StepWeather(12345);
    ASSERT_EQ(g_weatherPatterns.size(), 1u) << "many are missing, one is made";
    for (int seed = 1; seed <= 60; ++seed) {
        StepWeather(seed);
        for (int id = 1; id < 40; ++id)
            ASSERT_FALSE(map[id].weather >= kWeatherRaining && map[id].weather <= kWeatherBlizzard) << id;
    }
    // Province 0 is sea of no climate: the one place where rain may start.
    for (const auto& pattern : g_weatherPatterns)
        for (int id : pattern->provinces) EXPECT_EQ(id, 0);
    EXPECT_LE(g_weatherPatterns.size(), 61u);
}

TEST_F(WeatherTest, PatternsSpreadAndMoveOverATropicalMap) {
    CProvinceFixture map(30);
    MakeRow(map, 30, 7, kNorthY);
    map[0].unenterable = 1;
    SetMonth(6);
    CWeatherPattern* pattern = AddWeatherPattern();
    int moves = 0;
    int widest = 0;
    int lastCentre = 0;
    for (int step = 0; step < 300; ++step) {
        // A pattern that lost its centre starts again in the middle of the row.
        if (pattern->centre == 0) {
            pattern->centre = lastCentre = 15;
            pattern->provinces = {15};
            pattern->heading = 2;  // east
            pattern->speed = 1;
        }
        StepWeather(step * 7919);
        widest = std::max(widest, static_cast<int>(pattern->provinces.size()));
        if (pattern->centre != lastCentre && pattern->centre != 0) ++moves;
        lastCentre = pattern->centre;
        for (int id : pattern->provinces) ASSERT_TRUE(id >= 1 && id < 30) << id;
    }
    EXPECT_GT(widest, 1) << "rain spreads to neighbours";
    EXPECT_GT(moves, 0) << "the centre moves on";
}

TEST_F(WeatherTest, CentreWithoutRainIsDroppedAndDryProvincesLeave) {
    CProvinceFixture map(6);
    MakeRow(map, 6, 8, kNorthY);
    map[0].unenterable = 1;
    SetMonth(6);
    CWeatherPattern* pattern = AddWeatherPattern();
    pattern->centre = 3;
    pattern->provinces = {2, 3, 4};
    map[2].weather = map[3].weather = kWeatherRaining;
    map[4].weather = kWeatherStorm;
    StepWeather(77);
    EXPECT_EQ(pattern->centre, 0);
    EXPECT_TRUE(pattern->provinces.empty());
    EXPECT_EQ(map[2].weather, kWeatherClear);
    EXPECT_EQ(map[3].weather, kWeatherClear);
    EXPECT_EQ(map[4].weather, kWeatherClear);
    EXPECT_EQ(pattern->stepsSinceMove, 1);
}

TEST_F(WeatherTest, EqualSeedsGiveEqualWeather) {
    auto run = [this]() {
        CProvinceFixture map(60);
        for (int id = 1; id < 60; ++id) {
            const int climate = 1 + id % 8;
            map.SetRow(id, {id % 11 == 0 ? kTerrainInlandWater : kTerrainClear, 2,
                            CPoint(id * 100, id % 2 ? kNorthY : kSouthY)});
            map[id].SetGroups(2, 0, 0, climate);
            map[id].SetBoundingBox((id % 10) * 300, (id / 10) * 300, (id % 10) * 300 + 200,
                                   (id / 10) * 300 + 200);
            if (id > 1) map.Link(id - 1, id);
            if (id > 10) map.Link(id - 10, id);
        }
        std::string codes;
        for (int step = 0; step < 360; ++step) {
            SetMonth(step / 30);
            StepWeather(step * 104729 + 17);
            for (int id = 0; id < 60; ++id) codes += static_cast<char>('0' + map[id].weather);
        }
        g_weatherPatterns.clear();
        return codes;
    };
    const std::string first = run();
    EXPECT_EQ(run(), first);
    // Every code shows up over a year of this map.
    for (char code = '0'; code <= '6'; ++code) EXPECT_NE(first.find(code), std::string::npos) << code;
    // The codes of this map and seeds as they were when the step was written: a change of the
    // step's rules or of its order of random numbers shows here.
    uint32_t hash = 2166136261u;
    for (char c : first) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    EXPECT_EQ(hash, 552117305u) << hash;
}

TEST_F(WeatherTest, RingsAndDirections) {
    CProvinceFixture map(6);
    MakeRow(map, 6, 3, kNorthY);
    struct Ring {
        int a, b, ring;
    };
    for (const Ring& r : {Ring{2, 2, 0}, Ring{1, 2, 1}, Ring{3, 1, 2}, Ring{5, 1, 3}, Ring{1, 0, 3}})
        EXPECT_EQ(WeatherRingDistance(r.a, r.b), r.ring) << r.a << " " << r.b;
    struct Direction {
        int dx, dy, heading;
    };
    const Direction directions[] = {
        {0, 10, 0},  {0, -10, 4},  {10, 0, 2},   {10, 30, 0},   {10, 10, 1},   {10, -10, 3}, {10, -30, 4},
        {-10, 0, 6}, {-10, 30, 0}, {-10, 10, 7}, {-10, -10, 5}, {-10, -30, 4}, {10, 4, 2},   {10, 6, 1},
    };
    for (const Direction& d : directions) {
        map[1].SetBoundingBox(1000, 1000, 1000, 1000);
        map[2].SetBoundingBox(1000 + d.dx, 1000 + d.dy, 1000 + d.dx, 1000 + d.dy);
        EXPECT_EQ(WeatherDirection(1, 2), d.heading) << d.dx << ", " << d.dy;
    }
}

TEST_F(WeatherTest, TinyMapsStepWithoutDividingByZero) {
    for (int count : {0, 1}) {
        CProvinceFixture map(count);
        StepWeather(5);
        if (count == 0) {
            EXPECT_TRUE(g_weatherPatterns.empty());
        }
        for (const auto& pattern : g_weatherPatterns) EXPECT_TRUE(pattern->provinces.empty());
        g_weatherPatterns.clear();
    }
}

}  // namespace
