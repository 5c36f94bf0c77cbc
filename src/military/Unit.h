// The military forces as the host servers see them: units (armies, fleets, air units) with
// their divisions, missions, paths and battles; leaders; convoys. Each is found by its identity. Only the facts and the least behaviour the servers rely
// on are here; the forces' own rules (supply, combat values, the hourly step's details) come with
// the military subsystem.
#pragma once

#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/List.h"
#include "core/VQObj.h"

#include "military/CombatValues.h"
#include "military/CounterPicture.h"
#include "military/Convoy.h"
#include "military/UnitCommander.h"
#include "military/UnitList.h"
#include "military/UnitTypes.h"

#include <algorithm>
#include <cstdint>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CProvince;
class CSpriteWorld;
class CVQStatusBar;
class CVQArrow2;
class CVQCombat;
class CVQCountry;
class CVQEvent;
class CVQLeader;
class CVQUnit;
class CVQUnitList;
struct SUnitResupply;
class CVQAirUnit;
class CVQLandUnit;
class CVQNavalUnit;
class CLSList;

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
    kMissionMove = 1,  // attack or move; at the unit's own province, the order to stay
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
    kMissionShoreBombardment = 26,
    kMissionAmphibious = 27,
    kMissionSeaTransport = 28,
    kMissionNavalPatrol = 29,
    kMissionNavalPortStrike = 30,
    kMissionNavalAirBaseStrike = 31,
};

class CDivision : public CVQObj, public CVQDynamicObject {
public:
    CDivision(int type, const char* name) : CVQObj(name), m_type(type) {}
    // 64 rename, 75 activate, 263/264 load and unload a bomb, 331 losses, 332 stock losses,
    // 462 lock toggle, 476 last target; 3 for 331 and 332, 0 otherwise.
    int HandleEvent(CVQEvent* event) override;

    // On the host: sends the pending losses to every peer (331, 332) and clears them. With the
    // floor, organisation is not taken below min(organisation, 10).
    void ReportLosses(bool keepOrganisationFloor);
    // Adds the loss record of the strength lost to the loss statistics and, for a loss in
    // battle, to the side's record of the unit's weightiest battle.
    void RecordLosses(float strengthLost, int category, int enemy, bool destroyed);
    // The country credited with this division's losses; 0 when none.
    int GetEnemyCountry() const;
    // Lost divisions that this division destroyed.
    int CountVictims() const;
    // The strength returned as manpower: land divisions in supply only.
    float GetManpowerReturn(float strengthLost) const;
    // The model record of the division's type and model; null when there is none.
    const class CDivisionTemplate* GetModel() const;
    // 1 air, 2 land, 4 naval by the type; 0 for no type.
    int GetKind() const;
    // The owning country: its unit's owner, or for a division outside a unit the one set on it.
    CVQCountry* GetOwner() const;

    // ---- Models and brigades.
    // Takes the model's values plus the owner's bonus record of the division's type.
    virtual void ApplyModel(const class CDivisionTemplate& model);
    // The model and its brigade; with the detached flag the division is the brigade alone (type 31).
    virtual void ApplyModelAndBrigade(const class CDivisionTemplate& model, int brigadeType, int brigadeModel,
                                      bool detached);
    // Adds the brigade's model and the owner's brigade bonus, then records it; false when refused.
    virtual bool SetBrigade(int type, int model);
    // Takes the brigade's values off again and records no brigade.
    virtual void RemoveBrigade();
    virtual bool SetBrigadeFields(int type, int model);
    virtual bool HasNoBrigade() const { return m_brigadeType == 0; }
    virtual bool HasUnlockedBrigade() const;
    virtual int GetAttachmentLimit() const { return 1; }
    virtual int GetBrigadeType(int /*index*/) const { return m_brigadeType; }
    // The attached brigade's type; 0 when none.
    int GetBrigadeType() const { return GetBrigadeType(0); }
    virtual int GetBrigadeModel(int /*index*/) const { return m_brigadeModel; }
    virtual int GetBrigadeCount() const { return m_brigadeType != 0 ? 1 : 0; }
    virtual bool HasBrigadeOfType(int type) const { return type != 0 && m_brigadeType == type; }
    bool HasBrigade() const { return GetBrigadeType(0) != 0; }
    virtual void RemoveAttachmentValues(int /*type*/, int /*model*/) {}

    // ---- Speeds, consumption and supply.
    // The max speed, limited by the caps of an artillery, engineer, anti-tank or anti-air brigade.
    virtual float GetMaxSpeed() const { return m_maxSpeed; }
    // Consumptions clamped to 0; the stock capacity moves with the change (supplies 14 days,
    // ships 90; fuel land 7, air 14, ships 30).
    void SetSupplyConsumption(float x);
    void SetFuelConsumption(float x);
    void SetStrengthCapped(float value) { m_strength = std::min(value, m_maxStrength); }
    void ClampExperience() { m_experience = std::min(m_experience, 100.0f); }
    float GetEffectiveMaxOrganisation() const;
    float GetSupplyEfficiency(bool withHQ) const;
    float GetDailyFuelNeed() const;
    float GetDailySupplyNeed() const;
    float GetSupplyFillFactor() const;
    // The hourly organisation change; with apply the hour's supplies and oil are drawn.
    float ConsumeHourlySupplies(bool apply);
    // The same with the unit's supply efficiency given: the hour's upkeep works it out once for
    // all divisions, since drawing one division's stocks changes nothing it reads.
    float ConsumeHourlySupplies(bool apply, float unitEfficiency);
    // Refills the stocks for the hour's use from the supply source (host side, after the upkeep).
    void Resupply();
    // The same with the figures the unit's divisions share, worked out once by the unit.
    void Resupply(const SUnitResupply& shared);
    // Stock over capacity; 1 when the capacity is not above 0.001.
    float GetSupplyFillRatio() const;
    float GetOilFillRatio() const;
    // The cached production figures of one division like this one; rebuilt when dirty.
    void RefreshStats() const;
    int AddBattleModifier(float factor, int kind);
    int GetShipSizeClass() const;
    int GetEscortClass() const;
    void SetLocation(int province) { m_location = province; }

    // One round's fire at the target: shots from the attack value and the multiplier a, each
    // rolled against the target's defence times b; the damage goes to the target's pending
    // losses. Draws only from the battle's generator. The base fires nothing.
    virtual void FireAt(float a, float b, CDivision& target, bool targetDefends, CVQCombat& battle);
    // Whether a shot against the defence x gets through.
    bool RollHit(const CDivision& target, float x, class CRandomGenerator& random) const;
    // int(strength / 10) x 0.1, at least 0.1; ships 1.
    float GetStrengthFactor() const;
    // A land division with artillery bombardment.
    bool CanBombard() const { return GetKind() == kUnitLand && m_artilleryBombardment > 0.0f; }
    // A fighting-power figure; the base has none.
    virtual float GetAttackValue(bool /*attacking*/, bool /*organisationPenalty*/, int /*province*/,
                                 bool /*penaltyKind14*/) const {
        return 0.0f;
    }
    // The combat-value record of the division's kind; the base has no values.
    virtual CCombatValues GetCombatValues() const { return CCombatValues(); }
    // Adds that record into a sum (a unit's record is summed this way every hour).
    virtual void AddCombatValuesTo(CCombatValues& sum) const { sum.Add(GetCombatValues()); }
    bool IsMissile() const { return m_missile || m_type == 19 || m_type == 20; }
    bool IsCarrier() const { return m_type == 26 || m_type == 27; }
    bool IsSubmarine() const { return m_type == 28 || m_type == 29; }
    bool HasNuke() const { return m_nuke; }

    int m_type = 0;
    int m_brigadeType = 0;
    int m_brigadeModel = 0;
    int m_location = 0;         // cleared when the division leaves its unit
    int m_country = 0;
    CVQCountry* m_owner = nullptr;  // the owner while the division is in no unit
    bool m_locked = false;
    bool m_dormant = false;
    int m_redeployTarget = 0;
    int m_reinforcing = 0;
    CVQID m_target;              // the last target fired at
    CGameDate m_date;
    CGameDate m_offensiveUntil;  // end of an offensive supply bonus
    float m_maxStrength = 100.0f;
    float m_organisation = 0.0f;
    float m_maxOrganisation = 0.0f;  // the organisation the division regains to
    float m_morale = 30.0f;
    float m_experience = 0.0f;
    float m_maxSpeed = 0.0f;
    float m_supplyConsumption = 0.0f;  // daily, per 100 strength
    float m_fuelConsumption = 0.0f;
    float m_supplyUsed = 0.0f;  // since the last resupply
    float m_fuelUsed = 0.0f;
    float m_maxSupplyStock = -1.0f;
    float m_maxOilStock = -1.0f;
    float m_supplies = 0.0f;
    float m_oil = 0.0f;
    int m_model = 0;
    CVQID m_sunkBy;
    std::vector<CVQID> m_references;  // credited with the division's losses; the first wins
    std::vector<std::pair<int, float>> m_battleModifiers;  // {modifier kind, factor}
    float m_roundAttack = 1.0f;   // shot multiplier as firer, set by the battle each round
    float m_roundDefence = 1.0f;  // defence multiplier as target
    float m_pendingStrengthLoss = 0.0f;
    float m_pendingOrganisationLoss = 0.0f;
    float m_pendingOilLoss = 0.0f;
    float m_pendingSuppliesLoss = 0.0f;
    // The fields the hourly combat values read of every division stand together from here.
    float m_strength = 100.0f;
    CVQUnit* m_unit = nullptr;  // the unit holding it
    // Cached by RefreshStats: daily IC cost, build days, manpower; IC x economy 26, build factor.
    // A cache of figures derived from the model, brigade and owner; set dirty when they change.
    mutable float m_dailyCost = 0.0f, m_buildDays = 0.0f, m_statsManpower = 0.0f, m_scaledCost = 0.0f,
                  m_buildFactor = 0.0f;
    mutable bool m_statsDirty = true;
    // Values every kind may carry.
    float m_airAttack = 0.0f;
    float m_airDefence = 0.0f;
    float m_softAttack = 0.0f;
    float m_hardAttack = 0.0f;
    // Land.
    float m_softness = 100.0f;
    float m_toughness = 0.0f;
    float m_defensiveness = 0.0f;
    float m_suppression = 0.0f;
    float m_transportWeight = 0.0f;
    float m_speedCapArt = 0.0f, m_speedCapEng = 0.0f, m_speedCapAa = 0.0f, m_speedCapAt = 0.0f;
    float m_artilleryBombardment = 0.0f;
    // Air.
    float m_brigadeRange = 0.0f;
    float m_surfaceDetection = 0.0f;
    float m_airDetection = 0.0f;
    float m_surfaceDefence = 0.0f;
    float m_strategicAttack = 0.0f;
    float m_navalAttack = 0.0f;
    float m_transportCapability = 0.0f;
    float m_range = 0.0f;
    float m_maxRange = 0.0f;  // model plus bonus range, unclamped
    bool m_nuke = false;
    // Naval.
    float m_subDetection = 0.0f;
    float m_distance = 0.0f;
    float m_visibility = 0.0f;
    float m_seaDefence = 0.0f;
    float m_seaAttack = 0.0f;
    float m_subAttack = 0.0f;
    float m_convoyAttack = 0.0f;
    float m_shoreBombardment = 0.0f;
    float m_travelled = 0.0f;

    float m_navalSearch = 0.0f;  // an air division's naval-search value
    float m_sighting = 0.0f;     // a ship division's sighting value
    bool m_missile = false;
    bool m_outOfStock = false;  // short of supplies or fuel
    bool m_outOfFuel = false;
    // Anti-air fire: the hits taken, and how many of them the division may try to evade (air and
    // naval divisions).
    int m_antiAirHits = 0;
    float m_antiAirEvasion = 0.0f;
    float m_upgradeProgress = 0.0f;  // 0..1 toward the next model

    // ---- The division block of scenarios and saved games. Read takes it after its "{" up to
    // and including its "}" (the caller sets the country and unit first); an unknown key ends
    // reading with "Unknown ". In a scenario the model's values and full stocks are taken.
    int Read(CScriptReader* reader) override;
    CLSList* ToScript();
    float m_brigadeUpgradeProgress[5] = {};  // the brigades' upgrade progress, slot by slot
    CVQID m_redeployLeader;                  // the leader of the unit it is redeployed to
    std::string m_redeployName;              // the name of that unit
    bool m_heldBack = false;         // a reserve division kept out of deployment and upkeep
    int m_deploymentProvince = 0;    // where a reserve division is to be placed; 0 none
    int32_t m_newUntilHour = 0;      // game hour (total hours) until which the division counts as new

    // The kind of the class: 2 land, 1 air, 4 naval; a plain division goes by its type.
    virtual int GetClassKind() const { return GetKind(); }

protected:
    // The kind's values: each the model's plus the bonus record's, at least 0.
    void ApplyKindValues(const class CDivisionTemplate& model, const class CDivisionTemplate* bonus);
    // Adds (sign 1) or takes off (sign -1) one record's values: the kind's combat values,
    // organisation, morale, consumptions, speed and stocks. Taking off zeroes what falls below
    // 0.0001.
    void AddRecord(const class CDivisionTemplate& record, float sign, bool isBrigadeModel);
    // The model steps after the kind values: organisation, consumptions, speed, stocks.
    void ApplyCommonValues(const class CDivisionTemplate& model, const class CDivisionTemplate* bonus,
                           bool withMorale);
    // The owner's bonus record of a division type or brigade type; null without an owner.
    const class CDivisionTemplate* GetDivisionBonus(int type) const;
    const class CDivisionTemplate* GetBrigadeBonus(int type) const;

public:
    // The AI air marshal's desired task force the division was last placed in; null after a
    // change of task-force types.
    class CDesiredAirTaskForce* m_desiredTaskForce = nullptr;
};

class CLandDivision : public CDivision {
public:
    using CDivision::CDivision;
    int GetClassKind() const override { return kUnitLand; }
    void FireAt(float a, float b, CDivision& target, bool targetDefends, CVQCombat& battle) override;
    float GetMaxSpeed() const override;
    float GetAttackValue(bool attacking, bool organisationPenalty, int province, bool penaltyKind14) const override;
    CCombatValues GetCombatValues() const override;
    void AddCombatValuesTo(CCombatValues& sum) const override;
};

class CAirDivision : public CDivision {
public:
    using CDivision::CDivision;
    int GetClassKind() const override { return kUnitAir; }
    void FireAt(float a, float b, CDivision& target, bool targetDefends, CVQCombat& battle) override;
    float GetAttackValue(bool attacking, bool organisationPenalty, int province, bool penaltyKind14) const override;
    CCombatValues GetCombatValues() const override;
};

class CNavalDivision : public CDivision {
public:
    static constexpr int kAttachmentSlots = 5;

    using CDivision::CDivision;
    int GetClassKind() const override { return kUnitNaval; }
    void FireAt(float a, float b, CDivision& target, bool targetDefends, CVQCombat& battle) override;
    float GetAttackValue(bool attacking, bool organisationPenalty, int province, bool penaltyKind14) const override;
    CCombatValues GetCombatValues() const override;
    void ApplyModelAndBrigade(const class CDivisionTemplate& model, int brigadeType, int brigadeModel,
                              bool detached) override;
    // Adds an attachment while a slot is free; an attachment of a type already there takes the
    // new model in place of the old one.
    bool SetBrigade(int type, int model) override;
    // Removes the last attachment whose type is not locked; the others keep their order.
    void RemoveBrigade() override;
    bool SetBrigadeFields(int type, int model) override;
    bool HasNoBrigade() const override { return m_attachmentCount < GetAttachmentLimit(); }
    bool HasUnlockedBrigade() const override;
    // From the economy list by ship type, never above the table's five slots.
    int GetAttachmentLimit() const override;
    int GetBrigadeType(int index) const override;
    int GetBrigadeModel(int index) const override;
    int GetBrigadeCount() const override { return m_attachmentCount; }
    bool HasBrigadeOfType(int type) const override;
    void RemoveAttachmentValues(int type, int model) override;

    int m_attachmentTypes[kAttachmentSlots] = {};
    int m_attachmentModels[kAttachmentSlots] = {};
    int m_attachmentCount = 0;
};

// A division of the kind its type names (land, air, naval); a plain division for no type.
std::unique_ptr<CDivision> MakeDivision(int type, const char* name);
// Moves the division to the end of the unit's divisions when their kinds match (air with an air
// group, land with an army, naval with a fleet) and answers it; otherwise leaves it and answers null.
CDivision* AttachToUnit(std::unique_ptr<CDivision>& division, CVQUnit& unit);
// The division's handling of 64, 75, 263, 264, 462 and 476 (answer 0); -1 for any other event.
int HandleDivisionStateEvent(CDivision& division, CVQEvent& event);

// The shots of an attack value e times the multiplier: int(s), plus one in frac(s) x 100 draws.
int CountShots(float s, class CRandomGenerator& random);

// Combat-event factors: by event kind 0-6, the combat values of the strength and organisation
// factors when the target attacks and when it defends.
struct SCombatEventFactors {
    int attacksStrength, attacksOrganisation, defendsStrength, defendsOrganisation;
};
inline constexpr SCombatEventFactors kCombatEventFactors[7] = {
    {148, 149, 150, 151}, {140, 141, 142, 143}, {160, 161, 162, 163}, {136, 137, 138, 139},
    {152, 153, 154, 155}, {144, 145, 146, 147}, {156, 157, 158, 159},
};

class CMission {
public:
    CMission() = default;
    virtual ~CMission() = default;

    int m_type = kMissionNone;
    int m_target = 0;  // target province
    float m_percentage = 0.25f;  // break-off share of organisation and strength; 0 until death
    bool m_night = false;
    bool m_day = true;
    CGameDate m_start;  // acts only after it
    CGameDate m_end;    // year 0: no end
    int m_task = 0;        // 1 while the unit is ordered to the task location
    int m_taskTarget = 0;  // the task location (province id)
    int m_scope = 1;       // 0 province, 1 area, 2 region, 3 continent

    // The mission block of a unit's saved form.
    virtual int Read(CScriptReader& reader);
    virtual CLSList* ToScript() const;

    // ---- Setting (MissionOrders.cpp).
    // Stores the values at once: task 0, task location the target.
    void Assign(int type, int target, int scope, float percentage, bool night, bool day, const CGameDate& start,
                const CGameDate& end);
    // Runs the mission event everywhere, then moves or stops the unit as the type needs.
    void SendSetMission(CVQUnit& unit, int type, int target, int scope, float percentage, bool day, bool night,
                        bool addDestination, const CGameDate& start, const CGameDate& end);
    void SendCancelMission(CVQUnit& unit);
    // Province 0 asks whether the unit could take the type at all.
    static bool CanAssign(const CVQUnit& unit, int type, int province);
    static bool IsMissionValid(const CVQUnit& unit, int type, int province);

    // ---- Texts (MissionTexts.cpp).
    std::string GetTargetText() const;
    std::string GetStatusText(const CVQUnit& unit) const;
    std::string GetDescription(const CVQUnit& unit) const;

    // ---- The hourly step, on the host (MissionExecution.cpp).
    // Where a call of the step runs. The hour's step and a battle's end run on the host alone: what
    // the air and naval steps end before their host check, the host sends. An arrival runs on
    // every machine: each ends it itself and nothing is sent.
    enum class ERunsOn { kHostOnly, kEveryMachine };
    void Step(CVQUnit& unit);
    void Run(CVQUnit& unit, ERunsOn runsOn = ERunsOn::kHostOnly);
    void RunLandMission(CVQUnit& unit);
    void RunAirMission(CVQUnit& unit, ERunsOn runsOn = ERunsOn::kHostOnly);
    void RunNavalMission(CVQUnit& unit, ERunsOn runsOn = ERunsOn::kHostOnly);
    // Expired when it has an end date that is past.
    bool IsExpired() const;
    bool IsUnitWorn(const CVQUnit& unit) const;
    bool IsActiveNow(const CVQUnit& unit) const;
    bool IsAtTaskLocation(const CVQUnit& unit) const;
};

// Scopes 0-2 for the wide air and naval missions, 0 for the others, none past 31.
bool IsMissionScopeAllowed(int type, int scope);
std::string GetMissionName(int type);
// Empty outside 1..31; a fleet's rebase has its own text.
std::string GetMissionDescription(int type, bool naval);
// Strikes flown from a base: 8-22 except 9, 19, 20 and 21.
bool MissionNeedsBase(int type);
// The provinces of the target's area (1), region (2) or continent (3); the target alone otherwise.
std::vector<int> GetProvincesInScope(int scope, int province);
// The task event (task 1, the province) and a move order there.
void MoveUnitForMission(CVQUnit& unit, int province);
// Task 0 at the location and a cancel of the movement.
void StopUnitForMission(CVQUnit& unit);
// An idle unit away from its base flies or sails back.
void ReturnUnitToBase(CVQUnit& unit);
// The sea province off a coastal land province (its port's zone, else its first sea neighbour);
// 0 for none.
int GetCoastalSeaProvince(int province);

// The strength and organisation bar on a unit's counter: the value shown and the slot of the
// five bar colours (0 green .. 4 red) it is drawn in. On the map it is a 44 x 7 bar with the
// carried-army and headquarters markers beside it; its pictures are made when it is first placed.
class CVQUnitStatusBar {
public:
    static constexpr int kWidth = 44;
    static constexpr int kHeight = 7;

    explicit CVQUnitStatusBar(CVQUnit* unit = nullptr);
    ~CVQUnitStatusBar();
    CVQUnitStatusBar(const CVQUnitStatusBar&) = delete;
    CVQUnitStatusBar& operator=(const CVQUnitStatusBar&) = delete;

    void SetValue(int percentage, int colourSlot);
    int GetValue() const { return m_value; }
    int GetColourSlot() const { return m_colourSlot; }
    // The palette index of the slot, from the colours found at start-up.
    int GetFillIndex() const;

    // ---- On the map (UnitStatusBar.cpp), in map coordinates.
    void SetPosition(int x, int y);
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    bool IsPlaced() const { return m_bar != nullptr; }
    // The bar's height on the map at the bar's zoom shift.
    int GetHeight() const;
    // The bar, then the carried-army marker (frame 2) of a fleet with an army aboard or the
    // headquarters marker of a unit with an HQ division, 6 pixels right of the bar.
    int Draw(int time);
    // Screen points: on the bar; on the carried-army marker of a fleet with an army aboard.
    bool HitTest(int x, int y) const;
    bool HitTestCarriedArmyMarker(int x, int y) const;
    CVQStatusBar* GetBarSprite() const { return m_bar.get(); }
    CSpriteWorld* GetCarriedArmyMarker() const { return m_carriedArmyMarker.get(); }
    CSpriteWorld* GetHQMarker() const { return m_hqMarker.get(); }

private:
    void MakeSprites();
    void PlaceMarkers();

    CVQUnit* m_unit = nullptr;
    int m_value = 0;
    int m_colourSlot = 4;
    int m_x = 0;
    int m_y = 0;
    std::unique_ptr<CVQStatusBar> m_bar;
    std::unique_ptr<CSpriteWorld> m_carriedArmyMarker;
    std::unique_ptr<CSpriteWorld> m_hqMarker;
};

// The counter's pictures on the map (UnitListDraw.cpp), made when the unit is first drawn.
struct SUnitCounterSprites;
struct SUnitCounterSpritesDeleter {
    void operator()(SUnitCounterSprites* sprites) const;
};

class CVQLeader : public CIdentity {
public:
    // The defaults of a leader; the picture is the unknown face. Counted among the live leaders.
    CVQLeader();
    // Leaves every country's leader list and table and the rules' pool while a game runs, and
    // the unit it commands; counted off.
    ~CVQLeader() override;
    CVQLeader(const CVQLeader&) = delete;
    CVQLeader& operator=(const CVQLeader&) = delete;

    // The identity its battles are recorded under: its own, or for a unit's default leader,
    // which has none, its unit's.
    CVQID GetRecordID() const;

    int m_kind = 0;  // 0 land, 1 naval, 2 air
    // The unit kind the leader commands (1 air, 2 land, 4 naval); 0 for an unknown kind.
    int GetUnitKind() const { return m_kind == 0 ? kUnitLand : m_kind == 1 ? kUnitNaval : m_kind == 2 ? kUnitAir : 0; }
    int m_rank = 3;  // 0 the highest
    int m_countryId = 0;
    CVQCountry* m_country = nullptr;
    CVQUnit* m_unit = nullptr;  // the unit it commands
    int m_province = 0;  // 0 when none
    bool m_dead = false;
    bool m_changed = false;
    bool m_dormant = false;
    std::string m_name;
    // The years from which history gives ranks 0, 1, 2 and 3.
    std::array<int, 4> m_rankYears{1990, 1990, 1990, 1930};
    int m_maxSkill = 0;
    int m_traits = 0;
    int m_skill = 0;  // 0 .. 10
    float m_experience = 0.0f;
    int m_loyalty = 100;
    int m_category = 0;  // 0 general, 1 admiral, 2 commander
    std::string m_picture = "gfx\\interface\\pics\\unknown.bmp";
    int m_startYear = 1930;
    int m_endYear = 1973;

    static constexpr int kMaxSkill = 10;
    // The experience at which a skill is reached; 100,000,000 above skill 10.
    static float ExperienceThreshold(int skill);
    // Divisions the leader commands at full effect: the rules value of its kind and rank (ranks
    // past 3 take rank 3's); 1 for an unknown kind.
    int GetCommandLimit() const;
    static int GetLiveCount() { return s_liveLeaders; }

    // ---- The leader block. Read answers 0, or -3 when its id named an object that exists
    // already (the values went to that leader; the caller discards this one).
    CLSList* ToScript() const;
    int Read(CScriptReader& reader);
    // Commanding a unit; else in its years of service (the end year only with historical
    // deaths on) and not dormant.
    bool IsAvailable() const;
    // Within 0..10; recorded in the battle history unless the old skill was 0; experience rises
    // to the new skill's threshold.
    void SetSkill(int skill);
    void GainExperience(float amount);
    // One rank up (none past 0), recorded; without keep-skill the skill drops by one and to the
    // maximum, and experience goes to its threshold.
    void Promote(bool keepSkill);
    // The best rank whose history year has come, when better than the current one.
    void UpdateRankFromDates();
    // Sets the trait's bit (trait modulo 32) when not set, recorded; a negative trait sets none.
    void AddTrait(int trait);
    bool HasTrait(int trait) const { return trait >= 0 && ((static_cast<uint32_t>(m_traits) >> (trait % 32)) & 1u) != 0; }
    // Rank and name, command limit, skill, experience progress, traits and the five weightiest
    // battles. Changes nothing.
    std::string GetTooltip() const;

private:
    static int s_liveLeaders;
};

// Ends the leader's command both ways: the leader names no unit and its unit (while it lives and
// still names this leader) no leader. A leader commands at most one unit and a unit one leader.
void ReleaseCommand(CVQLeader& leader);

class CVQUnit : public CVQObj, public CVQDynamicObject {
public:
    CVQUnit(int kind, int owner);
    ~CVQUnit() override;

    // The one entry of the events addressed to the unit: the clock's hour and tick, orders and
    // the unit server's move events; 3 consumed, 0 not. A unit with the deleted mark answers 0.
    int HandleEvent(CVQEvent* event) override;

    // ---- The kinds' operations; the base answers hold where a kind keeps them.
    virtual CVQLandUnit* AsLand() { return nullptr; }
    virtual CVQNavalUnit* AsNaval() { return nullptr; }
    virtual CVQAirUnit* AsAir() { return nullptr; }
    virtual bool CanAddDivision(int /*addedType*/, const CDivision* /*removed*/) const { return false; }
    virtual float GetCombinedArmsFactor(const CDivision* /*added*/, const CDivision* /*removed*/) const { return 0.0f; }
    virtual int GetArmourMixTypeToAdd() const { return 31; }
    virtual CDivision* GetArmourMixDivisionToRemove() const { return nullptr; }
    // Stores the owner (-1: none), gives both leaders to it and every division its country.
    virtual void SetOwner(int country);
    // May the unit step into the neighbour while it fights; none in the base.
    virtual bool CanMoveToInBattle(int /*province*/) const { return false; }
    // Where the unit retreats to, decided on the host; 0 for nowhere. Only armies read forced.
    virtual int FindRetreatProvince(bool /*forced*/) { return 0; }
    virtual float GetStackFactor() const { return 0.0f; }
    virtual float GetStackFactorIn(int /*province*/) const { return 0.0f; }
    virtual float GetTotalStackFactor() const { return 0.0f; }
    virtual void Select();
    virtual void ShowPathArrow();
    virtual void Deselect();
    virtual bool CanDetectUnit(const CVQUnit* /*unit*/) const { return false; }
    virtual bool CanAttackUnit(const CVQUnit* /*unit*/) const { return true; }
    virtual bool IsSubmarineFleet() const { return false; }
    // Ends the move: path, arrow, pending step and retreat cleared; the task kept only in a
    // battle with a bombing mission.
    virtual void CancelAllMovement();
    virtual bool HasNuke() const { return false; }
    // The average strength, capped at 100, in the colour of the average organisation ratio.
    virtual void UpdateStatusBar();
    virtual CVQUnitList* GetContainingList() const;
    // Back to the idle picture, chosen again from the divisions (a game file gives a unit its
    // owner before its divisions).
    virtual void RefreshCounter() {
        m_counterState = 0;
        m_counterAnimation = 10;
        UpdateCounterSprite();
    }
    virtual void UpdateCounterSprite() {}
    virtual void SetBase(int province) { m_base = province; }
    virtual bool IsAttackDelayOver() const { return true; }
    virtual float GetUnitWeight() const { return 1.0f; }
    virtual int GetDivisionCount() const { return static_cast<int>(m_divisions.size()); }
    // Morale moves 0.3 toward 1; answers whether it changed.
    virtual bool UpdateMorale();
    virtual int GetDominantDivisionType() const { return 31; }
    virtual void Trace() const {}
    virtual void CheckStack(int /*count*/) {}

    bool IsArmy() const { return m_kind == kUnitLand; }
    bool IsFleet() const { return m_kind == kUnitNaval; }
    bool IsAir() const { return m_kind == kUnitAir; }

    // Puts the unit into the province's unit list (0: carried, in none).
    void SetLocation(int province);
    int GetLocation() const { return m_location; }
    // Where the place is kept, for a walk over many units that asks for their memory ahead.
    const void* GetLocationAddress() const { return &m_location; }

    bool IsMoving() const { return !m_path.empty(); }
    // The unit has a path and the current game hour has reached the start of its next step.
    bool IsStepDue() const;
    // The commander (the assigned leader once it has taken over, else the default one) can
    // command all the unit's divisions.
    bool IsWithinCommandLimit() const;
    int GetNextPathProvince() const { return m_path.empty() ? 0 : m_path.front(); }
    int GetDestination() const { return m_path.empty() ? m_location : m_path.back(); }
    void SetPendingMoveEvent(CVQEvent* event) { m_pendingMove = event; }
    CVQEvent* GetPendingMoveEvent() const { return m_pendingMove; }
    void SetMoveTime(const CGameDate& date) { m_movetime = date; }
    // The host's step dates of the unit to every other machine.
    void SendMoveDates() const;
    void SetStepStartDate(const CGameDate& date) { m_stepStart = date; }

    CDivision* AddDivision(int type, const char* name);
    // Appends a division made elsewhere (a reader's, a transfer's); the unit owns it.
    CDivision* AddDivision(std::unique_ptr<CDivision> division);
    // Takes the division out of the unit; the caller owns it.
    std::unique_ptr<CDivision> TakeDivision(const CDivision* division);
    std::unique_ptr<CDivision> RemoveDivision(const CDivision* division) { return TakeDivision(division); }
    bool AllDivisionsAreMissiles() const;

    // ---- Queries over the divisions (averages are 0 for none).
    float GetAverageOrganisation() const;
    float GetAverageOrganisationRatio() const;
    float GetOrganisationLossPercent() const { return (1.0f - GetAverageOrganisationRatio()) * 100.0f; }
    float GetStrengthLossPercent() const;
    float GetAverageMaxSpeed() const;
    float GetTotalStrength() const;
    float GetTotalMaxSupplyStock() const;
    float GetTotalMaxOilStock() const;
    float GetTotalSupplies() const;
    float GetTotalOil() const;
    // Stock over capacity, 0..1; 1 without capacity.
    float GetSupplyStockRatio() const;
    float GetOilStockRatio() const;
    bool IsAllParatroopers() const;
    bool HasGarrisonDivision() const;
    bool HasHQDivision() const { return CountDivisionsOfType(10) > 0; }
    bool HasParatrooperDivision() const { return IsArmy() && CountDivisionsOfType(6) > 0; }
    int CountDivisionsOfType(int type) const;
    bool HasMissileDivision() const;
    bool HasOnlyMissileDivisions() const;
    bool HasDivisionOutOfFuel() const;
    bool HasDivisionOutOfStock() const;
    bool HasLockedDivision() const;
    CDivision* GetLastDivision() const { return m_divisions.back().get(); }
    CDivision* GetMostDisorganisedDivision() const;
    // 1 not an army or empty; an army: 2 with a garrison, 1 all mechanized or armour, else 0.
    int ClassifyArmy() const;
    bool IsMostlyMobile() const;
    int GetOffensiveDaysLeft() const;
    // An HQ division under a commander of rank 0 or 1. The rank first: most commanders are junior,
    // and the division walk costs more in the headquarters search over whole provinces.
    bool HasCommandingHQ() const {
        const int rank = GetCommander().m_rank;
        return rank <= 1 && rank >= 0 && HasHQDivision();
    }
    bool CanBombardWithArtillery() const;
    // A senior HQ of the owner commands here: in the unit itself, its province or a neighbour.
    bool IsInHQRange() const;
    // How well the divisions are supplied: the owners' transport capacity, offensive bonuses,
    // the HQ bonus and, for an army, the province's supply efficiency.
    float GetSupplyEfficiency() const;
    // The tooltip of that figure; empty without divisions or for a unit at sea based at sea.
    std::string GetSupplyEfficiencyText() const;
    // The fighting power of the divisions (attacking unless defending), raised by the
    // commander's skill within its command limit and by the owner's combat difficulty.
    float GetAttackValue(bool organisationPenalty, bool defending, int province, bool penaltyKind14) const;

    // The combined record of the divisions, rebuilt at most once per game hour.
    const CCombatValues& GetCombatValues();
    CGameDate GetNextAttackDate() const;
    CGameDate GetReadyDate() const;

    // The country of the control index when it exists, else the owner.
    CVQCountry* GetControllingCountry() const;
    int GetControllingCountryId() const;
    bool IsEnemyOf(const CVQUnit* other) const;
    CProvince* GetProvince() const;
    // The province of that id (the map's look-up, which the query above hides).
    static CProvince* GetProvince(int id);
    // Movement speed in the province; the kinds compute theirs, the base answers the set speed.
    virtual float GetSpeedInProvince(int /*province*/) const { return m_speed; }

    bool IsInCombat() const { return !m_battles.IsEmpty(); }
    bool IsInBombardment() const { return !m_bombardments.IsEmpty(); }
    bool IsAttackerInCombat() const;
    bool IsAttackerInBombardment() const;
    CVQCombat* GetFirstAttackingCombat() const;
    bool HasBattleIn(int province) const;
    bool IsFightingInProvince(int province) const { return HasBattleIn(province); }

    bool IsVisibleTo(int country) const;
    void MarkDetectedBy(int country);

    // ---- Changes.
    // Makes the leader of that identity the unit's; nothing when none exists.
    void SetLeader(const CVQID& leaderId);
    void ClearLeader();
    // The commander: the assigned leader once it has arrived, else the default one.
    const CVQLeader& GetCommander() const;
    // The commander has the trait and the unit is within its command limit.
    bool CommanderAppliesTrait(int trait) const;
    CVQLeader& GetDefaultLeader() { return m_defaultLeader; }
    void UpdateHomeProvince() { m_home = FindHomeProvince(); }
    // The home province UpdateHomeProvince would set, the unit left as it is: a machine's own look
    // (a save, a computer player's plan) must not change what every machine shares.
    int FindHomeProvince() const;
    void FinishDevelopment() { m_development = false; }
    CVQUnitStatusBar& GetStatusBar() { return m_statusBar; }

    // True when the unit may order a move to the province.
    bool CanMoveTo(int province) const;
    // The access rule every path search asks: may the unit pass through the province.
    bool MayEnterProvince(int province) const;
    bool IsEnemyArmyInProvince(int province) const;
    bool CanEngage(const CVQUnit* other) const { return CanEngage(other, nullptr); }
    bool IsHostileTo(const CVQUnit* other) const;
    bool IsBombingProvince(int province) const;
    bool IsAtBaseAndIdle() const { return m_location == m_base && !IsInCombat() && !HasPath(); }
    // The province the unit retreats to; 0 when none.
    int GetRetreatProvince() const { return m_retreatProvince; }
    // Runs a kill-division event for every division at once on every peer, credited to the
    // country, and answers the unit-delete event for the caller to queue.
    std::unique_ptr<CVQEvent> KillAllDivisions(int creditedCountry);
    // ---- Events and movement.
    // The move-event filter: which of the move events the unit consumes.
    enum class EMoveFilter : uint8_t { kDefault, kMoving, kInBattle };
    void SetMoveFilter(EMoveFilter filter) { m_moveFilter = filter; }
    EMoveFilter GetMoveFilter() const { return m_moveFilter; }
    int GetPathLength() const { return static_cast<int>(m_path.size()); }
    bool HasPath() const { return !m_path.empty(); }
    bool IsProvinceOnPath(int province) const;
    // The arrival at the destination (at path province p): movetime plus the travel times of the
    // later steps; now without a path.
    CGameDate GetArrivalDate() const;
    CGameDate GetArrivalDateAt(int province) const;
    bool MayStayIn(int province) const;
    // Land whose controller is at war with the owner.
    bool IsEnemyControlled(int province) const;
    bool HasPathTo(int province) const;
    // Appends the provinces (after emptying the path when replace is set and a path exists).
    void SetMovePath(bool replace, const std::vector<int>& provinces);
    // Stops where it stands: mission none, task 1 at the location, an order to the location.
    void HaltInPlace();
    void CancelMissionAndHalt();
    // After a unit is finished: asks to merge it into the idle units of its kind standing there.
    bool CheckStackOnFinish();
    void RedrawPathArrow(bool first, bool forced);
    void ShowRouteArrow(const std::vector<int>& provinces);
    void HideRouteArrow();
    // The retreat flag and the flag picture that shows it.
    void SetRetreating();
    void ClearRetreating();
    void BeginRetreat();
    // The unit's mission, made on first use.
    CMission& GetMission();
    // The counter-size frame by the divisions: 3 for four or more, 2 for two or three, 1 for one
    // (0 when its max strength is below 0.4) and 1 for none.
    int GetCounterSizeFrame() const;
    // Where the path arrow's points lie; the drawing takes them from here.
    const std::vector<int>& GetArrowProvinces() const { return m_arrowProvinces; }
    bool IsArrowShown() const { return m_arrowShown; }
    int GetArrowShownSegments() const { return m_arrowShownSegments; }
    const CVQArrow2* GetPathArrow() const { return m_pathArrow.get(); }
    const std::vector<int>& GetRouteArrowProvinces() const { return m_routeArrow; }
    void RefreshCounterPosition() { ++m_counterRefreshes; }
    // The unit of a dynamic identity, or null.
    static CVQUnit* Find(const CVQID& id);

    // ---- Ranges and the carried units of the kinds (LandUnit.cpp, NavalUnit.cpp, AirUnit.cpp).
    // The smallest wing range (a brigade range of 1 or more when smaller) / 100.
    float GetAirRange() const;
    bool IsInAirRange(int province) const;
    bool IsAllFighters() const;
    // The smallest ship range (3000 for a computer-run owner at peace), tripled for sea
    // transport, / 100.
    float GetNavalRange(int missionType) const;
    bool IsInRangeOfBase(int province, int missionType) const;
    int CountTransports() const;
    bool HasCarrier() const;
    bool HasCarrierWithCag() const;
    bool HasOverTravelledShip() const;
    // The armies aboard this fleet or air group, and their divisions.
    int CountCarriedArmies() const;
    int CountCarriedDivisions() const;
    // The owner is at war with the province's owner; false without either.
    bool IsEnemyProvince(int province) const;
    // Some division has a positive value of the member.
    bool HasCapability(float CDivision::*value) const;
    // ---- Fleets' and air groups' shared parts (NavalUnit.cpp, AirUnit.cpp).
    // The naval base of the base province; null when it has none.
    class CNavalBase* GetBasePort() const;
    const std::vector<int>& GetPath() const { return m_path; }
    // False only for an idle fleet (not retreating, fighting or bombarded) whose owner the
    // country does not let in and shares no alliance with.
    bool IsAcceptedBy(int country) const;
    SCounterPicture m_counterPicture;  // what the counter shows, set by the kinds' UpdateCounterSprite

    // Units alive now.
    static int GetLiveCount() { return s_liveUnits; }
    // Whether the pointer names a unit not yet destroyed (never read before this answers).
    static bool IsLiveUnit(const CVQUnit* unit);
    // Every live unit drops the agent as owning agent and watcher: the agent is going away.
    static void ForgetAgent(const class CAIAgent* agent);
    // Whether no unit anywhere is under the country's command (false for an id outside the table),
    // so a walk over every country's units for those it commands can be skipped.
    static bool CommandsNoUnit(int country);

    static constexpr int kNoController = 164;
    static constexpr int kCountries = 444;
    static_assert(kCountries == CUnitCommander::kCountries);

    // The fields the walks over every unit read (the hourly strength record above all) stand
    // together from here.
    int m_kind;
    int m_owner;
    std::vector<std::unique_ptr<CDivision>> m_divisions;
    bool m_deleted = false;
    bool m_combatValuesMade = false;
    int m_base = 0;
    CCombatValues m_combatValues;  // the cache of GetCombatValues

private:
    int m_location = 0;

public:
    bool m_standGround = false;
    bool m_scorchGround = false;
    CList<CVQCombat*> m_battles;
    CGameDate m_lastBattle;  // stamped every event while in a battle
    CGameDate m_lastStrike;  // last attack: the attack delay counts from it
    CGameDate m_leaderArrival;
    int m_retreatTarget = 0;  // the path province of the step a battle interrupted
    int m_retreatDelay = 0;   // hours of that step travelled; 99999 reschedules a retreat at once
    int m_home = 0;         // the province the unit falls back to
    int m_homeCountry = 0;  // the country that lent the unit; none (the owner) while 0 or gone
    CUnitCommander m_controller{kNoController};  // the controlling country; 164 when the owner commands
    CVQLeader* m_leader = nullptr;
    CVQUnitStatusBar m_statusBar{this};
    CList<CVQCombat*> m_bombardments;
    bool m_retreating = false;
    bool m_exiled = false;
    bool m_selected = false;
    float m_morale = 0.5f;
    bool m_emptied = false;
    bool m_removedByAttrition = false;
    int m_patrol = 0;
    bool m_prioritized = false;
    bool m_inSupply = true;  // the unit is supplied; the supply rules keep it
    // The AI's hold on the unit (host only): its one owning agent, the agents that watch it,
    // the air AI's current and precalculated plans, and whether a sea transport carries it.
    class CAIAgent* m_agent = nullptr;
    CList<class CAIAgent*> m_watchers;
    class CAIAirPlan* m_airPlan = nullptr;
    class CAIAirPlan* m_precalculatedAirPlan = nullptr;
    bool m_inTransit = false;
    CGameDate m_movetime;
    CGameDate m_stepStart;
    std::vector<int> m_path;
    int m_prevprov = 0;
    bool m_paratrooper = false;
    bool m_canUpgrade = true;
    bool m_canReinforce = true;
    CGameDate m_date;
    CGameDate m_changeDate;  // when the unit last left play or changed hands
    bool m_development = true;
    int m_pendingOwner = 0;
    std::unique_ptr<CMission> m_mission;

    int m_retreatProvince = 0;
    CVQUnit* m_carrier = nullptr;  // an army's transport fleet, an air unit's carrier
    std::vector<CVQUnit*> m_carried;
    bool m_idle = false;
    float m_speed = 0.0f;
    int m_counterRefreshes = 0;
    int m_retreatNowCount = 0;  // 51 received
    int m_counterFrame = 1;      // the counter-size frame
    int m_counterState = 0;      // 0 idle, 1 moving
    int m_counterAnimation = 10; // 10 idle; 0-7 the direction of the step
    int m_stripFrame = 0;        // the direction sprites' frame
    bool m_refreshWindow = false;
    int m_digIn = 0;             // an army's hours dug in, up to 20 (40 with engineers)
    bool HasEngineerBrigade() const;

    // ---- Taking part in battles and bombardments (UnitBattle.cpp). The battle engine calls
    // these when it adds or drops the unit; side 1 attacks, 0 defends.
    void OnCombatStarted(CVQCombat* battle, int side);
    // A null battle is one that no longer exists: the list is left, the rest of the end runs.
    void OnCombatEnded(CVQCombat* battle);
    void OnBombardStarted(CVQCombat* bombardment, bool attacker);
    void OnBombardEnded(CVQCombat* bombardment);
    // May the two units fight, in the battle or (null) anywhere.
    bool CanEngage(const CVQUnit* other, const CVQCombat* battle) const;
    // The mission's weight in the battle: 0 in land battles, 0.1 for a mission of another kind.
    float GetMissionCombatModifier(const CVQCombat* battle) const;
    void UpdateCombatSprite(const CVQCombat* battle);
    // Counter placement: 0 normal, 1 attacker, 2 defender, 4 bombardment; the offset from the
    // province's anchors goes to the drawing.
    void PlaceCounter(int mode);
    bool IsShownExiled() const;
    int m_counterPlacement = 0;
    int m_counterOffsetX = 0;
    int m_counterOffsetY = 0;
    int m_counterGraphic = 0;     // the sprite definitions' graphic of the counter; 0 none
    int m_bombardAttacks = 0;     // bombardments the unit attacks in
    std::string m_flagPicture;    // the flag shown above the counter
    // ---- The counter's pictures on the map (UnitListDraw.cpp): made at the first call.
    SUnitCounterSprites& GetCounterSprites();
    bool HasCounterSprites() const { return m_counterSprites != nullptr; }
    // The counter's map position: the province's unit anchor moved by the placement offset.
    void GetCounterPosition(int& x, int& y) const;
    std::unique_ptr<SUnitCounterSprites, SUnitCounterSpritesDeleter> m_counterSprites;
    // ---- Losses, supply and experience (UnitUpkeep.cpp).
    void ApplyHourlyUpkeep();
    void PoolStocks();
    void ApplyDailyAttrition();
    bool IsSupplied() const;
    void RemoveSpentMissiles();
    // Event 425: the experience of the unit's battles; 3.
    int ApplyExperienceEvent(CVQEvent& event);
    bool PickCombatTrait(int& trait) const;
    void RaidConvoy();
    int m_convoyRaids = 0;        // raids tried (the worn-out test passed)

    // Enters the province (the arrival, battles left and joined, fog of war).
    virtual void EnterProvince(int province);
    // The counter's picture: idle, or moving in the direction of the next step.
    virtual void UpdateMoveSprite();

    // ---- The unit block of scenarios and saved games (armies, fleets and air units with the
    // units they carry). Read takes it after its "{" up to and including its "}".
    int Read(CScriptReader* reader) override;
    CLSList* ToScript();
    // Takes a unit aboard this fleet or air unit: it leaves the map and travels with the carrier.
    void LoadCarried(CVQUnit* unit);
    bool m_invasion = false;          // an army's invasion and its target and staging provinces
    int m_invasionTarget = 0;
    int m_stagingProvince = 0;
    float m_armyNumbers[3] = {};      // infantry, cavalry, artillery: read, never written
    CGameDate m_arrivalDelay;         // the unit has not arrived before this date


protected:
    int OnMovePath(CVQEvent& event);
    int OnMoveDate(CVQEvent& event);
    int OnMoveStep(CVQEvent& event);
    int OnSetInProvince(CVQEvent& event);
    int ApplyMoveFilter(CVQEvent& event);
    // The kinds' boarding and landing: an army leaves or boards its fleet, an air group lands
    // on or leaves its carrier.
    void Disembark(int province, CVQUnit* carrier);
    void PlaceAt(int province, CVQUnit* carrier);

private:
    int OnTimerHour();
    void OnTimerTickLoop();
    void OnSetMission(CVQEvent& event);
    void OnSetUnitControl(CVQEvent& event);
    void ShowOutOfBattle();
    // The raid's one round against the convoy's ships gathered in the temporary fleet; false when no
    // battle could be made (nothing fought, nothing marked).
    bool FightConvoy(CVQUnit& fleet, CConvoy& convoy, float escorts, float transports);
    void OnUnitFinished(CVQEvent& event);
    void OnUnloadParatroopers(CVQEvent& event);
    void OnDetected(CVQEvent& event);
    int RunCommonTail(CVQEvent& event);
    void SlowDownInBattle();
    void CheckFleetLoad();
    void StopAtBorder();
    void ScorchEarth();
    void RunRetreatAndExile();
    bool ReturnToBase();
    void ResolveRetreat();
    bool SendStrayHome();
    void RebaseAfterOverrun();
public:
    // The steps of an air group's flight from a base the enemy took, which the host decides and
    // every machine runs alike: the exile cleared, a new base (its province), the retreat begun.
    static constexpr int kOverrunExileCleared = 0;
    static constexpr int kOverrunRetreat = -1;
    void BroadcastOverrunStep(int step);
    void OnOverrunStep(int step);
    // A convoy raid's marks, which the host's raid decides: the raider's last strike, and the sea
    // zone's memory of the raid when ships met (province 0: none).
    void BroadcastConvoyRaided(int province);
    void OnConvoyRaided(int province);
private:
    void StampAttackDates();
    void RebaseCost(int oldBase, int newBase);

private:
    void SyncPathArrow(bool grow);

    CVQEvent* m_pendingMove = nullptr;  // owned by the scheduler
    EMoveFilter m_moveFilter = EMoveFilter::kDefault;
    std::vector<int> m_arrowProvinces;
    bool m_arrowShown = false;
    int m_arrowShownSegments = 0;
    std::unique_ptr<CVQArrow2> m_pathArrow;  // the drawn form of the arrow state above
    std::vector<int> m_routeArrow;
    CVQLeader m_defaultLeader;
    static int s_liveUnits;

public:
    // Per country, the date it last saw the unit. Last, so that this large table keeps apart the
    // fields the walks over every unit read.
    std::array<CGameDate, kCountries> m_detected{};
};

class CVQAirUnit : public CVQUnit {
public:
    explicit CVQAirUnit(int owner);
    // Deletes the paratroopers aboard, and leaves the carrier.
    ~CVQAirUnit() override;
    CVQAirUnit* AsAir() override { return this; }
    CVQUnit* GetCarrier() const { return m_carrier; }
    void SetOwner(int country) override;
    bool CanMoveToInBattle(int province) const override;
    int FindRetreatProvince(bool forced) override;
    float GetStackFactor() const override;
    float GetStackFactorIn(int province) const override;
    float GetTotalStackFactor() const override;
    bool CanDetectUnit(const CVQUnit* unit) const override;
    float GetSpeedInProvince(int province) const override;
    bool HasNuke() const override;
    CVQUnitList* GetContainingList() const override;
    void UpdateCounterSprite() override;
    void SetBase(int province) override;
    int GetDominantDivisionType() const override { return 31; }
    // Takes the army aboard: it leaves the map.
    void LoadUnit(CVQUnit& army);
    // Puts the army down in the group's province; over water it stays aboard.
    void DropUnit(CVQUnit& army);
    // Transport capability of the wings (whole) less the divisions aboard.
    int GetFreeTransportCapacity() const;
    bool AreTransportsOrganised() const;
    // Keeps a base whose air base is not held by an enemy; else the nearest usable air base.
    void FindNewBase();
    // Into the province from the carrier it leaves, or onto the carrier C at sea.
    void PlaceAt(int province, CVQNavalUnit* carrier);

    CVQID m_carrierId;                             // the carrying fleet's identity
};

class CVQLandUnit : public CVQUnit {
public:
    explicit CVQLandUnit(int owner);
    CVQLandUnit* AsLand() override { return this; }
    // The armour mix after adding a type (31 none) and removing a division.
    bool CanAddDivision(int addedType, const CDivision* removed) const override { return HasArmourMix(addedType, removed); }
    bool HasArmourMix(int addedType, const CDivision* removed) const;
    float GetCombinedArmsFactor(const CDivision* added, const CDivision* removed) const override;
    int GetArmourMixTypeToAdd() const override;
    CDivision* GetArmourMixDivisionToRemove() const override;
    int GetDominantDivisionType() const override;
    bool IsAttackDelayOver() const override;
    // The daily step: one more day dug in, up to 20 (40 with engineers).
    void DigIn();
    // Boards the fleet, lands from it into the province, or enters the province (no fleet).
    void DisembarkArmy(int province, CVQNavalUnit* fleet);

    // ---- Moving, retreating, stacking and the counter (LandUnitMovement.cpp, LandUnit.cpp).
    // The counter takes the new owner's colour.
    void SetOwner(int country) override;
    bool CanMoveToInBattle(int province) const override;
    // On the host: the best-scored neighbour to fall back to; 0 when none.
    int FindRetreatProvince(bool forced) override;
    // The army divisions where the army stands (its carrier's figure while carried) / 100.
    float GetStackFactor() const override;
    float GetStackFactorIn(int province) const override;
    float GetTotalStackFactor() const override;
    float GetSpeedInProvince(int province) const override;
    CVQUnitList* GetContainingList() const override;
    void UpdateCounterSprite() override;
    // Divisions fit to fight: organisation at least 0.5, transports not counted.
    int GetDivisionCount() const override;
};

class CVQNavalUnit : public CVQUnit {
public:
    explicit CVQNavalUnit(int owner);
    // Leaves its port and deletes the armies and air groups aboard.
    ~CVQNavalUnit() override;
    // The raid tick, the remain-on-board orders and boarding, then the unit's handling.
    int HandleEvent(CVQEvent* event) override;
    CVQNavalUnit* AsNaval() override { return this; }
    bool CanAddDivision(int addedType, const CDivision* removed) const override { return HasFleetMix(addedType, removed); }
    bool HasFleetMix(int addedType, const CDivision* removed) const;
    void SetOwner(int country) override;
    bool CanMoveToInBattle(int province) const override;
    int FindRetreatProvince(bool forced) override;
    float GetStackFactor() const override { return GetStackFactorIn(GetLocation()); }
    float GetStackFactorIn(int province) const override;
    float GetTotalStackFactor() const override;
    void EnterProvince(int province) override;
    bool CanDetectUnit(const CVQUnit* unit) const override;
    int GetDominantDivisionType() const override;
    bool CanAttackUnit(const CVQUnit* unit) const override;
    bool IsSubmarineFleet() const override;
    // In a port with a naval base the armies aboard go ashore first.
    void CancelAllMovement() override;
    float GetSpeedInProvince(int province) const override;
    CVQUnitList* GetContainingList() const override;
    void UpdateCounterSprite() override;
    void SetBase(int province) override;
    bool IsAttackDelayOver() const override;
    // Armies aboard stay there on arrival (event 77) or go ashore (76).
    virtual bool IsRemainOnBoard() const { return m_remainOnBoard; }
    // Transports less the divisions of the armies aboard.
    int GetFreeTransportCapacity() const;
    int CountTransportedDivisions() const { return CountCarriedDivisions(); }
    bool HasTransportedArmies() const { return CountCarriedArmies() > 0; }
    int GetTransportedArmyCount() const { return CountCarriedArmies(); }
    // The army stands here or next door, fights nowhere, and fits.
    bool CanLoad(const CVQUnit& army) const;
    // Takes the army aboard: off the map, out of its battles, its retreat, dig-in and mission ended.
    bool LoadUnit(CVQUnit& army);
    void UnloadUnit(CVQUnit& army);
    // Takes the air group aboard; based where the fleet is.
    bool LoadAirUnit(CVQUnit& air);
    void UnloadAirUnit(CVQUnit& air);
    // Whether the fleet may put its army ashore in the province (a neighbour of its location).
    bool CanUnloadAt(int province) const;
    // The tick on the host: a raider at sea whose raid date has passed raids again.
    void RunRaidTick();

    CGameDate m_attackDelayDate;  // stamped when an army it carries attacks
    CGameDate m_nextRaidDate;     // convoy raiding waits until this date
    bool m_remainOnBoard = true;
    bool m_shownInPort = false;   // the counter stands at the port picture
    uint8_t m_coreFleet = 0;      // the admiral's core fleet: acts only in its core waters
};

// Strikes flown or fired from the base: artillery bombardment, 10-18 and the nuke.
bool IsBombingMissionType(int type);
// The direction 0 up, 1 up-right ... 7 up-left of a map vector (y downwards), each covering the
// 45 degrees centred on it.
int GetCompassDirection(int dx, int dy);

// The unit's retreat province (host only); the AI's retreat notification takes it as its callback.
int FindUnitRetreatProvince(CVQUnit& unit);

// Makes a unit of the kind (1 air, 2 land, 4 naval).
std::unique_ptr<CVQUnit> MakeUnit(int kind, int owner);

// A selection of units; Clear deselects them and empties the list. A unit that goes away leaves
// every selection that holds it.
class CVQSelectedUnitList : public CVQUnitList {
public:
    CVQSelectedUnitList();
    ~CVQSelectedUnitList();
    CVQSelectedUnitList(const CVQSelectedUnitList&) = delete;
    CVQSelectedUnitList& operator=(const CVQSelectedUnitList&) = delete;
    static void ForgetEverywhere(CVQUnit* unit);
    // The bars of the lists that hold the selected units (UnitListDraw.cpp).
    void DrawStatusBars(int time, bool (*test)(const CVQUnit&), CSpriteWorld* sprite) override;
    CVQUnit* HitTestStatusBar(int x, int y) const override;
    CVQUnit* HitTestCarriedArmy(int x, int y) const override;
    // The player's country (or one granting it control) may select the unit; while adding to a
    // selection, only a unit of the first selected unit's kind joins.
    bool CanSelect(const CVQUnit* unit, int playerCountry, bool adding) const;
    // Appends the unit and selects it (its path arrow shows).
    void Add(CVQUnit* unit);
    void Clear() override;
};


// Every leader of the session, owned here; countries and units only refer to them.
extern std::vector<std::unique_ptr<CVQLeader>> g_leaders;

// Merges each empty unit of the country in the province into the country's largest unit of the
// same kind in the list that holds it, or disbands it. False (nothing done) while a walk over the
// country's units is under way already.
bool MergeUnitsIntoLargest(CVQCountry* country, int province);
