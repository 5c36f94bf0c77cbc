// A saved game gives back the same game: the sample world set up as the program sets up a game,
// saved, loaded and saved again byte for byte, and played on from a save against playing on.
#include "core/Diagnostics.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "persistence/Game.h"
#include "persistence/ScriptReader.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "report/YearStatistics.h"
#include "rules/Global.h"
#include "scripted/Flags.h"
#include "scripted/GameEvent.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/MapInit.h"
#include "world/NavalDistance.h"
#include "world/Province.h"
#include "world/ProvinceDatabase.h"
#include "world/Weather.h"

#include "SampleWorld.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRoundTripSeed = 11;

class SaveRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildKeywordMap();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_root = fs::temp_directory_path() / (std::string("vq_roundtrip_") + info->name() + "_" + std::to_string(getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        CopySampleFolders(m_root, {"db", "scenarios", "gfx", "map", "ai"});
        SetDataRoot(m_root);
        InvalidateDataPathCache();
        MakeProvinceArrayFromTable(fs::path(VQ_DATA_DIR) / "db" / "province.csv");
        g_global = new CVQGlobal;
        g_global->LoadUnitTypes();
        g_settings = new CSettings;
        ASSERT_EQ(InitMap(), 1);
        // A naval table of the right stamp stands in for the slow build in a checked build.
        ReadProvinceDatabase();
        WriteStandInNavalTable(m_root / "map" / "navaldist.tbl");
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
    }
    void TearDown() override {
        EndGame();
        CGameClock::Stop();
        ShutdownMap();
        delete g_settings;
        g_settings = nullptr;
        delete g_global;
        g_global = nullptr;
        FreeProvinceArray();
        SetDataRoot({});
        fs::remove_all(m_root);
    }

    // Sets up a game on the file as the program does and lets its first frame run the start.
    void StartGame(const char* path) {
        EndGame();
        m_game = std::make_unique<CVQGame>(path, kRoundTripSeed);
        g_game = m_game.get();
        ASSERT_TRUE(m_game->Init());
        g_scheduler.RunAllDue();
    }
    void EndGame() {
        g_game = nullptr;
        m_game.reset();
    }
    // Game hours as the clock gives them: one date step each, with its drawn value.
    static void PlayHours(int hours) {
        for (int hour = 0; hour < hours; ++hour) {
            auto step = std::make_unique<CVQTimeEvent>(_CVQEVT_TIMER_DATE_, g_clientID, 1, VQRand());
            step->SetRunLocally(true);
            g_scheduler.Push(std::move(step), true);
            g_scheduler.RunAllDue();
        }
    }
    // Saves the game and answers the file's bytes.
    std::string SaveBytes(const char* relative) {
        EXPECT_TRUE(m_game->Save(relative));
        std::string host = relative;
        std::replace(host.begin(), host.end(), '\\', '/');
        std::ifstream in(m_root / host, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Write(const char* relative, const std::string& text) {
        std::ofstream(m_root / relative, std::ios::binary) << text;
    }
    // The sample scenario with its country file written in, so that a test can edit both.
    std::string Sample() const {
        std::string text = ReadText(m_root / "scenarios" / "1936.vqg");
        const std::string include = "include = \"scenarios\\\\data\\\\1936_countries.txt\"";
        const size_t at = text.find(include);
        if (at != std::string::npos)
            text.replace(at, include.size(), ReadText(m_root / "scenarios" / "data" / "1936_countries.txt"));
        return text;
    }
    static std::string ReadText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_root;
    std::unique_ptr<CVQGame> m_game;
};

// The first line where two saves differ, for a readable failure. The header's line of the highest
// identity given out is left out: which identities a load takes is the identity counter's own
// business, not the saved state's.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream left(a), right(b);
    std::string l, r;
    for (int line = 1;; ++line) {
        const bool hasLeft = static_cast<bool>(std::getline(left, l));
        const bool hasRight = static_cast<bool>(std::getline(right, r));
        if (!hasLeft && !hasRight) return "";
        if (line < 40 && l.rfind("\tid = { type = 4712", 0) == 0 && r.rfind("\tid = { type = 4712", 0) == 0) continue;
        if (l != r || hasLeft != hasRight) return "line " + std::to_string(line) + ":\n  " + l + "\n  " + r;
    }
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    size_t found = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()), ++found)
        text.replace(at, what.size(), with);
    ASSERT_GT(found, 0u) << what;
}

// Saving a loaded game and loading that save gives the same file again, on the sample scenario
// and on one of our own: another start date, a pooled leader, a seated and a waiting minister,
// a long army name.
TEST_F(SaveRoundTripTest, LoadSaveLoadSaveIsByteIdentical) {
    std::string own = Sample();
    ReplaceAll(own, "startdate = { year = 1936 month = january", "startdate = { year = 1938 month = may");
    ReplaceAll(own, "globaldata = {", "globaldata = {\n"
                                     "\tleader = { id = { type = 6 id = 8802 } name = \"Pooled General\" "
                                     "category = general rank = 2 skill = 3 origin = \"ITA\" }\n");
    // One minister seated and one waiting in the country's own list.
    ReplaceAll(own, "\ttag = GER", "\ttag = GER\n"
                                  "\tminister = { id = { type = 9 id = 8801 } name = \"Seated Minister\" "
                                  "position = HeadOfState category = fascist cabinet = ruling year = 1938 }\n"
                                  "\tminister = { id = { type = 9 id = 8803 } name = \"Waiting Minister\" "
                                  "position = ForeignMinister category = fascist cabinet = ruling year = 1938 }\n"
                                  "\tHeadOfState = { type = 9 id = 8801 }\n");
    ReplaceAll(own, "\tname = \"2nd Army\"", "\tname = \"" + std::string(600, 'W') + "\"");
    Write("scenarios/own.vqg", own);
    for (const char* scenario : {"scenarios\\1936.vqg", "scenarios\\own.vqg"}) {
        SCOPED_TRACE(scenario);
        StartGame(scenario);
        SaveBytes("scenarios\\save games\\a.vqg");
        StartGame("scenarios\\save games\\a.vqg");
        const std::string first = SaveBytes("scenarios\\save games\\a.vqg");
        // The cabinets come back with their ministers.
        EXPECT_NE(first.find("minister = {"), std::string::npos);
        EXPECT_NE(first.find("HeadOfState = {"), std::string::npos);
        StartGame("scenarios\\save games\\a.vqg");
        const std::string second = SaveBytes("scenarios\\save games\\a.vqg");
        EXPECT_EQ(FirstDifference(first, second), "");
    }
}

// Playing on from a save is playing on: thirty days, a save, a load and thirty days more give
// the save of sixty days straight.
TEST_F(SaveRoundTripTest, SaveLoadAndPlayOnEqualsPlayingOn) {
    constexpr int kHalf = 30 * 24;
    StartGame("scenarios\\1936.vqg");
    PlayHours(2 * kHalf);
    const std::string straight = SaveBytes("scenarios\\save games\\b.vqg");
    StartGame("scenarios\\1936.vqg");
    PlayHours(kHalf);
    SaveBytes("scenarios\\save games\\half.vqg");
    StartGame("scenarios\\save games\\half.vqg");
    PlayHours(kHalf);
    const std::string resumed = SaveBytes("scenarios\\save games\\b.vqg");
    EXPECT_EQ(FirstDifference(straight, resumed), "");
}

// A second game in one run starts as the first would: a game that leaves named flags, pooled
// leaders and ministers, losses and tallies behind is followed by the first game's scenario,
// whose save after the same days is the first game's save.
TEST_F(SaveRoundTripTest, SecondGameOfARunSavesAsTheFirst) {
    constexpr int kDays = 10 * 24;
    StartGame("scenarios\\1936.vqg");
    PlayHours(kDays);
    const std::string first = SaveBytes("scenarios\\save games\\run.vqg");

    std::string other = Sample();
    ReplaceAll(other, "globaldata = {", "globaldata = {\n"
                                        "\tflags = { carried_from_file = 1 }\n"
                                        "\tleader = { id = { type = 6 id = 8812 } name = \"Left Behind\" "
                                        "category = general rank = 2 skill = 3 origin = \"ITA\" }\n");
    ReplaceAll(other, "\ttag = GER", "\ttag = GER\n"
                                    "\tminister = { id = { type = 9 id = 8811 } name = \"Old Cabinet\" "
                                    "position = HeadOfState category = fascist cabinet = ruling year = 1936 }\n");
    Write("scenarios/other.vqg", other);
    StartGame("scenarios\\other.vqg");
    PlayHours(24);
    ASSERT_TRUE(g_global->flags);
    g_global->flags->Add("carried_from_play", 1);
    g_global->losses[1][5][3] = 7.0f;
    g_global->convoyShips[5].transportsLost = 2;
    g_yearStatistics[5][kYearStatisticsLosses] = 3.0f;

    StartGame("scenarios\\1936.vqg");
    ASSERT_TRUE(g_global->flags);
    EXPECT_EQ(g_global->flags->GetValue("carried_from_file"), 0);
    EXPECT_EQ(g_global->flags->GetValue("carried_from_play"), 0);
    EXPECT_EQ(g_global->convoyShips[5].transportsLost, 0);
    EXPECT_EQ(g_yearStatistics[5][kYearStatisticsLosses], 0.0f);
    PlayHours(kDays);
    const std::string second = SaveBytes("scenarios\\save games\\run.vqg");
    EXPECT_EQ(second.find("Left Behind"), std::string::npos);
    EXPECT_EQ(second.find("Old Cabinet"), std::string::npos);
    EXPECT_EQ(FirstDifference(first, second), "");
}

// Marks a country as played by this machine's player for one test.
struct SRoundTripHuman {
    explicit SRoundTripHuman(int country) { g_humanPlayerFlags[country] = 1; }
    ~SRoundTripHuman() { std::fill(std::begin(g_humanPlayerFlags), std::end(g_humanPlayerFlags), 0); }
    SRoundTripHuman(const SRoundTripHuman&) = delete;
    SRoundTripHuman& operator=(const SRoundTripHuman&) = delete;
};

// An event fired for the player and saved before the choice is made comes back waiting, with the
// province it drew at firing; choosing after the load plays on as choosing without a save.
TEST_F(SaveRoundTripTest, EventWaitingForItsChoiceComesBackWaiting) {
    constexpr int kEventId = 9101;
    Write("db/events/waiting.txt",
          "event = {\n\tid = 9101\n\tcountry = GER\n\tname = \"Waiting Choice\"\n"
          "\tdate = { year = 1936 month = january day = 3 }\n\tdeathdate = { year = 1937 month = january day = 1 }\n"
          "\taction_a = {\n\t\tname = \"Points\"\n"
          "\t\tcommand = { type = province_keypoints which = -1 value = 2 }\n"
          "\t\tcommand = { type = money value = 25 }\n\t}\n"
          "\taction_b = {\n\t\tname = \"Nothing\"\n\t\tcommand = { type = money value = -5 }\n\t}\n}\n");
    Write("scenarios/waiting.vqg", Sample() + "\nevent = \"db\\\\events\\\\waiting.txt\"\n");
    const int germany = CountryIdFromTag("GER");
    ASSERT_GT(germany, 0);
    const SRoundTripHuman human(germany);
    auto offered = [] {
        const CVQGameEvent* event = FindGameEvent(kEventId);
        std::vector<int> which;
        if (event)
            for (int action = 0; action < CVQGameEvent::kActionCount; ++action)
                for (const auto& command : event->GetAction(action).commands) which.push_back(command->which);
        return which;
    };
    auto chooseAndPlayOn = [this] {
        FindGameEvent(kEventId)->PostChoice(0);
        g_scheduler.RunAllDue();
        PlayHours(5 * 24);
        return SaveBytes("scenarios\\save games\\chosen.vqg");
    };

    StartGame("scenarios\\waiting.vqg");
    PlayHours(4 * 24);
    CVQGameEvent* fired = FindGameEvent(kEventId);
    ASSERT_NE(fired, nullptr);
    ASSERT_TRUE(fired->active);
    const std::vector<int> firedTargets = offered();
    ASSERT_EQ(firedTargets.size(), 3u);
    EXPECT_GT(firedTargets[0], 0) << "the province drawn at firing";
    const std::string waiting = SaveBytes("scenarios\\save games\\waiting.vqg");
    EXPECT_NE(waiting.find("waiting_event"), std::string::npos);
    const std::string straight = chooseAndPlayOn();

    StartGame("scenarios\\save games\\waiting.vqg");
    const CVQGameEvent* loaded = FindGameEvent(kEventId);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->active);
    ASSERT_NE(loaded->country, nullptr);
    EXPECT_EQ(loaded->country->GetIndex(), germany);
    EXPECT_EQ(offered(), firedTargets);
    EXPECT_EQ(FirstDifference(waiting, SaveBytes("scenarios\\save games\\waiting.vqg")), "");
    EXPECT_EQ(FirstDifference(straight, chooseAndPlayOn()), "");
}

struct SDamagedFileFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void ThrowDamagedFileFailure(const std::string& report) { throw SDamagedFileFailure(report); }

// A damaged game file: the text with one piece replaced, and the line of that piece.
struct SDamagedText {
    std::string text;
    int line = 0;
};

SDamagedText Damage(const std::string& text, const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    if (at == std::string::npos) return {"", -1};
    std::string damaged = text;
    damaged.replace(at, what.size(), with);
    return {damaged, 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'))};
}

// Damaged game files are reported where they are damaged, and none sets the program off its
// tracks: a value the reader cannot take gets a line of the parsing-error report with its file
// line, a file that cannot start a game is refused.
TEST_F(SaveRoundTripTest, DamagedGameFilesAreReportedWhereTheyAreDamaged) {
    CloseLogFiles();
    OpenParsingErrorLog();
    const CScriptReader::FailHandler previous = CScriptReader::SetFailHandler(ThrowDamagedFileFailure);
    struct SRestoreFailHandler {
        CScriptReader::FailHandler handler;
        ~SRestoreFailHandler() { CScriptReader::SetFailHandler(handler); }
    } restore{previous};

    StartGame("scenarios\\1936.vqg");
    PlayHours(24);
    const std::string save = SaveBytes("scenarios\\save games\\whole.vqg");
    EndGame();
    const std::string sample = Sample();

    // What loading the text reported: the new report rows and error lines, or the fatal error.
    struct SOutcome {
        bool started = false;
        std::string fatal;
        std::string reported;
    };
    auto load = [this](const std::string& text) {
        Write("scenarios/damaged.vqg", text);
        const size_t rowsBefore = ReadText(m_root / "ParsingErrors.csv").size();
        const size_t errorsBefore = ReadText(m_root / "Error.txt").size();
        SOutcome outcome;
        m_game = std::make_unique<CVQGame>("scenarios\\damaged.vqg", kRoundTripSeed);
        g_game = m_game.get();
        try {
            outcome.started = m_game->Init();
        } catch (const SDamagedFileFailure& failure) {
            outcome.fatal = failure.what();
        }
        EndGame();
        outcome.reported = ReadText(m_root / "ParsingErrors.csv").substr(rowsBefore) + "\n" +
                           ReadText(m_root / "Error.txt").substr(errorsBefore);
        return outcome;
    };

    struct SCase {
        const char* name;
        SDamagedText damaged;
        const char* report;  // in the new report rows, the error lines or the fatal error
        bool refused;        // no game starts on it
    };
    std::string deep = "globaldata = { flags = ";
    for (int level = 0; level < 20000; ++level) deep += "{ a = ";
    const SCase cases[] = {
        {"empty file", {"", 0}, "empty", true},
        {"money not a number", Damage(sample, "\tmoney = 500", "\tmoney = nan"), "number", false},
        {"money infinite", Damage(sample, "\tmoney = 500", "\tmoney = inf"), "number", false},
        {"money a block", Damage(sample, "\tmoney = 500", "\tmoney = { }"), "number", false},
        {"capital beyond the map", Damage(sample, "\tcapital = 1805", "\tcapital = 99999"), "capital", false},
        {"leader skill out of range", Damage(sample, "\t\t\tskill = 4", "\t\t\tskill = 99"), "skill", false},
        {"header month out of range",
         Damage(sample, "\tstartdate = { year = 1936 month = january day = 0", "\tstartdate = { year = 1936 month = 40 day = 0"),
         "date field out of range", false},
        {"division of no type", Damage(sample, "\"1st Panzer\" type = armor", "\"1st Panzer\" type = dragon"), "dragon", false},
        {"division strength a word",
         Damage(sample, "\"1st Panzer\" type = armor", "\"1st Panzer\" strength = \"strong\" type = armor"), "number",
         false},
        {"unknown key in a province", Damage(sample, "\tid = 410\n\tic = 2", "\tid = 410\n\tdragons = 2"), "dragons", false},
        {"army name longer than a token",
         Damage(sample, "\tname = \"2nd Army\"", "\tname = \"" + std::string(600, 'W') + "\""), "511", false},
        {"last brace missing", {sample.substr(0, sample.rfind('}')), 0}, "The file ends inside", false},
        {"deep nesting", {sample + deep, 0}, "The file ends inside", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.damaged.line, 0) << "the damage finds its place";
        const SOutcome outcome = load(c.damaged.text);
        const std::string all = outcome.reported + outcome.fatal;
        EXPECT_NE(all.find(c.report), std::string::npos) << all;
        EXPECT_EQ(outcome.started, !c.refused && outcome.fatal.empty()) << all;
        if (c.damaged.line > 0 && outcome.fatal.empty()) {
            EXPECT_NE(outcome.reported.find("\t" + std::to_string(c.damaged.line) + "\t"), std::string::npos)
                << "the report names line " << c.damaged.line << ":\n" << outcome.reported;
        }
    }

    // A save cut anywhere says where the file ends.
    for (const double share : {0.1, 0.35, 0.6, 0.85, 0.999}) {
        SCOPED_TRACE("cut at " + std::to_string(share));
        const SOutcome outcome = load(save.substr(0, static_cast<size_t>(static_cast<double>(save.size()) * share)));
        EXPECT_NE((outcome.reported + outcome.fatal).find("The file ends inside"), std::string::npos) << outcome.reported;
    }
    // A flipped brace breaks the file's structure wherever it stands: it is never read on silently.
    for (const size_t position : {save.size() / 7, save.size() / 3, save.size() / 2, save.size() - 400}) {
        SCOPED_TRACE("flipped after " + std::to_string(position));
        std::string flipped = save;
        const size_t brace = flipped.find_first_of("{}", position);
        ASSERT_NE(brace, std::string::npos);
        flipped[brace] = static_cast<char>(flipped[brace] ^ 0x5A);
        const SOutcome outcome = load(flipped);
        EXPECT_NE((outcome.reported + outcome.fatal).find_first_not_of("\n"), std::string::npos);
    }
}

// A scenario switch with carry-over brings the player's named flags into the new scenario and
// leaves it its treaties, wars and alliances; the player goes on as the country it names.
TEST_F(SaveRoundTripTest, ScenarioSwitchCarriesFlagsIntoTheWholeNewScenario) {
    Write("scenarios/next.vqg", Sample());
    const int germany = CountryIdFromTag("GER");
    const int france = CountryIdFromTag("FRA");
    ASSERT_GT(france, 0);
    const SRoundTripHuman human(germany);
    auto diplomacy = [] {
        return std::vector<int>{g_global->treaties.GetCount(), g_global->wars.GetCount(), g_global->alliances.GetCount()};
    };
    StartGame("scenarios\\next.vqg");
    const std::vector<int> fresh = diplomacy();
    ASSERT_GT(fresh[0], 0);

    StartGame("scenarios\\1936.vqg");
    ASSERT_TRUE(g_global->flags);
    g_global->flags->Set("carried_over", 3);
    m_game->RequestScenarioSwitch("next.vqg", france, true);
    m_game->ReloadThroughTempFile();
    ASSERT_TRUE(g_global->flags);
    EXPECT_EQ(g_global->flags->GetValue("carried_over"), 3);
    EXPECT_EQ(diplomacy(), fresh);
    EXPECT_EQ(g_humanPlayerFlags[germany], 0);
    EXPECT_EQ(g_humanPlayerFlags[france], 1);
    ASSERT_NE(g_player, nullptr);
    EXPECT_EQ(g_player->GetIndex(), france);
    EXPECT_FALSE(fs::exists(m_root / "temp.vqg"));
}

}  // namespace
