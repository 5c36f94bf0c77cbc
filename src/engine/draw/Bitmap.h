// CBitmap: a plain in-memory picture with the program's own BMP reader. The image classes
// derive from it and keep their pixels in an SDL surface instead; the bitmap fonts and the
// map's tile pictures use it directly. BMP files come from the data and mod folders, so the
// reader checks every size it is given and cuts run-length data at the picture's edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CDiskFile;

// Largest width or height accepted from a file, and largest pixel store.
constexpr int kBitmapMaxDimension = 16384;
constexpr int64_t kBitmapMaxBytes = 64 * 1024 * 1024;

class CBitmap {
public:
    CBitmap() = default;
    explicit CBitmap(const char* path) { Load(path); }
    virtual ~CBitmap() = default;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    virtual uint8_t* PixelAddress(int x, int y);
    virtual uint8_t* Lock() { return m_pixels; }
    virtual void Unlock() {}

    // Reads the file (mod folder first) into a new buffer; false when it is missing, is not a
    // BMP this reader understands, or declares sizes outside the limits above.
    bool Load(const char* path);
    // Reads the headers and the pixel rows of an open file into the pixels given (laid out
    // with this bitmap's pitch and height); false on a bad header. The file is left at its
    // start after a header failure.
    bool ReadData(CDiskFile& file, uint8_t* pixels);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBytesPerPixel() const { return m_bytesPerPixel; }
    int GetBitsPerPixel() const { return m_bitsPerPixel; }
    int GetPitch() const { return m_pitch; }
    int GetFileStride() const { return m_fileStride; }

protected:
    int m_width = 0;
    int m_height = 0;
    int m_bytesPerPixel = 0;
    int m_bitsPerPixel = 0;
    int m_pitch = 0;
    std::unique_ptr<uint8_t[]> m_buffer;
    uint8_t* m_pixels = nullptr;  // first 8-byte-aligned byte of the buffer, or the surface's pixels
    int m_fileStride = 0;
};

// The two headers of a BMP file as this reader uses them.
struct SBmpHeader {
    uint32_t dataOffset = 0;
    uint32_t infoSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;
};

// Parses the 14-byte file header and the first 40 bytes of the info header. False when the
// bytes are too few or the signature is not "BM".
bool ParseBmpHeader(const uint8_t* bytes, size_t size, SBmpHeader& header);
