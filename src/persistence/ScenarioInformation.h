// CVQScenarioInformation, the header of the scenario or saved game being played
// (g_scenarioInformation, null while none is loaded). Windows read its tutorial flag.
#pragma once

#include <cstdint>

class CVQScenarioInformation {
public:
    CVQScenarioInformation() = default;

    uint8_t m_tutorial = 0;  // the keyword "tutorial": a tutorial scenario
    uint8_t m_saved = 0;     // the keyword "saved": a saved game, not a scenario
};

extern CVQScenarioInformation* g_scenarioInformation;

// The tutorial flag of the loaded scenario; 0 while none is loaded.
uint8_t GetScenarioInformationFlag();
// The saved-game flag of the loaded scenario; 0 while none is loaded.
uint8_t GetScenarioSavedFlag();
