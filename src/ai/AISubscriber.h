// The AI's notifications: agents subscribe to notification types and hear of what happens in
// the world through their callbacks. Notifications are delivered on the host or in a
// single-player game only.
#pragma once

#include "core/List.h"

class CVQCountry;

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
};

using AICallback2 = void (CAISubscriber::*)(CVQCountry*, CVQCountry*);

// One list per notification type; the lists own nothing.
extern CList<CAISubscriber*> g_aiSubscribers[kAINotificationCount];

// Calls the callback with the two countries on every subscriber of the type, head to tail.
void NotifyAISubscribers2(int type, AICallback2 callback, CVQCountry* first, CVQCountry* second);

// Tells every battle-result subscriber the country's result (0 won, 1 lost, 2 neither), on the
// deciding machine only.
void NotifyAIBattleResult(CVQCountry* country, int result);
