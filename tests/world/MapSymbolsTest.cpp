#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/SpriteWorld.h"
#include "platform/DataPath.h"
#include "world/MapSymbols.h"
#include "world/ProvinceOverlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(MapSymbolsTest, EachSymbolOfTheSampleWorldDrawsThroughItsOwnPalette) {
    SetDataRoot(VQ_DATA_DIR);
    std::unique_ptr<CPaletteDB> palettes;
    if (!g_paletteDB) {
        palettes = std::make_unique<CPaletteDB>();
        g_paletteDB = palettes.get();
    }
    LoadMapSymbols();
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
    FreeMapSymbols();
    if (palettes) g_paletteDB = nullptr;
    SetDataRoot({});
}

}  // namespace
