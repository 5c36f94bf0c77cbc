// A saved game gives back the same game: the sample world set up as the program sets up a game,
// saved, loaded and saved again byte for byte, and played on from a save against playing on.
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Random.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "persistence/Game.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "rules/Global.h"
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
    ReplaceAll(own, "\tname = \"2nd Army\"", "\tname = \"" + std::string(400, 'W') + "\"");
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

}  // namespace
