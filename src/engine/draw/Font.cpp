#include "engine/draw/Font.h"

#include "core/Diagnostics.h"
#include "core/DiskFile.h"
#include "core/NotedTexts.h"
#include "engine/draw/Bitmap.h"
#include "engine/draw/Image.h"
#include "engine/draw/TextFit.h"
#include "engine/draw/TextInk.h"
#include "engine/draw/Video.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// Made before the fonts so that it outlives them: a font leaves the registry when it goes.
CTernary<CFont*, 0> g_fontCache;
CFont g_font14;
CFont g_font14Bold;
CFont g_font24Bold;
CFont g_font10;
CFont g_font20Bold;
CFont g_font18Bold;
CFont g_font8;

namespace {

// Each text once, the lists short: a screen draws the same texts every frame.
CNotedTexts& CutTexts() {
    static CNotedTexts record(64);
    return record;
}

CNotedTexts& FaintTexts() {
    static CNotedTexts record(64);
    return record;
}

// Notes a text that ran past the side of its box or out of its window (`where`), once per
// text, the list kept short.
void NoteCutText(const char* text, const CFont& font, const std::string& where) {
    std::string entry = "\"";
    for (const char* p = text; *p && entry.size() < 80; ++p)
        entry += static_cast<unsigned char>(*p) < 32 ? ' ' : *p;
    entry += "\" (" + font.GetPath() + ", " + where + ")";
    CutTexts().Note(std::move(entry));
}

const CTextWindow* g_innermostTextWindow = nullptr;

bool g_textChecks = false;
int g_cutsOnPurpose = 0;

// Noted with where the text begins, so that a check can let pass one place of a screen only.
void NoteFaintText(const char* text, double ratio, int x, int y) {
    char figure[16];
    std::snprintf(figure, sizeof figure, "%.2f", ratio);
    std::string entry = "\"";
    for (const char* p = text; *p && entry.size() < 80; ++p)
        entry += static_cast<unsigned char>(*p) < 32 ? ' ' : *p;
    entry += "\" at " + std::to_string(x) + "," + std::to_string(y) + " (contrast " + std::string(figure) + ")";
    FaintTexts().Note(std::move(entry));
}

}  // namespace

// The relative luminance of an sRGB colour (0x..RRGGBB), 0 for black to 1 for white.
double RelativeLuminance(uint32_t colour) {
    auto linear = [](uint32_t component) {
        const double c = static_cast<double>(component & 0xFFu) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour >> 16) + 0.7152 * linear(colour >> 8) + 0.0722 * linear(colour);
}

double ContrastRatio(double luminance, double otherLuminance) {
    const double light = std::max(luminance, otherLuminance);
    const double dark = std::min(luminance, otherLuminance);
    return (light + 0.05) / (dark + 0.05);
}

void SetTextChecks(bool on) { g_textChecks = on; }

CTextWindow::CTextWindow(int left, int top, int right, int bottom)
    : m_outer(g_innermostTextWindow), m_left(left), m_top(top), m_right(right), m_bottom(bottom) {
    g_innermostTextWindow = this;
}
CTextWindow::~CTextWindow() { g_innermostTextWindow = m_outer; }
const CTextWindow* CTextWindow::Innermost() { return g_innermostTextWindow; }
std::string CTextWindow::Describe() const {
    return "window " + std::to_string(m_left) + ".." + std::to_string(m_right) + " x " + std::to_string(m_top) + ".." +
           std::to_string(m_bottom);
}

CTextCutOnPurpose::CTextCutOnPurpose() { ++g_cutsOnPurpose; }
CTextCutOnPurpose::~CTextCutOnPurpose() { --g_cutsOnPurpose; }

std::vector<std::string> TakeFaintTexts() { return FaintTexts().Take(); }

std::vector<std::string> TakeCutTexts() { return CutTexts().Take(); }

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

// One step through a text: a character to measure or draw, or one of the in-text codes.
struct STextStep {
    enum EKind {
        kCharacter,    // character; escaped when it followed a backslash
        kLineEnd,      // a line feed or carriage return byte
        kNewLine,      // backslash n
        kColour,       // red, green, blue (capped when mapped)
        kStartColour,  // two section signs
        kEnd,          // the terminating zero, or a code cut short by it
    };
    EKind kind = kEnd;
    unsigned char character = 0;
    bool escaped = false;
    int red = 0, green = 0, blue = 0;
    int length = 0;  // bytes consumed
};

// Reads the step at p. Every code that reads ahead stops at the terminating zero.
STextStep ReadTextStep(const unsigned char* p) {
    STextStep step;
    const unsigned char c = p[0];
    if (c == 0) return step;
    if (c == '\n' || c == '\r') {
        step.kind = STextStep::kLineEnd;
        step.character = c;
        step.length = 1;
    } else if (c == kBackslash) {
        if (p[1] == 0) return step;
        step.kind = p[1] == 'n' ? STextStep::kNewLine : STextStep::kCharacter;
        step.character = p[1];
        step.escaped = true;
        step.length = 2;
    } else if (c == kSectionSign || c == kPercentSign) {
        if (p[1] == 0) return step;
        if (p[1] == ' ') {  // the sign itself; the space is the next step
            step.kind = STextStep::kCharacter;
            step.character = c;
            step.length = 1;
        } else if (c == kSectionSign && p[1] == kSectionSign) {
            step.kind = STextStep::kStartColour;
            step.length = 2;
        } else if (const SColourCode* code = c == kSectionSign ? FindColourCode(p[1]) : nullptr) {
            step.kind = STextStep::kColour;
            step.red = code->red;
            step.green = code->green;
            step.blue = code->blue;
            step.length = 2;
        } else {
            // Three digits: blue, green and red, 32 steps each.
            for (int i = 1; i <= 3; ++i)
                if (p[i] == 0) return step;
            step.kind = STextStep::kColour;
            step.blue = (p[1] - '0') * 32;
            step.green = (p[2] - '0') * 32;
            step.red = (p[3] - '0') * 32;
            step.length = 4;
        }
    } else {
        step.kind = STextStep::kCharacter;
        step.character = c;
        step.length = 1;
    }
    return step;
}

// The linear light of each 8-bit sRGB component, so that the contrast check's many pixels cost
// three look-ups each.
const std::array<double, 256>& LinearComponents() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> values{};
        for (size_t i = 0; i < values.size(); ++i) {
            const double c = static_cast<double>(i) / 255.0;
            values[i] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return values;
    }();
    return table;
}

double PixelLuminance(uint32_t pixel) {
    const std::array<double, 256>& linear = LinearComponents();
    return 0.2126 * linear[(pixel >> 16) & 0xFFu] + 0.7152 * linear[(pixel >> 8) & 0xFFu] + 0.0722 * linear[pixel & 0xFFu];
}

// The 32-bit pixels a text is drawn into, read before its glyphs land there.
struct SGround {
    const uint8_t* pixels = nullptr;
    int pitch = 0;
    // A picture's clear pixels are whatever it is later put on, not known here: they are left out.
    bool clearShowsThrough = false;
};

// Walks a text as it is drawn: a byte without a glyph is passed over before it is read as a
// code; a line break and the colour codes move the pen and change the colour; each glyph goes to
// onGlyph, which moves the pen on.
template <class GlyphAt, class OnGlyph>
void WalkTextSteps(const unsigned char* p, GlyphAt glyphAt, int x, int cellHeight, uint32_t startColour, int& penX,
                   int& penY, uint32_t& colour, OnGlyph onGlyph) {
    while (*p) {
        if (!glyphAt(*p)) {
            ++p;
            continue;
        }
        const STextStep step = ReadTextStep(p);
        if (step.kind == STextStep::kEnd) break;
        if (step.kind == STextStep::kNewLine) {
            penX = x;
            penY += cellHeight;
        } else if (step.kind == STextStep::kStartColour) {
            colour = startColour;
        } else if (step.kind == STextStep::kColour) {
            colour = CVideo::MapColour(step.red, step.green, step.blue);
        } else if (const CFont::Glyph* glyph = glyphAt(step.character)) {
            onGlyph(*glyph);
        }
        p += step.length;
    }
}

// How far a text stands out from the ground it is drawn on, as the reader sees it: each stroke
// against the ground it covers. Every ink pixel is compared with the pixel under it, so a glyph
// over a dark edge of a light plate is judged on both sides, not by their average. A glyph reads
// when three quarters of its ink stand out: its figure is the ratio that the weakest quarter of
// its ink reaches, so that a speck of the ground does not decide it. The text's figure is that of
// its weakest glyph, each in the colour its codes draw it in. A shadow is not counted: it darkens
// one pixel beside two sides of each stroke and leaves the strokes themselves on the ground, so
// light text on a light ground reads poorly with one or without.
double LeastTextContrast(const CFont& font, const unsigned char* p, int x, int y, const SImageRect& area,
                         const SGround& ground, uint32_t colour) {
    const uint32_t startColour = colour;
    const int cellHeight = font.GetCellHeight();
    double least = std::numeric_limits<double>::infinity();
    std::vector<double> ratios;
    int penX = x;
    int penY = y;
    auto groundUnder = [&](int px, int py, double& light) {
        uint32_t under = 0;
        std::memcpy(&under, ground.pixels + static_cast<ptrdiff_t>(py) * ground.pitch + static_cast<ptrdiff_t>(px) * 4, 4);
        if (ground.clearShowsThrough && under == g_clearPixel) return false;
        light = PixelLuminance(under);
        return true;
    };
    auto measureGlyph = [&](const CFont::Glyph& glyph) {
        const double textLight = PixelLuminance(colour);
        ratios.clear();
        int column = 0;
        int row = 0;
        for (const uint8_t run : glyph.runs) {
            const int length = (run >> 4) + 1;
            const bool ink = (run & 15) != 0;
            for (int i = 0; i < length && row < cellHeight; ++i) {
                if (double light = 0.0; ink && groundUnder(penX + column, penY + row, light))
                    ratios.push_back(ContrastRatio(textLight, light));
                if (++column >= glyph.width) {
                    column = 0;
                    ++row;
                }
            }
        }
        if (ratios.empty()) return;
        const auto quarter = ratios.begin() + static_cast<ptrdiff_t>(ratios.size() / 4);
        std::nth_element(ratios.begin(), quarter, ratios.end());
        least = std::min(least, *quarter);
    };
    WalkTextSteps(p, [&](unsigned char c) { return font.GetGlyph(c); }, x, cellHeight, startColour, penX, penY,
                  colour, [&](const CFont::Glyph& glyph) {
                      // Only a glyph that is drawn whole is measured.
                      if (penX >= area.left && penX + glyph.width <= area.right && penY >= area.top &&
                          penY <= area.bottom - cellHeight)
                          measureGlyph(glyph);
                      penX += glyph.width;
                  });
    return least;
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
            // The raw index is compared, so an index with high bits never joins a run.
            if (index == runValue && runLength < 16) {
                ++runLength;
                continue;
            }
            store();  // also a full run, after which one of the same value opens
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
    // A picture that is not a readable 8-bit BMP counts as an empty one: its cells hold no
    // pixels, so every glyph is one pixel wide with no runs.
    const bool readable = picture.GetBitsPerPixel() == 8 && picture.Lock() != nullptr;
    m_cellWidth = readable ? picture.GetWidth() : 0;
    m_glyphs = std::make_unique<std::unique_ptr<Glyph>[]>(256);
    m_glyphs[' '] = std::make_unique<Glyph>();
    m_glyphs[' ']->width = static_cast<uint16_t>(m_cellWidth / 6);

    // Only the cells a readable picture really holds become glyphs.
    int cells = kFontCells;
    if (readable) cells = cellHeight > 0 ? std::min(picture.GetHeight() / cellHeight, kFontCells) : 0;
    auto makeGlyph = [&](int cell, unsigned char character) {
        if (!readable) {
            m_glyphs[character] = std::make_unique<Glyph>();
            m_glyphs[character]->width = 1;
            return;
        }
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
    for (STextStep step = ReadTextStep(p); step.kind != STextStep::kEnd; step = ReadTextStep(p)) {
        if (step.kind == STextStep::kCharacter) width += GetGlyphWidth(step.character);
        p += step.length;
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
    for (STextStep step = ReadTextStep(p); step.kind != STextStep::kEnd; step = ReadTextStep(p)) {
        if (step.kind == STextStep::kLineEnd || step.kind == STextStep::kNewLine) {
            endLine();
        } else if (step.kind == STextStep::kCharacter && step.character == ' ' && !step.escaped) {
            wordWidth = wordLength = 0;
            lineWidth += GetGlyphWidth(' ');
            ++wordsOnLine;
        } else if (step.kind == STextStep::kCharacter) {
            addByte(step.character);
        }
        p += step.length;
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
    // The clip is cut to the image: no glyph pixel lands outside either.
    SImageRect area = clip ? *clip : SImageRect{0, 0, image->GetWidth(), image->GetHeight()};
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::min(area.right, image->GetWidth());
    area.bottom = std::min(area.bottom, image->GetHeight());
    const int imageWidth = image->GetWidth();
    const int imageHeight = image->GetHeight();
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
    bool cut = false;
    // A text on the screen inside a window keeps to the window's rectangle.
    const CTextWindow* window = image == g_backBuffer ? CTextWindow::Innermost() : nullptr;
    bool pastWindow = false;
    // Where the glyphs land, for the checks of texts drawn over each other or covered.
    std::optional<CTextInk> ink;
    if (g_textChecks && bpp == 4) ink.emplace(image, imageWidth, imageHeight, pixels, pitch, text, x, y);
    // Measured before the glyphs and their shadows land, against the ground alone.
    const double leastRatio =
        g_textChecks && bpp == 4
            ? LeastTextContrast(*this, reinterpret_cast<const unsigned char*>(text), x, y, area,
                                SGround{pixels, pitch, image != g_backBuffer}, colour)
            : kLeastTextContrast;
    auto drawGlyph = [&](const Glyph& glyph) {
        const bool fitsAcross = penX >= area.left && penX + glyph.width <= area.right;
        const bool fitsDown = penY >= area.top && penY <= area.bottom - m_cellHeight;
        const bool fits = fitsAcross && fitsDown;
        // Rows above or below the box are a list scrolled past them; a glyph beside it is cut.
        if (!fitsAcross && fitsDown && glyph.width > 0 && !glyph.runs.empty()) cut = true;
        if (fits && window && !glyph.runs.empty() && !window->Covers(penX, penY, penX + glyph.width, penY + m_cellHeight))
            pastWindow = true;
        if (fits && glyph.width > 0) {
            int column = 0;
            int row = 0;
            for (const uint8_t run : glyph.runs) {
                const int length = (run >> 4) + 1;
                const int value = run & 15;
                if (value == 0 || row >= m_cellHeight) {
                    // Nothing to write: step over the run at once.
                    for (column += length; column >= glyph.width; column -= glyph.width) ++row;
                    continue;
                }
                for (int i = 0; i < length; ++i) {
                    if (row < m_cellHeight) {
                        const int px = penX + column;
                        const int py = penY + row;
                        if (ink) ink->Write(px, py, colour, false);
                        write(px, py, bpp == 1 ? static_cast<uint32_t>(value) : colour);
                        // The shadow may fall one pixel past the clip, never past the image.
                        if (m_shadow && px + 1 < imageWidth && py + 1 < imageHeight) {
                            if (ink) ink->Write(px + 1, py + 1, kShadowColour, true);
                            write(px + 1, py + 1, bpp == 4 ? kShadowColour : 0);
                        }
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

    WalkTextSteps(reinterpret_cast<const unsigned char*>(text), [&](unsigned char c) { return m_glyphs[c].get(); }, x,
                  m_cellHeight, startColour, penX, penY, colour, drawGlyph);
    image->Unlock();
    if (cut && g_cutsOnPurpose == 0)
        NoteCutText(text, *this, "box " + std::to_string(area.left) + ".." + std::to_string(area.right));
    else if (pastWindow && g_cutsOnPurpose == 0)
        NoteCutText(text, *this, "at " + std::to_string(x) + "," + std::to_string(y) + ", " + window->Describe());
    if (leastRatio < kLeastTextContrast) NoteFaintText(text, leastRatio, x, y);
    return penX;
}

std::string FontFolder(int language) { return language == 7 ? "gfx\\fonts\\kyr\\" : "gfx\\fonts\\"; }

void LoadStartupFonts(int language) {
    const std::string folder = FontFolder(language);
    for (const SFontFile& entry : kStartupFonts)
        entry.font->Load((folder + entry.file).c_str(), entry.cellHeight);
}

void UnloadStartupFonts() {
    for (const SFontFile& entry : kStartupFonts) entry.font->Unload();
}
