// The province's map symbols, seen through recording sprites: which symbols a province draws,
// in which order, with which frame, where, and whether fogged.
#include "world/ProvinceOverlay.h"

#include "../core/WorkFolder.h"
#include "ProvinceFixture.h"
#include "country/Country.h"
#include "engine/draw/SpriteWorld.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "shell/Player.h"
#include "world/Building.h"
#include "world/Construction.h"
#include "world/MapModes.h"
#include "world/Port.h"
#include "world/Province.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// One recorded draw call. The frame and position are those in force at the moment of drawing, so
// later changes to the shared sprite don't alter the record.
struct SDrawnSymbol {
    std::string name;
    int frame;
    CPoint at;
    bool fogged;
};

// Shared by both recording classes, which append in call order; that order is what the tests
// compare. Tests that loop over cases clear it before each draw, or entries of the previous case
// would be counted again.
std::vector<SDrawnSymbol> g_drawnSymbols;

// Keeps what it was asked to draw instead of drawing.
class CRecordingSymbol : public CSpriteWorld {
public:
    // The name is the sprite's identity in the log. The frame starts at -1, so a symbol drawn
    // without a SetFrame call stands out from one drawn with frame 0.
    explicit CRecordingSymbol(const char* name) : m_name(name) {}
    void SetFrame(int n) override { m_frame = n; }
    // A strip of that many frames without a picture.
    void SetFrames(int n) { m_frameCount = n; }
    // Any shade mode other than 0 is recorded as fogged.
    int Draw(int) override {
        g_drawnSymbols.push_back({m_name, m_frame, GetPosition(), GetShadeMode() != 0});
        return 0;
    }

private:
    std::string m_name;
    int m_frame = -1;
};

// A building order that notes its marker's drawing instead of drawing.
class CRecordingConstruction : public CVQConstruction {
public:
    // Logs into the same list as the sprites, so a test can tell whether markers come before or
    // after the building symbols. The frame and fog entries are fixed fillers; the position is the
    // order's own x and y.
    void DrawMarker(CImage*) override { g_drawnSymbols.push_back({"construction", 0, CPoint(x, y), false}); }
};

// Swaps the global symbol sprites, the local player and country 1 for objects of its own, and puts
// the saved ones back in TearDown. That runs before the members are destroyed, so the globals
// don't outlive what they point to. The map mode globals go back to 0, since the tests set them
// freely.
class ProvinceOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedSymbols = g_mapSymbols;
        // This table and the names below run in parallel: entry i of one belongs to entry i of the
        // other. A symbol added to one must be added at the same place in the other, or tests
        // would report the wrong names.
        CSpriteWorld** slots[] = {
            &g_mapSymbols.beach,         &g_mapSymbols.nationalMark, &g_mapSymbols.city,
            &g_mapSymbols.victoryPoints, &g_mapSymbols.harbour,      &g_mapSymbols.coastalFort,
            &g_mapSymbols.fort,          &g_mapSymbols.supply,       &g_mapSymbols.airfield,
            &g_mapSymbols.rocket,        &g_mapSymbols.nuke,         &g_mapSymbols.antiAir,
            &g_mapSymbols.radar,         &g_mapSymbols.rain,         &g_mapSymbols.snow,
            &g_mapSymbols.storm,         &g_mapSymbols.blizzard};
        const char* names[] = {"beach",        "national", "city",   "points", "harbour",  "coastal fort",
                               "fort",         "supply",   "airfield", "rocket", "nuke", "anti-air", "radar",
                               "rain",         "snow",     "storm",    "blizzard"};
        for (size_t i = 0; i < std::size(slots); ++i) {
            m_sprites.push_back(std::make_unique<CRecordingSymbol>(names[i]));
            // The weather test requires a frame from 0 to 18, which is this count less one. Change
            // both together.
            m_sprites.back()->SetFrames(19);
            *slots[i] = m_sprites.back().get();
        }
        // The resource icons are the local player's.
        m_savedPlayer = g_player;
        m_player = std::make_unique<CVQPlayer>(7);
        // The player owns this sprite, so it is not in m_sprites and goes when m_player does.
        m_player->m_resourceIcons = std::make_unique<CRecordingSymbol>("resource");
        g_player = m_player.get();
        m_savedCountry = g_countries[1];
        m_country.SetID(CVQID(kIdTypeCountry, 1));
        g_countries[1] = &m_country;
        // Drawing is switched on for provinces 1 to 3, the ones the tests use. Without it nothing
        // would be drawn for them, as a test below checks.
        for (int id = 1; id < 4; ++id) m_map[id].drawEnabled = 1;
        g_drawnSymbols.clear();
    }
    void TearDown() override {
        g_mapSymbols = m_savedSymbols;
        g_player = m_savedPlayer;
        g_countries[1] = m_savedCountry;
        g_mapMode = 0;
        g_mapModeFlags = 0;
        g_mapModeCountry = 0;
        g_drawnSymbols.clear();
    }
    // Reduces the log to names in drawing order, so that one comparison checks which symbols were
    // drawn, how often and in what sequence.
    static std::vector<std::string> DrawnNames() {
        std::vector<std::string> names;
        for (const SDrawnSymbol& symbol : g_drawnSymbols) names.push_back(symbol.name);
        return names;
    }

    CProvinceFixture m_map{4};
    CVQCountry m_country;
    CVQCountry* m_savedCountry = nullptr;
    SMapSymbolSprites m_savedSymbols;
    std::vector<std::unique_ptr<CRecordingSymbol>> m_sprites;
    std::unique_ptr<CVQPlayer> m_player;
    CVQPlayer* m_savedPlayer = nullptr;
};

using Names = std::vector<std::string>;

// Draws one province twice, hidden and then seen. Beach, coastal fort and anti-air appear both
// times and differ in fog alone, while rocket, nuke and radar need the province to be seen. The
// land fort is built too but is expected in neither list under these flags.
TEST_F(ProvinceOverlayTest, AHiddenProvinceDrawsOnlyItsFixedSymbolsFogged) {
    CProvince& p = m_map[1];
    p.beach = 1;
    p.AddBuilding(2, 3.0f);  // coastal fort
    p.AddBuilding(3, 5.0f);  // land fort
    p.AddBuilding(kBuildingTypeAntiAir, 2.0f);
    p.AddBuilding(kBuildingTypeRadar, 1.0f);
    p.AddBuilding(9, 1.0f);   // reactor
    p.AddBuilding(10, 1.0f);  // rocket site
    g_mapModeFlags = 0x1;

    // Hidden first: three symbols, each shaded.
    p.visible = 0;
    DrawProvinceOverlay(p, nullptr);
    EXPECT_EQ(DrawnNames(), (Names{"beach", "coastal fort", "anti-air"}));
    for (const SDrawnSymbol& symbol : g_drawnSymbols) EXPECT_TRUE(symbol.fogged) << symbol.name;

    g_drawnSymbols.clear();
    p.visible = 1;
    DrawProvinceOverlay(p, nullptr);
    EXPECT_EQ(DrawnNames(), (Names{"beach", "coastal fort", "rocket", "nuke", "anti-air", "radar"}));
    for (const SDrawnSymbol& symbol : g_drawnSymbols) EXPECT_FALSE(symbol.fogged) << symbol.name;
}

// Either condition is enough to suppress the drawing. The beach would otherwise show, so it serves
// as the probe, and the log is checked once after both draws because neither may add to it.
TEST_F(ProvinceOverlayTest, NothingShowsForAProvinceThatIsNotDrawn) {
    CProvince& p = m_map[1];
    p.beach = 1;
    p.drawEnabled = 0;
    DrawProvinceOverlay(p, nullptr);
    p.drawEnabled = 1;
    p.unenterable = 1;
    DrawProvinceOverlay(p, nullptr);
    EXPECT_TRUE(g_drawnSymbols.empty());
}

TEST_F(ProvinceOverlayTest, TheBeachFrameFollowsTheTerrain) {
    struct Case {
        int terrain, frame;
    };
    // The terrain adds an offset to the province's own beach frame, here 3. Clear and hills add 0,
    // forest, marsh and jungle add 16 to give 19, and mountain adds 32 to give 35.
    const Case cases[] = {{kTerrainClear, 3},   {kTerrainForest, 19},   {kTerrainMarsh, 19},
                          {kTerrainJungle, 19}, {kTerrainMountain, 35}, {kTerrainHills, 3}};
    CProvince& p = m_map[1];
    p.beach = 1;
    p.beachFrame = 3;
    p.beachPosition = CPoint(120, 340);
    for (const Case& c : cases) {
        g_drawnSymbols.clear();
        p.terrain = c.terrain;
        DrawProvinceOverlay(p, nullptr);
        // An ASSERT, since the lines below index entry 0 and would read past an empty log.
        ASSERT_EQ(g_drawnSymbols.size(), 1u);
        EXPECT_EQ(g_drawnSymbols[0].frame, c.frame) << c.terrain;
        EXPECT_EQ(g_drawnSymbols[0].at, CPoint(120, 340));
    }
}

// Province 1 is the capital of country 1 and also has 5 points, yet just the city symbol is
// expected. Province 2 has the same controller but is no capital, so its points can show.
TEST_F(ProvinceOverlayTest, TheCapitalShowsOverItsPoints) {
    m_map.SetOwner(1, 1);
    m_map.SetController(1, 1);
    m_map.SetController(2, 1);
    m_country.capital = 1;
    m_map[1].points = 5;
    m_map[1].cityPosition = CPoint(50, 60);
    m_map[2].cityPosition = CPoint(70, 80);
    struct Case {
        int id, mode, points;
        Names drawn;
    };
    // For province 2 the mode and the number both matter: in mode 10 the symbol shows for 5 and 3
    // points but not for 2, and in mode 1 it is absent even for 5. The capital's city shows in
    // both modes tried.
    const Case cases[] = {
        {1, 10, 5, {"city"}},   {1, 0, 5, {"city"}}, {2, 10, 5, {"points"}},
        {2, 10, 3, {"points"}}, {2, 10, 2, {}},      {2, 1, 5, {}},
    };
    for (const Case& c : cases) {
        g_drawnSymbols.clear();
        g_mapMode = c.mode;
        // Applies to province 2 alone; province 1 keeps the 5 points set above, as its rows in the
        // table also say.
        if (c.id == 2) m_map[2].points = c.points;
        DrawProvinceOverlay(m_map[c.id], nullptr);
        EXPECT_EQ(DrawnNames(), c.drawn) << c.id << " in mode " << c.mode;
        if (!g_drawnSymbols.empty()) {
            EXPECT_EQ(g_drawnSymbols[0].at, m_map[c.id].cityPosition);
        }
    }
}

// The frame is a sum: a naval base adds 2 and a fleet that counts as seen adds 1. Base and fleet
// in a seen province give 3; hide the province and the fleet's 1 drops out, leaving 2.
TEST_F(ProvinceOverlayTest, ThePortFrameShowsTheBaseAndASeenFleet) {
    CProvince& p = m_map[1];
    m_map.SetPort(1, 3);
    ASSERT_TRUE(p.port);
    p.portPosition = CPoint(11, 22);
    CVQNavalUnit fleet(1);
    // With a local player the fleet could count as seen on other grounds than the province's
    // visibility. TearDown restores the pointer.
    g_player = nullptr;  // no local player to have seen the fleet
    struct Case {
        bool navalBase, fleetInPort, visible;
        int frame;
    };
    // A fleet that nobody has seen counts only while the province itself is seen.
    const Case cases[] = {{false, false, true, 0},
                          {true, false, true, 2},
                          {false, true, true, 1},
                          {true, true, true, 3},
                          {true, true, false, 2}};
    for (const Case& c : cases) {
        g_drawnSymbols.clear();
        p.hasNavalBase = c.navalBase ? 1 : 0;
        p.visible = c.visible ? 1 : 0;
        if (c.fleetInPort) p.port->AddFleet(&fleet);
        DrawProvinceOverlay(p, nullptr);
        // Taken out before the assertions, because a failing ASSERT leaves the function at once
        // and the fleet is a local object. It also gives the next case an empty port.
        if (c.fleetInPort) p.port->RemoveFleet(&fleet);
        ASSERT_EQ(DrawnNames(), Names{"harbour"});
        EXPECT_EQ(g_drawnSymbols[0].frame, c.frame);
        EXPECT_EQ(g_drawnSymbols[0].at, CPoint(11, 22));
    }
}

TEST_F(ProvinceOverlayTest, FlagsPickTheNationalMarkResourcesAndBuildings) {
    CProvince& p = m_map[2];
    p.visible = 1;
    m_country.nationalprovinces = {2};
    // The national mark belongs to the country chosen here, whose list holds province 2.
    g_mapModeCountry = 1;
    p.SetResourceOutput(0, 2.0f);
    p.SetResourceOutput(1, 3.0f);
    p.SetResourceOutput(2, 4.0f);
    p.SetResourceOutput(3, 1.0f);
    p.AddBuilding(kBuildingTypeAirBase, 2.0f);
    // Four different anchor points, so that the position of a symbol tells which anchor it was
    // placed on.
    p.symbolPosition = CPoint(100, 200);
    p.cityPosition = CPoint(10, 20);
    p.unitPosition = CPoint(30, 40);
    p.centrePosition = CPoint(300, 400);

    // Everything needed for the symbols is in place by now, so an empty log shows that the flags
    // alone hold them back.
    g_mapModeFlags = 0;
    DrawProvinceOverlay(p, nullptr);
    EXPECT_TRUE(g_drawnSymbols.empty());

    // In this test 0x1000 goes with the national mark, 0x800 with the resource icons and 0x1 with
    // the airfield.
    g_mapModeFlags = 0x1000 | 0x800 | 0x1;
    DrawProvinceOverlay(p, nullptr);
    ASSERT_EQ(DrawnNames(), (Names{"national", "resource", "resource", "resource", "resource", "airfield"}));
    EXPECT_EQ(g_drawnSymbols[0].at, CPoint(100, 200));
    // The icons in drawing order: the first at the city position, the second at the unit position,
    // the third 16 below the symbol position, the fourth right on it. The frames run 0, 1, 5, 2,
    // so a frame number is not the drawing index.
    const CPoint resourceAt[] = {{10, 20}, {30, 40}, {100, 216}, {100, 200}};
    const int resourceFrame[] = {0, 1, 5, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_drawnSymbols[static_cast<size_t>(1 + i)].at, resourceAt[i]) << i;
        EXPECT_EQ(g_drawnSymbols[static_cast<size_t>(1 + i)].frame, resourceFrame[i]) << i;
    }
    EXPECT_EQ(g_drawnSymbols[5].at, CPoint(300, 400));
    // Frame 0 because no air unit is based here; a later test covers frame 1.
    EXPECT_EQ(g_drawnSymbols[5].frame, 0);

    // Industry that yields something adds frame 6 at the centre, after the raw resources.
    p.AddBuilding(kBuildingTypeIndustry, 2.0f);
    p.effectivity = 1.0f;
    // Industry yields nothing without an owner and a controller, so both are set. The ASSERT_GT
    // below confirms the precondition before the drawing is judged.
    p.SetOwner(&m_country);
    p.SetController(&m_country);
    ASSERT_GT(p.GetIndustryOutput(), 0.0f);
    g_drawnSymbols.clear();
    g_mapModeFlags = 0x800;
    DrawProvinceOverlay(p, nullptr);
    // Four raw resources plus the industry icon, which comes last at index 4. The air base is
    // still there but needs 0x1, which is off now.
    ASSERT_EQ(g_drawnSymbols.size(), 5u);
    EXPECT_EQ(g_drawnSymbols[4].at, CPoint(300, 400));
    EXPECT_EQ(g_drawnSymbols[4].frame, 6);
    // m_country is declared after m_map and is therefore destroyed first, so the province lets go
    // of it here.
    p.SetOwner(nullptr);
    p.SetController(nullptr);
}

TEST_F(ProvinceOverlayTest, TheAirfieldShowsAnAirUnitAtHomeOnlyWhereSeen) {
    CProvince& p = m_map[1];
    p.AddBuilding(kBuildingTypeAirBase, 2.0f);
    // GetBuilding gives a const reference, but the test has to edit the list of based units. The
    // reference form of dynamic_cast throws if the slot holds another kind of building, so a wrong
    // type can't go unnoticed.
    auto& base = dynamic_cast<CAirBase&>(const_cast<CBuilding&>(p.GetBuilding(kBuildingTypeAirBase)));
    g_mapModeFlags = 0x1;
    CVQAirUnit wing(1);
    wing.SetID(CVQID(4712, 901));
    struct Case {
        const char* what;
        bool visible, standsThere, based, moving;
        int frame;
    };
    // Frame 1 needs four things at once: the province is seen, and the wing stands in it, is based
    // there and isn't moving. The first row meets them all and each later row breaks exactly one.
    const Case cases[] = {
        {"based wing at home", true, true, true, false, 1},
        {"province not seen", false, true, true, false, 0},
        {"wing based elsewhere", true, true, false, false, 0},
        {"wing on its way out", true, true, true, true, 0},
        {"no wing in the province", true, false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_drawnSymbols.clear();
        p.visible = c.visible ? 1 : 0;
        base.basedUnits.RemoveAll();
        // The base lists its units by id, not by pointer.
        if (c.based) base.basedUnits.AddTail(wing.GetID());
        // Province 2 stands for anywhere else.
        wing.SetLocation(c.standsThere ? 1 : 2);
        // Empties the path left by a previous case; without this a moving wing would stay on the
        // move in the cases that follow.
        wing.CancelAllMovement();
        if (c.moving) wing.m_path.push_back(3);
        DrawProvinceOverlay(p, nullptr);
        ASSERT_EQ(DrawnNames(), Names{"airfield"});
        EXPECT_EQ(g_drawnSymbols[0].frame, c.frame);
    }
    base.basedUnits.RemoveAll();
}

TEST_F(ProvinceOverlayTest, TheWeatherModeShowsRainSnowStormAndBlizzardOverSeenProvinces) {
    // The two flag sets differ in several bits: this one has 0x80000, 0x20000 and 0x2, which the
    // political one lacks, and lacks 0x40000, which the other has. The test shows that the sets
    // behave differently, not which bit decides.
    constexpr uint32_t kWeatherModeFlags = 0xA41FF;
    constexpr uint32_t kPoliticalModeFlags = 0x441FD;
    CProvince& p = m_map[2];
    p.centrePosition = CPoint(310, 420);
    struct Case {
        uint32_t flags;
        int weather;
        bool visible;
        Names drawn;
    };
    // Four kinds of weather have a symbol of their own; clear, frozen and muddy have none. The
    // last two rows take the storm, which does draw, and remove first the visibility and then the
    // weather flags.
    const Case cases[] = {
        {kWeatherModeFlags, kWeatherRaining, true, {"rain"}},
        {kWeatherModeFlags, kWeatherSnowing, true, {"snow"}},
        {kWeatherModeFlags, kWeatherStorm, true, {"storm"}},
        {kWeatherModeFlags, kWeatherBlizzard, true, {"blizzard"}},
        {kWeatherModeFlags, kWeatherClear, true, {}},
        {kWeatherModeFlags, kWeatherFrozen, true, {}},
        {kWeatherModeFlags, kWeatherMuddy, true, {}},
        {kWeatherModeFlags, kWeatherStorm, false, {}},
        {kPoliticalModeFlags, kWeatherStorm, true, {}},
    };
    for (const Case& c : cases) {
        g_drawnSymbols.clear();
        g_mapModeFlags = c.flags;
        p.weather = c.weather;
        p.visible = c.visible ? 1 : 0;
        // Through the province's own drawing, as the map draws it.
        p.Draw(4);
        EXPECT_EQ(DrawnNames(), c.drawn) << c.weather << (c.visible ? " seen" : " unseen") << " flags " << c.flags;
        // Cases expecting no symbol end here, since the checks below read entry 0.
        if (g_drawnSymbols.empty()) continue;
        EXPECT_EQ(g_drawnSymbols[0].at, CPoint(310, 420));
        EXPECT_FALSE(g_drawnSymbols[0].fogged);
        // A range instead of a number, because the frame differs between provinces; the next test
        // looks at that.
        EXPECT_GE(g_drawnSymbols[0].frame, 0);
        EXPECT_LT(g_drawnSymbols[0].frame, 19);
    }
    p.weather = kWeatherClear;
}

// Each of the three provinces is drawn twice in a row, so the log holds pairs: entries 0 and 1
// belong to province 1, 2 and 3 to province 2, 4 and 5 to province 3. Equal frames within a pair
// show that redrawing doesn't shift the picture. Different frames between pairs show that
// neighbours don't look alike.
TEST_F(ProvinceOverlayTest, NeighboursUnderOneRainShowDifferentFramesThatStayPut) {
    g_mapModeFlags = 0xA41FF;
    std::vector<int> frames;
    for (int id = 1; id < 4; ++id) {
        m_map[id].weather = kWeatherRaining;
        m_map[id].visible = 1;
        m_map[id].Draw(4);
        m_map[id].Draw(4);
        m_map[id].weather = kWeatherClear;
    }
    // Guards the loop below, which reads entry i + 1.
    ASSERT_EQ(g_drawnSymbols.size(), 6u);
    for (size_t i = 0; i < 6; i += 2) {
        // i steps by 2, so i / 2 + 1 turns the pair's start back into the province id: 4 / 2 + 1 =
        // 3.
        EXPECT_EQ(g_drawnSymbols[i].frame, g_drawnSymbols[i + 1].frame) << "province " << i / 2 + 1;
        frames.push_back(g_drawnSymbols[i].frame);
    }
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
}

// The anti-air symbol is drawn in all four cases, even when the province isn't seen, so a missing
// marker can't be blamed on the overlay not running. Where both appear, the marker comes second.
TEST_F(ProvinceOverlayTest, ConstructionsShowWhereSeenInTheirModesAfterTheBuildings) {
    CProvince& p = m_map[1];
    p.AddBuilding(kBuildingTypeAntiAir, 1.0f);
    auto* order = new CRecordingConstruction;  // the province's list owns it
    // The marker shows when the map mode flags share a bit with the order's own: 0x3 contains 0x2,
    // while 0x1 does not.
    order->flags = 0x2;
    order->x = 40;
    order->y = 50;
    p.constructions.AddTail(order);
    struct Case {
        const char* what;
        bool visible;
        int mode;
        uint32_t flags;
        Names drawn;
    };
    // The first row meets every condition; the others change the visibility, the mode or the
    // flags, one at a time.
    const Case cases[] = {
        {"seen, its flag shown", true, 1, 0x3, {"anti-air", "construction"}},
        {"not seen", false, 1, 0x3, {"anti-air"}},
        {"the political mode", true, 0, 0x3, {"anti-air"}},
        {"its flag not shown", true, 1, 0x1, {"anti-air"}},
    };
    for (const Case& c : cases) {
        g_drawnSymbols.clear();
        p.visible = c.visible ? 1 : 0;
        g_mapMode = c.mode;
        g_mapModeFlags = c.flags;
        DrawProvinceOverlay(p, nullptr);
        EXPECT_EQ(DrawnNames(), c.drawn) << c.what;
    }
}

// The sample world's resource icons load with the player: eight frames, one per resource.
TEST(PlayerResourceIconsTest, ThePlayerLoadsTheSampleWorldsResourceIcons) {
    // Works on a copy of the picture in a temporary folder tree, so the test can delete it further
    // down without touching the sample data.
    CWorkFolder folder;
    std::filesystem::create_directories(folder.GetRoot() / "gfx" / "interface");
    std::filesystem::copy_file(std::filesystem::path(VQ_DATA_DIR) / "gfx" / "interface" / "resource.bmp",
                               folder.GetRoot() / "gfx" / "interface" / "resource.bmp");
    // File lookups are cached, so the cache is dropped after each change to the folder. Otherwise
    // a lookup could still answer from before the file was copied or removed.
    InvalidateDataPathCache();
    CVQPlayer player(7);
    ASSERT_NE(player.GetResourceIcons(), nullptr);
    EXPECT_EQ(player.GetResourceIcons()->GetFrameCount(), 8);
    EXPECT_EQ(player.GetResourceIcons()->GetFrameWidth(), 10);
    // Without the picture the player has no icons and the provinces draw none.
    std::filesystem::remove(folder.GetRoot() / "gfx" / "interface" / "resource.bmp");
    InvalidateDataPathCache();
    // A second player is needed because the icons are loaded on construction; the first one keeps
    // those it already has.
    CVQPlayer bare(8);
    EXPECT_EQ(bare.GetResourceIcons(), nullptr);
}

}  // namespace
