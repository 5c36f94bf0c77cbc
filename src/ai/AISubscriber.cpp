/*
 * Delivers events of the game world to the computer player's agents and keeps the lists that
 * decide who hears them. Senders at the bottom of the file pick a notification type and a CAIAgent
 * callback, mostly by the unit's kind, and pass them to a shared routine that calls the unit's own
 * agent and then walks the type's list in g_aiSubscribers. Since callbacks run inside the walk and
 * may change the lists or a unit's agent, the lists put off erasing until no walk is running, and
 * the senders read m_agent again after a step that may have changed it.
 */
#include "ai/AISubscriber.h"
#include "ai/UnitPlacement.h"

#include "ai/AIAgent.h"
#include "ai/AIKing.h"
#include "country/CountryKinds.h"
#include "military/Unit.h"
#include "persistence/Game.h"

#include <algorithm>

CAISubscriberList g_aiSubscribers[kAINotificationCount];

void CAISubscriberList::AddHead(CAISubscriber* subscriber) {
    m_entries.insert(m_entries.begin(), subscriber);
    // ForEach compares this count before and after a callback to correct its index. With A, B, C
    // and the walk at B (index 1), adding X gives X, A, B, C; the index becomes 2 and the walk
    // goes on with C at 3. X itself is not visited by that walk.
    ++m_headsAdded;
}

void CAISubscriberList::AddTail(CAISubscriber* subscriber) { m_entries.push_back(subscriber); }

void CAISubscriberList::Remove(const CAISubscriber* subscriber) {
    if (!subscriber) return;
    if (m_walks > 0) {
        // Erasing here would shift later entries under a running walk. With A, B, C and the walk
        // at B, erasing A would move C to index 1 and the walk would pass it over; emptying A's
        // slot leaves C at index 2.
        for (CAISubscriber*& entry : m_entries)
            if (entry == subscriber) {
                entry = nullptr;
                // GetCount subtracts this from the array size, so it must rise by one for each
                // slot emptied.
                ++m_emptied;
            }
        return;
    }
    std::erase(m_entries, subscriber);
}

void CAISubscriberList::RemoveAll() {
    if (m_walks > 0) {
        for (CAISubscriber*& entry : m_entries)
            if (entry) {
                entry = nullptr;
                ++m_emptied;
            }
        return;
    }
    m_entries.clear();
    m_emptied = 0;
}

bool CAISubscriberList::Contains(const CAISubscriber* subscriber) const {
    return subscriber && std::find(m_entries.begin(), m_entries.end(), subscriber) != m_entries.end();
}

void CAISubscriberList::SortHead(bool (*atHead)(const CAISubscriber*),
                                 bool (*before)(const CAISubscriber*, const CAISubscriber*)) {
    // Reordering under a running walk could make it call one agent twice and miss another.
    if (m_walks > 0) return;
    // The predicates must not be handed null entries, so these go first.
    Compact();
    const auto end = std::find_if_not(m_entries.begin(), m_entries.end(), atHead);
    // The sort is stable: entries that compare equal keep their delivery order.
    std::stable_sort(m_entries.begin(), end, before);
}

void CAISubscriberList::Compact() {
    if (m_emptied == 0) return;
    std::erase(m_entries, nullptr);
    m_emptied = 0;
}

namespace {

template <class F>
void ForEachSubscriber(int type, F&& call) {
    if (type < 0 || type >= kAINotificationCount) return;
    // The cast is unchecked, so whatever is put into these lists must be a CAIAgent.
    g_aiSubscribers[type].ForEach([&](CAISubscriber* subscriber) { call(static_cast<CAIAgent*>(subscriber)); });
}

// The notification of the unit's kind: base for an army, +1 for a fleet, +2 for an air unit.
int KindType(int base, const CVQUnit& unit) { return base + (unit.IsFleet() ? 1 : unit.IsAir() ? 2 : 0); }

struct SKindCallbacks {
    AIUnitCallback army, fleet, air;
    AIUnitCallback For(const CVQUnit& unit) const { return unit.IsFleet() ? fleet : unit.IsAir() ? air : army; }
};

constexpr SKindCallbacks kEntered{&CAIAgent::OnArmyEntered, &CAIAgent::OnFleetEntered, &CAIAgent::OnAirEntered};
constexpr SKindCallbacks kStopped{&CAIAgent::OnArmyStopped, &CAIAgent::OnFleetStopped, &CAIAgent::OnAirStopped};
constexpr SKindCallbacks kDeleted{&CAIAgent::OnArmyDeleted, &CAIAgent::OnFleetDeleted, &CAIAgent::OnAirDeleted};
constexpr SKindCallbacks kCombatStarted{&CAIAgent::OnArmyCombatStarted, &CAIAgent::OnFleetCombatStarted,
                                        &CAIAgent::OnAirCombatStarted};
constexpr SKindCallbacks kCombatEnded{&CAIAgent::OnArmyCombatEnded, &CAIAgent::OnFleetCombatEnded,
                                      &CAIAgent::OnAirCombatEnded};

void NotifyOfKind(int base, const SKindCallbacks& callbacks, CVQUnit* unit) {
    // KindType relies on the enum's army, fleet, air order: a base of 15 gives 17 for an air unit.
    // The callback is chosen by the same tests, so the two agree.
    if (unit) NotifyAISubscribers(KindType(base, *unit), callbacks.For(*unit), unit);
}

void NotifyCompleted(CVQUnit* unit, int type, AIUnitCallback callback) {
    if (!IsAuthoritative() || !unit) return;
    // The holder receives the unit before the completed callbacks run.
    if (CAIAgent* agent = unit->m_agent) ReceiveByKind(agent, unit);
    NotifyAISubscribers(type, callback, unit);
    // Read again, because a callback may have given the unit to an agent; the king gets only what
    // is still unclaimed.
    if (unit->m_agent) return;
    auto* computer = dynamic_cast<CVQAI*>(GetCountry(unit->m_owner));
    if (computer && computer->king && computer->king->IsActive()) ReceiveByKind(computer->king.get(), unit);
}

}  // namespace

void NotifyAISubscribers(int type, AIUnitCallback callback, CVQUnit* unit) {
    if (!IsAuthoritative() || !callback || !unit) return;
    if (CAIAgent* agent = unit->m_agent) (agent->*callback)(unit);
    ForEachSubscriber(type, [&](CAIAgent* agent) { (agent->*callback)(unit); });
}

void NotifyAISubscribers2(int type, AICountryPairCallback callback, CVQCountry* first, CVQCountry* second) {
    if (!IsAuthoritative() || !callback) return;
    ForEachSubscriber(type, [&](CAIAgent* agent) { (agent->*callback)(first, second); });
}

void NotifyAISubscribers2(int type, AICountryProvinceCallback callback, CVQCountry* country, CProvince* province) {
    if (!IsAuthoritative() || !callback) return;
    ForEachSubscriber(type, [&](CAIAgent* agent) { (agent->*callback)(country, province); });
}

void NotifyAISubscribersCountry(int type, CVQCountry* country, CVQCountry* other) {
    NotifyAISubscribers2(type, &CAIAgent::OnAllianceChanged, country, other);
}

void NotifyBattleResult(int countryId, CVQCombat* battle, int outcome) {
    if (!IsAuthoritative()) return;
    ForEachSubscriber(AIN_BATTLE_RESULT, [&](CAIAgent* agent) { agent->OnBattleResult(countryId, battle, outcome); });
}

void NotifyArmyCreated(CProvince* province) {
    if (!IsAuthoritative()) return;
    ForEachSubscriber(AIN_ARMY_CREATED, [&](CAIAgent* agent) { agent->OnArmyCreated(province); });
}

void NotifyLeaderArrived(CVQCountry* country, int skill) {
    if (!IsAuthoritative()) return;
    ForEachSubscriber(AIN_LEADER_ARRIVED, [&](CAIAgent* agent) { agent->OnLeaderArrived(country, skill); });
}

void NotifyArmyCompleted(CVQUnit* unit) { NotifyCompleted(unit, AIN_ARMY_COMPLETED, &CAIAgent::OnArmyCompleted); }
void NotifyFleetCompleted(CVQUnit* unit) { NotifyCompleted(unit, AIN_FLEET_COMPLETED, &CAIAgent::OnFleetCompleted); }
void NotifyAirCompleted(CVQUnit* unit) { NotifyCompleted(unit, AIN_AIR_COMPLETED, &CAIAgent::OnAirCompleted); }

namespace {
const CVQUnit* g_unitBeingPlaced = nullptr;  // main thread only
}  // namespace

// Placements nest: each remembers the unit before it and the destructor puts it back, so they must
// end in reverse order. Only the innermost unit counts as being placed.
CUnitPlacement::CUnitPlacement(const CVQUnit* unit) : m_previous(g_unitBeingPlaced) { g_unitBeingPlaced = unit; }
CUnitPlacement::~CUnitPlacement() { g_unitBeingPlaced = m_previous; }
bool CUnitPlacement::IsBeingPlaced(const CVQUnit* unit) { return unit && unit == g_unitBeingPlaced; }

void NotifyUnitEntered(CVQUnit* unit) {
    // A unit being placed sends no entered notification.
    if (!CUnitPlacement::IsBeingPlaced(unit)) NotifyOfKind(AIN_ARMY_ENTERED, kEntered, unit);
}
void NotifyUnitStopped(CVQUnit* unit) { NotifyOfKind(AIN_ARMY_STOPPED, kStopped, unit); }
void NotifyUnitCombatStarted(CVQUnit* unit) { NotifyOfKind(AIN_ARMY_COMBAT_STARTED, kCombatStarted, unit); }
void NotifyUnitCombatEnded(CVQUnit* unit) { NotifyOfKind(AIN_ARMY_COMBAT_ENDED, kCombatEnded, unit); }

void NotifyUnitFinished(CVQUnit* unit) {
    if (!IsAuthoritative() || !unit) return;
    if (unit->IsArmy())
        NotifyArmyCompleted(unit);
    else if (unit->IsAir())
        NotifyAirCompleted(unit);
    else
        NotifyFleetCompleted(unit);
    // Sent after completion, so an agent that became the unit's holder there is the first to hear
    // that it entered.
    NotifyUnitEntered(unit);
}

void ReleaseUnitFromAgent(CVQUnit* unit) {
    if (!unit) return;
    if (CAIAgent* agent = unit->m_agent) {
        // The agent lets go while the unit still points to it; the pointer is cleared afterwards.
        ReleaseByKind(agent, unit);
        unit->m_agent = nullptr;
    }
}

void NotifyUnitDeleted(CVQUnit* unit) {
    if (!IsAuthoritative() || !unit) return;
    // Releasing first leaves m_agent null, so the deleted callback goes to the subscribers alone
    // and the former holder hears it only if subscribed.
    ReleaseUnitFromAgent(unit);
    NotifyOfKind(AIN_ARMY_DELETED, kDeleted, unit);
}

void NotifyLeaderRemoved(CVQUnit*) {}
