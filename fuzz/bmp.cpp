// libFuzzer target over the BMP reader: every input is written as a picture file and read
// the way the game reads pictures that are only data (fonts, map tiles). Inputs that declare
// pictures larger than 4 MiB are skipped so that runs stay fast; the reader's own limits are
// tested on their own.
#include "engine/draw/Bitmap.h"
#include "engine/draw/Font.h"
#include "platform/DataPath.h"
#include "platform/MessageBox.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

class CQuietBoxes : public IMessageBoxPolicy {
public:
    EMessageBoxResult Show(const SMessageBox& box) override { return DefaultMessageBoxAnswer(box); }
};

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        const auto path = std::filesystem::temp_directory_path() /
                          ("vq_fuzz_bmp_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(path);
        SetDataRoot(path);
        static CQuietBoxes boxes;
        SetMessageBoxPolicy(&boxes);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SBmpHeader header;
    if (ParseBmpHeader(data, size, header)) {
        const int64_t pixels = static_cast<int64_t>(header.width) * header.height;
        if (pixels > 4 * 1024 * 1024 || pixels < -4 * 1024 * 1024) return 0;
    }
    const std::filesystem::path file = Folder() / "f.bmp";
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    CBitmap bitmap;
    if (bitmap.Load("f.bmp")) {
        // Touch every stored byte: a row past the buffer would show here.
        volatile uint8_t sum = 0;
        for (int y = 0; y < bitmap.GetHeight(); ++y)
            for (int x = 0; x < bitmap.GetWidth() * bitmap.GetBytesPerPixel(); ++x)
                sum += bitmap.Lock()[y * bitmap.GetPitch() + x];
    }
    CFont font;
    font.Load("f.bmp", 1 + (size % 24));
    const char text[] = "Ab\xA7R%700x\\ny";
    font.GetTextWidth(text);
    font.CountLines(text, 20);
    return 0;
}
