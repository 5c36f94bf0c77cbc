// Changes of owner and controller with all their consequences, and the choice of the country
// that takes control when a province is captured.
#include "world/Province.h"

#include "ai/AIAgent.h"
#include "core/GameClock.h"
#include "country/Country.h"
#include "country/economy/Development.h"
#include "core/Random.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/servers/ServerEvents.h"
#include "events/net/Network.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "rules/Global.h"
#include "world/AreaGraph.h"
#include "world/AreaPath.h"
#include "world/Building.h"
#include "world/OutputEpoch.h"
#include "world/GameMap.h"
#include "military/MiscValues.h"

#include <algorithm>
#include <vector>

// Counts real changes only; SetController returns before this when the controller stays the same.
int g_controlChangeCount = 0;

namespace {

// Both are positions in the MiscEconomy table. The revolt risk of a province taken by a country it
// is not national to is manpower times the second value plus the first.
constexpr int kMiscRevoltBase = 30;
constexpr int kMiscRevoltPerManpower = 31;

bool IsNationalOf(const CVQCountry* country, int province) {
    return country && country->IsNationalProvince(province);
}

// War as a change of hands sees it: the rebels fight everyone; otherwise a's record toward b.
bool ControlAtWar(const CVQCountry* a, const CVQCountry* b) {
    return a && b && a->IsAtWarWith(b->GetIndex());
}

// Two countries without an alliance share the same empty value, so the first must be tested or
// they would pass as allies.
bool SameAlliance(const CVQCountry* a, const CVQCountry* b) {
    return a && b && a->alliance && a->alliance == b->alliance;
}

// The country's capital (or fallback) area reaches the province's area over areas it may enter.
bool CapitalReaches(const CVQCountry* country, const CProvince& province) {
    return country && country->HasMilitaryAccessPath(country->GetCapitalProvince(), province.GetIndex());
}

// The neighbour must have an owner and be joined by a passable link. Only its controller is
// compared, so occupied land counts as well.
bool HasLeadingNeighbourControlledBy(const CProvince& province, const CVQCountry* country) {
    for (int i = 0; i < province.GetNeighbourCount(); ++i) {
        const SNeighbour& record = province.GetNeighbour(i);
        const CProvince* next = GetProvince(record.id);
        if (record.kind != kAdjacencyImpassable && next && next->GetOwner() && next->GetController() == country)
            return true;
    }
    return false;
}

// The divisions are gathered before any event is processed, because removing one while walking
// m_divisions could invalidate the loop.
void RemoveDivisionsOf(CVQUnit* unit) {
    std::vector<CDivision*> held;
    for (const auto& division : unit->m_divisions) held.push_back(division.get());
    for (CDivision* division : held) {
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_REMOVE_DIVISION_,
                                                      CVQID(kIdTypeCountry, unit->m_owner));
        event->SetID(Rec::kAddDivisionDivision, division->GetID()).SetI32(Rec::kAddDivisionDays, -1);
        CVQEvent::ProcessNow(std::move(event));
    }
}

// An air unit whose base fell: its disorganised divisions are lost; the rest flee, with losses,
// to the nearest (preferably unthreatened) base of its country, or are lost without one.
void RebaseAfterCapture(CVQUnit& unit, CVQCountry& captor) {
    CVQCountry* owner = GetCountry(unit.m_owner);
    if (!owner) return;
    unit.BroadcastOverrunStep(CVQUnit::kOverrunExileCleared);
    // Kills every division, or only those with organisation below zero. The list is copied first,
    // so the loop that kills never walks the unit's own container.
    auto kill = [&](bool all) {
        std::vector<CDivision*> doomed;
        for (const auto& division : unit.m_divisions)
            if (all || division->m_organisation < 0.0f) doomed.push_back(division.get());
        for (CDivision* division : doomed) owner->PostKillDivision(division, captor.GetIndex());
    };
    auto remove = [&] {
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_UNITDELETE_, owner->GetID());
        event->SetID(Rec::kUnitObject, unit.GetID());
        CVQEvent::ProcessBroadcastNow(std::move(event));
    };
    kill(false);
    if (unit.m_divisions.empty()) return remove();
    // A free base is tried first, then any base. Zero stands for no base, and then the whole unit
    // is killed and deleted.
    int base = owner->FindNearestFreeAirBase(unit.GetLocation());
    if (base == 0) base = owner->FindNearestAirBase(unit.GetLocation());
    if (base == 0) {
        kill(true);
        return remove();
    }
    for (const auto& division : unit.m_divisions) {
        const float s = division->m_strength - division->m_pendingStrengthLoss;
        // The loss lies between a quarter and nine tenths of the strength left. With 80 left, a
        // draw of 0 costs 20 and a draw of 32767 costs 72.
        const float strengthLoss =
            s * 0.25f + (s * 0.9f - s * 0.25f) * static_cast<float>(VQRand()) / 32767.0f;
        // All the organisation that remains is taken, so the unit arrives with none.
        const float organisationLoss = division->m_organisation - division->m_pendingOrganisationLoss;
        CVQEvent::ProcessBroadcastNow(std::make_unique<CVQDivisionLossesEvent>(
            division->GetID(), captor.GetIndex(), strengthLoss, organisationLoss));
    }
    unit.BroadcastOverrunStep(base);
    CVQEvent::ProcessNow(std::make_unique<CVQUnitMoveAddDestEvent>(unit.GetID(), static_cast<uint16_t>(base), 1,
                                                                   CGameDate()));
    unit.BroadcastOverrunStep(CVQUnit::kOverrunRetreat);
}

}  // namespace

// keepUnits spares the old owner's units and also hands control to the new owner, whoever held the
// province. The owner is assigned before the controller.
void CProvince::SetOwner(CVQCountry* newOwner, bool keepUnits) {
    CVQCountry* oldOwner = owner;
    const int id = GetIndex();
    if (!keepUnits && oldOwner) {
        // The old owner's own units here (or based here) are lost; units lent to it are spared.
        std::vector<CVQUnit*> lost;
        // Units to lose are collected first because RemoveUnit changes the list being walked.
        // Nodes already marked as removed and deleted units may still be in it and are skipped.
        for (auto* node = oldOwner->GetUnits().GetHeadNode(); node; node = node->next) {
            CVQUnit* unit = node->value;
            if (node->removed || !unit || unit->m_deleted) continue;
            // A unit is lent when it has a home country other than the old owner; a home of zero
            // counts as the old owner's own.
            const bool lent = unit->m_homeCountry != 0 && unit->m_homeCountry != oldOwner->GetIndex();
            const bool here = unit->GetLocation() == id || (unit->IsAir() && unit->m_base == id);
            if (!lent && here) lost.push_back(unit);
        }
        for (CVQUnit* unit : lost) {
            // The divisions go before the unit itself is marked as emptied and removed from its
            // country.
            RemoveDivisionsOf(unit);
            unit->m_emptied = true;
            CVQCountry* home = GetCountry(unit->m_homeCountry);
            (home ? home : oldOwner)->RemoveUnit(unit->GetID());
        }
    }
    // A province that had no owner keeps its risk when the new owner has no national claim; a
    // national owner always sets it to zero.
    if (oldOwner && !IsNationalOf(newOwner, id))
        revoltRisk = manpower * MiscEconomy(kMiscRevoltPerManpower) + MiscEconomy(kMiscRevoltBase);
    else if (IsNationalOf(newOwner, id))
        revoltRisk = 0.0f;
    AssignOwner(newOwner);
    // Control follows ownership only if the old owner held the province, so an occupier stays in
    // place. A province with neither owner nor controller also passes this test and gets both.
    if (oldOwner == controller || keepUnits) SetController(newOwner, false);
    // Set even if the owner stays the same, whereas the AI hears only of a real change.
    nationalismDate = GetCurrentDate();
    if (oldOwner != newOwner) NotifyAISubscribers2(AIN_OWNER_SET, &CAIAgent::OnOwnerSet, oldOwner, this);
}

// Everything before AssignController works on the province as the old controller held it; the loot
// and land areas come after. Either controller may be null, so each use of one is guarded.
void CProvince::SetController(CVQCountry* newController, bool byTreaty) {
    CVQCountry* old = controller;
    if (newController == old) return;
    const int id = GetIndex();
    // Read now because the loot further down depends on it, after control has passed. It is true
    // only with an old controller, so old can be used there without a test.
    const bool wasCapital = old && old->GetCapitalProvince() == id;
    ++g_controlChangeCount;
    g_mapDirty = true;
    prioritized = 0;

    // Each ControlAtWar call reads one country's record, so both directions are asked and a war
    // noted on either side counts.
    const bool war = old && newController && (ControlAtWar(old, newController) || ControlAtWar(newController, old));
    if (war || byTreaty)
        effectivity = 0.0f;
    else
        effectivity *= 0.5f;
    NoteOutputChanged();

    const int newId = newController ? newController->GetIndex() : 0;
    // National land calms at once. An ordinary country gets the full risk from manpower, while no
    // controller, the pseudo country or the rebels halve the risk already there.
    if (IsNationalOf(newController, id))
        revoltRisk = 0.0f;
    else if (newId != 0 && newId != kPseudoCountry && newId != kRebelCountry)
        revoltRisk = MiscEconomy(kMiscRevoltPerManpower) * manpower + MiscEconomy(kMiscRevoltBase);
    else
        revoltRisk *= 0.5f;

    if (byTreaty) {
        // A province worth 10 points gives 0.5 + 0.2 = 0.7: the new controller gains 0.7
        // belligerence and the old one loses 0.525. For national land the amount is a third, about
        // 0.233 and 0.175. Neither value falls below zero.
        float v = static_cast<float>(points) * 0.05f + 0.2f;
        if (IsNationalOf(newController, id)) v /= 3.0f;
        if (newController) newController->belligerence = std::max(0.0f, newController->belligerence + v);
        if (old) old->belligerence = std::max(0.0f, old->belligerence - v * 0.75f);
    }

    oil = rareMaterials = metal = energy = 0.0f;
    for (int type = 1; type < kProvinceBuildingSlots; ++type) {
        CBuilding* building = buildings[type];
        // Unused slots point to one shared empty building, which must not be altered, since every
        // other province's empty slots would see the change.
        if (building == &GetEmptyBuilding() || building->size < 0.01f) continue;
        const bool keepsMost = type == kBuildingTypeIndustry || type == kBuildingTypeInfrastructure;
        // Industry at 8 goes to 6, while most other works at 8 go to 0.8.
        building->SetLevel(building->currentSize * (keepsMost ? 0.75f : 0.1f));
    }

    if (old && IsAuthoritative()) {
        // The production server decides for every peer: the old controller's works here stop.
        for (const auto& item : old->GetDevelopments()) {
            if (!item || !item->IsProvinceDevelopment() || item->location != id) continue;
            auto cancel = std::make_unique<CVQRecordEvent>(_CVQEVT_CANCEL_DEVELOPMENT_,
                                                           CVQID(kIdTypeServer, kServerProduction));
            cancel->SetID(Rec::kIdentityObject, item->GetID()).SetI32(Rec::kIdentityValue, 0);
            CVQEvent::PostRequest(std::move(cancel));
        }
    }

    // Reactors and rocket sites are dismantled; their material turns into supplies.
    const std::pair<int, float> salvage[] = {{kBuildingTypeNuclearReactor, 2000.0f}, {kBuildingTypeRocketTest, 1000.0f}};
    // Runs after the damage loop, so the salvage is worked out from the size left by it. Moving it
    // up would pay for the undamaged size.
    for (const auto& [type, factor] : salvage) {
        CBuilding*& slot = buildings[type];
        // The shared empty building must never be deleted. A real one is deleted and its slot,
        // held by reference, is pointed back to the shared one so that no dangling pointer stays.
        if (slot == &GetEmptyBuilding()) continue;
        if (newController) newController->supplies = std::max(0.0f, newController->supplies + slot->currentSize * factor);
        delete slot;
        slot = &GetEmptyBuilding();
    }

    // The first controller a province gets leaves the date untouched.
    if (old) controlDate = GetCurrentDate();
    AssignController(newController);

    if (wasCapital && newController) {
        for (int resource : {kResourceSupplies, kResourceOil, kResourceRareMaterials, kResourceMetal, kResourceEnergy}) {
            float* from = old->StockOf(resource);
            float* to = newController->StockOf(resource);
            // A quarter changes hands: from a stock of 400 the captor gets 100 and 300 remain. A
            // negative stock yields nothing and is raised to zero.
            const float loot = std::max(0.0f, *from) * 0.25f;
            *to = std::max(0.0f, *to + loot);
            *from = std::max(0.0f, *from - loot);
        }
    }

    for (int other = 0; other < g_provinceCount; ++other) {
        CProvince& p = g_provinces[other];
        // Land provinces that used this one as their main province may no longer be connected to
        // it. This province is left out because its own head is set last.
        if (other != id && p.IsLand() && p.landAreaMainProvince == id) p.RecomputeLandArea();
    }
    // The land areas follow once the provinces headed from here have found their new heads.
    UpdateAreasOnControllerChange(this, newController, old);
    if (IsLand() && controller) {
        std::vector<const CVQOwnerArea*> seen;
        landAreaMainProvince = controller->MarkConnectedAreas(this, seen);
    }
}

// Chooses who gets control when x takes the province: x, its owner, an ally of x or the present
// controller. Null comes back when owner or x is missing, and also when the result is a missing
// controller; ResolveCapture ignores it.
CVQCountry* CProvince::GetCaptor(CVQCountry* x) const {
    if (!owner || !x) return nullptr;
    CVQCountry* result = nullptr;
    // If x is neither the owner nor at war with a controller who holds a neighbouring province,
    // control stays where it is. The exception is an owner allied to x, at peace with the
    // controller and reachable from its capital.
    if (!ControlAtWar(x, controller) && x != owner && controller && HasLeadingNeighbourControlledBy(*this, controller)) {
        const bool ownerTakes = SameAlliance(owner, x) && !ControlAtWar(controller, owner) && CapitalReaches(owner, *this);
        return ownerTakes ? owner : controller;
    }
    CVQCountry* candidate = nullptr;
    if (HasLeadingNeighbourControlledBy(*this, x)) {
        candidate = x;
    } else {
        // Without a passable neighbour held by x, the best ally is sought: one at war with the
        // controller and holding the most provinces, the first found winning a tie. Link kinds are
        // not tested here, so a province x owns and holds across an impassable border still
        // settles it for x.
        int most = -1;
        for (int i = 0; i < neighbourCount; ++i) {
            const CProvince* next = GetProvince(neighbours[i].id);
            if (!next || !next->GetOwner()) continue;
            CVQCountry* holder = next->GetController();
            if (next->GetOwner() == x && holder == x) {
                candidate = x;
                break;
            }
            if (holder && SameAlliance(holder, x) && ControlAtWar(holder, controller) &&
                static_cast<int>(holder->controlledprovinces.size()) > most) {
                most = static_cast<int>(holder->controlledprovinces.size());
                candidate = holder;
            }
        }
        if (!candidate) candidate = x;
    }
    // An owner retakes its own land. Otherwise a candidate that is a subject of x, and not the
    // owner, gives way to x.
    if (x == owner) candidate = x;
    if (candidate != owner && candidate != x && candidate->overlord == x->GetIndex()) candidate = x;

    // An allied owner gets its land back, an enemy controller loses it to the candidate, and in
    // other cases control does not move.
    if (x->alliance && x->alliance == owner->alliance)
        result = owner;
    else if (controller && controller != x && ControlAtWar(controller, x))
        result = candidate;
    else
        result = controller;

    // A much stronger x keeps an ally's land that the owner neither holds nor can reach. With ic
    // 100 against 40 the test passes (100 > 80); against 50 it fails (100 > 100).
    if (x != owner && result == owner && x->ic > 2 * owner->ic && owner != controller && !CapitalReaches(owner, *this))
        result = x;

    // The owner gets it from a stranger only while at least one of the two has no war. Alliance,
    // access or an overlord tie in either direction keeps the owner's claim.
    if (result && result == owner && result != x) {
        const bool access = x->GetRelation(result->GetIndex()).access || result->overlord == x->GetIndex() ||
                            x->overlord == result->GetIndex();
        if (!SameAlliance(result, x) && !access && x->GetWarSummary() && result->GetWarSummary()) result = x;
    }
    return result;
}

void CProvince::ResolveCapture(CVQCountry* captor, CVQCountry* capturer) {
    if (IsWater() || !controller || !owner || !captor || captor == controller) return;
    // A network host takes the province where the other machines hear of it, after the hour's
    // dated work: taken inside a round, it would hand the hour's later rounds here and nearby a
    // new holder, its works at a tenth and its air groups gone, on the host alone.
    if (IsNetworkHost() && g_combatServer) {
        // A capturer that is not known is passed as -1. The present controller goes along with the
        // captor.
        g_combatServer->HoldCapture(GetIndex(), captor->GetIndex(), capturer ? capturer->GetIndex() : -1,
                                    controller->GetIndex());
        return;
    }
    ResolveCaptureNow(captor);
}

// Repeats the checks of ResolveCapture, so a call made directly, or after the province has changed
// hands, does nothing when they fail.
void CProvince::ResolveCaptureNow(CVQCountry* captor) {
    if (IsWater() || !controller || !owner || !captor || captor == controller) return;
    auto change = std::make_unique<CVQRecordEvent>(_CVQEVT_PROVCHANGECONTROL_, captor->GetID());
    change->SetI32(Rec::kProvEventProvince, GetIndex());
    CVQEvent::ProcessBroadcastNow(std::move(change));
    ++m_captures;

    // Enemy air units based here flee to another base, or are lost without one.
    std::vector<CVQID> based;
    // IDs are kept instead of pointers because rebasing one unit can delete it; each is looked up
    // again before use. This runs after the change of control, and units in combat, bombardment or
    // motion are left alone.
    for (auto* node = unitList->GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->value;
        if (node->removed || !unit || !unit->IsAir() || unit->m_base != GetIndex() || unit->IsInCombat() ||
            unit->IsInBombardment() || unit->IsMoving())
            continue;
        const CVQCountry* owner = GetCountry(unit->m_owner);
        if (owner && owner->IsAtWarWith(captor->GetIndex())) based.push_back(unit->GetID());
    }
    for (const CVQID& id : based)
        if (CVQUnit* unit = CVQUnit::Find(id)) RebaseAfterCapture(*unit, *captor);
}


void ChangeProvinceControl(CVQCountry* country, const CVQEvent& event) {
    // The province id comes from the wire: only a province of the map changes hands.
    CProvince* province = GetProvince(FieldI32(event, Rec::kProvEventProvince));
    if (!country || !province || province->GetIndex() == 0) return;
    // The change is never by treaty here. A repeated event does no harm, since SetController
    // returns when the country already has control.
    province->SetController(country, false);
}
