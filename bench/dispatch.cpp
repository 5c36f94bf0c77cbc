// A country's receiver under a million events: codes it handles itself (the table and the codes
// taken before it, with bodies that only record or answer), and a code nobody claims, walked
// through the country's 50 units to its diplomatic record.
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "world/Province.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// One benchmark iteration is this whole run of calls, so the reported time is per million events,
// not per event.
constexpr int kEvents = 1000000;
constexpr int kUnits = 50;
constexpr int kProvinces = 51;

// Holds one country with its units on a small map. The rules and the country are member
// initialisers, so they are constructed, in that order, before the constructor body builds the
// keyword map, starts the clock or sets g_global.
struct SDispatchWorld {
    std::unique_ptr<CVQGlobal> global = std::make_unique<CVQGlobal>();
    std::unique_ptr<CVQCountry> country = std::make_unique<CVQCountry>();

    SDispatchWorld() {
        BuildKeywordMap();
        // The clock has to be started before the next line, which uses g_gameClock without a
        // check.
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 0, 0, 1939));
        g_global = global.get();
        MakeProvinceArray(kProvinces);
        // Ids are also given to the border provinces that follow the ordinary ones in the array;
        // terrain is set for 1 to 50 only.
        for (int id = 0; id < kProvinces + kBorderProvinceCount; ++id) g_provinces[id].SetProvinceId(id);
        for (int id = 1; id < kProvinces; ++id) g_provinces[id].SetTerrain(kTerrainClear);
        country->SetID(CVQID(kIdTypeCountry, 1));
        g_countries[1] = country.get();
        for (int u = 0; u < kUnits; ++u) {
            // The country takes over the unit; the returned pointer serves only to finish setting
            // it up.
            CVQUnit* unit = country->AdoptUnit(MakeUnit(kUnitLand, 1));
            unit->AssignNewID();
            // Unit u stands in province u + 1, so the 50 units fill provinces 1 to 50 and index 0
            // stays empty.
            unit->SetLocation(u + 1);
            unit->AddDivision(0, "division")->m_strength = 60.0f;
        }
    }
    ~SDispatchWorld() {
        // The country is destroyed while the provinces, the rules and the clock still exist, so
        // its destructor and those of its units can still reach them.
        g_countries[1] = nullptr;
        country.reset();
        FreeProvinceArray();
        g_global = nullptr;
        CGameClock::Stop();
    }

    // Makes one event per code, addressed to the country. They are built before timing and reused,
    // so allocation is not measured.
    std::vector<std::unique_ptr<CVQEvent>> Events(std::initializer_list<int> codes) const {
        std::vector<std::unique_ptr<CVQEvent>> events;
        for (int code : codes) events.push_back(std::make_unique<CVQRecordEvent>(code, country->GetID()));
        return events;
    }
};

void Dispatch(benchmark::State& state, std::initializer_list<int> codes) {
    SDispatchWorld world;
    const auto events = world.Events(codes);
    // The events are taken in turn: with ten codes each is sent 100,000 times per iteration, with
    // a single code it is sent a million times. DoNotOptimize keeps the handler's result from
    // being discarded by the compiler.
    for (auto _ : state)
        for (int i = 0; i < kEvents; ++i)
            benchmark::DoNotOptimize(world.country->HandleEvent(events[static_cast<size_t>(i) % events.size()].get()));
    // This counter kind multiplies the value by the number of iterations and divides by the
    // elapsed time, which turns the fixed kEvents into events per second.
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(kEvents), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DispatchHandledCodes(benchmark::State& state) {
    Dispatch(state, {_CVQEVT_PROVBATTLELOST_, _CVQEVT_PROVSIEGEWON_, _CVQEVT_PROVSIEGELOST_, _CVQEVT_SET_SEND_DATE_,
                     _CVQEVT_ENABLE_GODMODE_, _CVQEVT_DISABLE_GODMODE_, _CVQEVT_ADD_VP_, _CVQEVT_CHECK_ECO_DATA_,
                     _CVQEVT_HOLD_ELECTION_, _CVQEVT_DETECT_UNITS_});
}
BENCHMARK(BM_DispatchHandledCodes)->Unit(benchmark::kMillisecond);

// No handler of the country claims it and every unit lets it pass.
void BM_DispatchDefaultPath50Units(benchmark::State& state) { Dispatch(state, {_CVQEVT_LOCK_DIVISION_}); }
BENCHMARK(BM_DispatchDefaultPath50Units)->Unit(benchmark::kMillisecond);

}  // namespace
