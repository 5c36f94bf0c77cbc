// The ministers' test world: the AI test world with a server stand-in that keeps every request
// the ministers send to the host's servers, so tests read the decoded records.
#pragma once

#include "AIWorld.h"

#include "events/CommandEvents.h"
#include "events/servers/Servers.h"

#include <cstdint>
#include <vector>

namespace ai_world {

struct SSentRequest {
    uint16_t type = 0;
    CVQID addressee;
    std::vector<uint8_t> data;
};

class CRequestRecorder : public CVQServer {
public:
    int HandleEvent(CVQEvent* event) override {
        if (event) {
            auto block = static_cast<const CVQEvent*>(event)->GetData();
            sent.push_back({event->GetType(), event->GetAddressee(), {block.begin(), block.end()}});
        }
        return kEventNotHandled;
    }
    std::vector<SSentRequest> sent;
};

class CMinisterWorldTest : public CAIWorldTest {
protected:
    void SetUp() override {
        CAIWorldTest::SetUp();
        m_savedServer = g_server;
        g_server = &m_recorder;
    }
    void TearDown() override {
        g_server = m_savedServer;
        CAIWorldTest::TearDown();
    }

    // The decoded records of the requests of the type, in the order sent.
    template <class Record>
    std::vector<Record> Sent(uint16_t type) const {
        std::vector<Record> records;
        for (const SSentRequest& request : m_recorder.sent) {
            Record record;
            if (request.type == type && DecodeRecord(std::span<const uint8_t>(request.data), record))
                records.push_back(record);
        }
        return records;
    }

    CRequestRecorder m_recorder;
    CVQServer* m_savedServer = nullptr;
};

}  // namespace ai_world
