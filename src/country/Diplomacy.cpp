#include "country/Diplomacy.h"

#include "country/Country.h"

CList<CVQWar*> g_warList;
CVQAlliance* g_axis = nullptr;
CVQAlliance* g_allies = nullptr;
CVQAlliance* g_comintern = nullptr;

namespace {

template <class F>
void ForEachMember(const CVQAlliance& side, F&& function) {
    for (auto* node = side.GetMembers().GetHeadNode(); node; node = node->next)
        if (!node->removed) function(node->value);
}

}  // namespace

// The at-war bytes follow the wars: opposite sides of a running war are at war.
void RecomputeRelationFlags() {
    for (CVQCountry* country : g_countries) {
        if (!country) continue;
        country->m_atWarWithAnyone = 0;
        for (int other = 0; other < kCountryCount; ++other) country->GetRelation(other).war = 0;
    }
    for (auto* node = g_warList.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        const CVQWar& war = *node->value;
        ForEachMember(war.GetAttackers(), [&](int a) {
            ForEachMember(war.GetDefenders(), [&](int d) {
                CVQCountry* attacker = GetCountry(a);
                CVQCountry* defender = GetCountry(d);
                if (attacker) attacker->GetRelation(d).war = 1, attacker->m_atWarWithAnyone = 1;
                if (defender) defender->GetRelation(a).war = 1, defender->m_atWarWithAnyone = 1;
            });
        });
    }
}

CVQWar* GetAxisAlliesWar() {
    if (!g_axis || !g_allies) return nullptr;
    const int axis = g_axis->GetLeader();
    const int allies = g_allies->GetLeader();
    for (auto* node = g_warList.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        CVQWar* war = node->value;
        const bool forward = war->GetAttackers().Holds(axis) && war->GetDefenders().Holds(allies);
        const bool backward = war->GetAttackers().Holds(allies) && war->GetDefenders().Holds(axis);
        if (forward || backward) return war;
    }
    return nullptr;
}

bool AreAxisAndAlliesLeadersAtWar() {
    if (!g_axis || !g_allies || g_axis->GetMemberCount() == 0 || g_allies->GetMemberCount() == 0) return false;
    const CVQCountry* axis = GetCountry(g_axis->GetLeader());
    return axis && axis->IsAtWarWith(g_allies->GetLeader());
}
