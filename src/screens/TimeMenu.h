// CTimeMenu, the timed-attack menu of a move order against one province: the missions the
// selected units may take there, the start date (never before every unit is ready), the
// synchronised arrival of units that all stand next to the target, and one order per unit on OK.
// The player keeps a pointer to it while it is open; the interface's window list owns it.
#pragma once

#include "core/GameDate.h"
#include "engine/widgets/Window.h"

#include <memory>
#include <vector>

class CNewRadioButton;
class CSprite;
class CVQBtn;
class CVQCancelButton;
class CVQOKButton;
class CVQUnit;

// The start date the menu shows and orders, kept from one menu to the next; every load of a game
// clears it.
extern CGameDate g_attackMenuDate;

class CTimeMenu : public CWindow {
public:
    static constexpr int kFrameType = 16;
    static constexpr int kWidth = 176;
    static constexpr int kHeight = 248;
    static constexpr int kTopLimit = 68;
    enum EDateRow { kHourRow, kDayRow, kMonthRow, kDateRows };

    // Joins the interface's window list, centred on the mouse.
    explicit CTimeMenu(int targetProvince);
    // Leaves the window list and clears the player's pointer.
    ~CTimeMenu() override;

    // 1 (close) once the orders are posted, on Cancel, or when nothing is selected.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    // Mission 3: the slowest unit's travel days; any other: the slowest move in hours (garrisons
    // left out). 0 without units.
    int GetWorstCost() const;
    void SendOrders();

    int GetTargetProvince() const { return m_targetProvince; }
    int GetSelectedMission() const;
    std::vector<int> GetMissionIds() const;
    // Every selected unit stands in a neighbour of the target.
    bool AllAdjacent() const;
    bool IsSyncOn() const;
    const CGameDate& GetEarliestDate() const { return m_earliestDate; }
    CNewRadioButton& GetMissionGroup() { return *m_missions; }
    CVQBtn* GetSyncBox() const { return m_sync.get(); }
    CVQOKButton* GetOKButton() const { return m_ok.get(); }
    CVQCancelButton* GetCancelButton() const { return m_cancel.get(); }
    CVQBtn* GetPlusButton(int row) const { return m_plus[row].get(); }
    CVQBtn* GetMinusButton(int row) const { return m_minus[row].get(); }

private:
    void AddMissionButtons(bool noRedeployment, bool missile);
    // Raises the shown and the earliest date to every selected unit's ready date.
    void HoldAtReadyDates(const char* errorText);
    std::vector<CVQUnit*> SelectedUnits() const;

    int m_targetProvince;
    std::unique_ptr<CVQOKButton> m_ok;
    std::unique_ptr<CVQCancelButton> m_cancel;
    std::unique_ptr<CNewRadioButton> m_missions;
    std::unique_ptr<CVQBtn> m_sync;
    std::unique_ptr<CSprite> m_background;
    std::unique_ptr<CSprite> m_day;
    std::unique_ptr<CSprite> m_night;
    std::unique_ptr<CVQBtn> m_plus[kDateRows];
    std::unique_ptr<CVQBtn> m_minus[kDateRows];
    CGameDate m_earliestDate;
};
