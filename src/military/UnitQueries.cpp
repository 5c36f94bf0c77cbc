// What the rest of the game asks of a unit: averages and sums over its divisions, its combined
// combat values, dates, control and enmity, its home and its counter's bar. Missing data gives
// neutral answers.
#include "combat/Combat.h"
#include "core/GameClock.h"
#include "country/Country.h"
#include "engine/widgets/StatusBar.h"
#include "military/Unit.h"
#include "military/UnitList.h"
#include "rules/Global.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

namespace {

template <class Value>
float SumOf(const std::vector<std::unique_ptr<CDivision>>& divisions, Value value) {
    float sum = 0.0f;
    for (const auto& division : divisions) sum += value(*division);
    return sum;
}

template <class Value>
float AverageOf(const std::vector<std::unique_ptr<CDivision>>& divisions, Value value) {
    // No divisions give an average of 0, which also keeps the division by the count away from
    // zero.
    return divisions.empty() ? 0.0f : SumOf(divisions, value) / static_cast<float>(divisions.size());
}

// Organisation over its maximum; a maximum of 0 counts as no organisation to lose.
float OrganisationRatio(const CDivision& division) {
    return division.m_maxOrganisation > 0.0f ? division.m_organisation / division.m_maxOrganisation : 0.0f;
}

float StockRatio(float stock, float capacity) {
    // A unit that can hold no stock counts as fully supplied, not as empty, and the division by a
    // capacity near zero is avoided.
    if (capacity <= 0.001f) return 1.0f;
    return std::clamp(stock / capacity, 0.0f, 1.0f);
}

// Without loaded rules the value is 0, so the date methods below simply add no hours.
float CombatValue(int n) { return g_global ? g_global->miscCombat[n] : 0.0f; }

// The average of two values weighted by their counts; unchanged while both counts are 0.
float Weighted(float mine, int myCount, float theirs, int theirCount) {
    // A value of 10 over 2 divisions joined with 4 over 1 division gives (20 + 4) / 3 = 8.
    const int total = myCount + theirCount;
    return total == 0 ? mine : (mine * static_cast<float>(myCount) + theirs * static_cast<float>(theirCount)) /
                                   static_cast<float>(total);
}

}  // namespace

// Written out value by value: the hourly strength record adds every division of every unit.
void CCombatValues::Add(const CCombatValues& other) {
    values[0] += other.values[0];
    values[1] += other.values[1];
    values[2] += other.values[2];
    values[3] += other.values[3];
    values[4] += other.values[4];
    values[5] += other.values[5];
    values[11] += other.values[11];
    // Values 6 to 10 are averages, the others sums. They must be computed before the counts below
    // grow, because each weighs the old average by the old count.
    values[6] = Weighted(values[6], air, other.values[6], other.air);
    values[7] = Weighted(values[7], air, other.values[7], other.air);
    values[8] = Weighted(values[8], land, other.values[8], other.land);
    values[9] = Weighted(values[9], land, other.values[9], other.land);
    values[10] = Weighted(values[10], naval, other.values[10], other.naval);
    air += other.air;
    land += other.land;
    naval += other.naval;
    // The first country named stays, and records of other countries added later do not change it.
    if (country == kNoCountry) country = other.country;
}

void CCombatValues::AddLand(float airAttack, float hard, float soft) {
    if (air != 0 || naval != 0) {
        // Add averages the air and naval values again; it alone gives its own results then.
        CCombatValues other;
        other.values[5] = airAttack;
        other.values[8] = hard;
        other.values[9] = soft;
        other.land = 1;
        Add(other);
        return;
    }
    // With no air or naval division the other fields stay as they are: zero sums and averages
    // over no divisions, and a record of no country names none.
    values[5] += airAttack;
    // An average of 30 over 2 land divisions joined by a division of 60 becomes 40. The count goes
    // up only after both averages have used it.
    values[8] = Weighted(values[8], land, hard, 1);
    values[9] = Weighted(values[9], land, soft, 1);
    ++land;
}

float CVQUnit::GetAverageOrganisation() const {
    return AverageOf(m_divisions, [](const CDivision& d) { return d.m_organisation; });
}

float CVQUnit::GetAverageOrganisationRatio() const { return AverageOf(m_divisions, OrganisationRatio); }

// Both averages run over the same divisions, so their ratio is that of the totals: 150 of 200 is a
// loss of 25 percent. Without divisions or maximum strength the loss is 0.
float CVQUnit::GetStrengthLossPercent() const {
    const float strength = AverageOf(m_divisions, [](const CDivision& d) { return d.m_strength; });
    const float maxStrength = AverageOf(m_divisions, [](const CDivision& d) { return d.m_maxStrength; });
    return maxStrength > 0.0f ? (1.0f - strength / maxStrength) * 100.0f : 0.0f;
}

float CVQUnit::GetAverageMaxSpeed() const {
    return AverageOf(m_divisions, [](const CDivision& d) { return d.GetMaxSpeed(); });
}

float CVQUnit::GetTotalStrength() const {
    return SumOf(m_divisions, [](const CDivision& d) { return d.m_strength; });
}
float CVQUnit::GetTotalMaxSupplyStock() const {
    return SumOf(m_divisions, [](const CDivision& d) { return d.m_maxSupplyStock; });
}
float CVQUnit::GetTotalMaxOilStock() const {
    return SumOf(m_divisions, [](const CDivision& d) { return d.m_maxOilStock; });
}
float CVQUnit::GetTotalSupplies() const {
    return SumOf(m_divisions, [](const CDivision& d) { return d.m_supplies; });
}
float CVQUnit::GetTotalOil() const {
    return SumOf(m_divisions, [](const CDivision& d) { return d.m_oil; });
}
// A unit that can store no supplies gets 1 here, so it does not look short of them.
float CVQUnit::GetSupplyStockRatio() const { return StockRatio(GetTotalSupplies(), GetTotalMaxSupplyStock()); }
float CVQUnit::GetOilStockRatio() const { return StockRatio(GetTotalOil(), GetTotalMaxOilStock()); }

int CVQUnit::CountDivisionsOfType(int type) const {
    return static_cast<int>(
        std::count_if(m_divisions.begin(), m_divisions.end(), [type](const auto& d) { return d->m_type == type; }));
}

bool CVQUnit::IsAllParatroopers() const {
    // A unit without divisions is ruled out first, since 0 of 0 divisions would otherwise match.
    return !m_divisions.empty() && CountDivisionsOfType(6) == static_cast<int>(m_divisions.size());
}

bool CVQUnit::HasGarrisonDivision() const { return IsArmy() && CountDivisionsOfType(kDivisionGarrison) > 0; }

// One missile division is enough here, while HasOnlyMissileDivisions asks for all of them.
bool CVQUnit::HasMissileDivision() const {
    return std::any_of(m_divisions.begin(), m_divisions.end(), [](const auto& d) { return d->IsMissile(); });
}

bool CVQUnit::HasOnlyMissileDivisions() const { return !m_divisions.empty() && AllDivisionsAreMissiles(); }

bool CVQUnit::HasDivisionOutOfFuel() const {
    return std::any_of(m_divisions.begin(), m_divisions.end(), [](const auto& d) { return d->m_outOfFuel; });
}

bool CVQUnit::HasDivisionOutOfStock() const {
    // Rebels, and units whose country is not found, never count as out of stock, whatever their
    // divisions say.
    if (!GetCountry(m_owner) || m_owner == kRebelCountry) return false;
    return std::any_of(m_divisions.begin(), m_divisions.end(), [](const auto& d) { return d->m_outOfStock; });
}

bool CVQUnit::HasLockedDivision() const {
    return std::any_of(m_divisions.begin(), m_divisions.end(), [](const auto& d) { return d->m_locked; });
}

// The result points into the unit's own divisions and is null when there are none. Of equal ratios
// the first division is kept. A division with a maximum organisation of 0 has ratio 0 and so ranks
// among the worst.
CDivision* CVQUnit::GetMostDisorganisedDivision() const {
    CDivision* worst = nullptr;
    float worstRatio = 0.0f;
    for (const auto& division : m_divisions) {
        const float ratio = OrganisationRatio(*division);
        if (!worst || ratio < worstRatio) {
            worst = division.get();
            worstRatio = ratio;
        }
    }
    return worst;
}

int CVQUnit::ClassifyArmy() const {
    if (!IsArmy() || m_divisions.empty()) return 1;
    // Checked before the armoured test, so a single garrison division decides the class however
    // many others there are.
    if (CountDivisionsOfType(kDivisionGarrison) > 0) return 2;
    const bool armoured = std::all_of(m_divisions.begin(), m_divisions.end(),
                                      [](const auto& d) { return d->m_type >= 3 && d->m_type <= 5; });
    // Class 1 needs every division to be of type 3 to 5. Units that are not armies and armies
    // without divisions share that class through the first line.
    return armoured ? 1 : 0;
}

bool CVQUnit::IsMostlyMobile() const {
    const int mobile = static_cast<int>(std::count_if(m_divisions.begin(), m_divisions.end(),
                                                      [](const auto& d) { return d->m_type >= 1 && d->m_type <= 5; }));
    const int others = static_cast<int>(m_divisions.size()) - mobile;
    // At most one other division for every four mobile ones: 8 mobile with 2 others pass, 7 with 2
    // do not, since 8 is more than 7.
    return mobile > 0 && others * 4 <= mobile;
}

bool CVQUnit::CanBombardWithArtillery() const {
    return IsArmy() &&
           std::any_of(m_divisions.begin(), m_divisions.end(), [](const auto& d) { return d->CanBombard(); });
}

int CVQUnit::GetOffensiveDaysLeft() const {
    const int32_t now = GetCurrentDate().GetTotalHours();
    int days = 0;
    for (const auto& division : m_divisions) {
        const int32_t left = division->m_offensiveUntil.GetTotalHours() - now;
        // The division rounds down, so less than a full day left counts as 0. The longest
        // offensive among the divisions decides.
        if (left > 0) days = std::max(days, left / CGameDate::kHoursPerDay);
    }
    return days;
}

const CCombatValues& CVQUnit::GetCombatValues() {
    const CGameDate now = GetCurrentDate();
    // The values are kept for the current hour, so a change to a division within that hour shows
    // only if the flag has been reset. The date alone would not do, as the first call has nothing
    // stored yet.
    if (m_combatValuesMade && m_combatValues.date.GetTotalHours() == now.GetTotalHours()) return m_combatValues;
    // The divisions add themselves to this record, so it must start empty or the last hour's sums
    // would be counted again.
    m_combatValues = CCombatValues();
    m_combatValues.province = m_location;
    m_combatValues.country = m_owner >= 0 && m_owner < kCountries ? m_owner : CCombatValues::kNoCountry;
    m_combatValues.date = now;
    for (const auto& division : m_divisions) division->AddCombatValuesTo(m_combatValues);
    m_combatValuesMade = true;
    return m_combatValues;
}

CGameDate CVQUnit::GetNextAttackDate() const {
    CGameDate next = m_lastStrike;
    // The cast drops any fraction of an hour.
    next.AddHours(static_cast<int>(CombatValue(44)));
    return next;
}

CGameDate CVQUnit::GetReadyDate() const {
    const CGameDate now = GetCurrentDate();
    const auto later = [](const CGameDate& a, const CGameDate& b) {
        return a.GetTotalHours() >= b.GetTotalHours() ? a : b;
    };
    const auto nowPlus = [&now](int value) {
        CGameDate date = now;
        date.AddHours(static_cast<int>(CombatValue(value)));
        return date;
    };
    if (IsAir()) return later(now, nowPlus(47));
    // An army waits for the later of two dates. If its next attack is due at hour 124 and the rule
    // from now gives 116, it is ready at 124.
    if (IsArmy()) return later(GetNextAttackDate(), nowPlus(45));
    if (IsFleet()) return later(now, nowPlus(46));
    return now;
}

CVQCountry* CVQUnit::GetControllingCountry() const {
    if (CVQCountry* controller = GetCountry(m_controller)) return controller;
    return GetCountry(m_owner);
}

int CVQUnit::GetControllingCountryId() const { return GetCountry(m_controller) ? m_controller : m_owner; }

// War is looked for between owner and owner, then between each side's owner and the other's
// controlling country, and last between the two controlling countries. One hostile pair is enough.
bool CVQUnit::IsEnemyOf(const CVQUnit* other) const {
    if (!other) return false;
    const CVQCountry* owner = GetCountry(m_owner);
    if (m_owner != other->m_owner) {
        // Rebels are enemies of every other owner, whatever the relations say.
        if (m_owner == kRebelCountry || other->m_owner == kRebelCountry) return true;
        if (owner && other->m_owner >= 0 && other->m_owner < kCountries) {
            const CVQDipRelation& entry = owner->GetRelation(other->m_owner);
            // A war entry with warCancel set does not make the owners enemies here; the
            // controlling countries are still compared below.
            if (entry.war != 0 && entry.warCancel == 0) return true;
        }
    }
    const int otherController = other->GetControllingCountryId();
    if (otherController != other->m_owner && owner && owner->IsAtWarWith(otherController)) return true;
    const int myController = GetControllingCountryId();
    // Without a separate controller the remaining pairs would only repeat those already tested.
    if (myController == m_owner) return false;
    const CVQCountry* controller = GetCountry(myController);
    if (!controller) return false;
    if (controller->IsAtWarWith(other->m_owner)) return true;
    return otherController != other->m_owner && controller->IsAtWarWith(otherController);
}

CProvince* CVQUnit::GetProvince() const { return ::GetProvince(m_location); }

CProvince* CVQUnit::GetProvince(int id) { return ::GetProvince(id); }

CVQCombat* CVQUnit::GetFirstAttackingCombat() const {
    for (auto* node = m_battles.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        // Only battles where the unit's country is among the attackers count, so a unit that
        // merely defends gets null.
        if (node->value->GetAttackers().HoldsCountry(m_owner)) return node->value;
    }
    return nullptr;
}

bool CVQUnit::IsVisibleTo(int country) const {
    if (country >= 0 && country < kCountries) {
        const float fade = g_global ? g_global->miscEconomy[75] : 0.0f;
        // A detection on day 100 with a fade of 3 lasts through day 102, because 103 must be
        // greater than today. This comes first, so a detected unit is seen even in a province that
        // is not visible.
        if (static_cast<float>(m_detected[country].GetTotalDays()) + fade >
            static_cast<float>(GetCurrentDate().GetTotalDays()))
            return true;
    }
    if (m_location > 0) {
        const CProvince* province = GetProvince();
        if (province && !province->visible) return false;
    }
    const CVQCountry* viewer = GetCountry(country);
    // Only a fleet at war with the viewer can still hide at this point. Retreat, battle or
    // bombardment gives it away.
    return !(IsFleet() && !m_retreating && !IsInCombat() && !IsInBombardment() && viewer &&
             viewer->IsAtWarWith(m_owner));
}

void CVQUnit::MarkDetectedBy(int country) {
    if (country >= 0 && country < kCountries) m_detected[country] = GetCurrentDate();
}

// The answer is null for a unit aboard a carrier, whose location is 0 and which stands in no
// province's list.
CVQUnitList* CVQUnit::GetContainingList() const {
    CProvince* province = GetProvince();
    return province ? &province->GetUnitList() : nullptr;
}

int CVQUnit::FindHomeProvince() const {
    const int controllerId = GetControllingCountryId();
    // The province's owner is the unit's, or allied with its controlling country.
    const auto isHome = [&](const CProvince& province) {
        const int ownerId = province.GetOwnerId();
        if (ownerId == m_owner) return true;
        const CVQCountry* owner = GetCountry(ownerId);
        return owner && controllerId >= 0 && controllerId < kCountries && owner->GetRelation(controllerId).allied != 0;
    };
    // The order is one of preference: the present province if it qualifies, then the stored home
    // without checking it again, then the nearest that qualifies, and last the capital.
    if (const CProvince* here = GetProvince(); here && isHome(*here)) return m_location;
    if (m_home != 0) return m_home;
    int home = 0;
    float best = 1000000.0f;
    for (int id = 0; id < GetProvinceCount(); ++id) {
        const CProvince* province = ::GetProvince(id);
        if (!province || !isHome(*province)) continue;
        const float distance = ProvinceDistance(m_location, id);
        // The strict comparison keeps the lowest id among provinces at the same distance.
        if (distance < best) {
            best = distance;
            home = id;
        }
    }
    // 0 stands for no province found, and it remains the answer if there is no controlling country
    // to give a capital.
    if (home == 0)
        if (const CVQCountry* controller = GetControllingCountry()) home = controller->GetCapitalProvince();
    return home;
}

void CVQUnit::UpdateStatusBar() {
    if (m_divisions.empty()) {
        m_statusBar.SetValue(0, 4);
        return;
    }
    const float strength = AverageOf(m_divisions, [](const CDivision& d) { return d.m_strength; });
    const float ratio = GetAverageOrganisationRatio();
    // Organisation picks the slot and strength the length. The limits are exclusive: a ratio of
    // 0.7 gives slot 1 and one of 0.2 gives slot 4, the slot a unit without divisions also gets.
    const int slot = ratio > 0.8f ? 0 : ratio > 0.6f ? 1 : ratio > 0.4f ? 2 : ratio > 0.2f ? 3 : 4;
    m_statusBar.SetValue(static_cast<int>(std::min(strength, 100.0f)), slot);
}
