// The garrison minister's pass: each own land area's need and lack, the surplus armies it lets
// go, their march, redeployment or sea passage to the areas that lack most, help shipped to an
// allied area, and anti-partisan duty for the armies that stay. Host or single player only.
#include "ai/operations/GarrisonMinister.h"

#include "ai/AIKing.h"
#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "ai/operations/Front.h"
#include "ai/operations/ListWalks.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "world/AreaGraph.h"
#include "world/Areas.h"
#include "world/Building.h"
#include "world/Path.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMissionAntiPartisan = 7;
// The same limit as kRatedInfrastructure in GarrisonAssessments.cpp. The rating gives 0 at or
// below it and PlaceInsideArea skips such provinces as targets; if the two differed, a province
// could hold a share of the total and yet get no armies.
constexpr float kGarrisonRatedInfrastructure = 0.1f;
// Strength weights of the division picked to leave an army first: armour types 2-5 first.
constexpr float kGatherTypeWeights[] = {60.0f, 70.0f, 100.0f, 100.0f, 100.0f, 100.0f,
                                        85.0f, 90.0f, 80.0f, 1.0f,   95.0f,  30.0f};

float GatherTypeWeight(int type) {
    return type >= 0 && type < static_cast<int>(std::size(kGatherTypeWeights)) ? kGatherTypeWeights[type] : 1.0f;
}

float GarrisonInfrastructure(const CProvince& province) { return province.GetBuilding(kBuildingTypeInfrastructure).currentSize; }

bool IsIdleGarrison(const CVQUnit& unit) { return !unit.HasPath() && !unit.IsInCombat() && !unit.m_retreating; }

// A null area matches no unit, and a unit outside any province lies in no area.
bool InArea(const CVQUnit& unit, const CVQOwnerArea* area) {
    const CProvince* province = unit.GetProvince();
    return area && province && province->GetArea() == area;
}

// The first part of the military controller names a country only below kCountryCount; other values
// mean that nobody else is in command.
bool UnderForeignControl(const CVQCountry& country) { return country.GetMilitaryController().first < kCountryCount; }

// The provinces of the land mass the province lies on. A world made without land masses (the
// map loader always makes them) counts the province's area instead.
int LandMassSize(const CProvince& province) {
    // A negative id turns into a huge unsigned number and fails the bound test below, so one
    // comparison covers both ends. The same holds for the land mass number.
    const auto id = static_cast<size_t>(province.GetIndex());
    if (id < g_landmassOfProvince.size()) {
        const auto mass = static_cast<size_t>(g_landmassOfProvince[id]);
        if (mass > 0 && mass < g_landmassProvinces.size() && !g_landmassProvinces[mass].empty())
            return static_cast<int>(g_landmassProvinces[mass].size());
    }
    return province.GetArea() ? province.GetArea()->GetProvinceCount() : 0;
}

}  // namespace

namespace {

// Lies well inside the range of int, so the casts below are defined for infinities and huge
// products too.
constexpr double kCountBound = 1.0e6;

// NaN counts as nothing; an overflowed weight counts as the most (or least) a count can be.
double Bounded(double value) { return std::isnan(value) ? 0.0 : std::clamp(value, -kCountBound, kCountBound); }

}  // namespace

// Cuts towards 0, so a rating of 0.9 counts as 0 and DistributeGarrisons leaves the province out.
int GarrisonCount(double value) { return static_cast<int>(std::trunc(Bounded(value))); }

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int GarrisonRound(double value) { return static_cast<int>(std::nearbyint(Bounded(value))); }

CAIGarrisonMinister::~CAIGarrisonMinister() {
    m_neighbors.clear();
    m_armies.RemoveAll();
    m_fleets.RemoveAll();
    m_airUnits.RemoveAll();
}

// Hands out a reference into the country's own preferences, or into one shared set of defaults
// when there is none. It must not be kept beyond the life of the country's ai object.
const CVQGarrisonPrefs& CAIGarrisonMinister::Prefs() const {
    static const CVQGarrisonPrefs kDefaults;
    return m_country && m_country->ai ? m_country->ai->garrison : kDefaults;
}

// The fallback is returned without a look at who controls it, which is why DistributeGarrisons
// tests the controller again before it relies on the capital.
int CAIGarrisonMinister::CapitalProvince() const {
    if (!m_country) return 0;
    const CProvince* capital = GetProvince(m_country->capital);
    return capital && capital->GetController() == m_country ? m_country->capital : m_country->capitalFallback;
}

// Sets off the chain of ticks; from then on NotifyTick books its own successor.
void CAIGarrisonMinister::Start() {
    m_startDate = GetCurrentDate();
    m_active = true;
    m_priority = 100.0f;
    ScheduleTickInDays(1, 0);
}

bool CAIGarrisonMinister::ReceiveArmy(CVQUnit* unit) {
    if (!unit || unit->HasLockedDivision()) return false;
    // Units handed over as a loaded game starts keep the orders the save holds.
    const bool resuming = GetKing() && GetKing()->IsResuming();
    if (!resuming && unit->m_mission && unit->m_mission->m_type != kMissionNone)
        unit->GetMission().SendCancelMission(*unit);
    // Stopped by an order to its own province, so every machine stops it alike.
    if (!resuming && unit->HasPath() && !unit->IsInCombat() && !unit->m_retreating)
        CVQEvent::ProcessRequestNow(MakeMoveOrder(*unit, unit->GetLocation(), true));
    // The orders above run at once and may end the unit, so it is checked again before it is taken
    // over.
    if (!CVQUnit::IsLiveUnit(unit)) return false;
    TakeUnit(unit);
    return true;
}

// Clears the mission with an order, so the next holder does not inherit it, and takes the army off
// the list. The list entry goes even while a loaded game resumes.
void CAIGarrisonMinister::ReleaseArmy(CVQUnit* unit) {
    if (!unit) return;
    // A unit let go as a loaded game starts keeps the orders the save holds, as one taken does.
    const bool resuming = GetKing() && GetKing()->IsResuming();
    if (!resuming && unit->m_mission && unit->m_mission->m_type != kMissionNone)
        unit->GetMission().SendSetMission(*unit, kMissionNone, unit->GetLocation(), 1, 1.0f, true, true, false,
                                          GetCurrentDate(), CGameDate());
    m_armies.Remove(unit);
}

// Air units and fleets are taken with their orders untouched, unlike armies, whose mission and
// march are stopped first.
bool CAIGarrisonMinister::ReceiveAir(CVQUnit* unit) {
    if (!unit) return false;
    TakeUnit(unit);
    return true;
}

bool CAIGarrisonMinister::ReceiveFleet(CVQUnit* unit) {
    if (!unit) return false;
    TakeUnit(unit);
    return true;
}

void CAIGarrisonMinister::NotifyTick(int) {
    // The return comes before the next tick is booked, so the chain ends on a machine without
    // authority. Below, an inactive minister or one under foreign control skips the work but still
    // books its tick and can resume later.
    if (!IsAuthoritative()) return;
    AITrace(" tick for 'garrison' in %s.\n", GetCountryId());
    if (IsActive() && m_country && !UnderForeignControl(*m_country) && !IsPassiveTutorial()) {
        // Weakest first, so the strongest armies are picked last.
        std::vector<std::pair<int, CVQUnit*>> rated;
        // The strength is worked out once per army and kept as the sort key, because each call
        // refreshes every division.
        for (CVQUnit* army : LiveEntries(m_armies))
            rated.emplace_back(GarrisonCount(GetGarrisonStrength(army)), army);
        std::stable_sort(rated.begin(), rated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        m_armies.RemoveAll();
        // Walking the descending order backwards gives an ascending list. Equal strengths come out
        // reversed: A 50, B 20, C 50 sorts to A, C, B and is stored as B, C, A.
        for (auto it = rated.rbegin(); it != rated.rend(); ++it) m_armies.AddTail(it->second);
        DistributeGarrisons();
        // Has to follow the distribution: armies that were just sent off have a path by now and
        // are passed over, so duty goes to those that stay.
        OrderAntiPartisanDuty();
    }
    // A draw that is not negative gives one or two days.
    ScheduleTickInDays(AIRand() % 2 + 1, 0);
    AITrace("_GarrisonAI::NotifyTick for _%s used _%d ticks.", GetCountryId(), 0);
}

void CAIGarrisonMinister::OrderAntiPartisanDuty() {
    for (CVQUnit* army : LiveEntries(m_armies)) {
        if (army->m_agent != this || army->HasPath() || army->GetLocation() <= 0 || army->m_deleted) continue;
        const int here = army->GetLocation();
        // An army already on this duty in this province gets no new order, which avoids sending
        // the same mission again at each tick.
        if (army->m_mission && army->m_mission->m_type == kMissionAntiPartisan && army->m_mission->m_target == here)
            continue;
        army->GetMission().SendSetMission(*army, kMissionAntiPartisan, here, 1, 1.0f, true, true, false,
                                          GetCurrentDate(), CGameDate());
        // Should the mission have set the army in motion, a move order to its own province stops
        // it again.
        if (CVQUnit::IsLiveUnit(army) && army->HasPath())
            CVQEvent::ProcessRequestNow(MakeMoveOrder(*army, here, true));
    }
}

CVQUnit* CreateHeldArmy(CAIAgent& holder, int province, int originalOwner) {
    CVQAI* country = holder.GetCountry();
    if (!country) return nullptr;
    // The identity is drawn before the order goes out, because it is the only handle by which the
    // new army can be found afterwards. This relies on the order having run by the time of the
    // search.
    const CVQID id = CVQCountry::DrawIdentity();
    country->PostCreateArmy(province, id, CVQID(), "");
    CVQUnit* army = CVQUnit::Find(id);
    // The holder must accept the army, otherwise the caller gets null and must carry on without
    // it.
    if (!army || !holder.ReceiveArmy(army)) return nullptr;
    // The original owner is recorded only when it differs from the creating country, as when
    // divisions are split from an army that another country controls.
    if (originalOwner != country->GetIndex()) {
        CVQUnitControlEventData record;
        record.header = CommandHeader(_CVQEVT_SET_ORIGINAL_OWNER_, id);
        record.unit = id;
        record.country = originalOwner;
        CVQCountry::PostCommand(std::make_unique<CVQUnitControlEvent>(std::move(record)),
                                CVQCountry::EPosting::kBroadcastNow);
    }
    return army;
}

CVQUnit* CAIGarrisonMinister::CreateArmy(int province, int originalOwner) {
    return CreateHeldArmy(*this, province, originalOwner);
}

// The given army keeps its first divisions and the new one gets the rest from the end: 5 divisions
// with keep 2 leave 2 and 3. At least one always stays. Null means that there was nothing to split
// or no army could be made.
CVQUnit* CAIGarrisonMinister::SplitOff(CVQUnit* army, int keep) {
    if (!army || !m_country || static_cast<int>(army->m_divisions.size()) <= std::max(keep, 1)) return nullptr;
    CVQUnit* split = CreateArmy(army->GetLocation(), army->GetControllingCountryId());
    if (!split) return nullptr;
    while (static_cast<int>(army->m_divisions.size()) > std::max(keep, 1)) {
        const size_t before = army->m_divisions.size();
        m_country->PostAddDivisionToUnit(split, army->GetLastDivision());
        // The loop ends by the army shrinking, so without this exit a refused transfer would
        // repeat forever.
        if (army->m_divisions.size() == before) break;  // the transfer did not run
    }
    return split;
}

// Picks the strongest armies in the province's area until the number is reached, and splits the
// last one if it is too large. It may return fewer divisions than asked. Armies put in the out
// list are not released here.
void CAIGarrisonMinister::GatherDivisionsNear(int divisions, int province, CVQUnitList& out) {
    const CProvince* near = GetProvince(province);
    const CVQOwnerArea* area = near ? near->GetArea() : nullptr;
    if (!area || !m_country) return;
    std::vector<CVQUnit*> taken;
    while (divisions > 0) {
        CVQUnit* best = nullptr;
        // The small starting value shuts out armies with a strength of 0.
        float bestStrength = 0.0001f;
        for (CVQUnit* army : LiveEntries(m_armies)) {
            if (!InArea(*army, area) || std::find(taken.begin(), taken.end(), army) != taken.end()) continue;
            const float strength = GetGarrisonStrength(army);
            if (strength >= bestStrength && (!best || strength > bestStrength)) {
                best = army;
                bestStrength = strength;
            }
        }
        if (!best) return;
        taken.push_back(best);
        // Only an army under the country's own control is split. Another goes whole, even if that
        // is more than was asked, and the negative remainder ends the loop.
        if (divisions < DivisionsOf(*best) && best->GetControllingCountry() == m_country) {
            CVQUnit* split = CreateArmy(best->GetLocation(), m_country->GetIndex());
            if (!split) return;
            taken.push_back(split);
            // Moves the heaviest divisions by type weight times strength, one at a time. Asked for
            // 2 from an army of 5, the two heaviest go and three stay; one division is always left
            // behind.
            for (; divisions > 0 && best->m_divisions.size() > 1; --divisions) {
                CDivision* strongest = nullptr;
                float weight = -1.0f;
                for (const auto& division : best->m_divisions)
                    if (GatherTypeWeight(division->m_type) * division->m_strength > weight) {
                        weight = GatherTypeWeight(division->m_type) * division->m_strength;
                        strongest = division.get();
                    }
                const size_t before = best->m_divisions.size();
                m_country->PostAddDivisionToUnit(split, strongest);
                if (best->m_divisions.size() == before) break;
            }
            out.AddTail(split);
            return;
        }
        out.AddTail(best);
        divisions -= DivisionsOf(*best);
    }
}

// Works in two walks over the land areas. The first finds fronts and war targets, because the
// needs of quiet areas depend on them. The second sets each area's need and lack, places armies
// inside the area and picks out the surplus, which is shared among the areas only after all lacks
// are known.
void CAIGarrisonMinister::DistributeGarrisons() {
    if (!m_country || !m_king) return;
    const CVQGarrisonPrefs& prefs = Prefs();
    const CVQPreferences* all = m_country->ai.get();
    const int own = m_country->GetIndex();
    // Has to come before the first province rating below, which reads this table.
    BuildNeighborInfo();
    CVQOwnerArea* help = m_king->FindAlliedAreaToHelp();

    const CProvince* capital = GetProvince(CapitalProvince());
    const CVQOwnerArea* capitalArea = capital ? capital->GetArea() : nullptr;
    const bool atWar = IsFightingAWar(*m_country);

    // First walk: war targets beside, front areas, and whether the only front is at home.
    bool warTargetNear = false, capitalOnly = true;
    std::vector<CVQLandArea*> frontAreas;
    for (CVQLandArea* area : LiveEntries(m_country->landAreas)) {
        for (auto* node = area->GetNeighbors().GetHeadNode(); node; node = node->next) {
            const CVQOwnerArea* next = node->removed || !node->value ? nullptr : node->value->area;
            if (next && next->GetOwner() && m_king->IsWarPreparationTarget(next->GetOwner()->GetIndex()))
                warTargetNear = true;
        }
        if (area->BordersEnemy()) {
            frontAreas.push_back(area);
            if (area != capitalArea) capitalOnly = false;
        }
    }
    auto isFrontArea = [&](const CVQLandArea* area) {
        return std::find(frontAreas.begin(), frontAreas.end(), area) != frontAreas.end();
    };

    std::vector<SAreaLack> lacks;  // highest lack first
    std::vector<CVQUnit*> surplus;
    int capitalDivisions = 0;
    for (CVQLandArea* area : LiveEntries(m_country->landAreas)) {
        if (area->IsEmpty()) continue;
        // Divisions held here, coming here by sea, or waiting in the pool to be placed here.
        int divisions = 0;
        std::vector<CVQUnit*> areaArmies;
        // The agent test matters because an army may have passed to another holder while it is
        // still in this list.
        for (CVQUnit* army : LiveEntries(m_armies))
            if (army->m_agent == this && army->m_owner == own && InArea(*army, area)) {
                areaArmies.push_back(army);
                divisions += DivisionsOf(*army);
            }
        int poolDivisions = 0;
        for (const auto& division : m_country->divisions) {
            const CProvince* place = division ? GetProvince(division->m_deploymentProvince) : nullptr;
            if (place && place->GetArea() == area) ++poolDivisions;
        }
        const int armyDivisions = divisions;
        divisions += poolDivisions;
        if (CAITransportMinister* transport = m_king->GetTransportMinister())
            for (CVQUnit* army : LiveEntries(*transport->GetArmyList())) {
                const CProvince* target = GetProvince(army->m_invasionTarget);
                if (target && target->GetArea() == area) divisions += DivisionsOf(*army);
            }

        // Comes before the divisions per province are counted. It may add armies to areaArmies but
        // only regroups divisions within the area, so the sum above stays right.
        SplitMixedArmies(areaArmies);

        // Rated provinces, highest first; never more than there are divisions to place.
        std::vector<CProvince*> rated;
        // Starts a little above 0 because PlaceInsideArea divides by it to get each province's
        // share.
        float total = 0.001f;
        for (CProvince* province : LiveEntries(area->GetProvinces())) {
            if (province->GetController() != m_country) continue;
            const float value = RateGarrisonProvince(province, atWar);
            province->garrisonDivisions = 0;
            if (GarrisonCount(value) <= 0) continue;
            // Armies on the march or in retreat are left out, since they will not be standing
            // here.
            for (CVQUnit* army : areaArmies)
                if (army->GetLocation() == province->GetIndex() && !army->m_retreating && !army->HasPath())
                    province->garrisonDivisions += DivisionsOf(*army);
            auto at = rated.begin();
            // Higher values come first, and among equal values the province that already holds
            // more divisions. The trimming below takes from the end, so it drops the emptier of
            // two equals and avoids needless marches.
            while (at != rated.end() && ((*at)->garrisonValue > value ||
                                         ((*at)->garrisonValue == value &&
                                          (*at)->garrisonDivisions < province->garrisonDivisions)))
                ++at;
            rated.insert(at, province);
            total += value;
        }
        // With 5 rated provinces and 3 divisions the two lowest go. Their values leave the total
        // too, so the shares of the rest still add up to about 1.
        while (static_cast<int>(rated.size()) > divisions) {
            total -= rated.back()->garrisonValue;
            rated.pop_back();
        }
        // Reached also when the area has no divisions, since the trimming then empties the list.
        // The first province with enough infrastructure serves as the gathering place, and its
        // stored value is overwritten with 10.
        if (rated.empty())
            for (CProvince* province : LiveEntries(area->GetProvinces()))
                if (GarrisonInfrastructure(*province) > kGarrisonRatedInfrastructure) {
                    province->garrisonValue = 10.0f;
                    total += 10.0f;
                    rated.push_back(province);
                    break;
                }

        int places = 0;
        bool national = false;
        for (CProvince* province : LiveEntries(area->GetProvinces())) {
            // Land owned by somebody else counts double. An own province below the infrastructure
            // limit counts nothing, so an area with 4 good own provinces and 3 foreign ones has 4
            // + 6 = 10 places.
            if (province->GetOwner() != m_country)
                places += 2;
            else if (GarrisonInfrastructure(*province) > kGarrisonRatedInfrastructure)
                places += 1;
            if (std::find(m_country->nationalprovinces.begin(), m_country->nationalprovinces.end(),
                          province->GetIndex()) != m_country->nationalprovinces.end())
                national = true;
        }
        const bool isCapitalArea = area == capitalArea;
        const bool isFront = !frontAreas.empty() && isFrontArea(area);
        // The national loss ratio is not kept, so only the capital decides the rear flag.
        const bool capitalLost = !capital || capital->GetController() != m_country || m_capitalWasEmpty;
        // While the capital is lost or was found without divisions in the previous pass, areas
        // count as rear and their need outside the capital's area drops to 0. Spared are areas
        // with a national province that are also the capital's area or a front.
        const bool rear = capitalLost && !(national && (isCapitalArea || isFront));

        int need;
        if (isCapitalArea) {
            // With 12 places and a multiplier of 0.5 the need is 6. A peace cap of 4 brings it
            // down to 4, but in war the cap does not apply.
            need = std::max(1, GarrisonRound(static_cast<float>(places) * prefs.home_multiplier));
            if (!atWar && need > prefs.home_peace_cap) need = prefs.home_peace_cap;
        } else {
            float m = prefs.overseas_multiplier;
            bool listed = false;
            // The first listed province that lies in the area sets the multiplier for the whole
            // area.
            for (const QAVProvinceFloat& entry : prefs.area_multiplier) {
                const CProvince* p = GetProvince(entry.id);
                if (p && p->GetArea() == area) {
                    m = entry.value;
                    listed = true;
                    break;
                }
            }
            // A front area takes its full number of places, even over a listed multiplier.
            if (isFront) m = 1.0f;
            CProvince* only = area->GetProvinceCount() == 1 ? area->GetFirstProvince() : nullptr;
            // Comes after the front rule and so overrides it: a lone island province of little
            // value is given up even beside an enemy, unless the preferences list its area.
            if (!listed && only && only->IsIsland() && all && all->evac_islands && CAIKing::ProvinceValue(only) < 40.0f)
                m = 0.0f;
            int n0 = GarrisonRound(static_cast<float>(places) * m);
            // Rounding must not leave an area bare that should have something: 2 places at 0.2
            // give 0.4, which rounds to 0 and becomes 1. A multiplier of 0.01 or less means none
            // on purpose.
            if (n0 < 1 && m > 0.01f) n0 = 1;
            need = rear ? 0 : n0;
            if (area->IsLandlocked() && area->BordersEnemy()) need = 0;
        }
        if (!frontAreas.empty() && need > 0 && !isFront) {
            const CProvince* first = area->GetFirstProvince();
            // The need is cut to a third for each front that can be reached, not just once: 18
            // with two such fronts goes to 6 and then 2, but never below 1. Quiet areas free their
            // armies this way while help can come overland.
            for (CVQLandArea* front : frontAreas) {
                if (front->IsEmpty() || (front->IsLandlocked() && front != capitalArea)) continue;
                const CProvince* other = front->GetFirstProvince();
                if (first && other && m_country->HasMilitaryAccessPath(first->GetIndex(), other->GetIndex()))
                    need = std::max(1, need / 3);
            }
        }
        if (need > 1 && !atWar && !frontAreas.empty() && !isFront) need = 1;

        // Positive when divisions are missing, negative when there are some to spare. The sign
        // decides below whether armies leave the area.
        int lack = need - divisions;
        bool warTargetArea = false;
        if (!frontAreas.empty() && !(rear && !isCapitalArea) && isFront &&
            !(area->IsLandlocked() && !isCapitalArea)) {
            // The fronts' divisions join the count only after the first lack was taken, so they do
            // not cover the garrison need. They do count against the enemy: need 6 with 4 held
            // lacks 2, and with 10 on the front and 9 enemies it becomes 18 - 14 = 4.
            for (CFront* front : m_king->GetFronts())
                if (front && front->GetFirstArea() == area) divisions += front->CountDivisions();
            int enemy = 0;
            bool enemyCapital = false;
            for (auto* node = area->GetNeighbors().GetHeadNode(); node; node = node->next) {
                CVQOwnerArea* next = node->removed || !node->value ? nullptr : node->value->area;
                const CVQCountry* owner = next && next->kind == kOwnerAreaLand ? next->GetOwner() : nullptr;
                if (!owner || !m_country->GetRelation(owner->GetIndex()).war) continue;
                if (next->IsOwnersCapitalArea()) enemyCapital = true;
                for (CProvince* province : LiveEntries(next->GetProvinces())) {
                    bool touches = false;
                    // Only enemy armies in provinces with a passable link to land the country
                    // controls are counted; those deeper in the area do not raise the lack.
                    for (int i = 0; i < province->GetNeighbourCount(); ++i) {
                        const CProvince* ours = GetProvince(province->GetNeighbourId(i));
                        if (province->GetNeighbour(i).kind != 4 && ours && ours->GetController() == m_country)
                            touches = true;
                    }
                    if (!touches) continue;
                    ForEachLiveEntry(province->GetUnitList(), [&](CVQUnit* unit) {
                        if (unit->IsArmy() && m_country->GetRelation(unit->m_owner).war) enemy += DivisionsOf(*unit);
                    });
                }
            }
            if (enemyCapital || isCapitalArea) {
                lack = std::max(lack, 2 * enemy - divisions);
                // Only addresses are compared, so the cast is harmless even when there is no
                // capital area. When the capital's area is not a front, the preferences scale the
                // lack.
                if (!isFrontArea(static_cast<const CVQLandArea*>(capitalArea)))
                    lack = GarrisonRound(static_cast<float>(lack) * prefs.war_zone_odds);
            } else {
                // With no capital at stake, the size of the land mass sets the measure instead of
                // the enemy's numbers: 10 provinces and 14 divisions give a lack of 6.
                int mass = 0;
                if (const CProvince* first = area->GetFirstProvince()) mass = LandMassSize(*first);
                lack = std::max(lack, 2 * mass - divisions);
            }
        }
        if (warTargetNear)
            for (auto* node = area->GetNeighbors().GetHeadNode(); node; node = node->next) {
                CVQOwnerArea* next = node->removed || !node->value ? nullptr : node->value->area;
                if (next && next->kind == kOwnerAreaLand && next->GetOwner() &&
                    m_king->IsWarPreparationTarget(next->GetOwner()->GetIndex())) {
                    // The first neighbouring area of a war target sets the floor for the lack, and
                    // further ones are not added.
                    lack = std::max(lack, m_king->CountWarTargetDivisions(next));
                    warTargetArea = true;
                    break;
                }
            }
        // Areas with no part in a war or its preparation give up half their need when an ally
        // wants help or a target is near. The lack is worked out anew from the halved need, so 5
        // needed and 4 held turns from a lack of 1 into a surplus of 2.
        if (!isFront && !warTargetArea && (help || warTargetNear)) {
            need /= 2;
            lack = need - divisions;
        }
        const CProvince* first = area->GetFirstProvince();
        AITrace("Garrison AI: %s: Area %s (%d); nAreaNeed = %d, nDivisions = %d, nAreaLack = %d", own,
                isCapitalArea ? "Home" : "", first ? first->GetIndex() : 0, need, divisions, lack);
        area->garrisonLack = lack;
        area->garrisonNeed = need;
        area->garrisonDivisions = divisions;
        if (isCapitalArea) capitalDivisions = divisions;
        // Inserting before the first smaller lack keeps the list falling, and areas with equal
        // lacks stay in the order they were walked.
        auto at = std::find_if(lacks.begin(), lacks.end(), [&](const SAreaLack& entry) { return entry.lack < lack; });
        lacks.insert(at, {area, lack});

        // Placement goes before the choice of surplus: armies it sets marching have a path and are
        // no longer idle, so the loop below cannot take them away again.
        PlaceInsideArea(rated, total, areaArmies, armyDivisions + poolDivisions, poolDivisions, surplus);

        // Surplus: the weakest armies beyond the need leave the area.
        while (lack < 0) {
            CVQUnit* weakest = nullptr;
            float weakestStrength = 0.0f;
            for (CVQUnit* army : areaArmies) {
                if (!CVQUnit::IsLiveUnit(army) || army->m_agent != this || !InArea(*army, area) ||
                    DivisionsOf(*army) == 0 || !IsIdleGarrison(*army) ||
                    std::find(surplus.begin(), surplus.end(), army) != surplus.end())
                    continue;
                const float strength = GetGarrisonStrength(army);
                if (!weakest || strength < weakestStrength) {
                    weakest = army;
                    weakestStrength = strength;
                }
            }
            if (!weakest) break;
            // The weakest army keeps just the surplus and the new army stays behind with the rest.
            // At a lack of -2 an army of 5 leaves with 2 and 3 remain. If no split can be made,
            // the whole army goes.
            if (DivisionsOf(*weakest) > -lack && DivisionsOf(*weakest) > 1) SplitOff(weakest, -lack);
            surplus.push_back(weakest);
            lack += DivisionsOf(*weakest);
        }
    }
    // Remembered for the next pass, where it makes areas count as rear.
    m_capitalWasEmpty = capitalArea && capitalDivisions < 1;
    RedistributeSurplus(lacks, surplus, capitalOnly, capitalArea, help);
}

namespace {

// Standing still in a province, in no battle or bombardment: an army that may swap divisions.
bool IsSettled(const CVQUnit& unit) {
    return unit.GetProvince() && !unit.IsInBombardment() && !unit.HasPath() && !unit.IsInCombat() && !unit.m_retreating;
}

constexpr int kMixedType = 31;
constexpr int kAllInfantryType = 0;
constexpr int kMotorizedType = 2;
constexpr int kMilitiaType = 11;

// The army of the province a division of the type may join: same commander and owner, settled,
// of that dominant type (an all-infantry army also takes motorized and militia divisions).
CVQUnit* FindArmyOfType(const CVQUnit& from, int type) {
    CVQUnit* found = nullptr;
    // The walk offers no early exit, so the test on found makes it keep the first match. The army
    // passed in must stand in a province, which the caller has checked through IsSettled.
    ForEachLiveEntry(from.GetProvince()->GetUnitList(), [&](CVQUnit* unit) {
        if (found || unit == &from || !unit->IsArmy() || unit->m_deleted || unit->m_owner != from.m_owner ||
            unit->GetControllingCountry() != from.GetControllingCountry() || unit->GetLocation() != from.GetLocation() ||
            !IsSettled(*unit) || unit->m_divisions.empty())
            return;
        const int dominant = unit->GetDominantDivisionType();
        if (dominant == type || (dominant == kAllInfantryType && (type == kMotorizedType || type == kMilitiaType)))
            found = unit;
    });
    return found;
}

}  // namespace

// Sorts armies without a dominant type into armies of one type. The first division sets the type
// that stays, and the others join a suitable army in the province or a new one. With types 0, 5, 5
// and 11 and no suitable army there, the two of type 5 share one new army and the 11 gets another.
void CAIGarrisonMinister::SplitMixedArmies(std::vector<CVQUnit*>& areaArmies) {
    // Works on a copy, because new armies are appended to areaArmies inside the loop.
    for (CVQUnit* army : std::vector<CVQUnit*>(areaArmies)) {
        if (!CVQUnit::IsLiveUnit(army) || !IsSettled(*army) || army->GetControllingCountry() != m_country ||
            army->m_divisions.size() < 2 || army->GetDominantDivisionType() != kMixedType)
            continue;
        const int reference = army->m_divisions.front()->m_type;
        // Moves are collected first and carried out after the walk, since a transfer shrinks the
        // division list that the index runs over.
        std::vector<std::pair<CVQUnit*, CDivision*>> moves;
        // Armies made in this walk, by the type they were made for: they hold nothing yet.
        std::vector<std::pair<int, CVQUnit*>> made;
        size_t staying = army->m_divisions.size();
        for (size_t i = 1; i < army->m_divisions.size() && staying >= 2; ++i) {
            CDivision* division = army->m_divisions[i].get();
            if (!division || division->m_type == reference) continue;
            CVQUnit* target = nullptr;
            // New armies are still empty at this point and FindArmyOfType rejects empty ones, so
            // they have to be looked up here or each division would get an army of its own.
            for (const auto& [type, unit] : made)
                if (type == division->m_type) target = unit;
            if (!target) target = FindArmyOfType(*army, division->m_type);
            if (!target) {
                target = CreateArmy(army->GetLocation(), m_country->GetIndex());
                if (!target) continue;
                made.emplace_back(division->m_type, target);
                areaArmies.push_back(target);
            }
            moves.emplace_back(target, division);
            --staying;
        }
        ApplyDivisionMoves(moves);
    }
}

void CAIGarrisonMinister::ApplyDivisionMoves(const std::vector<std::pair<CVQUnit*, CDivision*>>& moves) {
    for (const auto& [unit, division] : moves)
        if (CVQUnit::IsLiveUnit(unit)) m_country->PostAddDivisionToUnit(unit, division);
}

// A lower score is better, because PlaceInsideArea takes the lowest. Whatever speaks for the
// target lowers it and whatever speaks for staying at the source raises it, starting with the
// source's own value.
float CAIGarrisonMinister::ScorePlacement(const CVQUnit& army, const CProvince& from, const CProvince& to) const {
    float score = from.garrisonValue;
    const int type = army.GetDominantDivisionType();
    if (type == 3 || type == 6 || type == 7 || type == 8) score += 200.0f;
    // Takes back the 200 just added, so an army of type 8 is held back except from mountains.
    if (type == 8 && to.terrain == kTerrainMountain) score -= 200.0f;
    if (from.garrisonValue == 0.0f) score -= 20.0f;
    if (GarrisonInfrastructure(from) > kGarrisonRatedInfrastructure) score -= 100.0f;
    const bool fortTo = to.HasBuilding(kBuildingTypeLandFort), fortFrom = from.HasBuilding(kBuildingTypeLandFort);
    if (type == 3 || type == 4 || type == 5 || type == 6 || type == 10) {
        // Target and source are tested with opposite signs, so a move between two provinces alike
        // in these flags scores 0 from this part. Here 100 is added for a target without these
        // flags and taken off again below for such a source.
        if ((to.garrisonFlags & 0xE2) == 0) score += 100.0f;
        if (type == 10) {
            if (to.garrisonFlags & 0x80) score -= 15.0f;
        } else {
            if (to.garrisonFlags & 0x44) score -= 15.0f;
            if (type == 6 && fortTo) score -= 15.0f;
        }
        if ((from.garrisonFlags & 0xE2) == 0) score -= 100.0f;
        if (type == 10) {
            if (from.garrisonFlags & 0x80) score += 15.0f;
        } else {
            if (from.garrisonFlags & 0x44) score += 15.0f;
            if (type == 6 && fortFrom) score += 15.0f;
        }
    }
    if (army.HasGarrisonDivision()) {
        // Garrison armies are drawn to a target with flag 0x01 and held at a source that has it.
        // Moving from a province with only that flag to one with only other flags costs 20 + 20 =
        // 40.
        if (to.garrisonFlags & 0x01) score -= 20.0f;
        if (to.garrisonFlags & ~0x01) score += 20.0f;
        if (from.garrisonFlags & 0x01) score += 20.0f;
        if (from.garrisonFlags & ~0x01) score -= 20.0f;
    }
    return score;
}

// Goes through the provinces from the highest value down, works out the divisions each should hold
// by its share of the total, and fills the gap with the best scored armies from elsewhere in the
// area. Armies are split, redeployed or marched as needed, and the source counts are kept up to
// date for later choices.
void CAIGarrisonMinister::PlaceInsideArea(const std::vector<CProvince*>& rated, float total,
                                          std::vector<CVQUnit*>& areaArmies, int held, int pool,
                                          std::vector<CVQUnit*>& surplus) {
    std::vector<CVQUnit*> ordered;
    auto poolFor = [&](int province) {
        int count = 0;
        for (const auto& division : m_country->divisions)
            if (division && division->m_deploymentProvince == province) ++count;
        return count;
    };
    auto onKingsFront = [&](const CProvince& province) {
        const auto& fronts = m_king->GetFronts();
        return province.aiFront && std::find(fronts.begin(), fronts.end(), province.aiFront) != fronts.end();
    };
    for (CProvince* q : rated) {
        if (GarrisonInfrastructure(*q) <= kGarrisonRatedInfrastructure) continue;
        const float share = q->garrisonValue / total;
        const int wanted = GarrisonRound(static_cast<float>(held + pool) * share);
        const int pooled = poolFor(q->GetIndex());
        // The armies there can only add to what is present: without them nothing is missing.
        if (wanted - pooled <= 0) continue;
        std::vector<CVQUnit*> collected;
        CollectArmiesFor(collected, areaArmies, q->GetIndex());
        int collectedDivisions = 0;
        for (CVQUnit* army : collected) collectedDivisions += DivisionsOf(*army);
        const int present = collectedDivisions + pooled;
        int deficit = wanted - present;
        if (deficit <= 0) continue;
        // How badly the province is off compared with what it has: wanted 6 and present 4 gives 2
        // / 4 = 0.5. An empty province gets 4.0.
        const float ratio = present > 0 ? static_cast<float>(deficit) / static_cast<float>(present) : 4.0f;
        while (deficit > 0) {
            CVQUnit* best = nullptr;
            float bestScore = 0.0f;
            int bestSize = 0;
            for (CVQUnit* army : areaArmies) {
                // The ordered list keeps an army that was sent off in this call from being chosen
                // again for a lower province.
                if (!CVQUnit::IsLiveUnit(army) || army->m_agent != this || army->HasPath() || army->IsInCombat() ||
                    army->m_retreating || DivisionsOf(*army) == 0 ||
                    std::find(ordered.begin(), ordered.end(), army) != ordered.end())
                    continue;
                CProvince* from = army->GetProvince();
                if (!from || from == q) continue;
                // A garrison army may only go where it can move directly, and it is not drawn from
                // a province on one of the king's fronts.
                if (army->HasGarrisonDivision() &&
                    (!m_country->CanAttackProvince(army, q->GetIndex()) || onKingsFront(*from)))
                    continue;
                int size = std::min(deficit, DivisionsOf(*army));
                float level = 4.0f;
                if (GarrisonCount(from->garrisonValue) > 0) {
                    const int target = GarrisonRound(static_cast<float>(held + pool) * (from->garrisonValue / total));
                    const int standing = from->garrisonDivisions;
                    if (standing < 1) continue;
                    // Measures how short the source would be after losing one division. Target 5
                    // with 6 standing gives 0 and may give one; target 5 with 4 standing gives 2 /
                    // 3 and is passed over at a ratio of 0.5. A lone division keeps 4.0, so it
                    // moves only for a ratio above 4.
                    if (standing > 1)
                        level = static_cast<float>(target - (standing - 1)) / static_cast<float>(standing - 1);
                    if (level >= ratio) continue;
                    // What stays behind falls short of the source's own share: one division goes.
                    const int left = standing - DivisionsOf(*army);
                    if (left >= 0 && left < target) size = 1;
                    // Between provinces of equal share, moving a single division from 3 to 2 would
                    // only swap the numbers and could be undone in the next pass.
                    if (DivisionsOf(*army) == 1 && from->garrisonValue / total == share &&
                        standing == collectedDivisions + 1)
                        continue;
                } else {
                    // A source whose value counts as 0 has no share to defend, so its last
                    // division may go as well.
                    level = 0.0f;
                }
                // If the target cannot be entered directly, the army needs a land route that
                // avoids poor infrastructure, or it would bog down on the way.
                if (GarrisonInfrastructure(*from) > kGarrisonRatedInfrastructure && !m_country->CanAttackProvince(army, q->GetIndex())) {
                    CVQSafeLandPath path;
                    if (!path.Find(army, from->GetIndex(), q->GetIndex()) || path.HasLowInfrastructure()) continue;
                }
                // The factor of 10000 lets the source's shortage decide first, while placement and
                // distance settle near ties. An oversupplied source has a negative level and so
                // comes out ahead.
                const float score = level * 10000.0f + ScorePlacement(*army, *from, *q) +
                                    10.0f * ProvinceDistance(from->GetIndex(), q->GetIndex());
                if (!best || score < bestScore) {
                    best = army;
                    bestScore = score;
                    bestSize = size;
                }
            }
            if (!best) break;
            CProvince* from = best->GetProvince();
            CVQUnit* moving = best;
            if (DivisionsOf(*best) > bestSize) {
                if (CVQUnit* split = CreateArmy(best->GetLocation(), best->GetControllingCountryId())) {
                    // Added after the candidate walk has ended, so no iterator into areaArmies is
                    // in use.
                    areaArmies.push_back(split);
                    while (DivisionsOf(*split) < bestSize && best->m_divisions.size() > 1) {
                        const size_t before = best->m_divisions.size();
                        m_country->PostAddDivisionToUnit(split, best->GetLastDivision());
                        if (best->m_divisions.size() == before) break;  // the transfer did not run
                    }
                    // If no division could be transferred, the whole army moves instead of the
                    // empty one.
                    if (DivisionsOf(*split) > 0) moving = split;
                }
            }
            const int moved = DivisionsOf(*moving);
            deficit -= moved;
            from->garrisonDivisions -= moved;
            if (ShouldUseStrategicRedeployment(moving, q->GetIndex())) {
                AITrace("Garrison AI: %s strategically redeploys %d divisions from %s to %s.", GetCountryId(), moved,
                        from->GetIndex(), q->GetIndex());
                // The army leaves the lists before the redeployment order goes out, so no later
                // step in the area picks it up again.
                std::erase(areaArmies, moving);
                std::erase(ordered, moving);
                std::erase(surplus, moving);
                pool += moved;
                m_country->PostRedeployUnit(moving, q->GetIndex());
                continue;
            }
            // An army holding a garrison division ends the work here and stays a candidate.
            if (moving->HasGarrisonDivision()) break;
            ordered.push_back(moving);
            // The old mission is cancelled before the march, so the two orders do not compete.
            if (moving->m_mission && moving->m_mission->m_type != kMissionNone)
                moving->GetMission().SendCancelMission(*moving);
            MoveUnitSafe(moving, q->GetIndex());
        }
    }
}

void CAIGarrisonMinister::CollectArmiesFor(std::vector<CVQUnit*>& out, const std::vector<CVQUnit*>& candidates,
                                           int province) const {
    for (CVQUnit* army : candidates) {
        if (!CVQUnit::IsLiveUnit(army)) continue;
        // Armies on their way here count like those standing here, which keeps a second army from
        // being sent for the same gap.
        const bool standing = army->GetLocation() == province && !army->HasPath() && !army->m_retreating;
        const bool coming = army->HasPath() && army->GetDestination() == province;
        if (standing || coming) out.push_back(army);
    }
}

// Serves the areas from the greatest lack down. Each surplus army is tried by land first,
// redeployed or marched, and then by sea. What is left over goes to HelpAlly.
void CAIGarrisonMinister::RedistributeSurplus(std::vector<SAreaLack>& lacks, std::vector<CVQUnit*>& surplus,
                                              bool capitalOnly, const CVQOwnerArea* capitalArea, CVQOwnerArea* help) {
    for (const SAreaLack& entry : lacks)
        if (entry.area != capitalArea && entry.lack > 0) capitalOnly = false;
    int fieldArmies = 0;
    // Front areas accept only armies without a garrison division, so their number is tracked and
    // front areas are passed over once none are left.
    for (CVQUnit* army : surplus)
        if (!army->HasGarrisonDivision()) ++fieldArmies;
    auto lackOf = [&](const CVQOwnerArea* area) -> SAreaLack* {
        for (SAreaLack& entry : lacks)
            if (entry.area == area) return &entry;
        return nullptr;
    };
    auto leave = [&](CVQUnit* army) { std::erase(surplus, army); };

    for (SAreaLack& zone : lacks) {
        if (surplus.empty()) break;
        CVQLandArea* area = zone.area;
        const bool frontTarget = area != capitalArea && area->BordersEnemy();
        if (frontTarget && fieldArmies < 1) continue;
        int lack = zone.lack;
        // When no other area lacks anything, surplus is called home up to 10 divisions. Only the
        // local number is raised; the stored lack keeps its true value.
        if (capitalOnly && area == capitalArea) lack = std::max(lack, 10);
        if (lack <= 0) continue;
        CProvince *target = nullptr, *port = nullptr;
        for (CProvince* province : LiveEntries(area->GetProvinces())) {
            if (province->GetOwner() != m_country) continue;
            // Land routes aim at the own province with the highest value, sea routes at the
            // highest one with a port, and the two may differ.
            if (!target || province->garrisonValue > target->garrisonValue) target = province;
            if (province->HasPort() && (!port || province->garrisonValue > port->garrisonValue)) port = province;
        }
        bool done = false;
        // The list changes as armies leave it: walk a copy, each entry checked before use.
        for (CVQUnit* army : std::vector<CVQUnit*>(surplus)) {
            if (done || lack <= 0 || (frontTarget && fieldArmies < 1)) break;
            if (std::find(surplus.begin(), surplus.end(), army) == surplus.end()) continue;
            if (!CVQUnit::IsLiveUnit(army) || army->m_agent != this) {
                leave(army);
                continue;
            }
            if (frontTarget && army->HasGarrisonDivision()) continue;
            if (InArea(*army, area)) continue;
            SAreaLack* source = army->GetProvince() ? lackOf(army->GetProvince()->GetArea()) : nullptr;
            // An area that has already given up all its excess keeps the rest of its armies, so
            // they are struck off the surplus for good.
            if (!source || source->lack >= 0) {
                leave(army);
                continue;
            }
            // The army keeps as many divisions as are lacking and the rest returns to the surplus.
            // With a lack of 2 an army of 5 sends 2; the other 3 are not in the copy being walked
            // and wait for the next area.
            if (lack < DivisionsOf(*army) && DivisionsOf(*army) > 1)
                if (CVQUnit* rest = SplitOff(army, lack)) surplus.push_back(rest);
            // Read before any order is given, since the bookkeeping must not depend on an army
            // that may have been redeployed or handed on.
            const int divisions = DivisionsOf(*army);
            const bool garrison = army->HasGarrisonDivision();
            auto sent = [&] {
                // Called once the transfer is certain. Sending 2 divisions takes a lack of 4 to 2
                // and brings a source from -3 to -1, which keeps the test on the source's lack
                // right for the next army.
                if (!garrison) --fieldArmies;
                leave(army);
                lack -= divisions;
                zone.lack -= divisions;
                source->lack += divisions;
                // The stored lacks too: the king's requests read them until the next pass. The
                // receiving area's falls by what it lacked at most, so that a capital raised to a
                // lack only for this pass is not left with a surplus for the king to take.
                area->garrisonLack -= std::clamp(divisions, 0, std::max(0, area->garrisonLack));
                source->area->garrisonLack += divisions;
            };
            CVQSafeLandPath path;
            // Where a land route exists the sea is not tried. A garrison army that does not
            // qualify for redeployment then stays in the surplus unsent.
            if (target && army->GetLocation() > 0 && path.Find(army, army->GetLocation(), target->GetIndex())) {
                if (ShouldUseStrategicRedeployment(army, target->GetIndex())) {
                    AITrace("Garrison AI: %s strategically redeploys %d divisions from %s to %s.", GetCountryId(),
                            divisions, army->GetLocation(), target->GetIndex());
                    sent();
                    // The army is let go before the order, so this minister no longer lists it
                    // when the redeployment runs.
                    ReleaseArmy(army);
                    m_country->PostRedeployUnit(army, target->GetIndex());
                } else if (!garrison) {
                    sent();
                    if (army->m_mission && army->m_mission->m_type != kMissionNone)
                        army->GetMission().SendCancelMission(*army);
                    // A marching field army passes to the king, who can assign it anew at its
                    // goal.
                    m_king->ReceiveArmy(army);
                    MoveUnitSafe(army, target->GetIndex());
                }
                continue;
            }
            // A result of 0 means that the request was accepted. Without a port, or after a
            // refusal, the work on this area ends and the next one is tried.
            if (!port || m_king->RequestSeaTransport(army, port->GetIndex(), 0) != 0) {
                done = true;
                continue;
            }
            sent();
            AITrace("Garrison AI: %s ships size %d army from %s to %s. nAreaLack = %d", GetCountryId(), divisions,
                    army->GetLocation(), port->GetIndex(), lack);
        }
    }
    HelpAlly(lacks, surplus, help);
}

// Ships field armies to an allied area, limited by a share of all divisions and by the shortfall
// there.
void CAIGarrisonMinister::HelpAlly(std::vector<SAreaLack>& lacks, std::vector<CVQUnit*>& surplus,
                                   CVQOwnerArea* help) {
    if (surplus.empty() || !help || !m_country) return;
    const CVQPreferences* all = m_country->ai.get();
    const float ratio = all ? all->exp_force_ratio : 0.66f;
    const int own = m_country->GetIndex();
    int lent = 0, ownDivisions = 0;
    // Walks the units of all countries to compare divisions already serving in foreign lists under
    // this country's command with those at its own disposal. With 10 and 90 and a ratio of 0.66
    // the cap is 66.
    for (int id = 0; id < kCountryCount; ++id)
        if (CVQCountry* other = g_countries[id])
            ForEachLiveEntry(other->GetUnitList(), [&](CVQUnit* unit) {
                if (!unit->IsArmy()) return;
                if (id != own && unit->m_controller == own) lent += DivisionsOf(*unit);
                if (id == own && unit->GetControllingCountry() == m_country) ownDivisions += DivisionsOf(*unit);
            });
    const int cap = GarrisonRound(static_cast<float>(lent + ownDivisions) * ratio);
    CProvince* port = nullptr;
    for (CProvince* province : LiveEntries(help->GetProvinces()))
        if (province->HasPort()) {
            port = province;
            break;
        }
    if (!port) return;
    int need = m_king->GetGarrisonShortfall(help);
    for (CVQUnit* army : std::vector<CVQUnit*>(surplus)) {
        // Tested before each army, not each division, so the last one may overshoot: at 65 of 66
        // an army of 3 is still sent.
        if (lent >= cap || need <= 0) break;
        if (!CVQUnit::IsLiveUnit(army) || army->m_agent != this) {
            std::erase(surplus, army);
            continue;
        }
        const CProvince* at = army->GetProvince();
        // Armies already in the area or right beside it need no ship.
        if (army->HasGarrisonDivision() || !at || at->GetArea() == help || (at->GetArea() && at->GetArea()->IsNeighbor(help)))
            continue;
        // Size and area of origin are noted before the request, because an accepted one may change
        // the army.
        const int divisions = DivisionsOf(*army);
        CVQOwnerArea* from = at->GetArea();
        // A refusal concerns this army only and the next one is tried, unlike in
        // RedistributeSurplus, where it ends the area.
        if (m_king->RequestSeaTransport(army, port->GetIndex(), 0) != 0) continue;
        for (SAreaLack& entry : lacks)
            if (entry.area == from) entry.lack += divisions;
        // The stored lacks are adjusted on both sides, so what reads them before the next pass
        // sees the armies as gone from here and on their way there.
        if (CVQLandArea* land = from ? from->AsLandArea() : nullptr) land->garrisonLack += divisions;
        if (CVQLandArea* land = help->AsLandArea()) land->garrisonLack -= divisions;
        lent += divisions;
        need -= divisions;
        std::erase(surplus, army);
        AITrace("Garrison AI: %s ships size %d army from %s to %s.", GetCountryId(), divisions, at->GetIndex(),
                port->GetIndex());
    }
}
