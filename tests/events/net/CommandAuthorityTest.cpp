// The orders a client broadcasts for its own country: each passes when it names only the
// sender's own units, divisions, leaders and teams and its own new identities, and is refused
// when it reaches for another country, another machine's identity or a value it never sends.
#include "events/net/NetAuthority.h"

#include "core/Identity.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/net/Network.h"
#include "events/servers/ServerRequestAuthority.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "rules/TechnologyTeam.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using A = ENetAuthority;

constexpr int kOwnCountry = 7;
constexpr int kOtherCountry = 8;
constexpr int kSenderSlot = 2;
// The sender's generator type: the first run-time type plus its player number.
constexpr uint16_t kOwnGenerator = kIdTypeFirstDynamic + kSenderSlot;

// A block of the type at its catalogue length, addressed and filled by `fill`.
EventBlock CommandOrder(uint16_t type, CVQID addressee, const std::function<void(EventBlock&)>& fill = {}) {
    // A type that is unknown, or has no positive length in the catalogue, gets a bare header and
    // so has no room for a payload field at 26.
    const SEventTypeInfo* info = FindEventType(type);
    // The zero filling matters, because a field that a row leaves out reads as zero. The
    // redeployment rows of order 60 write just the unit, and their province stays 0, which stands
    // for none.
    EventBlock block(info && info->dataLength > 0 ? info->dataLength : kEventHeaderSize, 0);
    WriteEventHeader(block, {type, {}, addressee});
    if (fill) fill(block);
    return block;
}

// Holds one unit, division, leader and team of the sender's country and a matching set of the
// other, so a row can swap a single identity and leave the rest of the order equal. SetUp places
// no unit in a province, which is why several orders that name only own objects still end in
// kNotAllowed.
class CommandAuthorityTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_slot.playerNumber = kSenderSlot;
        m_slot.country = kOwnCountry;
        m_ownUnit = std::make_unique<CVQLandUnit>(kOwnCountry);
        m_otherUnit = std::make_unique<CVQLandUnit>(kOtherCountry);
        m_ownUnit->AssignNewID();
        m_otherUnit->AssignNewID();
        m_ownDivision = m_ownUnit->AddDivision(0, "own");
        m_otherDivision = m_otherUnit->AddDivision(0, "other");
        // Leaders get fixed numbers under the leader type, while units and teams draw theirs
        // through AssignNewID. The country is set separately because the identity does not tell
        // the owner: 501 and 502 share a type and differ in m_countryId.
        m_ownLeader.SetID(CVQID(kIdTypeLeader, 501));
        m_ownLeader.m_countryId = kOwnCountry;
        m_otherLeader.SetID(CVQID(kIdTypeLeader, 502));
        m_otherLeader.m_countryId = kOtherCountry;
        m_ownTeam.AssignNewID();
        m_ownTeam.m_country = kOwnCountry;
        m_otherTeam.AssignNewID();
        m_otherTeam.m_country = kOtherCountry;
    }

    // Judges a block as if it had come from slot 2. It just asks for an answer; a test that needs
    // the order to count as done must also call TakeClientRequest.
    A Check(const EventBlock& block) const { return CheckNetAuthority(block, kSenderSlot, m_slot); }

    SPlayerSlot m_slot;
    std::unique_ptr<CVQUnit> m_ownUnit;
    std::unique_ptr<CVQUnit> m_otherUnit;
    CDivision* m_ownDivision = nullptr;
    CDivision* m_otherDivision = nullptr;
    CVQLeader m_ownLeader;
    CVQLeader m_otherLeader;
    CTechnologyTeam m_ownTeam;
    CTechnologyTeam m_otherTeam;
};

const CVQID kOwnCountryID{kIdTypeCountry, kOwnCountry};
const CVQID kOtherCountryID{kIdTypeCountry, kOtherCountry};

// Returns a writer for one 8-byte identity at an offset counted from the start of the block,
// header included. Offset and identity are captured by copy, since the writer runs later inside
// CommandOrder, when this call has already ended.
std::function<void(EventBlock&)> OrderId(size_t at, CVQID id) {
    return [=](EventBlock& b) { WriteIdentity(b, at, id); };
}
std::function<void(EventBlock&)> OrderInt(size_t at, int32_t value) {
    return [=](EventBlock& b) { EventBytes::WriteI32(b, at, value); };
}
// Chains two writers into one, and nesting it covers three or more fields. The first runs before
// the second, so the later value would stay if their offsets overlapped. For order 94 the nested
// calls fill the units at 26 and 34 and then the leader at 42.
std::function<void(EventBlock&)> OrderBoth(std::function<void(EventBlock&)> a, std::function<void(EventBlock&)> b) {
    return [=](EventBlock& block) {
        a(block);
        b(block);
    };
}

// The exact answer counts, not just that an order is refused, since rows with two faults pin down
// which one is reported. A new army in no province gives kNotAllowed, but with a foreign leader
// added it gives kForeignObject, and a redeployment to no province sent through country 8 gives
// kWrongAddressee. In these rows a wrong addressee or owner is reported ahead of an order that
// cannot be carried out, so rearranging the checks can change the results.
TEST_F(CommandAuthorityTest, OwnOrdersPassAndForgedOnesAreRefused) {
    const CVQID ownUnit = m_ownUnit->GetID();
    const CVQID otherUnit = m_otherUnit->GetID();
    const CVQID ownDivision = m_ownDivision->GetID();
    const CVQID otherDivision = m_otherDivision->GetID();
    // A new object's identity must carry the generator type of the machine that sends the order.
    // For slot 2 that is the first run-time type plus 2; the second identity has plus 3 and is
    // refused with kForeignIdentity, although both use the number 90001.
    const CVQID freshOwn{kOwnGenerator, 90001};
    const CVQID freshOther{kOwnGenerator + 1, 90001};
    // Writes a float at the first payload offset. Rows also pass NaN through it, which compares
    // false in every ordering test, so a check that merely refuses amounts below a limit would let
    // it by.
    auto amount = [](float value) { return [=](EventBlock& b) { EventBytes::WriteF32(b, 26, value); }; };
    // Serves the one-byte flag of order 114: a 1 at offset 42 is accepted as disbanding, and the 0
    // left by the zeroed block is refused with kWrongValue.
    auto byte = [](size_t at, uint8_t value) { return [=](EventBlock& b) { b[at] = value; }; };
    struct Case {
        const char* label;
        EventBlock block;
        A answer;
    };
    // Order 140 names its unit twice, as addressee and again at 32 and 36, and both are judged: a
    // foreign unit inside gives kForeignObject, a foreign addressee kWrongAddressee even when the
    // inside matches. Order 144 turns on the value at 30: with country 8 at 34 and 7 at 38, a 2
    // there gives kNotAllowed, while 0 gives kNotSendersCountry. Signs differ by order: 344 takes
    // 2 and refuses -2, while 371 takes -5 and refuses 5.
    const Case cases[] = {
        {"delete own unit", CommandOrder(59, kOwnCountryID, OrderId(26, ownUnit)), A::kAccepted},
        {"delete a foreign unit", CommandOrder(59, kOwnCountryID, OrderId(26, otherUnit)), A::kForeignObject},
        {"rename own unit", CommandOrder(64, kOwnCountryID, OrderId(26, ownUnit)), A::kAccepted},
        {"rename own division", CommandOrder(64, kOwnCountryID, OrderId(26, ownDivision)), A::kAccepted},
        {"rename a province", CommandOrder(64, kOwnCountryID, OrderId(26, CVQID(kIdTypeProvince, 3))), A::kForeignObject},
        {"rename a foreign division", CommandOrder(64, kOwnCountryID, OrderId(26, otherDivision)), A::kForeignObject},
        {"own leader between own units", CommandOrder(94, kOwnCountryID, OrderBoth(OrderBoth(OrderId(26, ownUnit), OrderId(34, ownUnit)), OrderId(42, m_ownLeader.GetID()))), A::kAccepted},
        {"foreign leader between own units", CommandOrder(94, kOwnCountryID, OrderBoth(OrderBoth(OrderId(26, ownUnit), OrderId(34, ownUnit)), OrderId(42, m_otherLeader.GetID()))), A::kForeignObject},
        {"own leader into a foreign unit", CommandOrder(94, kOwnCountryID, OrderBoth(OrderBoth(OrderId(26, ownUnit), OrderId(34, otherUnit)), OrderId(42, m_ownLeader.GetID()))), A::kForeignObject},
        {"redeploy own unit to no province", CommandOrder(60, kOwnCountryID, OrderId(26, ownUnit)), A::kNotAllowed},
        {"redeploy a foreign unit", CommandOrder(60, kOwnCountryID, OrderId(26, otherUnit)), A::kForeignObject},
        {"redeploy through another country", CommandOrder(60, kOtherCountryID, OrderId(26, ownUnit)), A::kWrongAddressee},
        {"new army in no province", CommandOrder(108, kOwnCountryID, OrderId(38, freshOwn)), A::kNotAllowed},
        {"new air group under own leader in no province", CommandOrder(109, kOwnCountryID, OrderBoth(OrderId(38, freshOwn), OrderId(46, m_ownLeader.GetID()))), A::kNotAllowed},
        {"new fleet of another machine", CommandOrder(111, kOwnCountryID, OrderId(38, freshOther)), A::kForeignIdentity},
        {"new army reusing a unit", CommandOrder(108, kOwnCountryID, OrderId(38, ownUnit)), A::kForeignIdentity},
        {"new army under a foreign leader", CommandOrder(108, kOwnCountryID, OrderBoth(OrderId(38, freshOwn), OrderId(46, m_otherLeader.GetID()))), A::kForeignObject},
        {"new army for an agent", CommandOrder(108, kOwnCountryID, OrderBoth(OrderId(38, freshOwn), OrderId(30, CVQID(4712, 1)))), A::kForeignObject},
        {"own division into own unit", CommandOrder(113, kOwnCountryID, OrderBoth(OrderId(26, ownUnit), OrderId(34, ownDivision))), A::kAccepted},
        {"foreign division into own unit", CommandOrder(113, kOwnCountryID, OrderBoth(OrderId(26, ownUnit), OrderId(34, otherDivision))), A::kForeignObject},
        {"disband own division", CommandOrder(114, kOwnCountryID, OrderBoth(OrderId(26, ownDivision), byte(42, 1))), A::kAccepted},
        {"destroy own division", CommandOrder(114, kOwnCountryID, OrderId(26, ownDivision)), A::kWrongValue},
        {"disband a foreign division", CommandOrder(114, kOwnCountryID, OrderBoth(OrderId(26, otherDivision), byte(42, 1))), A::kForeignObject},
        {"own division as its own brigade", CommandOrder(118, kOwnCountryID, OrderBoth(OrderId(26, ownDivision), OrderId(34, ownDivision))), A::kNotAllowed},
        {"detach own brigade from a unit in no province", CommandOrder(119, kOwnCountryID, OrderBoth(OrderId(26, freshOwn), OrderId(34, ownDivision))), A::kNotAllowed},
        {"detach a foreign brigade", CommandOrder(119, kOwnCountryID, OrderBoth(OrderId(26, freshOwn), OrderId(34, otherDivision))), A::kForeignObject},
        {"own ships to the convoys", CommandOrder(247, kOwnCountryID, OrderId(26, ownDivision)), A::kAccepted},
        {"foreign ships to the convoys", CommandOrder(247, kOwnCountryID, OrderId(26, otherDivision)), A::kForeignObject},
        {"a missing item to the convoys", CommandOrder(333, kOwnCountryID, OrderId(34, ownDivision)), A::kForeignObject},
        {"event choice", CommandOrder(138, CVQID(kIdTypeScriptedEvent, 5), OrderBoth(OrderInt(38, kOwnCountry), OrderInt(42, 3))), A::kAccepted},
        {"event choice 4", CommandOrder(138, CVQID(kIdTypeScriptedEvent, 5), OrderBoth(OrderInt(38, kOwnCountry), OrderInt(42, 4))), A::kWrongValue},
        {"event choice for another", CommandOrder(138, CVQID(kIdTypeScriptedEvent, 5), OrderInt(38, kOtherCountry)), A::kForeignObject},
        {"event choice to a country", CommandOrder(138, kOwnCountryID, OrderInt(38, kOwnCountry)), A::kWrongAddressee},
        {"new convoy between no ports", CommandOrder(141, kOwnCountryID, OrderId(26, freshOwn)), A::kNotAllowed},
        {"own cooldown", CommandOrder(186, kOwnCountryID, OrderInt(26, kOtherCountry)), A::kAccepted},
        {"another's cooldown", CommandOrder(186, kOtherCountryID, OrderInt(26, kOwnCountry)), A::kWrongAddressee},
        {"new alliance", CommandOrder(201, kOwnCountryID, OrderBoth(OrderId(30, freshOwn), OrderInt(38, kOwnCountry))), A::kAccepted},
        {"alliance founded for another", CommandOrder(201, kOwnCountryID, OrderBoth(OrderId(30, freshOwn), OrderInt(38, kOtherCountry))), A::kForeignObject},
        {"own team into a slot no research opens", CommandOrder(262, kOwnCountryID, OrderId(26, m_ownTeam.GetID())), A::kNotAllowed},
        {"foreign team", CommandOrder(262, kOwnCountryID, OrderId(26, m_otherTeam.GetID())), A::kForeignObject},
        {"mission for own unit", CommandOrder(140, ownUnit, OrderBoth(OrderInt(32, ownUnit.type), OrderInt(36, ownUnit.id))), A::kAccepted},
        {"mission naming another unit inside", CommandOrder(140, ownUnit, OrderBoth(OrderInt(32, otherUnit.type), OrderInt(36, otherUnit.id))), A::kForeignObject},
        {"mission for a foreign unit", CommandOrder(140, otherUnit, OrderBoth(OrderInt(32, otherUnit.type), OrderInt(36, otherUnit.id))), A::kWrongAddressee},
        {"task from a client", CommandOrder(139, ownUnit), A::kHostOnly},
        {"nuke onto a unit, not a division", CommandOrder(263, ownUnit), A::kNotAllowed},
        {"nuke off a foreign unit", CommandOrder(264, otherUnit), A::kWrongAddressee},
        {"own leader not yet in service", CommandOrder(283, kOwnCountryID, OrderBoth(OrderId(26, ownUnit), OrderId(34, m_ownLeader.GetID()))), A::kNotAllowed},
        {"foreign leader to own unit", CommandOrder(283, kOwnCountryID, OrderBoth(OrderId(26, ownUnit), OrderId(34, m_otherLeader.GetID()))), A::kForeignObject},
        {"no minister", CommandOrder(307, kOwnCountryID), A::kNotAllowed},
        {"idea", CommandOrder(308, kOtherCountryID), A::kWrongAddressee},
        {"promote own leader", CommandOrder(335, kOwnCountryID, OrderId(26, m_ownLeader.GetID())), A::kAccepted},
        {"promote a foreign leader", CommandOrder(335, kOwnCountryID, OrderId(26, m_otherLeader.GetID())), A::kForeignObject},
        {"dissent of an appointment", CommandOrder(344, kOwnCountryID, amount(2.0f)), A::kAccepted},
        {"dissent lowered by hand", CommandOrder(344, kOwnCountryID, amount(-2.0f)), A::kWrongValue},
        {"dissent of no amount", CommandOrder(344, kOwnCountryID, amount(0.0f)), A::kWrongValue},
        {"dissent that is no number", CommandOrder(344, kOwnCountryID, amount(std::nanf(""))), A::kWrongValue},
        {"dissent of another country", CommandOrder(344, kOtherCountryID, amount(2.0f)), A::kWrongAddressee},
        {"abandon a technology nobody knows", CommandOrder(405, kOwnCountryID, OrderInt(26, 1500)), A::kNotAllowed},
        {"abandon another's doctrine", CommandOrder(405, kOtherCountryID, OrderInt(26, 1500)), A::kWrongAddressee},
        {"offensive supplies", CommandOrder(371, kOwnCountryID, OrderBoth(amount(-5.0f), OrderInt(30, -1))), A::kAccepted},
        {"free supplies", CommandOrder(371, kOwnCountryID, amount(5.0f)), A::kWrongValue},
        {"oil that is no number", CommandOrder(372, kOwnCountryID, amount(std::nanf(""))), A::kWrongValue},
        {"stand", CommandOrder(454, kOwnCountryID, OrderId(26, ownUnit)), A::kAccepted},
        {"scorch with a foreign unit", CommandOrder(455, kOwnCountryID, OrderId(26, otherUnit)), A::kForeignObject},
        {"offensive", CommandOrder(469, kOwnCountryID, OrderId(26, ownUnit)), A::kAccepted},
        {"prioritize own unit", CommandOrder(456, kOwnCountryID, OrderId(26, ownUnit)), A::kAccepted},
        {"reinforcement of a foreign unit", CommandOrder(458, kOwnCountryID, OrderId(26, otherUnit)), A::kForeignObject},
        {"upgrades of own unit", CommandOrder(459, kOwnCountryID, OrderId(26, ownUnit)), A::kAccepted},
        {"upgrades through another country", CommandOrder(459, kOtherCountryID, OrderId(26, ownUnit)), A::kWrongAddressee},
        {"priority of a province held by nobody", CommandOrder(457, kOwnCountryID, OrderInt(26, 1)), A::kForeignObject},
        {"money for oneself", CommandOrder(378, kOwnCountryID, amount(-5.0f)), A::kHostOnly},
        {"answer to a proposal nobody made", CommandOrder(144, CVQID(2, 7), OrderBoth(OrderInt(30, 2), OrderBoth(OrderInt(34, kOtherCountry), OrderInt(38, kOwnCountry)))), A::kNotAllowed},
        {"proposal in another's name", CommandOrder(144, CVQID(2, 7), OrderBoth(OrderInt(34, kOtherCountry), OrderInt(38, kOwnCountry))), A::kNotSendersCountry},
    };
    // The text after the comparison is built just for a failing row, so Check runs a second time
    // only then, to put the name of the actual answer beside the label.
    for (const Case& c : cases) EXPECT_EQ(Check(c.block), c.answer) << c.label << ": " << NetAuthorityText(Check(c.block));
}

// A fleet puts its armies ashore (63) where it lies: a client may ask it of its own or a commanded
// fleet, never of another's fleet, of an army, nor for a province the fleet is not in.
TEST_F(CommandAuthorityTest, ArmiesGoAshoreOnlyFromOwnFleetsWhereTheyLie) {
    CProvinceFixture map(6);
    map.SetRow(3, {kTerrainSea, 3, {}});
    CVQNavalUnit own(kOwnCountry);
    CVQNavalUnit lent(kOtherCountry);
    CVQNavalUnit foreign(kOtherCountry);
    // Country 8 still owns this fleet while country 7 controls it. Control alone makes the order
    // acceptable, as the otherwise equal foreign fleet shows by being refused.
    lent.m_controller = kOwnCountry;
    for (CVQNavalUnit* fleet : {&own, &lent, &foreign}) {
        fleet->AssignNewID();
        fleet->SetLocation(3);
    }
    // The army lies in province 2 and its row names 2, so the place matches and the refusal comes
    // from the unit not being a fleet.
    m_ownUnit->SetLocation(2);
    struct Case {
        const char* label;
        CVQID fleet;
        int province;
        A answer;
    };
    // A wrong unit is refused as the addressee and a wrong place as a value: the own fleet lies in
    // 3, so 3 passes and 4 gives kWrongValue.
    const Case cases[] = {
        {"own fleet where it lies", own.GetID(), 3, A::kAccepted},
        {"commanded fleet where it lies", lent.GetID(), 3, A::kAccepted},
        {"own fleet, another province", own.GetID(), 4, A::kWrongValue},
        {"another's fleet", foreign.GetID(), 3, A::kWrongAddressee},
        {"an army", m_ownUnit->GetID(), 2, A::kWrongAddressee},
    };
    for (const Case& c : cases) {
        const EventBlock block = CommandOrder(_CVQEVT_SET_IN_PROVINCE_, c.fleet, OrderInt(26, c.province));
        EXPECT_EQ(Check(block), c.answer) << c.label << ": " << NetAuthorityText(Check(block));
    }
    // The fixture's own unit outlives the local map, so the units leave their provinces while the
    // map still exists. The casts give the braced list a single element type, without which the
    // loop would not compile.
    for (CVQUnit* unit : {static_cast<CVQUnit*>(&own), static_cast<CVQUnit*>(&lent), static_cast<CVQUnit*>(&foreign),
                          m_ownUnit.get()})
        unit->SetLocation(0);
}

TEST_F(CommandAuthorityTest, ConvoyPoolsGrowByTheRulesCountAndTradeMergesOnlyForTheSender) {
    CVQGlobal rules;
    CVQGlobal* saved = g_global;
    g_global = &rules;
    rules.miscEconomy[92] = 20.7f;  // transports per transport division, cut to 20
    rules.miscEconomy[93] = 10.0f;  // escorts per destroyer
    // Pool ships only against a destroyer or a transport division the country gave up.
    const EventBlock escorts = CommandOrder(444, kOwnCountryID, OrderInt(26, 10));
    // Asked before anything is disbanded, so even a count that fits the rule is refused. The same
    // 10 escorts are accepted in the table below, once the divisions have been given up.
    EXPECT_EQ(Check(escorts), A::kNotAllowed) << "no destroyer given up";
    for (const int type : {25, kDivisionTransport}) {
        const CDivision* given = m_ownUnit->AddDivision(type, "given up");
        const EventBlock disband = CommandOrder(114, kOwnCountryID, OrderBoth(OrderId(26, given->GetID()), [](EventBlock& b) { b[42] = 1; }));
        ASSERT_EQ(Check(disband), A::kAccepted);
        TakeClientRequest(114, disband);
    }
    struct Case {
        const char* label;
        EventBlock block;
        A answer;
    };
    // Fractions are cut, so 20.7 transports per division allow 20 and refuse 21; for escorts 10
    // passes and 1000 does not. Order 406 carries the partner at 26 and the acting country at 30:
    // partners 8, -1 and 0 are all accepted while the acting country is 7. Order 498 uses the same
    // two offsets, whereas 499 has the acting country at 26. An order addressed to country 8 fails
    // in each of these groups, whatever its payload says.
    const Case cases[] = {
        {"transports of one division", CommandOrder(443, kOwnCountryID, OrderInt(26, 20)), A::kAccepted},
        {"transports rounded up", CommandOrder(443, kOwnCountryID, OrderInt(26, 21)), A::kWrongValue},
        {"escorts of one destroyer", CommandOrder(444, kOwnCountryID, OrderInt(26, 10)), A::kAccepted},
        {"a forged escort count", CommandOrder(444, kOwnCountryID, OrderInt(26, 1000)), A::kWrongValue},
        {"escorts for another country", CommandOrder(444, kOtherCountryID, OrderInt(26, 10)), A::kWrongAddressee},
        {"merge own trade deals", CommandOrder(406, kOwnCountryID, OrderBoth(OrderInt(26, kOtherCountry), OrderInt(30, kOwnCountry))), A::kAccepted},
        {"merge every own trade deal", CommandOrder(406, kOwnCountryID, OrderBoth(OrderInt(26, -1), OrderInt(30, kOwnCountry))), A::kAccepted},
        {"merge with another acting", CommandOrder(406, kOwnCountryID, OrderInt(30, kOtherCountry)), A::kForeignObject},
        {"merge another's deals", CommandOrder(406, kOtherCountryID, OrderInt(30, kOwnCountry)), A::kWrongAddressee},
        {"refuse forces from another", CommandOrder(498, kOwnCountryID, OrderBoth(OrderInt(26, kOtherCountry), OrderInt(30, kOwnCountry))), A::kAccepted},
        {"refuse forces in another's name", CommandOrder(498, kOwnCountryID, OrderBoth(OrderInt(26, kOwnCountry), OrderInt(30, kOtherCountry))), A::kForeignObject},
        {"another refuses forces", CommandOrder(498, kOtherCountryID, OrderBoth(OrderInt(26, kOwnCountry), OrderInt(30, kOtherCountry))), A::kWrongAddressee},
        {"merge with every partner (0)", CommandOrder(406, kOwnCountryID, OrderBoth(OrderInt(26, 0), OrderInt(30, kOwnCountry))), A::kAccepted},
        {"own import weights", CommandOrder(499, kOwnCountryID, OrderInt(26, kOwnCountry)), A::kAccepted},
        {"import weights in another's name", CommandOrder(499, kOwnCountryID, OrderInt(26, kOtherCountry)), A::kForeignObject},
        {"another's import weights", CommandOrder(499, kOtherCountryID, OrderInt(26, kOtherCountry)), A::kWrongAddressee},
    };
    for (const Case& c : cases) EXPECT_EQ(Check(c.block), c.answer) << c.label << ": " << NetAuthorityText(Check(c.block));
    // Each division once: the escorts taken, a second claim for the same destroyer fails.
    TakeClientRequest(444, escorts);
    EXPECT_EQ(Check(escorts), A::kNotAllowed) << "a second claim for one destroyer";
    // Only the escort claim was taken, so the credit for the transport division is still open.
    // Clearing it keeps it from counting in a later test.
    ClearConvoyShipCredits();
    // Has to happen before the local rules object goes out of scope, or g_global would be left
    // pointing at a destroyed one.
    g_global = saved;
}

// A synchronised arrival (53) from a client may only hold back the sender's own unit.
TEST_F(CommandAuthorityTest, AnArrivalDateOnlyDelaysTheSendersOwnUnit) {
    const int32_t stepEnd = 1000;
    // The date is 41 full days and 16 hours from zero, and 41 x 24 + 16 = 1000. The ASSERT below
    // confirms this before a row relies on it.
    m_ownUnit->SetMoveTime(CGameDate(16, 11, 1, 0));  // 1000 hours
    // The foreign unit gets the same step end, so its row differs from the first one in ownership
    // and not in timing.
    m_otherUnit->SetMoveTime(CGameDate(16, 11, 1, 0));
    ASSERT_EQ(m_ownUnit->m_movetime.GetTotalHours(), stepEnd);
    // Two 16-byte date stamps begin at 26 and 42, and each holds its total hours 8 bytes in, so
    // the start is written at 34 and the arrival at 50. The other stamp bytes stay zero, so these
    // rows exercise the hour counts alone.
    auto dates = [](int32_t start, int32_t arrival) {
        return [=](EventBlock& b) {
            EventBytes::WriteI32(b, 26 + 8, start);
            EventBytes::WriteI32(b, 42 + 8, arrival);
        };
    };
    struct Case {
        const char* label;
        EventBlock block;
        A answer;
    };
    // The two dates are held against each other: start 900 with arrival 999 passes although the
    // unit's step ends at 1000, while start 1300 with arrival 1200 gives kWrongValue. The foreign
    // unit is sent the dates of the first row, 900 and 1200, so its refusal comes from the
    // addressee.
    const Case cases[] = {
        {"own unit held back", CommandOrder(53, m_ownUnit->GetID(), dates(900, 1200)), A::kAccepted},
        {"own unit at its own step end", CommandOrder(53, m_ownUnit->GetID(), dates(900, stepEnd)), A::kAccepted},
        // Taken here and held to the step's end where it runs (UnitMovementTest), after any order
        // sent just ahead of it.
        {"own unit arriving early", CommandOrder(53, m_ownUnit->GetID(), dates(900, stepEnd - 1)), A::kAccepted},
        {"arrival before its start", CommandOrder(53, m_ownUnit->GetID(), dates(1300, 1200)), A::kWrongValue},
        {"another country's unit", CommandOrder(53, m_otherUnit->GetID(), dates(900, 1200)), A::kWrongAddressee},
    };
    for (const Case& c : cases) EXPECT_EQ(Check(c.block), c.answer) << c.label;
}

}  // namespace
