// Movement arrows: the wrap of x differences, leg directions and tangents, the strip of 12 steps
// per leg and its zero-length steps, growth and the travelled steps of the current leg, the kind
// chosen for units and convoys, the arrow graphics and their missing palettes, and drawing.
#include "engine/draw/Arrow.h"

#include "EngineTestSupport.h"
#include "core/GameClock.h"
#include "country/Country.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Sprite.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "platform/MessageBox.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/Province.h"
#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Exercises CVQArrow2 from the geometry it builds out of map points to the pixels it leaves on the
// back buffer. A test adds points, calls Build to get the strip, then lets Update or the fixed
// setters decide how many steps are grown and how many are travelled, and Draw reads both counts.
// The fixture lines the view up with the map so that map coordinates can be read as pixel
// coordinates. Units, convoys, countries and the game clock reach the arrow through globals, which
// each test points at its own locals and TearDown clears.
class ArrowTest : public CVideoTest {
protected:
    void SetUp() override {
        StartVideo(200, 160);
        m_savedView = g_viewRect;
        // The rectangle's last column and row are inclusive, so 0..199 by 0..159 covers the whole
        // 200 x 160 back buffer.
        g_viewRect = CRect(0, 0, 199, 159);
        g_mapCentre = CPoint(199 / 2, 159 / 2);  // the view's origin at the map's (0, 0)
        g_mapZoom = 0;
    }
    void TearDown() override {
        g_viewRect = m_savedView;
        g_mapCentre = CPoint();
        // The entries point at countries that were locals of the test body and are already
        // destroyed here, so they are only cleared, not followed. The loop variable is a reference
        // to the pointer; a copy would leave the table unchanged.
        for (CVQCountry*& country : g_countries) country = nullptr;
        g_player = nullptr;
        g_global = nullptr;
        CGameClock::Stop();
        // The arrow graphics are global and outlive the test body, so they are released here,
        // before the base class takes the video down.
        FreeMapArrowGraphics();
        CVideoTest::TearDown();
    }

    // The game's present hour.
    static void SetHour(int hours) {
        // The clock is started on first use only, with a timer that ticks when a test fires it. No
        // real time passes, so the hour stays exactly where it was set.
        if (!g_gameClock) {
            auto timer = std::make_unique<CManualTimer>();
            ASSERT_TRUE(CGameClock::Start(CGameClock::kPeriodMs, std::move(timer)));
        }
        CGameDate date;
        date.SetFromHours(hours);
        g_gameClock->SetDate(date);
    }
    // Builds a date from an hour count without touching the clock, so departures and arrivals can
    // be written on the same scale as SetHour.
    static CGameDate Hours(int hours) {
        CGameDate date;
        date.SetFromHours(hours);
        return date;
    }

    CRect m_savedView;
};

TEST_F(ArrowTest, XDifferencesAreTakenTheShortWayRound) {
    struct Case {
        int dx, wrapped;
    };
    // The map is 29952 units round, so 20000 becomes 20000 - 29952 = -9952. Exactly half, 14976,
    // keeps its sign either way; one unit more flips to the other side, 14977 - 29952 = -14975.
    for (const Case& c : {Case{20000, -9952}, Case{-20000, 9952}, Case{14976, 14976}, Case{14977, -14975},
                          Case{-14976, -14976}, Case{-14977, 14975}, Case{0, 0}, Case{29951, -1}}) {
        EXPECT_EQ(WrapMapDeltaX(c.dx), c.wrapped) << c.dx;
    }
}

TEST_F(ArrowTest, LegsTakeTheDirectionOfTheirStep) {
    struct Case {
        int dx, dy, direction;
    };
    // Directions run clockwise from 0 for straight up, with y growing downwards. The last two
    // cases sit either side of the border between right and up-right, at 22.5 degrees: the slope
    // there is about 0.414, so 40/100 still counts as right and 42/100 as up-right.
    const Case cases[] = {{100, 0, 2},    {100, -100, 1}, {0, -100, 0},  {-100, -100, 7}, {-100, 0, 6},
                          {-100, 100, 5}, {0, 100, 4},    {100, 100, 3}, {100, -40, 2},   {100, -42, 1}};
    for (const Case& c : cases) EXPECT_EQ(ArrowDirection(c.dx, c.dy), c.direction) << c.dx << "," << c.dy;

    CVQArrow2 arrow;
    arrow.AddPoint(0, 0);
    arrow.AddPoint(100, 0);
    // With two points the first leg already has its direction; adding the third point below gives
    // the second leg one of its own.
    EXPECT_EQ(arrow.GetPoints()[0].direction, 2);
    arrow.AddPoint(100, -100);
    const auto& points = arrow.GetPoints();
    EXPECT_EQ(points[1].direction, 0);
    // An end point has a neighbour on one side only, so its tangent is the full difference to it:
    // (100, 0) at the start and (0, -100) at the end.
    EXPECT_FLOAT_EQ(points[0].tangentX, 100.0f);
    EXPECT_FLOAT_EQ(points[1].tangentX, 50.0f);  // half the way from the point before to the next
    EXPECT_FLOAT_EQ(points[1].tangentY, -50.0f);
    EXPECT_FLOAT_EQ(points[2].tangentX, 0.0f);
    EXPECT_FLOAT_EQ(points[2].tangentY, -100.0f);

    // A point 20000 to the right counts as 9952 to the left; across the seam the short way.
    CVQArrow2 wrapped;
    wrapped.AddPoint(0, 0);
    wrapped.AddPoint(20000, 0);
    EXPECT_EQ(wrapped.GetPoints()[0].direction, 6);
    EXPECT_FLOAT_EQ(wrapped.GetPoints()[1].tangentX, -9952.0f);
    CVQArrow2 seam;
    seam.AddPoint(29900, 50);
    seam.AddPoint(100, 50);
    EXPECT_EQ(seam.GetPoints()[0].direction, 2);
    // The raw difference is 100 - 29900 = -29800, which wraps to +152, so the leg heads right
    // although its x value drops.
    EXPECT_FLOAT_EQ(seam.GetPoints()[1].tangentX, 152.0f);
    seam.Build();
    EXPECT_GT(seam.GetSteps()[11].centre.x, 29900);  // the curve goes on past the seam
}

TEST_F(ArrowTest, TheStripHasTwelveStepsPerLeg) {
    struct Case {
        int points;
        int steps;
    };
    // Steps number twelve times the points less one, so five points give 48, while a lone point
    // has no leg and builds an empty strip.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 12}, Case{3, 24}, Case{5, 48}}) {
        CVQArrow2 arrow;
        for (int i = 0; i < c.points; ++i) arrow.AddPoint(100 * i, 0);
        arrow.Build();
        EXPECT_EQ(arrow.GetStepCount(), c.steps) << c.points;
        EXPECT_EQ(static_cast<int>(arrow.GetSteps().size()), c.steps) << c.points;
        EXPECT_EQ(arrow.GetLegCount(), std::max(c.points - 1, 0));
    }

    // A straight leg: the curve runs along it from m = 0.1 in steps of 1/12, and each step
    // starts 12 map units either side of the line.
    CVQArrow2 line;
    line.AddPoint(0, 0);
    line.AddPoint(120, 0);
    line.Build();
    const auto& steps = line.GetSteps();
    // On a leg of 120 the first centre is 0.1 x 120 = 12 and the second (0.1 + 1/12) x 120 = 22.
    // The side points belong to where a step begins, so step 1 has its sides at x = 12, the centre
    // of step 0.
    EXPECT_EQ(steps[0].centre, CPoint(12, 0));
    EXPECT_EQ(steps[0].left, CPoint(0, 12));
    EXPECT_EQ(steps[0].right, CPoint(0, -12));
    EXPECT_EQ(steps[1].centre, CPoint(22, 0));
    EXPECT_EQ(steps[1].left, CPoint(12, 12));
    EXPECT_NEAR(steps[11].centre.x, 122, 1);  // m ends just past 1
    EXPECT_EQ(steps[11].centre.y, 0);

    // The leg count of the first build is kept by later builds until Clear.
    line.AddPoint(240, 0);
    line.Build();
    EXPECT_EQ(line.GetStepCount(), 24);
    EXPECT_EQ(line.GetLegCount(), 1);
    line.Clear();
    EXPECT_EQ(line.GetLegCount(), 0);
    EXPECT_TRUE(line.GetSteps().empty());
}

TEST_F(ArrowTest, StepsOfNoLengthKeepTheSidePointsBeforeThem) {
    CVQArrow2 still;
    still.AddPoint(5, 5);
    still.AddPoint(5, 5);
    still.Build();
    // A leg between equal points still yields its twelve steps; with no direction to set the sides
    // off from, left, right and centre all stay on the point.
    ASSERT_EQ(still.GetStepCount(), 12);
    for (const SArrowStep& step : still.GetSteps()) {
        EXPECT_EQ(step.left, CPoint(5, 5));
        EXPECT_EQ(step.right, CPoint(5, 5));
        EXPECT_EQ(step.centre, CPoint(5, 5));
    }

    CVQArrow2 pause;
    pause.AddPoint(0, 0);
    pause.AddPoint(120, 0);
    // Three equal points are needed for a leg that truly stands still. The first of them has a
    // tangent of half the way from 0 to 120, which still bends the middle leg; both ends of the
    // last leg have a tangent of zero.
    pause.AddPoint(120, 0);
    pause.AddPoint(120, 0);
    pause.Build();
    ASSERT_EQ(pause.GetStepCount(), 36);
    const auto& steps = pause.GetSteps();
    // The last leg stands still: its steps keep the side points of the step before them.
    for (int k = 24; k < 36; ++k) {
        EXPECT_EQ(steps[static_cast<size_t>(k)].left, steps[23].left) << k;
        EXPECT_EQ(steps[static_cast<size_t>(k)].right, steps[23].right) << k;
    }
    // A side offset divided by a step length of nearly nothing would fling a point far off the map
    // line, and this bound would catch it.
    for (const SArrowStep& step : steps) {
        EXPECT_LT(std::abs(step.left.x), 1000);
        EXPECT_LT(std::abs(step.left.y), 1000);
    }
}

TEST_F(ArrowTest, ProgressGrowsWithTheTicksAndPassedFollowsTheLeg) {
    CVQArrow2 arrow;
    arrow.AddPoint(0, 0);
    arrow.AddPoint(100, 0);
    arrow.Build();
    arrow.Update(5);
    EXPECT_EQ(arrow.GetProgress(), 5);
    // The animation tick adds its 4 ticks to the 5 already grown, yet the event is reported as not
    // handled.
    EXPECT_EQ(arrow.HandleEvent(std::make_unique<CVQAnimTickEvent>(4).get()), kEventNotHandled);
    EXPECT_EQ(arrow.GetProgress(), 9);
    arrow.Update(100);
    // Growth stops at the strip's length, twelve steps for this single leg, however many ticks
    // arrive.
    EXPECT_EQ(arrow.GetProgress(), 12);

    CVQLandUnit unit(1);
    struct Case {
        int departure, arrival, now, startHour;
        int passed;
    };
    const Case cases[] = {
        {1000, 1010, 1005, 0, 6},    // halfway through a leg of ten hours
        {1000, 1010, 999, 0, 0},     // not yet left
        {1000, 1010, 1030, 0, 12},   // arrived long ago: one leg at most
        {1000, 1000, 1000, 0, 0},    // a leg of no duration
        {1000, 990, 1000, 0, 0},     // arrival before departure counts as departure
        {900, 1010, 1005, 1000, 6},  // the departure is raised to the game's start
        {900, 950, 1005, 1000, 0},   // both raised: no duration
    };
    CVQGlobal global;
    g_global = &global;
    // Travelled steps are twelve times the elapsed share of the leg, held between 0 and 12: 5
    // hours of 10 give 6. With the departure raised from 900 to 1000, hour 1005 is again 5 of 10
    // hours, hence 6 rather than the 11 that 105 of 110 would give.
    for (const Case& c : cases) {
        CVQArrow2 moving(&unit);
        moving.AddPoint(0, 0);
        moving.AddPoint(100, 0);
        moving.Build();
        unit.m_stepStart = Hours(c.departure);
        unit.m_movetime = Hours(c.arrival);
        global.SetStartDate(Hours(c.startHour));
        SetHour(c.now);
        // Zero ticks add no growth, so the call only works out the travelled steps from the unit's
        // dates and the clock.
        moving.Update(0);
        EXPECT_EQ(moving.GetPassed(), c.passed) << c.departure << " " << c.arrival << " " << c.now;
    }

    // A fixed arrow keeps what its owner set.
    CVQArrow2 fixed(&unit);
    fixed.AddPoint(0, 0);
    fixed.AddPoint(100, 0);
    fixed.Build();
    fixed.SetFixed(true, kArrowSupport);
    fixed.SetProgress(3);
    fixed.SetPassed(2);
    fixed.Update(5);
    EXPECT_EQ(fixed.GetProgress(), 3);
    EXPECT_EQ(fixed.GetPassed(), 2);
    EXPECT_EQ(fixed.ChooseKind(), kArrowSupport);
}

TEST_F(ArrowTest, TheKindFollowsTheUnitOrConvoy) {
    CVQCountry germany;
    CVQCountry france;
    germany.SetID(CVQID(kIdTypeCountry, 1));
    france.SetID(CVQID(kIdTypeCountry, 2));
    g_countries[1] = &germany;
    g_countries[2] = &france;
    // War is entered on both sides, because the unit cases look from country 1 and the convoy
    // cases from the player's country 2.
    germany.GetRelation(2).war = 1;
    france.GetRelation(1).war = 1;
    CProvinceFixture map(4);
    map.SetController(1, 2);  // French
    map.SetController(2, 1);
    map.SetRow(2, {kTerrainClear, 5, CPoint()});
    map.SetRow(3, {kTerrainClear, 6, CPoint()});
    germany.capital = 2;
    SetHour(100);

    CVQLandUnit unit(1);
    CVQArrow2 arrow(&unit);
    struct UnitCase {
        const char* name;
        bool retreating;
        int mission;
        int destination;  // 0: no path
        int stepStart;
        int kind;
    };
    // The rows also fix which rule wins. The retreating unit has a support mission too, and the
    // supporting one has a step due into an enemy province, so retreat comes before support and
    // support before attack. At hour 100 a step starting at 100 is due and one starting at 101 is
    // not.
    const UnitCase unitCases[] = {
        {"retreat", true, kMissionSupportAttack, 1, 50, kArrowRetreat},
        {"support", false, kMissionSupportAttack, 1, 50, kArrowSupport},
        {"step due into an enemy province", false, kMissionNone, 1, 100, kArrowAttack},
        {"step due into an own province", false, kMissionNone, 2, 50, kArrowMove},
        {"step not due", false, kMissionNone, 1, 101, kArrowPlan},
        {"no path", false, kMissionNone, 0, 50, kArrowPlan},
    };
    for (const UnitCase& c : unitCases) {
        unit.m_retreating = c.retreating;
        unit.m_mission = std::make_unique<CMission>();
        unit.m_mission->m_type = c.mission;
        unit.m_path.clear();
        // The path begins at province 3 in each case, so the second entry alone makes the
        // difference between attack and move.
        if (c.destination) unit.m_path = {3, c.destination};
        unit.m_stepStart = Hours(c.stepStart);
        EXPECT_EQ(arrow.ChooseKind(), c.kind) << c.name;
    }

    CVQPlayer player(2);
    g_player = &player;
    CConvoy convoy;
    CVQArrow2 route;
    route.SetConvoy(&convoy);
    struct ConvoyCase {
        const char* name;
        int owner;
        int pathLength;
        int transports;
        bool supply;
        int start;
        int kind;
    };
    // The viewer is country 2, at war with 1 but not with 3. The enemy row has a path and
    // transports, while a path of one province is idle even with five transports.
    const ConvoyCase convoyCases[] = {
        {"enemy", 1, 3, 5, true, 2, kArrowConvoyEnemy},
        {"idle: no transports", 2, 3, 0, true, 2, kArrowConvoyIdle},
        {"idle: no path", 2, 1, 5, true, 2, kArrowConvoyIdle},
        // Below the base need of transports (and without owned ports) a convoy is idle.
        {"supplies short of transports", 2, 3, 5, true, 3, kArrowConvoyIdle},
        {"resources from home, no ports", 3, 3, 5, false, 2, kArrowConvoyIdle},
        {"resources from abroad, no ports", 3, 3, 5, false, 3, kArrowConvoyIdle},
    };
    CVQCountry italy;
    italy.SetID(CVQID(kIdTypeCountry, 3));
    g_countries[3] = &italy;
    italy.capital = 2;
    for (const ConvoyCase& c : convoyCases) {
        convoy.m_owner = c.owner;
        convoy.m_path.assign(static_cast<size_t>(c.pathLength), 1);
        convoy.m_transports = c.transports;
        convoy.m_supply = c.supply;
        convoy.m_start = c.start;
        EXPECT_EQ(route.ChooseKind(), c.kind) << c.name;
    }
    CVQArrow2 nothing;
    // An arrow with neither unit nor convoy falls back to the plain move kind.
    EXPECT_EQ(nothing.ChooseKind(), kArrowMove);
}

// Arrow pictures and palettes in the working folder: every kind's dark palette colour 40 and
// light palette colour 200 across the whole width.
class ArrowGraphicsTest : public ArrowTest {
protected:
    // Writes a dark and a light palette for each kind, leaving out the one file named by skip so
    // that a test can see how its absence is handled.
    void WritePalettes(const char* skip = nullptr) {
        for (const char* kind : kArrowKindNames) {
            for (const char* shade : {"dark", "light"}) {
                const std::string name = std::string(kind) + "_" + shade + ".bmp";
                if (skip && name == skip) continue;
                CColourTable colours;
                for (SRgb& c : colours) c = shade[0] == 'd' ? SRgb{40, 0, 0} : SRgb{0, 200, 0};
                m_folder.Write("gfx/palette/" + name, EncodeBmp8(1, 1, {0}, colours));
            }
        }
        m_folder.Write("gfx/palette/arrow.bmp", EncodeBmp8(1, 1, {0}, RampColours()));
        // The picture is 64 x 8 pixels, which the loader cuts into eight frames of 8 x 8.
        m_folder.Write("gfx/map/T-MAP_ARROWS.bmp",
                       EncodeBmp8(64, 8, std::vector<uint8_t>(512, 9), RampColours()));
    }
};

TEST_F(ArrowGraphicsTest, GraphicsFillTheColourTables) {
    WritePalettes();
    CScriptedMessageBoxPolicy boxes;
    // The guard routes message boxes to the scripted policy, which records them, so a load error
    // can be checked instead of waiting for a click.
    CMessageBoxPolicyGuard guard(&boxes);
    LoadMapArrowGraphics();
    EXPECT_TRUE(boxes.GetShown().empty());
    ASSERT_NE(g_arrowSprite, nullptr);
    EXPECT_EQ(g_arrowSprite->GetFrameCount(), 8);
    EXPECT_EQ(g_arrowSprite->GetFrameWidth(), 8);
    ASSERT_NE(g_arrowSprite->GetImage()->GetPalette(), nullptr);
    EXPECT_EQ(g_arrowSprite->GetImage()->GetPalette()->GetName(), "arrow.bmp");
    for (int kind = 0; kind < kArrowKindCount; ++kind) {
        // The mask drops the alpha byte. Entries 17 and 255 are spot checks that colours away from
        // the start of the table are filled as well.
        EXPECT_EQ(g_arrowDarkColours[kind][17] & 0xFFFFFF, Argb(40, 0, 0) & 0xFFFFFF) << kind;
        EXPECT_EQ(g_arrowLightColours[kind][255] & 0xFFFFFF, Argb(0, 200, 0) & 0xFFFFFF) << kind;
    }
    // A second game set-up replaces the arrow sprite.
    LoadMapArrowGraphics();
    ASSERT_NE(g_arrowSprite, nullptr);
}

TEST_F(ArrowGraphicsTest, AMissingPaletteIsACriticalError) {
    WritePalettes("convoy_enemy_light.bmp");
    CScriptedMessageBoxPolicy boxes;
    CMessageBoxPolicyGuard guard(&boxes);
    LoadMapArrowGraphics();
    // One missing file gives exactly one box, and loading carries on: the arrow sprite is still
    // there afterwards.
    ASSERT_EQ(boxes.GetShown().size(), 1u);
    EXPECT_EQ(boxes.GetShown()[0].title, "Critical error!");
    EXPECT_NE(boxes.GetShown()[0].text.find("Palette 'gfx\\palette\\convoy_enemy_light.bmp' not found!"),
              std::string::npos);
    EXPECT_NE(g_arrowSprite, nullptr);
}

TEST_F(ArrowGraphicsTest, DrawingShowsTravelledStepsLightAndTheRestDark) {
    WritePalettes();
    LoadMapArrowGraphics();
    const uint32_t white = Argb(255, 255, 255);
    const uint32_t dark = Argb(40, 0, 0) & 0xFFFFFF;
    const uint32_t light = Argb(0, 200, 0) & 0xFFFFFF;
    auto colourAt = [](int x, int y) { return g_backBuffer->GetPixel(x, y) & 0xFFFFFF; };

    CVQArrow2 arrow;
    arrow.AddPoint(20, 80);
    arrow.AddPoint(140, 80);
    arrow.Build();
    arrow.SetFixed(true, kArrowMove);

    struct Case {
        int progress, passed;
        uint32_t nearStart, nearEnd;
    };
    // Centres lie at 20 + 120m, so six travelled steps reach x = 82: the probe at 40 is light and
    // the one at 120 dark. Grown to five steps the strip reaches only x = 72, which leaves 120
    // white, and the twelve travelled steps colour just the part that exists.
    const Case cases[] = {{1, 0, 0xFFFFFF, 0xFFFFFF},  // too short to draw
                          {12, 0, dark, dark},
                          {12, 12, light, light},
                          {12, 6, light, dark},
                          {5, 12, light, 0xFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress * 100 + c.passed);
        FillBack(white);
        arrow.SetProgress(c.progress);
        arrow.SetPassed(c.passed);
        arrow.Draw(0);
        EXPECT_EQ(colourAt(40, 80), c.nearStart);
        EXPECT_EQ(colourAt(120, 78), c.nearEnd);
        EXPECT_EQ(colourAt(80, 40), 0xFFFFFFu);  // far beside the arrow
    }
    // The head lies past the last centre, and the shadow darkens below and right of the strip.
    FillBack(white);
    arrow.SetProgress(12);
    arrow.SetPassed(0);
    arrow.Draw(0);
    // The last centre is near x = 142, so 145 can only be the head. The strip's lower edge is at y
    // = 80 + 12 = 92, so 94 shows the shadow alone, white darkened to half.
    EXPECT_EQ(colourAt(145, 80), dark);
    EXPECT_EQ(colourAt(80, 94), Argb(127, 127, 127) & 0xFFFFFF);
}

TEST_F(ArrowGraphicsTest, ConvoysOfOthersShowOnlyWhileRecentlyDetected) {
    WritePalettes();
    LoadMapArrowGraphics();
    CVQPlayer player(2);
    g_player = &player;
    CVQGlobal global;
    global.SetDetectionFadeTime(5.0f);
    g_global = &global;
    CConvoy convoy;
    convoy.m_owner = 3;
    // Detection is kept per country, and entry 2 is the player's. Day 10 with a fade time of 5
    // shows the convoy on day 14 and hides it from day 15.
    convoy.m_detected[2].SetFromHours(10 * 24);
    CVQArrow2 route;
    route.SetConvoy(&convoy);
    route.AddPoint(20, 80);
    route.AddPoint(140, 80);
    route.Build();
    // Fixing the kind keeps Draw from having to choose one, so this test needs no countries,
    // capitals or ports.
    route.SetFixed(true, kArrowConvoyIdle);
    route.SetProgress(12);
    struct Case {
        int owner, day;
        bool shown;
    };
    // A date before the detection, day 9, still counts as recent, and the player's own convoy
    // shows on day 40 whatever its detection date.
    for (const Case& c : {Case{3, 14, true}, Case{3, 15, false}, Case{3, 9, true}, Case{2, 40, true}}) {
        convoy.m_owner = c.owner;
        SetHour(c.day * 24);
        FillBack(Argb(255, 255, 255));
        route.Draw(0);
        EXPECT_EQ((g_backBuffer->GetPixel(80, 80) & 0xFFFFFF) != 0xFFFFFF, c.shown)
            << c.owner << " day " << c.day;
    }
    // An unset detection date must not pass for a fresh one, even with the clock at hour 0.
    convoy.m_detected[2] = CGameDate();
    convoy.m_owner = 3;
    SetHour(0);
    FillBack(Argb(255, 255, 255));
    route.Draw(0);
    EXPECT_EQ(g_backBuffer->GetPixel(80, 80) & 0xFFFFFF, 0xFFFFFFu);  // never detected
}

TEST_F(ArrowGraphicsTest, ARegisteredArrowLeavesTheDisplayList) {
    g_displayList = new CDisplayList;
    auto* arrow = new CVQArrow2;
    g_displayList->Add(arrow, kArrowDisplayDepth, 0);
    // The flag tells the arrow that it stands on the list, so that its destructor takes it off.
    // The arrow has to be deleted while the list still exists, hence the order of the two deletes
    // below.
    arrow->SetRegistered(true);
    ASSERT_EQ(g_displayList->GetCount(), 1);
    delete arrow;
    EXPECT_EQ(g_displayList->GetCount(), 0);
    delete g_displayList;
    g_displayList = nullptr;
}

}  // namespace
