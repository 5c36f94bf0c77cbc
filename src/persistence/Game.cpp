#include "persistence/Game.h"

#include "ai/StrengthHistory.h"
#include "core/Diagnostics.h"
#include "engine/draw/Arrow.h"
#include "engine/draw/DisplayList.h"
#include "engine/Startup.h"
#include "engine/draw/Palette.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/NormalRandom.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "events/net/Peer2Peer.h"
#include "events/Scheduler.h"
#include "events/servers/Servers.h"
#include "persistence/ProvinceBlock.h"
#include "persistence/RuleFiles.h"
#include "persistence/SavedGame.h"
#include "persistence/SavedRandom.h"
#include "frontend/FrontendScenario.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"
#include "platform/DataPath.h"
#include "rules/Difficulty.h"
#include "rules/Technology.h"
#include "scripted/Flags.h"
#include "scripted/GameEvent.h"
#include "shell/CheatSwitches.h"
#include "shell/Console.h"
#include "shell/GameLog.h"
#include "shell/MessageHistory.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "shell/StartupBox.h"
#include "screens/TimeMenu.h"
#include "world/AreaGraph.h"
#include "world/GameMap.h"
#include "world/GameMapLoad.h"
#include "world/Province.h"
#include "world/Weather.h"
#include "core/Random.h"
#include "military/Unit.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "frontend/LoadingBar.h"
#include "report/YearStatistics.h"
#include "rules/Global.h"
#include "scripted/Trigger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>

CVQGame* g_game = nullptr;
uint8_t g_sessionReady = 0;

CVQGame::CVQGame(const char* path, int seed)
    : m_path(path ? std::string(path, strnlen(path, kMaxPathLength)) : std::string()), m_seed(seed) {
    // Chance conditions roll from their own generator, the same on every load of the session.
    SeedTriggerRandom(static_cast<uint32_t>(seed));
}

namespace {

// Depth and drawing pass of each display-list entry of the map view.
constexpr std::pair<int, int> kMapViewEntries[] = {{100, 0}, {250, 2}, {500, 4}, {2149, 3}};

constexpr const char* kTempFile = "temp.vqg";
constexpr const char* kSaveFolder = "scenarios\\save games";

std::string WithoutWildcards(const char* text) {
    std::string path;
    for (const char* c = text ? text : ""; *c && path.size() < CVQGame::kMaxPathLength; ++c)
        if (*c != '*' && *c != '+' && *c != '?') path += *c;
    return path;
}

// The line of the file's first NUL byte, 0 when it holds none: a file with one is no text.
int FirstNulByteLine(const char* path) {
    std::FILE* file = OpenDataFile(path, "rb");
    if (!file) return 0;
    int line = 1;
    char buffer[65536];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        for (size_t i = 0; i < read; ++i) {
            if (buffer[i] == '\0') {
                std::fclose(file);
                return line;
            }
            if (buffer[i] == '\n') ++line;
        }
    std::fclose(file);
    return 0;
}

// Reads a game file with the scenario reader; false when it does not open, holds no text, or
// is cut off.
bool ReadGameFile(const char* path, bool carryOver = false) {
    if (!path || !*path || !DataFileExists(path)) {
        ShowCriticalError("Couldn't open file:%s\n", path ? path : "");
        return false;
    }
    CScriptReader reader;
    if (!reader.Open(path, "r")) return false;
    if (const int line = FirstNulByteLine(reader.GetStream().GetPath()); line > 0) {
        ShowCriticalError("The game file %s is no text file: it holds a NUL byte on line %d", path, line);
        reader.Close();
        return false;
    }
    // A file without a single object would start a game of nothing on the zero date.
    if (reader.GetStream().Peek().Is(kTokenEnd)) {
        ShowCriticalError("The game file %s is empty", path);
        reader.Close();
        return false;
    }
    reader.SetCarryOver(carryOver);
    reader.ReadFile();
    reader.Close();
    // What was read of a file cut off is no whole game: the game does not start on it.
    if (reader.WasCut()) {
        ShowCriticalError("The game file %s is cut off (see ParsingErrors.csv for the line)", path);
        return false;
    }
    return true;
}

// Land provinces that take part need an owner and a controller, and only land has one.
void CheckProvinceOwnership() {
    for (int id = 1; id < g_provinceCount; ++id) {
        const CProvince& province = g_provinces[id];
        const bool error = (province.controller && !province.owner) || (province.IsWater() && province.controller) ||
                           (province.owner && !province.controller) ||
                           (province.IsLand() && !province.unenterable && !province.controller);
        if (error) {
            ShowCriticalError("Scenario files had errors");
            return;
        }
    }
}

void DeleteCountries() {
    if (g_countryObjects) {
        delete g_countryObjects;
        g_countryObjects = nullptr;
    }
    std::fill(std::begin(g_countries), std::end(g_countries), nullptr);
}

// The three fixed alliances belong to the game session: made at its set-up (the game file fills
// them), deleted at its end with every country's link to them.
void DeleteFixedAlliances() {
    if (!g_global) return;
    for (CVQAlliance** fixed : {&g_global->axis, &g_global->allies, &g_global->comintern}) {
        if (!*fixed) continue;
        g_global->alliances.Remove(*fixed);
        for (CVQCountry* country : g_countries)
            if (country && country->alliance == *fixed) country->alliance = nullptr;
        delete *fixed;
        *fixed = nullptr;
    }
}

void CreateFixedAlliances() {
    if (!g_global) return;
    DeleteFixedAlliances();
    g_global->axis = new CAxis;
    g_global->allies = new CAllies;
    g_global->comintern = new CComintern;
    for (CVQAlliance* fixed : {g_global->axis, g_global->allies, g_global->comintern}) {
        fixed->AssignNewID();
        fixed->m_warSide = false;
    }
}

// What the rules object and the world hold for one game only, so that the next game starts as
// the first would: the pools, the leaders, the weather, the losses, the ship and year tallies
// and the named flags.
void EndPerGameRules() {
    g_weatherPatterns.clear();
    g_leaders.clear();
    if (!g_global) return;
    g_global->EmptyPools();
    for (auto it = g_global->sunkShips.Begin(); it.IsValid();) delete it.Next().Get();
    g_global->sunkShips.RemoveAll();
    std::fill(&g_global->losses[0][0][0], &g_global->losses[0][0][0] + sizeof g_global->losses / sizeof(float), 0.0f);
    g_global->convoyShips.fill({});
    std::fill(&g_yearStatistics[0][0], &g_yearStatistics[0][0] + sizeof g_yearStatistics / sizeof(float), 0.0f);
    // The computer players' memory of who fought where belongs to the game that saw it.
    for (CStrengthHistory& history : g_global->strengthHistories) history.Clear();
    g_global->flags.reset();
}

}  // namespace

int CVQGame::EndYearForOption(int option, int rulesYear) {
    if (option == 5) return rulesYear;
    return option >= 0 && option < 5 ? EndYearFromValue(option) : 1964;
}

CVQGame::~CVQGame() {
    if (m_initialised) Shutdown();
}

void CVQGame::SetPath(const char* path) { m_path = WithoutWildcards(path); }

void CVQGame::RequestScenarioSwitch(const char* file, int countryId, bool carryOver) {
    // The name comes from an event file: it may not leave the scenarios folder.
    const std::string name = file ? file : "";
    if (name.empty() || !IsSafeDataPath(name) || name.find_first_of("\\/") != std::string::npos) {
        LogError("A switch to the scenario \"%s\" is refused", name.c_str());
        return;
    }
    SetPath(("scenarios\\" + name).c_str());
    m_switchCountry = countryId;
    m_carryOver = carryOver ? 1 : 0;
    m_switchPending = 1;
    m_countrySwitch = 1;
}

bool CVQGame::Init() {
    if (g_global && !g_global->flags) g_global->flags = std::make_unique<CFlags>();
    // Everything the game file makes takes its identity in the host's type, the same on every
    // peer; once the world is set up, each peer numbers in a type of its own (below).
    SetIDGenerator(CVQID(), 0);
    LoadTechnologies();
    // Each game starts with an empty message history.
    delete g_messageHistory;
    ClearGameLog();
    g_messageHistory = new CMessageHistoryList;
    m_initialised = true;
    m_started = 0;
    m_ended = 0;
    auto bar = std::make_unique<CLoadingBar>(kLoadingBarWidth);
    struct SShownBar {
        ~SShownBar() { g_loadingBar = nullptr; }
    } shown;
    g_loadingBar = bar.get();
    bar->Start();
    ShowLoadingProgress(*bar, 12, "INIT_PROVINCES");
    if (CPalette* palette = GetPalette("palette.act")) g_defaultPalette = palette;
    DeleteCountries();
    g_countryObjects = new CVQObjectList;
    // Each game starts with the cheat switches off (the display switches last the run).
    ClearCheatSwitches();
    // The host-side servers answer requests from this machine and, on the host, from the peers.
    CreateSessionServers();
    CreateFixedAlliances();
    if (!g_gameEventServer) g_gameEventServer = new CVQGameEventServer;
    if (!g_console) g_console = new CConsole;
    // Province state of an earlier game is cleared before this game's rows are read: clearing
    // after the rows would delete the ports they made.
    EndGameMap();
    for (int id = 0; id < g_provinceCount; ++id) {
        g_provinces[id].owner = nullptr;
        g_provinces[id].controller = nullptr;
        g_provinces[id].interiorOf = nullptr;
        g_provinces[id].unenterable = 0;
    }
    NoteLandShapeChanged();
    if (g_provinces && !LoadProvinceDatabase()) return false;
    ShowLoadingProgress(*bar, 15, "INIT_SCENARIO");
    CreateDataFolder(kSaveFolder);
    if (!LoadScenario(m_path.c_str())) return false;
    LinkAllianceMembers();
    RecomputeRelationFlags();
    if (g_global)
        for (auto* node = g_global->treaties.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->m_isOversea) node->value->RelinkTradeConvoy();
    if (g_global && g_settings) {
        CGameDate& end = g_global->endDate;
        const int year = EndYearForOption(g_settings->GetEndDateOption(), end.GetYear());
        end = CGameDate(end.GetHour(), end.GetDay(), end.GetMonth(), year);
    }
    // The end of the game waits in the schedule for its date; peers get it from the host.
    if (g_global && IsAuthoritative()) {
        auto ending = std::make_unique<CVQGenericEvent>(_CVQEVT_GAME_END_, g_everyoneID);
        ending->SetRunLocally(true);
        ending->StampDate(g_global->endDate);
        g_scheduler.Push(std::move(ending), false);
    }
    // The map view draws in four passes at their depths; a second game does not add it again.
    if (g_displayList && g_gameMap) {
        g_displayList->RemoveDrawable(g_gameMap);
        for (const auto& [depth, layer] : kMapViewEntries) g_displayList->Add(g_gameMap, depth, layer);
    }
    LoadMapArrowGraphics();
    if (!g_countries[kRebelCountry]) CreateSpecialCountry(kRebelCountry);
    if (g_provinces) BuildSeaAndLakeAreas();
    // A network game waits for every player before its first hour: the boot-up step reports this
    // machine ready, and the host starts the game once all are. Without the flag no peer ever
    // reported and the game never started.
    if (g_peer) {
        g_peer->m_bootUp = g_peer->m_networkGame ? 1 : 0;
        g_peer->m_gameTimerStarted = 0;
    }
    // Every receiver starts the game; in a network game the peers start it together.
    if (!IsMultiplayerSession()) {
        auto started = std::make_unique<CVQGenericEvent>(_CVQEVT_GAME_STARTED_, g_everyoneID);
        started->SetRunLocally(true);
        g_scheduler.Push(std::move(started), true);
    }
    if (g_provinces) {
        RebuildAreas();
        // The supply source is the same for every province of one land area: found once each.
        std::unordered_map<const CVQOwnerArea*, int> sources;
        for (int id = 1; id < g_provinceCount; ++id) {
            CProvince& province = g_provinces[id];
            if (!province.IsLand()) continue;
            if (const auto known = sources.find(province.area); province.area && known != sources.end()) {
                province.landAreaMainProvince = known->second;
            } else {
                province.RecomputeLandArea();
                if (province.area && province.GetController()) sources[province.area] = province.landAreaMainProvince;
            }
            province.GetRevoltPressure();
        }
        PutBackSavedProvinceFigures();
    }
    // Wars whose sides no land path joins need a sea route.
    MarkWarSeaRoutes();
    ShowLoadingProgress(*bar, 95, "INIT_SCRIPT");
    g_loadingBar = nullptr;
    bar.reset();
    // A tutorial starts its clock at once; any other game waits for the start box's button.
    if (GetScenarioInformationFlag()) {
        auto timer = std::make_unique<CVQGenericEvent>(_CVQEVT_START_GAME_TIMER_, g_everyoneID);
        timer->SetRunLocally(true);
        g_scheduler.Push(std::move(timer), true);
    } else {
        const bool goals = g_scenarioInformation && g_scenarioInformation->combat != 0;
        OpenStartupBox(g_player ? g_player->GetIndex() : 0, goals ? "SCENARIOMISS_INFO" : "STANDARDGAME");
    }
    g_sessionReady = 1;
    // From here on each peer gives out identities of its own type, so two peers never give out
    // the same one.
    UsePlayerIdentityType(g_network ? g_network->GetLocalPlayerNumber() : 0);
    return true;
}

bool CVQGame::LoadScenario(const char* path) {
    if (g_global) g_global->ResetRuleSwitches();
    ClearCheatSwitches();
    g_scrollLimits = CRect{-1, -1, -1, -1};
    LoadDifficultyTable();
    LoadGameRuleFiles();
    ResetSavedGameState();
    ForgetKeptRandomStates();
    // Every game draws from the session's seed, its reading too (the scripted events' dates),
    // so that a game does not depend on what was drawn before it and every peer reads alike.
    // A saved game then draws on from where it was saved.
    SeedRandom(m_seed);
    SeedTriggerRandom(static_cast<uint32_t>(m_seed));
    if (!ReadGameFile(path)) return false;
    if (m_carryOver) {
        ReadGameFile(kTempFile, true);
        RemoveDataFile(kTempFile);
        m_carryOver = 0;
    }
    if (!GetScenarioInformationFlag()) CheckProvinceOwnership();
    // A date chosen in another game means nothing in this one; nor do the nations a front-end
    // panel swapped in for the file just read.
    g_attackMenuDate.Clear();
    ClearNationReplacements();
    ResetRandomNormal();
    RestoreKeptRandomStates();
    return true;
}

bool CVQGame::Save(const char* path) {
    SetPath(path);
    CScriptWriter writer;
    bool saved = writer.Open(m_path.c_str());
    if (saved) {
        const int written = writer.WriteSavedGame();
        saved = writer.Close() && written == 0;
    }
    if (!saved) {
        ShowCriticalError("The game could not be saved to %s", m_path.c_str());
        return false;
    }
    // The settings go with the game, in its option file.
    if (g_settings && !g_settings->WriteOptionFile((m_path + ".cfg").c_str())) {
        ShowCriticalError("The settings could not be saved to %s.cfg", m_path.c_str());
        return false;
    }
    return true;
}

void CVQGame::Shutdown() {
    m_initialised = false;
    g_sessionReady = 0;
    if (g_gameClock) g_gameClock->Hold();
    DeleteSessionServers();
    DeleteDiplomaticObjects();
    DeleteFixedAlliances();
    // No agent outlives its game: each country's AI goes before the countries do.
    for (CVQCountry* country : g_countries)
        if (country) country->ShutdownAI();
    DeleteCountries();
    g_scheduler.RemoveAll();
    DeleteScenarioInformation();
    EndGameMap();
    FreeMapArrowGraphics();
    if (g_displayList && g_gameMap) g_displayList->RemoveDrawable(g_gameMap);
    UnloadTechnologies();
    delete g_gameEventServer;
    g_gameEventServer = nullptr;
    for (int id = 0; id < g_provinceCount; ++id) {
        g_provinces[id].owner = nullptr;
        g_provinces[id].controller = nullptr;
        g_provinces[id].interiorOf = nullptr;
    }
    ResetSavedGameState();
    EndPerGameRules();
    ResetIdentityMaps();
}

void CVQGame::ReloadThroughTempFile() {
    if (!m_savePending && !m_switchPending) return;
    g_scheduler.RunAllDue();
    if (m_savePending) Save(m_path.c_str());
    if (m_switchPending) {
        bool carry = m_carryOver != 0;
        if (m_countrySwitch && carry) {
            CScriptWriter writer;
            const bool written = writer.Open(kTempFile) && writer.WriteTempFile() == 0 && writer.Close();
            if (!written) {
                // A carry-over that could not be written is skipped, not read half-made.
                ShowCriticalError("The carry-over of the scenario switch could not be written");
                carry = false;
            }
        }
        // The player goes on as the country the switch names.
        if (m_countrySwitch && m_switchCountry > 0 && m_switchCountry < kCountryCount) {
            if (g_player) g_humanPlayerFlags[g_player->GetIndex()] = 0;
            g_humanPlayerFlags[m_switchCountry] = 1;
        }
        const std::string path = m_path;
        Shutdown();
        SetPath(path.c_str());
        m_carryOver = carry ? 1 : 0;
        Init();
    }
    m_switchPending = 0;
    m_savePending = 0;
    m_countrySwitch = 0;
}

int CVQGame::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    if (event->GetType() == _CVQEVT_GAME_STARTED_) m_started = 1;
    if (event->GetType() == _CVQEVT_GAME_END_) m_ended = 1;
    return kEventNotHandled;
}

bool IsAuthoritative() { return !g_network || !g_network->IsNetworkGame() || g_network->IsHost(); }

bool IsMultiplayerSession() { return g_network && g_network->GetPlayerCount() > 1; }

void SeedRandom(int seed) {
    VQSrand(static_cast<uint32_t>(seed));
    GetAIRandom().Seed(static_cast<uint32_t>(seed));
    g_researchRandom.Seed(static_cast<uint32_t>(seed));
}

void ResetRandomNormal() {
    const float spread = g_global ? std::fabs(g_global->miscResearch[10]) : 0.0f;
    if (spread >= 0.01f)
        g_researchRandom.SetSpread(spread);
    else
        g_researchRandom.TurnOff();
    g_researchRandom.DropKept();
}
