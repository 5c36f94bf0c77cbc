// The province block: what a province of a scenario or saved game holds beyond the province
// table (buildings, constructions, stocks, resources, dates, terrain, weather and convoy dates),
// and which provinces a saved game writes.
#include "core/Diagnostics.h"
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "core/TokenStream.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "persistence/ProvinceBlock.h"
#include "persistence/BlockPairs.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptPair.h"
#include "rules/Global.h"
#include "world/Building.h"
#include "world/OutputEpoch.h"
#include "world/Construction.h"
#include "world/Port.h"
#include "world/Province.h"
#include "world/ProvinceDatabase.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The most manpower a province block may give; more is refused as out of range.
constexpr float kMaxProvinceManpower = 100.0f;

constexpr int kConvoyMemoryValue = 76;  // economy value: days a convoy raid is remembered
constexpr float kLeastSiteSize = 0.001f;

// Terrain words read, with their codes; the writer uses the first word of codes 0 to 6.
struct STerrainWord {
    const char* word;
    int code;
};
constexpr STerrainWord kTerrainWords[] = {
    {"clear", 0}, {"plains", 0}, {"forest", 1}, {"mountain", 2}, {"hills", 5}, {"lake", 9},
    {"marsh", 4}, {"desert", 3}, {"sea", 8},    {"ocean", 8},    {"river", 9}, {"jungle", 6},
};
constexpr const char* kWrittenTerrain[7] = {"clear", "forest", "mountain", "desert", "marsh", "hills", "jungle"};
// Weather words 0 to 6; any other word reads as 7, which is written as "clear".
constexpr const char* kWeatherWords[7] = {"clear", "winter", "raining", "snowing", "storm", "blizzard", "muddy"};
constexpr int kOtherWeather = 7;

using FloatField = float CProvince::*;
struct SFloatKey {
    const char* key;
    FloatField field;
};
// The stocks and resources the block reads as numbers.
// The pools first.
constexpr int kPoolKeyCount = 5;
constexpr SFloatKey kFloatKeys[] = {
    {"oilpool", &CProvince::oilStock},
    {"rarematerialspool", &CProvince::rareMaterialsStock},
    {"metalpool", &CProvince::metalStock},
    {"energypool", &CProvince::energyStock},
    {"supplypool", &CProvince::supplyStock},
    {"max_oil", &CProvince::maxOil},
    {"max_metal", &CProvince::maxMetal},
    {"max_energy", &CProvince::maxEnergy},
    {"max_rare_materials", &CProvince::maxRareMaterials},
    {"oil", &CProvince::oil},
    {"metal", &CProvince::metal},
    {"energy", &CProvince::energy},
    {"rare_materials", &CProvince::rareMaterials},
    {"province_revoltrisk", &CProvince::revoltRisk},
    {"province_effectivity", &CProvince::effectivity},
};
// The resources as written: current and maximum against the table's value.
struct SResourceKeys {
    const char* current;
    const char* maximum;
    FloatField currentField;
    FloatField maximumField;
    int CProvince::*base;
};
constexpr SResourceKeys kResources[] = {
    {"oil", "max_oil", &CProvince::oil, &CProvince::maxOil, &CProvince::baseOil},
    {"energy", "max_energy", &CProvince::energy, &CProvince::maxEnergy, &CProvince::baseEnergy},
    {"metal", "max_metal", &CProvince::metal, &CProvince::maxMetal, &CProvince::baseMetal},
    {"rare_materials", "max_rare_materials", &CProvince::rareMaterials, &CProvince::maxRareMaterials,
     &CProvince::baseRareMaterials},
};
constexpr SFloatKey kWrittenStocks[] = {
    {"rarematerialspool", &CProvince::rareMaterialsStock},
    {"energypool", &CProvince::energyStock},
    {"metalpool", &CProvince::metalStock},
    {"oilpool", &CProvince::oilStock},
    {"supplypool", &CProvince::supplyStock},
};

// Whether a resource value is written: when it differs from the whole base, and when it differs
// from the row's output a load starts from (a taken province's output is 0 until its recovery,
// which equals the base of an output below 1 while the load would give back the fraction).
bool IsResourceWritten(const CProvince& province, size_t resource, float value) {
    if (value != static_cast<float>(province.*kResources[resource].base)) return true;
    const float row = RowResourceOutput(province.provinceId, static_cast<int>(resource));
    return row >= 0.0f && value != row;
}

bool HasArea(const CProvince& province) { return province.GetAreaRecordIndex() != kAreaNone; }

float ConvoyMemoryDays() { return g_global ? g_global->miscEconomy[kConvoyMemoryValue] : 0.0f; }

// A building key: the slot made present when missing, then levels added or its block read.
void ReadBuildingValue(CScriptReader& reader, CProvince& province, int type) {
    const CToken& value = reader.GetValue();
    if (!HasArea(province)) {
        // A province without an area keeps no buildings: the value is read and dropped.
        if (value.Is(kTokenOpenBrace)) CBuilding().Read(&reader);
        return;
    }
    if (!province.HasBuilding(type)) {
        std::unique_ptr<CBuilding> made = MakeBuilding(type);
        made->SetType(type);
        made->location = province.provinceId;
        if ((type == kBuildingTypeNuclearReactor || type == kBuildingTypeRocketTest) && made->size < kLeastSiteSize)
            made->size = kLeastSiteSize;
        if (type == kBuildingTypeNavalBase)
            province.SetNavalBase(std::move(made));
        else
            province.SetBuilding(std::move(made));
    }
    CBuilding& building = *province.buildings[type];
    NoteOutputChanged();
    if (value.Is(kTokenOpenBrace)) {
        building.Read(&reader);
        building.type = type;
        return;
    }
    float levels = 0.0f;
    if (!reader.ReadNumberInRange(levels, -FLT_MAX, FLT_MAX) && !value.Is(kTokenNumber)) return;
    building.currentSize = CBuilding::CapLevel(building, building.currentSize + levels);
    if (building.size == 0.0f) building.size = kLeastSiteSize;
    building.size += levels;
}

// "convoy" = { country = TAG date = { ... } }: the date read for the tag's country, or none.
void ReadConvoy(CScriptReader& reader, std::vector<std::pair<int, CGameDate>>& convoys) {
    int country = 0;
    CGameDate date;
    ReadCountryDatePair(reader, country, date);
    if (country > 0 && country < kRaidCountries) convoys.emplace_back(country, date);
}

int TerrainOf(CScriptReader& reader, const char* word) {
    for (const STerrainWord& row : kTerrainWords)
        if (EqualNoCase(row.word, word)) return row.code;
    ReportParsingErrorAt("Unrecognised terrain replaced with Plains:", word, reader.GetStream());
    return 0;
}

// Figures read for the start to put back once it has worked out its own: province, field, value.
struct SSavedFigure {
    int province;
    int CProvince::*field;
    int value;
};

std::vector<SSavedFigure>& SavedFigures() {
    static std::vector<SSavedFigure> saved;
    return saved;
}

// What the start of a loaded game sets: a fresh count for a province it counts, else nothing.
int ResistanceALoadGives(const CProvince& province) {
    return province.hasCrossing && province.owner && province.controller ? province.ComputeRevoltPressure().effectiveResistance
                                                                         : 0;
}

// The supply source the start of a loaded game finds from the areas as they stand; a province it
// does not search keeps what it has.
int SupplySourceALoadGives(const CProvince& province) {
    CVQCountry* controller = province.controller;
    if (!province.IsLand() || !controller) return province.landAreaMainProvince;
    std::vector<const CVQOwnerArea*> seen;
    return controller->MarkConnectedAreas(const_cast<CProvince*>(&province), seen);
}

int WeatherOf(const char* word) {
    for (int code = 0; code < 7; ++code)
        if (EqualNoCase(kWeatherWords[code], word)) return code;
    return kOtherWeather;
}

// ---- The order of the units standing in a province.

// Each unit's place in the order a load reads them, held while a save is written.
std::unordered_map<const CVQUnit*, int>& ReadingRanks() {
    static std::unordered_map<const CVQUnit*, int> ranks;
    return ranks;
}
bool g_readingRanksHeld = false;

// The lists a province's units stand in: armies and air units (and fleets off a port), then
// the fleets in its port.
std::vector<CVQUnitList*> UnitListsOf(CProvince& province) {
    std::vector<CVQUnitList*> lists{&province.GetUnitList()};
    if (province.port) lists.push_back(&province.port->GetFleets());
    return lists;
}

template <typename Visit>
void ForEachLiveUnit(const CVQUnitList& list, Visit visit) {
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) visit(node->value);
}

// The province's units a load reads, in the order they stand: empty where a load places them
// in this order anyway, or where no save is being written.
std::vector<const CVQUnit*> UnitOrderToWrite(CProvince& province) {
    if (!g_readingRanksHeld) return {};
    const std::unordered_map<const CVQUnit*, int>& ranks = ReadingRanks();
    std::vector<const CVQUnit*> order;
    bool differs = false;
    for (CVQUnitList* list : UnitListsOf(province)) {
        int last = -1;
        ForEachLiveUnit(*list, [&](const CVQUnit* unit) {
            const auto rank = ranks.find(unit);
            if (rank == ranks.end()) return;  // not written, so not read either
            if (rank->second < last) differs = true;
            last = rank->second;
            order.push_back(unit);
        });
    }
    if (!differs) order.clear();
    return order;
}

// An order read, put back once the units are read: the province, the units, where it stood.
struct SSavedUnitOrder {
    int province;
    std::vector<CVQID> units;
    std::string path;
    int line;
};

std::vector<SSavedUnitOrder>& SavedUnitOrders() {
    static std::vector<SSavedUnitOrder> saved;
    return saved;
}

// "unit_order = { { type = T id = I } ... }": every entry an identity, none twice.
void ReadUnitOrder(CScriptReader& reader, int province) {
    CTokenStream& stream = reader.GetStream();
    const int line = stream.GetTokenLine();
    if (!reader.GetValue().Is(kTokenOpenBrace)) {
        ReportParsingErrorAtToken("A block is expected for", "unit_order", stream);
        return;
    }
    SSavedUnitOrder order{province, {}, stream.GetPath(), line};
    // A file cut off inside the order is said here, with where the order began: what was read of
    // it is no whole game.
    const std::string cut = "The file ends inside the unit order begun at line " + std::to_string(line);
    std::unordered_set<CVQID, CVQIDHash> seen;
    bool sound = true;
    for (;;) {
        if (stream.Peek().Is(kTokenEnd)) {
            reader.EndsBlockOrReportCut(cut.c_str());
            return;
        }
        const bool close = stream.Peek().Is(kTokenCloseBrace);
        const bool open = stream.Peek().Is(kTokenOpenBrace);
        stream.Next();
        if (close) break;
        CVQID id;
        const int read = open ? ReadID(id, reader) : 0;
        if (read == -1) {
            reader.EndsBlockOrReportCut(cut.c_str());
            return;
        }
        if (read == -2) reader.SkipBlock();  // the rest of an entry with another key
        if (!open || read != 0 || id.IsNull() || !seen.insert(id).second) sound = false;
        order.units.push_back(id);
    }
    if (!sound) {
        ReportParsingError("A unit order names no unit, or one twice:", "unit_order", order.path.c_str(),
                           std::to_string(line).c_str());
        return;
    }
    SavedUnitOrders().push_back(std::move(order));
}

// The listed units first, as listed, then any other in its place; a listed unit not standing in
// the province is reported and passed over.
void PutBackUnitOrder(const SSavedUnitOrder& order) {
    CProvince* province = GetProvince(order.province);
    if (!province) return;
    std::unordered_map<const CVQUnit*, size_t> place;
    for (size_t i = 0; i < order.units.size(); ++i)
        if (const CVQUnit* unit = CVQUnit::Find(order.units[i])) place.emplace(unit, i);
    size_t standing = 0;
    for (CVQUnitList* list : UnitListsOf(*province)) {
        std::vector<CVQUnit*> units;
        ForEachLiveUnit(*list, [&](CVQUnit* unit) { units.push_back(unit); });
        const auto rank = [&](const CVQUnit* unit) {
            const auto found = place.find(unit);
            return found == place.end() ? order.units.size() : found->second;
        };
        std::stable_sort(units.begin(), units.end(),
                         [&](const CVQUnit* a, const CVQUnit* b) { return rank(a) < rank(b); });
        standing += static_cast<size_t>(std::count_if(units.begin(), units.end(), [&](const CVQUnit* unit) {
            return place.contains(unit);
        }));
        list->RemoveAll();
        for (CVQUnit* unit : units) list->AddTail(unit);
    }
    if (standing != order.units.size())
        ReportParsingError("A unit order names a unit not standing in province",
                           std::to_string(order.province).c_str(), order.path.c_str(), std::to_string(order.line).c_str());
}

}  // namespace

CUnitReadingOrder::CUnitReadingOrder(const std::vector<CVQCountry*>& countriesAsWritten) {
    // As the country blocks write their units: every one on no carrier.
    std::unordered_map<const CVQUnit*, int>& rank = ReadingRanks();
    rank.clear();
    for (CVQCountry* country : countriesAsWritten)
        for (auto* node = country ? country->GetUnitList().GetHeadNode() : nullptr; node; node = node->next)
            if (const CVQUnit* unit = node->value; unit && !unit->m_deleted && !unit->m_carrier)
                rank.emplace(unit, static_cast<int>(rank.size()));
    g_readingRanksHeld = true;
}

CUnitReadingOrder::~CUnitReadingOrder() {
    g_readingRanksHeld = false;
    ReadingRanks().clear();
}

int CProvince::Read(CScriptReader* readerPointer) {
    CScriptReader& reader = *readerPointer;
    std::vector<std::pair<int, CGameDate>> convoys;
    bool unitOrderRead = false;
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        const bool block = value.Is(kTokenOpenBrace);
        const int building = BuildingTypeFromKeyword(reader.GetKey().GetId());
        if (building != 0) {
            ReadBuildingValue(reader, *this, building);
            continue;
        }
        bool nested = false;  // the branch reads the value's block itself
        if (EqualNoCase(key, "convoy")) {
            nested = true;
            if (block) ReadConvoy(reader, convoys);
        } else if (const auto* row = std::find_if(std::begin(kFloatKeys), std::end(kFloatKeys),
                                                  [key](const SFloatKey& r) { return EqualNoCase(r.key, key); });
                   row != std::end(kFloatKeys)) {
            // The pools are stocks, never below nothing; the rest only has to be a number.
            const bool pool = row < std::begin(kFloatKeys) + kPoolKeyCount;
            reader.ReadNumberInRange(this->*row->field, pool ? 0.0f : -FLT_MAX, FLT_MAX);
            NoteOutputChanged();
        } else if (EqualNoCase(key, "manpower") || EqualNoCase(key, "max_manpower")) {
            // A saved game holds the fraction that manpower events leave; a scenario's whole
            // number reads the same.
            // Manpower never goes below nothing.
            float number = 0.0f;
            if (reader.ReadNumberInRange(number, 0.0f, FLT_MAX) || value.Is(kTokenNumber)) {
                if (number > kMaxProvinceManpower) reader.Fail("Out of range Manpower");
                (EqualNoCase(key, "manpower") ? manpower : maxManpower) = number;
            }
        } else if (EqualNoCase(key, "control") || EqualNoCase(key, "nationalism")) {
            nested = true;
            if (block) (EqualNoCase(key, "control") ? controlDate : nationalismDate).Read(reader);
        } else if (EqualNoCase(key, "terrain")) {
            if (!value.Is(kTokenNumber) && !block) terrain = TerrainOf(reader, value.GetText());
        } else if (EqualNoCase(key, "weather")) {
            weather = WeatherOf(value.GetText());
        } else if (EqualNoCase(key, "construction")) {
            nested = true;
            if (!block) continue;
            auto construction = std::make_unique<CVQConstruction>();
            construction->startDate = GetCurrentDate();
            construction->province = provinceId;
            construction->Read(&reader);
            constructions.AddTail(construction.release());
        } else if (EqualNoCase(key, "points")) {
            points = ParseScriptInt(value.GetText());
        } else if (EqualNoCase(key, "prioritized")) {
            prioritized = value.Is(kKeywordYes) ? 1 : 0;
        } else if (EqualNoCase(key, "effective_resistance")) {
            int saved = 0;
            if (reader.ReadNumberInRange(saved, 0, 100))
                SavedFigures().push_back({provinceId, &CProvince::effectiveResistance, saved});
        } else if (EqualNoCase(key, "supply_source")) {
            // Within a day the source stands from the last change of hands, which the areas as
            // loaded need not give again.
            int saved = 0;
            if (reader.ReadNumberInRange(saved, 0, std::max(0, g_provinceCount - 1)))
                SavedFigures().push_back({provinceId, &CProvince::landAreaMainProvince, saved});
        } else if (EqualNoCase(key, "unit_order")) {
            // One order per province: a second one is said and passed over, the first stands.
            if (unitOrderRead) {
                ReportParsingErrorAtToken("A second unit order in province", std::to_string(provinceId).c_str(),
                                          reader.GetStream());
            } else {
                nested = true;
                unitOrderRead = true;
                ReadUnitOrder(reader, provinceId);
            }
        } else {
            reader.Fail("Province : Unexpected field");
        }
        if (block && !nested) reader.SkipBlock();
    }
    // A resource is never above its maximum.
    for (const SResourceKeys& resource : kResources)
        if (this->*resource.currentField > this->*resource.maximumField)
            this->*resource.maximumField = this->*resource.currentField;
    // The convoy dates read, then every set one, spread to the enemy and allied dates. An unset
    // date keeps what was there.
    for (const auto& [country, date] : convoys)
        if (date.GetYear() > 0) RecordConvoyRaid(country, date);
    for (int country = 0; country < kRaidCountries; ++country) {
        const CGameDate date = GetRaidDateByRaider(country);
        if (date.GetTotalHours() > 0) RecordConvoyRaid(country, date);
    }
    return 0;
}

CLSList* CProvince::ToScript() {
    auto* list = new CLSList;
    list->Add(Pair("id", new CLInteger(provinceId)));
    if (nationalismDate.GetYear() > 0) list->Add(Pair("nationalism", nationalismDate.ToScript()));
    // Each country's own convoy date, while it is remembered.
    const float memory = ConvoyMemoryDays();
    const int today = GetCurrentDate().GetTotalDays();
    for (int country = 0; country < kRaidCountries; ++country) {
        if (raidDateByRaider[static_cast<size_t>(country)] <= 0) continue;  // never raided: most of them
        const CGameDate date = GetRaidDateByRaider(country);
        if (static_cast<float>(today - date.GetTotalDays()) >= memory) continue;
        auto* convoy = new CLSList;
        convoy->Add(Pair("country", new CLString(CountryTagFromId(country))));
        convoy->Add(Pair("date", date.ToScript()));
        list->Add(Pair("convoy", convoy));
    }
    if (controlDate.GetYear() > 0) list->Add(Pair("control", controlDate.ToScript()));
    if (points > 0) list->Add(Pair("points", new CLInteger(points)));
    // Whole numbers as such, a fraction as the number it is.
    const auto manpowerNode = [](float value) -> CLScript* {
        if (value == std::trunc(value)) return new CLInteger(static_cast<int>(value));
        return new CLFloat(value);
    };
    if (manpower != baseManpower) list->Add(Pair("manpower", manpowerNode(manpower)));
    if (maxManpower != baseManpower) list->Add(Pair("max_manpower", manpowerNode(maxManpower)));
    for (size_t r = 0; r < std::size(kResources); ++r) {
        const SResourceKeys& resource = kResources[r];
        if (IsResourceWritten(*this, r, this->*resource.currentField))
            list->Add(Pair(resource.current, new CLFloat(this->*resource.currentField)));
        if (IsResourceWritten(*this, r, this->*resource.maximumField))
            list->Add(Pair(resource.maximum, new CLFloat(this->*resource.maximumField)));
    }
    for (const SFloatKey& stock : kWrittenStocks)
        if (this->*stock.field > 0.0f) list->Add(Pair(stock.key, new CLFloat(this->*stock.field)));
    if (revoltRisk > 0.0f) list->Add(Pair("province_revoltrisk", new CLFloat(revoltRisk)));
    list->Add(Pair("province_effectivity", new CLFloat(effectivity)));
    if (weather != kWeatherClear)
        list->Add(Pair("weather", new CLIdentifier(kWeatherWords[weather >= 0 && weather < 7 ? weather : 0])));
    if (terrain >= 0 && terrain <= 6) list->Add(Pair("terrain", new CLString(kWrittenTerrain[terrain])));
    if (!IsWater())
        for (int type = 1; type < kProvinceBuildingSlots; ++type)
            if (HasBuilding(type)) list->Add(Pair(BuildingTypeProvinceKeyword(type), buildings[type]->ToScript()));
    for (auto* node = constructions.GetHeadNode(); node; node = node->next)
        if (node->value) list->Add(Pair("construction", node->value->ToScript()));
    if (prioritized) list->Add(Pair("prioritized", new CLIdentifier(kKeywordYes)));
    if (effectiveResistance != ResistanceALoadGives(*this))
        list->Add(Pair("effective_resistance", new CLInteger(effectiveResistance)));
    if (landAreaMainProvince != SupplySourceALoadGives(*this))
        list->Add(Pair("supply_source", new CLInteger(landAreaMainProvince)));
    if (const std::vector<const CVQUnit*> order = UnitOrderToWrite(*this); !order.empty()) {
        auto* units = new CLSList;
        for (const CVQUnit* unit : order) units->Add(unit->GetID().ToScriptNode());
        list->Add(Pair("unit_order", units));
    }
    return list;
}

bool IsProvinceWritten(const CProvince& province) {
    if (province.unenterable || !HasArea(province)) return false;
    if (g_fantasyScenario) return true;
    const bool hasBuilding = [&] {
        for (int type = 1; type < kProvinceBuildingSlots; ++type)
            if (province.HasBuilding(type)) return true;
        return false;
    }();
    const bool resourceWritten = [&] {
        for (size_t r = 0; r < std::size(kResources); ++r)
            if (IsResourceWritten(province, r, province.*kResources[r].currentField) ||
                IsResourceWritten(province, r, province.*kResources[r].maximumField))
                return true;
        return false;
    }();
    return resourceWritten || province.maxManpower > 0.0f || !province.constructions.IsEmpty() || province.nationalismDate.GetYear() > 0 ||
           province.revoltRisk > 0.0f || province.controller != province.owner || province.maxOil > 0.0f ||
           province.maxMetal > 0.0f || province.maxEnergy > 0.0f || province.maxRareMaterials > 0.0f ||
           province.oilStock > 0.0f || province.supplyStock > 0.0f || province.energyStock > 0.0f ||
           province.metalStock > 0.0f || province.rareMaterialsStock > 0.0f || province.points > 0 ||
           province.weather != kWeatherClear || province.controlDate.GetYear() > 0 ||
           (!province.IsWater() && hasBuilding) || province.prioritized ||
           province.effectiveResistance != ResistanceALoadGives(province) ||
           province.landAreaMainProvince != SupplySourceALoadGives(province) ||
           !UnitOrderToWrite(const_cast<CProvince&>(province)).empty();
}

void PutBackSavedProvinceFigures() {
    for (const SSavedFigure& saved : SavedFigures())
        if (CProvince* province = GetProvince(saved.province)) province->*saved.field = saved.value;
    SavedFigures().clear();
    for (const SSavedUnitOrder& order : SavedUnitOrders()) PutBackUnitOrder(order);
    SavedUnitOrders().clear();
}

void ForgetSavedProvinceFigures() {
    SavedFigures().clear();
    SavedUnitOrders().clear();
}
