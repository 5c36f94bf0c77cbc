// CReorgWindow, side window 7: the first two selected units one above the other, each with its
// divisions, and a button on every division row that moves the division to the other unit
// (CIWReorgSlot). Closing it merges away or disbands the units the moves left empty. Units and
// divisions are kept by identity; moves go to every machine as the country's requests.
#pragma once

#include "core/VQID.h"
#include "engine/widgets/InformationWindow.h"
#include "screens/DivisionSlot.h"

#include <memory>
#include <string>

class CIWUnitInfoSlot;
class CNewListBox;
class CVQUnit;

class CIWReorgSlot : public CIWDivisionSlot {
public:
    // Rows of the upper unit move their division down (plus), rows of the lower unit up (minus).
    CIWReorgSlot(const CDivision& division, CInformationWindow* owner, const CVQID& target, bool upper);
    ~CIWReorgSlot() override;

    // 2 after the division was moved: the window rebuilds its lists.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;

    const CVQID& GetTargetUnit() const { return m_target; }
    CVQBtn* GetMoveButton() const { return m_move.get(); }
    // The target is an air unit holding as many divisions as an air unit may.
    bool IsTargetFull() const;

private:
    CVQID m_target;
    std::unique_ptr<CVQBtn> m_move;
    std::string m_text;
};

class CReorgWindow : public CInformationWindow {
public:
    static constexpr int kWindowNumber = 7;
    static constexpr int kListWidth = 224;
    static constexpr int kListHeight = 191;
    static constexpr int kRebuild = 2;

    explicit CReorgWindow(CVQPlayer* owner);
    ~CReorgWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override;
    void Close() override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;
    bool HasForwardBack() override { return false; }

    void RebuildLists();
    CNewListBox& GetUpperList() { return *m_upperList; }
    CNewListBox& GetLowerList() { return *m_lowerList; }
    const CVQID& GetUpperUnit() const { return m_upper; }
    const CVQID& GetLowerUnit() const { return m_lower; }

private:
    bool ListsStale() const;

    CVQID m_upper;
    CVQID m_lower;
    std::unique_ptr<CIWUnitInfoSlot> m_upperRow;
    std::unique_ptr<CIWUnitInfoSlot> m_lowerRow;
    std::unique_ptr<CNewListBox> m_upperList;
    std::unique_ptr<CNewListBox> m_lowerList;
    std::unique_ptr<CSprite> m_rule;
};

// The number of divisions an air unit may hold, from the rules.
int LargestAirUnitSize();
