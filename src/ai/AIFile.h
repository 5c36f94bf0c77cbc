// The choice of a country's AI preference file in the "ai" folder (CVQCountry::ChooseAIFile and
// ReadAIFile are the country's; these are the parts they share with tests and tools).
#pragma once

#include <string>

// "default.ai" for the major countries, "minor_default.ai" for every other.
const char* DefaultAIFileFor(int countryId);
// "<TAG>_<year>.ai" for the year or one of the nine before it, else "<TAG>.ai", when it exists
// where the probes look (under the mod folder when one is set); empty when none does.
std::string FindSpecificAIFile(const char* tag, int year);
