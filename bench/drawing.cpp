// A whole 1024 x 768 frame drawn into the back buffer: the map picture copied with its wrap,
// 500 animated run-length unit strips, 40 palette-blended widget pictures and about 2,000
// glyphs of shadowed text. A frame should take well under 4 ms.
#include "../tools/BmpFile.h"
#include "core/Random.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "platform/DataPath.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Draws forty lines of text, 16 pixels apart, straight into the back buffer. The first is at y =
// 60 and the last at 60 + 39 * 16 = 684, so the block stays inside the 768-pixel height. It is a
// drawable of its own so that the display list can draw it along with the sprites.
class CTextBlock : public CDrawable {
public:
    int Draw(int) override {
        const uint32_t white = CVideo::MapColour(255, 255, 255);
        // In the string below, a hex escape swallows every hex digit that follows it. Y and W end
        // it, but a letter from A to F placed directly after \xA7 would become part of the escape.
        for (int line = 0; line < 40; ++line)
            g_font14.DrawLeftShadowed(
                "\xA7YSupply \xA7Wlines hold: 12 divisions, %700three\xA7W armies move east.", 8,
                60 + line * 16, g_backBuffer, white, nullptr);
        return 0;
    }
};

struct SScene {
    std::filesystem::path folder;
    std::unique_ptr<CImage> map;
    std::vector<std::unique_ptr<CSprite>> sprites;
    std::unique_ptr<CTextBlock> text;
    // The list is given plain pointers to the sprites and the text; ownership stays with the
    // members above.
    CDisplayList list;

    SScene() {
        // Video, blend tables and fonts are set up while the data root is the real data folder. It
        // moves to the temporary folder only afterwards, so that the sprites find the generated
        // pictures there.
        SetDataRoot(VQ_DATA_DIR);
        g_video = new CVideo;
        g_video->SetVideoMode(1024, 768, 16, 1);
        BuildBlendTables();
        LoadStartupFonts(0);

        // The random suffix keeps runs going on at the same time from sharing a folder.
        folder =
            std::filesystem::temp_directory_path() / ("vq_bench_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder);
        SetDataRoot(folder);
        CColourTable colours;
        // The green value wraps at 256: entry 100 gets 300 - 256 = 44.
        for (int i = 0; i < 256; ++i)
            colours[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3),
                                               static_cast<uint8_t>(255 - i)};
        // A fixed seed gives the same speckles and sprite positions on every run.
        CRandomGenerator random(5);
        // Four 32 x 32 frames: a body of runs, a shadow edge and transparent corners.
        std::vector<uint8_t> unit(128 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 128; ++x) {
                const int fx = x % 32;
                // The body covers columns 4 to 27 from row 3 down, and its value changes every six
                // columns, which leaves short runs of equal pixels. Frame 2 at column 13 gives 40
                // + 40 + 2 = 82.
                uint8_t v =
                    (fx < 4 || fx > 27 || y < 3) ? 0 : static_cast<uint8_t>(40 + (x / 32) * 20 + (fx / 6));
                // The edge is set before the speckles, whose v > 1 test then leaves both the edge
                // and the transparent pixels alone.
                if (fx == 27 && y > 3) v = 1;
                if ((fx + y) % 11 == 0 && v > 1) v = static_cast<uint8_t>(2 + random.Next() % 250);
                unit[static_cast<size_t>(y * 128 + x)] = v;
            }
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before a sprite loads it.
        std::ofstream(folder / "unit.bmp", std::ios::binary) << EncodeBmp8(128, 32, unit, colours);
        std::vector<uint8_t> widget(64 * 32, 120);
        for (int x = 0; x < 64; ++x) widget[static_cast<size_t>(31 * 64 + x)] = 1;
        std::ofstream(folder / "widget.bmp", std::ios::binary) << EncodeBmp8(64, 32, widget, colours);
        // Comes after both pictures are written and before the first sprite asks for one by name.
        InvalidateDataPathCache();

        map = std::make_unique<CImage>(2048, 768, 32);
        map->Fill(CVideo::MapColour(30, 90, 40));
        for (int i = 0; i < 500; ++i) {
            auto sprite = std::make_unique<CSprite>("unit.bmp", false);
            if (i == 0) sprite->GetImage()->BuildFrameMasks(4);
            sprite->SetFrameCount(4);
            // Periods run from 3 to 7, so the strips do not all change frame together.
            sprite->SetPeriod(3 + i % 5);
            sprite->SetPosition(random.Next() % 1000, random.Next() % 740);
            // The pointer is handed to the list before the move below empties the local one; the
            // sprite itself stays at the same address.
            list.Add(sprite.get(), 500, 0);
            sprites.push_back(std::move(sprite));
        }
        for (int i = 0; i < 40; ++i) {
            auto sprite = std::make_unique<CSprite>("widget.bmp", false);
            // Five columns by eight rows in cells of 80 x 40, larger than the 64 x 32 picture, so
            // the widgets do not overlap.
            sprite->SetPosition(600 + (i % 5) * 80, 40 + (i / 5) * 40);
            list.Add(sprite.get(), 2000, 0);
            sprites.push_back(std::move(sprite));
        }
        text = std::make_unique<CTextBlock>();
        list.Add(text.get(), 3000, 0);
    }
    // The list is emptied first because it points at the drawables. These go before the image
    // cache, and the video is closed before its object is deleted. The error code keeps a failed
    // folder removal from throwing out of the destructor.
    ~SScene() {
        list.RemoveAll();
        sprites.clear();
        text.reset();
        map.reset();
        ClearImageCache();
        UnloadStartupFonts();
        CloseVideo();
        delete g_video;
        g_video = nullptr;
        DeletePaletteDB();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void DrawFrame(int frame) {
        // The map moves 7 pixels a frame and wraps at its width of 2048: frame 293 starts at 2051
        // - 2048 = 3. It is copied before the list is drawn, since the sprites and the text lie on
        // top of it.
        map->CopyWrappedFrom(0, 0, (frame * 7) % 2048, 0, g_backBuffer);
        for (auto& sprite : sprites) sprite->HandleAnimationTick(1);
        list.DrawAll();
    }
};

void BM_DrawFrame1024x768(benchmark::State& state) {
    SScene scene;
    int frame = 0;
    for (auto _ : state) {
        scene.DrawFrame(frame++);
        benchmark::DoNotOptimize(g_backBuffer->GetPixel(512, 384));
    }
    // One iteration draws one frame, so iterations over elapsed time gives frames per second.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawFrame1024x768)->Unit(benchmark::kMillisecond);

}  // namespace
