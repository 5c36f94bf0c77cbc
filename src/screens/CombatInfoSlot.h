// CIWCombatInfoSlot, the list row of one battle or bombardment (the combat list and the unit
// window show them): both sides with leader, flag, meters and division count, a plate telling
// the battle's kind, its province and progress. A click opens the battle window on it. The row
// keeps only the battle's identity and finds the battle again at every use.
#pragma once

#include "core/VQID.h"
#include "engine/widgets/NewListBox.h"

#include <memory>
#include <string>

class CSprite;
class CVQBtn;
class CVQCombat;
class CVQCombatant;
class CVQLightedButton;

// The plate picture of a battle type: bombing, naval, land or air.
const char* CombatPlatePicture(int battleType);
// The mission icon's frame for an air bombardment: the first attacking air unit's mission less
// 10, frame 0 when that is not one of the icon's twelve frames or there is no air unit.
int CombatMissionFrame(const CVQCombatant& attackers);

// One side of the row, drawn and asked by the row.
class CIWCombatInfoSide {
public:
    CIWCombatInfoSide(const CVQCombat& battle, const CVQCombatant& side);
    ~CIWCombatInfoSide();
    CIWCombatInfoSide(const CIWCombatInfoSide&) = delete;
    CIWCombatInfoSide& operator=(const CIWCombatInfoSide&) = delete;

    void Draw(const CVQCombatant& side, int x, int y, bool attacker);
    // The text of the element under the point, or none.
    const char* GetRollOverText(const CVQCombatant& side, int x, int y);
    const char* GetDisabledRollOverText(const CVQCombatant&, int, int) { return nullptr; }

    CSprite* GetStrengthMeter() const { return m_strengthMeter.get(); }
    CSprite* GetOrganisationMeter() const { return m_organisationMeter.get(); }
    CSprite* GetFlag() const { return m_flag.get(); }
    // The division count the last drawing wrote.
    int GetDivisionsShown() const { return m_divisionsShown; }

private:
    CVQLightedButton* m_portrait = nullptr;  // owned (SetPictureButton replaces it in place)
    std::unique_ptr<CSprite> m_organisationMeter;
    std::unique_ptr<CSprite> m_strengthMeter;
    std::unique_ptr<CSprite> m_strengthPicture;  // loaded with the side, never drawn
    std::unique_ptr<CSprite> m_flag;
    int m_divisionsShown = 0;
    std::string m_text;
};

class CIWCombatInfoSlot : public CNewListBoxEntry {
public:
    static constexpr int kWidth = 224;
    static constexpr int kHeight = 52;
    static constexpr int kRowKind = 4712;  // how lists tell battle rows from other rows
    static constexpr int kBattleWindow = 3;

    explicit CIWCombatInfoSlot(const CVQCombat& battle);
    ~CIWCombatInfoSlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return kHeight; }
    int GetWidth() const override { return kWidth; }
    virtual int GetRowKind() const { return kRowKind; }
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int, int) override { return nullptr; }

    const CVQID& GetBattleId() const { return m_battle; }
    CVQBtn* GetPlate() const { return m_plate.get(); }
    const std::string& GetPlatePicture() const { return m_platePicture; }
    CSprite* GetMissionIcon() const { return m_missionIcon.get(); }
    CIWCombatInfoSide& GetSide(bool attacker) { return attacker ? *m_attackerSide : *m_defenderSide; }

private:
    // The battle while it exists and is active; null otherwise.
    CVQCombat* FindActiveBattle() const;

    CVQID m_battle;
    std::unique_ptr<CSprite> m_progressBar;
    std::string m_platePicture;
    std::unique_ptr<CVQBtn> m_plate;
    std::unique_ptr<CSprite> m_missionIcon;
    std::unique_ptr<CIWCombatInfoSide> m_attackerSide;
    std::unique_ptr<CIWCombatInfoSide> m_defenderSide;
    std::unique_ptr<CSprite> m_eventIndicator;
    std::string m_text;
};
