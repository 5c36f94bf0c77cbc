#include "ai/StrengthHistory.h"

#include "core/GameDate.h"
#include "core/Random.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "world/Province.h"

#include <algorithm>

namespace {
constexpr int32_t kHistoryHours = 100;
constexpr int kCombatValueCount = CUnitStrength::kValueCount;

// The table is sized for the largest map; units stand only on this map's provinces, so the hourly
// upkeep looks no further.
size_t UsedHistories(const std::vector<CStrengthHistory>& histories) {
    return g_provinceCount > 0 ? std::min(histories.size(), static_cast<size_t>(g_provinceCount)) : histories.size();
}

// Asks for the memory the hourly record reads of a unit: its kind, state, place and the cache of
// its combat values, which stand together.
void PrefetchUnit(const CVQUnit& unit) {
    __builtin_prefetch(&unit.m_kind);
    __builtin_prefetch(unit.GetLocationAddress());
    __builtin_prefetch(&unit.m_combatValues.values[kCombatValueCount - 1]);
    __builtin_prefetch(&unit.m_combatValues.date);
}

// Then where it keeps its divisions, and then what its combat values read of each.
void PrefetchDivisionList(const CVQUnit& unit) {
    if (!unit.IsFleet() && !unit.m_divisions.empty()) __builtin_prefetch(unit.m_divisions.data());
}
void PrefetchDivisions(const CVQUnit& unit) {
    if (unit.IsFleet()) return;
    for (const auto& division : unit.m_divisions) {
        __builtin_prefetch(division.get());
        __builtin_prefetch(&division->m_strength);
        __builtin_prefetch(&division->m_statsDirty);
        __builtin_prefetch(&division->m_softness);
    }
}
}  // namespace

void CStrengthBalance::AddRecord(const CUnitStrength& record) {
    const CVQCountry* own = GetCountry(country);
    if (!own) return;
    const int other = record.country;
    if (other < 0 || other >= kCountryCount) return;
    const CVQDipRelation& relation = own->GetRelation(other);
    if (relation.allied)
        friendly.Add(record);
    else if (other != country &&
             (other == kRebelCountry || country == kRebelCountry || (relation.warCancel == 0 && relation.war != 0)))
        hostile.Add(record);
}

void CStrengthHistory::BuildBalance(CStrengthBalance& balance, int country) const {
    balance.country = country;
    balance.friendly = CUnitStrength();
    balance.hostile = CUnitStrength();
    for (const CUnitStrength& record : m_queue)
        if (static_cast<double>(AIRand()) / 32767.0 < 0.01) balance.AddRecord(record);
    balance.AddRecord(m_landSum);
}

void CStrengthHistory::Clear() {
    m_queue.clear();
    m_landSum = CUnitStrength();
}

void PruneStrengthHistories(std::vector<CStrengthHistory>& histories) {
    const int32_t oldest = GetCurrentDate().GetTotalHours() - kHistoryHours;
    const size_t used = UsedHistories(histories);
    for (size_t i = 0; i < used; ++i) {
        CStrengthHistory& history = histories[i];
        history.m_landSum = CUnitStrength();
        auto& queue = history.m_queue;
        while (!queue.empty() && queue.front().date.GetTotalHours() < oldest) queue.pop_front();
    }
}

void RecordUnitStrengths(std::vector<CStrengthHistory>& histories) {
    const int used = static_cast<int>(UsedHistories(histories));
    // The walk is bound by memory, not by work: list nodes, units and divisions lie scattered.
    // So every country's list is walked at once, a node of each in turn (the memory of many
    // lists is then awaited together, not node after node), each into its own part; then the
    // units are recorded in country order and list order, as one walk would, each one's memory
    // asked for a few units ahead. The sums add the same records in the same order.
    thread_local std::vector<std::vector<CVQUnit*>> listed(static_cast<size_t>(kCountryCount));
    thread_local std::vector<std::pair<CList<CVQUnit*>::Node*, size_t>> cursors;
    cursors.clear();
    for (size_t c = 0; c < static_cast<size_t>(kCountryCount); ++c) {
        listed[c].clear();
        if (const CVQCountry* country = g_countries[c])
            if (auto* head = country->GetUnitList().GetHeadNode()) cursors.emplace_back(head, c);
    }
    while (!cursors.empty())
        for (size_t k = 0; k < cursors.size();) {
            auto& [node, c] = cursors[k];
            if (!node->removed && node->value) listed[c].push_back(node->value);
            node = node->next;
            if (node) {
                ++k;
            } else {
                cursors[k] = cursors.back();
                cursors.pop_back();
            }
        }
    thread_local std::vector<CVQUnit*> units;
    units.clear();
    for (const std::vector<CVQUnit*>& part : listed) units.insert(units.end(), part.begin(), part.end());
    constexpr size_t kUnitsAhead = 12, kListsAhead = 8, kDivisionsAhead = 4;
    const size_t count = units.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kUnitsAhead < count) PrefetchUnit(*units[i + kUnitsAhead]);
        if (i + kListsAhead < count) PrefetchDivisionList(*units[i + kListsAhead]);
        if (i + kDivisionsAhead < count) PrefetchDivisions(*units[i + kDivisionsAhead]);
        CVQUnit* unit = units[i];
        if (unit->m_deleted || unit->IsFleet()) continue;
        const int location = unit->GetLocation();
        if (location <= 0 || location >= used) continue;
        CStrengthHistory& history = histories[static_cast<size_t>(location)];
        if (unit->IsArmy())
            history.m_landSum.Add(unit->GetCombatValues());
        else if (!unit->IsAtBaseAndIdle())
            history.m_queue.push_back(unit->GetCombatValues());
    }
}

void GetStrengthBalance(const std::vector<CStrengthHistory>& histories, int province, CStrengthBalance& balance,
                        int country) {
    if (province <= 0 || province >= static_cast<int>(histories.size())) {
        balance = CStrengthBalance();
        balance.country = country;
        return;
    }
    histories[static_cast<size_t>(province)].BuildBalance(balance, country);
}
