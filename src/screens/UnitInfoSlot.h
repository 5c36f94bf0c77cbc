// CIWUnitInfoSlot, the list row of one army, fleet or air group: a plate whose picture tells the
// unit's speed, the leader's portrait and rank, strength and organisation meters, the name and
// division count, the mission button and line, and state icons. The multi-unit, reorganisation,
// list, deployment, province and politics windows show units with it. The row keeps only the
// unit's identity and finds the unit again at every use.
#pragma once

#include "core/Identity.h"
#include "engine/widgets/NewListBox.h"

#include <memory>
#include <string>

class CIWUnitOrder;
class CNewListBox;
class CSprite;
class CVQBtn;
class CVQLeader;
class CVQLightedButton;
class CVQUnit;

// The speed plate of the unit, chosen from the types of its divisions.
const char* UnitPlatePicture(const CVQUnit& unit);
// The unit's mission as shown: one without a mission shows mission none, and looking makes none
// (whether a unit holds a mission object is game state).
const class CMission& ShownMission(const CVQUnit& unit);

class CIWUnitInfoSlot : public CNewListBoxEntry {
public:
    static constexpr int kWidth = 224;
    static constexpr int kRowKind = 4711;  // how windows tell unit rows from other rows

    CIWUnitInfoSlot(const CVQUnit& unit, CNewListBox* owner);
    ~CIWUnitInfoSlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override;
    int GetWidth() const override { return kWidth; }
    virtual int GetRowKind() const { return kRowKind; }
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;
    // The list drops this row as its pop-up row: its order panel closes.
    void Release() override;

    // The order panel opened from the mission button; null when closed.
    CIWUnitOrder* GetOrderPanel() const { return m_orderPanel.get(); }
    const CVQID& GetUnitId() const { return m_unit; }
    CVQBtn* GetPlate() const { return m_plate.get(); }
    CVQBtn* GetMissionButton() const { return m_missionButton.get(); }
    const CSprite* GetStrengthMeter() const { return m_strengthMeter.get(); }
    const CSprite* GetOrganisationMeter() const { return m_organisationMeter.get(); }
    const std::string& GetPlatePicture() const { return m_platePicture; }
    // The division count's colour of the last drawing: red above the commander's limit.
    uint32_t GetCountColour() const { return m_countColour; }

private:
    CVQUnit* FindUnit() const;
    void FollowLeader(const CVQUnit& unit);
    void UpdateMissionButton(const CVQUnit& unit);
    void ClickPlate(CVQUnit& unit);
    void OpenOrderPanel(const CVQUnit& unit);

    CVQID m_unit;
    CNewListBox* m_owner;  // not owned; may be null
    const CVQLeader* m_leader = nullptr;  // remembered to notice a change; never read through
    int m_leaderRank = 3;
    CVQLightedButton* m_portrait = nullptr;  // owned (SetPictureButton replaces it in place)
    std::string m_platePicture;
    std::unique_ptr<CVQBtn> m_plate;
    std::unique_ptr<CVQBtn> m_missionButton;
    std::unique_ptr<CIWUnitOrder> m_orderPanel;
    std::unique_ptr<CSprite> m_strengthMeter;
    std::unique_ptr<CSprite> m_organisationMeter;
    std::unique_ptr<CSprite> m_combatIcon;
    std::unique_ptr<CSprite> m_disorganisedIcon;
    std::unique_ptr<CSprite> m_lockedIcon;
    std::unique_ptr<CSprite> m_offensiveIcon;
    std::unique_ptr<CSprite> m_prioritisedIcon;
    std::unique_ptr<CSprite> m_reinforceIcon;
    std::unique_ptr<CSprite> m_upgradeIcon;
    std::unique_ptr<CSprite> m_rankIcon;
    uint32_t m_countColour = 0;
    std::string m_text;  // the last roll-over text
};
