/*
 * Holds the province array and the basic state of its provinces: holders, neighbours, buildings,
 * resources and convoy raid dates. Data derived from the provinces is not updated in place;
 * changes raise counters (holdings, land shape, output, areas), and a table made at an older count
 * is made again when next needed. Setting up has an order: the array comes first, then terrain and
 * area of the provinces, then the neighbour records, because storing a record derives shore flags
 * from both sides. The plain setters store fields, while AssignOwner and AssignController also
 * keep the countries' province lists right.
 */
#include "world/Province.h"

#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "world/BattleProvinces.h"
#include "world/ProvinceArrayGeneration.h"
#include "world/Building.h"
#include "world/OutputEpoch.h"
#include "world/Construction.h"
#include "world/MapSize.h"
#include "world/Port.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

CProvince* g_provinces = nullptr;
int g_provinceCount = 0;

namespace {

// The provinces that made a battle list, for the array they were counted in.
struct SBattleProvinces {
    const CProvince* array = nullptr;
    int count = 0;
    std::set<int> ids;
};
SBattleProvinces g_battleProvinces;

// The number of the convoy raid memory (days) in the economy block.
constexpr int kConvoyRaidMemory = 76;

// The raid tables have kRaidCountries entries, so the methods here that index them by a given
// country ask this first; kNoCountry (-1) fails it.
bool IsRaidCountry(int country) {
    return country >= 0 && country < kRaidCountries;
}
}  // namespace

CProvince::CProvince() : unitList(std::make_unique<CVQUnitList>()) {
    // From here on a slot points at a real building or at the shared empty one, so GetBuilding can
    // dereference it without a null check. Reset starts at slot 1, which leaves slot 0 to this
    // loop.
    for (CBuilding*& slot : buildings) slot = &GetEmptyBuilding();
    Reset();
    // Reset leaves terrain, hasNavalBase and effectivity as they are, so they get their starting
    // values here.
    terrain = kTerrainNone;
    hasNavalBase = 0;
    effectivity = -1.0f;
    NoteOutputChanged();
    weather = kWeatherClear;
}

CProvince::~CProvince() {
    // The empty building is shared by all provinces and must outlive them, so it is skipped.
    // Constructions are owned and deleted; developments are only unlinked.
    for (int type = 1; type < kProvinceBuildingSlots; ++type)
        if (buildings[type] != &GetEmptyBuilding()) delete buildings[type];
    constructions.DeleteAll();
    developments.RemoveAll();
}

// Id, terrain, area and other groups, neighbour records, units, constructions and raid dates stay
// as they are. ClearDynamicState is what empties the units, constructions and raid dates.
void CProvince::Reset() {
    NoteHoldingsChanged();
    ForgetInteriorAround();
    hasCrossing = 0;
    controller = nullptr;
    owner = nullptr;
    points = 0;
    csvValue8 = 0;
    landAreaMainProvince = 0;
    beach = 0;
    portSpriteFlag = 0;
    borderValue = 0;
    weather = kWeatherClear;
    revoltRisk = 0.0f;
    effectiveResistance = 0;
    resistance = 0;
    suppression = 0.0f;
    supplyStock = 0.0f;
    rareMaterialsStock = metalStock = energyStock = oilStock = 0.0f;
    unenterable = 0;
    NoteLandShapeChanged();
    seaReached = 0;
    inCombatMark = 0;
    crossingFlag = 0;
    coastal = 0;
    alwaysPassable = 0;
    pathParent = nullptr;
    pathCost = pathEstimate = 0.0f;
    pathInOpen = 0;
    std::fill(std::begin(airMissionLoad), std::end(airMissionLoad), 0.0f);
    markFlag = 0;
    markValue = 0;
    aiFront = nullptr;
    aiKing = nullptr;
    aiNuclearPlan = nullptr;
    aiReserveCount = 0;
    garrisonValue = 0.0f;
    garrisonDivisions = garrisonFlags = 0;
    addedNeighbourCount = 0;
    mapColour = 31;
    // A port or combat list left over is freed here rather than lost.
    port.reset();
    combatList.reset();
    developments.RemoveAll();
    countryMarks.RemoveAll();
    // Hour, day and month are carried over from the old date; only the last part is given as 0.
    nationalismDate =
        CGameDate(nationalismDate.GetHour(), nationalismDate.GetDay(), nationalismDate.GetMonth(), 0);
    for (int type = 1; type < kProvinceBuildingSlots; ++type) {
        // The slot must go back to the shared building after the delete, or GetBuilding would
        // follow a dangling pointer.
        if (buildings[type] != &GetEmptyBuilding()) delete buildings[type];
        buildings[type] = &GetEmptyBuilding();
    }
}

// Owner, controller, buildings and stocks survive this call. The province's id may linger in
// g_battleProvinces after its combat list is gone; ProvincesWithBattleLists weeds it out when next
// asked.
int CProvince::ClearDynamicState() {
    combatList.reset();
    constructions.DeleteAll();
    unitList->RemoveAll();
    if (port) {
        port->fleets.RemoveAll();
        port.reset();
    }
    effectivity = -1.0f;
    NoteOutputChanged();
    prioritized = 0;
    raidDateByRaider.fill(0);
    convoyRaidDate.fill(0);
    friendlyRaidDate.fill(0);
    controlDate.Clear();
    hasNavalBase = 0;
    return 0;
}

void CProvince::SetProvinceId(int id) {
    provinceId = id;
    SetId(kIdTypeProvince, id);
}

int CProvince::GetOwnerId() const {
    return owner ? owner->GetIndex() : kNoCountry;
}

int CProvince::GetControllerId() const {
    return controller ? controller->GetIndex() : kNoCountry;
}

// The country's list of owned provinces is not touched. AssignOwner is the counterpart that moves
// the id between the lists, but it leaves nationalismDate alone.
void CProvince::SetOwner(CVQCountry* newOwner) {
    owner = newOwner;
    NoteHoldingsChanged();
    nationalismDate = GetCurrentDate();
}

void CProvince::SetController(CVQCountry* newController) {
    ForgetInteriorAround();
    // Only replacing or removing an existing controller dates the change; a province that had none
    // keeps its controlDate.
    if (controller) controlDate = GetCurrentDate();
    controller = newController;
}

CVQCombatList& CProvince::MakeCombatList() {
    if (!combatList) {
        combatList = std::make_unique<CVQCombatList>(true);
        // Another array, or a changed size, is counted afresh when next asked.
        SBattleProvinces& known = g_battleProvinces;
        // The id is the offset in the array. A border province lies at or past g_provinceCount, so
        // it gets its combat list but is not recorded.
        if (known.array == g_provinces && known.count == g_provinceCount && this >= g_provinces &&
            this < g_provinces + g_provinceCount)
            known.ids.insert(static_cast<int>(this - g_provinces));
    }
    return *combatList;
}

// The set returned is the live one, with ids ascending. MakeCombatList may add to it while a
// caller walks it, and another call here may erase entries, so a caller that does either during
// its walk should copy the ids first.
const std::set<int>& ProvincesWithBattleLists() {
    SBattleProvinces& known = g_battleProvinces;
    if (known.array != g_provinces || known.count != g_provinceCount) {
        known.array = g_provinces;
        known.count = g_provinceCount;
        known.ids.clear();
        // This scan of the whole array runs only after the array or its count changed; otherwise a
        // call costs as much as there are recorded battles.
        for (int id = 0; id < g_provinceCount; ++id)
            if (g_provinces[id].GetCombatList()) known.ids.insert(id);
        return known.ids;
    }
    // A list dropped since leaves its province.
    for (auto it = known.ids.begin(); it != known.ids.end();)
        it = g_provinces[*it].GetCombatList() ? std::next(it) : known.ids.erase(it);
    return known.ids;
}

// Trailing records are not searched, and *index keeps its old value when nothing is found.
bool CProvince::FindNeighbour(int id, int* index) const {
    for (int i = 0; i < neighbourCount; ++i) {
        if (neighbours[i].id != id) continue;
        if (index) *index = i;
        return true;
    }
    return false;
}

void CProvince::MakeNeighbourRecords(int recordCount, int leadingCount) {
    recordCount = std::max(recordCount, 0);
    neighbours = std::make_unique<SNeighbour[]>(static_cast<size_t>(recordCount));
    neighbourRecordCount = recordCount;
    // With 5 records, a leadingCount of 3 gives 3, while -1 or 7 gives 5. Shore and crossing flags
    // set by earlier records stay until Reset clears them.
    neighbourCount = leadingCount < 0 || leadingCount > recordCount ? recordCount : leadingCount;
    NoteLandShapeChanged();
}

// The flags are only ever raised here: overwriting a record does not take back what the old one
// implied. They rest on the terrain and area known at this moment, so both provinces need theirs
// beforehand.
void CProvince::SetNeighbourRecord(int index, const SNeighbour& record) {
    if (index < 0 || index >= neighbourRecordCount) return;
    neighbours[index] = record;
    NoteLandShapeChanged();
    const CProvince* neighbour = GetProvince(record.id);
    if (neighbour) {
        if (IsLand() && neighbour->IsSea() && neighbour->GetAreaRecordIndex() != kAreaInlandWater)
            coastal = 1;
        // The comparison with kTerrainSea leaves out a neighbour without terrain yet (10), which
        // IsLand would count as land, and inland water (9).
        if (IsSea() && neighbour->terrain < kTerrainSea) alwaysPassable = 1;
    }
    if (record.kind == kAdjacencyRiver || record.kind == kAdjacencySeaCrossing) crossingFlag = 1;
}

void CProvince::AddNeighbour(const SNeighbour& record) {
    // With 4 leading records out of 6, records 0 to 3 keep their places, 4 and 5 move to 5 and 6,
    // and the new one takes index 4; the counts become 5 and 7.
    auto grown = std::make_unique<SNeighbour[]>(static_cast<size_t>(neighbourRecordCount) + 1);
    for (int i = 0; i < neighbourCount; ++i) grown[i] = neighbours[i];
    for (int i = neighbourCount; i < neighbourRecordCount; ++i) grown[i + 1] = neighbours[i];
    neighbours = std::move(grown);
    const int at = neighbourCount;
    ++neighbourCount;
    ++neighbourRecordCount;
    // What was known of the surrounding controllers did not include the new neighbour.
    interiorOf = nullptr;
    // The counts must have grown by now: without trailing records the new index equals the old
    // record count, and SetNeighbourRecord would ignore it.
    SetNeighbourRecord(at, record);
    ++addedNeighbourCount;
}

const CBuilding& CProvince::GetBuilding(int type) const {
    if (type < 1 || type >= kProvinceBuildingSlots) return GetEmptyBuilding();
    return *buildings[type];
}

bool CProvince::HasBuilding(int type) const {
    const CBuilding& building = GetBuilding(type);
    // Both tests are needed: the slot may hold the shared building, or an object whose type is 0.
    return &building != &GetEmptyBuilding() && building.type != 0;
}

void CProvince::SetBuilding(std::unique_ptr<CBuilding> building) {
    // A building with a type outside 1 to 36 is destroyed on return, as the parameter owns it; the
    // slots stay unchanged.
    if (!building || building->type < 1 || building->type >= kProvinceBuildingSlots) return;
    CBuilding*& slot = buildings[building->type];
    if (slot != &GetEmptyBuilding()) delete slot;
    slot = building.release();
    NoteHoldingsChanged();
}

void CProvince::AddBuilding(int type, float size) {
    std::unique_ptr<CBuilding> building = MakeBuilding(type);
    building->location = provinceId;
    building->size = building->currentSize = size;
    SetBuilding(std::move(building));
    // SetBuilding counts a change of holdings only, so the change of output is counted here.
    NoteOutputChanged();
}

void CProvince::SetGroups(int newAreaIndex, int newRegion, int newContinent, int newClimate) {
    // Going through the setter lets the lists by area learn of the move.
    SetAreaIndex(newAreaIndex);
    region = newRegion;
    continent = newContinent;
    climate = newClimate;
}

void CProvince::SetBoundingBox(int minX, int minY, int maxX, int maxY) {
    boundingBox[0] = minX;
    boundingBox[1] = minY;
    boundingBox[2] = maxX;
    boundingBox[3] = maxY;
}

void CProvince::SetManpower(float value) {
    manpower = maxManpower = baseManpower = value;
}

void CProvince::SetResourceOutput(int resource, float value) {
    // The base is cut towards zero: a value of 2.9 gives base 2, while output and maximum keep
    // 2.9. An unknown resource changes nothing.
    const int base = static_cast<int>(value);
    switch (resource) {
        case 0:
            oil = maxOil = value;
            baseOil = base;
            break;
        case 1:
            energy = maxEnergy = value;
            baseEnergy = base;
            break;
        case 2:
            metal = maxMetal = value;
            baseMetal = base;
            break;
        case 3:
            rareMaterials = maxRareMaterials = value;
            baseRareMaterials = base;
            break;
        default:
            break;
    }
}

void CProvince::SetPortSeaZone(int zone) {
    portSeaZone = zone;
    if (zone < 1) beach = portSpriteFlag = 0;
}

// Sea zone and port position are read now, so they must be set beforehand. An earlier port is
// replaced and its fleet list goes with it.
void CProvince::MakePort() {
    port = std::make_unique<CVQPort>(portSeaZone);
    port->SetPosition(portPosition.x, portPosition.y);
}

// A value of 70 is stored as 62, yet 70 is returned.
int CProvince::SetMapColour(int value) {
    mapColour = std::clamp(value, 0, 62);
    return value;
}

void CProvince::SetColourSlot(int slot) {
    // Bit 0x20 marks a hidden province: slot 5 is stored as 5 when visible and as 37 when hidden.
    // The choice is made at the time of the call, so a later change of visible needs another call.
    colourSlot = visible ? (slot & 0x1f) : (slot | 0x20);
}

// One raid is noted three ways: under the raider, for each country hostile to it, and for each
// other country allied with it. The method overwrites without comparing, so the last call wins
// even with an earlier date.
void CProvince::RecordConvoyRaid(int raider, const CGameDate& date) {
    if (!IsRaidCountry(raider)) return;
    const int32_t hours = date.GetTotalHours();
    raidDateByRaider[static_cast<size_t>(raider)] = hours;
    for (int j = 0; j < kRaidCountries; ++j) {
        const CVQCountry* country = GetCountry(j);
        if (!country) continue;
        const CVQDipRelation& relation = country->GetRelation(raider);
        // The rebel country is at odds with everyone else without a declared war. A war whose
        // warCancel is set does not make an enemy.
        const bool enemy = j != raider && (j == kRebelCountry || raider == kRebelCountry ||
                                           (relation.war != 0 && relation.warCancel == 0));
        if (enemy)
            convoyRaidDate[static_cast<size_t>(j)] = hours;
        else if (country->IsAlliedWith(raider))
            friendlyRaidDate[static_cast<size_t>(j)] = hours;
    }
}

bool CProvince::IsConvoyRaidRecent(int country) const {
    if (!IsRaidCountry(country)) return false;
    const float memory = g_global ? g_global->miscEconomy[kConvoyRaidMemory] : 0.0f;
    const int32_t days = GetCurrentDate().GetTotalDays() - convoyRaidDate[static_cast<size_t>(country)] / 24;
    // The comparison is strict: with a memory of 30 days a raid 29 days ago is recent and one 30
    // days ago is not. Without g_global the memory is 0, and even a raid today answers false.
    return memory > static_cast<float>(days);
}

CGameDate CProvince::DateOf(const CRaidTable& table, int country) {
    CGameDate date;
    // For a country outside the table the date stays as its default constructor made it.
    if (IsRaidCountry(country)) date.SetFromHours(table[static_cast<size_t>(country)]);
    return date;
}

int CProvince::DayOf(const CRaidTable& table, int country) {
    if (!IsRaidCountry(country)) return 0;
    // Clamping comes before the division, so negative hours answer day 0.
    return std::clamp<int32_t>(table[static_cast<size_t>(country)], 0, CGameDate::kMaxTotalHours) / CGameDate::kHoursPerDay;
}

bool CProvince::IsVisibleTo(int country) const {
    // The range is tested first because std::bitset::test throws for a position outside the set.
    return country >= 0 && country < static_cast<int>(m_visibleTo.size()) && m_visibleTo.test(country);
}

namespace {
int s_provinceArraySize = 0;
int s_provinceArrayGeneration = 0;

// The provinces of the array by area, in id order. Missions and servers ask for an area's
// provinces every hour; areas change only while a map is read, so the lists are made once per
// change of the array or of any province's area, and for the array's count at the time.
struct SAreaLists {
    uint64_t changes = 0;  // s_areaChanges when made
    const CProvince* array = nullptr;
    int count = -1;
    std::vector<int> areas;  // ascending; lists[i] holds area areas[i]
    std::vector<std::vector<CProvince*>> lists;
    bool Current() const;
    void Make();
};
// Starts above the 0 held by a fresh SAreaLists, so the first question makes the lists.
uint64_t s_areaChanges = 1;
SAreaLists s_areaLists;

bool SAreaLists::Current() const {
    return changes == s_areaChanges && array == g_provinces && count == g_provinceCount;
}

void SAreaLists::Make() {
    std::map<int, std::vector<CProvince*>> byArea;
    // Walking by id puts each list in id order, and the map hands the areas over in ascending
    // order, which the binary search in GetAreaProvinces relies on. Border provinces lie past the
    // count and join no list.
    for (int id = 0; g_provinces && id < g_provinceCount; ++id)
        byArea[g_provinces[id].GetAreaRecordIndex()].push_back(&g_provinces[id]);
    areas.clear();
    lists.clear();
    for (auto& [area, members] : byArea) {
        areas.push_back(area);
        lists.push_back(std::move(members));
    }
    changes = s_areaChanges;
    array = g_provinces;
    count = g_provinceCount;
}
}  // namespace

void CProvince::SetAreaIndex(int index) {
    // Storing the same index again leaves the lists valid and saves making them anew.
    if (index == areaIndex) return;
    areaIndex = index;
    ++s_areaChanges;
}

const std::vector<CProvince*>& CProvince::GetAreaProvinces() const {
    static const std::vector<CProvince*> none;
    if (!s_areaLists.Current()) s_areaLists.Make();
    const auto& areas = s_areaLists.areas;
    const auto at = std::lower_bound(areas.begin(), areas.end(), areaIndex);
    // lower_bound stops at the next higher area when this one is missing, hence the comparison.
    // With areas 0, 1 and 5, area 5 is found at position 2 and answers lists[2], while area 3 also
    // stops there and answers the empty list.
    if (at == areas.end() || *at != areaIndex) return none;
    return s_areaLists.lists[static_cast<size_t>(at - areas.begin())];
}

namespace {
// The counters start at 1 and only rise, so a stored count of 0 matches none of them.
uint64_t s_holdingsEpoch = 1;
uint64_t s_landShapeEpoch = 1;
uint64_t s_outputEpoch = 1;
}  // namespace

void NoteHoldingsChanged() { ++s_holdingsEpoch; }
uint64_t GetHoldingsEpoch() { return s_holdingsEpoch; }
void NoteLandShapeChanged() { ++s_landShapeEpoch; }
uint64_t GetLandShapeEpoch() { return s_landShapeEpoch; }
void NoteOutputChanged() { ++s_outputEpoch; }
uint64_t GetOutputEpoch() { return s_outputEpoch; }

// Shore flags already derived by SetNeighbourRecord, here or at the neighbours, are not worked out
// again.
void CProvince::SetTerrain(int code) {
    terrain = code;
    NoteLandShapeChanged();
}

void MakeProvinceArray(int count) {
    FreeProvinceArray();
    // A count of 12000 becomes 10000, and 10004 provinces are made with the border ones.
    count = std::clamp(count, 0, kMaxProvinceCount);
    // g_provinces is still null while the constructors run, so GetProvince answers null to them.
    // Pointers into the earlier array are dead by now; the generation raised below lets their
    // holders notice.
    g_provinces = new CProvince[static_cast<size_t>(count + kBorderProvinceCount)];
    g_provinceCount = count;
    s_provinceArraySize = count;
    ++s_provinceArrayGeneration;
    NoteLandShapeChanged();
}

int GetProvinceArrayGeneration() { return s_provinceArrayGeneration; }

void FreeProvinceArray() {
    // Without this, a new array at the same address with the same count would pass for the old one
    // in SAreaLists::Current, and the lists would keep pointers to destroyed provinces.
    ++s_areaChanges;
    NoteLandShapeChanged();
    NoteHoldingsChanged();
    delete[] g_provinces;
    g_provinces = nullptr;
    g_provinceCount = 0;
    s_provinceArraySize = 0;
}

int GetProvinceArraySize() {
    return s_provinceArraySize;
}

int GetProvinceCount() {
    return g_provinceCount;
}

float ProvinceDistance(int from, int to) {
    const CProvince* a = GetProvince(from);
    const CProvince* b = GetProvince(to);
    if (!a || !b || from == to) return 0.0f;
    double dx = std::abs(a->unitPosition.x - b->unitPosition.x);
    // The map closes on itself from east to west, so a gap wider than half of it is measured the
    // other way; north to south there is no such way round.
    if (dx > kMapWidth / 2) dx = kMapWidth - dx;
    const double dy = a->unitPosition.y - b->unitPosition.y;
    // Offsets of 300 and 400 pixels make 500, then 5 hundreds, and 3.3 as the result.
    return static_cast<float>(std::sqrt(dx * dx + dy * dy) / 100.0 * 0.66);
}

namespace {

// Moves the province id from the old holder's list to the new holder's list.
void MoveBetweenLists(int province, CVQCountry*& holder, CVQCountry* country, std::vector<int> CVQCountry::*list) {
    // The id must leave the old list before holder, which refers to the province's own field, is
    // overwritten. Handing the province to its present holder takes the id out and appends it at
    // the end, so the list's order can change.
    if (holder) std::erase((holder->*list), province);
    holder = country;
    if (country &&
        std::find((country->*list).begin(), (country->*list).end(), province) == (country->*list).end())
        (country->*list).push_back(province);
}

}  // namespace

void CProvince::AssignOwner(CVQCountry* country) {
    MoveBetweenLists(GetIndex(), owner, country, &CVQCountry::ownedprovinces);
    NoteHoldingsChanged();
}

void CProvince::AssignController(CVQCountry* country) {
    // The interiorOf marks here and next door rest on the old controller; left standing, they
    // could still say that no neighbour can take a province.
    ForgetInteriorAround();
    MoveBetweenLists(GetIndex(), controller, country, &CVQCountry::controlledprovinces);
}
