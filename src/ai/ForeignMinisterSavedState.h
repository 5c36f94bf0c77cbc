// The foreign minister's share of a computer-run country's "aistate" block: the figures its next
// ticks read that the rest of the saved game cannot give back. The block reads
//   foreignminister = { besttype = 1 bestparameter = 0 besttarget = 12 bestscore = 0.0 bestcost = 0.0
//                       spybudget = 12.5 spyspent = 3.0 lasttarget = 14 lasttype = 3
//                       warcandidate = 0 warrating = 0.0 claimcheck = 690
//                       ownpeace = { value = 0.0 country = 0 demanding = no }
//                       receivedpeace = { value = 0.0 country = 0 demanding = no } }
// An older save holds here too the country's strength figures the minister weighs,
//   military = { land = 120.5 naval = 30.1 air = 12.0 fighters = 4 }
// which the country block now holds for every country; they are still read.
#pragma once

class CAIKing;
class CLSList;
class CScriptReader;
class CVQCountry;

// The block, or null when the country's king has no foreign minister.
CLSList* WriteForeignMinisterState(CAIKing& king);
// Reads the block (its "{" read) and keeps it for the country until its king starts on the game.
void ReadForeignMinisterState(CScriptReader& reader, const CVQCountry& country);
// The foreign minister the king started takes the figures kept for its country, once.
void ResumeForeignMinisterState(CAIKing& king);
void ForgetForeignMinisterStates();
