// The daily economy of a country: stocks and balances, industrial and transport capacity,
// province production, manpower, money and dissent.
#include "country/economy/Economy.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/Utilities.h"
#include "country/ComputerRun.h"
#include "country/Country.h"
#include "country/economy/Development.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/DomesticPolicy.h"
#include "country/economy/ProductionCosts.h"
#include "rules/Difficulty.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <string>

// When off, industry yields no supplies or money, dissent stays unchanged and off-map IC is left
// out. Province stocks are still gathered, the free resource amounts are still added and offshore
// industry still runs.
bool g_ruleProduction = true;

namespace {

constexpr float kMaxProvinceStock = 9999.0f;
constexpr float kMaxManpower = 99000.0f;
// Money changes below this are dropped rather than booked. The tests are written as amount >=
// limit, so a NaN fails them too and cannot spoil the treasury.
constexpr float kIgnoredMoney = -100000.0f;
constexpr size_t kIncomeHistoryDays = 30;
constexpr float kPuppetKeeps = 1000.0f;

// The country factors that events and files set are never below 0.01 where they are used
// (a NaN counts as 0.01 too).
float Hundredth(float factor) {
    // The argument order matters: std::max returns its first argument when the comparison is
    // false, so a NaN factor gives 0.01. With the arguments swapped the NaN would pass through.
    return std::max(0.01f, factor);
}

// Whether the province lies in the area (of the area graph) of the country's effective capital.
bool InCapitalArea(const CVQCountry& country, const CProvince& p) {
    const CVQOwnerArea* home = country.GetCapitalArea();
    return home && p.GetArea() == home;
}

// Connected to the capital: in its area, or supplied from a province of that area.
bool IsConnectedToCapital(const CVQCountry& country, const CProvince& p) {
    if (InCapitalArea(country, p)) return true;
    // The result is used as the id of the supplying province, despite the method's name. Zero or a
    // negative value means there is none, and the province then counts as cut off.
    const int source = p.GetSupplyDistance(&country);
    const CProvince* from = source > 0 ? GetProvince(source) : nullptr;
    return from && InCapitalArea(country, *from);
}

float Level(const CProvince& province, int type) {
    return province.GetBuilding(type).currentSize;
}

float ClampStock(float value) {
    return std::clamp(value, 0.0f, kMaxProvinceStock);
}

// The province's four resource stocks by resource index (oil, energy, metal, rare materials).
float* ProvinceStock(CProvince& province, int resource) {
    // An index other than the first three falls through to rare materials, so callers have to pass
    // one of these four resources and not money or supplies.
    switch (resource) {
        case kResourceOil:
            return &province.oilStock;
        case kResourceEnergy:
            return &province.energyStock;
        case kResourceMetal:
            return &province.metalStock;
        default:
            return &province.rareMaterialsStock;
    }
}

float ProvinceOutput(const CProvince& province, int resource) {
    switch (resource) {
        case kResourceOil:
            return province.oil;
        case kResourceEnergy:
            return province.energy;
        case kResourceMetal:
            return province.metal;
        default:
            return province.rareMaterials;
    }
}

}  // namespace

// ---- Stocks and balances

float CVQCountry::GetStockpile(int resource) const {
    return GetStock(resource);
}

// Money may go below zero, the other stocks stop there: taking 50 from a stock of 30 leaves 0,
// while money ends at -20. A resource without a stock is ignored.
void CVQCountry::AddToStockpile(float amount, int resource) {
    float* stock = StockOf(resource);
    if (!stock) return;
    if (resource == kResourceMoney) {
        if (amount >= kIgnoredMoney) *stock += amount;
        return;
    }
    *stock = std::max(0.0f, *stock + amount);
}

// Applies only the lower bound; the upper one, kMaxManpower, is enforced in
// UpdateProvinceProduction.
void CVQCountry::AddManpower(float amount) {
    manpower = std::max(0.0f, manpower + amount);
}

// Free and building amounts can have either sign. Their positive part counts here and their
// negative part in GetResourceExpense, so a building total of -3 shows as income 0 and expense 3
// and is not counted twice.
float CVQCountry::GetResourceIncome(int r) const {
    if (r < 0 || r >= kResourceCount) return 0.0f;
    const float freeAmount = free.GetAmount(r);
    const float building = GetBuildingResourceTotal(r);
    return resProduction[r] + resConvoyIn[r] + resPuppet[r] + resTradeIn[r] + resOffshore[r] +
           std::max(0.0f, freeAmount) + std::max(0.0f, building);
}

float CVQCountry::GetUsage(int r) const {
    switch (r) {
        case kResourceOil:
            return oilUsage + alliedOilUsage;
        case kResourceEnergy:
            return energyUsage;
        case kResourceMetal:
            return metalUsage;
        case kResourceRareMaterials:
            return rareUsage;
        case kResourceMoney:
            return GetMoneyExpenses();
        case kResourceSupplies:
            return supplyUsage + alliedSupplyUsage;
        default:
            return 0.0f;
    }
}

// The minus signs turn negative bookings into positive expenses. DeliverToMaster books a delivery
// of 200 as -200 in resMaster, which adds 200 here.
float CVQCountry::GetResourceExpense(int r) const {
    if (r < 0 || r >= kResourceCount) return 0.0f;
    const float freeAmount = free.GetAmount(r);
    const float building = GetBuildingResourceTotal(r);
    return resTradeOut[r] - resMaster[r] + resConvoyOut[r] - std::min(0.0f, building) -
           std::min(0.0f, freeAmount) + GetUsage(r);
}

// Matches GetResourceExpense for oil except for the last term: extraOilUsage stands in place of
// the usage that GetUsage reports. UpdateDailyEconomy uses it to see how much oil the synthetic
// plants may take.
float CVQCountry::GetOilExpense() const {
    const int r = kResourceOil;
    return resTradeOut[r] - resMaster[r] + resConvoyOut[r] - std::min(0.0f, GetBuildingResourceTotal(r)) -
           std::min(0.0f, free.GetAmount(r)) + extraOilUsage;
}

// Walks the owned provinces, unlike the IC sum, which walks the controlled ones. Each level is
// weighted by the province's effectivity, so level 4 at 0.5 counts as 2.
float CVQCountry::SumBuildingLevel(int type) const {
    float sum = 0.0f;
    for (int id : ownedprovinces)
        if (const CProvince* province = GetProvince(id)) {
            const float level = Level(*province, type);
            if (level > 0.0f) sum += level * province->effectivity;
        }
    return sum;
}

float CVQCountry::GetTcModifierFactor() const {
    return std::max(0.01f, 1.0f + SumCountryModifiers(GetIndex(), kModTc));
}

// The floor matters to GetDailyDissentChange, which divides by this factor when dissent falls.
float CVQCountry::GetDissentModifierFactor() const {
    return std::max(0.01f, 1.0f + SumCountryModifiers(GetIndex(), kModDissent));
}

// Positions below 5 add 5% per step: 1 gives 1.20, 4 gives 1.05, and 5 or more gives 1. A country
// without a policy is treated as standing at 4.
float CVQCountry::GetFreeMarketIcFactor() const {
    const int f = policy ? policy->free_market : 4;
    return f < 5 ? 1.0f + static_cast<float>(5 - f) * 0.05f : 1.0f;
}

// ---- Money

float CVQCountry::GetPolicyMoneyFactor() const {
    const int f = policy ? policy->free_market : 4;
    const int d = policy ? policy->defense_lobby : 4;
    return (1.0f + static_cast<float>(PolicySliderStep(f)) * 4.0f / 100.0f) +
           (d < 5 ? static_cast<float>(5 - d) * 0.1f : 0.0f);
}

float CVQCountry::GetMoneyPerIc() const {
    const float r = std::max(0.01f, 1.0f + SumCountryModifiers(GetIndex(), kModResource, kResourceMoney));
    return MiscEconomy(3) * r * GetPolicyMoneyFactor();
}

float CVQCountry::GetMoneyFromManpower() const {
    return GetMoneyPerIc() * MiscEconomy(83) * manpower;
}

// The share scales only the industrial part; the money from manpower comes in full. At 0.5 money
// per IC, 100 IC and a share of 0.2, industry brings 10.
float CVQCountry::GetMoneyIncome(float share) const {
    return GetMoneyPerIc() * static_cast<float>(ic) * share + GetMoneyFromManpower();
}

// ---- Dissent

float CVQCountry::GetDailyDissentChange(float consumerRatio) const {
    if (!g_ruleProduction) return 0.0f;
    // A ratio of 0.5 is the turning point. Below it dissent rises in proportion to the gap; from
    // it upward dissent falls, with the surplus first passed through SolveTriangular. The factors
    // multiply the rise but divide the fall, so a country prone to dissent also sheds it more
    // slowly.
    const float a = consumerRatio - 0.5f;
    const int freedom = policy ? policy->freedom : 4;
    const int d = policy ? policy->defense_lobby : 4;
    const float k = 1.0f + static_cast<float>(PolicySliderStep(freedom)) * 2.0f / 100.0f -
                    static_cast<float>(PolicySliderStep(d)) * 2.0f / 100.0f;
    const float e = MiscEconomy(4);
    const float factor = GetDissentModifierFactor();
    if (a < 0.0f) return -factor * k * e * a;
    return -SolveTriangular(a, 0.01f) * e / (factor * k);
}

// ---- Industrial capacity

void CVQCountry::UpdateDailyEconomy() {
    for (auto& row : resBuilding) std::fill(std::begin(row), std::end(row), 0.0f);
    std::fill(std::begin(industryNeed), std::end(industryNeed), 0.0f);
    ic = 0;
    icMinister = icRevoltRisk = icPolicy = icResource = icTech = icDifficulty = icOccupied = icInfra =
        icConcentration = icTotalBase = icEfficiency = 0.0f;

    float base = g_ruleProduction ? free.ic : 0.0f;
    for (int id : controlledprovinces) {
        const CProvince* province = GetProvince(id);
        if (!province) continue;
        const float level = Level(*province, kBuildingTypeIndustry);
        const float infrastructure = Level(*province, kBuildingTypeInfrastructure);
        const float resistance = static_cast<float>(province->effectiveResistance);
        const float o = province->GetOwnershipEfficiency();
        const float cap = province->GetEffectiveIndustry();
        // The effectivity counts only up to the province's cap. Level 10 with a cap of 0.8 and an
        // effectivity of 0.6 adds 6 IC to the base and -2 to icEfficiency. The other parts
        // gathered in this loop explain the figure in GetIcTooltip and do not enter the base.
        const float e = province->effectivity > cap ? cap : province->effectivity;
        const float a = level * e;
        icTotalBase += level;
        icEfficiency += a - cap * level;
        // The loss from ownership is booked as a negative number: level 10 at an ownership
        // efficiency of 0.7 gives -3.
        icOccupied -= level - o * level;
        // Infrastructure is measured against 1, so exactly 1 adds nothing and less than 1 turns
        // the part negative.
        icInfra += o * level * (infrastructure - 1.0f) * MiscEconomy(82);
        // The level enters twice, so this part grows with the square of the industry in one
        // province.
        icConcentration +=
            level * MiscEconomy(91) * ((infrastructure - 1.0f) * MiscEconomy(82) + 1.0f) * o * level;
        icRevoltRisk -= resistance / 100.0f * level;
        base += a;
    }
    icBase = base;
    // nearbyint follows the current rounding mode, by default to the nearest even number on a tie:
    // 10.5 becomes 10 and 11.5 becomes 12.
    icBaseRounded = static_cast<int>(std::nearbyint(base));

    // The country parts are each taken from the base and then added, so they do not compound. On a
    // base of 100, a 10% minister and a 20% technology bonus give 130, not 132.
    icMinister = (1.0f + SumCountryModifiers(GetIndex(), kModProductionCategory, 1)) * base - base;
    icTech = (industrial_modifier - 1.0f) * base;
    icPolicy = (GetFreeMarketIcFactor() - 1.0f) * base;
    icDifficulty = GetDifficultyModifier(GetIndex(), 0) * base;
    float total = base + icMinister + icTech + icPolicy + icDifficulty;
    // The peacetime factor comes after the other parts and works on their sum: a total of 120 with
    // a factor of 0.75 loses 30. At war icPeacetime is not touched and keeps its last value, which
    // GetIcTooltip allows for.
    if (!GetWarSummary()) {
        icPeacetime = Hundredth(peacetime_ic_mod) * total - total;
        total += icPeacetime;
    }
    ic = static_cast<int>(std::nearbyint(std::max(0.0f, total)));

    const float nuclear = SumBuildingLevel(kBuildingTypeNuclearPower) * expense_nuclear_power * MiscEconomy(86) *
                          building_prod_mod[kBuildingTypeNuclearPower];
    if (nuclear > 0.0f) {
        // Added before the reserve is worked out, so the new energy can feed the synthetic oil
        // plants and the IC limit on the same day.
        energy = std::max(0.0f, energy + nuclear);
        resBuilding[kBuildingTypeNuclearPower][kResourceEnergy] += nuclear;
    }

    // These figures are taken before either plant runs, so the rare materials step judges oil as
    // it stood at the start. The reserve keeps back 2 energy per IC, the same rate the limit at
    // the end uses, and counts the IC before that limit cuts it.
    const float oilNow = oil;
    const float rareNow = rare_materials;
    const float reserve = energy - 2.0f * static_cast<float>(ic);
    const float oilLeft = oil - GetOilExpense();
    const float oilNet = GetResourceIncome(kResourceOil) - GetOilExpense();

    // Synthetic rare materials from oil and metal.
    [&] {
        // Each conversion is a lambda called on the spot, so a return leaves that conversion alone
        // and the rest of the day still runs.
        const float x = oil_to_rare_materials;
        float c = SumBuildingLevel(kBuildingTypeSyntheticRares) * expense_synthetic_rares * MiscEconomy(65) *
                  building_prod_mod[kBuildingTypeSyntheticRares];
        // The target is half as much rare material as oil. With 200 oil and 50 rare materials, d
        // is 50; once rare materials reach half the oil the plants stand still.
        float d = std::max(0.0f, oilNow * 0.5f - rareNow);
        if (IsComputerRun(*this)) c = std::min(c, d);
        // A yield below 0.01 would make the divisions by x explode. Computer-run countries also
        // stop converting while they hold less than 1000 oil.
        if (x < 0.01f || (IsComputerRun(*this) && oilNow < 1000.0f)) c = d = 0.0f;
        // A computer-run country that already has more than 1000 rare materials may convert only
        // its daily oil surplus, and nothing when there is no surplus.
        if (IsComputerRun(*this) && x >= 0.01f && c / x > oilNet && rareNow > 1000.0f) {
            if (!(oilNet > 0.0f)) return;
            d = x * oilNet;
        }
        if (!(d > 0.0f && c > 0.0f)) return;
        // The amount g is input, made of 0.75 oil and 0.25 metal per unit, and it yields g * x.
        // With x 0.5, a capacity of 10 and d 50, g is 20: 15 oil and 5 metal become 10 rare
        // materials. The next two lines turn the oil and metal at hand into the same unit.
        float g = std::min(d, std::max(1.0f, 1.0f / x) * c);
        g = std::min(g, oilLeft / 0.75f);
        g = std::min(g, metal * 4.0f);
        if (!(g > 0.0f)) return;
        rare_materials = std::max(0.0f, rare_materials + g * x);
        oil = std::max(0.0f, oil - 0.75f * g);
        metal = std::max(0.0f, metal - 0.25f * g);
        resBuilding[kBuildingTypeSyntheticRares][kResourceOil] -= 0.75f * g;
        resBuilding[kBuildingTypeSyntheticRares][kResourceMetal] -= 0.25f * g;
        resBuilding[kBuildingTypeSyntheticRares][kResourceRareMaterials] += g * x;
    }();

    // Synthetic oil from energy.
    [&] {
        const float y = energy_to_oil;
        // The capacity is measured in oil produced, so p / y is the energy it takes. With p 20 and
        // a yield of 0.5, 40 energy become 20 oil.
        float p = SumBuildingLevel(kBuildingTypeSyntheticOil) * expense_synthetic * MiscEconomy(64) *
                  building_prod_mod[kBuildingTypeSyntheticOil];
        float q = p;
        // Computer-run countries need a reserve of 5000 energy and aim for oil equal to half the
        // reserve. With 8000 in reserve and 1000 oil the target is 3000 more; with oil above the
        // half, q is negative and nothing is made.
        if (IsComputerRun(*this)) {
            if (reserve < 5000.0f) return;
            q = reserve * 0.5f - oil;
            p = std::min(q, p);
        }
        if (!(q > 0.0f && y > 0.0f)) return;
        const float j = std::min(reserve, p / y);
        if (!(j > 0.0f)) return;
        oil = std::max(0.0f, oil + y * j);
        energy = std::max(0.0f, energy - j);
        resBuilding[kBuildingTypeSyntheticOil][kResourceEnergy] -= j;
        resBuilding[kBuildingTypeSyntheticOil][kResourceOil] += y * j;
    }();

    // Collects the difference between each item's resource cost and its IC cost, following
    // CDevelopment::GetResourceCost. An item costing 10 IC with a divisor of 0.9 adds about 1.1.
    // The sum can be negative, for example when retooling items use less than their cost.
    float extra = 0.0f;
    for (const auto& item : developments) {
        const float c = item->GetDailyCost();
        float u = c;
        if (item->waitingforclosure)
            u = 0.0f;
        else if (item->retooling_time > 0.0f)
            u = c * MiscEconomy(44);
        else if (item->done != item->size) {
            const float divisor = 1.0f - item->gearing_bonus * MiscEconomy(7);
            u = c / (divisor > 0.0f ? divisor : 1.0f);
        }
        extra += u - c;
    }
    // Built from the IC before the resource cut below, so industryNeed shows what full operation
    // would take and not what the stocks allowed.
    const float need = static_cast<float>(ic) + extra;
    for (int r : {kResourceEnergy, kResourceMetal, kResourceRareMaterials})
        industryNeed[r] = need * kIndustryNeedPerIc[r];

    // One IC needs 2 energy, 1 metal and 0.5 rare materials, after resTradeShipped is taken off.
    // Stocks of 180, 100 and 40 allow 90, 100 and 80, so a country with 100 IC drops to 80 and
    // icResource shows -20.
    const float limit = std::max(
        0.0f,
        std::min({(energy - resTradeShipped[kResourceEnergy]) * 0.5f, metal - resTradeShipped[kResourceMetal],
                  (rare_materials - resTradeShipped[kResourceRareMaterials]) * 2.0f}));
    // Compared before the cast: a stock beyond the int range never cuts the IC.
    if (static_cast<double>(ic) > std::trunc(static_cast<double>(limit))) {
        const int whole = static_cast<int>(limit);
        icResource = static_cast<float>(whole - ic);
        ic = whole;
    }
}

// Depends on ic, so UpdateDailyEconomy has to run first for the capacity to match the day. The
// part that comes from IC does not fall below 10, which leaves a country without industry some
// transport.
void CVQCountry::UpdateTransportCapacity() {
    tcCapacity = static_cast<int>(std::nearbyint(
        (static_cast<float>(extra_tc) + std::max(10.0f, static_cast<float>(ic) * MiscEconomy(0))) *
        GetTcModifierFactor() * Hundredth(tc_mod)));
    tcSupply = tcOccupied = tcUndeployed = tcPartisans = tcBases = tcDevelopments = 0.0f;
    for (int id : controlledprovinces)
        if (const CProvince* province = GetProvince(id)) {
            if (province->GetOwner() != this) tcOccupied += MiscEconomy(12);
            tcPartisans += static_cast<float>(province->effectiveResistance) * MiscEconomy(16) / 100.0f;
        }
    for (const auto& item : developments) {
        // Only province items with a positive state take up transport, and state is then used as
        // the number that multiplies the rate.
        if (!item->IsProvinceDevelopment() || item->state <= 0) continue;
        // The cast holds because CProvinceDevelopment is the one class that answers true to
        // IsProvinceDevelopment.
        const int type = static_cast<const CProvinceDevelopment&>(*item).type;
        const float n = static_cast<float>(item->state);
        // Types 6 and 7 are charged at their own rate and shown as bases; types outside 1 to 13
        // take up no transport.
        if (type == 6 || type == 7)
            tcBases += n * MiscEconomy(19);
        else if ((type >= 1 && type <= 5) || (type >= 8 && type <= 13))
            tcDevelopments += n * MiscEconomy(18);
    }
    // A larger modifier lowers the load: 20 with a factor of 1.25 becomes 16. The 0.01 floor keeps
    // the division from meeting zero.
    tcOccupied /= Hundredth(tc_occupied_mod);
    tcUsed = static_cast<int>(
        std::nearbyint(tcSupply + tcOccupied + tcUndeployed + tcPartisans + tcBases + tcDevelopments));
}

// ---- Province production

float CVQCountry::GetProvinceManpowerIncome() const {
    const CProvince* capitalProvince = GetProvince(capital);
    // Without a capital province the continent is -1. Provinces then escape the colonial rate only
    // if their own continent is -1 or they lie in the capital area.
    const int capitalContinent = capitalProvince ? capitalProvince->continent : -1;
    const float colonial = 1.0f + SumCountryModifiers(GetIndex(), kModColonialMp);
    // The floor of -1 keeps the foreign factor at 0 or more, so a heavy penalty can wipe out the
    // manpower of non-national provinces but not turn it into a drain.
    const float foreign = 1.0f + std::max(-1.0f, SumCountryModifiers(GetIndex(), kModForeignMp));
    float sum = 0.0f;
    for (int id : controlledprovinces) {
        const CProvince* p = GetProvince(id);
        if (!p) continue;
        // The colonial rate needs both conditions: another continent and no place in the capital
        // area. A province across a continental border but joined to the capital by land keeps the
        // full rate.
        const float c = p->continent != capitalContinent && !InCapitalArea(*this, *p)
                            ? MiscEconomy(22) * colonial
                            : 1.0f;
        const bool national = IsNationalProvince(id);
        sum += national ? p->manpower * MiscEconomy(20) * c : p->manpower * MiscEconomy(21) * c * foreign;
    }
    const int d = policy ? policy->defense_lobby : 4;
    // The country factors scale the province sum alone; the free manpower is added afterwards
    // unchanged, so a relative_manpower of 0 still leaves it.
    return (1.0f + GetDifficultyModifier(GetIndex(), 2)) *
               (1.0f + static_cast<float>(PolicySliderStep(d)) * 2.0f / 100.0f) *
               (1.0f + SumCountryModifiers(GetIndex(), kModMpGrowth)) * relative_manpower * sum +
           free.manpower;
}

float CVQCountry::GetBuildingManpower() const {
    float sum = 0.0f;
    for (int id : controlledprovinces) {
        const CProvince* p = GetProvince(id);
        if (!p) continue;
        for (int type = 1; type < kProductionBuildingTypes; ++type) {
            const CBuilding& building = p->GetBuilding(type);
            // A slot whose building carries another type is passed over, so an unset slot does not
            // add manpower. Industry is weighted by the province's effective industry, the other
            // types by their fixed rate.
            if (building.type != type) continue;
            sum += type == kBuildingTypeIndustry ? building.size * p->GetEffectiveIndustry()
                                             : g_buildingManpower[type] * building.size;
        }
    }
    return sum;
}

// Halted items are left out. CompleteUnit halts an item after each unit, so its manpower stops
// counting until the flag is cleared.
float CVQCountry::GetProductionManpower() const {
    float sum = 0.0f;
    for (const auto& item : developments)
        if (!item->halted) sum += item->manpower;
    return sum;
}

// Books a day of production. The free amounts come first, then manpower, then province output,
// which goes to the national stock or to the main province of a cut-off area. Supplies, the
// master's share, offshore industry and money follow and use what the earlier steps left behind.
void CVQCountry::UpdateProvinceProduction() {
    for (int r = 0; r < kResourceCount; ++r) {
        // Recorded before resProduction is cleared, so the entry still holds the production of the
        // previous pass. The oldest entry is dropped once there are more than 30.
        incomeHistory[r].push_back(GetResourceIncome(r));
        if (incomeHistory[r].size() > kIncomeHistoryDays) incomeHistory[r].erase(incomeHistory[r].begin());
    }
    std::fill(std::begin(resProduction), std::end(resProduction), 0.0f);
    // The saved game's order: oil, metal, energy, rare materials, supplies, money, then manpower.
    constexpr int kPreviousOrder[] = {kResourceOil,           kResourceMetal,    kResourceEnergy,
                                      kResourceRareMaterials, kResourceSupplies, kResourceMoney};
    // The snapshot is taken before this pass changes a stock, so it can be compared with the
    // figures at the end.
    for (int i = 0; i < 6; ++i) previousStocks[i] = GetStock(kPreviousOrder[i]);
    previousStocks[6] = manpower;

    // The free amounts, each added once.
    for (int r : {kResourceSupplies, kResourceOil, kResourceRareMaterials, kResourceMetal, kResourceEnergy})
        AddToStockpile(free.GetAmount(r), r);
    if (free.money >= kIgnoredMoney) money += free.money;
    escorts += free.escort;
    transports += free.transport;

    if (g_ruleProduction) {
        manpower += GetProvinceManpowerIncome();
        // The daily loss is worked out from all the manpower in use but taken from the free pool.
        // With 100 free, 900 bound and a rate of 0.001 the pool loses 1, not 0.1. The clamp stops
        // a small pool from going negative.
        manpower -=
            (manpower + GetReinforcementManpower() + GetBuildingManpower() + GetProductionManpower()) *
            MiscEconomy(45);
        manpower = std::clamp(manpower, 0.0f, kMaxManpower);

        potentialOil = potentialEnergy = potentialMetal = potentialRare = 0.0f;
        for (int id : controlledprovinces) {
            CProvince* p = GetProvince(id);
            if (!p) continue;
            const CVQCountry* c = p->GetController();
            float amounts[4];
            // The loop relies on the four resource constants being the indexes 0 to 3, since
            // amounts is also read through them below.
            for (int r = 0; r < 4; ++r) {
                float amount = ProvinceOutput(*p, r) * p->effectivity;
                if (c) {
                    amount *= c->industrial_modifier *
                              std::max(0.01f, 1.0f + SumCountryModifiers(c->GetIndex(), kModResource, r));
                    if (!c->GetWarSummary()) amount *= Hundredth(c->peacetime_ic_mod);
                }
                amount *= 1.0f + GetDifficultyModifier(c ? c->GetIndex() : 0, 1);
                amounts[r] = amount;
            }
            // The potential counts every controlled province that was found, connected or not,
            // while resProduction takes only the output that reached the national stock.
            potentialOil += amounts[kResourceOil];
            potentialEnergy += amounts[kResourceEnergy];
            potentialMetal += amounts[kResourceMetal];
            potentialRare += amounts[kResourceRareMaterials];
            if (IsConnectedToCapital(*this, *p)) {
                for (int r = 0; r < 4; ++r) {
                    AddToStockpile(amounts[r], r);
                    resProduction[r] += amounts[r];
                }
                // Stock left over from a time without a connection is collected now. It goes to
                // the national stock but not to resProduction, because it was not produced today.
                supplies += p->supplyStock;
                p->supplyStock = 0.0f;
                for (int r = 0; r < 4; ++r) {
                    AddToStockpile(*ProvinceStock(*p, r), r);
                    *ProvinceStock(*p, r) = 0.0f;
                }
                continue;
            }
            const int head = p->GetAreaMainProvince();
            CProvince* target = GetProvince(head);
            // Without a main province there is no place to store the output, so it counts only in
            // the potential, and what already lies in the province stays there.
            if (!target || head == 0) continue;
            if (target == p) {
                for (int r = 0; r < 4; ++r)
                    *ProvinceStock(*p, r) = ClampStock(*ProvinceStock(*p, r) + amounts[r]);
                continue;
            }
            // The main province gathers the area's output together with older stock. ClampStock
            // limits it to 9999, and what exceeds that is gone, because the source is emptied
            // anyway.
            for (int r = 0; r < 4; ++r) {
                *ProvinceStock(*target, r) =
                    ClampStock(*ProvinceStock(*target, r) + amounts[r] + *ProvinceStock(*p, r));
                *ProvinceStock(*p, r) = 0.0f;
            }
            target->AddSupplies(p->supplyStock);
            p->supplyStock = 0.0f;
        }
        // Runs after the deliveries, since it is limited by the energy, metal and rare materials
        // in stock. It must also come before DeliverToMaster, which cuts those stocks to 1000 and
        // would lower the supplies made.
        MakeSuppliesFromIndustry();
        DeliverToMaster();
    } else {
        for (int id : controlledprovinces) {
            CProvince* p = GetProvince(id);
            // Without the production rule only older stock is moved. Provinces in the capital area
            // keep theirs, and nothing reaches the national stock here.
            if (!p || InCapitalArea(*this, *p)) continue;
            const int head = p->GetAreaMainProvince();
            CProvince* target = GetProvince(head);
            if (!target || head == 0 || target == p) continue;
            for (int r = 0; r < 4; ++r) {
                *ProvinceStock(*target, r) = ClampStock(*ProvinceStock(*target, r) + *ProvinceStock(*p, r));
                *ProvinceStock(*p, r) = 0.0f;
            }
            const float moved = p->supplyStock;
            target->AddSupplies(moved);
            p->AddSupplies(-moved);
        }
    }

    // Follows the gathering, so output that reached a main province today can be used by the
    // industry of its area on the same day.
    RunOffshoreIndustry();
    UpdateUnitUsage();
    if (g_ruleProduction) {
        // Uses the IC set by UpdateDailyEconomy and the manpower as it stands after today's growth
        // and loss.
        const float m = GetMoneyIncome(consumer);
        resProduction[kResourceMoney] += m;
        if (m >= kIgnoredMoney) money += m;
    }
}

// Returns the alliance's members, or the country itself when it has no alliance. An existing
// overlord is added unless the list already holds it, so no country is served twice through that
// link.
std::vector<int> CVQCountry::GetSupplySharingCountries() const {
    // A working list: the alliance's own member list is left as it is.
    std::vector<int> list;
    if (alliance)
        for (auto* node = alliance->GetMembers().GetHeadNode(); node; node = node->next)
            list.push_back(node->value);
    else
        list.push_back(GetIndex());
    if (overlord != 0 && GetCountry(overlord) && std::find(list.begin(), list.end(), overlord) == list.end())
        list.push_back(overlord);
    return list;
}

void CVQCountry::UpdateUnitUsage() {
    extraSupplyUsage = extraOilUsage = supplyUsage = oilUsage = alliedSupplyUsage = alliedOilUsage = 0.0f;
    // The divisions' daily supply and fuel needs are added here by the countries of
    // GetSupplySharingCountries once the divisions report them.
    const float d = supplyConsumedToday - alliedSupplyUsage;
    // A difference of up to 0.001 is treated as rounding noise and leaves supplyUsage alone. The
    // counter is cleared afterwards, so consumption is not counted again the next day.
    if (d - supplyUsage > 0.001f)
        supplyUsage = d;
    else if (supplyUsage - d > 0.001f)
        supplyUsage = std::max(0.0f, d);
    supplyConsumedToday = 0.0f;
}

void CVQCountry::MakeSuppliesFromIndustry() {
    // Adds up the same bonuses as the IC total. industrial_modifier already contains the 1, so
    // 0.05 from policy, 0.1 from the minister and a modifier of 1.0 give 1.15. The peacetime
    // factor is kept apart because it multiplies the whole.
    float f = GetFreeMarketIcFactor() - 1.0f + SumCountryModifiers(GetIndex(), kModProductionCategory, 1) +
              industrial_modifier + GetDifficultyModifier(GetIndex(), 0);
    const float peace = GetWarSummary() ? 1.0f : Hundredth(peacetime_ic_mod);
    const float limit = std::max(
        0.0f,
        std::min({(energy - resTradeShipped[kResourceEnergy]) * 0.5f, metal - resTradeShipped[kResourceMetal],
                  (rare_materials - resTradeShipped[kResourceRareMaterials]) * 2.0f}));
    // Measures the stocks again after today's deliveries. Resources for 80 IC in a country with
    // 100 cut the output to 0.8 of normal; more than enough does not raise it. Without IC or
    // resources no supplies are made, which also avoids a division by zero.
    if (limit > 0.0f && ic > 0) {
        const float ratio = limit / static_cast<float>(ic);
        if (ratio < 1.0f) f *= ratio;
    } else {
        f = 0.0f;
    }
    const float perIndustry = (1.0f + SumCountryModifiers(GetIndex(), kModProductionCategory, 2)) *
                              (supply_modifier * 0.01f + 1.0f) * MiscEconomy(1) * f * supply * peace;
    CProvince* capitalProvince = GetProvince(GetCapitalProvince());
    const CVQOwnerArea* capitalArea = GetCapitalArea();
    for (auto* node = landAreas.GetHeadNode(); node; node = node->next) {
        CVQLandArea* area = node->value;
        if (node->removed || !area || area->IsEmpty()) continue;
        CProvince* first = area->GetFirstProvince();
        if (!first) continue;
        // Called before the main province and landAreaSupplyNeed are read, so both are taken after
        // the area has been recomputed.
        first->RecomputeLandArea();
        const bool home = capitalArea == area && capitalProvince;
        CProvince* dest = home ? capitalProvince : GetProvince(first->GetAreaMainProvince());
        for (auto* member = area->provinces.GetHeadNode(); member; member = member->next) {
            CProvince* q = member->value;
            if (member->removed || !q) continue;
            const float amount = perIndustry * q->GetIndustryOutput();
            if (home || !dest) {
                supplies += amount;
            } else {
                // An area away from the capital is filled up to 30 days of its own need, and the
                // rest goes to the national stock. With a need of 2, a stock of 50 and 15
                // produced, 10 stay and 5 are sent on. Both parts count as production.
                const float put =
                    std::max(0.0f, std::min(dest->landAreaSupplyNeed * 30.0f - dest->supplyStock, amount));
                dest->AddSupplies(put);
                supplies += amount - put;
            }
            supplies = std::max(0.0f, supplies);
            resProduction[kResourceSupplies] += amount;
        }
    }
}

void CVQCountry::RunOffshoreIndustry() {
    for (int r : {kResourceOil, kResourceEnergy, kResourceMetal, kResourceRareMaterials})
        resOffshore[r] = 0.0f;
    for (int id : controlledprovinces) {
        CProvince* p = GetProvince(id);
        // Oil is not used up by industry, so a province that holds nothing but oil is skipped.
        if (!p || !(p->metalStock > 0.0f || p->energyStock > 0.0f || p->rareMaterialsStock > 0.0f)) continue;
        float industry = 0.0f;
        if (CVQOwnerArea* area = p->GetArea()) {
            // The limit is the industry of the whole area, not of the province alone, because the
            // stock of an area is gathered in its main province.
            for (auto* member = area->provinces.GetHeadNode(); member; member = member->next)
                if (!member->removed && member->value) industry += member->value->GetIndustryOutput();
        } else {
            industry = p->GetIndustryOutput();
        }
        // The rates match the IC limit in UpdateDailyEconomy: 2 energy, 1 metal and 0.5 rare
        // materials per unit of industry. Industry of 10 beside stocks of 50, 4 and 20 takes 20, 4
        // and 5.
        const float taken[] = {std::min(2.0f * industry, p->energyStock), std::min(industry, p->metalStock),
                               std::min(0.5f * industry, p->rareMaterialsStock)};
        const int resources[] = {kResourceEnergy, kResourceMetal, kResourceRareMaterials};
        for (int i = 0; i < 3; ++i) {
            const int r = resources[i];
            AddToStockpile(taken[i], r);
            *ProvinceStock(*p, r) = ClampStock(*ProvinceStock(*p, r) - taken[i]);
            resOffshore[r] += taken[i];
        }
    }
}

void CVQCountry::DeliverToMaster() {
    CVQCountry* master = overlord != 0 ? GetCountry(overlord) : nullptr;
    if (!master || master == this) return;
    for (int r : {kResourceEnergy, kResourceOil, kResourceRareMaterials, kResourceMetal}) {
        float* stock = StockOf(r);
        // The puppet keeps 1000 of each resource and hands over the rest: 1200 leaves 1000 and
        // delivers 200. The delivery is booked as -200 in its resMaster and as +200 in the
        // master's resPuppet, so both balances agree. Money and supplies are not touched.
        if (!(*stock > kPuppetKeeps)) continue;
        const float excess = *stock - kPuppetKeeps;
        *stock = kPuppetKeeps;
        resMaster[r] -= excess;
        master->AddToStockpile(excess, r);
        master->resPuppet[r] += excess;
    }
}

// ---- Texts

namespace {

// One line: the key's text used as the format of the arguments.
template <class... Args>
void AppendLine(std::string& text, const char* key, const Args&... args) {
    // The looked-up text is the format, so the number and kind of the arguments must fit the
    // placeholders of that key.
    text += FormatText(g_text.Lookup(key), args...);
}

}  // namespace

// One buffer serves both tooltips of every country. A returned pointer is overwritten by the next
// tooltip call, so the text must be copied if it is to last longer.
std::string& CVQCountry::TooltipBuffer() {
    static std::string buffer;
    return buffer;
}

const char* CVQCountry::GetIcTooltip() const {
    std::string& text = TooltipBuffer();
    text.clear();
    // Turns true when a line beyond the base is written; a sum below the base alone would say
    // nothing new.
    bool more = false;
    AppendLine(text, "IC_TOTALBASE", static_cast<double>(icTotalBase));
    if (g_ruleProduction && free.ic != 0.0f) {
        AppendLine(text, "RES_OFFMAP", static_cast<double>(free.ic));
        more = true;
    }
    const std::pair<const char*, float> provinceParts[] = {{"ROL_IC_OCCUPIED", icOccupied},
                                                           {"ROL_IC_INFRA", icInfra},
                                                           {"ROL_IC_CONCENTRATION", icConcentration},
                                                           {"ROL_IC_EFFICIENCY", icEfficiency},
                                                           {"ROL_IC_REVOLTRISK", icRevoltRisk}};
    for (const auto& [key, value] : provinceParts)
        if (value != 0.0f) {
            // Every part in this list is scaled by an industry level, so a nonzero value comes
            // with a nonzero icTotalBase to divide by.
            AppendLine(text, key, static_cast<double>(value),
                       static_cast<double>(value) * 100.0 / icTotalBase);
            more = true;
        }
    AppendLine(text, "IC_BASE", icBaseRounded);
    // UpdateDailyEconomy leaves icPeacetime alone during a war, so the old value is replaced by 0
    // here and its line disappears.
    const bool atWar = GetWarSummary() != 0;
    const std::pair<const char*, float> countryParts[] = {{"ROL_IC_MINISTER", icMinister},
                                                          {"ROL_IC_POLICY", icPolicy},
                                                          {"ROL_IC_TECH", icTech},
                                                          {"ROL_IC_DIFF", icDifficulty},
                                                          {"ROL_IC_PEACETIME", atWar ? 0.0f : icPeacetime},
                                                          {"ROL_IC_RESOURCE", icResource}};
    for (const auto& [key, value] : countryParts)
        if (value != 0.0f) {
            // The percentages refer to the unrounded base, while the line above shows
            // icBaseRounded, so a check by hand can differ slightly.
            AppendLine(text, key, static_cast<double>(value), static_cast<double>(value) * 100.0 / icBase);
            more = true;
        }
    if (more) AppendLine(text, "ROL_IC_SUM", ic);
    return text.c_str();
}

const char* CVQCountry::GetTcTooltip() const {
    std::string& text = TooltipBuffer();
    text.clear();
    AppendLine(text, "TC_DRO", static_cast<double>(MiscEconomy(0)), tcUsed, tcCapacity);
    // The modifiers are factors around 1 and are shown as changes: 1.1 appears as +10, 0.9 as -10.
    AppendLine(text, "ROL_TC_TECHMOD", (static_cast<double>(tc_mod) - 1.0) * 100.0);
    AppendLine(text, "ROL_TC_MINMOD", (static_cast<double>(GetTcModifierFactor()) - 1.0) * 100.0);
    const std::pair<const char*, float> parts[] = {
        {"ROL_TC_SUPPLY", tcSupply},       {"ROL_TC_OCCUPIED", tcOccupied}, {"ROL_TC_UNDEP", tcUndeployed},
        {"ROL_TC_PARTISANS", tcPartisans}, {"ROL_TC_BASES", tcBases},       {"ROL_TC_DEVS", tcDevelopments}};
    for (const auto& [key, value] : parts)
        if (value > 0.0f) AppendLine(text, key, static_cast<double>(value));
    // The floor of 0.001 avoids a division by zero when no transport is used. The efficiency is
    // capped at 100: a capacity of 80 against 100 used shows 80%, and 80 against 40 shows 100%.
    const double used = std::max(static_cast<double>(tcUsed), 0.001);
    AppendLine(text, "ROL_TC_EFF", std::min(1.0, tcCapacity / used) * 100.0);
    return text.c_str();
}
