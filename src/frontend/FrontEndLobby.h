// The network game's lobbies: page 8 (CFrontEndHost), where the host chooses the game file and
// the options, arbitrates the players' nations and starts the game, and page 7 (CFrontEndClient),
// where a joining player follows the host: takes the announced game file (fetching it when it
// lacks it), adopts the options and asks for a nation. Both share the chat, the player list, the
// scenario and information panels and the options panel (CFrontEndLobby).
#pragma once

#include "events/EventRecords.h"
#include "frontend/FrontEndPage.h"
#include "frontend/FrontFile.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CEditBox;
class CFEListBox;
class CFrontEndEntry;
class CFrontendInfo;
class CFrontendOptions;
class CFrontendScenario;
class CNewListBox;
class CPlayerEntry;
class CVQBtn;

// An option of the settings record's option block that the lobbies announce when it changes.
struct SAnnouncedOption {
    const char* key;
    int offset;     // the settings record's word
    int valueBias;  // the word holds the value's index + this
    int valueCount;
    const char* values[6];
};
// In the order the lobbies announce them; the host announces the first nine.
extern const SAnnouncedOption kAnnouncedOptions[13];
constexpr int kHostAnnouncedOptions = 9;

// The 33 words of the settings record from the AI aggressiveness on, as event 6 carries them.
std::array<int32_t, CVQSetOptionsEventData::kWords> SettingsOptionWords();

// The host tells every machine the game's settings: the option words (6), then the rule options (326).
void SendGameOptions();

// A game file path that a host may announce: relative, without "..", drive or control
// characters, and inside "scenarios" (or the mod folder's).
bool IsAnnounceableGamePath(const std::string& path);

class CFrontEndLobby : public CFrontEndPageBase {
public:
    explicit CFrontEndLobby(int pageId, int chatLength);
    ~CFrontEndLobby() override;

    int GetNextPage() const override { return 14; }
    std::string GetGameFile() const override { return m_gameFile; }

    CFrontendScenario* GetScenarioPanel() const { return m_panel.get(); }
    CFrontendInfo* GetInfoPanel() const { return m_info.get(); }
    CFrontendOptions& GetOptionsPanel() { return *m_options; }
    CNewListBox& GetChatList() { return *m_chat; }
    CNewListBox& GetPlayerList() { return *m_players; }
    CEditBox& GetChatBox() { return *m_chatBox; }
    CVQBtn& GetOptionsButton() { return *m_optionsButton; }
    CVQBtn& GetStartButton() { return *m_startButton; }
    CVQBtn& GetBackButton() { return *m_backButton; }
    bool IsOptionsOpen() const { return m_optionsOpen != 0; }
    int GetChosenNation() const { return m_chosenNation; }

    // A line of the chat list in the colour, wrapped to the list's width and scrolled into view.
    void AddChatLine(const std::string& text, uint32_t colour);
    // One green line: the option's name and the text of its value.
    void AnnounceSetting(int value, const SAnnouncedOption& option);

protected:
    // The chat line of the event: white for this machine's, green for the system's, yellow else.
    int HandleChatLine(CVQEvent* event);
    // Typed text becomes a chat line to everyone; 3 when the box took the event.
    int HandleChatBox(CVQEvent* event);
    // Rebuilds the player list from the slots in use that have a name.
    void RebuildPlayerList();
    // The nation a player-name line names for this player is selected in the scenario panel.
    // Answers the nation's country, 0 when the line names none.
    int PreselectOwnNation(const std::string& line);
    void ReplaceInfoPanel();
    // The nation of the scenario panel's selection changes this machine's slot and is sent on.
    void SetOwnCountry(int country);
    // The player-name lines of the scenario's nations go to the chat, each preselecting.
    void ShowNationLines();
    // The scenario panel's nation choice (the information panel when the panel takes nothing).
    int HandleNationChoice(CVQEvent* event);
    virtual void OnNationChosen() {}
    void OpenOptions();
    // The shared frame; the fixed-setup hint only where the nations can be changed (the host).
    void DrawLobby(const char* noFileKey, bool changeHint);
    int OwnSlotCountry() const;

    std::unique_ptr<CEditBox> m_chatBox;
    std::unique_ptr<CNewListBox> m_chat;
    std::unique_ptr<CVQBtn> m_optionsButton;
    std::unique_ptr<CVQBtn> m_startButton;
    std::unique_ptr<CVQBtn> m_acceptButton;
    std::unique_ptr<CVQBtn> m_backButton;
    std::unique_ptr<CVQBtn> m_infoBackButton;
    std::unique_ptr<CVQBtn> m_optionsBackButton;
    std::unique_ptr<CVQBtn> m_cancelButton;
    std::string m_gameFile;
    std::unique_ptr<CFrontendScenario> m_panel;
    int m_chosenNation = -1;
    uint8_t m_optionsOpen = 0;
    std::unique_ptr<CFrontendInfo> m_info;
    std::unique_ptr<CFrontendOptions> m_options;
    std::unique_ptr<CNewListBox> m_players;
};

class CFrontEndHost : public CFrontEndLobby {
public:
    CFrontEndHost();
    ~CFrontEndHost() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    // Chooses the game file of a row of the list, as a release over it does.
    void ChooseGameFile(CFrontEndEntry& row);
    CFEListBox& GetGameList() { return *m_games; }
    CVQBtn& GetBanButton() { return *m_banButton; }
    CPlayerEntry* GetSelectedPlayer() const { return m_selectedPlayer; }
    CFrontFileHost* GetTransfer(int player) const;

private:
    int HandleTransfers(CVQEvent* event);
    int HandleLobbyEvent(CVQEvent* event);
    int HandleButtons(CVQEvent* event);
    int HandlePlayerList(CVQEvent* event);
    int HandleBanButton(CVQEvent* event);
    int HandleGameList(CVQEvent* event);
    int HandleOptionsPanel(CVQEvent* event);
    // A chosen nation may let the game start.
    void OnNationChosen() override;
    // A game file is chosen, another player is in the lobby, every player has a nation, no removed
    // player is still there and the options panel is closed.
    bool MayStart() const;
    void UpdateStartButton();
    // A client's request for a country, answered to everyone.
    void ArbitrateCountry(const CVQSetCountryEventData& request);
    void AnnounceGameFile() const;
    // The game file, every nation change made since it was chosen, and the options.
    void AnnounceAll() const;
    void SendOptions() const;
    // False, starting nothing, while the game may not start.
    bool StartGame();
    void Leave();
    void Kick(int slot);
    // Closes the connection of a removed player who is still there after the grace time.
    void CloseKickedConnections();

    std::array<std::unique_ptr<CFrontFileHost>, 32> m_transfers;
    std::unique_ptr<CFEListBox> m_games;
    CFrontEndEntry* m_selectedEntry = nullptr;
    CPlayerEntry* m_selectedPlayer = nullptr;
    std::unique_ptr<CVQBtn> m_banButton;
    std::array<int32_t, CVQSetOptionsEventData::kWords> m_snapshot{};
    std::vector<std::pair<int, int>> m_nationChanges;  // (nation, the nation it replaced), in order
    std::vector<uint64_t> m_announcedPlayers;  // the named players' connections last told the file
    static constexpr int64_t kKickGraceMs = 3000;
    std::vector<std::pair<uint64_t, int64_t>> m_kicked;  // (GUID, steady ms of the removal)
};

class CFrontEndClient : public CFrontEndLobby {
public:
    CFrontEndClient();
    ~CFrontEndClient() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    CFrontFileClient& GetFileReceiver() { return m_receiver; }

private:
    int HandleLobbyEvent(CVQEvent* event);
    int HandleButtons(CVQEvent* event);
    void TakeGameFile(const CVQSetScenarioEventData& record);
    void AskForGameFile();
    void StartGame();
    void TakeOptions(const CVQSetOptionsEventData& record);
    void TakeCountry(const CVQSetCountryEventData& record);
    int TakeKick(int player);

    CFrontFileClient m_receiver;
    int m_shownSlotCount = 0;
};

// Starts a network game's transport on this port (the game's own unless tests give theirs).
extern uint16_t g_lobbyPort;
