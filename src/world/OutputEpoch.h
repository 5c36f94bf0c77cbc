#pragma once

#include <cstdint>

// Counts the changes of what a province's buildings yield: a building's working level or the
// province's effectivity. With the holdings count (owners, building slots) it tells whether a sum
// over a country's buildings worked out earlier still holds. Every write of either value bumps it.
void NoteOutputChanged();
uint64_t GetOutputEpoch();
