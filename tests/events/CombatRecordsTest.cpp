// The battle's records on the wire: every byte of each class, the won event's counted list and
// flag, the flags a new event carries, the server offsets that read the same records, and the
// received values that are refused before anything applies them.
#include "events/RecordEvents.h"

#include "../core/WorkFolder.h"
#include "core/GameDate.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/net/NetAuthority.h"
#include "events/net/NetEvent.h"
#include "events/net/Peer2Peer.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/ServerRequestAuthority.h"
#include "platform/MessageBox.h"

#include "HexBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <typeinfo>

// Named, so that these constants and helpers stay apart from those of the other files of a
// unity batch.
namespace combat_records_test {

// An identity takes eight bytes on the wire: the type in two bytes, two zero bytes, then the
// number in four, low byte first. The type 4713 is 0x1269 and so appears as 69 12 in the expected
// blocks.
constexpr CVQID kBattle{4713, 7};
constexpr CVQID kArmy{4713, 9};
constexpr CVQID kProvince{4, 12};
constexpr CVQID kCountry{3, 4};
// 6:00 on the first of September 1939 and its 16 stamp bytes.
constexpr const char* kDateHex = "06 00 08 00 9307 0000 c6b7ff00 a8a70a00";
// Hours, days and months count from zero, so the first of September is day 0 of month 8.
const CGameDate kDate(6, 0, 8, 1939);

// Copies the bytes into a vector, which can be compared and printed by the test macros and which
// outlives the event that the span points into.
std::vector<uint8_t> BlockBytes(std::span<const uint8_t> span) {
    return {span.begin(), span.end()};
}

// The expected block: zero bytes of the class's length, then each field's bytes at its offset.
struct SFieldBytes {
    size_t offset;
    const char* hex;
};

// What no field covers stays zero, so comparing with the result also checks the date stamp and the
// padding. A field that runs past the given length throws at at() instead of writing outside the
// block.
EventBlock ExpectedBlock(size_t length, std::initializer_list<SFieldBytes> fields) {
    EventBlock block(length, 0);
    for (const SFieldBytes& field : fields) {
        const EventBlock bytes = Hex(field.hex);
        for (size_t i = 0; i < bytes.size(); ++i) block.at(field.offset + i) = bytes[i];
    }
    return block;
}

// Decodes the block as the record and encodes the record again.
template <class Data>
EventBlock Reencode(std::span<const uint8_t> block) {
    Data record;
    // A record that cannot be decoded gives an empty block, which matches no expected one, so the
    // failure shows up in the caller's comparison.
    if (!DecodeRecord(block, record)) return {};
    const auto encoded = EncodeRecord(record);
    // Some records encode straight to a block, while others give an optional that may be empty.
    // Both are brought to a plain block here, an empty optional again as an empty block. The decay
    // removes the const of the local, without which the types would not compare equal.
    if constexpr (std::is_same_v<std::decay_t<decltype(encoded)>, EventBlock>) {
        return encoded;
    } else {
        return encoded.value_or(EventBlock());
    }
}

// Just the first and last values are set, to pin down both ends of the table. In the bombardment
// block they lie at offsets 46 and 190, which makes (190 - 46) / 4 + 1 = 37 values of four bytes.
std::array<float, CVQBombardData::kBuildingTypes> BombardBuildings() {
    std::array<float, CVQBombardData::kBuildingTypes> buildings{};
    buildings.front() = 0.5f;
    buildings.back() = 0.25f;
    return buildings;
}

// Gives each test its own folder for the network log and records message boxes instead of showing
// them, so that a test can check both that a refusal was logged and that no box came up.
class CombatRecordsTest : public ::testing::Test {
protected:
    // A test run before may have left the network log open in another folder.
    void SetUp() override { CloseLogFiles(); }
    // Reads the file afresh at each call, so the last line is the newest refusal so far.
    std::vector<std::string> NetLog() const {
        std::vector<std::string> lines;
        std::istringstream in(m_folder.Read("netlog.txt"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The event a peer builds from the packet of the event's block, or nothing when refused.
    static std::unique_ptr<CVQEvent> Rebuild(std::span<const uint8_t> block) {
        // A packet starts with its length in two bytes, low byte first, and the length counts
        // these two bytes as well: a block of 54 bytes is sent with the length 56.
        std::vector<uint8_t> packet{static_cast<uint8_t>((block.size() + 2) & 0xFF),
                                    static_cast<uint8_t>((block.size() + 2) >> 8)};
        packet.insert(packet.end(), block.begin(), block.end());
        const std::unique_ptr<CVQNetEvent> net = CVQNetEvent::FromPacket(packet);
        // Null can come from either stage: from a packet that gives no net event or from a block
        // that the factory refuses.
        return net ? net->CreateEvent() : nullptr;
    }

    CWorkFolder m_folder;
    // Must stay above the guard, which is given its address. Members are destroyed in reverse
    // order, so the guard goes first and never outlives the policy it points to.
    CScriptedMessageBoxPolicy m_boxes;
    CMessageBoxPolicyGuard m_guard{&m_boxes};
};

// ---- Byte layouts -----------------------------------------------------------------------------------

TEST_F(CombatRecordsTest, EveryClassPutsEachFieldAtItsOffsetAndComesBackFromAPacket) {
    const std::array<float, CVQBombardData::kBuildingTypes> buildings = BombardBuildings();
    const int32_t losers[] = {5, 6};
    struct Case {
        // The label goes into the trace, so a failure names its row.
        const char* label;
        // A function rather than a finished event, so each event is built inside the loop, under
        // the trace of its own case.
        std::function<std::unique_ptr<CVQEvent>()> make;
        EventBlock expected;
        // Points to the Reencode instance of the row's record type, which lets rows with different
        // records share one table.
        EventBlock (*reencode)(std::span<const uint8_t>);
    };
    // clang-format off
    const Case kCases[] = {
        {"combat create", [] { return std::make_unique<CVQCombatEvent>(_CVQEVT_COMBAT_CREATE_, kProvince, 1, kBattle, kDate); },
         ExpectedBlock(54, {{0, "1e00"}, {18, "0400 0000 0c000000"}, {26, "01000000"}, {30, "6912 0000 07000000"},
                            {38, kDateHex}}),
         Reencode<CVQCombatEventData>},
        {"round counter", [] { return std::make_unique<CVQCombatIntEvent>(kBattle, 2, kBattle, 5); },
         ExpectedBlock(42, {{0, "2700"}, {18, "6912 0000 07000000"}, {26, "02000000"}, {30, "6912 0000 07000000"},
                            {38, "05000000"}}),
         Reencode<CVQCombatIntEventData>},
        {"retreat", [] { return std::make_unique<CVQRetreatEvent>(kBattle, kArmy, 12, 1); },
         ExpectedBlock(39, {{0, "2b00"}, {18, "6912 0000 07000000"}, {26, "6912 0000 09000000"}, {34, "0c000000"},
                            {38, "01"}}),
         Reencode<CVQRetreatEventData>},
        {"battle won", [&losers] { return std::make_unique<CVQBattleWonEvent>(kCountry, 12, 1, kBattle, losers, true); },
         ExpectedBlock(58, {{0, "8500"}, {18, "0300 0000 04000000"}, {26, "0c000000"}, {31, "0100"},
                            {33, "6912 0000 07000000"}, {41, "0200"}, {43, "05000000 06000000"}, {51, "01"}}),
         Reencode<CVQBattleWonEventData>},
        {"battle lost", [] { return std::make_unique<CVQBattleLostEvent>(CVQID(3, 5), 12, 1, kBattle); },
         ExpectedBlock(41, {{0, "8600"}, {18, "0300 0000 05000000"}, {26, "0c000000"}, {31, "0100"},
                            {33, "6912 0000 07000000"}}),
         Reencode<CVQBattleLostEventData>},
        {"replacement leader", [] { return std::make_unique<CVQRequestReplacementLeaderEvent>(4, kArmy, CVQID(6, 60)); },
         ExpectedBlock(46, {{0, "9600"}, {18, "0200 0000 04000000"}, {26, "04000000"}, {30, "6912 0000 09000000"},
                            {38, "0600 0000 3c000000"}}),
         Reencode<CVQRequestReplacementLeaderEventData>},
        {"move order", [] { return std::make_unique<CVQUnitMoveAddDestEvent>(kArmy, 300, 1, kDate); },
         ExpectedBlock(53, {{0, "3a00"}, {18, "0200 0000 03000000"}, {26, "6912 0000 09000000"}, {34, "2c01"},
                            {36, "01"}, {37, kDateHex}}),
         Reencode<CVQUnitMoveAddDestEventData>},
        {"fort damage", [] { return std::make_unique<CVQFortressEvent>(kProvince, 1.5f, 0.25f); },
         ExpectedBlock(34, {{0, "2f00"}, {18, "0400 0000 0c000000"}, {26, "0000c03f"}, {30, "0000803e"}}),
         Reencode<CVQFortressEventData>},
        {"unit joins", [] { return std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_ADD_UNIT_, kBattle, kBattle, kArmy, 1); },
         ExpectedBlock(43, {{0, "2200"}, {18, "6912 0000 07000000"}, {26, "6912 0000 07000000"},
                            {34, "6912 0000 09000000"}, {42, "01"}}),
         Reencode<CVQCombatUnitEventData>},
        {"division losses", [] { return std::make_unique<CVQDivisionLossesEvent>(CVQID(4714, 3), 5, 2.0f, 0.5f); },
         ExpectedBlock(42, {{0, "4b01"}, {18, "6a12 0000 03000000"}, {26, "01000000"}, {30, "05000000"},
                            {34, "00000040"}, {38, "0000003f"}}),
         Reencode<CVQDivisionLossesEventData>},
        {"bombardment", [&buildings] {
             // The four amounts 1, 2, 4 and 8 differ, so two swapped fields would show. The
             // building values start at 46 and take 37 * 4 = 148 bytes, which puts the last
             // argument in byte 194 and makes the block 195 long.
             return std::make_unique<CVQBombardEvent>(kProvince, 5, 1.0f, 2.0f, 4.0f, 8.0f, buildings, 1);
         },
         ExpectedBlock(195, {{0, "1c01"}, {18, "0400 0000 0c000000"}, {26, "05000000"}, {30, "0000803f"},
                             {34, "00000040"}, {38, "00008040"}, {42, "00000041"}, {46, "0000003f"},
                             {190, "0000803e"}, {194, "01"}}),
         Reencode<CVQBombardData>},
        {"manpower", [] { return std::make_unique<CVQProvinceIncomeEvent>(_CVQEVT_CHANGE_MANPOWER_PROVINCE_, kProvince, -3.0f); },
         ExpectedBlock(30, {{0, "2001"}, {18, "0400 0000 0c000000"}, {26, "000040c0"}}),
         Reencode<CVQProvinceIncomeData>},
        {"nuclear dissent", [] { return std::make_unique<CVQDissentEvent>(_CVQEVT_NUKEDISSENT_, kCountry, 10.0f); },
         ExpectedBlock(30, {{0, "5901"}, {18, "0300 0000 04000000"}, {26, "00002041"}}),
         Reencode<CVQDissentEventData>},
        {"building", [] { return std::make_unique<CVQAddBuildingEvent>(kCountry, 5, 50.0f, 12); },
         ExpectedBlock(38, {{0, "7201"}, {18, "0300 0000 04000000"}, {26, "05000000"}, {30, "00004842"},
                            {34, "0c000000"}}),
         Reencode<CVQAddBuildingEvenData>},
        {"victory points", [] { return std::make_unique<CVQProvinceKeypointsEvent>(kCountry, 12, -5); },
         ExpectedBlock(34, {{0, "7901"}, {18, "0300 0000 04000000"}, {26, "0c000000"}, {30, "fbffffff"}}),
         Reencode<CVQProvinceKeypointsData>},
        {"naval statistics", [] { return std::make_unique<CVQNavalCombatStatEvent>(kBattle, 1.0f, 0.5f, 0.25f); },
         ExpectedBlock(38, {{0, "dd01"}, {18, "6912 0000 07000000"}, {26, "0000803f"}, {30, "0000003f"},
                            {34, "0000803e"}}),
         Reencode<CVQNavalCombatStatEventData>},
    };
    // clang-format on
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        const std::unique_ptr<CVQEvent> event = c.make();
        // Every byte: the fields at their offsets and widths, zero everywhere else (date, padding).
        EXPECT_EQ(event->GetDataSize(), static_cast<int>(c.expected.size()));
        EXPECT_EQ(BlockBytes(event->GetData()), c.expected);
        // The constructor and the record must agree on the layout: decoding and encoding again may
        // lose no field and must leave the padding zero.
        EXPECT_EQ(c.reencode(event->GetData()), c.expected);

        const std::unique_ptr<CVQEvent> rebuilt = Rebuild(event->GetData());
        ASSERT_TRUE(rebuilt);
        // The packet holds just the bytes, so the factory has to find the class from the code in
        // the header. Equal bytes alone would not show that the right class was built.
        EXPECT_EQ(typeid(*rebuilt), typeid(*event));
        EXPECT_EQ(BlockBytes(rebuilt->GetData()), c.expected);
        // Wrapping the rebuilt event once more shows that passing it on would send the same bytes
        // as the first time.
        EXPECT_EQ(BlockBytes(CVQNetEvent(*rebuilt).GetData()), c.expected);
    }
    EXPECT_TRUE(m_boxes.GetShown().empty());
}

// ---- The won event's list and flag --------------------------------------------------------------------

TEST_F(CombatRecordsTest, WonEventCarriesEveryLoserAndTheFlagOnlyOnTheFirstCopy) {
    // Three winners share one list of losers, as when several countries win together, and just the
    // first copy has its flag set.
    const std::vector<CVQID> winners = {CVQID(3, 1), CVQID(3, 2), CVQID(3, 3)};
    for (const std::vector<int32_t>& losers : {std::vector<int32_t>{}, {8}, {8, 9, 10}}) {
        // The block is 50 + 4 * n bytes long, so the lists of 0, 1 and 3 losers give 50, 54 and 62
        // bytes.
        const size_t n = losers.size();
        for (size_t w = 0; w < winners.size(); ++w) {
            SCOPED_TRACE(testing::Message() << n << " losers, winner " << w);
            const CVQBattleWonEvent event(winners[w], 12, 0, kBattle, losers, w == 0);
            EventBlock expected(50 + 4 * n, 0);
            WriteEventHeader(expected, {_CVQEVT_PROVBATTLEWON_, {}, winners[w]});
            EventBytes::WriteI32(expected, 26, 12);
            WriteIdentity(expected, 33, kBattle);
            EventBytes::WriteU16(expected, 41, static_cast<uint16_t>(n));
            for (size_t i = 0; i < n; ++i) EventBytes::WriteI32(expected, 43 + 4 * i, losers[i]);
            // The flag has no fixed offset, as it follows the list: at 43 for an empty list and at
            // 55 for three losers. The six bytes behind it stay zero.
            expected[43 + 4 * n] = w == 0 ? 1 : 0;
            EXPECT_EQ(event.GetDataSize(), static_cast<int>(50 + 4 * n));
            EXPECT_EQ(BlockBytes(event.GetData()), expected);

            CVQBattleWonEventData record;
            // Reading the record back must find the flag behind lists of different lengths, the
            // empty one included.
            ASSERT_TRUE(event.GetRecord(record));
            EXPECT_EQ(record.losers, losers);
            EXPECT_EQ(record.firstCountry, w == 0 ? 1 : 0);
        }
    }
}

TEST_F(CombatRecordsTest, ReceivedWonEventMustHoldItsListAndFlag) {
    // A sent block of one loser (54 bytes), then the same bytes with a count that does not fit.
    const int32_t loser[] = {8};
    // The event is a temporary that is gone after this line, so its bytes have to be copied out
    // now.
    const EventBlock sent = BlockBytes(CVQBattleWonEvent(kCountry, 12, 0, kBattle, loser, true).GetData());
    EventBlock oneTooMany = sent;
    // A count of two would put the flag at 43 + 8 = 51, still within the 54 bytes, yet the block
    // is refused: two losers need the full 50 + 8 = 58. So the check goes by the whole length of
    // the record and not just by the last field read.
    EventBytes::WriteU16(oneTooMany, 41, 2);
    // With one loser the list fills bytes 43 to 46 and the flag would be byte 47, the first one
    // missing here.
    const EventBlock flagCutOff(sent.begin(), sent.begin() + 47);
    EventBlock huge = sent;
    // The largest count the field can hold asks for 50 + 4 * 65535 = 262190 bytes, so the size has
    // to be worked out in more than 16 bits for the comparison to hold.
    EventBytes::WriteU16(huge, 41, 65535);
    // The count occupies bytes 41 and 42, so this block ends in the middle of it, and the length
    // must be checked before the count is read.
    const EventBlock countCutOff(sent.begin(), sent.begin() + 42);
    struct Case {
        const char* label;
        EventBlock block;
        std::string line;
    } kCases[] = {
        {"n one too large", oneTooMany,
         "Refused event 133 (_CVQEVT_PROVBATTLEWON_): its count does not fit in 54 bytes"},
        {"flag cut off", flagCutOff,
         "Refused event 133 (_CVQEVT_PROVBATTLEWON_): its count does not fit in 47 bytes"},
        {"n = 65,535", huge,
         "Refused event 133 (_CVQEVT_PROVBATTLEWON_): its count does not fit in 54 bytes"},
        {"count cut off", countCutOff,
         "Refused event 133 (_CVQEVT_PROVBATTLEWON_): its count does not fit in 42 bytes"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        EXPECT_NE(CheckReceivedBlock(c.block), EBlockCheck::kAccepted);
        CVQBattleWonEventData record;
        // Decoding refuses the block by itself too, so code that reads a record without the check
        // before it gets no half-read list.
        EXPECT_FALSE(DecodeRecord(c.block, record));
        EXPECT_EQ(Rebuild(c.block), nullptr);
        // Stops the test when nothing was logged, since back() must not be called on an empty
        // vector.
        ASSERT_FALSE(NetLog().empty());
        EXPECT_EQ(NetLog().back(), c.line);
    }
    // The unchanged block passes, so the refusals above come from the changed counts and lengths
    // alone.
    EXPECT_EQ(CheckReceivedBlock(sent), EBlockCheck::kAccepted);
    EXPECT_TRUE(m_boxes.GetShown().empty());
}

// ---- Constructors and flags ---------------------------------------------------------------------------

TEST_F(CombatRecordsTest, NewEventsCarryTheirCodeAddresseeAndDefaultFlags) {
    const std::array<float, CVQBombardData::kBuildingTypes> buildings{};
    const int32_t losers[] = {8};
    struct Case {
        const char* label;
        std::function<std::unique_ptr<CVQEvent>()> make;
        uint16_t code;
        CVQID addressee;
        // The expected send flag is the one that differs between rows. Running locally, not being
        // delayed and having an empty date stamp are the same for the whole table and are checked
        // in the loop.
        bool send;
    };
    // clang-format off
    const Case kCases[] = {
        {"combat create", [] { return std::make_unique<CVQCombatEvent>(_CVQEVT_COMBAT_CREATE_, kProvince, 1, kBattle, kDate); },
         _CVQEVT_COMBAT_CREATE_, kProvince, false},
        {"combat ended", [] { return std::make_unique<CVQCombatEvent>(_CVQEVT_COMBAT_ENDED_, CVQID(2, 2), 1, kBattle, kDate); },
         _CVQEVT_COMBAT_ENDED_, CVQID(2, 2), false},
        {"round counter", [] { return std::make_unique<CVQCombatIntEvent>(kBattle, 1, kBattle, 3); },
         _CVQEVT_SET_COMBAT_PHASE_, kBattle, true},
        {"retreat", [] { return std::make_unique<CVQRetreatEvent>(kBattle, CVQID(), 0, 0); },
         _CVQEVT_COMBAT_RETREAT_, kBattle, true},
        {"battle won", [&losers] { return std::make_unique<CVQBattleWonEvent>(kCountry, 12, 0, kBattle, losers, false); },
         _CVQEVT_PROVBATTLEWON_, kCountry, true},
        {"battle lost", [] { return std::make_unique<CVQBattleLostEvent>(kCountry, 12, 0, kBattle); },
         _CVQEVT_PROVBATTLELOST_, kCountry, true},
        {"replacement leader", [] { return std::make_unique<CVQRequestReplacementLeaderEvent>(4, kArmy, CVQID(6, 1)); },
         _CVQEVT_REQUEST_REPLACEMENT_LEADER_, CVQID(2, 4), false},
        {"move order", [] { return std::make_unique<CVQUnitMoveAddDestEvent>(kArmy, 3, 1, CGameDate()); },
         _CVQEVT_UNITMOVE_ADD_DEST_, CVQID(2, 3), false},
        {"fort damage", [] { return std::make_unique<CVQFortressEvent>(kProvince, 1.0f, 0.0f); },
         _CVQEVT_FORTRESS_DAMAGE_, kProvince, false},
        {"unit removed", [] { return std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_REMOVE_UNIT_, kBattle, kBattle, kArmy, 0); },
         _CVQEVT_COMBAT_REMOVE_UNIT_, kBattle, false},
        {"division losses", [] { return std::make_unique<CVQDivisionLossesEvent>(CVQID(4714, 3), 0, 1.0f, 1.0f); },
         _CVQEVT_DIVISION_LOSSES_, CVQID(4714, 3), false},
        {"bombardment", [&buildings] {
             return std::make_unique<CVQBombardEvent>(kProvince, 5, 0.0f, 0.0f, 0.0f, 0.0f, buildings, 0);
         },
         _CVQEVT_BOMBARD_DAMAGE_, kProvince, false},
        {"manpower", [] { return std::make_unique<CVQProvinceIncomeEvent>(_CVQEVT_CHANGE_MANPOWER_PROVINCE_, kProvince, 1.0f); },
         _CVQEVT_CHANGE_MANPOWER_PROVINCE_, kProvince, false},
        {"dissent", [] { return std::make_unique<CVQDissentEvent>(_CVQEVT_DISSENT_, kCountry, 1.0f); },
         _CVQEVT_DISSENT_, kCountry, false},
        {"building", [] { return std::make_unique<CVQAddBuildingEvent>(kCountry, 6, 1.0f, 12); },
         _CVQEVT_ADD_BUILDING_, kCountry, false},
        {"victory points", [] { return std::make_unique<CVQProvinceKeypointsEvent>(kCountry, 12, 1); },
         _CVQEVT_PROVINCE_KEYPOINTS_, kCountry, false},
        {"naval statistics", [] { return std::make_unique<CVQNavalCombatStatEvent>(kBattle, 1.0f, 0.5f, 0.5f); },
         _CVQEVT_NAVAL_COMBAT_STAT_, kBattle, false},
    };
    // clang-format on
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        const std::unique_ptr<CVQEvent> event = c.make();
        EXPECT_EQ(event->GetType(), c.code);
        // Most addressees are handed in, but the move order goes to {2, 3} and the replacement
        // request to {2, 4} whatever unit they name; those two constructors fill in the addressee
        // themselves.
        EXPECT_EQ(event->GetAddressee(), c.addressee);
        EXPECT_TRUE(event->IsRunLocally());
        EXPECT_EQ(event->IsSend(), c.send);
        EXPECT_FALSE(event->IsDelayed());
        // The stamp starts at byte 2, right after the code. It is empty here even for the combat
        // events that are given a date, because that date goes into their record.
        EXPECT_EQ(ReadDateStamp(event->GetData(), 2), SDateStamp());
    }

    // The round event is due one game hour after the date it is made at, and runs on each machine only.
    const CVQCombatEvent round(_CVQEVT_COMBAT_PHASE_, kBattle, 1, kBattle, kDate);
    // The event is made at 6:00, so its stamp must say 7:00.
    CGameDate due = kDate;
    due.AddHours(1);
    EXPECT_EQ(ReadDateStamp(round.GetData(), 2), due.ToStamp());
    EXPECT_EQ(round.GetTotalHours(), kDate.GetTotalHours() + 1);
    EXPECT_TRUE(round.IsRunLocally());
    EXPECT_FALSE(round.IsSend());
    // The record keeps the 6:00 it was made at, while the stamp in the header says when it is due.
    // The two must not be mixed up.
    EXPECT_EQ(round.GetRecord().date, kDate.ToStamp());

    // The empty move order has its full 53 bytes, with code and addressee already in place and the
    // rest zero.
    const std::unique_ptr<CVQUnitMoveAddDestEvent> empty = CVQUnitMoveAddDestEvent::InitEmpty();
    EventBlock expected(53, 0);
    WriteEventHeader(expected, {_CVQEVT_UNITMOVE_ADD_DEST_, {}, CVQID(2, 3)});
    EXPECT_EQ(BlockBytes(empty->GetData()), expected);
    EXPECT_TRUE(empty->IsRunLocally());
    EXPECT_FALSE(empty->IsSend());
}

// ---- The servers' offsets -----------------------------------------------------------------------------

TEST_F(CombatRecordsTest, ServerOffsetsReadTheFieldsTheRecordsWrite) {
    const CVQCombatEvent combat(_CVQEVT_COMBAT_ENDED_, CVQID(2, 2), 7, kBattle, kDate);
    EXPECT_EQ(FieldI32(combat, Rec::kCombatType), 7);
    EXPECT_EQ(FieldID(combat, Rec::kCombatID), kBattle);
    EXPECT_EQ(FieldDate(combat, Rec::kCombatDate).ToStamp(), kDate.ToStamp());

    // The battle and the unit have the same identity type and differ in the number, so reading one
    // at the other's offset would be noticed.
    const CVQCombatUnitEvent unit(_CVQEVT_COMBAT_REMOVE_UNIT_, kBattle, kBattle, kArmy, 1);
    EXPECT_EQ(FieldID(unit, Rec::kCombatUnitBattle), kBattle);
    EXPECT_EQ(FieldID(unit, Rec::kCombatUnitUnit), kArmy);
    EXPECT_EQ(FieldU8(unit, Rec::kCombatUnitSide), 1);

    const CVQRetreatEvent retreat(kBattle, kArmy, 12, 1);
    EXPECT_EQ(FieldID(retreat, Rec::kRetreatUnit), kArmy);
    EXPECT_EQ(FieldI32(retreat, Rec::kRetreatProvince), 12);
    EXPECT_EQ(FieldU8(retreat, Rec::kRetreatSide), 1);

    const CVQRequestReplacementLeaderEvent replace(4, kArmy, CVQID(6, 60));
    EXPECT_EQ(FieldI32(replace, Rec::kReplaceCountry), 4);
    EXPECT_EQ(FieldID(replace, Rec::kReplaceIdentity), kArmy);
    EXPECT_EQ(FieldID(replace, Rec::kReplaceLeader), CVQID(6, 60));

    // Byte 36 of the move order is the unit server's replace flag: 1 replaces the path.
    for (const uint8_t replacePath : {0, 1}) {
        // Province 300 does not fit in one byte, so a read of the wrong width would give 44
        // instead. The flag comes straight after it, and both of its values are tried.
        const CVQUnitMoveAddDestEvent order(kArmy, 300, replacePath, kDate);
        EXPECT_EQ(FieldID(order, Rec::kAddDestUnit), kArmy);
        EXPECT_EQ(FieldU16(order, Rec::kAddDestProvince), 300);
        EXPECT_EQ(FieldU8(order, Rec::kAddDestReplace), replacePath);
        EXPECT_EQ(FieldDate(order, Rec::kAddDestEarliest).ToStamp(), kDate.ToStamp());
    }
}

// ---- Hostile input ------------------------------------------------------------------------------------

TEST_F(CombatRecordsTest, ReceivedValuesThatAreNotFiniteAreRefused) {
    struct Case {
        uint16_t type;
        size_t length;
        size_t offset;
    };
    // clang-format off
    const Case kCases[] = {
        {_CVQEVT_FORTRESS_DAMAGE_, 34, 26}, {_CVQEVT_FORTRESS_DAMAGE_, 34, 30},
        {_CVQEVT_BOMBARD_DAMAGE_, 195, 30}, {_CVQEVT_BOMBARD_DAMAGE_, 195, 42}, {_CVQEVT_BOMBARD_DAMAGE_, 195, 46},
        {_CVQEVT_BOMBARD_DAMAGE_, 195, 190},
        {_CVQEVT_CHANGE_MANPOWER_PROVINCE_, 30, 26},
        {_CVQEVT_DIVISION_LOSSES_, 42, 34}, {_CVQEVT_DIVISION_LOSSES_, 42, 38},
        {_CVQEVT_DISSENT_, 30, 26}, {_CVQEVT_NUKEDISSENT_, 30, 26},
        {_CVQEVT_ADD_BUILDING_, 38, 30},
        {_CVQEVT_NAVAL_COMBAT_STAT_, 38, 26}, {_CVQEVT_NAVAL_COMBAT_STAT_, 38, 30}, {_CVQEVT_NAVAL_COMBAT_STAT_, 38, 34},
    };
    // clang-format on
    const float kNotFinite[] = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity()};
    for (const Case& c : kCases) {
        EventBlock block(c.length, 0);
        WriteEventHeader(block, {c.type, {}, kProvince});
        // An ordinary negative number goes in first and must be accepted. This shows that the
        // otherwise empty block is valid and that the refusals below are due to the value alone;
        // the sign is not checked here.
        EventBytes::WriteF32(block, c.offset, -1.5f);
        EXPECT_EQ(CheckReceivedBlock(block), EBlockCheck::kAccepted) << c.type << " at " << c.offset;
        for (const float value : kNotFinite) {
            // Overwrites the same four bytes, so nothing else in the block changes between the
            // accepted and the refused case.
            EventBytes::WriteF32(block, c.offset, value);
            EXPECT_EQ(CheckReceivedBlock(block), EBlockCheck::kValueNotFinite)
                << c.type << " at " << c.offset << ": " << value;
        }
    }

    // At the factory: nothing is built, and the refusal is logged without a box.
    const std::array<float, CVQBombardData::kBuildingTypes> buildings = BombardBuildings();
    // The constructors take such a value without complaint, which is how the test gets a full
    // block with it; the refusal comes when the bytes are received.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct Received {
        std::unique_ptr<CVQEvent> event;
        const char* line;
    } kReceived[] = {
        {std::make_unique<CVQFortressEvent>(kProvince, nan, 0.0f),
         "Refused event 47 (_CVQEVT_FORTRESS_DAMAGE_): a value that is not a finite number"},
        {std::make_unique<CVQBombardEvent>(kProvince, 5, 0.0f, nan, 0.0f, 0.0f, buildings, 0),
         "Refused event 284 (_CVQEVT_BOMBARD_DAMAGE_): a value that is not a finite number"},
        {std::make_unique<CVQDissentEvent>(_CVQEVT_DISSENT_, kCountry,
                                           std::numeric_limits<float>::infinity()),
         "Refused event 344 (_CVQEVT_DISSENT_): a value that is not a finite number"},
    };
    for (const Received& r : kReceived) {
        // The first two events carry not-a-number and the third an infinity, and all three must
        // end in the same kind of log line.
        EXPECT_EQ(Rebuild(r.event->GetData()), nullptr) << r.line;
        ASSERT_FALSE(NetLog().empty());
        EXPECT_EQ(NetLog().back(), r.line);
    }
    EXPECT_TRUE(m_boxes.GetShown().empty());
}

// A client sends none of these classes but the requests that have their rows: a unit's removal
// from a battle (38), a move order (58) and a replacement leader (150).
TEST_F(CombatRecordsTest, OnlyTheExistingRequestsMayComeFromAClient) {
    // The classes are listed by hand, and the loop below finds the event codes that belong to
    // them. One class can serve several codes, so the result is a set of codes, not of classes.
    const std::set<EEventClass> battleClasses = {
        EEventClass::CVQCombatEvent,
        EEventClass::CVQCombatIntEvent,
        EEventClass::CVQRetreatEvent,
        EEventClass::CVQBattleWonEvent,
        EEventClass::CVQBattleLostEvent,
        EEventClass::CVQRequestReplacementLeaderEvent,
        EEventClass::CVQUnitMoveAddDestEvent,
        EEventClass::CVQFortressEvent,
        EEventClass::CVQCombatUnitEvent,
        EEventClass::CVQDivisionLossesEvent,
        EEventClass::CVQBombardEvent,
        EEventClass::CVQProvinceIncomeEvent,
        EEventClass::CVQDissentEvent,
        EEventClass::CVQAddBuildingEvent,
        EEventClass::CVQProvinceKeypointsEvent,
        EEventClass::CVQNavalCombatStatEvent,
    };
    // The sender is player 1 with country 4, the country that the blocks below are addressed to,
    // so a refusal cannot be put down to acting for a foreign country.
    SPlayerSlot slot;
    slot.playerNumber = 1;
    slot.country = 4;
    std::set<int> requests;
    for (const SEventClassType& row : EventClassTypes()) {
        if (!battleClasses.count(row.eventClass)) continue;
        // None of these codes may have a row in the general table of rules, the ones that clients
        // may send included; those are let in by the two request checks that follow.
        EXPECT_EQ(FindNetAuthorityRule(row.type), nullptr) << row.type;
        if (IsClientServerRequest(row.type) || IsClientCountryCommand(row.type)) {
            requests.insert(row.type);
            continue;
        }
        // Whatever it names and wherever it goes, the host refuses it.
        const SEventClassInfo* info = FindEventClass(row.eventClass);
        // A block of the class's length with nothing but the header and one field is enough,
        // because the decision is expected to rest on the code.
        EventBlock block(info->dataLength, 0);
        WriteEventHeader(block, {row.type, {}, kCountry});
        // Puts the sender's own country into the first field after the header, the most favourable
        // case for the sender, and the answer must still be that just the host may send it.
        EventBytes::WriteI32(block, 26, slot.country);
        EXPECT_EQ(CheckNetAuthority(block, 1, slot), ENetAuthority::kHostOnly) << row.type;
    }
    // The dissent record also carries a minister appointment's dissent, which a client sends.
    EXPECT_EQ(requests, (std::set<int>{_CVQEVT_COMBAT_REMOVE_UNIT_, _CVQEVT_UNITMOVE_ADD_DEST_,
                                       _CVQEVT_REQUEST_REPLACEMENT_LEADER_, _CVQEVT_DISSENT_}));
}

}  // namespace combat_records_test
