// The blocks a country and the map hand to their parts in scenarios and saved games: rule tables,
// leaders, divisions, units, provinces, and the choice of the AI files.
#include "ClearWorld.h"
#include "ai/AIFile.h"
#include "ai/Preferences.h"
#include "core/GameClock.h"
#include "platform/Timer.h"
#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/ModFolder.h"
#include "country/economy/BuildingTypes.h"
#include "country/CountryKinds.h"
#include "country/politics/Minister.h"
#include "country/politics/MinisterReplacement.h"
#include "events/CanUpgradeTypeEvent.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "core/Text.h"
#include "frontend/LoadingBar.h"
#include "persistence/Game.h"
#include "persistence/LeaderBlocks.h"
#include "persistence/RuleBlockKeys.h"
#include "persistence/SavedGame.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "scripted/GameEvent.h"
#include "shell/Settings.h"
#include "world/Building.h"
#include "world/Province.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// A type of its own, so that FailureOf catches only what the script reader reported as fatal.
// Another exception, such as a std::out_of_range from a test's own string handling, passes through
// and fails the test instead of being taken for an expected message.
struct WorldBlockFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Set as the reader's fail handler in SetUp. Throwing unwinds out of ReadFile at the faulty key,
// so the test goes on, but whatever was read up to that point stays in the globals. A test that
// goes on to check other text therefore calls ClearWorld first where leftovers would matter.
[[noreturn]] void ThrowWorldBlockFailure(const std::string& report) { throw WorldBlockFailure(report); }

// Ids 0 to 39 exist and 40 is the first one off the map; several tests rely on that edge, for
// example redep_target = 40 and target = 41, which must read as 0. Id 0 doubles as "no province".
// Raising this number would turn those cases into valid ids.
constexpr int kWorldBlockProvinces = 40;
constexpr int kWorldModelsPerType = 5;  // models 0..4 of every division and brigade type
constexpr int kLakeProvince = 9;        // every id ending in 9 is water
// The one id besides 0 that SetUp puts in no area. ProvinceBuildings names it as a plain 30 in its
// script text, so the two must change together.
constexpr int kNoAreaProvince = 30;
// Only the number is chosen here; UnitLocationThatCannotBeEnteredIsTheCapital marks the province
// itself and writes the id as the text "12" in its list of locations.
constexpr int kUnenterableProvince = 12;
// Must equal the "capital = 1" that World() writes for Germany.
constexpr int kGermanCapital = 1;

// Types 0 to 11 give kind 2, 12 to 20 give kind 1 and the rest give 4: type 11 is still 2, 12 is
// 1, 20 is 1 and 21 is 4. The result goes to MakeDivisionTemplate, so a wrong border would build a
// model of another kind than the divisions that use it.
int KindOfDivisionType(int type) { return type <= 11 ? 2 : type <= 20 ? 1 : 4; }

// Each test runs against a data folder and a set of global objects built for it alone. A test
// composes script text with World, reads it with ReadText, and looks at the countries, units and
// provinces that result; tests of saving go on through Save and ReadBytes.
class WorldBlocksTest : public ::testing::Test {
protected:
    // The order matters in places: the data root and the provinces come before anything is read,
    // and g_global must exist before its model tables are filled. The keyword map is built first
    // because MakeModel already reads script text.
    void SetUp() override {
        BuildKeywordMap();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id together keep tests apart when several processes run the same
        // binary at once.
        m_root = fs::temp_directory_path() / (std::string("vq_worldblocks_") + info->name() + "_" + std::to_string(getpid()));
        // A run that died before TearDown may have left a folder of the same name, since process
        // ids are reused. Its files would otherwise be found by the lookups of this test.
        fs::remove_all(m_root);
        fs::create_directories(m_root / "scenarios" / "save games");
        SetDataRoot(m_root);
        // Path lookups are cached, so results from the former data root have to be dropped along
        // with it.
        InvalidateDataPathCache();
        g_modFolder.clear();
        MakeProvinceArray(kWorldBlockProvinces);
        for (int id = 0; id < kWorldBlockProvinces; ++id) {
            CProvince& province = g_provinces[id];
            province.SetProvinceId(id);
            // Makes 9, 19, 29 and 39 water. Province 19 is the lake that the building tests fill
            // and expect not to be saved.
            province.terrain = id % 10 == kLakeProvince ? kTerrainInlandWater : 0;
            // Ten ids share an area: 1 to 9 are in area 1, 21 is in area 3 and 31 in area 4.
            // Provinces 0 and 30 get none, which is what makes a building read into 30 disappear.
            province.SetGroups(id == 0 || id == kNoAreaProvince ? kAreaNone : 1 + id / 10, 0, 0, 0);
        }
        g_global = new CVQGlobal;
        // Every type needs the same five models, because the failure tests count on model 5 being
        // the first illegal one whichever type they name.
        for (int type = 0; type < kDivisionTypeCount; ++type)
            for (int model = 0; model < kWorldModelsPerType; ++model)
                g_global->divisionModels[type].push_back(MakeModel(KindOfDivisionType(type), type, model));
        // Brigade models are all made with kind 2, the kind that division types 0 to 11 have, and
        // their type number indexes the separate brigade table.
        for (int type = 0; type < kBrigadeTypeCount; ++type)
            for (int model = 0; model < kWorldModelsPerType; ++model)
                g_global->brigadeModels[type].push_back(MakeModel(2, type, model));
        g_settings = new CSettings;
        g_gameEventServer = new CVQGameEventServer;
        // Starts the handing out of identities from the same point for each test, so that an
        // identity made for a block without an id does not depend on which tests ran before.
        SetIDGenerator(CVQID(), 0);
        // Set only after the models were read, so ThrowWorldBlockFailure covers the text of the
        // tests and not the set-up's own.
        CScriptReader::SetFailHandler(ThrowWorldBlockFailure);
        ClearWorld();
    }
    // GoogleTest calls this even when an ASSERT ended the body early, so it cannot assume how far
    // the test came. The world is cleared first, while g_global, the settings and the province
    // array it was read against still exist. Each pointer is set to null after its delete so that
    // the next SetUp starts from nothing.
    void TearDown() override {
        CScriptReader::SetFailHandler(nullptr);
        ClearWorld();
        delete g_countryObjects;
        g_countryObjects = nullptr;
        DeleteScenarioInformation();
        delete g_game;
        g_game = nullptr;
        delete g_gameEventServer;
        g_gameEventServer = nullptr;
        delete g_settings;
        g_settings = nullptr;
        delete g_global;
        g_global = nullptr;
        // ClearWorld does not take the leaders with it, so they are dropped here; the reload test
        // does the same by hand between its two sessions.
        g_leaders.clear();
        FreeProvinceArray();
        ResetIdentityMaps();
        g_scheduler.RemoveAll();
        g_modFolder.clear();
        SetDataRoot({});
        fs::remove_all(m_root);
    }

    // A model whose values show where a division took them from: organisation 30 + model, supply
    // consumption 2, fuel 1.
    static std::unique_ptr<CDivisionTemplate> MakeModel(int kind, int type, int index) {
        // The maker returns a raw pointer that the caller owns; wrapping it at once hands it on to
        // the model table without a leak.
        std::unique_ptr<CDivisionTemplate> model(MakeDivisionTemplate(kind));
        CScriptReader reader;
        // The text ends in a brace that it never opens. Read starts inside a block, after the left
        // curly, and stops at the matching right one; the tests that call CVQLeader::Read directly
        // build their text in the same way.
        reader.OpenText("defaultorganisation = " + std::to_string(30 + index) +
                            " morale = 40 maxspeed = 4 supplyconsumption = 2 fuelconsumption = 1 }",
                        "model.txt");
        model->Read(reader);
        // Type and index are not part of the model's text, so they are filled in after reading.
        // They repeat the model's place in the tables: model 2 of type 0 has type 0, modelIndex 2
        // and an organisation of 32.
        model->type = type;
        model->modelIndex = index;
        return model;
    }

    static void ClearWorld() { ClearReadWorld(); }

    // Makes missing parent folders, writes the bytes unchanged, and drops the cached lookups so
    // that a name that was not found a moment ago is found now. Files created in some other way
    // would need their own InvalidateDataPathCache.
    void WriteFile(const std::string& relative, const std::string& text) {
        fs::create_directories((m_root / relative).parent_path());
        std::ofstream(m_root / relative, std::ios::binary) << text;
        InvalidateDataPathCache();
    }
    // Binary, so that the writer's CR LF line ends survive for the byte comparisons and for
    // searches such as "\r\n\t". A file that cannot be opened gives an empty string, not an error.
    std::string ReadBytes(const std::string& relative) {
        std::ifstream in(m_root / relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Reads the text as a whole script file; "world.vqg" is only the name given to the reader and
    // no such file is opened. Nothing is cleared beforehand, so a second call adds to the world of
    // the first, which several tests use to read one block over another.
    static void ReadText(const std::string& text) {
        CScriptReader reader;
        reader.OpenText(text, "world.vqg");
        reader.ReadFile();
    }
    // An empty result means the text was read without a failure. A search for a message in it then
    // gives npos, so the expectations fail as they should when no error was raised.
    static std::string FailureOf(const std::string& text) {
        try {
            ReadText(text);
        } catch (const WorldBlockFailure& failure) {
            return failure.what();
        }
        return "";
    }
    // Close is called before the result is looked at, so the file is closed even when writing
    // failed. Any failure gives -2. Callers pass the path with backslashes and later fetch the
    // same file through ReadBytes with forward slashes.
    static int Save(const char* path) {
        CScriptWriter writer;
        if (!writer.Open(path)) return -2;
        const int result = writer.WriteSavedGame();
        return writer.Close() && result == 0 ? 0 : -2;
    }
    // A world of Germany (and France) with the country block's extra pairs; a saved game unless told.
    static std::string World(const std::string& germany, bool saved = true, const std::string& more = "") {
        // The extra text for Germany goes last in its block, after the capital and the provinces,
        // because units read there may fall back on them. The argument more goes before both
        // countries, which is where province blocks belong. Both countries carry an empty ai
        // block, so no AI file is looked for; the tests of AI files cut it out or write their own
        // text.
        return std::string("name = \"Blocks\"\nheader = { name = \"Blocks\" ") + (saved ? "saved = yes " : "") +
               "startdate = { year = 1938 month = may day = 3 hour = 0 } selectable = { GER FRA } GER = { } FRA = { } }\n"
               "globaldata = { startdate = { year = 1938 month = may day = 3 hour = 0 } }\n" +
               more + "country = { tag = FRA ai = { } capital = 21 ownedprovinces = { 21 22 } controlledprovinces = { 21 22 } }\n" +
               "country = { tag = GER ai = { } capital = 1 ownedprovinces = { 1 2 3 } controlledprovinces = { 1 2 3 }\n" +
               germany + "\n}\n";
    }
    // Looks the country up on each call instead of keeping it, since ClearWorld ends the life of
    // the old object. Null if no block for GER has been read.
    static CVQCountry* Germany() { return GetCountry(CountryIdFromTag("GER")); }
    // Walks the country's unit list in its own order. The counter goes down only on a unit of the
    // wanted kind, because it stands last in the condition: skip = 1 passes one match and returns
    // the second. Carried units are found too, as they are in the same list. Null when there are
    // too few; Germany itself must exist.
    static CVQUnit* UnitOfKind(int kind, int skip = 0) {
        for (auto* node = Germany()->GetUnitList().GetHeadNode(); node; node = node->next)
            if (node->value && node->value->m_kind == kind && skip-- == 0) return node->value;
        return nullptr;
    }

    fs::path m_root;
};

// ---- Rule tables.

TEST_F(WorldBlocksTest, EveryVocabularyMapsItsKeywordsBackToTheirNumbers) {
    // Both ends of the range count, and the two functions must be inverse to each other over all
    // of it.
    struct Vocabulary {
        const char* name;
        int first, last;
        const char* (*keyword)(int);
        int (*number)(const char*);
    };
    // Buildings start at 1 because entry 0 is where an unknown building name ends up. The upper
    // ends for divisions and brigades, 30 and 50, are the last indexes that the upgrade switch
    // events accept further down.
    const Vocabulary kVocabularies[] = {
        {"building", 1, 36, BuildingTypeToKeyword, DevelopmentBuildingTypeFromKeyword},
        {"division", 0, 30, DivisionTypeKeyword, DivisionTypeFromText},
        {"brigade", 0, 50, BrigadeTypeKeyword, BrigadeTypeFromText},
        {"mission", 0, 31, MissionKeyword, MissionTypeFromKeyword},
        {"unit modifier", 0, 47, UnitModifierKeyword, UnitModifierIndex},
    };
    for (const Vocabulary& vocabulary : kVocabularies)
        for (int number = vocabulary.first; number <= vocabulary.last; ++number) {
            const char* keyword = vocabulary.keyword(number);
            ASSERT_NE(keyword, nullptr) << vocabulary.name << " " << number;
            EXPECT_EQ(vocabulary.number(keyword), number) << vocabulary.name << " " << keyword;
        }
    // An unknown modifier gives -1 and not 0, since 0 is a real modifier in this table. Number 48
    // has a keyword as well, but is checked in that one direction only, so the loop stops at 47.
    EXPECT_EQ(UnitModifierIndex("paradrop_attack"), -1);
    EXPECT_STREQ(UnitModifierKeyword(48), "blizzard_attack");
}

// One country block carries all the rule tables at once, so a reader that took too much or too
// little of its block would spoil the ones after it. The block also mixes in unknown names, some
// of which fall to entry 0 while others are passed over.
TEST_F(WorldBlocksTest, RuleBlocksReadIntoTheirTables) {
    ReadText(World(R"(
        upgrade = { infantry = { maxspeed = 9 } artillery = { maxspeed = 3 } }
        max_positioning = { armor = 0.5 } min_positioning = { armor = 0.3 }
        mission_efficiency = { attack = 1.5 no_such_mission = 0.25 }
        building_eff_mod = { ic = 2 no_such_building = 7 }
        allowed_divisions = { infantry = yes cavalry = no } allowed_brigades = { none = yes artillery = yes }
        convoy_prod_mod = { escorts = 0.5 }
        models = { infantry = { 2 3 } } obsolete_models = { infantry = { 1 } }
        modifiers = { armor = { snow_attack = -20 paradrop_attack = 5 night_move = 70000 } }
    )"));
    CVQCountry* germany = Germany();
    ASSERT_NE(germany, nullptr);
    // A brigade keyword selects the brigade's template; a division keyword the division's.
    ASSERT_NE(germany->divisionTemplates[0], nullptr);
    ASSERT_NE(germany->brigadeTemplates[1], nullptr);
    // Slot 4 is where maxspeed is kept. Infantry is division type 0 and artillery brigade type 1,
    // so the two values would be swapped or lost if a keyword were looked up in the wrong table.
    EXPECT_FLOAT_EQ(germany->divisionTemplates[0]->values[4], 9.0f);
    EXPECT_FLOAT_EQ(germany->brigadeTemplates[1]->values[4], 3.0f);
    EXPECT_FLOAT_EQ(germany->max_positioning[5], 0.5f);
    EXPECT_FLOAT_EQ(germany->max_positioning[0], 0.2f);  // absent keys keep their value
    EXPECT_FLOAT_EQ(germany->min_positioning[5], 0.3f);
    EXPECT_FLOAT_EQ(germany->mission_efficiency[1], 1.5f);
    EXPECT_FLOAT_EQ(germany->mission_efficiency[0], 0.25f);  // an unknown mission is entry 0
    EXPECT_FLOAT_EQ(germany->building_eff_mod[1], 2.0f);
    EXPECT_FLOAT_EQ(germany->building_eff_mod[0], 7.0f);
    EXPECT_TRUE(germany->allowed_divisions[0]);
    EXPECT_FALSE(germany->allowed_divisions[1]);
    EXPECT_TRUE(germany->allowed_brigades[0]);
    EXPECT_TRUE(germany->allowed_brigades[1]);
    EXPECT_FLOAT_EQ(germany->convoy_prod_mod[1], 0.5f);
    // Model 0 was not in the text: the list already holds it and the block adds 2 and 3. The
    // obsolete list starts empty, so there only the 1 that was read remains.
    EXPECT_EQ(germany->models[0], (std::vector<short>{0, 2, 3}));
    EXPECT_EQ(germany->obsolete_models[0], (std::vector<short>{1}));
    // Row 5 is armor and column 1 snow_attack. The unknown paradrop_attack between the two checked
    // values is skipped without ending the block, or the value in column 39 would not have
    // arrived.
    EXPECT_EQ(germany->modifiers[5][1], -20);
    EXPECT_EQ(germany->modifiers[5][39], 32767);  // beyond 16 bits: the nearest limit
}

TEST_F(WorldBlocksTest, RuleBlockWritersLeaveDefaultsOutAndNameEveryMission) {
    ReadText(World("max_positioning = { armor = 0.5 } min_positioning = { infantry = 0.1 }"));
    CVQCountry* germany = Germany();
    ASSERT_NE(germany, nullptr);
    // The writers return a new list that belongs to the caller, hence the unique_ptr around each.
    std::unique_ptr<CLSList> max(germany->MaxPositioningToScript());
    std::unique_ptr<CLSList> min(germany->MinPositioningToScript());
    std::unique_ptr<CLSList> missions(germany->MissionEfficiencyToScript());
    EXPECT_EQ(max->GetCount(), 1);
    // Infantry's 0.1 was given in the text and is still not written: what counts is that it equals
    // the default, not that it was read. Missions have no such rule, so all 32 of them, 0 to 31,
    // are written although none was set.
    EXPECT_EQ(min->GetCount(), 0);
    EXPECT_EQ(missions->GetCount(), 32);
}

TEST_F(WorldBlocksTest, RuleBlockFailuresNameTheirTable) {
    struct Case {
        const char* block;
        const char* message;
    };
    // Artillery is a brigade keyword. It is therefore accepted in the model lists, where only its
    // number is wrong, but refused in the positioning, modifier and allowed_divisions tables,
    // which know divisions only. "tanks" is neither.
    const Case kCases[] = {
        {"models = { infantry = { 5 } }", "Illegal model 5 for"},
        {"obsolete_models = { artillery = { -1 } }", "Illegal model -1 for"},
        {"models = { tanks = { 1 } }", "Parse error in country division/brigade models!"},
        {"upgrade = { tanks = { } }", "Parse error in country division upgrade templates!"},
        {"max_positioning = { artillery = 1 }", "Error in max positioning values"},
        {"min_positioning = { none = 1 }", "Error in min positioning values"},
        {"allowed_divisions = { artillery = yes }", "Error in division types allowed"},
        {"allowed_brigades = { tanks = yes }", "Error in brigade types allowed"},
        {"convoy_prod_mod = { ships = 1 }", "Error in convoy production modifiers"},
        {"modifiers = { artillery = { } }", "Parse error in country unit modifiers."},
    };
    for (const Case& c : kCases) {
        // The case before ended in an exception in the middle of Germany's block, so the half-read
        // world has to go first.
        ClearWorld();
        EXPECT_NE(FailureOf(World(c.block)).find(c.message), std::string::npos) << c.block;
    }
}

TEST_F(WorldBlocksTest, UpgradeBlockOfAMissingTemplateIsPassedOverWhole) {
    ReadText(World("upgrade = { infantry = { } }"));
    // Index 1 is cavalry. With its template gone, the second read goes into the same country,
    // since ReadText does not clear. The cavalry block holds a nested block, so it must be skipped
    // by matching braces; that infantry's 6 still arrives shows the reader went on at the right
    // place.
    Germany()->divisionTemplates[1].reset();
    ReadText(World("upgrade = { cavalry = { landunit = { } maxspeed = 1 } infantry = { maxspeed = 6 } }"));
    EXPECT_FLOAT_EQ(Germany()->divisionTemplates[0]->values[4], 6.0f);
    EXPECT_EQ(Germany()->divisionTemplates[1], nullptr);
}

// ---- Leaders.

TEST_F(WorldBlocksTest, EachCountryBlockMovesTheSetUpBarUpToNinetyFive) {
    // Two country blocks move the bar by one each: 90 becomes 92. From 94 the first step reaches
    // 95 and the second changes nothing.
    for (const auto& [start, after] : {std::pair{90, 92}, std::pair{94, 95}}) {
        SCOPED_TRACE(start);
        ClearWorld();
        CLoadingBar bar(300);
        bar.m_percent = start;
        // The bar lives on the stack of this pass, so the global pointer is set back to null
        // before it goes out of scope.
        g_loadingBar = &bar;
        ReadText(World(""));  // France and Germany
        g_loadingBar = nullptr;
        EXPECT_EQ(bar.m_percent, after);
        EXPECT_EQ(bar.m_text, g_text.Lookup("INIT_SCENARIO"));
    }
}

// From the set-up's 15 per cent, the eightieth country item reaches 95 and later ones stay there.
TEST_F(WorldBlocksTest, TheSetUpBarReachesNinetyFiveAtTheEightiethCountryItem) {
    // With one step for each item, 15 + 79 is 94 and 15 + 80 is 95; 120 items would come to 135
    // but stay at 95.
    for (const auto& [items, shown] : {std::pair{79, 94}, std::pair{80, 95}, std::pair{120, 95}}) {
        SCOPED_TRACE(items);
        ClearWorld();
        CLoadingBar bar(300);
        bar.m_percent = 15;
        g_loadingBar = &bar;
        std::string empty;
        // World adds France and Germany itself, so two fewer are made here: 80 items are 78 empty
        // blocks and those two. An empty block without a tag counts as well.
        for (int i = 0; i < items - 2; ++i) empty += "country = { }\n";
        ReadText(World("", true, empty));  // and France and Germany
        g_loadingBar = nullptr;
        EXPECT_EQ(bar.m_percent, shown);
    }
}

TEST_F(WorldBlocksTest, LeaderBlocks) {
    struct Case {
        const char* block;
        int skill, experience;
        bool changed;
        int rankYear0;
    };
    // Skill is cut to 10, and experience is raised to fit the skill: 30 becomes 120 at skill 5,
    // while 500 at skill 2 already suffices and stays. A leader has four rank years. With five
    // given as 1 to 5, slot 0 ends up with 4, so the entries fill the slots from the last to the
    // first and the fifth is ignored. The keys special and remark are passed over with their
    // values.
    const Case kCases[] = {
        // Without rank years a leader keeps the default ones (1990 for rank 0).
        {"name = \"A\" skill = 5 experience = 30", 5, 120, false, 1990},
        {"skill = 12", 10, 600, false, 1990},
        {"skill = 2 experience = 500 changed = yes", 2, 500, true, 1990},
        {"rank_year = 1 rank_year = 2 rank_year = 3 rank_year = 4 rank_year = 5", 0, 0, false, 4},
        {"id = { type = 6 id = 77 } special = x remark = { a = b }", 0, 0, false, 1990},
    };
    for (const Case& c : kCases) {
        CScriptReader reader;
        reader.OpenText(std::string(c.block) + " }", "leader.txt");
        CVQLeader leader;
        ASSERT_EQ(leader.Read(reader), 0) << c.block;
        EXPECT_EQ(leader.m_skill, c.skill) << c.block;
        EXPECT_EQ(leader.m_experience, c.experience) << c.block;
        EXPECT_EQ(leader.m_changed, c.changed) << c.block;
        EXPECT_EQ(leader.m_rankYears[0], c.rankYear0) << c.block;
        // Holds for the cases without an id key as well: a leader that names none is given an
        // identity when its block ends.
        EXPECT_FALSE(leader.GetID().IsNull()) << c.block;
    }
}

TEST_F(WorldBlocksTest, MinisterBlockJoinsTheMinisterListAsTheCountrysOwn) {
    ReadText(World("minister = { id = { type = 9 id = 4711 } name = \"Anna Example\" position = ForeignMinister }"));
    const CVQCountry* germany = Germany();
    ASSERT_NE(germany, nullptr);
    const CMinister* found = nullptr;
    // Next both returns the entry and moves on, so the for statement has no step of its own;
    // calling it twice in the body would skip entries.
    for (auto it = g_global->ministerPool.Begin(); it.IsValid();) {
        const CMinister* minister = it.Next().Get();
        if (minister && minister->GetID() == CVQID(9, 4711)) found = minister;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->country, germany->GetIndex());
    EXPECT_EQ(found->position, 2);
    bool offered = false;  // the country may now appoint the minister to the post
    for (auto it = germany->ministerReplacements.Begin(); it.IsValid();) {
        const CMinisterReplacement* entry = it.Next().Get();
        offered = offered || (entry && entry->minister == CVQID(9, 4711) && entry->position == 2);
    }
    EXPECT_TRUE(offered);
    // A plain value where a block is expected is fatal. This read goes on top of the world above,
    // which does not matter as only the message is looked at.
    EXPECT_NE(FailureOf(World("minister = 3")).find("No left curly"), std::string::npos);
}

TEST_F(WorldBlocksTest, LeaderBlockNamingAnExistingLeaderChangesIt) {
    auto existing = std::make_unique<CVQLeader>();
    existing->SetID(CVQID(kIdTypeLeader, 42));
    // The raw pointer is taken before the leader is moved into g_leaders. Moving the unique_ptr
    // leaves the object where it is, so held stays valid and shows the changes made by the block.
    CVQLeader* held = existing.get();
    g_leaders.push_back(std::move(existing));
    ReadText(World("leader = { id = { type = 6 id = 42 } name = \"Renamed\" rank = 2 }"));
    EXPECT_EQ(held->m_name, "Renamed");
    EXPECT_EQ(held->m_rank, 2);
    EXPECT_TRUE(held->m_changed);
    EXPECT_EQ(g_leaders.size(), 1u);  // the reading object was freed
    EXPECT_TRUE(Germany()->dormant_leaders.IsEmpty());

    // An id held by an object of another type is not taken: a new identity of the leader's own.
    CVQGameEvent event(43);
    CScriptReader reader;
    reader.OpenText("id = { type = 7 id = 43 } }", "leader.txt");
    CVQLeader leader;
    // The block names an id that the event above holds, which Read reports as -3. The lookup
    // afterwards makes sure the leader did not take the event's place under that id.
    EXPECT_EQ(leader.Read(reader), -3);
    EXPECT_NE(LookupIdentity(CVQID(kIdTypeScriptedEvent, 43)), &leader);
}

TEST_F(WorldBlocksTest, UnheldIdOfAnotherTypeGetsANewIdentity) {
    CScriptReader reader;
    reader.OpenText("id = { type = 7 id = 44 } }", "leader.txt");
    CVQLeader leader;
    // In contrast to a held id, a free one of the wrong type is no error: Read returns 0 and gives
    // the leader an identity of another type. Id 44 stays unregistered, so an event may still take
    // it later.
    EXPECT_EQ(leader.Read(reader), 0);
    EXPECT_NE(leader.GetID().type, kIdTypeScriptedEvent);
    EXPECT_EQ(LookupIdentity(CVQID(kIdTypeScriptedEvent, 44)), nullptr);
}

TEST_F(WorldBlocksTest, LeaderWritesWhatItReads) {
    CScriptReader reader;
    reader.OpenText("id = { type = 6 id = 50 } name = \"Writer\" category = admiral trait = engineer trait = seawolf "
                    "rank = 1 skill = 3 changed = yes }",
                    "leader.txt");
    CVQLeader leader;
    ASSERT_EQ(leader.Read(reader), 0);
    EXPECT_TRUE(leader.HasTrait(5));
    EXPECT_TRUE(leader.HasTrait(10));
    EXPECT_EQ(leader.m_kind, 1);
    std::unique_ptr<CLSList> written(leader.ToScript());
    std::string keys;
    // Every entry of the written list has to be a key with a value; the keys are gathered with a
    // blank after each so that their order can be compared as one string.
    for (auto* node = written->GetHeadNode(); node; node = node->next) {
        CLSymbol* pair = node->value->AsSymbol();
        ASSERT_NE(pair, nullptr);
        keys += std::string(pair->GetIdentifier()->GetText()) + " ";
    }
    // The order is part of the check. Keys that were never in the text, such as picture and
    // origin, are written too, rank_year comes four times, once for each slot, and trait once for
    // each trait the leader has.
    EXPECT_EQ(keys,
              "id name picture category rank rank_year rank_year rank_year rank_year max_skill startyear endyear skill "
              "experience trait trait origin changed ");
}

TEST_F(WorldBlocksTest, UnknownLeaderCategoryAndKeyAreFatal) {
    EXPECT_NE(FailureOf(World("leader = { category = pilot }")).find("unknown leader type"), std::string::npos);
    ClearWorld();
    EXPECT_NE(FailureOf(World("leader = { wings = 2 }")).find("Leader : unexpected field"), std::string::npos);
}

// The file is read only when the country block has no leadertable key. An empty table is enough to
// keep it out, while a loose leader block is not: in that case the file's one leader makes the
// count 1 and the block's own leader is not in the table.
TEST_F(WorldBlocksTest, LeadersFileFillsAnEmptyLeaderTable) {
    struct Case {
        const char* name;
        const char* plainFile;
        const char* modFile;
        const char* germany;
        int expected;
    };
    const Case kCases[] = {
        {"file present", "leader = { name = \"A\" } leader = { name = \"B\" }", nullptr, "", 2},
        {"file absent", nullptr, nullptr, "", 0},
        {"table given", "leader = { name = \"A\" }", nullptr, "leadertable = { }", 0},
        {"leaders but no table", "leader = { name = \"A\" }", nullptr, "leader = { name = \"C\" }", 1},
        // The base folder decides that the file exists; the mod's copy is the one read.
        {"mod copy", "leader = { name = \"A\" }", "leader = { name = \"M1\" } historicalleader = { name = \"M2\" }", "", 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ClearWorld();
        // Files of the case before would otherwise still be there; "file absent" is only true
        // because of this.
        fs::remove_all(m_root / "db");
        fs::remove_all(m_root / "Mod");
        g_modFolder = c.modFile ? "Mod" : "";
        if (c.plainFile) WriteFile("db/leaders/leadersGER", c.plainFile);
        if (c.modFile) WriteFile("Mod/db/leaders/leadersGER", c.modFile);
        ReadText(World(c.germany));
        ASSERT_NE(Germany(), nullptr);
        EXPECT_EQ(Germany()->leadertable.GetCount(), c.expected);
    }
}

// ---- Divisions.

TEST_F(WorldBlocksTest, DivisionStrengthEndsWithinTheFinalMaximum) {
    struct Case {
        const char* values;
        float strength;
    };
    // The strength is cut once the whole block is read, so the order of the two keys does not
    // matter. If it were cut as it is read, "strength = 40 max_strength = 30" would keep 40. A
    // maximum alone also pulls down a strength that was not given.
    const Case kCases[] = {
        {"strength = 40 max_strength = 30", 30.0f},
        {"max_strength = 30", 30.0f},
        {"strength = 120 max_strength = 150", 120.0f},
        {"max_strength = 150 strength = 120", 120.0f},
        {"strength = 40", 40.0f},
    };
    for (const Case& c : kCases) {
        ClearWorld();
        ReadText(World(std::string("landdivision = { type = infantry ") + c.values + " }"));
        ASSERT_EQ(Germany()->divisions.size(), 1u) << c.values;
        EXPECT_FLOAT_EQ(Germany()->divisions[0]->m_strength, c.strength) << c.values;
    }
}

// The same blocks are read twice, first as a scenario and then as a saved game. In a scenario the
// stocks are filled and the limits come from the model: 30 + 2 is 32 for the army and 30 + 1 is 31
// for the ship. In a save the 12 and the 1 from the text stand.
TEST_F(WorldBlocksTest, ScenarioDivisionsTakeTheirModelSavedOnesKeepTheirState) {
    const std::string army = "landdivision = { type = infantry model = 2 organisation = 12 supplies = 1 }";
    const std::string ship = "navaldivision = { type = destroyer model = 1 organisation = 12 supplies = 1 }";
    ReadText(World(army + ship, false));
    ASSERT_EQ(Germany()->divisions.size(), 2u);
    const CDivision& scenarioArmy = *Germany()->divisions[0];
    const CDivision& scenarioShip = *Germany()->divisions[1];
    EXPECT_FLOAT_EQ(scenarioArmy.m_organisation, 12.0f);      // an army keeps what it was given
    EXPECT_FLOAT_EQ(scenarioArmy.m_maxOrganisation, 32.0f);   // the rest is the model's
    EXPECT_FLOAT_EQ(scenarioShip.m_organisation, 31.0f);      // a ship takes the model's
    EXPECT_FLOAT_EQ(scenarioArmy.m_supplies, scenarioArmy.m_maxSupplyStock);  // full stocks
    // Rules out that the stock seems full only because the model's limit happens to be the 1 from
    // the text.
    EXPECT_GT(scenarioArmy.m_maxSupplyStock, 1.0f);

    ClearWorld();
    ReadText(World(army + "landdivision = { type = infantry model = 2 max_supply_stock = -1 supplyconsumption = 2 }"));
    ASSERT_EQ(Germany()->divisions.size(), 2u);
    const CDivision& savedArmy = *Germany()->divisions[0];
    const CDivision& savedWithoutStocks = *Germany()->divisions[1];
    EXPECT_FLOAT_EQ(savedArmy.m_organisation, 12.0f);
    EXPECT_FLOAT_EQ(savedArmy.m_supplies, 1.0f);
    // A capacity of -1 asks for one worked out from the consumption: 2 a day for this army gives
    // 14.
    EXPECT_FLOAT_EQ(savedWithoutStocks.m_maxSupplyStock, 14.0f);
    EXPECT_FLOAT_EQ(savedWithoutStocks.m_supplies, 14.0f);  // neither stock given: full
}

TEST_F(WorldBlocksTest, MissingCapacitiesFollowFromConsumptionByKind) {
    // The days covered differ by kind. Supplies of an army last 7 days, so 2 gives 14; oil of a
    // ship lasts 30, so 1 gives 30; supplies of an air division last 14, so 1 gives 14. The stocks
    // themselves are given as 0 here, which keeps the case apart from the one that fills them.
    ReadText(World("landdivision = { supplyconsumption = 2 max_supply_stock = -1 supplies = 0 }"
                   "navaldivision = { fuelconsumption = 1 max_oil_stock = -1 oil = 0 }"
                   "airdivision = { supplyconsumption = 1 max_supply_stock = -1 oil = 0 }"));
    ASSERT_EQ(Germany()->divisions.size(), 3u);
    EXPECT_FLOAT_EQ(Germany()->divisions[0]->m_maxSupplyStock, 14.0f);
    EXPECT_FLOAT_EQ(Germany()->divisions[1]->m_maxOilStock, 30.0f);
    EXPECT_FLOAT_EQ(Germany()->divisions[2]->m_maxSupplyStock, 14.0f);
}

// A lone brigade of the pool is saved without a division type and reads back as one.
TEST_F(WorldBlocksTest, ALoneBrigadeOfThePoolReadsBackAsOne) {
    // The second division is there for contrast: infantry is type 0, so "no type" needs a number
    // of its own and cannot be read off a zero.
    ReadText(World("landdivision = { extra = artillery brigade_model = 1 } landdivision = { type = infantry }"));
    ASSERT_EQ(Germany()->divisions.size(), 2u);
    EXPECT_EQ(Germany()->divisions[0]->m_type, kNoDivisionType);
    EXPECT_EQ(Germany()->divisions[0]->GetBrigadeType(), BrigadeTypeFromText("artillery"));
    EXPECT_EQ(Germany()->divisions[1]->m_type, 0);
}

TEST_F(WorldBlocksTest, DivisionBrigades) {
    // Naming extra1 a second time replaces the first brigade and does not add a third, so the
    // count stays at 2.
    ReadText(World("navaldivision = { type = destroyer extra1 = naval_asw brigade_model1 = 1 extra2 = naval_radar_s "
                   "brigade_model2 = 2 extra1 = naval_asw }"));
    ASSERT_EQ(Germany()->divisions.size(), 1u);
    CDivision& ship = *Germany()->divisions[0];
    ASSERT_EQ(ship.GetBrigadeCount(), 2);
    EXPECT_EQ(ship.GetBrigadeType(0), BrigadeTypeFromText("naval_asw"));
    EXPECT_EQ(ship.GetBrigadeModel(1), 2);
    std::unique_ptr<CLSList> written(ship.ToScript());
    std::string keys;
    for (auto* node = written->GetHeadNode(); node; node = node->next)
        keys += std::string(node->value->AsSymbol()->GetIdentifier()->GetText()) + " ";
    EXPECT_NE(keys.find("extra1 brigade_model1 extra2 brigade_model2 "), std::string::npos) << keys;
    // Each key is followed by a blank, so this search finds the unnumbered key only and does not
    // match "extra1 ". A ship must use the numbered keys, or its second brigade would be lost on
    // reading.
    EXPECT_EQ(keys.find("extra "), std::string::npos) << keys;

    // A scenario army keeps the last brigade named, with the model of brigade_model.
    ClearWorld();
    // The second brigade key takes the place of the artillery although it is numbered, while the
    // model 1 given before it stays.
    ReadText(World("landdivision = { type = infantry extra = artillery brigade_model = 1 extra2 = anti_tank }", false));
    ASSERT_EQ(Germany()->divisions.size(), 1u);
    EXPECT_EQ(Germany()->divisions[0]->GetBrigadeType(), BrigadeTypeFromText("anti_tank"));
    EXPECT_EQ(Germany()->divisions[0]->m_brigadeModel, 1);

    // A saved air division attaches its brigade whichever of type and model comes first.
    ClearWorld();
    ReadText(World("airdivision = { type = interceptor brigade_model = 3 extra = cag }"));
    ASSERT_EQ(Germany()->divisions.size(), 1u);
    EXPECT_EQ(Germany()->divisions[0]->GetBrigadeType(), BrigadeTypeFromText("cag"));
    EXPECT_EQ(Germany()->divisions[0]->GetBrigadeModel(0), 3);

    // Only with both: a type without a model names no model to attach.
    ClearWorld();
    ReadText(World("airdivision = { type = interceptor extra = cag }"));
    ASSERT_EQ(Germany()->divisions.size(), 1u);
    EXPECT_EQ(Germany()->divisions[0]->GetBrigadeType(), 0);
}

TEST_F(WorldBlocksTest, DivisionFailures) {
    struct Case {
        const char* block;
        bool saved;
        const char* message;
    };
    // Which keys are known depends on the kind: the detection value belongs to no land division
    // and extra2 to no air division. The model numbers are checked in scenarios, where the
    // division is built from its model, so those cases are read with saved = false.
    const Case kCases[] = {
        {"landdivision = { surfacedetectioncapability = 1 }", true, "Unknown "},
        {"airdivision = { extra2 = cag }", true, "Unknown "},
        {"landdivision = { type = infantry model = 5 }", false, "Illegal model 5 for"},
        {"landdivision = { type = infantry extra = artillery brigade_model = 9 }", false, "Illegal model 9 for"},
    };
    for (const Case& c : kCases) {
        ClearWorld();
        EXPECT_NE(FailureOf(World(c.block, c.saved)).find(c.message), std::string::npos) << c.block;
    }
}

TEST_F(WorldBlocksTest, DivisionProvincesOffTheMapReadAsNone) {
    // The bad ids lie on both sides of the map, with 40 exactly one past the last. The good target
    // 5 next to a bad location shows that each key is judged alone. Negative experience becomes 0.
    ReadText(World("landdivision = { location = 99999 redep_target = 5 experience = -5 }"
                   "landdivision = { location = -3 redep_target = 40 }"));
    ASSERT_EQ(Germany()->divisions.size(), 2u);
    EXPECT_EQ(Germany()->divisions[0]->m_location, 0);
    EXPECT_EQ(Germany()->divisions[0]->m_redeployTarget, 5);
    EXPECT_FLOAT_EQ(Germany()->divisions[0]->m_experience, 0.0f);
    EXPECT_EQ(Germany()->divisions[1]->m_location, 0);
    EXPECT_EQ(Germany()->divisions[1]->m_redeployTarget, 0);
}

// ---- Units.

TEST_F(WorldBlocksTest, UnitWithoutIdGetsADynamicIdentity) {
    ReadText(World("landunit = { name = \"First\" location = 2 }"));
    CVQUnit* army = UnitOfKind(kUnitLand);
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(army->GetID().type, kIdTypeFirstDynamic);
    EXPECT_EQ(army->GetLocation(), 2);
    EXPECT_STREQ(army->GetName(), "First");
    EXPECT_FALSE(army->m_development);
}

TEST_F(WorldBlocksTest, UnitLocationThatCannotBeEnteredIsTheCapital) {
    for (const char* location : {"12", "99999", "-1"}) {
        ClearWorld();
        // Marked anew in each pass, after ClearWorld, so the case does not depend on what clearing
        // does to the province array.
        g_provinces[kUnenterableProvince].unenterable = 1;
        ReadText(World(std::string("landunit = { location = ") + location + " }"));
        ASSERT_NE(UnitOfKind(kUnitLand), nullptr) << location;
        EXPECT_EQ(UnitOfKind(kUnitLand)->GetLocation(), kGermanCapital) << location;
    }
}

TEST_F(WorldBlocksTest, UnitDevelopmentFlag) {
    EXPECT_NE(FailureOf(World("landunit = { location = 2 development = maybe }")).find("Illegal Argument"),
              std::string::npos);
    for (const char* value : {"yes", "no"}) {
        ClearWorld();
        // The pass for "yes" leaves a finish event in the queue; without this the pass for "no"
        // would count it and report 1.
        g_scheduler.RemoveAll();
        ReadText(World(std::string("navalunit = { location = 3 landunit = { location = 3 development = ") + value + " } }"));
        CVQUnit* army = UnitOfKind(kUnitLand);
        ASSERT_NE(army, nullptr);
        EXPECT_EQ(army->m_development, std::string(value) == "yes") << value;  // a carried unit keeps its flag
        int finished = 0;
        // The comparison adds 1 for a match and 0 otherwise. The army is carried by the fleet
        // here, so exactly one event also means that it is not posted once more on behalf of the
        // carrier.
        g_scheduler.ForEach([&](CVQEvent* event) { finished += event->GetType() == _CVQEVT_UNIT_FINISH_; });
        EXPECT_EQ(finished, std::string(value) == "yes" ? 1 : 0) << value;
    }
}

TEST_F(WorldBlocksTest, UnitMovementPostsOneLocalStep) {
    ReadText(World("landunit = { location = 2 movetime = { year = 1938 month = june } movement = { 3 4 } retreat = yes }"
                   "landunit = { location = 2 movement = { 3 99999 } }"));
    // The units come in the order of their blocks, so the first land unit is the one with the
    // valid path. The second names province 99999 as its last step, and the whole path is dropped,
    // not just that step.
    CVQUnit* moving = UnitOfKind(kUnitLand);
    CVQUnit* dropped = UnitOfKind(kUnitLand, 1);
    ASSERT_NE(moving, nullptr);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(moving->m_path, (std::vector<int>{3, 4}));
    EXPECT_TRUE(moving->m_retreating);
    // It moves on as a unit given the order, and retreats as one that lost its battle: no mission.
    EXPECT_EQ(moving->GetMoveFilter(), CVQUnit::EMoveFilter::kMoving);
    EXPECT_EQ(moving->GetMission().m_type, kMissionNone);
    // With no mission the target is the province the unit stands in, here 2, and not the end of
    // its path.
    EXPECT_EQ(moving->GetMission().m_target, 2);
    EXPECT_EQ(moving->m_flagPicture, "gfx\\map\\flags\\flag_retreat.bmp");
    EXPECT_NE(moving->GetPendingMoveEvent(), nullptr);
    EXPECT_TRUE(dropped->m_path.empty());
    int steps = 0;
    g_scheduler.ForEach([&](CVQEvent* event) { steps += event->GetType() == _CVQEVT_UNITSERVERUPDATE_; });
    // One event for the moving unit alone: the dropped path must not post a step, and neither may
    // a path of two provinces post two.
    EXPECT_EQ(steps, 1);
}

TEST_F(WorldBlocksTest, OverfullAirUnitIsSplitByTheMaximum) {
    struct Case {
        int maximum;
        int divisions;
        std::vector<int> expected;
    };
    // Five divisions with a maximum of 2 leave two in the unit that was read and make new units of
    // two and one. As the new ones come first in the list, the sizes read 2, 1, 2. Exactly as many
    // divisions as the maximum cause no split.
    const Case kCases[] = {
        // The new air units join the country's list ahead of the one read, which joins after its block.
        {2, 5, {2, 1, 2}},
        {0, 3, {1, 1, 1}},  // a maximum below 1 counts as 1
        {4, 4, {4}},
    };
    for (const Case& c : kCases) {
        ClearWorld();
        g_global->maxAirGroupDivisions = c.maximum;
        std::string block = "airunit = { location = 2 ";
        // Each division gets an organisation of its own, 10, 11 and so on, which serves as a mark
        // to recognise it by after the split.
        for (int i = 0; i < c.divisions; ++i)
            block += "division = { type = interceptor organisation = " + std::to_string(10 + i) + " } ";
        ReadText(World(block + "}"));
        std::vector<int> counts;
        std::vector<float> organisation;
        for (auto* node = Germany()->GetUnitList().GetHeadNode(); node; node = node->next) {
            if (!node->value || !node->value->IsAir()) continue;
            counts.push_back(node->value->GetDivisionCount());
            for (const auto& division : node->value->m_divisions) organisation.push_back(division->m_organisation);
        }
        EXPECT_EQ(counts, c.expected) << c.maximum << " " << c.divisions;
        EXPECT_TRUE(Germany()->divisions.empty());
        // Moved from group to group, never through the pool: each keeps its organisation.
        std::sort(organisation.begin(), organisation.end());
        ASSERT_EQ(organisation.size(), static_cast<size_t>(c.divisions));
        for (int i = 0; i < c.divisions; ++i) EXPECT_EQ(organisation[static_cast<size_t>(i)], 10.0f + i);
    }
}

TEST_F(WorldBlocksTest, ProvinceKeysOfUnitsOffTheMapReadAsNone) {
    // Both bad ids, 99999 and 41, become 0, while 3 and 4 from the same block are kept.
    ReadText(World("landunit = { location = 2 home = 99999 prevprov = 3 target = 41 staging_province = 4 }"));
    CVQUnit* army = UnitOfKind(kUnitLand);
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(army->m_home, 0);
    EXPECT_EQ(army->m_prevprov, 3);
    EXPECT_EQ(army->m_invasionTarget, 0);
    EXPECT_EQ(army->m_stagingProvince, 4);
}

// A unit that has no home yet is saved with the home it would take, but only the saving machine
// saves (the host's autosave): the unit itself keeps no home until its own hour gives it one.
TEST_F(WorldBlocksTest, SavingWritesTheHomeAUnitWouldTakeAndLeavesTheUnitAsItIs) {
    // Province 21 belongs to France, so the unit does not stand on ground that could serve as its
    // home, and none is set on reading.
    ReadText(World("landunit = { name = \"Abroad\" location = 21 }"));
    CVQUnit* army = UnitOfKind(kUnitLand);
    ASSERT_NE(army, nullptr);
    ASSERT_EQ(army->m_home, 0);
    ASSERT_EQ(Save("scenarios\\save games\\home.vqg"), 0);
    EXPECT_EQ(army->m_home, 0);
    const std::string saved = ReadBytes("scenarios/save games/home.vqg");
    size_t at = saved.find("home = ");
    // Accepts the text only where a blank, tab or line end comes before it, so that a longer key
    // that merely ends in "home" is not taken for it.
    while (at != std::string::npos && at > 0 && !std::isspace(static_cast<unsigned char>(saved[at - 1])))
        at = saved.find("home = ", at + 1);
    ASSERT_NE(at, std::string::npos) << saved;
    // The 7 is the length of "home = "; atoi then reads the digits and stops at the line end.
    const int home = std::atoi(saved.c_str() + at + 7);
    EXPECT_TRUE(home >= 1 && home <= 3) << home << " is not one of Germany's provinces";
    // Now the unit picks its home for itself. Getting the number that was saved shows that saving
    // used the same rule and only left the result out of the unit.
    army->UpdateHomeProvince();
    EXPECT_EQ(army->m_home, home);
}

// A unit's last attack holds off its next one (an army's attack delay, a fleet's daily port strike,
// an air group's next air battle) and tells submarine hunters of a raider. Every kind's comes back
// from a save; a fleet or an air group that never struck writes none and reads none.
TEST_F(WorldBlocksTest, EveryKindKeepsItsLastAttackThroughASave) {
    // The first unit of each kind will strike. The second fleet and the second air unit never do,
    // and stand for the case without a date.
    ReadText(World("landunit = { location = 2 } navalunit = { location = 3 } airunit = { location = 2 }"
                   " navalunit = { location = 3 } airunit = { location = 2 }"));
    const struct {
        const char* name;
        int kind;
    } kKinds[] = {{"army", kUnitLand}, {"fleet", kUnitNaval}, {"air group", kUnitAir}};
    std::vector<int32_t> struck;
    for (const auto& kind : kKinds) {
        CVQUnit* unit = UnitOfKind(kind.kind);
        ASSERT_NE(unit, nullptr) << kind.name;
        CGameDate date(0, 1, 4, 1938);
        // The vector grows with each kind, so the three dates lie 5, 6 and 7 hours after the
        // start. A date that came back on the wrong unit would show.
        date.AddHours(5 + static_cast<int>(struck.size()));
        unit->m_lastStrike = date;
        struck.push_back(date.GetTotalHours());
    }
    ASSERT_EQ(Save("scenarios\\save games\\struck.vqg"), 0);
    const std::string saved = ReadBytes("scenarios/save games/struck.vqg");
    size_t written = 0;
    for (size_t at = saved.find("attack = {"); at != std::string::npos; at = saved.find("attack = {", at + 1)) ++written;
    EXPECT_EQ(written, std::size(kKinds)) << "one for each unit that struck";
    // The units, the scenario information and the queued events all have to go before the file is
    // read, so that the second world comes from the save alone.
    ClearWorld();
    DeleteScenarioInformation();
    g_scheduler.RemoveAll();
    {
        CScriptReader reader;
        ASSERT_TRUE(reader.Open("scenarios\\save games\\struck.vqg", "r"));
        reader.ReadFile();
        reader.Close();
    }
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        const CVQUnit* unit = UnitOfKind(kKinds[i].kind);
        ASSERT_NE(unit, nullptr) << kKinds[i].name;
        EXPECT_EQ(unit->m_lastStrike.GetTotalHours(), struck[i]) << kKinds[i].name;
        if (kKinds[i].kind == kUnitLand) continue;
        const CVQUnit* never = UnitOfKind(kKinds[i].kind, 1);
        ASSERT_NE(never, nullptr) << kKinds[i].name;
        // Year 0 marks a date that was never set.
        EXPECT_EQ(never->m_lastStrike.GetYear(), 0) << kKinds[i].name << " that never struck";
    }
}

// A world with every unit kind, carried units of two countries, leaders and provinces.
const char kUnitWorld[] = R"(
    leader = { id = { type = 6 id = 300 } name = "Free" skill = 2 }
    leadertable = { leader = { id = { type = 6 id = 301 } name = "Waiting" } }
    dormant_leaders = { 300 }
    landunit = { id = { type = 4712 id = 900 } name = "Army" location = 2 home = 2
      mission = { type = attack target = 3 startdate = { year = 1938 } }
      leader = { id = { type = 6 id = 302 } name = "Leading" skill = 4 trait = engineer }
      unit_detected = { country = FRA date = { year = 1938 month = may day = 2 } }
      unit_detected = { country = "---" date = { year = 1938 month = may day = 3 } }
      unit_detected = { country = XYZ date = { year = 1938 month = may day = 4 } }
      movetime = { year = 1938 month = june } movement = { 3 }
      division = { id = { type = 4712 id = 901 } name = "1st" type = infantry model = 1 extra = artillery brigade_model = 1 }
      dig_in = 2 invasion = yes target = 4 }
    navalunit = { id = { type = 4712 id = 910 } name = "Fleet" location = 3 base = 3 patrol = yes
      division = { id = { type = 4712 id = 911 } name = "Ship" type = destroyer extra1 = naval_asw brigade_model1 = 1 }
      landunit = { id = { type = 4712 id = 920 } name = "Guest" location = 0 owner = "FRA"
        division = { id = { type = 4712 id = 921 } name = "Guests" type = infantry } }
      airunit = { id = { type = 4712 id = 930 } name = "Wing" location = 0
        division = { id = { type = 4712 id = 931 } name = "Planes" type = interceptor } } }
    airunit = { id = { type = 4712 id = 940 } name = "Air" location = 2 base = 2
      division = { id = { type = 4712 id = 941 } name = "Bombers" type = tactical_bomber nuke = yes } }
    airdivision = { id = { type = 4712 id = 950 } name = "Pool" type = interceptor }
)";
// Passed to World as its argument more, so it is read before the country blocks. Province 2 is
// Germany's and fills many of the keys at once; 19 is one of the water provinces.
const char kProvinceWorld[] = R"(
province = { id = 2 ic = 2 nuclear_reactor = 1 naval_base = 1 manpower = 3 max_manpower = 5 oilpool = 7
  terrain = "forest" weather = snowing points = 4 prioritized = yes
  convoy = { country = "FRA" date = { year = 1938 month = may day = 1 } }
  nationalism = { year = 1930 } control = { year = 1937 } }
province = { id = 19 ic = 1 terrain = lake }
)";

TEST_F(WorldBlocksTest, SavedWorldReloadsAndSavesByteIdentically) {
    g_global->miscEconomy[76] = 30.0f;
    ReadText(World(kUnitWorld, true, kProvinceWorld));
    ASSERT_NE(Germany(), nullptr);
    CVQUnit* fleet = UnitOfKind(kUnitNaval);
    ASSERT_NE(fleet, nullptr);
    ASSERT_EQ(fleet->m_carried.size(), 2u);
    // The carried army is in Germany's list as well, after the one on land, hence the skip of 1.
    // Its owner key names France, but that is only noted as pending: the owner stays the country
    // whose block it was read in.
    CVQUnit* guest = UnitOfKind(kUnitLand, 1);
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->m_carrier, fleet);
    EXPECT_EQ(guest->m_pendingOwner, CountryIdFromTag("FRA"));
    EXPECT_EQ(guest->m_owner, CountryIdFromTag("GER"));
    ASSERT_NE(UnitOfKind(kUnitLand)->m_leader, nullptr);
    EXPECT_EQ(UnitOfKind(kUnitLand)->m_leader->m_name, "Leading");
    EXPECT_EQ(Germany()->dormant_leaders.GetCount(), 1);
    EXPECT_TRUE(Germany()->dormant_leaders.GetHead()->m_dormant);
    EXPECT_EQ(Germany()->leadertable.GetCount(), 1);

    ASSERT_EQ(Save("scenarios\\save games\\units.vqg"), 0);
    std::string first = ReadBytes("scenarios/save games/units.vqg");
    // Two saves that both left out a part would still be equal, so the first one is checked for
    // each kind of block before the comparison means anything.
    for (const char* expected : {"landunit = {", "navalunit = {", "airunit = {", "owner = \"FRA\"", "airdivision = {",
                                 "leadertable = {", "province = {", "convoy = {", "naval_base = {"})
        EXPECT_NE(first.find(expected), std::string::npos) << expected;
    ClearWorld();
    g_leaders.clear();  // as a new session starts without the last one's leaders
    DeleteScenarioInformation();
    g_scheduler.RemoveAll();
    {
        CScriptReader reader;
        ASSERT_TRUE(reader.Open("scenarios\\save games\\units.vqg", "r"));
        reader.ReadFile();
        reader.Close();
    }
    ASSERT_EQ(Save("scenarios\\save games\\units.vqg"), 0);
    std::string second = ReadBytes("scenarios/save games/units.vqg");
    // Country 0's detection comes back; an unknown tag's does not stand in for it.
    EXPECT_EQ(UnitOfKind(kUnitLand)->m_detected[0].GetDay(), 3);
    EXPECT_NE(first.find("country = \"---\""), std::string::npos);
    // This form of mismatch stops at the end of the shorter text, so a difference equal to
    // first.size() only says that the first save is a prefix of the second. The comparison of the
    // sizes at the end catches extra bytes. On failure the message shows 300 bytes of each text,
    // from 200 before the first difference.
    const size_t differs = std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first - first.begin();
    EXPECT_EQ(differs, first.size()) << first.substr(differs > 200 ? differs - 200 : 0, 300) << "\n----\n"
                                     << second.substr(differs > 200 ? differs - 200 : 0, 300);
    EXPECT_EQ(first.size(), second.size());
}

// ---- Provinces.

TEST_F(WorldBlocksTest, ProvinceBuildings) {
    ReadText(World("", true, kProvinceWorld + std::string("province = { id = 30 ic = 3 }")));
    const CProvince& province = g_provinces[2];
    EXPECT_FLOAT_EQ(province.GetBuilding(kBuildingTypeIndustry).currentSize, 2.0f);
    // The full size is held a thousandth above the current one: ic = 2 reads as 2 and 2.001.
    EXPECT_FLOAT_EQ(province.GetBuilding(kBuildingTypeIndustry).size, 2.001f);
    EXPECT_GE(province.GetBuilding(kBuildingTypeNuclearReactor).size, 1.001f);
    EXPECT_TRUE(province.GetBuilding(kBuildingTypeNavalBase).IsNavalBase());
    EXPECT_EQ(province.hasNavalBase, 1);
    EXPECT_EQ(g_provinces[kNoAreaProvince].GetBuilding(kBuildingTypeIndustry).type, 0);  // no area: dropped
    // A lake keeps its buildings but writes none.
    EXPECT_EQ(g_provinces[19].GetBuilding(kBuildingTypeIndustry).type, kBuildingTypeIndustry);
    std::unique_ptr<CLSList> lake(g_provinces[19].ToScript());
    // The building is still in memory, as checked just before, so it must be the writer that
    // leaves it out.
    for (auto* node = lake->GetHeadNode(); node; node = node->next)
        EXPECT_STRNE(node->value->AsSymbol()->GetIdentifier()->GetText(), "ic");
}

TEST_F(WorldBlocksTest, ProvinceTerrainWeatherAndManpower) {
    struct Case {
        const char* pairs;
        int terrain, weather;
        float manpower;
    };
    // Names are read with or without quotes. "swamps" ends at terrain 0, like plains. Negative
    // manpower becomes 0, while 100 is still accepted and 101 is fatal, as the check after the
    // loop shows.
    const Case kCases[] = {
        {"terrain = \"plains\" manpower = 100", 0, 0, 100.0f},
        {"terrain = river weather = blizzard manpower = -5", 9, 5, 0.0f},
        {"terrain = ocean weather = fog", 8, 7, 0.0f},
        {"terrain = \"swamps\" weather = muddy", 0, 6, 0.0f},
        {"terrain = hills weather = winter", 5, 1, 0.0f},
        {"manpower = 97.5", 1, 0, 97.5f},  // the fraction a manpower event leaves
    };
    for (const Case& c : kCases) {
        // Terrain starts at 1 in every case, so an expected 0 can only come from the text, and the
        // last case, which names no terrain, must leave the 1 alone.
        g_provinces[3].terrain = 1;
        g_provinces[3].weather = 0;
        g_provinces[3].manpower = 0.0f;
        ReadText(std::string("province = { id = 3 ") + c.pairs + " }");
        EXPECT_EQ(g_provinces[3].terrain, c.terrain) << c.pairs;
        EXPECT_EQ(g_provinces[3].weather, c.weather) << c.pairs;
        EXPECT_FLOAT_EQ(g_provinces[3].manpower, c.manpower) << c.pairs;
    }
    EXPECT_NE(FailureOf("province = { id = 3 manpower = 101 }").find("Out of range Manpower"), std::string::npos);
    EXPECT_NE(FailureOf("province = { id = 3 harbour = 1 }").find("Province : Unexpected field"), std::string::npos);
}

TEST_F(WorldBlocksTest, ConvoyDatesSpreadToEnemiesAndAllies) {
    ReadText(World(""));
    const int france = CountryIdFromTag("FRA");
    const int germany = CountryIdFromTag("GER");
    // The war has to be in place before the province is read, because the convoy date is passed on
    // to other countries at that moment.
    Germany()->GetRelation(france).war = 1;
    ReadText("province = { id = 4 convoy = { country = \"FRA\" date = { year = 1938 month = april } } "
             "convoy = { country = \"GER\" date = { year = 1938 month = march } } }");
    ReadText("province = { id = 4 convoy = { country = \"FRA\" date = { } } }");
    // Months count from 0, so April is 3 and March is 2. France's April date also becomes
    // Germany's raid date, as the two are at war, while Germany's own convoy date stays at March.
    EXPECT_EQ(g_provinces[4].GetConvoyDate(france).GetMonth(), 3);  // an unset date keeps the set one
    EXPECT_EQ(g_provinces[4].GetConvoyRaidDate(germany).GetMonth(), 3);
    EXPECT_EQ(g_provinces[4].GetConvoyDate(germany).GetMonth(), 2);
}

TEST_F(WorldBlocksTest, ProvinceReadWriteReadKeepsItsState) {
    ReadText(World("", true, kProvinceWorld));
    std::unique_ptr<CLSList> written(g_provinces[2].ToScript());
    ASSERT_NE(written, nullptr);
    g_global->miscEconomy[76] = 30.0f;
    ASSERT_EQ(Save("scenarios\\save games\\p.vqg"), 0);
    const std::string text = ReadBytes("scenarios/save games/p.vqg");
    EXPECT_NE(text.find("terrain = \"forest\""), std::string::npos);
    EXPECT_NE(text.find("weather = snowing"), std::string::npos);
    EXPECT_NE(text.find("prioritized = yes"), std::string::npos);
    // The lake has nothing to write but its building, so it gets no block at all. The search text
    // follows the writer's layout to the byte, CR LF and a tab, and must change along with it.
    EXPECT_EQ(text.find("province = {\r\n\tid = 19"), std::string::npos);
}

// ---- AI files.

TEST_F(WorldBlocksTest, AIFileChoiceByTagAndYear) {
    struct Case {
        int year;
        const char* mod;
        const char* expected;
    };
    // A year file serves from its own year on: 1939 and 1941 take GER_1939, 1938 comes too early,
    // and 1950 is eleven years later, so both fall back to the file without a year.
    const Case kCases[] = {
        {1941, "", "GER_1939.ai"},
        {1939, "", "GER_1939.ai"},
        {1950, "", "GER.ai"},
        {1938, "", "GER.ai"},
        {1941, "Mod", ""},  // with a mod folder only the mod's files are the country's own
    };
    WriteFile("ai/GER_1939.ai", "switch = yes");
    WriteFile("ai/GER.ai", "switch = no");
    for (const Case& c : kCases) {
        g_modFolder = c.mod;
        EXPECT_EQ(FindSpecificAIFile("GER", c.year), c.expected) << c.year << " " << c.mod;
    }
    g_modFolder.clear();
    EXPECT_STREQ(DefaultAIFileFor(CountryIdFromTag("GER")), "default.ai");
    EXPECT_STREQ(DefaultAIFileFor(CountryIdFromTag("HOL")), "minor_default.ai");
}

TEST_F(WorldBlocksTest, CountryWithoutAIKeyReadsTheDefaultThenItsOwnFile) {
    WriteFile("ai/default.ai", "switch = yes upgrade = { infantry = no cavalry = no }");
    WriteFile("ai/minor_default.ai", "upgrade = { armor = no }");
    WriteFile("ai/GER.ai", "upgrade = { cavalry = yes } air_marshal = { nukestrikedesirability = 3 }");
    // Neither country has an ai key, which is what sets off the choice of files. Holland has no
    // file of its own, so it ends with the default for minor countries.
    ReadText("name = \"AI\" header = { name = \"AI\" startdate = { year = 1938 } selectable = { GER HOL } GER = { } HOL = { } }\n"
             "country = { tag = GER capital = 1 } country = { tag = HOL capital = 21 }");
    CVQCountry* germany = Germany();
    CVQCountry* holland = GetCountry(CountryIdFromTag("HOL"));
    ASSERT_NE(germany, nullptr);
    ASSERT_NE(holland, nullptr);
    EXPECT_EQ(germany->aiFile, "GER.ai");
    ASSERT_NE(germany->ai, nullptr);
    EXPECT_FALSE(germany->ai->canUpgradeDivision[0]);  // from the default
    EXPECT_TRUE(germany->ai->canUpgradeDivision[1]);   // overlaid by its own file
    EXPECT_TRUE(germany->ai->yearlyFileChoice);
    EXPECT_EQ(holland->aiFile, "minor_default.ai");
    EXPECT_FALSE(holland->ai->canUpgradeDivision[5]);
    // Before the game starts nothing is announced.
    EXPECT_TRUE(germany->canUpgradeDivisionType[0]);
}

// The base file first, then the country's newest year file within nine years; a top-level list
// replaces, the construction lists and spy entries add up, and a second pass adds nothing twice.
TEST_F(WorldBlocksTest, AIFilesLayerBaseThenCountryAndAPassAgainAddsNothingTwice) {
    WriteFile("ai/default.ai",
              "war = 10 protect = { ITA = 5 } construction = { AA_provs = { 1 } } technology = { preference = { 5 7 } }"
              " spyprefs = { spyprefsdata = { country = ENG } }");
    WriteFile("ai/minor_default.ai", "war = 1");
    WriteFile("ai/GER_1940.ai",
              "war = 20 protect = { FRA = 3 } construction = { AA_provs = { 2 } } technology = { preference_tweak = { 7 = 40 } }"
              " spyprefs = { spyprefsdata = { country = FRA } }");
    WriteFile("ai/GER.ai", "war = 30");
    // 1943 is three years after the 1940 file and takes it. 1950 is ten years after, one more than
    // allowed, and takes the file without a year.
    EXPECT_EQ(FindSpecificAIFile("GER", 1943), "GER_1940.ai");
    EXPECT_EQ(FindSpecificAIFile("GER", 1950), "GER.ai");
    ReadText("name = \"AI\" header = { name = \"AI\" selectable = { GER } GER = { } }\n"
             "country = { tag = GER capital = 1 }");
    CVQCountry* germany = Germany();
    ASSERT_NE(germany, nullptr);
    ASSERT_NE(germany->ai, nullptr);
    // A clock with a manual timer moves only when told to, so the year stays 1943 during both
    // passes.
    CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
    g_gameClock->SetDate(CGameDate(0, 3, 4, 1943));
    for (int pass = 0; pass < 2; ++pass) {
        germany->ChooseAIFile();
        const CVQPreferences& prefs = *germany->ai;
        EXPECT_EQ(germany->aiFile, "GER_1940.ai") << pass;
        EXPECT_EQ(prefs.war, 20) << pass;
        EXPECT_EQ(prefs.protect, (std::vector<QAVCountryValue>{{CountryIdFromTag("FRA"), 3}})) << pass;
        EXPECT_EQ(prefs.construction.AA_provs, (std::vector<int>{1, 2})) << pass;
        // The base file prefers 5 and 7; the country's file changes only 7. So 5 keeps its 150 and
        // 7 gets 40 in place, without a second entry for it, on the second pass too.
        EXPECT_EQ(prefs.techPreferences, (std::vector<QAVProvinceValue>{{5, 150}, {7, 40}})) << pass;
        ASSERT_EQ(prefs.spyprefs.targets.size(), 2u) << pass;
        EXPECT_EQ(prefs.spyprefs.targets[0].country, CountryIdFromTag("ENG"));
        EXPECT_EQ(prefs.spyprefs.targets[1].country, CountryIdFromTag("FRA"));
    }
    // TearDown does not touch the clock, so the test that started it stops it.
    CGameClock::Stop();
}

// A saved game's ai block comes back whole: a second save writes the same bytes, and what the
// block held reaches the readers.
TEST_F(WorldBlocksTest, SavedAIBlockComesBackThroughSaveAndLoad) {
    // Swaps Germany's empty ai block for a full one. The search text must match what World writes:
    // were the spelling there to change, find would give npos and replace would throw. France's
    // block stays, as its text begins with FRA.
    std::string world = World("");
    const std::string germanAI = "GER ai = { }";
    world.replace(world.find(germanAI), germanAI.size(),
                  "GER ai = { war = 70 combat = { FRA = 4 } upgrade = { cavalry = no }"
                  " trade = { embargo = { FRA } favored = { FRA = 10 } oil = 2 block_oil_trade = 1 }"
                  " air_marshal = { icxdayscostfactor = 20 taskforcetype = { name = \"One\" idle = yes } }"
                  " construction = { AA_provs = { 2 3 } } spyprefs = { spyprefsdata = { country = FRA coup = 1 } } }");
    ReadText(world);
    ASSERT_EQ(Save("scenarios\\save games\\ai.vqg"), 0);
    const std::string first = ReadBytes("scenarios/save games/ai.vqg");
    ClearWorld();
    DeleteScenarioInformation();
    g_scheduler.RemoveAll();
    {
        CScriptReader reader;
        ASSERT_TRUE(reader.Open("scenarios\\save games\\ai.vqg", "r"));
        reader.ReadFile();
        reader.Close();
    }
    const CVQPreferences& prefs = *Germany()->ai;
    EXPECT_EQ(prefs.war, 70);
    EXPECT_EQ(prefs.GetCombatValue(CountryIdFromTag("FRA")), 4);
    EXPECT_FALSE(prefs.canUpgradeDivision[1]);
    EXPECT_TRUE(prefs.trade.IsEmbargoed(CountryIdFromTag("FRA")));
    EXPECT_EQ(prefs.trade.blocks[0], 1);
    EXPECT_FLOAT_EQ(prefs.airMarshal.icxdayscostfactor, 20.0f);
    ASSERT_EQ(prefs.airMarshal.taskForceTypes.size(), 1u);
    EXPECT_EQ(prefs.construction.AA_provs, (std::vector<int>{2, 3}));
    ASSERT_EQ(prefs.spyprefs.targets.size(), 1u);
    // The preferences came from the block in the save, so no file name may be attached to them.
    EXPECT_TRUE(Germany()->aiFile.empty());
    ASSERT_EQ(Save("scenarios\\save games\\ai.vqg"), 0);
    EXPECT_EQ(ReadBytes("scenarios/save games/ai.vqg"), first);
}

TEST_F(WorldBlocksTest, AIFileReadInARunningGameAnnouncesEverySwitchOnce) {
    WriteFile("ai/own.ai", "upgrade = { infantry = no artillery = no }");
    ReadText(World(""));
    CVQCountry* germany = Germany();
    ASSERT_NE(germany, nullptr);
    ASSERT_TRUE(germany->IsAI());  // only a country the computer runs announces
    // Freed by TearDown, like the other globals, so it is not deleted here.
    g_game = new CVQGame("scenarios\\x.vqg", 1);
    // The same file is read before and after the start. Its switches go into the preferences
    // either way, but only in a started game do they reach the country's own tables, which is why
    // the expected value is the opposite of started.
    for (bool started : {false, true}) {
        g_game->m_started = started ? 1 : 0;
        // Both are set to true again so that each pass shows the effect of its own read.
        germany->canUpgradeDivisionType[0] = germany->canUpgradeBrigadeType[1] = true;
        germany->ReadAIFile("own.ai", false);
        EXPECT_EQ(germany->aiFile, "own.ai");
        EXPECT_EQ(germany->canUpgradeDivisionType[0], !started) << started;
        EXPECT_EQ(germany->canUpgradeBrigadeType[1], !started) << started;
    }
    // A name that leaves the ai folder is kept but opens nothing.
    germany->ReadAIFile("..\\db\\misc.txt", false);
    EXPECT_EQ(germany->aiFile, "..\\db\\misc.txt");
}

TEST_F(WorldBlocksTest, NetworkClientReadsNoAIFileAndPostsNoUnitEventsButSplitsAsTheHost) {
    WriteFile("ai/default.ai", "switch = yes");
    CNetwork network;
    CPeer2Peer peer;
    peer.m_networkGame = 1;  // a client: the host decides
    // Both objects live on this stack, so the global pointers are set back to null right after the
    // read and before the function ends.
    g_network = &network;
    g_peer = &peer;
    g_global->maxAirGroupDivisions = 1;
    // On a host this text would give three reasons to act: a unit under development, a movement,
    // and two divisions where one is allowed. The client must carry out only the last.
    std::string world = World("airunit = { location = 2 development = yes movement = { 3 } division = { } division = { } }");
    const std::string germanAI = "GER ai = { }";
    world.replace(world.find(germanAI), germanAI.size(), "GER");  // Germany names no AI file
    ReadText(world);
    g_network = nullptr;
    g_peer = nullptr;
    ASSERT_NE(Germany(), nullptr);
    // Germany's own default is default.ai, and that file exists here. Still seeing the other name
    // shows that no choice was made.
    EXPECT_EQ(Germany()->aiFile, "minor_default.ai");  // untouched: nothing chosen or read
    EXPECT_FALSE(Germany()->ai && Germany()->ai->yearlyFileChoice);
    EXPECT_EQ(g_scheduler.GetQueuedCount(), 0);
    ASSERT_NE(UnitOfKind(kUnitAir), nullptr);
    // The client splits the overfull group as the host does, under the same new identity.
    EXPECT_EQ(UnitOfKind(kUnitAir)->GetDivisionCount(), 1);
    ASSERT_NE(UnitOfKind(kUnitAir, 1), nullptr);
    EXPECT_EQ(UnitOfKind(kUnitAir, 1)->GetDivisionCount(), 1);
}

TEST_F(WorldBlocksTest, UpgradeSwitchEventsChangeOnlyTheirTable) {
    ReadText(World(""));
    CVQCountry* germany = Germany();
    struct Case {
        uint16_t type;
        int index;
        bool applied;
    };
    // Tries both edges of each table: 30 is the last division type and 50 the last brigade type,
    // while 31, -1 and 51 are refused.
    const Case kCases[] = {
        {_CVQEVT_CAN_UPGRADE_UNIT_TYPE_, 30, true},  {_CVQEVT_CAN_UPGRADE_UNIT_TYPE_, 31, false},
        {_CVQEVT_CAN_UPGRADE_UNIT_TYPE_, -1, false}, {_CVQEVT_CAN_UPGRADE_BRIGADE_TYPE_, 50, true},
        {_CVQEVT_CAN_UPGRADE_BRIGADE_TYPE_, 51, false},
    };
    for (const Case& c : kCases) {
        CVQCanUpgradeTypeEvent event(c.type, germany->GetID(), c.index, false);
        // The size is the same for every type and index, including those that are refused on
        // applying.
        EXPECT_EQ(event.GetDataSize(), 31);
        EXPECT_EQ(ApplyCanUpgradeTypeEvent(*germany, event), c.applied) << c.type << " " << c.index;
    }
    // The last slot of each table has really changed, so an accepted event does more than return
    // true.
    EXPECT_FALSE(germany->canUpgradeDivisionType[30]);
    EXPECT_FALSE(germany->canUpgradeBrigadeType[50]);
}

}  // namespace
