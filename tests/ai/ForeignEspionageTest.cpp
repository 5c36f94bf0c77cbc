// The foreign minister's espionage: the budget, the days it acts on, the draw of the target and
// of the mission from the weights, and what a mission pays and posts.
#include "ForeignPeaceWorld.h"

#include "events/EventCatalogue.h"

#include <map>

namespace {

using namespace ai_world;

class ForeignEspionageTest : public CForeignPeaceWorldTest {
protected:
    void SetUp() override {
        CForeignPeaceWorldTest::SetUp();
        m_savedCosts = g_spyMissionCosts;
        g_spyMissionCosts.assign(17, 10.0f);
        Prefs().percentage_foreign_mission = 1.0f;
        Minister().spyBudget = 1.0e6f;
    }
    void TearDown() override {
        g_spyMissionCosts = m_savedCosts;
        g_humanPlayerFlags[kFirst] = 0;
        CForeignPeaceWorldTest::TearDown();
    }
    CVQSpyPrefs& Prefs() { return Own().ai->spyprefs; }
    CVQSpyPrefsData& Target(int country, float priority) {
        CVQSpyPrefsData entry;
        entry.country = country;
        entry.country_priorities = priority;
        Prefs().targets.push_back(entry);
        return Prefs().targets.back();
    }
    // The spy results sent, by code.
    std::map<int, int> Results() {
        std::map<int, int> counts;
        for (const SSentRequest& request : m_recorder.sent)
            if (request.type >= 480 && request.type <= 489) ++counts[request.type];
        return counts;
    }
    std::vector<CVQTwoCountryEventData> ResultsOf(int code) {
        return Sent<CVQTwoCountryEventData>(static_cast<uint16_t>(code));
    }
    // Runs the step once for each seed, on the current day.
    void RunSteps(int draws) {
        for (int seed = 1; seed <= draws; ++seed) {
            GetAIRandom().Seed(static_cast<uint32_t>(seed));
            Minister().RunEspionageStep();
        }
    }
    void MoveToDay(bool odd) {
        if ((GetCurrentDate().GetTotalDays() % 2 == 1) != odd) AdvanceHours(24);
    }
    std::vector<float> m_savedCosts;
};

TEST_F(ForeignEspionageTest, MassMediaWeighsTwiceAndNegativeWeightsCountZero) {
    struct Case {
        const char* name;
        float massmedia, coup, steal;
        std::map<int, int> codesSeen;  // code -> 1 when it must appear
    };
    for (const Case& c : {Case{"mass media", 1.0f, 0.0f, 0.0f, {{484, 1}, {481, 1}}},
                          Case{"negative coup", 0.0f, -100.0f, 1.0f, {{486, 1}}}}) {
        SCOPED_TRACE(c.name);
        m_recorder.sent.clear();
        Prefs().targets.clear();
        CVQSpyPrefsData& entry = Target(kSecond, 10.0f);
        entry.massmedia = c.massmedia;
        entry.coup = c.coup;
        entry.steal_blueprint = c.steal;
        MoveToDay(true);
        RunSteps(60);
        std::map<int, int> seen;
        for (const auto& [code, count] : Results()) seen[code] = count > 0 ? 1 : 0;
        // The spies sent (480) come from the other half of the draws.
        seen.erase(480);
        EXPECT_EQ(seen, c.codesSeen);
        for (const CVQTwoCountryEventData& r : ResultsOf(c.massmedia > 0.0f ? 484 : 486)) {
            EXPECT_EQ(r.target, kSecond);
            EXPECT_EQ(r.actor, kFirst);
            EXPECT_EQ(r.bytes[2], 1);
        }
    }
}

// Each weight draws its own mission, and each mission posts its own result: the counter-espionage
// weight places spies (a gathering result against the entry's country), as do the coup and the
// assassination weights; founding partisans posts nothing.
TEST_F(ForeignEspionageTest, EachWeightPostsItsMissionsResult) {
    struct Case {
        const char* name;
        float CVQSpyPrefsData::*weight;
        int code;  // 0: nothing posted
    } const kCases[] = {
        {"counter espionage", &CVQSpyPrefsData::counter_espionage, 480},
        {"coup", &CVQSpyPrefsData::coup, 480},
        {"minister assassination", &CVQSpyPrefsData::minister_assassination, 480},
        {"disrupt tech team", &CVQSpyPrefsData::disrupt_techteam, 487},
        {"found partisans", &CVQSpyPrefsData::found_partisans, 0},
        {"nuclear sabotage", &CVQSpyPrefsData::nuclear_sabotage, 488},
        {"sabotage industry", &CVQSpyPrefsData::sabotage_industry, 482},
        {"steal blueprint", &CVQSpyPrefsData::steal_blueprint, 486},
        {"smear campaign", &CVQSpyPrefsData::smear_campaign, 481},
    };
    MoveToDay(true);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_recorder.sent.clear();
        Prefs().targets.clear();
        Minister().spyMoneySpent = 0.0f;
        // No spy wanted there: the spy half of the draws sends nothing.
        Target(kSecond, 10.0f).*c.weight = 3.0f;
        RunSteps(40);
        const std::map<int, int> results = Results();
        if (c.code == 0) {
            EXPECT_TRUE(results.empty());
            EXPECT_GT(Minister().spyMoneySpent, 0.0f) << "paid all the same";
            continue;
        }
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results.begin()->first, c.code);
        for (const CVQTwoCountryEventData& r : ResultsOf(c.code)) {
            EXPECT_EQ(r.target, kSecond);
            EXPECT_EQ(r.actor, kFirst);
        }
    }
}

// With every mission weight 0 the mission draw sends nothing (and divides by nothing).
TEST_F(ForeignEspionageTest, ZeroMissionWeightsSendNothing) {
    Target(kSecond, 10.0f);  // no spies wanted there either
    MoveToDay(true);
    RunSteps(60);
    EXPECT_TRUE(Results().empty());
    EXPECT_EQ(Minister().spyMoneySpent, 0.0f);
}

TEST_F(ForeignEspionageTest, OnlyOddDaysActUnlessThereIsNoTarget) {
    CVQSpyPrefsData home;
    home.home_defence = true;
    home.NumberOfSpies = 5.0f;
    Prefs().home = home;
    CVQSpyPrefsData& entry = Target(kSecond, 10.0f);
    entry.steal_blueprint = 1.0f;
    entry.NumberOfSpies = 5.0f;
    MoveToDay(false);
    RunSteps(40);
    EXPECT_TRUE(Results().empty());
    MoveToDay(true);
    RunSteps(40);
    EXPECT_FALSE(Results().empty());

    // Priorities of 0 (or below): only the home rule, whatever the day, about half the time.
    m_recorder.sent.clear();
    entry.country_priorities = -3.0f;
    Target(kHuman, 0.0f);
    MoveToDay(false);
    RunSteps(40);
    const auto own = ResultsOf(480);
    EXPECT_EQ(Results().size(), 1u);
    EXPECT_GT(own.size(), 5u);
    EXPECT_LT(own.size(), 35u);
    for (const CVQTwoCountryEventData& r : own) {
        EXPECT_EQ(r.target, kFirst);
        EXPECT_EQ(r.actor, kFirst);
        EXPECT_EQ(r.bytes[0], 1);  // at home: success
        EXPECT_EQ(r.bytes[1], 1);  // and never caught
    }
}

TEST_F(ForeignEspionageTest, MissionOnAnAllySpendsOnlyMoney) {
    CVQAlliance alliance;
    alliance.GetMembers().AddTail(kFirst);
    alliance.GetMembers().AddTail(kSecond);
    Own().alliance = &alliance;
    const float cost = Own().GetDiplomacy().GetSpyMissionCost(6);
    ASSERT_GT(cost, 0.0f);
    Minister().DoSpyMission(6, kSecond, kFirst);
    EXPECT_EQ(Minister().spyMoneySpent, cost);
    EXPECT_TRUE(Results().empty());
    Own().alliance = nullptr;
    Minister().DoSpyMission(6, kSecond, kFirst);
    EXPECT_EQ(Minister().spyMoneySpent, 2 * cost);
    EXPECT_EQ(ResultsOf(482).size(), 1u);
}

TEST_F(ForeignEspionageTest, MissionsNeedMoneyAndBudget) {
    const float cost = Own().GetDiplomacy().GetSpyMissionCost(8);
    // Found partisans: paid, nothing posted.
    Minister().DoSpyMission(8, kSecond, kFirst);
    EXPECT_EQ(Minister().spyMoneySpent, cost);
    EXPECT_TRUE(Results().empty());
    // Spent up to the budget: nothing more.
    Minister().spyBudget = Minister().spyMoneySpent;
    Minister().DoSpyMission(1, kSecond, kFirst);
    EXPECT_TRUE(Results().empty());
    Minister().spyBudget = 1.0e6f;
    Own().money = cost;  // the stockpile must be above the cost
    Minister().DoSpyMission(1, kSecond, kFirst);
    EXPECT_TRUE(Results().empty());
    Own().money = 1000.0f;
    Minister().DoSpyMission(1, kSecond, kFirst);
    EXPECT_EQ(ResultsOf(486).size(), 1u);
}

TEST_F(ForeignEspionageTest, CounterEspionageHuntsTheCountriesSpyingHere) {
    MoveToDay(true);
    Target(kSecond, 10.0f);
    Prefs().percentage_foreign_mission = 0.0f;  // never abroad
    RunSteps(20);
    EXPECT_TRUE(Results().empty());  // nobody spies here: no target
    Enemy().NumberOfSpies[kFirst] = 2;
    RunSteps(20);
    const auto hunts = ResultsOf(485);
    EXPECT_GT(hunts.size(), 0u);
    for (const CVQTwoCountryEventData& r : hunts) EXPECT_EQ(r.target, kSecond);
}

TEST_F(ForeignEspionageTest, BudgetGrowsAndTheLocalPlayersCountryIsSkipped) {
    g_global->miscEconomy[3] = 1.0f;
    Own().ic = 100;
    Prefs().percentage_on_spies = 0.5f;
    Minister().spyBudget = 0.0f;
    const float income = Own().GetMoneyIncome(0.5f);
    ASSERT_GT(income, 0.0f);
    Minister().RunEspionageStep();
    EXPECT_FLOAT_EQ(Minister().spyBudget, income);
    g_humanPlayerFlags[kFirst] = 1;
    Minister().RunEspionageStep();
    EXPECT_FLOAT_EQ(Minister().spyBudget, income);
}

}  // namespace
