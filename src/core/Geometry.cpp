/*
 * Fills a sine table in one-degree steps and turns points with it; InitTrigTables must run before
 * RotatePoint, or the zeroed table puts every point on the centre.
 */
#include "core/Geometry.h"

#include <cmath>
#include <numbers>

float g_sineTable[kSineTableSize];

void InitTrigTables() {
    for (int i = 0; i < kSineTableSize; ++i)
        g_sineTable[i] = static_cast<float>(std::sin(static_cast<double>(i) * std::numbers::pi / 180.0));
}

namespace {
// Keeps the low 16 bits: 40000 becomes -25536.
int WrapToInt16(float value) {
    const int64_t whole = static_cast<int64_t>(value);  // toward zero
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(whole) & 0xFFFFu));
}
}  // namespace

void RotatePoint(int& outX, int& outY, int16_t x, int16_t y, int angle, int centreX, int centreY) {
    // The remainder keeps its sign, so -90 needs the added 360 to become 270. With a at most 359,
    // a + 90 stays within the table's last entry, 449.
    const int a = ((angle % 360) + 360) % 360;
    const float s = g_sineTable[a];
    const float c = g_sineTable[a + 90];
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    outX = WrapToInt16(c * fx - s * fy + static_cast<float>(centreX));
    outY = WrapToInt16(c * fy + s * fx + static_cast<float>(centreY));
}
