// The air marshal: its start and stop, its hourly tick (order of battle, threatened bases, take
// over, deployment, re-examination), the modifier tables and their timed requests, the paradrop
// wishes, and the plan searches over bases and targets.
#include "ai/operations/AirMarshal.h"

#include "ai/AIKing.h"
#include "ai/Preferences.h"
#include "ai/operations/AirBasePlans.h"
#include "ai/operations/AirTargetPlans.h"
#include "ai/operations/Front.h"
#include "ai/operations/ListWalks.h"
#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "core/Random.h"
#include "country/CountryKinds.h"
#include "country/diplomacy/Diplomacy.h"
#include "military/Unit.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <vector>

namespace {

// The marshal assigns plans to a country's air units and decides which bases they may use. Each
// hourly tick refreshes the order of battle, marks threatened bases, takes over unowned units,
// starts plans for the units it holds and finally looks for better plans for the others. Searches
// try temporary candidate plans on bases and provinces and hand the best one to the caller, who
// owns it. A replacement found for a busy unit is stored on that unit until the marshal holds it
// again. Start must come first, because it sizes the province tables that the range checks rely
// on.
constexpr int kMaxModifierRequests = 20;
constexpr int kLandBattle = 1;
// Attackers must outweigh the defenders by more than four to one: 500 against 100 gives 0.83 and
// counts, 400 against 100 gives 0.8 and does not.
constexpr float kOverrunRatio = 0.8f;
constexpr int kIdlePlanType = 55;
// A new plan must beat the running one by more than this, which keeps units from switching over
// tiny differences.
constexpr float kReplaceMargin = 1.0f;

// Rebels are hostile in both directions without a declared war; a country is never hostile to
// itself.
bool IsHostile(const CVQCountry& country, int other) {
    return other != country.GetIndex() && (other == kRebelCountry || country.GetIndex() == kRebelCountry ||
                                           country.IsAtWarWith(other));
}

// A battle side's total strength times its average organisation.
float SideWeight(const CVQCombatant& side) {
    // Strength is summed per unit and organisation per division. Two one-division units with
    // strengths 10 and 20 and organisations 50 and 30 give 30 * 80 / 2 = 1200.
    float strength = 0.0f, organisation = 0.0f;
    int divisions = 0;
    for (auto* node = side.GetUnits().GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit) continue;
        strength += unit->GetTotalStrength();
        for (const auto& division : unit->m_divisions) organisation += division->m_organisation;
        divisions += unit->GetDivisionCount();
    }
    return divisions > 0 ? strength * organisation / static_cast<float>(divisions) : 0.0f;
}

bool IsOverrun(const CProvince& province) {
    const CVQCombatList* battles = province.GetCombatList();
    if (!battles) return false;
    for (auto* node = battles->GetHeadNode(); node; node = node->next) {
        const CVQCombat* battle = node->removed ? nullptr : node->value;
        if (!battle || battle->GetType() != kLandBattle) continue;
        // The floor keeps the ratio defined when both sides weigh nothing: it becomes 0.5, which
        // is no overrun.
        const float a = std::max(0.001f, SideWeight(battle->GetAttackers()));
        const float d = std::max(0.001f, SideWeight(battle->GetDefenders()));
        if (a / (d + a) > kOverrunRatio) return true;
    }
    return false;
}

// An enemy army next door whose next step is the base, or a loaded enemy fleet at rest in a sea
// area beside it with an army aboard bound for the base.
bool IsAboutToBeEntered(const CProvince& base, const CVQCountry& country) {
    const int target = base.GetIndex();
    for (int i = 0; i < base.GetNeighbourCount(); ++i) {
        const CProvince* neighbour = GetProvince(base.GetNeighbourId(i));
        if (!neighbour) continue;
        const bool water = neighbour->IsSea() || neighbour->terrain == kTerrainInlandWater;
        if (water && !neighbour->IsSeaInArea()) continue;
        for (auto* node = neighbour->GetUnitList().GetHeadNode(); node; node = node->next) {
            const CVQUnit* unit = node->removed ? nullptr : node->value;
            if (!unit || !IsHostile(country, unit->m_owner)) continue;
            if (!water && unit->IsArmy() && unit->GetNextPathProvince() == target) return true;
            // A fleet with a path is still moving, so only one at rest is searched for armies
            // about to land.
            if (water && unit->IsFleet() && !unit->HasPath())
                for (const CVQUnit* army : unit->m_carried)
                    if (army && army->GetNextPathProvince() == target) return true;
        }
    }
    return false;
}

// Any army in the province counts, whoever owns it.
bool HasLandUnit(const CProvince& province) {
    for (auto* node = province.GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->IsArmy()) return true;
    return false;
}

}  // namespace

CAIAirMarshal::CAIAirMarshal(CAIKing* king) : CAIMinister(king ? king->GetCountry() : nullptr, king) {}

CAIAirMarshal::~CAIAirMarshal() {
    // The plans outlive this body (the agent base deletes them): they must not reach freed wishes.
    for (const auto& wish : m_wishes)
        if (wish->plan && IsLiveAgent(wish->plan)) wish->plan->DetachWish();
    // Plans stored on units but not yet started have no owning agent to delete them, so the
    // marshal does it.
    DropPrecalculatedPlans();
    m_airUnits.RemoveAll();
}

void CAIAirMarshal::Start() {
    m_planner.reset();
    if (m_country) {
        // The planner is rebuilt on each start so that it reflects the country's present units.
        m_planner = std::make_unique<CAirOOBPlanner>(*m_country);
        m_planner->Update(*m_country);
    }
    CAIAgent::Start();
    // Tables are indexed directly by province id. Slot 0 exists but stays unused, as the accessors
    // accept only ids above 0.
    const auto provinces = static_cast<size_t>(std::max(0, GetProvinceCount()));
    m_navalStrike.assign(provinces, SModifier());
    m_airSuperiority.assign(provinces, SModifier());
    m_frontMarks.assign(provinces, 0);
    m_frontMarked.clear();
    m_evaluated.assign(provinces, 0);
    ScheduleTickInHours(1, 0);
}

void CAIAirMarshal::Stop() {
    m_planner.reset();
    // Each plan must drop its pointer before the wishes are destroyed below. AbortDrop also sends
    // the unit back to its base, which the destructor's DetachWish does not.
    for (const auto& wish : m_wishes)
        if (wish->plan && IsLiveAgent(wish->plan)) wish->plan->AbortDrop();
    m_wishes.clear();
    m_navalStrikeRequests.clear();
    m_airSuperiorityRequests.clear();
    ResetTable(EModifierList::NavalStrike);
    ResetTable(EModifierList::AirSuperiority);
    DropPrecalculatedPlans();
    CAIAgent::Stop();
}

void CAIAirMarshal::DropPrecalculatedPlans() {
    if (!m_country) return;
    for (CVQUnit* unit : LiveEntries(m_country->GetUnitList()))
        if (CAIAirPlan* plan = unit->m_precalculatedAirPlan) {
            // The field is emptied before the delete, so the unit never points at a destroyed
            // plan.
            unit->m_precalculatedAirPlan = nullptr;
            delete plan;
        }
}

bool CAIAirMarshal::ReceiveAir(CVQUnit* unit) {
    TakeUnit(unit);
    return true;
}

void CAIAirMarshal::UpdateAirOOB() {
    if (!m_country) return;
    // The planner is missing before Start and after Stop, so it is created on demand.
    if (!m_planner) m_planner = std::make_unique<CAirOOBPlanner>(*m_country);
    m_planner->Refresh(*m_country);
}

// ---- The tick.

void CAIAirMarshal::NotifyTick(int) {
    AITrace(" tick for 'airmarshal' in %s.\n", GetCountryId());
    // Under a human's (or country 0's) command the marshal falls silent until restarted.
    if (!m_country || !m_king || m_king->IsUnderForeignControl()) return;
    // The country's air units in list order, found again only when a unit joined or left the
    // list since the last tick; nothing the tick does before its re-examination makes or removes
    // a unit.
    std::vector<CVQUnit*>& air = m_tickAirUnits;
    const CList<CVQUnit*>& units = m_country->GetUnitList();
    // The change count stands for the whole list: while it is unchanged, the cached pointers still
    // match the list and the walk can be skipped.
    if (!m_tickAirUnitsKnown || m_tickUnitListChanges != units.GetChangeCount()) {
        air.clear();
        ForEachLiveEntry(units, [&](CVQUnit* unit) {
            if (unit->IsAir()) air.push_back(unit);
        });
        m_tickUnitListChanges = units.GetChangeCount();
        m_tickAirUnitsKnown = true;
    }
    size_t airDivisions = 0;
    for (const CVQUnit* unit : air)
        for (const auto& division : unit->m_divisions) airDivisions += division ? 1 : 0;
    if (!m_planner) m_planner = std::make_unique<CAirOOBPlanner>(*m_country);
    m_planner->Refresh(*m_country, airDivisions);
    // The first tick only builds the order of battle; taking over and deploying units begins an
    // hour later.
    if (m_firstTick) {
        m_firstTick = false;
        ScheduleTickInHours(1, 0);
        return;
    }
    // The marks must be fresh before any plan search, since GetUsableBases leaves out marked
    // bases.
    UpdateThreatenedBases();
    // Units without an agent, or still with the king, are taken over; units already working under
    // a plan are left for the re-examination.
    for (CVQUnit* unit : air)
        if (!unit->m_agent || unit->m_agent->IsKing()) ReceiveAir(unit);
    // The lock spans the whole deployment, which walks this list while StartPlan hands its units
    // over to plans.
    m_airUnits.Lock();
    // Front marks and modifiers are renewed before deployment, so the searches do not work with
    // the last tick's values.
    UpdateMissionModifiers();
    DeployHeldUnits();
    m_airUnits.Unlock();
    ReexamineAirUnits(air);
    AITrace("_AirMarshal::NotifyTick for _%s used _%d ticks.", GetCountryId(), 0);
    ScheduleTickInHours(1, 0);
}

void CAIAirMarshal::DeployHeldUnits() {
    for (auto* node = m_airUnits.GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit || unit->m_divisions.empty() || unit->IsInBombardment()) continue;
        CAIAirPlan* plan = unit->m_precalculatedAirPlan;
        if (plan) {
            // Taking the plan off the unit moves its ownership here; StartPlan then passes it on
            // to the agent tree.
            unit->m_precalculatedAirPlan = nullptr;
            AITrace("AirMarshal sets a precalculated optimal plan for (%d:%s):", unit->GetID().id, unit->GetName());
        } else {
            CActualAirTaskForce taskForce(*unit);
            plan = FindOptimalPlan(taskForce);
            // Without a plan the unit simply stays held, and the next tick searches again.
            if (!plan) {
                AITrace("AirMarshal UNABLE TO DEPLOY (%d:%s):", unit->GetID().id, unit->GetName());
                continue;
            }
            AITrace("AirMarshal sets a new optimal plan for (%d:%s):", unit->GetID().id, unit->GetName());
        }
        StartPlan(*unit, plan);
    }
}

// Takes over the plan, whether it was stored on the unit or just found. From AddPeon on it belongs
// to the marshal's agents and must not be deleted by the caller.
void CAIAirMarshal::StartPlan(CVQUnit& unit, CAIAirPlan* plan) {
    plan->TraceValue();
    plan->SetOwner(this);
    plan->Start();
    AddPeon(plan);
    plan->ReceiveAir(&unit);
    // This must be empty while the plan runs: an assault plan reads a stored plan as the sign to
    // give up its wish and end.
    unit.m_precalculatedAirPlan = nullptr;
    unit.m_airPlan = plan;
    plan->MarkNamedByUnit();
}

int CAIAirMarshal::ReexaminationPeriod(const CVQUnit& unit) {
    CAIAirPlan* current = unit.m_airPlan;
    int period = 168;
    if (current && current->GetPlanType() == kIdlePlanType) period = 8;
    if ((current ? current->GetValue() : 0.0f) < 10.0f) period = 24;
    return period;
}

void CAIAirMarshal::ReexaminePlannedUnits() {
    if (!m_country) return;
    // The list is gathered anew rather than taken from the tick's cache, so this can be called
    // outside a tick.
    std::vector<CVQUnit*> air;
    ForEachLiveEntry(m_country->GetUnitList(), [&](CVQUnit* unit) {
        if (unit->IsAir()) air.push_back(unit);
    });
    ReexamineAirUnits(air);
}

void CAIAirMarshal::ReexamineAirUnits(const std::vector<CVQUnit*>& airUnits) {
    const int32_t now = GetCurrentDate().GetTotalHours();
    for (CVQUnit* unit : airUnits) {
        if (!unit->IsAir() || unit->m_divisions.empty()) continue;
        const CAirBase* base = GetAirBaseOf(unit->m_base);
        // The mark comes from the last threat pass and is not worked out again here.
        const bool danger = base && IsBaseMarkedThreatened(*base);
        // Units on threatened bases are examined every time; the rest wait for their hour. Adding
        // the unit id spreads them out: with a period of 24, unit 5 comes up at hour 19 and unit 6
        // at hour 18.
        if (danger)
            AITrace("Evacuating airunit (%d:%s) from (%d:%s):", unit->GetID().id, unit->GetName(), unit->m_base, "");
        else if ((static_cast<int64_t>(now) + unit->GetID().id) % ReexaminationPeriod(*unit) != 0)
            continue;
        if (unit->IsInBombardment()) continue;
        UpdateMissionModifiers();
        CAIAirPlan* current = unit->m_airPlan;
        // An idle plan that already leads to an unthreatened base is the evacuation itself, so it
        // is not searched for again each hour.
        if (danger && current && current->GetPlanType() == kIdlePlanType && current->GetBase() &&
            !IsBaseMarkedThreatened(*current->GetBase()))
            continue;
        CActualAirTaskForce taskForce(*unit);
        CAIAirPlan* plan = FindOptimalPlan(taskForce);
        if (!plan) {
            AITrace("AirMarshal UNABLE TO DEPLOY (%d:%s):", unit->GetID().id, unit->GetName());
            continue;
        }
        // With a current value of 5, a new plan worth 6 is dropped and one worth 6.5 is kept. A
        // unit without a plan counts as 0, so its new plan needs more than 1.
        if (plan->GetValue() > (current ? current->GetValue() : 0.0f) + kReplaceMargin) {
            delete unit->m_precalculatedAirPlan;
            // The running plan is not stopped here. The replacement waits on the unit, in place of
            // any earlier one, until DeployHeldUnits starts it.
            unit->m_precalculatedAirPlan = plan;
            plan->MarkNamedByUnit();
            AITrace("AirMarshal sets a new optimal plan for (%d:%s):", unit->GetID().id, unit->GetName());
            plan->TraceValue();
        } else {
            delete plan;
        }
    }
}

// ---- Threatened bases.

bool CAIAirMarshal::IsBaseThreatened(const CAirBase& base) const {
    const CProvince* province = GetProvince(base.location);
    if (!province || !m_country) return false;
    if (IsOverrun(*province)) return true;
    // An army in the province rules this test out, because an enemy entering would first have to
    // fight; the battle test above covers that case.
    if (!HasLandUnit(*province) && IsAboutToBeEntered(*province, *m_country)) return true;
    // The supply source of the base's land area; the provinces keep no supply pools to test.
    std::vector<const CVQOwnerArea*> seen;
    return m_country->MarkConnectedAreas(const_cast<CProvince*>(province), seen) <= 0;
}

void CAIAirMarshal::UpdateThreatenedBases() {
    if (!m_country) return;
    // Only the last pass's marks are cleared: the table spans every province of the map.
    if (m_threatened.size() != m_navalStrike.size()) {
        // A size mismatch means the province tables were set up since the last pass, so the marks
        // start over at the new size.
        m_threatened.assign(m_navalStrike.size(), 0);
    } else {
        for (int province : m_threatenedMarked) m_threatened[static_cast<size_t>(province)] = 0;
    }
    m_threatenedMarked.clear();
    CList<CAirBase*>& bases = m_country->UpdateAirBaseList();
    for (auto* node = bases.GetHeadNode(); node; node = node->next) {
        const CAirBase* base = node->removed ? nullptr : node->value;
        // A base outside the table is skipped; before Start the table is empty, so no base gets
        // marked.
        if (!base || base->location <= 0 || static_cast<size_t>(base->location) >= m_threatened.size()) continue;
        const bool threatened = IsBaseThreatened(*base);
        m_threatened[static_cast<size_t>(base->location)] = threatened ? 1 : 0;
        if (threatened) m_threatenedMarked.push_back(base->location);
    }
}

bool CAIAirMarshal::IsThreatenedHere(int province) const {
    return province > 0 && static_cast<size_t>(province) < m_threatened.size() &&
           m_threatened[static_cast<size_t>(province)] != 0;
}

// The answer comes from the marshal of whoever controls the base's province, so an allied base is
// judged by the ally's own marks. Where there is no such marshal, the base counts as not
// threatened.
bool CAIAirMarshal::IsBaseMarkedThreatened(const CAirBase& base) {
    const CProvince* province = GetProvince(base.location);
    const auto* controller = province ? dynamic_cast<const CVQAI*>(province->GetController()) : nullptr;
    const CAIAirMarshal* marshal = controller && controller->king ? controller->king->GetAirMarshal() : nullptr;
    return marshal && marshal->IsThreatenedHere(base.location);
}

// ---- Modifiers and requests.

void CAIAirMarshal::ResetTable(EModifierList list) { std::fill(Table(list).begin(), Table(list).end(), SModifier()); }

// Province 0 and ids beyond the table are ignored, so callers need not check first.
void CAIAirMarshal::ResetModifier(EModifierList list, int province) {
    if (province > 0 && static_cast<size_t>(province) < Table(list).size()) Table(list)[static_cast<size_t>(province)] = SModifier();
}

CAIAirMarshal::SModifier CAIAirMarshal::GetModifier(EModifierList list, int province) const {
    const auto& table = list == EModifierList::AirSuperiority ? m_airSuperiority : m_navalStrike;
    // An id out of range yields a default modifier, the same value that a reset entry holds.
    return province > 0 && static_cast<size_t>(province) < table.size() ? table[static_cast<size_t>(province)] : SModifier();
}

bool CAIAirMarshal::HasFrontMark(int province) const {
    return province > 0 && static_cast<size_t>(province) < m_frontMarks.size() && m_frontMarks[static_cast<size_t>(province)];
}

void CAIAirMarshal::AppendModifierRequest(EModifierList list, SMissionModifierRequest* request) {
    // The raw pointer is owned from here on, so a request rejected by the next check is deleted on
    // return.
    std::unique_ptr<SMissionModifierRequest> owned(request);
    if (!owned || owned->province <= 0 || static_cast<size_t>(owned->province) >= Table(list).size()) return;
    auto& requests = Requests(list);
    requests.push_back(std::move(owned));
    // The newest request is always kept: when the 21st arrives, the first in the list goes.
    if (static_cast<int>(requests.size()) <= kMaxModifierRequests) return;
    const SMissionModifierRequest& oldest = *requests.front();
    // Only a request whose start day has come can have left something in the table; a future one
    // is removed without a reset.
    if (oldest.start.GetTotalDays() <= GetCurrentDate().GetTotalDays()) ResetModifier(list, oldest.province);
    requests.erase(requests.begin());
}

void CAIAirMarshal::ApplyRequests(EModifierList list) {
    const int32_t today = GetCurrentDate().GetTotalDays();
    std::erase_if(Requests(list), [&](const std::unique_ptr<SMissionModifierRequest>& request) {
        // The end day itself still counts: a request ending on day 10 is kept on day 10 and
        // removed on day 11.
        if (request->end.GetTotalDays() < today) {
            ResetModifier(list, request->province);
            return true;
        }
        if (request->start.GetTotalDays() == today && static_cast<size_t>(request->province) < Table(list).size()) {
            SModifier& modifier = Table(list)[static_cast<size_t>(request->province)];
            modifier.factor *= request->factor;
            modifier.addend += request->addend;
        }
        return false;
    });
}

void CAIAirMarshal::UpdateMissionModifiers() {
    // Only the last pass's marks are cleared: the table spans every province of the map.
    for (int province : m_frontMarked)
        if (static_cast<size_t>(province) < m_frontMarks.size()) m_frontMarks[static_cast<size_t>(province)] = 0;
    m_frontMarked.clear();
    if (m_king)
        for (const CFront* front : m_king->GetFronts())
            for (auto* node = front->airSupportProvinces.GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value > 0 && static_cast<size_t>(node->value) < m_frontMarks.size()) {
                    m_frontMarks[static_cast<size_t>(node->value)] = 1;
                    // A province supported by two fronts is listed twice, which does no harm, as
                    // clearing a mark again changes nothing.
                    m_frontMarked.push_back(node->value);
                }
    // The requests hang on the date rather than on the fronts, so they are applied even without a
    // king.
    ApplyRequests(EModifierList::NavalStrike);
    ApplyRequests(EModifierList::AirSuperiority);
}

// ---- Paradrop wishes.

void CAIAirMarshal::AddParadropWish(int province, const CGameDate& date) {
    if (province <= 0 || province >= GetProvinceCount()) return;
    // Each province has at most one wish. The older one goes first, and a plan already working on
    // it aborts its drop.
    RemoveParadropWish(province);
    auto wish = std::make_unique<CParadropWish>();
    wish->province = province;
    wish->wished = date;
    // New wishes go to the back, so FindFreeParadropWish hands out the oldest free one first.
    m_wishes.push_back(std::move(wish));
}

void CAIAirMarshal::RemoveParadropWish(int province) {
    for (auto it = m_wishes.rbegin(); it != m_wishes.rend(); ++it) {
        if ((*it)->province != province) continue;
        CParadropWish& wish = **it;
        // The plan must let go while the wish still exists, because its pointer would dangle after
        // the erase.
        if (wish.plan && IsLiveAgent(wish.plan)) wish.plan->AbortDrop();
        wish.plan = nullptr;
        // A reverse iterator's base lies one past its element, so it is advanced first: for the
        // element at index 2 the base is 3, and after the step it is 2. The erase invalidates the
        // loop's iterators, hence the immediate return.
        m_wishes.erase(std::next(it).base());
        return;
    }
}

// The wish stays owned by the marshal; the pointer holds only until the wish is removed or the
// marshal stops.
CParadropWish* CAIAirMarshal::FindFreeParadropWish() {
    for (const auto& wish : m_wishes)
        if (!wish->plan) return wish.get();
    return nullptr;
}

// ---- Plan searches.

std::vector<CAirBase*> CAIAirMarshal::GetUsableBases() const {
    std::vector<CAirBase*> bases;
    if (!m_country) return bases;
    std::vector<int> members;
    if (m_country->alliance)
        for (auto* node = m_country->alliance->GetMembers().GetHeadNode(); node; node = node->next)
            if (!node->removed) members.push_back(node->value);
    // A country without an alliance, or with an empty member list, still gets its own bases.
    if (members.empty()) members.push_back(m_country->GetIndex());
    const std::vector<int>* excluded = m_country->ai ? &m_country->ai->no_exp_forces_to : nullptr;
    for (int id : members) {
        CVQCountry* member = ::GetCountry(id);
        // Members on the country's own exclusion list are passed over, so no plan sends units to
        // their bases.
        if (!member || (excluded && std::find(excluded->begin(), excluded->end(), id) != excluded->end())) continue;
        CList<CAirBase*>& list = member->UpdateAirBaseList();
        for (auto* node = list.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && !IsBaseMarkedThreatened(*node->value)) bases.push_back(node->value);
    }
    return bases;
}

CAIAirProvinceTargetPlan* CAIAirMarshal::FindBestTargetPlan(CActualAirTaskForce& taskForce) {
    const CVQUnit* unit = taskForce.GetUnit();
    if (!unit || !m_country) return nullptr;
    // The marks last for one search. A province is valued only for the first base whose walk lands
    // on it, even where the ranges of several bases overlap.
    std::fill(m_evaluated.begin(), m_evaluated.end(), 0);
    std::vector<std::unique_ptr<CAIAirProvinceTargetPlan>> candidates;
    // A task force that matches no type has no restrictions, so each kind of plan becomes a
    // candidate.
    const CAirTaskForceType* type = taskForce.GetType();
    // The loop stops before the nuclear kind, which has its own plan class and its own conditions
    // below.
    for (int kind = 0; kind < kNukeStrikeKind; ++kind)
        if (!type || type->AllowsPlan(kAirTargetKinds[kind].planType))
            candidates.push_back(std::make_unique<CAIAirProvinceTargetPlan>(m_king, kAirTargetKinds[kind]));
    const CVQCountry& country = *m_country;
    // Strikes already pending are counted against the stock: with 2 bombs and 2 pending strikes,
    // no further strike is offered.
    if (country.nuke > 0 && country.allowedMissions[kMissionNuclear] && FindNuclearCarrier(*unit, country) &&
        country.nuke > CAINukeStrikePlan::GetPendingStrikes())
        candidates.push_back(std::make_unique<CAINukeStrikePlan>(m_king));
    for (auto& candidate : candidates) candidate->MarkHoldingNoUnit();
    if (candidates.empty()) return nullptr;
    SAirSearchFacts facts;
    for (auto& candidate : candidates) candidate->UseSearchFacts(&facts);
    // The candidates forget the facts when the search ends, whichever way it ends.
    struct SForget {
        std::vector<std::unique_ptr<CAIAirProvinceTargetPlan>>& plans;
        // This runs before the candidates are destroyed, because it was declared after them. The
        // winner has been released by then and leaves an empty slot, hence the check.
        ~SForget() {
            for (auto& plan : plans)
                if (plan) plan->UseSearchFacts(nullptr);
        }
    } forget{candidates};
    float best = 0.0f;
    CAIAirProvinceTargetPlan* bestPlan = nullptr;
    CAirBase* bestBase = nullptr;
    CProvince* bestProvince = nullptr;
    // The bases' ranges overlap: whether the unit may enter a province is asked once a search
    // (nothing in it moves a unit or changes a controller). 0 unknown, 1 yes, 2 no.
    m_mayEnter.assign(m_evaluated.size(), 0);
    auto mayEnter = [&](int id) {
        if (id < 0 || static_cast<size_t>(id) >= m_mayEnter.size()) return unit->MayEnterProvince(id);
        uint8_t& known = m_mayEnter[static_cast<size_t>(id)];
        // The answer is stored as 1 or 2 so that 0 can go on meaning unknown; a refusal is
        // remembered too.
        if (known == 0) known = unit->MayEnterProvince(id) ? 1 : 2;
        return known == 1;
    };
    for (CAirBase* base : GetUsableBases()) {
        taskForce.UpdateCache();
        int inRange = 0;
        const std::vector<int>& order = base->FindRangeIndex(taskForce.minimumRange, &inRange);
        // The reported count is held to the list's length, so the walk below cannot read past its
        // end.
        inRange = std::clamp(inRange, 0, static_cast<int>(order.size()));
        // Only a sample is valued, starting with the first entry. Steps of 1 to 10 average 5.5, so
        // about 200 of 1100 enterable provinces are looked at. A province the unit may not enter
        // keeps the previous step.
        for (int position = 0, step = 1; position < inRange; position += step) {
            const int id = order[static_cast<size_t>(position)];
            if (!mayEnter(id)) continue;
            CProvince* province = GetProvince(id);
            if (province && static_cast<size_t>(id) < m_evaluated.size() && !m_evaluated[static_cast<size_t>(id)]) {
                m_evaluated[static_cast<size_t>(id)] = 1;
                for (auto& candidate : candidates) {
                    candidate->SetTarget(taskForce, base, province);
                    // The comparison is strict and starts at 0, so worthless plans never win and
                    // the earlier of two equal ones stays.
                    if (const float value = candidate->GetValue(); value > best) {
                        best = value;
                        bestPlan = candidate.get();
                        bestBase = base;
                        bestProvince = province;
                    }
                }
            }
            step = AIRand() % 10 + 1;
        }
    }
    if (!bestPlan) return nullptr;
    // The candidate was pointed at other provinces after its best one, so the winning target has
    // to be set again.
    bestPlan->SetTarget(taskForce, bestBase, bestProvince);
    CAIAirProvinceTargetPlan* chosen = nullptr;
    for (auto& candidate : candidates)
        if (candidate.get() == bestPlan) {
            // The facts live on this function's stack, and the released plan outlives them;
            // SForget can no longer reach it.
            candidate->UseSearchFacts(nullptr);
            chosen = candidate.release();
        }
    // Only the chosen plan reserves its target; the candidates that were merely tried reserve
    // nothing here.
    chosen->ReserveTarget(bestProvince->GetIndex());
    return chosen;
}

CAIAirPlan* CAIAirMarshal::FindBestBasePlan(CActualAirTaskForce& taskForce) {
    std::vector<std::unique_ptr<CAIAirPlan>> candidates;
    candidates.push_back(std::make_unique<CAIIdlePlan>(m_king));
    candidates.push_back(std::make_unique<CAIReorganizePlan>(m_king));
    candidates.push_back(std::make_unique<CAIAirAssultPlan>(m_king));
    for (auto& candidate : candidates) candidate->MarkHoldingNoUnit();
    // Kinds the task force type does not allow are dropped before any base is tried; without a
    // type all three stay.
    if (const CAirTaskForceType* type = taskForce.GetType())
        std::erase_if(candidates, [type](const auto& plan) { return !type->AllowsPlan(plan->GetPlanType()); });
    float best = 0.0f;
    CAIAirPlan* bestPlan = nullptr;
    CAirBase* bestBase = nullptr;
    for (CAirBase* base : GetUsableBases())
        for (auto& candidate : candidates) {
            // Unlike the target search, this one tries every candidate at every usable base,
            // because there are far fewer combinations.
            candidate->SetTaskForceAndBase(taskForce, base);
            if (const float value = candidate->GetValue(); value > best) {
                best = value;
                bestPlan = candidate.get();
                bestBase = base;
            }
        }
    if (!bestPlan) return nullptr;
    // The last base tried is still set on the plan, so the best one is restored before it is
    // returned.
    bestPlan->SetTaskForceAndBase(taskForce, bestBase);
    for (auto& candidate : candidates)
        if (candidate.get() == bestPlan) return candidate.release();
    return nullptr;
}

// The caller owns the result, which is null when neither search finds a plan worth more than 0.
// The losing plan is deleted on return.
CAIAirPlan* CAIAirMarshal::FindOptimalPlan(CActualAirTaskForce& taskForce) {
    const CVQUnit* unit = taskForce.GetUnit();
    // A unit without divisions has nothing to attack with, so only the base plans are searched for
    // it.
    std::unique_ptr<CAIAirPlan> target(unit && !unit->m_divisions.empty() ? FindBestTargetPlan(taskForce) : nullptr);
    std::unique_ptr<CAIAirPlan> base(FindBestBasePlan(taskForce));
    if (!target) return base.release();
    if (!base) return target.release();
    // On equal values the base plan wins.
    return target->GetValue() > base->GetValue() ? target.release() : base.release();
}
