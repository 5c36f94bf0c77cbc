/*
 * Supplies ComputeDataVersion with an empty body, so calling it changes nothing.
 */
#include "persistence/DataVersion.h"

void ComputeDataVersion() {}
