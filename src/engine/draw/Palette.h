// Palettes of 8-bit pictures: 256 colours read from "gfx\palette" and, per colour, the ready
// screen pixels (normal, half and bright) that the strip blits write. Kept for the whole run
// in g_paletteDB by name, compared without regard to case.
#pragma once

#include "core/Ternary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPalette {
public:
    struct SColour {
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        uint8_t unused = 0;
    };

    // Reads the palette of that name ("x.act", "x.bmp", "x.pal", or "x" for "x.bmp"), builds
    // its screen tables and registers it over any older palette of that name.
    static CPalette* Load(const char* name);

    // Recomputes the three screen tables for g_screenFormat (all 0 while there is none).
    void BuildScreenColours();
    // The index 1 to 255 nearest to the colour; the lowest index among equals.
    int FindNearest(int red, int green, int blue) const;

    const std::string& GetName() const { return m_name; }
    const SColour& GetColour(int index) const { return m_colours[index & 255]; }
    void SetColour(int index, SColour colour) { m_colours[index & 255] = colour; }
    const uint32_t* GetNormal() const { return m_normal; }
    const uint32_t* GetHalf() const { return m_half; }
    const uint32_t* GetBright() const { return m_bright; }
    // The table of a shade mode: 1 half, 2 bright, any other normal.
    const uint32_t* GetShadeTable(int shadeMode) const;

private:
    CPalette() = default;
    void ReadAct(const std::string& path);
    void ReadBmp(const std::string& path);

    std::string m_name;
    SColour m_colours[256] = {};
    uint32_t m_normal[256] = {};
    uint32_t m_half[256] = {};
    uint32_t m_bright[256] = {};
};

// Owns its palettes. A palette replaced under its name stays alive (sprites may still use
// it) until the database itself goes.
class CPaletteDB : public CTernary<CPalette*, 0> {
public:
    CPaletteDB() = default;
    ~CPaletteDB() override;
    void DeleteValue(CPalette* palette) override;
    void RebuildAll();

private:
    std::vector<std::unique_ptr<CPalette>> m_replaced;
};

extern CPaletteDB* g_paletteDB;
// "palette.act": the palette of every picture that was not given another one.
extern CPalette* g_defaultPalette;
// Looked up by start-up for later drawing: "arrows.act" (movement arrows), "statusbar.act" (bars)
// and "blob.bmp".
extern CPalette* g_arrowsPalette;
extern CPalette* g_statusBarPalette;
extern CPalette* g_blobPalette;

// The registered palette of that name, loaded when there is none.
CPalette* GetPalette(const char* name);
// Deletes the database and every palette (program exit, tests).
void DeletePaletteDB();
