/*
 * Checks how bitmap files become pixels in memory: row layout, row and colour order, run-length
 * decoding, and which files are refused or read only in part. The tests build a file as bytes,
 * write it into a work folder and open it by its path in that folder, so the folder object has to
 * live until the read is done. Pixels are then compared through PixelAddress, where row 0 is the
 * top row although the file stores the bottom row first.
 */
#include "engine/draw/Bitmap.h"

#include "EngineTestSupport.h"
#include "core/DiskFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Seven is odd, so the values 3, 10, 17 and so on repeat only after 256 pixels, and a misplaced
// pixel in a small picture shows.
std::vector<uint8_t> Pattern(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + 3);
    return pixels;
}

// An uncompressed file of the given depth; pixel bytes are an arbitrary pattern.
std::string PlainBmp(int width, int height, int bits) {
    const int stride = ((bits / 8) * width + 3) & ~3;
    std::string out = bmpfile::Headers(width, height, bits, 0, 0, static_cast<uint32_t>(stride * height));
    for (int i = 0; i < stride * height; ++i) out += static_cast<char>(i * 5 + 1);
    return out;
}

TEST(BitmapTest, RowLayoutFollowsTheDepth) {
    struct Case {
        int width;
        int bits;
        int stride;
        int pitch;
        int bytesPerPixel;
    };
    // The stride is the file's row rounded up to 4 bytes, the pitch the row in memory rounded up
    // to 8. For 13 pixels of 24 bits the file's 39 bytes become 40, and the 13 * 4 = 52 in memory
    // become 56.
    const Case cases[] = {
        {13, 8, 16, 16, 1},  {13, 16, 28, 32, 2},
        {13, 24, 40, 56, 4},  // 24-bit pixels are kept as 32-bit ARGB
        {13, 32, 52, 56, 4}, {1, 8, 4, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "px " + std::to_string(c.bits) + " bits");
        CWorkFolder folder;
        folder.Write("pic.bmp", PlainBmp(c.width, 3, c.bits));
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.Load("pic.bmp"));
        EXPECT_EQ(bitmap.GetFileStride(), c.stride);
        EXPECT_EQ(bitmap.GetPitch(), c.pitch);
        EXPECT_EQ(bitmap.GetBytesPerPixel(), c.bytesPerPixel);
        EXPECT_EQ(bitmap.GetWidth(), c.width);
        EXPECT_EQ(bitmap.GetHeight(), 3);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bitmap.Lock()) % 8, 0u);
    }
}

TEST(BitmapTest, EightBitRowsAreKeptTopRowFirst) {
    CWorkFolder folder;
    const std::vector<uint8_t> pixels = Pattern(13, 5);
    // A width of 13 gives each file row three padding bytes, which must not turn up as pixels. The
    // load below also needs a path lookup that ignores case and takes backslashes.
    folder.Write("gfx/pic.bmp", EncodeBmp8(13, 5, pixels, RampColours()));
    CBitmap bitmap("GFX\\Pic.BMP");
    ASSERT_EQ(bitmap.GetWidth(), 13);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
            EXPECT_EQ(*bitmap.PixelAddress(x, y), pixels[static_cast<size_t>(y * 13 + x)]);
}

TEST(BitmapTest, TwentyFourBitPixelsKeepAllThreeColours) {
    CWorkFolder folder;
    const std::vector<SRgb> pixels = {{200, 100, 40}, {1, 2, 3}, {255, 0, 255},
                                      {0, 255, 0},    {9, 8, 7}, {250, 251, 252}};
    folder.Write("pic.bmp", EncodeBmp24(3, 2, pixels));
    CBitmap bitmap("pic.bmp");
    ASSERT_EQ(bitmap.GetBitsPerPixel(), 32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            uint32_t value;
            std::memcpy(&value, bitmap.PixelAddress(x, y), 4);
            const SRgb& c = pixels[static_cast<size_t>(y * 3 + x)];
            EXPECT_EQ(value, Argb(c.red, c.green, c.blue)) << x << "," << y;
        }
    }
}

// Reads a run-length stream into a picture of the given size and returns its rows from the top.
std::vector<std::string> ReadRunLength(int width, int height, const std::string& stream) {
    CWorkFolder folder;
    folder.Write("rle.bmp", EncodeBmpRle8(width, height, stream, RampColours()));
    CBitmap bitmap;
    // ASSERT_TRUE cannot be used in a function that returns a value. After a failed load the
    // height is 0, so the caller's comparison of rows fails too.
    EXPECT_TRUE(bitmap.Load("rle.bmp"));
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            row += static_cast<char>('0' + *bitmap.PixelAddress(x, y));
        rows.push_back(row);
    }
    return rows;
}

TEST(BitmapTest, RunLengthCodesFillTheRowsFromTheBottom) {
    struct Case {
        const char* what;
        std::string stream;
        std::vector<std::string> rows;
    };
    using namespace std::string_literals;
    // A count above 0 repeats the index after it. After a 0 comes a code: 0 ends the line, 1 ends
    // the picture, 2 moves by the next two bytes, 3 or more copies that many indices. In the delta
    // case 01 01 sets column 0, 00 02 02 01 moves from column 1 to column 3 one row up, and 01 02
    // sets that pixel. The s suffix keeps the zero bytes in the strings.
    const Case cases[] = {
        {"runs and end of line", "\x02\x01\x02\x02\x00\x00\x04\x03\x00\x01"s, {"0000", "3333", "1122"}},
        {"end of picture leaves the other rows", "\x04\x05\x00\x01\x04\x06"s, {"0000", "0000", "5555"}},
        {"delta moves right and up", "\x01\x01\x00\x02\x02\x01\x01\x02\x00\x01"s, {"0000", "0002", "1000"}},
        {"odd literal has a padding byte",
         "\x00\x03\x07\x08\x09\x00\x01\x04\x00\x01"s,
         {"0000", "0000", "7894"}},
        {"even literal has none", "\x00\x04\x01\x02\x03\x04\x00\x01"s, {"0000", "0000", "1234"}},
        {"a run past the right edge is cut", "\x09\x05\x00\x00\x01\x06\x00\x01"s, {"0000", "6000", "5555"}},
        {"a literal past the right edge is cut",
         "\x02\x01\x00\x05\x01\x02\x03\x04\x05\x00\x00\x00"s,
         {"0000", "0000", "1112"}},
        {"a delta past the top stops the picture",
         "\x00\x02\x00\x09\x04\x07\x00\x01"s,
         {"0000", "0000", "0000"}},
        {"a delta past the right edge cuts the row",
         "\x00\x02\xFF\x00\x04\x07\x00\x00\x01\x03\x00\x01"s,
         {"0000", "3000", "0000"}},
        {"rows past the top are cut",
         "\x04\x01\x00\x00\x04\x02\x00\x00\x04\x03\x00\x00\x04\x04\x00\x00\x04\x05"s,
         {"3333", "2222", "1111"}},
        {"data ending without end of picture", "\x04\x01\x00"s, {"0000", "0000", "1111"}},
        {"a literal cut by the end of the file", "\x00\x09\x01\x02"s, {"0000", "0000", "0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Codes that fall outside the 4 x 3 picture are still consumed. After a move of 255 to the
        // right the run of 7 is lost, but the end of line brings the next run back to column 0,
        // one row up.
        EXPECT_EQ(ReadRunLength(4, 3, c.stream), c.rows);
    }
}

TEST(BitmapTest, UnreadableFilesAreRefused) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The 64 pixel bytes are enough for 4 x 4 pixels even at 32 bits, so those headers are refused
    // for what they say, not for lack of data.
    auto withHeader = [](int width, int height, int bits, uint32_t compression) {
        return bmpfile::Headers(width, height, bits, compression, 0, 64) + std::string(64, '\x01');
    };
    // The limit cases go one past the largest side. In the case with too many bytes neither side
    // exceeds it, so the refusal has to come from the total size.
    const Case cases[] = {
        {"empty file", ""},
        {"short header", std::string("BM\x10\x00", 4)},
        {"wrong signature", "XX" + withHeader(4, 4, 8, 0).substr(2)},
        {"zero width", withHeader(0, 4, 8, 0)},
        {"negative height", withHeader(4, -4, 8, 0)},
        {"negative width", withHeader(-4, 4, 8, 0)},
        {"width over the limit", withHeader(kBitmapMaxDimension + 1, 1, 8, 0)},
        {"height over the limit", withHeader(1, kBitmapMaxDimension + 1, 8, 0)},
        {"too many bytes in all", withHeader(kBitmapMaxDimension, kBitmapMaxDimension, 32, 0)},
        {"unknown compression", withHeader(4, 4, 8, 2)},
        {"run-length with 24 bits", withHeader(4, 4, 24, 1)},
        {"four bits per pixel", withHeader(4, 4, 4, 0)},
        {"one bit per pixel", withHeader(4, 4, 1, 0)},
        {"unknown depth", withHeader(4, 4, 12, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWorkFolder folder;
        folder.Write("bad.bmp", c.bytes);
        CBitmap bitmap;
        EXPECT_FALSE(bitmap.Load("bad.bmp"));
        EXPECT_EQ(bitmap.GetWidth(), 0);
        EXPECT_EQ(bitmap.GetHeight(), 0);
        EXPECT_EQ(bitmap.Lock(), nullptr);
    }
    CBitmap missing;
    EXPECT_FALSE(missing.Load("no such.bmp"));
}

TEST(BitmapTest, ABadHeaderLeavesTheFileAtItsStart) {
    CWorkFolder folder;
    folder.Write("bad.bmp", "XY" + PlainBmp(4, 4, 8).substr(2));
    CDiskFile file;
    ASSERT_TRUE(file.OpenRead("bad.bmp"));
    CBitmap bitmap;
    uint8_t pixels[64] = {};
    EXPECT_FALSE(bitmap.ReadData(file, pixels));
    // The signature has been read by now, so position 0 means that ReadData went back; a caller
    // can read the file again from its start.
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_FALSE(file.HasError());
}

TEST(BitmapTest, ShortPixelDataLoadsWhatIsThere) {
    CWorkFolder folder;
    const std::vector<uint8_t> pixels = Pattern(4, 3);
    std::string bytes = EncodeBmp8(4, 3, pixels, RampColours());
    // The file stores the bottom row first, so its last 8 bytes are rows 1 and 0 at 4 bytes each,
    // and row 2 stays.
    bytes.resize(bytes.size() - 8);  // the top two rows are missing
    folder.Write("short.bmp", bytes);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Load("short.bmp"));
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(*bitmap.PixelAddress(x, 2), pixels[static_cast<size_t>(8 + x)]);
        EXPECT_EQ(*bitmap.PixelAddress(x, 0), 0);
    }
}

TEST(BitmapTest, ADataOffsetPastTheEndLeavesABlankPicture) {
    CWorkFolder folder;
    std::string bytes = EncodeBmp8(4, 2, Pattern(4, 2), RampColours());
    // Bytes 10 to 13 hold the offset of the pixel data, low byte first. It becomes 0x7FFFFF, far
    // past the end, while the rest of the header stays good.
    bytes[10] = '\xFF';
    bytes[11] = '\xFF';
    bytes[12] = '\x7F';
    folder.Write("far.bmp", bytes);
    CBitmap bitmap;
    EXPECT_TRUE(bitmap.Load("far.bmp"));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(*bitmap.PixelAddress(x, y), 0);
}

TEST(BitmapTest, ReadDataRefusesAFileLargerThanTheBitmapsBuffer) {
    CWorkFolder folder;
    folder.Write("small.bmp", EncodeBmp8(2, 2, Pattern(2, 2), RampColours()));
    folder.Write("large.bmp", EncodeBmp8(40, 40, Pattern(40, 40), RampColours()));
    CBitmap bitmap("small.bmp");
    ASSERT_EQ(bitmap.GetWidth(), 2);
    CDiskFile file;
    ASSERT_TRUE(file.OpenRead("large.bmp"));
    // The small bitmap has two rows of 8 bytes and the large file needs 1600, so the refusal has
    // to come before pixels are stored. The bitmap also keeps its old size.
    EXPECT_FALSE(bitmap.ReadData(file, bitmap.Lock()));
    EXPECT_EQ(bitmap.GetWidth(), 2);
}

}  // namespace
