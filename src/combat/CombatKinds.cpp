/*
 * Creates the battle object for a battle kind and gives land and air battles their two sides.
 * MakeCombat picks the class and hands ownership to the caller. The land and air constructors pass
 * no sides to the base, because a side needs a pointer to its battle; their bodies then create the
 * attackers with true and the defenders with false.
 */
#include "combat/CombatKinds.h"

#include "military/MiscValues.h"
#include "military/Unit.h"

CVQLandCombat::CVQLandCombat(const CVQID& id, int province)
    : CVQCombat(kBattleLand, id, province, nullptr, nullptr) {
    m_attackers = std::make_unique<CVQLandCombatant>(this, true);
    m_defenders = std::make_unique<CVQLandCombatant>(this, false);
}

int CVQLandCombat::GetRulesValue() const { return static_cast<int>(MiscCombat(92)); }

bool CVQLandCombat::IsDefenderGone() const {
    // A defender that is still listed but deleted, or standing in another province, no longer
    // holds the field. One remaining unit in the battle province is enough to answer false.
    for (auto* node = GetDefenders().GetUnits().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && !node->value->m_deleted && node->value->GetLocation() == m_province)
            return false;
    return true;
}

CVQAirCombat::CVQAirCombat(const CVQID& id, int province) : CVQCombat(kBattleAir, id, province, nullptr, nullptr) {
    m_attackers = std::make_unique<CVQAirCombatant>(this, true);
    m_defenders = std::make_unique<CVQAirCombatant>(this, false);
}

int CVQAirCombat::GetRulesValue() const { return static_cast<int>(MiscCombat(93)); }

std::unique_ptr<CVQCombat> MakeCombat(int type, const CVQID& id, int province) {
    switch (type) {
        case kBattleLand:
            return std::make_unique<CVQLandCombat>(id, province);
        case kBattleNaval:
            return std::make_unique<CVQNavalCombat>(id, province);
        case kBattleAir:
            return std::make_unique<CVQAirCombat>(id, province);
        case kBattleStrategic:
            return std::make_unique<CVQStrategicBombardment>(id, province);
        case kBattleArtillery:
            return std::make_unique<CVQArtilleryBombardment>(id, province);
        // These kinds share one class, so the kind itself has to be passed on.
        case 4:
        case 5:
        case 7:
        case 8:
        case 10:
        case 11:
            return std::make_unique<CVQBombardment>(type, id, province);
        default:
            return nullptr;
    }
}
