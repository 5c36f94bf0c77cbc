// The convoy's route arrow: made with the convoy, taken off the map when the map stops showing
// convoy routes.
#include "military/Convoy.h"

#include "engine/draw/Arrow.h"
#include "engine/draw/DisplayList.h"
#include "shell/Settings.h"
#include "world/Province.h"

namespace {
constexpr int kRouteDepth = 350;

// Where the route passes a province: a port at its port, a sea where the map shows units there
// (the counter point with counters on, else the unit point), any other land at its unit point.
CPoint RoutePoint(const CProvince& province) {
    if (province.IsSea()) {
        const bool counters = g_settings && g_settings->GetRecordInt(kSettingsCounters) != 0;
        return counters ? province.centrePosition : province.unitPosition;
    }
    return province.HasPort() ? province.portPosition : province.unitPosition;
}
}  // namespace

CConvoy::CConvoy(int owner) : m_owner(owner), m_routeArrow(std::make_unique<CVQArrow2>()) {
    m_routeArrow->SetConvoy(this);
}

void CConvoy::HideRoute() {
    if (!m_routeArrow) return;
    if (g_displayList) g_displayList->RemoveDrawable(m_routeArrow.get());
    m_routeArrow->SetRegistered(false);
    m_routeArrow->Clear();
}

void CConvoy::ShowRoute() {
    if (!m_routeArrow) return;
    // Only the points are replaced: a route already on the map keeps its place in the display
    // list, any other is put there once.
    m_routeArrow->Clear();
    for (int id : m_path)
        if (const CProvince* province = GetProvince(id)) {
            const CPoint point = RoutePoint(*province);
            m_routeArrow->AddPoint(point.x, point.y);
        }
    m_routeArrow->Build();
    if (!m_routeArrow->IsRegistered() && g_displayList) {
        g_displayList->Add(m_routeArrow.get(), kRouteDepth, 0);
        m_routeArrow->SetRegistered(true);
    }
}
