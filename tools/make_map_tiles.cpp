// make_map_tiles: writes the map's tile overlay from the description tools/gfx/tiles.txt and the
// map data already in the data folder: "map\tiles.bmp" and "map\index.tbl".
//
//     make_map_tiles [description] [data folder]   (defaults: tools/gfx/tiles.txt and data)
//
// The output depends on the description, "map\id.tbl" and "db\province.csv" only: running it
// again gives the same bytes.
#include "BmpFile.h"
#include "world/MapTables.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Draws a one-row strip of square tiles, one per terrain kind, and works out which tile each block
// of the map shows. Run drives the work: the order of the kinds from ReadDescription fixes both
// their palette entries and their columns in the strip, and DrawPattern paints them. Then the
// province at the middle of each block is looked up, and its terrain from ReadTerrains is matched
// with a kind by lower-case name. The picture is written before the map data is read, so if those
// files are missing tiles.bmp is new while index.tbl is untouched. Failures are thrown up to main,
// which turns them into exit code 1.
constexpr int kTile = 32;

// The terrain is the key that joins a kind to the rows of province.csv. The pattern is not checked
// on reading; DrawPattern rejects a name it does not know.
struct STileKind {
    std::string terrain;
    std::string pattern;
    SRgb colour;
};

// The lambda takes unsigned char because tolower is undefined for negative values, which bytes
// above 127 would be where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Binary mode matters for id.tbl, whose bytes must reach the parser without any line-end
// translation.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<STileKind> ReadDescription(const fs::path& path) {
    std::vector<STileKind> kinds;
    std::istringstream text(ReadFile(path));
    std::string line;
    while (std::getline(text, line)) {
        // Cuts a trailing comment. Without a ';' find gives npos, and substr then keeps the whole
        // line.
        line = line.substr(0, line.find(';'));
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword)) continue;
        if (keyword != "tile") throw std::runtime_error("unknown line: " + line);
        STileKind kind;
        int r = 0, g = 0, b = 0;
        if (!(words >> kind.terrain >> kind.pattern >> r >> g >> b)) throw std::runtime_error("bad tile: " + line);
        kind.terrain = Lower(kind.terrain);
        kind.colour = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
        kinds.push_back(kind);
    }
    // Kind k is drawn in palette entry k + 1, so 254 kinds take entries 1 to 254 and entry 0 stays
    // the background.
    if (kinds.empty() || kinds.size() > 254) throw std::runtime_error("1 to 254 tiles expected");
    return kinds;
}

// Draws the pattern's marks in palette entry `ink` into the tile whose left edge is at `left`.
void DrawPattern(std::vector<uint8_t>& pixels, int width, int left, const std::string& pattern, uint8_t ink) {
    // Drops points outside the tile. Without the test a mark at x = 32 of the tile at left = 32
    // would land in column 64, which belongs to the next tile.
    auto put = [&](int x, int y) {
        if (x >= 0 && x < kTile && y >= 0 && y < kTile) pixels[static_cast<size_t>(y * width + left + x)] = ink;
    };
    // Two marks per tile, offset so that neighbouring tiles do not line up into stripes.
    const int anchors[2][2] = {{8, 10}, {22, 24}};
    for (const auto& a : anchors) {
        const int cx = a[0], cy = a[1];
        // A roof shape: k = 0 is the tip and k = 5 the two feet. Around the anchor (8, 10) the tip
        // is (8, 5) and the feet are (3, 10) and (13, 10).
        if (pattern == "peaks") {
            for (int k = 0; k <= 5; ++k) {
                put(cx - k, cy - 5 + k);
                put(cx + k, cy - 5 + k);
            }
        } else if (pattern == "bumps") {
            // A flat arch: the middle five columns are 2 pixels up, k = -3 and 3 are 1 up, and the
            // ends rest on the anchor's row.
            for (int k = -4; k <= 4; ++k) put(cx + k, cy - (k * k <= 4 ? 2 : k * k <= 9 ? 1 : 0));
        } else if (pattern == "trees") {
            // The crown is a plus of five pixels centred two rows above the anchor; the trunk is
            // the two pixels below it.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx * dx + dy * dy <= 1) put(cx + dx, cy + dy - 2);
            put(cx, cy);
            put(cx, cy + 1);
        } else if (pattern == "palms") {
            // One loop draws both parts. The fronds lie three rows above the anchor with their
            // outer two pixels on each side one row higher, and the trunk runs from cy - 3 down to
            // cy + 3.
            for (int k = -3; k <= 3; ++k) {
                put(cx + k, cy - 3 - (k < 0 ? -k : k) / 2);
                put(cx, cy - 3 + (k + 3));
            }
        } else if (pattern == "reeds") {
            // Three stalks of four pixels, the middle one standing a pixel higher.
            for (int k = 0; k < 4; ++k) {
                put(cx - 3, cy - k);
                put(cx, cy - k - 1);
                put(cx + 3, cy - k);
            }
        } else {
            throw std::runtime_error("unknown pattern " + pattern);
        }
    }
}

// The terrain name of each province id, lower case, from "db\province.csv".
std::vector<std::string> ReadTerrains(const fs::path& table) {
    // Indexed by province id. Ids that the table leaves out hold an empty string, which matches no
    // kind, since a terrain read with >> has at least one character.
    std::vector<std::string> terrains;
    std::istringstream text(ReadFile(table));
    std::string line;
    std::getline(text, line);  // header
    while (std::getline(text, line)) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        std::string cell;
        while (std::getline(row, cell, ';')) cells.push_back(cell);
        // Skips short rows and rows whose first cell does not start with a digit, so stoi has a
        // digit to read.
        if (cells.size() < 7 || cells[0].empty() || !std::isdigit(static_cast<unsigned char>(cells[0][0]))) continue;
        const int id = std::stoi(cells[0]);
        if (id < 0 || id >= kMapTableProvinces) continue;
        // Rows may come in any order, so the list grows to the highest id so far. A repeated id
        // keeps its last row.
        if (static_cast<int>(terrains.size()) <= id) terrains.resize(static_cast<size_t>(id) + 1);
        terrains[static_cast<size_t>(id)] = Lower(cells[6]);
    }
    return terrains;
}

// Gives the id of the last run that starts at or before x, which needs the runs of a row in
// ascending x. With runs at x = 0 (id 5) and x = 40 (id 7), x = 16 gives 5 and x = 48 gives 7.
// Without such a run the result is 0.
int ProvinceAt(const CScanLineIds& ids, int x, int y) {
    int id = 0;
    for (int32_t i = ids.GetRowStart(y); i < ids.GetRowEnd(y); ++i) {
        const SScanRun& run = ids.GetRuns()[i];
        if (run.x > x) break;
        id = run.id;
    }
    return id;
}

void Run(const fs::path& description, const fs::path& data) {
    const std::vector<STileKind> kinds = ReadDescription(description);
    // The picture: an empty first tile (an index entry of 0 names no tile), then one per kind.
    const int width = kTile * static_cast<int>(kinds.size() + 1);
    CColourTable colours{};
    std::vector<uint8_t> pixels(static_cast<size_t>(width * kTile), 0);
    std::map<std::string, int32_t> entryOf;
    for (size_t k = 0; k < kinds.size(); ++k) {
        const auto ink = static_cast<uint8_t>(k + 1);
        colours[ink] = kinds[k].colour;
        DrawPattern(pixels, width, kTile * static_cast<int>(k + 1), kinds[k].pattern, ink);
        // When two lines name the same terrain both tiles are drawn, but the index uses the later
        // one.
        entryOf[kinds[k].terrain] = static_cast<int32_t>(k + 1);  // column k + 1 of row 0
    }
    fs::create_directories(data / "map");
    WriteFile(data / "map" / "tiles.bmp", EncodeBmp8(width, kTile, pixels, colours));

    const std::string idBytes = ReadFile(data / "map" / "id.tbl");
    CScanLineIds ids;
    if (ids.Parse(reinterpret_cast<const uint8_t*>(idBytes.data()), idBytes.size()) != 0)
        throw std::runtime_error("map\\id.tbl has bad entries");
    const std::vector<std::string> terrains = ReadTerrains(data / "db" / "province.csv");
    std::string index;
    index.reserve(kTileIndexBytes);
    // Entries are written column by column: block (column, row) is entry column * kMapBlockRows +
    // row. Swapping the loops would change the file's layout.
    for (int column = 0; column < kMapBlockColumns; ++column)
        for (int row = 0; row < kMapBlockRows; ++row) {
            // One pixel, the middle of the block, decides for the whole block: column 2, row 1
            // samples (80, 48).
            const int id = ProvinceAt(ids, column * kTile + kTile / 2, row * kTile + kTile / 2);
            int32_t entry = 0;
            // Id 0, an id past the end of the table and a terrain without a tile all leave entry
            // 0, the empty tile.
            if (id > 0 && id < static_cast<int>(terrains.size())) {
                const auto it = entryOf.find(terrains[static_cast<size_t>(id)]);
                if (it != entryOf.end()) entry = it->second;
            }
            bmpfile::Put32(index, static_cast<uint32_t>(entry));
        }
    WriteFile(data / "map" / "index.tbl", index);
}

}  // namespace

int main(int argc, char** argv) {
    // The arguments go by position, so a data folder can be given only after a description.
    const fs::path description = argc > 1 ? argv[1] : "tools/gfx/tiles.txt";
    const fs::path data = argc > 2 ? argv[2] : "data";
    try {
        Run(description, data);
    } catch (const std::exception& error) {
        std::cerr << "make_map_tiles: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
