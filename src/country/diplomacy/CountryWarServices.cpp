// What the country rules ask of every country around a war: belligerence toward a target, the
// units left abroad, and the base of the military expenses.
#include "country/Country.h"

#include "country/politics/DomesticPolicy.h"
#include "country/diplomacy/Treaty.h"

#include <algorithm>

namespace {

constexpr float kFixedNationBelligerence = 25.0f;
constexpr float kOtherBelligerence = 10.0f;
constexpr float kPeaceTreatyBelligerence = 10.0f;
// Governments that weigh the target's own belligerence.
constexpr int kFirstWeighingGovernment = 3;
constexpr int kLastWeighingGovernment = 6;

}  // namespace

void CVQCountry::RaiseBelligerence(int target) {
    const CVQCountry* other = GetCountry(target);
    float d = IsInFixedNationSet(target) ? kFixedNationBelligerence : kOtherBelligerence;
    if (IsSameRegularCountry(target)) d = 0.0f;
    const int government = GetGovernmentType();
    if (government >= kFirstWeighingGovernment && government <= kLastWeighingGovernment)
        d = std::max(d - (other ? other->belligerence : 0.0f), 0.0f);
    for (auto* node = treaties.GetHeadNode(); node; node = node->next) {
        const CVQTreaty* treaty = node->value;
        if (!treaty || node->removed || treaty->m_type != CVQTreaty::kOther) continue;
        const bool binds = (treaty->m_country1 == GetIndex() && treaty->m_country2 == target) ||
                           (treaty->m_country2 == GetIndex() && treaty->m_country1 == target);
        if (binds) {
            d += kPeaceTreatyBelligerence;
            break;
        }
    }
    belligerence = std::max(0.0f, belligerence + d);
}

void CVQCountry::RecheckUnitsAbroad(int) { CheckUnits(); }

float CVQCountry::GetMilitaryExpenseBase() const { return GetMilitarySalaries(); }
