// The kinds of battle a province makes when a combat starts in it: land, naval and air battles,
// strategic and artillery bombardments, and the plain bombardment of the other air attacks.
// The battle engine gives each kind its rounds.
#pragma once

#include "combat/Combat.h"

#include <memory>

class CVQLandCombat : public CVQCombat {
public:
    CVQLandCombat(const CVQID& id, int province) : CVQCombat(kBattleLand, id, province) {}
};

class CVQNavalCombat : public CVQCombat {
public:
    CVQNavalCombat(const CVQID& id, int province) : CVQCombat(kBattleNaval, id, province) {}
};

class CVQAirCombat : public CVQCombat {
public:
    CVQAirCombat(const CVQID& id, int province) : CVQCombat(kBattleAir, id, province) {}
};

class CVQStrategicBombardment : public CVQCombat {
public:
    CVQStrategicBombardment(const CVQID& id, int province) : CVQCombat(kBattleStrategic, id, province) {}
};

class CVQArtilleryBombardment : public CVQCombat {
public:
    CVQArtilleryBombardment(const CVQID& id, int province) : CVQCombat(kBattleArtillery, id, province) {}
};

// Tactical, sea, port, air base, runway and the tenth kind.
class CVQBombardment : public CVQCombat {
public:
    CVQBombardment(int type, const CVQID& id, int province) : CVQCombat(type, id, province) {}
};

// The battle of the kind (1 to 11) in the province; null for any other kind.
std::unique_ptr<CVQCombat> MakeCombat(int type, const CVQID& id, int province);
