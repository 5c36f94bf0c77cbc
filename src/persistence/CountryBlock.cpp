// The "country" block of scenarios and saved games: CVQCountry::ToScript writes it, and
// CVQCountry::Read takes it back after its "tag" and brings the country to a consistent state.
#include "ai/AISavedState.h"
#include "ai/Preferences.h"
#include "core/Diagnostics.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/economy/Development.h"
#include "country/politics/Minister.h"
#include "country/politics/DomesticPolicy.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "persistence/LeaderBlocks.h"
#include "persistence/RuleBlockKeys.h"
#include "persistence/SavedCountryFigures.h"
#include "persistence/SavedSupplyUse.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "persistence/UnitBlocks.h"
#include "persistence/ScriptPair.h"
#include "rules/Global.h"
#include "rules/Personality.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "scripted/Command.h"
#include "scripted/CommandExecution.h"
#include "world/Province.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using FloatField = float CVQCountry::*;
using IntField = int CVQCountry::*;
using BoolField = bool CVQCountry::*;

// Numbers written for every country, in this order. A number-only row changes nothing when the
// value is no number.
struct SFloatRow {
    const char* key;
    FloatField field;
    // When set, Read asks NumberGiven first, and a word or a block leaves the field as it was.
    // When clear, the same value goes through FloatOf and stores 0: "belligerence = abc" changes
    // nothing, "gearing_limit = abc" gives 0.
    bool numberOnly;
};
// ToScript walks the float tables and Read looks keys up in them through FindFloat, so one new row
// both saves and loads a figure. They are separate tables because ToScript puts other keys between
// them; Read takes the keys in whatever order the block has them.
constexpr SFloatRow kLeadingFloats[] = {
    {"belligerence", &CVQCountry::belligerence, true},
};
// Read does not look at numberOnly for this table or for kIntelligenceFloats, so setting it on a
// row here would change nothing without a NumberGiven test in the matching branch of Read.
constexpr SFloatRow kMiddleFloats[] = {
    {"land_fort_eff", &CVQCountry::land_fort_eff, false},
    {"coast_fort_eff", &CVQCountry::coast_fort_eff, false},
    {"ground_def_eff", &CVQCountry::ground_def_eff, false},
    {"convoy_def_eff", &CVQCountry::convoy_def_eff, false},
    {"energy_to_oil", &CVQCountry::energy_to_oil, false},
    {"oil_to_rare_materials", &CVQCountry::oil_to_rare_materials, false},
    {"industrial_modifier", &CVQCountry::industrial_modifier, false},
    {"supply_modifier", &CVQCountry::supply_modifier, false},
    {"gearing_limit", &CVQCountry::gearing_limit, false},
    {"gearing_efficiency", &CVQCountry::gearing_efficiency, false},
};
constexpr SFloatRow kIntelligenceFloats[] = {
    {"intelligence", &CVQCountry::intelligence, false},
    {"enemy_intelligence", &CVQCountry::enemy_intelligence, false},
    {"army_detection", &CVQCountry::army_detection, false},
    {"enemy_army_detection", &CVQCountry::enemy_army_detection, false},
    {"land_surprise", &CVQCountry::land_surprise, false},
    {"naval_surprise", &CVQCountry::naval_surprise, false},
    {"air_surprise", &CVQCountry::air_surprise, false},
    {"hq_supply_eff", &CVQCountry::hq_supply_eff, false},
    {"sce_frequency", &CVQCountry::sce_frequency, false},
    {"ambush", &CVQCountry::ambush, false},
    {"assault", &CVQCountry::assault, false},
    {"breakthrough", &CVQCountry::breakthrough, false},
    {"counterattack", &CVQCountry::counterattack, false},
    {"delay", &CVQCountry::delay, false},
    {"encirclement", &CVQCountry::encirclement, false},
    {"tactical_withdrawal", &CVQCountry::tactical_withdrawal, false},
};
// The eight expense_ rows are also what Read copies into expenseCopy after its loop, so a new
// expense share has to be added in both places. The transports and escorts rows keep their old
// value when the file gives no number.
constexpr SFloatRow kShareFloats[] = {
    {"consumer", &CVQCountry::consumer, false},
    {"supply", &CVQCountry::supply, false},
    {"production", &CVQCountry::production, false},
    {"reinforcement", &CVQCountry::reinforcement, false},
    {"upgrading", &CVQCountry::upgrading, false},
    {"expense_consumer_need", &CVQCountry::expense_consumer_need, false},
    {"expense_military", &CVQCountry::expense_military, false},
    {"expense_intelligence", &CVQCountry::expense_intelligence, false},
    {"expense_research", &CVQCountry::expense_research, false},
    {"expense_nuclear", &CVQCountry::expense_nuclear, false},
    {"expense_nuclear_power", &CVQCountry::expense_nuclear_power, false},
    {"expense_synthetic", &CVQCountry::expense_synthetic, false},
    {"expense_synthetic_rares", &CVQCountry::expense_synthetic_rares, false},
    {"transports", &CVQCountry::transports, true},
    {"escorts", &CVQCountry::escorts, true},
    {"relative_manpower", &CVQCountry::relative_manpower, false},
};
// The stocks, each with its previous-day copy (index into previousStocks).
struct SStockRow {
    const char* key;
    FloatField field;
    // Not the row's own position, since the rows stand in the order they are written. Read sets
    // both copies from one number: "metal = 120" gives metal 120 and previousStocks[1] 120, so the
    // first day after a load sees no change from the day before.
    int previous;
};
constexpr SStockRow kStocks[] = {
    {"oil", &CVQCountry::oil, 0},           {"supplies", &CVQCountry::supplies, 4}, {"rare_materials", &CVQCountry::rare_materials, 3},
    {"metal", &CVQCountry::metal, 1},       {"energy", &CVQCountry::energy, 2},     {"money", &CVQCountry::money, 5},
};
// Follows the six stocks, which take 0 to 5. Manpower has its own branch in Read rather than a row
// in kStocks, and that branch fills this entry.
constexpr int kPreviousManpower = 6;
// Numbers written only when they differ from their default.
struct SModRow {
    const char* key;
    FloatField field;
    // Compared exactly with the field to decide whether the key is written. Read does not reset a
    // field whose key is absent, so a new country must start with this same value, or a saved 1.0
    // would come back as something else.
    float normal;
};
constexpr SModRow kMods[] = {
    {"tc_mod", &CVQCountry::tc_mod, 1.0f},
    {"tc_occupied_mod", &CVQCountry::tc_occupied_mod, 1.0f},
    {"attrition_mod", &CVQCountry::attrition_mod, 1.0f},
    {"trickleback_mod", &CVQCountry::trickleback_mod, 1.0f},
};
// Kept apart from kMods because ToScript writes max_amphib_mod between the two; Read searches both
// tables in one lookup.
constexpr SModRow kLaterMods[] = {
    {"supply_dist_mod", &CVQCountry::supply_dist_mod, 1.0f},
    {"repair_mod", &CVQCountry::repair_mod, 1.0f},
    {"research_mod", &CVQCountry::research_mod, 1.0f},
    {"radar_eff", &CVQCountry::radar_eff, 1.0f},
    {"peacetime_ic_mod", &CVQCountry::peacetime_ic_mod, 1.0f},
};
struct SFlagRow {
    const char* key;
    BoolField field;
    bool always;  // written as yes or no; else only yes
};
// Written only when true. Read leaves a flag alone when its key is absent, so these must be false
// in a new country for "not written" to mean no.
constexpr SFlagRow kFlags[] = {
    {"allow_convoy_escorts", &CVQCountry::allow_convoy_escorts, false},
    {"allow_dig_in", &CVQCountry::allow_dig_in, false},
    {"abomb_production", &CVQCountry::abomb_production, false},
};
constexpr SFlagRow kCarrierFlags[] = {
    {"missile_carrier", &CVQCountry::missile_carrier, true},
    {"nuclear_carrier", &CVQCountry::nuclear_carrier, true},
};
constexpr SFlagRow kGasFlags[] = {
    {"gas_attack", &CVQCountry::gas_attack, false},
    {"gas_protection", &CVQCountry::gas_protection, false},
};


// The government an unknown word gives, and the one left unwritten.
constexpr int kDefaultGovernment = 4;
// The loops over seats and idea slots below run to kMinisterPositions and kIdeaSlots, while the
// keyword lookups answer positions and slots of their own. The build stops here if either pair of
// counts comes to differ.
static_assert(kMinisterPositions == kPositionCount && kIdeaSlots == kIdeaSlotCount);

constexpr int kResearchSlotsValue = 8;  // the research value that counts the research slots
// Handed to ReadIdList as the id type of the "team_slots" list, as kIdTypeTechnology and
// kIdTypeLeader are for the other id lists.
constexpr uint16_t kIdTypeTeam = 10;  // index of the research-slot count among the research values

// Keys read and dropped.
constexpr const char* kIgnoredKeys[] = {"attritionlosses", "disbandlosses", "civil_war", "dormant_teams"};
// Blocks of other subsystems: convoys and diplomacy. Until their readers exist here they are
// passed over.
constexpr const char* kForeignBlocks[] = {"convoy", "diplomacy"};  // "convoy" without a block

// A minister the country's block names: it joins the global minister list as this country's and
// the country takes it at once, as the add-minister event of the country's own commands does.
void ReadMinisterBlock(CScriptReader& reader, CVQCountry& country) {
    auto minister = std::make_unique<CMinister>();
    // Must come before the event is built, because the event carries the minister's position and
    // id, and both are taken from the object at that moment.
    minister->Read(&reader);
    minister->country = country.GetIndex();
    CVQEvent::ProcessNow(std::make_unique<CVQChangeMinisterEvent>(
        CVQChangeMinisterEventData{{_CVQEVT_ADD_MINISTER_, {}, country.GetID()}, minister->position, minister->GetID(), 1}));
    // release() gives the pointer to the list. With no global the unique_ptr still holds the
    // minister and deletes it when the function ends, although the event has already been
    // processed.
    if (g_global)
        g_global->ministerPool.AddTail(minister.release());
}

// The rule-table sub-blocks, in the order they are written.
struct SRuleBlock {
    const char* key;
    // Pointers to member functions, so that a block's writer and reader stand in one row. ToScript
    // adds the result of write for each row; Read calls read only when the key is followed by a
    // "{".
    CLSList* (CVQCountry::*write)();
    int (CVQCountry::*read)(CScriptReader&);
};
constexpr SRuleBlock kRuleBlocks[] = {
    {"allowed_divisions", &CVQCountry::AllowedDivisionsToScript, &CVQCountry::ReadAllowedDivisions},
    {"allowed_brigades", &CVQCountry::AllowedBrigadesToScript, &CVQCountry::ReadAllowedBrigades},
    {"allowed_buildings", &CVQCountry::AllowedBuildingsToScript, &CVQCountry::ReadAllowedBuildings},
    {"building_prod_mod", &CVQCountry::BuildingProdModToScript, &CVQCountry::ReadBuildingProdMod},
    {"building_eff_mod", &CVQCountry::BuildingEffModToScript, &CVQCountry::ReadBuildingEffMod},
    {"convoy_prod_mod", &CVQCountry::ConvoyProdModToScript, &CVQCountry::ReadConvoyProdMod},
    {"mission_efficiency", &CVQCountry::MissionEfficiencyToScript, &CVQCountry::ReadMissionEfficiency},
    {"max_positioning", &CVQCountry::MaxPositioningToScript, &CVQCountry::ReadMaxPositioning},
    {"min_positioning", &CVQCountry::MinPositioningToScript, &CVQCountry::ReadMinPositioning},
    {"modifiers", &CVQCountry::UnitModifiersToScript, &CVQCountry::ReadUnitModifiers},
};

// The unit and deployment-pool division keys, by unit kind.
struct SKindKey {
    const char* key;
    // Must not be 0: KindOfKey answers 0 for a key that is in no row, and Read takes that as "not
    // one of these keys" and tries the next branch.
    int kind;
};
constexpr SKindKey kUnitKeys[] = {{"airunit", kUnitAir}, {"navalunit", kUnitNaval}, {"landunit", kUnitLand}};
constexpr SKindKey kPoolKeys[] = {{"landdivision", kUnitLand}, {"navaldivision", kUnitNaval}, {"airdivision", kUnitAir}};

// N is deduced from the table passed in, so kUnitKeys and kPoolKeys can grow without a length to
// keep in step.
template <size_t N>
int KindOfKey(const SKindKey (&rows)[N], const char* key) {
    for (const SKindKey& row : rows)
        if (EqualNoCase(row.key, key)) return row.kind;
    return 0;
}

// A block without "type" is a division of no type: a lone brigade, which is saved so.
std::unique_ptr<CDivision> MakePoolDivision(int kind) {
    // The kinds come from kPoolKeys, whose third one, kUnitLand, is served by the default case. A
    // new kind in that table would therefore become a land division until it gets its own case
    // here.
    switch (kind) {
        case kUnitAir: return std::make_unique<CAirDivision>(kNoDivisionType, "");
        case kUnitNaval: return std::make_unique<CNavalDivision>(kNoDivisionType, "");
        default: return std::make_unique<CLandDivision>(kNoDivisionType, "");
    }
}

CLID* Tag(int countryId) { return new CLID(CVQID(kIdTypeCountry, static_cast<uint16_t>(countryId))); }

// The position in the list is what says which resource a number belongs to, so zeros are written
// too and the count stays fixed. ReadFloatArray takes the values back by the same positions.
CLSList* FloatList(const float* values, int count) {
    auto* list = new CLSList;
    for (int i = 0; i < count; ++i) list->Add(new CLFloat(values[i]));
    return list;
}

CLSList* IntList(const std::vector<int>& values) {
    auto* list = new CLSList;
    for (int value : values) list->Add(new CLInteger(value));
    return list;
}

// Dates are matched to seats and slots by position alone, so unset dates are written as well,
// unlike in CountryDates, where a tag names each entry.
CLSList* DateList(const CGameDate* dates, int count) {
    auto* list = new CLSList;
    for (int i = 0; i < count; ++i) list->Add(dates[i].ToScript());
    return list;
}

// The per-country date tables: one tag = date pair per existing country whose date is set.
CLSList* CountryDates(const CGameDate* dates) {
    auto* list = new CLSList;
    // Starts at 1 because 0 is the id an unknown tag gives. A year of 0 or less counts as unset,
    // so a country with no date gets no entry.
    for (int id = 1; id < kCountryCount; ++id)
        if (g_countries[id] && dates[id].GetYear() > 0)
            list->Add(new CLSymbol(new CLIdentifier(CountryTagFromId(id)), dates[id].ToScript()));
    return list;
}

// The day's figures that the next day reads before it works them out again: the industry the
// day found (its resources are spent since), the supplies it used and the trade it settled; and
// the day's flows the status bar and the trade and production advisers compare (what the day
// produced, shipped by convoy, took from puppets and offshore industry, and used). Without them
// a loaded game's first day would run, and its first frames show, figures a day never made.
struct STodayFlows {
    const char* key;
    float CVQCountry::*field;
    // The bound ReadTodayUsage holds a number to. Flows may be negative by default; the two supply
    // rows set 0, so "supplies_used = -5" becomes 0. ReadTodayNeeds does not use it and passes
    // -FLT_MAX itself.
    float low = -FLT_MAX;
};
using TResourceRow = float[kResourceCount];
struct STodayRow {
    const char* key;
    // Points to a whole array member, so country.*row is the float[kResourceCount] itself and can
    // go straight to AllZero or ReadFloatArray.
    TResourceRow CVQCountry::*row;
};
// The order matters: TodayToScript writes the first kTodayRowsAlwaysWritten rows without looking
// at their values. A row put in among them becomes one that is written each time, and pushes
// another out of that group.
constexpr STodayRow kTodayRows[] = {
    {"shipped", &CVQCountry::resTradeShipped}, {"trade_in", &CVQCountry::resTradeIn},
    {"trade_out", &CVQCountry::resTradeOut},   {"production", &CVQCountry::resProduction},
    {"convoy_in", &CVQCountry::resConvoyIn},   {"convoy_out", &CVQCountry::resConvoyOut},
    {"offshore", &CVQCountry::resOffshore},    {"puppet", &CVQCountry::resPuppet},
    {"master", &CVQCountry::resMaster},
};
// The first three rows are written whenever the block is; the later ones only when not all zero.
constexpr size_t kTodayRowsAlwaysWritten = 3;
// What the hours so far have drawn at the capital is among them: the next day's use is the whole
// day's draws, and the hours before the save drew part of them. So is the last whole day's use,
// which the start of a loaded game keeps (SavedSupplyUse.h).
constexpr STodayFlows kTodayUsage[] = {
    {"energy", &CVQCountry::energyUsage},       {"metal", &CVQCountry::metalUsage},
    {"rare_materials", &CVQCountry::rareUsage}, {"oil", &CVQCountry::oilUsage},
    {"allied_oil", &CVQCountry::alliedOilUsage}, {"supplies_drawn", &CVQCountry::supplyConsumedToday, 0.0f},
    {"supplies_used", &CVQCountry::supplyUsage, 0.0f},
};

// The upkeep needs the day turn found before it reinforced, upgraded and repaired: the armament
// minister budgets from them until the next day turn, and a loaded game's start would otherwise
// work them out from the strengths and damage the day's hours have changed since.
constexpr STodayFlows kTodayNeeds[] = {
    {"repair", &CVQCountry::repairNeed},
    {"reinforcement", &CVQCountry::reinforcementNeed},
    {"reinforcement_manpower", &CVQCountry::reinforcementManpowerNeed},
    {"upgrade", &CVQCountry::upgradeNeed},
};

bool NeedsAreZero(const CVQCountry& country) {
    return std::all_of(std::begin(kTodayNeeds), std::end(kTodayNeeds),
                       [&](const STodayFlows& need) { return country.*need.field == 0.0f; });
}

// The pointer must lead to kResourceCount floats, as the rows of kTodayRows do; the length is not
// passed and cannot be checked here.
bool AllZero(const float* values) {
    return std::all_of(values, values + kResourceCount, [](float v) { return v == 0.0f; });
}

bool UsageIsZero(const CVQCountry& country) {
    return std::all_of(std::begin(kTodayUsage), std::end(kTodayUsage),
                       [&](const STodayFlows& flow) { return country.*flow.field == 0.0f; });
}

// Answers nullptr when the country has no figure for the day at all, and ToScript then leaves the
// "today" key out. That differs from a block of zeros on loading: only a block makes ReadToday
// mark the needs as NaN.
CLSList* TodayToScript(const CVQCountry& country) {
    const auto floats = [](const float* values) {
        auto* list = new CLSList;
        for (int i = 0; i < kResourceCount; ++i) list->Add(new CLFloat(values[i]));
        return list;
    };
    const bool rowsZero = std::all_of(std::begin(kTodayRows), std::end(kTodayRows),
                                      [&](const STodayRow& row) { return AllZero(country.*row.row); });
    if (country.ic == 0 && country.dailySupplyUse == 0.0f && rowsZero && UsageIsZero(country) &&
        NeedsAreZero(country))
        return nullptr;
    auto* list = new CLSList;
    list->Add(Pair("ic", new CLInteger(country.ic)));
    list->Add(Pair("supply_use", new CLFloat(country.dailySupplyUse)));
    for (size_t i = 0; i < std::size(kTodayRows); ++i) {
        const float* row = country.*kTodayRows[i].row;
        // Indexes 0 to 2 go in even as rows of zeros, so "trade_out" is there whenever the block
        // is. "production", at index 3, needs at least one value that is not 0.
        if (i < kTodayRowsAlwaysWritten || !AllZero(row)) list->Add(Pair(kTodayRows[i].key, floats(row)));
    }
    // All or nothing: one flow that is not 0 brings the whole usage block, zeros included. Without
    // the block, Read leaves these fields as they are.
    if (!UsageIsZero(country)) {
        auto* usage = new CLSList;
        for (const STodayFlows& flow : kTodayUsage) usage->Add(Pair(flow.key, new CLFloat(country.*flow.field)));
        list->Add(Pair("usage", usage));
    }
    // Always with the block: a block without them is an older save's, whose start works them out.
    auto* needs = new CLSList;
    for (const STodayFlows& need : kTodayNeeds) needs->Add(Pair(need.key, new CLFloat(country.*need.field)));
    list->Add(Pair("needs", needs));
    return list;
}

void ReadTodayUsage(CScriptReader& reader, CVQCountry& country) {
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const bool block = reader.GetValue().Is(kTokenOpenBrace);
        const auto flow = std::find_if(std::begin(kTodayUsage), std::end(kTodayUsage),
                                       [&](const STodayFlows& f) { return EqualNoCase(key, f.key); });
        // A known key followed by a block falls to the else branch as well. It is reported like an
        // unknown key, and the skip at the end of the loop then passes over its content.
        if (flow != std::end(kTodayUsage) && !block) {
            // Only "supplies_used" is noted as saved, and only when its number could be read.
            // After a damaged value the start of the game is not told that a saved figure exists.
            if (reader.ReadNumberInRange(country.*flow->field, flow->low, FLT_MAX) &&
                flow->field == &CVQCountry::supplyUsage)
                NoteSavedSupplyUse();
        } else
            ReportParsingErrorAtToken("An unknown key in the day's usage:", key, reader.GetStream());
        if (block) reader.SkipBlock();
    }
}

// A need a block of the day does not hold is left NaN: the loaded game's start works it out.
void ReadTodayNeeds(CScriptReader& reader, CVQCountry& country) {
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const bool block = reader.GetValue().Is(kTokenOpenBrace);
        const auto need = std::find_if(std::begin(kTodayNeeds), std::end(kTodayNeeds),
                                       [&](const STodayFlows& f) { return EqualNoCase(key, f.key); });
        if (need != std::end(kTodayNeeds) && !block) {
            float value = 0.0f;
            // Read into a local first, so that a value that cannot be read leaves the NaN set by
            // ReadToday in place instead of a 0 that would pass for a real need.
            if (reader.ReadNumberInRange(value, -FLT_MAX, FLT_MAX)) country.*need->field = value;
        } else {
            ReportParsingErrorAtToken("An unknown key in the day's upkeep needs:", key, reader.GetStream());
        }
        if (block) reader.SkipBlock();
    }
}

void ReadToday(CScriptReader& reader, CVQCountry& country) {
    if (!reader.GetValue().Is(kTokenOpenBrace)) return;
    // Done before any key is read, so a block without "needs", one that lacks a single need and
    // one with a damaged value all end with the same mark. A save without "today" never gets this
    // far and keeps its fields.
    for (const STodayFlows& need : kTodayNeeds) country.*need.field = std::numeric_limits<float>::quiet_NaN();
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const bool block = reader.GetValue().Is(kTokenOpenBrace);
        const auto row = std::find_if(std::begin(kTodayRows), std::end(kTodayRows),
                                      [&](const STodayRow& r) { return EqualNoCase(key, r.key); });
        if (EqualNoCase(key, "ic")) {
            // A negative industry is held to 0. If "ic" is given a block, the number read fails
            // and the skip at the end of the loop passes over that block.
            reader.ReadNumberInRange(country.ic, 0, INT32_MAX);
        } else if (EqualNoCase(key, "supply_use")) {
            reader.ReadNumberInRange(country.dailySupplyUse, -FLT_MAX, FLT_MAX);
        } else if (row != std::end(kTodayRows) && block) {
            // The array reader takes the block up to its "}". The continue here and in the two
            // branches below is needed because "block" is still true, and SkipBlock at the end of
            // the loop would swallow what follows.
            reader.ReadFloatArray(country.*row->row, kResourceCount);
            continue;
        } else if (EqualNoCase(key, "usage") && block) {
            ReadTodayUsage(reader, country);
            continue;
        } else if (EqualNoCase(key, "needs") && block) {
            ReadTodayNeeds(reader, country);
            continue;
        } else {
            ReportParsingErrorAtToken("An unknown key in the day's figures:", key, reader.GetStream());
        }
        // Reached with a block for an unknown key and for "ic" or "supply_use" given a block where
        // a number belongs. Passing over it keeps the inner "}" from ending the day's figures
        // early.
        if (block) reader.SkipBlock();
    }
}

bool IsNumber(const CToken& value) { return value.Is(kTokenNumber); }
bool IsYes(const CToken& value) { return value.Is(kKeywordYes); }
// The quiet form, which parses and reports nothing. It suits values NumberGiven has already
// checked, such as the capital, and the spy record. The form that takes the reader reports a value
// that is no number.
int IntOf(const CToken& value) { return ParseScriptInt(value.GetText()); }

// A value that should be a number and is none (a word such as "nan", a text, a block) is
// reported at its line; a block is passed over, so that its "}" does not end the country.
bool NumberGiven(CScriptReader& reader, const CToken& value) {
    // Reports at most once for a value, and when it answers false the block is already skipped.
    // Callers must then leave the value alone: a second skip would eat into the pairs that follow.
    if (IsNumber(value)) return true;
    ReportParsingErrorAtToken("A number is expected for", reader.GetKey().GetText(), reader.GetStream());
    if (value.Is(kTokenOpenBrace)) reader.SkipBlock();
    return false;
}
// What is no number ("nan", "inf" and "1e40" are words: a number's text holds digits, "." and
// "-" only) reads as 0, once reported; a number beyond the range is reported and held to it.
float FloatOf(CScriptReader& reader, const CToken& value, float low = -FLT_MAX, float high = FLT_MAX) {
    float number = 0.0f;
    // The caller's range decides what a number may be: "manpower = -5" is read with a low of 0 and
    // gives 0, while "money = -5" is read with the full range and stays -5.
    reader.ReadNumberInRange(number, low, high);
    if (value.Is(kTokenOpenBrace)) reader.SkipBlock();
    return number;
}
int IntOf(CScriptReader& reader, const CToken& value) {
    // The answer is not used, so a value that is no number is reported and whatever ParseScriptInt
    // makes of the text is still returned. Branches that must keep the old value, such as
    // "revoltrisk", call NumberGiven themselves first.
    NumberGiven(reader, value);
    return IntOf(value);
}

// Null entries in the table are stepped over. Index 0 is a valid answer, so callers have to test
// for >= 0 and not for non-zero.
int IndexOf(const char* const* keys, int count, const char* key) {
    for (int i = 0; i < count; ++i)
        if (keys[i] && EqualNoCase(keys[i], key)) return i;
    return -1;
}

// For keys whose value has to be a block. Where a missing block may be ignored, the callers test
// the brace themselves or go through ReadDate.
void RequireBlock(CScriptReader& reader, const char* message) {
    if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail(message);
}

// Answers the row itself, or nullptr, so that Read can declare, test and use it within one
// condition of its chain.
template <size_t N>
const SFloatRow* FindFloat(const SFloatRow (&rows)[N], const char* key) {
    for (const SFloatRow& row : rows)
        if (EqualNoCase(row.key, key)) return &row;
    return nullptr;
}

// A date block or a date value that is no block (left as it is).
void ReadDate(CScriptReader& reader, CGameDate& date) {
    if (reader.GetValue().Is(kTokenOpenBrace)) date.Read(reader);
}

void ReadCountryDates(CScriptReader& reader, CGameDate* dates) {
    if (!reader.GetValue().Is(kTokenOpenBrace)) return;
    while (reader.NextPair()) {
        // An unknown tag gives 0, so its date is read into dates[0]. The block is consumed as it
        // must be, and the entry does no harm because CountryDates starts at 1 and never writes
        // it.
        const int id = CountryIdFromTag(reader.GetKey().GetText());
        CGameDate& date = dates[id];
        ReadDate(reader, date);
    }
    return;
}

// Six 0/1 values of an autotrade list.
void ReadBlockedList(CScriptReader& reader, float* values) {
    std::vector<int> read;
    if (reader.GetValue().Is(kTokenOpenBrace)) reader.ReadIntListPlain(read);
    // Checked before anything is stored, as values has room for kResourceCount entries only. A
    // shorter list is accepted: { 1 0 1 } sets the first three and leaves the others as they were.
    if (read.size() > static_cast<size_t>(kResourceCount)) reader.Fail("Illegal autotrade export blocked value");
    for (size_t i = 0; i < read.size(); ++i) {
        if (read[i] != 0 && read[i] != 1) reader.Fail("Illegal autotrade export blocked value");
        values[i] = static_cast<float>(read[i]);
    }
}

void ReadSpyRecord(CScriptReader& reader, CVQCountry& country) {
    // Gathered in locals because the target country, which is the index for all the arrays, may be
    // named after the other keys. A key the record lacks gives its 0, no or empty date, so a
    // record replaces the old entry completely.
    int target = 0, spies = 0, priority = 0, mission = 0, missionTarget = 0;
    bool friendly = false;
    CGameDate date;
    if (!reader.GetValue().Is(kTokenOpenBrace)) return;
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        if (EqualNoCase(key, "country"))
            target = CountryIdFromTag(value.GetText());
        else if (EqualNoCase(key, "NumberOfSpies"))
            spies = IntOf(value);
        else if (EqualNoCase(key, "spyFriendly"))
            friendly = IsYes(value);
        else if (EqualNoCase(key, "date"))
            ReadDate(reader, date);
        else if (EqualNoCase(key, "spy_priority"))
            priority = IntOf(value);
        else if (EqualNoCase(key, "spy_mission"))
            mission = IntOf(value);
        else if (EqualNoCase(key, "spy_mission_target"))
            missionTarget = IntOf(value);
        else if (value.Is(kTokenOpenBrace))
            reader.SkipBlock();
    }
    // An unknown tag or a record without "country" gives 0 and is dropped. The whole block has
    // been read by then, so the reader stands correctly on the next pair.
    if (target <= 0 || target >= kCountryCount) return;
    // A file's counts stay within what play can reach: 100 spies, priority 10.
    country.NumberOfSpies[target] = std::clamp(spies, 0, 100);
    country.spyFriendly[target] = friendly;
    country.spyDates[target] = date;
    country.spy_priority[target] = std::clamp(priority, 0, 10);
    country.spy_mission[target] = mission;
    country.spy_mission_target[target] = missionTarget;
}

// The owned, controlled or national province list: read, then every id of the whole list checked
// and, for the first two, the provinces handed over.
void ReadProvinceList(CScriptReader& reader, CVQCountry& country, std::vector<int>& list, int kind) {
    // The kind is 0 for owned, 1 for controlled and 2 for national provinces. National ones only
    // have their ids checked; no province changes hands for them.
    std::vector<int> read;
    if (reader.GetValue().Is(kTokenOpenBrace)) reader.ReadIntList(read);
    // Merges into what the country already has and drops duplicates: { 5 5 7 } added to a list
    // holding 7 gives 7, 5. A second list under the same key therefore adds to the first and does
    // not replace it.
    for (int id : read)
        if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
    // A copy, because list refers to the country's own vector and the assign calls below are given
    // that country. The loop stays valid even if they change the vector while it runs.
    const std::vector<int> ids = list;
    for (int id : ids) {
        // Valid ids run from 1 to g_provinceCount - 1; 0 is refused. The lookup after this test
        // uses the id as an index, so it relies on Fail not coming back.
        if (id < 1 || id >= g_provinceCount) {
            char message[64];
            std::snprintf(message, sizeof message, "Illegal province ID  %d", id);
            reader.Fail(message);
        }
        CProvince& province = g_provinces[id];
        if (kind == 0) {
            // Only a province that another country holds is a conflict.
            if (province.owner && province.owner != &country)
                ShowCriticalError("%s (%d) is already owned by %s when %s wants it.", province.GetName(), id,
                                  province.owner->GetName(), country.GetName());
            // Runs after a reported conflict too: once ShowCriticalError comes back, the province
            // passes to the country that is being read, so the later claim wins.
            province.AssignOwner(&country);
        } else if (kind == 1) {
            if (province.controller && province.controller != &country)
                ShowCriticalError("%s (%d) is already controlled by %s when %s wants it.", province.GetName(), id,
                                  province.controller->GetName(), country.GetName());
            province.AssignController(&country);
        }
    }
}

const SRuleBlock* FindRuleBlock(const char* key) {
    for (const SRuleBlock& row : kRuleBlocks)
        if (EqualNoCase(row.key, key)) return &row;
    return nullptr;
}

// A leader that commands no unit moves from its country's leaders to this one's.
void StealLeader(CVQCountry& country, int id) {
    // The cast gives null both for an id nobody has and for an identity that is no leader, so a
    // wrong number in "steal_leader" ends here quietly.
    auto* leader = dynamic_cast<CVQLeader*>(LookupIdentity(CVQID(kIdTypeLeader, id)));
    if (!leader || leader->m_unit) return;
    // The old country has to be served first. Once m_country is overwritten below, nothing here
    // leads back to the list that still holds the leader, and the leader would stand in two
    // countries' lists.
    if (leader->m_country) leader->m_country->dormant_leaders.Remove(leader);
    leader->m_countryId = country.GetIndex();
    leader->m_country = &country;
    leader->m_dormant = false;
    leader->m_changed = true;
    // Despite its name, dormant_leaders holds leaders that are not dormant as well: this one has
    // just had m_dormant cleared. The flag tells them apart, and ToScript writes the ids of the
    // flagged ones separately. The Contains test prevents a second entry.
    if (!country.dormant_leaders.Contains(leader)) country.dormant_leaders.AddTail(leader);
}

// "leadertable": the table's block, or the name of a file that holds one.
void ReadLeaderTableValue(CScriptReader& reader, CVQCountry& country) {
    const CToken& value = reader.GetValue();
    if (value.Is(kTokenOpenBrace)) {
        ReadLeaderTable(reader, country.leadertable);
        return;
    }
    if (!value.Is(kTokenWord)) reader.Fail("No filename ");
    CScriptReader file;
    file.Open(value.GetText(), "r");
    // Set before the table is read, so that the second reader works for the same country as the
    // one that met the key.
    file.SetCountry(reader.GetCountry());
    ReadLeaderTable(file, country.leadertable);
    file.Close();
}

int ResearchSlotCount() {
    // The value is stored as a float and rounded, so 4.9999 counts as 5 where a plain cast would
    // give 4. Without the global the count is 0, and "team_slots" is then written as an empty
    // list.
    return g_global ? static_cast<int>(std::lround(g_global->miscResearch[kResearchSlotsValue])) : 0;
}

}  // namespace

// Builds the block as a tree of key and value pairs. A key added here needs a branch or a table
// row in Read, which calls Fail for a key it does not know. Values left out because they are at
// their default are not reset by Read, so they rest on how a new country starts.
CLSList* CVQCountry::ToScript() {
    auto* list = new CLSList;
    list->Add(Pair("tag", Tag(GetIndex())));
    // Written even when the country has no preferences, then with the default ones. Read therefore
    // finds "ai" in a saved block and does not go on to ChooseAIFile.
    list->Add(Pair("ai", ai ? ai->WritePreferences() : CVQPreferences().WritePreferences()));
    list->Add(Pair("capital", new CLInteger(capital)));
    // Has to follow "capital": Read sets the fallback to the capital as well when it meets that
    // key, which would undo a fallback read before it.
    if (SavesCapitalFallback(*this)) list->Add(Pair("capital_fallback", new CLInteger(capitalFallback)));
    if (regular_id != 0) list->Add(Pair("regular_id", new CLString(CountryTagFromId(regular_id))));
    // The value 4 is left out as the default. The bounds keep MinisterCategoryKeyword to
    // categories 0 to 9; a value outside them is not written either.
    if (intrinsic_gov_type != kDefaultGovernment && intrinsic_gov_type >= 0 && intrinsic_gov_type < 10)
        list->Add(Pair("intrinsic_gov_type", new CLIdentifier(MinisterCategoryKeyword(intrinsic_gov_type))));
    if (policy) list->Add(Pair("policy", policy->ToScript()));
    for (const SFloatRow& row : kLeadingFloats) list->Add(Pair(row.key, new CLFloat(this->*row.field)));
    list->Add(Pair("dissent", new CLFloat(dissent)));
    list->Add(Pair("war", war.ToScript()));
    list->Add(Pair("lastpeace", lastpeace.ToScript()));
    list->Add(Pair("diplomacy", m_diplomacy->ToScript()));
    list->Add(Pair("revolt", new CLFloat(revolt)));
    // The fraction is cut off, so a risk of 2.7 is saved as 2 and comes back as 2.0.
    list->Add(Pair("revoltrisk", new CLInteger(static_cast<int>(revoltrisk))));
    list->Add(Pair("revoltriskdate", revoltriskdate.ToScript()));
    for (const SFloatRow& row : kMiddleFloats) list->Add(Pair(row.key, new CLFloat(this->*row.field)));
    list->Add(Pair("minisub_bonus", new CLInteger(minisub_bonus)));
    list->Add(Pair("AA_efficiency", new CLFloat(AA_efficiency)));
    list->Add(Pair("nuke", new CLInteger(nuke)));
    list->Add(Pair("nukedate", nukedate.ToScript()));
    list->Add(Pair("carrier_level", new CLInteger(carrier_level)));
    for (const SFloatRow& row : kIntelligenceFloats) list->Add(Pair(row.key, new CLFloat(this->*row.field)));
    // The key says "puppet" but the value is this country's overlord, and Read puts it back into
    // overlord. An id of 0 means there is none.
    if (overlord != 0) list->Add(Pair("puppet", new CLString(CountryTagFromId(overlord))));
    if (double_nuke_prod) list->Add(Pair("double_nuke_prod", YesNo(true)));
    // One pair for each controlled country, all under the same key. Read sets one entry for each
    // pair it meets, so the order does not matter.
    for (int id = 1; id < kCountryCount; ++id)
        if (g_countries[id] && control[id]) list->Add(Pair("control", new CLString(CountryTagFromId(id))));
    // A leader in command is written inside its unit.
    for (auto* node = dormant_leaders.GetHeadNode(); node; node = node->next)
        if (node->value && !node->value->m_unit) list->Add(Pair("leader", node->value->ToScript()));
    // The ministers of the global list that are this country's, seated or not, before the seats
    // that name them.
    if (g_global) {
        CList<CMinister*> mine;
        // Ministers belong to the global list and not to the country, so they are gathered by
        // country id. The country itself keeps only the ids in its seats, written next.
        g_global->CollectMinistersForTag(GetIndex(), mine);
        for (auto it = mine.Begin(); it.IsValid();)
            if (CMinister* minister = it.Next().Get()) list->Add(Pair("minister", minister->ToScript()));
    }
    for (int position = 0; position < kMinisterPositions; ++position)
        if (!ministers[static_cast<size_t>(position)].IsNull())
            list->Add(Pair(MinisterPositionKeyword(position), ministers[static_cast<size_t>(position)].ToScriptNode()));
    for (int slot = 0; slot < kIdeaSlots; ++slot)
        if (!ministers[static_cast<size_t>(slot)].IsNull() && nationalIdeas[static_cast<size_t>(slot)])
            list->Add(Pair(IdeaSlotKeyword(slot),
                           new CLString(nationalIdeas[static_cast<size_t>(slot)]->personalityString.c_str())));
    list->Add(Pair("minister_changed", DateList(minister_changed.data(), kMinisterPositions)));
    list->Add(Pair("idea_changed", DateList(idea_changed.data(), kIdeaSlots)));
    for (auto it = tech_team.Begin(); it.IsValid();)
        if (CTechnologyTeam* team = it.Next().Get()) list->Add(Pair("tech_team", team->ToScript()));
    auto* slots = new CLSList;
    // Writes exactly as many entries as there are research slots now: with 5 slots and 3 known
    // teams the list ends in two zeros. Read turns a 0 back into an empty id. Teams beyond the
    // slot count are not saved.
    for (int i = 0; i < ResearchSlotCount(); ++i)
        slots->Add(new CLInteger(static_cast<size_t>(i) < team_slots.size() ? team_slots[static_cast<size_t>(i)].id : 0));
    list->Add(Pair("team_slots", slots));
    list->Add(Pair("manpower", new CLFloat(manpower)));
    list->Add(Pair("free", free.ToScript()));
    // The previous-day copies are not written; Read sets each from the stock itself.
    for (const SStockRow& row : kStocks) list->Add(Pair(row.key, new CLFloat(this->*row.field)));
    if (CLSList* today = TodayToScript(*this)) list->Add(Pair("today", today));
    list->Add(Pair("strength", StrengthFiguresToScript(*this)));
    if (CLSList* reach = SupplyReachToScript(*this)) list->Add(Pair("supply_reach", reach));
    for (const SFloatRow& row : kShareFloats) list->Add(Pair(row.key, new CLFloat(this->*row.field)));
    // The sixth share, of the repairs; a game where none is set saves as before.
    if (repairShare != 0.0f) list->Add(Pair("repair_share", new CLFloat(repairShare)));
    auto blocked = [](const float* values) {
        auto* blockedList = new CLSList;
        // The floats are brought down to 0 or 1 because ReadBlockedList fails on anything else.
        for (int i = 0; i < kResourceCount; ++i) blockedList->Add(new CLInteger(values[i] != 0.0f ? 1 : 0));
        return blockedList;
    };
    list->Add(Pair("blocked_export", blocked(blocked_export)));
    list->Add(Pair("FocusImportValue", FloatList(FocusImportValue, kResourceCount)));
    list->Add(Pair("autoslider_advanced_max", FloatList(autoslider_advanced_max, kResourceCount)));
    list->Add(Pair("autoslider_advanced_min", FloatList(autoslider_advanced_min, kResourceCount)));
    list->Add(Pair("blocked_import", blocked(blocked_import)));
    for (const SFlagRow& row : kFlags)
        if (this->*row.field) list->Add(Pair(row.key, YesNo(true)));
    if (max_reactor_size > 1) list->Add(Pair("max_reactor_size", new CLInteger(max_reactor_size)));
    if (nuke_damage > 1.0f) list->Add(Pair("nuke_damage", new CLFloat(nuke_damage)));
    for (const SFlagRow& row : kCarrierFlags) list->Add(Pair(row.key, YesNo(this->*row.field)));
    if (victoryPoints != 0.0f) list->Add(Pair("vp", new CLFloat(victoryPoints)));
    // The accumulators that make up the victory points; without them a reload loses them.
    list->Add(Pair("basevp", vp.ToScript()));
    if (extra_tc != 0) list->Add(Pair("extra_tc", new CLInteger(extra_tc)));
    for (const SModRow& row : kMods)
        if (this->*row.field != row.normal) list->Add(Pair(row.key, new CLFloat(this->*row.field)));
    // An int that is written as a float. Read cuts it back to an int, so 4 goes out as a float and
    // returns as 4; the default of 3 is not written.
    if (max_amphib_mod != 3) list->Add(Pair("max_amphib_mod", new CLFloat(static_cast<float>(max_amphib_mod))));
    for (const SModRow& row : kLaterMods)
        if (this->*row.field != row.normal) list->Add(Pair(row.key, new CLFloat(this->*row.field)));
    for (const SFlagRow& row : kGasFlags)
        if (this->*row.field) list->Add(Pair(row.key, YesNo(true)));
    list->Add(Pair("upgrade", UpgradeTemplatesToScript()));
    // The argument picks the list, 0 for the current and 1 for the obsolete models. Read passes
    // the same numbers to ReadModelLists, so the two must change together.
    list->Add(Pair("models", ModelListsToScript(0)));
    list->Add(Pair("obsolete_models", ModelListsToScript(1)));
    for (const SRuleBlock& block : kRuleBlocks) list->Add(Pair(block.key, (this->*block.write)()));
    // A removed node may still be linked in the list, so its mark is tested along with its value.
    for (auto* node = convoys.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) list->Add(Pair("convoy", node->value->ToScript()));
    // Only allowed missions are written, each as its keyword with yes, and kinds below 3 are left
    // out. The keyword "nuke" is also the key of a count; Read tells the two apart by whether the
    // value is yes or no.
    for (int mission = 3; mission < kCountryMissionTypes; ++mission)
        if (allowedMissions[mission]) list->Add(Pair(MissionKeyword(mission), YesNo(true)));
    list->Add(Pair("ownedprovinces", IntList(ownedprovinces)));
    list->Add(Pair("controlledprovinces", IntList(controlledprovinces)));
    list->Add(Pair("nationalprovinces", IntList(nationalprovinces)));
    list->Add(Pair("techapps", IdNumbers(techapps)));
    list->Add(Pair("inventions", IdNumbers(inventions)));
    list->Add(Pair("blueprints", IdNumbers(blueprints)));
    list->Add(Pair("deactivate", IdNumbers(deactivate)));
    list->Add(Pair("dormant_ministers", IdNumbers(dormant_ministers)));
    // Ids only, since the leaders themselves are written in full under "leader" or within their
    // units. Read keeps these ids until the whole block is in before it marks the leaders.
    auto* dormant = new CLSList;
    for (auto* node = dormant_leaders.GetHeadNode(); node; node = node->next)
        if (node->value && node->value->m_dormant) dormant->Add(new CLInteger(node->value->GetID().id));
    list->Add(Pair("dormant_leaders", dormant));
    for (const auto& project : application)
        if (project) list->Add(Pair("application", project->ToScript()));
    // Written even when the table is empty. Its presence tells Read that the table was given,
    // which keeps it from falling back to the leaders file.
    list->Add(Pair("leadertable", LeaderTableToScript(leadertable)));
    WriteCountryUnits(*this, *list);
    for (const auto& division : divisions) {
        if (!division) continue;
        const int kind = division->GetClassKind();
        // The key is found by the division's kind, the reverse of what KindOfKey does. A division
        // whose kind has no row in kPoolKeys is not written.
        for (const SKindKey& row : kPoolKeys)
            if (row.kind == kind) list->Add(Pair(row.key, division->ToScript()));
    }
    for (const auto& item : developments) {
        if (!item) continue;
        // Whatever is not for a province, a brigade or a convoy counts as a division's. These four
        // keys are the ones Read passes on to ReadDevelopmentBlock, which is given the key along
        // with the block.
        const char* key = item->IsProvinceDevelopment()  ? "province_development"
                          : item->IsBrigadeDevelopment() ? "brigade_development"
                          : item->IsConvoyDevelopment()  ? "convoy_development"
                                                         : "division_development";
        list->Add(Pair(key, item->ToScript()));
    }
    list->Add(Pair("diplomaticdates", CountryDates(diplomaticdates)));
    list->Add(Pair("wardates", CountryDates(wardates)));
    const CGameDate now = GetCurrentDate();
    for (int id = 1; id < kCountryCount; ++id) {
        if (!g_countries[id]) continue;
        // A record is worth writing if there are spies, the date still lies ahead or a priority is
        // set. With 0 spies, priority 0 and a date of today or earlier it is left out, even if a
        // mission is stored.
        if (NumberOfSpies[id] <= 0 && spyDates[id].GetTotalHours() <= now.GetTotalHours() && spy_priority[id] <= 0)
            continue;
        auto* spy = new CLSList;
        spy->Add(Pair("country", Tag(id)));
        spy->Add(Pair("NumberOfSpies", new CLInteger(NumberOfSpies[id])));
        spy->Add(Pair("spyFriendly", YesNo(spyFriendly[id])));
        spy->Add(Pair("date", spyDates[id].ToScript()));
        spy->Add(Pair("spy_priority", new CLInteger(spy_priority[id])));
        spy->Add(Pair("spy_mission", new CLInteger(spy_mission[id])));
        spy->Add(Pair("spy_mission_target", new CLInteger(spy_mission_target[id])));
        list->Add(Pair("SpyInfo", spy));
    }
    if (CLSList* computer = WriteComputerPlayerState(*this)) list->Add(Pair("aistate", computer));
    return list;
}

// Takes one pair at a time down a long chain where the first match wins: mission keywords, then
// the float tables, then single keys and the other tables. A branch must leave the reader past its
// value, nested block included. What depends on the whole block waits until after the loop.
int CVQCountry::Read(CScriptReader* readerPointer) {
    CScriptReader& reader = *readerPointer;
    bool aiGiven = false;
    bool leaderTableGiven = false;
    // Ids from "dormant_leaders", held back because the leaders they name may come later in the
    // block, on their own or inside a unit.
    std::vector<CVQID> dormantLeaders;
    while (reader.NextPairInBlock(nullptr)) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        const bool block = value.Is(kTokenOpenBrace);

        const int mission = MissionTypeFromKeyword(key);  // "none" is no mission of its own
        // A mission keyword counts as a mission only with yes or no. Another value fails on the
        // next test, except after "nuke", which goes on down the chain to be read as a count.
        if (mission > 0 && (value.Is(kKeywordYes) || value.Is(kKeywordNo))) {
            allowedMissions[mission] = IsYes(value);
            continue;
        }
        if (mission > 0 && !EqualNoCase(key, "nuke")) reader.Fail("Country : Unexpected field");

        if (const SFloatRow* row = FindFloat(kLeadingFloats, key)) {
            if (!row->numberOnly || NumberGiven(reader, value)) this->*row->field = FloatOf(reader, value);
        } else if (const SFloatRow* middle = FindFloat(kMiddleFloats, key)) {
            this->*middle->field = FloatOf(reader, value);
        } else if (const SFloatRow* intelligenceRow = FindFloat(kIntelligenceFloats, key)) {
            this->*intelligenceRow->field = FloatOf(reader, value);
        } else if (EqualNoCase(key, "repair_share")) {
            // Tested apart from the share table because it has bounds of its own: 1.5 is held to
            // 1.
            reader.ReadNumberInRange(repairShare, 0.0f, 1.0f);
        } else if (const SFloatRow* share = FindFloat(kShareFloats, key)) {
            if (!share->numberOnly || NumberGiven(reader, value)) this->*share->field = FloatOf(reader, value);
        } else if (EqualNoCase(key, "ai")) {
            aiGiven = true;
            if (block) {
                // The preferences now come from the block, so the name of a file they may have
                // come from earlier no longer applies.
                aiFile.clear();
                if (!ai) ai = std::make_unique<CVQPreferences>();
                ai->Read(reader);
            } else if (value.Is(kTokenWord)) {
                ReadAIFile(value.GetText(), false);
            } else {
                reader.Fail("No filename");
            }
        } else if (EqualNoCase(key, "capital")) {
            if (NumberGiven(reader, value)) {
                const int province = IntOf(value);
                // 0 is accepted here, but "capital_fallback" below asks for more than 0. A number
                // outside the map is reported and both fields keep what they had.
                if (province >= 0 && province < g_provinceCount)
                    capital = capitalFallback = province;
                else
                    ReportParsingErrorAtToken("A capital beyond the map:", value.GetText(), reader.GetStream());
            }
        } else if (EqualNoCase(key, "capital_fallback")) {
            if (NumberGiven(reader, value)) {
                const int province = IntOf(value);
                if (province > 0 && province < g_provinceCount)
                    NoteSavedCapitalFallback(*this, province);
                else
                    ReportParsingErrorAtToken("A fallback capital beyond the map:", value.GetText(), reader.GetStream());
            }
        } else if (EqualNoCase(key, "regular_id")) {
            regular_id = CountryIdFromTag(value.GetText());
        } else if (EqualNoCase(key, "intrinsic_gov_type")) {
            intrinsic_gov_type = MinisterCategoryFromText(value.GetText());
        } else if (EqualNoCase(key, "policy")) {
            RequireBlock(reader, "No Left curly");
            if (!policy) policy = std::make_unique<CVQDomesticPolicy>(this);
            policy->Read(&reader);
        } else if (EqualNoCase(key, "dissent")) {
            // Held to 0 to 100 by the clamp and not by FloatOf's range, so 130 becomes 100 without
            // a report.
            dissent = std::clamp(FloatOf(reader, value), 0.0f, 100.0f);
        } else if (EqualNoCase(key, "war")) {
            ReadDate(reader, war);
        } else if (EqualNoCase(key, "lastpeace") || EqualNoCase(key, "revoltriskdate")) {
            // These two dates must be blocks and anything else fails, whereas "war" and "nukedate"
            // go through ReadDate, which ignores a value that is no block.
            RequireBlock(reader, "No Left curly");
            (EqualNoCase(key, "lastpeace") ? lastpeace : revoltriskdate).Read(reader);
        } else if (EqualNoCase(key, "revolt")) {
            if (NumberGiven(reader, value)) revolt = FloatOf(reader, value);
        } else if (EqualNoCase(key, "revoltrisk")) {
            // NumberGiven is asked here so that a bad value keeps the old risk. IntOf asks again,
            // but by then the value is known to be a number, so nothing is reported twice.
            if (NumberGiven(reader, value)) revoltrisk = static_cast<float>(IntOf(reader, value));
        } else if (EqualNoCase(key, "minisub_bonus")) {
            minisub_bonus = IntOf(reader, value);
        } else if (EqualNoCase(key, "AA_efficiency")) {
            AA_efficiency = FloatOf(reader, value);
        } else if (EqualNoCase(key, "nuke")) {
            if (value.Is(kKeywordYes) || value.Is(kKeywordNo))
                allowedMissions[22] = IsYes(value);
            else
                nuke = IntOf(reader, value);
        } else if (EqualNoCase(key, "nukedate")) {
            ReadDate(reader, nukedate);
        } else if (EqualNoCase(key, "carrier_level")) {
            carrier_level = IntOf(reader, value);
        } else if (EqualNoCase(key, "puppet")) {
            overlord = CountryIdFromTag(value.GetText());
        } else if (EqualNoCase(key, "double_nuke_prod")) {
            double_nuke_prod = IsYes(value);
        } else if (EqualNoCase(key, "control")) {
            control[CountryIdFromTag(value.GetText())] = true;
        } else if (const int position = MinisterPositionFromText(key); position != kNoPosition) {
            CVQID id;
            // Without a block the id stays as constructed, and storing it empties the seat.
            if (block) ReadID(id, reader);
            ministers[static_cast<size_t>(position)] = id;
        } else if (const int slot = IdeaSlotFromText(key); slot != kNoIdeaSlot) {
            if (!value.Is(kTokenWord)) reader.Fail("Country : Unexpected field");
            // The ideas are searched first, so a name found in both lists is taken as an idea. A
            // name found in neither fails, since the slot keeps a pointer and ToScript writes the
            // name through it.
            const CMinisterPersonality* idea = FindPersonalityByName(g_ideas, value.GetText());
            if (!idea) idea = FindPersonalityByName(g_personalities, value.GetText());
            if (!idea) reader.Fail("Country : Unknown idea found");
            nationalIdeas[static_cast<size_t>(slot)] = idea;
        } else if (EqualNoCase(key, "minister_changed")) {
            if (block) reader.ReadDateArray(minister_changed.data(), kMinisterPositions);
        } else if (EqualNoCase(key, "idea_changed")) {
            if (block) reader.ReadDateArray(idea_changed.data(), kIdeaSlots);
        } else if (EqualNoCase(key, "tech_team")) {
            if (!block) continue;
            auto* team = new CTechnologyTeam;
            team->Read(&reader);
            team->m_country = GetIndex();
            tech_team.AddTail(team);
        } else if (EqualNoCase(key, "team_slots")) {
            std::vector<CVQID> ids;
            if (block) reader.ReadIdList(kIdTypeTeam, ids);
            // The count may come out negative from the rules value, and turning that into a size_t
            // would give a huge number and let any list through.
            const size_t count = static_cast<size_t>(std::max(0, ResearchSlotCount()));
            // Grows the slots but never shrinks them, and never beyond the count. With 5 slots and
            // none filled, 7 ids give 5 entries and the last two ids are dropped; 3 ids read into
            // 5 existing entries leave the last two unchanged.
            team_slots.resize(std::max(team_slots.size(), std::min(ids.size(), count)));
            for (size_t i = 0; i < ids.size() && i < count; ++i)
                team_slots[i] = ids[i].id == 0 ? CVQID() : ids[i];
        } else if (EqualNoCase(key, "manpower")) {
            if (NumberGiven(reader, value)) manpower = FloatOf(reader, value, 0.0f);
            // Done even when no number was given, so that the previous day's figure agrees with
            // the manpower the country keeps.
            previousStocks[kPreviousManpower] = manpower;
        } else if (EqualNoCase(key, "today")) {
            ReadToday(reader, *this);
        } else if (EqualNoCase(key, "strength") || EqualNoCase(key, "supply_reach")) {
            if (!block) {
                ReportParsingErrorAtToken("A block is expected for", key, reader.GetStream());
            } else if (EqualNoCase(key, "supply_reach")) {
                ReadSupplyReach(reader, *this);
            } else {
                // A local copy that starts from the present figures. The members are replaced
                // together and only after a full read, so a damaged block cannot leave some of
                // them from the file and others from before.
                SStrengthFigures figures{landStrength, navalStrength, airStrength, readyFighters};
                // A damaged figure leaves the count to the start, which recounts them all.
                if (ReadStrengthFigures(reader, "strength", figures)) {
                    landStrength = figures.land, navalStrength = figures.naval, airStrength = figures.air;
                    readyFighters = figures.fighters;
                    NoteSavedStrength(*this);
                }
            }
        } else if (EqualNoCase(key, "free")) {
            if (block) free.Read(&reader);
        } else if (const int stock = [&] {
                       // Gives the row's index or -1, so that the chain can test for the stock and
                       // use its row in the same branch.
                       for (int i = 0; i < static_cast<int>(std::size(kStocks)); ++i)
                           if (EqualNoCase(kStocks[i].key, key)) return i;
                       return -1;
                   }();
                   stock >= 0) {
            // Only money may go below nothing (a debt); a stock never does.
            const bool money = kStocks[stock].field == &CVQCountry::money;
            // "supplies = -5" is reported and becomes 0, while "money = -5" is kept as a debt. The
            // previous-day copy is then taken from the corrected value and not from the text.
            this->*kStocks[stock].field = FloatOf(reader, value, money ? -FLT_MAX : 0.0f);
            previousStocks[kStocks[stock].previous] = this->*kStocks[stock].field;
        } else if (EqualNoCase(key, "blocked_export")) {
            ReadBlockedList(reader, blocked_export);
        } else if (EqualNoCase(key, "blocked_import")) {
            ReadBlockedList(reader, blocked_import);
        } else if (EqualNoCase(key, "FocusImportValue")) {
            if (block) reader.ReadFloatArray(FocusImportValue, kResourceCount);
        } else if (EqualNoCase(key, "autoslider_advanced_max")) {
            if (block) reader.ReadFloatArray(autoslider_advanced_max, kResourceCount);
        } else if (EqualNoCase(key, "autoslider_advanced_min")) {
            if (block) reader.ReadFloatArray(autoslider_advanced_min, kResourceCount);
        } else if (EqualNoCase(key, "max_reactor_size")) {
            max_reactor_size = IntOf(reader, value);
        } else if (EqualNoCase(key, "nuke_damage")) {
            nuke_damage = FloatOf(reader, value);
        } else if (EqualNoCase(key, "vp")) {
            if (NumberGiven(reader, value)) {
                const float points = FloatOf(reader, value);
                score = points;
                victoryPoints += points;
                score += points;
            }
        } else if (EqualNoCase(key, "basevp")) {
            if (block) vp.Read(&reader);
        } else if (EqualNoCase(key, "extra_tc")) {
            extra_tc = IntOf(reader, value);
        } else if (EqualNoCase(key, "max_amphib_mod")) {
            // Read as a float to match how ToScript writes it, then cut to a whole number.
            max_amphib_mod = static_cast<int>(FloatOf(reader, value));
        } else if (EqualNoCase(key, "ownedprovinces")) {
            ReadProvinceList(reader, *this, ownedprovinces, 0);
        } else if (EqualNoCase(key, "controlledprovinces")) {
            ReadProvinceList(reader, *this, controlledprovinces, 1);
        } else if (EqualNoCase(key, "nationalprovinces")) {
            ReadProvinceList(reader, *this, nationalprovinces, 2);
            // Called with the national list, which ToScript writes after the owned and controlled
            // ones, so in a saved block all three are filled by then.
            NoteHoldingsChanged();
        } else if (EqualNoCase(key, "techapps") || EqualNoCase(key, "blueprints") || EqualNoCase(key, "deactivate")) {
            std::vector<CVQID> ids;
            if (block) reader.ReadIdList(kIdTypeTechnology, ids);
            CList<CVQID>& target = EqualNoCase(key, "techapps") ? techapps : EqualNoCase(key, "blueprints") ? blueprints : deactivate;
            // Ids are added at the end without a look for duplicates, so a second list under the
            // same key extends the first.
            for (const CVQID& id : ids) target.AddTail(id);
            // A scenario's starting technologies take effect on this machine at once (a saved
            // game already holds their effects); an unknown technology is dropped.
            if (EqualNoCase(key, "techapps") && !GetScenarioSavedFlag())
                for (const CVQID& id : ids) {
                    CIdentity* found = LookupIdentity(id);
                    if (!found) {
                        // The loop walks ids and not techapps, so taking an entry out here does
                        // not disturb it.
                        techapps.Remove(id);
                        continue;
                    }
                    // A technology without effects, or an identity that is no technology
                    // application, stays in the list and simply has nothing applied.
                    if (auto* app = dynamic_cast<CTechnologyApp*>(found); app && app->effects)
                        ApplyCommandsLocally(*app->effects, this);
                }
        } else if (EqualNoCase(key, "inventions")) {
            if (block) reader.ReadIdList(kIdTypeScriptedEvent, inventions);
        } else if (EqualNoCase(key, "dormant_ministers")) {
            if (block) reader.ReadIdList(kIdTypeMinister, dormant_ministers);
        } else if (EqualNoCase(key, "dormant_leaders")) {
            if (block) reader.ReadIdList(kIdTypeLeader, dormantLeaders);
        } else if (EqualNoCase(key, "techlevels")) {
            std::vector<CVQID> dropped;
            // The list has no use here, but it has to be read so that the reader gets past it and
            // the key is not refused as unknown.
            if (block) reader.ReadIdList(kIdTypeTechnology, dropped);
        } else if (EqualNoCase(key, "application")) {
            if (!block) continue;
            auto project = std::make_unique<CTechnologyProject>();
            project->Read(&reader);
            application.push_back(std::move(project));
        } else if (EqualNoCase(key, "province_development") || EqualNoCase(key, "brigade_development") ||
                   EqualNoCase(key, "convoy_development") || EqualNoCase(key, "division_development")) {
            if (block) ReadDevelopmentBlock(*this, key, reader);
        } else if (EqualNoCase(key, "diplomaticdates")) {
            ReadCountryDates(reader, diplomaticdates);
        } else if (EqualNoCase(key, "wardates")) {
            ReadCountryDates(reader, wardates);
        } else if (EqualNoCase(key, "SpyInfo")) {
            ReadSpyRecord(reader, *this);
        } else if (EqualNoCase(key, "steal_leader")) {
            StealLeader(*this, IntOf(reader, value));
        } else if (EqualNoCase(key, "leader")) {
            RequireBlock(reader, "No left curly");
            // Answers null when the block gives no leader, and nothing is added then.
            if (CVQLeader* leader = ReadLeaderBlock(reader)) {
                leader->m_countryId = GetIndex();
                leader->m_country = this;
                // A leader given directly in the country's block commands nothing, matching
                // ToScript, which writes only leaders without a unit at this level.
                leader->m_unit = nullptr;
                dormant_leaders.AddTail(leader);
            }
        } else if (EqualNoCase(key, "leadertable")) {
            leaderTableGiven = true;
            ReadLeaderTableValue(reader, *this);
        } else if (EqualNoCase(key, "upgrade")) {
            if (block) ReadUpgradeTemplates(reader);
        } else if (EqualNoCase(key, "models") || EqualNoCase(key, "obsolete_models")) {
            if (block) ReadModelLists(reader, EqualNoCase(key, "models") ? 0 : 1);
        } else if (const SRuleBlock* rules = FindRuleBlock(key)) {
            if (block) (this->*rules->read)(reader);
        } else if (const int unitKind = KindOfKey(kUnitKeys, key); unitKind != 0) {
            ReadCountryUnit(reader, *this, unitKind);
        } else if (const int poolKind = KindOfKey(kPoolKeys, key); poolKind != 0) {
            if (!block) continue;
            std::unique_ptr<CDivision> division = MakePoolDivision(poolKind);
            division->m_country = GetIndex();
            division->m_owner = this;
            CDivision* pooled = division.get();
            // The raw pointer is taken first because the move empties division. It stays good when
            // the vector grows, since only the unique_ptrs are moved and not the division. Country
            // and owner are set, and the division is in the pool, before its own Read runs.
            divisions.push_back(std::move(division));
            pooled->Read(&reader);
        } else if (const SFlagRow* flag = [&]() -> const SFlagRow* {
                       for (const SFlagRow& r : kFlags)
                           if (EqualNoCase(r.key, key)) return &r;
                       for (const SFlagRow& r : kCarrierFlags)
                           if (EqualNoCase(r.key, key)) return &r;
                       for (const SFlagRow& r : kGasFlags)
                           if (EqualNoCase(r.key, key)) return &r;
                       return nullptr;
                   }()) {
            // Anything but yes counts as no, a misspelt word included.
            this->*flag->field = IsYes(value);
        } else if (const SModRow* mod = [&]() -> const SModRow* {
                       for (const SModRow& r : kMods)
                           if (EqualNoCase(r.key, key)) return &r;
                       for (const SModRow& r : kLaterMods)
                           if (EqualNoCase(r.key, key)) return &r;
                       return nullptr;
                   }()) {
            this->*mod->field = FloatOf(reader, value);
        } else if (IndexOf(kIgnoredKeys, static_cast<int>(std::size(kIgnoredKeys)), key) >= 0) {
            if (block) reader.SkipBlock();
        } else if (EqualNoCase(key, "diplomacy") && block) {
            // Only with a block. A bare "diplomacy" or "convoy" falls through to the
            // kForeignBlocks test further down, where it is accepted without effect and does not
            // fail as an unknown key.
            m_diplomacy->Read(&reader);
        } else if (EqualNoCase(key, "convoy") && block) {
            // A convoy whose path leaves the map or is too short is not kept.
            auto convoy = std::make_unique<CConvoy>(GetIndex());
            // The list gets the convoy only after Read has answered 0. Otherwise the unique_ptr
            // still holds it and deletes it at the end of the branch.
            if (convoy->Read(&reader) == 0) convoys.AddTail(convoy.release());
        } else if (EqualNoCase(key, "minister")) {
            if (!block) reader.Fail("No left curly");
            ReadMinisterBlock(reader, *this);
        } else if (EqualNoCase(key, "aistate")) {
            if (!block) reader.Fail("No left curly");
            ReadComputerPlayerState(reader, *this);
        } else if (IndexOf(kForeignBlocks, static_cast<int>(std::size(kForeignBlocks)), key) >= 0) {
            if (block) reader.SkipBlock();
        } else {
            // Unknown keys are not passed over, so a key that is to be dropped on purpose must be
            // listed in kIgnoredKeys.
            reader.Fail("Country : Unexpected field");
        }
    }
    // For a block without "ai", such as one in a scenario that names no file; an "ai" key of
    // either form prevents it.
    if (!aiGiven) ChooseAIFile();
    // The committed expense shares start as the live ones.
    const float shares[8] = {expense_consumer_need, expense_military, expense_intelligence, expense_research,
                             expense_nuclear,       expense_nuclear_power, expense_synthetic, expense_synthetic_rares};
    // Made after the loop because the shares may stand anywhere in the block. The order of the
    // eight is the order of expenseCopy's entries, so it must not be changed on its own.
    std::copy(std::begin(shares), std::end(shares), expenseCopy);
    for (const CVQID& id : dormantLeaders)
        if (auto* leader = dynamic_cast<CVQLeader*>(LookupIdentity(id))) {
            leader->m_dormant = true;
            leader->m_changed = true;
        }
    // The file is a fallback only: it is read when the block had no "leadertable" and the table is
    // still empty, so leaders that were there before are kept.
    if (!leaderTableGiven && leadertable.IsEmpty()) ReadLeadersFile(reader);
    // Left to the end because the capital, a saved fallback and the province lists may come in any
    // order, and all of them have been read by now.
    UpdateCapitalFallback();
    return 0;
}
