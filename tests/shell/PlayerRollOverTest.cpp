#include "core/GameClock.h"
#include "core/GameDate.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/economy/Development.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/SpriteWorld.h"
#include "engine/draw/Video.h"
#include "engine/widgets/InformationWindow.h"
#include "engine/widgets/InterfaceButton.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "screens/PoliticsWindow.h"
#include "screens/PopupDialog.h"
#include "screens/UnitOrder.h"
#include "screens/UnitWindow.h"
#include "rules/Global.h"
#include "shell/Interface.h"
#include "shell/MessageKinds.h"
#include "shell/OptMain.h"
#include "shell/Player.h"
#include "shell/PlayerDrawing.h"
#include "shell/Settings.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/MiniMap.h"

#include "ProvinceFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

int g_rollOverProvince = 1;
int RollOverProvinceAt(int, int) { return g_rollOverProvince; }

// A map point far right of the side panel and below the top bar.
constexpr CPoint kOnMap{600, 400};

// A notice that waits folded in the strip column.
class CRollOverStripPopup : public CPopupDialog {
public:
    explicit CRollOverStripPopup(CVQPlayer* owner) : CPopupDialog(kWaitingTabKind, owner) {}
    const char* GetRollOverText() override { return "A deal waits"; }
    bool IsStillValid() override { return true; }
    static constexpr int kWaitingTabKind = 82;  // a proposal waiting as a tab
};

// The player of country 1 with the sample world's buttons over five provinces: 1 and 2 the
// player's land, 3 sea, 4 a foreign country's land; a back buffer of 1024 x 768 and a clock on a
// manual timer.
class PlayerRollOverTest : public ::testing::Test {
protected:
    PlayerRollOverTest() : m_map(7), m_army(1), m_air(1) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        auto timer = std::make_unique<CManualTimer>();
        m_timer = timer.get();
        CGameClock::Start(CGameClock::kPeriodMs, std::move(timer));
        g_gameClock->SetDate(CGameDate(0, 0, 0, 1936));
        m_savedGlobal = g_global;
        g_global = &m_global;
        m_savedMode = g_mapMode;
        g_backBuffer = new CImage(1024, 768, 32);
        g_settings = &m_settings;
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_player = std::make_unique<CVQPlayer>(1);
        g_mapMode = 0;  // the player opens on mode 1; these tests start from mode 0
        m_player->m_provinceAtMapPoint = RollOverProvinceAt;
        m_foreign.SetID(CVQID(kIdTypeCountry, 2));
        m_foreign.SetName("Foreignland");
        m_player->SetName("Homeland");
        m_saved[0] = g_countries[1];
        m_saved[1] = g_countries[2];
        g_countries[1] = m_player.get();
        g_countries[2] = &m_foreign;
        m_map.SetRow(3, {kTerrainSea, 3, {}});
        for (int id : {1, 2}) m_map[id].owner = m_map[id].controller = m_player.get();
        m_map[4].owner = m_map[4].controller = &m_foreign;
        m_map[1].SetName("Capitalia");
        m_map[2].SetName("Borderia");
        m_map[4].SetName("Farland");
        m_map.Link(1, 2);
        m_map.Link(2, 4);
        m_army.SetLocation(1);
        m_air.SetLocation(1);
        m_player->GetUnitList().AddTail(&m_army);
        m_player->GetUnitList().AddTail(&m_air);
        for (const char* key : {"RESOURCE_OIL", "NUKES", "NUKES_UNKNOWN", "NUKES_LOW_CAP", "MINIMAP_DRO",
                                "RULES_PRO_DISABLED_IRO", "RULES_PRO_DISABLED_DRO", "BORDER", "CLIMATE"})
            g_text.Store(key, key);
        g_text.Store("NUKE_NEXT", "NUKE_NEXT %s");
        g_text.Store("PROV_CONTROLLED_BY", "%s held by %s");
        g_text.Store("RANGE_INFO", "RANGE %s %.0f/%.0f");
        g_text.Store("ESTIMATE_ROUTE", "ESTIMATE");
        m_player->ShowWindow(0);
        g_rollOverProvince = 1;
    }
    ~PlayerRollOverTest() override {
        m_player->GetSelection().RemoveAll();
        m_player->GetUnitList().RemoveAll();
        m_army.SetLocation(0);
        m_air.SetLocation(0);
        for (int id = 1; id < 6; ++id) m_map[id].owner = m_map[id].controller = nullptr;
        g_countries[1] = m_saved[0];
        g_countries[2] = m_saved[1];
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        g_settings = nullptr;
        g_optMain = nullptr;
        g_miniMap = nullptr;
        delete g_backBuffer;
        g_backBuffer = nullptr;
        g_global = m_savedGlobal;
        g_mapMode = m_savedMode;
        g_shiftDown = 0;
        CGameClock::Stop();
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }

    void RollOver(CPoint at) { m_player->BuildRollOverTexts(at.x, at.y); }
    const std::string& Immediate() const { return m_player->m_rollOverText; }
    const std::string& Delayed() const { return m_player->m_delayedRollOverText; }
    CVQInterfaceBaseBtn& Button(int id) { return *GetInterfaceButton(*m_player->m_buttonTable, id); }
    // A point on the button's picture.
    CPoint On(CSprite& sprite) {
        const CPoint at = sprite.GetPosition();
        return CPoint(at.x + 2, at.y + 2);
    }

    CProvinceFixture m_map;
    CManualTimer* m_timer = nullptr;
    CVQGlobal m_global;
    CVQGlobal* m_savedGlobal = nullptr;
    int m_savedMode = 0;
    CSettings m_settings;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
    CVQCountry m_foreign;
    CVQCountry* m_saved[2] = {};
    CVQLandUnit m_army;
    CVQAirUnit m_air;
};

TEST_F(PlayerRollOverTest, PauseButtonComesBeforeEverythingUnderIt) {
    CVQInterfaceBaseBtn& pause = Button(56);
    // Over the oil icon, the pause button still answers.
    pause.SetPosition(416, 4);
    RollOver(On(pause));
    EXPECT_EQ(Immediate(), FormatText(pause.GetUpperText().c_str(), pause.GetHotKey()));
    EXPECT_EQ(Delayed(), FormatText(pause.GetLowerText().c_str(), pause.GetHotKey()));
    EXPECT_FALSE(Immediate().empty());
}

TEST_F(PlayerRollOverTest, StatusIconsAndTheNuclearIconExplainThemselves) {
    ASSERT_NE(m_player->m_statusIcons[0], nullptr);
    RollOver(On(*m_player->m_statusIcons[0]));
    EXPECT_EQ(Immediate(), "RESOURCE_OIL");
    EXPECT_EQ(Delayed(), m_player->GetStatusBarText(0));

    ASSERT_NE(m_player->m_nuclearIcon, nullptr);
    struct Case {
        bool programme;
        float reactors;
        const char* delayed;
    };
    const Case kCases[] = {{false, 9.0f, "NUKES_UNKNOWN"}, {true, 5.0f, "NUKES_LOW_CAP"}, {true, 6.0f, "NUKE_NEXT "}};
    m_player->ownedprovinces = {2};
    auto reactor = MakeBuilding(kBuildingTypeNuclearReactor);
    CBuilding* building = reactor.get();
    m_map[2].SetBuilding(std::move(reactor));
    for (const Case& c : kCases) {
        m_player->abomb_production = c.programme;
        building->currentSize = c.reactors;
        RollOver(On(*m_player->m_nuclearIcon));
        EXPECT_EQ(Immediate(), "NUKES");
        EXPECT_EQ(Delayed().rfind(c.delayed, 0), 0u) << c.programme << " " << c.reactors << ": " << Delayed();
    }
}

TEST_F(PlayerRollOverTest, OpenOptionsMenuLeavesBothTextsEmpty) {
    RollOver(kOnMap);
    EXPECT_FALSE(Immediate().empty());
    COptMain menu;
    g_optMain = &menu;
    RollOver(kOnMap);
    EXPECT_TRUE(Immediate().empty());
    EXPECT_TRUE(Delayed().empty());
}

// The right-click menu is open only while the pointer rests on it: the map under it says nothing,
// so that no roll-over box covers the menu's rows.
TEST_F(PlayerRollOverTest, OpenMapMenuLeavesBothTextsEmpty) {
    m_player->ShowRightClickMenu(kOnMap.x, kOnMap.y);
    ASSERT_TRUE(m_player->HasMapMenu());
    RollOver(kOnMap);
    EXPECT_TRUE(Immediate().empty()) << Immediate();
    EXPECT_TRUE(Delayed().empty()) << Delayed();
    m_player->CloseMapMenu();
    RollOver(kOnMap);
    EXPECT_FALSE(Immediate().empty());
}

TEST_F(PlayerRollOverTest, DisabledButtonExplainsItsRuleOnlyWhenTheRuleIsOff) {
    CVQInterfaceBaseBtn& production = Button(3);
    const std::string own = FormatText(production.GetUpperText().c_str(), production.GetHotKey());
    production.Disable();
    RollOver(On(production));
    EXPECT_EQ(Immediate(), own);
    m_global.ruleProduction = false;
    RollOver(On(production));
    EXPECT_EQ(Immediate(), "RULES_PRO_DISABLED_IRO");
    EXPECT_EQ(Delayed(), "RULES_PRO_DISABLED_DRO");
    production.Enable();
    RollOver(On(production));
    EXPECT_EQ(Immediate(), own);
}

TEST_F(PlayerRollOverTest, MinimapHasOnlyADelayedText) {
    CMiniMap minimap;
    ASSERT_TRUE(minimap.HasPicture());
    g_miniMap = &minimap;
    RollOver(CPoint(kMiniMapLeft + 5, CMiniMap::Top() + 5));
    EXPECT_EQ(Immediate(), "");
    EXPECT_EQ(Delayed(), "MINIMAP_DRO");
}

TEST_F(PlayerRollOverTest, LandTextFollowsTheMapModeAndTheBorderHasItsOwn) {
    RollOver(kOnMap);
    EXPECT_EQ(Immediate().rfind("Capitalia held by Homeland", 0), 0u) << Immediate();
    SetMapMode(1, 2);
    RollOver(kOnMap);
    EXPECT_NE(Immediate().find("CLIMATE: "), std::string::npos) << Immediate();
    SetMapMode(1, 5);
    RollOver(kOnMap);
    EXPECT_EQ(Immediate(), "");
    g_rollOverProvince = GetProvinceCount();
    RollOver(kOnMap);
    EXPECT_EQ(Immediate(), "BORDER");
}

// The supply map's efficiency reads in percent, as the unit window's same text does.
TEST_F(PlayerRollOverTest, SupplyEfficiencyReadsInPercent) {
    g_text.Store("ESE_TXT2", "efficiency %.0f%%");
    m_player->tcCapacity = 100;  // transport for every load
    const float ratio = m_player->GetSupplyEfficiency(1) * m_player->GetTransportCapacityRatio(0);
    ASSERT_GT(ratio, 0.5f) << "the fixture supplies its own land";
    SetMapMode(1, 9);
    RollOver(kOnMap);
    EXPECT_NE(Immediate().find(FormatText("efficiency %.0f%%", ratio * 100.0f)), std::string::npos) << Immediate();
}

TEST_F(PlayerRollOverTest, AnAirUnitsRangeHidesTheLandText) {
    m_player->SelectUnit(&m_air);
    m_player->ShowWindow(5);
    g_rollOverProvince = 4;
    RollOver(kOnMap);
    EXPECT_EQ(Immediate().rfind("RANGE Farland ", 0), 0u) << Immediate();
    EXPECT_EQ(Immediate().find("held by"), std::string::npos);
    // Without the air unit selected the same point shows the province.
    m_player->ShowWindow(0);
    RollOver(kOnMap);
    EXPECT_EQ(Immediate().rfind("Farland held by Foreignland", 0), 0u) << Immediate();
}

TEST_F(PlayerRollOverTest, TheUnitWindowsOpenOrderPanelHidesTheRangeOverLandAndSea) {
    m_air.AssignNewID();  // the unit window finds its unit by identity
    m_player->SelectUnit(&m_air);
    m_player->ShowWindow(5);
    auto* window = dynamic_cast<CUnitWindow*>(m_player->GetWindow(5));
    ASSERT_NE(window, nullptr);
    g_mousePos = kOnMap;
    m_player->OpenOrderPanel(4);
    window->Draw(0);  // places the panel beside the mouse, over the map
    CIWUnitOrder* panel = window->GetOrderPanel(CUnitWindow::kAirPanel);
    ASSERT_NE(panel, nullptr);
    const CPoint onPanel(panel->GetList().GetX() + 10, panel->GetList().GetY() + 5);
    ASSERT_TRUE(window->HitTestOrderPanel(onPanel.x, onPanel.y));
    ASSERT_FALSE(window->HitTestOrderPanel(900, 700));
    for (int province : {4, 3}) {
        g_rollOverProvince = province;
        RollOver(onPanel);
        EXPECT_EQ(Immediate(), "") << province;
        EXPECT_EQ(Delayed(), "") << province;
        RollOver(CPoint(900, 700));
        EXPECT_EQ(Immediate().rfind("RANGE ", 0), 0u) << province << ": " << Immediate();
    }
    m_player->ShowWindow(0);
    m_air.ClearID();
}

TEST_F(PlayerRollOverTest, ShiftEstimatesFromThePathsEndAndShowsThePath) {
    m_army.AddDivision(0, "Infantry");
    m_player->SelectUnit(&m_army);
    m_player->ShowWindow(5);
    m_army.SetMovePath(true, {2});
    m_map[5].owner = m_map[5].controller = m_player.get();
    m_map.Link(2, 5);
    g_rollOverProvince = 5;
    g_shiftDown = 0;
    RollOver(kOnMap);
    EXPECT_TRUE(m_army.GetRouteArrowProvinces().empty());
    EXPECT_EQ(Immediate().rfind("ESTIMATE", 0), 0u) << Immediate();
    g_shiftDown = 1;
    RollOver(kOnMap);
    EXPECT_EQ(Immediate().rfind("ESTIMATE", 0), 0u) << Immediate();
    // The path shown starts after the end of the path the army walks now.
    EXPECT_EQ(m_army.GetRouteArrowProvinces(), std::vector<int>{5});
    g_shiftDown = 0;
    RollOver(kOnMap);
    EXPECT_TRUE(m_army.GetRouteArrowProvinces().empty());
}

// The estimate is searched on every tick: with the clock standing still, the way closing and
// opening again shows at once, as does the army moving.
TEST_F(PlayerRollOverTest, AnArrivalEstimateFollowsAProvinceChangingHandsAtOnce) {
    m_army.AddDivision(0, "Infantry");
    m_player->SelectUnit(&m_army);
    m_player->ShowWindow(5);
    m_map[5].owner = m_map[5].controller = m_player.get();
    m_map.Link(2, 5);
    g_rollOverProvince = 5;
    RollOver(kOnMap);
    ASSERT_EQ(Immediate().rfind("ESTIMATE", 0), 0u) << Immediate();
    const std::string fromCapital = Immediate();
    m_map[5].owner = m_map[5].controller = &m_foreign;
    RollOver(kOnMap);
    EXPECT_NE(Immediate().rfind("ESTIMATE", 0), 0u) << Immediate();
    m_map[5].owner = m_map[5].controller = m_player.get();
    RollOver(kOnMap);
    EXPECT_EQ(Immediate(), fromCapital);
    m_army.SetLocation(2);
    RollOver(kOnMap);
    EXPECT_EQ(Immediate().rfind("ESTIMATE", 0), 0u) << Immediate();
    EXPECT_NE(Immediate(), fromCapital) << "a shorter way arrives sooner";
    m_map[5].owner = m_map[5].controller = nullptr;
}

TEST(RollOverBoxTest, BoxStaysSmallAndInsideTheScreen) {
    struct Case {
        int textWidth;
        int listHeight;
        CPoint mouse;
        CRect box;
    };
    const Case kCases[] = {
        {100, 40, {100, 100}, {132, 132, 255, 186}},
        {5000, 5000, {0, 0}, {32, 32, 374, 722}},  // capped at 342 x 690, pushed up to stay inside
        {100, 40, {1023, 767}, {893, 706, 1016, 760}},
        {100, 40, {1023, 0}, {893, 32, 1016, 86}},
        {100, 40, {0, 767}, {32, 706, 155, 760}},
        {5000, 5000, {1023, 767}, {674, 70, 1016, 760}},
    };
    for (const Case& c : kCases) {
        const CRect box = PlaceRollOverBox(c.textWidth, c.listHeight, c.mouse, 1024, 768);
        EXPECT_EQ(box, c.box) << c.textWidth << " at " << c.mouse.x << "," << c.mouse.y;
        EXPECT_LE(box.right - box.left, 342);
        EXPECT_LE(box.bottom - box.top, 690);
        EXPECT_LE(box.right, 1024 - 8);
        EXPECT_LE(box.bottom, 768 - 8);
    }
}

// A base IC of 100 whose production share is 0.2 (20 IC); the queue's one item costs the day's
// figure. The available IC (after the country's factors) differs from the base throughout, so
// a figure taken from it shows.
TEST(StatusBarIcTest, UnusedProductionShareAndStockShortfallsOfTheBaseIc) {
    struct Case {
        const char* what;
        float queue;
        float energy, metal, rare;
        int ic;
        int unused;
        bool baseRed;
    };
    // What the base IC needs a day: energy 200, metal 100, rare materials 50.
    const Case kCases[] = {
        {"queue takes the share, stocks cover the need", 20.0f, 1000.0f, 1000.0f, 1000.0f, 130, 0, true},
        {"part of the share idle", 12.4f, 1000.0f, 1000.0f, 1000.0f, 130, 8, true},
        {"stocks exactly at the need", 20.0f, 200.0f, 100.0f, 50.0f, 90, 0, false},
        {"queue over the share counts 0, then energy short", 50.0f, 150.0f, 1000.0f, 1000.0f, 100, 50, false},
        {"metal short", 20.0f, 1000.0f, 70.0f, 1000.0f, 100, 30, false},
        {"rare materials short", 20.0f, 1000.0f, 1000.0f, 10.0f, 130, 40, true},
        {"all three short and the share idle", 5.0f, 0.0f, 0.0f, 0.0f, 130, 365, true},
        {"less than half a point short", 20.0f, 1000.0f, 1000.0f, 49.7f, 130, 0, true},
        {"more than half a point short", 20.0f, 1000.0f, 1000.0f, 49.4f, 130, 1, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CVQCountry country;
        country.icBase = 100.0f;
        country.icBaseRounded = 100;
        country.ic = c.ic;
        country.production = 0.2f;
        auto item = std::make_unique<CProvinceDevelopment>();
        item->cost = c.queue;
        country.developments.push_back(std::move(item));
        country.energy = c.energy;
        country.metal = c.metal;
        country.rare_materials = c.rare;
        // Stocks the industry does not need never count.
        country.oil = country.supplies = country.money = 0.0f;
        const SStatusBarIc figure = GetStatusBarIc(country);
        EXPECT_EQ(figure.unused, c.unused);
        EXPECT_EQ(figure.unusedRed, c.unused >= 1);
        EXPECT_EQ(figure.baseRed, c.baseRed);
    }
}

// The status bar draws the industrial capacity's figures in their colours: "unused" first, then
// "/base/available" right after it. The two states are ones where the country's own unused IC
// (which counts the available IC and the other sliders, not the stocks) says the opposite.
TEST_F(PlayerRollOverTest, StatusBarIcFiguresTakeTheirColours) {
    LoadStartupFonts(0);
    // Without a video mode every colour maps to 0; red and green must differ.
    SDL_PixelFormat* const savedFormat = g_screenFormat;
    g_screenFormat = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    const uint32_t red = CVideo::MapColour(255, 100, 100), green = CVideo::MapColour(100, 255, 100);
    struct Case {
        const char* what;
        int ic;
        float production, reinforcement;
        float energy;
        bool unusedRed, baseRed;
    };
    const Case kCases[] = {
        // Unused here 20 + 50 (energy short); the country's own figure 0 (no IC available).
        {"idle share and energy short", 0, 0.2f, 0.0f, 150.0f, true, false},
        // Nothing unused here; the country's own figure 26 (the idle reinforcement share of 130).
        {"nothing idle, the available above the base", 130, 0.0f, 0.2f, 1000.0f, false, true},
    };
    CVQPlayerDrawing& drawing = *m_player->m_drawing;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        m_player->icBase = 100.0f;
        m_player->icBaseRounded = 100;
        m_player->ic = c.ic;
        m_player->production = c.production;
        m_player->reinforcement = c.reinforcement;
        m_player->upgrading = m_player->repairShare = 0.0f;
        m_player->reinforcementNeed = m_player->upgradeNeed = m_player->repairNeed = 0.0f;
        m_player->energy = c.energy;
        m_player->metal = m_player->rare_materials = 1000.0f;
        const SStatusBarIc figure = GetStatusBarIc(*m_player);
        ASSERT_EQ(figure.unusedRed, c.unusedRed);
        ASSERT_NE(m_player->GetUnusedIC() >= 1, c.unusedRed) << "the country's own figure would agree";
        g_backBuffer->Fill(0);
        drawing.Draw(2);
        // Count the figure's pixels of each colour between two x positions on the value line.
        auto count = [&](int left, int right, uint32_t colour) {
            int n = 0;
            for (int y = 8; y < 8 + g_font14.GetCellHeight(); ++y)
                for (int x = left; x < right; ++x) n += g_backBuffer->GetPixel(x, y) == colour;
            return n;
        };
        const int split = 930 + g_font14.GetTextWidth(FormatText("%d", figure.unused).c_str());
        const int end = split + g_font14.GetTextWidth(FormatText("/%d/%d", 100, c.ic).c_str());
        EXPECT_GT(count(930, split, c.unusedRed ? red : green), 5);
        EXPECT_EQ(count(930, split, c.unusedRed ? green : red), 0);
        EXPECT_GT(count(split, end, c.baseRed ? red : green), 5);
        EXPECT_EQ(count(split, end, c.baseRed ? green : red), 0);
    }
    SDL_FreeFormat(g_screenFormat);
    g_screenFormat = savedFormat;
    UnloadStartupFonts();
}

TEST_F(PlayerRollOverTest, DelayedTextWaitsFiftyTicksAfterTheLastChange) {
    m_player->SetRollOver("", "later");
    m_player->m_rollOverChangeTick = g_gameClock->GetTicks();
    CVQPlayerDrawing& drawing = *m_player->m_drawing;
    m_timer->FireTimes(50);
    drawing.Draw(5);
    EXPECT_EQ(drawing.GetRollOverBox(), CRect());
    m_timer->FireTimes(1);
    drawing.Draw(5);
    EXPECT_NE(drawing.GetRollOverBox(), CRect());
    // A change starts the wait again.
    g_mousePos = kOnMap;
    m_player->UpdateRollOverTexts();
    EXPECT_NE(Delayed(), "later");
    m_player->SetRollOver("", "later");
    m_player->m_rollOverChangeTick = g_gameClock->GetTicks();
    drawing.Draw(5);
    EXPECT_EQ(drawing.GetRollOverBox(), CRect());
}

// A window that answers both of its texts from one buffer, as the unit window's rows do: the
// second answer reuses the buffer the first pointed into.
class CSharedTextWindow : public CInformationWindow {
public:
    explicit CSharedTextWindow(CVQPlayer* owner) : CInformationWindow(owner) {}
    const char* GetRollOverText(int, int) override {
        m_text = "The division's model and its type, told at once";
        return m_text.c_str();
    }
    const char* GetDisabledRollOverText(int, int) override {
        m_text = "A longer explanation of the division's type, told after the pointer has rested a while";
        return m_text.c_str();
    }

private:
    std::string m_text;
};

TEST_F(PlayerRollOverTest, TheSidePanelsTwoTextsSurviveAWindowThatAnswersBothFromOneBuffer) {
    CSharedTextWindow window(m_player.get());
    CInformationWindow* const active = m_player->m_activeWindow;
    m_player->m_activeWindow = &window;
    RollOver(CPoint(100, 400));
    m_player->m_activeWindow = active;
    EXPECT_EQ(Immediate(), "The division's model and its type, told at once");
    EXPECT_EQ(Delayed(), "A longer explanation of the division's type, told after the pointer has rested a while");
}

TEST_F(PlayerRollOverTest, SaveNoticeShowsForOneFrameAndNotifiersCloseUp) {
    CVQPlayerDrawing& drawing = *m_player->m_drawing;
    m_player->m_autosaveNotice = 1;
    drawing.Draw(2);
    EXPECT_EQ(m_player->m_autosaveNotice, 0);
    // At war with a low spending and nothing else to note, the spending button takes the first place.
    m_global.ruleTechnology = false;
    m_global.ruleDiplomacy = false;
    m_player->SetWarSummary(1);
    m_player->expense_military = 0.5f;
    drawing.Draw(2);
    ASSERT_NE(m_player->m_notifierButtons[1], nullptr);
    EXPECT_EQ(m_player->m_notifierButtons[1]->GetPosition(), CPoint(280, 80));
    EXPECT_EQ(m_player->m_notifierButtons[0]->GetPosition(), CPoint(-100, -100));
    // A full-screen window leaves the notifiers where they were, undrawn.
    m_player->ShowWindow(14);
    m_player->expense_military = 1.0f;
    drawing.Draw(2);
    EXPECT_EQ(m_player->m_notifierButtons[1]->GetPosition(), CPoint(280, 80));
}

// A click on a notifier opens its screen; the policy slider's opens on the capital (so the
// politics screen shows the player's own country, not the foreign province's selected before),
// and only while the scenario allows diplomacy.
TEST_F(PlayerRollOverTest, NotifierClickOpensItsScreenAndTheSliderOneOnTheCapital) {
    const int savedProvince = g_selectedProvince;
    m_player->capital = 1;
    const struct {
        size_t button;
        bool diplomacy;
        int window;
    } kNotifierClicks[] = {{0, true, 15}, {1, true, 14}, {2, true, 21}, {2, false, 0}};
    for (const auto& c : kNotifierClicks) {
        SCOPED_TRACE(testing::Message() << c.button << " " << c.diplomacy);
        m_player->ShowWindow(0);
        g_selectedProvince = 4;
        m_global.ruleDiplomacy = c.diplomacy;
        ASSERT_NE(m_player->m_notifierButtons[c.button], nullptr);
        CVQBtn& button = *m_player->m_notifierButtons[c.button];
        // Beside the side panel, where a click reaches no map province.
        button.SetPosition(100, 100);
        CPoint at(-1, -1);
        for (int y = 100; y < 100 + button.GetFrameHeight() && at.x < 0; ++y)
            for (int x = 100; x < 100 + button.GetFrameWidth() && at.x < 0; ++x)
                if (button.HitTestPixel(x, y)) at = CPoint(x, y);
        ASSERT_GE(at.x, 0);
        CVQInputEvent press(_CVQEVT_MOUSELBDOWN_, 0, 0, at.x, at.y);
        CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, at.x, at.y);
        m_player->HandleEvent(&press);
        m_player->HandleEvent(&release);
        EXPECT_EQ(m_player->m_activeWindowNumber, c.window);
        if (c.window == CPoliticsWindow::kWindowNumber) {
            auto* politics = dynamic_cast<CPoliticsWindow*>(m_player->GetWindow(c.window));
            ASSERT_NE(politics, nullptr);
            EXPECT_EQ(politics->GetSelectedCountry(), 1);
        }
        if (c.window == 0) {
            EXPECT_EQ(g_selectedProvince, 4);
        }
        button.SetPosition(-100, -100);
    }
    m_player->ShowWindow(0);
    g_selectedProvince = savedProvince;
}

// A newly selected unit shows the markers' animation from its start, which the animation ticks
// then advance.
TEST_F(PlayerRollOverTest, SelectingAUnitRestartsTheSelectionMarkers) {
    CVQPlayerDrawing& drawing = *m_player->m_drawing;
    for (int i = 0; i < 3; ++i) {
        CSpriteWorld* marker = drawing.GetSelectionMarker(i);
        ASSERT_NE(marker, nullptr);
        marker->SetFrame(7);
        marker->SetTickCounter(2);
        marker->SetFinished(true);
    }
    m_player->SelectUnit(&m_army);
    for (int i = 0; i < 3; ++i) {
        const CSpriteWorld& marker = *drawing.GetSelectionMarker(i);
        EXPECT_EQ(marker.GetCurrentFrame(), 1) << i;
        EXPECT_EQ(marker.GetTickCounter(), 0) << i;
        EXPECT_EQ(marker.GetPeriod(), 4) << i;
        EXPECT_FALSE(marker.IsFinished()) << i;
    }
    CVQAnimTickEvent tick(4);
    m_player->HandleEvent(&tick);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(drawing.GetSelectionMarker(i)->GetCurrentFrame(), 2) << i;
}

// The flag takes the flag palette, whose first colour is the see-through green.
TEST_F(PlayerRollOverTest, FlagTakesTheFlagPaletteWithGreenFirst) {
    m_player->UpdateFlagPalette();
    ASSERT_NE(m_player->m_flagSprite, nullptr);
    ASSERT_NE(m_player->m_flagSprite->GetImage(), nullptr);
    CPalette* palette = GetPalette("flag palette.bmp");
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(m_player->m_flagSprite->GetImage()->GetPalette(), palette);
    const CPalette::SColour& first = palette->GetColour(0);
    EXPECT_EQ(first.red, 0);
    EXPECT_EQ(first.green, 255);
    EXPECT_EQ(first.blue, 0);
}

// A diplomatic request of the player remembers its target for the interface and still starts the
// country's week of waiting toward it.
TEST_F(PlayerRollOverTest, DiplomacyCooldownIsRememberedAndStillRuns) {
    m_player->diplomaticdates[2] = CGameDate();
    CVQCountry& country = *m_player;
    auto request = std::make_unique<CVQGenericEvent>(_CVQEVT_TIMER_HOUR_, m_player->GetID());
    country.SetDiplomacyCooldown(std::move(request), 2);
    EXPECT_EQ(m_player->m_diplomacyCooldown, 2);
    EXPECT_EQ(m_player->diplomaticdates[2].GetTotalHours(), GetCurrentDate().GetTotalHours() + 168);
}

TEST_F(PlayerRollOverTest, AFoldedStripTellsWhatWaitsAndTheMapAnswersBesideIt) {
    ResetMessageKinds();
    auto* popup = new CRollOverStripPopup(m_player.get());
    popup->Show();
    ASSERT_TRUE(popup->IsFolded());
    m_player->GetPopups().Draw(0);
    ASSERT_NE(popup->GetStripBackground(), nullptr);
    RollOver(On(*popup->GetStripBackground()));
    EXPECT_EQ(Immediate(), "A deal waits");
    EXPECT_EQ(Delayed(), "");
    RollOver(kOnMap);
    EXPECT_NE(Immediate(), "A deal waits");
    EXPECT_NE(Immediate(), "");
}

}  // namespace
