// The levels of a country's power, synthetic oil and synthetic rares plants, each times its
// province's effectivity, summed over the provinces it owns. The trader asks them of every partner
// every day, so each country's sums are kept until a building level, an effectivity or a holding
// changes anywhere (world/OutputEpoch.h and the holdings count); a kept sum is the walk's own.
#pragma once

class CVQCountry;

struct SPlantSums {
    float nuclearPower = 0.0f;
    float syntheticOil = 0.0f;
    float syntheticRares = 0.0f;
};

SPlantSums GetPlantSums(const CVQCountry& country);
// Drops every kept sum: the next question walks again.
void ForgetPlantSums();
