/*
 * Turns country outlines and the world tables into a grid of provinces and hands the result to the
 * world writer. BuildMap drives it: outlines are painted into a raster of zones, the water is
 * sorted out, seeds are strewn over land and sea, and every seed grows over cells of its own zone
 * until the fronts meet. The steps share one raster, whose zone, barrier and label arrays each
 * step reads and changes, so their order matters: cities are settled before small islands vanish,
 * straits come after the lakes, and each change to the seeds needs a new partition. Label s + 1
 * stands for entry s of the seed list throughout.
 */
#include "MapBuilder.h"

#include "../../src/core/Random.h"
#include "../BmpFile.h"
#include "LightMap.h"
#include "MapWriter.h"
#include "NameTables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace maptool {

// ---------------------------------------------------------------------------------------------
// Projection: x linear in longitude (hour 0 is midnight at Greenwich), y through a monotone knot
// table (the equator at 5,760, 72 pixels a degree, 80 degrees north and south at the map's edges).

namespace {
// Full-size pixels, before the divisor: longitude 0 lands on x = 180 * 83.2 = 14,976.
constexpr double kPixelsPerDegreeX = 83.2;
struct SKnot {
    double lat, y;
};
// Latitudes must fall and y must rise from knot to knot, since the lookups take the first segment
// that reaches the value and divide by the differences.
constexpr SKnot kKnots[] = {{80, 0}, {0, 5760}, {-80, 11520}};
}  // namespace

double ProjectX(double lon) { return (lon + 180.0) * kPixelsPerDegreeX; }

// Latitude 40 lies in the first segment, so y = 0 + 40 * 5760 / 80 = 2880. Beyond either end knot
// the line goes on at 72 pixels a degree, so outlines that pass the map's edge get a y outside it
// instead of being squeezed onto the edge.
double ProjectY(double lat) {
    const size_t n = std::size(kKnots);
    if (lat >= kKnots[0].lat) return kKnots[0].y + (kKnots[0].lat - lat) * 72.0;
    for (size_t i = 0; i + 1 < n; ++i) {
        const SKnot& a = kKnots[i];
        const SKnot& b = kKnots[i + 1];
        if (lat >= b.lat) return a.y + (a.lat - lat) * (b.y - a.y) / (a.lat - b.lat);
    }
    return kKnots[n - 1].y + (kKnots[n - 1].lat - lat) * 72.0;
}

// The inverse of ProjectY: y = 2880 gives 80 - 2880 * 80 / 5760 = 40. A negative y needs no case
// of its own, because the first segment catches it and extends upwards.
double UnprojectLat(double y) {
    const size_t n = std::size(kKnots);
    for (size_t i = 0; i + 1 < n; ++i) {
        const SKnot& a = kKnots[i];
        const SKnot& b = kKnots[i + 1];
        if (y <= b.y) return a.lat - (y - a.y) * (a.lat - b.lat) / (b.y - a.y);
    }
    return kKnots[n - 1].lat - (y - kKnots[n - 1].y) / 72.0;
}

namespace {

// A zone value says what a cell is: 0 is sea, 1 to 443 is land and names its owner, 1000 and 1001
// are lake and Antarctica, and 2000 + i is entry i of the fixed water table. The comparisons with
// kFixedZone rely on fixed water having the highest values.
constexpr uint16_t kSeaZone = 0;
constexpr uint16_t kLakeZone = 1000;
constexpr uint16_t kAntarcticZone = 1001;
constexpr uint16_t kFixedZone = 2000;
// As a label this marks a cell that no seed has reached; as a component's `around` it means that
// no usable neighbour was found.
constexpr uint16_t kUnassigned = 0xFFFF;

bool IsLandZone(uint16_t z) { return z >= 1 && z < 444; }

// Areas in map pixels (scaled by the divisor squared).
constexpr long long kTinyIsland = 48;     // smaller unlisted islands become water
// At divisor 4 a cell counts as 16 pixels, so 62 cells (992) are still a pond and 63 cells (1,008)
// are not.
constexpr long long kPond = 1000;          // smaller enclosed water becomes land
constexpr long long kOwnIsland = 2400;    // smaller unseeded islands join a province of their owner

// A starting point of a province. Its place in the seed list fixes its label, so seeds may be
// appended but not removed or reordered once labels exist.
struct SSeed {
    int x, y;
    uint16_t zone;
    // Cities and fixed water; Relax leaves these where they are.
    bool forced;
    // The id from the tables for cities and fixed water, 0 for the other seeds.
    int wantedId;
    // Index into the city table, or -1.
    int city;
};

class CRaster {
public:
    // D, W and H are set before the body runs, so Size() is valid here. The label array stays
    // empty until BuildMap assigns it, which has to happen before the first Partition.
    CRaster(int divisor) : D(divisor), W(kMapWidth / divisor), H(kMapHeight / divisor) {
        zone.assign(Size(), kSeaZone);
        barrier.assign(Size(), 0);
    }
    size_t Size() const { return static_cast<size_t>(W) * static_cast<size_t>(H); }
    size_t At(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x); }
    double X(double lon) const { return ProjectX(lon) / D; }
    double Y(double lat) const { return ProjectY(lat) / D; }
    // Goes through the cell's centre, hence the half, and scales back to full-size pixels before
    // the projection is inverted.
    SLonLat LonLat(int x, int y) const {
        return {(x + 0.5) * D / kPixelsPerDegreeX - 180.0, UnprojectLat((y + 0.5) * D)};
    }
    // The second modulo handles negative columns: -1 gives -1 + W, the last column.
    int Wrap(int x) const { return ((x % W) + W) % W; }

    const int D, W, H;
    std::vector<uint16_t> zone;
    std::vector<uint8_t> barrier;  // river index + 1
    // 0 for Antarctica, s + 1 for the province of seeds[s], kUnassigned for cells not reached.
    // With 16 bits and the two highest values taken as marks, there is room for 65,533 seeds.
    std::vector<uint16_t> lab;
};

// Rings in raster cells, longitude unwrapped so that no edge jumps across the 180th meridian.
std::vector<std::vector<std::pair<double, double>>> ToCells(const CRaster& r, const std::vector<CRing>& rings) {
    std::vector<std::vector<std::pair<double, double>>> out;
    for (const CRing& ring : rings) {
        std::vector<std::pair<double, double>> cells;
        // The shift is carried from point to point. After 179, a point at -179 is 358 degrees
        // away, so it becomes 181 and the shift 360; a following -178 becomes 182 at once. Columns
        // may therefore lie outside the raster, and the callers wrap them when painting.
        double shift = 0, previous = 0;
        for (size_t i = 0; i < ring.size(); ++i) {
            double lon = ring[i].lon + shift;
            if (i > 0) {
                while (lon - previous > 180) lon -= 360, shift -= 360;
                while (previous - lon > 180) lon += 360, shift += 360;
            }
            previous = lon;
            cells.push_back({r.X(lon), r.Y(ring[i].lat)});
        }
        out.push_back(std::move(cells));
    }
    return out;
}

// Even-odd fill at cell centres; `paint` gets every cell inside (x wrapped).
template <class F>
void FillRings(const CRaster& r, const std::vector<CRing>& rings, F paint) {
    // The crossings of all rings go into one list, so a ring inside another flips the parity and
    // stays unpainted as a hole.
    std::vector<std::pair<int, double>> crossings;
    for (const auto& ring : ToCells(r, rings)) {
        for (size_t i = 0; i < ring.size(); ++i) {
            auto [x0, y0] = ring[i];
            auto [x1, y1] = ring[(i + 1) % ring.size()];
            // A level edge crosses no row centre, and the interpolation below would divide by
            // zero.
            if (y0 == y1) continue;
            if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1);
            // Takes the rows whose centre lies in [y0, y1). An edge from 1.5 to 3.5 gets rows 1
            // and 2, and the edge that goes on from 3.5 starts with row 3, so a shared corner is
            // counted once and the parity holds.
            const int first = std::max(0, static_cast<int>(std::ceil(y0 - 0.5)));
            const int last = std::min(r.H - 1, static_cast<int>(std::ceil(y1 - 0.5)) - 1);
            for (int row = first; row <= last; ++row) {
                const double yc = row + 0.5;
                crossings.push_back({row, x0 + (yc - y0) * (x1 - x0) / (y1 - y0)});
            }
        }
    }
    // Sorts by row, then by x, which puts the entry and exit of each span side by side.
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        // Stepping back by one makes the loop's += 2 advance by one, so pairing starts again with
        // the first crossing of the next row. At i = 0 the unsigned index wraps round and comes
        // back to 1.
        if (crossings[i].first != crossings[i + 1].first) {  // an odd row: a ring left open
            --i;
            continue;
        }
        const int row = crossings[i].first;
        // Cells whose centre lies in [left, right), the same half-open rule as for the rows, so
        // two areas with a common border neither overlap nor leave a gap.
        const int a = static_cast<int>(std::ceil(crossings[i].second - 0.5));
        const int b = static_cast<int>(std::ceil(crossings[i + 1].second - 0.5));
        // The second condition stops after one full turn, so that a span wider than the raster
        // does not paint cells twice.
        for (int x = a; x < b && x - a < r.W; ++x) paint(r.Wrap(x), row);
    }
}

// A 4-connected line of the given width in map pixels along the points.
template <class F>
void DrawLine(const CRaster& r, const CRing& points, int width, F paint) {
    // A line never gets thinner than one cell, however large the divisor. `points` must hold at
    // least one point, as the first is read without a test, and `paint` must bear being called
    // repeatedly for a cell because the stamps overlap.
    const int cells = std::max(1, width / r.D);
    // An even width leans right and down: 4 cells cover offsets -1 to 2.
    const int before = (cells - 1) / 2;
    auto stamp = [&](int x, int y) {
        for (int dy = 0; dy < cells; ++dy)
            for (int dx = 0; dx < cells; ++dx) {
                const int yy = y - before + dy;
                if (yy >= 0 && yy < r.H) paint(r.Wrap(x - before + dx), yy);
            }
    };
    CRing ring = points;
    std::vector<CRing> one{ring};
    const auto cellsOf = ToCells(r, one)[0];
    int px = static_cast<int>(std::floor(cellsOf[0].first)), py = static_cast<int>(std::floor(cellsOf[0].second));
    stamp(px, py);
    for (size_t i = 1; i < cellsOf.size(); ++i) {
        const auto [x0, y0] = cellsOf[i - 1];
        const auto [x1, y1] = cellsOf[i];
        // At least four samples per cell along the longer axis, so neither coordinate moves by
        // more than one cell between samples and the corner test below sees each diagonal step.
        const int steps = static_cast<int>(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0)) * 4)) + 1;
        for (int s = 1; s <= steps; ++s) {
            const int x = static_cast<int>(std::floor(x0 + (x1 - x0) * s / steps));
            const int y = static_cast<int>(std::floor(y0 + (y1 - y0) * s / steps));
            if (x == px && y == py) continue;
            // Without the extra corner cell a 4-connected flood would still be stopped by a
            // diagonal line, but a carved channel would fall apart into separate pieces of water.
            if (x != px && y != py) stamp(x, py);  // keep the line 4-connected
            stamp(x, y);
            px = x, py = y;
        }
    }
}

// The one span fill of the map: from (x0, y0) over the 4-connected cells for which `ok` holds,
// never across the seam. `fill(left, right, y)` takes each span, either before its neighbours are
// seeded (when it only marks) or after (when it changes the cells `ok` reads).
enum class EFillOrder { kFillThenSeed, kSeedThenFill };

// A stack of start cells replaces recursion, so large oceans cannot exhaust the call stack. After
// `fill` has run on a span, `ok` must fail there; otherwise neighbouring rows would seed each
// other for ever.
template <class Ok, class Fill>
void SpanFill(int w, int h, int x0, int y0, EFillOrder order, Ok ok, Fill fill) {
    std::vector<std::pair<int, int>> stack{{x0, y0}};
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        // A cell can be stacked from the row above and from the row below, so it may have been
        // filled by the time it is popped.
        if (!ok(x, y)) continue;
        int left = x, right = x;
        while (left > 0 && ok(left - 1, y)) --left;
        while (right < w - 1 && ok(right + 1, y)) ++right;
        if (order == EFillOrder::kFillThenSeed) fill(left, right, y);
        for (int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= h) continue;
            // Stacks one cell for each run in the neighbouring row: if 2, 3 and 5 pass under a
            // span from 1 to 6, cells 2 and 5 are pushed, and widening the span finds the rest.
            for (int i = left; i <= right; ++i)
                if (ok(i, ny) && (i == left || !ok(i - 1, ny))) stack.push_back({i, ny});
        }
        if (order == EFillOrder::kSeedThenFill) fill(left, right, y);
    }
}

// Span flood fill over 4-connected cells for which `match` holds, marking what it visits.
class CFlood {
public:
    // Keeps a reference to the raster, which must outlive the flood. The marks last across calls
    // of Run, which lets a scan over the whole raster visit each component once.
    explicit CFlood(const CRaster& r) : m_r(r), m_seen(r.Size(), false) {}
    bool Seen(size_t i) const { return m_seen[i]; }
    template <class M, class V>
    void Run(int x0, int y0, M match, V visit) {
        auto ok = [&](int x, int y) { return !m_seen[m_r.At(x, y)] && match(x, y); };
        SpanFill(m_r.W, m_r.H, x0, y0, EFillOrder::kFillThenSeed, ok, [&](int left, int right, int y) {
            for (int i = left; i <= right; ++i) {
                m_seen[m_r.At(i, y)] = true;
                visit(i, y);
            }
        });
    }
    // A flood without marks, for visits that change the cell so that `match` no longer holds.
    template <class M, class V>
    static void Paint(const CRaster& r, int x0, int y0, M match, V visit) {
        SpanFill(r.W, r.H, x0, y0, EFillOrder::kSeedThenFill, match, [&](int left, int right, int y) {
            for (int i = left; i <= right; ++i) visit(i, y);
        });
    }
    void Forget(int x0, int y0, uint16_t z) {  // clears the marks of one component again
        auto ok = [&](int x, int y) { return m_seen[m_r.At(x, y)] && m_r.zone[m_r.At(x, y)] == z; };
        SpanFill(m_r.W, m_r.H, x0, y0, EFillOrder::kFillThenSeed, ok, [&](int left, int right, int y) {
            for (int i = left; i <= right; ++i) m_seen[m_r.At(i, y)] = false;
        });
    }

private:
    const CRaster& m_r;
    std::vector<bool> m_seen;
};

// ---------------------------------------------------------------------------------------------
// Steps 1 to 3: outlines, 1936 owners and corrections, water.

void PaintWorld(CRaster& r, const std::vector<SCountryShape>& shapes, const SWorldTables& t) {
    // Gathered over all shapes so that the exception names every gap in the table, not just the
    // first.
    std::vector<std::string> unknown;
    for (const SCountryShape& shape : shapes) {
        uint16_t value;
        if (shape.name == "Antarctica") {
            value = kAntarcticZone;
        } else if (std::find(t.dropShapes.begin(), t.dropShapes.end(), shape.name) != t.dropShapes.end()) {
            continue;
        } else {
            auto it = t.ownerOfShape.find(shape.name);
            if (it == t.ownerOfShape.end()) {
                unknown.push_back(shape.name);
                continue;
            }
            value = static_cast<uint16_t>(it->second);
        }
        // Shapes are painted in input order; where two overlap, the later one keeps the cell.
        FillRings(r, shape.rings, [&](int x, int y) { r.zone[r.At(x, y)] = value; });
    }
    if (!unknown.empty()) {
        std::string list;
        for (const auto& n : unknown) list += " \"" + n + "\"";
        throw std::runtime_error("outlines without a 1936 owner:" + list);
    }
    // Applied in table order, each seeing the result of those before it. Without `anywhere` a
    // correction changes land alone, so its polygon may reach roughly over the sea; a negative
    // `from` accepts any owner.
    for (const SCorrection& c : t.corrections)
        FillRings(r, {c.polygon}, [&](int x, int y) {
            uint16_t& z = r.zone[r.At(x, y)];
            if (c.anywhere || (IsLandZone(z) && (c.from < 0 || z == c.from))) z = static_cast<uint16_t>(c.tag);
        });
    for (const SNamedLine& lake : t.lakes)
        FillRings(r, {lake.points}, [&](int x, int y) {
            uint16_t& z = r.zone[r.At(x, y)];
            if (IsLandZone(z)) z = kLakeZone;
        });
    // Comes after lakes and corrections and overrides them: land, lake and Antarctica along the
    // line turn to sea.
    for (const SNamedLine& carve : t.carves)
        DrawLine(r, carve.points, carve.width, [&](int x, int y) {
            uint16_t& z = r.zone[r.At(x, y)];
            if (z < kFixedZone) z = kSeaZone;
        });
    // The river index + 1 has to fit into a byte, with 0 meaning no river, hence the limit. Rivers
    // leave the zone alone and mark land cells only, so a stretch across a lake or a carved
    // channel is no barrier.
    for (size_t i = 0; i < t.rivers.size() && i < 254; ++i)
        DrawLine(r, t.rivers[i].points, 1, [&](int x, int y) {
            if (IsLandZone(r.zone[r.At(x, y)])) r.barrier[r.At(x, y)] = static_cast<uint8_t>(i + 1);
        });
}

// Straits and canals after the water is sorted out: they cut the seas they join, which must not
// make those seas look enclosed.
void PaintFixedWater(CRaster& r, const SWorldTables& t) {
    // A canal overwrites whatever it crosses, since it has to cut through land. Other entries take
    // plain sea only, which lets their polygons overlap the coast without eating it; where two
    // overlap, the earlier keeps the cells.
    for (size_t i = 0; i < t.fixedWater.size(); ++i) {
        const SFixedWater& f = t.fixedWater[i];
        const uint16_t value = static_cast<uint16_t>(kFixedZone + i);
        if (f.canal)
            DrawLine(r, f.points, f.width, [&](int x, int y) { r.zone[r.At(x, y)] = value; });
        else
            FillRings(r, {f.points}, [&](int x, int y) {
                uint16_t& z = r.zone[r.At(x, y)];
                if (z == kSeaZone) z = value;
            });
    }
}

// The cells of listed cities, moved onto the nearest land of the city's country when the outline
// puts them just off the coast.
std::vector<std::pair<int, int>> CityCells(const CRaster& r, const SWorldTables& t) {
    std::vector<std::pair<int, int>> cells;
    for (const SCity& c : t.cities) {
        const int cx = r.Wrap(static_cast<int>(std::floor(r.X(c.at.lon))));
        const int cy = std::clamp(static_cast<int>(std::floor(r.Y(c.at.lat))), 0, r.H - 1);
        bool found = false;
        // Grows a square around the city and stops at the first hit, so the smallest radius wins
        // and, within it, the topmost row. The reach is 24 map pixels but at least 2 cells: 24
        // cells at divisor 1, 3 at divisor 8, 2 at divisor 32.
        for (int radius = 0; radius <= std::max(2, 24 / r.D) && !found; ++radius)
            for (int dy = -radius; dy <= radius && !found; ++dy)
                for (int dx = -radius; dx <= radius && !found; ++dx) {
                    const int y = cy + dy;
                    if (y < 0 || y >= r.H) continue;
                    const int x = r.Wrap(cx + dx);
                    // River cells are passed over because a seed on one would grow to both banks.
                    if (IsLandZone(r.zone[r.At(x, y)]) && r.barrier[r.At(x, y)] == 0) {
                        cells.push_back({x, y});
                        found = true;
                    }
                }
        if (!found) throw std::runtime_error("city " + c.name + " lies on no land");
    }
    return cells;
}

// Enclosed water becomes lake (or land when tiny); tiny unlisted islands become water.
struct SComponent {
    // The first cell of the component in scan order, where a later repaint starts.
    int x, y;
    // `around` is the first differing neighbour zone met by the flood, with fixed water left out.
    uint16_t zone, around;
    long long area;
    bool city;
};

// Floods each component of equal zone once, in row order. The seam is not crossed, so water
// touching both map edges may count as two parts.
std::vector<SComponent> Components(const CRaster& r, const std::set<size_t>& cityCells) {
    std::vector<SComponent> parts;
    CFlood flood(r);
    for (int y = 0; y < r.H; ++y)
        for (int x = 0; x < r.W; ++x) {
            if (flood.Seen(r.At(x, y))) continue;
            SComponent c{x, y, r.zone[r.At(x, y)], kUnassigned, 0, false};
            const uint16_t z = c.zone;
            flood.Run(
                x, y, [&](int i, int j) { return r.zone[r.At(i, j)] == z; },
                [&](int i, int j) {
                    ++c.area;
                    c.city = c.city || cityCells.count(r.At(i, j)) > 0;
                    if (c.around != kUnassigned) return;
                    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const int nx = i + dx, ny = j + dy;
                        if (nx < 0 || nx >= r.W || ny < 0 || ny >= r.H) continue;
                        const uint16_t n = r.zone[r.At(nx, ny)];
                        if (n != z && n < kFixedZone) {
                            c.around = n;
                            break;
                        }
                    }
                });
            parts.push_back(c);
        }
    return parts;
}

// Enclosed water becomes lake (or land when tiny); then, on a fresh look, tiny unlisted islands
// become water. Water goes first: drowning an island before would join a lagoon to the ocean.
void CleanComponents(CRaster& r, const std::vector<std::pair<int, int>>& cities, SMapReport& report) {
    std::set<size_t> cityCells;
    for (auto [x, y] : cities) cityCells.insert(r.At(x, y));
    const long long scale = static_cast<long long>(r.D) * r.D;
    // Starts from the component's recorded cell and needs `to` to differ from its zone, or the
    // flood would not end. `around` meets this by the way it is chosen.
    auto repaint = [&](const SComponent& c, uint16_t to) {
        CFlood::Paint(
            r, c.x, c.y, [&](int i, int j) { return r.zone[r.At(i, j)] == c.zone; },
            [&](int i, int j) { r.zone[r.At(i, j)] = to; });
    };
    std::vector<SComponent> parts = Components(r, cityCells);
    // The largest stretch of sea is the ocean and stays. The flag below exempts just one
    // component, even if another has the same area.
    long long ocean = 0;
    for (const SComponent& c : parts)
        if (c.zone == kSeaZone) ocean = std::max(ocean, c.area);
    bool oceanSeen = false;
    for (const SComponent& c : parts) {
        const long long area = c.area * scale;
        if (c.zone == kSeaZone) {
            if (c.area == ocean && !oceanSeen) {
                oceanSeen = true;
                continue;
            }
            if (area < kPond && c.around != kUnassigned) {
                repaint(c, c.around);
                ++report.filledPonds;
            } else {
                repaint(c, kLakeZone);
            }
        } else if (c.zone == kLakeZone && area < kPond && c.around != kUnassigned) {
            repaint(c, c.around);
            ++report.filledPonds;
        }
    }
    // The first pass changed zones, so the old areas and neighbours no longer hold.
    parts = Components(r, cityCells);
    for (const SComponent& c : parts)
        if (IsLandZone(c.zone) && c.area * scale < kTinyIsland && !c.city && c.around != kUnassigned &&
            !IsLandZone(c.around)) {
            repaint(c, c.around);
            ++report.drownedIslands;
        }
}

// ---------------------------------------------------------------------------------------------
// Steps 4 and 5: seeds and the partition.

const SZone& ZoneAt(const SWorldTables& t, SLonLat p) {
    for (const SZone& z : t.zones)
        if (z.box.Holds(p)) return z;
    return t.defaultZone;
}

// City seeds come first, at the index of their city. The rest come from a jittered grid with one
// candidate per grid square, thinned by chance to the spacing that the local zone asks for.
std::vector<SSeed> PlaceSeeds(const CRaster& r, const SWorldTables& t, const std::vector<std::pair<int, int>>& cities,
                              bool dense) {
    std::vector<SSeed> seeds;
    for (size_t i = 0; i < t.cities.size(); ++i) {
        auto [x, y] = cities[i];
        seeds.push_back({x, y, r.zone[r.At(x, y)], true, t.cities[i].id, static_cast<int>(i)});
    }
    int smallest = std::min(t.defaultZone.landSpacing, t.defaultZone.seaSpacing);
    for (const SZone& z : t.zones) smallest = std::min({smallest, z.landSpacing, z.seaSpacing});
    // Dense land spacing shrinks to 0.57, so the grid must get finer too. Apart from rounding, the
    // chance at the tightest spacing is then (0.5 / 0.57)², about 0.77; on the full grid it would
    // be about 3.1, and one candidate per square could not supply enough seeds.
    if (dense) smallest = smallest / 2;
    const int step = std::max(1, smallest / r.D);
    CRandomGenerator random(19360101u);
    const size_t forced = seeds.size();
    for (int gy = 0; gy < r.H; gy += step)
        for (int gx = 0; gx < r.W; gx += step) {
            // All three numbers are drawn before any test, so each square uses up the same amount
            // of the sequence and a changed coast does not reshuffle the seeds elsewhere.
            const int x = std::min(r.W - 1, gx + random.Next() % step);
            const int y = std::min(r.H - 1, gy + random.Next() % step);
            const int roll = random.Next();
            const uint16_t z = r.zone[r.At(x, y)];
            if (!(IsLandZone(z) || z == kSeaZone) || r.barrier[r.At(x, y)]) continue;
            const SZone& zone = ZoneAt(t, r.LonLat(x, y));
            double spacing = (z == kSeaZone ? zone.seaSpacing : zone.landSpacing);
            if (dense) spacing *= z == kSeaZone ? 1.0 : 0.57;
            // The share of squares that keep their candidate. A 40-pixel step with a spacing of 80
            // gives 1600 / 6400 = 0.25, a threshold of 8192 on the scale of 32768.
            const double chance = (step * r.D) * (step * r.D) / (spacing * spacing);
            if (roll >= chance * 32768.0) continue;
            // Half the spacing, in cells. It holds free seeds off the cities of the same zone;
            // free seeds are not compared with each other, as Relax spreads them later.
            const double keepOff = spacing / r.D / 2;
            bool nearCity = false;
            for (size_t i = 0; i < forced && !nearCity; ++i) {
                if (seeds[i].zone != z) continue;
                const double dx = seeds[i].x - x, dy = seeds[i].y - y;
                nearCity = dx * dx + dy * dy < keepOff * keepOff;
            }
            if (!nearCity) seeds.push_back({x, y, z, false, 0, -1});
        }
    return seeds;
}

// Chamfer-5/7 distance from every seed over cells of its own zone, in a bucket queue; rivers
// stop the growth (their cells are taken but not passed), the seam and zone borders are never
// crossed, and a diagonal step needs both cells beside it in the zone.
void Partition(CRaster& r, const std::vector<SSeed>& seeds) {
    std::vector<uint16_t> dist(r.Size(), 0xFFFF);
    for (size_t i = 0; i < r.Size(); ++i)
        if (r.zone[i] == kAntarcticZone || r.zone[i] >= kFixedZone) continue;
        else r.lab[i] = kUnassigned;
    // A step costs 5 or 7, so waiting distances lie at most 7 above the current one and eight
    // buckets, indexed by the low three bits, keep them apart. A larger step cost would need more
    // buckets.
    std::array<std::vector<uint32_t>, 8> buckets;
    for (size_t s = 0; s < seeds.size(); ++s) {
        const size_t i = r.At(seeds[s].x, seeds[s].y);
        if (r.zone[i] != seeds[s].zone) continue;
        dist[i] = 0;
        r.lab[i] = static_cast<uint16_t>(s + 1);
        buckets[0].push_back(static_cast<uint32_t>(i));
    }
    size_t pending = 0;
    for (auto& b : buckets) pending += b.size();
    std::vector<uint32_t> current;
    for (uint32_t d = 0; pending > 0; ++d) {
        current.swap(buckets[d & 7]);
        pending -= current.size();
        std::sort(current.begin(), current.end());  // memory order: the fronts lie all over the world
        for (uint32_t i : current) {
            // An outdated entry: a shorter way to this cell was found after it had been queued.
            if (dist[i] != d) continue;
            // A river cell gets a label but passes nothing on. A seed lying on a river has
            // distance 0 and may still grow.
            if (r.barrier[i] && d > 0) continue;
            const int x = static_cast<int>(i % static_cast<uint32_t>(r.W)), y = static_cast<int>(i / static_cast<uint32_t>(r.W));
            const uint16_t z = r.zone[i];
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!dx && !dy) continue;
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || nx >= r.W || ny < 0 || ny >= r.H) continue;
                    const size_t n = r.At(nx, ny);
                    if (r.zone[n] != z) continue;
                    if (dx && dy) {
                        const size_t a = r.At(nx, y), b = r.At(x, ny);
                        // Without the barrier test a front could slip diagonally between two cells
                        // of a river.
                        if (r.zone[a] != z || r.zone[b] != z || r.barrier[a] || r.barrier[b]) continue;
                    }
                    const uint32_t nd = d + ((dx && dy) ? 7u : 5u);
                    // The distance has to stay below the mark 0xFFFF, which ends growth after
                    // 13,106 straight steps. On a tie the label that came first stays.
                    if (nd >= 0xFFFF || nd >= dist[n]) continue;
                    dist[n] = static_cast<uint16_t>(nd);
                    r.lab[n] = r.lab[i];
                    buckets[nd & 7].push_back(static_cast<uint32_t>(n));
                    ++pending;
                }
        }
        current.clear();
    }
}

// Cells that no seed reached, as components: big ones (and every lake) get a seed of their own,
// small ones are left for MergeIslands.
void SeedLeftovers(CRaster& r, std::vector<SSeed>& seeds) {
    CFlood flood(r);
    const long long scale = static_cast<long long>(r.D) * r.D;
    for (int y = 0; y < r.H; ++y)
        for (int x = 0; x < r.W; ++x) {
            const size_t i = r.At(x, y);
            if (flood.Seen(i) || r.lab[i] != kUnassigned) continue;
            const uint16_t z = r.zone[i];
            long long area = 0, sx = 0, sy = 0;
            auto match = [&](int a, int b) { return r.zone[r.At(a, b)] == z && r.lab[r.At(a, b)] == kUnassigned; };
            // The flood's own marks keep a piece from being counted again when the scan reaches
            // its other cells.
            flood.Run(x, y, match, [&](int a, int b) { ++area, sx += a, sy += b; });
            if (area * scale < kOwnIsland && z != kLakeZone) continue;
            // The seed goes to the cell nearest the centroid.
            const double cx = static_cast<double>(sx) / area, cy = static_cast<double>(sy) / area;
            // The centroid of a curved piece can lie outside it, so the nearest cell of the piece
            // is searched for. River cells are skipped; if there are no others, the first cell
            // found serves.
            double best = 1e300;
            int bx = x, by = y;
            // Paint needs each visited cell to stop matching, so the search writes this temporary
            // label and a second flood puts kUnassigned back.
            constexpr uint16_t kLooked = kUnassigned - 1;
            CFlood::Paint(r, x, y, match, [&](int a, int b) {
                const double d = (a - cx) * (a - cx) + (b - cy) * (b - cy);
                if (d < best && !r.barrier[r.At(a, b)]) best = d, bx = a, by = b;
                r.lab[r.At(a, b)] = kLooked;
            });
            CFlood::Paint(
                r, x, y, [&](int a, int b) { return r.lab[r.At(a, b)] == kLooked; },
                [&](int a, int b) { r.lab[r.At(a, b)] = kUnassigned; });
            seeds.push_back({bx, by, z, false, 0, -1});
        }
}

// Moves every free seed to its province's cell nearest the province's centroid.
void Relax(CRaster& r, std::vector<SSeed>& seeds) {
    const size_t n = seeds.size() + 1;
    std::vector<double> sx(n, 0), sy(n, 0), count(n, 0), best(n, 1e300);
    for (int y = 0; y < r.H; ++y)
        for (int x = 0; x < r.W; ++x) {
            const uint16_t l = r.lab[r.At(x, y)];
            if (l == kUnassigned || l == 0 || l >= n) continue;
            sx[l] += x, sy[l] += y, count[l] += 1;
        }
    // A second pass is needed because the centroids are not known until all cells have been
    // summed.
    for (int y = 0; y < r.H; ++y)
        for (int x = 0; x < r.W; ++x) {
            const size_t i = r.At(x, y);
            const uint16_t l = r.lab[i];
            if (l == kUnassigned || l == 0 || l >= n || seeds[l - 1].forced || r.barrier[i]) continue;
            const double cx = sx[l] / count[l], cy = sy[l] / count[l];
            const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d < best[l]) best[l] = d, seeds[l - 1].x = x, seeds[l - 1].y = y;
        }
}

// Cells still unreached (small islands, pockets behind rivers) join the nearest province of their
// zone; with none, they become one.
void MergeIslands(CRaster& r, std::vector<SSeed>& seeds, SMapReport& report) {
    CFlood scan(r);
    for (int y = 0; y < r.H; ++y)
        for (int x = 0; x < r.W; ++x) {
            if (r.lab[r.At(x, y)] != kUnassigned) continue;
            const uint16_t z = r.zone[r.At(x, y)];
            long long best = -1;
            size_t pick = 0;
            for (size_t k = 0; k < seeds.size(); ++k) {
                if (seeds[k].zone != z) continue;
                long long dx = std::abs(seeds[k].x - x);
                // Takes the shorter way round the world: at a width of 1000, columns 990 and 10
                // are 20 apart, not 980.
                dx = std::min<long long>(dx, r.W - dx);
                const long long dy = seeds[k].y - y;
                const long long d = dx * dx + dy * dy;
                if (best < 0 || d < best) best = d, pick = k;
            }
            uint16_t label;
            if (best < 0) {
                // Later pieces of the same zone can join this new seed, as it is now in the list.
                seeds.push_back({x, y, z, false, 0, -1});
                label = static_cast<uint16_t>(seeds.size());
            } else {
                label = static_cast<uint16_t>(pick + 1);
                ++report.mergedIslands;
            }
            scan.Run(
                x, y, [&](int a, int b) { return r.zone[r.At(a, b)] == z && r.lab[r.At(a, b)] == kUnassigned; },
                [&](int a, int b) { r.lab[r.At(a, b)] = label; });
        }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

SMapReport BuildMap(const SMapOptions& options) {
    SMapReport report;
    // A power of two shares no bit with its predecessor: 8 & 7 is 0, while 6 & 5 is 4 and is
    // refused.
    if (options.divisor < 1 || (options.divisor & (options.divisor - 1)) || options.divisor > 32)
        throw std::runtime_error("the divisor must be a power of two up to 32");
    const SWorldTables tables = ReadWorldTables(options.worldFolder);
    std::ifstream in(options.topoJsonPath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + options.topoJsonPath);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<SCountryShape> shapes = ReadTopoJson(text.str(), "countries");

    CRaster r(options.divisor);
    PaintWorld(r, shapes, tables);
    // Found before the cleanup so that islands carrying a listed city can be spared.
    const auto cities = CityCells(r, tables);
    CleanComponents(r, cities, report);
    PaintFixedWater(r, tables);
    PaintFixedWater(r, tables);
    // If the variable is set, its value is the path of a bitmap of the zones, taking every second
    // cell in both directions.
    if (const char* debug = std::getenv("VQ_MAP_DEBUG")) {
        std::vector<SRgb> px;
        for (int y = 0; y < r.H; y += 2)
            for (int x = 0; x < r.W; x += 2) {
                const uint16_t z = r.zone[r.At(x, y)];
                px.push_back(z == kSeaZone ? SRgb{0, 0, 128} : z == kLakeZone ? SRgb{0, 128, 255} : z >= kFixedZone ? SRgb{255, 0, 0} : z == kAntarcticZone ? SRgb{255, 255, 255} : SRgb{static_cast<uint8_t>(z * 37), static_cast<uint8_t>(100 + z * 13 % 155), static_cast<uint8_t>(z * 7)});
            }
        std::ofstream(debug, std::ios::binary) << EncodeBmp24((r.W + 1) / 2, (r.H + 1) / 2, px);
    }

    // Fixed water and province 0 keep their labels through every partition.
    r.lab.assign(r.Size(), kUnassigned);
    std::vector<SSeed> seeds = PlaceSeeds(r, tables, cities, options.dense);
    for (size_t f = 0; f < tables.fixedWater.size(); ++f) {
        // Fixed water is labelled here directly, all cells of its zone at once, so it stays one
        // province even if its cells do not touch. The position is a placeholder until the first
        // cell is found.
        seeds.push_back({0, 0, static_cast<uint16_t>(kFixedZone + f), true, tables.fixedWater[f].id, -1});
        const uint16_t label = static_cast<uint16_t>(seeds.size());
        bool any = false;
        for (int y = 0; y < r.H; ++y)
            for (int x = 0; x < r.W; ++x)
                if (r.zone[r.At(x, y)] == kFixedZone + f) {
                    r.lab[r.At(x, y)] = label;
                    if (!any) seeds.back().x = x, seeds.back().y = y;
                    any = true;
                }
        if (!any) throw std::runtime_error("the strait " + tables.fixedWater[f].name + " holds no water");
    }
    for (size_t i = 0; i < r.Size(); ++i)
        if (r.zone[i] == kAntarcticZone) r.lab[i] = 0;

    const auto start = std::chrono::steady_clock::now();
    auto progress = [&](const char* step) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        std::cerr << step << " at " << ms.count() / 1000.0 << " s\n";
    };
    progress("painted");
    Partition(r, seeds);
    progress("first partition");
    // Leftovers can only be seen after a partition, and the seeds made from them need another one
    // to get their cells.
    SeedLeftovers(r, seeds);
    Partition(r, seeds);
    // Each round pulls the free seeds towards the middle of their provinces, which evens out the
    // shapes. It ends with Partition, so labels and seeds agree when the islands are merged.
    for (int round = 0; round < 3; ++round) {
        Relax(r, seeds);
        Partition(r, seeds);
        progress("relaxed");
    }
    MergeIslands(r, seeds, report);
    progress("islands merged");

    // The writer gets the arrays and a callback that describes seed s, whose cells carry label s +
    // 1. The seed count is read after MergeIslands, which may have added some.
    WriteWorld(options, tables, r.D, r.W, r.H, r.zone, r.barrier, r.lab, seeds.size(), [&](size_t s) {
        const SSeed& seed = seeds[s];
        SSeedInfo info;
        info.x = seed.x;
        info.y = seed.y;
        info.forced = seed.forced;
        info.wantedId = seed.wantedId;
        info.city = seed.city;
        // Fixed water counts as sea here, 1; lakes are 2 and land is 0.
        info.kind = seed.zone == kSeaZone                              ? 1
                    : seed.zone == kLakeZone                           ? 2
                    : seed.zone >= kFixedZone                          ? 1
                                                                       : 0;
        info.owner = IsLandZone(seed.zone) ? seed.zone : 0;
        // Index into the fixed water table, so zone 2003 gives 3; -1 for the rest.
        info.fixed = seed.zone >= kFixedZone ? seed.zone - kFixedZone : -1;
        return info;
    }, report);
    return report;
}

}  // namespace maptool
