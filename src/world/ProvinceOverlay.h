// The small symbols a province draws over the map picture: beach, national mark, capital or
// points, port, forts, supply, resources, buildings and the markers of building orders, each at
// the province's own anchor and fogged while the province is not seen. Which ones show follows
// the map mode's flag word.
#pragma once

class CImage;
class CProvince;
class CSpriteWorld;

// The symbol pictures, not owned here; a symbol whose sprite is missing is not drawn. The resource
// icons are the local player's.
struct SMapSymbolSprites {
    CSpriteWorld* beach = nullptr;
    CSpriteWorld* nationalMark = nullptr;
    CSpriteWorld* city = nullptr;
    CSpriteWorld* victoryPoints = nullptr;
    CSpriteWorld* harbour = nullptr;
    CSpriteWorld* coastalFort = nullptr;
    CSpriteWorld* fort = nullptr;
    CSpriteWorld* supply = nullptr;
    CSpriteWorld* airfield = nullptr;
    CSpriteWorld* rocket = nullptr;
    CSpriteWorld* nuke = nullptr;
    CSpriteWorld* antiAir = nullptr;
    CSpriteWorld* radar = nullptr;
    // The weather over a province in the weather map mode; each picture a strip of frames.
    CSpriteWorld* rain = nullptr;
    CSpriteWorld* snow = nullptr;
    CSpriteWorld* storm = nullptr;
    CSpriteWorld* blizzard = nullptr;
};

extern SMapSymbolSprites g_mapSymbols;

// Draws the province's symbols onto the target (null: each sprite's own); 0.
int DrawProvinceOverlay(CProvince& province, CImage* target);
// In a map mode that shows the weather, draws the picture of the province's rain, snow, storm or
// blizzard at its centre while the province is seen; nothing for other weather.
void DrawProvinceWeather(const CProvince& province);
