// Missions: which unit may take which mission where, the scope rule, the texts, the saved block,
// and the orders that set a mission and move or stop the unit.
#include "UnitTestSupport.h"

#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "core/Text.h"
#include "military/MissionEvents.h"
#include "persistence/ScriptReader.h"
#include "world/Building.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

// Provinces 1-5 land in a line, 6 and 7 sea; 5 is the coast of 6.
class MissionTest : public CUnitWorldTest {
protected:
    // Owners and controllers agree everywhere and all allow flags start on, so a refusal comes
    // from the unit, the province or the war state unless a test clears a flag.
    void SetUp() override {
        CUnitWorldTest::SetUp();
        BuildKeywordMap();
        for (int id : {6, 7}) Province(id).SetTerrain(kTerrainSea);
        for (int id = 1; id < 7; ++id) m_map->Link(id, id + 1);
        for (int id = 1; id <= 3; ++id) m_map->SetOwner(id, kFirst);
        for (int id = 4; id <= 5; ++id) m_map->SetOwner(id, kSecond);
        for (int id = 1; id <= 5; ++id) m_map->SetController(id, id <= 3 ? kFirst : kSecond);
        for (bool& allowed : Country(kFirst).allowedMissions) allowed = true;
        m_map->SetPort(5, 6);
        m_map->SetPort(3, 7);
    }

public:
    // The table rows below build their units through these.
    using CUnitWorldTest::AddDivision;
    using CUnitWorldTest::Country;
    using CUnitWorldTest::Province;

    CVQUnit& Army(int province = 2) {
        CVQUnit& army = AddUnit(kUnitLand, kFirst, province);
        AddDivision(army, 0);
        return army;
    }
    // The group is both placed and based in the province. Its range has to reach from 1 to 7, six
    // provinces away, for the row of type 19.
    CVQUnit& Air(int province = 1) {
        CVQUnit& air = AddUnit(kUnitAir, kFirst, province);
        air.m_base = province;
        CDivision& wing = AddDivision(air, 15);
        wing.m_range = 1000.0f;  // 10 units: the whole line
        return air;
    }
    CVQUnit& Fleet(int province = 6) {
        CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, province);
        CDivision& ship = AddDivision(fleet, 21);
        ship.m_range = 100000.0f;
        return fleet;
    }
    void AddAirBase(int province) { Province(province).AddBuilding(kBuildingTypeAirBase, 1.0f); }
    void AddNavalBase(int province) { Province(province).AddBuilding(kBuildingTypeNavalBase, 1.0f); }
};

TEST_F(MissionTest, ScopeRuleAllowsWideScopesOnlyForWideMissions) {
    struct Case {
        int type, scope;
        bool allowed;
    };
    // Type 17 takes scope 1 while 18 does not. Type 32 lies one past the last type in the next
    // test's table and is refused even with scope 0, which 1, 19 and 26 accept.
    const Case cases[] = {{9, 2, true},  {17, 1, true},  {19, 0, true}, {29, 2, true},  {23, 3, false},
                          {1, 0, true},  {1, 1, false},  {18, 1, false}, {26, 0, true}, {32, 0, false}};
    for (const Case& c : cases) EXPECT_EQ(IsMissionScopeAllowed(c.type, c.scope), c.allowed) << c.type << "/" << c.scope;
}

TEST_F(MissionTest, EveryTypeHasAPassingAndAFailingCase) {
    SetWar(kFirst, kSecond);
    Country(kFirst).SetWarSummary(1);
    using Setup = std::function<CVQUnit&(MissionTest&)>;
    using Breaker = std::function<void(MissionTest&, CVQUnit&)>;
    // With a breaker, the passing province is asked twice, so the no comes from what was spoilt;
    // without one, the same unit is asked about another province, so the no comes from the place.
    // A fail of -1 needs a breaker beside it, or the row would test its passing half alone.
    struct Row {
        int type;
        Setup make;
        int pass;
        int fail;          // used when no breaker is given
        Breaker breakIt;   // spoils the unit (then the passing province is asked again)
    };
    auto army = [](MissionTest& t) -> CVQUnit& { return t.Army(); };
    auto air = [](MissionTest& t) -> CVQUnit& { return t.Air(); };
    auto fleet = [](MissionTest& t) -> CVQUnit& { return t.Fleet(); };
    // Wraps another builder and raises one value of the first division to 5. Both parameters are
    // captured by value because the returned function is called after withValue has ended.
    auto withValue = [](float CDivision::*value, Setup make) {
        return [value, make](MissionTest& t) -> CVQUnit& {
            CVQUnit& unit = make(t);
            (*unit.m_divisions.front()).*value = 5.0f;
            return unit;
        };
    };
    auto outOfFuel = [](MissionTest&, CVQUnit& u) { u.m_divisions.front()->m_outOfFuel = true; };
    auto inRetreat = [](MissionTest&, CVQUnit& u) { u.m_retreating = true; };
    auto withArmyAboard = [](Setup make) {
        return [make](MissionTest& t) -> CVQUnit& {
            CVQUnit& carrier = make(t);
            CVQUnit& troops = t.Army(1);
            troops.SetLocation(0);
            troops.m_carrier = &carrier;
            carrier.m_carried.push_back(&troops);
            return carrier;
        };
    };
    // Serves as the breaker of type 28 and, after each row, as the clean-up. It undoes both ends
    // of the link that withArmyAboard makes.
    auto unload = [](MissionTest&, CVQUnit& u) {
        for (CVQUnit* aboard : u.m_carried) aboard->m_carrier = nullptr;
        u.m_carried.clear();
    };
    // The carrier division goes in behind the ship that Fleet gives, so the breaker of type 31
    // reaches it with back(). Changing its type from 26 to 27 is enough for a refusal, although
    // the attachment stays.
    auto carrierFleet = [](MissionTest& t) -> CVQUnit& {
        CVQUnit& u = t.Fleet();
        CDivision& carrier = t.AddDivision(u, 26);
        carrier.m_range = 100000.0f;
        auto* naval = static_cast<CNavalDivision*>(&carrier);
        naval->m_attachmentTypes[0] = 14;
        naval->m_attachmentCount = 1;
        return u;
    };
    // Type 9 shows a threshold: an m_airAttack of 5 passes and 2 fails, so a value above zero is
    // not enough. Type 5 passes at 1 but fails at 2, where the army stands; type 6 passes at 2 and
    // fails at 3. Type 7 passes with province 0.
    const Row rows[] = {
        {0, army, 1, -1, [](MissionTest& t, CVQUnit&) { t.Country(kFirst).allowedMissions[0] = false; }},
        {1, army, 3, 2, nullptr},
        {2, [](MissionTest& t) -> CVQUnit& { t.AddAirBase(3); return t.Air(); }, 3, 4, nullptr},
        // A fleet rebases to a naval base, not to any harbour: the port of 3 stays when its base goes.
        {2, [](MissionTest& t) -> CVQUnit& { t.AddNavalBase(3); return t.Fleet(7); }, 3, -1,
         [](MissionTest& t, CVQUnit&) { t.Province(3).SetNavalBase(nullptr); }},
        {3, army, 4, 6, nullptr},
        {4, army, 3, 5, nullptr},
        {5, army, 1, 2, nullptr},
        {6, army, 2, 3, nullptr},
        {7, army, 0, 4, nullptr},
        {8, withValue(&CDivision::m_artilleryBombardment, army), 3, 2, nullptr},
        {9, withValue(&CDivision::m_airAttack, air), 4, -1, [](MissionTest&, CVQUnit& u) { u.m_divisions.front()->m_airAttack = 2.0f; }},
        {10, withValue(&CDivision::m_softAttack, air), 4, 6, nullptr},
        {11, withValue(&CDivision::m_hardAttack, air), 5, -1, outOfFuel},
        {12, withValue(&CDivision::m_strategicAttack, air), 4, 2, nullptr},
        {13, withValue(&CDivision::m_strategicAttack, air), 5, 3, nullptr},
        {14, withValue(&CDivision::m_strategicAttack, air), 4, -1, [](MissionTest&, CVQUnit& u) { u.m_divisions.front()->m_missile = true; }},
        {15, withValue(&CDivision::m_softAttack, air), 4, 1, nullptr},
        {16, withValue(&CDivision::m_strategicAttack, air), 4, 6, nullptr},
        {17, withValue(&CDivision::m_navalAttack, air), 6, 4, nullptr},
        {18, withValue(&CDivision::m_navalAttack, air), 5, 4, nullptr},
        {19, withValue(&CDivision::m_navalAttack, air), 7, 5, nullptr},
        {20, withValue(&CDivision::m_transportCapability, air), 2, 4, nullptr},
        {21, withArmyAboard(air), 4, 6, nullptr},
        {22, [](MissionTest& t) -> CVQUnit& { CVQUnit& u = t.Air(); u.m_divisions.front()->m_nuke = true; return u; }, 4, 2, nullptr},
        {23, withValue(&CDivision::m_surfaceDetection, fleet), 7, 5, nullptr},
        {23, withValue(&CDivision::m_surfaceDetection, fleet), 7, -1,
         [](MissionTest&, CVQUnit& u) { u.m_divisions.front()->m_surfaceDetection = 0.0f; }},
        {24, withValue(&CDivision::m_subAttack, fleet), 7, 4, nullptr},
        {25, withValue(&CDivision::m_seaAttack, fleet), 7, -1, [](MissionTest&, CVQUnit& u) { u.m_divisions.front()->m_seaAttack = 0.0f; }},
        {26, withValue(&CDivision::m_shoreBombardment, fleet), 5, 3, nullptr},
        {27, withArmyAboard(fleet), 5, 3, nullptr},
        {28, withArmyAboard(fleet), 3, -1, unload},
        {29, withValue(&CDivision::m_seaAttack, fleet), 7, 3, nullptr},
        {30, carrierFleet, 5, 3, nullptr},
        {31, carrierFleet, 5, -1, [](MissionTest&, CVQUnit& u) { u.m_divisions.back()->m_type = 27; }},
        {3, army, 4, -1, inRetreat},
    };
    // The rows share one world, so what earlier rows built stays: the air base that the first row
    // of type 2 puts in 3 is still there for the rows after it.
    for (const Row& row : rows) {
        SCOPED_TRACE("mission type " + std::to_string(row.type));
        // Row 0 clears a flag of the shared country, so the flags are set again before each row.
        for (bool& allowed : Country(kFirst).allowedMissions) allowed = true;
        CVQUnit& unit = row.make(*this);
        // Asked before anything is spoilt: without this yes, the later no could come from a unit
        // that never qualified.
        EXPECT_TRUE(CMission::IsMissionValid(unit, row.type, row.pass)) << "passing case";
        if (row.breakIt) {
            row.breakIt(*this, unit);
            EXPECT_FALSE(CMission::IsMissionValid(unit, row.type, row.pass)) << "spoilt unit";
        } else if (row.fail >= 0) {
            EXPECT_FALSE(CMission::IsMissionValid(unit, row.type, row.fail)) << "failing province " << row.fail;
        }
        // Units of earlier rows live on in the fixture. A fleet deletes what it still carries, and
        // the fixture owns the army too, so the link is cut here to keep the army from being
        // deleted twice.
        unload(*this, unit);
    }
}

TEST_F(MissionTest, CanAssignAddsTheOrderWindowRules) {
    SetWar(kFirst, kSecond);
    CVQUnit& army = Army(2);
    EXPECT_FALSE(CMission::CanAssign(army, 4, 2)) << "no support of the own province";
    EXPECT_FALSE(CMission::CanAssign(army, 6, 3)) << "reserves only where it stands";
    EXPECT_TRUE(CMission::CanAssign(army, 6, 2));
    CVQUnit& bomber = Air(1);
    bomber.m_divisions.front()->m_strategicAttack = 5.0f;
    Country(kFirst).SetWarSummary(1);
    EXPECT_TRUE(CMission::CanAssign(bomber, 12, 4));
    // Only this byte changes between the two calls, so the second answer shows that the flag is
    // looked up by mission type.
    Country(kFirst).allowedMissions[12] = false;
    EXPECT_FALSE(CMission::CanAssign(bomber, 12, 4)) << "the owner's allow byte";
}

TEST_F(MissionTest, TargetTextFollowsTheScope) {
    g_text.Store("PROV3", "Third");
    struct Case {
        int type, scope;
        std::string expected;
    };
    // The target is 3 in every case, so an empty text comes from the type or the scope. Types 0
    // and 6 name no province even with a target set, and scope 7, above the 3 that a saved block
    // may hold, gives nothing.
    const Case cases[] = {{0, 0, ""}, {6, 0, ""}, {1, 2, "Third"}, {18, 3, "Third"}, {10, 0, "Third"}, {10, 7, ""}};
    for (const Case& c : cases) {
        CMission mission;
        mission.m_type = c.type;
        mission.m_scope = c.scope;
        mission.m_target = 3;
        EXPECT_EQ(mission.GetTargetText(), c.expected) << c.type << "/" << c.scope;
    }
}

TEST_F(MissionTest, StatusLineOfAnIdleUnitWithoutMissionHasNoTarget) {
    g_text.Store("HAVE_NO_MISSION", "Idle");
    g_text.Store("MISSION_MOVE", "Move");
    g_text.Store("MISSION_ATTACK", "Attack");
    g_text.Store("PROV3", "Third");
    g_text.Store("PROV4", "Fourth");
    CVQUnit& army = Army(2);
    EXPECT_EQ(army.GetMission().GetStatusText(army), "Idle");
    // After the target come scope, percentage, night and day. Province 3 is the army's own
    // country's, so type 1 reads as a move; 4 is asked about once the war is set and reads as an
    // attack.
    army.GetMission().Assign(1, 3, 0, 0.25f, false, true, CGameDate(), CGameDate());
    EXPECT_EQ(army.GetMission().GetStatusText(army), "Move:Third") << "an attack on a friend is a move";
    SetWar(kFirst, kSecond);
    army.GetMission().Assign(1, 4, 0, 0.25f, false, true, CGameDate(), CGameDate());
    EXPECT_EQ(army.GetMission().GetStatusText(army), "Attack:Fourth");
}

TEST_F(MissionTest, DescriptionFormatsTextTableEntriesSafely) {
    g_text.Store("MISSION_GROUND_ATTACK", "Ground attack");
    // To printf, %n is an order to store a count through a pointer. The expected text fills the %s
    // and keeps %n as plain characters, so table text must not be handed to printf as it stands.
    g_text.Store("MISSION_TARGET", "Target %s%n\n");
    g_text.Store("MISSION_DAYS", "Days\n");
    g_text.Store("MISSION_PERC", "Break at %.0f\n");
    g_text.Store("MISSION_STARTED", "Started\n");
    g_text.Store("PROV3", "Third");
    CVQUnit& air = Air(1);
    // The 0.3 comes out as a percentage: 0.3 x 100 through %.0f gives 30.
    air.GetMission().Assign(10, 3, 0, 0.3f, false, true, CGameDate(), CGameDate());
    EXPECT_EQ(air.GetMission().GetDescription(air), "Ground attack\nTarget Third%n\nDays\nBreak at 30\nStarted\n");
}

TEST_F(MissionTest, BlockRoundTripOmitsZeroDatesAndAcceptsFrequency) {
    CMission offMap;
    {
        CScriptReader reader;
        // Texts given to Read start after the block's opening brace and end with its closing one.
        reader.OpenText("type = attack target = 9999 }", "mission");
        offMap.Read(reader);
    }
    EXPECT_EQ(offMap.m_target, 0) << "a target off the map names none";
    CMission read;
    {
        CScriptReader reader;
        reader.OpenText("type = ground_attack target = 3 missionscope = 2 percentage = 0.5 night = yes day = no "
                        "frequency = 4 }",
                        "mission");
        EXPECT_EQ(read.Read(reader), 0);
    }
    EXPECT_EQ(read.m_type, 10);
    EXPECT_EQ(read.m_scope, 2);
    EXPECT_TRUE(read.m_night);
    EXPECT_FALSE(read.m_day);
    EXPECT_EQ(read.m_start.GetYear(), 0);

    CLSList* script = read.ToScript();
    EXPECT_EQ(script->GetCount(), 6) << "no dates and no task written";
    CLScript::Release(script);
    // A task and its location add two entries, 6 + 2 = 8. Each ToScript call here returns a list
    // the test must release, which is why the first one went before the pointer was used again.
    read.m_task = 1;
    read.m_taskTarget = 4;
    script = read.ToScript();
    EXPECT_EQ(script->GetCount(), 8);
    CLScript::Release(script);
}

struct MissionReadFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Throwing from the handler leaves Read at the refused entry and carries the report to the catch
// below, so the remaining rows can still run.
[[noreturn]] void ThrowMissionReadFailure(const std::string& report) { throw MissionReadFailure(report); }

// A saved mission holds only what a mission order may carry: the reader stops, naming the line,
// at what the order's decoder would refuse.
TEST_F(MissionTest, ASavedMissionWithValuesNoOrderCarriesStopsTheReading) {
    // The handler is set through a static function, not on one reader, so the previous one is kept
    // for the last line of the test to put back.
    const CScriptReader::FailHandler previous = CScriptReader::SetFailHandler(ThrowMissionReadFailure);
    struct Case {
        const char* text;
        const char* message;  // null: read
    };
    const Case cases[] = {
        {"type = ground_attack target = 3\nmissionscope = 3 task = 1 }", nullptr},
        {"type = sightseeing target = 3 }", "(Mission : Unknown type) 'type = sightseeing' Line = 1"},
        {"type = ground_attack target = 3\nmissionscope = 4 }", "(Mission : Illegal scope) 'missionscope = 4' Line = 2"},
        {"type = ground_attack missionscope = -1 }", "(Mission : Illegal scope)"},
        {"type = attack target = 3\n\ntask = 2 }", "(Mission : Illegal task) 'task = 2' Line = 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CMission mission;
        CScriptReader reader;
        reader.OpenText(c.text, "mission");
        try {
            mission.Read(reader);
            EXPECT_EQ(c.message, nullptr) << "read without a stop";
        } catch (const MissionReadFailure& failure) {
            // A stop in a row without a message ends the test here, before find is given a null
            // pointer.
            ASSERT_NE(c.message, nullptr) << failure.what();
            EXPECT_NE(std::string(failure.what()).find(c.message), std::string::npos) << failure.what();
        }
    }
    CScriptReader::SetFailHandler(previous);
}

TEST_F(MissionTest, TheTaskLocationComesBackWhereverItLies) {
    // What the play reads of a mission without a task (raids, air supply, reserves) is its task
    // location: the target when the block names none, else the location written.
    struct Case {
        const char* what;
        int task, location;
        bool written;
    };
    // The target is 3 in every row. Task 0 at 3 is what a reader assumes anyway, so 6 entries are
    // written; task 0 at 2 differs from the target and task 1 is a real task, so both give 8.
    const Case cases[] = {
        {"no task, at its target", 0, 3, false},
        {"no task, stopped on its way", 0, 2, true},
        {"on its way to a task location", 1, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMission mission;
        mission.m_type = 10;
        mission.m_target = 3;
        mission.m_task = c.task;
        mission.m_taskTarget = c.location;
        CLSList* script = mission.ToScript();
        EXPECT_EQ(script->GetCount(), c.written ? 8 : 6);
        CLScript::Release(script);
        // The text is put together by hand, so reading is checked apart from writing. In the first
        // row neither key is present, and the location 3 expected below must come from the target.
        std::string text = "type = ground_attack target = 3";
        if (c.written) text += " task = " + std::to_string(c.task) + " location = " + std::to_string(c.location);
        CMission read;
        CScriptReader reader;
        reader.OpenText(text + " }", "mission");
        read.Read(reader);
        EXPECT_EQ(read.m_task, c.task);
        EXPECT_EQ(read.m_taskTarget, c.location);
    }
}

}  // namespace
