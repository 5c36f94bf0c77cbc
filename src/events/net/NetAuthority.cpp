#include "events/net/NetAuthority.h"

#include "core/Identity.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/net/Network.h"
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
    {193, kPlayerNumber, 26, kAnyAddressee},      // pause
    {194, kNone,         0,  kAnyAddressee},      // unpause: also sent as a bare header
    {195, kPlayerNumber, 26, kAnyAddressee},      // pause added
    {312, kPlayerNumber, 26, kAnyAddressee},      // started
    {319, kPlayerNumber, 26, kAnyAddressee},      // ping
    // The game file's transfer to a joining client.
    {320, kNone,         0,  kAnyAddressee},      // asks for the scenario
    {323, kNone,         0,  kAnyAddressee},      // a block arrived
    // A scripted event's choice: to the event, for the sender's own country.
    {138, kCountry,      38, kAnyAddressee},
};
// clang-format on

// Requests to the host servers go to the server that handles them and act for a country through
// a field, a unit, a convoy or an item they name; a production item being created also names its
// creating player.
ENetAuthority CheckServerRequest(const SEventHeader& header, std::span<const uint8_t> block, int senderSlot,
                                 const SPlayerSlot& slot) {
    const uint16_t type = header.type;
    if (!IsClientServerRequest(type)) return ENetAuthority::kHostOnly;
    // The same type addressed to an object is the execution that object runs on the host's word.
    if (!IsRequestAddressee(type, header.addressee)) return ENetAuthority::kWrongAddressee;
    if (const std::optional<int> creator = CreatingPlayerOfRequest(type, block))
        if (*creator != senderSlot && *creator != slot.playerNumber) return ENetAuthority::kNotSendersPlayer;
    return slot.country >= 0 && MayClientSendRequest(type, block, slot.country) ? ENetAuthority::kAccepted
                                                                                : ENetAuthority::kNotSendersCountry;
}

// A fixed-length record travels at its type's length, so nothing more than the record is relayed
// and no field reads as a zero it never carried. The unpause also goes as a bare header.
bool HasCatalogueLength(uint16_t type, std::span<const uint8_t> block) {
    const SEventTypeInfo* info = FindEventType(type);
    if (!info || info->bytesPerCount != 0) return true;  // variable records check their count
    if (type == _CVQEVT_UNPAUSE_ && block.size() == kEventHeaderSize) return true;
    return block.size() == info->dataLength;
}

}  // namespace

std::span<const SNetAuthorityRule> NetAuthorityTable() { return kRules; }

const SNetAuthorityRule* FindNetAuthorityRule(int type) {
    for (const SNetAuthorityRule& rule : kRules)
        if (rule.type == type) return &rule;
    return nullptr;
}

ENetAuthority CheckNetAuthority(std::span<const uint8_t> block, int senderSlot, const SPlayerSlot& slot) {
    SEventHeader header;
    if (!ReadEventHeader(block, header)) return ENetAuthority::kHostOnly;
    if (!HasCatalogueLength(header.type, block)) return ENetAuthority::kWrongLength;
    const SNetAuthorityRule* rule = FindNetAuthorityRule(header.type);
    if (!rule) return CheckServerRequest(header, block, senderSlot, slot);
    if (!rule->addressee.IsNull() && header.addressee != rule->addressee) return ENetAuthority::kWrongAddressee;
    if (header.type == _CVQEVT_SET_EVENTSELECTION_) {
        // A choice goes to the scripted event it answers and names one of its four actions.
        if (header.addressee.type != kIdTypeScriptedEvent) return ENetAuthority::kWrongAddressee;
        const int32_t action = EventBytes::ReadI32(block, 42);
        if (action < 0 || action > 3) return ENetAuthority::kOutOfRange;
    }
    // A field the block is too short to hold reads as 0, as the zero-padded event will.
    const int32_t actor = EventBytes::ReadI32(block, rule->actorOffset);
    switch (rule->actor) {
        case kNone:
            return ENetAuthority::kAccepted;
        case kPlayerNumber:
            return actor == senderSlot || actor == slot.playerNumber ? ENetAuthority::kAccepted
                                                                     : ENetAuthority::kNotSendersPlayer;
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
        case ENetAuthority::kOutOfRange: return "a value outside its range";
    }
    return "?";
}
