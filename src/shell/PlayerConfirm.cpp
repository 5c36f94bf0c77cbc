// The orders a confirmation dialog carries out when the player says yes: loading paratroopers,
// and disbanding a division or turning it into convoy escorts or transports. Every change goes
// out as events (the pools as 443/444, the division as its kill, the unit as a disband request),
// so that every machine keeps the same forces.
#include "shell/Player.h"

#include "core/Identity.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "rules/ConvoyShips.h"
#include "screens/ConfirmDialog.h"

namespace {

constexpr int kUnitWindow = 5;
constexpr int kMapWindow = 0;

}  // namespace

void CVQPlayer::ApplyConfirmedUnitCommand(int kind) {
    if (kind == kConfirmLoadParatroopers) {
        CVQUnit* carrier = m_selection->IsEmpty() ? nullptr : RequestLoadParatroopers(m_selection->GetHead());
        m_selection->Clear();
        if (carrier) SelectUnit(carrier);
        ShowSelectionWindow();
        return;
    }
    if (kind != kConfirmDisband && kind != kConfirmEscorts && kind != kConfirmTransports) return;
    // The division may have gone since the question was asked, or not be this country's to give.
    auto* division = dynamic_cast<CDivision*>(LookupDynamicObject(m_pendingDivision));
    if (!division || division->GetOwner() != this) return;
    CVQUnit* unit = division->m_unit;
    bool lastDivision = false;
    if (unit) {
        if (m_selection->IsEmpty()) SelectUnit(unit);
        ShowWindow(kUnitWindow);
        lastDivision = unit->m_divisions.size() == 1;
    }
    if (kind != kConfirmDisband) {
        const int type = kind == kConfirmEscorts ? kConvoyEscortsEvent : kConvoyTransportsEvent;
        CVQEvent::PostBroadcast(std::make_unique<CVQIntEvent>(type, GetID(), ConvoyShipsPerDivision(type)));
    }
    DisbandDivisionRefund(division, nullptr, true);
    if (lastDivision) {
        PostDisbandUnit(unit);
        ShowWindow(kMapWindow);
    }
}
