#include "screens/ProductionWindow.h"

#include "country/Country.h"

#include <algorithm>
#include <cmath>

CProductionWindow* g_productionWindow = nullptr;

void CProductionWindow::SyncSliders(const CVQCountry& country) {
    const float shares[kSliders] = {country.consumer,      country.production, country.supply,
                                    country.reinforcement, country.upgrading,  country.repairShare};
    for (int i = 0; i < kSliders; ++i) {
        const float position = shares[i] * static_cast<float>(kSliderRange);
        // A share from a peer or a saved game may be anything; the knob stays on its track.
        m_sliders[i] = std::isfinite(position)
                           ? static_cast<int>(std::clamp(position, 0.0f, static_cast<float>(kSliderRange)))
                           : 0;
    }
}
