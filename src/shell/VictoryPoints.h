// The alliances' victory points: the provinces' points by their owner's alliance, then each
// member's own points. The victory check compares them at the game's end; the information and
// end boxes show them.
#pragma once

#include <cstdint>

struct SAllianceVictoryPoints {
    int64_t axis = 0;
    int64_t allies = 0;
    int64_t comintern = 0;
};

// Provinces without an owner, or with an owner outside the three alliances, count for nobody;
// a member's own points that are no finite number add nothing.
SAllianceVictoryPoints SumAllianceVictoryPoints();

// The result codes of a victory at the end date.
constexpr int kAxisVictory = 3;
constexpr int kAlliesVictory = 5;
constexpr int kCominternVictory = 7;
// The Axis wins every tie it is part of; the Comintern wins its tie with the Allies.
int ChooseVictoryCode(const SAllianceVictoryPoints& sums);
