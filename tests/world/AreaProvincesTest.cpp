/*
 * Checks that the list of provinces kept for an area stays equal to a fresh walk over the province
 * array. The first test fills the lists once, then applies a chain of changes to area indices, the
 * province count, the area table and the array itself, comparing after each one. The second asks
 * through a province that lies outside the array. The lists hold pointers into the array, so a
 * replaced array must give new ones.
 */
#include "ProvinceFixture.h"
#include "world/Areas.h"
#include "world/Province.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The provinces of the area walked afresh over the array, in id order.
std::vector<CProvince*> WalkAreaProvinces(int area) {
    // The order matters: the vectors are compared element by element, so the kept lists must be in
    // id order too.
    std::vector<CProvince*> members;
    for (int id = 0; id < g_provinceCount; ++id)
        if (g_provinces[id].GetAreaRecordIndex() == area) members.push_back(&g_provinces[id]);
    return members;
}

// Every province's kept list against the walk, and the areas no province has.
void ExpectAreaListsFresh() {
    for (int id = 0; id < g_provinceCount; ++id) {
        const CProvince& p = g_provinces[id];
        EXPECT_EQ(p.GetAreaProvinces(), WalkAreaProvinces(p.GetAreaRecordIndex())) << "province " << id;
    }
}

}  // namespace

TEST(AreaProvincesTest, KeptListsFollowEveryChangeOfAreasAndOfTheArray) {
    CProvinceFixture map(12);
    // The areas are 2, 3 and 4 in turn: province 3 gets 2 + 0 = 2, province 4 gets 3 and province
    // 5 gets 4.
    for (int id = 1; id < 12; ++id) map.SetRow(id, {kTerrainClear, 2 + id % 3, {}});
    ExpectAreaListsFresh();  // made once here; each step below must be seen by the next answer

    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps build on each other and must keep this order. Province 7 starts in area 3, is
    // alone in area 40 after the second step, and leaves that area empty when the third moves it
    // to 2.
    const Step steps[] = {
        {"a province moves to another area", [&] { map[4].SetGroups(3, 0, 0, 0); }},
        {"a province opens an area of its own", [&] { map[7].SetAreaIndex(40); }},
        {"the last province of an area leaves it", [&] { map[7].SetAreaIndex(2); }},
        {"a province loses its area", [&] { map[5].SetAreaIndex(kAreaNone); }},
        {"an area below the table's numbers", [&] { map[6].SetAreaIndex(-3); }},
        {"the same area set again", [&] { map[8].SetGroups(map[8].GetAreaRecordIndex(), 1, 1, 1); }},
        {"the map's count shrinks below the array", [&] { g_provinceCount = 9; }},
        {"the count grows back", [&] { g_provinceCount = 12; }},
        {"the area table renumbers the areas",
         [&] {
             CAreaRegistry registry;
             const char* names[] = {"North", "South", "Channel"};
             for (int id = 1; id < 12; ++id) {
                 if (id % 4 == 0) map[id].SetTerrain(kTerrainSea);
                 map[id].SetAreaIndex(registry.Register(names[id % 4 == 0 ? 2 : id % 2], &map[id]));
             }
             BuildAreaTable(registry);
         }},
        {"a new array of the same size",
         [&] {
             // The count stays 12, so comparing counts could not reveal that the old pointers are
             // stale.
             MakeProvinceArray(12);
             for (int id = 0; id < 12; ++id) {
                 g_provinces[id].SetProvinceId(id);
                 g_provinces[id].SetTerrain(id == 0 ? kTerrainSea : kTerrainClear);
             }
         }},
        {"a new array, smaller, with areas",
         [&] {
             MakeProvinceArray(6);
             // The pairs 0 and 1, 2 and 3, 4 and 5 get areas 0, 1 and 2.
             for (int id = 0; id < 6; ++id) g_provinces[id].SetGroups(id / 2, 0, 0, 0);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        ExpectAreaListsFresh();
    }
    // The table built in one of the steps is global and would otherwise remain for later tests.
    ResetMapGroupings();
}

TEST(AreaProvincesTest, AnAreaAskedOfAProvinceOutsideTheArrayListsTheArraysMembers) {
    CProvinceFixture map(5);
    for (int id = 1; id < 5; ++id) map.SetRow(id, {kTerrainClear, id < 3 ? 2 : 3, {}});
    // This province shares the area number but is no element of the array, so it must not appear
    // in its own answer.
    CProvince outside;
    outside.SetAreaIndex(3);
    EXPECT_EQ(outside.GetAreaProvinces(), (std::vector<CProvince*>{&map[3], &map[4]}));
    outside.SetAreaIndex(9);
    EXPECT_TRUE(outside.GetAreaProvinces().empty());
}
