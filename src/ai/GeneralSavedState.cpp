/*
 * Turns the generals of a computer-run country into "general" entries and back. Write walks the
 * live, active generals and notes their candidates and running plans by province index, unit
 * identity and plan word. Read fills a plain SGeneralSaved record from the tokens without touching
 * the game. Resume then finds the generals by the place of their area, puts them in the saved
 * order, and makes candidates and plans anew from the record. It needs the king's generals and the
 * units to exist already, and passes over entries whose general, unit or identity cannot be
 * restored.
 */
#include "ai/GeneralSavedState.h"

#include "ai/AIKing.h"
#include "ai/AISubscriber.h"
#include "ai/AgentSavedParts.h"
#include "ai/operations/AttackPlans.h"
#include "ai/operations/General.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "military/Unit.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"
#include "world/Province.h"

#include <cfloat>
#include <climits>
#include <memory>

namespace {

// The attack plans a general makes, by the word the block names them with.
constexpr struct {
    const char* name;
    // Compared with GetPlanType(). A plan whose type has no row here is not saved, since
    // GeneralPlanName finds no word for it.
    int type;
} kGeneralPlanKinds[] = {{"LandAttack", kPlanLandAttack}, {"Invasion", kPlanInvasion}};

const char* GeneralPlanName(int type) {
    for (const auto& kind : kGeneralPlanKinds)
        if (kind.type == type) return kind.name;
    return nullptr;
}

// A block in place of the word matches no row and so ends in the same error as an unknown word.
// The case of the word does not matter.
int ReadGeneralPlanKind(CScriptReader& reader) {
    const CToken& value = reader.GetValue();
    for (const auto& kind : kGeneralPlanKinds)
        if (!value.Is(kTokenOpenBrace) && EqualNoCase(value.GetText(), kind.name)) return kind.type;
    reader.Fail("Computer player plan : Unknown type");
}

// Whatever is not kPlanInvasion becomes a land attack, so the type must have come through
// ReadGeneralPlanKind. The caller owns the new plan until a general takes it.
CAILandAttackPlan* NewGeneralPlan(int type, CAIKing& king) {
    if (type == kPlanInvasion) return new CAIInvasionPlan(&king);
    return new CAILandAttackPlan(&king);
}

// Units go out in the list's order. IsLiveUnit is asked before m_deleted is read, because a listed
// pointer may have outlived its unit and must not be followed until then.
void AddWatchedUnits(CLSList& list, const CAIAgent& agent) {
    for (auto* node = agent.GetWatchedUnits().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && CVQUnit::IsLiveUnit(node->value) && !node->value->m_deleted)
            list.Add(Pair("watch", SavedUnitEntry(*node->value)));
}

// Adds to what the agent watches already. Resume empties a general's list with UnwatchAllUnits
// first; a plan has just been made when its units are added.
void RestoreWatchedUnits(CAIAgent& agent, const std::vector<CVQID>& watched) {
    for (const CVQID& id : watched)
        if (CVQUnit* unit = FindSavedUnit(id)) agent.WatchUnit(unit);
}

// The order of the keys is free, and a key given twice keeps the later value. The record joins the
// general after its block has closed and its type is known.
void ReadCandidate(CScriptReader& reader, SGeneralSaved::SGeneral& general) {
    if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No left curly");
    SGeneralSaved::SCandidate candidate;
    while (reader.NextPairInBlock("candidate")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "type"))
            candidate.type = ReadGeneralPlanKind(reader);
        else if (EqualNoCase(key, "id"))
            reader.ReadNumberInRange(candidate.id, 1, INT_MAX);
        else if (EqualNoCase(key, "target"))
            reader.ReadNumberInRange(candidate.target, 0, INT_MAX);
        else if (EqualNoCase(key, "priority"))
            reader.ReadNumberInRange(candidate.priority, -FLT_MAX, FLT_MAX);
        else
            reader.Fail("Computer player candidate : Unexpected field");
    }
    // Type 0 is the record's start value and means that no type key was read.
    if (candidate.type == 0) reader.Fail("Computer player plan : No type");
    general.candidates.push_back(candidate);
}

// Single values work as in ReadCandidate, while army, watch and tick may be repeated and add up in
// file order. Resume hands the armies over in that same order.
void ReadGeneralPlan(CScriptReader& reader, SGeneralSaved::SGeneral& general) {
    if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No left curly");
    SGeneralSaved::SPlan plan;
    while (reader.NextPairInBlock("plan")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "type"))
            plan.type = ReadGeneralPlanKind(reader);
        else if (EqualNoCase(key, "id"))
            reader.ReadNumberInRange(plan.id, 1, INT_MAX);
        else if (EqualNoCase(key, "target"))
            reader.ReadNumberInRange(plan.target, 0, INT_MAX);
        else if (EqualNoCase(key, "priority"))
            reader.ReadNumberInRange(plan.priority, -FLT_MAX, FLT_MAX);
        else if (EqualNoCase(key, "start"))
            reader.ReadNumberInRange(plan.start, 0, INT_MAX);
        else if (EqualNoCase(key, "engaged"))
            plan.engaged = ReadSavedYesNo(reader);
        else if (EqualNoCase(key, "wanted"))
            reader.ReadNumberInRange(plan.wanted, -FLT_MAX, FLT_MAX);
        else if (EqualNoCase(key, "had"))
            reader.ReadNumberInRange(plan.had, -FLT_MAX, FLT_MAX);
        else if (EqualNoCase(key, "gathering"))
            reader.ReadNumberInRange(plan.gathering, 0, INT_MAX);
        else if (EqualNoCase(key, "state"))
            reader.ReadNumberInRange(plan.state, 0, 1);
        else if (EqualNoCase(key, "subcancelled"))
            plan.subCancelled = ReadSavedYesNo(reader);
        else if (EqualNoCase(key, "army"))
            plan.armies.push_back(ReadSavedUnit(reader, "army"));
        else if (EqualNoCase(key, "watch"))
            plan.watched.push_back(ReadSavedUnit(reader, "watch"));
        else if (EqualNoCase(key, "tick")) {
            // ReadTickEntry takes over with the brace already read, so the brace is checked here.
            if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No left curly");
            ReadTickEntry(reader, plan.ticks);
        } else
            reader.Fail("Computer player plan : Unexpected field");
    }
    if (plan.type == 0) reader.Fail("Computer player plan : No type");
    // Resume gives the plan its old identity from this number, so a plan without one is refused.
    if (plan.id <= 0) reader.Fail("Computer player plan : No id");
    general.plans.push_back(std::move(plan));
}

// The place comes from the general's area, so it still finds the general after the list has been
// reordered. A dead or inactive general is not returned even if its area matches.
CAIGeneral* FindGeneral(CAIKing& king, int place) {
    for (CAIGeneral* general : king.GetGenerals())
        if (general && CAIAgent::IsLiveAgent(general) && general->IsActive() && SavedAreaPlace(general->GetArea()) == place)
            return general;
    return nullptr;
}

}  // namespace

void CGeneralSavedState::Write(CAIKing& king, CLSList& block) {
    for (CAIGeneral* general : king.GetGenerals()) {
        if (!general || !CAIAgent::IsLiveAgent(general) || !general->IsActive()) continue;
        const int place = SavedAreaPlace(general->GetArea());
        // Read accepts places from 1 up, so a general whose area gives 0 is left out instead of
        // being written as an entry that could not be loaded.
        if (place == 0) continue;
        auto* list = new CLSList;
        list->Add(Pair("place", new CLInteger(place)));
        list->Add(Pair("limit", new CLInteger(general->planLimit)));
        // 0 stands for no province, here as in the target and gathering fields below.
        list->Add(Pair("headquarters", new CLInteger(general->m_headquarters ? general->m_headquarters->GetIndex() : 0)));
        list->Add(Pair("pending", YesNo(general->m_tickPending)));
        // Left out when there is no prototype: the record then keeps 0, and Resume leaves the
        // general's present prototype with the identity it has.
        if (general->m_prototype) list->Add(Pair("prototype", new CLInteger(general->m_prototype->GetID().id)));
        AddWatchedUnits(*list, *general);
        // Entries follow the order of the slots, and Resume refills the slots from 0 in the order
        // of the entries.
        for (int i = 0; i < general->m_candidateCount; ++i) {
            const CAIMilitaryPlan* candidate = general->m_candidates[static_cast<size_t>(i)].get();
            const char* name = candidate ? GeneralPlanName(candidate->GetPlanType()) : nullptr;
            if (!name) continue;
            auto* entry = new CLSList;
            entry->Add(Pair("type", new CLIdentifier(name)));
            entry->Add(Pair("id", new CLInteger(candidate->GetID().id)));
            entry->Add(Pair("target", new CLInteger(candidate->GetTarget() ? candidate->GetTarget()->GetIndex() : 0)));
            entry->Add(Pair("priority", new CLFloat(candidate->GetPriority())));
            list->Add(Pair("candidate", entry));
        }
        for (auto* node = general->GetPeons().GetHeadNode(); node; node = node->next) {
            // Removed nodes and dead agents are passed over before the cast, because dynamic_cast
            // looks into the object it is given.
            if (node->removed || !CAIAgent::IsLiveAgent(node->value)) continue;
            auto* plan = dynamic_cast<CAILandAttackPlan*>(node->value);
            const char* name = plan ? GeneralPlanName(plan->GetPlanType()) : nullptr;
            // Only running plans are saved. A cancelled or finished one would come back active,
            // since Resume starts the plans it makes.
            if (!name || !plan->IsActive() || plan->IsCancelled() || plan->IsFinished()) continue;
            auto* entry = new CLSList;
            entry->Add(Pair("type", new CLIdentifier(name)));
            entry->Add(Pair("id", new CLInteger(plan->GetID().id)));
            entry->Add(Pair("target", new CLInteger(plan->m_target ? plan->m_target->GetIndex() : 0)));
            entry->Add(Pair("priority", new CLFloat(plan->m_priority)));
            entry->Add(Pair("start", new CLInteger(plan->m_startDate.GetTotalHours())));
            entry->Add(Pair("engaged", YesNo(plan->engaged)));
            entry->Add(Pair("wanted", new CLFloat(plan->powerWanted)));
            entry->Add(Pair("had", new CLFloat(plan->powerHad)));
            entry->Add(Pair("gathering", new CLInteger(plan->gatheringProvince ? plan->gatheringProvince->GetIndex() : 0)));
            entry->Add(Pair("state", new CLInteger(plan->attackState)));
            // Only an invasion has this flag. For a land attack the record keeps false and Resume
            // does not look at it.
            if (auto* invasion = dynamic_cast<CAIInvasionPlan*>(plan))
                entry->Add(Pair("subcancelled", YesNo(invasion->subPlanCancelled)));
            AddSavedUnits(*entry, "army", plan->m_armies);
            AddWatchedUnits(*entry, *plan);
            AddTickEntries(*entry, *plan);
            list->Add(Pair("plan", entry));
        }
        block.Add(Pair("general", list));
    }
}

void CGeneralSavedState::Read(CScriptReader& reader, SGeneralSaved& saved) {
    // The record is built apart and moved into saved after the closing brace and the check for a
    // place.
    SGeneralSaved::SGeneral general;
    while (reader.NextPairInBlock("general")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "place"))
            reader.ReadNumberInRange(general.place, 1, INT_MAX);
        else if (EqualNoCase(key, "limit"))
            reader.ReadNumberInRange(general.limit, 0, INT_MAX);
        else if (EqualNoCase(key, "headquarters"))
            reader.ReadNumberInRange(general.headquarters, 0, INT_MAX);
        else if (EqualNoCase(key, "pending"))
            general.pending = ReadSavedYesNo(reader);
        else if (EqualNoCase(key, "prototype"))
            reader.ReadNumberInRange(general.prototype, 1, INT_MAX);
        else if (EqualNoCase(key, "watch"))
            general.watched.push_back(ReadSavedUnit(reader, "watch"));
        else if (EqualNoCase(key, "candidate"))
            ReadCandidate(reader, general);
        else if (EqualNoCase(key, "plan"))
            ReadGeneralPlan(reader, general);
        else
            reader.Fail("Computer player general : Unexpected field");
    }
    if (general.place == 0) reader.Fail("Computer player general : No place");
    saved.generals.push_back(std::move(general));
}

void CGeneralSavedState::Resume(CAIKing& king, const SGeneralSaved& saved) {
    // The load makes the generals in the order of the country's areas; play left them in the order
    // their areas came to the country, which the deployment's ties read.
    std::vector<CAIGeneral*> order;
    for (const SGeneralSaved::SGeneral& entry : saved.generals)
        if (CAIGeneral* general = FindGeneral(king, entry.place)) order.push_back(general);
    king.ReorderGenerals(order);
    // The general is looked up again by its place, so this loop does not depend on the order set
    // above.
    for (const SGeneralSaved::SGeneral& entry : saved.generals) {
        CAIGeneral* general = FindGeneral(king, entry.place);
        if (!general) continue;
        general->planLimit = entry.limit;
        general->m_headquarters = GetProvince(entry.headquarters);
        if (general->m_prototype && entry.prototype > 0) RestoreAgent(*general->m_prototype, entry.prototype, {});
        // Units the load's start made the general watch are dropped first, so that the saved ones
        // replace them.
        general->UnwatchAllUnits();
        RestoreWatchedUnits(*general, entry.watched);
        for (auto& slot : general->m_candidates) slot.reset();
        general->m_candidateCount = 0;
        for (const SGeneralSaved::SCandidate& kept : entry.candidates) {
            // At most two slots are filled, and a refused candidate takes none: of three entries
            // whose first cannot be restored, the second and third land in slots 0 and 1.
            if (general->m_candidateCount >= 2) break;
            // Held by a unique_ptr, so the continue after a refused identity also deletes the
            // candidate.
            std::unique_ptr<CAILandAttackPlan> candidate(NewGeneralPlan(kept.type, king));
            candidate->SetOwner(general);
            if (!RestoreAgent(*candidate, kept.id, {})) continue;
            candidate->m_target = GetProvince(kept.target);
            candidate->SetPriority(kept.priority);
            general->m_candidates[static_cast<size_t>(general->m_candidateCount++)] = std::move(candidate);
        }
        // The candidates' tick is among the general's saved ticks.
        general->m_tickPending = entry.pending;
        for (const SGeneralSaved::SPlan& run : entry.plans) {
            // A raw pointer, since the general takes the plan through AddPeon. Until that call the
            // plan belongs to this loop, which has to delete it when its identity is refused.
            CAILandAttackPlan* plan = NewGeneralPlan(run.type, king);
            plan->SetOwner(general);
            if (!RestoreAgent(*plan, run.id, run.ticks)) {
                delete plan;
                continue;
            }
            general->AddPeon(plan);
            // Active as its start left it, without the start's requests and first tick: the saved
            // requests and ticks stand.
            plan->CAIAgent::Start();
            // Set after the start, so that the saved values stand over whatever it put into these
            // fields.
            plan->m_target = GetProvince(run.target);
            plan->m_priority = run.priority;
            plan->m_startDate.SetFromHours(run.start);
            plan->engaged = run.engaged;
            plan->powerWanted = run.wanted;
            plan->powerHad = run.had;
            plan->gatheringProvince = GetProvince(run.gathering);
            plan->attackState = run.state;
            if (auto* invasion = dynamic_cast<CAIInvasionPlan*>(plan)) {
                invasion->subPlanCancelled = run.subCancelled;
                // The plan's own start is skipped, so the king's count is raised here, together
                // with the plan's mark that it was counted. Two resumed invasions raise
                // runningInvasions by 2.
                invasion->m_counted = true;
                ++king.runningInvasions;
            }
            // Subscribed by hand, as the plan's own start does not run here.
            plan->Subscribe(AIN_PEACE);
            plan->Subscribe(AIN_BATTLE_RESULT);
            // A unit that cannot be found for this plan is passed over, and the plan goes on with
            // the others.
            for (const CVQID& id : run.armies)
                if (CVQUnit* unit = FindSavedUnitFor(*plan, id, kUnitLand)) HandOverSavedUnit(*plan, *unit, plan->m_armies);
            RestoreWatchedUnits(*plan, run.watched);
        }
    }
}
