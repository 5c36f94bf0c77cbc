#include "core/Keywords.h"
#include "core/Text.h"
#include "country/economy/Development.h"
#include "country/economy/ProductionCosts.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/NewListBox.h"
#include "events/Scheduler.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "screens/NeighbourSlot.h"
#include "screens/ProvinceWindow.h"
#include "shell/CheatSwitches.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/GameMap.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kPwCapital = 1;
constexpr int kPwMountain = 2;   // the player's mountain province beside the capital
constexpr int kPwForeign = 14;   // another country's land beside the capital
constexpr int kPwSea = 15;
constexpr int kPwIsland = 16;    // the player's, alone across the sea: out of supply

// The player (1) holds the capital 1 and the mountain 2; 3 to 13 are its land too, all next to
// the capital, 7 closed to everyone; country 2 holds 14; 15 is sea; 16 an island of the player's.
class ProvinceWindowTest : public ::testing::Test {
protected:
    ProvinceWindowTest() : m_map(17) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        g_settings = &m_settings;
        m_savedGlobal = g_global;
        g_global = &m_rules;
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_player = std::make_unique<CVQPlayer>(1);
        m_other.SetID(CVQID(kIdTypeCountry, 2));
        m_other.SetName("Otherland");
        m_player->SetName("Homeland");
        for (int id = 1; id <= 2; ++id) m_saved[id] = g_countries[id];
        g_countries[1] = m_player.get();
        g_countries[2] = &m_other;
        m_player->capital = kPwCapital;
        m_map.SetRow(kPwMountain, {kTerrainMountain, 2, {}});
        m_map.SetRow(kPwSea, {kTerrainSea, 3, {}});
        for (int id = 2; id <= kPwSea; ++id) m_map.Link(kPwCapital, id);
        m_map.Link(kPwSea, kPwIsland);
        m_map[7].unenterable = 1;
        for (int id = 1; id <= kPwIsland; ++id) {
            if (id == kPwSea) continue;
            CVQCountry* holder = id == kPwForeign ? static_cast<CVQCountry*>(&m_other) : m_player.get();
            CProvince& p = m_map[id];
            UpdateAreasOnControllerChange(&p, holder, nullptr);
            p.AssignOwner(holder);
            p.AssignController(holder);
        }
        BuildSeaAndLakeAreas();
        RebuildAreas();
        m_player->allowed_buildings[kBuildingTypeIndustry] = true;
        m_player->allowed_buildings[kBuildingTypeLandFort] = true;
        m_player->allowed_buildings[kBuildingTypeInfrastructure] = true;
        g_buildingBuildTime[kBuildingTypeInfrastructure] = 30;
        g_buildingBuildTime[kBuildingTypeIndustry] = 30;
        g_buildingSize[kBuildingTypeLandFort] = 1.0f;
        m_savedSelected = g_selectedProvince;
    }
    ~ProvinceWindowTest() override {
        DestroyAllAreas();
        m_player->developments.clear();
        for (int id = 1; id <= 2; ++id) g_countries[id] = m_saved[id];
        g_selectedProvince = m_savedSelected;
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        g_settings = nullptr;
        g_global = m_savedGlobal;
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }

    CHProvinceWindow& Window() {
        auto* window = dynamic_cast<CHProvinceWindow*>(m_player->GetWindow(4));
        EXPECT_NE(window, nullptr);
        return *window;
    }
    CHProvinceWindow& OpenOn(int province) {
        g_selectedProvince = province;
        m_player->ShowWindow(4);
        return Window();
    }
    void SetLevel(int province, int type, float level) {
        auto building = MakeBuilding(type);
        building->size = building->currentSize = level;
        m_map[province].SetBuilding(std::move(building));
    }

    CProvinceFixture m_map;
    CSettings m_settings;
    CVQGlobal m_rules;
    CVQGlobal* m_savedGlobal = nullptr;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
    CVQCountry m_other;
    CVQCountry* m_saved[3] = {};
    int m_savedSelected = 0;
};

TEST_F(ProvinceWindowTest, OpensOnTheCapitalListsNineEnterableLandNeighboursAndSendsSeaAway) {
    g_selectedProvince = 0;
    m_player->ShowWindow(4);
    EXPECT_EQ(Window().GetShownProvince(), kPwCapital) << "no selection shows the capital";
    EXPECT_EQ(m_player->m_currentProvince, kPwCapital);
    std::vector<int> listed;
    for (auto* node = Window().GetNeighbourList()->GetHeadNode(); node; node = node->next)
        listed.push_back(static_cast<const CIWAdjacencySlot*>(node->value)->GetProvince());
    EXPECT_EQ(listed, (std::vector<int>{2, 3, 4, 5, 6, 8, 9, 10, 11})) << "7 is closed, the sea never listed";
    EXPECT_EQ(Window().GetPicturePath(), "gfx\\interface\\ill_prov_plains.bmp");

    g_selectedProvince = kPwSea;
    m_player->ShowWindow(4);
    EXPECT_EQ(m_player->m_activeWindowNumber, 1) << "a province without owner opens the sea-zone window";
}

// With no province and no capital the window shows nothing, and no construction button stays
// where a click could reach it.
TEST_F(ProvinceWindowTest, AnEmptyWindowLeavesNoButtonToClick) {
    g_backBuffer = new CImage(1024, 768, 32);
    m_rules.ruleProduction = 1;
    OpenOn(kPwCapital).Draw(0);
    CVQBtn* fort = Window().GetConstructionButton(kBuildingTypeLandFort);
    ASSERT_NE(fort, nullptr);
    EXPECT_GE(fort->GetPosition().x, 0);
    m_player->capital = 0;
    OpenOn(0).Draw(0);
    EXPECT_EQ(Window().GetShownProvince(), 0);
    EXPECT_EQ(fort->GetPosition(), CPoint(-1000, -1000));
    m_player->capital = kPwCapital;
    delete g_backBuffer;
    g_backBuffer = nullptr;
}

TEST_F(ProvinceWindowTest, ConstructionButtonsFollowSupplyLevelsQueueAndControl) {
    struct Case {
        const char* what;
        int province;
        int type;
        float infrastructure;
        float level;
        int queued;  // runs of the same type queued here
        bool allowed;
    } const cases[] = {
        {"industry with roads", kPwCapital, kBuildingTypeIndustry, 0.5f, 3.0f, 0, true},
        {"industry without roads", kPwCapital, kBuildingTypeIndustry, 0.2f, 3.0f, 0, false},
        {"industry at its top", kPwCapital, kBuildingTypeIndustry, 0.5f, 100.0f, 0, false},
        {"land fort with room", kPwCapital, kBuildingTypeLandFort, 0.5f, 8.0f, 1, true},
        {"land fort the queue fills", kPwCapital, kBuildingTypeLandFort, 0.5f, 8.0f, 2, false},
        {"not the player's to build", kPwCapital, kBuildingTypeAirBase, 0.5f, 0.0f, 0, false},
        {"out of supply", kPwIsland, kBuildingTypeLandFort, 0.5f, 0.0f, 0, false},
        {"held by another", kPwForeign, kBuildingTypeLandFort, 0.5f, 0.0f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLevel(c.province, kBuildingTypeInfrastructure, c.infrastructure);
        SetLevel(c.province, c.type, c.level);
        m_player->developments.clear();
        if (c.queued > 0) {
            auto item = std::make_unique<CProvinceDevelopment>();
            item->type = c.type;
            item->location = c.province;
            item->size = c.queued;
            m_player->developments.push_back(std::move(item));
        }
        EXPECT_EQ(OpenOn(c.province).IsConstructionAllowed(c.type), c.allowed);
    }
}

TEST_F(ProvinceWindowTest, InfrastructureTakesLongerInTheMountainsAndRequestsCarryTheDays) {
    const int plainDays = m_player->GetBuildingBuildTime(kBuildingTypeInfrastructure, 1);
    EXPECT_EQ(OpenOn(kPwCapital).ConstructionDays(kBuildingTypeInfrastructure), plainDays);
    EXPECT_EQ(OpenOn(kPwMountain).ConstructionDays(kBuildingTypeInfrastructure), static_cast<int>(plainDays * 2.5f));
    EXPECT_EQ(OpenOn(kPwMountain).ConstructionDays(kBuildingTypeIndustry),
              m_player->GetBuildingBuildTime(kBuildingTypeIndustry, 1))
        << "types below 5 ignore the terrain";
}

TEST_F(ProvinceWindowTest, ForwardAndBackWrapThroughTheHeldProvinces) {
    const std::vector<int>& held = m_player->GetControlledProvinces();
    OpenOn(held.back());
    Window().Forward();
    EXPECT_EQ(g_selectedProvince, held.front());
    EXPECT_EQ(Window().GetShownProvince(), held.front());
    Window().Back();
    EXPECT_EQ(g_selectedProvince, held.back());
    OpenOn(kPwForeign);
    EXPECT_FALSE(Window().HasForwardBack());
    Window().Forward();
    EXPECT_EQ(g_selectedProvince, kPwForeign) << "no stepping from another's province";
}

TEST_F(ProvinceWindowTest, VictoryPointsRankTheControllerAndNameTheLeader) {
    g_text.Store("KPVALUE", "VP");
    g_text.Store("KPVALUE2", "%d points, rank %d, %s leads");
    m_player->victoryPoints = 12.0f;
    m_other.victoryPoints = 30.0f;
    EXPECT_EQ(OpenOn(kPwCapital).VictoryPointsText(), "VP\n12 points, rank 2, Otherland leads");
    m_player->victoryPoints = 30.0f;
    EXPECT_EQ(OpenOn(kPwCapital).VictoryPointsText(), "VP\n30 points, rank 1, Homeland leads")
        << "a tie leaves the first country in id order leading and nobody above";
    EXPECT_EQ(CHProvinceWindow::VictoryPointsFrame(3), 3);
    EXPECT_EQ(CHProvinceWindow::VictoryPointsFrame(49), 0);
    EXPECT_EQ(CHProvinceWindow::VictoryPointsFrame(5), 9);
}

// The debugAI switch lays the AI overlay over the map for a computer-run controller only.
TEST_F(ProvinceWindowTest, TheDebugAISwitchShowsTheOverlayOfAComputerController) {
    LoadStartupFonts(0);
    auto screen = std::make_unique<CImage>(1024, 768, 32);
    CImage* const savedScreen = g_backBuffer;
    g_backBuffer = screen.get();
    constexpr uint32_t kGrey = 0xff808080;
    const auto overlayDrawn = [&](int province) {
        screen->Fill(kGrey);
        OpenOn(province).Draw(0);
        for (int y = 150; y < 270; ++y)
            for (int x = 800; x < 1000; ++x)
                if (screen->GetPixel(x, y) != kGrey) return true;
        return false;
    };
    EXPECT_FALSE(overlayDrawn(kPwForeign));
    g_cheatDebugAI = 1;
    EXPECT_TRUE(overlayDrawn(kPwForeign));
    g_humanPlayerFlags[2] = 2;
    EXPECT_FALSE(overlayDrawn(kPwForeign)) << "a human-played controller";
    g_humanPlayerFlags[2] = 0;
    g_cheatDebugAI = 0;
    g_backBuffer = savedScreen;
    UnloadStartupFonts();
}

}  // namespace
