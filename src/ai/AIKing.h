// CAIKing: the root agent of a computer-run country. Here the least king the agent base needs:
// its money and manpower pools, the units it holds, and the list of the countries it prepares
// war against, which scripted events fill and the ministers read.
#pragma once

#include "ai/AIAgent.h"
#include "military/UnitList.h"

#include <vector>

class CAIKing : public CAIAgent {
public:
    explicit CAIKing(CVQAI* country);
    ~CAIKing() override;

    CAIKing* GetKing() override { return this; }
    bool IsKing() const override { return true; }
    const char* TypeName() const override { return "King"; }

    float GetMoney() const override { return m_money; }
    void AddMoney(float amount) override { m_money += amount; }
    void SpendMoney(float amount) override { m_money -= amount; }
    float GetManpower() const override { return m_manpower; }
    void AddManpower(float amount) override { m_manpower += amount; }
    void SpendManpower(float amount) override { m_manpower -= amount; }

    CVQUnitList* GetArmyList() override { return &m_armies; }
    CVQUnitList* GetFleetList() override { return &m_fleets; }
    CVQUnitList* GetAirList() override { return &m_airUnits; }
    // A unit being deleted is refused.
    bool ReceiveArmy(CVQUnit* unit) override;
    bool ReceiveFleet(CVQUnit* unit) override;
    bool ReceiveAir(CVQUnit* unit) override;
    void ReleaseArmy(CVQUnit* unit) override { m_armies.Remove(unit); }
    void ReleaseFleet(CVQUnit* unit) override { m_fleets.Remove(unit); }
    void ReleaseAir(CVQUnit* unit) override { m_airUnits.Remove(unit); }

    // Offers every unit of the list to the king by its kind, units in transit passed over; stops
    // at the first refusal or once the king is inactive. True when every offer was taken.
    static bool ReclaimUnits(CAIKing* king, const CList<CVQUnit*>* units);

    // Country 0 is never a target. A country already listed gets the new weight.
    void SetWarPreparation(int countryId, float weight);
    void RemoveWarPreparation(int countryId);
    bool IsWarPreparationTarget(int countryId) const;
    // -1 when the country is not listed.
    float GetWarPreparationWeight(int countryId) const;

private:
    struct SWarPreparation {
        int country;
        float weight;
    };
    std::vector<SWarPreparation> m_warPreparation;  // in the order the targets were added
    float m_money = 0.0f;
    float m_manpower = 0.0f;
    CVQUnitList m_armies;
    CVQUnitList m_fleets;
    CVQUnitList m_airUnits;
};
