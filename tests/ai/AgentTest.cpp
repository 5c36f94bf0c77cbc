// The agent base: self-scheduled ticks, the life cycle of owners and peons, the deferred KILL,
// and what a killed agent hands back to its king.
#include "AIWorld.h"

#include "ai/AIMinisters.h"

#include "core/Random.h"
#include "events/net/NetAuthority.h"
#include "events/net/Peer2Peer.h"

#include <cstdlib>

namespace {

using namespace ai_world;
using AgentTest = CAIWorldTest;
using Lines = std::vector<std::string>;

TEST_F(AgentTest, TicksAreDatedLocalEventsThatComeBackWithTheirArgument) {
    // The clock stands at 06:00 of day 28, month 11, 1938 (day and month counted from 0).
    struct Case {
        const char* name;
        bool days;
        int count;
        CGameDate due;
    };
    const Case cases[] = {
        {"hours within the day", false, 5, CGameDate(11, 28, 11, 1938)},
        {"hours over the day's end", false, 20, CGameDate(2, 29, 11, 1938)},
        {"hours over the year's end", false, 48, CGameDate(6, 0, 0, 1939)},
        {"a day over the month's end", true, 1, CGameDate(6, 29, 11, 1938)},
        {"days over the year's end", true, 3, CGameDate(6, 1, 0, 1939)},
        {"days over a month", true, 33, CGameDate(6, 1, 1, 1939)},
    };
    CRecordingAgent& agent = MakeAgent("a");
    int argument = 0;
    for (const Case& c : cases) {
        g_scheduler.RemoveAll();
        ++argument;
        if (c.days)
            agent.ScheduleTickInDays(c.count, argument);
        else
            agent.ScheduleTickInHours(c.count, argument);
        const auto ticks = Queued(_CVQEVT_AI_TICK_, agent.GetID());
        ASSERT_EQ(ticks.size(), 1u) << c.name;
        EXPECT_EQ(ticks[0]->GetTotalHours(), c.due.GetTotalHours()) << c.name;
        EXPECT_EQ(ticks[0]->GetDate().GetYear(), c.due.GetYear()) << c.name;
        EXPECT_EQ(ticks[0]->GetDate().GetMonth(), c.due.GetMonth()) << c.name;
        EXPECT_EQ(ticks[0]->GetDate().GetDay(), c.due.GetDay()) << c.name;
        EXPECT_EQ(ticks[0]->GetDate().GetHour(), c.due.GetHour()) << c.name;
        EXPECT_FALSE(ticks[0]->IsSend()) << c.name << ": a tick never travels";
        EXPECT_TRUE(ticks[0]->IsRunLocally()) << c.name;
    }
    // The last one runs at its hour, not before, with its argument.
    AdvanceHours(33 * 24 - 1);
    EXPECT_TRUE(Log().empty());
    AdvanceHours(1);
    EXPECT_EQ(Log(), (Lines{"a:tick6"}));
    EXPECT_TRUE(g_scheduler.GetOutgoing().IsEmpty());
}

TEST_F(AgentTest, AStoppedAgentConsumesItsTickAndATickForADeletedAgentIsDropped) {
    CRecordingAgent& ticking = MakeAgent("ticking");
    ticking.m_repeatHours = 2;
    ticking.ScheduleTickInHours(2, 0);
    AdvanceHours(4);
    EXPECT_EQ(Log(), (Lines{"ticking:tick0", "ticking:tick1"}));
    ticking.Stop();
    AdvanceHours(6);
    EXPECT_EQ(Log(), (Lines{"ticking:tick0", "ticking:tick1"})) << "the pending tick is consumed, none follows";
    EXPECT_TRUE(Queued(_CVQEVT_AI_TICK_, ticking.GetID()).empty());

    CRecordingAgent& gone = MakeAgent("gone");
    const CVQID id = gone.GetID();
    gone.ScheduleTickInHours(3, 0);
    gone.Kill();
    Forget(&gone);
    RunImmediate();
    EXPECT_EQ(Log().back(), "gone:deleted");
    EXPECT_EQ(LookupIdentity(id), nullptr);
    AdvanceHours(3);
    EXPECT_EQ(Log().back(), "gone:deleted") << "its tick found nobody";
    EXPECT_EQ(g_scheduler.GetQueuedCount(), 0);
}

TEST_F(AgentTest, OwnersGiveConsecutiveIdentitiesAndTheKingTakesOneWhenStarted) {
    const CVQID gameIdentities = g_nextDynamicId;
    CAIKing& king = StartKing(kFirst);
    ASSERT_EQ(LookupIdentity(king.GetID()), &king);
    CRecordingAgent& first = MakeAgent("first", &king);
    CRecordingAgent& second = MakeAgent("second", &king);
    EXPECT_EQ(first.GetID().type, king.GetID().type);
    EXPECT_GT(first.GetID().id, king.GetID().id);  // after the king's and its ministers'
    EXPECT_EQ(second.GetID().id, first.GetID().id + 1);
    // Agents count apart: the game's own identities do not move when agents are made again.
    EXPECT_EQ(second.GetID().type, kIdTypeAIAgent);
    EXPECT_EQ(g_nextDynamicId, gameIdentities);
    EXPECT_EQ(LookupIdentity(second.GetID()), &second);
    // Releasing the AI lets the king go, with its cancelled peons, when their kills run.
    AI(kFirst).StopAI();
    EXPECT_FALSE(AI(kFirst).HasKing());
    RunImmediate();
    EXPECT_FALSE(CAIAgent::IsLiveAgent(&king));
    EXPECT_FALSE(CAIAgent::IsLiveAgent(&second));
    AI(kFirst).StartAI();  // a released country starts no AI again
    EXPECT_FALSE(AI(kFirst).HasKing());
}

TEST_F(AgentTest, StopFinishAndCancelEmptyThePeonListAndKillOnlyWhatTheyOwn) {
    struct Case {
        const char* name;
        void (CAIAgent::*end)();
        bool owned;        // the ended agent is its owner's peon
        Lines immediately; // the log when the call returns: nothing is deleted yet
        Lines afterKills;  // what the KILL events delete
    };
    const Case cases[] = {
        {"stop, no owner", &CAIAgent::Stop, false, {}, {"idle:deleted", "busy:deleted"}},
        {"finish, no owner", &CAIAgent::Finish, false, {}, {"idle:deleted", "busy:deleted"}},
        {"cancel, no owner", &CAIAgent::Cancel, false, {}, {"idle:deleted", "busy:deleted", "ended:deleted"}},
        {"stop, owned", &CAIAgent::Stop, true, {}, {"idle:deleted", "busy:deleted"}},
        {"finish, owned", &CAIAgent::Finish, true, {}, {"idle:deleted", "busy:deleted", "ended:deleted"}},
        {"cancel, owned", &CAIAgent::Cancel, true, {}, {"idle:deleted", "busy:deleted", "ended:deleted"}},
    };
    for (const Case& c : cases) {
        CRecordingAgent& owner = MakeAgent("owner");
        CRecordingAgent& ended = MakeAgent("ended", c.owned ? &owner : nullptr);
        CRecordingAgent& idle = MakeAgent("idle", &ended);
        CRecordingAgent& busy = MakeAgent("busy", &ended);
        idle.Stop();  // an inactive peon is released, an active one cancelled
        // An inactive peon whose owner is another agent is taken off the list but not killed.
        CRecordingAgent& lent = MakeAgent("lent", &owner);
        lent.Stop();
        ended.AddPeon(&lent);
        const bool endedDeleted = c.afterKills.size() == 3;
        if (endedDeleted && !c.owned) Forget(&ended);
        Log().clear();

        (ended.*c.end)();
        EXPECT_EQ(Log(), c.immediately) << c.name << ": nothing is deleted before its KILL runs";
        EXPECT_TRUE(ended.GetPeons().IsEmpty()) << c.name;
        EXPECT_FALSE(ended.IsActive()) << c.name;
        EXPECT_TRUE(idle.IsCancelled() == false && busy.IsCancelled()) << c.name;
        RunImmediate();
        EXPECT_EQ(Log(), c.afterKills) << c.name;
        EXPECT_TRUE(CAIAgent::IsLiveAgent(&lent)) << c.name;
        EXPECT_EQ(CAIAgent::IsLiveAgent(&ended), !endedDeleted) << c.name;
        if (c.owned) {
            EXPECT_EQ(owner.GetPeons().Contains(&ended), !endedDeleted && c.end == &CAIAgent::Stop) << c.name;
        }
        Forget(&owner);
        delete &owner;  // takes what it still lists with it
        if (!endedDeleted && !c.owned) {
            Forget(&ended);
            delete &ended;
        }
        Log().clear();
    }
}

TEST_F(AgentTest, KillUnderAnActiveKingHandsBackPoolsAndUnitsAndRepointsAirUnits) {
    CAIKing& king = StartKing(kFirst);
    CRecordingAgent& plan = MakeAgent("plan", &king, true);
    plan.money = 40.0f;
    plan.manpower = 7.0f;
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1, 0);
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, 4, 22);
    CVQUnit& carried = AddUnit(kUnitLand, kFirst, 4, 0);
    CVQUnit& air = AddUnit(kUnitAir, kFirst, 2, 13);
    CVQUnit& watched = AddUnit(kUnitLand, kFirst, 3, 0);
    for (CVQUnit* unit : {&army, &fleet, &carried, &air}) plan.TakeUnit(unit);
    carried.m_inTransit = true;
    ASSERT_TRUE(plan.WatchUnit(&watched));

    king.ReleasePeon(&plan);  // the owner releases its peon: it is killed
    EXPECT_FLOAT_EQ(king.GetMoney(), 40.0f);
    EXPECT_FLOAT_EQ(king.GetManpower(), 7.0f);
    EXPECT_EQ(army.m_agent, &king);
    EXPECT_EQ(fleet.m_agent, king.GetAdmiral()) << "the king hands warships on to its admiral";
    EXPECT_TRUE(king.GetArmyList()->Contains(&army));
    EXPECT_TRUE(king.GetAdmiral()->GetFleetList()->Contains(&fleet));
    EXPECT_FALSE(king.GetAirList()->Contains(&air)) << "air units are not offered back";
    EXPECT_EQ(air.m_agent, &king) << "but they name the king";
    EXPECT_EQ(carried.m_agent, &king) << "a unit in transit is passed over, then re-pointed";
    EXPECT_FALSE(king.GetArmyList()->Contains(&carried));
    EXPECT_TRUE(watched.m_watchers.IsEmpty());
    EXPECT_TRUE(plan.GetWatchedUnits().IsEmpty());
    const auto kills = Queued(_CVQEVT_KILL_, plan.GetID());
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_FALSE(kills[0]->IsSend());
    EXPECT_TRUE(kills[0]->IsRunLocally());
    EXPECT_TRUE(CAIAgent::IsLiveAgent(&plan));
    RunImmediate();
    EXPECT_FALSE(CAIAgent::IsLiveAgent(&plan));
    EXPECT_EQ(Log().back(), "plan:deleted");
}

TEST_F(AgentTest, AnAgentKilledUnderAnInactiveKingLeavesNoUnitNamingIt) {
    CAIKing& king = King(kFirst);  // never started
    CRecordingAgent& plan = MakeAgent("plan", nullptr, true);
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1, 0);
    CVQUnit& air = AddUnit(kUnitAir, kFirst, 2, 13);
    CVQUnit& watched = AddUnit(kUnitLand, kFirst, 3, 0);
    plan.TakeUnit(&army);
    plan.TakeUnit(&air);
    plan.WatchUnit(&watched);
    plan.Subscribe(AIN_ARMY_ENTERED);
    plan.money = 5.0f;
    Forget(&plan);
    plan.Cancel();  // no owner: it kills itself
    EXPECT_FLOAT_EQ(king.GetMoney(), 0.0f);
    EXPECT_EQ(army.m_agent, &plan) << "kept until the agent goes";
    RunImmediate();
    EXPECT_EQ(army.m_agent, nullptr);
    EXPECT_EQ(air.m_agent, nullptr);
    EXPECT_TRUE(watched.m_watchers.IsEmpty());
    EXPECT_TRUE(g_aiSubscribers[AIN_ARMY_ENTERED].IsEmpty());
    Log().clear();
    army.EnterProvince(2);  // would reach the freed agent without the mend (ASan)
    EXPECT_TRUE(Log().empty());
}

TEST_F(AgentTest, TheKillHandlerDeletesOnlyTheAgentItsPayloadNames) {
    CAIKing& king = StartKing(kFirst);
    CRecordingAgent& agent = MakeAgent("agent");
    CVQUnit& unit = AddUnit(kUnitLand, kFirst, 1, 0);
    struct Case {
        const char* name;
        CVQID payload;
        bool unitStays, kingStays;
    };
    const Case cases[] = {
        {"a unit's identity", unit.GetID(), true, true},
        {"the king, whom its country owns", king.GetID(), true, true},
        {"nothing registered", CVQID(4712, 99999), true, true},
    };
    for (const Case& c : cases) {
        auto kill = std::make_unique<CVQIdentityEvent>(CVQIdentityEventData{{_CVQEVT_KILL_, {}, agent.GetID()}, c.payload, 0});
        EXPECT_EQ(CVQEvent::ProcessNow(std::move(kill)), 3) << c.name << ": consumed";
        EXPECT_TRUE(CVQUnit::IsLiveUnit(&unit)) << c.name;
        EXPECT_TRUE(CAIAgent::IsLiveAgent(&king)) << c.name;
        EXPECT_TRUE(CAIAgent::IsLiveAgent(&agent)) << c.name;
    }
}

TEST_F(AgentTest, TheAIsNetworkTypesComeFromTheHostAlone) {
    for (uint16_t type : {_CVQEVT_AI_TICK_, _CVQEVT_KILL_, _CVQEVT_TICK_RESOURCE_, _CVQEVT_ADD_OWNERAREA_})
        EXPECT_EQ(FindNetAuthorityRule(type), nullptr) << type;
    const CVQIdentityEvent kill(CVQIdentityEventData{{_CVQEVT_KILL_, {}, CVQID(4713, 2)}, CVQID(4713, 2), 0});
    SPlayerSlot slot;
    EXPECT_EQ(CheckNetAuthority(kill.GetData(), 1, slot), ENetAuthority::kHostOnly);
    EXPECT_FALSE(HasNetworkForm(_CVQEVT_AI_TICK_)) << "a tick in a packet is refused";
}

// A month of random creating, cancelling, killing and unit deletion: nothing may reach a freed
// agent or unit (the sanitizers watch), and nothing is left behind.
TEST_F(AgentTest, SeededChurnForAMonthLeavesNothingDangling) {
    CAIKing& king = StartKing(kFirst);
    VQSrand(1936);
    std::vector<CRecordingAgent*> agents;
    std::vector<CVQUnit*> units;
    for (int hour = 0; hour < 30 * 24; ++hour) {
        const int roll = VQRand() % 10;
        agents.erase(std::remove_if(agents.begin(), agents.end(), [](CAIAgent* a) { return !CAIAgent::IsLiveAgent(a); }),
                     agents.end());
        if (roll < 3 || agents.empty()) {
            CAIAgent* owner = agents.empty() || VQRand() % 3 == 0 ? static_cast<CAIAgent*>(&king)
                                                                  : agents[VQRand() % agents.size()];
            CRecordingAgent& made = MakeAgent("churn", owner, VQRand() % 2 == 0);
            made.Subscribe(AIN_ARMY_ENTERED);
            made.m_repeatHours = 1 + VQRand() % 5;
            made.ScheduleTickInHours(made.m_repeatHours, 0);
            agents.push_back(&made);
        } else if (roll < 5) {
            CVQUnit& unit = AddUnit(kUnitLand, kFirst, 1 + VQRand() % 4, 0);
            agents[VQRand() % agents.size()]->TakeUnit(&unit);
            agents[VQRand() % agents.size()]->WatchUnit(&unit);
            units.push_back(&unit);
        } else if (roll == 5) {
            agents[VQRand() % agents.size()]->Cancel();
        } else if (roll == 6) {
            agents[VQRand() % agents.size()]->Finish();
        } else if (roll == 7 && !units.empty()) {
            CVQUnit* unit = units[VQRand() % units.size()];
            std::erase(units, unit);
            AI(kFirst).RemoveUnit(unit->GetID());
            for (auto& held : m_units)
                if (held.get() == unit) (void)held.release();  // its KILL deletes it
        } else if (!units.empty()) {
            units[VQRand() % units.size()]->EnterProvince(1 + VQRand() % 4);
        }
        AdvanceHours(1);
    }
    for (CVQUnit* unit : units)
        EXPECT_TRUE(!unit->m_agent || CAIAgent::IsLiveAgent(unit->m_agent));
    AI(kFirst).StopAI();
    RunImmediate();
    EXPECT_FALSE(CAIAgent::IsLiveAgent(&king)) << "the released king went with its peons";
}

// A game held in a static object ends its AI at the program's exit, after whatever the AI first
// used during play has been torn down. The king's cancelled peon, whose KILL never ran, must go
// with the king without anything the program already destroyed.
TEST_F(AgentTest, AnAIShutDownAtTheProgramsExitDeletesTheKingsCancelledPeon) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: its statics made in this order
    EXPECT_EXIT(
        {
            struct SShutdownAtExit {
                CVQAI* country;
                ~SShutdownAtExit() { country->ShutdownAI(); }
            };
            static SShutdownAtExit atExit{&AI(kFirst)};
            CAIKing& king = StartKing(kFirst);
            CAIAgent* admiral = king.GetAdmiral();
            if (!admiral) std::exit(3);
            admiral->Cancel();  // its KILL stays queued
            std::exit(CAIAgent::CountLiveAgents() > 0 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
