// The convoy's route arrow: made with the convoy, taken off the map when the map stops showing
// convoy routes.
#include "military/Convoy.h"

#include "engine/draw/Arrow.h"
#include "engine/draw/DisplayList.h"
#include "world/Province.h"

namespace {
constexpr int kRouteDepth = 350;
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
    const bool shown = m_routeArrow && m_routeArrow->GetLegCount() > 0;
    HideRoute();
    if (!m_routeArrow) return;
    for (int id : m_path)
        if (const CProvince* province = GetProvince(id))
            m_routeArrow->AddPoint(province->unitPosition.x, province->unitPosition.y);
    m_routeArrow->Build();
    if (!shown && g_displayList) {
        g_displayList->Add(m_routeArrow.get(), kRouteDepth, 0);
        m_routeArrow->SetRegistered(true);
    }
}
