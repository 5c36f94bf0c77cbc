// The world's own clock work: what runs every game hour and day and once at game start for no
// single country (convoy check, strength histories, weather, combat-event expiry, trade balances,
// treaty upkeep, the hand-out of the pools, symmetric relations).
#include "rules/Global.h"

#include "ai/StrengthHistory.h"
#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "core/BudgetShares.h"
#include "core/GameDate.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/VQEvent.h"
#include "military/ConvoyRoutes.h"
#include "persistence/ScenarioInformation.h"
#include "rules/TechnologyTeam.h"
#include "shell/Player.h"
#include "world/BattleProvinces.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/Province.h"
#include "world/Weather.h"

#include <algorithm>

namespace {

constexpr int kWeatherMapMode = 2;
constexpr float kRelationLimit = 200.0f;

// The weather map mode shows the new weather at once.
void RefreshWeatherMapMode() {
    if (g_mapMode != kWeatherMapMode) return;
    SetMapMode(g_player ? g_player->GetIndex() : g_mapModeCountry, g_mapMode);
    g_mapDirty = true;
}

// Offers the event from the tail toward the head; the answer of the first receiver that consumed it.
// A receiver that asks to be deleted (a dissolved alliance, an expired treaty) leaves the list and
// counts in `deleted`; only the node in hand goes, so the walk never meets a freed one.
template <class T>
int OfferToList(CList<T*>& list, CVQEvent* event, int& deleted) {
    for (auto* node = list.GetTailNode(); node;) {
        auto* previous = node->previous;
        if (!node->removed && node->value) {
            const int answer = node->value->HandleEvent(event);
            if (answer == kEventHandledDelete) {
                list.RemoveAndDelete(node->value);
                ++deleted;
            }
            if (answer == kEventConsumed) return answer;
        }
        node = previous;
    }
    return kEventNotHandled;
}

}  // namespace

int CVQGlobal::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    switch (event->GetType()) {
        case _CVQEVT_TIMER_HOUR_: {
            CVQTimeData record;
            DecodeRecord(event->GetData(), record);
            OnTimerHour(record.randomValue);
            break;
        }
        case _CVQEVT_TIMER_DAY_:
            OnTimerDay();
            break;
        case _CVQEVT_GAME_STARTED_:
            OnGameStarted();
            break;
        default:
            break;
    }
    // Treaties expire and lone alliances dissolve at the hour, which every machine runs at the
    // same point of the game; any other event (a frame's tick, a click, a host's own work) comes
    // at a moment each machine has for itself.
    if (event->GetType() != _CVQEVT_TIMER_HOUR_) return kEventNotHandled;
    int expired = 0;
    const int answer = OfferToList(treaties, event, expired);
    // The flags are rebuilt once the walk is over: the rebuild deletes treaties itself.
    if (expired > 0) ResetCountryNeighbourFlags();
    int dissolved = 0;
    return answer != kEventNotHandled ? answer : OfferToList(alliances, event, dissolved);
}

void CVQGlobal::OnTimerHour(int seed) {
    {
        const CBudgetShareScope convoys(kShareUnits);
        CheckConvoyRoutes();
    }
    {
        // The strength records are the computer players' picture of the map.
        const CBudgetShareScope records(kShareAI);
        PruneStrengthHistories(strengthHistories);
        RecordUnitStrengths(strengthHistories);
    }
    const CGameDate& now = GetCurrentDate();
    if (now.GetHour() % 6 == 0) {
        StepWeather(seed);
        RefreshWeatherMapMode();
    }
    const CBudgetShareScope battles(kShareBattles);
    ExpireCombatEvents();
}

void CVQGlobal::ExpireCombatEvents() {
    const int32_t now = GetCurrentDate().GetTotalHours();
    // Only provinces with a battle list can hold a battle; the set walks them in the map's order.
    for (const int id : ProvincesWithBattleLists()) {
        CVQCombatList* battles = g_provinces[id].GetCombatList();
        if (!battles) continue;
        for (auto* node = battles->GetHeadNode(); node; node = node->next) {
            CVQCombat* battle = node->value;
            if (node->removed || !battle || battle->m_combatEvent < 0) continue;
            if (now > battle->m_combatEventUntil.GetTotalHours()) {
                battle->m_combatEvent = -1;
                battle->m_combatEventUntil.Clear();
            }
        }
    }
}

void CVQGlobal::OnTimerDay() {
    // The balances start the day empty before the settlement fills them again.
    for (CVQCountry* country : g_countries) {
        if (!country) continue;
        for (float* balance : {country->resTradeOut, country->resTradeIn, country->resPuppet,
                               country->resMaster, country->resTradeShipped})
            std::fill(balance, balance + kResourceCount, 0.0f);
    }
    ResetCountryNeighbourFlags();
    CheckDiplomaticPaths();
    for (int id = 0; id < g_provinceCount; ++id) g_provinces[id].developments.RemoveAll();
}

void CVQGlobal::OnGameStarted() {
    ResetCountryNeighbourFlags();
    // A saved game holds the pools as they were handed out, its relations as they stood and the
    // weather as it was: only a new scenario gets them at its start.
    if (!GetScenarioSavedFlag()) {
        CleanLeaderPool();
        HandOutTechTeamPool();
        MakeRelationsSymmetric();
        const int seed = leaderPool.GetCount() + treaties.GetCount() + GetCurrentDate().GetTotalHours();
        StepWeather(seed);
    }
    RefreshWeatherMapMode();
    CheckConvoyRoutes();
}

void CVQGlobal::HandOutTechTeamPool() {
    for (auto* node = techTeamPool.GetHeadNode(); node; node = node->next) {
        CTechnologyTeam* team = node->value;
        if (node->removed || !team) continue;
        CVQCountry* country = GetCountry(team->m_country);
        if (!country)
            delete team;
        else if (!country->tech_team.Contains(team))
            country->tech_team.AddTail(team);
    }
    techTeamPool.RemoveAll();
}

void CVQGlobal::MakeRelationsSymmetric() {
    // i outside, j inside: each pair ends with the value the higher id held toward the lower.
    for (int i = 0; i < kRebelCountry; ++i) {
        CVQCountry* first = g_countries[i];
        if (!first) continue;
        for (int j = 0; j < kRebelCountry; ++j) {
            const CVQCountry* second = g_countries[j];
            if (!second) continue;
            first->GetRelation(j).relation =
                std::clamp(second->GetRelation(i).relation, -kRelationLimit, kRelationLimit);
        }
    }
}
