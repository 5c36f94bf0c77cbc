#include "ai/AISubscriber.h"

#include "military/Unit.h"
#include "persistence/Game.h"

CList<CAISubscriber*> g_aiSubscribers[kAINotificationCount];

void CAISubscriber::OnWar(CVQCountry*, CVQCountry*) {}
void CAISubscriber::OnPeace(CVQCountry*, CVQCountry*) {}
void CAISubscriber::OnBattleResult(CVQCountry*, int) {}
void CAISubscriber::OnUnitNotice(int, CVQUnit*, int, int) {}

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

int UnitNoticeType(int base, const CVQUnit& unit) {
    return base + (unit.IsFleet() ? 1 : unit.IsAir() ? 2 : 0);
}

void NotifyAISubscribers(int type, CVQUnit* unit, int country, int province) {
    if (!IsAuthoritative() || type < 0 || type >= kAINotificationCount) return;
    CList<CAISubscriber*>& list = g_aiSubscribers[type];
    for (auto* node = list.GetHeadNode(); node;) {
        auto* next = node->next;
        if (!node->removed && node->value) node->value->OnUnitNotice(type, unit, country, province);
        node = next;
    }
}

void NotifyLeaderRemoved(CVQUnit*) {}
