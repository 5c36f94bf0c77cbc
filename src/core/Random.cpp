/*
 * Keeps two separate generator states, so a draw from one never moves the sequence of the other.
 */
#include "core/Random.h"

namespace {
CRandomGenerator g_mainGenerator;
CRandomGenerator g_aiGenerator;
}

int VQRand() { return g_mainGenerator.Next(); }

void VQSrand(uint32_t seed) { g_mainGenerator.Seed(seed); }

CRandomGenerator& GetSharedRandom() { return g_mainGenerator; }

int AIRand() { return g_aiGenerator.Next(); }

CRandomGenerator& GetAIRandom() { return g_aiGenerator; }
