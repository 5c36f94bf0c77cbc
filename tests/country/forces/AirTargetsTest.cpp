// Air target scores of a country and its air base list.
#include "CountryTestSupport.h"

#include "ai/Preferences.h"
#include "ai/UnitStrength.h"
#include "core/GameClock.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "world/Building.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr int kAttacker = 5;
constexpr int kEnemy = 7;

// The tests set one or two preferences, put a province under some country and compare the score
// the attacker gives it. The strengths from SetUp are the same throughout, so the common term E(T)
// is 5 at a tolerance of 1: the target's entry 6 times the attacker's entry 0, less the reverse
// product divided by the tolerance. The last tests cover the kept list of air bases instead.
class AirTargetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.Rules();
        m_world.MakeProvinces(6);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(3, 1, 1, 1941));
        for (int id : {kAttacker, kEnemy, kRebelCountry}) m_world.AddCountry(id);
        // Prefs() reads through this pointer, so it has to be set before a test touches a
        // preference.
        Attacker().ai = std::make_unique<CVQPreferences>();
        Attacker().GetRelation(kEnemy).war = 1;
        g_countries[kEnemy]->GetRelation(kAttacker).war = 1;
        m_own.values[0] = 2.0f;
        m_own.values[3] = 10.0f;
        m_own.values[6] = 1.0f;
        m_target.values[0] = 1.0f;
        m_target.values[6] = 3.0f;
    }
    void TearDown() override {
        // The units go while the clock and the world they were made in still exist.
        for (auto& unit : m_units) unit.reset();
        CGameClock::Stop();
    }
    CVQCountry& Attacker() { return *g_countries[kAttacker]; }
    CVQAirMarshalPrefs& Prefs() { return Attacker().ai->airMarshal; }
    // This writes the two pointers only and leaves the country's controlledprovinces alone. Tests
    // that read that list fill it themselves or go through AssignController.
    void Control(int province, int country) {
        m_world.Province(province).owner = GetCountry(country);
        m_world.Province(province).controller = GetCountry(country);
    }

    CCountryWorld m_world;
    CUnitStrength m_own;
    CUnitStrength m_target;
    std::vector<std::unique_ptr<CVQUnit>> m_units;
};

TEST_F(AirTargetsTest, GroundAttackNeedsEnemyDivisions) {
    Prefs().groundattackdesirability = 2.0f;
    Prefs().groundattacklosstolerance = 1.0f;
    Control(1, kEnemy);
    // Enemy control alone is not enough: with no enemy division in the province both scores are
    // the fixed -1000000, whatever the desirability.
    EXPECT_EQ(Attacker().ScoreGroundAttackTarget(m_own, m_target, m_world.Province(1)), -1000000.0f);
    EXPECT_EQ(Attacker().ScoreInterdictionTarget(m_own, m_target, m_world.Province(1)), -1000000.0f);
    m_units.push_back(std::make_unique<CVQUnit>(kUnitLand, kEnemy));
    m_units.back()->AddDivision(0, "enemy");
    m_units.back()->SetLocation(1);
    // E(T) = 3 x 2 - 1 x 1 / 1 = 5, times the desirability.
    EXPECT_FLOAT_EQ(Attacker().ScoreGroundAttackTarget(m_own, m_target, m_world.Province(1)), 10.0f);
}

TEST_F(AirTargetsTest, StrikesCountOnlyAgainstHostileControllers) {
    Prefs().logisticalstrikedesirability = 1.0f;
    Prefs().logisticalstrikelosstolerance = 1.0f;
    Prefs().logisticalstrikeefficency = 1.0f;
    m_world.Province(1).AddBuilding(kBuildingTypeInfrastructure, 0.5f);
    struct Case {
        const char* name;
        int controller;  // 0: none
        float score;
    };
    // The base of 5 is E(T) times a desirability of 1. A hostile controller adds the
    // infrastructure of 0.5 times the efficiency of 1, giving 5.5. The rebels count as hostile
    // although SetUp declares no war with them.
    const Case cases[] = {
        {"an enemy", kEnemy, 5.5f},
        {"the rebels are hostile", kRebelCountry, 5.5f},
        {"its own", kAttacker, 5.0f},
        {"no controller", 0, 5.0f},
    };
    for (const Case& c : cases) {
        Control(1, c.controller);
        EXPECT_FLOAT_EQ(Attacker().ScoreLogisticalStrikeTarget(m_own, m_target, m_world.Province(1)), c.score) << c.name;
    }
}

TEST_F(AirTargetsTest, StrategicBombingNeedsTheProductionRule) {
    Prefs().strategicstrikedesirability = 1.0f;
    Prefs().strategicstriketolerance = 1.0f;
    Control(1, kEnemy);
    EXPECT_NE(Attacker().ScoreStrategicStrikeTarget(m_own, m_target, m_world.Province(1)), 0.0f);
    // Only the rule changes between the two calls, so it alone brings the score to exactly 0.
    g_global->ruleProduction = false;
    EXPECT_EQ(Attacker().ScoreStrategicStrikeTarget(m_own, m_target, m_world.Province(1)), 0.0f);
}

TEST_F(AirTargetsTest, AToleranceOfZeroStaysFinite) {
    Prefs().airsuperioritydesirability = 1.0f;
    // A tolerance divides the loss term, so a plain division by this zero would make the score
    // infinite or undefined.
    Prefs().groundattacklosstolerance = 0.0f;
    Prefs().convoyraidtolerance = -3.0f;
    Control(1, kEnemy);
    EXPECT_TRUE(std::isfinite(Attacker().ScoreAirSuperiorityTarget(m_own, m_target, m_world.Province(1))));
    g_countries[kEnemy]->ic = -40;
    Prefs().nukestrikedesirability = 1.0f;
    EXPECT_EQ(Attacker().ScoreNukeStrikeTarget(m_own, m_target, m_world.Province(1)), 0.0f)
        << "a negative industry weighs nothing";
}

TEST_F(AirTargetsTest, ConvoyBombingIgnoresShortPaths) {
    Prefs().convoyraiddesirability = 1.0f;
    Prefs().convoyraidtolerance = 1.0f;
    m_world.Map().SetRow(2, {kTerrainSea, 3, {}});
    CConvoy shortPath, longPath;
    shortPath.m_owner = longPath.m_owner = kEnemy;
    shortPath.m_path = {2};
    longPath.m_path = {2, 3};
    longPath.m_transports = 4;
    m_world.Province(2).convoys.push_back(&shortPath);
    // A path of one province does not count. With no other convoy the score is exactly 0, without
    // even the 5 of E(T).
    EXPECT_EQ(Attacker().ScoreConvoyBombingTarget(m_own, m_target, m_world.Province(2)), 0.0f);
    m_world.Province(2).convoys.push_back(&longPath);
    // (max(0, 0) x 50 + max(0, 4) x 100 - 0 + 5) x 3
    EXPECT_FLOAT_EQ(Attacker().ScoreConvoyBombingTarget(m_own, m_target, m_world.Province(2)), 1215.0f);
    // The province holds bare pointers to the local convoys, and it outlives them, so the list is
    // emptied before they go.
    m_world.Province(2).convoys.clear();
}

TEST_F(AirTargetsTest, TheAirBaseListIsMadeOnceAndKeptWhileNothingItReadsChanges) {
    Control(1, kAttacker);
    Attacker().controlledprovinces = {1, 2};
    auto base = std::make_unique<CAirBase>();
    base->type = kBuildingTypeAirBase;
    m_world.Province(1).SetBuilding(std::move(base));
    EXPECT_EQ(Attacker().UpdateAirBaseList().GetCount(), 1);
    EXPECT_EQ(Attacker().UpdateAirBaseList().GetCount(), 1);
    // The count of 1 would be the same after a fresh walk; only this counter shows that the second
    // call, and the one an hour later below, reused the list.
    EXPECT_EQ(Attacker().m_airBaseListRebuilds, 1);
    g_gameClock->SetDate(CGameDate(4, 1, 1, 1941));
    EXPECT_EQ(Attacker().UpdateAirBaseList().GetCount(), 1);
    EXPECT_EQ(Attacker().m_airBaseListRebuilds, 1);
}

// The list kept from an earlier hour must be the one a fresh walk of the controlled provinces
// gives after every kind of change that touches it.
TEST_F(AirTargetsTest, TheAirBaseListOfALaterHourFollowsEveryChangeItReads) {
    auto airBase = [this](int id) {
        auto made = std::make_unique<CAirBase>();
        made->type = kBuildingTypeAirBase;
        made->location = id;
        m_world.Province(id).SetBuilding(std::move(made));
    };
    struct SCase {
        const char* change;
        std::function<void()> apply;
        std::vector<int> bases;  // the provinces listed afterwards, in order
    };
    // Every case starts with provinces 1 to 3 held by the attacker and bases in 1, 3 and 4, so {1,
    // 3} is listed first. The list follows the order of controlledprovinces: {3, 2, 1} gives {3,
    // 1}, and a newly taken province 4 comes last.
    const std::vector<SCase> cases = {
        {"nothing", [] {}, {1, 3}},
        {"a province changes hands", [this] { m_world.Province(1).AssignController(GetCountry(kEnemy)); }, {3}},
        {"a province is taken", [this] { m_world.Province(4).AssignController(&Attacker()); }, {1, 3, 4}},
        {"the same provinces in another order", [this] { Attacker().controlledprovinces = {3, 2, 1}; }, {3, 1}},
        {"an air base is built", [&] { airBase(2); }, {1, 2, 3}},
        {"an air base is replaced", [&] { airBase(3); }, {1, 3}},
        {"another building takes no base away", [this] { m_world.Province(1).AddBuilding(kBuildingTypeIndustry, 1.0f); }, {1, 3}},
        {"a province is cleared", [this] { m_world.Province(3).Reset(); }, {1}},
    };
    for (const SCase& c : cases) {
        g_gameClock->SetDate(CGameDate(3, 1, 1, 1941));
        for (int id = 1; id < 5; ++id) {
            m_world.Province(id).Reset();
            // Controllers and lists are emptied by hand so that AssignController refills them in
            // the order 1, 2, 3, whatever the case before did to them.
            m_world.Province(id).controller = nullptr;
        }
        for (int id : {kAttacker, kEnemy}) g_countries[id]->controlledprovinces.clear();
        for (int id : {1, 2, 3}) m_world.Province(id).AssignController(&Attacker());
        m_world.Province(4).AssignController(GetCountry(kEnemy));
        airBase(1);
        airBase(3);
        airBase(4);
        // This call also builds the list that the later hour may keep; without it there would be
        // nothing stale to find.
        ASSERT_EQ(Attacker().UpdateAirBaseList().GetCount(), 2) << c.change;

        c.apply();
        g_gameClock->SetDate(CGameDate(4, 1, 1, 1941));
        std::vector<int> listed;
        for (auto* node = Attacker().UpdateAirBaseList().GetHeadNode(); node; node = node->next) {
            // Nodes marked as removed or without a value can still be in the chain and are no
            // bases.
            if (node->removed || !node->value) continue;
            const CAirBase* listedBase = node->value;
            listed.push_back(listedBase->location);
            // A replaced base leaves the provinces at {1, 3}, so the ids alone would pass.
            // Comparing pointers shows whether the list still refers to the old building.
            EXPECT_EQ(listedBase, m_world.Province(listedBase->location).buildings[kBuildingTypeAirBase]) << c.change;
        }
        EXPECT_EQ(listed, c.bases) << c.change;
    }
}

}  // namespace
