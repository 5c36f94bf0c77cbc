// The military minister and its general: the candidate bookkeeping of one land area's plans,
// the offer of armies to them, the headquarters and the rating of provinces.
#include "ai/operations/General.h"

#include "ai/AIKing.h"
#include "ai/AIPlan.h"
#include "ai/operations/AttackPlans.h"
#include "ai/operations/ListWalks.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "military/Unit.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Begin sets planLimit to this, but planLimit is a public field that may be changed later.
// OnUnitEntered and OnWar treat a limit of 0 as switched off.
constexpr int kStartingPlanLimit = 2;
constexpr int kPeriodicTick = 1;
constexpr int kCandidateTick = 0;
constexpr int kMaxOfferedPlans = 100;
constexpr int kInvasionLimit = 4;

// A plan of the general that attacks something: a military plan other than a front.
CAIMilitaryPlan* AsSubPlan(CAIAgent* agent) {
    // Yields null for a null agent, for an agent that is no plan and for a plan that is not
    // military, so callers can pass a raw peon and test only the result.
    CAIPlan* plan = agent ? agent->AsPlan() : nullptr;
    CAIMilitaryPlan* military = plan ? plan->AsMilitaryPlan() : nullptr;
    return military && military->GetPlanType() != kPlanDefend ? military : nullptr;
}

std::vector<CAIAgent*> PeonsOf(const CAIAgent& agent) { return LiveEntries(agent.GetPeons()); }

float MapDistance(const CProvince& a, const CProvince& b) {
    const float dx = static_cast<float>(a.centrePosition.x - b.centrePosition.x);
    const float dy = static_cast<float>(a.centrePosition.y - b.centrePosition.y);
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

CAIMilitaryMinister::~CAIMilitaryMinister() = default;

// The area learns of its general before CAIAgent::Start and the first tick. AsGeneral gives the
// pointer to store, so the area's field can be compared with this when the general goes. A null
// area is accepted and leaves the minister without headquarters.
void CAIMilitaryMinister::Begin(CVQOwnerArea* area) {
    m_area = area;
    if (area) area->general = AsGeneral();
    planLimit = kStartingPlanLimit;
    ChooseHeadquarters();
    CAIAgent::Start();
    const CProvince* first = area ? area->GetFirstProvince() : nullptr;
    AITrace("%s starts a CAIMilitaryMinister for %s with %d plans.", m_country ? m_country->GetName() : "",
            first ? g_text.Lookup(("PROV" + std::to_string(first->GetIndex())).c_str()) : "", planLimit);
    ScheduleTickInDays(RandomTickPeriod(10, 30), kPeriodicTick);
    Subscribe(AIN_PEACE);
    Subscribe(AIN_WAR);
    Subscribe(AIN_OWNER_SET);
}

void CAIMilitaryMinister::StartInArea(CVQOwnerArea* area) { Begin(area); }

void CAIMilitaryMinister::Stop() {
    Unsubscribe(AIN_PEACE);
    Unsubscribe(AIN_WAR);
    Unsubscribe(AIN_OWNER_SET);
    CAIMinisterBase::Stop();
}

// The best score among the provinces the country controls wins: twice the land fort's size, less 4
// on a coast, less 10 beside another owner's land. A size 3 fort on the coast and on a border
// scores 6 - 4 - 10 = -8 and loses to a plain inland province at 0.
void CAIMilitaryMinister::ChooseHeadquarters() {
    m_headquarters = nullptr;
    if (!m_area || !m_country) return;
    float best = 0.0f;
    for (auto* node = m_area->GetProvinces().GetHeadNode(); node; node = node->next) {
        CProvince* p = node->removed ? nullptr : node->value;
        if (!p || p->GetController() != m_country) continue;
        float score = 2.0f * p->GetBuilding(kBuildingTypeLandFort).currentSize;
        if (p->IsCoastal()) score -= 4.0f;
        for (int i = 0; i < p->GetNeighbourCount(); ++i) {
            const CProvince* n = GetProvince(p->GetNeighbourId(i));
            if (n && n->IsLand() && n->GetOwner() && n->GetOwner() != p->GetOwner()) {
                score -= 10.0f;
                // One foreign neighbour is enough: the 10 points are taken off once, however many
                // there are.
                break;
            }
        }
        // The first controlled province is taken whatever its score, since all scores may be
        // negative and best starts at 0. On a tie the earlier province stays.
        if (!m_headquarters || score > best) m_headquarters = p, best = score;
    }
}

// Weighs the foreign divisions in the province at 0.6 and its position at 0.4. Position alone
// gives 0.4 for an own province and 0.36 for one in supply. Elsewhere it falls with the distance
// to the area: at 100 away d is 1 - 100/400 = 0.75, which adds 0.3.
float CAIMilitaryMinister::RateProvince(CProvince* province) {
    if (!province || !m_country) return 0.0f;
    const int self = m_country->GetIndex();
    int hostile = 0, other = 0;
    for (auto* node = province->GetUnitList().GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit || unit->m_owner == self) continue;
        const int owner = unit->m_owner;
        const CVQDipRelation& relation = m_country->GetRelation(owner);
        const int divisions = DivisionsOf(*unit);
        // Rebels are hostile to everyone and everyone to rebels, without a look at the relation. A
        // war with warCancel set is not counted as hostile. Such a unit falls through to the tests
        // below and counts as other, unless the countries are bound by alliance, side or
        // overlordship.
        if (owner == kRebelCountry || self == kRebelCountry || (relation.war != 0 && relation.warCancel == 0)) {
            hostile += divisions;
        } else if (relation.allied || relation.sameSide || m_country->overlord == owner ||
                   (::GetCountry(owner) && ::GetCountry(owner)->overlord == self)) {
            continue;
        } else {
            other += divisions;
        }
    }
    const float c = std::min(1.0f, static_cast<float>(hostile) / 10000.0f + static_cast<float>(other) / 20000.0f);
    float d;
    if (province->GetOwner() == m_country) {
        d = 1.0f;
    } else if (province->IsSuppliedFor(m_country)) {
        d = 0.9f;
    } else {
        // 400 is both the starting value and the reach, so a province farther off than that, or a
        // minister without an area, ends with d at 0.
        float nearest = 400.0f;
        if (m_area)
            for (auto* node = m_area->GetProvinces().GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value) nearest = std::min(nearest, MapDistance(*province, *node->value));
        d = std::max(0.0f, 1.0f - nearest / 400.0f);
    }
    return c * 0.6f + d * 0.4f;
}

void CAIMilitaryMinister::OnUnitEntered(CVQUnit* unit) {
    if (!unit || unit->m_agent == this || planLimit == 0 || !m_country) return;
    CProvince* p = unit->GetProvince();
    if (!p || !m_area || p->GetArea() != m_area || RateProvince(p) < 0.1f) return;
    const CVQCountry* owner = ::GetCountry(unit->m_owner);
    if (owner && m_country->IsAtWarWith(owner->GetIndex())) OnEnemyInArea(p);
}

// The prototype is evaluated in place and handed over only if it ranks. After a refusal it stays
// here and is evaluated afresh for the next province. A province that is already the target of a
// running plan or of a candidate is turned down first, so no target is held twice.
bool CAIMilitaryMinister::ConsiderTarget(CProvince* province) {
    if (!province || !m_prototype) return false;
    for (CAIAgent* peon : PeonsOf(*this))
        if (CAIMilitaryPlan* plan = AsSubPlan(peon); plan && plan->GetTarget() == province) return false;
    for (int i = 0; i < m_candidateCount; ++i)
        if (m_candidates[static_cast<size_t>(i)] && m_candidates[static_cast<size_t>(i)]->GetTarget() &&
            m_candidates[static_cast<size_t>(i)]->GetTarget()->GetIndex() == province->GetIndex())
            return false;
    m_prototype->EvaluateTarget(province, m_area);
    // A negative priority is the prototype's way of saying that the target is not worth a plan.
    if (m_prototype->GetPriority() < 0.0f) return false;
    if (!AddCandidate(m_prototype.get())) return false;
    // AddCandidate has already put the same pointer into a slot, so for a moment two owners hold
    // it. The release must come before the reset below, which would otherwise delete the
    // candidate.
    CAIMilitaryPlan* taken = m_prototype.release();  // a candidate slot owns it now
    m_prototype.reset(taken->CreateNew(GetKing()));
    if (m_prototype) m_prototype->SetOwner(this);
    return true;
}

// An insertion from the back, highest priority first, where a tie leaves the older plan ahead.
// With 8 and 5 held, a new 6 pushes the 5 into slot 2 and takes slot 1, then the 5 is deleted and
// the count stays 2. Slots below m_candidateCount must not be null, as the loop reads their
// priority.
bool CAIMilitaryMinister::AddCandidate(CAIMilitaryPlan* plan) {
    int position = m_candidateCount;
    while (position > 0 && plan->GetPriority() > m_candidates[static_cast<size_t>(position - 1)]->GetPriority()) {
        m_candidates[static_cast<size_t>(position)] = std::move(m_candidates[static_cast<size_t>(position - 1)]);
        --position;
    }
    // Position 2 is reached only when two candidates are held and neither was shifted, so leaving
    // here changes nothing and the caller still owns the plan.
    if (position > 1) return false;
    m_candidates[static_cast<size_t>(position)].reset(plan);
    if (m_candidates[2])
        m_candidates[2].reset();  // pushed out of the first two
    else
        ++m_candidateCount;
    // One tick serves all the candidates that arrive before it fires. The general's NotifyTick
    // clears the flag, and without that no later candidate would be started.
    if (!m_tickPending) {
        m_tickPending = true;
        ScheduleTickInDays(1, kCandidateTick);
    }
    return true;
}

int CAIMilitaryMinister::CountSubPlans() const {
    int count = 0;
    for (CAIAgent* peon : PeonsOf(*this))
        if (AsSubPlan(peon)) ++count;
    return count;
}

void CAIMilitaryMinister::StartCandidates() {
    if (!m_country) return;
    const auto [controller, humanOrNone] = m_country->GetMilitaryController();
    // Leaving here keeps the candidates in their slots. No new tick is set, so they wait until a
    // later candidate schedules one.
    if (controller != kCountryCount && humanOrNone) return;
    // The weakest plan is picked before any candidate starts, so a plan started below cannot be
    // the one cancelled at the end.
    CAIMilitaryPlan* weakest = nullptr;
    for (CAIAgent* peon : PeonsOf(*this))
        if (CAIMilitaryPlan* plan = AsSubPlan(peon); plan && (!weakest || plan->GetPriority() < weakest->GetPriority()))
            weakest = plan;
    CAIKing* king = GetKing();
    for (int i = 0; i < m_candidateCount; ++i) {
        auto& slot = m_candidates[static_cast<size_t>(i)];
        if (!slot) continue;
        // An invasion over the king's limit is passed over, not waited for: the next candidate
        // gets its chance and this one is dropped with the rest below.
        if (slot->GetPlanType() == kPlanInvasion && king && king->runningInvasions >= kInvasionLimit) continue;
        if (CountSubPlans() < planLimit) {
            // The slot gives up ownership first, or the clearing of the slots below would delete a
            // running plan.
            CAIMilitaryPlan* plan = slot.release();
            AddPeon(plan);
            plan->Start();
            continue;
        }
        // With the limit full, at most one candidate replaces a plan. At limit 2 with plans of 3
        // and 7 running, a candidate of 9 starts as a third plan and the 3 is cancelled at the
        // end, while a second candidate is discarded.
        if (weakest && slot->GetPriority() > weakest->GetPriority()) {
            CAIMilitaryPlan* plan = slot.release();
            AddPeon(plan);
            plan->Start();
        }
        break;
    }
    for (auto& slot : m_candidates) slot.reset();
    m_candidateCount = 0;
    if (CountSubPlans() > planLimit && weakest) weakest->Cancel();
}

// All offers are gathered and sorted before any is made, and a plan's activity is tested only when
// its turn comes. A plan without a target, or a unit without a province, gives distance 0 and so
// goes to the front. Plans at equal distance keep their peon order.
bool CAIMilitaryMinister::OfferToPlans(CVQUnit* unit) {
    if (!unit) return false;
    struct SOffer {
        CAIMilitaryPlan* plan;
        float distance;
    };
    std::vector<SOffer> offers;
    int looked = 0;
    for (CAIAgent* peon : PeonsOf(*this)) {
        if (++looked > kMaxOfferedPlans) break;
        CAIMilitaryPlan* plan = AsSubPlan(peon);
        if (!plan || plan->IsWatchingUnit(unit)) continue;
        const CProvince* at = unit->GetProvince();
        const CProvince* target = plan->GetTarget();
        offers.push_back({plan, at && target ? MapDistance(*at, *target) : 0.0f});
    }
    std::stable_sort(offers.begin(), offers.end(), [](const SOffer& a, const SOffer& b) { return a.distance < b.distance; });
    for (const SOffer& offer : offers)
        if (offer.plan->IsActive() && ReceiveByKind(offer.plan, unit)) return true;
    return false;
}

// ---- The general.

CAIGeneral::~CAIGeneral() {
    // The area may name another general by now, so only the general's own entry is cleared.
    if (m_area && m_area->general == this) m_area->general = nullptr;
}

void CAIGeneral::ForgetArea() {
    if (m_area && m_area->general == this) m_area->general = nullptr;
    // With the pointer gone, the destructor does not reach into an area that no longer exists.
    m_area = nullptr;
}

void CAIGeneral::AssumeCommand(CVQOwnerArea* area) {
    m_prototype = std::make_unique<CAIInvasionPlan>(GetKing());
    m_prototype->SetOwner(this);
    Begin(area);
    // Entering armies reach a general only to end in OnEnemyInArea, which does nothing here, so the
    // general leaves that notification alone: every move step would otherwise walk every general.
    Subscribe(AIN_CONTROL_CHANGED);
    Subscribe(AIN_ARMY_CREATED);
}

int CAIGeneral::ClassifyProvince(CProvince* province) {
    if (!province || province->GetOwner() != m_country) return 0;
    for (int i = 0; i < province->GetNeighbourCount(); ++i) {
        const CProvince* n = GetProvince(province->GetNeighbourId(i));
        if (n && (!n->IsLand() || n->GetOwner() != province->GetOwner())) return 2;
    }
    return 3;
}

void CAIGeneral::NotifyTick(int argument) {
    if (argument == kPeriodicTick) {
        // ReceiveArmy watches each army that no plan took, and the king passes over a general that
        // watches an army. Forgetting them here lets those armies be offered again.
        UnwatchAllUnits();
        ScheduleTickInDays(RandomTickPeriod(12, 16), kPeriodicTick);
        return;
    }
    m_tickPending = false;
    if (m_candidateCount > 0) StartCandidates();
}

void CAIGeneral::OnArmyEntered(CVQUnit* unit) { OnUnitEntered(unit); }

void CAIGeneral::OnProvinceControlChanged(CVQCountry* /*country*/, CProvince* province) {
    if (province && m_area && province->GetArea() == m_area) ConsiderTarget(province);
}

void CAIGeneral::OnArmyCreated(CProvince* province) {
    if (province && m_area && province->GetArea() == m_area) ConsiderTarget(province);
}

void CAIGeneral::OnOwnerSet(CVQCountry* /*oldOwner*/, CProvince* province) {
    // Headquarters are chosen anew when the present one changes owner and when the province now
    // belongs to the country, as it may score better.
    if (province && (province == m_headquarters || province->GetOwner() == m_country)) ChooseHeadquarters();
}

void CAIGeneral::OnWar(CVQCountry* country, CVQCountry* other) {
    if ((country == m_country || other == m_country) && planLimit != 0) OnWarStateChanged();
}

void CAIGeneral::Stop() {
    Unsubscribe(AIN_CONTROL_CHANGED);
    Unsubscribe(AIN_ARMY_CREATED);
    // Without a prototype ConsiderTarget refuses every province, so no new candidate can arise
    // after the stop.
    m_prototype.reset();
    CAIMilitaryMinister::Stop();
}

void CAIGeneral::OnPeonFinished(CAIAgent* peon) { ReleasePeon(peon); }

void CAIGeneral::OnPeonCancelled(CAIAgent* peon) { ReleasePeon(peon); }

bool CAIGeneral::ReceiveArmy(CVQUnit* unit) {
    if (OfferToPlans(unit)) return true;
    // The watch marks the army as already offered here. It stays with its present holder, and the
    // king tries other generals until the periodic tick clears the mark.
    WatchUnit(unit);
    return false;
}
