// Convoy ports and route legs, the wars that need a sea route at game start, and the convoy of an
// accepted trade agreement.
#include "CountryTestSupport.h"

#include "core/GameClock.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "shell/GameMessages.h"
#include "world/AreaGraph.h"

namespace {

constexpr int kCpHome = 4;     // capital 1, port 2 on sea 9
constexpr int kCpInland = 5;   // capital 3 without a port, between the home, the coast and the far port
constexpr int kCpCoast = 6;    // port 4 on sea 10
constexpr int kCpFar = 7;      // port 5 on sea 11
constexpr int kCpPartner = 8;  // no provinces
constexpr int kCpIsland = 9;   // port 6 on sea 11, no land neighbour

// Land 1-2-3, 3-4, 3-5; the island 6. Seas 9-10-11: 2 opens on 9, 4 on 10, 5 and 6 on 11.
class ConvoyPortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order of this setup matters: the map and its links come first, then countries,
        // holders and capitals, and the land and sea areas are built last because they are made
        // from what is already in place.
        m_world.Rules();
        SetIDGenerator(CVQID(), 0);
        // The clock must run before SetDate is called through g_gameClock. TearDown stops it
        // again.
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 0, 1, 1939));
        m_world.MakeProvinces(12);
        CProvinceFixture& map = m_world.Map();
        for (int sea : {9, 10, 11}) map.SetRow(sea, {kTerrainSea, 5, CPoint()});
        // Indexed by province id. With y always 0, a distance is a difference in x, so from inland
        // province 3 at 0 port 4 lies 100 away, port 2 300, port 5 600 and port 6 900. Changing
        // these numbers changes which port counts as the nearest.
        const int x[] = {0, 400, 300, 0, 100, 600, 900, 0, 0, 300, 100, 600};
        for (int id = 1; id < 12; ++id) map[id].unitPosition = map[id].centrePosition = CPoint(x[id], 0);
        for (auto [a, b] : {std::pair{1, 2}, {2, 3}, {3, 4}, {3, 5}, {2, 9}, {4, 10}, {5, 11}, {6, 11}, {9, 10},
                            {10, 11}})
            map.Link(a, b);
        for (auto [port, sea] : {std::pair{2, 9}, {4, 10}, {5, 11}, {6, 11}}) map.SetPort(port, sea);
        const std::pair<int, int> holders[] = {{1, kCpHome}, {2, kCpHome},  {3, kCpInland},
                                               {4, kCpCoast}, {5, kCpFar}, {6, kCpIsland}};
        for (int id : {kCpHome, kCpInland, kCpCoast, kCpFar, kCpPartner, kCpIsland}) m_world.AddCountry(id);
        for (auto [province, holder] : holders) {
            map[province].AssignOwner(GetCountry(holder));
            map[province].AssignController(GetCountry(holder));
        }
        for (auto [country, capital] : {std::pair{kCpHome, 1}, {kCpInland, 3}, {kCpCoast, 4}, {kCpFar, 5},
                                        {kCpIsland, 6}})
            GetCountry(country)->capital = GetCountry(country)->capitalFallback = capital;
        m_world.BuildLandAreas();
        BuildSeaAndLakeAreas();
    }
    void TearDown() override {
        DeleteDiplomaticObjects();
        g_scheduler.RemoveAll();
        ClearPostedMessages();
        DestroyAllAreas();
        CGameClock::Stop();
    }

    // Each country keeps its own relation to the other, so both sides are written. No CVQWar
    // object is made here, which is enough for the port and route queries.
    static void SetWar(int a, int b) {
        GetCountry(a)->GetRelation(b).war = 1;
        GetCountry(b)->GetRelation(a).war = 1;
    }
    // The new war passes to g_global->wars, and no test deletes the pointer it gets back. The
    // relations of the two countries stay untouched; SetWar is the separate step for that.
    CVQWar* NewWar(int attacker, int defender) {
        auto* war = new CVQWar();
        war->GetAttackers().GetMembers().AddTail(attacker);
        war->GetDefenders().GetMembers().AddTail(defender);
        g_global->wars.AddTail(war);
        return war;
    }
    // As a fixture member the world outlives TearDown, so countries and provinces still exist
    // while the areas and diplomatic objects are taken down.
    CCountryWorld m_world;
};

TEST_F(ConvoyPortsTest, TheHomeAreasPortComesFirst) {
    EXPECT_EQ(GetCountry(kCpHome)->FindConvoyPort(1, kCpFar), 2);
    // MakeProvinces(12) gives ids 0 to 11, so 99 is outside the map. The answer 0 is the same one
    // a caller gets when no port can be found.
    EXPECT_EQ(GetCountry(kCpHome)->FindConvoyPort(99, kCpFar), 0) << "off the map";
}

// The inland country holds only province 3, which opens on no sea, so its goods must leave through
// a neighbour's port. The island's port 6 never turns up in the answers, since no land link leads
// to it.
TEST_F(ConvoyPortsTest, AnInlandCountryShipsThroughTheNearestNeighbourNobodyFights) {
    CVQCountry& inland = *GetCountry(kCpInland);
    struct Case {
        const char* name;
        int a, b;  // a war to add
        int port;
    };
    const Case cases[] = {
        {"the nearest neighbouring port", 0, 0, 4},
        {"not through a country it fights", kCpInland, kCpCoast, 2},
        {"nor one the partner fights", kCpPartner, kCpHome, 5},
        {"none left", kCpPartner, kCpFar, 0},
    };
    // Wars add up from case to case, so the order of the table matters. The answer moves outward
    // from port 4 at 100 to port 2 at 300 and port 5 at 600, and ends at 0 once each neighbour
    // with a port is fought by one of the two trading sides.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.a) SetWar(c.a, c.b);
        EXPECT_EQ(inland.FindConvoyPort(3, kCpPartner), c.port);
    }
}

TEST_F(ConvoyPortsTest, RouteLegsCountTheSeaStepsAndLengthenThroughWar) {
    CVQCountry& home = *GetCountry(kCpHome);
    EXPECT_EQ(home.CountTradeRouteLegs(2, 4), 4) << "9, 10, 4 and one more";
    // The route found is kept under the asking country's own id, with both end ports included. The
    // count equals the number of provinces kept: four here.
    EXPECT_EQ(home.convoyPaths[kCpHome], (std::vector<int>{2, 9, 10, 4}));
    SetWar(kCpHome, kCpCoast);
    EXPECT_EQ(home.CountTradeRouteLegs(2, 4), 6) << "x 1.5 toward an enemy port";
    // Asking in the other direction changes both ends, so the route kept for 2 to 4 cannot serve
    // and the way is searched again. The war factor applies at the start as well as at the end: 4
    // x 1.5 = 6.
    EXPECT_EQ(home.CountTradeRouteLegs(4, 2), 6) << "x 1.5 from an enemy port";
    SetWar(kCpFar, kCpHome);
    SetWar(kCpFar, kCpCoast);
    // Home and the coast are still at war with each other, but that adds nothing for a third
    // country. Only the asking country's own two wars count, one for each end.
    EXPECT_EQ(GetCountry(kCpFar)->CountTradeRouteLegs(2, 4), 9) << "both ends enemy: 4 x 1.5 x 1.5";
}

TEST_F(ConvoyPortsTest, AKeptRouteServesOnlyTheSameEnds) {
    CVQCountry& home = *GetCountry(kCpHome);
    // A kept route is counted as it is, without a new search.
    home.convoyPaths[kCpHome] = {2, 9, 10, 11, 10, 4};
    EXPECT_EQ(home.CountTradeRouteLegs(2, 4), 6);
    // Another end is searched afresh and kept in its place.
    EXPECT_EQ(home.CountTradeRouteLegs(2, 6), 5) << "9, 10, 11, 6 and one more";
    EXPECT_EQ(home.convoyPaths[kCpHome], (std::vector<int>{2, 9, 10, 11, 6}));
    // The result is 4 and not the 6 of the detour stored at the start: the search toward port 6
    // took over the single slot, so this one has to start afresh.
    EXPECT_EQ(home.CountTradeRouteLegs(2, 4), 4);
}

TEST_F(ConvoyPortsTest, OnlyWarsWithoutALandPathNeedASeaRoute) {
    // Capitals 1 and 4 are joined over 2 and 3. Province 3 belongs to a country outside this war,
    // and that does not break the land path.
    CVQWar* overland = NewWar(kCpHome, kCpCoast);
    // The island's capital 6 is linked to sea 11 and nothing else, so no chain of land provinces
    // reaches home.
    CVQWar* oversea = NewWar(kCpIsland, kCpHome);
    CVQWar* empty = NewWar(kCpPartner, kCpHome);
    MarkWarSeaRoutes();
    EXPECT_FALSE(overland->m_needsSeaRoute);
    EXPECT_TRUE(oversea->m_needsSeaRoute);
    EXPECT_FALSE(empty->m_needsSeaRoute) << "a side without a capital has no port";
}

TEST_F(ConvoyPortsTest, TheSafePortOfAnAreaMayBeAnotherCountrysAndNoIdleEnemyFleetLiesInIt) {
    const CVQOwnerArea* island = m_world.Map()[6].GetArea();
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(island->FindNearestSafePort(kCpFar, 5), 6) << "the island's own port serves a foreign convoy";
    SetWar(kCpFar, kCpCoast);
    // The fleet has no mission yet, which makes it idle. Together with the war between its country
    // and the one asking, that is what closes port 6.
    CVQUnit* fleet = GetCountry(kCpCoast)->AdoptUnit(MakeUnit(kUnitNaval, kCpCoast));
    fleet->AddDivision(21, "cruiser");
    fleet->SetLocation(6);
    EXPECT_EQ(island->FindNearestSafePort(kCpFar, 5), 0) << "an idle enemy fleet lies in the port";
    fleet->GetMission().m_type = kMissionConvoyRaid;
    EXPECT_EQ(island->FindNearestSafePort(kCpFar, 5), 0) << "raiding convoys";
    // The fleet has not moved and the war goes on; the mission type alone reopens the port.
    fleet->GetMission().m_type = 24;
    EXPECT_EQ(island->FindNearestSafePort(kCpFar, 5), 6) << "busy elsewhere";
    fleet->SetLocation(0);
}

// An accepted trade agreement answered by the home country; the proposer gives 5 oil a day.
class TradeConvoyTest : public ConvoyPortsTest {
protected:
    // Builds the agreement as a raw record, whose numbers are field offsets, and hands it straight
    // to the home country's handler. Nothing passes through the scheduler on the way in, so what
    // is queued afterwards comes from the handling itself.
    void Accept(int proposer) {
        // A stock of 10 covers the 5 oil the proposer promises.
        GetCountry(proposer)->oil = 10.0f;
        CVQRecordEvent trade(_CVQEVT_DIPLOMATIC_EVENT_, GetCountry(kCpHome)->GetID());
        trade.SetI32(26, 21).SetI32(30, 2).SetI32(34, proposer).SetI32(38, kCpHome);
        // The identity depends on the proposer, 706 for the coast and 709 for the island, so two
        // agreements in one test do not share one.
        trade.SetID(46, CVQID(kIdTypeFirstDynamic, 700 + proposer));
        trade.SetF32(218, 5.0f);
        trade.SetU8(238, 1);
        GetCountry(kCpHome)->HandleEvent(&trade);
    }
};

TEST_F(TradeConvoyTest, ATradeAgreementGoesByConvoyOnlyWithoutALandPath) {
    Accept(kCpCoast);
    ASSERT_EQ(g_global->treaties.GetCount(), 1);
    EXPECT_FALSE(g_global->treaties.GetHead()->m_isOversea) << "joined by land through the inland country";
    EXPECT_EQ(CountQueued(_CVQEVT_CREATE_TRADE_CONVOY_), 0);
    Accept(kCpIsland);
    ASSERT_EQ(g_global->treaties.GetCount(), 2);
    // New agreements are added at the tail, so index 1 is the island's.
    EXPECT_TRUE(g_global->treaties.GetAtIndex(1)->m_isOversea);
    EXPECT_EQ(CountQueued(_CVQEVT_CREATE_TRADE_CONVOY_), 1) << "from the island's port 6 to the home port 2";
}

TEST_F(TradeConvoyTest, AnAgreementWhoseConvoyIsLostAsksForANewOne) {
    auto* treaty = new CVQTreaty();
    treaty->m_type = CVQTreaty::kTrade;
    treaty->m_isOversea = true;
    treaty->m_country1 = kCpHome;
    treaty->m_country2 = kCpIsland;
    treaty->m_tradeConvoyId = CVQID(kIdTypeFirstDynamic, 4242);  // no such convoy
    g_global->treaties.AddTail(treaty);
    treaty->RelinkTradeConvoy();
    EXPECT_EQ(treaty->m_tradeConvoy, nullptr) << "until the convoy exists";
    EXPECT_EQ(CountQueued(_CVQEVT_CREATE_TRADE_CONVOY_), 1) << "from the island's port to the home port";
    // Neither country in play: nothing to ask for.
    treaty->m_country2 = kCpPartner + 100;
    // The queue is not emptied between the two calls, so the count of 1 below is still the first
    // request, and this call has added none.
    treaty->RelinkTradeConvoy();
    EXPECT_EQ(CountQueued(_CVQEVT_CREATE_TRADE_CONVOY_), 1);
}

}  // namespace
