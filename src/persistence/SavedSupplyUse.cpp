/*
 * Keeps one flag, false until noted and false again once forgotten.
 */
#include "persistence/SavedSupplyUse.h"

namespace {

bool g_supplyUseSaved = false;

}  // namespace

void NoteSavedSupplyUse() { g_supplyUseSaved = true; }

bool SaveHoldsSupplyUse() { return g_supplyUseSaved; }

void ForgetSavedSupplyUse() { g_supplyUseSaved = false; }
