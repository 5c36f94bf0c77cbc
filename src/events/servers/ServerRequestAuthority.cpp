#include "events/servers/ServerRequestAuthority.h"

#include "core/Identity.h"
#include "country/Development.h"
#include "events/EventBytes.h"
#include "events/EventRecords.h"
#include "military/Unit.h"
#include "rules/TechnologyTeam.h"
#include "world/Construction.h"

#include <array>

int g_requestSender = -1;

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
    kTeam,            // the research team's country
    kItemOrTeam,      // a production item or research team
    kLeader,          // the leader's country
    kNewItem,         // names a new production item only: the creating player is in its identity
};

struct SAuthorityRow {
    uint16_t first;
    uint16_t last;
    EActor actor;
    uint16_t at;
    uint16_t alsoAt;  // a second field that may name the acting country (0: none)
};

constexpr std::array<SAuthorityRow, 52> kRows = {{
    // Combat, unit organisation and units.
    {38, 38, EActor::kUnit, 34, 0},
    {42, 42, EActor::kHostOnly, 0, 0},
    {50, 50, EActor::kUnit, 26, 0},
    {54, 54, EActor::kHostOnly, 0, 0},
    {58, 58, EActor::kUnit, 26, 0},
    {62, 62, EActor::kHostOnly, 0, 0},
    {66, 66, EActor::kHostOnly, 0, 0},
    {70, 70, EActor::kUnit, 26, 0},
    {79, 79, EActor::kUnit, 26, 0},
    {93, 93, EActor::kUnit, 26, 0},
    {143, 143, EActor::kUnit, 26, 0},
    {248, 250, EActor::kUnit, 26, 0},
    {251, 259, EActor::kConvoy, 26, 0},
    {285, 285, EActor::kConstruction, 26, 0},
    {336, 341, EActor::kConvoy, 26, 0},
    // Leaders.
    {150, 151, EActor::kCountry, 26, 0},
    {155, 155, EActor::kLeader, 26, 0},
    // Production, research and economy.
    {103, 103, EActor::kCountry, 34, 0},
    {163, 163, EActor::kCountry, 26, 0},
    {165, 165, EActor::kCountry, 26, 0},
    {167, 167, EActor::kCountry, 26, 0},
    {169, 169, EActor::kCountry, 26, 0},
    {171, 171, EActor::kCountry, 26, 0},
    {173, 173, EActor::kCountry, 26, 0},
    {199, 199, EActor::kCountry, 26, 0},
    {328, 328, EActor::kNewItem, 26, 0},
    {329, 330, EActor::kItem, 26, 0},
    {334, 334, EActor::kItem, 26, 0},
    {408, 411, EActor::kItem, 26, 0},
    {413, 413, EActor::kItemOrTeam, 26, 0},
    {414, 414, EActor::kCountryID, 26, 0},
    {415, 415, EActor::kTeam, 26, 0},
    {463, 463, EActor::kConvoy, 26, 0},
    {495, 495, EActor::kItem, 26, 0},
    // Diplomacy.
    {144, 144, EActor::kCountry, 34, 0},
    {204, 204, EActor::kCountry, 34, 0},
    {211, 211, EActor::kCountry, 26, 0},
    {212, 213, EActor::kCountry, 30, 0},
    {214, 214, EActor::kCountry, 38, 0},
    {215, 215, EActor::kCountry, 26, 38},
    {216, 217, EActor::kCountry, 38, 0},
    {218, 218, EActor::kCountry, 26, 0},
    {219, 219, EActor::kCountry, 38, 0},
    {220, 221, EActor::kCountry, 26, 38},
    {222, 224, EActor::kCountry, 26, 0},
    {225, 225, EActor::kCountry, 50, 0},
    {226, 226, EActor::kCountry, 30, 0},
    {265, 272, EActor::kCountry, 30, 0},
    {281, 281, EActor::kCountry, 30, 0},
    {342, 342, EActor::kCountry, 34, 0},
    // Espionage: requests from the intelligence screen; results only from the host's own step.
    {478, 479, EActor::kCountry, 30, 26},
    {480, 493, EActor::kHostOnly, 0, 0},
}};

const SAuthorityRow* FindRow(uint16_t type) {
    for (const SAuthorityRow& row : kRows)
        if (type >= row.first && type <= row.last) return &row;
    return nullptr;
}

template <class T>
const T* FindObject(std::span<const uint8_t> data, size_t at) {
    return dynamic_cast<const T*>(LookupDynamicObject(ReadIdentity(data, at)));
}

std::optional<int> CountryAt(const SAuthorityRow& row, std::span<const uint8_t> data, size_t at) {
    if (data.size() < at + 4) return std::nullopt;
    switch (row.actor) {
        case EActor::kCountry: return EventBytes::ReadI32(data, at);
        case EActor::kCountryID: {
            const CVQID id = ReadIdentity(data, at);
            if (id.type != kIdTypeCountry) return std::nullopt;
            return id.id;
        }
        case EActor::kUnit:
            if (const CVQUnit* unit = FindObject<CVQUnit>(data, at)) return unit->m_owner;
            return std::nullopt;
        case EActor::kConvoy:
            if (const CConvoy* convoy = FindObject<CConvoy>(data, at)) return convoy->m_owner;
            return std::nullopt;
        case EActor::kConstruction:
            if (const CConstruction* construction = FindObject<CConstruction>(data, at)) return construction->m_country;
            return std::nullopt;
        case EActor::kItem:
            if (const CDevelopment* item = FindObject<CDevelopment>(data, at)) return item->m_country;
            return std::nullopt;
        case EActor::kTeam:
            if (const CTechnologyTeam* team = FindObject<CTechnologyTeam>(data, at)) return team->m_country;
            return std::nullopt;
        case EActor::kItemOrTeam:
            if (const CDevelopment* item = FindObject<CDevelopment>(data, at)) return item->m_country;
            if (const CTechnologyTeam* team = FindObject<CTechnologyTeam>(data, at)) return team->m_country;
            return std::nullopt;
        case EActor::kLeader:
            if (const auto* leader = dynamic_cast<const CVQLeader*>(LookupIdentity(ReadIdentity(data, at))))
                return leader->m_countryId;
            return std::nullopt;
        case EActor::kHostOnly:
        case EActor::kNewItem:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

bool IsServerRequestType(uint16_t type) { return FindRow(type) != nullptr; }

bool IsClientServerRequest(uint16_t type) {
    const SAuthorityRow* row = FindRow(type);
    return row && row->actor != EActor::kHostOnly;
}

std::optional<int> ActingCountryOfRequest(uint16_t type, std::span<const uint8_t> data) {
    const SAuthorityRow* row = FindRow(type);
    if (!row || row->actor == EActor::kHostOnly) return std::nullopt;
    return CountryAt(*row, data, row->at);
}

std::optional<int> CreatingPlayerOfRequest(uint16_t type, std::span<const uint8_t> data) {
    const SAuthorityRow* row = FindRow(type);
    if (!row || row->actor != EActor::kNewItem || data.size() < row->at + 8u) return std::nullopt;
    const CVQID id = ReadIdentity(data, row->at);
    if (id.type < kIdTypeFirstDynamic || id.type > kIdTypeLastDynamic) return std::nullopt;
    return id.type - kIdTypeFirstDynamic;
}

bool MayClientSendRequest(uint16_t type, std::span<const uint8_t> data, int country) {
    const SAuthorityRow* row = FindRow(type);
    if (!row || row->actor == EActor::kHostOnly) return false;
    if (row->actor == EActor::kUnit) {
        const CVQUnit* unit = FindObject<CVQUnit>(data, row->at);
        return unit && (unit->m_owner == country || unit->m_controller == country);
    }
    if (CountryAt(*row, data, row->at) == std::optional<int>(country)) return true;
    return row->alsoAt != 0 && CountryAt(*row, data, row->alsoAt) == std::optional<int>(country);
}
