/*
 * Runs the multiplayer lobby, where players gather, chat, pick nations and wait for the game to
 * start. Host and client share a base page for the chat, player list, nation panel and drawing.
 * The host chooses a game file, announces its path, size and checksum with the options, feeds the
 * file to machines that ask, and decides nation requests. The client checks its own copy against
 * the announcement, asks for the file on a mismatch and follows the host's answers. The slots of
 * g_peer and the settings hold the shared state; HandleEvent offers an event to the page's parts
 * in a fixed order.
 */
#include "frontend/FrontEndLobby.h"

#include "core/Diagnostics.h"
#include "core/Identity.h"
#include "core/ModFolder.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/sound/Song.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/NiceMsgBox.h"
#include "events/EventCatalogue.h"
#include "events/CommandEvents.h"
#include "events/EventClasses.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndRows.h"
#include "frontend/FrontEndSinglePlayer.h"
#include "frontend/FrontendOptions.h"
#include "frontend/FrontendScenario.h"
#include "persistence/ScenarioInformation.h"
#include "platform/DataPath.h"
#include "platform/NetTransport.h"
#include "rules/Global.h"
#include "shell/Settings.h"

#include <algorithm>
#include <chrono>
#include <ctime>

uint16_t g_lobbyPort = kGamePort;

namespace {

constexpr const char* kLobbyBackground = "GFX\\interface\\frontend\\bg_frontend.bmp";
constexpr const char* kScenarioFolder = "scenarios";
constexpr int kAnnouncementWidth = 346;
constexpr int kChatWidth = 680;
constexpr int kChatHeight = 160;
constexpr int kChatBoxWidth = 540;
constexpr int kPlayerListWidth = 130;
constexpr int kProgressLineY = 70;  // the transfer progress, from the centre
constexpr int kBanBoxButton = 666;
// A byte offset into the settings record, not an index. An option's word in the announced options
// is (its offset - this) / 4, so an option 8 bytes further on is word 2.
constexpr int kFirstOptionWord = kSettingsAiAggressiveness;


uint32_t Green() { return CVideo::MapColour(0, 255, 0); }
uint32_t White() { return CVideo::MapColour(255, 255, 255); }

void SendOnly(std::unique_ptr<CVQEvent> event) { CVQEvent::SendNow(std::move(event)); }

// The 1 marks the record as the host's answer. Requests and answers share one event type: the host
// ignores records that carry the flag, and a client's TakeCountry ignores those without it.
void SendCountryAnswer(int player, int country) {
    SendOnly(std::make_unique<CVQSetCountryEvent>(player, country, 1));
}

// Clamped so that a loop up to this count stays inside the kMaxPlayers slots whatever count the
// peer holds. Without a peer it is 0, which is why loops over it may use g_peer without a check of
// their own.
int SlotsInUse() { return g_peer ? std::clamp(g_peer->m_playerCount, 0, kMaxPlayers) : 0; }

// The connections of the players who said hello, in slot order: a machine is told the game file
// once its lobby can take it.
std::vector<uint64_t> NamedSlots() {
    std::vector<uint64_t> named;
    for (int i = 0; i < SlotsInUse(); ++i)
        if (g_peer->m_slots[i].hasName) named.push_back(g_peer->m_slots[i].guid);
    return named;
}

// Always a valid index into the slots, but without a peer it is just 0, so callers must check
// g_peer before they read the slot.
int OwnSlotIndex() { return g_peer ? std::clamp(g_peer->m_ownSlot, 0, kMaxPlayers - 1) : 0; }

// The first events after a page is shown are swallowed so that a click meant for the page before
// does not act here; what the other machines sent is never swallowed, or a player's record or
// the game file's announcement arriving in those frames would be lost.
bool IsSwallowed(CFrontEndPageBase& page, CVQEvent* event) {
    const int type = event->GetType();
    // The nation change event is taken out of the input range by name, since it comes from the
    // network and must get through like the other machines' events.
    const bool input = type >= _CVQEVT_MOUSEWHEEL_ && type <= _CVQEVT_KEYUP_ && type != _CVQEVT_FRONTEND_COUNTRY_CHANGE_;
    const bool local = input || type == _CVQEVT_TIMER_TICK_LOOP_;
    // The base class is named in the call because a plain HandleEvent would dispatch to the
    // derived page, which calls this function again. Events that are not local never reach the
    // base handler from here.
    return local && page.CFrontEndPageBase::HandleEvent(event) != kEventNotHandled;
}

int64_t SteadyMilliseconds() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so the grace period of a removed
    // player keeps its length.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void NetNote(const std::string& line) {
    CNetlogLock lock;
    // The line goes in as an argument and not as the format, because it can hold player names or
    // paths from other machines, in which a percent sign would be read as a placeholder.
    LogNet("%s\n", line.c_str());
}

// The human flags of the slots' countries: 1 for this machine's, 2 for another player's.
void SetHumanFlagsFromSlots() {
    // The flags are rebuilt from nothing, so a nation dropped since the last call does not keep
    // its old flag.
    ClearHumanPlayerFlags();
    if (!g_peer) return;
    for (int i = 0; i < SlotsInUse(); ++i) {
        const int country = g_peer->m_slots[i].country;
        // A slot without a nation names no country.
        if (country <= 0 || country >= kCountryCount) continue;
        // When players share a country this machine's 1 wins in either order: its own slot
        // overwrites a 2, and another player's slot leaves a 1 alone.
        if (i == g_peer->m_ownSlot)
            g_humanPlayerFlags[country] = 1;
        else if (g_humanPlayerFlags[country] != 1)
            g_humanPlayerFlags[country] = 2;
    }
}

void LeaveNetwork() {
    if (!g_peer) return;
    g_peer->LeaveNetworkGame();
    g_peer->m_playerListChanged = 0;
}

// What a lobby chat line says after the "<name> : " its sender put before it.
std::string ChatMessageOf(const std::string& text, const std::string& slotName) {
    // For slot name Ann, "<Ann> : hi" loses its first 8 characters and gives "hi". "<Bob> : hi"
    // from the same slot misses this prefix, but "> : " is found at 4 and the text from 8 on is
    // again "hi". The exact name is tried first because a name may itself contain "> : ". Text
    // without such a prefix comes back whole.
    const std::string own = "<" + slotName + "> : ";
    if (text.starts_with(own)) return text.substr(own.size());
    const size_t end = text.starts_with("<") ? text.find("> : ") : std::string::npos;
    return end == std::string::npos ? text : text.substr(end + 4);
}

bool IsControlFree(const std::string& text) {
    // The cast matters where char is signed: an accented letter above 127 would be negative there,
    // count as less than 32 and be refused as a control character.
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

bool StartsWithFolder(const std::string& path, const std::string& folder) {
    // Something must follow the separator. With folder "scenarios" (9 characters), "scenarios\\a"
    // has 11 and passes, "scenarios\\" has 10 and fails, and "scenarios2\\a" fails because a digit
    // stands where the separator should be. The length test also keeps the index below in range.
    return path.size() > folder.size() + 1 && EqualNoCase(path.substr(0, folder.size()).c_str(), folder.c_str()) &&
           (path[folder.size()] == '\\' || path[folder.size()] == '/');
}

}  // namespace

// A value's text is values[value - valueBias]: game speed has bias 2, so a stored 3 shows entry 1,
// FEOPT_GAMESPEED3. The legal values run from valueBias to valueBias + valueCount - 1, and
// TakeOptions clamps to them, so valueCount must match the number of texts. The order counts too:
// the host announces its changes for the first kHostAnnouncedOptions rows only, while a client
// goes through the whole table.
const SAnnouncedOption kAnnouncedOptions[13] = {
    {"FEOPT_AIAGGRE", kSettingsAiAggressiveness, 0, 5,
     {"FEOPT_AI_LEVEL1", "FEOPT_AI_LEVEL2", "FEOPT_AI_LEVEL3", "FEOPT_AI_LEVEL4", "FEOPT_AI_LEVEL5"}},
    {"FEOPT_DIFFICULTY", kSettingsDifficulty, 0, 5, {"FE_DIFFI5", "FE_DIFFI4", "FE_DIFFI3", "FE_DIFFI2", "FE_DIFFI1"}},
    {"FEOPT_GAMESPEED", kSettingsGameSpeed, 2, 6,
     {"FEOPT_GAMESPEED2", "FEOPT_GAMESPEED3", "FEOPT_GAMESPEED4", "FEOPT_GAMESPEED5", "FEOPT_GAMESPEED6",
      "FEOPT_GAMESPEED7"}},
    {"FEOPT_MULTI", kSettingsShareCountry, 0, 2, {"FEOPT_OFF", "FEOPT_ON"}},
    {"FEOPT_COUNTERS", kSettingsCounters, 0, 2, {"FEOPT_OFF", "FEOPT_ON"}},
    {"FEOPT_MSGBOXBTNDELAY", kSettingsMessageBoxDelay, 0, 3, {"FEOPT_EVENS_NO", "FEOPT_DELAY_1", "FEOPT_DELAY_2"}},
    {"FEOPT_NOTIFIERDUR", kSettingsNotifierDuration, 0, 5,
     {"FEOPT_DURATION_3", "FEOPT_DURATION_7", "FEOPT_DURATION_14", "FEOPT_DURATION_30", "FEOPT_DURATION_INFINITE"}},
    {"FEOPT_HISTORICALDEATHS", kSettingsHistoricalDeaths, 0, 2, {"FEOPT_OFF", "FEOPT_ON"}},
    {"FEOPT_HISTORICALEVENTS", kSettingsHistoricalEvents, 0, 2, {"FEOPT_OFF", "FEOPT_ON"}},
    // Announced by the clients only.
    {"FEOPT_DEMWAR", kSettingsDemocracyWar, 0, 2, {"FEOPT_OFF", "FEOPT_ON"}},
    {"FEOPT_ENDDATE", kSettingsEndDate, 0, 6,
     {"FEOPT_1940", "FEOPT_1946", "FEOPT_1952", "FEOPT_1958", "FEOPT_1964", "FEOPT_SCENARIO"}},
    {"FEOPT_ICTAKEOVER", kSettingsIcTakeover, 0, 2, {"FEOPT_OFF", "FEOPT_ON"}},
    {"FEOPT_TECHTEAMTAKEOVER", kSettingsTeamTakeover, 0, 2, {"FEOPT_OFF", "FEOPT_ON"}},
};

// Reads consecutive 4-byte settings words starting at kFirstOptionWord, so word i comes from that
// offset + 4 * i. SendGameOptions sends this array, and the host compares two of them to find what
// the options panel changed. Without settings all words are 0.
std::array<int32_t, CVQSetOptionsEventData::kWords> SettingsOptionWords() {
    std::array<int32_t, CVQSetOptionsEventData::kWords> words{};
    if (!g_settings) return words;
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = g_settings->GetRecordInt(kFirstOptionWord + 4 * static_cast<int>(i));
    return words;
}

// Decides whether a client will act on a game file path announced over the network. The path must
// lie below the scenarios folder, either directly or inside the active mod folder, and a colon is
// refused because it could name a drive. TakeGameFile calls this before it opens or remembers
// anything under the path.
bool IsAnnounceableGamePath(const std::string& path) {
    if (path.empty() || !IsControlFree(path) || !IsSafeDataPath(path)) return false;
    if (path.find(':') != std::string::npos) return false;
    if (StartsWithFolder(path, kScenarioFolder)) return true;
    return !g_modFolder.empty() && StartsWithFolder(path, g_modFolder + "\\" + kScenarioFolder);
}

// ---- Shared by both lobbies --------------------------------------------------------------------------

CFrontEndLobby::CFrontEndLobby(int pageId, int chatLength) : CFrontEndPageBase(pageId, kLobbyBackground) {
    // The whole layout is given as offsets from the screen centre, so it keeps its shape at other
    // resolutions.
    const int cx = FrontEndCentreX();
    const int cy = FrontEndCentreY();
    m_chatBox = std::make_unique<CEditBox>(cx - 222, cy + 264, kChatBoxWidth, chatLength, &g_font14, g_backBuffer,
                                           nullptr);
    m_chatBox->SetTextColour(White());
    m_chat = std::make_unique<CNewListBox>(kChatWidth, kChatHeight, 0);
    m_chat->SetFont(&g_font14);
    m_chat->SetPosition(cx - 222, cy + 89);
    m_optionsButton = MakeFrontEndButton("FEBTN_OPTIONS", cx + 32, cy + 320);
    m_optionsButton->SetAutoRelease(false);
    m_backButton = MakeFrontEndButton("FEBTN_BACK", cx + 192, cy + 320);
    m_startButton = MakeFrontEndButton("FEBTN_START", cx + 352, cy + 320);
    // The panels place these when they show them.
    m_acceptButton = MakeFrontEndButton("FEBTN_ACCEPT", -100, -100);
    m_infoBackButton = MakeFrontEndButton("FEBTN_BACK", -100, -100);
    m_optionsBackButton = MakeFrontEndButton("FEBTN_BACK", -100, -100);
    m_cancelButton = MakeFrontEndButton("FEBTN_CANCEL", -100, -100);
    // The panel is handed raw pointers to two buttons this page owns, so both must exist before it
    // is made.
    m_options = std::make_unique<CFrontendOptions>(m_optionsBackButton.get(), m_acceptButton.get());
    m_players = std::make_unique<CNewListBox>(kPlayerListWidth, 16 * g_font14.GetCellHeight() + 1, 0);
    m_players->SetPosition(cx - 472, cy + 120);
    // The widgets under the pointer take their hover state at once.
    g_scheduler.Push(std::make_unique<CVQInputEvent>(_CVQEVT_MOUSEMOVE_, 0, 0, g_mousePos.x, g_mousePos.y), true);
}

CFrontEndLobby::~CFrontEndLobby() = default;

void CFrontEndLobby::AddChatLine(const std::string& text, uint32_t colour) {
    m_chat->SetWrappedText(text.c_str(), colour);
    m_chat->ScrollToEnd();
}

void CFrontEndLobby::AnnounceSetting(int value, const SAnnouncedOption& option) {
    // The two texts joined make one format string with a place for the option's name and one for
    // its value, so translations of both halves have to keep those places in this order.
    const std::string format = std::string(g_text.Lookup("FECLI_HOSTSET1")) + g_text.Lookup("FECLI_HOSTSET2");
    // The clamp keeps the text lookup inside the table even when the settings hold a value outside
    // the option's range.
    const int index = std::clamp(value - option.valueBias, 0, option.valueCount - 1);
    m_chat->AddTail(new CNewListBoxString(
        &g_font14, FormatText(format.c_str(), g_text.Lookup(option.key), g_text.Lookup(option.values[index])).c_str(),
        kAnnouncementWidth, Green(), false, false));
    m_chat->ScrollToEnd();
}

int CFrontEndLobby::HandleChatLine(CVQEvent* event) {
    CVQChatEventData record;
    // A record that cannot be decoded is still consumed, so no other part of the page tries to
    // read it.
    if (!DecodeRecord(event->GetData(), record)) return kEventConsumed;
    const int own = g_peer ? g_peer->m_ownPlayerNumber : 0;
    const uint32_t colour = record.sender == own  ? White()
                            : record.sender == -1 ? Green()
                                                  : CVideo::MapColour(255, 255, 0);
    // Lines with sender -1 belong to no slot and are shown as they came, in green, without a name
    // put before them.
    if (record.sender == -1) {
        AddChatLine(record.text, colour);
        return kEventConsumed;
    }
    // A player's line shows under the name of the player's slot, whatever name its text gives.
    const SPlayerSlot* sender = nullptr;
    for (int i = 0; i < SlotsInUse(); ++i)
        if (g_peer->m_slots[i].hasName && g_peer->m_slots[i].playerNumber == record.sender) sender = &g_peer->m_slots[i];
    if (!sender) {
        NetNote(FormatText("Ignored a chat line of player %d, who has no slot", record.sender));
        return kEventConsumed;
    }
    // The text is cleaned with PlainPeerText first and then stripped of the name its sender wrote.
    // The name shown comes from the slot, so a player cannot speak under another's name by typing
    // it.
    AddChatLine(FormatText("<%s> : %s", sender->name, ChatMessageOf(PlainPeerText(record.text), sender->name)), colour);
    return kEventConsumed;
}

int CFrontEndLobby::HandleChatBox(CVQEvent* event) {
    if (m_chatBox->HandleEvent(event) == kEventNotHandled) return kEventNotHandled;
    // The box takes ordinary typing too, so a line is sent only once it reports an entry. Text and
    // entered flag are both cleared afterwards; a flag left set would send again on the next event
    // the box handles.
    if (m_chatBox->IsEntered()) {
        CVQChatEventData line;
        line.header = {APPMSG_CHATSTRING, {}, g_everyoneID};
        line.sender = g_network ? g_network->GetLocalPlayerNumber() : 0;
        const std::string player = g_settings ? g_settings->GetPlayerName() : std::string();
        line.text = FormatText("<%s> : %s", player, m_chatBox->GetText());
        CVQEvent::PostBroadcast(std::make_unique<CVQChatEvent>(line));
        m_chatBox->Clear();
        m_chatBox->ClearEntered();
    }
    return kEventConsumed;
}

void CFrontEndLobby::RebuildPlayerList() {
    m_players->RemoveAll();
    if (!g_peer) return;
    for (int i = 0; i < SlotsInUse(); ++i) {
        const SPlayerSlot& slot = g_peer->m_slots[i];
        // The row's tag is the slot index, which the ban button later uses to name the player. A
        // slot that has not said hello gets no row, so a row's position in the list can differ
        // from its slot.
        if (slot.hasName) m_players->AddTail(new CPlayerEntry(&g_font14, slot.name.c_str(), i));
    }
    m_players->ScrollToFraction(0.0f);
}

int CFrontEndLobby::OwnSlotCountry() const { return g_peer ? g_peer->m_slots[OwnSlotIndex()].country : -1; }

// Does nothing if the slot already holds the country, which keeps repeated clicks from sending the
// same choice again. On a client the slot changes at once, before the host has answered;
// TakeCountry later overwrites it with what the host decided.
void CFrontEndLobby::SetOwnCountry(int country) {
    if (!g_peer || OwnSlotCountry() == country) return;
    g_peer->m_slots[OwnSlotIndex()].country = country;
    g_peer->SendCountryChoice();
}

void CFrontEndLobby::ReplaceInfoPanel() {
    // The old panel goes first, so when no nation is selected the page is left without one instead
    // of showing the previous nation.
    m_info.reset();
    if (!m_panel || !g_scenarioInformation || m_panel->GetSelectedNation() < 0) return;
    m_info = std::make_unique<CFrontendInfo>(*g_scenarioInformation, m_panel->GetSelectedNation(),
                                             m_infoBackButton.get());
}

// Selects the nation if the line names this machine's player and the panel has a shield for it.
// Returns that nation, or 0 if nothing was selected, which ShowNationLines takes as a sign to
// leave the slot alone.
int CFrontEndLobby::PreselectOwnNation(const std::string& line) {
    if (!m_panel) return 0;
    const int nation = NationOfPlayerLine(line, g_settings ? g_settings->GetPlayerName() : std::string());
    if (nation == 0 || !m_panel->HasShieldFor(nation)) return 0;
    m_panel->SelectNation(nation);
    // Noting the selection here makes HandleNationChoice see no change on its next pass, so the
    // preselection is not handled again as a click.
    m_chosenNation = m_panel->GetSelected();
    ReplaceInfoPanel();
    return nation;
}

void CFrontEndLobby::ShowNationLines() {
    const CVQScenarioInformation* header = g_scenarioInformation;
    if (!header || !m_panel) return;
    for (int i = 0; i < m_panel->GetShieldCount(); ++i) {
        // Shield i stands for the i-th entry of playerNations, so the two must be counted alike.
        // Entries without a player name have no line to show.
        const CVQSelectableNation* entry = header->GetNation(header->playerNations[static_cast<size_t>(i)]);
        if (!entry || entry->playername.empty()) continue;
        const int nation = PreselectOwnNation(entry->playername);
        // A client takes the nation its name is written against; the host only shows it.
        if (nation != 0 && IsNetworkClient()) SetOwnCountry(nation);
        m_chat->AddTail(new CNewListBoxString(&g_font14, entry->playername.c_str(), kAnnouncementWidth, Green(), false,
                                              false));
        m_chat->ScrollToEnd();
    }
}

int CFrontEndLobby::HandleNationChoice(CVQEvent* event) {
    if (!m_panel) return kEventNotHandled;
    // The nation panel gets the event before the info panel, and it is asked even while the
    // options are open; the info panel is then hidden and gets nothing.
    const int answer = m_panel->HandleEvent(event);
    if (answer == kEventNotHandled) {
        if (!m_optionsOpen && m_info) return m_info->HandleEvent(event);
        return kEventNotHandled;
    }
    const int selected = m_panel->GetSelected();
    // Dropping the nation resets all three places that hold it: the noted choice, the info panel
    // and the slot. Left in the slot, it would still count as chosen when the host checks whether
    // the game may start.
    if (selected < 0) {
        m_chosenNation = -1;
        m_info.reset();
        SetOwnCountry(-1);
    } else if (selected != m_chosenNation) {
        m_chosenNation = selected;
        ReplaceInfoPanel();
        // The host takes its own choice; a client's is a request that the host's answer decides.
        SetOwnCountry(m_panel->GetSelectedNation());
        OnNationChosen();
    }
    return answer;
}

void CFrontEndLobby::OpenOptions() {
    m_optionsOpen = 1;
    m_optionsButton->SetState(1);
    m_optionsButton->ShowPressed();
    // The rows are built anew at each opening, because a chosen file's option file or the host's
    // announcement may have changed the settings since the last time.
    m_options->BuildRows();
}

// Draws what both lobbies share. noFileKey names the text shown while no game file is loaded, and
// changeHint adds the hint about changing countries, which only the host's page asks for. The
// middle of the page shows one thing at a time: the options, the info panel of the chosen nation,
// or a line saying what is still to be chosen.
void CFrontEndLobby::DrawLobby(const char* noFileKey, bool changeHint) {
    CFrontEndPageBase::Draw(0);
    if (!g_backBuffer) return;
    const int cx = FrontEndCentreX();
    const int cy = FrontEndCentreY();
    CVQBtn* const buttons[] = {m_optionsButton.get(), m_startButton.get(), m_backButton.get()};
    for (CVQBtn* button : buttons)
        DrawFrontEndShadow(g_frontEndSprites.smallButtonShadow, button->GetPosition().x - 8, button->GetPosition().y);
    g_font20Bold.DrawCentredShadowed(g_text.Lookup("FESTR_SCENARIOS"), cx - 380, cy - 344, g_backBuffer, White(),
                                     nullptr);
    const std::string players = FormatText("%d %s", SlotsInUse(), g_text.Lookup("FESTR_PLAYERS"));
    g_font20Bold.DrawCentredShadowed(players.c_str(), cx - 380, cy + 90, g_backBuffer, White(), nullptr);
    if (m_optionsOpen) m_options->Draw(0);
    if (m_panel) {
        if (!m_optionsOpen && m_info) {
            m_info->Draw(0);
        } else if (!m_optionsOpen) {
            g_font20Bold.DrawCentredShadowed(g_text.Lookup("FESTR_NOCOUNTRY"), cx + 106, cy - 104, g_backBuffer,
                                             White(), nullptr);
            if (g_scenarioInformation && g_scenarioInformation->IsFreeChoice() && changeHint)
                g_font20Bold.DrawCentredShadowed(g_text.Lookup("FESTR_CHANGECOUNTRY"), cx + 106, cy - 84,
                                                 g_backBuffer, White(), nullptr);
        }
        m_panel->Draw(0);
    } else {
        // Without a game file there is nothing to start, so the button is switched off here
        // whatever state the event handling left it in.
        m_startButton->Disable();
        if (!m_optionsOpen)
            g_font20Bold.DrawCentredShadowed(g_text.Lookup(noFileKey), cx + 106, cy - 98, g_backBuffer, White(),
                                             nullptr);
    }
    m_chatBox->SetTarget(g_backBuffer);
    m_chatBox->Draw(0);
    m_chat->Draw(0);
    for (CVQBtn* button : buttons) button->Draw(0);
    m_players->Draw(0);
}

// ---- The host --------------------------------------------------------------------------------------------

CFrontEndHost::CFrontEndHost() : CFrontEndLobby(CNewFrontEnd::kHostLobbyPage, 256) {
    const int cx = FrontEndCentreX();
    const int cy = FrontEndCentreY();
    m_games = std::make_unique<CFEListBox>(200, 300);
    m_games->SetPosition(cx - 472, cy - 304);
    m_banButton = MakeFrontEndButton("FEBTN_BAN", cx - 440, cy + 340);
    // The remainder lies between 0 and 2147483646, so the time fits a positive int. The seed goes
    // into the file checksum and is announced with it, so that clients compute the same sum.
    if (g_frontEnd) g_frontEnd->SetSeed(static_cast<int>(std::time(nullptr) % 2147483647));
    FillScenarioList(*m_games, kScenarioFolder, true);
    FillScenarioList(*m_games, "scenarios\\save games", false);
}

CFrontEndHost::~CFrontEndHost() = default;

CFrontFileHost* CFrontEndHost::GetTransfer(int player) const {
    return player >= 0 && player < kMaxPlayers ? m_transfers[static_cast<size_t>(player)].get() : nullptr;
}

int CFrontEndHost::HandleTransfers(CVQEvent* event) {
    // Transfers are asked in player order, and the first one that takes the event ends the pass. A
    // finished one answers kEventHandledDelete; that is turned into kEventConsumed, because passed
    // on it would close the whole lobby page.
    for (std::unique_ptr<CFrontFileHost>& transfer : m_transfers) {
        if (!transfer) continue;
        const int answer = transfer->SendFileChunk(event);
        if (answer == kEventHandledDelete) {
            transfer.reset();
            return kEventConsumed;
        }
        if (answer != kEventNotHandled) return answer;
    }
    return kEventNotHandled;
}

int CFrontEndHost::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    // This housekeeping runs before the event is looked at, so any event, a timer tick included,
    // can close an overdue connection.
    CloseKickedConnections();
    if (const int answer = HandleTransfers(event)) return answer;
    if (m_optionsOpen)
        m_startButton->Disable();
    else
        m_optionsButton->Enable();
    const bool changed = g_peer && g_peer->m_playerListChanged;
    if (g_peer) g_peer->m_playerListChanged = 0;
    if (changed || m_players->GetCount() != SlotsInUse()) {
        // The selection points at a row of the list about to be emptied, so it must be dropped
        // before the rebuild.
        m_selectedPlayer = nullptr;
        RebuildPlayerList();
    }
    // A player who arrives after the choice learns the game file, the nation changes and the
    // options as the others did. A departure renumbers the players after it: transfers kept
    // under the old numbers would feed the wrong machines, so they start again under the new ones.
    // A departure shows as a slot whose player changed (or fewer slots), even with an arrival in
    // the same pass.
    const std::vector<uint64_t> named = NamedSlots();
    bool departed = false;
    for (size_t number = 0; number < m_announcedPlayers.size(); ++number) {
        // Suppose A, B, C were told and B leaves, so the names are now A, C. Number 0 matches and
        // its transfer goes on; number 1 is now C instead of B and number 2 no longer exists, so
        // both those transfers are dropped. AnnounceAll then lets C ask again under its new
        // number.
        if (number < named.size() && named[number] == m_announcedPlayers[number]) continue;
        departed = true;
        // The machine this number's transfer fed has gone or has another number now; the
        // transfers of the players before it go on.
        if (number < m_transfers.size()) m_transfers[number].reset();
    }
    // An arrival at the end changes only the size, a departure sets the flag, and either one makes
    // the host announce everything again. Before a file is chosen there is nothing to announce,
    // but the list is still brought up to date below.
    if ((departed || named.size() != m_announcedPlayers.size()) && !m_gameFile.empty()) AnnounceAll();
    m_announcedPlayers = named;
    // The start button follows the slots on every event: a nation dropped or a player arrived
    // changes it, whichever part of the page takes the event.
    UpdateStartButton();
    if (IsSwallowed(*this, event)) return kEventConsumed;
    // Each part answers kEventNotHandled, which is zero, to let the next one try. Network messages
    // come before the widgets; the nation choice comes late because the game list and the options
    // panel have first claim.
    if (const int answer = HandleLobbyEvent(event)) return answer;
    if (const int answer = HandlePlayerList(event)) return answer;
    if (const int answer = HandleBanButton(event)) return answer;
    if (const int answer = m_chat->HandleEvent(event)) return answer;
    if (!m_optionsOpen)
        if (const int answer = HandleButtons(event)) return answer;
    if (const int answer = HandleGameList(event)) return answer;
    if (m_optionsOpen)
        if (const int answer = HandleOptionsPanel(event)) return answer;
    if (const int answer = HandleNationChoice(event)) return answer;
    if (const int answer = HandleChatBox(event)) return answer;
    UpdateStartButton();
    return kEventNotHandled;
}

// The conditions for starting: at least two players, a loaded file, the options closed, a nation
// in every slot and no removed player still connected. StartGame asks again before it acts, so a
// new condition belongs here and not in the button code.
bool CFrontEndHost::MayStart() const {
    if (!g_peer || SlotsInUse() <= 1 || !m_panel || m_gameFile.empty() || m_optionsOpen) return false;
    for (int i = 0; i < SlotsInUse(); ++i)
        if (g_peer->m_slots[i].country <= 0) return false;
    // A removed player's slot stays until it has gone; it must not be taken into the game.
    for (const auto& [guid, since] : m_kicked)
        if (g_peer->FindPlayerOfGuid(guid) > 0) return false;
    return true;
}

void CFrontEndHost::UpdateStartButton() {
    if (MayStart())
        m_startButton->Enable();
    else
        m_startButton->Disable();
}

int CFrontEndHost::HandlePlayerList(CVQEvent* event) {
    const int answer = m_players->HandleEvent(event);
    if (answer == kEventNotHandled) return answer;
    // Every row's mark is cleared before the chosen one is set, so only one stays highlighted, and
    // none when the list has no choice.
    for (auto* node = m_players->GetHeadNode(); node; node = node->next)
        if (auto* row = dynamic_cast<CPlayerEntry*>(node->value)) row->SetClicked(false);
    m_selectedPlayer = dynamic_cast<CPlayerEntry*>(m_players->GetChosen());
    if (m_selectedPlayer) m_selectedPlayer->SetClicked(true);
    return answer;
}

int CFrontEndHost::HandleBanButton(CVQEvent* event) {
    const int own = g_network ? g_network->GetLocalPlayerNumber() : 0;
    // The button is set before it sees the event, so without a selection, or with this machine's
    // own row selected, the click meets a disabled button.
    if (!m_selectedPlayer || m_selectedPlayer->GetTag() == own)
        m_banButton->Disable();
    else
        m_banButton->Enable();
    const int answer = m_banButton->HandleEvent(event);
    if (answer != kEventNotHandled && m_banButton->WasClicked() && m_selectedPlayer) Kick(m_selectedPlayer->GetTag());
    return answer;
}

void CFrontEndHost::Kick(int slot) {
    // Slot 0 cannot be removed, and the upper bound catches a row whose slot has gone since the
    // list was built.
    if (!g_peer || slot <= 0 || slot >= SlotsInUse()) return;
    SendOnly(std::make_unique<CVQIntEvent>(_CVQEVT_KICKOUT_PLAYER_, g_everyoneID, slot));
    // The removed player leaves by itself, and everyone hears of it as of any departure; closing
    // its connection here at once could renumber the slots on the other machines before they
    // read which player was removed. One that stays is closed after kKickGraceMs.
    m_kicked.push_back({g_peer->m_slots[slot].guid, SteadyMilliseconds()});
    m_selectedPlayer = nullptr;
}

void CFrontEndHost::CloseKickedConnections() {
    if (!g_peer) return;
    const int64_t now = SteadyMilliseconds();
    for (auto kick = m_kicked.begin(); kick != m_kicked.end();) {
        const int slot = g_peer->FindPlayerOfGuid(kick->first);
        // Three cases: a player still connected within the grace time is kept for a later pass;
        // one still connected after it is disconnected, removed here and reported to the others;
        // one no longer found has left by itself and only the entry is erased.
        if (slot > 0 && now - kick->second < kKickGraceMs) {
            ++kick;
            continue;
        }
        if (slot > 0) {
            if (INetTransport* transport = g_peer->GetTransport()) transport->Disconnect(kick->first);
            g_peer->PlayerLeft(slot, static_cast<uint32_t>(kick->first));
            BroadcastPlayerLeft(slot, static_cast<uint32_t>(kick->first));
        }
        kick = m_kicked.erase(kick);
    }
}

int CFrontEndHost::HandleGameList(CVQEvent* event) {
    if (m_games->HandleEvent(event) == kEventNotHandled) return kEventNotHandled;
    for (auto* node = m_games->GetHeadNode(); node; node = node->next)
        if (auto* row = dynamic_cast<CFrontEndEntry*>(node->value)) row->SetRowChosen(false);
    m_selectedEntry = dynamic_cast<CFrontEndEntry*>(m_games->GetChosen());
    // Only the release of the left button loads a file. Other events the list takes, such as
    // scrolling, change the selection without the cost and side effects of ChooseGameFile.
    if (m_selectedEntry && event->GetType() == _CVQEVT_MOUSELBUP_) ChooseGameFile(*m_selectedEntry);
    return kEventConsumed;
}

int CFrontEndHost::HandleOptionsPanel(CVQEvent* event) {
    const int answer = m_options->HandleEvent(event);
    // The panel answers kEventHandledDelete when it closes. The value must not leave this method,
    // since it would end the lobby itself, so the closing path returns kEventConsumed.
    if (answer != kEventHandledDelete) return answer;
    m_optionsOpen = 0;
    m_optionsButton->Release();
    const std::array<int32_t, CVQSetOptionsEventData::kWords> now = SettingsOptionWords();
    for (int i = 0; i < kHostAnnouncedOptions; ++i) {
        const SAnnouncedOption& option = kAnnouncedOptions[i];
        const size_t word = static_cast<size_t>((option.offset - kFirstOptionWord) / 4);
        // Compared with the snapshot taken when the options button was clicked, so an option
        // changed and set back gives no chat line.
        if (now[word] != m_snapshot[word]) AnnounceSetting(now[word], option);
    }
    return kEventConsumed;
}

void CFrontEndHost::OnNationChosen() {
    UpdateStartButton();
    m_startButton->Release();
}

// Loads the chosen file and restarts the lobby around it. The order counts: the panel must exist
// before the nation lines are shown, the file's own option file is imported before the options are
// sent, and the slots lose their nations because those belonged to the earlier file.
void CFrontEndHost::ChooseGameFile(CFrontEndEntry& row) {
    row.SetRowChosen(true);
    m_panel.reset();
    const std::string path = g_modFolder.empty() ? row.GetFolder() + "\\" + row.GetRowName()
                                                 : g_modFolder + "\\" + row.GetFolder() + "\\" + row.GetRowName();
    m_panel = std::make_unique<CFrontendScenario>(path);
    m_chosenNation = -1;
    m_gameFile = path.substr(0, 255);
    // Nation changes apply to one file only; kept, AnnounceAll would repeat them to players for
    // the new one.
    m_nationChanges.clear();
    // Noting the players here stops the next HandleEvent from taking them for new arrivals and
    // announcing the same file twice.
    m_announcedPlayers = NamedSlots();  // told with the choice
    ShowNationLines();
    if (g_scenarioInformation && !g_scenarioInformation->optionfile.empty() && g_settings)
        g_settings->Import(g_scenarioInformation->optionfile.c_str());
    m_optionsOpen = 0;
    m_optionsButton->Release();
    if (g_peer && g_peer->m_networkGame) AnnounceGameFile();
    if (g_peer)
        for (SPlayerSlot& slot : g_peer->m_slots) {
            slot.country = -1;
            slot.left = 0;
            slot.ready = 0;
            slot.started = 0;
        }
    SendOptions();
    // ShowNationLines may have opened an info panel for a preselected nation; it goes, since the
    // slots have just been cleared.
    m_info.reset();
}

void CFrontEndHost::AnnounceGameFile() const {
    const int32_t seed = g_frontEnd ? g_frontEnd->GetSeed() : 0;
    CVQSetScenarioEventData record;
    record.header = {APPMSG_SCENARIO, {}, g_everyoneID};
    record.seed = seed;
    // One byte is left for the terminator, because a client refuses a path that arrives without
    // one.
    record.path = m_gameFile.substr(0, CVQSetScenarioEventData::kPathBytes - 1);
    // A file that cannot be read is announced with what was read: nothing.
    record.checksum = GameFileChecksum(m_gameFile + ".vqg", seed, &record.size).value_or(seed);
    SendOnly(std::make_unique<CVQRawEvent>(EEventClass::CVQSetScenarioEvent, EncodeRecord(record)));
}

// Tells the whole state of the lobby again to everyone, not just to a newcomer. The file goes
// first, since the nation changes refer to its panel, and the changes follow in the order they
// happened. A client that already has the file returns early from TakeGameFile.
void CFrontEndHost::AnnounceAll() const {
    if (!g_peer || !g_peer->m_networkGame) return;
    AnnounceGameFile();
    for (const auto& [nation, replaced] : m_nationChanges) {
        CVQTwoCountryEventData change;
        change.header = {_CVQEVT_FRONTEND_COUNTRY_CHANGE_, {}, g_everyoneID};
        change.target = nation;
        change.actor = replaced;
        change.bytes[0] = 1;
        SendOnly(std::make_unique<CVQTwoCountryEvent>(change));
    }
    SendOptions();
}

void CFrontEndHost::SendOptions() const { SendGameOptions(); }

// Sends the settings in two events: the raw option words that TakeOptions shows and stores, then
// the options event the settings object makes for itself. Does nothing outside a network game.
void SendGameOptions() {
    if (!g_settings || !g_peer || !g_peer->m_networkGame) return;
    CVQSetOptionsEventData record;
    record.header = {APPSET_OPTIONS, {}, g_everyoneID};
    record.words = SettingsOptionWords();
    SendOnly(std::make_unique<CVQRawEvent>(EEventClass::CVQSetOptionsEvent, EncodeRecord(record)));
    if (std::unique_ptr<CVQOptionsEvent> options = g_settings->MakeOptionsEvent()) SendOnly(std::move(options));
}

// Answers a client's request for a nation, or for none with -1. A nation another slot holds is
// refused unless countries may be shared. The answer always carries what the slot holds
// afterwards, so a refusal sends the old nation back: a player with nation 5 who asks for a taken
// 8 is told 5, and the client's panel returns to it.
void CFrontEndHost::ArbitrateCountry(const CVQSetCountryEventData& request) {
    if (!g_peer) return;
    int asker = -1;
    for (int i = 0; i < SlotsInUse(); ++i)
        if (g_peer->m_slots[i].playerNumber == request.playerNumber) asker = i;
    if (asker < 0) return;
    SPlayerSlot& slot = g_peer->m_slots[asker];
    const int country = request.country;
    // Only a nation of the chosen file may be asked for, or none.
    bool granted = country == -1 || (m_panel && country > 0 && m_panel->HasShieldFor(country));
    const bool shared = g_settings && g_settings->GetShareCountryOption() != 0;
    if (granted && country != -1 && !shared)
        for (int i = 0; i < SlotsInUse(); ++i)
            if (g_peer->m_slots[i].country == country) granted = false;
    if (granted) slot.country = country;
    SendCountryAnswer(request.playerNumber, slot.country);
}

int CFrontEndHost::HandleLobbyEvent(CVQEvent* event) {
    switch (event->GetType()) {
        case APPMSG_CHATSTRING: return HandleChatLine(event);
        case APPMSG_COUNTRY: {
            CVQSetCountryEventData request;
            // Records with the host flag are answers, which the host itself sends, so they are not
            // treated as requests.
            if (DecodeRecord(event->GetData(), request) && !request.hostFlag) ArbitrateCountry(request);
            return kEventConsumed;
        }
        case _CVQEVT_UPDATE_PLAYERS_:
            if (!m_gameFile.empty()) AnnounceAll();
            else SendOptions();
            return kEventConsumed;
        case _CVQEVT_FRONTEND_COUNTRY_CHANGE_: {
            // Kept to be told again; the scenario panel below applies it.
            CVQTwoCountryEventData change;
            if (DecodeRecord(event->GetData(), change)) m_nationChanges.push_back({change.target, change.actor});
            // Left unhandled on purpose: HandleNationChoice, later in HandleEvent, passes the
            // event to the panel.
            return kEventNotHandled;
        }
        case _CVQEVT_PLAYER_REMOVE_: return kEventConsumed;
        case _CVQEVT_I_WANT_SCENARIO_: {
            CVQIntData request;
            // A request sent before a departure may name a number no slot has any more.
            if (!DecodeRecord(event->GetData(), request) || request.value < 0 || request.value >= SlotsInUse())
                return kEventConsumed;
            std::unique_ptr<CFrontFileHost>& transfer = m_transfers[static_cast<size_t>(request.value)];
            // A second request while a transfer is running is ignored, so the file does not start
            // over. If the file cannot be opened the place is cleared, and a later request may try
            // again.
            if (transfer || m_gameFile.empty()) return kEventConsumed;
            transfer = std::make_unique<CFrontFileHost>(m_gameFile, request.value);
            if (!transfer->IsOpen()) transfer.reset();
            return kEventConsumed;
        }
        default: return kEventNotHandled;
    }
}

int CFrontEndHost::HandleButtons(CVQEvent* event) {
    CVQBtn* const buttons[] = {m_optionsButton.get(), m_startButton.get(), m_backButton.get()};
    for (CVQBtn* button : buttons) {
        if (button->HandleEvent(event) == kEventNotHandled) continue;
        if (!button->WasClicked()) return kEventConsumed;
        if (button == m_optionsButton.get()) {
            // The snapshot must be taken before the panel opens, as it is what HandleOptionsPanel
            // compares the settings with on closing.
            m_snapshot = SettingsOptionWords();
            OpenOptions();
            return kEventConsumed;
        }
        // A refused start only consumes the click and the lobby stays open; kEventHandledDelete
        // ends the page.
        if (button == m_startButton.get()) return StartGame() ? kEventHandledDelete : kEventConsumed;
        Leave();
        return kEventHandledDelete;
    }
    if (m_optionsOpen) m_optionsButton->ShowPressed();
    return kEventNotHandled;
}

bool CFrontEndHost::StartGame() {
    // The button may show enabled from before the last change of a player's nation: every slot
    // is looked at again, and a player without a nation keeps the game from starting.
    if (!MayStart()) {
        NetNote("Not started: a player has no nation");
        m_startButton->Disable();
        return false;
    }
    // The final nations go out before the load message, so the clients' slots are up to date when
    // they work out their human flags.
    for (int i = 0; i < SlotsInUse(); ++i) SendCountryAnswer(g_peer->m_slots[i].playerNumber, g_peer->m_slots[i].country);
    SetHumanFlagsFromSlots();
    SendOnly(std::make_unique<CVQGenericEvent>(APPMSG_LOADGAME, g_everyoneID));
    g_peer->CloseLobby();
    for (int i = 0; i < SlotsInUse(); ++i) {
        g_peer->m_slots[i].left = 0;
        g_peer->m_slots[i].ready = 0;
    }
    // Slot 0 is marked ready at once, after the loop above has cleared the marks of all the slots
    // in use.
    g_peer->m_slots[0].ready = 1;
    m_forward = 1;
    LoadNationSongList(m_panel ? m_panel->GetSelectedNation() : -1);
    return true;
}

void CFrontEndHost::Leave() {
    SendOnly(std::make_unique<CVQGenericEvent>(_CVQEVT_SESSION_REMOVED_, g_everyoneID));
    // The farewell has to be pushed out before the network is left, or the clients might not learn
    // that the session is gone. m_forward 0 marks the page as left backwards, as opposed to the 1
    // that StartGame sets.
    g_scheduler.FlushOutgoing();
    m_forward = 0;
    LeaveNetwork();
}

int CFrontEndHost::Draw(int) {
    DrawLobby("FESTR_NOSCENARIO", true);
    if (!g_backBuffer) return 0;
    m_games->Draw(0);
    m_banButton->Draw(0);
    return 0;
}

// ---- The client ------------------------------------------------------------------------------------------

CFrontEndClient::CFrontEndClient() : CFrontEndLobby(CNewFrontEnd::kClientLobbyPage, 1024) {}

CFrontEndClient::~CFrontEndClient() = default;

int CFrontEndClient::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    // Tested first, but acted on only after the player list has been refreshed, so the list is
    // right even while input is being swallowed.
    const bool swallowed = IsSwallowed(*this, event);
    if (m_shownSlotCount != SlotsInUse() || m_players->GetCount() != SlotsInUse()) {
        m_shownSlotCount = SlotsInUse();
        RebuildPlayerList();
    }
    if (swallowed) return kEventConsumed;
    // The file receiver sees the event before the lobby's own messages, and whatever it takes goes
    // no further.
    if (const int answer = m_receiver.HandleEvent(event)) return answer;
    // Only the host can start the game, so the client's button is switched off again on every
    // event that gets this far.
    m_startButton->Disable();
    if (const int answer = HandleLobbyEvent(event)) return answer;
    if (const int answer = m_chat->HandleEvent(event)) return answer;
    if (m_optionsOpen) {
        const int answer = m_options->HandleEvent(event);
        // As on the host, the panel's closing answer is turned into kEventConsumed so that it does
        // not close the lobby.
        if (answer == kEventHandledDelete) {
            m_optionsOpen = 0;
            m_optionsButton->Release();
            return kEventConsumed;
        }
        if (answer) return answer;
    }
    if (const int answer = HandleNationChoice(event)) return answer;
    if (const int answer = HandleButtons(event)) return answer;
    if (const int answer = HandleChatBox(event)) return answer;
    return m_players->HandleEvent(event);
}

int CFrontEndClient::HandleButtons(CVQEvent* event) {
    // While the options are open neither button gets events, so a player has to close them before
    // leaving the lobby.
    if (m_optionsOpen) {
        m_optionsButton->ShowPressed();
        return kEventNotHandled;
    }
    for (CVQBtn* button : {m_optionsButton.get(), m_backButton.get()}) {
        if (button->HandleEvent(event) == kEventNotHandled) continue;
        if (!button->WasClicked()) return kEventConsumed;
        if (button == m_optionsButton.get()) {
            OpenOptions();
            return kEventConsumed;
        }
        m_forward = 0;
        LeaveNetwork();
        return kEventHandledDelete;
    }
    return kEventNotHandled;
}

int CFrontEndClient::HandleLobbyEvent(CVQEvent* event) {
    switch (event->GetType()) {
        case APPMSG_CHATSTRING: return HandleChatLine(event);
        // The page ends whether or not the game can be loaded; StartGame sets m_forward to tell
        // the two outcomes apart.
        case APPMSG_LOADGAME: StartGame(); return kEventHandledDelete;
        case APPMSG_SCENARIO: {
            CVQSetScenarioEventData record;
            if (DecodeRecord(event->GetData(), record)) TakeGameFile(record);
            return kEventConsumed;
        }
        case APPMSG_COUNTRY: {
            CVQSetCountryEventData record;
            if (DecodeRecord(event->GetData(), record)) TakeCountry(record);
            return kEventConsumed;
        }
        case APPSET_OPTIONS: {
            CVQSetOptionsEventData record;
            if (DecodeRecord(event->GetData(), record)) TakeOptions(record);
            // Not consumed, so the event still goes on to the rest of the page after the options
            // have been taken.
            return kEventNotHandled;
        }
        case _CVQEVT_PLAYER_DATA_: {
            CVQSendPlayerEventData record;
            if (DecodeRecord(event->GetData(), record))
                NetNote(FormatText("Recieved %d (%s) %s", record.slot, record.name,
                                   std::to_string(static_cast<unsigned long long>(record.guid))));
            return HandlePlayerData(event);
        }
        case _CVQEVT_PLAYER_REMOVE_: return kEventConsumed;
        // The host has closed the session: the page ends and goes back, as with the back button.
        case _CVQEVT_SESSION_REMOVED_: m_forward = 0; return kEventHandledDelete;
        case _CVQEVT_KICKOUT_PLAYER_: {
            CVQIntData record;
            return DecodeRecord(event->GetData(), record) ? TakeKick(record.value) : kEventNotHandled;
        }
        case _CVQEVT_SET_OPTIONS_: return g_settings ? g_settings->HandleOptionsEvent(event) : kEventConsumed;
        default: return kEventNotHandled;
    }
}

void CFrontEndClient::StartGame() {
    // Without a game file of its own this machine cannot load the host's game: it leaves the
    // network game and goes back, as when the host leaves, instead of starting with no file.
    if (m_gameFile.empty() || !m_panel) {
        NetNote("Left the game: the host started it before the game file was here");
        LeaveNetwork();
        std::make_unique<CMessageBox>(g_text.Lookup("FETCP_FAIL"), g_text.Lookup("FECLI_NOGAMEFILE"), kBanBoxButton)
            .release();
        m_forward = 0;
        return;
    }
    SetHumanFlagsFromSlots();
    m_forward = 1;
}

int CFrontEndClient::TakeKick(int player) {
    // The removal is sent to everyone, so each client compares the number with its own and leaves
    // the event alone if another player is meant.
    if (!g_peer || player != g_peer->m_ownPlayerNumber) return kEventNotHandled;
    LeaveNetwork();
    // The interface's window list owns the box.
    std::make_unique<CMessageBox>(g_text.Lookup("BAN_HEADER"), g_text.Lookup("BAN_TEXT"), kBanBoxButton).release();
    m_forward = 0;
    return kEventHandledDelete;
}

void CFrontEndClient::TakeCountry(const CVQSetCountryEventData& record) {
    // No slot count equals -1, so the next event rebuilds the player list. This is set before the
    // checks, so it happens for ignored records too.
    m_shownSlotCount = -1;
    if (!m_panel || !record.hostFlag || !g_peer) return;
    // A country outside the table names none.
    const int country = record.country > 0 && record.country < kCountryCount ? record.country : -1;
    // Every answer updates the slot of the player it names, but the panel below follows only
    // answers about this machine's player. This also undoes a choice the host refused, as the
    // panel then selects the nation the host sent back.
    for (int i = 0; i < SlotsInUse(); ++i)
        if (g_peer->m_slots[i].playerNumber == record.playerNumber) g_peer->m_slots[i].country = country;
    if (record.playerNumber != g_peer->m_ownPlayerNumber) return;
    m_panel->SelectNation(country);
    m_chosenNation = m_panel->GetSelected();
    ReplaceInfoPanel();
}

void CFrontEndClient::TakeOptions(const CVQSetOptionsEventData& record) {
    if (!g_settings) return;
    for (const SAnnouncedOption& option : kAnnouncedOptions) {
        const size_t word = static_cast<size_t>((option.offset - kFirstOptionWord) / 4);
        // Values from the wire are held to the option's own.
        const int value = std::clamp(record.words[word], option.valueBias, option.valueBias + option.valueCount - 1);
        // The comparison must come before the value is stored, so that only options that really
        // change give a chat line.
        if (value != g_settings->GetRecordInt(option.offset)) AnnounceSetting(value, option);
        g_settings->SetRecordInt(option.offset, value);
    }
    m_options->BuildRows();
}

void CFrontEndClient::TakeGameFile(const CVQSetScenarioEventData& record) {
    if (!record.pathTerminated || !IsAnnounceableGamePath(record.path)) {
        NetNote("Ignored the announcement of a game file outside the scenarios: " +
                record.path.substr(0, 60));
        return;
    }
    // The seed is taken even when the path is the one already loaded, since the host may announce
    // the same file with another seed. The early return after it keeps repeated announcements from
    // resetting the chosen nation.
    if (g_frontEnd) g_frontEnd->SetSeed(record.seed);
    if (EqualNoCase(record.path.c_str(), m_gameFile.c_str())) return;
    if (g_frontEnd) g_frontEnd->SetGameName(record.path + ".vqg");
    int32_t size = 0;
    const std::optional<int32_t> sum = GameFileChecksum(record.path + ".vqg", record.seed, &size);
    // The local copy must be readable and match in size and checksum. Only then is the path
    // remembered, so a file that had to be fetched is checked again when it is next announced.
    if (!sum || size != record.size || *sum != record.checksum) {
        AskForGameFile();
        return;
    }
    m_panel = std::make_unique<CFrontendScenario>(record.path);
    m_chosenNation = -1;
    m_gameFile = record.path.substr(0, 255);
    // The slot's nation of an earlier file goes first, so that a preselected one stands.
    SetOwnCountry(-1);
    ShowNationLines();
    if (g_scenarioInformation && !g_scenarioInformation->optionfile.empty() && g_settings)
        g_settings->Import(g_scenarioInformation->optionfile.c_str());
    m_optionsOpen = 0;
    m_optionsButton->Release();
    m_startButton->Disable();
    // If ShowNationLines preselected a nation, its info panel stays; otherwise the panel still
    // belongs to the earlier file and is dropped.
    if (m_chosenNation < 0) m_info.reset();
}

// Sends this machine's player number, which the host uses both to find the transfer's place and to
// address it. The panel is removed, so the page shows the waiting text and StartGame will not go
// ahead without the file.
void CFrontEndClient::AskForGameFile() {
    SendOnly(std::make_unique<CVQIntEvent>(_CVQEVT_I_WANT_SCENARIO_, g_everyoneID,
                                           g_peer ? g_peer->m_ownPlayerNumber : 0));
    m_panel.reset();
}

int CFrontEndClient::Draw(int) {
    DrawLobby("FESTR_WAITSCENARIO", false);
    if (!g_backBuffer || !g_peer) return 0;
    const SPlayerSlot& own = g_peer->m_slots[OwnSlotIndex()];
    const int size = m_receiver.GetSize();
    // Progress shows only while a transfer is unfinished and this player has no nation. The test
    // for a size above 0 also guards the division below.
    if (own.hasName && own.country == -1 && m_receiver.IsReceiving() && size > 0 &&
        m_receiver.GetTransferred() != size) {
        // Widened before the multiplication, as 100 times the count would overflow 32 bits from
        // about 21 million bytes. With 300 of 1200 bytes here it gives 25, shown as 25/100.
        const long long percent = static_cast<long long>(m_receiver.GetTransferred()) * 100 / size;
        // Above the players line (cy + 90 in the 20-pixel face), which it would run into at cy + 82.
        g_font14.DrawCentredShadowed(FormatText("%d/100", static_cast<int>(percent)).c_str(), FrontEndCentreX() - 380,
                                     FrontEndCentreY() + kProgressLineY, g_backBuffer, White(), nullptr);
    }
    return 0;
}
