// The king's seaborne invasions: one new landing per pass at most, never more than the
// transport ships allow, the shipping of single armies, and the garrison shortfall and allied
// areas that the garrison and transport ministers also ask about.
#include "ai/AIKing.h"

#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "ai/TickSampler.h"
#include "ai/operations/Front.h"
#include "ai/operations/GarrisonMinister.h"
#include "ai/operations/ListWalks.h"
#include "core/Random.h"
#include "core/TextFormat.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/NavalDistance.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// Plans landings by filtering and scoring, then hands the chosen armies to the transport minister.
// A planning pass first checks the limits, ranks the free armies, picks the best beach that this
// force and the ships can manage, chooses a staging port for it, and marks and hands over armies
// until the need is met. Landings under way are read back from the minister: its staging provinces
// count against the ship limit, and its armies' targets rule out areas already aimed at.
// m_strategyProvinces carries out-of-range targets from one pass to the next. Single armies
// shipped on request go to the same minister after a shorter set of checks.
constexpr int kInfantry = 0, kParatrooper = 6, kMarine = 7, kMountain = 8;
constexpr int kInvasionImpassable = 4;
// Starting value for the best-of searches and also the floor for armies: a candidate has to score
// strictly above it to be taken.
constexpr float kNoScore = -100000.0f;
// Returned as the distance when no staging port is found, so a target without one fails any
// staging limit below this value.
constexpr float kNoPort = 10000.0f;
// A target once found beyond the ships' range is looked at again with this chance in 100.
constexpr int kOutOfRangeRetry = 10;

// Counts the divisions of the armies in the province whatever country they belong to; units that
// are not armies add nothing.
int LandDivisionsIn(const CProvince& province) {
    int divisions = 0;
    ForEachLiveEntry(province.GetUnitList(), [&](CVQUnit* unit) {
        if (unit->IsArmy()) divisions += DivisionsOf(*unit);
    });
    return divisions;
}

// Adds up transport divisions rather than fleets, so one fleet with five transports counts as five
// ships.
int CountTransportShipsOf(const CVQUnitList& fleets) {
    int ships = 0;
    ForEachLiveEntry(fleets, [&](CVQUnit* fleet) { ships += fleet->CountDivisionsOfType(kDivisionTransport); });
    return ships;
}

bool IsWaterProvince(int id) {
    const CProvince* p = GetProvince(id);
    return p && p->IsWater();
}

}  // namespace

// The capital serves as home only while this country controls it; once it is lost the fallback
// province takes over. Without a country the result is 0, which callers pass on to GetProvince.
int CAIKing::GetHomeProvince() const {
    if (!m_country) return 0;
    const CProvince* capital = GetProvince(m_country->capital);
    return capital && capital->GetController() == m_country ? m_country->capital : m_country->capitalFallback;
}

// Answers 0 when the army is handed to the minister, 1 when it already stands at the destination,
// 2 when no crossing is possible, and 3 when there is no active minister, no unit, or the unit
// cannot take orders. The location is compared before the orders check, so a unit that has arrived
// gets 1 even if it cannot take orders.
int CAIKing::RequestSeaTransport(CVQUnit* unit, int destination, int /*unused*/) {
    if (!m_transportMinister || !m_transportMinister->IsActive() || !unit) return 3;
    if (unit->GetLocation() == destination) return 1;
    if (!CanTakeOrders(unit)) return 3;
    const int landingSea = CAITransportMinister::FindAdjacentSeaZone(destination);
    if (CountTransportShipsOf(*m_transportMinister->GetFleetList()) == 0 || destination < 1 || landingSea < 1)
        return 2;
    // A unit with a garrison division must itself stand next to a sea zone. For other units it is
    // enough that some coast in their area is reachable, which the loop below looks for.
    if (unit->HasGarrisonDivision() &&
        (unit->GetLocation() < 1 || CAITransportMinister::FindAdjacentSeaZone(unit->GetLocation()) < 1))
        return 2;
    const CProvince* at = unit->GetProvince();
    if (!at || !at->GetArea()) return 2;
    const CProvince* landing = GetProvince(landingSea);
    bool reachable = false;
    // One coastal province of the unit's area is enough, provided this country can sail between
    // the landing sea and the sea beside that coast. The route is asked for from the landing side.
    for (CProvince* coast : LiveEntries(at->GetArea()->GetProvinces())) {
        const int sea = CAITransportMinister::FindAdjacentSeaZone(coast->GetIndex());
        if (coast->IsCoastal() && coast->GetIndex() >= 1 && sea > 0 && landing &&
            landing->CanSailTo(GetCountryId(), sea))
            reachable = true;
    }
    if (!reachable) return 2;
    // The army is marked with its destination before the minister receives it, the same order
    // PlanInvasion uses. Its present staging province is passed back unchanged and the invasion
    // flag is false.
    CAITransportMinister::MarkArmy(unit, destination, unit->m_stagingProvince, false);
    m_transportMinister->ReceiveArmy(unit);
    return 0;
}

// Weighs the divisions in neighbouring areas at war with the owner, times one and a half, against
// those standing in or bound for this area. Four hostile divisions against three of ours give 6 -
// 3 = 3 missing. The result is negative when the garrison is larger than needed, so callers test
// for more than zero.
int CAIKing::GetGarrisonShortfall(CVQOwnerArea* area) const {
    if (!area) return 0;
    const CVQCountry* owner = area->GetOwner();
    int attackers = 0, standing = 0;
    for (auto* node = area->GetNeighbors().GetHeadNode(); node; node = node->next) {
        CVQOwnerArea* next = node->removed || !node->value ? nullptr : node->value->area;
        if (!next || !next->GetOwner() || !owner ||
            !owner->GetRelation(next->GetOwner()->GetIndex()).war)
            continue;
        for (CProvince* province : LiveEntries(next->GetProvinces())) attackers += LandDivisionsIn(*province);
    }
    for (CProvince* province : LiveEntries(area->GetProvinces())) standing += LandDivisionsIn(*province);
    // An army whose invasion target lies in this area counts towards the garrison before it has
    // arrived.
    auto bound = [&](const CVQUnit* army) {
        const CProvince* target = GetProvince(army->m_invasionTarget);
        return target && target->GetArea() == area;
    };
    if (m_transportMinister)
        ForEachLiveEntry(*m_transportMinister->GetArmyList(), [&](CVQUnit* army) {
            if (bound(army)) standing += DivisionsOf(*army);
        });
    if (owner)
        ForEachLiveEntry(const_cast<CVQCountry*>(owner)->GetUnitList(), [&](CVQUnit* unit) {
            if (unit->IsArmy() && bound(unit)) standing += DivisionsOf(*unit);
        });
    // The half division is rounded to a whole number only after the subtraction; seven attackers
    // and four standing give 10.5 - 4 = 6.5 before rounding.
    return static_cast<int>(std::lrint(1.5f * static_cast<float>(attackers) - static_cast<float>(standing)));
}

// Returns the first area that qualifies, in the order of the alliance's member list, not the one
// with the largest shortfall. Human allies, this country itself and members named in
// no_exp_forces_to are passed over, and null means nobody needs help or this country is not
// fighting.
CVQOwnerArea* CAIKing::FindAlliedAreaToHelp() const {
    if (!m_country || !IsFightingAWar(*m_country) || !m_country->alliance) return nullptr;
    const CVQPreferences* prefs = m_country->ai.get();
    for (auto* node = m_country->alliance->GetMembers().GetHeadNode(); node; node = node->next) {
        if (node->removed) continue;
        const int member = node->value;
        if (member == m_country->GetIndex() || IsHumanCountry(member)) continue;
        if (prefs && std::find(prefs->no_exp_forces_to.begin(), prefs->no_exp_forces_to.end(), member) !=
                         prefs->no_exp_forces_to.end())
            continue;
        CVQCountry* ally = ::GetCountry(member);
        if (!ally) continue;
        for (CVQLandArea* area : LiveEntries(ally->landAreas))
            if (area->GetMainProvince() > 0 && area->BordersEnemy() && GetGarrisonShortfall(area) > 0) return area;
    }
    return nullptr;
}

// Every owner area of this country and its allies that has coast on a sea the home coast can
// reach, in ascending country order.
template <class F>
void CAIKing::ForEachStagingArea(F&& visit) const {
    // Needs m_country to be set, because the relation to the other countries is read through it;
    // both callers make sure of that first. The visitor also learns whether the area is the home
    // area.
    const CProvince* home = GetProvince(GetHomeProvince());
    CVQOwnerArea* homeArea = home ? home->GetArea() : nullptr;
    CList<CProvince*> homeSeas;
    if (homeArea) homeArea->CollectBorderProvinces(homeSeas);
    const int own = GetCountryId();
    for (int id = 1; id < kRebelCountry; ++id) {
        CVQCountry* country = g_countries[id];
        if (!country || (id != own && !m_country->GetRelation(id).allied)) continue;
        for (CVQLandArea* area : LiveEntries(country->landAreas)) {
            CList<CProvince*> seas;
            area->CollectBorderProvinces(seas);
            if (!seas.IsEmpty() && HasSeaCrossing(homeSeas, seas)) visit(*area, area == homeArea);
        }
    }
}

// Measures from the nearest coastal naval base that is not already staging another landing. These
// are the same kinds of port ChooseStagingProvince accepts, but that method also asks for a sea
// route, so a port counted here can still be refused there.
float CAIKing::DistanceToStagingPort(const CProvince* target) const {
    float best = kNoPort;
    if (!target || !m_country) return best;
    ForEachStagingArea([&](CVQOwnerArea& area, bool) {
        for (CProvince* port : LiveEntries(area.GetProvinces())) {
            if (!port->IsCoastal() || !port->hasNavalBase ||
                (m_transportMinister && m_transportMinister->IsStagingProvince(port->GetIndex())))
                continue;
            best = std::min(best, ProvinceDistance(port->GetIndex(), target->GetIndex()));
        }
    });
    return best;
}

void CAIKing::PlanInvasion() {
    if (!m_country || !m_transportMinister || m_country->GetMilitaryController().second) return;
    // Stands in when the country has no AI preferences. It is static because prefs is a reference
    // that must stay valid for the whole pass.
    static const CVQInvasionPrefs kDefaults;
    const CVQInvasionPrefs& prefs = m_country->ai ? m_country->ai->invasion : kDefaults;
    if (!prefs.invasion) return;
    const int own = GetCountryId();
    const CProvince* home = GetProvince(GetHomeProvince());
    CVQOwnerArea* homeArea = home ? home->GetArea() : nullptr;

    // A front that starts in the home area stops the pass unless prefs.ignore is set. With ignore
    // set the pass goes on, but armies at home are then marked down in CollectInvasionForce.
    bool frontAtHome = false;
    for (CFront* front : m_fronts)
        if (front && homeArea && front->GetFirstArea() == homeArea) frontAtHome = true;
    if (frontAtHome && !prefs.ignore) return;

    const int ships = CountTransportShipsOf(*m_transportMinister->GetFleetList());
    // The steps are strict: 10 ships allow one landing, 11 allow two, 21 allow three and 41 allow
    // four. Without ships the limit is 0 and the pass ends below.
    const int maxInvasions = ships > 40 ? 4 : ships > 20 ? 3 : ships > 10 ? 2 : ships > 0 ? 1 : 0;
    // Each staging province the minister holds stands for one landing in progress.
    const int running = static_cast<int>(m_transportMinister->GetStagingProvinces().size());
    if (maxInvasions <= running) return;

    std::vector<int> enemies;
    // Rebels count as enemies without a war being declared, and when this country is itself the
    // rebels, everybody else does.
    for (int id = 1; id < kCountryCount; ++id)
        if (id != own && g_countries[id] &&
            (id == kRebelCountry || own == kRebelCountry || m_country->IsAtWarWith(id)))
            enemies.push_back(id);
    const bool allyInNeed = prefs.help_allies && FindAlliedAreaToHelp() != nullptr;

    const std::vector<CVQUnit*> force = CollectInvasionForce(frontAtHome, homeArea);
    int forceDivisions = 0;
    for (const CVQUnit* army : force) forceDivisions += DivisionsOf(*army);

    if (!homeArea) return;
    CList<CProvince*> homeSeas;
    homeArea->CollectBorderProvinces(homeSeas);
    const CProvince* harbour = GetProvince(homeArea->GetMainProvince());
    if (!harbour || !harbour->HasPort()) return;
    // Stays 0 when no transport model is found, which puts each target with a positive port
    // distance out of range.
    float range = 0.0f;
    if (g_global) {
        const CDivisionTemplate* model =
            g_global->GetDivisionModel(kDivisionTransport, m_country->GetBestDivisionModel(kDivisionTransport));
        if (model) range = DivisionTemplateValue(*model, "range");
    }
    const int harbourSea = CAITransportMinister::FindAdjacentSeaZone(harbour->GetIndex());
    // Works in two ways: with a province it looks for an army aimed at exactly that province, and
    // with null it looks for one aimed anywhere in the area.
    auto targeted = [&](const CProvince* province, const CVQOwnerArea* area) {
        bool hit = false;
        ForEachLiveEntry(*m_transportMinister->GetArmyList(), [&](CVQUnit* army) {
            const CProvince* t = GetProvince(army->m_invasionTarget);
            if (t && (province ? t == province : t->GetArea() == area)) hit = true;
        });
        return hit;
    };
    // Unless ruleProduction is set, a need above the threshold that the force cannot meet is cut
    // in half, never below 1. With 8 divisions at hand and a threshold of 6, a need of 12 becomes
    // 6 and passes, while a need of 20 becomes 10 and is still too much.
    auto halved = [&](int need, int above) {
        return !(g_global && g_global->ruleProduction) && need > above && need > forceDivisions ? std::max(need / 2, 1)
                                                                                                 : need;
    };

    float best = kNoScore;
    CProvince* target = nullptr;
    for (int enemy : enemies) {
        CVQCountry* country = g_countries[enemy];
        for (CVQLandArea* area : LiveEntries(country->landAreas)) {
            if (area->IsEmpty() || targeted(nullptr, area)) continue;
            CList<CProvince*> seas;
            area->CollectBorderProvinces(seas);
            if (seas.IsEmpty() || !HasSeaCrossing(homeSeas, seas)) continue;
            for (CProvince* p : LiveEntries(area->GetProvinces())) {
                if (!p->IsCoastal() || p->beachFrame < 1) continue;
                // Islands worth less than 50 are not landed on; the value limit does not apply to
                // other coasts.
                if (p->IsIsland() && ProvinceValue(p) < 50.0f) continue;
                if (targeted(p, nullptr)) continue;
                // Against rebels only provinces that this country owns are taken back; rebel-held
                // land of other owners is left alone.
                if (enemy == kRebelCountry && p->GetOwner() != m_country) continue;
                const int landingSea = CAITransportMinister::FindAdjacentSeaZone(p->GetIndex());
                const CProvince* harbourSeaProvince = GetProvince(harbourSea);
                if (landingSea < 1 || !harbourSeaProvince || !harbourSeaProvince->CanSailTo(own, landingSea)) continue;
                const int need = halved(EstimateDefenceNeed(p), 6);
                // While an ally needs help only landings of up to three divisions go ahead. The
                // ships are shared with the landings already running, in whole numbers: 12 ships
                // with one running give 6 for this one, enough for a need of 13 (13 / 2 = 6) but
                // not for 14.
                if ((allyInNeed && need > 3) || need > forceDivisions || ships / (running + 1) < need / 2) continue;
                const int listed = prefs.GetTargetValue(p->GetIndex());
                // A negative value in the preferences bars the province altogether; zero only adds
                // nothing to its score.
                if (listed < 0) continue;
                auto known = std::find(m_strategyProvinces.begin(), m_strategyProvinces.end(), p);
                if (known != m_strategyProvinces.end() && AIRand() % 100 > kOutOfRangeRetry) continue;
                // Out-of-range targets are remembered once, so later passes mostly skip them
                // before measuring the distance again. The entry is dropped as soon as a check
                // finds the target within range.
                if (m_country->GetNearestUsablePortDistance(p->GetIndex()) > range) {
                    if (known == m_strategyProvinces.end()) m_strategyProvinces.push_back(p);
                    continue;
                }
                if (known != m_strategyProvinces.end()) m_strategyProvinces.erase(known);
                float score = 0.0f;
                if (!ScoreInvasionTarget(*p, *area, listed, harbour, prefs, score)) continue;
                // The staging distance walks all staging areas, so it is measured only for a
                // target that already beats the best score.
                if (score > best && DistanceToStagingPort(p) <= prefs.max_staging_distance) {
                    best = score;
                    target = p;
                }
            }
        }
    }
    if (!target) return;

    // The lower threshold makes no difference to a need that passed the search above: it either
    // fitted the force as it was or was over 6 and is halved here as well.
    int need = halved(EstimateDefenceNeed(target), 3);
    // A small need is raised to three divisions when the target's area has more than three
    // provinces and both the force and the ships exceed two.
    if (need < 3 && target->GetArea() && target->GetArea()->GetProvinceCount() > 3 && forceDivisions > 2 && ships > 2)
        need = 3;
    CProvince* staging = ChooseStagingProvince(*target, force, homeArea, prefs);
    if (!staging) return;
    int assigned = 0;
    for (CVQUnit* army : force) {
        // Whole armies are sent, so the total can go past the need: for a need of 5, two armies of
        // three divisions make 6. If the force runs out first, the landing goes ahead with what
        // was assigned.
        if (assigned >= need) break;
        // The force was collected before any army was moved or handed over, so each pointer is
        // checked again before use.
        if (!CVQUnit::IsLiveUnit(army)) continue;
        assigned += DivisionsOf(*army);
        CAITransportMinister::MarkArmy(army, target->GetIndex(), staging->GetIndex(), army->m_invasion);
        const CProvince* at = army->GetProvince();
        // Only armies in the staging port's own area are ordered to it here; those elsewhere are
        // handed to the minister where they stand.
        if (at && at != staging && at->GetArea() == staging->GetArea()) MoveUnitSafe(army, staging->GetIndex());
        m_transportMinister->ReceiveArmy(army);
    }
    WriteInvasionLog(FormatText("%s initializing invasion of %s with %i (%i) divisions from %s",
                                m_country->GetName(), target->GetName(), assigned, need, staging->GetName()));
}

std::vector<CVQUnit*> CAIKing::CollectInvasionForce(bool frontAtHome, const CVQOwnerArea* homeArea) const {
    // The armies best first: each scored once, the higher score first and, between equal scores,
    // the one earlier in the unit list; a score at or below the floor (or none) never takes part.
    struct SCandidate {
        CVQUnit* unit;
        float score;
    };
    std::vector<SCandidate> candidates;
    std::unordered_set<const CVQUnit*> seen;
    ForEachLiveEntry(m_country->GetUnitList(), [&](CVQUnit* unit) {
        // Armies that are fighting, retreating, aboard a carrier, or held by a live front or the
        // transport minister are not free to go. Those held by other agents can still be taken.
        if (!unit->IsArmy() || unit->IsInCombat() || unit->m_carrier || unit->m_retreating) return;
        if (unit->m_agent && IsLiveAgent(unit->m_agent) &&
            (unit->m_agent->IsFront() || unit->m_agent->IsTransportMinister()))
            return;
        const CProvince* at = unit->GetProvince();
        // The duplicate check comes last in the chain, so a unit is recorded as seen only once it
        // has passed the others.
        if (!at || at->GetIndex() < 1 || unit->HasGarrisonDivision() || unit->HasLockedDivision() ||
            at->HasHostileNeighbour(false) || unit->HasParatrooperDivision() || !seen.insert(unit).second)
            return;
        const CVQOwnerArea* area = at->GetArea();
        // An army of two infantry divisions and one marine division gets 2 * 50 + 100 = 200, and a
        // strength loss of 10 brings it to 190 before the area and distance terms are taken off.
        float score = -10.0f * static_cast<float>(area ? area->drawnDivisions : 0) - ProvinceDistance(at->GetIndex(), 0) -
                      unit->GetStrengthLossPercent() + 100.0f * static_cast<float>(unit->CountDivisionsOfType(kMarine)) +
                      50.0f * static_cast<float>(unit->CountDivisionsOfType(kInfantry)) +
                      50.0f * static_cast<float>(unit->CountDivisionsOfType(kMountain));
        if (unit->GetControllingCountry() != m_country) score -= 100.0f;
        // Armies at home are preferred by 150 points in quiet times but held back by 100 when a
        // front starts there, a swing of 250.
        if (area && area == homeArea) score += frontAtHome ? -100.0f : 150.0f;
        if (score > kNoScore) candidates.push_back({unit, score});
    });
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const SCandidate& a, const SCandidate& b) { return a.score > b.score; });
    std::vector<CVQUnit*> force;
    force.reserve(candidates.size());
    for (const SCandidate& candidate : candidates) force.push_back(candidate.unit);
    return force;
}

// False rules the target out, whatever has been written to v by then, so v may be read only after
// true. Without a harbour the distance counts as 0.
bool CAIKing::ScoreInvasionTarget(const CProvince& p, const CVQOwnerArea& area, int listed, const CProvince* harbour,
                                  const CVQInvasionPrefs& prefs, float& v) const {
    // The random part runs over ten times the rounded setting, at least 10: a setting of 5 adds 0
    // to 49. The 0.01 keeps the division valid when base is 0.
    v = static_cast<float>(AIRand() % (10 * std::max(std::lrint(prefs.random), 1L))) +
        static_cast<float>(listed) / (prefs.base + 0.01f);
    const float d = harbour ? p.GetNavalDistanceTo(*harbour) : 0.0f;
    if (d > prefs.max_distance) return false;
    v -= prefs.distance * 10.0f * d;
    const int e = LandDivisionsIn(p);
    // Coastal forts count against the target only when divisions stand there to hold them.
    if (e > 0) v -= p.GetBuilding(kBuildingTypeCoastalFort).currentSize * 100.0f * prefs.coastal;
    // The island and pocket settings are neutral at 1: 1.2 adds 200 points and 0.5 takes off 500.
    if (p.IsIsland()) v += (prefs.island - 1.0f) * 1000.0f;
    if (const_cast<CVQOwnerArea&>(area).GetProvinceCount() == 1) v += (prefs.pocket - 1.0f) * 1000.0f;
    v -= static_cast<float>(e) * prefs.enemy * 200.0f;
    if (p.HasBuilding(kBuildingTypeAirBase))
        v += p.GetBuilding(kBuildingTypeAirBase).currentSize * prefs.air_base * 100.0f;
    if (p.hasNavalBase) v += p.GetBuilding(kBuildingTypeNavalBase).currentSize * prefs.naval_base * 100.0f;
    for (int i = 0; i < p.GetNeighbourCount(); ++i) {
        // Land behind an impassable border is ignored, so a friendly neighbour there does not rule
        // the landing out.
        if (p.GetNeighbour(i).kind == kInvasionImpassable) continue;
        const CProvince* next = GetProvince(p.GetNeighbourId(i));
        const CVQCountry* controller = next && !next->IsWater() ? next->GetController() : nullptr;
        if (!controller) continue;
        if (controller != m_country && m_country->GetRelation(controller->GetIndex()).war) {
            v -= static_cast<float>(e) * prefs.adjacentenemy * 20.0f;
            if (next->HasBuilding(kBuildingTypeAirBase))
                v -= next->GetBuilding(kBuildingTypeAirBase).currentSize * prefs.air_base * 20.0f;
            if (next->hasNavalBase) v -= next->GetBuilding(kBuildingTypeNavalBase).currentSize * prefs.naval_base * 20.0f;
        } else if (controller == m_country || m_country->GetRelation(controller->GetIndex()).allied) {
            // Land next to our own or an ally's is reached by land, not by sea.
            return false;
        }
    }
    return true;
}

// Scores each free naval base within the staging distance and keeps the best, the first one found
// winning a tie. Null means no port qualified, and PlanInvasion then gives up for this pass.
CProvince* CAIKing::ChooseStagingProvince(const CProvince& target, const std::vector<CVQUnit*>& force,
                                          const CVQOwnerArea* homeArea, const CVQInvasionPrefs& prefs) const {
    const int own = GetCountryId();
    float best = kNoScore;
    CProvince* staging = nullptr;
    const int targetSea = CAITransportMinister::FindAdjacentSeaZone(target.GetIndex());
    ForEachStagingArea([&](CVQOwnerArea& area, bool) {
        const bool bordersEnemy = area.BordersEnemy();
        for (CProvince* c : LiveEntries(area.GetProvinces())) {
            if (!c->IsCoastal() || !c->hasNavalBase || m_transportMinister->IsStagingProvince(c->GetIndex())) continue;
            if (ProvinceDistance(c->GetIndex(), target.GetIndex()) > prefs.max_staging_distance) continue;
            const int sea = CAITransportMinister::FindAdjacentSeaZone(c->GetIndex());
            // Both seas are confirmed to exist as water here, so the two pointers fetched next can
            // be used without a null check.
            if (sea < 1 || !IsWaterProvince(sea) || !IsWaterProvince(targetSea)) continue;
            const CProvince* from = GetProvince(sea);
            const CProvince* to = GetProvince(targetSea);
            // The passage must be open in both directions, from the port's sea to the target's and
            // back.
            if (!from->CanSailBetweenRegions(own, targetSea) || !to->CanSailBetweenRegions(own, sea)) continue;
            float w = c->seaIndex >= 0 && target.seaIndex >= 0 ? -GetNavalDistance(c->seaIndex, target.seaIndex) : 0.0f;
            for (const CVQUnit* army : force) {
                const CProvince* at = army->GetProvince();
                // Troops already in place pull the choice towards them: an army of three divisions
                // adds 6 to the port it stands in and 3 to other ports of the same area.
                if (at == c)
                    w += 2.0f * static_cast<float>(DivisionsOf(*army));
                else if (at && at->GetArea() == &area)
                    w += static_cast<float>(DivisionsOf(*army));
            }
            if (&area == homeArea) w += 3.0f;
            if (std::find(prefs.staging_province.begin(), prefs.staging_province.end(), c->GetIndex()) !=
                prefs.staging_province.end())
                w += 7.0f;
            // Twenty points off outweighs the home and listed-port bonuses together (3 + 7), so a
            // port in an area bordering the enemy needs a clear lead in distance or troops.
            if (bordersEnemy) w -= 20.0f;
            if (area.GetProvinceCount() == 1) w -= 4.0f;
            if (w > best) {
                best = w;
                staging = c;
            }
        }
    });
    return staging;
}
