// The intelligence window on the sample scenario, driven as a player would: Germany's player opens
// window 22 on France, picks a mission, sees its dialog on screen and confirms it; the host's
// espionage server hands the order back and the country keeps it. The back buffer is saved as a
// screenshot into the test's folder and read back at chosen pixels. Set
// VQ_INTELLIGENCE_SCENARIO_PICTURE=<file> to keep a copy of the picture.
#include "../engine/WidgetTestSupport.h"

#include "ai/StrengthHistory.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "engine/widgets/GenericButton.h"
#include "events/Scheduler.h"
#include "persistence/Game.h"
#include "rules/Global.h"
#include "screens/IntelligenceWindow.h"
#include "screens/SpyActions.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/MapInit.h"
#include "world/ProvinceDatabase.h"
#include "world/Weather.h"

#include "SampleWorld.h"

#include <cstdlib>
#include <filesystem>

namespace {

class IntelligenceScreenTest : public CWidgetTest {
protected:
    void SetUp() override {
        CWidgetTest::SetUp();
        const std::filesystem::path root = m_folder.GetRoot();
        for (const char* folder : {"db", "ai"}) {
            std::error_code error;
            std::filesystem::create_directory_symlink(std::filesystem::path(VQ_DATA_DIR) / folder, root / folder, error);
            if (error) CopySampleFolders(root, {folder});
        }
        // The map's tables seen one by one: the stand-in naval table is written beside them.
        std::filesystem::create_directories(root / "map");
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VQ_DATA_DIR) / "map")) {
            std::error_code error;
            std::filesystem::create_symlink(entry.path(), root / "map" / entry.path().filename(), error);
            if (error) std::filesystem::copy_file(entry.path(), root / "map" / entry.path().filename());
        }
        CopySampleFolders(root, {"scenarios"});
        InvalidateDataPathCache();
        BuildKeywordMap();
        g_global = new CVQGlobal;
        g_global->LoadUnitTypes();
        g_global->strengthHistories.assign(kStrengthHistoryCount, CStrengthHistory());
        g_settings = new CSettings;
        ASSERT_EQ(InitMap(), 1);
        ReadProvinceDatabase();
        if (!std::filesystem::exists(root / "map" / "navaldist.tbl")) WriteStandInNavalTable(root / "map" / "navaldist.tbl");
        m_germany = CountryIdFromTag("GER");
        m_france = CountryIdFromTag("FRA");
        g_humanPlayerFlags[m_germany] = 1;
    }
    void TearDown() override {
        g_humanPlayerFlags[m_germany] = 0;
        g_weatherPatterns.clear();
        ShutdownMap();
        delete g_settings;
        g_settings = nullptr;
        delete g_global;
        g_global = nullptr;
        FreeProvinceArray();
        g_scheduler.RemoveAll();
        CWidgetTest::TearDown();
    }
    // A left click through the window: press, release, then a frame tick.
    static void ClickOn(CInformationWindow& window, CPoint at) {
        Press(window, at.x, at.y);
        Release(window, at.x, at.y);
        g_mousePos = CPoint(0, 0);
        SendTick(window);
    }

    int m_germany = 0;
    int m_france = 0;
};

TEST_F(IntelligenceScreenTest, AMissionChosenOnTheSampleScenarioIsShownAndKept) {
    CVQGame game("scenarios\\1936.vqg", 0);
    g_game = &game;
    ASSERT_TRUE(game.Init());
    auto* player = dynamic_cast<CVQPlayer*>(GetCountry(m_germany));
    ASSERT_NE(player, nullptr) << "Germany is the human player";
    ASSERT_EQ(g_player, player);
    // Agents placed in France beforehand; everything else is the scenario's.
    player->NumberOfSpies[m_france] = 3;
    player->money = std::max(player->money, 100.0f);
    player->ShowWindow(CIntelligenceWindow::kWindowNumber);
    auto* window = dynamic_cast<CIntelligenceWindow*>(player->GetActiveWindow());
    ASSERT_NE(window, nullptr);
    window->SetCountry(GetCountry(m_france));
    ASSERT_EQ(window->GetSelectedCountry(), m_france);
    EXPECT_FALSE(window->ReportTexts().empty()) << "three agents bring a report";

    // Sabotage of industry: its row, its dialog, OK and Cancel under it.
    CSpyAction* sabotage = nullptr;
    for (auto* node = window->GetMissionList()->GetHeadNode(); node; node = node->next)
        if (auto* row = dynamic_cast<CSpyAction*>(node->value); row && row->GetType() == 6) sabotage = row;
    ASSERT_NE(sabotage, nullptr);
    ASSERT_TRUE(sabotage->IsEnabled());
    window->Draw(0);
    ClickOn(*window, CPoint(sabotage->GetX() + 20, sabotage->GetY() + 10));
    ASSERT_NE(window->GetDialog(), nullptr);
    EXPECT_EQ(window->GetDialog()->GetMission(), 6);

    g_backBuffer->Fill(0);
    window->Draw(0);
    ASSERT_TRUE(g_video->SaveScreenshot());
    CImage shot("ScreenSave0.bmp", kLoadNormal, 0, false);
    ASSERT_EQ(shot.GetWidth(), 1024);
    if (const char* keep = std::getenv("VQ_INTELLIGENCE_SCENARIO_PICTURE"))
        std::filesystem::copy_file(m_folder.GetRoot() / "ScreenSave0.bmp", keep,
                                   std::filesystem::copy_options::overwrite_existing);
    auto at = [&](int x, int y) { return Rgb(&shot, x, y); };
    // The sample world's colours (tools/gfx/widgets.txt): the dialog's near-black ground, the generic
    // buttons' bevel face, the foreign country's frame and the plain mission rows' face.
    constexpr uint32_t kGround = RgbOf(8, 7, 5), kButtonFace = RgbOf(150, 138, 108), kFrame = RgbOf(70, 78, 88),
                       kRowFace = RgbOf(156, 168, 180);
    EXPECT_EQ(at(356 + 8, 100 + 150), kGround) << "the dialog at (356, 100)";
    EXPECT_EQ(at(356 + 352 - 8, 100 + 150), kGround);
    EXPECT_EQ(at(356 + 352 + 8, 100 + 150), kFrame) << "right of it the frame of a foreign country";
    EXPECT_EQ(at(660 + 3, 354 + 12), kButtonFace) << "OK";
    EXPECT_EQ(at(400 + 3, 354 + 12), kButtonFace) << "Cancel";
    const int rowX = window->GetMissionList()->GetX() + 144;
    EXPECT_EQ(at(rowX, sabotage->GetY() + 16), kRowFace);

    // OK: the request goes to the espionage server, which hands it to every machine.
    ClickOn(*window, CPoint(660 + 10, 354 + 10));
    g_scheduler.RunAllDue();
    EXPECT_EQ(window->GetDialog(), nullptr);
    EXPECT_EQ(player->spy_mission[m_france], 6) << "the country keeps the mission";
    EXPECT_GT(player->spyDates[m_france].GetTotalHours(), GetCurrentDate().GetTotalHours()) << "and waits for the next";

    player->ShowWindow(0);
    game.Shutdown();
    g_game = nullptr;
}

}  // namespace
