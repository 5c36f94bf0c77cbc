// What a province does with the events that reach it: the clock (hour, day, month), the game
// start, animation ticks, combats starting and ending in it, fortress and bombing damage, manpower
// and revolt-risk changes, a new capital and the weather-pattern events.
#include "world/Province.h"

#include "combat/Combat.h"
#include "combat/CombatKinds.h"
#include "engine/sound/PatternList.h"
#include "combat/CombatList.h"
#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/VQEvent.h"
#include "rules/Global.h"
#include "shell/GameMessages.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/OutputEpoch.h"
#include "world/Construction.h"
#include "world/Weather.h"
#include "military/MiscValues.h"
#include "military/UnitList.h"
#include "world/MapModes.h"
#include "world/Port.h"
#include "world/ProvinceOverlay.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The most manpower a province may hold: the most a saved game's province block takes.
constexpr float kMaxProvinceManpower = 100.0f;

constexpr int kBombedBuildingTypes = static_cast<int>(CVQBombardData::kBuildingTypes);
constexpr size_t kBombingReportSize = 2048;

constexpr const char* kBombingKeys[kBombedBuildingTypes] = {
    "BOMB_NONE", "BOMB_IC",  "BOMB_COAST", "BOMB_LAND", "BOMB_AA",  "BOMB_INFRA", "BOMB_AIRB", "BOMB_NAVB",
    "BOMB_RAD",  "BOMB_NUC", "BOMB_ROC",   "BOMB_SYN",  "BOMB_D01", "BOMB_D02",   "BOMB_D03",  "BOMB_D04",
    "BOMB_D05",  "BOMB_D06", "BOMB_D07",   "BOMB_D08",  "BOMB_D09", "BOMB_D10",   "BOMB_D11",  "BOMB_D12",
    "BOMB_D13",  "BOMB_D14", "BOMB_D15",   "BOMB_D16",  "BOMB_D17", "BOMB_D18",   "BOMB_D19",  "BOMB_D20",
    "BOMB_D21",  "BOMB_D22", "BOMB_D23",   "BOMB_D24",  "BOMB_D25",
};

// Message kinds of the bombing report: to the attacker, to the bombed controller, to onlookers.
constexpr int kMessageBombedByUs = 146;
constexpr int kMessageBombed = 147;
constexpr int kMessageBombedUs = 148;

bool IsRealBuilding(const CBuilding& building) {
    return &building != &GetEmptyBuilding() && building.type != 0;
}

bool IsWeatherCode(int code) {
    return code >= kWeatherClear && code <= kWeatherMuddy;
}

// A province an event may name: the map's provinces from 1, never the pseudo-provinces.
CProvince* EventProvince(int id) {
    return id >= 1 && id < g_provinceCount ? &g_provinces[id] : nullptr;
}

bool Holds(const std::vector<int>& list, int id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

int CProvince::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    switch (event->GetType()) {
        case _CVQEVT_TIMER_HOUR_:
            OnTimerHour();
            return kEventNotHandled;
        case _CVQEVT_TIMER_DAY_:
            OnTimerDay();
            return kEventNotHandled;
        case _CVQEVT_TIMER_MONTH_:
            revoltRisk = std::max(0.0f, revoltRisk - MiscEconomy(32));
            UpdateBorderValue();
            return kEventNotHandled;
        case _CVQEVT_TICK_ANIMATIONS_:
            OnAnimationTick(*event);
            return kEventNotHandled;
        case _CVQEVT_COMBAT_CREATE_: {
            const auto record = DecodeEvent<CVQCombatEventData>(*event);
            // A combat that exists already is not made twice.
            if (!LookupDynamicObject(record.battle))
                StartCombat(CGameDate::FromStamp(record.date), record.combatType, record.battle);
            return kEventNotHandled;
        }
        case _CVQEVT_COMBAT_DELETE_:
            DeleteCombat(DecodeEvent<CVQCombatEventData>(*event).battle);
            return kEventNotHandled;
        case _CVQEVT_FORTRESS_DAMAGE_: {
            const auto record = DecodeEvent<CVQFortressEventData>(*event);
            DamageBuilding(kBuildingTypeLandFort, record.landDamage);
            DamageBuilding(kBuildingTypeCoastalFort, record.coastalDamage);
            return kEventNotHandled;
        }
        case _CVQEVT_GAME_STARTED_:
            OnGameStarted();
            return kEventNotHandled;
        case _CVQEVT_EXPIRE_CONSTRUCTION_:
            return ExpireConstruction(DecodeEvent<CVQIdentityEventData>(*event).object) ? kEventConsumed
                                                                                         : kEventNotHandled;
        case _CVQEVT_BOMBARD_DAMAGE_: {
            const auto record = DecodeEvent<CVQBombardData>(*event);
            if (record.reportOnly)
                ReportBombing(record);
            else
                ApplyBombing(record);
            return kEventNotHandled;
        }
        case _CVQEVT_CHANGE_MANPOWER_PROVINCE_: {
            const float change = DecodeEvent<CVQProvinceIncomeData>(*event).change;
            if (std::isfinite(change)) {
                // Within what a saved game may hold, so that the game reads back what it wrote.
                manpower = std::clamp(manpower + change, 0.0f, kMaxProvinceManpower);
                maxManpower = std::clamp(maxManpower + change, 0.0f, kMaxProvinceManpower);
            }
            return kEventConsumed;
        }
        case _CVQEVT_CHANGE_PROVINCE_RRISK_: {
            const float change = DecodeEvent<CVQProvinceIncomeData>(*event).change;
            if (std::isfinite(change)) revoltRisk = std::max(0.0f, revoltRisk + change);
            return kEventConsumed;
        }
        case _CVQEVT_SET_CAPITAL_:
            if (owner) owner->capital = owner->capitalFallback = GetIndex();
            return kEventConsumed;
        case _CVQEVT_START_PATTERN_:
            StartWeatherPattern(DecodeEvent<CVQWeatherPatternEventData>(*event));
            return kEventConsumed;
        case _CVQEVT_ADD_TO_PATTERN_:
            AddToWeatherPattern(DecodeEvent<CVQWeatherPatternEventData>(*event));
            return kEventConsumed;
        case _CVQEVT_END_PATTERN_:
            return kEventConsumed;
        case _CVQEVT_SET_GROUND_: {
            const float value = DecodeEvent<CVQIntFloatEventData>(*event).factor;
            if (std::isfinite(value) && IsWeatherCode(static_cast<int>(std::clamp(value, -1.0f, 7.0f))))
                weather = static_cast<int>(value);
            return kEventConsumed;
        }
        default:
            return kEventNotForProvince;
    }
}

void CProvince::OnTimerHour() {
    if (GetCurrentDate().GetHour() == 0) landAreaSupplyNeed = landAreaOilNeed = 0.0f;
    if (!owner) return;
    // Both steps compare the two countries; an owned province without controller skips them.
    if (controller) {
        if (owner != controller && !controller->IsAtWarWith(owner->GetIndex()) &&
            GetCaptor(controller) == owner)
            SetController(owner, false);
        CheckIsolation();
    }
    if (CBuilding* base = buildings[kBuildingTypeAirBase]; IsRealBuilding(*base) && base->IsAirBase())
        static_cast<CAirBase*>(base)->UpdateEfficiency();
    // Most provinces carry no air-mission load, and 0 x 0.8 is 0: theirs need not be written.
    // The loads' bits taken together are 0 only when every load is +0 (a plain loop the compiler
    // makes into a few vector steps).
    uint32_t loadBits = 0;
    for (float load : airMissionLoad) loadBits |= std::bit_cast<uint32_t>(load);
    if (loadBits != 0)
        for (float& load : airMissionLoad) load *= 0.8f;
}

namespace {

// Whether a neighbour counts in the isolation check: held by someone, with roads into it unless
// units stand in the province looked at.
bool NeighbourCountsForIsolation(const CProvince* neighbour, bool hasUnits) {
    return neighbour && neighbour->controller &&
           (hasUnits || !(neighbour->buildings[kBuildingTypeInfrastructure]->size <= 0.01f));
}

// Whether a counted neighbour's controller keeps a province of `controller` (country `held`): the
// same controller, the common case answered without the relations, or one it may enter.
bool ControllerKeepsProvince(const CVQCountry* neighbourController, const CVQCountry* controller, int held) {
    return neighbourController == controller || neighbourController->MayEnterTerritoryOf(held);
}

bool NeighbourKeepsProvince(const CProvince* neighbour, const CVQCountry* controller, int held, bool hasUnits) {
    return NeighbourCountsForIsolation(neighbour, hasUnits) &&
           ControllerKeepsProvince(neighbour->controller, controller, held);
}

// Per province, the neighbour indices the isolation check found last: one that kept the province
// and one held by another. Only where to look first: each is checked afresh before it counts, so
// a stale pair (a relinked map, a new province array) costs a walk, never a wrong answer. Kept
// apart from the large province objects so the hourly walk reads them from one small array.
struct SIsolationHints {
    uint16_t keeper = 0;
    uint16_t foreign = 0;
};

SIsolationHints& IsolationHintsOf(int province) {
    static std::vector<SIsolationHints> hints;
    const auto index = static_cast<size_t>(std::max(0, province));
    if (index >= hints.size()) hints.resize(index + 1);
    return hints[index];
}

}  // namespace

void CProvince::CheckIsolation() {
    // Among neighbours of its own controller alone, nobody can take the province.
    if (interiorOf == controller) return;
    const bool hasUnits = !unitList->IsEmpty();
    // The built size of the roads counts, not what damage left of them. Read only where it
    // decides: most provinces have no crossing.
    if (hasCrossing && (hasUnits || buildings[kBuildingTypeInfrastructure]->size >= 0.01f)) return;
    const int held = controller->GetIndex();
    // One friendly neighbour keeps the province, whichever it is: the one that kept it last time
    // is asked first, and nearly always still does, which spares the walk over the rest.
    const auto neighbourAt = [this](int i) { return i < neighbourCount ? GetProvince(neighbours[i].id) : nullptr; };
    SIsolationHints& hints = IsolationHintsOf(GetIndex());
    if (!NeighbourKeepsProvince(neighbourAt(hints.keeper), controller, held, hasUnits)) {
        CVQCountry* hostile = nullptr;
        bool friendly = false;
        for (int i = 0; i < neighbourCount; ++i) {
            const CProvince* neighbour = GetProvince(neighbours[i].id);
            if (!NeighbourCountsForIsolation(neighbour, hasUnits)) continue;
            if (ControllerKeepsProvince(neighbour->controller, controller, held)) {
                hints.keeper = static_cast<uint16_t>(i);
                friendly = true;
                break;
            }
            if (neighbour->controller->IsAtWarWith(held)) hostile = neighbour->controller;
        }
        if (!friendly && hostile) {
            SetController(hostile, false);
            return;
        }
    }
    // Whether every neighbour shares the controller is asked apart, and remembered until a
    // controller around changes; a neighbour held by another is looked at first where one was.
    const auto heldByAnother = [this](const CProvince* neighbour) {
        return neighbour && neighbour->controller && neighbour->controller != controller;
    };
    if (heldByAnother(neighbourAt(hints.foreign))) return;
    for (int i = 0; i < neighbourCount; ++i)
        if (heldByAnother(GetProvince(neighbours[i].id))) {
            hints.foreign = static_cast<uint16_t>(i);
            return;
        }
    interiorOf = controller;
}

void CProvince::ForgetInteriorAround() {
    interiorOf = nullptr;
    for (int i = 0; i < neighbourCount; ++i)
        if (CProvince* neighbour = GetProvince(neighbours[i].id)) neighbour->interiorOf = nullptr;
}

void CProvince::OnTimerDay() {
    if (!IsLand()) return;
    const double infrastructure = GetBuilding(kBuildingTypeInfrastructure).currentSize;
    const float recovery = static_cast<float>((infrastructure * 0.9 + 0.25) * 0.33);
    oil = std::min(oil + recovery, maxOil);
    rareMaterials = std::min(rareMaterials + recovery, maxRareMaterials);
    energy = std::min(energy + recovery, maxEnergy);
    metal = std::min(metal + recovery, maxMetal);

    if (GetCurrentDate().GetDay() % 7 == 0) RecomputeLandArea();
    GetRevoltPressure();
    if (owner && controller) MoveEffectivity();
    CheckUndefendedFall();
}

void CProvince::MoveEffectivity() {
    const float target = GetEffectiveIndustry();
    const bool national = controller->IsNationalProvince(GetIndex());
    const float k = MiscEconomy(national ? 39 : 38);
    const float was = effectivity;
    // A missing divisor from the data gives the target at once rather than an infinite step.
    if (k == 0.0f || !std::isfinite(k)) {
        effectivity = target;
    } else {
        const float step = target / k;
        if (target >= effectivity)
            effectivity = std::min(effectivity + step, target);
        else
            effectivity -= step;
    }
    // Most provinces sit at their target: only a moved value makes the sums over it stale.
    if (std::bit_cast<uint32_t>(effectivity) != std::bit_cast<uint32_t>(was)) NoteOutputChanged();
}

void CProvince::CheckUndefendedFall() {
    if (GetBuilding(kBuildingTypeInfrastructure).currentSize != 0.0f || !unitList->IsEmpty() || !controller)
        return;
    const int held = controller->GetIndex();
    for (int i = 0; i < neighbourCount; ++i) {
        const CProvince* neighbour = GetProvince(neighbours[i].id);
        if (neighbour && neighbour->controller && neighbour->controller->MayEnterTerritoryOf(held)) return;
    }
    for (int i = 0; i < neighbourCount; ++i) {
        const CProvince* neighbour = GetProvince(neighbours[i].id);
        if (!neighbour || !neighbour->controller || !neighbour->controller->IsAtWarWith(held)) continue;
        if (CVQCountry* captor = GetCaptor(neighbour->controller)) SetOwner(captor, false);
        return;
    }
}

void CProvince::OnAnimationTick(CVQEvent& event) {
    if (controlDate.GetTotalHours() > GetCurrentDate().GetTotalHours()) controlDate = GetCurrentDate();
    for (auto* node = constructions.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) node->value->HandleEvent(&event);
}

void CProvince::OnGameStarted() {
    ForgetInteriorAround();
    if (!controller && owner)
        controller = owner;
    else if (!owner && controller)
        owner = controller;
    UpdateBorderValue();
    if (CBuilding* base = buildings[kBuildingTypeAirBase]; IsRealBuilding(*base) && base->IsAirBase())
        static_cast<CAirBase*>(base)->UpdateEfficiency();
    if (effectivity < 0.0f) {
        effectivity = GetEffectiveIndustry();
        NoteOutputChanged();
    }
}

int CProvince::Draw(int) {
    if (unenterable || drawEnabled != 1) return 0;
    if (g_mapModeFlags & kMapFlagSprites) {
        if (port) port->GetFleets().DrawCounters(0, false);
        if (unitList) unitList->DrawCounters(0, false);
    }
    DrawProvinceWeather(*this);
    return 0;
}

void CProvince::DamageBuilding(int type, float damage) {
    CBuilding* building = buildings[type];
    if (IsRealBuilding(*building) && std::isfinite(damage)) building->SetLevel(building->currentSize - damage);
}

void CProvince::DeleteCombat(const CVQID& id) {
    if (!combatList) return;
    for (auto* node = combatList->GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value || node->value->GetID() != id) continue;
        // A battle the host ended outside a round (no sides left) ends here on the other machines.
        node->value->EndAtHostsWord();
        combatList->RemoveAndDelete(node->value);
        break;
    }
    if (combatList->IsEmpty()) combatList.reset();
}

bool CProvince::ExpireConstruction(const CVQID& id) {
    for (auto* node = constructions.GetHeadNode(); node; node = node->next) {
        CVQConstruction* construction = node->value;
        if (node->removed || !construction || construction->GetID() != id) continue;
        constructions.Remove(construction);
        delete construction;
        return true;
    }
    return false;
}

CVQCombat* CProvince::StartCombat(const CGameDate& date, int type, const CVQID& id) {
    std::unique_ptr<CVQCombat> battle = MakeCombat(type, id, GetIndex());
    if (!battle) return nullptr;
    battle->m_startDate = date;
    battle->m_animation = CreateBattlePattern(type, unitPosition.x, unitPosition.y);
    CVQCombat* made = battle.release();
    MakeCombatList().AddHead(made);
    return made;
}

void CProvince::UpdateBorderValue() {
    if (!IsLand() || !owner) {
        borderValue = 0;
        return;
    }
    borderValue = neighbourCount / 2;
    if (area && area->GetProvinceCount() < 2) {
        if (neighbourCount == 0) {
            borderValue += 1;
            return;
        }
        borderValue += 2;
    }
    for (int i = 0; i < neighbourCount; ++i) {
        const CProvince* neighbour = GetProvince(neighbours[i].id);
        if (!neighbour || !neighbour->controller || neighbour->controller == controller) continue;
        borderValue =
            static_cast<int>(neighbour->GetBuilding(kBuildingTypeLandFort).currentSize * 0.02f + 1.0f + borderValue);
    }
}

void CProvince::ApplyBombing(const CVQBombardData& record) {
    auto lower = [](float& value, float damage) {
        if (std::isfinite(damage)) value = std::max(0.0f, value - damage);
    };
    lower(rareMaterials, record.rareMaterials);
    lower(oil, record.oil);
    lower(metal, record.metal);
    lower(energy, record.energy);
    for (int type = 1; type < kBombedBuildingTypes; ++type) {
        CBuilding* building = buildings[type];
        const float damage = record.buildings[type];
        if (!IsRealBuilding(*building) || !std::isfinite(damage)) continue;
        building->SetLevel(std::max(0.0f, building->currentSize - damage));
    }
}

std::string CProvince::DescribeBombing(const CVQBombardData& record) {
    std::string text;
    auto append = [&text](const char* key, float value) {
        if (value == 0.0f) return;
        if (!text.empty()) text += ", ";
        text += FormatText(g_text.Lookup(key), static_cast<double>(value));
    };
    for (int type = 0; type < kBombedBuildingTypes; ++type)
        append(kBombingKeys[type], record.buildings[type] * (type == kBuildingTypeInfrastructure ? 100.0f : 1.0f));
    append("BOMB_OIL", record.oil);
    append("BOMB_RARE_MATERIALS", record.rareMaterials);
    append("BOMB_METAL", record.metal);
    append("BOMB_ENERGY", record.energy);
    if (text.empty()) text = g_text.Lookup("NODAMAGE");
    if (text.size() >= kBombingReportSize) text.resize(kBombingReportSize - 1);
    return text;
}

void CProvince::ReportBombing(const CVQBombardData& record) {
    if (!controller) return;
    const std::string text = DescribeBombing(record);
    const CVQCountry* attacker = GetCountry(record.attacker);
    const std::string attackerName = attacker ? attacker->GetName() : "";
    if (attacker && IsLocalPlayerCountry(record.attacker))
        PostMessageWithSubjectAnd2ArgsAt(kMessageBombedByUs, record.attacker, GetName(), text, "", GetIndex());
    else if (IsLocalPlayerCountry(controller->GetIndex()))
        PostMessageWithSubjectAnd3ArgsAt(kMessageBombedUs, controller->GetIndex(), GetName(), attackerName, text, "",
                                         GetIndex());
    else if (visible)
        PostMessageWithSubjectAnd3ArgsAt(kMessageBombed, controller->GetIndex(), GetName(), attackerName, text, "",
                                         GetIndex());
}

void CProvince::StartWeatherPattern(const CVQWeatherPatternEventData& record) {
    CProvince* p = EventProvince(record.province);
    if (!p || !IsWeatherCode(record.weather) || record.pattern.IsNull()) return;
    if (p->weather >= kWeatherRaining && p->weather <= kWeatherBlizzard) return;
    if (p->terrain == kTerrainInlandWater || LookupDynamicObject(record.pattern)) return;
    auto pattern = std::make_unique<CWeatherPattern>();
    if (!pattern->SetID(record.pattern)) return;
    pattern->centre = record.province;
    pattern->provinces.push_back(record.province);
    pattern->speed = 1000000;
    pattern->special = true;
    g_weatherPatterns.push_back(std::move(pattern));
    p->weather = record.weather;
}

void CProvince::AddToWeatherPattern(const CVQWeatherPatternEventData& record) {
    CProvince* p = EventProvince(record.province);
    if (!p || !IsWeatherCode(record.weather) || p->terrain == kTerrainInlandWater) return;
    auto* pattern = dynamic_cast<CWeatherPattern*>(LookupDynamicObject(record.pattern));
    if (!pattern) return;
    if (!Holds(pattern->provinces, record.province)) pattern->provinces.push_back(record.province);
    p->weather = record.weather;
}
