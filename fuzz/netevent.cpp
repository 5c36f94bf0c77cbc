// Feeds arbitrary bytes to the event factory and to the receive path of the network peer, as a
// host (from a client's connection) and as a client (from its host): every message is outside
// input and must be taken, refused or ignored without reading or writing out of bounds.
//
// Input: first a packet for the factory, as [u16 size][bytes]; then messages for the peers, each
// [target byte][u16 size][bytes] (target even: the host peer, odd: the client peer).
#include "core/Diagnostics.h"
#include "events/EventBytes.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "platform/DataPath.h"
#include "platform/NetTransportMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

bool Initialise() {
    // The logs go to a folder of their own, emptied from time to time; the peer's notices on
    // standard output are not wanted here.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vq_fuzz_netevent";
    std::filesystem::create_directories(folder);
    SetDataRoot(folder);
    if (!std::freopen("/dev/null", "w", stdout)) return false;
    return true;
}

void EmptyLogs() {
    static int runs = 0;
    if (++runs % 1000 != 0) return;
    CloseLogFiles();
    RemoveDataFile("netlog.txt");
    RemoveDataFile("traffic.csv");
}

// Takes [u16 size][bytes] from the front; the size is cut to what is there.
std::span<const uint8_t> TakeChunk(std::span<const uint8_t>& input) {
    if (input.size() < 2) {
        input = {};
        return {};
    }
    const size_t size = std::min<size_t>(EventBytes::ReadU16(input, 0), input.size() - 2);
    const std::span<const uint8_t> chunk = input.subspan(2, size);
    input = input.subspan(2 + size);
    return chunk;
}

// A fixed battle record decodes from the rebuilt block and encodes back to a block of its class's
// length whose fields are the ones decoded.
template <class Event>
void CheckFixedRecord(const CVQEvent& event) {
    const auto* typed = dynamic_cast<const Event*>(&event);
    if (!typed) return;
    const auto record = typed->GetRecord();
    const EventBlock again = EncodeRecord(record);
    Check(again.size() == static_cast<size_t>(typed->GetDataSize()));
    decltype(typed->GetRecord()) decoded;
    Check(DecodeRecord(again, decoded) && decoded == record);
}

// Received floats that a receiver applies are finite: the factory refuses any other.
template <class Event>
void CheckFiniteRecord(const CVQEvent& event) {
    CheckFixedRecord<Event>(event);
    if (const auto* typed = dynamic_cast<const Event*>(&event)) Check(HasFiniteValues(typed->GetRecord()));
}

void CheckBattleRecords(const CVQEvent& event) {
    CheckFixedRecord<CVQCombatEvent>(event);
    CheckFixedRecord<CVQCombatIntEvent>(event);
    CheckFixedRecord<CVQRetreatEvent>(event);
    CheckFixedRecord<CVQBattleLostEvent>(event);
    CheckFixedRecord<CVQRequestReplacementLeaderEvent>(event);
    CheckFixedRecord<CVQUnitMoveAddDestEvent>(event);
    CheckFixedRecord<CVQCombatUnitEvent>(event);
    CheckFixedRecord<CVQProvinceKeypointsEvent>(event);
    CheckFiniteRecord<CVQFortressEvent>(event);
    CheckFiniteRecord<CVQDivisionLossesEvent>(event);
    CheckFiniteRecord<CVQBombardEvent>(event);
    CheckFiniteRecord<CVQProvinceIncomeEvent>(event);
    CheckFiniteRecord<CVQDissentEvent>(event);
    CheckFiniteRecord<CVQAddBuildingEvent>(event);
    CheckFiniteRecord<CVQNavalCombatStatEvent>(event);
}

void RebuildPacket(std::span<const uint8_t> packet) {
    const std::unique_ptr<CVQNetEvent> net = CVQNetEvent::FromPacket(packet);
    if (!net) return;
    Check(net->GetPacketLength() <= packet.size());
    const std::unique_ptr<CVQEvent> event = net->CreateEvent();
    if (!event) return;
    // A rebuilt event answers a size its block holds, and wraps into a packet of that size.
    Check(event->GetDataSize() >= static_cast<int>(kEventHeaderSize));
    Check(static_cast<size_t>(event->GetDataSize()) <= event->GetData().size());
    (void)event->GetSecondID();
    (void)event->GetAddressee();
    const CVQNetEvent again(*event);
    Check(again.GetPacketLength() == event->GetDataSize() + 2);
    if (auto* chat = dynamic_cast<CVQChatEvent*>(event.get())) {
        CVQChatEventData record;
        Check(chat->GetRecord(record));
    }
    if (auto* path = dynamic_cast<CVQUnitMovePathEvent*>(event.get())) {
        CVQUnitMovePathEventData record;
        Check(path->GetRecord(record));
    }
    if (auto* offer = dynamic_cast<CVQCreatePeaceOfferEvent*>(event.get())) {
        CVQCreatePeaceOfferEventData record;
        Check(offer->GetRecord(record));
    }
    if (auto* won = dynamic_cast<CVQBattleWonEvent*>(event.get())) {
        // The factory checked the count: the losers and the flag lie inside the block.
        CVQBattleWonEventData record;
        Check(won->GetRecord(record));
        Check(record.FlagOffset(record.losers.size()) < won->GetData().size());
        const std::optional<EventBlock> again = EncodeRecord(record);
        Check(again && again->size() == static_cast<size_t>(won->GetDataSize()));
    }
    CheckBattleRecords(*event);
}

// A host with a client peer joined, and a raw connection that may or may not say hello; then the
// fuzzed messages, to the host from the raw connection or to the client from a raw host.
void FeedPeers(std::span<const uint8_t> input) {
    CMemoryNetwork wire;
    CNetwork hostNetwork;
    CPeer2Peer host;
    host.SetTransportFactory([&wire] { return wire.MakeTransport(); });
    g_network = &hostNetwork;
    g_peer = &host;
    Check(host.StartHost("Host", 0));
    const uint16_t hostPort = host.GetTransport()->GetPort();
    auto rawClient = wire.MakeTransport();
    rawClient->Connect("127.0.0.1", hostPort, 1, 0);
    const uint8_t hello[] = {137, 'R'};
    if (!input.empty() && input[0] & 0x80) rawClient->Send(rawClient->GetHostConnection(), hello);
    host.PumpNetwork();

    auto rawHost = wire.MakeTransport();
    Check(rawHost->StartHost(0, 32));
    CNetwork clientNetwork;
    CPeer2Peer client;
    client.SetTransportFactory([&wire] { return wire.MakeTransport(); });
    client.m_networkGame = 1;
    g_network = &clientNetwork;
    g_peer = &client;
    ConnectToHost("127.0.0.1", rawHost->GetPort());
    const uint64_t toClient = rawHost->GetConnections().empty() ? 0 : rawHost->GetConnections()[0];

    while (!input.empty()) {
        const uint8_t target = input[0];
        input = input.subspan(1);
        const std::span<const uint8_t> message = TakeChunk(input);
        if (message.empty()) continue;
        CPeer2Peer& peer = target % 2 == 0 ? host : client;
        if (target % 2 == 0)
            rawClient->Send(rawClient->GetHostConnection(), message);
        else
            rawHost->Send(toClient, message);
        g_peer = &peer;
        g_network = target % 2 == 0 ? &hostNetwork : &clientNetwork;
        peer.PumpNetwork();
        Check(peer.m_playerCount >= 0 && peer.m_playerCount <= kMaxPlayers);
        g_scheduler.RemoveAll();
    }
    g_network = nullptr;
    g_peer = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool initialised = Initialise();
    Check(initialised);
    std::span<const uint8_t> input(data, size);
    RebuildPacket(TakeChunk(input));
    FeedPeers(input);
    g_scheduler.RemoveAll();
    EmptyLogs();
    return 0;
}
