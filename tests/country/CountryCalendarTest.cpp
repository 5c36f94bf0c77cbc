/*
 * Sends a country its month, year and game-start events by hand and checks what the handler leaves
 * behind in the country, its leaders and its units. Every test starts from three countries that
 * hold no land, on a clock driven by a manual timer, and adds only the bases, units and wars it
 * needs. Starting values must be in place before an event is sent, since the handler changes the
 * country in place. Several tests also write to globals that outlive the fixture, so these are put
 * back in the test or in the teardown.
 */
#include "CountryTestSupport.h"

#include "core/GameClock.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "persistence/ScenarioInformation.h"
#include "platform/Timer.h"
#include "rules/Modifiers.h"
#include "world/AreaGraph.h"
#include "world/Building.h"

namespace {

constexpr int kCalHome = 4;
constexpr int kCalEnemy = 5;
constexpr int kCalFriend = 6;

class CountryCalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.Rules();
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 1, 0, 1940));  // not a day of relation drift
        m_world.MakeProvinces(8);
        home = &m_world.AddCountry(kCalHome);
        enemy = &m_world.AddCountry(kCalEnemy);
        ally = &m_world.AddCountry(kCalFriend);
    }
    void TearDown() override {
        DestroyAllAreas();
        // The global is a raw pointer into m_information, which dies with the fixture, so it must
        // be cleared here.
        g_scenarioInformation = nullptr;
        CGameClock::Stop();
    }
    // Calls the handler directly instead of queueing, so the effects can be read on the next line
    // and the handler's result reaches the test. The event lives on the stack for that one call.
    static int Send(CVQCountry& country, uint16_t type) {
        CVQRecordEvent event(type, country.GetID());
        return country.HandleEvent(&event);
    }
    // Sets only where the unit stands. A ship's or air group's base is the separate m_base, which
    // the tests set themselves.
    CVQUnit* Make(CVQCountry& country, int kind, int province) {
        CVQUnit* unit = country.AdoptUnit(MakeUnit(kind, country.GetIndex()));
        unit->AssignNewID();
        unit->SetLocation(province);
        return unit;
    }
    // A land province with a port and a naval base, held by the country.
    void MakeNavalBase(int id, CVQCountry* holder) {
        CProvince& p = m_world.Province(id);
        p.MakePort();
        p.hasNavalBase = 1;
        p.AssignOwner(holder);
        p.AssignController(holder);
    }
    // Each country keeps its own war flag against the other, so both sides have to be set.
    void SetWar(CVQCountry& a, CVQCountry& b) {
        a.GetRelation(b.GetIndex()).war = 1;
        b.GetRelation(a.GetIndex()).war = 1;
    }

    CCountryWorld m_world;
    std::unique_ptr<CVQScenarioInformation> m_information;
    CVQCountry* home = nullptr;
    CVQCountry* enemy = nullptr;
    CVQCountry* ally = nullptr;
};

TEST_F(CountryCalendarTest, MonthMovesBelligerenceAndResetsTheMonthsValues) {
    struct Case {
        float before, after;
    };
    // 1.0 - 0.25 gives 0.75, while 0.1 - 0.25 would be negative and stops at 0.
    for (const Case c : {Case{1.0f, 0.75f}, Case{0.1f, 0.0f}, Case{0.0f, 0.0f}}) {
        home->belligerence = c.before;
        home->monthlyValue = 7.0f;
        home->monthlyFactors[1] = 3.0f;
        // The month's work is done although the result says the event was not handled.
        EXPECT_EQ(Send(*home, _CVQEVT_TIMER_MONTH_), kEventNotHandled);
        EXPECT_FLOAT_EQ(home->belligerence, c.after) << "no rate modifier: -0.25 a month, never below 0";
        EXPECT_FLOAT_EQ(home->monthlyValue, 0.0f);
        EXPECT_FLOAT_EQ(home->monthlyFactors[1], 1.0f);
    }
}

TEST_F(CountryCalendarTest, CountriesWithEqualVictoryPointsShareARank) {
    home->victoryPoints = 10.0f;
    enemy->victoryPoints = 30.0f;
    ally->victoryPoints = 30.0f;
    // The points of all three are set before the first event, since a rank depends on the other
    // countries too. Two countries at 30 share rank 1, and the one at 10 comes third, with rank 2
    // left out.
    for (CVQCountry* country : {home, enemy, ally}) Send(*country, _CVQEVT_TIMER_MONTH_);
    EXPECT_EQ(enemy->vpRank, 1);
    EXPECT_EQ(ally->vpRank, 1);
    EXPECT_EQ(home->vpRank, 3);
}

TEST_F(CountryCalendarTest, OnlyComputerRunCountriesPromoteTheirLeadersYearly) {
    for (const int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        g_humanPlayerFlags[kCalHome] = flag;
        auto listed = std::make_unique<CVQLeader>();
        listed->m_rank = 3;
        // The years are indexed by rank, and a lower rank is better. In 1940 the year 1950 has not
        // come but 1939 has, so this leader goes from 3 to 1; the assigned one reaches 0 because
        // 1940 itself counts.
        listed->m_rankYears = {1950, 1939, 1930, 1920};
        auto assigned = std::make_unique<CVQLeader>();
        assigned->m_rank = 2;
        assigned->m_rankYears = {1940, 1930, 1920, 1910};
        home->dormant_leaders.AddTail(listed.get());
        CVQUnit* unit = Make(*home, kUnitLand, 1);
        unit->m_leader = assigned.get();
        unit->GetDefaultLeader().m_rank = 3;
        // All four years are long past, so this leader would rise if the yearly step looked at it.
        unit->GetDefaultLeader().m_rankYears = {1900, 1900, 1900, 1900};
        Send(*home, _CVQEVT_TIMER_YEAR_);
        EXPECT_EQ(listed->m_rank, flag == 0 ? 1 : 3) << "the best rank whose year has come";
        EXPECT_EQ(assigned->m_rank, flag == 0 ? 0 : 2);
        EXPECT_EQ(unit->GetDefaultLeader().m_rank, 3) << "a default leader is not promoted";
        // The list and the unit hold plain pointers to leaders owned by this pass, so both must
        // let go before the pass ends.
        home->dormant_leaders.RemoveAll();
        unit->m_leader = nullptr;
    }
    g_humanPlayerFlags[kCalHome] = 0;
}

TEST_F(CountryCalendarTest, GameStartRebasesFleetsInHostilePortsAndFloorsMorale) {
    MakeNavalBase(2, enemy);
    MakeNavalBase(3, home);
    MakeNavalBase(4, ally);
    home->capital = 3;
    SetWar(*home, *enemy);
    CVQUnit* hostile = Make(*home, kUnitNaval, 2);
    hostile->m_base = 2;
    CVQUnit* friendly = Make(*home, kUnitNaval, 4);
    friendly->m_base = 4;
    CVQUnit* army = Make(*home, kUnitLand, 3);
    // Zero lies below the floor, so the start of the game has to lift it to 0.001.
    army->m_morale = 0.0f;
    Send(*home, _CVQEVT_GAME_STARTED_);
    EXPECT_EQ(hostile->m_base, 3) << "the nearest base it may use";
    EXPECT_EQ(friendly->m_base, 4) << "a port of a country not at war is kept";
    EXPECT_FLOAT_EQ(army->m_morale, 0.001f);
    EXPECT_EQ(home->settingUp, 0);
}

TEST_F(CountryCalendarTest, GameStartRebasesAirGroupsWhoseBaseIsLost) {
    // Province 2 becomes the enemy's air base and province 3 home's own, the only other one to
    // move to.
    for (auto [id, holder] : {std::pair{2, enemy}, std::pair{3, home}}) {
        CProvince& p = m_world.Province(id);
        p.AddBuilding(kBuildingTypeAirBase, 2.0f);
        p.AssignOwner(holder);
        p.AssignController(holder);
    }
    home->capital = 3;
    SetWar(*home, *enemy);
    CVQUnit* lost = Make(*home, kUnitAir, 2);
    lost->m_base = 2;
    CVQUnit* kept = Make(*home, kUnitAir, 3);
    kept->m_base = 3;
    Send(*home, _CVQEVT_GAME_STARTED_);
    EXPECT_EQ(lost->m_base, 3) << "an enemy's air base is given up";
    EXPECT_EQ(kept->m_base, 3);
}

TEST_F(CountryCalendarTest, GameStartWithoutProvincesTakesTheFallbackCapital) {
    // The fixture hands out no provinces, so this country has no land on which to place a capital.
    Send(*enemy, _CVQEVT_GAME_STARTED_);
    EXPECT_EQ(enemy->capital, 399);
    EXPECT_EQ(enemy->capitalFallback, 399);
}

TEST_F(CountryCalendarTest, OnlyANewScenarioSetsRelationsAndDeactivations) {
    const CVQID secret(kIdTypeTechnology, 15500);
    for (const int saved : {0, 1}) {
        SCOPED_TRACE(saved);
        m_information = std::make_unique<CVQScenarioInformation>();
        m_information->saved = saved;
        g_scenarioInformation = m_information.get();
        // The pass for a new scenario fills this list and sets the relations, so without the reset
        // the saved pass would find the leftovers and fail.
        home->deactivate.RemoveAll();
        home->GetRelation(kCalFriend).relation = 0.0f;
        ally->GetRelation(kCalHome).relation = 0.0f;
        Send(*home, _CVQEVT_GAME_STARTED_);
        EXPECT_EQ(home->deactivate.Contains(secret), saved == 0);
        EXPECT_EQ(home->GetRelation(kCalFriend).relation != 0.0f, saved == 0) << "starting relations";
    }
}

}  // namespace
