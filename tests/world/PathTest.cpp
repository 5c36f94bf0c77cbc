/*
 * Tests the province path searches in two ways. The property tests build random maps with
 * SRandomWorld, run each kind of search and compare its answer with a plainer one, such as a
 * breadth-first walk or the full land search. The PathKindTest cases pin single step rules, costs,
 * hours and supply reach on a small hand-made map. The searches write their marks into the shared
 * g_provinces and g_pathHeap, so ScratchIsClear is asked after searches to show that nothing leaks
 * into the next one. Countries and rules are swapped into globals too, and must be put back before
 * the objects behind them die.
 */
#include "ProvinceFixture.h"
#include "ai/Preferences.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "world/Path.h"
#include "world/Province.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

// Stands in for a country run by the computer, because some costs depend on who plays it: the sea
// cost test expects country 1 to pay three times what country 2 pays.
class CComputerCountry : public CVQCountry {
public:
    bool IsAI() const override { return true; }
};

// Countries 1..3 in g_countries, put back when the test ends.
class CPathCountries {
public:
    // With computerFirst just country 1 is a computer country; 2 and 3 stay plain, which lets a
    // test compare the two within one map.
    explicit CPathCountries(bool computerFirst = false) {
        for (int id = 1; id <= 3; ++id) {
            m_made.push_back(id == 1 && computerFirst ? std::make_unique<CComputerCountry>() : std::make_unique<CVQCountry>());
            m_made.back()->SetID(CVQID(kIdTypeCountry, id));
            // The old pointer has to be saved before the slot is overwritten, or the destructor
            // would put back a country that is about to be destroyed.
            m_saved[id] = g_countries[id];
            g_countries[id] = m_made.back().get();
        }
    }
    // This body runs before m_made is destroyed, so g_countries is off the test's countries by the
    // time they are freed.
    ~CPathCountries() {
        for (int id = 1; id <= 3; ++id) g_countries[id] = m_saved[id];
    }
    // Country ids start at 1 and the vector at 0, so id 3 is element 2. The id is not checked and
    // must be 1 to 3.
    CVQCountry& operator[](int id) { return *m_made[id - 1]; }
    // Each country keeps its own record of the other, so both sides are written; with one side
    // alone the answer would depend on which country a rule asks. Passing false ends the war in
    // the same way.
    void SetWar(int a, int b, bool war = true) {
        (*this)[a].GetRelation(b).war = war;
        (*this)[b].GetRelation(a).war = war;
    }

private:
    std::vector<std::unique_ptr<CVQCountry>> m_made;
    // Indexed by country id without an offset, so slot 0 just stays null.
    CVQCountry* m_saved[4] = {};
};

// True when no search has left a mark behind. The searches share these province fields, so a
// leftover parent or cost would bend the next result.
bool ScratchIsClear() {
    // The border provinces are stored after the map's own, and the loop covers them as well.
    for (int id = 0; id < g_provinceCount + kBorderProvinceCount; ++id) {
        const CProvince& p = g_provinces[id];
        if (p.pathParent || p.pathCost != 0.0f || p.pathEstimate != 0.0f || p.pathInOpen || p.seaReached || p.pathReached)
            return false;
    }
    return g_pathHeap.GetCount() == 0 && CVQPath::GetTouchedCount() == 0;
}

// Walks the found path as the search did and asks the kind to allow every step.
bool ChainIsAllowed(CVQPath& kind, const CVQUnit* unit, int start, int goal, const std::vector<int>& path) {
    // A path leaves out its start, so a real one has at least one entry and ends with the goal.
    if (path.empty() || path.back() != goal) return false;
    std::vector<CProvince*> walked{GetProvince(start)};
    bool allowed = true;
    // Some rules depend on the way taken, so the start is marked first and each province after its
    // step, to give CanStep the same history the search had.
    kind.MarkVisited(*walked[0]);
    for (int id : path) {
        CProvince& current = *walked.back();
        int index = 0;
        // The index picks the border record between the two provinces, which carries the border's
        // kind and the third province guarding it; CanStep needs that as well as the two ends.
        if (!current.FindNeighbour(id, &index) ||
            !kind.CanStep(unit, *GetProvince(goal), current, *GetProvince(id), current.GetNeighbour(index))) {
            allowed = false;
            break;
        }
        GetProvince(id)->pathParent = &current;
        kind.MarkVisited(*GetProvince(id));
        walked.push_back(GetProvince(id));
    }
    // Takes back the marks set above, also when a step was refused halfway, since the caller goes
    // on to check that the scratch fields are clear.
    for (CProvince* p : walked) {
        p->pathParent = nullptr;
        p->seaReached = 0;
    }
    return allowed;
}

// Whether the goal can be reached over steps the kind allows, breadth first.
bool ReachableBreadthFirst(CVQPath& kind, const CVQUnit* unit, int start, int goal) {
    std::vector<char> seen(g_provinceCount + kBorderProvinceCount, 0);
    std::queue<int> open;
    open.push(start);
    seen[start] = 1;
    while (!open.empty()) {
        CProvince& p = *GetProvince(open.front());
        open.pop();
        // A start equal to the goal counts as reached here, so the caller asks CanSearch first,
        // which may refuse such a request.
        if (p.provinceId == goal) return true;
        for (int i = 0; i < p.GetNeighbourCount(); ++i) {
            const SNeighbour& record = p.GetNeighbour(i);
            CProvince* r = GetProvince(record.id);
            // Costs play no part: when a step's permission does not depend on the way taken, the
            // order of visiting cannot change what is reachable. Marking on push keeps a province
            // from being queued twice.
            if (!r || seen[record.id] || !kind.CanStep(unit, *GetProvince(goal), p, *r, record)) continue;
            seen[record.id] = 1;
            open.push(record.id);
        }
    }
    return false;
}

// A random map: terrain, borders of every kind (some guarded by a third province), controllers
// and owners among three countries or none, closed provinces, provinces sharing a map point,
// ports and beaches, and fleets and armies standing about.
struct SRandomWorld {
    SRandomWorld(std::mt19937& random, int count) : map(count) {
        // Gives 0 to n - 1. The n must be above 0, as a modulus by zero is undefined.
        auto roll = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        for (int id = 1; id < count; ++id) {
            // The first roll makes three in ten sea, the second turns a tenth of the rest, 7 in
            // 100, into inland water, and the others take a code from 0 to 7.
            const int terrain = roll(10) < 3 ? kTerrainSea : (roll(10) == 0 ? kTerrainInlandWater : roll(8));
            // A fifth of the provinces share the point of the one before: zero-length steps.
            const CPoint point = id > 1 && roll(5) == 0 ? map[id - 1].unitPosition : CPoint(roll(3000), roll(3000));
            map.SetRow(id, {terrain, terrain == kTerrainInlandWater ? kAreaInlandWater : 2 + roll(3), point});
            map[id].unenterable = roll(20) == 0;
            map[id].beach = roll(2);
            map[id].visible = roll(2);
        }
        // Starts at 2 because a province links to one with a lower id: for id 2, roll(1) is 0 and
        // the other is 1, while id 1 would ask for roll(0). The first try for a province cannot
        // meet an existing link, so the borders join the whole map.
        for (int id = 2; id < count; ++id) {
            // The bound is rolled anew on each pass: the first pass always runs, the second in two
            // of three cases, a third in one of three, and there is never a fourth.
            for (int links = 0; links < 1 + roll(3); ++links) {
                const int other = 1 + roll(id - 1);
                if (map[id].FindNeighbour(other)) continue;
                const int kind = 1 + roll(5);
                // Just the kinds up to kAdjacencyCanal get a third province, and then half of the
                // time; 0 means that nobody guards the border.
                const int extra = kind <= kAdjacencyCanal && roll(2) ? 1 + roll(count - 1) : 0;
                // Both sides get the same kind and guard, so the border looks alike from either
                // end.
                map[id].AddNeighbour({other, kind, extra});
                map[other].AddNeighbour({id, kind, extra});
            }
        }
        // Needs the finished borders, because ports and the passable coastal seas are chosen from
        // a province's neighbours.
        for (int id = 1; id < count; ++id) {
            CProvince& p = map[id];
            if (p.IsLand()) {
                // A roll of 0 leaves a quarter of the land without owner or controller.
                const int holder = roll(4);
                // The owner is the controller in three of four cases and otherwise rolled afresh,
                // which can hit the same country again, so about one held province in six (1/4 x
                // 2/3) is controlled by someone other than its owner.
                if (holder) map.SetOwner(id, roll(4) ? holder : 1 + roll(3));
                if (holder) map.SetController(id, holder);
                for (int i = 0; i < p.GetNeighbourCount(); ++i)
                    if (GetProvince(p.GetNeighbourId(i))->IsSea() && roll(2)) {
                        map.SetPort(id, p.GetNeighbourId(i));
                        break;
                    }
            } else if (p.IsSea()) {
                for (int i = 0; i < p.GetNeighbourCount(); ++i)
                    if (GetProvince(p.GetNeighbourId(i))->IsLand()) p.alwaysPassable = 1;
            }
        }
        // A map of 40 provinces gets 6 units, one of 79 gets 13. They are placed without regard to
        // terrain, and may have no divisions at all.
        for (int n = 0; n < count / 6; ++n) {
            const int kind = roll(2) ? kUnitNaval : kUnitLand;
            units.push_back(MakeUnit(kind, 1 + roll(3)));
            units.back()->SetLocation(1 + roll(count - 1));
            units.back()->m_retreating = roll(5) == 0;
            for (int d = roll(3); d > 0; --d) units.back()->AddDivision(roll(2) ? kDivisionTransport : 0, "d");
        }
    }
    // Declared before the units so that it is destroyed after them, and they never outlive the map
    // they were placed on.
    CProvinceFixture map;
    std::vector<std::unique_ptr<CVQUnit>> units;
};

// The number of random maps per property test, 12 unless the environment variable asks for
// another. Text that is no number reads as 0 and is raised to 1, since with no maps the counts at
// the end of the tests could not exceed their limits.
int PropertyMaps() {
    const char* text = std::getenv("VQ_PATH_PROPERTY_MAPS");
    return text ? std::max(1, std::atoi(text)) : 12;
}

}  // namespace

TEST(PathSearchProperty, EverySearchLeavesNoMarksChainsAllowedStepsAndSucceedsExactlyWhenReachable) {
    CPathCountries countries;
    countries.SetWar(1, 2);
    // Access is set on country 3's side alone, unlike a war, so the maps also hold a one-sided
    // relation.
    countries[3].GetRelation(1).access = 1;
    const int maps = PropertyMaps();
    int foundCount = 0;
    int failedCount = 0;
    for (int seed = 0; seed < maps; ++seed) {
        std::mt19937 random(static_cast<unsigned>(seed));
        // Sizes run from 40 to 79 provinces as the seed grows, and the units' country goes round
        // 1, 2, 3 with it.
        SRandomWorld world(random, 40 + seed % 40);
        std::unique_ptr<CVQUnit> army = MakeUnit(kUnitLand, 1 + seed % 3);
        std::unique_ptr<CVQUnit> fleet = MakeUnit(kUnitNaval, 1 + seed % 3);
        std::unique_ptr<CVQUnit> plane = MakeUnit(kUnitAir, 1 + seed % 3);
        CVQLandPath land;
        CVQSafeLandPath safeLand;
        CVQReDepPath redeploy;
        CVQAirPath air;
        CVQNavalPath naval;
        CVQSafeNavalPath safeNaval;
        CVQSeaPath sea;
        CVQTransportPath transport;
        CVQConvoyPath convoy;
        convoy.country = 1 + seed % 3;
        CVQQuickConvoyPath quickConvoy;
        struct SKind {
            const char* name;
            // A reference, so one search object serves all pairs of a map, and two rows may share
            // it with and without a unit. State kept from an earlier search would show up as a
            // wrong answer.
            CVQPath& path;
            const CVQUnit* unit;
            bool breadthFirst;  // the transport rules depend on the way taken
        };
        const SKind kinds[] = {{"land", land, army.get(), true},           {"safe land", safeLand, army.get(), true},
                               {"redeploy", redeploy, army.get(), true},   {"air", air, plane.get(), true},
                               {"naval", naval, fleet.get(), true},        {"safe naval", safeNaval, fleet.get(), true},
                               {"sea", sea, fleet.get(), true},            {"sea, no unit", sea, nullptr, true},
                               {"transport", transport, army.get(), false}, {"convoy", convoy, nullptr, true},
                               {"quick convoy", quickConvoy, nullptr, true}, {"plain", land, nullptr, true}};
        const int count = g_provinceCount;
        // 60 pairs over 12 kinds make 720 searches per map, of which more than 60 must succeed and
        // more than 60 must fail, averaged over the maps.
        for (int pair = 0; pair < 60; ++pair) {
            // Province 0, closed provinces and a start equal to the goal can all be drawn, so
            // requests that must be refused are tried as well.
            const int start = static_cast<int>(random() % static_cast<unsigned>(count));
            const int goal = static_cast<int>(random() % static_cast<unsigned>(count));
            for (const SKind& kind : kinds) {
                SCOPED_TRACE(std::string(kind.name) + ", map " + std::to_string(seed) + ", " + std::to_string(start) +
                             " to " + std::to_string(goal));
                const bool found = kind.path.Find(kind.unit, start, goal);
                ASSERT_TRUE(ScratchIsClear());
                // Copied, because the probe below works on the same search object and changes its
                // list.
                const std::vector<int> path = kind.path.GetPath();
                ASSERT_EQ(found, !path.empty());
                ++(found ? foundCount : failedCount);
                if (found) {
                    // A goal next to the start is accepted as a single step without asking
                    // CanStep, since AddIfNeighbour decides that case by its own rule.
                    const bool neighbour = GetProvince(start)->FindNeighbour(goal) && path.size() == 1;
                    EXPECT_TRUE(neighbour || ChainIsAllowed(kind.path, kind.unit, start, goal, path));
                }
                if (!kind.breadthFirst) continue;
                CVQPath* probe = &kind.path;
                bool expected = false;
                // The expected answer is put together in order: may the search start at all, is
                // the goal a neighbour, and last, does the breadth-first walk get there.
                if (probe->CanSearch(kind.unit, *GetProvince(start), *GetProvince(goal))) {
                    expected = probe->AddIfNeighbour(kind.unit, *GetProvince(start), *GetProvince(goal)) ||
                               ReachableBreadthFirst(*probe, kind.unit, start, goal);
                    // AddIfNeighbour may have put the goal into the list, so it is emptied before
                    // the object is used again.
                    probe->RemoveAll();
                }
                EXPECT_EQ(found, expected);
                ASSERT_TRUE(ScratchIsClear());
            }
        }
    }
    // The maps make both answers common, or the checks above prove little.
    EXPECT_GT(foundCount, maps * 60);
    EXPECT_GT(failedCount, maps * 60);
}

// The answer-only land searches must answer as the full one does, wars, closed provinces, water
// and goals without a controller included; one start's flood serves every goal.
TEST(PathSearchProperty, TheAnswerOnlyLandSearchAgreesWithTheFullOne) {
    CPathCountries countries;
    countries.SetWar(1, 2);
    const int maps = PropertyMaps();
    int found = 0, failed = 0;
    for (int seed = 0; seed < maps; ++seed) {
        // The offset keeps these maps apart from those of the test above.
        std::mt19937 random(static_cast<unsigned>(seed) + 1000u);
        SRandomWorld world(random, 40 + seed % 40);
        const int count = g_provinceCount;
        for (int start = 0; start < count; ++start) {
            // Made once per start and kept for all its goals, while LandPathExists is asked afresh
            // for each pair; both have to match the full search.
            CLandReach reach;
            for (int goal = 0; goal < count; ++goal) {
                SCOPED_TRACE("map " + std::to_string(seed) + ", " + std::to_string(start) + " to " + std::to_string(goal));
                CVQLandPath land;
                const bool expected = land.FindWithoutUnit(start, goal);
                ASSERT_EQ(LandPathExists(start, goal), expected);
                ASSERT_EQ(reach.Exists(start, goal), expected);
                ++(expected ? found : failed);
            }
        }
        ASSERT_TRUE(ScratchIsClear());
    }
    // Both answers must be common, or the agreement proves little.
    EXPECT_GT(found, maps * 100);
    EXPECT_GT(failed, maps * 100);
}

// The floods are kept from one search to the next: every change of what the land ways are made
// of must give the answer a search on a fresh map gives, and a change of hands or a war the
// answer a fresh flood gives.
TEST(PathSearchProperty, KeptLandFloodsFollowEveryChangeOfTheLand) {
    struct Case {
        const char* name;
        int goal;
        // A plain function pointer, so the lambdas below capture nothing and get the map and
        // countries passed in.
        void (*change)(CProvinceFixture& map, CPathCountries& countries);
        bool closedOnTheWay = false;  // province 3 closed before the change
    };
    const Case cases[] = {
        {"land turned to sea on the way", 4, [](CProvinceFixture& map, CPathCountries&) { map[3].SetTerrain(kTerrainSea); }},
        {"sea turned to land", 6,
         [](CProvinceFixture& map, CPathCountries&) {
             map[5].SetTerrain(kTerrainClear);
             map.SetController(5, 1);
         }},
        {"a new neighbour", 7, [](CProvinceFixture& map, CPathCountries&) { map.Link(4, 7); }},
        {"neighbours made anew", 4, [](CProvinceFixture& map, CPathCountries&) { map[2].MakeNeighbourRecords(0); }},
        {"a closed province cleared", 4,
         [](CProvinceFixture& map, CPathCountries&) {
             map[3].Reset();
             map[3].SetTerrain(kTerrainClear);
         },
         true},
        {"a province on the way changes hands to an enemy", 4,
         [](CProvinceFixture& map, CPathCountries& countries) {
             // The war is part of the change: without it, province 3 would pass to a country that
             // country 3 is at peace with.
             countries.SetWar(2, 3);
             map.SetController(3, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Countries and map are made anew for each case, so one change cannot reach into the next.
        CPathCountries countries;
        // 1-2-3-4 land of country 3, 4-5 over sea province 5, 5-6 to land of country 3; 7 apart.
        CProvinceFixture map(8);
        for (int id = 1; id <= 7; ++id) {
            map.SetRow(id, {id == 5 ? kTerrainSea : kTerrainClear, 2, CPoint(id * 100, 0)});
            if (id != 5) map.SetController(id, 3);
        }
        for (auto [a, b] : {std::pair{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}}) map.Link(a, b);
        map[3].unenterable = c.closedOnTheWay;
        // Must come before the change: this flood is the one that could be kept and wrongly reused
        // afterwards.
        const bool before = CLandReach().Exists(1, c.goal);
        c.change(map, countries);
        const bool fresh = LandPathExists(1, c.goal);
        // If the change made no difference, a stale flood would give the right answer too and the
        // checks below would prove nothing.
        EXPECT_NE(fresh, before) << "the change must matter";
        EXPECT_EQ(CLandReach().Exists(1, c.goal), fresh);
        EXPECT_EQ(CVQLandPath().FindWithoutUnit(1, c.goal), fresh);
    }
}

namespace {

// Seven clear provinces in a row, 100 map units apart; each test links and changes them.
class PathKindTest : public ::testing::Test {
protected:
    PathKindTest() : m_map(8) {
        for (int id = 1; id <= 7; ++id) m_map.SetRow(id, {kTerrainClear, 2, CPoint(id * 100, 0)});
    }
    // The pointer stays good while m_units holds the unit, even when the vector grows, because the
    // units themselves do not move.
    CVQUnit* Add(int kind, int owner, int province, int divisions, int divisionType = 0) {
        m_units.push_back(MakeUnit(kind, owner));
        m_units.back()->SetLocation(province);
        for (int d = 0; d < divisions; ++d) m_units.back()->AddDivision(divisionType, "d");
        return m_units.back().get();
    }
    // The stored speed, and organised divisions fast enough that an army moves at it too (at
    // three quarters of its slowest division's speed, never below 0.75).
    static void SetSpeed(CVQUnit& unit, float speed) {
        // An army at speed 30 gets divisions of 30 / 0.75 = 40, and three quarters of 40 is 30
        // again. Call it after the divisions are added, as later ones are not touched.
        unit.m_speed = speed;
        for (auto& division : unit.m_divisions) {
            // Armies move at three quarters of their slowest division, the others at its speed.
            division->m_maxSpeed = unit.IsArmy() ? speed / 0.75f : speed;
            division->m_organisation = 1.0f;
        }
    }
    // Country 1 is the computer's. The units are declared last and so destroyed first, before the
    // map and the countries.
    CPathCountries m_countries{true};
    CProvinceFixture m_map;
    std::vector<std::unique_ptr<CVQUnit>> m_units;
};

TEST_F(PathKindTest, StepRulesOfTheKinds) {
    // 1 - 2 over a strait guarded by sea province 3; canal 4 - 5 held at 6; lake 7 beside 1.
    m_map.SetRow(3, {kTerrainSea, 3, CPoint(150, 50)});
    m_map.SetRow(7, {kTerrainInlandWater, kAreaInlandWater, CPoint(100, 50)});
    // Added on province 1's side alone and as its first border, which is why the cases below
    // rewrite record 0.
    m_map[1].AddNeighbour({2, kAdjacencySeaCrossing, 3});
    m_map[4].AddNeighbour({5, kAdjacencyCanal, 6});
    m_map.Link(3, 7);
    m_map.SetController(1, 1);
    m_map.SetController(2, 1);
    m_map.SetController(4, 1);
    m_map.SetController(5, 1);
    m_countries.SetWar(1, 2);
    CVQUnit* army = Add(kUnitLand, 1, 1, 1);
    CVQUnit* fleet = Add(kUnitNaval, 1, 3, 1);
    CVQPath base;
    CVQNavalPath naval;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        CVQPath& kind;
        const CVQUnit* unit;
        int from;
        int to;
        bool allowed;
    };
    const Case cases[] = {
        {"an open strait", [] {}, base, army, 1, 2, true},
        {"a strait guarded only by enemy transports", [&] { Add(kUnitNaval, 2, 3, 2, kDivisionTransport); }, base, army, 1, 2, true},
        {"one enemy warship closes it", [&] { Add(kUnitNaval, 2, 3, 1); }, base, army, 1, 2, false},
        {"a retreating warship does not", [&] { Add(kUnitNaval, 2, 3, 1)->m_retreating = true; }, base, army, 1, 2, true},
        {"a canal in friendly hands", [] {}, base, army, 4, 5, true},
        {"a canal held by an enemy", [&] { m_map.SetController(6, 2); }, base, army, 4, 5, false},
        {"a canal with an enemy army in it", [&] { Add(kUnitLand, 2, 6, 1); }, base, army, 4, 5, false},
        {"a fleet never sails into a lake", [] {}, naval, fleet, 3, 7, false},
        {"into enemy land from own ground", [&] { m_map.SetController(2, 2); }, base, army, 1, 2, true},
        {"not from neutral ground", [&] { m_map.SetController(1, 3); m_map.SetController(2, 2); }, base, army, 1, 2, false},
        {"an impassable border", [&] { m_map[1].SetNeighbourRecord(0, {2, kAdjacencyImpassable, 0}); }, base, army, 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The army and the fleet are already in the list, so cutting it back to this size removes
        // just what the case added.
        const size_t units = m_units.size();
        c.arrange();
        int index = 0;
        ASSERT_TRUE(m_map[c.from].FindNeighbour(c.to, &index));
        // The province stepped into is also given as the goal, so each rule is asked about the
        // last step of a path.
        EXPECT_EQ(c.kind.CanStep(c.unit, m_map[c.to], m_map[c.from], m_map[c.to], m_map[c.from].GetNeighbour(index)), c.allowed);
        m_units.resize(units);
        // Together with the units dropped above, this undoes whatever a case arranged, so the
        // cases do not depend on their order.
        for (int id : {1, 2, 4, 5}) m_map.SetController(id, 1);
        m_map.SetController(6, 0);
        m_map[1].SetNeighbourRecord(0, {2, kAdjacencySeaCrossing, 3});
    }
}

TEST_F(PathKindTest, SeaCostTriplesInDangerousAreasForTheComputerOnly) {
    m_map.SetRow(3, {kTerrainSea, 3, CPoint(300, 0)});
    m_map.SetRow(4, {kTerrainSea, 9, CPoint(400, 0)});
    m_map.Link(3, 4);
    m_countries[1].ai = std::make_unique<CVQPreferences>();
    // Both countries ignore area 9, so the one difference left between the two costs is that
    // country 1 is played by the computer.
    m_countries[1].ai->admiral.ignore.insert(9);
    m_countries[2].ai = std::make_unique<CVQPreferences>();
    m_countries[2].ai->admiral.ignore.insert(9);
    CVQSeaPath sea;
    const SNeighbour& record = m_map[3].GetNeighbour(0);
    const float plain = sea.StepCost(Add(kUnitNaval, 2, 3, 1), m_map[3], m_map[4], record);
    EXPECT_FLOAT_EQ(plain, ProvinceDistance(3, 4));
    EXPECT_FLOAT_EQ(sea.StepCost(Add(kUnitNaval, 1, 3, 1), m_map[3], m_map[4], record), 3 * plain);
}

TEST_F(PathKindTest, StepTimes) {
    // Provinces 100 apart: g = 66; into land with no infrastructure x 2.4.
    m_map.SetRow(5, {kTerrainSea, 3, CPoint(500, 0)});
    m_map.Link(1, 2);
    m_map.Link(4, 5);
    m_map.SetPort(4, 5);
    struct Case {
        const char* name;
        int kind;
        float speed;
        int from;
        int to;
        int hours;
    };
    // The army's step is 66 x 2.4 = 158.4, and over speed 30 that is 5.28, so 5 hours. The fleet's
    // 100 / 300 is 0.33 and comes out as 0.
    const Case cases[] = {
        {"an army over land", kUnitLand, 30.0f, 1, 2, 5},
        // An army never goes below 0.75; a unit of the stored speed can.
        {"speed 0 gives the longest step", kUnitAir, 0.0f, 1, 2, kMaxStepHours},
        {"a negative speed too", kUnitAir, -2.0f, 1, 2, kMaxStepHours},
        {"boarding at a port it may not use", kUnitLand, 30.0f, 4, 5, 25},
        {"a fleet into port: 100 / speed, not raised to 1", kUnitNaval, 300.0f, 5, 4, 0},
        {"a fleet into port at speed 0", kUnitNaval, 0.0f, 5, 4, kMaxStepHours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQUnit* unit = Add(c.kind, 1, c.from, 1, c.kind == kUnitAir ? 12 : c.kind == kUnitNaval ? 21 : 0);
        SetSpeed(*unit, c.speed);
        int index = 0;
        ASSERT_TRUE(m_map[c.from].FindNeighbour(c.to, &index));
        EXPECT_EQ(ComputeStepTime(unit, m_map[c.from], m_map[c.to], m_map[c.from].GetNeighbour(index)), c.hours);
    }
    // A zero mission efficiency caps the step rather than dividing by zero.
    CVQUnit* attacker = Add(kUnitLand, 1, 1, 1);
    SetSpeed(*attacker, 30.0f);
    attacker->m_mission = std::make_unique<CMission>();
    attacker->m_mission->m_type = kMissionSupportAttack;
    m_countries[1].mission_efficiency[kMissionSupportAttack] = 0.0f;
    EXPECT_EQ(ComputeStepTime(attacker, m_map[1], m_map[2], m_map[1].GetNeighbour(0)), kMaxStepHours);
    // An efficiency of 2 halves the 5.28 hours to 2.64, and the expected 2 shows that the fraction
    // is dropped, not rounded.
    m_countries[1].mission_efficiency[kMissionSupportAttack] = 2.0f;
    EXPECT_EQ(ComputeStepTime(attacker, m_map[1], m_map[2], m_map[1].GetNeighbour(0)), 2);
}

// Landing against an enemy takes longer for every division the army brings, worn or not.
TEST_F(PathKindTest, ALandingAgainstAnEnemyCountsEveryDivision) {
    m_map.SetRow(5, {kTerrainSea, 3, CPoint(500, 0)});
    m_map.Link(4, 5);
    m_map.SetPort(4, 5);
    // The port belongs to a country at war with the army's, which makes the step from sea 5 a
    // landing against an enemy.
    m_map.SetController(4, 2);
    m_countries.SetWar(1, 2);
    int index = 0;
    ASSERT_TRUE(m_map[5].FindNeighbour(4, &index));
    int hours[2] = {};
    for (bool worn : {false, true}) {
        CVQUnit* army = Add(kUnitLand, 1, 5, 3);
        SetSpeed(*army, 30.0f);
        // Has to follow SetSpeed, which sets the organisation to 1. Both armies bring three
        // divisions, so equal hours mean that worn ones count in full.
        if (worn)
            for (auto& division : army->m_divisions) division->m_organisation = 0.0f;
        hours[worn] = ComputeStepTime(army, m_map[5], m_map[4], m_map[5].GetNeighbour(index));
    }
    EXPECT_EQ(hours[true], hours[false]);
    CVQUnit* single = Add(kUnitLand, 1, 5, 1);
    SetSpeed(*single, 30.0f);
    EXPECT_LT(ComputeStepTime(single, m_map[5], m_map[4], m_map[5].GetNeighbour(index)), hours[false])
        << "fewer divisions land sooner";
}

TEST_F(PathKindTest, FrameEdgeCases) {
    // Provinces 1 to 4 form a chain and 5 to 7 stay unlinked, so 6 serves below as a goal without
    // a path.
    for (int id = 1; id < 4; ++id) m_map.Link(id, id + 1);
    CVQUnit* army = Add(kUnitLand, 1, 1, 1);
    SetSpeed(*army, 30.0f);
    CVQPath path;
    // Adjacent: the goal alone, and nothing marked.
    EXPECT_TRUE(path.Find(army, 1, 2));
    EXPECT_EQ(path.GetPath(), std::vector<int>{2});
    EXPECT_TRUE(ScratchIsClear());
    // Impossible requests leave the list empty.
    m_map[4].unenterable = 1;
    // A closed goal, a start equal to the goal, and province 0 at either end. The path still holds
    // the 2 found above, so an empty list also shows that a failed search drops the old answer.
    for (auto [from, to] : {std::pair{1, 4}, std::pair{2, 2}, std::pair{0, 3}, std::pair{1, 0}}) {
        EXPECT_FALSE(path.Find(army, from, to));
        EXPECT_TRUE(path.IsEmpty());
    }
    m_map[4].unenterable = 0;
    // Provinces on one map point: zero-cost steps still end and leave nothing behind.
    for (int id = 1; id <= 4; ++id) m_map[id].unitPosition = CPoint(100, 0);
    CVQAirPath air;
    EXPECT_TRUE(air.Find(Add(kUnitAir, 1, 1, 1), 1, 4));
    EXPECT_EQ(air.GetPath(), (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(ScratchIsClear());
    // Travel time: 1 with no path; the sum of steps of at least one hour each.
    EXPECT_EQ(path.GetTravelTime(army, 1, 6), 1);
    // The way from 1 to 4 has three steps, each counted as at least one hour, so the sum is 3
    // however fast the army is.
    SetSpeed(*army, 1000.0f);
    EXPECT_EQ(path.GetTravelTime(army, 1, 4), 3);
    EXPECT_TRUE(ScratchIsClear());
    // The hours of a path already found are the same without searching again.
    CVQPath found;
    ASSERT_TRUE(found.Find(army, 1, 4));
    EXPECT_EQ(found.GetFoundTravelTime(army, 1, 4), 3);
    SetSpeed(*army, 30.0f);
    // Goal 2 is a neighbour of the start and goal 4 needs a real search, so both ways of finding a
    // path are covered.
    for (int to : {2, 4}) {
        ASSERT_TRUE(found.Find(army, 1, to));
        EXPECT_EQ(found.GetFoundTravelTime(army, 1, to), path.GetTravelTime(army, 1, to)) << to;
    }
}

}  // namespace

TEST(PathHeapTest, EqualEstimatesComeOutInPushOrder) {
    CProvinceFixture map(6);
    // Indexed by province id, so the first entry is a filler.
    const float estimates[] = {0, 3.0f, 1.0f, 3.0f, 1.0f, 2.0f};
    for (int id = 1; id <= 5; ++id) {
        map[id].pathEstimate = estimates[id];
        ASSERT_TRUE(g_pathHeap.Push(&map[id]));
    }
    std::vector<int> order;
    while (CProvince* p = g_pathHeap.Pop()) order.push_back(p->provinceId);
    // Provinces 2 and 4 share estimate 1, 5 has 2, and 1 and 3 share 3. Within a tie the one
    // pushed first comes first, which keeps the searches repeatable.
    EXPECT_EQ(order, (std::vector<int>{2, 4, 5, 1, 3}));
    for (int id = 1; id <= 5; ++id) map[id].pathEstimate = 0.0f;
}

namespace {

TEST_F(PathKindTest, SupplyReachFromTheCapital) {
    // 1 (capital, stocked) - 2 - 3 held by country 1; 4 held by country 2, which grants nothing.
    for (int id = 1; id < 4; ++id) m_map.Link(id, id + 1);
    for (int id = 1; id <= 4; ++id) {
        const int holder = id < 4 ? 1 : 2;
        m_map.SetOwner(id, holder);
        m_map.SetController(id, holder);
    }
    m_countries[1].capital = 1;
    m_map[1].supplyStock = 10.0f;
    auto rules = std::make_unique<CVQGlobal>();
    CVQGlobal* saved = g_global;
    g_global = rules.get();
    struct Case {
        const char* name;
        float combat98;  // the land step divides by this + 2
        int reach[5];
    };
    // The expected reach falls by 100 for each unit of cost: 20500 at the capital, 18500 after one
    // step of 20, 16500 after two. Province 4 belongs to the other country and stays at 0. In the
    // second row -2 + 2 gives the divisor 0, so just the capital is supplied.
    const Case cases[] = {
        // A land step costs 0.66 x 100,000 / 3,300 = 20.
        {"costs from the capital", 3298.0f, {0, 20500, 18500, 16500, 0}},
        {"a divisor of 0 makes every land step a barrier", -2.0f, {0, 20500, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rules->miscCombat[98] = c.combat98;
        CVQCountry& country = m_countries[1];
        // A marker just past the map's provinces; it must still be 777 afterwards, which shows
        // that the search writes no further than the map.
        country.supplyReach[g_provinceCount] = 777;  // the slot after the map's
        CVQLogisticPath network;
        // False is the expected return even when the search works, because it has no goal to find;
        // its result is what it writes into supplyReach.
        EXPECT_FALSE(network.FindForCountry(&country));
        for (int id = 0; id <= 4; ++id) EXPECT_EQ(country.supplyReach[id], c.reach[id]) << "province " << id;
        EXPECT_EQ(country.supplyReach[g_provinceCount], 777);
        EXPECT_TRUE(ScratchIsClear());
    }
    // The rules die with this test, so the global must be put back first. The checks above are
    // EXPECTs, which do not leave the test early, so a failed one still gets here.
    g_global = saved;
}

}  // namespace
