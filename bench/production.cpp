// The production window at 1024 x 768 on the sample world's pictures and texts, with a queue of
// 100 items: one whole window drawn (should stay under 5 ms), and the check the window makes on
// every event whether its queue list is still current (under 0.2 ms).
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/economy/Development.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Video.h"
#include "platform/DataPath.h"
#include "screens/ProductionWindow.h"
#include "shell/Player.h"
#include "shell/Settings.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct SProductionScene {
    CSettings settings;
    std::unique_ptr<CVQPlayer> player;
    CProductionWindow* window = nullptr;

    SProductionScene() {
        SetDataRoot(VQ_DATA_DIR);
        g_video = new CVideo;
        g_video->SetVideoMode(1024, 768, 16, 1);
        BuildBlendTables();
        LoadStartupFonts(0);
        g_text.Load(0);
        BuildKeywordMap();
        g_settings = &settings;
        player = std::make_unique<CVQPlayer>(5);
        player->ic = 120;
        for (int i = 0; i < 100; ++i) {
            auto item = std::make_unique<CProvinceDevelopment>();
            item->AssignNewID();
            item->owner = player.get();
            item->type = 1 + i % 10;
            item->size = 1 + i % 4;
            item->lastFunding = 0.25f * static_cast<float>(i % 5);
            player->developments.push_back(std::move(item));
        }
        window = static_cast<CProductionWindow*>(player->GetWindow(CVQPlayer::kProductionWindow));
        player->ShowWindow(CVQPlayer::kProductionWindow);
    }
};

SProductionScene& Scene() {
    static SProductionScene scene;
    return scene;
}

void BM_DrawProductionWindow(benchmark::State& state) {
    SProductionScene& scene = Scene();
    for (auto _ : state) {
        scene.window->Draw(0);
        benchmark::DoNotOptimize(g_backBuffer);
    }
}
BENCHMARK(BM_DrawProductionWindow)->Unit(benchmark::kMillisecond);

void BM_ProductionQueueCheck(benchmark::State& state) {
    SProductionScene& scene = Scene();
    for (auto _ : state) scene.window->RefreshDevelopmentList();
}
BENCHMARK(BM_ProductionQueueCheck)->Unit(benchmark::kMicrosecond);

}  // namespace
