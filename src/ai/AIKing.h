// CAIKing: the AI commander of a computer-run country. Here only its list of the countries it
// prepares war against, which scripted events fill and the ministers read.
#pragma once

#include <vector>

class CAIKing {
public:
    // An inactive king takes no units, money or manpower.
    void Start() { m_active = true; }
    void Stop() { m_active = false; }
    bool IsActive() const { return m_active; }

    // Country 0 is never a target. A country already listed gets the new weight.
    void SetWarPreparation(int countryId, float weight);
    void RemoveWarPreparation(int countryId);
    bool IsWarPreparationTarget(int countryId) const;
    // -1 when the country is not listed.
    float GetWarPreparationWeight(int countryId) const;

private:
    struct SWarPreparation {
        int country;
        float weight;
    };
    std::vector<SWarPreparation> m_warPreparation;  // in the order the targets were added
    bool m_active = false;
};
