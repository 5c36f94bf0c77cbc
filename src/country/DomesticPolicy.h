// CVQDomesticPolicy: a country's domestic policy; the modifier sums read its government type
// (an ideology category 0..9, 3..6 the democracies). The policy rules complete it.
#pragma once

class CVQDomesticPolicy {
public:
    int GetGovernmentType() const { return m_governmentType; }
    void SetGovernmentType(int type) { m_governmentType = type; }

private:
    int m_governmentType = 4;
};
