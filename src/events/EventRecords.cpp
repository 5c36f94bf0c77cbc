/*
 * Turns typed event records into flat byte blocks and back, and vets blocks that arrive from
 * outside. Each encoder starts from a zeroed block of the record's full length, puts the header in
 * the first 26 bytes and writes its payload at fixed byte offsets after that; the matching decoder
 * reads the same offsets, so the two must be changed together. A block's leading 16-bit type leads
 * through the event catalogue to a class, and the class decides the length, the count field and
 * the second identity. CheckReceivedBlock gives a reason for refusing a block, while
 * PadReceivedBlock lengthens a short one to its class's full length. Nothing is kept between
 * calls: the results come from the block or record passed in and from constant tables.
 */
#include "events/EventRecords.h"

#include <algorithm>
#include <cmath>

#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/EventClasses.h"

using namespace EventBytes;

namespace {

// The type half of an identity built from a bare country number. Blocks that name a country by
// number alone carry only the 32-bit id, so ReadSecondIdentity has to supply this half itself.
constexpr uint16_t kCountryType = 3;
// Type 2, id 3: a fixed identity that ReadSecondIdentity answers without reading anything from the
// block.
constexpr CVQID kUnitServer{2, 3};

// The encoders rely on the zero fill: gaps between fields, the bytes after a text and any tail
// they do not write are zero because of it. The length must be at least 26, since the header is
// written straight away.
EventBlock NewBlock(size_t length, const SEventHeader& header) {
    EventBlock block(length, 0);
    WriteEventHeader(block, header);
    return block;
}

// Where a counted record's entries lie, given a block that may not hold them.
struct SEntryLayout {
    // Length of the record with no entries at all, including whatever fixed bytes follow them. The
    // full length is this plus bytesPerEntry for each counted entry.
    size_t baseLength;
    // The count is a 16-bit number, so the block must reach two bytes past this offset before it
    // can be read.
    size_t countOffset;
    size_t firstEntry;  // 0: only the total length is known
    // Must agree with the step the encoder and decoder use for the same record, or the bounds
    // check would pass entries that are read from other places.
    size_t bytesPerEntry;
    size_t bytesAfter = 0;  // what the block must hold after its entries
};

// The count of a block whose entries all lie inside it, or the reason it is refused.
EBlockCheck CheckEntries(std::span<const uint8_t> block, const SEntryLayout& layout, size_t& count) {
    // The count cannot be trusted to exist until this test has passed; on this refusal the
    // caller's count keeps its old value.
    if (block.size() < layout.countOffset + 2) return EBlockCheck::kCountMissing;
    // The caller's count is set here, before the limits are tested, so after a kCountTooLarge
    // answer it holds the refused number and must not be used.
    count = ReadU16(block, layout.countOffset);
    // With a base of 40, 4 bytes per entry and a count of 3, the full length is 52. It is worked
    // out from the count alone, so a large count is refused against kMaxEventDataSize before the
    // size of the block matters.
    const size_t length = layout.baseLength + layout.bytesPerEntry * count;
    if (length > kMaxEventDataSize) return EBlockCheck::kCountTooLarge;
    // When the first entry's place is known, the block need only reach past its entries and
    // bytesAfter, so one that lacks other trailing bytes can still pass. With firstEntry 0 the
    // entries cannot be located, and the whole computed length is demanded instead.
    const size_t entriesEnd = layout.firstEntry != 0
                                  ? layout.firstEntry + layout.bytesPerEntry * count + layout.bytesAfter
                                  : length;
    if (entriesEnd > block.size()) return EBlockCheck::kCountTooLarge;
    return EBlockCheck::kAccepted;
}

// One byte per entry, and the counted bytes include the terminating zero; CheckChat adds the test
// for that zero.
constexpr SEntryLayout kChatLayout{CVQChatEventData::kBaseLength, CVQChatEventData::kCountOffset,
                                   CVQChatEventData::kFirstByte, 1};
// Provinces on a path take two bytes each, unlike the four-byte province numbers in the
// create-country record.
constexpr SEntryLayout kPathLayout{CVQUnitMovePathEventData::kBaseLength,
                                   CVQUnitMovePathEventData::kCountOffset,
                                   CVQUnitMovePathEventData::kFirstProvince, 2};
constexpr SEntryLayout kOptionsLayout{CVQOptionsEventData::kBaseLength, CVQOptionsEventData::kCountOffset,
                                      CVQOptionsEventData::kFirstOption, 1};
// An entry is a pair of 32-bit numbers, hence 8 bytes.
constexpr SEntryLayout kPeaceLayout{CVQCreatePeaceOfferEventData::kBaseLength,
                                    CVQCreatePeaceOfferEventData::kCountOffset,
                                    CVQCreatePeaceOfferEventData::kFirstPair, 8};
// The flag after the losers and the zero bytes up to the record's length.
constexpr SEntryLayout kBattleWonLayout{
    CVQBattleWonEventData::kBaseLength, CVQBattleWonEventData::kCountOffset,
    CVQBattleWonEventData::kFirstLoser, 4,
    CVQBattleWonEventData::kBaseLength - CVQBattleWonEventData::kFirstLoser};

// A chat text's L bytes include its terminating zero, so L is at least 1 and its last byte is zero.
EBlockCheck CheckChat(std::span<const uint8_t> block, size_t& length) {
    // This must come first: it proves that all the counted bytes lie inside the block, which makes
    // the look at the last one below valid.
    const EBlockCheck check = CheckEntries(block, kChatLayout, length);
    if (check != EBlockCheck::kAccepted) return check;
    // The test for zero length has to stay on the left, because length - 1 would wrap round for an
    // empty text. With a count of 3 the byte looked at is firstEntry + 2.
    if (length == 0 || block[kChatLayout.firstEntry + length - 1] != 0) return EBlockCheck::kTextUnterminated;
    return EBlockCheck::kAccepted;
}

// The text from `at` up to its first zero, never beyond maxChars nor the block.
std::string ReadText(std::span<const uint8_t> block, size_t at, size_t maxChars) {
    std::string text;
    // Both limits are needed: maxChars keeps the text inside its field, and the block's size stops
    // the loop when the block ends before the field does. A text with no zero in it is therefore
    // cut at whichever limit comes first.
    for (size_t i = 0; i < maxChars && at + i < block.size(); ++i) {
        const uint8_t c = block[at + i];
        if (c == 0) break;
        text.push_back(static_cast<char>(c));
    }
    return text;
}

// Writes at most maxChars bytes of the text (up to its first zero) into a block that is already zero,
// so the text stays terminated. Answers the number of bytes written.
size_t WriteText(std::span<uint8_t> block, size_t at, std::string_view text, size_t maxChars) {
    // When the text holds no zero, find answers npos and substr keeps it whole. For the five bytes
    // "ab", zero, "cd" the length is 2; with maxChars 1 it would be 1. Cutting at the zero matters
    // because ReadText stops there, so later bytes could not be read back.
    const size_t length = std::min(text.substr(0, text.find('\0')).size(), maxChars);
    // No terminator is written here. Callers must leave at least one byte of the field beyond
    // maxChars if the text is to end in a zero.
    for (size_t i = 0; i < length; ++i) WriteU8(block, at + i, static_cast<uint8_t>(text[i]));
    return length;
}

// Works for a record type that has both a DecodeRecord and a HasFiniteValues overload. The
// left-to-right evaluation matters: when decoding fails, the values of the unfilled record are not
// examined, and the answer is false.
template <class Record>
bool DecodesToFiniteValues(std::span<const uint8_t> block) {
    Record record;
    return DecodeRecord(block, record) && HasFiniteValues(record);
}

// The classes whose floats a receiver applies as they come.
bool HasOnlyFiniteValues(EEventClass eventClass, std::span<const uint8_t> block) {
    // A new class belongs here when its floats must be refused if not finite; it then also needs a
    // HasFiniteValues overload. Without a case it falls to the default, which accepts its block
    // without decoding it.
    switch (eventClass) {
        case EEventClass::CVQFortressEvent:
            return DecodesToFiniteValues<CVQFortressEventData>(block);
        case EEventClass::CVQDivisionLossesEvent:
            return DecodesToFiniteValues<CVQDivisionLossesEventData>(block);
        case EEventClass::CVQBombardEvent:
            return DecodesToFiniteValues<CVQBombardData>(block);
        case EEventClass::CVQProvinceIncomeEvent:
            return DecodesToFiniteValues<CVQProvinceIncomeData>(block);
        case EEventClass::CVQDissentEvent:
            return DecodesToFiniteValues<CVQDissentEventData>(block);
        case EEventClass::CVQAddBuildingEvent:
            return DecodesToFiniteValues<CVQAddBuildingEvenData>(block);
        case EEventClass::CVQNavalCombatStatEvent:
            return DecodesToFiniteValues<CVQNavalCombatStatEventData>(block);
        default:
            return true;
    }
}

// A null answer covers three cases alike: a block too short for a header, a type the catalogue
// does not know, and a class without an entry in the class table. Callers that need to tell them
// apart must do the steps themselves, as CheckReceivedBlock does.
const SEventClassInfo* ClassOfBlock(std::span<const uint8_t> block) {
    const std::optional<uint16_t> type = ReadEventType(block);
    if (!type) return nullptr;
    const SEventTypeInfo* info = FindEventType(*type);
    return info != nullptr ? FindEventClass(info->eventClass) : nullptr;
}

}  // namespace

// ---- Header and fields in place ------------------------------------------------------------------

void WriteEventHeader(std::span<uint8_t> block, const SEventHeader& header) {
    // The layout is type at 0 to 1, date at 2 to 17 and addressee at 18 to 25, which is why
    // payloads start no earlier than byte 26. ReadEventHeader, ReadEventType and
    // ReadEventAddressee depend on the same offsets.
    WriteU16(block, 0, header.type);
    WriteDateStamp(block, 2, header.date);
    WriteIdentity(block, 18, header.addressee);
}

// On a short block the answer is false and the header passed in keeps its values. The decoders
// call this first, so it is also their test for a minimum size.
bool ReadEventHeader(std::span<const uint8_t> block, SEventHeader& header) {
    if (block.size() < kEventHeaderSize) return false;
    header.type = ReadU16(block, 0);
    header.date = ReadDateStamp(block, 2);
    header.addressee = ReadIdentity(block, 18);
    return true;
}

// Asks for a whole header although the type needs only two bytes, so a type obtained here also
// means that the header can be read.
std::optional<uint16_t> ReadEventType(std::span<const uint8_t> block) {
    if (block.size() < kEventHeaderSize) return std::nullopt;
    return ReadU16(block, 0);
}

// A block too short for a header yields a default identity, not an error, so a caller that must
// notice short blocks has to test the size itself.
CVQID ReadEventAddressee(std::span<const uint8_t> block) {
    return block.size() < kEventHeaderSize ? CVQID() : ReadIdentity(block, 18);
}

// Takes 16 bytes from `at`: four single bytes, two 16-bit and two 32-bit numbers. A field that
// follows a date must start at least 16 bytes later. The two reserved members are carried as well,
// so a date survives encoding and decoding unchanged.
void WriteDateStamp(std::span<uint8_t> block, size_t at, const SDateStamp& date) {
    WriteU8(block, at, date.hour);
    WriteU8(block, at + 1, date.day);
    WriteU8(block, at + 2, date.month);
    WriteU8(block, at + 3, date.reserved);
    WriteU16(block, at + 4, date.year);
    WriteU16(block, at + 6, date.reserved2);
    WriteI32(block, at + 8, date.totalHours);
    WriteI32(block, at + 12, date.totalDays);
}

SDateStamp ReadDateStamp(std::span<const uint8_t> block, size_t at) {
    SDateStamp date;
    date.hour = ReadU8(block, at);
    date.day = ReadU8(block, at + 1);
    date.month = ReadU8(block, at + 2);
    date.reserved = ReadU8(block, at + 3);
    date.year = ReadU16(block, at + 4);
    date.reserved2 = ReadU16(block, at + 6);
    date.totalHours = ReadI32(block, at + 8);
    date.totalDays = ReadI32(block, at + 12);
    return date;
}

// Takes 8 bytes: the type, two bytes of zero and the id. The zeros are written explicitly, so the
// result does not depend on what the block held there before.
void WriteIdentity(std::span<uint8_t> block, size_t at, CVQID identity) {
    WriteU16(block, at, identity.type);
    WriteU16(block, at + 2, 0);
    WriteI32(block, at + 4, identity.id);
}

// Bytes 2 and 3 of the field are skipped, so two blocks that differ only there give the same
// identity.
CVQID ReadIdentity(std::span<const uint8_t> block, size_t at) {
    return CVQID(ReadU16(block, at), ReadI32(block, at + 4));
}

// ---- Received blocks ------------------------------------------------------------------------------

EBlockCheck CheckReceivedBlock(std::span<const uint8_t> block) {
    // The tests run from the general to the particular. Each later one relies on the earlier: the
    // catalogue needs a type, and the class checks need a catalogue entry.
    const std::optional<uint16_t> type = ReadEventType(block);
    if (!type) return EBlockCheck::kShorterThanHeader;
    const SEventTypeInfo* info = FindEventType(*type);
    // The null test must precede the look at netForm. A type that is unknown and one marked as
    // rejected get the same answer, while a type meant for local use only gets its own reason on
    // the next line.
    if (info == nullptr || info->netForm == EEventNetForm::kRejected) return EBlockCheck::kUnsupportedType;
    if (info->netForm == EEventNetForm::kLocalOnly) return EBlockCheck::kNoNetworkForm;

    // Chat returns here because a generic count check would miss its extra rule, that the last
    // counted byte is zero. The class table below is not consulted for it.
    if (info->eventClass == EEventClass::CVQChatEvent) {
        size_t length = 0;
        return CheckChat(block, length);
    }
    // ReadEventType has already established that the header is present, so the decoders used in
    // this step do not fail on that ground and a false answer comes from a NaN or an infinity.
    if (!HasOnlyFiniteValues(info->eventClass, block)) return EBlockCheck::kValueNotFinite;
    const SEventClassInfo* eventClass = FindEventClass(info->eventClass);
    const SEventCount* count = EventClassCount(info->eventClass);
    // A class without a count is accepted here whatever the block's length beyond the header.
    // Acceptance therefore does not mean that a block has its full length; PadReceivedBlock is the
    // step that extends it.
    if (eventClass == nullptr || count == nullptr) return EBlockCheck::kAccepted;
    // The same layout that the decoders keep as constants is built here from the class tables. The
    // two descriptions of one record must agree, or a block could be accepted here and refused by
    // DecodeRecord.
    const SEntryLayout layout{eventClass->dataLength, count->countOffset, count->firstEntry,
                              eventClass->bytesPerCount, count->bytesAfterEntries};
    size_t entries = 0;
    return CheckEntries(block, layout, entries);
}

// Gives the length that a complete block of this class has, not the length of the block at hand.
// There is no answer when the class is unknown, the count lies outside the block or the total
// would exceed kMaxEventDataSize.
std::optional<size_t> EventDataLength(std::span<const uint8_t> block) {
    const SEventClassInfo* eventClass = ClassOfBlock(block);
    if (eventClass == nullptr) return std::nullopt;
    const SEventCount* count = EventClassCount(eventClass->id);
    if (count == nullptr) return eventClass->dataLength;
    if (block.size() < size_t{count->countOffset} + 2) return std::nullopt;
    // The count comes from the block itself: a class length of 50 with 2 bytes per counted entry
    // and a count of 4 gives 58.
    const size_t length =
        eventClass->dataLength + size_t{eventClass->bytesPerCount} * ReadU16(block, count->countOffset);
    if (length > kMaxEventDataSize) return std::nullopt;
    return length;
}

// Answers a copy that is never shorter than the input. A header-only block of 26 bytes whose class
// length is 34 gains eight zero bytes; a block that is already longer keeps its surplus.
EventBlock PadReceivedBlock(std::span<const uint8_t> block) {
    EventBlock padded(block.begin(), block.end());
    const std::optional<size_t> length = EventDataLength(block);
    // When no length can be worked out the copy is returned as it came. The limit inside
    // EventDataLength also bounds how much a received count can make this allocate.
    if (length && *length > padded.size()) padded.resize(*length, 0);
    return padded;
}

CVQID ReadSecondIdentity(std::span<const uint8_t> block) {
    const SEventClassInfo* eventClass = ClassOfBlock(block);
    if (eventClass == nullptr) return CVQID();
    // The class decides where the second identity lies. In the country cases the block holds just
    // a 32-bit id at 26, 38 or 50, so the type is added from kCountryType instead of being read
    // with ReadIdentity.
    switch (EventClassSecondIdentity(eventClass->id)) {
        case ESecondIdentity::kCountryAt26:
            return CVQID(kCountryType, ReadI32(block, 26));
        case ESecondIdentity::kCountryAt38:
            return CVQID(kCountryType, ReadI32(block, 38));
        case ESecondIdentity::kCountryAt50:
            return CVQID(kCountryType, ReadI32(block, 50));
        case ESecondIdentity::kUnitServer:
            return kUnitServer;
        case ESecondIdentity::kNull:
            break;
    }
    return CVQID();
}

// ---- Fixed-length records -------------------------------------------------------------------------

EventBlock EncodeRecord(const CVQEventData& record) {
    // The record carries no payload of its own, so a zeroed block with its header filled in is
    // already complete.
    return NewBlock(record.kDataLength, record.header);
}

bool DecodeRecord(std::span<const uint8_t> block, CVQEventData& record) {
    return ReadEventHeader(block, record.header);
}

EventBlock EncodeRecord(const CVQIntData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteI32(block, 26, record.value);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQIntData& record) {
    // As in the other fixed-length decoders, the only refusal is for a block shorter than the
    // header, and then the record is left untouched. A true answer says nothing about whether the
    // values make sense.
    if (!ReadEventHeader(block, record.header)) return false;
    record.value = ReadI32(block, 26);
    return true;
}

EventBlock EncodeRecord(const CVQFloatEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteF32(block, 26, record.value);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQFloatEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.value = ReadF32(block, 26);
    return true;
}

EventBlock EncodeRecord(const CVQIntFloatEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    // The integer ends at 29, so the float can follow at 30 without a gap.
    WriteI32(block, 26, record.value);
    WriteF32(block, 30, record.factor);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQIntFloatEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.value = ReadI32(block, 26);
    record.factor = ReadF32(block, 30);
    return true;
}

EventBlock EncodeRecord(const CVQWeatherPatternEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    // An identity fills 26 to 33, which puts the next field at 34. The same step of 8 recurs in
    // the other records that begin with an identity.
    WriteIdentity(block, 26, record.pattern);
    WriteI32(block, 34, record.province);
    WriteI32(block, 38, record.weather);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQWeatherPatternEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.pattern = ReadIdentity(block, 26);
    record.province = ReadI32(block, 34);
    record.weather = ReadI32(block, 38);
    return true;
}

EventBlock EncodeRecord(const CVQCreateCountryEventData& record) {
    // The count field has 16 bits, so provinces beyond the first 65535 are dropped. Clamping
    // before the block is sized keeps the length, the stored count and the loop in agreement.
    const size_t count = std::min<size_t>(record.provinces.size(), 0xFFFF);
    EventBlock block = NewBlock(record.kBaseLength + 4 * count, record.header);
    WriteI32(block, 26, record.newCountry);
    WriteI32(block, 30, record.owner);
    for (size_t i = 0; i < 4; ++i) WriteU8(block, 34 + i, record.settings[i]);
    WriteU16(block, record.kCountOffset, static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) WriteI32(block, record.kFirstProvince + 4 * i, record.provinces[i]);
    // The owner's six bytes have no fixed offset; they move with the list. With 2 provinces they
    // start at kFirstProvince + 8. kBaseLength must therefore leave room for six bytes after
    // kFirstProvince.
    const size_t after = record.kFirstProvince + 4 * count;
    WriteU16(block, after, record.ownerType);
    WriteI32(block, after + 2, record.ownerId);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQCreateCountryEventData& record) {
    // The header may already have been replaced when the count turns out to be missing, so after a
    // false answer the record must not be taken as unchanged.
    if (!ReadEventHeader(block, record.header) || block.size() < record.kCountOffset + 2) return false;
    const size_t count = ReadU16(block, record.kCountOffset);
    const size_t after = record.kFirstProvince + 4 * count;
    // The 6 is the 16-bit owner type plus the 32-bit owner id. This test also proves that the list
    // before them is inside the block, and it must stay ahead of the resize so that a false count
    // cannot cause an allocation.
    if (after + 6 > block.size()) return false;
    record.newCountry = ReadI32(block, 26);
    record.owner = ReadI32(block, 30);
    for (size_t i = 0; i < 4; ++i) record.settings[i] = ReadU8(block, 34 + i);
    // Resizing drops whatever the record held before, so one record object can be used for several
    // blocks.
    record.provinces.resize(count);
    for (size_t i = 0; i < count; ++i) record.provinces[i] = ReadI32(block, record.kFirstProvince + 4 * i);
    record.ownerType = ReadU16(block, after);
    record.ownerId = ReadI32(block, after + 2);
    return true;
}

EventBlock EncodeRecord(const CVQIdentityEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteIdentity(block, 26, record.object);
    WriteI32(block, 34, record.value);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQIdentityEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.object = ReadIdentity(block, 26);
    record.value = ReadI32(block, 34);
    return true;
}

EventBlock EncodeRecord(const CVQConstructionSpriteEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteIdentity(block, 26, record.construction);
    WriteI32(block, 34, record.province);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQConstructionSpriteEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.construction = ReadIdentity(block, 26);
    record.province = ReadI32(block, 34);
    return true;
}

EventBlock EncodeRecord(const CVQVpEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    // The float comes first here and the integer second, the reverse of CVQIntFloatEventData,
    // although both payloads span bytes 26 to 33.
    WriteF32(block, 26, record.amount);
    WriteI32(block, 30, record.index);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQVpEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.amount = ReadF32(block, 26);
    record.index = ReadI32(block, 30);
    return true;
}

EventBlock EncodeRecord(const CVQUnitEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteIdentity(block, 26, record.object);
    WriteU8(block, 34, record.first);
    WriteU8(block, 35, record.second);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQUnitEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.object = ReadIdentity(block, 26);
    record.first = ReadU8(block, 34);
    record.second = ReadU8(block, 35);
    return true;
}

EventBlock EncodeRecord(const CVQUnitFinishedEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    // The payload is a single byte at 26; reading it back with a wider call would take in bytes
    // that do not belong to it.
    WriteU8(block, 26, record.value);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQUnitFinishedEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.value = ReadU8(block, 26);
    return true;
}

EventBlock EncodeRecord(const CVQActivateLeaderEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteIdentity(block, 26, record.first);
    WriteIdentity(block, 34, record.second);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQActivateLeaderEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.first = ReadIdentity(block, 26);
    record.second = ReadIdentity(block, 34);
    return true;
}

EventBlock EncodeRecord(const CVQReplaceLeaderEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    // Bytes 26 to 41 match the layout of CVQActivateLeaderEventData; the flag at 42 is what this
    // record adds.
    WriteIdentity(block, 26, record.first);
    WriteIdentity(block, 34, record.second);
    WriteU8(block, 42, record.flag);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQReplaceLeaderEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.first = ReadIdentity(block, 26);
    record.second = ReadIdentity(block, 34);
    record.flag = ReadU8(block, 42);
    return true;
}

EventBlock EncodeRecord(const CVQInputEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    // Four 32-bit numbers at 26, 30, 34 and 38. The 4 is written out in both loops, so a change to
    // the size of values has to be made in each.
    for (size_t i = 0; i < 4; ++i) WriteI32(block, 26 + 4 * i, record.values[i]);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQInputEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    for (size_t i = 0; i < 4; ++i) record.values[i] = ReadI32(block, 26 + 4 * i);
    return true;
}

EventBlock EncodeRecord(const CVQTimeData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteI32(block, 26, record.hours);
    WriteI32(block, 30, record.randomValue);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQTimeData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.hours = ReadI32(block, 26);
    record.randomValue = ReadI32(block, 30);
    return true;
}

EventBlock EncodeRecord(const CVQTimerEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    // This date belongs to the payload and is separate from the one in the header at byte 2. It
    // fills 26 to 41.
    WriteDateStamp(block, 26, record.date);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQTimerEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.date = ReadDateStamp(block, 26);
    return true;
}

EventBlock EncodeRecord(const CVQGameEventEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteIdentity(block, 26, record.scriptedEvent);
    WriteIdentity(block, 34, record.country);
    WriteI32(block, 42, record.seed);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQGameEventEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.scriptedEvent = ReadIdentity(block, 26);
    record.country = ReadIdentity(block, 34);
    record.seed = ReadI32(block, 42);
    return true;
}

namespace {

// The terms are 8 rows of 5 numbers of 4 bytes, 160 bytes in all, and 54 + 160 is 214, where the
// amounts begin. Changing the number of rows or values moves every later field.
constexpr size_t kTermsOffset = 54, kAmountsOffset = 214;

// A row takes 20 bytes and a value 4. Term 2, value 3 lies at 54 + 40 + 12 = 106, and the last
// one, term 7, value 4, at 210, ending just before the amounts.
size_t TermOffset(size_t term, size_t value) { return kTermsOffset + 20 * term + 4 * value; }

}  // namespace

EventBlock EncodeRecord(const CVQDiplomaticEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteI32(block, 26, record.action);
    WriteI32(block, 30, record.status);
    WriteI32(block, 34, record.actor);
    WriteI32(block, 38, record.target);
    WriteI32(block, 42, record.answer);
    WriteIdentity(block, 46, record.created);
    for (size_t term = 0; term < 8; ++term)
        for (size_t value = 0; value < 5; ++value)
            WriteI32(block, TermOffset(term, value), record.terms[term][value]);
    // Six floats fill 214 to 237, which leaves the two single bytes at 238 and 239 directly behind
    // them.
    for (size_t i = 0; i < 6; ++i) WriteF32(block, kAmountsOffset + 4 * i, record.amounts[i]);
    WriteU8(block, 238, record.bytes[0]);
    WriteU8(block, 239, record.bytes[1]);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQDiplomaticEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.action = ReadI32(block, 26);
    record.status = ReadI32(block, 30);
    record.actor = ReadI32(block, 34);
    record.target = ReadI32(block, 38);
    record.answer = ReadI32(block, 42);
    record.created = ReadIdentity(block, 46);
    for (size_t term = 0; term < 8; ++term)
        for (size_t value = 0; value < 5; ++value)
            record.terms[term][value] = ReadI32(block, TermOffset(term, value));
    for (size_t i = 0; i < 6; ++i) record.amounts[i] = ReadF32(block, kAmountsOffset + 4 * i);
    record.bytes[0] = ReadU8(block, 238);
    record.bytes[1] = ReadU8(block, 239);
    return true;
}

EventBlock EncodeRecord(const CVQSetCountryEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteI32(block, 26, record.playerNumber);
    WriteI32(block, 30, record.country);
    WriteU8(block, 34, record.hostFlag);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQSetCountryEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.playerNumber = ReadI32(block, 26);
    record.country = ReadI32(block, 30);
    record.hostFlag = ReadU8(block, 34);
    return true;
}

EventBlock EncodeRecord(const CVQBootUpEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteI32(block, 26, record.playerNumber);
    WriteI32(block, 30, record.value);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQBootUpEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.playerNumber = ReadI32(block, 26);
    record.value = ReadI32(block, 30);
    return true;
}

EventBlock EncodeRecord(const CVQVictoryEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteI32(block, 26, record.firstValue);
    WriteI32(block, 30, record.secondValue);
    WriteIdentity(block, 34, record.winner);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQVictoryEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.firstValue = ReadI32(block, 26);
    record.secondValue = ReadI32(block, 30);
    record.winner = ReadIdentity(block, 34);
    return true;
}

EventBlock EncodeRecord(const CVQSendPlayerEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    // The payload begins at 32, not at 26; the six bytes between stay zero from NewBlock, as do
    // 116 to 119 before the guid.
    WriteI32(block, 32, record.slot);
    WriteI32(block, 36, record.playerNumber);
    WriteI32(block, 40, record.firstValue);
    // The field runs from 44 to 107, where the next number starts at 108. Writing one byte less
    // than kNameBytes keeps a zero at the end even for a name that had to be cut.
    WriteText(block, 44, record.name, record.kNameBytes - 1);
    WriteI32(block, 108, record.secondValue);
    WriteI32(block, 112, record.country);
    WriteU64(block, 120, record.guid);
    WriteI32(block, 128, record.playerCount);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQSendPlayerEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.slot = ReadI32(block, 32);
    record.playerNumber = ReadI32(block, 36);
    record.firstValue = ReadI32(block, 40);
    // Uses the same limit as the encoder, so a name that fills its field without a zero is cut and
    // cannot run on into secondValue.
    record.name = ReadText(block, 44, record.kNameBytes - 1);
    record.secondValue = ReadI32(block, 108);
    record.country = ReadI32(block, 112);
    record.guid = ReadU64(block, 120);
    record.playerCount = ReadI32(block, 128);
    return true;
}

EventBlock EncodeRecord(const CTeamPictureEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteIdentity(block, 26, record.object);
    // The length actually written is stored, not the length of the source text, so a picture name
    // that was cut or that contained a zero still gets a matching number at 50.
    const size_t length = WriteText(block, 34, record.picture, record.kMaxNameLength);
    WriteI32(block, 50, static_cast<int32_t>(length));
    WriteI32(block, 54, static_cast<int32_t>(record.kMaxNameLength));
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CTeamPictureEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.object = ReadIdentity(block, 26);
    // The stored length and capacity at 50 and 54 are not read. The text's end is found from its
    // zero or from kMaxNameLength, so wrong numbers in a received block have no effect on the
    // result.
    record.picture = ReadText(block, 34, record.kMaxNameLength);
    return true;
}

// ---- Variable-length records ----------------------------------------------------------------------

EventBlock EncodeRecord(const CVQChatEventData& record) {
    // The view avoids copying the text. It refers to the record's own string, so the record has to
    // outlive its use here, which it does for the length of the call.
    const std::string_view text = record.text;
    // The length is settled before the block is made because it determines the block's size. Text
    // beyond kMaxTextLength or after an embedded zero is dropped, not refused.
    const size_t textLength = std::min(text.substr(0, text.find('\0')).size(), record.kMaxTextLength);
    // The count includes the terminating zero: "hi" gives a textLength of 2 and a count of 3. An
    // empty text counts 1, which is the least that CheckChat accepts.
    const size_t counted = textLength + 1;
    EventBlock block = NewBlock(record.kBaseLength + counted, record.header);
    WriteI32(block, 26, record.sender);
    WriteI32(block, 30, record.addressedPlayer);
    WriteI32(block, 34, record.audience);
    WriteU16(block, record.kCountOffset, static_cast<uint16_t>(counted));
    // Exactly textLength bytes are written, so the last counted byte keeps the zero from NewBlock
    // and the block passes CheckChat.
    WriteText(block, record.kFirstByte, text, textLength);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQChatEventData& record) {
    size_t counted = 0;
    // The checks come before the payload is read, so on failure just the header can have changed.
    // They also guarantee that counted is at least 1, which keeps counted - 1 below from wrapping.
    if (!ReadEventHeader(block, record.header) || CheckChat(block, counted) != EBlockCheck::kAccepted)
        return false;
    record.sender = ReadI32(block, 26);
    record.addressedPlayer = ReadI32(block, 30);
    record.audience = ReadI32(block, 34);
    // The text may come out shorter than counted - 1, since reading ends at the first zero,
    // wherever that lies.
    record.text = ReadText(block, record.kFirstByte, counted - 1);
    return true;
}

std::optional<EventBlock> EncodeRecord(const CVQUnitMovePathEventData& record) {
    const size_t count = record.provinces.size();
    // A path that does not fit is refused whole; cutting it would send a route with a different
    // destination. Testing the 16-bit limit first also keeps the size sum small, and callers must
    // handle the empty answer. Three provinces need kBaseLength + 6 bytes.
    if (count > UINT16_MAX || record.kBaseLength + 2 * count > kMaxEventDataSize) return std::nullopt;
    EventBlock block = NewBlock(record.kBaseLength + 2 * count, record.header);
    WriteU8(block, 34, record.moveKind);
    WriteU16(block, record.kCountOffset, static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) WriteU16(block, record.kFirstProvince + 2 * i, record.provinces[i]);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQUnitMovePathEventData& record) {
    size_t count = 0;
    // kPathLayout repeats the offsets and the 2-byte step used below. Its acceptance is what
    // permits the resize and the loop, so neither may be moved ahead of it.
    if (!ReadEventHeader(block, record.header) ||
        CheckEntries(block, kPathLayout, count) != EBlockCheck::kAccepted)
        return false;
    record.moveKind = ReadU8(block, 34);
    record.provinces.resize(count);
    for (size_t i = 0; i < count; ++i) record.provinces[i] = ReadU16(block, record.kFirstProvince + 2 * i);
    return true;
}

std::optional<EventBlock> EncodeRecord(const CVQOptionsEventData& record) {
    const size_t count = record.options.size();
    // The same two limits as for a path, with one byte per option: the count must fit its 16-bit
    // field, and the whole block must stay within kMaxEventDataSize.
    if (count > UINT16_MAX || record.kBaseLength + count > kMaxEventDataSize) return std::nullopt;
    EventBlock block = NewBlock(record.kBaseLength + count, record.header);
    WriteU16(block, record.kCountOffset, static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) WriteU8(block, record.kFirstOption + i, record.options[i]);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQOptionsEventData& record) {
    size_t count = 0;
    if (!ReadEventHeader(block, record.header) ||
        CheckEntries(block, kOptionsLayout, count) != EBlockCheck::kAccepted)
        return false;
    // Moving an iterator past the end of the block would be undefined, so this line depends on
    // CheckEntries having shown that kFirstOption + count is inside it. A count of zero gives an
    // empty range and clears the options.
    const auto first = block.begin() + record.kFirstOption;
    record.options.assign(first, first + count);
    return true;
}

std::optional<EventBlock> EncodeRecord(const CVQCreatePeaceOfferEventData& record) {
    const size_t count = record.pairs.size();
    // Refuses an offer with too many pairs, since leaving some out would alter what is offered.
    // Each pair costs 8 bytes: two pairs give kBaseLength + 16.
    if (count > UINT16_MAX || record.kBaseLength + 8 * count > kMaxEventDataSize) return std::nullopt;
    EventBlock block = NewBlock(record.kBaseLength + 8 * count, record.header);
    WriteI32(block, 26, record.proposer);
    WriteIdentity(block, 30, record.peaceOffer);
    WriteIdentity(block, 38, record.war);
    WriteI32(block, 46, record.value);
    WriteI32(block, 50, record.otherParty);
    WriteI32(block, 54, record.terms[0]);
    WriteI32(block, 58, record.terms[1]);
    WriteU8(block, 62, record.proposerSwitch);
    WriteU8(block, 63, record.otherSwitch);
    WriteU8(block, 64, record.thirdSwitch);
    // The three single bytes at 62 to 64 push these numbers to 65, 69 and 73. Those offsets are
    // not multiples of four, so an ordinary aligned struct cannot be laid over the block. They end
    // at 76, and the four switches take 77 to 80.
    for (size_t i = 0; i < 3; ++i) WriteI32(block, 65 + 4 * i, record.termValues[i]);
    for (size_t i = 0; i < 4; ++i) WriteU8(block, 77 + i, record.termSwitches[i]);
    WriteU16(block, record.kCountOffset, static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) {
        // Pair i begins at kFirstPair + 8 * i with its second half 4 bytes further on; for i = 2
        // these are kFirstPair + 16 and + 20.
        WriteI32(block, record.kFirstPair + 8 * i, record.pairs[i].first);
        WriteI32(block, record.kFirstPair + 8 * i + 4, record.pairs[i].second);
    }
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQCreatePeaceOfferEventData& record) {
    size_t count = 0;
    // After a refusal the pairs and the other payload members still hold what they held before,
    // while the header may be that of the refused block.
    if (!ReadEventHeader(block, record.header) ||
        CheckEntries(block, kPeaceLayout, count) != EBlockCheck::kAccepted)
        return false;
    record.proposer = ReadI32(block, 26);
    record.peaceOffer = ReadIdentity(block, 30);
    record.war = ReadIdentity(block, 38);
    record.value = ReadI32(block, 46);
    record.otherParty = ReadI32(block, 50);
    record.terms[0] = ReadI32(block, 54);
    record.terms[1] = ReadI32(block, 58);
    record.proposerSwitch = ReadU8(block, 62);
    record.otherSwitch = ReadU8(block, 63);
    record.thirdSwitch = ReadU8(block, 64);
    for (size_t i = 0; i < 3; ++i) record.termValues[i] = ReadI32(block, 65 + 4 * i);
    for (size_t i = 0; i < 4; ++i) record.termSwitches[i] = ReadU8(block, 77 + i);
    // The old pairs do not survive: with fewer pairs in the block the vector shrinks, so no entry
    // of an earlier offer is left behind.
    record.pairs.resize(count);
    for (size_t i = 0; i < count; ++i)
        record.pairs[i] = {ReadI32(block, record.kFirstPair + 8 * i),
                           ReadI32(block, record.kFirstPair + 8 * i + 4)};
    return true;
}

// ---- Battle records -------------------------------------------------------------------------------

EventBlock EncodeRecord(const CVQCombatEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteI32(block, 26, record.combatType);
    WriteIdentity(block, 30, record.battle);
    // Here byte 38 starts a 16-byte date. CVQCombatIntEventData shares the fields before it but
    // has a 32-bit round at 38, so the two layouts cannot be swapped even though their first 12
    // payload bytes agree.
    WriteDateStamp(block, 38, record.date);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQCombatEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.combatType = ReadI32(block, 26);
    record.battle = ReadIdentity(block, 30);
    record.date = ReadDateStamp(block, 38);
    return true;
}

EventBlock EncodeRecord(const CVQCombatIntEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteI32(block, 26, record.combatType);
    WriteIdentity(block, 30, record.battle);
    WriteI32(block, 38, record.round);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQCombatIntEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.combatType = ReadI32(block, 26);
    record.battle = ReadIdentity(block, 30);
    record.round = ReadI32(block, 38);
    return true;
}

EventBlock EncodeRecord(const CVQRetreatEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteIdentity(block, 26, record.unit);
    WriteI32(block, 34, record.province);
    // The side is a single byte directly behind the province number, which occupies 34 to 37.
    WriteU8(block, 38, record.side);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQRetreatEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.unit = ReadIdentity(block, 26);
    record.province = ReadI32(block, 34);
    record.side = ReadU8(block, 38);
    return true;
}

std::optional<EventBlock> EncodeRecord(const CVQBattleWonEventData& record) {
    const size_t count = record.losers.size();
    // The limit is the record's own kMaxLosers, not the general size limit the other counted
    // encoders test. A longer list gets no block at all.
    if (count > record.kMaxLosers) return std::nullopt;
    EventBlock block = NewBlock(record.kBaseLength + 4 * count, record.header);
    WriteI32(block, 26, record.province);
    // The province ends at 29 and byte 30 is left zero, so this 16-bit field sits at the odd
    // offset 31 and the battle follows at 33. CVQBattleLostEventData uses the same three places.
    WriteU16(block, 31, record.airBattle);
    WriteIdentity(block, 33, record.battle);
    WriteU16(block, record.kCountOffset, static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) WriteI32(block, record.kFirstLoser + 4 * i, record.losers[i]);
    // The flag's place depends on the number of losers, so it must be worked out from the same
    // count that was stored. Bytes behind it up to the record's length keep their zeros.
    WriteU8(block, record.FlagOffset(count), record.firstCountry);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQBattleWonEventData& record) {
    size_t count = 0;
    if (!ReadEventHeader(block, record.header) ||
        CheckEntries(block, kBattleWonLayout, count) != EBlockCheck::kAccepted)
        return false;
    record.province = ReadI32(block, 26);
    record.airBattle = ReadU16(block, 31);
    record.battle = ReadIdentity(block, 33);
    record.losers.resize(count);
    for (size_t i = 0; i < count; ++i) record.losers[i] = ReadI32(block, record.kFirstLoser + 4 * i);
    record.firstCountry = ReadU8(block, record.FlagOffset(count));
    return true;
}

EventBlock EncodeRecord(const CVQBattleLostEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteI32(block, 26, record.province);
    // The third payload byte group matches the won record in place and width but holds a different
    // member, so one record's block should not be decoded as the other.
    WriteU16(block, 31, record.decisive);
    WriteIdentity(block, 33, record.battle);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQBattleLostEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.province = ReadI32(block, 26);
    record.decisive = ReadU16(block, 31);
    record.battle = ReadIdentity(block, 33);
    return true;
}

EventBlock EncodeRecord(const CVQRequestReplacementLeaderEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteI32(block, 26, record.country);
    // The country number takes only 4 bytes, which puts the two identities at 30 and 38, not at
    // the 26 and 34 used by CVQReplaceLeaderEventData.
    WriteIdentity(block, 30, record.unit);
    WriteIdentity(block, 38, record.leader);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQRequestReplacementLeaderEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.country = ReadI32(block, 26);
    record.unit = ReadIdentity(block, 30);
    record.leader = ReadIdentity(block, 38);
    return true;
}

EventBlock EncodeRecord(const CVQUnitMoveAddDestEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteIdentity(block, 26, record.unit);
    // The province is 16 bits wide here, as in the move path, so replacePath follows at 36 and the
    // date starts at the odd offset 37 and ends at 52.
    WriteU16(block, 34, record.province);
    WriteU8(block, 36, record.replacePath);
    WriteDateStamp(block, 37, record.earliestStart);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQUnitMoveAddDestEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.unit = ReadIdentity(block, 26);
    record.province = ReadU16(block, 34);
    record.replacePath = ReadU8(block, 36);
    record.earliestStart = ReadDateStamp(block, 37);
    return true;
}

EventBlock EncodeRecord(const CVQFortressEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    // These two floats are among those CheckReceivedBlock tests through HasFiniteValues. The
    // encoder does not test them, so a non-finite value would be written and then refused on
    // arrival.
    WriteF32(block, 26, record.landDamage);
    WriteF32(block, 30, record.coastalDamage);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQFortressEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.landDamage = ReadF32(block, 26);
    record.coastalDamage = ReadF32(block, 30);
    return true;
}

EventBlock EncodeRecord(const CVQCombatUnitEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteIdentity(block, 26, record.battle);
    WriteIdentity(block, 34, record.unit);
    // The battle comes first and the unit second. Both are plain identities, so swapping the two
    // offsets in one function alone would compile and quietly exchange them.
    WriteU8(block, 42, record.side);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQCombatUnitEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.battle = ReadIdentity(block, 26);
    record.unit = ReadIdentity(block, 34);
    record.side = ReadU8(block, 42);
    return true;
}

EventBlock EncodeRecord(const CVQDivisionLossesEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteI32(block, 26, record.cause);
    WriteI32(block, 30, record.creditedCountry);
    // Only the two floats at 34 and 38 take part in the finite test; cause and creditedCountry are
    // integers and are passed on as received.
    WriteF32(block, 34, record.strength);
    WriteF32(block, 38, record.organisation);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQDivisionLossesEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.cause = ReadI32(block, 26);
    record.creditedCountry = ReadI32(block, 30);
    record.strength = ReadF32(block, 34);
    record.organisation = ReadF32(block, 38);
    return true;
}

namespace {

// From here to the flag at 194 there are 148 bytes, room for 37 floats. kBuildingTypes must not
// exceed that, or the last building values would share bytes with the flag.
constexpr size_t kBombardFirstBuilding = 46;
constexpr size_t kBombardReportFlag = 194;

}  // namespace

EventBlock EncodeRecord(const CVQBombardData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteI32(block, 26, record.attacker);
    WriteF32(block, 30, record.rareMaterials);
    WriteF32(block, 34, record.energy);
    WriteF32(block, 38, record.metal);
    WriteF32(block, 42, record.oil);
    // The number of steps comes from kBuildingTypes in both directions, so encoder and decoder
    // stay in step when it changes, provided the flag's offset and kDataLength are adjusted as
    // well.
    for (size_t i = 0; i < record.kBuildingTypes; ++i)
        WriteF32(block, kBombardFirstBuilding + 4 * i, record.buildings[i]);
    WriteU8(block, kBombardReportFlag, record.reportOnly);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQBombardData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.attacker = ReadI32(block, 26);
    record.rareMaterials = ReadF32(block, 30);
    record.energy = ReadF32(block, 34);
    record.metal = ReadF32(block, 38);
    record.oil = ReadF32(block, 42);
    for (size_t i = 0; i < record.kBuildingTypes; ++i)
        record.buildings[i] = ReadF32(block, kBombardFirstBuilding + 4 * i);
    record.reportOnly = ReadU8(block, kBombardReportFlag);
    return true;
}

EventBlock EncodeRecord(const CVQProvinceIncomeData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    // The same byte layout as CVQDissentEventData, a single float at 26. What sets them apart in a
    // received block is the type in the header, not the payload.
    WriteF32(block, 26, record.change);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQProvinceIncomeData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.change = ReadF32(block, 26);
    return true;
}

EventBlock EncodeRecord(const CVQDissentEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteF32(block, 26, record.change);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQDissentEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.change = ReadF32(block, 26);
    return true;
}

EventBlock EncodeRecord(const CVQAddBuildingEvenData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteI32(block, 26, record.buildingType);
    // The float lies between two integers, at 30 to 33. Reading it as an integer would not fail
    // but give a meaningless number, so the order of the three calls in the decoder has to follow
    // this one.
    WriteF32(block, 30, record.amount);
    WriteI32(block, 34, record.province);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQAddBuildingEvenData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.buildingType = ReadI32(block, 26);
    record.amount = ReadF32(block, 30);
    record.province = ReadI32(block, 34);
    return true;
}

EventBlock EncodeRecord(const CVQProvinceKeypointsData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteI32(block, 26, record.province);
    // The change is a whole number here, unlike the float changes of the income and dissent
    // records, so this record needs no finite test.
    WriteI32(block, 30, record.change);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQProvinceKeypointsData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.province = ReadI32(block, 26);
    record.change = ReadI32(block, 30);
    return true;
}

EventBlock EncodeRecord(const CVQNavalCombatStatEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    // Three floats in a row at 26, 30 and 34. HasFiniteValues has to name each of them, so a
    // fourth would have to be added there as well.
    WriteF32(block, 26, record.distance);
    WriteF32(block, 30, record.attackerPosition);
    WriteF32(block, 34, record.defenderPosition);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQNavalCombatStatEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.distance = ReadF32(block, 26);
    record.attackerPosition = ReadF32(block, 30);
    record.defenderPosition = ReadF32(block, 34);
    return true;
}

// ---- Finite values --------------------------------------------------------------------------------

bool HasFiniteValues(const CVQFortressEventData& record) {
    // std::isfinite is false for NaN and for both infinities, so one such value makes the whole
    // record fail. Negative and very large finite numbers pass; no range is checked here.
    return std::isfinite(record.landDamage) && std::isfinite(record.coastalDamage);
}

bool HasFiniteValues(const CVQDivisionLossesEventData& record) {
    return std::isfinite(record.strength) && std::isfinite(record.organisation);
}

bool HasFiniteValues(const CVQBombardData& record) {
    // std::isfinite is a set of overloads, so it cannot be handed to std::all_of by name. The
    // lambda fixes the float version and serves the single values too.
    const auto finite = [](float value) { return std::isfinite(value); };
    return finite(record.rareMaterials) && finite(record.energy) && finite(record.metal) &&
           finite(record.oil) &&
           std::all_of(std::begin(record.buildings), std::end(record.buildings), finite);
}

bool HasFiniteValues(const CVQProvinceIncomeData& record) {
    return std::isfinite(record.change);
}

bool HasFiniteValues(const CVQDissentEventData& record) {
    return std::isfinite(record.change);
}

bool HasFiniteValues(const CVQAddBuildingEvenData& record) {
    return std::isfinite(record.amount);
}

bool HasFiniteValues(const CVQNavalCombatStatEventData& record) {
    return std::isfinite(record.distance) && std::isfinite(record.attackerPosition) &&
           std::isfinite(record.defenderPosition);
}

// ---- The lobby's game file ---------------------------------------------------------------------

EventBlock EncodeRecord(const CVQSetScenarioEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteI32(block, 26, record.seed);
    // The path field covers 30 to 157, 128 bytes, and at most 127 are used, so the byte at 157
    // stays zero. A longer path is cut without any sign of it in the block.
    WriteText(block, 30, record.path, record.kPathBytes - 1);
    WriteI32(block, 158, record.size);
    WriteI32(block, 162, record.checksum);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQSetScenarioEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.seed = ReadI32(block, 26);
    // At most 127 characters are taken. A shorter result stopped before the limit, so only when
    // all 127 are filled does the last byte, at 157, decide whether the path was terminated. The
    // answer goes into the record and decoding still succeeds, so callers must look at
    // pathTerminated themselves.
    record.path = ReadText(block, 30, record.kPathBytes - 1);
    // A path of 128 characters has no room for its zero: it is not a path the host sent.
    record.pathTerminated = record.path.size() < record.kPathBytes - 1 || ReadU8(block, 30 + record.kPathBytes - 1) == 0;
    record.size = ReadI32(block, 158);
    record.checksum = ReadI32(block, 162);
    return true;
}

EventBlock EncodeRecord(const CVQSetOptionsEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    // The words lie back to back from 26, word i at 26 + 4 * i, so word 3 is at 38. kDataLength
    // has to cover 26 + 4 * kWords bytes.
    for (size_t i = 0; i < record.kWords; ++i) WriteI32(block, 26 + 4 * i, record.words[i]);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQSetOptionsEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    for (size_t i = 0; i < record.kWords; ++i) record.words[i] = ReadI32(block, 26 + 4 * i);
    return true;
}

EventBlock EncodeRecord(const CVQInitPacketEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    WriteI32(block, 26, record.player);
    // Carries the size as a signed number and does not test it, so a receiver can see a negative
    // or very large value and must check it before using it to reserve memory.
    WriteI32(block, 30, record.size);
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQInitPacketEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.player = ReadI32(block, 26);
    record.size = ReadI32(block, 30);
    return true;
}

EventBlock EncodeRecord(const CVQPacketEventData& record) {
    EventBlock block = NewBlock(record.kDataLength, record.header);
    // Whatever exceeds kChunkBytes is left out without an error, so longer data must be split into
    // several records beforehand.
    const size_t length = std::min(record.chunk.size(), record.kChunkBytes);
    // The chunk's field is 26 to 2073, 2048 bytes. It keeps that size however short the chunk is,
    // which is why player and length can have fixed places behind it; unused bytes stay zero.
    std::copy_n(record.chunk.begin(), length, block.begin() + 26);
    WriteI32(block, 2074, record.player);
    // The number written is the count of bytes really copied. The record's own length member is
    // not used when encoding, so setting it has no effect on the block.
    WriteI32(block, 2078, static_cast<int32_t>(length));
    return block;
}

bool DecodeRecord(std::span<const uint8_t> block, CVQPacketEventData& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    record.player = ReadI32(block, 2074);
    // The length is kept exactly as received, even if it is out of range, so it can differ from
    // chunk.size() after decoding. Comparing the two shows whether it was clamped.
    record.length = ReadI32(block, 2078);
    // The received length is bounded before it sizes anything: -5 becomes 0 and gives an empty
    // chunk, while a number above kChunkBytes becomes kChunkBytes. The clamp must happen on the
    // signed value, because a negative one converted to size_t first would turn into a huge count.
    const size_t length = static_cast<size_t>(std::clamp<int32_t>(record.length, 0, static_cast<int32_t>(record.kChunkBytes)));
    record.chunk.assign(length, 0);
    for (size_t i = 0; i < length; ++i) record.chunk[i] = ReadU8(block, 26 + i);
    return true;
}
