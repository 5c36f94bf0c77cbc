// The bits of a leader's traits word that the combat rules read.
#pragma once

// Numbers the leader traits that combat code passes to HasTrait. The values are bit positions, not
// masks, so they must not be combined with bitwise operators; the combat-event traits, 24 to 30,
// are listed in LandCombatant.cpp instead.
constexpr int kTraitDefDoc = 1;
constexpr int kTraitOffDoc = 2;
constexpr int kTraitWinterSpecialist = 3;
constexpr int kTraitEngineer = 5;
constexpr int kTraitFortBuster = 6;
constexpr int kTraitPanzerLeader = 7;
constexpr int kTraitCommando = 8;
constexpr int kTraitSeaWolf = 10;
constexpr int kTraitSuperiorTactician = 12;
constexpr int kTraitTankBuster = 14;
constexpr int kTraitCarpetBomber = 15;
constexpr int kTraitNightFlyer = 16;
constexpr int kTraitFleetDestroyer = 17;
constexpr int kTraitDesertFox = 18;
constexpr int kTraitJungle = 19;
constexpr int kTraitUrban = 20;
constexpr int kTraitForest = 21;
constexpr int kTraitMountain = 22;
constexpr int kTraitHills = 23;
