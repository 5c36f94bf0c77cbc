/*
 * Turns a raster of province labels, a callback giving the seed of each label and the world tables
 * into the map's binary tables, CSV rows, names, minimap and scenario text files. WriteWorld
 * builds one CWorldWriter and calls Run, whose steps share the province list, the raster and the
 * neighbour lists, so their order matters. Collect measures the labels, then AssignIds replaces
 * them in the caller's raster with final ids, and the later steps read the raster as ids. The
 * neighbour lists built next feed the areas, lake names, ports, checks and border slots. The
 * checks run before the first file is written, though a few later steps can still stop the run.
 */
#include "MapWriter.h"

#include "../BmpFile.h"
#include "LightMap.h"
#include "MinimapNight.h"
#include "NameTables.h"
#include "PlaceNames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <unordered_map>

namespace maptool {

namespace {

namespace fs = std::filesystem;

// The values double as the sort order in AssignIds, which compares kinds as plain numbers:
// renumbering them would move the provinces to other ids.
constexpr int kLand = 0, kSea = 1, kLake = 2, kAntarctic = 3;
// The province count may equal this figure because ids start at 0, so the highest id is 9,999.
// BuildBoundingBoxes writes this many boxes whatever the real count is.
constexpr int kMaxProvinces = 10000;
// Sea provinces and port sea zones draw on one budget, and Check demands a total below this
// figure, not equal to it.
constexpr int kMaxSeaIndices = 3000;
// Slots 0 to 15 are positions in a province's sorted neighbour list; a land neighbour past the
// 16th gets no slot and so no border code.
constexpr int kBorderSlots = 16;
// The weight of a province off its country's home continent in the split of the country's table.
constexpr double kOverseasShare = 0.02;
// A province smaller than this share of its country's median province takes a weight in
// proportion to its size: a city on a rock or a small island is no industrial region.
constexpr double kSmallProvinceShare = 0.25;

// The working record of one province. It is found through its id with P(), since its place in m_p
// follows the seed labels and not the ids.
struct SProv {
    // The number the province has in the raster: seed index + 1 at first, the final id once
    // AssignIds has rewritten the raster.
    int label = 0;
    int id = 0;
    int kind = kLand;
    int owner = 0;
    int x = 0, y = 0;  // seed cell
    bool forced = false;
    // A wantedId of 0 means no wish, which works because id 0 belongs to Antarctica. The other two
    // index m_t.cities and m_t.fixedWater, with -1 for none.
    int wantedId = 0, city = -1, fixed = -1;
    long long pixels = 0;
    // The box starts inside out, so the first cell counted sets all four sides without a special
    // case.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;  // cells
    // Sorted at the end of Adjacency. The order is part of the output: the position of a land
    // neighbour is its border slot, and the first sea neighbour becomes the port sea zone.
    std::vector<SNeighbour> nb;
    // Counts land that shares an edge, not land joined by a link alone. Because such land sorts
    // first, these are exactly the first entries of nb.
    int landNeighbours = 0;
    std::string name, area, region, continent, climate, terrain;
    // A portSeaZone of 0 means none; province 0 is Antarctica and can't be a sea zone.
    int portSeaZone = 0, portSprite = 0, beach = 0, beachFrame = 0;
    // Positions in full map pixels, made from cells by MapX and MapY, unlike the seed and the box
    // above.
    int portX = 0, portY = 0, fleetX = 0, fleetY = 0, beachX = 0, beachY = 0, symbolX = 0, symbolY = 0;
    int cityX = 0, cityY = 0;
    // Industry is a whole number and the others are multiples of a tenth, as Apportion hands them
    // out.
    double ic = 0, manpower = 0, oil = 0, metal = 0, energy = 0, rare = 0;
    int infra = 0;
};

// Little-endian, low 16 bits only: 29,952 is 0x7500 and goes out as the bytes 00 75.
void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so 0x00012345 goes out as 45 23 01 00. Signed values are cast by the caller and
// keep their bit pattern.
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Makes the folder first and writes in binary mode, so that line ends and table bytes go out
// unchanged on Windows too. A file that could not be opened also shows in the last test, because
// writing to such a stream leaves it failed.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// One decimal is enough to write the resources without loss, since Apportion gives them in tenths:
// 5 becomes 5.0.
std::string Fixed1(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// Repeats one text in all ten language columns and closes the row with x, which makes the 12
// fields of the header row that WriteTables puts on top.
std::string TextRow(const std::string& key, const std::string& text) {
    std::string row = key;
    for (int i = 0; i < 10; ++i) row += ";" + text;
    return row + ";x\n";
}

// The listed numbers have keys that can't be derived from the region's name. The others take a
// prefix by their place before or after kLakeRegion and then the name in capitals, with spaces and
// hyphens as underscores: a land region called Outer Isles would give REGION_OUTER_ISLES. The
// index must lie inside kRegions.
std::string RegionKey(int index) {
    switch (index) {
        case 0: return "REG";
        case 51: return "REGION_KRASNOYARSK_";
        case 60: return "REGION_NORTHEAST_US_";
        case 94: return "REG_Lake";
        case 108: return "SEAREGION_NORTH_ATLANTIC";
        default: break;
    }
    std::string key = index < kLakeRegion ? "REGION_" : "SEAREGION_";
    // The cast to unsigned char matters: toupper is undefined for a negative char, which a letter
    // beyond ASCII can be.
    for (const char* p = kRegions[index]; *p; ++p)
        key += (*p == ' ' || *p == '-') ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return key;
}

// Splits the name at spaces, tabs and underscores and joins the pieces with single underscores,
// keeping the case: North Sea 12 becomes AREA_North_Sea_12. Runs of separators collapse, so two
// names that differ just in those share a key.
std::string AreaKey(const std::string& name) {
    std::string key = "AREA_", piece;
    bool first = true;
    // Runs one step past the end and reads a space there, so the last piece is flushed by the same
    // branch as the others.
    for (size_t i = 0; i <= name.size(); ++i) {
        const char c = i < name.size() ? name[i] : ' ';
        if (c == ' ' || c == '\t' || c == '_') {
            if (!piece.empty()) key += (first ? "" : "_") + piece, first = false;
            piece.clear();
        } else {
            piece += c;
        }
    }
    return key;
}

// 16 directions (east first, counter-clockwise, y up), scaled by 1,000.
constexpr int kDirections[16][2] = {{1000, 0},   {924, 383},   {707, 707},   {383, 924},   {0, 1000},   {-383, 924},
                                    {-707, 707}, {-924, 383},  {-1000, 0},   {-924, -383}, {-707, -707}, {-383, -924},
                                    {0, -1000},  {383, -924},  {707, -707},  {924, -383}};

// Picks the direction with the largest dot product, so the vector needs no fixed length. (0, 5)
// scores 5,000 for direction 4 and 4,620 for its two neighbours, which gives 4. Ties go to the
// lower number, and a zero vector gives 0, east.
int Sector(long long dx, long long dyUp) {
    int best = 0;
    long long bestDot = -(1LL << 62);
    for (int k = 0; k < 16; ++k) {
        const long long dot = dx * kDirections[k][0] + dyUp * kDirections[k][1];
        if (dot > bestDot) bestDot = dot, best = k;
    }
    return best;
}

// Holds references to the options, tables, raster and report of the caller, which must outlive it,
// and changes the raster and the report. Use one object for one Run: Collect appends to m_p and
// doesn't clear it.
class CWorldWriter {
public:
    // The raster is w by h cells of d map pixels each. The tables are written in full map pixels,
    // so w * d has to be kMapWidth and h * d must cover kMapHeight.
    CWorldWriter(const SMapOptions& o, const SWorldTables& t, int d, int w, int h, const std::vector<uint16_t>& zone,
                 const std::vector<uint8_t>& barrier, std::vector<uint16_t>& lab, SMapReport& report)
        : m_o(o), m_t(t), D(d), W(w), H(h), m_zone(zone), m_barrier(barrier), m_lab(lab), m_report(report) {}

    // The order is fixed by what each step leaves behind: ids before neighbours, neighbours before
    // areas and ports, continents before the economy, and everything before the checks.
    void Run(size_t seedCount, const std::function<SSeedInfo(size_t)>& seed) {
        Collect(seedCount, seed);
        AssignIds();
        Adjacency();
        Groupings();
        Ports();
        Economy();
        // Stands before the first write, so a violation found here leaves the output folders as
        // they were.
        Check();
        WriteTables();
        // Must come before the minimap, which is sampled from the level 3 image that this step
        // keeps.
        WriteLevels();
        WriteMinimap();
        WriteOut();
    }

private:
    // Row by row from the top, with no bounds handling: callers wrap x and limit y first.
    size_t At(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x); }
    // Takes the centre of the cell. 83.2 is the 29,952 map pixels spread over 360 degrees, so at a
    // divisor of 1 cell 0 lies at 0.5 / 83.2 - 180, about -179.994.
    SLonLat LonLat(int x, int y) const {
        return {(x + 0.5) * D / 83.2 - 180.0, UnprojectLat((y + 0.5) * D)};
    }
    // The middle pixel of a cell: with a divisor of 8, cell 3 covers pixels 24 to 31 and gives 28.
    // With a divisor of 1 it is the cell itself.
    int MapX(int x) const { return x * D + D / 2; }
    int MapY(int y) const { return y * D + D / 2; }
    // Works once AssignIds has filled m_byId, and does not test the id. The references it returns
    // stay valid because m_p keeps its size after Collect.
    SProv& P(int id) { return m_p[static_cast<size_t>(m_byId[static_cast<size_t>(id)])]; }
    const SProv& P(int id) const { return m_p[static_cast<size_t>(m_byId[static_cast<size_t>(id)])]; }
    bool IsLand(const SProv& p) const { return p.kind == kLand; }

    // -----------------------------------------------------------------------------------------
    void Collect(size_t seedCount, const std::function<SSeedInfo(size_t)>& seed) {
        // Slot 0 is Antarctica, which has no seed. Seed s owns label s + 1, hence one slot more
        // than there are seeds.
        std::vector<SProv> all(seedCount + 1);
        all[0].kind = kAntarctic;
        for (size_t s = 0; s < seedCount; ++s) {
            const SSeedInfo info = seed(s);
            SProv& p = all[s + 1];
            p.label = static_cast<int>(s + 1);
            p.kind = info.kind;
            p.owner = info.owner;
            p.x = info.x, p.y = info.y;
            p.forced = info.forced;
            p.wantedId = info.wantedId;
            p.city = info.city;
            p.fixed = info.fixed;
        }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint16_t l = m_lab[At(x, y)];
                // A label past the last seed would index outside the vector below, so the run
                // stops and names the cell.
                if (l >= all.size())
                    throw std::runtime_error("map cell " + std::to_string(x) + " " + std::to_string(y) +
                                             " belongs to no province");
                SProv& p = all[l];
                ++p.pixels;
                // The box does not wrap: a province across the date line gets one almost as wide
                // as the map. It still holds all its cells, so the scans that use it stay right
                // and just take longer.
                p.minX = std::min(p.minX, x), p.maxX = std::max(p.maxX, x);
                p.minY = std::min(p.minY, y), p.maxY = std::max(p.maxY, y);
            }
        // Labels that are dropped below keep -1. No raster cell carries them, so AssignIds does
        // not look them up.
        m_index.assign(all.size(), -1);
        for (size_t l = 0; l < all.size(); ++l) {
            // A seed that won no cell is left out, unless it carries a wanted id or a city, which
            // the output can't do without. Label 0 is kept even when empty, so m_p[0] is
            // Antarctica in every run.
            if (l > 0 && all[l].pixels == 0) {
                if (all[l].wantedId || all[l].city >= 0)
                    throw std::runtime_error("the province of a listed city or strait was lost");
                continue;
            }
            m_index[l] = static_cast<int>(m_p.size());
            m_p.push_back(all[l]);
        }
    }

    // Land, then sea, then lakes; fixed ids where the description wants them.
    void AssignIds() {
        std::set<int> reserved;
        for (const SProv& p : m_p)
            if (p.wantedId) {
                // Catches values outside 1 to 9,999 as well as repeats; the set's insert reports a
                // repeat by returning false. All wishes are gathered before any number is handed
                // out, so free provinces can step round them.
                if (p.wantedId < 1 || p.wantedId >= kMaxProvinces || !reserved.insert(p.wantedId).second)
                    throw std::runtime_error("fixed province id " + std::to_string(p.wantedId) + " given twice");
            }
        // Starts at 1 because Antarctica, at index 0, keeps its default id 0.
        std::vector<size_t> order;
        for (size_t i = 1; i < m_p.size(); ++i) order.push_back(i);
        // Sorts by kind, owner and then seed position from the top row down, so the ids follow
        // from the map itself and not from the order in which the seeds were made.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const SProv &pa = m_p[a], &pb = m_p[b];
            if (pa.kind != pb.kind) return pa.kind < pb.kind;
            if (pa.owner != pb.owner) return pa.owner < pb.owner;
            if (pa.y != pb.y) return pa.y < pb.y;
            return pa.x < pb.x;
        });
        // Free provinces take the lowest numbers nobody reserved: with id 2 reserved, three free
        // provinces get 1, 3 and 4.
        int next = 1;
        for (size_t i : order) {
            SProv& p = m_p[i];
            if (p.wantedId) {
                p.id = p.wantedId;
                continue;
            }
            while (reserved.count(next)) ++next;
            p.id = next++;
        }
        m_count = static_cast<int>(m_p.size());
        // The ids must fill 0 to m_count - 1 without a gap, because m_byId and the tables are
        // indexed by id. A reserved id at or above the count would leave a hole further down.
        for (int id : reserved)
            if (id >= m_count)
                throw std::runtime_error("too few provinces (" + std::to_string(m_count) + ") for fixed id " +
                                         std::to_string(id));
        // The lower limit applies to the whole world alone; the upper one also holds for small
        // test worlds.
        if ((m_o.wholeWorld && m_count < 2576) || m_count > kMaxProvinces)
            throw std::runtime_error("province count " + std::to_string(m_count) + " outside 2,576 .. 10,000");
        // Builds the lookup from id to place in m_p. An entry that is already filled means two
        // provinces share an id.
        m_byId.assign(static_cast<size_t>(m_count), -1);
        for (size_t i = 0; i < m_p.size(); ++i) {
            if (m_byId[static_cast<size_t>(m_p[i].id)] != -1) throw std::runtime_error("province id used twice");
            m_byId[static_cast<size_t>(m_p[i].id)] = static_cast<int>(i);
        }
        for (const SProv& p : m_p) {
            if (p.kind == kLand) ++m_report.land;
            if (p.kind == kSea) ++m_report.sea;
            if (p.kind == kLake) ++m_report.lakes;
        }
        // The raster now holds final ids.
        for (uint16_t& l : m_lab) l = static_cast<uint16_t>(m_p[static_cast<size_t>(m_index[l])].id);
        // Keeps label equal to what the raster now holds. m_index is still keyed by the old labels
        // and must not be used on the raster from here on.
        for (SProv& p : m_p) p.label = p.id;
    }

    // The province at a point of the description (land only).
    int LandAt(SLonLat at, const std::string& what) {
        // Rounds down and then wraps, so a point just west of the left edge gives cell -1 and
        // lands in the last column, W - 1.
        const int cx = ((static_cast<int>(std::floor(ProjectX(at.lon) / D)) % W) + W) % W;
        const int cy = std::clamp(static_cast<int>(std::floor(ProjectY(at.lat) / D)), 0, H - 1);
        // Searches growing squares, so a point that falls in water or just off a coarse coast
        // still finds the land beside it. The reach is 24 map pixels but at least 2 cells: 24
        // cells at a divisor of 1, 3 at 8, 2 at 16. Within one square the first hit from the top
        // left wins.
        for (int radius = 0; radius <= std::max(2, 24 / D); ++radius)
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int y = cy + dy;
                    if (y < 0 || y >= H) continue;
                    const int id = m_lab[At(((cx + dx) % W + W) % W, y)];
                    if (id != 0 && P(id).kind == kLand) return id;
                }
        throw std::runtime_error(what + " lies on no land (cell " + std::to_string(cx) + " " + std::to_string(cy) +
                                 ", province " + std::to_string(m_lab[At(cx, cy)]) + ")");
    }

    // -----------------------------------------------------------------------------------------
    void Adjacency() {
        // Length of the shared border of two provinces, in cell sides. The second map counts the
        // part that runs along each river.
        std::unordered_map<uint64_t, long long> edges;
        std::map<std::pair<uint64_t, int>, long long> riverEdges;
        // One key for both directions, with the lower id in the upper half: 7 and 3 give 3 above
        // 7. Sorting the keys therefore sorts by lower id, then by higher id.
        auto pairKey = [](int a, int b) { return static_cast<uint64_t>(std::min(a, b)) << 32 | static_cast<uint32_t>(std::max(a, b)); };
        auto visit = [&](size_t i, size_t j) {
            const int a = m_lab[i], b = m_lab[j];
            // Cells of Antarctica make no edge, so province 0 ends up with no neighbours and
            // appears in nobody's list.
            if (a == b || a == 0 || b == 0) return;
            const uint64_t key = pairKey(a, b);
            ++edges[key];
            // A barrier cell holds the river's index + 1, with 0 for none. One marked cell of the
            // two is enough; if both are marked, the first cell names the river.
            const int river = m_barrier[i] ? m_barrier[i] : m_barrier[j];
            if (river && P(a).kind == kLand && P(b).kind == kLand) ++riverEdges[{key, river - 1}];
        };
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Looking right and down counts each pair of touching cells once. The last column
                // meets column 0 across the date line; the top and bottom rows do not meet.
                visit(At(x, y), At(x + 1 < W ? x + 1 : 0, y));
                if (y + 1 < H) visit(At(x, y), At(x, y + 1));
            }
        // The hash map's order may differ between libraries, so the edges are sorted before they
        // are used and the output stays the same.
        std::vector<std::pair<uint64_t, long long>> sorted(edges.begin(), edges.end());
        std::sort(sorted.begin(), sorted.end());
        std::map<uint64_t, int> kinds;      // kind other than plain
        std::map<uint64_t, int> extras;
        // Rivers: the river along most of the shared edge names it.
        std::map<uint64_t, std::pair<long long, int>> riverOf;
        // The test is strict and the map runs in order of river index, so rivers with equal counts
        // leave the pair to the lower index.
        for (const auto& [key, count] : riverEdges) {
            auto& best = riverOf[key.first];
            if (count > best.first) best = {count, key.second};
        }
        for (const auto& [key, best] : riverOf) {
            // Drops contacts shorter than 4 map pixels, where a river merely brushes a corner:
            // three cells at a divisor of 1 are too few, one cell at 4 is enough.
            if (best.first * D < 4) continue;
            kinds[key] = 1;
            m_defs.push_back({static_cast<int>(key >> 32), static_cast<int>(key & 0xFFFFFFFF), "river", 0,
                              m_t.rivers[static_cast<size_t>(best.second)].name});
        }
        std::vector<std::pair<uint64_t, long long>> links;
        for (const SLink& link : m_t.links) {
            // Both ends are moved to land by LandAt, so a sea crossing or canal also joins two
            // land provinces and not the water between them.
            const int a = LandAt(link.a, link.name), b = LandAt(link.b, link.name);
            if (a == b) throw std::runtime_error("link " + link.name + " joins a province to itself");
            const uint64_t key = pairKey(a, b);
            // Every kind other than sea and canal counts as impassable.
            const int kind = link.kind == "sea" ? 2 : link.kind == "canal" ? 3 : 4;
            // Replaces a river found above on the same pair, which is why the links are handled
            // after the rivers.
            kinds[key] = kind;
            extras[key] = link.extra;
            // The two provinces don't touch, so the pair needs a neighbour record of its own. An
            // impassable link makes no sense there, as there is no border to close.
            if (!edges.count(key)) {
                if (kind == 4) throw std::runtime_error("impassable link " + link.name + " between strangers");
                links.push_back({key, 0});
            }
            m_defs.push_back({std::min(a, b), std::max(a, b), link.kind, link.extra, link.name});
        }
        // Writes the same kind, extra value and edge length to both provinces. CheckAdjacency
        // fails the run if the two sides differ.
        auto add = [&](uint64_t key, long long edge) {
            const int a = static_cast<int>(key >> 32), b = static_cast<int>(key & 0xFFFFFFFF);
            const int kind = kinds.count(key) ? kinds[key] : 5;
            const int extra = extras.count(key) ? extras[key] : 0;
            P(a).nb.push_back({b, kind, extra, edge});
            P(b).nb.push_back({a, kind, extra, edge});
        };
        for (const auto& [key, count] : sorted) add(key, count);
        // An edge of -1 marks neighbours joined by a link alone. Later code tests for a negative
        // edge wherever it needs real contact: areas, border slots, lake shores and the one ocean.
        for (const auto& [key, count] : links) add(key, -1);
        // Land first, longest edge first; then sea; then crossings and canals; inland water last.
        for (SProv& p : m_p) {
            auto rank = [&](const SNeighbour& n) {
                // Tested before the kind, so land across a strait does not push in among the land
                // that shares a border and use up a border slot.
                if (n.edge < 0) return 2;
                const int k = P(n.id).kind;
                return k == kLand ? 0 : k == kSea ? 1 : 3;
            };
            // Falls back to the lower id for equal edges, so the order never depends on how the
            // records were added.
            std::stable_sort(p.nb.begin(), p.nb.end(), [&](const SNeighbour& a, const SNeighbour& b) {
                if (rank(a) != rank(b)) return rank(a) < rank(b);
                if (a.edge != b.edge) return a.edge > b.edge;
                return a.id < b.id;
            });
            p.landNeighbours = 0;
            for (const SNeighbour& n : p.nb)
                if (n.edge >= 0 && P(n.id).kind == kLand) ++p.landNeighbours;
            // Such a province loses drawn borders but does not fail the run; the report just
            // counts it.
            if (p.kind == kLand && p.landNeighbours > kBorderSlots) ++m_report.pastSixteen;
        }
        std::sort(m_defs.begin(), m_defs.end(), [](const SAdjDef& a, const SAdjDef& b) {
            return std::tie(a.from, a.to, a.kind) < std::tie(b.from, b.to, b.kind);
        });
    }

    // -----------------------------------------------------------------------------------------
    static std::string ClimateOfLatitude(double lat) {
        // Used for water; land takes its climate from its region rule. The limits belong to the
        // warmer side, so 66 degrees exactly is Subarctic, and both hemispheres are treated alike.
        const double a = lat < 0 ? -lat : lat;
        return a > 66 ? "Arctic" : a > 55 ? "Subarctic" : a > 35 ? "Temperate" : a > 23 ? "Subtropical" : "Tropical";
    }

    // The provinces whose centre the first box of a named sea holds, by sea. Straits and canals
    // keep their own names.
    std::map<std::string, std::vector<int>> NamedSeaMembers() const {
        std::map<std::string, std::vector<int>> members;
        for (const SProv& p : m_p) {
            if (p.kind != kSea || p.fixed >= 0) continue;
            const SLonLat at = LonLat(p.x, p.y);
            // The first box that holds the point wins, so where boxes overlap the order of the
            // table decides.
            for (const SSeaName& sea : m_t.seaNames)
                if (sea.box.Holds(at)) {
                    members[sea.name].push_back(p.id);
                    break;
                }
        }
        return members;
    }

    // Of several provinces, the one whose centre lies nearest their middle (the lowest id of
    // equals), so that a sea's own name stands where a player looks for it.
    int MiddleOf(const std::vector<int>& ids) const {
        // The list must not be empty, as both the division and front() need a member. The middle
        // is the plain mean of the seed cells.
        double sx = 0, sy = 0;
        for (int id : ids) sx += P(id).x, sy += P(id).y;
        sx /= static_cast<double>(ids.size()), sy /= static_cast<double>(ids.size());
        int best = ids.front();
        // A negative value stands for no candidate yet; a squared distance can't be negative.
        double bestDistance = -1;
        for (int id : ids) {
            const double dx = P(id).x - sx, dy = P(id).y - sy;
            const double distance = dx * dx + dy * dy;
            if (bestDistance < 0 || distance < bestDistance || (distance == bestDistance && id < best))
                best = id, bestDistance = distance;
        }
        return best;
    }

    // The region of a lake's first land neighbour (none: an empty text, which has no tongue).
    std::string ShoreRegion(const SProv& lake) const {
        // Land comes first in the list with the longest edge leading, so this is the shore the
        // lake shares most of.
        for (const SNeighbour& n : lake.nb)
            if (n.edge >= 0 && P(n.id).kind == kLand) return P(n.id).region;
        return {};
    }

    // Each named sea, and each sea region for its provinces outside the named seas, gives its own
    // name to the province in its middle; every other sea province takes a made-up name of a bank,
    // deep or sound in the tongue of its region's coasts. Done after the land, whose names stay.
    void NameSeas(std::set<std::string>& taken) {
        auto giveMiddle = [&](const std::string& name, const std::vector<int>& ids) {
            // A name already in use is skipped rather than given twice, and the provinces then
            // fall through to the made-up names.
            if (ids.empty() || taken.count(name)) return;
            P(MiddleOf(ids)).name = name;
            taken.insert(name);
        };
        for (const auto& [name, ids] : NamedSeaMembers()) giveMiddle(name, ids);
        std::map<std::string, std::vector<int>> byRegion;
        std::vector<int> seas;
        // Runs after the named seas have given out their names, so a province that already has
        // one, a fixed strait included, is not counted towards the middle of its region.
        for (const SProv& p : m_p)
            if (p.kind == kSea && p.name.empty()) byRegion[p.region].push_back(p.id), seas.push_back(p.id);
        for (auto& [region, ids] : byRegion) {
            std::sort(ids.begin(), ids.end());
            giveMiddle(ShownSeaName(region), ids);
        }
        std::sort(seas.begin(), seas.end());
        // Tests the name again, because a province on this list may have received its region's
        // name in the loop above. The third argument tells whether land touches the province.
        for (int id : seas)
            if (P(id).name.empty()) P(id).name = MakeSeaName(P(id).region, id, P(id).landNeighbours > 0, taken);
    }

    // Needs the neighbour lists for areas, coasts and lake shores. Names are given in order of
    // rank: listed ones first, then towns, seas and unlisted lakes, with one shared set of used
    // names.
    void Groupings() {
        for (SProv& p : m_p) {
            const SLonLat at = LonLat(p.x, p.y);
            if (p.kind == kAntarctic) {
                // A dash stands for no value. The later check accepts a dash as the area of
                // province 0 and of no other.
                p.name = "Antarctica", p.area = "-", p.region = "-", p.continent = "-", p.climate = "-";
                p.terrain = "Ocean";
            } else if (p.kind == kLake) {
                p.area = "Lake", p.region = "Lake", p.continent = "-", p.climate = ClimateOfLatitude(at.lat);
                p.terrain = "lake";
            } else if (p.kind == kSea) {
                p.continent = "-", p.climate = ClimateOfLatitude(at.lat), p.terrain = "sea";
                // A fixed water takes its region and name from its own row, so the boxes below
                // can't put it elsewhere.
                if (p.fixed >= 0) {
                    p.region = m_t.fixedWater[static_cast<size_t>(p.fixed)].region;
                    p.name = m_t.fixedWater[static_cast<size_t>(p.fixed)].name;
                } else {
                    // The first matching rule wins, so a small box must stand before a larger one
                    // that contains it.
                    for (const SSeaRegionRule& rule : m_t.seaRegions)
                        if (rule.box.Holds(at)) {
                            p.region = rule.region;
                            break;
                        }
                }
                if (p.region.empty())
                    throw std::runtime_error("no sea region at " + std::to_string(at.lon) + " " + std::to_string(at.lat));
            } else {
                for (const SRegionRule& rule : m_t.regions) {
                    if (!rule.box.Holds(at)) continue;
                    // A rule with tags applies just to land of those owners; a rule without tags
                    // applies to anybody's land in its box. This lets one box give two countries
                    // different regions.
                    if (!rule.tags.empty() && std::find(rule.tags.begin(), rule.tags.end(), p.owner) == rule.tags.end())
                        continue;
                    p.region = rule.region, p.continent = rule.continent, p.climate = rule.climate;
                    break;
                }
                if (p.region.empty())
                    throw std::runtime_error(std::string("no region for ") + kTags[p.owner] + " land at " +
                                             std::to_string(at.lon) + " " + std::to_string(at.lat));
                // Land that no terrain box covers stays clear.
                p.terrain = "clear";
                for (const STerrainRule& rule : m_t.terrain)
                    if (rule.box.Holds(at)) {
                        p.terrain = rule.terrain;
                        break;
                    }
            }
            if (p.city >= 0) p.name = m_t.cities[static_cast<size_t>(p.city)].name;
        }
        // Areas: up to four (six when dense) neighbouring provinces of one owner and region.
        const size_t size = m_o.dense ? 6 : 4;
        // Areas are numbered from 1 within each region, in the order their first province is met.
        std::map<std::string, int> counters;
        std::vector<int> ids;
        for (const SProv& p : m_p)
            if (p.kind == kLand || p.kind == kSea) ids.push_back(p.id);
        // Going by id keeps the area numbers the same from run to run, since m_p itself is in
        // label order.
        std::sort(ids.begin(), ids.end());
        for (int start : ids) {
            if (!P(start).area.empty()) continue;
            const SProv& s = P(start);
            const std::string name = s.region + " " + std::to_string(++counters[s.region]);
            // Grows an area outward from its first province. The neighbour lists have the longest
            // edges first, so provinces that share much border tend to end up together.
            std::deque<int> queue{start};
            std::vector<int> members;
            std::set<int> queued{start};
            // Stops at the size limit even if provinces are still queued. Those keep an empty area
            // and start or join another one later, so an area may also be smaller than the limit.
            while (!queue.empty() && members.size() < size) {
                const int id = queue.front();
                queue.pop_front();
                SProv& q = P(id);
                q.area = name;
                members.push_back(id);
                for (const SNeighbour& n : q.nb) {
                    const SProv& o = P(n.id);
                    // Leaves out neighbours reached by a link alone, those already in an area or
                    // queued, and those of another kind, owner or region.
                    if (n.edge < 0 || !o.area.empty() || queued.count(n.id) || o.kind != s.kind || o.owner != s.owner ||
                        o.region != s.region)
                        continue;
                    queued.insert(n.id);
                    queue.push_back(n.id);
                }
            }
        }
        // Land without a city of its own takes a made-up town name of its region's tongue.
        std::set<std::string> taken;
        // The listed names go in before any name is made up, so the name makers are handed the
        // full set.
        for (const SProv& p : m_p)
            if (!p.name.empty()) taken.insert(p.name);
        // The list also holds the seas, which are left for NameSeas because it needs the towns
        // named first.
        for (int id : ids)
            if (P(id).kind == kLand && P(id).name.empty()) P(id).name = MakePlaceName(P(id).region, id, taken);
        NameSeas(taken);
        std::vector<int> lakes;
        for (const SProv& p : m_p)
            if (p.kind == kLake) lakes.push_back(p.id);
        std::sort(lakes.begin(), lakes.end());
        for (int id : lakes) {
            SProv& p = P(id);
            for (const SNamedLine& lake : m_t.lakes) {
                const SLonLat at = LonLat(p.x, p.y);
                bool inside = false;
                // Counts how many sides of the outline a ray from the point crosses; an odd number
                // means inside. j trails i and starts at the last point, which closes the outline.
                for (size_t i = 0, j = lake.points.size() - 1; i < lake.points.size(); j = i++) {
                    const SLonLat &a = lake.points[i], &b = lake.points[j];
                    // A side counts when its ends lie on different sides of the point's latitude.
                    // Level sides never pass this test, so the division can't be by zero, and a
                    // corner exactly on the ray is not counted twice.
                    if ((a.lat > at.lat) != (b.lat > at.lat) &&
                        at.lon < (b.lon - a.lon) * (at.lat - a.lat) / (b.lat - a.lat) + a.lon)
                        inside = !inside;
                }
                if (inside) {
                    p.name = lake.name;
                    break;
                }
            }
            // An unlisted lake is named like a town of the land around it.
            if (p.name.empty()) p.name = "Lake " + MakePlaceName(ShoreRegion(p), id, taken);
        }
    }

    // -----------------------------------------------------------------------------------------
    // Ports and beaches: every coast gets its longest sea neighbour as port sea zone while the sea
    // indices last; the port sprite only where a listed city is a port.
    void Ports() {
        int seaIndices = 0;
        for (const SProv& p : m_p)
            if (p.kind == kSea) ++seaIndices;
        std::vector<int> coastal;
        for (SProv& p : m_p) {
            p.symbolX = MapX(p.x), p.symbolY = MapY(p.y);
            p.cityX = MapX(p.x), p.cityY = MapY(p.y);
            if (p.kind != kLand) continue;
            // Puts the symbol 8 map pixels above the seed, or one cell if cells are larger than
            // that, but just when that cell still belongs to the province. Otherwise it stays on
            // the seed.
            const int up = std::max(0, p.y - std::max(1, 8 / D));
            if (m_lab[At(p.x, up)] == p.id) p.symbolY = MapY(up);
            for (const SNeighbour& n : p.nb)
                if (n.edge > 0 && P(n.id).kind == kSea) {
                    p.portSeaZone = n.id;  // the first sea neighbour has the longest edge
                    break;
                }
            if (p.portSeaZone) coastal.push_back(p.id);
            if (p.city >= 0 && m_t.cities[static_cast<size_t>(p.city)].port) {
                // The dense benchmark world cuts some port cities off their coast; they lose the
                // port there (the naval bases are still checked below).
                if (!p.portSeaZone && !m_o.dense) throw std::runtime_error("port " + p.name + " has no sea");
                if (!p.portSeaZone) {
                    m_report.notes.push_back("port " + p.name + " has no sea in the dense world: no port");
                    continue;
                }
                p.portSprite = 1;
            }
        }
        std::sort(coastal.begin(), coastal.end());
        // Over budget: coasts without a port lose their sea zone, highest id first.
        for (auto it = coastal.rbegin(); it != coastal.rend() && seaIndices + static_cast<int>(coastal.size()) >= kMaxSeaIndices; ++it) {
            SProv& p = P(*it);
            if (p.portSprite || !p.portSeaZone) continue;
            p.portSeaZone = 0;
            seaIndices -= 1;
            m_report.notes.push_back("no port sea zone for province " + std::to_string(p.id));
        }
        for (int id : coastal) {
            SProv& p = P(id);
            if (!p.portSeaZone) continue;
            ++seaIndices;
            // Each coast with a sea zone gets a beach, whether or not it has a port.
            p.beach = 1;
            // The coast cell beside the port sea zone nearest the seed (or the port city).
            long long best = -1;
            int bx = 0, by = 0, sx = 0, sy = 0;
            // Scans the province's box for its own cells that touch the chosen sea zone, and keeps
            // the one with the smallest squared distance to the seed. The land cell places port
            // and beach, the water cell beside it places the fleet.
            for (int y = p.minY; y <= p.maxY; ++y)
                for (int x = p.minX; x <= p.maxX; ++x) {
                    if (m_lab[At(x, y)] != p.id) continue;
                    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const int nx = (x + dx + W) % W, ny = y + dy;
                        if (ny < 0 || ny >= H || m_lab[At(nx, ny)] != p.portSeaZone) continue;
                        const long long d = static_cast<long long>(x - p.x) * (x - p.x) + static_cast<long long>(y - p.y) * (y - p.y);
                        if (best < 0 || d < best) best = d, bx = x, by = y, sx = nx, sy = ny;
                    }
                }
            // The zone came from a shared edge, so a touching cell must exist. Getting here means
            // the raster and the neighbour lists no longer agree.
            if (best < 0) throw std::runtime_error("no coast beside the port sea zone of " + p.name);
            // The sea lies that way: the sum of the directions to the zone's cells near the coast.
            long long dx = 0, dy = 0;
            // Looks 8 map pixels each way but at least 2 cells, so one jagged cell of the coast
            // does not decide the direction.
            const int reach = std::max(2, 8 / D);
            for (int j = -reach; j <= reach; ++j)
                for (int i = -reach; i <= reach; ++i) {
                    const int y = by + j;
                    if (y < 0 || y >= H || m_lab[At((bx + i + W) % W, y)] != p.portSeaZone) continue;
                    dx += i, dy += j;
                }
            // Rows grow downwards while Sector counts up as positive, hence the minus. Water just
            // below the coast sums to (0, n) and gives Sector(0, -n), which is 12, south.
            p.beachFrame = Sector(dx, -dy);
            p.portX = p.beachX = MapX(bx), p.portY = p.beachY = MapY(by);
            p.fleetX = MapX(sx), p.fleetY = MapY(sy);
            if (p.city >= 0) p.cityX = MapX(p.x), p.cityY = MapY(p.y);
        }
        m_report.seaIndices = seaIndices;
    }

    // Splits a country's total over its provinces by weight in steps of 1/scale, by the largest
    // remainders, so that the provinces add up to the table's figure (rounding each province on
    // its own lost most of a country's industry to provinces of less than half a point).
    static std::vector<double> Apportion(double total, const std::vector<double>& weights, int scale) {
        // The weights must add up to 1. Ten units at 0.46, 0.33 and 0.21 come to 4.6, 3.3 and 2.1;
        // rounding down gives 4, 3 and 2, and the missing unit goes to the largest remainder for
        // 5, 3 and 2.
        const long long units = std::llround(total * scale);
        std::vector<long long> parts(weights.size(), 0);
        std::vector<std::pair<double, size_t>> remainders;
        long long given = 0;
        for (size_t i = 0; i < weights.size(); ++i) {
            const double exact = static_cast<double>(units) * weights[i];
            parts[i] = static_cast<long long>(std::floor(exact));
            given += parts[i];
            remainders.emplace_back(exact - static_cast<double>(parts[i]), i);
        }
        // Ties go to the earlier province, so a run gives the same map every time.
        std::stable_sort(remainders.begin(), remainders.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        // Rounding down loses less than one unit per province, so a single pass with at most one
        // extra unit each makes up the total.
        for (size_t k = 0; given < units && k < remainders.size(); ++k, ++given) ++parts[remainders[k].second];
        std::vector<double> values;
        for (long long part : parts) values.push_back(static_cast<double>(part) / scale);
        return values;
    }

    // Splits each country's figures three ways: industry by city weight, oil, metal and rare
    // materials by area, and manpower and energy by the mean of the two.
    void Economy() {
        std::map<int, std::vector<int>> byOwner;
        for (const SProv& p : m_p)
            if (p.kind == kLand) byOwner[p.owner].push_back(p.id);
        for (auto& [owner, ids] : byOwner) {
            std::sort(ids.begin(), ids.end());
            const auto it = m_t.economy.find(owner);
            // An owner without a row in the table gets the default figures, so its provinces are
            // still filled in.
            const SEconomy e = it == m_t.economy.end() ? SEconomy{} : it->second;
            // Provinces off the capital's continent are not national: the game gets a fraction of
            // their industry and resources, so they take a small share of the country's table.
            const std::string* home = nullptr;
            // Stays null for a country that holds no capital; all its provinces then count as
            // home. The pointer aims into m_p, which no longer changes size.
            for (int id : ids)
                if (P(id).city >= 0 && m_t.cities[static_cast<size_t>(P(id).city)].capital) home = &P(id).continent;
            // The median of the home provinces is the size of a province of the country.
            std::vector<long long> sizes;
            for (int id : ids)
                if (!home || P(id).continent == *home) sizes.push_back(P(id).pixels);
            // Puts just the middle element in place, which is cheaper than a full sort. With an
            // even count it is the upper of the two: sizes 1, 2, 3 and 4 give 3. The list can't be
            // empty, since the capital's own province is in it.
            std::nth_element(sizes.begin(), sizes.begin() + static_cast<long>(sizes.size() / 2), sizes.end());
            const double small = kSmallProvinceShare * static_cast<double>(sizes[sizes.size() / 2]);
            auto share = [&](const SProv& p) { return !home || p.continent == *home ? 1.0 : kOverseasShare; };
            // With a median of 400 cells the limit is 100, so a province of 50 cells counts half
            // and one of 100 or more counts in full.
            auto size = [&](const SProv& p) { return small > 0 ? std::min(1.0, static_cast<double>(p.pixels) / small) : 1.0; };
            double cityWeight = 0, areaWeight = 0;
            auto cityW = [&](const SProv& p) {
                // At full size, a home province without a city weighs 0.2, a listed city 3 and the
                // capital 6. A listed city overseas comes to 3 * 0.02 = 0.06, less than a plain
                // province at home.
                if (p.city < 0) return 0.2 * share(p) * size(p);
                return (m_t.cities[static_cast<size_t>(p.city)].capital ? 6.0 : 3.0) * share(p) * size(p);
            };
            // Area needs no extra reduction for small provinces, as the cell count is the weight.
            auto areaW = [&](const SProv& p) { return static_cast<double>(p.pixels) * share(p); };
            // The sums come first so that the loop below can turn the weights into shares of 1.
            // They are above zero because Collect keeps no ownable province without cells.
            for (int id : ids) cityWeight += cityW(P(id)), areaWeight += areaW(P(id));
            std::vector<double> byCity, byArea, byBoth;
            for (int id : ids) {
                const double c = cityW(P(id)) / cityWeight, a = areaW(P(id)) / areaWeight;
                byCity.push_back(c), byArea.push_back(a), byBoth.push_back((c + a) / 2);
            }
            // Industry goes out in whole points because province.csv has no decimals for it; the
            // other figures go out in tenths.
            const auto ic = Apportion(e.ic, byCity, 1), manpower = Apportion(e.manpower, byBoth, 10),
                       oil = Apportion(e.oil, byArea, 10), metal = Apportion(e.metal, byArea, 10),
                       energy = Apportion(e.energy, byBoth, 10), rare = Apportion(e.rare, byArea, 10);
            for (size_t i = 0; i < ids.size(); ++i) {
                SProv& p = P(ids[i]);
                p.ic = ic[i], p.manpower = manpower[i], p.oil = oil[i], p.metal = metal[i];
                p.energy = energy[i], p.rare = rare[i];
                // A listed city adds 20 to the country's level, capped at 100: a level of 90 gives
                // 100 in the cities.
                p.infra = std::min(100, e.infra + (p.city >= 0 ? 20 : 0));
            }
        }
    }

    // -----------------------------------------------------------------------------------------
    // Any violation fails the run.
    void Fail(const std::string& what) { throw std::runtime_error("check failed: " + what); }

    void Check() {
        // Fixed ids: straits are sea, guards land and coastal where they guard water, the fallback
        // capital land, built-in naval bases coastal ports of their country.
        for (const SFixedWater& f : m_t.fixedWater) {
            // The count is compared first, because P() does not test the id it is given.
            if (f.id >= m_count || P(f.id).kind != kSea) Fail("strait " + std::to_string(f.id) + " is not sea");
            if (f.guard >= m_count || P(f.guard).kind != kLand) Fail("guard " + std::to_string(f.guard) + " is not land");
            CheckSeparates(f.id);
        }
        if (m_o.wholeWorld) CheckHardWiredIds();
        CheckAdjacency();
    }

    void CheckHardWiredIds() {
        if (399 >= m_count || P(399).kind != kLand) Fail("province 399 is not land");
        const struct {
            int id;
            const char* tag;
        } kBases[] = {{5, "ENG"}, {21, "ENG"}, {906, "ENG"}, {1353, "ENG"}, {32, "FRA"},
                      {365, "FRA"}, {633, "USA"}, {765, "USA"}, {663, "USA"}};
        for (const auto& b : kBases) {
            // No test against the count is needed: with the whole world AssignIds has already
            // demanded at least 2,576 provinces, more than the highest id listed.
            const SProv& p = P(b.id);
            // All four must hold. The sprite comes from a listed port city and the sea zone from a
            // real coast, so a base that Ports moved or stripped is caught as well.
            if (p.kind != kLand || p.owner != TagId(b.tag) || !p.portSprite || !p.portSeaZone)
                Fail("naval base " + std::to_string(b.id) + " is no port of " + b.tag);
        }
        for (int region = kFirstSeaRegion; region <= 99; ++region) {
            // Each sea region in this range must have at least one province; a box rule that was
            // dropped or hidden behind an earlier one shows up here.
            bool any = false;
            for (const SProv& p : m_p) any = any || p.region == kRegions[region];
            if (!any) Fail(std::string("no province in ") + kRegions[region]);
        }
    }

    void CheckAdjacency() {
        // Symmetry, order, reachability, one ocean.
        for (const SProv& p : m_p) {
            // Set at the first lake in the list; any other neighbour after it breaks the order
            // that Adjacency sorts into.
            bool water = false;
            for (const SNeighbour& n : p.nb) {
                const SProv& q = P(n.id);
                bool back = false;
                // The other province must list this one with the same kind and extra value.
                for (const SNeighbour& m : q.nb) back = back || (m.id == p.id && m.kind == n.kind && m.extra == n.extra);
                if (!back) Fail("adjacency of " + std::to_string(p.id) + " and " + std::to_string(n.id) + " one-sided");
                if (q.kind == kLake) water = true;
                else if (water) Fail("inland water not last for " + std::to_string(p.id));
            }
        }
        std::vector<char> reached(static_cast<size_t>(m_count), 0);
        int oceanStart = -1;
        // Takes the sea province with the lowest id, so both walks below start at the same place
        // in every run.
        for (const SProv& p : m_p)
            if (p.kind == kSea && (oceanStart < 0 || p.id < oceanStart)) oceanStart = p.id;
        std::deque<int> queue{oceanStart};
        reached[static_cast<size_t>(oceanStart)] = 1;
        while (!queue.empty()) {
            const int id = queue.front();
            queue.pop_front();
            for (const SNeighbour& n : P(id).nb) {
                const SProv& q = P(n.id);
                // Lakes are not stepped on, so land has to be reached over borders, coasts or
                // links and not across inland water.
                if (reached[static_cast<size_t>(n.id)] || q.kind == kLake) continue;
                reached[static_cast<size_t>(n.id)] = 1;
                queue.push_back(n.id);
            }
        }
        // Antarctica is left out because it has no neighbours at all.
        for (const SProv& p : m_p)
            if (p.kind != kLake && p.id != 0 && !reached[static_cast<size_t>(p.id)])
                Fail("province " + std::to_string(p.id) + " (" + p.name + ") cannot be reached");
        std::vector<char> sea(static_cast<size_t>(m_count), 0);
        // A second, stricter walk over sea provinces that share an edge. The first one could have
        // joined two separate waters across land.
        queue = {oceanStart};
        sea[static_cast<size_t>(oceanStart)] = 1;
        while (!queue.empty()) {
            const int id = queue.front();
            queue.pop_front();
            for (const SNeighbour& n : P(id).nb)
                if (!sea[static_cast<size_t>(n.id)] && P(n.id).kind == kSea && n.edge >= 0)
                    sea[static_cast<size_t>(n.id)] = 1, queue.push_back(n.id);
        }
        for (const SProv& p : m_p)
            if (p.kind == kSea && !sea[static_cast<size_t>(p.id)]) Fail("sea province " + std::to_string(p.id) + " is not in the one ocean");
        if (m_report.seaIndices >= kMaxSeaIndices) Fail("too many sea indices");
        for (const SProv& p : m_p) {
            if (p.name.empty()) Fail("province " + std::to_string(p.id) + " has no name");
            if (p.id != 0 && (p.area == "-" || p.area.empty())) Fail("province " + std::to_string(p.id) + " has no area");
            // A region name misspelt in the rules would pass every step before this one; a
            // negative index means it is not in the list.
            if (RegionIndex(p.region) < 0) Fail("bad region " + p.region);
        }
        for (const SAdjDef& d : m_defs)
            if (d.name.empty() || d.from == 0 || d.to == 0) Fail("adj-defs row without name or with province 0");
    }

    // Removing the strait must split its sea neighbours within a few hundred pixels around it.
    void CheckSeparates(int strait) {
        const SProv& s = P(strait);
        // The search is limited to 2,400 map pixels, or 300 cells at a divisor of 8. Without a
        // limit, waters on both sides of a strait could meet by a long way round through the ocean
        // and every strait would fail.
        const long long radius = 2400 / D;
        auto near = [&](const SProv& p) {
            long long dx = std::abs(p.x - s.x);
            // Takes the shorter way round the map, so a strait near the date line sees its
            // neighbours on the other side.
            dx = std::min<long long>(dx, W - dx);
            const long long dy = p.y - s.y;
            return dx * dx + dy * dy <= radius * radius;
        };
        std::vector<int> sides;
        for (const SNeighbour& n : s.nb)
            if (P(n.id).kind == kSea) sides.push_back(n.id);
        if (sides.size() < 2) Fail("strait " + std::to_string(strait) + " joins fewer than two seas");
        // Floods from the first sea neighbour while treating the strait itself as closed.
        std::set<int> seen{sides[0]};
        std::deque<int> queue{sides[0]};
        while (!queue.empty()) {
            const int id = queue.front();
            queue.pop_front();
            for (const SNeighbour& n : P(id).nb) {
                const SProv& q = P(n.id);
                if (n.id == strait || q.kind != kSea || seen.count(n.id) || !near(q)) continue;
                seen.insert(n.id);
                queue.push_back(n.id);
            }
        }
        // One neighbour that was not reached is enough: the strait then has two separate sides.
        for (int id : sides)
            if (!seen.count(id)) return;
        Fail("removing strait " + std::to_string(strait) + " leaves its waters joined");
    }

    // -----------------------------------------------------------------------------------------
    void WriteTables() {
        const fs::path data = m_o.dataFolder;
        // id.tbl: runs per map row, each row closed by a record at x = 29,952.
        {
            // The file holds the record count, one starting index per map row and then the
            // records, each a 16-bit x and a 16-bit id. A row with province 5 up to x = 99 and
            // then 12 gives (0, 5), (100, 12), (29952, 0).
            std::vector<int32_t> starts;
            std::string records;
            int32_t count = 0;
            for (int my = 0; my < kMapHeight; ++my) {
                starts.push_back(count);
                // With a divisor above 1 several map rows read the same raster row, and its
                // records are written again for each of them.
                const int y = my / D;
                // No id is -1, so each row opens with a record at x = 0.
                int previous = -1;
                for (int x = 0; x < W; ++x) {
                    const int id = m_lab[At(x, y)];
                    if (id == previous) continue;
                    Put16(records, static_cast<uint32_t>(x * D));
                    Put16(records, static_cast<uint32_t>(id));
                    ++count;
                    previous = id;
                }
                // Gives the last run of the row an end, which BuildBoundingBoxes reads from the
                // record that follows a run. 29,952 still fits a signed 16-bit number.
                Put16(records, kMapWidth);
                Put16(records, 0);
                ++count;
            }
            std::string out;
            Put32(out, static_cast<uint32_t>(count));
            for (int32_t s : starts) Put32(out, static_cast<uint32_t>(s));
            Write(data / "map" / "id.tbl", out + records);
            m_idTable = out + records;
        }
        Write(data / "map" / "boundbox.tbl", BuildBoundingBoxes(m_idTable));
        // adjacent.tbl
        {
            // Starting indexes by id and then records of three 32-bit numbers. The neighbours of a
            // province run from its start to the start of the next id.
            std::string starts, records;
            int32_t total = 0;
            for (int id = 0; id < m_count; ++id) {
                Put32(starts, static_cast<uint32_t>(total));
                // Province 0 still gets a start, equal to that of province 1, so its range is
                // empty.
                if (id == 0) continue;
                for (const SNeighbour& n : P(id).nb) {
                    Put32(records, static_cast<uint32_t>(n.id));
                    Put32(records, static_cast<uint32_t>(n.kind));
                    Put32(records, static_cast<uint32_t>(n.extra));
                    ++total;
                }
            }
            // One start more than there are provinces, so the last one has an end too.
            Put32(starts, static_cast<uint32_t>(total));
            // A province 1 without neighbours gives -1 and fails the same test.
            const int first = P(1).nb.empty() ? -1 : P(1).nb[0].id;
            if (first < 0 || first >= total) Fail("the first neighbour id is not below the record count");
            Write(data / "map" / "adjacent.tbl", starts + records);
        }
        // adj-defs.csv
        {
            std::string out = "From;To;Type;Extra;Name\n";
            for (const SAdjDef& d : m_defs)
                out += std::to_string(d.from) + ";" + std::to_string(d.to) + ";" + d.kind + ";" +
                       std::to_string(d.extra) + ";" + d.name + "\n";
            out += "-1;-1;;;\n";
            Write(data / "map" / "adj-defs.csv", out);
        }
        // db\province.csv: 35 columns in id order.
        {
            std::string out =
                "Id;Name;Area;Region;Continent;Climate;Terrain;Value8;Value9;Infra;Industry (old);Beach;Port;"
                "Port sea zone;Industry;Manpower;Oil;Metal;Energy;Rare materials;Centre x;Centre y;Unit x;Unit y;"
                "Port x;Port y;Beach x;Beach y;Beach frame;City x;City y;Symbol x;Symbol y;Fleet x;Fleet y\n";
            for (int id = 0; id < m_count; ++id) {
                const SProv& p = P(id);
                const int cx = MapX(p.x), cy = MapY(p.y);
                auto n = [](long long v) { return std::to_string(v); };
                // The name column holds a key whose text stands in province_names.csv. Industry
                // fills two columns, and the cast loses nothing because it is a whole number. The
                // seed cell serves as both centre and unit position.
                out += n(id) + ";PROV" + n(id) + ";" + p.area + ";" + p.region + ";" + p.continent + ";" + p.climate +
                       ";" + p.terrain + ";0;0;" + n(p.infra) + ";" + n(static_cast<long long>(p.ic)) + ";" +
                       n(p.beach) + ";" + n(p.portSprite) + ";" + n(p.portSeaZone) + ";" +
                       n(static_cast<long long>(p.ic)) + ";" + Fixed1(p.manpower) + ";" + Fixed1(p.oil) + ";" +
                       Fixed1(p.metal) + ";" + Fixed1(p.energy) + ";" + Fixed1(p.rare) + ";" + n(cx) + ";" + n(cy) +
                       ";" + n(cx) + ";" + n(cy) + ";" + n(p.portX) + ";" + n(p.portY) + ";" + n(p.beachX) + ";" +
                       n(p.beachY) + ";" + n(p.beachFrame) + ";" + n(p.cityX) + ";" + n(p.cityY) + ";" +
                       n(p.symbolX) + ";" + n(p.symbolY) + ";" + n(p.fleetX) + ";" + n(p.fleetY) + "\n";
            }
            Write(data / "db" / "province.csv", out);
        }
        // Names.
        {
            std::string header =
                "#KEY;English;Language 1;Language 2;Language 3;Language 4;Language 5;Language 6;Language 7;"
                "Language 8;Language 9;x\n";
            std::string provinces = header + "# Province names, made by the map tool.\n";
            for (int id = 0; id < m_count; ++id) provinces += TextRow("PROV" + std::to_string(id), P(id).name);
            Write(data / "config" / "province_names.csv", provinces);
            // The file also holds the country names, written by hand: keep every row that is not
            // one of the map's and put the map's anew after them.
            const std::string mapComment = "# Area, region, continent and climate names, made by the map tool.";
            std::string world = header;
            {
                // The old file is read in full and closed at the end of this block before Write
                // replaces it. If there is none, the loop does not run and the map's rows stand
                // alone.
                std::ifstream in(data / "config" / "world_names.csv", std::ios::binary);
                std::string line;
                // Skips the first line, the old header, because a new one is already in place.
                for (bool first = true; std::getline(in, line); first = false) {
                    const std::string key = line.substr(0, line.find(';'));
                    // Decides by key which rows an earlier run made, so that repeated runs do not
                    // pile them up. A row written by hand must not use one of these prefixes, or
                    // it is dropped. The end row goes too and is added again last.
                    const bool mine = key == "REG" || key == "REG_Lake" || key.rfind("AREA_", 0) == 0 ||
                                      key.rfind("REGION_", 0) == 0 || key.rfind("SEAREGION_", 0) == 0 ||
                                      key.rfind("CON_", 0) == 0 || key.rfind("CLIMATE_", 0) == 0 ||
                                      line.rfind(mapComment, 0) == 0 || key == "#EOF";
                    if (!first && !mine) world += line + "\n";
                }
            }
            world += mapComment + "\n";
            std::set<std::string> areas;
            // The set removes repeats, as the provinces of an area share its name, and puts the
            // rows in a fixed order.
            for (const SProv& p : m_p) areas.insert(p.area);
            // Areas are "<region> <number>"; both show the region's shown name.
            const auto shownArea = [](const std::string& a) {
                // Splits at the last space because region names hold spaces themselves: North Sea
                // 12 is shown as the name for North Sea followed by 12. Lake has no number and is
                // returned as it is.
                const size_t space = a.rfind(' ');
                return space == std::string::npos ? a : ShownSeaName(a.substr(0, space)) + a.substr(space);
            };
            for (const std::string& a : areas) world += TextRow(AreaKey(a), a == "-" ? "No area" : shownArea(a));
            for (int r = 0; r < 148; ++r) world += TextRow(RegionKey(r), r == 0 ? "No region" : ShownSeaName(kRegions[r]));
            for (int c = 0; c < 7; ++c) world += TextRow(kContinentKeys[c], c == 0 ? "No continent" : kContinents[c]);
            for (int c = 0; c < 9; ++c) {
                std::string key = "CLIMATE_";
                for (const char* q = kClimates[c]; *q; ++q) key += static_cast<char>(std::toupper(static_cast<unsigned char>(*q)));
                world += TextRow(key, c == 0 ? "No climate" : kClimates[c]);
            }
            // The table ends here: the text reader stops at this row.
            world += "#EOF;;;;;;;;;;;x\n";
            Write(data / "config" / "world_names.csv", world);
        }
    }

  public:
    // What the game's box builder computes from id.tbl, byte for byte.
    static std::string BuildBoundingBoxes(const std::string& idTable) {
        // Each byte goes through uint8_t first, since a plain char may be negative and would
        // spread its sign over the higher bytes.
        auto get32 = [&](size_t at) {
            return static_cast<int32_t>(static_cast<uint8_t>(idTable[at]) | static_cast<uint8_t>(idTable[at + 1]) << 8 |
                                        static_cast<uint8_t>(idTable[at + 2]) << 16 |
                                        static_cast<uint32_t>(static_cast<uint8_t>(idTable[at + 3])) << 24);
        };
        auto get16 = [&](size_t at) {
            return static_cast<int16_t>(static_cast<uint8_t>(idTable[at]) | static_cast<uint8_t>(idTable[at + 1]) << 8);
        };
        const int32_t n = get32(0);
        struct SBox {
            // Starts inside out. A province without any run keeps these figures, and they are
            // written as they stand.
            int32_t minX = kMapWidth, minY = kMapHeight, maxX = 0, maxY = 0;
        };
        std::vector<SBox> boxes(kMaxProvinces);
        // The records follow the count and the row starts: 4 + 4 * 11,520 = 46,084 bytes in.
        const size_t base = 4 + 4 * kMapHeight;
        for (int y = 0; y < kMapHeight; ++y) {
            const int32_t first = get32(4 + 4 * static_cast<size_t>(y));
            // A row ends where the next one starts; the last row ends at the record count.
            const int32_t last = y + 1 < kMapHeight ? get32(4 + 4 * static_cast<size_t>(y + 1)) : n;
            for (int32_t r = first; r < last; ++r) {
                const int x = get16(base + 4 * static_cast<size_t>(r));
                const int id = get16(base + 4 * static_cast<size_t>(r) + 2);
                // Skips Antarctica and the records that close a row, which both carry id 0, and
                // the very last record, which has no follower to give its end.
                if (id == 0 || id == 10000 || id < 0 || id >= kMaxProvinces || r + 1 >= n) continue;
                const int next = get16(base + 4 * static_cast<size_t>(r + 1));
                SBox& b = boxes[static_cast<size_t>(id)];
                if (x < kMapWidth / 2) {
                    b.minX = std::min(b.minX, x);
                    b.maxX = std::max(b.maxX, next);
                } else {
                    b.minX = std::min(b.minX, x);
                    // The run lies in the eastern half, past all seen so far, of a province that
                    // already touches the left edge: it crosses the date line. Its left side then
                    // moves to a negative x instead of its right side to the far edge. With 0 to
                    // 50 seen, a run at 29,900 gives minX -52.
                    if (x > b.maxX && b.minX <= 1)
                        b.minX = std::min(b.minX, x - kMapWidth);
                    else
                        b.maxX = std::max(b.maxX, next);
                }
                // maxY is the last row itself, while maxX is the x where the next run starts, one
                // past the last pixel.
                b.minY = std::min(b.minY, y);
                b.maxY = std::max(b.maxY, y);
            }
        }
        std::string out;
        for (SBox& b : boxes) {
            // Moves a box across the date line back to a positive left side: -52 and 50 become
            // 29,900 and 30,002, so maxX may exceed the map width.
            if (b.minX < 0) b.minX += kMapWidth, b.maxX += kMapWidth;
            Put32(out, static_cast<uint32_t>(b.minX));
            Put32(out, static_cast<uint32_t>(b.minY));
            Put32(out, static_cast<uint32_t>(b.maxX));
            Put32(out, static_cast<uint32_t>(b.maxY));
        }
        return out;
    }

  private:
    // -----------------------------------------------------------------------------------------
    // Light-map levels: level 0 is the raster; levels 1 to 3 take the majority of each square
    // (ties to the lowest id) and then put back any province the squares lost.
    struct SLevelImage {
        int w = 0, h = 0, rep = 1;  // rep: level pixels per image pixel
        // Aims at the raster itself or at own. Moving the image keeps the vector's storage and so
        // this pointer; a plain copy would still aim at the storage of the first image.
        const uint16_t* ids = nullptr;
        std::vector<uint16_t> own;
        // Wraps east to west and repeats the first and last rows, so callers may ask for pixels
        // just outside.
        int Id(int x, int y) const {
            x = ((x % w) + w) % w;
            y = std::clamp(y, 0, h - 1);
            return ids[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        }
    };

    // Each raster cell is used as it is while a level pixel is no larger than a cell: divisor 8 at
    // level 1 gives rep 4, four level pixels per cell. Otherwise cells are merged: divisor 1 at
    // level 2 merges squares of 4 by 4.
    SLevelImage MakeLevel(int z) {
        SLevelImage img;
        const int scale = 1 << z;
        if (scale <= D) {
            img.w = W, img.h = H, img.rep = D / scale, img.ids = m_lab.data();
            return img;
        }
        const int f = scale / D;
        img.w = W / f, img.h = H / f;
        img.own.assign(static_cast<size_t>(img.w) * static_cast<size_t>(img.h), 0);
        // Shared by all squares: seen lists the ids met in the current one, so just those counts
        // are reset and not one per province.
        std::vector<int> counts(static_cast<size_t>(m_count), 0);
        // How many image pixels each province holds, needed below to find the lost ones and to
        // know who can spare a pixel.
        std::vector<int> present(static_cast<size_t>(m_count), 0);
        std::vector<uint16_t> seen;
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                seen.clear();
                for (int j = 0; j < f; ++j)
                    for (int i = 0; i < f; ++i) {
                        const uint16_t id = m_lab[At(x * f + i, y * f + j)];
                        if (counts[id]++ == 0) seen.push_back(id);
                    }
                int best = -1, bestCount = 0;
                for (uint16_t id : seen) {
                    if (counts[id] > bestCount || (counts[id] == bestCount && id < best)) best = id, bestCount = counts[id];
                    counts[id] = 0;
                }
                img.own[static_cast<size_t>(y) * static_cast<size_t>(img.w) + static_cast<size_t>(x)] = static_cast<uint16_t>(best);
                ++present[static_cast<size_t>(best)];
            }
        for (const SProv& p : m_p) {
            if (present[static_cast<size_t>(p.id)] > 0) continue;
            bool placed = false;
            for (int y = p.minY; y <= p.maxY && !placed; ++y)
                for (int x = p.minX; x <= p.maxX && !placed; ++x) {
                    if (m_lab[At(x, y)] != p.id) continue;
                    uint16_t& cell = img.own[static_cast<size_t>(y / f) * static_cast<size_t>(img.w) + static_cast<size_t>(x / f)];
                    // A province down to its last pixel is not overwritten, or rescuing one
                    // province would lose another.
                    if (present[cell] < 2) continue;
                    // Keeps the counts true after each swap, since later rescues rely on them.
                    --present[cell];
                    cell = static_cast<uint16_t>(p.id);
                    ++present[static_cast<size_t>(p.id)];
                    placed = true;
                }
            if (!placed) Fail("province " + std::to_string(p.id) + " lost at level " + std::to_string(z));
        }
        img.ids = img.own.data();
        return img;
    }

    // Searches the leading land neighbours, at most 16, and gives -1 past that. The two provinces
    // usually have different slots for each other, as each list has its own order.
    int Slot(int owner, int other) const {
        const SProv& p = m_p[static_cast<size_t>(m_byId[static_cast<size_t>(owner)])];
        const int slots = std::min(kBorderSlots, p.landNeighbours);
        for (int s = 0; s < slots; ++s)
            if (p.nb[static_cast<size_t>(s)].id == other) return s;
        return -1;
    }
    // Reads a table that PrepareLightTables fills, which must have run first.
    int KindOf(int id) const { return m_kindOf[static_cast<size_t>(id)]; }
    bool LandId(int id) const { return id != 0 && KindOf(id) == kLand; }

    // Border request (kBorderCodeBit | variant | slot << 1) or 0 at an image pixel.
    int Border(const SLevelImage& img, int x, int y, bool inward) const {
        const int p = img.Id(x, y);
        if (!LandId(p)) return 0;
        static constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        // 99 stands for no slot found, above the highest real one, 15. Where several neighbours
        // meet, the lowest slot wins, which is the one with the longest shared edge.
        int bestSlot = 99;
        for (const auto& s : kSteps) {
            if (y + s[1] < 0 || y + s[1] >= img.h) continue;
            const int q = img.Id(x + s[0], y + s[1]);
            if (q == p || !LandId(q)) continue;
            const int slot = Slot(p, q);
            if (slot >= 0) bestSlot = std::min(bestSlot, slot);
        }
        // Variant 1 is the pixel right at the border; slot 3 gives the code bit with 1 and 6.
        if (bestSlot < 99) return kBorderCodeBit | 1 | bestSlot << 1;
        if (!inward) return 0;
        // Second line of the border, variant 0: the pixel one step away is still this province and
        // the one two steps away is another.
        for (const auto& s : kSteps) {
            if (y + 2 * s[1] < 0 || y + 2 * s[1] >= img.h) continue;
            if (img.Id(x + s[0], y + s[1]) != p) continue;
            const int q = img.Id(x + 2 * s[0], y + 2 * s[1]);
            if (q == p || !LandId(q)) continue;
            const int slot = Slot(p, q);
            if (slot >= 0) bestSlot = std::min(bestSlot, slot);
        }
        return bestSlot < 99 ? (kBorderCodeBit | bestSlot << 1) : 0;
    }

    // Coasts and borders darker; relief a little brighter.
    int Light(const SLevelImage& img, int x, int y) const {
        // Looks at the 5 by 5 pixels around. The coast outranks nearness to it, and that outranks
        // a land border, so the line along the shore is not broken where a border meets it.
        const int p = img.Id(x, y);
        const int kind = KindOf(p);
        const bool water = kind == kSea || kind == kLake;
        const int base = m_baseLight[static_cast<size_t>(p)];
        bool coast = false, near = false, border = false;
        for (int j = -2; j <= 2; ++j)
            for (int i = -2; i <= 2; ++i) {
                if ((!i && !j) || y + j < 0 || y + j >= img.h) continue;
                const int q = img.Id(x + i, y + j);
                const int qk = KindOf(q);
                const bool qWater = qk == kSea || qk == kLake;
                const bool adjacent = std::abs(i) + std::abs(j) == 1;
                // A pixel that shares a side and differs in being water makes this one coast;
                // diagonal ones and those two steps away make it near. Antarctica counts as land
                // here.
                if (qWater != water) (adjacent ? coast : near) = true;
                else if (adjacent && q != p && !water) border = true;
            }
        if (coast) return water ? 26 : 24;
        if (near) return water ? 33 : 34;
        // Sinks below the province's own light, so the line shows on any terrain: 38 on clear land
        // at 46, 44 on mountains at 52.
        if (border) return base - 8;
        return base;
    }

    // Kind and plain light of every id, so that the per-pixel work needs no lookups by name.
    void PrepareLightTables() {
        m_kindOf.assign(static_cast<size_t>(m_count), static_cast<uint8_t>(kSea));
        m_baseLight.assign(static_cast<size_t>(m_count), 40);
        for (const SProv& p : m_p) {
            const size_t id = static_cast<size_t>(p.id);
            m_kindOf[id] = static_cast<uint8_t>(p.kind);
            // Relief stands out from the plain 46 of land: mountains 52, hills 49, and the
            // overgrown or wet terrains lower at 42.
            int base = p.kind == kSea || p.kind == kLake ? 40 : p.kind == kAntarctic ? 54 : 46;
            if (p.kind == kLand) {
                if (p.terrain == "mountain") base = 52;
                else if (p.terrain == "hills") base = 49;
                else if (p.terrain == "forest" || p.terrain == "jungle" || p.terrain == "marsh") base = 42;
            }
            m_baseLight[id] = static_cast<uint8_t>(base);
        }
    }

    // Palette value (id or border request) and light of every image pixel, once: a level pixel
    // only looks them up. Rows are split over a few threads; each writes its own rows.
    void ImagePixels(const SLevelImage& img, bool inward, std::vector<uint16_t>& value, std::vector<uint8_t>& light) const {
        // Sized before the threads start, because a vector must not grow while others write to it.
        const size_t size = static_cast<size_t>(img.w) * static_cast<size_t>(img.h);
        value.assign(size, 0);
        light.assign(size, 0);
        auto rows = [&](int from, int to) {
            for (int y = from; y < to; ++y)
                for (int x = 0; x < img.w; ++x) {
                    const size_t k = static_cast<size_t>(y) * static_cast<size_t>(img.w) + static_cast<size_t>(x);
                    const int border = Border(img, x, y, inward);
                    // A border code takes the place of the id in the palette value; the id itself
                    // can still be read from the image.
                    value[k] = static_cast<uint16_t>(border ? border : img.Id(x, y));
                    light[k] = static_cast<uint8_t>(Light(img, x, y));
                }
        };
        // Each thread gets a band of rows, 0 to 2,879 for the first of 11,520. The bands don't
        // overlap and everything else is just read, so no lock is needed.
        const int threads = 4;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back(rows, img.h * t / threads, img.h * (t + 1) / threads);
        // The workers use this function's variables by reference, so they must end before it
        // returns.
        for (std::thread& w : workers) w.join();
    }

    void WriteLevels() {
        PrepareLightTables();
        std::vector<uint16_t> values;
        std::vector<uint8_t> lights;
        for (int z = 0; z < 4; ++z) {
            const SLevelImage img = MakeLevel(z);
            // The block grid halves per level: 936 by 360 at level 0, 117 by 45 at level 3. Rows
            // are rounded up so that no part row is cut off.
            const int columns = 936 >> z, rows = (360 + (1 << z) - 1) >> z;
            const int lw = kMapWidth >> z, lh = kMapHeight >> z;
            CLevelWriter level(columns * rows);
            SEncodeStats stats;
            SBlockPixels px;
            // The second border line is drawn on the two finest levels only.
            ImagePixels(img, z <= 1, values, lights);
            // Level pixel to image pixel: the level wraps east-west and repeats its last row.
            auto image = [&](int lx, int ly) {
                // The edge lights ask for pixels one past the block, which at the right side of
                // the map wrap to column 0 and at the bottom read the last row again.
                const int ix = ((lx % lw + lw) % lw) / img.rep, iy = std::min(ly, lh - 1) / img.rep;
                return static_cast<size_t>(iy) * static_cast<size_t>(img.w) + static_cast<size_t>(ix);
            };
            // Blocks whose image pixels (with the edges the light reaches) hold one value and one
            // light are most of the world; they are encoded once per value and light.
            std::map<std::tuple<uint16_t, uint16_t, uint8_t>, std::string> uniform;
            auto uniformKey = [&](int x0, int y0, std::tuple<uint16_t, uint16_t, uint8_t>& key) {
                const size_t first = image(x0, y0);
                key = {values[first], img.ids[first], lights[first]};
                // Goes up to and including the pixel after the block, because the edge lights come
                // from there. A block that is plain inside but has a differing edge must not share
                // its bytes.
                const int iy0 = std::min(y0, lh - 1) / img.rep, iy1 = std::min(y0 + kBlockSize, lh - 1) / img.rep;
                const int ix0 = x0 / img.rep, span = (x0 + kBlockSize) / img.rep - ix0;
                for (int iy = iy0; iy <= iy1; ++iy)
                    for (int d = 0; d <= span; ++d) {
                        const size_t at = static_cast<size_t>(iy) * static_cast<size_t>(img.w) +
                                          static_cast<size_t>((ix0 + d) % img.w);
                        if (values[at] != values[first] || img.ids[at] != img.ids[first] || lights[at] != lights[first])
                            return false;
                    }
                return true;
            };
            for (int br = 0; br < rows; ++br)
                for (int bc = 0; bc < columns; ++bc) {
                    const int x0 = bc * kBlockSize, y0 = br * kBlockSize;
                    std::tuple<uint16_t, uint16_t, uint8_t> key;
                    const bool same = uniformKey(x0, y0, key);
                    if (same) {
                        // Reuses the bytes of an earlier block with the same value, owner and
                        // light, which saves encoding most of the open ocean again.
                        if (auto it = uniform.find(key); it != uniform.end()) {
                            level.Put(br * columns + bc, it->second, stats);
                            continue;
                        }
                    }
                    for (int j = 0; j < kBlockSize; ++j)
                        for (int i = 0; i < kBlockSize; ++i) {
                            const int k = j * kBlockSize + i;
                            const size_t at = image(x0 + i, y0 + j);
                            px.value[k] = values[at];
                            px.owner[k] = img.ids[at];
                            px.light[k] = lights[at];
                        }
                    // One entry more than the block is wide, so the corner pixel is in both edges.
                    for (int k = 0; k <= kBlockSize; ++k) {
                        px.rightLight[k] = lights[image(x0 + kBlockSize, y0 + k)];
                        px.bottomLight[k] = lights[image(x0 + k, y0 + kBlockSize)];
                    }
                    const std::string block = EncodeBlock(px, 2, stats);
                    if (same) uniform.emplace(key, block);
                    level.Put(br * columns + bc, block, stats);
                }
            m_report.droppedCodeBlocks += stats.droppedCodeBlocks;
            m_report.maxPalette = std::max(m_report.maxPalette, stats.maxPalette);
            Write(fs::path(m_o.dataFolder) / "map" / ("lightmap" + std::to_string(z + 1) + ".tbl"), level.Finish());
            // The image ends with this turn of the loop, so the minimap needs a copy. When the
            // level used the raster directly, own is empty and the cells are copied through ids.
            if (z == 3) m_level3 = img.own.empty() ? std::vector<uint16_t>(img.ids, img.ids + static_cast<size_t>(img.w) * static_cast<size_t>(img.h)) : img.own, m_level3W = img.w, m_level3H = img.h;
        }
    }

    // -----------------------------------------------------------------------------------------
    SRgb Colour(int id) const {
        // The kind is tested before the terrain. Land with a terrain not named here, such as
        // clear, gets the last colour.
        const SProv& p = m_p[static_cast<size_t>(m_byId[static_cast<size_t>(id)])];
        if (p.kind == kSea) return {40, 70, 130};
        if (p.kind == kLake) return {70, 110, 170};
        if (p.kind == kAntarctic) return {230, 235, 240};
        if (p.terrain == "desert") return {200, 180, 120};
        if (p.terrain == "mountain") return {140, 120, 100};
        if (p.terrain == "forest" || p.terrain == "jungle") return {60, 110, 60};
        if (p.terrain == "marsh") return {90, 120, 90};
        if (p.terrain == "hills") return {130, 140, 90};
        return {110, 150, 80};
    }

    // The minimap (250 x 96) and an approximation of the night for its overlay.
    void WriteMinimap() {
        const int w = 250, h = 96;
        std::vector<SRgb> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Takes one level 3 pixel per minimap pixel, without averaging. With a level 3,744
                // wide, x = 1 reads column (3,744 + 7) / 250 = 15, and the last, 249, reads 3,729,
                // still inside.
                const int lx = (x * m_level3W + m_level3W / (2 * w)) / w, ly = (y * m_level3H + m_level3H / (2 * h)) / h;
                pixels.push_back(Colour(m_level3[static_cast<size_t>(ly) * static_cast<size_t>(m_level3W) + static_cast<size_t>(lx)]));
            }
        Write(fs::path(m_o.dataFolder) / "gfx" / "interface" / "minimap.bmp", EncodeBmp24(w, h, pixels));
        Write(fs::path(m_o.dataFolder) / "gfx" / "interface" / "minimap_day.bmp", EncodeMinimapNight(w, h));
    }

    // The 1936 tables for the scenario writer: owners (also the controllers and, on the capital's
    // continent, the national provinces), capitals and areas.
    void WriteOut() {
        // Keyed by the owner's number, so the lines come out in the order of the tags, with ids
        // rising within each line.
        std::map<int, std::vector<int>> owned;
        std::map<int, int> capitals;
        for (int id = 1; id < m_count; ++id) {
            const SProv& p = P(id);
            if (p.kind != kLand) continue;
            owned[p.owner].push_back(id);
            if (p.city >= 0 && m_t.cities[static_cast<size_t>(p.city)].capital) {
                // A second capital would silently replace the first and change which provinces
                // count as national.
                if (capitals.count(p.owner)) Fail(std::string("two capitals for ") + kTags[p.owner]);
                capitals[p.owner] = id;
            }
        }
        std::string owners, national, caps;
        for (const auto& [tag, ids] : owned) {
            owners += kTags[tag];
            for (int id : ids) owners += " " + std::to_string(id);
            owners += "\n";
            const auto cap = capitals.find(tag);
            national += kTags[tag];
            // A country without a capital on the map has no home continent to compare with, so all
            // it owns is national. Economy treats such a country in the same way.
            for (int id : ids)
                if (cap == capitals.end() || P(id).continent == P(cap->second).continent) national += " " + std::to_string(id);
            national += "\n";
            if (cap != capitals.end()) caps += std::string(kTags[tag]) + " " + std::to_string(cap->second) + "\n";
        }
        std::map<std::string, std::vector<int>> areas;
        // Starts at 0, unlike the owners above, so Antarctica is listed under its dash.
        for (int id = 0; id < m_count; ++id) areas[P(id).area].push_back(id);
        std::string areaText;
        for (const auto& [name, ids] : areas) {
            // Quoted because the names contain spaces and the ids after them are separated by
            // spaces as well.
            areaText += "\"" + name + "\"";
            for (int id : ids) areaText += " " + std::to_string(id);
            areaText += "\n";
        }
        const fs::path out = m_o.outFolder;
        Write(out / "owners.txt", owners);
        Write(out / "controllers.txt", owners);
        Write(out / "national.txt", national);
        Write(out / "capitals.txt", caps);
        Write(out / "areas.txt", areaText);
    }

    const SMapOptions& m_o;
    const SWorldTables& m_t;
    const int D, W, H;
    const std::vector<uint16_t>& m_zone;
    const std::vector<uint8_t>& m_barrier;
    std::vector<uint16_t>& m_lab;
    SMapReport& m_report;
    // In label order with Antarctica first. Collect fills it and no later step adds or removes
    // entries, which is what keeps references and pointers into it valid.
    std::vector<SProv> m_p;
    std::vector<int> m_index;  // label -> m_p index
    std::vector<int> m_byId;   // id -> m_p index
    std::vector<uint8_t> m_kindOf, m_baseLight;  // by id
    // Ids run from 0 to one below this without gaps.
    int m_count = 0;
    std::vector<SAdjDef> m_defs;
    // The bytes of id.tbl, kept so that the bounding boxes are worked out from exactly what was
    // written.
    std::string m_idTable;
    std::vector<uint16_t> m_level3;
    int m_level3W = 0, m_level3H = 0;
};

}  // namespace

// Makes the box builder available outside, as the class itself is hidden in this source file. It
// needs a complete id table and no writer object.
std::string BuildBoundingBoxTable(const std::string& idTable) { return CWorldWriter::BuildBoundingBoxes(idTable); }

// The raster is changed in place: it comes in with labels, 0 for Antarctica and s + 1 for seed s,
// and goes out with final province ids. The seed callback is asked once for each index below
// seedCount, in rising order. A failed check or write leaves by std::runtime_error.
void WriteWorld(const SMapOptions& options, const SWorldTables& tables, int divisor, int width, int height,
                const std::vector<uint16_t>& zone, const std::vector<uint8_t>& barrier, std::vector<uint16_t>& lab,
                size_t seedCount, const std::function<SSeedInfo(size_t)>& seed, SMapReport& report) {
    CWorldWriter writer(options, tables, divisor, width, height, zone, barrier, lab, report);
    writer.Run(seedCount, seed);
}

}  // namespace maptool
