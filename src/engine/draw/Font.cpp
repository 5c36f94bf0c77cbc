#include "engine/draw/Font.h"

#include "core/Diagnostics.h"
#include "core/DiskFile.h"
#include "engine/draw/Bitmap.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"

#include <algorithm>
#include <cstring>

// Made before the fonts so that it outlives them: a font leaves the registry when it goes.
CTernary<CFont*, 0> g_fontCache;
CFont g_font14;
CFont g_font14Bold;
CFont g_font24Bold;
CFont g_font10;
CFont g_font20Bold;
CFont g_font18Bold;
CFont g_font8;

const SFontFile kStartupFonts[kStartupFontCount] = {
    {&g_font14, "eurostilecond14.bmp", 14},
    {&g_font14Bold, "eurostilecond14bold.bmp", 14},
    {&g_font24Bold, "eurostilecond24bold.bmp", 24},
    {&g_font10, "eurostilecond10.bmp", 10},
    {&g_font20Bold, "eurostilecond20bold.bmp", 20},
    {&g_font18Bold, "eurostilecond18bold.bmp", 18},
    {&g_font8, "arial8.bmp", 8},
};

namespace {

constexpr unsigned char kBackslash = '\\';
constexpr uint32_t kShadowColour = 0xFF000000u;  // opaque black

// The colour letters that follow a section sign.
struct SColourCode {
    char letter;
    uint8_t red, green, blue;
};
constexpr SColourCode kColourCodes[] = {
    {'Y', 208, 232, 248}, {'W', 255, 255, 255}, {'Z', 0, 0, 0},       {'G', 0, 100, 0},
    {'R', 240, 0, 0},     {'N', 255, 100, 100}, {'M', 100, 255, 100},
};

const SColourCode* FindColourCode(unsigned char letter) {
    for (const SColourCode& code : kColourCodes)
        if (static_cast<unsigned char>(code.letter) == letter) return &code;
    return nullptr;
}

// The three bytes after a code sign, or false when the text ends among them.
bool ReadDigits(const unsigned char* p, int digits[3]) {
    for (int i = 0; i < 3; ++i) {
        if (p[i] == 0) return false;
        digits[i] = p[i] - '0';
    }
    return true;
}

// Blue, green and red digits, 32 steps each (capped by the colour mapping).
uint32_t PercentColour(const int digits[3]) {
    return CVideo::MapColour(digits[2] * 32, digits[1] * 32, digits[0] * 32);
}

}  // namespace

CFont::Glyph EncodeGlyph(const uint8_t* cell, int pitch, int cellWidth, int cellHeight) {
    CFont::Glyph glyph;
    int width = 0;
    for (int x = 0; x < cellWidth; ++x)
        for (int y = 0; y < cellHeight; ++y)
            if (cell[static_cast<ptrdiff_t>(y) * pitch + x] != 255) width = x + 1;
    if (width == 0) {
        glyph.width = 1;
        return glyph;
    }
    glyph.width = static_cast<uint16_t>(width);
    int runValue = -1;
    int runLength = 0;
    auto store = [&] {
        if (runLength > 0) glyph.runs.push_back(static_cast<uint8_t>(((runLength - 1) << 4) | runValue));
    };
    for (int y = 0; y < cellHeight; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t index = cell[static_cast<ptrdiff_t>(y) * pitch + x];
            const int value = (index == 255 || index == 0) ? 0 : (index & 15);
            if (value == runValue && runLength < 16) {
                ++runLength;
                continue;
            }
            store();
            runValue = value;
            runLength = 1;
        }
    }
    store();
    return glyph;
}

bool CFont::Load(const char* path, int cellHeight, const char* characters) {
    if (!path || !FileExists(path)) {
        ShowCriticalError("didnt find FONT : %s\n", path ? path : "(null)");
        return false;
    }
    Unload();
    g_fontCache.Insert(path, this);
    m_path = path;
    m_cellHeight = cellHeight;
    CBitmap picture(path);
    const bool readable = picture.GetBitsPerPixel() == 8 && picture.Lock() != nullptr;
    m_cellWidth = readable ? picture.GetWidth() : 0;
    m_glyphs = std::make_unique<std::unique_ptr<Glyph>[]>(256);
    m_glyphs[' '] = std::make_unique<Glyph>();
    m_glyphs[' ']->width = static_cast<uint16_t>(m_cellWidth / 6);
    if (!readable) return false;

    // Only the cells the picture really holds become glyphs.
    const int cells = cellHeight > 0 ? std::min(picture.GetHeight() / cellHeight, kFontCells) : 0;
    auto makeGlyph = [&](int cell, unsigned char character) {
        const uint8_t* pixels = picture.PixelAddress(0, cell * cellHeight);
        m_glyphs[character] =
            std::make_unique<Glyph>(EncodeGlyph(pixels, picture.GetPitch(), m_cellWidth, cellHeight));
    };
    if (!characters) {
        for (int i = 0; i < cells; ++i) makeGlyph(i, static_cast<unsigned char>(kFirstCellCharacter + i));
    } else {
        const int listed = static_cast<int>(std::strlen(characters));
        for (int i = 0; i < std::min(listed, cells); ++i)
            makeGlyph(i, static_cast<unsigned char>(characters[i]));
    }
    return true;
}

void CFont::Unload() {
    if (!m_path.empty() && g_fontCache.Find(m_path.c_str()) == this)
        g_fontCache.Insert(m_path.c_str(), nullptr);
    m_glyphs.reset();
    m_path.clear();
    m_cellWidth = 0;
    m_cellHeight = 0;
}

const CFont::Glyph* CFont::GetGlyph(unsigned char character) const {
    return m_glyphs ? m_glyphs[character].get() : nullptr;
}

int CFont::GetGlyphWidth(unsigned char character) const {
    const Glyph* glyph = GetGlyph(character);
    return glyph ? glyph->width : m_cellWidth;
}

int CFont::GetTextWidth(const char* text) const {
    if (!text) return 0;
    int width = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned char c = *p;
        if (c == '\n' || c == '\r') {
            ++p;
        } else if (c == kBackslash) {
            if (!p[1]) break;
            if (p[1] != 'n') width += GetGlyphWidth(p[1]);
            p += 2;
        } else if (c == kSectionSign || c == kPercentSign) {
            if (!p[1]) break;
            if (p[1] == ' ') {
                width += GetGlyphWidth(c);
                ++p;
            } else if (c == kSectionSign && (p[1] == kSectionSign || FindColourCode(p[1]))) {
                p += 2;
            } else {
                int digits[3];
                if (!ReadDigits(p + 1, digits)) break;
                p += 4;
            }
        } else {
            width += GetGlyphWidth(c);
            ++p;
        }
    }
    return width;
}

int CFont::CountLines(const char* text, int maximumWidth) const {
    if (!text) return 0;
    // The word is tracked by its width and length only, so no word is too long.
    int lineWidth = 0;
    int wordsOnLine = 0;
    int lines = 0;
    int wordWidth = 0;
    int wordLength = 0;
    auto addByte = [&](unsigned char c) {
        const int w = GetGlyphWidth(c);
        lineWidth += w;
        wordWidth += w;
        ++wordLength;
        if (lineWidth <= maximumWidth) return;
        if (wordsOnLine == 0) {
            wordWidth = w;  // the word so far stays; this byte starts the next line's word
            wordLength = 1;
        }
        lineWidth = wordWidth;
        wordsOnLine = 0;
        ++lines;
    };
    auto endLine = [&] {
        wordWidth = wordLength = 0;
        lineWidth = 0;
        wordsOnLine = 0;
        ++lines;
    };
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned char c = *p;
        if (c == '\n' || c == '\r') {
            endLine();
            ++p;
        } else if (c == kBackslash) {
            if (!p[1]) break;
            if (p[1] == 'n')
                endLine();
            else
                addByte(p[1]);
            p += 2;
        } else if (c == ' ') {
            wordWidth = wordLength = 0;
            lineWidth += GetGlyphWidth(' ');
            ++wordsOnLine;
            ++p;
        } else if (c == kSectionSign || c == kPercentSign) {
            if (!p[1]) break;
            if (p[1] == ' ') {
                addByte(c);
                ++p;
            } else if (c == kSectionSign && (p[1] == kSectionSign || FindColourCode(p[1]))) {
                p += 2;
            } else {
                int digits[3];
                if (!ReadDigits(p + 1, digits)) break;
                p += 4;
            }
        } else {
            addByte(c);
            ++p;
        }
    }
    if (wordLength > 0) ++lines;
    return lines;
}

int CFont::DrawLeft(const char* text, int x, int y, CImage* image, uint32_t colour, const SImageRect* clip) {
    m_shadow = 0;
    return DrawText(text, x, y, clip, image, colour);
}

int CFont::DrawCentred(const char* text, int x, int y, CImage* image, uint32_t colour,
                       const SImageRect* clip) {
    m_shadow = 0;
    return DrawText(text, x - GetTextWidth(text) / 2, y, clip, image, colour);
}

int CFont::DrawRightAligned(const char* text, int x, int y, CImage* image, uint32_t colour,
                            const SImageRect* clip) {
    m_shadow = 0;
    return DrawText(text, x - GetTextWidth(text), y, clip, image, colour);
}

int CFont::DrawLeftShadowed(const char* text, int x, int y, CImage* image, uint32_t colour,
                            const SImageRect* clip) {
    m_shadow = 1;
    return DrawText(text, x, y, clip, image, colour);
}

int CFont::DrawCentredShadowed(const char* text, int x, int y, CImage* image, uint32_t colour,
                               const SImageRect* clip) {
    m_shadow = 1;
    return DrawText(text, x - GetTextWidth(text) / 2, y, clip, image, colour);
}

int CFont::DrawRightAlignedShadowed(const char* text, int x, int y, CImage* image, uint32_t colour,
                                    const SImageRect* clip) {
    m_shadow = 1;
    return DrawText(text, x - GetTextWidth(text), y, clip, image, colour);
}

int CFont::DrawText(const char* text, int x, int y, const SImageRect* clip, CImage* image, uint32_t colour) {
    if (!text) return 0;
    if (!m_glyphs || !image) return x;
    // The clip is cut to the image: no glyph or shadow pixel lands outside it.
    SImageRect area = clip ? *clip : SImageRect{0, 0, image->GetWidth(), image->GetHeight()};
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::min(area.right, image->GetWidth());
    area.bottom = std::min(area.bottom, image->GetHeight());
    const int bpp = image->GetBytesPerPixel();
    uint8_t* pixels = image->Lock();
    if (!pixels || (bpp != 1 && bpp != 2 && bpp != 4)) {
        image->Unlock();
        return x;
    }
    const int pitch = image->GetPitch();
    const uint32_t startColour = colour;
    int penX = x;
    int penY = y;

    auto write = [&](int px, int py, uint32_t value) {
        uint8_t* p = pixels + static_cast<ptrdiff_t>(py) * pitch + static_cast<ptrdiff_t>(px) * bpp;
        if (bpp == 4)
            std::memcpy(p, &value, 4);
        else if (bpp == 2)
            std::memcpy(p, &value, 2);  // the low 16 bits
        else
            *p = static_cast<uint8_t>(value);
    };
    auto drawGlyph = [&](const Glyph& glyph) {
        const bool fits = penX >= area.left && penX + glyph.width <= area.right && penY >= area.top &&
                          penY <= area.bottom - m_cellHeight;
        if (fits && glyph.width > 0) {
            int column = 0;
            int row = 0;
            for (const uint8_t run : glyph.runs) {
                const int length = (run >> 4) + 1;
                const int value = run & 15;
                for (int i = 0; i < length; ++i) {
                    if (value != 0 && row < m_cellHeight) {
                        const int px = penX + column;
                        const int py = penY + row;
                        write(px, py, bpp == 1 ? static_cast<uint32_t>(value) : colour);
                        if (m_shadow && px + 1 < area.right && py + 1 < area.bottom)
                            write(px + 1, py + 1, bpp == 4 ? kShadowColour : 0);
                    }
                    if (++column >= glyph.width) {
                        column = 0;
                        ++row;
                    }
                }
            }
        }
        penX += glyph.width;
    };

    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const unsigned char c = *p;
        const Glyph* glyph = m_glyphs[c].get();
        if (!glyph) {
            ++p;
        } else if (c == ' ') {
            penX += glyph->width;
            ++p;
        } else if (c == kBackslash) {
            if (!p[1]) break;
            if (p[1] == 'n') {
                penX = x;
                penY += m_cellHeight;
            } else if (const Glyph* next = m_glyphs[p[1]].get()) {
                drawGlyph(*next);
            }
            p += 2;
        } else if (c == kSectionSign || c == kPercentSign) {
            if (!p[1]) break;
            if (p[1] == ' ') {
                drawGlyph(*glyph);
                ++p;
            } else if (c == kSectionSign && p[1] == kSectionSign) {
                colour = startColour;
                p += 2;
            } else if (const SColourCode* code = c == kSectionSign ? FindColourCode(p[1]) : nullptr) {
                colour = CVideo::MapColour(code->red, code->green, code->blue);
                p += 2;
            } else {
                int digits[3];
                if (!ReadDigits(p + 1, digits)) break;
                colour = PercentColour(digits);
                p += 4;
            }
        } else {
            drawGlyph(*glyph);
            ++p;
        }
    }
    image->Unlock();
    return penX;
}

void LoadStartupFonts(int language) {
    const std::string folder = language == 7 ? "gfx\\fonts\\kyr\\" : "gfx\\fonts\\";
    for (const SFontFile& entry : kStartupFonts)
        entry.font->Load((folder + entry.file).c_str(), entry.cellHeight);
}

void UnloadStartupFonts() {
    for (const SFontFile& entry : kStartupFonts) entry.font->Unload();
}
