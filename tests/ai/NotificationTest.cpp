// Delivery of the AI's notifications, and the senders that raise them in the world's own code.
#include "AIWorld.h"

#include "ai/AIMinisters.h"

#include "ai/AISubscriber.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "NetworkStack.h"
#include "events/servers/ServerEvents.h"

namespace {

using namespace ai_world;
using NotificationTest = CAIWorldTest;
using Lines = std::vector<std::string>;

// Checks who hears a notification, in what order, and which game code raises it. Recording agents
// subscribe to notification lists and write each callback they get as one line to a shared log,
// with the ids of the units, countries or provinces involved; this helper gives the unit's id in
// that form. A test sets up its agents, clears the log, raises something and compares the whole
// log, so a missing, repeated or misplaced delivery fails it. The last test goes through the
// world's own code instead of calling the notifiers.
std::string Id(const CVQUnit& unit) { return std::to_string(unit.GetID().id); }

TEST_F(NotificationTest, TheOwnerHearsFirstThenPlansThenTheOthers) {
    CRecordingAgent& minister = MakeAgent("minister");
    CRecordingAgent& plan = MakeAgent("plan", nullptr, true);
    CRecordingAgent& other = MakeAgent("other");
    minister.Subscribe(AIN_ARMY_ENTERED);
    other.Subscribe(AIN_ARMY_ENTERED);
    plan.Subscribe(AIN_ARMY_ENTERED);  // subscribed last, heard first
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1, 0);
    // Taking the army makes the minister its owner as well as a subscriber, which is why it
    // appears twice below: once ahead of the list and once at its own place in it.
    minister.TakeUnit(&army);
    Log().clear();
    NotifyUnitEntered(&army);
    const std::string u = Id(army);
    EXPECT_EQ(Log(), (Lines{"minister:armyEntered " + u, "plan:armyEntered " + u, "minister:armyEntered " + u,
                            "other:armyEntered " + u}));
}

// A plan subscribing during a delivery goes to the head, which the walk has passed: it hears the
// next delivery, and nobody already heard hears twice. An agent added at the tail hears this one.
TEST_F(NotificationTest, SubscribingMidDeliveryNeitherRepeatsNorSkipsAnyone) {
    CRecordingAgent& first = MakeAgent("first");
    CRecordingAgent& second = MakeAgent("second");
    CRecordingAgent& plan = MakeAgent("plan", nullptr, true);
    CRecordingAgent& late = MakeAgent("late");
    first.Subscribe(AIN_WAR);
    second.Subscribe(AIN_WAR);
    first.actOn = "war";
    // Runs inside the first agent's callback, while the walk stands on that agent's node, so both
    // new subscribers join a list that is being walked.
    first.action = [&] {
        plan.Subscribe(AIN_WAR);
        late.Subscribe(AIN_WAR);
    };
    NotifyAISubscribers2(AIN_WAR, &CAIAgent::OnWar, &AI(kFirst), &AI(kSecond));
    EXPECT_EQ(Log(), (Lines{"first:war 1 2", "second:war 1 2", "late:war 1 2"}));
    Log().clear();
    // A second delivery shows the order the list has settled in: the plan at the head, then the
    // others as they joined.
    NotifyAISubscribers2(AIN_WAR, &CAIAgent::OnWar, &AI(kFirst), &AI(kSecond));
    EXPECT_EQ(Log(), (Lines{"plan:war 1 2", "first:war 1 2", "second:war 1 2", "late:war 1 2"}));
}

TEST_F(NotificationTest, EachUnitKindReachesItsOwnListAndCallback) {
    CRecordingAgent& agent = MakeAgent("a");
    // With a subscription to every list, a notification sent to the wrong list or callback shows
    // up as a wrong or extra line instead of going unseen.
    for (int type = 0; type < kAINotificationCount; ++type) agent.Subscribe(type);
    struct Case {
        int kind, divisionType;
        const char* kindName;
    };
    for (const Case& c : {Case{kUnitLand, 0, "army"}, Case{kUnitNaval, 22, "fleet"}, Case{kUnitAir, 13, "air"}}) {
        CVQUnit& unit = AddUnit(c.kind, kFirst, c.kind == kUnitNaval ? kSea : 1, c.divisionType);
        Log().clear();
        NotifyUnitEntered(&unit);
        NotifyUnitStopped(&unit);
        NotifyUnitCombatStarted(&unit);
        NotifyUnitCombatEnded(&unit);
        NotifyUnitDeleted(&unit);
        const std::string k = c.kindName, u = " " + Id(unit);
        EXPECT_EQ(Log(), (Lines{"a:" + k + "Entered" + u, "a:" + k + "Stopped" + u, "a:" + k + "CombatStarted" + u,
                                "a:" + k + "CombatEnded" + u, "a:" + k + "Deleted" + u}))
            << k;
    }
}

TEST_F(NotificationTest, CallbacksMayUnsubscribeOrDeleteOthersMidDelivery) {
    CRecordingAgent& first = MakeAgent("first");
    CRecordingAgent& second = MakeAgent("second");
    CRecordingAgent& third = MakeAgent("third");
    CRecordingAgent& fourth = MakeAgent("fourth");
    for (CRecordingAgent* agent : {&first, &second, &third, &fourth}) agent->Subscribe(AIN_WAR);
    first.actOn = "war";
    // While the walk stands on the first agent, the next two nodes go away in different ways: one
    // agent lives on unsubscribed, the other is destroyed. The action must run only once, since
    // the second delivery below reaches the first agent again and the third cannot be deleted
    // twice.
    first.action = [&] {
        second.Unsubscribe(AIN_WAR);
        Forget(&third);
        delete &third;  // as a shutdown would, during the walk
    };
    NotifyAISubscribers2(AIN_WAR, &CAIAgent::OnWar, &AI(kFirst), &AI(kSecond));
    // The deletion line comes from the third agent's end, not from a delivery, and the fourth
    // still hears the war although both nodes before it are gone.
    EXPECT_EQ(Log(), (Lines{"first:war 1 2", "third:deleted", "fourth:war 1 2"}));
    EXPECT_EQ(g_aiSubscribers[AIN_WAR].GetCount(), 2) << "first and fourth remain subscribed";
    Log().clear();
    // The countries are swapped so that these lines cannot be mistaken for those of the first
    // delivery.
    NotifyAISubscribers2(AIN_WAR, &CAIAgent::OnWar, &AI(kSecond), &AI(kFirst));
    EXPECT_EQ(Log(), (Lines{"first:war 2 1", "fourth:war 2 1"}));
}

TEST_F(NotificationTest, NothingIsDeliveredOnANetworkClient) {
    CRecordingAgent& agent = MakeAgent("a");
    for (int type = 0; type < kAINotificationCount; ++type) agent.Subscribe(type);
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1, 0);
    agent.TakeUnit(&army);
    SNetworkStack stack(ENetworkSeat::kHost, 2);
    // The host's turn comes first and proves that the same calls do deliver; without it the
    // client's empty log would show nothing.
    for (int host = 1; host >= 0; --host) {
        stack.peer.m_host = static_cast<uint8_t>(host);
        Log().clear();
        NotifyUnitEntered(&army);
        NotifyAISubscribers2(AIN_PEACE, &CAIAgent::OnPeace, &AI(kFirst), &AI(kSecond));
        NotifyAISubscribersCountry(AIN_ALLIANCE_JOINED, &AI(kFirst), &AI(kSecond));
        NotifyBattleResult(kFirst, nullptr, 0);
        NotifyArmyCreated(&(*m_map)[1]);
        NotifyLeaderArrived(&AI(kFirst), 4);
        NotifyArmyCompleted(&army);
        // The host's ten lines: the entry is heard twice, by the agent as owner and as subscriber,
        // the five notices after it once each, and the army's completion gives the remaining
        // three.
        EXPECT_EQ(Log().size(), host ? 10u : 0u) << (host ? "host" : "client");
    }
}

TEST_F(NotificationTest, AlliancesReachOnAllianceChangedAndBattleResultsOnlyTheirList) {
    CRecordingAgent& agent = MakeAgent("a");
    // The two agents split the lists between them without overlap, so a battle result that strayed
    // to another list, or an alliance notice that strayed to the judge, would add a line.
    for (int type = 0; type < kAINotificationCount; ++type)
        if (type != AIN_BATTLE_RESULT) agent.Subscribe(type);
    CRecordingAgent& judge = MakeAgent("judge");
    judge.Subscribe(AIN_BATTLE_RESULT);
    // Joining and leaving have separate lists but end in the same callback, so the log tells them
    // apart only by the order of the countries.
    NotifyAISubscribersCountry(AIN_ALLIANCE_JOINED, &AI(kFirst), &AI(kSecond));
    NotifyAISubscribersCountry(AIN_ALLIANCE_LEFT, &AI(kSecond), &AI(kFirst));
    NotifyBattleResult(kSecond, nullptr, 1);
    EXPECT_EQ(Log(), (Lines{"a:alliance 1 2", "a:alliance 2 1", "judge:battleResult 2 1"}));
}

TEST_F(NotificationTest, AFinishedUnitGoesToItsOwnerOrTheKingBeforeItHasEntered) {
    // The king has to be started, since units of a country whose king is not running get no agent,
    // as the end of this test shows.
    CAIKing& king = StartKing(kFirst);
    CRecordingAgent& watcher = MakeAgent("w");
    for (int type : {AIN_ARMY_COMPLETED, AIN_FLEET_COMPLETED, AIN_AIR_COMPLETED, AIN_ARMY_ENTERED, AIN_FLEET_ENTERED,
                     AIN_AIR_ENTERED})
        watcher.Subscribe(type);
    // The holder subscribes to nothing, so any line it logs reached it as the unit's owner.
    CRecordingAgent& holder = MakeAgent("holder");
    struct Case {
        int kind, divisionType;
        const char* kindName;
        bool held;
    };
    for (const Case& c : {Case{kUnitLand, 0, "army", true}, Case{kUnitNaval, 22, "fleet", false},
                          Case{kUnitAir, 13, "air", false}, Case{kUnitLand, 0, "army", false}}) {
        CVQUnit& unit = AddUnit(c.kind, kFirst, c.kind == kUnitNaval ? kSea : 1, c.divisionType);
        // The field is set directly, without TakeUnit, so the holder is named but does not have
        // the unit yet; finishing the unit is what hands it over.
        if (c.held) unit.m_agent = &holder;  // made for the holder: its creation record named it
        Log().clear();
        NotifyUnitFinished(&unit);
        const std::string k = c.kindName, u = " " + Id(unit);
        if (c.held) {
            // The holder receives the unit before anything is announced. Then completion is told
            // in full, owner before subscriber, and only after that the entry.
            EXPECT_EQ(Log(), (Lines{"holder:receive" + u, "holder:" + k + "Completed" + u, "w:" + k + "Completed" + u,
                                    "holder:" + k + "Entered" + u, "w:" + k + "Entered" + u}));
            EXPECT_TRUE(holder.GetArmyList()->Contains(&unit));
        } else {
            // The king and its ministers are not recording agents, so their taking of the unit
            // leaves no line and has to be read from the unit's agent.
            EXPECT_EQ(Log(), (Lines{"w:" + k + "Completed" + u, "w:" + k + "Entered" + u})) << k;
            // The king keeps armies and hands fleets to its admiral, air units to its marshal.
            const CAIAgent* taker = c.kind == kUnitNaval ? static_cast<CAIAgent*>(king.GetAdmiral())
                                    : c.kind == kUnitAir  ? static_cast<CAIAgent*>(king.GetAirMarshal())
                                                          : &king;
            EXPECT_EQ(unit.m_agent, taker) << k << ": the king took it before it entered";
        }
    }
    // A human country's unit, or one of a king not started, goes to nobody.
    CVQUnit& human = AddUnit(kUnitLand, kHuman, 5, 0);
    // The second country's king was never started here, so this unit has nobody to take it either.
    CVQUnit& idle = AddUnit(kUnitLand, kSecond, 5, 0);
    NotifyUnitFinished(&human);
    NotifyUnitFinished(&idle);
    EXPECT_EQ(human.m_agent, nullptr);
    EXPECT_EQ(idle.m_agent, nullptr);
}

TEST_F(NotificationTest, ADeletedUnitIsReleasedBeforeItsDeletionIsTold) {
    CRecordingAgent& holder = MakeAgent("holder");
    CRecordingAgent& watcher = MakeAgent("w");
    for (int type : {AIN_ARMY_DELETED, AIN_FLEET_DELETED, AIN_AIR_DELETED}) {
        holder.Subscribe(type);
        watcher.Subscribe(type);
    }
    struct Case {
        int kind, divisionType;
        const char* kindName;
        const char* release;
    };
    for (const Case& c : {Case{kUnitLand, 0, "army", "releaseArmy"}, Case{kUnitNaval, 22, "fleet", "releaseFleet"},
                          Case{kUnitAir, 13, "air", "releaseAir"}}) {
        CVQUnit& unit = AddUnit(c.kind, kFirst, c.kind == kUnitNaval ? kSea : 2, c.divisionType);
        holder.TakeUnit(&unit);
        // Watching is separate from owning and from the subscriptions; it is set up here so that
        // the end of the loop can check that it is dropped with the unit.
        watcher.WatchUnit(&unit);
        Log().clear();
        // Removal takes the unit from its country but does not destroy it at once, so its agent
        // can still be read below and it can be removed a second time.
        AI(kFirst).RemoveUnit(unit.GetID());
        const std::string k = c.kindName, u = " " + Id(unit);
        // Released and cleared first, so the owner hears it once, as a subscriber.
        EXPECT_EQ(Log(), (Lines{std::string("holder:") + c.release + u, "holder:" + k + "Deleted" + u,
                                "w:" + k + "Deleted" + u}));
        EXPECT_EQ(unit.m_agent, nullptr);
        AI(kFirst).RemoveUnit(unit.GetID());
        // The log was not cleared in between, so the count stays at the three lines of the first
        // removal.
        EXPECT_EQ(Log().size(), 3u) << "a second removal tells nothing";
        // The fixture owns the unit through a smart pointer, but the unit's own event is about to
        // delete it. Ownership is given up here, or the unit would be deleted twice.
        for (auto& held : m_units)
            if (held.get() == &unit) (void)held.release();
        RunImmediate();  // the unit's own KILL deletes it; its watcher forgets it
        // The unit no longer exists at this point, so nothing but its address may be used.
        EXPECT_FALSE(watcher.IsWatchingUnit(&unit));
    }
}

// Rows raised through the code that sends them, with a case that must stay silent.
TEST_F(NotificationTest, TheSendersRaiseTheirRows) {
    CRecordingAgent& agent = MakeAgent("a");
    for (int type = 0; type < kAINotificationCount; ++type) agent.Subscribe(type);
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1, 0);
    const std::string u = Id(army);
    struct Row {
        const char* name;
        std::function<void()> send;
        Lines heard;
    };
    // The rows run in this order on one world and build on each other: setting the same owner
    // again is silent only because the row before has already set it.
    const Row rows[] = {
        {"a move step arrives", [&] { army.EnterProvince(2); }, {"a:armyEntered " + u}},
        {"the unit's finish event",
         [&] {
             // The finish event is handed to the unit itself, so its own handler has to raise both
             // lines, completion before entry.
             CVQRecordEvent finished(_CVQEVT_UNIT_FINISH_, army.GetID());
             army.HandleEvent(&finished);
         },
         {"a:armyCompleted " + u, "a:armyEntered " + u}},
        {"all movement cancelled", [&] { army.CancelAllMovement(); }, {"a:armyStopped " + u}},
        {"a country takes control of a province",
         [&] {
             auto change = std::make_unique<CVQRecordEvent>(_CVQEVT_PROVCHANGECONTROL_, AI(kSecond).GetID());
             change->SetI32(Rec::kProvEventProvince, 3);
             AI(kSecond).OnProvChangeControl(change.get());
         },
         {"a:controlChanged 2 3"}},
        {"a province changes owner", [&] { (*m_map)[4].SetOwner(&AI(kSecond), true); }, {"a:ownerSet 1 4"}},
        {"the same owner again", [&] { (*m_map)[4].SetOwner(&AI(kSecond), true); }, {}},
        {"the rebels make an army",
         [&] {
             CVQCountry rebels;
             rebels.SetID(CVQID(kIdTypeCountry, kRebelCountry));
             // For this row a local country takes the rebels' place in the country table, so that
             // code looking up the country by id finds it.
             g_countries[kRebelCountry] = &rebels;
             CVQUnit* made = rebels.CreateLandUnit(3, CVQID(), GetCurrentDate(), CVQID(), CVQID(), "Rebels");
             // The army is removed and its deletion run while the rebels are still registered and
             // alive.
             rebels.RemoveUnit(made->GetID());
             RunImmediate();
             // The entry must be cleared before the local country goes out of scope, or the table
             // would keep a dangling pointer for the later rows.
             g_countries[kRebelCountry] = nullptr;
         },
         {"a:armyCreated 3"}},
        {"another country makes an army",
         [&] {
             // The counterpart to the rebels' row: the same call for an ordinary country must
             // raise no creation notice.
             CVQUnit* made = AI(kSecond).CreateLandUnit(6, CVQID(), GetCurrentDate(), CVQID(), CVQID(), "Army");
             AI(kSecond).RemoveUnit(made->GetID());
             RunImmediate();
         },
         {}},
        {"a fleet is made: it enters when finished",
         [&] {
             CVQUnit* made = AI(kSecond).CreateNavalUnit(kSea, CVQID(), GetCurrentDate(), CVQID(), CVQID(), "Fleet");
             // A failed assertion leaves only this lambda; the loop goes on with the comparison
             // and the remaining rows.
             ASSERT_NE(made, nullptr);
             EXPECT_EQ(made->GetLocation(), kSea);
             AI(kSecond).RemoveUnit(made->GetID());
             RunImmediate();
         },
         {}},
    };
    for (const Row& row : rows) {
        Log().clear();
        row.send();
        Lines heard;  // the made armies' own deletions left out
        for (const std::string& line : Log())
            if (line.find("Deleted") == std::string::npos) heard.push_back(line);
        EXPECT_EQ(heard, row.heard) << row.name;
    }
}

}  // namespace
