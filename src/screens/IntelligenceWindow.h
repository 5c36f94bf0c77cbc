// CIntelligenceWindow, the player's espionage window (window 22): the own country's panel, the
// tabbed country list shared with the politics window, the selected country's panel and
// alliance menu, a spy report whose detail grows with the player's spies in the country, the
// mission list and the country's tech teams as far as the spies see them. A chosen mission
// opens its dialog; confirming sends the change-spy-mission request to the espionage server.
// The spy handlers refresh it through g_intelligenceWindow.
#pragma once

#include "engine/widgets/InformationWindow.h"
#include "engine/widgets/NewListBox.h"
#include "screens/CountryList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAllianceMenu;
class CIWCountryDetailedInformation;
class CIWSpyAction;
class CTechIcon;
class CTechnologyTeam;
class CVQBtn;
class CVQCancelButton;
class CVQCountry;
class CVQOKButton;

constexpr int kSpyReportDivisionTypes = 31;
constexpr int kSpyNoisePrimes = 26;

// ---- The noise of the report -------------------------------------------------------------------------
// The k-th of the first 26 primes (2, 3, 5, ... 101), k taken modulo 26.
int SpyNoisePrime(int k);
// V of a country: the current month (0-11) + its id + the sum of its tech teams' identity
// numbers. Wide: large dynamic identities would overflow 32 bits once multiplied by a prime.
int64_t SpyNoiseBase(const CVQCountry& country);
// A tech team's information level; k counts the target's team entries from 5.
int TechTeamInfoLevel(bool ownCountry, bool allied, int spies, int64_t noiseBase, int k);
// The information level of a division type.
int DivisionInfoLevel(bool allied, int spies, int64_t noiseBase, int type);
// A count seen through a low level: the truncation of count x (w / 10 + 0.5).
int BlurredCount(int count, int w);
// The key of a report line by its level: stem + "0" below -4, "1" to -1, "2" to 10, "3" above;
// a line other than the infantry's reads "SPY_INF_LVL3" above 100.
std::string SpyReportKey(const char* stem, int level, bool infantryLine);
// 0 infantry, 1 mechanized, 2 bombers, 3 fighters, 4 navy: the category of the country's
// division production items that strictly outnumbers every other; 0 without one.
int DominantProductionCategory(const CVQCountry& country);

// The change-spy-mission request (479) of the sender against the target, to the espionage
// server by the request rule: the region for mission 8, the minister post for mission 2, else 0.
void PostSpyMissionRequest(int target, int sender, int mission, int region, int post);

// A row of the mission list.
class CSpyAction : public CNewListBoxEntry {
public:
    CSpyAction(int type, int target);
    ~CSpyAction() override;

    int Draw(int layer = 0) override;
    int GetHeight() const override { return 20; }
    int GetWidth() const override { return 148; }
    int GetType() const { return m_type; }
    int GetTargetCountry() const { return m_country; }
    const std::string& GetText() const { return m_text; }
    bool IsEnabled() const { return m_enabled; }
    // The start rule asked again for the player's country.
    bool RefreshEnabled();
    // The icon frame of the last draw.
    int GetIconFrame() const;

private:
    int m_type;
    std::string m_text;
    int m_country;
    bool m_enabled = false;
    std::unique_ptr<class CSprite> m_icon;
};

// The mission list: a click selects the row.
class CSpyActionListBox : public CNewListBox {
public:
    CSpyActionListBox();
    void OnRowClicked(CNewListBoxEntry* row) override;
    void RemoveAll() override;
    CSpyAction* GetSelected() const { return m_selected; }
    // Null clears the selection.
    void SelectRow(CSpyAction* row);
    std::vector<int> Types() const;

private:
    CSpyAction* m_selected = nullptr;
};

// A tech team of the selected country as the spies see it.
class CIWSpyTechTeamSlot : public CNewListBoxEntry {
public:
    CIWSpyTechTeamSlot(const CTechnologyTeam& team, int level);
    ~CIWSpyTechTeamSlot() override;

    int HandleEvent(CVQEvent*) override { return 0; }
    int Draw(int layer = 0) override;
    int GetHeight() const override { return 60; }
    int GetWidth() const override { return 256; }
    const char* GetRollOverText(int x, int y) override;

    const CVQID& GetTeamId() const { return m_team; }
    int GetLevel() const { return m_level; }
    // The three lines the row shows (empty when a line is left out).
    std::array<std::string, 3> Lines() const;

private:
    CVQID m_team;
    int m_level;
    std::unique_ptr<class CSprite> m_picture;
    std::vector<std::unique_ptr<CTechIcon>> m_icons;
};

class CIntelligenceWindow : public CInformationWindow {
public:
    const CSprite* GetScreenBackground() const override { return m_background.get(); }
    static constexpr int kWindowNumber = 22;

    explicit CIntelligenceWindow(CVQPlayer* owner);
    ~CIntelligenceWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;
    bool ShowContextMenu(int, int) override { return false; }
    void SetCountry(CVQCountry* country) override;

    // The report and the mission rows of the selected country.
    void RefreshSpyInfo();
    // The tech-team rows and the division counts and levels the report shows.
    void FillTechTeamList();
    std::string GetMissionRollOverText(int type);
    // Sends the change-spy-mission request (479) of the player's country against the selected
    // country: the chosen region for mission 8, the chosen minister post for mission 2, else 0.
    void SendSpyMission(int mission, int region, int post);
    void FillCountryList(int tab);

    int GetSelectedCountry() const { return m_selected; }
    CSpyActionListBox* GetMissionList() const { return m_missions.get(); }
    CNewListBox* GetCountryList() const { return m_countryList.get(); }
    CNewListBox* GetTechTeamList() const { return m_techTeams.get(); }
    CNewListBox* GetReportList() const { return m_report.get(); }
    CNewListBox* GetHeadingList() const { return m_heading.get(); }
    CIWSpyAction* GetDialog() const { return m_dialog.get(); }
    CAllianceMenu* GetAllianceMenu() const { return m_allianceMenu.get(); }
    CVQOKButton* GetOkButton() const { return m_ok.get(); }
    CVQCancelButton* GetCancelButton() const { return m_cancel.get(); }
    CIWCountryDetailedInformation* GetOwnPanel() const { return m_ownPanel.get(); }
    CVQBtn* GetTab(int i) const { return m_tabs[static_cast<size_t>(i)].get(); }
    int GetUnitCount(int type) const { return m_unitCounts[static_cast<size_t>(type)]; }
    int GetInfoLevel(int type) const { return m_infoLevels[static_cast<size_t>(type)]; }
    // The texts given to the report and heading lists, entry by entry (a list wraps each into
    // rows of its width).
    const std::vector<std::string>& ReportTexts() const { return m_reportTexts; }
    const std::vector<std::string>& HeadingTexts() const { return m_headingTexts; }

private:
    CVQCountry* Own() const;
    bool IsAllied() const;
    void CloseDialog();
    void PlaceOkCancel();
    void AddReportText(const std::string& text);
    void SetHeading(const std::string& text);
    void AddSpacer(int height);
    void FillForeignReport();
    void AddBestLeader(const CVQCountry& target);
    void AddForceLines();
    int HandleMission(CVQEvent* event, int result);
    void ConfirmMission();
    bool NextMissionDatePassed() const;

    int m_selected = 0;
    std::unique_ptr<class CSprite> m_background;
    std::unique_ptr<class CSprite> m_frameDiplomacy;
    std::unique_ptr<class CSprite> m_frameIntelligence;
    std::array<std::unique_ptr<CVQBtn>, 8> m_tabs;
    int m_tab = 0;
    std::unique_ptr<class CCountryListBox> m_countryList;
    std::unique_ptr<CSpyActionListBox> m_missions;
    std::unique_ptr<CIWCountryDetailedInformation> m_ownPanel;
    std::unique_ptr<CIWCountryDetailedInformation> m_selectedPanel;
    std::unique_ptr<CAllianceMenu> m_allianceMenu;
    std::unique_ptr<CIWSpyAction> m_dialog;
    std::unique_ptr<CVQOKButton> m_ok;
    std::unique_ptr<CVQCancelButton> m_cancel;
    std::unique_ptr<CNewListBox> m_techTeams;
    std::unique_ptr<CNewListBox> m_report;
    std::unique_ptr<CNewListBox> m_heading;
    std::vector<std::string> m_reportTexts;
    std::vector<std::string> m_headingTexts;
    std::array<int, kSpyReportDivisionTypes> m_unitCounts{};
    std::array<int, kSpyReportDivisionTypes> m_infoLevels{};
    bool m_missionDateWasPast = true;
    std::string m_rollOver;
};

// The local player's intelligence window; null while none exists.
extern CIntelligenceWindow* g_intelligenceWindow;
