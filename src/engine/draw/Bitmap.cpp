#include "engine/draw/Bitmap.h"

#include "core/DiskFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kHeaderSize = kFileHeaderSize + kInfoHeaderSize;

uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// How a file of this depth is kept in memory and laid out on disk.
struct SStorage {
    int bytesPerPixel = 0;
    int bitsPerPixel = 0;
    int64_t pitch = 0;       // memory row, a multiple of 8
    int64_t fileStride = 0;  // file row, a multiple of 4
};

// 24-bit pictures are kept as 32-bit ARGB8888 pixels, so all three colours survive.
bool StorageFor(const SBmpHeader& header, SStorage& storage) {
    const int64_t width = header.width;
    switch (header.bitsPerPixel) {
        case 8:
            storage = {1, 8, (width + 7) & ~7LL, (width + 3) & ~3LL};
            break;
        case 16:
            storage = {2, 16, (2 * width + 7) & ~7LL, (2 * width + 3) & ~3LL};
            break;
        case 24:
            storage = {4, 32, (4 * width + 7) & ~7LL, (3 * width + 3) & ~3LL};
            break;
        case 32:
            storage = {4, 32, (4 * width + 7) & ~7LL, 4 * width};
            break;
        default:  // 1- and 4-bit files have no row layout here
            return false;
    }
    return true;
}

// The limits every file must meet before anything is allocated for it.
bool IsAcceptable(const SBmpHeader& header, SStorage& storage) {
    if (header.compression > 1) return false;
    if (header.compression == 1 && header.bitsPerPixel != 8) return false;
    // A negative height (rows stored top first) is not read.
    if (header.width <= 0 || header.height <= 0) return false;
    if (header.width > kBitmapMaxDimension || header.height > kBitmapMaxDimension) return false;
    if (!StorageFor(header, storage)) return false;
    return storage.pitch * header.height <= kBitmapMaxBytes;
}

bool ReadHeader(CDiskFile& file, SBmpHeader& header) {
    uint8_t bytes[kHeaderSize];
    if (!file.Read(bytes, sizeof bytes)) return false;
    return ParseBmpHeader(bytes, sizeof bytes, header);
}

void Rewind(CDiskFile& file) {
    file.ClearError();
    if (!file.GetFile() || std::fseek(file.GetFile(), 0, SEEK_SET) != 0) file.ReportSeekError();
}

// Writes the bytes at (column, row) of a row-major picture, cut at its right edge.
void PutBytes(uint8_t* pixels, int64_t pitch, int width, int row, int column, const uint8_t* bytes,
              int count) {
    if (column >= width || count <= 0) return;
    const int n = std::min(count, width - column);
    std::memcpy(pixels + row * pitch + column, bytes, static_cast<size_t>(n));
}

// 8-bit run-length data, rows from the bottom. Writes outside the picture are cut.
void ReadRunLength(CDiskFile& file, uint8_t* pixels, int64_t pitch, int width, int height) {
    int column = 0;
    int fileRow = 0;
    uint8_t pair[2];
    uint8_t literal[256];
    while (fileRow < height && file.Read(pair, 2)) {
        const int row = height - 1 - fileRow;
        if (pair[0] > 0) {
            std::memset(literal, pair[1], pair[0]);
            PutBytes(pixels, pitch, width, row, column, literal, pair[0]);
            column = std::min(column + pair[0], width);
        } else if (pair[1] == 0) {
            column = 0;
            ++fileRow;
        } else if (pair[1] == 1) {
            return;
        } else if (pair[1] == 2) {
            uint8_t delta[2];
            if (!file.Read(delta, 2)) return;
            column = std::min(column + delta[0], width);
            fileRow += delta[1];
        } else {
            const int n = pair[1];
            if (!file.Read(literal, static_cast<size_t>(n + (n & 1)))) return;
            PutBytes(pixels, pitch, width, row, column, literal, n);
            column = std::min(column + n, width);
        }
    }
}

uint32_t Argb(uint8_t red, uint8_t green, uint8_t blue) {
    return 0xFF000000u | (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | blue;
}

}  // namespace

bool ParseBmpHeader(const uint8_t* bytes, size_t size, SBmpHeader& header) {
    if (!bytes || size < kHeaderSize) return false;
    if (bytes[0] != 'B' || bytes[1] != 'M') return false;
    header.dataOffset = Read32(bytes + 10);
    header.infoSize = Read32(bytes + 14);
    header.width = static_cast<int32_t>(Read32(bytes + 18));
    header.height = static_cast<int32_t>(Read32(bytes + 22));
    header.bitsPerPixel = Read16(bytes + 28);
    header.compression = Read32(bytes + 30);
    return true;
}

uint8_t* CBitmap::PixelAddress(int x, int y) {
    uint8_t* pixels = Lock();
    if (!pixels) return nullptr;
    return pixels + static_cast<ptrdiff_t>(x) * m_bytesPerPixel + static_cast<ptrdiff_t>(y) * m_pitch;
}

bool CBitmap::Load(const char* path) {
    m_width = m_height = m_pitch = 0;
    m_buffer.reset();
    m_pixels = nullptr;
    CDiskFile file;
    if (!file.OpenRead(path)) return false;
    SBmpHeader header;
    SStorage storage;
    if (!ReadHeader(file, header) || !IsAcceptable(header, storage)) {
        Rewind(file);
        return false;
    }
    Rewind(file);
    m_width = header.width;
    m_height = header.height;
    m_bytesPerPixel = storage.bytesPerPixel;
    m_bitsPerPixel = storage.bitsPerPixel;
    m_pitch = static_cast<int>(storage.pitch);
    const size_t bytes = static_cast<size_t>(storage.pitch * header.height) + 7;
    m_buffer = std::make_unique<uint8_t[]>(bytes);  // zeroed: rows the data never reaches stay 0
    const uintptr_t address = reinterpret_cast<uintptr_t>(m_buffer.get());
    m_pixels = m_buffer.get() + ((8 - (address & 7)) & 7);
    const bool read = ReadData(file, m_pixels);
    file.Close();
    return read;
}

bool CBitmap::ReadData(CDiskFile& file, uint8_t* pixels) {
    SBmpHeader header;
    SStorage storage;
    if (!ReadHeader(file, header) || !IsAcceptable(header, storage) || !pixels) {
        Rewind(file);
        return false;
    }
    if (m_pitch > 0) {
        // The buffer was laid out for this bitmap's size; a file of another size would overrun it.
        if (header.width != m_width || header.height != m_height || storage.pitch > m_pitch) {
            Rewind(file);
            return false;
        }
    } else {
        // A caller's own buffer is laid out with the file's row size (24-bit rows grow to 32 bits).
        m_pitch = static_cast<int>(header.bitsPerPixel == 24 ? 4LL * header.width : storage.fileStride);
    }
    m_width = header.width;
    m_height = header.height;
    m_bytesPerPixel = storage.bytesPerPixel;
    m_bitsPerPixel = storage.bitsPerPixel;
    m_fileStride = static_cast<int>(storage.fileStride);

    if (!file.GetFile() || std::fseek(file.GetFile(), static_cast<long>(header.dataOffset), SEEK_SET) != 0) {
        file.ReportSeekError();
        return true;  // like a read error inside the pixel data: the picture stays blank
    }
    const int64_t pitch = m_pitch;
    if (header.compression == 1) {
        ReadRunLength(file, pixels, pitch, m_width, m_height);
        return true;
    }
    std::vector<uint8_t> row(static_cast<size_t>(storage.fileStride));
    for (int fileRow = 0; fileRow < m_height; ++fileRow) {
        if (!file.Read(row.data(), row.size())) break;
        uint8_t* target = pixels + static_cast<int64_t>(m_height - 1 - fileRow) * pitch;
        if (header.bitsPerPixel == 24) {
            for (int x = 0; x < m_width; ++x) {
                const uint8_t* bgr = row.data() + 3 * x;
                const uint32_t value = Argb(bgr[2], bgr[1], bgr[0]);
                std::memcpy(target + 4 * x, &value, 4);
            }
        } else {
            std::memcpy(target, row.data(),
                        static_cast<size_t>(std::min<int64_t>(storage.fileStride, pitch)));
        }
    }
    return true;
}
