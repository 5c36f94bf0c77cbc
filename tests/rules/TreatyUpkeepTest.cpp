// The daily treaty upkeep and the settlement of trade agreements between two countries.
#include "RulesTestSupport.h"

#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Treaty.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "military/Unit.h"
#include "rules/Global.h"

namespace {

// These indexes address the same good in a treaty's m_amounts, in a country's StockOf and in the
// resTrade counters, so the three must keep one order.
constexpr int kOil = 0;
constexpr int kMoney = 4;

// Treaties sit in the rules object's list and refer to countries by index, while the countries
// themselves hang in the global g_countries. A test sets up both and then runs
// ResetCountryNeighbourFlags, followed by CheckDiplomaticPaths when it expects a settlement. What
// the upkeep asks of others is read back from the scheduler through Records.
class TreatyUpkeepTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_scheduler.RemoveAll();
        m_global = std::make_unique<CVQGlobal>();
        FreshCountries();
    }
    void TearDown() override {
        // The scheduler is emptied after the rules object and the countries are gone, so an event
        // posted while they are torn down does not reach the next test.
        m_global.reset();
        DeleteCountries();
        g_scheduler.RemoveAll();
    }

    // Each slot is set to null after its delete, and the id list is cleared, so a second call
    // finds nothing left to free.
    void DeleteCountries() {
        for (int id : m_ids) {
            delete g_countries[id];
            g_countries[id] = nullptr;
        }
        m_ids.clear();
    }
    // Germany and Italy with empty stocks and balances.
    void FreshCountries() {
        // Deleting first lets a test ask for new countries halfway through. Pointers to the
        // previous pair dangle afterwards, so m_a and m_b have to be read again.
        DeleteCountries();
        m_a = MakeCountry(CountryIdFromTag("GER"));
        m_b = MakeCountry(CountryIdFromTag("ITA"));
    }

    // The id serves as the slot number and as part of the identity. The slot is overwritten
    // without a look at what it held, so it must be empty; m_ids records it for DeleteCountries.
    CVQCountry* MakeCountry(int id) {
        g_countries[id] = new CVQCountry();
        g_countries[id]->SetID(CVQID(kIdTypeCountry, static_cast<uint16_t>(id)));
        m_ids.push_back(id);
        return g_countries[id];
    }
    CVQTreaty* AddTreaty(int type, int first, int second) {
        auto* treaty = new CVQTreaty;
        treaty->m_type = type;
        treaty->m_country1 = first;
        treaty->m_country2 = second;
        m_global->treaties.AddTail(treaty);
        return treaty;
    }
    // The amounts are seen from the first country: a negative one leaves A, a positive one comes
    // to A. AddTrade(-10, 5) makes A deliver 10 oil and B pay 5 money.
    CVQTreaty* AddTrade(float oil, float money) {
        CVQTreaty* treaty = AddTreaty(CVQTreaty::kTrade, m_a->GetIndex(), m_b->GetIndex());
        treaty->m_amounts[kOil] = oil;
        treaty->m_amounts[kMoney] = money;
        return treaty;
    }
    // Each country keeps its own relation record of the other, so a war has to be written on both
    // sides.
    void SetWar(CVQCountry* a, CVQCountry* b) {
        a->GetRelation(b->GetIndex()).war = 1;
        b->GetRelation(a->GetIndex()).war = 1;
    }
    // The element type is deduced from what E::GetRecord returns, which must be a plain value
    // because a vector cannot hold references. The events stay in the scheduler, so a later call
    // returns the earlier ones again.
    template <class E>
    static std::vector<typename std::invoke_result_t<decltype(&E::GetRecord), E>> Records() {
        std::vector<typename std::invoke_result_t<decltype(&E::GetRecord), E>> found;
        g_scheduler.ForEach([&found](CVQEvent* event) {
            if (auto* typed = dynamic_cast<E*>(event)) found.push_back(typed->GetRecord());
        });
        return found;
    }

    std::unique_ptr<CVQGlobal> m_global;
    CVQCountry* m_a = nullptr;
    CVQCountry* m_b = nullptr;
    std::vector<int> m_ids;
};

TEST_F(TreatyUpkeepTest, SettlementMovesGoodsOnlyWhenBothSidesCanPay) {
    struct Case {
        float bMoney;  // A holds 10 oil and delivers it; B pays 5 money
        float pairAtoB, pairBtoA;
        bool active;
        float aOil, bOil, aMoney, bMoney2, efficiency;
    };
    // In the last row the efficiency is the mean of the two pair factors, (0.6 + 0.8) / 2 = 0.7.
    // Of 10 oil 7 arrive and of 5 money 3.5, while the payers still lose the full 10 and 5.
    const Case cases[] = {
        // B cannot pay 5: nothing moves.
        {4.0f, 1.0f, 1.0f, false, 10.0f, 0.0f, 0.0f, 4.0f, 1.0f},
        // Exactly the stock passes.
        {5.0f, 1.0f, 1.0f, true, 0.0f, 10.0f, 5.0f, 0.0f, 1.0f},
        // The receiver gets the efficiency's share.
        {5.0f, 0.6f, 0.8f, true, 0.0f, 7.0f, 3.5f, 0.0f, 0.7f},
    };
    for (const Case& c : cases) {
        m_global->treaties.RemoveAll();
        // The treaty stores indexes and not pointers, so it stays valid when the next line
        // replaces both countries under the same tags.
        CVQTreaty* treaty = AddTrade(-10.0f, 5.0f);
        FreshCountries();
        *m_a->StockOf(kOil) = 10.0f;
        *m_b->StockOf(kMoney) = c.bMoney;
        m_a->pairFactor[m_b->GetIndex()] = c.pairAtoB;
        m_b->pairFactor[m_a->GetIndex()] = c.pairBtoA;

        m_global->ResetCountryNeighbourFlags();
        m_global->CheckDiplomaticPaths();

        EXPECT_EQ(treaty->m_active, c.active) << c.bMoney;
        EXPECT_FLOAT_EQ(*m_a->StockOf(kOil), c.aOil);
        EXPECT_FLOAT_EQ(*m_b->StockOf(kOil), c.bOil);
        EXPECT_FLOAT_EQ(*m_a->StockOf(kMoney), c.aMoney);
        EXPECT_FLOAT_EQ(*m_b->StockOf(kMoney), c.bMoney2);
        EXPECT_FLOAT_EQ(treaty->m_efficiency, c.efficiency);
        // The delivering side counts what it owes, paid or not.
        EXPECT_FLOAT_EQ(m_a->resTradeOut[kOil], 10.0f);
        EXPECT_FLOAT_EQ(m_b->resTradeOut[kMoney], 5.0f);
        EXPECT_FLOAT_EQ(m_a->resTradeShipped[kOil], c.active ? 10.0f : 0.0f);
        EXPECT_FLOAT_EQ(m_b->resTradeShipped[kMoney], c.active ? 5.0f : 0.0f);
        // B starts without oil, so what came in equals its stock: the amount after the efficiency,
        // 7 in the last row, and not the 10 that were shipped.
        EXPECT_FLOAT_EQ(m_b->resTradeIn[kOil], c.bOil);
        EXPECT_TRUE(m_a->GetRelation(m_b->GetIndex()).trade);
        EXPECT_EQ(m_a->treaties.GetCount(), 1);
        EXPECT_EQ(m_b->treaties.GetCount(), 1);
        // The treaty leaves the list before it is deleted, so the list holds no dangling pointer.
        m_global->treaties.RemoveAll();
        delete treaty;
    }
}

TEST_F(TreatyUpkeepTest, TradeAtWarAsksForCancellationEveryDayAndMovesNothing) {
    CVQTreaty* treaty = AddTrade(-1.0f, 0.0f);
    // The request names the treaty by this identity in its created field, which is how the loop
    // below recognises it.
    treaty->SetID(CVQID(kIdTypeFirstDynamic, 77));
    *m_a->StockOf(kOil) = 10.0f;
    SetWar(m_a, m_b);
    for (int day = 1; day <= 2; ++day) {
        m_global->ResetCountryNeighbourFlags();
        m_global->CheckDiplomaticPaths();
        const auto requests = Records<CVQDiplomaticEvent>();
        // The scheduler is not emptied between the days, so the requests add up: one after the
        // first day, two after the second.
        ASSERT_EQ(requests.size(), static_cast<size_t>(day));
        const CVQDiplomaticEventData& request = requests.back();
        EXPECT_EQ(request.header.addressee, CVQID(kIdTypeServer, 7));
        EXPECT_EQ(request.action, 22);
        EXPECT_EQ(request.status, 3);
        EXPECT_EQ(request.actor, m_a->GetIndex());
        EXPECT_EQ(request.target, m_b->GetIndex());
        EXPECT_EQ(request.created, CVQID(kIdTypeFirstDynamic, 77));
    }
    EXPECT_FLOAT_EQ(*m_a->StockOf(kOil), 10.0f);
    // The upkeep only asks for the cancellation. The treaty stays in the list, which is why the
    // request comes again the next day.
    EXPECT_EQ(m_global->treaties.GetCount(), 1);
    // A non-aggression pact between the two keeps the trade going.
    AddTreaty(CVQTreaty::kNonAggression, m_a->GetIndex(), m_b->GetIndex());
    // The two requests from the loop would otherwise still be found by the check for an empty
    // list.
    g_scheduler.RemoveAll();
    m_global->ResetCountryNeighbourFlags();
    m_global->CheckDiplomaticPaths();
    EXPECT_TRUE(Records<CVQDiplomaticEvent>().empty());
    EXPECT_FLOAT_EQ(*m_b->StockOf(kOil), 1.0f);
}

// The reset alone removes the kOther treaty once there is war, unlike a trade, which stays listed
// while its cancellation is requested. The run before the war shows that both treaties survive in
// peace.
TEST_F(TreatyUpkeepTest, WarDropsOtherTreatiesButKeepsPacts) {
    CVQTreaty* pact = AddTreaty(CVQTreaty::kNonAggression, m_a->GetIndex(), m_b->GetIndex());
    AddTreaty(CVQTreaty::kOther, m_a->GetIndex(), m_b->GetIndex());
    m_global->ResetCountryNeighbourFlags();
    EXPECT_EQ(m_global->treaties.GetCount(), 2);
    SetWar(m_a, m_b);
    m_global->ResetCountryNeighbourFlags();
    ASSERT_EQ(m_global->treaties.GetCount(), 1);
    EXPECT_EQ(m_global->treaties.GetHead(), pact);
    EXPECT_TRUE(m_a->GetRelation(m_b->GetIndex()).nonAggression);
    EXPECT_TRUE(m_b->GetRelation(m_a->GetIndex()).nonAggression);
}

TEST_F(TreatyUpkeepTest, VanishedPartnerDropsTreatyAndCancelsItsConvoyOnce) {
    CVQCountry* france = MakeCountry(CountryIdFromTag("FRA"));
    CConvoy convoy;
    convoy.SetID(CVQID(kIdTypeFirstDynamic, 300));
    CVQTreaty* overseas = AddTreaty(CVQTreaty::kTrade, m_a->GetIndex(), france->GetIndex());
    overseas->m_isOversea = true;
    // Only the identity links the treaty to the convoy, and the cancel event must carry it back as
    // its object.
    overseas->m_tradeConvoyId = convoy.GetID();
    AddTreaty(CVQTreaty::kNonAggression, m_b->GetIndex(), france->GetIndex());
    m_a->GetRelation(france->GetIndex()).trade = 1;
    delete france;
    // France was made last, so its id is the last in m_ids. The slot is cleared and the id dropped
    // because the country has already been deleted here.
    g_countries[m_ids.back()] = nullptr;
    m_ids.pop_back();

    // The first run drops both treaties and posts the cancellation. The second must find nothing
    // left to cancel, so exactly one event is expected; the pact has no convoy and adds none.
    m_global->ResetCountryNeighbourFlags();
    m_global->ResetCountryNeighbourFlags();
    EXPECT_TRUE(m_global->treaties.IsEmpty());
    const auto cancels = Records<CVQConvoyEvent>();
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].header.type, _CVQEVT_CONVOY_CANCEL_);
    EXPECT_EQ(cancels[0].header.addressee, g_allServersID);
    EXPECT_EQ(cancels[0].object, convoy.GetID());
    EXPECT_EQ(m_a->treaties.GetCount(), 0);
}

}  // namespace
