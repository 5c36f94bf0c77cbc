// The garrison minister's judgements: how much an army weighs as a garrison, how threatening
// each foreign neighbour is, what each own province is worth guarding, and whether the country
// stands ready for a war. Only the province rating writes, into the province it rates.
#include "ai/operations/GarrisonMinister.h"

#include "ai/AIKing.h"
#include "ai/Preferences.h"
#include "ai/operations/Front.h"
#include "ai/operations/ListWalks.h"
#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "military/Unit.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>

namespace {

// The kind of a neighbour link that the neighbour walks of this file skip. DistributeGarrisons
// compares with a plain 4 for the same test, so the two values have to change together.
constexpr int kImpassable = 4;
constexpr float kRatedInfrastructure = 0.1f;

// Type weights of the garrison strength: infantry 0 .. militia 11, any other type 1.
constexpr float kGarrisonTypeWeights[] = {40.0f, 50.0f, 100.0f, 100.0f, 100.0f, 100.0f,
                                          70.0f, 80.0f, 60.0f, 1.0f,   90.0f,  30.0f};

float GarrisonTypeWeight(int type) {
    return type >= 0 && type < static_cast<int>(std::size(kGarrisonTypeWeights)) ? kGarrisonTypeWeights[type] : 1.0f;
}

// Climates and the terrain divisor's weights.
enum EGarrisonClimate : int { kArctic = 1, kSubarctic = 2, kMediterranean = 5, kSubtropical = 6, kTropical = 7, kArid = 8 };

// Two countries that both stand outside an alliance compare equal here, so RateNeighborCountry
// sets no unstable border threat between them.
bool SameAlliance(const CVQCountry& a, const CVQCountry& b) { return a.alliance == b.alliance; }

float Infrastructure(const CProvince& province) {
    return province.GetBuilding(kBuildingTypeInfrastructure).currentSize;
}

// What the province's climate, weather and desert or jungle terrain add to the divisor.
float TerrainBurden(const CProvince& province) {
    // The parts add up and the caller divides by one plus the sum. Arid desert gives 1.0 + 1.5 =
    // 2.5, so a value of 70 falls to 20. A frozen arctic province outside desert and jungle gives
    // 3.5 + 0.5 + 0.05 = 4.05.
    float u = 0.0f;
    if (province.weather == kWeatherFrozen) {
        if (province.climate == kArctic) u += 3.5f;
        if (province.climate == kSubarctic) u += 2.0f;
    }
    switch (province.climate) {
        case kArctic: u += 0.5f; break;
        case kSubarctic: u += 0.25f; break;
        case kSubtropical:
        case kTropical: u += 0.5f; break;
        case kArid: u += 1.0f; break;
        default: break;
    }
    if (province.terrain == kTerrainDesert) {
        switch (province.climate) {
            case kMediterranean: u += 0.62f; break;
            case kSubtropical: u += 0.75f; break;
            case kTropical: u += 1.0f; break;
            case kArid: u += 1.5f; break;
            default: u += 0.5f; break;
        }
    }
    if (province.terrain == kTerrainJungle) {
        u += 0.1f;
        if (province.weather == kWeatherRaining) u += 0.02f;
        if (province.weather == kWeatherStorm) u += 0.1f;
    }
    if (province.weather == kWeatherFrozen) u += 0.05f;
    if (province.weather == kWeatherSnowing) u += 0.1f;
    if (province.weather == kWeatherBlizzard) u += 0.5f;
    return u;
}

// A passable neighbour of the province is owned by the country.
bool BordersOwner(const CProvince& province, const CVQCountry& owner) {
    // The owner counts here, not the controller, so a province of the owner that somebody else
    // occupies still makes a border.
    for (int i = 0; i < province.GetNeighbourCount(); ++i) {
        const CProvince* next = GetProvince(province.GetNeighbourId(i));
        if (province.GetNeighbour(i).kind != kImpassable && next && next->GetOwner() == &owner) return true;
    }
    return false;
}

// A king's front whose first area is the province's area lists the province.
bool IsListedByFrontOfItsArea(CAIKing& king, const CProvince& province) {
    for (CFront* front : king.GetFronts())
        if (front && front->GetFirstArea() == province.GetArea() && front->FindProvince(province.GetIndex()))
            return true;
    return false;
}

}  // namespace

bool IsFightingAWar(const CVQCountry& country) {
    // Country 0 and ids from kRebelCountry upwards are left out, so a struggle with rebels alone
    // does not count as a war.
    for (int id = 1; id < kRebelCountry; ++id)
        if (id != country.GetIndex() && g_countries[id] && country.IsAtWarWith(id)) return true;
    return false;
}

// Sums build cost times type weight over the divisions, then scales the sum by how well the army
// suits its area. A null unit, or one that stands in no province, weighs 0. NotifyTick sorts by
// this value, and the surplus and gathering choices compare armies by it.
float CAIGarrisonMinister::GetGarrisonStrength(const CVQUnit* unit) const {
    if (!unit || unit->GetLocation() <= 0 || !unit->GetProvince()) return 0.0f;
    float sum = 0.0f;
    for (const auto& division : unit->m_divisions) {
        if (!division) continue;
        // The refresh comes before the division's figures are read, so the sum does not rest on
        // stale stats.
        division->RefreshStats();
        float cost = division->m_buildDays * division->m_dailyCost;
        if (division->GetKind() == kUnitLand) cost /= 1.0f + division->m_softness;
        // Strength counts double and the loss still pending is taken off once: strength 1 with a
        // pending loss of 0.5 gives a factor of 1.5.
        cost *= 2.0f * division->m_strength - division->m_pendingStrengthLoss;
        sum += cost * GarrisonTypeWeight(division->m_type);
    }
    const CVQOwnerArea* area = unit->GetProvince()->GetArea();
    const bool enemyBorder = area && area->BordersEnemy();
    // A garrison division belongs where no enemy is near; field armies where one is.
    const bool garrison = unit->IsArmy() && unit->HasGarrisonDivision();
    // The two flags are equal when a garrison army stands beside an enemy or a field army stands
    // away from one, and then the army weighs a hundredth: 5000 becomes 50. Such misplaced armies
    // rank weakest and so leave their area first.
    return garrison == enemyBorder ? sum / 100.0f : sum;
}

// Builds the table that RateGarrisonProvince reads, with one entry per foreign owner. It has to
// run before a round of ratings, because it also sets the consultation counters back to 0.
void CAIGarrisonMinister::BuildNeighborInfo() {
    m_neighbors.clear();
    if (!m_country) return;
    const int own = m_country->GetIndex();
    for (int id : m_country->ownedprovinces) {
        const CProvince* province = GetProvince(id);
        if (!province) continue;
        for (int i = 0; i < province->GetNeighbourCount(); ++i) {
            if (province->GetNeighbour(i).kind == kImpassable) continue;
            const CProvince* next = GetProvince(province->GetNeighbourId(i));
            const CVQCountry* owner = next ? next->GetOwner() : nullptr;
            if (!owner || owner->GetIndex() == own) continue;
            auto it = std::find_if(m_neighbors.begin(), m_neighbors.end(),
                                   [&](const CNeighborInfo& n) { return n.country == owner->GetIndex(); });
            // Contacts count pairs of touching provinces, not foreign provinces: two own provinces
            // beside the same foreign one make two contacts. The threat is rated once, when the
            // first contact creates the entry.
            if (it != m_neighbors.end())
                ++it->contacts;
            else
                m_neighbors.push_back({owner->GetIndex(), RateNeighborCountry(owner->GetIndex()), 1, 0});
        }
    }
}

// The threats do not add up; the highest that applies wins. With 20 for an opposing alliance, 30
// for a human border and a priority of 25 the result is 30.
float CAIGarrisonMinister::RateNeighborCountry(int country) const {
    const CVQCountry* other = ::GetCountry(country);
    if (!other || !m_country || other == m_country) return 0.0f;
    const CVQGarrisonPrefs& prefs = Prefs();
    float threat = 0.0f;
    if (other->alliance && other->alliance != m_country->alliance) threat = static_cast<float>(prefs.opposing_alliance);
    if (IsFightingAWar(*other) && !SameAlliance(*other, *m_country))
        threat = std::max(threat, static_cast<float>(prefs.unstable_border));
    // The claim threat needs a claim flag between countries, which the game does not keep.
    if (IsHumanCountry(country) && (!m_country->alliance || other->alliance != m_country->alliance))
        threat = std::max(threat, static_cast<float>(prefs.human_border));
    const int priority = FindCountryValue(prefs.country_priorities, country);
    if (priority > 0) threat = std::max(threat, static_cast<float>(priority));
    // A negative priority overrides all that was found above. The province rating skips entries
    // whose threat is not above 0, so such a neighbour adds no weight to the border.
    if (priority < 0) threat = -1.0f;
    return threat;
}

// For rating a single province. DistributeGarrisons works out the war state once and passes it to
// the other overload, which saves a walk over the countries for each province.
float CAIGarrisonMinister::RateGarrisonProvince(CProvince* province) {
    return m_country ? RateGarrisonProvince(province, IsFightingAWar(*m_country)) : 0.0f;
}

// Collects a base value, adds what the neighbours call for, then applies the rules that can cut it
// down. Each call advances the consultation counters in m_neighbors, so rating the same province
// twice can give two results.
float CAIGarrisonMinister::RateGarrisonProvince(CProvince* province, bool atWar) {
    if (!province || !m_country || !m_king) return 0.0f;
    bool passable = false;
    for (int i = 0; i < province->GetNeighbourCount(); ++i)
        if (province->GetNeighbour(i).kind != kImpassable) passable = true;
    // A province with no passable neighbour leaves before the writes at the end, so its stored
    // value and flags stay as they were.
    if (!passable) return 0.0f;
    const CVQGarrisonPrefs& prefs = Prefs();
    const int own = m_country->GetIndex();
    const bool frontProvince = atWar && IsListedByFrontOfItsArea(*m_king, *province);
    const CProvince* capital = GetProvince(CapitalProvince());
    const bool inCapitalArea = capital && capital->GetArea() && capital->GetArea() == province->GetArea();

    int32_t flags = 0;
    float base = 0.0f;
    if (province->GetIndex() == CapitalProvince()) {
        flags = kGarrisonCapital;
        base = static_cast<float>(prefs.capital);
    }
    bool unwanted = false;
    // The first entry for the province decides, since the loop stops there. A value of 0 or more
    // is added and sets the listed flag; a negative one marks the province as unwanted and adds
    // nothing.
    for (const QAVProvinceValue& entry : prefs.province_priorities)
        if (entry.id == province->GetIndex()) {
            if (entry.value >= 0) {
                flags |= kGarrisonListed;
                base += static_cast<float>(entry.value);
            } else {
                unwanted = true;
            }
            break;
        }
    const float revolt = province->revoltRisk * prefs.revolt_risk_mult;
    if (revolt > 0.0f) flags |= kGarrisonRevoltRisk;
    // With 10 points, a multiplier of 0.5, a capital worth 50 and a revolt part of 6 the value
    // starts at 5 + 50 + 6 = 61.
    float value = static_cast<float>(province->GetPoints()) * prefs.key_point_prio_mult + base + revolt;
    if (province->beachFrame != 0 && (inCapitalArea || prefs.defend_overseas_beaches)) {
        flags |= kGarrisonBeach;
        value += static_cast<float>(prefs.beach);
    }
    if (const CVQCombatList* battles = province->GetCombatList())
        for (auto* node = battles->GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->GetType() == kBattleLand) {
                // Added once for each land battle still in the list, so two battles add 400.
                value += 200.0f;
                flags |= kGarrisonBattle;
            }

    bool nextToFront = false, warTarget = false;
    int weight = 0;
    for (int i = 0; i < province->GetNeighbourCount(); ++i) {
        if (province->GetNeighbour(i).kind == kImpassable) continue;
        const CProvince* next = GetProvince(province->GetNeighbourId(i));
        if (!next) continue;
        // One listing neighbour is enough: the fronts' lists are walked only until it is found.
        if (!nextToFront && IsListedByFrontOfItsArea(*m_king, *next)) nextToFront = true;
        const CVQCountry* controller = next->GetController();
        // Land held by the country itself, by an ally or by a country whose overlord it is needs
        // no watch and sets no border flag.
        if (!controller || controller == m_country || m_country->GetRelation(controller->GetIndex()).allied ||
            controller->overlord == own)
            continue;
        flags |= kGarrisonForeignBorder;
        if (m_king->IsWarPreparationTarget(controller->GetIndex())) {
            flags |= kGarrisonWarTargetBorder;
            warTarget = true;
        }
        for (CNeighborInfo& entry : m_neighbors) {
            if (entry.country != controller->GetIndex() || entry.threat <= 0.0f) continue;
            ++entry.consultations;
            // Every third consultation of an entry with a threat below 50 leaves the contacts out.
            // With threat 20 and 15 contacts the first two give 2 * 15 + 20 = 50 and the third
            // gives 40, so long borders do not weigh the same on all provinces.
            const int w = entry.consultations % 3 == 0 && entry.threat < 50.0f
                              ? GarrisonCount(2.0f * entry.threat)
                              : GarrisonCount(2.0f * static_cast<float>(entry.contacts) + entry.threat);
            // The heaviest neighbour counts, not the sum of them.
            weight = std::max(weight, w);
            break;
        }
    }
    if (frontProvince && inCapitalArea) {
        // Drops all that was gathered so far, battles included. The reserves for lying next to a
        // front can still be added below.
        value = 0.0f;
    } else {
        // The border weight counts only where it exceeds the value: 50 on top of 30 gives 80,
        // while a value of 60 stays 60.
        if (static_cast<float>(weight) > value) value += static_cast<float>(weight);
        if (warTarget) {
            flags |= kGarrisonWarTargetBorder;
            value += static_cast<float>(prefs.war_target);
        }
    }
    if (nextToFront) {
        flags |= kGarrisonNextToFront;
        value += static_cast<float>(prefs.reserves);
    }
    // These cuts follow the additions, so they cancel those as well. Bordering a war target lifts
    // the unwanted mark but not the infrastructure limit.
    if ((unwanted && !warTarget) || Infrastructure(*province) <= kRatedInfrastructure) value = 0.0f;
    if (province->IsLand() && !atWar && !warTarget) value /= 1.0f + TerrainBurden(*province);
    // The ignore list has the last word, over war targets and the capital too.
    if (std::find(prefs.ignore.begin(), prefs.ignore.end(), province->GetIndex()) != prefs.ignore.end()) value = 0.0f;
    // The flags stay as gathered even where the value was cut to 0, and ScorePlacement reads them
    // for the source as well as the target of a move.
    province->garrisonValue = value;
    province->garrisonFlags = flags;
    return value;
}

// Two tests have to pass: enough of the common border is occupied, and in each own land area the
// armies match what the target has next door.
bool CAIGarrisonMinister::IsReadyForWarWith(int country) const {
    if (!m_country || !m_king) return false;
    if (const auto [controller, notComputer] = m_country->GetMilitaryController();
        controller < kCountryCount && notComputer)
        return true;
    const CVQCountry* target = ::GetCountry(country);
    // A border province counts as held when its unit list is not empty, whatever the unit. Three
    // of four held gives 0.75 and passes; two of three does not.
    int border = 0, held = 0;
    for (int id : m_country->controlledprovinces) {
        const CProvince* province = GetProvince(id);
        if (!province || !target || !BordersOwner(*province, *target)) continue;
        ++border;
        if (!province->GetUnitList().IsEmpty()) ++held;
    }
    // Without a common border there is nothing to hold, and the early answer also keeps the
    // division below from dividing by 0. A country that is not found ends here too.
    if (border == 0) return true;
    if (static_cast<float>(held) / static_cast<float>(border) < 0.75f) return false;
    const int own = m_country->GetIndex();
    for (CVQLandArea* area : LiveEntries(m_country->landAreas)) {
        int divisions = 0;
        for (CProvince* province : LiveEntries(area->GetProvinces()))
            ForEachLiveEntry(province->GetUnitList(), [&](CVQUnit* unit) {
                // Counts armies by owner, so foreign armies standing in the area do not help.
                if (unit->IsArmy() && unit->m_owner == own) divisions += DivisionsOf(*unit);
            });
        int threat = 0;
        for (auto* node = area->GetNeighbors().GetHeadNode(); node; node = node->next) {
            CVQOwnerArea* next = node->removed || !node->value ? nullptr : node->value->area;
            if (next && next->kind == kOwnerAreaLand && next->GetOwner() == target)
                threat += m_king->CountWarTargetDivisions(next);
        }
        // One area that falls short is enough to refuse. Equal numbers pass, and so does an area
        // with no neighbour owned by the target, whose threat is 0.
        if (divisions < threat) return false;
    }
    return true;
}
