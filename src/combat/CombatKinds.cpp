#include "combat/CombatKinds.h"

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
