// Stand-ins of the espionage step and of the peace decision until they are built: no spy is sent
// and no peace is offered.
#include "ai/ministers/AIForeignMinister.h"

void CAIForeignMinister::RunEspionageStep() {}

bool CAIForeignMinister::ConsiderPeace(int) { return false; }
