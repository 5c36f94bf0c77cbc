// The walks over command lists: what each command type posts (class bytes, type, addressee, how),
// how the removal walk differs, the direct changes, and what the local walk applies.
#include "CommandSupport.h"
#include "TriggerWorld.h"
#include "../events/NetworkRole.h"

#include "ai/AIKing.h"
#include "ai/Preferences.h"
#include "country/CountryKinds.h"
#include "country/economy/Development.h"
#include "events/Client.h"
#include "events/CommandEvents.h"
#include "events/Scheduler.h"
#include "events/servers/Servers.h"
#include "military/DivisionTemplate.h"
#include "shell/Player.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "rules/Personality.h"
#include "core/Identity.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "scripted/Command.h"
#include "scripted/CommandExecution.h"

#include "persistence/Game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs scripted command text against a small test world and checks the event records it posts or
// the values it changes in place. Read turns text into a command list, Run executes it in the walk
// chosen by number (0 executed, 1 removal, 2 local), and a recording poster keeps each record's
// bytes for checks by offset. The fixture installs that poster when built and puts the earlier one
// back when destroyed. Many tests also set globals such as g_global, g_game or the network role,
// so put back what a test replaces. The last test checks record sizes in the event catalogue and
// runs no walk.
struct SPosted {
    ECommandPosting how;
    uint16_t type;
    CVQID addressee;
    std::vector<uint8_t> bytes;
    int size;
    bool delayed;

    // Offsets count from the start of the whole record, header included. Events without fields of
    // their own are 26 bytes long, so the first field of the others is at 26.
    int32_t I32(size_t at) const { return EventBytes::ReadI32(bytes, at); }
    float F32(size_t at) const { return EventBytes::ReadF32(bytes, at); }
    uint8_t U8(size_t at) const { return EventBytes::ReadU8(bytes, at); }
    // An identity takes eight bytes: a 16-bit type at the offset and a 32-bit number four bytes
    // on, with two bytes between them not read. Two identities in a row therefore sit at 26 and
    // 34, as in the trigger event.
    CVQID ID(size_t at) const { return {EventBytes::ReadU16(bytes, at), EventBytes::ReadI32(bytes, at + 4)}; }
};

// Stands in for real posting: events are recorded and dropped, never run. A posted command
// therefore changes nothing in the world, and a test that needs its effect sets the state by hand.
class CRecordingPoster : public CCommandPoster {
public:
    // The event belongs to this call and is destroyed when it returns, so its bytes are copied out
    // and no pointer to it is kept. The date is ignored; a delayed post is recognised by its flag
    // and its way of posting.
    void Post(ECommandPosting how, std::unique_ptr<CVQEvent> event, const CGameDate*) override {
        const auto data = event->GetData();
        posted.push_back({how, event->GetType(), event->GetAddressee(), {data.begin(), data.end()},
                          event->GetDataSize(), event->IsDelayed()});
    }
    // Holds the posts in the order they were made, which the tests with several posts rely on.
    std::vector<SPosted> posted;
};

class CommandWalkTest : public ::testing::Test {
protected:
    CommandWalkTest() {
        // The poster is a member of the fixture, so the destructor must put the earlier one back;
        // otherwise the global would point to a destroyed object once the test ends.
        m_previous = SetCommandPoster(&m_poster);
        m_country = &m_world.AddCountry(kSelf);
        m_other = &m_world.AddCountry(kOther);
        // The tests use low numbers as provinces of the table, and numbers such as 99, 900 and
        // 99999 as ones outside it.
        m_world.MakeProvinces(8);
    }
    ~CommandWalkTest() override { SetCommandPoster(m_previous); }

    // An action body; a body that is one command's fields is that command's list.
    static CVQCommandList Read(const std::string& body) {
        // rfind from position 0 can match only at the very start, so this asks whether the text
        // begins with "command". "type = vp value = 7" becomes "command = { type = vp value = 7
        // }". Empty text is left as it is and gives an empty list. A list must not begin with a
        // space, or it would be wrapped a second time.
        const bool single = !body.empty() && body.rfind("command", 0) != 0;
        return ReadCommandText<CVQCommandList>(single ? "command = { " + body + " }" : body);
    }
    // Returns a reference to the poster's own vector, which the next Run clears and refills.
    // Finish the checks on one result before running again, or copy it. A walk number outside 0 to
    // 2 runs nothing and gives an empty result.
    const std::vector<SPosted>& Run(const std::string& body, int walk = 0) {
        m_poster.posted.clear();
        const CVQCommandList list = Read(body);
        // No firing event and no controller are passed here; a test that needs a controller calls
        // ExecuteCommands itself.
        if (walk == 0) ExecuteCommands(list, m_country, nullptr, nullptr);
        if (walk == 1) ExecuteCountryCommands(list, m_country);
        if (walk == 2) ApplyCommandsLocally(list, m_country);
        return m_poster.posted;
    }

    // The two walks post the same records, in the same order.
    void ExpectSameBytes(const std::string& body, int first, int second) {
        // The first result must be a copy, since the second Run clears the vector it came from.
        // The second may stay a reference because nothing runs after it.
        const auto one = Run(body, first);
        const auto& other = Run(body, second);
        // Stops here when the counts differ, so the loop below cannot index past the shorter list.
        // Whole records are compared, header included, but not the way they were posted.
        ASSERT_EQ(one.size(), other.size());
        for (size_t i = 0; i < one.size(); ++i) EXPECT_EQ(one[i].bytes, other[i].bytes) << i;
    }

    static constexpr int kSelf = 3;   // GER
    static constexpr int kOther = 1;  // ENG
    CTriggerWorld m_world;
    CRecordingPoster m_poster;
    CCommandPoster* m_previous = nullptr;
    CVQCountry* m_country = nullptr;
    CVQCountry* m_other = nullptr;
};

using P = ECommandPosting;

// One field of a posted record: its offset, its form ('i' int32, 'f' float32, 'b' byte) and value.
struct SField {
    // Counted from the start of the record, as for the readers of SPosted.
    size_t at;
    char form;
    // A double holds every int32 value exactly, so one member serves all three forms; ExpectFields
    // converts it back before comparing.
    double value;
};

// Checks only the listed offsets, so a row may leave out fields it says nothing about. A form
// letter other than the three known ones checks nothing and does not fail.
void ExpectFields(const SPosted& posted, std::initializer_list<SField> fields) {
    for (const auto& field : fields) {
        // Adds the offset to a failure message, which would otherwise not tell which field of the
        // record was wrong.
        SCOPED_TRACE(field.at);
        if (field.form == 'i') {
            EXPECT_EQ(posted.I32(field.at), static_cast<int32_t>(field.value));
        }
        if (field.form == 'f') {
            EXPECT_FLOAT_EQ(posted.F32(field.at), static_cast<float>(field.value));
        }
        if (field.form == 'b') {
            EXPECT_EQ(posted.U8(field.at), static_cast<uint8_t>(field.value));
        }
    }
}

struct SRow {
    const char* body;
    P how;
    uint16_t type;
    CVQID addressee;
    // The list only refers to an array made along with the row's braces. Rows have to be written
    // in place in a table that outlives their use; a row copied out of its table would point to
    // values that are gone.
    std::initializer_list<SField> fields;
    float removal;  // the amount the removal walk posts at 26 or its row's amount field; NAN: no amount
    // Read only when removal is a number; the rows with NAN put 0 here.
    size_t amountAt;
};

// Repeats the value of kSelf, which is a protected member of the fixture and cannot be named out
// here. The two have to change together.
constexpr CVQID kSelfID{kIdTypeCountry, 3};

// Each row runs in both walks and must give exactly one post with the same type, addressee and way
// of posting. Only the amounts may differ between the walks, so the fields are compared for the
// executed walk and the removal amount for the other.
TEST_F(CommandWalkTest, SingleEventRowsInBothWalks) {
    // Fractions are treated by command type. Purge and max_reactor_size round to the nearest whole
    // number with halves to even: 2.5 gives 2, 3.5 gives 4, 2.6 gives 3. steal_tech and
    // carrier_level cut towards zero: 4.7 gives 4, -2.9 gives -2. nuke_damage turns a percentage
    // into a fraction, 25 into 0.25. On removal some amounts change sign, as building_eff_mod does
    // from 10 to -10, while others such as vp and max_amphib_mod keep theirs.
    const SRow rows[] = {
        {"type = relation which = ENG value = 10", P::kQueued, 305, kSelfID, {{26, 'f', 10}, {30, 'f', 0}, {34, 'i', 3}, {38, 'i', 1}}, 10, 26},
        {"type = vp value = 7", P::kQueued, 324, kSelfID, {{26, 'f', 7}, {30, 'i', 5}}, 7, 26},
        {"type = dissent value = -1.5", P::kQueued, 344, kSelfID, {{26, 'f', -1.5}}, -1.5, 26},
        {"type = purge which = 2 value = 2.5", P::kQueued, 343, kSelfID, {{26, 'i', 2}, {30, 'i', 2}}, NAN, 0},
        {"type = purge which = 2 value = 3.5", P::kQueued, 343, kSelfID, {{30, 'i', 4}}, NAN, 0},
        {"type = set_leader_skill which = 12 value = 3", P::kQueued, 347, kSelfID, {{26, 'i', 6}, {30, 'i', 12}, {34, 'i', 3}}, NAN, 0},
        {"type = remove_team_research_type which = 5 value = 2", P::kQueued, 355, kSelfID, {{26, 'i', 10}, {34, 'i', 2}}, NAN, 0},
        {"type = ChiefOfAir which = 9", P::kAtOnce, 307, kSelfID, {{26, 'i', 9}, {30, 'i', 9}, {34, 'i', 9}, {38, 'b', 0}}, NAN, 0},
        {"type = capital which = 4", P::kQueued, 292, CVQID(kIdTypeProvince, 4), {{26, 'i', 4}, {30, 'b', 1}}, NAN, 0},
        {"type = free_ic value = 3", P::kAtOnce, 293, kSelfID, {{26, 'i', -3}, {30, 'i', -1}, {34, 'f', 3}}, 3, 34},
        {"type = free_money value = 3", P::kAtOnce, 293, kSelfID, {{26, 'i', 4}}, NAN, 0},
        {"type = oilpool value = 5 where = 2", P::kQueued, 372, kSelfID, {{26, 'f', 5}, {30, 'i', 2}}, 5, 26},
        {"type = energypool value = 5 where = 2", P::kQueued, 373, kSelfID, {{26, 'f', 5}, {30, 'i', -1}}, 5, 26},
        {"type = steal_tech which = 9 value = 4.7", P::kQueued, 365, kSelfID, {{26, 'i', 4}}, NAN, 0},
        {"type = civil_war", P::kQueued, 360, kSelfID, {{26, 'i', 0}}, NAN, 0},
        {"type = civil_war which = ENG", P::kQueued, 360, kSelfID, {{26, 'i', 1}}, NAN, 0},
        {"type = money value = 100", P::kQueued, 378, kSelfID, {{26, 'f', 100}, {30, 'i', -1}}, 100, 26},
        {"type = peace which = ENG value = 0.5", P::kQueued, 379, kSelfID, {{26, 'i', 1}, {30, 'b', 1}}, NAN, 0},
        {"type = peace which = ENG value = 0", P::kQueued, 379, kSelfID, {{30, 'b', 0}}, NAN, 0},
        {"type = access which = ENG", P::kQueued, 380, kSelfID, {{26, 'i', 1}}, NAN, 0},
        {"type = make_puppet which = ENG", P::kQueued, 144, CVQID(kIdTypeCountry, 1), {{26, 'i', 16}, {30, 'i', 2}, {34, 'i', 3}, {38, 'i', 1}, {42, 'i', 0}}, NAN, 0},
        {"type = new_model which = artillery value = 2.9", P::kAtOnce, 386, kSelfID, {{26, 'i', 2}, {30, 'i', 1}, {34, 'b', 1}}, NAN, 0},
        {"type = deactivate_unit_type which = armor", P::kAtOnce, 387, kSelfID, {{26, 'i', 5}, {30, 'b', 0}, {31, 'b', 0}}, NAN, 0},
        {"type = building_eff_mod which = 2 value = 10", P::kAtOnce, 448, kSelfID, {{26, 'i', 2}, {30, 'f', 10}}, -10, 30},
        {"type = relative_manpower which = 1 value = 10", P::kAtOnce, 446, kSelfID, {{26, 'i', 1}}, -10, 30},
        {"type = max_reactor_size value = 2.5", P::kQueued, 470, kSelfID, {{26, 'i', 2}}, NAN, 0},
        {"type = max_reactor_size value = 2.6", P::kQueued, 470, kSelfID, {{26, 'i', 3}}, NAN, 0},
        {"type = nuke_damage value = 25", P::kQueued, 471, kSelfID, {{26, 'f', 0.25}}, -0.25, 26},
        {"type = surprise which = 1 value = 4", P::kAtOnce, 392, kSelfID, {{26, 'f', 4}, {30, 'i', 1}}, -4, 26},
        {"type = AA_batteries value = 4", P::kAtOnce, 395, kSelfID, {{26, 'f', 4}}, -4, 26},
        {"type = industrial_multiplier which = 1 value = 4", P::kAtOnce, 400, kSelfID, {{26, 'f', 4}}, 4, 26},
        {"type = industrial_modifier which = 1 value = 4", P::kAtOnce, 401, kSelfID, {{26, 'f', 4}}, -4, 26},
        {"type = land_fort_eff value = 10", P::kAtOnce, 407, kSelfID, {{26, 'f', 10}, {30, 'i', 0}}, -10, 26},
        {"type = ground_def_eff value = 10", P::kAtOnce, 407, kSelfID, {{30, 'i', 3}}, -10, 26},
        {"type = hq_supply_eff value = 10", P::kQueued, 382, kSelfID, {{26, 'f', 10}}, -10, 26},
        {"type = carrier_level value = 2.9", P::kAtOnce, 402, kSelfID, {{26, 'i', 2}}, NAN, 0},
        {"type = carrier_level value = -2.9", P::kAtOnce, 402, kSelfID, {{26, 'i', -2}}, NAN, 0},
        {"type = plains_defense which = infantry value = 5", P::kAtOnce, 416, kSelfID, {{26, 'f', 5}, {30, 'i', 0}, {34, 'i', 32}}, -5, 26},
        {"type = blizzard_attack which = armor value = 5", P::kAtOnce, 416, kSelfID, {{30, 'i', 5}, {34, 'i', 0}}, -5, 26},
        {"type = plains_move which = infantry value = 5", P::kAtOnce, 416, kSelfID, {{34, 'i', 47}}, -5, 26},
        {"type = ambush value = 0.1", P::kQueued, 123, kSelfID, {{26, 'f', 0.1}}, -0.1, 26},
        {"type = enable_task which = naval_strike", P::kQueued, 127, kSelfID, {{26, 'i', 17}}, NAN, 0},
        {"type = transport_pool which = ENG value = 3.7", P::kQueued, 443, CVQID(kIdTypeCountry, 1), {{26, 'i', 3}}, NAN, 0},
        {"type = peacetime_ic_mod value = 2", P::kQueued, 445, kSelfID, {{26, 'f', 2}}, -2, 26},
        {"type = extra_tc value = 5", P::kAtOnce, 426, kSelfID, {{26, 'i', 5}}, NAN, 0},
        {"type = tc_mod value = 10", P::kAtOnce, 427, kSelfID, {{26, 'f', 10}}, -10, 26},
        {"type = max_amphib_mod value = 10", P::kAtOnce, 431, kSelfID, {{26, 'f', 10}}, 10, 26},
        {"type = research_mod value = 10", P::kAtOnce, 434, kSelfID, {{26, 'f', 10}}, -10, 26},
        {"type = radar_eff value = 10", P::kAtOnce, 435, kSelfID, {{26, 'f', 10}}, -10, 26},
        {"type = task_efficiency which = 9 value = 10", P::kAtOnce, 436, kSelfID, {{26, 'i', 9}, {30, 'f', 10}}, -10, 30},
        {"type = scrap_model which = infantry value = 2.7", P::kAtOnce, 440, kSelfID, {{26, 'i', 0}, {30, 'f', 2}}, NAN, 0},
        {"type = add_prov_resource which = 5 where = -4 value = 2", P::kAtOnce, 453, kSelfID, {{26, 'i', -4}, {30, 'i', 5}, {34, 'f', 2}}, NAN, 0},
        {"type = start_pattern which = 4 value = 2 where = 6 when = 3", P::kAtOnce, 464, CVQID(kIdTypeProvince, 6), {{26, 'i', 4}, {30, 'i', 2}, {34, 'i', 6}, {38, 'i', 3}}, NAN, 0},
        {"type = end_pattern which = 4 value = 2 where = 6", P::kQueued, 466, CVQID(kIdTypeProvince, 6), {{34, 'i', -1}, {38, 'i', 7}}, NAN, 0},
        {"type = set_ground which = 5 value = 2.5", P::kQueued, 467, CVQID(kIdTypeProvince, 5), {{26, 'i', 5}, {30, 'f', 2}}, NAN, 0},
        {"type = research_sabotaged", P::kQueued, 366, kSelfID, {}, NAN, 0},
        {"type = double_nuke_prod", P::kAtOnce, 417, kSelfID, {}, NAN, 0},
    };
    for (const auto& row : rows) {
        for (int walk = 0; walk < 2; ++walk) {
            SCOPED_TRACE(std::string(row.body) + (walk ? " (removal)" : ""));
            const auto& posted = Run(row.body, walk);
            // Must stop the test on failure, because the lines below index the first post.
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].how, row.how);
            EXPECT_EQ(posted[0].type, row.type);
            EXPECT_EQ(posted[0].addressee, row.addressee);
            // Three sizes have to agree: the one the event reports, the number of bytes it wrote,
            // and the length the catalogue gives for its type a few lines down.
            EXPECT_EQ(static_cast<size_t>(posted[0].size), posted[0].bytes.size());
            const auto* info = FindEventType(row.type);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(posted[0].bytes.size(), info->dataLength);
            // The listed amounts are those of the executed walk. For building_eff_mod the row
            // lists 10 at 30, where the removal walk writes -10, so checking the fields in both
            // walks would fail.
            if (walk == 0) {
                ExpectFields(posted[0], row.fields);
            }
            // NAN marks a row with no removal amount. It compares unequal even to itself, so the
            // mark has to be tested with isnan.
            if (walk == 1 && !std::isnan(row.removal)) {
                EXPECT_FLOAT_EQ(posted[0].F32(row.amountAt), row.removal);
            }
        }
    }
}

// The duration is posted in hours, from months of 30 days: which = 3 gives 3 * 30 * 24 = 2160.
// Without which it is twelve months, 12 * 720 = 8640. The risk itself is cut to a whole number,
// 5.8 to 5.
TEST_F(CommandWalkTest, RevoltRiskDuration) {
    struct SCase {
        const char* body;
        int hours;
    };
    for (const auto& c : {SCase{"type = revoltrisk value = 5.8", 8640}, SCase{"type = revoltrisk value = 5 which = 3", 2160}}) {
        SCOPED_TRACE(c.body);
        const auto& posted = Run(c.body);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].type, 147);
        EXPECT_EQ(posted[0].I32(26), 5);
        EXPECT_EQ(posted[0].I32(38), c.hours);
    }
}

// The walk posts a change and not the target: the target cut to a whole number, less the present
// relation, which counts as 200 at most. From 0 to 50.7 gives 50; from 250 to 50 gives 50 - 200 =
// -150; from -30 to 0 gives 30.
TEST_F(CommandWalkTest, SetRelationAgainstTheBoundedRelation) {
    struct SCase {
        float relation;
        const char* body;
        float change;
    };
    const SCase cases[] = {
        {0.0f, "type = set_relation which = ENG value = 50.7", 50.0f},
        {250.0f, "type = set_relation which = ENG value = 50", -150.0f},
        {-30.0f, "type = set_relation which = ENG value = 0", 30.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Set before each run, because the change is worked out from the relation the country has
        // at that moment.
        m_country->GetRelation(kOther).relation = c.relation;
        const auto& posted = Run(c.body);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_FLOAT_EQ(posted[0].F32(26), c.change);
    }
}

// The first three commands post nothing, yet the fourth still does: a command that yields no event
// must not end the list.
TEST_F(CommandWalkTest, SkippedTypesLeaveTheRestRunning) {
    const auto& posted = Run(
        "command = { type = nationalidentity value = 3 } command = { type = paradrop_attack which = infantry value = 3 }"
        "command = { type = trade } command = { type = vp value = 1 }");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, 324);
    // Comes last because this Run clears the vector that posted refers to.
    EXPECT_TRUE(Run("").empty());
}

// These amounts keep their sign on removal, unlike modifiers such as building_eff_mod, so the
// records must match byte for byte.
TEST_F(CommandWalkTest, TypesZeroToNinetyNineAreTheSameInBothWalks) {
    const std::string body =
        "command = { type = relation which = ENG value = 10 } command = { type = dissent value = 3 }"
        "command = { type = free_oil value = 3 } command = { type = vp value = 2 }";
    ExpectSameBytes(body, 0, 1);
}

// The when value is a set of bits, one for each toggle. 5 is 00101 in binary, which read from the
// lowest bit gives 1, 0, 1, 0, 0. Event 339 comes before 338, so the types do not follow numeric
// order. The event that creates the convoy does not pass through the poster; a later test looks
// for it in the scheduler.
TEST_F(CommandWalkTest, ConvoyTogglesInOrder) {
    // A new identity is drawn by moving this counter on first and then using it, so the convoy
    // gets the number before + 1.
    const int before = g_nextDynamicId.id;
    const auto& posted = Run("type = convoy which = 2 value = 3 when = 5");
    ASSERT_EQ(posted.size(), 5u);
    const uint16_t types[] = {336, 337, 339, 338, 340};
    const int bits[] = {1, 0, 1, 0, 0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(posted[i].type, types[i]);
        EXPECT_EQ(posted[i].how, P::kRequest);
        EXPECT_EQ(posted[i].addressee, g_allServersID);
        EXPECT_EQ(posted[i].I32(34), bits[i]);
        // All five toggles must name the same convoy, so only one identity may be drawn for the
        // whole command.
        EXPECT_EQ(posted[i].ID(26).id, before + 1);
    }
}

// A division value is posted once for each division type it covers, with the type number at 34 and
// a code for the changed value at 38: 18 for speed, 15 for build_time and 25 for
// surface_detection.
TEST_F(CommandWalkTest, DivisionValueUpdates) {
    // A kind word: every division type of the kind, none of the others.
    const auto& land = Run("type = speed which = land value = 10 when = 1 where = 1");
    // "land" stands for twelve division types, numbered 0 to 11 and posted in that order.
    ASSERT_EQ(land.size(), 12u);
    for (size_t i = 0; i < land.size(); ++i) {
        EXPECT_EQ(land[i].type, 384);
        EXPECT_EQ(land[i].I32(34), static_cast<int>(i));
        EXPECT_EQ(land[i].I32(38), 18);
        EXPECT_EQ(land[i].I32(30), 1);
        EXPECT_EQ(land[i].U8(42), 1);
    }
    const auto& brigade = Run("type = build_time which = artillery value = 10", 1);
    ASSERT_EQ(brigade.size(), 1u);
    // Brigades have an event type of their own, 385 where divisions use 384. The removal walk
    // turns the 10 into -10.
    EXPECT_EQ(brigade[0].type, 385);
    EXPECT_EQ(brigade[0].I32(38), 15);
    EXPECT_FLOAT_EQ(brigade[0].F32(26), -10.0f);
    const auto& local = Run("type = surface_detection which = destroyer value = 1", 2);
    ASSERT_EQ(local.size(), 1u);
    // The local walk builds the same kind of record but posts it for this machine alone, which
    // shows only in the way of posting.
    EXPECT_EQ(local[0].how, P::kLocalAtOnce);
    EXPECT_EQ(local[0].I32(38), 25);
}

// A number outside its table must be refused before a record is made, so nothing is posted. The
// unit table ends at 30: soft_attack posts for 30 and not for 31.
TEST_F(CommandWalkTest, UnitModifiersOutsideTheTableSendNothing) {
    EXPECT_TRUE(Run("type = plains_defense which = 31 value = 3").empty());
    EXPECT_TRUE(Run("type = plains_defense which = -1 value = 3").empty());
    // Here which is the province and where the resource. Resource 6 is refused for a province the
    // row table accepts; the next two lines refuse provinces 0 and 99 with a resource number of 1.
    EXPECT_TRUE(Run("type = add_prov_resource which = 5 where = 6 value = 2").empty());
    EXPECT_TRUE(Run("type = add_prov_resource which = 0 where = 1 value = 2").empty());
    EXPECT_TRUE(Run("type = add_prov_resource which = 99 where = 1 value = 2").empty());
    EXPECT_TRUE(Run("type = set_ground which = 99 value = 2").empty());
    EXPECT_TRUE(Run("type = soft_attack which = 31 value = 2").empty());
    EXPECT_EQ(Run("type = soft_attack which = 30 value = 2").size(), 1u);
}

// Removal is not a changed sign here but another event: 404 takes the place of 403 and carries the
// same number.
TEST_F(CommandWalkTest, DeactivateAndItsRemoval) {
    EXPECT_EQ(Run("type = deactivate which = 1200", 0).at(0).type, 403);
    const auto& removed = Run("type = deactivate which = 1200", 1);
    EXPECT_EQ(removed.at(0).type, 404);
    EXPECT_EQ(removed.at(0).I32(26), 1200);
}

// The record carries the slider's new position and not the change, so the walk has to read the
// present one. From 5, a change of -1.5 gives 3.5 and is posted as 3, and change_policy with 2
// gives 7. set_domestic with 1 posts 0, one lower than the script's number. Slider number 7 is
// refused.
TEST_F(CommandWalkTest, DomesticPolicy) {
    m_country->policy = std::make_unique<CVQDomesticPolicy>();
    // Slider 2 is the one the scripts call freedom; the expected positions below start from this
    // 5.
    m_country->policy->SetSlider(2, 5);
    const auto& domestic = Run("type = domestic which = freedom value = -1.5");
    ASSERT_EQ(domestic.size(), 1u);
    EXPECT_EQ(domestic[0].type, 104);
    EXPECT_EQ(domestic[0].I32(30), 3);
    EXPECT_EQ(domestic[0].U8(38), 1);
    EXPECT_EQ(Run("type = set_domestic which = freedom value = 1").at(0).I32(30), 0);
    EXPECT_TRUE(Run("type = domestic which = 7 value = 1").empty());
    const auto& request = Run("type = change_policy which = freedom value = 2", 2);
    ASSERT_EQ(request.size(), 1u);
    EXPECT_EQ(request[0].type, 103);
    // Even in the local walk a policy change goes out as a request and not as a local event. That
    // is why a network client's local walk must leave it out, as a later test checks.
    EXPECT_EQ(request[0].how, P::kRequestAtOnce);
    EXPECT_EQ(request[0].I32(30), 7);
}

TEST_F(CommandWalkTest, GuaranteesNeedBothCountries) {
    // This fixture adds GER and ENG only, so FRA has no country here and nothing is posted.
    EXPECT_TRUE(Run("type = guarantee which = ENG where = FRA").empty());
    const auto& posted = Run("type = guarantee which = ENG where = GER");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].addressee, kSelfID);
    // The country named by where gives the guarantee and stands first, at 26; the one named by
    // which receives it, at 30.
    EXPECT_EQ(posted[0].I32(26), 3);
    EXPECT_EQ(posted[0].I32(30), 1);
    // Starting a pact draws a fresh identity for the treaty, while ending one sends the null
    // identity in the same place.
    const int before = g_nextDynamicId.id;
    const auto& pact = Run("type = non_aggression which = ENG where = GER");
    ASSERT_EQ(pact.size(), 1u);
    EXPECT_EQ(pact[0].I32(26), 19);
    EXPECT_EQ(pact[0].ID(46).id, before + 1);
    EXPECT_EQ(Run("type = end_non_aggression which = ENG where = GER").at(0).ID(46), g_nullID);
}

TEST_F(CommandWalkTest, PeaceWithAllFollowsTheWarBytes) {
    // Only ENG's side of the relation is marked, and that is enough for the walk to find the war.
    // The peace event goes to the country named by which and carries the enemy at 26.
    m_other->GetRelation(kSelf).war = 1;
    const auto& posted = Run("type = peace_with_all which = GER");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].addressee, kSelfID);
    EXPECT_EQ(posted[0].I32(26), kOther);
    EXPECT_TRUE(Run("type = peace_with_all which = 500").empty());
}

// The name starts at 34 in sixteen bytes, followed by its length at 50 and the longest length
// allowed, 15, at 54. Twenty letters are cut to the first fifteen, a to o, which leaves the byte
// at 49 for the closing zero.
TEST_F(CommandWalkTest, TeamPictureName) {
    const auto& empty = Run("type = change_team_picture value = 12");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].I32(50), 0);
    EXPECT_EQ(empty[0].I32(54), 15);
    EXPECT_EQ(empty[0].ID(26), CVQID(10, 12));
    const auto& cut = Run("type = change_team_picture which = abcdefghijklmnopqrst value = 12");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].I32(50), 15);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cut[0].bytes.data() + 34)), "abcdefghijklmno");
    // A negative team number goes through a wide integer (no undefined conversion).
    EXPECT_EQ(Run("type = change_team_picture value = -1").at(0).I32(30), -1);
}

// These commands change the world directly, so the poster must stay empty and the state itself is
// checked. setflag with value 0 stores 1, since a flag holding 0 would look the same as one never
// set.
TEST_F(CommandWalkTest, FlagsAndControlAreDirect) {
    Run("command = { type = setflag which = first value = 0 } command = { type = setflag which = second value = 5 }"
        "command = { type = clrflag which = second } command = { type = local_setflag which = mine value = 2 }");
    EXPECT_TRUE(m_poster.posted.empty());
    EXPECT_EQ(g_global->flags->GetValue("first"), 1);
    EXPECT_EQ(g_global->flags->GetValue("second"), 0);
    // Stops the test here, because the next check reads through this pointer.
    ASSERT_NE(m_country->ai, nullptr);
    EXPECT_EQ(m_country->ai->localFlags.GetValue("mine"), 2);

    Run("type = grant_military_control which = ENG");
    EXPECT_TRUE(m_country->control[kOther]);
    // On removal the two countries swap roles: the executed walk writes GER's entry for ENG, the
    // removal walk writes ENG's entry for GER. The end command is checked the same way round.
    Run("type = grant_military_control which = ENG", 1);
    EXPECT_TRUE(m_other->control[kSelf]);
    Run("type = end_military_control which = ENG", 1);
    EXPECT_FALSE(m_other->control[kSelf]);
    // No country has this number; the command only has to return without writing outside the
    // control table.
    Run("type = grant_military_control which = 600");
}

// With value 0 the trigger is requested at once; with 3 it is posted locally with a date and
// marked as delayed. Number 78 has no event, so nothing is posted.
TEST_F(CommandWalkTest, TriggerNowOrLater) {
    // Building the object is what lets the walk find event 77 by its number; it is not handed over
    // in any other way, so it must live as long as the runs that use it.
    CVQGameEvent triggered(77);
    // Used as the addressed country when the walk is given no controller, as in the runs below.
    triggered.ownerCountry = kOther;
    const auto& now = Run("type = trigger which = 77 value = 0");
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].how, P::kRequestAtOnce);
    EXPECT_EQ(now[0].addressee, CVQID(2, 6));
    EXPECT_EQ(now[0].ID(26), CVQID(7, 77));
    EXPECT_EQ(now[0].ID(34), CVQID(3, kOther));
    const auto& later = Run("type = trigger which = 77 value = 3");
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].how, P::kDatedLocal);
    EXPECT_TRUE(later[0].delayed);
    EXPECT_TRUE(Run("type = trigger which = 78").empty());
    // The controller of the firing event's province comes first.
    m_poster.posted.clear();
    // Called directly because Run passes no controller. It does not clear the record either, which
    // is why the line above does so by hand. The controller, GER, now replaces the owner, ENG.
    ExecuteCommands(Read("type = trigger which = 77"), m_country, nullptr, m_country);
    EXPECT_EQ(m_poster.posted.at(0).ID(34), kSelfID);
}

// Putting an event to sleep must reach both the event object and the world's record of events, and
// the event then also counts as having happened. Nothing has to be posted for that.
TEST_F(CommandWalkTest, SleepEventMarksItDone) {
    CVQGameEvent sleeper(41);
    Run("type = sleepevent which = 41");
    EXPECT_TRUE(sleeper.sleeping);
    EXPECT_TRUE(m_world.Events().IsSleeping(41));
    EXPECT_TRUE(m_world.Events().HasHappened(41));
}

// Of the six commands only land_fort_eff and scrap_model belong to the local walk. The flag, the
// points, the corps and the belligerence are passed over, neither posted nor changed in place.
TEST_F(CommandWalkTest, LocalWalkHandlesItsTypesOnly) {
    const auto& posted = Run(
        "command = { type = setflag which = first } command = { type = vp value = 3 }"
        "command = { type = add_corps which = Corps } command = { type = land_fort_eff value = 10 }"
        "command = { type = scrap_model which = infantry value = 2.7 } command = { type = belligerence which = FRA value = 3 }",
        2);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].type, 407);
    EXPECT_FLOAT_EQ(posted[0].F32(26), 10.0f);
    EXPECT_EQ(posted[1].type, 440);
    // The local walk keeps the fraction of scrap_model, 2.7, where the executed walk cuts it to 2.
    EXPECT_FLOAT_EQ(posted[1].F32(30), 2.7f);
    for (const auto& one : posted) EXPECT_EQ(one.how, P::kLocalAtOnce);
    EXPECT_EQ(g_global->flags->GetValue("first"), 0);
}

// Only the bytes have to match; the way of posting differs between the walks. scrap_model cannot
// be in this list, since its amount is 2 in one walk and 2.7 in the other.
TEST_F(CommandWalkTest, LocalWalkBytesMatchTheExecutedOnes) {
    const std::string body =
        "command = { type = relation which = ENG value = 10 } command = { type = soft_attack which = infantry value = 2 }"
        "command = { type = new_model which = infantry value = 3 } command = { type = snow_move which = armor value = 4 }"
        "command = { type = breakthrough value = 0.2 } command = { type = transport_pool which = ENG value = 4 }"
        "command = { type = tc_mod value = 3 } command = { type = set_ground which = 2 value = 1 }";
    ExpectSameBytes(body, 0, 2);
}

// A posted lock has not yet run when the next command of the list is read, so the division still
// looks unlocked. The walk must count the locks it has posted itself, or the second command would
// post again.
TEST_F(CommandWalkTest, LockDivisionCountsItsOwnPosts) {
    CDivision division(0, "First");
    division.SetID(CVQID(4712, 9));
    const auto& twice = Run("command = { type = lock_division which = 4712 value = 9 } command = { type = lock_division which = 4712 value = 9 }");
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].type, 462);
    EXPECT_EQ(twice[0].addressee, CVQID(4712, 9));
    // The count lasts for one list only: the division was never really locked, so a new list finds
    // nothing to unlock. Once m_locked is set by hand, the same command posts.
    EXPECT_TRUE(Run("type = unlock_division which = 4712 value = 9").empty());
    division.m_locked = true;
    EXPECT_EQ(Run("type = unlock_division which = 4712 value = 9").size(), 1u);
}

// Experience is changed in place, in whole points and not below zero: 10 - 30 gives 0, and 40.9 is
// stored as 40.
TEST_F(CommandWalkTest, LeaderExperience) {
    CVQLeader leader;
    leader.SetID(CVQID(kIdTypeLeader, 15));
    leader.m_experience = 10;
    Run("type = change_leader_xp which = 15 value = -30");
    EXPECT_EQ(leader.m_experience, 0);
    Run("type = set_leader_xp which = 15 value = 40.9");
    EXPECT_EQ(leader.m_experience, 40);
}

// Alliances with fixed identities; the first member leads.
class CAllianceWalkTest : public CommandWalkTest {
protected:
    // Puts the members in the list in the given order and points each existing country to the
    // alliance. A number without a country stays in the list only. A country already in another
    // alliance gets a new pointer but also stays in the old list.
    CVQAlliance& MakeAlliance(int id, std::initializer_list<int> members) {
        auto alliance = std::make_unique<CVQAlliance>();
        alliance->SetID(CVQID(kIdTypeFirstDynamic, id));
        for (int member : members) {
            alliance->GetMembers().AddTail(member);
            if (CVQCountry* country = GetCountry(member)) country->alliance = alliance.get();
        }
        m_alliances.push_back(std::move(alliance));
        // The vector owns the alliances through pointers, so this reference stays valid when more
        // are added.
        return *m_alliances.back();
    }
    // The countries and g_global outlive the alliances, which are destroyed right after this body,
    // so every pointer to them is cleared first.
    ~CAllianceWalkTest() override {
        for (CVQCountry* country : {m_country, m_other, m_third}) country->alliance = nullptr;
        g_global->axis = g_global->allies = g_global->comintern = nullptr;
    }
    // Runs after the base constructor, so the world is already there to take the third country.
    CVQCountry* m_third = &m_world.AddCountry(kThird);
    std::vector<std::unique_ptr<CVQAlliance>> m_alliances;
    static constexpr int kThird = 2;  // FRA
};

// Goes through the cases in one test, each building on the state left by the one before. Recorded
// events never run, so the memberships they would bring are set by hand between the steps.
TEST_F(CAllianceWalkTest, TheFourAllianceCases) {
    // Starts the counter at a known number, so that the alliance founded below gets exactly 501.
    g_nextDynamicId = CVQID(kIdTypeFirstDynamic, 500);
    // Neither in an alliance: a new one, founded by the country, which the other joins.
    const auto& founded = Run("type = alliance which = ENG");
    ASSERT_EQ(founded.size(), 2u);
    EXPECT_EQ(founded[0].type, 201);
    EXPECT_EQ(founded[0].ID(30), CVQID(kIdTypeFirstDynamic, 501));
    EXPECT_EQ(founded[0].I32(38), kSelf);
    EXPECT_EQ(founded[1].type, 231);
    EXPECT_EQ(founded[1].addressee, kSelfID);
    EXPECT_EQ(founded[1].ID(30), CVQID(kIdTypeFirstDynamic, 501));
    EXPECT_EQ(founded[1].I32(38), kOther);
    // Founding an alliance draws one identity, and both posts carry it: the join has to name an
    // alliance that does not exist yet.
    EXPECT_EQ(g_nextDynamicId.id, 501);

    // Only the country in one: the other joins it.
    CVQAlliance& ours = MakeAlliance(10, {kSelf, kThird});
    const auto& joined = Run("type = alliance which = ENG");
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].ID(30), ours.GetID());
    EXPECT_EQ(joined[0].I32(38), kOther);

    // Both in the same one: nothing.
    ours.GetMembers().AddTail(kOther);
    m_other->alliance = &ours;
    EXPECT_TRUE(Run("type = alliance which = ENG").empty());

    // The other leads a fixed alliance: the country leaves its own and joins that one.
    CVQAlliance& allies = MakeAlliance(20, {kOther, 5});
    // Being named in g_global is what makes this alliance a fixed one and decides who moves.
    g_global->allies = &allies;
    const auto& switched = Run("type = alliance which = ENG");
    ASSERT_EQ(switched.size(), 2u);
    EXPECT_EQ(switched[0].type, 232);
    EXPECT_EQ(switched[0].addressee, kSelfID);
    EXPECT_EQ(switched[0].I32(38), kSelf);  // the leader of the alliance left
    EXPECT_EQ(switched[1].type, 231);
    // A join is addressed to the leader of the alliance being joined and carries the joining
    // country at 38.
    EXPECT_EQ(switched[1].addressee, CVQID(kIdTypeCountry, kOther));
    EXPECT_EQ(switched[1].I32(38), kSelf);

    // Otherwise the other leaves its alliance and joins the country's.
    g_global->allies = nullptr;
    const auto& pulled = Run("type = alliance which = ENG");
    ASSERT_EQ(pulled.size(), 2u);
    EXPECT_EQ(pulled[0].addressee, CVQID(kIdTypeCountry, kOther));
    EXPECT_EQ(pulled[1].addressee, kSelfID);
    EXPECT_EQ(pulled[1].I32(38), kOther);
}

// The name is compared exactly, so "Allies" finds nothing. One access event goes out for each
// member that has a country; member 300 has none and is passed over.
TEST_F(CAllianceWalkTest, AccessToAnAllianceByItsExactName) {
    CVQAlliance& allies = MakeAlliance(30, {kOther, kThird, 300});
    g_global->allies = &allies;
    EXPECT_TRUE(Run("type = access_to_alliance which = Allies").empty());
    const auto& posted = Run("type = access_to_alliance which = allies");
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].I32(26), kOther);
    EXPECT_EQ(posted[1].I32(26), kThird);
    EXPECT_EQ(posted[0].type, 380);
    EXPECT_TRUE(Run("type = leave_alliance").empty());
    // Only the country's own pointer is set, not the member list, and that is enough for
    // leave_alliance. The leader posted at 38 is the first member, ENG.
    m_country->alliance = &allies;
    const auto& left = Run("type = leave_alliance");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].type, 232);
    EXPECT_EQ(left[0].I32(38), kOther);
}

// Trades are found whichever way round the two countries stand, so treaties 60 and 62 both end,
// each with its own event naming the treaty at 46. The non-aggression treaty 61 between the same
// pair is left alone.
TEST_F(CommandWalkTest, EndTradesPerAgreement) {
    std::vector<std::unique_ptr<CVQTreaty>> treaties;
    auto add = [&](int type, int first, int second, int id) {
        treaties.push_back(std::make_unique<CVQTreaty>());
        treaties.back()->m_type = type;
        treaties.back()->m_country1 = first;
        treaties.back()->m_country2 = second;
        treaties.back()->SetID(CVQID(kIdTypeFirstDynamic, id));
        g_global->treaties.AddTail(treaties.back().get());
    };
    EXPECT_TRUE(Run("type = end_trades which = ENG where = GER").empty());
    add(CVQTreaty::kTrade, kSelf, kOther, 60);
    add(CVQTreaty::kNonAggression, kSelf, kOther, 61);
    add(CVQTreaty::kTrade, kOther, kSelf, 62);
    const auto& posted = Run("type = end_trades which = ENG where = GER");
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].I32(26), 22);
    EXPECT_EQ(posted[0].ID(46).id, 60);
    EXPECT_EQ(posted[1].ID(46).id, 62);
    // The global list holds plain pointers to treaties owned by the local vector, so it has to be
    // emptied before the vector goes.
    g_global->treaties.RemoveAll();
}

// Ideas are found without regard to case, and the record carries the spelling of the table:
// "militarism" is sent as "Militarism". The value names the country: -1 means the country itself,
// 1 is ENG, and 9, which has no country here, posts nothing.
TEST_F(CommandWalkTest, IdeasByName) {
    const auto saved = g_ideas;
    g_ideas.clear();
    CMinisterPersonality idea;
    idea.isIdea = true;
    idea.position = 1;
    idea.personalityString = "Militarism";
    g_ideas.push_back(idea);
    EXPECT_TRUE(Run("type = change_idea which = Pacifism value = -1").empty());
    const auto& own = Run("type = change_idea which = militarism value = -1", 1);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].addressee, kSelfID);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(own[0].bytes.data() + 26)), "Militarism");
    // The idea's position, which lies behind the 128 bytes of the name (26 + 128 = 154).
    EXPECT_EQ(own[0].I32(154), 1);
    EXPECT_EQ(Run("type = change_idea which = Militarism value = 1").at(0).addressee, CVQID(kIdTypeCountry, kOther));
    EXPECT_TRUE(Run("type = change_idea which = Militarism value = 9").empty());
    g_ideas = saved;
}

TEST_F(CommandWalkTest, RequestsOfTheCountry) {
    const auto& freed = Run("type = independence which = ENG value = 0 when = 1");
    ASSERT_EQ(freed.size(), 1u);
    // Independence is asked of a server identity and not sent to either country; the two countries
    // are fields of the record, ENG first and GER second.
    EXPECT_EQ(freed[0].how, P::kRequestAtOnce);
    EXPECT_EQ(freed[0].addressee, CVQID(2, 7));
    EXPECT_EQ(freed[0].I32(26), kOther);
    EXPECT_EQ(freed[0].I32(30), kSelf);
    EXPECT_EQ(freed[0].U8(34), 1);
    EXPECT_EQ(freed[0].U8(35), 1);
    EXPECT_EQ(freed[0].U8(36), 1);
    const auto& revoked = Run("type = end_access which = ENG");
    ASSERT_EQ(revoked.size(), 1u);
    EXPECT_EQ(revoked[0].type, 271);
    EXPECT_EQ(revoked[0].I32(26), kSelf);
    EXPECT_EQ(revoked[0].I32(30), kOther);
}

// The value is a percentage of a day's production, posted to the pool as an amount: 50 of 30 oil
// gives 15. A resource number outside the table posts nothing.
TEST_F(CommandWalkTest, ResourceShareOfTheDaysProduction) {
    m_country->resProduction[0] = 30.0f;
    const auto& oil = Run("type = resource which = oil value = 50");
    ASSERT_EQ(oil.size(), 1u);
    EXPECT_EQ(oil[0].type, 372);
    EXPECT_FLOAT_EQ(oil[0].F32(26), 15.0f);
    EXPECT_EQ(oil[0].I32(30), -1);
    EXPECT_TRUE(Run("type = resource which = 7 value = 50").empty());

    // Money and supplies come from what the industry would make of them.
    m_country->ic = 100;
    m_country->supply_modifier = 10.0f;
    m_world.Rules().miscEconomy[1] = 0.5f;
    m_world.Rules().miscEconomy[3] = 2.0f;
    const auto& money = Run("type = resource which = money value = 50");
    ASSERT_EQ(money.size(), 1u);
    EXPECT_EQ(money[0].type, 378);
    // Half of the industry of 100, times the money rule of 2, times whatever factor the country's
    // policy gives, which is asked for here so that the test does not fix its value.
    EXPECT_FLOAT_EQ(money[0].F32(26), 100.0f * 0.5f * 2.0f * m_country->GetPolicyMoneyFactor());
    const auto& supplies = Run("type = resource which = supplies value = 50");
    ASSERT_EQ(supplies.size(), 1u);
    EXPECT_EQ(supplies[0].type, 371);
    // Half of the industry of 100, times the supply rule of 0.5, times 1.1 for a supply modifier
    // of 10 percent: 27.5.
    EXPECT_FLOAT_EQ(supplies[0].F32(26), 100.0f * 0.5f * 0.5f * 1.1f);
    EXPECT_EQ(supplies[0].I32(30), -1);
}

// Only the file name is replaced; the folder of the present scenario is kept, so next.vqg becomes
// scenarios\next.vqg. A refused switch leaves the path of the last accepted one.
TEST_F(CommandWalkTest, SwitchAsksTheGameForTheNextScenario) {
    CVQGame game("scenarios\\1936.vqg", 0);
    g_game = &game;
    Run("type = switch which = next.vqg when = 7 value = 1");
    EXPECT_EQ(game.GetPath(), "scenarios\\next.vqg");
    Run("type = switch which = ..\\escape.vqg");
    EXPECT_EQ(game.GetPath(), "scenarios\\next.vqg") << "a name leaving the folder is refused";
    // The host alone would reload: a game of several players refuses the switch.
    CNetwork network;
    CPeer2Peer peer;
    SetNetworkRole(ERole::kHost, network, peer);
    Run("type = switch which = other.vqg");
    // The role is global and was set with objects local to this test, so it goes back to single
    // player before they are destroyed.
    SetNetworkRole(ERole::kSinglePlayer, network, peer);
    EXPECT_EQ(game.GetPath(), "scenarios\\next.vqg");
    g_game = nullptr;
}

// A value the walk changes in place: before, the command, the walk, after.
struct SInPlaceCase {
    float before;
    const char* body;
    int walk;
    float after;
};

TEST_F(CommandWalkTest, RetoolTime) {
    // The time is kept in whole numbers and not below zero: 30 - 100 gives 0, and 30.5 + 5 gives
    // 35. In the removal walk the set command adds instead of replacing, so 30 and 12 make 42.
    const SInPlaceCase cases[] = {
        {30.0f, "type = change_retool_time value = -100", 0, 0.0f},
        {30.5f, "type = change_retool_time value = 5", 0, 35.0f},
        {30.0f, "type = set_retool_time value = 12", 0, 12.0f},
        {30.0f, "type = set_retool_time value = -12", 0, 0.0f},
        {30.0f, "type = set_retool_time value = 12", 1, 42.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        g_global->retoolTime = c.before;
        Run(c.body, c.walk);
        EXPECT_FLOAT_EQ(g_global->retoolTime, c.after);
    }
}

TEST_F(CommandWalkTest, NetworkClientRunsNoList) {
    // change_policy works from the sliders, so the country needs a policy before that command can
    // post.
    m_country->policy = std::make_unique<CVQDomesticPolicy>();
    CNetwork network;
    CPeer2Peer peer;
    const std::string body = "command = { type = vp value = 1 } command = { type = change_policy which = freedom value = 1 }"
                             "command = { type = land_fort_eff value = 10 }";
    // The event types expected in order, by role and walk: 324 for the points, 103 for the policy
    // request, 407 for the fort efficiency.
    struct SCase {
        ERole role;
        int walk;
        std::vector<uint16_t> types;
    };
    const SCase cases[] = {
        {ERole::kClient, 0, {}},
        {ERole::kClient, 1, {}},
        // The host's load asked for the policy already: a client's own load applies the rest.
        {ERole::kClient, 2, {407}},
        {ERole::kHost, 2, {103, 407}},
        {ERole::kHost, 0, {324, 103, 407}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(RoleName(c.role)) + " walk " + std::to_string(c.walk));
        SetNetworkRole(c.role, network, peer);
        std::vector<uint16_t> types;
        for (const auto& one : Run(body, c.walk)) types.push_back(one.type);
        EXPECT_EQ(types, c.types);
    }
    SetNetworkRole(ERole::kSinglePlayer, network, peer);
}

// What changes the world without an event cannot reach a client from the host's walk: the
// client's own walk applies it, as the host's does, and sends nothing.
TEST_F(CommandWalkTest, NetworkClientAppliesTheDirectChangesItself) {
    CNetwork network;
    CPeer2Peer peer;
    const std::string body = "command = { type = vp value = 1 } command = { type = setflag which = taken }"
                             "command = { type = change_retool_time value = 5 }"
                             "command = { type = set_partisan_activity which = 2 value = 4 }"
                             "command = { type = grant_military_control which = ENG }";
    for (ERole role : {ERole::kHost, ERole::kClient}) {
        for (int walk : {0, 1}) {
            SCOPED_TRACE(std::string(RoleName(role)) + " walk " + std::to_string(walk));
            // The passes share one world, so each value goes back to its start first; without
            // this, a pass that applied nothing could succeed on what the pass before it left.
            g_global->flags->Set("taken", 0);
            g_global->retoolTime = 30.0f;
            m_world.Province(2).revoltRisk = 0.0f;
            m_country->control[kOther] = 0;
            m_other->control[kSelf] = 0;
            SetNetworkRole(role, network, peer);
            // Only the count is kept, so the role can go back to single player before the checks.
            const size_t posted = Run(body, walk).size();
            SetNetworkRole(ERole::kSinglePlayer, network, peer);
            EXPECT_EQ(posted, role == ERole::kClient ? 0u : 1u);
            EXPECT_EQ(g_global->flags->GetValue("taken"), 1);
            EXPECT_FLOAT_EQ(g_global->retoolTime, 35.0f);
            EXPECT_FLOAT_EQ(m_world.Province(2).revoltRisk, 4.0f);
            // As in the test of direct control, the removal walk writes the other country's entry.
            EXPECT_TRUE(walk == 0 ? m_country->control[kOther] : m_other->control[kSelf]);
        }
    }
}

TEST_F(CommandWalkTest, ConvoyIsMadeBeforeItsCargoIsSet) {
    // The scheduler is global and other tests may leave events in it; a convoy queued earlier
    // would be counted below.
    g_scheduler.RemoveAll();
    const int before = g_nextDynamicId.id;
    Run("type = convoy which = 2 value = 3.9 when = 1");
    std::vector<CVQCreateConvoyEventData> made;
    g_scheduler.ForEach([&](CVQEvent* event) {
        // The bytes may only be decoded as a convoy record once the type is known to be that of
        // one.
        if (event->GetType() != _CVQEVT_CREATE_CONVOY_) return;
        CVQCreateConvoyEventData record;
        DecodeRecord(event->GetData(), record);
        made.push_back(record);
    });
    g_scheduler.RemoveAll();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].header.addressee, kSelfID);
    // The same number the toggles carry in the convoy test above, so they find the convoy made
    // here. The end port 3.9 is cut to 3.
    EXPECT_EQ(made[0].convoy.id, before + 1);
    EXPECT_EQ(made[0].startPort, 2);
    EXPECT_EQ(made[0].endPort, 3);
    EXPECT_EQ(made[0].flag, 0);

    // A route from or to no province of the table makes no convoy and sets no cargo.
    for (const char* body : {"type = convoy which = -4 value = 3 when = 31", "type = convoy which = 2 value = 99999 when = 31"}) {
        SCOPED_TRACE(body);
        EXPECT_TRUE(Run(body).empty());
        int queued = 0;
        g_scheduler.ForEach([&](CVQEvent*) { ++queued; });
        EXPECT_EQ(queued, 0);
        g_scheduler.RemoveAll();
    }
}

// Both numbers are cut before they are added: 10.9 and 2.7 give 10 + 2 = 12, not 13. The removal
// walk does not change the sign, so -2.7 still lowers the value, 10 - 2 = 8. The local walk leaves
// 10.9 untouched, fraction included.
TEST_F(CommandWalkTest, PartisanActivityInWholePoints) {
    const SInPlaceCase cases[] = {
        {10.9f, "type = change_partisan_activity which = 2 value = 2.7", 0, 12.0f},
        {10.9f, "type = change_partisan_activity which = 2 value = -2.7", 1, 8.0f},
        {10.9f, "type = set_partisan_activity which = 2 value = 5.9", 0, 5.0f},
        {10.9f, "type = set_partisan_activity which = 2 value = 5.9", 2, 10.9f},  // not a lasting effect
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        m_world.Province(2).revoltRisk = c.before;
        Run(c.body, c.walk);
        EXPECT_FLOAT_EQ(m_world.Province(2).revoltRisk, c.after);
    }
    // A province outside the table changes nothing and reads nothing.
    Run("type = set_partisan_activity which = 900 value = 5");
    Run("type = change_partisan_activity which = -1 value = 5");
}

// The walk is called directly because Run works for the human's country only. Country 0 must not
// become a target, while GER gets the fixed weight of 10000.
TEST_F(CommandWalkTest, WarPreparationOfTheComputer) {
    CVQAI& computer = m_world.AddComputer(5);
    for (const char* body : {"type = ai_prepare_war which = GER", "type = ai_prepare_war which = 0"})
        ExecuteCommands(Read(body), &computer, nullptr, nullptr);
    ASSERT_TRUE(computer.king);
    EXPECT_FLOAT_EQ(computer.king->GetWarPreparationWeight(kSelf), 10000.0f);
    EXPECT_FALSE(computer.king->IsWarPreparationTarget(0));
    // A human's country has no commander: nothing to change.
    EXPECT_TRUE(Run("type = ai_prepare_war which = ENG").empty());
}

// The result is declared only once the game has started, and only the first time. 4.8 is cut to
// kind 4, and a later 6 changes nothing.
TEST_F(CommandWalkTest, EndGameAnnouncesTheResultOnce) {
    CVQGame game("scenarios\\1936.vqg", 0);
    g_game = &game;
    CVQPlayer player(6);
    g_player = &player;
    CVQClient client;
    g_client = &client;
    Run("type = endgame value = 4");
    EXPECT_EQ(player.m_victoryDeclared, 0) << "not before the game starts";
    game.m_started = 1;
    Run("type = endgame value = 4.8");
    EXPECT_EQ(player.m_victoryDeclared, 1);
    EXPECT_EQ(client.GetGameEndKind(), 4);
    EXPECT_TRUE(g_winnerID.IsNull());
    Run("type = endgame value = 6");
    EXPECT_EQ(client.GetGameEndKind(), 4) << "declared once";
    // The three globals point to objects local to this test and must be cleared before it ends.
    g_client = nullptr;
    g_player = nullptr;
    g_game = nullptr;
}

TEST_F(CommandWalkTest, AIFileByName) {
    Run("type = ai which = germany.ai");
    EXPECT_EQ(m_country->aiFile, "germany.ai");
}

// The model takes 12 men: with 11 nothing is ordered, and with exactly 12 the order is placed. The
// value -1 names no model, and the order then uses model 0, the only one the country has.
TEST_F(CommandWalkTest, BuildDivisionNeedsTheMen) {
    auto model = std::make_unique<CLandDivisionTemplate>();
    model->manpower = 12.0f;
    model->buildTime = 100;
    model->cost = 3.0f;
    m_world.Rules().divisionModels[0].push_back(std::move(model));
    m_country->models[0] = {0};
    m_country->capital = 1;
    m_world.Province(1).AssignController(m_country);
    m_country->manpower = 11.0f;
    CreateSessionServers();
    // Read after the servers are made, so that only an identity drawn by the command itself can
    // move it.
    const int before = g_nextDynamicId.id;
    Run("type = build_division which = infantry value = -1");
    EXPECT_TRUE(m_country->developments.empty());
    EXPECT_EQ(g_nextDynamicId.id, before) << "no identity drawn without the men";
    m_country->manpower = 12.0f;
    Run("type = build_division which = infantry value = -1");
    ASSERT_EQ(m_country->developments.size(), 1u);
    const auto* order = dynamic_cast<const CDivisionDevelopment*>(m_country->developments.front().get());
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->type, 0);
    EXPECT_EQ(order->model, 0);
    EXPECT_EQ(order->GetID().id, before + 1);
    DeleteSessionServers();
    m_country->developments.clear();
    m_world.Rules().divisionModels[0].clear();
}

// The effect records' sizes as the catalogue gives them to senders, the factory and the checks
// of received packets.
TEST(EffectEventSizes, CatalogueAgreesWithTheRecords) {
    struct SSize {
        std::initializer_list<int> types;
        int size;
    };
    // Sizes include the 26-byte header. Event 366 has no fields and is 26 long; 416 has three of
    // four bytes, 26 + 12 = 38; 387 has one of four bytes and two single bytes, 26 + 4 + 2 = 32. A
    // change to a record's fields has to be made here and in the catalogue as well.
    const SSize sizes[] = {
        {{436, 437, 438, 439, 440, 446, 447, 448, 449, 467}, 34},
        {{305}, 42},
        {{293, 453}, 38},
        {{464, 465, 466}, 42},
        {{384, 385}, 43},
        {{416}, 38},
        {{407, 392, 393, 394, 400, 401, 367, 343, 324}, 34},
        {{404, 402, 389, 390, 391, 395, 346, 360}, 30},
        {{386}, 35},
        {{387}, 32},
        {{366, 417}, 26},
        {{380}, 31},
        {{347, 348, 349, 350, 357, 352, 353, 354, 355, 356, 358, 368, 369}, 38},
        {{351}, 58},
        {{147}, 46},
    };
    for (const auto& row : sizes) {
        for (int type : row.types) {
            SCOPED_TRACE(type);
            const SEventTypeInfo* info = FindEventType(type);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->dataLength, row.size);
            // Zero here means that the length is fixed and does not grow with a count in the
            // record.
            EXPECT_EQ(info->bytesPerCount, 0);
            EXPECT_TRUE(HasNetworkForm(type));
        }
    }
}

}  // namespace
