/*
 * Packs one upgrade permission of a country into an event, and unpacks it again to set the
 * matching entry of the country's division or brigade table.
 */
#include "events/CanUpgradeTypeEvent.h"

#include "country/Country.h"
#include "events/EventCatalogue.h"

CVQCanUpgradeTypeEvent::CVQCanUpgradeTypeEvent(uint16_t type, const CVQID& country, int typeIndex, bool allowed)
    : CVQRecordEvent(type, country) {
    SetI32(kTypeIndex, typeIndex);
    SetU8(kSwitch, allowed ? 1 : 0);
    SetRunLocally(true);
    SetSend(false);
}

bool ApplyCanUpgradeTypeEvent(CVQCountry& country, const CVQEvent& event) {
    const int index = FieldI32(event, CVQCanUpgradeTypeEvent::kTypeIndex);
    const bool allowed = FieldU8(event, CVQCanUpgradeTypeEvent::kSwitch) != 0;
    // The index comes from a peer: only a type of the table changes anything.
    switch (event.GetType()) {
        case _CVQEVT_CAN_UPGRADE_UNIT_TYPE_:
            // Each table has its own length: by the ranges given in the header, index 40 is
            // refused here but accepted for a brigade type.
            if (index < 0 || index >= kCountryDivisionTypes) return false;
            country.canUpgradeDivisionType[index] = allowed;
            return true;
        case _CVQEVT_CAN_UPGRADE_BRIGADE_TYPE_:
            if (index < 0 || index >= kCountryBrigadeTypes) return false;
            country.canUpgradeBrigadeType[index] = allowed;
            return true;
        default:
            return false;
    }
}
