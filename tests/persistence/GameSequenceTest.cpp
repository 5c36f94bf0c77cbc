// Games one after another in one run: a second game starts as the first would, and a scenario
// switch carries the player's flags into the whole new scenario.
#include "SavedGameSession.h"


namespace {

class GameSequenceTest : public SaveRoundTripTest {};

// A second game in one run starts as the first would: a game that leaves named flags, pooled
// leaders and ministers, losses and tallies behind is followed by the first game's scenario,
// whose save after the same days is the first game's save.
TEST_F(GameSequenceTest, SecondGameOfARunSavesAsTheFirst) {
    constexpr int kDays = 5 * 24;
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
    ASSERT_GT(g_global->strengthHistories.size(), 7u);
    g_global->strengthHistories[7].m_queue.emplace_back();
    g_global->strengthHistories[7].m_landSum.land = 4;

    StartGame("scenarios\\1936.vqg");
    ASSERT_TRUE(g_global->flags);
    EXPECT_EQ(g_global->flags->GetValue("carried_from_file"), 0);
    EXPECT_EQ(g_global->flags->GetValue("carried_from_play"), 0);
    EXPECT_EQ(g_global->convoyShips[5].transportsLost, 0);
    EXPECT_EQ(g_yearStatistics[5][kYearStatisticsLosses], 0.0f);
    EXPECT_TRUE(g_global->strengthHistories[7].m_queue.empty());
    EXPECT_EQ(g_global->strengthHistories[7].m_landSum.land, 0);
    PlayHours(kDays);
    const std::string second = SaveBytes("scenarios\\save games\\run.vqg");
    EXPECT_EQ(second.find("Left Behind"), std::string::npos);
    EXPECT_EQ(second.find("Old Cabinet"), std::string::npos);
    EXPECT_EQ(FirstDifference(first, second), "");
}

// A scenario switch with carry-over brings the player's named flags into the new scenario and
// leaves it its treaties, wars and alliances; the player goes on as the country it names.
TEST_F(GameSequenceTest, ScenarioSwitchCarriesFlagsIntoTheWholeNewScenario) {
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
