#include "screens/IntelligenceWindow.h"

#include "country/Country.h"
#include "rules/TechnologyTeam.h"

CIntelligenceWindow* g_intelligenceWindow = nullptr;

CIntelligenceWindow::CIntelligenceWindow(int viewer, int selected) : m_viewer(viewer), m_selected(selected) {}

void CIntelligenceWindow::RefreshSpyInfo() {
    const CVQCountry* viewer = GetCountry(m_viewer);
    const int selected = GetSelectedCountry();
    if (!viewer || selected < 0 || selected >= kCountryCount) {
        m_reportSpies = 0;
        m_reportDate = CGameDate();
        return;
    }
    m_reportSpies = viewer->NumberOfSpies[selected];
    m_reportDate = viewer->spyDates[selected];
}

void CIntelligenceWindow::FillTechTeamList() {
    m_techTeams.clear();
    const CVQCountry* country = GetCountry(GetSelectedCountry());
    if (!country) return;
    for (auto* node = country->tech_team.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) m_techTeams.push_back(node->value->GetID());
}
