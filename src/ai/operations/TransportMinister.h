// CAITransportMinister: the king's plan that carries armies by sea and runs seaborne invasions.
// The king hands it armies marked with a transport target (and, for an invasion, a staging
// province) and fleets with transport ships; every two or four hours its tock gathers, embarks,
// carries and lands them (TransportTock.cpp).
#pragma once

#include "ai/AIPlan.h"
#include "military/UnitList.h"

#include <vector>

class CDivision;
class CProvince;

// A province where fleets and waiting armies meet: a sea zone, or the port of a fleet in port.
struct CTransportStop {
    int province = 0;
    int transports = 0;
    int divisionsWaiting = 0;
};

// A staging province in use and what stands there for its invasion.
struct CStagingProv {
    int province = 0;
    int divisionsPresent = 0;
    int divisionsAssigned = 0;
    int transportsPresent = 0;
    int transportsPresentOrComing = 0;
    int target = 0;
    CVQUnit* escort = nullptr;

    // Enough of the assigned divisions stand in the port to sail: all of them, or more than
    // nine in ten and one.
    bool IsGathered() const {
        return divisionsPresent == divisionsAssigned ||
               static_cast<float>(divisionsPresent) > 0.9f * static_cast<float>(divisionsAssigned) + 1.0f;
    }
};

// An army of one invasion with its loading priority (lowest first).
struct PrioUnit {
    float priority = 0.0f;
    CVQUnit* army = nullptr;
};

class CAITransportMinister : public CAIPlan {
public:
    explicit CAITransportMinister(CAIKing* king) : CAIPlan(king) {}
    ~CAITransportMinister() override;

    void NotifyTick(int argument) override;
    void OnArmyEntered(CVQUnit* army) override;
    void OnFleetEntered(CVQUnit* fleet) override;
    // Hands the escort fleets back to the king and forgets the tock's stops and staging entries.
    void Stop() override;
    void Start() override;
    CVQUnitList* GetArmyList() override { return &m_armies; }
    bool ReceiveArmy(CVQUnit* unit) override;
    // Forgets the army's transport target, staging province and invasion mark.
    void ReleaseArmy(CVQUnit* unit) override;
    CVQUnitList* GetFleetList() override { return &m_fleets; }
    // Keeps the transports and one escort for every two of them; the other ships form a new fleet.
    bool ReceiveFleet(CVQUnit* unit) override;
    void ReleaseFleet(CVQUnit* unit) override;
    void OnPeonFinished(CAIAgent*) override {}
    void OnPeonCancelled(CAIAgent*) override {}
    int GetPlanType() const override { return kPlanTransport; }
    bool IsMilitary() const override { return true; }
    bool IsTransportMinister() const override { return true; }

    // ---- Operations of the tock and of the king.
    // The first sea neighbour of a land province that lies in a sea area; 0 when none.
    static int FindAdjacentSeaZone(int province);
    // The army's staging province until it stands there, then its transport target.
    static int GetNextStop(const CVQUnit& army);
    // Gives the army its transport target, staging province (0 for none) and invasion mark. They are
    // saved with the army, so every machine sets them through an event, run here at once.
    static void MarkArmy(CVQUnit* army, int target, int staging, bool invasion);
    CTransportStop* FindTransportStop(int province);
    int GetStopTransports(int province) const;
    bool ShouldReturnToBase(CVQUnit* fleet);
    bool InStagingProv(const CVQUnit& fleet) const;
    bool IsArmyComingAboard(const CVQUnit& fleet) const;
    static bool HasMovingArmyAboard(const CVQUnit& fleet);
    static bool NeedsRepair(const CVQUnit& fleet);
    void MergeFleetsAt(CVQUnit* fleet);
    int FindHomePort(const CVQUnit& fleet) const;
    int FindTransportFleetLocation() const;
    bool HasEnemyArmy(int province) const;
    // 3 without moving while an army aboard still moves; otherwise the naval move's result, the
    // armies aboard handed to the king when the fleet cannot go.
    int MoveFleetTo(CVQUnit* fleet, int province);
    CVQUnit* CreateFleet(int province);
    // Moves n transports and their share of the escorts into a new fleet held here.
    CVQUnit* SplitFleet(CVQUnit* fleet, int transports);
    CVQUnit* CreateArmy(int province, int originalOwner);
    void AddDivisionsTo(CVQUnit* unit, const std::vector<CDivision*>& divisions);

    // The periodic work and the launch of one invasion.
    void Tock();
    void LaunchInvasion(CStagingProv& staging);

    const std::vector<CTransportStop>& GetStops() const { return m_stops; }
    const std::vector<CStagingProv>& GetStagingProvinces() const { return m_staging; }
    bool IsStagingProvince(int province) const;
    CVQUnitList& GetEscortList() { return m_escorts; }
    const std::vector<int>& GetContestedLandings() const { return m_contested; }

private:
    // A saved game's "aistate" block writes and restores the minister's lists.
    friend class CTransportSavedState;
    bool UnderHumanControl() const;
    bool UnderForeignControl() const;
    void HandToKing(CVQUnit* army);
    void AddStopTransports(int province, int transports);
    // The steps of the tock, in order.
    bool OpenTock();
    void CheckFleetRoutes();
    void CountStagingArmies();
    void AttachEscorts();
    void DecideStaging();
    void ReportFleets();
    void RunArmies();
    void ServeStops();
    void EmbarkArmies();
    void SendIdleFleetsHome();
    // The province nearest the army, in its area or one beside it, whose sea reaches the sea zone.
    int FindEmbarkation(const CVQUnit& army, int sea) const;
    // Up to count beach provinces of the target's area, the target and its neighbours first.
    std::vector<int> ChooseLandings(int target, int staging, int count) const;

    std::vector<CTransportStop> m_stops;
    std::vector<CStagingProv> m_staging;
    CVQUnitList m_armies, m_fleets, m_escorts;
    std::vector<int> m_contested;
};
