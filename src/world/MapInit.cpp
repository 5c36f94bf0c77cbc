#include "world/MapInit.h"

// An empty map has nothing that could fail to load.
uint8_t InitMap() { return 1; }
