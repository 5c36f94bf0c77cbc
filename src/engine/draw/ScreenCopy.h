// Whole-area copies and fills on the back buffer: the map view's ring-buffer picture (which
// scrolls by moving its ring offsets instead of its pixels) and the black around the view.
#pragma once

class CImage;

// Copies `ring` to (x, y) of `target` so that its row ringY and column ringX come first, wrapping
// both ways; clipped to the target. Both images hold 32-bit pixels of the same format.
void BlitWrappedImage(const CImage& ring, int x, int y, int ringX, int ringY, CImage& target);

// Sets every byte of the back buffer's rectangle between the two corners (inclusive) to 0;
// clipped to the buffer.
void FillScreenRectBlack(int left, int top, int right, int bottom);
