// The random leader names of "db\randomleaders.csv", one list per country, loaded once at
// start-up and freed at shutdown. The leader server completes the lists and draws from them.
#pragma once

void LoadRandomLeaderNames();
void FreeRandomLeaderNames();
