// CProvinceListWindow, side window 9: every province the player controls, one province row each,
// sorted by one of five keys chosen with the sort buttons. The sort survives closing the window.
#pragma once

#include "engine/widgets/InformationWindow.h"

#include <array>
#include <memory>

class CNewListBox;
class CProvince;
class CVQBtn;

class CProvinceListWindow : public CInformationWindow {
public:
    static constexpr int kWindowNumber = 9;
    enum ESort { kByName = 0, kByDivisions = 1, kByIndustry = 2, kByResources = 3, kBattlesFirst = 4, kSortCount = 5 };

    explicit CProvinceListWindow(CVQPlayer* owner);
    ~CProvinceListWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;

    // Rebuilds the rows from the controlled provinces in the current sort, keeping the scroll.
    void Fill();
    // The key a sort other than by name orders by, larger first.
    static double SortKey(int sort, const CProvince& province);

    int GetSort() const { return m_sort; }
    CNewListBox& GetList() { return *m_list; }
    CVQBtn* GetSortButton(int sort) const { return m_sortButtons[static_cast<size_t>(sort)].get(); }

private:
    int m_sort = kByName;
    std::unique_ptr<CNewListBox> m_list;
    std::array<std::unique_ptr<CVQBtn>, kSortCount> m_sortButtons;
};
