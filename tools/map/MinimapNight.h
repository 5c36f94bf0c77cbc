// The minimap's day-and-night overlay: a band of night half the world wide, centred on Greenwich
// at hour 0, twice the minimap wide so that it can slide by the hour, and 50 rows taller so that
// the month can shift it. The night covers every other pixel: the world shows through it, so the
// view frame never sits on a blank band. Used by the map writer; alone, so the overlay can be
// made without the country outlines.
#pragma once

#include "../BmpFile.h"

#include <cstdint>
#include <string>
#include <vector>

inline std::string EncodeMinimapNight(int minimapWidth, int minimapHeight) {
    const int w = minimapWidth;
    const int dw = 2 * w, dh = minimapHeight + 50;
    std::vector<uint8_t> night(static_cast<size_t>(dw * dh), 0);
    CColourTable table{};
    table[0] = {0, 255, 0};
    table[1] = {0, 0, 0};
    table[2] = {10, 10, 40};
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            const int phase = ((x - w / 2) % w + w) % w;  // 0 at Greenwich midnight
            // The terminator bends toward the pole that has winter: wider night in the upper half.
            const int bend = (y - dh / 2) * w / (8 * dh);
            const bool dark = phase < w / 4 - bend || phase >= w - w / 4 + bend;
            if (dark && (x + y) % 2 == 0) night[static_cast<size_t>(y * dw + x)] = 2;
        }
    return EncodeBmp8(dw, dh, night, table);
}
