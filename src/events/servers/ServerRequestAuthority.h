// Who may ask the host servers for what: for every request type a client may send to a server,
// the country on whose behalf it acts (the actor field, the owner or controller of the unit,
// convoy, construction or production item it names). The network layer refuses a client's
// request whose acting country is not the one that client plays, and every server type a client
// may not send at all (the executions and results the host alone publishes).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

struct CVQID;

// Whether a client may send the type to the servers at all.
bool IsClientServerRequest(uint16_t type);
// Whether a client's request of the type may go to the addressee: the server that handles it, or
// every server at once where its senders post it there. An object's own address never is one:
// what arrives there is the execution the host publishes.
bool IsRequestAddressee(uint16_t type, const CVQID& addressee);
// Whether the table below has a row for the type (a server request or a host-only server type).
bool IsServerRequestType(uint16_t type);
// The acting country of a request's data block; nothing when the block names no existing actor
// (a missing unit, convoy or item) or the type is not a client request.
std::optional<int> ActingCountryOfRequest(uint16_t type, std::span<const uint8_t> data);
// A request that starts a production item (328): the new item's identity carries the run-time
// type of the creating machine, 4712 + its player number; that player number.
std::optional<int> CreatingPlayerOfRequest(uint16_t type, std::span<const uint8_t> data);
// The request may be run for a client that plays `country`: a client request whose acting
// country is that country (a unit's owner or its controller both act for it).
bool MayClientSendRequest(uint16_t type, std::span<const uint8_t> data, int country);

// A fresh identity of the sender's own generator: nothing holds it yet.
bool IsSendersNewIdentity(const CVQID& id, int playerNumber);

// What the game state allows a client's request or command for `country` (after the acting
// country passed): nullptr when the host may run and relay it, else the field that fails and why,
// for the netlog line. The legitimate senders only send what the state allows; the host checks
// the same.
// `playerNumber` is the sender's number: a new identity it names is of its generator.
const char* ClientRequestRefusal(uint16_t type, std::span<const uint8_t> data, int country, int playerNumber);
// What a client's accepted request uses up or earns: an answer its open offer; a disbanded
// destroyer or transport division the right to one 444 or 443, which uses it up.
void TakeClientRequest(uint16_t type, std::span<const uint8_t> data);
void ClearConvoyShipCredits();

// Commands a client runs for its own country on every machine: broadcasts addressed to its
// country (its unit for 263 and 264, a scripted event for 138) that name only its own units,
// divisions, leaders and research teams, and new identities of its own generator type.
enum class ECommandCheck : uint8_t {
    kAccepted,
    kNotCommand,      // not a command clients broadcast for themselves
    kWrongAddressee,  // not addressed to the sender's country (unit, scripted event)
    kForeign,         // names another country's object or acts for another country
    kForeignIdentity, // a new identity that is not of the sender's generator type
    kWrongValue,      // a value the command never carries from a client
};
bool IsClientCountryCommand(uint16_t type);
// What a client sends to the host alone, which runs it and sends it to every machine, the sender
// included, so that all run it in the host's order: a country's orders, and a pause request
// (whose pausing player every machine must name alike).
bool IsRunOnTheHostsWord(uint16_t type);
// `playerNumber` is the number the sender was given (its new identities are of its generator).
ECommandCheck CheckClientCountryCommand(uint16_t type, std::span<const uint8_t> data, int country, int playerNumber);

// The origin of the event being run: -1 for the host's own events (its player, its AI, its
// scripted events), else the player number of the client whose packet the network layer runs.
// The network layer sets it around the processing of a received packet.
constexpr int kHostRequest = -1;
extern int g_requestSender;
class CRequestSenderScope {
public:
    explicit CRequestSenderScope(int playerNumber) : m_previous(g_requestSender) { g_requestSender = playerNumber; }
    ~CRequestSenderScope() { g_requestSender = m_previous; }
    CRequestSenderScope(const CRequestSenderScope&) = delete;
    CRequestSenderScope& operator=(const CRequestSenderScope&) = delete;

private:
    int m_previous;
};
inline bool IsRequestFromHost() { return g_requestSender == kHostRequest; }

// How many events now being run the host sends to every machine: on the host its broadcasts, on
// another machine what arrived over the network. The others run them after their own work of the
// hour, the host at once, so a check one of them leads to reads different state on each machine.
extern int g_hostWordDepth;
inline bool IsRunningHostWord() { return g_hostWordDepth > 0; }
