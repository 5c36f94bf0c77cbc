// What a computer-run country's agents carry from hour to hour that the rest of the saved game
// cannot give back: when each agent ticks next (with the argument it ticks with), the identities
// that order the ticks of one hour, and the stream the agents draw from. A saved game holds it in
// the country's "aistate" block, so that a loaded game goes on as the saved one would have; a game
// without the block starts its agents afresh. The block reads
//   aistate = {
//       random = 1565958552  lastagent = 1507           (the agents' stream; the last identity)
//       money = 0.0000  manpower = 0.0000               (the king's pools)
//       airmarshalticked = yes                          (the air marshal's first tick is behind it)
//       warpreparation = { country = 12 weight = 1.5 }  (in the order the king added them)
//       strategy = { 1204 1187 }                        (invasion targets out of range, as found)
//       agent = { type = "King" id = 448 tick = { hours = 16727473 argument = 0 } }
//       admiral = { ... }                               (AdmiralSavedState.h)
//       unheld = { type = 4712 id = 513 }               (a unit no agent holds)
//       kingarmy = { ... }  garrisonarmy = { ... }      (HolderSavedState.h)
//       trader = { ... }                                (TraderSavedState.h)
//   }
// A general's entry adds "place", the lowest province of its area.
#pragma once

#include <vector>

class CAIAgent;
class CAIKing;
class CLSList;
class CScriptReader;
class CVQCountry;

// One tick queued for an agent: its date in game hours and the argument it ticks with.
struct SSavedTick {
    int hours = 0;
    int argument = 0;
    bool operator<(const SSavedTick& other) const {
        return hours != other.hours ? hours < other.hours : argument < other.argument;
    }
};

// The ticks queued for the agent, in date order.
std::vector<SSavedTick> QueuedTicks(const CAIAgent& agent);
// Adds a "tick = { hours argument }" entry to the list for each tick queued for the agent.
void AddTickEntries(CLSList& list, const CAIAgent& agent);
// Reads one "tick" block (its "{" read) into the list.
void ReadTickEntry(CScriptReader& reader, std::vector<SSavedTick>& ticks);
// The agent takes the saved identity (unless another agent holds it) and the saved ticks in place
// of the ones queued for it now; false when the identity is another's.
bool RestoreAgent(CAIAgent& agent, int id, const std::vector<SSavedTick>& ticks);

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
