// The country's standing tasks besides production: repairing damaged buildings, reinforcing
// divisions that lost strength and upgrading divisions to newer models, with the tests of which
// divisions qualify and the order they are served in.
#include "country/ComputerRun.h"
#include "country/Country.h"
#include "persistence/ScenarioInformation.h"

#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/economy/Economy.h"
#include "country/economy/ProductionCosts.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "engine/sound/Sound.h"
#include "rules/Global.h"
#include "shell/GameMessages.h"
#include "world/Building.h"
#include "world/OutputEpoch.h"
#include "world/Province.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <list>

namespace {

constexpr int kBrigadeType = 31;
constexpr int kLightArmour = 4;
constexpr int kArmour = 5;
constexpr int kMechanized = 3;
constexpr int kMilitia = 11;
// These numbers pick the production category whose country modifiers are summed for each task. The
// task multiplies its IC cost by 1 plus that sum, so a sum of -0.1 makes the work cost 0.9 of its
// price.
constexpr int kRepairCategory = 5;
constexpr int kReinforceCategory = 3;
constexpr int kUpgradeCategory = 4;
constexpr int kMessageUpgradeFinished = 7;
constexpr int kSoundUpgradeFinished = 33;
// The detail button of the finished-upgrade box shows the division in the division window.
constexpr int kUpkeepDivisionWindow = 20;

// Model numbers come from files: one beyond the list's range is never in it.
bool HoldsModel(const std::vector<short>& list, int64_t model) {
    // The range test must come before the cast, which would otherwise wrap: 65539 would turn into
    // 3 and could match a real model. Callers add 1 in 64 bits, so even the largest int does not
    // overflow on the way in. The search is linear, so the list needs no order.
    return model >= SHRT_MIN && model <= SHRT_MAX &&
           std::find(list.begin(), list.end(), static_cast<short>(model)) != list.end();
}

float Positive(float value) {
    return value > 0.0f ? value : 0.0f;
}

// Combats that stop a province from adding to the repair need.
bool BlocksRepairNeed(const CProvince& province) {
    const CVQCombatList* combats = province.GetCombatList();
    if (!combats) return false;
    for (auto* node = combats->GetHeadNode(); node; node = node->next) {
        // An entry marked removed can still be linked in the list, so each walk over these lists
        // has to skip it.
        if (node->removed || !node->value) continue;
        switch (node->value->GetType()) {
            case 1: case 4: case 5: case 6: case 9: case 10: case 11:
                return true;
            default:
                break;
        }
    }
    return false;
}

// Both passes of RepairBuildings ask this, so a province with a retreating unit neither adds to
// the repair need nor has its buildings raised.
bool HasRetreatingUnit(const CProvince& province) {
    for (auto* node = province.GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->m_retreating) return true;
    return false;
}

// The damage a repair works on: infrastructure at least 0.1, anything else at least 1.
float RepairAmount(const CBuilding& building, int type) {
    // The floor can make the result larger than the real damage: a building of size 5 standing at
    // 4.5 lacks 0.5 but counts as 1. RepairBuildings therefore has to cut the level back after
    // adding to it.
    return std::max(type == kBuildingTypeInfrastructure ? 0.1f : 1.0f, building.size - building.currentSize);
}

bool IsDamaged(const CBuilding& building) {
    return building.type != 0 && building.currentSize < building.size;
}

// A ratio whose divisor is 0 takes its limit: everything is repaired when IC is given to it.
float RepairRatio(float numerator, float divisor, float repairIc) {
    // With MiscEconomy(87) at 0, a numerator of 3 over a divisor of 4 gives 0.75, and 12 over 4
    // gives 3, which is cut to 1. The constant is added after the quotient is held at 0 or more,
    // so it also counts when no IC is given.
    float ratio = divisor > 0.0f ? std::max(0.0f, numerator / divisor) + MiscEconomy(87)
                                 : (repairIc > 0.0f ? 1.0f : MiscEconomy(87));
    return ratio > 1.001f ? 1.0f : ratio;
}

// Resources the IC spent on a division use: energy twice, metal once, rare materials half.
void SpendResources(CVQCountry& country, float spent) {
    // For 4 IC this takes 8 energy, 4 metal and 2 rare materials. The usage totals rise by the
    // full amounts even if a stock runs out, while the stocks themselves stop at 0.
    const float parts[3] = {2.0f * spent, spent, 0.5f * spent};
    country.energyUsage += parts[0];
    country.metalUsage += parts[1];
    country.rareUsage += parts[2];
    country.energy = std::max(0.0f, country.energy - parts[0]);
    country.metal = std::max(0.0f, country.metal - parts[1]);
    country.rare_materials = std::max(0.0f, country.rare_materials - parts[2]);
}

}  // namespace

// A higher score is served earlier. An unprioritized land division of type kArmour with experience
// 20 and model 3, no hostile neighbour and enough manpower gets 10 + 20 + 200 + 50 - 3 = 277. For
// upgrades only the unit's priority flag and the model count, so among equals the lowest model
// number goes first.
int CVQCountry::GetDivisionPriority(const CDivision& division, bool forUpgrade) const {
    const CVQUnit* unit = division.m_unit;
    int score = unit && unit->m_prioritized ? 1010 : 10;
    if (!forUpgrade) {
        score += static_cast<int>(division.m_experience);
        const int kind = division.GetKind();
        score += kind == kUnitLand ? 200 : kind == kUnitAir ? 100 : 0;
        // Short manpower turns the order of the kinds round. Normally land gets 200, air 100 and
        // naval 0; below 10 manpower naval gets 400, air 100 + 250 = 350 and land still 200.
        if (manpower < 10.0f) score += kind == kUnitAir ? 250 : kind == kUnitNaval ? 400 : 0;
        if (unit && unit->GetProvince() && unit->GetProvince()->HasHostileNeighbour(false)) score += 50;
        if (division.m_type == kArmour) score += 50;
        if (division.m_type == kMechanized) score += 30;
        // The deduction outweighs the 200 points of a land division: with no experience and no
        // other bonus it is left with 10 + 200 - 210 = 0 before the model is taken off.
        if (division.m_type == kDivisionGarrison || division.m_type == kMilitia) score -= 210;
    }
    return score - division.m_model;
}

// The list must already run from high to low under the same forUpgrade value, because the new
// entry goes in front of the first one with a lower score. A null division is ignored.
void CVQCountry::InsertDivisionByPriority(std::vector<CDivision*>& list, CDivision* division, bool forUpgrade) const {
    if (!division) return;
    const int score = GetDivisionPriority(*division, forUpgrade);
    // Highest first; among equal scores the earlier insertion stays ahead.
    auto at = std::find_if(list.begin(), list.end(),
                           [&](const CDivision* held) { return GetDivisionPriority(*held, forUpgrade) < score; });
    list.insert(at, division);
}

// A division without a unit needs only missing strength and a type other than kBrigadeType. All
// the other tests concern the place and state of its unit. A naval division without a unit passes
// here too, but ReinforceDivisions skips it.
bool CVQCountry::CanReinforce(const CDivision& division) const {
    if (division.m_strength >= division.m_maxStrength || division.m_type == kBrigadeType) return false;
    const CVQUnit* unit = division.m_unit;
    if (!unit) return true;
    if (!unit->m_inSupply || unit->IsInCombat() || unit->m_retreating || unit->GetLocation() <= 0 ||
        !unit->m_canReinforce)
        return false;
    // Air units count only while they stand at their own base, and ships only in a land province
    // that has a naval base.
    if (division.GetKind() == kUnitAir && unit->GetLocation() != unit->m_base) return false;
    if (division.GetKind() == kUnitNaval) {
        const CProvince* where = unit->GetProvince();
        if (!where || where->IsWater() || !where->hasNavalBase) return false;
    }
    return GetSupplyEfficiency(unit->GetLocation()) > 0.0f;
}

// The tests run in three steps: the state and place of the unit, then what a computer-run country
// allows, then whether a next model exists. Checking the type's range first matters, since the
// type later indexes allowed_divisions and models.
bool CVQCountry::CanUpgrade(const CDivision& division) const {
    if (division.m_type == kBrigadeType || division.m_type < 0 || division.m_type >= kCountryDivisionTypes) return false;
    if (const CVQUnit* unit = division.m_unit) {
        if (!unit->m_inSupply || unit->IsInCombat() || unit->m_retreating || unit->GetLocation() < 1 ||
            unit->GetControllingCountry() != this || !unit->m_canUpgrade)
            return false;
        if (division.GetKind() == kUnitAir && unit->GetLocation() != unit->m_base) return false;
        const CProvince* where = unit->GetProvince();
        if (division.GetKind() == kUnitNaval && (!where || where->IsWater())) return false;
        if (GetSupplyEfficiency(unit->GetLocation()) <= 0.0f) return false;
    }
    if (IsComputerRun(*this)) {
        // The brigade in slot 0, if there is one, decides instead of the division's own type. A
        // brigade number outside the known range counts as not allowed.
        const int brigade = division.GetBrigadeType(0);
        if (brigade != 0 ? !(brigade > 0 && brigade < kCountryBrigadeTypes && allowed_brigades[brigade])
                         : !allowed_divisions[division.m_type])
            return false;
    }
    // Newer means exactly the next model number: a brigade at model 2 has nothing to gain from a
    // list that holds only 4. Brigade lists lie behind the division lists in models, hence the
    // offset by kCountryDivisionTypes.
    const auto brigadeHasNewer = [&](int slot) {
        const int type = division.GetBrigadeType(slot);
        return type > 0 && type < kCountryBrigadeTypes &&
               HoldsModel(models[kCountryDivisionTypes + type], int64_t{division.GetBrigadeModel(slot)} + 1);
    };
    // Ships upgrade only through their attachments.
    if (division.GetKind() == kUnitNaval) {
        for (int slot = 0; slot < division.GetBrigadeCount() && slot < CNavalDivision::kAttachmentSlots; ++slot)
            if (brigadeHasNewer(slot)) return true;
        return false;
    }
    if (HoldsModel(models[division.m_type], int64_t{division.m_model} + 1)) return true;
    // Light armour at model 2 may cross over to kArmour when its own type has no model 3.
    // UpgradeDivisionModels tests for the same crossing, so the two conditions have to change
    // together.
    if (division.m_type == kLightArmour && division.m_model == 2 && HoldsModel(models[kArmour], 2)) return true;
    return division.HasBrigade() && brigadeHasNewer(0);
}

// The work takes two passes. The first adds up the IC that all damage would take; the second
// raises the buildings by a ratio of the IC given to the IC needed. The ratio is shared by many
// buildings, so the sum must be complete before the first level changes.
void CVQCountry::RepairBuildings() {
    repairNeed = 0.0f;
    float prioritizedNeed = 0.0f;
    const float categoryFactor = 1.0f + SumCountryModifiers(GetIndex(), kModProductionCategory, kRepairCategory);
    for (int id : controlledprovinces) {
        const CProvince* p = ::GetProvince(id);
        if (!p || BlocksRepairNeed(*p) || HasRetreatingUnit(*p)) continue;
        for (int type = 1; type < kProvinceBuildingSlots; ++type) {
            const CBuilding& b = *p->buildings[type];
            if (!IsDamaged(b)) continue;
            float c = categoryFactor * g_buildingCost[type] * MiscEconomy(36) * RepairAmount(b, type);
            // The quarter price lowers the need, and through it raises the ratio of the second
            // pass. The step by which a building's level rises does not use this cost directly.
            if (type == kBuildingTypeIndustry && p->GetOwner() != this) c *= 0.25f;
            repairNeed += c;
            if (p->prioritized) prioritizedNeed += c;
        }
    }
    // A saved game's start works out the need; the repairs were made before it was saved.
    if (settingUp && GetScenarioSavedFlag() != 0) return;
    const float r = static_cast<float>(ic) * repairShare;
    // Prioritized provinces may claim at most three quarters of the repair IC. With 40 IC and a
    // share of 0.5, r is 20; a prioritized need of 30 then gets 15, a ratio of 0.5 before the
    // constant in RepairRatio.
    const float f = std::min(0.75f * r, prioritizedNeed);
    const float prioritizedRatio = RepairRatio(f, prioritizedNeed, r);
    const float otherRatio = RepairRatio(r, repairNeed - f, r);
    repairingNational = repairingOther = repairingPrioritized = 0;
    for (int id : controlledprovinces) {
        CProvince* p = ::GetProvince(id);
        if (!p || p->HasActiveCombat() || HasRetreatingUnit(*p)) continue;
        bool counted = false;
        for (int type = 1; type < kProvinceBuildingSlots; ++type) {
            CBuilding* b = p->buildings[type];
            if (!IsDamaged(*b)) continue;
            // A province is counted once, at its first damaged building, however many others
            // follow. The priority flag decides before the national test does.
            if (!counted) {
                counted = true;
                const bool national = IsNationalProvince(id);
                ++(p->prioritized ? repairingPrioritized : national ? repairingNational : repairingOther);
            }
            const float t = static_cast<float>(GetBuildingBuildTime(type, 1)) * MiscEconomy(37);
            const float infrastructure = p->GetBuilding(kBuildingTypeInfrastructure).currentSize;
            // Good infrastructure shortens the repair by up to half: with t at 20 the divisor is
            // 20 at level 0 and 10 at the maximum level. A building lacking 2 levels, at a ratio
            // of 0.5 and a divisor of 10, then rises by 2 * 0.5 / 10 = 0.1.
            const float divisor = (1.0f - infrastructure / (2.0f * GetBuildingMaxLevel(kBuildingTypeInfrastructure))) * t;
            if (!(divisor > 0.0f)) continue;
            const float ratio = p->prioritized ? prioritizedRatio : otherRatio;
            // The floor in RepairAmount can overshoot: size 5 at level 4.9, with ratio 1 and
            // divisor 2, asks for 5.4. The cut below brings it back to 5, or to the type's maximum
            // level if that is lower.
            b->SetLevel(b->currentSize + RepairAmount(*b, type) * ratio / divisor);
            if (b->currentSize > b->size) {
                b->currentSize = std::max(0.0f, std::min(b->size, GetBuildingMaxLevel(type)));
                NoteOutputChanged();
            }
        }
    }
}

// Candidates come from armies of other countries under this country's command, from its own units
// that it controls itself, and from its own division list. The two tests are independent, so a
// division can land in both lists. The pointers are borrowed from the owners, so the lists are
// good only as long as those divisions exist.
void CVQCountry::CollectUpkeepDivisions(std::vector<CDivision*>& reinforce, std::vector<CDivision*>& upgrade) const {
    // Each division's priority is found once and the lists are sorted at the end, stably, which
    // orders them as inserting each by its priority would without scoring the list at every step
    // (the lists come in sorted: the day's upkeep passes them empty).
    struct SRanked {
        int priority;
        CDivision* division;
    };
    std::vector<SRanked> reinforceRanked, upgradeRanked;
    for (CDivision* held : reinforce) reinforceRanked.push_back({GetDivisionPriority(*held, false), held});
    for (CDivision* held : upgrade) upgradeRanked.push_back({GetDivisionPriority(*held, true), held});
    auto consider = [&](CDivision* division) {
        if (CanReinforce(*division)) reinforceRanked.push_back({GetDivisionPriority(*division, false), division});
        if (CanUpgrade(*division)) upgradeRanked.push_back({GetDivisionPriority(*division, true), division});
    };
    const int own = GetIndex();
    // Only while some unit is under this country's command can another country's list hold one.
    if (!CVQUnit::CommandsNoUnit(own)) {
        for (CVQCountry* other : g_countries) {
            if (!other || other == this) continue;
            for (auto* node = other->GetUnits().GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value && node->value->IsArmy() && node->value->m_controller == own)
                    for (auto& division : node->value->m_divisions) consider(division.get());
        }
    }
    for (auto* node = m_units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->GetControllingCountry() == this)
            for (auto& division : node->value->m_divisions) consider(division.get());
    for (const auto& division : divisions)
        if (division && !division->m_heldBack) consider(division.get());
    for (auto [ranked, list] : {std::pair{&reinforceRanked, &reinforce}, std::pair{&upgradeRanked, &upgrade}}) {
        std::stable_sort(ranked->begin(), ranked->end(),
                         [](const SRanked& a, const SRanked& b) { return a.priority > b.priority; });
        list->clear();
        for (const SRanked& entry : *ranked) list->push_back(entry.division);
    }
}

// Both lists are drawn up once, before a division changes, so strength gained in reinforcing does
// not alter who is upgraded that day. With apply false the two division steps still work out needs
// and counts, but leave divisions, manpower and resources as they are.
void CVQCountry::UpgradeDivisions(bool apply) {
    RepairBuildings();
    std::vector<CDivision*> reinforce;
    std::vector<CDivision*> upgrade;
    CollectUpkeepDivisions(reinforce, upgrade);
    ReinforceDivisions(reinforce, apply);
    UpgradeDivisionModels(upgrade, apply);
}

void CVQCountry::ReinforceDivisions(const std::vector<CDivision*>& list, bool apply) {
    // The budget is used up in list order, so the divisions at the front are paid first and the
    // last ones may get nothing.
    float budget = g_ruleProduction ? static_cast<float>(ic) * reinforcement : free.ic;
    // The totals are cleared before the early return, so a day on which nothing can be reinforced
    // shows no leftover need from the day before.
    reinforcementNeed = reinforcementManpowerNeed = reinforcementManpower = 0.0f;
    // Without a repair factor no division can be brought back to strength.
    if (!(repair_mod > 0.0f) || !g_global) return;
    const float categoryFactor = 1.0f + SumCountryModifiers(GetIndex(), kModProductionCategory, kReinforceCategory);
    for (CDivision* v : list) {
        const CVQUnit* unit = v->m_unit;
        if (v->GetKind() == kUnitNaval && (!unit || !unit->GetProvince() || unit->GetProvince()->IsWater())) continue;
        const int t = v->m_type;
        const CDivisionTemplate* model = g_global->GetDivisionModel(t, v->m_model);
        const CDivisionTemplate* added = t >= 0 && t < kCountryDivisionTypes ? divisionTemplates[t].get() : nullptr;
        if (!model || !added || !(v->m_maxStrength > 0.0f)) continue;
        const float cost = model->cost + added->cost;
        const float buildDays = static_cast<float>(model->buildTime + added->buildTime);
        const float men = model->manpower + added->manpower;
        const float mp = std::max(0.1f, men) * MiscEconomy(25);
        const float k = std::max(0.01f, 1.0f + SumCountryModifiers(GetIndex(), kModDivisionType, t));
        float icCost = cost * k * MiscEconomy(26) * categoryFactor;
        float days = (1.0f / repair_mod) * MiscEconomy(27) * buildDays * k;
        if (unit) {
            // Poor supply slows the work without making it dearer in total: an efficiency of 50
            // gives s = 0.5, which doubles the days and halves the daily cost, as long as neither
            // falls to its floor of 1.
            const float s = GetSupplyEfficiency(unit->GetLocation()) / 100.0f;
            if (!(s > 0.0f)) continue;
            days /= s;
            icCost *= s;
        }
        days = std::max(1.0f, days);
        icCost = std::max(1.0f, icCost);
        // Take 80 of 100 strength, an icCost of 5, 10 days and ample manpower and budget: missing
        // is 0.2, icCost drops to 1, need is 1, r is 1 and gain is 1 * 100 / 10 = 10, so the
        // division ends the day at 90 for 1 IC.
        const float missing = (v->m_maxStrength - v->m_strength) / v->m_maxStrength;
        const float manpowerNeed = missing * mp;
        reinforcementManpowerNeed += manpowerNeed;
        const float q = mp / days;
        // q is the manpower a full day's work takes. If the country has less, the share shrinks
        // with it: 0.5 manpower against a q of 1 gives w = 0.5.
        const float w = std::min(1.0f, manpower / q);
        // The list must hold only divisions below full strength, as CanReinforce ensures. At full
        // strength missing would be 0, and so would the cost that the budget is divided by below.
        if (missing < 1.0f) icCost *= missing;
        const float need = (v->m_maxStrength / 100.0f * w) * icCost;
        reinforcementNeed += need;
        float r = std::max(0.0f, std::min(budget / icCost, v->m_maxStrength / 100.0f * w));
        float gain = r * 100.0f / days;
        // A division that fills up today leaves both need totals, and r is worked back from the
        // smaller gain so that it pays only for what it takes: 5 missing strength at 10 days gives
        // r = 5 * 10 / 100 = 0.5.
        if (v->m_strength + gain >= v->m_maxStrength) {
            gain = v->m_maxStrength - v->m_strength;
            reinforcementNeed -= need;
            reinforcementManpowerNeed -= manpowerNeed;
            r = gain * days / 100.0f;
        }
        if (apply) {
            SpendResources(*this, r * icCost);
            v->m_strength = std::min(v->m_maxStrength, v->m_strength + gain);
            // New men dilute the experience. The strength is already raised here, so going from 80
            // to 90 with experience 45 gives (1 - 10 / 90) * 45 = 40.
            if (v->m_strength > 0.0f) v->m_experience = std::max(0.0f, (1.0f - gain / v->m_strength) * v->m_experience);
            AddManpower(-r * q);
        }
        budget -= r * icCost;
        reinforcementManpower += r * q;
    }
}

void CVQCountry::UpgradeDivisionModels(const std::vector<CDivision*>& list, bool apply) {
    float budget = static_cast<float>(ic) * upgrading;
    upgradeNeed = 0.0f;
    upgradingDivisions = upgradingBrigades = 0;
    if (!g_global) return;
    // The scale skips 0: a free_market of 4 gives -1 and 5 gives 1. With both policies at 4, y is
    // 1 + 0.05 + 0.05 * 6 = 1.35. It multiplies the cost as well as the time of an upgrade.
    int a = (policy ? policy->free_market : 4) - 5;
    if (a >= 0) a += 1;
    const float y = 1.0f - 5.0f * static_cast<float>(a) / 100.0f +
                    0.05f * static_cast<float>(10 - (policy ? policy->professional_army : 4));
    const float s = GetPolicyCostFactor();
    const float categoryFactor = 1.0f + SumCountryModifiers(GetIndex(), kModProductionCategory, kUpgradeCategory);
    // Too little transport limits the share of a day's work each upgrade may get: a capacity of 50
    // against 100 used gives 0.5. The small floor keeps the division defined when none is used.
    const float transport = std::min(1.0f, static_cast<float>(tcCapacity) / std::max(static_cast<float>(tcUsed), 0.001f));
    const bool local = IsLocalHuman();
    // Spends the day's share of one upgrade and advances its progress; true when it finished.
    const auto advance = [&](float& progress, float icCost, float days, float z) {
        upgradeNeed += z * icCost;
        // r is the part of a full day's work that gets paid. With 2 IC left, a cost of 4 and z at
        // 1 it is 0.5, which over 10 days adds 0.05 to the progress. Without apply the budget
        // still shrinks, but the progress stands still and nothing finishes.
        const float r = std::max(0.0f, std::min(budget / icCost, z));
        bool finished = false;
        if (apply) {
            SpendResources(*this, r * icCost);
            progress += r / days;
            finished = progress >= 1.0f;
        }
        budget -= r * icCost;
        return finished;
    };
    const auto announce = [&](const CDivision& v, const std::string& first, const std::string& second, float need) {
        if (!local) return;
        PostMessageWith2ArgsAtPosition(kMessageUpgradeFinished, GetIndex(), "", first, second, v.GetID(),
                                       kUpkeepDivisionWindow);
        if (g_sound) g_sound->PlayDefault(kSoundUpgradeFinished);
        upgradeNeed -= need;
    };
    for (CDivision* v : list) {
        const int type = v->m_type;
        if (type < 0 || type >= kCountryDivisionTypes) continue;
        float supply = 1.0f;
        float z = transport;
        if (const CVQUnit* unit = v->m_unit) {
            supply = GetSupplyEfficiency(unit->GetLocation()) / 100.0f;
            if (!(supply > 0.0f)) continue;
            // An army is also held back by the supply its owner can bring to the place, which
            // matters when another country commands it. The factor never falls below a tenth.
            if (unit->IsArmy())
                if (const CVQCountry* owner = GetCountry(unit->m_owner))
                    z *= std::max(0.1f, owner->GetSupplyEfficiency(unit->GetLocation()) / 100.0f);
        }

        // The division's own model; ships only upgrade their attachments.
        const CVQCountry* recorded = GetCountry(v->m_country);
        const bool naval = v->GetKind() == kUnitNaval;
        // The country recorded in the division must hold the next model as well, so a division
        // under foreign command does not move to a model its own country lacks.
        const bool newer = !naval && HoldsModel(models[type], int64_t{v->m_model} + 1) &&
                           (!recorded || HoldsModel(recorded->models[type], int64_t{v->m_model} + 1));
        const bool toArmour = !naval && !newer && type == kLightArmour && v->m_model == 2 && HoldsModel(models[kArmour], 2);
        const int targetType = toArmour ? kArmour : type;
        // Model 2 exists only if the list has at least three entries; with a shorter list the
        // crossing leads to model 0.
        const int targetModel = toArmour ? (g_global->divisionModels[kArmour].size() <= 2 ? 0 : 2) : v->m_model + 1;
        const CDivisionTemplate* target = newer || toArmour ? g_global->GetDivisionModel(targetType, targetModel) : nullptr;
        const CDivisionTemplate* added = divisionTemplates[targetType].get();
        // A type without the model has nothing to upgrade to.
        if (target && added) {
            ++upgradingDivisions;
            const float k = std::max(0.01f, 1.0f + SumCountryModifiers(GetIndex(), kModDivisionType, type));
            float icCost = std::max(1.0f, y * k * (target->cost + added->cost) * s * (v->m_maxStrength / 100.0f) *
                                              target->upgradeCostFactor * MiscEconomy(28) * categoryFactor);
            float x = y * s * k * static_cast<float>(target->buildTime + added->buildTime) * target->upgradeTimeFactor;
            // Catching up goes faster by the square of the gap: a best model of 5 against model 2
            // is 3 behind, so the time is divided by 9. The daily cost stays the same.
            const int behind = GetBestDivisionModel(type) - v->m_model;
            if (behind > 1) x /= static_cast<float>(behind * behind);
            float days = MiscEconomy(29) * x / supply;
            icCost *= supply;
            days = std::max(1.0f, days);
            if (advance(v->m_upgradeProgress, icCost, days, z)) {
                // Both values are read before ApplyModelAndBrigade and written back afterwards, so
                // the new model does not refill a weakened division. Strength is held to the
                // maximum in force after the change.
                const float strength = v->m_strength;
                const float organisation = v->m_organisation;
                v->m_type = targetType;
                v->m_model = targetModel;
                v->ApplyModelAndBrigade(*target, v->GetBrigadeType(0), v->GetBrigadeModel(0), false);
                v->m_strength = std::min(v->m_maxStrength, strength);
                v->m_organisation = std::max(0.0f, organisation);
                v->m_upgradeProgress = 0.0f;
                announce(*v, v->GetName(), GetDivisionModelName(targetType, targetModel), z * icCost);
            }
        }

        // The attachments, each on its own progress.
        for (int j = 0; j < v->GetBrigadeCount() && j < CNavalDivision::kAttachmentSlots; ++j) {
            const int bt = v->GetBrigadeType(j);
            const int model = v->GetBrigadeModel(j);
            if (bt <= 0 || bt >= kCountryBrigadeTypes || !HoldsModel(models[kCountryDivisionTypes + bt], int64_t{model} + 1)) continue;
            const CDivisionTemplate* record = g_global->GetBrigadeModel(bt, model);
            const CDivisionTemplate* extra = brigadeTemplates[bt].get();
            if (!record || !extra) continue;
            ++upgradingBrigades;
            const float k = 1.0f + SumCountryModifiers(GetIndex(), kModDivisionExtra, bt);
            float icCost = categoryFactor * s * y * k * (record->cost + extra->cost) * record->upgradeCostFactor *
                           MiscEconomy(28);
            float x = s * y * k * static_cast<float>(record->buildTime + extra->buildTime) * record->upgradeTimeFactor;
            const int behind = GetBestBrigadeModel(bt) - model;
            if (behind > 1) x /= static_cast<float>(behind * behind);
            float days = MiscEconomy(29) * x / supply;
            icCost = std::max(1.0f, icCost * supply);
            days = std::max(1.0f, days);
            if (!advance(v->m_brigadeUpgradeProgress[j], icCost, days, z)) continue;
            // A ship swaps the model of that attachment in place; others take the brigade off first.
            if (!naval) v->RemoveBrigade();
            v->SetBrigade(bt, model + 1);
            // Progress above 1 is not carried over; the following model starts again from 0.
            v->m_brigadeUpgradeProgress[j] = 0.0f;
            announce(*v, FormatText("%s %s", g_text.Lookup("UFIN_BRIG_STRING"), v->GetName()),
                     GetBrigadeModelName(bt, model + 1), z * icCost);
        }
    }
}

int CVQCountry::GetUnusedIC() const {
    const float n = static_cast<float>(ic);
    const float unused = std::max(0.0f, n * production - SumProductionItemCost()) +
                         Positive(n * reinforcement - reinforcementNeed) + Positive(n * upgrading - upgradeNeed) +
                         Positive(n * repairShare - repairNeed);
    return static_cast<int>(std::lround(unused));
}
