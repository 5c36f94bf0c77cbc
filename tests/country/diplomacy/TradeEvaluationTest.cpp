// The trade-deal evaluation and acceptance, the trade attitude and price factor, the war figures
// (war situation, enemy-held cores, commanded armies, victory points), the peace-offer tests and
// the divisions a trade hands over.
#include "CountryTestSupport.h"

#include "ai/Preferences.h"
#include "persistence/ScriptReader.h"
#include "country/CountryTagTable.h"
#include "core/GameClock.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "shell/GameMessages.h"

namespace {

constexpr int kTeProposer = 4;
constexpr int kTeEvaluator = 5;
constexpr int kTeThird = 6;

// The trade functions are called on the proposer with the evaluator's id, while the evaluator's
// stock, preferences and war state shape the answer. Both are computer countries, because human
// players follow other rules in several tests. TradeHandOverTest builds on the same setup.
class TradeEvaluationTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.Rules();
        // With every resource worth 1, the expected losses can be worked out from the amounts
        // alone.
        for (float& value : g_global->resourceValues) value = 1.0f;
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 0, 3, 1939));
        for (auto& row : g_ideologyMatrix) std::fill(std::begin(row), std::end(row), 4);
        m_world.MakeProvinces(8);
        proposer = &m_world.AddComputer(kTeProposer);
        evaluator = &m_world.AddComputer(kTeEvaluator);
        // A preferences object of its own lets a test change weights, embargoes and favours for
        // the evaluator alone.
        evaluator->ai = std::make_unique<CVQPreferences>();
        // The deals are sized around this stock: 40 oil is below half of it, 60 is above.
        evaluator->oil = 100.0f;
    }
    void TearDown() override {
        // Wars and peace offers are created with new and put in global lists, so they must not
        // reach the next test. The same goes for the acceptance switch, scheduled events and
        // posted messages.
        DeleteDiplomaticObjects();
        g_aiAlwaysAccepts = false;
        g_scheduler.RemoveAll();
        ClearPostedMessages();
        CGameClock::Stop();
    }

    // The government type through a matrix cell of the country's own.
    static void SetGovernment(CVQCountry& country, int row, int type) {
        // Row and column 0 together pick the matrix cell. Two countries that need different
        // governments must use different rows, or the second call overwrites the first.
        country.policy->democratic = row;
        country.policy->political_left = 0;
        g_ideologyMatrix[row][0] = type;
    }

    // Amounts are seen from the evaluator: positive is received by it, negative is asked of it.
    // The agreement flag is left alone, which makes the deal a one-time one.
    static CTradeDeal OneTime(float oil, float money = 0.0f) {
        CTradeDeal deal;
        deal.oil = oil;
        deal.money = money;
        return deal;
    }

    // Puts the war in the global list and marks it in both countries, since the rules read the
    // relation entries and the war summary as well as the war object. The tests don't delete the
    // returned pointer.
    CVQWar* NewWar(int attacker, int defender) {
        auto* war = new CVQWar();
        war->GetAttackers().GetMembers().AddTail(attacker);
        war->GetDefenders().GetMembers().AddTail(defender);
        war->GetAttackers().m_warSide = war->GetDefenders().m_warSide = true;
        g_global->wars.AddTail(war);
        // Runs twice with the roles swapped, so each side gets its own war flag. A country not in
        // play is skipped.
        for (auto [a, b] : {std::pair{attacker, defender}, std::pair{defender, attacker}})
            if (CVQCountry* country = GetCountry(a)) {
                country->GetRelation(b).war = 1;
                country->SetWarSummary(1);
            }
        return war;
    }

    CCountryWorld m_world;
    CVQCountry* proposer = nullptr;
    CVQCountry* evaluator = nullptr;
};

TEST_F(TradeEvaluationTest, AOneTimeDealIsPricedByWhatTheEvaluatorGivesUp) {
    // 40 oil asked: (4 x 0.01 + 1) x 40, doubled without a surplus, x the price factor 1.25.
    struct Case {
        const char* name;
        float oil, money;
        bool atWar;
        float loss;
        int chance;
    };
    // 40 oil costs 41.6 x 2 x 1.25 = 104, and 104 money brings that to 0. At war the weight 3 also
    // enters the bracket: (4 x 0.03 + 1) x 120 = 134.4, and x 2 x 1.25 gives 336, more than three
    // times 104. Above half the stock the loss is a fixed huge value from which the million in
    // money is not taken off. A negative loss is a gain.
    const Case cases[] = {
        {"40 oil for nothing", -40.0f, 0.0f, false, 104.0f, 0},
        {"paid in full", -40.0f, 104.0f, false, 0.0f, 100},
        {"at war oil counts three times", -40.0f, 0.0f, true, 336.0f, 0},
        {"more than half the stock", -60.0f, 1000000.0f, false, 4294967296.0f, 0},
        {"oil received without a shortage", 30.0f, 0.0f, false, -20.0f, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The summary alone puts the evaluator at war for the pricing; no war object is needed.
        evaluator->SetWarSummary(c.atWar ? 1 : 0);
        const CTradeDeal deal = OneTime(c.oil, c.money);
        EXPECT_FLOAT_EQ(proposer->EvaluateTradeDeal(kTeEvaluator, deal), c.loss);
        EXPECT_EQ(proposer->GetTradeDealAcceptChance(kTeEvaluator, deal), c.chance);
    }
    EXPECT_EQ(proposer->GetTradeDealAcceptChance(99, OneTime(10.0f)), 0) << "no evaluator";
}

TEST_F(TradeEvaluationTest, AZeroMoneyWeightFallsBackToTheRulesValue) {
    // The loss of 104 is divided by the value of money. With the evaluator's own weight at 0, the
    // rules' 2 is used instead, giving 104 / 2 = 52.
    evaluator->ai->trade.weights[kResourceMoney] = 0.0f;
    g_global->resourceValues[kResourceMoney] = 2.0f;
    EXPECT_FLOAT_EQ(proposer->EvaluateTradeDeal(kTeEvaluator, OneTime(-40.0f)), 52.0f);
}

TEST_F(TradeEvaluationTest, ComputerOverlordAndPuppetAgreeOnAnyAgreement) {
    CTradeDeal deal = OneTime(-40.0f);
    deal.agreement = true;
    // The deal takes oil for nothing, so its price alone earns no chance. The 100 further down
    // therefore comes from the overlord or from the switch.
    EXPECT_EQ(proposer->GetTradeDealAcceptChance(kTeEvaluator, deal), 0);
    evaluator->overlord = kTeProposer;
    EXPECT_EQ(proposer->GetTradeDealAcceptChance(kTeEvaluator, deal), 100);
    deal.agreement = false;
    EXPECT_EQ(proposer->GetTradeDealAcceptChance(kTeEvaluator, deal), 0) << "only agreements";
    // The puppet tie has to go first, so that the switch is tested by itself.
    evaluator->overlord = 0;
    g_aiAlwaysAccepts = true;
    EXPECT_EQ(proposer->GetTradeDealAcceptChance(kTeEvaluator, deal), 0) << "the switch serves human proposers";
    CVQCountry& human = m_world.AddCountry(kTeThird, 1);
    EXPECT_EQ(human.GetTradeDealAcceptChance(kTeEvaluator, deal), 100);
}

TEST_F(TradeEvaluationTest, AgreementAmountsWeighTheEvaluatorsSurplusAndShortage) {
    // Without income every amount is outside the surplus: given x 4, received x 0.6.
    CTradeDeal deal;
    deal.agreement = true;
    deal.oil = -10.0f;
    // 10 oil x 4 = 40, and the price factor 1.25 makes it 50.
    EXPECT_FLOAT_EQ(proposer->EvaluateTradeDeal(kTeEvaluator, deal), 40.0f * (0.25f + 1.0f));
    // Turns the same deal from giving to receiving. The result falls below zero, and the price
    // factor does not scale a gain.
    deal.oil = 10.0f;
    deal.supplies = 10.0f;
    // 10 x 0.6, and supplies at half their weight.
    EXPECT_FLOAT_EQ(proposer->EvaluateTradeDeal(kTeEvaluator, deal), -(6.0f + 3.0f));
}

TEST_F(TradeEvaluationTest, TradeAttitudeByRelationGovernmentAndBelligerence) {
    // Different rows and different types keep the two governments apart, as the row with a human
    // partner needs.
    SetGovernment(*proposer, 1, 1);
    SetGovernment(*evaluator, 2, 5);
    struct Case {
        const char* name;
        float relation;
        bool allied, agreement, human;
        float belligerence;
        float attitude;
    };
    // An alliance adds 0.5. Belligerence 150 takes off its maximum of 2, so 0.5 becomes -1.5. In
    // the last row 200 / 100 + 0.5 = 2.5 is cut to 2.
    const Case cases[] = {
        {"relation / 100", 50.0f, false, false, false, 0.0f, 0.5f},
        {"allied", 50.0f, true, false, false, 0.0f, 1.0f},
        {"agreement between computers", 50.0f, false, true, false, 0.0f, 0.1f},
        {"agreement with a human, governments apart", 50.0f, false, true, true, 0.0f, -0.2f},
        {"belligerence, at most 2", 50.0f, false, false, false, 150.0f, -1.5f},
        {"at most 2", 200.0f, true, false, false, 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        proposer->GetRelation(kTeEvaluator).relation = c.relation;
        // The relation value is set in the proposer's entry but the alliance in the evaluator's,
        // so the attitude draws on both directions.
        evaluator->GetRelation(kTeProposer).allied = c.allied ? 1 : 0;
        g_humanPlayerFlags[kTeEvaluator] = c.human ? 2 : 0;
        proposer->belligerence = c.belligerence;
        EXPECT_FLOAT_EQ(proposer->GetTradeAttitude(kTeEvaluator, c.agreement), c.attitude);
    }
    // TearDown does not clear this global flag, so the test puts it back itself.
    g_humanPlayerFlags[kTeEvaluator] = 0;
    EXPECT_FLOAT_EQ(proposer->GetTradeAttitude(99, false), 0.0f);
}

TEST_F(TradeEvaluationTest, PriceFactorRisesUnderEmbargoAndFallsForFavouredPartners) {
    // t = 0: g = e / (p / 100 + 1) x 0.25 + 1.
    EXPECT_FLOAT_EQ(proposer->RateTradeDealSide(kTeEvaluator, false, false), 1.25f);
    evaluator->ai->trade.embargo.push_back(kTeProposer);
    // An embargo makes e 20: 20 x 0.25 + 1 = 6.
    EXPECT_FLOAT_EQ(proposer->RateTradeDealSide(kTeEvaluator, false, false), 6.0f);
    evaluator->ai->trade.embargo.clear();
    evaluator->ai->trade.favored.push_back({kTeProposer, 100});
    // A favour of 100 halves the term: 1 / (100 / 100 + 1) x 0.25 + 1 = 1.125.
    EXPECT_FLOAT_EQ(proposer->RateTradeDealSide(kTeEvaluator, false, false), 1.125f);
    // A good attitude lowers the price by a sixth of t x g; a bad one with extras raises it by 4.
    evaluator->ai->trade.favored.clear();
    proposer->GetRelation(kTeEvaluator).relation = 60.0f;
    // Relation 60 gives t = 0.6: 1.25 - 0.125 = 1.125.
    EXPECT_FLOAT_EQ(proposer->RateTradeDealSide(kTeEvaluator, false, true), 1.25f - 0.6f * 1.25f / 6.0f);
    proposer->GetRelation(kTeEvaluator).relation = -60.0f;
    // The same distance below zero weighs far more: 1.25 + 3 = 4.25.
    EXPECT_FLOAT_EQ(proposer->RateTradeDealSide(kTeEvaluator, false, true), 1.25f + 0.6f * 1.25f * 4.0f);
}

// The trade block of a country's AI file is what the evaluation reads: its embargo, its favoured
// partners and its resource weights.
TEST_F(TradeEvaluationTest, TheTradeBlockOfAnAIFileReachesTheEvaluation) {
    const std::string proposerTag = CountryTagFromId(kTeProposer);
    // A new reader is used for each block, but the blocks go into the same preferences object, so
    // their effects add up over the test.
    const auto readTrade = [&](const std::string& block) {
        CScriptReader file;
        file.OpenText("trade = { " + block + " }", "own.ai");
        evaluator->ai->Read(file);
    };
    readTrade("embargo = { " + proposerTag + " }");
    EXPECT_FLOAT_EQ(proposer->RateTradeDealSide(kTeEvaluator, false, false), 6.0f);
    // A later block sets only the keys it holds: the embargo stays, the favour halves its weight.
    readTrade("favored = { " + proposerTag + " = 100 }");
    // Embargo and favour together: 20 / (100 / 100 + 1) x 0.25 + 1 = 3.5. Had the second block
    // dropped the embargo, the result would be 1.125.
    EXPECT_FLOAT_EQ(proposer->RateTradeDealSide(kTeEvaluator, false, false), 3.5f);
    readTrade("oil = 3");
    EXPECT_FLOAT_EQ(evaluator->GetResourceWeight(kResourceOil), 3.0f);
}

TEST_F(TradeEvaluationTest, TechnologyTermsAndTheirSharingRules) {
    CTradeDeal deal;
    // The deal holds no amounts, so the loss comes from this one technology.
    deal.items[3][0] = 1010;  // a technology the evaluator gives
    // 5000 x the price factor 1.25 (a neutral attitude leaves it as it is).
    EXPECT_FLOAT_EQ(proposer->EvaluateTradeDeal(kTeEvaluator, deal), 6250.0f);
    evaluator->ai->techSharing.embargo.push_back(kTeProposer);
    evaluator->ai->techSharing.notShared.push_back(1010);
    // The embargo and the unshared technology together add 20,000,000 to the base of 5000 before
    // the price factor.
    EXPECT_FLOAT_EQ(proposer->EvaluateTradeDeal(kTeEvaluator, deal), 20005000.0f * 1.25f);
    // Both lists still name the proposer and the technology; the overlord tie overrides them.
    evaluator->overlord = kTeProposer;
    EXPECT_FLOAT_EQ(proposer->EvaluateTradeDeal(kTeEvaluator, deal), 6250.0f) << "the overlord is given it";
}

TEST_F(TradeEvaluationTest, CopyTakesTheWholeDeal) {
    CTradeDeal deal;
    // Each amount gets a different number, in the order in which the array below reads them. A
    // field that is left out or swapped with another then shows up as a wrong value.
    deal.supplies = 1.0f;
    deal.oil = 2.0f;
    deal.energy = 3.0f;
    deal.rare_materials = 4.0f;
    deal.metal = 5.0f;
    deal.money = 6.0f;
    deal.transport = 7.0f;
    deal.escort = 8.0f;
    deal.ic = 9.0f;
    deal.manpower = 10.0f;
    deal.agreement = true;
    // Two cells far apart show that the item table is copied beyond its first entry.
    deal.items[7][4] = 42;
    deal.items[0][0] = 3;
    CTradeDeal copy;
    copy.CopyFrom(deal);
    const float amounts[] = {copy.supplies, copy.oil, copy.energy, copy.rare_materials, copy.metal,
                             copy.money,    copy.transport, copy.escort, copy.ic, copy.manpower};
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(amounts[i], static_cast<float>(i + 1));
    EXPECT_TRUE(copy.agreement);
    EXPECT_EQ(copy.items[7][4], 42);
    EXPECT_EQ(copy.items[0][0], 3);
}

TEST_F(TradeEvaluationTest, WarSituationFromCapitalStrengthAndRebels) {
    for (int id : {1, 2, 3, 4}) {
        m_world.Province(id).AssignOwner(evaluator);
        m_world.Province(id).AssignController(evaluator);
    }
    evaluator->capital = 1;
    EXPECT_EQ(evaluator->RateWarSituation(), 100) << "at peace with its capital";
    CVQCountry& rebels = m_world.AddCountry(kRebelCountry);
    // Assigning a new owner also takes the province from the evaluator. It keeps three against the
    // rebels' one: 1 - 1/3 gives 67.
    m_world.Province(4).AssignOwner(&rebels);
    EXPECT_EQ(evaluator->RateWarSituation(), 67) << "one of three owned provinces is the rebels'";
    // Two provinces are left against the rebels' one, which gives 50, and the lost capital costs
    // the other 50.
    m_world.Province(1).AssignOwner(proposer);
    EXPECT_EQ(evaluator->RateWarSituation(), 0) << "50 - 50: half its provinces are the rebels'";
    m_world.Province(1).AssignOwner(evaluator);
    // With the capital and province 4 returned, the values below depend on the war alone.
    m_world.Province(4).AssignOwner(evaluator);
    NewWar(kTeProposer, kTeEvaluator);
    proposer->landStrength = 40.0f;
    evaluator->landStrength = 5.0f;
    // (5 + 10) / (40 / 5 + 10), no border: 0.8333.
    EXPECT_EQ(evaluator->RateWarSituation(), 83);
    // Without the division by 5 the ratio is (5 + 10) / (40 + 10) = 0.30, which is raised to the
    // floor of 0.34.
    evaluator->neighbours[kTeProposer] = true;
    EXPECT_EQ(evaluator->RateWarSituation(), 34) << "a bordering enemy counts in full; at least 0.34";
    // Owning nothing gives 0 even during the war, so the floor of 0.34 does not apply here.
    evaluator->ownedprovinces.clear();
    EXPECT_EQ(evaluator->RateWarSituation(), 0) << "nothing owned";
}

TEST_F(TradeEvaluationTest, EnemyOwnedCoresInTheHomeArea) {
    // Cores 1-2-3 joined to the capital 1, industry 4, 2 and 2; core 5 in an area of its own.
    for (int id = 1; id < 3; ++id) m_world.Map().Link(id, id + 1);
    // Indexed by province id, so entry 0 is a filler. Province 4 is not a core.
    const float industry[] = {0.0f, 4.0f, 2.0f, 2.0f, 0.0f, 10.0f};
    for (int id : {1, 2, 3, 5}) {
        CProvince& p = m_world.Province(id);
        p.AssignOwner(evaluator);
        p.AssignController(evaluator);
        p.AddBuilding(kBuildingTypeIndustry, industry[id]);
        // Cores are kept in a list apart from ownership, so a core stays a core after its owner
        // changes.
        evaluator->nationalprovinces.push_back(id);
    }
    // The areas come from the links, so the links have to be made first.
    m_world.BuildLandAreas();
    evaluator->capital = 1;
    EXPECT_FLOAT_EQ(evaluator->GetEnemyOwnedCoreShare(), 0.0f) << "at peace";
    NewWar(kTeProposer, kTeEvaluator);
    struct Case {
        const char* name;
        int province, owner;
        float share;
    };
    // The rows build on each other, as lost provinces are not given back. Core 3 leaves 6 of 8
    // industry. Core 5 changes nothing in spite of its industry of 10. Losing the capital leaves 2
    // of 8 and adds 0.1: 0.85.
    const Case cases[] = {
        {"all its own", 0, 0, 0.0f},
        {"a core owned by the enemy, held", 3, kTeProposer, 1.0f - 6.0f / 8.0f},
        {"the separate area does not count", 5, kTeProposer, 1.0f - 6.0f / 8.0f},
        {"the capital lost to the enemy", 1, kTeProposer, 1.0f - 2.0f / 8.0f + 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Province 0 marks the row that changes nothing.
        if (c.province) m_world.Province(c.province).AssignOwner(GetCountry(c.owner));
        EXPECT_FLOAT_EQ(evaluator->GetEnemyOwnedCoreShare(), c.share);
    }
    // Core 3 now belongs to a country at peace, so its industry of 2 leaves the total: 1 - 2/6 +
    // 0.1 is about 0.767.
    m_world.Province(3).AssignOwner(&m_world.AddCountry(kTeThird));
    EXPECT_FLOAT_EQ(evaluator->GetEnemyOwnedCoreShare(), 1.0f - 2.0f / 6.0f + 0.1f) << "a country at peace: left out";
    // TearDown does not remove the areas, so the test that built them does.
    DestroyAllAreas();
}

TEST_F(TradeEvaluationTest, ArmiesOfOthersThatTheCountryCommands) {
    CVQUnit* lent = proposer->AdoptUnit(MakeUnit(kUnitLand, kTeProposer));
    lent->AssignNewID();
    // The proposer still owns the unit; the controller field alone puts it under the evaluator's
    // command.
    lent->m_controller = kTeEvaluator;
    CVQUnit* fleet = proposer->AdoptUnit(MakeUnit(kUnitNaval, kTeProposer));
    fleet->AssignNewID();
    fleet->m_controller = kTeEvaluator;
    CVQUnit* own = proposer->AdoptUnit(MakeUnit(kUnitLand, kTeProposer));
    own->AssignNewID();
    CList<CVQUnit*> list;
    evaluator->CollectControlledArmies(list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetHead(), lent) << "armies only, and only those it commands";
    // Emptied before each new call, so that every count covers one call.
    list.RemoveAll();
    proposer->GetRelation(kTeEvaluator).war = 1;
    evaluator->CollectControlledArmies(list);
    EXPECT_EQ(list.GetCount(), 0) << "not from a country at war with it";
    // The war flag is still set, so this shows that the pact outweighs it.
    proposer->GetRelation(kTeEvaluator).nonAggression = 1;
    evaluator->CollectControlledArmies(list);
    EXPECT_EQ(list.GetCount(), 1) << "unless a pact holds";
}

TEST_F(TradeEvaluationTest, VictoryPointsOfOwnedProvincesAndExtras) {
    m_world.Province(1).points = 3;
    m_world.Province(2).points = 4;
    m_world.Province(3).points = 100;
    for (int id : {1, 2}) m_world.Province(id).AssignOwner(evaluator);
    // 3 + 4 + 2.7 = 9.7 comes out as 9: the fraction is dropped, not rounded. Province 3 has no
    // owner here, and its 100 points don't count.
    evaluator->victoryPoints = 2.7f;
    EXPECT_FLOAT_EQ(evaluator->GetVictoryPoints(), 9.0f);
}

TEST_F(TradeEvaluationTest, PeaceMayBeOfferedOnlyInAWarWithoutAPendingOffer) {
    EXPECT_FALSE(evaluator->CanOfferPeaceTo(kTeProposer)) << "not at war";
    CVQWar* war = NewWar(kTeProposer, kTeEvaluator);
    EXPECT_TRUE(evaluator->CanOfferPeaceTo(kTeProposer));
    EXPECT_FALSE(evaluator->CanOfferPeaceTo(0));
    // The global list takes the offer, while the test keeps the pointer and rewrites the same
    // offer for the later cases.
    auto* offer = new CVQPeaceOffer;
    offer->m_war = war->GetID();
    offer->m_from = kTeProposer;
    offer->m_to = kTeEvaluator;
    g_global->peaceOffers.AddTail(offer);
    EXPECT_FALSE(evaluator->CanOfferPeaceTo(kTeProposer)) << "an offer between the leaders";
    EXPECT_TRUE(evaluator->IsPeaceOfferPending(kTeProposer, 0, nullptr, nullptr, war->GetID()))
        << "asked about another country";
    // An id that is not this war's shows that offers are matched by war and not by the two
    // countries alone.
    offer->m_war = CVQID(kIdTypeFirstDynamic, 99999);
    EXPECT_TRUE(evaluator->CanOfferPeaceTo(kTeProposer)) << "an offer of another war";
    // Without a second country, a separate offer of a side member to the other leader counts.
    m_world.AddCountry(kTeThird);
    // The third country joins behind the evaluator, which stays the leader of the defenders.
    war->GetDefenders().GetMembers().AddTail(kTeThird);
    offer->m_war = war->GetID();
    offer->m_from = kTeThird;
    offer->m_to = kTeProposer;
    offer->m_separateFrom = true;
    EXPECT_TRUE(evaluator->CanOfferPeaceTo(kTeProposer)) << "the leaders have no offer";
    // With both sides passed in, the separate offer from the third country is found, though the
    // check between the leaders just above did not count it.
    EXPECT_TRUE(evaluator->IsPeaceOfferPending(kTeEvaluator, 0, &war->GetDefenders(), &war->GetAttackers(),
                                               war->GetID()));
}

// ---- The divisions a trade hands over ---------------------------------------------------------

class TradeHandOverTest : public TradeEvaluationTest {
protected:
    // An accepted one-off trade answered by the evaluator, with a division of each side.
    void Trade(const CDivision* fromProposer, const CDivision* fromEvaluator) {
        CVQRecordEvent trade(_CVQEVT_DIPLOMATIC_EVENT_, evaluator->GetID());
        // Fields are set by number: 34 holds the proposer and 38 the evaluator. The event is given
        // directly to the evaluator, without passing through the scheduler.
        trade.SetI32(26, 18).SetI32(30, 2).SetI32(34, kTeProposer).SetI32(38, kTeEvaluator);
        if (fromProposer)
            trade.SetI32(134, fromProposer->GetID().id).SetI32(154, fromProposer->GetID().type);
        // A null division leaves its fields unset, so that side hands nothing over.
        if (fromEvaluator)
            trade.SetI32(174, fromEvaluator->GetID().id).SetI32(194, fromEvaluator->GetID().type);
        evaluator->HandleEvent(&trade);
    }
    // Compares addresses in the country's own list of divisions, which is separate from the
    // divisions held by its units.
    static bool InPool(const CVQCountry& country, const CDivision* division) {
        for (const auto& held : country.divisions)
            if (held.get() == division) return true;
        return false;
    }
};

TEST_F(TradeHandOverTest, TradedDivisionsJoinTheTakersPoolAsNew) {
    // The same 20 returns below as the days until a traded division is ready.
    g_global->miscEconomy[33] = 20.0f;
    auto land = std::make_unique<CLandDivisionTemplate>();
    land->kind = kUnitLand;
    land->manpower = 2.0f;
    // The model sits at index 0, the type used for the divisions below, and gives them their
    // manpower of 2.
    g_global->divisionModels[0].push_back(std::move(land));
    CVQUnit* army = proposer->AdoptUnit(MakeUnit(kUnitLand, kTeProposer));
    army->AssignNewID();
    CDivision* given = army->AddDivision(0, "given");
    // A second division keeps the army from being emptied, in contrast to the lone unit of the
    // other side.
    army->AddDivision(0, "kept");
    // Strength and organisation start above what the trade leaves, so the reset can be seen.
    // Strength 50 also sets the refund to the giver: 2 x 0.5 = 1 manpower.
    given->m_strength = 50.0f;
    given->m_organisation = 30.0f;
    CVQUnit* lone = evaluator->AdoptUnit(MakeUnit(kUnitLand, kTeEvaluator));
    lone->AssignNewID();
    CDivision* returned = lone->AddDivision(0, "returned");
    // Saved now because the unit is gone at the end of the test and can then be looked up by id
    // alone.
    const CVQID loneId = lone->GetID();
    const float manpower = proposer->manpower;
    Trade(given, returned);
    ASSERT_TRUE(InPool(*evaluator, given));
    EXPECT_EQ(army->m_divisions.size(), 1u);
    EXPECT_EQ(given->m_country, kTeEvaluator);
    EXPECT_EQ(given->m_location, 0);
    EXPECT_FLOAT_EQ(given->m_organisation, 0.0f);
    EXPECT_FLOAT_EQ(given->m_strength, 0.01f * given->m_maxStrength) << "a land division starts nearly empty";
    CGameDate ready = GetCurrentDate();
    ready.AddDays(20);
    EXPECT_EQ(given->m_date.GetTotalHours(), ready.GetTotalHours());
    EXPECT_FLOAT_EQ(proposer->manpower, manpower + 2.0f * 0.5f) << "the manpower of its half strength back";
    // The second half of the trade runs the other way, through the same event.
    ASSERT_TRUE(InPool(*proposer, returned));
    EXPECT_EQ(returned->m_country, kTeProposer);
    EXPECT_FALSE(evaluator->GetUnitList().Contains(lone)) << "the emptied unit goes";
    // The unit has left the list and is marked, but the object still exists until the scheduler
    // runs, so it can be read here and not after RunAllDue.
    EXPECT_TRUE(lone->m_deleted);
    EXPECT_TRUE(proposer->GetUnitList().Contains(army)) << "a unit that keeps a division stays";
    g_scheduler.RunAllDue();
    EXPECT_EQ(CVQUnit::Find(loneId), nullptr);
}

TEST_F(TradeHandOverTest, ADivisionTheGiverDoesNotHoldStays) {
    // The army belongs to the third country, while the trade names the proposer as the giver.
    CVQUnit* army = m_world.AddCountry(kTeThird).AdoptUnit(MakeUnit(kUnitLand, kTeThird));
    army->AssignNewID();
    CDivision* foreign = army->AddDivision(0, "someone else's");
    Trade(foreign, nullptr);
    EXPECT_FALSE(InPool(*evaluator, foreign));
    EXPECT_EQ(army->m_divisions.size(), 1u);
    // The division had no country set when it was added, so 0 means that the trade did not write
    // to it.
    EXPECT_EQ(foreign->m_country, 0) << "untouched";
}

}  // namespace
