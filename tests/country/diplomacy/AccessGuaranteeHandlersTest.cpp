/*
 * Runs the handlers that grant, cancel and revoke military access, give and break guarantees and
 * end puppet relations. Each test builds a record event, hands it to the country it is addressed
 * to and reads the outcome from the relation entries, the money or the posted messages. Those
 * entries lie on one side: access is held in the asker's entry for the granter, a guarantee in the
 * guarantor's entry for the guaranteed country. The human player flags, the cost table and the
 * message list are global, so they are put back after use.
 */
#include "CountryTestSupport.h"

#include "core/GameClock.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "platform/Timer.h"
#include "rules/ModifierDescriptions.h"
#include "shell/GameMessages.h"

namespace {

constexpr int kAgAsker = 4;
constexpr int kAgGranter = 5;

class AccessGuaranteeHandlersTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.Rules();
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(5, 12, 7, 1939));
        asker = &m_world.AddCountry(kAgAsker);
        granter = &m_world.AddCountry(kAgGranter);
        for (CVQCountry* country : {asker, granter}) country->policy->interventionism = 5;
        // 28 entries of -50 give every action the same price. At interventionism 5 a computer pays
        // half, 25, which takes 100 down to 75 in the tests below.
        g_diplomaticActionCosts.assign(28, -50.0f);
        ClearPostedMessages();
    }
    void TearDown() override {
        g_diplomaticActionCosts.clear();
        ClearPostedMessages();
        CGameClock::Stop();
    }
    // A two-country record addressed to `to`, acted by `actor`.
    static std::unique_ptr<CVQRecordEvent> TwoCountry(uint16_t type, CVQCountry& to, int actor) {
        auto event = std::make_unique<CVQRecordEvent>(type, to.GetID());
        // Offset 26 holds the addressee's own index and offset 30 the other party.
        event->SetI32(26, to.GetIndex()).SetI32(30, actor);
        return event;
    }

    CCountryWorld m_world;
    CVQCountry* asker = nullptr;
    CVQCountry* granter = nullptr;
};

TEST_F(AccessGuaranteeHandlersTest, GrantedAccessEndsByCancelOrRevoke) {
    for (const uint16_t ending : {_CVQEVT_EXEC_CANCEL_MILITARY_ACCESS_, _CVQEVT_EXEC_REVOKE_MILITARY_ACCESS_}) {
        SCOPED_TRACE(ending);
        // Refilled for each ending, because the access granted in the first round has already cost
        // money.
        asker->money = granter->money = 100.0f;
        EXPECT_EQ(asker->OnExecAcceptMilitaryAccess(TwoCountry(_CVQEVT_EXEC_ACCEPT_MILITARY_ACCESS_, *asker, kAgGranter).get()),
                  kEventConsumed);
        EXPECT_TRUE(asker->GetRelation(kAgGranter).access);
        EXPECT_FLOAT_EQ(asker->money, 75.0f) << "the asker pays (half for a computer)";
        // The two endings mirror each other: a cancellation goes to the granter with the asker as
        // actor, a revocation to the asker with the granter as actor. Both must clear the asker's
        // entry.
        if (ending == _CVQEVT_EXEC_CANCEL_MILITARY_ACCESS_)
            granter->OnExecCancelMilitaryAccess(TwoCountry(ending, *granter, kAgAsker).get());  // the asker gives it up
        else
            asker->OnExecRevokeMilitaryAccess(TwoCountry(ending, *asker, kAgGranter).get());
        EXPECT_FALSE(asker->GetRelation(kAgGranter).access);
    }
}

// The asker played here hears it as its own news; a grant between countries not played here
// (computers, humans elsewhere, the rebels) reaches this machine's player as others' news; the
// granter played here hears nothing of its own grant.
TEST_F(AccessGuaranteeHandlersTest, AccessBetweenComputersReachesThePlayerAsOthersNews) {
    struct Case {
        int askerFlag;
        int granterFlag;
        std::vector<int> kinds;
    };
    // Flag 0 is a computer, 1 the player of this machine, 2 a human elsewhere and 4 the rebels.
    // Kind 100 is the asker's own news and 102 the news of others.
    const Case cases[] = {
        {0, 0, {102}}, {0, 2, {102}}, {2, 0, {102}}, {4, 0, {102}},
        {0, 1, {}},    {2, 1, {}},    {1, 0, {100}}, {1, 2, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "asker " << c.askerFlag << ", granter " << c.granterFlag);
        g_humanPlayerFlags[kAgAsker] = c.askerFlag;
        g_humanPlayerFlags[kAgGranter] = c.granterFlag;
        ClearPostedMessages();
        asker->OnExecAcceptMilitaryAccess(
            TwoCountry(_CVQEVT_EXEC_ACCEPT_MILITARY_ACCESS_, *asker, kAgGranter).get());
        std::vector<int> kinds;
        for (const SPostedMessage& message : GetPostedMessages()) kinds.push_back(message.kind);
        EXPECT_EQ(kinds, c.kinds);
        // Giving up the access: the same rule, with the granter as the one told of its own loss.
        ClearPostedMessages();
        granter->OnExecCancelMilitaryAccess(
            TwoCountry(_CVQEVT_EXEC_CANCEL_MILITARY_ACCESS_, *granter, kAgAsker).get());
        kinds.clear();
        for (const SPostedMessage& message : GetPostedMessages()) kinds.push_back(message.kind);
        // The granter is looked at first: played here it gets 103, while an asker played here
        // hears nothing of what it gave up itself; with neither played here the news is 104.
        const std::vector<int> cancelled = c.granterFlag == 1 ? std::vector<int>{103}
                                           : c.askerFlag == 1 ? std::vector<int>{}
                                                              : std::vector<int>{104};
        EXPECT_EQ(kinds, cancelled);
    }
    g_humanPlayerFlags[kAgAsker] = g_humanPlayerFlags[kAgGranter] = 0;
}

TEST_F(AccessGuaranteeHandlersTest, ABrokenGuaranteeIsDatedTenYearsBack) {
    granter->money = 100.0f;
    asker->OnExecGuarantee(TwoCountry(_CVQEVT_EXEC_GUARANTEE_, *asker, kAgGranter).get());
    EXPECT_EQ(granter->GetRelation(kAgAsker).guaranteed.GetTotalHours(), GetCurrentDate().GetTotalHours());
    EXPECT_FLOAT_EQ(granter->money, 75.0f) << "the guarantor pays";
    EXPECT_TRUE(granter->HasGuaranteedRecently(kAgAsker));
    auto broken = std::make_unique<CVQRecordEvent>(_CVQEVT_BREAK_GUARANTEE_, granter->GetID());
    broken->SetI32(26, kAgAsker);
    granter->OnBreakGuarantee(broken.get());
    const CGameDate date = granter->GetRelation(kAgAsker).guaranteed;
    EXPECT_EQ(date.GetYear(), 1929);
    EXPECT_EQ(date.GetMonth(), 7);
    EXPECT_EQ(date.GetDay(), 12);
    // Ten years of 8640 hours are 120 months, past the 60 months in which a guarantee counts as
    // recent, so the new date alone makes the check below fail.
    EXPECT_EQ(date.GetTotalHours(), GetCurrentDate().GetTotalHours() - 10 * 8640);
    EXPECT_FALSE(granter->HasGuaranteedRecently(kAgAsker));
}

TEST_F(AccessGuaranteeHandlersTest, PuppetRelationsEndOnEitherSide) {
    asker->overlord = kAgGranter;
    asker->control[kAgGranter] = true;
    // A second control entry tells the handlers apart: ending the mastery clears the former
    // overlord's entry alone, while OnEndPuppet clears this one too.
    asker->control[9] = true;
    auto mastery = std::make_unique<CVQRecordEvent>(_CVQEVT_END_MASTERY_, granter->GetID());
    mastery->SetI32(26, kAgAsker);
    granter->OnEndMastery(mastery.get());
    EXPECT_EQ(asker->overlord, 0);
    EXPECT_FALSE(asker->control[kAgGranter]);
    EXPECT_TRUE(asker->control[9]) << "only the former overlord's byte";
    mastery->SetI32(26, 300);  // no such country: nothing
    EXPECT_EQ(granter->OnEndMastery(mastery.get()), kEventConsumed);
    asker->overlord = kAgGranter;
    auto end = std::make_unique<CVQRecordEvent>(_CVQEVT_END_PUPPET_, asker->GetID());
    asker->OnEndPuppet(end.get());
    EXPECT_EQ(asker->overlord, 0);
    EXPECT_FALSE(asker->control[9]);
}

}  // namespace
