// The king's steps that move land forces between holdings: units standing in another country's
// land are lent to the ally that leads the war there, given to a front or sent home; allies'
// provinces far from the enemy go back to their owners; armies the king holds go to generals.
#include "ai/AIKing.h"

#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "ai/operations/Front.h"
#include "ai/operations/GarrisonMinister.h"
#include "ai/operations/General.h"
#include "ai/operations/ListWalks.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

bool IsIdleArmy(const CVQUnit& unit) {
    return !unit.HasPath() && !unit.IsInCombat() && !unit.m_carrier && !unit.m_retreating;
}

// The two countries stand alike toward overlords: one is the other's, or neither has one.
bool OverlordsMatch(const CVQCountry& a, const CVQCountry& b) {
    // Two countries under the same third overlord do not match: neither is the other's overlord,
    // and both have one.
    return a.overlord == b.GetIndex() || b.overlord == a.GetIndex() || (!a.HasOverlord() && !b.HasOverlord());
}

constexpr int kParatrooperType = 6;
constexpr int kNeverDeployedType = 31;

bool IsMobileType(int type) { return type >= 2 && type <= 5; }

bool HasMobileDivision(const CVQUnit& unit) {
    return std::any_of(unit.m_divisions.begin(), unit.m_divisions.end(),
                       [](const auto& d) { return d && IsMobileType(d->m_type); });
}

bool OnlyParatroopers(const CVQUnit& unit) {
    // The test for emptiness is needed because all_of is true for an army without divisions.
    return !unit.m_divisions.empty() && std::all_of(unit.m_divisions.begin(), unit.m_divisions.end(), [](const auto& d) {
        return d && d->m_type == kParatrooperType;
    });
}

CVQLandArea* LandAreaOf(const CProvince* province) {
    CVQOwnerArea* area = province ? province->GetArea() : nullptr;
    return area ? area->AsLandArea() : nullptr;
}

bool HasProvinces(const CFront& front) { return !front.GetProvinces().IsEmpty(); }

int CountFrontProvinces(const CFront& front) { return front.GetProvinces().GetCount(); }

int FirstFrontProvince(const CFront& front) {
    int first = 0;
    ForEachLiveEntry(front.GetProvinces(), [&](const CFrontProvince* record) {
        // The walk cannot be left early, so the test for 0 keeps the first record. A front without
        // provinces gives 0, which callers must not use as a province.
        if (first == 0) first = record->province;
    });
    return first;
}

int ArmyListDivisions(CFront& front) {
    int divisions = 0;
    ForEachLiveEntry(*front.GetArmyList(), [&](CVQUnit* unit) { divisions += DivisionsOf(*unit); });
    return divisions;
}

// The "max_front_ratios" entry of the country, else the plain ratio.
float ListedFrontRatio(const CVQPreferences* prefs, int country, float fallback) {
    if (!prefs) return fallback;
    for (const QAVCountryFloat& entry : prefs->max_front_ratios)
        if (entry.country == country) return entry.value;
    return fallback;
}

// What the balance knows of one front of a war zone.
struct SZoneFront {
    CFront* front;
    float ratio;      // own to enemy divisions wanted
    float enemySize;  // max(1, enemy divisions, provinces + 2)
};

}  // namespace

// The budget is a share of all land divisions, rounded to nearest, and the army must fit into it
// whole. With 50 divisions and a ratio of 0.66 it is 33: with 30 already under other control, an
// army of 3 may go and one of 4 may not. The leader's own wish not to receive forces from this
// country also counts.
bool CAIKing::MayLendTo(const CVQCountry& leader, int divisions) const {
    const CVQPreferences* prefs = m_country->ai.get();
    const float ratio = prefs ? prefs->exp_force_ratio : 0.66f;
    const bool refused = prefs && std::find(prefs->no_exp_forces_to.begin(), prefs->no_exp_forces_to.end(),
                                            leader.GetIndex()) != prefs->no_exp_forces_to.end();
    const long budget = std::lrint(static_cast<float>(m_totalLandDivisions) * ratio);
    return OverlordsMatch(*m_country, leader) && !refused && divisions + m_controlledDivisions <= budget &&
           !leader.dontWantExpForces[m_country->GetIndex()];
}

// Deals only with idle armies held by the king or his garrison minister, so troops working for a
// front or a general are not pulled away. An army with no agent is also passed over. Where the
// army stands decides the rest: allied land leads to the zone's leader, a front or home, and
// neutral land leads home.
void CAIKing::HandOverUnitsAbroad() {
    if (!m_country) return;
    for (CVQUnit* unit : LiveEntries(m_country->GetUnitList())) {
        if (!CVQUnit::IsLiveUnit(unit) || !unit->IsArmy() || unit->HasLockedDivision() || !IsIdleArmy(*unit)) continue;
        if (!unit->m_agent || (unit->m_agent != this && unit->m_agent != m_garrisonMinister)) continue;
        CProvince* at = unit->GetProvince();
        const CVQCountry* controller = at ? at->GetController() : nullptr;
        if (!controller || controller == m_country) continue;
        if (m_country->GetRelation(controller->GetIndex()).allied) {
            CVQLandArea* land = at->GetArea() ? at->GetArea()->AsLandArea() : nullptr;
            const CAlliedArea* group = land ? land->GetAlliedArea() : nullptr;
            if (!group) {
                // Without an allied group there is no leader to lend to and no front to look for.
                SendUnitHome(unit);
                continue;
            }
            const int leader = group->ChooseAreaByValue(m_country);
            // Lending needs an army without garrison divisions, another country in the lead and an
            // enemy on the group's border. When one of these is missing, the army goes to an own
            // front or home below.
            if (!unit->HasGarrisonDivision() && leader != m_country->GetIndex() && group->AnyAreaBordersEnemy()) {
                const CVQCountry* lead = ::GetCountry(leader);
                if (!lead) continue;
                if (MayLendTo(*lead, DivisionsOf(*unit))) {
                    AITrace("%s turns '%s' over to %s", GetCountryId(), unit->GetID().id, leader);
                    m_country->RequestUnitControl(unit, leader);
                    // Counted at once, so that the next army in this same walk is measured against
                    // what is left of the budget.
                    m_controlledDivisions += DivisionsOf(*unit);
                } else {
                    SendUnitHome(unit);
                }
                continue;
            }
            // Only when this country leads the group can one of its own fronts cover the province.
            // Otherwise holder stays null and the army goes home.
            CFront* holder = nullptr;
            if (leader == m_country->GetIndex())
                for (CFront* front : m_fronts)
                    if (front && front->FindProvince(at->GetIndex())) {
                        holder = front;
                        break;
                    }
            if (holder)
                holder->ReceiveArmy(unit);
            else
                SendUnitHome(unit);
            continue;
        }
        // Enemy land is left to the fronts; from neutral land the unit goes home.
        if (!m_country->IsAtWarWith(controller->GetIndex())) SendUnitHome(unit);
    }
}

// Finds the nearest own province and, separately, the nearest own coastal one, then tries
// redeployment or a march to the first and sea transport to the second if that fails.
void CAIKing::SendUnitHome(CVQUnit* unit) {
    const CProvince* at = unit->GetProvince();
    if (!at) return;
    float best = 1000000.0f, bestCoast = 1000000.0f;
    int nearest = 0, coast = 0;
    for (CVQLandArea* area : LiveEntries(m_country->landAreas)) {
        if (area->IsEmpty()) continue;
        const bool beside = at->GetArea() && at->GetArea()->IsNeighbor(area);
        for (CProvince* p : LiveEntries(area->GetProvinces())) {
            // Provinces of an area next to the army's own get 1000 taken off, so land that can be
            // walked to comes before land that is merely close. At 50 away such a province counts
            // -950 and beats one at 10 across the sea.
            const float d = ProvinceDistance(at->GetIndex(), p->GetIndex()) - (beside ? 1000.0f : 0.0f);
            if (d < best) {
                best = d;
                nearest = p->GetIndex();
            }
            if (p->IsCoastal() && d < bestCoast) {
                bestCoast = d;
                coast = p->GetIndex();
            }
        }
    }
    // No province was found, so the country has no land area left to go to and the army stays.
    if (nearest <= 0) return;
    // 0 means the order was given. The 3 only has to differ from 0, so that a failed redeployment
    // also leads to the request for ships.
    int result = 0;
    if (ShouldUseStrategicRedeployment(unit, nearest))
        result = m_country->PostRedeployUnit(unit, nearest) ? 0 : 3;
    else
        result = MoveUnitSafe(unit, nearest);
    if (result != 0 && coast > 0) RequestSeaTransport(unit, coast, 0);
}

void CAIKing::ReturnAlliedControl() {
    if (!m_country || !IsFightingAWar(*m_country)) return;
    // The provinces are gathered first: each hand-over builds the allied groups anew.
    std::vector<std::pair<CProvince*, CVQCountry*>> handed;
    for (CAlliedArea* group : LiveEntries(m_country->GetAlliedAreas())) {
        // Where some area of the group faces an enemy, control is kept, as the provinces may be
        // needed for the war.
        if (group->AnyAreaBordersEnemy()) continue;
        for (CVQLandArea* area : LiveEntries(*group)) {
            if (area->GetOwner() != m_country) continue;
            for (CProvince* province : LiveEntries(area->GetProvinces())) {
                CVQCountry* owner = province->GetOwner();
                // Only provinces this country controls but an ally owns are handed back. Own land,
                // land without an owner and land taken from others stay as they are.
                if (province->GetController() != m_country || !owner || owner == m_country ||
                    !m_country->GetRelation(owner->GetIndex()).allied)
                    continue;
                handed.emplace_back(province, owner);
            }
        }
    }
    for (const auto& [province, owner] : handed) {
        auto change = std::make_unique<CVQRecordEvent>(_CVQEVT_PROVCHANGECONTROL_, owner->GetID());
        change->SetI32(Rec::kProvEventProvince, province->GetIndex()).SetU8(Rec::kProvEventByte, 0);
        CVQEvent::ProcessBroadcastNow(std::move(change));
    }
    // One rebuild after the last hand-over is enough, and none is needed when nothing changed
    // hands.
    if (!handed.empty()) RebuildAreas();
}

// Each army goes to the general of its own area, failing that to one beside it, with the capital's
// area first, and failing that to one judged by distance. Armies that the king no longer holds or
// that cannot take orders are left out.
void CAIKing::AssignArmiesToGenerals() {
    for (CVQUnit* army : LiveEntries(m_armies)) {
        if (!CVQUnit::IsLiveUnit(army) || army->m_agent != this || army->m_deleted || !CanTakeOrders(army)) continue;
        const CProvince* at = army->GetProvince();
        if (!at) continue;
        const CVQOwnerArea* area = at->GetArea();
        CAIGeneral* chosen = nullptr;
        float best = 0.0f;
        for (CAIGeneral* general : m_generals) {
            // A general that watches the army has already refused it. Passing over him lets
            // another have the offer until his periodic tick clears the watch.
            if (!general || general->IsWatchingUnit(army)) continue;
            CVQOwnerArea* theirs = general->GetArea();
            if (theirs && theirs == area) {
                chosen = general;
                break;
            }
            float cost;
            if (theirs && area && theirs->IsNeighbor(area))
                cost = theirs->IsOwnersCapitalArea() ? 0.0f : 1.0f;
            else if (theirs && theirs->kind != kOwnerAreaLake && theirs->GetFirstProvince())
                cost = ProvinceDistance(at->GetIndex(), theirs->GetFirstProvince()->GetIndex());
            else
                cost = best + 1.0f;
            if (!chosen || cost < best) {
                chosen = general;
                best = cost;
            }
        }
        // A refusal leaves the army with the king, and the general now watches it, so the next
        // call picks another one.
        if (chosen) chosen->ReceiveArmy(army);
    }
}

// Works through each allied group in turn: it collects the pool of divisions, passes the king's
// armies on to fronts or the garrison minister, and places finished divisions. If the group
// borders an enemy, it then either lends troops to the group's leader or balances its own fronts
// against the garrison. The counts taken in the first part feed the balance, so the order matters.
void CAIKing::DeployForces() {
    if (!m_country) return;
    CVQAI& country = *m_country;
    const CVQPreferences* prefs = country.ai.get();
    const int own = country.GetIndex();
    const int home = GetHomeProvince();
    const CProvince* homeProvince = GetProvince(home);
    CVQOwnerArea* homeArea = homeProvince ? homeProvince->GetArea() : nullptr;
    const int32_t now = GetCurrentDate().GetTotalHours();
    CAIGarrisonMinister* garrison = m_garrisonMinister && IsLiveAgent(m_garrisonMinister) ? m_garrisonMinister : nullptr;
    const float plainRatio = prefs ? prefs->max_front_ratio : 4.0f;
    // An entry for country 0 in the list serves as the default ratio, and without one the plain
    // ratio does.
    const float defaultRatio = ListedFrontRatio(prefs, 0, plainRatio);
    const float maxGarrison = prefs ? prefs->max_garrison_prop : 0.2f;
    const float minGarrison = prefs ? prefs->min_garrison_prop : 0.1f;

    bool airTransport = false;
    ForEachLiveEntry(country.GetUnitList(), [&](CVQUnit* unit) {
        if (!unit->IsAir()) return;
        for (const auto& division : unit->m_divisions)
            if (division && division->m_transportCapability > 0.0f) airTransport = true;
    });

    for (CAlliedArea* group : LiveEntries(country.GetAlliedAreas())) {
        // The walk runs over a copy of the list, so a group may have left the country's list
        // since. Such a group must not be used.
        if (!country.GetAlliedAreas().Contains(group)) continue;
        const int leader = group->ChooseAreaByValue(m_country);
        std::vector<CFront*> fronts;
        std::vector<CDivision*> placed, ready;
        float frontDivisions = 0.0f, garrisonDivisions = 0.0f;
        bool enemyBorder = false, facingHuman = false;

        for (CVQLandArea* area : LiveEntries(*group)) {
            // Paratroopers are kept apart only where the country has air transport and this area
            // has an air base. Otherwise they are handled like any other army.
            bool airLift = false;
            if (airTransport)
                ForEachLiveEntry(area->GetProvinces(), [&](CProvince* p) {
                    if (p->HasBuilding(kBuildingTypeAirBase)) airLift = true;
                });
            enemyBorder = enemyBorder || area->BordersEnemy();

            // The pool: divisions bound for this area, and finished ones waiting at home.
            for (const auto& held : country.divisions) {
                CDivision* division = held.get();
                if (!division || division->GetKind() != kUnitLand || division->m_type == kNeverDeployedType ||
                    division->m_heldBack)
                    continue;
                // A division with a place already chosen counts as placed if that place lies in
                // this area and has no hostile neighbour. One without a place becomes ready only
                // in the home area and once its waiting hour has passed.
                if (division->m_deploymentProvince > 0) {
                    const CProvince* place = GetProvince(division->m_deploymentProvince);
                    if (place && place->GetArea() == area && !place->HasHostileNeighbour(false) &&
                        std::find(placed.begin(), placed.end(), division) == placed.end())
                        placed.push_back(division);
                } else if (division->m_newUntilHour <= now && homeArea == area &&
                           std::find(ready.begin(), ready.end(), division) == ready.end()) {
                    ready.push_back(division);
                }
            }

            for (CVQUnit* unit : LiveEntries(m_armies)) {
                if (!CVQUnit::IsLiveUnit(unit) || unit->m_agent != this || !unit->IsArmy() || unit->m_deleted) continue;
                CProvince* at = unit->GetProvince();
                if (!at || at->GetArea() != area) continue;
                if (airLift && IsIdleArmy(*unit) && DivisionsOf(*unit) >= 2) SplitOffParatroopers(unit);
                // The split above posts orders for this unit, so it is checked again before it is
                // used further.
                if (!CVQUnit::IsLiveUnit(unit) || unit->m_agent != this) continue;
                if (airLift && OnlyParatroopers(*unit)) {
                    // A pure paratrooper army beside the enemy falls back to the nearest air base,
                    // unless it is retreating. In either case it stays with the king and goes to
                    // no front or garrison.
                    if (at->HasHostileNeighbour(false) && !unit->m_retreating)
                        if (const int base = FindNearestAirBase(at->GetIndex()); base > 0) MoveUnitSafe(unit, base);
                    continue;
                }
                if (leader == own && !unit->HasGarrisonDivision() && !unit->HasLockedDivision()) {
                    // The front of the province where the army stands comes first, then the front
                    // it is marching to. An army bound for another area where no front stands is
                    // left to finish its march.
                    CFront* front = at->aiFront;
                    if (!front && unit->HasPath()) {
                        const CProvince* destination = GetProvince(unit->GetDestination());
                        front = destination ? destination->aiFront : nullptr;
                        if (!front && destination && destination->GetArea() != area) continue;
                    }
                    if (front && front->GetKing() == this && front->IsActive() && HasProvinces(*front)) {
                        front->ReceiveArmy(unit);
                        continue;
                    }
                }
                // The garrison minister refuses an army with a locked division, so it stays with
                // the king.
                if (unit->HasLockedDivision()) continue;
                // Armies with a mobile division go to the first active front that starts in this
                // area, so that they do not end up on garrison duty while a front could use them.
                CFront* mobileFront = nullptr;
                if (HasMobileDivision(*unit))
                    for (CFront* front : m_fronts)
                        if (front && front->IsActive() && HasProvinces(*front) && front->GetKing() == this &&
                            front->GetFirstArea() == area) {
                            mobileFront = front;
                            break;
                        }
                if (mobileFront)
                    mobileFront->ReceiveArmy(unit);
                else if (garrison)  // without a garrison minister the unit stays with the king
                    garrison->ReceiveArmy(unit);
            }

            for (CFront* front : m_fronts) {
                // This loop runs once per area of the group, so a front already listed is skipped,
                // or its divisions would be counted again.
                if (!front || !HasProvinces(*front) || std::find(fronts.begin(), fronts.end(), front) != fronts.end())
                    continue;
                const CVQLandArea* first = front->GetFirstArea() ? front->GetFirstArea()->AsLandArea() : nullptr;
                if (!first || !group->ContainsArea(first)) continue;
                fronts.push_back(front);
                facingHuman = facingHuman || front->facesHuman;
                frontDivisions += static_cast<float>(ArmyListDivisions(*front));
            }

            // Divisions are placed only in the country's own areas. Those that find no army stay
            // in ready and are tried again in the own areas that follow in the group.
            if (area->GetOwner() == m_country && garrison)
                garrisonDivisions += PlaceReadyDivisions(*garrison, *area, ready, homeArea);
        }

        const float total = garrisonDivisions + frontDivisions;
        // The hand-outs above apply to every group. Lending and balancing only make sense where an
        // enemy stands at the border.
        if (!enemyBorder) continue;

        CVQCountry* lead = ::GetCountry(leader);
        if (lead && lead != m_country && OverlordsMatch(country, *lead)) {
            LendToLeader(*group, *lead);
            continue;
        }

        // The balance between the fronts of the zone and its garrison.
        std::vector<SZoneFront> zone;
        for (CFront* front : fronts) {
            front->CountEnemyDivisions();
            float ratio = defaultRatio;
            const int enemy = front->FindMainEnemy();
            // A front against a human keeps the default ratio, as does one without a main enemy.
            // Others use the ratio listed for that enemy.
            if (!front->facesHuman && enemy != 0) ratio = ListedFrontRatio(prefs, enemy, plainRatio);
            // Once any front of the group faces a human, the weight shifts there: a ratio of 4
            // becomes 5 on that front and 2 on the others.
            if (facingHuman) ratio *= front->facesHuman ? 1.25f : 0.5f;
            // The two added to the provinces keep a quiet front manned. With 3 provinces and 2
            // enemy divisions the size is 5, not 2.
            const float size = std::max({1.0f, static_cast<float>(front->enemyDivisions),
                                         static_cast<float>(CountFrontProvinces(*front) + 2)});
            zone.push_back({front, ratio, size});
        }
        // The starting pressure: the emptiest front's fill, with the search floor at 0.
        float lowestFill = 0.0f, reference = 1.0f;
        for (const SZoneFront& entry : zone) {
            const float count = static_cast<float>(entry.front->CountDivisions());
            const float fill = entry.ratio > 0.0f ? count / entry.enemySize / entry.ratio : 0.0f;
            if (fill < lowestFill) {
                lowestFill = fill;
                reference = std::max(1.0f, count);
            }
        }
        float pressure = 1.0f - (1.0f - lowestFill) * 0.5f;

        // Release from fronts that hold more than they need.
        for (const SZoneFront& entry : zone) {
            CFront& front = *entry.front;
            const int provinces = CountFrontProvinces(front);
            // A front with no more divisions than provinces has none to give, whatever its ratio
            // says.
            if (!garrison || provinces < 1 || front.CountDivisions() <= provinces) continue;
            // The factor 1.2 and the added 1 leave slack above the wanted strength. With ratio 2,
            // enemySize 10 and pressure 1, release starts at (2.4 + 1) * 10 = 34 divisions in
            // place, while the loop below reinforces only under 19. The gap stops units from going
            // back and forth. The second condition keeps an army for each province.
            while (static_cast<float>(front.CountDivisionsInPlace()) / entry.enemySize >=
                       pressure * entry.ratio * 1.2f + 1.0f &&
                   front.GetArmyList()->GetCount() > provinces) {
                CVQUnit* unit = front.PickUnitToRelease();
                if (!unit) break;
                const int divisions = DivisionsOf(*unit);
                // A refused unit could be picked again and again, so a refusal ends the release
                // from this front.
                if (!garrison->ReceiveArmy(unit)) break;
                garrisonDivisions += static_cast<float>(divisions);
                // Each release raises the pressure, up to 1, and with it the threshold above, so
                // further releases from this front and the later ones become harder.
                pressure = std::min(pressure + static_cast<float>(divisions) / reference, 1.0f);
                reference += static_cast<float>(divisions);
            }
        }

        // Reinforce the fronts that hold too little from the garrison.
        const float placedCount = static_cast<float>(placed.size());
        float share = total > 0.0f ? (placedCount + garrisonDivisions) / total : 0.0f;
        bool stop = !garrison;
        for (const SZoneFront& entry : zone) {
            if (stop) break;
            CFront& front = *entry.front;
            const int provinces = CountFrontProvinces(front);
            const int count = front.CountDivisions();
            if (provinces < 1 || !(static_cast<float>(count) / entry.enemySize < entry.ratio * 0.95f * pressure)) continue;
            // Truncated, so part of a division is not asked for. Ratio 2 and enemySize 10 with 12
            // divisions held gives 8.
            const int want = static_cast<int>(entry.ratio * entry.enemySize - static_cast<float>(count));
            // A front with fewer divisions than provinces may draw on the whole garrison to close
            // that gap. Any other gets only what exceeds the largest garrison share: with a share
            // of 0.5, a maximum of 0.25 and 20 divisions, that is 5.
            const int spare = count < provinces
                                  ? std::min(static_cast<int>(garrisonDivisions), provinces - count)
                                  : static_cast<int>((share - maxGarrison) * garrisonDivisions);
            const int wanted = std::min(want, spare);
            // Nothing to give here ends the reinforcement for the whole zone, so the fronts after
            // this one are not looked at.
            if (wanted < 1) {
                stop = true;
                break;
            }
            CVQUnitList gathered;
            garrison->GatherDivisionsNear(wanted, FirstFrontProvince(front), gathered);
            for (CVQUnit* unit : LiveEntries(gathered)) {
                if (!CVQUnit::IsLiveUnit(unit) || !front.ReceiveArmy(unit)) continue;
                // Only armies the front accepted are taken off the garrison, so the next front is
                // judged by what remains.
                garrisonDivisions -= static_cast<float>(DivisionsOf(*unit));
                share = total > 0.0f ? garrisonDivisions / total : 0.0f;
                std::vector<int> line;
                ForEachLiveEntry(front.GetProvinces(), [&](const CFrontProvince* record) { line.push_back(record->province); });
                // An empty line would make the remainder below a division by zero.
                if (line.empty()) continue;
                // A random province of the front spreads the arriving armies along the line.
                const int target = line[static_cast<size_t>(AIRand()) % line.size()];
                if (ShouldUseStrategicRedeployment(unit, target))
                    country.PostRedeployUnit(unit, target);
                else
                    MoveUnitSafe(unit, target);
            }
        }

        // Refill the garrison from the fullest front while it falls below its least share.
        while (garrison && total > 0.0f && (placedCount + garrisonDivisions) / total < minGarrison) {
            // total stays fixed because units only change sides within it, so each one moved
            // raises the share. With 50 divisions, none placed and a least share of 0.1, the loop
            // is done once the garrison holds 5.
            CFront* fullest = nullptr;
            float best = 0.0f;
            for (const SZoneFront& entry : zone) {
                const float value = static_cast<float>(entry.front->CountDivisions()) /
                                    std::max({1.0f, static_cast<float>(entry.front->enemyDivisions),
                                              static_cast<float>(CountFrontProvinces(*entry.front))});
                if (!fullest || value > best) {
                    fullest = entry.front;
                    best = value;
                }
            }
            // The garrison does not strip thin fronts. If even the fullest has less than 0.75
            // divisions per enemy division or province, as with 2 against 4, the refill stops.
            if (!fullest || best < 0.75f) break;
            CVQUnit* unit = fullest->PickUnitToRelease();
            if (!unit) break;
            const int divisions = DivisionsOf(*unit);
            if (!garrison->ReceiveArmy(unit)) break;
            garrisonDivisions += static_cast<float>(divisions);
        }
    }
}

void CAIKing::SplitOffParatroopers(CVQUnit* unit) {
    const int province = unit->GetLocation();
    // The divisions are gathered before any is moved, because the orders below may change the list
    // being walked. The unit must hold at least one division, as an empty one would reach pop_back
    // with nothing to remove. DeployForces asks for two.
    std::vector<CDivision*> paratroopers;
    for (const auto& division : unit->m_divisions)
        if (division && division->m_type == kParatrooperType) paratroopers.push_back(division.get());
    // An army of paratroopers only keeps one, so no empty army is left behind.
    if (paratroopers.size() == unit->m_divisions.size()) paratroopers.pop_back();
    for (CDivision* division : paratroopers) {
        // Each paratrooper division gets an army of its own. If one cannot be made, the rest stay
        // where they are.
        CVQUnit* army = CreateHeldArmy(*this, province, m_country->GetIndex());
        if (!army) return;
        m_country->PostAddDivisionToUnit(army, division);
        if (const int base = FindNearestAirBase(army->GetLocation()); base > 0) MoveUnitSafe(army, base);
    }
}

// Returns the divisions the garrison minister holds in supply in this area, plus those placed now.
// In the same walk it picks the army the ready divisions will join: the one whose destination is
// nearest to home, without garrison divisions and under this country's own command.
float CAIKing::PlaceReadyDivisions(CAIGarrisonMinister& garrison, CVQLandArea& area, std::vector<CDivision*>& ready,
                                   const CVQOwnerArea* homeArea) {
    float placedHere = 0.0f;
    CVQUnit* chosen = nullptr;
    float nearest = 0.0f;
    const int home = GetHomeProvince();
    for (CVQUnit* army : LiveEntries(*garrison.GetArmyList())) {
        const CProvince* at = army->GetProvince();
        if (!at || at->GetArea() != &area || !at->IsSuppliedFor(m_country)) continue;
        placedHere += static_cast<float>(DivisionsOf(*army));
        if (ready.empty() || army->HasGarrisonDivision()) continue;
        // An army without a controlling country is commanded by its owner. One commanded by
        // another country still counts for the area but receives no divisions.
        const CVQCountry* commander = army->GetControllingCountry();
        if (!commander) commander = ::GetCountry(army->m_owner);
        if (commander != m_country) continue;
        const float distance = ProvinceDistance(army->GetDestination(), home);
        if (!chosen || distance < nearest) {
            chosen = army;
            nearest = distance;
        }
    }
    // Where a new army for the pool's divisions stands: the capital in its own area, else the
    // area's first province, when the country holds it in supply.
    auto newArmyProvince = [&]() -> int {
        const CProvince* capital = GetProvince(m_country->capital);
        const bool heldCapital = capital && capital->GetController() == m_country;
        const CProvince* place = &area == homeArea && heldCapital ? GetProvince(home) : area.GetFirstProvince();
        if (!place || place->GetIndex() <= 0 || place->GetController() != m_country || !place->IsSuppliedFor(m_country))
            return 0;
        return place->GetIndex();
    };
    // Walks a copy, since each placed division is erased from ready. The caller shares that list,
    // so a division placed here is not placed again in a later area.
    for (CDivision* division : std::vector<CDivision*>(ready)) {
        // A garrison division asks for a new army even when a field army is near. Another division
        // does so only while no army has been chosen.
        if (division->m_type == kDivisionGarrison || !chosen) {
            const int province = newArmyProvince();
            CVQUnit* army = province > 0 ? CreateHeldArmy(garrison, province, m_country->GetIndex()) : nullptr;
            // A garrison division waits in the pool rather than join a field army.
            if (!army) continue;
            chosen = army;
        }
        AITrace("%s deploys %s in province %d.", GetCountryId(), division->GetID().id, chosen->GetLocation());
        std::erase(ready, division);
        m_country->PostAddDivisionToUnit(chosen, division);
        placedHere += 1.0f;
    }
    return placedHere;
}

void CAIKing::LendToLeader(const CAlliedArea& group, CVQCountry& leader) {
    const CVQPreferences* prefs = m_country->ai.get();
    const float ratio = prefs ? prefs->exp_force_ratio : 0.66f;
    const long budget = std::lrint(static_cast<float>(m_totalLandDivisions) * ratio);
    const bool refused = prefs && std::find(prefs->no_exp_forces_to.begin(), prefs->no_exp_forces_to.end(),
                                            leader.GetIndex()) != prefs->no_exp_forces_to.end();
    // Neither the country's own ban nor the leader's refusal changes from unit to unit, so both
    // are settled once before the walk.
    if (refused || leader.dontWantExpForces[m_country->GetIndex()]) return;
    const CProvince* homeProvince = GetProvince(GetHomeProvince());
    CVQOwnerArea* homeArea = homeProvince ? homeProvince->GetArea() : nullptr;
    const bool homeBorders = homeArea && homeArea->BordersEnemy();
    bool otherBorders = false;
    for (CVQLandArea* area : LiveEntries(m_country->landAreas))
        if (area != homeArea && area->BordersEnemy()) otherBorders = true;
    for (CVQUnit* unit : LiveEntries(m_country->GetUnitList())) {
        // The budget is tested before each army, not with it, so the last one may go over. With a
        // budget of 33 and 32 used, an army of 4 still goes and the count ends at 36.
        if (m_controlledDivisions >= budget) break;
        if (!CVQUnit::IsLiveUnit(unit) || !unit->IsArmy() || unit->m_deleted || unit->HasGarrisonDivision()) continue;
        // Unlike in HandOverUnitsAbroad, an army without an agent is lent too. Armies held by
        // fronts or generals stay.
        if (unit->m_agent && unit->m_agent != this && unit->m_agent != m_garrisonMinister) continue;
        CProvince* at = unit->GetProvince();
        CVQLandArea* area = LandAreaOf(at);
        if (!area || !group.ContainsArea(area)) continue;
        const int divisions = DivisionsOf(*unit);
        if (area == homeArea && !homeBorders) {
            // Home is emptied for a distant war only when no own area faces an enemy.
            if (otherBorders && homeArea->drawnDivisions >= 0) continue;
            if (!otherBorders) homeArea->drawnDivisions += divisions;
        }
        m_controlledDivisions += divisions;
        AITrace("%s turns '%s' over to %s", GetCountryId(), unit->GetID().id, leader.GetIndex());
        m_country->RequestUnitControl(unit, leader.GetIndex());
    }
}
