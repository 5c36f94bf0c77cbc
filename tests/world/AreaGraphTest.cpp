#include "ProvinceFixture.h"
#include "country/Country.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kGridSide = 10;

// A 10 x 10 grid of provinces (ids 1..100, 4-neighbourhood) and countries 1..4, of which 1 and 2
// are allies. Everything is put back when the test ends.
class AreaGraphTest : public ::testing::Test {
protected:
    AreaGraphTest() : m_map(kGridSide * kGridSide + 1) {
        for (int c = 1; c <= 4; ++c) {
            m_countries.push_back(std::make_unique<CVQCountry>());
            m_countries.back()->SetID(CVQID(kIdTypeCountry, c));
            m_saved[c] = g_countries[c];
            g_countries[c] = m_countries.back().get();
        }
        Country(1).GetRelation(2).allied = 1;
        Country(2).GetRelation(1).allied = 1;
        Country(1).GetRelation(3).war = 1;
        Country(3).GetRelation(1).war = 1;
        for (int row = 0; row < kGridSide; ++row)
            for (int col = 0; col < kGridSide; ++col) {
                const int id = Id(row, col);
                if (col + 1 < kGridSide) m_map.Link(id, Id(row, col + 1));
                if (row + 1 < kGridSide) m_map.Link(id, Id(row + 1, col));
            }
    }
    ~AreaGraphTest() override {
        DestroyAllAreas();
        for (int c = 1; c <= 4; ++c) g_countries[c] = m_saved[c];
    }
    static int Id(int row, int col) { return 1 + row * kGridSide + col; }
    CVQCountry& Country(int id) { return *m_countries[id - 1]; }

    // Control through the graph, as a change of hands does it: the province passes first, the
    // areas follow.
    void Capture(int id, int country) {
        CProvince& p = m_map[id];
        CVQCountry* now = country ? &Country(country) : nullptr;
        CVQCountry* old = p.GetController();
        p.AssignController(now);
        UpdateAreasOnControllerChange(&p, now, old);
    }
    void Hold(int id, int country) {
        CVQCountry* now = country ? &Country(country) : nullptr;
        m_map[id].AssignController(now);
        m_map[id].SetController(now);
    }

    // Every rule the graph keeps between changes; an empty string when all hold.
    std::string Broken() {
        std::vector<CVQOwnerArea*> areas;
        for (int c = 1; c <= 4; ++c)
            for (auto* node = Country(c).landAreas.GetHeadNode(); node; node = node->next)
                if (!node->removed) areas.push_back(node->value);
        for (CVQOwnerArea* area : areas) {
            if (area->IsEmpty()) return "an empty area";
            for (auto* node = area->neighbours.GetHeadNode(); node; node = node->next) {
                if (node->removed) continue;
                int borders = 0;
                for (auto* q = area->provinces.GetHeadNode(); q; q = q->next)
                    for (int i = 0; !q->removed && i < q->value->GetNeighbourCount(); ++i)
                        borders += GetProvince(q->value->GetNeighbourId(i))->area == node->value->area;
                if (borders != node->value->borderCount) return "a border count off its recount";
            }
            if (!static_cast<CVQLandArea*>(area)->alliedArea) return "a land area in no allied group";
        }
        for (int id = 1; id < g_provinceCount; ++id) {
            CProvince& p = m_map[id];
            if (!p.IsLand()) continue;
            CVQCountry* controller = p.GetController();
            if (!controller) {
                if (p.area) return "an uncontrolled province in an area: " + std::to_string(id);
                continue;
            }
            int holders = 0;
            for (CVQOwnerArea* area : areas) holders += area->provinces.Contains(&p);
            if (holders != 1 || !p.area || !p.area->provinces.Contains(&p)) return "province " + std::to_string(id) + " not in one area";
            if (!controller->landAreas.Contains(static_cast<CVQLandArea*>(p.area))) return "an area not listed by its controller";
            for (int i = 0; i < p.GetNeighbourCount(); ++i) {
                const CProvince* n = GetProvince(p.GetNeighbourId(i));
                if (n->IsLand() && n->GetController() == controller && n->area != p.area) return "touching land of one controller split";
                if (p.area->GetBorderCount(n->area) == 0 && n->area && n->area != p.area) return "a border with no neighbour entry";
            }
        }
        return "";
    }

    // The areas in the order walks and sums meet them: each country's land areas, each with its
    // provinces, main province and neighbour list (a neighbour named by its first province and
    // its border count), then the sea and lake areas' neighbour lists.
    std::string Order() {
        std::ostringstream out;
        const auto describe = [&](CVQOwnerArea* area) {
            out << " [";
            for (auto* node = area->provinces.GetHeadNode(); node; node = node->next)
                if (!node->removed) out << node->value->GetIndex() << ' ';
            out << "main " << area->GetMainProvince() << " beside";
            for (auto* node = area->neighbours.GetHeadNode(); node; node = node->next) {
                if (node->removed) continue;
                const CProvince* first = node->value->area->GetFirstProvince();
                out << ' ' << (first ? first->GetIndex() : 0) << 'x' << node->value->borderCount;
            }
            out << ']';
        };
        for (int c = 1; c <= 4; ++c) {
            out << "country " << c << ':';
            for (auto* node = Country(c).landAreas.GetHeadNode(); node; node = node->next)
                if (!node->removed) describe(node->value);
            out << '\n';
        }
        for (CList<CVQOwnerArea*>* waters : {&g_seaAreas, &g_lakeAreas}) {
            out << "waters:";
            for (auto* node = waters->GetHeadNode(); node; node = node->next)
                if (!node->removed) describe(node->value);
            out << '\n';
        }
        return out.str();
    }

    CProvinceFixture m_map;
    std::vector<std::unique_ptr<CVQCountry>> m_countries;
    CVQCountry* m_saved[5] = {};
};

TEST_F(AreaGraphTest, SeededCapturesKeepTheGraphWhole) {
    std::mt19937 random(7);
    for (int id = 1; id < g_provinceCount; ++id) {
        const int roll = static_cast<int>(random() % 10);
        if (roll == 0) m_map.SetRow(id, {kTerrainSea, 3, {}});
        if (roll == 1) m_map.SetRow(id, {kTerrainInlandWater, kAreaInlandWater, {}});
        if (roll > 1) Hold(id, static_cast<int>(random() % 5));
    }
    BuildSeaAndLakeAreas();
    ASSERT_EQ(Broken(), "");
    for (int step = 0; step < 3000; ++step) {
        const int id = 1 + static_cast<int>(random() % static_cast<unsigned>(g_provinceCount - 1));
        if (!m_map[id].IsLand()) continue;
        Capture(id, static_cast<int>(random() % 5));
        ASSERT_EQ(Broken(), "") << "after capture " << step << " of province " << id;
    }
}

// A loaded game builds its areas afresh; play patches them on each change of hands, going on
// from its own patched graph. After every capture the patched areas stand in the fresh build's
// order, through splits, merges and an island taken and lost (the corner cut off by sea), and
// with lakes that list land which does not list them back (a land province's leading records stop
// at its first inland water): a change of hands there alters a list no changed area names.
TEST_F(AreaGraphTest, SeededCapturesLeaveTheAreasInTheOrderAFreshBuildGives) {
    std::mt19937 random(7);
    const int island = Id(kGridSide - 1, kGridSide - 1);
    std::vector<int> lakes;
    for (int id = 1; id < g_provinceCount; ++id) {
        const int roll = static_cast<int>(random() % 10);
        if (roll == 0 || id == island - 1 || id == island - kGridSide) m_map.SetRow(id, {kTerrainSea, 3, {}});
        else if (roll == 1) m_map.SetRow(id, {kTerrainInlandWater, kAreaInlandWater, {}}), lakes.push_back(id);
        else Hold(id, static_cast<int>(random() % 5));
    }
    ASSERT_TRUE(m_map[island].IsLand());
    int oneWay = 0;
    for (int lake : lakes) {
        const int far = g_provinceCount - lake;  // across the grid, nowhere near
        if (far == lake || !m_map[far].IsLand()) continue;
        m_map[lake].AddNeighbour({far, kAdjacencyPlain, 0});
        ++oneWay;
    }
    ASSERT_GT(oneWay, 2);
    std::vector<CVQCountry*> start(static_cast<size_t>(g_provinceCount));
    for (int id = 1; id < g_provinceCount; ++id) start[static_cast<size_t>(id)] = m_map[id].GetController();

    // Play: every capture patches the graph the last one left.
    BuildSeaAndLakeAreas();
    struct SCapture {
        int id, country;
        std::string order;
    };
    std::vector<SCapture> played;
    int splits = 0, merges = 0, islands = 0, farSides = 0;
    for (int step = 0; step < 600; ++step) {
        const int id = 1 + static_cast<int>(random() % static_cast<unsigned>(g_provinceCount - 1));
        if (!m_map[id].IsLand()) continue;
        const int country = static_cast<int>(random() % 5);
        CVQCountry* before = m_map[id].GetController();
        if (before == (country ? &Country(country) : nullptr)) continue;
        const int beforeAreas = before ? before->landAreas.GetCount() : 0;
        const int takerAreas = country ? Country(country).landAreas.GetCount() : 0;
        Capture(id, country);
        splits += before && before->landAreas.GetCount() > beforeAreas;
        merges += country && Country(country).landAreas.GetCount() < takerAreas;
        islands += id == island;
        farSides += std::find(lakes.begin(), lakes.end(), g_provinceCount - id) != lakes.end();
        ASSERT_EQ(Broken(), "") << "after capture " << step << " of province " << id;
        played.push_back({id, country, Order()});
    }
    EXPECT_GT(splits, 0);
    EXPECT_GT(merges, 0);
    EXPECT_GT(islands, 1);
    EXPECT_GT(farSides, 2);

    // The same hands changed quietly, the graph built afresh after each. The countries' lists of
    // provinces, which a build walks, are made again in the order play made them.
    DestroyAllAreas();
    for (int id = 1; id < g_provinceCount; ++id) m_map[id].AssignController(nullptr);
    for (int id = 1; id < g_provinceCount; ++id) m_map[id].AssignController(start[static_cast<size_t>(id)]);
    for (size_t step = 0; step < played.size(); ++step) {
        const SCapture& capture = played[step];
        m_map[capture.id].AssignController(capture.country ? &Country(capture.country) : nullptr);
        BuildSeaAndLakeAreas();
        ASSERT_EQ(capture.order, Order()) << "after capture " << step << " of province " << capture.id;
        DestroyAllAreas();
    }
}

TEST_F(AreaGraphTest, CapturesMakeMergeAndSplitAreas) {
    // Row 0: 1 2 3 held by country 1, then 4 by country 2.
    for (int col = 0; col < 4; ++col) Hold(Id(0, col), col < 3 ? 1 : 2);
    BuildSeaAndLakeAreas();
    ASSERT_EQ(Country(1).landAreas.GetCount(), 1);
    CVQOwnerArea* line = m_map[Id(0, 0)].area;
    EXPECT_EQ(line->GetBorderCount(m_map[Id(0, 3)].area), 1);

    // Taking the middle cuts the line in two; the new area borders the captor once.
    Capture(Id(0, 1), 3);
    EXPECT_EQ(Country(1).landAreas.GetCount(), 2);
    EXPECT_NE(m_map[Id(0, 0)].area, m_map[Id(0, 2)].area);
    EXPECT_EQ(m_map[Id(0, 2)].area->GetBorderCount(m_map[Id(0, 1)].area), 1);
    EXPECT_EQ(m_map[Id(0, 1)].area->GetProvinceCount(), 1);
    EXPECT_TRUE(Country(3).landAreas.Contains(static_cast<CVQLandArea*>(m_map[Id(0, 1)].area)));

    // Taking it back joins them; the larger part survives.
    Capture(Id(0, 1), 1);
    EXPECT_EQ(Country(1).landAreas.GetCount(), 1);
    EXPECT_EQ(m_map[Id(0, 0)].area->GetProvinceCount(), 3);
    EXPECT_TRUE(Country(3).landAreas.IsEmpty());

    // The last province of an area leaves every neighbour list.
    CVQOwnerArea* lone = m_map[Id(0, 3)].area;
    Capture(Id(0, 3), 0);
    EXPECT_TRUE(Country(2).landAreas.IsEmpty());
    EXPECT_FALSE(m_map[Id(0, 2)].area->IsNeighbor(lone));
    EXPECT_EQ(Broken(), "");
}

TEST_F(AreaGraphTest, AlliedGroupsAndTheirLeader) {
    Hold(Id(0, 0), 1);
    Hold(Id(0, 1), 2);
    Hold(Id(0, 2), 2);
    Hold(Id(0, 3), 4);
    BuildSeaAndLakeAreas();
    CAlliedArea* group = static_cast<CVQLandArea*>(m_map[Id(0, 0)].area)->alliedArea;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group, static_cast<CVQLandArea*>(m_map[Id(0, 1)].area)->alliedArea);
    EXPECT_NE(group, static_cast<CVQLandArea*>(m_map[Id(0, 3)].area)->alliedArea);
    EXPECT_EQ(group->SumAreaSizes(), 3);
    EXPECT_EQ(group->ChooseAreaByValue(&Country(4)), 2);  // two provinces beat one
    // Puppets lead nothing: the asking country's id comes back.
    Country(1).overlord = 4;
    Country(2).overlord = 4;
    EXPECT_EQ(group->ChooseAreaByValue(&Country(4)), 4);
    Country(1).overlord = 0;
    Country(2).overlord = 0;
}

}  // namespace

namespace {

TEST_F(AreaGraphTest, SupplySourceOfAnAreaThroughFriendlyNeighbours) {
    // 1 (capital of country 1) - 2 (country 2) - 3 (country 1).
    Hold(Id(0, 0), 1);
    Hold(Id(0, 1), 2);
    Hold(Id(0, 2), 1);
    Country(1).capital = Id(0, 0);
    BuildSeaAndLakeAreas();
    struct Case {
        const char* name;
        bool access;
        float stock;
        int expected;
    };
    const Case cases[] = {
        {"cut off: the area's own main province", false, 0.0f, Id(0, 2)},
        {"a stocked province of the area", false, 5.0f, Id(0, 2)},
        {"through a country granting access to the capital", true, 0.0f, Id(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Country(1).GetRelation(2).access = c.access;
        m_map[Id(0, 2)].supplyStock = c.stock;
        std::vector<const CVQOwnerArea*> seen;
        EXPECT_EQ(Country(1).MarkConnectedAreas(&m_map[Id(0, 2)], seen), c.expected);
    }
    std::vector<const CVQOwnerArea*> seen{m_map[Id(0, 2)].area};
    EXPECT_EQ(Country(1).MarkConnectedAreas(&m_map[Id(0, 2)], seen), 0) << "an area already walked";
}

// Provinces handed over without the graph keep their area listed by the earlier controller; a
// later capture must take a deleted area out of that list, not only out of the new holder's.
TEST_F(AreaGraphTest, DeletedAreasLeaveTheListThatHeldThem) {
    // An emptied area: column 0 was country 1's, then quietly country 2's, then captured by 3.
    Hold(Id(0, 0), 1);
    BuildSeaAndLakeAreas();
    ASSERT_EQ(Country(1).landAreas.GetCount(), 1);
    Hold(Id(0, 0), 2);
    Capture(Id(0, 0), 3);
    EXPECT_TRUE(Country(1).landAreas.IsEmpty());
    EXPECT_EQ(Country(3).landAreas.GetCount(), 1);
    DestroyAllAreas();

    // A merged-away area: columns 2 and 4 of row 2 began as countries 1 and 4, both now quietly
    // country 2's; its capture of column 3 joins them.
    Hold(Id(2, 2), 1);
    Hold(Id(2, 4), 4);
    BuildSeaAndLakeAreas();
    Hold(Id(2, 2), 2);
    Hold(Id(2, 4), 2);
    Capture(Id(2, 3), 2);
    EXPECT_EQ(m_map[Id(2, 2)].area, m_map[Id(2, 4)].area);
    EXPECT_EQ(Country(1).landAreas.GetCount() + Country(4).landAreas.GetCount(), 1);
    RebuildAreas();
}

// Land handed over without the graph (a loaded game, a country's quiet change) lies beside areas
// the captures split: no area may claim a province it does not list, or the province keeps a
// freed area once that one goes.
TEST_F(AreaGraphTest, SplitsAfterQuietHandOversClaimOnlyTheirOwnProvinces) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        for (int id = 1; id < g_provinceCount; ++id) Hold(id, static_cast<int>(random() % 5));
        BuildSeaAndLakeAreas();
        for (int step = 0; step < 300; ++step) {
            const int id = 1 + static_cast<int>(random() % static_cast<unsigned>(g_provinceCount - 1));
            if (random() % 3 == 0)
                Hold(id, static_cast<int>(random() % 5));
            else
                Capture(id, static_cast<int>(random() % 5));
            for (int p = 1; p < g_provinceCount; ++p)
                ASSERT_TRUE(!m_map[p].area || m_map[p].area->provinces.Contains(&m_map[p]))
                    << "province " << p << " after step " << step;
        }
        DestroyAllAreas();
    }
}

}  // namespace

