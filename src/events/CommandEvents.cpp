/*
 * Turns the fields of command records into bytes at fixed offsets and back, and builds the few
 * events that need more than their record. A record's Fields list drives both directions, and the
 * type of each field selects the overload and so the number of bytes. Changing a field's type
 * therefore changes the block layout, and the writer and reader overloads must stay in matching
 * pairs.
 */
#include "events/CommandEvents.h"

#include "events/EventBytes.h"
#include "events/EventCatalogue.h"

#include <algorithm>

using namespace EventBytes;

namespace {

constexpr uint16_t kCountryIdentityType = 3;

// How many bytes of a field of `field` bytes a text may take.
size_t TextRoom(size_t field, bool terminated) { return terminated && field > 0 ? field - 1 : field; }

}  // namespace

void CRecordWriter::operator()(size_t at, uint8_t value) { WriteU8(m_block, at, value); }
// The cast keeps the bit pattern: -1 is stored as 0xFFFF, and the reader's cast back to int16_t
// gives -1 again.
void CRecordWriter::operator()(size_t at, int16_t value) { WriteU16(m_block, at, static_cast<uint16_t>(value)); }
void CRecordWriter::operator()(size_t at, uint16_t value) { WriteU16(m_block, at, value); }
void CRecordWriter::operator()(size_t at, int32_t value) { WriteI32(m_block, at, value); }
void CRecordWriter::operator()(size_t at, float value) { WriteF32(m_block, at, value); }
void CRecordWriter::operator()(size_t at, const CVQID& value) { WriteIdentity(m_block, at, value); }
void CRecordWriter::operator()(size_t at, const SDateStamp& value) { WriteDateStamp(m_block, at, value); }

void CRecordWriter::Text(size_t at, size_t field, bool terminated, const std::string& text) {
    // A terminated field of 128 bytes takes 127 characters, while an unterminated one of 64 takes
    // all 64. Longer text is cut without notice.
    const size_t room = TextRoom(field, terminated);
    for (size_t i = 0; i < room && i < text.size() && at + i < m_block.size(); ++i) {
        if (text[i] == '\0') break;
        m_block[at + i] = static_cast<uint8_t>(text[i]);
    }
    // The rest of the field is still zero: the block starts cleared.
}

void CRecordReader::operator()(size_t at, uint8_t& value) { value = ReadU8(m_block, at); }
void CRecordReader::operator()(size_t at, int16_t& value) { value = static_cast<int16_t>(ReadU16(m_block, at)); }
void CRecordReader::operator()(size_t at, uint16_t& value) { value = ReadU16(m_block, at); }
void CRecordReader::operator()(size_t at, int32_t& value) { value = ReadI32(m_block, at); }
void CRecordReader::operator()(size_t at, float& value) { value = ReadF32(m_block, at); }
void CRecordReader::operator()(size_t at, CVQID& value) { value = ReadIdentity(m_block, at); }
void CRecordReader::operator()(size_t at, SDateStamp& value) { value = ReadDateStamp(m_block, at); }

void CRecordReader::Text(size_t at, size_t field, bool terminated, std::string& text) {
    // The caller's string may hold older text, and the loop below only appends.
    text.clear();
    const size_t room = TextRoom(field, terminated);
    for (size_t i = 0; i < room && at + i < m_block.size(); ++i) {
        const uint8_t c = m_block[at + i];
        // An unterminated field that is full has no zero, so the loop's limit ends the text
        // instead.
        if (c == 0) break;
        text.push_back(static_cast<char>(c));
    }
}

SEventHeader CommandHeader(uint16_t type, const CVQID& addressee) {
    SEventHeader header;
    header.type = type;
    header.addressee = addressee;
    return header;
}

std::unique_ptr<CVQDevelopmentEvent> CVQDevelopmentEvent::MakeFull(CVQDevelopmentEventData record) {
    // Any header the caller filled in is replaced, so the type and the addressee are the same for
    // each development event made here.
    record.header = CommandHeader(_CVQEVT_START_DEVELOPMENT_, kProductionServerID);
    return std::make_unique<CVQDevelopmentEvent>(std::move(record));
}

std::unique_ptr<CVQDevelopmentEvent> CVQDevelopmentEvent::MakeSimple(uint8_t type, uint8_t brigade, uint16_t province,
                                                                     const std::string& name, uint8_t model,
                                                                     uint8_t brigadeModel, uint8_t count, int32_t kind,
                                                                     int32_t days, float cost, float manpower,
                                                                     const CVQID& item, const CVQID& owner) {
    CVQDevelopmentEventData record;
    record.owner = owner;
    record.item = item;
    record.type = type;
    record.brigade = brigade;
    // The record has no province field of its own; the number travels in extra. The further
    // brigade slots and their models are not set here and keep the record's zeros.
    record.extra = province;
    record.name = name;
    record.model = model;
    record.brigadeModel = brigadeModel;
    record.count = count;
    record.kind = kind;
    record.days = days;
    record.cost = cost;
    record.manpower = manpower;
    return MakeFull(std::move(record));
}

CVQID CVQAnnexationEvent::GetSecondID() const {
    // Reads the country straight from the block, without decoding the whole record. The offset
    // repeats the one in the record's Fields list, so the two must change together; the same holds
    // for the three methods below.
    return CVQID(kCountryIdentityType, ReadI32(GetData(), 26));
}

CVQID CVQPeaceOfferEvent::GetSecondID() const {
    return CVQID(kCountryIdentityType, ReadI32(GetData(), 38));
}

CVQID CVQAllianceEvent::GetSecondID() const {
    return CVQID(kCountryIdentityType, ReadI32(GetData(), 38));
}

CVQID CVQWarEvent::GetSecondID() const {
    // Offset 50 is the attacker, so the defender at 54 is not reported as the second identity.
    return CVQID(kCountryIdentityType, ReadI32(GetData(), 50));
}
