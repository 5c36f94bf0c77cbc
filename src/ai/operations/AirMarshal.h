// CAIAirMarshal: the minister that runs every air unit of a computer-run country. It keeps the
// desired air order of battle, finds each held unit the best air plan over every usable base and
// target, re-examines the planned units, and keeps what the air-target scores read: per-province
// modifiers fed by timed requests, the front marks, and the wished airborne assaults.
#pragma once

#include "ai/AIAgent.h"
#include "ai/operations/AirOOB.h"
#include "ai/operations/MissionModifierRequest.h"
#include "core/GameDate.h"
#include "military/UnitList.h"

#include <memory>
#include <vector>

class CAIAirPlan;
class CAIAirAssultPlan;
class CAIAirProvinceTargetPlan;
class CAirBase;

// An airborne assault the AI wants: the target, when, and the plan that took it on.
struct CParadropWish {
    int province = 0;
    CGameDate wished;
    CGameDate scheduled;  // zero until a plan takes the wish
    CAIAirAssultPlan* plan = nullptr;
  };

class CAIAirMarshal : public CAIMinister {
public:
    friend class CAirMarshalSavedState;

    enum class EModifierList { AirSuperiority, NavalStrike };

    struct SModifier {
        float factor = 1.0f;
        float addend = 0.0f;
    };

    explicit CAIAirMarshal(CAIKing* king);
    ~CAIAirMarshal() override;

    const char* TypeName() const override { return "AirMarshal"; }
    void Start() override;
    void Stop() override;
    void NotifyTick(int argument) override;
    CVQUnitList* GetAirList() override { return &m_airUnits; }
    bool ReceiveAir(CVQUnit* unit) override;
    void ReleaseAir(CVQUnit* unit) override { m_airUnits.Remove(unit); }

    // Makes the planner when there is none, then lets it rebuild when something changed.
    void UpdateAirOOB();
    const CAirOOBPlanner* GetPlanner() const { return m_planner.get(); }

    // ---- Airborne assaults wished.
    void AddParadropWish(int province, const CGameDate& date);
    void RemoveParadropWish(int province);
    // The first wish no plan has taken; null when none.
    CParadropWish* FindFreeParadropWish();
    const std::vector<std::unique_ptr<CParadropWish>>& GetParadropWishes() const { return m_wishes; }

    // ---- What the air-target scores read; off the map: neutral.
    SModifier GetModifier(EModifierList list, int province) const;
    bool HasFrontMark(int province) const;
    // Takes ownership; when the list then holds more than 20, the oldest is removed and deleted,
    // its province's modifier reset to factor 1, addend 0 when its start day is today or earlier.
    void AppendModifierRequest(EModifierList list, SMissionModifierRequest* request);
    const std::vector<std::unique_ptr<SMissionModifierRequest>>& GetRequests(EModifierList list) const {
        return list == EModifierList::AirSuperiority ? m_airSuperiorityRequests : m_navalStrikeRequests;
    }
    // Marks the fronts' air-support provinces, then applies and expires the timed requests.
    void UpdateMissionModifiers();

    // ---- Where and what the air units fly.
    void UpdateThreatenedBases();
    // The air base threat rules for one base of the country.
    bool IsBaseThreatened(const CAirBase& base) const;
    // Whether this marshal found the base in the province threatened at its last tick.
    bool IsThreatenedHere(int province) const;
    // Whether the marshal of the base's controller found it threatened; false for a base no
    // computer-run country holds.
    static bool IsBaseMarkedThreatened(const CAirBase& base);
    // The best plan for the unit of the task force over every usable base; null when none. The
    // caller owns the answer.
    CAIAirPlan* FindOptimalPlan(CActualAirTaskForce& taskForce);
    CAIAirProvinceTargetPlan* FindBestTargetPlan(CActualAirTaskForce& taskForce);
    CAIAirPlan* FindBestBasePlan(CActualAirTaskForce& taskForce);
    // The air bases of the country's alliance members (or its own alone) that are not threatened,
    // members in alliance order.
    std::vector<CAirBase*> GetUsableBases() const;
    // The hours between two re-examinations of a planned unit.
    static int ReexaminationPeriod(const CVQUnit& unit);

    bool IsFirstTick() const { return m_firstTick; }
    // A loaded game's marshal that had ticked before goes on without its first, quiet tick.
    void SkipFirstTick() { m_firstTick = false; }

    // Two steps of the tick: plans for the held units, then better plans for the planned ones.
    void DeployHeldUnits();
    void ReexaminePlannedUnits();

private:
    std::vector<SModifier>& Table(EModifierList list) {
        return list == EModifierList::AirSuperiority ? m_airSuperiority : m_navalStrike;
    }
    std::vector<std::unique_ptr<SMissionModifierRequest>>& Requests(EModifierList list) {
        return list == EModifierList::AirSuperiority ? m_airSuperiorityRequests : m_navalStrikeRequests;
    }
    void ResetTable(EModifierList list);
    void ResetModifier(EModifierList list, int province);
    void ApplyRequests(EModifierList list);
    void StartPlan(CVQUnit& unit, CAIAirPlan* plan);
    void DropPrecalculatedPlans();
    // The re-examination over the country's air units, in unit-list order.
    void ReexamineAirUnits(const std::vector<CVQUnit*>& airUnits);

    std::vector<SModifier> m_navalStrike;
    std::vector<SModifier> m_airSuperiority;
    CVQUnitList m_airUnits;
    std::unique_ptr<CAirOOBPlanner> m_planner;
    bool m_firstTick = true;
    std::vector<uint8_t> m_frontMarks;
    std::vector<int> m_frontMarked;  // the provinces m_frontMarks holds set
    std::vector<uint8_t> m_evaluated;
    std::vector<CVQUnit*> m_tickAirUnits;  // the country's air units as the tick found them
    bool m_tickAirUnitsKnown = false;
    uint32_t m_tickUnitListChanges = 0;  // the unit list's change count when they were found
    std::vector<uint8_t> m_mayEnter;  // a plan search's answers, by province; derived, never saved
    std::vector<uint8_t> m_threatened;  // by province: the country's threatened air bases
    std::vector<int> m_threatenedMarked;  // the provinces m_threatened holds set
    std::vector<std::unique_ptr<CParadropWish>> m_wishes;
    std::vector<std::unique_ptr<SMissionModifierRequest>> m_navalStrikeRequests;
    std::vector<std::unique_ptr<SMissionModifierRequest>> m_airSuperiorityRequests;
};
