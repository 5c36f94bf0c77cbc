/*
 * Carries a computer-run king's open requests, money holders and queued request runs through a
 * saved game. Write turns them into "request", "holder" and "serve" entries; the three Read
 * functions parse one entry each and append it to an SRequestSaved; Resume then rebuilds the king
 * from that record. Plans are saved by identity number, never by pointer, so Resume needs the
 * king's plans to exist before it can link anything to them. The kind doubles as the index into
 * the king's request, holder and pending tables, which is why reading checks its range.
 */
#include "ai/RequestSavedState.h"

#include "ai/AIKing.h"
#include "ai/AIPlan.h"
#include "ai/AIRequest.h"
#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"
#include "world/Province.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <memory>

namespace {

// Gives 0 for a null plan and for one that is no longer a live agent, so a request outlives its
// plan in the save as "plan = 0". FindRequestPlan turns 0 back into null.
int RequestPlanId(const CAIPlan* plan) {
    return plan && CAIAgent::IsLiveAgent(plan) ? plan->GetID().id : 0;
}

// The live plan of the king that holds the identity; null when none.
CAIPlan* FindRequestPlan(CAIKing& king, int id) {
    if (id <= 0) return nullptr;
    // The number may now belong to no agent, to an agent that is not a plan, or to another king's
    // plan. Each of these ends as null, so a saved entry cannot be tied to a foreign plan.
    auto* agent = dynamic_cast<CAIAgent*>(LookupIdentity(CVQID(kIdTypeAIAgent, id)));
    CAIPlan* plan = agent && CAIAgent::IsLiveAgent(agent) ? agent->AsPlan() : nullptr;
    return plan && plan->GetKing() == &king ? plan : nullptr;
}

// The request runs queued for the king, in date order.
std::vector<SRequestSaved::SServe> QueuedServes(const CAIKing& king) {
    std::vector<SRequestSaved::SServe> serves;
    const CVQID id = king.GetID();
    g_scheduler.ForEach([&](CVQEvent* event) {
        // The event type alone is not enough, since every king's runs share the one scheduler; the
        // addressee picks out this king's.
        if (!event || event->GetType() != _CVQEVT_TICK_RESOURCE_ || event->GetAddressee() != id) return;
        if (const auto* run = dynamic_cast<const CVQIntEvent*>(event))
            serves.push_back({event->GetDate().GetTotalHours(), run->GetValue()});
    });
    // Runs due at the same hour are ordered by kind, so the saved order does not depend on how the
    // scheduler walks its events: hours 316650 with kinds 2 and 0 are written as 0, then 2.
    std::sort(serves.begin(), serves.end(), [](const auto& a, const auto& b) {
        return a.hours != b.hours ? a.hours < b.hours : a.kind < b.kind;
    });
    return serves;
}

// The upper bound is kRequestKinds - 1 because Resume uses the kind directly as a table index.
void ReadRequestKind(CScriptReader& reader, int& kind) { reader.ReadNumberInRange(kind, 0, kRequestKinds - 1); }

}  // namespace

void CRequestSavedState::Write(CAIKing& king, CLSList& block) {
    for (int kind = 0; kind < kRequestKinds; ++kind) {
        // Requests are written in list order and Resume appends them in reading order, so the
        // king's order within a kind survives the round trip.
        for (const auto& request : king.m_requests[static_cast<size_t>(kind)]) {
            auto* entry = new CLSList;
            entry->Add(Pair("kind", new CLInteger(kind)));
            entry->Add(Pair("plan", new CLInteger(RequestPlanId(request->requester))));
            entry->Add(Pair("amount", new CLFloat(request->amount)));
            // The fields below depend on the request's class. Those not written keep the defaults
            // of SRequest when read back, and Resume applies the same class tests before using
            // them.
            if (const CAIUnitRequest* unit = AsUnitRequest(request.get())) {
                entry->Add(Pair("value", new CLInteger(unit->value)));
                // A missing target is stored as 0, which is also the default on reading.
                entry->Add(Pair("target", new CLInteger(unit->target ? unit->target->GetIndex() : 0)));
            }
            if (const auto* army = dynamic_cast<const CAIArmyRequest*>(request.get()))
                entry->Add(Pair("flag", new CLInteger(army->flag)));
            if (const auto* air = dynamic_cast<const CAIAirRequest*>(request.get()))
                entry->Add(Pair("flag", new CLInteger(air->flag)));
            if (const auto* fleet = dynamic_cast<const CAIFleetRequest*>(request.get()))
                entry->Add(Pair("transports", new CLInteger(fleet->transportsWanted)));
            block.Add(Pair("request", entry));
        }
        for (const CAIPlan* holder : king.m_holders[static_cast<size_t>(kind)]) {
            // Unlike a request, a holder means nothing without its plan, so it is left out instead
            // of being written with 0. ReadHolder accepts plan numbers only from 1 accordingly.
            if (!RequestPlanId(holder)) continue;
            auto* entry = new CLSList;
            entry->Add(Pair("kind", new CLInteger(kind)));
            entry->Add(Pair("plan", new CLInteger(RequestPlanId(holder))));
            block.Add(Pair("holder", entry));
        }
    }
    for (const SRequestSaved::SServe& serve : QueuedServes(king)) {
        auto* entry = new CLSList;
        entry->Add(Pair("hours", new CLInteger(serve.hours)));
        entry->Add(Pair("kind", new CLInteger(serve.kind)));
        block.Add(Pair("serve", entry));
    }
}

void CRequestSavedState::ReadRequest(CScriptReader& reader, SRequestSaved& saved) {
    SRequestSaved::SRequest request;
    // Fields may come in any order, and an absent one keeps its default. Only the kind is
    // required: it starts at -1, a value the range check never accepts, so -1 after the loop means
    // it was not given.
    while (reader.NextPairInBlock("request")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "kind"))
            ReadRequestKind(reader, request.kind);
        else if (EqualNoCase(key, "plan"))
            reader.ReadNumberInRange(request.plan, 0, INT_MAX);
        else if (EqualNoCase(key, "amount"))
            reader.ReadNumberInRange(request.amount, 0.0f, FLT_MAX);
        else if (EqualNoCase(key, "value"))
            reader.ReadNumberInRange(request.value, INT_MIN, INT_MAX);
        else if (EqualNoCase(key, "target"))
            reader.ReadNumberInRange(request.target, 0, INT_MAX);
        else if (EqualNoCase(key, "flag"))
            reader.ReadNumberInRange(request.flag, 0, 255);
        else if (EqualNoCase(key, "transports"))
            reader.ReadNumberInRange(request.transports, INT_MIN, INT_MAX);
        else
            reader.Fail("Computer player request : Unexpected field");
    }
    if (request.kind < 0) reader.Fail("Computer player request : No kind");
    saved.given = true;
    saved.requests.push_back(request);
}

void CRequestSavedState::ReadHolder(CScriptReader& reader, SRequestSaved& saved) {
    SRequestSaved::SHolder holder;
    while (reader.NextPairInBlock("holder")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "kind"))
            ReadRequestKind(reader, holder.kind);
        else if (EqualNoCase(key, "plan"))
            reader.ReadNumberInRange(holder.plan, 1, INT_MAX);
        else
            reader.Fail("Computer player holder : Unexpected field");
    }
    // Resume indexes m_holders with this kind, so an entry without one is reported here and not
    // left to become a bad index.
    if (holder.kind < 0) reader.Fail("Computer player holder : No kind");
    saved.given = true;
    saved.holders.push_back(holder);
}

void CRequestSavedState::ReadServe(CScriptReader& reader, SRequestSaved& saved) {
    SRequestSaved::SServe serve;
    while (reader.NextPairInBlock("serve")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "kind"))
            ReadRequestKind(reader, serve.kind);
        else if (EqualNoCase(key, "hours"))
            reader.ReadNumberInRange(serve.hours, 0, INT_MAX);
        else
            reader.Fail("Computer player request run : Unexpected field");
    }
    // The hours may be absent and then stay 0, but the kind selects both the event's value and the
    // pending mark, so it must be given.
    if (serve.kind < 0) reader.Fail("Computer player request run : No kind");
    saved.given = true;
    saved.serves.push_back(serve);
}

void CRequestSavedState::Resume(CAIKing& king, const SRequestSaved& saved) {
    // The runs the king's start queued (its armies taken in ask for one) give way to the saved
    // ones; so do runs addressed to an identity the load has given up.
    const CVQID id = king.GetID();
    // The events stay in the scheduler but lose their addressee. QueuedServes matches on the
    // king's identity, so a later save no longer picks them up.
    g_scheduler.ForEach([&](CVQEvent* event) {
        if (event && event->GetType() == _CVQEVT_TICK_RESOURCE_ &&
            (event->GetAddressee() == id || !LookupIdentity(event->GetAddressee())))
            event->SetAddressee(CVQID());
    });
    // The marks belonged to the runs just detached; each saved run sets its own again below.
    king.m_pending.fill(false);
    // What the start asked for gives way to what was asked for when the game was saved.
    for (int kind = 0; kind < kRequestKinds; ++kind) {
        // Clearing the king's list destroys the requests, so plan slots pointing at them are
        // emptied first, or they would dangle. The slot is compared with the request so that one
        // pointing elsewhere is left alone.
        for (const auto& request : king.m_requests[static_cast<size_t>(kind)])
            if (request->requester && CAIAgent::IsLiveAgent(request->requester) &&
                request->requester->RequestSlot(kind) == request.get())
                request->requester->RequestSlot(kind) = nullptr;
        king.m_requests[static_cast<size_t>(kind)].clear();
        king.m_holders[static_cast<size_t>(kind)].clear();
    }
    // Each run is posted for its saved absolute hour: "hours = 316650 kind = 2" becomes an event
    // at hour 316650 with value 2, and m_pending[2] is set.
    for (const SRequestSaved::SServe& serve : saved.serves) {
        CGameDate date;
        date.SetFromHours(serve.hours);
        CVQEvent::PostLocalAt(std::make_unique<CVQIntEvent>(_CVQEVT_TICK_RESOURCE_, id, serve.kind), date);
        king.m_pending[static_cast<size_t>(serve.kind)] = true;
    }
    for (const SRequestSaved::SRequest& entry : saved.requests) {
        CAIPlan* plan = FindRequestPlan(king, entry.plan);
        // Plan 0 passes with a null plan and stays as a given-up request. A positive number is
        // dropped if its plan is not found or already has a request of that kind: of two entries
        // with plan 1601 and kind 2, only the first is restored.
        if (entry.plan > 0 && (!plan || plan->RequestSlot(entry.kind))) continue;
        // A request given up is kept, as the king keeps it until its next run.
        CAIRequest* request = CAIRequestFactory(plan, entry.kind);
        if (!request) continue;
        request->amount = entry.amount;
        if (CAIUnitRequest* unit = AsUnitRequest(request)) {
            unit->value = entry.value;
            unit->target = GetProvince(entry.target);
        }
        // The cast loses nothing, as ReadRequest limits the flag to 0 through 255.
        if (auto* army = dynamic_cast<CAIArmyRequest*>(request)) army->flag = static_cast<unsigned char>(entry.flag);
        if (auto* air = dynamic_cast<CAIAirRequest*>(request)) air->flag = static_cast<unsigned char>(entry.flag);
        if (auto* fleet = dynamic_cast<CAIFleetRequest*>(request)) fleet->transportsWanted = entry.transports;
        // The king's list owns the request from here on; the plan's slot is only a pointer to it.
        king.m_requests[static_cast<size_t>(entry.kind)].emplace_back(request);
        if (plan) plan->RequestSlot(entry.kind) = request;
    }
    for (const SRequestSaved::SHolder& entry : saved.holders) {
        auto& holders = king.m_holders[static_cast<size_t>(entry.kind)];
        // A plan is entered once per kind, however often the save names it, and one that cannot be
        // found is passed over.
        if (CAIPlan* plan = FindRequestPlan(king, entry.plan); plan && std::find(holders.begin(), holders.end(), plan) == holders.end())
            holders.push_back(plan);
    }
}
