// One line of text per effect command, in the player's language: the command type picks an
// "EE_" text and the line is that text formatted, through the checked formatter, with names and
// amounts from the command's working fields and the world. An object a line needs that does not
// exist gives no line (or the line with an empty name where that is the rule).
#include "scripted/EffectDescriptions.h"

#include "military/Leader.h"
#include "core/Text.h"
#include "core/Utilities.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/economy/Development.h"
#include "country/politics/DomesticPolicy.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "persistence/ScriptReader.h"
#include "rules/Global.h"
#include "rules/Personality.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "scripted/Command.h"
#include "scripted/GameEvent.h"
#include "shell/Player.h"
#include "world/Province.h"
#include "world/Weather.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using Name = std::optional<std::string>;

const char* T(const char* key) { return g_text.Lookup(key); }

// The key is "PROV" followed by the number, so province 12 looks up PROV12. An id outside the
// province table gives an empty string instead of an absent Name, so callers keep their line and
// leave the place blank.
std::string ProvinceNameOf(int id) {
    if (!g_provinces || id < 0 || id >= g_provinceCount) return {};
    return T(("PROV" + std::to_string(id)).c_str());
}

// An absent result tells the caller to drop the whole line. Use this where a line makes no sense
// without its country, and TagText where the line should stay.
Name CountryNameOf(int id) {
    if (!GetCountry(id)) return std::nullopt;
    return std::string(CountryNameFromId(id));
}

// Looks up the text under the country's tag. An id without a tag gives an empty string, so the
// lines that use this are still produced.
std::string TagText(int id) {
    const char* tag = CountryTagFromId(id);
    return tag ? T(tag) : "";
}

// A dynamic_cast of a null pointer gives null, so a missing leader and an object of another type
// end the same way, as an absent name. The other lookups by id below rely on this as well.
Name LeaderName(int id) {
    const auto* leader = dynamic_cast<const CVQLeader*>(LookupIdentity(CVQID(kIdTypeLeader, id)));
    if (!leader) return std::nullopt;
    return leader->m_name;
}

// Dynamic objects are found by type and id together, so the same id under another type is another
// object. MinisterName and TeamName fix the type at 9 and 10; the unit lines take it from the
// command.
Name DynamicName(uint16_t type, int id) {
    const auto* object = dynamic_cast<const CVQObj*>(LookupDynamicObject(CVQID(type, id)));
    if (!object) return std::nullopt;
    return std::string(object->GetName());
}

Name MinisterName(int id) { return DynamicName(9, id); }
Name TeamName(int id) { return DynamicName(10, id); }

Name EventName(int id) {
    const CVQGameEvent* event = FindGameEvent(id);
    if (!event) return std::nullopt;
    return event->name;
}

Name TechName(int id) {
    const auto* object = dynamic_cast<const CVQObj*>(LookupIdentity(CVQID(kIdTypeTechnology, id)));
    if (!object) return std::nullopt;
    return std::string(object->GetName());
}

// Turns an absent name into an empty one, for the lines that must appear even when the leader,
// minister, team or technology is not found.
std::string DescriptionOrEmpty(const Name& name) { return name.value_or(std::string()); }

// Only the plus is supplied here, because the formatted number brings its own minus. The small
// threshold keeps zero and rounding remains near it from getting a plus.
const char* Sign(float v) { return v > 0.00001f ? "+" : ""; }
const char* SignOf(double x) { return x > 0.0 ? "+" : ""; }
// Rounds to the nearest whole number with halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
// Trunc cuts towards zero instead, so 2.9 gives 2 and -2.9 gives -2. The two are not
// interchangeable: ids and many amounts go through Trunc.
int Int(float v) { return static_cast<int>(std::lround(v)); }
int Trunc(float v) { return static_cast<int>(v); }
std::string WhenText(const CVQCommand& c) { return T(c.when == 1 ? "EE_ON_UPGRADE" : "EE_NOW"); }

// The range must match the fourteen keys of WhichWordText. Outside it the reader gets a fixed
// English text instead of the empty string that WhichWordText would return.
std::string Category(int which) {
    return which >= 0 && which <= 13 ? WhichWordText(which) : std::string("Unknown Which Type");
}

const char* Str(const char* text) { return text ? text : ""; }

// A brigade command takes its name from the brigade types. Otherwise the category flag decides
// whether `which` is a category such as land, naval or air, or a single division type. Brigade is
// tested first and so wins if both flags are set.
std::string UnitType(const CVQCommand& c) {
    if (c.brigade) return Str(GetBrigadeTypeShortName(c.which));
    if (c.category) return Category(c.which);
    return Str(GetDivisionTypeShortName(c.which));
}

// Leaves the category flag out, for commands whose `which` is read as one brigade or division
// type.
std::string UnitTypeShort(const CVQCommand& c) {
    return c.brigade ? Str(GetBrigadeTypeShortName(c.which)) : Str(GetDivisionTypeShortName(c.which));
}

// The unit's two-part id is spread over the command: the type comes from `which` and the number
// from `value`, which is a float and is cut back to a whole number here.
Name DivisionName(int type, float id) {
    return DynamicName(static_cast<uint16_t>(type), static_cast<int>(id));
}

// A figure of model 0 of the command's brigade or division type; 0 without that model.
template <class Figure>
double ModelZero(const CVQCommand& c, Figure figure) {
    if (!g_global) return 0.0;
    const CDivisionTemplate* model = c.brigade ? g_global->GetBrigadeModel(c.which, 0) : g_global->GetDivisionModel(c.which, 0);
    return model ? figure(*model) : 0.0;
}

// The name comes from the human player's country, whichever country the command affects, and
// `value` is the model number. Without a player the name is empty.
std::string ModelName(const CVQCommand& c) {
    const CVQCountry* player = g_player ? GetCountry(g_player->GetIndex()) : nullptr;
    if (!player) return {};
    return c.brigade ? player->GetBrigadeModelName(c.which, Trunc(c.value))
                     : player->GetDivisionModelName(c.which, Trunc(c.value));
}

std::string MissionText(int which) {
    // The mission number is the index into this table, so the order is fixed and new entries
    // belong at the end. The 32 keys cover 0 to 31, the same range that case 274 tests before
    // calling this.
    static constexpr const char* kKeys[] = {
        "MISSION_NONE", "MISSION_ATTACK", "MISSION_REBASE", "MISSION_STRAT_REDEPLOY", "MISSION_SUPPORT_ATTACK",
        "MISSION_SUPPORT_DEFENSE", "MISSION_RESERVES", "MISSION_ANTI_PARTISAN_DUTY",
        "MISSION_ARTILLERY_BOMBARDMENT", "MISSION_AIR_SUPERIORITY", "MISSION_GROUND_ATTACK", "MISSION_INTERDICTION",
        "MISSION_STRATEGIC_BOMBARDMENT", "MISSION_INDUSTRIAL_BOMBARDMENT", "MISSION_LOGISTICAL_STRIKE",
        "MISSION_RUNWAY_CRATERING", "MISSION_INSTALLATION_STRIKE", "MISSION_NAVAL_STRIKE", "MISSION_PORT_STRIKE",
        "MISSION_CONVOY_AIR_RAIDING", "MISSION_AIR_SUPPLY", "MISSION_AIRBORNE_ASSAULT", "MISSION_NUKE",
        "MISSION_CONVOY_RAIDING", "MISSION_ASW", "MISSION_NAVAL_INTERDICTION", "MISSION_SHORE_BOMBARDMENT",
        "MISSION_AMPHIBOUS_ASSAULT", "MISSION_SEA_TRANSPORT", "MISSION_NAVAL_COMBAT_PATROL",
        "MISSION_NAVAL_PORT_STRIKE", "MISSION_NAVAL_AIRBASE_STRIKE"};
    return which >= 0 && which < static_cast<int>(std::size(kKeys)) ? T(kKeys[which]) : "";
}

// The slider's current value for the human player, appended to the domestic lines.
std::string DomesticCurrent(int slider) {
    const CVQCountry* player = g_player ? GetCountry(g_player->GetIndex()) : nullptr;
    // Zero is shown when there is no player, no country for the player or no policy, so the
    // appended text still has a number.
    const int current = player && player->policy ? player->policy->GetSlider(slider) : 0;
    return FormatText(T("EE_DOMESTIC_CURRENT"), current);
}

// The `name` among the first three top-level objects of a scenario file, read without touching
// the running game.
std::string ScenarioName(const std::string& file) {
    // An empty name, or one containing "..", is refused before anything is opened, so the joined
    // path has no step to a parent folder.
    if (file.empty() || file.find("..") != std::string::npos) return {};
    CScriptReader reader;
    if (!reader.Open(("scenarios\\" + file).c_str(), "r")) return {};
    for (int object = 0; object < 3; ++object) {
        // Anything but 1 means that no further assignment was read, and the search ends with an
        // empty name.
        if (reader.ReadAssignment() != 1) break;
        if (EqualNoCase(reader.GetKey().GetText(), "name")) return reader.GetValue().GetText();
        // Skipping the block makes it count as one object and keeps the search at the top level.
        // Otherwise the next reads would go through the block's contents, where a nested `name`
        // could be taken for the scenario's.
        if (reader.GetValue().Is(kTokenOpenBrace)) reader.SkipBlock();
    }
    return {};
}

// The type is tested in four stages: the types without effect or without text, the switch, the
// range 172 to 220 whose key is built from the command's keyword, and a fixed fallback. An empty
// result means no line. What `which`, `value`, `when` and `where` hold changes with the type, so
// read the case before reusing a field.
std::string Describe(const CVQCommand& c) {
    const int t = c.type;
    const int w = c.which;
    const float v = c.value;
    const int h = c.where;
    // The looked-up text is itself the format, so the arguments of a call must match in number,
    // order and kind what the language text under that key expects.
    auto key = [](const char* k, const auto&... args) { return FormatText(T(k), args...); };
    // Indexes the list by the distance from the first type, so the cases must be consecutive and
    // the list as long as they are. For type 36 with first 34 the index is 2, which gives
    // EE_FGNMIN. The result points to a string literal and so outlives the list.
    auto pick = [&](int first, std::initializer_list<const char*> keys) { return keys.begin()[t - first]; };

    if (t == -1 || t == 222 || t == 291 || t == 293 || t == 294 || t == 296) return T("EE_NO_EFFECT");
    // These two types produce no line at all, unlike the ones above, which say that nothing
    // happens.
    if (t == 28 || t == 32) return {};
    switch (t) {
        case 0: return key("EE_N_REVOLT", ProvinceNameOf(w));
        // A `which` below 1 is shown as 12, so a command that gives no usable number still prints
        // one.
        case 1: return key("EE_RRISK", Sign(v), Trunc(v), w < 1 ? 12 : w);
        case 2: case 3: {
            const Name n = CountryNameOf(w);
            return n ? key(t == 2 ? "EE_ALL" : "EE_INHERIT", *n) : "";
        }
        case 4: {
            float amount = v;
            // When `which` is a country, the value is a percentage of its manpower income from
            // provinces: 50 with an income of 40 shows +20. When it is not, the value is already
            // the amount.
            if (const CVQCountry* country = GetCountry(w)) amount = v / 100.0f * country->GetProvinceManpowerIncome();
            return key("EE_MANPOWER", amount > 0.001f ? "+" : "", Trunc(amount));
        }
        case 5: { const Name n = LeaderName(w); return n ? key("EE_WAKE_LEADER", *n) : ""; }
        case 6: return key("EE_TAG", TagText(w));
        case 7: return key("EE_RELATION", TagText(w), Sign(v), Trunc(v));
        case 8: return key("EE_SET_RELATION", TagText(w), Trunc(v));
        case 9: return key("EE_P_MAN", ProvinceNameOf(w), Sign(v), Trunc(v));
        case 10: return key("EE_P_MINE", ProvinceNameOf(w), Sign(v), Trunc(v));
        case 11: {
            const Name n = EventName(w);
            if (!n) return {};
            // The value is the delay. Anything below 1 is cut to 0 or less and selects the text
            // without a delay, so 0.5 reads as an immediate event.
            return Trunc(v) < 1 ? key("EE_TRIGGER", *n) : key("EE_TRIGGER_DELAY", *n, Trunc(v));
        }
        case 12: return key("EE_VP", Sign(v), Trunc(v));
        case 13: { const Name n = CountryNameOf(w); return n ? key("EE_CB", *n, static_cast<double>(v)) : ""; }
        case 14: return key("EE_CAPITAL", ProvinceNameOf(w));
        case 15: return key("EE_ADDCORE", ProvinceNameOf(w));
        case 16: return key("EE_REMCORE", ProvinceNameOf(w));
        // The province is in `value` and the country in `which`. A missing country drops the line,
        // while an unknown province leaves only a blank name.
        case 17: case 18: {
            const Name n = CountryNameOf(w);
            return n ? key("EE_SECEDE", ProvinceNameOf(Trunc(v)), *n) : "";
        }
        case 19: return key("EE_P_RR", ProvinceNameOf(w), Sign(v), Trunc(v));
        case 20: { const Name n = LeaderName(w); return n ? key("EE_SLEADER", *n) : ""; }
        // `where` is the receiving country. Both names must exist, since the line is about the
        // handover from one to the other; case 25 does the same for teams.
        case 21: {
            const Name n = LeaderName(w), to = CountryNameOf(h);
            return n && to ? key("EE_GLEADER", *n, *to) : "";
        }
        case 22: { const Name n = MinisterName(w); return n ? key("EE_SMINISTER", *n) : ""; }
        case 23: case 24: {
            const Name n = TeamName(w);
            return n ? key(t == 23 ? "EE_STEAM" : "EE_WTEAM", *n) : "";
        }
        case 25: {
            const Name n = TeamName(w), to = CountryNameOf(h);
            return n && to ? key("EE_GTEAM", *n, *to) : "";
        }
        case 26: { const Name n = EventName(w); return n ? key("EE_SLEEP", *n) : ""; }
        case 27: return key("EE_WAR", TagText(w));
        case 29: return key("EE_INDY", TagText(w));
        case 30: return key("EE_PROTECT", TagText(w));
        // This opens and reads the scenario file each time the line is built, and the title is
        // empty if the file cannot be read.
        case 31: return key("EE_CHANGE_CAMPAIGN", ScenarioName(c.text));
        case 33: return T("EE_ENDGAME");
        // One line per ministerial office, all naming the minister in `which`. The fourteen keys
        // stand in the order of the types 34 to 47.
        case 34: case 35: case 36: case 37: case 38: case 39: case 40: case 41: case 42: case 43: case 44:
        case 45: case 46: case 47: {
            const Name n = MinisterName(w);
            return n ? key(pick(34, {"EE_HOS", "EE_HOG", "EE_FGNMIN", "EE_ARMMIN", "EE_SECMIN", "EE_INTMIN",
                                     "EE_STAFF", "EE_CARMY", "EE_CNAVY", "EE_CAIR", "EE_MINISTER", "EE_NAID",
                                     "EE_SOPU", "EE_NACU"}),
                           *n)
                     : "";
        }
        // Here `value` is the country and the idea is found by the name in `text`. If either
        // lookup fails there is no line, which also protects the use of idea->position and
        // idea->nameKey.
        case 48: {
            const CMinisterPersonality* idea = FindPersonalityByName(g_ideas, c.text.c_str());
            const Name n = CountryNameOf(Trunc(v));
            return idea && n ? key("EE_CHANGE_IDEA_EVENT", *n, Str(NationalIdeaName(idea->position)),
                                   T(idea->nameKey.c_str()))
                             : "";
        }
        case 49: return key("EE_ACCESS_ALLIANCE", c.text);
        case 50: return key("EE_BELLIGERENCE", TagText(w), Sign(v), static_cast<double>(v));
        case 51: return key("EE_PURGE", w, Int(v));
        case 52: return key("EE_DISSENT", Int(v));
        case 53: return T("EE_REGIME_FALLS");
        // Unlike cases 5 and 20, the leader lines from here on stay when the leader is not found
        // and show an empty name.
        case 54: case 288: return key("EE_SET_LEADER_XP", DescriptionOrEmpty(LeaderName(w)), Trunc(v));
        // The sign goes into the choice of text and the number is printed without it: -2 takes the
        // remove text with a 2. Case 60 treats team skill the same way.
        case 55: return key(Int(v) < 0 ? "EE_LEADER_REMOVE_SKILL" : "EE_LEADER_ADD_SKILL", DescriptionOrEmpty(LeaderName(w)),
                            std::abs(Int(v)));
        case 56: case 57:
            return key(t == 56 ? "EE_LEADER_TRAIT" : "EE_LEADER_LOST_TRAIT", DescriptionOrEmpty(LeaderName(w)), GetTraitName(Int(v)));
        case 58: return key("EE_TEAM_PICTURE", DescriptionOrEmpty(TeamName(Trunc(v))), Int(v));
        case 59: return key("EE_TEAM_SKILL", DescriptionOrEmpty(TeamName(w)), Int(v));
        case 60: return key(Int(v) < 0 ? "EE_TEAM_REMOVE_SKILL" : "EE_TEAM_ADD_SKILL", DescriptionOrEmpty(TeamName(w)),
                            std::abs(Int(v)));
        case 61: case 62:
            return key(t == 61 ? "EE_TEAM_RESEARCH_TYPE" : "EE_TEAM_LOST_RESEARCH_TYPE", DescriptionOrEmpty(TeamName(w)),
                       Str(ResearchTypeText(Int(v))));
        case 63: return T("EE_MINISTER_SKILL");
        case 65: return T("EE_CIVIL_WAR");
        // The technology is in `value` and the country in `which`, the other way round from case
        // 68, where `which` is the technology.
        case 67: return key("EE_STEAL_TECH", DescriptionOrEmpty(TechName(Int(v))), TagText(w));
        case 68: { const Name n = TechName(w); return n ? key("EE_GAIN_TECH", *n) : ""; }
        case 69: return T("EE_RESEARCH_SABOTAGED");
        case 70: return key("EE_DETECT_UNITS", Int(v), TagText(w));
        case 71: { const Name n = LeaderName(w); return n ? key("EE_LEADER_LOY", *n) : ""; }
        case 72: { const Name n = MinisterName(w); return n ? key("EE_MINISTER_LOY", *n) : ""; }
        case 73: return key("EE_SET_LEADER_LOY", DescriptionOrEmpty(LeaderName(w)), Int(v));
        case 74: return key("EE_SET_MINISTER_LOY", DescriptionOrEmpty(MinisterName(w)), Int(v));
        case 80: {
            // `when` is used as a bit mask here, not as a time. A value of 5 has bits 1 and 4 set
            // and lists oil and energy, in the order of this table.
            static constexpr std::pair<int, const char*> kGoods[] = {{1, "RESOURCE_OIL"}, {2, "RESOURCE_METAL"},
                                                                     {4, "RESOURCE_ENERGY"},
                                                                     {8, "RESOURCE_RARE_MATERIALS"},
                                                                     {16, "RESOURCE_SUPPLY"}};
            std::string goods;
            for (const auto& [bit, k] : kGoods)
                if (c.when & bit) goods += std::string(T(k)) + ", ";
            // Without goods there is no separator to take off.
            if (goods.size() >= 2) goods.resize(goods.size() - 2);
            return key("EE_N_CONVOY", goods, ProvinceNameOf(w), ProvinceNameOf(Trunc(v)));
        }
        case 81: case 82: case 83: case 84: case 85: case 86:
            return key(pick(81, {"EE_SUPPLY_POOL", "EE_OIL_POOL", "EE_ENERGY_POOL", "EE_CONVOY_POOL", "EE_METAL_POOL",
                                 "EE_RARE_MATERIALS_POOL"}),
                       Int(v));
        case 87: return key("EE_KEYPOINTS", ProvinceNameOf(w), Int(v));
        // Ten consecutive types share this line. The amount is passed as a double and keeps its
        // fraction, whereas the pool lines above round theirs to whole numbers.
        case 88: case 89: case 90: case 91: case 92: case 93: case 94: case 95: case 96: case 97:
            return key(pick(88, {"EE_FREE_TRANSPORT", "EE_FREE_ESCORT", "EE_FREE_SUPPLIES", "EE_FREE_IC",
                                 "EE_FREE_MP", "EE_FREE_OIL", "EE_FREE_ENERGY", "EE_FREE_MONEY", "EE_FREE_METAL",
                                 "EE_FREE_RAREMAT"}),
                       static_cast<double>(v));
        case 98: return key("EE_CHANGE_PARTISAN", ProvinceNameOf(w), Trunc(v));
        case 99: return key("EE_SET_PARTISAN", ProvinceNameOf(w), Trunc(v));
        case 100: return key("EE_MONEY", static_cast<double>(v));
        case 101: return key("EE_PEACE", TagText(w));
        case 102: return key("EE_PEACE_ALL", TagText(w));
        // whichToken tells whether a country was given in the command. If it is 0, the text with
        // no country argument is used.
        case 103: return c.whichToken != 0 ? key("EE_WAR_ENTRY", TagText(w), Int(v)) : key("EE_WAR_ENTRY_US", Int(v));
        case 104: return key("EE_ACCESS", TagText(w));
        case 105: return key("EE_MAKE_PUPPET", TagText(w));
        case 106: return key("EE_COUP_NATION", TagText(w));
        case 107: case 108: {
            const bool allegiance = t == 107;
            // A positive `when` is a percentage of a whole branch rather than one unit.
            // parsedWhich then names the branch with -1 for land, -2 for navy and -3 for air, and
            // other values give no line.
            if (c.when > 0) {
                if (c.parsedWhich > -1 || c.parsedWhich < -3) return {};
                static constexpr const char* kSwitch[] = {"EE_SWITCH_ALLEGIANCE_LAND_PERC",
                                                          "EE_SWITCH_ALLEGIANCE_NAVY_PERC",
                                                          "EE_SWITCH_ALLEGIANCE_AIR_PERC"};
                static constexpr const char* kDelete[] = {"EE_DELETE_UNIT_LAND_PERC", "EE_DELETE_UNIT_NAVY_PERC",
                                                          "EE_DELETE_UNIT_AIR_PERC"};
                // Turns the negative branch number into a table index: -1 gives 0, -2 gives 1 and
                // -3 gives 2. The range test above keeps it within the three keys.
                const int i = -c.parsedWhich - 1;
                return allegiance ? key(kSwitch[i], c.when, TagText(h)) : key(kDelete[i], c.when);
            }
            // The text "-1" stands in for the unit unless a real one is found. The lookup runs for
            // a parsedWhich of 0 or more and, for a change of allegiance only, also below -1; a
            // parsedWhich of exactly -1 keeps the "-1".
            std::string unit = "-1";
            if (c.parsedWhich >= 0 || (allegiance && c.parsedWhich < -1))
                if (const Name n = DynamicName(static_cast<uint16_t>(w), Trunc(v))) unit = *n;
            return allegiance ? key("EE_SWITCH_ALLEGIANCE", unit, TagText(h)) : key("EE_DELETE_UNIT", unit);
        }
        // From here on, many unit lines use a pattern fixed in the code, and only the words come
        // from the language texts. The order of unit, property, amount and time is therefore the
        // same in each language.
        case 109: case 110: case 111: case 112: case 113: case 114: case 115:
            return FormatText("%s: %s %s%d %s", UnitType(c),
                              T(pick(109, {"EE_SOFT_ATTACK", "EE_HARD_ATTACK", "EE_AIR_ATTACK", "EE_SUB_ATTACK",
                                           "EE_CONVOY_ATTACK", "EE_NAVAL_ATTACK", "EE_STRATEGIC_ATTACK"})),
                              Sign(v), Int(v), WhenText(c));
        case 116: return FormatText("%s: %s %s%d %s", UnitType(c), T("EE_GROUND_DEFENSE"), Sign(v), Int(v), WhenText(c));
        // The + flag in the pattern prints the sign itself, so Sign(v) is left out; adding it
        // would give two plus signs. The same holds for the other patterns with %+.
        case 120: return FormatText("%s: %s %+6.2f %% %s", UnitType(c), T("EE_MORALE"), static_cast<double>(v), WhenText(c));
        case 121: case 122:
            return FormatText("%s: %s %s%d %s", UnitType(c), T(t == 121 ? "EE_AIR_DEFENSE" : "EE_NAVAL_DEFENSE"),
                              Sign(v), Int(v), WhenText(c));
        case 123: {
            // A non-zero `where` makes the value a percentage of the cost of model 0. With a cost
            // of 8 and a value of 25 the line shows +2.00. Without that model the amount is 0;
            // with `where` at 0 the value is the cost itself.
            const double amount = h != 0 ? ModelZero(c, [](const CDivisionTemplate& m) { return static_cast<double>(m.cost); }) * v / 100.0
                                         : static_cast<double>(v);
            return FormatText("%s: %s %+.2f %s %s", UnitType(c), T("EE_BUILD_COST"), amount, T("T_IC"), WhenText(c));
        }
        case 124: {
            // Works like the build cost, but the days are rounded after the percentage is taken:
            // 15 percent of 90 is 13.5 and shows as 14. Rounding the value first would lose small
            // changes.
            const double amount = h != 0 ? ModelZero(c, [](const CDivisionTemplate& m) { return static_cast<double>(m.buildTime); }) * v / 100.0
                                         : static_cast<double>(v);
            return FormatText("%s: %s %s%d %s %s", UnitType(c), T("EE_BUILD_TIME"), Sign(v),
                              static_cast<int>(std::lround(amount)), T("T_DAYS"), WhenText(c));
        }
        case 125: return FormatText("%s: %s %+6.2f %s", UnitType(c), T("EE_REQ_MANPOWER"), static_cast<double>(v), WhenText(c));
        case 126: return FormatText("%s: %s %+6.1f %s", UnitType(c), T("EE_SPEED"), static_cast<double>(v), WhenText(c));
        case 127: return FormatText("%s: %s %+6.2f %% %s", UnitType(c), T("EE_MAX_ORG"), static_cast<double>(v), WhenText(c));
        case 128: case 131: case 132: case 136: case 137: case 142: {
            const char* k = t == 128   ? "EE_WEIGHT"
                            : t == 131 ? "EE_RANGE"
                            : t == 132 ? "EE_VISIBILITY"
                            : t == 136 ? "EE_AIRCRAFT_CAPACITY"
                            : t == 137 ? "EE_TRANSPORT_CAPACITY"
                                       : "EE_ARTILLERY_BOMBARDMENT";
            return FormatText("%s: %s %s%d %s", UnitType(c), T(k), Sign(v), Int(v), WhenText(c));
        }
        case 129: case 130:
            return FormatText("%s: %s %+6.2f %s", UnitType(c),
                              T(t == 129 ? "EE_SUPPLY_CONSUMPTION" : "EE_FUEL_CONSUMPTION"), static_cast<double>(v),
                              WhenText(c));
        // These amounts keep up to five significant digits through FormatG5, which leaves a point
        // after whole numbers, so a value of 2 reads "+2." here.
        case 133: case 134: case 135:
            return FormatText("%s: %s %s%s %s", UnitType(c),
                              T(pick(133, {"EE_AIR_DETECTION", "EE_SUB_DETECTION", "EE_SURFACE_DETECTION"})), Sign(v),
                              FormatG5(v), WhenText(c));
        // The brigade flag is not consulted for the speed cap lines: `which` is a category or a
        // division type.
        case 138: case 139: case 140: case 141: {
            const std::string type = c.category ? Category(w) : Str(GetDivisionTypeShortName(w));
            return FormatText("%s: %s %s%s %s", type,
                              T(pick(138, {"EE_SPEED_CAP_ART", "EE_SPEED_CAP_ENG", "EE_SPEED_CAP_AA",
                                           "EE_SPEED_CAP_AT"})),
                              Sign(v), FormatG5(v), WhenText(c));
        }
        // `which` gives the unit type and `value` the model number, so the line shows the type
        // followed by the model's name as the player's country has it.
        case 143: return FormatText("%s %s: %s", UnitTypeShort(c), T("EE_NEW_MODEL"), ModelName(c));
        case 144: case 145:
            return FormatText("%s: %s", T(t == 144 ? "EE_ACTIVATE_UNIT_TYPE" : "EE_DEACTIVATE_UNIT_TYPE"), UnitTypeShort(c));
        case 146: return T("EE_ALLOW_DIG_IN");
        case 147: return key("EE_ALLOW_BUILDING", Str(BuildingTypeName(w)));
        case 148: case 149:
            return key(t == 148 ? "EE_BUILDING_EFF_MOD" : "EE_BUILDING_PROD_MOD", Str(BuildingTypeName(w)),
                       static_cast<double>(v));
        case 150: return key("EE_CONVOY_PROD_MOD", Str(ConvoyKindName(w)), static_cast<double>(v));
        case 151: return FormatText("%s %+.1f\\%%", T("TOVV_MANPOWER"), static_cast<double>(v));
        case 152: return key("EE_NUCLEAR_CARRIER_NEW", Str(GetDivisionTypeName(w)));
        case 153: return T("EE_MISSILE_CARRIER");
        case 154: return FormatText("%s %d", T("EE_MAX_REACTOR_SIZE"), Int(v));
        case 155: return FormatText("%s%.0f\\%%", T("EE_NUKE_DAMAGE"), static_cast<double>(v));
        case 156: return T("EE_ABOMB_ALLOWED");
        case 157: return FormatText("%s %d", T("EE_MINISUB_BONUS"), Int(v));
        case 158: case 159: case 160:
            return FormatText("%s %s %s%d\\%%", T(pick(158, {"EE_SURPRISE", "EE_INTELLIGENCE", "EE_ARMY_DETECTION"})),
                              Category(w), Sign(v), Int(v));
        case 161: return FormatText("%s %s%d", T("EE_AA_BATTERIES"), Sign(v), Int(v));
        case 162: return FormatText("%s %s: %s", T("EE_INDUSTRIAL_MULTIPLIER"), Category(w), FormatG5(v));
        case 163: return FormatText("%s %s: %s%d\\%%", T("EE_INDUSTRIAL_MODIFIER"), Category(w), Sign(v), Int(v));
        case 164: case 165:
            return FormatText("%s: %s%d\\%%", T(t == 164 ? "EE_LAND_FORT_EFF" : "EE_COAST_FORT_EFF"), Sign(v), Int(v));
        // The value is a fraction in this command and has to be multiplied: 0.25 shows +25. The
        // neighbouring efficiency lines print theirs without scaling, so do not merge them.
        case 166: return FormatText("%s: %+.0f\\%%", T("EE_CONVOY_DEF_EFF"), static_cast<double>(v * 100.0f));
        case 167: return FormatText("%s: %+.1f\\%%", T("EE_GROUND_DEF_EFF"), static_cast<double>(v));
        case 168: return key("EE_HQ_SUPPLY_EFF", Sign(v), static_cast<double>(v));
        case 169: return key("EE_HQ_COMBAT_EVENT_CHANCE", static_cast<double>(v));
        case 170: return FormatText("%s: %d", T("EE_CARRIER_LEVEL"), Int(v));
        case 171: return T("EE_NUKE_PROD");
        case 221: return FormatText("%s:\n %s", T("EE_DEACTIVATE_TECH"), DescriptionOrEmpty(TechName(w)));
        case 223: return key("EE_BUILD_DIVISION", Str(GetDivisionTypeName(w)));
        case 224: return key("EE_BUILD_IMPROVEMENT", Str(BuildingTypeName(w)), ProvinceNameOf(h), Sign(v), Trunc(v));
        case 225: return key("EE_ADD_DIVISION", Str(GetDivisionTypeName(Trunc(v))));
        case 226: return key("EE_ADD_CORPS", c.text, ProvinceNameOf(h));
        case 227: case 230: {
            const Name n = DivisionName(w, v);
            // `where` holds the amount with the opposite sign to the one shown. A `where` of 30
            // prints -30, and -30 prints +30, with SignOf adding the plus for the negated figure.
            return n ? key(t == 227 ? "EE_DAMAGE_DIVISION" : "EE_DISORG_DIVISION", *n, SignOf(-h), -h) : "";
        }
        case 228: { const Name n = DivisionName(w, v); return n ? key("EE_REMOVE_DIVISION", *n) : ""; }
        case 229: {
            const Name n = DivisionName(w, v);
            return n ? key("EE_ACTIVATE_DIVISION", *n, ProvinceNameOf(h)) : "";
        }
        case 231: case 232: case 233: case 234: case 235: case 236: case 237:
            return key(pick(231, {"EE_COUNTERATTACK", "EE_ASSAULT", "EE_ENCIRCLEMENT", "EE_AMBUSH", "EE_DELAY",
                                  "EE_TACTICAL_WITHDRAWAL", "EE_BREAKTHROUGH"}),
                       Sign(v), static_cast<double>(v));
        case 238: return key("EE_ENABLE_TASK", MissionText(w));
        // The sign of the value picks the end of the slider that is named: 0 and above take the
        // left name and below 0 the right one, with the amount printed unsigned. A value of -2
        // reads as 2 towards the right. The player's current setting follows.
        case 239: case 241:
            return key("EE_DOMESTIC", std::abs(Int(v)), Str(v >= 0.0f ? PolicySliderLeftName(w) : PolicySliderRightName(w))) +
                   DomesticCurrent(w);
        // Setting a slider gives a position instead of a move, so the left name is used whatever
        // the sign and the value is printed as it is.
        case 240: return key("EE_SET_DOMESTIC", Str(PolicySliderLeftName(w)), Int(v)) + DomesticCurrent(w);
        case 242: { const Name n = TechName(w); return n ? key("EE_START_RESEARCH", *n) : ""; }
        case 243: { const Name n = TechName(w); return n ? key("EE_PRIO_RESEARCH", *n) : ""; }
        case 244: return T("EE_LEAVE_ALLIANCE");
        case 245: return T("EE_END_PUPPET");
        case 246: return key("EE_END_MASTERY", TagText(w));
        case 247: return key("EE_END_ACCESS", TagText(w));
        // Six lines about a pair of countries share the lookup. Both must exist, and the one in
        // `which` comes first in the text.
        case 248: case 249: case 254: case 255: case 256: case 257: {
            const Name a = CountryNameOf(w), b = CountryNameOf(h);
            if (!a || !b) return {};
            const char* k = t == 248   ? "EE_GUARANTEE"
                            : t == 249 ? "EE_END_GUARANTEE"
                            : t == 254 ? "EE_NON_AGGRESSION"
                            : t == 255 ? "EE_END_NON_AGGRESSION"
                            : t == 256 ? "EE_END_TRADES"
                                       : "EE_TRADE";
            return key(k, *a, *b);
        }
        case 250: return T("EE_ALLOW_CONVOY_ESCORTS");
        case 251: case 252: {
            const Name n = CountryNameOf(w);
            return n ? key(t == 251 ? "EE_TRANSPORT_POOL" : "EE_ESCORT_POOL", *n, Trunc(v)) : "";
        }
        case 253: return key("EE_PEACETIME_IC_MOD", Sign(v), static_cast<double>(v));
        // As with the skill lines, the sign selects the text and the amount is printed without it,
        // here with its fraction kept.
        case 258:
            return key(v < 0.0f ? "EE_TRADE_RESOURCE_NEG" : "EE_TRADE_RESOURCE_POS", std::fabs(static_cast<double>(v)),
                       ResourceWordText(w));
        case 259: return key("EE_RESOURCE", ResourceWordText(w), Sign(v), static_cast<double>(v));
        case 260: return key("EE_EXTRA_TC", Sign(v), Int(v));
        case 261: case 262: case 263: case 264: case 266: case 267: case 269: {
            const char* k = t == 261   ? "EE_TC_MOD"
                            : t == 262 ? "EE_TC_OCCUPIED_MOD"
                            : t == 263 ? "EE_ATTRITION_MOD"
                            : t == 264 ? "EE_TRICKLEBACK_MOD"
                            : t == 266 ? "EE_SUPPLY_DIST_MOD"
                            : t == 267 ? "EE_REPAIR_MOD"
                                       : "EE_RESEARCH_MOD";
            return key(k, Sign(v), static_cast<double>(v));
        }
        case 265: return key("EE_MAX_AMPHIB_MOD", static_cast<double>(v));
        case 268: return key("EE_SCRAP_MODEL", UnitTypeShort(c), ModelName(c));
        case 270: { const Name n = TechName(w); return n ? key("EE_INFO_MAY_CAUSE", *n) : ""; }
        case 271: return T("EE_ALLOW_GAS_ATTACK");
        case 272: return T("EE_ALLOW_GAS_PROTECTION");
        case 273: { const Name n = TechName(w); return n ? key("EE_ACTIVATE_TECH", *n) : ""; }
        // The value is a fraction shown as a percentage, so 0.1 becomes 10. A mission number
        // outside 0 to 31 leaves the name empty but keeps the line.
        case 274: return key("EE_TASK_EFFICIENCY", w >= 0 && w <= 31 ? MissionText(w) : std::string(),
                              static_cast<double>(v * 100.0f));
        case 275: return key("EE_RADAR_EFF", static_cast<double>(v));
        // The place is a province if `which` is positive, the reactor text if parsedWhich is -4,
        // and blank otherwise. The resource is in `where` for this command, unlike cases 258 and
        // 259, which keep it in `which`.
        case 276: {
            const std::string where = w > 0 ? ProvinceNameOf(w)
                                      : c.parsedWhich == -4 ? std::string(T("QAVPP_NUCLEAR_REACTOR"))
                                                            : std::string();
            return key("EE_ADD_PROV_RESOURCE", ResourceWordText(h), where, static_cast<double>(v));
        }
        case 277: case 278:
            return key(t == 277 ? "EE_MAX_POSITIONING" : "EE_MIN_POSITIONING", Str(GetDivisionTypeShortName(w)),
                       static_cast<double>(v * 100.0f));
        // Weather is in `when` and the province in `where`. Case 282 prints the same text as this
        // one but takes the province from `which` and the weather from `value`.
        case 279: return key("EE_NEW_PATTERN", GetWeatherText(c.when), ProvinceNameOf(h));
        case 280: return key("EE_PATTERN_CHANGE", ProvinceNameOf(h), GetWeatherText(c.when));
        // The pattern is a dynamic object found by type and id. It is described by its centre
        // province and the weather now in that province, so the line can change as the world does.
        // Without the pattern there is no line.
        case 281: {
            const auto* pattern = dynamic_cast<const CWeatherPattern*>(
                LookupDynamicObject(CVQID(static_cast<uint16_t>(w), Trunc(v))));
            if (!pattern) return {};
            const int centre = pattern->centre;
            // The centre is checked against the province table before it is used as an index; -1
            // goes to GetWeatherText when it does not fit.
            const int weather = g_provinces && centre >= 0 && centre < g_provinceCount ? g_provinces[centre].weather : -1;
            return key("EE_END_PATTERN", GetWeatherText(weather), ProvinceNameOf(centre));
        }
        case 282: return key("EE_PATTERN_CHANGE", ProvinceNameOf(w), GetWeatherText(Trunc(v)));
        case 283: case 284: {
            const Name n = DivisionName(w, v);
            return n ? key(t == 283 ? "EE_LOCK_DIVISION" : "EE_UNLOCK_DIVISION", *n) : "";
        }
        case 285: case 286:
            return key(t == 285 ? "EE_CHANGE_UNIT_XP" : "EE_SET_UNIT_XP", c.text, static_cast<double>(v));
        case 287: return key("EE_CHANGE_LEADER_XP", DescriptionOrEmpty(LeaderName(w)), Trunc(v));
        case 289: case 290: return key(t == 289 ? "EE_CHANGE_RETOOL_TIME" : "EE_SET_RETOOL_TIME", Trunc(v));
        case 297: case 298:
            return key(t == 297 ? "EE_GRANT_MILITARY_CONTROL" : "EE_END_MILITARY_CONTROL", TagText(w));
        default: break;
    }
    // These types have no case above, so the switch falls through to here. Their text key is "EE_"
    // plus the command's keyword in capitals, so a new keyword in this range needs a language text
    // of that name.
    if (t >= 172 && t <= 220) {
        const char* word = CommandTypeKeyword(t);
        std::string k = "EE_";
        // The cast to unsigned char is required because toupper is undefined for negative values,
        // which a plain char can hold. A null keyword is read as an empty one and leaves the key
        // at "EE_".
        for (const char* p = word ? word : ""; *p; ++p) k += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        return FormatText("%s: %s %s%d\\%%", Str(GetDivisionTypeShortName(w)), T(k.c_str()), Sign(v), Int(v));
    }
    // Reached by types that have neither a case nor a place in the range above, such as 64 or 66.
    // The text is fixed English and does not go through the language table.
    return "A Not-yet described Event Command";
}

}  // namespace

// Writes five significant digits with a point in the mantissa even for whole numbers, and with a
// three-digit exponent. So 2.5 stays "2.5", 2 becomes "2.", and 1234567 becomes "1.2346e+006".
std::string FormatG5(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.5g", x);
    std::string text = buffer;
    // The text is split at the exponent first, because the point has to go at the end of the
    // mantissa: 100000 is printed as "1e+05" and must become "1.e+005", not have a point added
    // after the exponent.
    const size_t e = text.find('e');
    std::string mantissa = e == std::string::npos ? text : text.substr(0, e);
    if (mantissa.find('.') == std::string::npos) mantissa += '.';
    if (e == std::string::npos) return mantissa;
    // The exponent in three digits, as the original run-time library writes it.
    const int exponent = std::atoi(text.c_str() + e + 1);
    // The sign is written separately and the number made positive, so that the zero padding to
    // three places applies to the digits alone. The buffer can be reused because its first content
    // was copied into text.
    std::snprintf(buffer, sizeof buffer, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return mantissa + buffer;
}

// The index is the number scripts use for a category, so the order of the keys must not change.
// Category repeats the upper limit of 13 and has to be adjusted together with this table. An index
// outside the table gives an empty string.
std::string WhichWordText(int index) {
    static constexpr const char* kKeys[] = {"WHICH_TYPE_LAND", "WHICH_TYPE_NAVAL", "WHICH_TYPE_AIR", "EE_US",
                                            "EE_THEM", "EE_ENERGY_TO_OIL", "EE_OIL_TO_RARE_MATERIALS", "EE_TOTAL",
                                            "EE_SUPPLIES", "EE_GEARING_LIMIT", "EE_GEARING_EFF", "ALIGN_F",
                                            "ALIGN_C", "ALIGN_D"};
    return index >= 0 && index < static_cast<int>(std::size(kKeys)) ? T(kKeys[index]) : "";
}

// This order is not that of the convoy bits in case 80: here 1 is energy and 2 is metal, while in
// the mask metal is the lower bit and energy the higher. Do not derive one numbering from the
// other.
std::string ResourceWordText(int index) {
    static constexpr const char* kKeys[] = {"RESOURCE_OIL",   "RESOURCE_ENERGY", "RESOURCE_METAL",
                                            "RESOURCE_RARE_MATERIALS", "RESOURCE_MONEY", "RESOURCE_SUPPLY"};
    return index >= 0 && index < static_cast<int>(std::size(kKeys)) ? T(kKeys[index]) : "";
}

// The only way into Describe from outside. It limits the finished line to kDescriptionCapacity
// chars, and a longer one is simply cut off there, even in the middle of a word. An empty line is
// passed on and means there is nothing to show.
std::string DescribeCommand(const CVQCommand& command) {
    std::string line = Describe(command);
    if (line.size() > kDescriptionCapacity) line.resize(kDescriptionCapacity);
    return line;
}
