/*
 * Both functions work straight on SDL surfaces. They cut the request down to what the target holds
 * and return early when nothing is left, so the copy or fill after that stays in bounds.
 */
#include "engine/draw/ScreenCopy.h"

#include "engine/draw/Image.h"
#include "engine/draw/Video.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

void BlitWrappedImage(const CImage& ring, int x, int y, int ringX, int ringY, CImage& target) {
    SDL_Surface* from = ring.GetSurface();
    SDL_Surface* to = target.GetSurface();
    // An empty source must leave here, since its size is the divisor below.
    if (!from || !to || from->w <= 0 || from->h <= 0) return;
    if (from->format->BytesPerPixel != 4 || to->format->BytesPerPixel != 4) return;
    // C++ keeps the sign of a remainder, hence the added width: offset -3 in a ring 10 wide gives
    // -3, then 7.
    ringX = ((ringX % from->w) + from->w) % from->w;
    ringY = ((ringY % from->h) + from->h) % from->h;
    // Clip to the target; the source start moves with a clipped left or top edge.
    int skipX = std::max(0, -x), skipY = std::max(0, -y);
    const int width = std::min(from->w, to->w - x) - skipX;
    const int height = std::min(from->h, to->h - y) - skipY;
    if (width <= 0 || height <= 0) return;
    if (SDL_MUSTLOCK(from)) SDL_LockSurface(from);
    if (SDL_MUSTLOCK(to)) SDL_LockSurface(to);
    const int firstColumn = (ringX + skipX) % from->w;
    // A row wraps at most once, as width never exceeds the ring's. With ring 80, target 100, x -5
    // and ringX 65, width is 75, firstColumn 70 and split 10; the other 65 pixels come from column
    // 0.
    const int split = std::min(width, from->w - firstColumn);
    for (int row = 0; row < height; ++row) {
        const auto* source =
            static_cast<const uint8_t*>(from->pixels) + ((ringY + skipY + row) % from->h) * from->pitch;
        auto* out = static_cast<uint8_t*>(to->pixels) + (y + skipY + row) * to->pitch + (x + skipX) * 4;
        std::memcpy(out, source + firstColumn * 4, static_cast<size_t>(split) * 4);
        if (split < width) std::memcpy(out + split * 4, source, static_cast<size_t>(width - split) * 4);
    }
    if (SDL_MUSTLOCK(to)) SDL_UnlockSurface(to);
    if (SDL_MUSTLOCK(from)) SDL_UnlockSurface(from);
}

void FillScreenRectBlack(int left, int top, int right, int bottom) {
    SDL_Surface* surface = g_backBuffer ? g_backBuffer->GetSurface() : nullptr;
    if (!surface) return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, surface->w - 1);
    bottom = std::min(bottom, surface->h - 1);
    if (left > right || top > bottom) return;
    // Corners are inclusive, so 5 to 5 is one pixel wide.
    SDL_Rect rect{left, top, right - left + 1, bottom - top + 1};
    SDL_FillRect(surface, &rect, 0);
}
