// CFront: one stretch of land border where a computer-run country faces an enemy, a plan of its
// king that owns the front's provinces, holds the land units on the line and weighs every attack
// and withdrawal with the odds below. CFrontProvince is one province of the line, or one
// enemy-held province beside it. The king's front strategy makes, merges and dissolves fronts.
#pragma once

#include "ai/AIPlan.h"
#include "core/Identity.h"
#include "core/List.h"
#include "military/UnitList.h"

#include <memory>
#include <string>
#include <vector>

class CVQLeader;
class CVQOwnerArea;
struct QAVFrontPrefs;

// Side flags of the strength sums: the divisions' defensive or offensive values.
constexpr int kFrontSideDefence = 0;
constexpr int kFrontSideAttack = 1;

class CFrontProvince {
public:
    explicit CFrontProvince(int provinceId) : province(provinceId) {}
    CFrontProvince(const CFrontProvince&) = delete;
    CFrontProvince& operator=(const CFrontProvince&) = delete;

    // Every number and flag back to zero and the three unit lists emptied; the province stays.
    void Reset();
    // The defenders' value against the current attackers: direction and encirclement factors,
    // over-command and stacking cuts.
    float GetDefenderStrength(int side) const;
    // The attackers' value into the province, each crossing the river it comes over.
    float GetAttackerStrength(int side) const;
    // The largest leader command limit among the defenders, times the HQ factor in HQ range.
    int GetCommandCapacity() const;
    // While held, the defenders' sums and the province's direction facts are worked out once and
    // reused: for an enemy province while the front plans its attacks, when neither the enemy
    // units nor the map change and only the attackers come and go.
    void HoldDefence(bool hold);

    int province;
    int assignedDivisions = 0;
    int standingDivisions = 0;
    int friendlyNeighbours = 0;
    float ownStrength = 0.0f;
    int sortKey = 0;
    float threat = 0.0f;
    int adjacentEnemyDivisions = 0;
    float defensibility = 0.0f;
    float threatPerDefence = 0.0f;
    float value = 0.0f;
    bool exposed = false;
    bool nearExposed = false;
    CList<CVQUnit*> defenders;
    CList<CFrontProvince*> neighbours;  // records of the same front, not owned
    int donorDepth = 0;
    CList<CVQUnit*> attackers;
    bool attackSatisfied = false;
    bool adjacentToOtherFront = false;
    bool noEnemyInfrastructure = false;

private:
    // What the defender strength sums over the defenders, in their order, for one side flag.
    struct SDefence {
        int hqFactor = 1;
        int divisions = 0;
        int command = 0;
        int fighting = 0;
        float value = 0.0f;
    };
    SDefence SumDefence(int side) const;
    bool m_holdDefence = false;
    mutable bool m_heldPlace = false;  // the island and encirclement facts below are known
    mutable bool m_island = false;
    mutable bool m_pocket = false;
    mutable bool m_heldSide[2] = {false, false};
    mutable SDefence m_held[2];
};

// The value of the units after the stacking cut: S fighting divisions stand on a triangle of
// n rows (n (n + 1) / 2 = S); beyond value 94 rows each division counts g / S. No cut while the
// rules value is 0 or below.
float ApplyStackingCut(float value, int fightingDivisions);
// The value after the over-command cut: what exceeds hqFactor x commandLimit divisions loses
// three quarters of its share.
float ApplyOverCommandCut(float value, int divisions, int hqFactor, int commandLimit);
// The command limit of the unit's leader, or of its default leader when it has none.
int LeaderCommandLimit(const CVQUnit& unit);
// The side-flagged value of the unit (its divisions, leader and country factors).
float UnitValue(const CVQUnit& unit, int side, bool organisationCurve, int province, bool crossing);
// The same straight over the divisions, without the leader and country factors.
float SumDivisionValues(const CVQUnit& unit, int side, bool organisationCurve, int province, bool crossing);
// A tutorial that wants the computer players to hold still is running.
bool IsPassiveTutorial();
// An add-destination order of the unit to the province for the unit server (58), the path
// replaced or extended; every machine sees the move it makes.
std::unique_ptr<class CVQEvent> MakeMoveOrder(const CVQUnit& unit, int province, bool replace);
// Land fort's current level and the terrain bonus of the province.
float ProvinceDefensibility(const CProvince& province);
// The province's infrastructure building is above 0.1.
bool HasInfrastructure(const CProvince& province);

class CFront : public CAIPlan {
public:
    explicit CFront(CAIKing* king);
    ~CFront() override;

    void NotifyTick(int argument) override;
    void Stop() override;
    void Start() override;
    CVQUnitList* GetArmyList() override { return &m_armies; }
    // Refuses garrison armies and units with a locked division; cancels the taken unit's mission.
    bool ReceiveArmy(CVQUnit* unit) override;
    void ReleaseArmy(CVQUnit* unit) override;
    CVQUnitList* GetAirList() override { return &m_airUnits; }
    bool ReceiveAir(CVQUnit* unit) override;
    void ReleaseAir(CVQUnit* unit) override { m_airUnits.Remove(unit); }
    int GetPlanType() const override { return kPlanDefend; }
    bool IsMilitary() const override { return true; }
    bool IsFront() const override { return true; }

    // The front's tick; the hours until the next one.
    virtual int RunTick();

    // ---- The line.
    // Appends a record for the province and points the province at this front.
    CFrontProvince* AddProvince(int provinceId);
    // Takes the province's record out and clears its front pointer; false when not on the front.
    bool RemoveProvince(int provinceId);
    CFrontProvince* FindProvince(int provinceId) const;
    CList<CFrontProvince*>& GetProvinces() { return m_provinces; }
    const CList<CFrontProvince*>& GetProvinces() const { return m_provinces; }
    CList<CFrontProvince*>& GetEnemyRecords() { return m_enemyRecords; }
    CVQOwnerArea* GetFirstArea() const;
    // The province names joined by "-"; empty without provinces.
    std::string GetName() const;
    // Absorbs the other front of the same country: its provinces, reserve, units; the other
    // stops and goes to its owner (or is killed without one).
    void Merge(CFront* other);
    // The country the front faces most often across its borders; 0 when none.
    int FindMainEnemy() const;
    bool BordersEnemy(int provinceId) const;
    bool HasEnemyArmyIn(int provinceId) const;
    // A new empty army of the front's country in the province, taken by the front; its
    // controller is set when another country commands it. A null identity when none was made.
    CVQID CreateArmyIn(int provinceId, int controllingCountry);
    // Weather weight x attack / the fort- and pocket-weighted defence; 0 for no attack,
    // 1,000,000 for no defence.
    float ComputeOdds(float attack, float defence, const CProvince& province) const;
    // The front preferences of the country (the defaults when it has no record).
    const QAVFrontPrefs& GetPrefs() const;

    // ---- The tick (FrontTick.cpp).
    // Rebuilds the picture of the line, keeps the armies in shape, places and spreads units.
    void Evaluate();
    // Splits worn divisions off, merges and rebalances armies in the province; false when a
    // hostile army stands there.
    bool ManageArmiesInProvince(CFrontProvince& record);
    // Rear provinces and the reserve that gathers in them.
    void ManageReserves();
    int CountQueuedDivisionsFor(int provinceId) const;
    // The defensive value of the reinforcements queued to deploy in the province.
    float SumQueuedValue(int provinceId) const;

    // ---- Battles and attacks (FrontAttack.cpp).
    // Breaks off failing attacks, supports and withdraws threatened provinces.
    void ConductBattles();
    // Chooses targets, builds and launches attack groups, sends support, rebuilds the air-support
    // list; ticksSinceAttack restarts on a launch.
    void PlanAttacks();
    CVQUnit* PickAttacker(CFrontProvince& source, CFrontProvince& target, const std::vector<CVQUnit*>& excluded);
    // The front holds back from attacking the country (annexation, passivity, a young war).
    bool IsRestrainedAgainst(int country);
    // The provinces where the front's battles are (with reset, the list emptied first), then the
    // front's own list.
    void CollectAirSupportTargets(CList<int>& list, bool reset);
    // Fresh, badly supplied units that an offensive would help.
    std::vector<CVQUnit*> CollectOffensiveCandidates();
    // The odds an attack on the target needs this tick.
    float RequiredOdds(const CFrontProvince& target, bool outOfSupply) const;

    // ---- Counts, panic and release (FrontStrength.cpp).
    int CountDivisions() const;
    int CountDivisionsInPlace() const;
    void CountEnemyDivisions();
    int CountIdleUnitsInProvince(int provinceId) const;
    int CountIdleDivisionsInProvince(int provinceId) const;
    // The unit the front spares best; null when none qualifies.
    CVQUnit* PickUnitToRelease();
    // Asks the king for divisions when the enemy outnumbers the front by the panic ratio.
    void TestPanic();
    // Sets regroup when too many front provinces have no idle unit.
    void TestRegroup(const std::vector<CVQUnit*>& freeUnits);

    // ---- State the king and the tick read.
    bool busy = false;
    CList<CVQID> reserve;
    CList<int> airSupportProvinces;
    int ticksSinceAttack = 0;
    int panicArmed = 0;
    int enemyDivisions = 0;
    int friendlyNeighbourTotal = 0;
    float ownStrength = 0.0f;
    float enemyStrength = 0.0f;
    bool regroup = true;
    CVQOwnerArea* homeArea = nullptr;
    bool facesHuman = false;
    bool evaluatedOnce = false;
    int tickCount = 0;
    CList<int> rearProvinces;
    CList<int> enemyNextSteps;
    bool dissolving = false;

protected:
    // A saved game's "aistate" block writes and restores the front.
    friend class CFrontSavedState;
    void DeleteProvinceRecords();
    // The record of the enemy province; null when none.
    CFrontProvince* FindEnemyRecord(int provinceId) const;
    bool IsInReserve(const CVQUnit* unit) const;
    // Empties the unit lists of every record: units may be deleted before the next tick.
    void ClearRecordUnits();
    void EvaluateProvince(CFrontProvince& record);
    void EvaluateNeighbours(CFrontProvince& record);
    void ValueProvince(CFrontProvince& record, float& valueSum, float& threatSum, float& threatPerDefenceSum);
    void PlaceFreeUnits(std::vector<CVQUnit*>& freeUnits);
    void GuardCapital(const std::vector<CVQUnit*>& freeUnits, int total);
    void Distribute(std::vector<CVQUnit*>& freeUnits, int total);
    void CollectDonors(CFrontProvince& record, CList<CFrontProvince*>& donors, std::vector<CFrontProvince*>& visited,
                       int total, int mode, float share, int depth,
                       const std::vector<std::pair<int, int>>& idleDivisions);
    float WantedShare(const CFrontProvince& record, int mode, float share, bool donor) const;
    void MoveToProvince(CVQUnit* unit, CFrontProvince& from, CFrontProvince& to, std::vector<CVQUnit*>& freeUnits);

    void SupplyOffensive();
    // The attackers of the province's battles. With haltWorn, units too disorganised to go on are
    // left out and halted (our own attacks); without, every attacker counts and none is touched
    // (the enemy's attack on our province is not ours to call off).
    void CollectBattleAttackers(CFrontProvince& record, std::vector<int>* directions, bool haltWorn = true);
    std::vector<CVQUnit*> CollectSupport(CFrontProvince& record);
    float NationalLossRatio() const;
    void MarkEnemyRecords();
    std::vector<CFrontProvince*> ChooseTargets();
    static bool IsCoastal(const CProvince& province);
    // Gives the group at a source a leader who can command it, else trims it; the divisions
    // released.
    int ImproveLeadership(CFrontProvince& target, int source, CVQUnit* firstPicked, std::vector<CVQUnit*>& used,
                          std::vector<CVQUnit*>& usedHere, std::vector<const CVQLeader*>& placed,
                          std::vector<const CVQLeader*>& leadersHere, int directions);
    void LaunchAttack(CFrontProvince& target, const std::vector<CVQUnit*>& kept, std::vector<CVQUnit*>& excluded);

    // Sums of the running evaluation.
    struct SSums {
        float threatPerDefence = 0.0f, threat = 0.0f, value = 0.0f;
    } m_sums;

    CList<CFrontProvince*> m_provinces;     // owned
    CList<CFrontProvince*> m_enemyRecords;  // owned
    CVQUnitList m_armies;
    CVQUnitList m_airUnits;
};
