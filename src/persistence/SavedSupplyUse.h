// The supplies a country used on its last whole day (the draws at its capital the day turn took as
// the day's use), saved as "supplies_used" in the "usage" block of the country's "today" figures.
// Until the next day turn works them out again, the resource tooltip, the statistics page, the
// production and trade screens, the convoy automation and the computer players' trade and deals
// read them; a loaded game's start put the units' whole hourly need in their place instead.
#pragma once

// The reader met a country's figure: the file is one that saves them, and a country whose usage
// block it left out used none.
void NoteSavedSupplyUse();
// Whether the file being loaded saves the figures; false for an older save (the start then
// estimates them from the units).
bool SaveHoldsSupplyUse();
// Drops the note of an earlier read, so that a load goes by its own file.
void ForgetSavedSupplyUse();
