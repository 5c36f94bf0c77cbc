// The AI framework's hot paths: one unit notification to a thousand subscribers that return at
// once, and an agent's tick through the scheduler against a bare dated event.
#include "ai/AIAgent.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "platform/Timer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class CIdleAgent : public CAIAgent {
public:
    CIdleAgent() : CAIAgent(nullptr) {}
    CAIKing* GetKing() override { return nullptr; }
    void NotifyTick(int argument) override { ScheduleTickInHours(1, argument + 1); }
};

void BM_ArmyEnteredToSubscribers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SetIDGenerator(CVQID(), 0);
    std::vector<std::unique_ptr<CIdleAgent>> agents;
    for (int i = 0; i < n; ++i) {
        agents.push_back(std::make_unique<CIdleAgent>());
        agents.back()->SetOwner(nullptr);
        agents.back()->Subscribe(AIN_ARMY_ENTERED);
    }
    std::unique_ptr<CVQUnit> army = MakeUnit(kUnitLand, 1);
    for (auto _ : state) NotifyUnitEntered(army.get());
    army.reset();
    agents.clear();
    ResetIdentityMaps();
}
BENCHMARK(BM_ArmyEnteredToSubscribers)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Each step moves the clock an hour and runs the one due event: an agent's tick (which posts
// the next) or, for comparison, a dated event to an empty country slot pushed anew.
void BM_TickThroughScheduler(benchmark::State& state) {
    const bool agentTick = state.range(0) != 0;
    SetIDGenerator(CVQID(), 0);
    CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
    CGameDate now(0, 0, 0, 1936);
    g_gameClock->SetDate(now);
    CIdleAgent agent;
    agent.SetOwner(nullptr);
    agent.Start();
    if (agentTick) agent.ScheduleTickInHours(1, 0);
    for (auto _ : state) {
        if (!agentTick) {
            CGameDate due = now;
            due.AddHours(1);
            CVQEvent::PostLocalAt(std::make_unique<CVQIntEvent>(100, CVQID(3, 7), 0), due);
        }
        now.AddHours(1);
        g_gameClock->SetDate(now);
        g_scheduler.RunAllDue();
    }
    g_scheduler.RemoveAll();
    CGameClock::Stop();
    ResetIdentityMaps();
}
BENCHMARK(BM_TickThroughScheduler)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace
