// The unit and division commands: shares of a country's units, corps made and filled by the
// commands after them, divisions deployed, removed and their units deleted. Events addressed to
// countries run for real; the division creation (whose receiver lives with the country's
// production) is stood in for by the test.
#include "CommandSupport.h"
#include "TriggerWorld.h"

#include "core/Identity.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "scripted/Command.h"
#include "scripted/CommandExecution.h"
#include "world/Building.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One posted event as the tests look at it. The bytes at 26 are read in two ways, as an identity
// and as a plain int, for each event alike; which reading means something depends on the event's
// type.
struct SUnitPosted {
    ECommandPosting how;
    uint16_t type;
    CVQID addressee;
    CVQID object;  // the identity at 26
    int32_t value;  // the int at 26
};

// Records every event; runs on this machine those that the country receives, and makes the new
// division of a creation event in the country's pool.
class CRunningPoster : public CCommandPoster {
public:
    // Notes the event down before running it, because running hands the event over and it cannot
    // be read afterwards.
    void Post(ECommandPosting how, std::unique_ptr<CVQEvent> event, const CGameDate*) override {
        const auto data = event->GetData();
        // The identity takes two fields: its type is the 16-bit number at 26 and its number is the
        // 32-bit one at 30.
        const CVQID object{EventBytes::ReadU16(data, 26), EventBytes::ReadI32(data, 30)};
        posted.push_back({how, event->GetType(), event->GetAddressee(), object, EventBytes::ReadI32(data, 26)});
        // With run off the poster only records, so the world stays as it was and later commands
        // see no effect of earlier ones.
        if (!run) return;
        if (event->GetType() == _CVQEVT_CREATE_DIVISION_) {
            CVQCountry* country = GetCountry(event->GetAddressee().id);
            auto division = std::make_unique<CDivision>(EventBytes::ReadU8(data, 34), FieldText(*event, 37, 65).c_str());
            // The division takes the identity carried by the event, so that commands later in the
            // same list can find it under that identity.
            division->SetID(object);
            division->m_country = country->GetIndex();
            country->GetDivisions().push_back(std::move(division));
            return;
        }
        // Only events addressed to a country are carried out; others are recorded and dropped.
        if (event->GetAddressee().type != kIdTypeCountry) return;
        // Keeps the event on this machine and has it processed at once, so its effect is in place
        // before the next command of the list is executed.
        event->SetSend(false);
        event->SetRunLocally(true);
        CVQEvent::ProcessNow(std::move(event));
    }
    int Count(uint16_t type) const {
        int n = 0;
        for (const auto& one : posted) n += one.type == type ? 1 : 0;
        return n;
    }
    std::vector<SUnitPosted> posted;
    bool run = true;
};

class CommandUnitsTest : public ::testing::Test {
protected:
    // Swaps in the recording poster and remembers the earlier one, then sets up two countries and
    // eight provinces.
    CommandUnitsTest() {
        m_previous = SetCommandPoster(&m_poster);
        m_country = &m_world.AddCountry(kSelf);
        m_other = &m_world.AddCountry(kOther);
        m_world.MakeProvinces(8);
        // Identities made by the commands start at 1000, clear of the small numbers that the tests
        // give to their own units and divisions.
        g_nextDynamicId = CVQID(kIdTypeFirstDynamic, 1000);
        // A low limit, so that a third air division already needs a second group.
        m_world.Rules().maxAirGroupDivisions = 2;
    }
    // The recording poster is a member and dies with the fixture, so the earlier one must be put
    // back here.
    ~CommandUnitsTest() override { SetCommandPoster(m_previous); }

    // Reads the text and executes it, with the record emptied first so that it holds this run's
    // events alone. Walk 0 executes the commands for the country and walk 2 applies them locally;
    // another value would run nothing.
    void Run(const std::string& body, int walk = 0) {
        m_poster.posted.clear();
        const auto list = ReadCommandText<CVQCommandList>(body);
        if (walk == 0) ExecuteCommands(list, m_country, nullptr, nullptr);
        if (walk == 2) ApplyCommandsLocally(list, m_country);
    }
    // Makes a unit with a fixed number, so that a command text can name it. A kind that is neither
    // land nor naval gives an air unit.
    CVQUnit* Unit(int kind, int province, int id) {
        const CVQID made(kIdTypeFirstDynamic, id);
        if (kind == kUnitLand) return m_country->CreateLandUnit(province, made, GetCurrentDate(), CVQID(), CVQID(), "unit");
        if (kind == kUnitNaval) return m_country->CreateNavalUnit(province, made, GetCurrentDate(), CVQID(), CVQID(), "unit");
        return m_country->CreateAirUnit(province, made, GetCurrentDate(), CVQID(), CVQID(), "unit");
    }
    // Puts a division into the country's pool without a unit. The returned pointer stays good when
    // the pool grows, since the pool holds owning pointers and the division itself does not move.
    CDivision* PoolDivision(int type, int id) {
        auto division = std::make_unique<CDivision>(type, "pooled");
        division->SetID(CVQID(kIdTypeFirstDynamic, id));
        division->m_country = kSelf;
        CDivision* made = division.get();
        m_country->GetDivisions().push_back(std::move(division));
        return made;
    }
    // Puts a division straight into a unit and sets its link back to that unit by hand; the
    // country's pool is not touched.
    CDivision* UnitDivision(CVQUnit& unit, int type, int id) {
        auto division = std::make_unique<CDivision>(type, "held");
        division->SetID(CVQID(kIdTypeFirstDynamic, id));
        division->m_country = kSelf;
        division->m_unit = &unit;
        CDivision* made = division.get();
        unit.m_divisions.push_back(std::move(division));
        return made;
    }

    static constexpr int kSelf = 3;
    // The country that the command texts call ENG.
    static constexpr int kOther = 1;
    CTriggerWorld m_world;
    CRunningPoster m_poster;
    CCommandPoster* m_previous = nullptr;
    CVQCountry* m_country = nullptr;
    CVQCountry* m_other = nullptr;
};

TEST_F(CommandUnitsTest, SharesOfTheControlledUnits) {
    // Nothing is carried out, so each case starts from the same five armies and one fleet.
    m_poster.run = false;
    for (int i = 0; i < 5; ++i) Unit(kUnitLand, 1, 10 + i);
    Unit(kUnitLand, 1, 20)->m_controller = kOther;  // neither taken nor counted
    m_world.Province(1).AddBuilding(kBuildingTypeNavalBase, 1.0f);  // a fleet is made only in a port
    Unit(kUnitNaval, 1, 21);
    struct SCase {
        const char* body;
        uint16_t type;
        int posted;
    };
    // Of five armies 50 percent is 2.5, cut to 2, and 40 percent is exactly 2. A share of 150
    // takes the five there are and no more. With -1 the armies are meant, with -2 the fleet, and
    // -5 matches no kind, so nothing is posted.
    const SCase cases[] = {
        {"command = { type = delete_unit which = -1 when = 50 }", 59, 2},
        {"command = { type = delete_unit which = -1 when = 150 }", 59, 5},
        {"command = { type = switch_allegiance which = -1 when = 150 where = ENG }", 187, 5},
        {"command = { type = switch_allegiance which = -1 when = 40 where = ENG }", 187, 2},
        {"command = { type = switch_allegiance which = -2 when = 100 where = ENG }", 187, 1},
        {"command = { type = delete_unit which = -5 when = 100 }", 59, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Run(c.body);
        ASSERT_EQ(static_cast<int>(m_poster.posted.size()), c.posted);
        std::vector<CVQID> taken;
        for (const auto& one : m_poster.posted) {
            EXPECT_EQ(one.type, c.type);
            EXPECT_NE(one.object, CVQID(kIdTypeFirstDynamic, 20));
            // A share must not name the same unit twice, or fewer units would be hit than were
            // counted.
            for (const CVQID& earlier : taken) EXPECT_NE(earlier, one.object);
            taken.push_back(one.object);
            // A deletion goes to the country that has the units, a change of allegiance to the
            // country that receives them.
            EXPECT_EQ(one.addressee, CVQID(kIdTypeCountry, c.type == 59 ? kSelf : kOther));
        }
    }
}

TEST_F(CommandUnitsTest, SingleUnitForms) {
    m_poster.run = false;
    CVQUnit* unit = Unit(kUnitLand, 1, 10);
    // The unit is named by its identity: which gives the type and value the number, 10.
    Run("command = { type = switch_allegiance which = 4712 value = 10 where = ENG }");
    ASSERT_EQ(m_poster.posted.size(), 1u);
    EXPECT_EQ(m_poster.posted[0].object, unit->GetID());
    // A target that is no country of this world stops the command before anything is posted.
    Run("command = { type = switch_allegiance which = 4712 value = 10 where = 99 }");
    EXPECT_TRUE(m_poster.posted.empty());
    // A unit already marked as deleted is passed over, though its identity still matches.
    unit->m_deleted = true;
    Run("command = { type = delete_unit which = 4712 value = 10 }");
    EXPECT_TRUE(m_poster.posted.empty());
}

TEST_F(CommandUnitsTest, CorpsFilledByTheFollowingDivisions) {
    // The value 0 makes a land corps. The divisions after it join the corps where they fit,
    // without naming it.
    Run("command = { type = add_corps which = First value = 0 where = 2 }"
        "command = { type = add_division which = A value = infantry }"
        "command = { type = add_division which = B value = armor }"
        "command = { type = add_division which = C value = destroyer }");
    ASSERT_EQ(m_country->GetUnitList().GetCount(), 1);
    const CVQUnit* corps = m_country->GetUnitList().GetHead();
    EXPECT_EQ(corps->GetLocation(), 2);
    EXPECT_EQ(corps->m_divisions.size(), 2u);  // the destroyer does not fit an army
    // The destroyer is still created but stays in the pool, where it is the only division left.
    EXPECT_EQ(m_country->GetDivisions().size(), 1u);

    // This list makes no corps, and the one from the earlier run is not carried over to it. Both
    // divisions stay in the pool beside the destroyer, which makes three, and no division is added
    // to a unit.
    Run("command = { type = add_division which = D value = infantry } command = { type = add_division which = E value = infantry }");
    EXPECT_EQ(m_country->GetDivisions().size(), 3u);
    EXPECT_EQ(m_poster.Count(_CVQEVT_ADD_DIVISION_), 0);
}

TEST_F(CommandUnitsTest, ActivatedDivisions) {
    // A full air group gets a new one beside it, in the same province.
    for (int id : {40, 41, 42}) PoolDivision(12, id);
    // Divisions 40 and 41 fill the group made by the first command. The limit is two, so 42 brings
    // a second group, which accounts for two created groups against three activations.
    Run("command = { type = add_corps value = 2 where = 3 }"
        "command = { type = activate_division which = 4712 value = 40 where = 3 }"
        "command = { type = activate_division which = 4712 value = 41 where = 3 }"
        "command = { type = activate_division which = 4712 value = 42 where = 3 }");
    EXPECT_EQ(m_poster.Count(_CVQEVT_CREATE_AIR_), 2);
    EXPECT_EQ(m_poster.Count(_CVQEVT_ACTIVATE_DIVISION_), 3);
    ASSERT_EQ(m_country->GetUnitList().GetCount(), 2);
    EXPECT_EQ(m_country->GetUnitList().GetHead()->m_divisions.size(), 2u);
    EXPECT_EQ(m_country->GetUnitList().GetTailNode()->value->m_divisions.size(), 1u);
    EXPECT_EQ(m_country->GetUnitList().GetTailNode()->value->GetLocation(), 3);

    // An enemy's province: without "when" no corps and province 0; with it, a corps there.
    m_world.Province(5).SetOwner(m_other);
    // Ownership by the other country is not enough; the war is what makes province 5 an enemy's.
    m_country->GetRelation(kOther).war = 1;
    PoolDivision(0, 41);
    Run("command = { type = activate_division which = 4712 value = 41 where = 5 }");
    EXPECT_EQ(m_poster.Count(_CVQEVT_CREATE_ARMY_), 0);
    ASSERT_EQ(m_poster.posted.size(), 1u);
    EXPECT_EQ(m_poster.posted[0].type, _CVQEVT_ACTIVATE_DIVISION_);
    // The activation is still posted, but its province is 0 instead of the 5 in the text.
    EXPECT_EQ(m_poster.posted[0].value, 0);
    // The same division is named again: the run before did not place it, so it can still be put
    // into the new corps.
    Run("command = { type = activate_division which = 4712 value = 41 where = 5 when = 1 }");
    EXPECT_EQ(m_poster.Count(_CVQEVT_CREATE_ARMY_), 1);
    EXPECT_EQ(m_poster.Count(_CVQEVT_ADD_DIVISION_), 1);
    EXPECT_EQ(m_country->GetUnitList().GetTailNode()->value->GetLocation(), 5);
    EXPECT_EQ(m_country->GetUnitList().GetTailNode()->value->m_divisions.size(), 1u);
    EXPECT_EQ(m_poster.posted.back().value, 5);

    // The list keeps its province for the next run (a technology's list runs again): once the
    // war is over the same list places the division there.
    PoolDivision(0, 43);
    // The list is read once and kept, because Run would read the text anew each time and hide a
    // province that the first execution had overwritten.
    const auto kept = ReadCommandText<CVQCommandList>("command = { type = activate_division which = 4712 value = 43 where = 5 }");
    m_poster.posted.clear();
    ExecuteCommands(kept, m_country, nullptr, nullptr);
    ASSERT_FALSE(m_poster.posted.empty());
    EXPECT_EQ(m_poster.posted.back().value, 0);
    // Peace is the only change between the two executions, so the step from province 0 to 5 comes
    // from the relation and not from the list.
    m_country->GetRelation(kOther).war = 0;
    m_poster.posted.clear();
    ExecuteCommands(kept, m_country, nullptr, nullptr);
    ASSERT_FALSE(m_poster.posted.empty());
    EXPECT_EQ(m_poster.posted.back().value, 5);
}

TEST_F(CommandUnitsTest, RemovedLastDivisionDeletesItsUnit) {
    m_poster.run = false;
    CVQUnit* army = Unit(kUnitLand, 1, 50);
    UnitDivision(*army, 0, 51);
    // The recording poster does not run the kill, so the stand-in empties the unit itself.
    struct CEmptying : CCommandPoster {
        CVQUnit* unit = nullptr;
        std::vector<uint16_t> types;
        void Post(ECommandPosting, std::unique_ptr<CVQEvent> event, const CGameDate*) override {
            types.push_back(event->GetType());
            // Execution looks at the unit again after the kill, so it must be empty by then for
            // the deletion to follow.
            if (event->GetType() == _CVQEVT_KILL_DIVISION_) unit->m_divisions.clear();
        }
    } emptying;
    emptying.unit = army;
    // Takes the place of the fixture's poster for the rest of the test. The destructor still
    // restores the one that was set before the fixture.
    SetCommandPoster(&emptying);
    Run("command = { type = remove_division which = 4712 value = 51 }");
    // The order counts: the division is killed first, and its unit is deleted only once it stands
    // empty.
    EXPECT_EQ(emptying.types, (std::vector<uint16_t>{_CVQEVT_KILL_DIVISION_, _CVQEVT_UNITDELETE_}));

    UnitDivision(*army, 0, 52);
    emptying.types.clear();
    // The local walk posts the kill alone and no deletion, although the unit ends up just as
    // empty.
    Run("command = { type = remove_division which = 4712 value = 52 }", 2);
    EXPECT_EQ(emptying.types, (std::vector<uint16_t>{_CVQEVT_KILL_DIVISION_}));
}

TEST_F(CommandUnitsTest, DivisionExperienceByExactName) {
    CVQUnit* army = Unit(kUnitLand, 1, 60);
    CDivision* held = UnitDivision(*army, 0, 61);
    CDivision* other = UnitDivision(*army, 0, 62);
    // The two names differ only in the case of the first letter, so a comparison that ignores case
    // would change both divisions.
    other->SetName("Held");
    // Changes are added and the result is kept within 0 and 100: 10 + 95 is 105 and becomes 100,
    // and 10 - 30 is -20 and becomes 0. A set value has the same bounds and loses its fraction, so
    // 42.9 becomes 42.
    const struct {
        const char* command;
        float before;
        float after;
    } cases[] = {
        {"type = change_unit_xp which = held value = 30", 10.0f, 40.0f},
        {"type = change_unit_xp which = held value = 95", 10.0f, 100.0f},
        {"type = change_unit_xp which = held value = -30", 10.0f, 0.0f},
        {"type = set_unit_xp which = held value = 250", 10.0f, 100.0f},
        {"type = set_unit_xp which = held value = -5", 10.0f, 0.0f},
        {"type = set_unit_xp which = held value = 42.9", 10.0f, 42.0f},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.command);
        // The cases share both divisions, so their experience is put back to 10 before each run.
        held->m_experience = entry.before;
        other->m_experience = entry.before;
        Run(std::string("command = { ") + entry.command + " }");
        EXPECT_FLOAT_EQ(held->m_experience, entry.after);
        EXPECT_FLOAT_EQ(other->m_experience, entry.before);  // a name in another case is not matched
    }
}

}  // namespace
