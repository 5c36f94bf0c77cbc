// CVQDomesticPolicy: a country's domestic policy; the modifier sums read its government type
// (an ideology category 0..9, 3..6 the democracies). The policy rules complete it.
#pragma once

class CVQDomesticPolicy {
public:
    int GetGovernmentType() const { return m_governmentType; }
    void SetGovernmentType(int type) { m_governmentType = type; }

    // Sliders at positions 0 to 9 (shown one higher); the research costs read these two.
    int freedom = 4;
    int free_market = 4;

private:
    int m_governmentType = 4;
};
