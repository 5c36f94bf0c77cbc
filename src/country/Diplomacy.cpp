/*
 * Rebuilds the war bytes between countries from the list of running wars. Old values are cleared
 * first, then each attacker and defender pair of a war is marked in both directions. List nodes
 * can be flagged removed while still linked, so the walks over wars and members skip those.
 */
#include "country/Diplomacy.h"

#include "country/Country.h"
#include "rules/Global.h"

namespace {

template <class F>
void ForEachMember(const CVQAlliance& side, F&& function) {
    for (auto* node = side.GetMembers().GetHeadNode(); node; node = node->next)
        if (!node->removed) function(node->value);
}

}  // namespace

bool CVQAlliance::IsFixedAlliance() const {
    return g_global && (this == g_global->axis || this == g_global->allies || this == g_global->comintern);
}

// The at-war bytes follow the wars: opposite sides of a running war are at war.
void RecomputeRelationFlags() {
    for (CVQCountry* country : g_countries) {
        if (!country) continue;
        country->m_atWarWithAnyone = 0;
        for (int other = 0; other < kCountryCount; ++other) country->GetRelation(other).war = 0;
    }
    // Without the global data there are no wars to read, and the cleared state stands.
    if (!g_global) return;
    for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        const CVQWar& war = *node->value;
        ForEachMember(war.GetAttackers(), [&](int a) {
            ForEachMember(war.GetDefenders(), [&](int d) {
                CVQCountry* attacker = GetCountry(a);
                CVQCountry* defender = GetCountry(d);
                // The two directions are tested separately, so a missing country does not keep the
                // other from being marked.
                if (attacker) attacker->GetRelation(d).war = 1, attacker->m_atWarWithAnyone = 1;
                if (defender) defender->GetRelation(a).war = 1, defender->m_atWarWithAnyone = 1;
            });
        });
    }
}
