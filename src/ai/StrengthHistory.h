// CStrengthHistory: the record of the unit strengths seen in one province over time, one per
// province id, held by the rules database. The AI rules complete it.
#pragma once

#include <vector>

class CStrengthHistory {
public:
    // The current record's country when it names none.
    static constexpr int kNoCountry = 164;

    struct SRecord {
        int country = kNoCountry;
        float strength = 0.0f;
    };

    std::vector<SRecord> m_queue;  // oldest first
    SRecord m_current;
};
