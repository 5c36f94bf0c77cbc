// The country blocks of the sample scenario, written from the map tool's 1936 tables (owners,
// controllers, national provinces, capitals of OUT_FOLDER) and the hand-written parts of
// WORLD_FOLDER/countries.txt, so that the scenario and the map stay in step.
#pragma once

#include <string>

namespace maptool {

// Writes DATA_FOLDER/scenarios/data/1936_countries.txt; throws on a table it cannot read.
void WriteScenarioCountries(const std::string& worldFolder, const std::string& outFolder, const std::string& dataFolder);

}  // namespace maptool
