/*
 * Builds events and hands each back as a unique_ptr, so the caller owns it and has to submit it;
 * nothing here sends or runs one. Most are generic records filled field by field, while the
 * detection is a typed event made from a filled struct. The move-date, server-update and float
 * events are marked to run locally; the delete and detection events leave that flag as their
 * constructors set it.
 */
#include "military/UnitEvents.h"

#include "core/GameClock.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"

namespace {
constexpr size_t kFloatValue = 26;
constexpr uint16_t kUnitDetectedEvent = 494;
}  // namespace

std::unique_ptr<CVQEvent> MakeUnitMoveDateEvent(uint16_t code, const CVQID& unit, const CGameDate& start,
                                                const CGameDate& arrival) {
    auto event = std::make_unique<CVQRecordEvent>(code, unit);
    event->SetDate(Rec::kMoveDateStart, start).SetDate(Rec::kMoveDateArrival, arrival);
    event->SetRunLocally(true);
    return event;
}

std::unique_ptr<CVQEvent> MakeServerMoveUpdateEvent(const CVQID& unit, int nextProvince) {
    auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_UNITSERVERUPDATE_, CVQID(kIdTypeServer, kServerUnits));
    // The province is narrowed to 16 bits, so only 0 to 65535 survive; 65537 would arrive as 1.
    event->SetID(Rec::kUpdateUnit, unit).SetU16(Rec::kUpdateProvince, static_cast<uint16_t>(nextProvince));
    event->SetRunLocally(true);
    return event;
}

std::unique_ptr<CVQEvent> MakeUnitDeleteEvent(const CVQID& unit, int fromCountry) {
    // The event is addressed to the country; the unit travels as a field.
    auto remove = std::make_unique<CVQRecordEvent>(_CVQEVT_UNITDELETE_, CVQID(kIdTypeCountry, fromCountry));
    remove->SetID(Rec::kUnitObject, unit).SetU8(Rec::kUnitFirst, 1).SetU8(Rec::kUnitSecond, 0);
    return remove;
}

std::unique_ptr<CVQEvent> MakeDetectionEvent(const CVQID& detected, int detecting) {
    CVQUnitDetectedEventData record;
    record.header = CommandHeader(kUnitDetectedEvent, detected);
    record.country = detecting;
    record.date = GetCurrentDate().ToStamp();
    return std::make_unique<CVQUnitDetectedEvent>(record);
}

std::unique_ptr<CVQEvent> MakeFloatEvent(uint16_t code, const CVQID& addressee, float value) {
    auto event = std::make_unique<CVQRecordEvent>(code, addressee);
    event->SetF32(kFloatValue, value);
    event->SetRunLocally(true);
    return event;
}
