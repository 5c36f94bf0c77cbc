/*
 * Turns the command blocks of a script into CVQCommand records and gathers them in file order in a
 * CVQCommandList. The list's Parse creates a command for each block and hands it the reader; the
 * command's Parse then takes the block key by key and sends its arguments through
 * ParseCommandArgument, which tries one kind of name after another until one fits. What an
 * argument means can depend on the command's type, so the type has to come before the arguments in
 * a block. Words are matched by keyword id, through tables built once on first use.
 */
#include "scripted/Command.h"

#include "core/Diagnostics.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/economy/BuildingTypes.h"
#include "country/CountryTagTable.h"
#include "country/politics/DomesticPolicy.h"
#include "military/DivisionTemplate.h"
#include "persistence/RuleBlockKeys.h"
#include "persistence/ScriptReader.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>

namespace {

// These are compared with the id of the key just read, so they must agree with the keyword table;
// a key whose id does not match falls into the default case and fails the parse.
constexpr int32_t kKeywordCommand = 998;
constexpr int32_t kKeywordWhich = 973;
constexpr int32_t kKeywordValue = 367;
constexpr int32_t kKeywordWhen = 809;
constexpr int32_t kKeywordWhere = 810;
constexpr int32_t kKeywordAiChance = 811;

struct SCommandKeyword {
    int type;
    const char* word;
};

// Every "type" keyword and the command type it stands for. Types 13, 66, 70 to 79, 103, 242,
// 243, 292 and 295 have no keyword.
constexpr SCommandKeyword kCommandKeywords[] = {
    {0, "revolt"}, {1, "revoltrisk"}, {2, "alliance"}, {3, "inherit"}, {4, "manpowerpool"}, {5, "wakeleader"},
    {6, "country"}, {7, "relation"}, {8, "set_relation"}, {9, "province_manpower"}, {10, "mine"},
    {11, "trigger"}, {12, "vp"}, {14, "capital"}, {15, "addcore"}, {16, "removecore"}, {17, "secedeprovince"},
    {18, "control"}, {19, "province_revoltrisk"}, {20, "sleepleader"}, {21, "giveleader"},
    {22, "sleepminister"}, {23, "sleepteam"}, {24, "waketeam"}, {25, "giveteam"}, {26, "sleepevent"},
    {27, "war"}, {28, "ai_prepare_war"}, {29, "independence"}, {30, "protect"}, {31, "switch"}, {32, "songs"},
    {33, "endgame"}, {34, "HeadOfState"}, {35, "HeadOfGovernment"}, {36, "ForeignMinister"},
    {37, "ArmamentMinister"}, {38, "MinisterOfSecurity"}, {39, "MinisterOfIntelligence"},
    {40, "ChiefOfStaff"}, {41, "ChiefOfArmy"}, {42, "ChiefOfNavy"}, {43, "ChiefOfAir"}, {44, "minister"},
    {45, "nationalidentity"}, {46, "socialpolicy"}, {47, "nationalculture"}, {48, "change_idea"},
    {49, "access_to_alliance"}, {50, "belligerence"}, {51, "purge"}, {52, "dissent"}, {53, "regime_falls"},
    {54, "set_leader_skill"}, {55, "add_leader_skill"}, {56, "add_leader_trait"}, {57, "remove_leader_trait"},
    {58, "change_team_picture"}, {59, "set_team_skill"}, {60, "add_team_skill"},
    {61, "add_team_research_type"}, {62, "remove_team_research_type"}, {63, "set_minister_skill"},
    {64, "resistance"}, {65, "civil_war"}, {67, "steal_tech"}, {68, "gain_tech"}, {69, "research_sabotaged"},
    {80, "convoy"}, {81, "supplies"}, {82, "oilpool"}, {83, "energypool"}, {84, "convoypool"},
    {85, "metalpool"}, {86, "rarematerialspool"}, {87, "province_keypoints"}, {88, "free_transport"},
    {89, "free_escort"}, {90, "free_supplies"}, {91, "free_ic"}, {92, "free_manpower"}, {93, "free_oil"},
    {94, "free_energy"}, {95, "free_money"}, {96, "free_metal"}, {97, "free_rare_materials"},
    {98, "change_partisan_activity"}, {99, "set_partisan_activity"}, {100, "money"}, {101, "peace"},
    {102, "peace_with_all"}, {104, "access"}, {105, "make_puppet"}, {106, "coup_nation"},
    {107, "switch_allegiance"}, {108, "delete_unit"}, {109, "soft_attack"}, {110, "hard_attack"},
    {111, "air_attack"}, {112, "sub_attack"}, {113, "convoy_attack"}, {114, "naval_attack"},
    {115, "strategic_attack"}, {116, "defensiveness"}, {117, "toughness"}, {118, "softness"},
    {119, "suppression"}, {120, "morale"}, {121, "air_defense"}, {122, "naval_defense"}, {123, "build_cost"},
    {124, "build_time"}, {125, "manpower"}, {126, "speed"}, {127, "max_organization"},
    {128, "transport_weight"}, {129, "supply_consumption"}, {130, "fuel_consumption"}, {131, "range"},
    {132, "visibility"}, {133, "air_detection"}, {134, "sub_detection"}, {135, "surface_detection"},
    {136, "aircraft_capacity"}, {137, "transport_capacity"}, {138, "speed_cap_art"}, {139, "speed_cap_eng"},
    {140, "speed_cap_aa"}, {141, "speed_cap_at"}, {142, "artillery_bombardment"}, {143, "new_model"},
    {144, "activate_unit_type"}, {145, "deactivate_unit_type"}, {146, "allow_dig_in"},
    {147, "allow_building"}, {148, "building_eff_mod"}, {149, "building_prod_mod"}, {150, "convoy_prod_mod"},
    {151, "relative_manpower"}, {152, "nuclear_carrier"}, {153, "missile_carrier"}, {154, "max_reactor_size"},
    {155, "nuke_damage"}, {156, "abomb_production"}, {157, "minisub_bonus"}, {158, "surprise"},
    {159, "intelligence"}, {160, "army_detection"}, {161, "AA_batteries"}, {162, "industrial_multiplier"},
    {163, "industrial_modifier"}, {164, "land_fort_eff"}, {165, "coast_fort_eff"}, {166, "convoy_def_eff"},
    {167, "ground_def_eff"}, {168, "hq_supply_eff"}, {169, "sce_frequency"}, {170, "carrier_level"},
    {171, "double_nuke_prod"}, {172, "blizzard_attack"}, {173, "snow_attack"}, {174, "frozen_attack"},
    {175, "rain_attack"}, {176, "storm_attack"}, {177, "muddy_attack"}, {178, "night_attack"},
    {179, "desert_attack"}, {180, "mountain_attack"}, {181, "hill_attack"}, {182, "forest_attack"},
    {183, "jungle_attack"}, {184, "swamp_attack"}, {185, "urban_attack"}, {186, "river_attack"},
    {187, "shore_attack"}, {188, "paradrop_attack"}, {189, "fort_attack"}, {190, "plains_attack"},
    {191, "blizzard_defense"}, {192, "snow_defense"}, {193, "frozen_defense"}, {194, "rain_defense"},
    {195, "storm_defense"}, {196, "muddy_defense"}, {197, "night_defense"}, {198, "desert_defense"},
    {199, "mountain_defense"}, {200, "hill_defense"}, {201, "forest_defense"}, {202, "jungle_defense"},
    {203, "swamp_defense"}, {204, "urban_defense"}, {205, "plains_defense"}, {206, "blizzard_move"},
    {207, "snow_move"}, {208, "frozen_move"}, {209, "rain_move"}, {210, "storm_move"}, {211, "muddy_move"},
    {212, "night_move"}, {213, "desert_move"}, {214, "mountain_move"}, {215, "hill_move"},
    {216, "forest_move"}, {217, "jungle_move"}, {218, "swamp_move"}, {219, "urban_move"},
    {220, "plains_move"}, {221, "deactivate"}, {222, "ai"}, {223, "build_division"}, {224, "construct"},
    {225, "add_division"}, {226, "add_corps"}, {227, "damage_division"}, {228, "remove_division"},
    {229, "activate_division"}, {230, "disorg_division"}, {231, "counterattack"}, {232, "assault"},
    {233, "encirclement"}, {234, "ambush"}, {235, "delay"}, {236, "tactical_withdrawal"},
    {237, "breakthrough"}, {238, "enable_task"}, {239, "domestic"}, {240, "set_domestic"},
    {241, "change_policy"}, {244, "leave_alliance"}, {245, "end_puppet"}, {246, "end_mastery"},
    {247, "end_access"}, {248, "guarantee"}, {249, "end_guarantee"}, {250, "allow_convoy_escorts"},
    {251, "transport_pool"}, {252, "escort_pool"}, {253, "peacetime_ic_mod"}, {254, "non_aggression"},
    {255, "end_non_aggression"}, {256, "end_trades"}, {257, "trade"}, {258, "trade_resource"},
    {259, "resource"}, {260, "extra_tc"}, {261, "tc_mod"}, {262, "tc_occupied_mod"}, {263, "attrition_mod"},
    {264, "trickleback_mod"}, {265, "max_amphib_mod"}, {266, "supply_dist_mod"}, {267, "repair_mod"},
    {268, "scrap_model"}, {269, "research_mod"}, {270, "info_may_cause"}, {271, "gas_attack"},
    {272, "gas_protection"}, {273, "activate"}, {274, "task_efficiency"}, {275, "radar_eff"},
    {276, "add_prov_resource"}, {277, "max_positioning"}, {278, "min_positioning"}, {279, "start_pattern"},
    {280, "add_to_pattern"}, {281, "end_pattern"}, {282, "set_ground"}, {283, "lock_division"},
    {284, "unlock_division"}, {285, "change_unit_xp"}, {286, "set_unit_xp"}, {287, "change_leader_xp"},
    {288, "set_leader_xp"}, {289, "change_retool_time"}, {290, "set_retool_time"}, {291, "setflag"},
    {293, "clrflag"}, {294, "local_setflag"}, {296, "local_clrflag"}, {297, "grant_military_control"},
    {298, "end_military_control"},
};

struct SWordValue {
    const char* word;
    int value;
};

// The words any command may use; "supplies" and the category words are handled beside them.
constexpr SWordValue kFixedWords[] = {
    {"clear", 0},         {"winter", 1},        {"raining", 2},
    {"snowing", 3},       {"storm", 4},         {"blizzard", 5},
    {"muddy", 6},         {"transports", 0},    {"escorts", 1},
    {"now", 0},           {"on_upgrade", 1},    {"relative", 1},
    {"oil", 0},           {"energy", 1},        {"metal", 2},
    {"rare_materials", 3}, {"money", 4},        {"us", 3},
    {"them", 4},          {"energy_to_oil", 5}, {"oil_to_rare_materials", 6},
    {"total", 7},         {"gearing_limit", 9}, {"gearing_efficiency", 10},
    {"fascist", 11},      {"communist", 12},    {"elite", 0},
};

// Kept apart from the fixed words because a match must also set the command's category flag.
constexpr SWordValue kCategoryWords[] = {{"land", 0}, {"naval", 1}, {"air", 2}};

// A trait's number is its position here, from 0 for logistics_wizard to 30 for
// breakthrough_expert. The order is therefore part of the data, and a further entry would get 31,
// which stands for no trait.
constexpr const char* kTraitWords[] = {
    "logistics_wizard", "defensive_doctrine", "offensive_doctrine", "winter_specialist", "trickster",
    "engineer", "fortress_buster", "panzer_leader", "commando", "old_guard", "seawolf",
    "blockade_runner", "superior_tactician", "spotter", "tank_buster", "carpet_bomber", "night_flyer",
    "fleet_destroyer", "desert_fox", "jungle_expert", "urban_fighter", "forest_fighter",
    "mountain_expert", "hills_fighter", "counterattack_expert", "assault_expert",
    "encirclement_expert", "ambush_expert", "delay_expert", "tactical_withdrawal_expert",
    "breakthrough_expert",
};

// Keyword id -> number tables, built once from the words above.
struct SKeywordIndex {
    // Holds -1 where a keyword is no command type. The types run up to 298, too many for the
    // int8_t of the other two tables.
    std::array<int16_t, kLastKeywordId + 1> commandType;
    // Holds 0 where a keyword names no mission.
    std::array<int8_t, kLastKeywordId + 1> mission;
    // Holds 31 where a keyword names no trait.
    std::array<int8_t, kLastKeywordId + 1> trait;

    // The tables are filled with their "none" values first, so that only the words entered
    // afterwards stand out.
    SKeywordIndex() {
        commandType.fill(-1);
        mission.fill(0);
        trait.fill(31);
        // The lookups in Put need the keyword map, so it is built here if nobody has done so yet.
        if (g_keywordMap.empty()) BuildKeywordMap();
        for (const auto& entry : kCommandKeywords) Put(commandType, entry.word, entry.type);
        // Starts at 1 because 0 already means no mission.
        for (int type = 1; type < kMissionKeywordCount; ++type) Put(mission, MissionKeyword(type), type);
        for (size_t i = 0; i < std::size(kTraitWords); ++i) Put(trait, kTraitWords[i], static_cast<int>(i));
    }

    // A word whose id lies outside the table is dropped silently, and two words with the same id
    // leave the later value. The value has to fit T, as the cast does not check it.
    template <class T>
    static void Put(std::array<T, kLastKeywordId + 1>& table, const char* word, int value) {
        const int32_t id = LookupKeywordId(word);
        if (id >= 0 && id <= kLastKeywordId) table[static_cast<size_t>(id)] = static_cast<T>(value);
    }
};

// Built at the first call rather than at program start, so the keyword map is not touched during
// static initialisation.
const SKeywordIndex& KeywordIndex() {
    static const SKeywordIndex index;
    return index;
}

// The guard for each index into the keyword tables, which have kLastKeywordId + 1 entries.
bool IsKeywordId(int32_t id) { return id >= 0 && id <= kLastKeywordId; }

// The value of a word in a table, compared as the keyword table compares (any case).
const SWordValue* FindWord(std::span<const SWordValue> words, int32_t keywordId) {
    // Only ids from kFirstKeywordId to kLastKeywordId are compared; null lets the caller go on to
    // its next kind of word.
    if (!IsKeywordId(keywordId) || keywordId < kFirstKeywordId) return nullptr;
    for (const auto& entry : words)
        if (LookupKeywordId(entry.word) == keywordId) return &entry;
    return nullptr;
}

// Keeps at most kMaxText characters and drops the rest. The text must not be null, since its
// length is measured.
void KeepText(CVQCommand& command, const char* text) {
    command.text.assign(text, std::min(std::strlen(text), CVQCommand::kMaxText));
}

// The types whose which is a name, such as setflag (291) or ai (222). For these the name goes into
// the command's text and the number stays 0.
bool KeepsWhichAsText(int type) {
    switch (type) {
        case 31: case 32: case 48: case 49: case 58: case 222: case 225: case 226:
        case 285: case 286: case 291: case 293: case 294: case 296:
            return true;
        default:
            return false;
    }
}

}  // namespace

int CommandTypeFromKeyword(int32_t keywordId) {
    return IsKeywordId(keywordId) ? KeywordIndex().commandType[static_cast<size_t>(keywordId)] : -1;
}

// The reverse of CommandTypeFromKeyword, by a search through the list; null for a type without a
// keyword, such as 13.
const char* CommandTypeKeyword(int type) {
    for (const auto& entry : kCommandKeywords)
        if (entry.type == type) return entry.word;
    return nullptr;
}

// Unlike CommandTypeFromKeyword, an unknown word fails the parse here, because a command without a
// type cannot be read further.
int MapCommandType(CScriptReader& reader, int32_t keywordId) {
    const int type = CommandTypeFromKeyword(keywordId);
    if (type < 0) reader.Fail("Illegal Command Type");
    return type;
}

int MissionTypeFromToken(int32_t keywordId) {
    return IsKeywordId(keywordId) ? KeywordIndex().mission[static_cast<size_t>(keywordId)] : 0;
}

int TraitFromToken(int32_t keywordId) {
    return IsKeywordId(keywordId) ? KeywordIndex().trait[static_cast<size_t>(keywordId)] : 31;
}

namespace {

// A number of the file as a float; one beyond every float is infinite, which the reader refuses.
float NumberArgument(const char* text) {
    // Read as a double first, because casting a double beyond the float range is undefined. "1e50"
    // becomes infinity, which FitsWholeNumber then turns down; so does "-1e50", as the sign no
    // longer matters.
    const double number = std::atof(text);
    return std::fabs(number) <= std::numeric_limits<float>::max() ? static_cast<float>(number)
                                                                   : std::numeric_limits<float>::infinity();
}

}  // namespace

// The order of the steps is the rule for words that belong to several tables: the first table that
// knows the word wins. The result is a float for ids too, so one function serves which, value,
// when and where. Besides returning a number it may set the command's text, brigade or category.
float ParseCommandArgument(CVQCommand& command, CScriptReader& reader, const CToken& token, bool isWhich) {
    const int type = command.type;
    const int32_t id = token.GetId();
    // 1. A country tag.
    if (const int country = CountryIdFromTag(token.GetText()); country != 0) return static_cast<float>(country);
    // 2. Names kept as text, and the words of a few types' which.
    if (isWhich) {
        // Reached only when the word is no country tag; a tag gives its country's number even for
        // these types.
        if (KeepsWhichAsText(type)) {
            KeepText(command, token.GetText());
            return 0.0f;
        }
        // Type 228 accepts either form: a number is returned as it is, while a name goes into text
        // with 0 as the number.
        if (type == 228) {
            if (token.Is(kTokenNumber)) return NumberArgument(token.GetText());
            KeepText(command, token.GetText());
            return 0.0f;
        }
        // Here transports gives 0, escorts 1 and any other word 2, so no word fails. A number
        // skips this and is read in step 4.
        if (type == 150 && !token.Is(kTokenNumber)) {
            if (id == LookupKeywordId("transports")) return 0.0f;
            return id == LookupKeywordId("escorts") ? 1.0f : 2.0f;
        }
    }
    // 3. A task: the mission type, whatever the word.
    if (type == 238) return static_cast<float>(MissionTypeFromToken(id));
    // 4. A number.
    if (token.Is(kTokenNumber)) return NumberArgument(token.GetText());
    // 5. A domestic policy slider.
    if (const int slider = PolicySliderFromKeyword(id); slider < kPolicySliderCount) return static_cast<float>(slider);
    // 6. A leader trait.
    if (type == 56 || type == 57) {
        // A word that is no trait is not an error yet; it goes on to the later steps.
        if (const int trait = TraitFromToken(id); trait != 31) return static_cast<float>(trait);
    }
    // 7. A research type.
    if (type == 61 || type == 62) {
        // As with traits, a word that is no research type falls through.
        if (const int research = ResearchTypeFromKeyword(id); research != kResearchTypeNone)
            return static_cast<float>(research);
    }
    // 8. A division type.
    if (const int division = DivisionTypeFromToken(id); division != 31) return static_cast<float>(division);
    // 9. A brigade type.
    if (const int brigade = BrigadeTypeFromToken(id); brigade != 51) {
        // The number alone does not tell a brigade type from a division type, so the flag records
        // which table it came from.
        command.brigade = 1;
        return static_cast<float>(brigade);
    }
    // 10. A building.
    if (const int building = DevelopmentBuildingTypeFromKeyword(token.GetText()); building != 0 && building != 37)
        return static_cast<float>(building);
    // 11. A mission.
    if (const int mission = MissionTypeFromToken(id); mission != 0 && mission != 32) return static_cast<float>(mission);
    // 12. The fixed words.
    if (const auto* word = FindWord(kCategoryWords, id)) {
        // The flag sets "land" apart from other words that also give 0, such as "clear".
        command.category = 1;
        return static_cast<float>(word->value);
    }
    // For type 259 the word follows the resources oil 0 to money 4, hence 5. Elsewhere it takes 8,
    // the number left free between total (7) and gearing_limit (9).
    if (IsKeywordId(id) && id == LookupKeywordId("supplies")) return type == 259 ? 5.0f : 8.0f;
    // Numbers repeat in this table, as with "us" and "rare_materials", which both give 3; the
    // command's type decides how the number is read. A word unknown here too reaches the Fail
    // below, which must not return, since no value follows it.
    if (const auto* word = FindWord(kFixedWords, id)) return static_cast<float>(word->value);
    // 13. Nothing else.
    reader.Fail("Unrecognisable which or value");
}

namespace {

// The months of a type 1 modifier count in hours of 720.
constexpr int32_t kMaxModifierMonths = INT32_MAX / 720;

// Marks the command and reports the place in the file, but does not stop the parse: the rest of
// the block is still read.
void ReportOutOfRange(CVQCommand& command, CScriptReader& reader, const char* expression) {
    command.outOfRange = true;
    CTokenStream& stream = reader.GetStream();
    ReportParsingError("Command value out of range:", expression, stream.GetPath(),
                       std::to_string(stream.GetLineNumber()).c_str());
}

// Whether the executors' whole-number casts can take the number.
bool FitsWholeNumber(float argument) {
    // Both bounds are exclusive. 2147483648 is one more than an int32_t can hold, and the largest
    // float below it is 2147483520. Infinity and NaN are refused by isfinite.
    return std::isfinite(argument) && argument > -2147483648.0f && argument < 2147483648.0f;
}

// A which, when or where as the whole number it stands for; 0 and reported when none holds it.
int32_t WholeArgument(CVQCommand& command, CScriptReader& reader, float argument) {
    // The cast drops the fraction toward zero: 2.9 becomes 2 and -2.9 becomes -2. "3000000000"
    // does not fit, so it is reported and gives 0.
    if (FitsWholeNumber(argument)) return static_cast<int32_t>(argument);
    ReportOutOfRange(command, reader, reader.GetValue().GetText());
    return 0;
}

}  // namespace

// Reads one block up to its end and returns 0 there; errors leave through reader.Fail. Each
// argument is stored twice, in the working field and in its parsed twin, so the number from the
// file remains available beside the working one.
int CVQCommand::Parse(CScriptReader& reader) {
    value = parsedValue = 0.0f;
    which = parsedWhich = when = parsedWhen = where = parsedWhere = 0;
    typeToken = whichToken = whenToken = 0;
    brigade = 0;
    outOfRange = false;
    // No type yet: an argument read before the type key is taken without any of the type's special
    // rules.
    type = -1;
    for (;;) {
        const int result = reader.ReadAssignment();
        if (result != 1) {
            // A result other than 1 is no key with a value. It either closes the block or is
            // skipped.
            if (!reader.EndsBlock()) continue;
            // Tested at the end of the block, when both type and which are known whatever their
            // order. 2982616 months make 2147483520 hours and still fit; one more month would
            // overflow. The number itself is kept and only marked and reported.
            if (type == 1 && which > kMaxModifierMonths) ReportOutOfRange(*this, reader, "which");
            return 0;
        }
        const CToken token = reader.GetValue();
        switch (reader.GetKey().GetId()) {
            case kKeywordType:
                type = MapCommandType(reader, token.GetId());
                typeToken = token.GetId();
                break;
            case kKeywordWhich:
                // The argument is worked out as a float first and then made whole. The token's id
                // is kept beside it, so the word used in the file can still be told from the
                // number it became.
                which = parsedWhich = WholeArgument(*this, reader, ParseCommandArgument(*this, reader, token, true));
                whichToken = token.GetId();
                break;
            case kKeywordValue:
                value = parsedValue = ParseCommandArgument(*this, reader, token, false);
                // The value keeps its fraction, so 0.25 stays 0.25, unlike which, when and where.
                // Only its range is checked, and a number outside it is replaced by 0 after the
                // report.
                if (!FitsWholeNumber(value)) {
                    ReportOutOfRange(*this, reader, token.GetText());
                    value = parsedValue = 0.0f;
                }
                break;
            case kKeywordWhen:
                // The false matters: the text names and the special words of a which do not apply
                // to when and where.
                when = parsedWhen = WholeArgument(*this, reader, ParseCommandArgument(*this, reader, token, false));
                whenToken = token.GetId();
                break;
            case kKeywordWhere:
                where = parsedWhere = WholeArgument(*this, reader, ParseCommandArgument(*this, reader, token, false));
                whereToken = token.GetId();
                break;
            default:
                reader.Fail("unknown lhs in command");
        }
    }
}

// Reads the keys of the enclosing block. Each nested Parse consumes its own block, so this loop
// goes on with the key after it. Commands are appended to those the list already holds.
int CVQCommandList::Parse(CScriptReader& reader) {
    for (;;) {
        const int result = reader.ReadAssignment();
        if (result != 1) {
            if (reader.EndsBlock()) return 0;
            continue;
        }
        const CToken& token = reader.GetValue();
        switch (reader.GetKey().GetId()) {
            case kKeywordName:
                // The name may be a key of the text table or the caption itself: a known key is
                // looked up, anything else is used as written.
                caption = g_text.IsMissing(token.GetText()) ? token.GetText() : g_text.Lookup(token.GetText());
                break;
            case kKeywordAiChance:
                // Anything but a number is ignored, and aiChance keeps the value it had.
                if (token.Is(kTokenNumber)) aiChance = ParseScriptInt(token.GetText());
                break;
            case kKeywordCommand: {
                // The nested Parse starts inside the block, so the opening brace must already have
                // been read; without one it would take the list's own keys and end for the
                // command's.
                if (!token.Is(kTokenOpenBrace)) reader.Fail("unknown lhs in command");
                auto command = std::make_unique<CVQCommand>();
                command->Parse(reader);
                // Set before the command is added, so it equals the command's index: the first
                // gets 0, the second 1.
                command->position = static_cast<int32_t>(commands.size());
                commands.push_back(std::move(command));
                break;
            }
            default:
                reader.Fail("unknown lhs in command");
        }
    }
}
