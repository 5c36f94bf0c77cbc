// Where each text's glyphs landed, kept per picture while the text checks are on, so that a
// check can see a text drawn over another text and a text that something drawn after it in the
// same frame covered in part (a picture or a box laid over its end). Only the font writes here.
#pragma once

#include <cstdint>

// One text being drawn into a 32-bit picture: every pixel it writes is noted before the write.
class CTextInk {
public:
    // `pixels` and `pitch` are the picture's locked rows; x, y the text's pen origin.
    CTextInk(const void* image, int width, int height, const uint8_t* pixels, int pitch, const char* text, int x, int y);
    ~CTextInk();
    CTextInk(const CTextInk&) = delete;
    CTextInk& operator=(const CTextInk&) = delete;

    void Write(int px, int py, uint32_t value, bool shadow);

private:
    struct SLayer* m_layer = nullptr;
    const uint8_t* m_pixels = nullptr;
    int m_pitch = 0;
    uint64_t m_key = 0;
};

// The picture is gone: what was noted of it is dropped.
void ForgetTextInk(const void* image);
