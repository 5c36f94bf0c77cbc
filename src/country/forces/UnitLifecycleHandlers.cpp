// The country's handlers that make, remove and rename units, move leaders and carried units
// between units, activate a leader, raise the revolt risk, take a technology from another
// country and cancel a construction. They run alike on every machine: the sender or the host's
// server decided, so they only carry the decision out.
#include "country/Country.h"

#include "core/GameClock.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "events/net/Network.h"
#include "military/Leader.h"
#include "military/Unit.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "scripted/CommandExecution.h"
#include "shell/GameMessages.h"
#include "shell/Settings.h"
#include "world/Construction.h"
#include "world/Province.h"

#include <algorithm>

namespace {

// A trade action's price above this is not charged for a handed-over technology.
constexpr int kFreeTechnologyPrice = 100000;
constexpr int kTradeAction = 18;
constexpr int kGainTechMessage = 10;
// The army-on-fleet record: the new army, then the fleet that carries it.
constexpr size_t kArmyOnFleetArmy = 38, kArmyOnFleetFleet = 46;
// The one-leader transfer names the leader after the two units.
constexpr size_t kTransferLeader = 42;

// The unit of an identity, unless it is already on its way out.
CVQUnit* FindLiveUnit(const CVQID& id) {
    CVQUnit* unit = CVQUnit::Find(id);
    return unit && !unit->m_deleted ? unit : nullptr;
}

// A leader displaced from a unit goes back to the leader list of the unit's controlling country
// with no unit.
void ReturnDisplacedLeader(CVQUnit& unit, CVQLeader& leader) {
    if (CVQCountry* holder = unit.GetControllingCountry())
        if (!holder->dormant_leaders.Contains(&leader)) holder->dormant_leaders.AddTail(&leader);
    leader.m_unit = nullptr;
}

// Whether a leader outranks a commander: a lower rank number, or the same rank and more skill.
bool Outranks(const CVQLeader& leader, const CVQLeader& commander) {
    return leader.m_rank < commander.m_rank || (leader.m_rank == commander.m_rank && leader.m_skill > commander.m_skill);
}

}  // namespace

int CVQCountry::CreateUnitFromEvent(CVQEvent* event, int kind) {
    const CVQBuildUnitEventData record = DecodeEvent<CVQBuildUnitEventData>(*event);
    // A new unit always stands somewhere: a province off the map makes none.
    if (record.province <= 0) return kEventConsumed;
    CVQUnit* unit = CreateUnit(kind, record.province, record.unit, GetCurrentDate(), record.leader, record.agent,
                               record.name.c_str());
    if (unit) unit->UpdateStatusBar();
    return kEventConsumed;
}

int CVQCountry::OnCreateArmy(CVQEvent* event) { return CreateUnitFromEvent(event, kUnitLand); }
int CVQCountry::OnCreateAir(CVQEvent* event) { return CreateUnitFromEvent(event, kUnitAir); }
int CVQCountry::OnCreateFleet(CVQEvent* event) { return CreateUnitFromEvent(event, kUnitNaval); }

int CVQCountry::OnCreateArmyOnFleet(CVQEvent* event) {
    CVQUnit* fleet = FindLiveUnit(FieldID(*event, kArmyOnFleetFleet));
    if (!fleet || !fleet->IsFleet()) return kEventConsumed;
    // Made where the fleet lies and taken aboard at once, so it stands in no province.
    CVQUnit* army =
        CreateUnit(kUnitLand, fleet->GetLocation(), FieldID(*event, kArmyOnFleetArmy), GetCurrentDate(), CVQID(), CVQID(), "");
    if (!army) return kEventConsumed;
    fleet->LoadCarried(army);
    army->UpdateStatusBar();
    return kEventConsumed;
}

// Only this country's own units: an event naming another country's unit removes nothing.
int CVQCountry::OnUnitDelete(CVQEvent* event) {
    CVQUnit* unit = FindLiveUnit(FieldID(*event, Rec::kUnitObject));
    if (unit && unit->m_owner == GetIndex()) RemoveUnit(unit->GetID());
    return kEventNotHandled;
}

// The host's answer to a disband request; no manpower or material comes back.
int CVQCountry::OnDisbandUnit(CVQEvent* event) {
    CVQUnit* unit = FindLiveUnit(FieldID(*event, Rec::kUnitObject));
    if (!unit || unit->m_owner != GetIndex()) return kEventConsumed;
    if (unit->m_divisions.empty()) unit->m_emptied = true;
    RemoveUnit(unit->GetID());
    return kEventConsumed;
}

int CVQCountry::OnRenameObject(CVQEvent* event) {
    const CVQID id = FieldID(*event, Rec::kRenameObject);
    const std::string name = FieldText(*event, Rec::kRenameText, Rec::kRenameTextField);
    if (id.type == kIdTypeProvince) {
        if (CProvince* province = GetProvince(id.id)) province->SetName(name.c_str());
        return kEventConsumed;
    }
    if (auto* object = dynamic_cast<CVQObj*>(LookupDynamicObject(id))) object->SetName(name.c_str());
    return kEventConsumed;
}

int CVQCountry::OnTransferOneLeader(CVQEvent* event) {
    CVQUnit* from = CVQUnit::Find(FieldID(*event, Rec::kTransferSource));
    CVQUnit* to = CVQUnit::Find(FieldID(*event, Rec::kTransferTarget));
    CVQLeader* leader = FindKnownLeader(FieldID(*event, kTransferLeader));
    if (!from || !to || !leader) return kEventConsumed;
    // Another country's leader is never taken over by this event.
    if (leader->m_countryId != GetIndex()) return kEventConsumed;
    if (from->m_leader == leader) from->m_leader = nullptr;
    to->SetLeader(leader->GetID());
    return kEventConsumed;
}

int CVQCountry::OnTransferAllLeaders(CVQEvent* event) {
    CVQUnit* from = CVQUnit::Find(FieldID(*event, Rec::kTransferSource));
    CVQUnit* to = CVQUnit::Find(FieldID(*event, Rec::kTransferTarget));
    if (!from || !to || from == to || !from->m_leader) return kEventConsumed;
    CVQLeader* leader = from->m_leader;
    if (leader->m_countryId != GetIndex()) return kEventConsumed;
    const CVQLeader& commander = to->m_leader ? *to->m_leader : to->GetDefaultLeader();
    if (!Outranks(*leader, commander)) return kEventConsumed;
    if (CVQLeader* displaced = to->m_leader) ReturnDisplacedLeader(*to, *displaced);
    to->m_leader = leader;
    leader->m_unit = to;
    from->m_leaderArrival = GetCurrentDate();
    from->m_leader = nullptr;
    return kEventConsumed;
}

int CVQCountry::OnActivateLeader(CVQEvent* event) {
    CVQUnit* unit = FindLiveUnit(FieldID(*event, Rec::kActivateUnit));
    CVQLeader* leader = FindKnownLeader(FieldID(*event, Rec::kActivateLeader));
    if (!leader) return kEventConsumed;
    if (!leader->IsAvailable()) {
        leader->m_startYear = GetCurrentDate().GetYear();
        leader->m_changed = true;
    }
    if (!unit) {
        leader->m_dormant = false;
        leader->m_changed = true;
        if (!dormant_leaders.Contains(leader)) dormant_leaders.AddTail(leader);
    } else {
        if (CVQUnit* commanded = leader->m_unit) {
            if (commanded->m_leader == leader) commanded->ClearLeader();
            leader->m_unit = nullptr;
        }
        if (CVQLeader* displaced = unit->m_leader; displaced && displaced != leader)
            ReturnDisplacedLeader(*unit, *displaced);
        unit->m_leader = leader;
        leader->m_unit = unit;
    }
    leadertable.Remove(leader);
    return kEventConsumed;
}

int CVQCountry::OnTransferAllArmies(CVQEvent* event) {
    CVQUnit* from = CVQUnit::Find(FieldID(*event, Rec::kTransferSource));
    CVQUnit* to = CVQUnit::Find(FieldID(*event, Rec::kTransferTarget));
    // The senders pair units of one kind; any other pair moves nothing.
    if (!from || !to || from == to || from->m_kind != to->m_kind || from->IsArmy()) return kEventConsumed;
    // A fleet hands over its armies first, then its air groups, each in list order.
    for (const bool armies : {true, false}) {
        std::vector<CVQUnit*> moving;
        for (CVQUnit* carried : from->m_carried)
            if (carried && carried->IsArmy() == armies) moving.push_back(carried);
        for (CVQUnit* carried : moving) {
            std::erase(from->m_carried, carried);
            carried->m_carrier = nullptr;
            to->LoadCarried(carried);
        }
        if (from->IsAir()) break;
    }
    return kEventConsumed;
}

int CVQCountry::OnChangeModifier(CVQEvent* event) {
    revoltrisk += static_cast<float>(FieldI32(*event, Rec::kPayload));
    const CGameDate end = GetCurrentDate() + FieldDate(*event, Rec::kPayload + 4);
    if (revoltriskdate.GetTotalHours() < end.GetTotalHours()) revoltriskdate = end;
    return kEventConsumed;
}

int CVQCountry::OnGetTech(CVQEvent* event) {
    const CVQID techId = FieldID(*event, Rec::kTechID);
    CTechnologyApp* tech = FindTechnologyApp(techId);
    CVQCountry* giver = GetCountry(FieldI32(*event, Rec::kTechGiver));
    if (!tech || !giver) return kEventNotHandled;
    // The trade price is paid even when the receiver knows the technology already.
    const int price = giver->GetDiplomacy().GetActionCost(kTradeAction, 0, GetIndex());
    if (price <= kFreeTechnologyPrice) giver->money -= static_cast<float>(price);
    // Only what the giver knows changes hands, and never to itself.
    if (giver == this || !giver->techapps.Contains(techId)) return kEventNotHandled;
    if (techapps.Contains(techId) || deactivate.Contains(techId)) return kEventNotHandled;
    techapps.AddTail(techId);
    if (tech->effects) ExecuteCommands(*tech->effects, this, nullptr, nullptr);
    if (g_humanPlayerFlags[GetIndex()] == 1)
        PostMessageWithSubjectAnd2Args(kGainTechMessage, giver->GetIndex(), "", CountryNameFromId(giver->GetIndex()),
                                       tech->GetName());
    for (auto it = application.begin(); it != application.end();) {
        CTechnologyProject& project = **it;
        if (project.application != tech) {
            ++it;
            continue;
        }
        if (project.team) project.SetTeam(nullptr);
        it = application.erase(it);
    }
    return kEventNotHandled;
}

int CVQCountry::OnCancelConstruction(CVQEvent* event) {
    auto* construction = dynamic_cast<CVQConstruction*>(LookupDynamicObject(FieldID(*event, Rec::kIdentityObject)));
    if (!construction) return kEventConsumed;
    // The province ends it as it ends one whose time ran out.
    CVQConstructionSpriteEventData record;
    record.header.type = _CVQEVT_EXPIRE_CONSTRUCTION_;
    record.header.addressee = CVQID(kIdTypeProvince, construction->province);
    record.construction = construction->GetID();
    record.province = construction->province;
    CVQEvent::ProcessNow(std::make_unique<CVQConstructionSpriteEvent>(record));
    return kEventConsumed;
}
