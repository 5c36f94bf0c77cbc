/*
 * Builds and tears down a country's state and answers small questions about it: stocks and needs,
 * relations, who may use a province, which capital counts. The capital rules work on a pair, the
 * nominal capital and a fallback: GetCapitalProvince picks between them by present control, and
 * ResetCapital chooses a new fallback once both are lost. Countries reach one another through
 * g_countries, whose slot the destructor clears before it passes on leaders and deletes units.
 * Relation lookups go to the diplomatic record that the constructor makes.
 */
#include "country/Country.h"

#include "ai/Preferences.h"
#include "core/GameClock.h"
#include "core/Utilities.h"
#include "country/economy/Development.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/MinisterReplacement.h"
#include "engine/draw/Sprite.h"
#include "events/CanUpgradeTypeEvent.h"
#include "events/EventCatalogue.h"
#include "events/net/Network.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "rules/Global.h"
#include "rules/Personality.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

CVQCountry* g_countries[kCountryCount] = {};
CVQObjectList* g_countryObjects = nullptr;
int g_humanPlayerFlags[kCountryCount] = {};
bool g_aiAlwaysAccepts = false;

namespace {

constexpr int kFallbackCapital = 399;
// Index into mission_efficiency; that entry divides the days of a strategic move.
constexpr int kStrategicMission = 3;
constexpr int kBrigadeDivisionType = 31;
constexpr float kUnknownDistance = 9999.0f;
// The division types every country may build from the start.
constexpr int kStartDivisionTypes[] = {11, 30};
// The missions every country's units may take from the start.
constexpr int kStartMissions[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 25, 26, 28, 29};

template <class T>
void DeleteAll(CList<T*>& list) {
    for (auto* node = list.GetHeadNode(); node; node = node->next) delete node->value;
    list.RemoveAll();
}

// A leader of the dying country that serves another country passes to that country.
void PassLeader(CVQLeader* leader, const CVQCountry* dying, CVQCountry* heir) {
    if (!leader || leader->m_country != dying) return;
    // Pointer and id must name the same country, so they change together.
    leader->m_country = heir;
    leader->m_countryId = heir->GetIndex();
}

// Capital fields use 0 for no province, so 0 and negative ids give null without a lookup.
const CProvince* ProvinceOrNull(int id) {
    return id > 0 ? GetProvince(id) : nullptr;
}

}  // namespace

// Works without the rules database as well: there are then no research slots, the modifiers stay
// zero and the templates take their default class. m_diplomacy is the last member declared, so the
// other members already exist when the record receives this country's pointer.
CVQCountry::CVQCountry() : m_diplomacy(std::make_unique<CVQDiplomacy>(this)) {
    // Identity {0, 0} until the factory sets it; the lists start empty.
    std::fill(std::begin(canUpgradeBrigadeType), std::end(canUpgradeBrigadeType), true);
    std::fill(std::begin(canUpgradeDivisionType), std::end(canUpgradeDivisionType), true);

    for (int mission : kStartMissions) allowedMissions[mission] = true;
    // Missions allowed from the start run at 1.0, the others at 0.5. The four assignments further
    // down come later and win: mission 22 ends at 1.0 and mission 21 at 0.25, though neither is
    // allowed yet.
    for (int mission = 0; mission < kCountryMissionTypes; ++mission)
        mission_efficiency[mission] = allowedMissions[mission] ? 1.0f : 0.5f;
    // One research slot per slot of the rules (a float there: slots are added while below it),
    // at most 100 whatever the data say.
    constexpr int kResearchSlots = 8;
    // A rules value of 4.5 gives five slots, because a count of 4 is still below it.
    if (g_global)
        while (static_cast<float>(team_slots.size()) < g_global->miscResearch[kResearchSlots] &&
               team_slots.size() < 100)
            team_slots.emplace_back();
    mission_efficiency[22] = 1.0f;
    mission_efficiency[20] = 0.5f;
    mission_efficiency[27] = 0.5f;
    mission_efficiency[21] = 0.25f;

    InitUnitTemplates();
    // The first 31 lists belong to division types and the next 51 to brigade types, so brigade
    // type 0 sits at index 31. Every list starts with model 0.
    for (int list = kCountryDivisionTypes; list < kCountryDivisionTypes + kCountryBrigadeTypes; ++list)
        models[list].push_back(0);
    for (int list = 0; list < kCountryDivisionTypes; ++list) models[list].push_back(0);
    // The count 31 * 48 has to match the dimensions of modifiers. If kCountryDivisionTypes changes
    // alone, rows stay uncopied or the copy runs past the array.
    if (g_global)
        std::copy(&g_global->unitModifiers[0][0], &g_global->unitModifiers[0][0] + 31 * 48, &modifiers[0][0]);

    const float expenses[8] = {expense_consumer_need,   expense_military,     expense_intelligence,
                               expense_research,        expense_nuclear,      expense_synthetic,
                               expense_synthetic_rares, expense_nuclear_power};
    std::copy(std::begin(expenses), std::end(expenses), expenseCopy);
    std::fill(std::begin(building_prod_mod), std::end(building_prod_mod), 1.0f);
    std::fill(std::begin(building_eff_mod), std::end(building_eff_mod), 1.0f);
    std::fill(std::begin(max_positioning), std::end(max_positioning), 0.2f);
    std::fill(std::begin(min_positioning), std::end(min_positioning), 0.1f);

    policy = std::make_unique<CVQDomesticPolicy>(this);
    ai = std::make_unique<CVQPreferences>();

    std::fill(std::begin(pairFactor), std::end(pairFactor), 1.0f);
    // The idea named "none" (the idea table's first entry) fills each slot; none without a table.
    const CMinisterPersonality* none =
        !g_ideas.empty() && EqualNoCase(g_ideas.front().personalityString.c_str(), "none") ? &g_ideas.front()
                                                                                           : nullptr;
    nationalIdeas.fill(none);

    CountDivisionsByType();
    std::fill(std::begin(supplyReach), std::end(supplyReach), 9999);
}

CVQCountry::~CVQCountry() {
    const int own = GetIndex();
    // The slot is cleared only while it still points here; another object may hold the same id by
    // now.
    if (own >= 0 && own < kCountryCount && g_countries[own] == this) g_countries[own] = nullptr;
    ai.reset();

    // Leaders of this country that serve other countries' units pass to those countries.
    for (CVQCountry* other : g_countries) {
        // m_country is a raw pointer, so a leader left out here would go on pointing at this
        // destroyed country.
        if (!other || other == this) continue;
        for (auto* node = other->m_units.GetHeadNode(); node; node = node->next)
            if (node->value) PassLeader(node->value->m_leader, this, other);
        for (auto* node = other->dormant_leaders.GetHeadNode(); node; node = node->next)
            PassLeader(node->value, this, other);
    }

    // Armies first, then air units, then the rest (fleets).
    for (int pass = 0; pass < 3; ++pass) {
        // A deleted unit leaves null in its node. The third pass can therefore take whatever is
        // still there without testing its kind, and no unit is deleted twice.
        for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
            CVQUnit* unit = node->value;
            if (!unit || (pass == 0 && unit->m_kind != kUnitLand) || (pass == 1 && unit->m_kind != kUnitAir))
                continue;
            unit->m_deleted = true;
            delete unit;
            node->value = nullptr;
        }
    }
    m_units.RemoveAll();

    DeleteAll(ministerReplacements);
    divisions.clear();
    DeleteAll(convoys);
    developments.clear();
    application.clear();
    for (auto* node = tech_team.GetHeadNode(); node; node = node->next) {
        // Teams in the rules database's pool belong to it; deleting one here would leave the pool
        // with a dangling pointer.
        const bool pooled = g_global && g_global->techTeamPool.Contains(node->value);
        if (!pooled) delete node->value;
    }
    tech_team.RemoveAll();
    policy.reset();
}

// Answers the new count. Unlike AddAlliedArea it does not look for duplicates, so an area added
// twice is listed twice.
int CVQCountry::AddLandArea(CVQLandArea* area) {
    landAreas.AddTail(area);
    return landAreas.GetCount();
}

void CVQCountry::RemoveLandArea(CVQLandArea* area) {
    landAreas.Remove(area);
}

void CVQCountry::AddAlliedArea(CAlliedArea* area) {
    if (!alliedAreas.Contains(area)) alliedAreas.AddTail(area);
}

bool CVQCountry::RemoveAlliedArea(CAlliedArea* area) {
    return alliedAreas.Remove(area);
}

// Replaces all templates and clears the allowed flags, so a second call discards every type
// allowed since the first. The class of a template follows the kind of the type's first model.
void CVQCountry::InitUnitTemplates() {
    auto make = [](const std::vector<std::unique_ptr<CDivisionTemplate>>* typeModels)
        -> std::unique_ptr<CDivisionTemplate> {
        // A type without models is built like any other kind that is neither land nor air.
        const int kind =
            typeModels && !typeModels->empty() && typeModels->front() ? typeModels->front()->kind : 0;
        if (kind == kUnitLand) return std::make_unique<CLandDivisionTemplate>();
        if (kind == kUnitAir) return std::make_unique<CAirDivisionTemplate>();
        return std::make_unique<CNavalDivisionTemplate>();
    };
    for (int b = 0; b < kCountryBrigadeTypes; ++b) {
        allowed_brigades[b] = false;
        brigadeTemplates[b] = make(g_global ? &g_global->brigadeModels[b] : nullptr);
    }
    for (int t = 0; t < kCountryDivisionTypes; ++t) {
        allowed_divisions[t] = false;
        divisionTemplates[t] = make(g_global ? &g_global->divisionModels[t] : nullptr);
        divisionTemplates[t]->type = t;
    }
    // Has to follow the loops above, which clear the flags; types 11 and 30 would otherwise end up
    // forbidden.
    for (int type : kStartDivisionTypes) allowed_divisions[type] = true;
}

// Recounts from zero, over the divisions in units and then those outside them. Types outside 0 to
// 30 are ignored, kBrigadeDivisionType (31) among them.
void CVQCountry::CountDivisionsByType() {
    std::fill(std::begin(divisionCountByType), std::end(divisionCountByType), 0);
    auto count = [this](const CDivision* division) {
        if (division && division->m_type >= 0 && division->m_type < kCountryDivisionTypes)
            ++divisionCountByType[division->m_type];
    };
    for (auto* node = m_units.GetHeadNode(); node; node = node->next)
        if (node->value)
            for (const auto& division : node->value->m_divisions) count(division.get());
    for (const auto& division : divisions)
        if (division && division->m_type != kBrigadeDivisionType) count(division.get());
    // Production items do not yet say what they make; they add nothing here until they do.
}

// Flag 1 is required first. In a network game the first slot holding the country must also be this
// machine's; when there are no slots, or none holds the country, the flag alone decides.
bool CVQCountry::IsLocalHuman() const {
    const int own = GetIndex();
    if (own < 0 || own >= kCountryCount || g_humanPlayerFlags[own] != 1) return false;
    if (!g_network || !g_network->IsNetworkGame()) return true;
    const SPlayerSlot* slots = g_network->GetPlayerSlots();
    if (!slots) return true;
    for (int slot = 0; slot < kMaxPlayers; ++slot)
        if (slots[slot].country == own) return slot == g_network->GetLocalPlayerNumber();
    return true;
}

void CVQCountry::SetDissent(float value) {
    dissent = std::clamp(value, 0.0f, 100.0f);
}

// Oil and supply needs share needProvinces, and the search keeps each province in it once. Amounts
// add up over calls, and even an amount of 0 puts the province on the list.
void CVQCountry::AddOilNeed(int province, float amount) {
    if (province < 0 || province >= kCountryProvinceSlots) return;
    oilNeed[province] += amount;
    if (std::find(needProvinces.begin(), needProvinces.end(), province) == needProvinces.end())
        needProvinces.push_back(province);
}

void CVQCountry::AddSupplyNeed(int province, float amount) {
    if (province < 0 || province >= kCountryProvinceSlots) return;
    supplyNeed[province] += amount;
    if (std::find(needProvinces.begin(), needProvinces.end(), province) == needProvinces.end())
        needProvinces.push_back(province);
}

float CVQCountry::GetBuildingResourceTotal(int resource) const {
    if (resource < 0 || resource >= kResourceCount) return 0.0f;
    float total = 0.0f;
    for (const auto& type : resBuilding) total += type[resource];
    return total;
}

float CVQCountry::GetStock(int resource) const {
    // StockOf is not const because it hands out a writable pointer; here the value is only read.
    const float* stock = const_cast<CVQCountry*>(this)->StockOf(resource);
    return stock ? *stock : 0.0f;
}

float* CVQCountry::StockOf(int resource) {
    switch (resource) {
        case kResourceOil:
            return &oil;
        case kResourceEnergy:
            return &energy;
        case kResourceMetal:
            return &metal;
        case kResourceRareMaterials:
            return &rare_materials;
        case kResourceMoney:
            return &money;
        case kResourceSupplies:
            return &supplies;
        default:
            return nullptr;
    }
}

bool CVQCountry::MayEnterTerritoryOf(int countryId) const {
    if (countryId == GetIndex()) return true;
    const CVQDipRelation& relation = GetRelation(countryId);
    if (relation.sameSide || relation.allied) return true;
    // An overlord of 0 means none. Without the test for 0, a country that has no overlord would
    // count as a vassal of country 0.
    if (overlord != 0 && overlord == countryId) return true;
    const CVQCountry* other = GetCountry(countryId);
    return other && other->overlord != 0 && other->overlord == GetIndex();
}

// The fallback is returned without asking who controls it, so after both capitals are lost the
// answer can be a foreign-held province until ResetCapital runs.
int CVQCountry::GetCapitalProvince() const {
    const CProvince* province = ProvinceOrNull(capital);
    return province && province->GetControllerId() == GetIndex() ? capital : capitalFallback;
}

const CVQOwnerArea* CVQCountry::GetCapitalArea() const {
    const CProvince* province = ProvinceOrNull(GetCapitalProvince());
    return province ? province->GetArea() : nullptr;
}

// Besides this country's own capital area, the capital area of the province's owner counts as long
// as the war byte toward that owner is clear. A neutral owner's therefore qualifies, not just an
// ally's.
bool CVQCountry::IsInFriendlyCapitalArea(const CProvince* province) const {
    const CVQOwnerArea* area = province ? province->GetArea() : nullptr;
    if (!area) return false;  // a province without an area is in no capital's area
    if (area == GetCapitalArea()) return true;
    const int owner = province->GetOwnerId();
    const CVQCountry* other = owner == GetIndex() ? nullptr : GetCountry(owner);
    return other && !GetRelation(owner).war && area == other->GetCapitalArea();
}

namespace {

// A country's core provinces as marks by province id, asked some hundred thousand times a game
// month; remade when the holdings count has moved (every core added or dropped raises it) or the
// list is another.
struct SCoreMarks {
    const CVQCountry* country = nullptr;
    uint64_t epoch = 0;
    const int* data = nullptr;
    size_t size = 0;
    std::vector<bool> marks;
};
// One entry per country id, made on first use. A const method writes to it without a lock, so
// IsNationalProvince must not run on several threads at once.
std::vector<SCoreMarks> s_coreMarks;

}  // namespace

bool CVQCountry::IsNationalProvince(int province) const {
    const int own = GetIndex();
    const auto find = [&] {
        return std::find(nationalprovinces.begin(), nationalprovinces.end(), province) != nationalprovinces.end();
    };
    if (own < 0 || own >= kCountryCount || province < 0) return find();
    if (s_coreMarks.empty()) s_coreMarks.resize(kCountryCount);
    SCoreMarks& kept = s_coreMarks[static_cast<size_t>(own)];
    const uint64_t epoch = GetHoldingsEpoch();
    // The country pointer reveals a new object under the same id, and data and size reveal a list
    // that was reallocated or resized. A core replaced in place shows only in the epoch, so such a
    // change must raise it.
    if (kept.country != this || kept.epoch != epoch || kept.data != nationalprovinces.data() ||
        kept.size != nationalprovinces.size()) {
        kept.country = this;
        kept.epoch = epoch;
        kept.data = nationalprovinces.data();
        kept.size = nationalprovinces.size();
        kept.marks.assign(static_cast<size_t>(std::max(GetProvinceCount(), 0)), false);
        for (int id : nationalprovinces)
            if (id >= 0 && static_cast<size_t>(id) < kept.marks.size()) kept.marks[static_cast<size_t>(id)] = true;
    }
    // The marks cover ids below GetProvinceCount(); a listed id beyond them is still found by
    // searching the list.
    if (static_cast<size_t>(province) >= kept.marks.size()) return find();
    return kept.marks[static_cast<size_t>(province)];
}

int CVQCountry::GetFirstPortProvince() const {
    for (int id : ownedprovinces) {
        const CProvince* province = ProvinceOrNull(id);
        if (province && province->HasPort() && province->GetControllerId() == GetIndex()) return id;
    }
    return 0;
}

// Measures between nominal capitals, not fallbacks. The distance stays 9999 where the other
// country does not exist or either capital is 0.
void CVQCountry::UpdateCapitalDistances() {
    for (int other = 0; other < kCountryCount; ++other) {
        capitalDistances[other] = kUnknownDistance;
        const CVQCountry* country = g_countries[other];
        if (country && capital != 0 && country->capital != 0)
            capitalDistances[other] = ProvinceDistance(capital, country->capital);
    }
}

// The share of the load that the capacity can carry, at most 1. Capacity 50 with 90 used and 10
// extra gives 50 / 100 = 0.5. The floor of 0.001 prevents a division by zero when nothing is
// loaded.
float CVQCountry::GetTransportCapacityRatio(int extra) const {
    const float load = std::max(static_cast<float>(tcUsed + extra), 0.001f);
    return std::min(1.0f, static_cast<float>(tcCapacity) / load);
}

int CVQCountry::GetUnitTravelDays(const CVQUnit* unit, int target) const {
    if (!unit || unit->GetLocation() == target) return 0;
    const float efficiency = mission_efficiency[kStrategicMission];
    // Written as a negated comparison so that a NaN efficiency is caught along with zero and
    // negative ones.
    if (!(efficiency > 0.0f)) return kMaxTravelDays;
    const float distance = ProvinceDistance(unit->GetLocation(), target);
    // The unit's own divisions count as extra load. The floor of 0.05 limits the slowdown from
    // missing transport to twentyfold.
    const float ratio = std::max(0.05f, GetTransportCapacityRatio(unit->GetDivisionCount()));
    // Distance 100 at ratio 0.5 and efficiency 1 gives (60 + 8) / 0.5 = 136 days.
    const float days = std::round((distance * 0.6f + 8.0f) / ratio / efficiency);
    // The limit is tested while the value is still a float, since converting a float too large for
    // int is undefined.
    return days >= static_cast<float>(kMaxTravelDays) ? kMaxTravelDays : static_cast<int>(days);
}

// Losing the capital alone is not enough: the fallback must be lost too. A capital of 0 counts as
// not controlled, and countries 0, 163 and 443 never need a reset.
bool CVQCountry::MustResetCapital() const {
    const int own = GetIndex();
    if (own == 0 || own == kPseudoCountry || own == kRebelCountry) return false;
    auto controls = [own](int id) {
        const CProvince* province = ProvinceOrNull(id);
        return province && province->GetControllerId() == own;
    };
    return !controls(capital) && !controls(capitalFallback);
}

// Scores every controlled province and keeps the best as fallback; capital itself is unchanged, so
// it counts again once regained. On equal scores the earlier province stays. With no valid
// controlled province the fallback equals the capital, and the answer is still true.
bool CVQCountry::ResetCapital() {
    if (!MustResetCapital()) return false;
    capitalFallback = capital;
    int best = 0;
    for (int id : controlledprovinces) {
        const CProvince* province = ProvinceOrNull(id);
        if (!province) continue;
        const bool national = IsNationalProvince(id);
        const int industry = static_cast<int>(province->GetBuilding(kBuildingTypeIndustry).size / 5.0f);
        const int areaSize = province->GetArea() ? province->GetArea()->GetProvinceCount() : 0;
        // Industry of size 25 adds 5, a core 100, points and area size their own values, and the
        // distance from the old capital is taken off: 5 + 100 + 10 + 4 - 30 = 89.
        const float raw = static_cast<float>(industry + (national ? 100 : 0) + province->GetPoints() + areaSize) -
                          ProvinceDistance(capital, id);
        // The floor of 1 lies above the starting best of 0, so even a remote province with a
        // negative raw score can be chosen when nothing better exists.
        const int score = std::max(1, static_cast<int>(raw));
        if (score > best) {
            best = score;
            capitalFallback = id;
        }
    }
    return true;
}

int CVQCountry::OnResetCapital(CVQEvent*) {
    ResetCapital();
    return kEventConsumed;
}

// Gives a country without a capital its first owned province, or province 399 when it owns none.
// The fallback is then set to the capital, which drops any earlier choice by ResetCapital.
void CVQCountry::UpdateCapitalFallback() {
    if (capital == 0) capital = ownedprovinces.empty() ? kFallbackCapital : ownedprovinces.front();
    capitalFallback = capital;
}

CVQDipRelation& CVQCountry::GetRelation(int other) {
    static CVQDipRelation none;
    // An id out of range gets a shared scratch entry, blanked on each such call so that earlier
    // writes do not show up. A reference to it should not be kept.
    if (other < 0 || other >= kCountryCount) return none = CVQDipRelation();
    return m_diplomacy->relations[other];
}

const CVQDipRelation& CVQCountry::GetRelation(int other) const {
    static const CVQDipRelation none;
    if (other < 0 || other >= kCountryCount) return none;
    return m_diplomacy->relations[other];
}

// The first matching rule decides. Own land is usable even while another country controls it, and
// unowned land is not usable. On foreign land the code asks only whether a controller exists, not
// who it is; the rights come from the owner through access, vassalage in either direction or a
// shared alliance.
bool CVQCountry::CanUseProvince(const CProvince* province) const {
    if (!province) return false;
    if (province->IsSea()) return !province->IsStraitClosedFor(GetIndex());
    const CVQCountry* owner = province->GetOwner();
    if (owner == this) return true;
    if (!owner) return false;
    if (!province->GetController()) return true;
    const int ownerId = owner->GetIndex();
    if (GetRelation(ownerId).access) return true;
    if (owner->overlord != 0 && owner->overlord == GetIndex()) return true;
    if (overlord != 0 && overlord == ownerId) return true;
    return alliance != nullptr && alliance == owner->alliance;
}

bool CVQCountry::IsAtWarWith(int countryId) const {
    // Has to come before the rebel test, which would otherwise put the rebels at war with
    // themselves.
    if (countryId == GetIndex()) return false;
    if (countryId == kRebelCountry || GetIndex() == kRebelCountry) return true;
    const CVQDipRelation& entry = GetRelation(countryId);
    return entry.war != 0 && entry.warCancel == 0;
}

float CVQCountry::GetRelationModifierFactor(int category, int other) const {
    auto it = m_relationModifiers.find({category, other});
    // Modifiers are stored as offsets from 1: 0.25 gives a factor of 1.25, and a missing entry
    // gives 1.
    return 1.0f + (it == m_relationModifiers.end() ? 0.0f : it->second);
}

// Answers a province id, not a country index. It differs from GetFirstPortProvince in asking for
// ownership instead of control, so an occupied port still counts.
int CVQCountry::GetCapitalProvinceOwnerIndex() const {
    for (int id : ownedprovinces) {
        const CProvince* province = GetProvince(id);
        if (province && province->HasPort() && province->GetOwnerId() == GetIndex()) return id;
    }
    return 0;
}

// m_units holds raw pointers, so release() passes ownership to the country, whose destructor
// deletes what is still listed. The returned pointer is for use only; the caller must not delete
// it.
CVQUnit* CVQCountry::AdoptUnit(std::unique_ptr<CVQUnit> unit) {
    if (!unit) return nullptr;
    unit->m_owner = GetIndex();
    CVQUnit* raw = unit.release();
    m_units.AddTail(raw);
    return raw;
}

// Deletes a unit that is not in this country's list as well, so the caller's pointer is dead
// afterwards in either case.
void CVQCountry::DeleteUnit(CVQUnit* unit) {
    if (!unit) return;
    if (m_units.Contains(unit))
        m_units.RemoveAndDelete(unit);
    else
        delete unit;
}


CVQCountry* GetCountry(int countryId) {
    if (countryId < 0 || countryId >= kCountryCount) return nullptr;
    return g_countries[countryId];
}

// The AI's upgrade switches for a division or brigade type, announced after an AI file is read.
int CVQCountry::OnCanUpgradeUnitType(CVQEvent* event) {
    if (event) ApplyCanUpgradeTypeEvent(*this, *event);
    return kEventConsumed;
}

// Shares ApplyCanUpgradeTypeEvent with the division handler; a null event changes nothing but is
// still answered as consumed.
int CVQCountry::OnCanUpgradeBrigadeType(CVQEvent* event) {
    if (event) ApplyCanUpgradeTypeEvent(*this, *event);
    return kEventConsumed;
}
