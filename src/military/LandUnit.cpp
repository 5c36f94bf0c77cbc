// Armies: the armour mix that decides which divisions fit together, the dominant type, the
// attack delay and digging in; and the operations every unit kind shares.
#include "ai/AISubscriber.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "engine/draw/UnitSprite.h"
#include "shell/GameMessages.h"
#include "military/Unit.h"
#include "world/Province.h"

#include <algorithm>

namespace {

// kNoType is one past the last countable type, 30, so per-type arrays must skip it, while the
// counter row table still has an entry for it.
constexpr int kTypeInfantry = 0, kTypeMotorized = 2, kTypeMechanized = 3, kTypeLightArmour = 4, kTypeArmour = 5,
              kTypeParatrooper = 6, kTypeMarine = 7, kTypeBergsjaeger = 8, kTypeMilitia = 11, kNoType = 31;
constexpr int kDigInCap = 20, kDigInCapEngineers = 40;

bool IsArmourType(int type) { return type == kTypeLightArmour || type == kTypeArmour; }
bool IsGarrisonClass(int type) { return type == kDivisionGarrison || type == kTypeMilitia; }
bool IsFootType(int type) {
    return type == kTypeInfantry || type == kTypeMotorized || type == kTypeParatrooper || type == kTypeMarine ||
           type == kTypeBergsjaeger;
}
// The bounds lie just outside one third and two thirds, so both 1 of 3 (0.3333) and 2 of 3
// (0.6667) pass, while 1 of 4 (0.25) and 3 of 4 (0.75) fail.
bool IsMixShare(double share) { return share > 0.332 && share < 0.667; }

// Every counted division raises the total, but foot types raise nothing else, so the share of
// mobile divisions falls as they join. Share() answers 0 for an empty army instead of dividing by
// zero.
struct SArmourCounts {
    int mechanized = 0, armour = 0, garrison = 0, divisions = 0;
    void Count(int type) {
        ++divisions;
        mechanized += type == kTypeMechanized ? 1 : 0;
        armour += IsArmourType(type) ? 1 : 0;
        garrison += IsGarrisonClass(type) ? 1 : 0;
    }
    int Mobile() const { return mechanized + armour; }
    double Share() const { return divisions > 0 ? static_cast<double>(Mobile()) / divisions : 0.0; }
};

// The removed division is matched by address, so the army can be judged as if it had already left,
// without touching the vector.
SArmourCounts CountArmour(const CVQUnit& unit, const CDivision* removed = nullptr) {
    SArmourCounts counts;
    for (const auto& division : unit.m_divisions)
        if (division.get() != removed) counts.Count(division->m_type);
    return counts;
}

// Searches from the back, so among several matches the one nearest the end of the vector is given.
// The pointer is borrowed: the army still owns the division. Null means that no division fits.
template <class Pred>
CDivision* LastDivisionWhere(const CVQUnit& unit, Pred pred) {
    for (auto it = unit.m_divisions.rbegin(); it != unit.m_divisions.rend(); ++it)
        if (pred((*it)->m_type)) return it->get();
    return nullptr;
}

// The divisions after the change, when the commander can lead them all; 0 otherwise.
int MixSize(const CVQUnit& unit, bool adds, const CDivision* removed) {
    // The removed division must belong to the unit, because the size drops by one without a check.
    // Five divisions with one added and one removed stay five. The callers read 0 as "no mix
    // possible", which also covers an army that would end up empty.
    const int size = static_cast<int>(unit.m_divisions.size()) + (adds ? 1 : 0) - (removed ? 1 : 0);
    return size > 0 && unit.GetCommander().GetCommandLimit() >= size ? size : 0;
}

}  // namespace

// ---- Shared by every kind.

bool CVQUnit::UpdateMorale() {
    // Moves morale 0.3 towards 1.0 from either side without overshooting: 0.85 becomes 1.0 and 1.5
    // becomes 1.2. Once settled it is exactly 1.0, so the plain comparison at the end reliably
    // reports that nothing changed.
    const float before = m_morale;
    m_morale = m_morale < 1.0f ? std::min(1.0f, m_morale + 0.3f) : std::max(1.0f, m_morale - 0.3f);
    UpdateStatusBar();
    return m_morale != before;
}

// Goes by who owns the province, not who controls it. A province without an owner is never an
// enemy one, nor is any province when the unit's own country cannot be found.
bool CVQUnit::IsEnemyProvince(int province) const {
    const CProvince* target = GetProvince(province);
    const CVQCountry* owner = GetCountry(m_owner);
    return target && owner && target->owner && owner->IsAtWarWith(target->GetOwnerId());
}

// The caller passes a pointer to a division member, so one test serves every float value. A single
// division above zero is enough, and a unit without divisions has no capability.
bool CVQUnit::HasCapability(float CDivision::*value) const {
    return std::any_of(m_divisions.begin(), m_divisions.end(), [value](const auto& d) { return (*d).*value > 0.0f; });
}

// ---- Armies.

CVQLandUnit::CVQLandUnit(int owner) : CVQUnit(kUnitLand, owner) {
    m_counterPicture.colour = GetCounterCountry(owner);
    m_counterPicture.row = 0;
}

void CVQLandUnit::SetOwner(int country) {
    // The owner first: the refresh colours the counter by the owner it finds.
    CVQUnit::SetOwner(country);
    m_counterPicture.colour = GetCounterCountry(country);
    UpdateCounterSprite();
}

int CVQLandUnit::GetDivisionCount() const {
    // Transports and divisions below 0.5 organisation are left out, so the result can be smaller
    // than m_divisions.size() and even 0 for an army that has divisions. Command limits, transport
    // room and stacking work with this number.
    return static_cast<int>(std::count_if(m_divisions.begin(), m_divisions.end(), [](const auto& d) {
        return d->m_organisation >= 0.5f && d->m_type != kDivisionTransport;
    }));
}

namespace {

constexpr int kNeutralColour = SCounterPicture::kNeutralColour;
constexpr int kDivisionTypes = 31;

// The counter row of each division type; 31 stands for none.
constexpr int kCounterRows[kDivisionTypes + 1] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 9,  12, 14, 15, 16,
    18, 17, 19, 28, 28, 20, 23, 21, 22, 24, 25, 31, 26, 26, 27, 31,
};

// The upper bound is inclusive because the table has 32 entries, the last for "none". Rows are not
// simply the type numbers: militia, type 11, sits in row 9.
int CounterRow(int type) { return type >= 0 && type <= kDivisionTypes ? kCounterRows[type] : 31; }

struct SCounterChoice {
    int type = kTypeArmour;
    int level = 0;  // the highest model index + 1 among the divisions of the type
};

// The type the counter stands for: the most numerous (a later type winning a tie), turned into
// the armour kind that leads when the mobile divisions are as many.
SCounterChoice ChooseCounterType(const CVQUnit& army) {
    int count[kDivisionTypes] = {}, level[kDivisionTypes] = {};
    for (const auto& division : army.m_divisions) {
        const int type = division->m_type;
        // Types outside 0..30 are skipped, since they would index past both arrays.
        if (type < 0 || type >= kDivisionTypes) continue;
        ++count[type];
        // A model index of 0 gives level 1, so level 0 means that the army has no division of that
        // type.
        level[type] = std::max(level[type], division->m_model + 1);
    }
    int dominant = kTypeArmour, most = 0;
    for (int type = 0; type < kDivisionTypes; ++type)
        if (count[type] > 0 && count[type] >= most) {
            dominant = type;
            most = count[type];
        }
    const int mechanized = count[kTypeMechanized], light = count[kTypeLightArmour], armour = count[kTypeArmour];
    // With 3 infantry, 2 mechanized and 1 light armour, most is 3 and the mobile sum is also 3, so
    // the counter turns mechanized (2 against 1). Equal light and heavy armour gives light armour.
    // An army with nothing to count passes as 0 >= 0 and ends as light armour at level 0.
    if (mechanized + light + armour >= most) {
        if (mechanized > light + armour) dominant = kTypeMechanized;
        else if (armour > light) dominant = kTypeArmour;
        else dominant = kTypeLightArmour;
    }
    return {dominant, level[dominant]};
}

}  // namespace

// Settles the counter's colour, row and level by trying the wanted picture and giving up one
// property at a time until a picture exists. The order matters, because each step tests the result
// of the one before.
void CVQLandUnit::UpdateCounterSprite() {
    SCounterPicture& counter = m_counterPicture;
    counter.colour = GetCounterCountry(GetControllingCountryId());
    const SCounterChoice choice = ChooseCounterType(*this);
    counter.row = CounterRow(choice.type);
    counter.strip = choice.type;
    // Captures the counter by reference, so each call tests the fields as they stand at that
    // moment.
    const auto has = [&counter]() { return HasCounterPicture(counter.colour, counter.row, counter.level); };
    if (!has()) counter.colour = kNeutralColour;
    if (!has()) counter.level = 1;
    // Comparing a row with a type works here because light armour and armour have row numbers
    // equal to their type numbers, 4 and 5. Light armour falls back to armour, everything else to
    // row 0.
    if (!has()) counter.row = counter.row == kTypeLightArmour ? kTypeArmour : 0;
    counter.display[0] = 0;
    counter.display[1] = 10;
    if (m_paratrooper && IsInCombat()) {
        counter.colour = kNeutralColour;
        counter.row = kTypeParatrooper;
        counter.display[0] = 2;
    } else if (IsAllParatroopers() && IsInBombardment()) {
        counter.row = 0;
    }
    if (!has()) counter.row = 0;
    if (!has()) return;
    // The level of the chosen type is tried only now, once colour and row are known to have a
    // picture at the level held so far. If that model has none, level 1 is used.
    counter.level = choice.level;
    if (!has()) counter.level = 1;
}

bool CVQLandUnit::HasArmourMix(int addedType, const CDivision* removed) const {
    // kNoType as the added type means that nothing is added, so the size must not grow for it.
    const int size = MixSize(*this, addedType != kNoType, removed);
    if (size == 0) return false;
    SArmourCounts counts = CountArmour(*this, removed);
    if (addedType != kNoType) counts.Count(addedType);
    // One garrison or militia division spoils the mix whatever the share. Adding an armour
    // division to nine that include three mobile ones gives 4 of 10, or 0.4, which passes.
    return counts.garrison == 0 && IsMixShare(static_cast<double>(counts.Mobile()) / size);
}

float CVQLandUnit::GetCombinedArmsFactor(const CDivision* added, const CDivision* removed) const {
    const int size = MixSize(*this, added != nullptr, removed);
    if (size == 0) return 0.0f;
    float softness = added ? added->m_softness : 0.0f;
    for (const auto& division : m_divisions)
        if (division.get() != removed) softness += division->m_softness;
    // x is the mean softness as a fraction, and the curve peaks at 1 when x is 0.5 and falls to 0
    // for an all-soft or all-hard army. Softness 100 and 0 gives 1.0, while 90 and 70 gives x =
    // 0.8 and a factor of 0.64.
    const float x = softness / (static_cast<float>(size) * 100.0f);
    return 4.0f * x * (1.0f - x);
}

int CVQLandUnit::GetArmourMixTypeToAdd() const {
    const SArmourCounts counts = CountArmour(*this);
    // An empty army has no share to mend.
    if (counts.garrison > 0 || counts.divisions == 0) return kNoType;
    // Mobile additions go to the weaker of the two kinds, and a tie goes to mechanized.
    const int armourType = counts.armour < counts.mechanized ? kTypeArmour : kTypeMechanized;
    const double share = counts.Share();
    if (share < 0.333) return armourType;
    // Three mobile divisions of four give 0.75 and ask for infantry. Exactly two thirds also lands
    // here, since 0.6667 is above 0.666.
    if (share > 0.666) return kTypeInfantry;
    if (counts.divisions > 0 && IsMixShare(static_cast<double>(counts.Mobile() + 1) / counts.divisions))
        return armourType;
    if (IsMixShare(static_cast<double>(counts.Mobile()) / (counts.divisions + 1))) return kTypeInfantry;
    return kNoType;
}

CDivision* CVQLandUnit::GetArmourMixDivisionToRemove() const {
    const SArmourCounts counts = CountArmour(*this);
    // Garrison types go first, because HasArmourMix refuses any army that holds one.
    if (counts.garrison > 0) return LastDivisionWhere(*this, IsGarrisonClass);
    auto lastMobile = [&]() {
        // Takes from the more numerous mobile kind, and from armour on a tie.
        return counts.armour < counts.mechanized
                   ? LastDivisionWhere(*this, [](int type) { return type == kTypeMechanized; })
                   : LastDivisionWhere(*this, IsArmourType);
    };
    const double share = counts.Share();
    // An army without divisions has share 0 and comes through here, where the search finds nothing
    // and null is returned.
    if (share < 0.333) return LastDivisionWhere(*this, IsFootType);
    if (share > 0.666) return lastMobile();
    if (counts.divisions > 0 && IsMixShare(static_cast<double>(counts.Mobile() - 1) / counts.divisions))
        return lastMobile();
    // Requiring two divisions keeps the divisor at 1 or more. One mobile division of three reaches
    // this test and gives 1 of 2, so the last foot division is offered.
    if (counts.divisions >= 2 && IsMixShare(static_cast<double>(counts.Mobile()) / (counts.divisions - 1)))
        return LastDivisionWhere(*this, IsFootType);
    return nullptr;
}

int CVQLandUnit::GetDominantDivisionType() const {
    auto all = [this](auto pred) {
        return std::all_of(m_divisions.begin(), m_divisions.end(), [&](const auto& d) { return pred(d->m_type); });
    };
    struct SDominantRow {
        int answer;
        bool (*test)(int);
    };
    // In this order: an army without divisions counts as garrison.
    static constexpr SDominantRow kRows[] = {
        {kDivisionGarrison, [](int t) { return t == kDivisionGarrison; }},
        {kTypeMilitia, [](int t) { return t == kTypeMilitia; }},
        {kTypeBergsjaeger, [](int t) { return t == kTypeBergsjaeger; }},
        {kTypeMechanized, [](int t) { return t >= kTypeMotorized && t <= kTypeArmour; }},
        {kTypeMarine, [](int t) { return t == kTypeMarine; }},
        {kTypeInfantry, [](int t) { return t == kTypeInfantry; }},
        {kTypeParatrooper, [](int t) { return t == kTypeParatrooper; }},
    };
    // The first row that all divisions satisfy wins. The mechanized row accepts types 2 to 5, so a
    // purely motorized army answers mechanized, while motorized mixed with infantry fits no row
    // and gives kNoType.
    for (const SDominantRow& row : kRows)
        if (all(row.test)) return row.answer;
    return kNoType;
}

bool CVQLandUnit::IsAttackDelayOver() const {
    return GetCurrentDate().GetTotalHours() >= GetNextAttackDate().GetTotalHours();
}

void CVQLandUnit::DigIn() {
    if (IsStepDue()) return;
    if (m_carrier || m_retreating || IsInCombat()) return;
    // Each call adds one step up to the cap. The cap is applied to the whole value, so an army at
    // 35 that loses its engineers drops to 20 on its next call.
    m_digIn = std::min(m_digIn + 1, HasEngineerBrigade() ? kDigInCapEngineers : kDigInCap);
}

namespace {

constexpr float kMaxProvinceOil = 9999.0f;
constexpr int kStockDays = 7;

// The range check must come first, as it guards the array index.
bool IsLocalOwner(int country) { return country >= 0 && country < kCountryCount && g_humanPlayerFlags[country] == 1; }

std::string ProvinceNameOf(int id) { return g_text.Lookup(("PROV" + std::to_string(id)).c_str()); }

}  // namespace

// Handles four cases. With a fleet and a location, an army the fleet already carries is unloaded
// and any other army boards, the province argument being ignored in both. With a fleet and
// location 0, the army lands in the province. Without a fleet, it is simply placed there.
void CVQLandUnit::DisembarkArmy(int province, CVQNavalUnit* fleet) {
    if (fleet && GetLocation() != 0) {
        if (std::find(fleet->m_carried.begin(), fleet->m_carried.end(), this) != fleet->m_carried.end()) {
            fleet->UnloadUnit(*this);
            return;
        }
        // Read before LoadUnit so that the message names the shore the army left, whatever its
        // location is once aboard.
        const int boarding = GetLocation();
        m_paratrooper = false;
        m_prevprov = boarding;
        fleet->LoadUnit(*this);
        // The army's agent learns it is aboard: a sea transport sails on from there.
        NotifyUnitEntered(this);
        if (IsLocalOwner(m_owner)) PostMessageWithSubjectAnd2ArgsAt(144, m_owner, GetName(), ProvinceNameOf(boarding), "", boarding);
        return;
    }
    if (fleet) {
        const int fleetMission = fleet->m_mission ? fleet->m_mission->m_type : kMissionNone;
        fleet->UnloadUnit(*this);
        if (IsLocalOwner(m_owner)) PostMessageWithSubjectAnd2ArgsAt(145, m_owner, GetName(), ProvinceNameOf(province), "", province);
        m_paratrooper = false;
        // Landing from a transport run costs half the organisation.
        if (fleetMission == kMissionSeaTransport)
            for (auto& division : m_divisions) division->m_organisation *= 0.5f;
        // A week of fuel and supplies goes ashore with the army, as far as the owner's stocks allow.
        CVQCountry* owner = GetCountry(m_owner);
        CProvince* landing = GetProvince(province);
        if (owner && landing) {
            float oil = 0.0f, supplies = 0.0f;
            for (const auto& d : m_divisions) {
                // Consumption is scaled by the strength limit as a percentage: a rate of 2 at
                // limit 50 needs 2 * 50 / 100 * 7 = 7.
                oil += d->m_fuelConsumption * d->m_maxStrength / 100.0f * kStockDays;
                supplies += d->m_supplyConsumption * d->m_maxStrength / 100.0f * kStockDays;
            }
            // The inner max keeps the upper bound from falling below the lower one when the
            // owner's stock is negative, which std::clamp does not allow.
            oil = std::clamp(oil, 0.0f, std::max(0.0f, owner->oil));
            supplies = std::clamp(supplies, 0.0f, std::max(0.0f, owner->supplies));
            owner->oil -= oil;
            owner->supplies -= supplies;
            landing->oilStock = std::clamp(landing->oilStock + oil, 0.0f, kMaxProvinceOil);
            landing->AddSupplies(supplies);
        }
        // The army waits out the attack delay before it may attack from the beach.
        m_lastStrike = GetCurrentDate();
        EnterProvince(province);
        return;
    }
    const CProvince* target = GetProvince(province);
    if (!target || target->IsWater()) return;
    if (m_prevprov != 0) m_paratrooper = false;
    // Never left listed aboard a fleet while standing ashore.
    if (m_carrier && m_carrier->IsFleet()) {
        // The fleet's list is reached through m_carrier, so the entry has to be erased before the
        // pointer is cleared. A carrier that is not a fleet is left alone.
        std::erase(m_carrier->m_carried, this);
        m_carrier = nullptr;
    }
    EnterProvince(province);
}
