/*
 * Exercises the province window on a sixteen-province world: which province it shows, what may be
 * built there, and the icons, shields, dossier and AI overlay it draws. The fixture swaps its own
 * rules, settings, interface and countries into the program's globals and puts the saved ones back
 * at the end. Tests usually change province or country data, open window 4 through the selected
 * province, draw it into a back buffer and read the widgets back. Drawing comes before position
 * checks and clicks, since it moves the widgets to their places or off the screen.
 */
#include "core/Keywords.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "ai/Preferences.h"
#include "country/economy/Development.h"
#include "country/economy/ProductionCosts.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Video.h"
#include "engine/Input.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "events/Scheduler.h"
#include "military/DivisionTemplate.h"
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
        // The country table is indexed by id, so the saved copies use slots 1 and 2 and leave slot
        // 0 unused.
        for (int id = 1; id <= 2; ++id) m_saved[id] = g_countries[id];
        g_countries[1] = m_player.get();
        g_countries[2] = &m_other;
        m_player->capital = kPwCapital;
        m_map.SetRow(kPwMountain, {kTerrainMountain, 2, {}});
        m_map.SetRow(kPwSea, {kTerrainSea, 3, {}});
        for (int id = 2; id <= kPwSea; ++id) m_map.Link(kPwCapital, id);
        // The island's single link is to the sea, so no land route joins it to the capital. The
        // construction test relies on this for its case without supply.
        m_map.Link(kPwSea, kPwIsland);
        m_map[7].unenterable = 1;
        for (int id = 1; id <= kPwIsland; ++id) {
            // The sea keeps neither owner nor controller, which is what later makes the window
            // give way to the sea-zone window.
            if (id == kPwSea) continue;
            CVQCountry* holder = id == kPwForeign ? static_cast<CVQCountry*>(&m_other) : m_player.get();
            CProvince& p = m_map[id];
            UpdateAreasOnControllerChange(&p, holder, nullptr);
            p.AssignOwner(holder);
            p.AssignController(holder);
        }
        // The areas are built only now, after the loop has given the land provinces their
        // controllers.
        BuildSeaAndLakeAreas();
        RebuildAreas();
        // Just three types are allowed. The air base is left out, and the construction test uses
        // it as the type the player may not build.
        m_player->allowed_buildings[kBuildingTypeIndustry] = true;
        m_player->allowed_buildings[kBuildingTypeLandFort] = true;
        m_player->allowed_buildings[kBuildingTypeInfrastructure] = true;
        g_buildingBuildTime[kBuildingTypeInfrastructure] = 30;
        g_buildingBuildTime[kBuildingTypeIndustry] = 30;
        // One run of land fort adds one level, which the queue arithmetic in the construction test
        // counts on.
        g_buildingSize[kBuildingTypeLandFort] = 1.0f;
        m_savedSelected = g_selectedProvince;
    }
    ~ProvinceWindowTest() override {
        DestroyAllAreas();
        m_player->developments.clear();
        // The country table gets its old entries back before the player is destroyed, so it never
        // points at a deleted country. The player then goes before the interface, the reverse of
        // how they were made.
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
        // EXPECT is used because the fatal ASSERT macros compile only in functions that return
        // void.
        EXPECT_NE(window, nullptr);
        return *window;
    }
    // The selection has to be set before the window opens, because opening is when the window
    // takes its province from it. With 0 selected it falls back on the player's capital.
    CHProvinceWindow& OpenOn(int province) {
        g_selectedProvince = province;
        m_player->ShowWindow(4);
        return Window();
    }
    void SetLevel(int province, int type, float level) {
        auto building = MakeBuilding(type);
        // Both sizes get the same value, so the building stands at its full level with no damage.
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
    // The capital is linked to 2 through 15. Dropping 7 and stopping after nine entries ends the
    // list at 11, so 12, 13 and the foreign 14 do not appear although they are land.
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
    // The pointer is kept across both draws: the window moves the same button about instead of
    // making a new one, so its position can be compared before and after.
    CVQBtn* fort = Window().GetConstructionButton(kBuildingTypeLandFort);
    ASSERT_NE(fort, nullptr);
    EXPECT_GE(fort->GetPosition().x, 0);
    // Clearing the capital takes away the fallback; otherwise opening with nothing selected would
    // show the capital again.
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
        // Both levels are written for each case, so nothing carries over from the case before. The
        // 0.5 and 0.2 of infrastructure lie on either side of what industry needs.
        SetLevel(c.province, kBuildingTypeInfrastructure, c.infrastructure);
        SetLevel(c.province, c.type, c.level);
        m_player->developments.clear();
        // One queue item stands for several runs through its size. A fort at level 8 with one run
        // queued reaches 9 and still has room; with two it reaches 10 and the button is refused.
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
    // The expected days come from the player's own build time instead of a fixed number, so only
    // the terrain factor is tested. The cast drops fractions: 30 days would become 75, and 31
    // would become 77.
    const int plainDays = m_player->GetBuildingBuildTime(kBuildingTypeInfrastructure, 1);
    EXPECT_EQ(OpenOn(kPwCapital).ConstructionDays(kBuildingTypeInfrastructure), plainDays);
    EXPECT_EQ(OpenOn(kPwMountain).ConstructionDays(kBuildingTypeInfrastructure), static_cast<int>(plainDays * 2.5f));
    EXPECT_EQ(OpenOn(kPwMountain).ConstructionDays(kBuildingTypeIndustry),
              m_player->GetBuildingBuildTime(kBuildingTypeIndustry, 1))
        << "types below 5 ignore the terrain";
}

TEST_F(ProvinceWindowTest, ForwardAndBackWrapThroughTheHeldProvinces) {
    // This refers to the player's live list, whose order is the order of stepping. Starting on the
    // last entry makes a single step forward wrap to the first, and a step back wraps again.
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
    // The text takes its arguments in this order: the controller's points, its rank and the
    // leader's name. With 12 points against 30 the player ranks second.
    g_text.Store("KPVALUE2", "%d points, rank %d, %s leads");
    m_player->victoryPoints = 12.0f;
    m_other.victoryPoints = 30.0f;
    EXPECT_EQ(OpenOn(kPwCapital).VictoryPointsText(), "VP\n12 points, rank 2, Otherland leads");
    m_player->victoryPoints = 30.0f;
    EXPECT_EQ(OpenOn(kPwCapital).VictoryPointsText(), "VP\n30 points, rank 1, Homeland leads")
        << "a tie leaves the first country in id order leading and nobody above";
    // The frame is not simply the number of points: 3 gives frame 3, but 5 gives 9 and 49 gives 0.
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
    // The whole screen is filled with one grey before the draw, so a pixel of another colour in
    // the rectangle from 800 to 999 across and 150 to 269 down means something was painted there.
    const auto overlayDrawn = [&](int province) {
        screen->Fill(kGrey);
        OpenOn(province).Draw(0);
        for (int y = 150; y < 270; ++y)
            for (int x = 800; x < 1000; ++x)
                if (screen->GetPixel(x, y) != kGrey) return true;
        return false;
    };
    // With the switch off this also shows that the window itself paints nothing in that rectangle,
    // without which the later results would prove nothing.
    EXPECT_FALSE(overlayDrawn(kPwForeign));
    g_cheatDebugAI = 1;
    EXPECT_TRUE(overlayDrawn(kPwForeign));
    // The flags are indexed by country id; 2 is the country that controls the foreign province.
    g_humanPlayerFlags[2] = 2;
    EXPECT_FALSE(overlayDrawn(kPwForeign)) << "a human-played controller";
    g_humanPlayerFlags[2] = 0;
    g_cheatDebugAI = 0;
    // The old buffer goes back before the local image is destroyed at the end of the test, so the
    // global does not dangle.
    g_backBuffer = savedScreen;
    UnloadStartupFonts();
}


// The overlay's preference, industry and queue lines read the controller's AI record, its shares
// of the IC and its production queue; queue lines take their colour from the progress.
TEST_F(ProvinceWindowTest, TheAIOverlayListsPreferencesIndustrySharesAndTheQueue) {
    CImage* const savedScreen = g_backBuffer;
    g_backBuffer = nullptr;  // the video mode makes its own
    g_video = new CVideo;
    ASSERT_TRUE(g_video->SetVideoMode(1024, 768, 16, 1));
    LoadStartupFonts(0);
    // Colours are mapped after the video mode is set, because the result depends on the pixel
    // format. The two checks below make sure the three progress colours can still be told apart in
    // it.
    const uint32_t green = CVideo::MapColour(0, 255, 0);
    const uint32_t red = CVideo::MapColour(255, 0, 0);
    const uint32_t yellow = CVideo::MapColour(255, 255, 0);
    ASSERT_NE(green, red);
    ASSERT_NE(red, yellow);
    m_other.ai = std::make_unique<CVQPreferences>();
    // All weights start at zero, so the two set below are the only ones with a value. Each line's
    // height follows the type's index, 150 + 16 * 30 = 630 for type 30, and 12.9 is shown cut to
    // 12.
    for (float& weight : m_other.ai->military.divisionWeights) weight = 0.0f;
    m_other.ai->military.divisionWeights[0] = 12.9f;
    m_other.ai->military.divisionWeights[30] = 3.0f;
    // The six shares add up to 1. Each overlay line multiplies its share by the 40 IC set below,
    // so 0.30 gives 12.00 and 0.05 gives 2.00.
    m_other.consumer = 0.3f;
    m_other.supply = 0.25f;
    m_other.production = 0.2f;
    m_other.upgrading = 0.1f;
    m_other.reinforcement = 0.1f;
    m_other.repairShare = 0.05f;
    m_other.ic = 40;
    auto division = std::make_unique<CDivisionDevelopment>();
    division->type = 0;
    division->model = 2;
    // The pieces left are the size less those done, 3 - 1 = 2, whereas the fort below gives its
    // count through remaining.
    division->size = 3;
    division->done = 1;
    division->progress = 1.0f;
    auto fort = std::make_unique<CProvinceDevelopment>();
    fort->type = kBuildingTypeLandFort;
    fort->location = kPwForeign;
    fort->remaining = 2;
    fort->progress = 0.0f;
    // The brigade is queued between the fort and the convoy. It must draw nothing and use up no
    // line, so the convoy follows the fort directly: 200, 216, 232.
    auto brigade = std::make_unique<CBrigadeDevelopment>();
    auto escorts = std::make_unique<CConvoyDevelopment>();
    escorts->type = 1;
    escorts->size = 5;
    escorts->progress = 0.5f;
    m_other.developments.push_back(std::move(division));
    m_other.developments.push_back(std::move(fort));
    m_other.developments.push_back(std::move(brigade));
    m_other.developments.push_back(std::move(escorts));
    m_map[kPwForeign].SetName("Farmark");
    g_cheatDebugAI = 1;
    CHProvinceWindow& window = OpenOn(kPwForeign);
    window.Draw(0);
    g_cheatDebugAI = 0;
    // The lines are gathered during the draw and can still be read after the switch is off. This
    // is a copy, and the pointers that find returns point into it.
    const auto lines = window.GetAIOverlayLines();
    const auto find = [&lines](int x, int y) -> const CHProvinceWindow::SOverlayLine* {
        for (const auto& line : lines)
            if (line.x == x && line.y == y) return &line;
        return nullptr;
    };
    const std::string infantry = GetDivisionTypeName(0);
    struct Case {
        int x, y;
        std::string text;
        uint32_t colour;
    };
    // Full progress is green, none is red and a half is yellow. The percentage is padded to five
    // characters, so the spaces inside the brackets are part of the expected text.
    const Case cases[] = {
        {600, 150, " " + infantry + " = 12 ", CVideo::MapColour(255, 255, 255)},
        {600, 150 + 16 * 30, std::string(" ") + GetDivisionTypeName(30) + " = 3 ", CVideo::MapColour(255, 255, 255)},
        {800, 280, " Consumer Goods : 0.30 = 12.00 IC ", CVideo::MapColour(255, 255, 255)},
        {800, 300, " Supplies : 0.25 = 10.00 IC ", CVideo::MapColour(255, 255, 255)},
        {800, 320, " Production : 0.20 = 8.00 IC ", CVideo::MapColour(255, 255, 255)},
        {800, 340, " Upgrade : 0.10 = 4.00 IC ", CVideo::MapColour(255, 255, 255)},
        {800, 360, " Reinforcement : 0.10 = 4.00 IC ", CVideo::MapColour(255, 255, 255)},
        {800, 380, " Infrastructure : 0.05 = 2.00 IC ", CVideo::MapColour(255, 255, 255)},
        {300, 200, " " + infantry + " 2: 2 pcs (  100 % )", green},
        {300, 216, std::string(" ") + BuildingTypeName(kBuildingTypeLandFort) + " Farmark: 2 pcs (    0 % )", red},
        {300, 232, std::string(" ") + ConvoyKindName(1) + " 5 pcs (   50 % )", yellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CHProvinceWindow::SOverlayLine* line = find(c.x, c.y);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text, c.text);
        EXPECT_EQ(line->colour, c.colour);
    }
    EXPECT_EQ(find(300, 248), nullptr) << "the brigade item draws no line";
    m_other.developments.clear();
    m_other.ai.reset();
    // The fonts are unloaded while the video still exists. The earlier back buffer is put back
    // last, because the video mode had supplied its own.
    UnloadStartupFonts();
    CloseVideo();
    delete g_video;
    g_video = nullptr;
    DeletePaletteDB();
    ClearImageCache();
    g_backBuffer = savedScreen;
}

// A back buffer for the drawing tests, taken back at the end.
class ScopedPwScreen {
public:
    // The image is created by its member initialiser before this body runs, and the destructor's
    // body runs before the image is freed, so the global points at a living image throughout.
    ScopedPwScreen() : m_saved(g_backBuffer) { g_backBuffer = m_screen.get(); }
    ~ScopedPwScreen() { g_backBuffer = m_saved; }
    CImage& Screen() { return *m_screen; }

private:
    std::unique_ptr<CImage> m_screen = std::make_unique<CImage>(1024, 768, 32);
    CImage* m_saved;
};

TEST_F(ProvinceWindowTest, IconsShowTheBuildingsResourcesAndManpowerOfTheProvince) {
    ScopedPwScreen screen;
    SetLevel(kPwCapital, kBuildingTypeAirBase, 3.0f);
    SetLevel(kPwCapital, kBuildingTypeLandFort, 2.0f);
    // Infrastructure is stored as a fraction and shown as a percentage with one decimal, so 0.55
    // becomes "55.0". The other buildings show whole levels.
    SetLevel(kPwCapital, kBuildingTypeInfrastructure, 0.55f);
    SetLevel(kPwCapital, kBuildingTypeRadar, 1.0f);
    // Manpower is cut, not rounded: 7.6 is shown as 7.
    m_map[kPwCapital].manpower = 7.6f;
    m_map[kPwCapital].effectiveResistance = 12;
    CHProvinceWindow& window = OpenOn(kPwCapital);
    window.Draw(0);
    struct Case {
        int icon;
        const char* value;
        int x, y;
    } const cases[] = {
        {CHProvinceWindow::kIconAirBase, "3", 56, 208},          {CHProvinceWindow::kIconLandFort, "2", 152, 208},
        {CHProvinceWindow::kIconInfrastructure, "55.0", 2, 230}, {CHProvinceWindow::kIconRadar, "1", 104, 230},
        {CHProvinceWindow::kIconNavalBase, "0", 56, 230},        {CHProvinceWindow::kIconManpower, "7", 200, 250},
        {CHProvinceWindow::kIconPartisans, "12.0\\%", 0, 274},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window.GetIconValue(c.icon), c.value) << c.icon;
        ASSERT_NE(window.GetIcon(c.icon), nullptr) << c.icon;
        EXPECT_EQ(window.GetIcon(c.icon)->GetPosition(), CPoint(c.x, c.y)) << c.icon;
    }
    // The beach and the depot only when there is one; the depot only in sight.
    struct Marker {
        int beach;
        uint8_t visible;
        float supplies;
        bool beachShown, depotShown;
    } const markers[] = {
        {0, 1, 0.0f, false, false}, {1, 1, 0.0f, true, false}, {0, 1, 5.0f, false, true}, {0, 0, 5.0f, false, false},
    };
    for (const Marker& m : markers) {
        m_map[kPwCapital].beach = m.beach;
        m_map[kPwCapital].visible = m.visible;
        m_map[kPwCapital].supplyStock = m.supplies;
        // The window is not opened again here; each draw reads the beach, the sight and the stocks
        // afresh from the province.
        window.Draw(0);
        // An icon that does not apply keeps its sprite and is moved to a negative x, so the sign
        // of x tells whether it is shown.
        EXPECT_EQ(window.GetIcon(CHProvinceWindow::kIconBeach)->GetPosition().x >= 0, m.beachShown) << m.beach;
        EXPECT_EQ(window.GetIcon(CHProvinceWindow::kIconDepot)->GetPosition().x >= 0, m.depotShown)
            << m.visible << " " << m.supplies;
    }
}

TEST_F(ProvinceWindowTest, IconRollOversNameTheBuildingOrSayThereIsNoneAndListTheDepotsStocks) {
    ScopedPwScreen screen;
    g_text.Store("HPROV_IRO_FORT", "No fort");
    g_text.Store("HPROV_IRO_RADAR", "No radar");
    g_text.Store("PROV_DEPOT", "Depot\n");
    g_text.Store("RESOURCE_SUPPLY", "Supplies");
    g_text.Store("RESOURCE_OIL", "Oil");
    g_text.Store("HPROV_DRO_FORT", "Forts hold");
    // At level 0 the icon uses the "none" text with the level pair "0.0/0.0" after it. The radar,
    // at level 2, answers with the building's own tooltip instead.
    SetLevel(kPwCapital, kBuildingTypeLandFort, 0.0f);
    SetLevel(kPwCapital, kBuildingTypeRadar, 2.0f);
    m_map[kPwCapital].visible = 1;
    m_map[kPwCapital].supplyStock = 4.0f;
    m_map[kPwCapital].oilStock = 1.5f;
    CHProvinceWindow& window = OpenOn(kPwCapital);
    window.Draw(0);
    // The lookup goes by screen position, eight pixels inside the icon, so the icons must have
    // been drawn first. A null text becomes "(none)", which makes a failed comparison readable.
    const auto over = [&](int icon) {
        const CPoint at = window.GetIcon(icon)->GetPosition();
        const char* text = window.GetRollOverText(at.x + 8, at.y + 8);
        return std::string(text ? text : "(none)");
    };
    EXPECT_EQ(over(CHProvinceWindow::kIconLandFort), "No fort  0.0/0.0");
    const std::string radar = m_map[kPwCapital].GetBuilding(kBuildingTypeRadar).GetTooltip();
    EXPECT_EQ(over(CHProvinceWindow::kIconRadar), radar);
    // Only the two stocks that were filled are listed, each with two decimals and its own line
    // break.
    EXPECT_EQ(over(CHProvinceWindow::kIconDepot), "Depot\nSupplies: 4.00\nOil: 1.50\n");
    const CPoint fort = window.GetIcon(CHProvinceWindow::kIconLandFort)->GetPosition();
    EXPECT_STREQ(window.GetDisabledRollOverText(fort.x + 8, fort.y + 8), "Forts hold");
}

// The partisan figures are worked out for the window alone: drawing it and asking the icon's text
// leave the province's stored figures, which the game's rules read, as the last day left them.
TEST_F(ProvinceWindowTest, ThePartisanFiguresAreShownWithoutStoringThem) {
    ScopedPwScreen screen;
    g_text.Store("HPROV_IRO_PARTISAN", "Partisans");
    g_text.Store("PARTISAN_EXPL", "resistance %d suppression %d");
    CProvince& province = m_map[kPwMountain];
    province.hasCrossing = 1;
    province.revoltRisk = 5.0f;
    m_player->dissent = 10.0f;
    m_player->policy->freedom = 5;
    m_player->policy->democratic = 5;
    // Not what the day would work out (16, 0, 16).
    province.resistance = 42;
    // These stale figures differ from what a fresh calculation gives, so a window that merely
    // repeated them, or wrote over them, would be caught.
    province.suppression = 7.5f;
    province.effectiveResistance = 40;
    CHProvinceWindow& window = OpenOn(kPwMountain);
    window.Draw(0);
    const CPoint at = window.GetIcon(CHProvinceWindow::kIconPartisans)->GetPosition();
    const char* text = window.GetRollOverText(at.x + 8, at.y + 8);
    // Both texts are copied into strings now, before GetRevoltPressure below writes new figures
    // into the province.
    const std::string shown = window.GetIconValue(CHProvinceWindow::kIconPartisans);
    const std::string explained = text ? text : "(none)";
    EXPECT_EQ(province.resistance, 42);
    EXPECT_EQ(province.suppression, 7.5f);
    EXPECT_EQ(province.effectiveResistance, 40);
    // What the day stores is what the window showed.
    ASSERT_NE(province.GetRevoltPressure(), 40);
    // The province now holds the freshly stored figures, so this compares the earlier text with
    // them: a resistance of 16 has to have been shown as 16.0, not as the stale 40.0.
    EXPECT_EQ(shown, FormatText("%.1f\\%%", static_cast<float>(province.effectiveResistance)));
    EXPECT_EQ(explained, FormatText("Partisans\nresistance %d suppression %d", province.resistance,
                                    static_cast<int>(province.suppression)));
    EXPECT_EQ(province.resistance, 16);
}

TEST_F(ProvinceWindowTest, BuildingPicturesRunLeftwardsAndTheSecretOnesNeedSight) {
    ScopedPwScreen screen;
    SetLevel(kPwCapital, kBuildingTypeNuclearReactor, 1.0f);
    SetLevel(kPwCapital, kBuildingTypeSyntheticOil, 2.0f);
    SetLevel(kPwCapital, 12, 1.0f);
    CHProvinceWindow& window = OpenOn(kPwCapital);
    struct Case {
        uint8_t visible;
        int reactorX, syntheticX, extraX;
    } const cases[] = {{0, -100, 224, 200}, {1, 224, 200, 176}};
    for (const Case& c : cases) {
        m_map[kPwCapital].visible = c.visible;
        window.Draw(0);
        for (auto [type, x] : {std::pair{kBuildingTypeNuclearReactor, c.reactorX},
                               std::pair{kBuildingTypeSyntheticOil, c.syntheticX}, std::pair{12, c.extraX}}) {
            ASSERT_NE(window.GetBuildingPicture(type), nullptr) << type;
            EXPECT_EQ(window.GetBuildingPicture(type)->GetPosition().x, x) << type << " visible " << int(c.visible);
        }
    }
    EXPECT_EQ(window.GetBuildingPicture(5), nullptr) << "types 0 to 5 have no picture";
}

TEST_F(ProvinceWindowTest, ShieldsNameOwnerAndControllerAndOpenThePoliticsWindowOnlyUnderTheDiplomacyRule) {
    ScopedPwScreen screen;
    g_text.Store("HRPOV_OWNER_IRO", "Owner %s");
    g_text.Store("HRPOV_CONTROLLER_IRO", "Held by %s");
    m_map[kPwMountain].AssignOwner(&m_other);  // the player holds the other's province
    for (bool rule : {true, false}) {
        m_rules.ruleDiplomacy = rule;
        CHProvinceWindow& window = OpenOn(kPwMountain);
        window.Draw(0);
        ASSERT_NE(window.GetControllerShield(), nullptr);
        ASSERT_TRUE(window.GetControllerShield()->GetPosition().x >= 0);
        const CPoint owner = window.GetOwnerShield()->GetPosition();
        const CPoint controller = window.GetControllerShield()->GetPosition();
        EXPECT_EQ(owner, CPoint(8, 128));
        // The controller's shield lies 8 pixels right of and 16 below the owner's, so the two
        // overlap and a point in the shared part could belong to either.
        EXPECT_EQ(controller, CPoint(16, 144));
        // A point of the controller's shield that the owner's does not cover.
        CVQBtn* held = window.GetControllerShield();
        // The search starts at the lower right corner, the one farthest from the owner's shield,
        // and both loops stop once x is no longer negative. It tests pixels, since a shield need
        // not fill its frame.
        CPoint on(-1, -1);
        for (int dy = held->GetFrameHeight() - 1; dy >= 0 && on.x < 0; --dy)
            for (int dx = held->GetFrameWidth() - 1; dx >= 0 && on.x < 0; --dx)
                if (held->HitTestPixel(controller.x + dx, controller.y + dy) &&
                    !window.GetOwnerShield()->HitTestPixel(controller.x + dx, controller.y + dy))
                    on = CPoint(controller.x + dx, controller.y + dy);
        ASSERT_GE(on.x, 0);
        EXPECT_STREQ(window.GetRollOverText(on.x, on.y), "Held by Homeland");
        EXPECT_STREQ(window.GetRollOverText(owner.x + 2, owner.y + 2), "Owner Otherland");
        // A click on the owner's shield, left half.
        g_mousePos.x = owner.x + 2;
        g_mousePos.y = owner.y + 2;
        CVQInputEvent down(_CVQEVT_MOUSELBDOWN_, 0, 0, owner.x + 2, owner.y + 2);
        window.HandleEvent(&down);
        CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, owner.x + 2, owner.y + 2);
        window.HandleEvent(&up);
        // With the rule off the click changes nothing, and the province window, number 4, stays
        // active.
        EXPECT_EQ(m_player->m_activeWindowNumber, rule ? CHProvinceWindow::kPoliticsWindow : 4) << rule;
    }
    m_rules.ruleDiplomacy = true;
}

TEST_F(ProvinceWindowTest, AForeignProvinceShowsTheControllersDossier) {
    ScopedPwScreen screen;
    g_text.Store("HP_ATWARWITHUS", "At war with us");
    g_text.Store("DIP_PUPPET_SHORT", "Puppet of %s");
    g_text.Store("EYR_T_IC", "IC");
    m_other.capital = kPwForeign;
    m_other.ic = 40;
    m_other.icBaseRounded = 32;
    struct Case {
        bool war;
        int overlord;
        std::vector<std::string> expected;  // lines that must be among the dossier's
        const char* absent;
    } const cases[] = {
        {true, 0, {"Otherland", "At war with us", "IC: 40/32"}, "Puppet of Homeland"},
        {false, 1, {"Otherland", "Puppet of Homeland"}, "At war with us"},
    };
    for (const Case& c : cases) {
        // War is written into both countries' relations so that the two sides agree. The overlord
        // is a country id, 1 being the player, which is why the puppet line names Homeland.
        m_player->GetRelation(2).war = m_other.GetRelation(1).war = c.war ? 1 : 0;
        m_other.overlord = c.overlord;
        CHProvinceWindow& window = OpenOn(kPwForeign);
        window.Draw(0);
        const std::vector<std::string>& lines = window.GetDossierLines();
        // The lines are looked up anywhere in the dossier, so its order and any further lines do
        // not matter here.
        for (const std::string& line : c.expected)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        EXPECT_EQ(std::find(lines.begin(), lines.end(), c.absent), lines.end()) << c.absent;
        ASSERT_NE(window.GetCapitalButton(), nullptr);
        EXPECT_EQ(window.GetCapitalButton()->GetCaption(), m_map[kPwForeign].GetName());
        // The priority toggle does not belong to a foreign province and is kept off the screen at
        // a negative x.
        EXPECT_FALSE(window.GetPriorityToggle()->GetPosition().x >= 0);
    }
    m_player->GetRelation(2).war = m_other.GetRelation(1).war = 0;
    m_other.overlord = 0;
    // The player's own province has no dossier.
    OpenOn(kPwCapital).Draw(0);
    EXPECT_TRUE(Window().GetDossierLines().empty());
}

TEST_F(ProvinceWindowTest, TheConstructionListFollowsTheProvincesProductionOrders) {
    ScopedPwScreen screen;
    auto item = std::make_unique<CProvinceDevelopment>();
    item->type = kBuildingTypeLandFort;
    item->location = kPwCapital;
    item->size = 1;
    item->AssignNewID();
    // The province's list holds a bare pointer while the item stays owned by this test, so the
    // list has to be emptied before the item goes out of scope.
    m_map[kPwCapital].developments.AddTail(item.get());
    CHProvinceWindow& window = OpenOn(kPwCapital);
    EXPECT_EQ(window.GetConstructionList()->GetCount(), 1);
    m_map[kPwCapital].developments.RemoveAll();
    // The window rebuilds its construction list while handling an event. A plain mouse move is
    // enough, so finished or cancelled orders vanish without the window being opened again.
    CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, 600, 600);
    window.HandleEvent(&move);
    EXPECT_EQ(window.GetConstructionList()->GetCount(), 0);
}


// In a foreign province the capital button selects the controller's capital and shows it, the
// large shield opens the politics window; with the diplomacy rule off neither takes a click.
TEST_F(ProvinceWindowTest, TheDossiersCapitalButtonAndShieldFollowTheDiplomacyRule) {
    ScopedPwScreen screen;
    m_other.capital = kPwForeign;
    // The click lands in the middle of the sprite as a press followed by a release. The window is
    // fetched anew for each event, not held across them.
    const auto click = [this](CSprite* sprite) {
        const CPoint at = sprite->GetPosition();
        g_mousePos.x = at.x + sprite->GetFrameWidth() / 2;
        g_mousePos.y = at.y + sprite->GetFrameHeight() / 2;
        CVQInputEvent down(_CVQEVT_MOUSELBDOWN_, 0, 0, g_mousePos.x, g_mousePos.y);
        Window().HandleEvent(&down);
        CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, g_mousePos.x, g_mousePos.y);
        Window().HandleEvent(&up);
    };
    for (bool rule : {true, false}) {
        m_rules.ruleDiplomacy = rule;
        OpenOn(kPwForeign).Draw(0);
        // The province shown is itself the controller's capital, so without this step a button
        // that did nothing would look the same as one that worked.
        SelectMapProvince(kPwMountain);  // somewhere else, to see the button choose the capital
        ASSERT_NE(Window().GetCapitalButton(), nullptr);
        ASSERT_TRUE(Window().GetCapitalButton()->GetPosition().x >= 0);
        click(Window().GetCapitalButton());
        EXPECT_EQ(g_selectedProvince, rule ? kPwForeign : kPwMountain) << rule;
        // The window is opened and drawn again because the first click may have changed the
        // selection, and the shield needs its place before it can be clicked.
        OpenOn(kPwForeign).Draw(0);
        ASSERT_NE(Window().GetLargeShield(), nullptr);
        click(Window().GetLargeShield());
        EXPECT_EQ(m_player->m_activeWindowNumber, rule ? CHProvinceWindow::kPoliticsWindow : 4) << rule;
    }
    m_rules.ruleDiplomacy = true;
}

}  // namespace
