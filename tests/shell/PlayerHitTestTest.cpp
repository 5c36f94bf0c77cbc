/*
 * Checks how the player turns a screen point into a hit code with a hovered unit or province, and
 * what a left release then does with that hit. A small world replaces the map tables: a function
 * answers which province lies under a map point, and solid sprites at fixed map points stand for
 * counters, harbour, flag and air base. The first fixture covers the hit tests and some window,
 * map view and river name queries. The second builds on it and follows releases through to the
 * selection, the open window and the selected province. Both save globals they change and put them
 * back, and tests that add local units must take them out of the lists and provinces themselves.
 */
#include "core/Keywords.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/draw/SpriteWorld.h"
#include "engine/draw/UnitSprite.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "engine/Input.h"
#include "military/Unit.h"
#include "military/UnitCounterSprites.h"
#include "platform/DataPath.h"
#include "shell/CheatSwitches.h"
#include "shell/Console.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/MapTables.h"
#include "world/Port.h"
#include "world/ProvinceOverlay.h"

#include "ListedUnits.h"
#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The province under a map point in a world without map tables: one province left of a split
// and another from it on.
int g_hitLeftProvince = 1;
int g_hitRightProvince = 1;
// At INT_MAX practically no x reaches the split, so the whole world is the left province.
int g_hitSplitX = INT_MAX;
// Installed as the player's m_provinceAtMapPoint, so it has to keep that signature. It ignores y,
// which makes the split a vertical line: with the split at 502, x 501 gives the left province and
// 502 the right one.
int HitTestWorldProvinceAt(int x, int) { return x >= g_hitSplitX ? g_hitRightProvince : g_hitLeftProvince; }

// Also removes the split. These globals outlive a test and the river test leaves its split behind,
// so a test that depends on the province under a point calls this first.
void SetHitWorldProvince(int id) {
    g_hitLeftProvince = g_hitRightProvince = id;
    g_hitSplitX = INT_MAX;
}

// Every sprite of these tests takes the counter strip's picture and frames, so that sprites placed
// at one map point share one box.
constexpr const char* kHitPicture = "gfx\\map\\qav_counter_strip.bmp";
// PlaceSolid also takes this count as the sign that a sprite already has the picture.
constexpr int kHitFrames = 31;

// A sprite answers for its whole box at the map point.
void PlaceSolid(CSpriteWorld& sprite, int x, int y) {
    // Skips loading when the frame count already matches, so placing a sprite again just moves it.
    // A sprite with 31 frames of another picture would keep that picture.
    if (sprite.GetFrameCount() != kHitFrames) {
        sprite.LoadImageFile(kHitPicture, false);
        sprite.SetFrameCount(kHitFrames);
    }
    sprite.SetSolid(true);
    sprite.SetPosition(x, y);
}

// Gives a screen point, whereas PlaceSolid takes a map point, so the sprite has to be placed
// before this is asked. One pixel in from the corner avoids the edge, and the size checks make
// sure that this pixel still lies inside the box.
CPoint InsideOf(CSpriteWorld& sprite) {
    int left, top, width, height;
    sprite.GetScreenBox(left, top, width, height);
    EXPECT_GT(width, 3);
    EXPECT_GT(height, 1);
    return CPoint(left + 1, top + 1);
}

// The player of country 1 and a foreign country 2 on six provinces: 1 the player's land, 2 the
// foreign land, 3 sea, 4 the player's land with a port into 3, 5 land without owner that the
// player controls, with an air base.
class PlayerHitTest : public ::testing::Test {
protected:
    // Globals are saved before they are changed. Settings and interface exist before the player is
    // built, and the player is in the country table before provinces and units refer to country 1.
    PlayerHitTest() : m_map(8), m_army(1), m_fleet(1), m_air(1), m_foreignArmy(2) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        m_savedZoom = g_mapZoom;
        m_savedFlags = g_mapModeFlags;
        m_savedAirfield = g_mapSymbols.airfield;
        g_mapZoom = 0;
        // With 1 the units can be hit; the first test sets 0 to hide them.
        g_mapModeFlags = 1;
        g_settings = &m_settings;
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_player = std::make_unique<CVQPlayer>(1);
        // Replaces the lookup before any hit test runs, as this world has no map tables to read a
        // province from.
        m_player->m_provinceAtMapPoint = HitTestWorldProvinceAt;
        m_foreign.SetID(CVQID(kIdTypeCountry, 2));
        m_savedCountries[0] = g_countries[1];
        m_savedCountries[1] = g_countries[2];
        g_countries[1] = m_player.get();
        g_countries[2] = &m_foreign;
        m_map.SetRow(3, {kTerrainSea, 3, {}});
        m_map.Link(3, 4);
        m_map.SetPort(4, 3);
        for (int id : {1, 4}) m_map[id].owner = m_player.get();
        m_map[2].owner = &m_foreign;
        m_map[5].controller = m_player.get();
        // Covers provinces 1 to 6; tests that need an unseen province clear its flag themselves.
        for (int id = 1; id < 7; ++id) m_map[id].visible = 1;
        m_army.SetLocation(1);
        m_fleet.SetLocation(4);
        m_air.SetLocation(5);
        m_air.SetBase(5);
        m_foreignArmy.SetLocation(2);
        // The list in braces needs one common element type, hence the casts from the three unit
        // classes to their base.
        for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_army), static_cast<CVQUnit*>(&m_fleet),
                              static_cast<CVQUnit*>(&m_air)})
            m_player->GetUnitList().AddTail(unit);
        m_foreign.GetUnitList().AddTail(&m_foreignArmy);
        // Counters stand 200 map units apart, so a point in one misses the others. The harbour and
        // the air base's centre share the x of their units but lie 200 lower, so symbol and unit
        // can be hit separately.
        PlaceSolid(*m_army.GetCounterSprites().strip, 1000, 400);
        PlaceSolid(*m_fleet.GetCounterSprites().strip, 1200, 400);
        PlaceSolid(*m_air.GetCounterSprites().strip, 1400, 400);
        PlaceSolid(*m_foreignArmy.GetCounterSprites().strip, 1600, 400);
        PlaceSolid(m_map[4].port->GetSprite(), 1200, 600);
        PlaceSolid(m_airfield, 0, 0);  // each province places the symbol at its centre
        g_mapSymbols.airfield = &m_airfield;
        m_map[5].centrePosition = CPoint(1400, 600);
        auto base = MakeBuilding(kBuildingTypeAirBase);
        base->size = 1.0f;  // built, bombed down to nothing: still a base to click
        base->currentSize = 0.0f;
        m_map[5].SetBuilding(std::move(base));
        m_settings.SetRecordInt(kSettingsCounters, 1);
    }
    // Lists and selection hold addresses of fixture members, so they are emptied first. The units
    // then leave their provinces while the map still exists, and owner and controller are cleared
    // before the player they point at is destroyed.
    ~PlayerHitTest() override {
        m_player->GetSelection().RemoveAll();
        m_player->GetUnitList().RemoveAll();
        m_foreign.GetUnitList().RemoveAll();
        for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_army), static_cast<CVQUnit*>(&m_fleet),
                              static_cast<CVQUnit*>(&m_air), static_cast<CVQUnit*>(&m_foreignArmy)})
            unit->SetLocation(0);
        for (int id = 1; id < 7; ++id) m_map[id].owner = m_map[id].controller = nullptr;
        // Must come before m_player.reset(), or the country table would hold a pointer to a
        // destroyed player.
        g_countries[1] = m_savedCountries[0];
        g_countries[2] = m_savedCountries[1];
        g_mapSymbols.airfield = m_savedAirfield;
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        g_settings = nullptr;
        g_console = nullptr;
        g_mapZoom = m_savedZoom;
        g_mapModeFlags = m_savedFlags;
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }

    // Takes a screen point, such as InsideOf returns. Besides the code, the hit test leaves its
    // result in the hovered unit and province, which the tests read afterwards.
    int Hit(const CPoint& at) { return m_player->HitTestMap(at.x, at.y); }

    CProvinceFixture m_map;
    CSettings m_settings;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
    CVQCountry m_foreign;
    // Entry 0 keeps country 1 and entry 1 keeps country 2, one below their index in g_countries.
    CVQCountry* m_savedCountries[2] = {};
    CVQLandUnit m_army;
    CVQNavalUnit m_fleet;
    CVQAirUnit m_air;
    CVQLandUnit m_foreignArmy;
    CSpriteWorld m_airfield;
    CSpriteWorld* m_savedAirfield = nullptr;
    int m_savedZoom = 0;
    uint32_t m_savedFlags = 0;
};

TEST_F(PlayerHitTest, UnitsHiddenLeaveOnlyTheProvince) {
    SetHitWorldProvince(1);
    const CPoint counter = InsideOf(*m_army.GetCounterSprites().strip);
    EXPECT_EQ(Hit(counter), CVQPlayer::kHitOwnUnit);
    EXPECT_EQ(m_player->GetHoveredUnit(), &m_army);
    g_mapModeFlags = 0;
    // Cleared by hand, so the null check below shows that the second hit names no unit, whatever
    // the first one left.
    m_player->m_hoveredUnit = nullptr;
    EXPECT_EQ(Hit(counter), CVQPlayer::kHitOwnLand);
    EXPECT_EQ(m_player->m_hoveredProvince, 1);
    EXPECT_EQ(m_player->GetHoveredUnit(), nullptr);
}

TEST_F(PlayerHitTest, ForeignUnitsCountOnlyInVisibleProvinces) {
    SetHitWorldProvince(2);
    const CPoint counter = InsideOf(*m_foreignArmy.GetCounterSprites().strip);
    EXPECT_EQ(Hit(counter), CVQPlayer::kHitOtherUnit);
    EXPECT_EQ(m_player->GetHoveredUnit(), &m_foreignArmy);
    // The counter stays where it was; with the province unseen, the same point falls through to
    // the land beneath it.
    m_map[2].visible = 0;
    EXPECT_EQ(Hit(counter), CVQPlayer::kHitForeignLand);
    // With full control every unit is the player's to pick.
    CConsole console;
    g_console = &console;
    g_cheatFullControl = 1;
    m_map[2].visible = 1;
    // The army belongs to country 2, so even under full control its code stays that of another's
    // unit and does not become kHitOwnUnit.
    EXPECT_EQ(Hit(counter), CVQPlayer::kHitOtherUnit) << "full control widens only the player's own tests";
    g_cheatFullControl = 0;
}

// The counters setting decides which spot stands for a fleet in port: switched on, its counter;
// switched off, the harbour. The other spot then falls through to province 4, the player's own
// land.
TEST_F(PlayerHitTest, FleetInPortIsFoundByItsCounterOrByTheHarbour) {
    SetHitWorldProvince(4);
    const CPoint counter = InsideOf(*m_fleet.GetCounterSprites().strip);
    const CPoint harbour = InsideOf(m_map[4].port->GetSprite());
    struct Case {
        int counters;
        CPoint at;
        int hit;
    };
    const Case cases[] = {
        {1, counter, CVQPlayer::kHitOwnUnit},
        {1, harbour, CVQPlayer::kHitOwnLand},
        {0, harbour, CVQPlayer::kHitOwnUnit},
        {0, counter, CVQPlayer::kHitOwnLand},
    };
    for (const Case& c : cases) {
        m_settings.SetRecordInt(kSettingsCounters, c.counters);
        // Hitting rows and missing rows alternate, so a unit left hovered by one row must not
        // reach the next one's check.
        m_player->m_hoveredUnit = nullptr;
        EXPECT_EQ(Hit(c.at), c.hit) << c.counters << " at " << c.at.x;
        EXPECT_EQ(m_player->GetHoveredUnit(), c.hit == CVQPlayer::kHitOwnUnit ? &m_fleet : nullptr);
    }
}

TEST_F(PlayerHitTest, IdleAirUnitIsReachedThroughItsAirBase) {
    SetHitWorldProvince(5);
    const CPoint counter = InsideOf(*m_air.GetCounterSprites().strip);
    // Moved up from y 600 to 400, so a single point lies on both the counter and the base symbol,
    // and the code tells which of them answered.
    m_map[5].centrePosition = CPoint(1400, 400);  // the base symbol under the counter
    EXPECT_EQ(Hit(counter), CVQPlayer::kHitAirBase);
    // Province 5 has no owner, so without access to the base the code is free land. The air unit,
    // still at its base, is not hit directly either.
    m_map[5].controller = &m_foreign;  // no access: the plain province
    EXPECT_EQ(Hit(counter), CVQPlayer::kHitFreeLand);
    m_map[5].controller = m_player.get();
    // The unit stays in province 5 but is now based in 4, so it no longer counts as idle at home
    // and its counter answers.
    m_air.m_base = 4;  // away from its base: hit directly
    EXPECT_EQ(Hit(counter), CVQPlayer::kHitOwnUnit);
    EXPECT_EQ(m_player->GetHoveredUnit(), &m_air);
}

TEST_F(PlayerHitTest, SeaPointOnAHarbourHitsThePortProvince) {
    SetHitWorldProvince(3);
    const CPoint harbour = InsideOf(m_map[4].port->GetSprite());
    m_settings.SetRecordInt(kSettingsCounters, 1);  // the fleet is then no harbour hit
    EXPECT_EQ(Hit(harbour), CVQPlayer::kHitHarbour);
    // The world function says sea province 3, yet the hovered province is 4, the one that owns the
    // harbour.
    EXPECT_EQ(m_player->m_hoveredProvince, 4);
    // An empty, unseen port still answers from the sea.
    m_fleet.SetLocation(0);
    m_map[4].visible = 0;
    // Asks the province test directly, leaving the unit tests out.
    EXPECT_EQ(m_player->HitTestProvince(harbour.x, harbour.y), CVQPlayer::kHitHarbour);
    // 300 pixels to the side is clear of the harbour's box, so the same sea gives its plain code
    // and its own number again.
    EXPECT_EQ(m_player->HitTestProvince(harbour.x + 300, harbour.y), CVQPlayer::kHitSea);
    EXPECT_EQ(m_player->m_hoveredProvince, 3);
}

// The owner decides the land code: 1 belongs to the player, 2 to the foreign country, 6 to nobody.
// Provinces 0 and 7 hit nothing, although the hovered province still takes their number.
TEST_F(PlayerHitTest, ProvinceCodesByOwnerAndOffTheMap) {
    struct Case {
        int province;
        int hit;
    };
    const Case cases[] = {{1, CVQPlayer::kHitOwnLand}, {2, CVQPlayer::kHitForeignLand}, {6, CVQPlayer::kHitFreeLand},
                          {3, CVQPlayer::kHitSea},     {0, CVQPlayer::kHitNothing},     {7, CVQPlayer::kHitNothing}};
    for (const Case& c : cases) {
        SetHitWorldProvince(c.province);
        EXPECT_EQ(m_player->HitTestProvince(5, 5), c.hit) << c.province;
        EXPECT_EQ(m_player->m_hoveredProvince, c.province);
    }
}

TEST_F(PlayerHitTest, FlagsComeFirstAndACarriedArmysFlagIsNeverTheOwnCode) {
    SetHitWorldProvince(1);
    auto& flag = m_army.GetCounterSprites().flag;
    flag = std::make_unique<CSpriteWorld>();
    // Flag and counter cover the same spot, so the answer depends on which is tested first.
    PlaceSolid(*flag, 1000, 400);  // over the army's own counter
    const CPoint at = InsideOf(*flag);
    EXPECT_EQ(Hit(at), CVQPlayer::kHitOwnFlag);
    // The army's own location stays 1 while its carrier lies in province 4. Its flag then gives
    // the code for another's flag, but the hovered unit is still the army.
    m_army.m_carrier = &m_fleet;  // aboard the fleet lying in the visible port
    EXPECT_EQ(Hit(at), CVQPlayer::kHitOtherFlag);
    EXPECT_EQ(m_player->GetHoveredUnit(), &m_army);
    m_army.m_carrier = nullptr;
    // The carrier is cleared first, so the only thing that changes against the first hit is the
    // hidden flag, and the counter below answers.
    flag->SetHidden(true);
    EXPECT_EQ(Hit(at), CVQPlayer::kHitOwnUnit) << "a hidden flag is not there";
}

// The points sit on both sides of each border: the side column takes x below 256 with y below 680,
// the top bar y below 68 across the screen. So (255, 679) is interface, while (256, 679) and (255,
// 680) are map.
TEST_F(PlayerHitTest, InterfaceIsTheSideColumnTheTopBarOrACoveredMap) {
    struct Case {
        int x, y;
        bool over;
    };
    const Case cases[] = {{255, 679, true},  {256, 679, false}, {255, 680, false}, {900, 67, true},
                          {900, 68, false},  {0, 0, true},      {1023, 767, false}};
    for (const Case& c : cases) EXPECT_EQ(m_player->IsOverInterface(c.x, c.y), c.over) << c.x << "," << c.y;
    // Point (900, 500) lies outside column and bar; it counts as interface because the production
    // window covers the map.
    m_player->m_activeWindowNumber = CVQPlayer::kProductionWindow;
    EXPECT_TRUE(m_player->IsOverInterface(900, 500));
}

// SelectUnit adds to the selection, so the steps go through one unit, two units and none, which
// give windows 5, 6 and 0. The window changes when ShowSelectionWindow is called, so each step
// calls it again.
TEST_F(PlayerHitTest, SelectionWindowFollowsTheNumberOfUnits) {
    EXPECT_EQ(m_player->m_activeWindowNumber, 0);
    m_player->SelectUnit(&m_army);
    m_player->ShowSelectionWindow();
    EXPECT_EQ(m_player->m_activeWindowNumber, 5);
    m_player->SelectUnit(&m_fleet);
    m_player->ShowSelectionWindow();
    EXPECT_EQ(m_player->m_activeWindowNumber, 6);
    m_player->GetSelection().Clear();
    m_player->ShowSelectionWindow();
    EXPECT_EQ(m_player->m_activeWindowNumber, 0);
}

TEST_F(PlayerHitTest, SavedMapViewsComeBackLastFirst) {
    // The fixture puts back the map flags but not the mode or its country, so this test keeps
    // those two itself.
    const int savedMode = g_mapMode;
    const int savedCountry = g_mapModeCountry;
    g_mapMode = 0;
    g_mapModeFlags = 0x11;
    m_player->RestorePreviousMapView();
    EXPECT_EQ(g_mapMode, 0) << "nothing saved: nothing changes";
    EXPECT_EQ(g_mapModeFlags, 0x11u);
    // An entry holds mode, flags and country in that order. The second one pushed, {2, 0x5, 1},
    // comes back first; after the other the list must be empty.
    m_player->m_savedMapViews.push_back({1, 0x3, 2});
    m_player->m_savedMapViews.push_back({2, 0x5, 1});
    m_player->RestorePreviousMapView();
    EXPECT_EQ(g_mapMode, 2);
    EXPECT_EQ(g_mapModeFlags, 0x5u);
    EXPECT_EQ(g_mapModeCountry, 1);
    m_player->RestorePreviousMapView();
    EXPECT_EQ(g_mapMode, 1);
    EXPECT_EQ(g_mapModeFlags, 0x3u);
    EXPECT_EQ(g_mapModeCountry, 2);
    EXPECT_TRUE(m_player->m_savedMapViews.empty());
    g_mapMode = savedMode;
    g_mapModeCountry = savedCountry;
}

TEST_F(PlayerHitTest, RiverNamesOnlyForRiverCrossingsBetweenLandProvinces) {
    std::vector<RiverInfo> savedRivers;
    // The river list is global, so its live entries are copied here and added again at the end;
    // nodes marked as removed are left out.
    for (auto* node = g_riverList.GetHeadNode(); node; node = node->next)
        if (!node->removed) savedRivers.push_back(node->value);
    CPoint map;
    // The name is asked for by screen point, but the split is compared with map coordinates, so
    // the test needs the same point in map terms.
    ScreenToMap(map, 500, 300);
    const std::string longName(300, 'r');
    struct Case {
        const char* what;
        int left, right, kind;
        RiverInfo river;
        std::string name;
    };
    // The rows differ from the first in one respect: the order in the river's entry, the kind of
    // crossing, a sea province on one side, or the length of the name. A name of 300 characters
    // comes back with 255.
    const Case cases[] = {
        {"a named river", 1, 2, kAdjacencyRiver, {1, 2, "Wide Water"}, "Wide Water"},
        {"listed the other way round", 1, 2, kAdjacencyRiver, {2, 1, "Wide Water"}, "Wide Water"},
        {"a crossing that is no river", 1, 2, kAdjacencyPlain, {1, 2, "Wide Water"}, ""},
        {"from the sea", 3, 4, kAdjacencyRiver, {3, 4, "Wide Water"}, ""},
        {"a long name is cut", 1, 2, kAdjacencyRiver, {1, 2, longName}, longName.substr(0, 255)},
    };
    for (const Case& c : cases) {
        // A world of its own for each row, so the link made for one row does not carry over into
        // the next.
        CProvinceFixture world(8);
        world.SetRow(3, {kTerrainSea, 3, {}});
        world.Link(c.left, c.right, c.kind);
        g_riverList.RemoveAll();
        g_riverList.AddTail(c.river);
        g_hitLeftProvince = c.left;
        g_hitRightProvince = c.right;
        // The point at map.x lies left of the split and the probe at map.x + 3 right of it, so the
        // two provinces differ and a crossing can be found.
        g_hitSplitX = map.x + 2;  // the probe 3 pixels right lies across
        EXPECT_EQ(m_player->GetRiverNameAt(500, 300), c.name) << c.what;
        // Now map.x and map.x + 3 both lie left of the split. Even the rows with a valid river
        // must give an empty name.
        g_hitSplitX = map.x + 10;  // nothing across within the probe
        EXPECT_EQ(m_player->GetRiverNameAt(500, 300), "") << c.what;
    }
    g_riverList.RemoveAll();
    for (const RiverInfo& river : savedRivers) g_riverList.AddTail(river);
}

// The left release on the map, with the province selection and map mode put back afterwards.
class PlayerClickTest : public PlayerHitTest {
protected:
    // The initialiser list saves selection, mode and country before the body sets the mode to 0.
    // The buffer created here belongs to this fixture.
    PlayerClickTest() : m_savedSelected(g_selectedProvince), m_savedMode(g_mapMode), m_savedCountry(g_mapModeCountry) {
        m_savedBuffer = g_backBuffer;
        g_backBuffer = new CImage(1024, 768, 32);
        g_mapMode = 0;
    }
    // Runs ahead of the base destructor, so g_backBuffer is already the earlier one when the
    // player and the interface are torn down.
    ~PlayerClickTest() override {
        delete g_backBuffer;
        g_backBuffer = m_savedBuffer;
        g_selectedProvince = m_savedSelected;
        g_mapMode = m_savedMode;
        g_mapModeCountry = m_savedCountry;
        g_shiftDown = 0;
    }

    // A clean slate: nothing selected, window 0, the province selection as given.
    void Reset(int selectedProvince) {
        // The province selection is set last because opening windows can change it: the unit
        // windows clear it.
        m_player->GetSelection().Clear();
        m_player->ShowWindow(0);
        g_selectedProvince = selectedProvince;
    }

    // The screen point province p's units stand at.
    CPoint PlaceUnitsOf(int province, const CPoint& screen) {
        // Unit positions are stored in map coordinates, so the screen point is converted for the
        // province and handed back unchanged for the test to build boxes around.
        CPoint map;
        ScreenToMap(map, screen.x, screen.y);
        m_map[province].unitPosition = map;
        return screen;
    }

    int m_savedSelected;
    int m_savedMode;
    int m_savedCountry;
    CImage* m_savedBuffer = nullptr;
};

// A release first finds what lies under the point, and the answer tells whether it used up the
// event: the own army consumes it, while harbour, air base and land act on the click and still
// return kEventNotHandled.
TEST_F(PlayerClickTest, ALeftClickPicksByWhatLiesUnderThePoint) {
    const CPoint army = InsideOf(*m_army.GetCounterSprites().strip);
    const CPoint foreign = InsideOf(*m_foreignArmy.GetCounterSprites().strip);
    const CPoint harbour = InsideOf(m_map[4].port->GetSprite());
    // Moves the shared symbol to province 5's centre, where the hit test will look for it, so
    // InsideOf gives the right screen point.
    m_airfield.SetPosition(m_map[5].centrePosition.x, m_map[5].centrePosition.y);
    const CPoint airBase = InsideOf(m_airfield);
    // Clear of the side column, the top bar and the placed sprites, so the province alone answers.
    const CPoint nothing(600, 650);
    struct Case {
        const char* what;
        int province;  // under every point
        CPoint at;
        int selectedBefore;
        int answer;
        int window;
        std::vector<CVQUnit*> selection;
        int selectedAfter;
    };
    const Case kCases[] = {
        // The unit windows clear the map's province selection themselves (-1: not looked at).
        {"own army", 1, army, 2, kEventConsumed, 5, {&m_army}, -1},
        {"foreign army: its province", 2, foreign, 1, kEventNotHandled, 4, {}, 2},
        {"own land already selected", 1, nothing, 1, kEventNotHandled, 0, {}, 1},
        {"own land", 1, nothing, 2, kEventNotHandled, 4, {}, 1},
        // The province window passes a province without owner on to window 1.
        {"land without owner", 6, nothing, 2, kEventNotHandled, 1, {}, 6},
        {"sea", 3, nothing, 2, kEventNotHandled, 1, {}, 3},
        {"own harbour seen from the sea", 3, harbour, 2, kEventNotHandled, 5, {&m_fleet}, -1},
        {"own air base", 5, airBase, 2, kEventNotHandled, 5, {&m_air}, -1},
    };
    for (const Case& c : kCases) {
        Reset(c.selectedBefore);
        // Needed for each row: where no sprite is hit, the code comes from the province, and a
        // foreign unit's visibility depends on its province too.
        SetHitWorldProvince(c.province);
        EXPECT_EQ(m_player->ReleaseOnMap(c.at.x, c.at.y, false), c.answer) << c.what;
        EXPECT_EQ(m_player->m_activeWindowNumber, c.window) << c.what;
        EXPECT_EQ(ListedUnits(m_player->GetSelection()), c.selection) << c.what;
        // The rows with a unit window carry -1 and skip this check, as that window has cleared the
        // selection.
        if (c.selectedAfter >= 0) {
            EXPECT_EQ(g_selectedProvince, c.selectedAfter) << c.what;
        }
    }
    // A foreign army this country commands is picked like its own.
    Reset(1);
    SetHitWorldProvince(2);
    // The army still belongs to country 2; making country 1 its controller is enough for it to be
    // picked as a unit and the release to be consumed.
    m_foreignArmy.m_controller = 1;
    EXPECT_EQ(m_player->ReleaseOnMap(foreign.x, foreign.y, false), kEventConsumed);
    EXPECT_EQ(ListedUnits(m_player->GetSelection()), std::vector<CVQUnit*>{&m_foreignArmy});
    m_foreignArmy.m_controller = CVQUnit::kNoController;
    // Over the interface nothing is picked, but the release is used up.
    Reset(1);
    // Point (100, 100) lies in the side column, which ends at x 256.
    EXPECT_EQ(m_player->ReleaseOnMap(100, 100, false), kEventConsumed);
    EXPECT_TRUE(m_player->GetSelection().IsEmpty());
}

TEST_F(PlayerClickTest, AClickOnTheSelectedStackSendsNothingAndLeavesTheUnitsAsTheyWere) {
    CVQLandUnit second(1);
    second.SetLocation(1);
    m_player->GetUnitList().AddTail(&second);
    // Both counters share one box, so a point inside the first army's counter is inside the
    // second's as well.
    PlaceSolid(*second.GetCounterSprites().strip, 1000, 400);  // drawn over the first
    SetHitWorldProvince(1);
    const CPoint at = InsideOf(*m_army.GetCounterSprites().strip);
    Reset(1);
    m_player->SelectUnit(&m_army);
    // Given a value of its own, so a click that changed the army's home would show up below.
    m_army.m_home = 1;
    // Emptied before the click, so that any event found afterwards comes from the click itself.
    g_scheduler.RemoveAll();
    EXPECT_EQ(m_player->ReleaseOnMap(at.x, at.y, false), kEventConsumed);
    // The other army of the stack comes up; the first keeps its place, home and mission.
    EXPECT_EQ(ListedUnits(m_player->GetSelection()), std::vector<CVQUnit*>{&second});
    EXPECT_EQ(m_army.GetLocation(), 1);
    EXPECT_EQ(m_army.m_home, 1);
    // The second army's mission has not been touched by the test and serves as the measure for an
    // unchanged one.
    EXPECT_EQ(m_army.GetMission().m_type, second.GetMission().m_type);
    // Nothing runs later here nor reaches another machine.
    EXPECT_TRUE(g_scheduler.IsIdle());
    EXPECT_TRUE(g_scheduler.GetOutgoing().IsEmpty());
    // With Shift the clicked unit joins, and a second Shift click takes it out again.
    m_player->GetSelection().Clear();
    // Starts from the first army alone: the first Shift click makes it two units, the second
    // brings it back to the first army.
    m_player->SelectUnit(&m_army);
    const CPoint top = at;  // the hit goes to whichever army the list finds first
    m_player->ReleaseOnMap(top.x, top.y, true);
    m_player->ReleaseOnMap(top.x, top.y, true);
    EXPECT_EQ(ListedUnits(m_player->GetSelection()), std::vector<CVQUnit*>{&m_army});
    // The second army is local to this test and dies before the fixture's destructor runs, so
    // selection, unit list and province must let go of it here.
    m_player->GetSelection().RemoveAll();
    m_player->GetUnitList().Remove(&second);
    second.SetLocation(0);
}

// Clicks on one stack step through the units the player may select, from the last one
// backwards and round again, and leave the stack's order as it was: that order is shared by
// every machine and must not change on the clicking one alone.
TEST_F(PlayerClickTest, ClicksOnAStackStepThroughItAndLeaveItsOrderAlone) {
    // Locals, so the end of the test has to take them out of every list. The foreign army gets a
    // location only and is in no country's unit list.
    CVQLandUnit secondArmy(1), thirdArmy(1), strangerArmy(2);
    CVQNavalUnit secondFleet(1), thirdFleet(1);
    CVQAirUnit secondWing(1), thirdWing(1);
    for (CVQUnit* unit : {static_cast<CVQUnit*>(&secondArmy), static_cast<CVQUnit*>(&strangerArmy),
                          static_cast<CVQUnit*>(&thirdArmy)})
        unit->SetLocation(1);  // the foreign army stands between the player's second and third
    for (CVQNavalUnit* fleet : {&secondFleet, &thirdFleet}) fleet->SetLocation(4);
    for (CVQAirUnit* wing : {&secondWing, &thirdWing}) {
        // Location and base are both 5, which makes the wings idle at home like m_air, so they are
        // reached through the base symbol.
        wing->SetLocation(5);
        wing->SetBase(5);
    }
    for (CVQUnit* unit : {static_cast<CVQUnit*>(&secondArmy), static_cast<CVQUnit*>(&thirdArmy),
                          static_cast<CVQUnit*>(&secondFleet), static_cast<CVQUnit*>(&thirdFleet),
                          static_cast<CVQUnit*>(&secondWing), static_cast<CVQUnit*>(&thirdWing)})
        m_player->GetUnitList().AddTail(unit);
    m_airfield.SetPosition(m_map[5].centrePosition.x, m_map[5].centrePosition.y);
    const CPoint airBase = InsideOf(m_airfield);
    struct Case {
        const char* what;
        // A reference to the live stack and not a copy, so the order can be compared before and
        // after the clicks.
        CVQUnitList& stack;
        std::function<void()> click;
        std::vector<CVQUnit*> picked;  // by one click after another, from an empty selection
    };
    // The armies stand as first, second, foreign, third. From an empty selection the clicks give
    // third, second, first and then third again; the foreign army is passed over. The clicked unit
    // is the same throughout, so the step depends on what is selected.
    const Case kCases[] = {
        {"armies of a province", m_map[1].GetUnitList(), [&] { m_player->ClickUnit(&m_army, false); },
         {&thirdArmy, &secondArmy, &m_army, &thirdArmy, &secondArmy}},
        {"fleets of a port", m_map[4].port->GetFleets(), [&] { m_player->ClickUnit(&m_fleet, false); },
         {&thirdFleet, &secondFleet, &m_fleet, &thirdFleet}},
        // The base gives its first wing to a click without one unit selected.
        {"wings of an air base", m_map[5].GetUnitList(),
         [&] {
             // The wings go through a whole release on the base symbol and not through ClickUnit.
             // That path begins with the first wing, m_air, then steps backwards and wraps round
             // to the third.
             SetHitWorldProvince(5);
             m_player->ReleaseOnMap(airBase.x, airBase.y, false);
         },
         {&m_air, &thirdWing, &secondWing, &m_air, &thirdWing}},
    };
    for (const Case& c : kCases) {
        Reset(2);
        // A copy taken before the first click; after the row's last click the stack must still
        // match it.
        const std::vector<CVQUnit*> order = ListedUnits(c.stack);
        for (size_t i = 0; i < c.picked.size(); ++i) {
            c.click();
            EXPECT_EQ(ListedUnits(m_player->GetSelection()), std::vector<CVQUnit*>{c.picked[i]}) << c.what << " " << i;
        }
        EXPECT_EQ(ListedUnits(c.stack), order) << c.what;
    }
    // A unit selected elsewhere hands over to the last of the clicked stack.
    Reset(2);
    // The fleet is not in the clicked stack, so stepping starts at that stack's end: the third
    // army is picked although the click names m_army.
    m_player->SelectUnit(&m_fleet);
    m_player->ClickUnit(&m_army, false);
    EXPECT_EQ(ListedUnits(m_player->GetSelection()), std::vector<CVQUnit*>{&thirdArmy});
    m_player->GetSelection().RemoveAll();
    for (CVQUnit* unit : {static_cast<CVQUnit*>(&secondArmy), static_cast<CVQUnit*>(&thirdArmy),
                          static_cast<CVQUnit*>(&secondFleet), static_cast<CVQUnit*>(&thirdFleet),
                          static_cast<CVQUnit*>(&secondWing), static_cast<CVQUnit*>(&thirdWing)})
        m_player->GetUnitList().Remove(unit);
    // The foreign army is in this list but not in the one above, since it had a province to leave
    // but no unit list.
    for (CVQUnit* unit : {static_cast<CVQUnit*>(&secondArmy), static_cast<CVQUnit*>(&thirdArmy),
                          static_cast<CVQUnit*>(&strangerArmy), static_cast<CVQUnit*>(&secondFleet),
                          static_cast<CVQUnit*>(&thirdFleet), static_cast<CVQUnit*>(&secondWing),
                          static_cast<CVQUnit*>(&thirdWing)})
        unit->SetLocation(0);
}

TEST_F(PlayerClickTest, TheCountryMapModeTakesTheCountryWhoseLandWasClicked) {
    SetHitWorldProvince(2);
    g_mapMode = 3;
    // The point holds no unit or symbol, so the release reaches province 2 itself and takes its
    // owner as the map mode's country.
    m_player->ReleaseOnMap(600, 650, false);
    EXPECT_EQ(g_mapModeCountry, 2);
    EXPECT_EQ(m_player->m_selectedCountry, &m_foreign);
    // Any other mode looks at the player's own country again.
    g_mapMode = 0;
    m_player->ReleaseOnMap(600, 650, false);
    EXPECT_EQ(g_mapModeCountry, 1);
}

TEST_F(PlayerClickTest, DragBoxTakesOwnUnitsInsideEitherWayRoundAndShiftAdds) {
    CVQLandUnit second(1);
    // Placed in province 6, away from m_army, so the box can take one of the player's armies and
    // leave the other outside.
    second.SetLocation(6);
    m_player->GetUnitList().AddTail(&second);
    // Parks the units of provinces 1 to 6 outside the boxes first; the lines below then move 1, 6
    // and 2. The box goes by these positions, while the counter sprites stay where the fixture
    // placed them.
    for (int id = 1; id < 7; ++id) PlaceUnitsOf(id, CPoint(900, 700));  // outside every box below
    const CPoint first = PlaceUnitsOf(1, CPoint(500, 300));
    PlaceUnitsOf(6, CPoint(700, 500));
    PlaceUnitsOf(2, CPoint(510, 310));  // the foreign army inside the box is never taken
    struct Case {
        const char* what;
        CPoint from, to;
        bool shift;
        std::vector<CVQUnit*> before;
        std::vector<CVQUnit*> after;
        int window;
    };
    // The box spans 460 to 540 across and 260 to 340 down. It holds the player's army at (500,
    // 300) and the foreign one at (510, 310), but not the second army at (700, 500).
    const CPoint topLeft(first.x - 40, first.y - 40);
    const CPoint bottomRight(first.x + 40, first.y + 40);
    const CPoint topRight(bottomRight.x, topLeft.y);
    const CPoint bottomLeft(topLeft.x, bottomRight.y);
    // Without Shift the fleet selected before is dropped. With Shift the second army, outside the
    // box, stays first and m_army is added behind it, so two units open window 6.
    const Case kCases[] = {
        {"top left to bottom right", topLeft, bottomRight, false, {&m_fleet}, {&m_army}, 5},
        {"bottom right to top left", bottomRight, topLeft, false, {&m_fleet}, {&m_army}, 5},
        {"top right to bottom left", topRight, bottomLeft, false, {}, {&m_army}, 5},
        {"Shift adds to an army", bottomLeft, topRight, true, {&second}, {&second, &m_army}, 6},
        {"an empty box empties the selection", CPoint(300, 600), CPoint(380, 660), false, {&m_army}, {}, 0},
    };
    for (const Case& c : kCases) {
        Reset(1);
        for (CVQUnit* unit : c.before) m_player->SelectUnit(unit);
        // Sets the drag up by hand: start point, armed flag and current mouse position together
        // make the box active.
        m_player->m_dragStart = c.from;
        m_player->m_dragArmed = 1;
        g_mousePos = c.to;
        // Asserted and not just expected, because without an active box the release would be
        // handled as a plain click and the row would test something else.
        ASSERT_TRUE(m_player->IsDragBoxActive()) << c.what;
        EXPECT_EQ(m_player->ReleaseOnMap(c.to.x, c.to.y, c.shift), kEventConsumed) << c.what;
        EXPECT_EQ(ListedUnits(m_player->GetSelection()), c.after) << c.what;
        EXPECT_EQ(m_player->m_activeWindowNumber, c.window) << c.what;
        EXPECT_FALSE(m_player->IsDragBoxActive()) << c.what;
    }
    // The fixture does not restore the mouse position, so it is reset here. After that the local
    // army is taken out of selection, list and province before it goes out of scope.
    g_mousePos = CPoint();
    m_player->GetSelection().RemoveAll();
    m_player->GetUnitList().Remove(&second);
    second.SetLocation(0);
}

TEST_F(PlayerClickTest, TheReleaseAfterAReportPickIsSwallowed) {
    m_player->m_swallowNextRelease = 1;
    // The event is sent twice unchanged, so the different results come from the flag alone.
    CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, 600, 650);
    SetHitWorldProvince(1);
    // Province 2 is selected while the release lies over province 1, so a release that gets
    // through is seen as a change from 2 to 1.
    Reset(2);
    EXPECT_EQ(m_player->HandleInput(&release), kEventNotHandled);
    EXPECT_EQ(g_selectedProvince, 2) << "the swallowed release selects nothing";
    EXPECT_EQ(m_player->m_swallowNextRelease, 0);
    // The flag covers one release: it is 0 by now, so the same event goes through and selects the
    // province.
    m_player->HandleInput(&release);
    EXPECT_EQ(g_selectedProvince, 1);
}

}  // namespace
