// Events on the wire: wrapping a million events into packets and rebuilding them in the event
// factory (which logs every receipt, as the game does), and packets between two ENet peers on the
// loopback: the round-trip time of one event and the events per second of a stream. The host's
// check of a client's packet: an answer against 200 open proposals, and one plain request.
#include "core/Diagnostics.h"
#include "core/Identity.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/RecordEvents.h"
#include "events/net/NetAuthority.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "events/servers/OpenOffers.h"
#include "platform/DataPath.h"
#include "platform/NetTransport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

// The logs of the run go to a folder of their own, removed afterwards.
class CLogFolder {
public:
    CLogFolder() : m_folder(std::filesystem::temp_directory_path() / "vq_bench_network") {
        std::filesystem::create_directories(m_folder);
        SetDataRoot(m_folder);
    }
    ~CLogFolder() {
        CloseLogFiles();
        SetDataRoot({});
        std::filesystem::remove_all(m_folder);
    }

private:
    std::filesystem::path m_folder;
};

// A mix of the events a game sends most: unit orders, hourly steps, chat.
std::vector<std::unique_ptr<CVQEvent>> SampleEvents() {
    std::vector<std::unique_ptr<CVQEvent>> events;
    events.push_back(std::make_unique<CVQUnitEvent>(CVQUnitEventData{{70, {}, CVQID(2, 1)}, CVQID(4713, 5), 1, 0}));
    events.push_back(std::make_unique<CVQTimeEvent>(_CVQEVT_TIMER_DATE_, g_clientID, 1, 4321));
    CVQChatEventData chat;
    chat.header = {APPMSG_CHATSTRING, {}, g_everyoneID};
    chat.sender = 1;
    chat.text = "attack at dawn";
    events.push_back(std::make_unique<CVQChatEvent>(chat));
    CVQDiplomaticEventData diplomatic;
    diplomatic.header = {144, {}, CVQID(2, 7)};
    diplomatic.actor = 3;
    diplomatic.target = 4;
    events.push_back(std::make_unique<CVQDiplomaticEvent>(diplomatic));
    return events;
}

void BM_WrapEvents(benchmark::State& state) {
    const auto events = SampleEvents();
    const int64_t n = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < n; ++i) {
            CVQNetEvent net(*events[static_cast<size_t>(i) % events.size()]);
            benchmark::DoNotOptimize(net.GetPacketLength());
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WrapEvents)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_RebuildEvents(benchmark::State& state) {
    CLogFolder logs;
    std::vector<std::vector<uint8_t>> packets;
    for (const auto& event : SampleEvents()) {
        const CVQNetEvent net(*event);
        packets.emplace_back(net.GetPacket().begin(), net.GetPacket().end());
    }
    const int64_t n = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < n; ++i) {
            const std::unique_ptr<CVQNetEvent> net = CVQNetEvent::FromPacket(packets[static_cast<size_t>(i) % packets.size()]);
            const std::unique_ptr<CVQEvent> event = net->CreateEvent();
            benchmark::DoNotOptimize(event.get());
        }
        state.PauseTiming();
        CloseLogFiles();
        RemoveDataFile("netlog.txt");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RebuildEvents)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Two transports connected on the loopback.
struct SLoopback {
    SLoopback() : host(CreateEnetTransport()), client(CreateEnetTransport()) {
        host->StartHost(0, 2, "127.0.0.1");
        client->Connect("127.0.0.1", host->GetPort(), 12, 500);
        hostSide = Next(*host).sender;  // the new connection
        Next(*client);                  // the connection accepted
    }
    // The next message, waiting for it (the transport's thread receives meanwhile).
    static SNetPacket Next(INetTransport& transport) {
        for (;;) {
            if (std::optional<SNetPacket> packet = transport.Receive()) return std::move(*packet);
            std::this_thread::yield();
        }
    }
    std::unique_ptr<INetTransport> host;
    std::unique_ptr<INetTransport> client;
    uint64_t hostSide = 0;
};

std::vector<uint8_t> EventMessage() {
    const CVQUnitEvent order(CVQUnitEventData{{70, {}, CVQID(2, 1)}, CVQID(4713, 5), 1, 0});
    const CVQNetEvent net(order);
    const std::span<const uint8_t> packet = net.GetPacket();
    std::vector<uint8_t> message(1 + packet.size(), kNetMessageEvent);
    std::copy(packet.begin(), packet.end(), message.begin() + 1);
    return message;
}

void BM_EnetRoundTrip(benchmark::State& state) {
    SLoopback loop;
    const std::vector<uint8_t> message = EventMessage();
    for (auto _ : state) {
        loop.client->Send(loop.client->GetHostConnection(), message);
        const SNetPacket there = SLoopback::Next(*loop.host);
        loop.host->Send(loop.hostSide, there.data);
        benchmark::DoNotOptimize(SLoopback::Next(*loop.client).data.size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EnetRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_EnetStream(benchmark::State& state) {
    SLoopback loop;
    const std::vector<uint8_t> message = EventMessage();
    const int64_t n = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < n; ++i) loop.client->Send(loop.client->GetHostConnection(), message);
        for (int64_t i = 0; i < n; ++i) benchmark::DoNotOptimize(SLoopback::Next(*loop.host).data.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EnetStream)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A trade proposal of the proposer to the answering country, as the host forwarded it.
std::vector<uint8_t> TradeRecord(int proposer, int answerer, int status, int oil) {
    std::vector<uint8_t> record(240, 0);
    EventBytes::WriteU16(record, 0, 144);
    EventBytes::WriteI32(record, 26, 18);
    EventBytes::WriteI32(record, 30, status);
    EventBytes::WriteI32(record, 34, proposer);
    EventBytes::WriteI32(record, 38, answerer);
    EventBytes::WriteI32(record, 218, oil);
    return record;
}

// The answer to the last of 200 open proposals, all to the same country with other terms.
void BM_AnswerAgainstOpenProposals(benchmark::State& state) {
    ClearOpenOffers();
    for (int i = 0; i < 200; ++i) {
        SOpenOffer offer;
        offer.kind = EOpenOffer::kProposal;
        offer.from = 1 + i % 5;
        offer.to = 7;
        offer.record = TradeRecord(offer.from, 7, 0, i);
        RecordOpenOffer(std::move(offer));
    }
    const std::vector<uint8_t> answer = TradeRecord(1 + 199 % 5, 7, 2, 199);
    for (auto _ : state) benchmark::DoNotOptimize(FindOfferAnswered(144, answer));
    ClearOpenOffers();
}
BENCHMARK(BM_AnswerAgainstOpenProposals)->Unit(benchmark::kMicrosecond);

// One plain request of the client's own country (an export block change) through the whole check.
void BM_RequestCheck(benchmark::State& state) {
    std::vector<uint8_t> block(FindEventType(163)->dataLength, 0);
    WriteEventHeader(block, {163, {}, CVQID(2, 5)});
    EventBytes::WriteI32(block, 26, 7);
    SPlayerSlot slot;
    slot.playerNumber = 1;
    slot.country = 7;
    for (auto _ : state) benchmark::DoNotOptimize(CheckNetAuthority(block, 1, slot));
}
BENCHMARK(BM_RequestCheck)->Unit(benchmark::kNanosecond);

}  // namespace
