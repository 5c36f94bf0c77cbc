/*
 * Reads modifier items from script, decides whether an item applies at the moment, and writes
 * items back. ReadModifierItem collects the pairs of a block and then chooses the item class from
 * the kind and the options that were given; the ToScript methods write pairs from which the same
 * class is chosen again. The IsActive methods compare the caller's arguments with the item and
 * then ask whether its owner, a minister personality or a national idea, is in force for the
 * country. Kinds and sub-values are positions in the keyword tables, so the order of those tables
 * fixes the numbers used everywhere else.
 */
#include "rules/ModifierItem.h"

#include "core/GameDate.h"
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "country/economy/BuildingTypes.h"
#include "country/Country.h"
#include "country/politics/Minister.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "persistence/ScriptReader.h"
#include "rules/Personality.h"

#include <cstdlib>
#include <typeinfo>

namespace {

// The position is the kind number that the switches and range tests use, so a word inserted in the
// middle would shift every later kind. There is one word fewer than there are kinds: the last kind
// number has no keyword.
constexpr const char* kKindKeywords[kModifierKindCount - 1] = {
    "dissent_mod",
    "tc_mod",
    "org_mod",
    "morale_mod",
    "do_war_bell_mod",
    "peace_bell_rate_mod",
    "war_bell_rate_mod",
    "diplo_bonus_mod",
    "foreign_ic_mod",
    "foreign_mp_mod",
    "mp_growth_mod",
    "unit_speed_mod",
    "attack_land_mod",
    "defend_land_mod",
    "attack_air_mod",
    "defend_air_mod",
    "attack_sea_mod",
    "defend_sea_mod",
    "detect_fleet_mod",
    "detect_convoy_mod",
    "unit_intel_mod",
    "intel_diff_mod",
    "supply_consumption_mod",
    "ese_mod",
    "leader_xp_mod",
    "division_xp_mod",
    "colonial_mp_mod",
    "colonial_ic_mod",
    "stand_ground_dissent_mod",
    "retooling_time_mod",
    "retooling_cost_mod",
    "gearing_speed_mod",
    "gearing_max_mod",
    "military_salaries_mod",
    "remote_placement_min_ic_mod",
    "production_category_mod",
    "tech_group_mod",
    "division_type_mod",
    "division_extra_mod",
    "resource_mod",
    "province_project_mod",
    "intelligence_mod",
    "accept_alliance_mod",
    "diplomatic_action_mod",
    "diplomatic_cost_mod",
    "combat_mod",
};

// Positions 0 to 5 are the sub-values of kind 35 and match kCategoryKeys in
// ModifierDescriptions.cpp.
constexpr const char* kProductionCategories[] = {"consumer",      "production", "supply",
                                                 "reinforcement", "upgrade",    "infrastructure"};
// Sub-values of kind 36. The description code uses the position as an index into g_technologies.
constexpr const char* kTechAreas[] = {"infantry",       "armor",           "naval",
                                      "aircraft",       "industry",        "land_doctrines",
                                      "secret_weapons", "naval_doctrines", "air_doctrines"};
constexpr const char* kResources[] = {"oil", "energy", "metal", "rare_materials", "money", "supplies"};
// Mission 14 has no keyword.
constexpr const char* kSpyMissions[] = {
    "sleep_spy",         "steal_blueprint",    "minister_assassination",
    "send_spy",          "smear_campaign",     "coup",
    "sabotage_industry", "nuclear_sabotage",   "found_partisans",
    "destroy_aa",        "destroy_fleet_base", "destroy_air_base",
    "massmedia",         "disrupt_techteam",   nullptr,
    "counter_espionage", "naval_intelligence",
};
// Sub-values of kinds 43 and 44. The position also selects the label and the base cost of the
// action, so all three tables have to keep one order.
constexpr const char* kDiplomaticActions[] = {
    "declare_war",
    "offer_alliance",
    "bring_to_alliance",
    "join_alliance",
    "leave_alliance",
    "ban_from_alliance",
    "influence_nation",
    "coup_nation",
    "ask_for_military_access",
    "cancel_military_access",
    "revoke_military_access",
    "assume_military_control",
    "cancel_military_control",
    "send_expeditionary_force",
    "guarantee_independence",
    "annex_nation",
    "puppet_regime",
    "demand_territory",
    "trade",
    "offer_non_aggression",
    "cancel_non_aggression",
    "offer_trade_agreement",
    "cancel_trade_agreement",
    "cancel_peace_treaty",
    "sue_for_peace",
    "release_puppet",
    "liberate_nation",
    "dont_send_forces",
};

// One keyword table with its length. A null words pointer tells the callers that the kind has no
// table of its own here.
struct SSubValueTable {
    const char* const* words;
    int count;  // any other word gives this number
};

template <int N>
constexpr SSubValueTable Table(const char* const (&words)[N]) {
    return {words, N};
}

// The keyword tables of the sub-valued kinds; 37, 38 and 40 use the unit and building tables.
SSubValueTable SubValueTable(int kind) {
    switch (kind) {
        case 35:
            return Table(kProductionCategories);
        case 36:
            return Table(kTechAreas);
        case 39:
            return Table(kResources);
        case 41:
            return Table(kSpyMissions);
        case 43:
        case 44:
            return Table(kDiplomaticActions);
        default:
            return {nullptr, 0};
    }
}

int CurrentHour() {
    return GetCurrentDate().GetTotalHours();
}

// Government types 3 to 6, both ends included, count as democratic.
bool IsDemocracy(int governmentType) {
    return governmentType >= 3 && governmentType <= 6;
}

// The personality's minister in office in the given country, or null. The sums ask this some
// hundred thousand times a game day: an object of exactly the minister class is answered
// without the cast's search through the class tree, any other by the cast.
const CMinister* MinisterAt(const CVQCountry& country, int position) {
    const CVQDynamicObject* object = LookupDynamicObject(country.ministers[static_cast<size_t>(position)]);
    // The null test has to come first, since typeid on a dereferenced null pointer throws. A null
    // object falls through to the cast, which returns null for it.
    if (object && typeid(*object) == typeid(CMinister)) return static_cast<const CMinister*>(object);
    return dynamic_cast<const CMinister*>(object);
}

// Pairs of the writer.
void AddWord(CLSList& list, const char* key, const char* word) {
    list.Add(new CLSymbol(LookupKeywordId(key), new CLIdentifier(LookupKeywordId(word))));
}
void AddInt(CLSList& list, const char* key, int value) {
    list.Add(new CLSymbol(LookupKeywordId(key), new CLInteger(value)));
}
void AddEffect(CLSList& list, float effect) {
    list.Add(new CLSymbol(LookupKeywordId("modifier_effect"), new CLFloat(effect)));
}
// Starts the list that every ToScript fills. A kind without a keyword gets no "type" pair.
CLSList* StartList(int kind) {
    auto* list = new CLSList;
    const char* keyword = ModifierKeywordFromType(kind);
    if (keyword) AddWord(*list, "type", keyword);
    return list;
}
// Leaves the pair out when the sub-value has no word, as for spy mission 14.
void AddSubValue(CLSList& list, int kind, int subValue) {
    const char* word = ModifierSubValueKeyword(kind, subValue);
    if (word) AddWord(list, "value", word);
}

}  // namespace

// Compares without regard to case. A null or unlisted word gives kUnknownModifierKind.
int ModifierTypeFromText(const char* keyword) {
    if (!keyword) return kUnknownModifierKind;
    for (int kind = 0; kind < kModifierKindCount - 1; ++kind)
        if (EqualNoCase(kKindKeywords[kind], keyword)) return kind;
    return kUnknownModifierKind;
}

const char* ModifierKeywordFromType(int kind) {
    return kind >= 0 && kind < kModifierKindCount - 1 ? kKindKeywords[kind] : nullptr;
}

// Division, brigade and building words go to their own parsers; the other kinds use the tables
// above or, without a table, read the text as a number. For kind 39, "metal" gives 2. A kind out
// of range gives -1.
int ModifierSubValueFromText(int kind, const char* text) {
    if (kind >= kModifierKindCount - 1 || kind < 0) return -1;
    switch (kind) {
        case 37:
            return DivisionTypeFromText(text);
        case 38:
            return BrigadeTypeFromText(text);
        case 40:
            return DevelopmentBuildingTypeFromKeyword(text);
        default:
            break;
    }
    const SSubValueTable table = SubValueTable(kind);
    // The alliance kind 42 comes through here: its value is a number, the ideology threshold, and
    // not a word.
    if (!table.words) return ParseScriptInt(text);
    for (int i = 0; i < table.count; ++i)
        if (table.words[i] && EqualNoCase(table.words[i], text)) return i;
    // An unknown word gives the first number past the table, for example 6 for the six resources.
    // It must not be -1, because ReadModifierItem takes -1 for "no value" and would build an item
    // that covers the whole kind.
    return table.count;
}

// The reverse of ModifierSubValueFromText for kinds with words; numbers out of range, table gaps
// and kinds without a table give null.
const char* ModifierSubValueKeyword(int kind, int subValue) {
    switch (kind) {
        case 37:
            // Only 0 to 30 are real division types; 31 is used in this file as the mark for no
            // division.
            return subValue >= 0 && subValue <= 30 ? DivisionTypeKeyword(subValue) : nullptr;
        case 38:
            return BrigadeTypeKeyword(subValue);
        case 40:
            return subValue >= 1 && subValue <= kBuildingTypeLast ? BuildingTypeToKeyword(subValue) : nullptr;
        default:
            break;
    }
    const SSubValueTable table = SubValueTable(kind);
    return table.words && subValue >= 0 && subValue < table.count ? table.words[subValue] : nullptr;
}

const char* DiplomaticActionToToken(int action) {
    return action >= 0 && action < static_cast<int>(std::size(kDiplomaticActions))
               ? kDiplomaticActions[action]
               : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The owner test

bool CMinisterModifierItem::IdeaHolds(int countryId) const {
    // The owner must be an idea, its slot must be valid, the change must have come into force, and
    // the slot must still hold this very idea. The cheap tests on the numbers also guard the array
    // accesses that follow them.
    const CVQCountry* country = GetCountry(countryId);
    if (!country) return false;
    // Idea ids continue after the personality ids: with 200 personalities, owner 205 is idea 5.
    const int index = ownerId - GetPersonalityCount();
    if (index < 0 || index >= GetIdeaCount()) return false;
    const int slot = g_ideas[static_cast<size_t>(index)].position;
    if (slot < 0 || slot >= kIdeaSlotCount) return false;
    // The slot has no effect before the hour stored for its change; from that hour on, inclusive,
    // it counts.
    if (CurrentHour() < country->idea_changed[static_cast<size_t>(slot)].GetTotalHours()) return false;
    const CMinisterPersonality* idea = country->nationalIdeas[static_cast<size_t>(slot)];
    return idea && idea->id == ownerId;
}

// Sends ideas to IdeaHolds. For a personality it finds the office the personality belongs to and
// then checks that the country's minister in that office has this personality, so a vacant office
// gives false.
bool CMinisterModifierItem::OwnerHolds(int countryId) const {
    if (isIdea) return IdeaHolds(countryId);
    const CVQCountry* country = GetCountry(countryId);
    if (!country || ownerId < 0 || ownerId >= GetPersonalityCount()) return false;
    const int position = g_personalities[static_cast<size_t>(ownerId)].position;
    if (position < 0 || position >= kPositionCount) return false;
    // A newly appointed minister brings no effects until the hour stored for the office is
    // reached.
    if (CurrentHour() < country->minister_changed[static_cast<size_t>(position)].GetTotalHours())
        return false;
    const CMinister* minister = MinisterAt(*country, position);
    return minister && minister->GetPersonalityId() == ownerId;
}

// The argument tests come before the owner test, which looks the minister up.
bool CMinisterModifierIntItem::IsActive(const SModifierArgs& args) const {
    return args.subValue == subValue && OwnerHolds(args.country);
}

bool CMinisterModifierIntBoolItem::IsActive(const SModifierArgs& args) const {
    return args.subValue == subValue && args.flag1 == option1 && OwnerHolds(args.country);
}

// An option the item does not set matches either flag, so an item with neither option depends only
// on the sub-value and the owner.
bool CMinisterModifierIntBool2Item::IsActive(const SModifierArgs& args) const {
    return args.subValue == subValue && (!hasOption1 || args.flag1 == option1) &&
           (!hasOption2 || args.flag2 == option2) && OwnerHolds(args.country);
}

bool CMinisterModifierDivCombatItem::IsActive(const SModifierArgs& args) const {
    if (!args.division || args.flag1 != offensive) return false;
    // Brigade type 51 stands for no brigade, so the division's own type is compared; with any
    // other number only the brigade type counts.
    const bool typeMatches = brigadeType == 51 ? args.division->m_type == divisionType
                                               : args.division->GetBrigadeType() == brigadeType;
    return typeMatches && OwnerHolds(args.country);
}

// Does not use OwnerHolds, because for a minister the office is looked up in the other country. An
// idea, in contrast, has to be held by the first country. The government and ideology conditions
// are tested after the owner.
bool CMinisterModifierAcceptDiploItem::IsActive(const SModifierArgs& args) const {
    const CVQCountry* country = GetCountry(args.country);
    if (!country) return false;
    // May be null without ending the test: an idea that checks no ideology does not need the other
    // country.
    const CVQCountry* other = GetCountry(args.otherCountry);
    if (isIdea) {
        if (!IdeaHolds(args.country)) return false;
    } else {
        // The minister is the other country's; the date is the first country's.
        if (!other || ownerId < 0 || ownerId >= GetPersonalityCount()) return false;
        const int position = g_personalities[static_cast<size_t>(ownerId)].position;
        if (position < 0 || position >= kPositionCount) return false;
        if (CurrentHour() < country->minister_changed[static_cast<size_t>(position)].GetTotalHours())
            return false;
        const CMinister* minister = MinisterAt(*other, position);
        if (!minister || minister->GetPersonalityId() != ownerId) return false;
    }
    const int government = country->policy->GetGovernmentType();
    // Looks at the first country's government only. Items that demand a dictatorship have
    // democraticGovernment false and pass for the types outside 3 to 6.
    if (checkGovernment && IsDemocracy(government) != democraticGovernment) return false;
    if (checkIdeology) {
        if (!other) return false;
        // The distance must be smaller than the threshold. With a threshold of 2, types 4 and 5
        // are close enough, while 3 and 5 are not.
        if (std::abs(government - other->policy->GetGovernmentType()) >= ideologyThreshold) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Writers

CLSList* CModifierItem::ToScript() const {
    CLSList* list = StartList(kind);
    AddEffect(*list, effect);
    return list;
}

CLSList* CMinisterModifierIntItem::ToScript() const {
    CLSList* list = StartList(kind);
    AddSubValue(*list, kind, subValue);
    AddEffect(*list, effect);
    return list;
}

// Writes option1 even when it is false, since the reader would build an item without the option if
// the pair were missing.
CLSList* CMinisterModifierIntBoolItem::ToScript() const {
    CLSList* list = StartList(kind);
    AddSubValue(*list, kind, subValue);
    AddInt(*list, "option1", option1 ? 1 : 0);
    AddEffect(*list, effect);
    return list;
}

// Options that are not set are left out. The reader then keeps -1 for them and restores hasOption1
// and hasOption2 as false.
CLSList* CMinisterModifierIntBool2Item::ToScript() const {
    CLSList* list = StartList(kind);
    AddSubValue(*list, kind, subValue);
    if (hasOption1) AddInt(*list, "option1", option1 ? 1 : 0);
    if (hasOption2) AddInt(*list, "option2", option2 ? 1 : 0);
    AddEffect(*list, effect);
    return list;
}

CLSList* CMinisterModifierDivCombatItem::ToScript() const {
    CLSList* list = StartList(kind);
    // Written in both cases, because the reader takes a missing option1 for offence and a defence
    // item would change its meaning.
    AddInt(*list, "option1", offensive ? 1 : 0);
    // Exactly one of the two names goes out: the brigade when the division type is the mark 31,
    // otherwise the division.
    if (divisionType == 31) {
        list->Add(new CLSymbol(LookupKeywordId("extra"), new CLIdentifier(BrigadeTypeToToken(brigadeType))));
    } else {
        list->Add(
            new CLSymbol(LookupKeywordId("division"), new CLIdentifier(DivisionTypeToToken(divisionType))));
    }
    AddEffect(*list, effect);
    return list;
}

// The "value" is a plain number here, the threshold. Leaving out a pair switches its check off
// again when the item is read.
CLSList* CMinisterModifierAcceptDiploItem::ToScript() const {
    CLSList* list = StartList(kind);
    if (checkIdeology) AddInt(*list, "value", ideologyThreshold);
    if (checkGovernment) AddInt(*list, "option1", democraticGovernment ? 1 : 0);
    AddEffect(*list, effect);
    return list;
}

// ---------------------------------------------------------------------------------------------
// Reader

std::unique_ptr<CMinisterModifierItem> ReadModifierItem(CScriptReader& reader) {
    // The starting values mean "not given": -1 for numbers, 31 for the division and 51 for the
    // brigade. The choice of class below depends on telling them from real values.
    int kind = -1;
    bool hasValue = false;
    std::string valueText;
    int option1 = -1;
    int option2 = -1;
    int division = 31;
    int extra = 51;
    float effect = 0.0f;
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const char* value = reader.GetValue().GetText();
        if (EqualNoCase(key, "type")) {
            kind = ModifierTypeFromText(value);
        } else if (EqualNoCase(key, "value")) {
            // The text is only stored here, because its meaning depends on the kind and "type" may
            // come later in the block. It is translated after the loop.
            hasValue = true;
            valueText = value;
        } else if (EqualNoCase(key, "division")) {
            division = DivisionTypeFromText(value);
        } else if (EqualNoCase(key, "extra")) {
            extra = BrigadeTypeFromText(value);
        } else if (EqualNoCase(key, "option1")) {
            option1 = ParseScriptInt(value);
        } else if (EqualNoCase(key, "option2")) {
            option2 = ParseScriptInt(value);
        } else if (EqualNoCase(key, "modifier_effect")) {
            effect = ParseScriptFloat(value);
        } else {
            reader.Fail("unknown lhs in modifiers file");
        }
    }
    const int s = hasValue ? ModifierSubValueFromText(kind, valueText.c_str()) : -1;

    std::unique_ptr<CMinisterModifierItem> item;
    // Shared by kinds 35 to 41 and 43, which build the same plain sub-value item.
    auto intItem = [&]() {
        auto made = std::make_unique<CMinisterModifierIntItem>();
        made->subValue = s;
        return made;
    };
    // These kinds have no sub-values; a "value" pair in the block is ignored.
    if (kind >= 0 && kind <= 34) {
        item = std::make_unique<CMinisterModifierItem>();
    } else if (kind >= 35 && kind <= 41) {
        // Without a value the item is of the base class and stands for the whole kind.
        if (s == -1)
            item = std::make_unique<CMinisterModifierItem>();
        else
            item = intItem();
    } else if (kind == 42) {
        auto made = std::make_unique<CMinisterModifierAcceptDiploItem>();
        // For alliances a given value switches the ideology check on and serves as its threshold;
        // option1 does the same for the government check, with 0 asking for a dictatorship.
        made->checkIdeology = s != -1;
        made->ideologyThreshold = s != -1 ? s : 0;
        made->checkGovernment = option1 != -1;
        made->democraticGovernment = option1 != -1 && option1 != 0;
        item = std::move(made);
    } else if (kind == 43) {
        if (s == -1) {
            item = std::make_unique<CMinisterModifierItem>();
        } else if (option1 == -1) {
            item = intItem();
        } else {
            auto made = std::make_unique<CMinisterModifierIntBoolItem>();
            made->subValue = s;
            made->option1 = option1 != 0;
            item = std::move(made);
        }
    } else if (kind == 44) {
        if (s == -1) {
            item = std::make_unique<CMinisterModifierItem>();
        } else {
            // Costs use the two-option class even when no option was given; the hasOption fields
            // record which ones to compare.
            auto made = std::make_unique<CMinisterModifierIntBool2Item>();
            made->subValue = s;
            made->option1 = option1 != 0;
            made->option2 = option2 != 0;
            made->hasOption1 = option1 != -1;
            made->hasOption2 = option2 != -1;
            item = std::move(made);
        }
    } else if (kind == 45) {
        if (division == 31 && extra == 51) {
            item = std::make_unique<CMinisterModifierItem>();
        } else {
            auto made = std::make_unique<CMinisterModifierDivCombatItem>();
            made->divisionType = division;
            // A division takes precedence: when both are given the brigade becomes 51, and
            // IsActive then compares division types.
            made->brigadeType = division == 31 ? extra : 51;
            // An absent option1 (-1) counts as offence.
            made->offensive = option1 != 0;
            item = std::move(made);
        }
    }
    // Reached without an item when the kind is missing or outside 0 to 45, so the caller has to
    // expect null.
    if (!item) return nullptr;
    // Kind and effect are common to all classes and are set once here. ownerId and isIdea are not
    // filled in by this function; the owner test depends on both.
    item->kind = kind;
    item->effect = effect;
    return item;
}
