/*
 * Turns palette files into 256 colours and then into ready pixels for the current screen format,
 * and keeps the results in one database. GetPalette looks a name up first and falls back on Load,
 * which reads, builds and registers. The pixel tables depend on g_screenFormat, so they hold good
 * only until the format changes and RebuildAll must run again. Palette pointers handed out stay
 * valid until DeletePaletteDB.
 */
#include "engine/draw/Palette.h"

#include "core/Diagnostics.h"
#include "core/DiskFile.h"
#include "core/Utilities.h"
#include "engine/draw/Video.h"

#include <SDL.h>

#include <cstdio>

CPaletteDB* g_paletteDB = nullptr;
CPalette* g_defaultPalette = nullptr;
CPalette* g_arrowsPalette = nullptr;
CPalette* g_statusBarPalette = nullptr;
CPalette* g_blobPalette = nullptr;

namespace {

}  // namespace

CPalette* CPalette::Load(const char* name) {
    std::unique_ptr<CPalette> palette(new CPalette);
    palette->m_name = name ? name : "";
    // The cut comes before the extension tests, so a longer name is judged by what is left of it.
    if (palette->m_name.size() > 255) palette->m_name.resize(255);
    const std::string& n = palette->m_name;
    if (EndsWithNoCase(n, ".bmp"))
        palette->ReadBmp("gfx\\palette\\" + n);
    else if (EndsWithNoCase(n, ".act"))
        palette->ReadAct("gfx\\palette\\" + n);
    else if (!EndsWithNoCase(n, ".pal"))
        palette->ReadBmp("gfx\\palette\\" + n + ".bmp");
    palette->BuildScreenColours();
    if (!g_paletteDB) g_paletteDB = new CPaletteDB;
    // The database owns the palette from here on. It is registered even if its file could not be
    // read, so later lookups find it and do not try the file again.
    CPalette* registered = palette.release();
    g_paletteDB->Insert(registered->m_name.c_str(), registered);
    return registered;
}

void CPalette::ReadAct(const std::string& path) {
    CDiskFile file;
    file.OpenRead(path.c_str());
    // Byte by byte, so a short file fills the entries it holds, a cut entry the components it
    // holds; nothing is read after an error.
    for (SColour& colour : m_colours) {
        for (uint8_t* component : {&colour.red, &colour.green, &colour.blue})
            if (!file.Read(component, 1)) break;
        // The inner break leaves only the component loop; this test ends the outer one.
        if (file.HasError()) break;
    }
    file.Close();
}

void CPalette::ReadBmp(const std::string& path) {
    CDiskFile file;
    uint8_t header[14 + 40];
    const bool opened = file.OpenRead(path.c_str());
    if (!opened || !file.Read(header, sizeof header) || header[0] != 'B' || header[1] != 'M') {
        ShowCriticalError("Palette '%s' not found!",
                          file.GetPath().empty() ? path.c_str() : file.GetPath().c_str());
        return;
    }
    // The info header's length, low byte first. The top byte is widened to unsigned before its
    // shift, which could otherwise reach the sign bit of an int.
    const uint32_t infoSize = static_cast<uint32_t>(header[14] | (header[15] << 8) | (header[16] << 16)) |
                              (static_cast<uint32_t>(header[17]) << 24);
    // The colour table follows the info header, of which 40 bytes are already read: a length of
    // 108 skips 68 more.
    if (infoSize > 40 && std::fseek(file.GetFile(), static_cast<long>(infoSize - 40), SEEK_CUR) != 0)
        file.ReportSeekError();
    for (SColour& colour : m_colours) {
        uint8_t bgra[4] = {};
        if (!file.Read(bgra, sizeof bgra)) break;
        // The file stores blue first. An entry cut short is dropped whole, and the remaining
        // colours stay zero.
        colour = {bgra[2], bgra[1], bgra[0], bgra[3]};
    }
    file.Close();
}

void CPalette::BuildScreenColours() {
    for (int i = 0; i < 256; ++i) {
        if (!g_screenFormat) {
            m_normal[i] = m_half[i] = m_bright[i] = 0;
            continue;
        }
        const SColour& c = m_colours[i];
        auto bright = [](uint8_t v) {
            const float b = static_cast<float>(v) * 1.5f;
            // Capped before the cast, as a float beyond 255 does not fit the byte: 100 gives 150,
            // 200 would give 300 and becomes 255.
            return b > 255.0f ? static_cast<uint8_t>(255) : static_cast<uint8_t>(b);
        };
        m_normal[i] = SDL_MapRGBA(g_screenFormat, c.red, c.green, c.blue, 255);
        m_half[i] = SDL_MapRGBA(g_screenFormat, c.red >> 1, c.green >> 1, c.blue >> 1, 255);
        m_bright[i] = SDL_MapRGBA(g_screenFormat, bright(c.red), bright(c.green), bright(c.blue), 255);
    }
}

const uint32_t* CPalette::GetShadeTable(int shadeMode) const {
    if (shadeMode == 1) return m_half;
    if (shadeMode == 2) return m_bright;
    return m_normal;
}

int CPalette::FindNearest(int red, int green, int blue) const {
    int best = 1;
    // Negative means no candidate yet, since a squared distance is never below zero.
    double bestDistance = -1.0;
    for (int i = 1; i < 256; ++i) {
        const double dr = m_colours[i].red - red;
        const double dg = m_colours[i].green - green;
        const double db = m_colours[i].blue - blue;
        const double distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0.0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

CPaletteDB::~CPaletteDB() {
    // Covers the registered palettes only; the replaced ones go with m_replaced afterwards.
    ForEachValue([](CPalette* palette) { delete palette; });
}

void CPaletteDB::DeleteValue(CPalette* palette) {
    m_replaced.emplace_back(palette);
}

void CPaletteDB::RebuildAll() {
    ForEachValue([](CPalette* palette) { palette->BuildScreenColours(); });
    // Replaced palettes may still be in use for drawing, so their pixels must follow the new
    // format too.
    for (auto& palette : m_replaced) palette->BuildScreenColours();
}

CPalette* GetPalette(const char* name) {
    if (g_paletteDB) {
        if (CPalette* palette = g_paletteDB->Find(name)) return palette;
    }
    return CPalette::Load(name);
}

void DeletePaletteDB() {
    delete g_paletteDB;
    g_paletteDB = nullptr;
    // The shared pointers refer to palettes just deleted, so they are cleared along with the
    // database.
    g_defaultPalette = nullptr;
    g_arrowsPalette = g_statusBarPalette = g_blobPalette = nullptr;
}
