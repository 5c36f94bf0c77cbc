#include "ai/ministers/AIForeignMinister.h"

// Until the action scores are in: no country is a candidate for access.
void CAIForeignMinister::CollectAccessCandidates(CList<int>&) {}
