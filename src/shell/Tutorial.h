// CVQTutorial: the local human's country when the scenario is a tutorial. It reads the lesson
// script ("db\tutorial.csv" or the scenario's tutorialfile), runs its parts one after another
// from the clock's tick events, and adds the lesson's screen devices (dark overlay with boxes and
// a text band, Enter button, hot spots that alone take clicks, arrows, tutorial windows) and an
// input filter on top of the plain player. Read by the fronts and garrisons (passive AI), the
// interface buttons (locked buttons, last pressed) and the saved games (started parts).
#pragma once

#include "core/Geometry.h"
#include "shell/Player.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CImage;
class CPlayerInfoArrow;
class CSprite;
class CVQBtn;
class CWindow;

// The script's commands, numbered as the lesson files know them (10 is unused).
enum ETutorialCommand : int {
    kTutShowMessage = 0,
    kTutCheckNumArmies = 1,
    kTutCheckNumNavies = 2,
    kTutAlwaysSuccess = 3,
    kTutAddArrows = 4,
    kTutAddArrowsPos = 5,
    kTutAddArrowsPid = 6,
    kTutRemoveArrows = 7,
    kTutSetProvinceIW = 8,
    kTutCheckMilAlliance = 9,
    kTutCheckForCities = 11,
    kTutCheckForArmies = 12,
    kTutDeclareWar = 13,
    kTutCheckIfAnyLoadedUnits = 14,
    kTutEnableCavalry = 15,
    kTutDisableButtons = 16,
    kTutEnableButtons = 17,
    kTutIsButtonPress = 18,
    kTutWaitForScroll = 19,
    kTutEndTutorial = 20,
    kTutBuildArmy = 21,
    kTutStopTime = 22,
    kTutStartTime = 23,
    kTutArmySelected = 24,
    kTutFleetSelected = 25,
    kTutAirSelected = 26,
    kTutArmyIn = 27,
    kTutFleetIn = 28,
    kTutAirIn = 29,
    kTutGameSpeed = 30,
    kTutSelectArmy = 31,
    kTutDisableSelections = 32,
    kTutNoEnemyIn = 33,
    kTutWeControl = 34,
    kTutIsProvinceSelected = 35,
    kTutLockScroll = 36,
    kTutOfferRoyalMarriage = 37,
    kTutCenterMap = 38,
    kTutAddMessage = 39,
    kTutRemoveMessage = 40,
    kTutOfferAlliance = 41,
    kTutIsIW = 42,
    kTutCheckWar = 43,
    kTutTerritorialClaim = 44,
    kTutFinishBuild = 45,
    kTutShowMessageAtProv = 46,
    kTutDarkScreen = 47,
    kTutScreenBox = 48,
    kTutClearScreen = 49,
    kTutAddBoxText = 50,
    kTutWaitForEnter = 51,
    kTutAddHotSpot = 52,
    kTutClearHotSpots = 53,
    kTutWaitForHotSpotClick = 54,
    kTutPassiveAI = 55,
    kTutUnknown = -1,
};

struct STutorialCommandName {
    int command;
    const char* name;
};
// The 55 commands with the names of the script's first cell.
extern const STutorialCommandName kTutorialCommands[55];
// The command of a name, any letter case; kTutUnknown for none.
int TutorialCommandFromName(const char* name);
// The interface button id of a name, any letter case; -1 for none.
int TutorialButtonFromName(const char* name);

// One script row.
struct SPart {
    int command = kTutUnknown;
    std::vector<int> arguments;  // provinces, countries, button ids or x, y pairs, by command
    bool flag = false;           // cell 2 above 0
    int value = 0;               // cell 3 (ShowMessage -1; AddMessage and ShowMessageAtProv cell 5)
    std::string nameKey;         // the key cell and "_NAME"
    std::string descKey;         // the key cell and "_DESC"
    int spare = 0;               // cell 4, kept and unused
    CPoint first;                // ShowMessage's box position; the first corner of a box or spot
    CPoint second;               // the second corner
};

// Reads the script rows of a ";"-separated file, one row per line after the header line. A
// row too short for its command ends at its own line, and a row whose command cannot work (no
// province, no value of an arrow row) is reported as a parse error and read as AlwaysSuccess.
// The screen size turns AddHotSpot's negative corners into distances from the right and bottom.
std::deque<std::unique_ptr<SPart>> ReadTutorialScript(const char* path, int screenWidth, int screenHeight);

class CVQTutorial : public CVQPlayer {
public:
    explicit CVQTutorial(int countryId);
    ~CVQTutorial() override;

    // Reads the script; an empty name means "db\tutorial.csv". A name that would leave the data
    // folder is refused (logged) and leaves the script empty.
    void LoadParts(const std::string& file);
    // The saved game's started-parts count: restored, and the first count - 1 parts dropped with
    // their screen and input effects run again; the part then taken again is the saved current
    // one and leaves the count as it is.
    void RestoreStartedParts(int count);
    int GetStartedParts() const { return m_startedParts; }

    // While set, the computer players' fronts and garrisons stand still.
    bool IsAIPassive() const { return m_passiveAI != 0; }
    void SetAIPassive(bool passive) { m_passiveAI = passive ? 1 : 0; }

    // ---- The runner
    // One step: takes the next part when none is current and runs the current one.
    void RunStep();
    // The event operation: the input preview first, the plain player when it answers 0.
    int HandleEvent(CVQEvent* event) override;
    // Ticks drive the runner; the Enter button, the hot spots and Esc filter input.
    int PreviewInput(CVQEvent* event) override;
    // The devices drawn per layer around the player's own drawing; arrows made in layer 2.
    int Draw(int layer) override;
    bool IsInHotSpot(int x, int y) const;

    // ---- Screen commands
    void DarkenScreen();
    void DrawScreenBox(const SPart& part);
    void ClearOverlay();

    // The parts not started yet, in file order.
    std::deque<std::unique_ptr<SPart>>& GetScript() { return m_script; }
    SPart* GetCurrentPart() const { return m_current.get(); }
    const std::vector<CRect>& GetHotSpots() const { return m_hotSpots; }
    const std::vector<std::unique_ptr<CPlayerInfoArrow>>& GetArrows() const { return m_arrows; }
    const std::vector<CWindow*>& GetTutorialWindows() const { return m_windows; }
    void ForgetTutorialWindow(const CWindow* window);
    CSprite* GetOverlay() const { return m_overlay.get(); }
    CVQBtn* GetEnterButton() const { return m_enterButton.get(); }
    bool IsDark() const { return m_dark != 0; }
    bool IsWaitingForEnter() const { return m_waitingForEnter != 0; }
    // The box a ShowMessage waits for while it is open; null otherwise.
    CWindow* GetMessageBox() const;
    const std::string& GetTitleText() const { return m_title; }
    const std::string& GetBodyText() const { return m_body; }
    // The top of the text band: the y of a picture that is never moved, so the band sits at the
    // top of the screen.
    static constexpr int kTextBandTop = 0;

private:
    // The part completes: it is deleted and the next step takes the next one.
    void Complete() { m_current.reset(); }
    // The commands by family; each completes the part or leaves it waiting.
    void RunMessage(SPart& part);
    bool TestCondition(const SPart& part) const;
    void RunAction(SPart& part);
    void RunScreenCommand(SPart& part);
    // Layer 2: the arrows of an arrow part are made and the part completes.
    void MakeArrows();
    // The screen commands that complete at once; false for a part of another kind.
    bool ApplyScreenPart(const SPart& part);
    // DisableButtons and EnableButtons.
    void LockButtons(const std::vector<int>& ids, bool lock);
    // The arrows of an arrow part; false for a part of another kind.
    bool AddArrowsOf(const SPart& part);
    // A part dropped by a load: its effect on this machine's screen and input comes back, while
    // what it did to the game is in the saved game already.
    void ReplayLocalEffect(const SPart& part);
    void PinMessageBox();
    bool IsWindowOpen(const CWindow* window) const;
    void ReplaceOverlay(bool darken);
    void CloseTutorialWindows();
    void OpenTutorialWindow(const char* title, const char* body);

    std::deque<std::unique_ptr<SPart>> m_script;
    std::vector<CRect> m_hotSpots;
    int m_startedParts = 0;
    bool m_retakingSavedPart = false;  // the next part taken is the one current in the saved game
    // The serial of the box a ShowMessage waits for (0: none): the box may be deleted and
    // another window made at its address, so the pointer alone would not tell.
    uint64_t m_messageBoxSerial = 0;
    std::unique_ptr<SPart> m_current;
    std::vector<CWindow*> m_windows;  // the interface's window list owns them
    std::vector<std::unique_ptr<CPlayerInfoArrow>> m_arrows;
    std::unique_ptr<CSprite> m_overlay;
    uint8_t m_dark = 0;
    std::string m_title;
    std::string m_body;
    std::unique_ptr<CVQBtn> m_enterButton;
    uint8_t m_waitingForEnter = 0;
    uint8_t m_passiveAI = 0;
};

// Opened by AddMessage: a box of the player's country with a title and a text.
class CTutorialWindow;
