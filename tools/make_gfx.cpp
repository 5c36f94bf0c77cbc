// make_gfx: writes the sample world's bitmap fonts, palettes and start-up pictures from the
// descriptions in tools/gfx (glyphs.txt, fonts.txt, palettes.txt, pictures.txt).
//
//     make_gfx [description folder] [data folder]      (defaults: tools/gfx and data)
//
// The output depends on the descriptions only: running it again gives the same bytes.
#include "PictureTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kTransparent = 0;
constexpr uint8_t kInk = 15;          // font pixels: colour index 15
constexpr uint8_t kBackground = 255;  // font background
constexpr uint8_t kOutline = 15;      // black in the interface colours
constexpr int kBaseWidth = 5;
constexpr int kBaseRows = 9;  // seven above the base line, two below

// Lines of a description without comments (";" to the end) and blank lines.
std::vector<std::string> ReadLines(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        const size_t comment = line.find(';');
        if (comment != std::string::npos) line.resize(comment);
        if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------
// Glyphs

using CGlyphRows = std::vector<int>;  // kBaseRows rows of 5 bits, 16 the leftmost pixel

std::map<int, CGlyphRows> ReadGlyphs(const fs::path& path) {
    std::map<int, CGlyphRows> glyphs;
    for (const std::string& line : ReadLines(path)) {
        std::istringstream words(line);
        std::string code;
        words >> code;
        CGlyphRows rows;
        for (std::string row; words >> row;) rows.push_back(std::stoi(row, nullptr, 16));
        rows.resize(kBaseRows, 0);
        glyphs[std::stoi(code, nullptr, 16)] = rows;
    }
    return glyphs;
}

// Which base row or column each output row or column shows: scale 1 as is, 2 all doubled, and
// between them that share of them doubled, spread evenly (1.5: every even one; 1.25: the second
// and the sixth of nine), so that a face can be given the height its lines have room for.
std::vector<int> ScaleMap(int count, double scale) {
    std::vector<int> map;
    const double extra = std::clamp(scale - 1.0, 0.0, 1.0);
    for (int i = 0; i < count; ++i) {
        const int copies = std::round((i + 1) * extra) > std::round(i * extra) ? 2 : 1;
        for (int c = 0; c < copies; ++c) map.push_back(i);
    }
    return map;
}

// The separate runs of ink in one row of output columns (each a set of base columns).
int InkRuns(int bits, int left, const std::vector<std::vector<int>>& columns) {
    int runs = 0;
    bool inRun = false;
    for (const std::vector<int>& set : columns) {
        bool ink = false;
        for (const int column : set) ink |= (bits & (16 >> (left + column))) != 0;
        runs += ink && !inRun ? 1 : 0;
        inRun = ink;
    }
    return runs;
}

// Which base columns each output column shows: as ScaleMap, or for a face narrower than drawn
// (column scale below 1) the middle pair of a glyph four or more columns wide folded into one
// column that inks where either does. A glyph whose strokes the fold would join ("m", "w", "N")
// keeps its width.
std::vector<std::vector<int>> ColumnMap(const CGlyphRows& base, int left, int count, double scale) {
    std::vector<std::vector<int>> map;
    for (const int i : ScaleMap(count, scale)) map.push_back({i});
    if (scale >= 1.0 || count < 4) return map;
    std::vector<std::vector<int>> folded;
    const int fold = (count - 1) / 2;
    for (int i = 0; i < count; ++i) {
        if (i == fold + 1) continue;
        folded.push_back(i == fold ? std::vector<int>{i, i + 1} : std::vector<int>{i});
    }
    for (const int row : base)
        if (InkRuns(row, left, folded) != InkRuns(row, left, map)) return map;
    return folded;
}

struct SFontLayout {
    std::string file;
    int height = 0;
    double scale = 1.0;
    double columnScale = 1.0;  // a condensed face scales its columns less than its rows
    int top = 0;
    bool bold = false;
    int space = 3;
};

// One glyph as output pixels: ink where set, its width including one spacing column.
struct SGlyphPixels {
    int width = 0;
    std::vector<std::vector<bool>> rows;
};

SGlyphPixels DrawGlyph(const CGlyphRows& base, const SFontLayout& layout) {
    // Empty columns on the left are dropped, so narrow characters take little room.
    int left = kBaseWidth;
    int right = -1;
    for (int row : base)
        for (int x = 0; x < kBaseWidth; ++x)
            if (row & (16 >> x)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    if (right < 0) return {};
    std::vector<int> rowMap = ScaleMap(kBaseRows, layout.scale);
    const std::vector<std::vector<int>> columnMap = ColumnMap(base, left, right - left + 1, layout.columnScale);
    // Eight-pixel cells fold the two rows below the base line into one.
    const bool folded = layout.height < kBaseRows;
    if (folded) rowMap = {0, 1, 2, 3, 4, 5, 6, 7};
    SGlyphPixels glyph;
    const int inkWidth = static_cast<int>(columnMap.size()) + (layout.bold ? 1 : 0);
    glyph.width = inkWidth + 1;
    glyph.rows.assign(static_cast<size_t>(layout.height),
                      std::vector<bool>(static_cast<size_t>(inkWidth), false));
    for (size_t r = 0; r < rowMap.size(); ++r) {
        const int y = layout.top + static_cast<int>(r);
        if (y >= layout.height) break;
        int bits = base[static_cast<size_t>(rowMap[r])];
        if (folded && rowMap[r] == 7) bits |= base[8];
        for (size_t c = 0; c < columnMap.size(); ++c) {
            bool ink = false;
            for (const int column : columnMap[c]) ink |= (bits & (16 >> (left + column))) != 0;
            if (!ink) continue;
            glyph.rows[static_cast<size_t>(y)][c] = true;
            if (layout.bold) glyph.rows[static_cast<size_t>(y)][c + 1] = true;
        }
    }
    return glyph;
}

CColourTable FontColours() {
    CColourTable colours;
    colours[kInk] = {0, 0, 0};
    colours[kBackground] = {255, 255, 255};
    return colours;
}

// The font picture: one cell per character from 33 to 255, cell width six spaces.
std::string MakeFont(const std::map<int, CGlyphRows>& glyphs, const SFontLayout& layout) {
    const int cellWidth = 6 * layout.space;
    constexpr int kCells = 223;
    std::vector<uint8_t> pixels(static_cast<size_t>(cellWidth * layout.height * kCells), kBackground);
    for (const auto& [code, rows] : glyphs) {
        if (code < 33 || code > 255) continue;
        const SGlyphPixels glyph = DrawGlyph(rows, layout);
        if (glyph.width == 0) continue;
        if (glyph.width > cellWidth) throw std::runtime_error(layout.file + ": a glyph is wider than its cell");
        const int top = (code - 33) * layout.height;
        auto at = [&](int x, int y) -> uint8_t& {
            return pixels[static_cast<size_t>((top + y) * cellWidth + x)];
        };
        for (int y = 0; y < layout.height; ++y)
            for (int x = 0; x < glyph.width - 1; ++x)
                if (glyph.rows[static_cast<size_t>(y)][static_cast<size_t>(x)]) at(x, y) = kInk;
        // Index 0 counts for the glyph's width but draws nothing: the spacing column.
        at(glyph.width - 1, 0) = kTransparent;
    }
    return EncodeBmp8(cellWidth, layout.height * kCells, pixels, FontColours());
}

std::vector<SFontLayout> ReadFontLayouts(const fs::path& path) {
    std::vector<SFontLayout> layouts;
    for (const std::string& line : ReadLines(path)) {
        std::istringstream words(line);
        SFontLayout layout;
        int bold = 0;
        words >> layout.file >> layout.height >> layout.scale >> layout.top >> bold >> layout.space;
        if (!words) throw std::runtime_error("bad font line: " + line);
        // The column scale is optional: without it the columns scale as the rows do.
        if (!(words >> layout.columnScale)) layout.columnScale = layout.scale;
        layout.bold = bold != 0;
        layouts.push_back(layout);
    }
    return layouts;
}

// ---------------------------------------------------------------------------------------------
// Palettes

struct SPaletteDescription {
    std::vector<std::vector<std::string>> palettes;
    std::map<int, SRgb> interfaceColours;
};

SPaletteDescription ReadPalettes(const fs::path& path) {
    SPaletteDescription description;
    for (const std::string& line : ReadLines(path)) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        // A name with blanks stands in double quotes.
        if (std::string name; (words >> std::ws).peek() == '"' && words >> std::quoted(name)) fields.push_back(name);
        for (std::string word; words >> word;) fields.push_back(word);
        if (fields[0] == "colour" && fields.size() == 5) {
            description.interfaceColours[std::stoi(fields[1])] = {static_cast<uint8_t>(std::stoi(fields[2])),
                                                                  static_cast<uint8_t>(std::stoi(fields[3])),
                                                                  static_cast<uint8_t>(std::stoi(fields[4]))};
        } else {
            description.palettes.push_back(fields);
        }
    }
    return description;
}

CColourTable MakePalette(const std::vector<std::string>& fields,
                         const std::map<int, SRgb>& interfaceColours) {
    CColourTable colours;
    if (fields.size() >= 2 && fields[1] == "cube") {
        for (const auto& [index, colour] : interfaceColours) colours[static_cast<size_t>(index)] = colour;
        FillColourCube(colours);
    } else if ((fields.size() == 8 || (fields.size() == 12 && fields[8] == "under")) && fields[1] == "ramp") {
        int v[6];
        for (int i = 0; i < 6; ++i) v[i] = std::stoi(fields[static_cast<size_t>(2 + i)]);
        for (int i = 2; i < 256; ++i) {
            auto mix = [i](int a, int b) { return static_cast<uint8_t>(a + (b - a) * (i - 2) / 253); };
            colours[static_cast<size_t>(i)] = {mix(v[0], v[3]), mix(v[1], v[4]), mix(v[2], v[5])};
        }
        // "under R G B": the first ramp entry gives way to a darker colour, a ground for light
        // greys, while the rest of the ramp keeps its colours.
        if (fields.size() == 12)
            colours[2] = {static_cast<uint8_t>(std::stoi(fields[9])), static_cast<uint8_t>(std::stoi(fields[10])),
                          static_cast<uint8_t>(std::stoi(fields[11]))};
    } else {
        throw std::runtime_error("bad palette line: " + fields[0]);
    }
    SetKeyEntries(colours);
    return colours;
}

// ---------------------------------------------------------------------------------------------
// Pictures

// The loading picture: background, bands top and bottom, the title in big base glyphs.
CIndexCanvas MakeTitle(int width, int height, uint8_t background, uint8_t band, uint8_t colour, int scale,
                       const std::string& text, const std::map<int, CGlyphRows>& glyphs) {
    CIndexCanvas canvas(width, height, background);
    canvas.Fill(0, height / 8, width, height / 24, band);
    canvas.Fill(0, height - height / 8 - height / 24, width, height / 24, band);
    const int advance = (kBaseWidth + 1) * scale;
    const int textWidth = advance * static_cast<int>(text.size()) - scale;
    const int x0 = (width - textWidth) / 2;
    const int y0 = (height - 7 * scale) / 2;
    for (size_t k = 0; k < text.size(); ++k) {
        const auto it = glyphs.find(static_cast<unsigned char>(text[k]));
        if (it == glyphs.end()) continue;
        for (int row = 0; row < kBaseRows; ++row)
            for (int x = 0; x < kBaseWidth; ++x)
                if (it->second[static_cast<size_t>(row)] & (16 >> x))
                    canvas.Fill(x0 + static_cast<int>(k) * advance + x * scale, y0 + row * scale, scale,
                                scale, colour);
    }
    return canvas;
}

CIndexCanvas MakeCursor(const std::vector<std::string>& shape, uint8_t fill) {
    CIndexCanvas canvas(32, 32, kTransparent);
    for (size_t y = 0; y < shape.size(); ++y)
        for (size_t x = 0; x < shape[y].size(); ++x) {
            const char c = shape[y][x];
            if (c == '#') canvas.Set(static_cast<int>(x), static_cast<int>(y), kOutline);
            if (c == 'o') canvas.Set(static_cast<int>(x), static_cast<int>(y), fill);
        }
    return canvas;
}

void MakePictures(const fs::path& description, const fs::path& data, const std::map<int, CGlyphRows>& glyphs,
                  const CColourTable& colours) {
    const std::vector<std::string> lines = ReadLines(description);
    std::vector<std::string> shape;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "shape") {
            std::string row;
            words >> row;
            shape.push_back(row);
        }
    }
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string kind, file;
        words >> kind >> file;
        if (kind == "tile") {
            int w, h, fill, border;
            words >> w >> h >> fill >> border;
            CIndexCanvas canvas(w, h, static_cast<uint8_t>(border));
            canvas.Fill(1, 1, w - 2, h - 2, static_cast<uint8_t>(fill));
            // Areas of another fill (left, top, width, height, fill): a window whose texts differ
            // in colour from part to part gets under each part a fill its texts stand out from.
            int left, top, aw, ah, areaFill;
            while (words >> left >> top >> aw >> ah >> areaFill)
                canvas.Fill(left, top, aw, ah, static_cast<uint8_t>(areaFill));
            WriteFile(data / file, EncodeBmp8(w, h, canvas.pixels, colours));
        } else if (kind == "title") {
            int w, h, background, band, colour, scale;
            std::string text;
            words >> w >> h >> background >> band >> colour >> scale >> text;
            const CIndexCanvas canvas =
                MakeTitle(w, h, static_cast<uint8_t>(background), static_cast<uint8_t>(band),
                          static_cast<uint8_t>(colour), scale, text, glyphs);
            WriteFile(data / file, EncodeBmpRle8(w, h, RunLengthStream(w, h, canvas.pixels), colours));
        } else if (kind == "cursor") {
            int fill;
            words >> fill;
            const CIndexCanvas canvas = MakeCursor(shape, static_cast<uint8_t>(fill));
            WriteFile(data / file, EncodeBmp8(canvas.width, canvas.height, canvas.pixels, colours));
        } else if (kind != "shape") {
            throw std::runtime_error("bad picture line: " + line);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path source = argc > 1 ? argv[1] : "tools/gfx";
    const fs::path data = argc > 2 ? argv[2] : "data";
    try {
        const auto glyphs = ReadGlyphs(source / "glyphs.txt");
        for (const SFontLayout& layout : ReadFontLayouts(source / "fonts.txt"))
            WriteFile(data / "gfx" / "fonts" / layout.file, MakeFont(glyphs, layout));

        const SPaletteDescription palettes = ReadPalettes(source / "palettes.txt");
        CColourTable standard{};
        for (const auto& fields : palettes.palettes) {
            const CColourTable colours = MakePalette(fields, palettes.interfaceColours);
            const std::string& name = fields[0];
            if (name == "palette.act") standard = colours;
            const bool act = name.size() > 4 && name.substr(name.size() - 4) == ".act";
            WriteFile(data / "gfx" / "palette" / name,
                      act ? EncodeAct(colours) : EncodeBmp8(1, 1, {0}, colours));
        }
        MakePictures(source / "pictures.txt", data, glyphs, standard);
    } catch (const std::exception& error) {
        std::cerr << "make_gfx: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
