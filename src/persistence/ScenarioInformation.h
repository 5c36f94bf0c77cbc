// The scenario header's facts that the main loop reads: whether the scenario is a tutorial.
// Scenarios and saved games complete the scenario information.
#pragma once

#include <cstdint>

// 1 for a tutorial scenario; its end returns to the front end's tutorial page.
uint8_t GetScenarioInformationFlag();
