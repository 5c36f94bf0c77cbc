// The foreign minister's diplomatic step: which countries it may approach, the threshold and the
// price of the best action, the pact cancellation that beats everything, the one declaration of
// war a tick, the rule switch and the alien country, the king's war preparation, territorial
// demands, puppet releases, and its start and stop.
#include "ForeignWorld.h"

#include "ai/AISubscriber.h"
#include "country/diplomacy/TradeDeal.h"
#include "events/EventBytes.h"
#include "events/RecordEvents.h"
#include "rules/CountryCreation.h"
#include "rules/Global.h"

#include <algorithm>

namespace {

using namespace ai_world;

// The tests put the foreign minister of the first country into a prepared state, run one of its
// steps and check which requests leave and which best action it settled on. Requests are read from
// the recorder, in many tests after the immediate events have been run, while the next tick is
// looked up in the scheduler queue. Some tests fill the best action by hand and only perform it;
// others let the planning choose it from relations, preferences and war preparations. One minister
// serves all cases of a loop, so scores, recorder, queue and preparation list have to be reset
// between cases wherever they matter.
class ForeignMinisterTest : public CForeignWorldTest {
protected:
    // Gives the whole days until the minister's next tick, provided exactly one is queued.
    // Otherwise it returns the negated count: no tick gives 0 and two give -2. A test for 1 to 3
    // days therefore also proves that there is a single tick.
    int TickDays() {
        const auto ticks = Queued(_CVQEVT_AI_TICK_, m_minister->GetID());
        if (ticks.size() != 1) return -static_cast<int>(ticks.size());
        return (ticks[0]->GetDate().GetTotalHours() - GetCurrentDate().GetTotalHours()) / 24;
    }
    // Runs the immediate events first so that proposals still waiting in the queue reach the
    // recorder. The result holds everything recorded since the recorder was last cleared, not just
    // the latest call's proposals.
    std::vector<CVQDiplomaticEventData> Proposals() {
        RunImmediate();
        return Sent<CVQDiplomaticEventData>(_CVQEVT_DIPLOMATIC_EVENT_);
    }
};

TEST_F(ForeignMinisterTest, AHumanIsApproachedOnlyFortyFiveDaysAfterTheWaitingPeriod) {
    struct Case {
        const char* name;
        int target;
        int daysSinceAllowed;  // now minus the allowed-to-send date
        bool eligible;
    } const kCases[] = {
        {"computer, period runs a day more", kSecond, -1, false},
        {"computer, period just over", kSecond, 0, true},
        {"human, 44 days after", kHuman, 44, false},
        {"human, 45 days after", kHuman, 45, true},
        {"human, period not over", kHuman, -1, false},
        {"the country itself", kFirst, 100, false},
        {"no such country", 9, 100, false},
    };
    for (const Case& c : kCases) {
        CGameDate allowed = GetCurrentDate();
        // The sign is turned round: 44 days since the allowed date moves it back by 1056 hours,
        // while -1 moves it forward by 24, so the waiting period still has a day to run.
        allowed.AddHours(-static_cast<int64_t>(c.daysSinceAllowed) * 24);
        Own().diplomaticdates[c.target] = allowed;
        EXPECT_EQ(m_minister->IsEligibleTarget(c.target), c.eligible) << c.name;
    }
}

// The two limits differ at their edges. A score of exactly 50 is not enough and 50.01 is, while a
// cost of 1000 that takes all the money is accepted and 1000.5 is not.
TEST_F(ForeignMinisterTest, TheBestActionIsSentAboveFiftyWhenTheMoneyCoversIt) {
    struct Case {
        const char* name;
        float score;
        float cost;
        bool sent;
    } const kCases[] = {
        {"exactly 50", 50.0f, 0.0f, false},
        {"50.01", 50.01f, 0.0f, true},
        {"paid with all the money", 50.01f, 1000.0f, true},
        {"too dear", 50.01f, 1000.5f, false},
    };
    for (const Case& c : kCases) {
        m_recorder.sent.clear();
        // Cleared so that the target and type remembered by a case that sent something cannot pass
        // for those of a case that must send nothing.
        m_minister->lastTarget = m_minister->lastType = 0;
        m_minister->bestActionType = 6;
        m_minister->bestActionTarget = kSecond;
        m_minister->bestActionScore = c.score;
        m_minister->bestActionCost = c.cost;
        m_minister->PerformBestAction();
        const auto sent = Proposals();
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u) << c.name;
        EXPECT_EQ(m_minister->lastTarget, c.sent ? kSecond : 0) << c.name;
        EXPECT_EQ(m_minister->lastType, c.sent ? 6 : 0) << c.name;
        // Nothing was recorded for an unsent case, so reading the first entry below would go past
        // the end of an empty list.
        if (!c.sent) continue;
        EXPECT_EQ(sent[0].action, 6);
        EXPECT_EQ(sent[0].actor, kFirst);
        EXPECT_EQ(sent[0].target, kSecond);
        EXPECT_EQ(sent[0].status, 0);
    }
}

TEST_F(ForeignMinisterTest, EachActionLeavesThroughItsOwnRequest) {
    // A guarantee, a technology deal with the prepared technologies, and a bring-to-alliance
    // that invites into the own alliance.
    CVQAlliance& alliance = MakeAlliance({kFirst});
    // Two technologies fill the first slots of row 2 of the prepared deal. The third slot is left
    // alone and must arrive below 1, which marks it as empty.
    m_minister->preparedTradeDeal->items[2][0] = 301;
    m_minister->preparedTradeDeal->items[2][1] = 302;
    const struct {
        int type;
    } kCases[] = {{14}, {18}, {2}};
    for (const auto& c : kCases) {
        m_recorder.sent.clear();
        m_minister->bestActionType = c.type;
        m_minister->bestActionTarget = kSecond;
        m_minister->bestActionScore = 60.0f;
        m_minister->bestActionCost = 0.0f;
        m_minister->PerformBestAction();
        RunImmediate();
        // The action type decides the kind of record to look for: 14 leaves as event 226, 18 stays
        // a diplomatic proposal that carries the deal's terms, and 2 becomes an alliance
        // invitation. Looking for a proposal in all three cases would miss two of them.
        if (c.type == 14) {
            const auto sent = Sent<CVQTwoCountryEventData>(226);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].target, kSecond);
            EXPECT_EQ(sent[0].actor, kFirst);
        } else if (c.type == 18) {
            const auto sent = Sent<CVQDiplomaticEventData>(_CVQEVT_DIPLOMATIC_EVENT_);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].action, 18);
            EXPECT_EQ(sent[0].terms[2][0], 301);
            EXPECT_EQ(sent[0].terms[2][1], 302);
            EXPECT_LT(sent[0].terms[2][2], 1) << "an empty slot";
        } else {
            const auto sent = Sent<CVQAllianceEventData>(_CVQEVT_REQ_INVITE_ALLIANCE_);
            ASSERT_EQ(sent.size(), 1u);
            // The invitation names the country's own alliance, and its first country field holds
            // the one invited rather than the one inviting.
            EXPECT_EQ(sent[0].alliance, alliance.GetID());
            EXPECT_EQ(sent[0].first, kSecond);
        }
    }
}

TEST_F(ForeignMinisterTest, CancellingAPactWithTheAttackerOfAGuaranteedCountryBeatsEverything) {
    // Country 2 leads the alliance the country belongs to and is the puppet of country 4, which
    // is no member: leaving scores 1e10. Country 3 is at war with country 5.
    AddCountry(4);
    AddCountry(5);
    MakeAlliance({kSecond, kFirst});
    Other(kSecond).overlord = 4;
    SetWar(kHuman, 5);
    struct Case {
        const char* name;
        bool pact;           // a non-aggression pact holds with the attacker
        bool suspended;      // the war-suspension flag toward the attacker
        bool attackSuspended;  // the attacker's war on the guaranteed country is suspended
        int guaranteedMonthsAgo;
        int type, target;
        float score;
    } const kCases[] = {
        {"pact and a recent guarantee", true, false, false, 59, 20, kHuman, 1e13f},
        {"a guarantee of 60 months", true, false, false, 60, 4, kSecond, 1e10f},
        {"no pact toward the attacker", false, false, false, 1, 4, kSecond, 1e10f},
        {"no pact, only a suspended war", false, true, false, 1, 4, kSecond, 1e10f},
        {"the attack is suspended", true, false, true, 1, 4, kSecond, 1e10f},
    };
    // Each case writes all three flags and the guarantee date, so none inherits a setting from the
    // case before. The guarantee counts at 59 months and no longer at 60; then the choice falls
    // back to leaving the alliance, action 4 at 1e10.
    for (const Case& c : kCases) {
        Own().GetRelation(kHuman).nonAggression = c.pact ? 1 : 0;
        Own().GetRelation(kHuman).warCancel = c.suspended ? 1 : 0;
        // This flag sits in the attacker's relation to the guaranteed country, whereas the two
        // above are the first country's own relation to the attacker.
        Other(kHuman).GetRelation(5).warCancel = c.attackSuspended ? 1 : 0;
        Own().GetRelation(5).guaranteed = MonthsAgo(c.guaranteedMonthsAgo);
        // Starts every case from zero, so that the 1e13 reached in the first case cannot carry
        // over into those that expect 1e10.
        m_minister->bestActionScore = 0.0f;
        m_minister->PlanPeaceTime();
        EXPECT_EQ(m_minister->bestActionType, c.type) << c.name;
        EXPECT_EQ(m_minister->bestActionTarget, c.target) << c.name;
        EXPECT_FLOAT_EQ(m_minister->bestActionScore, c.score) << c.name;
    }
}

TEST_F(ForeignMinisterTest, AtMostOneWarIsDeclaredATickTheFirstTheGarrisonsAllow) {
    AddCountry(4);
    CAIKing& king = StartKing(kFirst);
    // The step is run on the minister of the king started here, because the preparations below are
    // entered with that same king.
    CAIForeignMinister& minister = *king.GetForeignMinister();
    // The first country's border province 4 touches the second's 5 and stands empty.
    for (int id = 1; id <= 4; ++id) Own().controlledprovinces.push_back(id);
    struct Case {
        const char* name;
        std::vector<int> prepared;
        int declared;
    } const kCases[] = {
        {"two ready: the first", {kHuman, 4}, kHuman},
        {"an unguarded border first", {kSecond, 4}, 4},
        {"nothing prepared", {}, 0},
    };
    // The order of preparation decides. With 3 and 4 ready only 3 is attacked; with 2 and 4 the
    // empty border province toward country 2 rules it out, and the declaration goes to 4 in the
    // same tick.
    for (const Case& c : kCases) {
        m_recorder.sent.clear();
        for (int id : king.GetWarPreparationTargets()) king.RemoveWarPreparation(id);
        // A weight of 2000 lies above the 1000 from which a preparation stays whatever the rating,
        // so the step cannot drop the entry before it looks at the declaration.
        for (int id : c.prepared) king.SetWarPreparation(id, 2000.0f);
        minister.RunDiplomaticStep();
        RunImmediate();
        const auto wars = Sent<CVQWarEventData>(_CVQEVT_REQ_SETUP_WAR_);
        ASSERT_EQ(wars.size(), c.declared ? 1u : 0u) << c.name;
        if (!wars.empty()) {
            EXPECT_EQ(wars[0].attacker, kFirst) << c.name;
            EXPECT_EQ(wars[0].defender, c.declared) << c.name;
        }
    }
}

TEST_F(ForeignMinisterTest, WithoutDiplomacyOrForTheAlienCountryTheMinisterFallsSilent) {
    CVQAI& alien = static_cast<CVQAI&>(AddCountry(kPseudoCountry));
    alien.ai = std::make_unique<CVQPreferences>();
    auto alienMinister = std::make_unique<CAIForeignMinister>(alien.king.get());
    alienMinister->SetOwner(nullptr);
    // Something to do: an influence worth far more than 50 on country 2.
    Own().ai->befriend.push_back({kSecond, 500});
    alien.ai->befriend.push_back({kSecond, 500});
    // This table is global and outlives the test, so the entry is set to 4 at the end.
    g_ideologyMatrix[0][0] = 0;
    Other(kSecond).policy->democratic = Other(kSecond).policy->political_left = 0;

    // The same wish to influence country 2 is tried three times: with diplomacy off, from the
    // alien country, and from the first country with diplomacy on. Only the last sends anything,
    // which shows that the silence of the other two does not come from having nothing to do.
    g_global->ruleDiplomacy = false;
    m_minister->NotifyTick(0);
    RunImmediate();
    EXPECT_EQ(TickDays(), 0) << "no next tick with diplomacy off";
    EXPECT_TRUE(m_recorder.sent.empty());
    // Has to be on again before the alien minister is tried, or the switch alone would explain why
    // nothing is sent.
    g_global->ruleDiplomacy = true;
    alienMinister->NotifyTick(0);
    RunImmediate();
    EXPECT_TRUE(Queued(_CVQEVT_AI_TICK_, alienMinister->GetID()).empty()) << "the alien country never ticks again";
    EXPECT_TRUE(m_recorder.sent.empty());

    m_minister->NotifyTick(0);
    const int days = TickDays();
    EXPECT_TRUE(days >= 1 && days <= 3) << "a country of the fixed set ticks within 1 to 3 days: " << days;
    const auto sent = Proposals();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, 6);
    EXPECT_EQ(sent[0].target, kSecond);

    // Country 4 is not of the fixed set.
    CVQAI& minor = static_cast<CVQAI&>(AddCountry(4));
    auto other = std::make_unique<CAIForeignMinister>(minor.king.get());
    other->SetOwner(nullptr);
    // The delay varies from one step to the next, so a single run would prove little about its
    // range. Twenty rounds each check that it stays within 2 to 6 days.
    for (int round = 0; round < 20; ++round) {
        // Each step queues a new tick; without clearing the queue the second round would find two
        // and fail the count.
        g_scheduler.RemoveAll();
        other->RunDiplomaticStep();
        const auto ticks = Queued(_CVQEVT_AI_TICK_, other->GetID());
        ASSERT_EQ(ticks.size(), 1u);
        // Repeats the whole-day arithmetic of TickDays, which cannot be used here because it only
        // looks for ticks addressed to m_minister.
        const int d = (ticks[0]->GetDate().GetTotalHours() - GetCurrentDate().GetTotalHours()) / 24;
        EXPECT_TRUE(d >= 2 && d <= 6) << "any other country ticks within 2 to 6 days: " << d;
    }
    g_ideologyMatrix[0][0] = 4;
    alienMinister.reset();
}

TEST_F(ForeignMinisterTest, TheTrackedWarCandidateJoinsOnlyAnEmptyWarPreparation) {
    CAIKing& king = King(kFirst);
    struct Case {
        const char* name;
        std::vector<int> prepared;
        std::vector<int> after;
    } const kCases[] = {
        {"empty list", {}, {kSecond}},
        {"another war prepared", {kHuman}, {kHuman}},
    };
    for (const Case& c : kCases) {
        for (int id : king.GetWarPreparationTargets()) king.RemoveWarPreparation(id);
        // Weights of 1000 and more stay whatever the rating.
        for (int id : c.prepared) king.SetWarPreparation(id, 1000.0f);
        // Set anew for each case, so that both start from the same candidate and rating and differ
        // only in what is already prepared. The candidate enters the empty list but does not join
        // or replace country 3.
        m_minister->warCandidate = kSecond;
        m_minister->warCandidateRating = 80.0f;
        m_minister->PlanPeaceTime();
        EXPECT_EQ(king.GetWarPreparationTargets(), c.after) << c.name;
    }
    for (int id : king.GetWarPreparationTargets()) king.RemoveWarPreparation(id);
    // A candidate at war with the country is forgotten at the start of the step.
    SetWar(kFirst, kSecond);
    Own().SetWarSummary(1);
    // The whole step is run here instead of the peacetime planning alone, because the candidate is
    // dropped at its start. The list must stay empty too, so the drop has to come before the
    // candidate could be added to the preparations.
    m_minister->RunDiplomaticStep();
    EXPECT_EQ(m_minister->warCandidate, 0);
    EXPECT_TRUE(king.GetWarPreparationTargets().empty());
}

TEST_F(ForeignMinisterTest, ClaimsAreDemandedOnlyOfListedOwnersAndOfHumansTwiceAYear) {
    // Province 5 of country 2 and province 6 of the human country 3 are the first country's.
    m_map->SetOwner(6, kHuman);
    Own().nationalprovinces = {1, 5, 6};
    // These flags are set by hand along with the map and the claims. The loop later switches the
    // one for country 2 off to take the computer owner out of the check.
    Own().holdsNationalProvince[kSecond] = Own().holdsNationalProvince[kHuman] = true;
    Own().neighbours[kSecond] = Own().neighbours[kHuman] = true;
    Own().landStrength = 10.0f;
    for (int id : {kSecond, kHuman}) Own().GetRelation(id).relation = -200.0f;
    struct Case {
        const char* name;
        std::vector<int> listed;
        bool computerClaims;  // a computer owner's claim is checked every tick, and resets the clock
        int daysSinceCheck;
        int target;  // of the demand; 0: none
    } const kCases[] = {
        {"computer owner listed", {kSecond}, true, 0, kSecond},
        {"nobody listed", {}, true, 400, 0},
        {"human listed, checked 182 days ago", {kHuman}, false, 182, 0},
        {"human listed, checked 183 days ago", {kHuman}, false, 183, kHuman},
        {"human listed, a computer checked first", {kHuman}, true, 183, 0},
    };
    // The limit for a human owner lies between 182 and 183 days. In the last case 183 days have
    // passed, yet the claim on the computer owner is checked first and resets the shared clock, so
    // the human is not asked in that tick.
    for (const Case& c : kCases) {
        Own().ai->demand_claims = c.listed;
        Own().holdsNationalProvince[kSecond] = c.computerClaims;
        // The clock is kept as a day number, not a date, so the age of the last check is simply
        // subtracted from today's number.
        m_minister->lastClaimCheck = GetCurrentDate().GetTotalDays() - c.daysSinceCheck;
        g_scheduler.RemoveAll();
        m_minister->RunDiplomaticStep();
        // The step may settle on some other action or on a score too low to be sent, so a demand
        // counts only as action 17 above the sending limit of 50.
        const bool demanded = m_minister->bestActionType == 17 && m_minister->bestActionScore > 50.0f;
        EXPECT_EQ(demanded ? m_minister->bestActionTarget : 0, c.target) << c.name;
        // Two owners are expected even where the flag for country 2 is off, so this list must not
        // depend on that flag.
        EXPECT_EQ(m_minister->claimedProvinceOwners.GetCount(), 2) << c.name;
    }
    // At war no claim is pressed.
    Own().ai->demand_claims = {kSecond};
    Own().holdsNationalProvince[kSecond] = true;
    // Only the war flag toward country 2 changes here: the country is listed and its claim stands
    // as in the first case, so the missing demand is due to the war.
    Own().GetRelation(kSecond).war = 1;
    m_minister->bestActionScore = 0.0f;
    m_minister->PlanPeaceTime();
    EXPECT_FALSE(m_minister->bestActionType == 17 && m_minister->bestActionTarget == kSecond);
}

TEST_F(ForeignMinisterTest, EachPuppetIsReleasedByItsOwnRollButNotWhileTheAxisStands) {
    AddCountry(4);
    for (int id : {kSecond, 4}) {
        Other(id).overlord = kFirst;
        Own().ai->protect.push_back({id, 1000});
    }
    struct Case {
        const char* name;
        bool axisMember;
        bool atWar;
        int protect;
        size_t released;
    } const kCases[] = {
        {"sure rolls: both", false, false, 1000, 2},
        {"no chance", false, false, 0, 0},
        {"the Axis has a member", true, false, 1000, 0},
        {"at war", false, true, 1000, 0},
    };
    // The global pointer refers to this local object during the loop, so it must be cleared before
    // the function returns.
    CVQAlliance axis(false);
    for (const Case& c : kCases) {
        m_recorder.sent.clear();
        // Both puppets get the same chance in every case: 1000 makes the roll certain and 0 makes
        // it impossible, which keeps the random draw out of the expected counts.
        for (auto& entry : Own().ai->protect) entry.value = c.protect;
        axis.GetMembers().RemoveAll();
        // The alliance itself exists in every case and only its membership changes, so an empty
        // Axis must not hold back a release. The member is country 3, neither the overlord nor one
        // of the puppets.
        if (c.axisMember) axis.GetMembers().AddTail(kHuman);
        g_global->axis = &axis;
        Own().SetWarSummary(c.atWar ? 1 : 0);
        m_minister->LiberateAndRelease();
        const auto sent = Proposals();
        ASSERT_EQ(sent.size(), c.released) << c.name;
        // With sure rolls both puppets are released in one call, and the proposals must come in
        // the order 2, then 4.
        for (size_t k = 0; k < sent.size(); ++k) {
            EXPECT_EQ(sent[k].action, 25);
            EXPECT_EQ(sent[k].actor, kFirst);
            EXPECT_EQ(sent[k].target, k == 0 ? kSecond : 4);
        }
    }
    g_global->axis = nullptr;
}

TEST_F(ForeignMinisterTest, AtMostOneCountryIsLiberatedATickAndOnlyOneTheFilesName) {
    // Countries 20 and 21 may arise from provinces 5 and 6, which the first country holds.
    constexpr int kFirstFree = 20, kSecondFree = 21;
    // The first country is made the controller of these provinces, not their owner, and that is
    // enough for both countries to be collected below.
    for (int id : {5, 6}) m_map->SetController(id, kFirst);
    for (int a : {kFirstFree, kSecondFree}) {
        CVQCountryCreationInfo& info = g_global->countryCreationInfo[static_cast<size_t>(a)];
        info.minimum = {a == kFirstFree ? 5 : 6};
        info.capital = info.minimum[0];
        info.liberate = true;
        info.intrinsic_gov_type = 4;
        info.expirydate = CGameDate(0, 0, 0, 1999);
    }
    std::vector<int> liberatable;
    Own().CollectLiberatableCountries(liberatable);
    // Makes sure that both countries can be liberated at all. If one is missing from the results
    // later, the cause is then the list or the government type and not the setup.
    ASSERT_EQ(liberatable, (std::vector<int>{kFirstFree, kSecondFree}));
    struct Case {
        const char* name;
        std::vector<int> listed;
        int governmentOfSecond;
        std::vector<int> freed;  // the countries ever freed over the ticks
    } const kCases[] = {
        {"both listed", {kFirstFree, kSecondFree}, 4, {kFirstFree, kSecondFree}},
        {"one listed", {kSecondFree}, 4, {kSecondFree}},
        {"the other of a government outside 3 to 6", {kSecondFree}, 2, {}},
    };
    for (const Case& c : kCases) {
        Own().ai->liberate = c.listed;
        // Written in every case because the record is global. In the last case country 21 is
        // listed but has government type 2, outside 3 to 6, so being listed is not enough.
        g_global->countryCreationInfo[kSecondFree].intrinsic_gov_type = c.governmentOfSecond;
        std::vector<int> freed;
        // Whether and whom a tick liberates is left to chance, so 200 ticks are run and every
        // country freed at least once is gathered. The limit of one liberation is checked within
        // each tick.
        for (int tick = 0; tick < 200; ++tick) {
            m_recorder.sent.clear();
            m_minister->LiberateAndRelease();
            const auto sent = Sent<CVQTwoCountryEventData>(_CVQEVT_LIBERATE_VASSAL_);
            ASSERT_LE(sent.size(), 1u) << c.name << ": one liberation a tick";
            for (const auto& record : sent) {
                EXPECT_EQ(record.actor, kFirst);
                // The same country can come up again in a later tick, so it is noted only once.
                if (std::find(freed.begin(), freed.end(), record.target) == freed.end()) freed.push_back(record.target);
            }
        }
        // The draw decides which country is freed first, so the list is sorted before it is
        // compared with the expected one.
        std::sort(freed.begin(), freed.end());
        EXPECT_EQ(freed, c.freed) << c.name;
    }
}

TEST_F(ForeignMinisterTest, StartJoinsEightNotificationListsAndStopLeavesThem) {
    m_minister->Start();
    const int joined[] = {AIN_PEACE, AIN_WAR, AIN_ARMY_CREATED, AIN_RESERVED_28, AIN_BATTLE_RESULT,
                          AIN_ALLIANCE_JOINED, AIN_ALLIANCE_LEFT, AIN_CONTROL_CHANGED};
    // Goes through all notification types and not just the eight, so that a list joined by mistake
    // fails the test as surely as one left out.
    for (int type = 0; type < kAINotificationCount; ++type) {
        const bool listed = std::find(std::begin(joined), std::end(joined), type) != std::end(joined);
        EXPECT_EQ(g_aiSubscribers[type].Contains(m_minister.get()), listed) << type;
    }
    // Starting also queues the first tick, within the same 1 to 3 days as the later ones of this
    // country.
    const int days = TickDays();
    EXPECT_TRUE(days >= 1 && days <= 3) << days;
    // Stopping must take the minister off every list, which are global and are searched by its
    // pointer, and must leave it inactive.
    m_minister->Stop();
    EXPECT_FALSE(m_minister->IsActive());
    for (int type = 0; type < kAINotificationCount; ++type)
        EXPECT_FALSE(g_aiSubscribers[type].Contains(m_minister.get())) << type;
}

}  // namespace
