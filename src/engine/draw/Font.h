// Bitmap fonts: a picture of equal cells, one character per cell from "!" on, turned at load
// time into short run codes per glyph, and drawn straight into an image with the in-text
// codes for line breaks and colours. Texts may come from players and peers (names, chat),
// so every code that reads ahead stops at the end of the text.
#pragma once

#include "core/Ternary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CImage;
struct SImageRect;

// In-text codes.
constexpr unsigned char kSectionSign = 0xA7;  // followed by a colour letter, or a second one
constexpr unsigned char kPercentSign = '%';   // followed by three digits: blue, green, red
constexpr int kFirstCellCharacter = 33;
constexpr int kFontCells = 223;  // characters 33 to 255

class CFont {
public:
    struct Glyph {
        // High four bits: run length - 1; low four bits: colour index, 0 transparent.
        std::vector<uint8_t> runs;
        uint16_t width = 0;
    };

    CFont() = default;
    ~CFont() { Unload(); }
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Loads the font picture; false only when the file is missing ("didnt find FONT"). A file
    // that is not a readable 8-bit picture gives glyphs one pixel wide with no runs. Cells
    // missing from a short picture have no glyph. With a character list, the list's i-th
    // character takes cell i.
    bool Load(const char* path, int cellHeight, const char* characters = nullptr);
    // Frees the glyphs and the path (program exit).
    void Unload();

    int GetGlyphWidth(unsigned char character) const;
    int GetTextWidth(const char* text) const;
    int CountLines(const char* text, int maximumWidth) const;

    int DrawLeft(const char* text, int x, int y, CImage* image, uint32_t colour, const SImageRect* clip);
    int DrawCentred(const char* text, int x, int y, CImage* image, uint32_t colour, const SImageRect* clip);
    int DrawRightAligned(const char* text, int x, int y, CImage* image, uint32_t colour,
                         const SImageRect* clip);
    int DrawLeftShadowed(const char* text, int x, int y, CImage* image, uint32_t colour,
                         const SImageRect* clip);
    int DrawCentredShadowed(const char* text, int x, int y, CImage* image, uint32_t colour,
                            const SImageRect* clip);
    int DrawRightAlignedShadowed(const char* text, int x, int y, CImage* image, uint32_t colour,
                                 const SImageRect* clip);
    // Answers the pen x after the last character.
    int DrawText(const char* text, int x, int y, const SImageRect* clip, CImage* image, uint32_t colour);

    int GetCellWidth() const { return m_cellWidth; }
    int GetCellHeight() const { return m_cellHeight; }
    const std::string& GetPath() const { return m_path; }
    const Glyph* GetGlyph(unsigned char character) const;
    bool HasGlyphTable() const { return m_glyphs != nullptr; }

private:
    int m_cellWidth = 0;
    std::unique_ptr<std::unique_ptr<Glyph>[]> m_glyphs;  // 256 entries once loaded
    std::string m_path;
    int m_cellHeight = 0;
    uint8_t m_shadow = 0;
};

// Builds a glyph from one cell of 8-bit indices (rows pitch bytes apart).
CFont::Glyph EncodeGlyph(const uint8_t* cell, int pitch, int cellWidth, int cellHeight);

// The seven fonts of the game.
extern CFont g_font14;
extern CFont g_font14Bold;
extern CFont g_font24Bold;
extern CFont g_font10;
extern CFont g_font20Bold;
extern CFont g_font18Bold;
extern CFont g_font8;

// One row of the start-up font table.
struct SFontFile {
    CFont* font;
    const char* file;  // in "gfx\fonts\", or "gfx\fonts\kyr\" for language 7
    int cellHeight;
};
constexpr int kStartupFontCount = 7;
extern const SFontFile kStartupFonts[kStartupFontCount];
// The folder a language's fonts are read from: "gfx\fonts\kyr\" for language 7, else "gfx\fonts\".
std::string FontFolder(int language);
// Loads the seven fonts in order; language 7 reads the Cyrillic folder.
void LoadStartupFonts(int language);
// Empties the seven fonts (program exit).
void UnloadStartupFonts();

// The fonts by the path they were loaded from; does not own them.
extern CTernary<CFont*, 0> g_fontCache;
