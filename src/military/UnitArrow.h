#pragma once

#include <vector>

class CVQArrow2;
class CVQUnit;

// The points of a unit's path arrow: from where its counter stands (beside its carrier when it
// is aboard) through each province's unit anchor, or the port's for a fleet putting in.
void AddPathArrowPoints(const CVQUnit& unit, const std::vector<int>& provinces, CVQArrow2& arrow);
