// The per-game set-up of the drawing order and of the border pseudo-provinces.
#include "ProvinceFixture.h"
#include "world/GameMapLoad.h"
#include "world/Province.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Puts the drawing order back as the test found it.
struct CSavedOrder {
    // The pointer pair picks the iterator constructor, so all kMaxProvinceCount entries are
    // copied, not just the few a test sorts.
    std::vector<int> saved{g_provincesByY, g_provincesByY + kMaxProvinceCount};
    ~CSavedOrder() { std::copy(saved.begin(), saved.end(), g_provincesByY); }
};

TEST(ProvinceOrderTest, ProvincesAreOrderedByTheirUnitPositionRow) {
    CSavedOrder order;
    CProvinceFixture map(6);
    // Two pairs tie: provinces 1 and 5 in row 10, 0 and 2 in row 300. The expected order 3, 1, 5,
    // 0, 2, 4 puts the lower id first within a tie.
    const int rows[] = {300, 10, 300, 5, 9999, 10};
    for (int id = 0; id < 6; ++id) map[id].unitPosition = CPoint(100 * id, rows[id]);
    SortProvincesByY();
    const std::vector<int> sortedIds(g_provincesByY, g_provincesByY + 6);
    EXPECT_EQ(sortedIds, (std::vector<int>{3, 1, 5, 0, 2, 4}));
    // Every id once, nothing written past the count.
    g_provincesByY[6] = -7;
    // Row 0 moves province 2 ahead of province 3 in row 5, so the second sort has work to do. The
    // -7 just past the six entries shows any overrun.
    map[2].unitPosition.y = 0;
    SortProvincesByY();
    EXPECT_EQ(g_provincesByY[0], 2);
    EXPECT_EQ(g_provincesByY[6], -7);
    std::vector<int> sorted(g_provincesByY, g_provincesByY + 6);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(ProvinceOrderTest, BorderPseudoProvincesGetSlotsVisibilityAndIdentities) {
    CProvinceFixture map(5);
    // Every entry starts with values the set-up has to change, so a right answer below cannot be a
    // leftover.
    for (int id = 0; id < 5 + kBorderProvinceCount; ++id) {
        map[id].SetProvinceId(0);
        map[id].visible = 1;
        map[id].drawEnabled = 1;
    }
    SetUpBorderProvinces();
    struct Case {
        int id;
        int slot;
        int visible;
    };
    // The map's own provinces are 0 to 4, so the border ones start at id 5.
    const Case cases[] = {{0, 32, 0}, {5, 24, 1}, {6, 25, 1}, {7, 56, 0}, {8, 57, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(map[c.id].colourSlot, c.slot);
        EXPECT_EQ(map[c.id].visible, c.visible);
    }
    EXPECT_EQ(map[0].drawEnabled, 0);
    EXPECT_EQ(map[1].drawEnabled, 1) << "map provinces keep theirs";
    for (int k = 0; k < kBorderProvinceCount; ++k) {
        EXPECT_EQ(map[5 + k].GetIndex(), 5 + k);
        EXPECT_EQ(map[5 + k].GetID(), CVQID(kIdTypeProvince, 5 + k));
    }
}

}  // namespace
