// The AI's notifications: agents subscribe to notification types and hear of what happens in
// the world through their callbacks. Notifications are delivered on the host or in a
// single-player game only.
#pragma once

#include "core/List.h"

class CVQCountry;
class CVQUnit;

constexpr int kAINotificationCount = 37;
constexpr int AIN_PEACE = 22;
constexpr int AIN_WAR = 23;
constexpr int AIN_BATTLE_RESULT = 4;

class CAISubscriber {
public:
    virtual ~CAISubscriber() = default;
    // Two countries are at war with each other.
    virtual void OnWar(CVQCountry* country, CVQCountry* other);
    // Two countries made peace with each other.
    virtual void OnPeace(CVQCountry* country, CVQCountry* other);
    // A battle ended for the country: 0 won, 1 lost, 2 neither.
    virtual void OnBattleResult(CVQCountry* country, int result);
    // A notice about a unit (the AIN_UNIT_* types); country and province only for a convoy attack.
    virtual void OnUnitNotice(int type, CVQUnit* unit, int country, int province);
};

using AICallback2 = void (CAISubscriber::*)(CVQCountry*, CVQCountry*);

// One list per notification type; the lists own nothing.
extern CList<CAISubscriber*> g_aiSubscribers[kAINotificationCount];

// Calls the callback with the two countries on every subscriber of the type, head to tail.
void NotifyAISubscribers2(int type, AICallback2 callback, CVQCountry* first, CVQCountry* second);

// Tells every battle-result subscriber the country's result (0 won, 1 lost, 2 neither), on the
// deciding machine only.
void NotifyAIBattleResult(CVQCountry* country, int result);

// ---- Unit notices: battles started and ended (army, fleet, air group), a convoy attacked.
constexpr int AIN_BATTLE_STARTED_ARMY = 15;
constexpr int AIN_BATTLE_ENDED_ARMY = 18;
constexpr int AIN_CONVOY_ATTACKED = 36;

// The notice of the unit's kind: base for an army, +1 for a fleet, +2 for an air group.
int UnitNoticeType(int base, const CVQUnit& unit);

// Tells every subscriber of the type about the unit, on the deciding machine only. The unit's own
// commanding agent hears first once units have agents.
void NotifyAISubscribers(int type, CVQUnit* unit, int country = 0, int province = 0);

// The unit lost its leader: the agents that command it are told once units have agents.
void NotifyLeaderRemoved(CVQUnit* unit);
