/*
 * Builds event blocks sized from the event catalogue and reads and writes their fields by byte
 * offset. Both constructors get their block from NewBlock, which zeroes it and writes the header,
 * and pass it to CVQEvent. The setters then fill in the payload and return the event, so calls can
 * be chained. Offsets count from the start of the block, header included.
 */
#include "events/servers/ServerEvents.h"

#include "events/EventCatalogue.h"

#include <algorithm>

namespace {

// A type the catalogue lacks gets a bare header. With a dataLength of 46 and 4 bytes per count, 3
// entries give 46 + 12 = 58 bytes. The cap can leave room for fewer entries than asked.
size_t BlockLength(uint16_t type, size_t entries) {
    const SEventTypeInfo* info = FindEventType(type);
    size_t length = info && info->dataLength >= kEventHeaderSize ? info->dataLength : kEventHeaderSize;
    if (info) length += static_cast<size_t>(info->bytesPerCount) * entries;
    return std::min(length, kMaxEventDataSize);
}

EventBlock NewBlock(uint16_t type, const CVQID& addressee, size_t entries) {
    EventBlock block(BlockLength(type, entries), 0);
    SEventHeader header;
    header.type = type;
    header.addressee = addressee;
    WriteEventHeader(block, header);
    return block;
}

// The header is built fresh, not taken from the source. The block has no room for counted entries,
// so a longer source is cut.
EventBlock CopiedBlock(uint16_t type, const CVQID& addressee, std::span<const uint8_t> source) {
    EventBlock block = NewBlock(type, addressee, 0);
    // Without this test the subtraction below could wrap around for a source shorter than a
    // header.
    if (source.size() > kEventHeaderSize && block.size() > kEventHeaderSize) {
        const size_t count = std::min(source.size(), block.size()) - kEventHeaderSize;
        std::copy_n(source.begin() + kEventHeaderSize, count, block.begin() + kEventHeaderSize);
    }
    return block;
}

}  // namespace

CVQRecordEvent::CVQRecordEvent(uint16_t type, const CVQID& addressee, size_t entries)
    : CVQEvent(NewBlock(type, addressee, entries)) {}

CVQRecordEvent::CVQRecordEvent(uint16_t type, const CVQID& addressee, std::span<const uint8_t> copyFrom)
    : CVQEvent(CopiedBlock(type, addressee, copyFrom)) {}

// Writes that would leave the block are dropped: a field the class does not hold stays unwritten.
CVQRecordEvent& CVQRecordEvent::SetU8(size_t at, uint8_t value) {
    if (at + 1 <= GetData().size()) EventBytes::WriteU8(GetData(), at, value);
    return *this;
}

CVQRecordEvent& CVQRecordEvent::SetU16(size_t at, uint16_t value) {
    if (at + 2 <= GetData().size()) EventBytes::WriteU16(GetData(), at, value);
    return *this;
}

CVQRecordEvent& CVQRecordEvent::SetI32(size_t at, int32_t value) {
    if (at + 4 <= GetData().size()) EventBytes::WriteI32(GetData(), at, value);
    return *this;
}

CVQRecordEvent& CVQRecordEvent::SetF32(size_t at, float value) {
    if (at + 4 <= GetData().size()) EventBytes::WriteF32(GetData(), at, value);
    return *this;
}

CVQRecordEvent& CVQRecordEvent::SetID(size_t at, const CVQID& id) {
    if (at + 8 <= GetData().size()) WriteIdentity(GetData(), at, id);
    return *this;
}

CVQRecordEvent& CVQRecordEvent::SetDate(size_t at, const CGameDate& date) {
    if (at + 16 <= GetData().size()) WriteDateStamp(GetData(), at, date.ToStamp());
    return *this;
}

CVQRecordEvent& CVQRecordEvent::SetText(size_t at, size_t fieldSize, std::string_view text) {
    const std::span<uint8_t> data = GetData();
    if (fieldSize == 0 || at >= data.size()) return *this;
    // A text field crossing the block's end is shortened, not dropped: 64 bytes at offset 54 of a
    // 100-byte block become 46, holding 45 characters.
    fieldSize = std::min(fieldSize, data.size() - at);
    const size_t length = std::min(text.size(), fieldSize - 1);
    std::copy_n(text.begin(), length, data.begin() + at);
    // Zeroing the whole remainder ends the text and clears what a longer earlier one left.
    std::fill(data.begin() + at + length, data.begin() + at + fieldSize, 0);
    return *this;
}

CVQID FieldID(const CVQEvent& event, size_t at) { return ReadIdentity(event.GetData(), at); }

CGameDate FieldDate(const CVQEvent& event, size_t at) {
    return CGameDate::FromStamp(ReadDateStamp(event.GetData(), at));
}

std::string FieldText(const CVQEvent& event, size_t at, size_t fieldSize) {
    const std::span<const uint8_t> data = event.GetData();
    std::string text;
    // The bounds are tested before the byte is read; a field with no zero yields all its bytes.
    for (size_t i = 0; i < fieldSize && at + i < data.size() && data[at + i] != 0; ++i)
        text.push_back(static_cast<char>(data[at + i]));
    return text;
}
