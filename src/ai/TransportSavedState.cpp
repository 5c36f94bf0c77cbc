/*
 * Carries a computer-run country's sea transports through a save and a load. Write turns the live
 * minister and the king's running transport plans into script entries; ReadMinister and ReadPlan
 * parse such entries into a plain STransportSaved record; Resume makes live state of that record
 * again. The record names units, owners and plans by identity and not by pointer, so Resume looks
 * each one up and has to run after they exist. The field words must agree on both sides, as the
 * readers fail on a word they do not know.
 */
#include "ai/TransportSavedState.h"

#include "ai/AIKing.h"
#include "ai/AgentSavedParts.h"
#include "ai/operations/TransportMinister.h"
#include "ai/operations/TransportPlan.h"
#include "core/Identity.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "military/Unit.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"
#include "world/Province.h"

#include <cfloat>
#include <climits>

namespace {

// Expects the reader to stand on the value of a "stop" pair, checks the opening brace itself and
// then consumes the block. Fields may come in any sequence.
void ReadTransportStop(CScriptReader& reader, STransportSaved& saved) {
    if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No left curly");
    // A field the block leaves out keeps the 0 of the struct's defaults. The province may not be
    // negative, while the two counts take the whole int range.
    STransportSaved::SStop stop;
    while (reader.NextPairInBlock("stop")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "province"))
            reader.ReadNumberInRange(stop.province, 0, INT_MAX);
        else if (EqualNoCase(key, "transports"))
            reader.ReadNumberInRange(stop.transports, INT_MIN, INT_MAX);
        else if (EqualNoCase(key, "waiting"))
            reader.ReadNumberInRange(stop.waiting, INT_MIN, INT_MAX);
        else
            reader.Fail("Computer player stop : Unexpected field");
    }
    // Appended, so repeated "stop" blocks keep their order from the file, which is the order
    // Resume gives the minister.
    saved.stops.push_back(stop);
}

// Works as ReadTransportStop does, with one difference: the escort is an identity and not a
// number. Without an "escort" field it stays a default CVQID, which is also what a staging
// province saved without an escort gives.
void ReadTransportStaging(CScriptReader& reader, STransportSaved& saved) {
    if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No left curly");
    STransportSaved::SStaging staging;
    while (reader.NextPairInBlock("staging")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "province"))
            reader.ReadNumberInRange(staging.province, 0, INT_MAX);
        else if (EqualNoCase(key, "present"))
            reader.ReadNumberInRange(staging.present, INT_MIN, INT_MAX);
        else if (EqualNoCase(key, "assigned"))
            reader.ReadNumberInRange(staging.assigned, INT_MIN, INT_MAX);
        else if (EqualNoCase(key, "transports"))
            reader.ReadNumberInRange(staging.transports, INT_MIN, INT_MAX);
        else if (EqualNoCase(key, "coming"))
            reader.ReadNumberInRange(staging.coming, INT_MIN, INT_MAX);
        else if (EqualNoCase(key, "target"))
            reader.ReadNumberInRange(staging.target, 0, INT_MAX);
        else if (EqualNoCase(key, "escort"))
            staging.escort = ReadSavedUnit(reader, "escort");
        else
            reader.Fail("Computer player staging : Unexpected field");
    }
    saved.staging.push_back(staging);
}

// The list in the saved order; a unit the start gave the holder that the block does not name
// stays held, after the named ones.
void RestoreTransportUnits(CAIAgent& holder, CVQUnitList& list, const std::vector<CVQID>& ids, int kind) {
    // The list is copied before it is emptied, as it is the only record here of what the start
    // gave. With A, B and C started and C and D saved, the result is C, D, A, B, provided A and B
    // still name the holder.
    std::vector<CVQUnit*> started;
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) started.push_back(node->value);
    list.RemoveAll();
    // A unit that cannot be found for this holder and kind leaves no gap: the next saved one
    // simply follows.
    for (const CVQID& id : ids)
        if (CVQUnit* unit = FindSavedUnitFor(holder, id, kind)) HandOverSavedUnit(holder, *unit, list);
    // The holder is asked again because a handover may have changed it since the copy was made.
    // The Contains test keeps a unit that was both started and saved from being listed twice.
    for (CVQUnit* unit : started)
        if (unit->m_agent == &holder && !list.Contains(unit)) list.AddTail(unit);
}

}  // namespace

void CTransportSavedState::Write(CAIKing& king, CLSList& block) {
    // Without a live, active minister no "transport" entry is written at all, which a load tells
    // apart from an entry with empty lists. The sea plans below are written either way.
    if (CAITransportMinister* minister = king.GetTransportMinister();
        minister && CAIAgent::IsLiveAgent(minister) && minister->IsActive()) {
        auto* list = new CLSList;
        for (const CTransportStop& stop : minister->m_stops) {
            auto* entry = new CLSList;
            entry->Add(Pair("province", new CLInteger(stop.province)));
            entry->Add(Pair("transports", new CLInteger(stop.transports)));
            entry->Add(Pair("waiting", new CLInteger(stop.divisionsWaiting)));
            list->Add(Pair("stop", entry));
        }
        for (const CStagingProv& staging : minister->m_staging) {
            auto* entry = new CLSList;
            entry->Add(Pair("province", new CLInteger(staging.province)));
            entry->Add(Pair("present", new CLInteger(staging.divisionsPresent)));
            entry->Add(Pair("assigned", new CLInteger(staging.divisionsAssigned)));
            entry->Add(Pair("transports", new CLInteger(staging.transportsPresent)));
            entry->Add(Pair("coming", new CLInteger(staging.transportsPresentOrComing)));
            entry->Add(Pair("target", new CLInteger(staging.target)));
            // The pointer is tested for a live unit before it is read. A lost escort is left out,
            // and the rest of the staging entry is still saved.
            if (staging.escort && CVQUnit::IsLiveUnit(staging.escort) && !staging.escort->m_deleted)
                entry->Add(Pair("escort", SavedUnitEntry(*staging.escort)));
            list->Add(Pair("staging", entry));
        }
        list->Add(Pair("contested", SavedNumberList(minister->m_contested)));
        // Armies, fleets and escorts become repeated entries under one word each, and the reader
        // appends every one it meets, so their order survives.
        AddSavedUnits(*list, "army", minister->m_armies);
        AddSavedUnits(*list, "fleet", minister->m_fleets);
        AddSavedUnits(*list, "escort", minister->m_escorts);
        block.Add(Pair("transport", list));
    }
    // The sea transports by identity, which a load gives back; in the order of their identities,
    // as the identity map keeps none and a load must save the same file again.
    std::vector<std::pair<int32_t, CAITransportPlan*>> plans;
    // The walk covers agents of all countries, so the king is compared; plans that are inactive,
    // cancelled or finished are not worth resuming and are passed over.
    for (const auto& [id, holder] : g_identityMap) {
        if (id.type != kIdTypeAIAgent) continue;
        auto* plan = dynamic_cast<CAITransportPlan*>(holder);
        if (!plan || plan->GetKing() != &king || !plan->IsActive() || plan->IsCancelled() || plan->IsFinished()) continue;
        CAIAgent* owner = plan->GetOwner();
        // A plan is saved by its owner's identity, so one without a live owner could not be
        // attached to anything on load. The test also guards the owner's use in the second loop.
        if (!owner || !CAIAgent::IsLiveAgent(owner)) continue;
        plans.emplace_back(id.id, plan);
    }
    std::sort(plans.begin(), plans.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, plan] : plans) {
        CAIAgent* owner = plan->GetOwner();
        auto* entry = new CLSList;
        entry->Add(Pair("owner", new CLInteger(owner->GetID().id)));
        entry->Add(Pair("id", new CLInteger(plan->GetID().id)));
        // 0 stands for no target, and ReadPlan accepts 0 for this field for that reason.
        entry->Add(Pair("target", new CLInteger(plan->m_target ? plan->m_target->GetIndex() : 0)));
        entry->Add(Pair("priority", new CLFloat(plan->m_priority)));
        entry->Add(Pair("start", new CLInteger(plan->m_startDate.GetTotalHours())));
        entry->Add(Pair("route", SavedNumberList(plan->m_path.GetPath())));
        entry->Add(Pair("transit", new CLInteger(plan->m_transitPoint)));
        entry->Add(Pair("waiting", YesNo(plan->m_waiting)));
        AddSavedUnits(*entry, "army", plan->m_armies);
        AddSavedUnits(*entry, "fleet", plan->m_fleets);
        AddTickEntries(*entry, *plan);
        block.Add(Pair("seaplan", entry));
    }
}

// Expects the block's opening brace to be read already, unlike the stop and staging readers it
// calls, which check their own.
void CTransportSavedState::ReadMinister(CScriptReader& reader, STransportSaved& saved) {
    // Set before any field is read, so even an empty block counts as given: Resume then clears the
    // minister's stops, staging and contested provinces instead of leaving them as the start made
    // them.
    saved.given = true;
    while (reader.NextPairInBlock("transport")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "stop"))
            ReadTransportStop(reader, saved);
        else if (EqualNoCase(key, "staging"))
            ReadTransportStaging(reader, saved);
        else if (EqualNoCase(key, "contested"))
            ReadSavedNumbers(reader, saved.contested);
        else if (EqualNoCase(key, "army"))
            saved.armies.push_back(ReadSavedUnit(reader, "army"));
        else if (EqualNoCase(key, "fleet"))
            saved.fleets.push_back(ReadSavedUnit(reader, "fleet"));
        else if (EqualNoCase(key, "escort"))
            saved.escorts.push_back(ReadSavedUnit(reader, "escort"));
        else
            reader.Fail("Computer player transport : Unexpected field");
    }
}

void CTransportSavedState::ReadPlan(CScriptReader& reader, STransportSaved& saved) {
    STransportSaved::SPlan plan;
    while (reader.NextPairInBlock("seaplan")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "owner"))
            reader.ReadNumberInRange(plan.owner, 1, INT_MAX);
        else if (EqualNoCase(key, "id"))
            reader.ReadNumberInRange(plan.id, 1, INT_MAX);
        else if (EqualNoCase(key, "target"))
            reader.ReadNumberInRange(plan.target, 0, INT_MAX);
        else if (EqualNoCase(key, "priority"))
            reader.ReadNumberInRange(plan.priority, -FLT_MAX, FLT_MAX);
        else if (EqualNoCase(key, "start"))
            reader.ReadNumberInRange(plan.start, 0, INT_MAX);
        else if (EqualNoCase(key, "route"))
            ReadSavedNumbers(reader, plan.route);
        else if (EqualNoCase(key, "transit"))
            reader.ReadNumberInRange(plan.transit, 0, INT_MAX);
        else if (EqualNoCase(key, "waiting"))
            plan.waiting = ReadSavedYesNo(reader);
        else if (EqualNoCase(key, "army"))
            plan.armies.push_back(ReadSavedUnit(reader, "army"));
        else if (EqualNoCase(key, "fleet"))
            plan.fleets.push_back(ReadSavedUnit(reader, "fleet"));
        else if (EqualNoCase(key, "tick")) {
            // ReadPlan checks the brace here, and ReadTickEntry goes on from inside the block.
            if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No left curly");
            ReadTickEntry(reader, plan.ticks);
        } else
            reader.Fail("Computer player sea transport : Unexpected field");
    }
    // Both fields have a lowest allowed value of 1, so a 0 left here means that the field was
    // missing. Resume needs the owner to attach the plan and the id to restore its identity.
    if (plan.owner == 0 || plan.id == 0) reader.Fail("Computer player sea transport : No owner or id");
    saved.plans.push_back(std::move(plan));
}

void CTransportSavedState::Resume(CAIKing& king, const STransportSaved& saved) {
    CAITransportMinister* minister = king.GetTransportMinister();
    // The minister's part is skipped when there is no usable minister or no saved block; the plans
    // further down do not depend on either.
    if (minister && CAIAgent::IsLiveAgent(minister) && minister->IsActive() && saved.given) {
        minister->m_stops.clear();
        // Filled by position, so the values must follow the member order of the stop type: the
        // saved 1650, 4, 2 is the province, its transports and the divisions waiting.
        for (const STransportSaved::SStop& stop : saved.stops)
            minister->m_stops.push_back({stop.province, stop.transports, stop.waiting});
        minister->m_staging.clear();
        for (const STransportSaved::SStaging& staging : saved.staging)
            minister->m_staging.push_back({staging.province, staging.present, staging.assigned, staging.transports,
                                           staging.coming, staging.target,
                                           FindSavedUnitFor(*minister, staging.escort, kUnitNaval)});
        minister->m_contested = saved.contested;
        RestoreTransportUnits(*minister, minister->m_armies, saved.armies, kUnitLand);
        RestoreTransportUnits(*minister, minister->m_fleets, saved.fleets, kUnitNaval);
        // Escorts are fleets the minister holds besides its transports' list.
        minister->m_escorts.RemoveAll();
        // Runs after the fleets are restored, since that step may put a started fleet back at the
        // end of m_fleets although it was saved as an escort.
        for (const CVQID& id : saved.escorts)
            if (CVQUnit* fleet = FindSavedUnitFor(*minister, id, kUnitNaval)) {
                HandOverSavedUnit(*minister, *fleet, minister->m_escorts);
                // Keeps a fleet in one of the two lists only, so that an escort is not also
                // counted among the transports.
                minister->m_fleets.Remove(fleet);
            }
    }
    for (const STransportSaved::SPlan& entry : saved.plans) {
        auto* owner = dynamic_cast<CAIAgent*>(LookupIdentity(CVQID(kIdTypeAIAgent, entry.owner)));
        // An owner that is gone, inactive or under another king gets no plan; the remaining plans
        // are still tried.
        if (!owner || !CAIAgent::IsLiveAgent(owner) || owner->GetKing() != &king || !owner->IsActive()) continue;
        auto* plan = new CAITransportPlan(&king);
        plan->SetOwner(owner);
        // The saved identity and ticks are put back before the owner hears of the plan. If that
        // fails the plan can be deleted here, as AddPeon has not yet been reached.
        if (!RestoreAgent(*plan, entry.id, entry.ticks)) {
            delete plan;
            continue;
        }
        owner->AddPeon(plan);
        // The qualified call runs the base class's Start even if the plan class overrides it. The
        // route, target and units come from the record below and not from new planning.
        plan->CAIAgent::Start();
        plan->m_target = GetProvince(entry.target);
        plan->m_priority = entry.priority;
        plan->m_startDate.SetFromHours(entry.start);
        // A province that is not found is dropped from the route: 1650, 1651, 900 without 1651
        // becomes 1650, 900.
        for (int id : entry.route)
            if (CProvince* province = GetProvince(id)) plan->m_path.AddTail(*province);
        plan->m_transitPoint = entry.transit;
        plan->m_waiting = entry.waiting;
        RestoreTransportUnits(*plan, plan->m_armies, entry.armies, kUnitLand);
        RestoreTransportUnits(*plan, plan->m_fleets, entry.fleets, kUnitNaval);
    }
}
