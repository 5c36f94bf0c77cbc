// Battles: CVQCombat, one battle in one province between an attacking and a defending side, and
// CVQCombatant, one side. A battle runs as a chain of events (41 start, one 40 round an hour, 42
// end); every machine runs the rounds with the battle's own generator, seeded alike everywhere,
// while joins, retreats and results are decided on the authoritative machine and replicated.
#pragma once

#include "combat/CombatList.h"
#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/List.h"
#include "core/Random.h"
#include "core/VQObj.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDivision;
class CPattern;
class CVQLeader;
class CVQUnit;
class CVQCombat;

// Battle kinds.
constexpr int kBattleLand = 1;
constexpr int kBattleNaval = 2;
constexpr int kBattleAir = 3;
constexpr int kBattleTactical = 4;
constexpr int kBattleSea = 5;
constexpr int kBattleStrategic = 6;
constexpr int kBattlePortStrike = 7;
constexpr int kBattleAirBaseStrike = 8;
constexpr int kBattleArtillery = 9;
constexpr int kBattleRunway = 11;

// The air-attack kinds: 4, 5, 6, 9, 10 and 11.
constexpr bool IsBombardmentGroup(int type) { return (type >= 4 && type <= 6) || (type >= 9 && type <= 11); }
// What a unit keeps in its bombardment list rather than its battle list.
constexpr bool IsBombardmentKind(int type) { return type >= 4 && type <= 11; }

// Battle-modifier kinds (0..54) that the sides list per division.
constexpr int kBattleModifierKinds = 55;
constexpr int kBMDivisionPenalty = 5;

// One side of a battle: its units, countries, leader and per-round bookkeeping.
class CVQCombatant {
public:
    CVQCombatant(CVQCombat* battle, bool attacker);
    virtual ~CVQCombatant() = default;
    CVQCombatant(const CVQCombatant&) = delete;
    CVQCombatant& operator=(const CVQCombatant&) = delete;

    // Rebuilds the modifier lists and the two fire factors of the unit's divisions.
    virtual void BuildModifiers(CVQUnit& unit, CVQCombatant& enemy);
    virtual void PrepareRound(CVQCombatant& enemy);

    CList<CVQUnit*>& GetUnits() { return m_units; }
    const CList<CVQUnit*>& GetUnits() const { return m_units; }
    // The units still on the side, in list order: walks that may change the list use this.
    std::vector<CVQID> SnapshotUnits() const;
    bool Holds(const CVQUnit* unit) const;
    bool HoldsCountry(int country) const;
    bool IsEmpty() const;
    int CountUnits() const;
    int CountDivisions() const;
    // The side's country: that of its first unit, or -1 when it has none.
    int GetCountry() const;
    CVQCombatant& GetEnemySide();

    void JoinUnit(CVQUnit* unit, bool attacker);
    void PickLeader();
    void SetLeader(const CVQLeader* leader);
    void CheckLeaderKilled(const CVQLeader* leader);
    void RequestReplacementLeader(const CVQLeader* leader);
    bool RemoveUnit(CVQUnit* unit);
    // After the unit left the side: a leader it brought (its own default leader lives inside
    // it) gives way to the best of the units that remain.
    void ReplaceLeaderOf(CVQUnit& unit);
    void DestroyUnit(CVQUnit* unit);
    void DiscardUnit(CVQUnit* unit);
    void RemoveAllUnits();
    void FinishCombat();
    void CollectCountries();

    virtual void Fire(CVQCombatant& enemy);
    void ApplyLosses();
    void FinishCrippledShips();
    // A land battle's combat-event roll for this side.
    void RollCombatEvents();

    // Retreats: requests (host), the target, the move away, the per-unit checks.
    void RequestRetreat(CVQUnit* unit, int province);
    void SetRetreatTarget(CVQUnit* unit, int province);
    void ExecuteRetreat(CVQUnit* unit);
    int FindRetreatProvince(CVQUnit& unit, int target);
    void CheckUnitRetreats();
    void BeginPursuit() {}

    // The kinds' own side operations: naval spotting and the nuclear bomb of a bombing side.
    virtual void MarkDetected(const CVQID& /*division*/, int /*side*/) {}
    virtual void MarkUndetected(const CVQID& /*division*/, int /*side*/) {}
    virtual bool HasNuclearBomb() const { return false; }
    virtual void NuclearStrike() {}

    bool IsAttacker() const { return m_attacking; }
    const CVQLeader* GetLeader() const { return m_leader; }
    // The division's owner country credited when the side has nobody to credit: the leader's.
    int GetLeaderCountry() const { return m_leaderCountry; }

    CVQCombat* m_battle = nullptr;
    bool m_attacking = false;
    int m_divisionsThisRound = 0;
    int m_commandLimit = 0;
    int m_divisionsJoined = 0;
    std::vector<int> m_countries;
    int m_retreatTarget = 0;
    bool m_leftField = false;
    bool m_surprised = false;
    float m_losses[32] = {};  // the side's loss record
    // Scales the side's attack factors; a convoy raid sets it.
    float m_fireFactor = 1.0f;
    int m_retreatRequests = 0;  // retreat requests made on this machine, refused ones included
    // A whole-side retreat asked for during a round and applied after it: the other side does not
    // retreat in the same round, as it would not once this side had left.
    bool m_sideRetreatPending = false;

protected:
    // Applies one unit's losses; true when the side was found cut off at this unit.
    void ApplyUnitLosses(CVQUnit& unit, bool& cutOff, bool& standsGround);
    void RetreatDecisions(bool cutOff, bool standsGround);
    void ExecuteSideRetreat();
    void MoveAway(CVQUnit& unit, int destination, bool cancelPath);

    const CVQLeader* m_leader = nullptr;
    int m_leaderCountry = -1;
    CList<CVQUnit*> m_units;
};

class CVQCombat : public CVQObj, public CVQDynamicObject {
public:
    CVQCombat(int type, const CVQID& id, int province);
    ~CVQCombat() override;

    // 31, 32, 34 to 43, 128, 152 and 477 (consumed); any other type is not handled.
    int HandleEvent(CVQEvent* event) override;

    virtual const char* GetTypeName() const { return "Combat"; }
    // The first round a retreat may be asked for.
    virtual int GetRulesValue() const { return 0; }
    virtual bool IsDefenderGone() const { return false; }
    virtual void Step();
    // After a round: the end date of every war between the two sides' countries becomes today.
    void MarkWarsFought();
    virtual bool CheckSides();
    virtual void DecideWinner();
    virtual void StartCombat();
    // The naval kind's spotting and statistics (35, 36, 477); nothing in the others.
    virtual void DetectDivision(const CVQID& /*division*/, int /*side*/) {}
    virtual void UndetectDivision(const CVQID& /*division*/, int /*side*/) {}
    virtual void ApplyNavalStatistics(float /*distance*/, float /*attacker*/, float /*defender*/) {}
    // Whether a round bombs the province's installations and the end reports the damage.
    virtual bool DamagesInstallations() const { return false; }

    // The battle's saved record, and the battle a saved record makes in its province: false when
    // the record is unreadable. A readable battle without both sides is dropped (true, no battle).
    class CLSList* WriteToScript() const;
    static bool ReadFromScript(class CScriptReader& reader, CVQCombat** restored = nullptr);

    int GetType() const { return m_type; }
    int GetProvince() const { return m_province; }
    int GetProvinceId() const { return m_province; }
    int GetRound() const { return m_round; }
    CVQCombatant& GetAttackers() { return *m_attackers; }
    CVQCombatant& GetDefenders() { return *m_defenders; }
    const CVQCombatant& GetAttackers() const { return *m_attackers; }
    const CVQCombatant& GetDefenders() const { return *m_defenders; }
    CVQCombatant& GetSide(bool attacker) { return attacker ? *m_attackers : *m_defenders; }
    const CVQCombatant& GetSide(bool attacker) const { return attacker ? *m_attackers : *m_defenders; }
    bool IsBombardment() const { return IsBombardmentKind(m_type); }
    bool IsAirAttack() const { return IsBombardmentGroup(m_type); }
    bool IsEnded() const { return m_ended; }
    bool IsActive() const;

    void AddUnit(CVQUnit* unit, bool attacker);
    bool CanUnitJoin(CVQUnit* unit);
    void JoinAsAttacker(CVQUnit* unit);
    void JoinAsDefender(CVQUnit* unit);
    bool HasBothSides() const;
    // Event 38: false when neither side had the unit or a naval battle keeps it.
    bool RemoveUnit(CVQUnit* unit, bool attacker);
    // The unit is being deleted: the battle drops it without events.
    void ForgetUnit(CVQUnit* unit);
    void RetreatUnit(CVQUnit* unit, int province, bool attacker);
    void HandleLeaderKilled(const CVQLeader* leader);
    void EndCombat();
    // The host's deletion of a battle it ended alone (no sides left): the end's marks that every
    // machine writes, then the end.
    void EndAtHostsWord();
    void ScheduleNextRound();
    void SendRoundNumber();
    void PrepareRound();
    void SendBattleResults();
    // A strike on a port or an air base drives the defender off: marked on every machine.
    void MarkStrikeDroveDefenderOff();
    bool CheckDecisiveResult(CVQCombatant& winner, CVQCombatant& loser);
    // The side that surprised the other: 1 attacker, 0 defender, -1 nobody.
    int RollSurprise();
    void ApplyFortressDamage();
    // A/(A+D) with A, D = max(0.001, total strength x average organisation).
    float GetStrengthRatio() const;
    // Sets the kind's modifier flag for the round.
    void MarkModifier(int kind);
    // Seeds the battle's generator for the round from the hour's random value, the identity
    // and the round: every machine draws the same.
    void SeedRound();
    // The winner once decided: 1 attacker, 0 defender, -1 draw or none yet.
    int GetWinner() const;

    static CVQCombat* Find(const CVQID& id);

    int m_round = 0;
    bool m_ended = false;
    bool m_decisive = false;
    bool m_inRound = false;
    bool m_firstRound = true;
    int m_combatEvent = -1;  // the running combat event, 0-6; -1 none
    CGameDate m_combatEventUntil;
    CGameDate m_startDate;  // the date the province made it
    CRandomGenerator m_random;  // the round's draws
    bool m_convoyBattle = false;
    bool m_hostOnly = false;  // fought on the host alone (a convoy raid): its results go to every machine
    bool m_started = false;
    bool m_winnerDecided = false;
    bool m_restored = false;  // read from a saved game: the start keeps what was read
    uint8_t m_roundModifierSeen[kBattleModifierKinds] = {};
    std::vector<CVQID> m_sunk;
    // The battle's sound program, heard near the battle's place on the map; null for none. The
    // timer thread plays it, so it leaves the player's list under the player's mutex.
    std::unique_ptr<CPattern> m_animation;

protected:
    // The kinds give their own sides.
    CVQCombat(int type, const CVQID& id, int province, std::unique_ptr<CVQCombatant> attackers,
              std::unique_ptr<CVQCombatant> defenders);
    void PostStartMessages();
    void AfterRound();
    // What the AI plan directing the unit answers when asked to call the battle off (0 none).
    int PlanCallsOff(CVQUnit* unit);

    int m_type;
    int m_province;
    std::unique_ptr<CVQCombatant> m_attackers;
    std::unique_ptr<CVQCombatant> m_defenders;
};

// Host authority: no network game, or this machine hosts it.
bool IsCombatAuthority();
