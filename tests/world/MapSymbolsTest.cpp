#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/SpriteWorld.h"
#include "platform/DataPath.h"
#include "world/MapSymbols.h"
#include "world/ProvinceOverlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The sample world's map symbols loaded, through the game's palettes (made here when no earlier
// test of the process made them).
class MapSymbolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDataRoot(VQ_DATA_DIR);
        if (!g_paletteDB) {
            m_palettes = std::make_unique<CPaletteDB>();
            g_paletteDB = m_palettes.get();
        }
        LoadMapSymbols();
    }
    void TearDown() override {
        FreeMapSymbols();
        if (m_palettes) g_paletteDB = nullptr;
        SetDataRoot({});
    }

private:
    std::unique_ptr<CPaletteDB> m_palettes;
};

TEST_F(MapSymbolsTest, EachSymbolOfTheSampleWorldDrawsThroughItsOwnPalette) {
    const struct {
        const char* name;
        CSpriteWorld* sprite;
        const char* palette;
    } cases[] = {
        {"beach", g_mapSymbols.beach, "beach_palette.bmp"},
        {"national mark", g_mapSymbols.nationalMark, "map_circle_palette.bmp"},
        {"city", g_mapSymbols.city, "buildings_palette.bmp"},
        {"harbour", g_mapSymbols.harbour, "buildings_palette.bmp"},
        {"radar", g_mapSymbols.radar, "buildings_palette.bmp"},
        {"supply", g_mapSymbols.supply, "production_palette.bmp"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.sprite, nullptr) << c.name;
        ASSERT_NE(c.sprite->GetImage(), nullptr) << c.name;
        const CPalette* palette = c.sprite->GetImage()->GetPalette();
        ASSERT_NE(palette, nullptr) << c.name;
        EXPECT_EQ(palette->GetName(), c.palette) << c.name;
    }
}

// The weather pictures are strips of 19 square frames in their own colours; each frame holds a
// drawing of its own, so provinces that show different frames differ.
TEST_F(MapSymbolsTest, EachWeatherPictureIsAStripOfNineteenDrawnFrames) {
    const struct {
        const char* name;
        CSpriteWorld* sprite;
    } cases[] = {
        {"rain", g_mapSymbols.rain},
        {"snow", g_mapSymbols.snow},
        {"storm", g_mapSymbols.storm},
        {"blizzard", g_mapSymbols.blizzard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.sprite, nullptr);
        CImageNode* image = c.sprite->GetImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(c.sprite->GetFrameCount(), 19);
        const int w = c.sprite->GetFrameWidth();
        EXPECT_EQ(w * 19, image->GetWidth());
        EXPECT_EQ(w, image->GetHeight());
        EXPECT_GE(w, 16);
        // Drawn pixels per frame, and the first two frames' pixels compared.
        std::vector<std::vector<uint32_t>> frames(19);
        for (int f = 0; f < 19; ++f) {
            int drawn = 0;
            for (int y = 0; y < image->GetHeight(); ++y)
                for (int x = 0; x < w; ++x) {
                    const uint32_t pixel = image->GetPixel(f * w + x, y);
                    frames[static_cast<size_t>(f)].push_back(pixel);
                    if (pixel > 1) ++drawn;  // entries 0 and 1 are see-through and shadow
                }
            EXPECT_GT(drawn, w * w / 40) << "frame " << f;
            EXPECT_LT(drawn, w * w * 3 / 4) << "frame " << f;
        }
        EXPECT_NE(frames[0], frames[1]);
    }
}

}  // namespace
