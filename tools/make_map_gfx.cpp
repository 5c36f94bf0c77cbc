// make_map_gfx: writes the pictures of the map and of the button area from the description
// tools/gfx/map.txt: the unit sprites' pictures, the unit counter's pictures, the arrow picture
// and the arrow palettes, the battle progress bar, the weather over the provinces, and the
// backgrounds and icons of the interface buttons.
//
//     make_map_gfx [description] [data folder]   (defaults: tools/gfx/map.txt and data)
//
// 8-bit pictures take the nearest colours of a palette that make_gfx wrote (the counter's
// pictures of the counter palette that make_widget_gfx wrote), so those tools run first. The output depends on the description and those palettes only: running it again gives
// the same bytes.
#include "PictureTools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------------------------
// Pictures

// The looks of a button; disabled greys the outer edge too.
SBevel ButtonLook(const SBevel& b, int state) {
    SBevel look = StateBevel(b, state);
    if (state == 3) look.edge = Grey(b.edge);
    return look;
}

// Draws the shape scaled by a whole factor and centred in the box: "." is nothing, "," the
// shadow, any other character the colour given to it.
void DrawShape(CColourCanvas& canvas, int x0, int y0, int w, int h, const CShape& shape,
               const std::map<char, SRgb>& colours, int scale) {
    const int sw = static_cast<int>(shape.empty() ? 0 : shape[0].size());
    const int sh = static_cast<int>(shape.size());
    const int left = x0 + (w - sw * scale) / 2;
    const int top = y0 + (h - sh * scale) / 2;
    for (int y = 0; y < sh; ++y) {
        const std::string& row = shape[static_cast<size_t>(y)];
        for (int x = 0; x < static_cast<int>(row.size()); ++x) {
            const char c = row[static_cast<size_t>(x)];
            if (c == '.') continue;
            for (int j = 0; j < scale; ++j)
                for (int i = 0; i < scale; ++i) {
                    const int px = left + x * scale + i;
                    const int py = top + y * scale + j;
                    if (c == ',') {
                        canvas.Set(px, py, SPixel::Shadow());
                        continue;
                    }
                    const auto it = colours.find(c);
                    if (it == colours.end())
                        throw std::runtime_error(std::string("no colour for '") + c + "'");
                    canvas.Set(px, py, it->second);
                }
        }
    }
}

// The arrow of the arrow picture: a shaft and a head pointing along the angle (radians,
// clockwise from north), inside a frame of the size; index 0 outside.
std::vector<uint8_t> ArrowFrame(int size, double angle, uint8_t fill, uint8_t edge) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size * size), 0);
    const double c = (size - 1) / 2.0;
    const double r = size / 2.0 - 1.0;
    auto inside = [&](double x, double y) {
        // Into the arrow's own frame: u across, v along (forward positive).
        const double dx = x - c;
        const double dy = y - c;
        const double v = dx * std::sin(angle) - dy * std::cos(angle);
        const double u = dx * std::cos(angle) + dy * std::sin(angle);
        if (v < -r || v > r) return false;
        if (v < 0.1 * r) return std::abs(u) <= 0.22 * r;
        return std::abs(u) <= 0.7 * r * (r - v) / (0.9 * r);
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            if (!inside(x, y)) continue;
            const bool border =
                !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            pixels[static_cast<size_t>(y * size + x)] = border ? edge : fill;
        }
    return pixels;
}

// ---------------------------------------------------------------------------------------------
// Palettes and encoding

// 8-bit over the table, or 24-bit with green for nothing.
std::string Encode(const CColourCanvas& canvas, const CColourTable* table) {
    return table ? EncodeNearest8(canvas, *table) : EncodeColour24(canvas);
}

// ---------------------------------------------------------------------------------------------
// The generator

class CGenerator {
public:
    CGenerator(const fs::path& description, const fs::path& data) : m_data(data) {
        std::ifstream in(description);
        if (!in) throw std::runtime_error("cannot read " + description.string());
        std::string shape;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t comment = line.find(';');
            if (comment != std::string::npos) line.resize(comment);
            if (line.rfind("| ", 0) == 0 || line == "|") {
                if (shape.empty()) throw std::runtime_error("a shape row outside a shape: " + line);
                m_shapes[shape].push_back(line.size() > 2 ? line.substr(2) : std::string());
                continue;
            }
            CWords words(line);
            if (words.Done()) continue;
            if (CWords(line).Text() == "shape") {
                words.Text();
                shape = words.Text();
                m_shapes[shape];
                continue;
            }
            shape.clear();
            m_lines.push_back(line);
        }
    }

    void Run() {
        m_standard = ReadPalette(m_data / "gfx" / "palette" / "palette.act");
        for (const std::string& line : m_lines) {
            CWords words(line);
            const std::string kind = words.Text();
            if (kind == "colour") {
                const std::string letter = words.Text();
                m_colours[letter.at(0)] = words.Colour();
            } else if (kind == "arrowpalette") {
                ArrowPalette(words);
            } else if (kind == "arrows") {
                Arrows(words);
            } else if (kind == "buttons") {
                Buttons(words);
            } else if (kind == "lighted") {
                Lighted(words);
            } else if (kind == "panel") {
                Panel(words);
            } else if (kind == "icon") {
                Icon(words);
            } else if (kind == "unit") {
                Unit(words);
            } else if (kind == "counter") {
                Counter(words);
            } else if (kind == "pointer") {
                Pointer(words);
            } else if (kind == "blast") {
                Blast(words);
            } else if (kind == "weather") {
                Weather(words);
            } else {
                throw std::runtime_error("unknown line: " + line);
            }
        }
    }

private:
    const CShape& Shape(const std::string& name) const {
        const auto it = m_shapes.find(name);
        if (it == m_shapes.end()) throw std::runtime_error("unknown shape " + name);
        return it->second;
    }
    static SBevel Bevel(CWords& words) {
        SBevel bevel;
        bevel.face = words.Colour();
        bevel.light = words.Colour();
        bevel.dark = words.Colour();
        bevel.edge = words.Colour();
        return bevel;
    }
    // "8" maps to palette.act, "24" keeps the colours.
    const CColourTable* Depth(CWords& words) const {
        const int depth = words.Number();
        if (depth == 8) return &m_standard;
        if (depth == 24) return nullptr;
        throw std::runtime_error("depth must be 8 or 24");
    }

    // arrowpalette <kind> <dark edge> <dark centre> <light edge> <light centre>: entry i is the
    // colour at i / 255 of the arrow's width, edges at 0 and 255, the centre at 128.
    void ArrowPalette(CWords& words) {
        const std::string kind = words.Text();
        for (const char* shade : {"dark", "light"}) {
            const SRgb edge = words.Colour();
            const SRgb centre = words.Colour();
            CColourTable table;
            for (int i = 0; i < 256; ++i) {
                const int distance = std::abs(i - 128) * 100 / 128;
                table[static_cast<size_t>(i)] = Mix(centre, edge, std::min(distance, 100));
            }
            WriteFile(m_data / "gfx" / "palette" / (kind + "_" + shade + ".bmp"),
                      EncodeBmp8(1, 1, {0}, table));
        }
    }

    // arrows <file> <frame size> <fill index> <edge index>: eight frames, n to nw clockwise,
    // over the colour table of "arrow.bmp".
    void Arrows(CWords& words) {
        const std::string file = words.Text();
        const int size = words.Number();
        const uint8_t fill = static_cast<uint8_t>(words.Number());
        const uint8_t edge = static_cast<uint8_t>(words.Number());
        const CColourTable table = ReadPalette(m_data / "gfx" / "palette" / "arrow.bmp");
        std::vector<uint8_t> strip(static_cast<size_t>(8 * size * size), 0);
        for (int frame = 0; frame < 8; ++frame) {
            const std::vector<uint8_t> pixels = ArrowFrame(size, frame * 3.14159265358979 / 4.0, fill, edge);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    strip[static_cast<size_t>(y * 8 * size + frame * size + x)] =
                        pixels[static_cast<size_t>(y * size + x)];
        }
        WriteFile(m_data / file, EncodeBmp8(8 * size, size, strip, table));
    }

    // blast <file> <palette> <frames> <frame size>: a fireball that swells over the first third of
    // the frames and then cools and thins out, over the colour table of the palette (a ramp from
    // entry 2, dark, to 255, bright); index 0 outside.
    void Blast(CWords& words) {
        const std::string file = words.Text();
        const std::string palette = words.Text();
        const int frames = words.Number();
        const int size = words.Number();
        if (frames < 1 || size < 4) throw std::runtime_error("a blast needs frames and a size");
        const CColourTable table = ReadPalette(m_data / "gfx" / "palette" / palette);
        const int width = frames * size;
        std::vector<uint8_t> strip(static_cast<size_t>(width * size), 0);
        const double c = (size - 1) / 2.0;
        for (int frame = 0; frame < frames; ++frame) {
            const double t = frames > 1 ? static_cast<double>(frame) / (frames - 1) : 1.0;
            const double grow = std::min(1.0, t * 3.0);
            const double radius = (size / 2.0 - 1.0) * (0.15 + 0.85 * grow);
            const double heat = t < 1.0 / 3.0 ? 1.0 : 1.0 - (t - 1.0 / 3.0) * 1.5;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const double d = std::hypot(x - c, y - c) / radius;
                    // The cloud thins out from its edge as it cools.
                    if (d > 1.0 || d > heat + 0.2) continue;
                    const double glow = std::clamp((1.0 - d * 0.7) * heat, 0.0, 1.0);
                    strip[static_cast<size_t>(y * width + frame * size + x)] =
                        static_cast<uint8_t>(2 + std::lround(glow * 253.0));
                }
        }
        WriteFile(m_data / file, EncodeBmp8(width, size, strip, table));
    }

    // weather <file> <rain|snow|storm|blizzard> <frames> <frame size> <colour>: a patch of falling
    // rain or snow inside a round frame, over palette.act. Each frame places the drops anew, so
    // provinces that show different frames do not look stamped; a storm adds a dark cloud and a
    // bolt, a blizzard drives the snow sideways. Every drop has a shadow pixel, so it reads on
    // light and dark land alike.
    void Weather(CWords& words) {
        const std::string file = words.Text();
        const std::string kind = words.Text();
        const int frames = words.Number();
        const int size = words.Number();
        const SRgb colour = words.Colour();
        const bool snow = kind == "snow" || kind == "blizzard";
        const bool storm = kind == "storm";
        const bool wind = kind == "blizzard" || kind == "storm";
        if (!snow && !storm && kind != "rain") throw std::runtime_error("unknown weather " + kind);
        if (frames < 1 || size < 8) throw std::runtime_error("weather needs frames and a size");
        CColourCanvas canvas(frames * size, size);
        const double c = (size - 1) / 2.0;
        const double radius = size / 2.0 - 1.0;
        auto inside = [&](int x, int y) { return std::hypot(x - c, y - c) <= radius; };
        // One fixed sequence: the same description gives the same bytes.
        uint32_t seed = 12345u + static_cast<uint32_t>(kind.size()) * 7919u;
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
        };
        const int drops = size * size / (snow ? (wind ? 12 : 20) : (storm ? 14 : 18));
        const SRgb cloud = {92, 96, 108};
        const SRgb bolt = {255, 236, 96};
        for (int frame = 0; frame < frames; ++frame) {
            const int left = frame * size;
            auto put = [&](int x, int y, SPixel p) {
                if (inside(x, y)) canvas.Set(left + x, y, p);
            };
            if (storm) {
                // The cloud's lower edge waves a little from frame to frame.
                for (int y = 0; y < size / 3 + 2; ++y)
                    for (int x = 0; x < size; ++x) {
                        const double edge = size / 3.0 + 1.5 * std::sin((x + frame * 2) * 0.7);
                        if (y < edge) put(x, y, Mix(cloud, kBlack, y * 40 / size));
                    }
            }
            for (int i = 0; i < drops; ++i) {
                const int x = next(size);
                const int y = next(size) + (storm ? size / 3 : 0);
                if (snow) {
                    put(x + 1, y + 1, SPixel::Shadow());
                    put(x, y, colour);
                    // Every third flake is a small cross; the blizzard's are drawn out by the wind.
                    if (i % 3 == 0) {
                        put(x - 1, y, colour);
                        put(x + 1, y, colour);
                        if (!wind) {
                            put(x, y - 1, colour);
                            put(x, y + 1, colour);
                        }
                    }
                    if (wind) put(x - 2, y, Mix(colour, kBlack, 25));
                } else {
                    // A streak of three pixels leaning with the wind.
                    const int lean = wind ? 2 : 1;
                    for (int k = 0; k < 3; ++k) {
                        put(x - k * lean / 2 + 1, y + k, SPixel::Shadow());
                        put(x - k * lean / 2, y + k, colour);
                    }
                }
            }
            if (storm && frame % 3 == 0) {
                // A bolt from the cloud, zigzagging down.
                int x = size / 3 + next(size / 3);
                for (int y = size / 3; y < size - size / 5; ++y) {
                    put(x + 1, y, SPixel::Shadow());
                    put(x, y, bolt);
                    if (y % 3 == 0) x += next(3) - 1;
                }
            }
        }
        WriteFile(m_data / file, Encode(canvas, &m_standard));
    }

    // buttons <file> <depth> <frame width> <height> <bevel>: four frames, up, hover, pressed,
    // disabled.
    void Buttons(CWords& words) {
        const std::string file = words.Text();
        const CColourTable* table = Depth(words);
        const int w = words.Number();
        const int h = words.Number();
        const SBevel bevel = Bevel(words);
        // Three more bevels, when given, are the hover, pressed and disabled looks as they
        // are: a picture that takes captions needs faces its captions' colours stand out from.
        SBevel looks[4] = {bevel, ButtonLook(bevel, 1), ButtonLook(bevel, 2), ButtonLook(bevel, 3)};
        if (!words.Done())
            for (int state = 1; state < 4; ++state) looks[state] = Bevel(words);
        CColourCanvas canvas(4 * w, h);
        for (int state = 0; state < 4; ++state) DrawBevel(canvas, state * w, 0, w, h, looks[state]);
        WriteFile(m_data / file, Encode(canvas, table));
    }

    // panel <file> <width> <height> <bevel> <shape or -> <scale>: one bevelled frame, with a
    // shape on it.
    void Panel(CWords& words) {
        const std::string file = words.Text();
        const int w = words.Number();
        const int h = words.Number();
        const SBevel bevel = Bevel(words);
        const std::string shape = words.Text();
        const int scale = words.Number();
        CColourCanvas canvas(w, h);
        DrawBevel(canvas, 0, 0, w, h, bevel);
        if (shape != "-") DrawShape(canvas, 0, 0, w, h, Shape(shape), m_colours, scale);
        WriteFile(m_data / file, Encode(canvas, &m_standard));
    }

    // lighted <file> <frame width> <height> <bevel> <shape> <scale>: four frames, up, hover,
    // pressed, disabled, each a bevelled frame with the shape on it. The game shows frame 0
    // and lights it by brightness.
    void Lighted(CWords& words) {
        const std::string file = words.Text();
        const int w = words.Number();
        const int h = words.Number();
        const SBevel bevel = Bevel(words);
        const CShape& shape = Shape(words.Text());
        const int scale = words.Number();
        CColourCanvas canvas(4 * w, h);
        for (int state = 0; state < 4; ++state) {
            DrawBevel(canvas, state * w, 0, w, h, ButtonLook(bevel, state));
            DrawShape(canvas, state * w, 0, w, h, shape, m_colours, scale);
        }
        WriteFile(m_data / file, Encode(canvas, &m_standard));
    }

    // icon <file> <size> <shape> <scale>: the shape on nothing.
    void Icon(CWords& words) {
        const std::string file = words.Text();
        const int size = words.Number();
        const std::string shape = words.Text();
        const int scale = words.Number();
        CColourCanvas canvas(size, size);
        DrawShape(canvas, 0, 0, size, size, Shape(shape), m_colours, scale);
        WriteFile(m_data / file, Encode(canvas, &m_standard));
    }

    // unit <file> <frame width> <height> <uniform colour> <shapes...>: one frame per shape, "u"
    // in the uniform colour and "h" a darker shade of it.
    void Unit(CWords& words) {
        const std::string file = words.Text();
        const int w = words.Number();
        const int h = words.Number();
        const SRgb uniform = words.Colour();
        std::map<char, SRgb> colours = m_colours;
        colours['u'] = uniform;
        colours['h'] = Mix(uniform, kBlack, 30);
        WriteFile(m_data / file, Encode(Frames(words, w, h, colours), &m_standard));
    }

    // counter <file> <palette> <frame width> <height> <shapes...>: one frame per shape over the
    // colour table of that picture of gfx/palette. The counters' pictures are drawn through the
    // owner's counter palette, a ramp from dark to the country's colour, so their shapes keep
    // to greys.
    void Counter(CWords& words) {
        const std::string file = words.Text();
        const CColourTable table = ReadPalette(m_data / "gfx" / "palette" / words.Text());
        const int w = words.Number();
        const int h = words.Number();
        WriteFile(m_data / file, EncodeNearest8(Frames(words, w, h, m_colours), table));
    }

    // The remaining words name one shape per frame, side by side.
    CColourCanvas Frames(CWords& words, int w, int h, const std::map<char, SRgb>& colours) const {
        std::vector<std::string> shapes;
        while (!words.Done()) shapes.push_back(words.Text());
        CColourCanvas canvas(w * static_cast<int>(shapes.size()), h);
        for (size_t i = 0; i < shapes.size(); ++i)
            DrawShape(canvas, static_cast<int>(i) * w, 0, w, h, Shape(shapes[i]), colours, 1);
        return canvas;
    }

    // pointer <file> <frame size> <first direction> <fill colour> <edge colour>: eight arrows,
    // frame i pointing (first + i) eighths clockwise from north, over palette.act.
    void Pointer(CWords& words) {
        const std::string file = words.Text();
        const int size = words.Number();
        const int first = words.Number();
        const SRgb fill = words.Colour();
        const SRgb edge = words.Colour();
        CColourCanvas canvas(8 * size, size);
        for (int frame = 0; frame < 8; ++frame) {
            const std::vector<uint8_t> pixels =
                ArrowFrame(size, (first + frame) % 8 * 3.14159265358979 / 4.0, 1, 2);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const uint8_t p = pixels[static_cast<size_t>(y * size + x)];
                    if (p != 0) canvas.Set(frame * size + x, y, p == 1 ? fill : edge);
                }
        }
        WriteFile(m_data / file, Encode(canvas, &m_standard));
    }

    fs::path m_data;
    CColourTable m_standard{};
    std::vector<std::string> m_lines;
    std::map<std::string, CShape> m_shapes;
    std::map<char, SRgb> m_colours;
};

}  // namespace

int main(int argc, char** argv) {
    const fs::path description = argc > 1 ? argv[1] : "tools/gfx/map.txt";
    const fs::path data = argc > 2 ? argv[2] : "data";
    try {
        CGenerator(description, data).Run();
    } catch (const std::exception& error) {
        std::cerr << "make_map_gfx: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
