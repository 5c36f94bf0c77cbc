// The air order of battle: task-force scoring, the desired and actual task forces and the planner
// that groups a country's air divisions. It reads the air marshal preferences and the divisions'
// combat values; it writes only the divisions' desired task-force marks.
#include "ai/operations/AirOOB.h"

#include "ai/AIKing.h"
#include "ai/AirPlan.h"
#include "ai/Preferences.h"
#include "ai/operations/AirMarshal.h"
#include "country/Country.h"
#include "military/MiscValues.h"
#include "military/Unit.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace {

constexpr int kAirMergeLimitValue = 48;   // misc combat value: most divisions of one air unit
// Lowest finite float, so an empty group or one without a type loses every comparison with a real
// total, kNoType included.
constexpr float kEmptyTotal = -std::numeric_limits<float>::max();
// Low enough that adding a division to a full group shows as a loss against any ordinary total,
// which ends the filling in FillCandidate.
constexpr float kFullTaskForce = -9999999.0f;
constexpr float kNoType = -999999.0f;
constexpr float kUnitMinimumStart = 999999.9f;

// Every division of every air unit of the country, units in list order.
template <class F>
void ForEachAirDivision(const CVQCountry& country, F&& f) {
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value || !node->value->IsAir()) continue;
        for (const auto& division : node->value->m_divisions)
            if (division) f(*node->value, *division);
    }
}

// While a build runs: each pool division's object (null when gone) and combat values, looked up
// once, since the build asks for them over and over and changes no division. Derived, scoped to
// the build.
struct SResolvedDivision {
    CDivision* division = nullptr;
    CCombatValues values;
};
using CResolvedDivisions = std::unordered_map<CVQID, SResolvedDivision, CVQIDHash>;
// Set only while the outermost BuildDesiredTaskForces runs and pointing at a local of that call,
// so it must be null again before that call returns.
CResolvedDivisions* g_buildDivisions = nullptr;

// Null means the build does not know the identity, or no build runs. An entry whose division is
// null means the lookup was made and found nothing. Callers have to keep the two apart.
const SResolvedDivision* Resolved(const CVQID& id) {
    if (!g_buildDivisions) return nullptr;
    const auto found = g_buildDivisions->find(id);
    return found == g_buildDivisions->end() ? nullptr : &found->second;
}

CDivision* LookUpDivision(const CVQID& id) {
    const SResolvedDivision* known = Resolved(id);
    return known ? known->division : FindDivision(id);
}

// The range comes as an argument because a division in a group is scored at the group's shortest
// range, not at its own. All terms are added, the vulnerability ones too, so only a negative
// weight makes a value count against a division. The value slots do not follow the order of the
// lines: hard kill reads slot 2, soft kill slot 1.
float ScoreValues(const CAirTaskForceType& type, const CCombatValues& values, float range) {
    float score = type.rangeweight * range;
    score += type.airkillpowerweight * values.values[0];
    score += type.hardkillpowerweight * values.values[2];
    score += type.softkillpowerweight * values.values[1];
    score += type.navalkillpowerweight * values.values[4];
    score += type.strategickillpowerweight * values.values[3];
    score += type.transportcapacityweight * values.values[11];
    score += type.airvulnurabilityweight * values.values[6];
    score += type.surfacevulnurabilityweight * values.values[7];
    return score;
}

// The remembered values are used only when they belong to this very object; any other division is
// scored from its live combat values.
float ScoreOfDivision(const CAirTaskForceType& type, const CDivision& division, float range) {
    const SResolvedDivision* known = Resolved(division.GetID());
    return known && known->division == &division ? ScoreValues(type, known->values, range)
                                                  : type.ScoreDivision(division, range);
}

// The score of the identity's division; false when the division is gone.
bool ScoreOfId(const CAirTaskForceType& type, const CVQID& id, float range, float& score) {
    if (const SResolvedDivision* known = Resolved(id)) {
        if (!known->division) return false;
        score = ScoreValues(type, known->values, range);
        return true;
    }
    const CDivision* division = FindDivision(id);
    if (!division) return false;
    score = type.ScoreDivision(*division, range);
    return true;
}

}  // namespace

int AirDivisionsPerUnitLimit() { return static_cast<int>(MiscCombat(kAirMergeLimitValue)); }

// Null both when nothing has the identity and when the object that has it is not a division.
CDivision* FindDivision(const CVQID& id) { return dynamic_cast<CDivision*>(LookupDynamicObject(id)); }

float EffectiveAirRange(const CDivision& division) {
    float range = division.m_range;
    // A brigade range below 1 counts as no limit. With a division range of 800, a brigade range of
    // 500 gives 500, while 0 or 900 leaves 800.
    if (division.m_brigadeRange >= 1.0f && division.m_brigadeRange < range) range = division.m_brigadeRange;
    return range;
}

// ---- Task-force types.

float CAirTaskForceType::ScoreDivision(const CDivision& division, float range) const {
    return ScoreValues(*this, division.GetCombatValues(), range);
}

// Scores the divisions as if they were one group, without claiming them: no desired mark changes
// and the size limit is not applied. With no division to add, the answer is kEmptyTotal.
float CAirTaskForceType::ValueOfDivisions(const std::vector<CDivision*>& divisions) const {
    CDesiredAirTaskForce group(this);
    for (CDivision* division : divisions)
        if (division) group.AddDivision(division->GetID());
    return group.GetTotalValue();
}

// Greedy filling: each pass adds the one pool division that raises the group's total most, until
// none raises it. The pool itself is only read, since all types compete for the same divisions;
// the winner takes its own out later through Claim.
void CAirTaskForceType::FillCandidate(CAirOOBPlanner& planner) const {
    CDesiredAirTaskForce& candidate = planner.CandidateOf(*this);
    candidate = CDesiredAirTaskForce(this);
    while (!planner.GetPool().empty()) {
        // For the empty candidate this is the lowest float, so the gain of any ordinary score
        // rounds to the same huge number. As the comparison below is strict, the first living
        // division of the pool becomes the seed, even with a negative score. Real gains decide
        // from the second division on.
        const float current = candidate.GetTotalValue();
        float bestGain = 0.0f;
        const CVQID* best = nullptr;
        for (const CVQID& id : planner.GetPool()) {
            const CDivision* division = candidate.Contains(id) ? nullptr : LookUpDivision(id);
            if (!division) continue;
            const float gain = candidate.GetValueWith(*division) - current;
            if (gain > bestGain) {
                bestGain = gain;
                best = &id;
            }
        }
        // The way out for a non-empty pool, as the loop condition does not change in here. It is
        // always reached, because members are skipped and each pass adds one.
        if (!best) return;
        candidate.AddDivision(*best);
    }
}

void CAirTaskForceType::UpdateShare(const CAirOOBPlanner& planner) {
    const auto& desired = planner.GetDesired();
    // Types are matched by address, which works because the desired task forces point at the
    // planner's own copies.
    const auto mine = std::count_if(desired.begin(), desired.end(), [this](const auto& tf) { return tf->type == this; });
    share = desired.empty() ? 0.0f : static_cast<float>(mine) / static_cast<float>(desired.size());
    shortfall = desiredratio - share;
    desiredratio = (desiredratio + 1.0f) * 0.5f;
}

// ---- Desired task forces.

void CDesiredAirTaskForce::AddDivision(const CVQID& id) {
    if (const CDivision* division = LookUpDivision(id)) {
        // The minimums can only fall as divisions join. An identity whose division is gone is
        // still recorded but leaves them alone.
        minimumRange = std::min(minimumRange, EffectiveAirRange(*division));
        minimumSpeed = std::min(minimumSpeed, division->GetMaxSpeed());
    }
    divisions.push_back(id);
}

bool CDesiredAirTaskForce::Contains(const CVQID& id) const {
    return std::find(divisions.begin(), divisions.end(), id) != divisions.end();
}

float CDesiredAirTaskForce::GetTotalValue() {
    if (divisions.empty() || !type) return kEmptyTotal;
    float total = 0.0f;
    for (const CVQID& id : divisions)
        if (float score = 0.0f; ScoreOfId(*type, id, minimumRange, score)) total += score;
    return total;
}

// The average of an empty group is 0, not kEmptyTotal. Identities whose divisions are gone add
// nothing to the total but still count in the divisor.
float CDesiredAirTaskForce::GetAverageValue() {
    return divisions.empty() ? 0.0f : GetTotalValue() / static_cast<float>(divisions.size());
}

// The total the group would have with the division added; the type must be set. Every member is
// scored again at the new shortest range, so a short-legged newcomer can cost more than it brings.
// With a range weight of 0.01, two members worth 50 each at range 1000 fall to 44 each at 400; a
// newcomer worth 30 there makes 118, a gain of 18.
float CDesiredAirTaskForce::GetValueWith(const CDivision& division) const {
    if (static_cast<int>(divisions.size()) >= AirDivisionsPerUnitLimit()) return kFullTaskForce;
    const float range = std::min(minimumRange, EffectiveAirRange(division));
    float total = ScoreOfDivision(*type, division, range);
    for (const CVQID& id : divisions)
        if (float score = 0.0f; ScoreOfId(*type, id, range, score)) total += score;
    return total;
}

// The divisions keep a raw pointer to this object, so it must already be at its final address, and
// the marks must be cleared before it is destroyed.
void CDesiredAirTaskForce::Claim(std::vector<CVQID>& pool) {
    for (const CVQID& id : divisions) {
        std::erase(pool, id);
        if (CDivision* division = LookUpDivision(id)) division->m_desiredTaskForce = this;
    }
}

CVQUnit* CDesiredAirTaskForce::FindHoldingUnit() {
    CVQUnit* holder = nullptr;
    // The predicate does two jobs: it drops the identities of vanished divisions and remembers the
    // first homogeneous unit met. The walk goes on after a holder is found so that the whole list
    // gets pruned.
    std::erase_if(divisions, [&](const CVQID& id) {
        const CDivision* division = FindDivision(id);
        if (!division) return true;
        if (!holder && division->m_unit && CActualAirTaskForce(*division->m_unit).IsHomogeneous()) holder = division->m_unit;
        return false;
    });
    return holder;
}

void CDesiredAirTaskForce::Trace() {
    AITrace("  Type: %s", type ? type->name.c_str() : "");
    for (const CVQID& id : divisions)
        if (const CDivision* division = FindDivision(id))
            AITrace("      %d: %s\t%s(%d)", id.id, division->GetName(), type ? type->name.c_str() : "", division->m_type);
}

// ---- Actual task forces.

CActualAirTaskForce::CActualAirTaskForce(const CVQUnit& of) : unit(of.GetID()) {}

// Only the identity is kept, so the unit is looked up at each use and may be gone by then; callers
// must check for null.
CVQUnit* CActualAirTaskForce::GetUnit() const { return CVQUnit::Find(unit); }

void CActualAirTaskForce::ClearCache() {
    typeCache = nullptr;
    cacheDate = CGameDate();
    minimumRange = minimumSpeed = 0.0f;
}

void CActualAirTaskForce::UpdateCache() {
    const CGameDate& now = GetCurrentDate();
    // Worked out at most once per game hour. Divisions that join or leave within the same hour
    // show only after ClearCache. A missing or empty unit leaves both minimums at the large
    // starting value.
    if (cacheDate.GetTotalHours() == now.GetTotalHours()) return;
    minimumRange = minimumSpeed = kUnitMinimumStart;
    if (const CVQUnit* held = GetUnit())
        for (const auto& division : held->m_divisions) {
            minimumRange = std::min(minimumRange, EffectiveAirRange(*division));
            minimumSpeed = std::min(minimumSpeed, division->GetMaxSpeed());
        }
    cacheDate = now;
}

bool CActualAirTaskForce::IsHomogeneous() const {
    const CVQUnit* held = GetUnit();
    if (!held || held->m_divisions.empty()) return false;
    const CDesiredAirTaskForce* first = held->m_divisions.front()->m_desiredTaskForce;
    // Comparing with the first mark means that a unit whose divisions all have no mark counts as
    // homogeneous too.
    return std::all_of(held->m_divisions.begin(), held->m_divisions.end(),
                       [first](const auto& division) { return division->m_desiredTaskForce == first; });
}

// A unit that holds exactly the divisions of one desired task force takes that force's type. Any
// other unit gets the planner's type under which its divisions total most, the earlier type
// winning a tie. The answer is remembered until ClearCache; UpdateCache does not renew it.
const CAirTaskForceType* CActualAirTaskForce::GetType() {
    if (typeCache) return typeCache;
    const CVQUnit* held = GetUnit();
    if (!held) return nullptr;
    if (!held->m_divisions.empty()) {
        CDesiredAirTaskForce* desired = held->m_divisions.front()->m_desiredTaskForce;
        if (desired && desired->divisions.size() == held->m_divisions.size() &&
            std::all_of(held->m_divisions.begin(), held->m_divisions.end(),
                        [desired](const auto& division) { return desired->Contains(division->GetID()); }))
            return typeCache = desired->type;
    }
    // The agent is checked for being alive before it is dereferenced, as the unit holds only a raw
    // pointer to it.
    CAIKing* king = held->m_agent && CAIAgent::IsLiveAgent(held->m_agent) ? held->m_agent->GetKing() : nullptr;
    const CAIAirMarshal* marshal = king ? king->GetAirMarshal() : nullptr;
    const CAirOOBPlanner* planner = marshal ? marshal->GetPlanner() : nullptr;
    if (!planner) return nullptr;
    std::vector<CDivision*> divisions;
    for (const auto& division : held->m_divisions) divisions.push_back(division.get());
    float best = kNoType;
    for (const auto& type : planner->GetTypes())
        if (const float value = type->ValueOfDivisions(divisions); value > best) {
            best = value;
            typeCache = type.get();
        }
    return typeCache;
}

// Divisions without a desired mark add nothing, yet their range still limits the whole unit. A
// unit smaller than the desired force is scaled down: 3 divisions worth 40 each, marked for a
// force of 4, give 3 x 0.75 x 40 = 90. A larger unit gets no bonus.
float CActualAirTaskForce::GetTotalValue() {
    const CVQUnit* held = GetUnit();
    if (!held) return 0.0f;
    float range = kUnitMinimumStart;
    for (const auto& division : held->m_divisions) range = std::min(range, EffectiveAirRange(*division));
    const CAirTaskForceType* type = GetType();
    if (!type) return 0.0f;
    const auto count = static_cast<float>(held->m_divisions.size());
    float total = 0.0f;
    for (const auto& division : held->m_divisions) {
        const CDesiredAirTaskForce* desired = division->m_desiredTaskForce;
        if (!desired) continue;
        const auto wanted = static_cast<float>(desired->divisions.size());
        const float share = count < wanted ? count / wanted : 1.0f;
        total += share * type->ScoreDivision(*division, range);
    }
    return total;
}

float CActualAirTaskForce::GetAverageValue() {
    const CVQUnit* held = GetUnit();
    return held && !held->m_divisions.empty() ? GetTotalValue() / static_cast<float>(held->m_divisions.size()) : 0.0f;
}

void CActualAirTaskForce::Trace() {
    const CAirTaskForceType* type = GetType();
    AITrace("  Type: %s", type ? type->name.c_str() : "");
    AITrace("  Value: %0.2f", GetTotalValue());
}

// ---- The planner.

CAirOOBPlanner::CAirOOBPlanner(CVQCountry& country) { CopyTypes(country); }

CAirOOBPlanner::~CAirOOBPlanner() { DropDesired(); }

CDesiredAirTaskForce& CAirOOBPlanner::CandidateOf(const CAirTaskForceType& type) {
    // Types and candidates are parallel arrays, so the index of the type is the index of its slot.
    for (size_t i = 0; i < m_types.size(); ++i)
        if (m_types[i].get() == &type) return m_candidates[i];
    // A type of no planner of ours has no slot; it works on a scratch candidate.
    static CDesiredAirTaskForce scratch;
    return scratch;
}

void CAirOOBPlanner::CopyTypes(const CVQCountry& country) {
    m_types.clear();
    m_candidates.clear();
    if (!country.ai) return;
    float sum = 0.0f;
    for (const CAirTaskForceType& type : country.ai->airMarshal.taskForceTypes) {
        // The planner works on copies because UpdateShare changes the ratios and shares while
        // building, and the country's preferences must stay as read. Ratios of 1, 1 and 2 become
        // 0.25, 0.25 and 0.5 below.
        m_types.push_back(std::make_unique<CAirTaskForceType>(type));
        sum += type.desiredratio;
    }
    // A sum of 0 would make every ratio NaN; the ratios then stay as read.
    if (sum != 0.0f)
        for (auto& type : m_types) type->desiredratio /= sum;
    for (const auto& type : m_types) m_candidates.emplace_back(type.get());
    m_stamp = country.ai->airMarshal.taskForceTypesDate;
}

// Must run while m_airDivisions still lists the divisions of the last build, since their marks
// point into m_desired and would dangle once it is cleared. Marks that point elsewhere are left
// alone.
void CAirOOBPlanner::DropDesired() {
    for (const CVQID& id : m_airDivisions)
        if (CDivision* division = FindDivision(id))
            for (const auto& desired : m_desired)
                if (division->m_desiredTaskForce == desired.get()) division->m_desiredTaskForce = nullptr;
    m_desired.clear();
}

void CAirOOBPlanner::BuildDesiredTaskForces() {
    CResolvedDivisions resolved;
    // A build started inside another uses the outer one's table and leaves clearing it to the
    // outer one.
    const bool outer = !g_buildDivisions;
    if (outer) {
        for (const CVQID& id : m_pool) {
            SResolvedDivision& entry = resolved[id];
            entry.division = FindDivision(id);
            if (entry.division) entry.values = entry.division->GetCombatValues();
        }
        g_buildDivisions = &resolved;
    }
    // Clears the global pointer on every way out, the early return included. It is declared after
    // the table, so it is destroyed first and the pointer never outlives what it points at.
    struct SEnd {
        bool outer;
        ~SEnd() {
            if (outer) g_buildDivisions = nullptr;
        }
    } end{outer};
    // Each round lets every type fill a candidate from what is left and keeps the one with the
    // best average, not the best total: one division worth 60 beats four worth 200 together. The
    // winner's divisions leave the pool, so the rounds come to an end.
    while (!m_pool.empty()) {
        float best = kNoType;
        CAirTaskForceType* bestType = nullptr;
        for (auto& type : m_types) {
            type->UpdateShare(*this);
            type->FillCandidate(*this);
            const float average = CandidateOf(*type).GetAverageValue();
            if (average > best) {
                best = average;
                bestType = type.get();
            }
        }
        // No type, or none worth anything, or nothing left to place: the rest stays unplaced.
        if (!bestType || CandidateOf(*bestType).divisions.empty()) return;
        // The candidate slot is overwritten in the next round, so the winner is copied to the heap
        // before Claim hands out its address. Moving the pointer into m_desired does not move the
        // object.
        auto desired = std::make_unique<CDesiredAirTaskForce>(CandidateOf(*bestType));
        desired->Claim(m_pool);
        m_desired.push_back(std::move(desired));
    }
}

void CAirOOBPlanner::Update(CVQCountry& country) {
    ++m_updates;
    DropDesired();
    m_airDivisions.clear();
    m_pool.clear();
    ForEachAirDivision(country, [&](const CVQUnit&, CDivision& division) {
        // Also clears marks that DropDesired leaves, such as those on divisions that joined the
        // country since the last build.
        division.m_desiredTaskForce = nullptr;
        m_airDivisions.push_back(division.GetID());
    });
    // The pool is used up by the build, while m_airDivisions stays whole for DropDesired and for
    // the count that Refresh compares.
    m_pool = m_airDivisions;
    BuildDesiredTaskForces();
    AITrace("%s has determined its optimal Air OOB should consist of %d task-forces.", country.GetIndex(),
            static_cast<int>(m_desired.size()));
    for (auto& desired : m_desired) desired->Trace();
    int actual = 0;
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->IsAir() && !node->value->m_divisions.empty()) ++actual;
    AITrace("%s actual Air OOB consists of %d task-forces.", country.GetIndex(), actual);
}

void CAirOOBPlanner::Refresh(CVQCountry& country) {
    size_t count = 0;
    ForEachAirDivision(country, [&](const CVQUnit&, CDivision&) { ++count; });
    Refresh(country, count);
}

// Rebuilds when the preferences' type date or the number of air divisions has changed. Only the
// number is compared, not which divisions they are. A country without preferences counts as
// changed at each call.
void CAirOOBPlanner::Refresh(CVQCountry& country, size_t airDivisions) {
    const bool typesChanged = !country.ai || m_stamp.GetTotalHours() != country.ai->airMarshal.taskForceTypesDate.GetTotalHours();
    if (!typesChanged) {
        if (airDivisions == m_airDivisions.size()) return;
    } else {
        ForEachAirDivision(country, [](const CVQUnit&, CDivision& division) { division.m_desiredTaskForce = nullptr; });
        // The desired task forces point at the type copies, so they go before CopyTypes destroys
        // those.
        DropDesired();
        CopyTypes(country);
    }
    Update(country);
    if (!typesChanged) return;
    // A type remembered by an actual task force points at a copy that CopyTypes has just
    // destroyed, so both plans of each air unit are reset. A rebuild for a changed count alone
    // keeps the copies and does not need this.
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit || !unit->IsAir()) continue;
        for (CAIAirPlan* plan : {unit->m_airPlan, unit->m_precalculatedAirPlan})
            if (plan) plan->ResetTaskForce();
    }
}
