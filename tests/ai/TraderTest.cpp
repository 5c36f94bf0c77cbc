// The trader: its needs from balances and stockpiles, the one agreement it cancels, the partner
// filters and the refused partners, the agreement it makes up, and its start.
#include "MinisterWorld.h"

#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "events/EventBytes.h"
#include "events/RecordEvents.h"
#include "events/servers/ServerEvents.h"

namespace {

using namespace ai_world;

// Indexes into the arrays held per resource, such as needs, resourceValues and resProduction.
// Index 3 is left out because no test names it alone. The amounts in a diplomatic event are
// numbered one higher.
constexpr int kOilR = 0, kEnergyR = 1, kMetalR = 2, kMoneyR = 4, kSuppliesR = 5;

// Tests call the methods of m_trader directly, without starting its king. What a call sends waits
// until RunImmediate delivers it to m_recorder, so a test has to run the events before it reads
// them. Tests that need a country to react to an event call StartKing first.
class TraderTest : public CMinisterWorldTest {
protected:
    void SetUp() override {
        CMinisterWorldTest::SetUp();
        // With each resource worth 1 per unit, a quantity and its price are the same number, so
        // the expected values can be worked out by hand. A test that needs other prices sets them
        // after this.
        for (float& value : g_global->resourceValues) value = 1.0f;
        for (int id = kFirst; id <= kHuman; ++id) {
            CVQCountry& c = *g_countries[id];
            std::fill(std::begin(c.pairFactor), std::end(c.pairFactor), 1.0f);
            c.money = 1000.0f;
        }
        // The partner filter reads the embargo lists of both sides, so both computer countries
        // need preferences before a test touches ai->trade.
        AI(kFirst).ai = std::make_unique<CVQPreferences>();
        AI(kSecond).ai = std::make_unique<CVQPreferences>();
        m_trader = std::make_unique<CAITraderMinister>(&King(kFirst));
    }
    void TearDown() override {
        // The trader was built on a pointer to the king of kFirst, so it goes before the base
        // class takes the world down.
        m_trader.reset();
        // AddTreaty allocates with new and the list holds plain pointers, so each treaty is
        // deleted here first and RemoveAll then drops the dead pointers.
        for (auto it = g_global->treaties.Begin(); it.IsValid();) delete it.Next().Get();
        g_global->treaties.RemoveAll();
        CMinisterWorldTest::TearDown();
    }
    CVQCountry& Own() { return AI(kFirst); }

    // Puts a trade treaty straight into the global list, without any negotiation. The returned
    // reference is good only until the list's treaties are deleted, at the end of a case or in
    // TearDown. Each treaty gets a new ID, the first being 7001, so an event can be matched to the
    // treaty it means.
    CVQTreaty& AddTreaty(int first, int second, std::initializer_list<std::pair<int, float>> amounts,
                         float efficiency, bool cancel) {
        auto* treaty = new CVQTreaty(CVQTreaty::kTrade, CVQID(kIdTypeFirstDynamic, ++m_nextTreaty));
        treaty->m_country1 = first;
        treaty->m_country2 = second;
        for (const auto& [resource, amount] : amounts) treaty->m_amounts[resource] = amount;
        treaty->m_efficiency = efficiency;
        treaty->m_cancel = cancel;
        g_global->treaties.AddTail(treaty);
        return *treaty;
    }
    // Delivers what is waiting, then picks the diplomatic events out of everything recorded so
    // far. The record keeps growing, so a test that checks several rounds clears m_recorder.sent
    // between them.
    std::vector<CVQDiplomaticEventData> Diplomatic() {
        RunImmediate();
        return Sent<CVQDiplomaticEventData>(_CVQEVT_DIPLOMATIC_EVENT_);
    }

    std::unique_ptr<CAITraderMinister> m_trader;
    int m_nextTreaty = 7000;
};

// The expected needs follow from a few factors. Own making counts at 0.9, so 5 gives a spare of
// 4.5, written as a negative need. Use counts at 1.1 and is then scaled by how long the stock
// lasts: oil use of 2 becomes 2.2, which stays 2.2 with 400 in stock but grows by half to 3.3 with
// 100. Supplies use of 10 is cut to 2.5 with stock for 20 days and stays 10 with stock for 5.
TEST_F(TraderTest, NeedsFollowBalancesStockpilesAndBlocks) {
    struct Case {
        const char* name;
        int resource;
        float production;  // own making
        float tradeIn;     // what came by trade
        float expense;     // delivered away each day
        float supplyUse;
        float stock;
        bool exportBlock, importBlock;
        float need;
    } const kCases[] = {
        {"small own spare is kept", kOilR, 4.0f, 0, 0, 0, 0, false, false, 0.0f},
        {"own spare of 5", kOilR, 5.0f, 0, 0, 0, 0, false, false, -4.5f},
        {"spare that came by trade", kOilR, 0, 10.0f, 0, 0, 0, false, false, 0.0f},
        {"oil short with little stock", kOilR, 0, 0, 2.0f, 0, 100.0f, false, false, 3.3f},
        {"oil short with 200 days", kOilR, 0, 0, 2.0f, 0, 400.0f, false, false, 2.2f},
        {"metal, plenty in stock", kMetalR, 0, 0, 1.0f / 1.1f, 0, 1100.0f, false, false, 0.0f},
        {"metal, a good stock", kMetalR, 0, 0, 1.0f / 1.1f, 0, 700.0f, false, false, 0.5f},
        {"metal, stock nearly gone", kMetalR, 0, 0, 1.0f / 1.1f, 0, 20.0f, false, false, 2.0f},
        {"supplies spare is never offered", kSuppliesR, 100.0f, 0, 0, 0, 0, false, false, 0.0f},
        {"supplies for 20 days", kSuppliesR, 0, 0, 0, 10.0f / 1.1f, 200.0f, false, false, 2.5f},
        {"supplies for 5 days", kSuppliesR, 0, 0, 0, 10.0f / 1.1f, 50.0f, false, false, 10.0f},
        {"spare under export block", kOilR, 5.0f, 0, 0, 0, 0, true, false, 0.0f},
        {"want under import block", kOilR, 0, 0, 2.0f, 0, 0, false, true, 0.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CVQCountry& own = Own();
        // Every balance and block is cleared for all resources, because the cases share one
        // country and switch between oil, metal and supplies.
        std::fill(std::begin(own.resProduction), std::end(own.resProduction), 0.0f);
        std::fill(std::begin(own.resTradeIn), std::end(own.resTradeIn), 0.0f);
        std::fill(std::begin(own.resTradeOut), std::end(own.resTradeOut), 0.0f);
        std::fill(std::begin(own.blocked_export), std::end(own.blocked_export), 0.0f);
        std::fill(std::begin(own.blocked_import), std::end(own.blocked_import), 0.0f);
        own.resProduction[c.resource] = c.production;
        own.resTradeIn[c.resource] = c.tradeIn;
        own.resTradeOut[c.resource] = c.expense;
        own.dailySupplyUse = c.supplyUse;
        *own.StockOf(c.resource) = c.stock;
        own.blocked_export[c.resource] = c.exportBlock ? 1.0f : 0.0f;
        own.blocked_import[c.resource] = c.importBlock ? 1.0f : 0.0f;
        m_trader->ComputeNeeds();
        EXPECT_NEAR(m_trader->needs[c.resource], c.need, 1e-4f);
    }
}

TEST_F(TraderTest, ASurplusAsksForMoneyAndALargeOneSuppliesTheAlliance) {
    g_global->resourceValues[kMoneyR] = 2.0f;
    g_global->resourceValues[kMetalR] = 3.0f;
    struct Case {
        const char* name;
        float oilProduction;  // a spare of 4.5
        float metalExpense;   // a want of 1, worth 3
        float money;
        bool wants, surplus;
    } const kCases[] = {
        {"nothing to trade", 0, 0, 0, false, false},
        {"only spare", 5.0f, 0, 4.5f / 2.0f / 10.0f, true, true},
        {"spare beside a want", 5.0f, 1.0f / 1.1f, (4.5f - 3.0f) / 2.0f / 10.0f, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Reset so that a true left by the case before cannot pass for this one's result.
        m_trader->wantsTrade = false;
        Own().resProduction[kOilR] = c.oilProduction;
        Own().resTradeOut[kMetalR] = c.metalExpense;
        *Own().StockOf(kMetalR) = 500.0f;
        m_trader->ComputeNeeds();
        EXPECT_NEAR(m_trader->needs[kMoneyR], c.money, 1e-5f);
        EXPECT_EQ(m_trader->wantsTrade, c.wants);
        // The case before the last leaves this true and the test does not clear it, so the last
        // case also shows that ComputeNeeds sets it back to false.
        EXPECT_EQ(m_trader->bigSurplus, c.surplus);
    }
}

TEST_F(TraderTest, AtMostOneAgreementIsCancelledTheWorstAboveZero) {
    // Amounts count from the first country's side: what the trader gives is positive for it.
    struct Treaty {
        int first, second;
        // With kSecond first, energy of 5 means kSecond receives 5 a day and the trader gives
        // them, while -5 means the trader receives them.
        float oil, energy;  // the first country's daily amounts
        float efficiency;
        bool cancel;
    };
    struct Case {
        const char* name;
        std::vector<Treaty> treaties;
        int cancelled;  // index of the cancelled treaty, -1 none
    };
    // Efficiency outranks size: giving 5 at efficiency 0 is cancelled before giving 50 at 0.1. In
    // the last case the trader gives 5 energy and receives 5 oil, both needed equally, and the
    // treaty stays although it is marked.
    const std::vector<Case> kCases = {
        {"gives nothing: kept", {{kSecond, kFirst, 0, -5, 1.0f, true}}, -1},
        {"not marked and at peace: kept", {{kSecond, kFirst, 0, 5, 1.0f, false}}, -1},
        {"giving what it needs: cancelled", {{kSecond, kFirst, 0, 5, 1.0f, true}}, 0},
        {"the worse efficiency goes", {{kSecond, kFirst, 0, 5, 1.0f, true}, {kHuman, kFirst, 0, 5, 0.5f, true}}, 1},
        {"goods that never arrive go first",
         {{kHuman, kFirst, 0, 50, 0.1f, true}, {kSecond, kFirst, 0, 5, 0.0f, true}}, 1},
        {"receiving what it needs outweighs", {{kSecond, kFirst, -5, 5, 1.0f, true}}, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_recorder.sent.clear();
        std::vector<CVQTreaty*> made;
        for (const Treaty& t : c.treaties)
            made.push_back(&AddTreaty(t.first, t.second, {{kOilR, t.oil}, {kEnergyR, t.energy}}, t.efficiency, t.cancel));
        m_trader->wantsTrade = true;
        // Equal needs make the amounts and the efficiency decide. They are set again for each case
        // because a cancellation wipes them.
        std::fill(std::begin(m_trader->needs), std::end(m_trader->needs), 10.0f);
        m_trader->CancelTrade();
        const auto sent = Diplomatic();
        if (c.cancelled < 0) {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(m_trader->wantsTrade);
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].action, 22);
            EXPECT_EQ(sent[0].status, 3);
            EXPECT_EQ(sent[0].actor, kFirst);
            EXPECT_EQ(sent[0].created, made[static_cast<size_t>(c.cancelled)]->GetID());
            // A cancellation ends the trader's round: the wish to trade is dropped and the needs
            // go to zero, so no new deal is sought on figures the cancelled treaty has made stale.
            EXPECT_FALSE(m_trader->wantsTrade);
            EXPECT_EQ(m_trader->needs[kOilR], 0.0f);
        }
        // The next case must find only its own treaties, or CancelTrade could choose one left over
        // from this case.
        for (auto it = g_global->treaties.Begin(); it.IsValid();) delete it.Next().Get();
        g_global->treaties.RemoveAll();
    }
}

TEST_F(TraderTest, PartnersAreFilteredByEmbargoWarAndOverlords) {
    struct Case {
        const char* name;
        std::function<void(CVQCountry& own, CVQCountry& partner)> set;
        bool open;
    };
    // Each case changes one thing from an open pair. An embargo on either side closes it. An
    // overlord closes it when he is a third country, but the trader's own vassal stays open.
    const std::vector<Case> kCases = {
        {"open", [](CVQCountry&, CVQCountry&) {}, true},
        {"own embargo", [](CVQCountry& o, CVQCountry&) { o.ai->trade.embargo.push_back(kSecond); }, false},
        {"partner's embargo", [](CVQCountry&, CVQCountry& p) { p.ai->trade.embargo.push_back(kFirst); }, false},
        {"partner under another overlord", [](CVQCountry&, CVQCountry& p) { p.overlord = kHuman; }, false},
        {"partner is own vassal", [](CVQCountry&, CVQCountry& p) { p.overlord = kFirst; }, true},
        {"own overlord is someone else", [](CVQCountry& o, CVQCountry&) { o.overlord = kHuman; }, false},
        {"bordering overlord", [](CVQCountry& o, CVQCountry&) { o.overlord = kSecond, o.neighbours[kSecond] = true; }, false},
        {"cannot pay the offer", [](CVQCountry& o, CVQCountry&) { o.money = -1.0f; }, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CVQCountry& own = Own();
        CVQCountry& partner = AI(kSecond);
        // Both countries go back to the open state first, with 0 as no overlord, so that only the
        // change made by the case can close the pair.
        own.ai->trade.embargo.clear();
        partner.ai->trade.embargo.clear();
        own.overlord = partner.overlord = 0;
        own.neighbours[kSecond] = false;
        own.money = 1000.0f;
        c.set(own, partner);
        EXPECT_EQ(m_trader->IsPartnerOpen(kSecond), c.open);
    }
    EXPECT_FALSE(m_trader->IsPartnerOpen(kFirst));
    EXPECT_FALSE(m_trader->IsPartnerOpen(kRebelCountry));
}

// The trader wants 2 oil and the partner can spare 9, so the volume is the smaller figure, 2. The
// 20 supplies wanted add nothing, although the partner makes 50.
TEST_F(TraderTest, PartnerScoreWeighsWhatTheyTradeAndNeverSupplies) {
    CVQCountry& partner = AI(kSecond);
    partner.resProduction[kOilR] = 10.0f;  // 9 tradeable
    partner.resProduction[kSuppliesR] = 50.0f;
    m_trader->needs[kOilR] = 2.0f;
    m_trader->needs[kSuppliesR] = 20.0f;
    float volume = 0.0f, rate = 0.0f;
    const float score = m_trader->RatePartner(kSecond, volume, rate);
    EXPECT_FLOAT_EQ(volume, 2.0f) << "supplies count no goods";
    // Nearness factor: 2/3 at distance 0, falling to 1/3 at distance 100 and staying there beyond
    // it.
    const float f = ((100.0f - std::min(100.0f, Own().capitalDistances[kSecond])) / 100.0f + 1.0f) / 3.0f;
    // The score falls with the square of the rate that RatePartner hands back. The floor of 0.0001
    // keeps a rate near zero from dividing by nothing.
    EXPECT_NEAR(score, 2.0f * f / std::max(rate * rate, 0.0001f), 1e-4f);
    Own().pairFactor[kSecond] = 0.44f;
    EXPECT_LT(m_trader->RatePartner(kSecond, volume, rate), 0.0f) << "trade efficiency below 0.45";
}

// The partner search skips reading a partner that could not beat the best so far: whatever the
// partner's amounts, its full score never passes the bound the skip uses, and a bar under the
// full score reads it and gives that score.
TEST_F(TraderTest, APartnerLeftUnreadCouldNotHaveBeatenTheBar) {
    struct Case {
        const char* name;
        // The arrays stop at money because supplies, the next index, do not count in a partner's
        // score.
        float needs[kMoneyR + 1];  // oil, energy, metal, rare materials, money
        float production[kMoneyR + 1];
        float expense[kMoneyR + 1];  // delivered away each day
    } const kCases[] = {
        {"wants what the partner has spare", {3.0f, 0, 0, 0, 0}, {20.0f, 0, 0, 0, 0}, {}},
        {"wants more than the partner has", {30.0f, 0, 2.0f, 0, 0}, {5.0f, 0, 1.0f, 0, 0}, {}},
        {"sells what the partner lacks", {-8.0f, 0, 0, 0, 1.0f}, {0, 0, 0, 0, 40.0f}, {3.0f, 0, 0, 0, 0}},
        {"sells more than the partner takes", {0, -30.0f, 0, 0, 2.0f}, {0, 0, 0, 0, 40.0f}, {0, 1.0f, 0, 0, 0}},
        {"buys and sells", {4.0f, -6.0f, 0.05f, -0.05f, 0}, {10.0f, 0, 1.0f, 0, 0}, {0, 2.0f, 0, 0.5f, 0}},
        {"wants what the partner lacks too", {5.0f, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {2.0f, 0, 0, 0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CVQCountry& partner = AI(kSecond);
        for (int r = 0; r <= kMoneyR; ++r) {
            m_trader->needs[r] = c.needs[r];
            partner.resProduction[r] = c.production[r];
            partner.resTradeOut[r] = c.expense[r];
        }
        float volume = 0.0f, rate = 0.0f;
        const float score = m_trader->RatePartner(kSecond, volume, rate);
        // Each later call writes volume again, so the full reading is kept aside for the
        // comparison.
        const float fullVolume = volume;
        // The bars lie below, at and above the full score, with one only 0.001 under it to catch a
        // bound that is slightly too tight.
        for (const float bar : {score * 0.5f, score - 1e-3f, score, score * 1.5f, score + 1.0f}) {
            SCOPED_TRACE(bar);
            const float barred = m_trader->RatePartner(kSecond, volume, rate, bar);
            // A tie does not beat the bar. Past it, the result may be the full score or the bound,
            // so only its range is checked: with a score of 2 and a bar of 3, anything from 2 to 3
            // will do.
            if (score > bar) {
                EXPECT_EQ(barred, score) << "a partner that beats the bar is read in full";
                EXPECT_EQ(volume, fullVolume);
            } else {
                EXPECT_LE(barred, bar);
                EXPECT_GE(barred, score) << "the bound is never under the score the amounts give";
            }
        }
    }
}

// A computer asked for military access answers the country that asked, named at 30 of the record.
TEST_F(TraderTest, AComputerAnswersTheCountryThatAskedForAccess) {
    StartKing(kSecond);
    CVQRecordEvent asked(_CVQEVT_EXEC_OFFER_MILITARY_ACCESS_, AI(kSecond).GetID());
    // The request names the asked country first and the asking one second. The answer checked
    // below has them the other way round.
    asked.SetI32(Rec::kFirstCountry, kSecond).SetI32(Rec::kSecondCountry, kFirst);
    m_recorder.sent.clear();
    AI(kSecond).HandleEvent(&asked);
    RunImmediate();
    // Accepting and declining both count, since the test is about whom the answer names and not
    // about the decision. Other requests recorded meanwhile are ignored.
    int answers = 0;
    for (const SSentRequest& request : m_recorder.sent)
        if (request.type == _CVQEVT_REQ_ACCEPT_MILITARY_ACCESS_ || request.type == _CVQEVT_REQ_DECLINE_MILITARY_ACCESS_) {
            ++answers;
            EXPECT_EQ(EventBytes::ReadI32(request.data, 26), kFirst) << "the answer names the country that asked";
            EXPECT_EQ(EventBytes::ReadI32(request.data, 30), kSecond);
        }
    EXPECT_EQ(answers, 1);
}

TEST_F(TraderTest, ARefusedPartnerIsPassedOverTenRoundsThenAskedAgain) {
    StartKing(kFirst);
    // The started king's own trader is used here instead of m_trader, because the refusal has to
    // reach it through event handling.
    CAITraderMinister& trader = *King(kFirst).GetTraderMinister();
    auto refuse = [&] {
        CVQRecordEvent answer(_CVQEVT_DIPLOMATIC_EVENT_, AI(kSecond).GetID());
        // 21 is also the action that ComposeDeal's offers carry. The event is handled by kSecond,
        // yet the refusal is noted by the trader of kFirst, the country named as proposer.
        answer.SetI32(26, 21).SetI32(30, 1).SetI32(34, kFirst).SetI32(38, kSecond);
        AI(kSecond).HandleEvent(&answer);
    };
    refuse();
    ASSERT_EQ(trader.refusedPartners, (std::vector<QAVCountryValue>{{kSecond, 0}}));
    // PassOverRefused counts as well as answers: each call uses up one round, so it must be called
    // once per partner and round.
    for (int round = 0; round < 4; ++round) EXPECT_TRUE(trader.PassOverRefused(kSecond));
    refuse();  // a second refusal starts the count again
    EXPECT_EQ(trader.refusedPartners, (std::vector<QAVCountryValue>{{kSecond, 0}}));
    // The full number of rounds is true again. Had the count gone on from the 4 rounds above, the
    // answer would turn false 4 calls early.
    for (int round = 0; round < CAITraderMinister::kRefusalRounds; ++round)
        EXPECT_TRUE(trader.PassOverRefused(kSecond)) << round;
    // The call after the last round removes the entry and lets the partner be asked again.
    EXPECT_FALSE(trader.PassOverRefused(kSecond));
    EXPECT_TRUE(trader.refusedPartners.empty());
    EXPECT_FALSE(trader.PassOverRefused(kHuman)) << "never refused";
}

TEST_F(TraderTest, TheDealTakesWhatTheBudgetPaysAndTheNeedsKeepTheRest) {
    CVQCountry& partner = AI(kSecond);
    partner.resProduction[kOilR] = 10.0f;  // offers 9
    m_trader->needs[kOilR] = 5.0f;
    m_trader->needs[kMetalR] = -3.0f;  // the partner takes none: 0.6 x 3 = 1.8 to spend
    m_trader->ComposeDeal(kSecond, 1.0f);
    const auto sent = Diplomatic();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, 21);
    EXPECT_EQ(sent[0].actor, kFirst);
    EXPECT_EQ(sent[0].target, kSecond);
    // The deal is the smallest of the 5 wanted, the 9 offered and the 1.8 affordable, so 3.2 oil
    // is still wanted afterwards.
    EXPECT_NEAR(m_trader->needs[kOilR], 5.0f - 1.8f, 1e-4f);
    EXPECT_FLOAT_EQ(m_trader->needs[kMetalR], -3.0f) << "the partner lacks no metal";
    // Nothing to pay with: no offer.
    m_recorder.sent.clear();
    // Oil is still wanted and still on offer, so only the missing payment can explain why no offer
    // goes out.
    m_trader->needs[kMetalR] = 0.0f;
    m_trader->ComposeDeal(kSecond, 1.0f);
    EXPECT_TRUE(Diplomatic().empty());
}

// The money the offer adds is the price the partner asks for a lasting agreement: the partner,
// answering the offer as it arrives, accepts it, whatever the two think of each other and however
// little the partner keeps in stock.
TEST_F(TraderTest, ThePartnerAcceptsTheAgreementAsPricedForIt) {
    struct Case {
        const char* name;
        float relation;      // the proposer's toward the partner
        // A stock of 2 is less than twice the 1.8 asked, so a one-time sale would take more than
        // half of it. A lasting agreement draws on daily production and must not be priced that
        // way.
        float partnerStock;  // of the oil the partner gives
        bool allied;
    } const kCases[] = {
        {"no feelings", 0.0f, 100.0f, false},
        {"good relations", 100.0f, 100.0f, false},
        {"bad relations", -100.0f, 100.0f, false},
        {"allied", 0.0f, 100.0f, true},
        {"the partner's stock below twice the daily amount", 0.0f, 2.0f, false},
    };
    StartKing(kSecond);
    // The partner's start may send events of its own. Running them now keeps them out of the
    // single offer counted in each case.
    RunImmediate();  // the partner's own start
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CVQCountry& partner = AI(kSecond);
        partner.resProduction[kOilR] = 10.0f;  // offers 9
        *partner.StockOf(kOilR) = c.partnerStock;
        Own().GetRelation(kSecond).relation = c.relation;
        partner.GetRelation(kFirst).allied = c.allied ? 1 : 0;
        // ComposeDeal takes the agreed amount off the needs, so both are set again for each case.
        m_trader->needs[kOilR] = 5.0f;
        m_trader->needs[kMetalR] = -3.0f;  // 1.8 to spend: 1.8 oil asked
        m_recorder.sent.clear();
        m_trader->ComposeDeal(kSecond, 1.0f);
        RunImmediate();
        ASSERT_EQ(m_recorder.sent.size(), 1u);
        const CVQDiplomaticEventData offer = Diplomatic().at(0);
        EXPECT_EQ(offer.bytes[0], 1);
        // Event amounts are shifted by one against the resource indexes, so oil is at 1 and money
        // at 5. What the proposer receives is negative and what it pays is positive.
        EXPECT_NEAR(offer.amounts[1], -1.8f, 1e-4f) << "oil received";
        // Money paid for 1.8 oil a day (value 1): the partner's price factor is near 1, never the
        // refusal a one-time sale of more than half the stock would cost.
        EXPECT_GT(offer.amounts[5], 1.8f);
        // For 1.8 oil, the two limits allow a price factor above 1 and below about 2.2.
        EXPECT_LT(offer.amounts[5], 4.0f);

        // The recorded bytes of the offer are handed to the partner unchanged, so it judges the
        // very price the trader worked out.
        CVQRecordEvent arrived(_CVQEVT_DIPLOMATIC_EVENT_, partner.GetID(), std::span<const uint8_t>(m_recorder.sent[0].data));
        m_recorder.sent.clear();
        partner.HandleEvent(&arrived);
        const auto answers = Diplomatic();
        ASSERT_EQ(answers.size(), 1u);
        // The answer still names the proposer as actor, although the partner sends it. The status
        // is what tells it from the offer.
        EXPECT_EQ(answers[0].actor, kFirst);
        EXPECT_EQ(answers[0].status, 2) << "accepted";
    }
}

TEST_F(TraderTest, TheStartClearsEveryBlockThenBlocksWhatThePreferencesName) {
    std::fill(std::begin(Own().blocked_export), std::end(Own().blocked_export), 1.0f);
    std::fill(std::begin(Own().blocked_import), std::end(Own().blocked_import), 1.0f);
    // Metal's entry of 1 leads to an export block only: it adds a seventh export event, while the
    // imports stay at the six that clear them.
    Own().ai->trade.blocks[kMetalR] = 1;
    m_trader->SetOwner(nullptr);
    m_trader->Start();
    RunImmediate();
    const auto exports = Sent<CVQResourceBlockEventData>(_CVQEVT_REQUEST_RESOURCE_EXPORT_BLOCK_CHANGE_);
    const auto imports = Sent<CVQResourceBlockEventData>(_CVQEVT_REQUEST_RESOURCE_IMPORT_BLOCK_CHANGE_);
    ASSERT_EQ(exports.size(), 7u);
    ASSERT_EQ(imports.size(), 6u);
    EXPECT_EQ(exports[0].values[0], 0);
    EXPECT_EQ(exports[0].values[1], 1) << "each event carries the blocks as they stand";
    // By the sixth event all the export blocks are gone. The preferences are applied only after
    // that, or the clearing would wipe out the block they name.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(exports[5].values[k], 0);
    EXPECT_EQ(exports[6].values[kMetalR], 1);
    EXPECT_EQ(imports[5].values[5], 0);
    // The tick lies days ahead, so RunImmediate leaves it in the queue, where its date can be
    // read.
    const auto ticks = Queued(_CVQEVT_AI_TICK_, m_trader->GetID());
    ASSERT_EQ(ticks.size(), 1u);
    // Whole days, with odd hours dropped: 49 hours count as 2 days and pass, 47 count as 1 and
    // fail.
    const int days = (ticks[0]->GetDate().GetTotalHours() - GetCurrentDate().GetTotalHours()) / 24;
    EXPECT_GE(days, 2);
    EXPECT_LE(days, 4);
}

}  // namespace
