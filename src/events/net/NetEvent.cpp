/*
 * Turns events into length-prefixed packets and back, and keeps the log and the counters of what
 * is sent. On the way out, Wrap copies an event's data behind a length field, Process hands the
 * packet to BroadcastPacket, and that logs, sends and counts it. On the way in, FromPacket checks
 * the length field, then CreateEvent checks the data block, finds the builder for its class and
 * returns an event marked to run here and not to be sent again. The send paths hold CNetlogLock
 * while they write log lines and add to g_traffic.
 */
#include "events/net/NetEvent.h"

#include "core/Diagnostics.h"
#include "core/GameDate.h"
#include "events/EventBytes.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "persistence/Game.h"
#include "platform/DataPath.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Added to through CountTraffic, both by broadcasts and by sends to a single player. It has no
// lock of its own, so the senders hold "Netlog Mutex" while they add.
STrafficCounters g_traffic;

// The packet buffer: the length rounded up to a multiple of 4, plus 4.
size_t PacketBufferSize(size_t length) { return ((length + 3) & ~size_t{3}) + 4; }

// Writes one row for each event type as name;bytes;packets, with zeros for a type not sent: 12
// packets of 40 bytes give a row ending in ;480;12. BroadcastPacket calls it with the mutex held,
// so other senders cannot change the counters between rows. If the file does not open, nothing is
// written.
void WriteTrafficTable() {
    std::FILE* file = OpenDataFile("traffic.csv", "wb");
    if (!file) return;
    for (int type = 0; type < kEventTypeCount; ++type) {
        const size_t i = static_cast<size_t>(type);
        // %lld takes a long long, and int64_t may be a different type of the same width, hence the
        // casts.
        std::fprintf(file, "%s;%lld;%lld\n", EventTypeName(type).c_str(), static_cast<long long>(g_traffic.bytes[i]),
                     static_cast<long long>(g_traffic.packets[i]));
    }
    std::fclose(file);
}

// "Sending" or "Recieved", with the game date while a game world is shown.
void LogEventLine(const char* verb, int type) {
    const std::string name = EventTypeName(type);
    if (IsGameWorldShown()) {
        const CGameDate& date = GetCurrentDate();
        // Year 1940, month 3, day 7 and hour 5 give "1940-03-07-05 : Sending 319 (name)".
        LogNet("%d-%02d-%02d-%02d : %s %d (%s)\n", date.GetYear(), date.GetMonth(), date.GetDay(), date.GetHour(), verb,
               type, name.c_str());
    } else {
        // Without a game world the line has no date part, and the current date is not asked for.
        LogNet("%s %d (%s)\n", verb, type, name.c_str());
    }
}

// ---- The factory's classes -------------------------------------------------------------------------

using EventBuilder = std::unique_ptr<CVQEvent> (*)(std::span<const uint8_t> data);

// Gives the packet constructors of different classes one function signature, so that a table row
// can hold a plain pointer. The SFromPacket tag picks the constructor that takes received bytes.
template <class E>
std::unique_ptr<CVQEvent> Build(std::span<const uint8_t> data) {
    return std::make_unique<E>(SFromPacket{}, data);
}

// Division events need their own builder because the own ID is set to (0, 0) after construction,
// replacing whatever the constructor left there.
std::unique_ptr<CVQEvent> BuildDivision(std::span<const uint8_t> data) {
    auto event = std::make_unique<CVQDivisionEvent>(SFromPacket{}, data);
    event->SetOwnID(CVQID(0, 0));
    return event;
}

// Ties a catalogue class to the function that rebuilds it. The built type need not bear the same
// name: the promotion row builds a CVQLeaderEvent.
struct SBuilderRow {
    EEventClass eventClass;
    EventBuilder build;
};

// Every class whose record layout is known; every other class is rebuilt as CVQRawEvent.
constexpr SBuilderRow kBuilders[] = {
    {EEventClass::CVQActivateLeaderEvent, Build<CVQActivateLeaderEvent>},
    {EEventClass::CVQAddBuildingEvent, Build<CVQAddBuildingEvent>},
    {EEventClass::CVQBattleLostEvent, Build<CVQBattleLostEvent>},
    {EEventClass::CVQBattleWonEvent, Build<CVQBattleWonEvent>},
    {EEventClass::CVQBombardEvent, Build<CVQBombardEvent>},
    {EEventClass::CVQBootUpEvent, Build<CVQBootUpEvent>},
    {EEventClass::CVQChatEvent, Build<CVQChatEvent>},
    {EEventClass::CVQCombatEvent, Build<CVQCombatEvent>},
    {EEventClass::CVQCombatIntEvent, Build<CVQCombatIntEvent>},
    {EEventClass::CVQCombatUnitEvent, Build<CVQCombatUnitEvent>},
    {EEventClass::CVQConstructionSpriteEvent, Build<CVQConstructionSpriteEvent>},
    {EEventClass::CVQConvoyEvent, Build<CVQConvoyEvent>},
    {EEventClass::CVQConvoyPathEvent, Build<CVQConvoyPathEvent>},
    {EEventClass::CVQCreatePeaceOfferEvent, Build<CVQCreatePeaceOfferEvent>},
    {EEventClass::CVQDiplomaticEvent, Build<CVQDiplomaticEvent>},
    {EEventClass::CVQDissentEvent, Build<CVQDissentEvent>},
    {EEventClass::CVQDivisionEvent, BuildDivision},
    {EEventClass::CVQDivisionLossesEvent, Build<CVQDivisionLossesEvent>},
    {EEventClass::CVQFloatEvent, Build<CVQFloatEvent>},
    {EEventClass::CVQFortressEvent, Build<CVQFortressEvent>},
    {EEventClass::CVQGameEventEvent, Build<CVQGameEventEvent>},
    {EEventClass::CVQGenericEvent, Build<CVQGenericEvent>},
    {EEventClass::CVQGiveLeaderEvent, Build<CVQGiveLeaderEvent>},
    {EEventClass::CVQGiveTeamEvent, Build<CVQGiveTeamEvent>},
    {EEventClass::CVQIdentityEvent, Build<CVQIdentityEvent>},
    {EEventClass::CVQIntEvent, Build<CVQIntEvent>},
    {EEventClass::CVQIntFloatEvent, Build<CVQIntFloatEvent>},
    {EEventClass::CVQNavalCombatStatEvent, Build<CVQNavalCombatStatEvent>},
    {EEventClass::CVQOptionsEvent, Build<CVQOptionsEvent>},
    {EEventClass::CVQPauseEvent, Build<CVQPauseEvent>},
    {EEventClass::CVQProvinceIncomeEvent, Build<CVQProvinceIncomeEvent>},
    {EEventClass::CVQProvinceKeypointsEvent, Build<CVQProvinceKeypointsEvent>},
    {EEventClass::CVQReplaceLeaderEvent, Build<CVQReplaceLeaderEvent>},
    {EEventClass::CVQRequestReplacementLeaderEvent, Build<CVQRequestReplacementLeaderEvent>},
    {EEventClass::CVQRetreatEvent, Build<CVQRetreatEvent>},
    {EEventClass::CVQRevealLeaderLoyaltyEvent, Build<CVQRevealLeaderLoyaltyEvent>},
    {EEventClass::CVQRevealMinisterLoyaltyEvent, Build<CVQRevealMinisterLoyaltyEvent>},
    {EEventClass::CVQSendPlayerEvent, Build<CVQSendPlayerEvent>},
    {EEventClass::CVQSetCountryEvent, Build<CVQSetCountryEvent>},
    {EEventClass::CVQTimeEvent, Build<CVQTimeEvent>},
    {EEventClass::CVQTimerEvent, Build<CVQTimerEvent>},
    {EEventClass::CVQUnitEvent, Build<CVQUnitEvent>},
    {EEventClass::CVQUnitFinishedEvent, Build<CVQUnitFinishedEvent>},
    {EEventClass::CVQUnitMoveAddDestEvent, Build<CVQUnitMoveAddDestEvent>},
    {EEventClass::CVQUnitMovePathEvent, Build<CVQUnitMovePathEvent>},
    {EEventClass::CVQVictoryEvent, Build<CVQVictoryEvent>},
    {EEventClass::CVQVpEvent, Build<CVQVpEvent>},
    {EEventClass::CVQWinnerEvent, Build<CVQWinnerEvent>},
    {EEventClass::CTeamPictureEvent, Build<CTeamPictureEvent>},
    // The country's command events and the results decided for it.
    {EEventClass::CVQAddDivisionEvent, Build<CVQAddDivisionEvent>},
    {EEventClass::CVQAllianceEvent, Build<CVQAllianceEvent>},
    {EEventClass::CVQAnnexationEvent, Build<CVQAnnexationEvent>},
    {EEventClass::CVQAssassinMinisterEvent, Build<CVQAssassinMinisterEvent>},
    {EEventClass::CVQBuildAirEvent, Build<CVQBuildAirEvent>},
    {EEventClass::CVQBuildArmyEvent, Build<CVQBuildArmyEvent>},
    {EEventClass::CVQBuildFleetEvent, Build<CVQBuildFleetEvent>},
    {EEventClass::CVQChangeDevelopmentLengthEvent, Build<CVQChangeDevelopmentLengthEvent>},
    {EEventClass::CVQChangeIdeaEvent, Build<CVQChangeIdeaEvent>},
    {EEventClass::CVQChangeMinisterEvent, Build<CVQChangeMinisterEvent>},
    {EEventClass::CVQCountryEvent, Build<CVQCountryEvent>},
    {EEventClass::CVQCreateAllianceEvent, Build<CVQCreateAllianceEvent>},
    {EEventClass::CVQCreateConvoyEvent, Build<CVQCreateConvoyEvent>},
    {EEventClass::CVQCreateTradeConvoyEvent, Build<CVQCreateTradeConvoyEvent>},
    {EEventClass::CVQDeactivateTechEvent, Build<CVQDeactivateTechEvent>},
    {EEventClass::CVQDeployDevelopmentEvent, Build<CVQDeployDevelopmentEvent>},
    {EEventClass::CVQDevelopmentEvent, Build<CVQDevelopmentEvent>},
    {EEventClass::CVQDynamicIDEvent, Build<CVQDynamicIDEvent>},
    {EEventClass::CVQExpenseEvent, Build<CVQExpenseEvent>},
    {EEventClass::CVQFoundPartisansEvent, Build<CVQFoundPartisansEvent>},
    {EEventClass::CVQImportWeightsEvent, Build<CVQImportWeightsEvent>},
    {EEventClass::CVQInvasionMarksEvent, Build<CVQInvasionMarksEvent>},
    {EEventClass::CVQInvestmentEvent, Build<CVQInvestmentEvent>},
    {EEventClass::CVQKillDivisionEvent, Build<CVQKillDivisionEvent>},
    {EEventClass::CVQLeaderEvent, Build<CVQLeaderEvent>},
    {EEventClass::CVQMaxAllocEvent, Build<CVQMaxAllocEvent>},
    {EEventClass::CVQMinAllocEvent, Build<CVQMinAllocEvent>},
    {EEventClass::CVQParatroopEvent, Build<CVQParatroopEvent>},
    {EEventClass::CVQPeaceEvent, Build<CVQPeaceEvent>},
    {EEventClass::CVQPeaceOfferEvent, Build<CVQPeaceOfferEvent>},
    {EEventClass::CVQPolicyEvent, Build<CVQPolicyEvent>},
    {EEventClass::CVQPrioDevelopmentEvent, Build<CVQPrioDevelopmentEvent>},
    {EEventClass::CVQProjectEvent, Build<CVQProjectEvent>},
    // A received promotion is kept as a leader event over its 35 bytes: the handler reads byte 34.
    {EEventClass::CVQPromoteLeaderEvent, Build<CVQLeaderEvent>},
    {EEventClass::CVQProvEvent, Build<CVQProvEvent>},
    {EEventClass::CVQRedeployUnitEvent, Build<CVQRedeployUnitEvent>},
    {EEventClass::CVQResourceBlockEvent, Build<CVQResourceBlockEvent>},
    {EEventClass::CVQResourceEvent, Build<CVQResourceEvent>},
    {EEventClass::CVQSetAllowedToSendDateEvent, Build<CVQSetAllowedToSendDateEvent>},
    {EEventClass::CVQStartProjectEvent, Build<CVQStartProjectEvent>},
    {EEventClass::CVQTwoCountryEvent, Build<CVQTwoCountryEvent>},
    {EEventClass::CVQUnitControlEvent, Build<CVQUnitControlEvent>},
    {EEventClass::CVQUnitDetectedEvent, Build<CVQUnitDetectedEvent>},
    {EEventClass::CVQUnitMergeEvent, Build<CVQUnitMergeEvent>},
    {EEventClass::CVQUpgradeDevelopmentEvent, Build<CVQUpgradeDevelopmentEvent>},
    {EEventClass::CVQWarEvent, Build<CVQWarEvent>},
};

// Searches the table from the top, so the first row of a class wins and a second row for it would
// have no effect. A class without a row is not an error: the raw event keeps both its class value
// and its data.
std::unique_ptr<CVQEvent> BuildEvent(EEventClass eventClass, std::span<const uint8_t> data) {
    for (const SBuilderRow& row : kBuilders)
        if (row.eventClass == eventClass) return row.build(data);
    return std::make_unique<CVQRawEvent>(SFromPacket{}, eventClass, data);
}

// The line of a refused packet; the type's own lines keep their wording.
void LogRefusal(EBlockCheck check, std::span<const uint8_t> data) {
    // Read before the reason is known, so the block may be too short to hold a type. That is why
    // the line for a short block gives only its size.
    const int type = EventBytes::ReadU16(data, 0);
    const std::string name = EventTypeName(type);
    switch (check) {
        case EBlockCheck::kShorterThanHeader:
            LogNet("Refused an event of %d bytes: shorter than its header\n", static_cast<int>(data.size()));
            break;
        case EBlockCheck::kUnsupportedType:
            LogNet("Recieved unsupported event %d, go blame someone else..\n", type);
            break;
        case EBlockCheck::kNoNetworkForm:
            LogNet("Event %d has no network support! Needs fix\n", type);
            break;
        case EBlockCheck::kCountMissing:
        case EBlockCheck::kCountTooLarge:
            LogNet("Refused event %d (%s): its count does not fit in %d bytes\n", type, name.c_str(),
                   static_cast<int>(data.size()));
            break;
        case EBlockCheck::kTextUnterminated:
            LogNet("Refused event %d (%s): its text has no terminator\n", type, name.c_str());
            break;
        case EBlockCheck::kValueNotFinite:
            LogNet("Refused event %d (%s): a value that is not a finite number\n", type, name.c_str());
            break;
        // CreateEvent calls this only for a refused block, so there is nothing to log here.
        case EBlockCheck::kAccepted:
            break;
    }
}

}  // namespace

// ---- CVQNetEvent ---------------------------------------------------------------------------------------

CVQNetEvent::CVQNetEvent(const CVQEvent& source) : CVQEvent(EventBlock()) { Wrap(source); }

// Takes over a buffer that already holds the whole packet, length field included. The event's data
// begins 2 bytes in, so packetLength must be at least 2 or the subtraction wraps; FromPacket has
// checked that.
CVQNetEvent::CVQNetEvent(EventBlock buffer, size_t packetLength) : CVQEvent(EventBlock()) {
    ReplaceBlock(std::move(buffer), 2, packetLength - 2);
    // m_packet points into the event's own block, 2 bytes before its data, so it is taken only
    // after ReplaceBlock. Code that replaces the block again must set m_packet again.
    m_packet = std::span<uint8_t>(GetData().data() - 2, packetLength);
}

// The size test comes first because the length field itself needs 2 bytes. The length is then held
// against the bytes that arrived, so the copy cannot read past them: a length of 40 in 50 bytes
// takes 40 and leaves 10, while a length of 60 gives null.
std::unique_ptr<CVQNetEvent> CVQNetEvent::FromPacket(std::span<const uint8_t> packet) {
    if (packet.size() < 2) return nullptr;
    const size_t length = EventBytes::ReadU16(packet, 0);
    if (length < kMinEventPacketLength || length > packet.size()) return nullptr;
    // The buffer is zero-filled and larger than the packet: a length of 37 rounds up to 40 and
    // gets 4 more, 44 bytes. The spare bytes are not part of m_packet and are not sent.
    EventBlock buffer(PacketBufferSize(length), 0);
    std::copy_n(packet.begin(), length, buffer.begin());
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<CVQNetEvent>(new CVQNetEvent(std::move(buffer), length));
}

bool CVQNetEvent::Wrap(const CVQEvent& source) {
    const std::span<const uint8_t> data = source.GetData();
    // The class's size, but never more bytes than the source holds or a packet can count.
    const size_t size = std::min({static_cast<size_t>(std::max(source.GetDataSize(), 0)), data.size(),
                                  kMaxEventDataSize});
    // If the source reports 40 bytes but holds 36, size is 36, the length 38 and the buffer 40 + 4
    // = 44 bytes.
    const size_t length = size + 2;
    EventBlock buffer(PacketBufferSize(length), 0);
    EventBytes::WriteU16(buffer, 0, static_cast<uint16_t>(length));
    std::copy_n(data.begin(), size, buffer.begin() + 2);
    // The source's bytes are copied before the old block is given up. m_packet must follow, since
    // its earlier view belonged to the old block.
    ReplaceBlock(std::move(buffer), 2, size);
    m_packet = std::span<uint8_t>(GetData().data() - 2, length);
    return true;
}

// Outside a network game this does nothing, so a wrapped event can be processed without asking
// first whether there is a game to send to.
int CVQNetEvent::Process() {
    if (g_network && g_network->IsNetworkGame()) BroadcastPacket(*this);
    return 0;
}

// Reads the packet's own first two bytes, which Wrap and FromPacket make equal to the size of
// m_packet.
uint16_t CVQNetEvent::GetPacketLength() const { return EventBytes::ReadU16(m_packet, 0); }

// Takes the mutex itself; CreateEvent, which already holds it, calls LogEventLine directly
// instead.
void LogReceivedEvent(int type) {
    CNetlogLock lock;
    LogEventLine("Recieved", type);
}

std::unique_ptr<CVQEvent> CVQNetEvent::CreateEvent(bool logReceived) const {
    CNetlogLock lock;
    const std::span<const uint8_t> data = GetData();
    // The check must come before the type is read and a builder runs, since the builders are
    // handed the block with no further test here.
    const EBlockCheck check = CheckReceivedBlock(data);
    if (check != EBlockCheck::kAccepted) {
        // Input from another machine never raises a box: it is logged and dropped.
        LogRefusal(check, data);
        return nullptr;
    }
    const uint16_t type = EventBytes::ReadU16(data, 0);
    std::unique_ptr<CVQEvent> event = BuildEvent(NetworkClassOfType(type), data);
    // Set after the build, so these values stand whatever the constructor chose. With sending left
    // on, a received event could go out to the network again.
    event->SetSend(false);
    event->SetRunLocally(true);
    event->SetDelayed(false);
    if (logReceived) LogEventLine("Recieved", type);
    return event;
}

// ---- Broadcast and counters ------------------------------------------------------------------------

void BroadcastPacket(CVQNetEvent& event) {
    // Held to the end of the function, so the log line, the send, the counters and the table
    // belong together, and CountTraffic gets the lock its callers must hold.
    CNetlogLock lock;
    const int type = event.GetType();
    LogEventLine("Sending", type);
    const std::span<const uint8_t> packet = event.GetPacket();
    if (g_peer) g_peer->Broadcast(packet.data(), static_cast<int>(packet.size()));
    // Counted once for each broadcast, however many peers it goes to.
    CountTraffic(type, event.GetPacketLength());
    // Tested after counting, so the packet that passes the limit is in the table. A total of
    // exactly 1000000 does not write it yet; 1000001 does.
    if (g_traffic.totalBytes > kTrafficTableThreshold) {
        if (!g_traffic.tableWritten) WriteTrafficTable();
        // Set after the first attempt, so later broadcasts do not write the table again as the
        // total grows.
        g_traffic.tableWritten = true;
    }
}

// Blocks until the mutex is free, so hold a CNetlogLock only as long as the log or the counters
// need it.
CNetlogLock::CNetlogLock() : m_mutex(CreateNamedMutex(kNetlogMutexName)) { m_mutex->lock(); }

// The body runs before m_mutex is destroyed, so the mutex is released while its handle still
// exists.
CNetlogLock::~CNetlogLock() { m_mutex->unlock(); }

bool IsGameWorldShown() { return g_sessionReady && !IsFrontEndActive(); }

// Hands out the live object, not a copy: its numbers change with later sends.
const STrafficCounters& GetTrafficCounters() { return g_traffic; }

// The total grows even for a type outside the table: type -1 with 40 bytes adds 40 to totalBytes
// and to no row, so the rows may sum to less than the total.
void CountTraffic(int type, int packetBytes) {
    g_traffic.totalBytes += packetBytes;
    if (type < 0 || type >= kEventTypeCount) return;
    g_traffic.bytes[static_cast<size_t>(type)] += packetBytes;
    g_traffic.packets[static_cast<size_t>(type)] += 1;
}

// Assigning a fresh object also clears tableWritten, so the table can be written again afterwards.
void ResetTrafficCounters() { g_traffic = STrafficCounters(); }
