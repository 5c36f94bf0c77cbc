/*
 * Carries an admiral's state through a saved game in three stages. Write turns the live admiral
 * into a tree of key and value pairs, Read parses the same keys back into an SAdmiralSaved, which
 * holds numbers and identities but no pointers, and the two Resume methods look those up in the
 * loaded game and put them into an admiral that has already started. ResumePlans has to come
 * before ResumeRoles, because the roles go to fleets whose agent is still the admiral. What the
 * loaded game cannot find is skipped, while a malformed block is reported through the reader.
 */
#include "ai/AdmiralSavedState.h"

#include "ai/AgentSavedParts.h"
#include "ai/AIKing.h"
#include "ai/operations/Admiral.h"
#include "ai/operations/NavalASWPlan.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "military/Unit.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"
#include "world/Province.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <set>
#include <utility>

namespace {

// The role names in the order the block writes them; "held" is the admiral's own fleet list.
enum EAdmiralRole {
    // The numbers index both kAdmiralRoles and the table of lists in ResumeRoles, so a new role
    // needs the same place in all three. Held stays at 0, as the loops over the role lists start
    // at 1.
    kRoleHeld,
    kRoleAttack,
    kRoleBase,
    kRoleASW,
    kRoleTransport,
    kRoleSubmarine,
    kRoleRetired
};
// These words stand in the save itself. ReadRoleFleet fails on a word it does not find here, so
// renaming one makes saves that contain the old word unreadable.
constexpr std::array<const char*, 7> kAdmiralRoles = {"held",      "attack",    "base",   "asw",
                                                      "transport", "submarine", "retired"};

// Written by Write and compared by ReadPlan, so both sides change together.
constexpr const char* kASWPlanType = "NavalASW";

// The values go in bare, without keys, which is the form ReadProvinces expects. The list is
// allocated here and handed to the caller to hang into its tree.
CLSList* IntegerList(const std::vector<int>& values) {
    auto* list = new CLSList;
    for (int value : values) list->Add(new CLInteger(value));
    return list;
}

// The role is given for the admiral's own lists and left out for a plan's fleets: those are read
// by ReadFleetKey alone, which fails on a "role" key.
CLSList* FleetEntry(const CVQUnit& fleet, const char* role = nullptr) {
    auto* entry = new CLSList;
    if (role) entry->Add(Pair("role", new CLIdentifier(role)));
    entry->Add(Pair("type", new CLInteger(fleet.GetID().type)));
    entry->Add(Pair("id", new CLInteger(fleet.GetID().id)));
    return entry;
}

// Called before a nested block is read, since the loops over NextPairInBlock take the opening
// brace as already read.
void RequireBlock(CScriptReader& reader) {
    if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No left curly");
}

// Handles one pair of an identity, so that a role entry and a plan's fleet can share it while each
// runs its own loop.
void ReadFleetKey(CScriptReader& reader, const char* key, CVQID& id) {
    if (EqualNoCase(key, "type")) {
        int type = 0;
        // The number is read as an int and checked before it is narrowed to 16 bits; unchecked,
        // 65537 would turn into type 1.
        reader.ReadNumberInRange(type, 0, 65533);
        id.type = static_cast<uint16_t>(type);
    } else if (EqualNoCase(key, "id")) {
        reader.ReadNumberInRange(id.id, 0, INT_MAX);
    } else {
        reader.Fail("Computer player fleet : Unexpected field");
    }
}

void ReadRoleFleet(CScriptReader& reader, SAdmiralSaved& saved) {
    SAdmiralSaved::SFleet fleet;
    // The struct's default of 0 means held, so an entry without a role would pass for a held fleet
    // if this were not set to -1 first.
    fleet.role = -1;
    while (reader.NextPairInBlock("fleet")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "role")) {
            // The position in the table is the role's number: "asw" is found at index 3, which is
            // kRoleASW.
            const auto named = std::find_if(
                kAdmiralRoles.begin(), kAdmiralRoles.end(),
                [&](const char* role) { return EqualNoCase(reader.GetValue().GetText(), role); });
            if (reader.GetValue().Is(kTokenOpenBrace) || named == kAdmiralRoles.end())
                reader.Fail("Computer player fleet : Unknown role");
            fleet.role = static_cast<int>(named - kAdmiralRoles.begin());
        } else {
            ReadFleetKey(reader, key, fleet.id);
        }
    }
    // An entry lacking its role or its identity is dropped without an error, so the roles kept in
    // saved.fleets lie between 0 and 6.
    if (fleet.role >= 0 && !fleet.id.IsNull()) saved.fleets.push_back(fleet);
}

void ReadPlan(CScriptReader& reader, SAdmiralSaved& saved) {
    SAdmiralSaved::SPlan plan;
    // Records that a type was seen. The type has one accepted value, so the value itself is not
    // stored.
    bool known = false;
    while (reader.NextPairInBlock("plan")) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        if (EqualNoCase(key, "type")) {
            // The anti-submarine plans are the only ones the admiral starts.
            if (value.Is(kTokenOpenBrace) || !EqualNoCase(value.GetText(), kASWPlanType))
                reader.Fail("Computer player plan : Unknown type");
            known = true;
        } else if (EqualNoCase(key, "id")) {
            // Identities start at 1, which leaves 0 free to mean that none was given.
            reader.ReadNumberInRange(plan.id, 1, INT_MAX);
        } else if (EqualNoCase(key, "target")) {
            reader.ReadNumberInRange(plan.target, 0, INT_MAX);
        } else if (EqualNoCase(key, "priority")) {
            reader.ReadNumberInRange(plan.priority, -FLT_MAX, FLT_MAX);
        } else if (EqualNoCase(key, "start")) {
            reader.ReadNumberInRange(plan.start, 0, INT_MAX);
        } else if (EqualNoCase(key, "fleet")) {
            RequireBlock(reader);
            // Each "fleet" block names one fleet and is appended, so the fleets keep the order of
            // the file.
            CVQID id;
            while (reader.NextPairInBlock("fleet")) ReadFleetKey(reader, reader.GetKey().GetText(), id);
            if (!id.IsNull()) plan.fleets.push_back(id);
        } else if (EqualNoCase(key, "tick")) {
            RequireBlock(reader);
            ReadTickEntry(reader, plan.ticks);
        } else {
            reader.Fail("Computer player plan : Unexpected field");
        }
    }
    // A missing type is an error, but a plan without an identity is merely left out below.
    if (!known) reader.Fail("Computer player plan : No type");
    if (plan.id > 0) saved.plans.push_back(std::move(plan));
}

// Both fields are optional and keep their 0 when absent; the threat is stored either way.
void ReadThreat(CScriptReader& reader, SAdmiralSaved& saved) {
    SAdmiralSaved::SThreat threat;
    while (reader.NextPairInBlock("threat")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "value"))
            reader.ReadNumberInRange(threat.value, 0.0f, FLT_MAX);
        else if (EqualNoCase(key, "area"))
            reader.ReadNumberInRange(threat.area, 0, INT_MAX);
        else
            reader.Fail("Computer player threat : Unexpected field");
    }
    saved.threats.push_back(threat);
}

void ReadProvinces(CScriptReader& reader, std::vector<int>& provinces) {
    RequireBlock(reader);
    reader.ReadIntListPlain(provinces);
}

// Keeps the order and any repeats of the input and drops the numbers GetProvince finds nothing
// for, so callers can use the result without another null check.
std::vector<int> ProvincesKnown(const std::vector<int>& provinces) {
    std::vector<int> known;
    for (int id : provinces)
        if (GetProvince(id)) known.push_back(id);
    return known;
}

}  // namespace

// Every key written here must be one Read accepts, because Read fails on an unknown one. A fleet
// that is both held and in a role list gets an entry for each, and ResumeRoles relies on telling
// the two apart.
CLSList* CAdmiralSavedState::Write(CAIAdmiral& admiral) {
    auto* list = new CLSList;
    list->Add(Pair("size", new CLInteger(admiral.desiredFleetSize)));
    list->Add(Pair("spare", new CLInteger(admiral.spareShips)));
    list->Add(Pair("attackfleets", new CLInteger(admiral.attackFleetCount)));
    list->Add(Pair("wantedasw", new CLInteger(admiral.wantedASWFleets)));
    list->Add(Pair("base", IntegerList(admiral.m_baseProvinces)));
    // The admiral keeps pointers here, which mean nothing in a file, so the provinces are saved by
    // index.
    std::vector<int> unreachable;
    for (const CProvince* province : admiral.m_unreachable)
        if (province) unreachable.push_back(province->GetIndex());
    list->Add(Pair("unreachable", IntegerList(unreachable)));
    list->Add(Pair("destinations", IntegerList(admiral.m_fleetDestinations)));
    for (const auto& [value, area] : admiral.m_threatenedAreas) {
        auto* entry = new CLSList;
        entry->Add(Pair("value", new CLFloat(value)));
        entry->Add(Pair("area", new CLInteger(area)));
        list->Add(Pair("threat", entry));
    }
    const auto addRole = [&](EAdmiralRole role, const std::vector<CVQUnit*>& fleets) {
        // A fleet gone since the list's last pruning is left out, as the next pruning leaves it.
        for (const CVQUnit* fleet : fleets) {
            // The live check stands first so that m_deleted is read only from a unit that passed
            // it.
            if (!CVQUnit::IsLiveUnit(fleet) || fleet->m_deleted) continue;
            list->Add(Pair("fleet", FleetEntry(*fleet, kAdmiralRoles[role])));
        }
    };
    // The held fleets sit in a linked list, unlike the other roles. Copying them into a vector
    // lets the same addRole write them.
    std::vector<CVQUnit*> held;
    for (auto* node = admiral.m_fleets.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && CVQUnit::IsLiveUnit(node->value)) held.push_back(node->value);
    addRole(kRoleHeld, held);
    addRole(kRoleAttack, admiral.m_attackFleets);
    addRole(kRoleBase, admiral.m_baseFleets);
    addRole(kRoleASW, admiral.m_aswFleets);
    addRole(kRoleTransport, admiral.m_transportFleets);
    addRole(kRoleSubmarine, admiral.m_submarineFleets);
    addRole(kRoleRetired, admiral.m_retiredFleets);
    for (auto* node = admiral.GetPeons().GetHeadNode(); node; node = node->next) {
        if (node->removed || !CAIAgent::IsLiveAgent(node->value)) continue;
        auto* plan = dynamic_cast<CAINavalASWPlan*>(node->value);
        // A plan that is not running, or has no target, is not worth a line: ResumePlans starts
        // each plan it makes and needs a province to aim it at.
        if (!plan || !plan->IsActive() || plan->IsCancelled() || plan->IsFinished() || !plan->GetTarget())
            continue;
        auto* entry = new CLSList;
        entry->Add(Pair("type", new CLIdentifier(kASWPlanType)));
        entry->Add(Pair("id", new CLInteger(plan->GetID().id)));
        entry->Add(Pair("target", new CLInteger(plan->GetTarget()->GetIndex())));
        entry->Add(Pair("priority", new CLFloat(plan->m_priority)));
        entry->Add(Pair("start", new CLInteger(plan->m_startDate.GetTotalHours())));
        // A plan's fleets go in from head to tail without a role. ResumePlans walks them backwards
        // to rebuild this order.
        for (auto* fleet = plan->m_fleets.GetHeadNode(); fleet; fleet = fleet->next)
            if (!fleet->removed && fleet->value && CVQUnit::IsLiveUnit(fleet->value))
                entry->Add(Pair("fleet", FleetEntry(*fleet->value)));
        AddTickEntries(*entry, *plan);
        list->Add(Pair("plan", entry));
    }
    return list;
}

// The keys may come in any order. A key that is absent leaves the default in place, such as a size
// of 1, while "threat", "fleet" and "plan" may repeat and add one entry each time.
void CAdmiralSavedState::Read(CScriptReader& reader, SAdmiralSaved& saved) {
    while (reader.NextPairInBlock("admiral")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "size"))
            reader.ReadNumberInRange(saved.desiredFleetSize, 0, INT_MAX);
        else if (EqualNoCase(key, "spare"))
            reader.ReadNumberInRange(saved.spareShips, INT_MIN, INT_MAX);
        else if (EqualNoCase(key, "attackfleets"))
            reader.ReadNumberInRange(saved.attackFleetCount, INT_MIN, INT_MAX);
        else if (EqualNoCase(key, "wantedasw"))
            reader.ReadNumberInRange(saved.wantedASWFleets, INT_MIN, INT_MAX);
        else if (EqualNoCase(key, "base"))
            ReadProvinces(reader, saved.bases);
        else if (EqualNoCase(key, "unreachable"))
            ReadProvinces(reader, saved.unreachable);
        else if (EqualNoCase(key, "destinations"))
            ReadProvinces(reader, saved.destinations);
        else if (EqualNoCase(key, "threat")) {
            RequireBlock(reader);
            ReadThreat(reader, saved);
        } else if (EqualNoCase(key, "fleet")) {
            RequireBlock(reader);
            ReadRoleFleet(reader, saved);
        } else if (EqualNoCase(key, "plan")) {
            RequireBlock(reader);
            ReadPlan(reader, saved);
        } else
            reader.Fail("Computer player admiral : Unexpected field");
    }
}

// Fleets are looked up again by identity and must be naval and under the admiral's country. One
// that another agent already holds is left where it is.
void CAdmiralSavedState::ResumePlans(CAIAdmiral& admiral, const SAdmiralSaved& saved) {
    // The plans first, made as the admiral makes them; each takes its fleets from the admiral.
    // Handed over without the plan's orders: the fleets' missions are the saved ones already.
    for (const SAdmiralSaved::SPlan& entry : saved.plans) {
        CProvince* target = GetProvince(entry.target);
        // Without its target the plan is not made at all, so its fleets stay with their present
        // holder.
        if (!target) continue;
        auto* plan = new CAINavalASWPlan(admiral.GetKing());
        plan->SetOwner(&admiral);
        plan->SetTarget(target);
        plan->Start();
        admiral.AddPeon(plan);
        // Priority, start date, identity and ticks are set after Start and AddPeon, so the saved
        // values are the last ones written.
        plan->SetPriority(entry.priority);
        plan->m_startDate.SetFromHours(entry.start);
        RestoreAgent(*plan, entry.id, entry.ticks);
        // A fleet joins at the list's head: the last saved first keeps the saved order.
        for (auto it = entry.fleets.rbegin(); it != entry.fleets.rend(); ++it)
            if (CVQUnit* fleet = FindSavedUnitFor(admiral, *it, kUnitNaval); fleet && (!fleet->m_agent || fleet->m_agent == &admiral))
                plan->TakeUnit(fleet);
    }
}

// Works in two passes: the saved roles are filled in first, then fleets the save gave no role get
// back the one the admiral's start chose.
void CAdmiralSavedState::ResumeRoles(CAIAdmiral& admiral, const SAdmiralSaved& saved) {
    admiral.desiredFleetSize = saved.desiredFleetSize;
    admiral.spareShips = saved.spareShips;
    admiral.attackFleetCount = saved.attackFleetCount;
    admiral.wantedASWFleets = saved.wantedASWFleets;
    admiral.m_baseProvinces = ProvincesKnown(saved.bases);
    admiral.m_unreachable.clear();
    // GetProvince cannot give null here, as ProvincesKnown has just dropped the numbers it fails
    // on.
    for (int id : ProvincesKnown(saved.unreachable)) admiral.m_unreachable.push_back(GetProvince(id));
    admiral.m_fleetDestinations = saved.destinations;
    admiral.m_threatenedAreas.clear();
    for (const SAdmiralSaved::SThreat& threat : saved.threats)
        admiral.m_threatenedAreas.emplace(threat.value, threat.area);

    // The role lists as saved, of the fleets the admiral holds; a fleet its start gave a role that
    // the block does not name keeps that role.
    std::array<std::vector<CVQUnit*>*, kAdmiralRoles.size()> lists = {nullptr,
                                                                      &admiral.m_attackFleets,
                                                                      &admiral.m_baseFleets,
                                                                      &admiral.m_aswFleets,
                                                                      &admiral.m_transportFleets,
                                                                      &admiral.m_submarineFleets,
                                                                      &admiral.m_retiredFleets};
    std::array<std::vector<CVQUnit*>, kAdmiralRoles.size()> started;
    // Moves the start's choice aside and leaves the admiral's own list empty for the saved fleets.
    // Counting begins at 1 because the held role has a null entry in the table.
    for (size_t role = 1; role < lists.size(); ++role) started[role] = std::exchange(*lists[role], {});
    std::set<const CVQUnit*> named;
    std::vector<CVQUnit*> held;
    for (const SAdmiralSaved::SFleet& entry : saved.fleets) {
        CVQUnit* fleet = FindSavedUnit(entry.id);
        // A fleet that now belongs to another agent, for example to a plan, gets no role from the
        // admiral.
        if (!fleet || fleet->m_agent != &admiral) continue;
        if (entry.role == kRoleHeld) {
            held.push_back(fleet);
            continue;
        }
        // Held entries do not reach this line, so being held does not count as having a role: a
        // fleet saved just as held, but started as an attack fleet, remains one.
        named.insert(fleet);
        lists[static_cast<size_t>(entry.role)]->push_back(fleet);
    }
    for (size_t role = 1; role < lists.size(); ++role)
        for (CVQUnit* fleet : started[role])
            if (named.count(fleet) == 0 && fleet->m_agent == &admiral) lists[role]->push_back(fleet);
    // Moving the fleets to the head in reverse restores the saved order: for 55, 57, 60 the moves
    // are 60, then 57, then 55, and the list begins 55, 57, 60. Fleets the save does not name end
    // up behind them.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        if (admiral.m_fleets.Contains(*it)) {
            admiral.m_fleets.Remove(*it);
            admiral.m_fleets.AddHead(*it);
        }
}
