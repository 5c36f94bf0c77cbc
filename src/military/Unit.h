// The military forces as the host servers see them: units (armies, fleets, air units) with
// their divisions, missions, paths and battles; leaders; convoys. Each is found by its identity. Only the facts and the least behaviour the servers rely
// on are here; the forces' own rules (supply, combat values, the hourly step's details) come with
// the military subsystem.
#pragma once

#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/List.h"
#include "core/VQObj.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CProvince;
class CVQCombat;
class CVQCountry;
class CVQEvent;
class CVQLeader;

// Unit kinds.
constexpr int kUnitAir = 1;
constexpr int kUnitLand = 2;
constexpr int kUnitNaval = 4;

// Division types the servers test.
constexpr int kDivisionGarrison = 9;
constexpr int kDivisionTransport = 30;

// Mission types the servers test.
enum EMissionType : int {
    kMissionNone = 0,
    kMissionRebase = 2,
    kMissionSupportAttack = 4,
    kMissionArtillery = 8,
    kMissionAirSuperiority = 9,
    kMissionStrategic = 12,
    kMissionIndustrial = 13,
    kMissionLogistical = 14,
    kMissionRunwayCratering = 15,
    kMissionInstallation = 16,
    kMissionNavalStrike = 17,
    kMissionPortStrike = 18,
    kMissionConvoyAirRaid = 19,
    kMissionNuclear = 22,
    kMissionConvoyRaid = 23,
    kMissionAmphibious = 26,
    kMissionSeaTransport = 27,
    kMissionNavalPatrol = 29,
    kMissionNavalPortStrike = 30,
    kMissionNavalAirBaseStrike = 31,
};

class CDivision : public CVQObj, public CVQDynamicObject {
public:
    CDivision(int type, const char* name) : CVQObj(name), m_type(type) {}
    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }

    // The attached brigade's type; 51 when none.
    int GetBrigadeType() const { return m_brigadeType; }

    int m_type = 0;
    int m_brigadeType = 51;
    int m_location = 0;         // cleared when the division leaves its unit
    float m_navalSearch = 0.0f;  // an air division's naval-search value
    float m_sighting = 0.0f;     // a ship division's sighting value
    bool m_missile = false;
    bool m_outOfStock = false;  // short of supplies or fuel
    bool m_outOfFuel = false;
};

class CMission {
public:
    // Expired when it has an end date that is past.
    bool IsExpired() const;
    // Whether the mission acts at the current hour.
    bool IsActiveNow() const { return m_activeNow; }
    // One step of the mission; counted until the mission rules exist.
    void RunAirMission() { ++m_steps; }
    void RunLandMission() { ++m_steps; }

    int m_type = kMissionNone;
    int m_target = 0;    // target province
    int m_location = 0;  // mission location
    CGameDate m_start;
    CGameDate m_end;  // cleared: no end
    bool m_night = false;
    bool m_day = true;
    bool m_activeNow = true;
    int m_steps = 0;
};

class CVQUnit : public CVQObj, public CVQDynamicObject {
public:
    CVQUnit(int kind, int owner);
    ~CVQUnit() override;

    // The unit's own handling of what the servers publish: 52 step, 53 dates, 54 cancel,
    // 57 path, 64 rename; a unit with the deleted mark ignores every event.
    int HandleEvent(CVQEvent* event) override;

    bool IsArmy() const { return m_kind == kUnitLand; }
    bool IsFleet() const { return m_kind == kUnitNaval; }
    bool IsAir() const { return m_kind == kUnitAir; }

    // Puts the unit into the province's unit list (0: carried, in none).
    void SetLocation(int province);
    int GetLocation() const { return m_location; }

    bool IsMoving() const { return !m_path.empty(); }
    // The unit has a path and the current game hour has reached the start of its next step.
    bool IsStepDue() const;
    int GetNextPathProvince() const { return m_path.empty() ? 0 : m_path.front(); }
    int GetDestination() const { return m_path.empty() ? m_location : m_path.back(); }
    void SetPendingMoveEvent(CVQEvent* event) { m_pendingMove = event; }
    CVQEvent* GetPendingMoveEvent() const { return m_pendingMove; }

    int GetDivisionCount() const { return static_cast<int>(m_divisions.size()); }
    CDivision* AddDivision(int type, const char* name);
    // Takes the division out of the unit; the caller owns it.
    std::unique_ptr<CDivision> TakeDivision(const CDivision* division);
    bool AllDivisionsAreMissiles() const;
    bool HasGarrisonDivision() const;
    bool HasDivisionOutOfStock() const;
    bool HasDivisionOutOfFuel() const;
    // Movement speed in the province; the terrain and weather effects come with the unit rules.
    float GetSpeedInProvince(int) const { return m_speed; }
    float GetSupplyStockRatio() const { return m_supplyRatio; }

    bool IsInCombat() const { return !m_battles.IsEmpty(); }
    bool IsAttackerInCombat() const;
    bool IsAttackerInBombardment() const;
    bool HasBattleIn(int province) const;

    // True when the unit may order a move to the province.
    bool CanMoveTo(int province) const;
    // True when the unit may stand in the province (not an enemy's or a closed one).
    bool MayEnterProvince(int province) const;
    bool IsEnemyArmyInProvince(int province) const;
    bool CanEngage(const CVQUnit* other) const;
    bool IsHostileTo(const CVQUnit* other) const;
    bool IsBombingProvince(int province) const;
    bool IsAtBaseAndIdle() const { return m_idle && m_location == m_base; }
    // The province the unit retreats to; 0 when none.
    int GetRetreatProvince() const { return m_retreatProvince; }
    // Runs a kill-division event for every division at once on every peer, credited to the
    // country, and answers the unit-delete event for the caller to queue.
    std::unique_ptr<CVQEvent> KillAllDivisions(int creditedCountry);
    // The unit's hourly step on the host: arrival checks where it stands and, for a moving army,
    // on an enemy-held province ahead; an overdue retreat is planned again, an overdue move
    // whose step event is gone is stopped.
    void HourlyStep();
    void RaidConvoy() { ++m_convoyRaids; }
    void RefreshCounterPosition() { ++m_counterRefreshes; }
    // The unit of a dynamic identity, or null.
    static CVQUnit* Find(const CVQID& id);

    int m_kind;
    int m_owner;
    int m_controller = kNoController;  // the controlling country when another holds control
    std::vector<std::unique_ptr<CDivision>> m_divisions;
    std::vector<int> m_path;
    CGameDate m_stepStart;
    CGameDate m_movetime;
    bool m_retreating = false;
    bool m_exiled = false;
    bool m_deleted = false;
    int m_retreatTarget = 0;
    int m_retreatDelay = 0;
    int m_retreatProvince = 0;
    CList<CVQCombat*> m_battles;
    CList<CVQCombat*> m_bombardments;
    CGameDate m_lastBattle;
    CGameDate m_lastStrike;
    int m_aiAgent = 0;
    CVQUnit* m_carrier = nullptr;  // an army's transport fleet, an air unit's carrier
    std::vector<CVQUnit*> m_carried;
    std::unique_ptr<CMission> m_mission;
    int m_base = 0;
    bool m_idle = false;
    float m_supplyRatio = 1.0f;
    float m_speed = 0.0f;
    CVQLeader* m_leader = nullptr;
    int m_convoyRaids = 0;
    int m_counterRefreshes = 0;
    int m_retreatNowCount = 0;  // 51 received
    int m_patrol = 0;

    static constexpr int kNoController = -1;

protected:
    void EnterProvince(int province, const CVQID& carrier);

private:
    int m_location = 0;
    CVQEvent* m_pendingMove = nullptr;  // owned by the scheduler
};

class CVQAirUnit : public CVQUnit {
public:
    explicit CVQAirUnit(int owner) : CVQUnit(kUnitAir, owner) {}
    CVQUnit* GetCarrier() const { return m_carrier; }
};

class CVQLandUnit : public CVQUnit {
public:
    explicit CVQLandUnit(int owner) : CVQUnit(kUnitLand, owner) {}
};

class CVQNavalUnit : public CVQUnit {
public:
    explicit CVQNavalUnit(int owner) : CVQUnit(kUnitNaval, owner) {}
    // Transport divisions minus the divisions of the units it carries.
    int GetFreeTransportRoom() const;
    // Whether the fleet may put its army ashore in the province (a neighbour of its location).
    bool CanUnloadAt(int province) const;
};

// Makes a unit of the kind (1 air, 2 land, 4 naval).
std::unique_ptr<CVQUnit> MakeUnit(int kind, int owner);

// A selection of units; Clear deselects them and empties the list.
class CVQSelectedUnitList : public CList<CVQUnit*> {
public:
    void Clear() override { RemoveAll(); }
};

class CVQLeader : public CIdentity {
public:
    int m_kind = 0;  // 0 land, 1 naval, 2 air
    int m_rank = 0;
    int m_countryId = 0;
    CVQCountry* m_country = nullptr;
    int m_province = 0;  // 0 when none
    bool m_dead = false;
    bool m_changed = false;
    std::string m_name;
    // The table's fields of a leader.
    std::array<int, 4> m_rankYears{};  // the four promotion years
    int m_maxSkill = 0;
    int m_traits = 0;
    int m_skill = 0;  // 0 .. 10
    int m_experience = 0;
    int m_loyalty = 0;
    int m_category = 0;  // 0 general, 1 admiral, 2 commander
    std::string m_picture;
    int m_startYear = 0;
    int m_endYear = 0;

    // The experience a leader of the skill has at least.
    static int ExperienceThreshold(int skill);
};

// Every leader of the session, owned here; countries and units only refer to them.
extern std::vector<std::unique_ptr<CVQLeader>> g_leaders;

class CConvoy : public CVQObj, public CVQDynamicObject {
public:
    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
    // A path of two or more provinces with transports on it. The tests of the end ports' control
    // and of the sea provinces' safety come with the convoy rules.
    bool IsOperational() const;
    // A supply convoy, or one whose start province lies in the area of its country's capital.
    bool ShipsFromHome() const;
    // The game day (total days) the country last detected the convoy; kNeverDetected when never.
    int GetLastDetectedDay(int country) const;

    static constexpr int kNeverDetected = -1000000;

    int m_owner = 0;
    int m_start = 0;
    int m_end = 0;
    int m_transports = 0;
    int m_escorts = 0;
    bool m_supply = false;  // supplies; otherwise a resource convoy
    std::vector<int> m_path;
    std::map<int, int> m_lastDetectedDay;  // by country id
};

// Merges each empty unit of the country in the province into the largest unit of the same kind
// there, or disbands it. A call while it runs already returns at once.
void CleanUpEmptyUnits(CVQCountry* country, int province);
