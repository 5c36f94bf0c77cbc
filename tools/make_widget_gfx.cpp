// make_widget_gfx: writes the pictures and palettes of the widget toolkit (buttons, scroll bars,
// window tiles, button bars, panels, shields, flags, model pictures, portraits, propaganda
// posters, digit strips) from the description tools/gfx/widgets.txt.
//
//     make_widget_gfx [description] [data folder]   (defaults: tools/gfx/widgets.txt and data)
//
// Pictures mapped to a palette read it from the data folder, so the palettes of make_gfx come
// first. The output depends on the description and those palettes only: running it again
// gives the same bytes.
#include "PictureTools.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------------------------
// Colours and canvases

// A bevel and the ink of the symbol drawn on it.
struct SStyle : SBevel {
    SRgb ink;
};

// The four looks of a button: up, hover, pressed, disabled; disabled greys the ink too.
SStyle StateStyle(const SStyle& style, int state) {
    SStyle s = style;
    static_cast<SBevel&>(s) = StateBevel(style, state);
    if (state == 3) s.ink = Mix(Grey(style.face), kBlack, 35);
    return s;
}

// The shape's "#" in the ink, scaled to about half the box and centred, moved by the shift.
void DrawShape(CColourCanvas& canvas, int x0, int y0, int w, int h, const CShape& shape, SRgb ink,
               int shift) {
    if (shape.empty()) return;
    const int sw = static_cast<int>(shape[0].size());
    const int sh = static_cast<int>(shape.size());
    const int scale = std::max(1, std::min((w - 6) / sw, (h - 6) / sh) / 2);
    const int left = x0 + (w - sw * scale) / 2 + shift;
    const int top = y0 + (h - sh * scale) / 2 + shift;
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw && x < static_cast<int>(shape[static_cast<size_t>(y)].size()); ++x)
            if (shape[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
                canvas.Fill(left + x * scale, top + y * scale, scale, scale, ink);
}

// ---------------------------------------------------------------------------------------------
// Encoding

// 8-bit pictures map their colours to a palette's nearest entry (2 and up), or build a table
// of their own in the order the colours first appear.
class CEncoder {
public:
    explicit CEncoder(const fs::path& data) : m_data(data) {}

    void AddPalette(const std::string& name, const CColourTable& colours) { m_palettes[name] = colours; }

    std::string Encode(const CColourCanvas& canvas, int depth, const std::string& palette) {
        if (depth == 24) return EncodeColour24(canvas);
        if (depth != 8) throw std::runtime_error("depth must be 8 or 24");
        if (palette != "-") return EncodeNearest8(canvas, Palette(palette));
        CColourTable table{};
        SetKeyEntries(table);
        std::vector<uint8_t> indices;
        int used = 2;
        std::map<uint32_t, uint8_t> known;
        for (const SPixel& p : canvas.pixels) {
            if (p.kind != SPixel::kColour) {
                indices.push_back(0);
                continue;
            }
            const uint32_t key = (p.colour.red << 16) | (p.colour.green << 8) | p.colour.blue;
            auto it = known.find(key);
            if (it == known.end()) {
                if (used > 255) throw std::runtime_error("more than 254 colours in one picture");
                table[static_cast<size_t>(used)] = p.colour;
                it = known.emplace(key, static_cast<uint8_t>(used++)).first;
            }
            indices.push_back(it->second);
        }
        return EncodeBmp8(canvas.width, canvas.height, indices, table);
    }

private:
    const CColourTable& Palette(const std::string& name) {
        auto it = m_palettes.find(name);
        if (it != m_palettes.end()) return it->second;
        return m_palettes[name] = ReadPalette(m_data / "gfx" / "palette" / name);
    }

    fs::path m_data;
    std::map<std::string, CColourTable> m_palettes;
};

CColourTable MakePalette(CWords& words) {
    CColourTable table{};
    const std::string form = words.Text();
    if (form == "cube") {
        for (int i = 2; i < 16; ++i) {
            const uint8_t g = static_cast<uint8_t>(17 * (i - 1));
            table[static_cast<size_t>(i)] = {g, g, g};
        }
        FillColourCube(table);
    } else if (form == "ramp") {
        const SRgb first = words.Colour();
        const SRgb last = words.Colour();
        for (int i = 2; i < 256; ++i) table[static_cast<size_t>(i)] = Mix(first, last, (i - 2) * 100 / 253);
    } else {
        throw std::runtime_error("unknown palette form " + form);
    }
    SetKeyEntries(table);
    return table;
}

// ---------------------------------------------------------------------------------------------
// Pictures

// The four looks of a button: one style made into its four looks, or four styles named
// one by one (for buttons whose captions are drawn in a colour of their own in each look, so
// each face can be chosen to stand out from its caption's colour).
using CStateStyles = std::array<SStyle, 4>;

CStateStyles StateStyles(const SStyle& style) {
    CStateStyles looks;
    for (int state = 0; state < 4; ++state) looks[static_cast<size_t>(state)] = StateStyle(style, state);
    return looks;
}

CColourCanvas ButtonStrip(int frameWidth, int height, const CStateStyles& looks, const CShape* shape, int margin = 0) {
    const int step = margin + frameWidth;
    CColourCanvas canvas(4 * step, height);
    for (int state = 0; state < 4; ++state) {
        const SStyle& s = looks[static_cast<size_t>(state)];
        const int left = state * step + margin;
        DrawBevel(canvas, left, 0, frameWidth, height, s);
        if (shape) DrawShape(canvas, left, 0, frameWidth, height, *shape, s.ink, state == 2 ? 1 : 0);
    }
    return canvas;
}

// One tile of a window frame: layers from the outer sides inward, then the face.
CColourCanvas FrameTile(int tile, int row, int column, const SStyle& s) {
    const std::vector<SRgb> layers = tile >= 16 ? std::vector<SRgb>{s.edge, s.light, s.dark, s.dark, s.edge}
                                                : std::vector<SRgb>{s.edge, s.light, s.dark};
    CColourCanvas canvas(tile, tile);
    for (int y = 0; y < tile; ++y) {
        for (int x = 0; x < tile; ++x) {
            int d = tile;
            if (row == 0) d = std::min(d, y);
            if (row == 2) d = std::min(d, tile - 1 - y);
            if (column == 0) d = std::min(d, x);
            if (column == 2) d = std::min(d, tile - 1 - x);
            canvas.Set(x, y, d < static_cast<int>(layers.size()) ? layers[static_cast<size_t>(d)] : s.face);
        }
    }
    return canvas;
}

// One piece of a button bar: the centre (0), the left cap (1) or the right cap (2).
CColourCanvas BarPiece(int piece, int width, int height, const SStyle& s) {
    CColourCanvas canvas(width, height);
    canvas.Fill(0, 0, width, height, s.face);
    canvas.Fill(0, 0, width, 1, s.edge);
    canvas.Fill(0, height - 1, width, 1, s.edge);
    canvas.Fill(0, 1, width, 1, s.light);
    canvas.Fill(0, height - 2, width, 1, s.dark);
    if (piece == 1) {
        canvas.Fill(0, 0, 1, height, s.edge);
        canvas.Fill(1, 1, 1, height - 2, s.light);
        canvas.Clear(0, 0);
        canvas.Clear(0, height - 1);
    } else if (piece == 2) {
        canvas.Fill(width - 1, 0, 1, height, s.edge);
        canvas.Fill(width - 2, 1, 1, height - 2, s.dark);
        canvas.Clear(width - 1, 0);
        canvas.Clear(width - 1, height - 1);
    }
    return canvas;
}

// A shield: three bands under a black edge, the lower third narrowing to a point.
void DrawShield(CColourCanvas& canvas, int x0, int w, int h, const SRgb bands[3]) {
    const int straight = h * 2 / 3;
    for (int y = 0; y < h; ++y) {
        int inset = 0;
        if (y >= straight) inset = (y - straight + 1) * (w / 2) / (h - straight + 1);
        const int left = x0 + inset;
        const int right = x0 + w - 1 - inset;
        if (left > right) continue;
        const SRgb band = bands[std::min(2, y * 3 / h)];
        for (int x = left; x <= right; ++x) {
            const bool edge = x == left || x == right || y == 0 || y == h - 1 ||
                              (y >= straight && (x == left + 1 || x == right - 1));
            canvas.Set(x, y, edge ? kBlack : band);
        }
    }
}

// A flag of three vertical bands in 25 frames: a fold of shade runs across it from frame to
// frame, so the map counter waves.
CColourCanvas FlagStrip(const SRgb bands[3]) {
    constexpr int kW = 21, kH = 14, kFrames = 25;
    CColourCanvas canvas(kW * kFrames, kH);
    for (int frame = 0; frame < kFrames; ++frame)
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const SRgb band = bands[std::min(2, x * 3 / kW)];
                const int fold = (x + y / 2 + kW - frame * kW / kFrames) % kW;
                const bool edge = y == 0 || y == kH - 1 || x == 0 || x == kW - 1;
                canvas.Set(frame * kW + x, y, edge ? kBlack : fold < 3 ? Mix(band, kBlack, 25) : band);
            }
    return canvas;
}

// A plain picture of a unit model: a framed ground in a colour of its own per type, the type's
// shape (when it has one) as large as fits above the bottom row, and a bar per model step.
CColourCanvas ModelPicture(int type, int model, int w, int h, const CShape* shape) {
    CColourCanvas canvas(w, h);
    const SRgb ground{static_cast<uint8_t>(90 + (type * 37) % 120), static_cast<uint8_t>(90 + (type * 53) % 120),
                      static_cast<uint8_t>(90 + (type * 71) % 120)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            canvas.Set(x, y, edge ? kBlack : Mix(ground, kWhite, y * 30 / h));
        }
    if (shape && !shape->empty()) {
        size_t wide = 0;
        for (const std::string& row : *shape) wide = std::max(wide, row.size());
        const int sw = static_cast<int>(wide);
        const int sh = static_cast<int>(shape->size());
        const int room = h - 12;  // above the model bars
        const int scale = std::max(1, std::min((w - 6) / sw, (room - 2) / sh));
        const int left = (w - sw * scale) / 2;
        const int top = 2 + (room - sh * scale) / 2;
        const SRgb ink{30, 28, 24};
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < static_cast<int>((*shape)[static_cast<size_t>(y)].size()); ++x)
                if ((*shape)[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
                    canvas.Fill(left + x * scale, top + y * scale, scale, scale, ink);
    }
    for (int bar = 0; bar <= model; ++bar) canvas.Fill(4 + bar * 6, h - 8, 4, 4, kBlack);
    return canvas;
}

// The rows of a base glyph from tools/gfx/glyphs.txt, 5-bit values from the top.
using CGlyphRows = std::vector<int>;

// The first letters of a name's words, at most three ("Neville Chamberlain" gives "NC"); words
// that start in lower case ("von", "de") are left out.
std::string Initials(const std::string& name) {
    std::string initials;
    bool start = true;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (start && std::isupper(u) && initials.size() < 3) initials += c;
        start = c == ' ' || c == '-' || c == '.';
    }
    return initials.empty() ? "?" : initials;
}

// A portrait: the country's first colour as the ground, a dark silhouette of head and shoulders,
// and a band of its second colour at the foot with the initials drawn in black or white,
// whichever stands out from the band.
CColourCanvas Portrait(const std::string& initials, const std::array<SRgb, 3>& bands,
                       const std::map<int, CGlyphRows>& glyphs, int w, int h) {
    CColourCanvas canvas(w, h);
    auto light = [](SRgb c) { return c.red * 299 + c.green * 587 + c.blue * 114 > 128000; };
    const SRgb ground = bands[0];
    const SRgb figure = light(ground) ? SRgb{40, 36, 32} : SRgb{200, 196, 188};
    // The band holds initials of double-size glyphs (14 pixels high) with a pixel to spare.
    const int bandTop = h - std::max(h / 4, 16);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            // Head: a circle; shoulders: the top of an ellipse standing on the band.
            const int hx = x - w / 2, hy = y - h * 3 / 10;
            const int r = w / 6;
            const bool head = hx * hx + hy * hy <= r * r;
            const int sx = x - w / 2, sy = y - bandTop;
            const int a = w * 2 / 5, b = h / 4;
            const bool shoulders = y < bandTop && sx * sx * b * b + sy * sy * a * a <= a * a * b * b;
            SRgb c = y >= bandTop ? bands[1] : (head || shoulders ? figure : ground);
            if (edge) c = bands[2];
            canvas.Set(x, y, c);
        }
    const SRgb ink = light(bands[1]) ? kBlack : kWhite;
    const int scale = 2;
    const int letterWidth = 6 * scale;
    int x = (w - letterWidth * static_cast<int>(initials.size()) + scale) / 2;
    const int top = bandTop + (h - bandTop - 7 * scale) / 2;
    for (char c : initials) {
        const auto glyph = glyphs.find(static_cast<unsigned char>(c));
        if (glyph != glyphs.end())
            for (size_t row = 0; row < glyph->second.size() && row < 7; ++row)
                for (int bit = 0; bit < 5; ++bit)
                    if (glyph->second[row] & (16 >> bit))
                        canvas.Fill(x + bit * scale, top + static_cast<int>(row) * scale, scale, scale, ink);
        x += letterWidth;
    }
    return canvas;
}

// A poster in the country's colours: rays from a sun low over a skyline of works and chimneys
// with smoke, a flag on a pole and a frame. Colours come in a few steps so the picture keeps to
// an 8-bit table of its own.
CColourCanvas Poster(const std::array<SRgb, 3>& bands, int w, int h) {
    CColourCanvas canvas(w, h);
    const SRgb ground = bands[0];
    // The rays and the sun take the colour that stands out most from the ground.
    auto distance = [&ground](SRgb c) {
        const int r = c.red - ground.red, g = c.green - ground.green, b = c.blue - ground.blue;
        return r * r + g * g + b * b;
    };
    const SRgb accent = distance(bands[2]) > distance(bands[1]) ? bands[2] : bands[1];
    const SRgb ray = Mix(ground, accent, 30);
    const SRgb sun = Mix(accent, SRgb{250, 230, 170}, 30);
    const SRgb dark = Mix(bands[0], kBlack, 78);
    const double cx = w / 2.0, cy = h * 0.64;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sixteen steps of darkening toward the top.
            const int shade = (h - y) * 16 / h;
            const double angle = std::atan2(y - cy, x - cx);
            const bool onRay = static_cast<int>(std::floor((angle + 3.14159265358979) * 24.0 / 3.14159265358979)) % 2 == 0;
            canvas.Set(x, y, Mix(onRay ? ray : ground, kBlack, shade * 2));
            const double d = std::hypot(x - cx, y - cy);
            if (d < w / 5.0) canvas.Set(x, y, d < w / 5.0 - 3 ? sun : Mix(sun, kBlack, 25));
        }
    // The skyline: blocks of works with saw-tooth roofs and chimneys, from the left to the right.
    const int base = h * 7 / 10;
    uint32_t seed = 977u;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
    };
    for (int x = 0; x < w;) {
        const int width = w / 10 + next(w / 8);
        const int top = base - h / 14 - next(h / 8);
        canvas.Fill(x, top, width, h - top, dark);
        for (int tooth = x; tooth < x + width; tooth += 8)
            for (int i = 0; i < 8; ++i) canvas.Fill(tooth + i, top - (8 - i) / 2, 1, (8 - i) / 2, dark);
        if (next(3) != 0) {
            const int cx0 = x + 4 + next(std::max(1, width - 10));
            const int ctop = top - h / 6 - next(h / 10);
            canvas.Fill(cx0, ctop, 5, top - ctop, dark);
            // Smoke: a trail of grey puffs drifting to the right.
            for (int puff = 0; puff < 4; ++puff) {
                const int px = cx0 + 2 + puff * 6, py = ctop - 4 - puff * 5, r = 3 + puff;
                for (int j = -r; j <= r; ++j)
                    for (int i = -r; i <= r; ++i)
                        if (i * i + j * j <= r * r) canvas.Set(px + i, py + j, Mix(SRgb{170, 166, 158}, kBlack, puff * 8));
            }
        }
        x += width + 2 + next(6);
    }
    // The ground under the works.
    canvas.Fill(0, h - h / 8, w, h / 8, Mix(dark, kBlack, 40));
    // A flag of the three colours on a pole at the left, with a dark edge.
    const int pole = w / 8, poleTop = h / 10;
    canvas.Fill(pole, poleTop, 3, h - h / 8 - poleTop, SRgb{60, 56, 50});
    const int fw = w / 4, stripe = h / 24;
    canvas.Fill(pole + 3, poleTop, fw + 2, 3 * stripe + 2, SRgb{20, 18, 16});
    for (int band = 0; band < 3; ++band)
        canvas.Fill(pole + 4, poleTop + 1 + band * stripe, fw, stripe, bands[static_cast<size_t>(band)]);
    // The frame: an outer dark line and an inner line of the second colour.
    for (int i = 0; i < 4; ++i) {
        const SRgb c = i == 0 || i == 3 ? SRgb{20, 18, 16} : bands[1];
        canvas.Fill(i, i, w - 2 * i, 1, c);
        canvas.Fill(i, h - 1 - i, w - 2 * i, 1, c);
        canvas.Fill(i, i, 1, h - 2 * i, c);
        canvas.Fill(w - 1 - i, i, 1, h - 2 * i, c);
    }
    return canvas;
}

// A strip of frames, frame n showing the number n in the ink on a dark plate with rounded
// corners; the digits are the glyph table's, each column drawn twice for a bold stroke.
CColourCanvas DigitStrip(int frames, int w, int h, SRgb ink, SRgb plate, const std::map<int, CGlyphRows>& glyphs) {
    CColourCanvas canvas(frames * w, h);
    constexpr int kAdvance = 7;  // a bold glyph is 6 pixels wide, then a gap
    for (int n = 0; n < frames; ++n) {
        const int left = n * w;
        canvas.Fill(left + 1, 0, w - 2, h, plate);
        canvas.Fill(left, 1, w, h - 2, plate);
        const std::string text = std::to_string(n);
        int x = left + (w - kAdvance * static_cast<int>(text.size()) + 1) / 2;
        const int top = (h - 7) / 2;
        for (char c : text) {
            const auto glyph = glyphs.find(static_cast<unsigned char>(c));
            if (glyph != glyphs.end())
                for (size_t row = 0; row < glyph->second.size() && row < 7; ++row)
                    for (int bit = 0; bit < 5; ++bit)
                        if (glyph->second[row] & (16 >> bit)) canvas.Fill(x + bit, top + static_cast<int>(row), 2, 1, ink);
            x += kAdvance;
        }
    }
    return canvas;
}

class CGenerator {
public:
    CGenerator(const fs::path& description, const fs::path& data)
        : m_data(data), m_glyphFile(description.parent_path() / "glyphs.txt"), m_encoder(data) {
        std::ifstream in(description);
        if (!in) throw std::runtime_error("cannot read " + description.string());
        std::string currentShape;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> words = SplitWords(line);
            if (words.empty()) continue;
            if (words[0] == "shape" && words.size() == 2) {
                currentShape = words[1];
                m_shapes[currentShape];
            } else if (!currentShape.empty() && words.size() == 1 &&
                       words[0].find_first_not_of("#.") == std::string::npos) {
                m_shapes[currentShape].push_back(words[0]);
            } else {
                currentShape.clear();
                m_lines.emplace_back(std::move(words));
            }
        }
    }

    void Run() {
        for (CWords words : m_lines) {
            const std::string kind = words.Text();
            if (kind == "palette") {
                const std::string name = words.Text();
                const CColourTable table = MakePalette(words);
                m_encoder.AddPalette(name, table);
                WriteFile(m_data / "gfx" / "palette" / name, EncodeBmp8(1, 1, {0}, table));
            } else if (kind == "style") {
                const std::string name = words.Text();
                SStyle style;
                style.face = words.Colour();
                style.light = words.Colour();
                style.dark = words.Colour();
                style.edge = words.Colour();
                style.ink = words.Colour();
                m_styles[name] = style;
            } else if (kind == "frameset") {
                FrameSet(words);
            } else if (kind == "bar") {
                Bar(words);
            } else if (kind == "generic") {
                Generic(words);
            } else if (kind == "button" || kind == "marginbutton") {
                const std::string file = words.Text();
                const int depth = words.Number();
                const std::string palette = words.Text();
                // A margin button keeps clear columns left of its face in every frame: where a
                // screen sets the button's left edge beside a text, the face stands off it.
                const int margin = kind == "marginbutton" ? words.Number() : 0;
                const int w = words.Number();
                const int h = words.Number();
                const CStateStyles looks = Looks(words.Text());
                const CShape* shape = Shape(words.Text());
                CColourCanvas canvas = ButtonStrip(w, h, looks, shape, margin);
                // Areas of another style in every frame (left, top, width, height, style), as on
                // a panel: a plate whose texts differ in colour gets a face under each.
                while (!words.Done()) {
                    const int x = words.Number();
                    const int y = words.Number();
                    const int aw = words.Number();
                    const int ah = words.Number();
                    const SStyle& area = Style(words.Text());
                    for (int state = 0; state < 4; ++state) DrawBevel(canvas, state * (margin + w) + margin + x, y, aw, ah, area);
                }
                Write(file, canvas, depth, palette);
            } else if (kind == "empty") {
                const std::string file = words.Text();
                const int w = words.Number();
                const int h = words.Number();
                const int frames = words.Number();
                Write(file, CColourCanvas(w * frames, h), 8, "-");
            } else if (kind == "panel") {
                const std::string file = words.Text();
                const std::string palette = words.Text();
                const int w = words.Number();
                const int h = words.Number();
                const SStyle& style = Style(words.Text());
                const CShape* shape = Shape(words.Text());
                CColourCanvas canvas(w, h);
                DrawBevel(canvas, 0, 0, w, h, style);
                if (shape) DrawShape(canvas, 0, 0, w, h, *shape, style.ink, 0);
                // Areas of another style on the panel (left, top, width, height, style): a
                // window whose texts differ in colour from part to part gets a face under each
                // part that its texts stand out from.
                while (!words.Done()) {
                    const int x = words.Number();
                    const int y = words.Number();
                    const int aw = words.Number();
                    const int ah = words.Number();
                    DrawBevel(canvas, x, y, aw, ah, Style(words.Text()));
                }
                Write(file, canvas, 8, palette);
            } else if (kind == "strip") {
                // Square frames of a size, or frames W x H written "34x22".
                const std::string file = words.Text();
                const std::string frame = words.Text();
                const size_t by = frame.find('x');
                const int size = std::stoi(frame.substr(0, by));
                const int high = by == std::string::npos ? size : std::stoi(frame.substr(by + 1));
                const SStyle& style = Style(words.Text());
                std::vector<const CShape*> shapes;
                while (!words.Done()) shapes.push_back(Shape(words.Text()));
                CColourCanvas canvas(size * static_cast<int>(shapes.size()), high);
                for (size_t i = 0; i < shapes.size(); ++i) {
                    DrawBevel(canvas, static_cast<int>(i) * size, 0, size, high, style);
                    if (shapes[i])
                        DrawShape(canvas, static_cast<int>(i) * size, 0, size, high, *shapes[i], style.ink,
                                  0);
                }
                Write(file, canvas, 8, "-");
            } else if (kind == "rowstrip") {
                // Frames wider than high, each a bevel of its own style (the states of a row).
                const std::string file = words.Text();
                const int w = words.Number();
                const int h = words.Number();
                std::vector<const SStyle*> styles;
                while (!words.Done()) styles.push_back(&Style(words.Text()));
                CColourCanvas canvas(w * static_cast<int>(styles.size()), h);
                for (size_t i = 0; i < styles.size(); ++i) DrawBevel(canvas, static_cast<int>(i) * w, 0, w, h, *styles[i]);
                Write(file, canvas, 8, "-");
            } else if (kind == "ring") {
                // A border of a thickness in one colour, transparent inside.
                const std::string file = words.Text();
                const int w = words.Number();
                const int h = words.Number();
                const int t = words.Number();
                const SRgb colour = words.Colour();
                CColourCanvas canvas(w, h);
                canvas.Fill(0, 0, w, t, colour);
                canvas.Fill(0, h - t, w, t, colour);
                canvas.Fill(0, 0, t, h, colour);
                canvas.Fill(w - t, 0, t, h, colour);
                Write(file, canvas, 8, "-");
            } else if (kind == "dots") {
                const std::string file = words.Text();
                const int size = words.Number();
                std::vector<SRgb> colours;
                while (!words.Done()) colours.push_back(words.Colour());
                CColourCanvas canvas(size * static_cast<int>(colours.size()), size);
                const CShape& dot = *Shape("dot");
                for (size_t i = 0; i < colours.size(); ++i)
                    DrawShape(canvas, static_cast<int>(i) * size, 0, size, size, dot, colours[i], 0);
                Write(file, canvas, 8, "-");
            } else if (kind == "shield") {
                const std::string tag = words.Text();
                SRgb bands[3] = {words.Colour(), words.Colour(), words.Colour()};
                constexpr int kW = 24, kH = 28;
                CColourCanvas canvas(4 * kW, kH);
                for (int state = 0; state < 4; ++state) {
                    SRgb look[3];
                    for (int b = 0; b < 3; ++b)
                        look[b] = state == 1   ? Mix(bands[b], kWhite, 30)
                                  : state == 2 ? Mix(bands[b], kBlack, 30)
                                  : state == 3 ? Grey(bands[b])
                                               : bands[b];
                    DrawShield(canvas, state * kW, kW, kH, look);
                }
                Write("gfx/map/shields/shield_" + tag + ".bmp", canvas, 8, "shield palette.bmp");
            } else if (kind == "flag") {
                const std::string tag = words.Text();
                SRgb bands[3] = {words.Colour(), words.Colour(), words.Colour()};
                Write("gfx/map/flags/flag_" + tag + ".bmp", FlagStrip(bands), 8, "flag palette.bmp");
                m_flags[tag] = {bands[0], bands[1], bands[2]};
            } else if (kind == "models") {
                const int types = words.Number();
                const int models = words.Number();
                const std::vector<const CShape*> shapes = TypeShapes(words, types);
                for (int type = 0; type < types; ++type)
                    for (int model = 0; model < models; ++model)
                        Write("gfx/interface/models/MODEL_" + std::to_string(type) + "_" + std::to_string(model) +
                                  ".bmp",
                              ModelPicture(type, model, 52, 40, shapes[static_cast<size_t>(type)]), 8, "-");
            } else if (kind == "illustrations") {
                const std::string family = words.Text();
                const int types = words.Number();
                const std::vector<const CShape*> shapes = TypeShapes(words, types);
                for (int type = 0; type < types; ++type)
                    Write("gfx/interface/models/ill_" + family + "_" + std::to_string(type) + "_0.bmp",
                          ModelPicture(type, family == "div" ? 0 : 1, 64, 40, shapes[static_cast<size_t>(type)]), 8,
                          "-");
            } else if (kind == "portraits") {
                Portraits(words);
            } else if (kind == "silhouette") {
                // "silhouette FILE PALETTE W H": the portrait of nobody in particular, in greys
                // and without initials (the picture of a leader or minister that has none).
                const std::string file = words.Text();
                const std::string palette = words.Text();
                const int w = words.Number();
                const int h = words.Number();
                const std::array<SRgb, 3> greys = {SRgb{150, 146, 138}, SRgb{96, 92, 86}, SRgb{40, 38, 34}};
                CColourCanvas canvas = Portrait("", greys, {}, w, h);
                // A neck joins the head to the shoulders, so that the figure is one shape.
                const int headFoot = h * 3 / 10 + w / 6;
                canvas.Fill(w / 2 - 4, headFoot - 2, 8, 10, SRgb{40, 36, 32});
                Write(file, canvas, 8, palette);
            } else if (kind == "propaganda") {
                // "propaganda FILE W H TAG": the poster in the colours of the tag's flag line.
                const std::string file = words.Text();
                const int w = words.Number();
                const int h = words.Number();
                const auto flag = m_flags.find(words.Text());
                if (flag == m_flags.end()) throw std::runtime_error("propaganda before its flag: " + words.Line());
                Write(file, Poster(flag->second, w, h), 8, "-");
            } else if (kind == "digits") {
                // "digits FILE FRAMES W H INK PLATE": frames 0 to FRAMES - 1, each its number.
                const std::string file = words.Text();
                const int frames = words.Number();
                const int w = words.Number();
                const int h = words.Number();
                const SRgb ink = words.Colour();
                const SRgb plate = words.Colour();
                Write(file, DigitStrip(frames, w, h, ink, plate, ReadGlyphs()), 8, "-");
            } else {
                throw std::runtime_error("unknown line: " + words.Line());
            }
        }
    }

private:
    const SStyle& Style(const std::string& name) const {
        auto it = m_styles.find(name);
        if (it == m_styles.end()) throw std::runtime_error("unknown style " + name);
        return it->second;
    }
    // "name" gives the style's four looks; "up+hover+pressed+disabled" four styles as they are.
    CStateStyles Looks(const std::string& name) const {
        if (name.find('+') == std::string::npos) return StateStyles(Style(name));
        CStateStyles looks;
        size_t start = 0;
        for (size_t state = 0; state < 4; ++state) {
            const size_t end = name.find('+', start);
            if ((end == std::string::npos) != (state == 3)) throw std::runtime_error("four styles wanted: " + name);
            looks[state] = Style(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
            start = end + 1;
        }
        return looks;
    }
    // The shapes named after a line's counts, one per type; none named leaves every type plain.
    std::vector<const CShape*> TypeShapes(CWords& words, int types) const {
        std::vector<const CShape*> shapes(static_cast<size_t>(std::max(0, types)), nullptr);
        if (words.Done()) return shapes;
        for (const CShape*& shape : shapes) shape = Shape(words.Text());
        return shapes;
    }
    const CShape* Shape(const std::string& name) const {
        if (name == "-") return nullptr;
        auto it = m_shapes.find(name);
        if (it == m_shapes.end()) throw std::runtime_error("unknown shape " + name);
        return &it->second;
    }
    void Write(const std::string& file, const CColourCanvas& canvas, int depth, const std::string& palette) {
        WriteFile(m_data / file, m_encoder.Encode(canvas, depth, palette));
    }

    void FrameSet(CWords& words) {
        const SStyle& style = Style(words.Text());
        const std::string palette = words.Text();
        const int tile = words.Number();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                Write(words.Text(), FrameTile(tile, row, column, style), 8, palette);
    }

    void Bar(CWords& words) {
        const std::string name = words.Text();
        const int height = words.Number();
        const int cap = words.Number();
        const int centre = words.Number();
        const std::string palette = words.Text();
        const SStyle& style = Style(words.Text());
        static const char* const kStates[] = {"plain", "over", "down", "dis"};
        static const char* const kPieces[] = {"c", "l", "r"};
        for (int state = 0; state < 4; ++state) {
            const SStyle s = StateStyle(style, state);
            for (int piece = 0; piece < 3; ++piece)
                Write("gfx/interface/" + name + "_" + kStates[state] + "_" + kPieces[piece] + ".bmp",
                      BarPiece(piece, piece == 0 ? centre : cap, height, s), 8, palette);
        }
    }

    void Generic(CWords& words) {
        const int height = words.Number();
        const CStateStyles looks = Looks(words.Text());
        while (!words.Done()) {
            const int width = words.Number();
            Write("gfx/interface/genericbutton" + std::to_string(width) + ".bmp",
                  ButtonStrip(width, height, looks, nullptr), 24, "-");
        }
    }

    // "portraits FOLDER NAME PICTURE COUNTRY PALETTE W H": a portrait for every row of the
    // tables in the data folder's FOLDER (cells counted from 0; COUNTRY "-" takes the tag from
    // the first cell of the table's first line), under gfx/interface/pics/<picture cell>.bmp.
    void Portraits(CWords& words) {
        const fs::path folder = m_data / words.Text();
        const int nameCell = words.Number();
        const int pictureCell = words.Number();
        const std::string countryWord = words.Text();
        const std::string palette = words.Text();
        const int w = words.Number();
        const int h = words.Number();
        const std::map<int, CGlyphRows> glyphs = ReadGlyphs();
        std::vector<fs::path> tables;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".csv") tables.push_back(entry.path());
        std::sort(tables.begin(), tables.end());
        for (const fs::path& table : tables) {
            std::ifstream in(table);
            std::string tag;
            bool header = true;
            for (std::string line; std::getline(in, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                std::vector<std::string> cells;
                std::stringstream row(line);
                for (std::string cell; std::getline(row, cell, ';');) cells.push_back(cell);
                if (header) {
                    header = false;
                    if (!cells.empty()) tag = cells[0];
                    continue;
                }
                const size_t need = static_cast<size_t>(std::max(nameCell, pictureCell)) + 1;
                if (cells.size() < need || cells[static_cast<size_t>(pictureCell)].empty()) continue;
                if (countryWord != "-") {
                    const size_t at = static_cast<size_t>(std::stoi(countryWord));
                    if (at < cells.size()) tag = cells[at];
                }
                std::string upper;
                for (char c : tag) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                const auto flag = m_flags.find(upper);
                const std::array<SRgb, 3> bands =
                    flag != m_flags.end() ? flag->second : std::array<SRgb, 3>{SRgb{120, 112, 96}, SRgb{200, 190, 160}, SRgb{60, 56, 48}};
                Write("gfx/interface/pics/" + cells[static_cast<size_t>(pictureCell)] + ".bmp",
                      Portrait(Initials(cells[static_cast<size_t>(nameCell)]), bands, glyphs, w, h), 8, palette);
            }
        }
    }

    std::map<int, CGlyphRows> ReadGlyphs() const {
        std::map<int, CGlyphRows> glyphs;
        std::ifstream in(m_glyphFile);
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == ';') continue;
            std::istringstream words(line);
            std::string code;
            words >> code;
            CGlyphRows rows;
            for (std::string value; words >> value && value[0] != ';';) rows.push_back(std::stoi(value, nullptr, 16));
            glyphs[std::stoi(code, nullptr, 16)] = rows;
        }
        return glyphs;
    }

    fs::path m_data;
    fs::path m_glyphFile;
    std::map<std::string, std::array<SRgb, 3>> m_flags;
    CEncoder m_encoder;
    std::vector<CWords> m_lines;
    std::map<std::string, CShape> m_shapes;
    std::map<std::string, SStyle> m_styles;
};

}  // namespace

int main(int argc, char** argv) {
    const fs::path description = argc > 1 ? argv[1] : "tools/gfx/widgets.txt";
    const fs::path data = argc > 2 ? argv[2] : "data";
    try {
        CGenerator(description, data).Run();
    } catch (const std::exception& error) {
        std::cerr << "make_widget_gfx: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
