#include "ai/AISubscriber.h"

#include "persistence/Game.h"

CList<CAISubscriber*> g_aiSubscribers[kAINotificationCount];

void CAISubscriber::OnWar(CVQCountry*, CVQCountry*) {}

void NotifyAISubscribers2(int type, AICallback2 callback, CVQCountry* first, CVQCountry* second) {
    if (!IsAuthoritative() || type < 0 || type >= kAINotificationCount || !callback) return;
    CList<CAISubscriber*>& list = g_aiSubscribers[type];
    for (auto* node = list.GetHeadNode(); node;) {
        auto* next = node->next;
        if (!node->removed && node->value) (node->value->*callback)(first, second);
        node = next;
    }
}
