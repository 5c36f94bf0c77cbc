#include "world/GameMap.h"

#include "world/Province.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(GameMapTest, MapToScreenWrapsScrollsAndZooms) {
    CGameMap map;
    g_gameMap = &map;
    g_mapViewRect = {10, 20, 500, 400};
    struct Case {
        int scrollX, scrollY, zoom;
        CPoint in;
        CPoint out;
        bool inside;
    };
    const Case cases[] = {
        {0, 0, 0, {100, 50}, {110, 70}, true},    {1000, 0, 0, {1100, 50}, {110, 70}, true},
        {29900, 0, 0, {48, 50}, {110, 70}, true},  // past the map's right edge x wraps to 0
        {0, 0, 1, {200, 100}, {110, 70}, true},   {0, 0, 2, {-4, 0}, {10 + (29948 >> 2), 20}, false},
        {0, 100, 0, {0, 50}, {10, -30}, false},
    };
    for (const Case& c : cases) {
        map.SetScroll(c.scrollX, c.scrollY);
        g_mapZoomShift = c.zoom;
        CPoint out;
        EXPECT_EQ(MapToScreen(c.in, out), c.inside) << c.in.x << "," << c.in.y;
        EXPECT_EQ(out, c.out) << c.in.x << "," << c.in.y;
    }
    g_gameMap = nullptr;
    g_mapZoomShift = 0;
    g_mapViewRect = {};
}

}  // namespace
