// Page 3, the single-player set-up: the scenario and saved-game lists, the scenario panel of the
// picked file with its nation lines, the chosen nation's information, the options panel, and the
// start that marks the chosen nation as this machine's player and hands the file to the game.
#pragma once

#include "frontend/FrontEndPage.h"
#include "shell/Settings.h"

#include <array>
#include <memory>
#include <string>

class CFEListBox;
class CFrontEndEntry;
class CFrontendInfo;
class CFrontendOptions;
class CFrontendScenario;
class CNewListBox;
class CVQBtn;

// The nation a player-name line ("nation : player") names for the player, or 0. The line must
// hold a colon with a blank on either side; anything else names nobody.
int NationOfPlayerLine(const std::string& line, const std::string& playerName);
// The chosen nation's own songs become the scenario song list; without any the list is emptied.
void LoadNationSongList(int nation);

class CFrontEndSinglePlayer : public CFrontEndPageBase {
public:
    static constexpr int kSnapshotFirst = kSettingsAiAggressiveness;  // bytes 928..1059
    static constexpr int kSnapshotSize = kSettingsSize - kSettingsAiAggressiveness;

    CFrontEndSinglePlayer();
    ~CFrontEndSinglePlayer() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetNextPage() const override { return 14; }
    std::string GetGameFile() const override { return m_gameFile; }

    // Picks the game file of a row of either list, as a click on it does.
    void PickFile(CFrontEndEntry& row);

    CFEListBox& GetScenarioList() { return *m_scenarios; }
    CFEListBox& GetSavedGameList() { return *m_savedGames; }
    CFrontendScenario* GetScenarioPanel() const { return m_panel.get(); }
    CFrontendInfo* GetInfoPanel() const { return m_info.get(); }
    CFrontendOptions& GetOptionsPanel() { return *m_options; }
    CNewListBox& GetDescriptionBox() { return *m_description; }
    CVQBtn& GetOptionsButton() { return *m_optionsButton; }
    CVQBtn& GetStartButton() { return *m_startButton; }
    CVQBtn& GetAcceptButton() { return *m_acceptButton; }
    CVQBtn& GetBackButton() { return *m_backButton; }
    CVQBtn& GetCancelButton() { return *m_cancelButton; }
    bool IsOptionsShown() const { return m_optionsShown != 0; }

private:
    int HandleListEvent(CFEListBox& list, CVQEvent* event, bool& handled);
    int HandleOptionsEvent(CVQEvent* event);
    int HandlePanelEvent(CVQEvent* event);
    int HandleButtons(CVQEvent* event);
    void OpenOptions();
    void StartGame();
    void ChooseNationOfPlayer();
    void AddOptionChangeLines();
    void AddDescriptionLine(const std::string& text, uint32_t colour);
    void ReplaceInfoPanel();

    std::unique_ptr<CFEListBox> m_scenarios;
    std::unique_ptr<CFEListBox> m_savedGames;
    std::unique_ptr<CVQBtn> m_optionsButton;
    std::unique_ptr<CVQBtn> m_startButton;
    std::unique_ptr<CVQBtn> m_acceptButton;
    std::unique_ptr<CVQBtn> m_backButton;
    std::unique_ptr<CVQBtn> m_infoToggle;
    std::unique_ptr<CVQBtn> m_cancelButton;
    std::unique_ptr<CFrontendScenario> m_panel;
    int m_chosenShield = -1;
    uint8_t m_optionsShown = 0;
    std::unique_ptr<CFrontendInfo> m_info;
    std::unique_ptr<CFrontendOptions> m_options;
    std::unique_ptr<CNewListBox> m_description;
    std::array<uint8_t, kSnapshotSize> m_snapshot{};
    std::string m_gameFile;
};
