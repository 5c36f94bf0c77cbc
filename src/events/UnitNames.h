// The army, navy, air and division name lists of the "db" folder, loaded once at start-up after
// the text tables. The unit naming completes them.
#pragma once

void LoadUnitNames();
