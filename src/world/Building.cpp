/*
 * Keeps one table row per building type and answers type questions from it: maximum level, name
 * and description texts, and the keyword that selects the type in a province block. Buildings are
 * made through MakeBuilding, read from and written to script blocks, and have their working size
 * changed through clamping setters that report output changes. The two sizes run through
 * everything: currentSize is what works now, size is what is built. Air bases add the units and
 * plans that use them, from which efficiency, load and a distance order of provinces are worked
 * out; that order is sorted once, so the base needs its location first.
 */
#include "world/Building.h"
#include "world/OutputEpoch.h"

#include "ai/AirPlan.h"
#include "core/Diagnostics.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/economy/BuildingTypes.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "persistence/ScriptReader.h"
#include "rules/Global.h"
#include "world/Province.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

// The texts sit in fixed arrays inside the row, so a longer keyword or key has to fit with its
// terminating zero. The longest generated keyword, "province_disp25", takes 16 of the 20 bytes.
struct SBuildingKind {
    char provinceKeyword[20];
    char textKey[24];
    char descriptionKey[36];
    float maxLevel;
};

// Types 15..36 follow a pattern: "province_dispN", "QAVPP_DNN" and "DESC_DNN" with N = type - 11.
const std::array<SBuildingKind, kBuildingTypeLast + 1>& Kinds() {
    // Built by the lambda on the first call and constant afterwards, so pointers to the keywords
    // handed out by BuildingTypeProvinceKeyword stay valid while the program runs.
    static const std::array<SBuildingKind, kBuildingTypeLast + 1> table = [] {
        std::array<SBuildingKind, kBuildingTypeLast + 1> t{};
        const SBuildingKind named[] = {
            {"", "", "", 100.0f},
            {"ic", "QAVPP_INDUSTRY", "DESC_INDUSTRY", 100.0f},
            {"coastalfort", "QAVPP_COASTAL", "DESC_BUILDING_FORT_COASTAL", 10.0f},
            {"landfort", "QAVPP_LAND", "DESC_BUILDING_FORT_LAND", 10.0f},
            {"anti_air", "QAVPP_AA", "DESC_BUILDING_AA", 10.0f},
            {"infra", "QAVPP_INFRA", "DESC_INFRA", 2.0f},
            {"air_base", "QAVPP_AIR_BASE", "DESC_BUILDING_PORT_AIR", 10.0f},
            {"naval_base", "QAVPP_NAVAL_BASE", "DESC_BUILDING_PORT_NAVAL", 10.0f},
            {"radar_station", "QAVPP_RADAR_STATION", "DESC_BUILDING_RADAR", 10.0f},
            {"nuclear_reactor", "QAVPP_NUCLEAR_REACTOR", "DESC_BUILDING_SITE_NUKE", 10.0f},
            {"rocket_test", "QAVPP_ROCKET_TEST", "DESC_BUILDING_SITE_ROCKET", 10.0f},
            {"synthetic_oil", "QAVPP_SYNTHETIC_OIL", "DESC_BUILDING_PLANT_SYN_OIL", 100.0f},
            {"synthetic_rares", "QAVPP_D01", "DESC_BUILDING_PLANT_SYN_RARE", 100.0f},
            {"nuclear_power", "QAVPP_D02", "DESC_BUILDING_PLANT_NUCLEAR", 10.0f},
            {"province_disp3", "QAVPP_D03", "DESC_BUILDING_CIVIL_UNIVERSITY", 100.0f},
        };
        // Row 14 is listed by hand although its keyword already fits the numbering, because its
        // description key does not. A new named row means raising this bound and the start of the
        // loop below together.
        for (int i = 0; i <= 14; ++i) t[static_cast<size_t>(i)] = named[i];
        for (int type = 15; type <= kBuildingTypeLast; ++type) {
            SBuildingKind& kind = t[static_cast<size_t>(type)];
            // Type 15 becomes "province_disp4", "QAVPP_D04" and "DESC_D04"; type 36 becomes
            // "province_disp25", "QAVPP_D25" and "DESC_D25". The two-digit padding applies to the
            // text keys but not to the keyword.
            std::snprintf(kind.provinceKeyword, sizeof kind.provinceKeyword, "province_disp%d", type - 11);
            std::snprintf(kind.textKey, sizeof kind.textKey, "QAVPP_D%02d", type - 11);
            std::snprintf(kind.descriptionKey, sizeof kind.descriptionKey, "DESC_D%02d", type - 11);
            kind.maxLevel = 100.0f;
        }
        return t;
    }();
    return table;
}

// Type 0 has a table row but counts as no building, so callers get their fallback for it just as
// for a number past the end.
bool IsBuildingType(int type) {
    return type >= 1 && type <= kBuildingTypeLast;
}

}  // namespace

// Callers share this one object by non-const reference, so a level or location written to it would
// show up in all the slots that refer to it.
CBuilding& GetEmptyBuilding() {
    static CBuilding empty;
    return empty;
}

std::unique_ptr<CBuilding> MakeBuilding(int type) {
    std::unique_ptr<CBuilding> building;
    if (type == kBuildingTypeAirBase)
        building = std::make_unique<CAirBase>();
    else if (type == kBuildingTypeNavalBase)
        building = std::make_unique<CNavalBase>();
    else
        building = std::make_unique<CBuilding>();
    // The base classes already set their type in their constructors; the call still matters for
    // types 9 and 10, which get their minimum working size here.
    building->SetType(type);
    return building;
}

float GetBuildingMaxLevel(int type) {
    return IsBuildingType(type) ? Kinds()[static_cast<size_t>(type)].maxLevel : 100.0f;
}

const char* GetBuildingTypeText(int type) {
    return IsBuildingType(type) ? g_text.Lookup(Kinds()[static_cast<size_t>(type)].textKey) : nullptr;
}

const char* GetBuildingTypeDescription(int type) {
    return IsBuildingType(type) ? g_text.Lookup(Kinds()[static_cast<size_t>(type)].descriptionKey) : nullptr;
}

// The id is range-checked before it indexes the keyword names, and an id without a name is
// refused. The scan starts at 1, so the empty keyword of row 0 is not compared.
int BuildingTypeFromKeyword(int32_t keywordId) {
    if (keywordId < 0 || keywordId > kLastKeywordId || !g_keywordNames[keywordId]) return 0;
    for (int type = 1; type <= kBuildingTypeLast; ++type)
        if (LookupKeywordId(Kinds()[static_cast<size_t>(type)].provinceKeyword) == keywordId) return type;
    return 0;
}

const char* BuildingTypeProvinceKeyword(int type) {
    return type >= 1 && type <= kBuildingTypeLast ? Kinds()[static_cast<size_t>(type)].provinceKeyword : nullptr;
}

// Keys may come in any order, because the two sizes are compared only after the whole block is
// read. A block with size 2 and current size 3 ends with both at 3: the built size is raised, the
// working size is not cut.
int CBuilding::Read(CScriptReader* reader) {
    while (reader->NextPair()) {
        // The identity block is dropped; a block under any other key is no value of this building
        // and is passed over whole, so that its keys never reach the building.
        const bool known = reader->GetKey().Is(kKeywordId) || reader->GetKey().Is(kKeywordType) ||
                           reader->GetKey().Is(kKeywordLocation) || reader->GetKey().Is(kKeywordSize) ||
                           reader->GetKey().Is(kKeywordCurrentSize);
        // Passed over as before, but never silently: the game writes none.
        if (!known)
            ReportParsingErrorAtToken("Unknown key in a building block:", reader->GetKey().GetText(), reader->GetStream());
        // This test comes after the report, so an unknown block is both reported and skipped,
        // while an "id" block is skipped quietly.
        if (reader->GetValue().Is(kTokenOpenBrace)) {
            reader->SkipBlock();
            continue;
        }
        const char* value = reader->GetValue().GetText();
        switch (reader->GetKey().GetId()) {
            case kKeywordType:
                type = DevelopmentBuildingTypeFromKeyword(value);
                break;
            case kKeywordLocation:
                location = ParseScriptInt(value);
                break;
            case kKeywordSize:
                size = ParseScriptFloat(value);
                break;
            case kKeywordCurrentSize:
                currentSize = ParseScriptFloat(value);
                NoteOutputChanged();
                break;
            default:
                break;  // "id" and unknown keys
        }
    }
    // A building never works above its built size.
    if (currentSize > size) size = currentSize;
    return 0;
}

// Both sizes are written, so a damaged building keeps its built size through a save. An air base's
// efficiency, based units and plans are not part of the block.
CLSList* CBuilding::ToScript() {
    auto* list = new CLSList;
    list->Add(new CLSymbol(kKeywordType, new CLIdentifier(LookupKeywordId(BuildingTypeToKeyword(type)))));
    list->Add(new CLSymbol(kKeywordLocation, new CLInteger(location)));
    list->Add(new CLSymbol(kKeywordSize, new CLFloat(size)));
    list->Add(new CLSymbol(kKeywordCurrentSize, new CLFloat(currentSize)));
    return list;
}

void CBuilding::SetType(int newType) {
    type = newType;
    // Only a smaller working size is lifted to 0.001; a site that already has levels keeps them.
    // The built size is left alone, so a fresh site has size 0 and a current size of 0.001.
    if ((type == 9 || type == 10) && currentSize < 0.001f) {
        currentSize = 0.001f;
        NoteOutputChanged();
    }
}

// For infrastructure, whose maximum is 2, a level of 3.5 becomes 2 and a level of -1 becomes 0.
float CBuilding::CapLevel(const CBuilding& building, float level) {
    return std::clamp(level, 0.0f, GetBuildingMaxLevel(building.type));
}

void CBuilding::SetLevel(float value) {
    const float level = CapLevel(*this, value);
    // The comparison uses the clamped level: a port at 10 asked to go to 12 stays at 10 and
    // reports no change. The built size is not touched here.
    if (level != currentSize) NoteOutputChanged();
    currentSize = level;
}

// Efficiency is the working size per based division, at most 1: level 4 with 8 divisions gives
// 0.5, with 3 divisions 1. Identities that no longer lead to a unit add nothing. Counting at least
// one division avoids dividing by zero, so an empty base at level 0.5 gets 0.5.
int CAirBase::UpdateEfficiency() {
    int divisions = 0;
    basedUnits.ForEachDo([&divisions](const CVQID& id) {
        if (const auto* unit = dynamic_cast<const CVQUnit*>(LookupDynamicObject(id)))
            divisions += unit->GetDivisionCount();
    });
    efficiency = std::min(1.0f, currentSize / static_cast<float>(std::max(divisions, 1)));
    return 1;
}

// The province count must be known before a base is made, as the list is filled only here. With a
// count of 5 it holds 1 to 4, in id order until the first range search.
CAirBase::CAirBase() {
    type = kBuildingTypeAirBase;
    for (int id = 1; id < GetProvinceCount(); ++id) provincesByDistance.push_back(id);
}

CAirBase::~CAirBase() {
    basedUnits.RemoveAll();
    // The plans still based here must not reach the freed building.
    for (auto* node = airPlans.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) node->value->ForgetBase();
    airPlans.RemoveAll();
}

// Unlike the efficiency, this divides by the built size and is not capped: two plans whose first
// units have 4 and 2 divisions on a base of size 3 give 2.0. Plans without units count as zero.
float CAirBase::GetLoadRatio() const {
    if (size == 0.0f) return 0.0f;
    int divisions = 0;
    for (auto* node = airPlans.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        const CVQUnitList* units = node->value->GetAirUnits();
        if (units && !units->IsEmpty() && units->GetHead()) divisions += units->GetHead()->GetDivisionCount();
    }
    return static_cast<float>(divisions) / size;
}

// The order is made for the location at the first call; moving the base later does not renew it
// unless sorted is cleared. Provinces at equal distance keep their id order.
const std::vector<int>& CAirBase::FindRangeIndex(float range, int* index) {
    auto scaled = [this](int province) { return 100.0f * ProvinceDistance(location, province); };
    if (!sorted) {
        std::stable_sort(provincesByDistance.begin(), provincesByDistance.end(),
                         [&scaled](int a, int b) { return scaled(a) < scaled(b); });
        sorted = 1;
    }
    // The list holds every province but 0, so its last entry is count - 2 steps away from the
    // first; the search never leaves it.
    const int count = static_cast<int>(provincesByDistance.size()) + 1;
    // Positions count from 1, hence the -1 when reading. With 15 provinces at scaled distances
    // 100, 200 up to 1500 and a range of 500, the search starts at 8, goes to 4 (800 is too far),
    // then to 6 (400 is near enough). It stops before steps of 1, so the result is an approximate
    // cut.
    int position = count / 2;
    for (int step = count / 4; step > 1; step /= 2)
        position += scaled(provincesByDistance[static_cast<size_t>(position - 1)]) > range ? -step : step;
    if (index) *index = position;
    return provincesByDistance;
}

const char* CBuilding::GetTooltip() const {
    // One text shared by every building, rewritten on each call, as the window copies it at once.
    static std::string tooltip;
    const char* name = GetBuildingTypeText(type);
    tooltip = std::string(name ? name : "") + "\n" + FormatText("%.2f/%.2f", currentSize, size);
    if (type != kBuildingTypeAntiAir) return tooltip.c_str();
    // Power comes from the province's controller; without a province or controller it reads 0.
    const CProvince* province = GetProvince(location);
    const CVQCountry* controller = province ? province->GetController() : nullptr;
    const float aaEfficiency = controller ? controller->AA_efficiency : 0.0f;
    const float radar = province ? province->GetBuilding(kBuildingTypeRadar).currentSize : 0.0f;
    float factor = 1.0f;
    if (radar > 0.0f && controller && g_global)
        factor = 1.0f + radar * controller->radar_eff * g_global->miscCombat[26];
    // Radar in the same province multiplies the power and adds a bonus line. With an efficiency of
    // 0.5 and a factor of 1.2, the text shows a power of 60 and a bonus of 20.
    if (factor > 1.0f) {
        tooltip += FormatText(g_text.Lookup("AA_POWER"), aaEfficiency * 100.0f * factor);
        tooltip += "\n";
        tooltip += FormatText(g_text.Lookup("AA_RADAR_BONUS"), (factor - 1.0f) * 100.0f);
    } else {
        tooltip += FormatText(g_text.Lookup("AA_POWER"), aaEfficiency * 100.0f);
    }
    return tooltip.c_str();
}
