/*
 * Runs the cheapest-route search between areas on a small map and checks the access costs that
 * feed it. The fixture lends three countries to the global table, gives each land province a
 * holder, then builds the sea areas and the land areas; its destructor undoes this. A search takes
 * a start, a goal, a cost callback and a list, and a negative cost bars an area. The first test
 * uses a table of costs, the second the two callbacks that read a country's relations.
 */
#include "ProvinceFixture.h"
#include "country/Country.h"
#include "world/AreaGraph.h"
#include "world/AreaPath.h"
#include "world/Province.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// Land 1 (country 1) touches 2 and 3 (both country 2, apart), which both touch 4 (country 3),
// which touches 5 (country 1 again). Sea province 6 touches 1 and 5.
class AreaPathTest : public ::testing::Test {
protected:
    AreaPathTest() : m_map(7) {
        for (int c = 1; c <= 3; ++c) {
            m_countries.push_back(std::make_unique<CVQCountry>());
            m_countries.back()->SetID(CVQID(kIdTypeCountry, static_cast<uint16_t>(c)));
            m_saved[c] = g_countries[c];
            g_countries[c] = m_countries.back().get();
        }
        m_map.SetRow(6, {kTerrainSea, 3, {}});
        // Provinces 2 and 3 are not linked, so there are two separate routes from 1 to 4 through
        // the same country.
        for (auto [a, b] : {std::pair{1, 2}, {1, 3}, {2, 4}, {3, 4}, {4, 5}, {1, 6}, {5, 6}})
            m_map.Link(a, b);
        // Indexed by province id; entry 0 only fills the place of province 0, which the loop
        // skips.
        const int holders[] = {0, 1, 2, 2, 3, 1};
        for (int id = 1; id <= 5; ++id) {
            CProvince& p = m_map[id];
            CVQCountry* now = &Country(holders[id]);
            // The area update gets the new holder as an argument, ahead of the calls that store it
            // in the province.
            UpdateAreasOnControllerChange(&p, now, nullptr);
            p.AssignController(now);
            p.SetController(now);
            p.SetOwner(now);
        }
        BuildSeaAndLakeAreas();
        RebuildAreas();
    }
    ~AreaPathTest() override {
        // This body runs before the members are destroyed, so the areas go while the provinces and
        // countries still exist, and the global table no longer points at the countries when they
        // die.
        DestroyAllAreas();
        for (int c = 1; c <= 3; ++c) g_countries[c] = m_saved[c];
    }
    CVQCountry& Country(int id) { return *m_countries[id - 1]; }
    CVQOwnerArea* Area(int id) { return m_map[id].area; }
    // The province ids of the areas of a list.
    static std::vector<int> Ids(const CList<CVQOwnerArea*>& list) {
        std::vector<int> ids;
        // A removed node can still be linked in the list, so it is skipped here.
        for (auto* node = list.GetHeadNode(); node; node = node->next)
            if (!node->removed) ids.push_back(node->value->GetFirstProvince()->provinceId);
        return ids;
    }

    CProvinceFixture m_map;
    std::vector<std::unique_ptr<CVQCountry>> m_countries;
    CVQCountry* m_saved[4] = {};
};

// Costs by the area's first province; 1 for any other.
class CTableCost : public CAreaCostCallback {
public:
    explicit CTableCost(std::map<int, float> costs) : m_costs(std::move(costs)) {}
    float GetCost(CVQOwnerArea* area) override {
        auto it = m_costs.find(area->GetFirstProvince()->provinceId);
        return it == m_costs.end() ? 1.0f : it->second;
    }

private:
    std::map<int, float> m_costs;
};

TEST_F(AreaPathTest, CheapestRouteOverLandAreas) {
    // If 2 and 3, or 1 and 5, shared one area, the cases below would have no second route to
    // choose.
    ASSERT_NE(Area(2), Area(3));
    ASSERT_NE(Area(1), Area(5));
    ASSERT_TRUE(Area(6) && Area(6)->IsSeaArea());
    struct Case {
        const char* name;
        int start;
        int goal;
        std::map<int, float> costs;
        bool found;
        std::vector<int> path;  // ahead of the one area already in the list (province 6's)
    };
    // The start is not part of the path, but the goal is. From 1 to 5, entering 2 and 4 costs 5 +
    // 1 and entering 3 and 4 costs 1 + 1, so the path is 3, 4, 5.
    const Case cases[] = {
        {"the same area", 1, 1, {}, true, {}},
        {"the cheaper of two routes", 1, 5, {{2, 5.0f}, {3, 1.0f}}, true, {3, 4, 5}},
        {"a barred area is gone round", 1, 5, {{3, -1.0f}}, true, {2, 4, 5}},
        {"a goal beside the start but barred is reached round about", 1, 2, {{2, -1.0f}}, true, {3, 4, 2}},
        {"every route barred", 1, 5, {{2, -1.0f}, {3, -1.0f}}, false, {}},
        {"no way over the sea", 1, 5, {{4, -1.0f}}, false, {}},
        {"a sea goal is never entered", 1, 6, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CList<CVQOwnerArea*> path;
        // The entry already in the list shows that a found path goes in front of it and that a
        // failed search leaves the list as it was.
        path.AddTail(Area(6));
        CTableCost cost(c.costs);
        EXPECT_EQ(FindAreaPath(Area(c.start), Area(c.goal), cost, path), c.found);
        std::vector<int> expected = c.path;
        expected.push_back(6);
        EXPECT_EQ(Ids(path), expected);
    }
}

TEST_F(AreaPathTest, AccessCostsByCountry) {
    CAccessAreaCostCallback access(&Country(1));
    CMilAccessAreaCostCallback military(&Country(1));
    EXPECT_EQ(access.GetCost(Area(5)), 1.0f) << "own land";
    EXPECT_EQ(access.GetCost(Area(2)), -1.0f) << "foreign land";
    EXPECT_EQ(military.GetCost(Area(2)), -1.0f);
    // The relation is country 1's own entry about country 2. The same callback objects answer
    // differently afterwards, so they read it at each call.
    Country(1).GetRelation(2).access = 1;
    EXPECT_EQ(access.GetCost(Area(2)), 1.0f) << "with access";
    EXPECT_EQ(military.GetCost(Area(2)), 1.0f);
    CList<CVQOwnerArea*> path;
    EXPECT_FALSE(FindAreaPath(Area(1), Area(5), access, path)) << "country 3 grants nothing";
    Country(1).GetRelation(3).access = 1;
    EXPECT_TRUE(FindAreaPath(Area(1), Area(5), access, path));
    // The areas are 2 or 3, then 4 and 5. Both routes cost the same, so only the count is checked.
    EXPECT_EQ(path.GetCount(), 3);
}

}  // namespace
