// The armament minister's construction planner: the budget a queue already spends, convoys for
// a country whose land lies apart, the synthetic oil plant before every other wish, and
// anti-air on at most a third of its candidates.
#include "MinisterWorld.h"

#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "country/economy/Development.h"
#include "country/economy/ProductionCosts.h"
#include "world/Building.h"

#include <algorithm>
#include <iterator>

namespace {

using namespace ai_world;

// Runs the armament minister's construction planning against a small country and reads its wishes
// from the events it sends. SetUp saves the global cost and time tables and replaces them with
// flat figures, so that budgets can be worked out by hand, and TearDown puts the saved ones back.
// Each test shapes the country, calls PlanConstruction and collects the orders through Started,
// which first lets the queued events run. The recorder keeps what it has noted, so a test that
// plans more than once clears it before each round.
class ArmamentConstructionTest : public CMinisterWorldTest {
protected:
    void SetUp() override {
        CMinisterWorldTest::SetUp();
        // The tables are global and shared with other tests. The copy takes its length from the
        // global here and from the member on the way back, so the two arrays must stay the same
        // size.
        std::copy(std::begin(g_buildingBuildTime), std::end(g_buildingBuildTime), std::begin(m_buildTime));
        std::copy(std::begin(g_buildingCost), std::end(g_buildingCost), std::begin(m_cost));
        std::copy(std::begin(g_convoyBuildTime), std::end(g_convoyBuildTime), std::begin(m_convoyTime));
        std::copy(std::begin(g_convoySize), std::end(g_convoySize), std::begin(m_convoySize));
        std::copy(std::begin(g_convoyCost), std::end(g_convoyCost), std::begin(m_convoyCost));
        // With one flat cost for these types, a budget can be read as a number of buildings.
        for (int type = 1; type <= 13; ++type) g_buildingBuildTime[type] = 100, g_buildingCost[type] = 1.0f;
        // Index 0 holds the transports and index 1 the escorts.
        g_convoyBuildTime[0] = g_convoyBuildTime[1] = 30;
        g_convoySize[0] = g_convoySize[1] = 1.0f;
        g_convoyCost[0] = g_convoyCost[1] = 0.5f;
        CVQAI& country = Country();
        country.ai = std::make_unique<CVQPreferences>();
        country.ic = 100;
        // The last factor fits production plus 0.05: 0.95 gives 1 here, and the 0 set in the oil
        // test gives 0.05.
        country.production = 0.95f;  // budget 100 x 0.2 x 1 = 20
        country.controlledprovinces = {1, 2, 3, 4};
        country.ownedprovinces = {1, 2, 3, 4};
        country.nationalprovinces = {1, 2, 3, 4};
        m_minister = std::make_unique<CAIArmamentMinister>(&King(kFirst));
    }
    void TearDown() override {
        // The minister goes first, while the country and king it was made for still exist.
        m_minister.reset();
        Country().developments.clear();
        // The list holds pointers to the fixture's areas, so it is emptied before the base
        // teardown.
        Country().landAreas.RemoveAll();
        std::copy(std::begin(m_buildTime), std::end(m_buildTime), std::begin(g_buildingBuildTime));
        std::copy(std::begin(m_cost), std::end(m_cost), std::begin(g_buildingCost));
        std::copy(std::begin(m_convoyTime), std::end(m_convoyTime), std::begin(g_convoyBuildTime));
        std::copy(std::begin(m_convoySize), std::end(m_convoySize), std::begin(g_convoySize));
        std::copy(std::begin(m_convoyCost), std::end(m_convoyCost), std::begin(g_convoyCost));
        CMinisterWorldTest::TearDown();
    }
    CVQAI& Country() { return AI(kFirst); }
    // A building item of the queue with its daily cost.
    void QueueBuilding(int type, int province, float cost) {
        auto item = std::make_unique<CProvinceDevelopment>();
        item->type = type;
        item->location = province;
        // This cost is what the planner sets against the budget of 20.
        item->cost = cost;
        item->size = 1;
        // The queue takes ownership of the item.
        Country().developments.push_back(std::move(item));
    }
    // A country whose land lies in two areas, with a port and convoys short of 20 transports.
    void NeedConvoys(int landAreas) {
        // The areas are appended, so a test that calls this again must empty the list first, or
        // one area would become two.
        Country().homePortCount = 1;
        Country().transportsWanted = 20;
        for (int i = 0; i < landAreas; ++i) Country().landAreas.AddTail(&m_areas[i]);
    }
    std::vector<CVQDevelopmentEventData> Started(int kind) {
        // Planning only queues its events; without this run the recorder would have nothing to
        // show.
        RunImmediate();
        std::vector<CVQDevelopmentEventData> found;
        // Buildings and convoys share one event type and are told apart by their kind. The order
        // of sending is kept, which the convoy test relies on.
        for (const auto& r : Sent<CVQDevelopmentEventData>(_CVQEVT_START_DEVELOPMENT_))
            if (r.kind == kind) found.push_back(r);
        return found;
    }

    std::unique_ptr<CAIArmamentMinister> m_minister;
    // Copies of the global tables as they were before SetUp changed them.
    int16_t m_buildTime[kProductionBuildingTypes] = {};
    float m_cost[kProductionBuildingTypes] = {};
    int16_t m_convoyTime[2] = {};
    float m_convoySize[2] = {}, m_convoyCost[2] = {};
};

// Against a budget of 20, a queue costing 19 leaves room for convoys and one costing exactly 20
// does not. With a single land area there are none, even with an empty queue.
TEST_F(ArmamentConstructionTest, ConvoysOnlyForLandApartAndOnlyWhileTheBudgetIsNotSpent) {
    struct Case {
        const char* name;
        int landAreas;
        float queueCost;
        bool convoys;
    } const kCases[] = {
        {"land apart, budget left", 2, 19.0f, true},
        {"the queue spends the budget", 2, 20.0f, false},
        {"one land area", 1, 0.0f, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_recorder.sent.clear();
        Country().developments.clear();
        Country().landAreas.RemoveAll();
        NeedConvoys(c.landAreas);
        // A cost of 0 stands for an empty queue, so no item is made.
        if (c.queueCost > 0.0f) QueueBuilding(kBuildingTypeInfrastructure, 1, c.queueCost);
        m_minister->PlanConstruction();
        const auto convoys = Started(CVQDevelopmentEventData::kConvoy);
        EXPECT_EQ(!convoys.empty(), c.convoys);
        if (c.convoys) {
            // The first and last events suffice to check the order, transports ahead of escorts.
            EXPECT_EQ(convoys.front().type, 0) << "transports first";
            EXPECT_EQ(convoys.back().type, 1) << "then escorts";
        }
    }
}

// 21 transports are wanted (20 plus 5 %); a run may last no longer than the day limit: a long
// order is split into runs of what fits, and a limit of 0 days fits no transport at all.
TEST_F(ArmamentConstructionTest, TransportRunsKeepWithinTheDayLimit) {
    // Called once for all cases, as the loop below leaves the land areas alone.
    NeedConvoys(2);
    const int all = Country().GetConvoyBuildTime(0, 21), one = Country().GetConvoyBuildTime(0, 1);
    // This also keeps the expected run size at 1 or more, since a third of the days then holds at
    // least one + 1 days.
    ASSERT_GT(all, 3 * (one + 1)) << "the split case needs a run of several transports";
    struct Case {
        const char* name;
        int limit;
        int runs, perRun;
    } const kCases[] = {
        {"the whole order fits", all, 1, 21},
        {"a third of its days", all / 3, 3, (all / 3) / (one + 1)},
        {"no days at all", 0, 0, 0},
        {"a limit below 0", -5, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_recorder.sent.clear();
        Country().developments.clear();
        // The country is not at war here, so the peacetime limit is the one that counts.
        Country().ai->military.max_batch_peace = c.limit;
        m_minister->PlanConstruction();
        std::vector<int> transports;
        // Escort runs are left out, because the expected figures are for transports.
        for (const auto& run : Started(CVQDevelopmentEventData::kConvoy))
            if (run.type == 0) transports.push_back(run.count);
        // Comparing whole lists checks the number of runs and the size of each at once; 0 runs
        // means an empty list.
        EXPECT_EQ(transports, std::vector<int>(static_cast<size_t>(c.runs), c.perRun));
    }
}

TEST_F(ArmamentConstructionTest, TheSyntheticOilPlantIsStartedBeforeAnyOtherWish) {
    // Both buildings are allowed, so the choice between them rests on the shortage and not on what
    // may be built.
    Country().allowed_buildings[kBuildingTypeSyntheticOil] = true;
    Country().allowed_buildings[kBuildingTypeInfrastructure] = true;
    Country().resTradeOut[0] = 60.0f;       // 60 oil a day short
    Country().resProduction[1] = 100.0f;   // energy to spare
    Country().energy_to_oil = 1.0f;
    Country().production = 0.0f;           // budget 100 x 0.2 x 0.05 = 1: one wish only
    // Repeated so that an order left to chance would be likely to show in one of the rounds.
    for (int round = 0; round < 5; ++round) {
        // Without this the second round would find two buildings, its own and the one before.
        m_recorder.sent.clear();
        m_minister->PlanConstruction();
        const auto buildings = Started(CVQDevelopmentEventData::kBuilding);
        ASSERT_EQ(buildings.size(), 1u) << round;
        EXPECT_EQ(buildings[0].type, kBuildingTypeSyntheticOil) << round;
    }
    // Without the oil shortage the budget goes to infrastructure.
    Country().resTradeOut[0] = 0.0f;
    // Drops the oil plant of the last round, which would otherwise be counted with the new order.
    m_recorder.sent.clear();
    m_minister->PlanConstruction();
    const auto buildings = Started(CVQDevelopmentEventData::kBuilding);
    ASSERT_EQ(buildings.size(), 1u);
    EXPECT_EQ(buildings[0].type, kBuildingTypeInfrastructure);
}

TEST_F(ArmamentConstructionTest, AntiAirGoesToAtMostAThirdOfItsCandidates) {
    Country().allowed_buildings[kBuildingTypeAntiAir] = true;
    Country().ai->construction.AA_batteries = QAVConstructionPrefs::kYes;
    Country().ai->construction.IC_provs = {1, 2, 3, 4};
    // Six candidates give 6 / 3 = 2 wishes. Provinces 5 and 6 raise the number of candidates but
    // are not on the preferred list above.
    Country().controlledprovinces = {1, 2, 3, 4, 5, 6};
    Country().nationalprovinces = {};
    m_minister->PlanConstruction();
    const auto buildings = Started(CVQDevelopmentEventData::kBuilding);
    EXPECT_EQ(buildings.size(), 2u) << "six candidates: two wishes";
    for (const auto& b : buildings) {
        EXPECT_EQ(b.type, kBuildingTypeAntiAir);
        // The extra field carries the province of the building.
        EXPECT_LE(b.extra, 4) << "only listed provinces score above 200";
    }
}

TEST_F(ArmamentConstructionTest, AWishThatWouldPassTheMaximumLevelIsDroppedAndCostsNothing) {
    Country().allowed_buildings[kBuildingTypeInfrastructure] = true;
    // A single candidate, so a dropped wish cannot be made up for in another province.
    Country().controlledprovinces = {1};
    struct Case {
        float level;
        // One whole level is added at a time: 1 + 1 = 2 still fits, 1.5 + 1 = 2.5 does not.
        size_t started;
    } const kCases[] = {{1.0f, 1}, {1.5f, 0}};  // 1.5 has room for no whole level
    for (const Case& c : kCases) {
        m_recorder.sent.clear();
        (*m_map)[1].buildings[kBuildingTypeInfrastructure]->size = c.level;
        m_minister->PlanConstruction();
        EXPECT_EQ(Started(CVQDevelopmentEventData::kBuilding).size(), c.started) << c.level;
    }
    (*m_map)[1].buildings[kBuildingTypeInfrastructure]->size = 0.0f;
}

}  // namespace
