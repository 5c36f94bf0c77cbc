// The upgrade switches a country's AI preferences allow, announced to every peer: 460 for a
// division type (0..30), 461 for a brigade type (0..50), addressed to the country. 31 bytes:
// header, the type index (4 bytes at 26) and the switch (1 byte at 30, non-zero allows).
#pragma once

#include "events/servers/ServerEvents.h"

#include <cstdint>

class CVQCountry;

class CVQCanUpgradeTypeEvent : public CVQRecordEvent {
public:
    static constexpr size_t kTypeIndex = 26;
    static constexpr size_t kSwitch = 30;

    // Runs locally; not sent unless the caller says so.
    CVQCanUpgradeTypeEvent(uint16_t type, const CVQID& country, int typeIndex, bool allowed);
};

// The country's switch of the type the event names; false (nothing changed) for another event
// type or an index outside the type's table.
bool ApplyCanUpgradeTypeEvent(CVQCountry& country, const CVQEvent& event);
