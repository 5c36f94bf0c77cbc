// The provinces of the map: one array indexed by province id, made once at start-up and reused
// for every game. A province holds what the map data says of it (terrain, groupings, neighbours,
// resources, map points, port), what the game changes (owner, controller, buildings, stocks,
// weather, convoy raids) and what other subsystems park in it (units, combats, constructions,
// path-search and AI marks). Its identity is {4, id}.
#pragma once

#include "core/GameDate.h"
#include "core/Geometry.h"
#include "core/Identity.h"
#include "core/List.h"
#include "core/VQObj.h"
#include "military/UnitList.h"
#include "world/ConstructionList.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBuilding;
class CLSList;
class CConvoy;
class CDivision;
class CVQCombat;
struct CVQBombardData;
struct CVQWeatherPatternEventData;
class CProvinceDevelopment;
class CVQCombatList;
class CVQCountry;
class CVQOwnerArea;
class CVQPort;
class CVQUnit;

// The country id a province answers when it has no owner or controller.
constexpr int kNoCountry = -1;
// A province's answer to an event type it does not handle; the map view offers the game-wide
// events to every province only when the first one answers otherwise.
constexpr int kEventNotForProvince = 4;

// Slots of the province array: the map's provinces and the four border pseudo-provinces after them.
constexpr int kMaxProvinceCount = 10000;
constexpr int kBorderProvinceCount = 4;

// Terrain codes.
constexpr int kTerrainClear = 0;
constexpr int kTerrainForest = 1;
constexpr int kTerrainMountain = 2;
constexpr int kTerrainDesert = 3;
constexpr int kTerrainMarsh = 4;
constexpr int kTerrainHills = 5;
constexpr int kTerrainJungle = 6;
constexpr int kTerrainUrban = 7;
constexpr int kTerrainSea = 8;
constexpr int kTerrainInlandWater = 9;  // lake or river
constexpr int kTerrainNone = 10;        // before the province's row is read

// Weather codes.
constexpr int kWeatherClear = 0;
constexpr int kWeatherFrozen = 1;
constexpr int kWeatherRaining = 2;
constexpr int kWeatherSnowing = 3;
constexpr int kWeatherStorm = 4;
constexpr int kWeatherBlizzard = 5;
constexpr int kWeatherMuddy = 6;

// Adjacency kinds of a neighbour record; 0 only from an unknown kind name.
constexpr int kAdjacencyRiver = 1;
constexpr int kAdjacencySeaCrossing = 2;
constexpr int kAdjacencyCanal = 3;
constexpr int kAdjacencyImpassable = 4;
constexpr int kAdjacencyPlain = 5;

// Index 1 is the area record of the lake and river provinces; 0 is no area.
constexpr int kAreaNone = 0;
constexpr int kAreaInlandWater = 1;

constexpr int kProvinceBuildingSlots = 37;  // slot = building type 1..36; slot 0 unused
constexpr int kAirMissionTypes = 32;
constexpr int kRaidCountries = 444;

struct SNeighbour {
    int id = 0;
    int kind = kAdjacencyPlain;
    int extra = 0;
};

class CProvince : public CDrawable, public CIdentity {
public:
    CProvince();
    ~CProvince() override;

    // The clock, the game start, animation ticks, combats, damage, bombing, manpower, revolt risk,
    // capital and weather events; kEventNotForProvince for every other type.
    int HandleEvent(CVQEvent* event) override;
    // The units standing here and the fleets in its port, while the map mode shows units; 0.
    int Draw(int layer = 0) override;
    // A combat of the type (1 to 11) at the head of the combat list, which is made when missing;
    // null for another type.
    CVQCombat* StartCombat(const CGameDate& date, int type, const CVQID& id);

    // ---- The province block of scenarios and saved games: Read takes it after its "id" pair up
    // to and including its "}" and answers 0; ToScript builds it, "id" first.
    int Read(CScriptReader* reader) override;
    CLSList* ToScript();
    // The convoy date of the country as read (the date the province last saw its convoys raided
    // by it); RecordConvoyRaid spreads it to the enemy and allied dates.
    CGameDate GetConvoyDate(int country) const { return GetRaidDateByRaider(country); }
    void UpdateBorderValue();
    // The bombing report of the damage: each non-zero damage's text, or "NODAMAGE"; at most
    // 2,047 characters.
    static std::string DescribeBombing(const CVQBombardData& record);

    // Anti-air fire at up to the first 1,024 divisions (of the list, of the air unit); the damage
    // is added to the divisions' pending losses. Every draw comes from `random`: the shared
    // generator on the host, a battle's own inside a battle round.
    void FireAntiAir(const std::vector<CDivision*>& divisions, bool noStrengthDamage, class CRandomGenerator& random);
    void FireAntiAirAtUnit(CVQUnit* unit, class CRandomGenerator& random);
    void HitDivisionByAntiAir(CDivision& division, bool noStrengthDamage, class CRandomGenerator& random);

    // The attrition factor of a division standing here; 0 where it does not apply.
    float GetDivisionModifier(const CDivision& division) const;
    // The mean factor over the unit's divisions; 0 for a null unit or one without divisions.
    float GetAverageDivisionModifier(const CVQUnit* unit) const;
    // The lines that explain the factor (at most 2,047 characters); empty where no text applies.
    std::string DescribeDivisionModifiers(const CDivision& division) const;
    // Forgets the game state of the previous game; 0.
    virtual int ClearDynamicState();
    // Clears what the province row and the game fill, ahead of the row.
    void Reset();

    // The province id; also the identity's id and the index in the array.
    int GetIndex() const { return provinceId; }
    // Sets the id and the identity {4, id}.
    void SetProvinceId(int id);

    CVQCountry* GetOwner() const { return owner; }
    CVQCountry* GetController() const { return controller; }
    // The id of the owner or controller; kNoCountry when there is none.
    int GetOwnerId() const;
    int GetControllerId() const;
    // Store the new owner (controller) and the date of the change, nothing else: the game
    // start and the readers fill the fields this way. A change of hands in play goes through
    // the two-argument forms below.
    void SetOwner(CVQCountry* newOwner);
    void SetController(CVQCountry* newController);
    // Full changes of hands. A new owner takes the old owner's own units here away (unless
    // keepUnits) and takes control too when the old owner held it. A new controller resets the
    // effectivity and revolt risk, damages the buildings, dismantles reactors and rocket sites,
    // loots a captured capital and redoes the areas; treaty transfers move belligerence.
    void SetOwner(CVQCountry* newOwner, bool keepUnits);
    void SetController(CVQCountry* newController, bool byTreaty);
    // The list bookkeeping of a change of owner (controller): the province leaves the old
    // owner's owned (controlled) list and joins the new one's, once; null for none.
    void AssignOwner(CVQCountry* country);
    void AssignController(CVQCountry* country);

    CVQUnitList& GetUnitList() { return *unitList; }
    const CVQUnitList& GetUnitList() const { return *unitList; }
    // The combats going on here; null until the first one.
    CVQCombatList* GetCombatList() const { return combatList.get(); }
    // The combat list, made when the province has none yet.
    CVQCombatList& MakeCombatList();
    CVQOwnerArea* GetArea() const { return area; }

    bool IsSea() const { return terrain == kTerrainSea; }
    bool IsLand() const { return terrain != kTerrainSea && terrain != kTerrainInlandWater; }
    // Sea or inland water.
    bool IsWater() const { return !IsLand(); }
    bool IsCoastal() const { return coastal != 0; }
    bool IsAlwaysPassable() const { return alwaysPassable != 0; }
    bool HasPort() const { return port != nullptr; }
    int GetNavalBaseLevel() const { return portSeaZone; }
    int GetPoints() const { return points; }
    int GetRegion() const { return region; }
    int GetAreaRecordIndex() const { return areaIndex; }
    bool HasNoArea() const { return areaIndex == kAreaInlandWater; }
    bool IsSeaInArea() const { return areaIndex != kAreaNone && areaIndex != kAreaInlandWater && IsSea(); }

    // The leading neighbour records.
    int GetNeighbourCount() const { return neighbourCount; }
    int GetNeighbourId(int index) const { return neighbours[index].id; }
    const SNeighbour& GetNeighbour(int index) const { return neighbours[index]; }
    // The first leading record naming the province; false when none does.
    bool FindNeighbour(int id, int* index = nullptr) const;
    // Replaces the records by `recordCount` plain records {0, 5, 0}, of which the first
    // `leadingCount` lead (all of them when it is negative or larger).
    void MakeNeighbourRecords(int recordCount, int leadingCount = -1);
    // Stores a record and sets the shore and crossing flags it implies; an index outside the
    // records is ignored.
    void SetNeighbourRecord(int index, const SNeighbour& record);
    // Inserts the record as the last leading one, ahead of the trailing inland-water records.
    void AddNeighbour(const SNeighbour& record);

    // The building of the type; the shared empty building (type 0, size 0) when there is none.
    const CBuilding& GetBuilding(int type) const;
    // The province has a building of the type (not the shared empty one).
    bool HasBuilding(int type) const;
    // Puts the building into the slot of its type, deleting a real building held there.
    void SetBuilding(std::unique_ptr<CBuilding> building);
    // A new building of the type at this province with size and current size `size`.
    void AddBuilding(int type, float size);

    void SetTerrain(int code);
    // The indices of the province's area, region, continent and climate records.
    void SetGroups(int newAreaIndex, int newRegion, int newContinent, int newClimate);
    void SetAreaIndex(int index);
    void SetBoundingBox(int minX, int minY, int maxX, int maxY);
    // Manpower and its maximum and base, as the province row gives them.
    void SetManpower(float value);
    // Output per day, its maximum and its whole base of a resource (0 oil, 1 energy, 2 metal,
    // 3 rare materials).
    void SetResourceOutput(int resource, float value);
    // The sea province beside the port; below 1 the province has no port and no beach.
    void SetPortSeaZone(int zone);
    // A new port picture at `portPosition` opening into `portSeaZone`.
    void MakePort();

    // Returns the value given; stores it within 0..62.
    int SetMapColour(int value);
    void SetColourSlot(int slot);

    void RecordConvoyRaid(int raider, const CGameDate& date);
    bool IsConvoyRaidRecent(int country) const;
    CGameDate GetRaidDateByRaider(int country) const { return DateOf(raidDateByRaider, country); }
    // That date's day, without making the date (the admiral reads it for every province).
    int GetRaidDayByRaider(int country) const { return DayOf(raidDateByRaider, country); }
    CGameDate GetConvoyRaidDate(int country) const { return DateOf(convoyRaidDate, country); }
    CGameDate GetFriendlyRaidDate(int country) const { return DateOf(friendlyRaidDate, country); }

    bool IsVisibleTo(int country) const;
    // The provinces of the province's area, in id order. Kept by area and made again after the
    // province array or any province's area changes; the list lives until then.
    const std::vector<CProvince*>& GetAreaProvinces() const;

    // True when the province lies on the night side of the map at that date; false for none.
    static bool GetNightState(const CProvince* province, const CGameDate& date);
    bool IsNightNow() const;
    // Puts the unit into the unit list, or a fleet into the port's fleet list: at the head for the
    // local player's units, else at the tail; once, never into province 0, never a dying unit.
    void AddUnit(CVQUnit* unit);
    // The neighbour questions read the leading records; "passable" is any kind but impassable.
    bool HasPassableBorderWith(int id) const;
    bool HasRiverOrSeaCrossingTo(int id) const;
    // A land province without a land neighbour; never a water province.
    bool IsIsland() const;
    bool IsAdjacentToController(const CVQCountry* country) const;
    bool IsAdjacentToOwnerOrController(const CVQCountry* country) const;
    bool IsAdjacentToOwnedAndControlled(const CVQCountry* country) const;
    // The enemy divisions of the country standing in the land neighbours.
    int CountNeighbourUnitsOf(const CVQCountry* country) const;
    // A passable land neighbour held by an enemy of the controller (with units there, when asked).
    bool HasHostileNeighbour(bool withUnits) const;
    // Some neighbour is held by an enemy of the country and none of those has infrastructure above 0.1.
    bool EnemyNeighboursLackInfrastructure(const CVQCountry* country) const;
    // A unit that is not retreating and whose owner is at war with the country stands here.
    bool HasEnemyUnit(int country) const;
    bool HasEnemyLandUnit(int country) const;
    // A combat other than an artillery bombardment goes on here.
    bool HasActiveCombat() const;
    // True when this is one of the five straits and it is closed to the country.
    bool IsStraitClosedFor(int country) const;
    // The sailing distance to the other province; 0 when either has no sea index.
    float GetNavalDistanceTo(const CProvince& other) const;
    // The defender's factor of the terrain.
    float GetTerrainDefenceFactor() const;
    // Both are water and each may sail to the other's sea region.
    bool CanSailTo(int country, int other) const;
    // The passage rule between the enclosed seas and the open sea for the country.
    bool CanSailBetweenRegions(int country, int other) const;
    bool IsColonialRegion() const;

    // The share of the industry the controller gets; 0 without a controller.
    float GetOwnershipEfficiency() const;
    // The ceiling of effectivity; 0 without controller or owner.
    float GetEffectiveIndustry() const;
    float GetIndustryOutput() const;
    // What the controller gets of a raw amount of a resource (0 oil .. 3 rare materials); 0 without
    // a controller.
    float GetResourceOutput(int resource, float amount) const;
    float GetResourceOutput0(float amount) const { return GetResourceOutput(0, amount); }
    float GetResourceOutput1(float amount) const { return GetResourceOutput(1, amount); }
    float GetResourceOutput2(float amount) const { return GetResourceOutput(2, amount); }
    float GetResourceOutput3(float amount) const { return GetResourceOutput(3, amount); }
    // 0 for a province that is not national to its controller, and without a controller.
    float GetNationalValue() const;
    // The weight of the province for the country; 0 for no country, else at least 1.
    float GetStrategicValue(const CVQCountry* country) const;
    float GetStrategicValueThird(const CVQCountry* country) const;

    // Recomputes resistance, suppression and the effective resistance, and answers the latter;
    // 0 with nothing changed for a province without crossing flag, owner or controller.
    int GetRevoltPressure();
    struct SRevoltPressure {
        int resistance = 0;
        float suppression = 0.0f;
        int effectiveResistance = 0;
    };
    // The figures GetRevoltPressure would store, leaving the province as it is (for windows, which
    // must not change the game); the stored figures where it would change nothing.
    SRevoltPressure ComputeRevoltPressure() const;

    // The province whose stock supplies the country's units here; -1 for none.
    int GetSupplyDistance(const CVQCountry* country) const;
    bool IsSuppliedFor(const CVQCountry* country) const;
    // Finds the supplying province of the land area again through the controller.
    void RecomputeLandArea();
    // The head of the land area: landAreaMainProvince while it lies in this province's area (or
    // this province has none), else the area's main province.
    int GetAreaMainProvince() const;
    // Adds to the supply stock within 0..9999; a stock that runs dry or fills again makes the
    // provinces it supplies, or may supply, look for their source again.
    void AddSupplies(float amount);

    // The naval base slot; a real base also marks the province as having had one.
    void SetNavalBase(std::unique_ptr<CBuilding> building);
    // The building in the air base slot; null when there is none.
    const CBuilding* GetFortification() const;
    float GetCoastalFortSize() const;
    // 0 without owner.
    float GetAntiAirSize() const;
    // The country that takes control when `capturer` captures the province; null without owner.
    CVQCountry* GetCaptor(CVQCountry* capturer) const;
    // Hands the province to the captor through a change-of-control event run for everyone;
    // nothing for water, a province nobody holds, or a captor that holds it already. A network
    // host holds it for the end of the hour's work (through the combat server); `capturer`, the
    // country whose army took it, is asked again there if another capture came first.
    void ResolveCapture(CVQCountry* captor, CVQCountry* capturer = nullptr);
    // The same, at once.
    void ResolveCaptureNow(CVQCountry* captor);

    // What the hourly walk over every province reads comes first and together: the walk touches
    // each of the large province objects, and every scattered field costs it a cache miss.
    CVQCountry* owner = nullptr;
    CVQCountry* controller = nullptr;
    // The controller every neighbour held by anyone was held by when last looked at: while it
    // still holds this province, no neighbour can take it. Null when unknown; a change of
    // controller here or next door forgets it.
    const CVQCountry* interiorOf = nullptr;
    std::unique_ptr<CVQUnitList> unitList;
    std::unique_ptr<SNeighbour[]> neighbours;
    int neighbourCount = 0;        // leading records
    int neighbourRecordCount = 0;  // all records
    uint8_t hasCrossing = 0;
    float airMissionLoad[kAirMissionTypes] = {};
    CBuilding* buildings[kProvinceBuildingSlots] = {};  // real buildings owned; never null
    CList<CProvinceDevelopment*> developments;  // not owned
    CVQConstructionList constructions;          // owned
    int addedNeighbourCount = 0;
    int mapColour = 31;
    int colourSlot = 0;
    uint8_t prioritized = 0;
    // The convoys whose paths pass here, in the order the hourly check marks them; not owned.
    // A vector keeps its room when cleared, so the hourly rebuild allocates nothing.
    std::vector<CConvoy*> convoys;
    // A battle of the local player's units is fought here (the map marks it).
    bool m_battleShown = false;
    // The owners of the convoys whose paths pass here, once per convoy; rebuilt hourly.
    std::vector<int> convoyCountries;
    int seaIndex = -1;
    uint8_t unenterable = 0;
    uint8_t seaReached = 0;
    int beach = 0;
    int portSpriteFlag = 0;
    int landAreaMainProvince = 0;
    int points = 0;
    std::unique_ptr<CVQCombatList> combatList;
    int provinceId = 0;
    uint8_t hasNavalBase = 0;
    float manpower = 0.0f;
    float maxManpower = 0.0f;
    float baseManpower = 0.0f;
    float oil = 0.0f;
    float rareMaterials = 0.0f;
    float energy = 0.0f;
    float metal = 0.0f;
    float maxOil = 0.0f;
    float maxRareMaterials = 0.0f;
    float maxEnergy = 0.0f;
    float maxMetal = 0.0f;
    float revoltRisk = 0.0f;
    int effectiveResistance = 0;
    int resistance = 0;
    float suppression = 0.0f;
    float effectivity = -1.0f;  // -1: not computed yet
    int baseOil = 0;
    int baseEnergy = 0;
    int baseMetal = 0;
    int baseRareMaterials = 0;
    int climate = 0;
    int terrain = kTerrainNone;
    int csvValue8 = 0;
    int csvValue9 = 0;
    float supplyStock = 0.0f;
    float landAreaSupplyNeed = 0.0f;
    float landAreaOilNeed = 0.0f;
    float rareMaterialsStock = 0.0f;
    float metalStock = 0.0f;
    float energyStock = 0.0f;
    float oilStock = 0.0f;
    int continent = 0;
    int region = 0;
    int borderValue = 0;
    int weather = kWeatherClear;
    uint8_t drawEnabled = 0;
    uint8_t inCombatMark = 0;
    int boundingBox[4] = {};  // min x, min y, max x, max y
    CGameDate nationalismDate;
    CGameDate controlDate;
    int portSeaZone = 0;
    CPoint portPosition;
    CPoint portFleetPosition;
    CPoint centrePosition;
    CPoint unitPosition;
    CPoint beachPosition;
    int beachFrame = 0;
    CPoint cityPosition;
    CPoint symbolPosition;
    std::unique_ptr<CVQPort> port;
    uint8_t visible = 0;
    uint8_t crossingFlag = 0;
    uint8_t coastal = 0;
    uint8_t alwaysPassable = 0;
    CProvince* pathParent = nullptr;
    float pathCost = 0.0f;
    float pathEstimate = 0.0f;
    uint8_t pathInOpen = 0;
    uint8_t pathReached = 0;  // reached in the running search; the exits clear it
    CVQOwnerArea* area = nullptr;

    // Kept for the subsystems that fill them. The first country list is emptied by Reset; the
    // revolt claimants (the countries that may arise here by revolt, as often as their creation
    // records name the province) outlive it, as the rules fill them once.
    CList<int> countryMarks;
    std::vector<int> revoltClaimants;
    uint8_t markFlag = 0;
    int markValue = 0;
    // The computer opponent's marks (host only): the front the province belongs to, the king
    // that looks after it, the nuclear strike plan that reserved it, the front's reserve-step
    // counter, and the garrison minister's value, own garrison divisions and flags.
    class CFront* aiFront = nullptr;
    class CAIKing* aiKing = nullptr;
    class CAIAirProvinceTargetPlan* aiNuclearPlan = nullptr;
    int aiReserveCount = 0;
    float garrisonValue = 0.0f;
    int32_t garrisonDivisions = 0;
    int32_t garrisonFlags = 0;

    // Not yet computed by the world; set by the callers that need them.
    std::bitset<kRaidCountries> m_visibleTo;
    int m_captures = 0;     // captures resolved here

private:
    // Written through SetAreaIndex only, so that the lists by area learn of every change.
    int areaIndex = kAreaNone;

    void OnTimerHour();
    void CheckIsolation();
    // Forgets what this province and its neighbours knew of the controllers around them.
    void ForgetInteriorAround();
    void OnTimerDay();
    void MoveEffectivity();
    void CheckUndefendedFall();
    void OnAnimationTick(CVQEvent& event);
    void OnGameStarted();
    void DamageBuilding(int type, float damage);
    void DeleteCombat(const CVQID& id);
    bool ExpireConstruction(const CVQID& id);
    void ApplyBombing(const CVQBombardData& record);
    void ReportBombing(const CVQBombardData& record);
    void StartWeatherPattern(const CVQWeatherPatternEventData& record);
    void AddToWeatherPattern(const CVQWeatherPatternEventData& record);

    using CRaidTable = std::array<int32_t, kRaidCountries>;  // total hours of the dates
    static CGameDate DateOf(const CRaidTable& table, int country);
    static int DayOf(const CRaidTable& table, int country);

    // Raid dates are kept as total hours: three tables of full dates for each of 10,004
    // provinces would take a third of a gigabyte.
    CRaidTable raidDateByRaider{};
    CRaidTable convoyRaidDate{};
    CRaidTable friendlyRaidDate{};
};

// The province array: g_provinceCount provinces and the border pseudo-provinces after them.
extern CProvince* g_provinces;
extern int g_provinceCount;

// Makes the array of count + 4 fresh provinces (any earlier array is destroyed).
// Counts the changes the countries' border tables read: a province changing hands, an area
// regrouped, a building set or cleared, a core province added or dropped. A table worked out at
// the same count is still right, so the hourly rebuild can keep it.
void NoteHoldingsChanged();
uint64_t GetHoldingsEpoch();
// Counts the changes of what the land ways are made of: terrain, neighbours, closed provinces
// and the array. A flood over the land made at the same count still holds.
void NoteLandShapeChanged();
uint64_t GetLandShapeEpoch();

void MakeProvinceArray(int count);
// The provinces the array was made for (the border pseudo-provinces not counted); tables read
// later never count more.
int GetProvinceArraySize();
// Destroys the array; afterwards there are no provinces.
void FreeProvinceArray();

int GetProvinceCount();
// The straight line between the provinces' unit positions, the short way round the map, in
// hundreds of map pixels x 0.66; 0 for a province with itself or an id outside the array.
float ProvinceDistance(int from, int to);
// The province of that id; null outside the array (ids arrive from saved games and peers).
// Inline: the hours look provinces up some millions of times a game month.
inline CProvince* GetProvince(int id) {
    if (!g_provinces || id < 0 || id >= g_provinceCount) return nullptr;
    return &g_provinces[id];
}

// Changes of control since the program started; the map redraws after each.
extern int g_controlChangeCount;
// The change-of-control record (130) for its addressee: the country takes control of the
// province named in it; nothing for a province off the map.
void ChangeProvinceControl(CVQCountry* country, const class CVQEvent& event);
