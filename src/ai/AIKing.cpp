#include "ai/AIKing.h"

#include <algorithm>

void CAIKing::SetWarPreparation(int countryId, float weight) {
    if (countryId == 0) return;
    for (SWarPreparation& entry : m_warPreparation)
        if (entry.country == countryId) {
            entry.weight = weight;
            return;
        }
    m_warPreparation.push_back({countryId, weight});
}

void CAIKing::RemoveWarPreparation(int countryId) {
    std::erase_if(m_warPreparation, [&](const SWarPreparation& entry) { return entry.country == countryId; });
}

bool CAIKing::IsWarPreparationTarget(int countryId) const {
    return std::any_of(m_warPreparation.begin(), m_warPreparation.end(),
                       [&](const SWarPreparation& entry) { return entry.country == countryId; });
}

float CAIKing::GetWarPreparationWeight(int countryId) const {
    for (const SWarPreparation& entry : m_warPreparation)
        if (entry.country == countryId) return entry.weight;
    return -1.0f;
}
