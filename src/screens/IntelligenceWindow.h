// CIntelligenceWindow, the local player's espionage window: here only what the country's spy
// handlers call on it - the report of the selected country rebuilt from the espionage fields,
// and the list of the selected country's research teams. The window itself (its lists,
// panels, drawing and input) is made with the player's screens.
#pragma once

#include "core/GameDate.h"
#include "core/Identity.h"

#include <vector>

class CIntelligenceWindow {
public:
    // The selected country; -1 shows the player's own country.
    explicit CIntelligenceWindow(int viewer, int selected = -1);

    // Rebuilds the report of the selected country from the viewer's espionage entries toward it.
    void RefreshSpyInfo();
    // Refills the list of the selected country's research teams.
    void FillTechTeamList();

    int GetSelectedCountry() const { return m_selected < 0 ? m_viewer : m_selected; }

    // The report: the viewer's spies in the selected country and the date of the last report.
    int m_reportSpies = 0;
    CGameDate m_reportDate;
    std::vector<CVQID> m_techTeams;

private:
    int m_viewer = 0;
    int m_selected = -1;
};

// The local player's intelligence window; null while none exists.
extern CIntelligenceWindow* g_intelligenceWindow;
