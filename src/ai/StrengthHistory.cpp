#include "ai/StrengthHistory.h"

#include "core/GameDate.h"
#include "country/Country.h"
#include "military/Unit.h"

namespace {
constexpr int32_t kHistoryHours = 100;
}

void PruneStrengthHistories(std::vector<CStrengthHistory>& histories) {
    const int32_t oldest = GetCurrentDate().GetTotalHours() - kHistoryHours;
    for (CStrengthHistory& history : histories) {
        auto& queue = history.m_queue;
        while (!queue.empty() && queue.front().hours < oldest) queue.pop_front();
    }
}

void RecordUnitStrengths(std::vector<CStrengthHistory>& histories) {
    const int32_t now = GetCurrentDate().GetTotalHours();
    for (CVQCountry* country : g_countries) {
        if (!country) continue;
        for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next) {
            const CVQUnit* unit = node->value;
            if (node->removed || !unit || unit->m_deleted) continue;
            const int location = unit->GetLocation();
            if (location <= 0 || location >= static_cast<int>(histories.size())) continue;
            CStrengthHistory::SRecord record{country->GetIndex(), unit->GetTotalStrength(), now};
            histories[static_cast<size_t>(location)].m_queue.push_back(record);
        }
    }
}
