// What a computer-run country's agents carry from hour to hour that the rest of the saved game
// cannot give back: when each agent ticks next (with the argument it ticks with), the identities
// that order the ticks of one hour, and the stream the agents draw from. A saved game holds it in
// the country's "aistate" block, so that a loaded game goes on as the saved one would have; a game
// without the block starts its agents afresh.
#pragma once

class CAIKing;
class CLSList;
class CScriptReader;
class CVQCountry;

// The country's "aistate" block, or null when no computer player of it is running.
CLSList* WriteComputerPlayerState(CVQCountry& country);
// Reads the block (its "{" read) and keeps it for the country until its king starts on the game.
void ReadComputerPlayerState(CScriptReader& reader, CVQCountry& country);
// Called once the king has started on a loaded game: the agents it made take the identities and
// ticks the block gave them, and the agents' stream goes on from the saved state. Nothing when the
// country's block gave nothing (false).
bool ResumeComputerPlayerState(CAIKing& king);
// Forgets what blocks were read and not used (a game ended before it started).
void ForgetComputerPlayerStates();
