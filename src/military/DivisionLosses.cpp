// A division's losses: the host sends what combat and attrition took (331 strength and
// organisation, 332 supplies and oil) and every peer applies it, returns manpower and keeps the
// loss statistics. Whatever runs on every peer draws nothing from the shared generator.
#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "core/GameClock.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "military/DivisionEvents.h"
#include "military/DivisionTemplate.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "report/YearStatistics.h"
#include "rules/Global.h"
#include "world/Province.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The losses record's fields: side category, enemy country, strength and organisation lost.
constexpr size_t kLossCategory = 26, kLossEnemy = 30, kLossStrength = 34, kLossOrganisation = 38;

float EconomyValue(int n) { return MiscEconomy(n); }

float ManpowerReturnFactor(const CVQCountry* owner) { return owner ? owner->manpowerReturnFactor : 1.0f; }

// Ten weights from the hour, the battle and the division: every peer gets the same.
int BattleWeight(int32_t hour, const CVQID& battle, const CVQID& division) {
    // These are the 32-bit FNV-1a offset basis and prime. The hash takes in nothing but the hour
    // and the two ids, so a battle keeps its weight for the whole hour and may get another in the
    // next.
    uint32_t h = 2166136261u;
    for (uint32_t part : {static_cast<uint32_t>(hour), static_cast<uint32_t>(battle.type),
                          static_cast<uint32_t>(battle.id), static_cast<uint32_t>(division.type),
                          static_cast<uint32_t>(division.id)}) {
        // Bytes are taken lowest first by shifting, so the result does not depend on the machine's
        // byte order.
        for (int byte = 0; byte < 4; ++byte) {
            h ^= (part >> (8 * byte)) & 0xffu;
            h *= 16777619u;
        }
    }
    // Leaves 0 to 9, to which RecordLosses adds its other weights.
    return static_cast<int>(h % 10u);
}

int DivisionsOf(const CList<CVQUnit*>& units) {
    int count = 0;
    for (auto* node = units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) count += node->value->GetDivisionCount();
    return count;
}

}  // namespace

int CDivision::GetKind() const { return DivisionTypeKind(m_type); }

const CDivisionTemplate* CDivision::GetModel() const {
    return g_global ? g_global->GetDivisionModel(m_type, m_model) : nullptr;
}

// Strength counts in hundredths: losing 20 with a model of 10 manpower means 2 manpower,
// multiplied by the rate for the kind of unit. Without a model, a unit or supply the answer is 0,
// and the owner's own factor applies only outside air units and fleets.
float CDivision::GetManpowerReturn(float strengthLost) const {
    const CDivisionTemplate* model = GetModel();
    if (GetKind() != kUnitLand || !model || !m_unit || !m_unit->m_inSupply) return 0.0f;
    const float lost = strengthLost * 0.01f * model->manpower;
    if (m_unit->IsAir()) return lost * EconomyValue(114);
    if (m_unit->IsFleet()) return lost * EconomyValue(115);
    return lost * EconomyValue(24) * ManpowerReturnFactor(GetOwner());
}

// A strength event is consumed here. A stock event answers "not handled" even after its figures
// were applied, and other types go to HandleDivisionStateEvent, whose negative answer becomes "not
// handled".
int CDivision::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    switch (event->GetType()) {
        case _CVQEVT_DIVISION_LOSSES_: {
            const int category = FieldI32(*event, kLossCategory);
            const int enemy = FieldI32(*event, kLossEnemy);
            const float strength = FieldF32(*event, kLossStrength);
            const float organisation = FieldF32(*event, kLossOrganisation);
            // Both values may drop below zero until the clamps further down. The manpower return
            // and the statistics work from the loss as sent: with 5 strength left and 8 lost, they
            // count 8.
            m_organisation -= organisation;
            m_strength -= strength;
            if (const float back = GetManpowerReturn(strength); back != 0.0f && m_unit)
                if (CVQCountry* country = m_unit->GetControllingCountry())
                    country->manpower = std::max(0.0f, country->manpower + back);
            RecordLosses(strength, category, enemy, false);
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp does not allow.
            m_organisation = std::clamp(m_organisation, 0.0f, std::max(0.0f, GetEffectiveMaxOrganisation()));
            m_strength = std::clamp(m_strength, 0.0f, std::max(0.0f, m_maxStrength));
            return kEventConsumed;
        }
        case _CVQEVT_DIVISION_STOCK_LOSSES_: {
            SStockLosses losses;
            // A record that is too short or holds a non-finite number leaves both stocks
            // untouched.
            if (DecodeStockLosses(*event, losses)) {
                m_supplies = std::max(0.0f, m_supplies - losses.supplies);
                m_oil = std::max(0.0f, m_oil - losses.oil);
            }
            return kEventNotHandled;
        }
        default: {
            const int answer = HandleDivisionStateEvent(*this, *event);
            return answer < 0 ? kEventNotHandled : answer;
        }
    }
}

// Turns the pending tallies into at most two broadcasts, one for strength and organisation and one
// for stocks, then clears all four so that no loss is sent twice.
void CDivision::ReportLosses(bool keepOrganisationFloor) {
    // Only the host reports; a client drops its own tally so that it never piles up.
    if (IsAuthoritative()) {
        if (keepOrganisationFloor) {
            // Caps the loss so that organisation stops at 10, or where it stands if already lower:
            // at 30 with 25 pending, 20 is sent; at 6, nothing is.
            const float floor = std::min(m_organisation, 10.0f);
            m_pendingOrganisationLoss = std::min(m_pendingOrganisationLoss, std::max(0.0f, m_organisation - floor));
        }
        if (m_pendingStrengthLoss != 0.0f || m_pendingOrganisationLoss != 0.0f) {
            auto losses = std::make_unique<CVQRecordEvent>(_CVQEVT_DIVISION_LOSSES_, GetID());
            // Category 1 marks a loss in combat; RecordLosses needs it to credit a battle as well
            // as the country.
            const int side = m_unit && m_unit->IsInCombat() ? 1 : 0;
            losses->SetI32(kLossCategory, side)
                .SetI32(kLossEnemy, m_pendingStrengthLoss != 0.0f ? GetEnemyCountry() : 0)
                .SetF32(kLossStrength, m_pendingStrengthLoss)
                .SetF32(kLossOrganisation, m_pendingOrganisationLoss);
            CVQEvent::ProcessBroadcastNow(std::move(losses));
        }
        if (m_pendingSuppliesLoss != 0.0f || m_pendingOilLoss != 0.0f)
            CVQEvent::ProcessBroadcastNow(MakeStockLossesEvent(GetID(), m_pendingSuppliesLoss, m_pendingOilLoss));
    }
    m_pendingStrengthLoss = m_pendingOrganisationLoss = m_pendingSuppliesLoss = m_pendingOilLoss = 0.0f;
}

// Tries the first referenced division, then the first live battle or bombardment, then the owner
// of the province. A non-empty reference list settles the answer even when its division can't be
// found. 0 means no enemy, and negative ids are turned into it.
int CDivision::GetEnemyCountry() const {
    if (!m_references.empty()) {
        const auto* firer = dynamic_cast<const CDivision*>(LookupDynamicObject(m_references.front()));
        return firer && firer->m_unit ? std::max(0, firer->m_unit->m_owner) : 0;
    }
    if (m_unit) {
        const CList<CVQCombat*>& battles = m_unit->IsInCombat() ? m_unit->m_battles : m_unit->m_bombardments;
        for (auto* node = battles.GetHeadNode(); node; node = node->next) {
            if (node->removed || !node->value) continue;
            const CVQCombat& battle = *node->value;
            const bool attacking = battle.GetAttackers().HoldsCountry(m_unit->m_owner);
            const int country = (attacking ? battle.GetDefenders() : battle.GetAttackers()).GetCountry();
            return std::max(0, country);
        }
        if (const CProvince* province = m_unit->GetProvince()) return std::max(0, province->GetOwnerId());
    }
    return 0;
}

// Nothing is cached: each call walks the whole list of sunk ships.
int CDivision::CountVictims() const {
    if (!g_global) return 0;
    int count = 0;
    for (auto* node = g_global->sunkShips.GetHeadNode(); node; node = node->next)
        if (node->value && node->value->m_sunkBy == GetID()) ++count;
    return count;
}

// Builds one record of 32 figures and adds the same record to the division's country, to the enemy
// if there is one, and, for losses in combat, to one battle. A zero loss is dropped unless the
// division was destroyed.
void CDivision::RecordLosses(float strengthLost, int category, int enemy, bool destroyed) {
    if (strengthLost == 0.0f && !destroyed) return;
    const float c = strengthLost / 100.0f;
    std::array<float, 32> record{};
    const CDivisionTemplate* model = GetModel();
    const float manpower = model ? c * model->manpower : 0.0f;
    // Slot 0 holds only manpower that does not come back: if the rates multiply to 0.25, a loss of
    // 2 is entered as 1.5. Out of supply nothing returns, so the full loss stands.
    if (m_unit && m_unit->m_inSupply) {
        float returned = GetKind() == kUnitLand ? manpower * EconomyValue(24) * ManpowerReturnFactor(GetOwner()) : manpower;
        if (m_unit->IsAir()) returned *= EconomyValue(114);
        if (m_unit->IsFleet()) returned *= EconomyValue(115);
        record[0] = manpower - returned;
    } else {
        record[0] = manpower;
    }
    // Amounts scale with the share lost. Type 3 losing 40 strength has c = 0.4 and adds 40 to slot
    // 4 and 80 to slot 3.
    switch (m_type) {
        case 2: record[3] += 250 * c; break;
        case 3: record[4] += 100 * c; record[3] += 200 * c; break;
        case 4: record[4] += 150 * c; record[3] += 100 * c; break;
        case 5: record[4] += 200 * c; record[3] += 100 * c; break;
        case 12: case 13: case 17: record[1] += 100 * c; break;
        case 14: case 15: case 18: record[2] += 100 * c; break;
        case 19: case 20: record[11] += 100 * c; break;
        case 26: record[1] += 60 * c; break;
        case 27: record[1] += 30 * c; break;
        default: break;
    }
    // Destruction counts as one whole unit, whatever strength was lost with it.
    if (destroyed) {
        switch (m_type) {
            case 21: case 23: case 24: case 26: record[6] += 1; break;
            case 22: case 25: case 27: record[7] += 1; break;
            case 28: case 29: record[8] += 1; break;
            case 30: record[12] += 1; break;
            default: break;
        }
    }
    // Rows other than 0 and 1 and countries outside the table are ignored, since both index the
    // global array. The yearly figures are told after the totals have been raised.
    const auto addRow = [&](int row, int country) {
        if (!g_global || row < 0 || row > 1 || country < 0 || country >= CVQUnit::kCountries) return;
        for (size_t i = 0; i < record.size(); ++i) g_global->losses[row][country][i] += record[i];
        RecordYearLosses(country);
    };
    const int country = m_unit ? m_unit->m_owner : m_country;
    addRow(category, country);
    if (enemy != 0) addRow(0, enemy);

    if (category != 1 || !m_unit || !m_unit->IsInCombat()) return;
    // Picks one battle by weight. A hash of 7, 5 for not being a bombardment and 4 enemy divisions
    // make 16. The start at -1 lets even a weight of 0 win, and on a tie the earlier battle in the
    // list stays.
    CVQCombat* heaviest = nullptr;
    int best = -1;
    const int32_t hour = GetCurrentDate().GetTotalHours();
    for (auto* node = m_unit->m_battles.GetHeadNode(); node; node = node->next) {
        CVQCombat* battle = node->removed ? nullptr : node->value;
        if (!battle) continue;
        const bool attacking = battle->GetAttackers().HoldsCountry(m_unit->m_owner);
        int weight = BattleWeight(hour, battle->GetID(), GetID());
        if (!IsBombardmentGroup(battle->GetType())) weight += 5;
        weight += DivisionsOf((attacking ? battle->GetDefenders() : battle->GetAttackers()).GetUnits());
        if (weight > best) {
            best = weight;
            heaviest = battle;
        }
    }
    if (!heaviest) return;
    CVQCombatant& side =
        heaviest->GetAttackers().HoldsCountry(m_unit->m_owner) ? heaviest->GetAttackers() : heaviest->GetDefenders();
    for (size_t i = 0; i < record.size(); ++i) side.m_losses[i] += record[i];
}

namespace {
// kStockBytes is the end of the oil field, four bytes past its start, and so the least size the
// decoder accepts.
constexpr size_t kStockSupplies = 26, kStockOil = 30, kStockBytes = 34;
}  // namespace

std::unique_ptr<CVQEvent> MakeStockLossesEvent(const CVQID& division, float supplies, float oil) {
    auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_DIVISION_STOCK_LOSSES_, division);
    event->SetF32(kStockSupplies, supplies).SetF32(kStockOil, oil);
    return event;
}

// Reads the same offsets MakeStockLossesEvent writes, so the two must change together. On a
// non-finite value the output is already filled, so use it only when the answer is true.
bool DecodeStockLosses(const CVQEvent& event, SStockLosses& losses) {
    if (event.GetData().size() < kStockBytes) return false;
    losses.supplies = FieldF32(event, kStockSupplies);
    losses.oil = FieldF32(event, kStockOil);
    return std::isfinite(losses.supplies) && std::isfinite(losses.oil);
}
