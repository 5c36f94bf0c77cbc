#include "persistence/ScenarioInformation.h"

uint8_t GetScenarioInformationFlag() { return 0; }
