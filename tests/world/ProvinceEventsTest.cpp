// A province's events (clock, combats, damage, bombing, manpower, capital, weather patterns), its
// anti-air fire and its attrition factor, on a small map with a few countries.
#include "world/Province.h"

#include "ProvinceFixture.h"
#include "combat/CombatKinds.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "core/Text.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "shell/GameMessages.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Weather.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The three fixed parties of every test: SetUp puts the owner at war with the enemy and allies it
// with the ally. It declares nothing between ally and enemy, so a case that needs them hostile has
// to set that itself.
constexpr int kOwnerCountry = 5;
constexpr int kAllyCountry = 6;
constexpr int kEnemyCountry = 7;

// Builds a small world out of globals: rules, a running clock, four countries and eight provinces.
// Tests change it with Hold and AddUnit, send events with Handle, and read the provinces
// afterwards. Countries and units belong to the vectors here, while g_countries and g_global
// merely point into the fixture, so TearDown has to empty them. Tests that loop over cases in
// which a province may fall build a separate CProvinceFixture per case, so that no change of hands
// leaks into the next case.
class ProvinceEventsTest : public ::testing::Test {
protected:
    // The order counts: SetDate goes through g_gameClock, so the clock is started first, and the
    // relations are written through g_countries, so the countries are registered before them.
    void SetUp() override {
        g_global = &m_global;
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        // Hour 0 matters: the hourly test expects the needs of the day to be cleared at this hour,
        // and moves to hour 5 to see them kept.
        SetDate(CGameDate(0, 10, 3, 1940));
        for (int id : {kOwnerCountry, kAllyCountry, kEnemyCountry, kRebelCountry}) {
            // The vector owns the country and g_countries gets the bare address. That address
            // stays good when the vector grows, because only the unique_ptr moves.
            m_countries.push_back(std::make_unique<CVQCountry>());
            m_countries.back()->SetID(CVQID(kIdTypeCountry, static_cast<uint16_t>(id)));
            g_countries[id] = m_countries.back().get();
        }
        // A relation is stored once per direction, so war and alliance are each written from both
        // sides. A test that ends an alliance has to clear both sides as well, and put both back
        // if later cases rely on them.
        Country(kEnemyCountry).GetRelation(kOwnerCountry).war = 1;
        Country(kOwnerCountry).GetRelation(kEnemyCountry).war = 1;
        Country(kAllyCountry).GetRelation(kOwnerCountry).allied = 1;
        Country(kOwnerCountry).GetRelation(kAllyCountry).allied = 1;
        ClearPostedMessages();
    }
    // Undoes the world from the users down to what they use: units go while their countries still
    // exist, the global table is emptied before the countries it points at are freed, and g_global
    // is cleared last. A pointer or flag left behind would dangle or carry over into the next
    // test.
    void TearDown() override {
        // Changes of hands grow the area graph as they go.
        DestroyAllAreas();
        CProvinceFixture::DeleteCombats();
        for (auto& unit : m_units) unit.reset();
        for (int id : {kOwnerCountry, kAllyCountry, kEnemyCountry, kRebelCountry}) g_countries[id] = nullptr;
        m_countries.clear();
        g_weatherPatterns.clear();
        for (int& flag : g_humanPlayerFlags) flag = 0;
        CGameClock::Stop();
        g_global = nullptr;
    }

    // Needs a started clock, since it dereferences g_gameClock without a check.
    static void SetDate(const CGameDate& date) { g_gameClock->SetDate(date); }
    // Dereferences the table entry directly, so it is meant for the four ids SetUp registers.
    // Being static, it can also be called from the captureless lambdas in the case tables.
    static CVQCountry& Country(int id) { return *g_countries[id]; }
    // Works on the shared m_map and takes owner and controller separately, so a test can set up an
    // occupied province, as the bombing test does with the enemy controlling the owner's land.
    void Hold(int province, int owner, int controller) {
        m_map.SetOwner(province, owner);
        m_map.SetController(province, controller);
    }
    // Static because the case tables hold their changes as plain function pointers: a lambda
    // converted to one captures nothing, so it could not call a member that needs the fixture
    // object. Owner and controller are the same country here.
    static void HoldIn(CProvinceFixture& map, int province, int country) {
        map.SetOwner(province, country);
        map.SetController(province, country);
    }
    // Province 1 of the owner borders province 2 of its enemy.
    static void FacingTheEnemy(CProvinceFixture& map) {
        HoldIn(map, 1, kOwnerCountry);
        map.Link(1, 2);
        HoldIn(map, 2, kEnemyCountry);
    }
    // Passes back the province's own answer, which some tests compare; the others look at the
    // state the event left.
    int Handle(int province, CVQEvent& event) { return m_map[province].HandleEvent(&event); }
    // Sends an event of the given type with no payload written, addressed to the province itself.
    // Events whose data matters are built in the test and go through the other overload.
    int Handle(int province, uint16_t type) {
        CVQRecordEvent event(type, m_map[province].GetID());
        return Handle(province, event);
    }
    // The fixture keeps ownership and hands out a reference, which stays valid when more units are
    // added because the vector stores pointers. TearDown destroys the units in the order they were
    // added.
    CVQUnit& AddUnit(int kind, int owner, int province) {
        m_units.push_back(std::make_unique<CVQUnit>(kind, owner));
        CVQUnit& unit = *m_units.back();
        unit.SetLocation(province);
        return unit;
    }

    CVQGlobal m_global;
    std::vector<std::unique_ptr<CVQCountry>> m_countries;
    // Slots 0 to 7 exist, so 8 is the first id past the map; the weather pattern test uses exactly
    // that as its boundary case.
    CProvinceFixture m_map{8};
    std::vector<std::unique_ptr<CVQUnit>> m_units;
};

// Pins the return value by event type: 0 for one group, 3 for another, and kEventNotForProvince
// for types the province turns away. No event here has a payload written, so handlers also have to
// get through a bare record.
TEST_F(ProvinceEventsTest, AnswersByEventType) {
    Hold(1, kOwnerCountry, kOwnerCountry);
    struct Case {
        uint16_t type;
        int answer;
    };
    const Case cases[] = {
        {_CVQEVT_TIMER_HOUR_, 0},       {_CVQEVT_TIMER_DAY_, 0},           {_CVQEVT_TIMER_MONTH_, 0},
        {_CVQEVT_GAME_STARTED_, 0},     {_CVQEVT_FORTRESS_DAMAGE_, 0},     {_CVQEVT_BOMBARD_DAMAGE_, 0},
        {_CVQEVT_CHANGE_MANPOWER_PROVINCE_, 3}, {_CVQEVT_CHANGE_PROVINCE_RRISK_, 3}, {_CVQEVT_SET_CAPITAL_, 3},
        {_CVQEVT_END_PATTERN_, 3},      {_CVQEVT_SET_GROUND_, 3},          {_CVQEVT_EXPIRE_CONSTRUCTION_, 0},
        {_CVQEVT_KILL_, kEventNotForProvince}, {_CVQEVT_CREATE_COUNTRY_, kEventNotForProvince},
    };
    for (const Case& c : cases) EXPECT_EQ(Handle(1, c.type), c.answer) << c.type;
}

// Both needs are cleared with or without an owner, whereas the air mission load changes only when
// there is one. The load therefore shows whether the rest of the hourly work ran.
TEST_F(ProvinceEventsTest, HourOfAProvinceWithoutOwnerOnlyClearsTheDayNeeds) {
    // The unowned pass has to come first: both passes use the same province, and Hold is not
    // undone in between.
    for (bool owned : {false, true}) {
        CProvince& p = m_map[1];
        if (owned) Hold(1, kOwnerCountry, kOwnerCountry);
        p.landAreaSupplyNeed = 3.0f;
        p.landAreaOilNeed = 2.0f;
        p.airMissionLoad[4] = 10.0f;
        Handle(1, _CVQEVT_TIMER_HOUR_);
        EXPECT_EQ(p.landAreaSupplyNeed, 0.0f);
        EXPECT_EQ(p.landAreaOilNeed, 0.0f);
        // With an owner the hour takes the load from 10 to 8; without one it stays at 10.
        EXPECT_FLOAT_EQ(p.airMissionLoad[4], owned ? 8.0f : 10.0f) << owned;
    }
    // At another hour the needs of the day stay.
    SetDate(CGameDate(5, 10, 3, 1940));
    // The province is still owned from the second pass, so the hour is what differs from the case
    // in which this need was cleared.
    m_map[1].landAreaSupplyNeed = 3.0f;
    Handle(1, _CVQEVT_TIMER_HOUR_);
    EXPECT_EQ(m_map[1].landAreaSupplyNeed, 3.0f);
}

// Sets up what would otherwise cost the province its controller, a hostile neighbour with roads
// and no friendly one. With a null controller the hour must neither trip over the pointer nor hand
// the province to the enemy.
TEST_F(ProvinceEventsTest, OwnedProvinceWithoutControllerSkipsTheControlSteps) {
    Hold(1, kOwnerCountry, kOwnerCountry);
    // Written straight into the field, after Hold has filled it, to get the state of an owner
    // without a controller.
    m_map[1].controller = nullptr;
    m_map.Link(1, 2);
    Hold(2, kEnemyCountry, kEnemyCountry);
    m_map[2].AddBuilding(kBuildingTypeInfrastructure, 0.5f);
    Handle(1, _CVQEVT_TIMER_HOUR_);
    EXPECT_EQ(m_map[1].GetController(), nullptr);
}

// One hour event decides whether province 1 passes to the enemy in province 2. As the table shows,
// the enemy needs built roads to take it, and either a friendly neighbour with roads or a crossing
// together with roads of its own prevents it. The check is on the controller, not the owner.
TEST_F(ProvinceEventsTest, AnIsolatedProvinceFallsToItsHostileNeighbour) {
    struct Case {
        const char* name;
        bool friendlyNeighbour;
        float enemyInfrastructure;
        bool enemyRoadsDamaged;  // built but bombed down to nothing
        bool crossing;           // the province has a river or sea crossing
        float ownInfrastructure;
        int controller;
    };
    const Case cases[] = {
        {"isolated", false, 0.5f, false, false, 0.0f, kEnemyCountry},
        {"a friendly neighbour keeps it", true, 0.5f, false, false, 0.0f, kOwnerCountry},
        {"a hostile neighbour without roads does not count", false, 0.0f, false, false, 0.0f, kOwnerCountry},
        {"a hostile neighbour's damaged roads still count", false, 0.5f, true, false, 0.0f, kEnemyCountry},
        {"roads of its own count only with a crossing", false, 0.5f, false, false, 0.5f, kEnemyCountry},
        {"a crossing with roads of its own keeps it", false, 0.5f, false, true, 0.5f, kOwnerCountry},
        {"a crossing without roads or units does not", false, 0.5f, false, true, 0.0f, kEnemyCountry},
    };
    for (const Case& c : cases) {
        CProvinceFixture map(5);
        FacingTheEnemy(map);
        map[1].hasCrossing = c.crossing ? 1 : 0;
        // A value of 0 means that no infrastructure is added to province 1 at all.
        if (c.ownInfrastructure > 0.0f) map[1].AddBuilding(kBuildingTypeInfrastructure, c.ownInfrastructure);
        map[2].AddBuilding(kBuildingTypeInfrastructure, c.enemyInfrastructure);
        // Only currentSize drops to 0, while size keeps its 0.5. The case still ends with the
        // enemy in control, so it is the built size that counts for this rule and not the usable
        // one.
        if (c.enemyRoadsDamaged) map[2].buildings[kBuildingTypeInfrastructure]->currentSize = 0.0f;
        if (c.friendlyNeighbour) {
            map.Link(1, 3);
            HoldIn(map, 3, kAllyCountry);
            map[3].AddBuilding(kBuildingTypeInfrastructure, 0.5f);
        }
        CVQRecordEvent hour(_CVQEVT_TIMER_HOUR_, map[1].GetID());
        map[1].HandleEvent(&hour);
        EXPECT_EQ(map[1].GetControllerId(), c.controller) << c.name;
        DestroyAllAreas();  // before this map's provinces go
    }
}

// A province among neighbours of its own controller alone skips the isolation walk until a
// controller around changes: each way a controller is written must end the skipping, so that the
// hour after the change decides as a province never looked at before.
TEST_F(ProvinceEventsTest, AProvinceKnownToBeAmongItsOwnFallsOnceANeighbourChangesHands) {
    // Each change is applied between two hour events. The result must be the same whether or not
    // the first of them took place, which shows that the remembered state speeds up the decision
    // without altering it.
    struct Case {
        const char* name;
        float neighbourRoads;  // the owner's neighbour, province 2
        void (*change)(CProvinceFixture& map);
    };
    const Case cases[] = {
        {"a change of hands next door", 0.5f,
         [](CProvinceFixture& map) { map[2].SetController(GetCountry(kEnemyCountry), false); }},
        {"the readers' store next door", 0.5f,
         [](CProvinceFixture& map) { map[2].SetController(GetCountry(kEnemyCountry)); }},
        {"the list bookkeeping next door", 0.5f,
         [](CProvinceFixture& map) { map[2].AssignController(GetCountry(kEnemyCountry)); }},
        {"the game start fills a cleared neighbour's controller", 0.5f,
         [](CProvinceFixture& map) {
             // The owner is set before the controller is cleared, because the game start event has
             // to fill the empty controller with the enemy for province 1 to fall in the next
             // hour.
             map[2].SetOwner(GetCountry(kEnemyCountry));
             map[2].controller = nullptr;
             CVQGenericEvent started(_CVQEVT_GAME_STARTED_, map[2].GetID());
             map[2].HandleEvent(&started);
         }},
        {"a neighbour added", 0.0f,
         [](CProvinceFixture& map) {
             // Province 3 is already hostile and has its roads when it is linked, so the new link
             // itself is what has to end the skipping.
             HoldIn(map, 3, kEnemyCountry);
             map[3].AddBuilding(kBuildingTypeInfrastructure, 0.5f);
             map.Link(1, 3);
         }},
        {"its own controller written in place", 0.5f,
         [](CProvinceFixture& map) {
             map[2].controller = GetCountry(kEnemyCountry);  // what a test fixture or loader may do
             map[1].controller = GetCountry(kAllyCountry);
             // Province 1 has just passed to the ally, which SetUp puts in no war. This gives its
             // new controller an enemy next door; the loop sets the flag back to 0 after each
             // pass, because the countries outlive the map.
             Country(kEnemyCountry).GetRelation(kAllyCountry).war = 1;
         }},
    };
    for (const Case& c : cases) {
        for (const bool lookedAtBefore : {true, false}) {
            CProvinceFixture map(5);
            HoldIn(map, 1, kOwnerCountry);
            HoldIn(map, 2, kOwnerCountry);
            map.Link(1, 2);
            // Where province 2 itself turns hostile it needs roads in order to count. Where
            // province 3 is added instead, province 2 stays with the owner and gets none, since a
            // friendly neighbour with roads would keep province 1 from falling.
            if (c.neighbourRoads > 0.0f) map[2].AddBuilding(kBuildingTypeInfrastructure, c.neighbourRoads);
            CVQRecordEvent hour(_CVQEVT_TIMER_HOUR_, map[1].GetID());
            if (lookedAtBefore) {
                map[1].HandleEvent(&hour);
                // Proves that the first hour really stored the shortcut. Without this check a walk
                // that is never skipped would pass every case, and the test would say nothing
                // about ending the skip.
                ASSERT_EQ(map[1].interiorOf, GetCountry(kOwnerCountry)) << c.name << ": the walk is skipped from now";
            }
            c.change(map);
            map[1].HandleEvent(&hour);
            EXPECT_EQ(map[1].GetControllerId(), kEnemyCountry) << c.name << (lookedAtBefore ? ", looked at before" : "");
            Country(kEnemyCountry).GetRelation(kAllyCountry).war = 0;
            DestroyAllAreas();  // before this map's provinces go
        }
    }
}

// The isolation check asks first the neighbour that kept the province the hour before, and the
// neighbour held by another it found before: each change to what made them count must be seen the
// next hour, as by a province never looked at. Province 1 of the owner faces the enemy in 2;
// neighbour 3 kept it, 4 (when linked) is the owner's and keeps it too.
TEST_F(ProvinceEventsTest, TheNeighbourThatKeptAProvinceIsAskedAfreshEachHour) {
    // Each case runs two hours with one change in between: the first hour must keep the province,
    // the second must judge by the changed state. Trusting the earlier keeper without asking again
    // would leave province 1 with the owner in the cases that expect the enemy.
    struct Case {
        const char* name;
        int keeper;      // who holds province 3
        bool second;     // province 4 of the owner is linked as well
        void (*change)(CProvinceFixture& map);
        int controller;  // of province 1 after the next hour
    };
    const Case cases[] = {
        {"nothing changed", kOwnerCountry, false, [](CProvinceFixture&) {}, kOwnerCountry},
        {"the keeper changes hands", kOwnerCountry, false,
         [](CProvinceFixture& map) { map[3].SetController(GetCountry(kEnemyCountry), false); }, kEnemyCountry},
        {"the keeper's controller written in place", kOwnerCountry, false,
         [](CProvinceFixture& map) { map[3].controller = GetCountry(kEnemyCountry); }, kEnemyCountry},
        {"the keeper's roads gone", kOwnerCountry, false,
         [](CProvinceFixture& map) { map[3].buildings[kBuildingTypeInfrastructure]->size = 0.0f; }, kEnemyCountry},
        {"the keeper's alliance ends", kAllyCountry, false,
         [](CProvinceFixture&) {
             // The ally goes on holding province 3 with its roads; ending the alliance in both
             // directions is what stops it from keeping province 1.
             GetCountry(kAllyCountry)->GetRelation(kOwnerCountry).allied = 0;
             GetCountry(kOwnerCountry)->GetRelation(kAllyCountry).allied = 0;
         },
         kEnemyCountry},
        {"another neighbour still keeps it", kOwnerCountry, true,
         [](CProvinceFixture& map) { map[3].SetController(GetCountry(kEnemyCountry), false); }, kOwnerCountry},
    };
    for (const Case& c : cases) {
        CProvinceFixture map(6);
        FacingTheEnemy(map);
        map[2].AddBuilding(kBuildingTypeInfrastructure, 0.5f);
        map.Link(1, 3);
        HoldIn(map, 3, c.keeper);
        map[3].AddBuilding(kBuildingTypeInfrastructure, 0.5f);
        // Province 4 gets roads too, so it can keep province 1 by itself once province 3 has gone
        // over to the enemy.
        if (c.second) {
            map.Link(1, 4);
            HoldIn(map, 4, kOwnerCountry);
            map[4].AddBuilding(kBuildingTypeInfrastructure, 0.5f);
        }
        CVQRecordEvent hour(_CVQEVT_TIMER_HOUR_, map[1].GetID());
        map[1].HandleEvent(&hour);
        // The first hour has to end with the province kept, otherwise there is no keeper to
        // remember and the second hour would not test what the case describes.
        ASSERT_EQ(map[1].GetControllerId(), kOwnerCountry) << c.name << ": kept at first";
        c.change(map);
        map[1].HandleEvent(&hour);
        EXPECT_EQ(map[1].GetControllerId(), c.controller) << c.name;
        // One case ends the alliance, and the countries are shared by all cases, so both
        // directions are restored after every pass.
        Country(kAllyCountry).GetRelation(kOwnerCountry).allied = 1;
        Country(kOwnerCountry).GetRelation(kAllyCountry).allied = 1;
        DestroyAllAreas();  // before this map's provinces go
    }
}

// A province found beside another's is known to be among its own only once no neighbour is held by
// another, whichever neighbour was found the hour before.
TEST_F(ProvinceEventsTest, AProvinceIsAmongItsOwnOnceNoNeighbourIsHeldByAnother) {
    // Province 3 starts with the ally, which counts as another holder although it is friendly, so
    // interiorOf stays null after the first hour. Once it passes to the owner, province 1 is among
    // its own, unless the ally also holds province 4.
    for (const bool stillForeign : {false, true}) {
        CProvinceFixture map(6);
        HoldIn(map, 1, kOwnerCountry);
        for (int id : {2, 3}) {
            map.Link(1, id);
            HoldIn(map, id, id == 2 ? kOwnerCountry : kAllyCountry);
            map[id].AddBuilding(kBuildingTypeInfrastructure, 0.5f);
        }
        if (stillForeign) {
            map.Link(1, 4);
            // Province 4 has no roads, so this also checks that a foreign controller alone is
            // enough to keep interiorOf null.
            HoldIn(map, 4, kAllyCountry);
        }
        CVQRecordEvent hour(_CVQEVT_TIMER_HOUR_, map[1].GetID());
        map[1].HandleEvent(&hour);
        ASSERT_EQ(map[1].interiorOf, nullptr) << stillForeign;
        map[3].SetController(GetCountry(kOwnerCountry), false);
        map[1].HandleEvent(&hour);
        EXPECT_EQ(map[1].interiorOf, stillForeign ? nullptr : GetCountry(kOwnerCountry)) << stillForeign;
        DestroyAllAreas();  // before this map's provinces go
    }
}

// The same daily event is sent to one province, first as clear land and then as sea. Outputs start
// at 0, so what is read afterwards is the whole gain of the day.
TEST_F(ProvinceEventsTest, DayRecoversOutputOnLandOnly) {
    for (int terrain : {kTerrainClear, kTerrainSea}) {
        CProvince& p = m_map[3];
        m_map.SetRow(3, {terrain, 2, {}});
        p.AddBuilding(kBuildingTypeInfrastructure, 0.4f);
        p.oil = p.metal = 0.0f;
        p.maxOil = 10.0f;
        // This maximum is low enough for a single day to reach, while the 10 for oil leaves the
        // day's step visible: 0.2013 for oil against a full 0.1 for metal.
        p.maxMetal = 0.1f;
        Handle(3, _CVQEVT_TIMER_DAY_);
        const bool land = terrain == kTerrainClear;
        EXPECT_NEAR(p.oil, land ? 0.2013f : 0.0f, 1e-6f) << terrain;
        EXPECT_FLOAT_EQ(p.metal, land ? 0.1f : 0.0f) << "capped at the maximum";
    }
}

// Starting from 0, one day moves effectivity by the target over the divisor: a quarter of the way
// for 4. A divisor of 0 must mean the whole way in one day, not an infinite or undefined value.
TEST_F(ProvinceEventsTest, EffectivityMovesTowardItsCeilingAndAZeroDivisorReachesIt) {
    Hold(1, kOwnerCountry, kOwnerCountry);
    Country(kOwnerCountry).nationalprovinces = {1};
    m_map[1].AddBuilding(kBuildingTypeIndustry, 4.0f);
    m_map[1].AddBuilding(kBuildingTypeInfrastructure, 1.0f);
    const float target = m_map[1].GetEffectiveIndustry();
    // With a target of 0 the first case would pass even if effectivity did not move at all.
    ASSERT_GT(target, 0.0f);
    struct Case {
        float divisor;
        float expected;
    };
    const Case cases[] = {{4.0f, target / 4.0f}, {0.0f, target}};
    for (const Case& c : cases) {
        m_global.miscEconomy[39] = c.divisor;
        // Starts every case from the same point, so the second does not build on the quarter
        // reached by the first.
        m_map[1].effectivity = 0.0f;
        Handle(1, _CVQEVT_TIMER_DAY_);
        EXPECT_FLOAT_EQ(m_map[1].effectivity, c.expected) << c.divisor;
        EXPECT_TRUE(std::isfinite(m_map[1].effectivity));
    }
}

// Unlike the hourly isolation check, the day event changes the owner, and it does so although the
// enemy neighbour has no roads. A neighbour held by the owner prevents it, again without any
// roads.
TEST_F(ProvinceEventsTest, AnUndefendedProvinceFallsToTheFirstEnemyNeighbour) {
    for (bool friendly : {false, true}) {
        CProvinceFixture map(5);
        FacingTheEnemy(map);
        if (friendly) {
            map.Link(1, 3);
            HoldIn(map, 3, kOwnerCountry);
        }
        CVQRecordEvent day(_CVQEVT_TIMER_DAY_, map[1].GetID());
        map[1].HandleEvent(&day);
        EXPECT_EQ(map[1].GetOwnerId(), friendly ? kOwnerCountry : kEnemyCountry) << friendly;
        DestroyAllAreas();  // before this map's provinces go
    }
}

// Current and maximum manpower take the same change and are each held between 0 and 100.
// Subtracting 50 from 30 and 40 leaves both at 0; adding 2.5 to 99 gives 101.5, which is cut to
// 100. Revolt risk simply adds up here, 2.0 + 1.5 = 3.5.
TEST_F(ProvinceEventsTest, ManpowerAndRevoltRiskChangesStayInTheirRange) {
    CProvince& p = m_map[1];
    p.manpower = 30.0f;
    p.maxManpower = 40.0f;
    CVQRecordEvent manpower(_CVQEVT_CHANGE_MANPOWER_PROVINCE_, p.GetID());
    manpower.SetF32(Rec::kPayload, -50.0f);
    Handle(1, manpower);
    EXPECT_EQ(p.manpower, 0.0f);
    EXPECT_EQ(p.maxManpower, 0.0f);
    // Nor above what a saved game's province may hold, so the game reads back what it saves.
    p.manpower = p.maxManpower = 99.0f;
    // A fresh event for the upper limit, carrying the change as a float at the payload offset like
    // the one before.
    CVQRecordEvent more(_CVQEVT_CHANGE_MANPOWER_PROVINCE_, p.GetID());
    more.SetF32(Rec::kPayload, 2.5f);
    Handle(1, more);
    EXPECT_EQ(p.manpower, 100.0f);
    EXPECT_EQ(p.maxManpower, 100.0f);
    p.revoltRisk = 2.0f;
    CVQRecordEvent risk(_CVQEVT_CHANGE_PROVINCE_RRISK_, p.GetID());
    risk.SetF32(Rec::kPayload, 1.5f);
    Handle(1, risk);
    EXPECT_FLOAT_EQ(p.revoltRisk, 3.5f);
}

// The event names no country: the capital that changes is that of the province's owner. With an
// owner present, both the capital and its fallback become this province.
TEST_F(ProvinceEventsTest, CapitalIsSetOnlyForAnOwnedProvince) {
    Country(kOwnerCountry).capital = 4;
    Handle(2, _CVQEVT_SET_CAPITAL_);
    EXPECT_EQ(Country(kOwnerCountry).capital, 4) << "no owner: nothing to set";
    Hold(2, kOwnerCountry, kOwnerCountry);
    Handle(2, _CVQEVT_SET_CAPITAL_);
    EXPECT_EQ(Country(kOwnerCountry).capital, 2);
    EXPECT_EQ(Country(kOwnerCountry).capitalFallback, 2);
}

// Follows the combat list through its life: refused kinds create no list, the first accepted
// combat does, deleting the last one removes it, and a later combat starts a new one.
TEST_F(ProvinceEventsTest, CombatsStartByKindAndTheLastOneTakesTheList) {
    CProvince& p = m_map[2];
    const CGameDate start(3, 2, 1, 1940);
    EXPECT_EQ(p.StartCombat(start, 12, CVQID(4712, 90)), nullptr);
    EXPECT_EQ(p.StartCombat(start, 0, CVQID(4712, 91)), nullptr);
    EXPECT_EQ(p.GetCombatList(), nullptr) << "no list for a type outside 1..11";

    // The kind chooses the class of the combat object, which the casts check: the land, strategic
    // and plain bombardment kinds each give their own type.
    CVQCombat* land = p.StartCombat(start, kBattleLand, CVQID(4712, 92));
    ASSERT_NE(land, nullptr);
    EXPECT_NE(dynamic_cast<CVQLandCombat*>(land), nullptr);
    EXPECT_EQ(land->m_startDate.GetTotalHours(), start.GetTotalHours());
    CVQCombat* strategic = p.StartCombat(start, kBattleStrategic, CVQID(4712, 93));
    EXPECT_NE(dynamic_cast<CVQStrategicBombardment*>(strategic), nullptr);
    EXPECT_NE(dynamic_cast<CVQBombardment*>(p.StartCombat(start, 10, CVQID(4712, 94))), nullptr);
    ASSERT_EQ(CProvinceFixture::CombatCount(p), 3);
    EXPECT_EQ(CProvinceFixture::Combats(p)[0]->GetID(), CVQID(4712, 94)) << "the newest at the head";

    // A deletion naming another province's combat leaves this list alone.
    m_map[3].StartCombat(start, kBattleAir, CVQID(4712, 95));
    // Each pass sends province 2 two deletions: first for 95, which belongs to province 3 and must
    // change nothing, then for one of its own. After 92, 93 and 94 the list is gone, while
    // province 3 still has its combat.
    CVQCombatEventData record;
    record.battle = CVQID(4712, 95);
    for (int id : {92, 93, 94}) {
        CVQRecordEvent other(_CVQEVT_COMBAT_DELETE_, p.GetID(), EncodeRecord(record));
        Handle(2, other);
        record.battle = CVQID(4712, id);
        CVQRecordEvent own(_CVQEVT_COMBAT_DELETE_, p.GetID(), EncodeRecord(record));
        Handle(2, own);
        record.battle = CVQID(4712, 95);
    }
    EXPECT_EQ(p.GetCombatList(), nullptr) << "the last combat took the list with it";
    EXPECT_EQ(CProvinceFixture::CombatCount(m_map[3]), 1);
    // Starting again after the list was removed must build a new list and not use the old one.
    EXPECT_NE(p.StartCombat(start, kBattleNaval, CVQID(4712, 96)), nullptr);
    EXPECT_NE(p.GetCombatList(), nullptr);
}

// The event goes to province 1, but the record names the province where the pattern begins. The
// answer is 3 even when the start is refused, so the number of patterns is what tells the two
// outcomes apart.
TEST_F(ProvinceEventsTest, WeatherPatternEventsRefuseWhatNamesNothing) {
    m_map.SetRow(6, {kTerrainInlandWater, 1, {}});
    m_map[4].weather = kWeatherRaining;
    struct Case {
        const char* name;
        int province;
        int weather;
        CVQID pattern;
        bool starts;
    };
    // The order matters: the second row repeats the identity that the first one has just
    // registered. Every refused row but that one has an identity of its own, so the refusal comes
    // from the flaw its name describes.
    const Case cases[] = {
        {"a clear province starts it", 2, kWeatherSnowing, CVQID(4712, 500), true},
        {"the same identity again", 3, kWeatherSnowing, CVQID(4712, 500), false},
        {"already raining", 4, kWeatherStorm, CVQID(4712, 501), false},
        {"inland water", 6, kWeatherStorm, CVQID(4712, 502), false},
        {"province 0", 0, kWeatherStorm, CVQID(4712, 503), false},
        {"past the province count", 8, kWeatherStorm, CVQID(4712, 504), false},
        {"a negative province", -3, kWeatherStorm, CVQID(4712, 505), false},
        {"no such weather", 3, 7, CVQID(4712, 506), false},
        {"the null identity", 3, kWeatherStorm, CVQID(), false},
    };
    for (const Case& c : cases) {
        const size_t before = g_weatherPatterns.size();
        CVQWeatherPatternEventData record;
        record.pattern = c.pattern;
        record.province = c.province;
        record.weather = c.weather;
        CVQRecordEvent start(_CVQEVT_START_PATTERN_, m_map[1].GetID(), EncodeRecord(record));
        EXPECT_EQ(Handle(1, start), 3) << c.name;
        EXPECT_EQ(g_weatherPatterns.size(), before + (c.starts ? 1 : 0)) << c.name;
    }
    ASSERT_EQ(g_weatherPatterns.size(), 1u);
    // Safe to index after the assertion above, which ends the test unless exactly one pattern
    // exists.
    const CWeatherPattern& pattern = *g_weatherPatterns[0];
    EXPECT_EQ(pattern.centre, 2);
    EXPECT_EQ(pattern.speed, 1000000);
    EXPECT_TRUE(pattern.special);
    EXPECT_EQ(m_map[2].weather, kWeatherSnowing);

    // Adding: a known pattern takes the province once; an unknown one changes nothing.
    for (const CVQID& id : {CVQID(4712, 500), CVQID(4712, 500), CVQID(4712, 777)}) {
        CVQWeatherPatternEventData record;
        record.pattern = id;
        // The unknown identity points at province 5, so a wrong effect would show there. The known
        // one names province 3 twice: it joins the list once, giving 2 and 3, and takes the
        // weather from the record, not the snow the pattern began with.
        record.province = id.id == 777 ? 5 : 3;
        record.weather = kWeatherBlizzard;
        CVQRecordEvent add(_CVQEVT_ADD_TO_PATTERN_, m_map[1].GetID(), EncodeRecord(record));
        Handle(1, add);
    }
    EXPECT_EQ(pattern.provinces, (std::vector<int>{2, 3}));
    EXPECT_EQ(m_map[3].weather, kWeatherBlizzard);
    EXPECT_EQ(m_map[5].weather, kWeatherClear);
}

// The float is cut to a whole number, so 3.7 sets 3, and 6 is the highest code accepted here. The
// rows build on each other: the 6 expected for the refused values, not-a-number included, is what
// the second row left behind.
TEST_F(ProvinceEventsTest, SetGroundTakesOnlyAWeatherCode) {
    struct Case {
        float value;
        int weather;
    };
    const Case cases[] = {{3.7f, 3}, {6.0f, 6}, {7.0f, 6}, {-1.0f, 6}, {NAN, 6}, {1e9f, 6}};
    for (const Case& c : cases) {
        CVQIntFloatEventData record;
        record.factor = c.value;
        CVQRecordEvent ground(_CVQEVT_SET_GROUND_, m_map[1].GetID(), EncodeRecord(record));
        Handle(1, ground);
        EXPECT_EQ(m_map[1].weather, c.weather) << c.value;
    }
}

// Covers both uses of the same record: applied, it lowers buildings and resources without a
// message; with reportOnly set, it posts a message and changes nothing.
TEST_F(ProvinceEventsTest, BombingDamagesOrReports) {
    g_text.Store("BOMB_INFRA", "infrastructure -%.0f");
    g_text.Store("BOMB_IC", "%s%n industry");
    g_text.Store("BOMB_OIL", "oil -%.1f");
    g_text.Store("NODAMAGE", "no damage");
    // The controller differs from the owner on purpose. The owner country is the attacker below,
    // and the controller is the side treated as the victim.
    Hold(1, kOwnerCountry, kEnemyCountry);
    CProvince& p = m_map[1];
    p.AddBuilding(kBuildingTypeInfrastructure, 1.0f);
    p.oil = 0.5f;

    CVQBombardData damage;
    // Applied to the province, infrastructure goes from 1.0 to 0.8, and oil stops at 0 because the
    // 2.0 asked for is more than the 0.5 there.
    damage.attacker = kOwnerCountry;
    damage.buildings[kBuildingTypeInfrastructure] = 0.2f;
    damage.oil = 2.0f;
    CVQRecordEvent hit(_CVQEVT_BOMBARD_DAMAGE_, p.GetID(), EncodeRecord(damage));
    Handle(1, hit);
    EXPECT_FLOAT_EQ(p.GetBuilding(kBuildingTypeInfrastructure).currentSize, 0.8f);
    EXPECT_EQ(p.oil, 0.0f);
    EXPECT_TRUE(GetPostedMessages().empty()) << "damage applied is not reported";

    EXPECT_EQ(CProvince::DescribeBombing(CVQBombardData()), "no damage");
    // The text is made from the record and not from the province: oil reads -2.0 although only 0.5
    // could be lost. Building damage is shown in hundredths, so 0.2 becomes 20, and the parts are
    // joined by a comma.
    EXPECT_EQ(CProvince::DescribeBombing(damage), "infrastructure -20, oil -2.0");
    CVQBombardData industry;
    industry.buildings[1] = 1.0f;
    EXPECT_EQ(CProvince::DescribeBombing(industry), "%s%n industry") << "a text entry's conversions without arguments";

    // The message kind depends on who is looking: 146 for an attacker played on this machine, 148
    // for a controller played here, and 147 for anyone else when the province is visible. An
    // attacker id beyond the country table must not be looked up among the flags, so it ends as
    // the onlooker's message.
    struct Case {
        const char* name;
        int attacker;
        int humanFlags[2];  // of the attacker and of the controller
        uint8_t visible;
        int kind;  // -1: none
    };
    const Case cases[] = {
        {"a human attacker", kOwnerCountry, {1, 0}, 0, 146},
        {"a human controller", kOwnerCountry, {0, 1}, 0, 148},
        {"an onlooker sees it", kOwnerCountry, {0, 0}, 1, 147},
        {"nobody sees it", kOwnerCountry, {0, 0}, 0, -1},
        {"an attacker id past the countries", 5000, {1, 0}, 1, 147},
        // Only the player of this machine hears it as its own: a human elsewhere (2) and the
        // rebels (4) are onlookers here.
        {"the victim here, bombed by a human elsewhere", kOwnerCountry, {2, 1}, 0, 148},
        {"an attacker elsewhere, seen here", kOwnerCountry, {2, 0}, 1, 147},
        {"humans elsewhere on both sides, unseen", kOwnerCountry, {2, 2}, 0, -1},
        {"the rebels bomb a controller elsewhere", kOwnerCountry, {4, 2}, 1, 147},
    };
    // The same damage record is used again; from here on it must leave the province alone, which
    // the last check confirms after the whole table has run.
    damage.reportOnly = 1;
    for (const Case& c : cases) {
        // Messages are emptied for every case, so the single one found below comes from this
        // report.
        ClearPostedMessages();
        g_humanPlayerFlags[kOwnerCountry] = c.humanFlags[0];
        g_humanPlayerFlags[kEnemyCountry] = c.humanFlags[1];
        p.visible = c.visible;
        damage.attacker = c.attacker;
        CVQRecordEvent report(_CVQEVT_BOMBARD_DAMAGE_, p.GetID(), EncodeRecord(damage));
        Handle(1, report);
        if (c.kind < 0) {
            EXPECT_TRUE(GetPostedMessages().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(GetPostedMessages().size(), 1u) << c.name;
        EXPECT_EQ(GetPostedMessages()[0].kind, c.kind) << c.name;
        EXPECT_EQ(GetPostedMessages()[0].target, 1) << c.name;
    }
    EXPECT_FLOAT_EQ(p.GetBuilding(kBuildingTypeInfrastructure).currentSize, 0.8f) << "a report changes nothing";
}

// ---- Anti-air fire -------------------------------------------------------------------------

// The draws a fire took: steps of a copy of the generator until it matches.
int DrawsBetween(CRandomGenerator before, const CRandomGenerator& after) {
    // The earlier generator is taken by value, so stepping it here disturbs nobody. Equal states
    // mean that n draws were made, 0 if none; after 1000 steps without a match the answer is -1.
    for (int n = 0; n < 1000; ++n) {
        if (before.GetState() == after.GetState()) return n;
        before.Next();
    }
    return -1;
}

// Counts shots indirectly, by how far the random generator moved during a fire, so the tests
// depend on the number and order of draws as well as on the result.
class AntiAirTest : public ProvinceEventsTest {
protected:
    void SetUp() override {
        // The base set-up comes first: Hold and the lines after it need the countries and the
        // rules to be in place.
        ProvinceEventsTest::SetUp();
        Hold(1, kOwnerCountry, kOwnerCountry);
        Country(kOwnerCountry).AA_efficiency = 1.0f;
        // The shot counts expected in the tests hold for these rule values; changing one may mean
        // working the counts out again.
        m_global.miscCombat[120] = 1.0f;
        m_global.miscCombat[122] = 1.0f;
        m_global.miscCombat[123] = 1.0f;
        m_global.miscCombat[25] = 1.0f;
        m_global.miscCombat[26] = 0.0f;
        m_plane.m_type = 12;  // an air type
    }
    // A day (night) hour at the province.
    void SetLight(bool night) {
        // Asks the province's own night test hour by hour instead of assuming when it gets dark,
        // and leaves the clock at the first hour that fits.
        for (int hour = 0; hour < 24; ++hour) {
            const CGameDate date(hour, 10, 3, 1940);
            if (CProvince::GetNightState(&m_map[1], date) == night) {
                SetDate(date);
                return;
            }
        }
        FAIL() << "no such hour";
    }
    // Shots fired at one plane with full strength: one draw for the fraction, three per shot.
    int Shots(float size, uint32_t seed) {
        // The anti-air building has to exist already, since its pointer is used without a check;
        // callers add it once and this only changes its level.
        m_map[1].buildings[kBuildingTypeAntiAir]->SetLevel(size);
        CRandomGenerator random(seed);
        const CRandomGenerator before = random;
        // Clears the loss left by an earlier call, so every fire meets the plane in the same
        // state.
        m_plane.m_pendingStrengthLoss = 0.0f;
        m_map[1].FireAntiAir({&m_plane}, true, random);
        const int draws = DrawsBetween(before, random);
        // For example, 10 draws are one for the fraction and nine for three shots. No draw, or a
        // count that was not found, gives 0.
        return draws <= 0 ? 0 : (draws - 1) / 3;
    }
    CDivision m_plane{12, "plane"};
};

TEST_F(AntiAirTest, ShotsFollowTheBatteryAndItsFraction) {
    m_map[1].AddBuilding(kBuildingTypeAntiAir, 10.0f);
    SetLight(false);
    ASSERT_EQ(m_plane.GetKind(), kUnitAir);
    struct Case {
        float size;
        int fractionRoll;  // rand() % 100 of the first draw
        int shots;
    };
    // These rows follow one rule: the size rounded up, plus one shot when the roll is not above
    // the fraction in hundredths. So 2.3 gives 4 shots at a roll of 30 and 3 at 31, and a whole
    // size of 2.0 still gains one at a roll of 0.
    const Case cases[] = {{2.0f, 0, 3}, {2.0f, 1, 2}, {2.3f, 30, 4}, {2.3f, 31, 3}, {2.3f, 99, 3}};
    for (const Case& c : cases) {
        // Searches for a seed whose first draw gives the wanted roll, which fixes the outcome
        // without replacing the generator.
        uint32_t seed = 1;
        while (CRandomGenerator(seed).Next() % 100 != c.fractionRoll) ++seed;
        EXPECT_EQ(Shots(c.size, seed), c.shots) << c.size << " " << c.fractionRoll;
    }
    // Without an owner there is no fire at all.
    m_map[1].owner = nullptr;
    // Not even the draw for the fraction may be taken here, so the generator has to be in exactly
    // the same state afterwards.
    CRandomGenerator random(7);
    const CRandomGenerator before = random;
    m_map[1].FireAntiAir({&m_plane}, false, random);
    EXPECT_EQ(DrawsBetween(before, random), 0);
}

// A battery of 4 fires 2 shots at night and 4 once a radar of size 10 stands in the province. The
// seed avoids a first roll of 0, which would add a shot to a whole size and blur the halving.
TEST_F(AntiAirTest, NightHalvesTheFireUnlessARadarCapsIt) {
    m_map[1].AddBuilding(kBuildingTypeAntiAir, 10.0f);
    uint32_t seed = 1;
    while (CRandomGenerator(seed).Next() % 100 == 0) ++seed;  // no extra shot for a fraction of 0
    SetLight(true);
    EXPECT_EQ(Shots(4.0f, seed), 2);
    m_map[1].AddBuilding(kBuildingTypeRadar, 10.0f);
    EXPECT_EQ(Shots(4.0f, seed), 4) << "a large radar: the night factor is capped at 1";
}

// Calls the single hit directly, without a battery. A ship of strength 80 loses strength and
// organisation, one of 40 organisation only, while the plane and the land division lose strength
// alone. Only the plane has its hits counted against evasion: the land division keeps a count of 0
// despite its evasion of 3.
TEST_F(AntiAirTest, HitsByKindEvasionAndBombing) {
    struct Case {
        const char* name;
        int type;
        float strength;
        float evasion;
        int hitsTaken;
        bool strengthLoss;
        bool organisationLoss;
        int hitsAfter;
    };
    const Case cases[] = {
        {"a strong ship", 21, 80.0f, 0.0f, 0, true, true, 0},
        {"a weak ship loses organisation only", 21, 40.0f, 0.0f, 0, false, true, 0},
        {"evasion used up: the hit lands", 12, 80.0f, 1.0f, 1, true, false, 1},
        {"a land division", 0, 80.0f, 3.0f, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        CDivision division(c.type, "target");
        division.m_strength = c.strength;
        division.m_antiAirEvasion = c.evasion;
        division.m_antiAirHits = c.hitsTaken;
        CRandomGenerator random(3);
        m_map[1].HitDivisionByAntiAir(division, false, random);
        EXPECT_EQ(division.m_pendingStrengthLoss > 0.0f, c.strengthLoss) << c.name;
        EXPECT_EQ(division.m_pendingOrganisationLoss > 0.0f, c.organisationLoss) << c.name;
        EXPECT_EQ(division.m_antiAirHits, c.hitsAfter) << c.name;
    }
    // With allowance left every hit is counted, and three in four are evaded.
    CDivision plane(12, "plane");
    // Far more than the 400 hits that follow, so the allowance cannot run out midway and make
    // later hits land for certain.
    plane.m_antiAirEvasion = 1000.0f;
    CRandomGenerator random(11);
    int landed = 0;
    for (int i = 0; i < 400; ++i) {
        // A hit that lands is recognised by the growth of the pending strength loss; an evaded one
        // leaves it as it was.
        const float before = plane.m_pendingStrengthLoss;
        m_map[1].HitDivisionByAntiAir(plane, false, random);
        if (plane.m_pendingStrengthLoss != before) ++landed;
    }
    EXPECT_EQ(plane.m_antiAirHits, 400);
    // One in four of 400 hits is 100. The bounds leave 40 on either side, and the fixed seed makes
    // the count the same on each run.
    EXPECT_GT(landed, 60);
    EXPECT_LT(landed, 140);
}

// ---- Attrition -------------------------------------------------------------------------------

class AttritionTest : public ProvinceEventsTest {
protected:
    // The formats use different words and precisions, so the tests can look for one part within a
    // longer text. The 0.25 among the rule values comes back below as the least factor of a
    // division without supplies.
    void SetUp() override {
        ProvinceEventsTest::SetUp();
        m_global.miscCombat[5] = 1.0f;
        m_global.miscCombat[6] = 1.0f;
        m_global.miscCombat[7] = 0.25f;
        m_global.miscCombat[90] = 1.0f;
        g_text.Store("ATTR_WEATHER", "weather %.3f");
        g_text.Store("UIW_OUTOFSUPPLY", "no supplies %.2f");
        g_text.Store("ATTR_TECH", "tech %.2f");
        g_text.Store("ATTR_MOD", "rules %.2f");
        Hold(1, kOwnerCountry, kOwnerCountry);
        Country(kOwnerCountry).expenseCopy[1] = 1.0f;
        Country(kOwnerCountry).expense_military = 1.0f;
    }
    // With a full stock of 10, passing 10 means fully supplied and 0 means starving. The unit
    // keeps the division, and the link back to the unit is set here by hand.
    CDivision& AddDivision(CVQUnit& unit, int type, float supplies) {
        CDivision* division = unit.AddDivision(type, "d");
        division->m_maxSupplyStock = 10.0f;
        division->m_supplies = supplies;
        division->m_unit = &unit;
        return *division;
    }
};

// Goes through ship, army, embarked army and plane in one world. Later steps inherit what earlier
// ones changed, such as the zero modifier set for the country halfway through.
TEST_F(AttritionTest, FactorsOfTheCases) {
    m_map.SetRow(2, {kTerrainSea, 3, {}});
    m_map[2].weather = kWeatherStorm;
    CVQUnit& fleet = AddUnit(kUnitNaval, kOwnerCountry, 2);
    const CDivision& ship = AddDivision(fleet, 21, 10.0f);
    EXPECT_FLOAT_EQ(m_map[2].GetDivisionModifier(ship), 0.301f);
    // The text does not repeat the factor for this ship: 2.107 is seven times the 0.301 returned
    // above. For the plane at the end, text and factor are the same number.
    EXPECT_NE(m_map[2].DescribeDivisionModifiers(ship).find("weather 2.107"), std::string::npos);

    CVQUnit& army = AddUnit(kUnitLand, kOwnerCountry, 1);
    CDivision& infantry = AddDivision(army, 0, 10.0f);
    EXPECT_EQ(m_map[1].GetDivisionModifier(infantry), 0.0f) << "idle, supplied, at home";
    // Emptying the supplies is the one change since the check above, so the factor that appears
    // comes from the missing supplies.
    infantry.m_supplies = 0.0f;
    EXPECT_GE(m_map[1].GetDivisionModifier(infantry), 0.25f) << "no supplies: at least the floor";
    EXPECT_NE(m_map[1].DescribeDivisionModifiers(infantry).find("no supplies 0.25"), std::string::npos);

    // A zero modifier from the data is no divisor.
    Country(kOwnerCountry).attrition_mod = 0.0f;
    // The infantry is still without supplies, so there is a factor other than 0 to work on when
    // the zero modifier is met.
    EXPECT_TRUE(std::isfinite(m_map[1].GetDivisionModifier(infantry)));

    // An army in a province without owner (at sea) has none.
    m_map.SetRow(3, {kTerrainSea, 3, {}});
    // This army has no supplies at all, which gives a factor on land, so the 0 expected below
    // comes from the province having no owner.
    CVQUnit& embarked = AddUnit(kUnitLand, kOwnerCountry, 3);
    const CDivision& aboard = AddDivision(embarked, 0, 0.0f);
    EXPECT_EQ(m_map[3].GetDivisionModifier(aboard), 0.0f);
    // A carried army has no text.
    embarked.m_carrier = &fleet;
    // Asked of province 1, which has an owner, so the empty text is due to the carrier and not to
    // the missing owner at sea.
    EXPECT_EQ(m_map[1].DescribeDivisionModifiers(aboard), "");
    // The fleet was added before this army and is destroyed before it in TearDown, so the link is
    // taken away while both still exist.
    embarked.m_carrier = nullptr;

    CVQUnit& planes = AddUnit(kUnitAir, kOwnerCountry, 1);
    const CDivision& fighter = AddDivision(planes, 12, 10.0f);
    EXPECT_EQ(m_map[1].GetDivisionModifier(fighter), 0.0f) << "no path, no war";
    EXPECT_EQ(m_map[1].DescribeDivisionModifiers(fighter), "");
    // War and bad weather are added together before the next check: the plane then has a factor of
    // 0.5, and weather is the one line of its text.
    Country(kOwnerCountry).SetWarSummary(1);
    m_map[1].weather = kWeatherBlizzard;
    EXPECT_FLOAT_EQ(m_map[1].GetDivisionModifier(fighter), 0.5f);
    EXPECT_EQ(m_map[1].DescribeDivisionModifiers(fighter), "weather 0.500\n");
}

// All divisions count in the average, those without attrition too: the supplied one gives 0 and
// the starving one its factor, so the result is half of it. A null unit and a unit without
// divisions both give 0, with no division by a count of zero.
TEST_F(AttritionTest, TheAverageOverAUnit) {
    CVQUnit& army = AddUnit(kUnitLand, kOwnerCountry, 1);
    AddDivision(army, 0, 10.0f);
    AddDivision(army, 0, 0.0f);
    const float starving = m_map[1].GetDivisionModifier(*army.m_divisions[1]);
    EXPECT_FLOAT_EQ(m_map[1].GetAverageDivisionModifier(&army), starving / 2.0f);
    EXPECT_EQ(m_map[1].GetAverageDivisionModifier(nullptr), 0.0f);
    CVQUnit& empty = AddUnit(kUnitLand, kOwnerCountry, 1);
    EXPECT_EQ(m_map[1].GetAverageDivisionModifier(&empty), 0.0f);
}

}  // namespace
