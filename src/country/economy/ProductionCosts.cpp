/*
 * Prices a country's production: build days, daily cost, manpower and best model for divisions,
 * brigades, buildings and convoys. A base figure comes from a rules record or one of the tables
 * below; for divisions and brigades the country's own template of that type is added, then
 * modifiers and policy multiply the result. Build times then pass through RunDays into
 * SerialRunDays, which turns the time of one piece into the days of a serial run. The tables and
 * the rules must be loaded first, as lookups without them fall back to one day or no cost.
 */
#include "country/economy/ProductionCosts.h"

#include "country/Country.h"
#include "country/economy/Development.h"
#include "country/politics/DomesticPolicy.h"
#include "military/DivisionTemplate.h"
#include "rules/Global.h"
#include "rules/Modifiers.h"
#include "world/Building.h"

#include <algorithm>
#include <cmath>

// Until it is filled a zero time gives a zero sum, which SerialRunDays raises to one day.
int16_t g_buildingBuildTime[kProductionBuildingTypes] = {};
float g_buildingCost[kProductionBuildingTypes] = {};
float g_buildingManpower[kProductionBuildingTypes] = {};
int16_t g_convoyBuildTime[2] = {};
float g_convoyCost[2] = {};
float g_convoySize[2] = {};
float g_buildingSize[kProductionBuildingTypes] = {};
bool g_buildingOnlyInProvinces[kProductionBuildingTypes] = {};
bool g_buildingInAlliedProvinces[kProductionBuildingTypes] = {};

// An index outside 0 to 115 also gives 0. With 0 for the gearing constants the limit is 0 and the
// floor 1, so a run gets no gearing at all.
float MiscEconomy(int k) {
    return g_global && k >= 0 && k < 116 ? g_global->miscEconomy[k] : 0.0f;
}

uint64_t g_countryModifierSums = 0;

// The counter goes up before the kind is checked, so a call with an unknown kind is counted too.
float SumCountryModifiers(int countryId, int kind, int subValue) {
    ++g_countryModifierSums;
    if (kind < 0 || kind >= kModifierKindCount) return 0.0f;
    return SumModifiers(countryId, g_modifiers.lists[kind], subValue);
}

// With m 8, floor 0.75 and step 0.125, four units take 8 + 7 + 6 + 6 = 27 days: the fourth would
// fall to 0.625 and is held at the floor. A sum of 2.5 rounds to 2. A run of zero or fewer units
// still counts the first one.
int SerialRunDays(float m, int n, float floor, float step, bool flat) {
    double sum = m;
    for (int i = 1; i < n; ++i) sum += flat ? m : std::max(floor, 1.0f - static_cast<float>(i) * step) * m;
    return static_cast<int>(std::nearbyint(std::max(1.0, sum)));
}

namespace {

// A type outside the table and an empty slot both give null, which the callers take as nothing to
// add.
const CDivisionTemplate* Template(const std::unique_ptr<CDivisionTemplate>* table, int count, int type) {
    return type >= 0 && type < count ? table[type].get() : nullptr;
}

}  // namespace

// Each step above 4 on either slider takes 4 percent off: free_market 7 and defense_lobby 6 give 1
// - 0.12 - 0.08 = 0.80. Values of 4 and below change nothing, and a missing policy counts as 4.
float CVQCountry::GetPolicyCostFactor() const {
    const int f = policy ? policy->free_market : 4;
    const int d = policy ? policy->defense_lobby : 4;
    float s = 1.0f;
    if (f >= 5) s = 1.0f - 4.0f * static_cast<float>(f - 4) / 100.0f;
    if (d >= 5) s -= 4.0f * static_cast<float>(d - 4) / 100.0f;
    return s;
}

// There is no neutral position: 5 gives x = 1 and 0.98, while 4 gives x = -1 and 1.02. A country
// without a policy therefore gets 1.02, not 1.
float CVQCountry::GetProfessionalArmyFactor() const {
    int x = (policy ? policy->professional_army : 4) - 5;
    if (x >= 0) x += 1;
    return 1.0f - 2.0f * static_cast<float>(x) / 100.0f;
}

// The largest part of the one-unit time that a later unit can save. RunDays turns it into the
// floor, so a limit of 0.25 means no unit takes less than 0.75 of the first one's time.
float CVQCountry::GetGearingLimit() const {
    return GetProfessionalArmyFactor() * MiscEconomy(5) * gearing_limit *
           (1.0f + SumCountryModifiers(GetIndex(), kModGearingMax));
}

// The extra part saved by each further unit of a run, until the gearing limit stops it.
float CVQCountry::GetGearingIncrement() const {
    return gearing_efficiency * MiscEconomy(6) * (1.0f + SumCountryModifiers(GetIndex(), kModGearingSpeed));
}

int CVQCountry::RunDays(float m, int n, bool flat) const {
    return SerialRunDays(m, n, 1.0f - GetGearingLimit(), GetGearingIncrement(), flat);
}

// The modifier factor is held at 0.01 or more, so a modifier sum of -1 or lower cannot make the
// time zero or negative before gearing is applied.
int CVQCountry::GetDivisionBuildTime(int type, int model, int n) const {
    const CDivisionTemplate* record = g_global ? g_global->GetDivisionModel(type, model) : nullptr;
    // A type without models cannot be built in any time worth counting: one day, no cost.
    if (!record) return 1;
    const CDivisionTemplate* own = Template(divisionTemplates, kCountryDivisionTypes, type);
    const int days = record->buildTime + (own ? own->buildTime : 0);
    const float m = std::max(0.01f, 1.0f + SumCountryModifiers(GetIndex(), kModDivisionType, type)) *
                    static_cast<float>(days) * GetPolicyCostFactor();
    return RunDays(m, n, false);
}

// The array needs count + 1 entries, as days[0] is left untouched. Modifiers, policy and gearing
// are read once for the whole table instead of once per length.
void DivisionBuildTimes(const CVQCountry& country, int type, int model, int count, int* days) {
    const CDivisionTemplate* record = g_global ? g_global->GetDivisionModel(type, model) : nullptr;
    if (!record) {
        // The same answer GetDivisionBuildTime gives for a type without a model.
        for (int n = 1; n <= count; ++n) days[n] = 1;
        return;
    }
    const CDivisionTemplate* own = Template(country.divisionTemplates, kCountryDivisionTypes, type);
    const int base = record->buildTime + (own ? own->buildTime : 0);
    const float m = std::max(0.01f, 1.0f + SumCountryModifiers(country.GetIndex(), kModDivisionType, type)) *
                    static_cast<float>(base) * country.GetPolicyCostFactor();
    // The same additions in the same order as SerialRunDays makes them for each length.
    const float floor = 1.0f - country.GetGearingLimit(), step = country.GetGearingIncrement();
    // The sum stays a double, as in SerialRunDays; adding in float could round a long run to
    // another day.
    double sum = m;
    for (int n = 1; n <= count; ++n) {
        if (n > 1) sum += std::max(floor, 1.0f - static_cast<float>(n - 1) * step) * m;
        days[n] = static_cast<int>(std::nearbyint(std::max(1.0, sum)));
    }
}

// There is no 0.01 floor on the modifiers here: a sum that cancels the time is caught by the
// one-day minimum of SerialRunDays.
int CVQCountry::GetBrigadeBuildTime(int type, int model, int n) const {
    const CDivisionTemplate* record = GetBrigadeModelRecord(type, model);
    if (!record) return 1;
    const CDivisionTemplate* own = Template(brigadeTemplates, kCountryBrigadeTypes, type);
    const int days = record->buildTime + (own ? own->buildTime : 0);
    const float m = (1.0f + SumCountryModifiers(GetIndex(), kModDivisionExtra, type)) *
                    static_cast<float>(days) * GetPolicyCostFactor();
    return RunDays(m, n, false);
}

int CVQCountry::GetBuildingBuildTime(int type, int n) const {
    if (type < 0 || type >= kProductionBuildingTypes) return 1;
    const float m = (1.0f + SumCountryModifiers(GetIndex(), kModProvinceProject, type)) *
                    GetPolicyCostFactor() *
                    (static_cast<float>(g_buildingBuildTime[type]) * building_eff_mod[type]);
    // Industry is built flat, without gearing: three pieces of 10 days take 30.
    return RunDays(m, n, type == kBuildingTypeIndustry);
}

int CVQCountry::GetConvoyBuildTime(int kind, int n) const {
    if (kind < 0 || kind > 1) return 1;
    const float m =
        GetPolicyCostFactor() * (static_cast<float>(g_convoyBuildTime[kind]) * convoy_prod_mod[kind]);
    return RunDays(m, n, false);
}

float CVQCountry::GetDivisionDailyCost(int type, int model) const {
    const CDivisionTemplate* record = g_global ? g_global->GetDivisionModel(type, model) : nullptr;
    if (!record) return 0.0f;
    const CDivisionTemplate* own = Template(divisionTemplates, kCountryDivisionTypes, type);
    const float t = std::max(0.01f, 1.0f + SumCountryModifiers(GetIndex(), kModDivisionType, type)) *
                    (record->cost + (own ? own->cost : 0.0f));
    return std::max(0.0f, GetPolicyCostFactor() * t);
}

// Modifiers below -1 make t negative here, and the final max turns that into no cost.
float CVQCountry::GetBrigadeDailyCost(int type, int model) const {
    const CDivisionTemplate* record = GetBrigadeModelRecord(type, model);
    if (!record) return 0.0f;
    const CDivisionTemplate* own = Template(brigadeTemplates, kCountryBrigadeTypes, type);
    const float t = (1.0f + SumCountryModifiers(GetIndex(), kModDivisionExtra, type)) *
                    (record->cost + (own ? own->cost : 0.0f));
    return std::max(0.0f, GetPolicyCostFactor() * t);
}

float CVQCountry::GetDivisionOrderDailyCost(int type, int model, const std::array<SBrigadeChoice, 5>& brigades) const {
    const CDivisionTemplate* record = g_global ? g_global->GetDivisionModel(type, model) : nullptr;
    if (!record) return 0.0f;
    const CDivisionTemplate* own = Template(divisionTemplates, kCountryDivisionTypes, type);
    float t = std::max(0.01f, 1.0f + SumCountryModifiers(GetIndex(), kModDivisionType, type)) *
              (record->cost + (own ? own->cost : 0.0f));
    const int index = GetIndex();
    // Brigades add to the cost when the country's human flag is 1 or 2; for other countries the
    // order costs the same with or without them. The range check keeps a bad index out of the flag
    // table.
    const bool human = index >= 0 && index < kCountryCount &&
                       (g_humanPlayerFlags[index] == 1 || g_humanPlayerFlags[index] == 2);
    if (human) {
        // The brigade's whole cost spread over the division's build days.
        const float divisionDays = static_cast<float>(GetDivisionBuildTime(type, model, 1));
        for (const SBrigadeChoice& brigade : brigades) {
            if (brigade.type == 0) continue;
            // A brigade of 2 a day for 30 days beside a division of 60 days adds 2 x 30 / 60 = 1
            // to t. The division's time is at least 1, so the divisor cannot be zero.
            t += GetBrigadeDailyCost(brigade.type, brigade.model) *
                 static_cast<float>(GetBrigadeBuildTime(brigade.type, brigade.model, 1)) / divisionDays;
        }
    }
    return std::max(0.0f, GetPolicyCostFactor() * t);
}

// The order of the slots matters: OnDeployToPool gives land and air divisions the brigade in slot
// 0 alone.
std::array<CVQCountry::SBrigadeChoice, 5> CVQCountry::BrigadeSlotsOf(const CDivisionDevelopment& order) {
    return {{{order.extra, order.brigade_model},
             {order.extra1, order.brigade_model1},
             {order.extra2, order.brigade_model2},
             {order.extra3, order.brigade_model3},
             {order.extra4, order.brigade_model4}}};
}

float CVQCountry::GetDivisionItemDailyCost(const CDivisionDevelopment& order) const {
    return GetDivisionOrderDailyCost(order.type, order.model, BrigadeSlotsOf(order));
}

// The minimum of 0.1 covers the division itself, and the brigade's manpower comes on top of it.
// Missing records add nothing, and brigade type 0 means no brigade.
float CVQCountry::GetDivisionManpower(int type, int model, int brigadeType, int brigadeModel) const {
    const CDivisionTemplate* record = g_global ? g_global->GetDivisionModel(type, model) : nullptr;
    const CDivisionTemplate* own = Template(divisionTemplates, kCountryDivisionTypes, type);
    float result = std::max(0.1f, (record ? record->manpower : 0.0f) + (own ? own->manpower : 0.0f));
    if (brigadeType != 0) {
        const CDivisionTemplate* brigade = GetBrigadeModelRecord(brigadeType, brigadeModel);
        const CDivisionTemplate* ownBrigade = Template(brigadeTemplates, kCountryBrigadeTypes, brigadeType);
        result += (brigade ? brigade->manpower : 0.0f) + (ownBrigade ? ownBrigade->manpower : 0.0f);
    }
    return result;
}

// The highest model number that is not marked obsolete, or -1 if none is left. The list need not
// be sorted. Slots hold the division types first and the brigade types after them, so brigade
// callers must add kCountryDivisionTypes.
int CVQCountry::BestModelOf(int slot) const {
    int best = -1;
    const auto& obsolete = obsolete_models[slot];
    for (short model : models[slot])
        if (model > best && std::find(obsolete.begin(), obsolete.end(), model) == obsolete.end())
            best = model;
    return best;
}

int CVQCountry::GetBestDivisionModel(int type) const {
    return type >= 0 && type < kCountryDivisionTypes ? BestModelOf(type) : -1;
}

int CVQCountry::GetBestBrigadeModel(int type) const {
    return type >= 0 && type < kCountryBrigadeTypes ? BestModelOf(kCountryDivisionTypes + type) : -1;
}

// Model -1 asks for the country's best brigade model of the type.
const CDivisionTemplate* CVQCountry::GetBrigadeModelRecord(int type, int model) const {
    if (!g_global) return nullptr;
    if (model == -1) model = GetBestBrigadeModel(type);
    return g_global->GetBrigadeModel(type, model);
}

// Items are read without a null check, so the queue must hold no empty entries. DistributeIC
// divides this sum by the country's IC to get the production share.
float CVQCountry::SumProductionItemCost() const {
    float sum = 0.0f;
    for (const auto& item : developments) sum += item->GetDailyCost();
    return sum;
}
