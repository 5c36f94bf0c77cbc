// CAIResearcher: the minister that keeps a computer country's research slots busy. Once a day,
// and right after a project of its country finishes, it weighs what may be researched now and
// starts the best technology with the best free team in every free slot. It decides only: the
// country's ordinary team and project commands do the rest.
#pragma once

#include "ai/AIAgent.h"
#include "core/VQID.h"

#include <vector>

class CTechnologyApp;
class CTechnologyTeam;

class CAIResearcher : public CAIMinister {
public:
    explicit CAIResearcher(CAIKing* king);
    ~CAIResearcher() override;
    const char* TypeName() const override { return "Researcher"; }

    void Start() override;
    // While the game's technology rule is on: one research step and the next tick a day on.
    // With the rule off it schedules nothing and stays idle until started again.
    void NotifyTick(int argument) override;

    // One research step: fills the free slots one at a time.
    void ChooseResearch();
    // Adds the technology and, depth first, its missing prerequisites to the wanted list.
    void AddWanted(const CVQID& technology);

    const std::vector<CVQID>& GetWanted() const { return m_wanted; }

    // The research slots the country's industrial capacity opens.
    static int CountSlots(const CVQCountry& country);
    // How well the team suits the technology: (skill x 0.1 + 0.6) / (2 - the covered share of
    // the components' weight).
    static float ScoreTeam(const CTechnologyTeam& team, const CTechnologyApp& technology);

private:
    std::vector<CVQID> m_wanted;
};
