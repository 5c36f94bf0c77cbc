#include "events/net/NetAuthority.h"

#include "core/Identity.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "events/servers/ServerRequestAuthority.h"

namespace {

using enum ENetActor;

constexpr CVQID kAnyAddressee{};

// clang-format off
constexpr SNetAuthorityRule kRules[] = {
    // The lobby and the running game's own traffic: each names its sending player.
    {0,   kPlayerNumber, 26, kAnyAddressee},      // chat line: the sender
    {3,   kPlayerNumber, 26, kAnyAddressee},      // country choice
    {12,  kPlayerNumber, 26, kAnyAddressee},      // ready for the first hour
    {193, kPlayerNumber, 26, kAnyAddressee},      // pause; only the host sends its unpause (194), 195 stays local
    {312, kPlayerNumber, 26, kAnyAddressee},      // started
    {319, kPlayerNumber, 26, kAnyAddressee},      // ping
    // The game file's transfer to a joining client.
    {320, kPlayerNumber, 26, kAnyAddressee},      // asks for the scenario: the asking player
    {323, kPlayerNumber, 26, kAnyAddressee},      // a block arrived: the receiving player
};
// clang-format on

// Requests to the host servers go to the server that handles them and act for a country through
// a field, a unit, a convoy or an item they name; a production item being created also names its
// creating player.
ENetAuthority CheckServerRequest(const SEventHeader& header, std::span<const uint8_t> block, const SPlayerSlot& slot) {
    const uint16_t type = header.type;
    if (!IsClientServerRequest(type)) return ENetAuthority::kHostOnly;
    // The same type addressed to an object is the execution that object runs on the host's word.
    if (!IsRequestAddressee(type, header.addressee)) return ENetAuthority::kWrongAddressee;
    if (const std::optional<int> creator = CreatingPlayerOfRequest(type, block))
        if (*creator != slot.playerNumber) return ENetAuthority::kNotSendersPlayer;
    return slot.country >= 0 && MayClientSendRequest(type, block, slot.country) ? ENetAuthority::kAccepted
                                                                                : ENetAuthority::kNotSendersCountry;
}

// The acting country passed: what the game state allows decides.
ENetAuthority CheckAllowed(ENetAuthority answer, const SEventHeader& header, std::span<const uint8_t> block,
                           const SPlayerSlot& slot, const char** detail) {
    if (answer != ENetAuthority::kAccepted) return answer;
    const char* refusal = ClientRequestRefusal(header.type, block, slot.country, slot.playerNumber);
    if (!refusal) return answer;
    if (detail) *detail = refusal;
    return ENetAuthority::kNotAllowed;
}

// A fixed-length record travels at its type's length, so nothing more than the record is relayed
// and no field reads as a zero it never carried. The unpause also goes as a bare header.
bool HasCatalogueLength(uint16_t type, std::span<const uint8_t> block) {
    const SEventTypeInfo* info = FindEventType(type);
    if (!info || info->bytesPerCount != 0) return true;  // variable records check their count
    if (type == _CVQEVT_UNPAUSE_ && block.size() == kEventHeaderSize) return true;
    return block.size() == info->dataLength;
}

// A command the client's country gives itself, run on every machine.
ENetAuthority CheckCountryCommand(const SEventHeader& header, std::span<const uint8_t> block, const SPlayerSlot& slot) {
    switch (CheckClientCountryCommand(header.type, block, slot.country, slot.playerNumber)) {
        case ECommandCheck::kAccepted: return ENetAuthority::kAccepted;
        case ECommandCheck::kNotCommand: return ENetAuthority::kHostOnly;
        case ECommandCheck::kWrongAddressee: return ENetAuthority::kWrongAddressee;
        case ECommandCheck::kForeign: return ENetAuthority::kForeignObject;
        case ECommandCheck::kForeignIdentity: return ENetAuthority::kForeignIdentity;
        case ECommandCheck::kWrongValue: return ENetAuthority::kWrongValue;
    }
    return ENetAuthority::kHostOnly;
}

// Ready and started are the game's start-up, from the load order to the start of its timer: later,
// a started report would have the host start the clock again on every machine.
ENetAuthority CheckStartUp(ENetAuthority answer, uint16_t type, const char** detail) {
    if (answer != ENetAuthority::kAccepted || (type != _CVQEVT_BOOTUP_READY_ && type != _CVQEVT_PLAYER_START_))
        return answer;
    if (g_peer && g_peer->IsStartingUp()) return answer;
    if (detail) *detail = "the game is not starting";
    return ENetAuthority::kNotAllowed;
}

}  // namespace

std::span<const SNetAuthorityRule> NetAuthorityTable() { return kRules; }

const SNetAuthorityRule* FindNetAuthorityRule(int type) {
    for (const SNetAuthorityRule& rule : kRules)
        if (rule.type == type) return &rule;
    return nullptr;
}

ENetAuthority CheckNetAuthority(std::span<const uint8_t> block, int, const SPlayerSlot& slot, const char** detail) {
    SEventHeader header;
    if (!ReadEventHeader(block, header)) return ENetAuthority::kHostOnly;
    if (!HasCatalogueLength(header.type, block)) return ENetAuthority::kWrongLength;
    const SNetAuthorityRule* rule = FindNetAuthorityRule(header.type);
    if (!rule && IsClientCountryCommand(header.type))
        return CheckAllowed(CheckCountryCommand(header, block, slot), header, block, slot, detail);
    if (!rule) return CheckAllowed(CheckServerRequest(header, block, slot), header, block, slot, detail);
    if (!rule->addressee.IsNull() && header.addressee != rule->addressee) return ENetAuthority::kWrongAddressee;
    // Only the host's answer to a country choice carries the host byte; a client only asks.
    if (header.type == APPMSG_COUNTRY && EventBytes::ReadU8(block, 34) != 0) return ENetAuthority::kWrongValue;
    // A field the block is too short to hold reads as 0, as the zero-padded event will.
    int32_t actor = EventBytes::ReadI32(block, rule->actorOffset);
    // A receiver that could not take the game file says so beside its number.
    if (header.type == _CVQEVT_PACKET_RECIVED_) actor &= ~kTransferFailedFlag;
    switch (rule->actor) {
        case kNone:
            return ENetAuthority::kAccepted;
        // The number the player was given; after a departure its slot index may be another's.
        case kPlayerNumber:
            return CheckStartUp(actor == slot.playerNumber ? ENetAuthority::kAccepted : ENetAuthority::kNotSendersPlayer,
                                header.type, detail);
        case kCountry:
            return slot.country >= 0 && actor == slot.country ? ENetAuthority::kAccepted
                                                              : ENetAuthority::kNotSendersCountry;
    }
    return ENetAuthority::kHostOnly;
}

const char* NetAuthorityText(ENetAuthority answer) {
    switch (answer) {
        case ENetAuthority::kAccepted: return "accepted";
        case ENetAuthority::kHostOnly: return "only the host sends it";
        case ENetAuthority::kWrongAddressee: return "not addressed to its server";
        case ENetAuthority::kNotSendersPlayer: return "it names another player";
        case ENetAuthority::kNotSendersCountry: return "it acts for a country the sender does not play";
        case ENetAuthority::kWrongLength: return "not the length of its type";
        case ENetAuthority::kForeignObject: return "it names another country's unit, division, leader or team";
        case ENetAuthority::kForeignIdentity: return "a new identity of another machine";
        case ENetAuthority::kWrongValue: return "a value its sender never sends";
        case ENetAuthority::kNotAllowed: return "the game state does not allow it";
    }
    return "?";
}
