#include "ai/AISubscriber.h"

#include "persistence/Game.h"

CList<CAISubscriber*> g_aiSubscribers[kAINotificationCount];

void CAISubscriber::OnWar(CVQCountry*, CVQCountry*) {}
void CAISubscriber::OnPeace(CVQCountry*, CVQCountry*) {}
void CAISubscriber::OnBattleResult(CVQCountry*, int) {}

void NotifyAISubscribers2(int type, AICallback2 callback, CVQCountry* first, CVQCountry* second) {
    if (!IsAuthoritative() || type < 0 || type >= kAINotificationCount || !callback) return;
    CList<CAISubscriber*>& list = g_aiSubscribers[type];
    for (auto* node = list.GetHeadNode(); node;) {
        auto* next = node->next;
        if (!node->removed && node->value) (node->value->*callback)(first, second);
        node = next;
    }
}

void NotifyAIBattleResult(CVQCountry* country, int result) {
    if (!IsAuthoritative()) return;
    CList<CAISubscriber*>& list = g_aiSubscribers[AIN_BATTLE_RESULT];
    for (auto* node = list.GetHeadNode(); node;) {
        auto* next = node->next;
        if (!node->removed && node->value) node->value->OnBattleResult(country, result);
        node = next;
    }
}
