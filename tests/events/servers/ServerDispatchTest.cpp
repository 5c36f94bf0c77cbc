// The dispatcher {2, 1}: which server an event reaches, on which machine, in which order.
#include "ServerWorld.h"

namespace {

// One log is shared by all the logging classes, so the order of its entries is the order in which
// the handlers were entered. It outlives a single test, which is why SetUp, TearDown and the cases
// clear it themselves.
std::vector<std::string>& DispatchLog() {
    static std::vector<std::string> log;
    return log;
}

// The entry is written before the real server runs, so the log shows that the event arrived
// whatever the server then answers.
class CLoggingCombatServer : public CVQCombatServer {
public:
    int HandleEvent(CVQEvent* event) override {
        DispatchLog().push_back("combat");
        return CVQCombatServer::HandleEvent(event);
    }
};

class CLoggingUnitServer : public CVQUnitServer {
public:
    int HandleEvent(CVQEvent* event) override {
        DispatchLog().push_back("units");
        return CVQUnitServer::HandleEvent(event);
    }
};

class CLoggingLeaderServer : public CVQLeaderServer {
public:
    int HandleEvent(CVQEvent* event) override {
        DispatchLog().push_back("leaders");
        return CVQLeaderServer::HandleEvent(event);
    }
};

// Logs the outcomes that the function servers (1, 5, 7, 8) publish to it.
class CLoggingCountry : public CVQCountry {
public:
    explicit CLoggingCountry(int id) { SetID(CVQID(kIdTypeCountry, id)); }
    int HandleEvent(CVQEvent* event) override {
        DispatchLog().push_back("country:" + std::to_string(event->GetType()));
        return CVQCountry::HandleEvent(event);
    }
};

// Servers 2, 3 and 4 are swapped for logging versions and show up on entry. Servers 1, 5, 7 and 8
// stay as the session made them and show up through the outcome they send to England, which is a
// logging country here.
class ServerDispatchTest : public CServerWorldTest {
protected:
    void SetUp() override {
        CServerWorldTest::SetUp();
        DispatchLog().clear();
        m_logging = std::make_unique<CLoggingCountry>(kEngland);
        g_countries[kEngland] = m_logging.get();
        // The logging servers take the place of the session's.
        delete g_combatServer;
        delete g_unitServer;
        delete g_leaderServer;
        g_combatServer = new CLoggingCombatServer();
        g_unitServer = new CLoggingUnitServer();
        g_leaderServer = new CLoggingLeaderServer();
        EnsureUnit();
    }
    void TearDown() override {
        // m_logging owns the country while g_countries holds its bare address, so the base class
        // takes the world down first, while that address is still good.
        CServerWorldTest::TearDown();
        m_logging.reset();
        DispatchLog().clear();
    }

    // A request for server n that each function server answers with an outcome to England.
    std::unique_ptr<CVQRecordEvent> RequestFor(int server, const CVQID& addressee) {
        // Servers 2, 3 and 4 log on entry, so a plain timer event is enough for them. Servers 6
        // and 9, from which no entry is expected, get it too.
        uint16_t type = _CVQEVT_TIMER_MONTH_;
        if (server == kServerUnitOrganisation) type = _CVQEVT_REQUEST_DISBAND_UNIT_;
        if (server == kServerProduction) type = _CVQEVT_REQUEST_INVESTMENT_CHANGE_;
        if (server == kServerDiplomacy) type = _CVQEVT_REQ_INSULT_;
        if (server == kServerEspionage) type = 479;
        auto event = std::make_unique<CVQRecordEvent>(type, addressee);
        // The disband request names just the unit, and England is reached as its owner. The other
        // types carry two country numbers, England at 26 and France at 30.
        if (type == _CVQEVT_REQUEST_DISBAND_UNIT_)
            event->SetID(Rec::kUnitObject, m_unit->GetID());
        else
            event->SetI32(26, kEngland).SetI32(30, kFrance);
        return event;
    }

    // The disband request deletes the unit; the next case needs one again.
    void EnsureUnit() {
        // The lookup goes by the saved identity because m_unit may point to a unit that a disband
        // has already deleted.
        if (!CVQUnit::Find(m_unitId)) {
            m_unit = AddUnit(kUnitLand, kEngland, 1, 1);
            m_unitId = m_unit->GetID();
        }
    }

    std::unique_ptr<CLoggingCountry> m_logging;
    CVQID m_unitId;
    CVQUnit* m_unit = nullptr;
};

TEST_F(ServerDispatchTest, EachServerNumberReachesItsServerOnTheHostAndInSinglePlayerOnly) {
    struct Case {
        int server;
        std::vector<std::string> handled;  // on the host and in single player
    };
    // The number after "country:" is the type of the outcome, not of the request. For server 8 the
    // two are the same, 479.
    const Case cases[] = {
        {1, {"country:71"}},  {2, {"combat"}},     {3, {"units"}},        {4, {"leaders"}},
        {5, {"country:168"}}, {6, {}},             {7, {"country:273"}}, {8, {"country:479"}},
        {9, {}},
    };
    for (EServerRole role : {EServerRole::kSinglePlayer, EServerRole::kHost, EServerRole::kClient}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("server " + std::to_string(c.server) + " role " + std::to_string(static_cast<int>(role)));
            SetRole(role);
            DispatchLog().clear();
            // This must come before RequestFor, which reads the identity through m_unit. On a host
            // the disband case of the previous role has deleted that unit.
            EnsureUnit();
            auto event = RequestFor(c.server, CVQID(kIdTypeServer, c.server));
            g_server->HandleEvent(event.get());
            const std::vector<std::string> expected = role == EServerRole::kClient ? std::vector<std::string>{} : c.handled;
            EXPECT_EQ(DispatchLog(), expected);
        }
    }
}

TEST_F(ServerDispatchTest, AnswerIsTheServersOwnExceptForEveryServer) {
    struct Case {
        CVQID addressee;
        EServerRole role;
        int answer;
    };
    // The same event gets three kinds of treatment. Sent to the combat server it is consumed,
    // except on a client, where it is not handled. Sent to all servers or to everyone it comes
    // back as not handled, although the combat server alone would consume it.
    const Case cases[] = {
        {CVQID(kIdTypeServer, kServerCombat), EServerRole::kHost, kEventConsumed},
        {CVQID(kIdTypeServer, kServerCombat), EServerRole::kSinglePlayer, kEventConsumed},
        {CVQID(kIdTypeServer, kServerCombat), EServerRole::kClient, kEventNotHandled},
        {g_allServersID, EServerRole::kHost, kEventNotHandled},
        {g_everyoneID, EServerRole::kHost, kEventNotHandled},
    };
    for (const Case& c : cases) {
        SetRole(c.role);
        // A removal naming no battle: the combat server consumes it.
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_COMBAT_REMOVE_UNIT_, c.addressee);
        EXPECT_EQ(g_server->HandleEvent(event.get()), c.answer);
    }
}

// Two requests are needed to see both ends of the order. Server 1 answers the disband before
// "combat" is logged, and server 8 answers the spy request after "leaders".
TEST_F(ServerDispatchTest, EveryServerSeesGameWideEventsInOrder) {
    for (const CVQID& addressee : {g_allServersID, g_everyoneID}) {
        DispatchLog().clear();
        EnsureUnit();
        auto disband = RequestFor(kServerUnitOrganisation, addressee);
        g_server->HandleEvent(disband.get());
        EXPECT_EQ(DispatchLog(), (std::vector<std::string>{"country:71", "combat", "units", "leaders"}));

        DispatchLog().clear();
        auto spy = RequestFor(kServerEspionage, addressee);
        g_server->HandleEvent(spy.get());
        EXPECT_EQ(DispatchLog(), (std::vector<std::string>{"combat", "units", "leaders", "country:479"}));
    }
}

TEST_F(ServerDispatchTest, EventProcessorHandsServerEventsToTheDispatcherWhileItExists) {
    SetRole(EServerRole::kHost);
    auto toUnits = std::make_unique<CVQRecordEvent>(_CVQEVT_TIMER_MONTH_, CVQID(kIdTypeServer, kServerUnits));
    toUnits->Process();
    EXPECT_EQ(DispatchLog(), (std::vector<std::string>{"units"}));
    DispatchLog().clear();
    // The second event has the same type and address as the first, so the changed result comes
    // from the missing servers alone.
    DeleteSessionServers();
    auto afterwards = std::make_unique<CVQRecordEvent>(_CVQEVT_TIMER_MONTH_, CVQID(kIdTypeServer, kServerUnits));
    EXPECT_EQ(afterwards->Process(), kEventNotHandled);
    EXPECT_TRUE(DispatchLog().empty());
}

TEST_F(ServerDispatchTest, SessionMakesAndDeletesEveryServer) {
    DeleteSessionServers();
    // The globals must be null after deletion and not just freed, since other code tests them to
    // learn whether a session exists.
    EXPECT_EQ(g_server, nullptr);
    EXPECT_EQ(g_leaderServer, nullptr);
    CreateSessionServers();
    ASSERT_NE(g_server, nullptr);
    EXPECT_EQ(g_server->GetID(), CVQID(kIdTypeServer, 1));
    EXPECT_EQ(g_combatServer->GetID(), CVQID(kIdTypeServer, 2));
    EXPECT_EQ(g_unitServer->GetID(), CVQID(kIdTypeServer, 3));
    EXPECT_EQ(g_leaderServer->GetID(), CVQID(kIdTypeServer, 4));
    EXPECT_NE(g_productionServer, nullptr);
    EXPECT_NE(g_diplomacyServer, nullptr);
}

}  // namespace
