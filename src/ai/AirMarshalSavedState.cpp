/*
 * Saves and resumes an air marshal's planning, and separately the strength histories the whole
 * game shares. For the marshal, Write produces the block, Read parses it into an SAirMarshalSaved
 * of numbers and identities, and Resume applies that to a marshal that has started: order of
 * battle first, then province tables, requests and wishes, then plans, and last the units it holds
 * itself. CAirPlanFields does the part that depends on a plan's class. The strength table is
 * parsed into a pending store, from which ResumeStrengthTable applies it once or
 * ForgetStrengthTable drops it.
 */
#include "ai/AirMarshalSavedState.h"

#include "ai/AgentSavedParts.h"
#include "ai/AIKing.h"
#include "ai/StrengthHistory.h"
#include "ai/AirPlan.h"
#include "ai/operations/AirBasePlans.h"
#include "ai/operations/AirMarshal.h"
#include "ai/operations/AirTargetPlans.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "military/Unit.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"
#include "rules/Global.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// These three have to match what GetPlanType returns for the idle, reorganize and assault plans:
// the writer stores that number, and Make chooses the class by it.
constexpr int kIdlePlan = 55;
constexpr int kReorganizePlan = 57;
constexpr int kAssaultPlan = 69;
// The two words tell the naval strike table from the air superiority table in modifiers and
// requests; ReadList turns them back into a flag.
constexpr const char* kNavalStrikeList = "navalstrike";
constexpr const char* kSuperiorityList = "airsuperiority";

// ---- Writing.

CLSList* IdList(const std::vector<CVQID>& ids) {
    // Identities are laid out flat as type, number, type, number: units 4712/55 and 4712/60 become
    // 4712 55 4712 60. ReadIds takes them back in pairs.
    auto* list = new CLSList;
    for (const CVQID& id : ids) {
        list->Add(new CLInteger(id.type));
        list->Add(new CLInteger(id.id));
    }
    return list;
}

// Collects identities in list order and skips removed nodes and units that are dead or being
// deleted, so the save names no unit that is about to vanish.
std::vector<CVQID> LiveUnitIds(const CList<CVQUnit*>& units) {
    std::vector<CVQID> ids;
    for (auto* node = units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && CVQUnit::IsLiveUnit(node->value) && !node->value->m_deleted)
            ids.push_back(node->value->GetID());
    return ids;
}

// A pointer cannot be saved, so the type is told by its place in the planner's list, or -1 for
// none. This holds as long as the loaded planner lists its types in the same order.
int TypeIndex(const CAirOOBPlanner* planner, const CAirTaskForceType* type) {
    if (!planner || !type) return -1;
    const auto& types = planner->GetTypes();
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].get() == type) return static_cast<int>(i);
    return -1;
}

// The reverse of TypeIndex. The index comes from a file, so anything outside the list gives null
// instead of a read past its end.
const CAirTaskForceType* TypeAt(const CAirOOBPlanner* planner, int index) {
    if (!planner || index < 0 || static_cast<size_t>(index) >= planner->GetTypes().size()) return nullptr;
    return planner->GetTypes()[static_cast<size_t>(index)].get();
}

}  // namespace

// The plan's share of the block: what its kind keeps besides the base's.
class CAirPlanFields {
public:
    // Writes two forms. A running plan has an identity, a start hour, units and ticks; a plan
    // still waiting on a unit has none of these and is told by that unit's identity instead.
    static CLSList* Write(CAIAirPlan& plan, const CAirOOBPlanner* planner, const CVQUnit* waitingOn) {
        auto* entry = new CLSList;
        entry->Add(Pair("type", new CLInteger(plan.GetPlanType())));
        if (waitingOn) {
            entry->Add(Pair("unit", IdList({waitingOn->GetID()})));
        } else {
            entry->Add(Pair("id", new CLInteger(plan.GetID().id)));
            entry->Add(Pair("start", new CLInteger(plan.m_startDate.GetTotalHours())));
        }
        // Each kind of plan has its own m_state, so the casts look for the one that applies. A
        // plan that matches none of them is written with state 0.
        int state = 0;
        if (auto* idle = dynamic_cast<CAIIdlePlan*>(&plan)) state = idle->m_state;
        if (auto* reorganize = dynamic_cast<CAIReorganizePlan*>(&plan)) state = reorganize->m_state;
        if (auto* assault = dynamic_cast<CAIAirAssultPlan*>(&plan)) state = assault->m_state;
        auto* target = dynamic_cast<CAIAirProvinceTargetPlan*>(&plan);
        if (target) state = target->m_state;
        entry->Add(Pair("state", new CLInteger(state)));
        if (auto* reorganize = dynamic_cast<CAIReorganizePlan*>(&plan); reorganize && reorganize->m_startState != 0)
            entry->Add(Pair("startstate", new CLInteger(reorganize->m_startState)));
        entry->Add(Pair("base", new CLInteger(plan.GetBaseProvince())));
        if (target && target->m_target) entry->Add(Pair("target", new CLInteger(target->m_target->GetIndex())));
        // The wish is told by its province, which is how Resume finds it again among the restored
        // wishes.
        if (auto* assault = dynamic_cast<CAIAirAssultPlan*>(&plan); assault && assault->m_wish)
            entry->Add(Pair("wish", new CLInteger(assault->m_wish->province)));
        if (auto* nuke = dynamic_cast<CAINukeStrikePlan*>(&plan)) {
            // Both values are needed, because a strike can be counted as pending without having
            // reserved a province.
            entry->Add(Pair("reserved", new CLInteger(nuke->m_reserved)));
            entry->Add(Pair("counted", YesNo(nuke->m_counted)));
        }
        if (!waitingOn) entry->Add(Pair("units", IdList(LiveUnitIds(plan.airUnits))));
        const CActualAirTaskForce& force = plan.m_taskForce;
        // The task force's cached figures are saved with the hour they were worked out, so the
        // restored cache keeps its age.
        auto* forceEntry = new CLSList;
        forceEntry->Add(Pair("unit", IdList({force.unit})));
        forceEntry->Add(Pair("type", new CLInteger(TypeIndex(planner, force.typeCache))));
        forceEntry->Add(Pair("hours", new CLInteger(force.cacheDate.GetTotalHours())));
        forceEntry->Add(Pair("range", new CLFloat(force.minimumRange)));
        forceEntry->Add(Pair("speed", new CLFloat(force.minimumSpeed)));
        entry->Add(Pair("force", forceEntry));
        if (!waitingOn) AddTickEntries(*entry, plan);
        return entry;
    }

    // A plan of the saved kind with its saved fields, not started; null for a kind no air plan has.
    static CAIAirPlan* Make(CAIAirMarshal& marshal, const SAirMarshalSaved::SPlan& saved) {
        CAIKing* king = marshal.GetKing();
        CAIAirPlan* plan = nullptr;
        // Set together with plan for the kinds that aim at a province, so that the state and
        // target can be filled in at one place below.
        CAIAirProvinceTargetPlan* target = nullptr;
        if (saved.type == kIdlePlan) {
            auto* idle = new CAIIdlePlan(king);
            idle->m_state = saved.state;
            plan = idle;
        } else if (saved.type == kReorganizePlan) {
            auto* reorganize = new CAIReorganizePlan(king);
            reorganize->m_state = saved.state;
            reorganize->m_startState = saved.startState;
            plan = reorganize;
        } else if (saved.type == kAssaultPlan) {
            auto* assault = new CAIAirAssultPlan(king);
            assault->m_state = saved.state;
            plan = assault;
        } else if (saved.type == kAirPlanNukeStrike) {
            plan = target = new CAINukeStrikePlan(king);
        } else {
            // The nuclear strike has a class of its own and was handled above, so the search stops
            // short of its entry. The loop also ends at the first match.
            for (int kind = 0; kind < kNukeStrikeKind && !plan; ++kind)
                if (kAirTargetKinds[kind].planType == saved.type)
                    plan = target = new CAIAirProvinceTargetPlan(king, kAirTargetKinds[kind]);
        }
        // A null result tells Resume to pass the entry over.
        if (!plan) return nullptr;
        if (target) {
            target->m_state = saved.state;
            target->m_target = GetProvince(saved.target);
        }
        CActualAirTaskForce force;
        force.unit = saved.force.unit;
        // A saved index of -1, or one the planner does not have, becomes a null type.
        force.typeCache = TypeAt(marshal.GetPlanner(), saved.force.type);
        force.cacheDate.SetFromHours(saved.force.hours);
        force.minimumRange = saved.force.range;
        force.minimumSpeed = saved.force.speed;
        plan->m_taskForce = force;
        plan->m_base = GetAirBaseOf(saved.base);
        return plan;
    }

    // The nuclear strike's target held and its place among the strikes pending, as saved.
    static void Reserve(CAIAirPlan& plan, const SAirMarshalSaved::SPlan& saved) {
        // Does nothing for other kinds of plan, so Resume can call it for each one.
        auto* nuke = dynamic_cast<CAINukeStrikePlan*>(&plan);
        if (!nuke) return;
        // A province the loaded game lacks is not reserved, though the strike may still be counted
        // below.
        if (saved.reserved > 0 && GetProvince(saved.reserved)) nuke->ReserveTarget(saved.reserved);
        // Counted without a target of its own (another strike held it): no province is reserved.
        if (saved.counted && !nuke->m_counted) nuke->ReserveTarget(-1);
        // The saved flag has the last word: a strike saved as uncounted leaves the count even if
        // its target was reserved just above.
        if (!saved.counted) nuke->LeavePendingCount();
    }

    static void StartSaved(CAIAirPlan& plan, int start) {
        // The base's start only: a kind's own start sets its state afresh or takes a wish.
        plan.CAIAirPlan::Start();
        // Set after the base's start, so the saved hour is the one that stands.
        plan.m_startDate.SetFromHours(start);
        plan.MarkNamedByUnit();
    }

    // Ties the wish and the assault plan to each other. It does nothing for another kind of plan,
    // for a missing wish, or for a wish that already has a plan, so of two plans saved for one
    // wish the first keeps it.
    static void JoinWish(CAIAirPlan& plan, CParadropWish* wish) {
        auto* assault = dynamic_cast<CAIAirAssultPlan*>(&plan);
        if (!assault || !wish || wish->plan) return;
        wish->plan = assault;
        assault->m_wish = wish;
    }
};

namespace {

// ---- Reading.

void RequireAirBlock(CScriptReader& reader) {
    // The loops that read nested blocks expect the opening brace to have been read, so this check
    // goes before them.
    if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No left curly");
}

// A list of identity pairs, its "{" read.
void ReadIds(CScriptReader& reader, std::vector<CVQID>& ids) {
    RequireAirBlock(reader);
    std::vector<int> numbers;
    reader.ReadIntListPlain(numbers);
    // The numbers come in pairs, so an odd count means that one is missing and the rest can no
    // longer be paired with certainty.
    if (numbers.size() % 2 != 0) reader.Fail("Computer player air marshal : An identity without its number");
    for (size_t i = 0; i < numbers.size(); i += 2) {
        // Tested before the type is narrowed to 16 bits; 65537 would otherwise slip through as
        // type 1.
        if (numbers[i] < 0 || numbers[i] > 65533 || numbers[i + 1] < 0)
            reader.Fail("Computer player air marshal : An identity outside its range");
        ids.emplace_back(static_cast<uint16_t>(numbers[i]), numbers[i + 1]);
    }
}

// For places where a list makes no sense: both an empty list and a second identity are errors.
CVQID ReadOneId(CScriptReader& reader) {
    std::vector<CVQID> ids;
    ReadIds(reader, ids);
    if (ids.size() != 1) reader.Fail("Computer player air marshal : One identity wanted");
    return ids.front();
}

// True stands for the air superiority table and false for the naval strike table.
bool ReadList(CScriptReader& reader) {
    const CToken& value = reader.GetValue();
    if (!value.Is(kTokenOpenBrace)) {
        if (EqualNoCase(value.GetText(), kSuperiorityList)) return true;
        if (EqualNoCase(value.GetText(), kNavalStrikeList)) return false;
    }
    // No value is returned after this call, so the function counts on Fail not coming back.
    reader.Fail("Computer player air marshal : Unknown list");
}

// Checking the number while reading makes an unknown kind an error at its place in the file. Left
// until Resume, it would make Make return null and the plan would disappear silently.
bool IsAirPlanType(int type) {
    if (type == kIdlePlan || type == kReorganizePlan || type == kAssaultPlan) return true;
    return std::any_of(std::begin(kAirTargetKinds), std::end(kAirTargetKinds),
                       [type](const SAirTargetKind& kind) { return kind.planType == type; });
}

// The type may be -1 here, since TypeIndex writes that for a force without a cached type.
void ReadForce(CScriptReader& reader, SAirMarshalSaved::SForce& force) {
    while (reader.NextPairInBlock("force")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "unit"))
            force.unit = ReadOneId(reader);
        else if (EqualNoCase(key, "type"))
            reader.ReadNumberInRange(force.type, -1, INT_MAX);
        else if (EqualNoCase(key, "hours"))
            reader.ReadNumberInRange(force.hours, 0, INT_MAX);
        else if (EqualNoCase(key, "range"))
            reader.ReadNumberInRange(force.range, -FLT_MAX, FLT_MAX);
        else if (EqualNoCase(key, "speed"))
            reader.ReadNumberInRange(force.speed, -FLT_MAX, FLT_MAX);
        else
            reader.Fail("Computer player air task force : Unexpected field");
    }
}

// Serves both the "plan" and the "waiting" blocks, whose name is passed in. It does not insist on
// an identity or a unit, because each form needs a different one; Read checks that afterwards.
void ReadAirPlan(CScriptReader& reader, const char* block, std::vector<SAirMarshalSaved::SPlan>& plans) {
    SAirMarshalSaved::SPlan plan;
    while (reader.NextPairInBlock(block)) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        if (EqualNoCase(key, "type")) {
            reader.ReadNumberInRange(plan.type, 0, INT_MAX);
            if (!IsAirPlanType(plan.type)) reader.Fail("Computer player air plan : Unknown type");
        } else if (EqualNoCase(key, "id")) {
            reader.ReadNumberInRange(plan.id, 1, INT_MAX);
        } else if (EqualNoCase(key, "unit")) {
            plan.unit = ReadOneId(reader);
        } else if (EqualNoCase(key, "start")) {
            reader.ReadNumberInRange(plan.start, 0, INT_MAX);
        } else if (EqualNoCase(key, "state")) {
            // One range covers the states of all kinds of plan; whether a state suits the
            // particular kind is not tested here.
            reader.ReadNumberInRange(plan.state, 0, 6);
        } else if (EqualNoCase(key, "startstate")) {
            reader.ReadNumberInRange(plan.startState, 0, 6);
        } else if (EqualNoCase(key, "base")) {
            reader.ReadNumberInRange(plan.base, 0, INT_MAX);
        } else if (EqualNoCase(key, "target")) {
            reader.ReadNumberInRange(plan.target, 0, INT_MAX);
        } else if (EqualNoCase(key, "wish")) {
            reader.ReadNumberInRange(plan.wish, 0, INT_MAX);
        } else if (EqualNoCase(key, "reserved")) {
            reader.ReadNumberInRange(plan.reserved, 0, INT_MAX);
        } else if (EqualNoCase(key, "counted")) {
            if (!value.Is(kKeywordYes) && !value.Is(kKeywordNo)) reader.Fail("Computer player air plan : yes or no");
            plan.counted = value.Is(kKeywordYes);
        } else if (EqualNoCase(key, "units")) {
            ReadIds(reader, plan.units);
        } else if (EqualNoCase(key, "force")) {
            RequireAirBlock(reader);
            ReadForce(reader, plan.force);
        } else if (EqualNoCase(key, "tick")) {
            RequireAirBlock(reader);
            ReadTickEntry(reader, plan.ticks);
        } else {
            reader.Fail("Computer player air plan : Unexpected field");
        }
    }
    // No accepted type is expected to be 0, so a type still at 0 means the block did not give one.
    if (plan.type == 0) reader.Fail("Computer player air plan : No type");
    plans.push_back(std::move(plan));
}

// The entries keep the order of the file, which is also the order in which Resume lets the task
// forces claim from the pool.
void ReadDesired(CScriptReader& reader, SAirMarshalSaved& saved) {
    SAirMarshalSaved::SDesired desired;
    while (reader.NextPairInBlock("taskforce")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "type"))
            reader.ReadNumberInRange(desired.type, 0, INT_MAX);
        else if (EqualNoCase(key, "range"))
            reader.ReadNumberInRange(desired.range, -FLT_MAX, FLT_MAX);
        else if (EqualNoCase(key, "speed"))
            reader.ReadNumberInRange(desired.speed, -FLT_MAX, FLT_MAX);
        else if (EqualNoCase(key, "divisions"))
            ReadIds(reader, desired.divisions);
        else
            reader.Fail("Computer player air task force : Unexpected field");
    }
    saved.desired.push_back(std::move(desired));
}

// The province starts at 1, as the writer skips index 0 of the tables. There is no upper limit
// here; Resume checks the number against the table's size.
void ReadModifier(CScriptReader& reader, SAirMarshalSaved& saved) {
    SAirMarshalSaved::SModifier modifier;
    while (reader.NextPairInBlock("modifier")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "list"))
            modifier.superiority = ReadList(reader);
        else if (EqualNoCase(key, "province"))
            reader.ReadNumberInRange(modifier.province, 1, INT_MAX);
        else if (EqualNoCase(key, "factor"))
            reader.ReadNumberInRange(modifier.factor, -FLT_MAX, FLT_MAX);
        else if (EqualNoCase(key, "addend"))
            reader.ReadNumberInRange(modifier.addend, -FLT_MAX, FLT_MAX);
        else
            reader.Fail("Computer player air modifier : Unexpected field");
    }
    saved.modifiers.push_back(modifier);
}

// A request is a modifier with a start and an end hour. Like the modifiers, its province is
// checked against the map only in Resume.
void ReadRequest(CScriptReader& reader, SAirMarshalSaved& saved) {
    SAirMarshalSaved::SRequest request;
    while (reader.NextPairInBlock("request")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "list"))
            request.superiority = ReadList(reader);
        else if (EqualNoCase(key, "province"))
            reader.ReadNumberInRange(request.province, 1, INT_MAX);
        else if (EqualNoCase(key, "start"))
            reader.ReadNumberInRange(request.start, 0, INT_MAX);
        else if (EqualNoCase(key, "end"))
            reader.ReadNumberInRange(request.end, 0, INT_MAX);
        else if (EqualNoCase(key, "factor"))
            reader.ReadNumberInRange(request.factor, -FLT_MAX, FLT_MAX);
        else if (EqualNoCase(key, "addend"))
            reader.ReadNumberInRange(request.addend, -FLT_MAX, FLT_MAX);
        else
            reader.Fail("Computer player air request : Unexpected field");
    }
    saved.requests.push_back(request);
}

// The two times are plain hours. A scheduled hour of 0 is accepted and is treated by Resume as not
// set.
void ReadWish(CScriptReader& reader, SAirMarshalSaved& saved) {
    SAirMarshalSaved::SWish wish;
    while (reader.NextPairInBlock("wish")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "province"))
            reader.ReadNumberInRange(wish.province, 1, INT_MAX);
        else if (EqualNoCase(key, "wished"))
            reader.ReadNumberInRange(wish.wished, 0, INT_MAX);
        else if (EqualNoCase(key, "scheduled"))
            reader.ReadNumberInRange(wish.scheduled, 0, INT_MAX);
        else
            reader.Fail("Computer player paradrop wish : Unexpected field");
    }
    saved.wishes.push_back(wish);
}

// ---- Resuming.

// An air unit of the marshal's country that its king or no agent holds: the king's start hands
// every air unit to the king.
CVQUnit* FreeAirUnit(CAIAirMarshal& marshal, const CVQID& id) {
    CVQUnit* unit = FindSavedUnitFor(marshal, id, kUnitAir);
    if (!unit) return nullptr;
    const CAIAgent* holder = unit->m_agent;
    // A unit held by any other agent, such as a plan restored earlier, is refused, so it is not
    // pulled away from that holder.
    if (holder && holder != &marshal && holder != marshal.GetKing()) return nullptr;
    return unit;
}

}  // namespace

// Without a planner the "airdivisions" key is missing altogether, and Resume takes that as the
// sign to leave the order of battle alone. With one, the key is written even when the list is
// empty, which says that the saved order really had no divisions.
CLSList* CAirMarshalSavedState::Write(CAIAirMarshal& marshal) {
    auto* list = new CLSList;
    const CAirOOBPlanner* planner = marshal.m_planner.get();
    if (planner) {
        list->Add(Pair("airdivisions", IdList(planner->m_airDivisions)));
        // Divisions are listed under their task force, from which Resume rebuilds the links.
        for (const auto& desired : planner->m_desired) {
            auto* entry = new CLSList;
            entry->Add(Pair("type", new CLInteger(TypeIndex(planner, desired->type))));
            entry->Add(Pair("range", new CLFloat(desired->minimumRange)));
            entry->Add(Pair("speed", new CLFloat(desired->minimumSpeed)));
            entry->Add(Pair("divisions", IdList(desired->divisions)));
            list->Add(Pair("taskforce", entry));
        }
    }
    auto* threatened = new CLSList;
    // The flags, one for each province, shrink to the numbers of those that are set: flags at 12
    // and 40 give { 12 40 }.
    for (size_t province = 0; province < marshal.m_threatened.size(); ++province)
        if (marshal.m_threatened[province]) threatened->Add(new CLInteger(static_cast<int>(province)));
    list->Add(Pair("threatened", threatened));
    const auto addTable = [&](const std::vector<CAIAirMarshal::SModifier>& table, const char* name) {
        for (size_t province = 1; province < table.size(); ++province) {
            const CAIAirMarshal::SModifier& modifier = table[province];
            // A factor of 1 and an addend of 0 change nothing, so such provinces are left out. A
            // factor of 1.5 with an addend of 0 is written.
            if (modifier.factor == 1.0f && modifier.addend == 0.0f) continue;
            auto* entry = new CLSList;
            entry->Add(Pair("list", new CLIdentifier(name)));
            entry->Add(Pair("province", new CLInteger(static_cast<int>(province))));
            entry->Add(Pair("factor", new CLFloat(modifier.factor)));
            entry->Add(Pair("addend", new CLFloat(modifier.addend)));
            list->Add(Pair("modifier", entry));
        }
    };
    addTable(marshal.m_navalStrike, kNavalStrikeList);
    addTable(marshal.m_airSuperiority, kSuperiorityList);
    // Both request lists go through this one function, and the name it adds is what later sends
    // each request back to its own list.
    const auto addRequests = [&](const std::vector<std::unique_ptr<SMissionModifierRequest>>& requests, const char* name) {
        for (const auto& request : requests) {
            auto* entry = new CLSList;
            entry->Add(Pair("list", new CLIdentifier(name)));
            entry->Add(Pair("province", new CLInteger(request->province)));
            entry->Add(Pair("start", new CLInteger(request->start.GetTotalHours())));
            entry->Add(Pair("end", new CLInteger(request->end.GetTotalHours())));
            entry->Add(Pair("factor", new CLFloat(request->factor)));
            entry->Add(Pair("addend", new CLFloat(request->addend)));
            list->Add(Pair("request", entry));
        }
    };
    addRequests(marshal.m_navalStrikeRequests, kNavalStrikeList);
    addRequests(marshal.m_airSuperiorityRequests, kSuperiorityList);
    // Written without the plan that serves the wish; that link is saved on the plan's side, as its
    // "wish" key.
    for (const auto& wish : marshal.m_wishes) {
        auto* entry = new CLSList;
        entry->Add(Pair("province", new CLInteger(wish->province)));
        entry->Add(Pair("wished", new CLInteger(wish->wished.GetTotalHours())));
        entry->Add(Pair("scheduled", new CLInteger(wish->scheduled.GetTotalHours())));
        list->Add(Pair("wish", entry));
    }
    for (auto* node = marshal.GetPeons().GetHeadNode(); node; node = node->next) {
        if (node->removed || !CAIAgent::IsLiveAgent(node->value)) continue;
        auto* plan = dynamic_cast<CAIAirPlan*>(node->value);
        // A plan that is inactive, cancelled or finished is not saved, since Resume would start it
        // again.
        if (!plan || !plan->IsActive() || plan->IsCancelled() || plan->IsFinished()) continue;
        list->Add(Pair("plan", CAirPlanFields::Write(*plan, planner, nullptr)));
    }
    // Waiting plans hang on units instead of being among the marshal's peons, so they are found by
    // walking the country's units.
    if (const CVQAI* country = marshal.GetCountry())
        for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next) {
            const CVQUnit* unit = node->removed ? nullptr : node->value;
            if (!unit || !CVQUnit::IsLiveUnit(unit) || unit->m_deleted || !unit->m_precalculatedAirPlan) continue;
            list->Add(Pair("waiting", CAirPlanFields::Write(*unit->m_precalculatedAirPlan, planner, unit)));
        }
    // These are the units the marshal holds directly; those that plans hold are listed with their
    // plans.
    list->Add(Pair("held", IdList(LiveUnitIds(marshal.m_airUnits))));
    return list;
}

// Keys may come in any order, as nothing is applied to the game until Resume. Repeated "plan",
// "waiting", "request", "modifier", "wish" and "taskforce" blocks add one entry each.
void CAirMarshalSavedState::Read(CScriptReader& reader, SAirMarshalSaved& saved) {
    while (reader.NextPairInBlock("airmarshal")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "airdivisions")) {
            // Set by the key itself and not by its contents, so that an empty list can be told
            // from no list.
            saved.airDivisionsGiven = true;
            ReadIds(reader, saved.airDivisions);
        } else if (EqualNoCase(key, "taskforce")) {
            RequireAirBlock(reader);
            ReadDesired(reader, saved);
        } else if (EqualNoCase(key, "threatened")) {
            RequireAirBlock(reader);
            reader.ReadIntListPlain(saved.threatened);
        } else if (EqualNoCase(key, "modifier")) {
            RequireAirBlock(reader);
            ReadModifier(reader, saved);
        } else if (EqualNoCase(key, "request")) {
            RequireAirBlock(reader);
            ReadRequest(reader, saved);
        } else if (EqualNoCase(key, "wish")) {
            RequireAirBlock(reader);
            ReadWish(reader, saved);
        } else if (EqualNoCase(key, "plan")) {
            RequireAirBlock(reader);
            ReadAirPlan(reader, "plan", saved.plans);
            // ReadAirPlan has just appended this plan, so back() is the one to check. A running
            // plan needs its identity for RestoreAgent.
            if (saved.plans.back().id == 0) reader.Fail("Computer player air plan : No identity");
        } else if (EqualNoCase(key, "waiting")) {
            RequireAirBlock(reader);
            ReadAirPlan(reader, "waiting", saved.waiting);
            // A waiting plan has no identity of its own, and without its unit there would be
            // nothing to attach it to.
            if (saved.waiting.back().unit.IsNull()) reader.Fail("Computer player air plan : No unit");
        } else if (EqualNoCase(key, "held")) {
            ReadIds(reader, saved.held);
        } else {
            reader.Fail("Computer player air marshal : Unexpected field");
        }
    }
}

// The order matters: wishes exist before the plans that join them, and plans take their units
// before the marshal takes what is left. Entries naming a type, province or unit that the loaded
// game lacks are passed over.
void CAirMarshalSavedState::Resume(CAIAirMarshal& marshal, const SAirMarshalSaved& saved) {
    // The order of battle its start built gives way to the saved one, which the divisions point at.
    if (CAirOOBPlanner* planner = marshal.m_planner.get(); planner && saved.airDivisionsGiven) {
        // The old task forces go first, and the loop below then clears each air division's
        // pointer, so that none keeps pointing into the order of battle being replaced.
        planner->DropDesired();
        if (const CVQAI* country = marshal.GetCountry())
            for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value && node->value->IsAir())
                    for (const auto& division : node->value->m_divisions)
                        if (division) division->m_desiredTaskForce = nullptr;
        planner->m_airDivisions = saved.airDivisions;
        // The pool starts with all the saved divisions, and every restored task force then claims
        // from it.
        planner->m_pool = saved.airDivisions;
        for (const SAirMarshalSaved::SDesired& entry : saved.desired) {
            const CAirTaskForceType* type = TypeAt(planner, entry.type);
            // A task force whose type is unknown is dropped before it claims anything, so its
            // divisions remain in the pool.
            if (!type) continue;
            auto desired = std::make_unique<CDesiredAirTaskForce>(type);
            // The divisions must be in place before Claim is called, since they say what this task
            // force is to claim.
            desired->divisions = entry.divisions;
            desired->minimumRange = entry.range;
            desired->minimumSpeed = entry.speed;
            desired->Claim(planner->m_pool);
            planner->m_desired.push_back(std::move(desired));
        }
    }

    // The size of the naval strike table serves as the province count for the threatened flags and
    // the requests.
    const size_t provinces = marshal.m_navalStrike.size();
    marshal.m_threatened.assign(provinces, 0);
    marshal.m_threatenedMarked.clear();
    for (int province : saved.threatened)
        if (province > 0 && static_cast<size_t>(province) < provinces) {
            // The flag and the list of marked provinces are filled together and must agree, which
            // is why both were emptied first.
            marshal.m_threatened[static_cast<size_t>(province)] = 1;
            marshal.m_threatenedMarked.push_back(province);
        }
    // Provinces that are named get the saved factor and addend in place of what they had; the
    // others keep their present values.
    for (const SAirMarshalSaved::SModifier& entry : saved.modifiers) {
        auto& table = entry.superiority ? marshal.m_airSuperiority : marshal.m_navalStrike;
        if (static_cast<size_t>(entry.province) < table.size())
            table[static_cast<size_t>(entry.province)] = {entry.factor, entry.addend};
    }
    for (const SAirMarshalSaved::SRequest& entry : saved.requests) {
        auto& requests = entry.superiority ? marshal.m_airSuperiorityRequests : marshal.m_navalStrikeRequests;
        // Read allows any number from 1 up, so a province beyond this map is dropped here.
        if (static_cast<size_t>(entry.province) >= provinces) continue;
        auto request = std::make_unique<SMissionModifierRequest>();
        request->province = entry.province;
        request->start.SetFromHours(entry.start);
        request->end.SetFromHours(entry.end);
        request->factor = entry.factor;
        request->addend = entry.addend;
        requests.push_back(std::move(request));
    }
    for (const SAirMarshalSaved::SWish& entry : saved.wishes) {
        if (entry.province >= GetProvinceCount()) continue;
        auto wish = std::make_unique<CParadropWish>();
        wish->province = entry.province;
        wish->wished.SetFromHours(entry.wished);
        // For 0 the date stays as the new wish has it, instead of being set to hour 0.
        if (entry.scheduled != 0) wish->scheduled.SetFromHours(entry.scheduled);
        marshal.m_wishes.push_back(std::move(wish));
    }
    // Gives the first wish for the province or null; JoinWish accepts the null and leaves the plan
    // without one.
    const auto wishFor = [&](int province) -> CParadropWish* {
        for (const auto& wish : marshal.m_wishes)
            if (wish->province == province) return wish.get();
        return nullptr;
    };

    // The running plans, made and started as the marshal starts them, each holding its units in
    // their saved order; no order goes to a unit: its mission and path are the saved ones.
    for (const SAirMarshalSaved::SPlan& entry : saved.plans) {
        CAIAirPlan* plan = CAirPlanFields::Make(marshal, entry);
        if (!plan) continue;
        // The owner is set before the plan starts, and its identity and ticks are restored once it
        // is among the marshal's peons.
        plan->SetOwner(&marshal);
        CAirPlanFields::StartSaved(*plan, entry.start);
        marshal.AddPeon(plan);
        RestoreAgent(*plan, entry.id, entry.ticks);
        CAirPlanFields::Reserve(*plan, entry);
        CAirPlanFields::JoinWish(*plan, wishFor(entry.wish));
        for (auto it = entry.units.rbegin(); it != entry.units.rend(); ++it)
            if (CVQUnit* unit = FreeAirUnit(marshal, *it)) {
                // The units come last to first, which yields the saved order as long as ReceiveAir
                // puts a unit at the head of the list.
                plan->ReceiveAir(unit);
                unit->m_airPlan = plan;
            }
    }
    // The plans units wait to be given at the marshal's next tick.
    for (const SAirMarshalSaved::SPlan& entry : saved.waiting) {
        // FreeAirUnit would be too strict here: the unit may well be held by a plan restored
        // above, and a waiting plan does not take it from that holder.
        CVQUnit* unit = FindSavedUnitFor(marshal, entry.unit, kUnitAir);
        // Tested before Make, so that no plan is created that would then have no unit to hang on.
        // If two entries name one unit, the first stays.
        if (!unit || unit->m_precalculatedAirPlan) continue;
        CAIAirPlan* plan = CAirPlanFields::Make(marshal, entry);
        if (!plan) continue;
        // Unlike a running plan, this one is not started, gets no identity or ticks from the save,
        // and does not join the marshal's peons.
        plan->MarkHoldingNoUnit();
        CAirPlanFields::Reserve(*plan, entry);
        unit->m_precalculatedAirPlan = plan;
        plan->MarkNamedByUnit();
    }
    // Runs after the plans have their units, so a unit that a plan holds is refused by
    // FreeAirUnit, and one the marshal already has is not received twice.
    for (auto it = saved.held.rbegin(); it != saved.held.rend(); ++it)
        if (CVQUnit* unit = FreeAirUnit(marshal, *it); unit && unit->m_agent != &marshal) marshal.ReceiveAir(unit);
}

namespace {

// Each record with the province whose queue holds it.
using CStrengthTable = std::vector<std::pair<int, CUnitStrength>>;

// Keeps the parsed table between reading the file and resuming the game. Null means that no table
// was read, which differs from a table without records.
std::unique_ptr<CStrengthTable>& PendingStrengthTable() {
    static std::unique_ptr<CStrengthTable> pending;
    return pending;
}

// The cast gives null for a null country as well as for one that is not a CVQAI, so both count as
// not run by the computer.
bool RunsComputerPlayer(const CVQCountry* country) {
    const auto* computer = dynamic_cast<const CVQAI*>(country);
    return computer && computer->king && computer->king->IsActive();
}

void ReadStrengthRecord(CScriptReader& reader, CStrengthTable& table) {
    CUnitStrength record;
    int hours = 0;
    // The queue is the province whose history holds the record, while record.province is where the
    // unit stood. The two can differ, hence the separate "place" key.
    int queue = 0;
    bool placed = false;
    while (reader.NextPairInBlock("record")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "province")) {
            // Begins at 1, in line with the writer, and ends at the last index of the histories.
            reader.ReadNumberInRange(queue, 1, kStrengthHistoryCount - 1);
        } else if (EqualNoCase(key, "place")) {
            placed = true;
            reader.ReadNumberInRange(record.province, INT_MIN, INT_MAX);
        } else if (EqualNoCase(key, "country")) {
            reader.ReadNumberInRange(record.country, 0, INT_MAX);
        } else if (EqualNoCase(key, "hours")) {
            reader.ReadNumberInRange(hours, 0, INT_MAX);
        } else if (EqualNoCase(key, "air")) {
            reader.ReadNumberInRange(record.air, 0, INT_MAX);
        } else if (EqualNoCase(key, "land")) {
            reader.ReadNumberInRange(record.land, 0, INT_MAX);
        } else if (EqualNoCase(key, "naval")) {
            reader.ReadNumberInRange(record.naval, 0, INT_MAX);
        } else if (EqualNoCase(key, "values")) {
            RequireAirBlock(reader);
            std::vector<float> values;
            reader.ReadFloatList(values);
            // The exact count also protects the copy below, which writes into an array of fixed
            // size. Infinite and undefined numbers are turned away before they can enter later
            // sums.
            if (values.size() != static_cast<size_t>(CUnitStrength::kValueCount) ||
                !std::all_of(values.begin(), values.end(), [](float value) { return std::isfinite(value); }))
                reader.Fail("Computer player strength record : Twelve numbers wanted");
            std::copy(values.begin(), values.end(), record.values);
        } else {
            reader.Fail("Computer player strength record : Unexpected field");
        }
    }
    record.date.SetFromHours(hours);
    // The writer leaves out "place" when it equals the queue's province, so its absence is filled
    // in from there: province = 31 alone gives 31 for both.
    if (!placed) record.province = queue;
    // A record that names no province has no queue to go to and is dropped.
    if (queue > 0) table.emplace_back(queue, record);
}

}  // namespace

// The histories belong to the game and not to one country, so a single country has to answer for
// them: the active computer player with the lowest index. With such players at 3, 7 and 12, the
// result is true for 3 alone.
bool HoldsStrengthTable(const CVQCountry& country) {
    if (!RunsComputerPlayer(&country)) return false;
    for (int index = 0; index < country.GetIndex() && index < kCountryCount; ++index)
        if (RunsComputerPlayer(g_countries[index])) return false;
    return true;
}

// Records go out province by province, and within one in queue order, which ResumeStrengthTable
// depends on. Without the global data the list is empty.
CLSList* WriteStrengthTable() {
    auto* list = new CLSList;
    if (!g_global) return list;
    const auto& histories = g_global->strengthHistories;
    for (size_t province = 1; province < histories.size(); ++province)
        for (const CUnitStrength& record : histories[province].m_queue) {
            auto* entry = new CLSList;
            entry->Add(Pair("province", new CLInteger(static_cast<int>(province))));
            // Where the unit stood when its record was made, when it moved on within that hour.
            if (record.province != static_cast<int>(province)) entry->Add(Pair("place", new CLInteger(record.province)));
            entry->Add(Pair("country", new CLInteger(record.country)));
            entry->Add(Pair("hours", new CLInteger(record.date.GetTotalHours())));
            entry->Add(Pair("air", new CLInteger(record.air)));
            entry->Add(Pair("land", new CLInteger(record.land)));
            entry->Add(Pair("naval", new CLInteger(record.naval)));
            auto* values = new CLSList;
            // The values carry no keys, so their order in the array is their only meaning in the
            // file.
            for (float value : record.values) values->Add(new CLFloat(value));
            entry->Add(Pair("values", values));
            list->Add(Pair("record", entry));
        }
    return list;
}

// Builds the table in a local and stores it after the closing brace, replacing any table read
// earlier, so a half-read one does not become pending.
void ReadStrengthTable(CScriptReader& reader) {
    auto table = std::make_unique<CStrengthTable>();
    while (reader.NextPairInBlock("strength")) {
        if (!EqualNoCase(reader.GetKey().GetText(), "record")) reader.Fail("Computer player strength : Unexpected field");
        RequireAirBlock(reader);
        ReadStrengthRecord(reader, *table);
    }
    PendingStrengthTable() = std::move(table);
}

void ResumeStrengthTable() {
    // Moving the table out empties the pending store, so a second call finds nothing and changes
    // nothing.
    const std::unique_ptr<CStrengthTable> table = std::move(PendingStrengthTable());
    // When no table was read, the histories keep what they have; they are not cleared.
    if (!table || !g_global) return;
    auto& histories = g_global->strengthHistories;
    // All provinces are cleared, including those without a saved record, so that nothing from
    // before the resume mixes with the saved histories.
    for (CStrengthHistory& history : histories) history.m_queue.clear();
    // Each province's records in their saved order, as the hours queued them.
    for (const auto& [province, record] : *table)
        if (static_cast<size_t>(province) < histories.size()) histories[static_cast<size_t>(province)].m_queue.push_back(record);
}

// Drops a table that was read but not applied, so that it cannot be taken up by a later resume.
// Calling it with none pending does no harm.
void ForgetStrengthTable() { PendingStrengthTable().reset(); }
