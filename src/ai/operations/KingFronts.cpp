// The king's front strategy: one front for every stretch of border where its country, or the
// alliance it leads in a region, faces an enemy; and the urgent reinforcement a panicking front
// asks for. The fronts' own work is in Front*.cpp.
#include "ai/AIKing.h"
#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "ai/operations/Front.h"
#include "ai/operations/ListWalks.h"
#include "core/Random.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Path.h"
#include "world/Province.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int kDivisionParatrooper = 6;
// A front survives at exactly this tickCount and is dissolved by UpdateFronts once it goes past
// it. Its provinces can then get a fresh front later in the same pass if they still face an enemy.
constexpr int kFrontTickLimit = 8640;
// Keeps ReinforceFrontUrgently from stripping a front that has only just been set up.
constexpr int kDonorFrontMinimumTicks = 120;
// Stands in for a division by zero and stays finite, so ratios can still be scaled and compared. A
// donor without divisions scores 10000 * 1.25 = 12500, above even an empty requester's 10000, and
// is refused.
constexpr float kNoDivisionsRatio = 10000.0f;

std::string ProvinceName(int id) { return g_text.Lookup(("PROV" + std::to_string(id)).c_str()); }

bool IsPassableLand(const SNeighbour& link, const CProvince* n) {
    return n && link.kind != kAdjacencyImpassable && n->IsLand();
}

// Walks the army list itself; removed nodes can still be linked, so each one is checked before its
// unit is counted.
int ArmyDivisions(CFront& front) {
    int count = 0;
    for (auto* node = front.GetArmyList()->GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) count += DivisionsOf(*node->value);
    return count;
}

// Enemy divisions per own division: 12 enemies against 8 own give 1.5. The casts keep the fraction
// that integer division would drop.
float EnemyRatio(const CFront& front) {
    const int own = front.CountDivisions();
    return own > 0 ? static_cast<float>(front.enemyDivisions) / static_cast<float>(own) : kNoDivisionsRatio;
}

}  // namespace

// The new front holds no provinces. The caller must add one, or the next UpdateFronts finds the
// list empty and dissolves the front again.
CFront* CAIKing::CreateFront(CVQOwnerArea* area) {
    auto* front = new CFront(this);
    front->SetOwner(this);
    AddPeon(front);
    front->homeArea = area;
    front->Start();
    m_fronts.push_back(front);
    return front;
}

// Units are reclaimed first, while the front still has its army list, and the cancel comes last.
// Callers loop over a copy of m_fronts and do not touch the front after this call.
void CAIKing::DissolveFront(CFront* front) {
    ReclaimUnits(this, front->GetArmyList());
    RemoveFront(front);
    front->Cancel();
}

namespace {

// The last allied-area group of the country that holds the province's area.
CAlliedArea* FindGroupOf(CVQCountry& country, const CProvince& province) {
    // A province without an area, or whose area is not land, leaves land null, so no group matches
    // and the result is null. UpdateFronts takes that as a reason to drop the province from its
    // front.
    CVQOwnerArea* area = province.GetArea();
    CVQLandArea* land = area ? area->AsLandArea() : nullptr;
    CAlliedArea* found = nullptr;
    for (auto* node = country.GetAlliedAreas().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && land && node->value->ContainsArea(land)) found = node->value;
    return found;
}

}  // namespace

// Runs in three stages that must keep this order: repair the link between units and their holders,
// clean up the existing fronts, then match border provinces to fronts. The last stage relies on
// spent fronts being gone already, so that their provinces count as free.
void CAIKing::UpdateFronts() {
    if (!m_country) return;
    CVQCountry& country = *m_country;
    const int self = country.GetIndex();
    // The fallback capital is the country's, read by every machine's supply draws: it is chosen
    // anew by an event every machine runs after the hour's dated work, not here on the host alone.
    if (country.MustResetCapital())
        CVQEvent::PostAfterDated(std::make_unique<CVQGenericEvent>(_CVQEVT_RESET_CAPITAL_, country.GetID()), true);

    // Units whose holder is gone come back; units a holder forgot rejoin its list. A holder's list
    // is searched for each of its units: what it holds (every node, as its search sees them) is
    // gathered once, and afresh after a take-back, which may move units between lists.
    std::vector<std::pair<const CVQUnitList*, std::vector<const CVQUnit*>>> held;  // few holders; members sorted
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit || !unit->IsArmy() || !unit->m_agent || !CAIAgent::IsLiveAgent(unit->m_agent)) continue;
        CAIAgent* holder = unit->m_agent;
        if (holder->IsCancelled() || !holder->IsActive()) {
            ReceiveArmy(unit);
            held.clear();
        } else if (CVQUnitList* list = holder->GetArmyList()) {
            auto members = std::find_if(held.begin(), held.end(), [&](const auto& entry) { return entry.first == list; });
            if (members == held.end()) {
                std::vector<const CVQUnit*> units;
                for (auto* entry = list->GetHeadNode(); entry; entry = entry->next) units.push_back(entry->value);
                // std::less gives a total order even for pointers to unrelated objects, which the
                // plain < operator does not promise; the binary search below must use the same
                // order.
                std::sort(units.begin(), units.end(), std::less<const CVQUnit*>());
                members = held.insert(held.end(), {list, std::move(units)});
            }
            std::vector<const CVQUnit*>& units = members->second;
            const auto at = std::lower_bound(units.begin(), units.end(), unit, std::less<const CVQUnit*>());
            if (at == units.end() || *at != unit) {
                // Inserting at the lower bound keeps the gathered copy sorted and in step with the
                // list, so later units of the same holder are still looked up correctly.
                units.insert(at, unit);
                list->AddTail(unit);
            }
        }
    }
    // The repair above has already run for every country; only the work on fronts stops here. A
    // controller equal to kCountryCount does not stop it, whatever the second value says.
    const auto [controller, humanOrNone] = country.GetMilitaryController();
    if (controller != kCountryCount && humanOrNone) return;

    // Existing fronts: dissolve the spent ones, split off what drifted into another region.
    std::vector<CFront*> madeThisPass;
    // The copy is needed because fronts are created and dissolved inside the loop. Fronts made in
    // this pass are not visited until the next call.
    for (CFront* front : std::vector<CFront*>(m_fronts)) {
        // One busy front ends the whole update, including the border provinces below, not just its
        // own turn.
        if (front->busy) return;
        if (front->GetProvinces().IsEmpty() || front->tickCount > kFrontTickLimit) {
            DissolveFront(front);
            continue;
        }
        for (CFrontProvince* record : LiveEntries(front->GetProvinces())) {
            CProvince* p = GetProvince(record->province);
            CAlliedArea* group = p ? FindGroupOf(country, *p) : nullptr;
            if (!group) {
                front->RemoveProvince(record->province);
                if (front->GetProvinces().IsEmpty()) {
                    DissolveFront(front);
                    break;
                }
                continue;
            }
            // If another country leads the group, the whole front goes, not just this province,
            // and its units return to the king.
            if (group->ChooseAreaByValue(&country) != self && !front->busy) {
                DissolveFront(front);
                break;
            }
            // The front's first area decides where it belongs: a province whose group also
            // contains that area stays, the others are moved out.
            CVQOwnerArea* first = front->GetFirstArea();
            CVQLandArea* firstLand = first ? first->AsLandArea() : nullptr;
            if (firstLand && group->ContainsArea(firstLand)) continue;
            // Provinces that drifted into the same area share one new front, even when they come
            // from different old fronts, because madeThisPass outlives the loop over fronts.
            CFront* target = nullptr;
            for (CFront* made : madeThisPass)
                if (made->GetFirstArea() == p->GetArea()) target = made;
            if (!target) {
                AITrace("%s creates a new front from splintered front.", country.GetName());
                target = CreateFront(p->GetArea());
                madeThisPass.push_back(target);
            }
            // The id is copied out before the removal, since record belongs to the list that
            // RemoveProvince changes.
            const int id = record->province;
            front->RemoveProvince(id);
            target->AddProvince(id);
            // The units are gathered first because handing one to the target may change the army
            // list being walked.
            std::vector<CVQUnit*> here;
            for (auto* node = front->GetArmyList()->GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value && node->value->GetLocation() == id) here.push_back(node->value);
            for (CVQUnit* unit : here) target->ReceiveArmy(unit);
        }
    }

    // Border provinces of the groups this country leads, gathered before any is updated: handing
    // a unit to a front may end its battle and hand a province over, which builds the allied
    // groups and their lists anew.
    std::vector<CProvince*> provinces;
    for (auto* groupNode = country.GetAlliedAreas().GetHeadNode(); groupNode; groupNode = groupNode->next) {
        CAlliedArea* group = groupNode->removed ? nullptr : groupNode->value;
        if (!group || group->ChooseAreaByValue(&country) != self) continue;
        for (auto* areaNode = group->GetHeadNode(); areaNode; areaNode = areaNode->next) {
            CVQLandArea* area = areaNode->removed ? nullptr : areaNode->value;
            if (!area) continue;
            for (auto* node = area->GetProvinces().GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value) provinces.push_back(node->value);
        }
    }
    for (CProvince* p : provinces) UpdateBorderProvince(*p);
}

// Settles who holds the province, scans its neighbours for enemies and for this king's fronts,
// then adds or removes it. A province that is already in one of this king's live fronts and still
// faces an enemy is left as it is.
void CAIKing::UpdateBorderProvince(CProvince& p) {
    CVQCountry& country = *m_country;
    const int self = country.GetIndex();
    const int id = p.GetIndex();
    if (CFront* held = p.aiFront) {
        // Liveness is tested before anything is read through the pointer. For a dead front only
        // the pointer is cleared, as there may be no object left to remove the province from.
        if (!CAIAgent::IsLiveAgent(held) || held->IsCancelled()) {
            p.aiFront = nullptr;
        } else if (held->GetKing() != this) {
            // Another king's busy front keeps the province for now; the next update tries again.
            if (held->busy) return;
            held->RemoveProvince(id);
            p.aiFront = nullptr;
        }
    }

    // Up to three distinct fronts in neighbour order. The first takes the province, the others
    // become candidates for merging.
    std::vector<CFront*> nearby;
    bool hostile = false;
    for (int i = 0; i < p.GetNeighbourCount(); ++i) {
        const SNeighbour& link = p.GetNeighbour(i);
        const CProvince* n = GetProvince(link.id);
        if (!IsPassableLand(link, n)) continue;
        CFront* front = n->aiFront;
        if (front && front->GetKing() == this && front->IsActive() && nearby.size() < 3 &&
            std::find(nearby.begin(), nearby.end(), front) == nearby.end())
            nearby.push_back(front);
        const int c = n->GetControllerId();
        if (!n->GetController() || c == self || country.IsAlliedWith(c) || !country.IsAtWarWith(c)) continue;
        // A border counts only if both sides have infrastructure, so an enemy next door without it
        // does not call for a front.
        if (HasInfrastructure(p) && HasInfrastructure(*n)) hostile = true;
    }

    if (hostile && !p.aiFront) {
        CFront* front = nearby.empty() ? nullptr : nearby[0];
        if (!front) {
            AITrace("%s creates a new front.", country.GetName());
            front = CreateFront(p.GetArea());
        }
        front->AddProvince(id);
        AITrace("%s adds province %s to a front.", country.GetName(), ProvinceName(id));
        AssignUnitsToFront(*front, p);
        CFront* survivor = front;
        // The new province links fronts that were separate, so they are merged into one. With 10
        // divisions against 6 the survivor absorbs the other; with 6 against 6 the other absorbs
        // it and becomes the survivor for the next comparison. Liveness is checked again because
        // earlier steps may have ended a front.
        for (size_t i = 1; i < nearby.size(); ++i) {
            CFront* other = nearby[i];
            if (other == survivor || !CAIAgent::IsLiveAgent(other) || other->IsCancelled()) continue;
            // The larger army absorbs the smaller; on a tie the later-found front absorbs.
            if (ArmyDivisions(*survivor) > ArmyDivisions(*other)) {
                survivor->Merge(other);
            } else {
                other->Merge(survivor);
                survivor = other;
            }
        }
    } else if (!hostile) {
        // Searches every front's own list instead of trusting p.aiFront, which may have been
        // cleared above while a front still lists the province.
        for (CFront* front : std::vector<CFront*>(m_fronts)) {
            if (!front->FindProvince(id)) continue;
            front->RemoveProvince(id);
            AITrace("%s: Province %s is no longer in the front.", country.GetTag(), ProvinceName(id));
            if (front->GetProvinces().IsEmpty()) DissolveFront(front);
        }
    }
}

// Offers the front the units standing in the province and in land provinces next to it. Units held
// by other agents are taken over, but a unit that already serves a front stays there.
void CAIKing::AssignUnitsToFront(CFront& front, const CProvince& p) {
    CVQCountry& country = *m_country;
    const int self = country.GetIndex();
    auto offer = [&](CVQUnit* unit) {
        if (!unit->IsArmy() || unit->m_owner != self || unit->HasGarrisonDivision() || unit->HasLockedDivision() ||
            unit->CountDivisionsOfType(kDivisionParatrooper) > 0)
            return;
        if (unit->m_agent && CAIAgent::IsLiveAgent(unit->m_agent) && unit->m_agent->IsFront()) return;
        if (front.ReceiveArmy(unit)) AITrace("%s assigns unit %s to a front.", country.GetName(), unit->GetName());
    };
    for (CVQUnit* unit : LiveEntries(p.GetUnitList())) offer(unit);
    for (int i = 0; i < p.GetNeighbourCount(); ++i) {
        const SNeighbour& link = p.GetNeighbour(i);
        const CProvince* n = GetProvince(link.id);
        if (!IsPassableLand(link, n)) continue;
        // A neighbour in another area is skipped when the same country controls both provinces.
        // One in the same area, or under a different controller, is still searched for this
        // country's units.
        if (n->GetArea() != p.GetArea() && n->GetController() == p.GetController()) continue;
        for (CVQUnit* unit : LiveEntries(n->GetUnitList())) offer(unit);
    }
}

// Looks only within the province's own area and returns 0 when there is no base or no area.
int CAIKing::FindNearestAirBase(int province) const {
    const CProvince* from = GetProvince(province);
    CVQOwnerArea* area = from ? from->GetArea() : nullptr;
    if (!area) return 0;
    float best = 1000000.0f;
    int found = 0;
    for (auto* node = area->GetProvinces().GetHeadNode(); node; node = node->next) {
        const CProvince* q = node->removed ? nullptr : node->value;
        if (!q || !q->HasBuilding(kBuildingTypeAirBase)) continue;
        // A base in the province itself scores -1 and beats any distance. With a hostile neighbour
        // it scores 14, so a quiet base 10 away wins, while a threatened one at 10 + 15 = 25
        // loses.
        float distance = q->GetIndex() == province ? -1.0f : ProvinceDistance(province, q->GetIndex());
        if (q->HasHostileNeighbour(false)) distance += 15.0f;
        if (distance < best) best = distance, found = q->GetIndex();
    }
    return found;
}

// Picks one unit per round, the one with the lowest score, until the request is filled or nobody
// qualifies. The result is the division total of the chosen units, which can fall short of wanted
// but never exceeds it.
int CAIKing::ReinforceFrontUrgently(int wanted, CFront* front, int province) {
    if (!front || !m_country) return 0;
    CVQCountry& country = *m_country;
    AITrace("%s: Front %s urgently requests %d more divisions.", country.GetName(), front->GetName(), wanted);
    const CProvince* target = GetProvince(province);
    CVQOwnerArea* area = target ? target->GetArea() : nullptr;
    if (!area) return 0;
    auto inArea = [&](const CVQUnit& unit) {
        const CProvince* at = unit.GetProvince();
        return at && at->GetArea() == area;
    };
    std::vector<CVQUnit*> units;
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->IsArmy() && inArea(*node->value)) units.push_back(node->value);
    int total = 0, garrisoned = 0;
    CAIAgent* garrison = m_garrisonMinister;
    for (CVQUnit* unit : units) {
        total += DivisionsOf(*unit);
        if (garrison && unit->m_agent == garrison) garrisoned += DivisionsOf(*unit);
    }
    // Also guards the division below against a zero total.
    if (total == 0) return 0;
    const float garrisonShare = static_cast<float>(garrisoned) / static_cast<float>(total);
    const float minGarrison = country.ai ? country.ai->min_garrison_prop : 0.1f;
    const bool areaHasAirBase = FindNearestAirBase(province) != 0;
    CAIAgent* transport = m_transportMinister;
    const int requesterProvinces = front->GetProvinces().GetCount();

    int given = 0;
    while (given < wanted) {
        // A random province of the front is the reference point.
        int reference = province;
        if (requesterProvinces > 0) {
            // The pick counts down over live entries, so 2 selects the third one. If the walk ends
            // early, the requested province remains the reference.
            int pick = AIRand() % requesterProvinces;
            for (auto* node = front->GetProvinces().GetHeadNode(); node; node = node->next) {
                if (node->removed || !node->value) continue;
                if (pick-- == 0) {
                    reference = node->value->province;
                    break;
                }
            }
        }
        const int requesterArmy = ArmyDivisions(*front);
        CVQUnit* best = nullptr;
        float bestScore = 0.0f;
        for (CVQUnit* unit : units) {
            // Conditions are tested anew each round, since earlier handovers may have changed
            // them. Units are not split: with 5 wanted and 3 given, a unit of 3 is passed over and
            // a unit of 2 fits.
            if (!CVQUnit::IsLiveUnit(unit) || unit->IsInCombat() || unit->m_retreating || !inArea(*unit) ||
                unit->m_agent == front || given + DivisionsOf(*unit) > wanted || unit->HasGarrisonDivision() ||
                unit->HasLockedDivision())
                continue;
            // Lower is better, and the additions rank the sources. A free unit at distance 30
            // beats a transport unit at 15 (35) and another front's unit at 5 (105).
            float score = ProvinceDistance(reference, unit->GetLocation());
            if (transport && unit->m_agent == transport) score += 20.0f;
            if (unit->IsAllParatroopers() && areaHasAirBase) score += 40.0f;
            // A garrison unit is refused only when the garrison share is at or below the minimum
            // and the front already has two divisions per province. With 3 provinces, 6 divisions
            // block the transfer and 5 still allow it.
            if (garrison && unit->m_agent == garrison && garrisonShare <= minGarrison &&
                requesterArmy >= 2 * requesterProvinces)
                continue;
            CAIAgent* holder = unit->m_agent && CAIAgent::IsLiveAgent(unit->m_agent) ? unit->m_agent : nullptr;
            if (holder && holder->IsFront()) {
                auto* donor = static_cast<CFront*>(holder);
                score += 100.0f;
                if (donor->tickCount < kDonorFrontMinimumTicks) continue;
                // The requester must be clearly worse off: a donor ratio of 1.0 needs a requester
                // ratio of at least 1.25.
                if (EnemyRatio(*donor) * 1.25f > EnemyRatio(*front)) continue;
                const int donorArmy = ArmyDivisions(*donor);
                const int remaining = donorArmy - DivisionsOf(*unit);
                // The donor must keep at least one division per province.
                if (remaining < donor->GetProvinces().GetCount()) continue;
                const CProvince* at = unit->GetProvince();
                // Next to an enemy, a unit may leave only if its province has at least two idle
                // units of the donor.
                if (at && at->HasHostileNeighbour(false) && donor->CountIdleUnitsInProvince(unit->GetLocation()) < 2)
                    continue;
                // Stops a transfer that would leave the donor worse off than the requester is now:
                // 10 enemies over 5 remaining is 2.0, against 9 over 6, or 1.5, so the unit stays.
                // A requester with less than one division per province is exempt.
                if (requesterArmy >= requesterProvinces && requesterArmy > 0 && remaining > 0 &&
                    static_cast<float>(donor->enemyDivisions) / static_cast<float>(remaining) >
                        static_cast<float>(front->enemyDivisions) / static_cast<float>(requesterArmy))
                    continue;
            }
            // Only a unit that would beat the current best reaches the path search below; on a tie
            // the earlier unit stays.
            if (best && !(score < bestScore)) continue;
            const CProvince* at = unit->GetProvince();
            // The path check applies only to units starting from a province with infrastructure,
            // and it runs to the requested province, not to the random reference.
            if (at && HasInfrastructure(*at)) {
                CVQSafeLandPath path;
                if (!path.Find(unit, unit->GetLocation(), province) || path.HasLowInfrastructure()) continue;
            }
            best = unit;
            bestScore = score;
        }
        if (!best) break;
        CAIAgent* holder = best->m_agent && CAIAgent::IsLiveAgent(best->m_agent) ? best->m_agent : nullptr;
        const std::string from = holder && holder->IsFront() ? "Front " + static_cast<CFront*>(holder)->GetName()
                                 : holder && holder == garrison ? std::string("Garrison")
                                                                : std::string("an other agent");
        AITrace("%s: Unit %s (%d divs) in %s belonging to %s given to requesting agent.", country.GetName(),
                best->GetName(), DivisionsOf(*best), ProvinceName(best->GetLocation()), from);
        if (transport && holder == transport) m_transportMinister->Cancel();
        given += DivisionsOf(*best);
        // A redeployed unit is only posted for the move here and does not join the front's army in
        // this call; otherwise it joins first and then marches.
        if (front->ShouldUseStrategicRedeployment(best, province)) {
            country.PostRedeployUnit(best, province);
        } else if (front->ReceiveArmy(best)) {
            front->MoveUnitSafe(best, province);
        }
        // Each round removes its unit from the candidates, so none is chosen twice and the loop
        // must end.
        std::erase(units, best);
    }
    return given;
}
