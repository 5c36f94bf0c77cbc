// A unit's supply figures as its window shows them, its HQ reach and its fighting power.
#include "core/GameClock.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "military/MiscValues.h"
#include "military/SupplyFigures.h"
#include "military/Unit.h"
#include "military/UnitList.h"
#include "rules/Difficulty.h"
#include "world/Province.h"

#include <algorithm>

namespace {

constexpr int kDifficultyCombat = 5;

// The unit whose headquarters reach is held, and its answer once asked (-1 before).
const CVQUnit* s_heldHQUnit = nullptr;
int s_heldHQAnswer = -1;

}  // namespace

CHeldHQRange::CHeldHQRange(const CVQUnit& unit) : m_previousUnit(s_heldHQUnit), m_previousAnswer(s_heldHQAnswer) {
    if (s_heldHQUnit == &unit) return;  // held already by an outer step
    s_heldHQUnit = &unit;
    s_heldHQAnswer = -1;
}

CHeldHQRange::~CHeldHQRange() {
    s_heldHQUnit = m_previousUnit;
    s_heldHQAnswer = m_previousAnswer;
}

namespace {

// Whether a headquarters commands the unit, or one senior enough stands in its province or next to it.
bool ReachedByHQ(const CVQUnit& unit) {
    if (unit.HasCommandingHQ()) return true;
    const CProvince* here = unit.GetProvince();
    if (!here) return false;
    if (here->GetUnitList().HasSeniorHQ(unit.m_owner)) return true;
    for (int i = 0; i < here->GetNeighbourCount(); ++i)
        if (CProvince* next = GetProvince(here->GetNeighbourId(i)); next && next->GetUnitList().HasSeniorHQ(unit.m_owner))
            return true;
    return false;
}

}  // namespace

bool CVQUnit::IsInHQRange() const {
    if (s_heldHQUnit != this) return ReachedByHQ(*this);
    if (s_heldHQAnswer < 0) s_heldHQAnswer = ReachedByHQ(*this) ? 1 : 0;
    return s_heldHQAnswer != 0;
}

namespace {

struct SSupplyParts {
    float average = 0.0f;
    float hq = 0.0f;
    float province = 1.0f;
};

SSupplyParts SupplyParts(const CVQUnit& unit) {
    SSupplyParts parts;
    if (unit.m_divisions.empty()) return parts;
    const int32_t now = GetCurrentDate().GetTotalHours();
    const CVQCountry* owner = GetCountry(unit.m_owner);
    // A division in the unit belongs to the unit's owner: its ratio is looked up once.
    const float ownersRatio = DailySupplyRatio(owner);
    for (const auto& division : unit.m_divisions) {
        float ratio = division->m_unit == &unit ? ownersRatio : DailySupplyRatio(division->GetOwner());
        if (now < division->m_offensiveUntil.GetTotalHours()) ratio += 0.5f;
        parts.average += ratio;
    }
    parts.average /= static_cast<float>(unit.m_divisions.size());
    // The reach is a walk over the neighbours' units: asked only where the bonus adds something.
    if (owner && owner->hq_supply_eff != 0.0f && unit.IsInHQRange()) parts.hq = owner->hq_supply_eff;
    if (unit.IsArmy()) parts.province = std::max(0.1f, ProvinceSupplyPercent(owner, unit.GetProvince()) / 100.0f);
    return parts;
}

const char* SupplyTextOf(const char* key) {
    const char* text = g_text.Lookup(key);
    return text ? text : "";
}

}  // namespace

float CVQUnit::GetSupplyEfficiency() const {
    const SSupplyParts parts = SupplyParts(*this);
    const float sum = parts.average + parts.hq;
    return IsArmy() ? sum * parts.province : sum;
}

std::string CVQUnit::GetSupplyEfficiencyText() const {
    if (m_divisions.empty()) return {};
    const CProvince* here = GetProvince();
    const CProvince* base = GetProvince(m_base);
    if (here && here->IsSea() && base && base->IsSea()) return {};
    const SSupplyParts parts = SupplyParts(*this);
    std::string text = FormatText(SupplyTextOf("ESE_AVERAGE"), parts.average * 100.0f);
    text += FormatText(SupplyTextOf("ESE_HQ"), parts.hq * 100.0f);
    if (IsArmy()) text += FormatText(SupplyTextOf("ESE_PROV"), parts.province * 100.0f);
    return text;
}

float CVQUnit::GetAttackValue(bool organisationPenalty, bool defending, int province, bool penaltyKind14) const {
    float sum = 0.0f;
    for (const auto& division : m_divisions)
        sum += division->GetAttackValue(!defending, organisationPenalty, province, penaltyKind14);
    const CVQLeader& commander = GetCommander();
    if (commander.GetCommandLimit() >= GetDivisionCount()) {
        const int skill = m_leader ? m_leader->m_skill : m_defaultLeader.m_skill;
        sum *= 1.0f + 0.05f * static_cast<float>(skill);
    }
    return sum * (1.0f + GetDifficultyModifier(m_owner, kDifficultyCombat));
}
