// Machines of a network game in one process: each has its own peer, front end, interface and
// session flag, and the program-wide objects point at one machine while it takes its turn (pump,
// run what is due, send what is waiting). What each machine runs is recorded.
#pragma once

#include "../core/WorkFolder.h"
#include "core/Text.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndPage.h"
#include "persistence/Game.h"
#include "platform/NetTransport.h"
#include "shell/Interface.h"
#include "shell/QuestionBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// What a machine ran: "<type>" or "<type>:<chat text>".
using RunLog = std::vector<std::string>;

inline std::string Describe(CVQEvent* event) {
    std::string line = std::to_string(event->GetType());
    if (auto* chat = dynamic_cast<CVQChatEvent*>(event)) {
        CVQChatEventData record;
        if (chat->GetRecord(record)) line += ":" + record.text;
    }
    return line;
}

class CMachinePage : public CFrontEndPageBase {
public:
    CMachinePage(int id, RunLog& log) : CFrontEndPageBase(id), m_log(log) {}
    int HandleEvent(CVQEvent* event) override {
        m_log.push_back(Describe(event));
        return CFrontEndPageBase::HandlePlayerData(event);
    }
    RunLog& m_log;
};

class CMachineInterface : public CInterface {
public:
    explicit CMachineInterface(RunLog& log) : m_log(log) {}
    int HandleFrontEndEvent(CVQEvent* event) override {
        m_log.push_back(Describe(event));
        return kEventNotHandled;
    }
    RunLog& m_log;
};

struct SMachine {
    SMachine() : interface(ran), game("test.vqg", 0) { game.m_started = 1; }
    std::vector<std::string> SlotNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < peer.m_playerCount; ++i) names.push_back(peer.m_slots[i].name);
        return names;
    }
    std::vector<CQuestionBox*> Questions() {
        std::vector<CQuestionBox*> boxes;
        for (auto* node = interface.GetWindowList().GetHeadNode(); node; node = node->next)
            if (auto* box = dynamic_cast<CQuestionBox*>(node->value)) boxes.push_back(box);
        return boxes;
    }

    RunLog ran;
    CNetwork network;
    CPeer2Peer peer;
    CNewFrontEnd frontEnd;
    CMachineInterface interface;
    CVQGame game;
    uint8_t sessionReady = 0;
};

class CNetMachinesTest : public ::testing::Test {
protected:
    void SetUp() override { g_scheduler.RemoveAll(); }
    void TearDown() override {
        g_scheduler.RemoveAll();
        g_network = nullptr;
        g_peer = nullptr;
        g_frontEnd = nullptr;
        g_interface = nullptr;
        g_game = nullptr;
        g_sessionReady = 0;
    }

    // A machine in the lobby, showing the page.
    SMachine& AddMachine(int page) {
        m_machines.push_back(std::make_unique<SMachine>());
        SMachine& m = *m_machines.back();
        m.frontEnd.SetActive(true);
        m.frontEnd.SetCurrentPage(std::make_unique<CMachinePage>(page, m.ran));
        return m;
    }

    void Activate(SMachine& m) {
        g_network = &m.network;
        g_peer = &m.peer;
        g_frontEnd = &m.frontEnd;
        g_interface = &m.interface;
        g_sessionReady = m.sessionReady;
        g_game = m.sessionReady ? &m.game : nullptr;
    }

    // The machine's turn. What a test posts while a machine is active is sent on its turn, so a
    // test ends its own actions with the machine's Step.
    void Step(SMachine& m) {
        Activate(m);
        m.peer.PumpNetwork();
        g_scheduler.RunAllDue();
        g_scheduler.FlushOutgoing();
    }

    static size_t Count(const RunLog& ran, const std::string& line) {
        return static_cast<size_t>(std::count(ran.begin(), ran.end(), line));
    }
    static std::vector<std::string> ChatLines(const RunLog& ran) {
        std::vector<std::string> lines;
        for (const std::string& line : ran)
            if (line.rfind("0:", 0) == 0) lines.push_back(line.substr(2));
        return lines;
    }
    std::vector<std::string> NetLog() const {
        std::vector<std::string> lines;
        std::istringstream in(m_folder.Read("netlog.txt"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    CWorkFolder m_folder;
    std::vector<std::unique_ptr<SMachine>> m_machines;
};
