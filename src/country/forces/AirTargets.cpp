// How good a province is as the target of each kind of air mission, for the air AI, from the
// country's air marshal preferences, the strength of the planes that would fly and of what
// defends the target; and the list of air bases the air AI walks.
#include "country/Country.h"

#include "ai/Preferences.h"
#include "ai/UnitStrength.h"
#include "core/GameDate.h"
#include "core/Random.h"
#include "military/Unit.h"
#include "military/UnitList.h"
#include "rules/Global.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Port.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

namespace {

// Answered in place of a score when the province has no enemy division. It lies far below ordinary
// scores and is returned before the desirability is applied, so no preference can change it.
constexpr float kNoGroundTarget = -1000000.0f;

const CVQAirMarshalPrefs& Prefs(const CVQCountry& country) {
    static const CVQAirMarshalPrefs kNone;
    return country.ai ? country.ai->airMarshal : kNone;
}

// A tolerance of 0 or below from the data would divide by zero; it counts as the least one.
float Tolerance(float t) {
    return t > 0.0f ? t : 0.01f;
}

// The exchange term: what the planes do to the defence against what the defence does to them.
float Exchange(const CUnitStrength& own, const CUnitStrength& target, float t) {
    // Only the loss term is divided, so a larger tolerance makes losses weigh less. With a gain of
    // 20 and a loss of 20, tolerance 2 gives 20 - 10 = 10 and tolerance 0.5 gives 20 - 40 = -20.
    return target.values[6] * own.values[0] - own.values[6] * target.values[0] / Tolerance(t);
}

// The controller of the province when it is at war with the country; null otherwise.
const CVQCountry* HostileController(const CProvince& p, const CVQCountry& c) {
    const CVQCountry* k = p.GetController();
    return k && k != &c && k->IsAtWarWith(c.GetIndex()) ? k : nullptr;
}

float AntiAir(const CProvince& p) {
    return p.GetOwner() ? p.GetBuilding(kBuildingTypeAntiAir).currentSize : 0.0f;
}

bool Holds(const std::vector<int>& list, int id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Adds the combat values of the fleets of the list at war with the country into the record.
void AddEnemyFleets(const CVQUnitList& units, const CVQCountry& c, CUnitStrength& target) {
    // Adds onto what the record already holds and leaves the sums in the caller's record, so a
    // record used again for a second province would still carry the first one's fleets.
    for (auto* node = units.GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit || unit->m_kind != kUnitNaval || unit->m_owner == c.GetIndex()) continue;
        const CVQCountry* country = GetCountry(unit->m_owner);
        if (country && country->IsAtWarWith(c.GetIndex())) target.Add(unit->GetCombatValues());
    }
}

float ShipScore(const CUnitStrength& own, const CUnitStrength& target, float t, float d) {
    // The desirability multiplies gains and losses alike, so raising it also pushes a losing
    // target further down.
    return (Exchange(own, target, t) + target.values[10] * own.values[4] - own.values[7] * target.values[5] / Tolerance(t)) * d;
}

float GroundScore(const CVQCountry& c, const CUnitStrength& own, const CUnitStrength& target, const CProvince& p,
                  float t, float d) {
    const int enemies = p.GetUnitList().CountEnemyDivisions(&c);
    // The count is whole, so this means no enemy division at all; a single one passes.
    if (static_cast<float>(enemies) <= 0.1f) return kNoGroundTarget;
    return (Exchange(own, target, t) + target.values[8] * own.values[2] + target.values[9] * own.values[1] -
            own.values[7] * target.values[5] / Tolerance(t)) *
           d;
}

}  // namespace

// The anti-air size and a draw of at most 0.99 are added outside the desirability, so they still
// tell provinces apart when that is 0.
float CVQCountry::ScoreAirSuperiorityTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) {
    const CVQAirMarshalPrefs& prefs = Prefs(*this);
    // Only the computer players ask, on the host alone: the draw is theirs, not the game's.
    return AntiAir(p) * 0.01f + static_cast<float>(AIRand() % 100) * 0.01f +
           Exchange(own, target, prefs.airsuperioritylosstolerance) * prefs.airsuperioritydesirability;
}

float CVQCountry::ScoreGroundAttackTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) {
    const CVQAirMarshalPrefs& prefs = Prefs(*this);
    return GroundScore(*this, own, target, p, prefs.groundattacklosstolerance, prefs.groundattackdesirability);
}

float CVQCountry::ScoreInterdictionTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) {
    const CVQAirMarshalPrefs& prefs = Prefs(*this);
    // The same formula as the ground attack; only the tolerance and the desirability differ.
    return GroundScore(*this, own, target, p, prefs.interdictionlosstolerance, prefs.inderdictiondesirability);
}

float CVQCountry::ScoreLogisticalStrikeTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) {
    const CVQAirMarshalPrefs& prefs = Prefs(*this);
    float s = Exchange(own, target, prefs.logisticalstrikelosstolerance);
    // A hostile province adds what the planes could wreck, bounded by what is there: with 0.5 * 10
    // = 5 for the planes, infrastructure 8 adds 5 and infrastructure 3 adds 3.
    if (HostileController(p, *this))
        s += std::min(p.GetBuilding(kBuildingTypeInfrastructure).currentSize,
                      prefs.logisticalstrikeefficency * own.values[3]);
    return s * prefs.logisticalstrikedesirability;
}

float CVQCountry::ScoreRunwayCrateringTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) {
    const CVQAirMarshalPrefs& prefs = Prefs(*this);
    float s = Exchange(own, target, prefs.runwaycrateringlosstolerance);
    const CBuilding* base = p.GetFortification();
    if (HostileController(p, *this) && base)
        s += std::min(base->currentSize, prefs.runwaycrateringefficency * own.values[3]) +
             static_cast<float>(p.GetUnitList().CountAirDivisions() / 10);
    return s * prefs.runwaycrateringdesirability;
}

float CVQCountry::ScoreStrategicStrikeTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) {
    // With no global data or the production rule off the mission is worth 0, whatever the
    // preferences say.
    if (!g_global || !g_global->ruleProduction) return 0.0f;
    const CVQAirMarshalPrefs& prefs = Prefs(*this);
    float s = Exchange(own, target, prefs.strategicstriketolerance);
    const CVQCountry* k = p.GetController();
    if (k && k->IsAtWarWith(GetIndex())) {
        float m = std::min(p.GetIndustryOutput(), prefs.strategicstrikeefficency * own.values[3]);
        // Outside the controller's national provinces the industry counts for a third: 12 becomes
        // 4.
        if (!Holds(k->nationalprovinces, p.GetIndex())) m /= 3.0f;
        s += m;
    }
    return s * prefs.strategicstrikedesirability;
}

float CVQCountry::ScoreNukeStrikeTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) {
    const CVQCountry* k = HostileController(p, *this);
    if (!k) return 0.0f;
    const CVQAirMarshalPrefs& prefs = Prefs(*this);
    // The sum is built first and scaled afterwards, so the order matters: 12 with 4 divisions
    // makes 14, an ic of 100 makes that 140, and an owner allied with this country halves it to
    // 70.
    float s = Exchange(own, target, prefs.nukestriketolerance) + p.GetIndustryOutput() * p.GetEffectiveIndustry();
    if (Holds(k->nationalprovinces, p.GetIndex())) s += 5.0f * p.GetNationalValue();
    s = static_cast<float>(static_cast<double>(s) + 0.5 * p.GetUnitList().CountDivisions());
    // A negative IC has no root: it weighs nothing.
    s *= std::sqrt(static_cast<float>(std::max(k->ic, 0)));
    if (p.GetOwner() && p.GetOwner()->IsAlliedWith(GetIndex())) s *= 0.5f;
    return s * prefs.nukestrikedesirability;
}

float CVQCountry::ScoreInstallationStrikeTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) {
    const CVQAirMarshalPrefs& prefs = Prefs(*this);
    float s = Exchange(own, target, prefs.installationstriketolerance);
    if (HostileController(p, *this)) {
        // Each building is capped by b on its own, and the reactor's weight of 32 comes after the
        // cap: with b at 3, a reactor of 5 adds 96 and a radar of 2 adds 2.
        const float b = prefs.installationstrikeefficency * own.values[3];
        s += std::min(AntiAir(p), b) + 32.0f * std::min(p.GetBuilding(kBuildingTypeNuclearReactor).currentSize, b) +
             std::min(p.GetBuilding(kBuildingTypeRocketTest).currentSize, b) +
             std::min(p.GetBuilding(kBuildingTypeRadar).currentSize, b);
    }
    return s * prefs.installationstrikedesirability;
}

float CVQCountry::ScoreNavalStrikeTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) {
    // Tested before the fleets are added, so a province ruled out here leaves the caller's record
    // as it was.
    if (p.GetAreaRecordIndex() == 0 || p.GetAreaRecordIndex() == 1 || p.terrain != kTerrainSea) return 0.0f;
    AddEnemyFleets(p.GetUnitList(), *this, target);
    const CVQAirMarshalPrefs& prefs = Prefs(*this);
    return ShipScore(own, target, prefs.navalstriketolerance, prefs.navalstrikedesirability);
}

float CVQCountry::ScorePortStrikeTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) {
    if (!p.port) return 0.0f;
    // The fleets come from the port's own list, not from the province's units as in the naval
    // strike.
    AddEnemyFleets(p.port->GetFleets(), *this, target);
    const CVQAirMarshalPrefs& prefs = Prefs(*this);
    return ShipScore(own, target, prefs.portstriketolerance, prefs.portstrikedesirability);
}

float CVQCountry::ScoreConvoyBombingTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) {
    if (p.terrain != kTerrainSea && p.terrain != kTerrainInlandWater) return 0.0f;
    int counted = 0;
    float transports = 0.0f, escorts = 0.0f;
    for (const CConvoy* convoy : p.convoys) {
        if (!convoy || convoy->m_owner == GetIndex() || convoy->m_path.size() < 2) continue;
        const CVQCountry* country = GetCountry(convoy->m_owner);
        if (!country || !country->IsAtWarWith(GetIndex())) continue;
        ++counted;
        transports += static_cast<float>(convoy->m_transports);
        escorts += static_cast<float>(convoy->m_escorts);
    }
    // Without an enemy convoy there is no target, and the means below would divide by 0.
    if (counted == 0) return 0.0f;
    // Means, not sums: convoys with 10, 20 and 30 transports count as 20, so more convoys alone do
    // not raise the score.
    const float meanTransports = transports / static_cast<float>(counted);
    const float meanEscorts = escorts / static_cast<float>(counted);
    const CVQAirMarshalPrefs& prefs = Prefs(*this);
    const float t = prefs.convoyraidtolerance;
    // Each mean is lifted to at least own.values[4] before weighting: with 5 there, 2 escorts and
    // 20 transports give 5 * 50 + 20 * 100 = 2250, before losses and exchange.
    return (std::max(own.values[4], meanEscorts) * 50.0f + std::max(own.values[4], meanTransports) * 100.0f -
            own.values[7] * meanEscorts / Tolerance(t) + Exchange(own, target, t)) *
           (prefs.convoyraiddesirability * 3.0f);
}

float CVQCountry::ScoreAirSupplyTarget(const CUnitStrength& own, CUnitStrength&, const CProvince& p) {
    if (own.values[11] < 0.1f || p.IsWater()) return 0.0f;
    const CVQCountry* k = p.GetController();
    if (!k || (k != this && !k->IsAlliedWith(GetIndex()))) return 0.0f;
    const CVQOwnerArea* area = p.GetArea();
    if (!area) return 0.0f;
    const float c = static_cast<float>(area->CountDivisions());
    if (c < 0.01f || area == k->GetCapitalArea()) return 0.0f;
    const CProvince* head = GetProvince(p.GetAreaMainProvince());
    const float d = head ? head->supplyStock : 0.0f;
    // The stock is judged per division: with 4 divisions anything above 120 needs no supply. An
    // entry in convoys[1] rules the area out too.
    if (!area->convoys[1].IsEmpty() || d > 30.0f * c) return 0.0f;
    // A lower stock scores higher: values[11] at 2, 4 divisions and a stock of 50 give (200 + 1000
    // - 50) * 10 = 11500.
    return (std::min(own.values[11], c) * 100.0f + 1000.0f - d) * 10.0f;
}

CList<CAirBase*>& CVQCountry::UpdateAirBaseList() {
    const CGameDate& now = GetCurrentDate();
    // Within one hour the list is handed back unchecked, so a change made in that hour shows only
    // once the hour has moved on.
    if (now.GetTotalHours() == airBasesDate.GetTotalHours()) return airBases;
    airBasesDate = now;
    // The air marshal asks every hour: the list stays right while the same provinces, in the
    // same order, hold the same buildings (every building set or cleared is counted).
    const uint64_t epoch = GetHoldingsEpoch();
    if (epoch == airBasesEpoch && controlledprovinces == airBasesFrom) return airBases;
    airBasesEpoch = epoch;
    // The ids are kept with the epoch as the key of this build; the next comparison sees both the
    // ids and their order.
    airBasesFrom = controlledprovinces;
    airBases.RemoveAll();
    for (int id : controlledprovinces) {
        const CProvince* p = GetProvince(id);
        if (!p) continue;
        CBuilding* base = p->buildings[kBuildingTypeAirBase];
        // The tests must come before the static_cast, which makes no check of its own.
        if (base && base->type != 0 && base->IsAirBase()) airBases.AddTail(static_cast<CAirBase*>(base));
    }
    ++m_airBaseListRebuilds;
    return airBases;
}

int CVQOwnerArea::CountDivisions() const {
    int count = 0;
    for (auto* node = provinces.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) count += node->value->GetUnitList().CountDivisions();
    return count;
}
