// The request classes and the king's request lists: intake, scheduling, processing, and the
// searches that serve unit requests from the country's units.
#include "ai/AIRequest.h"

#include "ai/AIKing.h"
#include "ai/AIMinisters.h"
#include "ai/AIPlan.h"
#include "ai/operations/GarrisonMinister.h"
#include "core/GameDate.h"
#include "country/CountryKinds.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The limit applies while candidates are gathered, before they are sorted: once 100 are found,
// units further down the country's list are not looked at, however near they are.
constexpr size_t kMaxCandidates = 100;

struct SCandidate {
    float score;
    CVQUnit* unit;
};

// No root is taken because scores are only compared. The penalties added to this value are
// therefore squared distances too: 250000 weighs as much as 500 map units.
float DistanceSquared(const CProvince* a, const CProvince* b) {
    const float dx = static_cast<float>(a->unitPosition.x - b->unitPosition.x);
    const float dy = static_cast<float>(a->unitPosition.y - b->unitPosition.y);
    return dx * dx + dy * dy;
}

// A plan-held unit may be drawn only from a plan at least a whole priority step below.
bool PlanYields(CAIAgent* holder, const CAIPlan* requester) {
    // A holder that is no plan gives its units up whatever the requester's priority. Between plans
    // the top plans' priorities count, so a requester at 3.0 may draw on a military plan at 2.0
    // but not on one at 2.5, and plans under one top plan never draw on each other.
    CAIPlan* plan = holder->AsPlan();
    if (!plan) return true;
    return plan->IsMilitary() && plan->GetPriority() <= requester->GetPriority() - 1.0f;
}

// The candidates in rising order of score; equal scores keep the country's unit order.
void SortCandidates(std::vector<SCandidate>& candidates) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const SCandidate& a, const SCandidate& b) { return a.score < b.score; });
}

// The sea area a fleet or air search measures by: the province's own for a sea province, else
// the one its port opens on.
const CVQOwnerArea* SeaAreaOf(const CProvince* province) {
    if (!province) return nullptr;
    return province->GetArea();
}

// Lower is better. A neighbouring sea area costs as much as 3000 map units and a further one as
// much as 8000, so a unit 100 units away in a neighbouring area scores 10000 + 9000000 = 9010000.
// Without a target area, a start that has one takes the larger penalty.
float SeaScore(const CProvince* from, const CProvince* target) {
    float score = DistanceSquared(from, target);
    const CVQOwnerArea* area = SeaAreaOf(from);
    const CVQOwnerArea* targetArea = SeaAreaOf(target);
    if (area != targetArea) score += targetArea && targetArea->IsNeighbor(area) ? 9000000.0f : 64000000.0f;
    return score;
}

// False when nobody is to be served: no requester, or one no longer active (the request is then
// abandoned).
bool HasActiveRequester(CAIRequest& request) {
    // This changes the request as well as testing it: once the requester is cleared, the sweep at
    // the end of ProcessRequests drops the request even if its amount is still open.
    if (!request.requester) return false;
    if (request.requester->IsActive()) return true;
    request.requester = nullptr;
    return false;
}

// Offers the candidates in order until the request is satisfied or abandoned.
template <class Give>
void ServeCandidates(CAIRequest& request, const std::vector<SCandidate>& candidates, bool skipTransit, Give&& give) {
    for (const SCandidate& candidate : candidates) {
        // Tested again before each candidate, because the hand-over before it may have met the
        // amount or cancelled the requester.
        if (request.IsSatisfied() || !request.requester) return;
        if (skipTransit && candidate.unit->m_inTransit) continue;
        if (!HasActiveRequester(request)) return;
        give(candidate.unit);
    }
}

// Moves what the source can spare, up to the open amount: a request for 50 against a pool of 30
// grants 30 and stays open for 20. An empty or negative pool changes nothing.
void GrantPool(CAIRequest& request, CAIAgent* source, bool money) {
    const float available = money ? source->GetMoney() : source->GetManpower();
    const float granted = std::min(request.amount, available);
    if (granted <= 0.0f) return;
    request.SetAmount(request.amount - granted);
    CAIPlan* requester = request.requester;
    CAIKing* king = requester ? requester->GetKing() : nullptr;
    if (money && requester && king) king->AddMoneyHolder(requester);
    if (!money || (requester && requester->IsActive())) {
        if (money) {
            source->SpendMoney(granted);
            requester->AddMoney(granted);
        } else {
            source->SpendManpower(granted);
            if (requester) requester->AddManpower(granted);
        }
    }
    // A plan that gave up its share asks its king again.
    CAIPlan* sourcePlan = source->AsPlan();
    // The shortfall passes down the priorities: the plan that paid asks for the same sum again.
    // During ProcessRequests that request joins the list being walked, or enlarges the plan's open
    // one.
    if (!sourcePlan || !sourcePlan->IsActive() || !king) return;
    if (money)
        king->RequestMoney(sourcePlan, granted);
    else
        king->RequestManpower(sourcePlan, granted);
}

}  // namespace

// The caller receives a bare pointer. InsertRequest turns it into the king's property, and the
// plan's slot only refers to it.
CAIRequest* CAIRequestFactory(CAIPlan* requester, int kind) {
    switch (kind) {
        case kRequestMoney: return new CAIMoneyRequest(requester);
        case kRequestManpower: return new CAIManPowerRequest(requester);
        case kRequestArmy: return new CAIArmyRequest(requester);
        case kRequestFleet: return new CAIFleetRequest(requester);
        case kRequestAir: return new CAIAirRequest(requester);
        default: return nullptr;
    }
}

// CAIUnitRequest is a second base beside CAIRequest, not derived from it, so only a dynamic cast
// can cross from one to the other.
CAIUnitRequest* AsUnitRequest(CAIRequest* request) { return dynamic_cast<CAIUnitRequest*>(request); }

void CAIMoneyRequest::Fulfil(CAIAgent* source) {
    if (source) GrantPool(*this, source, true);
}

void CAIManPowerRequest::Fulfil(CAIAgent* source) {
    if (source) GrantPool(*this, source, false);
}

// Works in two passes: gather and score every army that may be drawn, then hand them over from the
// lowest score up until the amount is met. Without a target nothing is served and the request
// stays open.
void CAIArmyRequest::FulfilWithUnits(CAIKing* king) {
    if (!HasActiveRequester(*this)) return;
    CVQAI* country = king->GetCountry();
    if (!country || !target || country->GetUnitList().IsEmpty()) return;
    std::vector<SCandidate> candidates;
    std::vector<CVQUnit*> splits;  // what a garrison army keeps: it stays with the garrison
    const CVQOwnerArea* targetArea = target->GetArea();
    for (auto* node = country->GetUnitList().GetHeadNode(); node && candidates.size() < kMaxCandidates; node = node->next) {
        CVQUnit* unit = node->value;
        if (node->removed || !unit || std::find(splits.begin(), splits.end(), unit) != splits.end()) continue;
        // An army found without a holder goes to the king and is passed over this time; it can
        // become a candidate when the next request is served.
        if (!unit->m_agent) {
            unit->m_agent = king;  // not put into the king's army list
            continue;
        }
        CAIAgent* holder = unit->m_agent;
        if (holder == requester || unit->m_owner != country->GetIndex()) continue;
        CProvince* province = unit->GetProvince();
        if (!province || !unit->IsArmy() || !CanTakeOrders(unit) || unit->m_retreating || unit->IsInCombat()) continue;
        if (CAIPlan* plan = holder->AsPlan(); plan && plan->GetPlanType() == kPlanTransport) continue;
        // A sub-plan asks its top plan's watch list, so a unit watched anywhere in the requester's
        // plan tree is left out.
        if (!PlanYields(holder, requester) || requester->IsWatchingUnit(unit)) continue;
        const CVQOwnerArea* area = province->GetArea();
        // Armies in an area that borders an enemy stay there, whoever holds them and however high
        // the requester ranks.
        if (area && area->BordersEnemy()) continue;
        // A garrison keeps what its area still lacks; an army holding more than the area's surplus
        // offers only the surplus and leaves the rest behind in an army of its own.
        if (holder->IsGarrisonMinister() && province->GetControllerId() == country->GetIndex()) {
            // A positive garrisonLack counts missing divisions, a negative one the surplus. With a
            // lack of -2 and an army of 5, 5 > 2 holds and SplitOff is called with 2; the army it
            // returns goes into splits, so the walk skips it if it meets it. A single division is
            // not split.
            const CVQLandArea* land = area ? const_cast<CVQOwnerArea*>(area)->AsLandArea() : nullptr;
            if (land && land->garrisonLack > 0 && land->garrisonNeed > 0) continue;
            const int divisions = DivisionsOf(*unit);
            if (land && divisions >= 2 && divisions > -land->garrisonLack)
                if (CVQUnit* kept = static_cast<CAIGarrisonMinister*>(holder)->SplitOff(unit, -land->garrisonLack))
                    splits.push_back(kept);
        }
        // The holder's surcharge settles near ties: an army 100 units away in the target's area
        // but held by a front scores 10000 + 20000 = 30000 and loses to one of the king's 150
        // units away, at 22500.
        float score = DistanceSquared(province, target);
        if (area != targetArea) score += targetArea && targetArea->IsNeighbor(area) ? 250000.0f : 1000000.0f;
        if (holder->IsFront())
            score += 20000.0f;
        else if (holder->IsPlan() && !holder->IsGarrisonMinister())
            score += 10000.0f;
        candidates.push_back({score, unit});
    }
    SortCandidates(candidates);
    ServeCandidates(*this, candidates, true, [&](CVQUnit* unit) {
        // Province and size are read before ReceiveArmy, so nothing is read from the unit after it
        // has changed hands.
        CProvince* from = unit->GetProvince();
        const int divisions = DivisionsOf(*unit);
        if (!requester->ReceiveArmy(unit)) return;
        SetAmount(amount - static_cast<float>(divisions));
        // The area the army is drawn from loses these divisions at once, so the next request
        // served sees the smaller surplus: a lack of -3 becomes 0 when 3 divisions go.
        if (from && from->GetArea())
            if (CVQLandArea* land = from->GetArea()->AsLandArea()) land->garrisonLack += divisions;
        // Amounts may be fractions while divisions are whole. A request for 2.4 that receives 2
        // keeps 0.4, which counts as met.
        if (amount < 0.5f) Clear();
    });
}

void CAIFleetRequest::FulfilWithUnits(CAIKing* king) {
    if (!HasActiveRequester(*this)) return;
    CVQAI* country = king->GetCountry();
    if (!country || !target || country->GetUnitList().IsEmpty()) return;
    std::vector<SCandidate> candidates;
    for (auto* node = country->GetUnitList().GetHeadNode(); node && candidates.size() < kMaxCandidates; node = node->next) {
        CVQUnit* unit = node->value;
        if (node->removed || !unit || !unit->IsFleet()) continue;
        // Unlike an army, a fleet without a holder also joins the king's fleet list, once only. It
        // is not offered to this request.
        if (!unit->m_agent) {
            unit->m_agent = king;
            if (!king->GetFleetList()->Contains(unit)) king->GetFleetList()->AddTail(unit);
            continue;
        }
        CAIAgent* holder = unit->m_agent;
        CProvince* province = unit->GetProvince();
        // A fleet with units aboard is not drawn, so its cargo is not carried off to another plan.
        if (!province || holder == requester || !CanTakeOrders(unit) || !unit->m_carried.empty()) continue;
        // While transports are still wanted, a fleet without one is passed over even if the
        // request also wants plain fleets.
        if (transportsWanted > 0 && unit->CountTransports() == 0) continue;
        if (!PlanYields(holder, requester) || unit->GetTotalStackFactor() >= 0.9f || requester->IsWatchingUnit(unit)) continue;
        float score = SeaScore(province, target);
        // This is small beside the sea area penalties: a plan's fleet 1000 units away in the
        // target's area scores 1250000 and still beats any free fleet in a neighbouring area,
        // which starts at 9000000.
        if (holder->IsPlan()) score += 250000.0f;
        candidates.push_back({score, unit});
    }
    SortCandidates(candidates);
    ServeCandidates(*this, candidates, true, [&](CVQUnit* unit) {
        // The request falls by the growth of the requester's fleet list, not by one per fleet:
        // from 2 entries to 3 takes off 1, and a fleet that adds no entry takes off nothing.
        CVQUnitList* list = requester->GetFleetList();
        const int before = list ? list->GetCount() : 0;
        const int transports = unit->CountTransports();
        if (!requester->ReceiveFleet(unit)) return;
        SetAmount(amount - static_cast<float>((list ? list->GetCount() : 0) - before));
        // Only the amount is zeroed. Clear would also wipe transportsWanted, which may have to
        // keep the request open.
        if (amount < 0.9f) amount = 0.0f;
        // Held at zero because IsSatisfied tests for exactly 0; a negative count would keep the
        // request open for good.
        transportsWanted = std::max(0, transportsWanted - transports);
    });
}

void CAIAirRequest::FulfilWithUnits(CAIKing* king) {
    if (!HasActiveRequester(*this)) return;
    CVQAI* country = king->GetCountry();
    if (!country || !target) return;
    std::vector<SCandidate> candidates;
    for (auto* node = country->GetUnitList().GetHeadNode(); node && candidates.size() < kMaxCandidates; node = node->next) {
        CVQUnit* unit = node->value;
        // Air units without a holder are passed over, not given to the king as armies and fleets
        // are.
        if (node->removed || !unit || !unit->IsAir() || !unit->m_agent || !CanTakeOrders(unit)) continue;
        CAIAgent* holder = unit->m_agent;
        if (holder == requester) continue;
        if (CAIPlan* plan = holder->AsPlan(); plan && plan->GetPlanType() == kPlanTransport) continue;
        if (!PlanYields(holder, requester) || unit->GetTotalStackFactor() >= 0.9f || requester->IsWatchingUnit(unit)) continue;
        // Distance is measured from the unit's base, and from its present location only when it
        // has none.
        CProvince* base = GetProvince(unit->m_base > 0 ? unit->m_base : unit->GetLocation());
        if (!base) continue;
        float score = SeaScore(base, target);
        if (holder->IsPlan()) score += 250000.0f;
        candidates.push_back({score, unit});
    }
    SortCandidates(candidates);
    // Units in transit are offered as well, unlike armies and fleets. Each unit accepted counts as
    // 1.
    ServeCandidates(*this, candidates, false, [&](CVQUnit* unit) {
        if (!requester->ReceiveAir(unit)) return;
        SetAmount(amount - 1.0f);
        if (amount < 0.9f) amount = 0.0f;
    });
}

// ---- The king's side.

void CAIKing::InsertRequest(int kind, CAIRequest* request, bool processNow) {
    if (kind < 0 || kind >= kRequestKinds || !request) return;
    auto& list = m_requests[static_cast<size_t>(kind)];
    const float priority = request->requester ? request->requester->GetPriority() : 0.0f;
    // The new request goes before the first one of lower priority, so equals are served in order
    // of arrival: a 3 joining 5, 3, 1 lands before the 1. The place is fixed on entry; a later
    // change of priority does not move it.
    auto place = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<CAIRequest>& listed) {
        return listed->requester && listed->requester->GetPriority() < priority;
    });
    list.emplace(place, request);
    if (processNow) ScheduleRequestProcessing(kind);
}

void CAIKing::AddToRequest(CAIPlan* plan, int kind, float amount, bool processNow) {
    if (!plan) return;
    // A plan has at most one open request of a kind, and further calls enlarge it. processNow
    // counts only when the request is new. Setting the amount after insertion works because the
    // list is served by a later event, not inside InsertRequest.
    CAIRequest*& slot = plan->RequestSlot(kind);
    if (!slot) {
        slot = CAIRequestFactory(plan, kind);
        InsertRequest(kind, slot, processNow);
    }
    slot->SetAmount(slot->amount + amount);
}

void CAIKing::RequestMoney(CAIPlan* plan, float amount) {
    // Served soon only if the pool covers the whole sum or some plan holds money that might be
    // taken back. Otherwise the request waits in the list until something else schedules this
    // kind.
    AddToRequest(plan, kRequestMoney, amount, amount <= m_money || !m_holders[kRequestMoney].empty());
}

void CAIKing::RequestManpower(CAIPlan* plan, float amount) {
    AddToRequest(plan, kRequestManpower, amount, amount <= m_manpower);
}

namespace {

template <class Request>
void RequestUnits(CAIKing& king, CAIPlan* plan, int kind, float amount, CProvince* target, int value, int transports) {
    if (!plan) return;
    // A repeated call only adds to the open request. Its first target and value stay, and no new
    // processing is scheduled.
    CAIRequest*& slot = plan->RequestSlot(kind);
    if (slot) {
        slot->SetAmount(slot->amount + amount);
        if constexpr (std::is_same_v<Request, CAIFleetRequest>)
            static_cast<CAIFleetRequest*>(slot)->transportsWanted += transports;
        return;
    }
    auto* request = new Request(plan);
    request->SetAmount(amount);
    request->value = value;
    request->target = target;
    if constexpr (std::is_same_v<Request, CAIFleetRequest>) request->transportsWanted = transports;
    slot = request;
    king.InsertRequest(kind, request, true);
}

}  // namespace

void CAIKing::RequestArmy(CAIPlan* plan, float amount, CProvince* target, int value) {
    RequestUnits<CAIArmyRequest>(*this, plan, kRequestArmy, amount, target, value, 0);
}

void CAIKing::RequestAir(CAIPlan* plan, float amount, CProvince* target, int value) {
    RequestUnits<CAIAirRequest>(*this, plan, kRequestAir, amount, target, value, 0);
}

void CAIKing::RequestFleet(CAIPlan* plan, float amount, int transports, CProvince* target, int value) {
    RequestUnits<CAIFleetRequest>(*this, plan, kRequestFleet, amount, target, value, transports);
}

void CAIKing::CancelRequests(CAIPlan* plan) {
    if (!plan || !IsActive()) return;
    for (int kind = 0; kind < kRequestKinds; ++kind) {
        auto& holders = m_holders[static_cast<size_t>(kind)];
        // ProcessRequests sets m_reassigning while it walks this list, and a grant can lead back
        // here. Erasing the entry it stands on would break its iterator, so the entry is only
        // nulled then.
        for (auto it = holders.begin(); it != holders.end();) {
            if (*it != plan) {
                ++it;
            } else if (m_reassigning) {
                *it++ = nullptr;  // the walk under way drops it
            } else {
                it = holders.erase(it);
            }
        }
        // The king's list still owns the request, which may be the one being served, so it is
        // emptied and detached here and freed by the next ProcessRequests. The cleared slot lets
        // the plan open a new one.
        if (CAIRequest*& request = plan->RequestSlot(kind)) {
            request->Clear();
            request->requester = nullptr;
            request = nullptr;
        }
    }
}

void CAIKing::AddHolder(int kind, CAIPlan* plan) {
    auto& holders = m_holders[static_cast<size_t>(kind)];
    if (!plan || std::find(holders.begin(), holders.end(), plan) != holders.end()) return;
    const float priority = plan->GetPriority();
    // Holders stand in rising priority, the reverse of the requests, so money and manpower are
    // taken back from the least important plan first. ProcessRequests relies on this order to stop
    // early.
    auto place = std::find_if(holders.begin(), holders.end(),
                              [&](const CAIPlan* holder) { return holder && holder->GetPriority() > priority; });
    holders.insert(place, plan);
}

void CAIKing::ScheduleRequestProcessing(int kind) {
    // m_pending allows one waiting event per kind, so all requests made within the hour are served
    // together.
    if (kind < 0 || kind >= kRequestKinds || m_pending[static_cast<size_t>(kind)]) return;
    m_pending[static_cast<size_t>(kind)] = true;
    CGameDate date = GetCurrentDate();
    date.AddHours(1);
    CVQEvent::PostLocalAt(std::make_unique<CVQIntEvent>(_CVQEVT_TICK_RESOURCE_, GetID(), kind), date);
}

void CAIKing::ProcessRequests(int kind) {
    if (kind < 0 || kind >= kRequestKinds) return;
    // Cleared before serving, so a request made during the walk can schedule another run.
    m_pending[static_cast<size_t>(kind)] = false;
    auto& list = m_requests[static_cast<size_t>(kind)];
    auto& holders = m_holders[static_cast<size_t>(kind)];
    // Requests inserted while serving go into the same list; list iterators stay valid.
    for (auto it = list.begin(); it != list.end(); ++it) {
        CAIRequest& request = **it;
        if (request.IsSatisfied() || !request.requester) continue;
        if (request.IsUnitRequest()) {
            request.FulfilWithUnits(this);
            continue;
        }
        // The king's own pool pays first; only what is still open is taken from plans that hold
        // some.
        request.Fulfil(this);
        if (request.IsSatisfied() || !request.requester) continue;
        m_reassigning = true;
        const float wanted = request.requester->GetPriority();
        for (auto holder = holders.begin(); holder != holders.end(); ++holder) {
            if (request.IsSatisfied() || !request.requester) break;
            if (!*holder) continue;
            // A holder must rank more than 0.1 below the requester: for a wanted priority of 3,
            // one at 2.8 pays and one at 2.95 ends the walk, since those after it rank no lower.
            if ((*holder)->GetPriority() + 0.1f >= wanted) break;
            request.Fulfil(*holder);
        }
        holders.remove(nullptr);
        m_reassigning = false;
    }
    // Finished requests are freed only now, when no walk refers to them. Those partly served keep
    // their place for the next run.
    for (auto it = list.begin(); it != list.end();) {
        CAIRequest& request = **it;
        if (!request.IsSatisfied() && request.requester) {
            ++it;
            continue;
        }
        // The slot is cleared before the request is freed, and only if it still points at this
        // one.
        if (request.requester && request.requester->RequestSlot(kind) == &request)
            request.requester->RequestSlot(kind) = nullptr;
        it = list.erase(it);
    }
    if (kind == kRequestArmy) AssignArmiesToGenerals();
    if (kind == kRequestFleet && m_admiral) {
        // The fleets left with the king go to the admiral. They are copied first because
        // ReceiveFleet may change m_fleets during the walk.
        std::vector<CVQUnit*> fleets;
        for (auto* node = m_fleets.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) fleets.push_back(node->value);
        for (CVQUnit* fleet : fleets)
            if (CanTakeOrders(fleet) && !fleet->m_inTransit) m_admiral->ReceiveFleet(fleet);
    }
}
