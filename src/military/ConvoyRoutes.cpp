#include "military/ConvoyRoutes.h"

namespace {
int s_checks = 0;
}

void CheckConvoyRoutes() {
    ++s_checks;
}

int GetConvoyRouteCheckCount() {
    return s_checks;
}
