// The foreign minister's peace: when the war score counts as losing, even or winning, what a
// demand asks for, the order of the province candidates, and the answers to offers (a predefined
// alliance, repeated offers, the waiting rule).
#include "ForeignPeaceWorld.h"

#include "events/EventBytes.h"
#include "events/RecordEvents.h"
#include "events/servers/ServerEvents.h"

#include <set>

namespace {

using namespace ai_world;

class ForeignPeaceTest : public CForeignPeaceWorldTest {
protected:
    // What ConsiderPeace sent over many draws of the computer players' generator.
    struct SPeaceTally {
        int calls = 0, sent = 0, demanding = 0, answeredTrue = 0;
    };
    SPeaceTally ConsiderManyTimes(int draws) {
        SPeaceTally tally;
        for (int seed = 1; seed <= draws; ++seed) {
            GetAIRandom().Seed(static_cast<uint32_t>(seed));
            m_recorder.sent.clear();
            ++tally.calls;
            if (Minister().ConsiderPeace(kSecond)) ++tally.answeredTrue;
            for (const auto& request : PeaceRequests()) {
                ++tally.sent;
                if (request.thirdSwitch) ++tally.demanding;
            }
        }
        return tally;
    }
    // How many of the draws accept the offer.
    int AcceptManyTimes(const CVQPeaceOffer& offer, int draws) {
        int accepted = 0;
        for (int seed = 1; seed <= draws; ++seed) {
            GetAIRandom().Seed(static_cast<uint32_t>(seed));
            if (Minister().AnswerPeaceOffer(kSecond, offer.GetID())) ++accepted;
        }
        return accepted;
    }
};

// -9 and 9 wait for the war to age 6 to 9 months; -10 is losing (concessions), 10 winning.
TEST_F(ForeignPeaceTest, WarScoreBoundsSplitLosingEvenAndWinning) {
    SetWarSituation(34);
    struct Case {
        int score;
        bool anySent;
        bool demanding;
    };
    const Case cases[] = {{-10, true, false}, {-9, false, false}, {9, false, false}, {10, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        SetWarScore(c.score);
        const SPeaceTally tally = ConsiderManyTimes(40);
        EXPECT_EQ(tally.sent, tally.answeredTrue);
        if (!c.anySent) {
            EXPECT_EQ(tally.sent, 0);
            continue;
        }
        EXPECT_GT(tally.sent, 0);
        EXPECT_LT(tally.sent, tally.calls);
        EXPECT_EQ(tally.demanding, c.demanding ? tally.sent : 0);
    }
    // Once the war is older than nine months the even scores may end in an offer too.
    StartWarMonthsAgo(10);
    SetWarScore(9);
    EXPECT_GT(ConsiderManyTimes(40).sent, 0);
}

TEST_F(ForeignPeaceTest, PeaceIsMadeBetweenWarLeadersOnly) {
    SetWarSituation(34);
    SetWarScore(10);
    m_war->GetAttackers().GetMembers().AddHead(kHuman);  // the third country leads our side
    EXPECT_EQ(ConsiderManyTimes(20).sent, 0);
}

TEST_F(ForeignPeaceTest, PredefinedAllianceOffersNoConcessionsAndNeverAccepts) {
    CAxis axis;
    axis.GetMembers().AddTail(kFirst);
    Own().alliance = &axis;
    SetWarSituation(34);
    SetWarScore(-40);
    EXPECT_EQ(ConsiderManyTimes(40).sent, 0);

    StartWarMonthsAgo(12);
    SetWarScore(0);
    CVQPeaceOffer& offer = AddOffer(0, false);
    Minister().lastOwnPeaceTarget = kSecond;  // would make acceptance certain
    Minister().lastOwnPeaceValue = 0.0f;
    EXPECT_EQ(AcceptManyTimes(offer, 20), 0);
    Own().alliance = nullptr;
    EXPECT_EQ(AcceptManyTimes(offer, 20), 20);
}

// With a negative score the demand is 1 to 3 points of provinces worth one point each.
TEST_F(ForeignPeaceTest, NegativeScoreDemandsOneToThreePoints) {
    SetWarSituation(34);
    SetWarScore(-30);
    Enemy().capital = 0;  // all three of its provinces may be asked for
    std::set<int> totals;
    for (int seed = 1; seed <= 30; ++seed) {
        GetAIRandom().Seed(static_cast<uint32_t>(seed));
        m_recorder.sent.clear();
        ASSERT_TRUE(Minister().OfferPeaceTerms(kSecond, false));
        const auto requests = PeaceRequests();
        ASSERT_EQ(requests.size(), 1u);
        const CVQCreatePeaceOfferEventData& r = requests[0];
        EXPECT_EQ(r.thirdSwitch, 1);
        EXPECT_EQ(r.termSwitches[1] + r.termSwitches[2] + r.termSwitches[3], 0);  // no term at 1 to 3 points
        EXPECT_EQ(static_cast<size_t>(r.termValues[0]), r.pairs.size());
        totals.insert(r.termValues[0]);
        EXPECT_EQ(Minister().lastOwnPeaceTarget, kSecond);
        EXPECT_TRUE(Minister().lastOwnPeaceDemanding);
        EXPECT_EQ(Minister().lastOwnPeaceValue, static_cast<float>(r.termValues[0]));
        // Each asked province goes to the first country, the nearest first.
        for (const SValuePair& pair : r.pairs) EXPECT_EQ(pair.second, kFirst);
        if (!r.pairs.empty()) {
            EXPECT_EQ(r.pairs[0].first, 5);
        }
    }
    EXPECT_EQ(totals, (std::set<int>{1, 2, 3}));
}

TEST_F(ForeignPeaceTest, PlainOfferAndAnnexableEnemy) {
    SetWarScore(20);
    ASSERT_TRUE(Minister().OfferPeaceTerms(kSecond, true));
    auto requests = PeaceRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].pairs.empty());
    EXPECT_EQ(requests[0].termValues[0], 0);
    EXPECT_EQ(requests[0].value, 20);  // the war score travels with the offer
    EXPECT_EQ(Minister().lastOwnPeaceTarget, 0);

    // The enemy's capital is ours and its land is worth no points: annexation, not an offer.
    m_recorder.sent.clear();
    Place(5, kFirst, kSecond);
    Own().GetDiplomacy().relations[kSecond].war = 1;
    ASSERT_TRUE(Own().CanAnnexByConquest(kSecond));
    EXPECT_TRUE(Minister().OfferPeaceTerms(kSecond, false));
    EXPECT_TRUE(PeaceRequests().empty());
}

// A large demand may make the enemy a puppet, never a bordering one nor one whose capital is
// one of our national provinces (no term at all for that one).
TEST_F(ForeignPeaceTest, PuppetTermSparesNeighboursAndOurOwnCapital) {
    SetWarScore(90);
    struct Case {
        const char* name;
        bool borders, capitalIsOurs;
        bool puppetSeen;
    };
    for (const Case& c : {Case{"far enemy", false, false, true}, Case{"neighbour", true, false, false},
                          Case{"our capital", false, true, false}}) {
        SCOPED_TRACE(c.name);
        Own().neighbours[kSecond] = c.borders;
        Own().nationalprovinces = c.capitalIsOurs ? std::vector<int>{1, 2, 3, 4, 5} : std::vector<int>{1, 2, 3, 4};
        m_recorder.sent.clear();
        int puppets = 0, terms = 0;
        for (int seed = 1; seed <= 30; ++seed) {
            GetAIRandom().Seed(static_cast<uint32_t>(seed));
            ASSERT_TRUE(Minister().OfferPeaceTerms(kSecond, false));
        }
        for (const CVQCreatePeaceOfferEventData& r : PeaceRequests()) {
            puppets += r.termSwitches[1];
            terms += r.termSwitches[1] + r.termSwitches[2] + r.termSwitches[3];
        }
        EXPECT_EQ(puppets > 0, c.puppetSeen);
        if (c.capitalIsOurs) {
            EXPECT_EQ(terms, 0);
        }
    }
}

// Candidates come in descending score, equal scores in arrival order, and only provinces that
// touch the receiver's land (or land already taken) in the first pass.
TEST_F(ForeignPeaceTest, TransferCandidatesOrderAndNeighbourRule) {
    CList<int> provinces;
    for (int id : {5, 6, 7}) provinces.AddTail(id);
    CList<int> taken;
    auto ids = [](CList<CAITransferedProvince*>* list) {
        std::vector<int> out;
        for (auto it = list->Begin(); it.IsValid();) out.push_back(it.Next().Get()->province);
        list->DeleteAll();
        delete list;
        return out;
    };
    EXPECT_EQ(ids(Minister().CollectTransferCandidates(kFirst, provinces, taken, false, false)), std::vector<int>{5});
    taken.AddTail(5);
    taken.AddTail(6);
    EXPECT_EQ(ids(Minister().CollectTransferCandidates(kFirst, provinces, taken, false, false)),
              (std::vector<int>{5, 6, 7}));
    (*m_map)[7].oil = 30.0f;
    Own().ai->target.push_back({6, 100});
    EXPECT_EQ(ids(Minister().CollectTransferCandidates(kFirst, provinces, taken, false, false)),
              (std::vector<int>{6, 7, 5}));
}

// Repeating: the enemy's plain answer to our last plain offer, its demand of at most what we
// offered, or its gift of at least what we demanded is accepted whatever the draw.
TEST_F(ForeignPeaceTest, RepeatedOffersAreAlwaysAccepted) {
    StartWarMonthsAgo(12);
    SetWarScore(0);
    struct Case {
        const char* name;
        int total;
        bool demanding;
        float lastValue;
        bool lastDemanding;
    };
    const Case cases[] = {{"plain after plain", 0, false, 0.0f, false},
                          {"demand within what we offered", 3, true, 3.0f, false},
                          {"gift of what we demanded", 1, false, 1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQPeaceOffer& offer = AddOffer(c.total, c.demanding);
        offer.m_provinces = {5};
        offer.m_newOwners = {kFirst};
        if (c.total == 0) offer.m_provinces.clear(), offer.m_newOwners.clear();
        Minister().lastOwnPeaceTarget = kHuman;  // another country's memory: no repeat
        EXPECT_LT(AcceptManyTimes(offer, 40), 40);
        Minister().lastOwnPeaceTarget = kSecond;
        Minister().lastOwnPeaceValue = c.lastValue;
        Minister().lastOwnPeaceDemanding = c.lastDemanding;
        EXPECT_EQ(AcceptManyTimes(offer, 40), 40);
        EXPECT_EQ(Minister().lastReceivedPeaceSender, kSecond);
        EXPECT_EQ(Minister().lastReceivedPeaceValue, static_cast<float>(c.total));
        EXPECT_EQ(Minister().lastReceivedPeaceDemanding, c.demanding);
    }
}

TEST_F(ForeignPeaceTest, AnswerRefusals) {
    Enemy().landStrength = 1.0f;
    StartWarMonthsAgo(12);
    SetWarScore(0);
    CVQPeaceOffer& offer = AddOffer(0, false);
    Minister().lastOwnPeaceTarget = kSecond;
    Minister().lastOwnPeaceValue = 0.0f;
    ASSERT_EQ(AcceptManyTimes(offer, 5), 5);

    EXPECT_FALSE(Minister().AnswerPeaceOffer(kSecond, CVQID(kIdTypeFirstDynamic, 9999)));  // no such offer
    Own().ai->ferocity = true;
    EXPECT_EQ(AcceptManyTimes(offer, 5), 0);
    Own().ai->ferocity = false;
    Place(5, kSecond, kFirst);  // the enemy lost its capital
    EXPECT_EQ(AcceptManyTimes(offer, 5), 0);
    Place(5, kSecond, kSecond);
    // A young war with an even score waits.
    StartWarMonthsAgo(2);
    EXPECT_EQ(AcceptManyTimes(offer, 20), 0);
    // A winner much stronger than the sender refuses.
    StartWarMonthsAgo(12);
    SetWarScore(20);
    Own().landStrength = 10.0f;
    Enemy().landStrength = 1.0f;
    EXPECT_EQ(AcceptManyTimes(offer, 5), 0);
}

// The answer waits for a young war only at even scores, -9 to 9.
TEST_F(ForeignPeaceTest, AnswerWaitsForYoungWarsAtEvenScores) {
    StartWarMonthsAgo(2);
    SetWarSituation(50);  // the sender is strong: our winning score does not refuse by itself
    CVQPeaceOffer& offer = AddOffer(0, false);
    Minister().lastOwnPeaceTarget = kSecond;  // and the answer is certain once past the waiting
    Minister().lastOwnPeaceValue = 0.0f;
    struct Case {
        int score;
        int accepted;
    };
    for (const Case& c : {Case{-10, 20}, Case{-9, 0}, Case{9, 0}, Case{10, 20}}) {
        SCOPED_TRACE(c.score);
        SetWarScore(c.score);
        EXPECT_EQ(AcceptManyTimes(offer, 20), c.accepted);
    }
}

// An enemy without provinces has no share of lost land: it is not taken for beaten (share 100),
// and with its capital gone no offer goes out.
TEST_F(ForeignPeaceTest, EnemyWithoutProvincesCountsNoLostShare) {
    SetWarSituation(34);
    SetWarScore(0);
    StartWarMonthsAgo(12);
    for (int id : {5, 6, 7}) Place(id, kHuman, kHuman);
    ASSERT_TRUE(Enemy().ownedprovinces.empty());
    EXPECT_EQ(ConsiderManyTimes(20).sent, 0);
}

// In war time the walk over the enemies stops at the first one offered peace: a later enemy that
// would be offered peace too is not looked at on that tick.
TEST_F(ForeignPeaceTest, AfterAnOfferOfPeaceLaterEnemiesAreNotLookedAt) {
    SetWarSituation(34);
    StartWarMonthsAgo(12);  // old enough for even scores
    Place(7, kHuman, kHuman);
    g_countries[kHuman]->capital = 7;
    CVQWar second;
    second.GetAttackers().GetMembers().AddTail(kFirst);
    second.GetDefenders().GetMembers().AddTail(kHuman);
    second.GetAttackers().m_warSide = second.GetDefenders().m_warSide = true;
    second.m_startDate = m_war->m_startDate;
    g_global->wars.AddTail(&second);
    ASSERT_EQ(m_war->ComputeScore(kFirst), 0);
    ASSERT_EQ(second.ComputeScore(kFirst), 0);
    // Each enemy holds a listed target of ours valued so low that an offer to it is certain.
    Own().ai->target = {{5, -1000}, {7, -1000}};
    Own().GetDiplomacy().relations[kHuman].war = 1;
    struct Case {
        const char* name;
        bool atWarWithSecond;
        int offeredTo;
    } const kCases[] = {
        {"both enemies: only the first is offered peace", true, kSecond},
        {"the later enemy alone is offered peace", false, kHuman},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Own().GetDiplomacy().relations[kSecond].war = c.atWarWithSecond ? 1 : 0;
        for (int seed = 1; seed <= 10; ++seed) {
            GetAIRandom().Seed(static_cast<uint32_t>(seed));
            m_recorder.sent.clear();
            Minister().PlanWarTime();
            const auto requests = PeaceRequests();
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].otherParty, c.offeredTo);
        }
    }
    g_global->wars.Remove(&second);
}

}  // namespace

namespace {

using namespace ai_world;

// The computer country answers a peace offer that reaches it through its king's foreign minister;
// an offer gone meanwhile is declined.
class AIPeaceOfferHandlerTest : public CForeignPeaceWorldTest {
protected:
    void Deliver(const CVQID& offer) {
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_OFFER_PEACE_, CVQID(kIdTypeCountry, kFirst));
        event->SetID(Rec::kPeaceAnswerOffer, offer).SetI32(Rec::kPeaceAnswerCountry, kSecond);
        event->SetRunLocally(true);
        event->Process();
    }
};

TEST_F(AIPeaceOfferHandlerTest, TheForeignMinisterDecides) {
    StartWarMonthsAgo(12);
    SetWarScore(0);
    CAIForeignMinister* minister = StartKing(kFirst).GetForeignMinister();
    ASSERT_NE(minister, nullptr);
    minister->lastOwnPeaceTarget = kSecond;  // our own plain offer answered plainly: certain
    minister->lastOwnPeaceValue = 0.0f;
    CVQPeaceOffer& offer = AddOffer(0, false);
    Deliver(offer.GetID());
    EXPECT_EQ(offer.m_offered, 1);
    EXPECT_EQ(offer.m_war, m_war->GetID());
    const auto accepted = Sent<CVQPeaceOfferEventData>(_CVQEVT_REQ_ACCEPT_PEACE_);
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0].offer, offer.GetID());
    EXPECT_EQ(accepted[0].other, kSecond);
    EXPECT_EQ(accepted[0].answering, kFirst);

    Own().ai->ferocity = true;
    Deliver(offer.GetID());
    Deliver(CVQID(kIdTypeFirstDynamic, 9999));
    const auto declined = Sent<CVQPeaceOfferEventData>(_CVQEVT_REQ_DECLINE_PEACE_);
    ASSERT_EQ(declined.size(), 2u);
    EXPECT_EQ(declined[1].offer, CVQID(kIdTypeFirstDynamic, 9999));
}

}  // namespace
