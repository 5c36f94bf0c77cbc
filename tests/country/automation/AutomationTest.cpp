// The daily automation: which steps run for whom under which switches, the upkeep pass over the
// convoys' transports and escorts, and the supply convoys kept or cancelled by their ports.
#include "CountryTestSupport.h"

#include "../../events/NetworkRole.h"

#include "core/GameClock.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/servers/Servers.h"
#include "military/Convoy.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "shell/Settings.h"

namespace {

constexpr int kAutoHome = 1;
constexpr int kAutoEnemy = 2;

// The tests act on global state: the clock, the rules, the scheduler's queue, the settings and the
// network role. Automation orders are checked by counting queued events, so a test that loops over
// cases must empty the queue between them.
class AutomationTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        // A fixed date gives DaysAgo a known day to count back from.
        g_gameClock->SetDate(CGameDate(0, 10, 5, 1940));
        m_world.Rules();
        for (int i = 30; i <= 41; ++i) g_global->miscCombat[i] = 100.0f;
        m_world.MakeProvinces(10);
        // Provinces 5 to 7 serve as the sea legs of the convoy paths; the ports at either end are
        // land.
        for (int id : {5, 6, 7}) m_world.Province(id).SetTerrain(kTerrainSea);
        CreateSessionServers();
        g_settings = &m_settings;
    }
    void TearDown() override {
        g_leaders.clear();
        DeleteSessionServers();
        g_scheduler.RemoveAll();
        // Convoys are listed by province as well as by country, so these lists are emptied along
        // with the rest.
        for (int id = 0; id < 10; ++id) m_world.Province(id).convoys.clear();
        // The settings, network and peer are members of the fixture, so the globals must let go of
        // them before it is destroyed.
        g_settings = nullptr;
        g_network = nullptr;
        g_peer = nullptr;
        CGameClock::Stop();
    }

    // Sets owner and controller together; a province that is owned but held by someone else is not
    // covered by these tests.
    void Own(CVQCountry& country, std::initializer_list<int> provinces) {
        for (int id : provinces) {
            m_world.Province(id).SetOwner(&country);
            m_world.Province(id).SetController(&country);
        }
    }

    // The path runs from the start port over sea zones to the end port. With both flags false the
    // convoy is neither a supply nor a trade convoy, the kind expected to hand back its
    // transports. The country's list does not delete what it holds: a test that reuses its country
    // calls RemoveAll and then deletes the convoy itself.
    CConvoy& AddConvoy(CVQCountry& owner, const std::vector<int>& path, bool supply, bool trade = false) {
        auto* convoy = new CConvoy(owner.GetIndex());
        convoy->AssignNewID();
        convoy->SetPath(path);
        convoy->m_supply = supply;
        convoy->m_oil = false;
        convoy->m_trade = trade;
        owner.convoys.AddTail(convoy);
        return *convoy;
    }

    CGameDate DaysAgo(int days) const {
        CGameDate date = GetCurrentDate();
        date.AddDays(-days);
        return date;
    }

    CSettings m_settings;
    CCountryWorld m_world;
    CNetwork m_network;
    CPeer2Peer m_peer;
};

TEST_F(AutomationTest, StepsRunByPlayerAndSwitch) {
    // Observed: the upkeep pass (a convoy with nothing to carry gives its transports back) and the
    // leader assignment (a free leader queued for an army without one).
    struct Case {
        const char* what;
        int controller;  // 1 the player here, 0 computer-run, 2 a human elsewhere
        int switchOff;   // a settings offset turned off, or 0
        bool convoyRule;
        // Passed on to RunAutomation. During set-up leaders are assigned even where the player's
        // switch for it is off.
        bool setUp;
        bool rebalanced;
        bool assigned;
        ERole role = ERole::kSinglePlayer;
    };
    const Case kCases[] = {
        {"player, defaults", 1, 0, true, false, true, true},
        {"player, upkeep off", 1, kSettingsAutoConvoyUpkeep, true, false, false, true},
        {"player, convoy rule off", 1, 0, false, false, false, true},
        {"player, assignment off", 1, kSettingsAutoAssignLeaders, true, false, true, false},
        {"player, assignment off, set-up of a new scenario", 1, kSettingsAutoAssignLeaders, true, true, true, true},
        {"computer, player's switches off", 0, kSettingsAutoConvoyUpkeep, true, false, true, true},
        {"computer, convoy rule off", 0, 0, false, false, false, true},
        {"a human elsewhere", 2, 0, true, false, false, false},
        // The host decides for the computer; a client learns its orders from the host's events.
        {"computer, on the host", 0, 0, true, false, true, true, ERole::kHost},
        {"computer, on a client", 0, 0, true, false, false, false, ERole::kClient},
    };
    // Raised before use, so the cases run on countries 3 to 12, a fresh one each, and no pool or
    // leader list carries over.
    int id = kAutoEnemy;
    for (const Case& c : kCases) {
        SetNetworkRole(c.role, m_network, m_peer);
        g_global->ruleConvoy = c.convoyRule;
        m_settings = CSettings();
        if (c.switchOff) m_settings.SetRecordInt(c.switchOff, 0);
        // Computer-run countries get the player's leader switch turned off as well, yet are still
        // expected to assign: the switches bind only the player.
        if (c.controller == 0) m_settings.SetRecordInt(kSettingsAutoAssignLeaders, 0);
        CVQCountry& home = m_world.AddCountry(++id, c.controller);
        Own(home, {1, 2});
        CConvoy& convoy = AddConvoy(home, {1, 5, 2}, false);
        // Four transports in the convoy and none in the pool, so a pass shows up twice: the convoy
        // falls to 0 and the pool rises to 4.
        convoy.m_transports = 4;
        auto army = std::make_unique<CVQLandUnit>(id);
        army->AssignNewID();
        army->AddDivision(0, "infantry");
        home.AdoptUnit(std::move(army));
        auto leader = std::make_unique<CVQLeader>();
        leader->AssignNewId();
        leader->m_countryId = id;
        leader->m_country = &home;
        // The country's list takes a plain pointer while g_leaders takes ownership, so get() has
        // to come before the move.
        home.dormant_leaders.AddTail(leader.get());
        g_leaders.push_back(std::move(leader));

        home.RunAutomation(c.setUp);
        EXPECT_EQ(convoy.m_transports, c.rebalanced ? 0 : 4) << c.what;
        EXPECT_FLOAT_EQ(home.transports, c.rebalanced ? 4.0f : 0.0f) << c.what;
        EXPECT_EQ(CountQueued(_CVQEVT_REPLACE_LEADER_), c.assigned ? 1 : 0) << c.what;
        // Leftover orders would be counted in the next case, whose convoy also runs through
        // provinces 1, 5 and 2.
        g_scheduler.RemoveAll();
        g_leaders.clear();
        for (int id = 0; id < 10; ++id) m_world.Province(id).convoys.clear();
    }
}

TEST_F(AutomationTest, NeededSupplyConvoysTakeWhatTheyWantFromThePool) {
    CVQCountry& home = m_world.AddCountry(kAutoHome);
    Own(home, {1, 2});
    m_world.Province(1).supplyStock = 25.0f;  // a busy home port
    struct Case {
        int transports;
        float pool;
    };
    // One convoy starts empty beside a full pool, the other overfull beside an empty one. If w are
    // wanted, the pools end at 40 - w and 60 - w: transports only move between convoy and pool,
    // and none are made or lost.
    const Case kCases[] = {{0, 40.0f}, {60, 0.0f}};
    for (const Case& c : kCases) {
        CConvoy& convoy = AddConvoy(home, {1, 5, 2}, true);
        convoy.m_transports = c.transports;
        home.transports = c.pool;
        home.RebalanceConvoys();
        const int wanted = convoy.m_transportsNeeded;
        // Only the lower bound is fixed here; the checks below use whatever number the pass worked
        // out.
        EXPECT_GE(wanted, convoy.GetBaseTransportNeed());
        EXPECT_EQ(convoy.m_transports, wanted) << c.transports;
        EXPECT_FLOAT_EQ(home.transports, c.pool + static_cast<float>(c.transports - wanted)) << c.transports;
        // The country has a single convoy, so its total equals that convoy's need. The second case
        // expects the same, so the total must start afresh with each pass.
        EXPECT_EQ(home.transportsWanted, wanted);
        home.convoys.RemoveAll();
        delete &convoy;
    }
}

TEST_F(AutomationTest, EscortsFollowThePriorityShareAndRecentAttacks) {
    CVQCountry& home = m_world.AddCountry(kAutoHome);
    Own(home, {1, 2});
    struct Case {
        const char* what;
        float pool;
        int priority;
        int escorts;
        int attackedDaysAgo;
        int expectedEscorts;
    };
    // In these rows the share equals the priority. Priority 6 with 2 escorts and an empty pool
    // stays at 2; priority 1 with 3 escorts drops to 1. With 10 in the pool an attack 99 days ago
    // still brings 6, while one 100 days ago brings none.
    const Case kCases[] = {
        {"no free escorts: a larger share gets nothing", 0.0f, 6, 2, 5, 2},
        {"a smaller share gives the difference back", 0.0f, 1, 3, 5, 1},
        {"attacked 99 days ago: escorts granted", 10.0f, 6, 0, 99, 6},
        {"attacked 100 days ago: none granted", 10.0f, 6, 0, 100, 0},
    };
    for (const Case& c : kCases) {
        // Trade convoys keep their transports and meet the pass only for their escorts.
        CConvoy& convoy = AddConvoy(home, {1, 5, 2}, false, true);
        convoy.m_priority = c.priority;
        convoy.m_escorts = c.escorts;
        convoy.m_attackDate = DaysAgo(c.attackedDaysAgo);
        home.escorts = c.pool;
        home.RebalanceConvoys();
        EXPECT_EQ(convoy.m_escorts, c.expectedEscorts) << c.what;
        home.convoys.RemoveAll();
        delete &convoy;
    }
}

TEST_F(AutomationTest, SupplyConvoysAreKeptWhileTheirHomePortIsStocked) {
    CVQCountry& home = m_world.AddComputer(kAutoHome);
    Own(home, {1, 2, 3});
    home.capital = home.capitalFallback = 1;
    m_world.Province(1).SetPortSeaZone(5);
    m_world.Province(2).SetPortSeaZone(6);
    // Built after the provinces have their owner, since the areas are kept per country.
    m_world.BuildLandAreas();
    struct Case {
        float supplies;
        float oil;
        bool cancelled;
    };
    // 25 supplies keep the convoy even with no oil, while 15 supplies with 5 oil lose it: oil in
    // the port does not make up for missing supplies.
    const Case kCases[] = {{25.0f, 0.0f, false}, {15.0f, 5.0f, true}};
    for (const Case& c : kCases) {
        CConvoy& convoy = AddConvoy(home, {1, 5, 6, 2}, true);
        m_world.Province(1).supplyStock = c.supplies;
        m_world.Province(1).oilStock = c.oil;
        home.AutoSupplyConvoys();
        EXPECT_EQ(CountQueued(_CVQEVT_CONVOY_CANCEL_), c.cancelled ? 1 : 0) << c.supplies;
        // The cancelled convoy is not replaced within the same call.
        EXPECT_EQ(CountQueued(_CVQEVT_CREATE_CONVOY_), 0);
        g_scheduler.RemoveAll();
        home.convoys.RemoveAll();
        delete &convoy;
    }
}

TEST_F(AutomationTest, ASingleAreaWithoutConvoysCreatesAndCancelsNothing) {
    CVQCountry& home = m_world.AddComputer(kAutoHome);
    Own(home, {1});
    home.capital = home.capitalFallback = 1;
    m_world.Province(1).SetPortSeaZone(5);
    m_world.BuildLandAreas();
    // Confirms the premise first: with more than one area an empty queue would mean something
    // else.
    ASSERT_EQ(home.landAreas.GetCount(), 1);
    home.AutoSupplyConvoys();
    home.AutoResourceConvoys();
    // Counts the whole queue, so an order of any kind would fail the test.
    EXPECT_EQ(g_scheduler.GetQueuedCount(), 0);
}

TEST_F(AutomationTest, ConvoysAreCancelledWhenTheirPortsAreNoLongerSafe) {
    CVQCountry& home = m_world.AddCountry(kAutoHome);
    CVQCountry& other = m_world.AddCountry(kAutoEnemy);
    Own(home, {1});
    Own(other, {2, 3});
    struct Case {
        const char* what;
        int end;
        bool war, pact, allied;
        bool cancelled;
    };
    // The start port, province 2, always belongs to the other country. An end of 1 is the home
    // country's own province and an end of 3 the other's, which is what makes a convoy home bound
    // or abroad. The last row shows that a pact outweighs the war flag.
    const Case kCases[] = {
        // Home bound: the start port must be a friend's.
        {"home bound from a neutral", 1, false, false, false, true},
        {"home bound from an ally", 1, false, false, true, false},
        // Abroad: only a hostile start port ends the convoy.
        {"abroad at peace", 3, false, false, false, false},
        {"abroad at war", 3, true, false, false, true},
        {"abroad at war under a non-aggression pact", 3, true, true, false, false},
    };
    for (const Case& c : kCases) {
        // Each country keeps its own view of the other, so both sides are set. All three flags are
        // written in every round, which keeps one case's war or pact out of the next.
        home.GetRelation(kAutoEnemy).war = other.GetRelation(kAutoHome).war = c.war;
        home.GetRelation(kAutoEnemy).nonAggression = other.GetRelation(kAutoHome).nonAggression = c.pact;
        home.GetRelation(kAutoEnemy).allied = other.GetRelation(kAutoHome).allied = c.allied;
        CConvoy& convoy = AddConvoy(home, {2, 5, c.end}, false);
        home.CancelUnsafeConvoys();
        EXPECT_EQ(CountQueued(_CVQEVT_CONVOY_CANCEL_), c.cancelled ? 1 : 0) << c.what;
        g_scheduler.RemoveAll();
        home.convoys.RemoveAll();
        delete &convoy;
    }
}

}  // namespace
