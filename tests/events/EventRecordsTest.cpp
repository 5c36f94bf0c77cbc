/*
 * Checks how event records turn into byte blocks and back, and how received blocks are examined.
 * Records are compared with hand-written golden bytes through ExpectGolden, which runs both
 * directions. The later tests build blocks by hand with RecordBlock and ChatBlock and pass them to
 * the receipt check, the length and padding functions, the decoders and the second identity
 * lookup, at sizes just below and at the limits. The last test sweeps types and sizes and requires
 * the receipt check and the decoders to agree. Numbers are stored low byte first, and a 26-byte
 * header opens each record.
 */
#include "events/EventRecords.h"

#include "HexBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "events/EventCatalogue.h"

namespace {

constexpr CVQID kEveryone{65535, -1};

// The header of an undated event.
SEventHeader Header(uint16_t type, CVQID addressee) {
    // The date keeps its default, which has to encode as 16 zero bytes for HeaderHex to match.
    SEventHeader header;
    header.type = type;
    header.addressee = addressee;
    return header;
}

// Hex of an undated header: the type, 16 zero date bytes and the addressee.
std::string HeaderHex(const char* typeHex, const char* addresseeHex) {
    // The caller gives the type low byte first, so 83 is "5300". The three parts add up to 2 + 16
    // + 8 = 26 bytes.
    return std::string(typeHex) + " 00000000000000000000000000000000 " + addresseeHex;
}

// Golden round trip: the record encodes to the bytes, the bytes decode to the record, and the
// decoded record encodes to the same bytes again.
template <class Record>
void ExpectGolden(const Record& record, const EventBlock& golden) {
    // The path, options and peace offer records give an optional, because their lists can be too
    // long for a packet; records such as the chat give a plain block. The if constexpr branches
    // let one helper serve both.
    const auto encoded = EncodeRecord(record);
    EventBlock bytes;
    if constexpr (std::is_same_v<std::decay_t<decltype(encoded)>, EventBlock>) {
        bytes = encoded;
    } else {
        // ASSERT leaves just this helper, and it requires a void return type; the calling test
        // goes on.
        ASSERT_TRUE(encoded.has_value());
        bytes = *encoded;
    }
    EXPECT_EQ(bytes, golden);
    Record decoded;
    // Decodes the golden bytes, not the ones just encoded, so a matching mistake in encoder and
    // decoder cannot hide.
    ASSERT_TRUE(DecodeRecord(golden, decoded));
    EXPECT_TRUE(decoded == record);
    const auto again = EncodeRecord(decoded);
    if constexpr (std::is_same_v<std::decay_t<decltype(again)>, EventBlock>) {
        // Encoding again exposes a field that decoding lost and the record comparison does not
        // cover.
        EXPECT_EQ(again, golden);
    } else {
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(*again, golden);
    }
}

// ---- Header -----------------------------------------------------------------------------------------

TEST(EventRecordsTest, HeaderLaysOutTypeDateAndAddressee) {
    // Month and day count from 0, and the totals use 30-day months and 360-day years: 6 + 24 x 0 +
    // 720 x 8 + 8640 x 1939 = 16,758,726 hours. Divided by 24 with the remainder dropped, that is
    // 698,280 days.
    CVQTimeData record;
    record.header.type = _CVQEVT_TIMER_HOUR_;
    // 6:00 on the first of September 1939: total hours 16,758,726, total days 698,280.
    record.header.date = {6, 0, 8, 0, 1939, 0, 16758726, 698280};
    record.header.addressee = kEveryone;
    record.hours = 1;
    record.randomValue = 12345;
    // The date takes 16 bytes: four single bytes, a 16-bit year (1939 is 9307), two more bytes,
    // then the two 32-bit totals.
    const EventBlock golden =
        Hex("1800 06 00 08 00 9307 0000 c6b7ff00 a8a70a00 ffff 0000 ffffffff 01000000 39300000");
    ExpectGolden(record, golden);

    SEventHeader header;
    ASSERT_TRUE(ReadEventHeader(golden, header));
    EXPECT_EQ(header, record.header);
    EXPECT_EQ(ReadEventType(golden), std::optional<uint16_t>(24));
}

TEST(EventRecordsTest, HeaderFieldsAreRewrittenInPlace) {
    EventBlock block = EncodeRecord(CVQIntData{Header(_CVQEVT_PING_, kEveryone), 7});
    const EventBlock before = block;
    // The last hour of 1945: 16,813,439 hours in total, one short of the 16,813,440 at which 1946
    // begins, and 700,559 full days.
    const SDateStamp date{23,
                          29,
                          11,
                          0,
                          1945,
                          0,
                          23 + 24 * 29 + 720 * 11 + 8640 * 1945,
                          (23 + 24 * 29 + 720 * 11 + 8640 * 1945) / 24};
    WriteDateStamp(block, 2, date);
    WriteIdentity(block, 18, CVQID(8, 1));
    EXPECT_EQ(ReadDateStamp(block, 2), date);
    EXPECT_EQ(ReadIdentity(block, 18), CVQID(8, 1));
    // Only the date and addressee bytes changed.
    EXPECT_EQ(block.size(), before.size());
    EXPECT_EQ(block[0], before[0]);
    EXPECT_EQ(block[1], before[1]);
    EXPECT_TRUE(std::equal(block.begin() + 26, block.end(), before.begin() + 26));
    // The identity's type fills bytes 18 and 19; the two after it are written as zeros, and its
    // number starts at 22.
    EXPECT_EQ(block[20], 0);
    EXPECT_EQ(block[21], 0);
}

TEST(EventRecordsTest, BlocksShorterThanTheHeaderAreRefused) {
    // One byte short of the header. Even the type is then reported as absent, though its two bytes
    // are there, and the second identity comes back as the default one.
    const EventBlock shortBlock(25, 0);
    SEventHeader header;
    EXPECT_FALSE(ReadEventHeader(shortBlock, header));
    EXPECT_EQ(ReadEventType(shortBlock), std::nullopt);
    EXPECT_EQ(CheckReceivedBlock(shortBlock), EBlockCheck::kShorterThanHeader);
    EXPECT_EQ(EventDataLength(shortBlock), std::nullopt);
    EXPECT_EQ(ReadSecondIdentity(shortBlock), CVQID());
    CVQEventData generic;
    CVQIntData integer;
    CVQChatEventData chat;
    CVQUnitMovePathEventData path;
    CVQSendPlayerEventData player;
    EXPECT_FALSE(DecodeRecord(shortBlock, generic));
    EXPECT_FALSE(DecodeRecord(shortBlock, integer));
    EXPECT_FALSE(DecodeRecord(shortBlock, chat));
    EXPECT_FALSE(DecodeRecord(shortBlock, path));
    EXPECT_FALSE(DecodeRecord(shortBlock, player));
    EXPECT_FALSE(DecodeRecord(EventBlock{}, generic));
}

// ---- Golden bytes of every record family -----------------------------------------------------------

TEST(EventRecordsTest, SmallFixedRecordsMatchTheirGoldenBytes) {
    {
        SCOPED_TRACE("generic");
        ExpectGolden(CVQEventData{Header(_CVQEVT_GAME_STARTED_, kEveryone)},
                     Hex(HeaderHex("5300", "ffff0000ffffffff")));
    }
    {
        SCOPED_TRACE("winner");
        ExpectGolden(CVQWinnerEventData{Header(_CVQEVT_GAME_WINNER_, kEveryone), 3},
                     Hex(HeaderHex("5500", "ffff0000ffffffff") + " 03000000"));
    }
    {
        SCOPED_TRACE("float");
        ExpectGolden(CVQFloatEventData{Header(_CVQEVT_COUNTERATTACK_CHANCE_, CVQID(3, 5)), 0.5f},
                     Hex(HeaderHex("7800", "0300000005000000") + " 0000003f"));
    }
    {
        SCOPED_TRACE("int and float");
        // -2 is stored in two's complement as feffffff, and 1.5f, with the bits 3fc00000, as
        // 0000c03f.
        ExpectGolden(CVQIntFloatEventData{Header(_CVQEVT_TASK_EFFICIENCY_, CVQID(3, 7)), -2, 1.5f},
                     Hex(HeaderHex("b401", "0300000007000000") + " feffffff 0000c03f"));
    }
    {
        SCOPED_TRACE("convoy");
        ExpectGolden(CVQConvoyEventData{Header(_CVQEVT_ADD_ESCORTS_, CVQID(2, -1)), CVQID(4713, 9), 4},
                     Hex(HeaderHex("fb00", "02000000ffffffff") + " 6912000009000000 04000000"));
    }
    {
        SCOPED_TRACE("construction expiry");
        ExpectGolden(CVQConstructionSpriteEventData{Header(_CVQEVT_EXPIRE_CONSTRUCTION_, CVQID(4, 12)),
                                                    CVQID(4713, 9), 12},
                     Hex(HeaderHex("9200", "040000000c000000") + " 6912000009000000 0c000000"));
    }
    {
        SCOPED_TRACE("unit");
        // The last two fields take one byte each, giving 26 + 8 + 2 = 36 bytes with no padding at
        // the end.
        ExpectGolden(CVQUnitEventData{Header(_CVQEVT_UNITMOVECANCEL_, CVQID(3, 1)), CVQID(4712, 300), 1, 2},
                     Hex(HeaderHex("3600", "0300000001000000") + " 681200002c010000 01 02"));
    }
    {
        SCOPED_TRACE("unit finished");
        ExpectGolden(CVQUnitFinishedEventData{Header(_CVQEVT_UNIT_FINISH_, CVQID(4713, 77)), 5},
                     Hex(HeaderHex("4e00", "691200004d000000") + " 05"));
    }
    {
        SCOPED_TRACE("activate leader");
        ExpectGolden(CVQActivateLeaderEventData{Header(_CVQEVT_ACTIVATE_LEADER_, CVQID(3, 2)),
                                                CVQID(4712, 10), CVQID(6, 1234)},
                     Hex(HeaderHex("9500", "0300000002000000") + " 681200000a000000 06000000d2040000"));
    }
    {
        SCOPED_TRACE("replace leader");
        ExpectGolden(CVQReplaceLeaderEventData{Header(_CVQEVT_REPLACE_LEADER_, CVQID(3, 2)), CVQID(6, 1),
                                               CVQID(6, 2), 1},
                     Hex(HeaderHex("1b01", "0300000002000000") + " 0600000001000000 0600000002000000 01"));
    }
    {
        SCOPED_TRACE("input");
        // Mouse moves have no network form, yet their record encodes and decodes: that rule
        // belongs to the receipt check, not to the record functions.
        ExpectGolden(CVQInputEventData{Header(_CVQEVT_MOUSEMOVE_, kEveryone), {100, 200, -1, 0}},
                     Hex(HeaderHex("0e00", "ffff0000ffffffff") + " 64000000 c8000000 ffffffff 00000000"));
    }
    {
        // The header stays undated while the record carries a date of its own, in the same 16-byte
        // form as the header's: 24 x 1 + 8640 x 1936 = 16,727,064 hours.
        SCOPED_TRACE("timer day");
        // Day 1 (the second day) of January 1936: total hours 16,727,064, total days 696,961.
        ExpectGolden(
            CVQTimerEventData{Header(_CVQEVT_TIMER_DAY_, kEveryone), {0, 1, 0, 0, 1936, 0, 16727064, 696961}},
            Hex(HeaderHex("1900", "ffff0000ffffffff") + " 00 01 00 00 9007 0000 183cff00 81a20a00"));
    }
    {
        SCOPED_TRACE("scripted event firing");
        ExpectGolden(
            CVQGameEventEventData{Header(_CVQEVT_EXECUTE_EVENT_, CVQID(2, 6)), CVQID(7, 1001), CVQID(3, 12),
                                  42},
            Hex(HeaderHex("b300", "0200000006000000") + " 07000000e9030000 030000000c000000 2a000000"));
    }
}

TEST(EventRecordsTest, NetworkSessionRecordsMatchTheirGoldenBytes) {
    {
        SCOPED_TRACE("country choice");
        ExpectGolden(CVQSetCountryEventData{Header(APPMSG_COUNTRY, kEveryone), 1, 17, 0},
                     Hex(HeaderHex("0300", "ffff0000ffffffff") + " 01000000 11000000 00"));
    }
    {
        SCOPED_TRACE("boot-up");
        ExpectGolden(CVQBootUpEventData{Header(_CVQEVT_BOOTUP_READY_, kEveryone), 2, 0x12345678},
                     Hex(HeaderHex("0c00", "ffff0000ffffffff") + " 02000000 78563412"));
    }
    {
        SCOPED_TRACE("victory");
        ExpectGolden(CVQVictoryEventData{Header(_CVQEVT_WE_HAVE_A_WINNER_, CVQID(8, 1)), 1, 2, CVQID(3, 9)},
                     Hex(HeaderHex("3901", "0800000001000000") + " 01000000 02000000 0300000009000000"));
    }
    {
        SCOPED_TRACE("player data");
        // Offsets to keep: 6 zero bytes after the header, slot at 32, player number at 36, first
        // value at 40, the name from 44 to 107, second value at 108, country at 112, 4 zero bytes,
        // the 8-byte guid at 120, player count at 128 and 4 zero bytes up to 136.
        CVQSendPlayerEventData record;
        record.header = Header(_CVQEVT_PLAYER_DATA_, kEveryone);
        record.slot = 1;
        record.playerNumber = 1;
        record.firstValue = 0;
        record.name = "Anna";
        record.secondValue = 0;
        record.country = 5;
        record.guid = 0x0102030405060708ull;
        record.playerCount = 2;
        const std::string name = "416e6e61" + std::string(2 * 60, '0');
        ExpectGolden(record,
                     Hex(HeaderHex("0900", "ffff0000ffffffff") + " 000000000000 01000000 01000000 00000000 " +
                         name + " 00000000 05000000 00000000 0807060504030201 02000000 00000000"));
    }
}

TEST(EventRecordsTest, DiplomaticActionShortFormMatchesItsGoldenBytes) {
    CVQDiplomaticEventData record;
    record.header = Header(_CVQEVT_DIPLOMATIC_EVENT_, CVQID(3, 4));
    record.action = 5;
    record.status = 2;
    record.actor = 4;
    record.target = 9;
    record.answer = 1;
    // Five 32-bit fields reach from 26 to 46 and the null identity takes 8 zero bytes, so 240 - 54
    // bytes are left for the unset terms, amounts and bytes.
    const EventBlock golden = Hex(HeaderHex("9000", "0300000004000000") +
                                  " 05000000 02000000 04000000 09000000 01000000 0000000000000000" +
                                  std::string(2 * (240 - 54), '0'));
    ASSERT_EQ(golden.size(), 240u);
    ExpectGolden(record, golden);
    EXPECT_TRUE(record.created.IsNull());
}

TEST(EventRecordsTest, DiplomaticActionFullFormPutsEveryFieldAtItsOffset) {
    CVQDiplomaticEventData record;
    record.header = Header(_CVQEVT_DIPLOMATIC_EVENT_, CVQID(2, 7));
    record.created = CVQID(4712, 99);
    // The value at term t and position v is 1000 + 10t + v and must land at 54 + 20t + 4v. Term 3,
    // position 2 gives 1032 at 122; the 40 values end at 214, where the amounts begin.
    for (int term = 0; term < 8; ++term)
        for (int value = 0; value < 5; ++value) record.terms[term][value] = 1000 + 10 * term + value;
    const float amounts[6] = {0.25f, -2.0f, 3.5f, -4.0f, 5.0f, 1e6f};
    for (int i = 0; i < 6; ++i) record.amounts[i] = amounts[i];
    record.bytes[0] = 0xaa;
    record.bytes[1] = 0xbb;
    const EventBlock block = EncodeRecord(record);
    ASSERT_EQ(block.size(), 240u);

    // Reads the bytes by hand, without the decoder. The top byte is made unsigned before its shift
    // by 24, so that a set high bit, as in -2.0f with its bits c0000000, stays out of signed
    // arithmetic.
    auto i32At = [&](size_t at) {
        return static_cast<int32_t>(block[at] | block[at + 1] << 8 | block[at + 2] << 16 |
                                    static_cast<uint32_t>(block[at + 3]) << 24);
    };
    EXPECT_EQ(i32At(46), 4712);  // 16-bit type and two zero bytes
    EXPECT_EQ(i32At(50), 99);
    EXPECT_EQ(i32At(54), 1000);   // first term record, first value
    EXPECT_EQ(i32At(74), 1010);   // second record
    EXPECT_EQ(i32At(122), 1032);  // fourth record, third value
    EXPECT_EQ(i32At(210), 1074);  // the last value of the eighth record
    // Every amount is a float, money included.
    for (int i = 0; i < 6; ++i) {
        const int32_t bits = i32At(214 + 4 * static_cast<size_t>(i));
        float read;
        std::memcpy(&read, &bits, sizeof read);
        EXPECT_EQ(read, amounts[i]) << "amount " << i;
    }
    EXPECT_EQ(block[238], 0xaa);
    EXPECT_EQ(block[239], 0xbb);

    CVQDiplomaticEventData decoded;
    ASSERT_TRUE(DecodeRecord(block, decoded));
    EXPECT_TRUE(decoded == record);
}

TEST(EventRecordsTest, VariableRecordsMatchTheirGoldenBytes) {
    {
        // The record holds "hi" without a terminator; the encoder appends the zero and counts it,
        // so the count is 3. Three more zero bytes close the block at 43 + 3 = 46.
        SCOPED_TRACE("chat");
        ExpectGolden(
            CVQChatEventData{Header(APPMSG_CHATSTRING, kEveryone), 1, -1, 2, "hi"},
            Hex(HeaderHex("0000", "ffff0000ffffffff") + " 01000000 ffffffff 02000000 0300 686900 000000"));
    }
    {
        // 300 is 2c01 and 65535, the largest 16-bit entry, is ffff. The count sits at 36 after 8
        // zero bytes and two single bytes, and 4 zero bytes follow the entries: 42 + 3 x 2 = 48.
        SCOPED_TRACE("move path");
        ExpectGolden(
            CVQUnitMovePathEventData{Header(_CVQEVT_UNITMOVEPATH_, CVQID(4712, 5)), 2, {10, 300, 65535}},
            Hex(HeaderHex("3900", "6812000005000000") +
                " 0000000000000000 02 00 0300 0a00 2c01 ffff 00000000"));
    }
    {
        SCOPED_TRACE("convoy path");
        ExpectGolden(
            CVQConvoyPathEventData{Header(_CVQEVT_CONVOY_PATH_, CVQID(4712, 6)), 1, {7}},
            Hex(HeaderHex("0401", "6812000006000000") + " 0000000000000000 01 00 0100 0700 00000000"));
    }
    {
        SCOPED_TRACE("options");
        ExpectGolden(CVQOptionsEventData{Header(_CVQEVT_SET_OPTIONS_, kEveryone), {1, 0, 3}},
                     Hex(HeaderHex("4601", "ffff0000ffffffff") + " 0300 01 00 03 000000"));
    }
    {
        SCOPED_TRACE("peace offer");
        // Three one-byte switches at 62 to 64 put the term values on the odd offset 65, so the
        // layout does not match a naturally aligned struct. The count is at 81, the pairs start at
        // 83 with 8 bytes each and 10 zero bytes follow: 93 + 2 x 8 = 109.
        CVQCreatePeaceOfferEventData record;
        record.header = Header(_CVQEVT_REQ_CREATE_PEACE_OFFER_, CVQID(2, 7));
        record.proposer = 4;
        record.peaceOffer = CVQID(4712, 20);
        record.war = CVQID(4712, 21);
        record.value = -1;
        record.otherParty = 9;
        record.terms[0] = 100;
        record.terms[1] = 200;
        record.proposerSwitch = 1;
        record.otherSwitch = 0;
        record.thirdSwitch = 1;
        record.termValues[0] = 7;
        record.termValues[1] = 8;
        record.termValues[2] = 9;
        record.termSwitches[0] = 1;
        record.termSwitches[1] = 1;
        record.termSwitches[3] = 1;
        record.pairs = {{10, 11}, {-12, 13}};
        ExpectGolden(record,
                     Hex(HeaderHex("e000", "0200000007000000") +
                         " 04000000 6812000014000000 6812000015000000 ffffffff 09000000 64000000 c8000000"
                         " 01 00 01 07000000 08000000 09000000 01 01 00 01 0200"
                         " 0a000000 0b000000 f4ffffff 0d000000 00000000000000000000"));
    }
    {
        // The name field takes 16 bytes from 34 on, and the length of the text, 6, stands at 50.
        // The 15 after it has no counterpart in the record built here.
        SCOPED_TRACE("team picture");
        ExpectGolden(
            CTeamPictureEventData{Header(CVQEVT_CHANGE_TEAM_PICTURE, CVQID(3, 4)), CVQID(4712, 8), "team_a"},
            Hex(HeaderHex("5f01", "0300000004000000") +
                " 6812000008000000 7465616d5f6100000000000000000000 06000000 0f000000"));
    }
}

// Empty lists give the base lengths.
TEST(EventRecordsTest, EmptyVariableRecordsHaveTheirBaseLength) {
    const EventBlock chat =
        EncodeRecord(CVQChatEventData{Header(APPMSG_CHATSTRING, kEveryone), -1, -1, 0, ""});
    // One more than the base length of 43, because even an empty text has its terminator, which
    // the count of 1 includes.
    ASSERT_EQ(chat.size(), 44u);
    EXPECT_EQ(chat[38], 1);
    EXPECT_EQ(chat[40], 0);

    const auto path =
        EncodeRecord(CVQUnitMovePathEventData{Header(_CVQEVT_UNITMOVEPATH_, CVQID(4712, 1)), 0, {}});
    ASSERT_TRUE(path);
    EXPECT_EQ(path->size(), 42u);
    EXPECT_EQ(EventDataLength(*path), std::optional<size_t>(42));

    const auto options = EncodeRecord(CVQOptionsEventData{Header(_CVQEVT_SET_OPTIONS_, kEveryone), {}});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->size(), 31u);

    CVQCreatePeaceOfferEventData offer;
    offer.header = Header(_CVQEVT_EXEC_CREATE_PEACE_OFFER_, CVQID(3, 1));
    const auto peace = EncodeRecord(offer);
    ASSERT_TRUE(peace);
    EXPECT_EQ(peace->size(), 93u);
    EXPECT_EQ((*peace)[81], 0);
    EXPECT_EQ((*peace)[82], 0);

    for (const EventBlock* block : {&chat, &*path, &*options, &*peace})
        EXPECT_EQ(CheckReceivedBlock(*block), EBlockCheck::kAccepted);
}

TEST(EventRecordsTest, EncodersBoundTextsAndRefuseCountsBeyondAPacket) {
    // A chat text ends at its first zero and is cut to what a packet can carry.
    CVQChatEventData chat{Header(APPMSG_CHATSTRING, kEveryone), 0, -1, 0, std::string("ab\0cd", 5)};
    // The string is built with length 5 so that it holds the zero and the letters after it; just
    // a, b and the terminator are written, 3 counted bytes.
    EXPECT_EQ(EncodeRecord(chat).size(), 43u + 3u);
    // 70,000 characters exceed both the 16-bit count and the packet. The text is cut, not refused,
    // and fills the packet exactly, so kMaxTextLength is kMaxEventDataSize less 43 fixed bytes and
    // the terminator.
    chat.text.assign(70000, 'x');
    const EventBlock longChat = EncodeRecord(chat);
    EXPECT_EQ(longChat.size(), kMaxEventDataSize);
    EXPECT_EQ(CheckReceivedBlock(longChat), EBlockCheck::kAccepted);
    CVQChatEventData decodedChat;
    ASSERT_TRUE(DecodeRecord(longChat, decodedChat));
    EXPECT_EQ(decodedChat.text.size(), CVQChatEventData::kMaxTextLength);

    CVQUnitMovePathEventData path{Header(_CVQEVT_UNITMOVEPATH_, CVQID(4712, 1)), 0, {}};
    // The longest path that still fits, at 42 fixed bytes and 2 per province. Unlike a chat text,
    // a path with one province more is refused as a whole and not shortened.
    path.provinces.assign((kMaxEventDataSize - 42) / 2, 1);
    EXPECT_TRUE(EncodeRecord(path));
    path.provinces.push_back(1);
    EXPECT_FALSE(EncodeRecord(path));
    // 70,000 would wrap to 4,464 in a 16-bit count, so the encoder has to judge the full size
    // before narrowing it.
    path.provinces.assign(70000, 1);
    EXPECT_FALSE(EncodeRecord(path));

    CVQOptionsEventData options{Header(_CVQEVT_SET_OPTIONS_, kEveryone), {}};
    options.options.assign(kMaxEventDataSize - 31, 1);
    EXPECT_TRUE(EncodeRecord(options));
    options.options.push_back(1);
    EXPECT_FALSE(EncodeRecord(options));

    CVQCreatePeaceOfferEventData peace;
    peace.pairs.resize((kMaxEventDataSize - 93) / 8 + 1);
    EXPECT_FALSE(EncodeRecord(peace));

    // Fixed text fields keep their zero.
    CVQSendPlayerEventData player;
    player.name.assign(200, 'n');
    const EventBlock playerBlock = EncodeRecord(player);
    ASSERT_EQ(playerBlock.size(), 136u);
    EXPECT_EQ(playerBlock[44 + 62], 'n');
    EXPECT_EQ(playerBlock[44 + 63], 0);
    CTeamPictureEventData team;
    team.picture = "a_rather_long_picture_name";
    const EventBlock teamBlock = EncodeRecord(team);
    // Index 14 is the p of picture, the 15th and last letter that fits. The length at 50 is that
    // of the cut text, 15, not the 26 of the full name.
    EXPECT_EQ(teamBlock[34 + 14], 'p');
    EXPECT_EQ(teamBlock[34 + 15], 0);
    EXPECT_EQ(teamBlock[50], 15);
    CTeamPictureEventData decodedTeam;
    ASSERT_TRUE(DecodeRecord(teamBlock, decodedTeam));
    EXPECT_EQ(decodedTeam.picture, "a_rather_long_p");
}

// ---- Hostile blocks ------------------------------------------------------------------------------------

// A block of `size` bytes with the type, and the 16-bit value at `countAt` (when given).
EventBlock RecordBlock(size_t size, uint16_t type, size_t countAt = 0, uint16_t count = 0) {
    // Zero-filled, so fields a case does not set read as 0. A countAt of 0 means no count, and a
    // count that would cross the end of the block is left out whole. The size must be at least 2
    // to hold the type.
    EventBlock block(size, 0);
    block[0] = static_cast<uint8_t>(type);
    block[1] = static_cast<uint8_t>(type >> 8);
    if (countAt != 0 && countAt + 1 < size) {
        block[countAt] = static_cast<uint8_t>(count);
        block[countAt + 1] = static_cast<uint8_t>(count >> 8);
    }
    return block;
}

EventBlock ChatBlock(size_t size, uint16_t counted, std::string_view bytes) {
    // The count and the actual text are given apart so that they can contradict each other. Text
    // that runs past the end of the block is dropped.
    EventBlock block = RecordBlock(size, APPMSG_CHATSTRING, 38, counted);
    for (size_t i = 0; i < bytes.size() && 40 + i < size; ++i) block[40 + i] = static_cast<uint8_t>(bytes[i]);
    return block;
}

TEST(EventRecordsTest, ReceivedBlocksAreCheckedAgainstTheirClass) {
    struct Case {
        const char* what;
        EventBlock block;
        // kUnsupportedType covers both a number without a row and a rejected row; a local-only row
        // gets kNoNetworkForm instead.
        EBlockCheck expected;
    };
    // A count is missing when its second byte lies outside, as in a chat of 39 bytes with the
    // count at 38. Entries must fit, the bytes after them only where the class demands it: a path
    // with count 2 needs 38 + 4 = 42, a count of 5 needs 48. A won battle with one entry needs 43
    // + 4 + 7 = 54, so 50 is refused; a created country with two needs 40 + 8 + 6 = 54. Fixed
    // records may be short as long as the header is whole.
    const Case cases[] = {
        {"25 bytes", EventBlock(25, 0), EBlockCheck::kShorterThanHeader},
        {"type 503", RecordBlock(26, 503), EBlockCheck::kUnsupportedType},
        {"type 65535", RecordBlock(26, 65535), EBlockCheck::kUnsupportedType},
        {"type 7", RecordBlock(26, 7), EBlockCheck::kUnsupportedType},
        {"type 412", RecordBlock(26, 412), EBlockCheck::kUnsupportedType},
        {"key press", RecordBlock(42, _CVQEVT_KEYUP_), EBlockCheck::kNoNetworkForm},
        {"animation tick", RecordBlock(30, _CVQEVT_TICK_ANIMATIONS_), EBlockCheck::kNoNetworkForm},
        {"net speech", RecordBlock(26, APPMSG_NETSPEECH), EBlockCheck::kNoNetworkForm},
        {"bare unpause", RecordBlock(26, _CVQEVT_UNPAUSE_), EBlockCheck::kAccepted},
        {"short diplomatic action", RecordBlock(100, _CVQEVT_DIPLOMATIC_EVENT_), EBlockCheck::kAccepted},
        {"long generic", RecordBlock(64, _CVQEVT_GAME_STARTED_), EBlockCheck::kAccepted},
        {"chat without count", ChatBlock(39, 0, ""), EBlockCheck::kCountMissing},
        {"chat", ChatBlock(46, 3, std::string_view("hi\0", 3)), EBlockCheck::kAccepted},
        {"chat without its trailing bytes", ChatBlock(43, 3, std::string_view("hi\0", 3)),
         EBlockCheck::kAccepted},
        {"chat text longer than block", ChatBlock(46, 10, std::string_view("hi\0", 3)),
         EBlockCheck::kCountTooLarge},
        {"chat count beyond a packet", ChatBlock(46, 65535, ""), EBlockCheck::kCountTooLarge},
        {"chat with zero count", ChatBlock(46, 0, ""), EBlockCheck::kTextUnterminated},
        {"chat without terminator", ChatBlock(46, 3, "abc"), EBlockCheck::kTextUnterminated},
        {"path without count", RecordBlock(37, _CVQEVT_UNITMOVEPATH_), EBlockCheck::kCountMissing},
        {"path with steps missing", RecordBlock(42, _CVQEVT_UNITMOVEPATH_, 36, 5), EBlockCheck::kCountTooLarge},
        {"path steps without trailing bytes", RecordBlock(42, _CVQEVT_UNITMOVEPATH_, 36, 2),
         EBlockCheck::kAccepted},
        {"convoy path too long", RecordBlock(42, _CVQEVT_CONVOY_PATH_, 36, 65535), EBlockCheck::kCountTooLarge},
        {"options too many", RecordBlock(31, _CVQEVT_SET_OPTIONS_, 26, 65535), EBlockCheck::kCountTooLarge},
        {"options", RecordBlock(34, _CVQEVT_SET_OPTIONS_, 26, 3), EBlockCheck::kAccepted},
        {"peace offer too many", RecordBlock(93, _CVQEVT_REQ_CREATE_PEACE_OFFER_, 81, 1000),
         EBlockCheck::kCountTooLarge},
        {"peace offer pair short", RecordBlock(90, _CVQEVT_EXEC_CREATE_PEACE_OFFER_, 81, 1),
         EBlockCheck::kCountTooLarge},
        {"peace offer", RecordBlock(101, _CVQEVT_EXEC_CREATE_PEACE_OFFER_, 81, 1), EBlockCheck::kAccepted},
        {"battle won entry missing", RecordBlock(50, _CVQEVT_PROVBATTLEWON_, 41, 1), EBlockCheck::kCountTooLarge},
        {"battle won", RecordBlock(54, _CVQEVT_PROVSIEGEWON_, 41, 1), EBlockCheck::kAccepted},
        {"battle won without count", RecordBlock(42, _CVQEVT_PROVSIEGELOST_), EBlockCheck::kCountMissing},
        {"country creation short", RecordBlock(40, _CVQEVT_CREATE_COUNTRY_, 38, 0), EBlockCheck::kCountTooLarge},
        {"country creation", RecordBlock(54, _CVQEVT_CREATE_COUNTRY_, 38, 2), EBlockCheck::kAccepted},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckReceivedBlock(c.block), c.expected) << c.what;
}

TEST(EventRecordsTest, DataLengthAndPaddingFollowTheClass) {
    struct Case {
        const char* what;
        EventBlock block;
        // Length the class calls for, not the size of the block: a 26-byte unpause gives 30. There
        // is no value when the type has no class, or when the count is missing or too large for a
        // packet.
        std::optional<size_t> length;
    };
    // Variable lengths are the base plus the entries: chat 43 + 7 = 50, path 42 + 3 x 2 = 48, won
    // battle 50 + 2 x 4 = 58, peace offer 93 + 8 = 101.
    const Case cases[] = {
        {"date step", RecordBlock(34, _CVQEVT_TIMER_DATE_), 34},
        {"bare unpause", RecordBlock(26, _CVQEVT_UNPAUSE_), 30},
        {"diplomatic action", RecordBlock(100, _CVQEVT_DIPLOMATIC_EVENT_), 240},
        {"empty chat", ChatBlock(44, 1, std::string_view("\0", 1)), 44},
        {"chat", ChatBlock(50, 7, "hello!"), 50},
        {"path", RecordBlock(48, _CVQEVT_UNITMOVEPATH_, 36, 3), 48},
        {"battle won", RecordBlock(58, _CVQEVT_PROVBATTLEWON_, 41, 2), 58},
        {"peace offer", RecordBlock(101, _CVQEVT_REQ_CREATE_PEACE_OFFER_, 81, 1), 101},
        {"options", RecordBlock(31, _CVQEVT_SET_OPTIONS_, 26, 0), 31},
        {"chat count beyond a packet", ChatBlock(46, 65535, ""), std::nullopt},
        {"path without count", RecordBlock(36, _CVQEVT_UNITMOVEPATH_), std::nullopt},
        {"no class", RecordBlock(26, APPMSG_NETSPEECH), std::nullopt},
        {"rejected", RecordBlock(26, 412), std::nullopt},
        {"outside the catalogue", RecordBlock(26, 600), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(EventDataLength(c.block), c.length) << c.what;

    // A short fixed record is padded with zeros; a longer block keeps every byte it came with.
    EventBlock unpause = RecordBlock(26, _CVQEVT_UNPAUSE_);
    unpause[25] = 0x7f;
    const EventBlock padded = PadReceivedBlock(unpause);
    ASSERT_EQ(padded.size(), 30u);
    EXPECT_TRUE(std::equal(unpause.begin(), unpause.end(), padded.begin()));
    EXPECT_EQ(padded[26] | padded[27] | padded[28] | padded[29], 0);
    CVQPauseEventData pause;
    // The decoder takes the unpadded block as well and reads the missing field as 0.
    ASSERT_TRUE(DecodeRecord(unpause, pause));
    EXPECT_EQ(pause.value, 0);
    EXPECT_EQ(PadReceivedBlock(RecordBlock(64, _CVQEVT_GAME_STARTED_)).size(), 64u);
    // The 3 bytes after the text may be missing on receipt; padding restores them, 43 + 3 = 46.
    EXPECT_EQ(PadReceivedBlock(ChatBlock(43, 3, std::string_view("hi\0", 3))).size(), 46u);
}

TEST(EventRecordsTest, DecodersRefuseCountsThatDoNotFit) {
    // The decoders are called here without CheckReceivedBlock and have to refuse the same counts
    // by themselves.
    CVQChatEventData chat;
    EXPECT_FALSE(DecodeRecord(ChatBlock(39, 0, ""), chat));
    EXPECT_FALSE(DecodeRecord(ChatBlock(46, 10, std::string_view("hi\0", 3)), chat));
    EXPECT_FALSE(DecodeRecord(ChatBlock(46, 0, ""), chat));
    EXPECT_FALSE(DecodeRecord(ChatBlock(46, 3, "abc"), chat));
    // A zero inside the counted bytes ends the text.
    ASSERT_TRUE(DecodeRecord(ChatBlock(47, 4, std::string_view("a\0b\0", 4)), chat));
    EXPECT_EQ(chat.text, "a");

    CVQUnitMovePathEventData path;
    EXPECT_FALSE(DecodeRecord(RecordBlock(37, _CVQEVT_UNITMOVEPATH_), path));
    // Three provinces end at 38 + 6 = 44, past the 42 bytes; two end exactly at 42.
    EXPECT_FALSE(DecodeRecord(RecordBlock(42, _CVQEVT_UNITMOVEPATH_, 36, 3), path));
    ASSERT_TRUE(DecodeRecord(RecordBlock(42, _CVQEVT_UNITMOVEPATH_, 36, 2), path));
    EXPECT_EQ(path.provinces.size(), 2u);

    CVQOptionsEventData options;
    EXPECT_FALSE(DecodeRecord(RecordBlock(31, _CVQEVT_SET_OPTIONS_, 26, 4), options));
    ASSERT_TRUE(DecodeRecord(RecordBlock(31, _CVQEVT_SET_OPTIONS_, 26, 3), options));
    EXPECT_EQ(options.options.size(), 3u);

    CVQCreatePeaceOfferEventData peace;
    EXPECT_FALSE(DecodeRecord(RecordBlock(82, _CVQEVT_REQ_CREATE_PEACE_OFFER_), peace));
    // Two pairs end at 83 + 16 = 99. A block of 93 is refused, and one of 99 is enough even
    // without the 10 bytes that the encoder puts after the pairs.
    EXPECT_FALSE(DecodeRecord(RecordBlock(93, _CVQEVT_REQ_CREATE_PEACE_OFFER_, 81, 2), peace));
    ASSERT_TRUE(DecodeRecord(RecordBlock(99, _CVQEVT_REQ_CREATE_PEACE_OFFER_, 81, 2), peace));
    EXPECT_EQ(peace.pairs.size(), 2u);
}

TEST(EventRecordsTest, FixedTextFieldsAreReadWithinTheirBounds) {
    // A player name that fills its field without a zero stops at 63 characters.
    EventBlock player = RecordBlock(136, _CVQEVT_PLAYER_DATA_);
    std::memset(player.data() + 44, 'N', 64);
    CVQSendPlayerEventData decodedPlayer;
    ASSERT_TRUE(DecodeRecord(player, decodedPlayer));
    EXPECT_EQ(decodedPlayer.name, std::string(63, 'N'));
    // A short block ends the name where the block ends.
    player.resize(50);
    // The name starts at 44, so 50 bytes leave it 6 letters. The guid at 120 lies outside the
    // block and reads as 0.
    ASSERT_TRUE(DecodeRecord(player, decodedPlayer));
    EXPECT_EQ(decodedPlayer.name, std::string(6, 'N'));
    EXPECT_EQ(decodedPlayer.guid, 0u);

    // A picture name without its zero, and a length field that claims more, give 15 characters.
    EventBlock team = RecordBlock(58, CVQEVT_CHANGE_TEAM_PICTURE);
    // Overwrites the 16 name bytes and the 8 after them, so the length field reads 0x50505050; the
    // read stays within the name field and leaves out its last byte.
    std::memset(team.data() + 34, 'P', 24);
    CTeamPictureEventData decodedTeam;
    ASSERT_TRUE(DecodeRecord(team, decodedTeam));
    EXPECT_EQ(decodedTeam.picture, std::string(15, 'P'));
}

TEST(EventRecordsTest, SecondIdentityFollowsTheClass) {
    auto withInt = [](uint16_t type, size_t size, size_t at, int32_t value) {
        EventBlock block = RecordBlock(size, type);
        for (int i = 0; i < 4; ++i)
            block[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
        return block;
    };
    struct Case {
        const char* what;
        EventBlock block;
        CVQID expected;
    };
    // A country rule joins the fixed 3 with the number at the class's offset: 12 at 38 gives
    // CVQID(3, 12). When the block ends before that offset the number is 0 while the 3 stays, as
    // in the short alliance. A peace offer holds a number at 38 too, yet its class has no such
    // rule.
    const Case cases[] = {
        {"alliance", withInt(_CVQEVT_REQ_JOIN_ALLIANCE_, 43, 38, 12), CVQID(3, 12)},
        {"peace answer", withInt(_CVQEVT_REQ_ACCEPT_PEACE_, 42, 38, 17), CVQID(3, 17)},
        {"annexation", withInt(_CVQEVT_EXEC_OFFER_ANNEXATION_, 36, 26, 8), CVQID(3, 8)},
        {"war", withInt(_CVQEVT_WE_DECLARE_WAR_, 59, 50, 33), CVQID(3, 33)},
        {"move path", RecordBlock(42, _CVQEVT_UNITMOVEPATH_), CVQID(2, 3)},
        {"short alliance", RecordBlock(26, _CVQEVT_ALLIANCE_ADD_OFFER_), CVQID(3, 0)},
        {"convoy path", RecordBlock(42, _CVQEVT_CONVOY_PATH_), CVQID()},
        {"peace offer", withInt(_CVQEVT_REQ_CREATE_PEACE_OFFER_, 93, 38, 5), CVQID()},
        {"generic", RecordBlock(26, _CVQEVT_GAME_STARTED_), CVQID()},
        {"outside the catalogue", RecordBlock(60, 999), CVQID()},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadSecondIdentity(c.block), c.expected) << c.what;
}

template <class Record>
bool Decodes(std::span<const uint8_t> block) {
    Record record;
    return DecodeRecord(block, record);
}

// Decodes the block as the record of its class when that record has a layout here; nothing otherwise.
std::optional<bool> DecodeAsClass(EEventClass eventClass, std::span<const uint8_t> block) {
    using enum EEventClass;
    switch (eventClass) {
        case CVQGenericEvent:
            return Decodes<CVQEventData>(block);
        case CVQIntEvent:
        case CVQWinnerEvent:
        case CVQPauseEvent:
            return Decodes<CVQIntData>(block);
        case CVQFloatEvent:
            return Decodes<CVQFloatEventData>(block);
        case CVQIntFloatEvent:
            return Decodes<CVQIntFloatEventData>(block);
        case CVQIdentityEvent:
        case CVQRevealLeaderLoyaltyEvent:
        case CVQRevealMinisterLoyaltyEvent:
        case CVQConvoyEvent:
        case CVQGiveTeamEvent:
        case CVQGiveLeaderEvent:
            // Classes with longer records, such as CVQConvoyEvent, are decoded as the plain
            // identity record. That is enough here because a fixed record decodes from a block
            // that holds the header, whatever it lacks after that, so the answer does not depend
            // on which fixed record is chosen.
            return Decodes<CVQIdentityEventData>(block);
        case CVQConstructionSpriteEvent:
            return Decodes<CVQConstructionSpriteEventData>(block);
        case CVQUnitEvent:
            return Decodes<CVQUnitEventData>(block);
        case CVQUnitFinishedEvent:
            return Decodes<CVQUnitFinishedEventData>(block);
        case CVQActivateLeaderEvent:
            return Decodes<CVQActivateLeaderEventData>(block);
        case CVQReplaceLeaderEvent:
            return Decodes<CVQReplaceLeaderEventData>(block);
        case CVQTimeEvent:
            return Decodes<CVQTimeData>(block);
        case CVQTimerEvent:
            return Decodes<CVQTimerEventData>(block);
        case CVQGameEventEvent:
            return Decodes<CVQGameEventEventData>(block);
        case CVQDiplomaticEvent:
            return Decodes<CVQDiplomaticEventData>(block);
        case CVQCreatePeaceOfferEvent:
            return Decodes<CVQCreatePeaceOfferEventData>(block);
        case CVQChatEvent:
            return Decodes<CVQChatEventData>(block);
        case CVQUnitMovePathEvent:
        case CVQConvoyPathEvent:
            return Decodes<CVQUnitMovePathEventData>(block);
        case CVQOptionsEvent:
            return Decodes<CVQOptionsEventData>(block);
        case CVQSetCountryEvent:
            return Decodes<CVQSetCountryEventData>(block);
        case CVQBootUpEvent:
            return Decodes<CVQBootUpEventData>(block);
        case CVQVictoryEvent:
            return Decodes<CVQVictoryEventData>(block);
        case CVQSendPlayerEvent:
            return Decodes<CVQSendPlayerEventData>(block);
        case CTeamPictureEvent:
            return Decodes<CTeamPictureEventData>(block);
        default:
            // No value means that no decoder was tried, which is different from a refused decode.
            // CVQBattleWonEvent and CVQCreateCountryEvent, whose records have counts, end up here.
            return std::nullopt;
    }
}

// Every type with blocks of every size up to past its class length, filled with a byte pattern whose
// counts land anywhere: no check, pad or decode reads outside the block (the sanitizers watch), and a
// block the receipt check accepts is one its record decodes.
TEST(EventRecordsTest, EveryTypeAndSizeIsCheckedWithoutLeavingTheBlock) {
    for (int type = 0; type < kEventTypeCount; ++type) {
        const SEventTypeInfo* info = FindEventType(type);
        // Goes 24 bytes past the class length, so blocks with room to spare are tried too: a chat
        // goes up to 67. A type without a class has length 0 and stops at 24, below the header
        // size.
        const size_t longest = (info != nullptr ? info->dataLength : 0) + 24;
        for (size_t size = 0; size <= longest; ++size) {
            // Seed 0 gives zeros, 1 rising bytes and 0xff falling ones, each cut to 8 bits. For a
            // chat with seed 1 the bytes at 38 and 39 are 45 and 46, a count of 45 + 46 x 256 =
            // 11,821, far more than the block holds.
            for (uint8_t seed : {uint8_t{0}, uint8_t{1}, uint8_t{0xff}}) {
                EventBlock block(size);
                for (size_t i = 0; i < size; ++i)
                    block[i] = static_cast<uint8_t>(seed == 0 ? 0 : seed * (i + 7));
                if (size >= 2) {
                    block[0] = static_cast<uint8_t>(type);
                    block[1] = static_cast<uint8_t>(type >> 8);
                }
                SCOPED_TRACE(testing::Message()
                             << "type " << type << " size " << size << " seed " << int{seed});
                const EBlockCheck check = CheckReceivedBlock(block);
                const std::optional<size_t> length = EventDataLength(block);
                const EventBlock padded = PadReceivedBlock(block);
                EXPECT_GE(padded.size(), block.size());
                // The result is not used; the call is made to exercise its reads on short blocks.
                ReadSecondIdentity(block);
                if (check == EBlockCheck::kAccepted) {
                    ASSERT_TRUE(length.has_value());
                    EXPECT_EQ(padded.size(), std::max(*length, block.size()));
                }
                if (info == nullptr) continue;
                const std::optional<bool> decoded = DecodeAsClass(info->eventClass, block);
                // Local-only types are skipped: type 191 is a CVQIntEvent whose block decodes
                // although the receipt check refuses it. For network types the match must hold
                // both ways, so a refused block has to fail to decode as well.
                if (decoded && info->netForm == EEventNetForm::kNetwork) {
                    EXPECT_EQ(*decoded, check == EBlockCheck::kAccepted);
                }
            }
        }
    }
}

}  // namespace
