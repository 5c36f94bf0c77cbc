// Feeds arbitrary bytes to the reader of scenarios and saved games as a game load reads them:
// every top-level object (header, global data, provinces, countries with their units, leaders,
// divisions and rule blocks, events, battles, the map and interface blocks), then writes the
// world that was read back out as a saved game and empties it for the next run.
#include "FuzzData.h"

#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/VQObj.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/Scheduler.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "military/UnitTypes.h"
#include "persistence/SavedGame.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptWriter.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "scripted/Flags.h"
#include "scripted/GameEvent.h"
#include "world/Province.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr int kProvinces = 40;
constexpr int kModelsPerType = 3;
constexpr char kGameFile[] = "scenarios\\fuzz.vqg";
constexpr char kSaveFile[] = "scenarios\\save games\\fuzz.vqg";

std::unique_ptr<CDivisionTemplate> MakeModel(int kind) {
    std::unique_ptr<CDivisionTemplate> model(MakeDivisionTemplate(kind));
    CScriptReader reader;
    reader.OpenText("defaultorganisation = 30 morale = 40 maxspeed = 4 supplyconsumption = 2 }", "model.txt");
    model->Read(reader);
    return model;
}

// Forty provinces in four land areas with a lake in each ten; a few models of every unit type;
// a rules object, an event server and a clock.
bool Initialise() {
    fuzz::UseFuzzFolder("vq_fuzz_gamefile");
    BuildKeywordMap();
    MakeProvinceArray(kProvinces);
    for (int id = 0; id < kProvinces; ++id) {
        g_provinces[id].SetProvinceId(id);
        g_provinces[id].terrain = id % 10 == 9 ? kTerrainInlandWater : 0;
        g_provinces[id].SetGroups(id == 0 ? kAreaNone : 1 + id / 10, 0, 0, 0);
    }
    static CVQGlobal global;
    g_global = &global;
    for (int type = 0; type < kDivisionTypeCount; ++type)
        for (int model = 0; model < kModelsPerType; ++model)
            global.divisionModels[type].push_back(MakeModel(type <= 11 ? 2 : type <= 20 ? 1 : 4));
    for (int type = 0; type < kBrigadeTypeCount; ++type)
        for (int model = 0; model < kModelsPerType; ++model) global.brigadeModels[type].push_back(MakeModel(2));
    CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
    return true;
}

// What one read leaves behind goes before the next, as between two games.
void EmptyWorld() {
    DeleteDiplomaticObjects();
    for (CVQCountry* country : g_countries)
        if (country) country->ShutdownAI();
    delete g_countryObjects;
    g_countryObjects = nullptr;
    std::fill(std::begin(g_countries), std::end(g_countries), nullptr);
    g_scheduler.RemoveAll();
    delete g_gameEventServer;
    g_gameEventServer = nullptr;
    DeleteScenarioInformation();
    ResetSavedGameState();
    g_leaders.clear();
    g_global->EmptyPools();
    g_global->flags.reset();
    for (int id = 0; id < kProvinces; ++id) {
        g_provinces[id].owner = nullptr;
        g_provinces[id].controller = nullptr;
        g_provinces[id].unenterable = 0;
    }
    ResetIdentityMaps();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool initialised = Initialise();
    (void)initialised;
    fuzz::WriteGameFile(kGameFile, data, size);
    g_countryObjects = new CVQObjectList;
    g_gameEventServer = new CVQGameEventServer;
    g_global->flags = std::make_unique<CFlags>();
    SetIDGenerator(CVQID(), 0);
    try {
        CScriptReader reader;
        if (reader.Open(kGameFile, "r")) reader.ReadFile();
        reader.Close();
        // Whatever was read can be written again.
        CScriptWriter writer;
        if (writer.Open(kSaveFile)) (void)writer.WriteSavedGame();
        writer.Close();
    } catch (const fuzz::SFailReport& report) {
        fuzz::Check(report.length < 4096);
    }
    EmptyWorld();
    fuzz::EmptyLogsNowAndThen();
    return 0;
}
