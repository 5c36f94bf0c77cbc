#include "persistence/ScenarioInformation.h"

CVQScenarioInformation* g_scenarioInformation = nullptr;

uint8_t GetScenarioInformationFlag() {
    return g_scenarioInformation ? g_scenarioInformation->m_tutorial : 0;
}

uint8_t GetScenarioSavedFlag() {
    return g_scenarioInformation ? g_scenarioInformation->m_saved : 0;
}
