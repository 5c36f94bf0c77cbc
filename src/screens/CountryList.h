// The country list, its rows and the country panel that the politics (mode 0) and intelligence
// (mode 5) windows share, and the trade window lists with in mode 0. In the intelligence mode the
// rows and the panel also show and edit the player's espionage priorities.
#pragma once

#include "engine/widgets/Button.h"
#include "engine/widgets/NewListBox.h"

#include <memory>
#include <string>

class CSprite;
class CVQPlayer;

constexpr int kCountryListTabs = 8;
constexpr int kPoliticsMode = 0;
constexpr int kIntelligenceMode = 5;

// The text key of a tab's label; null outside 0..7.
const char* CountryListTabKey(int tab);
// Whether the tab (0..7) lists the country.
bool CountryTabAdmits(int tab, int country);
// Refills the list for the tab, sorted by name, keeping its scroll fraction; the row of the
// selected country is selected.
void FillCountryList(CNewListBox& list, int tab, int selected, int mode);
// The country of the list's selected row; -1 without one.
int SelectedCountryOf(const CNewListBox& list);
// The country a diplomacy window shows as it opens: the one it showed when the player comes from
// its sibling window, else the owner of the province selected on the map (the controller when
// the province is the controller's capital); the map's selection is cleared.
int CountryOnOpening(const CVQPlayer& player, int shown, int siblingWindow);

// The country list: a click selects the row.
class CCountryListBox : public CNewListBox {
public:
    explicit CCountryListBox(int height = 456) : CNewListBox(224, height, 0) { SetClearChoiceOnRelease(false); }
    void OnRowClicked(CNewListBoxEntry* row) override;
    void RemoveAll() override;
    // Null clears the selection.
    void SelectRow(class CIWCountryInfoSlot* row);
};
// The rank of the country by the player's spy priorities (0 when its priority is 0; equal
// priorities rank the higher id first) and how many countries have a priority of 1 or more.
int SpyPriorityRank(const int (&priorities)[444], int country);
int CountPrioritisedCountries(const int (&priorities)[444]);

class CIWCountryInfoSlot : public CNewListBoxEntry {
public:
    CIWCountryInfoSlot(int country, int mode);
    ~CIWCountryInfoSlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return 24; }
    int GetWidth() const override { return 224; }
    const char* GetRollOverText(int x, int y) override;

    int GetCountryId() const { return m_country; }
    bool IsRowSelected() const { return m_selected; }
    void SetRowSelected(bool selected) { m_selected = selected; }
    // The resources whose icons the politics row shows, by resource index.
    std::vector<int> ShownResources() const;
    // The name colour of the last draw.
    uint32_t GetNameColour() const { return m_nameColour; }
    CVQBtn* GetPlusButton() const { return m_plus.get(); }
    CVQBtn* GetMinusButton() const { return m_minus.get(); }

private:
    int m_country;
    int m_mode;
    bool m_selected = false;
    uint32_t m_nameColour = 0;
    std::unique_ptr<CSprite> m_flag;
    std::unique_ptr<CSprite> m_highlight;
    std::unique_ptr<CVQBtn> m_minus;
    std::unique_ptr<CVQBtn> m_plus;
    std::string m_rollOver;
};

class CIWCountryDetailedInformation : public CVQBtn {
public:
    explicit CIWCountryDetailedInformation(int country);
    ~CIWCountryDetailedInformation() override;
    // Mode 0 (politics) or 5 (intelligence).
    int DrawMode(int mode);
    int Draw(int = 0) override { return DrawMode(kPoliticsMode); }
    int GetCountryId() const { return m_country; }
    // The texts of the last draw, top to bottom.
    const std::vector<std::string>& GetLines() const { return m_lines; }
    // How many 478 requests this panel sent because the priority sum was 0.
    int GetPriorityRequests() const { return m_priorityRequests; }

private:
    int m_country;
    std::vector<std::string> m_lines;
    // The sum the last request answered; another request waits until the sum changes.
    bool m_requestSent = false;
    int m_priorityRequests = 0;
};

// The net surplus of a resource the rows show: 90 % of a surplus, 0 while blocked.
float CountryRowNet(int country, int resource);
