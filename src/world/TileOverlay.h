// The optional tile overlay of the map view: hand-drawn 32 x 32 tiles (coasts, relief) laid
// over the shaded map blocks where "map\index.tbl" names one.
#pragma once

#include <cstdint>

// Lays the tiles of the block at map point (x, y) onto its 32 x 32 pixels at `target` (rows
// `pitch` pixels apart), reading the shade classes the block's shading left. Nothing without a
// tile picture of 8-bit palette pixels.
void DrawBlockTiles(uint32_t* target, int pitch, int x, int y, int zoom);
