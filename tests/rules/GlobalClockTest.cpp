// The rules object's clock work: the hour (weather and its map mode, combat-event expiry), the
// day (balances, development lists) and the game start (pools, symmetric relations).
#include "RulesTestSupport.h"

#include "ProvinceFixture.h"
#include "combat/Combat.h"
#include "country/Country.h"
#include "events/EventClasses.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "military/ConvoyRoutes.h"
#include "persistence/ScenarioInformation.h"
#include "rules/Global.h"
#include "rules/TechnologyTeam.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/Weather.h"

namespace {

// Each test puts the game's globals into a known state, hands the rules object an event directly
// through HandleEvent and looks at what changed. Countries 3 and 9 are owned by m_countries, while
// g_countries holds only plain pointers to them, so both must be kept in step. The clock and
// g_global have to be in place before an event is sent, and TearDown undoes every global that
// SetUp set.
class GlobalClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_global = &m_global;
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 4, 2, 1940));
        for (int id : {3, 9}) {
            m_countries.push_back(std::make_unique<CVQCountry>());
            m_countries.back()->SetID(CVQID(kIdTypeCountry, static_cast<uint16_t>(id)));
            g_countries[id] = m_countries.back().get();
        }
        m_savedMode = g_mapMode;
    }
    // The slots in g_countries are emptied before m_countries destroys the objects they point to.
    // m_global and m_map are members, so they die only after this function, when g_global no
    // longer points at the rules object.
    void TearDown() override {
        CProvinceFixture::DeleteCombats();
        for (int id : {3, 9}) g_countries[id] = nullptr;
        m_countries.clear();
        g_mapMode = m_savedMode;
        g_scenarioInformation = nullptr;
        g_weatherPatterns.clear();  // the weather steps made them
        CGameClock::Stop();
        g_global = nullptr;
    }

    // The clock is set before the event is handled. The event carries the same arguments whatever
    // the hour, so only the clock's date can tell the handler which hour it is.
    void Hour(int hour) {
        g_gameClock->SetDate(CGameDate(hour, 4, 2, 1940));
        CVQTimeEvent event(_CVQEVT_TIMER_HOUR_, g_everyoneID, 1, 1234);
        m_global.HandleEvent(&event);
    }

    CVQGlobal m_global;
    std::vector<std::unique_ptr<CVQCountry>> m_countries;
    CProvinceFixture m_map{4};
    int m_savedMode = 0;
};

TEST_F(GlobalClockTest, TheWeatherStepsEverySixHoursAndTheWeatherModeFollows) {
    struct Case {
        int hour;
        int mode;
        bool refreshed;
    };
    // Hours 6, 0 and 18 divide by six and dirty the map in mode 2, while hour 7 does not. Modes 0
    // and 9 stay clean even at hour 6.
    const Case cases[] = {{6, 2, true}, {7, 2, false}, {0, 2, true}, {18, 2, true}, {6, 0, false}, {6, 9, false}};
    for (const Case& c : cases) {
        g_mapMode = c.mode;
        g_mapDirty = false;
        Hour(c.hour);
        EXPECT_EQ(g_mapDirty, c.refreshed) << c.hour << " mode " << c.mode;
    }
}

TEST_F(GlobalClockTest, EveryHourChecksTheConvoyRoutes) {
    // Comparing with the starting count keeps earlier checks out of the result. Neither 7 nor 8 is
    // a weather hour, so the check cannot hang on that step.
    const int before = GetConvoyRouteCheckCount();
    Hour(7);
    Hour(8);
    EXPECT_EQ(GetConvoyRouteCheckCount(), before + 2);
}

TEST_F(GlobalClockTest, ACombatEventHoldsThroughItsLastHour) {
    CVQCombat* battle = m_map[2].StartCombat(CGameDate(), kBattleLand, CVQID(4712, 40));
    ASSERT_NE(battle, nullptr);
    battle->m_combatEvent = 3;
    // The end date is inclusive: at hour 10 the event still stands, and at hour 11 it has been set
    // back to -1, the value for no event.
    battle->m_combatEventUntil = CGameDate(10, 4, 2, 1940);
    Hour(10);
    EXPECT_EQ(battle->m_combatEvent, 3) << "expiring this hour, it survives it";
    Hour(11);
    EXPECT_EQ(battle->m_combatEvent, -1);
}

TEST_F(GlobalClockTest, TheDayEmptiesTheBalancesAndTheDevelopmentLists) {
    CVQCountry& country = *g_countries[3];
    for (float* balance : {country.resTradeOut, country.resTradeIn, country.resPuppet, country.resMaster,
                           country.resTradeShipped})
        balance[2] = 4.0f;
    // This is the control value: production must come through the day step unchanged.
    country.resProduction[2] = 4.0f;
    m_map[1].developments.AddTail(nullptr);
    CVQTimerEvent day(_CVQEVT_TIMER_DAY_, GetCurrentDate());
    m_global.HandleEvent(&day);
    for (const float* balance : {country.resTradeOut, country.resTradeIn, country.resPuppet, country.resMaster,
                                 country.resTradeShipped})
        EXPECT_EQ(balance[2], 0.0f);
    EXPECT_EQ(country.resProduction[2], 4.0f) << "only the trade balances start the day empty";
    EXPECT_TRUE(m_map[1].developments.IsEmpty());
}

TEST_F(GlobalClockTest, GameStartMakesRelationsSymmetricFromTheHigherId) {
    g_countries[3]->GetRelation(9).relation = 50.0f;
    g_countries[9]->GetRelation(3).relation = -30.0f;
    g_countries[3]->GetRelation(3).relation = 0.0f;
    CVQGenericEvent start(_CVQEVT_GAME_STARTED_, g_everyoneID);
    m_global.HandleEvent(&start);
    EXPECT_EQ(g_countries[3]->GetRelation(9).relation, -30.0f);
    EXPECT_EQ(g_countries[9]->GetRelation(3).relation, -30.0f);
}

TEST_F(GlobalClockTest, GameStartHandsOutThePooledTechTeamsUnlessTheGameIsSaved) {
    for (bool saved : {true, false}) {
        CVQScenarioInformation header;
        header.saved = saved ? 1 : 0;
        // The header lives for one pass of the loop, so the global is pointed at a new one in each
        // pass.
        g_scenarioInformation = &header;
        auto* listed = new CTechnologyTeam;
        listed->m_country = 3;
        auto* fresh = new CTechnologyTeam;
        fresh->m_country = 9;
        auto* orphan = new CTechnologyTeam;
        orphan->m_country = 40;  // no such country
        g_countries[3]->tech_team.AddTail(listed);
        for (CTechnologyTeam* team : {listed, fresh, orphan}) m_global.techTeamPool.AddTail(team);

        CVQGenericEvent start(_CVQEVT_GAME_STARTED_, g_everyoneID);
        m_global.HandleEvent(&start);
        if (saved) {
            EXPECT_EQ(m_global.techTeamPool.GetCount(), 3) << "a saved game keeps its pool";
            // The country lets go of its team before the pool is emptied, so it keeps no pointer
            // to a team the pool gives up.
            g_countries[3]->tech_team.RemoveAll();
            m_global.EmptyPools();
            continue;
        }
        EXPECT_TRUE(m_global.techTeamPool.IsEmpty());
        // This team was both on the country's list and in the pool, so handing it out blindly
        // would make the count 2.
        EXPECT_EQ(g_countries[3]->tech_team.GetCount(), 1) << "listed once";
        EXPECT_TRUE(g_countries[9]->tech_team.Contains(fresh));
        for (int id : {3, 9}) {
            // The lists hold plain pointers, so the teams are deleted here and the nodes removed
            // afterwards, before TearDown destroys the countries.
            for (auto* node = g_countries[id]->tech_team.GetHeadNode(); node; node = node->next) delete node->value;
            g_countries[id]->tech_team.RemoveAll();
        }
    }
}

}  // namespace
