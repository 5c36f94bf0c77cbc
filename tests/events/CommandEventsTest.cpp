// The country's command records: every field at its offset and width, the block at its type's
// catalogue length, a round trip through the bytes, bounded names, the second identities and
// the classes the network factory rebuilds.
#include "events/CommandEvents.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/net/NetEvent.h"

namespace {

// The shared identities all differ, so two identity fields swapped inside a record would fail the
// offset checks. The first number of kRecOwner, 3, is also the one the second-identity test
// expects for a country.
constexpr CVQID kRecOwner{3, 12};
constexpr CVQID kRecItem{4713, 5};
constexpr CVQID kRecOther{4714, 77};
// The negative second number shows that the sign survives encoding; the deploy and war cases use
// it.
constexpr CVQID kRecThird{4715, -2};

// One field as the block must hold it: width 1, 2 or 4 bytes, or 8 for an identity.
struct SRecField {
    // Counted from the start of the whole block, header included, so the first field after the
    // header is at 26.
    size_t at;
    int width;
    // A negative field must be listed as its bit pattern at its own width, because the reader
    // widens without sign: -5 in two bytes is 0xFFFB, and 0xFFFFFFFB would not match.
    int64_t value;     // unsigned bytes for widths 1 to 4
    CVQID identity{};  // width 8
};

SRecField RecU(size_t at, int width, int64_t value) { return {at, width, value, {}}; }
// The float is compared by its bits, so the check is exact and shares the unsigned path of the
// 4-byte integers: 1.5f is expected as 0x3FC00000.
SRecField RecF(size_t at, float value) { return {at, 4, std::bit_cast<uint32_t>(value), {}}; }
SRecField RecId(size_t at, CVQID id) { return {at, 8, 0, id}; }

// One row of the table test. The two std::function members hide the record type, so rows for
// different records fit in one vector and a single loop can check them all.
struct SRecordCase {
    const char* name;
    uint16_t code;
    std::function<EventBlock()> encode;
    // Decodes the block as its record and encodes the record again.
    std::function<EventBlock(const EventBlock&)> again;
    std::vector<SRecField> fields;
};

// Builds a row from a filled record. The record is taken by value and captured by copy, so the row
// outlives the caller's temporary.
template <class Record>
SRecordCase RecordCase(const char* name, uint16_t code, Record record, std::vector<SRecField> fields) {
    // Sets the header for every case here, which is why the table's records leave their first
    // member as {}. One record type can therefore appear under several codes.
    record.header = CommandHeader(code, kRecOwner);
    return {name, code, [record] { return EncodeRecord(record); },
            [](const EventBlock& block) {
                Record decoded;
                // EXPECT rather than ASSERT, since ASSERT returns without a value and this lambda
                // must return a block. After a failed decode the comparison of the two blocks
                // still runs.
                EXPECT_TRUE(DecodeRecord(block, decoded));
                return EncodeRecord(decoded);
            },
            std::move(fields)};
}

// A date whose parts all differ, so a swapped pair shows up. The totals agree with each other:
// 1125 days times 24 is 27000 hours.
SDateStamp RecStamp() {
    SDateStamp date;
    date.hour = 5;
    date.day = 17;
    date.month = 8;
    date.year = 1939;
    date.totalHours = 27000;
    date.totalDays = 1125;
    return date;
}

// The stamp's fields from `at`: hour, day, month, year word at +4, total hours +8, total days +12.
std::vector<SRecField> RecStampFields(size_t at) {
    // The stamp spans 16 bytes, from `at` to `at` + 15. The byte at +3 and the two at +6 are not
    // listed here; only the round trip looks at them. In the new alliance case the stamp starts at
    // 43, so the next field is at 59.
    return {RecU(at, 1, 5), RecU(at + 1, 1, 17), RecU(at + 2, 1, 8), RecU(at + 4, 2, 1939), RecU(at + 8, 4, 27000),
            RecU(at + 12, 4, 1125)};
}

// Takes the first list by value and extends that copy, so a braced list can be passed straight in.
// The order of the fields does not matter to the check.
std::vector<SRecField> RecJoin(std::vector<SRecField> a, const std::vector<SRecField>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds the whole table. Records with many members or arrays are filled by name first; the others
// are written in place, where the values follow the member order of the record.
std::vector<SRecordCase> RecordCases() {
    CVQDevelopmentEventData development;
    development.owner = kRecOwner;
    development.item = kRecItem;
    development.type = 7;
    development.brigade = 9;
    // Setting only the first and last slot pins both ends of the array: slot 0 at 44 and slot 3 at
    // 44 + 3 = 47. The brigade models do the same at 102 and 105.
    development.brigades[0] = 1;
    development.brigades[3] = 4;
    // Two different bytes, so a wrong byte order or a one-byte write would be noticed.
    development.extra = 0x1234;
    development.name = "Panzer";
    development.model = 3;
    development.brigadeModel = 4;
    development.brigadeModels[0] = 5;
    development.brigadeModels[3] = 8;
    development.count = 2;
    development.days = 120;
    development.cost = 1.5f;
    development.manpower = 2.5f;
    development.kind = 3;

    CVQInvestmentEventData investment;
    investment.country = 5;
    investment.values[0] = 0.25f;
    // The last of six floats after the country: 30 + 5 * 4 = 50. The eighth expense value lies by
    // the same sum at 30 + 7 * 4 = 58.
    investment.values[5] = -1.0f;
    CVQResourceBlockEventData blocks;
    blocks.country = 6;
    blocks.values[0] = 1;
    blocks.values[5] = 1;
    CVQExpenseEventData expenses;
    expenses.country = 7;
    expenses.values[0] = 0.5f;
    expenses.values[7] = 2.0f;

    CVQCreateTradeConvoyEventData trade;
    // The plain convoy's fields keep their offsets inside the trade convoy, ending with the
    // one-byte flag at 50. The treaty follows directly at 51, with no alignment gap.
    trade.convoy = {{}, kRecItem, 2, 3, 100, 200, 0};
    trade.treaty = kRecOther;

    // Each row gives a name for failure messages, the type code, the record and the fields to
    // find. The investment record serves two rows under different codes, as does the two-identity
    // record, so layout follows the record and only the header changes.
    return {
        RecordCase("policy", _CVQEVT_REQ_CHANGE_POLICY_, CVQPolicyEventData{{}, 3, 7, 12, 1},
             {RecU(26, 4, 3), RecU(30, 4, 7), RecU(34, 4, 12), RecU(38, 1, 1)}),
        RecordCase("minister", _CVQEVT_CHANGE_MINISTER_, CVQChangeMinisterEventData{{}, 4, kRecItem, 1},
             {RecU(26, 4, 4), RecId(30, kRecItem), RecU(38, 1, 1)}),
        RecordCase("idea", _CVQEVT_CHANGE_IDEA_, CVQChangeIdeaEventData{{}, "idea", 2, 1},
             {RecU(26, 1, 'i'), RecU(29, 1, 'a'), RecU(30, 1, 0), RecU(154, 4, 2), RecU(158, 1, 1)}),
        RecordCase("development", _CVQEVT_START_DEVELOPMENT_, development,
             {RecId(26, kRecOwner), RecId(34, kRecItem), RecU(42, 1, 7), RecU(43, 1, 9), RecU(44, 1, 1), RecU(47, 1, 4), RecU(48, 2, 0x1234),
              RecU(50, 1, 'P'), RecU(55, 1, 'r'), RecU(56, 1, 0), RecU(100, 1, 3), RecU(101, 1, 4), RecU(102, 1, 5), RecU(105, 1, 8),
              RecU(106, 1, 2), RecU(107, 4, 120), RecF(111, 1.5f), RecF(115, 2.5f), RecU(119, 4, 3)}),
        RecordCase("deploy", _CVQEVT_DEPLOY_DEVELOPMENT_, CVQDeployDevelopmentEventData{{}, kRecOwner, kRecItem, kRecOther, kRecThird, 777},
             {RecId(26, kRecOwner), RecId(34, kRecItem), RecId(42, kRecOther), RecId(50, kRecThird), RecU(58, 4, 777)}),
        RecordCase("priority", _CVQEVT_PRIO_DEVELOPMENT_, CVQItemValueEventData{{}, kRecItem, -999},
             {RecId(26, kRecItem), RecU(34, 4, static_cast<uint32_t>(-999))}),
        RecordCase("project", _CVQEVT_START_PROJECT_, CVQStartProjectEventData{{}, kRecOwner, CVQID(17, 1300), kRecItem, kRecOther},
             {RecId(26, kRecOwner), RecId(34, CVQID(17, 1300)), RecId(42, kRecItem), RecId(50, kRecOther)}),
        RecordCase("project priority", _CVQEVT_PRIO_PROJECT_, CVQTwoIdentityEventData{{}, kRecOwner, kRecItem},
             {RecId(26, kRecOwner), RecId(34, kRecItem)}),
        RecordCase("investment", _CVQEVT_REQUEST_INVESTMENT_CHANGE_, investment,
             {RecU(26, 4, 5), RecF(30, 0.25f), RecF(50, -1.0f)}),
        RecordCase("export block", _CVQEVT_REQUEST_RESOURCE_EXPORT_BLOCK_CHANGE_, blocks,
             {RecU(26, 4, 6), RecU(30, 4, 1), RecU(34, 4, 0), RecU(50, 4, 1)}),
        RecordCase("expenses", _CVQEVT_REQUEST_EXPENSE_CHANGE_, expenses, {RecU(26, 4, 7), RecF(30, 0.5f), RecF(58, 2.0f)}),
        RecordCase("minimum allocation", _CVQEVT_REQUEST_AUTO_MIN_CHANGE_, investment, {RecU(26, 4, 5), RecF(50, -1.0f)}),
        RecordCase("division", _CVQEVT_CREATE_DIVISION_, CVQDivisionEventData{{}, kRecItem, 5, 31, 2, "Guards"},
             {RecId(26, kRecItem), RecU(34, 1, 5), RecU(35, 1, 31), RecU(36, 1, 2), RecU(37, 1, 'G'), RecU(43, 1, 0)}),
        RecordCase("add division", _CVQEVT_ADD_DIVISION_, CVQAddDivisionEventData{{}, kRecItem, kRecOther, -5, -1},
             {RecId(26, kRecItem), RecId(34, kRecOther), RecU(42, 2, 0xFFFB), RecU(44, 4, 0xFFFFFFFF)}),
        RecordCase("kill division", _CVQEVT_KILL_DIVISION_, CVQKillDivisionEventData{{}, kRecItem, CVQID(3, 7), 1},
             {RecId(26, kRecItem), RecId(34, CVQID(3, 7)), RecU(42, 1, 1)}),
        RecordCase("redeploy", _CVQEVT_REDEPLOY_UNIT_, CVQRedeployUnitEventData{{}, kRecItem, 1234},
             {RecId(26, kRecItem), RecU(34, 2, 1234)}),
        RecordCase("army", _CVQEVT_CREATE_ARMY_, CVQBuildUnitEventData{{}, 55, {}, kRecItem, kRecOther, "1st Army"},
             {RecU(26, 4, 55), RecId(30, CVQID()), RecId(38, kRecItem), RecId(46, kRecOther), RecU(54, 1, '1'), RecU(62, 1, 0)}),
        RecordCase("merge", _CVQEVT_REQUEST_MERGE_, CVQTwoIdentityEventData{{}, kRecItem, kRecOther},
             {RecId(26, kRecItem), RecId(34, kRecOther)}),
        RecordCase("unit control", _CVQEVT_SET_UNIT_CONTROL_, CVQUnitControlEventData{{}, kRecItem, 44, 0},
             {RecId(26, kRecItem), RecU(34, 4, 44), RecU(38, 1, 0)}),
        RecordCase("promotion", _CVQEVT_PROMOTE_LEADER_, CVQPromoteLeaderEventData{{}, CVQID(6, 900), 1},
             {RecId(26, CVQID(6, 900)), RecU(34, 1, 1)}),
        RecordCase("leader", _CVQEVT_KILL_LEADER_, CVQLeaderEventData{{}, CVQID(6, 900)}, {RecId(26, CVQID(6, 900))}),
        RecordCase("two countries", _CVQEVT_REQ_OFFER_MILITARY_ACCESS_, CVQTwoCountryEventData{{}, 9, 12, {1, 0, 2}},
             {RecU(26, 4, 9), RecU(30, 4, 12), RecU(34, 1, 1), RecU(35, 1, 0), RecU(36, 1, 2)}),
        RecordCase("annexation", _CVQEVT_REQ_OFFER_ANNEXATION_, CVQAnnexationEventData{{}, 9, 12, {0, 0}},
             {RecU(26, 4, 9), RecU(30, 4, 12)}),
        RecordCase("peace answer", _CVQEVT_REQ_ACCEPT_PEACE_, CVQPeaceOfferEventData{{}, 9, kRecItem, 12},
             {RecU(26, 4, 9), RecId(30, kRecItem), RecU(38, 4, 12)}),
        RecordCase("alliance", _CVQEVT_REQ_INVITE_ALLIANCE_, CVQAllianceEventData{{}, 9, kRecItem, 12, 1},
             {RecU(26, 4, 9), RecId(30, kRecItem), RecU(38, 4, 12), RecU(42, 1, 1)}),
        RecordCase("new alliance", _CVQEVT_CREATE_ALLIANCE_, CVQCreateAllianceEventData{{}, kRecItem, 12, RecStamp(), -3},
             RecJoin({RecU(26, 4, 0), RecId(30, kRecItem), RecU(38, 4, 12), RecU(42, 1, 0), RecU(59, 1, 0), RecU(60, 4, static_cast<uint32_t>(-3))},
                  RecStampFields(43))),
        RecordCase("war", _CVQEVT_REQ_SETUP_WAR_, CVQWarEventData{{}, kRecItem, kRecOther, kRecThird, 12, 9, 1},
             {RecId(26, kRecItem), RecId(34, kRecOther), RecId(42, kRecThird), RecU(50, 4, 12), RecU(54, 4, 9), RecU(58, 1, 1)}),
        RecordCase("send date", _CVQEVT_SET_SEND_DATE_, CVQSetAllowedToSendDateEventData{{}, 9, RecStamp()},
             RecJoin({RecU(26, 4, 9)}, RecStampFields(30))),
        RecordCase("convoy", _CVQEVT_CREATE_CONVOY_, CVQCreateConvoyEventData{{}, kRecItem, 2, 3, 100, 200, 1},
             {RecId(26, kRecItem), RecU(34, 4, 2), RecU(38, 4, 3), RecU(42, 4, 100), RecU(46, 4, 200), RecU(50, 1, 1)}),
        RecordCase("trade convoy", _CVQEVT_CREATE_TRADE_CONVOY_, trade,
             {RecId(26, kRecItem), RecU(42, 4, 100), RecU(46, 4, 200), RecU(50, 1, 0), RecId(51, kRecOther)}),
        RecordCase("resource", _CVQEVT_SUPPLIES_, CVQResourceEventData{{}, -12.5f, -1},
             {RecF(26, -12.5f), RecU(30, 4, 0xFFFFFFFF)}),
        RecordCase("country value", _CVQEVT_CHANGE_TAG_, CVQValueFlagEventData{{}, 101, 1}, {RecU(26, 4, 101), RecU(30, 1, 1)}),
        RecordCase("dynamic object", _CVQEVT_SLEEP_TEAM_, CVQDynamicIDEventData{{}, kRecItem}, {RecId(26, kRecItem)}),
        RecordCase("detection", 494, CVQUnitDetectedEventData{{}, 9, RecStamp()}, RecJoin({RecU(26, 4, 9)}, RecStampFields(30))),
        RecordCase("partisans", 483, CVQFoundPartisansEventData{{}, 9, 12, {1, 2, 3}, 456},
             {RecU(26, 4, 9), RecU(30, 4, 12), RecU(34, 1, 1), RecU(36, 1, 3), RecU(37, 4, 456)}),
        RecordCase("minister strike", 492, CVQAssassinMinisterEventData{{}, 9, 12, {1, 2}, 6},
             {RecU(26, 4, 9), RecU(30, 4, 12), RecU(34, 1, 1), RecU(35, 1, 2), RecU(36, 4, 6)}),
    };
}

// Widens the unsigned value to 32 bits. Width 4 takes the default branch; width 8 must not come
// here, and the caller handles identities before calling.
uint32_t RecReadWidth(const EventBlock& block, size_t at, int width) {
    switch (width) {
        case 1: return EventBytes::ReadU8(block, at);
        case 2: return EventBytes::ReadU16(block, at);
        default: return EventBytes::ReadU32(block, at);
    }
}

TEST(CommandEventsTest, EveryFieldLiesAtItsOffsetAndTheBlockHasItsCatalogueLength) {
    for (const SRecordCase& c : RecordCases()) {
        // Together with the offset trace in the inner loop, this makes a failure name the record
        // and the byte position, which the shared loop could not otherwise tell.
        SCOPED_TRACE(c.name);
        const EventBlock block = c.encode();
        const SEventTypeInfo* info = FindEventType(c.code);
        // ASSERT leaves the whole test, so rows after a code without a catalogue entry are not
        // run. It must come before the read of info->dataLength.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(block.size(), info->dataLength);
        EXPECT_EQ(EventBytes::ReadU16(block, 0), c.code);
        for (const SRecField& field : c.fields) {
            SCOPED_TRACE(field.at);
            if (field.width == 8) {
                EXPECT_EQ(ReadIdentity(block, field.at), field.identity);
                // Checked separately because comparing the decoded identities need not reveal
                // stray bytes in this gap.
                EXPECT_EQ(EventBytes::ReadU16(block, field.at + 2), 0);  // the identity's unused bytes
            } else {
                EXPECT_EQ(RecReadWidth(block, field.at, field.width), static_cast<uint32_t>(field.value));
            }
        }
        // Compares whole blocks, so a byte that no listed field covers must also survive decoding
        // and encoding.
        EXPECT_EQ(c.again(block), block);
    }
}

TEST(CommandEventsTest, NamesAreCutToTheirFields) {
    CVQDevelopmentEventData development;
    // The name field runs from 50 to 99. Of 60 characters, 49 are kept and the fiftieth byte is
    // the terminator. The model right behind it, at 100, must still read 9, which shows that the
    // long name did not spill over.
    development.name = std::string(60, 'd');
    development.model = 9;
    CVQDevelopmentEventData developmentBack;
    ASSERT_TRUE(DecodeRecord(EncodeRecord(development), developmentBack));
    EXPECT_EQ(developmentBack.name, std::string(49, 'd'));
    EXPECT_EQ(developmentBack.model, 9);

    CVQChangeIdeaEventData idea;
    idea.name = std::string(200, 'i');
    idea.slot = 2;
    const EventBlock ideaBlock = EncodeRecord(idea);
    // The last byte of the 128-byte name field, 26 + 127 = 153, stays zero, so 127 characters
    // remain of the 200. The slot begins at 154.
    EXPECT_EQ(ideaBlock[153], 0);
    CVQChangeIdeaEventData ideaBack;
    ASSERT_TRUE(DecodeRecord(ideaBlock, ideaBack));
    EXPECT_EQ(ideaBack.name, std::string(127, 'i'));
    EXPECT_EQ(ideaBack.slot, 2);

    // A full 64-byte name has no terminator; it is read as 64 characters, never into the next field.
    CVQBuildUnitEventData army;
    army.name = std::string(70, 'a');
    const EventBlock armyBlock = EncodeRecord(army);
    // The name starts at 54 and takes 64 bytes, so it ends exactly with the block at 118. A read
    // that searched for a terminator would run past the end.
    ASSERT_EQ(armyBlock.size(), 118u);
    CVQBuildUnitEventData armyBack;
    ASSERT_TRUE(DecodeRecord(armyBlock, armyBack));
    EXPECT_EQ(armyBack.name, std::string(64, 'a'));

    CVQDivisionEventData division;
    // Exactly as long as the field, so nothing may be cut to make room for a terminator.
    division.name = std::string(64, 'v');
    CVQDivisionEventData divisionBack;
    ASSERT_TRUE(DecodeRecord(EncodeRecord(division), divisionBack));
    EXPECT_EQ(divisionBack.name, std::string(64, 'v'));
}

// A block that ends early still decodes, with the absent bytes taken as zero, but one too short to
// hold the header is refused.
TEST(CommandEventsTest, ShortBlocksReadAsZeroAndHeaderlessBlocksAreRefused) {
    CVQWarEventData war;
    war.attacker = 12;
    war.defender = 9;
    war.header = CommandHeader(_CVQEVT_REQ_SETUP_WAR_, kRecOwner);
    EventBlock block = EncodeRecord(war);
    // The attacker occupies 50 to 53 and the defender starts at 54. The value 12 fits in the low
    // byte, which is stored first, so it comes back whole from two bytes, while the defender is
    // absent and reads 0.
    block.resize(52);  // the attacker's first two bytes only
    CVQWarEventData back;
    ASSERT_TRUE(DecodeRecord(block, back));
    EXPECT_EQ(back.attacker, 12);
    EXPECT_EQ(back.defender, 0);
    // Below the 26 bytes that precede the first field. Only the return value is checked, as `back`
    // still holds the previous result.
    block.resize(20);
    EXPECT_FALSE(DecodeRecord(block, back));
}

// Each class takes its country from a different member: the alliance and peace records from the
// number after the identity, the annexation from its first country, the war from its attacker. The
// number becomes the second part of an identity whose first part is 3.
TEST(CommandEventsTest, SecondIdentitiesNameTheCountryOfTheirClass) {
    const CVQAllianceEvent alliance(CVQAllianceEventData{CommandHeader(214, kRecOwner), 9, kRecItem, 12, 0});
    const CVQPeaceOfferEvent peace(CVQPeaceOfferEventData{CommandHeader(222, kRecOwner), 9, kRecItem, 14});
    const CVQAnnexationEvent annexation(CVQAnnexationEventData{CommandHeader(211, kRecOwner), 21, 12, {0, 0}});
    const CVQWarEvent war(CVQWarEventData{CommandHeader(225, kRecOwner), {}, {}, {}, 33, 9, 0});
    const CVQPolicyEvent policy(CVQPolicyEventData{CommandHeader(103, kRecOwner), 1, 2, 3, 0});
    EXPECT_EQ(alliance.GetSecondID(), CVQID(3, 12));
    EXPECT_EQ(peace.GetSecondID(), CVQID(3, 14));
    EXPECT_EQ(annexation.GetSecondID(), CVQID(3, 21));
    EXPECT_EQ(war.GetSecondID(), CVQID(3, 33));
    // A policy record names no second country, so the result is the default identity, although its
    // numbers 1, 2 and 3 could be mistaken for one.
    EXPECT_EQ(policy.GetSecondID(), CVQID());
}

TEST(CommandEventsTest, TheShortDevelopmentFormClearsTheFurtherSlotsAndGoesToProduction) {
    // The item and the owner come last here, in the reverse of their order in the record. The
    // value 321 does not fit in one byte, so it also shows that the extra field keeps 16 bits.
    const auto event = CVQDevelopmentEvent::MakeSimple(4, 9, 321, "Tanks", 2, 1, 3, 0, 90, 2.0f, 1.0f, kRecItem, kRecOwner);
    const CVQDevelopmentEventData record = event->GetRecord();
    EXPECT_EQ(event->GetAddressee(), kProductionServerID);
    EXPECT_EQ(event->GetType(), _CVQEVT_START_DEVELOPMENT_);
    // The kind at 119 is the last field and takes four bytes, which gives 123.
    EXPECT_EQ(event->GetDataSize(), 123);
    EXPECT_EQ(record.owner, kRecOwner);
    EXPECT_EQ(record.item, kRecItem);
    EXPECT_EQ(record.extra, 321);
    EXPECT_EQ(record.count, 3);
    // The short form has no arguments for these slots, so all four in both arrays must be zero.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(record.brigades[i], 0);
        EXPECT_EQ(record.brigadeModels[i], 0);
    }
    EXPECT_TRUE(event->IsRunLocally());
    EXPECT_FALSE(event->IsSend());
}

// The factory rebuilds each record's class from the packet, keeping every byte.
template <class Expected>
void ExpectRebuiltAs(const CVQEvent& sent) {
    const CVQNetEvent packet(sent);
    const auto received = CVQNetEvent::FromPacket(packet.GetPacket());
    // ASSERT returns from this helper only; the calling test goes on with its next class.
    ASSERT_NE(received, nullptr);
    const std::unique_ptr<CVQEvent> event = received->CreateEvent();
    ASSERT_NE(event, nullptr);
    // The cast also accepts a class derived from Expected. On failure the message shows the class
    // that was really built.
    EXPECT_NE(dynamic_cast<const Expected*>(event.get()), nullptr) << typeid(*event).name();
    // The comparison runs for the length of the sent block and relies on the rebuilt one being at
    // least as long.
    EXPECT_TRUE(std::equal(sent.GetData().begin(), sent.GetData().end(), event->GetData().begin()));
}

TEST(CommandEventsTest, TheFactoryRebuildsTheTypedClasses) {
    // The codes here select the class. The fleet event carries the same record type as the army
    // case, so the record's layout alone could not tell the factory what to build.
    ExpectRebuiltAs<CVQAddDivisionEvent>(CVQAddDivisionEvent(CVQAddDivisionEventData{CommandHeader(113, kRecOwner), kRecItem, kRecOther, 4, -1}));
    ExpectRebuiltAs<CVQKillDivisionEvent>(CVQKillDivisionEvent(CVQKillDivisionEventData{CommandHeader(114, kRecOwner), kRecItem, {}, 1}));
    ExpectRebuiltAs<CVQWarEvent>(CVQWarEvent(CVQWarEventData{CommandHeader(207, kRecOwner), kRecItem, kRecOther, kRecThird, 3, 4, 0}));
    ExpectRebuiltAs<CVQBuildFleetEvent>(CVQBuildFleetEvent(CVQBuildUnitEventData{CommandHeader(111, kRecOwner), 5, {}, kRecItem, {}, "Fleet"}));
    ExpectRebuiltAs<CVQDivisionEvent>(CVQDivisionEvent(CVQDivisionEventData{CommandHeader(112, kRecOwner), kRecItem, 1, 0, 0, ""}));
}

// Does not use ExpectRebuiltAs, because the class sent and the class rebuilt differ and their data
// sizes differ by one byte.
TEST(CommandEventsTest, AReceivedPromotionIsALeaderEventThatKeepsItsLastByte) {
    const CVQPromoteLeaderEvent promotion(CVQPromoteLeaderEventData{CommandHeader(335, kRecOwner), CVQID(6, 900), 1});
    ASSERT_EQ(promotion.GetDataSize(), 35);
    const CVQNetEvent packet(promotion);
    const auto received = CVQNetEvent::FromPacket(packet.GetPacket());
    ASSERT_NE(received, nullptr);
    const std::unique_ptr<CVQEvent> event = received->CreateEvent();
    ASSERT_NE(event, nullptr);
    const auto* leader = dynamic_cast<const CVQLeaderEvent*>(event.get());
    ASSERT_NE(leader, nullptr);
    // The leader record ends after its identity, 26 + 8 = 34, yet the block keeps all 35 received
    // bytes. The promotion's flag is therefore still readable at index 34, outside the record.
    EXPECT_EQ(leader->GetDataSize(), 34);
    ASSERT_EQ(leader->GetData().size(), 35u);
    EXPECT_EQ(leader->GetData()[34], 1);
    EXPECT_EQ(leader->GetRecord().leader, CVQID(6, 900));
}

}  // namespace
