#include "core/Random.h"

namespace {
CRandomGenerator g_mainGenerator;
}

int VQRand() { return g_mainGenerator.Next(); }

void VQSrand(uint32_t seed) { g_mainGenerator.Seed(seed); }

CRandomGenerator& GetSharedRandom() { return g_mainGenerator; }
