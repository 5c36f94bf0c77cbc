// The AI preference record: its file blocks read, written and read again, the conversions of the
// value forms, the normalisation of the build weights and the reports of bad keys.
#include "ai/Preferences.h"

#include "core/Diagnostics.h"
#include "core/Keywords.h"
#include "country/CountryTagTable.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"
#include "platform/DataPath.h"
#include "world/Areas.h"
#include "world/Province.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

// A type of its own, so the catch clauses pick out the reader's reports and let other runtime
// errors through as real failures.
struct PrefsFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Installed as the reader's fail handler. Throwing unwinds out of the read at the point of the
// report, so nothing after the bad key is read.
[[noreturn]] void ThrowPrefsFailure(const std::string& report) { throw PrefsFailure(report); }

// With 50 provinces the usable ids run from 1 to 49. The tests lean on both edges: 49 is kept,
// while 0 and 50 are refused.
constexpr int kPrefsProvinces = 50;

// The keyword map, province array, data root and fail handler are all global, so each test sets
// them up afresh. The handler, the provinces and the data root are put back afterwards for the
// tests that follow.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildKeywordMap();
        MakeProvinceArray(kPrefsProvinces);
        // Test name and process id together keep tests that run at the same time out of each
        // other's folder.
        m_root = fs::temp_directory_path() /
                 (std::string("vq_prefs_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                  std::to_string(getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        // Relative names now resolve under the test's folder. The path cache is dropped straight
        // after, as lookups remembered from another root would no longer hold.
        SetDataRoot(m_root);
        InvalidateDataPathCache();
        // The handler being replaced is kept, so that TearDown can put back exactly what was
        // there.
        m_previousFail = CScriptReader::SetFailHandler(ThrowPrefsFailure);
    }
    void TearDown() override {
        CScriptReader::SetFailHandler(m_previousFail);
        FreeProvinceArray();
        SetDataRoot({});
        fs::remove_all(m_root);
    }

    // Reads the text as an AI file into the record.
    static void ReadInto(CVQPreferences& prefs, const std::string& text) {
        // The name given here is what a failure report carries, and one test searches for it. The
        // record is not reset first, so a second call reads on top of what the first one left.
        CScriptReader reader;
        reader.OpenText(text, "test.ai");
        prefs.Read(reader);
    }
    // The record's "ai" block as the saved game prints it.
    std::string Written(CVQPreferences& prefs) {
        // The writer places the file under the data root, which SetUp pointed at m_root, so it can
        // be read back from there. Each call writes the same file anew, and the text returned is a
        // copy.
        CScriptWriter writer;
        EXPECT_TRUE(writer.Open("written.txt"));
        writer.WriteTopLevelObject("ai", prefs.WritePreferences());
        EXPECT_TRUE(writer.Close());
        // Binary mode keeps the bytes as written, so two texts can be compared without any
        // translation of line ends.
        std::ifstream in(m_root / "written.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Reads a printed "ai = { ... }" block into a fresh record, as the country reader does.
    static void ReadBlockInto(CVQPreferences& prefs, const std::string& text) {
        CScriptReader reader;
        reader.OpenText(text, "saved.vqg");
        // Consumes the leading "ai =", so that Read starts at the block itself. A failed ASSERT in
        // this helper only leaves the helper; the calling test runs on with an unread record.
        ASSERT_EQ(reader.ReadAssignment(), 1);
        prefs.Read(reader);
    }

    fs::path m_root;
    CScriptReader::FailHandler m_previousFail = nullptr;
};

// A file that sets something in every block, lists included.
const char* const kRichPreferences = R"(
switch = yes
flags = { plan_a = yes }
desperation = 0.45
neutrality = 35
war = 70
ferocity = yes
claim_acceptance = 15
reinforcement = 0.25
upgrading = 0.15
infrastructure = 0.05
max_front_ratio = 3.5
max_front_ratios = { FRA = 2.5 }
max_garrison_prop = 0.3
min_garrison_prop = 0.12
evac_islands = no
use_offensive_supply = no
strat_redeploy_threshold = 7
max_redeploying = 0.3
max_fuel_offensive = 80
exp_force_ratio = 0.4
exp_force_ratios = { ITA = 0.2 }
no_exp_forces_to = { JAP }
combat = { POL = 40 FRA }
resistance = { ENG = 20 }
protect = { ITA = 20 }
befriend = { ITA = 40 JAP = 20 }
demand_claims = { CZE AUS }
liberate = { POL }
target = { 12 = 30 }
upgrade = { cavalry = no artillery = no }
invasion = { invasion = no base = 2 max_distance = 800 ignore = yes redirect = home staging_province = { 3 4 } target = { 7 = 5 } }
admiral = { min_org = 90 return_org = 30 min_core_attack_fleets = 2.7 num_attack_fleets = 3 base = { 9 4 9 } core = { 4 } target = { 8 = 2 } }
trade = { embargo = { SOV } favored = { ITA = 40 } cancel_deal_threshold = 3 oil = 2 money = 0 block_oil_trade = 1.9 block_metal_trade = 2 }
tech_sharing = { embargo = { ENG } favored = { ITA = 20 } not = { 701 } prioritized = { 201 = 60 } }
air_marshal = { icxdayscostfactor = 12 min_mission_strength_org = 0.35
	taskforcetype = { name = "Fighters" desiredratio = 0.6 airkillpowerweight = 2000 idle = yes air_superiority = yes }
	taskforcetype = { name = "Bombers" desiredratio = 0.4 strategickillpowerweight = 1500 strategic_bombardment = yes } }
garrison = { defend_overseas_beaches = yes capital = 150 country_priorities = { FRA = 60 } province_priorities = { 5 = 100 } area_multiplier = { 6 = 1.5 } ignore = { 2 } }
military = { relative_build_scheme = no max_batch_war = 400 infantry = 40 armor = 20 artillery = 12 attachment_preferences = { armor = { extra2 = { engineer = 40 } } } }
front = { recklessness = 2 distrib_vs_ai = reactive distrib_vs_human = even base_attack_odds = 2 enemy_handicap = { SOV = 3 } passivity = { USA = 1 } province_priorities = { 10 = 0.5 } }
construction = { max_factor = 0.3 AA_batteries = yes coastal_fort = atwar land_fort = not_atwar fort_borders = { FRA } AA_provs = { 4 5 } nuclear_reactor_prov = 6 ic_at_war = no IC_provs = { 7 } }
technology = { armor = 2 endgoal = { 202 } ignore = { 701 } preference = { 101 501 } }
leader_ratio = { land_general = 0.08 air_lt_General = 0.1 }
spyprefs = { percentage_on_spies = 0.03 spyprefsdata = { country = FRA NumberOfSpies = 4 coup = 1 } spyprefsdata = { home_defence = yes counter_espionage = 2 } }
)";

// Equal texts show that writing and reading agree with each other, but a key lost in the very
// first read would be missing from both. The checks on single fields below close that gap, and
// they use the second record so that each value has passed through both directions.
TEST_F(PreferencesTest, ARichFileWrittenAndReadBackWritesTheSameBlock) {
    CVQPreferences first;
    ReadInto(first, kRichPreferences);
    const std::string text = Written(first);
    CVQPreferences second;
    ReadBlockInto(second, text);
    EXPECT_EQ(Written(second), text);

    // What each block kept, seen on the record read back from the saved text.
    EXPECT_TRUE(second.yearlyFileChoice);
    EXPECT_EQ(second.localFlags.GetValue("plan_a"), 1);
    EXPECT_EQ(second.war, 70);
    EXPECT_EQ(second.claimAcceptance, 15);
    EXPECT_FALSE(second.evac_islands);
    EXPECT_EQ(second.max_front_ratios, (std::vector<QAVCountryFloat>{{CountryIdFromTag("FRA"), 2.5f}}));
    // FRA stands in the combat list without a value, and a bare tag counts as 1.
    EXPECT_EQ(second.GetCombatValue(CountryIdFromTag("FRA")), 1);
    EXPECT_EQ(second.GetCombatValue(CountryIdFromTag("POL")), 40);
    EXPECT_EQ(second.GetResistanceValue(CountryIdFromTag("ENG")), 20);
    EXPECT_EQ(second.GetBefriendValue(CountryIdFromTag("JAP")), 20);
    EXPECT_EQ(second.GetProtectValue(CountryIdFromTag("ITA")), 20);
    EXPECT_EQ(second.demand_claims, (std::vector<int>{CountryIdFromTag("CZE"), CountryIdFromTag("AUS")}));
    EXPECT_EQ(second.target, (std::vector<QAVProvinceValue>{{12, 30}}));
    EXPECT_FALSE(second.canUpgradeDivision[1]);  // cavalry
    EXPECT_FALSE(second.canUpgradeBrigade[1]);   // artillery
    EXPECT_FALSE(second.invasion.invasion);
    EXPECT_EQ(second.invasion.redirect, CVQInvasionPrefs::kRedirectHome);
    EXPECT_EQ(second.invasion.GetTargetValue(7), 5);
    // The file says 2.7. Whole numbers are made by cutting off the fraction, not by rounding, so 2
    // is kept.
    EXPECT_EQ(second.admiral.min_core_attack_fleets, 2);
    // The file lists 9 4 9. Bases come out sorted with duplicates dropped, unlike demand_claims
    // above, which keeps the order of the file.
    EXPECT_EQ(second.admiral.base, (std::vector<int>{4, 9}));
    // block_oil_trade was 1.9 and loses its fraction as well. Index 0 is oil and index 2 is metal.
    EXPECT_EQ(second.trade.blocks[0], 1);
    EXPECT_EQ(second.trade.blocks[2], 2);
    // A weight given as 0 has to stay apart from one not given, which holds -1. Testing a weight
    // for zero would mix the two up.
    EXPECT_FLOAT_EQ(second.trade.weights[4], 0.0f);
    EXPECT_FLOAT_EQ(second.trade.weights[1], -1.0f);
    EXPECT_EQ(second.techSharing.prioritized, (std::vector<QAVProvinceValue>{{201, 60}}));
    // The file holds a fraction and the record a percentage: 0.35 becomes 35 on reading and is
    // turned back on writing. Missing either conversion would put the value off by a factor of 100
    // after a save.
    EXPECT_FLOAT_EQ(second.airMarshal.min_mission_strength_org, 35.0f);
    // An assert, because the lines after it index into the list. The two types in the file replace
    // the default ones instead of joining them.
    ASSERT_EQ(second.airMarshal.taskForceTypes.size(), 2u);
    EXPECT_EQ(second.airMarshal.taskForceTypes[1].name, "Bombers");
    EXPECT_TRUE(second.airMarshal.taskForceTypes[0].AllowsPlan(58));
    EXPECT_FALSE(second.airMarshal.taskForceTypes[1].AllowsPlan(58));
    EXPECT_EQ(second.garrison.area_multiplier, (std::vector<QAVProvinceFloat>{{6, 1.5f}}));
    EXPECT_FALSE(second.military.relative_build_scheme);
    // The indices are division type, slot and brigade type. Slots count from 0, so extra2 is slot
    // 1.
    EXPECT_FLOAT_EQ(second.military.attachments[5][1][13], 40.0f);  // armor, extra2, engineer
    EXPECT_EQ(second.front.distrib_vs_ai, QAVFrontPrefs::kReactive);
    EXPECT_EQ(second.front.passivity, (std::vector<QAVCountryValue>{{CountryIdFromTag("USA"), 1}}));
    EXPECT_EQ(second.construction.land_fort, QAVConstructionPrefs::kNotAtWar);
    EXPECT_EQ(second.construction.AA_provs, (std::vector<int>{4, 5}));
    EXPECT_EQ(second.construction.nuclear_reactor_prov, 6);
    EXPECT_FLOAT_EQ(second.techWeights[1], 2.0f);
    // The file names only the ids, and an entry in preference without a value gets 150.
    EXPECT_EQ(second.techPreferences, (std::vector<QAVProvinceValue>{{101, 150}, {501, 150}}));
    EXPECT_FLOAT_EQ(second.leaderRatio[0][1], 0.08f);
    // The file has two spyprefsdata entries, but the one with home_defence goes to home and not
    // into targets, which leaves one.
    ASSERT_EQ(second.spyprefs.targets.size(), 1u);
    EXPECT_EQ(second.spyprefs.targets[0].country, CountryIdFromTag("FRA"));
    ASSERT_TRUE(second.spyprefs.home.has_value());
    EXPECT_FLOAT_EQ(second.spyprefs.home->counter_espionage, 2.0f);
}

// The default record's text: key order, four decimals, yes/no, mode and distribution words, the six
// task-force types.
TEST_F(PreferencesTest, TheDefaultRecordIsWrittenInItsOrder) {
    CVQPreferences prefs;
    const std::string text = Written(prefs);
    std::vector<std::string> order;
    // Taken a second time from the record, because the order of the top-level keys is easier to
    // read from the nodes than from the printed text.
    CLSList* list = prefs.WritePreferences();
    // Next both returns the node and moves on, so the loop has no step of its own.
    for (auto it = list->Begin(); it.IsValid();) order.push_back(it.Next().Get()->GetText());
    // This list was never handed to a writer, so it is released here once the keys have been
    // copied into strings.
    CLScript::Release(list);
    const std::vector<std::string> kOrder = {
        "switch", "flags", "max_front_ratio", "max_front_ratios", "max_garrison_prop", "min_garrison_prop",
        "evac_islands", "use_offensive_supply", "neutrality", "war", "ferocity", "infrastructure", "reinforcement",
        "upgrading", "desperation", "spyprefs", "strat_redeploy_threshold", "max_redeploying", "max_fuel_offensive",
        "exp_force_ratio", "exp_force_ratios", "admiral", "trade", "tech_sharing", "invasion", "air_marshal",
        "garrison", "military", "front", "construction", "technology", "leader_ratio"};
    EXPECT_EQ(order, kOrder);
    for (const char* expected :
         {"switch = no", "max_front_ratio = 4.0000", "evac_islands = yes", "war = 50", "exp_force_ratio = 0.6600",
          "min_core_attack_fleets = 0.0000", "redirect = nearest", "overseas_multiplier = 0.3333",
          "cancel_deal_threshold = 4.0000", "min_mission_strength_org = 0.5000", "name = \"Air Superiority\"",
          "name = \"Airlift\"", "airborne_assault = yes", "distrib_vs_ai = op_defensive", "recklessness = 1",
          "AA_batteries = no", "force_ic_until = 1900", "air_lt_General = 0.2000", "infantry = 31.0000",
          "attachment_preferences = { }"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // These belong to fields that a default record leaves unset or empty, and such fields are left
    // out instead of being written with a placeholder. Note that "oil =" would match only the
    // trade weight, while "block_" covers all the trade blocks.
    for (const char* absent : {"num_attack_fleets", "nuclear_reactor_prov", "claim_acceptance", "upgrade", "oil =",
                               "block_", "combat", "staging_province"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    EXPECT_LT(text.find("admiral"), text.find("trade")) << "sub-blocks in their order";
    EXPECT_LT(text.find("name = \"Air Superiority\""), text.find("name = \"Soft Bombing\""));
}

// A saved block has to be readable again, so each word the writer uses as a key must be in the
// table built by BuildKeywordMap. The default record is walked, so keys it leaves out are not
// covered here.
TEST_F(PreferencesTest, EveryKeyTheRecordWritesIsAKeyword) {
    CVQPreferences prefs;
    CLSList* list = prefs.WritePreferences();
    std::vector<std::string> missing;
    // Held in a std::function because the lambda has to call itself for nested blocks.
    std::function<void(CLSList&)> walk = [&](CLSList& nodes) {
        for (auto it = nodes.Begin(); it.IsValid();) {
            CLScript* node = it.Next().Get();
            // Only symbol nodes have a key and a value. Other nodes, such as bare entries of a
            // list, are passed over.
            if (!node->AsSymbol()) continue;
            if (const char* key = node->GetText(); key && !g_keywordMap.count(key)) missing.push_back(key);
            // Goes down only when the value is itself a list, so keys are checked at every depth
            // while plain values end the descent.
            if (CLSList* inner = node->GetValue()->AsList()) walk(*inner);
        }
    };
    walk(*list);
    CLScript::Release(list);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(missing.empty()) << missing.front();
}

// Conversions of single values.
TEST_F(PreferencesTest, ValuesAreConvertedAsTheirFormSays) {
    // Each case is a short AI file and a condition on the record it produces, so new conversions
    // can be covered by adding a row.
    struct Case {
        const char* text;
        // Takes the whole record, since the cases look at different blocks and some look at
        // several fields at once.
        std::function<bool(const CVQPreferences&)> holds;
    };
    // The ids are looked up by tag so that the cases do not depend on the order of the country
    // table.
    const int ger = CountryIdFromTag("GER"), eng = CountryIdFromTag("ENG");
    // Lists treat bad entries differently. protect drops the unknown tag XXX, while the trade
    // embargo keeps it as country 0. target drops 0, 50 and -1 as no province and keeps 49. A
    // repeated protect block replaces the first one, whereas repeated AA_provs add up to 1, 2, 3.
    // preference_tweak changes 7 from 150 to 40 and appends 9, while preference_complete discards
    // the list made so far.
    const Case kCases[] = {
        {"protect = { XXX = 4 GER }", [&](const auto& p) { return p.protect == std::vector<QAVCountryValue>{{ger, 1}}; }},
        {"protect = { GER ENG = 3 } protect = { FRA }",
         [&](const auto& p) { return p.protect.size() == 1 && p.GetProtectValue(eng) == 0; }},
        {"target = { 0 = 5 49 = 2 50 = 3 -1 = 4 }", [](const auto& p) { return p.target == std::vector<QAVProvinceValue>{{49, 2}}; }},
        {"switch = maybe", [](const auto& p) { return !p.yearlyFileChoice; }},
        {"front = { recklessness = 7 }", [](const auto& p) { return p.front.recklessness == 1; }},
        {"front = { recklessness = 0 }", [](const auto& p) { return p.front.recklessness == 0; }},
        {"front = { distrib_vs_ai = sideways }", [](const auto& p) { return p.front.distrib_vs_ai == QAVFrontPrefs::kOffensive; }},
        {"trade = { block_oil_trade = 1.9 block_energy_trade = 0.9 }",
         [](const auto& p) { return p.trade.blocks[0] == 1 && p.trade.blocks[1] == 0; }},
        {"trade = { block_oil_trade = 1e30 }", [](const auto& p) { return p.trade.blocks[0] == INT32_MAX; }},
        {"technology = { infantry = 2.7 }", [](const auto& p) { return p.techWeights[0] == 2.0f; }},
        {"air_marshal = { min_mission_strength_org = 0.35 }",
         [](const auto& p) { return std::fabs(p.airMarshal.min_mission_strength_org - 35.0f) < 1e-4f; }},
        {"air_marshal = { }", [](const auto& p) { return p.airMarshal.taskForceTypes.size() == 6; }},
        {"air_marshal = { taskforcetype = { name = A } taskforcetype = { name = B } }",
         [](const auto& p) { return p.airMarshal.taskForceTypes.size() == 2 && p.airMarshal.taskForceTypes[1].name == "B"; }},
        {"admiral = { num_attack_fleets = 0 }", [](const auto& p) { return p.admiral.num_attack_fleets == 0; }},
        {"invasion = { redirect = home } invasion = { redirect = sideways }",
         [](const auto& p) { return p.invasion.redirect == CVQInvasionPrefs::kRedirectHome; }},
        {"construction = { AA_batteries = no }", [](const auto& p) { return p.construction.AA_batteries == 1; }},
        {"construction = { AA_provs = { 1 2 } AA_provs = { 3 } }",
         [](const auto& p) { return p.construction.AA_provs == std::vector<int>{1, 2, 3}; }},
        {"technology = { preference = { 5 7 } preference_tweak = { 7 = 40 9 = 1 } }",
         [](const auto& p) { return p.techPreferences == std::vector<QAVProvinceValue>{{5, 150}, {7, 40}, {9, 1}}; }},
        {"technology = { preference = { 5 7 } preference_complete = { 8 = 2 } }",
         [](const auto& p) { return p.techPreferences == std::vector<QAVProvinceValue>{{8, 2}}; }},
        {"spyprefs = { spyprefsdata = { home_defence = yes coup = 1 } spyprefsdata = { home_defence = yes coup = 2 } }",
         [](const auto& p) { return p.spyprefs.home && p.spyprefs.home->coup == 2.0f && p.spyprefs.targets.empty(); }},
        {"trade = { embargo = { XXX GER } }", [&](const auto& p) { return p.trade.embargo == std::vector<int>{0, ger}; }},
        {"leader_ratio = { land_mj_general = 5 sea_admiral = 0.07 }",
         [](const auto& p) { return p.leaderRatio[1][1] == 0.07f && p.leaderRatio[0][1] == 0.05f; }},
        {"war = { 5 } war = 60", [](const auto& p) { return p.war == 60; }},
        {"trade = 5 neutrality = 10", [](const auto& p) { return p.neutrality == 10.0f; }},
        {"war 40 neutrality = 10", [](const auto& p) { return p.war == 50 && p.neutrality == 10.0f; }},
    };
    // Bad values do not stop the reading. A recklessness of 7 gives 1 while 0 is accepted, an
    // unknown redirect word leaves the earlier home in place, and an unknown distribution word
    // gives kOffensive. A number too large for an int, such as 1e30, ends at INT32_MAX. A block
    // where a number belongs, a number where a block belongs or a missing equals sign costs only
    // that entry, and the keys after it are still read.
    for (const Case& c : kCases) {
        // A fresh record for each case, because several conditions depend on defaults: "war 40"
        // without its equals sign must leave war at 50.
        CVQPreferences prefs;
        ReadInto(prefs, c.text);
        EXPECT_TRUE(c.holds(prefs)) << c.text;
    }
}

// A lookup returns the first entry that matches, so GER gives 3 and not 9, and a country without
// an entry gives 0. Spy data differs: a missing target gives null until a home entry exists, and
// from then on that entry answers for any country asked.
TEST_F(PreferencesTest, LookupsTakeTheFirstEntryAndTheHomeSpyEntryAnswersForEveryone) {
    CVQPreferences prefs;
    ReadInto(prefs, "combat = { GER = 3 GER = 9 } spyprefs = { spyprefsdata = { country = FRA coup = 1 } }");
    EXPECT_EQ(prefs.GetCombatValue(CountryIdFromTag("GER")), 3);
    EXPECT_EQ(prefs.GetCombatValue(CountryIdFromTag("ENG")), 0);
    const int fra = CountryIdFromTag("FRA");
    ASSERT_NE(prefs.spyprefs.FindTargetData(fra), nullptr);
    EXPECT_EQ(prefs.spyprefs.FindTargetData(CountryIdFromTag("ENG")), nullptr);
    // Read into the same record on purpose. The home entry now answers even for FRA, which had an
    // entry of its own after the first read.
    ReadInto(prefs, "spyprefs = { spyprefsdata = { home_defence = yes } }");
    EXPECT_TRUE(prefs.spyprefs.FindTargetData(CountryIdFromTag("ENG"))->home_defence);
    EXPECT_TRUE(prefs.spyprefs.FindTargetData(fra)->home_defence);
}

// After a military block is read, the weights are made to sum to 100. A shortage is added to
// infantry alone. An excess is taken from the types in index order, each going down to 0 before
// the next is touched.
TEST_F(PreferencesTest, DivisionWeightsAreBroughtToAHundred) {
    struct Case {
        const char* block;
        float infantry, cavalry, motorized, armor;
    };
    // With infantry 80 and armor 50 the weights sum to 189, which is 89 too many. Infantry gives
    // 80, cavalry its 5, and motorized the last 4, going from 10 to 6; armor keeps its 50. With
    // armor = inf the weight reads as 0, so the others sum to 90 and infantry rises from 31 to 41.
    const Case kCases[] = {
        {"military = { }", 31.0f, 5.0f, 10.0f, 10.0f},
        {"military = { infantry = 80 armor = 50 }", 0.0f, 0.0f, 6.0f, 50.0f},
        // The other weights sum to 59: 60 in all, so infantry gains 40.
        {"military = { infantry = 1 armor = 0 }", 41.0f, 5.0f, 10.0f, 0.0f},
        // A weight far beyond the total ends with the excess taken from it, not one unit a step.
        {"military = { infantry = 1e30 }", 31.0f, 5.0f, 10.0f, 10.0f},
        {"military = { infantry = inf }", 31.0f, 5.0f, 10.0f, 10.0f},
        {"military = { infantry = nan }", 31.0f, 5.0f, 10.0f, 10.0f},
        // Not a number reads as none: armor's share goes to infantry, the others keep theirs.
        {"military = { armor = inf }", 41.0f, 5.0f, 10.0f, 0.0f},
    };
    for (const Case& c : kCases) {
        CVQPreferences prefs;
        ReadInto(prefs, c.block);
        const float* w = prefs.military.divisionWeights;
        // Summed in double, so that the check adds little rounding of its own to that already in
        // the float weights.
        double sum = 0.0;
        // Adds all division types and not just the four checked by value, as the rule is about the
        // whole table.
        for (int type = 0; type < kPrefDivisionTypes; ++type) sum += w[type];
        EXPECT_NEAR(sum, 100.0, 1e-3) << c.block;
        EXPECT_FLOAT_EQ(w[0], c.infantry) << c.block;
        EXPECT_FLOAT_EQ(w[1], c.cavalry) << c.block;
        EXPECT_FLOAT_EQ(w[2], c.motorized) << c.block;
        EXPECT_FLOAT_EQ(w[5], c.armor) << c.block;
    }
}

// The record has a fixed table of division types, slots and brigade types. Names that do not fit
// it must be skipped without writing outside the table and without ending the read.
TEST_F(PreferencesTest, AttachmentsOutsideTheTypesAreDropped) {
    CVQPreferences prefs;
    ReadInto(prefs,
             "military = { attachment_preferences = {"
             " infantry = { extra1 = { none = 5 artillery = 7 b_u20 = 3 nonsense = 9 } extra6 = { artillery = 8 } }"
             " nonsense = { extra1 = { artillery = 4 } } } infantry = 30 }");
    // Adding up the whole table shows that nothing dropped has landed in some other cell. Only
    // artillery's 7 and the 3 of b_u20 remain, which makes 10; the 5, 9, 8 and 4 are left out.
    float total = 0.0f;
    for (auto& division : prefs.military.attachments)
        for (auto& slot : division)
            for (float weight : slot) total += weight;
    EXPECT_FLOAT_EQ(prefs.military.attachments[0][0][1], 7.0f);
    EXPECT_FLOAT_EQ(prefs.military.attachments[0][0][50], 3.0f);
    EXPECT_FLOAT_EQ(total, 10.0f) << "none, extra6 and the unknown division gave nothing";
    EXPECT_FLOAT_EQ(prefs.military.divisionWeights[0], 31.0f) << "the reading went on after the block";
}

// Each block that fails names its own message; the report carries the key and the file.
TEST_F(PreferencesTest, AnUnknownKeyInEachBlockEndsTheReadWithItsMessage) {
    // Pairs a block holding one unknown key with the words its report must contain. Most blocks
    // share a message, while garrison, tech_sharing, front and construction have their own.
    struct Case {
        const char* text;
        const char* message;
    };
    const Case kCases[] = {
        {"nonsense = 1", "ai-prefs : Unexpected field"},
        {"technology = { nonsense = 1 }", "ai-prefs : Unexpected field"},
        {"invasion = { nonsense = 1 }", "ai-prefs : Unexpected field"},
        {"admiral = { nonsense = 1 }", "ai-prefs : Unexpected field"},
        {"trade = { nonsense = 1 }", "ai-prefs : Unexpected field"},
        {"air_marshal = { nonsense = 1 }", "ai-prefs : Unexpected field"},
        {"air_marshal = { taskforcetype = { nonsense = 1 } }", "ai-prefs : Unexpected field"},
        {"spyprefs = { nonsense = 1 }", "ai-prefs : Unexpected field"},
        {"spyprefs = { spyprefsdata = { nonsense = 1 } }", "ai-prefs : Unexpected field"},
        {"bomber = { nonsense = 1 }", "ai-prefs : Unexpected field"},
        {"garrison = { nonsense = 1 }", "unknown lhs in garrisonprefs"},
        {"tech_sharing = { nonsense = 1 }", "ai-tech-sharing-prefs : Unexpected field"},
        {"front = { nonsense = 1 }", "unknown lhs in frontprefs"},
        {"construction = { nonsense = 1 }", "unknown lhs in construction prefs"},
    };
    for (const Case& c : kCases) {
        CVQPreferences prefs;
        try {
            ReadInto(prefs, c.text);
            // Reached only if the read came to its end, which means the unknown key was passed
            // over in silence.
            ADD_FAILURE() << "no failure: " << c.text;
        } catch (const PrefsFailure& failure) {
            // The text comes from the reader's handler. Message, key and file name are searched
            // for separately, so the layout of the report may change without breaking the test.
            const std::string report = failure.what();
            EXPECT_NE(report.find(c.message), std::string::npos) << report;
            EXPECT_NE(report.find("nonsense"), std::string::npos) << report;
            EXPECT_NE(report.find("test.ai"), std::string::npos) << report;
        }
    }
    // The military, upgrade and leader-ratio blocks drop what they do not know.
    CVQPreferences prefs;
    // A deliberate contrast with the table above: an unknown key in these three blocks must not
    // reach the fail handler, or whole files would stop loading because of one unknown type name.
    EXPECT_NO_THROW(ReadInto(prefs, "military = { nonsense = 1 } upgrade = { nonsense = no } leader_ratio = { x = 1 }"));
}

// The end of the text closes all open blocks quietly instead of being reported as a failure. The
// cuts fall at different points: after a finished value, right after an equals sign, after a key,
// and inside lists up to four blocks deep.
TEST_F(PreferencesTest, AFileCutInsideABlockKeepsWhatWasRead) {
    for (const char* text : {"war = 60 invasion = { base = 2", "war = 60 admiral = { target = { 4 = 1",
                             "war = 60 military = { attachment_preferences = { infantry = { extra1 = { artillery = 2",
                             "war = 60 spyprefs = { spyprefsdata = { coup = 1", "war = 60 protect = { GER =",
                             "war = 60 construction = { AA_provs = { 4", "war = 60 technology = { endgoal = { 1",
                             "war = 60 front = { enemy_handicap = { GER", "war = 60 air_marshal = { taskforcetype = { name"}) {
        CVQPreferences prefs;
        EXPECT_NO_THROW(ReadInto(prefs, text)) << text;
        // The default is 50, so 60 can only come from the text before the cut.
        EXPECT_EQ(prefs.war, 60) << text;
    }
}

// Entries of a country that has no tag would read back as another country: they are not written.
TEST_F(PreferencesTest, EntriesOfCountriesWithoutATagAreNotWritten) {
    CVQPreferences prefs;
    // No tag exists for id 900, so that entry cannot be named in a file. GER beside it shows that
    // only the one entry is left out and not the whole list.
    prefs.combat = {{900, 5}, {CountryIdFromTag("GER"), 2}};
    prefs.trade.embargo = {900};
    // A spy target is a block with further settings, so it is still written, only without its
    // country. It comes back as one target with country 0, as the last two checks show.
    prefs.spyprefs.targets.emplace_back().country = 900;
    const std::string text = Written(prefs);
    EXPECT_EQ(text.find("MIN"), std::string::npos);
    CVQPreferences back;
    ReadBlockInto(back, text);
    EXPECT_EQ(back.combat, (std::vector<QAVCountryValue>{{CountryIdFromTag("GER"), 2}}));
    EXPECT_TRUE(back.trade.embargo.empty());
    ASSERT_EQ(back.spyprefs.targets.size(), 1u);
    EXPECT_EQ(back.spyprefs.targets[0].country, 0);
}

// This list is stored just as the file gives it, 0 and 60 included, unlike the target list, which
// drops bad ids while reading. Code that uses these ids to index provinces has to go through
// ValidProvinceIds, which leaves 4 and 7 of the four.
TEST_F(PreferencesTest, ProvinceListsKeepWhatWasReadAndTheirAccessorSkipsBadIds) {
    CVQPreferences prefs;
    ReadInto(prefs, "construction = { IC_provs = { 0 4 60 7 } }");
    EXPECT_EQ(prefs.construction.IC_provs, (std::vector<int>{0, 4, 60, 7}));
    EXPECT_EQ(ValidProvinceIds(prefs.construction.IC_provs), (std::vector<int>{4, 7}));
}

// The admiral's avoided areas are sea areas named without "AREA_", each once; bad names are
// reported and passed over, and the areas are written back by name.
TEST_F(PreferencesTest, AvoidedSeaAreasAreCheckedByName) {
    // The area table is global, so it is copied here and put back on the last line. An ASSERT in
    // between would leave the test early and hand the small table to the tests that follow.
    const CAreaTable saved = g_areaTable;
    g_areaTable = CAreaTable{};
    for (const char* name : {"AREA_-", "AREA_Lake", "AREA_Lowlands", "AREA_North_Sea", "AREA_Baltic_Sea_1"}) {
        AreaRecord& record = g_areaTable.records.emplace_back();
        // Each record's index is its position in the vector, and byName leads to that same
        // position. The ignore set stores these indices, so the two must agree.
        record.index = static_cast<int>(g_areaTable.records.size()) - 1;
        record.name = name;
        g_areaTable.byName[name] = record.index;
    }
    // Areas from this index on count as sea. North_Sea is 3 and Baltic_Sea_1 is 4, while Lowlands
    // at 2 lies below the limit and is refused.
    g_areaTable.firstSea = 3;
    // The counter is global, so it is cleared to make sure that the 3 expected below come from
    // this read alone.
    ResetParsingErrorBoxCount();
    CVQPreferences prefs;
    // The names come without the AREA_ prefix, and the quoted one has spaces where the table has
    // underscores; both forms have to find their area.
    ReadInto(prefs, R"(admiral = { ignore = { North_Sea "Baltic Sea 1" North_Sea Lowlands Atlantis } })");
    EXPECT_EQ(prefs.admiral.ignore, (std::set<int>{3, 4}));
    EXPECT_EQ(GetParsingErrorBoxCount(), 3) << "the duplicate, the land area and the unknown name";
    EXPECT_TRUE(prefs.IsDangerousSeaArea(4));
    const std::string text = Written(prefs);
    // Written in index order, since the areas are kept in a set, and with the underscores of the
    // table, whichever form the file used.
    EXPECT_NE(text.find("ignore = { \"North_Sea\" \"Baltic_Sea_1\" }"), std::string::npos) << text.substr(0, 400);
    CVQPreferences back;
    ReadBlockInto(back, text);
    EXPECT_EQ(back.admiral.ignore, prefs.admiral.ignore);
    g_areaTable = saved;
}

// Loads the real AI files with the throwing handler in place, so an unknown key in any of them
// fails the test and names the file.
TEST_F(PreferencesTest, EverySampleAIFileLoads) {
    int files = 0;
    // Found through the path set at build time, because the data root points at the test's empty
    // folder.
    for (const auto& entry : fs::directory_iterator(fs::path(VQ_DATA_DIR) / "ai")) {
        if (entry.path().extension() != ".ai") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        CVQPreferences prefs;
        EXPECT_NO_THROW(ReadInto(prefs, text.str())) << entry.path();
        ++files;
    }
    // Without a lower limit, a folder with no AI files in it would pass without anything having
    // been read.
    EXPECT_GE(files, 5);
}

}  // namespace
