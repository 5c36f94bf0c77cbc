// The automatic production sliders: the six shares sent to the production server, the order in
// which the uses claim them, the money and supplies estimates, the player's bounds and the
// priority options.
#include "CountryTestSupport.h"

#include "country/economy/Development.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "shell/Settings.h"

#include <cmath>
#include <numeric>

namespace {

constexpr int kSlidersCountry = 5;
constexpr int kIcAdvancedSliders = 1000, kIcPrioProduction = 1004, kIcPrioUpgrade = 1008,
              kIcPrioReinforcement = 1012;
enum { kIcShareConsumer, kIcShareProduction, kIcShareSupplies, kIcShareReinforcement, kIcShareUpgrade, kIcShareInfrastructure };

class ICDistributionTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_scheduler.RemoveAll();
        g_settings = &m_settings;
        CVQGlobal& rules = m_world.Rules();
        rules.miscEconomy[1] = 0.1f;   // supplies per IC
        rules.miscEconomy[3] = 0.05f;  // money per IC
        m_country = &m_world.AddCountry(kSlidersCountry);
        m_country->ic = 100;
        m_country->manpower = 0.0f;
        m_country->money = 1000.0f;
        m_country->supplies = 1000.0f;
        // No money is spent on consumer goods, so paying the day takes no IC.
        m_country->expense_consumer_need = 0.0f;
    }
    void TearDown() override {
        g_scheduler.RemoveAll();
        g_settings = nullptr;
    }

    // The shares of the one request the distribution posted.
    std::array<float, 6> Distribute() {
        m_country->DistributeIC();
        std::array<float, 6> shares{};
        EXPECT_FALSE(g_scheduler.IsImmediateEmpty());
        if (g_scheduler.IsImmediateEmpty()) return shares;
        std::unique_ptr<CVQEvent> event = g_scheduler.Pop();
        EXPECT_TRUE(g_scheduler.IsImmediateEmpty());
        EXPECT_EQ(event->GetType(), _CVQEVT_REQUEST_INVESTMENT_CHANGE_);
        EXPECT_EQ(event->GetAddressee(), kProductionServerID);
        CVQInvestmentEventData record;
        EXPECT_TRUE(DecodeRecord(event->GetData(), record));
        EXPECT_EQ(record.country, kSlidersCountry);
        for (int i = 0; i < 6; ++i) {
            shares[i] = record.values[i];
            EXPECT_TRUE(std::isfinite(shares[i])) << "share " << i;
            EXPECT_GE(shares[i], 0.0f) << "share " << i;
        }
        EXPECT_NEAR(std::accumulate(shares.begin(), shares.end(), 0.0f), 1.0f, 1e-5f);
        return shares;
    }
    void Switch(int offset) { m_settings.SetRecordInt(offset, 1); }
    void AddProductionCost(float daily) {
        auto item = std::make_unique<CDivisionDevelopment>();
        item->cost = daily;
        item->size = 1;
        m_country->developments.push_back(std::move(item));
    }

    CSettings m_settings;
    CCountryWorld m_world;
    CVQCountry* m_country = nullptr;
};

TEST_F(ICDistributionTest, WithoutNeedsSuppliesTakeTheRestAndConsumerGoodsKeepTheirEstimate) {
    const std::array<float, 6> shares = Distribute();
    const float consumer = m_country->GetFreeIc() + 0.0002f;
    EXPECT_NEAR(shares[kIcShareConsumer], consumer, 1e-6f);
    EXPECT_NEAR(shares[kIcShareProduction], 0.0001f, 1e-7f);
    EXPECT_FLOAT_EQ(shares[kIcShareReinforcement], 0.0f);
    EXPECT_FLOAT_EQ(shares[kIcShareUpgrade], 0.0f);
    EXPECT_FLOAT_EQ(shares[kIcShareInfrastructure], 0.0f);
    EXPECT_NEAR(shares[kIcShareSupplies], 1.0f - consumer - 0.0001f, 1e-5f);
}

TEST_F(ICDistributionTest, LowMoneyRaisesConsumerGoods) {
    m_country->manpower = 1000.0f;
    m_world.Rules().miscEconomy[83] = 0.01f;  // money from manpower
    struct SCase {
        float money;
        bool everything;  // consumer goods claim all that the others leave
    };
    for (const SCase& c : {SCase{100.0f, false}, SCase{4.0f, true}}) {
        SCOPED_TRACE(c.money);
        m_country->money = c.money;
        const float whole = m_country->GetMoneyIncome(1.0f);
        const float own = m_country->GetMoneyIncome(m_country->GetFreeIc());
        const std::array<float, 6> shares = Distribute();
        // Below 5 the whole IC's money is asked on top: (m2 + 1.05 M) / M is more than there is.
        const float expected = c.everything ? 1.0f - 0.0001f : own / whole + 0.05f;
        EXPECT_NEAR(shares[kIcShareConsumer], expected, 1e-5f);
    }
}

TEST_F(ICDistributionTest, SupplyNeedGrowsAsTheStockRunsLow) {
    m_country->money = 4.0f;  // consumer goods take all the supplies leave
    m_country->dailySupplyUse = 2.0f;
    m_world.Rules().miscEconomy[1] = 0.2f;  // the whole IC makes 20 supplies a day
    struct SCase {
        float stock;
        float supplies;  // the share
    };
    const SCase cases[] = {
        {20.0f, 2.0f / 20.0f},     // a day's need
        {10.0f, 2.2f / 20.0f},     // less than a week of it: 10 % more
        {4.0f, 4.4f / 20.0f},      // less than two days of that: twice
        {100.0f, 0.0f},            // more than two weeks and no unit stock to fill: none, and the
                                   // later wish finds nothing left
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.stock);
        m_country->supplies = c.stock;
        const std::array<float, 6> shares = Distribute();
        EXPECT_NEAR(shares[kIcShareSupplies], c.supplies, 1e-5f);
        EXPECT_NEAR(shares[kIcShareConsumer], 1.0f - 0.0001f - c.supplies, 1e-5f);
    }
}

TEST_F(ICDistributionTest, AdvancedMaximumHoldsSuppliesAndTheRestGoesToConsumerGoods) {
    Switch(kIcAdvancedSliders);
    m_country->autoslider_advanced_max[kIcShareSupplies] = 0.1f;
    m_country->dailySupplyUse = 50.0f;  // half the IC
    m_country->supplies = 10.0f;
    const std::array<float, 6> shares = Distribute();
    EXPECT_NEAR(shares[kIcShareSupplies], 0.1f, 1e-6f);
    // Production's minimum is 0, reinforcement, upgrade and infrastructure have no need.
    EXPECT_FLOAT_EQ(shares[kIcShareProduction], 0.0001f);
    EXPECT_NEAR(shares[kIcShareConsumer], 1.0f - 0.1f - 0.0001f, 1e-5f);
}

TEST_F(ICDistributionTest, PriorityOptionsClaimTheirNeedBeforeOthersTakeTheRest) {
    struct SCase {
        const char* name;
        int option;
        int share;
        float lowShare;   // what the share keeps when later claims have taken everything
        float highShare;  // its need, claimed early
    };
    const SCase cases[] = {
        {"production", kIcPrioProduction, kIcShareProduction, 0.0f, 0.2001f},
        {"reinforcement", kIcPrioReinforcement, kIcShareReinforcement, 0.002f, 0.1f},
        {"upgrade", kIcPrioUpgrade, kIcShareUpgrade, 0.001f, 0.05f},
    };
    for (const SCase& c : cases) {
        for (bool priority : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (priority ? " first" : " in turn"));
            m_settings = CSettings();
            Switch(kIcAdvancedSliders);
            if (priority) Switch(c.option);
            m_country->developments.clear();
            m_country->reinforcementNeed = m_country->upgradeNeed = m_country->dailySupplyUse = 0.0f;
            m_country->autoslider_advanced_min[kIcShareProduction] = 0.0f;
            if (c.share == kIcShareProduction) {
                // Consumer goods claim everything in their second estimate.
                m_country->money = 4.0f;
                AddProductionCost(20.0f);
            } else {
                // The supplies wish (a stock of plenty lowers only the need) claims everything.
                m_country->money = 1000.0f;
                m_country->dailySupplyUse = 10.0f;
                m_country->supplies = 1000.0f;
                m_world.Rules().miscEconomy[1] = 0.1f;
                (c.share == kIcShareReinforcement ? m_country->reinforcementNeed : m_country->upgradeNeed) =
                    c.share == kIcShareReinforcement ? 10.0f : 5.0f;
            }
            const std::array<float, 6> shares = Distribute();
            EXPECT_NEAR(shares[c.share], priority ? c.highShare : c.lowShare, 1e-5f);
        }
    }
}

// With the automatic sliders on, an order and a cancel each share the player's IC out again for
// the queue as it stands afterwards.
TEST_F(ICDistributionTest, AnOrderAndACancelShareOutTheQueueTheyLeave) {
    g_humanPlayerFlags[kSlidersCountry] = 1;
    Switch(kSettingsAutoSliders);
    Switch(kIcAdvancedSliders);
    Switch(kIcPrioProduction);
    CVQID item = g_nextDynamicId;
    item.id += 1000;
    CVQRecordEvent order(_CVQEVT_START_DEVELOPMENT_, m_country->GetID());
    order.SetID(26, m_country->GetID()).SetID(34, item).SetU8(106, 1).SetI32(107, 10).SetF32(111, 20.0f).SetI32(119, 0);
    m_country->HandleEvent(&order);
    ASSERT_EQ(m_country->developments.size(), 1u);
    const auto shareAfter = [&](const char* step) {
        EXPECT_FALSE(g_scheduler.IsImmediateEmpty()) << step;
        std::unique_ptr<CVQEvent> request = g_scheduler.Pop();
        CVQInvestmentEventData record;
        EXPECT_TRUE(request && DecodeRecord(request->GetData(), record)) << step;
        EXPECT_TRUE(g_scheduler.IsImmediateEmpty()) << step;
        return record.values[kIcShareProduction];
    };
    EXPECT_NEAR(shareAfter("order"), 0.2001f, 1e-5f);
    CVQRecordEvent cancel(_CVQEVT_CANCEL_DEVELOPMENT_, m_country->GetID());
    cancel.SetID(26, item);
    m_country->HandleEvent(&cancel);
    EXPECT_TRUE(m_country->developments.empty());
    EXPECT_NEAR(shareAfter("cancel"), 0.0001f, 1e-6f);
}

TEST_F(ICDistributionTest, ZeroIncomesGiveFiniteSharesThatAddUpToOne) {
    m_world.Rules().miscEconomy[1] = 0.0f;
    m_world.Rules().miscEconomy[3] = 0.0f;
    struct SCase {
        int ic;
        float money;
        bool advanced;
    };
    for (const SCase& c : {SCase{0, 4.0f, false}, SCase{0, 100.0f, true}, SCase{-3, 1000.0f, false},
                           SCase{100, 4.0f, true}}) {
        SCOPED_TRACE(testing::Message() << c.ic << " IC, money " << c.money << (c.advanced ? ", advanced" : ""));
        m_settings = CSettings();
        if (c.advanced) Switch(kIcAdvancedSliders);
        m_country->ic = c.ic;
        m_country->money = c.money;
        m_country->reinforcementNeed = 5.0f;
        m_country->repairNeed = 5.0f;
        m_country->dailySupplyUse = 5.0f;
        Distribute();
    }
}

}  // namespace
