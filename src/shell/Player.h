// CVQPlayer, the human player g_player (null while no game runs): the country this machine plays,
// the pause that message boxes and windows put on game time, the side window that is active
// and the chat line, which decide whether buttons take their hot keys, and the handling of
// button commands, and the interface buttons of "config\buttons.txt", which the player reads
// when it is made.
#pragma once

#include "core/Geometry.h"
#include "core/List.h"
#include "country/Country.h"
#include "engine/widgets/Button.h"
#include "shell/ButtonHandler.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CChat;
class CPopupDialog;
class CPopupList;
class CInformationWindow;
class CInterfaceButtonTable;
class CVQSelectedUnitList;
class CShowDots;
class CSprite;
class CSpriteList;
class CSpriteWorld;
class CVQPauseHandler;
class CVQUnit;
class CVQEndOfYearReport;

class CVQPlayer : public CVQCountry, public CButtonHandler, public CInputable {
public:
    static constexpr int kWindowCount = 26;
    static constexpr int kDragThreshold = 17;  // pixels (x plus y distance) before a drag is a box

    // Becomes g_player; reads the interface buttons, builds the side windows and joins the
    // interface's input receivers.
    explicit CVQPlayer(int countryId);
    ~CVQPlayer() override;

    // Input events the interface left, and the events of the played country and game-wide ones
    // (Part of the routing in PlayerInput.cpp).
    int HandleEvent(CVQEvent* event) override;
    int HandleInput(CVQEvent* event) override;
    // The right-click map menu's share of the input dispatch; 0 without an open menu.
    int HandleMapMenuInput(CVQEvent* event);
    bool HasMapMenu() const { return m_mapMenu != nullptr; }
    // The tutorial looks at input before anyone else; the plain player does not.
    virtual int PreviewInput(CVQEvent* event);
    // The drawing of one display-list layer (the drawable part registered once per layer).
    virtual int Draw(int layer);
    // The answer to the question whether to end the game (315 with answer id 0).
    int HandleQuestionAnswer(CVQEvent* event);
    // Raises or releases one level of the local pause, which stops game time on this machine.
    void SetLocalPause(bool raise);
    // The pause button: asks every peer to pause (193) for this machine's player.
    void PostPauseRequest();
    // The month's autosave and the tick's clamp of its countdown.
    void RunMonthlyAutosave();
    void ClampAutosaveCountdown();

    // ---- Selection
    // Appends the unit (a unit selected again moves to the end; never listed twice).
    virtual void SelectUnit(CVQUnit* unit);
    virtual void DeselectUnit(CVQUnit* unit);
    // True while a drag box is being evaluated, or the drag moved far enough from its start.
    bool IsDragBoxActive() const;
    // Selects the units of the box between the drag start and the point (Shift adds).
    void SelectUnitsInBox(int x, int y, bool adding);
    // A click on a unit of the player: Shift toggles it in the selection; a plain click on a
    // stack whose unit is the one selected shows the next unit of the stack first.
    void ClickUnit(CVQUnit* unit, bool adding);
    // A left release on the map: the map mode's country, then the drag box or the click by what
    // lies under the point. 3 when the release was used up, 0 otherwise.
    int ReleaseOnMap(int x, int y, bool adding);
    // The click by the hit code at the point; 3 for a unit picked, 0 otherwise.
    int ClickMap(int x, int y, bool adding);
    // Takes the leader off every own unit of the kind (1 air, 2 land, 4 naval).
    void DismissLeadersOfKind(int kind);
    CVQSelectedUnitList& GetSelection() { return *m_selection; }
    // Marks the fog of war stale.
    void InvalidateVisibility() { m_visibilityStale = 1; }
    // The "at war" text of a country's roll-over; empty unless the player fights it.
    std::string GetAllianceWarText(const CVQCountry* country) const;
    // The flag sprite takes the country's flag in the flag palette.
    void UpdateFlagPalette();
    void SetPendingDevelopment(const CVQID& item) { m_pendingDevelopment = item; }
    void SetPendingDivision(const CVQID& division) { m_pendingDivision = division; }
    CInformationWindow* GetWindow(int number) const;
    // The report that window 19 shows; null while the window is not made.
    CVQEndOfYearReport* GetEndOfYearReport() const;
    // Loads the pictures of the country's leaders (the rules' pool, the leader table, the
    // dormant) and keeps them: portraits opened later share them instead of reading the files.
    void LoadLeaderSprites();
    const std::vector<std::unique_ptr<CSprite>>& GetLeaderPictures() const { return m_leaderPictures; }
    // The command of an interface or window button.
    int OnButton(int id) override;

    // The human player's answers to proposals (answer pop-ups, PlayerProposals.cpp) and its own
    // leader news; each answers 3.
    int OnDiplomaticEvent(CVQEvent* event) override;
    int OnOfferMilitaryAccess(CVQEvent* event) override;
    int OnOfferAnnexation(CVQEvent* event) override;
    int OnOfferPeace(CVQEvent* event) override;
    int OnExecInviteAlliance(CVQEvent* event) override;
    int OnExecAskJoinAlliance(CVQEvent* event) override;
    int OnKillLeader(CVQEvent* event, int flag) override;
    int OnActivateLeader(CVQEvent* event) override;
    // Remembers the target for the interface, then starts the country's waiting period.
    void SetDiplomacyCooldown(std::unique_ptr<CVQEvent> event, int target) override;

    // The player's own unit, unless it is an army carried by a fleet.
    bool CanSelectUnit(const CVQUnit* unit) const;
    // False while a full-screen window covers the map.
    bool IsMapVisible() const;
    // The screen point belongs to the interface rather than the map: the side-window column,
    // the top bar, or anywhere while a full-screen window covers the map.
    bool IsOverInterface(int x, int y) const;
    // Recomputes the fog of war; the game frame calls it while the visibility is stale.
    void UpdateVisibility();
    // When the fog went stale: recomputes it and has the map redrawn, since the map keeps its drawn
    // blocks until asked.
    void RefreshStaleVisibility();
    // Shows the winner, loser or end page for the end of the game and turns the front end on.
    void ShowGameEndScreen();

    // Game time stands while the paused byte is set.
    bool IsPaused() const { return m_paused != 0; }
    // The game-wide pause of the pause button; the game clock does not start while it holds.
    CVQPauseHandler& GetPauseHandler() { return *m_pauseHandler; }

    // The side window shown now; null when none.
    CInformationWindow* GetActiveWindow() const { return m_activeWindow; }
    // True while the chat line is open for typing.
    bool HasChatLine() const { return m_chatLine != nullptr; }

    uint8_t m_visibilityStale = 0;
    uint8_t m_paused = 0;
    int m_pauseCount = 0;  // pausing windows raise it and lower it again when they close
    CInformationWindow* m_activeWindow = nullptr;  // one of m_windows
    std::unique_ptr<CChat> m_chatLine;             // null while closed
    std::unique_ptr<class CChatShowText> m_chatText;  // the received lines; made in a network game
    std::unique_ptr<CDrawable> m_mapMenu;          // the open right-click map menu, or none
    std::unique_ptr<CVQSelectedUnitList> m_selection;
    std::unique_ptr<CVQSelectedUnitList> m_menuUnits;
    std::array<std::unique_ptr<CInformationWindow>, kWindowCount> m_windows;
    CVQCountry* m_selectedCountry = nullptr;  // not owned
    CVQID m_targetUnit;
    CVQID m_convoyToEdit;  // by identity: the convoy may go while its window is open
    CVQID m_convoyToShow;
    // Selects the unit and a new empty one for the reorganisation window once the new one exists:
    // at once where the order to make it ran here, else (a network client, whose orders run when
    // the host sends them back) at the first tick that finds it, which also opens the window.
    // Answers whether both are selected now.
    bool SelectForReorganisation(const CVQID& unit, const CVQID& made);
    CVQID m_reorganisedUnit;
    CVQID m_awaitedNewUnit;
    CVQID m_watchedBattle;
    CVQID m_killsUnit;
    int m_currentProvince = 0;
    int m_lastRecalledGroup = -1;
    int m_autosaveCountdown = -1;
    uint8_t m_autosaveNotice = 0;
    uint8_t m_swallowNextRelease = 0;
    uint8_t m_doubleClickUsed = 0;  // a double click went to the report, not the map
    CVQID m_leaderWindowLeader;     // the leader the leader window shows
    uint8_t m_dragArmed = 0;
    uint8_t m_dragBox = 0;
    CPoint m_dragStart;
    int m_diplomacyCooldown = 0;
    std::unique_ptr<CSprite> m_flagSprite;
    std::vector<std::unique_ptr<CSprite>> m_leaderPictures;
    std::unique_ptr<CInterfaceButtonTable> m_buttonTable;
    std::unique_ptr<CVQPauseHandler> m_pauseHandler;
    CList<int> m_lockedButtons;   // ids a tutorial keeps disabled
    int m_lastButtonPressed = 0;  // written while a tutorial runs
    // Map input: the tutorial's lock on scrolling, a hold that stops edge scrolling and the
    // scrolls counted for the tutorial.
    uint8_t m_mapLock = 0;
    uint8_t m_scrollHold = 0;
    int m_mapScrollCount = 0;

    // ---- Map display
    // True while the active side window sits beside the map, which then keeps the minimap.
    bool IsMapWindowActive() const { return IsMapWindowNumber(m_activeWindowNumber); }
    // The side windows 0..25: 14, 15, 19, 21, 22 and 23 cover the whole screen.
    static bool IsMapWindowNumber(int number);
    // The resource icons the provinces draw over the map (8 frames); null when the picture is
    // missing.
    CSpriteWorld* GetResourceIcons() const { return m_resourceIcons.get(); }
    // The intelligence rows' figures, frame n showing n: the spy count's strips (spies on a
    // mission, idle, sleeping) and the spy priority's; null when the picture is missing.
    enum ESpyDigits { kSpiesOnMission, kSpiesIdle, kSpiesSleeping, kSpyPriority, kSpyDigitStrips };
    CSprite* GetSpyDigits(ESpyDigits strip) const { return m_spyDigits[static_cast<size_t>(strip)].get(); }

    int m_activeWindowNumber = 0;    // the number of the side window shown, 0..25
    int m_previousWindowNumber = 0;  // the one shown before it
    // Switches to side window n (the same number shows the window afresh): the shown window
    // closes and opens again and the map dots are forgotten. Button layout and the selection
    // come with the windows.
    void ShowWindow(int number);

    // ---- The screens' hooks (PlayerScreens.cpp).
    static constexpr int kSeaZoneWindow = 1;
    static constexpr int kReorganisationWindow = 7;
    static constexpr int kProductionWindow = 14;
    std::unique_ptr<CInformationWindow> MakeSideWindow(int number);
    static constexpr int kTechnologyWindow = 15;
    // Marks the technology screen for a refresh while it is the window shown.
    void RefreshTechnologyWindow();
    uint8_t m_windowRefresh = 0;  // the shown full-screen window is built again at its next draw
    std::unique_ptr<CSpriteWorld> m_resourceIcons;
    std::array<std::unique_ptr<CSprite>, kSpyDigitStrips> m_spyDigits;
    // The items the deployment windows place, by identity (one whose object is gone counts as
    // absent): the pending production item and reserve division, and those picked to be placed
    // together.
    CVQID m_pendingDevelopment;
    CVQID m_pendingDivision;
    CList<CVQID> m_pickedDevelopments;
    CList<CVQID> m_pickedDivisions;

    // ---- Pop-ups: the boxes waiting for an answer, by expiry; the list owns them.
    void AddPopup(CPopupDialog* popup);
    CPopupList& GetPopups() { return *m_popups; }
    std::unique_ptr<CPopupList> m_popups;

    // ---- The end of the game
    // Announces the end: forced (a scripted end of the game) with the result code and the
    // scripted event's identity, and no winning country. Runs where the game's authority is;
    // nothing before the game starts or once an end has been declared.
    void CheckVictory(bool forced, int resultCode, const CVQID& eventId);
    uint8_t m_victoryDeclared = 0;

    // ---- Map dots and unit groups
    // The dots drawable, in the display list while the player lives.
    CShowDots* GetShowDots() const { return m_showDots.get(); }
    std::unique_ptr<CShowDots> m_showDots;
    // The ten unit groups of the digit keys: group g at index g.
    static constexpr int kUnitGroups = 10;
    CList<CVQID> m_unitGroups[kUnitGroups];

    // ---- Key commands (PlayerKeys.cpp): 3 when a command ran, 0 otherwise.
    int HandleKeyCommand(CVQEvent* event);
    void CentreOnCapital();
    // Selects the next (or previous) unit of the country after the first selected one.
    void StepThroughUnits(bool forward);
    // In a network game: the chat line, opened or given the focus again; false otherwise.
    bool OpenChatLine();
    // The digit keys with Shift, with Ctrl and alone.
    void RemoveGroupFromSelection(int group);
    void StoreUnitGroup(int group);
    void RecallUnitGroup(int group);

    // ---- Map hit tests and move orders (PlayerHitTest.cpp, PlayerOrders.cpp).
    // What lies under a screen point, first match wins.
    enum EMapHit {
        kHitNothing = 0,
        kHitOwnUnit = 1,       // a counter or picture of a unit the player may select
        kHitOtherUnit = 2,     // a unit of another country in a visible province
        kHitOwnFlag = 3,       // the flag of a unit the player may select
        kHitOtherFlag = 4,     // the flag of another's unit in a visible province, or of a carried army
        kHitOwnLand = 6,
        kHitFreeLand = 7,      // land without owner
        kHitForeignLand = 8,
        kHitHarbour = 9,       // the hovered province becomes the port's
        kHitAirBase = 10,
        kHitSea = 11,
        kHitCarriedArmy = 13,  // the carried-army marker of a selected fleet
    };
    // Screen coordinates; the hovered unit and province are left for the callers.
    int HitTestMap(int x, int y);
    int HitTestProvince(int x, int y);
    // Window 0, 5 or 6 for an empty, single or larger selection.
    void ShowSelectionWindow();
    // Pops the last saved map view and makes it current; nothing when none is saved.
    void RestorePreviousMapView();
    // The name of the river crossed near the screen point, at most 255 characters; empty when
    // there is none.
    std::string GetRiverNameAt(int x, int y) const;
    void SetTargetUnit(const CVQUnit* unit);
    // The right-button release on the map with units selected: 3 consumed, 0 not handled.
    int OrderMove(CVQEvent* event);
    // The hovered unit when it still lives; null otherwise.
    CVQUnit* GetHoveredUnit() const;
    // Tells the player why an order was refused: a one-button box with the key's text.
    virtual void ShowOrderRefusal(const char* key);
    // Opens the order panel of the unit window (when shown) or of the multi-unit window for the
    // province.
    virtual void OpenOrderPanel(int province);
    // The confirmed order of a confirmation dialog (PlayerConfirm.cpp): kind 1 loads the first
    // selected unit's paratroopers into an air unit of its province; 0, 2 and 3 disband the
    // pending division, the last two first adding its convoy escorts or transports to the pools.
    void ApplyConfirmedUnitCommand(int kind);
    int m_orderPanelProvince = 0;
    // The order animations playing at their targets, drawn at their depth; each goes when played.
    std::unique_ptr<CSpriteList> m_orderAnimations;
    class CTimeMenu* m_timeMenu = nullptr;            // the open timed-attack menu (the interface's window)
    class CConfirmDialog* m_confirmDialog = nullptr;  // the open confirmation (the interface's window)
    // The two status-line texts the peace dialog and the bombardment window name their state with.
    void SetStatusTexts(std::string first, std::string second) {
        m_statusTexts = {std::move(first), std::move(second)};
    }
    const std::array<std::string, 2>& GetStatusTexts() const { return m_statusTexts; }
    CVQID m_lastAppointedMinister;  // the last minister the player appointed through the politics window

    CVQUnit* m_hoveredUnit = nullptr;  // not owned; read through GetHoveredUnit
    int m_hoveredProvince = 0;
    // Map views saved by the windows that switch the map to a mode of their own.
    struct SSavedMapView {
        int mode = 0;
        uint32_t flags = 0;
        int country = 0;
    };
    std::vector<SSavedMapView> m_savedMapViews;
    // The province under a map point; null takes the map tables' (a test world has none).
    int (*m_provinceAtMapPoint)(int x, int y) = nullptr;
    int ProvinceAtMap(int x, int y) const;

    // ---- The right-click map menu (PlayerMapMenu.cpp).
    // Builds and opens the menu for a screen point: the speed menu over the pause button, the
    // locate rows over the minimap, a unit's or a province's rows on the map.
    void ShowRightClickMenu(int x, int y);
    // Carries out a chosen row (command ids 0 to 34); a row whose unit or province is gone does
    // nothing.
    void ExecuteRightClickCommand(int command, int value);
    // Closes the open menu and gives the listed units back to the selection.
    void CloseMapMenu();
    int m_anchorProvince = 0;  // the province the open menu was made for
    CVQID m_anchorUnit;        // its unit, or the trade deal of the trade window's rows
    std::vector<struct SMenuRow> BuildUnitMenu();
    std::vector<struct SMenuRow> BuildProvinceMenu(bool own);
    void AppendSendProvinceRows(std::vector<struct SMenuRow>& rows);
    void SelectUnitsOfKind(int command);
    void CreateUnitBesideAnchor();
    bool SelectAwaitedReorganisation();
    void MergeAnchorStack();
    void SelectCarriedArmies();
    void ActOnTradeDeal(int command);
    void SendSupplyDump();
    void ReturnStockpile();

    // ---- Interface buttons, player drawing and roll-over texts (PlayerButtons.cpp,
    // PlayerDraw.cpp, PlayerRollOver.cpp, PlayerTexts.cpp).
    static constexpr size_t kRollOverSize = 28672;  // bytes of each roll-over text
    // The units button 48 selects: the selection, or the menu units while a map menu lists them.
    CVQSelectedUnitList* m_listedUnits = nullptr;
    uint8_t m_showAllPaths = 0;  // button 66
    // The buttons' commands: a map mode with the buttons laid out again and the fog recomputed;
    // every path arrow on or off; the listed units selected; the player's construction under the
    // mouse cancelled; a province selected on the map with a window.
    void ChangeMapMode(int mode);
    void ToggleAllPaths();
    void SelectListedUnits();
    void CancelHoveredConstruction();
    void ShowProvinceOnMap(int province, int window);
    // Rebuilds both roll-over texts for what lies under the mouse (every animation tick).
    void UpdateRollOverTexts();
    // The delayed roll-over text of status-bar field 0..9; empty for any other field.
    std::string GetStatusBarText(int field) const;
    // The notifier buttons of the status bar: unused research teams, military spending and the
    // policy slider; a button not shown now is parked off the screen.
    bool ShowsResearchNotifier() const;
    bool ShowsSliderNotifier() const;
    bool ShowsSpendingNotifier() const;
    // The roll-over sources in the order they are asked; each writes both texts.
    void BuildRollOverTexts(int x, int y);
    void BuildMapRollOver(int hit, int x, int y);
    // The range of the selected air unit or fleet to the province in the unit window; false when
    // it does not apply.
    bool BuildRangeText(const CProvince& hovered);
    void BuildLandRollOver(CProvince& province, int x, int y);
    void BuildSeaRollOver(const CProvince& province);
    void AppendAirBaseText(const CProvince& province);
    void AppendArrivalEstimates(int hovered);
    void AppendPendingBuildings(const CProvince& province);
    // The delayed text of the nuclear icon.
    std::string NuclearText() const;
    void LoadRollOverShield(int country);
    // Both texts held to their size.
    void SetRollOver(const std::string& immediate, const std::string& delayed);
    void AppendRollOver(const std::string& text);
    // The status bar's pictures and the notifier buttons, made with the player (PlayerDraw.cpp).
    static constexpr int kStatusIcons = 10;
    std::array<std::unique_ptr<CSprite>, kStatusIcons> m_statusIcons;
    std::unique_ptr<CSprite> m_nuclearIcon;
    std::array<std::unique_ptr<CVQBtn>, 3> m_notifierButtons;  // research teams, spending, slider
    std::unique_ptr<CSprite> m_rollOverShield;
    void LoadStatusPictures();
    // The notifier buttons get the event; a clicked one opens its window.
    void HandleNotifierInput(CVQEvent* event);
    // Registered in the display list once per layer (PlayerDrawing.h).
    std::unique_ptr<class CVQPlayerDrawing> m_drawing;
    std::string m_rollOverText;         // immediate
    std::string m_delayedRollOverText;  // shown once the mouse rests
    int m_rollOverShieldCountry = 0;
    int m_rollOverChangeTick = 0;  // raw tick of the last change of the roll-over
    // The save notices of the status line, each shown for one frame.
    uint8_t m_quickLoadNotice = 0;
    uint8_t m_quickSaveNotice = 0;

private:
    std::array<std::string, 2> m_statusTexts;
    void LoadResourceIcons();
    void LoadSpyDigits();
};

extern CVQPlayer* g_player;
// Marks the fog of war stale when the player sees what the country's units see (itself, or a
// country on its side of a war).
void InvalidateVisibilityFor(int countryId);
// The console's switch that lifts the fog of war; every game and every scenario starts with it off.
extern uint8_t g_cheatNoFog;

// Writes the game speed (held to 0..7) into the settings record, from which the clock takes it.
void SetGameSpeedSetting(int speed);
// Lays the interface buttons out for the player's active window.
void PlaceInterfaceButtons(CVQPlayer& player);
// Parks every interface button, then lays them out again.
void LayOutInterfaceButtons(CVQPlayer& player);
// A status-bar number: above 99,999 in thousands (half up) with the thousand sign.
std::string FormatStatusNumber(int n);
// Appends the strength lines of the player's units of the list (bounded at 8,192 characters).
void FormatUnitListStrengths(const class CVQUnitList& units, std::string& text);
// Months until the first autosave for the autosave option (0 off, 1 to 4: 1, 3, 5, 10 months).
int AutosaveStartCountdown(int option);
// The draws of the automatic answer to trade agreements: this machine's own stream, so that an
// answer decided on one machine never moves the game's shared sequence.
class CRandomGenerator& GetTradeAnswerRandom();
// The text key of a month's name; months count from 0.
const char* MonthNameKey(int month);
// The name of a country or a text kept to letters, digits, blanks, "-" and "_" ("country" when
// nothing is left), so that it can be part of a file name.
std::string SafeFileNamePart(const std::string& name);
// The hands-off autosave's path for the country, year, month text and day (0 to 29).
std::string HandsOffAutosaveName(const std::string& country, int year, const std::string& monthText, int day);
