// The order panels through which the player gives a mission to one or more units: the mission
// list, the targets in reach for the chosen mission (marked on the map through g_targetMask), the
// order detail with time of day, frequency, scope and dates, and one mission order per unit. The
// unit window, the unit rows and the multi-unit window own them; they change the game only
// through CMission::SendSetMission.
#pragma once

#include "core/GameDate.h"
#include "core/VQID.h"
#include "engine/draw/Sprite.h"
#include "engine/widgets/NewListBox.h"
#include "military/UnitList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CNewRadioButton;
class CSlider;
class CVQBtn;
class CVQCancelButton;
class CVQOKButton;
class CVQUnit;

// One byte per province id marking the provinces an order in preparation points at; the map's
// highlight set, which the map modes 13, 15 and 18 colour.
extern std::vector<uint8_t>& g_targetMask;
// Empties the mask and sizes it to the provinces of the map.
void ClearTargetMask();
void MarkTarget(int province);
bool IsTargetMarked(int province);

// The frequencies last chosen, in percent: one for fleets, one for every other unit.
extern int g_fleetMissionFrequency;
extern int g_otherMissionFrequency;

// Sends the mission for the unit as its own mission object would (a unit that holds none yet
// sends from a fresh one, so asking makes none).
void OrderUnitMission(CVQUnit& unit, int type, int target, int scope, float frequency, bool day, bool night,
                      bool move, const CGameDate& start, const CGameDate& end);

// The row that offers one mission.
class COrderMissionSlot : public CNewListBoxEntry {
public:
    COrderMissionSlot(int mission, bool naval);
    ~COrderMissionSlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override;
    int GetWidth() const override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;

    int GetMission() const { return m_mission; }
    bool IsNaval() const { return m_naval; }
    // The text the row shows.
    std::string GetShownName() const;

private:
    std::unique_ptr<CVQBtn> m_plate;
    bool m_naval;
    int m_mission;
    std::string m_text;
};

// The row that offers one target: a province (> 0), an area (0) or a region (-1).
class COrderTargetSlot : public CNewListBoxEntry {
public:
    static constexpr int kAreaRow = 0;
    static constexpr int kRegionRow = -1;

    explicit COrderTargetSlot(int province);
    // An area row (kAreaRow) or a region row (kRegionRow) of that index.
    COrderTargetSlot(int kind, int index);
    ~COrderTargetSlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override;
    int GetWidth() const override;

    // The row's province, else the first province of its area or region (0 when it has none).
    int GetTargetProvince() const;
    // Whether a map click on the province chooses this row.
    bool Matches(int province) const;
    // The name the rows are sorted by.
    std::string GetSortName() const;
    std::string GetLabel() const;
    int GetProvince() const { return m_province; }
    int GetArea() const { return m_area; }
    int GetRegion() const { return m_region; }
    CSprite* GetSwatch() const { return m_swatch.get(); }
    // The swatch's colour: the map palette's pixel of the area's or region's colour index.
    uint32_t GetSwatchColour() const;

private:
    std::unique_ptr<CVQBtn> m_plate;
    std::unique_ptr<CSprite> m_swatch;
    std::unique_ptr<CSprite> m_swatchMaster;
    bool m_ownSwatch = false;
    int m_province;
    int m_area = 0;
    int m_region = 0;
};

// The last step of an order: time of day, frequency, scope and dates, then one order per unit.
class COrderDetail : public CSprite {
public:
    static constexpr int kYearUntilDeath = 34463;

    COrderDetail();
    ~COrderDetail() override;

    void SetUp(const CVQUnitList* units, int mission, int target);
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    bool HitTestPixel(int x, int y) override;
    // The fleet or air unit of the list with the smallest range; null when it holds none.
    CVQUnit* FindShortestRangeUnit() const;
    void RecomputeTargetMarks();

    int GetMission() const { return m_mission; }
    int GetTarget() const { return m_target; }
    const CGameDate& GetStartDate() const { return m_start; }
    const CGameDate& GetEndDate() const { return m_end; }
    CNewRadioButton& GetTimeGroup() { return *m_timeGroup; }
    CNewRadioButton& GetScopeGroup() { return *m_scopeGroup; }
    CSlider& GetSlider() { return *m_slider; }
    CVQOKButton* GetOKButton() const { return m_ok.get(); }
    CVQCancelButton* GetCancelButton() const { return m_cancel.get(); }
    CVQBtn* GetUntilDeathButton() const { return m_untilDeath.get(); }
    // Date 0 (start) or 1 (end), row 0 hour, 1 day, 2 month, 3 year.
    CVQBtn* GetPlusButton(int date, int row) const { return m_plus[date][row].get(); }
    CVQBtn* GetMinusButton(int date, int row) const { return m_minus[date][row].get(); }
    bool IsUntilDeath() const;
    int GetScopeButtonCount() const;
    bool IsArmyDetail() const;

private:
    // Moves one date by the clicked plus or minus button of the row, held at the ready date.
    void StepDate(int date, int row, int direction);
    void HoldAtReadyDate(CGameDate& date) const;
    bool InReach(const CVQUnit& unit, int province) const;
    void PostOrders();
    const CVQUnitList& Units() const;
    CVQUnit* FirstUnit() const;

    const CVQUnitList* m_units = nullptr;
    int m_mission = 0;
    int m_target = 0;
    std::unique_ptr<CNewRadioButton> m_timeGroup;
    std::unique_ptr<CNewRadioButton> m_scopeGroup;
    std::unique_ptr<CVQOKButton> m_ok;
    std::unique_ptr<CVQCancelButton> m_cancel;
    std::unique_ptr<CSlider> m_slider;
    CGameDate m_start;
    CGameDate m_end;
    std::unique_ptr<CVQBtn> m_plus[2][4];
    std::unique_ptr<CVQBtn> m_minus[2][4];
    std::unique_ptr<CVQBtn> m_untilDeath;
};

// The panel: mission list, target list, detail.
class CIWUnitOrder : public CSprite {
public:
    static constexpr int kListWidth = 174;
    static constexpr int kListHeight = 500;
    static constexpr int kTopLimit = 132;
    static constexpr int kBottomLimit = 660;
    enum EStep { kMissionStep = 1, kTargetStep = 2, kDetailStep = 3 };

    // The units are borrowed (the player's selection); the panel reads them and never changes them.
    CIWUnitOrder(const CVQUnitList* units, int targetProvince);
    ~CIWUnitOrder() override;

    // Orders the one unit of that identity instead of a borrowed list (the unit window's order
    // button and the unit rows): a unit that dies leaves the list empty.
    void OrderSingleUnit(const CVQID& unit);

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    bool HitTestPixel(int x, int y) override;
    virtual const char* GetRollOverText(int x, int y);
    virtual const char* GetDisabledRollOverText(int x, int y);
    virtual int BuildMissionList() = 0;
    virtual int BuildTargetList() = 0;
    virtual int ConfirmTarget() = 0;
    // Inserts the row before the first row whose sort name compares greater without regard to case.
    void InsertTargetSorted(COrderTargetSlot* row);

    int GetMission() const { return m_mission; }
    void SetMission(int mission) { m_mission = mission; }
    int GetTargetProvince() const { return m_target; }
    int GetStep() const { return m_step; }
    CNewListBox& GetList() { return *m_list; }
    COrderDetail& GetDetail() { return m_detail; }
    const CVQUnitList& Units() const;

protected:
    // Builds the list of the current step once.
    void BuildOnce();
    // The mission rows of the types the units may take: every unit's word, or the first unit's alone.
    void FillMissionList(bool everyUnit, bool naval, bool withRedeployment);
    // Empties the list, marks nothing, and answers the first unit (null for none).
    CVQUnit* StartTargetList();
    int FinishTargetList(int mapMode);
    int OpenDetail();
    void AppendAreaRows(int firstArea, bool (*test)(const CVQUnit&, const class CProvince&));
    CVQUnit* FirstUnit() const;
    bool OnPanel(int x, int y);
    int CloseWithNoTargetBox();

    std::unique_ptr<CNewListBox> m_list;
    std::unique_ptr<CSprite> m_top;
    std::unique_ptr<CSprite> m_middle;
    std::unique_ptr<CSprite> m_bottom;
    int m_mission = 0;
    int m_target = 0;
    int m_step = kMissionStep;
    bool m_built = false;
    COrderDetail m_detail;
    const CVQUnitList* m_units;
    CVQID m_singleUnit;
    mutable CVQUnitList m_singleList;
    // The frame's rectangle where the last drawing put it; empty before.
    int m_left = 0, m_right = 0, m_topY = 0, m_bottomY = 0;
};

class CIWAirUnitOrder : public CIWUnitOrder {
public:
    CIWAirUnitOrder(const CVQUnitList* units, int targetProvince);
    ~CIWAirUnitOrder() override;
    int BuildMissionList() override;
    int BuildTargetList() override;
    int ConfirmTarget() override;
};

class CIWArmyUnitOrder : public CIWUnitOrder {
public:
    using CIWUnitOrder::CIWUnitOrder;
    int BuildMissionList() override;
    int BuildTargetList() override;
    int ConfirmTarget() override;
};

class CIWNavyUnitOrder : public CIWUnitOrder {
public:
    CIWNavyUnitOrder(const CVQUnitList* units, int targetProvince);
    ~CIWNavyUnitOrder() override;
    int BuildMissionList() override;
    int BuildTargetList() override;
    int ConfirmTarget() override;
};

// The panel of the unit's kind: air, naval, or army for any other kind.
std::unique_ptr<CIWUnitOrder> MakeOrderPanel(const CVQUnit& kindOf, const CVQUnitList* units, int targetProvince);
