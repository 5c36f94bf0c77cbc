// The player's automatic trade: the daily needs, the choice of the agreement to cancel, the
// partner filters and score of the import search, the import agreement made up with a partner,
// and the ships a sea route needs.
#include "CountryTestSupport.h"

#include "ai/Preferences.h"
#include "core/GameClock.h"
#include "country/diplomacy/Treaty.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/servers/Servers.h"
#include "platform/Timer.h"
#include "rules/ModifierDescriptions.h"

#include <cmath>
#include <functional>
#include <optional>

namespace {

// These ids also serve as indexes into the per-country arrays such as neighbours, pairFactor and
// capitalDistances. The needs test takes the id after the last one, 9, for a country it builds and
// destroys in each case.
constexpr int kAutoTrader = 5;
constexpr int kAutoSeller = 6;
constexpr int kAutoOtherSeller = 7;
constexpr int kAutoThirdSeller = 8;

// The list is a function-local static, so it outlives each fixture. SetUp and TearDown both empty
// it, or a proposal recorded in one test would be counted in the next.
std::vector<CVQDiplomaticEventData>& TradeProposalsSeen() {
    static std::vector<CVQDiplomaticEventData> seen;
    return seen;
}

// Stands in for g_server and keeps a copy of the diplomatic records it is handed. Import proposals
// are read from here, whereas cancel requests are read from the scheduler's queue by QueuedCancel.
class CTradeProposalServer : public CVQServer {
public:
    int HandleEvent(CVQEvent* event) override {
        CVQDiplomaticEventData record;
        // The type is tested first, so the payload of another kind of event is not decoded as a
        // diplomatic record. A record that fails to decode is dropped.
        if (event->GetType() == _CVQEVT_DIPLOMATIC_EVENT_ && DecodeRecord(event->GetData(), record))
            TradeProposalsSeen().push_back(record);
        // Returned for recorded events too: the server watches and does not claim the event.
        return kEventNotHandled;
    }
};

// Sets up one trader and three possible partners, all with resource values of 1. The tests then
// call single steps of the trade automation and look at the needs, the queue or the recorded
// proposals.
class TradeAutomationTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_scheduler.RemoveAll();
        TradeProposalsSeen().clear();
        // Kept for TearDown. g_server is about to point at a member of this fixture and would
        // dangle once the fixture is gone.
        m_savedServer = g_server;
        g_server = &m_server;
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        // Today is 20 May 1940 for the whole suite; the waiting dates in the partner tests are
        // chosen around this day.
        g_gameClock->SetDate(CGameDate(0, 20, 5, 1940));
        CVQGlobal& rules = m_world.Rules();
        // Equal values let amounts of different goods be compared one to one. Tests that need a
        // weight, such as supplies at 2 and metal at 3, set it afterwards.
        for (float& value : rules.resourceValues) value = 1.0f;
        m_trader = &m_world.AddCountry(kAutoTrader);
        for (int id : {kAutoSeller, kAutoOtherSeller, kAutoThirdSeller}) m_world.AddCountry(id);
    }
    void TearDown() override {
        g_scheduler.RemoveAll();
        TradeProposalsSeen().clear();
        g_server = m_savedServer;
        // The cost table is global and is filled by the partner filter test. Left in place, it
        // would make offers cost money in later tests.
        g_diplomaticActionCosts.clear();
        if (g_gameClock) CGameClock::Stop();
    }

    // Dereferences without a check, so it may be used only for ids already added to the world.
    CVQCountry& Country(int id) { return *GetCountry(id); }
    // Gives write access to the trader's needs. Most tests after the needs section set them
    // directly and so do not depend on ComputeTradeNeeds.
    float* Needs() { return m_trader->tradeAutomationAmounts; }

    // A trade agreement between the two countries (amounts by resource index, negative ones
    // delivered by the first country), marked for cancelling unless told otherwise.
    CVQTreaty& AddTreaty(int first, int second, std::initializer_list<std::pair<int, float>> amounts,
                         float efficiency, bool cancel = true) {
        // The treaty is allocated here and held by the global list as a plain pointer;
        // ClearTreaties is what deletes it. The counter is raised before use, so ids start at 7001
        // and differ within a test, which lets a cancel request be matched to its agreement.
        auto* treaty = new CVQTreaty(CVQTreaty::kTrade, CVQID(kIdTypeFirstDynamic, ++m_nextTreaty));
        treaty->m_country1 = first;
        treaty->m_country2 = second;
        for (const auto& [resource, amount] : amounts) treaty->m_amounts[resource] = amount;
        treaty->m_efficiency = efficiency;
        treaty->m_cancel = cancel;
        g_global->treaties.AddTail(treaty);
        return *treaty;
    }

    // Deletes the treaties first and then empties the list. The two steps belong together, because
    // between them the list still holds pointers to deleted treaties.
    static void ClearTreaties() {
        for (auto it = g_global->treaties.Begin(); it.IsValid();) delete it.Next().Get();
        g_global->treaties.RemoveAll();
    }

    // The cancel request the step queued, if any.
    std::optional<CVQDiplomaticEventData> QueuedCancel() {
        // An empty queue is a valid outcome, meaning that no agreement was worth cancelling.
        if (g_scheduler.IsImmediateEmpty()) return std::nullopt;
        // Popping takes the event off the queue and hands over its ownership, so the next case
        // starts with an empty queue. The check that follows makes sure that one step queued no
        // more than one request.
        std::unique_ptr<CVQEvent> event = g_scheduler.Pop();
        EXPECT_TRUE(g_scheduler.IsImmediateEmpty());
        CVQDiplomaticEventData record;
        EXPECT_TRUE(DecodeRecord(event->GetData(), record));
        EXPECT_EQ(event->GetAddressee(), kDiplomacyServerID);
        return record;
    }

    CCountryWorld m_world;
    CVQCountry* m_trader = nullptr;
    CTradeProposalServer m_server;
    CVQServer* m_savedServer = nullptr;
    int m_nextTreaty = 7000;
};

// ---- Needs

TEST_F(TradeAutomationTest, NeedsFollowIncomeStockAndBlocks) {
    // One resource is set up per case and its need is compared. A positive need is a want, a
    // negative one a spare amount to sell.
    struct SCase {
        const char* name;
        int resource;
        float focus;       // import focus: wanted on top
        float production;  // own daily income
        float tradeIn;     // daily income that came by trade
        float stock;
        bool exportBlock, importBlock;
        float need;
    };
    // Divided by 0.99 so that the spare comes out round: 5 / 0.99 of production counts as 5, and
    // nine tenths of it, 4.5, is offered. With income by trade, (10 + 3) x 0.99 = 12.87, of which
    // the 3 that came by trade are not offered again.
    const float spare3 = 3.0f / 0.99f, spare44 = 4.4f / 0.99f, spare5 = 5.0f / 0.99f;
    // Wants are raised by a tenth, so 1 / 1.1 gives a want of 1 and 10 / 1.1 a want of 10. The
    // stock then scales them: 700 metal halves the want and 20 doubles it, while supplies for 20
    // days leave a quarter, for 10 days a half and for 5 days the full 10.
    const float metalOne = 1.0f / 1.1f, suppliesTen = 10.0f / 1.1f;
    const SCase cases[] = {
        {"small spare is kept", kResourceOil, 0, spare3, 0, 0, false, false, 0.0f},
        {"-4.4 is still small", kResourceOil, 0, spare44, 0, 0, false, false, 0.0f},
        {"spare of 5", kResourceOil, 0, spare5, 0, 0, false, false, -4.5f},
        {"want of 2", kResourceOil, 2.0f, 0, 0, 0, false, false, 2.2f},
        {"spare that came by trade", kResourceOil, 0, 0, 10.0f, 0, false, false, 0.0f},
        {"own spare beside trade", kResourceOil, 0, 10.0f, 3.0f, 0, false, false, (3.0f - 12.87f) * 0.9f},
        {"metal, plenty in stock", kResourceMetal, metalOne, 0, 0, 1100.0f, false, false, 0.0f},
        {"metal, a good stock", kResourceMetal, metalOne, 0, 0, 700.0f, false, false, 0.5f},
        {"metal, stock nearly gone", kResourceMetal, metalOne, 0, 0, 20.0f, false, false, 2.0f},
        {"supplies for 70 days", kResourceSupplies, suppliesTen, 0, 0, 700.0f, false, false, 0.0f},
        {"supplies for 20 days", kResourceSupplies, suppliesTen, 0, 0, 200.0f, false, false, 2.5f},
        {"supplies for 10 days", kResourceSupplies, suppliesTen, 0, 0, 100.0f, false, false, 5.0f},
        {"supplies for 5 days", kResourceSupplies, suppliesTen, 0, 0, 50.0f, false, false, 10.0f},
        {"spare under export block", kResourceOil, 0, spare5, 0, 0, true, false, 0.0f},
        {"want under import block", kResourceOil, 2.0f, 0, 0, 0, false, true, 0.0f},
        {"import block keeps spare", kResourceOil, 0, spare5, 0, 0, false, true, -4.5f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new country for each case, so that stock, blocks and production of the case before
        // cannot leak into this one.
        CVQCountry& trader = m_world.AddCountry(kAutoThirdSeller + 1);
        trader.FocusImportValue[c.resource] = c.focus;
        trader.resProduction[c.resource] = c.production;
        trader.resTradeIn[c.resource] = c.tradeIn;
        *trader.StockOf(c.resource) = c.stock;
        trader.blocked_export[c.resource] = c.exportBlock ? 1.0f : 0.0f;
        trader.blocked_import[c.resource] = c.importBlock ? 1.0f : 0.0f;
        trader.ComputeTradeNeeds();
        EXPECT_NEAR(trader.tradeAutomationAmounts[c.resource], c.need, 1e-4f);
        // The other goods must stay at zero. Money is left out because it follows from the spare
        // goods, as the next test shows.
        for (int i = 0; i < kResourceCount; ++i)
            if (i != c.resource && i != kResourceMoney) {
                EXPECT_EQ(trader.tradeAutomationAmounts[i], 0.0f) << i;
            }
        // The failed checks above are EXPECTs, so this cleanup is reached in any case. The slot in
        // g_countries is cleared by hand so that it does not keep pointing at the destroyed
        // country.
        m_world.Destroy(trader);
        g_countries[kAutoThirdSeller + 1] = nullptr;
    }
}

// The need for money is the value of the spare goods less the value of the wants, divided by the
// value of supplies and by 10. With 4.5 oil spare at value 1 and supplies at 2 that is 4.5 / 2 /
// 10 = 0.225; a want of 1 metal at value 3 lowers it to 1.5 / 2 / 10 = 0.075.
TEST_F(TradeAutomationTest, SpareGoodsAskForMoneyAndMarkExports) {
    m_world.Rules().resourceValues[kResourceSupplies] = 2.0f;
    m_world.Rules().resourceValues[kResourceMetal] = 3.0f;
    struct SCase {
        const char* name;
        float oilProduction;  // a spare of 4.5 a day at 5 / 0.99
        float metalFocus;     // a want of 1 a day at 1 / 1.1 (a stock of 500 changes nothing)
        float money;          // the need for money
        bool importWanted, exportWanted;
    };
    const SCase cases[] = {
        {"nothing to trade", 0, 0, 0, false, false},
        {"only spare", 5.0f / 0.99f, 0, 4.5f / 2.0f / 10.0f, true, true},
        // Spare 4.5 against a want of 1 x 3: more than wanted, less than four times it.
        {"spare and want", 5.0f / 0.99f, 1.0f / 1.1f, (4.5f - 3.0f) / 2.0f / 10.0f, true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_trader->resProduction[kResourceOil] = c.oilProduction;
        m_trader->FocusImportValue[kResourceMetal] = c.metalFocus;
        // A stock at which the want is neither cut nor raised, so the focus alone sets the metal
        // need.
        m_trader->metal = 500.0f;
        // The last case expects both flags the other way round from these starting values, so it
        // fails if ComputeTradeNeeds leaves either of them untouched.
        m_trader->tradeImportWanted = 0;
        m_trader->tradeExportWanted = 1;
        m_trader->ComputeTradeNeeds();
        EXPECT_NEAR(Needs()[kResourceMoney], c.money, 1e-5f);
        EXPECT_EQ(m_trader->tradeImportWanted, c.importWanted ? 1 : 0);
        EXPECT_EQ(m_trader->tradeExportWanted, c.exportWanted ? 1 : 0);
    }
}

// Supplies are the divisor in the price of money, so a value of 0 must not let an infinity or a
// NaN into the needs. Countries without any income must get finite needs as well.
TEST_F(TradeAutomationTest, ZeroIncomesAndZeroWeightsGiveFiniteNeeds) {
    m_world.Rules().resourceValues[kResourceSupplies] = 0.0f;
    m_trader->resProduction[kResourceEnergy] = 100.0f;
    m_trader->ComputeTradeNeeds();
    for (int i = 0; i < kResourceCount; ++i) EXPECT_TRUE(std::isfinite(Needs()[i])) << i;
    // Spare energy cannot be priced in supplies of no weight: no money is asked for.
    EXPECT_LT(Needs()[kResourceEnergy], 0.0f);
    EXPECT_EQ(Needs()[kResourceMoney], 0.0f);
}

// ---- Cancelling

TEST_F(TradeAutomationTest, CancelsTheAgreementThatServesWorst) {
    // Amounts follow the sign rule of AddTreaty: {trader, seller, -10, 1} has the trader give 10
    // oil for 1 metal. With the trader as second country, the same bargain is written 10, -1.
    struct STreaty {
        int first, second;
        float oil, metal;  // oil: given by the first when negative
        float efficiency;
        bool cancel;
    };
    struct SCase {
        const char* name;
        std::vector<STreaty> treaties;
        int cancelled;  // the partner; 0 when none
    };
    // The trader needs oil: giving it away serves it badly, receiving metal it does not need
    // costs.
    const SCase cases[] = {
        {"lower efficiency ranks higher",
         {{kAutoTrader, kAutoSeller, -10, 1, 1.0f, true}, {kAutoTrader, kAutoOtherSeller, -10, 1, 0.5f, true}},
         kAutoOtherSeller},
        {"efficiency 0 ranks above every score",
         {{kAutoTrader, kAutoSeller, -10, 1, 0.5f, true}, {kAutoTrader, kAutoOtherSeller, -10, 1, 0.0f, true},
          {kAutoTrader, kAutoThirdSeller, -10, 1, 0.1f, true}},
         kAutoOtherSeller},
        {"unmarked agreement in peace is kept", {{kAutoTrader, kAutoSeller, -10, 1, 0.5f, false}}, 0},
        {"only giving is no candidate", {{kAutoTrader, kAutoSeller, -10, 0, 0.5f, true}}, 0},
        {"receiving what is needed serves well", {{kAutoTrader, kAutoSeller, 10, -1, 0.5f, true}}, 0},
        {"as second country the sides turn", {{kAutoSeller, kAutoTrader, 10, -1, 0.5f, true}}, kAutoSeller},
        {"efficiency 0 serving well is kept", {{kAutoTrader, kAutoSeller, 10, -1, 0.0f, true}}, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Agreements of the case before would otherwise compete with the ones under test.
        ClearTreaties();
        std::vector<CVQID> ids;
        for (const STreaty& t : c.treaties)
            ids.push_back(AddTreaty(t.first, t.second, {{kResourceOil, t.oil}, {kResourceMetal, t.metal}},
                                    t.efficiency, t.cancel)
                              .GetID());
        // Needs and flag are set anew for each case because a cancel request clears them.
        std::fill(Needs(), Needs() + kResourceCount, 0.0f);
        Needs()[kResourceOil] = 3.0f;
        m_trader->tradeImportWanted = 1;
        m_trader->AutoCancelTradeDeal();
        const std::optional<CVQDiplomaticEventData> sent = QueuedCancel();
        ASSERT_EQ(sent.has_value(), c.cancelled != 0);
        if (!sent) {
            // With nothing cancelled the needs must survive, since the import search still works
            // from them.
            EXPECT_EQ(Needs()[kResourceOil], 3.0f);
            continue;
        }
        EXPECT_EQ(sent->action, 22);
        EXPECT_EQ(sent->status, 3);
        EXPECT_EQ(sent->actor, kAutoTrader);
        EXPECT_EQ(sent->target, c.cancelled);
        // Finds the agreement with the expected partner, which may stand on either side of it. Its
        // position is also the position of its id in ids, as both lists were filled in the same
        // order.
        size_t index = 0;
        while (index < c.treaties.size() &&
               (c.treaties[index].first == kAutoTrader ? c.treaties[index].second : c.treaties[index].first) !=
                   c.cancelled)
            ++index;
        // Stops the test before ids is read out of range, should the expected partner be in none
        // of the agreements.
        ASSERT_LT(index, ids.size());
        EXPECT_EQ(sent->created, ids[index]);
        // Once a cancel is sent, the needs and the import flag are wiped: they were worked out
        // with the agreement still running.
        EXPECT_EQ(Needs()[kResourceOil], 0.0f);
        EXPECT_EQ(m_trader->tradeImportWanted, 0);
    }
}

// The terms are again a bad bargain in oil, and the agreement is not marked for cancelling. In
// peace such an agreement is kept; here the war alone makes it a candidate.
TEST_F(TradeAutomationTest, WarMakesAnUnmarkedAgreementACandidate) {
    AddTreaty(kAutoTrader, kAutoSeller, {{kResourceOil, -10}, {kResourceMetal, 1}}, 1.0f, false);
    Needs()[kResourceOil] = 3.0f;
    // The war is entered in the trader's own relation, the side that the cancelling step is run
    // for.
    m_trader->GetRelation(kAutoSeller).war = 1;
    m_trader->AutoCancelTradeDeal();
    const std::optional<CVQDiplomaticEventData> sent = QueuedCancel();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->target, kAutoSeller);
}

// ---- The import search

TEST_F(TradeAutomationTest, PartnerFiltersAndPassedOverPartners) {
    // Each case changes one thing about an otherwise open pair of countries, so a refusal can be
    // traced to that one filter.
    struct SCase {
        const char* name;
        std::function<void(CVQCountry& trader, CVQCountry& partner)> set;
        bool open;
    };
    const SCase cases[] = {
        {"plain partner", [](CVQCountry&, CVQCountry&) {}, true},
        {"at war", [](CVQCountry& t, CVQCountry&) { t.GetRelation(kAutoSeller).war = 1; }, false},
        {"war under a non-aggression pact",
         [](CVQCountry& t, CVQCountry&) { t.GetRelation(kAutoSeller).war = t.GetRelation(kAutoSeller).nonAggression = 1; },
         true},
        {"partner's embargo", [](CVQCountry&, CVQCountry& p) { p.ai->trade.embargo.push_back(kAutoTrader); }, false},
        {"own embargo does not count here", [](CVQCountry& t, CVQCountry&) { t.ai->trade.embargo.push_back(kAutoSeller); },
         true},
        {"too poor for the offer",
         [](CVQCountry& t, CVQCountry&) {
             // Twenty-two entries reach index 21, the action number an import offer is sent with.
             // The price of 50 is written as a negative amount and exceeds the 10 in the treasury;
             // with an empty table even a trader without money passes.
             g_diplomaticActionCosts.assign(22, -50.0f);
             t.money = 10.0f;
         },
         false},
        {"partner under another overlord", [](CVQCountry&, CVQCountry& p) { p.overlord = kAutoOtherSeller; }, false},
        {"partner is own puppet", [](CVQCountry&, CVQCountry& p) { p.overlord = kAutoTrader; }, true},
        {"trader under another overlord", [](CVQCountry& t, CVQCountry&) { t.overlord = kAutoOtherSeller; }, false},
        {"overlord beyond the border", [](CVQCountry& t, CVQCountry&) { t.overlord = kAutoSeller; }, true},
        {"overlord next door",
         [](CVQCountry& t, CVQCountry&) {
             // An overlord is normally an open partner, as the case before shows; it is the common
             // border that closes it.
             t.overlord = kAutoSeller;
             t.neighbours[kAutoSeller] = true;
         },
         false},
        {"waiting after an action", [](CVQCountry& t, CVQCountry&) { t.diplomaticdates[kAutoSeller] = CGameDate(0, 25, 5, 1940); },
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVQCountry& trader = *m_trader;
        CVQCountry& partner = Country(kAutoSeller);
        // Both countries are shared by all cases, so everything a case may have touched is put
        // back first.
        trader.GetRelation(kAutoSeller).war = trader.GetRelation(kAutoSeller).nonAggression = 0;
        trader.ai->trade.embargo.clear();
        partner.ai->trade.embargo.clear();
        trader.money = 0.0f;
        trader.overlord = partner.overlord = 0;
        trader.neighbours[kAutoSeller] = false;
        trader.diplomaticdates[kAutoSeller] = CGameDate();
        g_diplomaticActionCosts.clear();
        c.set(trader, partner);
        EXPECT_EQ(trader.IsImportPartnerOpen(kAutoSeller), c.open);
    }
    // The last case leaves a waiting date behind, which would close the partner before the
    // counters below are even looked at.
    m_trader->GetRelation(kAutoSeller).war = 0;
    m_trader->overlord = Country(kAutoSeller).overlord = 0;
    m_trader->neighbours[kAutoSeller] = false;
    m_trader->diplomaticdates[kAutoSeller] = CGameDate();
    g_diplomaticActionCosts.clear();
    // Asking about a passed-over partner changes its entry: below 10 the answer is no and the
    // counter goes up by one, at 10 the entry is removed and the partner is open again. From 3,
    // seven calls are refused and the eighth succeeds.
    struct SSkip {
        int counter;
        bool open;
        bool kept;
    };
    for (const SSkip& s : {SSkip{3, false, true}, SSkip{9, false, true}, SSkip{10, true, false}}) {
        SCOPED_TRACE(s.counter);
        m_trader->skippedTradePartners = {{kAutoOtherSeller, 1}, {kAutoSeller, s.counter}};
        EXPECT_EQ(m_trader->IsImportPartnerOpen(kAutoSeller), s.open);
        // The sizes are asserted because the entries are indexed next. The other partner's entry
        // must stay at 1, as a call counts up just the partner it is asked about.
        ASSERT_EQ(m_trader->skippedTradePartners.size(), s.kept ? 2u : 1u);
        EXPECT_EQ(m_trader->skippedTradePartners[0].counter, 1);
        if (s.kept) {
            EXPECT_EQ(m_trader->skippedTradePartners[1].counter, s.counter + 1);
        }
    }
}

// The passed-over partner acts as a probe. It has the higher id and comes after the human one, so
// its counter goes from 3 to 4 only if the search gets that far. Dates 10 and 13 days back stop
// the search; from 14 days back it goes on.
TEST_F(TradeAutomationTest, RecentlyAskedHumanPartnerStopsTheWholeSearch) {
    struct SCase {
        CGameDate mayAskFrom;  // the trader's date toward the human partner; today is day 20
        int laterCounter;      // the passed-over partner behind it
    };
    for (const SCase& c : {SCase{CGameDate(0, 10, 5, 1940), 3}, SCase{CGameDate(0, 7, 5, 1940), 3},
                           SCase{CGameDate(0, 6, 5, 1940), 4}, SCase{CGameDate(0, 0, 4, 1940), 4}}) {
        SCOPED_TRACE(c.mayAskFrom.GetDay());
        g_humanPlayerFlags[kAutoSeller] = 2;
        m_trader->diplomaticdates[kAutoSeller] = c.mayAskFrom;
        m_trader->skippedTradePartners = {{kAutoOtherSeller, 3}};
        // Gives the search something to look for.
        m_trader->tradeAutomationAmounts[kResourceOil] = 10.0f;
        m_trader->AutoProposeImportDeal();
        ASSERT_EQ(m_trader->skippedTradePartners.size(), 1u);
        EXPECT_EQ(m_trader->skippedTradePartners[0].counter, c.laterCounter);
        EXPECT_TRUE(TradeProposalsSeen().empty());
    }
}

// The score is (4 x goods bought + goods sold) x (0.5 + route factor) / 3 at this distance, before
// the price is applied. On the open route that is (40 + 4.4) x 1.5 / 3 = 22.2, with a volume of 10
// + 4.4 = 14.4.
TEST_F(TradeAutomationTest, PartnerScoreWeighsGoodsDistanceAndRoute) {
    CVQCountry& partner = Country(kAutoSeller);
    // Nine tenths of production can be spared. The 18 exceed the 10 wanted, so the trader's need
    // sets the amount bought.
    partner.resProduction[kResourceOil] = 20.0f;  // 18 to spare
    partner.metalUsage = 4.0f;                     // lacks 4 metal
    partner.industryNeed[kResourceMetal] = 4.0f;
    Needs()[kResourceOil] = 10.0f;
    Needs()[kResourceMetal] = -6.0f;
    // Held the same in all cases, so that only the route factor and the focus move the score.
    m_trader->capitalDistances[kAutoSeller] = 50.0f;
    struct SCase {
        const char* name;
        // A factor of 0.3 is refused unless the goods are urgent, and 0.1 is refused even then. A
        // focus of 160 makes the 10 oil count as 26, which is enough to open the weak route.
        float factor;  // the trade factor toward the partner
        float focus;   // import focus on oil
        float score;
        float volume;
    };
    // Buying 10 oil (x focus) and selling 4 metal it lacks plus a fifth of the other 2.
    const SCase cases[] = {
        {"open route", 1.0f, 0.0f, (4.0f * 10.0f + 4.4f) * (0.5f + 1.0f) / 3.0f, 14.4f},
        {"weak route", 0.5f, 0.0f, (4.0f * 10.0f + 4.4f) * (0.5f + 0.5f) / 3.0f, 14.4f},
        {"too weak a route", 0.3f, 0.0f, -1.0f, 0.0f},
        {"too weak but urgent", 0.3f, 160.0f, (4.0f * 26.0f + 4.4f) * (0.5f + 0.3f) / 3.0f, 30.4f},
        {"closed route even when urgent", 0.1f, 160.0f, -1.0f, 0.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_trader->pairFactor[kAutoSeller] = c.factor;
        m_trader->FocusImportValue[kResourceOil] = c.focus;
        float volume = 0.0f, rate = 0.0f;
        // Volume and price factor come back through the two reference arguments, the score as the
        // result.
        const float score = m_trader->RateImportPartner(kAutoSeller, volume, rate);
        // A dearer partner counts less: the score is divided by the square of its price factor.
        const float price = m_trader->RateTradeDealSide(kAutoSeller, true, false);
        // A score of -1 marks a refused partner and is compared as it is; dividing it by the price
        // would hide the mark.
        EXPECT_NEAR(score, c.score < 0.0f ? c.score : c.score / (price * price), 1e-3f);
        if (c.score >= 0.0f) {
            EXPECT_FLOAT_EQ(rate, price);
            EXPECT_NEAR(volume, c.volume, 1e-4f);
        }
    }
}

// With 30 ships, 15 legs are carried and 16 are not; a volume of 3 uses up three of those legs.
// Fractions of volume are dropped, so 3.5 still fits with 12 legs, while 29.9 ships do not pass
// for 30. A volume of 12 takes more than two ships per unit: 34 are refused and 35 are enough.
TEST_F(TradeAutomationTest, SeaRouteNeedsTwoShipsPerLegAndUnitOfVolume) {
    struct SCase {
        float pool;
        float volume;
        int legs;
        bool carried;
    };
    const SCase cases[] = {
        {30.0f, 0.0f, 15, true},   {30.0f, 0.0f, 16, false}, {30.9f, 0.0f, 15, true},
        {29.9f, 0.0f, 14, true},   {29.9f, 0.0f, 15, false}, {30.0f, 3.0f, 12, true},
        {30.0f, 3.0f, 13, false},  {30.0f, 3.5f, 12, true},  {30.0f, 12.0f, 0, false},
        {34.0f, 12.0f, 0, false},  {35.0f, 12.0f, 0, true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(HasTransportsForTradeRoute(c.pool, c.volume, c.legs), c.carried)
            << c.pool << " ships, volume " << c.volume << ", " << c.legs << " legs";
}

// Follows one deal through its steps: the spare goods set a budget, the budget limits the oil
// asked, goods are picked to pay for it, money settles the difference, and the needs are reduced
// for the next search.
TEST_F(TradeAutomationTest, ImportDealBuysWithSpareGoodsAndBooksTheNeeds) {
    m_world.Rules().miscEconomy[1] = 0.0f;  // no spare IC for supplies
    CVQCountry& partner = Country(kAutoSeller);
    partner.resProduction[kResourceOil] = 30.0f;      // 27 to offer
    partner.industryNeed[kResourceMetal] = 5.0f;      // lacks 4.95 metal
    Needs()[kResourceOil] = 10.0f;
    Needs()[kResourceMetal] = -8.0f;
    m_trader->resProduction[kResourceMetal] = 10.0f;  // 9 to give, as its needs say
    m_trader->ComposeImportDeal(kAutoSeller, 1.0f);
    // Asserted because the first proposal is read next. The reference stays good as long as
    // nothing more is recorded in the test.
    ASSERT_EQ(TradeProposalsSeen().size(), 1u);
    const CVQDiplomaticEventData& sent = TradeProposalsSeen()[0];
    EXPECT_EQ(sent.action, 21);
    EXPECT_EQ(sent.actor, kAutoTrader);
    EXPECT_EQ(sent.target, kAutoSeller);
    EXPECT_EQ(sent.bytes[0], 1);
    // The budget: 4.95 metal the partner lacks and 0.6 of the other 3.05.
    const float budget = 4.95f + 0.6f * 3.05f;
    // Negative because the partner delivers it; positive amounts are given by the trader.
    const float oil = -budget;
    // First what the partner lacks, then half of the rest of the spare for what is still owed.
    const float metal = 4.95f + 0.5f * (budget - 4.95f) / 0.6f;
    // Positions in the amounts of the proposal. They are kept apart from the kResource indexes
    // that Needs() takes.
    enum { kOfferSupplies, kOfferOil, kOfferEnergy, kOfferRare, kOfferMetal, kOfferMoney };
    EXPECT_NEAR(sent.amounts[kOfferOil], oil, 1e-4f);
    EXPECT_NEAR(sent.amounts[kOfferMetal], metal, 1e-4f);
    // The money line pays the partner's loss on the goods, and 0.01 on top.
    CTradeDeal goods;
    // Rebuilds the deal from the goods as sent and leaves the money out, because the value of the
    // goods alone is what the money has to make up for.
    goods.supplies = sent.amounts[kOfferSupplies];
    goods.oil = sent.amounts[kOfferOil];
    goods.energy = sent.amounts[kOfferEnergy];
    goods.rare_materials = sent.amounts[kOfferRare];
    goods.metal = sent.amounts[kOfferMetal];
    goods.agreement = true;
    EXPECT_NEAR(sent.amounts[kOfferMoney], m_trader->EvaluateTradeDeal(kAutoSeller, goods) + 0.01f, 1e-4f);
    // The check before compares the money with the trader's own valuation and would also pass at a
    // value of zero; this one makes sure that there was a loss to pay for.
    EXPECT_GT(sent.amounts[kOfferMoney], 0.01f) << "the partner gives up oil it could sell";
    EXPECT_EQ(sent.amounts[kOfferEnergy], 0.0f);
    // The oil is negative, so adding it lowers the want from 10 to 3.22, which is left for another
    // partner.
    EXPECT_NEAR(Needs()[kResourceOil], 10.0f + oil, 1e-4f);
    EXPECT_NEAR(Needs()[kResourceMetal], -8.0f + 4.95f + metal, 1e-4f);
}

// The automation offers only what the offer dialog could: the host takes no more from any
// machine. Metal the trader's economy does not spare is cut from the deal.
TEST_F(TradeAutomationTest, AnImportDealKeepsToWhatTheOfferDialogAllows) {
    m_world.Rules().miscEconomy[1] = 0.0f;
    CVQCountry& partner = Country(kAutoSeller);
    partner.resProduction[kResourceOil] = 30.0f;
    partner.industryNeed[kResourceMetal] = 5.0f;
    Needs()[kResourceOil] = 10.0f;
    Needs()[kResourceMetal] = -8.0f;
    // The one change from the test before. The needs still claim 8 spare metal and would give
    // 6.475, but nine tenths of 4 is 3.6, and the deal is held to that.
    m_trader->resProduction[kResourceMetal] = 4.0f;  // 3.6 to give
    m_trader->ComposeImportDeal(kAutoSeller, 1.0f);
    ASSERT_EQ(TradeProposalsSeen().size(), 1u);
    const CVQDiplomaticEventData& sent = TradeProposalsSeen()[0];
    enum { kOfferSupplies, kOfferOil, kOfferEnergy, kOfferRare, kOfferMetal, kOfferMoney };
    EXPECT_NEAR(sent.amounts[kOfferMetal], 0.9f * 4.0f, 1e-4f);
    // Cutting the payment does not drop the request: the deal is still proposed and still asks for
    // oil.
    EXPECT_LT(sent.amounts[kOfferOil], 0.0f) << "the oil asked stays";
}

// The partner has 27 oil to offer, so the missing payment is the reason for the silence. As
// nothing was agreed, the need must stay at the full 10.
TEST_F(TradeAutomationTest, ImportDealWithNothingToGiveIsNotProposed) {
    Needs()[kResourceOil] = 10.0f;  // wanted, but nothing spare to pay with
    Country(kAutoSeller).resProduction[kResourceOil] = 30.0f;
    m_world.Rules().miscEconomy[1] = 0.0f;
    m_trader->ComposeImportDeal(kAutoSeller, 1.0f);
    EXPECT_TRUE(TradeProposalsSeen().empty());
    EXPECT_EQ(Needs()[kResourceOil], 10.0f);
}

}  // namespace
