// CUnitWindow, side window 5: the one selected army, fleet or air group with its leader, name,
// divisions, state icons, supply, current battles and the buttons that command it. It reads
// everything from the unit at drawing time and changes the game only through events and the
// country's requests (UnitWindowCommands.cpp). The unit is kept by identity.
#pragma once

#include "core/VQID.h"
#include "engine/widgets/InformationWindow.h"

#include <array>
#include <memory>
#include <string>

class CEditBox;
class CIWProvSlot;
class CIWUnitOrder;
class CNewListBox;
class CVQBtn;
class CVQLeader;
class CVQLightedButton;
class CVQUnit;

class CUnitWindow : public CInformationWindow {
public:
    static constexpr int kWindowNumber = 5;
    static constexpr int kNameLength = 63;
    static constexpr int kDivisionListHeight = 282;
    static constexpr int kShortDivisionListHeight = 234;
    static constexpr int kCombatOffset = 48;  // the rows move down when two or more battles show

    // A screen rectangle of the roll-over areas; (-100, -100, -100, -100) while not shown.
    struct SArea {
        int left = -100;
        int top = -100;
        int right = -100;
        int bottom = -100;
        // Strictly inside.
        bool Holds(int x, int y) const { return left < x && x < right && top < y && y < bottom; }
    };
    // The order panels of the three kinds, at most one of each.
    enum EOrderPanel { kAirPanel = 0, kNavalPanel = 1, kArmyPanel = 2, kPanelKinds = 3 };

    explicit CUnitWindow(CVQPlayer* owner);
    ~CUnitWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override;
    void Close() override;
    // The immediate and the delayed text of the element under the point (UnitWindowRollOver.cpp).
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;
    bool HasForwardBack() override { return true; }
    void Forward() override;
    void Back() override;
    bool SuppressForwardBack() override;

    // The move order's panel for the province, at the mouse moved 100 pixels left.
    void CreateOrderPanel(int province);
    // The order button's panel: the shown unit alone, no province.
    void CreateOwnOrderPanel();
    bool HitTestOrderPanel(int x, int y) const;
    void RebuildDivisionRows();
    void RebuildCombatRows();

    // The shown unit while it exists; null otherwise.
    CVQUnit* FindUnit() const;
    const CVQID& GetUnitId() const { return m_unit; }
    CNewListBox& GetDivisionList() { return *m_divisionList; }
    CNewListBox& GetCombatList() { return *m_combatList; }
    CIWProvSlot* GetProvinceRow() const { return m_provinceRow.get(); }
    CEditBox& GetNameBox() { return *m_nameBox; }
    // The open panel of the kind; null when closed.
    CIWUnitOrder* GetOrderPanel(int kind) const { return m_orderPanels[static_cast<size_t>(kind)].get(); }
    CPoint GetOrderPanelPosition() const { return m_orderPanelPosition; }
    const CVQLeader* GetShownLeader() const { return m_shownLeader; }
    const CVQID& GetShownLeaderId() const { return m_shownLeaderId; }
    // Whether the leader is not the one whose picture shows.
    bool IsNewLeader(const CVQLeader& leader) const;
    CVQLightedButton* GetLeaderButton() const { return m_leaderButton; }
    const SArea& GetEfficiencyArea() const { return m_efficiencyArea; }
    const SArea& GetTransportArea() const { return m_transportArea; }
    const SArea& GetCompositionArea() const { return m_compositionArea; }
    // The texts the last drawing wrote on the division and supply lines.
    const std::string& GetDivisionLine() const { return m_divisionLine; }
    const std::string& GetSupplyLine() const { return m_supplyLine; }
    int GetOffset() const { return m_offset; }
    CSprite* GetFlag() const { return m_flag.get(); }

    // The pictures and buttons, for the input handling and the tests.
    enum EButton {
        kOrderButton,
        kReorganiseButton,
        kUnloadButton,
        kShipLoadButton,
        kParatrooperLoadButton,
        kParatrooperDropButton,
        kScorchedEarthButton,
        kStandGroundButton,
        kReturnButton,
        kSendButton,
        kKillsButton,
        kPrioritiseButton,
        kReinforceButton,
        kUpgradeButton,
        kOffensiveButton,
        kButtonCount
    };
    enum EIcon {
        kHQIcon,
        kSupplyIcon,
        kDigInIcon,
        kDisorganisedIcon,
        kLockedIcon,
        kFuelIcon,
        kTroopsAboardIcon,
        kPlanesAboardIcon,
        kAttritionIcon,
        kPrioritisedIcon,
        kReinforceIcon,
        kUpgradeIcon,
        kIconCount
    };
    CVQBtn* GetButton(EButton button) const { return m_buttons[button].get(); }
    CSprite* GetIcon(EIcon icon) const { return m_icons[icon].get(); }
    CSprite* GetClockIcon() const { return m_clockIcon.get(); }
    CSprite* GetExtraBackground() const { return m_extraBackground.get(); }
    CSprite* GetSupplyMeter() const { return m_supplyMeter.get(); }
    CSprite* GetFuelMeter() const { return m_fuelMeter.get(); }

private:
    // Shows the leader's picture on the leader button and remembers the leader.
    void ShowLeader(const CVQLeader& leader);
    void LoadFlag(const CVQUnit& unit);
    void ReplaceStandGroundButton(const CVQUnit& unit);
    void DeleteOrderPanels();
    // Selects the unit after or before the shown one in the country's list, wrapping round.
    void Step(bool forward);
    void ParkAll();
    void DrawLines(const CVQUnit& unit);
    void DrawIconRow(const CVQUnit& unit);
    void DrawSupply(const CVQUnit& unit);
    void DrawBottomButtons(const CVQUnit& unit);
    void PlaceBottom(EButton button, int x, int y);

    // The steps of the input handling (UnitWindowCommands.cpp).
    int HandleOrderPanels(CVQEvent* event);
    int HandleUnitButtons(CVQEvent* event, CVQUnit& unit, int answer, bool& stop);
    int HandleCombatAndOrders(CVQEvent* event, CVQUnit& unit, int answer);
    int HandleToggles(CVQEvent* event, CVQUnit& unit, int answer);
    // Posts the empty unit the divisions move into and selects both; false when it was not made.
    bool Reorganise(CVQUnit& unit);
    void LoadOnShip(CVQUnit& unit);
    bool DivisionRowsStale(const CVQUnit& unit) const;
    // The roll-over chains' elements in their order.
    const char* ImmediateText(CVQUnit& unit, int x, int y);
    const char* DelayedText(CVQUnit& unit, int x, int y);
    // The second text of the offensive button: why the selection may or may not attack.
    std::string OffensiveExplanation() const;
    bool InTotalStrengthArea(int x, int y) const;
    // The chains' composed texts, each held to its buffer's size (with the terminating zero).
    static constexpr size_t kFirstTextSize = 22048;
    static constexpr size_t kSecondTextSize = 8192;
    const char* Answer(std::string text);
    const char* AnswerSecond(std::string text);
    std::string m_rollOver;
    std::string m_secondRollOver;
    int ExpectedCombatRows(const CVQUnit& unit) const;

    CVQID m_unit;
    // The leader whose picture shows, remembered to notice a change (never read through): by
    // identity, since a new leader may take a gone one's place in memory; a built-in default
    // leader without an identity by its address.
    const CVQLeader* m_shownLeader = nullptr;
    CVQID m_shownLeaderId;
    CPoint m_orderPanelPosition{72, 168};
    std::array<std::unique_ptr<CIWUnitOrder>, kPanelKinds> m_orderPanels;
    SArea m_efficiencyArea;
    SArea m_transportArea;
    SArea m_compositionArea;
    std::unique_ptr<CNewListBox> m_divisionList;
    std::unique_ptr<CNewListBox> m_combatList;
    std::unique_ptr<CIWProvSlot> m_provinceRow;
    std::unique_ptr<CEditBox> m_nameBox;
    std::unique_ptr<CSprite> m_flag;
    std::unique_ptr<CSprite> m_background;
    std::unique_ptr<CSprite> m_extraBackground;
    CVQLightedButton* m_leaderButton = nullptr;  // owned (SetPictureButton replaces it in place)
    std::array<std::unique_ptr<CVQBtn>, kButtonCount> m_buttons;
    std::array<std::unique_ptr<CSprite>, kIconCount> m_icons;
    std::unique_ptr<CSprite> m_supplyMeter;
    std::unique_ptr<CSprite> m_fuelMeter;
    std::unique_ptr<CSprite> m_supplyDisplay;
    std::unique_ptr<CSprite> m_fuelDisplay;
    std::unique_ptr<CSprite> m_clockIcon;
    std::string m_divisionLine;
    std::string m_supplyLine;
    int m_offset = 0;
};
