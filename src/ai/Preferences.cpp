/*
 * Reads a computer player's preferences from script tokens into CVQPreferences and its parts, and
 * writes them back as a script tree that the same readers accept. Scalar fields are driven by
 * tables that tie a key to a member pointer, so reading and writing share one row per field.
 * CVQPreferences::Read tries those tables, then the list keys, and hands a sub-block to the Read
 * of its part, which runs to the closing brace. Keys that do not occur mostly leave their fields
 * as they were, so several files can be read over one another; BeginFileChoice must come before
 * the first of them.
 */
#include "ai/Preferences.h"

#include "core/Diagnostics.h"
#include "core/GameDate.h"
#include "core/Keywords.h"
#include "core/Utilities.h"
#include "country/CountryTagTable.h"
#include "military/DivisionTemplate.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"
#include "world/Areas.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <variant>

namespace {

constexpr const char* kUnexpectedField = "ai-prefs : Unexpected field";

// ---- Values.

bool IsYesValue(const CToken& value) { return value.Is(kKeywordYes); }

// A float weight cut to an integer; a value beyond the integers stops at their limits.
int CutToInt(float value) {
    // Infinities give 0 as well as NaN; the limits below are for finite values.
    if (!std::isfinite(value)) return 0;
    // 2147483520 is the greatest float below 2^31, so whatever passes this test fits the cast. The
    // lower limit is itself a float and an int. In between the cut is towards zero: 3.9 gives 3
    // and -3.9 gives -3.
    if (value >= 2147483520.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int>(value);
}

// Id 0 and the count itself are outside: with a count of 10, ids 1 to 9 pass. With a count of 0 or
// 1 no id passes, so the world must be known before filtered province lists are read.
bool IsProvinceId(int id) { return id >= 1 && id < g_provinceCount; }

// Ids 0 .. 443 each have their tag; any other id would be written as "MIN" and read back as 164.
bool HasTag(int countryId) { return countryId >= 0 && countryId < kCountryCount; }

// A word of the file: a free word, a quoted text or a keyword.
bool IsWordToken(const CToken& token) {
    // A country tag may be spelled like a keyword and then does not arrive as a free word, so
    // keyword tokens count too. The range is tested before the id is used as an index into
    // g_keywordNames.
    const int32_t id = token.GetId();
    if (id == kTokenWord) return true;
    return id >= kFirstKeywordId && id <= kLastKeywordId && g_keywordNames[id] != nullptr && id != kTokenNumber &&
           id != kTokenFloat && id != kTokenBool && id != kTokenEnd;
}

// ---- Scalar fields by key: a table per record, in the order the record writes them.

template <class T>
struct SField {
    const char* key;
    // The kind of member pointer held here selects the conversion in StoreField and the node in
    // FieldNode, so a row needs no type mark of its own.
    std::variant<float T::*, int T::*, bool T::*> field;
    bool cutFromFloat = false;  // an integer read as a float and cut
};

template <class T>
void StoreField(const SField<T>& row, T& object, const CToken& value) {
    if (const auto* f = std::get_if<float T::*>(&row.field)) {
        object.*(*f) = ParseScriptFloat(value.GetText());
    } else if (const auto* i = std::get_if<int T::*>(&row.field)) {
        object.*(*i) = row.cutFromFloat ? CutToInt(ParseScriptFloat(value.GetText())) : ParseScriptInt(value.GetText());
    } else if (const auto* b = std::get_if<bool T::*>(&row.field)) {
        object.*(*b) = IsYesValue(value);
    }
}

// The row of the key; false when the table has none. A block given for a scalar is passed over.
template <class T, size_t N>
bool ReadField(const SField<T> (&table)[N], T& object, CScriptReader& reader) {
    // On a match the value has been dealt with, even if it was a block that left the field
    // unchanged, so callers go straight on to the next pair.
    const char* key = reader.GetKey().GetText();
    for (const SField<T>& row : table) {
        if (!EqualNoCase(key, row.key)) continue;
        if (reader.GetValue().Is(kTokenOpenBrace))
            reader.SkipBlock();
        else
            StoreField(row, object, reader.GetValue());
        return true;
    }
    // Nothing has been taken from the reader here, so the caller can try the key elsewhere, and a
    // block value is still waiting to be read or skipped.
    return false;
}

// The counterpart of StoreField: the node has the form that StoreField reads back into the same
// field.
template <class T>
CLScript* FieldNode(const SField<T>& row, const T& object) {
    if (const auto* f = std::get_if<float T::*>(&row.field)) return new CLFloat(object.*(*f));
    if (const auto* i = std::get_if<int T::*>(&row.field)) {
        // The integers that are read as floats are written as floats too.
        if (row.cutFromFloat) return new CLFloat(static_cast<float>(object.*(*i)));
        return new CLInteger(object.*(*i));
    }
    // Only the bool kind is left here. std::get would throw for another one, so a new kind in the
    // variant needs its own branch above.
    return YesNo(object.*std::get<bool T::*>(row.field));
}

// Writes the rows from first up to but not including end, cut off at the table's size.
// CVQAdmiralPrefs::ToScript uses this to hold back its last row.
template <class T, size_t N>
void WriteFields(CLSList* list, const SField<T> (&table)[N], const T& object, size_t first = 0, size_t end = N) {
    for (size_t i = first; i < end && i < N; ++i) list->Add(Pair(table[i].key, FieldNode(table[i], object)));
}

// A pair whose key is a block reader's and whose value must be a block; any other value is
// passed over with the pair.
bool IsBlockValue(CScriptReader& reader) { return reader.GetValue().Is(kTokenOpenBrace); }

// ---- Lists.

// A country value list { GER ENG = 3 }: a tag alone is worth 1; a tag the table does not hold is
// skipped token by token.
void ReadCountryValues(CScriptReader& reader, std::vector<QAVCountryValue>& list) {
    // The list is emptied first, so a later block replaces an earlier one. A tag named twice gives
    // two entries, of which FindCountryValue returns the first.
    list.clear();
    CTokenStream& stream = reader.GetStream();
    for (;;) {
        // The end of the input is looked at but not taken, so the reader that called this one
        // meets it too.
        if (stream.Peek().Is(kTokenEnd)) return;
        stream.Next();
        const CToken token = stream.GetCurrent();
        if (token.Is(kTokenCloseBrace)) return;
        if (token.Is(kTokenOpenBrace)) {
            reader.SkipBlock();
            continue;
        }
        // A token that is no word counts as country 0 and is dropped. With an unknown XXX in "XXX
        // = 3", the tag, the sign and the number therefore go by in three turns of the loop.
        const int country = IsWordToken(token) ? CountryIdFromTag(token.GetText()) : 0;
        if (country <= 0) continue;
        // The value starts at 1 and is replaced only if a plain value follows an equals sign; a
        // block after the sign is skipped and leaves 1.
        QAVCountryValue entry{country, 1};
        if (stream.Peek().Is(kTokenEquals)) {
            stream.Next();
            const CToken& next = stream.Peek();
            // A closing brace straight after the sign is left for the loop, which ends the list on
            // it. Taking it here would run on into the enclosing block: "{ GER = }" gives GER with
            // 1.
            if (!next.Is(kTokenCloseBrace) && !next.Is(kTokenEnd)) {
                stream.Next();
                if (stream.GetCurrent().Is(kTokenOpenBrace))
                    reader.SkipBlock();
                else
                    entry.value = ParseScriptInt(stream.GetCurrent().GetText());
            }
        }
        list.push_back(entry);
    }
}

// A country list { GER ENG }: each word's country id, 0 for a tag the table does not hold.
void ReadCountryList(CScriptReader& reader, std::vector<int>& list) {
    // Tokens that are neither words nor braces are ignored. An unknown tag still takes up a place
    // in the list, in contrast to ReadCountryValues, which drops it.
    list.clear();
    CTokenStream& stream = reader.GetStream();
    for (;;) {
        if (stream.Peek().Is(kTokenEnd)) return;
        stream.Next();
        const CToken& token = stream.GetCurrent();
        if (token.Is(kTokenCloseBrace)) return;
        if (token.Is(kTokenOpenBrace))
            reader.SkipBlock();
        else if (IsWordToken(token))
            list.push_back(CountryIdFromTag(token.GetText()));
    }
}

// Pairs key = value of a list block; a nested block is passed over.
template <class Handler>
void ReadListPairs(CScriptReader& reader, Handler&& handle) {
    // Gives the handler scalar pairs only, so the handlers below need no test for a brace. The
    // loop ends where NextPair reports the end of the block.
    while (reader.NextPair()) {
        if (reader.GetValue().Is(kTokenOpenBrace)) {
            reader.SkipBlock();
            continue;
        }
        handle(reader.GetKey(), reader.GetValue());
    }
}

// { TAG = float }: tags the table does not hold are skipped.
void ReadCountryFloats(CScriptReader& reader, std::vector<QAVCountryFloat>& list) {
    list.clear();
    ReadListPairs(reader, [&](const CToken& key, const CToken& value) {
        const int country = CountryIdFromTag(key.GetText());
        if (country > 0) list.push_back({country, ParseScriptFloat(value.GetText())});
    });
}

// { id = integer }: with provinces, only ids 1 .. province count - 1.
void ReadIdValues(CScriptReader& reader, std::vector<QAVProvinceValue>& list, bool provinces) {
    list.clear();
    ReadListPairs(reader, [&](const CToken& key, const CToken& value) {
        if (!key.Is(kTokenNumber)) return;
        const int id = ParseScriptInt(key.GetText());
        // Province lists drop foreign ids on reading: "{ 5 = 2 0 = 7 }" keeps 5 with 2, since 0 is
        // no province. Technology lists share this reader and pass false, because their ids have
        // nothing to do with the province count.
        if (!provinces || IsProvinceId(id)) list.push_back({id, ParseScriptInt(value.GetText())});
    });
}

void ReadProvinceFloats(CScriptReader& reader, std::vector<QAVProvinceFloat>& list) {
    list.clear();
    ReadListPairs(reader, [&](const CToken& key, const CToken& value) {
        // Only integer keys can be ids, so a pair with a word for its key is dropped.
        if (!key.Is(kTokenNumber)) return;
        const int id = ParseScriptInt(key.GetText());
        if (IsProvinceId(id)) list.push_back({id, ParseScriptFloat(value.GetText())});
    });
}

// ReadIntList adds to the list it is given. Emptying it first makes a later block replace an
// earlier one, which is what separates these lists from the construction province lists.
void ReadEmptiedIntList(CScriptReader& reader, std::vector<int>& list) {
    list.clear();
    reader.ReadIntList(list);
}

// The list forms as written. Entries of a country that has no tag are left out: read back they
// would name another country.
CLSList* CountryValuesToScript(const std::vector<QAVCountryValue>& list) {
    // The value is written even when it is 1: a bare GER in a file comes back out as "GER = 1",
    // which ReadCountryValues takes for the same thing.
    auto* node = new CLSList;
    for (const QAVCountryValue& e : list)
        if (HasTag(e.country)) node->Add(Pair(CountryTagFromId(e.country), new CLInteger(e.value)));
    return node;
}

CLSList* CountryFloatsToScript(const std::vector<QAVCountryFloat>& list) {
    auto* node = new CLSList;
    for (const QAVCountryFloat& e : list)
        if (HasTag(e.country)) node->Add(Pair(CountryTagFromId(e.country), new CLFloat(e.value)));
    return node;
}

CLSList* CountryListToScript(const std::vector<int>& list) {
    auto* node = new CLSList;
    for (int country : list)
        if (HasTag(country)) node->Add(new CLIdentifier(CountryTagFromId(country)));
    return node;
}

CLSList* IdValuesToScript(const std::vector<QAVProvinceValue>& list) {
    auto* node = new CLSList;
    // The temporary string lives until the end of the statement, so the text passed to Pair stays
    // valid throughout the call to Add.
    for (const QAVProvinceValue& e : list) node->Add(Pair(std::to_string(e.id).c_str(), new CLInteger(e.value)));
    return node;
}

CLSList* ProvinceFloatsToScript(const std::vector<QAVProvinceFloat>& list) {
    auto* node = new CLSList;
    for (const QAVProvinceFloat& e : list) node->Add(Pair(std::to_string(e.id).c_str(), new CLFloat(e.value)));
    return node;
}

CLSList* IntsToScript(const std::vector<int>& list) {
    auto* node = new CLSList;
    for (int value : list) node->Add(new CLInteger(value));
    return node;
}

// ---- The admiral block.

using AD = CVQAdmiralPrefs;
// CVQAdmiralPrefs::ToScript addresses these rows by number, 0 to 4 and then 5. A row added or
// moved here means changing those bounds too.
const SField<AD> kAdmiralFields[] = {
    {"min_org", &AD::min_org},
    {"min_dmg", &AD::min_dmg},
    {"return_org", &AD::return_org},
    {"return_dmg", &AD::return_dmg},
    {"min_core_attack_fleets", &AD::min_core_attack_fleets, true},
    {"num_attack_fleets", &AD::num_attack_fleets, true},
};

// "ignore" = { Name ... }: each name a sea area, once; bad names are reported and passed over.
void ReadAvoidedSeaAreas(CScriptReader& reader, std::set<int>& areas) {
    areas.clear();
    CTokenStream& stream = reader.GetStream();
    for (;;) {
        if (stream.Peek().Is(kTokenEnd)) return;
        stream.Next();
        // Each token is taken as a name, without a test for its kind, so a number is looked up
        // like a word and reported if no area bears it.
        const CToken token = stream.GetCurrent();
        if (token.Is(kTokenCloseBrace)) return;
        if (token.Is(kTokenOpenBrace)) {
            reader.SkipBlock();
            continue;
        }
        // A miss also gives a record, which is why IsNamedArea decides whether the name was found.
        // An area enters the set only after the three tests, so a land area listed twice is
        // reported both times for having no sea, not as a duplicate.
        const AreaRecord& record = FindAreaRecord(NormaliseAreaName(token.GetText()));
        if (!IsNamedArea(record))
            ReportParsingErrorAt("Invalid Area name:", token.GetText(), stream);
        else if (areas.count(record.index))
            ReportParsingErrorAt("Duplicate Area name:", token.GetText(), stream);
        else if (!IsSeaAreaRecord(record))
            ReportParsingErrorAt("Area contains no sea provinces:", token.GetText(), stream);
        else
            areas.insert(record.index);
    }
}

// ---- The invasion block.

using IN = CVQInvasionPrefs;
const SField<IN> kInvasionFields[] = {
    {"base", &IN::base},
    {"random", &IN::random},
    {"coastal", &IN::coastal},
    {"beach", &IN::beach},
    {"distance", &IN::distance},
    {"max_distance", &IN::max_distance},
    {"max_staging_distance", &IN::max_staging_distance},
    {"pocket", &IN::pocket},
    {"island", &IN::island},
    {"enemy", &IN::enemy},
    {"adjacentenemy", &IN::adjacentenemy},
    {"air_base", &IN::air_base},
    {"naval_base", &IN::naval_base},
    {"air_support", &IN::air_support},
    {"ignore", &IN::ignore},
    {"invasion", &IN::invasion},
    {"help_allies", &IN::help_allies},
};

// The position of a word is the value kept in redirect, so the order here must agree with the
// modes, kRedirectNearest among them.
constexpr const char* kRedirectWords[] = {"priority", "nearest", "home"};

// ---- The garrison block.

using GA = CVQGarrisonPrefs;
const SField<GA> kGarrisonFields[] = {
    {"defend_overseas_beaches", &GA::defend_overseas_beaches},
    {"key_point_prio_mult", &GA::key_point_prio_mult},
    {"revolt_risk_mult", &GA::revolt_risk_mult},
    {"beach", &GA::beach},
    {"reserves", &GA::reserves},
    {"capital", &GA::capital},
    {"human_border", &GA::human_border},
    {"war_target", &GA::war_target},
    {"opposing_alliance", &GA::opposing_alliance},
    {"claim_threat", &GA::claim_threat},
    {"unstable_border", &GA::unstable_border},
    {"war_zone_odds", &GA::war_zone_odds},
    {"home_multiplier", &GA::home_multiplier},
    {"overseas_multiplier", &GA::overseas_multiplier},
    {"home_peace_cap", &GA::home_peace_cap},
};

// ---- The trade block.

constexpr const char* kResourceKeys[kTradeResources] = {"oil", "energy", "metal", "rare_materials", "money", "supplies"};
// Both key tables share one index, which also selects the entry of weights and blocks. A resource
// must therefore stand at the same position in the two tables.
constexpr const char* kBlockKeys[kTradeResources] = {"block_oil_trade",   "block_energy_trade",
                                                     "block_metal_trade", "block_rare_materials_trade",
                                                     "block_money_trade", "block_supplies_trade"};

// ---- The air marshal block.

using AM = CVQAirMarshalPrefs;
// The keys are part of the file format and are compared letter by letter, apart from case.
// Spellings such as "efficency" have to stay, or existing files would fail on an unexpected field.
const SField<AM> kAirMarshalFields[] = {
    {"icxdayscostfactor", &AM::icxdayscostfactor},
    {"manpowercostfactor", &AM::manpowercostfactor},
    {"destructionriskthreashold", &AM::destructionriskthreashold},
    {"airsuperioritydesirability", &AM::airsuperioritydesirability},
    {"airsuperioritylosstolerance", &AM::airsuperioritylosstolerance},
    {"groundattacklosstolerance", &AM::groundattacklosstolerance},
    {"groundattackdesirability", &AM::groundattackdesirability},
    {"interdictionlosstolerance", &AM::interdictionlosstolerance},
    {"inderdictiondesirability", &AM::inderdictiondesirability},
    {"logisticalstrikelosstolerance", &AM::logisticalstrikelosstolerance},
    {"logisticalstrikeefficency", &AM::logisticalstrikeefficency},
    {"logisticalstrikedesirability", &AM::logisticalstrikedesirability},
    {"runwaycrateringlosstolerance", &AM::runwaycrateringlosstolerance},
    {"runwaycrateringefficency", &AM::runwaycrateringefficency},
    {"runwaycrateringdesirability", &AM::runwaycrateringdesirability},
    {"strategicstriketolerance", &AM::strategicstriketolerance},
    {"strategicstrikeefficency", &AM::strategicstrikeefficency},
    {"strategicstrikedesirability", &AM::strategicstrikedesirability},
    {"nukestriketolerance", &AM::nukestriketolerance},
    {"nukestrikedesirability", &AM::nukestrikedesirability},
    {"installationstriketolerance", &AM::installationstriketolerance},
    {"installationstrikeefficency", &AM::installationstrikeefficency},
    {"installationstrikedesirability", &AM::installationstrikedesirability},
    {"navalstriketolerance", &AM::navalstriketolerance},
    {"navalstrikedesirability", &AM::navalstrikedesirability},
    {"portstriketolerance", &AM::portstriketolerance},
    {"portstrikedesirability", &AM::portstrikedesirability},
    {"convoyraidtolerance", &AM::convoyraidtolerance},
    {"convoyraiddesirability", &AM::convoyraiddesirability},
};

// ---- The military block.

using MI = CVQMilitaryPrefs;
const SField<MI> kMilitaryFields[] = {
    {"relative_build_scheme", &MI::relative_build_scheme},
    {"max_batch_peace", &MI::max_batch_peace},
    {"max_batch_war", &MI::max_batch_war},
    {"max_batch_home_front", &MI::max_batch_home_front},
    {"extra_convoys_war", &MI::extra_convoys_war},
    {"extra_convoys_peace", &MI::extra_convoys_peace},
};

// The position of a key is the slot index in the attachments table.
constexpr const char* kExtraKeys[kExtraSlots] = {"extra1", "extra2", "extra3", "extra4", "extra5"};

// A weight that is not a finite number counts as none.
float FiniteWeight(const CToken& value) {
    // Read as written: the plain float reader turns "inf" into the largest float.
    if (!std::isfinite(std::strtod(value.GetText(), nullptr))) return 0.0f;
    // A finite value goes through the same float reader as the other fields; strtod above serves
    // only for the test.
    return ParseScriptFloat(value.GetText());
}

// Gives a type that is valid as an index into the division weights, or -1. The upper bound is that
// of the preference arrays, so a type the text lookup knows beyond them is refused.
int DivisionTypeOfKey(const char* key) {
    const int type = DivisionTypeFromText(key);
    return type >= 0 && type < kPrefDivisionTypes ? type : -1;
}

// Brigade types 1 .. 50; "none" and unknown words are no attachment.
int BrigadeTypeOfKey(const char* key) {
    // Starts at 1, so a type of 0 also gives -1 and callers may test the result with "> 0".
    const int type = BrigadeTypeFromText(key);
    return type >= 1 && type < kPrefBrigadeTypes ? type : -1;
}

// ---- The front block.

using FR = QAVFrontPrefs;
const SField<FR> kFrontWeightFields[] = {
    {"strength", &FR::strength},
    {"organisation", &FR::organisation},
    {"dig_in", &FR::dig_in},
    {"soft_attack", &FR::soft_attack},
    {"hard_attack", &FR::hard_attack},
    {"ground_defense", &FR::ground_defense},
    {"support_defense_prop", &FR::support_defense_prop},
    {"river", &FR::river},
    {"frozen_attack", &FR::frozen_attack},
    {"snow_attack", &FR::snow_attack},
    {"blizzard_attack", &FR::blizzard_attack},
    {"storm_attack", &FR::storm_attack},
    {"muddy_attack", &FR::muddy_attack},
    {"largefort", &FR::largefort},
    {"smallfort", &FR::smallfort},
    {"occupied", &FR::occupied},
    {"owned", &FR::owned},
    {"jungle_attack", &FR::jungle_attack},
    {"mountain_attack", &FR::mountain_attack},
    {"swamp_attack", &FR::swamp_attack},
    {"forest_attack", &FR::forest_attack},
    {"hill_attack", &FR::hill_attack},
    {"urban_attack", &FR::urban_attack},
};
// Recklessness comes between these two tables when written; it is read on its own.
const SField<FR> kFrontOddsFields[] = {
    {"enemy_reinf_days", &FR::enemy_reinf_days},
    {"reserve_prop", &FR::reserve_prop},
    {"panic_ratio_vs_ai", &FR::panic_ratio_vs_ai},
    {"panic_ratio_vs_human", &FR::panic_ratio_vs_human},
    {"base_attack_odds", &FR::base_attack_odds},
    {"min_attack_odds", &FR::min_attack_odds},
    {"max_attack_odds", &FR::max_attack_odds},
    {"reinforce_odds", &FR::reinforce_odds},
    {"withdraw_odds", &FR::withdraw_odds},
};

// The modes of QAVFrontPrefs index this table directly, both for reading and for writing, so the
// order of the words must follow their values.
constexpr const char* kDistributionWords[] = {"even", "reactive", "defensive", "offensive", "op_defensive"};

int DistributionOfWord(const char* word) {
    // kOffensive is missing from the loop because it is the answer for its own word and for
    // unknown ones alike.
    for (int mode : {FR::kEven, FR::kReactive, FR::kDefensive, FR::kOpDefensive})
        if (EqualNoCase(word, kDistributionWords[mode])) return mode;
    return FR::kOffensive;
}

const char* DistributionWord(int mode) {
    // A mode outside the table is written as "offensive", the same fallback as on reading.
    return mode >= 0 && mode < static_cast<int>(std::size(kDistributionWords)) ? kDistributionWords[mode]
                                                                                : kDistributionWords[FR::kOffensive];
}

// ---- The construction block.

constexpr const char* kModeWords[] = {"yes", "no", "atwar", "not_atwar"};

// Index 1 is "no", which also stands in for a mode outside the table. The words are placed by the
// values of the construction modes.
const char* ModeWord(int mode) {
    return mode >= 0 && mode < static_cast<int>(std::size(kModeWords)) ? kModeWords[mode] : kModeWords[1];
}

// Three words are looked for; "no" and unknown words both end as kNo.
int ModeOfWord(const char* word) {
    for (int mode : {QAVConstructionPrefs::kYes, QAVConstructionPrefs::kAtWar, QAVConstructionPrefs::kNotAtWar})
        if (EqualNoCase(word, kModeWords[mode])) return mode;
    return QAVConstructionPrefs::kNo;
}

using CO = QAVConstructionPrefs;
// The rows in the order they are written: a scalar, a build mode or a province list.
struct SConstructionRow {
    const char* key;
    // The kind matters for single values: kMode reads and writes a word, and kPositive is an
    // integer that is written only if above 0. List rows are recognised by their list pointer
    // instead.
    enum Kind { kInt, kMode, kProvinces, kPositive } kind;
    // Null for list rows and for the two keys handled by name, fort_borders and ic_at_war. Code
    // that goes through this pointer has to deal with those rows first.
    int CO::*value = nullptr;
    // Set for the province lists that are read by adding and emptied by ClearProvinceLists. It
    // stays null for fort_borders, which holds countries.
    std::vector<int> CO::*list = nullptr;
};
// max_factor has no row, since it is the one float of the block; Read and ToScript treat it by
// name.
const SConstructionRow kConstructionRows[] = {
    {"transports", SConstructionRow::kInt, &CO::transports},
    {"escorts", SConstructionRow::kInt, &CO::escorts},
    {"AA_batteries", SConstructionRow::kMode, &CO::AA_batteries},
    {"max_AA_level", SConstructionRow::kInt, &CO::max_AA_level},
    {"AA_provs", SConstructionRow::kProvinces, nullptr, &CO::AA_provs},
    {"coastal_fort", SConstructionRow::kMode, &CO::coastal_fort},
    {"max_coastal_level", SConstructionRow::kInt, &CO::max_coastal_level},
    {"coastal_fort_provs", SConstructionRow::kProvinces, nullptr, &CO::coastal_fort_provs},
    {"radar_station", SConstructionRow::kMode, &CO::radar_station},
    {"max_radar", SConstructionRow::kInt, &CO::max_radar},
    {"radar_provs", SConstructionRow::kProvinces, nullptr, &CO::radar_provs},
    {"air_base", SConstructionRow::kMode, &CO::air_base},
    {"max_air_base", SConstructionRow::kInt, &CO::max_air_base},
    {"air_base_provs", SConstructionRow::kProvinces, nullptr, &CO::air_base_provs},
    {"naval_base", SConstructionRow::kMode, &CO::naval_base},
    {"max_naval_base", SConstructionRow::kInt, &CO::max_naval_base},
    {"naval_base_provs", SConstructionRow::kProvinces, nullptr, &CO::naval_base_provs},
    {"land_fort", SConstructionRow::kMode, &CO::land_fort},
    {"max_land_level", SConstructionRow::kInt, &CO::max_land_level},
    {"fort_borders", SConstructionRow::kProvinces, nullptr, nullptr},  // written on its own
    {"fort_provs", SConstructionRow::kProvinces, nullptr, &CO::fort_provs},
    {"nuclear_reactor", SConstructionRow::kMode, &CO::nuclear_reactor},
    {"max_nuclear", SConstructionRow::kInt, &CO::max_nuclear},
    {"nuclear_reactor_prov", SConstructionRow::kPositive, &CO::nuclear_reactor_prov},
    {"rocket_test", SConstructionRow::kMode, &CO::rocket_test},
    {"max_rocket", SConstructionRow::kInt, &CO::max_rocket},
    {"rocket_test_prov", SConstructionRow::kPositive, &CO::rocket_test_prov},
    {"ic_at_war", SConstructionRow::kInt, nullptr},  // a yes/no, written on its own
    {"force_ic_until", SConstructionRow::kInt, &CO::force_ic_until},
    {"ic_end_year", SConstructionRow::kInt, &CO::ic_end_year},
    {"IC_provs", SConstructionRow::kProvinces, nullptr, &CO::IC_provs},
    {"Infra_provs", SConstructionRow::kProvinces, nullptr, &CO::Infra_provs},
};

// ---- The espionage entries.

using SD = CVQSpyPrefsData;
const SField<SD> kSpyDataFields[] = {
    {"country_priorities", &SD::country_priorities},
    {"NumberOfSpies", &SD::NumberOfSpies},
    {"min_number_of_spies", &SD::min_number_of_spies},
    {"steal_blueprint", &SD::steal_blueprint},
    {"minister_assassination", &SD::minister_assassination},
    {"send_spy", &SD::send_spy},
    {"smear_campaign", &SD::smear_campaign},
    {"coup", &SD::coup},
    {"sabotage_industry", &SD::sabotage_industry},
    {"nuclear_sabotage", &SD::nuclear_sabotage},
    {"found_partisans", &SD::found_partisans},
    {"massmedia", &SD::massmedia},
    {"counter_espionage", &SD::counter_espionage},
    {"disrupt_techteam", &SD::disrupt_techteam},
    {"home_defence", &SD::home_defence},
};

// ---- The record's own keys.

using PR = CVQPreferences;
// Read takes its scalar keys from here, but WritePreferences names the keys one by one in its own
// order. A new row is therefore read at once and written only after its key has been added there.
const SField<PR> kTopFields[] = {
    {"switch", &PR::yearlyFileChoice},
    {"max_front_ratio", &PR::max_front_ratio},
    {"max_garrison_prop", &PR::max_garrison_prop},
    {"min_garrison_prop", &PR::min_garrison_prop},
    {"evac_islands", &PR::evac_islands},
    {"use_offensive_supply", &PR::use_offensive_supply},
    {"neutrality", &PR::neutrality},
    {"war", &PR::war},
    {"ferocity", &PR::ferocity},
    {"infrastructure", &PR::infrastructure},
    {"reinforcement", &PR::reinforcement},
    {"upgrading", &PR::upgrading},
    {"desperation", &PR::desperation},
    {"strat_redeploy_threshold", &PR::strat_redeploy_threshold},
    {"max_redeploying", &PR::max_redeploying},
    {"max_fuel_offensive", &PR::max_fuel_offensive},
    {"claim_acceptance", &PR::claimAcceptance},
    {"exp_force_ratio", &PR::exp_force_ratio},
};

// Ties a key to the record's list of country values. These rows serve reading and writing alike,
// so a new one needs no other change.
struct SCountryValueKey {
    const char* key;
    std::vector<QAVCountryValue> PR::*list;
};
// In the order they are written.
const SCountryValueKey kCountryValueKeys[] = {
    {"combat", &PR::combat},
    {"resistance", &PR::resistance},
    {"protect", &PR::protect},
    {"befriend", &PR::befriend},
};

struct SCountryListKey {
    const char* key;
    std::vector<int> PR::*list;
};
// Walked by Read alone: WritePreferences writes these lists by name, at different places of the
// record. A new row here needs a line there.
const SCountryListKey kCountryListKeys[] = {
    {"demand_claims", &PR::demand_claims},
    {"liberate", &PR::liberate},
    {"no_exp_forces_to", &PR::no_exp_forces_to},
};

struct SCountryFloatKey {
    const char* key;
    std::vector<QAVCountryFloat> PR::*list;
};
// As with the country lists, writing is done by name in WritePreferences.
const SCountryFloatKey kCountryFloatKeys[] = {
    {"max_front_ratios", &PR::max_front_ratios},
    {"exp_force_ratios", &PR::exp_force_ratios},
};

// The technology area keys by weight index, and the order they are written in.
constexpr const char* kTechnologyAreaKeys[kTechnologyAreas] = {
    "infantry", "armor", "naval", "aircraft", "industry", "land_doctrines", "secret_weapons", "naval_doctrines",
    "air_doctrines"};
// The indices refer to the key table above. The order that comes out is armor, infantry, industry,
// aircraft, naval, land_doctrines, secret_weapons, air_doctrines, naval_doctrines.
constexpr int kTechnologyAreaWriteOrder[kTechnologyAreas] = {1, 0, 4, 3, 2, 5, 6, 8, 7};
constexpr int kPreferenceValue = 150;  // a technology of a plain "preference" list
// Passed to ReadIdList as the type for technology numbers, which stand in the file without one.
constexpr uint16_t kTechnologyIdType = 17;

// The leader ranks by kind (land, sea, air) and rank.
constexpr const char* kLeaderRatioKeys[3][3] = {
    {"land_field_marshal", "land_general", "land_lt_general"},
    {"sea_grand_admiral", "sea_admiral", "sea_vice_admiral"},
    {"air_marshal", "air_general", "air_lt_General"},
};

// The bomber block's keys: read and dropped.
constexpr const char* kBomberKeys[] = {
    "defensiveIC", "recentlybombed", "protectoil", "protectenergy", "protectmetal", "protectrarematerials",
    "areasize", "areadistance", "adjacency", "targetic", "avoidaa", "targetenergy", "targetmetal", "targetoil",
    "targetrarematerials", "occupied", "fighter", "units"};

// Stores nothing, but still checks the keys, so a misspelt one is an error here as in the blocks
// whose values are kept. Since nothing is stored, WritePreferences has no bomber block either.
void ReadBomberBlock(CScriptReader& reader) {
    while (reader.NextPair()) {
        if (reader.GetValue().Is(kTokenOpenBrace)) reader.SkipBlock();
        const char* key = reader.GetKey().GetText();
        if (std::none_of(std::begin(kBomberKeys), std::end(kBomberKeys), [&](const char* k) { return EqualNoCase(key, k); }))
            reader.Fail(kUnexpectedField);
    }
}

}  // namespace

// ---- Lookups.

int FindCountryValue(const std::vector<QAVCountryValue>& list, int countryId) {
    // The first entry of the country decides. A result of 0 may mean that it is not listed or that
    // it is listed with 0.
    for (const QAVCountryValue& e : list)
        if (e.country == countryId) return e.value;
    return 0;
}

// Works like FindCountryValue, for lists keyed by a province or technology id: first entry, or 0.
int FindIdValue(const std::vector<QAVProvinceValue>& list, int id) {
    for (const QAVProvinceValue& e : list)
        if (e.id == id) return e.value;
    return 0;
}

// A filtered copy in the same order, with repeats kept. It suits lists taken in by ReadIntList,
// which are not checked against the province count when they are read.
std::vector<int> ValidProvinceIds(const std::vector<int>& list) {
    std::vector<int> valid;
    std::copy_if(list.begin(), list.end(), std::back_inserter(valid), IsProvinceId);
    return valid;
}

// ---- Admiral.

void CVQAdmiralPrefs::Read(CScriptReader& reader) {
    // ReadField is tried first and leaves unknown keys untouched for the chain below. A list key
    // that comes with a scalar is accepted and, except for base, changes nothing.
    while (reader.NextPair()) {
        if (ReadField(kAdmiralFields, *this, reader)) continue;
        const char* key = reader.GetKey().GetText();
        const bool block = IsBlockValue(reader);
        if (EqualNoCase(key, "target")) {
            if (block) ReadIdValues(reader, target, true);
        } else if (EqualNoCase(key, "core")) {
            if (block) ReadEmptiedIntList(reader, core);
        } else if (EqualNoCase(key, "base")) {
            // Emptied before the test for a block, so a scalar after "base" clears the list,
            // whereas target, core and ignore keep what they had.
            base.clear();
            if (block) reader.ReadSortedIntVector(base);
        } else if (EqualNoCase(key, "ignore")) {
            if (block) ReadAvoidedSeaAreas(reader, ignore);
        } else {
            reader.Fail(kUnexpectedField);
        }
    }
}

CLSList* CVQAdmiralPrefs::ToScript() {
    auto* list = new CLSList;
    list->Add(Pair("target", IdValuesToScript(target)));
    list->Add(Pair("core", IntsToScript(core)));
    list->Add(Pair("base", IntsToScript(base)));
    auto* areas = new CLSList;
    for (int index : ignore) {
        const std::string& name = GetAreaRecord(index).name;
        // The record's name is written without its first five characters; on reading,
        // NormaliseAreaName turns the text into the name to look up. The length test keeps the
        // pointer inside the string, and a name of five characters or fewer gives an empty text.
        areas->Add(new CLString(name.size() > 5 ? name.c_str() + 5 : ""));
    }
    list->Add(Pair("ignore", areas));
    // Rows 0 to 4 are written in any case. Row 5, num_attack_fleets, follows only if it is not 0.
    WriteFields(list, kAdmiralFields, *this, 0, 5);
    if (num_attack_fleets != 0) WriteFields(list, kAdmiralFields, *this, 5, 6);
    return list;
}

// ---- Invasion.

void CVQInvasionPrefs::Read(CScriptReader& reader) {
    while (reader.NextPair()) {
        if (ReadField(kInvasionFields, *this, reader)) continue;
        const char* key = reader.GetKey().GetText();
        const bool block = IsBlockValue(reader);
        if (EqualNoCase(key, "redirect")) {
            if (block) reader.SkipBlock();
            // The word's position becomes the mode. A word that is not in the table, or a block,
            // leaves redirect as it was.
            for (int mode = 0; mode < static_cast<int>(std::size(kRedirectWords)); ++mode)
                if (!block && EqualNoCase(reader.GetValue().GetText(), kRedirectWords[mode])) redirect = mode;
        } else if (EqualNoCase(key, "target")) {
            if (block) ReadIdValues(reader, target, true);
        } else if (EqualNoCase(key, "staging_province")) {
            if (block) ReadEmptiedIntList(reader, staging_province);
        } else {
            reader.Fail(kUnexpectedField);
        }
    }
}

CLSList* CVQInvasionPrefs::ToScript() {
    auto* list = new CLSList;
    WriteFields(list, kInvasionFields, *this);
    // A mode outside the table must not be used as an index, so it is written as "nearest".
    const int mode = redirect >= 0 && redirect < static_cast<int>(std::size(kRedirectWords)) ? redirect : kRedirectNearest;
    list->Add(Pair("redirect", new CLIdentifier(kRedirectWords[mode])));
    // These two lists are left out when empty. On reading, a missing key leaves the list as it is,
    // while an empty block would clear it.
    if (!staging_province.empty()) list->Add(Pair("staging_province", IntsToScript(staging_province)));
    if (!target.empty()) list->Add(Pair("target", IdValuesToScript(target)));
    return list;
}

// ---- Garrison.

void CVQGarrisonPrefs::Read(CScriptReader& reader) {
    while (reader.NextPair()) {
        if (ReadField(kGarrisonFields, *this, reader)) continue;
        const char* key = reader.GetKey().GetText();
        const bool block = IsBlockValue(reader);
        if (EqualNoCase(key, "country_priorities")) {
            if (block) ReadCountryValues(reader, country_priorities);
        } else if (EqualNoCase(key, "province_priorities")) {
            // Province ids are checked in this list and in area_multiplier. The ids of ignore are
            // stored as they stand in the file.
            if (block) ReadIdValues(reader, province_priorities, true);
        } else if (EqualNoCase(key, "area_multiplier")) {
            if (block) ReadProvinceFloats(reader, area_multiplier);
        } else if (EqualNoCase(key, "ignore")) {
            if (block) ReadEmptiedIntList(reader, ignore);
        } else {
            reader.Fail("unknown lhs in garrisonprefs");
        }
    }
}

CLSList* CVQGarrisonPrefs::ToScript() {
    auto* list = new CLSList;
    WriteFields(list, kGarrisonFields, *this);
    // The four lists are written even when empty. An empty block clears the list when read, so the
    // record that takes it does not keep entries from before.
    list->Add(Pair("country_priorities", CountryValuesToScript(country_priorities)));
    list->Add(Pair("province_priorities", IdValuesToScript(province_priorities)));
    list->Add(Pair("area_multiplier", ProvinceFloatsToScript(area_multiplier)));
    list->Add(Pair("ignore", IntsToScript(ignore)));
    return list;
}

// ---- Trade.

bool CVQTradePrefs::IsEmbargoed(int countryId) const {
    return std::find(embargo.begin(), embargo.end(), countryId) != embargo.end();
}

// The two list keys are settled first, because they read their own block. For the other keys a
// block is skipped once, and the flag block then keeps its value from being stored.
void CVQTradePrefs::Read(CScriptReader& reader) {
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        const bool block = value.Is(kTokenOpenBrace);
        if (EqualNoCase(key, "embargo")) {
            if (block) ReadCountryList(reader, embargo);
            continue;
        }
        if (EqualNoCase(key, "favored")) {
            if (block) ReadCountryValues(reader, favored);
            continue;
        }
        if (block) reader.SkipBlock();
        // Set by a key that is recognised even if its value was a block and got dropped, so that
        // only foreign keys are reported.
        bool known = false;
        if (EqualNoCase(key, "cancel_deal_threshold")) {
            if (!block) cancel_deal_threshold = ParseScriptFloat(value.GetText());
            known = true;
        }
        for (int r = 0; r < kTradeResources; ++r) {
            if (EqualNoCase(key, kResourceKeys[r])) {
                if (!block) weights[r] = ParseScriptFloat(value.GetText());
                known = true;
            } else if (EqualNoCase(key, kBlockKeys[r])) {
                // Read as a float and cut, so 1.0 and 1.9 both give 1. ToScript writes the number
                // as a float again to match.
                if (!block) blocks[r] = CutToInt(ParseScriptFloat(value.GetText()));
                known = true;
            }
        }
        if (!known) reader.Fail(kUnexpectedField);
    }
}

CLSList* CVQTradePrefs::ToScript() {
    auto* list = new CLSList;
    if (!embargo.empty()) list->Add(Pair("embargo", CountryListToScript(embargo)));
    if (!favored.empty()) list->Add(Pair("favored", CountryValuesToScript(favored)));
    list->Add(Pair("cancel_deal_threshold", new CLFloat(cancel_deal_threshold)));
    // A weight of exactly -1 is left out of the block; 0 is written like other weights.
    for (int r = 0; r < kTradeResources; ++r)
        if (weights[r] != -1.0f) list->Add(Pair(kResourceKeys[r], new CLFloat(weights[r])));
    // The export blocks are kept too, so that a saved game's trader starts as the file's did.
    for (int r = 0; r < kTradeResources; ++r)
        if (blocks[r] != 0) list->Add(Pair(kBlockKeys[r], new CLFloat(static_cast<float>(blocks[r]))));
    return list;
}

// ---- Technology sharing.

bool CVQTechSharePrefs::IsEmbargoed(int countryId) const {
    return std::find(embargo.begin(), embargo.end(), countryId) != embargo.end();
}

bool CVQTechSharePrefs::IsNotShared(int technologyId) const {
    return std::find(notShared.begin(), notShared.end(), technologyId) != notShared.end();
}

// The four lists replace their earlier contents when a block is given and stay as they are for a
// scalar. prioritized is read without the province check.
void CVQTechSharePrefs::Read(CScriptReader& reader) {
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const bool block = IsBlockValue(reader);
        if (EqualNoCase(key, "embargo")) {
            if (block) ReadCountryList(reader, embargo);
        } else if (EqualNoCase(key, "favored")) {
            if (block) ReadCountryValues(reader, favored);
        } else if (EqualNoCase(key, "not")) {
            if (block) ReadEmptiedIntList(reader, notShared);
        } else if (EqualNoCase(key, "prioritized")) {
            if (block) ReadIdValues(reader, prioritized, false);
        } else {
            if (block) reader.SkipBlock();
            reader.Fail("ai-tech-sharing-prefs : Unexpected field");
        }
    }
}

CLSList* CVQTechSharePrefs::ToScript() {
    auto* list = new CLSList;
    // Empty lists are not written, so the block itself may be empty; reading such a block changes
    // nothing.
    if (!embargo.empty()) list->Add(Pair("embargo", CountryListToScript(embargo)));
    if (!favored.empty()) list->Add(Pair("favored", CountryValuesToScript(favored)));
    if (!prioritized.empty()) list->Add(Pair("prioritized", IdValuesToScript(prioritized)));
    if (!notShared.empty()) list->Add(Pair("not", IntsToScript(notShared)));
    return list;
}

// ---- Air marshal.

CVQAirMarshalPrefs::CVQAirMarshalPrefs() : taskForceTypes(DefaultAirTaskForceTypes()) {}

void CVQAirMarshalPrefs::Read(CScriptReader& reader) {
    // Tells the first task force type of this block from the later ones. The first one removes the
    // types held before, the constructor's defaults included, and the later ones add up: a block
    // with two entries leaves two types, a block with none keeps the old ones.
    bool typesCleared = false;
    while (reader.NextPair()) {
        if (ReadField(kAirMarshalFields, *this, reader)) continue;
        const char* key = reader.GetKey().GetText();
        const bool block = IsBlockValue(reader);
        // The file holds a fraction and the record a percentage: 0.5 is kept as 50, and ToScript
        // divides by 100 to write 0.5 again.
        if (EqualNoCase(key, "min_mission_strength_org")) {
            if (block)
                reader.SkipBlock();
            else
                min_mission_strength_org = ParseScriptFloat(reader.GetValue().GetText()) * 100.0f;
        } else if (EqualNoCase(key, "taskforcetype")) {
            // A scalar is passed over before the old types are cleared, so it cannot empty the
            // list.
            if (!block) continue;
            if (!typesCleared) taskForceTypes.clear();
            typesCleared = true;
            // The new type is made inside the vector and reads the rest of its block there.
            taskForceTypes.emplace_back().Read(reader);
            // Notes the game date on which types were last read, once for each entry.
            taskForceTypesDate = GetCurrentDate();
        } else {
            if (block) reader.SkipBlock();
            reader.Fail(kUnexpectedField);
        }
    }
}

CLSList* CVQAirMarshalPrefs::ToScript() {
    auto* list = new CLSList;
    WriteFields(list, kAirMarshalFields, *this);
    list->Add(Pair("min_mission_strength_org", new CLFloat(min_mission_strength_org / 100.0f)));
    for (CAirTaskForceType& type : taskForceTypes) list->Add(Pair("taskforcetype", type.ToScript()));
    return list;
}

// ---- Military.

CVQMilitaryPrefs::CVQMilitaryPrefs() {
    // The defaults are listed by keyword, not by number, so they follow the types' numbering. A
    // keyword the tables do not know gives -1 and is left out.
    const std::pair<const char*, float> kBrigades[] = {
        {"artillery", 15.0f},       {"sp_artillery", 5.0f},      {"sp_rct_artillery", 2.0f},
        {"anti_tank", 3.0f},        {"tank_destroyer", 5.0f},    {"anti_air", 5.0f},
        {"engineer", 5.0f},         {"cag", 100.0f},             {"escort", 100.0f},
        {"naval_asw", 20.0f},       {"naval_anti_air_s", 20.0f}, {"naval_radar_s", 20.0f},
        {"naval_fire_controll_s", 20.0f}, {"naval_improved_hull_s", 10.0f}, {"naval_torpedoes_s", 10.0f},
    };
    for (const auto& [key, weight] : kBrigades)
        if (const int type = BrigadeTypeOfKey(key); type > 0) brigadeWeights[type] = weight;
    const std::pair<const char*, float> kDivisions[] = {
        {"infantry", 30.0f}, {"cavalry", 5.0f},     {"motorized", 10.0f},      {"mechanized", 5.0f},
        {"armor", 10.0f},    {"multi_role", 7.0f},  {"interceptor", 10.0f},    {"tactical_bomber", 2.0f},
        {"light_cruiser", 2.0f}, {"destroyer", 5.0f}, {"submarine", 5.0f},     {"transport", 8.0f},
    };
    // The sum of 99 is one short, and NormaliseDivisionWeights below puts the missing 1 on
    // division type 0.
    for (const auto& [key, weight] : kDivisions)
        if (const int type = DivisionTypeOfKey(key); type >= 0) divisionWeights[type] = weight;
    // The defaults come to 99; they start normalised, as every block read leaves them, so that a
    // saved record reads back unchanged.
    NormaliseDivisionWeights();
}

void CVQMilitaryPrefs::Read(CScriptReader& reader) {
    while (reader.NextPair()) {
        if (ReadField(kMilitaryFields, *this, reader)) continue;
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        // For "infantry = { extra1 = { artillery = 40 } }" the weight 40 goes to infantry's slot 0
        // under artillery. Weights that the block does not name stay as they were. A scalar after
        // this key falls through to the plain weights below.
        if (EqualNoCase(key, "attachment_preferences") && value.Is(kTokenOpenBrace)) {
            // division = { extraN = { brigade = weight } }; keys of no type or slot are dropped and
            // their blocks read on at the same level.
            while (reader.NextPair()) {
                const int division = DivisionTypeOfKey(reader.GetKey().GetText());
                // A scalar has no block to enter, so only this pair is passed over.
                if (!reader.GetValue().Is(kTokenOpenBrace)) continue;
                // Entered even if the division is unknown. Each of these loops ends at the closing
                // brace of its own block, so leaving one unread would make the outer loop stop at
                // the wrong brace.
                while (reader.NextPair()) {
                    int slot = -1;
                    for (int s = 0; s < kExtraSlots; ++s)
                        if (EqualNoCase(reader.GetKey().GetText(), kExtraKeys[s])) slot = s;
                    if (!reader.GetValue().Is(kTokenOpenBrace)) continue;
                    while (reader.NextPair()) {
                        if (reader.GetValue().Is(kTokenOpenBrace)) {
                            reader.SkipBlock();
                            continue;
                        }
                        // The weight is stored only if division, slot and brigade are all known,
                        // since the three numbers index the table directly.
                        const int brigade = BrigadeTypeOfKey(reader.GetKey().GetText());
                        if (division >= 0 && slot >= 0 && brigade > 0)
                            attachments[division][slot][brigade] = FiniteWeight(reader.GetValue());
                    }
                }
            }
            continue;
        }
        if (value.Is(kTokenOpenBrace)) {
            reader.SkipBlock();
            continue;
        }
        // Division keywords are tried before brigade keywords. In contrast to the other blocks, a
        // key that matches neither is dropped without an error. Brigade type 0 is accepted here,
        // while ToScript begins at 1.
        if (const int division = DivisionTypeOfKey(key); division >= 0)
            divisionWeights[division] = FiniteWeight(value);
        else if (const int brigade = BrigadeTypeFromText(key); brigade >= 0 && brigade < kPrefBrigadeTypes)
            brigadeWeights[brigade] = FiniteWeight(value);
    }
    // Done once after the whole block, as the sum means nothing until its last weight is in. The
    // reading order of the keys thus has no influence on the result.
    NormaliseDivisionWeights();
}

// Brings the division weights to a sum of 100: an excess is taken off in whole units from the
// front, and a shortfall goes to type 0. Weights that are all 0 end with 100 on type 0.
void CVQMilitaryPrefs::NormaliseDivisionWeights() {
    // Weights printed with four decimals and read back may miss 100 by a rounding; that is no
    // excess and no shortfall, so a saved game reads back as it was written.
    constexpr double kRounding = 1e-3;
    double sum = 0.0;
    for (float weight : divisionWeights) sum += weight;
    // With weights 5.5, 0.5 and 120 the sum is 126, which makes 26 steps. The first gives 5 and
    // keeps 0.5, the second is below 1 and is passed over, and the third gives 21 and keeps 99, so
    // the sum is 100.
    if (sum > 100.0 + kRounding) {
        // One step per whole unit of excess (a part counts whole), each from the first weight of
        // at least 1: a weight gives as many steps as it has whole units before the next one.
        double steps = std::ceil(sum - 100.0);
        for (float& weight : divisionWeights) {
            if (steps <= 0.0) break;
            if (weight < 1.0f) continue;
            // Rounding down keeps the weight from falling below 0, since no more than its whole
            // units can be taken.
            const double taken = std::min(steps, std::floor(static_cast<double>(weight)));
            weight = static_cast<float>(weight - taken);
            steps -= taken;
        }
        // Summed again because a fractional excess was rounded up: 60.5, 0.4 and 50 come to 110.9,
        // lose 11 and stand at 99.9. The line after this block then returns the missing 0.1 to
        // type 0.
        sum = 0.0;
        for (float weight : divisionWeights) sum += weight;
    }
    if (sum < 100.0 - kRounding) divisionWeights[0] = static_cast<float>(divisionWeights[0] + (100.0 - sum));
}

CLSList* CVQMilitaryPrefs::ToScript() {
    auto* list = new CLSList;
    WriteFields(list, kMilitaryFields, *this);
    // Types for which there is no keyword are left out, as no key could name them on reading.
    for (int type = 0; type < kPrefDivisionTypes; ++type)
        if (const char* key = DivisionTypeKeyword(type)) list->Add(Pair(key, new CLFloat(divisionWeights[type])));
    for (int type = 1; type < kPrefBrigadeTypes; ++type)
        if (const char* key = BrigadeTypeKeyword(type)) list->Add(Pair(key, new CLFloat(brigadeWeights[type])));
    list->Add(Pair("attachment_preferences", AttachmentsToScript()));
    return list;
}

// Only the weights that are not 0 are written, and only the slots and division types that hold
// one: a record starts with every weight at 0, so the block reads back the same, and a saved game
// does not carry thousands of zeros per country.
CLSList* CVQMilitaryPrefs::AttachmentsToScript() const {
    auto* divisions = new CLSList;
    for (int type = 0; type < kPrefDivisionTypes; ++type) {
        const char* divisionKey = DivisionTypeKeyword(type);
        if (!divisionKey) continue;
        auto* slots = new CLSList;
        for (int slot = 0; slot < kExtraSlots; ++slot) {
            auto* brigades = new CLSList;
            for (int brigade = 1; brigade < kPrefBrigadeTypes; ++brigade) {
                // Weights are kept as floats but written as whole numbers: 12.7 goes out as 12,
                // and 0.4 is cut to 0 and left out.
                const int weight = CutToInt(attachments[type][slot][brigade]);
                if (const char* key = BrigadeTypeKeyword(brigade); key && weight != 0)
                    brigades->Add(Pair(key, new CLInteger(weight)));
            }
            // A list that was not attached to a parent still belongs to this function, so an empty
            // one is deleted here. The same holds for the slots below.
            if (brigades->GetCount() > 0)
                slots->Add(Pair(kExtraKeys[slot], brigades));
            else
                delete brigades;
        }
        if (slots->GetCount() > 0)
            divisions->Add(Pair(divisionKey, slots));
        else
            delete slots;
    }
    return divisions;
}

// ---- Front.

void QAVFrontPrefs::Read(CScriptReader& reader) {
    while (reader.NextPair()) {
        // The second table is tried only if the first does not know the key. This works because
        // ReadField takes nothing from the reader when it returns false.
        if (ReadField(kFrontWeightFields, *this, reader) || ReadField(kFrontOddsFields, *this, reader)) continue;
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        const bool block = value.Is(kTokenOpenBrace);
        if (EqualNoCase(key, "province_priorities")) {
            if (block) ReadProvinceFloats(reader, province_priorities);
        } else if (EqualNoCase(key, "enemy_handicap") || EqualNoCase(key, "passivity")) {
            if (block) ReadCountryValues(reader, EqualNoCase(key, "passivity") ? passivity : enemy_handicap);
        } else if (EqualNoCase(key, "recklessness") || EqualNoCase(key, "distrib_vs_ai") ||
                   EqualNoCase(key, "distrib_vs_human")) {
            // These three keys take a plain value; a block is skipped and leaves the setting as it
            // was.
            if (block) {
                reader.SkipBlock();
                continue;
            }
            if (EqualNoCase(key, "recklessness")) {
                const int r = ParseScriptInt(value.GetText());
                // A number outside 0 to 3 is ignored and the earlier level stays.
                if (r >= 0 && r <= 3) recklessness = r;
            } else {
                (EqualNoCase(key, "distrib_vs_ai") ? distrib_vs_ai : distrib_vs_human) = DistributionOfWord(value.GetText());
            }
        } else {
            if (block) reader.SkipBlock();
            reader.Fail("unknown lhs in frontprefs");
        }
    }
}

CLSList* QAVFrontPrefs::ToScript() {
    auto* list = new CLSList;
    WriteFields(list, kFrontWeightFields, *this);
    list->Add(Pair("recklessness", new CLInteger(recklessness)));
    WriteFields(list, kFrontOddsFields, *this);
    // Both modes pass through DistributionWord, so even a mode outside the table is written as a
    // word that Read understands.
    list->Add(Pair("distrib_vs_ai", new CLIdentifier(DistributionWord(distrib_vs_ai))));
    list->Add(Pair("distrib_vs_human", new CLIdentifier(DistributionWord(distrib_vs_human))));
    list->Add(Pair("enemy_handicap", CountryValuesToScript(enemy_handicap)));
    list->Add(Pair("passivity", CountryValuesToScript(passivity)));
    list->Add(Pair("province_priorities", ProvinceFloatsToScript(province_priorities)));
    return list;
}

// ---- Construction.

void QAVConstructionPrefs::ClearProvinceLists() {
    // Goes by the list pointer, so fort_borders is not touched. It needs no clearing, because
    // ReadCountryList empties it with each new block.
    for (const SConstructionRow& row : kConstructionRows)
        if (row.list) (this->*row.list).clear();
}

void QAVConstructionPrefs::Read(CScriptReader& reader) {
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        const bool block = value.Is(kTokenOpenBrace);
        // Handled before the table, because its row has neither a value nor a list to store into.
        if (EqualNoCase(key, "fort_borders")) {
            if (block) ReadCountryList(reader, fort_borders);
            continue;
        }
        const SConstructionRow* found = nullptr;
        for (const SConstructionRow& row : kConstructionRows)
            if (EqualNoCase(key, row.key)) found = &row;
        if (found && found->list) {
            // With "{ 1 2 }" in one file and "{ 3 }" in the next the list is 1 2 3.
            // BeginFileChoice empties these lists before a new set of files.
            if (block) reader.ReadIntList(this->*found->list);  // appended: the files add up
            continue;
        }
        if (block) reader.SkipBlock();
        if (!found) {
            // Reached only for keys without a row, after a block value has been skipped; such a
            // block leaves max_factor as it was.
            if (EqualNoCase(key, "max_factor")) {
                if (!block) max_factor = ParseScriptFloat(value.GetText());
                continue;
            }
            reader.Fail("unknown lhs in construction prefs");
        }
        if (block) continue;
        // Tested by name before the member pointers are used, since the row of this key has a null
        // value pointer.
        if (EqualNoCase(key, "ic_at_war")) {
            ic_at_war = IsYesValue(value);
        } else if (found->kind == SConstructionRow::kMode) {
            // Anti-aircraft batteries are switched on only; another word leaves them as they were.
            const int mode = ModeOfWord(value.GetText());
            if (found->value == &CO::AA_batteries) {
                if (mode == kYes) AA_batteries = kYes;
            } else {
                this->*found->value = mode;
            }
        } else if (found->value) {
            // Covers both integer kinds. A number of 0 or less is stored for a kPositive row too;
            // it is ToScript that then leaves the key out.
            this->*found->value = ParseScriptInt(value.GetText());
        }
    }
}

CLSList* QAVConstructionPrefs::ToScript() {
    auto* list = new CLSList;
    list->Add(Pair("max_factor", new CLFloat(max_factor)));
    // The rows are written in table order. The two keys handled by name come first in the chain,
    // because their null pointers must not reach the later branches.
    for (const SConstructionRow& row : kConstructionRows) {
        if (EqualNoCase(row.key, "fort_borders")) {
            list->Add(Pair(row.key, CountryListToScript(fort_borders)));
        } else if (EqualNoCase(row.key, "ic_at_war")) {
            list->Add(Pair(row.key, YesNo(ic_at_war)));
        } else if (row.list) {
            list->Add(Pair(row.key, IntsToScript(this->*row.list)));
        } else if (row.kind == SConstructionRow::kMode) {
            // After this branch only integers remain. A reactor or rocket test province of 0 means
            // none and is left out, while the other integers are written even at 0.
            list->Add(Pair(row.key, new CLIdentifier(ModeWord(this->*row.value))));
        } else if (row.kind != SConstructionRow::kPositive || this->*row.value > 0) {
            list->Add(Pair(row.key, new CLInteger(this->*row.value)));
        }
    }
    return list;
}

// ---- Espionage.

void CVQSpyPrefsData::Read(CScriptReader& reader) {
    // Scalars come from the table. The country is read apart, since it is written as a tag and has
    // to be turned into an id.
    while (reader.NextPair()) {
        if (ReadField(kSpyDataFields, *this, reader)) continue;
        if (IsBlockValue(reader)) reader.SkipBlock();
        if (EqualNoCase(reader.GetKey().GetText(), "country"))
            country = CountryIdFromTag(reader.GetValue().GetText());
        else
            reader.Fail(kUnexpectedField);
    }
}

CLSList* CVQSpyPrefsData::ToScript() {
    auto* list = new CLSList;
    WriteFields(list, kSpyDataFields, *this);
    // A country without a tag is left out; the entry then reads back with no target.
    if (HasTag(country)) list->Add(Pair("country", new CLIdentifier(CountryTagFromId(country))));
    return list;
}

const CVQSpyPrefsData* CVQSpyPrefs::FindTargetData(int countryId) const {
    // A home entry answers for whichever country is asked about, and the targets are then not
    // searched. Without one the first target of that country counts, or null if there is none. The
    // pointer leads into this record and lasts until its entries change.
    if (home) return &*home;
    for (const CVQSpyPrefsData& entry : targets)
        if (entry.country == countryId) return &entry;
    return nullptr;
}

void CVQSpyPrefs::Read(CScriptReader& reader) {
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const bool block = IsBlockValue(reader);
        // Where an entry goes is known only after its block has been read, from its own
        // home_defence flag. There is room for one home entry, so a later one replaces it, while
        // targets add up until BeginFileChoice clears them.
        if (EqualNoCase(key, "spyprefsdata") && block) {
            CVQSpyPrefsData entry;
            entry.Read(reader);
            if (entry.home_defence)
                home = entry;
            else
                targets.push_back(entry);
            continue;
        }
        // What remains here are the two percentages, a scalar after spyprefsdata and foreign keys.
        // A block leaves a percentage unchanged, and the scalar is passed over without an error.
        if (block) reader.SkipBlock();
        if (EqualNoCase(key, "percentage_on_spies"))
            percentage_on_spies = block ? percentage_on_spies : ParseScriptFloat(reader.GetValue().GetText());
        else if (EqualNoCase(key, "percentage_foreign_mission"))
            percentage_foreign_mission = block ? percentage_foreign_mission : ParseScriptFloat(reader.GetValue().GetText());
        else if (!EqualNoCase(key, "spyprefsdata"))
            reader.Fail(kUnexpectedField);
    }
}

CLSList* CVQSpyPrefs::ToScript() {
    auto* list = new CLSList;
    list->Add(Pair("percentage_on_spies", new CLFloat(percentage_on_spies)));
    list->Add(Pair("percentage_foreign_mission", new CLFloat(percentage_foreign_mission)));
    // The home entry can stand after the targets, since Read tells it by its flag and not by its
    // place.
    for (CVQSpyPrefsData& entry : targets) list->Add(Pair("spyprefsdata", entry.ToScript()));
    if (home) list->Add(Pair("spyprefsdata", home->ToScript()));
    return list;
}

// ---- The record.

CVQPreferences::CVQPreferences() {
    // Upgrading is allowed until a file turns it off. UpgradeToScript relies on this start value
    // when it writes the switches that are off and no others.
    std::fill(std::begin(canUpgradeDivision), std::end(canUpgradeDivision), true);
    std::fill(std::begin(canUpgradeBrigade), std::end(canUpgradeBrigade), true);
}

void CVQPreferences::BeginFileChoice() {
    // Empties the lists that reading adds to: the construction provinces and the spy targets. It
    // has to run once before the files of a new choice and not between them, or the files would no
    // longer add up. The home entry is kept.
    construction.ClearProvinceLists();
    spyprefs.targets.clear();
}

int CVQPreferences::Read(CScriptReader& reader) {
    // Works from the simple to the nested: scalars, then the three tables of country lists, then
    // target, then the sub-blocks. Each step that recognises a key goes on to the next pair.
    while (reader.NextPair()) {
        if (ReadField(kTopFields, *this, reader)) continue;
        const char* key = reader.GetKey().GetText();
        const bool block = IsBlockValue(reader);
        const auto is = [key](const char* name) { return EqualNoCase(key, name); };
        // Needed because a continue inside the loops below would go on with the table rows and not
        // with the next pair.
        bool listKey = false;
        for (const SCountryValueKey& row : kCountryValueKeys)
            if (is(row.key)) {
                // Set even if the value is a scalar, so that a known list key with a plain value
                // is passed over and not reported as unknown.
                listKey = true;
                if (block) ReadCountryValues(reader, this->*row.list);
            }
        for (const SCountryListKey& row : kCountryListKeys)
            if (is(row.key)) {
                listKey = true;
                if (block) ReadCountryList(reader, this->*row.list);
            }
        for (const SCountryFloatKey& row : kCountryFloatKeys)
            if (is(row.key)) {
                listKey = true;
                if (block) ReadCountryFloats(reader, this->*row.list);
            }
        if (listKey) continue;
        if (is("target")) {
            if (block) ReadIdValues(reader, target, true);
            continue;
        }
        // The names in this list must match the chain of sub-blocks below. A part added to the
        // chain alone would be reported as unknown when a file gives it a scalar.
        if (!block) {
            // A block key with a scalar value is passed over; any other key is unknown.
            static constexpr const char* kSubBlockKeys[] = {"invasion", "bomber",  "upgrade",    "trade",
                                                         "tech_sharing", "admiral", "military", "construction",
                                                         "flags",    "technology", "garrison", "front",
                                                         "leader_ratio", "air_marshal", "spyprefs"};
            if (std::none_of(std::begin(kSubBlockKeys), std::end(kSubBlockKeys), is)) reader.Fail(kUnexpectedField);
            continue;
        }
        // The opening brace has been read at this point, and the part's reader goes on to the
        // closing one, so the next NextPair is back at this level.
        if (is("invasion"))
            invasion.Read(reader);
        else if (is("bomber"))
            ReadBomberBlock(reader);
        else if (is("upgrade"))
            ReadUpgradeSwitches(reader);
        else if (is("trade"))
            trade.Read(reader);
        else if (is("tech_sharing"))
            techSharing.Read(reader);
        else if (is("admiral"))
            admiral.Read(reader);
        else if (is("military"))
            military.Read(reader);
        else if (is("construction"))
            construction.Read(reader);
        else if (is("flags"))
            localFlags.Parse(reader);
        else if (is("technology"))
            ReadTechnology(reader);
        else if (is("garrison"))
            garrison.Read(reader);
        else if (is("front"))
            front.Read(reader);
        else if (is("leader_ratio"))
            ReadLeaderRatios(reader);
        else if (is("air_marshal"))
            airMarshal.Read(reader);
        else if (is("spyprefs"))
            spyprefs.Read(reader);
        else {
            reader.SkipBlock();
            reader.Fail(kUnexpectedField);
        }
    }
    // The result carries no information: each normal end gives 0, and errors go through the
    // reader.
    return 0;
}

// "upgrade" = { TYPE = yes/no ... }: a division type's keyword first, then a brigade type's;
// other keys are dropped.
void CVQPreferences::ReadUpgradeSwitches(CScriptReader& reader) {
    while (reader.NextPair()) {
        const CToken& value = reader.GetValue();
        if (value.Is(kTokenOpenBrace)) {
            reader.SkipBlock();
            continue;
        }
        const char* key = reader.GetKey().GetText();
        // A word that is a keyword in both tables switches the division type. A later file can
        // turn a type on again with yes, since the switch takes the value either way.
        if (const int division = DivisionTypeOfKey(key); division >= 0)
            canUpgradeDivision[division] = IsYesValue(value);
        else if (const int brigade = BrigadeTypeFromText(key); brigade >= 0 && brigade < kBrigadeTypes)
            canUpgradeBrigade[brigade] = IsYesValue(value);
    }
}

void CVQPreferences::ReadLeaderRatios(CScriptReader& reader) {
    while (reader.NextPair()) {
        if (reader.GetValue().Is(kTokenOpenBrace)) {
            reader.SkipBlock();
            continue;
        }
        // The two indices of the key table are those of leaderRatio. A name found nowhere in it is
        // dropped without an error, in contrast to unknown keys of the record itself.
        for (int kind = 0; kind < 3; ++kind)
            for (int rank = 0; rank < 3; ++rank)
                if (EqualNoCase(reader.GetKey().GetText(), kLeaderRatioKeys[kind][rank]))
                    leaderRatio[kind][rank] = ParseScriptFloat(reader.GetValue().GetText());
    }
}

void CVQPreferences::ReadTechnology(CScriptReader& reader) {
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        const bool block = value.Is(kTokenOpenBrace);
        const auto is = [key](const char* name) { return EqualNoCase(key, name); };
        bool known = false;
        // The position of the key is the weight's index. The weight is read as an integer and kept
        // as a float.
        for (int area = 0; area < kTechnologyAreas; ++area)
            if (is(kTechnologyAreaKeys[area])) {
                known = true;
                if (block)
                    reader.SkipBlock();
                else
                    techWeights[area] = static_cast<float>(ParseScriptInt(value.GetText()));
            }
        if (known) continue;
        // Both lists are emptied before the test for a block, so a scalar after either key clears
        // it.
        if (is("endgoal") || is("ignore")) {
            std::vector<CVQID>& list = is("endgoal") ? techEndGoals : techIgnore;
            list.clear();
            if (block) reader.ReadIdList(kTechnologyIdType, list);
        } else if (is("preference_complete") || is("value_dbed")) {
            if (block) ReadIdValues(reader, techPreferences, false);
        } else if (is("preference_tweak")) {
            // Changes single entries and keeps the rest: with 100 = 150 and 200 = 150 in the list,
            // a tweak of "{ 200 = 50 300 = 10 }" leaves 100 = 150, 200 = 50 and 300 = 10. It
            // therefore has to follow the list it adjusts, as the other two forms replace that
            // list.
            if (!block) continue;
            std::vector<QAVProvinceValue> tweaks;
            ReadIdValues(reader, tweaks, false);
            for (const QAVProvinceValue& tweak : tweaks) {
                auto it = std::find_if(techPreferences.begin(), techPreferences.end(),
                                       [&](const QAVProvinceValue& e) { return e.id == tweak.id; });
                if (it != techPreferences.end())
                    it->value = tweak.value;
                else
                    techPreferences.push_back(tweak);
            }
        } else if (is("preference")) {
            // A plain list has no values of its own, so "{ 100 200 }" gives both technologies
            // kPreferenceValue, here 150. Only the number of the identity is kept, since its type
            // is the same for the whole list.
            techPreferences.clear();
            std::vector<CVQID> ids;
            if (block) reader.ReadIdList(kTechnologyIdType, ids);
            for (const CVQID& id : ids) techPreferences.push_back({static_cast<int>(id.id), kPreferenceValue});
        } else {
            if (block) reader.SkipBlock();
            reader.Fail(kUnexpectedField);
        }
    }
}

CLSList* CVQPreferences::TechnologyToScript() const {
    auto* list = new CLSList;
    if (!techEndGoals.empty()) list->Add(Pair("endgoal", IdNumbers(techEndGoals)));
    // Whichever of the forms the preferences were read from, they are written as id and value
    // pairs, so tweaked values are not lost.
    if (!techPreferences.empty()) list->Add(Pair("preference_complete", IdValuesToScript(techPreferences)));
    if (!techIgnore.empty()) list->Add(Pair("ignore", IdNumbers(techIgnore)));
    // The area weights are written even at 0, in the order set by kTechnologyAreaWriteOrder.
    for (int area : kTechnologyAreaWriteOrder) list->Add(Pair(kTechnologyAreaKeys[area], new CLFloat(techWeights[area])));
    return list;
}

CLSList* CVQPreferences::LeaderRatioToScript() const {
    auto* list = new CLSList;
    for (int kind = 0; kind < 3; ++kind)
        for (int rank = 0; rank < 3; ++rank) list->Add(Pair(kLeaderRatioKeys[kind][rank], new CLFloat(leaderRatio[kind][rank])));
    return list;
}

// Only the switches that are off: the rest are the record's defaults.
CLSList* CVQPreferences::UpgradeToScript() const {
    // A type that is switched off but has no keyword is left out, as it could not be named. The
    // brigade loop starts at 0, like the reader of these switches.
    auto* list = new CLSList;
    for (int type = 0; type < kDivisionTypes; ++type)
        if (!canUpgradeDivision[type])
            if (const char* key = DivisionTypeKeyword(type)) list->Add(Pair(key, YesNo(false)));
    for (int type = 0; type < kBrigadeTypes; ++type)
        if (!canUpgradeBrigade[type])
            if (const char* key = BrigadeTypeKeyword(type)) list->Add(Pair(key, YesNo(false)));
    return list;
}

CLSList* CVQPreferences::WritePreferences() {
    auto* list = new CLSList;
    // Looks the row up by its key, so that scalars can be placed between the blocks in an order
    // that differs from the table. A key without a row adds nothing and raises no error, so the
    // names below must match the table.
    const auto field = [&](const char* key) {
        for (const SField<PR>& row : kTopFields)
            if (EqualNoCase(row.key, key)) list->Add(Pair(row.key, FieldNode(row, *this)));
    };
    field("switch");
    list->Add(Pair("flags", localFlags.BuildScript()));
    field("max_front_ratio");
    // Written even when empty, as are the exp_force_ratios, whereas the other country lists are
    // left out when they have no entries.
    list->Add(Pair("max_front_ratios", CountryFloatsToScript(max_front_ratios)));
    for (const char* key : {"max_garrison_prop", "min_garrison_prop", "evac_islands", "use_offensive_supply",
                            "neutrality", "war", "ferocity", "infrastructure", "reinforcement", "upgrading",
                            "desperation"})
        field(key);
    list->Add(Pair("spyprefs", spyprefs.ToScript()));
    for (const char* key : {"strat_redeploy_threshold", "max_redeploying", "max_fuel_offensive"}) field(key);
    for (const SCountryValueKey& row : kCountryValueKeys)
        if (!(this->*row.list).empty()) list->Add(Pair(row.key, CountryValuesToScript(this->*row.list)));
    if (!demand_claims.empty()) list->Add(Pair("demand_claims", CountryListToScript(demand_claims)));
    // A claim acceptance of 0 is left out.
    if (claimAcceptance != 0) field("claim_acceptance");
    if (!liberate.empty()) list->Add(Pair("liberate", CountryListToScript(liberate)));
    if (!target.empty()) list->Add(Pair("target", IdValuesToScript(target)));
    field("exp_force_ratio");
    list->Add(Pair("exp_force_ratios", CountryFloatsToScript(exp_force_ratios)));
    if (!no_exp_forces_to.empty()) list->Add(Pair("no_exp_forces_to", CountryListToScript(no_exp_forces_to)));
    // The parts follow regardless of their contents; which of their own fields to leave out is
    // decided in their ToScript.
    list->Add(Pair("admiral", admiral.ToScript()));
    list->Add(Pair("trade", trade.ToScript()));
    list->Add(Pair("tech_sharing", techSharing.ToScript()));
    list->Add(Pair("invasion", invasion.ToScript()));
    list->Add(Pair("air_marshal", airMarshal.ToScript()));
    list->Add(Pair("garrison", garrison.ToScript()));
    list->Add(Pair("military", military.ToScript()));
    list->Add(Pair("front", front.ToScript()));
    list->Add(Pair("construction", construction.ToScript()));
    list->Add(Pair("technology", TechnologyToScript()));
    list->Add(Pair("leader_ratio", LeaderRatioToScript()));
    // The switches a file turned off are kept too, so that a saved game reads them back.
    if (std::count(std::begin(canUpgradeDivision), std::end(canUpgradeDivision), false) +
            std::count(std::begin(canUpgradeBrigade), std::end(canUpgradeBrigade), false) >
        0)
        list->Add(Pair("upgrade", UpgradeToScript()));
    return list;
}
