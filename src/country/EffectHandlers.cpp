// The effect handlers of technologies, scripted effects and host decisions: modifiers and flags of
// the country, division and template values, allowed types and models, technology lists,
// resource stocks, a province's resources and key points, peace and military access. Each reads
// its payload record, changes the country and answers 3 (366 without a project answers 0).
// Indices from an event that lie outside their table change nothing; so does a value that is not
// a finite number, which no sender makes.
#include "country/EffectHandlers.h"

#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/CommandEvents.h"
#include "events/RecordEvents.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "rules/Global.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "scripted/CommandExecution.h"
#include "shell/GameMessages.h"
#include "shell/Player.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// First half of a technology's identity. Payloads carry only the id, and the handlers pair it with
// this number to look the technology up or to list it.
constexpr uint16_t kTechnologyType = 17;
// Game message kinds.
constexpr int kMessageRemoveTech = 11;        // "REMOVETECH"
constexpr int kMessagePeaceAccept = 23;       // "PEACEACCEPT"
constexpr int kMessagePeaceAcceptOther = 46;  // "PEACEACCEPTOTHER"

// The caller picks T, so a handler must name the record that its event carries.
template <class T>
T Payload(const CVQEvent* event) {
    return DecodeEvent<T>(*event);
}

// Floors do not stop a NaN: std::max(NaN, floor) returns its first argument because the comparison
// is false. The value has to be tested before it reaches a sum.
bool Finite(float v) { return std::isfinite(v); }

// The bound comes from the array's own size. The signed 64-bit index lets -1 fail the first
// comparison instead of turning into a huge unsigned number.
template <size_t N, class T>
bool InTable(const T (&)[N], int64_t index) {
    return index >= 0 && index < static_cast<int64_t>(N);
}

// Adds and applies the floor afterwards.
void AddWithFloor(float& field, float amount, float floor) { field = std::max(field + amount, floor); }

// The technology application of the id, or null.
const CTechnologyApp* FindTechnology(int32_t id) {
    // A null lookup result and an object of another class both come out of the cast as null, so
    // callers need one test for both.
    return dynamic_cast<const CTechnologyApp*>(LookupIdentity(CVQID(kTechnologyType, id)));
}

// Lists hold identities, not pointers, so membership is a comparison with an identity built from
// the id.
bool HoldsTechnology(const CList<CVQID>& list, int32_t id) { return list.Contains(CVQID(kTechnologyType, id)); }

// The range tests must stay in front, since they guard the array access. Only a flag of exactly 1
// counts.
bool PlayedHere(int id) { return id >= 0 && id < kCountryCount && g_humanPlayerFlags[id] == 1; }

}  // namespace

int TruncateToInt(float value) {
    if (!std::isfinite(value)) return 0;
    const double clamped = std::clamp(static_cast<double>(value), static_cast<double>(std::numeric_limits<int32_t>::min()),
                                      static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int>(clamped);
}

// The fraction is cut toward zero before the clamp: 12.9 gives 12, -12.9 gives -12 and 40000 gives
// 32767.
int16_t SaturateToInt16(double value) {
    if (!std::isfinite(value)) return 0;
    const double truncated = std::trunc(value);
    return static_cast<int16_t>(std::clamp(truncated, -32768.0, 32767.0));
}

// Keeps the list without duplicates and with the highest model first. Inserting 3 into {5, 2}
// stops at 2, the first smaller entry, and gives {5, 3, 2}. If no entry is smaller, find_if
// returns the end and the model is appended.
void InsertModelDescending(std::vector<short>& models, short model) {
    if (std::find(models.begin(), models.end(), model) != models.end()) return;
    const auto at = std::find_if(models.begin(), models.end(), [model](short entry) { return entry < model; });
    models.insert(at, model);
}

// ---- Division and template values -----------------------------------------------------------------

void ApplyDivisionStat(CDivision& d, int stat, float v, bool brigadeEvent) {
    // The class decides which field a stat number means, and a stat that does not fit the class
    // changes no field. Stat 5, for instance, is the sea attack of a naval division and the naval
    // attack of an air division.
    const int kind = d.GetClassKind();
    const bool land = kind == kUnitLand, air = kind == kUnitAir, naval = kind == kUnitNaval;
    // The floor applies to each sum, so a change cannot always be undone by its opposite: 3 with
    // -5 ends at 0, and a later +5 gives 5, not 3.
    auto add = [v](float& field) { AddWithFloor(field, v, 0.0f); };
    switch (stat) {
        case 0: if (land || air) add(d.m_softAttack); break;
        case 1: if (land || air) add(d.m_hardAttack); break;
        case 2: add(d.m_airAttack); break;
        case 3: if (naval) add(d.m_subAttack); break;
        case 4: if (naval) add(d.m_convoyAttack); break;
        case 5:
            if (naval) add(d.m_seaAttack);
            if (air) add(d.m_navalAttack);
            break;
        case 6: if (naval) add(d.m_shoreBombardment); break;
        case 7: if (air) add(d.m_strategicAttack); break;
        case 8: if (land) add(d.m_defensiveness); break;
        case 9: if (land) add(d.m_toughness); break;
        // A percentage of the current value, so repeated changes compound: softness 80 with -25
        // becomes 60, and a second -25 makes it 45. At -100 or below the result is 0.
        case 10: if (land) d.m_softness = std::max(0.0f, d.m_softness * (1.0f + v / 100.0f)); break;
        case 11: if (land) add(d.m_suppression); break;
        case 12: add(d.m_airDefence); break;
        case 13: if (naval) add(d.m_seaDefence); break;
        // Morale has no floor here, so a large negative change can take it below zero.
        case 14: d.m_morale += v; break;
        // The sum starts from the getter's result, not from the stored field, and the result is
        // then written to the field.
        case 18: d.m_maxSpeed = std::max(0.0f, d.GetMaxSpeed() + v); break;
        case 19: add(d.m_maxOrganisation); break;
        case 20: if (land) add(d.m_transportWeight); break;
        // The stored consumption is scaled by maximum strength before the change is added. With
        // strength 50, consumption 2 and a change of 1, the setter receives 0.5 * 2 + 1 = 2. Fuel
        // below works the same way.
        case 21: d.SetSupplyConsumption(d.m_maxStrength / 100.0f * d.m_supplyConsumption + v); break;
        case 22: d.SetFuelConsumption(d.m_maxStrength / 100.0f * d.m_fuelConsumption + v); break;
        case 23:
            if (naval) add(d.m_range);
            if (air) {
                // For air divisions the change starts from the shorter of the two ranges; a
                // brigade range below 1 counts as no limit. With range 1000, brigade range 800 and
                // a change of 100, the stored range becomes 900.
                const float r = d.m_brigadeRange < 1.0f ? d.m_range : std::min(d.m_brigadeRange, d.m_range);
                d.m_range = std::max(0.0f, v + r);
            }
            break;
        case 24: if (naval) add(d.m_visibility); break;
        case 25: if (naval || air) add(d.m_surfaceDetection); break;
        case 26: if (naval || air) add(d.m_airDetection); break;
        case 27: if (naval) add(d.m_subDetection); break;
        case 29: if (naval) add(d.m_transportCapability); break;
        // Stats 30 to 34 react to division events only; the same numbers in a brigade event leave
        // the division's fields alone.
        case 30: if (land && !brigadeEvent) add(d.m_speedCapArt); break;
        case 31: if (land && !brigadeEvent) add(d.m_speedCapEng); break;
        case 32: if (land && !brigadeEvent) add(d.m_speedCapAt); break;
        case 33: if (land && !brigadeEvent) add(d.m_speedCapAa); break;
        case 34: if (land && !brigadeEvent) add(d.m_artilleryBombardment); break;
        default: break;  // 15-17 and 28 concern templates only; others nothing
    }
    // Set after every stat number, including those that changed no field for this class.
    d.m_statsDirty = true;
}

// The slots of the values array depend on the template's kind. Slots 0 to 6 are used alike for all
// kinds, while 7 to 13 are shared between different stats: slot 9 takes stat 0 for land, stat 1
// for air and stat 3 for naval. Check all three kinds before moving a slot.
void ApplyTemplateStat(CDivisionTemplate& t, int stat, float v, bool percent, const CDivisionTemplate* base,
                       bool brigadeEvent) {
    const bool land = t.kind == 2, air = t.kind == 1, naval = t.kind == 4;
    float* values = t.values;
    switch (stat) {
        case 0:
            if (land) values[9] += v;
            if (air) values[8] += v;
            break;
        case 1:
            if (land) values[8] += v;
            if (air) values[9] += v;
            break;
        case 2: values[2] += v; break;
        case 3: if (naval) values[9] += v; break;
        case 4: if (naval) values[8] += v; break;
        case 5:
            if (naval) values[7] += v;
            if (air) values[10] += v;
            break;
        case 6: if (naval) values[10] += v; break;
        case 7: if (air) values[7] += v; break;
        case 8: if (land) values[11] += v; break;
        // Stats 9, 10 and 11 stop at zero. The plain additions around them have no floor, so those
        // template values can go negative.
        case 9: if (land) AddWithFloor(values[12], v, 0.0f); break;
        case 10: if (land) values[7] = std::max(0.0f, values[7] * (1.0f + v / 100.0f)); break;
        case 11: if (land) AddWithFloor(values[13], v, 0.0f); break;
        case 12: values[3] += v; break;
        case 13: if (naval) values[11] += v; break;
        case 14: values[1] += v; break;
        case 15: {
            // A percentage is taken from the base model, not from the current template, so
            // repeated changes do not compound. With base 200, current 150 and -10, the change is
            // -20 and the result 130. Without a base model a percentage changes nothing.
            const double change = percent ? (base ? base->buildTime * static_cast<double>(v) / 100.0 : 0.0) : v;
            // Build time is a whole number, so the change is rounded, halves away from zero: 10
            // percent off a base of 25 is -2.5 and takes away 3. The sum is clamped in double so
            // that the cast stays in range.
            t.buildTime = static_cast<int>(std::clamp(static_cast<double>(t.buildTime) + std::round(change),
                                                      static_cast<double>(std::numeric_limits<int32_t>::min()),
                                                      static_cast<double>(std::numeric_limits<int32_t>::max())));
            break;
        }
        // Uses the base model as the build time does, but keeps the fraction: 10 percent off a
        // base cost of 8 takes away 0.8.
        case 16: t.cost += percent ? (base ? base->cost * v / 100.0f : 0.0f) : v; break;
        case 17: t.manpower += v; break;
        case 18: values[4] += v; break;
        case 19: values[0] += v; break;
        case 20: if (land) t.transportWeight += v; break;
        // The change is added to the stored value directly; the strength scaling used for a
        // division's consumption has no part here.
        case 21: t.SetSupplyConsumption(values[5] + v); break;
        case 22: t.SetFuelConsumption(values[6] + v); break;
        case 23: if (naval || air) values[12] += v; break;
        case 24: if (naval) values[16] += v; break;
        case 25: if (naval || air) values[13] += v; break;
        case 26: if (naval || air) values[14] += v; break;
        case 27: if (naval) values[15] += v; break;
        case 29: if (naval) t.transportCapability += v; break;
        case 30: if (land && !brigadeEvent) t.speedCapArt += v; break;
        case 31: if (land && !brigadeEvent) t.speedCapEng += v; break;
        case 32: if (land && !brigadeEvent) t.speedCapAt += v; break;
        case 33: if (land && !brigadeEvent) t.speedCapAa += v; break;
        default: break;  // 28, 34 and stats above 34: nothing
    }
}

namespace {

// 384 and 385 share everything but the collection of divisions and the template tables.
int UpdateTypeValue(CVQCountry& self, const CVQEvent* event, bool brigadeEvent) {
    const auto record = Payload<CVQUpdateDivisionData>(event);
    const int type = record.type;
    // Division and brigade types are numbered separately, so the limit must follow the event. The
    // type later indexes the template table without another check.
    const int typeCount = brigadeEvent ? kCountryBrigadeTypes : kCountryDivisionTypes;
    if (type < 0 || type >= typeCount || record.stat < 0 || record.stat > 34 || !Finite(record.value))
        return kEventConsumed;
    const float v = record.value;
    // A nonzero templatesOnly leaves existing divisions as they are, and the template further down
    // still changes.
    if (record.templatesOnly == 0) {
        std::vector<CDivision*> divisions;
        if (!brigadeEvent) {
            // Division changes follow control, not ownership. The units of all countries are
            // searched, so a foreign unit under this country's control is included, and its own
            // unit under foreign control is left out.
            for (CVQCountry* country : g_countries) {
                if (!country) continue;
                for (auto* node = country->GetUnits().GetHeadNode(); node; node = node->next) {
                    CVQUnit* unit = node->removed ? nullptr : node->value;
                    if (!unit || unit->GetControllingCountry() != &self) continue;
                    for (auto& d : unit->m_divisions)
                        if (d && d->m_type == type) divisions.push_back(d.get());
                }
            }
            // Divisions held by the country itself belong to no unit in the walk above and need a
            // pass of their own.
            for (auto& d : self.divisions)
                if (d && d->m_type == type) divisions.push_back(d.get());
        } else {
            // Brigade changes look only at the country's own unit list and do not ask who controls
            // the unit. A division matches by its brigade in slot 0.
            for (auto* node = self.GetUnits().GetHeadNode(); node; node = node->next) {
                CVQUnit* unit = node->removed ? nullptr : node->value;
                if (!unit) continue;
                for (auto& d : unit->m_divisions)
                    if (d && d->GetBrigadeType(0) == type) divisions.push_back(d.get());
            }
            for (auto& d : self.divisions)
                if (d && d->GetBrigadeType(0) == type) divisions.push_back(d.get());
        }
        // A division sits in one place only, but the walk must never apply a change twice.
        std::sort(divisions.begin(), divisions.end());
        // std::unique drops only neighbouring equal pointers, so it depends on the sort before it.
        divisions.erase(std::unique(divisions.begin(), divisions.end()), divisions.end());
        for (CDivision* d : divisions) ApplyDivisionStat(*d, record.stat, v, brigadeEvent);
    }
    // A type without a template has an empty slot; the divisions have already been changed by
    // then, and only the template step is skipped.
    CDivisionTemplate* target = brigadeEvent ? self.brigadeTemplates[type].get() : self.divisionTemplates[type].get();
    if (target) {
        const CDivisionTemplate* base = nullptr;
        // Model 0 of the type is the reference for percentages. Without global data the reference
        // stays null: percentages then come to nothing, while plain amounts still apply.
        if (g_global) base = brigadeEvent ? g_global->GetBrigadeModel(type, 0) : g_global->GetDivisionModel(type, 0);
        ApplyTemplateStat(*target, record.stat, v, record.percent != 0, base, brigadeEvent);
    }
    return kEventConsumed;
}

}  // namespace

int CVQCountry::OnUpdateDivisionValue(CVQEvent* event) { return UpdateTypeValue(*this, event, false); }

int CVQCountry::OnUpdateExtraValue(CVQEvent* event) { return UpdateTypeValue(*this, event, true); }

int CVQCountry::OnNewUnitModel(CVQEvent* event) {
    const auto record = Payload<CVQNewModelData>(event);
    const bool brigade = record.brigade == 1;
    if (record.type < 0 || record.type >= (brigade ? kCountryBrigadeTypes : kCountryDivisionTypes)) return kEventConsumed;
    // One array serves both kinds, with division types first and brigade types behind them.
    // Brigade type 2 is found at kCountryDivisionTypes + 2. The check above uses each kind's own
    // count, so a division type cannot reach a brigade's entry.
    InsertModelDescending(models[(brigade ? kCountryDivisionTypes : 0) + record.type], record.model);
    return kEventConsumed;
}

int CVQCountry::OnActivateUnitType(CVQEvent* event) {
    const auto record = Payload<CVQActivateDivisionTypeData>(event);
    // Any nonzero brigade value selects the brigade table here, while OnNewUnitModel accepts only
    // 1.
    if (record.brigade != 0) {
        if (InTable(allowed_brigades, record.type)) allowed_brigades[record.type] = record.value != 0;
    } else if (InTable(allowed_divisions, record.type)) {
        allowed_divisions[record.type] = record.value != 0;
    }
    return kEventConsumed;
}

int CVQCountry::OnScrapBrigadeModel(CVQEvent* event) {
    const auto record = Payload<CVQIntFloatEventData>(event);
    // The record's integer is the type and its float is the model number. The model is cut to a
    // whole number and held to 16 bits, so 7.0 is stored as 7. Entries are appended in order of
    // arrival, with no sorting or search for duplicates.
    if (record.value >= 0 && record.value < kCountryBrigadeTypes && Finite(record.factor))
        obsolete_models[kCountryDivisionTypes + record.value].push_back(SaturateToInt16(TruncateToInt(record.factor)));
    return kEventConsumed;
}

int CVQCountry::OnScrapDivisionModel(CVQEvent* event) {
    const auto record = Payload<CVQIntFloatEventData>(event);
    // Division types use the front part of the array that OnScrapBrigadeModel fills from
    // kCountryDivisionTypes onward.
    if (record.value >= 0 && record.value < kCountryDivisionTypes && Finite(record.factor))
        obsolete_models[record.value].push_back(SaturateToInt16(TruncateToInt(record.factor)));
    return kEventConsumed;
}

// ---- Modifiers and flags ------------------------------------------------------------------------

int CVQCountry::OnCombatEventChance(CVQEvent* event) {
    const float v = Payload<CVQFloatEventData>(event).value;
    if (!Finite(v)) return kEventConsumed;
    // The order of this array is the order of event numbers from 120 to 126 and must not change.
    // Event 123 gives index 3, the ambush chance, and a payload of 5 adds 0.05 to it.
    float* const chances[] = {&counterattack, &assault, &encirclement, &ambush, &delay, &tactical_withdrawal,
                              &breakthrough};
    const int index = static_cast<int>(event->GetType()) - 120;
    if (index >= 0 && index < 7) *chances[index] += v / 100.0f;
    return kEventConsumed;
}

int CVQCountry::OnEnableTask(CVQEvent* event) {
    const int32_t mission = Payload<CVQIntData>(event).value;
    // Missions are only switched on here; the payload has no value for switching one off.
    if (InTable(allowedMissions, mission)) allowedMissions[mission] = true;
    return kEventConsumed;
}

int CVQCountry::OnCountryModifier(CVQEvent* event) {
    const float v = Payload<CVQFloatEventData>(event).value;
    if (!Finite(v)) return kEventConsumed;
    switch (event->GetType()) {
        // The first two cases have no floor, and their scales differ: 382 takes a percentage, 383
        // adds the payload as it stands.
        case 382: hq_supply_eff += v / 100.0f; break;
        case 383: sce_frequency += v; break;
        // The floor keeps the modifier above zero: 0.05 with a payload of -10 would be -0.05 and
        // is held at 0.01. The other percentage cases from here on do the same.
        case 427: AddWithFloor(tc_mod, v / 100.0f, 0.01f); break;
        case 428: AddWithFloor(tc_occupied_mod, v / 100.0f, 0.01f); break;
        case 429: AddWithFloor(attrition_mod, v / 100.0f, 0.01f); break;
        case 430: AddWithFloor(trickleback_mod, v / 100.0f, 0.01f); break;
        // Replaces the value instead of adding, so the last event counts. The fraction is cut.
        case 431: max_amphib_mod = TruncateToInt(v); break;
        case 432: AddWithFloor(supply_dist_mod, v / 100.0f, 0.01f); break;
        case 433: AddWithFloor(repair_mod, v / 100.0f, 0.01f); break;
        case 434: AddWithFloor(research_mod, v / 100.0f, 0.01f); break;
        case 435: AddWithFloor(radar_eff, v / 100.0f, 0.01f); break;
        case 445: AddWithFloor(peacetime_ic_mod, v / 100.0f, 0.01f); break;
        default: break;
    }
    return kEventConsumed;
}

int CVQCountry::OnAllowDigIn(CVQEvent*) {
    allow_dig_in = true;
    return kEventConsumed;
}

int CVQCountry::OnNuclearCarrier(CVQEvent*) {
    nuclear_carrier = true;
    return kEventConsumed;
}

int CVQCountry::OnMissileCarrier(CVQEvent*) {
    missile_carrier = true;
    return kEventConsumed;
}

int CVQCountry::OnMiniSubBonus(CVQEvent* event) {
    const float v = Payload<CVQFloatEventData>(event).value;
    // The payload replaces the old bonus, so two events do not add up.
    if (Finite(v)) minisub_bonus = TruncateToInt(v);
    return kEventConsumed;
}

int CVQCountry::OnSurprise(CVQEvent* event) {
    const auto record = Payload<CVQChanceModifierData>(event);
    if (!Finite(record.value)) return kEventConsumed;
    // The selector is the position in this array: 0 land, 1 naval, 2 air. A payload of 10 adds
    // 0.1, and other selectors change nothing.
    float* const fields[] = {&land_surprise, &naval_surprise, &air_surprise};
    if (record.selector >= 0 && record.selector < 3) *fields[record.selector] += record.value / 100.0f;
    return kEventConsumed;
}

int CVQCountry::OnIntelligence(CVQEvent* event) {
    const auto record = Payload<CVQChanceModifierData>(event);
    if (!Finite(record.value)) return kEventConsumed;
    // Selector 3 changes the country's own value and 4 the enemy one. The payload is added without
    // percentage scaling or a floor, and OnArmyDetection follows the same pattern.
    if (record.selector == 3) intelligence += record.value;
    if (record.selector == 4) enemy_intelligence += record.value;
    return kEventConsumed;
}

int CVQCountry::OnArmyDetection(CVQEvent* event) {
    const auto record = Payload<CVQChanceModifierData>(event);
    if (!Finite(record.value)) return kEventConsumed;
    if (record.selector == 3) army_detection += record.value;
    if (record.selector == 4) enemy_army_detection += record.value;
    return kEventConsumed;
}

int CVQCountry::OnAaBatteries(CVQEvent* event) {
    const float v = Payload<CVQFloatEventData>(event).value;
    if (Finite(v)) AA_efficiency += v / 100.0f;
    return kEventConsumed;
}

int CVQCountry::OnIndustrialMultiplier(CVQEvent* event) {
    const auto record = Payload<CVQIndustrialModifierData>(event);
    if (!Finite(record.value)) return kEventConsumed;
    // Selectors 5 and 6 set a conversion rate outright. The same record type with selectors 7 to
    // 10 is read by OnIndustrialModifier, which adds.
    if (record.selector == 5) energy_to_oil = record.value;
    if (record.selector == 6) oil_to_rare_materials = record.value;
    return kEventConsumed;
}

int CVQCountry::OnIndustrialModifier(CVQEvent* event) {
    const auto record = Payload<CVQIndustrialModifierData>(event);
    const float v = record.value;
    if (!Finite(v)) return kEventConsumed;
    switch (record.selector) {
        case 7: industrial_modifier += v * 0.01f; break;
        // The one selector here that is not a percentage: a payload of 5 adds 5, while for the
        // other three it adds 0.05.
        case 8: supply_modifier += v; break;
        case 9: gearing_limit += v * 0.01f; break;
        case 10: gearing_efficiency += v * 0.01f; break;
        default: break;
    }
    return kEventConsumed;
}

int CVQCountry::OnEfficiencyModifier(CVQEvent* event) {
    const auto record = Payload<CVQEfficiencyModifierData>(event);
    const float v = record.value;
    if (!Finite(v)) return kEventConsumed;
    switch (record.selector) {
        case 0: land_fort_eff += v; break;
        case 1: coast_fort_eff += v; break;
        case 2: convoy_def_eff += v; break;
        // Replaces the old value, unlike the three sums above it.
        case 3: ground_def_eff = v; break;
        default: break;
    }
    return kEventConsumed;
}

int CVQCountry::OnCarrierLevel(CVQEvent* event) {
    // The level is set and not compared with the old one, so a later event can also lower it.
    carrier_level = Payload<CVQIntData>(event).value;
    return kEventConsumed;
}

int CVQCountry::OnUnitModifier(CVQEvent* event) {
    const auto record = Payload<CVQUnitModifierData>(event);
    // Row and column become one flat index with 48 entries to a row: row 2 and column 5 give 101,
    // which is split again into [2][5]. The arithmetic is 64-bit so that a large row cannot
    // overflow before the range check.
    const int64_t index = static_cast<int64_t>(record.row) * 48 + record.column;
    constexpr int64_t kEntries = static_cast<int64_t>(kCountryDivisionTypes) * 48;
    if (index < 0 || index >= kEntries || !Finite(record.value)) return kEventConsumed;
    int16_t& entry = modifiers[index / 48][index % 48];
    // Entries are whole 16-bit numbers. The fraction is lost at each event, so 10 with 0.5 stays
    // 10, and 32760 with 20 stops at 32767.
    entry = SaturateToInt16(static_cast<double>(entry) + static_cast<double>(record.value));
    return kEventConsumed;
}

int CVQCountry::OnExtraTc(CVQEvent* event) {
    // Added in 64 bits and clamped, because a signed int overflow would be undefined.
    const int64_t sum = static_cast<int64_t>(extra_tc) + Payload<CVQIntData>(event).value;
    extra_tc = static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
    // Must follow the assignment, so that the update sees the new extra_tc.
    UpdateTransportCapacity();
    return kEventConsumed;
}

int CVQCountry::OnTaskEfficiency(CVQEvent* event) {
    const auto record = Payload<CVQIntFloatEventData>(event);
    // The factor is added directly, not as a percentage, and the result is kept between 0.05 and
    // 10: 0.9 with 0.3 gives 1.2, while 0.9 with -2 gives 0.05.
    if (InTable(mission_efficiency, record.value) && Finite(record.factor))
        mission_efficiency[record.value] = std::clamp(mission_efficiency[record.value] + record.factor, 0.05f, 10.0f);
    return kEventConsumed;
}

int CVQCountry::OnMaxPositioning(CVQEvent* event) {
    const auto record = Payload<CVQIntFloatEventData>(event);
    // The factor is added as it stands, with no percentage scaling and no bounds. OnMinPositioning
    // treats its own table the same way.
    if (InTable(max_positioning, record.value) && Finite(record.factor)) max_positioning[record.value] += record.factor;
    return kEventConsumed;
}

int CVQCountry::OnMinPositioning(CVQEvent* event) {
    const auto record = Payload<CVQIntFloatEventData>(event);
    if (InTable(min_positioning, record.value) && Finite(record.factor)) min_positioning[record.value] += record.factor;
    return kEventConsumed;
}

int CVQCountry::OnAllowBuilding(CVQEvent* event) {
    const int32_t type = Payload<CVQIntData>(event).value;
    if (InTable(allowed_buildings, type)) allowed_buildings[type] = true;
    return kEventConsumed;
}

int CVQCountry::OnEvent442(CVQEvent*) {
    allow_convoy_escorts = true;
    return kEventConsumed;
}

int CVQCountry::OnEvent443(CVQEvent* event) {
    // The pool is a float, so the whole number is converted first. OnConvoyPool adds to the same
    // pool from a float payload.
    transports += static_cast<float>(Payload<CVQIntData>(event).value);
    return kEventConsumed;
}

int CVQCountry::OnEvent444(CVQEvent* event) {
    escorts += static_cast<float>(Payload<CVQIntData>(event).value);
    return kEventConsumed;
}

int CVQCountry::OnManpowerMod(CVQEvent* event) {
    const float v = Payload<CVQIntFloatEventData>(event).factor;
    // Only the record's float is used; its integer has no effect here.
    if (Finite(v)) AddWithFloor(relative_manpower, v / 100.0f, 0.01f);
    return kEventConsumed;
}

int CVQCountry::OnBuildingProdMod(CVQEvent* event) {
    const auto record = Payload<CVQIntFloatEventData>(event);
    // The sign is turned, so a positive percentage lowers the stored number: 1.0 with 20 becomes
    // 0.8. The floor of 0.1 holds it there when the reductions add up to more.
    if (InTable(building_eff_mod, record.value) && Finite(record.factor))
        AddWithFloor(building_eff_mod[record.value], -record.factor / 100.0f, 0.1f);
    return kEventConsumed;
}

int CVQCountry::OnBuildingEffMod(CVQEvent* event) {
    const auto record = Payload<CVQIntFloatEventData>(event);
    // The sign is kept here, so 1.0 with 20 becomes 1.2, under the same floor of 0.1.
    if (InTable(building_prod_mod, record.value) && Finite(record.factor))
        AddWithFloor(building_prod_mod[record.value], record.factor / 100.0f, 0.1f);
    return kEventConsumed;
}

int CVQCountry::OnConvoyProdMod(CVQEvent* event) {
    const auto record = Payload<CVQIntFloatEventData>(event);
    // The sign is turned as in OnBuildingProdMod: 1.0 with 25 becomes 0.75.
    if (InTable(convoy_prod_mod, record.value) && Finite(record.factor))
        AddWithFloor(convoy_prod_mod[record.value], -record.factor / 100.0f, 0.1f);
    return kEventConsumed;
}

int CVQCountry::OnGasAttack(CVQEvent*) {
    gas_attack = true;
    return kEventConsumed;
}

int CVQCountry::OnGasProtection(CVQEvent*) {
    gas_protection = true;
    return kEventConsumed;
}

int CVQCountry::OnBelligerence(CVQEvent* event) {
    const float v = Payload<CVQFloatEventData>(event).value;
    // Added in full points, not hundredths, and never left below zero.
    if (Finite(v)) AddWithFloor(belligerence, v, 0.0f);
    return kEventConsumed;
}

int CVQCountry::OnMaxReactorSize(CVQEvent* event) {
    max_reactor_size = Payload<CVQIntData>(event).value;
    return kEventConsumed;
}

int CVQCountry::OnNukeDamage(CVQEvent* event) {
    const float v = Payload<CVQFloatEventData>(event).value;
    if (Finite(v)) nuke_damage += v;
    return kEventConsumed;
}

int CVQCountry::OnABombAllowed(CVQEvent*) {
    abomb_production = true;
    return kEventConsumed;
}

// ---- Technology lists -----------------------------------------------------------------------------

int CVQCountry::OnDeactivateTech(CVQEvent* event) {
    const int32_t id = Payload<CVQIntData>(event).value;
    // An unknown id is dropped, and a technology already in the list is not entered a second time.
    if (FindTechnology(id) && !HoldsTechnology(deactivate, id)) deactivate.AddTail(CVQID(kTechnologyType, id));
    return kEventConsumed;
}

int CVQCountry::OnDeDeactivateTech(CVQEvent* event) {
    const int32_t id = Payload<CVQIntData>(event).value;
    // Lifts what OnDeactivateTech entered. OnActivateTech leads here too, so both events must keep
    // the same payload record.
    if (FindTechnology(id)) deactivate.Remove(CVQID(kTechnologyType, id));
    return kEventConsumed;
}

int CVQCountry::OnActivateTech(CVQEvent* event) { return OnDeDeactivateTech(event); }

int CVQCountry::OnGainTech(CVQEvent* event) {
    const int32_t id = Payload<CVQIntData>(event).value;
    // A deactivated technology cannot be gained until the deactivation is lifted. Gaining adds
    // only a blueprint: techapps is untouched and no effects run.
    if (!FindTechnology(id) || HoldsTechnology(deactivate, id)) return kEventConsumed;
    if (!HoldsTechnology(blueprints, id)) blueprints.AddTail(CVQID(kTechnologyType, id));
    return kEventConsumed;
}

int CVQCountry::OnStealTech(CVQEvent* event) {
    const int32_t id = Payload<CVQIntData>(event).value;
    const CTechnologyApp* technology = FindTechnology(id);
    // Leaving here when the technology is already held keeps its effects from being applied a
    // second time.
    if (!technology || HoldsTechnology(techapps, id)) return kEventConsumed;
    // The effects run before this handler enters the technology in techapps, so commands that look
    // at that list do not find it there yet.
    if (technology->effects) ExecuteCommands(*technology->effects, this, nullptr, nullptr);
    techapps.AddTail(CVQID(kTechnologyType, id));
    const CVQID identity(kTechnologyType, id);
    // Once the technology is held, a project still working on it has no purpose and is dropped.
    // Empty entries and projects without an application are kept.
    std::erase_if(application, [&](const std::unique_ptr<CTechnologyProject>& project) {
        if (!project || !project->application || project->application->GetID() != identity) return false;
        // The team must be detached first, because erase_if destroys the project after this
        // returns true.
        project->SetTeam(nullptr);
        return true;
    });
    return kEventConsumed;
}

int CVQCountry::OnRemoveTech(CVQEvent* event) {
    const int32_t id = Payload<CVQIntData>(event).value;
    const CTechnologyApp* technology = FindTechnology(id);
    if (!technology || !HoldsTechnology(techapps, id)) return kEventConsumed;
    const CVQID identity(kTechnologyType, id);
    // The technology leaves techapps and becomes a blueprint before its commands run, the reverse
    // of the order in OnStealTech.
    techapps.Remove(identity);
    blueprints.AddTail(identity);
    if (technology->effects) ExecuteCountryCommands(*technology->effects, this);
    // Only the window and the message depend on a human player. The changes to the lists above
    // apply to any country.
    if (PlayedHere(GetIndex())) {
        if (g_player) g_player->RefreshTechnologyWindow();
        PostMessageWithSubjectAnd2Args(kMessageRemoveTech, GetIndex(), "", "", technology->GetName());
    }
    return kEventConsumed;
}

int CVQCountry::OnResearchSabotaged(CVQEvent*) {
    // The early return also protects the remainder below from a division by zero.
    if (application.empty()) return kEventNotHandled;
    // Every peer runs this handler: the project follows from the game hour and the country, never
    // from a draw that only some machines make.
    const int64_t count = static_cast<int64_t>(application.size());
    const int64_t hours = GetCurrentDate().GetTotalHours();
    // The second remainder brings a negative first one into 0 to count - 1. With 4 projects, hour
    // 100 and country 3 give 103 % 4 = 3, and a sum of -1 gives -1, then 3.
    const int64_t n = ((hours + GetIndex()) % count + count) % count;
    // Only the progress is lost; the project stays in the list and can be researched again from
    // zero.
    if (CTechnologyProject* project = application[static_cast<size_t>(n)].get()) project->progress.fill(0.0f);
    return kEventConsumed;
}

// ---- Stocks, provinces, peace and access --------------------------------------------------------

int CVQCountry::OnGainResource(CVQEvent* event) {
    const auto record = Payload<CVQResourceEventData>(event);
    const float amount = record.amount;
    if (!Finite(amount)) return kEventConsumed;
    switch (event->GetType()) {
        case 371:
            // A positive province id sends the amount to that province, otherwise it goes to the
            // national stock. If the province is not found, the amount is not moved to the nation.
            if (record.province > 0) {
                if (CProvince* province = GetProvince(record.province)) province->AddSupplies(amount);
            } else {
                AddWithFloor(supplies, amount, 0.0f);
            }
            break;
        case 372:
            if (record.province > 0) {
                // Province oil has a ceiling of 9999 as well as the floor, while the national
                // stock has only the floor.
                if (CProvince* province = GetProvince(record.province))
                    province->oilStock = std::clamp(province->oilStock + amount, 0.0f, 9999.0f);
            } else {
                AddWithFloor(oil, amount, 0.0f);
            }
            break;
        // Energy, metal and rare materials go to the national stock even if the record names a
        // province.
        case 373: AddWithFloor(energy, amount, 0.0f); break;
        case 374: AddWithFloor(metal, amount, 0.0f); break;
        case 375: AddWithFloor(rare_materials, amount, 0.0f); break;
        case 378:
            // A loss of more than 100000 is ignored as a whole, not reduced to the limit. Money
            // has no floor: 20000 with -50000 leaves -30000.
            if (amount >= -100000.0f) money += amount;
            break;
        default: break;
    }
    return kEventConsumed;
}

int CVQCountry::OnConvoyPool(CVQEvent* event) {
    const float v = Payload<CVQFloatEventData>(event).value;
    if (Finite(v)) transports += v;
    return kEventConsumed;
}

int CVQCountry::OnProvinceKeyPoints(CVQEvent* event) {
    const auto record = Payload<CVQProvinceKeypointsData>(event);
    if (CProvince* province = GetProvince(record.province)) {
        // The 64-bit sum is clamped before it returns to int, so extreme changes stop at the
        // limits instead of overflowing.
        const int64_t sum = static_cast<int64_t>(province->points) + record.change;
        province->points = static_cast<int>(
            std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
    return kEventConsumed;
}

int CVQCountry::OnAddProvResource(CVQEvent* event) {
    const auto record = Payload<CVQAddProvResourceEventData>(event);
    CProvince* province = GetProvince(record.province);
    if (!province || !Finite(record.amount)) return kEventConsumed;
    const float a = record.amount;
    switch (record.resource) {
        // Current value and maximum move together, so the gap between them stays: 20 of 50 with 5
        // becomes 25 of 55.
        case 0: province->oil += a; province->maxOil += a; break;
        case 1: province->energy += a; province->maxEnergy += a; break;
        case 2: province->metal += a; province->maxMetal += a; break;
        case 3: province->rareMaterials += a; province->maxRareMaterials += a; break;
        default: break;
    }
    return kEventConsumed;
}

int CVQCountry::OnStartOffensive(CVQEvent* event) {
    const auto record = Payload<CVQUnitEventData>(event);
    CVQUnit* unit = CVQUnit::Find(record.object);
    // Only the country's own units take the offensive.
    if (!unit || unit->m_owner != GetIndex()) return kEventConsumed;
    CGameDate until = GetCurrentDate();
    // 720 hours are 30 days of 24 hours. The end is counted from now and overwrites an earlier
    // one, so a second offensive does not add its time to the first.
    until.AddHours(720);
    for (auto& division : unit->m_divisions)
        if (division) division->m_offensiveUntil = until;
    return kEventConsumed;
}

int CVQCountry::OnAccess(CVQEvent* event) {
    CVQCountry* other = GetCountry(Payload<CVQIntData>(event).value);
    // The flag goes into the other country's relations, under this country's index. This country's
    // own entry is not changed, so access in the opposite direction needs an event of its own.
    if (other && other != this) other->GetDiplomacy().relations[GetIndex()].access = 1;
    return kEventConsumed;
}

int CVQCountry::OnPeace(CVQEvent* event) {
    const auto record = Payload<CVQPeaceEventData>(event);
    const int x = record.value;
    CVQCountry* other = GetCountry(x);
    if (!other || other == this) return kEventConsumed;
    CVQWar* war = GetDiplomacy().FindWarWith(x);
    // Without a war between the two nothing happens, and no message is sent.
    if (!war) return kEventConsumed;
    const CVQAlliance& side = war->GetAttackers().IsMember(GetIndex()) ? war->GetAttackers() : war->GetDefenders();
    // Leaving the war changes the side (and may end the war): walk a copy of its members.
    std::vector<int> members;
    for (auto* node = side.GetMembers().GetHeadNode(); node; node = node->next)
        if (!node->removed) members.push_back(node->value);

    const std::string ourName = GetName(), otherName = other->GetName();
    // The messages go out before anyone leaves the war. A played country is shown the other side's
    // name and capital.
    if (PlayedHere(GetIndex()))
        PostMessageWithSubjectAnd2ArgsAt(kMessagePeaceAccept, x, otherName, otherName, otherName, other->capital);
    if (PlayedHere(x))
        PostMessageWithSubjectAnd2ArgsAt(kMessagePeaceAccept, GetIndex(), ourName, ourName, ourName, capital);
    else  // as the peace offer's acceptance tells it: both names, then the terms
        PostMessageWithSubjectAnd2ArgsAt(kMessagePeaceAcceptOther, x, otherName, ourName, g_text.Lookup("PEACETERM_QUO"),
                                         other->capital);

    for (int member : members) {
        // A nonzero flag means peace for this country alone, zero takes its whole side out. With
        // members 4, 9 and 12 and this country being 9, a flag of 1 lets only 9 leave.
        if (record.flag != 0 && member != GetIndex()) continue;
        CVQCountry* country = GetCountry(member);
        if (!country) continue;
        country->LeaveWar(x, true, false);
        country->UpdateNeighborCountries();
        // Both countries are refreshed after each departure, before the next member's turn.
        if (CVQCountry* enemy = GetCountry(x)) enemy->UpdateNeighborCountries();
    }
    return kEventConsumed;
}
