#include "events/servers/ServerRequestAuthority.h"

#include "core/Identity.h"
#include "country/Country.h"
#include "country/economy/Development.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "military/Unit.h"
#include "rules/ConvoyShips.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "world/Construction.h"
#include "world/Province.h"

#include <array>
#include <cmath>

int g_requestSender = -1;
int g_hostWordDepth = 0;

namespace {

// Where a request names the country it acts for.
enum class EActor : uint8_t {
    kHostOnly,        // a client may not send it
    kCountry,         // an int32 country id
    kCountryID,       // a country identity {3, id}
    kUnit,            // the owner or controller of the unit
    kConvoy,          // the convoy's owner
    kConstruction,    // the construction's country
    kItem,            // the production item's country
    kProject,         // the country of the research team working on the project
    kLeader,          // the leader's country
    kOwnedItem,       // the owner {3, id}; the production item at the second field must be its own
    kNewItem,         // the owner {3, id}; the new item's identity at the second field names the creating player
    kConsent,         // either country field; the offer it answers must be open (RequestStateRefusal)
    kProposal,        // a proposal (status 0) from the country at the first field, or an answer
                      // from either country it names (see IsOwnProposalOrAnswer)
};

// The servers a request goes to: {2, server}, and for the unit-organisation requests also every
// server at once {2, -1}, where their senders post them.
constexpr int8_t kAnyServer = -1;

struct SAuthorityRow {
    uint16_t first;
    uint16_t last;
    EActor actor;
    uint16_t at;
    uint16_t second;  // the second field of kOwnedItem, kNewItem and kConsent
    int8_t server;    // 0: host-only
};

constexpr int8_t kOrganisation = 1, kCombat = 2, kUnits = 3, kLeaders = 4, kProduction = 5, kDiplomacy = 7,
                 kEspionage = 8;

constexpr std::array<SAuthorityRow, 54> kRows = {{
    // Combat, unit organisation and units.
    {38, 38, EActor::kUnit, 34, 0, kCombat},
    {42, 42, EActor::kHostOnly, 0, 0, 0},
    {50, 50, EActor::kUnit, 26, 0, kUnits},
    {54, 54, EActor::kHostOnly, 0, 0, 0},
    {58, 58, EActor::kUnit, 26, 0, kUnits},
    {62, 62, EActor::kHostOnly, 0, 0, 0},
    {66, 66, EActor::kHostOnly, 0, 0, 0},
    {70, 70, EActor::kUnit, 26, 0, kOrganisation},
    {79, 79, EActor::kUnit, 26, 0, kOrganisation},
    {93, 93, EActor::kUnit, 26, 0, kOrganisation},
    {143, 143, EActor::kUnit, 26, 0, kUnits},
    {248, 250, EActor::kUnit, 26, 0, kUnits},
    {251, 259, EActor::kConvoy, 26, 0, kOrganisation},
    {285, 285, EActor::kConstruction, 26, 0, kOrganisation},
    {336, 341, EActor::kConvoy, 26, 0, kOrganisation},
    // Leaders.
    {150, 151, EActor::kCountry, 26, 0, kLeaders},
    {155, 155, EActor::kLeader, 26, 0, kLeaders},
    // Production, research and economy.
    {103, 103, EActor::kCountry, 34, 0, kProduction},
    {163, 163, EActor::kCountry, 26, 0, kProduction},
    {165, 165, EActor::kCountry, 26, 0, kProduction},
    {167, 167, EActor::kCountry, 26, 0, kProduction},
    {169, 169, EActor::kCountry, 26, 0, kProduction},
    {171, 171, EActor::kCountry, 26, 0, kProduction},
    {173, 173, EActor::kCountry, 26, 0, kProduction},
    {199, 199, EActor::kCountry, 26, 0, kProduction},
    {328, 328, EActor::kNewItem, 26, 34, kProduction},
    {329, 329, EActor::kOwnedItem, 26, 34, kProduction},
    {330, 330, EActor::kItem, 26, 0, kProduction},
    {334, 334, EActor::kOwnedItem, 26, 34, kProduction},
    {408, 411, EActor::kItem, 26, 0, kProduction},
    {413, 413, EActor::kCountryID, 26, 0, kProduction},
    {414, 414, EActor::kCountryID, 26, 0, kProduction},
    {415, 415, EActor::kProject, 26, 0, kProduction},
    {463, 463, EActor::kConvoy, 26, 0, kProduction},
    {495, 495, EActor::kItem, 26, 0, kProduction},
    // Diplomacy.
    {144, 144, EActor::kProposal, 34, 38, kDiplomacy},
    {204, 204, EActor::kCountry, 34, 0, kDiplomacy},
    {211, 211, EActor::kCountry, 26, 0, kDiplomacy},
    {212, 213, EActor::kCountry, 30, 0, kDiplomacy},
    {214, 214, EActor::kCountry, 38, 0, kDiplomacy},
    {215, 215, EActor::kConsent, 26, 38, kDiplomacy},
    {216, 217, EActor::kCountry, 38, 0, kDiplomacy},
    {218, 218, EActor::kCountry, 26, 0, kDiplomacy},
    {219, 219, EActor::kCountry, 38, 0, kDiplomacy},
    {220, 221, EActor::kCountry, 38, 0, kDiplomacy},
    {222, 223, EActor::kCountry, 38, 0, kDiplomacy},
    {224, 224, EActor::kCountry, 26, 0, kDiplomacy},
    {225, 225, EActor::kCountry, 50, 0, kDiplomacy},
    {226, 226, EActor::kCountry, 30, 0, kDiplomacy},
    {265, 272, EActor::kCountry, 30, 0, kDiplomacy},
    {281, 281, EActor::kCountry, 30, 0, kDiplomacy},
    {342, 342, EActor::kCountry, 34, 0, kDiplomacy},
    // Espionage: requests from the intelligence screen, for the player's country at 30; results
    // only from the host's own step.
    {478, 479, EActor::kCountry, 30, 0, kEspionage},
    {480, 493, EActor::kHostOnly, 0, 0, 0},
}};

const SAuthorityRow* FindRow(uint16_t type) {
    for (const SAuthorityRow& row : kRows)
        if (type >= row.first && type <= row.last) return &row;
    return nullptr;
}

template <class T>
const T* FindRequestObject(std::span<const uint8_t> data, size_t at) {
    return dynamic_cast<const T*>(LookupDynamicObject(ReadIdentity(data, at)));
}

std::optional<int> CountryIDAt(std::span<const uint8_t> data, size_t at) {
    const CVQID id = ReadIdentity(data, at);
    if (id.type != kIdTypeCountry) return std::nullopt;
    return id.id;
}

// A research project acts for the country of the team that works on it.
std::optional<int> ProjectCountry(const CVQID& id) {
    if (id.IsNull()) return std::nullopt;
    const auto* project = dynamic_cast<const CTechnologyProject*>(LookupDynamicObject(id));
    if (!project || !project->team) return std::nullopt;
    return project->team->m_country;
}

std::optional<int> CountryAt(const SAuthorityRow& row, std::span<const uint8_t> data, size_t at) {
    if (data.size() < at + 4) return std::nullopt;
    switch (row.actor) {
        case EActor::kCountry:
        case EActor::kConsent:
        case EActor::kProposal: return EventBytes::ReadI32(data, at);
        case EActor::kCountryID:
        case EActor::kNewItem: return CountryIDAt(data, at);
        case EActor::kOwnedItem: {
            const std::optional<int> owner = CountryIDAt(data, at);
            const CDevelopment* item = FindRequestObject<CDevelopment>(data, row.second);
            if (!owner || !item || item->GetOwnerId() != *owner) return std::nullopt;
            return owner;
        }
        case EActor::kUnit:
            if (const CVQUnit* unit = FindRequestObject<CVQUnit>(data, at)) return unit->m_owner;
            return std::nullopt;
        case EActor::kConvoy:
            if (const CConvoy* convoy = FindRequestObject<CConvoy>(data, at)) return convoy->m_owner;
            return std::nullopt;
        case EActor::kConstruction:
            if (const CVQConstruction* construction = FindRequestObject<CVQConstruction>(data, at)) return construction->country;
            return std::nullopt;
        case EActor::kItem:
            if (const CDevelopment* item = FindRequestObject<CDevelopment>(data, at)) return item->GetOwnerId();
            return std::nullopt;
        case EActor::kProject: return ProjectCountry(ReadIdentity(data, at));
        case EActor::kLeader:
            if (const auto* leader = dynamic_cast<const CVQLeader*>(LookupIdentity(ReadIdentity(data, at))))
                return leader->m_countryId;
            return std::nullopt;
        case EActor::kHostOnly: return std::nullopt;
    }
    return std::nullopt;
}

// A country joins an alliance (215) as one of its two fields: the invited country joining, or the
// leader letting in the country that asked; which offer it answers is checked against the open
// offers (RequestStateRefusal).
bool IsEitherCountry(const SAuthorityRow& row, std::span<const uint8_t> data, int country) {
    if (data.size() < row.second + 4u) return false;
    return EventBytes::ReadI32(data, row.at) == country || EventBytes::ReadI32(data, row.second) == country;
}

// An answer names the proposer first or the answering country first, by the action: accepting a
// pact or a trade names the proposer and then the answering country, accepting military control
// or a territory demand the answering country first. The answer is the sender's when either
// country is its own; a proposal only when it comes from the proposer.
bool IsOwnProposalOrAnswer(const SAuthorityRow& row, std::span<const uint8_t> data, int country) {
    constexpr size_t kStatusAt = 30;
    if (data.size() < row.second + 4u) return false;
    if (EventBytes::ReadI32(data, row.at) == country) return true;
    return EventBytes::ReadI32(data, kStatusAt) != 0 && EventBytes::ReadI32(data, row.second) == country;
}

}  // namespace

bool IsServerRequestType(uint16_t type) { return FindRow(type) != nullptr; }

bool IsClientServerRequest(uint16_t type) {
    const SAuthorityRow* row = FindRow(type);
    return row && row->actor != EActor::kHostOnly;
}

bool IsRequestAddressee(uint16_t type, const CVQID& addressee) {
    const SAuthorityRow* row = FindRow(type);
    if (!row || row->actor == EActor::kHostOnly || addressee.type != kIdTypeServer) return false;
    return addressee.id == row->server || (row->server == kOrganisation && addressee.id == kAnyServer);
}

std::optional<int> ActingCountryOfRequest(uint16_t type, std::span<const uint8_t> data) {
    const SAuthorityRow* row = FindRow(type);
    if (!row || row->actor == EActor::kHostOnly) return std::nullopt;
    return CountryAt(*row, data, row->at);
}

bool IsSendersNewIdentity(const CVQID& id, int playerNumber) {
    return id.type == kIdTypeFirstDynamic + playerNumber && !LookupIdentity(id) && !LookupDynamicObject(id);
}

std::optional<int> CreatingPlayerOfRequest(uint16_t type, std::span<const uint8_t> data) {
    const SAuthorityRow* row = FindRow(type);
    if (!row || row->actor != EActor::kNewItem || data.size() < row->second + 8u) return std::nullopt;
    const CVQID id = ReadIdentity(data, row->second);
    if (id.type < kIdTypeFirstDynamic || id.type > kIdTypeLastDynamic) return std::nullopt;
    return id.type - kIdTypeFirstDynamic;
}

bool MayClientSendRequest(uint16_t type, std::span<const uint8_t> data, int country) {
    const SAuthorityRow* row = FindRow(type);
    if (!row || row->actor == EActor::kHostOnly) return false;
    if (row->actor == EActor::kUnit) {
        const CVQUnit* unit = FindRequestObject<CVQUnit>(data, row->at);
        return unit && (unit->m_owner == country || unit->GetControllingCountryId() == country);
    }
    if (row->actor == EActor::kConsent) return IsEitherCountry(*row, data, country);
    if (row->actor == EActor::kProposal) return IsOwnProposalOrAnswer(*row, data, country);
    if (row->actor == EActor::kNewItem && !CreatingPlayerOfRequest(type, data)) return false;
    return CountryAt(*row, data, row->at) == std::optional<int>(country);
}

// ---- Commands a client broadcasts for its own country -------------------------------------------

namespace {

using enum ECommandCheck;

// What a field of a country command must name.
enum class EField : uint8_t {
    kOwnUnit,         // a unit of the sender's country
    kOwnDivision,     // a division in one of its units or its division pool
    kOwnLeader,       // a leader of its country
    kOptionalLeader,  // a leader of its country, or none
    kOwnTeam,         // one of its research teams
    kNewIdentity,     // a fresh identity of the sender's generator type
    kNullIdentity,    // nothing (the host alone names an AI agent)
    kOwnCountry,      // an int32 country id: the sender's
    kNotPositive,     // a float amount that only takes (finite, 0 or below)
    kPositive,        // a float amount that only adds (finite, above 0)
    kDisbandByte,     // the byte 1: a division disbanded by its owner, never a loss in battle
    kChoiceIndex,     // an int32 choice 0 to 3
    kTransportCount,  // an int32: the transports one transport division gives by the rules
    kEscortCount,     // an int32: the escorts one destroyer gives by the rules
    // Standing orders.
    kCommandedUnit,   // a unit the sender's country owns or commands
    kHeldProvince,    // an int32 province the sender's country owns or controls
    kOwnItem,         // one of its production items
    kOwnUnitOrDivision,  // one of its units or divisions (a province is renamed by the host alone)
    kAddresseeAgain,  // two int32s (type, id) naming the addressee once more
    kAddresseeLocation,  // an int32 province: where the addressed unit lies
    kDelayedArrival,  // two dates (step start, arrival): the addressed unit arrives no earlier
                      // than its own step ends, and never before the step starts
};

struct SFieldRule {
    uint16_t at;
    EField field;
};

enum class EAddress : uint8_t { kOwnCountry, kOwnUnit, kOwnUnitOrDivision, kCommandedUnit, kCommandedFleet, kScriptedEvent };

struct SCommandRow {
    uint16_t type;
    EAddress address;
    std::array<SFieldRule, 3> fields;
    uint8_t fieldCount;
};

// clang-format off
constexpr SCommandRow kCommandRows[] = {
    {59,  EAddress::kOwnCountry, {{{26, EField::kOwnUnit}}}, 1},                                      // delete unit
    {60,  EAddress::kOwnCountry, {{{26, EField::kOwnUnit}}}, 1},                                      // redeploy
    {64,  EAddress::kOwnCountry, {{{26, EField::kOwnUnitOrDivision}}}, 1},                            // rename
    {94,  EAddress::kOwnCountry, {{{26, EField::kOwnUnit}, {34, EField::kOwnUnit}, {42, EField::kOwnLeader}}}, 3},  // one leader
    {108, EAddress::kOwnCountry, {{{30, EField::kNullIdentity}, {38, EField::kNewIdentity}, {46, EField::kOptionalLeader}}}, 3},
    {109, EAddress::kOwnCountry, {{{30, EField::kNullIdentity}, {38, EField::kNewIdentity}, {46, EField::kOptionalLeader}}}, 3},
    {111, EAddress::kOwnCountry, {{{30, EField::kNullIdentity}, {38, EField::kNewIdentity}, {46, EField::kOptionalLeader}}}, 3},
    {113, EAddress::kOwnCountry, {{{26, EField::kOwnUnit}, {34, EField::kOwnDivision}}}, 2},          // add division
    {114, EAddress::kOwnCountry, {{{26, EField::kOwnDivision}, {42, EField::kDisbandByte}}}, 2},      // disband only
    {118, EAddress::kOwnCountry, {{{26, EField::kOwnDivision}, {34, EField::kOwnDivision}}}, 2},      // add brigade
    {119, EAddress::kOwnCountry, {{{26, EField::kNewIdentity}, {34, EField::kOwnDivision}}}, 2},     // remove brigade
    {138, EAddress::kScriptedEvent, {{{38, EField::kOwnCountry}, {42, EField::kChoiceIndex}}}, 2},    // event choice
    {63,  EAddress::kCommandedFleet, {{{26, EField::kAddresseeLocation}}}, 1},                        // armies ashore in port
    {140, EAddress::kCommandedUnit, {{{32, EField::kAddresseeAgain}}}, 1},                            // set mission
    {53,  EAddress::kCommandedUnit, {{{26, EField::kDelayedArrival}}}, 1},                            // synchronised arrival
    {141, EAddress::kOwnCountry, {{{26, EField::kNewIdentity}}}, 1},                                  // new convoy
    {186, EAddress::kOwnCountry, {}, 0},                                                               // own cooldown
    {201, EAddress::kOwnCountry, {{{30, EField::kNewIdentity}, {38, EField::kOwnCountry}}}, 2},       // new alliance
    {247, EAddress::kOwnCountry, {{{26, EField::kOwnDivision}}}, 1},                                  // ships to convoys
    {262, EAddress::kOwnCountry, {{{26, EField::kOwnTeam}}}, 1},                                      // activate team
    {263, EAddress::kOwnUnitOrDivision, {}, 0},                                                        // load nuke
    {264, EAddress::kOwnUnitOrDivision, {}, 0},                                                        // unload nuke
    {283, EAddress::kOwnCountry, {{{26, EField::kOwnUnit}, {34, EField::kOwnLeader}}}, 2},            // replace leader
    {307, EAddress::kOwnCountry, {}, 0},                                                               // change minister
    {308, EAddress::kOwnCountry, {}, 0},                                                               // change idea
    {333, EAddress::kOwnCountry, {{{34, EField::kOwnItem}}}, 1},                                      // item to convoys
    {335, EAddress::kOwnCountry, {{{26, EField::kOwnLeader}}}, 1},                                    // promote leader
    {344, EAddress::kOwnCountry, {{{26, EField::kPositive}}}, 1},                                     // dissent of an appointment
    {371, EAddress::kOwnCountry, {{{26, EField::kNotPositive}}}, 1},                                  // offensive supplies
    {372, EAddress::kOwnCountry, {{{26, EField::kNotPositive}}}, 1},                                  // offensive oil
    {405, EAddress::kOwnCountry, {}, 0},                                                               // abandon a doctrine
    {406, EAddress::kOwnCountry, {{{30, EField::kOwnCountry}}}, 1},                                   // merge trade deals
    {498, EAddress::kOwnCountry, {{{30, EField::kOwnCountry}}}, 1},                                   // refuse expeditionary forces
    {499, EAddress::kOwnCountry, {{{26, EField::kOwnCountry}}}, 1},                                   // import weights
    {443, EAddress::kOwnCountry, {{{26, EField::kTransportCount}}}, 1},                               // transports from a division
    {444, EAddress::kOwnCountry, {{{26, EField::kEscortCount}}}, 1},                                  // escorts from a destroyer
    {454, EAddress::kOwnCountry, {{{26, EField::kOwnUnit}}}, 1},                                      // stand
    {455, EAddress::kOwnCountry, {{{26, EField::kOwnUnit}}}, 1},                                      // scorch
    {469, EAddress::kOwnCountry, {{{26, EField::kOwnUnit}}}, 1},                                      // offensive
    // Standing orders on units and provinces.
    {456, EAddress::kOwnCountry, {{{26, EField::kCommandedUnit}}}, 1},                                // unit priority
    {457, EAddress::kOwnCountry, {{{26, EField::kHeldProvince}}}, 1},                                 // province priority
    {458, EAddress::kOwnCountry, {{{26, EField::kCommandedUnit}}}, 1},                                // may reinforce
    {459, EAddress::kOwnCountry, {{{26, EField::kCommandedUnit}}}, 1},                                // may upgrade
};
// clang-format on

const SCommandRow* FindCommandRow(uint16_t type) {
    for (const SCommandRow& row : kCommandRows)
        if (row.type == type) return &row;
    return nullptr;
}

int DivisionCountry(const CDivision& division) {
    if (division.m_unit) return division.m_unit->m_owner;
    return division.m_owner ? division.m_owner->GetIndex() : -1;
}

bool IsOwnUnit(const CVQID& id, int country) {
    const auto* unit = dynamic_cast<const CVQUnit*>(LookupDynamicObject(id));
    return unit && unit->m_owner == country;
}

bool IsOwnDivision(const CVQID& id, int country) {
    const auto* division = dynamic_cast<const CDivision*>(LookupDynamicObject(id));
    return division && DivisionCountry(*division) == country;
}

bool IsOwnLeader(const CVQID& id, int country) {
    const auto* leader = dynamic_cast<const CVQLeader*>(LookupIdentity(id));
    return leader && leader->m_countryId == country;
}

ECommandCheck CheckField(const SFieldRule& rule, std::span<const uint8_t> data, int country, int playerNumber) {
    const CVQID id = ReadIdentity(data, rule.at);
    switch (rule.field) {
        case EField::kOwnUnit: return IsOwnUnit(id, country) ? kAccepted : kForeign;
        case EField::kOwnDivision: return IsOwnDivision(id, country) ? kAccepted : kForeign;
        case EField::kOwnLeader: return IsOwnLeader(id, country) ? kAccepted : kForeign;
        case EField::kOwnUnitOrDivision:
            return IsOwnUnit(id, country) || IsOwnDivision(id, country) ? kAccepted : kForeign;
        case EField::kOptionalLeader: return id.IsNull() || IsOwnLeader(id, country) ? kAccepted : kForeign;
        case EField::kOwnTeam: {
            const auto* team = dynamic_cast<const CTechnologyTeam*>(LookupDynamicObject(id));
            return team && team->m_country == country ? kAccepted : kForeign;
        }
        case EField::kNewIdentity: return IsSendersNewIdentity(id, playerNumber) ? kAccepted : kForeignIdentity;
        case EField::kNullIdentity: return id.IsNull() ? kAccepted : kForeign;
        case EField::kAddresseeAgain: {
            const CVQID named(static_cast<uint16_t>(EventBytes::ReadI32(data, rule.at)),
                              EventBytes::ReadI32(data, rule.at + 4));
            return named == ReadIdentity(data, 18) ? kAccepted : kForeign;
        }
        case EField::kAddresseeLocation: {
            // The fleet puts its armies ashore where it lies, never in a province it names.
            const auto* unit = dynamic_cast<const CVQUnit*>(LookupDynamicObject(ReadIdentity(data, 18)));
            return unit && unit->GetLocation() > 0 && EventBytes::ReadI32(data, rule.at) == unit->GetLocation()
                       ? kAccepted
                       : kWrongValue;
        }
        case EField::kDelayedArrival: {
            // A step that ends before it starts. Whether the arrival holds the unit back is judged
            // where the event runs, after the orders sent ahead of it (CVQUnit::OnMoveDate).
            const auto* unit = dynamic_cast<const CVQUnit*>(LookupDynamicObject(ReadIdentity(data, 18)));
            constexpr size_t kDateTotalHours = 8;  // within a date stamp
            const int32_t start = EventBytes::ReadI32(data, rule.at + kDateTotalHours);
            const int32_t arrival = EventBytes::ReadI32(data, rule.at + 16 + kDateTotalHours);
            return unit && arrival >= start ? kAccepted : kWrongValue;
        }
        case EField::kOwnCountry: return EventBytes::ReadI32(data, rule.at) == country ? kAccepted : kForeign;
        case EField::kNotPositive: {
            const float amount = EventBytes::ReadF32(data, rule.at);
            return std::isfinite(amount) && amount <= 0.0f ? kAccepted : kWrongValue;
        }
        case EField::kPositive: {
            const float amount = EventBytes::ReadF32(data, rule.at);
            return std::isfinite(amount) && amount > 0.0f ? kAccepted : kWrongValue;
        }
        case EField::kDisbandByte: return EventBytes::ReadU8(data, rule.at) == 1 ? kAccepted : kWrongValue;
        case EField::kTransportCount:
            return EventBytes::ReadI32(data, rule.at) == ConvoyShipsPerDivision(kConvoyTransportsEvent) ? kAccepted
                                                                                                         : kWrongValue;
        case EField::kEscortCount:
            return EventBytes::ReadI32(data, rule.at) == ConvoyShipsPerDivision(kConvoyEscortsEvent) ? kAccepted
                                                                                                      : kWrongValue;
        case EField::kChoiceIndex: {
            const int32_t index = EventBytes::ReadI32(data, rule.at);
            return index >= 0 && index <= 3 ? kAccepted : kWrongValue;
        }
        case EField::kCommandedUnit: {
            const auto* unit = dynamic_cast<const CVQUnit*>(LookupDynamicObject(id));
            return unit && (unit->m_owner == country || unit->GetControllingCountryId() == country) ? kAccepted
                                                                                                   : kForeign;
        }
        case EField::kHeldProvince: {
            const CProvince* province = GetProvince(EventBytes::ReadI32(data, rule.at));
            const bool held = province && ((province->GetOwner() && province->GetOwner()->GetIndex() == country) ||
                                           (province->GetController() && province->GetController()->GetIndex() == country));
            return held ? kAccepted : kForeign;
        }
        case EField::kOwnItem: {
            const auto* item = dynamic_cast<const CDevelopment*>(LookupDynamicObject(id));
            return item && item->GetOwnerId() == country ? kAccepted : kForeign;
        }
    }
    return kWrongValue;
}

bool IsRightAddress(EAddress address, const CVQID& addressee, int country) {
    switch (address) {
        case EAddress::kOwnCountry: return addressee == CVQID(kIdTypeCountry, country);
        case EAddress::kOwnUnit: return IsOwnUnit(addressee, country);
        // The bomb is loaded on one division of the unit.
        case EAddress::kOwnUnitOrDivision: return IsOwnUnit(addressee, country) || IsOwnDivision(addressee, country);
        case EAddress::kCommandedUnit: {
            const auto* unit = dynamic_cast<const CVQUnit*>(LookupDynamicObject(addressee));
            return unit && (unit->m_owner == country || unit->m_controller == country);
        }
        case EAddress::kCommandedFleet: {
            const auto* unit = dynamic_cast<const CVQUnit*>(LookupDynamicObject(addressee));
            return unit && unit->IsFleet() && (unit->m_owner == country || unit->m_controller == country);
        }
        case EAddress::kScriptedEvent: return addressee.type == kIdTypeScriptedEvent;
    }
    return false;
}

}  // namespace

bool IsClientCountryCommand(uint16_t type) { return FindCommandRow(type) != nullptr; }

bool IsRunOnTheHostsWord(uint16_t type) { return IsClientCountryCommand(type) || type == _CVQEVT_PAUSE_; }

ECommandCheck CheckClientCountryCommand(uint16_t type, std::span<const uint8_t> data, int country, int playerNumber) {
    const SCommandRow* row = FindCommandRow(type);
    if (!row) return kNotCommand;
    if (country < 0 || !IsRightAddress(row->address, ReadIdentity(data, 18), country)) return kWrongAddressee;
    for (size_t i = 0; i < row->fieldCount; ++i) {
        const ECommandCheck check = CheckField(row->fields[i], data, country, playerNumber);
        if (check != kAccepted) return check;
    }
    return kAccepted;
}
