// CAINavalASWPlan: guards one threatened sea area against submarines with the fleets the
// admiral hands it. Its fleets hunt on an anti-submarine mission, answer the own convoys'
// losses near the area and call the admiral's fleets to their battles; the plan moves to a more
// threatened area and gives up when its fleets must go home, at peace, or when no area is
// threatened any more.
#pragma once

#include "ai/AIPlan.h"
#include "military/UnitList.h"

class CAIAdmiral;

class CAINavalASWPlan : public CAIMilitaryPlan {
public:
    explicit CAINavalASWPlan(CAIKing* king) : CAIMilitaryPlan(king) {}
    ~CAINavalASWPlan() override;

    void NotifyTick(int argument) override;
    void OnFleetCombatStarted(CVQUnit* unit) override;
    void OnConvoyLosses(CVQCountry* country, CProvince* province) override;
    // Offers the fleets back to the owner, then leaves notifications 16 and 36.
    void Stop() override;
    void Start() override;
    CVQUnitList* GetFleetList() override { return &m_fleets; }
    // Takes every fleet and puts it on the area's anti-submarine mission.
    bool ReceiveFleet(CVQUnit* unit) override;
    void ReleaseFleet(CVQUnit* unit) override { m_fleets.Remove(unit); }
    int GetPlanType() const override { return kPlanNavalASW; }

    void SetTarget(CProvince* province) { m_target = province; }

private:
    // A saved game's "aistate" block writes and restores the plan.
    friend class CAdmiralSavedState;
    CAIAdmiral* GetAdmiral() const;
    CVQUnitList m_fleets;
};
