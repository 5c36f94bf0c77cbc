// Battles and bombardments as the host servers see them: the battle's kind, province, two sides
// and rounds, the joining and leaving of units, and the validity test. Rounds, losses and
// retreats are the battle engine's (the combat subsystem) and are not here yet.
#pragma once

#include "combat/CombatList.h"
#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/List.h"
#include "core/Random.h"
#include "core/VQObj.h"

class CVQUnit;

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

// The bombardment group: 4, 5, 6, 9, 10 and 11.
constexpr bool IsBombardmentGroup(int type) { return (type >= 4 && type <= 6) || (type >= 9 && type <= 11); }
// What a unit keeps in its bombardment list rather than its battle list.
constexpr bool IsBombardmentKind(int type) { return type >= 4 && type <= 11; }

// One side of a battle: its units and its country (the first unit's owner).
class CVQCombatant {
public:
    CList<CVQUnit*>& GetUnits() { return m_units; }
    const CList<CVQUnit*>& GetUnits() const { return m_units; }
    bool Holds(const CVQUnit* unit) const;
    bool HoldsCountry(int country) const;
    bool IsEmpty() const;
    // The side's country: that of its first unit, or -1 when it has none.
    int GetCountry() const;
    // Posts the retreat of the unit toward the province (43) to the battle when the battle's
    // round allows leaving.
    void RequestRetreat(CVQUnit* unit, int province);

    class CVQCombat* m_battle = nullptr;
    bool m_attacking = false;
    float m_losses[32] = {};  // the side's loss record
    float m_fireFactor = 1.0f;
    int m_retreatRequests = 0;

private:
    CList<CVQUnit*> m_units;
};

class CVQCombat : public CVQObj, public CVQDynamicObject {
public:
    CVQCombat(int type, const CVQID& id, int province);
    ~CVQCombat() override;

    // 34 a unit joins (side byte 1: attackers), 38 a unit leaves, 41 the battle starts.
    int HandleEvent(CVQEvent* event) override;

    int GetType() const { return m_type; }
    int GetProvince() const { return m_province; }
    CVQCombatant& GetAttackers() { return m_attackers; }
    CVQCombatant& GetDefenders() { return m_defenders; }
    const CVQCombatant& GetAttackers() const { return m_attackers; }
    const CVQCombatant& GetDefenders() const { return m_defenders; }
    bool IsBombardment() const { return IsBombardmentKind(m_type); }
    // Air attacks on the ground: the bombardment kinds 4-6 and 9-11.
    bool IsAirAttack() const { return IsBombardmentGroup(m_type); }
    // The round from which a unit may leave the battle.
    bool MayLeave() const { return m_round >= m_minRoundForLeaving; }

    // Joins the unit to the fitting side (the side of its owner's friends against their enemies).
    bool CanUnitJoin(CVQUnit* unit);
    void JoinAsAttacker(CVQUnit* unit);
    void JoinAsDefender(CVQUnit* unit);
    bool HasBothSides() const;
    // Ends the battle: its end event (42) reaches the combat server, which deletes it.
    void DecideWinner();
    // The unit is being deleted: the battle drops it without events.
    void ForgetUnit(CVQUnit* unit);
    // Takes the unit off the side (attackers when the flag is set) without events, as a fleet
    // changing province or an army going aboard does; the unit's own list forgets the battle
    // once it is on neither side.
    void RemoveUnit(CVQUnit* unit, bool attacker);

    static CVQCombat* Find(const CVQID& id);

    int m_round = 0;
    int m_minRoundForLeaving = 0;
    int m_combatEvent = -1;  // the round's combat event, 0-6; -1 none
    CGameDate m_combatEventUntil;
    CGameDate m_startDate;  // the combat event holds up to and including this hour
    CRandomGenerator m_random;  // the battle's own draws; the battle engine seeds it
    bool m_convoyBattle = false;
    bool m_started = false;
    bool m_winnerDecided = false;
    // When set, a removal (38) leaves the unit in place: a battle engine that takes the unit out
    // later, and the bound on the servers' walks over the unit's battles.
    bool m_deferRemovals = false;

private:
    void AddUnit(CVQUnit* unit, bool attacker);
    void RemoveUnit(CVQUnit* unit);

    int m_type;
    int m_province;
    CVQCombatant m_attackers;
    CVQCombatant m_defenders;
};
