// The deployment windows: side window 18 places the player's one pending item (a finished
// production item or a pool division) into a listed unit or division or into a clicked province;
// side window 24 places every item picked in the force pool into one clicked province, making
// units as needed. Both show map mode 5 while open and go back to the force pool when done; every
// change goes out as the country's command events.
#pragma once

#include "core/VQID.h"
#include "engine/widgets/InformationWindow.h"
#include "engine/widgets/NewListBox.h"

#include <memory>

class CIWDivisionSlot;
class CIWUnitInfoSlot;
class CDivision;
class CVQUnit;

// One target of window 18: a unit (a division is placed into it) or a division (a brigade joins
// it). Draws and answers through its inner row while the object exists.
class CIWTargetSlot : public CNewListBoxEntry {
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 50;

    CIWTargetSlot(const CVQUnit& unit, CNewListBox* owner);
    CIWTargetSlot(const CDivision& division, CInformationWindow* owner);
    ~CIWTargetSlot() override;

    int HandleEvent(CVQEvent*) override { return 0; }
    int Draw(int layer = 0) override;
    int GetHeight() const override { return kHeight; }
    int GetWidth() const override { return kWidth; }
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;

    const CVQID& GetUnitId() const { return m_unit; }
    const CVQID& GetDivisionId() const { return m_division; }
    bool IsDivisionRow() const { return !m_division.IsNull(); }
    // The row's object (its unit, or its division) still exists.
    bool ObjectExists() const;
    // Draws the inner row at the point (the chosen target at the window's foot).
    void DrawAt(int x, int y);

    uint8_t m_selected = 0;

private:
    CNewListBoxEntry* Inner() const;

    CVQID m_unit;
    CVQID m_division;
    std::unique_ptr<CIWUnitInfoSlot> m_unitRow;
    std::unique_ptr<CIWDivisionSlot> m_divisionRow;
};

// A list whose chosen row stays chosen until another is clicked.
class CTargetListBox : public CNewListBox {
public:
    CTargetListBox(int width, int height);
    void OnRowClicked(CNewListBoxEntry* row) override;
};

class CDeploymentWindow : public CInformationWindow {
public:
    static constexpr int kWindowNumber = 18;

    explicit CDeploymentWindow(CVQPlayer* owner);
    ~CDeploymentWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override;
    void Close() override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;

    // The units or divisions the pending item may join.
    void RebuildTargets();

    CTargetListBox& GetTargets() { return *m_targets; }
    bool IsDivisionMode() const { return m_divisionMode != 0; }
    CVQBtn* GetOkButton() const { return m_ok.get(); }
    CVQBtn* GetCancelButton() const { return m_cancel.get(); }

private:
    int HandleMapClick(CVQEvent* event);
    void ConfirmChosenTarget();

    std::unique_ptr<CVQBtn> m_ok;
    std::unique_ptr<CVQBtn> m_cancel;
    std::unique_ptr<CSprite> m_separator;
    std::unique_ptr<CTargetListBox> m_targets;
    uint8_t m_divisionMode = 0;
    // The row of the pending division or item, made when the pending one changes (its pictures
    // load once, not on every frame); it follows its object by identity.
    std::unique_ptr<CNewListBoxEntry> m_shown;
    CVQID m_shownId;
};

class CMultiDeploymentWindow : public CInformationWindow {
public:
    static constexpr int kWindowNumber = 24;

    explicit CMultiDeploymentWindow(CVQPlayer* owner);
    ~CMultiDeploymentWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override;
    void Close() override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;

    void Rebuild();
    // Places every picked item that may stand in the province: the items, then the divisions in
    // new units of their own kind.
    void DeployAt(int province);

    CNewListBox& GetList() { return *m_list; }

private:
    std::unique_ptr<CVQBtn> m_cancel;
    std::unique_ptr<CSprite> m_separator;
    std::unique_ptr<CNewListBox> m_list;
};

// The province under a screen point of the map; 0 off the map.
int ProvinceUnderScreenPoint(CVQPlayer& player, int x, int y);
// How many divisions a unit made for a division of the kind of `division` takes at first.
int NewUnitCapacity(const CDivision& division);
