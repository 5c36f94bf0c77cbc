// The country's money spending, the manpower its forces hold, and the texts of a resource's daily
// balance and of the day's dissent change.
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/economy/CommandedUnits.h"
#include "country/economy/PlantSums.h"
#include "country/economy/ProductionCosts.h"
#include "country/politics/DomesticPolicy.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "rules/Difficulty.h"
#include "rules/Global.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "world/Building.h"
#include "world/OutputEpoch.h"
#include "world/Province.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// A division of this type takes its manpower from the brigade model of its brigade type and model
// number, where other divisions ask GetModel.
constexpr int kWaitingBrigadeType = 31;
// The g_humanPlayerFlags value of a country the computer runs; GetMoneyExpenses charges such a
// country no research.
constexpr int kComputerRun = 0;

// Turns a slider step into a fraction: step 2 at 5 percent a step gives 0.1, step -1 gives -0.05.
float Percent(int step, float perStep) {
    return static_cast<float>(step) * perStep / 100.0f;
}

// The research and salary factor of a policy: free market and freedom.
float MarketFreedomFactor(const CVQDomesticPolicy* policy) {
    const int market = policy ? policy->free_market : 4;
    const int freedom = policy ? policy->freedom : 4;
    return 1.0f + Percent(PolicySliderStep(market), 5.0f) + Percent(PolicySliderStep(freedom), 4.0f);
}

// The model's manpower scaled by the strength left: strength 50 of 100 with a model of 10 counts
// as 5.
float DivisionManpower(const CDivision& division) {
    const CDivisionTemplate* model =
        division.m_type == kWaitingBrigadeType
            ? (g_global ? g_global->GetBrigadeModel(division.m_brigadeType, division.m_model) : nullptr)
            : division.GetModel();
    // Besides a missing model this turns away a maximum strength of zero or below, which would
    // spoil the division in the next line.
    if (!model || !(division.m_maxStrength > 0.0f)) return 0.0f;
    return division.m_strength / division.m_maxStrength * model->manpower;
}

float UnitManpower(const CVQUnit& unit) {
    float sum = 0.0f;
    for (const auto& division : unit.m_divisions)
        if (division) sum += DivisionManpower(*division);
    return sum;
}

// One line: the key's text used as the format of the value.
void AppendValueLine(std::string& text, const char* key, float value) {
    text += FormatText(g_text.Lookup(key), static_cast<double>(value));
}

}  // namespace

// ---- Balances as trade planning sees them

float CVQCountry::GetResourceExpenseWithTransfers(int r) const {
    // The index goes straight into the per-resource arrays below, so it is checked before anything
    // is read.
    if (r < 0 || r >= kResourceCount) return 0.0f;
    const float building = GetBuildingResourceTotal(r);
    const bool industrial = r == kResourceEnergy || r == kResourceMetal || r == kResourceRareMaterials;
    // Building totals and free amounts carry a sign, and only their negative part is an expense: a
    // total of -3 adds 3, a total of 3 adds nothing. The three industrial resources count the
    // industry's need in place of GetUsage.
    return resTradeOut[r] + resMaster[r] + resConvoyOut[r] - std::min(0.0f, building) -
           std::min(0.0f, free.GetAmount(r)) + (industrial ? industryNeed[r] : GetUsage(r));
}

// The share is the part of IC given to supplies, and supply_modifier is in percent: 50 IC at a
// share of 0.2 with a modifier of 10 gives 10 * 1.1 = 11 before the other two factors.
float CVQCountry::GetSupplyOutput(float share) const {
    return (1.0f + SumCountryModifiers(GetIndex(), kModProductionCategory, 2)) *
           (supply_modifier * 0.01f + 1.0f) * MiscEconomy(1) * static_cast<float>(ic) * share;
}

// ---- Money

float CVQCountry::GetMilitarySalaries() const {
    float base = (1.0f + SumCountryModifiers(GetIndex(), kModMilitarySalaries)) * MiscEconomy(66);
    // Below 100 IC the rate falls in a line towards a quarter: 50 IC gives 0.625 of it, 0 IC gives
    // 0.25. At 100 the formula reaches 1, so there is no jump at the limit.
    if (ic < 100) base *= static_cast<float>(ic) / 100.0f * 0.75f + 0.25f;
    // The army slider counts from its middle position here: 5 gives 0, 6 gives 2.
    const int army = (policy ? policy->professional_army : 4) - 5;
    // Steps above the middle are moved up by one, those below stay as they are: slider 4 gives -1
    // and 10 gives 6. At 4 percent each that is -0.04 and +0.24 in the next line.
    const int p = army > 0 ? army + 1 : army;
    // The army part is added to the policy factor, not multiplied with it: a factor of 1.1 and p =
    // 2 give 1.18.
    const float t = MarketFreedomFactor(policy.get()) + Percent(p, 4.0f);
    // The money per IC holds the money modifiers, the money rule value and the policy factor.
    return GetReinforcementManpower() * base * GetMoneyPerIc() * t;
}

// Sums the pay of the teams at work: skill times a global rate, then the policy factor of the
// country the team belongs to, which need not be this one.
float CVQCountry::GetResearchCost() const {
    float sum = 0.0f;
    // Without the global data the rate is 0, and so is the whole cost.
    const float perSkill = g_global ? g_global->miscResearch[2] : 0.0f;
    for (const auto& project : application) {
        if (!project || !project->team) continue;
        const CTechnologyTeam& team = *project->team;
        float cost = team.m_skill * perSkill;
        // A team whose country isn't found keeps its plain cost, without a policy factor.
        if (const CVQCountry* owner = GetCountry(team.m_country))
            cost *= MarketFreedomFactor(owner->policy.get());
        sum += cost;
    }
    return sum;
}

float CVQCountry::GetNuclearProgramCost() const {
    if (!abomb_production) return 0.0f;
    return MiscEconomy(71) * SumBuildingLevel(kBuildingTypeNuclearReactor) * GetMoneyPerIc();
}

// The part of the money income that consumer goods take, kept between 0.01 and 0.9.
// GetMoneyExpenses scales it by the consumer slider.
float CVQCountry::GetConsumerGoodsShare() const {
    const int market = policy ? policy->free_market : 4;
    const int democratic = policy ? policy->democratic : 4;
    const int interventionism = policy ? policy->interventionism : 4;
    // Interventionism counts down from 10 at 10 percent a point, so 10 adds nothing and the 4 used
    // without a policy adds 0.6.
    const float c = 1.0f + Percent(PolicySliderStep(market), 4.0f) + Percent(PolicySliderStep(democratic), 4.0f) +
                    static_cast<float>(10 - interventionism) * 10.0f / 100.0f;
    // War halves the share. With c = 1.6, no modifiers, d = 0 and a divisor of 1, the share is
    // 0.32 in peace and 0.16 at war.
    const float w = GetWarSummary() ? 0.1f : 0.2f;
    const float d = GetDifficultyModifier(GetIndex(), 7);
    const float divisor = MiscEconomy(2);
    // The upper limit doubles as the answer when the divisor is 0, which must not be divided by.
    float frac = 0.9f;
    if (divisor != 0.0f)
        frac = std::min(0.9f, (1.0f + SumCountryModifiers(GetIndex(), kModProductionCategory, 0)) * c * w *
                                  (1.0f - d) / divisor);
    return std::max(0.01f, frac);
}

namespace {

// SumBuildingLevel of each kind of plant, in one walk of the owned provinces.
SPlantSums WalkPlantLevels(const CVQCountry& country) {
    // The order matters: the sums are handed to SPlantSums by position at the end, so a plant
    // added or moved here must be moved there as well.
    static constexpr int kPlants[] = {kBuildingTypeNuclearPower, kBuildingTypeSyntheticOil, kBuildingTypeSyntheticRares};
    float sums[std::size(kPlants)] = {};
    for (int id : country.ownedprovinces)
        if (const CProvince* province = GetProvince(id))
            for (size_t k = 0; k < std::size(kPlants); ++k) {
                // A plant counts by its current size times the province's effectivity: size 2 at
                // 0.5 adds 1.
                const float level = province->GetBuilding(kPlants[k]).currentSize;
                if (level > 0.0f) sums[k] += level * province->effectivity;
            }
    return {sums[0], sums[1], sums[2]};
}

// A country's sums with the counts they were made at; the country is named too, since a slot's
// country may be replaced.
struct SKeptPlantSums {
    // Null marks an empty slot. It can't equal the address of a real country, so the first
    // question always walks the provinces.
    const CVQCountry* country = nullptr;
    uint64_t holdings = 0;
    uint64_t output = 0;
    SPlantSums sums;
};

// One slot for each country index, living as long as the program; GetPlantSums fills the slots and
// ForgetPlantSums empties them.
std::array<SKeptPlantSums, kCountryCount>& KeptPlantSums() {
    static std::array<SKeptPlantSums, kCountryCount> kept;
    return kept;
}

}  // namespace

// Answers from the kept sums while both epoch counts stand still. A change to owned provinces,
// plant sizes or effectivity must therefore move one of the counts, or the old sums are returned.
SPlantSums GetPlantSums(const CVQCountry& country) {
    const int index = country.GetIndex();
    // A country without a valid index has no slot, so its sums are walked afresh at each call.
    if (index < 0 || index >= kCountryCount) return WalkPlantLevels(country);
    SKeptPlantSums& kept = KeptPlantSums()[static_cast<size_t>(index)];
    const uint64_t holdings = GetHoldingsEpoch(), output = GetOutputEpoch();
    if (kept.country != &country || kept.holdings != holdings || kept.output != output)
        kept = {&country, holdings, output, WalkPlantLevels(country)};
    return kept.sums;
}

// Puts null countries back in the slots, so the next question for each country walks again
// whatever the epoch counts say.
void ForgetPlantSums() { KeptPlantSums().fill({}); }

float CVQCountry::GetMoneyExpenses() const {
    const float frac = GetConsumerGoodsShare();
    const float income = GetMoneyIncome(1.0f);
    // Without dissent a slider above 0.5 costs no more than 0.5 does; with dissent the cost goes
    // on rising. For income 100 and a share of 0.2, a slider of 0.8 costs 20 without dissent and
    // 32 with it, and 0.25 costs 10 in both cases.
    const float consumerGoods = dissent == 0.0f && expense_consumer_need > 0.5f
                                    ? income * frac
                                    : expense_consumer_need * income * frac * 2.0f;

    const int index = GetIndex();
    // An index outside the flag table counts as computer run; testing it first keeps the read
    // within the table.
    const bool computerRun = index < 0 || index >= kCountryCount || g_humanPlayerFlags[index] == kComputerRun;
    const float research = computerRun ? 0.0f : GetResearchCost() * expense_research;
    const float perIc = GetMoneyPerIc();
    const SPlantSums plants = GetPlantSums(*this);
    // Each cost is scaled by its own slider. The plant sums are multiplied by the money per IC
    // here, while salaries and the nuclear program already hold it.
    return consumerGoods + research + plants.nuclearPower * perIc * MiscEconomy(72) * expense_nuclear_power +
           GetMilitarySalaries() * expense_military + income * MiscEconomy(67) * expense_intelligence +
           GetNuclearProgramCost() * expense_nuclear + plants.syntheticOil * perIc * MiscEconomy(73) * expense_synthetic +
           plants.syntheticRares * perIc * MiscEconomy(74) * expense_synthetic_rares;
}

// ---- Manpower

namespace {

// The land units under each country's command with the country whose list holds them, in the
// order of a walk over g_countries and each list; made on the first question of an open pass.
struct SCommandedUnitsIndex {
    // Passes may overlap, so they are counted: the index is kept until the last one closes.
    int openPasses = 0;
    bool made = false;
    // Holds plain pointers to units and countries it doesn't own. They must outlive the open pass,
    // and a change of commander made after Make isn't seen until the index is made again.
    std::array<std::vector<std::pair<const CVQCountry*, const CVQUnit*>>, kCountryCount> byCommander;

    void Make() {
        for (const CVQCountry* holder : g_countries) {
            if (!holder) continue;
            for (auto* node = holder->GetUnitList().GetHeadNode(); node; node = node->next) {
                const CVQUnit* unit = node->value;
                // The mark of a unit its owner commands is left out: nearly every unit bears it.
                if (unit && unit->m_kind == kUnitLand && unit->m_controller >= 0 && unit->m_controller < kCountryCount &&
                    unit->m_controller != CVQUnit::kNoController)
                    byCommander[static_cast<size_t>(unit->m_controller)].emplace_back(holder, unit);
            }
        }
        made = true;
    }
    void Clear() {
        for (auto& units : byCommander) units.clear();
        made = false;
    }
};

// The one index shared by the passes and GetReinforcementManpower.
SCommandedUnitsIndex& CommandedUnits() {
    static SCommandedUnitsIndex index;
    return index;
}

}  // namespace

// Opening a pass only counts it; the walk over the units waits until a country asks, so a pass
// without questions costs nothing.
CCommandedUnitsPass::CCommandedUnitsPass() { ++CommandedUnits().openPasses; }

void CCommandedUnitsPass::Close() {
    // Closing twice must not lower the count twice, which would drop the index under another open
    // pass.
    if (!m_open) return;
    m_open = false;
    SCommandedUnitsIndex& index = CommandedUnits();
    if (--index.openPasses == 0) index.Clear();
}

namespace {

// Whether the holder's units under this country's command count as this country's: never with the
// rebels, nor from an enemy at war without a non-aggression pact.
bool LendsTo(const CVQCountry& holder, const CVQCountry& commander) {
    if (holder.GetIndex() == kRebelCountry || commander.GetIndex() == kRebelCountry) return false;
    // War alone doesn't stop the lending: with a non-aggression pact between the two the units
    // still count.
    return !(holder.IsAtWarWith(commander.GetIndex()) && !holder.GetRelation(commander.GetIndex()).nonAggression);
}

}  // namespace

// Adds up three groups: own units not placed under another country, land units lent by others, and
// the divisions in the country's own list. Salaries and the manpower demand both build on it.
float CVQCountry::GetReinforcementManpower() const {
    const int own = GetIndex();
    float sum = 0.0f;
    for (auto* node = GetUnitList().GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->value;
        // Own units under another country's command are left out here; the land units among them
        // are counted for their commander if LendsTo allows it.
        if (unit && (unit->m_controller == CVQUnit::kNoController || unit->m_controller == own))
            sum += UnitManpower(*unit);
    }
    // Land units of other countries placed under this country's command, if any unit is.
    SCommandedUnitsIndex& index = CommandedUnits();
    const bool othersLend = !CVQUnit::CommandsNoUnit(own);
    // The index leaves out units marked kNoController, so a country whose index equals that mark
    // has to take the direct walk below.
    if (othersLend && index.openPasses > 0 && own >= 0 && own < kCountryCount && own != CVQUnit::kNoController) {
        if (!index.made) index.Make();
        // The index also lists this country's own units under its own command. They were counted
        // above, so the holder test keeps them from counting twice. LendsTo is asked here, not in
        // Make, so relations are read as they stand now.
        for (const auto& [holder, unit] : index.byCommander[static_cast<size_t>(own)])
            if (holder != this && LendsTo(*holder, *this)) sum += UnitManpower(*unit);
    } else if (othersLend) {
        // Without an open pass the lists are walked directly, with the same tests and in the same
        // order as through the index, so both ways add the same numbers in the same sequence.
        for (const CVQCountry* other : g_countries) {
            if (!other || other == this || !LendsTo(*other, *this)) continue;
            for (auto* node = other->GetUnitList().GetHeadNode(); node; node = node->next) {
                const CVQUnit* unit = node->value;
                if (unit && unit->m_kind == kUnitLand && unit->m_controller == own) sum += UnitManpower(*unit);
            }
        }
    }
    for (const auto& division : divisions)
        if (division) sum += DivisionManpower(*division);
    return sum;
}

float CVQCountry::GetManpowerDemand() const {
    return GetReinforcementManpower() + GetBuildingManpower() + GetProductionManpower();
}

// ---- Texts

const char* CVQCountry::GetResourceTooltip(int r) const {
    // The result points into the buffer that GetDailyDissentText also writes, so a caller must use
    // or copy the text before asking for another.
    std::string& text = TooltipBuffer();
    text.clear();
    if (r < 0 || r >= kResourceCount) return text.c_str();
    AppendValueLine(text, "RES_DRO", GetResourceIncome(r) - GetResourceExpense(r));
    // The money production includes the money from manpower, which gets a line of its own further
    // down; it is taken out here so that it isn't shown twice.
    const float production =
        r == kResourceMoney ? resProduction[r] - GetMoneyFromManpower() : resProduction[r];
    if (production > 0.0f) AppendValueLine(text, "RES_DRO_PROD", production);
    const std::pair<const char*, float> incomes[] = {{"RES_DRO_OFFSHORE", resOffshore[r]},
                                                     {"RES_DRO_CONVOY_IN", resConvoyIn[r]},
                                                     {"RES_DRO_TRADE_IN", resTradeIn[r]},
                                                     {"RES_DRO_PUPPET", resPuppet[r]}};
    for (const auto& [key, value] : incomes)
        if (value > 0.0f) AppendValueLine(text, key, value);
    if (GetBuildingResourceTotal(r) != 0.0f)
        for (int type = 0; type < kCountryBuildingTypes; ++type)
            if (resBuilding[type][r] != 0.0f)
                text += FormatText("\n %s: %.2f", GetBuildingTypeText(type),
                                   static_cast<double>(resBuilding[type][r]));
    // Outflows are stored as positive amounts and turned negative for display.
    if (resTradeOut[r] > 0.0f) AppendValueLine(text, "RES_DRO_TRADE_OUT", -resTradeOut[r]);
    if (resConvoyOut[r] > 0.0f) AppendValueLine(text, "RES_DRO_CONVOY_OUT", -resConvoyOut[r]);
    if (resMaster[r] < 0.0f) AppendValueLine(text, "RES_DRO_MASTER", -resMaster[r]);
    // Oil and supplies have separate figures for own and allied use, so they are shown as two
    // lines; the industrial resources get a single usage line at the end.
    if (r == kResourceOil || r == kResourceSupplies) {
        const float own = r == kResourceOil ? oilUsage : supplyUsage;
        const float allied = r == kResourceOil ? alliedOilUsage : alliedSupplyUsage;
        if (own > 0.0f) AppendValueLine(text, "RES_DRO_USAGE", -own);
        if (allied > 0.0f) AppendValueLine(text, "RES_DRO_ALLIED_USAGE", -allied);
    } else if (r == kResourceMoney) {
        text += "\n";
        AppendValueLine(text, "MPINCOME_TOOLTIP", GetMoneyFromManpower());
        text += "\n";
        AppendValueLine(text, "EXPENSES_TOOLTIP", -GetMoneyExpenses());
    }
    const float freeAmount = free.GetAmount(r);
    if (freeAmount != 0.0f) {
        text += "\n";
        AppendValueLine(text, "RES_OFFMAP", freeAmount);
    }
    if (r == kResourceEnergy || r == kResourceMetal || r == kResourceRareMaterials) {
        const float usage = GetUsage(r);
        if (usage > 0.0f) AppendValueLine(text, "RES_DRO_USAGE", -usage);
    }
    return text.c_str();
}

const char* CVQCountry::GetDailyDissentText() const {
    std::string& text = TooltipBuffer();
    // Assigning replaces whatever the shared buffer held, so no clear is needed first. The change
    // is worked out for the present consumer goods slider.
    text = FormatText(g_text.Lookup("DAILY_DISSENT"),
                      static_cast<double>(GetDailyDissentChange(expense_consumer_need)));
    return text.c_str();
}
