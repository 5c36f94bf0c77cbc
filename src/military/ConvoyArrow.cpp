// The convoy's route arrow: made with the convoy, taken off the map when the map stops showing
// convoy routes.
#include "military/Unit.h"

#include "engine/draw/Arrow.h"
#include "engine/draw/DisplayList.h"

CConvoy::CConvoy() : m_routeArrow(std::make_unique<CVQArrow2>()) {
    m_routeArrow->SetConvoy(this);
}

CConvoy::~CConvoy() {
    HideRoute();
}

void CConvoy::HideRoute() {
    if (!m_routeArrow) return;
    if (g_displayList) g_displayList->RemoveDrawable(m_routeArrow.get());
    m_routeArrow->SetRegistered(false);
    m_routeArrow->Clear();
}
