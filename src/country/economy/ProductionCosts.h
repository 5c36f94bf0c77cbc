// The cost tables of "db\building_costs.txt" and "db\convoy_costs.txt" as production reads them,
// and the modifier kinds the economy sums.
#pragma once

#include <cstdint>

constexpr int kProductionBuildingTypes = 37;

// Build days per building type and per convoy ship kind (0 transports, 1 escorts); manpower per
// building level. Filled when a scenario loads; tests set them.
extern int16_t g_buildingBuildTime[kProductionBuildingTypes];
extern float g_buildingCost[kProductionBuildingTypes];
extern float g_buildingManpower[kProductionBuildingTypes];
extern int16_t g_convoyBuildTime[2];
// Daily cost and ships per finished piece of each convoy ship kind.
extern float g_convoyCost[2];
extern float g_convoySize[2];
// The level one production run adds per building type, and where the type may be built.
extern float g_buildingSize[kProductionBuildingTypes];
extern bool g_buildingOnlyInProvinces[kProductionBuildingTypes];
extern bool g_buildingInAlliedProvinces[kProductionBuildingTypes];

// Modifier kinds by their position in the modifier database.
enum EEconomyModifierKind : int {
    kModDissent = 0,
    kModTc = 1,
    kModForeignIc = 8,
    kModForeignMp = 9,
    kModMpGrowth = 10,
    kModColonialMp = 26,
    kModRetoolingTime = 29,
    kModRetoolingCost = 30,
    kModGearingSpeed = 31,
    kModGearingMax = 32,
    kModMilitarySalaries = 33,
    kModProductionCategory = 35,
    kModDivisionType = 37,
    kModDivisionExtra = 38,
    kModResource = 39,
    kModProvinceProject = 40,
};

// The economy constant k of "db\misc.txt"; 0 while no rules database exists.
float MiscEconomy(int k);
// The modifier sum of the kind for the country (sub-value -1 for kinds without one).
float SumCountryModifiers(int countryId, int kind, int subValue = -1);
// How many sums SumCountryModifiers has made; the economy benchmark reports it.
extern uint64_t g_countryModifierSums;

// The whole days of a serial run of n units of one-unit time m for the given gearing floor and
// step; every unit after the first takes max(floor, 1 - i x step) x m unless flat is set.
// At least 1, rounded to the nearest whole number (halves to even).
int SerialRunDays(float m, int n, float floor, float step, bool flat);
// What the country's GetDivisionBuildTime answers for runs of 1 to count divisions of the type
// and model, into days[1..count]: one pass, as each run's sum is the shorter run's plus a term.
void DivisionBuildTimes(const class CVQCountry& country, int type, int model, int count, int* days);
