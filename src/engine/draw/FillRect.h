#pragma once

#include <cstdint>

class CImage;

// Fills the rectangle from (left, top) to (right, bottom), both corners inside, with one pixel
// value; clipped to the image. The image's line colour is left as it was.
void FillImageRect(CImage& image, int left, int top, int right, int bottom, uint32_t pixel);
