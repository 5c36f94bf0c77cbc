// Points, rectangles and the sine table with the rotation of a point built on it.
#pragma once

#include <cstdint>

class CScriptReader;
class CLSList;

struct CPoint {
    int32_t x = 0;
    int32_t y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(int32_t x, int32_t y) : x(x), y(y) {}
    constexpr CPoint Subtract(int32_t dx, int32_t dy) const { return CPoint(x - dx, y - dy); }
    // Reads the body of a point block after its "{" up to and including the "}": "x" and "y"
    // set the coordinates, other keys are skipped. 0 after the "}", -1 when the input ends first.
    int Read(CScriptReader& reader);
    // A new list of the symbols "x" and "y", in that order, with integer values: the body that
    // Read takes back.
    CLSList* ToScript() const;
    friend constexpr bool operator==(const CPoint&, const CPoint&) = default;
};

// right and bottom are the last coordinates inside.
struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : left(left), top(top), right(right), bottom(bottom) {}
    friend constexpr bool operator==(const CRect&, const CRect&) = default;
};

// Entry i is the sine of i degrees, 0 to 449, so the cosine of a is entry a + 90.
constexpr int kSineTableSize = 450;
extern float g_sineTable[kSineTableSize];
void InitTrigTables();

// Turns (x, y) by a whole number of degrees and adds the centre; each result is truncated
// toward zero and wrapped to a signed 16-bit value. Negative angles turn the other way.
void RotatePoint(int& outX, int& outY, int16_t x, int16_t y, int angle, int centreX, int centreY);
