// Two countries stop being at war with each other, both ways, and the computer players hear of it.
#pragma once

void MakeMutualPeace(int a, int b);
