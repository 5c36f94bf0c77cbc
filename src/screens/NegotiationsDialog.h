// The negotiations dialog of the politics window: each half lists what its country could give
// (provinces, technologies, divisions) on four tabs with six resource sliders, and what it gives
// in this deal. The deal is rebuilt from both halves whenever it is read.
#pragma once

#include "screens/DiplomaticActions.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CIWTradeSide;
class CSlider;
class CVQBtn;

// One item a side could give or gives: its text, what it names and of which kind.
class CNegEntry : public CNewListBoxEntry {
public:
    static constexpr int kProvince = 0;
    static constexpr int kTechnology = 1;
    static constexpr int kDivision = 3;

    CNegEntry(CNewListBox* current, CNewListBox* other, const std::string& text, int value, int extra, int kind,
              CIWTradeSide* side);
    ~CNegEntry() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return 10; }
    int GetWidth() const override { return 90; }
    const char* GetRollOverText(int, int) override { return m_text.c_str(); }

    // What a click does: into the deal, back out of it, or dropped while its tab is hidden.
    int Click();
    int GetValue() const { return m_value; }
    int GetExtra() const { return m_extra; }
    int GetKind() const { return m_kind; }
    bool IsInDeal() const { return m_inDeal != 0; }
    const std::string& GetText() const { return m_text; }

private:
    CNewListBox* m_current;
    CNewListBox* m_other;
    std::string m_text;
    int m_value;
    int m_extra;
    int m_kind;
    uint8_t m_sideMark = 1;
    uint8_t m_inDeal = 0;
    CIWTradeSide* m_side;
};

// Inserts the entry by kind, then by text ignoring case.
void InsertNegEntry(CNewListBox& list, CNegEntry* entry);

class CIWTradeSide : public CSprite {
public:
    static constexpr int kTabs = 4;
    static constexpr int kSliders = 6;  // supplies, oil, energy, rare materials, metal, money
    // Tabs by number: 0 provinces, 1 technologies, 2 resources, 3 units.
    static constexpr int kResourcesTab = 2;

    CIWTradeSide(int country, int other, bool playerSide);
    ~CIWTradeSide() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    void RefreshTabs();
    // Makes the tab current and fills the item list for it.
    void ShowTab(int tab);
    bool IsTabEnabled(int tab) const;
    int GetTab() const { return m_tab; }
    CNewListBox* GetItems() const { return m_items.get(); }
    CNewListBox* GetDeal() const { return m_deal.get(); }
    CSlider* GetSlider(int i) const { return m_sliders[static_cast<size_t>(i)].get(); }
    CVQBtn* GetTabButton(int tab) const { return m_tabButtons[static_cast<size_t>(tab)].get(); }
    // Takes an entry out of the deal for good while its tab is hidden.
    void Discard(CNegEntry* entry);
    // How many entries of the kind stand in the deal.
    int CountInDeal(int kind) const;
    int GetCountryId() const { return m_country; }

private:
    void FillItems();
    bool InDeal(int kind, int value) const;

    int m_tab = 1;
    std::vector<std::unique_ptr<CNegEntry>> m_discarded;
    std::unique_ptr<CSprite> m_shield;
    std::unique_ptr<CNewListBox> m_items;
    std::unique_ptr<CNewListBox> m_deal;
    int m_country;
    int m_other;
    int m_playerSide;
    std::array<std::unique_ptr<CVQBtn>, kTabs> m_tabButtons;
    std::array<bool, kTabs> m_enabled{};
    std::array<std::unique_ptr<CSlider>, kSliders> m_sliders;
    std::array<std::unique_ptr<CSprite>, kSliders> m_icons;
};

class CIWNegotiationsAction : public CIWAction {
public:
    explicit CIWNegotiationsAction(int target);
    ~CIWNegotiationsAction() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    CTradeDeal* GetTradeDeal() override;

    CIWTradeSide* GetPlayerSide() const { return m_playerSide.get(); }
    CIWTradeSide* GetTargetSide() const { return m_targetSide.get(); }
    int GetChance() const { return m_chance; }

private:
    int m_chance = 0;
    std::unique_ptr<CIWTradeSide> m_playerSide;
    std::unique_ptr<CIWTradeSide> m_targetSide;
    CTradeDeal m_deal;
};
