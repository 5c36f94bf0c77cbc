// CStrengthHistory: what has recently stood or flown in one province, one per province id, held
// by the rules database: the records of the air units that passed in the last 100 hours (oldest
// first) and the sum of the land units standing there now. The air AI builds friendly and
// hostile balances from it.
#pragma once

#include "ai/UnitStrength.h"

#include <deque>
#include <vector>

// A country's view of some records: what its allies and it bring, and what its enemies bring.
class CStrengthBalance {
public:
    // Allied records (the country's own count only when its relation to itself shows the
    // alliance) go to the friendly sum, hostile ones to the other; the rest is ignored.
    void AddRecord(const CUnitStrength& record);

    int country = CUnitStrength::kNoCountry;
    CUnitStrength friendly;
    CUnitStrength hostile;
};

class CStrengthHistory {
public:
    // Each queued record counts with a chance of 1 in 100, the land sum always.
    void BuildBalance(CStrengthBalance& balance, int country) const;
    void Clear();

    std::deque<CUnitStrength> m_queue;  // the air records, oldest first
    CUnitStrength m_landSum;
};

// The hourly upkeep, pruning first: every land sum is emptied and the air records older than
// 100 game hours leave their queues.
void PruneStrengthHistories(std::vector<CStrengthHistory>& histories);
// Then every air unit away from its base queues its record in its province, and every land unit
// adds its record into its province's land sum. Fleets are not counted.
void RecordUnitStrengths(std::vector<CStrengthHistory>& histories);
// The balance of the province's history for the country; an empty one off the table.
void GetStrengthBalance(const std::vector<CStrengthHistory>& histories, int province, CStrengthBalance& balance,
                        int country);
