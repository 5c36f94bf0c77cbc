#include "country/Diplomacy.h"

CList<CVQWar*> g_warList;

void RecomputeRelationFlags() {}
