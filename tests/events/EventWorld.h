// A small world for event tests: recording receivers in place of the program-wide objects that
// events reach (client, servers, countries, interface, session, front end ...), the machine's
// role in a network game, and a clean scheduler. Everything is put back after each test.
#pragma once

#include "NetworkRole.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/Client.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "events/servers/Servers.h"
#include "frontend/FrontEnd.h"
#include "persistence/Game.h"
#include "platform/MessageBox.h"
#include "rules/Global.h"
#include "shell/Interface.h"
#include "shell/OptMain.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Every receiver writes "<who>:<type>" here.
inline std::vector<std::string>& EventLog() {
    // A function-local static in an inline function gives every source file that includes this
    // header the same log, built on first use. Entries stay until a fixture or a test clears them.
    static std::vector<std::string> log;
    return log;
}

// A null event is logged as type -1 instead of being dereferenced, so a receiver called without an
// event still leaves a line. Type 100 reaching the country with id 1 gives "country1:100".
inline void Record(const std::string& who, const CVQEvent* event) {
    EventLog().push_back(who + ":" + std::to_string(event ? event->GetType() : -1));
}

// Records every packet it is asked to broadcast.
class CRecordingPeer : public CPeer2Peer {
public:
    // Copies the bytes out, so a packet can still be inspected once the sender's buffer is gone.
    void Broadcast(const uint8_t* packet, int length) override { m_sent.emplace_back(packet, packet + length); }
    std::vector<std::vector<uint8_t>> m_sent;
};

// Logs first and then runs the real client's handling, so the effects of CVQClient::HandleEvent
// still happen in a test.
class CRecordingClient : public CVQClient {
public:
    int HandleEvent(CVQEvent* event) override {
        Record("client", event);
        return CVQClient::HandleEvent(event);
    }
};

// Replaces the real server handling altogether: the event is logged and goes no further than the
// answer the test has set.
class CRecordingServer : public CVQServer {
public:
    int HandleEvent(CVQEvent* event) override {
        Record("server", event);
        return m_answer;
    }
    int m_answer = 0;
};

class CRecordingCountry : public CVQCountry {
public:
    // Sets the id that the log name is built from, but doesn't enter the object in g_countries. A
    // test must do that itself before events can be delivered to it.
    CRecordingCountry(int id, int answer = 0) : m_answer(answer) { SetID(CVQID(kIdTypeCountry, id)); }
    int HandleEvent(CVQEvent* event) override {
        Record("country" + std::to_string(GetIndex()), event);
        return m_answer;
    }
    int m_answer;
};

class CRecordingInterface : public CInterface {
public:
    // The answer here is fixed, whereas front-end events below get the m_answer a test can change.
    int DispatchInput(CVQEvent* event) override {
        Record("input", event);
        return 7;
    }
    int HandleFrontEndEvent(CVQEvent* event) override {
        Record("interface", event);
        return m_answer;
    }
    int m_answer = 0;
};

class CRecordingGame : public CVQGame {
public:
    CRecordingGame() : CVQGame("test.vqg", 0) {}
    int HandleEvent(CVQEvent* event) override {
        Record("session", event);
        return CVQGame::HandleEvent(event);
    }
};

class CRecordingGlobal : public CVQGlobal {
public:
    int HandleEvent(CVQEvent* event) override {
        Record("rules", event);
        return 0;
    }
};

class CRecordingGameMap : public CGameMap {
public:
    int HandleEvent(CVQEvent* event) override {
        Record("map", event);
        return 3;  // not used by the chain
    }
};

class CRecordingFrontEnd : public CNewFrontEnd {
public:
    int HandleEvent(CVQEvent* event) override {
        Record("frontend", event);
        return 0;
    }
};

class CRecordingOptMain : public COptMain {
public:
    int HandleEvent(CVQEvent* event) override {
        Record("options", event);
        return m_answer;
    }
    int m_answer = 0;
};

class CRecordingPlayer : public CVQPlayer {
public:
    explicit CRecordingPlayer(int country) : CVQPlayer(country) {}
    int HandleEvent(CVQEvent* event) override {
        Record("player", event);
        return 5;
    }
};

// Fixtures that override SetUp or TearDown must call these versions too, or state leaks from one
// test into the next through the global pointers.
class CEventWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventLog().clear();
        g_scheduler.RemoveAll();
        // Settings are the one receiver installed for each test; the others stay unset until
        // SetRole, SetRunningGame or the test itself puts them in place.
        g_settings = &m_settings;
    }

    void TearDown() override {
        // Events still queued are dropped without being run, while the receivers are still in
        // place.
        g_scheduler.RemoveAll();
        if (g_gameClock) CGameClock::Stop();
        // The loop variable must be a reference to the pointer; a plain copy would leave the array
        // entries pointing at dead test objects.
        for (auto*& country : g_countries) country = nullptr;
        g_countryObjects = nullptr;
        g_client = nullptr;
        g_server = nullptr;
        g_interface = nullptr;
        g_game = nullptr;
        g_global = nullptr;
        g_gameMap = nullptr;
        g_frontEnd = nullptr;
        g_optMain = nullptr;
        g_player = nullptr;
        // GoogleTest calls TearDown before it destroys the fixture, so these pointers are cleared
        // while m_network and m_peer still exist.
        g_network = nullptr;
        g_peer = nullptr;
        g_sessionReady = 0;
        g_settings = nullptr;
        g_winnerID = CVQID();
        EventLog().clear();
    }

    // The machine's part in a game; a network game has `players` players.
    void SetRole(ERole role, int players = 2) { SetNetworkRole(role, m_network, m_peer, players); }

    // A running game: session set up and started, with the given receivers in place.
    void SetRunningGame() {
        // Leaves the network role, the countries, the front end, the options and the player alone;
        // a test that needs those sets them separately.
        g_sessionReady = 1;
        g_game = &m_game;
        m_game.m_started = 1;
        g_interface = &m_interface;
        g_gameMap = &m_gameMap;
        g_global = &m_global;
        g_server = &m_server;
        g_client = &m_client;
    }

    // A clock driven by hand, its date at the given total hours.
    CManualTimer* StartManualClock(const CGameDate& date = CGameDate(0, 0, 0, 1936)) {
        // The raw pointer is taken before the move, because ownership passes to the clock. The
        // caller gets a handle for driving the timer and must not delete it.
        auto timer = std::make_unique<CManualTimer>();
        CManualTimer* manual = timer.get();
        CGameClock::Start(CGameClock::kPeriodMs, std::move(timer));
        g_gameClock->SetDate(date);
        return manual;
    }

    CSettings m_settings;
    CNetwork m_network;
    CRecordingPeer m_peer;
    CRecordingGame m_game;
    CRecordingInterface m_interface;
    CRecordingGlobal m_global;
    CRecordingGameMap m_gameMap;
    CRecordingServer m_server;
    CRecordingClient m_client;
    CScriptedMessageBoxPolicy m_boxes;
    // Must stay declared after m_boxes: members are destroyed in reverse order, so the guard goes
    // while the policy it points to still exists.
    CMessageBoxPolicyGuard m_boxGuard{&m_boxes};
};
