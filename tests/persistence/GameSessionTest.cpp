// The game session over the sample world's files: set-up, rule switches per game, save with its
// option file, and a missing game file.
#include "country/economy/BuildingTypes.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "engine/draw/DisplayList.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Peer2Peer.h"
#include "military/Unit.h"
#include "events/servers/Servers.h"
#include "shell/Console.h"
#include "country/economy/ProductionCosts.h"
#include "frontend/LoadingBar.h"
#include "persistence/Game.h"
#include "screens/TimeMenu.h"
#include "persistence/RuleFiles.h"
#include "rules/ModifierDescriptions.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/MapInit.h"
#include "world/NavalDistance.h"
#include "world/ProvinceDatabase.h"
#include "world/Weather.h"
#include "world/Province.h"

#include "SampleWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class GameSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildKeywordMap();
        m_root = fs::temp_directory_path() / ("vq_game_session_" + std::to_string(getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        CopySampleFolders(m_root, {"db", "scenarios", "gfx"});
        SetDataRoot(m_root);
        InvalidateDataPathCache();
        MakeProvinceArrayFromTable(fs::path(VQ_DATA_DIR) / "db" / "province.csv");
        g_global = new CVQGlobal;
        // The unit types and their models, which the scenario's divisions are built from.
        g_global->LoadUnitTypes();
        g_settings = new CSettings;
    }
    void TearDown() override {
        delete g_settings;
        g_settings = nullptr;
        delete g_global;
        g_global = nullptr;
        FreeProvinceArray();
        SetDataRoot({});
        fs::remove_all(m_root);
    }
    void Write(const char* relative, const std::string& text) { std::ofstream(m_root / relative) << text; }
    bool Exists(const char* relative) const { return fs::exists(m_root / relative); }
    std::string ReadText(const char* relative) const {
        std::ifstream in(m_root / relative);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path m_root;
};

TEST_F(GameSessionTest, SampleScenarioSetsUpSavesAndShutsDown) {
    {
        CVQGame game("scenarios\\1936.vqg", 3);
        g_game = &game;
        ASSERT_TRUE(game.Init());
        EXPECT_EQ(g_sessionReady, 1);
        EXPECT_EQ(g_loadingBar, nullptr);
        ASSERT_NE(GetCountry(CountryIdFromTag("GER")), nullptr);
        EXPECT_NE(GetCountry(kRebelCountry), nullptr);
        ASSERT_NE(g_scenarioInformation, nullptr);
        EXPECT_EQ(g_global->endDate.GetYear(), 1948);  // option 5: the scenario's own end year
        // Every province that takes part has its owner and controller.
        EXPECT_EQ(ReadText("Error.txt").find("Scenario files had errors"), std::string::npos);
        EXPECT_TRUE(game.Save("scenarios\\save games\\first.vqg"));
        EXPECT_TRUE(Exists("scenarios/save games/first.vqg"));
        EXPECT_EQ(fs::file_size(m_root / "scenarios/save games/first.vqg.cfg"), 1060u);
        EXPECT_EQ(g_scenarioInformation->optionfile, "scenarios\\save games\\first.vqg.cfg");
        g_game = nullptr;
    }
    EXPECT_EQ(g_sessionReady, 0);
    EXPECT_EQ(GetCountry(CountryIdFromTag("GER")), nullptr);
    // The saved game starts a session of its own, without the last game's timed-attack date.
    g_attackMenuDate = CGameDate(5, 3, 2, 1937);
    CVQGame again("scenarios\\save games\\first.vqg", 3);
    ASSERT_TRUE(again.Init());
    EXPECT_EQ(GetScenarioSavedFlag(), 1);
    EXPECT_EQ(g_attackMenuDate.GetTotalHours(), 0);
    EXPECT_FALSE(GetCountry(CountryIdFromTag("GER"))->ownedprovinces.empty());
}

// Every country of the map's 1936 owners table is in the sample scenario with the land the table
// gives it (all land has an owner and a controller), and the missions the scenario allows beside
// the ones every country has; a country without a block (the rebels) has only those.
void ExpectTheWholeWorld() {
    std::ifstream table(fs::path(VQ_DATA_DIR).parent_path() / "tools/map/out/owners.txt");
    ASSERT_TRUE(table);
    std::string line;
    int countries = 0;
    std::vector<int> listedOwner(static_cast<size_t>(g_provinceCount), 0);
    while (std::getline(table, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        const CVQCountry* country = GetCountry(CountryIdFromTag(tag.c_str()));
        ASSERT_NE(country, nullptr) << tag;
        ++countries;
        std::vector<int> ids;
        for (int id = 0; words >> id;) ids.push_back(id);
        EXPECT_EQ(country->ownedprovinces, ids) << tag;
        for (int id : ids) listedOwner[static_cast<size_t>(id)] = country->GetIndex();
        EXPECT_NE(GetProvince(country->GetCapitalProvince())->GetOwner(), nullptr) << tag;
    }
    EXPECT_GE(countries, 70);
    for (int id = 1; id < g_provinceCount; ++id) {
        const CProvince& p = g_provinces[id];
        if (!p.IsLand()) continue;
        ASSERT_NE(p.GetOwner(), nullptr) << id;
        EXPECT_EQ(p.GetOwner()->GetIndex(), listedOwner[static_cast<size_t>(id)]) << id;
        EXPECT_EQ(p.GetController(), p.GetOwner()) << id;
    }
    constexpr int kEveryCountrys[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 25, 26, 28, 29};
    constexpr int kScenarios[] = {3, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 23, 24, 27, 30, 31};
    const struct {
        const char* tag;
        bool scenarioKeys;
    } holders[] = {{"GER", true}, {"AFG", true}, {"USA", true}, {"REB", false}};
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.tag);
        const CVQCountry* country = GetCountry(CountryIdFromTag(holder.tag));
        ASSERT_NE(country, nullptr);
        for (int mission = 0; mission < kCountryMissionTypes; ++mission) {
            const bool everyCountrys = std::find(std::begin(kEveryCountrys), std::end(kEveryCountrys), mission) != std::end(kEveryCountrys);
            const bool scenarios = std::find(std::begin(kScenarios), std::end(kScenarios), mission) != std::end(kScenarios);
            EXPECT_EQ(country->allowedMissions[mission], everyCountrys || (holder.scenarioKeys && scenarios)) << mission;
        }
    }
}

// The sample world with its map, set up as the program sets up a game and then run for a week
// of clock events through the game's own dispatch: every day's and hour's work of the provinces,
// the rules object and the countries runs on real data.
TEST_F(GameSessionTest, SampleWorldRunsAWeekOfItsClock) {
    fs::copy(fs::path(VQ_DATA_DIR) / "map", m_root / "map", fs::copy_options::recursive);
    InvalidateDataPathCache();
    ASSERT_EQ(InitMap(), 1);
    // The naval distance table takes long to build in a checked build: a table of the right
    // stamp stands in (distances are not what this test looks at).
    ReadProvinceDatabase();
    WriteStandInNavalTable(m_root / "map" / "navaldist.tbl");
    CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
    {
        CGameMap view;
        g_gameMap = &view;
        CDisplayList displays;
        g_displayList = &displays;
        const auto mapEntries = [&] {
            std::vector<std::pair<int, int>> entries;
            for (auto* node = displays.GetHeadNode(); node; node = node->next)
                if (node->value && node->value->drawable == &view) entries.emplace_back(node->value->depth, node->value->layer);
            return entries;
        };
        CVQGame game("scenarios\\1936.vqg", 7);
        g_game = &game;
        ASSERT_TRUE(game.Init());
        // The map view draws in its four passes, each at its depth.
        EXPECT_EQ(mapEntries(), (std::vector<std::pair<int, int>>{{100, 0}, {250, 2}, {500, 4}, {2149, 3}}));
        // The servers answer this game's requests; its end waits in the schedule for its date.
        EXPECT_NE(g_server, nullptr);
        EXPECT_NE(g_combatServer, nullptr);
        EXPECT_NE(g_diplomacyServer, nullptr);
        EXPECT_NE(g_console, nullptr);
        // The three fixed alliances exist in every game.
        ASSERT_NE(g_global->axis, nullptr);
        ASSERT_NE(g_global->allies, nullptr);
        ASSERT_NE(g_global->comintern, nullptr);
        EXPECT_TRUE(g_global->axis->IsAxis());
        EXPECT_TRUE(g_global->allies->IsAllies());
        EXPECT_TRUE(g_global->comintern->IsComintern());
        std::vector<CGameDate> endings;
        g_scheduler.ForEach([&](CVQEvent* event) {
            if (event->GetType() == _CVQEVT_GAME_END_) endings.push_back(event->GetDate());
        });
        ASSERT_EQ(endings.size(), 1u);
        EXPECT_EQ(endings[0].GetTotalHours(), g_global->endDate.GetTotalHours());
        g_gameClock->SetDate(g_global->GetStartDate());
        g_scheduler.RunAllDue();
        EXPECT_TRUE(game.HasStarted());
        EXPECT_EQ(game.m_ended, 0);
        CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
        ASSERT_NE(germany, nullptr);
        ASSERT_FALSE(germany->controlledprovinces.empty());
        EXPECT_NE(germany->GetCapitalArea(), nullptr);  // the areas were built for the game
        // Each land province knows the supply source of its area: the capital's area answers it.
        EXPECT_EQ(GetProvince(germany->GetCapitalProvince())->landAreaMainProvince, germany->GetCapitalProvince());

        ExpectTheWholeWorld();
        // A week with a war: Germany's units may take the missions its country allows.
        CVQCountry* poland = GetCountry(CountryIdFromTag("POL"));
        ASSERT_NE(poland, nullptr);
        germany->StartWarWith(poland->GetIndex());

        CGameDate date = g_global->GetStartDate();
        for (int hour = 0; hour < 7 * 24; ++hour) {
            date.AddHours(1);
            g_gameClock->SetDate(date);
            CVQEvent::ProcessNow(std::make_unique<CVQTimeEvent>(_CVQEVT_TIMER_HOUR_, g_everyoneID, 1, hour));
            if (date.GetHour() == 0) CVQEvent::ProcessNow(std::make_unique<CVQTimerEvent>(_CVQEVT_TIMER_DAY_, date));
            g_scheduler.RunAllDue();
        }
        // The days' economy ran on the sample data: industry and a balance of a real country.
        EXPECT_GT(germany->ic, 0);
        EXPECT_TRUE(germany->IsAtWarWith(poland->GetIndex()));
        const int polish = poland->GetCapitalProvince();
        const int home = germany->controlledprovinces.back();
        int armies = 0;
        int redeployable = 0;
        for (auto* node = germany->GetUnitList().GetHeadNode(); node; node = node->next) {
            if (node->removed || !node->value || !node->value->IsArmy()) continue;
            const CVQUnit& unit = *node->value;
            ++armies;
            EXPECT_TRUE(CMission::CanAssign(unit, 1, polish)) << "attack";
            // Strategic redeployment comes from the scenario's key alone.
            if (unit.GetLocation() != home && CMission::CanAssign(unit, 3, home)) ++redeployable;
        }
        EXPECT_GT(redeployable, 0);
        EXPECT_GE(armies, 3);
        for (float stock : {germany->energy, germany->metal, germany->rare_materials, germany->money})
            EXPECT_TRUE(std::isfinite(stock));
        game.Shutdown();
        EXPECT_TRUE(mapEntries().empty());
        EXPECT_EQ(g_server, nullptr);
        EXPECT_EQ(g_global->axis, nullptr);
        g_displayList = nullptr;
        g_game = nullptr;
        g_gameMap = nullptr;
    }
    g_weatherPatterns.clear();  // the week's weather steps made them
    CGameClock::Stop();
    ShutdownMap();
}

TEST_F(GameSessionTest, RuleSwitchesDoNotLeakIntoTheNextGame) {
    Write("scenarios/noconvoy.vqg", "globaldata = { rules = { convoy = no } }\nmap = { no = all }\n");
    Write("scenarios/plain.vqg", "globaldata = { }\nmap = { no = all }\n");
    {
        CVQGame game("scenarios\\noconvoy.vqg", 0);
        ASSERT_TRUE(game.Init());
        EXPECT_FALSE(g_global->ruleConvoy);
    }
    CVQGame game("scenarios\\plain.vqg", 0);
    ASSERT_TRUE(game.Init());
    EXPECT_TRUE(g_global->ruleConvoy);
}

// In a network game the set-up marks the boot-up, so that each peer reports ready and the host
// starts the game; a game of one machine has none.
TEST_F(GameSessionTest, TheSetUpOfANetworkGameStartsItsBootUp) {
    Write("scenarios/plain.vqg", "globaldata = { }\nmap = { no = all }\n");
    CPeer2Peer peer;
    g_peer = &peer;
    for (const uint8_t network : {uint8_t{1}, uint8_t{0}}) {
        peer.m_networkGame = network;
        peer.m_bootUp = 1 - network;
        CVQGame game("scenarios\\plain.vqg", 0);
        ASSERT_TRUE(game.Init());
        EXPECT_EQ(peer.m_bootUp, network);
    }
    g_peer = nullptr;
}

TEST_F(GameSessionTest, MissingGameFileFailsTheSetUp) {
    CVQGame game("scenarios\\nothing.vqg", 0);
    EXPECT_FALSE(game.Init());
    EXPECT_EQ(g_sessionReady, 0);
    EXPECT_EQ(g_loadingBar, nullptr) << "the set-up's bar goes with a failed set-up";
}

TEST_F(GameSessionTest, PathsDropWildcardsAndSwitchesStayInTheScenarioFolder) {
    CVQGame game("", 0);
    game.SetPath("a*b+c?.vqg");
    EXPECT_EQ(game.GetPath(), "abc.vqg");
    game.RequestScenarioSwitch("..\\..\\etc\\passwd", 1, false);
    EXPECT_EQ(game.GetPath(), "abc.vqg");
    game.RequestScenarioSwitch("next*.vqg", 1, false);
    EXPECT_EQ(game.GetPath(), "scenarios\\next.vqg");
}

TEST_F(GameSessionTest, RuleFilesFillTheCostTables) {
    Write("db/building_costs.txt",
          "land_fort = { buildtime = 77 cost = 2.5 manpower = 0.5 size = 1.5 buildable_in_allied_provinces = yes }\n");
    Write("db/convoy_costs.txt", "escorts = { buildtime = 33 cost = 1 }\nother = { buildtime = 5 }\n");
    Write("db/diplo_costs.txt", "diplomacy = { 5 6.5 }\n");
    Write("db/spy_costs.txt", "diplomacy = { 100 200 }\n");
    Write("db/misc.txt", "research = { 1 2 3 4 5 6 7 8 9 10 0.25 99 }\n");
    LoadGameRuleFiles();
    const int fort = DevelopmentBuildingTypeFromKeyword("land_fort");
    EXPECT_EQ(g_buildingBuildTime[fort], 77);
    EXPECT_FLOAT_EQ(g_buildingCost[fort], 2.5f);
    EXPECT_FLOAT_EQ(g_buildingSize[fort], 1.5f);
    EXPECT_TRUE(g_buildingInAlliedProvinces[fort]);
    EXPECT_FALSE(g_buildingOnlyInProvinces[fort]);
    EXPECT_EQ(g_spyMissionCosts, (std::vector<float>{100.0f, 200.0f}));
    EXPECT_EQ(g_convoyBuildTime[1], 33);
    EXPECT_EQ(g_diplomaticActionCosts, (std::vector<float>{5.0f, 6.5f}));
    EXPECT_FLOAT_EQ(g_global->miscResearch[10], 0.25f);  // the twelfth value is dropped

    const struct Case {
        const char* file;
        const char* text;
        const char* failure;
    } kCases[] = {
        {"db/building_costs.txt", "castle = { buildtime = 1 }", "Unknown Type in building_costs.txt"},
        {"db/building_costs.txt", "ic = { colour = red }", "Unknown Type in building_costs.txt"},
        {"db/convoy_costs.txt", "transports = { speed = 3 }", "Unknown Type in convoy_costs.txt"},
        {"db/spy_costs.txt", "spies = { 1 }", "Unknown Type in 'spy_costs.txt'"},
        {"db/misc.txt", "weather = { 1 }", "Unknown Type 'misc.txt'"},
    };
    CScriptReader::SetFailHandler([](const std::string& report) { throw std::runtime_error(report); });
    for (const Case& c : kCases) {
        Write("db/building_costs.txt", "");
        Write("db/convoy_costs.txt", "");
        Write("db/spy_costs.txt", "");
        Write("db/misc.txt", "");
        Write(c.file, c.text);
        std::string failure;
        try {
            LoadGameRuleFiles();
        } catch (const std::runtime_error& error) {
            failure = error.what();
        }
        EXPECT_NE(failure.find(c.failure), std::string::npos) << c.text << ": " << failure;
    }
    CScriptReader::SetFailHandler(nullptr);
}

}  // namespace
