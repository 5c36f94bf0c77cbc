// The production screen as the country sees it: a budget change sets its sliders again.
#pragma once

class CProductionWindow {
public:
    // Sets the production screen's budget sliders from the local player's country.
    static void SyncSliders();
};
