// Armies on the move: their speed through a province, where they may step while fighting, where
// they fall back to, how crowded their province is, and the list that holds them.
#include "country/Country.h"
#include "military/Unit.h"
#include "military/UnitList.h"
#include "persistence/Game.h"
#include "rules/Difficulty.h"
#include "rules/Modifiers.h"
#include "world/AreaGraph.h"
#include "world/Path.h"
#include "world/Province.h"
#include "world/TerrainTypes.h"

#include <algorithm>
#include <array>

namespace {

// The starting value for a search for the minimum, so it also acts as a ceiling: no division
// counts as faster than 200 here.
constexpr float kSlowestSpeed = 200.0f;
constexpr int kModifierUnitSpeed = 11;       // "unit_speed_mod"
constexpr int kDifficultyMovement = 6;
constexpr int kTraitDesertFox = 18;
constexpr float kDesertFoxFactor = 1.2f;
constexpr float kFitOrganisation = 1.0f;     // below it a division slows its army down

// The owner's per-type condition column of a terrain (clear .. urban) and of a weather
// (frozen .. muddy); -1 where none applies.
constexpr std::array<int, 8> kTerrainSpeedColumn = {47, 43, 41, 40, 45, 42, 44, 46};
// Weather 0 has no column, so it changes no speed.
constexpr std::array<int, 7> kWeatherSpeedColumn = {-1, 35, 36, 34, 37, 33, 38};

int TerrainSpeedColumn(int terrain) {
    return terrain >= 0 && terrain < static_cast<int>(kTerrainSpeedColumn.size()) ? kTerrainSpeedColumn[terrain] : -1;
}

int WeatherSpeedColumn(int weather) {
    return weather >= 0 && weather < static_cast<int>(kWeatherSpeedColumn.size()) ? kWeatherSpeedColumn[weather] : -1;
}

float TypePercent(const CVQCountry* owner, int type, int column) {
    // Whatever has no column or lies out of range yields 0, which leaves the speed factor at 1. A
    // stored -25 becomes -0.25 and so a factor of 0.75.
    if (!owner || column < 0 || type < 0 || type >= kCountryDivisionTypes) return 0.0f;
    return static_cast<float>(owner->modifiers[type][column]) / 100.0f;
}

// A movement cost that data left at 0 or below counts as plain ground rather than dividing by it.
float MovementCost(int terrain) {
    const double cost = terrain >= 0 && terrain < kTerrainTypeCount ? g_terrainFactors[terrain] : 1.0;
    return cost > 0.0 ? static_cast<float>(cost) : 1.0f;
}

bool IsNeighbourOf(const CProvince& here, int province) { return here.FindNeighbour(province); }

// The owner's fleets in the list have room, together, for the army's divisions.
bool FleetsCanCarry(const CVQUnitList& list, const CVQLandUnit& army) {
    int room = 0;
    for (auto* node = list.GetHeadNode(); node; node = node->next) {
        // Nodes marked as removed stay linked in the list, so each walk has to skip them.
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        // A fleet that is fighting offers no room here, unlike in FleetsHaveRoomForRetreat.
        if (!unit || !unit->IsFleet() || unit->m_owner != army.m_owner || unit->IsInCombat()) continue;
        room += static_cast<const CVQNavalUnit*>(unit)->GetFreeTransportCapacity();
    }
    // Some room is required even when GetDivisionCount is 0, as it is for an army whose divisions
    // are all below 0.5 organisation.
    return room > 0 && room >= army.GetDivisionCount();
}

// The owner's fleets in the sea province, fighting or not, have room for the army's divisions,
// also after the owner's other armies already heading into it have boarded.
bool FleetsHaveRoomForRetreat(const CProvince& sea, const CVQLandUnit& army) {
    int room = 0;
    for (auto* node = sea.GetUnitList().GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        if (unit && unit->IsFleet() && unit->m_owner == army.m_owner)
            room += static_cast<const CVQNavalUnit*>(unit)->GetFreeTransportCapacity();
    }
    // Counts the divisions of the owner's other armies on the surrounding shores whose next step
    // is this sea, so that two retreating armies do not both rely on the same ships.
    int waiting = 0;
    for (int i = 0; i < sea.GetNeighbourCount(); ++i) {
        const CProvince* shore = GetProvince(sea.GetNeighbourId(i));
        if (!shore || !shore->IsLand()) continue;
        for (auto* node = shore->GetUnitList().GetHeadNode(); node; node = node->next) {
            const CVQUnit* unit = node->removed ? nullptr : node->value;
            if (unit && unit != &army && unit->IsArmy() && unit->m_owner == army.m_owner && !unit->m_path.empty() &&
                unit->m_path.front() == sea.GetIndex())
                waiting += static_cast<int>(unit->m_divisions.size());
        }
    }
    const int divisions = army.GetDivisionCount();
    // With room for 6, an army of 3 and 4 divisions waiting, 7 would be needed and the sea is
    // refused.
    return room >= divisions && room >= divisions + waiting;
}

}  // namespace

float CVQLandUnit::GetSpeedInProvince(int provinceId) const {
    // Without this, an empty army would skip the loop and keep the starting 200.
    if (m_divisions.empty()) return 1.0f;
    const CProvince* province = GetProvince(provinceId);
    const CVQCountry* owner = GetCountry(m_owner);
    const int terrain = province ? province->terrain : kTerrainClear;
    const int weather = province ? province->weather : 0;
    float speed = kSlowestSpeed;
    for (const auto& division : m_divisions) {
        // The slowest division sets the pace. A maximum of 12, a terrain cost of 1.5 and a terrain
        // modifier of -20 percent give 12 / 1.5 * 0.8 = 6.4.
        const float d = division->GetMaxSpeed() / MovementCost(terrain) *
                        (1.0f + TypePercent(owner, division->m_type, TerrainSpeedColumn(terrain))) *
                        (1.0f + TypePercent(owner, division->m_type, WeatherSpeedColumn(weather)));
        speed = std::min(speed, d);
    }
    const auto any = [this](auto pred) { return std::any_of(m_divisions.begin(), m_divisions.end(), pred); };
    // Poor organisation does not slow a retreating army. This halving and the two below multiply,
    // so an army that suffers all three moves at an eighth of its speed.
    if (!m_retreating && any([](const auto& d) { return d->m_organisation < kFitOrganisation; })) speed *= 0.5f;
    // The fuel penalty needs at least one division that burns fuel.
    if (HasDivisionOutOfFuel() && any([](const auto& d) { return d->m_fuelConsumption > 0.0f; })) speed *= 0.5f;
    // Rebels never run short: HasDivisionOutOfStock leaves them out.
    if (HasDivisionOutOfStock()) speed *= 0.5f;
    if (owner) {
        speed *= 1.0f + SumModifiersForUnit(m_owner, kModifierUnitSpeed);
        speed *= 1.0f + GetDifficultyModifier(m_owner, kDifficultyMovement);
    }
    // The floor comes before the 0.75, so the lowest result is 0.75 rather than 1. The 6.4 from
    // above would end as 4.8.
    speed = std::max(1.0f, speed) * 0.75f;
    // The bonus comes after the floor and is lost when the leader commands more counted divisions
    // than the rank allows.
    if (terrain == kTerrainDesert && m_leader && m_leader->HasTrait(kTraitDesertFox) &&
        m_leader->GetCommandLimit() >= GetDivisionCount())
        speed *= kDesertFoxFactor;
    return speed;
}

// Rules out moves from the cheapest test to the dearest, with the path search near the end.
// Staying in the current province is allowed before any of the neighbour, transport or access
// tests.
bool CVQLandUnit::CanMoveToInBattle(int provinceId) const {
    CProvince* target = GetProvince(provinceId);
    if (provinceId <= 0 || !target || m_owner == kRebelCountry) return false;
    if (provinceId == GetLocation()) return true;
    if (const CProvince* here = GetProvince(GetLocation()); here && GetLocation() != 0) {
        if (!IsNeighbourOf(*here, provinceId)) return false;
    } else if (m_carrier && m_carrier->GetLocation() != provinceId) {
        return false;
    }
    if (target->IsSea() && !FleetsCanCarry(target->GetUnitList(), *this)) return false;
    if (GetLocation() == 0 || !MayEnterProvince(provinceId)) return false;
    CVQLandPath path;
    // Being a neighbour is not enough: the path search must also find a way between the two
    // provinces.
    if (!path.Find(this, GetLocation(), provinceId)) return false;
    const CVQCountry* owner = GetCountry(m_owner);
    if (!owner) return false;
    if (owner->CanUseProvince(target) || !target->GetController() || !target->GetOwner()) return true;
    const CVQCountry* controller = target->GetController();
    // For a province held by another country, either that country's access rights cover the army's
    // owner or the two are at war. Neutral ground is refused.
    return controller->MayEnterTerritoryOf(m_owner) || controller->IsAtWarWith(m_owner);
}

namespace {

// The score of a land neighbour the army may enter, from step 1's d (the army's own rule).
float ScoreLandRetreat(const CVQLandUnit& army, const CVQCountry& owner, const CProvince& province, float d) {
    // An enemy-owned province leaves with this deduction alone. From a base of 0 it scores -1,
    // below the 0.1 that FindRetreatProvince demands.
    d -= 1.0f;
    if (owner.IsAtWarWith(province.GetOwnerId())) return d;
    const CVQOwnerArea* area = province.GetArea();
    // A province in an area of 30 starts at -1 + 30 + 200 = 229, becomes 239 under the owner's
    // control and 5239 if the army just came from it.
    d += static_cast<float>(area ? area->GetProvinceCount() : 0) + 200.0f;
    if (province.GetController() == &owner) d += 10.0f;
    if (province.GetIndex() == army.m_prevprov) d += 5000.0f;
    const float terrainFactor = province.GetAverageDivisionModifier(&army);
    // The penalty sets in abruptly: a factor of 1.0 costs nothing, while 1.2 divides by 6 and
    // turns 239 into about 40, less than the flat 50 of a sea retreat.
    if (terrainFactor > 1.0f) d /= 5.0f * terrainFactor;
    if (!province.IsSuppliedFor(&owner)) d *= 0.1f;
    return d;
}

}  // namespace

// Scores each neighbour and returns the best, or 0 when there is nowhere to go. An army aboard a
// fleet gets the fleet's location, and one fighting from outside the battle stays where it is
// unless forced.
int CVQLandUnit::FindRetreatProvince(bool forced) {
    if (!IsAuthoritative() || m_owner == kRebelCountry) return 0;
    if (m_carrier && m_carrier->IsFleet()) return m_carrier->GetLocation();
    const int location = GetLocation();
    if (!forced && IsInCombat() && !HasBattleIn(location)) return location;
    const CProvince* here = GetProvince(location);
    const CVQCountry* owner = GetCountry(m_owner);
    if (!here || !owner || location == 0) return 0;
    const CProvince* previous = GetProvince(m_prevprov);
    int best = 0;
    // A neighbour must beat 0.1 to be chosen at all. The later comparison is strict, so on equal
    // scores the earlier neighbour is kept.
    float bestScore = 0.1f;
    for (int i = 0; i < here->GetNeighbourCount(); ++i) {
        const SNeighbour& link = here->GetNeighbour(i);
        const CProvince* province = GetProvince(link.id);
        if (!province || link.id == 0 || link.kind == kAdjacencyImpassable || province->unenterable) continue;
        const CVQCountry* provinceOwner = province->GetOwner();
        // A friendly owner's province with no hostile neighbour starts at 10000, which outweighs
        // even the 5000 for the province the army came from.
        float d = provinceOwner && provinceOwner->MayEnterTerritoryOf(m_owner) && !province->HasHostileNeighbour(false)
                      ? 10000.0f
                      : 0.0f;
        if (province->IsLand() && MayEnterProvince(link.id)) {
            // Marks a neighbour that would lead a moving army away from where it came: neither the
            // previous province nor next to it. Such a province gets no land score and keeps only
            // its base, so it is chosen only if that base was 10000.
            const bool onwards = m_prevprov != 0 && HasPath() && link.id != m_prevprov &&
                                 !(previous && IsNeighbourOf(*province, m_prevprov));
            if (!onwards) d = ScoreLandRetreat(*this, *owner, *province, d);
        } else if (province->IsSea() && FleetsHaveRoomForRetreat(*province, *this)) {
            // Replaces the base instead of adding to it, so the sea remains a modest choice beside
            // well-supplied land.
            d = 50.0f;
        }
        if (d > bestScore) {
            bestScore = d;
            best = link.id;
        }
    }
    return best != location ? best : 0;
}

float CVQLandUnit::GetStackFactor() const {
    if (m_carrier) return m_carrier->GetStackFactor();
    return GetStackFactorIn(GetLocation());
}

float CVQLandUnit::GetStackFactorIn(int provinceId) const {
    const CProvince* province = GetProvince(provinceId);
    if (m_divisions.empty() || !province || provinceId == 0) return 0.0f;
    // Counts the armies of every owner in the province, not just this one's: 12 counted divisions
    // give 0.12.
    return static_cast<float>(province->GetUnitList().CountArmyDivisions()) / 100.0f;
}

float CVQLandUnit::GetTotalStackFactor() const {
    const float factor = GetStackFactor();
    // Multiplies by all divisions, including those the count leaves out: a factor of 0.12 with 3
    // divisions gives 0.36.
    return factor > 0.0f ? factor * static_cast<float>(m_divisions.size()) : 0.0f;
}

CVQUnitList* CVQLandUnit::GetContainingList() const {
    // Aboard, the army stands in no province's list; the fleet keeps it in its own carried
    // vector, which is not a unit list.
    if (m_carrier) return nullptr;
    return CVQUnit::GetContainingList();
}
