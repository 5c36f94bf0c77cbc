// What the picture tools (make_gfx, make_widget_gfx, make_map_gfx) share: the word reader of
// their description lines, colour helpers, the canvases they draw on, palette reading and the
// mapping of colours to a palette, and the writing of the files they make.
#pragma once

#include "BmpFile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Description lines

// The words of a line; "..." keeps blanks inside one word. A ";" outside quotes starts a comment.
inline std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (const char c : line) {
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                word += c;
            continue;
        }
        if (c == ';') break;
        if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

// Reads the words of one line in order; a missing word or a bad number throws with the line.
class CWords {
public:
    explicit CWords(std::vector<std::string> words) : m_words(std::move(words)) {}
    explicit CWords(const std::string& line) : m_words(SplitWords(line)) {}
    bool Done() const { return m_next >= m_words.size(); }
    const std::string& Text() {
        if (Done()) throw std::runtime_error("line too short: " + Line());
        return m_words[m_next++];
    }
    int Number() {
        const std::string& text = Text();
        size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used != text.size()) throw std::runtime_error("not a number: " + text);
        return value;
    }
    // Three numbers, red green blue, each held to 0..255.
    SRgb Colour() {
        const int r = Number();
        const int g = Number();
        const int b = Number();
        auto clamp = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
        return {clamp(r), clamp(g), clamp(b)};
    }
    std::string Line() const {
        std::string line;
        for (const std::string& w : m_words) line += w + " ";
        return line;
    }

private:
    std::vector<std::string> m_words;
    size_t m_next = 0;
};

// A shape: rows of characters; what they stand for is up to the tool and the line using it.
using CShape = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------
// Colours

constexpr SRgb kWhite = {255, 255, 255};
constexpr SRgb kBlack = {0, 0, 0};
constexpr SRgb kKeyGreen = {0, 255, 0};  // see-through: entry 0 of 8-bit pictures, 24-bit pixels

inline SRgb Mix(SRgb a, SRgb b, int percentOfB) {
    auto mix = [percentOfB](int x, int y) { return static_cast<uint8_t>(x + (y - x) * percentOfB / 100); };
    return {mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue)};
}

inline SRgb Grey(SRgb c) {
    const uint8_t g = static_cast<uint8_t>((c.red + c.green + c.blue) / 3);
    return {g, g, g};
}

// ---------------------------------------------------------------------------------------------
// Palettes

// Entry 0 is see-through, entry 1 black (the shadow in the map's pictures).
inline void SetKeyEntries(CColourTable& table) {
    table[0] = kKeyGreen;
    table[1] = kBlack;
}

// Entries 16 to 231 a 6 x 6 x 6 colour cube, 232 to 255 a ramp of greys.
inline void FillColourCube(CColourTable& table) {
    for (int i = 0; i < 216; ++i)
        table[static_cast<size_t>(16 + i)] = {static_cast<uint8_t>(51 * (i / 36)),
                                              static_cast<uint8_t>(51 * (i / 6 % 6)),
                                              static_cast<uint8_t>(51 * (i % 6))};
    for (int i = 0; i < 24; ++i) {
        const uint8_t grey = static_cast<uint8_t>(8 + 10 * i);
        table[static_cast<size_t>(232 + i)] = {grey, grey, grey};
    }
}

// The colour table of an ACT palette (".act") or of a BMP picture.
inline CColourTable ReadPalette(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read palette " + path.string());
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes.at(i)); };
    CColourTable table{};
    if (path.extension() == ".act") {
        for (size_t i = 0; i < 256; ++i) table[i] = {byte(3 * i), byte(3 * i + 1), byte(3 * i + 2)};
    } else {
        const size_t start = 14 + (byte(14) | byte(15) << 8);
        for (size_t i = 0; i < 256; ++i)
            table[i] = {byte(start + 4 * i + 2), byte(start + 4 * i + 1), byte(start + 4 * i)};
    }
    return table;
}

// The nearest entry from 2 up (0 and 1 are kept for see-through and shadow).
inline uint8_t Nearest(const CColourTable& table, SRgb c) {
    int best = 2;
    int bestDistance = 1 << 30;
    for (int i = 2; i < 256; ++i) {
        const SRgb& e = table[static_cast<size_t>(i)];
        const int dr = e.red - c.red, dg = e.green - c.green, db = e.blue - c.blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

// ---------------------------------------------------------------------------------------------
// Canvases

// Pixels row-major from the top; drawing outside is clipped.
template <class TPixel>
struct SCanvas {
    int width;
    int height;
    std::vector<TPixel> pixels;
    SCanvas(int w, int h, TPixel fill = TPixel{})
        : width(w), height(h), pixels(static_cast<size_t>(w * h), fill) {}
    void Set(int x, int y, TPixel v) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y * width + x)] = v;
    }
    void Clear(int x, int y) { Set(x, y, TPixel{}); }
    void Fill(int x, int y, int w, int h, TPixel v) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) Set(i, j, v);
    }
};

// A pixel of a colour picture: nothing (the default), the half-transparent shadow, or a colour.
struct SPixel {
    enum EKind { kNone, kShadow, kColour } kind = kNone;
    SRgb colour;
    SPixel() = default;
    SPixel(SRgb c) : kind(kColour), colour(c) {}  // not explicit: draw with a colour where a pixel goes
    static SPixel Shadow() {
        SPixel p;
        p.kind = kShadow;
        return p;
    }
};

using CIndexCanvas = SCanvas<uint8_t>;
using CColourCanvas = SCanvas<SPixel>;

// The colours of a bevelled picture: its face, the light and dark edges of the bevel, the outer
// edge.
struct SBevel {
    SRgb face, light, dark, edge;
};

// The looks of a four-frame button: up (0), hover (1, lighter), pressed (2, darker, the bevel
// turned round) and disabled (3, grey). The outer edge stays as it is.
inline SBevel StateBevel(const SBevel& b, int state) {
    switch (state) {
        case 1:
            return {Mix(b.face, kWhite, 25), Mix(b.light, kWhite, 25), b.dark, b.edge};
        case 2:
            return {Mix(b.face, kBlack, 18), b.dark, b.light, b.edge};
        case 3:
            return {Mix(Grey(b.face), kWhite, 20), Mix(Grey(b.light), kWhite, 20), Grey(b.dark), b.edge};
        default:
            return b;
    }
}

// A bevelled rectangle: an outer edge, light top and left, dark bottom and right, the face.
inline void DrawBevel(CColourCanvas& canvas, int x0, int y0, int w, int h, const SBevel& s) {
    canvas.Fill(x0, y0, w, h, s.edge);
    if (w < 3 || h < 3) {
        canvas.Fill(x0, y0, w, h, s.face);
        return;
    }
    canvas.Fill(x0 + 1, y0 + 1, w - 2, h - 2, s.dark);
    canvas.Fill(x0 + 1, y0 + 1, w - 3, h - 3, s.light);
    if (w > 4 && h > 4) canvas.Fill(x0 + 2, y0 + 2, w - 4, h - 4, s.face);
}

// ---------------------------------------------------------------------------------------------
// Encoding and writing

// 24-bit, green where there is no colour.
inline std::string EncodeColour24(const CColourCanvas& canvas) {
    std::vector<SRgb> pixels;
    for (const SPixel& p : canvas.pixels) pixels.push_back(p.kind == SPixel::kColour ? p.colour : kKeyGreen);
    return EncodeBmp24(canvas.width, canvas.height, pixels);
}

// 8-bit over the table: entry 0 for nothing, 1 for the shadow, the nearest entry for a colour.
inline std::string EncodeNearest8(const CColourCanvas& canvas, const CColourTable& table) {
    std::vector<uint8_t> indices;
    for (const SPixel& p : canvas.pixels)
        indices.push_back(p.kind == SPixel::kNone     ? 0
                          : p.kind == SPixel::kShadow ? 1
                                                      : Nearest(table, p.colour));
    return EncodeBmp8(canvas.width, canvas.height, indices, table);
}

// Writes the bytes, making the folders on the way, and says what it wrote.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
    std::cout << path.string() << " (" << bytes.size() << " bytes)\n";
}
