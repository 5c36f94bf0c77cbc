// The status bars' colours and the battle-progress pictures: the palette indices that bars are
// filled with, built once by start-up from "statusbar.act", and the three pictures of the battle
// progress bar. The periphery widgets fill these in.
#pragma once

void BuildStatusBarColours();
void LoadBattleProgressBitmaps();
void FreeBattleProgressBitmaps();
