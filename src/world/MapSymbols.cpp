/*
 * Turns a fixed table of picture files into sprites and hands them out through g_mapSymbols. Each
 * table row names the member to fill, and an array indexed like the table owns the sprites, so
 * g_mapSymbols itself holds plain pointers. Loading frees first and can therefore be repeated;
 * freeing clears the pointers before it destroys what they point to.
 */
#include "world/MapSymbols.h"

#include "core/DiskFile.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/SpriteWorld.h"
#include "world/ProvinceOverlay.h"

#include <array>
#include <memory>
#include <string>

namespace {

// The member pointer lets one loop fill differently named members of g_mapSymbols; a further
// symbol needs a member there and a row in the table.
struct SSymbolPicture {
    CSpriteWorld* SMapSymbolSprites::*slot;
    const char* path;
    int frames;
    const char* palette;  // in "gfx\palette"; null: the picture's own colours
};

constexpr const char* kBuildingsPalette = "buildings_palette.bmp";

// The beach has 16 coast directions for each of three terrain groups; the harbour shows
// {no base, base} x {empty, fleets}; the airfield empty and with a wing at home.
constexpr SSymbolPicture kSymbolPictures[] = {
    {&SMapSymbolSprites::beach, "gfx\\map\\beach.bmp", 48, "beach_palette.bmp"},
    {&SMapSymbolSprites::nationalMark, "gfx\\interface\\map_circle.bmp", 1, "map_circle_palette.bmp"},
    {&SMapSymbolSprites::city, "gfx\\map\\city.bmp", 1, kBuildingsPalette},
    {&SMapSymbolSprites::victoryPoints, "gfx\\map\\victory_point.bmp", 1, kBuildingsPalette},
    {&SMapSymbolSprites::harbour, "gfx\\map\\harbour.bmp", 4, kBuildingsPalette},
    {&SMapSymbolSprites::coastalFort, "gfx\\map\\coastal_fortification.bmp", 1, kBuildingsPalette},
    {&SMapSymbolSprites::fort, "gfx\\map\\fortification.bmp", 1, kBuildingsPalette},
    {&SMapSymbolSprites::supply, "gfx\\interface\\map_supply.bmp", 1, "production_palette.bmp"},
    {&SMapSymbolSprites::airfield, "gfx\\map\\airfield.bmp", 2, kBuildingsPalette},
    {&SMapSymbolSprites::rocket, "gfx\\map\\rocket.bmp", 1, kBuildingsPalette},
    {&SMapSymbolSprites::nuke, "gfx\\map\\nuke.bmp", 1, kBuildingsPalette},
    {&SMapSymbolSprites::antiAir, "gfx\\map\\antiair.bmp", 1, kBuildingsPalette},
    {&SMapSymbolSprites::radar, "gfx\\map\\radar.bmp", 1, kBuildingsPalette},
    {&SMapSymbolSprites::storm, "gfx\\map\\storm.bmp", 19, nullptr},
    {&SMapSymbolSprites::snow, "gfx\\map\\snow.bmp", 19, nullptr},
    {&SMapSymbolSprites::blizzard, "gfx\\map\\blizzard.bmp", 19, nullptr},
    {&SMapSymbolSprites::rain, "gfx\\map\\rain.bmp", 19, nullptr},
};

// Entry i owns the sprite of row i of kSymbolPictures and stays null when that picture is missing.
std::array<std::unique_ptr<CSpriteWorld>, std::size(kSymbolPictures)> g_ownedSymbols;

}  // namespace

void LoadMapSymbols() {
    FreeMapSymbols();
    for (size_t i = 0; i < std::size(kSymbolPictures); ++i) {
        const SSymbolPicture& picture = kSymbolPictures[i];
        if (!FileExists(picture.path)) continue;
        g_ownedSymbols[i] = std::make_unique<CSpriteWorld>(picture.path, false);
        g_ownedSymbols[i]->SetFrameCount(picture.frames);
        // A null palette has to be caught here, since the path below is joined from a C string
        // that must not be null.
        if (!picture.palette) {
            g_mapSymbols.*picture.slot = g_ownedSymbols[i].get();
            continue;
        }
        // A symbol keeps the standard colours when its own palette is missing (a mod without it).
        const std::string palettePath = std::string("gfx\\palette\\") + picture.palette;
        // The existence check takes the full path, while GetPalette takes the bare file name.
        if (CImageNode* image = g_ownedSymbols[i]->GetImage(); image && FileExists(palettePath.c_str()))
            if (CPalette* palette = GetPalette(picture.palette)) image->SetPalette(palette);
        g_mapSymbols.*picture.slot = g_ownedSymbols[i].get();
    }
}

void FreeMapSymbols() {
    for (size_t i = 0; i < std::size(kSymbolPictures); ++i) {
        // The comparison needs the owned pointer, so it comes before reset(); a member that points
        // to some other sprite is left alone.
        if (g_mapSymbols.*kSymbolPictures[i].slot == g_ownedSymbols[i].get())
            g_mapSymbols.*kSymbolPictures[i].slot = nullptr;
        g_ownedSymbols[i].reset();
    }
}
