// The production screen does not exist yet: its slider refresh has nothing to set.
#include "screens/ProductionWindow.h"

void CProductionWindow::SyncSliders() {}
