#include "core/GameClock.h"

#include "core/CoreSettings.h"
#include "core/Diagnostics.h"
#include "core/Identity.h"
#include "core/Random.h"
#include "engine/sound/PatternList.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "persistence/Game.h"
#include "rules/Global.h"

#include <algorithm>
#include <climits>

namespace {

std::unique_ptr<CGameClock> g_ownedClock;
const CGameDate kNoDate;

bool StampFromClock(SErrorStampDate& stamp) {
    if (!g_gameClock) return false;
    const CGameDate& date = g_gameClock->GetDate();
    stamp.year = date.GetYear();
    stamp.month = date.GetMonth();
    stamp.day = date.GetDay();
    stamp.hour = date.GetHour();
    return true;
}

// The counters may wrap after a very long run (or start near their limit after a saved date);
// the ticks between two readings stay right across the wrap.
int TicksBetween(int earlier, int later) {
    return static_cast<int>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

}  // namespace

CGameClock* g_gameClock = nullptr;

const CGameDate& GetCurrentDate() { return g_gameClock ? g_gameClock->GetDate() : kNoDate; }

int GetGameSpeed() {
    if (!g_coreSettings.gameSpeed) return 0;
    return std::clamp(g_coreSettings.gameSpeed(), 0, static_cast<int>(CGameClock::kTicksPerHour.size()) - 1);
}

CGameClock::CGameClock(int periodMs, std::unique_ptr<ITimerService> timer)
    : m_period(periodMs), m_timer(std::move(timer)) {}

CGameClock::~CGameClock() {
    if (m_timer) m_timer->Shutdown();
}

bool CGameClock::Start(int periodMs) { return Start(periodMs, std::make_unique<CThreadTimer>()); }

bool CGameClock::Start(int periodMs, std::unique_ptr<ITimerService> timer) {
    // A clock that is replaced is destroyed first, so its callback can never outlive it.
    Destroy();
    g_ownedClock.reset(new CGameClock(periodMs, std::move(timer)));
    g_gameClock = g_ownedClock.get();
    SetErrorStampDateSource(StampFromClock);

    int minPeriod = 0;
    int maxPeriod = 0;
    if (!g_gameClock->m_timer || !g_gameClock->m_timer->GetCapabilities(minPeriod, maxPeriod)) return false;
    // The counters start at 1 before the first tick can arrive.
    g_gameClock->m_gameTicks.store(1);
    g_gameClock->m_rawTicks.store(1);
    g_gameClock->m_rawTicksAtLastStep = 1;
    return g_gameClock->ArmTimer();
}

void CGameClock::Stop() {
    if (g_gameClock && g_gameClock->m_timerId.load() == 0)
        ShowCriticalError("%s", "Timer didn't shut down properly\r\n");
    Destroy();
}

void CGameClock::Destroy() {
    if (!g_gameClock) return;
    CGameClock* clock = g_gameClock;
    clock->m_stopping.store(true);
    const TimerId id = clock->m_timerId.load();
    if (id != 0) clock->m_timer->Kill(id);
    // Waits for a callback that is running at this moment; none runs afterwards.
    if (clock->m_timer) clock->m_timer->Shutdown();
    SetErrorStampDateSource(nullptr);
    g_gameClock = nullptr;
    g_ownedClock.reset();
}

bool CGameClock::ArmTimer() {
    const TimerId id = m_timer->SetOneShot(m_period, [this](TimerId fired) { OnTimer(fired); });
    m_timerId.store(id);
    return id != 0;
}

void CGameClock::OnTimer(TimerId id) {
    // A callback of an older arm ends its chain here.
    if (id != m_timerId.load()) return;
    m_timer->Kill(id);
    m_rawTicks.fetch_add(1);
    if (m_gameTicksMayCount.load()) m_gameTicks.fetch_add(1);
    TickAmbientPatterns();
    if (!m_stopping.load()) ArmTimer();
}

void CGameClock::PublishTickPermission() {
    m_gameTicksMayCount.store(m_running.load() != 0 && g_coreSettings.gameTicksMayCount && g_coreSettings.gameTicksMayCount());
}

void CGameClock::Step() {
    m_ticksPerHour = kTicksPerHour[static_cast<size_t>(GetGameSpeed())];
    PublishTickPermission();
    const int gameTicks = m_gameTicks.load();

    const int rawTicks = m_rawTicks.load();
    const int elapsed = TicksBetween(m_rawTicksAtLastStep, rawTicks);
    m_rawTicksAtLastStep = rawTicks;
    if (elapsed <= 0) return;

    CVQAnimTickEvent tick(elapsed);
    tick.Process();

    // Only the host and a single-player game turn ticks into hours; clients follow its steps.
    if (IsNetworkClient()) return;

    // While the earliest dated event is due and not yet run, or what the date step decided still
    // waits behind it, the fraction stands still and the ticks of this frame are lost, so game
    // time never passes over a backlog.
    float hours = m_hourFraction;
    const CVQEvent* earliest = g_scheduler.Top();
    if ((!earliest || earliest->GetScheduledHours() > m_currentDate.GetTotalHours()) && !g_scheduler.HasAfterDated()) {
        const int counted = TicksBetween(m_gameTicksAtLastStep, gameTicks);
        hours = m_hourFraction + static_cast<float>(counted) / static_cast<float>(m_ticksPerHour);
        m_hourFraction = hours;
    }
    m_gameTicksAtLastStep = gameTicks;

    const int whole = static_cast<int>(hours);
    if (whole <= 0) return;
    m_hourFraction = hours - static_cast<float>(whole);
    // At most one hour per frame; further whole hours are dropped.
    auto step = std::make_unique<CVQTimeEvent>(_CVQEVT_TIMER_DATE_, g_clientID, std::min(whole, 1), VQRand());
    step->SetSend(true);
    step->SetRunLocally(true);
    g_scheduler.Push(std::move(step), true);
}

void CGameClock::AdvanceHour() {
    const int day = m_currentDate.GetDay();
    const int month = m_currentDate.GetMonth();
    const int year = m_currentDate.GetYear();
    m_currentDate.UpdateTotals();
    m_currentDate.SetFromHours(static_cast<int64_t>(m_currentDate.GetTotalHours()) + 1);
    const CGameDate date = m_currentDate;
    if (date.GetDay() != day) CVQTimerEvent(_CVQEVT_TIMER_DAY_, date).Process();
    if (date.GetMonth() != month) CVQTimerEvent(_CVQEVT_TIMER_MONTH_, date).Process();
    if (date.GetYear() != year) {
        CVQTimerEvent(_CVQEVT_TIMER_YEAR_, date).Process();
        CVQGenericEvent(_CVQEVT_EYR_ADD_ANOTHER_YEAR_, g_everyoneID).Process();
    }
}

void CGameClock::SetDate(const CGameDate& date) {
    const int64_t start = g_global ? g_global->GetStartDate().GetTotalHours() : 0;
    const int64_t ticks = (static_cast<int64_t>(date.GetTotalHours()) - start) * m_ticksPerHour;
    const int gameTicks = static_cast<int>(std::clamp<int64_t>(ticks, INT_MIN, INT_MAX));
    m_gameTicks.store(gameTicks);
    // The next step counts from the new tick count: a jump in the counter is no time that passed.
    m_gameTicksAtLastStep = gameTicks;
    m_currentDate = date;
}

void CGameClock::TryStart() {
    if (IsFrontEndActive() || !g_sessionReady) return;
    if (g_game && g_game->m_waitForStart) return;
    // The pause button's pause holds the clock; a pausing message box only stops the game
    // ticks while it is open (the player's paused byte), so time runs again when it closes.
    if (g_coreSettings.pauseButtonHeld && g_coreSettings.pauseButtonHeld()) return;
    m_running.store(1);
    PublishTickPermission();
}

void CGameClock::Hold() {
    m_running.store(0);
    PublishTickPermission();
}
