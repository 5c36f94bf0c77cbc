// The convoy object: its saved block, needs, priority, cargo, the convoy events, losses and
// detection, and the safety tests of its path and destination port.
#include "military/Convoy.h"

#include "ai/AIAgent.h"
#include "core/GameClock.h"
#include "engine/draw/Arrow.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/economy/ProductionCosts.h"
#include "country/diplomacy/Treaty.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "military/ConvoyRoutes.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "persistence/ScriptReader.h"
#include "rules/Difficulty.h"
#include "rules/Global.h"
#include "shell/GameMessages.h"
#include "shell/Player.h"
#include "world/MapModes.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int32_t kKeywordAttack = 52;
constexpr int32_t kKeywordPath = 146;
constexpr int32_t kKeywordCountry = 247;
constexpr int32_t kKeywordDate = 266;
constexpr int32_t kKeywordTransports = 283;
constexpr int32_t kKeywordEscorts = 284;
constexpr int32_t kKeywordIsTradeConvoy = 285;
constexpr int32_t kKeywordTradeId = 286;
constexpr int32_t kKeywordRareMaterials = 604;
constexpr int32_t kKeywordEnergy = 605;
constexpr int32_t kKeywordMetal = 606;
constexpr int32_t kKeywordOil = 607;
constexpr int32_t kKeywordSupplies = 872;
constexpr int32_t kKeywordUnitDetected = 1341;

// An index into the economy values; the entry there is the number of days a sighting counts as
// recent.
constexpr int kEconomyDetectionPeriod = 75;
constexpr int kCombatEscortDefence = 43;
constexpr int kMessageConvoyLost = 112;
constexpr int kMessageConvoySunk = 113;
constexpr int kMessageConvoyDetected = 203;
constexpr int kMissionConvoyRaiding = 23;
constexpr uint16_t kEventConvoyDetected = 494;
constexpr uint16_t kEventConvoyPrioritise = 463;
// Where the single number of the simple convoy events lies in their data. The path and loss events
// have their own layouts and read them in their handlers.
constexpr size_t kConvoyValue = 34;
constexpr int kDifficultyResources = 1;

// A province's daily output and its stored amount of a raw material.
float ProvinceProduction(const CProvince& province, int resource) {
    // Whatever is not oil, energy or metal reads rare materials, so supplies must not be passed
    // here or to ProvinceStock.
    switch (resource) {
        case kResourceOil: return province.oil;
        case kResourceEnergy: return province.energy;
        case kResourceMetal: return province.metal;
        default: return province.rareMaterials;
    }
}

float ProvinceStock(const CProvince& province, int resource) {
    switch (resource) {
        case kResourceOil: return province.oilStock;
        case kResourceEnergy: return province.energyStock;
        case kResourceMetal: return province.metalStock;
        default: return province.rareMaterialsStock;
    }
}


// A province without a text is shown by its number, so messages always have something to print.
std::string ProvinceName(int id) {
    const char* text = g_text.Lookup(("PROV" + std::to_string(id)).c_str());
    return text ? text : std::to_string(id);
}

std::string TextOf(const char* key) {
    const char* text = g_text.Lookup(key);
    return text ? text : key;
}

// Whether the country and the other are at war (a country missing counts as not).
bool AtWar(int country, int other) {
    if (country == other) return false;
    // Rebels are at war with everyone but themselves, and this is settled before any country
    // record is looked up.
    if (country == kRebelCountry || other == kRebelCountry) return true;
    const CVQCountry* first = GetCountry(country);
    return first && first->IsAtWarWith(other);
}

// The owner's capital, or its second capital while it does not own the first.
const CProvince* CapitalOf(const CVQCountry& country) {
    // Gives null when the country has no capital province above 0; InCapitalArea then answers
    // false.
    return country.GetCapitalProvince() > 0 ? GetProvince(country.GetCapitalProvince()) : nullptr;
}

// Two provinces without an area would have equal null pointers, so the area must exist before it
// is compared.
bool InCapitalArea(const CVQCountry& country, const CProvince* province) {
    const CProvince* capital = CapitalOf(country);
    return province && capital && province->GetArea() && province->GetArea() == capital->GetArea();
}

// The area's main province carries the stocks and needs that the convoy code reads for the whole
// area, whichever port the convoy uses.
const CProvince* AreaHead(const CProvince* province) {
    return province ? GetProvince(province->GetAreaMainProvince()) : nullptr;
}

bool IsOverlordOf(int overlord, int country) {
    const CVQCountry* vassal = GetCountry(country);
    // Country 0 is excluded as an overlord, so a country whose overlord field is 0 is nobody's
    // vassal here.
    return vassal && vassal->overlord == overlord && overlord != 0;
}

// The agreement a trade convoy carries, found by identity: an agreement may end first.
CVQTreaty* TreatyOf(const CConvoy& convoy) {
    // Callers must expect null, both for an ordinary convoy and for a trade convoy whose agreement
    // is gone.
    return convoy.m_trade ? dynamic_cast<CVQTreaty*>(LookupDynamicObject(convoy.m_treatyId)) : nullptr;
}

// The province a foreign destination is booked under in the owner's delivery list: the end port,
// or its owner's capital when the port lies in that friendly country's capital area.
int ReceiverOf(const CVQCountry& owner, const CProvince& end) {
    const CVQCountry* endOwner = GetCountry(end.GetOwnerId());
    if (endOwner && endOwner != &owner && owner.IsInFriendlyCapitalArea(&end)) return endOwner->GetCapitalProvince();
    return end.GetIndex();
}

// The owner's promised daily delivery of oil or supplies to a receiver; -1 when the receiver is
// not in the owner's delivery list.
float DeliveryAmount(const CVQCountry& owner, int receiver, int resource) {
    // The bounds test protects the two arrays indexed below. Returning -1 keeps "not in the list"
    // apart from a listed receiver that is promised 0.
    if (receiver <= 0 || receiver >= kCountryProvinceSlots ||
        std::find(owner.needProvinces.begin(), owner.needProvinces.end(), receiver) == owner.needProvinces.end())
        return -1.0f;
    return resource == kResourceOil ? owner.oilNeed[receiver] : owner.supplyNeed[receiver];
}

}  // namespace

// An id that belongs to another kind of object gives null, because the cast checks the type.
CConvoy* CConvoy::Find(const CVQID& id) { return dynamic_cast<CConvoy*>(LookupDynamicObject(id)); }

CConvoy::~CConvoy() {
    RemoveFromMarkers();
    HideRoute();
    // The agreement is unlinked only if it still points at this convoy, so one that has since been
    // given another convoy keeps it.
    if (CVQTreaty* treaty = TreatyOf(*this); treaty && treaty->m_tradeConvoy == this) treaty->m_tradeConvoy = nullptr;
}

void CConvoy::RemoveFromMarkers() { RemoveConvoyMarks(*this); }

CProvince* CConvoy::GetStartProvince() const { return GetProvince(m_start); }
CProvince* CConvoy::GetEndProvince() const { return GetProvince(m_end); }

bool CConvoy::IsOnPath(int province) const {
    return province > 0 && std::find(m_path.begin(), m_path.end(), province) != m_path.end();
}

// Start and end follow from the path: 12, 40, 7 starts at 12 and ends at 7, and an empty path sets
// both to 0. The start and end events can still set them apart from the path until the next path
// arrives.
void CConvoy::SetPath(const std::vector<int>& path) {
    m_path = path;
    m_start = m_path.empty() ? 0 : m_path.front();
    m_end = m_path.empty() ? 0 : m_path.back();
}

void CConvoy::MarkDetected(int country) {
    if (country >= 0 && country < kCountries) m_detected[static_cast<size_t>(country)] = GetCurrentDate();
}

int CConvoy::GetLastDetectedDay(int country) const {
    if (country < 0 || country >= kCountries) return kNeverDetected;
    const CGameDate& date = m_detected[static_cast<size_t>(country)];
    // A date with no hours and year 0 is one that was never set; it must not be taken for a
    // sighting on an early day.
    return date.GetTotalHours() != 0 || date.GetYear() != 0 ? date.GetTotalDays() : kNeverDetected;
}

bool CConvoy::IsDetectedRecently(int country) const {
    const int day = GetLastDetectedDay(country);
    // A sighting on day 100 with a period of 30 is recent through day 129 and lapses on day 130.
    // The sentinel is tested separately so that it never enters the sum.
    return day != kNeverDetected &&
           static_cast<float>(day) + MiscEconomy(kEconomyDetectionPeriod) > static_cast<float>(GetCurrentDate().GetTotalDays());
}

// ---- Needs and priority ----------------------------------------------------------------------

int CConvoy::GetBaseTransportNeed() const {
    // The need grows with the length of the route, and each port held by an enemy adds half again.
    // A path of 7 provinces gives 8, one hostile port makes it 12, and a supply convoy needs 24.
    float x = static_cast<float>(m_path.size() + 1);
    for (const CProvince* port : {GetEndProvince(), GetStartProvince()})
        if (port && GetCountry(port->GetControllerId()) && port->GetControllerId() != m_owner &&
            AtWar(port->GetControllerId(), m_owner))
            x *= 1.5f;
    if (m_supply) x *= 2.0f;
    return static_cast<int>(x);
}

void CConvoy::UpdateRequiredTransports() {
    const int base = GetBaseTransportNeed();
    int extra = 0;
    if (m_trade) {
        // The largest single good sets the size, not the sum. Amounts are signed by direction,
        // hence the absolute value: a largest amount of 15 asks for 15 / 2 + 1 = 8 ships above the
        // base.
        float largest = 0.0f;
        for (int i : {kResourceOil, kResourceEnergy, kResourceRareMaterials, kResourceMetal, kResourceSupplies})
            largest = std::max(largest, std::fabs(m_cargo[i]));
        extra = static_cast<int>(largest) / 2 + 1;
    } else {
        float e = 0.0f;
        const CProvince* end = GetEndProvince();
        const CProvince* start = GetStartProvince();
        if (ShipsFromHome()) {
            // From home the demand is whichever gap to seven days of need is larger. A daily oil
            // need of 10 with 40 in stock leaves a gap of 30.
            if (const CProvince* head = AreaHead(end))
                e = std::max(7.0f * head->landAreaOilNeed - head->oilStock, 7.0f * head->landAreaSupplyNeed - head->supplyStock);
        } else if (end && end->GetOwnerId() == m_owner) {
            // Bound for an own port, the demand is the largest pile waiting at the start. Oil
            // counts only a tenth of what exceeds seven days of need: 500 in stock with a need of
            // 20 adds 36. The cargo numbers are read here, so they should be brought up to date
            // first.
            const CProvince* from = start;
            if (from)
                e = std::max({m_cargo[kResourceRareMaterials] + from->rareMaterialsStock,
                              std::max(0.0f, from->oilStock - 7.0f * from->landAreaOilNeed) * 0.1f + m_cargo[kResourceOil],
                              m_cargo[kResourceMetal] + from->metalStock, m_cargo[kResourceEnergy] + from->energyStock});
        } else if (const CVQCountry* owner = GetCountry(m_owner); owner && end) {
            // For a foreign port the promised deliveries set the demand. A receiver missing from
            // the list leaves it at 0.
            const int receiver = ReceiverOf(*owner, *end);
            if (DeliveryAmount(*owner, receiver, kResourceOil) >= 0.0f)
                e = std::max(DeliveryAmount(*owner, receiver, kResourceOil),
                             DeliveryAmount(*owner, receiver, kResourceSupplies));
        }
        // Half the demand less 5, plus the ships already held above the base, then roughly a sixth
        // of that. A demand of 40 with 20 ships and a base of 10 gives 15 + 10 = 25, then 13, then
        // 4, so 14 ships are needed.
        int g = static_cast<int>(e / 2.0f - 5.0f);
        if (m_transports > 0) g += m_transports - base;
        extra = (g / 2 + 1) / 3;
    }
    // At least one ship above the base is asked for, even when the demand is nil or the
    // calculation turns negative.
    m_transportsNeeded = base + (extra > 0 ? extra : 1);
}

void CConvoy::UpdatePriorityScore() {
    const CVQCountry* owner = GetCountry(m_owner);
    bool atWar = false;
    // One war with any existing country is enough. In full peace the score is 0, whatever the
    // state of the convoy.
    for (int k = 0; owner && k < kCountryCount && !atWar; ++k)
        atWar = k != m_owner && GetCountry(k) && owner->IsAtWarWith(k);
    if (!atWar) {
        m_priority = 0;
        return;
    }
    // The three day tests below add up: 2 days since the attack earn 4 points, 5 days earn 2 and
    // 10 days earn 1. A convoy of 12 ships that needs 14 and was attacked 2 days ago scores 7 + 3
    // + 4 + 4 = 18.
    const int d = GetCurrentDate().GetTotalDays() - m_attackDate.GetTotalDays();
    int score = m_transports / 2 + 1;
    if (m_transports < GetBaseTransportNeed()) score += 3;
    if (m_transports > 10) score += 4;
    if (d < 3) score += 2;
    if (d < 7) score += 1;
    if (d < 15) score += 1;
    m_priority = score;
}

void CConvoy::UpdateCargoFromTradeDeal() {
    // Cleared first, so a trade convoy whose agreement has ended, or a start without an area, is
    // left with none of these four goods.
    for (int i : {kResourceOil, kResourceRareMaterials, kResourceEnergy, kResourceMetal}) m_cargo[i] = 0.0f;
    if (m_trade) {
        // The amounts keep their sign, which tells the direction of the trade; code that wants a
        // size has to take the absolute value.
        if (const CVQTreaty* treaty = TreatyOf(*this))
            for (int i = 0; i < 6; ++i) m_cargo[i] = treaty->m_amounts[i];
        return;
    }
    const CProvince* start = GetStartProvince();
    CVQOwnerArea* area = start ? start->GetArea() : nullptr;
    if (!area) return;
    // What the start area produces and holds, less what its own industry burns.
    float capacity = 0.0f;
    for (auto* node = area->GetProvinces().GetHeadNode(); node; node = node->next) {
        const CProvince* province = node->removed ? nullptr : node->value;
        if (!province) continue;
        const CVQCountry* owner = province->GetOwner();
        // An output factor not computed yet (-1) produces nothing.
        const float output = std::max(0.0f, province->effectivity);
        for (int resource : {kResourceOil, kResourceRareMaterials, kResourceEnergy, kResourceMetal}) {
            float amount = ProvinceProduction(*province, resource) * output;
            float difficulty = 0.0f;
            if (owner) {
                // The floor of 0.01 keeps heavy maluses from stopping production or turning it
                // negative.
                amount *= owner->industrial_modifier *
                          std::max(0.01f, 1.0f + SumCountryModifiers(owner->GetIndex(), kModResource, resource));
                if (!owner->GetWarSummary()) amount *= owner->peacetime_ic_mod;
                difficulty = GetDifficultyModifier(owner->GetIndex(), kDifficultyResources);
            }
            // Difficulty scales the production but not what already lies in stock. An output of 10
            // with a difficulty of -0.2 and a stock of 30 adds 38.
            m_cargo[resource] += (1.0f + difficulty) * amount + ProvinceStock(*province, resource);
        }
        capacity += province->GetIndustryOutput();
    }
    // Industry takes its share first, and the minimum keeps each good from falling below 0. A
    // capacity of 40 burns up to 20 rare materials, 80 energy and 40 metal; oil is not reduced.
    m_cargo[kResourceRareMaterials] -= std::min(capacity * 0.5f, m_cargo[kResourceRareMaterials]);
    m_cargo[kResourceEnergy] -= std::min(capacity * 2.0f, m_cargo[kResourceEnergy]);
    m_cargo[kResourceMetal] -= std::min(capacity, m_cargo[kResourceMetal]);
}

bool CConvoy::ShipsFromHome() const {
    // The supply flag alone is enough, wherever the convoy starts. Oil counts as shipped from home
    // only when the start lies in the owner's capital area.
    if (m_supply) return true;
    if (!m_oil) return false;
    const CVQCountry* owner = GetCountry(m_owner);
    return owner && InCapitalArea(*owner, GetStartProvince());
}

// Whether the destination wants the good: always in the owner's capital area; in an area of its
// own while the stock (and what is on its way) stays below seven days of need; abroad when the
// owner's delivery list promises the receiver some of it.
namespace {
bool IsGoodNeeded(const CConvoy& convoy, int resource, float carried, float CProvince::*stock,
                  float CProvince::*need) {
    const CVQCountry* owner = GetCountry(convoy.m_owner);
    const CProvince* end = convoy.GetEndProvince();
    if (!owner || !end) return false;
    if (InCapitalArea(*owner, end)) return true;
    const CProvince* head = AreaHead(end);
    if (!head) return false;
    // The owner of the area's main province decides whether the area is foreign, not the owner of
    // the port itself.
    if (head->GetOwnerId() != convoy.m_owner) {
        const float promised = DeliveryAmount(*owner, ReceiverOf(*owner, *end), resource);
        // A receiver that is not listed (-1) and one promised nothing (0) both count as not
        // wanting the good.
        return promised >= 0.0f && promised != 0.0f;
    }
    // The small tolerance makes an area with exactly seven days in stock count as filled. With a
    // need of 10 and 30 on the way, a stock of 30 gives -10 and the good is wanted; a stock of 50
    // gives +10 and it is not.
    return !(carried + head->*stock - 7.0f * head->*need > -0.00001f);
}
}  // namespace

// Oil already in the cargo counts towards the seven days, whereas IsSupplyNeeded passes 0 and
// looks at the stock alone.
bool CConvoy::IsOilNeeded() const {
    return m_oil &&
           IsGoodNeeded(*this, kResourceOil, m_cargo[kResourceOil], &CProvince::oilStock, &CProvince::landAreaOilNeed);
}

bool CConvoy::IsSupplyNeeded() const {
    return m_supply &&
           IsGoodNeeded(*this, kResourceSupplies, 0.0f, &CProvince::supplyStock, &CProvince::landAreaSupplyNeed);
}

// Only a convoy that ships from home can be idle in this sense; one hauling resources from
// elsewhere answers false even with an empty cargo.
bool CConvoy::HasNothingToCarry() const { return ShipsFromHome() && !IsOilNeeded() && !IsSupplyNeeded(); }

bool CConvoy::IsPathBlocked() const {
    const CVQCountry* owner = GetCountry(m_owner);
    if (!owner) return true;
    // A single sea province closed to the owner blocks the route. Ports and other land on the path
    // are passed over.
    for (int id : m_path) {
        const CProvince* province = GetProvince(id);
        if (province && province->IsSea() && !owner->CanUseProvince(province)) return true;
    }
    const CProvince* start = GetStartProvince();
    // The sea zone off the start port is the reference for the passage test below, so a start
    // without one counts as blocked.
    const CProvince* coast = start ? GetProvince(start->portSeaZone) : nullptr;
    if (!coast || !coast->IsSea()) return true;
    for (int id : m_path) {
        const CProvince* province = GetProvince(id);
        if (!province || !province->IsSea() || province == coast) continue;
        // Passage must be open both ways, since the ships also have to come back. Each sea
        // province is tested against the start's sea zone, not against its neighbour on the path.
        if (!coast->CanSailBetweenRegions(m_owner, id) || !province->CanSailBetweenRegions(m_owner, coast->GetIndex()))
            return true;
    }
    return false;
}

bool CConvoy::IsOperational() const {
    // A path needs at least a start and an end, and too few ships stop the convoy entirely instead
    // of slowing it.
    if (m_path.size() < 2 || m_transports < GetBaseTransportNeed()) return false;
    const CProvince* start = GetStartProvince();
    const CProvince* end = GetEndProvince();
    if (!start || !end || !GetCountry(start->GetOwnerId()) || !GetCountry(end->GetOwnerId())) return false;
    if (!m_trade) {
        for (const CProvince* port : {end, start}) {
            const int owner = port->GetOwnerId();
            // A port of a country that is neither the owner nor its vassal stops the convoy only
            // when there is nothing to carry. Between own and vassal ports it runs on even without
            // a need, and trade convoys skip the test.
            if (owner != m_owner && !IsOverlordOf(m_owner, owner) && HasNothingToCarry()) return false;
        }
    }
    const CVQCountry* owner = GetCountry(m_owner);
    // Seas closed to the owner are looked for here as in IsPathBlocked, but the passage between
    // regions is not tested.
    for (int id : m_path) {
        const CProvince* province = GetProvince(id);
        if (province && province->IsSea() && owner && !owner->CanUseProvince(province)) return false;
    }
    return true;
}

bool CConvoy::IsDestPortSafe() const {
    const CProvince* end = GetEndProvince();
    const CProvince* start = GetStartProvince();
    // The question is asked only for the owner's own ports; a foreign destination answers false
    // whatever lies off its coast.
    if (!end || end->GetOwnerId() != m_owner) return false;
    const CProvince* coast = GetProvince(end->portSeaZone);
    // Without a sea zone no fleet can lie off the port, so nothing threatens it.
    if (!coast) return true;
    const int startController = start ? start->GetControllerId() : -1;
    const int endController = end->GetControllerId();
    for (auto* node = coast->GetUnitList().GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit || !unit->IsFleet() || unit->m_divisions.empty()) continue;
        const int mission = unit->m_mission ? unit->m_mission->m_type : kMissionNone;
        // Only fleets without a mission or on convoy raiding count as a threat. An enemy fleet on
        // another mission does not make the port unsafe.
        if (mission != kMissionNone && mission != kMissionConvoyRaiding) continue;
        // A war with the holder of either port is enough, so an enemy of the start's holder counts
        // too.
        if (AtWar(unit->m_owner, startController) || AtWar(unit->m_owner, endController)) return false;
    }
    return true;
}

float CConvoy::GetEscortDefence() const {
    // Escorts are spread over the route: 10 escorts on a path of 20 provinces give 50 / 20 = 2.5
    // before the two factors. An empty path skips the division, and a missing owner makes the
    // result 0.
    float e = static_cast<float>(m_escorts) * 5.0f;
    if (!m_path.empty()) e /= static_cast<float>(m_path.size());
    const CVQCountry* owner = GetCountry(m_owner);
    return e * MiscCombat(kCombatEscortDefence) * (owner ? owner->convoy_def_eff : 0.0f);
}

// ---- Events ----------------------------------------------------------------------------------

int CConvoy::HandleEvent(CVQEvent* event) {
    if (!event) return 0;
    const int32_t value = FieldI32(*event, kConvoyValue);
    CVQCountry* owner = GetCountry(m_owner);
    switch (event->GetType()) {
        case _CVQEVT_ADD_ESCORTS_:
            // Ships move between the convoy and the country's pool. What one side gains the other
            // loses, so both lines must change together here and in the three cases below.
            m_escorts += value;
            if (owner) owner->escorts -= static_cast<float>(value);
            break;
        case _CVQEVT_ADD_TRANSPORTS_:
            m_transports += value;
            if (owner) owner->transports -= static_cast<float>(value);
            break;
        case _CVQEVT_REM_ESCORTS_:
            m_escorts -= value;
            if (owner) owner->escorts += static_cast<float>(value);
            break;
        case _CVQEVT_REM_TRANSPORTS_:
            m_transports -= value;
            if (owner) owner->transports += static_cast<float>(value);
            break;
        case _CVQEVT_CONVOY_SET_START_: m_start = value; break;
        case _CVQEVT_CONVOY_SET_END_: m_end = value; break;
        case _CVQEVT_CONVOY_ADD_WAYPOINT_: m_waypoints.push_back(value); break;
        case _CVQEVT_CONVOY_REM_WAYPOINT_:
            // Only the first match is removed, so a waypoint that was added twice stays once.
            if (auto it = std::find(m_waypoints.begin(), m_waypoints.end(), value); it != m_waypoints.end())
                m_waypoints.erase(it);
            break;
        case _CVQEVT_CONVOY_PATH_: OnPathEvent(*event); break;
        case _CVQEVT_CONVOY_LOSSES_: ApplyLosses(*event); break;
        case _CVQEVT_CONVOY_TOGGLE_OIL_: m_oil = value > 0; break;
        case _CVQEVT_CONVOY_TOGGLE_METAL_: m_metal = value > 0; break;
        case _CVQEVT_CONVOY_TOGGLE_RARE_MATERIALS_: m_rareMaterials = value > 0; break;
        case _CVQEVT_CONVOY_TOGGLE_ENERGY_: m_energy = value > 0; break;
        case _CVQEVT_CONVOY_TOGGLE_SUPPLIES_: m_supply = value > 0; break;
        case kEventConvoyPrioritise:
            // Moving the convoy to the head of the list puts it first in line. A locked list keeps
            // its order, and a convoy that is not in the list is not added.
            if (owner && owner->convoys.Contains(this) && !owner->convoys.IsLocked()) {
                owner->convoys.Remove(this);
                owner->convoys.AddHead(this);
            }
            break;
        case kEventConvoyDetected: OnDetected(*event); break;
        default: break;
    }
    return 0;
}

void CConvoy::OnPathEvent(CVQEvent& event) {
    const auto& data = event.GetData();
    // The count stands at byte 36 and the provinces follow from byte 38, two bytes each, so 3
    // provinces need at least 44 bytes.
    const int count = EventBytes::ReadU16(data, 36);
    // The codec sizes the block by its count; a count past the block or a province off the map
    // refuses the whole path.
    if (count < 0 || data.size() < 38 + static_cast<size_t>(count) * 2) return;
    // The path is collected aside and checked in full, so a refused event leaves the old path and
    // its marks untouched.
    std::vector<int> path;
    for (int i = 0; i < count; ++i) {
        const int id = EventBytes::ReadU16(data, 38 + static_cast<size_t>(i) * 2);
        if (!GetProvince(id)) return;
        path.push_back(id);
    }
    // The marks go while the old path is still in place; SetPath then replaces the path, the start
    // and the end together.
    RemoveFromMarkers();
    SetPath(path);
    if (g_player && (m_owner == g_player->GetIndex() || IsDetectedRecently(g_player->GetIndex())) &&
        g_mapMode == 9)
        ShowRoute();
}

void CConvoy::ApplyLosses(CVQEvent& event) {
    // The reported losses are held between 0 and the ships present, so a report of 12 against 8
    // transports costs 8. These limited numbers also feed the tallies and messages below.
    const int transportsLost = std::min(m_transports, std::max(0, FieldI32(event, 38)));
    const int escortsLost = std::min(m_escorts, std::max(0, FieldI32(event, 34)));
    m_transports = std::max(0, m_transports - transportsLost);
    m_escorts = std::max(0, m_escorts - escortsLost);
    // UpdatePriorityScore counts its days from this date, so even an attack without losses raises
    // the score for a while.
    m_attackDate = GetCurrentDate();
    // These two fields hold the latest attack only; the running totals are kept per country in the
    // global record.
    m_transportsLost = transportsLost;
    m_escortsLost = escortsLost;
    const int province = FieldI32(event, 42);
    if (g_global && m_owner >= 0 && m_owner < kCountries) {
        auto& lost = g_global->convoyShips[static_cast<size_t>(m_owner)];
        lost.transportsLost += transportsLost;
        lost.escortsLost += escortsLost;
    }
    // Lost escorts alone do not alert the computer players.
    if (transportsLost > 0)
        NotifyAISubscribers2(AIN_CONVOY_LOSSES, &CAIAgent::OnConvoyLosses, GetCountry(m_owner), GetProvince(province));
    // Without its attacker the losses stand; the raider's tally and the messages need its owner.
    if (const CVQUnit* raider = CVQUnit::Find(FieldID(event, 46))) {
        if (g_global && raider->m_owner >= 0 && raider->m_owner < kCountries) {
            auto& sunk = g_global->convoyShips[static_cast<size_t>(raider->m_owner)];
            sunk.transportsSunk += transportsLost;
            sunk.escortsSunk += escortsLost;
        }
        const std::string losses = FormatText(TextOf("CONVOYLOSSES").c_str(), transportsLost, escortsLost);
        // The convoy's owner is tested first, so one attack brings the local player at most one
        // message.
        if (IsLocalPlayerCountry(m_owner)) {
            const std::string where = FormatText(TextOf("CONVOYWHERE").c_str(), ProvinceName(m_start).c_str(),
                                                 ProvinceName(m_end).c_str(), ProvinceName(province).c_str());
            PostMessageWithSubjectAnd2ArgsAt(kMessageConvoyLost, raider->m_owner, where, losses, "", province);
        } else if (IsLocalPlayerCountry(raider->m_owner)) {
            PostMessageWithSubjectAnd2ArgsAt(kMessageConvoySunk, m_owner, ProvinceName(province), losses, "", province);
        }
    }
    // Only the authoritative side asks for a new route, and the request is run locally and not
    // sent, so that other machines do not each raise their own.
    if (IsAuthoritative()) {
        auto request = std::make_unique<CVQRecordEvent>(_CVQEVT_CONVOY_REQ_PATH_, g_allServersID);
        request->SetID(Rec::kIdentityObject, GetID()).SetI32(Rec::kIdentityValue, 1);
        request->SetSend(false);
        request->SetRunLocally(true);
        g_scheduler.Push(std::move(request), true);
    }
}

void CConvoy::OnDetected(CVQEvent& event) {
    const int country = FieldI32(event, Rec::kPayload);
    // A country outside the table detects nothing.
    if (country < 0 || country >= kCountries) return;
    // The date is stored for every country in the table, computer players included; the message
    // below is for the local player alone.
    MarkDetected(country);
    if (IsLocalPlayerCountry(country))
        PostMessageWithSubjectAnd1ArgAt(kMessageConvoyDetected, m_owner,
                                        FormatText(TextOf("CONVOYDETECT_INFO").c_str(), ProvinceName(m_start).c_str(),
                                                   ProvinceName(m_end).c_str(), m_transports, m_escorts),
                                        "", m_start);
}

// ---- The saved block -------------------------------------------------------------------------

CLSList* CConvoy::ToScript() {
    // The list is made with new and handed to the caller. Optional entries are left out, so Read
    // has to manage with the defaults for them.
    auto* list = new CLSList;
    list->Add(new CLSymbol(kKeywordId, GetID().ToScriptNode()));
    if (m_trade) list->Add(new CLSymbol(kKeywordTradeId, m_treatyId.ToScriptNode()));
    list->Add(new CLSymbol(kKeywordIsTradeConvoy, new CLBool(m_trade)));
    list->Add(new CLSymbol(kKeywordTransports, new CLInteger(m_transports)));
    list->Add(new CLSymbol(kKeywordEscorts, new CLInteger(m_escorts)));
    list->Add(new CLSymbol(kKeywordRareMaterials, new CLBool(m_rareMaterials)));
    list->Add(new CLSymbol(kKeywordEnergy, new CLBool(m_energy)));
    list->Add(new CLSymbol(kKeywordMetal, new CLBool(m_metal)));
    list->Add(new CLSymbol(kKeywordOil, new CLBool(m_oil)));
    list->Add(new CLSymbol(kKeywordSupplies, new CLBool(m_supply)));
    // A convoy that was never attacked has year 0 and writes no attack entry.
    if (m_attackDate.GetYear() > 0) list->Add(new CLSymbol(kKeywordAttack, m_attackDate.ToScript()));
    for (int k = 0; k < kCountries; ++k) {
        // Only sightings that are still recent are saved; after loading, an older one is the same
        // as never detected.
        if (!IsDetectedRecently(k)) continue;
        auto* detected = new CLSList;
        const char* tag = CountryTagFromId(k);
        detected->Add(new CLSymbol(kKeywordCountry, new CLString(tag && *tag ? tag : "MIN")));
        detected->Add(new CLSymbol(kKeywordDate, m_detected[static_cast<size_t>(k)].ToScript()));
        list->Add(new CLSymbol(kKeywordUnitDetected, detected));
    }
    // The path is written even when it is empty, with the provinces in sailing order, since Read
    // takes the start and end from it.
    auto* path = new CLSList;
    for (int id : m_path) path->Add(new CLInteger(id));
    list->Add(new CLSymbol(kKeywordPath, path));
    return list;
}

int CConvoy::Read(CScriptReader* reader) {
    // A bad province is remembered instead of ending the read, so the rest of the block is still
    // consumed and the reader stays in step with the file.
    bool pathValid = true;
    while (reader->NextPair()) {
        const int32_t key = reader->GetKey().GetId();
        const CToken& value = reader->GetValue();
        const bool isBlock = value.Is(kTokenOpenBrace);
        // Every flag is true only for the word yes; any other value reads as false.
        const bool yes = value.GetId() == kKeywordYes;
        switch (key) {
            case kKeywordId:
            case kKeywordTradeId: {
                CVQID id;
                if (!isBlock || ReadID(id, *reader) != 0) break;
                if (key == kKeywordId)
                    SetID(id);
                else
                    m_treatyId = id;
                break;
            }
            case kKeywordIsTradeConvoy: m_trade = yes; break;
            case kKeywordTransports: m_transports = std::atoi(value.GetText()); break;
            case kKeywordEscorts: m_escorts = std::atoi(value.GetText()); break;
            case kKeywordRareMaterials: m_rareMaterials = yes; break;
            case kKeywordEnergy: m_energy = yes; break;
            case kKeywordMetal: m_metal = yes; break;
            case kKeywordOil: m_oil = yes; break;
            case kKeywordSupplies: m_supply = yes; break;
            case kKeywordAttack:
                // Anything that is not a block is ignored, which leaves the date unset and the
                // convoy as never attacked.
                if (isBlock) m_attackDate.Read(*reader);
                break;
            case kKeywordUnitDetected:
                if (isBlock) ReadDetection(*reader);
                break;
            case kKeywordPath: {
                if (!isBlock) break;
                std::vector<int> path;
                reader->ReadIntListPlain(path);
                for (int id : path) pathValid = pathValid && GetProvince(id) != nullptr;
                SetPath(path);
                break;
            }
            default:
                // An unknown block must be skipped whole, or its inner pairs would be read as the
                // convoy's own.
                if (isBlock) reader->SkipBlock();
                break;
        }
    }
    // Has to come before the agreement is linked below, because that copies the convoy's id.
    if (GetID().IsNull()) AssignNewID();
    // A convoy still waiting for its route is saved without a path and comes back so.
    if (m_path.size() == 1 || !pathValid) return -2;
    // The agreements may come later in the file: they link back once the game is read.
    if (m_trade) {
        // When the agreement is already known, its pointer and its id of the convoy are set
        // together. When it is not, the stored id is kept for the later link.
        if (CVQTreaty* treaty = TreatyOf(*this)) {
            treaty->m_tradeConvoy = this;
            treaty->m_tradeConvoyId = GetID();
        }
    }
    return 0;
}

void CConvoy::ReadDetection(CScriptReader& reader) {
    // Country and date may come in either order, so both are collected and stored at the end. An
    // entry without a valid country keeps -1 and is dropped.
    int country = -1;
    CGameDate date;
    while (reader.NextPair()) {
        const int32_t key = reader.GetKey().GetId();
        const CToken& value = reader.GetValue();
        if (key == kKeywordCountry)
            country = CountryIdFromTag(value.GetText());
        else if (key == kKeywordDate && value.Is(kTokenOpenBrace))
            date.Read(reader);
        else if (value.Is(kTokenOpenBrace))
            reader.SkipBlock();
    }
    if (country >= 0 && country < kCountries) m_detected[static_cast<size_t>(country)] = date;
}

// ---- Delivery ----------------------------------------------------------------------------------

namespace {

// The goods a resource convoy moves, in the order of the delivered amounts.
struct SGoods {
    // The place of a good in the table is also its place in m_delivered, so reordering the rows
    // changes what those amounts mean.
    int resource;
    bool CConvoy::*flag;
    float CProvince::*areaStock;
};
constexpr SGoods kGoods[] = {
    {kResourceOil, &CConvoy::m_oil, &CProvince::oilStock},
    {kResourceRareMaterials, &CConvoy::m_rareMaterials, &CProvince::rareMaterialsStock},
    {kResourceMetal, &CConvoy::m_metal, &CProvince::metalStock},
    {kResourceSupplies, &CConvoy::m_supply, &CProvince::supplyStock},
    {kResourceEnergy, &CConvoy::m_energy, &CProvince::energyStock},
};

// A stock the convoy takes from or brings to: a country's national stock or a land area's. A
// national stock keeps its country's convoy statistics: what left it and what came in.
struct SStock {
    // One of the two pointers is meant to be set, and the country goes first. With both null, Get
    // gives 0 and Add does nothing.
    CVQCountry* country = nullptr;
    CProvince* head = nullptr;
    float reserve = 0.0f;  // what a puppet keeps of its national stock

    float Get(const SGoods& goods) const {
        // With a reserve of 1000, a stock of 1200 offers 200 and a stock of 900 offers nothing.
        if (country) return std::max(0.0f, country->GetStock(goods.resource) - reserve);
        return head ? head->*goods.areaStock : 0.0f;
    }
    void Add(const SGoods& goods, float amount) const {
        if (country) {
            float* stock = country->StockOf(goods.resource);
            // The sign of the amount picks the statistic: what leaves counts as out, what arrives
            // as in, both as positive numbers.
            if (stock) *stock = std::max(0.0f, *stock + amount);
            (amount < 0.0f ? country->resConvoyOut : country->resConvoyIn)[goods.resource] += std::fabs(amount);
        } else if (head) {
            // Supplies go through AddSupplies, while raw materials are held between 0 and 9999:
            // adding 30 to 9990 leaves 9999.
            if (goods.resource == kResourceSupplies)
                head->AddSupplies(amount);
            else
                head->*goods.areaStock = std::clamp(head->*goods.areaStock + amount, 0.0f, 9999.0f);
        }
    }
};

// A trade deal's good changing hands: the giver's stock falls by the amount, the receiver's rises
// by the amount times the deal's factor; both count it in the day's traded goods.
void TradeGood(CVQCountry& giver, CVQCountry& receiver, int resource, float amount, float factor) {
    // The giver pays the full amount and the factor reduces only what arrives: 100 at a factor of
    // 0.8 costs 100 and brings 80.
    giver.AddToStockpile(-amount, resource);
    receiver.AddToStockpile(amount * factor, resource);
    // The first kResourceCount entries hold what was given and the entries after them what was
    // received.
    giver.tradeGoodsToday[resource] += amount;
    receiver.tradeGoodsToday[kResourceCount + resource] += amount * factor;
}

}  // namespace

void CConvoy::DeliverTradeGoods() {
    CVQCountry* owner = GetCountry(m_owner);
    if (!owner) return;
    if (m_trade) {
        const CVQTreaty* treaty = TreatyOf(*this);
        if (!treaty) return;
        CVQCountry* first = GetCountry(treaty->m_country1);
        CVQCountry* second = GetCountry(treaty->m_country2);
        if (!first || !second) return;
        for (int resource = 0; resource < 6; ++resource) {
            // The sign gives the direction: -50 moves 50 from the first country to the second, +50
            // the other way, and 0 moves nothing. The number of ships does not limit a trade.
            const float a = treaty->m_amounts[resource];
            if (a < 0.0f) TradeGood(*first, *second, resource, -a, treaty->m_efficiency);
            if (a > 0.0f) TradeGood(*second, *first, resource, a, treaty->m_efficiency);
        }
        return;
    }
    CProvince* start = GetStartProvince();
    CProvince* end = GetEndProvince();
    if (!start || !end) return;
    // The limit applies to each good separately, not to the load as a whole. With a need of 10, 14
    // transports give 13, while 7 transports give -1 and goods bound by this limit stay ashore.
    const float c = static_cast<float>((m_transports - GetBaseTransportNeed()) * 2 + 5);
    // The source: a national stock when the start lies in its owner's capital area (a puppet of
    // the convoy's country keeps 1,000 of each), else the start area's.
    SStock source;
    CVQCountry* startOwner = GetCountry(start->GetOwnerId());
    if (startOwner && InCapitalArea(*startOwner, start)) {
        source.country = startOwner;
        if (startOwner->overlord == m_owner && startOwner != owner) source.reserve = 1000.0f;
    } else {
        // The cast is needed because AreaHead returns a const province, while deliveries change
        // its stock.
        source.head = const_cast<CProvince*>(AreaHead(start));
    }
    SStock destination;
    CVQCountry* endOwner = GetCountry(end->GetOwnerId());
    // This holds for any country's capital area, so goods for a foreign capital go into that
    // country's national stock.
    if (endOwner && InCapitalArea(*endOwner, end))
        destination.country = endOwner;
    else
        destination.head = const_cast<CProvince*>(AreaHead(end));
    const bool ownStart = start->GetOwnerId() == m_owner || IsOverlordOf(m_owner, start->GetOwnerId());
    const bool ownEnd = end->GetOwnerId() == m_owner;
    // A foreign destination takes what the owner's delivery list promises its receiver.
    const int receiver = ownEnd ? 0 : ReceiverOf(*owner, *end);
    const CProvince* endArea = AreaHead(end);
    float moved[5] = {};
    for (size_t i = 0; i < std::size(kGoods); ++i) {
        const SGoods& goods = kGoods[i];
        if (!(this->*goods.flag)) continue;
        float amount = std::min(c, source.Get(goods));
        if (goods.resource == kResourceOil) {
            // Oil is taken only from the owner's or a vassal's ports, unlike the other goods.
            if (!ownStart) continue;
            float h = source.Get(goods);
            if (!InCapitalArea(*owner, end)) {
                if (ownEnd) {
                    // An own area is filled up to seven days and no further. With a need of 10, 60
                    // in stock and a limit of 13, the full load would pass 70, so only 10 are
                    // sent.
                    if (endArea && endArea->oilStock + c > 7.0f * endArea->landAreaOilNeed)
                        h = std::max(0.0f, 7.0f * endArea->landAreaOilNeed - endArea->oilStock);
                } else if (const float promised = DeliveryAmount(*owner, receiver, kResourceOil); promised >= 0.0f) {
                    h = promised;
                }
            } else if (const CProvince* startArea = AreaHead(start);
                       startArea && !IsOverlordOf(m_owner, start->GetOwnerId()) && start->GetArea() &&
                       !start->GetArea()->convoys[0].IsEmpty()) {
                // When oil goes home from an area with entries in this convoy list, only a tenth
                // of what exceeds seven days leaves: 500 in stock with a need of 20 gives 36.
                // Vassal ports and areas without such entries offer all they have.
                h = std::max(0.0f, 0.1f * (startArea->oilStock - 7.0f * startArea->landAreaOilNeed));
            }
            // The ship limit applies to oil in every case, even to a promised delivery.
            amount = std::min(c, h);
        } else if (goods.resource == kResourceSupplies) {
            if (ownEnd) {
                // The full load goes out until the stock exceeds seven days plus one load. With a
                // need of 10 and a limit of 13, shipping stops above 83.
                if (endArea && endArea->supplyStock > 7.0f * endArea->landAreaSupplyNeed + c) amount = 0.0f;
            } else if (const float promised = DeliveryAmount(*owner, receiver, kResourceSupplies); promised >= 0.0f) {
                amount = promised;  // a promise is kept whatever the ships can carry
            }
        }
        // Negative amounts must stop here, or the two Add calls below would move goods backwards.
        if (amount <= 0.0f) continue;
        source.Add(goods, -amount);
        destination.Add(goods, amount);
        moved[i] = amount;
    }
    // All five amounts are overwritten, so a good that was not moved this time reads 0.
    std::copy(std::begin(moved), std::end(moved), m_delivered);
}
