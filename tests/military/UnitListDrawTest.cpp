// The stack of one map position: where the strength strips and status bars go, which units get
// them, the top counter, the bar and carried-army hit tests of a stack and of the selection, the
// flags over the counters, and the bars and count label on the back buffer.
#include "UnitTestSupport.h"

#include "../core/WorkFolder.h"
#include "core/Keywords.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/SpriteWorld.h"
#include "engine/draw/UnitSprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/StatusBar.h"
#include "military/UnitCounterSprites.h"
#include "military/UnitList.h"
#include "platform/DataPath.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/Province.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Checks where a stack of units puts its strength strips, status bars and flags, and which unit
// answers for it, by building small stacks in the sample world and reading the results back from
// the sprites. Nothing has a place until the stack is laid out or drawn, so a test calls
// LayoutCounters(), DrawStackFlat(), DrawCounters() or a province's Draw() before it reads a
// position. Some tests fill the fixture's own list through Stack(). Those that go through a
// province or the selection use the list the province keeps. The pixel tests build on the same
// fixture and look at a real back buffer instead. Globals such as the zoom, the settings pointer
// and the map mode flags are put back afterwards.
class UnitListDrawTest : public CUnitWorldTest {
protected:
    void SetUp() override {
        CUnitWorldTest::SetUp();
        // Both flags decide what a stack shows: FindTopCounter() skips units in a province that is
        // not visible, and the selection marks no bars where drawEnabled is 0. The tests start
        // with both on and switch one off to see its effect.
        for (int id = 1; id < kProvinces; ++id) {
            Province(id).visible = 1;
            Province(id).drawEnabled = 1;
        }
        m_savedZoom = g_mapZoom;
        // The count label is expected only at zoom 0, so each test starts there whatever zoom was
        // set before.
        g_mapZoom = 0;
        // Counter pictures come from sprite definitions, which these tests do not read.
        if (!g_unitSpriteDefs) {
            g_unitSpriteDefs = std::make_unique<CUnitSpriteDefs>();
            // Remembered so that TearDown() frees the definitions only if this fixture or its test
            // made them, and leaves alone a set that was already there.
            m_madeDefinitions = true;
        }
    }
    void TearDown() override {
        // The lists hold plain pointers, so they are emptied while the units still exist, before
        // the base class takes the world down.
        m_stack.RemoveAll();
        m_selection.RemoveAll();
        CUnitWorldTest::TearDown();
        if (m_madeDefinitions) FreeUnitSpriteDefinitions();
        g_mapZoom = m_savedZoom;
    }

    // Refills the one shared list in the order given. The order matters: the last unit is the
    // tail, which is normally the top counter. The reference returned is to m_stack itself, so a
    // later call changes what an earlier reference shows.
    CVQUnitList& Stack(const std::vector<CVQUnit*>& units) {
        m_stack.RemoveAll();
        for (CVQUnit* unit : units) m_stack.AddTail(unit);
        return m_stack;
    }
    // Makes units of the first country with one division each, of type 13 for air, 21 for naval
    // and 0 for land. The vector only borrows the units, and its order is the order in which they
    // were made.
    std::vector<CVQUnit*> Units(int count, int kind, int province = 1) {
        std::vector<CVQUnit*> units;
        for (int i = 0; i < count; ++i) {
            CVQUnit& unit = AddUnit(kind, kFirst, province);
            AddDivision(unit, kind == kUnitAir ? 13 : (kind == kUnitNaval ? 21 : 0));
            // Air units away from their base are laid out like the others.
            unit.m_base = 0;
            units.push_back(&unit);
        }
        return units;
    }
    static CPoint StripAt(CVQUnit& unit) { return unit.GetCounterSprites().strip->GetPosition(); }
    // Expected positions are written relative to this point, so they hold wherever the sample map
    // places the province.
    static CPoint CounterAt(const CVQUnit& unit) {
        int x, y;
        unit.GetCounterPosition(x, y);
        return CPoint(x, y);
    }
    static CPoint Shifted(const CPoint& point, int by) { return CPoint(point.x + by, point.y + by); }
    // The screen point inside a status bar, two pixels in from its top-left corner.
    static CPoint InsideBar(const CVQUnit& unit) {
        // GetStatusBar() cannot be called on a const unit, hence the cast; the bar is only read.
        // Its position is in map coordinates while the hit tests take screen points, so it is
        // converted first.
        CVQUnit& bar = const_cast<CVQUnit&>(unit);
        CPoint screen;
        MapToScreen(CPoint(bar.GetStatusBar().GetX(), bar.GetStatusBar().GetY()), screen);
        return CPoint(screen.x + 2, screen.y + 2);
    }

    CVQUnitList m_stack;
    CVQSelectedUnitList m_selection;
    int m_savedZoom = 0;
    bool m_madeDefinitions = false;
};

TEST_F(UnitListDrawTest, StripsAlternateAroundTheCounterAndRiseByLayer) {
    struct Case {
        int kind;
        bool raised, barsOnly;
        int dx0, lift;  // the first strip's x shift (before the raised shift) and the rise
    };
    // The lift is 38 with counters and 32 with bars only. Air adds 30. Raising adds 25 for a land
    // stack but nothing for air: the raised wing with bars only stays at 32 + 30 = 62.
    const Case cases[] = {
        {kUnitLand, false, false, 0, 38},
        {kUnitLand, false, true, 0, 32},
        {kUnitLand, true, false, 0, 38 + 25},
        {kUnitAir, false, false, 0, 38 + 30},
        {kUnitAir, true, true, 0, 32 + 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " raised " << c.raised << " bars " << c.barsOnly);
        // Each case adds three more units to province 1, but Stack() holds only the new ones, so
        // units from earlier cases do not shift the count that sets the alternation.
        std::vector<CVQUnit*> units = Units(3, c.kind);
        Stack(units).LayoutCounters(c.kind, c.raised, c.barsOnly);
        // Counted down from 3: odd 3 -> 6 - 6, even 2 -> 6 + 6, odd 1 -> 6.
        const int dx[] = {0, 12, 6};
        for (size_t i = 0; i < units.size(); ++i) {
            const CPoint counter = CounterAt(*units[i]);
            const CPoint strip = StripAt(*units[i]);
            // Raising also moves the strip 15 to the left, for both kinds. In the raised land case
            // the second army's strip is expected at x + 12 - 15 = x - 3 and y - 63.
            EXPECT_EQ(strip.x, counter.x + dx[i] - (c.raised ? 15 : 0)) << "unit " << i;
            EXPECT_EQ(strip.y, counter.y - c.lift) << "unit " << i;
        }
    }
}

TEST_F(UnitListDrawTest, OnlyTheLastNineOneRetreatingUnitAndAirAwayFromBaseGetStrips) {
    std::vector<CVQUnit*> armies = Units(11, kUnitLand);
    armies[4]->m_retreating = true;
    armies[6]->m_retreating = true;
    Stack(armies).LayoutCounters(kUnitLand, false, false);
    for (size_t i = 0; i < armies.size(); ++i) {
        // Of eleven armies the last nine are numbers 2 to 10. Army 4 is the first retreating one
        // and keeps its strip, army 6 is the second and gets none. Army 6 still uses up one of the
        // nine places, so army 1 does not move in and eight armies are laid out.
        const bool laidOut = i >= 2 && i != 6;
        EXPECT_EQ(armies[i]->HasCounterSprites(), laidOut) << "army " << i;
    }

    std::vector<CVQUnit*> wings = Units(3, kUnitAir, 2);
    wings[0]->m_base = 2;  // at its base, idle
    wings[1]->m_base = 2;
    // Wing 1 differs from wing 0 only by this flag, so the strip it gets can come from nothing
    // else. Wing 2 keeps the base 0 that Units() gave it and counts as away.
    wings[1]->m_selected = true;
    Stack(wings).LayoutCounters(kUnitAir, false, false);
    EXPECT_FALSE(wings[0]->HasCounterSprites()) << "an idle wing at its base has no strip";
    EXPECT_TRUE(wings[1]->HasCounterSprites()) << "unless it is selected";
    EXPECT_TRUE(wings[2]->HasCounterSprites());
    EXPECT_TRUE(m_stack.HoldsSelectedUnit());
}

TEST_F(UnitListDrawTest, TheTopCounterIsTheLastVisibleUnitOrASelectedOne) {
    std::vector<CVQUnit*> armies = Units(3, kUnitLand);
    CVQUnitList& stack = Stack(armies);
    EXPECT_EQ(stack.FindTopCounter(kUnitLand), armies[2]);
    EXPECT_EQ(stack.FindTopCounter(kUnitNaval), nullptr) << "no fleet in the stack";
    // Army 0 is the head of the list, the last choice by order alone, so selection has to outrank
    // position for it to come out on top.
    armies[0]->m_selected = true;
    EXPECT_EQ(stack.FindTopCounter(kUnitLand), armies[0]);
    // Army 0 is still selected here, which shows that visibility is decided before selection: an
    // unseen stack has no top counter at all.
    Province(1).visible = 0;
    EXPECT_EQ(stack.FindTopCounter(kUnitLand), nullptr) << "nothing the player does not see";
}

TEST_F(UnitListDrawTest, BarsStackUnderTheCounterFleetsLowerOrRaisedInPort) {
    std::vector<CVQUnit*> armies = Units(3, kUnitLand);
    Stack(armies).DrawStackFlat(kUnitLand, false, true);
    const CPoint counter = CounterAt(*armies[2]);
    for (size_t i = 0; i < armies.size(); ++i) {
        EXPECT_EQ(armies[i]->GetStatusBar().GetX(), counter.x) << "army " << i;
        // Bars are eight pixels apart and follow the list order, not the counters. The head of the
        // list has the first bar at y + 8 and the tail, whose counter is on top, has the lowest at
        // y + 24.
        EXPECT_EQ(armies[i]->GetStatusBar().GetY(), counter.y + 8 + static_cast<int>(i) * 8) << "army " << i;
    }

    struct Case {
        bool port;
        int drop;
    };
    // At sea the two bars are expected at y + 18 and y + 26, in a port at y + 5 and y + 13. The
    // sea case runs first and turns province 4 into sea, the same province that is then passed to
    // SetPort().
    for (const Case& c : {Case{false, 8 + 10}, Case{true, 8 - 3}}) {
        SCOPED_TRACE(c.port ? "in a port" : "at sea");
        const int province = c.port ? 3 : 4;
        if (c.port)
            m_map->SetPort(province, 4);
        else
            Province(province).SetTerrain(kTerrainSea);
        std::vector<CVQUnit*> fleets = Units(2, kUnitNaval, province);
        Stack(fleets).DrawStackFlat(kUnitNaval, false, true);
        const CPoint top = CounterAt(*fleets[1]);
        EXPECT_EQ(fleets[0]->GetStatusBar().GetY(), top.y + c.drop);
        EXPECT_EQ(fleets[1]->GetStatusBar().GetY(), top.y + c.drop + 8);
    }
}

TEST_F(UnitListDrawTest, BarHitTestsFindTheUnitThroughTheStackAndTheSelection) {
    std::vector<CVQUnit*> armies = Units(3, kUnitLand);
    // Drawn through the province's own list and not through Stack(), because the selection's hit
    // test below looks for bars in that list.
    Province(1).GetUnitList().DrawStackFlat(kUnitLand, false, true);
    const CVQUnitList& province = Province(1).GetUnitList();
    for (CVQUnit* army : armies) {
        const CPoint point = InsideBar(*army);
        EXPECT_EQ(province.HitTestStatusBar(point.x, point.y), army);
    }
    const CPoint above = InsideBar(*armies[0]);
    // InsideBar() is two pixels below the bar's top edge, so ten pixels up is eight above the
    // first bar, and nothing may answer there.
    EXPECT_EQ(province.HitTestStatusBar(above.x, above.y - 10), nullptr);

    // The selection asks the province's list, so any bar of the stack answers.
    m_selection.AddTail(armies[0]);
    const CPoint third = InsideBar(*armies[2]);
    EXPECT_EQ(m_selection.HitTestStatusBar(third.x, third.y), armies[2]);
    // The bars still lie where they were drawn, but with no unit selected there is no province
    // left to ask, so the same point now finds nothing.
    m_selection.RemoveAll();
    EXPECT_EQ(m_selection.HitTestStatusBar(third.x, third.y), nullptr);
}

TEST_F(UnitListDrawTest, StaggeredCountersStepUpAndLeftAirLayersOneStepFurther) {
    CSettings settings;
    settings.SetRecordInt(kSettingsCounters, 1);
    CSettings* saved = g_settings;
    // The settings object is local to the test, so the global pointer is put back right after the
    // draw and never outlives it.
    g_settings = &settings;
    std::vector<CVQUnit*> armies = Units(3, kUnitLand);
    std::vector<CVQUnit*> wings = Units(2, kUnitAir);
    std::vector<CVQUnit*> all = armies;
    all.insert(all.end(), wings.begin(), wings.end());
    Stack(all).DrawCounters(0, true);
    g_settings = saved;
    for (size_t i = 0; i < armies.size(); ++i) {
        const int step = 4 * static_cast<int>(i);
        EXPECT_EQ(StripAt(*armies[i]), Shifted(CounterAt(*armies[i]), -step)) << "army " << i;
    }
    for (size_t i = 0; i < wings.size(); ++i) {
        // The wings start their own count instead of carrying on from the three armies. Wing 0 is
        // expected 4 up and left and wing 1 at 8, while army 0 sits exactly on its counter and
        // army 2 at 8.
        const int step = 4 * static_cast<int>(i + 1);
        EXPECT_EQ(StripAt(*wings[i]), Shifted(CounterAt(*wings[i]), -step)) << "wing " << i;
    }
}

// Notes where it is drawn instead of drawing.
class CRecordingMarker : public CSpriteWorld {
public:
    // The caller moves the marker onto a bar and then draws it, so the position at the time of the
    // call tells which bar was marked, and the vector keeps the order.
    int Draw(int) override {
        drawnAt.push_back(GetPosition());
        return 0;
    }
    std::vector<CPoint> drawnAt;
};

// Passed to DrawStatusBars() as the test that picks units; a null pointer in its place lets every
// bar through.
bool IsSelectedUnit(const CVQUnit& unit) { return unit.m_selected; }

TEST_F(UnitListDrawTest, TheSelectionMarksTheBarsOfTheListsHoldingItsUnits) {
    std::vector<CVQUnit*> armies = Units(2, kUnitLand);
    Units(1, kUnitLand, 2);  // a stack elsewhere
    Province(1).GetUnitList().DrawStackFlat(kUnitLand, false, true);
    Province(2).GetUnitList().DrawStackFlat(kUnitLand, false, true);
    armies[0]->m_selected = true;
    // Only army 0 is selected, yet both bars of its province are expected below: without a test
    // function the selection decides which provinces are marked, not which units.
    m_selection.AddTail(armies[0]);

    CRecordingMarker marker;
    m_selection.DrawStatusBars(0, nullptr, &marker);
    const std::vector<CPoint> bothBars = {CPoint(armies[0]->GetStatusBar().GetX(), armies[0]->GetStatusBar().GetY()),
                                          CPoint(armies[1]->GetStatusBar().GetX(), armies[1]->GetStatusBar().GetY())};
    EXPECT_EQ(marker.drawnAt, bothBars) << "every bar of the selected unit's province, none of province 2";

    // The marker keeps adding to its vector, so it is emptied before each draw; otherwise bars
    // from the call before would be counted again.
    marker.drawnAt.clear();
    m_selection.DrawStatusBars(0, IsSelectedUnit, &marker);
    EXPECT_EQ(marker.drawnAt, std::vector<CPoint>{bothBars[0]}) << "the test picks the units";

    marker.drawnAt.clear();
    Province(1).drawEnabled = 0;
    m_selection.DrawStatusBars(0, nullptr, &marker);
    EXPECT_TRUE(marker.drawnAt.empty()) << "a province off the map shows nothing";
}

// A province draws its stack while the map mode shows units and the province is on the map:
// drawing lays out the strength strips of its counters.
TEST_F(UnitListDrawTest, AProvinceDrawsItsUnitsOnlyOnTheMapAndInAModeThatShowsThem) {
    const uint32_t savedFlags = g_mapModeFlags;
    struct Case {
        const char* name;
        uint32_t flags;
        uint8_t drawEnabled;
        uint8_t unenterable;
        bool drawn;
    };
    const Case kCases[] = {{"units shown", kMapFlagSprites, 1, 0, true},
                           {"a mode without units", 0, 1, 0, false},
                           {"off the map", kMapFlagSprites, 0, 0, false},
                           {"unenterable", kMapFlagSprites, 1, 1, false}};
    std::vector<CVQUnit*> armies = Units(2, kUnitLand);
    for (CVQUnit* army : armies) Province(1).AddUnit(army);
    const CPoint untouched(-9999, -9999);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The strips go back to a spot no layout gives them before every case. Without this, a
        // position left by the first case would look like a fresh draw in the ones that must not
        // draw.
        for (CVQUnit* army : armies) army->GetCounterSprites().strip->SetPosition(untouched.x, untouched.y);
        g_mapModeFlags = c.flags;
        Province(1).drawEnabled = c.drawEnabled;
        Province(1).unenterable = c.unenterable;
        // Draw() returns 0 whether or not it draws, so the strips' positions are the only sign of
        // what happened.
        EXPECT_EQ(Province(1).Draw(), 0);
        for (CVQUnit* army : armies) EXPECT_EQ(StripAt(*army) != untouched, c.drawn);
    }
    Province(1).drawEnabled = 1;
    Province(1).unenterable = 0;
    for (CVQUnit* army : armies) Province(1).GetUnitList().Remove(army);
    g_mapModeFlags = savedFlags;
}

TEST_F(UnitListDrawTest, ClearingTheSelectionTakesACarriedArmysCounterOffTheMap) {
    std::vector<CVQUnit*> armies = Units(2, kUnitLand);
    CVQUnit& fleet = *Units(1, kUnitNaval, 2).front();
    Stack(armies).LayoutCounters(kUnitLand, false, false);
    const CPoint ashore = StripAt(*armies[1]);
    // Set after the layout, so that the strip already has a place on the map to lose. Only this
    // side of the link is set: the fleet's m_carried does not list the army.
    armies[0]->m_carrier = &fleet;
    for (CVQUnit* army : armies) m_selection.Add(army);
    m_selection.Clear();
    EXPECT_TRUE(m_selection.IsEmpty());
    EXPECT_FALSE(armies[0]->m_selected);
    // A carried army's strip is parked at (-100, -100), while army 1, deselected by the same call,
    // keeps the place it had ashore.
    EXPECT_EQ(StripAt(*armies[0]), CPoint(-100, -100)) << "aboard";
    EXPECT_EQ(StripAt(*armies[1]), ashore);
    armies[0]->m_carrier = nullptr;
}

TEST_F(UnitListDrawTest, FlagsShowTheControllerOfEveryLocatedUnitNotRetreating) {
    std::vector<CVQUnit*> armies = Units(4, kUnitLand);
    armies[0]->m_exiled = true;
    // The owner stays the first country, so the flag expected for this army shows that the
    // controller decides, not the owner.
    armies[1]->m_controller = kSecond;
    armies[2]->m_retreating = true;
    armies[2]->m_flagPicture = "gfx\\map\\flags\\flag_retreat.bmp";
    // Location 0 means the army stands in no province. Its picture is a plain word and not a file
    // name, so any refresh would replace it visibly.
    armies[3]->SetLocation(0);
    armies[3]->m_flagPicture = "kept";
    Stack(armies).RefreshCounterFlags();
    EXPECT_FALSE(armies[0]->m_exiled);
    EXPECT_EQ(armies[0]->m_flagPicture, CVQCountry::GetFlagBitmapName(kFirst));
    EXPECT_EQ(armies[1]->m_flagPicture, CVQCountry::GetFlagBitmapName(kSecond));
    EXPECT_EQ(armies[2]->m_flagPicture, "gfx\\map\\flags\\flag_retreat.bmp");
    EXPECT_EQ(armies[3]->m_flagPicture, "kept") << "a carried unit is left alone";
}

// The sample world's pictures on a small headless back buffer.
class UnitListPixelTest : public UnitListDrawTest {
protected:
    void SetUp() override {
        UnitListDrawTest::SetUp();
        // The sample world's pictures and the player's button file, read-only.
        for (const char* folder : {"gfx", "config"}) {
            std::error_code error;
            std::filesystem::create_directory_symlink(std::filesystem::path(VQ_DATA_DIR) / folder,
                                                      m_folder.GetRoot() / folder, error);
            // A failed assertion leaves SetUp() at once and skips the test body, but TearDown()
            // still runs.
            ASSERT_FALSE(error) << error.message();
        }
        // The links change what the work folder offers, so remembered lookups are dropped before
        // the first picture or palette is asked for.
        InvalidateDataPathCache();
        g_video = new CVideo;
        ASSERT_TRUE(g_videoReady);
        ASSERT_TRUE(g_video->SetVideoMode(kWidth, kHeight, 16, 1));
        ASSERT_NE(g_backBuffer, nullptr);
        BuildBlendTables();
        // The colour table is global and BuildStatusBarColours() rewrites it from
        // g_statusBarPalette. It is therefore copied first, then the palette is set, and only then
        // is the table built.
        std::copy(std::begin(g_statusBarColours), std::end(g_statusBarColours), m_savedColours);
        g_statusBarPalette = GetPalette("statusbar.act");
        BuildStatusBarColours();
        g_viewRect = CRect(0, 0, kWidth, kHeight);
        ScrollMapTo(kWidth / 2, kHeight / 2);
    }
    void TearDown() override {
        m_stack.RemoveAll();
        m_units.clear();  // the units' pictures go before the video
        // The palette came from GetPalette(), so the global pointer is cleared before
        // DeletePaletteDB() drops the palettes.
        g_statusBarPalette = nullptr;
        std::copy(std::begin(m_savedColours), std::end(m_savedColours), g_statusBarColours);
        CloseVideo();
        delete g_video;
        g_video = nullptr;
        DeletePaletteDB();
        ClearImageCache();
        UnitListDrawTest::TearDown();
    }
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    // Tests fill the buffer with this value and take any pixel that differs from it as drawn.
    static constexpr uint32_t kBackground = 0x1234;

    CWorkFolder m_folder;
    int m_savedColours[kStatusBarColourCount] = {};
};

TEST_F(UnitListPixelTest, BarsAreDrawnOnlyForAStackWithASelectedUnit) {
    std::vector<CVQUnit*> armies = Units(2, kUnitLand);
    for (CVQUnit* army : armies) army->UpdateStatusBar();
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "none selected");
        armies[1]->m_selected = selected;
        g_backBuffer->Fill(kBackground);
        Stack(armies).DrawStackFlat(kUnitLand, false, true);
        // Without a player to select the other one, only the selected unit's bar shows.
        for (size_t i = 0; i < armies.size(); ++i) {
            const CPoint inside = InsideBar(*armies[i]);
            // Only one of the four checks expects a drawn pixel: army 1 in the second round. The
            // bars get their positions in both rounds, so a stack with nothing selected can still
            // be measured here.
            EXPECT_EQ(g_backBuffer->GetPixel(inside.x, inside.y) != kBackground, selected && i == 1) << "army " << i;
        }
    }
}

TEST_F(UnitListPixelTest, AFleetsCarriedArmyMarkerAnswersItsFirstArmy) {
    Province(2).SetTerrain(kTerrainSea);
    CVQUnit& fleet = *Units(1, kUnitNaval, 2).front();
    std::vector<CVQUnit*> armies = Units(2, kUnitLand);
    Stack({&fleet}).DrawStackFlat(kUnitNaval, false, true);
    CSpriteWorld* marker = fleet.GetStatusBar().GetCarriedArmyMarker();
    ASSERT_NE(marker, nullptr);
    int left, top, width, height;
    marker->GetScreenBox(left, top, width, height);
    // The probe at left + 1 lies inside the box only if the marker has a real size, so an empty
    // box stops the test here.
    ASSERT_GT(width, 0);
    EXPECT_EQ(m_stack.HitTestCarriedArmy(left + 1, top + 1), nullptr) << "nothing aboard";
    // Filled in after the draw without laying the stack out again: the hit test looks at what the
    // fleet carries when it is asked, and answers the first entry.
    fleet.m_carried = {armies[0], armies[1]};
    EXPECT_EQ(m_stack.HitTestCarriedArmy(left + 1, top + 1), armies[0]);
    EXPECT_EQ(m_stack.HitTestCarriedArmy(left - 2, top + 1), nullptr);
    fleet.m_carried.clear();
}

// A counter is made when it is first drawn. A unit on the move or in battle then asks for a
// direction or action the sprite files may lack; the counter shows the unit's standing picture,
// not the stand-in.
TEST_F(UnitListPixelTest, ACounterFirstDrawnOnTheMoveOrInBattleShowsTheStandingPicture) {
    BuildKeywordMap();  // the definition files are scripts
    // The fixture may have put an empty set in place, so it is freed before the real files are
    // read. The flag then makes TearDown() free the loaded set as well.
    FreeUnitSpriteDefinitions();
    LoadUnitSpriteDefinitions();
    m_madeDefinitions = true;
    Province(2).SetTerrain(kTerrainSea);
    struct Case {
        int kind, province, state, animation;
    };
    for (const Case& c : {Case{kUnitLand, 1, 1, 3}, Case{kUnitLand, 1, 2, 5}, Case{kUnitNaval, 2, 1, 6},
                          Case{kUnitAir, 1, 2, 1}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " state " << c.state << " animation " << c.animation);
        CVQUnit& unit = *Units(1, c.kind, c.province).front();
        unit.UpdateCounterSprite();
        const SCounterPicture& picture = unit.m_counterPicture;
        // The standing picture is the key with state 0 and animation 10. Row, colour and level
        // come from m_counterPicture, which is why UpdateCounterSprite() has to run first.
        const CUnitSprite* standing = FindUnitSpriteDefinition({picture.row, picture.colour, 0, 10, picture.level});
        ASSERT_NE(standing, nullptr);
        ASSERT_EQ(FindUnitSpriteDefinition({picture.row, picture.colour, c.state, c.animation, picture.level}), nullptr)
            << "the case needs a key the sprite files lack";
        // Set after UpdateCounterSprite() and before the first draw, so the counter is made while
        // the unit already asks for the key that was just found to be lacking.
        unit.m_counterState = c.state;
        unit.m_counterAnimation = c.animation;
        Stack({&unit}).DrawStackFlat(c.kind, false, false);
        ASSERT_NE(unit.GetCounterSprites().counter, nullptr);
        const CImageNode* shown = unit.GetCounterSprites().counter->GetSprite().GetImage();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetPath(), standing->GetSprite().GetImage()->GetPath());
    }
}

TEST_F(UnitListPixelTest, TheCountLabelShowsOnlyUnraisedAtTheClosestZoom) {
    LoadStartupFonts(0);
    BuildKeywordMap();  // the player reads its button file
    CVQPlayer player(kFirst);
    // The global points at a local object here, so it is cleared again before the test returns.
    g_player = &player;
    // The player opens on its political map, which works out its fog of war: the test's
    // provinces are seen again.
    for (int id = 1; id < kProvinces; ++id) Province(id).visible = 1;
    CVQUnit& army = *Units(1, kUnitLand).front();
    struct Case {
        int zoom;
        bool raised, drawn;
    };
    for (const Case& c : {Case{0, false, true}, Case{1, false, false}, Case{0, true, false}}) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " raised " << c.raised);
        g_mapZoom = c.zoom;
        g_backBuffer->Fill(kBackground);
        Stack({&army}).DrawStackFlat(kUnitLand, c.raised, false);
        CPoint screen;
        MapToScreen(CounterAt(army), screen);
        // The box under the label starts one pixel left of the text at (x + 6, y + 24).
        EXPECT_EQ(g_backBuffer->GetPixel(screen.x + 5, screen.y + 24) != kBackground, c.drawn);
        // One row above the box stays background in all three cases, which pins the top edge at y
        // + 24 when the label is drawn.
        EXPECT_EQ(g_backBuffer->GetPixel(screen.x + 5, screen.y + 23), kBackground);
    }
    g_player = nullptr;
    g_mapZoom = 0;
    UnloadStartupFonts();
}

}  // namespace
