// CMultiUnitWindow, side window 6: the selected units grouped by province, with the commands on
// the whole selection (reorganise two units, merge them all into the first, offensive) and the
// order panels the player's move order opens for the selection. It keeps units by identity
// through its rows and changes the game only through the country's requests.
#pragma once

#include "core/Geometry.h"
#include "engine/widgets/InformationWindow.h"

#include <array>
#include <memory>
#include <string>

class CIWUnitOrder;
class CNewListBox;
class CVQBtn;

class CMultiUnitWindow : public CInformationWindow {
public:
    static constexpr int kWindowNumber = 6;
    static constexpr int kListWidth = 232;
    static constexpr int kListHeight = 440;
    static constexpr int kMergeHotKey = 'g';
    enum EPanel { kAirPanel, kArmyPanel, kNavalPanel, kPanelKinds };

    explicit CMultiUnitWindow(CVQPlayer* owner);
    ~CMultiUnitWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override;
    void Close() override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;
    bool HasForwardBack() override { return false; }

    // The move order's panel for the selection, at the mouse moved 100 pixels left; null when
    // nothing is selected.
    CIWUnitOrder* CreateOrderPanel(int targetProvince);
    void RebuildUnitList();
    // The open panel under the point, air first.
    bool HitTestOrderPanel(int x, int y) const;

    CNewListBox& GetUnitList() { return *m_list; }
    CVQBtn* GetReorganiseButton() const { return m_reorganise.get(); }
    CVQBtn* GetMergeButton() const { return m_merge.get(); }
    CVQBtn* GetOffensiveButton() const { return m_offensive.get(); }
    CIWUnitOrder* GetOrderPanel(int kind) const { return m_panels[static_cast<size_t>(kind)].get(); }
    CPoint GetOrderPanelPosition() const { return m_panelPosition; }

private:
    bool UnitRowsStale() const;
    void UpdateButtons();
    void Merge();
    void DeleteOrderPanels();
    const char* Answer(std::string text);

    std::unique_ptr<CNewListBox> m_list;
    std::unique_ptr<CVQBtn> m_reorganise;
    std::unique_ptr<CVQBtn> m_merge;
    std::unique_ptr<CVQBtn> m_offensive;
    std::unique_ptr<CSprite> m_rule;
    CPoint m_panelPosition;
    std::array<std::unique_ptr<CIWUnitOrder>, kPanelKinds> m_panels;
    std::string m_text;
};
