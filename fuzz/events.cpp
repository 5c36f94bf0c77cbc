// Feeds arbitrary bytes to the scripted-event files as the game loads them (the event blocks,
// their triggers, actions and commands, and the files they include), then treats every event
// read as a check does for each country of a small world: the trigger is evaluated and
// described, and the commands' targets are resolved and checked for validity.
#include "FuzzData.h"

#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "events/Scheduler.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "scripted/Flags.h"
#include "scripted/GameEvent.h"
#include "scripted/Trigger.h"
#include "world/Province.h"

#include <memory>
#include <vector>

namespace {

constexpr int kProvinces = 24;
constexpr int kCountries[] = {1, 2, 3, 4};
constexpr char kEventFile[] = "db\\events\\fuzz.txt";

std::vector<char> g_description(32876 + 1);

// Four countries, each owning and holding six provinces; a rules object with its flags; a clock.
bool Initialise() {
    fuzz::UseFuzzFolder("vq_fuzz_events");
    BuildKeywordMap();
    static CVQGlobal global;
    global.flags = std::make_unique<CFlags>();
    g_global = &global;
    CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
    g_gameClock->SetDate(CGameDate(0, 0, 0, 1936));
    MakeProvinceArray(kProvinces);
    for (int id = 0; id < kProvinces; ++id) g_provinces[id].SetProvinceId(id);
    for (int country : kCountries) {
        g_humanPlayerFlags[country] = 2;
        CVQCountry* made = CreateSpecialCountry(country);
        fuzz::Check(made != nullptr);
        g_humanPlayerFlags[country] = 0;
        for (int id = country * 6 - 6 + 1; id < country * 6 && id < kProvinces; ++id) {
            g_provinces[id].AssignOwner(made);
            g_provinces[id].AssignController(made);
            made->ownedprovinces.push_back(id);
            made->controlledprovinces.push_back(id);
            made->nationalprovinces.push_back(id);
        }
        made->capital = country * 6 - 5;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool initialised = Initialise();
    (void)initialised;
    fuzz::WriteGameFile(kEventFile, data, size);
    {
        CVQGameEventServer server;
        CVQGameEventServer* const previous = g_gameEventServer;
        g_gameEventServer = &server;
        try {
            server.LoadEventDatabase(kEventFile);
        } catch (const fuzz::SFailReport& report) {
            fuzz::Check(report.length < 4096);
        }
        for (const auto& event : server.GetEvents()) {
            for (int country : kCountries) {
                event->country = GetCountry(country);
                VQSrand(static_cast<uint32_t>(event->GetEventID()));
                SeedTriggerRandom(static_cast<uint32_t>(country));
                (void)event->EvaluateTrigger();
                g_description[0] = '\0';
                event->trigger.Describe(event->country, g_description.data(), false, 0, g_description.size() - 1);
                event->ResolveAllCommandTargets();
                (void)event->CheckActionsValid();
            }
        }
        g_scheduler.RemoveAll();
        g_gameEventServer = previous;
    }
    RemoveDataFile(kEventFile);
    fuzz::EmptyLogsNowAndThen();
    return 0;
}
