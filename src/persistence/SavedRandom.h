// The game's random generators as a saved game carries them, so that a loaded game draws on as
// the saved one would have: the shared generator, the event triggers' two and the research
// spread's engine. Written in the global data block, put back once the load has seeded them.
#pragma once

class CLSList;
class CScriptReader;

CLSList* RandomStatesToScript();
// The "random" list after its "{": kept until the load has seeded the generators.
void ReadRandomStates(CScriptReader& reader);
// Puts kept states into the generators and forgets them; false, nothing changed, when none were
// kept or they were no generator states.
bool RestoreKeptRandomStates();
// Drops states kept from an earlier read, so that a load puts back only its own file's.
void ForgetKeptRandomStates();
