// Delivery by addressee and the game-wide chain, with recording receivers.
#include "EventWorld.h"

#include "ai/AIAgent.h"
#include "scripted/GameEvent.h"
#include "events/servers/ServerEvents.h"
#include "world/Province.h"
#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Record notes the receiver's name and the event's type, so this one appears in the log as
// "scripted42:100" for event 100. The number in the name shows which of several scripted events
// was found.
class CRecordingScriptedEvent : public CVQGameEvent {
public:
    using CVQGameEvent::CVQGameEvent;
    int HandleEvent(CVQEvent* event) override {
        Record("scripted" + std::to_string(GetID().id), event);
        return 0;
    }
};

class CRecordingDynamic : public CVQDynamicObject {
public:
    // The flag may be null when a test does not care about destruction. Building the object is all
    // a test does to make it reachable by its identity.
    CRecordingDynamic(const DynamicID& id, bool* destroyed = nullptr) : m_destroyed(destroyed) { SetID(id); }
    ~CRecordingDynamic() override {
        if (m_destroyed) *m_destroyed = true;
    }
    int HandleEvent(CVQEvent* event) override {
        Record("dynamic", event);
        // A different answer from CRecordingIdentity's 2, so a test can tell from the result alone
        // which of the two kinds of object was reached.
        return 3;
    }
    bool* m_destroyed;
};

class CRecordingIdentity : public CIdentity {
public:
    CRecordingIdentity(const CVQID& id, bool* destroyed = nullptr) : m_destroyed(destroyed) { SetID(id); }
    ~CRecordingIdentity() override {
        if (m_destroyed) *m_destroyed = true;
    }
    int HandleEvent(CVQEvent* event) override {
        Record("identity", event);
        return 2;
    }
    bool* m_destroyed;
};

// Stands in the AI's list of war subscribers and notes every war it is told of as "first-second",
// with -1 for a country that is null.
class CWarWatcher : public CAIAgent {
public:
    CWarWatcher() : CAIAgent(nullptr) {}
    CAIKing* GetKing() override { return nullptr; }
    void OnWar(CVQCountry* country, CVQCountry* other) override {
        pairs.push_back(std::to_string(country ? country->GetIndex() : -1) + "-" +
                        std::to_string(other ? other->GetIndex() : -1));
    }
    std::vector<std::string> pairs;
};

class DeliveryTest : public CEventWorldTest {
protected:
    void SetUp() override {
        CEventWorldTest::SetUp();
        // Three provinces, so valid numbers run from 0 to 2 and 3 is the first one out of range.
        m_map = std::make_unique<CProvinceFixture>(3);
        g_global = &m_global;
    }
    void TearDown() override {
        // The combats go before the provinces that hold them. The wars belong to m_wars and are
        // deleted there, after which the global list only has its old pointers dropped. The
        // subscriber list is emptied because a watcher is a local object of its test and is gone
        // by now.
        CProvinceFixture::DeleteCombats();
        m_map.reset();
        for (CVQWar* war : m_wars) delete war;
        m_global.wars.RemoveAll();
        g_aiSubscribers[AIN_WAR].RemoveAll();
        CEventWorldTest::TearDown();
    }

    // Processes an event of the type to the addressee, run locally and sent when asked.
    int Send(uint16_t type, const CVQID& to, bool send = false) {
        CVQGenericEvent event(type, to);
        event.SetSend(send);
        // The event is processed within the call, so its answer and the log are complete when Send
        // returns.
        return event.Process();
    }

    CVQWar* AddWar(std::initializer_list<int> attackers, std::initializer_list<int> defenders) {
        auto* war = new CVQWar;
        for (int id : attackers) war->GetAttackers().GetMembers().AddTail(id);
        for (int id : defenders) war->GetDefenders().GetMembers().AddTail(id);
        // The war is entered in the game's list for the code under test and in m_wars for
        // deletion. Members keep the order given, and the order in which the AI is told of wars
        // follows from it.
        m_global.wars.AddTail(war);
        m_wars.push_back(war);
        return war;
    }

    std::unique_ptr<CProvinceFixture> m_map;
    std::vector<CVQWar*> m_wars;
};

TEST_F(DeliveryTest, EachAddresseeReachesItsReceiver) {
    SetRunningGame();
    // An answer other than 0, so that reaching the server cannot be confused with an event that
    // was dropped.
    m_server.m_answer = 3;
    CRecordingCountry country5(5, 3);
    g_countries[5] = &country5;
    CRecordingScriptedEvent scripted(42);
    CRecordingDynamic dynamic(CVQID(4712, 1));
    CRecordingIdentity registered(CVQID(4712, 2));

    // An event that finds no receiver answers 0 and leaves the log empty, whether the slot is
    // empty, the number is out of range or negative, or the type is unknown. Province 1 does
    // exist, which is why its row has an answer of its own although the log stays empty.
    const struct {
        CVQID to;
        Log log;
        int answer;
    } kCases[] = {
        {CVQID(8, 1), {"client:100"}, 0},
        {CVQID(8, 5), {"client:100"}, 0},
        {CVQID(2, 6), {"client:100"}, 0},
        {CVQID(2, 3), {"server:100"}, 3},
        {CVQID(2, 9), {"server:100"}, 3},  // the dispatcher decides what it serves
        {CVQID(3, 5), {"country5:100"}, 3},
        {CVQID(3, 6), {}, 0},    // an empty country slot
        {CVQID(3, 444), {}, 0},  // beyond the country table
        {CVQID(3, -1), {}, 0},
        {CVQID(4, 1), {}, kEventNotForProvince},  // a province handles no such event
        {CVQID(4, 3), {}, 0},  // beyond the province array
        {CVQID(4, -2), {}, 0},
        {CVQID(7, 42), {"scripted42:100"}, 0},
        {CVQID(7, 43), {}, 0},
        {CVQID(4712, 1), {"dynamic:100"}, 3},
        {CVQID(4712, 2), {"identity:100"}, 2},
        {CVQID(4713, 9), {}, 0},
        {CVQID(12, 1), {}, 0},
        {CVQID(65535, 7), {}, 0},
    };
    for (const auto& c : kCases) {
        EventLog().clear();
        const std::string label = std::to_string(c.to.type) + "," + std::to_string(c.to.id);
        EXPECT_EQ(Send(100, c.to), c.answer) << label;
        EXPECT_EQ(EventLog(), c.log) << label;
    }
}

// Each combat is numbered 50 plus the province asked for, so the one found in province 1 must be
// 51. The orders to 3 and -2 must not end up in a neighbouring province, which the empty provinces
// 0 and 2 confirm.
TEST_F(DeliveryTest, ProvinceAddresseeReachesThatProvinceOnly) {
    SetRunningGame();
    for (const CVQID& to : {CVQID(4, 1), CVQID(4, 3), CVQID(4, -2)}) {
        CVQRecordEvent event(_CVQEVT_COMBAT_CREATE_, to);
        event.SetI32(Rec::kCombatType, kBattleLand).SetID(Rec::kCombatID, CVQID(4712, 50 + to.id));
        event.Process();
    }
    EXPECT_EQ(CProvinceFixture::CombatCount((*m_map)[0]), 0);
    ASSERT_EQ(CProvinceFixture::CombatCount((*m_map)[1]), 1);
    EXPECT_EQ(CProvinceFixture::Combats((*m_map)[1]).front()->GetID(), CVQID(4712, 51));
    EXPECT_EQ(CProvinceFixture::CombatCount((*m_map)[2]), 0);
}

TEST_F(DeliveryTest, NullAddresseeIsDroppedEvenWhenToBeSent) {
    SetRunningGame();
    SetRole(ERole::kHost);
    EXPECT_EQ(Send(100, CVQID(), true), 0);
    EXPECT_TRUE(EventLog().empty());
    EXPECT_TRUE(g_scheduler.GetOutgoing().IsEmpty());
    // Any other addressee with the send flag leaves a copy, whether or not a receiver exists.
    Send(100, CVQID(3, 9), true);
    EXPECT_EQ(g_scheduler.GetOutgoing().GetCount(), 1);
}

TEST_F(DeliveryTest, KillDeletesTheAddressedDynamicObjectAndAsksARegisteredOne) {
    SetRunningGame();
    bool dynamicGone = false;
    bool identityGone = false;
    bool bystanderGone = false;
    // Allocated with new and not kept, because the kill event deletes it. The other two objects
    // are local, which only works as long as delivery does not delete them.
    new CRecordingDynamic(CVQID(4712, 1), &dynamicGone);
    CRecordingIdentity identity(CVQID(4712, 2), &identityGone);
    CRecordingDynamic bystander(CVQID(4712, 3), &bystanderGone);

    // The answer 3 equals the one the object's own handler gives, so it proves nothing about who
    // answered. The empty log checked below shows that the handler was not called.
    EXPECT_EQ(Send(_CVQEVT_KILL_, CVQID(4712, 1)), 3);
    EXPECT_TRUE(dynamicGone);
    EXPECT_EQ(LookupDynamicObject(CVQID(4712, 1)), nullptr);
    EXPECT_TRUE(EventLog().empty());  // a killed dynamic object is not asked first
    // A registered object (a leader, an AI agent) decides what the kill deletes: this one nothing.
    EXPECT_EQ(Send(_CVQEVT_KILL_, CVQID(4712, 2)), 2);
    EXPECT_FALSE(identityGone);
    EXPECT_EQ(LookupIdentity(CVQID(4712, 2)), &identity);
    EXPECT_EQ(EventLog(), (Log{"identity:192"}));
    EXPECT_EQ(Send(_CVQEVT_KILL_, CVQID(4712, 9)), 0);
    EXPECT_FALSE(bystanderGone);
}

// SetRunningGame is left out here, so there is neither a client nor a dispatcher to receive the
// events.
TEST_F(DeliveryTest, ServersAndClientAreOptional) {
    // Between two games no client and no dispatcher exist: such events are dropped unanswered.
    EXPECT_EQ(Send(318, g_clientID), 0);
    EXPECT_EQ(Send(100, CVQID(2, 3)), 0);
    EXPECT_TRUE(EventLog().empty());
}

TEST_F(DeliveryTest, GameWideChainAsksReceiversInOrder) {
    CRecordingCountry first(1);
    CRecordingCountry second(2);
    CRecordingOptMain options;
    CRecordingFrontEnd frontEnd;
    CRecordingPlayer player(1);

    // The defaults describe a running game with the options menu closed, so each row names only
    // what differs from that.
    struct Setting {
        bool sessionReady = true;
        bool started = true;
        bool frontEndActive = false;
        int optionsAnswer = -1;  // -1: menu closed
        int interfaceAnswer = 0;
        int countryAnswer = 0;
        bool player = false;
    };
    // An answer of 3 ends the chain when it comes from a country, or from a window for an input
    // event. For a game event the windows' answer is only remembered: with the interface answering
    // 3 to event 26, both countries are still asked and the result is 3. The countries are asked
    // from the end of their list, so country2 comes before country1.
    const struct {
        const char* name;
        uint16_t type;
        Setting setting;
        Log log;
        int answer;
    } kCases[] = {
        {"running game", 26, {}, {"session:26", "server:26", "map:26", "rules:26", "interface:26", "country2:26", "country1:26"}, 0},
        // A window here may answer a game event; the countries still run it, as on every machine.
        {"interface answers it", 26, {.interfaceAnswer = 1},
         {"session:26", "server:26", "map:26", "rules:26", "interface:26", "country2:26", "country1:26"}, 1},
        {"interface answers the hour", _CVQEVT_TIMER_HOUR_, {.interfaceAnswer = 1},
         {"session:24", "server:24", "map:24", "rules:24", "interface:24", "country2:24", "country1:24"}, 1},
        {"interface takes input", _CVQEVT_MOUSELBUP_, {.interfaceAnswer = 3},
         {"session:15", "server:15", "map:15", "rules:15", "interface:15"}, 3},
        {"a country takes it", 26, {.countryAnswer = 3}, {"session:26", "server:26", "map:26", "rules:26", "interface:26", "country2:26"}, 3},
        {"options menu answers it", 26, {.optionsAnswer = 1},
         {"options:26", "session:26", "server:26", "map:26", "rules:26", "interface:26", "country2:26", "country1:26"}, 1},
        {"options menu takes input", _CVQEVT_KEYUP_, {.optionsAnswer = 3}, {"options:23"}, 3},
        {"options menu passes", 26, {.optionsAnswer = 0, .interfaceAnswer = 3},
         {"options:26", "session:26", "server:26", "map:26", "rules:26", "interface:26", "country2:26", "country1:26"}, 3},
        {"not started", 26, {.started = false}, {"session:26", "server:26"}, 0},
        {"front end active", 26, {.frontEndActive = true, .optionsAnswer = 0}, {"options:26", "frontend:26"}, 0},
        {"no world", 26, {.sessionReady = false}, {"frontend:26"}, 0},
        {"winner to the player", 85, {.player = true}, {"player:85"}, 5},
        {"winner without a player", 85, {}, {}, 0},
        {"ready is the peer's", 12, {}, {"session:12", "server:12"}, 3},
    };
    for (const auto& c : kCases) {
        EventLog().clear();
        // Restores the full running state first, and the lines after it then apply the row's
        // differences. In the other order the row's settings could be overwritten.
        SetRunningGame();
        g_sessionReady = c.setting.sessionReady ? 1 : 0;
        m_game.m_started = c.setting.started ? 1 : 0;
        g_frontEnd = &frontEnd;
        frontEnd.SetActive(c.setting.frontEndActive);
        g_optMain = c.setting.optionsAnswer >= 0 ? &options : nullptr;
        options.m_answer = c.setting.optionsAnswer;
        m_interface.m_answer = c.setting.interfaceAnswer;
        first.m_answer = c.setting.countryAnswer;
        second.m_answer = c.setting.countryAnswer;
        g_player = c.setting.player ? &player : nullptr;
        CVQObjectList countries;
        countries.AddTail(&first);
        countries.AddTail(&second);
        g_countryObjects = &countries;

        EXPECT_EQ(Send(c.type, g_everyoneID), c.answer) << c.name;
        EXPECT_EQ(EventLog(), c.log) << c.name;

        countries.RemoveAll();  // the list would delete its receivers
        // The list is local to this pass of the loop, so the global pointer must not outlive it.
        g_countryObjects = nullptr;
    }
}

// With the started flag off, only the session and the server are asked. Seeing the map, the rules
// and the interface in the log therefore shows that the flag was raised before the chain reached
// them, not after.
TEST_F(DeliveryTest, GameStartedFlagIsSetBeforeTheGameReceiversAreAsked) {
    SetRunningGame();
    m_game.m_started = 0;
    Send(_CVQEVT_GAME_STARTED_, g_everyoneID);
    EXPECT_TRUE(m_game.HasStarted());
    EXPECT_EQ(EventLog(), (Log{"session:83", "server:83", "map:83", "rules:83", "interface:83"}));
    Send(_CVQEVT_GAME_END_, g_everyoneID);
    EXPECT_EQ(m_game.m_ended, 1);
}

TEST_F(DeliveryTest, GameStartTellsTheAIOfEveryWarOnlyWhereAuthoritative) {
    CWarWatcher watcher;
    g_aiSubscribers[AIN_WAR].AddTail(&watcher);
    CRecordingCountry c1(1), c2(2), c3(3), c4(4);
    for (CRecordingCountry* c : {&c1, &c2, &c3, &c4}) g_countries[c->GetIndex()] = c;
    // Each attacker is paired with each defender, attacker first: {1, 2} against {3} gives "1-3"
    // and "2-3", and {4} against {1} gives "4-1". A client is told of none.
    AddWar({1, 2}, {3});
    AddWar({4}, {1});
    const struct {
        ERole role;
        std::vector<std::string> pairs;
    } kCases[] = {
        {ERole::kSinglePlayer, {"1-3", "2-3", "4-1"}},
        {ERole::kHost, {"1-3", "2-3", "4-1"}},
        {ERole::kClient, {}},
    };
    for (const auto& c : kCases) {
        watcher.pairs.clear();
        SetRunningGame();
        SetRole(c.role);
        Send(_CVQEVT_GAME_STARTED_, g_everyoneID);
        EXPECT_EQ(watcher.pairs, c.pairs) << RoleName(c.role);
        // Another type never does.
        watcher.pairs.clear();
        Send(_CVQEVT_GAME_END_, g_everyoneID);
        EXPECT_TRUE(watcher.pairs.empty());
    }
}

TEST_F(DeliveryTest, GameStartAnsweredByTheOptionsMenuStillReachesTheGame) {
    CWarWatcher watcher;
    g_aiSubscribers[AIN_WAR].AddTail(&watcher);
    CRecordingCountry c1(1), c2(2);
    g_countries[1] = &c1;
    g_countries[2] = &c2;
    AddWar({1}, {2});
    SetRunningGame();
    CRecordingOptMain options;
    // An answer of 3 from the menu is enough to end the chain for an input event. The start of the
    // game must go on all the same, or this machine would stay in the state before the start; the
    // 3 is still what Process returns.
    options.m_answer = 3;
    g_optMain = &options;
    EXPECT_EQ(Send(_CVQEVT_GAME_STARTED_, g_everyoneID), 3);
    EXPECT_TRUE(m_game.HasStarted());
    EXPECT_EQ(watcher.pairs, (std::vector<std::string>{"1-2"}));
}

// Slots are matched by the player number stored in them, not by their position: player 4 holds
// slots 1 and 2, and both become ready and take the check value, while slot 0 stays as it was.
TEST_F(DeliveryTest, ReadyEventMarksEverySlotOfThePlayer) {
    SetRunningGame();
    SetRole(ERole::kHost, 3);
    m_peer.m_slots[0].playerNumber = 0;
    m_peer.m_slots[1].playerNumber = 4;
    m_peer.m_slots[2].playerNumber = 4;
    CVQBootUpEvent ready(_CVQEVT_BOOTUP_READY_, 4, 0x1234);
    EXPECT_EQ(ready.Process(), 3);
    EXPECT_EQ(m_peer.m_slots[0].ready, 0);
    EXPECT_EQ(m_peer.m_slots[1].ready, 1);
    EXPECT_EQ(m_peer.m_slots[2].ready, 1);
    EXPECT_EQ(m_peer.m_slots[2].checkValue, 0x1234u);
    EXPECT_EQ(EventLog(), (Log{"session:12", "server:12"}));
}

TEST_F(DeliveryTest, PlayerStartOnTheHostStartsTheTimerOnceAllPresentHaveStarted) {
    const struct {
        const char* name;
        ERole role;
        std::vector<int> alreadyStarted;
        std::vector<int> left;
        int player;
        bool marked;
        bool timerPosted;
        bool timerStartedBefore = false;
    } kCases[] = {
        {"last of three", ERole::kHost, {0, 1}, {}, 2, true, true},
        {"one still missing", ERole::kHost, {0}, {}, 2, true, false},
        {"the missing one left", ERole::kHost, {0}, {1}, 2, true, true},
        {"a client only marks", ERole::kClient, {0, 1}, {}, 2, true, false},
        {"number beyond the slots", ERole::kHost, {0, 1, 2}, {}, 32, false, false},
        {"negative number", ERole::kHost, {0, 1, 2}, {}, -1, false, false},
        // Once the game's timer has started, a late report must not start the clock again.
        {"the timer started already", ERole::kHost, {0, 1, 2}, {}, 2, true, false, true},
    };
    for (const auto& c : kCases) {
        // An event posted by the previous row is only looked at with Peek and is still waiting, so
        // it has to be removed before this row checks the queue.
        g_scheduler.RemoveAll();
        SetRunningGame();
        SetRole(c.role, 3);
        for (SPlayerSlot& slot : m_peer.m_slots) slot = SPlayerSlot();
        for (int i : c.alreadyStarted) m_peer.m_slots[i].started = 1;
        for (int i : c.left) m_peer.m_slots[i].left = 1;
        m_peer.m_gameTimerStarted = c.timerStartedBefore ? 1 : 0;
        // A copy taken before the event, so that for a number out of range the test can show that
        // no slot at all was changed.
        SPlayerSlot before[kMaxPlayers];
        std::copy(std::begin(m_peer.m_slots), std::end(m_peer.m_slots), before);

        CVQBootUpEvent start(_CVQEVT_PLAYER_START_, c.player, 0);
        // The event answers 3 in every row, even when the number fits no slot, so the answer does
        // not tell whether a player was marked.
        EXPECT_EQ(start.Process(), 3) << c.name;
        if (c.marked) {
            EXPECT_EQ(m_peer.m_slots[c.player].started, 1) << c.name;
        } else {
            for (int i = 0; i < kMaxPlayers; ++i) EXPECT_EQ(m_peer.m_slots[i].started, before[i].started) << c.name;
        }
        const CVQEvent* posted = g_scheduler.Peek();
        EXPECT_EQ(posted != nullptr, c.timerPosted) << c.name;
        if (posted) {
            EXPECT_EQ(posted->GetType(), _CVQEVT_START_GAME_TIMER_) << c.name;
            EXPECT_EQ(posted->GetAddressee(), g_everyoneID) << c.name;
            EXPECT_TRUE(posted->IsSend() && posted->IsRunLocally()) << c.name;
        }
    }
}

TEST_F(DeliveryTest, StartGameTimerStartsTheClockWhenItHasATimer) {
    SetRunningGame();
    // The waiting flag is cleared only together with the start of the clock. Clearing it without a
    // clock would end the waiting while time still stood still.
    m_game.m_waitForStart = 1;
    // Without a clock nothing starts, and the session keeps waiting.
    EXPECT_EQ(Send(_CVQEVT_START_GAME_TIMER_, g_everyoneID), 0);
    EXPECT_EQ(m_game.m_waitForStart, 1);

    StartManualClock();
    EXPECT_FALSE(g_gameClock->IsRunning());
    EXPECT_EQ(Send(_CVQEVT_START_GAME_TIMER_, g_everyoneID), 3);
    EXPECT_EQ(m_game.m_waitForStart, 0);
    EXPECT_TRUE(g_gameClock->IsRunning());
}

TEST_F(DeliveryTest, TickLoopGrantsOneClickPerFrame) {
    // This test does not call SetRunningGame, so it puts the interface in place itself.
    g_interface = &m_interface;
    m_interface.m_clickPermit = 0;
    m_interface.m_hoverToken = 0;
    Send(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
    EXPECT_EQ(m_interface.m_clickPermit, 1);
    EXPECT_EQ(m_interface.m_hoverToken, 1);
    m_interface.m_clickPermit = 0;
    // The permit is set back to 0 first, so the check shows that another event type does not renew
    // it.
    Send(27, g_everyoneID);
    EXPECT_EQ(m_interface.m_clickPermit, 0);
}

// A window of this machine that closes itself on whatever event comes next, as a timed message
// box or a menu left by the mouse does.
class CSelfClosingWindow : public CVQObj {
public:
    explicit CSelfClosingWindow(bool* closed) : m_closed(closed) {}
    // Writes through the pointer on destruction, so the flag must outlive the window. The result
    // kEventHandledDelete below asks whoever routed the event to delete the window.
    ~CSelfClosingWindow() override { *m_closed = true; }
    int HandleEvent(CVQEvent* event) override {
        Record("window", event);
        return kEventHandledDelete;
    }
    bool* m_closed;
};

TEST_F(DeliveryTest, AWindowClosingItselfOnTheHourLeavesTheHourToTheCountries) {
    SetRunningGame();
    CInterface screen;  // the real routing through the windows
    g_interface = &screen;
    bool closed = false;
    // The window has to come from new, since the interface deletes it during the event. It is the
    // only window in the list, so the log shows "window:24" where the other tests show the
    // interface.
    screen.GetWindowList().AddTail(new CSelfClosingWindow(&closed));
    CRecordingCountry first(1);
    CRecordingCountry second(2);
    CVQObjectList countries;
    countries.AddTail(&first);
    countries.AddTail(&second);
    g_countryObjects = &countries;

    Send(_CVQEVT_TIMER_HOUR_, g_everyoneID);
    EXPECT_TRUE(closed);
    EXPECT_EQ(EventLog(), (Log{"session:24", "server:24", "map:24", "rules:24", "window:24", "country2:24", "country1:24"}));

    countries.RemoveAll();  // the list would delete its receivers
    g_countryObjects = nullptr;
    // The interface used here is a local object, so the pointer goes back to the fixture's own
    // before this one is destroyed.
    g_interface = &m_interface;
}

}  // namespace
