/*
 * Paints palette tiles over a map block that has already been shaded. For each map cell the block
 * covers, the tile index names a tile, whose pixels are sampled, darkened where the shade class
 * asks for it, and written in the screen's pixel format. The shading must run first, because both
 * the existing pixels and the shade classes decide what is drawn.
 */
#include "world/TileOverlay.h"

#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "world/LightMap.h"
#include "world/MapTables.h"

#include <SDL.h>

#include <algorithm>
#include <array>

namespace {

constexpr int kTile = 32;

uint32_t ScreenPixel(uint8_t r, uint8_t g, uint8_t b) {
    SDL_Surface* screen = g_backBuffer ? g_backBuffer->GetSurface() : nullptr;
    if (screen) return SDL_MapRGBA(screen->format, r, g, b, 255);
    // Without a screen surface the pixel is packed as alpha, red, green, blue from the highest
    // byte down.
    return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

// Pixels of these colours (the map's cream, and the reds and near-blacks of borders and the
// selection) stay as the shading made them.
std::array<uint32_t, 5> ProtectedColours() {
    return {ScreenPixel(248, 244, 216), ScreenPixel(200, 0, 0), ScreenPixel(96, 0, 0), ScreenPixel(8, 0, 0),
            ScreenPixel(16, 4, 0)};
}

}  // namespace

void DrawBlockTiles(uint32_t* target, int pitch, int x, int y, int zoom) {
    CImageNode* image = g_tileSprite ? g_tileSprite->GetImage() : nullptr;
    SDL_Surface* tiles = image ? image->GetSurface() : nullptr;
    if (!target || !tiles || !tiles->pixels || tiles->format->BytesPerPixel != 1 || !tiles->format->palette) return;
    // Zoom stops at 5 because a cell is then 32 >> 5 = 1 pixel wide; a higher zoom would leave it
    // none.
    if (g_tileIndex.size() != static_cast<size_t>(kMapBlockColumns) * kMapBlockRows || zoom < 0 || zoom > 5) return;
    const SDL_Palette& palette = *tiles->format->palette;
    const auto protectedColours = ProtectedColours();
    // The block stays 32 pixels wide at each zoom and covers more map: zoom 2 gives 4 x 4 cells of
    // 8 pixels each.
    const int cells = 1 << zoom;
    const int cellPixels = kTile >> zoom;
    for (int i = 0; i < cells; ++i) {
        // Rows past the bottom repeat the last map row, while columns past the right edge wrap
        // round to the left.
        const int row = std::min((y >> 5) + i, kMapBlockRows - 1);
        for (int j = 0; j < cells; ++j) {
            int column = (x >> 5) + j;
            if (column >= kMapBlockColumns) column -= kMapBlockColumns;
            if (column < 0 || column >= kMapBlockColumns || row < 0) continue;
            const int32_t entry = g_tileIndex[static_cast<size_t>(column) * kMapBlockRows + row];
            if (entry <= 0) continue;
            // The low 8 bits are the tile's column and the rest its row: entry 259 is column 3,
            // row 1, so its pixels start at (96, 32).
            const int tileX = (entry & 255) * kTile, tileY = (entry >> 8) * kTile;
            // A tile outside the picture draws nothing.
            if (tileX + kTile > tiles->w || tileY >= tiles->h) continue;
            for (int v = 0; v < cellPixels; ++v) {
                const int sourceY = tileY + (v << zoom);
                if (sourceY >= tiles->h) break;
                const auto* source = static_cast<const uint8_t*>(tiles->pixels) + sourceY * tiles->pitch;
                const int blockY = i * cellPixels + v;
                for (int u = 0; u < cellPixels; ++u) {
                    const uint8_t index = source[tileX + (u << zoom)];
                    if (index == 0 || index >= palette.ncolors) continue;
                    const int blockX = j * cellPixels + u;
                    uint32_t& pixel = target[blockY * pitch + blockX];
                    // The comparison is between packed pixels, so the target must already hold the
                    // format that ScreenPixel produces.
                    if (std::find(protectedColours.begin(), protectedColours.end(), pixel) != protectedColours.end())
                        continue;
                    SDL_Color colour = palette.colors[index];
                    if (colour.a == 0) continue;
                    // The shade classes have their own row stride, which need not equal the
                    // target's pitch.
                    if (g_blockShadeClass[blockY * kBlockBufferStride + blockX] > 31) {
                        colour.r /= 2;
                        colour.g /= 2;
                        colour.b /= 2;
                    }
                    pixel = ScreenPixel(colour.r, colour.g, colour.b);
                }
            }
        }
    }
}
