// The front's structure: its records and lifecycle, how units join and leave it, the strength
// sums of a front province and the attack odds every front decision weighs. Reads the map, the
// units and the rules' combat values; changes the world only through command events.
#include "ai/operations/Front.h"
#include "ai/operations/GarrisonMinister.h"
#include "ai/operations/ListWalks.h"

#include "ai/AIKing.h"
#include "ai/Preferences.h"
#include "ai/TickSampler.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// ComputeOdds returns this where the division would have a zero divisor; being finite, it still
// compares and sorts like ordinary odds.
constexpr float kNoDefenceOdds = 1000000.0f;

// Misc combat values read by the front.
constexpr int kSeveralDirections = 19;
constexpr int kEncirclement = 20;
constexpr int kFortLevel = 21;
constexpr int kHQCommandFactor = 42;
constexpr int kStacking = 94;

// The controller's alliance or war side includes the country.
bool IsFriendOf(const CVQCountry& country, int other) {
    const CVQDipRelation& relation = country.GetRelation(other);
    return relation.allied != 0 || relation.sameSide != 0;
}

// The encirclement test: a lone-province area none of whose owned neighbour areas stands with
// the controller.
bool IsPocket(const CProvince& province) {
    CVQOwnerArea* area = province.GetArea();
    // A missing area counts as no pocket, and so does an area of two or more provinces.
    if (!area || area->GetProvinceCount() >= 2) return false;
    const CVQCountry* controller = province.GetController();
    for (auto* node = area->GetNeighbors().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value || !node->value->area) continue;
        const CVQCountry* owner = node->value->area->GetOwner();
        // Unowned neighbour areas are skipped, so they neither save a province from being a pocket
        // nor make it one. With no neighbour area left to object, the result is true.
        if (!owner) continue;
        if (controller && (owner == controller || IsFriendOf(*controller, owner->GetIndex()))) return false;
    }
    return true;
}

// Multiplier on the attack side in ComputeOdds; terrain not listed here stays neutral at 1.
float TerrainAttackWeight(const QAVFrontPrefs& prefs, int terrain) {
    switch (terrain) {
        case kTerrainForest: return prefs.forest_attack;
        case kTerrainMountain: return prefs.mountain_attack;
        case kTerrainMarsh: return prefs.swamp_attack;
        case kTerrainHills: return prefs.hill_attack;
        case kTerrainJungle: return prefs.jungle_attack;
        case kTerrainUrban: return prefs.urban_attack;
        default: return 1.0f;
    }
}

float WeatherAttackWeight(const QAVFrontPrefs& prefs, int weather) {
    switch (weather) {
        case kWeatherFrozen: return prefs.frozen_attack;
        case kWeatherSnowing: return prefs.snow_attack;
        case kWeatherStorm: return prefs.storm_attack;
        case kWeatherBlizzard: return prefs.blizzard_attack;
        case kWeatherMuddy: return prefs.muddy_attack;
        default: return 1.0f;
    }
}

// Points added in ProvinceDefensibility on the same scale as forts, where one level gives 5:
// forest at 25 weighs as much as five fort levels. Urban terrain has an attack weight above but no
// bonus here.
float TerrainDefenceBonus(int terrain) {
    switch (terrain) {
        case kTerrainForest: return 25.0f;
        case kTerrainHills: return 20.0f;
        case kTerrainMarsh: return 40.0f;
        case kTerrainMountain: return 45.0f;
        case kTerrainJungle: return 50.0f;
        default: return 0.0f;
    }
}

// Counts the different provinces the units stand in, which GetDefenderStrength takes as the number
// of attack directions. Three units in two provinces give 2; an empty list gives 0.
int DistinctLocations(const CList<CVQUnit*>& units) {
    std::vector<int> seen;
    for (auto* node = units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && std::find(seen.begin(), seen.end(), node->value->GetLocation()) == seen.end())
            seen.push_back(node->value->GetLocation());
    return static_cast<int>(seen.size());
}

}  // namespace

// ---- Strength measures.

float ApplyStackingCut(float value, int fightingDivisions) {
    const float limit = MiscCombat(kStacking);
    // A single division is never cut, and a limit of zero or less switches the cut off, which also
    // keeps the division by the limit below valid.
    if (fightingDivisions <= 1 || limit <= 0.0f) return value;
    const float s = static_cast<float>(fightingDivisions);
    // Solves rows * (rows + 1) / 2 = s, the size of a triangle with that many rows. Ten divisions
    // give (sqrt(81) - 1) / 2 = 4 rows. With a limit of 2, g is 2 and a value of 100 becomes 100 *
    // 2 / 10 = 20; with a limit of 4 or more, g does not pass 1 and the value stays whole.
    const float rows = (std::sqrt(8.0f * s + 1.0f) - 1.0f) / 2.0f;
    const float g = rows / limit;
    return g > 1.0f ? value * g / s : value;
}

// Takes away three quarters of the share of divisions beyond the command limit. With 12 divisions,
// a factor of 2 and a limit of 4, the excess is 4 of 12, so a value of 100 loses 25 and 75
// remains.
float ApplyOverCommandCut(float value, int divisions, int hqFactor, int commandLimit) {
    const int limit = hqFactor * commandLimit;
    if (divisions <= limit || divisions <= 0) return value;
    return value - 0.75f * value * static_cast<float>(divisions - limit) / static_cast<float>(divisions);
}

int LeaderCommandLimit(const CVQUnit& unit) {
    if (unit.m_leader) return unit.m_leader->GetCommandLimit();
    // A unit without a leader is rated by its default leader. The cast is needed because the unit
    // arrives as const and GetDefaultLeader is not callable on a const unit.
    return const_cast<CVQUnit&>(unit).GetDefaultLeader().GetCommandLimit();
}

float UnitValue(const CVQUnit& unit, int side, bool organisationCurve, int province, bool crossing) {
    // The unit call takes the curve flag first and then a flag that is true for defence. The
    // division call in SumDivisionValues takes the side first, with a flag that is true for
    // attack, so arguments cannot be copied from one to the other.
    return unit.GetAttackValue(organisationCurve, side == kFrontSideDefence, province, crossing);
}

float SumDivisionValues(const CVQUnit& unit, int side, bool organisationCurve, int province, bool crossing) {
    float sum = 0.0f;
    for (const auto& division : unit.m_divisions)
        sum += division->GetAttackValue(side == kFrontSideAttack, organisationCurve, province, crossing);
    return sum;
}

float ProvinceDefensibility(const CProvince& province) {
    // A fort of current size 3 in hills gives 5 * 3 + 20 = 35.
    return 5.0f * province.GetBuilding(kBuildingTypeLandFort).currentSize + TerrainDefenceBonus(province.terrain);
}

bool HasInfrastructure(const CProvince& province) {
    return province.GetBuilding(kBuildingTypeInfrastructure).size > 0.1f;
}

// Clears what a tick works out about the province but leaves the province id, so FindProvince
// still finds the record. Held defence sums are dropped too, since they describe the old defender
// list.
void CFrontProvince::Reset() {
    assignedDivisions = standingDivisions = friendlyNeighbours = sortKey = adjacentEnemyDivisions = donorDepth = 0;
    ownStrength = threat = defensibility = threatPerDefence = value = 0.0f;
    exposed = nearExposed = attackSatisfied = adjacentToOtherFront = noEnemyInfrastructure = false;
    HoldDefence(false);
    defenders.RemoveAll();
    attackers.RemoveAll();
    neighbours.RemoveAll();
}

CFrontProvince::SDefence CFrontProvince::SumDefence(int side) const {
    SDefence sums;
    // A separate first pass: one defender in HQ range is enough to set the factor for the whole
    // stack, and retreating units count for this although the second pass leaves them out.
    ForEachLiveEntry(defenders, [&](CVQUnit* unit) {
        if (unit->IsInHQRange()) sums.hqFactor = static_cast<int>(MiscCombat(kHQCommandFactor));
    });
    ForEachLiveEntry(defenders, [&](CVQUnit* unit) {
        if (unit->m_retreating) return;
        // Two division counts are kept because the cuts differ: divisions is set against the
        // command limit, fighting goes into the stacking cut.
        sums.divisions += DivisionsOf(*unit);
        sums.command += LeaderCommandLimit(*unit);
        sums.value += UnitValue(*unit, side, true, province, false);
        sums.fighting += unit->GetDivisionCount();
    });
    return sums;
}

// Switches the caching of defence sums on or off, and either way forgets what was held. While
// holding, later changes to the defenders do not show in GetDefenderStrength, so code that changes
// them must call this again.
void CFrontProvince::HoldDefence(bool hold) {
    m_holdDefence = hold;
    m_heldPlace = m_heldSide[0] = m_heldSide[1] = false;
}

float CFrontProvince::GetDefenderStrength(int side) const {
    const CProvince* here = GetProvince(province);
    if (!here) return 0.0f;
    // Counted afresh on each call, even while the defence is held, so attackers can be added or
    // removed and the direction factor follows.
    const int k = DistinctLocations(attackers);
    // Island and pocket state are worked out once per hold. Without a hold, m_heldPlace stays
    // false and they are worked out on each call.
    if (!m_holdDefence || !m_heldPlace) {
        m_island = here->IsIsland();
        m_pocket = !m_island && IsPocket(*here);
        m_heldPlace = m_holdDefence;
    }
    float factor = 1.0f;
    if (!m_island) {
        // The first two directions are free. Attackers from four provinces apply the rule value
        // twice: at -0.1 the factor would be 1 + 2 * -0.1 = 0.8. Islands skip both this and the
        // encirclement factor.
        if (k > 2) factor = 1.0f + static_cast<float>(k - 2) * MiscCombat(kSeveralDirections);
        if (m_pocket) factor *= 1.0f + MiscCombat(kEncirclement);
    }
    const size_t s = side == kFrontSideDefence ? 0 : 1;
    SDefence fresh;
    // Each side has its own slot, filled on first use during a hold, because the unit values
    // depend on the side asked for.
    if (!m_holdDefence || !m_heldSide[s]) {
        fresh = SumDefence(side);
        if (m_holdDefence) m_held[s] = fresh, m_heldSide[s] = true;
    }
    const SDefence& sums = m_holdDefence ? m_held[s] : fresh;
    float value = sums.value * factor;
    value = ApplyOverCommandCut(value, sums.divisions, sums.hqFactor, sums.command);
    return ApplyStackingCut(value, sums.fighting);
}

// Differs from the defender sum: no organisation curve, no direction or encirclement factor and no
// over-command cut, but a river or sea crossing is weighed for each unit.
float CFrontProvince::GetAttackerStrength(int side) const {
    const CProvince* here = GetProvince(province);
    int fighting = 0;
    float value = 0.0f;
    ForEachLiveEntry(attackers, [&](CVQUnit* unit) {
        if (unit->m_retreating) return;
        fighting += unit->GetDivisionCount();
        int origin = unit->GetLocation();
        // A unit already standing in the province is judged by the province it came from;
        // otherwise its crossing would be tested from the province to itself.
        if (origin == province && unit->m_prevprov != 0) origin = unit->m_prevprov;
        const bool crossing = here && here->HasRiverOrSeaCrossingTo(origin);
        value += UnitValue(*unit, side, false, province, crossing);
    });
    return ApplyStackingCut(value, fighting);
}

// Takes the best single leader, not the sum. With limits of 3 and 6 and an HQ factor of 2, the
// result is 12 as soon as either unit is in HQ range. No defenders give 0.
int CFrontProvince::GetCommandCapacity() const {
    int best = 0;
    bool inRange = false;
    ForEachLiveEntry(defenders, [&](CVQUnit* unit) {
        best = std::max(best, LeaderCommandLimit(*unit));
        inRange = inRange || unit->IsInHQRange();
    });
    return inRange ? static_cast<int>(static_cast<float>(best) * MiscCombat(kHQCommandFactor)) : best;
}

// ---- The front.

CFront::CFront(CAIKing* king) : CAIPlan(king) {}

CFront::~CFront() {
    for (auto* node = m_provinces.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) {
            // The link is cleared only if it still points here, since another front may have
            // claimed the province meanwhile.
            if (CProvince* p = GetProvince(node->value->province); p && p->aiFront == this) p->aiFront = nullptr;
        }
    m_provinces.DeleteAll();
    m_enemyRecords.DeleteAll();
}

void CFront::Start() {
    CAIPlan::Start();
    SetPriority(1000.0f);
    // A delay of zero asks for the first tick at once; after that NotifyTick schedules the next
    // one itself.
    ScheduleTickInHours(0, 0);
}

void CFront::NotifyTick(int /*argument*/) {
    const char* name = m_country ? m_country->GetName() : "";
    CAITickSample sample(__LINE__, "front tick", name);
    busy = true;
    // RunTick returns the hours to wait until the next tick.
    const int hours = RunTick();
    busy = false;
    AITrace("_FrontAI::NotifyTick for _%s used _%d ticks.", name, 0);
    sample.Record(GetFrontSampler());
    // The front may have been stopped during its own tick, so the state is checked again before
    // rescheduling.
    if (IsActive()) ScheduleTickInHours(hours, 0);
}

void CFront::Stop() {
    CAIKing* king = GetKing();
    if (king) king->RemoveFront(this);
    // Armies go back to the king only while he is active.
    if (king && king->IsActive()) CAIKing::ReclaimUnits(king, &m_armies);
    while (!m_provinces.IsEmpty()) {
        CFrontProvince* record = m_provinces.GetHead();
        // The record leaves the list before it is deleted, so the list does not hold a dangling
        // pointer.
        m_provinces.RemoveHead();
        if (CProvince* p = GetProvince(record->province); p && p->aiFront == this) p->aiFront = nullptr;
        delete record;
    }
    DeleteProvinceRecords();
    reserve.RemoveAll();
    CAIPlan::Stop();
}

void CFront::DeleteProvinceRecords() { m_enemyRecords.DeleteAll(); }

// False means the front did not take the unit: null, an army with garrison divisions, or a unit
// with a locked division. An accepted unit has its old mission cancelled before it is taken over.
bool CFront::ReceiveArmy(CVQUnit* unit) {
    if (!unit) return false;
    if (unit->IsArmy() && unit->CountDivisionsOfType(kDivisionGarrison) > 0) return false;
    if (unit->HasLockedDivision()) return false;
    unit->GetMission().SendCancelMission(*unit);
    TakeUnit(unit);
    return true;
}

void CFront::ReleaseArmy(CVQUnit* unit) {
    if (!unit) return;
    m_armies.Remove(unit);
    reserve.Remove(unit->GetID());
    // Leaves the unit without a mission where it stands, so it does not carry on with an order
    // from this front.
    unit->GetMission().SendSetMission(*unit, kMissionNone, unit->GetLocation(), 1, 1.0f, true, true, false,
                                      GetCurrentDate(), CGameDate());
    // Records keep plain unit pointers, so each defender list is searched; a unit left behind
    // would still count in the strength sums.
    for (auto* node = m_provinces.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) node->value->defenders.Remove(unit);
}

bool CFront::ReceiveAir(CVQUnit* unit) {
    if (!unit) return false;
    TakeUnit(unit);
    return true;
}

// Asking twice for the same province returns the existing record, so ids stay unique in the front.
// The front owns the record, and the province's link is pointed here even if it named another
// front.
CFrontProvince* CFront::AddProvince(int provinceId) {
    if (CFrontProvince* held = FindProvince(provinceId)) return held;
    auto* record = new CFrontProvince(provinceId);
    m_provinces.AddTail(record);
    if (CProvince* p = GetProvince(provinceId)) p->aiFront = this;
    return record;
}

bool CFront::RemoveProvince(int provinceId) {
    CFrontProvince* record = FindProvince(provinceId);
    if (!record) return false;
    // Other records point to this one as a neighbour, so these links must go before the delete
    // below.
    for (auto* node = m_provinces.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) node->value->neighbours.Remove(record);
    m_provinces.Remove(record);
    if (CProvince* p = GetProvince(provinceId); p && p->aiFront == this) p->aiFront = nullptr;
    delete record;
    return true;
}

CFrontProvince* CFront::FindProvince(int provinceId) const {
    for (auto* node = m_provinces.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->province == provinceId) return node->value;
    return nullptr;
}

CVQOwnerArea* CFront::GetFirstArea() const {
    for (auto* node = m_provinces.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value)
            if (const CProvince* p = GetProvince(node->value->province); p && p->GetArea()) return p->GetArea();
    return nullptr;
}

std::string CFront::GetName() const {
    std::string name;
    for (auto* node = m_provinces.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        if (!name.empty()) name += "-";
        // Provinces 12 and 40 give the texts of PROV12 and PROV40 joined by a hyphen.
        name += g_text.Lookup(("PROV" + std::to_string(node->value->province)).c_str());
    }
    return name;
}

// Absorbs another front of the same country and then ends it. Callers should not use the other
// front afterwards, as its owner is told of the cancellation or it is killed here.
void CFront::Merge(CFront* other) {
    if (!other || other == this || other->m_country != m_country) return;
    while (!other->m_provinces.IsEmpty()) {
        CFrontProvince* record = other->m_provinces.GetHead();
        other->m_provinces.RemoveHead();
        const int id = record->province;
        delete record;
        // Builds a fresh record instead of moving the old one, whose neighbour links and sums
        // belong to the other front.
        if (!FindProvince(id)) m_provinces.AddTail(new CFrontProvince(id));
        if (CProvince* p = GetProvince(id)) p->aiFront = this;
    }
    // The reserve holds ids, so units that no longer exist are dropped here.
    for (auto* node = other->reserve.GetHeadNode(); node; node = node->next)
        if (!node->removed && LookupDynamicObject(node->value)) reserve.AddTail(node->value);
    other->reserve.RemoveAll();
    // Units are copied out first because taking them over can change the lists being walked.
    std::vector<CVQUnit*> armies, air;
    ForEachLiveEntry(other->m_armies, [&](CVQUnit* unit) { armies.push_back(unit); });
    ForEachLiveEntry(other->m_airUnits, [&](CVQUnit* unit) { air.push_back(unit); });
    for (CVQUnit* unit : armies) ReceiveArmy(unit);
    for (CVQUnit* unit : air) ReceiveAir(unit);
    other->dissolving = true;
    // Must come after the units are taken over, since Stop hands armies still on the front's list
    // back to the king.
    other->Stop();
    if (CAIAgent* owner = other->GetOwner())
        owner->OnPeonCancelled(other);
    else
        other->Kill();
    homeArea = GetFirstArea();
    AITrace("%s joins two fronts.", m_country ? m_country->GetName() : "");
}

// Counts borders rather than provinces: one enemy province touching three front provinces counts
// three times. Returns 0 if no enemy is adjacent.
int CFront::FindMainEnemy() const {
    if (!m_country) return 0;
    const int self = m_country->GetIndex();
    std::vector<std::pair<int, int>> tally;  // country, count; in the order first met
    for (auto* node = m_provinces.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        const CProvince* p = GetProvince(node->value->province);
        if (!p) continue;
        for (int i = 0; i < p->GetNeighbourCount(); ++i) {
            const SNeighbour& n = p->GetNeighbour(i);
            if (n.kind == kAdjacencyImpassable) continue;
            const CProvince* q = GetProvince(n.id);
            const int controller = q ? q->GetControllerId() : 0;
            if (!q || !q->GetController() || controller == self || !m_country->IsAtWarWith(controller)) continue;
            auto it = std::find_if(tally.begin(), tally.end(), [&](const auto& e) { return e.first == controller; });
            if (it == tally.end())
                tally.push_back({controller, 1});
            else
                ++it->second;
        }
    }
    int best = 0, bestCount = 0;
    // The strict comparison lets the country met first win a tie: counts of 2, 3 and 3 pick the
    // second.
    for (const auto& [country, count] : tally)
        if (count > bestCount) best = country, bestCount = count;
    return best;
}

bool CFront::BordersEnemy(int provinceId) const {
    const CProvince* p = GetProvince(provinceId);
    // A province without infrastructure never counts as bordering an enemy, whatever lies next to
    // it.
    if (!p || !m_country || !HasInfrastructure(*p)) return false;
    for (int i = 0; i < p->GetNeighbourCount(); ++i) {
        const SNeighbour& n = p->GetNeighbour(i);
        const CProvince* q = GetProvince(n.id);
        if (!q || n.kind == kAdjacencyImpassable || !q->IsLand() || !q->GetController()) continue;
        if (m_country->IsAtWarWith(q->GetControllerId())) return true;
    }
    return false;
}

bool CFront::HasEnemyArmyIn(int provinceId) const {
    const CProvince* p = provinceId != 0 ? GetProvince(provinceId) : nullptr;
    if (!p || !m_country) return false;
    const int self = m_country->GetIndex();
    for (auto* node = p->GetUnitList().GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit || !unit->IsArmy()) continue;
        // War is read from the unit owner's relation to this country, so it is the owner of the
        // army that matters, not who controls the province.
        const CVQCountry* owner = ::GetCountry(unit->m_owner);
        if (owner && owner->GetRelation(self).war != 0) return true;
    }
    return false;
}

CVQID CFront::CreateArmyIn(int provinceId, int controllingCountry) {
    CVQUnit* unit = CreateHeldArmy(*this, provinceId, controllingCountry);
    if (!unit) return CVQID();
    // Listed as a defender at once, so unheld strength sums include the new army without waiting
    // for the lists to be rebuilt.
    if (CFrontProvince* record = FindProvince(provinceId)) record->defenders.AddTail(unit);
    return unit->GetID();
}

const QAVFrontPrefs& CFront::GetPrefs() const {
    // Static, so the returned reference stays valid when there is no country or AI to read from.
    static const QAVFrontPrefs kDefaults;
    return m_country && m_country->ai ? m_country->ai->front : kDefaults;
}

float CFront::ComputeOdds(float attack, float defence, const CProvince& province) const {
    // Tested before the defence, so no attack against no defence gives 0 rather than the huge
    // odds.
    if (attack == 0.0f) return 0.0f;
    if (defence == 0.0f) return kNoDefenceOdds;
    const QAVFrontPrefs& prefs = GetPrefs();
    const float fort = province.GetBuilding(kBuildingTypeLandFort).currentSize;
    // The fort raises the defence. At size 2, weight 1 and a rule value of 0.5, a defence of 100
    // becomes 200; an attack of 300 at terrain weight 0.8 and neutral weather then gives 240 / 200
    // = 1.2.
    float d = (fort * prefs.largefort * MiscCombat(kFortLevel) + 1.0f) * defence;
    const CVQOwnerArea* area = province.GetArea();
    if (area && area->GetProvinceCount() == 1) {
        const CVQCountry* controller = province.GetController();
        // For an area of a single province, the preference depends on whether it is the
        // controller's capital area. It scales the defence, so a value above 1 lowers the odds.
        d *= controller && controller->GetCapitalArea() == area ? prefs.owned : prefs.occupied;
    }
    const float a = attack * TerrainAttackWeight(prefs, province.terrain);
    return WeatherAttackWeight(prefs, province.weather) * a / d;
}
