// Who may send what: the host decides for everyone, so a packet that a client sends is run and
// relayed only when its type is one that clients send, at its type's length, addressed where its
// row says (a server request to its server, ServerRequestAuthority.h), and when the field that
// names the acting player or country names the sender's own. Every type without a row here or
// there comes from the host alone (results, executions, the clock, the lobby's settings). The
// host checks each packet against these tables before it relays or runs it; nothing is added to
// the wire.
#pragma once

#include "core/VQID.h"

#include <cstdint>
#include <span>

struct SPlayerSlot;

// What the field at the rule's offset holds.
enum class ENetActor : uint8_t {
    kNone,          // nothing to compare: any player may send it
    kPlayerNumber,  // int32: the sending player's number (its slot, or the number the slot holds)
    kCountry,       // int32: the country acting; must be the sender's chosen country
};

struct SNetAuthorityRule {
    uint16_t type;
    ENetActor actor;
    uint16_t actorOffset;  // in the data block
    CVQID addressee;       // the only addressee allowed; null: any
};

enum class ENetAuthority : uint8_t {
    kAccepted,
    kHostOnly,           // clients may not send the type
    kWrongAddressee,     // a request that does not go to its server
    kNotSendersPlayer,   // the player field names another player
    kNotSendersCountry,  // the country field names a country the sender does not play
    kWrongLength,        // a fixed-length record longer or shorter than its type's length
    kForeignObject,      // a command that names another country's unit, division, leader or team
    kForeignIdentity,    // a new identity not drawn by the sender's own generator
    kWrongValue,         // a value that the command never carries from a client
    kNotAllowed,         // the game state does not allow it (the detail names the field)
};

// The rows of the types clients may send, by type.
std::span<const SNetAuthorityRule> NetAuthorityTable();
// The row of a type; nullptr when only the host sends it.
const SNetAuthorityRule* FindNetAuthorityRule(int type);
// Whether the player in slot `senderSlot` may have sent the block (its header is there; the
// caller checked the block's form).
// `detail`, when given, receives the field and the reason of a kNotAllowed answer.
ENetAuthority CheckNetAuthority(std::span<const uint8_t> block, int senderSlot, const SPlayerSlot& slot,
                                const char** detail = nullptr);
const char* NetAuthorityText(ENetAuthority answer);
