// CStrengthHistory: the record of the unit strengths seen in one province over time, one per
// province id, held by the rules database. The AI rules complete it.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

class CStrengthHistory {
public:
    // The current record's country when it names none.
    static constexpr int kNoCountry = 164;

    struct SRecord {
        int country = kNoCountry;
        float strength = 0.0f;
        int32_t hours = 0;  // total hours of the date it was taken
    };

    std::deque<SRecord> m_queue;  // oldest first: the hourly prune takes from the front
    SRecord m_current;
};

// Drops from every history the records older than 100 game hours.
void PruneStrengthHistories(std::vector<CStrengthHistory>& histories);
// Records the strength of every country's units into the history of the province each stands in.
void RecordUnitStrengths(std::vector<CStrengthHistory>& histories);
