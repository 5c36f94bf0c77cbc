#include "ai/AIKing.h"

#include "military/Unit.h"

#include <algorithm>

CAIKing::CAIKing(CVQAI* country) : CAIAgent(country) {}

CAIKing::~CAIKing() {
    m_armies.RemoveAll();
    m_fleets.RemoveAll();
    m_airUnits.RemoveAll();
}

bool CAIKing::ReceiveArmy(CVQUnit* unit) {
    if (!unit || unit->m_deleted) return false;
    TakeUnit(unit);
    return true;
}

bool CAIKing::ReceiveFleet(CVQUnit* unit) {
    if (unit) TakeUnit(unit);
    return true;
}

bool CAIKing::ReceiveAir(CVQUnit* unit) {
    if (unit) TakeUnit(unit);
    return true;
}

bool CAIKing::ReclaimUnits(CAIKing* king, const CList<CVQUnit*>* units) {
    if (!king || !units) return false;
    // Taking a unit takes it out of the giver's list, which may be this one.
    std::vector<CVQUnit*> offered;
    for (auto* node = units->GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) offered.push_back(node->value);
    for (CVQUnit* unit : offered) {
        if (unit->m_inTransit) continue;
        if (!king->IsActive()) return false;
        if (!ReceiveByKind(king, unit)) return false;
    }
    return true;
}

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
