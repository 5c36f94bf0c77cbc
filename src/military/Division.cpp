// Divisions: the kinds, the model and brigade values they take, naval attachments, speeds and
// the consumption setters, and the events a division handles besides its losses.
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "military/DivisionTemplate.h"
#include "military/MiscValues.h"
#include "military/Unit.h"

#include <algorithm>
#include <span>

namespace {

// One value of a kind's block: the division's field and where the model record keeps it (a
// position of its value list, or a field of its own).
struct SKindValue {
    // The field in the division that receives the value; land, air and naval tables each name
    // their own set.
    float CDivision::*field;
    // Position in the record's value list. The same position can feed different fields by kind: 11
    // is defensiveness on land, surface defence in the air and sea defence at sea.
    int index;  // -1: `extra`
    float CDivisionTemplate::*extra;
    // True keeps the field at 0 or above; false lets the plain sum stand, even below 0.
    bool clamped;
};

// Softness is absent here because it is scaled by a percentage, not summed; ApplyKindValues and
// AddRecord treat it on their own.
constexpr SKindValue kLandValues[] = {
    {&CDivision::m_defensiveness, 11, nullptr, true},
    {&CDivision::m_toughness, 12, nullptr, true},
    {&CDivision::m_suppression, 13, nullptr, true},
    {&CDivision::m_airDefence, 3, nullptr, true},
    {&CDivision::m_softAttack, 9, nullptr, true},
    {&CDivision::m_hardAttack, 8, nullptr, true},
    {&CDivision::m_transportWeight, -1, &CDivisionTemplate::transportWeight, true},
    {&CDivision::m_airAttack, 2, nullptr, true},
    {&CDivision::m_speedCapArt, -1, &CDivisionTemplate::speedCapArt, true},
    {&CDivision::m_speedCapEng, -1, &CDivisionTemplate::speedCapEng, true},
    {&CDivision::m_speedCapAa, -1, &CDivisionTemplate::speedCapAa, true},
    {&CDivision::m_speedCapAt, -1, &CDivisionTemplate::speedCapAt, true},
    {&CDivision::m_artilleryBombardment, 10, nullptr, true},
};

// Range is absent here: the model's own range and the brigade's are kept in separate fields, so
// both callers handle it after the table.
constexpr SKindValue kAirValues[] = {
    {&CDivision::m_surfaceDetection, 13, nullptr, true},
    {&CDivision::m_airDetection, 14, nullptr, true},
    {&CDivision::m_surfaceDefence, 11, nullptr, true},
    {&CDivision::m_airDefence, 3, nullptr, true},
    {&CDivision::m_airAttack, 2, nullptr, true},
    {&CDivision::m_strategicAttack, 7, nullptr, true},
    {&CDivision::m_softAttack, 8, nullptr, true},
    {&CDivision::m_hardAttack, 9, nullptr, true},
    {&CDivision::m_navalAttack, 10, nullptr, true},
    {&CDivision::m_transportCapability, -1, &CDivisionTemplate::transportCapability, true},
};

// Distance is the one entry in the three tables that is not clamped.
constexpr SKindValue kNavalValues[] = {
    {&CDivision::m_surfaceDetection, 13, nullptr, true},
    {&CDivision::m_airDetection, 14, nullptr, true},
    {&CDivision::m_subDetection, 15, nullptr, true},
    {&CDivision::m_visibility, 16, nullptr, true},
    {&CDivision::m_distance, 17, nullptr, false},
    {&CDivision::m_seaDefence, 11, nullptr, true},
    {&CDivision::m_airDefence, 3, nullptr, true},
    {&CDivision::m_seaAttack, 7, nullptr, true},
    {&CDivision::m_subAttack, 9, nullptr, true},
    {&CDivision::m_convoyAttack, 8, nullptr, true},
    {&CDivision::m_shoreBombardment, 10, nullptr, true},
    {&CDivision::m_airAttack, 2, nullptr, true},
    {&CDivision::m_transportCapability, -1, &CDivisionTemplate::transportCapability, true},
    {&CDivision::m_range, 12, nullptr, true},
};

// Any other kind gets an empty span, so the loops over it change nothing.
std::span<const SKindValue> KindValues(int kind) {
    if (kind == kUnitLand) return kLandValues;
    if (kind == kUnitAir) return kAirValues;
    if (kind == kUnitNaval) return kNavalValues;
    return {};
}

// A value with index -1 must name an `extra` member, since that pointer is then followed without a
// test.
float Get(const CDivisionTemplate& record, const SKindValue& value) {
    return value.index >= 0 ? record.values[value.index] : record.*(value.extra);
}

// A missing bonus record counts as 0, so callers can add it without asking first.
float ValueOr0(const CDivisionTemplate* record, int index) { return record ? record->values[index] : 0.0f; }

// Model record positions every kind shares.
constexpr int kMaxOrganisation = 0, kMorale = 1, kMaxSpeed = 4, kSupplyConsumption = 5, kFuelConsumption = 6,
              kSoftness = 7, kModelRange = 12;

// Adds the change and keeps the value at 0 or above; a removal also drops what is left below
// 0.0001, so adding and removing a record leaves no dust.
void AddClamped(float& value, float change, bool removing) {
    // With 3 in the field, a change of -5 gives 0, not -2. A removal that leaves 0.00005 also ends
    // at 0.
    value = std::max(0.0f, value + change);
    if (removing && value < 0.0001f) value = 0.0f;
}

const CDivisionTemplate* BrigadeModel(int type, int model) {
    return g_global ? g_global->GetBrigadeModel(type, model) : nullptr;
}

// The lock is read from model 0 and holds for the whole type; a type without that record counts as
// unlocked.
bool IsBrigadeTypeLocked(int type) {
    const CDivisionTemplate* first = BrigadeModel(type, 0);
    return first && first->locked;
}

}  // namespace

// The type number alone picks the class: 0 to 11 land, 12 to 20 air, 21 to 30 naval. Anything
// else, negative numbers included, becomes a plain CDivision.
std::unique_ptr<CDivision> MakeDivision(int type, const char* name) {
    if (type >= 0 && type <= 11) return std::make_unique<CLandDivision>(type, name);
    if (type >= 12 && type <= 20) return std::make_unique<CAirDivision>(type, name);
    if (type >= 21 && type <= 30) return std::make_unique<CNavalDivision>(type, name);
    return std::make_unique<CDivision>(type, name);
}

CVQCountry* CDivision::GetOwner() const {
    // A division in a unit belongs to the unit's owner; one waiting outside keeps its own.
    if (m_unit) return GetCountry(m_unit->m_owner);
    return m_owner;
}

// The record comes from whoever owns the division at the moment of the call. Null means no owner,
// a type out of range or an empty slot, and callers take it as no bonus.
const CDivisionTemplate* CDivision::GetDivisionBonus(int type) const {
    const CVQCountry* owner = GetOwner();
    if (!owner || type < 0 || type >= kCountryDivisionTypes) return nullptr;
    return owner->divisionTemplates[type].get();
}

const CDivisionTemplate* CDivision::GetBrigadeBonus(int type) const {
    const CVQCountry* owner = GetOwner();
    if (!owner || type < 0 || type >= kCountryBrigadeTypes) return nullptr;
    return owner->brigadeTemplates[type].get();
}

// On a refusal the pointer is left untouched, so the caller still owns the division; otherwise
// ownership moves to the unit. A division of kind 0 is refused even if the unit's kind is 0 as
// well.
CDivision* AttachToUnit(std::unique_ptr<CDivision>& division, CVQUnit& unit) {
    if (!division || division->GetClassKind() == 0 || division->GetClassKind() != unit.m_kind) return nullptr;
    return unit.AddDivision(std::move(division));
}

// ---- Model values.

void CDivision::ApplyKindValues(const CDivisionTemplate& model, const CDivisionTemplate* bonus) {
    const int kind = GetClassKind();
    for (const SKindValue& value : KindValues(kind)) {
        // The clamp falls on the sum, not on each part: a model's 4 with a bonus of -6 gives 0,
        // while 4 with -1 gives 3.
        const float sum = Get(model, value) + (bonus ? Get(*bonus, value) : 0.0f);
        this->*(value.field) = value.clamped ? std::max(0.0f, sum) : sum;
    }
    // The bonus is a percentage of the model's softness: 80 with a bonus of -10 gives 72.
    if (kind == kUnitLand) m_softness = model.values[kSoftness] * (1.0f + ValueOr0(bonus, kSoftness) / 100.0f);
    if (kind == kUnitAir) {
        // The maximum keeps the raw sum, and only the current range is held at 0 or above.
        m_maxRange = model.values[kModelRange] + ValueOr0(bonus, kModelRange);
        m_range = std::max(0.0f, m_maxRange);
    }
    if (kind == kUnitNaval) m_travelled = 0.0f;
}

// Overwrites the fields instead of adding to them, so whatever a brigade had added to them is lost
// and must be added again afterwards. Organisation starts at its new maximum. Without withMorale
// the old morale stays.
void CDivision::ApplyCommonValues(const CDivisionTemplate& model, const CDivisionTemplate* bonus, bool withMorale) {
    const auto sum = [&](int index) { return model.values[index] + ValueOr0(bonus, index); };
    m_organisation = std::max(0.0f, sum(kMaxOrganisation));
    if (withMorale) m_morale = sum(kMorale);
    ApplyKindValues(model, bonus);
    m_maxOrganisation = std::max(0.0f, sum(kMaxOrganisation));
    SetSupplyConsumption(sum(kSupplyConsumption));
    SetFuelConsumption(sum(kFuelConsumption));
    m_maxSpeed = std::max(0.0f, sum(kMaxSpeed));
    // The records' stocks stand, whatever the setters moved.
    m_maxSupplyStock = model.maxSupplyStock + (bonus ? bonus->maxSupplyStock : 0.0f);
    m_maxOilStock = model.maxOilStock + (bonus ? bonus->maxOilStock : 0.0f);
}

void CDivision::ApplyModel(const CDivisionTemplate& model) {
    m_model = model.modelIndex;
    // The bonus is looked up by the model's own type, because m_type still holds the previous one
    // until the next line.
    ApplyCommonValues(model, GetDivisionBonus(model.type), true);
    m_type = model.type;
    m_statsDirty = true;
}

// Two cases share this method. An attached brigade is added on top of the division's model through
// SetBrigade; a detached one stands alone, with `model` as its whole base, the brigade type's
// bonus instead of the division's, and no division type.
void CDivision::ApplyModelAndBrigade(const CDivisionTemplate& model, int brigadeType, int brigadeModel,
                                     bool detached) {
    m_model = model.modelIndex;
    m_brigadeType = brigadeType;
    m_brigadeModel = brigadeModel;
    if (!detached) {
        // ApplyModel must come first: it overwrites the values that SetBrigade then adds to.
        ApplyModel(model);
        m_brigadeType = 0;  // SetBrigade adds it
        SetBrigade(brigadeType, brigadeModel);
        return;
    }
    m_type = kNoDivisionType;
    ApplyCommonValues(model, GetBrigadeBonus(brigadeType), false);
    m_statsDirty = true;
}

// Adds a record with sign 1 or takes it out with sign -1. A removal undoes an addition only if it
// gets the same record, so callers must take out exactly what they put in.
void CDivision::AddRecord(const CDivisionTemplate& record, float sign, bool isBrigadeModel) {
    const bool removing = sign < 0.0f;
    const int kind = GetClassKind();
    for (const SKindValue& value : KindValues(kind)) {
        float& field = this->*(value.field);
        if (value.clamped)
            AddClamped(field, sign * Get(record, value), removing);
        else
            field += sign * Get(record, value);
    }
    if (kind == kUnitLand) {
        // Softness is multiplied, so removal divides: 50 with a record of -20 becomes 40, and 40 /
        // 0.8 gives 50 back. A record of -100 makes the factor 0, which cannot be divided out, so
        // the removal leaves softness as it is.
        const float factor = 1.0f + record.values[kSoftness] / 100.0f;
        if (removing)
            m_softness = factor != 0.0f ? std::max(0.0f, m_softness / factor) : m_softness;
        else
            m_softness = std::max(0.0f, m_softness * factor);
        if (removing && m_softness < 0.0001f) m_softness = 0.0f;
    }
    if (kind == kUnitAir) {
        // The brigade's model sets the range; the bonus record adds to it.
        if (isBrigadeModel && !removing)
            m_brigadeRange = record.values[kModelRange];
        else
            AddClamped(m_brigadeRange, sign * record.values[kModelRange], removing);
    }
    // Current and maximum organisation move by the same amount, but each is clamped by itself.
    AddClamped(m_organisation, sign * record.values[kMaxOrganisation], removing);
    AddClamped(m_maxOrganisation, sign * record.values[kMaxOrganisation], removing);
    m_morale += sign * record.values[kMorale];
    // The setters take the new total, not the change, and they are given the stock ceiling too;
    // the record's own stocks are added after them.
    SetSupplyConsumption(m_supplyConsumption + sign * record.values[kSupplyConsumption]);
    SetFuelConsumption(m_fuelConsumption + sign * record.values[kFuelConsumption]);
    AddClamped(m_maxSpeed, sign * record.values[kMaxSpeed], removing);
    m_maxSupplyStock += sign * record.maxSupplyStock;
    m_maxOilStock += sign * record.maxOilStock;
}

bool CDivision::SetBrigade(int type, int model) {
    // A division of kind 0 has no value table, so it only notes the type, with model 0 whatever
    // was asked for.
    if (GetClassKind() == 0) return SetBrigadeFields(type, 0);
    // Type 0 means no brigade and cannot be set here; use RemoveBrigade. A division that already
    // has one refuses another, which keeps the values from being added twice.
    if (type <= 0 || type >= kBrigadeTypeCount || !HasNoBrigade()) return false;
    // A missing model or bonus record adds nothing, yet the brigade is still entered in the fields
    // below.
    if (const CDivisionTemplate* record = BrigadeModel(type, model)) AddRecord(*record, 1.0f, true);
    if (const CDivisionTemplate* bonus = GetBrigadeBonus(type)) AddRecord(*bonus, 1.0f, false);
    m_statsDirty = true;
    return SetBrigadeFields(type, model);
}

// The values go before the fields are cleared, since the stored type and model are what find the
// records. The sums cancel only if the owner and its bonus record are the same as when the brigade
// was added.
void CDivision::RemoveBrigade() {
    if (GetClassKind() != 0 && m_brigadeType > 0 && m_brigadeType < kBrigadeTypeCount) {
        if (const CDivisionTemplate* record = BrigadeModel(m_brigadeType, m_brigadeModel))
            AddRecord(*record, -1.0f, true);
        if (const CDivisionTemplate* bonus = GetBrigadeBonus(m_brigadeType)) AddRecord(*bonus, -1.0f, false);
        // Whatever the subtractions left of the brigade's range is dropped, as no brigade remains
        // to supply it.
        m_brigadeRange = 0.0f;
    }
    m_statsDirty = true;
    SetBrigadeFields(0, 0);
}

// Stores the pair without touching any value; the callers have already added or removed the
// records. The naval override can answer false, this one does not.
bool CDivision::SetBrigadeFields(int type, int model) {
    m_brigadeType = type;
    m_brigadeModel = model;
    return true;
}

bool CDivision::HasUnlockedBrigade() const { return m_brigadeType != 0 && !IsBrigadeTypeLocked(m_brigadeType); }

// ---- Naval attachments.

int CNavalDivision::GetAttachmentLimit() const {
    // Economy positions of the limits, by ship type 21..30.
    static constexpr int kLimitValue[10] = {110, 107, 108, 109, 106, 112, 111, 104, 105, 103};
    // The table is indexed by type less 21, so type 21 reads economy position 110 and type 30
    // reads 103. The test keeps other types out of it.
    if (m_type < 21 || m_type > 30) return 0;
    const float limit = MiscEconomy(kLimitValue[m_type - 21]);
    // Written as a negation so that a NaN also ends as 0.
    if (!(limit > 0.0f)) return 0;
    // The cap at 100 comes before the cast, so a huge value cannot overflow the int. Fractions are
    // cut: a limit of 2.9 allows 2.
    return std::min(kAttachmentSlots, static_cast<int>(std::min(limit, 100.0f)));
}

// Any index is accepted; one outside the table reads as 0, the same as an empty slot.
int CNavalDivision::GetBrigadeType(int index) const {
    return index >= 0 && index < kAttachmentSlots ? m_attachmentTypes[index] : 0;
}

int CNavalDivision::GetBrigadeModel(int index) const {
    return index >= 0 && index < kAttachmentSlots ? m_attachmentModels[index] : 0;
}

bool CNavalDivision::HasBrigadeOfType(int type) const {
    // Empty slots hold 0, so a search for type 0 would match them; it is answered false before
    // looking.
    return type != 0 && std::find(std::begin(m_attachmentTypes), std::end(m_attachmentTypes), type) !=
                            std::end(m_attachmentTypes);
}

bool CNavalDivision::HasUnlockedBrigade() const {
    for (int i = 0; i < m_attachmentCount; ++i)
        if (m_attachmentTypes[i] != 0 && !IsBrigadeTypeLocked(m_attachmentTypes[i])) return true;
    return false;
}

// A type already present gets the new model in its own slot and the answer is false; true means a
// slot was written at the end. A type therefore takes one slot at most.
bool CNavalDivision::SetBrigadeFields(int type, int model) {
    for (int i = 0; i < m_attachmentCount; ++i) {
        if (m_attachmentTypes[i] == type && type != 0) {
            m_attachmentModels[i] = model;
            return false;
        }
    }
    // A full table takes nothing: its five slots are the record's bytes.
    if (m_attachmentCount >= kAttachmentSlots) return false;
    m_attachmentTypes[m_attachmentCount] = type;
    m_attachmentModels[m_attachmentCount] = model;
    // Writing type 0 clears the first free slot without counting it as an attachment.
    if (type != 0) ++m_attachmentCount;
    return true;
}

// Takes out the values only. The table entry is the caller's to change, and both callers pass the
// type and model they read from it.
void CNavalDivision::RemoveAttachmentValues(int type, int model) {
    if (const CDivisionTemplate* record = BrigadeModel(type, model)) AddRecord(*record, -1.0f, true);
    if (const CDivisionTemplate* bonus = GetBrigadeBonus(type)) AddRecord(*bonus, -1.0f, false);
}

// Either swaps the model of a type already aboard or adds a new type. The answer is true in both
// cases, although SetBrigadeFields answers false for a swap.
bool CNavalDivision::SetBrigade(int type, int model) {
    if (type <= 0 || type >= kBrigadeTypeCount) return false;
    const bool present = HasBrigadeOfType(type);
    // A swap needs no new slot, so this test applies to a new type alone.
    if (!present && !HasNoBrigade()) return false;
    if (present) {
        // The old model's values go before the new model's come, so a swap adds nothing twice.
        for (int i = 0; i < m_attachmentCount; ++i)
            if (m_attachmentTypes[i] == type) RemoveAttachmentValues(type, m_attachmentModels[i]);
    }
    if (const CDivisionTemplate* record = BrigadeModel(type, model)) AddRecord(*record, 1.0f, true);
    if (const CDivisionTemplate* bonus = GetBrigadeBonus(type)) AddRecord(*bonus, 1.0f, false);
    m_statsDirty = true;
    // The table is written last because the removal above reads the old model from it.
    SetBrigadeFields(type, model);
    return true;
}

// Removes the last attachment whose type is not locked, one per call. With types 3, 7 and 9 aboard
// and 9 locked, 7 goes and 3, 9 remain.
void CNavalDivision::RemoveBrigade() {
    int found = -1;
    for (int i = m_attachmentCount - 1; i >= 0; --i) {
        if (!IsBrigadeTypeLocked(m_attachmentTypes[i])) {
            found = i;
            break;
        }
    }
    // With nothing aboard, or locked types alone, the division stays unchanged.
    if (found < 0) return;
    // Copied out first, since the shift below overwrites this slot while its records must still be
    // found.
    const int type = m_attachmentTypes[found];
    const int model = m_attachmentModels[found];
    // Later entries move down one slot, because the scans run from 0 to the count and expect no
    // gap.
    for (int i = found; i + 1 < kAttachmentSlots; ++i) {
        m_attachmentTypes[i] = m_attachmentTypes[i + 1];
        m_attachmentModels[i] = m_attachmentModels[i + 1];
    }
    m_attachmentTypes[kAttachmentSlots - 1] = 0;
    m_attachmentModels[kAttachmentSlots - 1] = 0;
    --m_attachmentCount;
    RemoveAttachmentValues(type, model);
    m_statsDirty = true;
    SetBrigadeFields(0, 0);
}

// The naval form keeps the brigade in the attachment table instead of a single field. Detached,
// the brigade occupies slot 0 and no values are added for it beyond its model and bonus.
void CNavalDivision::ApplyModelAndBrigade(const CDivisionTemplate& model, int brigadeType, int brigadeModel,
                                          bool detached) {
    m_attachmentTypes[0] = brigadeType;
    m_attachmentModels[0] = brigadeModel;
    if (!detached) {
        m_attachmentTypes[0] = 0;
        m_attachmentModels[0] = 0;
        // The count must be 0 before SetBrigade, so that the brigade is written to slot 0.
        m_attachmentCount = 0;
        ApplyModel(model);
        if (brigadeType > 0) SetBrigade(brigadeType, brigadeModel);
        return;
    }
    // A type outside the valid range stays in slot 0 but is not counted.
    m_attachmentCount = brigadeType > 0 && brigadeType < kBrigadeTypeCount ? 1 : 0;
    m_model = model.modelIndex;
    m_type = kNoDivisionType;
    ApplyCommonValues(model, GetBrigadeBonus(brigadeType), false);
    m_statsDirty = true;
}

// ---- Speeds and consumption.

float CLandDivision::GetMaxSpeed() const {
    // Only the cap of the brigade actually attached applies, and 0 means no cap. A speed of 8 with
    // a cap of 6 gives 6; a cap of 9 leaves it at 8.
    float speed = m_maxSpeed;
    switch (GetBrigadeType()) {
        case 1: if (m_speedCapArt > 0.0f) speed = std::min(speed, m_speedCapArt); break;
        case 13: if (m_speedCapEng > 0.0f) speed = std::min(speed, m_speedCapEng); break;
        case 5: if (m_speedCapAt != 0.0f) speed = std::min(speed, m_speedCapAt); break;
        case 11: if (m_speedCapAa != 0.0f) speed = std::min(speed, m_speedCapAa); break;
        default: break;
    }
    // However low the model or cap, a land division keeps a speed of at least 1.
    return std::max(1.0f, speed);
}

// Consumption and stock ceiling are handed over together, with the stock days for the kind. Change
// consumption through the setters rather than by assigning the field, or the stock is left out.
void CDivision::SetSupplyConsumption(float x) {
    MoveConsumptionStock(m_supplyConsumption, m_maxSupplyStock, x, ConsumptionStockDays(GetClassKind(), false));
}

void CDivision::SetFuelConsumption(float x) {
    MoveConsumptionStock(m_fuelConsumption, m_maxOilStock, x, ConsumptionStockDays(GetClassKind(), true));
}

// Type 26 ranks highest at 8. Types not listed share 1, and that includes divisions that are not
// ships.
int CDivision::GetShipSizeClass() const {
    switch (m_type) {
        case 26: return 8;
        case 21: case 29: return 7;
        case 24: case 27: return 6;
        case 23: return 5;
        case 22: return 4;
        case 25: return 3;
        case 28: return 2;
        default: return 1;
    }
}

int CDivision::GetEscortClass() const {
    if (m_type == 22 || m_type == 25) return 2;
    if (m_type == 28 || m_type == 29) return 1;
    return 0;
}

int CDivision::AddBattleModifier(float factor, int kind) {
    m_battleModifiers.emplace_back(kind, factor);
    // The answer is the new size of the list, so the first modifier added returns 1.
    return static_cast<int>(m_battleModifiers.size());
}

float CDivision::GetSupplyFillRatio() const {
    // A ceiling of practically nothing counts as full, which also avoids dividing by 0.
    return m_maxSupplyStock > 0.001f ? m_supplies / m_maxSupplyStock : 1.0f;
}

float CDivision::GetOilFillRatio() const { return m_maxOilStock > 0.001f ? m_oil / m_maxOilStock : 1.0f; }

float CDivision::GetSupplyFillFactor() const {
    // Runs from 0.2 with no supplies to 1.0 with a full stock; half a stock gives 0.6.
    return m_maxSupplyStock > 0.0f ? 0.2f + 0.8f * m_supplies / m_maxSupplyStock : 1.0f;
}

// ---- Events besides the losses.

int HandleDivisionStateEvent(CDivision& division, CVQEvent& event) {
    // Every type listed here returns kEventNotHandled even though its change has been made; -1
    // tells the caller that the type is not among them.
    switch (event.GetType()) {
        case _CVQEVT_RENAME_OBJECT_:
            division.SetName(FieldText(event, Rec::kRenameText, Rec::kRenameTextField).c_str());
            return kEventNotHandled;
        case _CVQEVT_ACTIVATE_DIVISION_:
            // The location is four bytes at 26, hence 30. A shorter record still wakes the
            // division, but where it was.
            if (event.GetData().size() >= 30) division.m_location = FieldI32(event, 26);
            division.m_dormant = false;
            return kEventNotHandled;
        case _CVQEVT_LOAD_NUKE_:
            // One is taken from the owner's count for each division loaded. The tests refuse a
            // second load and a count of 0, so the count cannot go negative here.
            if (CVQCountry* owner = division.GetOwner();
                owner && division.GetClassKind() == kUnitAir && !division.m_nuke && owner->nuke > 0) {
                --owner->nuke;
                division.m_nuke = true;
            }
            return kEventNotHandled;
        case _CVQEVT_UNLOAD_NUKE_:
            // The exact reverse of loading: an air division without one aboard returns nothing to
            // the owner's count.
            if (CVQCountry* owner = division.GetOwner();
                owner && division.GetClassKind() == kUnitAir && division.m_nuke) {
                ++owner->nuke;
                division.m_nuke = false;
            }
            return kEventNotHandled;
        case _CVQEVT_LOCK_DIVISION_:
            // The event carries no wanted state: each one flips the lock, so two in a row cancel
            // out.
            division.m_locked = !division.m_locked;
            return kEventNotHandled;
        case _CVQEVT_SET_LAST_TARGET_:
            if (event.GetData().size() >= 34) division.m_target = FieldID(event, 26);
            return kEventNotHandled;
        default:
            return -1;
    }
}
