// The sample world set up as the program sets up a game, for the tests of saved games: start a
// game on a file, play hours as the clock does, save and read back the bytes, and read damaged
// files with the reader's fatal error caught.
#pragma once

#include "ProcessFolders.h"
#include "ai/StrengthHistory.h"
#include "core/Diagnostics.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Treaty.h"
#include "engine/draw/DisplayList.h"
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
#include "world/GameMap.h"
#include "world/MapInit.h"
#include "world/NavalDistance.h"
#include "world/Province.h"
#include "world/ProvinceDatabase.h"
#include "world/Weather.h"

#include "SampleWorld.h"
#include "TwoMachineHarness.h"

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

// Not in an anonymous namespace: the test files that include this header may land in different
// unity batches, and the test framework refuses one fixture name for two classes.
constexpr int kRoundTripSeed = 11;

// The world a machine builds before its game (TwoMachineHarness.h).
inline void BuildSessionWorld(const fs::path& root) { ASSERT_TRUE(BuildMachineWorld(root)); }

inline void TearSessionWorldDown() { TearMachineWorldDown(); }

// Takes the two countries' non-aggression pact out of the game (the sample world's pacts keep
// Germany off Poland until 1939; a game about their war starts without it).
inline void RemoveNonAggressionPact(int first, int second) {
    for (auto* node = g_global->treaties.GetHeadNode(); node; node = node->next)
        if (CVQTreaty* treaty = node->removed ? nullptr : node->value;
            treaty && treaty->m_type == CVQTreaty::kNonAggression &&
            ((treaty->m_country1 == first && treaty->m_country2 == second) ||
             (treaty->m_country1 == second && treaty->m_country2 == first))) {
            g_global->treaties.RemoveAndDelete(treaty);
            break;
        }
    g_global->ResetCountryNeighbourFlags();
}

class SaveRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildKeywordMap();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A parameterised test's name holds a "/": one folder, not a folder in a folder left behind.
        std::string name = info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        m_root = ProcessFolder("vq_roundtrip_" + name + "_");
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        CopySampleFolders(m_root, {"db", "scenarios", "gfx", "map", "ai", "config"});
        SetDataRoot(m_root);
        InvalidateDataPathCache();
        BuildSessionWorld(m_root);
    }
    void TearDown() override {
        EndGame();
        TearSessionWorldDown();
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

    // What loading a game file's text reported: the new report rows and error lines, or the
    // fatal error, which the reader's handler turns into an exception while a test reads damage.
    struct SOutcome {
        bool started = false;
        std::string fatal;
        std::string reported;
    };
    SOutcome LoadText(const std::string& text);

    fs::path m_root;
    std::unique_ptr<CVQGame> m_game;
};

// The first line where two saves differ, for a readable failure; the header's identity counter
// included.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream left(a), right(b);
    std::string l, r;
    for (int line = 1;; ++line) {
        const bool hasLeft = static_cast<bool>(std::getline(left, l));
        const bool hasRight = static_cast<bool>(std::getline(right, r));
        if (!hasLeft && !hasRight) return "";
        if (l != r || hasLeft != hasRight) return "line " + std::to_string(line) + ":\n  " + l + "\n  " + r;
    }
}

inline void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    size_t found = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()), ++found)
        text.replace(at, what.size(), with);
    ASSERT_GT(found, 0u) << what;
}

// The map view as the program attaches it: it hands the provinces their share of the game-wide
// events (their start, their days), without which no province yields industry.
// The world's own view (BuildMachineWorld) stands aside while this one is attached and comes back
// after, so the world's teardown still frees it.
struct SSessionMapView {
    SSessionMapView() : m_worldView(g_gameMap), m_worldDisplays(g_displayList) {
        g_gameMap = &view;
        g_displayList = &displays;
    }
    ~SSessionMapView() {
        g_displayList = m_worldDisplays;
        g_gameMap = m_worldView;
    }
    SSessionMapView(const SSessionMapView&) = delete;
    SSessionMapView& operator=(const SSessionMapView&) = delete;
    CGameMap* m_worldView;
    CDisplayList* m_worldDisplays;
    CGameMap view;
    CDisplayList displays;
};

// Marks a country as played by this machine's player for one test.
struct SRoundTripHuman {
    explicit SRoundTripHuman(int country) { g_humanPlayerFlags[country] = 1; }
    ~SRoundTripHuman() { std::fill(std::begin(g_humanPlayerFlags), std::end(g_humanPlayerFlags), 0); }
    SRoundTripHuman(const SRoundTripHuman&) = delete;
    SRoundTripHuman& operator=(const SRoundTripHuman&) = delete;
};

struct SDamagedFileFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void ThrowDamagedFileFailure(const std::string& report) { throw SDamagedFileFailure(report); }

// A damaged game file: the text with one piece replaced, and the line of that piece.
struct SDamagedText {
    std::string text;
    int line = 0;
};

inline SDamagedText Damage(const std::string& text, const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    if (at == std::string::npos) return {"", -1};
    std::string damaged = text;
    damaged.replace(at, what.size(), with);
    return {damaged, 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'))};
}

inline SaveRoundTripTest::SOutcome SaveRoundTripTest::LoadText(const std::string& text) {
    Write("scenarios/damaged.vqg", text);
    const size_t rowsBefore = ReadText(m_root / "ParsingErrors.csv").size();
    const size_t errorsBefore = ReadText(m_root / "Error.txt").size();
    SOutcome outcome;
    m_game = std::make_unique<CVQGame>("scenarios\\damaged.vqg", kRoundTripSeed);
    g_game = m_game.get();
    const CScriptReader::FailHandler previous = CScriptReader::SetFailHandler(ThrowDamagedFileFailure);
    try {
        outcome.started = m_game->Init();
    } catch (const SDamagedFileFailure& failure) {
        outcome.fatal = failure.what();
    }
    CScriptReader::SetFailHandler(previous);
    EndGame();
    outcome.reported = ReadText(m_root / "ParsingErrors.csv").substr(rowsBefore) + "\n" +
                       ReadText(m_root / "Error.txt").substr(errorsBefore);
    return outcome;
}
