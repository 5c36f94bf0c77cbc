/*
 * Packs task and mission orders into event records of fixed layout and unpacks them again.
 * Builders and decoders share one set of byte offsets, so a changed offset or width must suit both
 * directions. A decoder tests the block's length before reading, fills a local order, checks its
 * values and only then copies it out, so a refused event leaves the caller's order as it was. A
 * separate table turns a mission type into its text key.
 */
#include "military/MissionEvents.h"

#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "world/Province.h"

#include <cmath>

namespace {

// Each offset is the previous one plus that field's width: a 16-bit task at 26, a 16-bit location
// at 28, and the end at 30.
constexpr size_t kTaskTask = 26, kTaskLocation = 28, kTaskBytes = 30;
// Three 16-bit fields, three 32-bit ones and two single bytes lead up to 46; each date then takes
// 16 bytes, so 46 + 16 = 62 and 62 + 16 = 78.
constexpr size_t kMissionType = 26, kMissionTarget = 28, kMissionScope = 30, kMissionUnitType = 32,
                 kMissionUnitId = 36, kMissionPercentage = 40, kMissionDay = 44, kMissionNight = 45,
                 kMissionStart = 46, kMissionEnd = 62, kMissionBytes = 78;

// Province 0 names no province; any other id must be on the map.
bool IsProvinceOrNone(int id) { return id == 0 || GetProvince(id) != nullptr; }

// Indexed by mission type, so the order of the entries is the numbering used by the mission step:
// entry 9 is air superiority, entry 27 the amphibious assault.
constexpr const char* kMissionTextKeys[kMissionTypeCount] = {
    nullptr,
    "MISSION_ATTACK",
    "MISSION_REBASE",
    "MISSION_STRAT_REDEPLOY",
    "MISSION_SUPPORT_ATTACK",
    "MISSION_SUPPORT_DEFENSE",
    "MISSION_RESERVES",
    "MISSION_ANTI_PARTISAN_DUTY",
    "MISSION_ARTILLERY_BOMBARDMENT",
    "MISSION_AIR_SUPERIORITY",
    "MISSION_GROUND_ATTACK",
    "MISSION_INTERDICTION",
    "MISSION_STRATEGIC_BOMBARDMENT",
    "MISSION_INDUSTRIAL_BOMBARDMENT",
    "MISSION_LOGISTICAL_STRIKE",
    "MISSION_RUNWAY_CRATERING",
    "MISSION_INSTALLATION_STRIKE",
    "MISSION_NAVAL_STRIKE",
    "MISSION_PORT_STRIKE",
    "MISSION_CONVOY_AIR_RAIDING",
    "MISSION_AIR_SUPPLY",
    "MISSION_AIRBORNE_ASSAULT",
    "MISSION_NUKE",
    "MISSION_CONVOY_RAIDING",
    "MISSION_ASW",
    "MISSION_NAVAL_INTERDICTION",
    "MISSION_SHORE_BOMBARDMENT",
    "MISSION_AMPHIBIOUS_ASSAULT",
    "MISSION_SEA_TRANSPORT",
    "MISSION_NAVAL_COMBAT_PATROL",
    "MISSION_NAVAL_PORT_STRIKE",
    "MISSION_NAVAL_AIRBASE_STRIKE",
};

}  // namespace

std::unique_ptr<CVQEvent> MakeTaskEvent(const CVQID& unit, const STaskOrder& order) {
    auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_SET_TASK_, unit);
    event->SetU16(kTaskTask, static_cast<uint16_t>(order.task))
        .SetU16(kTaskLocation, static_cast<uint16_t>(order.location));
    return event;
}

// The event is addressed to the commanded unit, while order.unit travels as a separate identity
// inside the block.
std::unique_ptr<CVQEvent> MakeMissionEvent(const CVQID& unit, const SMissionOrder& order) {
    auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_SET_MISSION_, unit);
    event->SetU16(kMissionType, static_cast<uint16_t>(order.type))
        .SetU16(kMissionTarget, static_cast<uint16_t>(order.target))
        .SetU16(kMissionScope, static_cast<uint16_t>(order.scope))
        .SetI32(kMissionUnitType, order.unit.type)
        .SetI32(kMissionUnitId, order.unit.id)
        .SetF32(kMissionPercentage, order.percentage)
        .SetU8(kMissionDay, order.day ? 1 : 0)
        .SetU8(kMissionNight, order.night ? 1 : 0)
        .SetDate(kMissionStart, order.start)
        .SetDate(kMissionEnd, order.end);
    return event;
}

bool DecodeTaskEvent(const CVQEvent& event, STaskOrder& order) {
    if (event.GetData().size() < kTaskBytes) return false;
    STaskOrder read;
    read.task = FieldU16(event, kTaskTask);
    read.location = FieldU16(event, kTaskLocation);
    // The task is read as unsigned, so testing the upper bound is enough.
    if (read.task > 1 || !IsProvinceOrNone(read.location)) return false;
    order = read;
    return true;
}

bool DecodeMissionEvent(const CVQEvent& event, SMissionOrder& order) {
    if (event.GetData().size() < kMissionBytes) return false;
    SMissionOrder read;
    read.type = FieldU16(event, kMissionType);
    read.target = FieldU16(event, kMissionTarget);
    read.scope = FieldU16(event, kMissionScope);
    read.unit = CVQID(static_cast<uint16_t>(FieldI32(event, kMissionUnitType)), FieldI32(event, kMissionUnitId));
    read.percentage = FieldF32(event, kMissionPercentage);
    read.day = FieldU8(event, kMissionDay) != 0;
    read.night = FieldU8(event, kMissionNight) != 0;
    read.start = FieldDate(event, kMissionStart);
    read.end = FieldDate(event, kMissionEnd);
    // The percentage must be finite because CMission::IsUnitWorn multiplies by it: with a NaN its
    // "less than" tests would all be false and no division would ever count as worn.
    if (read.type >= kMissionTypeCount || !IsProvinceOrNone(read.target) || !std::isfinite(read.percentage))
        return false;
    order = read;
    return true;
}

const char* GetMissionTextKey(int type) {
    return type > 0 && type < kMissionTypeCount ? kMissionTextKeys[type] : nullptr;
}
