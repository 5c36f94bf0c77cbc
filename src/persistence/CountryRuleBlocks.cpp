// The country's rule tables in the country block: which types it may build, its own unit type
// templates, its models, per-type production, efficiency and positioning values and the unit
// modifiers. Each table is one nested block keyed by the type keywords.
#include "core/Diagnostics.h"
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "country/economy/BuildingTypes.h"
#include "country/Country.h"
#include "military/DivisionTemplate.h"
#include "persistence/RuleBlockKeys.h"
#include "persistence/BlockPairs.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptPair.h"
#include "rules/Global.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// The position in this table is the second index of `modifiers`, so reordering entries moves every
// stored value to another meaning. The groups differ in length: 18 attack entries, then 15 defense
// and 15 move entries, because river, shore and fort exist for attack only. No fixed offset leads
// from an attack entry to its defense twin: blizzard goes from 0 to 18, plains from 17 to 32.
constexpr const char* kUnitModifierKeywords[kUnitModifierCount] = {
    "blizzard_attack", "snow_attack",     "frozen_attack",    "rain_attack",     "storm_attack",
    "muddy_attack",    "night_attack",    "desert_attack",    "mountain_attack", "hill_attack",
    "forest_attack",   "jungle_attack",   "swamp_attack",     "urban_attack",    "river_attack",
    "shore_attack",    "fort_attack",     "plains_attack",    "blizzard_defense", "snow_defense",
    "frozen_defense",  "rain_defense",    "storm_defense",    "muddy_defense",   "night_defense",
    "desert_defense",  "mountain_defense", "hill_defense",    "forest_defense",  "jungle_defense",
    "swamp_defense",   "urban_defense",   "plains_defense",   "blizzard_move",   "snow_move",
    "frozen_move",     "rain_move",       "storm_move",       "muddy_move",      "night_move",
    "desert_move",     "mountain_move",   "hill_move",        "forest_move",     "jungle_move",
    "swamp_move",      "urban_move",      "plains_move",
};

// Stops the build if the count published to other code drifts from the size of the table below and
// of the loops over it.
static_assert(kMissionKeywordCount == kCountryMissionTypes);
// The position is the mission type number: "none" is 0, "attack" 1, "rebase" 2. Entry 0 doubles as
// the fallback for numbers out of range and, on reading, for unknown keys.
constexpr const char* kMissionKeywords[kCountryMissionTypes] = {
    "none",
    "attack",
    "rebase",
    "strat_redeploy",
    "support_attack",
    "support_defense",
    "reserves",
    "anti_partisan_duty",
    "artillery_bombardment",
    "air_superiority",
    "ground_attack",
    "interdiction",
    "strategic_bombardment",
    "industrial_bombardment",
    "logistical_strike",
    "runway_cratering",
    "installation_strike",
    "naval_strike",
    "port_strike",
    "convoy_air_raiding",
    "air_supply",
    "airborne_assault",
    "nuke",
    "convoy_raiding",
    "asw",
    "naval_interdiction",
    "shore_bombardment",
    "amphibious_assault",
    "sea_transport",
    "naval_combat_patrol",
    "naval_port_strike",
    "naval_airbase_strike",
};

// The positioning writers leave out a type whose value equals its default, and the readers leave
// types they do not meet untouched. A round trip therefore relies on the arrays holding these same
// values before a load.
constexpr float kDefaultMaxPositioning = 0.2f;
constexpr float kDefaultMinPositioning = 0.1f;

// A value that is a block where a single value belongs is passed over whole, so that its inner
// pairs are never taken for the table's own; answers whether the value was such a block.
bool SkipBlockValue(CScriptReader& reader, const CToken& value) {
    if (!value.Is(kTokenOpenBrace)) return false;
    reader.SkipBlock();
    return true;
}

float RuleFloatOf(const CToken& value) { return ParseScriptFloat(value.GetText()); }
// Anything but the yes keyword counts as no, a misspelt word included.
bool YesOf(const CToken& value) { return value.Is(kKeywordYes); }

// Division keyword first, then brigade keyword: the slot of the per-type arrays that put the
// 31 division types first; -1 for neither.
int UnitTypeSlot(const char* key) {
    // With 31 division types, brigade 0 gets slot 31 and brigade 3 slot 34. A keyword whose number
    // lies beyond the country's arrays is treated like an unknown one, so a slot that is not
    // negative can be used as an index.
    const int division = DivisionTypeFromText(key);
    if (division >= 0 && division < kCountryDivisionTypes) return division;
    const int brigade = BrigadeTypeFromText(key);
    if (brigade >= 0 && brigade < kCountryBrigadeTypes) return kCountryDivisionTypes + brigade;
    return -1;
}

const char* UnitTypeSlotKeyword(int slot) {
    // The inverse of UnitTypeSlot. The slot is not checked here, so it must already be a valid
    // one.
    return slot < kCountryDivisionTypes ? DivisionTypeKeyword(slot) : BrigadeTypeKeyword(slot - kCountryDivisionTypes);
}

CLSList* FlagTable(const bool* flags, int first, int count, const char* (*keyword)(int)) {
    // Only set flags are written; a cleared flag leaves no trace in the file. As the readers
    // change only the types they meet, the flags must be clear before a load for the result to
    // match what was saved.
    auto* list = new CLSList;
    for (int type = first; type < first + count; ++type)
        if (flags[type]) list->Add(Pair(keyword(type), new CLIdentifier(kKeywordYes)));
    return list;
}

CLSList* FloatTable(const float* values, int first, int count, const char* (*keyword)(int)) {
    // Unlike FlagTable this writes the whole range, zeros and defaults too, so reading it back
    // sets each entry in that range whatever it held before.
    auto* list = new CLSList;
    for (int type = first; type < first + count; ++type) list->Add(Pair(keyword(type), new CLFloat(values[type])));
    return list;
}

// These wrappers have the exact signature that FlagTable and FloatTable take as a function
// pointer.
const char* DivisionKeyword(int type) { return DivisionTypeKeyword(type); }
const char* BrigadeKeyword(int type) { return BrigadeTypeKeyword(type); }
const char* BuildingKeyword(int type) { return BuildingTypeToKeyword(type); }

// A table read by type keyword: `typeOf` maps the key (a negative answer is fatal with the
// message); `store` takes the type and the value.
template <class TypeOf, class Store>
int ReadTable(CScriptReader& reader, const char* message, TypeOf typeOf, Store store) {
    // The key is checked before the value, so an unknown key is fatal even when a block follows
    // it. `store` indexes its array with no further check and so relies on Fail not returning.
    // When a key is repeated, the later value overwrites the earlier one.
    return ReadBlockPairs(reader, [&](const char* key, const CToken& value) {
        const int type = typeOf(key);
        if (type < 0) reader.Fail(message);
        if (SkipBlockValue(reader, value)) return;
        store(type, value);
    });
}

int DivisionTypeOf(const char* key) {
    const int type = DivisionTypeFromText(key);
    // Numbers past the end of the country's arrays become -1 too, so that ReadTable stops on them
    // instead of handing `store` a bad index.
    return type >= 0 && type < kCountryDivisionTypes ? type : -1;
}
int BrigadeTypeOf(const char* key) {
    const int type = BrigadeTypeFromText(key);
    return type >= 0 && type < kCountryBrigadeTypes ? type : -1;
}
// Building and mission keys that name no type fall on entry 0.
int BuildingTypeOf(const char* key) { return std::clamp(DevelopmentBuildingTypeFromKeyword(key), 0, kCountryBuildingTypes - 1); }
// Raising -1 to 0 means ReadTable's failure branch is never reached for missions. No upper limit
// is needed, since MissionTypeFromKeyword only returns positions within its own table.
int MissionTypeOf(const char* key) { return std::max(0, MissionTypeFromKeyword(key)); }

// The number of models the rules define for the slot's type.
int RuleModelCount(int slot) {
    // Without loaded rules the count is 0, which makes any model number illegal in ReadModelLists.
    // The rules must be in place before a country with model lists is read.
    if (!g_global) return 0;
    if (slot < kCountryDivisionTypes) return static_cast<int>(g_global->divisionModels[slot].size());
    return static_cast<int>(g_global->brigadeModels[slot - kCountryDivisionTypes].size());
}

const char* UnitTypeSlotName(int slot) {
    const char* name = slot < kCountryDivisionTypes ? GetDivisionTypeName(slot)
                                                    : GetBrigadeTypeName(slot - kCountryDivisionTypes);
    // Used for messages: a type with no display name is shown by its script keyword, so the text
    // never receives a null pointer.
    return name ? name : UnitTypeSlotKeyword(slot);
}

}  // namespace

const char* UnitModifierKeyword(int index) {
    // An index out of range yields the first keyword instead of null, so the result can always
    // serve as a key.
    return index >= 0 && index < kUnitModifierCount ? kUnitModifierKeywords[index] : kUnitModifierKeywords[0];
}

int UnitModifierIndex(const char* key) {
    // Case is ignored. Unlike the lookup by index, a miss is reported as -1, which lets
    // ReadTypeModifiers tell an unknown key from entry 0.
    for (int i = 0; i < kUnitModifierCount; ++i)
        if (EqualNoCase(kUnitModifierKeywords[i], key)) return i;
    return -1;
}

const char* MissionKeyword(int type) {
    // An unknown number comes out as "none".
    return type >= 0 && type < kCountryMissionTypes ? kMissionKeywords[type] : kMissionKeywords[0];
}

int MissionTypeFromKeyword(const char* key) {
    for (int i = 0; i < kCountryMissionTypes; ++i)
        if (EqualNoCase(kMissionKeywords[i], key)) return i;
    return -1;
}

// ---- Writers.

CLSList* CVQCountry::UpgradeTemplatesToScript() {
    // Types without a template are left out. ReadUpgradeTemplates fills existing templates and
    // creates none, so the same templates must be there before a load.
    auto* list = new CLSList;
    for (int type = 0; type < kCountryDivisionTypes; ++type)
        if (divisionTemplates[type]) list->Add(Pair(DivisionTypeKeyword(type), divisionTemplates[type]->ToScript()));
    for (int type = 0; type < kCountryBrigadeTypes; ++type)
        if (brigadeTemplates[type]) list->Add(Pair(BrigadeTypeKeyword(type), brigadeTemplates[type]->ToScript()));
    return list;
}

CLSList* CVQCountry::ModelListToScript(int /*type*/, const std::vector<short>& list) {
    // Bare numbers without keys, the form ReadModelLists takes back through ReadShortList.
    auto* numbers = new CLSList;
    for (short model : list) numbers->Add(new CLInteger(model));
    return numbers;
}

CLSList* CVQCountry::ModelListsToScript(int set) {
    // Set 0 means the current models and any other number the obsolete ones. ReadModelLists makes
    // the same choice, so both directions must be called with the same set.
    const std::vector<short>* lists = set == 0 ? models : obsolete_models;
    auto* list = new CLSList;
    // Brigades 1..50 first, then the division types.
    for (int brigade = 1; brigade < kCountryBrigadeTypes; ++brigade) {
        // Within this loop `models` is the list of one brigade and hides the member of that name,
        // which was already chosen through `lists`. Brigade 1 sits in slot 31 + 1 = 32; brigade 0,
        // slot 31, is not written.
        const std::vector<short>& models = lists[kCountryDivisionTypes + brigade];
        if (!models.empty()) list->Add(Pair(BrigadeTypeKeyword(brigade), ModelListToScript(brigade, models)));
    }
    for (int division = 0; division < kCountryDivisionTypes; ++division)
        if (!lists[division].empty()) list->Add(Pair(DivisionTypeKeyword(division), ModelListToScript(division, lists[division])));
    return list;
}

CLSList* CVQCountry::TypeModifiersToScript(int divisionType) {
    auto* list = new CLSList;
    // A type out of range gives an empty block, not null, so the caller can still nest the result
    // in a pair.
    if (divisionType < 0 || divisionType >= kCountryDivisionTypes) return list;
    for (int index = 0; index < kUnitModifierCount; ++index)
        list->Add(Pair(UnitModifierKeyword(index), new CLInteger(modifiers[divisionType][index])));
    return list;
}

CLSList* CVQCountry::UnitModifiersToScript() {
    // The full grid is written, zeros included: 31 division types with 48 modifiers each make 1488
    // numbers.
    auto* list = new CLSList;
    for (int type = 0; type < kCountryDivisionTypes; ++type)
        list->Add(Pair(DivisionTypeKeyword(type), TypeModifiersToScript(type)));
    return list;
}

CLSList* CVQCountry::AllowedDivisionsToScript() {
    return FlagTable(allowed_divisions, 0, kCountryDivisionTypes, DivisionKeyword);
}
CLSList* CVQCountry::AllowedBrigadesToScript() {
    return FlagTable(allowed_brigades, 0, kCountryBrigadeTypes, BrigadeKeyword);
}
CLSList* CVQCountry::AllowedBuildingsToScript() {
    // Starting at 1 with one entry fewer covers 1 to kCountryBuildingTypes - 1. Entry 0, where
    // unknown keys land on reading, is thus kept out of the file; the two building modifier tables
    // do the same.
    return FlagTable(allowed_buildings, 1, kCountryBuildingTypes - 1, BuildingKeyword);
}
CLSList* CVQCountry::BuildingEffModToScript() {
    return FloatTable(building_eff_mod, 1, kCountryBuildingTypes - 1, BuildingKeyword);
}
CLSList* CVQCountry::BuildingProdModToScript() {
    return FloatTable(building_prod_mod, 1, kCountryBuildingTypes - 1, BuildingKeyword);
}
CLSList* CVQCountry::ConvoyProdModToScript() {
    auto* list = new CLSList;
    // Index 0 is transports and 1 escorts; ReadConvoyProdMod maps the keys back to the same
    // numbers, so the two must change together.
    list->Add(Pair("transports", new CLFloat(convoy_prod_mod[0])));
    list->Add(Pair("escorts", new CLFloat(convoy_prod_mod[1])));
    return list;
}
CLSList* CVQCountry::MissionEfficiencyToScript() {
    // This table starts at 0, so "none" is written as well, along with any value an unknown key
    // left there.
    return FloatTable(mission_efficiency, 0, kCountryMissionTypes, MissionKeyword);
}
CLSList* CVQCountry::MaxPositioningToScript() {
    auto* list = new CLSList;
    // The comparison is exact: a type at 0.2f is left out, while one that differs even in the last
    // bit is written.
    for (int type = 0; type < kCountryDivisionTypes; ++type)
        if (max_positioning[type] != kDefaultMaxPositioning)
            list->Add(Pair(DivisionTypeKeyword(type), new CLFloat(max_positioning[type])));
    return list;
}
CLSList* CVQCountry::MinPositioningToScript() {
    auto* list = new CLSList;
    // Same scheme as for the maximum, but measured against its own default of 0.1f.
    for (int type = 0; type < kCountryDivisionTypes; ++type)
        if (min_positioning[type] != kDefaultMinPositioning)
            list->Add(Pair(DivisionTypeKeyword(type), new CLFloat(min_positioning[type])));
    return list;
}

// ---- Readers.

int CVQCountry::ReadUpgradeTemplates(CScriptReader& reader) {
    return ReadBlockPairs(reader, [&](const char* key, const CToken& value) {
        const int slot = UnitTypeSlot(key);
        if (slot < 0) reader.Fail("Parse error in country division upgrade templates!");
        // A single value where a block belongs is dropped silently, though its key has already had
        // to name a known type.
        if (!value.Is(kTokenOpenBrace)) return;
        // A borrowed pointer: the country's arrays keep ownership, and the template is updated in
        // place.
        CDivisionTemplate* model = slot < kCountryDivisionTypes ? divisionTemplates[slot].get()
                                                                : brigadeTemplates[slot - kCountryDivisionTypes].get();
        // A type without a template of a known kind has nothing to read into: the block is
        // passed over whole so that its keys never reach this loop.
        if (!model || (model->kind != 1 && model->kind != 2 && model->kind != 4)) {
            ReportParsingErrorAt("Country upgrade template missing for: ", key, reader.GetStream());
            reader.SkipBlock();
            return;
        }
        // The opening brace was already taken as the value, so Read starts inside the block, and
        // this loop goes on from wherever it leaves the reader.
        model->Read(reader);
    });
}

int CVQCountry::ReadAllowedDivisions(CScriptReader& reader) {
    // Types not named in the block keep their flag; a named one is set by yes and cleared by
    // anything else.
    return ReadTable(reader, "Error in division types allowed", DivisionTypeOf,
                     [&](int type, const CToken& value) { allowed_divisions[type] = YesOf(value); });
}

int CVQCountry::ReadAllowedBrigades(CScriptReader& reader) {
    return ReadTable(reader, "Error in brigade types allowed", BrigadeTypeOf,
                     [&](int type, const CToken& value) { allowed_brigades[type] = YesOf(value); });
}

int CVQCountry::ReadModelLists(CScriptReader& reader, int set) {
    std::vector<short>* lists = set == 0 ? models : obsolete_models;
    return ReadBlockPairs(reader, [&](const char* key, const CToken& value) {
        const int slot = UnitTypeSlot(key);
        if (slot < 0) reader.Fail("Parse error in country division/brigade models!");
        if (!value.Is(kTokenOpenBrace)) return;
        // A reference, so the country's own list is filled directly and the check below runs on
        // data already stored.
        std::vector<short>& list = lists[slot];
        reader.ReadShortList(list);
        const int count = RuleModelCount(slot);
        // Legal numbers run from 0 to count - 1: with 4 models defined, 3 passes and 4 is fatal.
        // The whole list is checked, since one bad number is enough to stop the load.
        for (short model : list)
            if (model < 0 || model >= count) {
                char message[160];
                std::snprintf(message, sizeof message, "Illegal model %d for %s", model, UnitTypeSlotName(slot));
                reader.Fail(message);
            }
    });
}

int CVQCountry::ReadTypeModifiers(CScriptReader& reader, int divisionType) {
    return ReadBlockPairs(reader, [&](const char* key, const CToken& value) {
        // Here blocks are skipped before the key is looked up, so an unknown key with a block as
        // its value passes without a report.
        if (SkipBlockValue(reader, value)) return;
        const int index = UnitModifierIndex(key);
        // "paradrop_attack" is a modifier of old files that no longer counts; any other key
        // naming none is damage, reported, and the block reads on.
        if (index < 0 && !EqualNoCase(key, "paradrop_attack"))
            ReportParsingErrorAtToken("An unknown key in a unit modifier block:", key, reader.GetStream());
        // Retired and unknown keys both end here. With a division type out of range the block is
        // still read to its end, but nothing is stored.
        if (index < 0 || divisionType < 0 || divisionType >= kCountryDivisionTypes) return;
        // The table holds 16 bits; a larger value keeps its sign and the nearest limit.
        const int32_t number = ParseScriptInt(value.GetText());
        // 40000 becomes 32767 and -40000 becomes -32768. A bare cast would wrap 40000 round to
        // -25536 and turn a bonus into a penalty.
        modifiers[divisionType][index] = static_cast<int16_t>(std::clamp<int32_t>(
            number, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
    });
}

int CVQCountry::ReadUnitModifiers(CScriptReader& reader) {
    return ReadBlockPairs(reader, [&](const char* key, const CToken& value) {
        const int type = DivisionTypeOf(key);
        if (type < 0) reader.Fail("Parse error in country unit modifiers.");
        // An unknown division is fatal, while an unknown modifier inside its block is only
        // reported. A value that is not a block is ignored.
        if (value.Is(kTokenOpenBrace)) ReadTypeModifiers(reader, type);
    });
}

int CVQCountry::ReadAllowedBuildings(CScriptReader& reader) {
    // The message is empty because BuildingTypeOf never answers with a negative number. Several
    // unknown keys all write to entry 0, where the last one stays.
    return ReadTable(reader, "", BuildingTypeOf,
                     [&](int type, const CToken& value) { allowed_buildings[type] = YesOf(value); });
}

int CVQCountry::ReadBuildingEffMod(CScriptReader& reader) {
    return ReadTable(reader, "", BuildingTypeOf,
                     [&](int type, const CToken& value) { building_eff_mod[type] = RuleFloatOf(value); });
}

int CVQCountry::ReadBuildingProdMod(CScriptReader& reader) {
    return ReadTable(reader, "", BuildingTypeOf,
                     [&](int type, const CToken& value) { building_prod_mod[type] = RuleFloatOf(value); });
}

int CVQCountry::ReadConvoyProdMod(CScriptReader& reader) {
    auto typeOf = [](const char* key) {
        // Case is ignored, and any key besides these two is fatal.
        return EqualNoCase(key, "transports") ? 0 : EqualNoCase(key, "escorts") ? 1 : -1;
    };
    return ReadTable(reader, "Error in convoy production modifiers", typeOf,
                     [&](int type, const CToken& value) { convoy_prod_mod[type] = RuleFloatOf(value); });
}

int CVQCountry::ReadMissionEfficiency(CScriptReader& reader) {
    // An unknown mission key overwrites the value of "none" rather than stopping the load.
    return ReadTable(reader, "", MissionTypeOf,
                     [&](int type, const CToken& value) { mission_efficiency[type] = RuleFloatOf(value); });
}

int CVQCountry::ReadMaxPositioning(CScriptReader& reader) {
    // Types missing from the block keep the value they had, which is what lets the writer leave
    // out defaults.
    return ReadTable(reader, "Error in max positioning values", DivisionTypeOf,
                     [&](int type, const CToken& value) { max_positioning[type] = RuleFloatOf(value); });
}

int CVQCountry::ReadMinPositioning(CScriptReader& reader) {
    return ReadTable(reader, "Error in min positioning values", DivisionTypeOf,
                     [&](int type, const CToken& value) { min_positioning[type] = RuleFloatOf(value); });
}
