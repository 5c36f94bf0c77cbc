// The game-year world of the computer players: 100 countries made through the factory on a grid
// of 10 x 11 blocks of 5 x 5 land provinces. A strip of 10 sea provinces (one beside each block)
// runs above every row of blocks, cut into two sea areas of 5; blocks of one row touch by land,
// rows meet only by sea. Each block has two ports with naval bases on the sea above it and an air
// base in its middle. Country 1 is a major power of 11 blocks (the first four of the first two
// rows and three of the third: 275 provinces in three land areas) with 109 armies and 20
// transport fleets, at war with three: the blocks beside its first and third areas and one it
// reaches only by sea; its capital lies in its middle area, which has no front. Each other
// country holds one block and 9 armies of 3 divisions (1,091 armies in all), at war with the
// block beside it and the block across the sea, except the last, which is at peace and keeps
// 100 armies at home; every country has one air unit of 2 wings (flying, away from its base), a
// battle fleet and a transport fleet.
//
// Every hour the provinces and the rules object hear the hour (and at midnight the day, the
// countries too), then the scheduler runs everything due: the agents' ticks, the countries'
// own orders and the requests. The servers count the requests and run only the diplomatic ones
// (offers reach the countries, which answer) and the unit moves (armies march, fleets sail,
// transports embark); the rest (production, combat requests, organisation) is dropped.
#pragma once

#include "ai/AIKing.h"
#include "ai/AISubscriber.h"
#include "ai/Preferences.h"
#include "ai/StrengthHistory.h"
#include "ai/TickSampler.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "country/diplomacy/Diplomacy.h"
#include "engine/draw/UnitSprite.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/servers/Servers.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyTeam.h"
#include "world/AreaGraph.h"
#include "world/Areas.h"
#include "world/Building.h"
#include "world/NavalDistance.h"
#include "world/Province.h"
#include "world/Weather.h"

#include "BenchRules.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include <unistd.h>

namespace ai_year {

constexpr int kBlockSide = 5;
constexpr int kGridSide = 10;  // blocks per row
constexpr int kGridRows = 11;  // rows of blocks
constexpr int kCountries = 100;
constexpr int kMajor = 1;
constexpr int kQuiet = kCountries;  // the country at peace
constexpr int kLandSide = kBlockSide * kGridSide;  // land provinces per map row
constexpr int kLandRows = kBlockSide * kGridRows;
constexpr int kLandProvinces = kLandSide * kLandRows;
constexpr int kSeaProvinces = kGridSide * kGridRows;  // a strip of 10 above each row of blocks
constexpr int kArmies = 9;
constexpr int kMajorArmies = 109;
constexpr int kQuietArmies = 100;
constexpr int kMajorTransportFleets = 20;
constexpr int kDivisionsPerArmy = 3;
constexpr int kTechsPerArea = 12;
constexpr float kShipRange = 5000.0f;
constexpr int kTeams = 6;

inline int LandId(int x, int y) { return 1 + y * kLandSide + x; }
// The sea province beside the top row of block (bx, row).
inline int SeaId(int bx, int row) { return 1 + kLandProvinces + row * kGridSide + bx; }
inline bool IsMajorBlock(int bx, int by) { return by < 3 && bx < 4 && !(by == 2 && bx == 3); }
// The country of the block: the major's blocks, then the others in order.
inline int CountryAt(int bx, int by) {
    if (IsMajorBlock(bx, by)) return kMajor;
    int index = by * kGridSide + bx;
    for (int before = 0; before < by * kGridSide + bx; ++before)
        if (IsMajorBlock(before % kGridSide, before / kGridSide)) --index;
    return 2 + index;
}

// The host's dispatcher for the benchmark: counts every request by server and runs only the
// diplomatic ones and the unit moves.
class CCountingServer : public CVQServer {
public:
    int HandleEvent(CVQEvent* event) override {
        const int server = event ? event->GetAddressee().id : 0;
        ++requests;
        ++byServer[server];
        if (server == kServerDiplomacy || server == kServerUnits) return CVQServer::HandleEvent(event);
        return kEventNotHandled;
    }
    int64_t requests = 0;
    std::map<int, int64_t> byServer;
};

// Hears every notification the AI sends, listed last on each list: counts the notices and the
// agents each reached (the list of its type, and a unit's owning agent).
class CNoticeCounter : public CAIAgent {
public:
    CNoticeCounter() : CAIAgent(nullptr) {}
    CAIKing* GetKing() override { return nullptr; }
    void OnArmyEntered(CVQUnit* unit) override { Heard(AIN_ARMY_ENTERED, unit); }
    void OnFleetEntered(CVQUnit* unit) override { Heard(AIN_FLEET_ENTERED, unit); }
    void OnArmyStopped(CVQUnit* unit) override { Heard(AIN_ARMY_STOPPED, unit); }
    void OnFleetStopped(CVQUnit* unit) override { Heard(AIN_FLEET_STOPPED, unit); }
    void OnArmyCompleted(CVQUnit* unit) override { Heard(AIN_ARMY_COMPLETED, unit); }
    void OnFleetCompleted(CVQUnit* unit) override { Heard(AIN_FLEET_COMPLETED, unit); }
    void OnArmyDeleted(CVQUnit* unit) override { Heard(AIN_ARMY_DELETED, unit); }
    void OnFleetDeleted(CVQUnit* unit) override { Heard(AIN_FLEET_DELETED, unit); }
    void OnAirEntered(CVQUnit* unit) override { Heard(AIN_AIR_ENTERED, unit); }
    void OnAirStopped(CVQUnit* unit) override { Heard(AIN_AIR_STOPPED, unit); }
    void OnAirCompleted(CVQUnit* unit) override { Heard(AIN_AIR_COMPLETED, unit); }
    void OnAirDeleted(CVQUnit* unit) override { Heard(AIN_AIR_DELETED, unit); }
    void OnArmyCombatStarted(CVQUnit* unit) override { Heard(AIN_ARMY_COMBAT_STARTED, unit); }
    void OnFleetCombatStarted(CVQUnit* unit) override { Heard(AIN_FLEET_COMBAT_STARTED, unit); }
    void OnAirCombatStarted(CVQUnit* unit) override { Heard(AIN_AIR_COMBAT_STARTED, unit); }
    void OnArmyCombatEnded(CVQUnit* unit) override { Heard(AIN_ARMY_COMBAT_ENDED, unit); }
    void OnFleetCombatEnded(CVQUnit* unit) override { Heard(AIN_FLEET_COMBAT_ENDED, unit); }
    void OnAirCombatEnded(CVQUnit* unit) override { Heard(AIN_AIR_COMBAT_ENDED, unit); }
    void OnBattleResult(int, CVQCombat*, int) override { Heard(AIN_BATTLE_RESULT); }
    void OnProvinceControlChanged(CVQCountry*, CProvince*) override { Heard(AIN_CONTROL_CHANGED); }
    void OnOwnerSet(CVQCountry*, CProvince*) override { Heard(AIN_OWNER_SET); }
    void OnArmyCreated(CProvince*) override { Heard(AIN_ARMY_CREATED); }
    void OnConvoyLosses(CVQCountry*, CProvince*) override { Heard(AIN_CONVOY_LOSSES); }
    void OnPeace(CVQCountry*, CVQCountry*) override { Heard(AIN_PEACE); }
    void OnWar(CVQCountry*, CVQCountry*) override { Heard(AIN_WAR); }
    // Joined and left reach the same callback; their lists are alike in this world.
    void OnAllianceChanged(CVQCountry*, CVQCountry*) override { Heard(AIN_ALLIANCE_JOINED); }
    void OnLeaderArrived(CVQCountry*, int) override { Heard(AIN_LEADER_ARRIVED); }
    int64_t notices = 0;
    int64_t reached = 0;

private:
    void Heard(int type, const CVQUnit* unit = nullptr) {
        ++notices;
        reached += g_aiSubscribers[type].GetCount() + (unit && unit->m_agent ? 1 : 0);
    }
};

// The thread's processor time in seconds: the machine is shared, so waiting for a core is not
// counted.
inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// What a span timed by two ThreadSeconds calls with nothing between them measures (a reading of
// the clock costs about 0.2 us): taken from every timed span, so that the spans' sums hold the
// timed work alone.
inline double EmptySpanSeconds() {
    static const double empty = [] {
        constexpr int kSpans = 2000;
        std::vector<double> spans(kSpans);
        for (double& span : spans) {
            const double start = ThreadSeconds();
            span = ThreadSeconds() - start;
        }
        std::nth_element(spans.begin(), spans.begin() + kSpans / 2, spans.end());
        return spans[kSpans / 2];
    }();
    return empty;
}

struct SShare {
    int64_t count = 0;
    double seconds = 0.0;
};

// What the scheduler ran, by kind.
struct SRunCounts {
    int64_t ticks = 0;          // agents' ticks (191)
    int64_t requests = 0;       // events to the servers
    int64_t countryEvents = 0;  // events to countries: their own orders, offers and answers
    int64_t other = 0;
    int64_t offers = 0;         // peace, alliance and access offers the countries answered
    int64_t diplomatic = 0;     // diplomatic events: proposals and their outcomes
    int64_t kills = 0;          // agents' deferred deletions (192)
    // The agents' ticks and the kings' request processing (198) by the agent's kind, and the
    // rest of what ran: processor time.
    std::map<std::string, SShare> agents;
    SShare requestProcessing, otherEvents, worldHours;
};

struct SWorld {
    std::unique_ptr<CVQGlobal> global = std::make_unique<CVQGlobal>();
    CVQObjectList countryObjects;
    std::vector<CVQAI*> countries;
    std::vector<std::unique_ptr<CTechnologyTeam>> teams;
    // The sides of the wars at the start. The rules object owns the wars and the countries their
    // units: the game deletes an ended war or a disbanded unit itself.
    std::vector<std::pair<int, int>> wars;
    std::unique_ptr<CUnitSpriteDefs> spriteDefs;
    CCountingServer* server = nullptr;
    CAreaTable savedAreas;
    std::unique_ptr<CNoticeCounter> noticeCounter;
    CGameDate date{0, 0, 0, 1939};
    std::filesystem::path savedFolder, workFolder;
    SRunCounts counts;
    bool computerPlayers;

    explicit SWorld(bool withComputerPlayers) : computerPlayers(withComputerPlayers) {
        // The invasion log goes to the working folder: a folder of the benchmark's own.
        savedFolder = std::filesystem::current_path();
        workFolder = std::filesystem::temp_directory_path() / ("vq_bench_aiyear_world_" + std::to_string(getpid()));
        std::filesystem::create_directories(workFolder);
        std::filesystem::current_path(workFolder);
        // The sample world is read through links in that folder, so that the logs the reading
        // writes stay there too.
        for (const auto& entry : std::filesystem::directory_iterator(VQ_DATA_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "Error.txt" || name == "ParsingErrors.csv" || name == "netlog.txt") continue;
            std::filesystem::create_symlink(entry.path(), workFolder / name);
        }
        BuildKeywordMap();
        SetDataRoot(workFolder);
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(date);
        g_global = global.get();
        g_countryObjects = &countryObjects;
        GetAIRandom().Seed(4711);
        global->strengthHistories.assign(kStrengthHistoryCount, CStrengthHistory());
        float* economy = g_global->miscEconomy;
        economy[9] = 1.0f, economy[10] = 0.5f, economy[32] = 0.5f, economy[38] = 20.0f, economy[39] = 10.0f;
        economy[82] = 0.05f, economy[91] = 0.02f, economy[101] = 10.0f, economy[102] = 0.5f;
        SetBenchRules(*global, date, kShipRange);
        AddModel(30, kUnitNaval, 2.0f, 150);
        BuildMap();
        MakeCountries();
        MakeWars();
        MakeTechnologies();
        BuildSeaAndLakeAreas();
        RecomputeRelationFlags();
        CreateSessionServers();
        delete g_server;
        g_server = server = new CCountingServer();
        g_computerPlayersHeld = !computerPlayers;
        for (CVQAI* country : countries) country->StartAI();
        noticeCounter = std::make_unique<CNoticeCounter>();
        noticeCounter->SetOwner(nullptr);
        for (int type = 0; type < kAINotificationCount; ++type) noticeCounter->Subscribe(type);
        // The wars in progress, as the game's start announces them.
        for (auto [a, b] : wars) NotifyAISubscribers2(AIN_WAR, &CAIAgent::OnWar, g_countries[a], g_countries[b]);
        RunDue();
    }

    ~SWorld() {
        for (CVQAI* country : countries) country->ShutdownAI();
        noticeCounter.reset();
        g_scheduler.RemoveAll();
        for (auto& list : g_aiSubscribers) list.RemoveAll();
        for (CVQAI* country : countries) country->tech_team.RemoveAll();
        teams.clear();
        DeleteSessionServers();
        DestroyTechnologyAreas();
        DestroyAllAreas();
        for (CVQAI* country : countries) g_countries[country->GetIndex()] = nullptr;
        countryObjects.DeleteAll();
        g_countryObjects = nullptr;
        g_weatherPatterns.clear();
        FreeNavalDistances();
        FreeProvinceArray();
        g_areaTable = savedAreas;
        g_global = nullptr;
        global.reset();
        g_computerPlayersHeld = false;
        CGameClock::Stop();
        ResetIdentityMaps();
        SetDataRoot({});
        CloseInvasionLog();
        std::filesystem::current_path(savedFolder);
        std::filesystem::remove_all(workFolder);
    }

    void AddModel(int type, int kind, float cost, int days) {
        std::unique_ptr<CDivisionTemplate> model = MakeBenchModel(type, kind, cost, days);
        if (kind == kUnitNaval) model->values[12] = kShipRange;
        global->divisionModels[type].push_back(std::move(model));
    }

    void BuildMap() {
        const int count = 1 + kLandProvinces + kSeaProvinces;
        MakeProvinceArray(count);
        for (int id = 0; id < count + kBorderProvinceCount; ++id) g_provinces[id].SetProvinceId(id);
        g_provinces[0].SetTerrain(kTerrainSea);
        g_provinces[0].SetGroups(kAreaNone, 0, 0, 0);
        // Area records: 0 none, 1 lakes, then a land area per block, then two sea areas per strip.
        savedAreas = g_areaTable;
        g_areaTable = CAreaTable();
        const int firstSeaArea = 2 + kGridSide * kGridRows;
        g_areaTable.records.resize(static_cast<size_t>(firstSeaArea + 2 * kGridRows));
        for (size_t i = 0; i < g_areaTable.records.size(); ++i) {
            AreaRecord& record = g_areaTable.records[i];
            record.index = static_cast<int>(i);
            record.name = "AREA_" + std::to_string(i);
            record.kind = static_cast<int>(i) >= firstSeaArea ? kAreaKindSea : kAreaKindLand;
        }
        g_areaTable.firstLand = 2;
        g_areaTable.firstMixed = g_areaTable.firstSea = firstSeaArea;
        // The sample AI files name these sea areas (the admirals' "ignore" lists): the first sea
        // areas of this world take their names, so the files read as they do on the sample map.
        constexpr const char* kSeaAreasTheFilesName[] = {"Baltic Sea 1", "North Sea 2", "Celtic Sea 1"};
        for (size_t i = 0; i < std::size(kSeaAreasTheFilesName); ++i) {
            AreaRecord& record = g_areaTable.records[static_cast<size_t>(firstSeaArea) + i];
            record.name = NormaliseAreaName(kSeaAreasTheFilesName[i]);
            g_areaTable.byName[record.name] = record.index;
        }
        auto link = [](int a, int b) {
            g_provinces[a].AddNeighbour({b, kAdjacencyPlain, 0});
            g_provinces[b].AddNeighbour({a, kAdjacencyPlain, 0});
        };
        for (int y = 0; y < kLandRows; ++y)
            for (int x = 0; x < kLandSide; ++x) {
                const int id = LandId(x, y);
                CProvince& p = g_provinces[id];
                const int block = (y / kBlockSide) * kGridSide + x / kBlockSide;
                p.SetTerrain(kTerrainClear);
                p.SetGroups(2 + block, y / kBlockSide, 0, 0);
                p.centrePosition = p.unitPosition = CPoint(x * 40, y * 40 + (y / kBlockSide) * 40);
                g_areaTable.records[static_cast<size_t>(2 + block)].provinces.push_back(&p);
                if (x + 1 < kLandSide) link(id, LandId(x + 1, y));
                // Rows of blocks meet only by sea.
                if (y + 1 < kLandRows && (y + 1) % kBlockSide != 0) link(id, LandId(x, y + 1));
            }
        // The sea indices: the sea provinces first, then the ports.
        int seaIndex = 0;
        for (int row = 0; row < kGridRows; ++row)
            for (int bx = 0; bx < kGridSide; ++bx) {
                const int id = SeaId(bx, row);
                CProvince& sea = g_provinces[id];
                const int area = firstSeaArea + row * 2 + bx / (kGridSide / 2);
                sea.SetTerrain(kTerrainSea);
                sea.SetGroups(area, 20 + row * 2 + bx / (kGridSide / 2), 0, 0);
                sea.seaIndex = seaIndex++;
                sea.centrePosition = sea.unitPosition = CPoint(bx * 200 + 80, row * 240 - 20);
                g_areaTable.records[static_cast<size_t>(area)].provinces.push_back(&sea);
                if (bx + 1 < kGridSide) link(id, SeaId(bx + 1, row));
                for (int i = 0; i < kBlockSide; ++i) {
                    const int x = bx * kBlockSide + i;
                    link(id, LandId(x, row * kBlockSide));
                    g_provinces[LandId(x, row * kBlockSide)].coastal = 1;
                    g_provinces[LandId(x, row * kBlockSide)].beachFrame = 1;
                    if (row > 0) {
                        link(id, LandId(x, row * kBlockSide - 1));
                        g_provinces[LandId(x, row * kBlockSide - 1)].coastal = 1;
                        g_provinces[LandId(x, row * kBlockSide - 1)].beachFrame = 1;
                    }
                }
            }
        for (int row = 0; row < kGridRows; ++row) {
            AreaRecord& west = g_areaTable.records[static_cast<size_t>(firstSeaArea + row * 2)];
            AreaRecord& east = g_areaTable.records[static_cast<size_t>(firstSeaArea + row * 2 + 1)];
            west.neighbours.insert(east.index);
            east.neighbours.insert(west.index);
        }
        // Two ports with naval bases in the top row of each block.
        spriteDefs = std::make_unique<CUnitSpriteDefs>();
        if (!g_unitSpriteDefs) g_unitSpriteDefs = std::move(spriteDefs);
        for (int by = 0; by < kGridRows; ++by)
            for (int bx = 0; bx < kGridSide; ++bx)
                for (int i : {1, 3}) {
                    CProvince& port = g_provinces[LandId(bx * kBlockSide + i, by * kBlockSide)];
                    port.portSpriteFlag = 1;
                    port.SetPortSeaZone(SeaId(bx, by));
                    port.MakePort();
                    port.AddBuilding(kBuildingTypeNavalBase, 2.0f);
                    port.hasNavalBase = 1;
                    port.seaIndex = seaIndex++;
                }
        // Sailing distances: map distance between every two sea-indexed provinces.
        FreeNavalDistances();
        g_navalDistance = new float[static_cast<size_t>(kNavalTableSide) * kNavalTableSide]();
        std::vector<const CProvince*> indexed;
        for (int id = 1; id < count; ++id)
            if (g_provinces[id].seaIndex >= 0) indexed.push_back(&g_provinces[id]);
        for (const CProvince* a : indexed)
            for (const CProvince* b : indexed)
                g_navalDistance[static_cast<size_t>(a->seaIndex) * kNavalTableSide + static_cast<size_t>(b->seaIndex)] =
                    static_cast<float>(std::abs(a->centrePosition.x - b->centrePosition.x) +
                                       std::abs(a->centrePosition.y - b->centrePosition.y));
    }

    void MakeCountries() {
        std::vector<std::vector<std::pair<int, int>>> blocks(kCountries + 1);
        for (int by = 0; by < kGridRows; ++by)
            for (int bx = 0; bx < kGridSide; ++bx) blocks[static_cast<size_t>(CountryAt(bx, by))].push_back({bx, by});
        for (int c = 1; c <= kCountries; ++c) {
            g_humanPlayerFlags[c] = 0;
            auto* country = dynamic_cast<CVQAI*>(CreateSpecialCountry(c));
            if (!country) std::abort();  // the factory must make computer players here
            countries.push_back(country);
            const auto& owned = blocks[static_cast<size_t>(c)];
            for (auto [bx, by] : owned)
                for (int y = by * kBlockSide; y < (by + 1) * kBlockSide; ++y)
                    for (int x = bx * kBlockSide; x < (bx + 1) * kBlockSide; ++x) {
                        const int id = LandId(x, y);
                        CProvince& p = g_provinces[id];
                        p.owner = p.controller = country;
                        p.effectivity = 1.0f;
                        p.maxOil = p.maxMetal = p.maxEnergy = p.maxRareMaterials = static_cast<float>(id % 4);
                        p.effectiveResistance = static_cast<float>(id % 20);
                        p.controlDate = CGameDate(0, 0, 0, 1938);
                        p.AddBuilding(1, static_cast<float>(1 + id % 5));
                        p.AddBuilding(5, 1.0f);
                        country->ownedprovinces.push_back(id);
                        country->controlledprovinces.push_back(id);
                        country->nationalprovinces.push_back(id);
                    }
            // The major's capital lies in its middle area, which has no front.
            const auto [cx, cy] = c == kMajor ? std::pair{1, 1} : owned.back();
            const int capital = LandId(cx * kBlockSide + 2, cy * kBlockSide + 2);
            country->capital = country->capitalFallback = capital;
            for (auto [bx, by] : owned) g_provinces[LandId(bx * kBlockSide + 2, by * kBlockSide + 2)].AddBuilding(kBuildingTypeAirBase, 2.0f);
            country->ChooseAIFile();
            if (c == kMajor) {
                // A major power invades by sea.
                country->ai->invasion.invasion = true;
                country->ai->invasion.max_distance = 99999.0f;
                country->ai->invasion.max_staging_distance = 20.0f;
            }
            country->money = 2000.0f;
            country->manpower = 500.0f;
            country->ic = c == kMajor ? 300 : 40 + c % 60;
            country->homePortCount = 2 * static_cast<int>(owned.size());
            country->airBaseCount = static_cast<int>(owned.size());
            std::fill(std::begin(country->pairFactor), std::end(country->pairFactor), 1.0f);
            std::fill(std::begin(country->allowed_divisions), std::end(country->allowed_divisions), true);
            country->team_slots.assign(5, CVQID());
            for (int t = 0; t < kTeams; ++t) AddBenchTeam(teams, *country, c, t);
            const int armies = c == kMajor ? kMajorArmies : c == kQuiet ? kQuietArmies : kArmies;
            for (int a = 0; a < armies; ++a) {
                // Spread over the blocks, two rows of each, away from the coast.
                const auto [bx, by] = owned[static_cast<size_t>(a) % owned.size()];
                const int slot = a / static_cast<int>(owned.size());
                const int x = bx * kBlockSide + slot % kBlockSide;
                const int y = by * kBlockSide + 1 + (slot / kBlockSide) % (kBlockSide - 1);
                CVQUnit& army = AddUnit(kUnitLand, c, LandId(x, y));
                for (int d = 0; d < kDivisionsPerArmy; ++d) Ready(*army.AddDivision(a % 3 == 0 ? 5 : 0, "Division"));
            }
            // Flying beside its base, so it leaves a record in the strength history every hour.
            CVQUnit& air = AddUnit(kUnitAir, c, capital + 1);
            air.m_base = capital;
            for (int d = 0; d < 2; ++d) Ready(*air.AddDivision(13, "Wing")).m_range = 800.0f;
            const int port = LandId(cx * kBlockSide + 1, cy * kBlockSide);
            CVQUnit& fleet = AddUnit(kUnitNaval, c, port);
            for (int type : {22, 25, 25}) Ready(*fleet.AddDivision(type, "Ship")).m_range = 10000.0f;
            fleet.m_base = port;
            // The major's transport fleets lie in the ports of its middle area.
            for (int f = 0; f < (c == kMajor ? kMajorTransportFleets : 1); ++f) {
                const int harbour = c == kMajor ? LandId((f % 4) * kBlockSide + 1 + 2 * (f / 4 % 2), kBlockSide) : port;
                CVQUnit& transports = AddUnit(kUnitNaval, c, harbour);
                for (int d = 0; d < (c == kMajor ? 3 : 2); ++d) Ready(*transports.AddDivision(30, "Transport")).m_range = 10000.0f;
                transports.m_base = harbour;
            }
            country->landStrength = static_cast<float>(armies * kDivisionsPerArmy);
            country->navalStrength = 3.0f;
            country->airStrength = 2.0f;
        }
    }

    CVQUnit& AddUnit(int kind, int owner, int province) {
        CVQUnit& unit = *MakeUnit(kind, owner).release();
        unit.AssignNewID();
        unit.SetLocation(province);
        g_countries[owner]->GetUnitList().AddTail(&unit);
        return unit;
    }
    static CDivision& Ready(CDivision& division) {
        division.m_organisation = division.m_maxOrganisation = 50.0f;
        division.m_strength = division.m_maxStrength = 100.0f;
        division.m_softAttack = division.m_defensiveness = 4.0f;
        division.m_seaAttack = division.m_airAttack = 3.0f;
        return division;
    }

    // Each other country at war with the block beside it in its row and the block across the sea.
    void MakeWars() {
        auto declare = [&](int a, int b) {
            wars.emplace_back(a, b);
            auto& war = *new CVQWar();
            war.AssignNewID();
            war.GetAttackers().GetMembers().AddTail(a);
            war.GetDefenders().GetMembers().AddTail(b);
            war.GetAttackers().m_warSide = war.GetDefenders().m_warSide = true;
            CGameDate start = date;
            start.AddDays(-30);
            war.m_startDate = start;
            global->wars.AddTail(&war);
            g_countries[a]->GetRelation(b).war = 1;
            g_countries[b]->GetRelation(a).war = 1;
            g_countries[a]->SetWarSummary(1);
            g_countries[b]->SetWarSummary(1);
        };
        // The major against the blocks beside its first and third areas and a block it reaches
        // only by sea.
        for (auto [bx, by] : {std::pair{4, 0}, {3, 2}, {4, 2}}) declare(kMajor, CountryAt(bx, by));
        auto atWar = [](int a, int b) { return g_countries[a]->GetRelation(b).war != 0; };
        for (int by = 0; by < kGridRows; ++by)
            for (int bx = 0; bx < kGridSide; ++bx) {
                const int c = CountryAt(bx, by);
                if (c == kMajor || c == kQuiet) continue;
                if (bx % 2 == 0 && bx + 1 < kGridSide) {
                    const int other = CountryAt(bx + 1, by);
                    if (other != kMajor && other != kQuiet && !atWar(c, other)) declare(c, other);
                }
                if (by % 2 == 0 && by + 1 < kGridRows) {
                    const int other = CountryAt(bx, by + 1);
                    if (other != kMajor && other != kQuiet && !atWar(c, other)) declare(c, other);
                }
            }
    }

    void MakeTechnologies() { MakeBenchTechnologyTree(kTechsPerArea, date.GetYear()); }

    CVQAI& Country(int c) { return *countries[static_cast<size_t>(c - 1)]; }
    CAIKing& King(int c) { return *Country(c).king; }

    void Offer(CVQEvent& event) {
        for (int id = 0; id < g_provinceCount; ++id) g_provinces[id].HandleEvent(&event);
        g_global->HandleEvent(&event);
    }
    // Runs everything due, counting it by kind.
    void RunDue() {
        while (std::unique_ptr<CVQEvent> event = g_scheduler.Pop()) {
            const CVQID to = event->GetAddressee();
            const int type = event->GetType();
            SShare* share = &counts.otherEvents;
            if (type == _CVQEVT_AI_TICK_) {
                ++counts.ticks;
                share = &counts.agents[AgentKind(dynamic_cast<const CAIAgent*>(LookupIdentity(to)))];
            } else if (type == _CVQEVT_TICK_RESOURCE_) {
                share = &counts.requestProcessing;
            } else if (to.type == kIdTypeServer) {
                ++counts.requests;
            } else if (to.type == kIdTypeCountry) {
                CountCountryEvent(type);
            } else {
                ++counts.other;
                if (type == _CVQEVT_KILL_) ++counts.kills;
            }
            const double start = ThreadSeconds();
            event->Process();
            share->seconds += ThreadSeconds() - start - EmptySpanSeconds();
            ++share->count;
        }
        g_scheduler.FlushOutgoing();
    }
    // The framework's own cost of one tick (posted, taken from the scheduler, delivered), one
    // deferred deletion (posted, delivered, the agent's base destructor) and one subscriber's
    // call, measured in this world as it stands (its scheduler holding every pending event) with
    // agents whose own work is nothing. Times the run's counts, it is the framework's share of
    // the AI line, apart from what the agents do in their ticks and callbacks.
    struct SFrameworkCosts {
        double tick = 0.0, kill = 0.0, call = 0.0;
    };
    SFrameworkCosts MeasureFrameworkCosts() {
        // Each tick posts the next as a working agent does, due at once, `argument` more times.
        class CProbe : public CAIAgent {
        public:
            CProbe() : CAIAgent(nullptr) {
                SetOwner(nullptr);
                Start();
            }
            CAIKing* GetKing() override { return nullptr; }
            void NotifyTick(int argument) override {
                if (argument > 0) ScheduleTickInHours(0, argument - 1);
            }
        };
        constexpr int kTicks = 200000, kKills = 1000, kSubscribers = 1000, kNotices = 500;
        SFrameworkCosts costs;
        CProbe ticking;
        double start = ThreadSeconds();
        ticking.ScheduleTickInHours(0, kTicks - 1);
        g_scheduler.RunAllDue();
        costs.tick = (ThreadSeconds() - start) / kTicks;

        std::vector<CProbe*> dying;
        for (int i = 0; i < kKills; ++i) dying.push_back(new CProbe());
        start = ThreadSeconds();
        for (CProbe* probe : dying) probe->Kill();
        g_scheduler.RunAllDue();  // each kill deletes its agent
        costs.kill = (ThreadSeconds() - start) / kKills;

        std::vector<std::unique_ptr<CProbe>> listeners;
        for (int i = 0; i < kSubscribers; ++i) {
            listeners.push_back(std::make_unique<CProbe>());
            listeners.back()->Subscribe(AIN_RESERVED_12);
        }
        std::unique_ptr<CVQUnit> unit = MakeUnit(kUnitLand, kQuiet);
        start = ThreadSeconds();
        for (int i = 0; i < kNotices; ++i) NotifyAISubscribers(AIN_RESERVED_12, &CAIAgent::OnArmyEntered, unit.get());
        costs.call = (ThreadSeconds() - start) / (static_cast<double>(kNotices) * kSubscribers);
        return costs;
    }
    // The agent's kind for the AI line; fronts and the garrison minister are both defence plans.
    static const char* AgentKind(const CAIAgent* agent) {
        if (!agent) return "(gone)";
        if (agent->IsFront()) return "Front";
        if (agent->IsGarrisonMinister()) return "GarrisonMinister";
        if (agent->IsTransportMinister()) return "TransportMinister";
        return agent->TypeName();
    }
    void CountCountryEvent(int type) {
        ++counts.countryEvents;
        if (type == _CVQEVT_DIPLOMATIC_EVENT_) ++counts.diplomatic;
        if (type == _CVQEVT_OFFER_PEACE_ || type == _CVQEVT_EXEC_INVITE_ALLIANCE_ || type == _CVQEVT_EXEC_ASKJOIN_ALLIANCE_ ||
            type == _CVQEVT_EXEC_OFFER_MILITARY_ACCESS_)
            ++counts.offers;
    }
    void Hour() {
        date.AddHours(1);
        g_gameClock->SetDate(date);
        const double start = ThreadSeconds();
        CVQTimeEvent hour(_CVQEVT_TIMER_HOUR_, g_everyoneID, 1, VQRand());
        Offer(hour);
        if (date.GetHour() == 0) {
            CVQTimerEvent day(_CVQEVT_TIMER_DAY_, date);
            Offer(day);
            for (CVQAI* country : countries) country->HandleEvent(&day);
        }
        counts.worldHours.seconds += ThreadSeconds() - start - EmptySpanSeconds();
        ++counts.worldHours.count;
        RunDue();
    }
};

}  // namespace ai_year
