// Scenarios and saved games end to end: the top-level reader, the country block, the header,
// the writer's round trip and failing saves.
#include "ClearWorld.h"
#include "country/CountryKinds.h"
#include "core/Diagnostics.h"
#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "events/net/Peer2Peer.h"
#include "frontend/FrontEndSinglePlayer.h"
#include "events/Scheduler.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "persistence/SavedGame.h"
#include "persistence/SavedRandom.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "rules/TechnologyApp.h"
#include "scripted/Command.h"
#include "scripted/CommandExecution.h"
#include "scripted/Flags.h"
#include "scripted/GameEvent.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The exception type belongs to these tests alone, so FailureOf catches a fatal error of the
// reader and nothing else. Another exception, say from the standard library, passes it and fails
// the test.
struct SavedGameFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// SetUp installs this as the reader's fail handler. It must not return: the throw unwinds out of
// ReadFile at the point of the error, so what was read before it is left in the world.
[[noreturn]] void ThrowSavedGameFailure(const std::string& report) { throw SavedGameFailure(report); }

// Valid ids run from 0 to 59. The table of malformed files depends on this number: it uses 60 as
// the first id past the end.
constexpr int kSavedGameProvinces = 60;

// Gives each test its own data folder and freshly made globals. A test feeds text through ReadText
// or a file through ReadPath, writes the world with Save, and compares files as raw bytes with
// ReadBytes. The reader adds to the world that is there, so a test with several cases has to clear
// between them where old countries would matter.
class SavedGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildKeywordMap();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id keep runs at the same time apart. A folder left by an
        // earlier process with the same id is removed before the new one is made.
        m_root = fs::temp_directory_path() / (std::string("vq_savedgame_") + info->name() + "_" + std::to_string(getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "scenarios" / "save games");
        // The root changes before any file is looked up, and the path cache is invalidated right
        // after, so that nothing found under the previous root answers for this one.
        SetDataRoot(m_root);
        InvalidateDataPathCache();
        MakeProvinceArray(kSavedGameProvinces);
        for (int id = 0; id < kSavedGameProvinces; ++id) {
            g_provinces[id].SetProvinceId(id);
            // Ids ending in 9 are sea, so 9, 19, 29, 39, 49 and 59. The low ids the tests hand to
            // countries are land.
            g_provinces[id].terrain = id % 10 == 9 ? kTerrainSea : 0;
        }
        g_global = new CVQGlobal;
        // Every country lists model 0 of each type, which the rules must define.
        for (auto& models : g_global->divisionModels) models.push_back(std::make_unique<CLandDivisionTemplate>());
        for (auto& models : g_global->brigadeModels) models.push_back(std::make_unique<CLandDivisionTemplate>());
        g_settings = new CSettings;
        g_gameEventServer = new CVQGameEventServer;
        // Restarts the identity generator, so the identities a test's objects get do not depend on
        // the tests that ran before it in the same process.
        SetIDGenerator(CVQID(), 0);
        // The handler is shared by the whole process, not by one reader. TearDown takes it out
        // again, so later tests outside this fixture do not throw this type.
        CScriptReader::SetFailHandler(ThrowSavedGameFailure);
        ClearWorld();
    }
    // Takes down what SetUp made and what the reads left in globals. Each pointer is nulled after
    // its delete, because the globals outlive the fixture and the next test would otherwise start
    // with a dangling pointer.
    void TearDown() override {
        CScriptReader::SetFailHandler(nullptr);
        ClearWorld();
        delete g_countryObjects;
        g_countryObjects = nullptr;
        DeleteScenarioInformation();
        delete g_gameEventServer;
        g_gameEventServer = nullptr;
        delete g_settings;
        g_settings = nullptr;
        delete g_global;
        g_global = nullptr;
        FreeProvinceArray();
        ResetIdentityMaps();
        g_scheduler.RemoveAll();
        // The map block of a game file changes these limits, for example right = 300 in
        // kFullCountry. They are a plain global with nothing to delete, so they are put back by
        // hand.
        g_scrollLimits = CRect{-1, -1, -1, -1};
        SetDataRoot({});
        fs::remove_all(m_root);
    }

    // Called between the cases of a test. Tests that also need the scenario information, the event
    // history or the scheduler empty drop those separately.
    static void ClearWorld() { ClearReadWorld(); }

    // Paths here use forward slashes under the test's folder, while the paths given to the reader
    // and writer use backslashes. Binary mode keeps the line ends exactly as the test wrote them.
    void WriteFile(const std::string& relative, const std::string& text) {
        fs::create_directories((m_root / relative).parent_path());
        std::ofstream(m_root / relative, std::ios::binary) << text;
    }
    std::string ReadBytes(const std::string& relative) {
        std::ifstream in(m_root / relative, std::ios::binary);
        // A marker instead of an empty string, so that a file that was never written cannot
        // compare equal to an empty one.
        if (!in) return "<missing>";
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Parses text from memory; the file name is just the label passed along with it. Nothing is
    // cleared first, so a second call reads on top of the first one's world. A fatal error leaves
    // this method as a SavedGameFailure.
    static void ReadText(const std::string& text) {
        CScriptReader reader;
        reader.OpenText(text, "scenario.vqg");
        reader.ReadFile();
    }
    static void ReadPath(const char* path) {
        CScriptReader reader;
        // A failed ASSERT returns from this helper only. The calling test goes on and fails at its
        // own checks, which then look at a world that read nothing.
        ASSERT_TRUE(reader.Open(path, "r"));
        reader.ReadFile();
        reader.Close();
    }
    // Writes the game; the writer's answer.
    static int Save(const char* path) {
        // Folds the ways a save can fail into -2: the file does not open, the writer reports a
        // result other than 0, or closing fails. Callers compare with 0.
        CScriptWriter writer;
        if (!writer.Open(path)) return -2;
        const int result = writer.WriteSavedGame();
        // The condition groups as (Close() && result == 0) ? 0 : -2. Close stands first so that it
        // runs even when the writing failed; the other way round, a bad result would skip it.
        return writer.Close() && result == 0 ? 0 : -2;
    }
    // Returns the report of the fatal error, or an empty string when the text was read to its end
    // without one. Parsing errors that are merely logged do not show here.
    static std::string FailureOf(const std::string& text) {
        try {
            ReadText(text);
        } catch (const SavedGameFailure& failure) {
            return failure.what();
        }
        return "";
    }

    fs::path m_root;
};

// A scenario whose keys are given values that tests can tell from an untouched country. Germany
// controls province 5 without owning it, and "nuke" appears twice, as a count and as a permission.
// The literal is raw, so the backslashes of the event path reach the reader as single ones. No
// such event file exists in the test's folder, yet its name must still be listed.
const char kFullCountry[] = R"(
name = "Test world"
saved = GER
header = { name = "Test world" startdate = { year = 1937 month = march day = 4 hour = 5 }
           selectable = { GER FRA } GER = { songs = "march" bottom = yes } FRA = { } }
globaldata = { startdate = { year = 1937 month = march day = 4 hour = 5 } }
country = { tag = FRA capital = 3 ownedprovinces = { 3 4 } controlledprovinces = { 3 4 } }
country = {
  tag = GER
  capital = 1
  regular_id = "FRA"
  intrinsic_gov_type = nazi
  belligerence = 12.5
  dissent = 7
  war = { year = 1939 month = september day = 0 hour = 0 }
  revolt = 2 revoltrisk = 3
  land_fort_eff = 2 convoy_def_eff = 0.5 energy_to_oil = 0.25 gearing_limit = 0.75
  minisub_bonus = 3 AA_efficiency = 0.3 nuke = 3 carrier_level = 2
  intelligence = 60 air_surprise = 2 hq_supply_eff = 0.5 ambush = 0.2 tactical_withdrawal = 0.3
  puppet = "FRA" double_nuke_prod = yes control = "FRA"
  minister_changed = { { year = 1936 } { year = 1937 month = may } }
  manpower = 250.5 oil = 10 supplies = 20 rare_materials = 30 metal = 40 energy = 50 money = 60
  consumer = 0.3 expense_research = 0.5 transports = 12 escorts = 4 relative_manpower = 0.8
  blocked_export = { 1 0 1 0 0 1 } FocusImportValue = { 0.5 0.25 } blocked_import = { 0 1 }
  allow_dig_in = yes max_reactor_size = 3 nuke_damage = 2 missile_carrier = yes
  vp = 5 basevp = { 1 2 3 4 5 6 } extra_tc = 7 tc_mod = 1.5 max_amphib_mod = 5 radar_eff = 0.5 gas_attack = yes
  naval_strike = yes amphibious_assault = yes nuke = yes
  ownedprovinces = { 1 2 } controlledprovinces = { 1 2 5 } nationalprovinces = { 1 2 3 }
  techapps = { 1001 1002 } inventions = { 7 } blueprints = { 5 } deactivate = { 6 } dormant_ministers = { 8 }
  diplomaticdates = { FRA = { year = 1938 } } wardates = { FRA = { year = 1939 month = may } }
  SpyInfo = { country = FRA NumberOfSpies = 3 spyFriendly = yes date = { year = 1936 } spy_priority = 2
              spy_mission = 1 spy_mission_target = 4 }
}
map = { no = 7 top = { x = 10 y = 20 } bottom = { x = 300 y = 400 } }
history = { 12 13 }
sleepevent = { 14 }
event = "db\events\test.txt"
)";

// Reads the same country twice, first as a scenario and then with "saved = yes" in the header.
// Effects must be posted the first time only, since a saved game already contains what its
// technologies did.
TEST_F(SavedGameTest, StartingTechnologiesTakeEffectOnlyInAScenario) {
    // A known application with one effect, and one identity that names nothing.
    CTechnologyApp application;
    application.SetID(CVQID(kIdTypeTechnology, 1001));
    application.effects = std::make_unique<CVQCommandList>();
    CScriptReader commands;
    // The text has one closing brace more than it opens. Parse is called as if the brace that
    // opens the effects block had already been read, and the last one ends the block.
    commands.OpenText("command = { type = tc_mod value = 0.5 } }", "tech.txt");
    application.effects->Parse(commands);
    // If the command did not parse, a count of 0 posts in the loop would say nothing, so the test
    // stops here.
    ASSERT_EQ(application.effects->commands.size(), 1u);
    // Stands in for the poster that carries commands out. It counts the event and lets the
    // unique_ptr destroy it, so no effect reaches the countries.
    struct CCounting : CCommandPoster {
        int posted = 0;
        void Post(ECommandPosting, std::unique_ptr<CVQEvent>, const CGameDate*) override { ++posted; }
    } counting;
    CCommandPoster* previous = SetCommandPoster(&counting);
    for (bool saved : {false, true}) {
        SCOPED_TRACE(saved);
        counting.posted = 0;
        // The world is not cleared between the passes, so the list may already hold the first
        // pass's entries. Only the growth is compared: with 1 entry after the scenario, the saved
        // pass must end at 3.
        const CVQCountry* before = GetCountry(CountryIdFromTag("GER"));
        const int listed = before ? before->techapps.GetCount() : 0;
        ReadText(std::string("name = \"Starting technologies\"\n") + "header = { name = \"Starting technologies\" " +
                 (saved ? "saved = yes " : "") + "selectable = { GER } GER = { } }\n" +
                 "country = { tag = GER techapps = { 1001 1002 } }\n");
        CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
        ASSERT_NE(germany, nullptr);
        // Of the two listed technologies only 1001 exists and it has one command, hence one post
        // for the scenario. The saved game posts none, although it lists the same two.
        EXPECT_EQ(counting.posted, saved ? 0 : 1);
        // An unknown technology is dropped from a scenario and kept in a saved game.
        EXPECT_EQ(germany->techapps.GetCount() - listed, saved ? 2 : 1);
    }
    SetCommandPoster(previous);
}

// Checks one read of kFullCountry against the fields it should fill, including those where the key
// and the field have different names or where a value lands outside the country.
TEST_F(SavedGameTest, CountryWithEveryKeyOffItsDefaultReadsBack) {
    ReadText(kFullCountry);
    CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    ASSERT_NE(germany, nullptr);
    EXPECT_EQ(germany->capital, 1);
    EXPECT_EQ(germany->regular_id, CountryIdFromTag("FRA"));
    EXPECT_EQ(germany->intrinsic_gov_type, 0);
    EXPECT_FLOAT_EQ(germany->belligerence, 12.5f);
    EXPECT_EQ(germany->nuke, 3);
    EXPECT_TRUE(germany->allowedMissions[22]);  // "nuke = yes" is the mission, not the count
    // The other two permissions given with "yes", naval_strike and amphibious_assault, fill slots
    // of the same table.
    EXPECT_TRUE(germany->allowedMissions[17]);
    EXPECT_TRUE(germany->allowedMissions[27]);
    EXPECT_FLOAT_EQ(germany->victoryPoints, 5.0f);
    EXPECT_FLOAT_EQ(germany->vp.values[5], 6.0f);
    EXPECT_FLOAT_EQ(germany->score, 10.0f);
    // The manpower of the text, 250.5, ends up in the seventh slot of the stocks.
    EXPECT_FLOAT_EQ(germany->previousStocks[6], 250.5f);
    // The list { 1 0 1 0 0 1 } is stored by position, so index 2 is the third number.
    EXPECT_FLOAT_EQ(germany->blocked_export[2], 1.0f);
    EXPECT_FLOAT_EQ(germany->FocusImportValue[1], 0.25f);
    EXPECT_EQ(germany->max_amphib_mod, 5);
    // The key "puppet" names the country that stands above this one, and so fills overlord.
    EXPECT_EQ(germany->overlord, CountryIdFromTag("FRA"));
    EXPECT_TRUE(germany->control[CountryIdFromTag("FRA")]);
    EXPECT_EQ(germany->NumberOfSpies[CountryIdFromTag("FRA")], 3);
    // Months count from 0, so "may" is 4. The same holds for the minister date below.
    EXPECT_EQ(germany->wardates[CountryIdFromTag("FRA")].GetMonth(), 4);
    EXPECT_EQ(germany->minister_changed[1].GetMonth(), 4);
    // Province 5 is in the controlled list but not in the owned one, which shows that the two
    // lists are applied independently.
    EXPECT_EQ(g_provinces[5].controller, germany);
    EXPECT_EQ(g_provinces[1].owner, germany);
    // "no = 7" in the map block closes a province rather than naming a map, and the x of "bottom"
    // becomes the right scroll limit.
    EXPECT_EQ(g_provinces[7].unenterable, 1);
    EXPECT_EQ(g_scrollLimits.right, 300);
    EXPECT_EQ(g_gameEventServer->history.GetCount(), 2);
    EXPECT_EQ(g_gameEventServer->GetFiles(), std::vector<std::string>{"db\\events\\test.txt"});
    ASSERT_NE(g_scenarioInformation, nullptr);
    EXPECT_EQ(g_scenarioInformation->GetNationCount(), 2);
    EXPECT_EQ(g_global->savedCountry, CountryIdFromTag("GER"));
}

// Saves, forgets the world, loads the save and saves again. Equal bytes mean the reader takes back
// what the writer puts out. The first save is held in memory, because the second one overwrites
// the same file.
TEST_F(SavedGameTest, SaveLoadSaveIsByteIdentical) {
    ReadText(kFullCountry);
    ASSERT_EQ(Save("scenarios\\save games\\one.vqg"), 0);
    const std::string first = ReadBytes("scenarios/save games/one.vqg");
    ClearWorld();
    // These live outside the countries. If they stayed, the second save could match from what was
    // left in memory, even if the file had lost them.
    DeleteScenarioInformation();
    g_gameEventServer->history.RemoveAll();
    g_gameEventServer->sleeping.RemoveAll();
    ReadPath("scenarios\\save games\\one.vqg");
    ASSERT_EQ(Save("scenarios\\save games\\one.vqg"), 0);
    const std::string second = ReadBytes("scenarios/save games/one.vqg");
    EXPECT_EQ(first, second);
    // The front end lists a game from its first three objects.
    EXPECT_EQ(first.rfind("name = \"Test world\" saved = GER header = {", 0), 0u) << first.substr(0, 80);
    // A doubled carriage return would appear if text already holding \r\n were translated once
    // more. Together with the equal counts on the next line, this checks that line ends are
    // written as pairs.
    EXPECT_EQ(first.find("\r\r\n"), std::string::npos);
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), std::count(first.begin(), first.end(), '\r'));
    EXPECT_NE(first.find("basevp = "), std::string::npos);
    // The header of kFullCountry has no "saved" key, so the writer must have added it. That key is
    // what makes the reader treat the file as a saved game.
    EXPECT_NE(first.find("saved = yes"), std::string::npos);
    EXPECT_EQ(g_scenarioInformation->saved, 1);
}

// The scenario names main.txt, which includes more.txt. The save then lists both files, so a
// careless load would read more.txt twice, once through the include and once by its own line. The
// three events 21, 22 and 23 must therefore still be three afterwards.
TEST_F(SavedGameTest, EventFilesHistoryAndChecksComeBackOnce) {
    WriteFile("db/events/main.txt", "event = { id = 21 country = GER date = { year = 1938 month = may day = 1 }"
                                    " deathdate = { year = 1940 month = may day = 1 } }\n"
                                    "include = \"db\\events\\more.txt\"\n");
    WriteFile("db/events/more.txt", "event = { id = 22 date = { year = 1938 month = may day = 1 }"
                                    " deathdate = { year = 1940 month = may day = 1 } }\n"
                                    "event = { id = 23 random = yes }\n");
    // The event files were written after SetUp, so the path cache is invalidated again before the
    // reader looks for them.
    InvalidateDataPathCache();
    ReadText("name = \"Events\"\nheader = { name = \"Events\" selectable = { GER } GER = { } }\n"
             "country = { tag = GER capital = 1 ownedprovinces = { 1 } controlledprovinces = { 1 } }\n"
             "history = { 12 }\nsleepevent = { 12 }\nevent = \"db\\events\\main.txt\"\n");
    const auto files = g_gameEventServer->GetFiles();
    EXPECT_EQ(files, (std::vector<std::string>{"db\\events\\main.txt", "db\\events\\more.txt"}));
    const size_t checks = static_cast<size_t>(g_scheduler.GetCount());
    EXPECT_EQ(checks, 1u + 444u);
    ASSERT_EQ(Save("scenarios\\save games\\events.vqg"), 0);
    const std::string first = ReadBytes("scenarios/save games/events.vqg");
    EXPECT_NE(first.find("event = \"db\\events\\more.txt\""), std::string::npos);

    // A new session reads the saved game: every file once, the checks as they were saved.
    ClearWorld();
    DeleteScenarioInformation();
    // The scheduler is emptied and the event server replaced, so the files, events and checks
    // counted below can only come from the saved file.
    g_scheduler.RemoveAll();
    delete g_gameEventServer;
    g_gameEventServer = new CVQGameEventServer;
    ReadPath("scenarios\\save games\\events.vqg");
    RestoreKeptRandomStates();  // as the game's load does once the file is read
    EXPECT_EQ(g_gameEventServer->GetFiles(), files);
    EXPECT_EQ(g_gameEventServer->GetEvents().size(), 3u);
    // The load must give back exactly the saved checks. If reading the event files queued them
    // anew beside the saved ones, this count would be larger.
    EXPECT_EQ(static_cast<size_t>(g_scheduler.GetCount()), checks);
    EXPECT_EQ(g_gameEventServer->history.GetCount(), 1);
    ASSERT_EQ(Save("scenarios\\save games\\events.vqg"), 0);
    const std::string second = ReadBytes("scenarios/save games/events.vqg");
    // Compared without printing the whole game when they differ.
    const auto differ = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
    // The comparison stops at the first differing byte or at the end of the shorter text. Both
    // iterators must be at their ends: a second save that merely goes on longer leaves the first
    // at its end but not the second.
    EXPECT_TRUE(differ.first == first.end() && differ.second == second.end())
        << "from byte " << (differ.first - first.begin()) << ": "
        << first.substr(static_cast<size_t>(differ.first - first.begin()), 80) << " | "
        << second.substr(static_cast<size_t>(differ.second - second.begin()), 80);
}

TEST_F(SavedGameTest, FailingSaveKeepsTheLastGameAndItsSettings) {
    CVQGame game("scenarios\\save games\\kept.vqg", 1);
    ASSERT_TRUE(game.Save("scenarios\\save games\\kept.vqg"));
    const std::string before = ReadBytes("scenarios/save games/kept.vqg");
    const std::string settings = ReadBytes("scenarios/save games/kept.vqg.cfg");
    // The exact size also shows that the settings file exists, since ReadBytes would answer the
    // nine characters of "<missing>" otherwise.
    ASSERT_EQ(settings.size(), 1060u);
    // A folder that cannot be written: the save fails and says so.
    ASSERT_EQ(chmod((m_root / "scenarios" / "save games").c_str(), 0500), 0);
    // The superuser may write to a folder whatever its permission bits say, so the failure is
    // expected from other users only. Mode 0500 still allows reading, which the byte comparisons
    // below need.
    if (geteuid() != 0) {
        EXPECT_FALSE(game.Save("scenarios\\save games\\kept.vqg"));
        EXPECT_EQ(ReadBytes("scenarios/save games/kept.vqg"), before);
        EXPECT_EQ(ReadBytes("scenarios/save games/kept.vqg.cfg"), settings);
    }
    // Write permission must come back before the test ends, or TearDown could not delete the files
    // in the folder.
    chmod((m_root / "scenarios" / "save games").c_str(), 0700);
    // Looks for leftovers of a save: apart from kept.vqg, each entry must end in .cfg. The
    // settings file kept.vqg.cfg does, while a half-written file under a different extension would
    // fail.
    for (const auto& entry : fs::directory_iterator(m_root / "scenarios" / "save games"))
        EXPECT_EQ(entry.path().extension(), entry.path().filename() == "kept.vqg" ? ".vqg" : ".cfg");
}

TEST_F(SavedGameTest, TempFileHoldsFlagsAndPlayerTagWithPlainLineEnds) {
    g_global->flags = std::make_unique<CFlags>();
    g_global->flags->Set("war_started", 1);
    // No scenario was read here, so Germany has to be made first. The player's tag is written from
    // this index.
    g_global->savedCountry = CreateSpecialCountry(CountryIdFromTag("GER"))->GetIndex();
    CScriptWriter writer;
    ASSERT_TRUE(writer.Open("temp.vqg"));
    EXPECT_EQ(writer.WriteTempFile(), 0);
    // Closed before the bytes are read, so that nothing is still waiting in the writer's buffer.
    ASSERT_TRUE(writer.Close());
    const std::string text = ReadBytes("temp.vqg");
    EXPECT_EQ(text.find("\r\r\n"), std::string::npos);
    // The short file begins with the global data, without the name and header that open a full
    // saved game.
    EXPECT_EQ(text.rfind("globaldata = {\r\n", 0), 0u);
    EXPECT_NE(text.find("   tag = GER\r\n"), std::string::npos);
    EXPECT_NE(text.find("war_started"), std::string::npos);
    // The file reads back as a scenario would.
    g_global->flags->Set("war_started", 0);
    // The flag in memory has just been set to 0, so a value of 1 after this read must come from
    // the file.
    ReadPath("temp.vqg");
    EXPECT_EQ(g_global->flags->GetValue("war_started"), 1);
}

TEST_F(SavedGameTest, MalformedFilesAreReportedOrSkipped) {
    // A row with a failure text expects a fatal error containing it; an empty one expects the
    // reader to carry on or stop quietly. The row with id 60 tests the exact bound, as 59 is the
    // last province.
    const struct Case {
        const char* name;
        const char* text;
        const char* failure;  // empty: no fatal error
    } kCases[] = {
        {"stray brace, next object read", "} country = { tag = GER capital = 4 }", ""},
        {"word as province id", "province = { id = foo owner = GER }", "illegal province id"},
        {"province id = count", "province = { id = 60 }", "illegal province id"},
        {"id not first", "province = { owner = GER }", "id HAS to be first in province"},
        {"country without tag", "country = { capital = 3 }", "tag HAS to be first in country"},
        {"unknown tag", "country = { tag = XYZ }", "unknown tag"},
        {"globaldata not a block", "globaldata = 5", "No left curly"},
        {"unknown object", "weather = 3", "Illegal top level object"},
        {"unknown map key", "map = { left = 3 }", "unknown Map Definition"},
        {"unknown country key", "country = { tag = GER colour = red }", "Country : Unexpected field"},
        {"mission with a number", "country = { tag = GER attack = 5 }", "Country : Unexpected field"},
        {"blocked value 2", "country = { tag = GER blocked_export = { 2 } }", "Illegal autotrade export blocked value"},
        {"seven blocked values", "country = { tag = GER blocked_import = { 0 0 0 0 0 0 0 } }",
         "Illegal autotrade export blocked value"},
        {"province out of range", "country = { tag = GER ownedprovinces = { 99 } }", "Illegal province ID  99"},
        {"key without = stops the file", "country = { tag = GER capital = 4 } name word country = { tag = FRA }", ""},
        {"cut file", "country = { tag = GER capital = 4 leader = { name = \"x\"", ""},
        {"unknown header key", "header = { colour = red }", "ScenarioInfo : Unexpected field"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fatal error leaves a half-read country behind, which must not influence the next row.
        ClearWorld();
        const std::string failure = FailureOf(c.text);
        if (*c.failure)
            EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
        else
            EXPECT_EQ(failure, "");
    }
    // The table shows only that these two texts are not fatal. They are read again to check what
    // was kept: after a stray brace the next object is still read, but a key without "=" ends the
    // file, so Germany exists and France does not.
    ClearWorld();
    ReadText("} country = { tag = GER capital = 4 }");
    ASSERT_NE(GetCountry(CountryIdFromTag("GER")), nullptr);
    EXPECT_EQ(GetCountry(CountryIdFromTag("GER"))->capital, 4);
    ClearWorld();
    ReadText("country = { tag = GER capital = 4 } name word country = { tag = FRA }");
    EXPECT_NE(GetCountry(CountryIdFromTag("GER")), nullptr);
    EXPECT_EQ(GetCountry(CountryIdFromTag("FRA")), nullptr);
}

// Covers a file that includes itself and two files that include each other, where the second names
// the first in capitals. In both a.txt and b.txt the include comes before the country, so France
// and Italy appear only if the nested read returns and the outer file is continued.
TEST_F(SavedGameTest, IncludeCyclesEnd) {
    WriteFile("self.txt", "country = { tag = GER capital = 2 }\ninclude = \"self.txt\"\n");
    WriteFile("a.txt", "include = \"b.txt\"\ncountry = { tag = FRA capital = 3 }\n");
    WriteFile("b.txt", "include = \"A.TXT\"\ncountry = { tag = ITA capital = 5 }\n");
    ReadPath("self.txt");
    EXPECT_EQ(GetCountry(CountryIdFromTag("GER"))->capital, 2);
    ClearWorld();
    ReadPath("a.txt");
    EXPECT_NE(GetCountry(CountryIdFromTag("FRA")), nullptr);
    EXPECT_NE(GetCountry(CountryIdFromTag("ITA")), nullptr);
}

// Out-of-range and non-numeric values: dissent 140 is held to 100 and -3 to 0, while "word" leaves
// a number as it was, so the capital stays 12. "nuke" is sorted by its value: 3 sets the count and
// leaves the mission off, "yes" does the reverse.
TEST_F(SavedGameTest, CountryValueTables) {
    const struct Case {
        const char* block;
        float dissent;
        int capital;  // -1: the fallback the country picks
        int nuke;
        bool nukeMission;
    } kCases[] = {
        {"dissent = 140", 100.0f, -1, 0, false},
        {"dissent = -3", 0.0f, -1, 0, false},
        {"capital = 12 dissent = word capital = word", 0.0f, 12, 0, false},
        {"capital = 12 nuke = 3", 0.0f, 12, 3, false},
        {"nuke = yes", 0.0f, -1, 0, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.block);
        ClearWorld();
        ReadText(std::string("country = { tag = GER ") + c.block + " }");
        const CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
        ASSERT_NE(germany, nullptr);
        EXPECT_FLOAT_EQ(germany->dissent, c.dissent);
        // A row with -1 gives no capital. The country then picks one itself, which is not what
        // this table tests.
        if (c.capital >= 0) {
            EXPECT_EQ(germany->capital, c.capital);
        }
        EXPECT_EQ(germany->nuke, c.nuke);
        EXPECT_EQ(germany->allowedMissions[22], c.nukeMission);
    }
}

// Spies are held between 0 and 100 and the priority between 0 and 10. So 500 becomes 100, 15
// becomes 10 and negative values become 0, while 4 and 7 pass unchanged.
TEST_F(SavedGameTest, SpyRecordsKeepTheirCountsWithinPlay) {
    const struct Case {
        const char* values;
        int spies;
        int priority;
    } kCases[] = {
        {"NumberOfSpies = 4 spy_priority = 7", 4, 7},
        {"NumberOfSpies = 500 spy_priority = 15", 100, 10},
        {"NumberOfSpies = -2 spy_priority = -2000000000", 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.values);
        ClearWorld();
        ReadText(std::string("country = { tag = GER SpyInfo = { country = FRA ") + c.values + " } }");
        const CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
        ASSERT_NE(germany, nullptr);
        EXPECT_EQ(germany->NumberOfSpies[CountryIdFromTag("FRA")], c.spies);
        EXPECT_EQ(germany->spy_priority[CountryIdFromTag("FRA")], c.priority);
    }
}

TEST_F(SavedGameTest, ProvinceInTwoListsEndsWithTheSecondCountry) {
    ReadText("country = { tag = GER ownedprovinces = { 3 } } country = { tag = FRA ownedprovinces = { 3 } }");
    EXPECT_EQ(g_provinces[3].owner, GetCountry(CountryIdFromTag("FRA")));
    // Changing the owner is not enough: the province must also leave the first country's list, or
    // both countries would go on counting it.
    const auto& german = GetCountry(CountryIdFromTag("GER"))->ownedprovinces;
    EXPECT_EQ(std::count(german.begin(), german.end(), 3), 0);
}

TEST_F(SavedGameTest, HeaderEndYearsNationsAndMoves) {
    // A missing end date gives -1. A small number is an option, not a year, so 3 gives 1958, while
    // 1950 is taken as it stands and a block gives its year.
    const struct Case {
        const char* enddate;
        int year;
    } kCases[] = {{"", -1}, {"enddate = 3", 1958}, {"enddate = 1950", 1950}, {"enddate = { year = 1944 }", 1944}};
    for (const Case& c : kCases) {
        ReadText(std::string("header = { ") + c.enddate + " }");
        ASSERT_NE(g_scenarioInformation, nullptr);
        EXPECT_EQ(g_scenarioInformation->endYear, c.year) << c.enddate;
    }
    ReadText("header = { startyear = 1936 GER = { vpcondition = 1 vpcondition = 2 vpcondition = 3 vpcondition = 4 "
             "vpcondition = 5 vpcondition = 6 vpcondition = 7 vpcondition = 8 } GER = { songs = \"b\" } FRA = { } }");
    // The reference is used for this header only. The read further down may replace the object, so
    // the last check goes through the global pointer again.
    CVQScenarioInformation& header = *g_scenarioInformation;
    EXPECT_EQ(header.optionmode, 1936);
    EXPECT_EQ(header.GetNationCount(), 2);
    const int germany = CountryIdFromTag("GER");
    const int france = CountryIdFromTag("FRA");
    EXPECT_EQ(header.GetNation(germany)->songs, "b");  // a repeated tag replaces the first nation
    // The first argument is the place to move to and the second the nation that moves, so here
    // France would land on Germany.
    header.MoveNation(germany, france);                // onto a filled slot: refused
    EXPECT_TRUE(header.HasNation(france));
    const int italy = CountryIdFromTag("ITA");
    header.MoveNation(italy, france);
    EXPECT_FALSE(header.HasNation(france));
    EXPECT_TRUE(header.HasNation(italy));
    // Italy takes over France's position in the list of player nations, rather than being added at
    // the end.
    EXPECT_EQ(header.playerNations[1], italy);
    ReadText("header = { GER = { vpcondition = 1 vpcondition = 2 vpcondition = 3 vpcondition = 4 vpcondition = 5 "
             "vpcondition = 6 vpcondition = 7 vpcondition = 8 } }");
    // Eight conditions were given and seven are kept; the surplus one is dropped without an error.
    EXPECT_EQ(g_scenarioInformation->GetNation(germany)->vpcondition.size(), 7u);
}

// A saved game's option blocks are outside input: a damaged one is dropped with a parsing error
// and never ends the program, nor changes any other field of the header.
TEST_F(SavedGameTest, DamagedOptionBlocksAreDroppedAndTheHeaderReadsOn) {
    const struct Case {
        const char* what;
        const char* options;
        std::vector<std::string> tags;  // the options kept, in order
        bool reported;
    } kCases[] = {
        {"sound blocks", "option = { tag = \"a\" name = \"A\" status = yes } option = { tag = \"b\" status = no }",
         {"a", "b"}, false},
        {"unknown keys are passed over", "option = { tag = \"a\" colour = red extra = { 1 2 } status = yes }", {"a"}, false},
        {"a block as the tag", "option = { tag = { } name = \"x\" status = yes } option = { tag = \"b\" }", {"b"}, true},
        {"a block as the name", "option = { tag = \"a\" name = { deep = { 1 } } status = yes }", {}, true},
        {"a block as the status", "option = { tag = \"a\" status = { yes } } option = { tag = \"b\" }", {"b"}, true},
        {"no closing brace before the next option",
         "option = { tag = \"a\" status = yes option = { tag = \"b\" status = yes }", {"b"}, true},
        {"no closing brace before the header's own keys", "option = { tag = \"a\" status = yes", {}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        OpenParsingErrorLog();
        // Options are kept in the settings and not in the header, so without this a case would
        // also see the tags of the one before it.
        g_settings->GetParseOptions().clear();
        // The options stand between the name and the other header keys. If the reader lost its
        // place in a damaged block, the mode, the selectable list or the nations after it would be
        // wrong.
        const std::string header = std::string("header = { name = \"Kept\" ") + c.options +
                                   " optionmode = 1938 selectable = { GER FRA } GER = { } FRA = { } }";
        EXPECT_EQ(FailureOf(header), "");
        ASSERT_NE(g_scenarioInformation, nullptr);
        const CVQScenarioInformation& read = *g_scenarioInformation;
        EXPECT_EQ(read.name, "Kept");
        EXPECT_EQ(read.optionmode, 1938);
        EXPECT_EQ(read.selectable.size(), 2u);
        EXPECT_EQ(read.GetNationCount(), 2);
        std::vector<std::string> tags;
        for (const CParseOption& option : g_settings->GetParseOptions()) tags.push_back(option.tag);
        EXPECT_EQ(tags, c.tags);
        const std::string rows = ReadBytes("ParsingErrors.csv");
        // The report differs with the damage, either a row that names the option or one about a
        // missing closing brace. Either counts, and the two undamaged rows must produce neither.
        EXPECT_EQ(rows.find("option") != std::string::npos || rows.find("closing brace") != std::string::npos, c.reported)
            << rows;
    }
    // A file that ends inside an option block is reported too, and the header keeps what it read.
    OpenParsingErrorLog();
    EXPECT_EQ(FailureOf("header = { name = \"Cut\" optionmode = 1939 option = { tag = \"a\" status = yes"), "");
    ASSERT_NE(g_scenarioInformation, nullptr);
    EXPECT_EQ(g_scenarioInformation->name, "Cut");
    EXPECT_EQ(g_scenarioInformation->optionmode, 1939);
    EXPECT_NE(ReadBytes("ParsingErrors.csv").find("The file ends inside the block"), std::string::npos);
}

TEST_F(SavedGameTest, HeaderKeepsAtMostEveryCountryOnce) {
    std::string text = "header = { ";
    // Writes one block for each id from 1 on, leaving out 0, and then Germany a second time. The
    // repeat must not lengthen the list of player nations, which is why its size is compared with
    // the nation count.
    for (int id = 1; id < kCountryCount; ++id) text += std::string(CountryTagFromId(id)) + " = { } ";
    text += "GER = { } }";
    ReadText(text);
    EXPECT_LE(g_scenarioInformation->GetNationCount(), kCountryCount);
    EXPECT_EQ(g_scenarioInformation->playerNations.size(), static_cast<size_t>(g_scenarioInformation->GetNationCount()));
}

// A game's save names each nation's player beside it, so the single-player page and the lobby
// choose that nation again for that player: a single-player game its settings' player, a network
// game the first player of the table who chose the nation and has not left (not this machine's
// settings, so that every machine writes the same lines); nations nobody plays and a player
// without a name get no line, and the lines survive a load and a save unchanged.
TEST_F(SavedGameTest, TheSavedGameNamesThePlayerOfEachHumanNation) {
    // The player lines are built from the countries' display names, so these must exist before the
    // first save for "Germany : Anna" to come out.
    g_text.Store("GER", "Germany");
    g_text.Store("FRA", "France");
    struct SSlot {
        const char* name;  // null: a slot without a name
        const char* tag;
        bool left;
    };
    struct Case {
        const char* what;
        const char* settingsName;
        bool network;
        std::vector<SSlot> slots;
        const char* germany;  // the expected lines
        const char* france;
    };
    // In the network rows the settings hold "Zed", a name that must not turn up in the save. In
    // the row with a player who left, Anna's slot comes first but is passed over, so Germany's
    // line goes to Dora in the third slot.
    const Case cases[] = {
        {"single player", "Anna", false, {}, "Germany : Anna", ""},
        {"single player without a name", "", false, {}, "", ""},
        {"network", "Zed", true, {{"Anna", "GER", false}, {"Bert", "FRA", false}}, "Germany : Anna", "France : Bert"},
        {"network, a shared nation", "Zed", true, {{"Anna", "GER", false}, {"Cleo", "GER", false}, {"Bert", "FRA", false}},
         "Germany : Anna", "France : Bert"},
        {"network, a player left", "Zed", true, {{"Anna", "GER", true}, {"Bert", "FRA", false}, {"Dora", "GER", false}},
         "Germany : Dora", "France : Bert"},
        {"network, a slot without a name", "Zed", true, {{"Anna", "GER", false}, {nullptr, "FRA", false}},
         "Germany : Anna", ""},
    };
    const int germany = CountryIdFromTag("GER");
    const int france = CountryIdFromTag("FRA");
    CPeer2Peer* const before = g_peer;
    // Drops what a read leaves behind. It runs before the reload too, so the names checked there
    // come from the file and not from the scenario information in memory.
    const auto forgetTheGame = [] {
        ClearWorld();
        DeleteScenarioInformation();
        g_gameEventServer->history.RemoveAll();
        g_gameEventServer->sleeping.RemoveAll();
    };
    for (const Case& c : cases) {
        forgetTheGame();
        ReadText(kFullCountry);
        g_settings->SetPlayerName(c.settingsName);
        CPeer2Peer peer;
        if (c.network) {
            peer.m_networkGame = 1;
            peer.m_playerCount = static_cast<int32_t>(c.slots.size());
            for (size_t i = 0; i < c.slots.size(); ++i) {
                SPlayerSlot& slot = peer.m_slots[i];
                slot.playerNumber = static_cast<int32_t>(i);
                slot.name = c.slots[i].name ? c.slots[i].name : "";
                slot.hasName = c.slots[i].name != nullptr;
                slot.country = CountryIdFromTag(c.slots[i].tag);
                slot.left = c.slots[i].left ? 1 : 0;
            }
            // A network game has a second human nation, played from elsewhere and so marked with a
            // value other than this machine's 1. In the single-player rows France is nobody's and
            // must get no line.
            g_humanPlayerFlags[france] = 2;
        }
        g_peer = &peer;
        g_humanPlayerFlags[germany] = 1;
        ASSERT_EQ(Save("scenarios\\save games\\named.vqg"), 0);
        const std::string first = ReadBytes("scenarios/save games/named.vqg");
        forgetTheGame();
        ReadPath("scenarios\\save games\\named.vqg");
        ASSERT_NE(g_scenarioInformation, nullptr);
        EXPECT_EQ(g_scenarioInformation->GetNation(germany)->playername, c.germany) << c.what;
        EXPECT_EQ(g_scenarioInformation->GetNation(france)->playername, c.france) << c.what;
        // The line is also used the other way round: the line and the player's name together must
        // lead back to Germany.
        if (*c.germany && !c.network) {
            EXPECT_EQ(NationOfPlayerLine(c.germany, c.settingsName), germany);
        }
        ASSERT_EQ(Save("scenarios\\save games\\named.vqg"), 0);
        // The header, where the lines stand (the view's centre further on is the test's own).
        const auto header = [](const std::string& save) { return save.substr(0, save.find("globaldata = {")); };
        // The second save starts from a header that already has the lines. They must be written
        // once more as they were, neither doubled nor joined to the old text.
        EXPECT_EQ(header(ReadBytes("scenarios/save games/named.vqg")), header(first)) << c.what;
        g_peer = before;
        // The flags are global and outlast the loop's locals, so they go back to 0 before the next
        // row sets its own.
        g_humanPlayerFlags[germany] = 0;
        g_humanPlayerFlags[france] = 0;
    }
}

// The sample world's scenario, with its include, loads and survives a save and a reload byte for
// byte.
TEST(SampleScenario, LoadsAndRoundTrips) {
    // A plain test without the fixture, because it takes its provinces, unit types and leaders
    // from the sample data. It therefore builds and frees the same globals itself.
    BuildKeywordMap();
    const fs::path root = fs::temp_directory_path() / ("vq_savedgame_sample_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "scenarios" / "save games");
    // The scenario, the unit types its divisions are built from, its leaders files and AI files.
    for (const char* folder : {"scenarios", "db/units", "db/leaders", "ai"}) {
        // The target is made first, since copying does not create missing parents such as "db"
        // above "db/units".
        fs::create_directories(root / folder);
        fs::copy(fs::path(VQ_DATA_DIR) / folder, root / folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    SetDataRoot(root);
    InvalidateDataPathCache();
    int provinces = 0;
    {
        std::ifstream csv(fs::path(VQ_DATA_DIR) / "db" / "province.csv");
        std::string line;
        while (std::getline(csv, line)) provinces += line.empty() ? 0 : 1;
    }
    // The table has one non-empty line that is not a province, so 101 lines would give 100
    // provinces with ids 0 to 99.
    MakeProvinceArray(provinces - 1);
    for (int id = 0; id < provinces - 1; ++id) g_provinces[id].SetProvinceId(id);
    g_global = new CVQGlobal;
    g_global->LoadUnitTypes();  // the scenario's divisions take their models
    g_countryObjects = new CVQObjectList;
    CScriptReader::SetFailHandler(ThrowSavedGameFailure);
    auto load = [](const char* path) {
        CScriptReader reader;
        ASSERT_TRUE(reader.Open(path, "r"));
        reader.ReadFile();
    };
    // Deleting the list takes the countries with it, so the lookup table and each province's owner
    // and controller would point at freed objects. They are nulled before the next load can follow
    // them.
    auto reset = [] {
        delete g_countryObjects;
        g_countryObjects = new CVQObjectList;
        std::fill(std::begin(g_countries), std::end(g_countries), nullptr);
        for (int id = 0; id < g_provinceCount; ++id) g_provinces[id].owner = g_provinces[id].controller = nullptr;
        DeleteScenarioInformation();
        // A new session starts without the last one's pools and leaders.
        g_global->EmptyPools();
        g_leaders.clear();
    };
    auto bytes = [&](const char* relative) {
        std::ifstream in(root / relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    EXPECT_NO_THROW(load("scenarios\\1936.vqg"));
    const CVQCountry* poland = GetCountry(CountryIdFromTag("POL"));  // from the included file
    ASSERT_NE(poland, nullptr);
    EXPECT_FALSE(poland->ownedprovinces.empty());
    EXPECT_NE(GetCountry(CountryIdFromTag("GER")), nullptr);
    EXPECT_EQ(g_global->scenarioName, "Europe 1936");
    {
        CScriptWriter writer;
        ASSERT_TRUE(writer.Open("scenarios\\save games\\sample.vqg"));
        EXPECT_EQ(writer.WriteSavedGame(), 0);
        ASSERT_TRUE(writer.Close());
    }
    const std::string first = bytes("scenarios/save games/sample.vqg");
    reset();
    EXPECT_NO_THROW(load("scenarios\\save games\\sample.vqg"));
    {
        CScriptWriter writer;
        ASSERT_TRUE(writer.Open("scenarios\\save games\\sample.vqg"));
        EXPECT_EQ(writer.WriteSavedGame(), 0);
        ASSERT_TRUE(writer.Close());
    }
    // Every unit made takes an identity for its default commander, so the header's counter of
    // identities differs between the loads; everything else stays byte for byte.
    const auto withoutCounter = [](std::string text) {
        // Cuts from the header's identity up to its closing brace, which stays in both texts. Only
        // the first match goes; the identities further on are still compared.
        const size_t at = text.find("\tid = { type = 4712 id = ");
        if (at != std::string::npos) text.erase(at, text.find('}', at) - at);
        return text;
    };
    const std::string second = bytes("scenarios/save games/sample.vqg");
    // Compared as a truth value, so that a failure does not print two whole games.
    EXPECT_TRUE(withoutCounter(second) == withoutCounter(first));
    // Shows that the equal saves had something in them: divisions and a leader from the separate
    // files, not just an empty world.
    EXPECT_NE(first.find("landunit = {"), std::string::npos);
    EXPECT_NE(first.find("\"Konrad Adler\""), std::string::npos);  // from the leaders file
    CScriptReader::SetFailHandler(nullptr);
    // Must run while the provinces and the global object still exist, as it walks the one and
    // empties the pools of the other. It leaves a new empty list, which the next line deletes.
    reset();
    delete g_countryObjects;
    g_countryObjects = nullptr;
    delete g_global;
    g_global = nullptr;
    FreeProvinceArray();
    ResetIdentityMaps();
    SetDataRoot({});
    fs::remove_all(root);
}

TEST_F(SavedGameTest, EndYearOfTheEndDateOption) {
    const struct Case {
        int option;
        int year;
    } kCases[] = {{0, 1940}, {1, 1946}, {4, 1964}, {5, 1948}, {7, 1964}};
    // Options 0, 1 and 4 fit steps of six years from 1940: 1940, 1946 and 1964. Option 5 gives
    // back the year passed in, here 1948, and the out-of-table 7 gives 1964 like option 4.
    for (const Case& c : kCases) EXPECT_EQ(CVQGame::EndYearForOption(c.option, 1948), c.year) << c.option;
}

}  // namespace
