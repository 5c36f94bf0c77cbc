// The arrival estimates the roll-over texts keep for the hovered province within a game hour
// (PlayerRollOver.cpp); a player that goes leaves none behind for another at its address.
#pragma once

class CVQPlayer;

void ForgetArrivalEstimates(const CVQPlayer* player);
