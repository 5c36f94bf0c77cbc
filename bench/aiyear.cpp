// The computer players' hot paths on the game-year world (AIYearWorld.h), after three game days
// of play so that fronts, garrisons and plans stand: reading the preference files of 100
// countries, the hourly strength upkeep, a king's tick, a foreign minister's tick, one army
// request pass over 100 candidates, a front's tick, the king's front update, a garrison pass, an
// invasion plan and the transport minister's tock. Each measured call is timed alone (processor time); what it queued
// runs between calls (the world's servers count the requests and run only the diplomatic ones and
// the moves), so every call sees the world its last one left.
#include "AIYearWorld.h"

#include "ai/AIPlan.h"
#include "ai/AIRequest.h"
#include "ai/AirPlan.h"
#include "ai/ministers/AIForeignMinister.h"
#include "ai/operations/Admiral.h"
#include "ai/operations/AirMarshal.h"
#include "ai/operations/AirOOB.h"
#include "ai/operations/Front.h"
#include "ai/operations/GarrisonMinister.h"
#include "ai/operations/TransportMinister.h"
#include "persistence/ScriptWriter.h"
#include "platform/DataPath.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ai_year::SWorld;
using ai_year::ThreadSeconds;

CDivision& Ready(CDivision& division) { return SWorld::Ready(division); }

constexpr int kWarmUpHours = 72;

// The world after three days of play, made once for every benchmark below (each goes on from
// where the one before left it) and ended with the program.
SWorld& PlayedWorld() {
    static const std::unique_ptr<SWorld> world = [] {
        auto made = std::make_unique<SWorld>(true);
        for (int hour = 0; hour < kWarmUpHours; ++hour) made->Hour();
        return made;
    }();
    return *world;
}

// Times the work alone in each iteration (processor time), then runs what it queued.
template <class F>
void TimeEach(benchmark::State& state, SWorld& world, F&& work) {
    for (auto _ : state) {
        const double start = ThreadSeconds();
        work();
        state.SetIterationTime(ThreadSeconds() - start);
        world.RunDue();
    }
}

// ---- Preferences: the default file and the country's own one for each of 100 countries, as
// the set-up reads them (and the yearly re-read of a country whose preferences ask for it).
void BM_ReadPreferenceFiles(benchmark::State& state) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "vq_bench_aiyear";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "ai");
    const std::filesystem::path data(VQ_DATA_DIR);
    for (const char* name : {"default.ai", "minor_default.ai"}) std::filesystem::copy_file(data / "ai" / name, root / "ai" / name);
    std::stringstream own;
    own << std::ifstream(data / "ai" / "GER.ai").rdbuf();
    BuildKeywordMap();
    SetDataRoot(root);
    CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
    g_gameClock->SetDate(CGameDate(0, 0, 0, 1939));
    std::vector<std::unique_ptr<CVQCountry>> countries;
    for (int c = 1; c <= ai_year::kCountries; ++c) {
        countries.push_back(std::make_unique<CVQCountry>());
        countries.back()->SetID(CVQID(kIdTypeCountry, static_cast<uint16_t>(c)));
        std::ofstream(root / "ai" / (std::string(CountryTagFromId(c)) + ".ai")) << own.str();
    }
    for (auto _ : state)
        for (auto& country : countries) country->ChooseAIFile();
    int switched = 0;
    for (auto& country : countries) switched += country->ai && country->ai->yearlyFileChoice ? 1 : 0;
    state.counters["files"] = 2.0 * static_cast<double>(countries.size());
    state.counters["yearly_rereads"] = switched;
    countries.clear();
    CGameClock::Stop();
    SetDataRoot({});
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_ReadPreferenceFiles)->Unit(benchmark::kMillisecond);

// ---- The hourly strength upkeep: every history pruned, then every land unit and every air
// unit away from its base recorded.
void BM_StrengthUpkeep(benchmark::State& state) {
    SWorld* world = &PlayedWorld();
    std::vector<CStrengthHistory>& histories = g_global->strengthHistories;
    // The clock moves on an hour each time, so the air records older than 100 hours leave.
    CGameDate date = GetCurrentDate();
    const CGameDate saved = date;
    for (auto _ : state) {
        date.AddHours(1);
        g_gameClock->SetDate(date);
        const double start = ThreadSeconds();
        PruneStrengthHistories(histories);
        RecordUnitStrengths(histories);
        state.SetIterationTime(ThreadSeconds() - start);
    }
    int armies = 0, air = 0;
    for (CVQAI* country : world->countries)
        for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) {
                armies += node->value->IsArmy() ? 1 : 0;
                air += node->value->IsAir() ? 1 : 0;
            }
    size_t queued = 0;
    for (const CStrengthHistory& history : histories) queued += history.m_queue.size();
    state.counters["armies"] = armies;
    state.counters["air_units"] = air;
    state.counters["air_records"] = static_cast<double>(queued);
    // Back to the world's hour; the records of the hours run here go.
    g_gameClock->SetDate(saved);
    for (CStrengthHistory& history : histories) history.Clear();
}
BENCHMARK(BM_StrengthUpkeep)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- A king's tick: argument 1 the major power, 2 an ordinary country at war.
void BM_KingTick(benchmark::State& state) {
    SWorld* world = &PlayedWorld();
    const int c = state.range(0) == 1 ? ai_year::kMajor : ai_year::CountryAt(5, 5);
    CAIKing& king = world->King(c);
    TimeEach(state, *world, [&] { king.NotifyTick(0); });
    state.counters["fronts"] = static_cast<double>(king.GetFronts().size());
    state.counters["provinces"] = static_cast<double>(king.GetProvinces().size());
}
BENCHMARK(BM_KingTick)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- A foreign minister's tick (its espionage and diplomatic steps): argument 1 the major power
// at war with three countries, 2 an ordinary country at war.
void BM_ForeignMinisterTick(benchmark::State& state) {
    SWorld* world = &PlayedWorld();
    const int c = state.range(0) == 1 ? ai_year::kMajor : ai_year::CountryAt(5, 5);
    CAIForeignMinister* minister = world->King(c).GetForeignMinister();
    if (!minister) {
        state.SkipWithError("the country has no foreign minister");
        return;
    }
    TimeEach(state, *world, [&] { minister->NotifyTick(0); });
}
BENCHMARK(BM_ForeignMinisterTick)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A plan that asks for armies and takes none, so every pass weighs every candidate.
class CRefusingPlan : public CAIPlan {
public:
    using CAIPlan::CAIPlan;
    int GetPlanType() const override { return kPlanDefend; }
    bool ReceiveArmy(CVQUnit*) override {
        ++offered;
        return false;
    }
    int64_t offered = 0;
};

// ---- One army request pass of the country at peace: its 100 armies are the candidates.
void BM_ArmyRequestPass(benchmark::State& state) {
    SWorld* world = &PlayedWorld();
    CAIKing& king = world->King(ai_year::kQuiet);
    auto* plan = new CRefusingPlan(&king);
    plan->SetOwner(&king);
    king.AddPeon(plan);
    plan->Start();
    // Above every plan that holds an army (the garrison minister holds most), so each yields its
    // armies to this request.
    plan->SetPriority(1000.0f);
    CAIArmyRequest request(plan);
    request.target = GetProvince(world->Country(ai_year::kQuiet).capital);
    request.value = 10;
    request.FulfilWithUnits(&king);  // the armies nobody holds go to the king first
    plan->offered = 0;
    TimeEach(state, *world, [&] {
        request.amount = 1000.0f;
        request.FulfilWithUnits(&king);
    });
    state.counters["candidates"] =
        benchmark::Counter(static_cast<double>(plan->offered), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ArmyRequestPass)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The major power's front with the most provinces.
CFront* LargestFront(CAIKing& king) {
    CFront* largest = nullptr;
    for (CFront* front : king.GetFronts())
        if (!largest || front->GetProvinces().GetCount() > largest->GetProvinces().GetCount()) largest = front;
    return largest;
}

// ---- One tick of the major power's largest front.
void BM_FrontTick(benchmark::State& state) {
    SWorld* world = &PlayedWorld();
    CFront* front = LargestFront(world->King(ai_year::kMajor));
    if (!front) {
        state.SkipWithError("the major power has no front");
        return;
    }
    TimeEach(state, *world, [&] { front->RunTick(); });
    state.counters["provinces"] = front->GetProvinces().GetCount();
    state.counters["units"] = front->GetArmyList()->GetCount();
    state.counters["enemy_records"] = front->GetEnemyRecords().GetCount();
}
BENCHMARK(BM_FrontTick)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- The major power's front update.
void BM_UpdateFronts(benchmark::State& state) {
    SWorld* world = &PlayedWorld();
    CAIKing& king = world->King(ai_year::kMajor);
    TimeEach(state, *world, [&] { king.UpdateFronts(); });
    state.counters["fronts"] = static_cast<double>(king.GetFronts().size());
}
BENCHMARK(BM_UpdateFronts)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- The major power's garrison pass.
void BM_GarrisonPass(benchmark::State& state) {
    SWorld* world = &PlayedWorld();
    CAIKing& king = world->King(ai_year::kMajor);
    CAIGarrisonMinister* garrison = king.GetGarrisonMinister();
    if (!garrison) {
        state.SkipWithError("no garrison minister");
        return;
    }
    // The armies no front or transport holds go to the garrison minister, as the king's
    // deployment hands them on.
    std::vector<CVQUnit*> armies;
    for (auto* node = world->Country(ai_year::kMajor).GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->IsArmy()) armies.push_back(node->value);
    for (CVQUnit* army : armies) {
        const CAIAgent* holder = army->m_agent;
        if (holder != garrison && (!holder || (!holder->IsFront() && !holder->IsTransportMinister()))) garrison->ReceiveArmy(army);
    }
    world->RunDue();
    TimeEach(state, *world, [&] { garrison->NotifyTick(0); });
    state.counters["provinces"] = static_cast<double>(king.GetProvinces().size());
    state.counters["armies"] = garrison->GetArmyList()->GetCount();
}
BENCHMARK(BM_GarrisonPass)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- The major power's invasion planning (at war with three, one across the sea).
void BM_PlanInvasion(benchmark::State& state) {
    SWorld* world = &PlayedWorld();
    CAIKing& king = world->King(ai_year::kMajor);
    // Ships enough for a fourth invasion, so that every pass searches all targets (the three
    // enemies' areas are the first three invasions' targets: it finds none).
    if (CAITransportMinister* transport = king.GetTransportMinister()) {
        int ships = 0;
        for (auto* node = transport->GetFleetList()->GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) ships += node->value->CountDivisionsOfType(kDivisionTransport);
        if (CVQUnit* fleet = transport->GetFleetList()->IsEmpty() ? nullptr : transport->GetFleetList()->GetHead())
            for (; ships <= 40; ++ships) Ready(*fleet->AddDivision(kDivisionTransport, "Transport")).m_range = 10000.0f;
    }
    TimeEach(state, *world, [&] { king.PlanInvasion(); });
    // The armies it marked and handed to the transport minister, the invasions open and the
    // transport ships that bound them.
    if (CAITransportMinister* transport = king.GetTransportMinister()) {
        int ships = 0;
        for (auto* node = transport->GetFleetList()->GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) ships += node->value->CountDivisionsOfType(kDivisionTransport);
        state.counters["invasion_armies"] = transport->GetArmyList()->GetCount();
        state.counters["staging"] = static_cast<double>(transport->GetStagingProvinces().size());
        state.counters["transport_ships"] = ships;
    }
    int fronts_home = 0;
    for (CFront* front : king.GetFronts())
        if (front->GetFirstArea() == GetProvince(world->Country(ai_year::kMajor).capital)->GetArea()) ++fronts_home;
    state.counters["fronts_at_home"] = fronts_home;
}
BENCHMARK(BM_PlanInvasion)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- The major power's transport tock.
void BM_TransportTock(benchmark::State& state) {
    SWorld* world = &PlayedWorld();
    CAIKing& king = world->King(ai_year::kMajor);
    CAITransportMinister* transport = king.GetTransportMinister();
    if (!transport) {
        state.SkipWithError("no transport minister");
        return;
    }
    // Invasions opened as the king's ticks open them, one at a time.
    for (int i = 0; i < 4; ++i) {
        king.PlanInvasion();
        world->RunDue();
    }
    TimeEach(state, *world, [&] { transport->Tock(); });
    state.counters["staging"] = static_cast<double>(transport->GetStagingProvinces().size());
    state.counters["fleets"] = transport->GetFleetList()->GetCount();
    state.counters["armies"] = transport->GetArmyList()->GetCount();
}
BENCHMARK(BM_TransportTock)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// ---- Proof that a speed-up changes nothing: plays the world with every country computer-run
// (VQ_BENCH_DIGEST_DAYS days, 10 by default) and prints what it ran and a digest of every unit
// (place, path, mission, divisions' strength and organisation), of the air records and of the
// saved game. Two builds that print the same line played the same game.
// FNV-1a over the bytes added.
struct SDigest {
    uint64_t value = 14695981039346656037ull;
    void Add(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const T& number) { Add(&number, sizeof number); }
};

void DigestUnits(SDigest& digest) {
    for (CVQCountry* country : g_countries) {
        if (!country) continue;
        for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next) {
            const CVQUnit* unit = node->removed ? nullptr : node->value;
            if (!unit) continue;
            digest.Add(unit->GetID().id);
            digest.Add(unit->GetLocation());
            for (int province : unit->GetPath()) digest.Add(province);
            digest.Add(unit->m_mission ? unit->m_mission->m_type : -1);
            digest.Add(unit->m_mission ? unit->m_mission->m_target : -1);
            for (const auto& division : unit->m_divisions) {
                digest.Add(division->m_type);
                digest.Add(division->m_strength);
                digest.Add(division->m_organisation);
            }
        }
    }
}

// Field by field: the record's padding holds whatever the memory held.
void DigestRecord(SDigest& digest, const CUnitStrength& record) {
    digest.Add(record.province);
    digest.Add(record.country);
    digest.Add(record.values);
    digest.Add(record.air);
    digest.Add(record.land);
    digest.Add(record.naval);
    digest.Add(record.date.GetTotalHours());
}

void DigestStrengthHistories(SDigest& digest) {
    for (const CStrengthHistory& history : g_global->strengthHistories) {
        digest.Add(history.m_queue.size());
        for (const CUnitStrength& record : history.m_queue) DigestRecord(digest, record);
        DigestRecord(digest, history.m_landSum);
    }
}

void BM_AIYearDigest(benchmark::State& state) {
    const char* asked = std::getenv("VQ_BENCH_DIGEST_DAYS");
    const int days = asked && std::atoi(asked) > 0 ? std::atoi(asked) : 10;
    for (auto _ : state) {
        SWorld world(true);
        world.counts = {};
        world.server->requests = 0;
        world.server->byServer.clear();
        world.noticeCounter->notices = 0;
        SDigest units, histories;
        for (int hour = 0; hour < 24 * days; ++hour) {
            world.Hour();
            if (hour % 24 == 23) DigestUnits(units);
            DigestStrengthHistories(histories);
        }
        SDigest save;
        {
            // In the world's own folder: game paths are relative to the data root.
            const char* name = "vq_bench_aiyear_digest.vqg";
            CScriptWriter writer;
            if (writer.Open(name)) {
                writer.WriteSavedGame();
                writer.Close();
                std::ifstream in(GetDataRoot() / name, std::ios::binary);
                const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                save.Add(text.data(), text.size());
            }
        }
        const ai_year::SRunCounts& c = world.counts;
        std::printf("AI digest, %d days: %lld ticks, %lld requests, %lld notices, %lld offers answered; units %016llx, "
                    "air records %016llx, save %016llx\n",
                    days, static_cast<long long>(c.ticks), static_cast<long long>(world.server->requests),
                    static_cast<long long>(world.noticeCounter->notices), static_cast<long long>(c.offers),
                    static_cast<unsigned long long>(units.value), static_cast<unsigned long long>(histories.value),
                    static_cast<unsigned long long>(save.value));
    }
}
BENCHMARK(BM_AIYearDigest)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
// ---- Whether a change plays the game-year world alike: plays it from its start for
// VQ_BENCH_DIGEST_DAYS days (30 unless set) and prints the run's counts and a digest of every
// request the servers saw, in order, and of the state the play leaves (stocks, units, treaties,
// both random streams). Two builds play alike when the lines match. It needs the world to itself:
// run it alone (--benchmark_filter=BM_AIYearPlayDigest).
namespace play_digest {

// The world's server, digesting each request before the counting server judges it.
class CDigestingServer : public ai_year::CCountingServer {
public:
    int HandleEvent(CVQEvent* event) override {
        if (event) {
            requestDigest.Add(event->GetType());
            requestDigest.Add(event->GetAddressee().type);
            requestDigest.Add(event->GetAddressee().id);
            const std::span<const uint8_t> data = std::as_const(*event).GetData();
            requestDigest.Add(data.data(), data.size());
        }
        return CCountingServer::HandleEvent(event);
    }
    SDigest requestDigest;
};

uint64_t DigestState() {
    SDigest d;
    d.Add(GetAIRandom().GetState());
    d.Add(GetSharedRandom().GetState());
    for (const CVQCountry* country : g_countries) {
        if (!country) continue;
        d.Add(country->GetIndex());
        for (const float stock : {country->money, country->oil, country->metal, country->energy, country->rare_materials,
                                  country->supplies, country->manpower, country->dissent, country->transports,
                                  country->escorts})
            d.Add(stock);
        d.Add(country->ic);
        for (int r = 0; r < kResourceCount; ++r) d.Add(country->resTradeIn[r]), d.Add(country->resTradeOut[r]);
        d.Add(country->treaties.GetCount());
        for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next) {
            const CVQUnit* unit = node->value;
            if (!unit) continue;
            d.Add(unit->GetID().id);
            d.Add(unit->GetLocation());
            d.Add(unit->m_owner);
            d.Add(unit->m_controller);
            d.Add(static_cast<int>(unit->m_kind));
            for (int step : unit->GetPath()) d.Add(step);
            for (const auto& division : unit->m_divisions)
                if (division) d.Add(division->m_strength), d.Add(division->m_organisation);
        }
    }
    d.Add(g_global->treaties.GetCount());
    return d.value;
}

void BM_AIYearPlayDigest(benchmark::State& state) {
    if (g_global) {
        state.SkipWithError("another world is in play: run this benchmark alone");
        return;
    }
    const char* text = std::getenv("VQ_BENCH_DIGEST_DAYS");
    const int days = text && std::atoi(text) > 0 ? std::atoi(text) : 30;
    for (auto _ : state) {
        SWorld world(true);
        auto* server = new CDigestingServer();
        delete g_server;
        g_server = world.server = server;
        world.counts = {};
        for (int hour = 0; hour < 24 * days; ++hour) world.Hour();
        const ai_year::SRunCounts& c = world.counts;
        std::printf("Play digest, %d days: %lld ticks, %lld requests, %lld events to countries (%lld diplomatic), %lld offers "
                    "answered, %lld other; requests %016llx, state %016llx\n",
                    days, static_cast<long long>(c.ticks), static_cast<long long>(server->requests),
                    static_cast<long long>(c.countryEvents), static_cast<long long>(c.diplomatic),
                    static_cast<long long>(c.offers), static_cast<long long>(c.other),
                    static_cast<unsigned long long>(server->requestDigest.value),
                    static_cast<unsigned long long>(DigestState()));
        for (const auto& [name, share] : c.agents)
            std::printf("  %-26s %lld ticks\n", name.c_str(), static_cast<long long>(share.count));
    }
}
BENCHMARK(BM_AIYearPlayDigest)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace play_digest
// ---- The air and naval agents' hot paths in the shapes their aims name, on the played world
// (they run after the benchmarks above and change the world they leave: more air bases, air
// divisions and fleets for the major power).
namespace air_naval {

using ai_year::SWorld;

constexpr int kAirUnitLimit = 12;  // the sample rules' most divisions of one air unit
constexpr int kAirMergeLimitValue = 48;

// Countries the major power is not at war with, first ones first.
std::vector<int> FriendsOfTheMajor(int wanted) {
    std::vector<int> friends;
    const CVQCountry& major = *g_countries[ai_year::kMajor];
    for (int c = ai_year::kMajor + 1; c <= ai_year::kCountries && static_cast<int>(friends.size()) < wanted; ++c)
        if (major.GetRelation(c).war == 0) friends.push_back(c);
    return friends;
}

// The major's provinces without an air base, evenly spread, until `count` more are built.
void AddAirBases(CVQCountry& country, int count) {
    const auto& provinces = country.controlledprovinces;
    const size_t stride = std::max<size_t>(1, provinces.size() / static_cast<size_t>(count + 1));
    for (size_t i = 1; i < provinces.size() && count > 0; i += stride) {
        CProvince& p = g_provinces[provinces[i]];
        if (GetAirBaseOf(&p)) continue;
        p.AddBuilding(kBuildingTypeAirBase, 2.0f);
        --count;
    }
    country.airBasesDate = CGameDate();  // the list is rebuilt at its next use
}

CVQUnit* FirstAirUnit(CVQCountry& country) {
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->IsAir() && !node->value->m_divisions.empty()) return node->value;
    return nullptr;
}

// ---- The air marshal's plan search for one unit of a five-member alliance with 30 usable air
// bases: every base's target scan (its steps are random draws) and every base plan.
void BM_AirFindOptimalPlan(benchmark::State& state) {
    SWorld* world = &PlayedWorld();
    CVQAI& major = world->Country(ai_year::kMajor);
    CAIAirMarshal* marshal = world->King(ai_year::kMajor).GetAirMarshal();
    CVQUnit* unit = FirstAirUnit(major);
    if (!marshal || !unit) {
        state.SkipWithError("the major power has no air marshal or no air unit");
        return;
    }
    CVQAlliance alliance;
    std::vector<int> members{ai_year::kMajor};
    for (int c : FriendsOfTheMajor(4)) members.push_back(c);
    for (int c : members) {
        alliance.GetMembers().AddTail(c);
        g_countries[c]->alliance = &alliance;
        g_countries[c]->airBasesDate = CGameDate();
    }
    int bases = 0;
    for (int c : members) bases += g_countries[c]->UpdateAirBaseList().GetCount();
    AddAirBases(major, 30 - bases);
    CActualAirTaskForce taskForce(*unit);
    delete marshal->FindOptimalPlan(taskForce);  // each base sorts its provinces on first use
    TimeEach(state, *world, [&] {
        CActualAirTaskForce fresh(*unit);
        delete marshal->FindOptimalPlan(fresh);
    });
    state.counters["usable_bases"] = static_cast<double>(marshal->GetUsableBases().size());
    state.counters["members"] = static_cast<double>(members.size());
    for (int c : members) {
        g_countries[c]->alliance = nullptr;
        g_countries[c]->airBasesDate = CGameDate();
    }
    alliance.GetMembers().RemoveAll();
}
BENCHMARK(BM_AirFindOptimalPlan)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- The air order of battle's full rebuild for a country of 200 air divisions of six kinds
// and the six default task-force types, 12 divisions a unit at most (the sample rules). It runs
// only when the division count or the types change: `year_runs` counts the rebuilds of every
// country's planner in the played days before this benchmark.
void BM_AirOOBUpdate(benchmark::State& state) {
    SWorld* world = &PlayedWorld();
    CVQAI& major = world->Country(ai_year::kMajor);
    if (!major.ai) {
        state.SkipWithError("the major power has no preferences");
        return;
    }
    int runs = 0;
    for (CVQAI* country : world->countries)
        if (const CAIAirMarshal* marshal = country->king ? country->king->GetAirMarshal() : nullptr)
            if (const CAirOOBPlanner* planner = marshal->GetPlanner()) runs += planner->GetUpdateCount();
    const float savedLimit = g_global->miscCombat[kAirMergeLimitValue];
    g_global->miscCombat[kAirMergeLimitValue] = kAirUnitLimit;
    int divisions = 0;
    for (auto* node = major.GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->IsAir()) divisions += node->value->GetDivisionCount();
    // Fighters, bombers of four kinds and transports, their strengths differing a little.
    const int capital = major.capital;
    for (int made = 0; divisions < 200; ++made) {
        CVQUnit& air = world->AddUnit(kUnitAir, ai_year::kMajor, capital);
        air.m_base = capital;
        for (int d = 0; d < 5 && divisions < 200; ++d, ++divisions) {
            CDivision& wing = SWorld::Ready(*air.AddDivision(12 + (made + d) % 6, "Wing"));
            wing.m_range = 600.0f + static_cast<float>((made * 7 + d * 13) % 9) * 100.0f;
            const float k = 1.0f + static_cast<float>((made + 3 * d) % 5) * 0.25f;
            switch ((made + d) % 6) {
                case 0: wing.m_airAttack = 6.0f * k; break;
                case 1: wing.m_softAttack = 5.0f * k; break;
                case 2: wing.m_hardAttack = 5.0f * k; break;
                case 3: wing.m_strategicAttack = 4.0f * k; break;
                case 4: wing.m_navalAttack = 5.0f * k; break;
                default: wing.m_transportCapability = 2.0f * k; break;
            }
        }
    }
    // The six default types, whatever the country's file named.
    const std::vector<CAirTaskForceType> savedTypes = major.ai->airMarshal.taskForceTypes;
    major.ai->airMarshal.taskForceTypes = DefaultAirTaskForceTypes();
    CAirOOBPlanner planner(major);
    TimeEach(state, *world, [&] { planner.Update(major); });
    state.counters["air_divisions"] = static_cast<double>(planner.GetAirDivisions().size());
    state.counters["types"] = static_cast<double>(planner.GetTypes().size());
    state.counters["task_forces"] = static_cast<double>(planner.GetDesired().size());
    state.counters["year_runs"] = runs;
    major.ai->airMarshal.taskForceTypes = savedTypes;
    g_global->miscCombat[kAirMergeLimitValue] = savedLimit;
}
BENCHMARK(BM_AirOOBUpdate)->UseManualTime()->Unit(benchmark::kMillisecond);

// More battle fleets for the major power, in its ports, handed to its admiral.
void AddBattleFleets(SWorld& world, CAIAdmiral& admiral, int count, bool mixed) {
    const std::vector<int>& ports = admiral.GetBaseProvinces();
    for (int f = 0; f < count; ++f) {
        const int port = ports.empty() ? world.Country(ai_year::kMajor).capital : ports[static_cast<size_t>(f) % ports.size()];
        CVQUnit& fleet = world.AddUnit(kUnitNaval, ai_year::kMajor, port);
        fleet.m_base = port;
        const std::vector<int> ships = !mixed ? std::vector<int>{21, 22, 25, 25}
                                       : f % 5 == 0 ? std::vector<int>{28, 28}
                                       : f % 5 == 1 ? std::vector<int>{25, 25, 23}
                                       : f % 5 == 2 ? std::vector<int>{30, 30, 25}
                                                    : std::vector<int>{21, 22, 25};
        for (int type : ships) SWorld::Ready(*fleet.AddDivision(type, "Ship")).m_range = 10000.0f;
        admiral.ReceiveFleet(&fleet);
    }
}

CAIAdmiral* MajorAdmiral(SWorld& world) { return world.King(ai_year::kMajor).GetAdmiral(); }

int IdleAttackFleets(const CAIAdmiral& admiral) {
    int idle = 0;
    for (const CVQUnit* fleet : admiral.GetAttackFleets()) idle += CVQUnit::IsLiveUnit(fleet) && IsIdleFleet(*fleet) ? 1 : 0;
    return idle;
}

// ---- The admiral's mission tick of a naval power at war with 10 attack fleets.
void BM_AdmiralMissionTick(benchmark::State& state) {
    SWorld* world = &PlayedWorld();
    CAIAdmiral* admiral = MajorAdmiral(*world);
    CVQAI& major = world->Country(ai_year::kMajor);
    if (!admiral || !major.ai) {
        state.SkipWithError("the major power has no admiral");
        return;
    }
    major.ai->admiral.num_attack_fleets = 10;
    AddBattleFleets(*world, *admiral, 10, false);
    admiral->NotifyTick(0);  // the roles, with ten attack fleets wanted
    world->RunDue();
    const int idleBefore = IdleAttackFleets(*admiral);
    TimeEach(state, *world, [&] { admiral->NotifyTick(1); });
    state.counters["attack_fleets"] = static_cast<double>(admiral->GetAttackFleets().size());
    state.counters["idle_at_start"] = idleBefore;
}
BENCHMARK(BM_AdmiralMissionTick)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- The admiral's organisation tick with 60 fleets of every role.
void BM_AdmiralOrganisationTick(benchmark::State& state) {
    SWorld* world = &PlayedWorld();
    CAIAdmiral* admiral = MajorAdmiral(*world);
    if (!admiral) {
        state.SkipWithError("the major power has no admiral");
        return;
    }
    const int held = admiral->GetFleetList()->GetCount();
    AddBattleFleets(*world, *admiral, std::max(0, 60 - held), true);
    const int fleets = admiral->GetFleetList()->GetCount();
    TimeEach(state, *world, [&] { admiral->NotifyTick(0); });
    state.counters["fleets_at_start"] = fleets;
    state.counters["fleets"] = admiral->GetFleetList()->GetCount();
}
BENCHMARK(BM_AdmiralOrganisationTick)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace air_naval
