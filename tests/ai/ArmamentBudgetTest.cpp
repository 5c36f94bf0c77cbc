// The armament minister's budget: the six IC shares over random figures, the consumer share
// under a full treasury, the rest to production, the manpower shifts, and what the step posts.
#include "MinisterWorld.h"

#include "ai/AIMinisters.h"

#include <random>

namespace {

using namespace ai_world;

using Budget = CAIArmamentMinister;

// A country at peace with 100 IC, no money worries and no needs.
SArmamentBudgetInputs CalmBudget() {
    SArmamentBudgetInputs in;
    in.shares = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    in.ic = 100.0f;
    in.baseIc = 50.0f;
    in.manpower = 1000.0f;
    in.manpowerIncome = 1.0f;
    in.money = 150.0f;
    in.suppliesPerIc = 1.0f;
    return in;
}

TEST(ArmamentBudgetTest, SharesStayFiniteWithinOneAndSumToOneOverRandomFigures) {
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto figure = [&](float scale) {
        const float x = unit(random);
        return x < 0.15f ? 0.0f : (x < 0.2f ? -scale * unit(random) : scale * unit(random));
    };
    for (int round = 0; round < 2000; ++round) {
        SArmamentBudgetInputs in;
        float sum = 0.0f;
        for (float& share : in.shares) sum += share = unit(random);
        for (float& share : in.shares) share /= sum;
        in.ic = 1.0f + 400.0f * unit(random);
        in.baseIc = figure(300.0f);
        in.reinforcementIcNeed = figure(200.0f);
        in.upgradeIcNeed = figure(100.0f);
        in.infrastructureIcNeed = figure(50.0f);
        in.reinforcementManpowerNeed = figure(500.0f);
        in.manpower = figure(2000.0f);
        in.manpowerIncome = figure(50.0f);
        in.money = figure(3000.0f);
        in.moneyIncome = figure(50.0f);
        in.moneyExpense = figure(50.0f);
        in.consumerNeed = figure(1.5f);
        in.supplies = figure(8000.0f);
        in.suppliesIncome = figure(100.0f);
        in.suppliesExpense = figure(100.0f);
        in.suppliesUse = figure(100.0f);
        in.suppliesAutomation = figure(10.0f);
        in.suppliesNeed = figure(100.0f);
        in.suppliesPerIc = figure(2.0f);
        in.suppliesExportBlocked = unit(random) < 0.3f;
        in.suppliesImportBlocked = unit(random) < 0.3f;
        in.atWar = unit(random) < 0.5f;
        in.queueCost = figure(100.0f);
        in.reinforcementCap = unit(random) * 0.5f;
        in.upgradingCap = unit(random) * 0.3f;
        in.infrastructureCap = unit(random) * 0.3f;
        const auto shares = Budget::PlanShares(in);
        float total = 0.0f;
        for (float share : shares) {
            ASSERT_TRUE(std::isfinite(share)) << round;
            ASSERT_GE(share, 0.0f) << round;
            ASSERT_LE(share, 1.0f) << round;
            total += share;
        }
        ASSERT_NEAR(total, 1.0f, 1e-3f) << round;
        if (in.money >= std::max(200.0f, 4.0f * in.baseIc)) {
            ASSERT_EQ(shares[Budget::kConsumer], 0.0f) << round;
        }
    }
}

TEST(ArmamentBudgetTest, TheTreasuryCutsConsumerGoodsBetweenItsTwoMarks) {
    struct Case {
        float money, baseIc, consumer;
    } const kCases[] = {
        {90.0f, 10.0f, 0.3f},     // below max(100, 2 x base): kept
        {150.0f, 10.0f, 0.15f},   // halfway from 100 to 200
        {200.0f, 10.0f, 0.0f},    // at max(200, 4 x base)
        {399.0f, 100.0f, 0.3f * (1.0f - 199.0f / 200.0f)},
        {400.0f, 100.0f, 0.0f},
    };
    for (const Case& c : kCases) {
        SArmamentBudgetInputs in = CalmBudget();
        in.shares = {0.3f, 0.7f, 0.0f, 0.0f, 0.0f, 0.0f};
        in.consumerNeed = 0.3f;
        in.money = c.money;
        in.baseIc = c.baseIc;
        EXPECT_NEAR(Budget::PlanShares(in)[Budget::kConsumer], c.consumer, 1e-5f) << c.money << " " << c.baseIc;
    }
}

TEST(ArmamentBudgetTest, WithoutNeedsEverythingLeftGoesToProduction) {
    for (bool atWar : {false, true}) {
        SArmamentBudgetInputs in = CalmBudget();
        in.atWar = atWar;
        in.shares = {0.1f, 0.4f, 0.2f, 0.1f, 0.1f, 0.1f};
        in.consumerNeed = 0.1f;
        in.suppliesNeed = 20.0f;  // 0.2 of the IC
        in.supplies = 300.0f;     // 15 days: no stock rule
        in.suppliesIncome = 30.0f;
        const auto shares = Budget::PlanShares(in);
        EXPECT_EQ(shares[Budget::kReinforcement], 0.0f) << atWar;
        EXPECT_EQ(shares[Budget::kUpgrading], 0.0f) << atWar;
        EXPECT_EQ(shares[Budget::kInfrastructure], 0.0f) << atWar;
        EXPECT_NEAR(shares[Budget::kProduction], 1.0f - shares[Budget::kConsumer] - shares[Budget::kSupplies], 1e-6f);
        EXPECT_GT(shares[Budget::kProduction], 0.6f);
    }
}

TEST(ArmamentBudgetTest, ShortOfManpowerThreeQuartersOfProductionMoveWithinTheCaps) {
    struct Case {
        float manpower;
        float production, reinforcement, upgrading;
    } const kCases[] = {
        // Reinforcement and upgrading first rise by 0.01 each; 0.735 of 0.98 moves, 0.19 and
        // 0.09 fit below the caps, the rest goes back.
        {5.0f, 0.98f - 0.28f, 0.2f, 0.1f},
        {11.0f, 0.98f, 0.01f, 0.01f},
    };
    for (const Case& c : kCases) {
        SArmamentBudgetInputs in = CalmBudget();
        in.shares = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        in.reinforcementIcNeed = 10.0f;
        in.upgradeIcNeed = 5.0f;
        in.manpower = c.manpower;
        const auto shares = Budget::PlanShares(in);
        EXPECT_NEAR(shares[Budget::kProduction], c.production, 1e-5f) << c.manpower;
        EXPECT_NEAR(shares[Budget::kReinforcement], c.reinforcement, 1e-5f) << c.manpower;
        EXPECT_NEAR(shares[Budget::kUpgrading], c.upgrading, 1e-5f) << c.manpower;
    }
}

TEST(ArmamentBudgetTest, ReinforcementsBeyondTheIcTakeFromProductionUpToTheCap) {
    SArmamentBudgetInputs in = CalmBudget();
    in.reinforcementIcNeed = 150.0f;  // more than the whole IC
    const auto shares = Budget::PlanShares(in);
    EXPECT_NEAR(shares[Budget::kReinforcement], in.reinforcementCap, 1e-6f);
    EXPECT_NEAR(shares[Budget::kProduction], 1.0f - in.reinforcementCap, 1e-6f);
}

class ArmamentMinisterTest : public CMinisterWorldTest {
protected:
    CVQAI& Country() { return AI(kFirst); }
};

TEST_F(ArmamentMinisterTest, TheBudgetPostsTheFixedExpensesAndTheSharesOnlyWithIc) {
    Budget minister(&King(kFirst));
    Country().ic = 0;
    minister.PlanBudget();
    RunImmediate();
    EXPECT_TRUE(m_recorder.sent.empty()) << "no IC, nothing to share";
    Country().ic = 50;
    minister.PlanBudget();
    RunImmediate();
    const auto expenses = Sent<CVQExpenseEventData>(_CVQEVT_REQUEST_EXPENSE_CHANGE_);
    const auto investments = Sent<CVQInvestmentEventData>(_CVQEVT_REQUEST_INVESTMENT_CHANGE_);
    ASSERT_EQ(expenses.size(), 1u);
    ASSERT_EQ(investments.size(), 1u);
    EXPECT_EQ(expenses[0].country, kFirst);
    const float fixed[8] = {0.75f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(expenses[0].values[i], fixed[i]) << i;
    float total = 0.0f;
    for (float share : investments[0].values) total += share;
    EXPECT_NEAR(total, 1.0f, 1e-3f);
}

// The budget's supply figures are the supplies' own: the metal beside them (an index away in
// every resource table) must not stand in for them.
TEST_F(ArmamentMinisterTest, TheBudgetReadsTheSuppliesFiguresNotAnotherResources) {
    CVQAI& country = Country();
    country.resProduction[kResourceSupplies] = 30.0f;
    country.resProduction[kResourceMetal] = 70.0f;
    country.tradeAutomationAmounts[kResourceSupplies] = 4.0f;
    country.tradeAutomationAmounts[kResourceMetal] = 9.0f;
    country.blocked_export[kResourceSupplies] = 1.0f;
    country.blocked_import[kResourceMetal] = 1.0f;
    const SArmamentBudgetInputs in = Budget::ReadBudgetInputs(country);
    EXPECT_FLOAT_EQ(in.suppliesIncome, 30.0f);
    EXPECT_FLOAT_EQ(in.suppliesAutomation, 4.0f);
    EXPECT_TRUE(in.suppliesExportBlocked);
    EXPECT_FALSE(in.suppliesImportBlocked);
}

// The budget's money sides are the day's balance as the country booked it: the day's own income
// already holds what the consumer share made, and the expense already holds the policy expenses.
// Counted twice, they outweigh the trade payments, and a treasury paying more for its agreements
// than it makes reads as in surplus.
TEST_F(ArmamentMinisterTest, TheBudgetReadsTheDaysMoneyBalanceOnce) {
    CVQAI& country = Country();
    country.ic = 80;
    country.consumer = 0.25f;
    g_global->miscEconomy[3] = 1.0f;  // money per IC
    const float policy = country.GetMoneyExpenses();
    ASSERT_GT(country.GetMoneyIncome(country.consumer), 0.0f);
    // The day made 4 more than the policies cost.
    country.resProduction[kResourceMoney] = policy + 4.0f;
    struct Case {
        float tradeIn, tradeOut, balance;
    };
    const Case cases[] = {{0.0f, 0.0f, 4.0f}, {0.0f, 10.0f, -6.0f}, {3.0f, 10.0f, -3.0f}, {7.0f, 0.0f, 11.0f}};
    for (const Case& c : cases) {
        country.resTradeIn[kResourceMoney] = c.tradeIn;
        country.resTradeOut[kResourceMoney] = c.tradeOut;
        const SArmamentBudgetInputs in = Budget::ReadBudgetInputs(country);
        EXPECT_NEAR(in.moneyIncome, policy + 4.0f + c.tradeIn, 1e-3f) << c.tradeIn << " in, " << c.tradeOut << " out";
        EXPECT_NEAR(in.moneyIncome - in.moneyExpense, c.balance, 1e-3f) << c.tradeIn << " in, " << c.tradeOut << " out";
    }
}

// The supplies need is the last whole day's recorded use, not the draw counter of the day under
// way, which holds only the hours since the daily reset: read early in a day it would shrink the
// needed share to a small part of the armies' use and starve them.
TEST_F(ArmamentMinisterTest, TheSuppliesNeedIsTheWholeDaysUseNotTheHoursSoFar) {
    CVQAI& country = Country();
    country.supplyUsage = 36.0f;
    country.alliedSupplyUsage = 4.0f;
    country.supplyConsumedToday = 1.5f;
    const SArmamentBudgetInputs in = Budget::ReadBudgetInputs(country);
    EXPECT_FLOAT_EQ(in.suppliesNeed, 40.0f + in.suppliesExpense);
}

TEST_F(ArmamentMinisterTest, WithTheProductionRuleOffTheMinisterNeverTicksAgain) {
    Budget minister(&King(kFirst));
    minister.SetOwner(nullptr);
    minister.Start();
    ASSERT_EQ(Queued(_CVQEVT_AI_TICK_, minister.GetID()).size(), 1u);
    g_scheduler.RemoveAll();
    Country().ic = 50;
    g_global->ruleProduction = false;
    minister.NotifyTick(0);
    RunImmediate();
    EXPECT_TRUE(Queued(_CVQEVT_AI_TICK_, minister.GetID()).empty());
    EXPECT_TRUE(m_recorder.sent.empty());
    g_global->ruleProduction = true;
    minister.NotifyTick(0);
    const auto ticks = Queued(_CVQEVT_AI_TICK_, minister.GetID());
    ASSERT_EQ(ticks.size(), 1u);
    const int days = (ticks[0]->GetDate().GetTotalHours() - GetCurrentDate().GetTotalHours()) / 24;
    EXPECT_TRUE(days == 1 || days == 2) << days;
    RunImmediate();
    EXPECT_EQ(Sent<CVQInvestmentEventData>(_CVQEVT_REQUEST_INVESTMENT_CHANGE_).size(), 1u);
}

}  // namespace
