// One flip: the 1024 x 768 back buffer copied to the window, as the main loop does once per frame
// (under SDL's dummy driver the window surface is plain memory).
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Video.h"
#include "platform/DataPath.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Flip1024x768(benchmark::State& state) {
    SetDataRoot(VQ_DATA_DIR);
    g_video = new CVideo;
    if (!g_video->SetVideoMode(1024, 768, 16, 1)) {
        state.SkipWithError("no video mode");
    } else {
        g_backBuffer->Fill(CVideo::MapColour(40, 80, 120));
        for (auto _ : state) g_video->Flip();
        state.counters["flips"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    CloseVideo();
    delete g_video;
    g_video = nullptr;
    DeletePaletteDB();
    SetDataRoot({});
}
BENCHMARK(BM_Flip1024x768)->Unit(benchmark::kMicrosecond);

}  // namespace
