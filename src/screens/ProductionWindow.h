// CProductionWindow, the local player's production screen: here only what the country calls on
// it - setting the six budget sliders from the country's shares. The screen itself (its slider
// widgets, lists and input) is made with the player's screens.
#pragma once

class CVQCountry;

class CProductionWindow {
public:
    static constexpr int kSliders = 6;
    static constexpr int kSliderRange = 1000;

    // Each slider (consumer goods, production, supplies, reinforcement, upgrades, repairs) at
    // the country's share x 1000, held to the slider's range.
    void SyncSliders(const CVQCountry& country);

    int m_sliders[kSliders] = {};
};

// The local player's production screen; null while none exists.
extern CProductionWindow* g_productionWindow;
