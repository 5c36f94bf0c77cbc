// CBattleWindow, side window 3: one battle with both sides' shields, leaders and divisions, the
// modifiers in force as a row of pictures, the progress bar and the combat event or a picture of
// the battle's kind. CBombardmentWindow, side window 2, is the same view opened on a
// bombardment. Both only read the battle, found again by its identity at every use, and post
// nothing; the shown battle's sound plays from the end of the ambient pattern list while open.
#pragma once

#include "core/VQID.h"
#include "engine/widgets/InformationWindow.h"
#include "engine/widgets/NewListBox.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CDivision;
class CIWProvSlot;
class CVQBtn;
class CVQCombat;
class CVQCombatant;
class CVQLightedButton;

// The picture and text keys of one battle-modifier kind (0..54): the row key names the kind in a
// division row's roll-over; kinds with a picture also show in the window's modifier row.
struct SBattleModifierKind {
    const char* rowKey;
    const char* picture;    // null: shown in division rows only
    const char* windowKey;  // null with the picture
};
// The kind's entry; null outside 0..54.
const SBattleModifierKind* BattleModifierKind(int kind);
// The modifier row's order of kinds.
const std::vector<int>& BattleModifierRowOrder();
// Where the i-th shown modifier picture stands: from the centre outwards on y 280, the eleventh
// and later off the screen at (-100, -100).
CPoint BattleModifierPosition(int index);
// The picture of combat event kind 0..6; null for any other kind.
const char* CombatEventPicture(int kind);
// The illustration of a battle's type.
const char* BattleIllustration(int type);
// The divisions a side's list shows: on the attacker side of a port or air-base strike only
// the carriers and escort carriers, otherwise every division; ships by size class, largest
// first, equal classes in unit order.
std::vector<CDivision*> BattleListDivisions(const CVQCombat& battle, const CVQCombatant& side);

// The bar the battle windows draw the attacker's share into.
class CVQProgressBar : public CSprite {
public:
    CVQProgressBar(int width, int height);
    // Blank, the size of "battle_progress A.bmp" at its size shift; null without that picture.
    static std::unique_ptr<CVQProgressBar> Make();
};

// One shown modifier of the icon row: the picture is the window's, the key a constant.
struct CBattleModifier {
    CSprite* picture;
    const char* windowKey;
};

// One division of a battle side.
class CIWBattleSlot : public CNewListBoxEntry {
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 48;

    CIWBattleSlot(const CDivision& division, const CVQCombat& battle);
    ~CIWBattleSlot() override;

    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
    int Draw(int layer = 0) override;
    int GetHeight() const override { return kHeight; }
    int GetWidth() const override { return kWidth; }
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int, int) override { return nullptr; }

    const CVQID& GetDivisionId() const { return m_division; }
    // Whether the division fights this round: a ship in a naval battle only while a side has it
    // among its engaged ships.
    bool IsEngaged(const CDivision& division, const CVQCombat& battle) const;
    // The fire-status frame of a ship in a naval battle: 0 out of range, 3 no target or may not
    // fire, 1 firing at an enemy, 2 at a target of no war.
    static int FireStatusFrame(const CDivision& ship, const CVQCombat& battle);

    CVQBtn* GetPlate() const { return m_plate.get(); }
    CSprite* GetFireStatus() const { return m_fireStatus.get(); }
    CSprite* GetBrigadePicture() const { return m_brigade.get(); }
    CSprite* GetStrengthMeter() const { return m_strengthMeter.get(); }
    CSprite* GetOrganisationMeter() const { return m_organisationMeter.get(); }

private:
    CDivision* FindDivision() const;
    CVQCombat* FindBattle() const;
    void ParkAll();

    CVQID m_division;
    CVQID m_battle;
    std::unique_ptr<CSprite> m_picture;
    std::unique_ptr<CSprite> m_brigade;
    std::unique_ptr<CSprite> m_fireStatus;
    std::unique_ptr<CVQBtn> m_plate;
    std::unique_ptr<CSprite> m_strengthMeter;
    std::unique_ptr<CSprite> m_organisationMeter;
};

class CBattleWindow : public CInformationWindow {
public:
    static constexpr int kWindowNumber = 3;
    static constexpr int kCombatListWindow = 10;
    static constexpr int kMaxShownModifiers = 10;
    static constexpr int kListWidth = 96;
    static constexpr int kListHeight = 280;

    explicit CBattleWindow(CVQPlayer* owner);
    ~CBattleWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override;
    void Close() override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int, int) override { return nullptr; }

    void RefreshLists(const CVQCombat& battle);
    void FillDivisionList(CNewListBox& list, const CVQCombat& battle, const CVQCombatant& side);
    void BuildModifierRow(const CVQCombat& battle);

    // The shown battle; null once it has ended or before the first opening.
    CVQCombat* FindBattle() const;
    const CVQID& GetBattleId() const { return m_battle; }
    CNewListBox& GetList(bool attacker) const { return attacker ? *m_attackerList : *m_defenderList; }
    const std::vector<CBattleModifier>& GetShownModifiers() const { return m_modifiers; }
    CSprite* GetModifierPicture(int kind) const;
    CSprite* GetIllustration() const { return m_illustration.get(); }
    const std::string& GetIllustrationPath() const { return m_illustrationPath; }
    CSprite* GetEventPicture(int kind) const;
    CSprite* GetEventBackdrop() const { return m_eventBackdrop.get(); }
    CSprite* GetShield(bool attacker) const { return attacker ? m_attackerShield.get() : m_defenderShield.get(); }
    // The country whose shield the side shows; -1 when none was loaded.
    int GetShieldCountry(bool attacker) const { return attacker ? m_attackerShieldCountry : m_defenderShieldCountry; }
    CVQProgressBar* GetProgressBar() const { return m_progress.get(); }
    CIWProvSlot* GetProvinceRow() const { return m_provinceRow.get(); }
    CVQLightedButton* GetLeaderButton(bool attacker) const { return attacker ? m_attackerLeader : m_defenderLeader; }
    // The division figure the side shows, as the last drawing wrote it.
    const std::string& GetDivisionFigure(bool attacker) const { return m_figures[attacker ? 0 : 1]; }

protected:
    // Sets the shown battle and loads everything the window shows of it; false when it showed
    // the combat list instead.
    bool OpenBattle();

private:
    // The divisions the side's list should hold.
    static int ExpectedRows(const CVQCombat& battle, const CVQCombatant& side);
    void LoadShield(std::unique_ptr<CSprite>& shield, int& shown, int country);
    void DrawSide(const CVQCombat& battle, bool attacker, CFont* font);
    const char* Answer(std::string text);

    std::unique_ptr<CIWProvSlot> m_provinceRow;
    CVQID m_battle;
    std::unique_ptr<CVQProgressBar> m_progress;
    std::vector<CBattleModifier> m_modifiers;
    std::unique_ptr<CSprite> m_illustration;
    std::string m_illustrationPath;
    std::unique_ptr<CSprite> m_unitBackdrop;
    std::array<std::unique_ptr<CSprite>, 7> m_eventPictures;
    std::unique_ptr<CSprite> m_attackerShield;
    std::unique_ptr<CSprite> m_defenderShield;
    int m_attackerShieldCountry = -1;
    int m_defenderShieldCountry = -1;
    std::unique_ptr<CNewListBox> m_attackerList;
    std::unique_ptr<CNewListBox> m_defenderList;
    std::vector<std::unique_ptr<CSprite>> m_modifierPictures;  // by kind, null where none
    std::unique_ptr<CSprite> m_eventBackdrop;
    CVQLightedButton* m_attackerLeader = nullptr;  // owned; SetPictureButton replaces it in place
    CVQLightedButton* m_defenderLeader = nullptr;
    std::array<std::string, 2> m_figures;
};

class CBombardmentWindow : public CBattleWindow {
public:
    static constexpr int kWindowNumber = 2;

    explicit CBombardmentWindow(CVQPlayer* owner) : CBattleWindow(owner) {}
    void Open() override;
};

// The roll-over text both windows and their rows share, at most this long.
constexpr size_t kBattleRollOverLimit = 8191;
