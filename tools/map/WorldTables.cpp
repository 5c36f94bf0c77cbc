/*
 * Parses the hand-written world tables line by line into one SWorldTables. ReadWorldTables picks
 * and orders the files, and ReadLine takes the first word of a line as the record kind and reads
 * the rest in a fixed word order through small helpers that check as they consume. Any helper may
 * throw; the message gains file name and line number on the way out. The helpers share the word
 * cursor, so the order of the reads is the file format.
 */
#include "WorldTables.h"

#include "../PictureTools.h"
#include "NameTables.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace maptool {

namespace {

constexpr const char* kTerrainNames[] = {"clear",  "forest", "mountain", "desert", "marsh",
                                         "hills",  "jungle", "urban"};

// std::stod stops quietly at the first character it cannot use, so the consumed length is compared
// with the word: "12" passes, "12km" is refused. Callers that need an int cast the result, which
// cuts off the fraction.
double Number(CWords& w) {
    const std::string& text = w.Text();
    size_t used = 0;
    const double value = std::stod(text, &used);
    if (used != text.size()) throw std::runtime_error("not a number: " + text);
    return value;
}

// Longitude comes first. Values up to 360 either way are accepted, so a line may run on past the
// date line, for example from 175 to 190, without jumping to -170.
SLonLat Point(CWords& w) {
    const double lon = Number(w);
    const double lat = Number(w);
    if (lon < -360 || lon > 360 || lat < -90 || lat > 90) throw std::runtime_error("point outside the globe");
    return {lon, lat};
}

// Consumes everything to the end of the line, so the points must be the last field of a record.
CRing Points(CWords& w) {
    CRing ring;
    while (!w.Done()) ring.push_back(Point(w));
    if (ring.size() < 2) throw std::runtime_error("a line needs two points");
    return ring;
}

SBox Box(CWords& w) {
    // Braced initialisation evaluates left to right, so the words are read as lon0, lat0, lon1,
    // lat1. The same calls as function arguments would have no fixed order.
    SBox b{Number(w), Number(w), Number(w), Number(w)};
    // A box cannot wrap round the date line: with lon0 above lon1, SBox::Holds would match no
    // point. Equal corners are allowed.
    if (b.lon0 > b.lon1 || b.lat0 > b.lat1) throw std::runtime_error("box corners out of order");
    return b;
}

// Refuses entry 0 of the tag table as well as unknown tags, so a returned id is at least 1 and
// cannot be confused with the -1 that SCorrection uses for any land.
int Tag(const std::string& text) {
    const int id = TagId(text);
    if (id <= 0) throw std::runtime_error("unknown country tag " + text);
    return id;
}

// The search starts at 1, so the name in entry 0 of the table is refused like an unknown one.
void Require(const std::string& value, const char* const* names, int count, const char* what) {
    for (int i = 1; i < count; ++i)
        if (value == names[i]) return;
    throw std::runtime_error(std::string("unknown ") + what + " \"" + value + "\"");
}

void ReadLine(SWorldTables& t, CWords& w) {
    const std::string kind = w.Text();
    if (kind == "owner") {
        const int tag = Tag(w.Text());
        while (!w.Done()) {
            const std::string shape = w.Text();
            // An outline may have one owner only; naming it again throws, even under the same tag.
            if (!t.ownerOfShape.emplace(shape, tag).second) throw std::runtime_error("outline named twice: " + shape);
        }
    } else if (kind == "drop") {
        while (!w.Done()) t.dropShapes.push_back(w.Text());
    } else if (kind == "fix" || kind == "land") {
        SCorrection c;
        c.tag = Tag(w.Text());
        c.anywhere = kind == "land";
        c.from = -1;
        // Only "fix" has a word for the previous owner. A "land" line goes straight from the tag
        // to the points.
        if (!c.anywhere) {
            const std::string from = w.Text();
            if (from != "*") c.from = Tag(from);
        }
        c.polygon = Points(w);
        t.corrections.push_back(std::move(c));
    } else if (kind == "lake" || kind == "river") {
        SNamedLine l;
        l.name = w.Text();
        l.points = Points(w);
        (kind == "lake" ? t.lakes : t.rivers).push_back(std::move(l));
    } else if (kind == "carve") {
        SNamedLine l;
        l.name = w.Text();
        l.width = static_cast<int>(Number(w));
        l.points = Points(w);
        t.carves.push_back(std::move(l));
    } else if (kind == "strait" || kind == "canal") {
        SFixedWater f;
        f.canal = kind == "canal";
        f.id = static_cast<int>(Number(w));
        f.guard = static_cast<int>(Number(w));
        f.name = w.Text();
        f.region = w.Text();
        // An unknown name gives -1, which falls below the first sea region too, so one test covers
        // both cases.
        if (RegionIndex(f.region) < kFirstSeaRegion) throw std::runtime_error("not a sea region: " + f.region);
        // Only a canal line carries a width word; in a strait line the points follow the region
        // directly.
        f.width = f.canal ? static_cast<int>(Number(w)) : 0;
        f.points = Points(w);
        t.fixedWater.push_back(std::move(f));
    } else if (kind == "link") {
        SLink l;
        l.kind = w.Text();
        if (l.kind != "sea" && l.kind != "canal" && l.kind != "impassable")
            throw std::runtime_error("unknown link kind " + l.kind);
        l.name = w.Text();
        l.a = Point(w);
        l.b = Point(w);
        l.extra = static_cast<int>(Number(w));
        t.links.push_back(std::move(l));
    } else if (kind == "zone" || kind == "defaultzone") {
        SZone z;
        z.box = kind == "zone" ? Box(w) : SBox{-180, -90, 180, 90};
        z.landSpacing = static_cast<int>(Number(w));
        z.seaSpacing = static_cast<int>(Number(w));
        // Checked after the cast, so 4.5 counts as 4 and passes while 3.9 counts as 3 and fails.
        if (z.landSpacing < 4 || z.seaSpacing < 4) throw std::runtime_error("seed spacing below 4 pixels");
        (kind == "zone" ? t.zones.push_back(z) : void(t.defaultZone = z));
    } else if (kind == "region") {
        SRegionRule r;
        r.region = w.Text();
        const int index = RegionIndex(r.region);
        // Land regions lie from 1 up to, but not including, kLakeRegion; this also refuses unknown
        // names.
        if (index < 1 || index >= kLakeRegion) throw std::runtime_error("not a land region: " + r.region);
        r.continent = w.Text();
        Require(r.continent, kContinents, 7, "continent");
        r.climate = w.Text();
        Require(r.climate, kClimates, 9, "climate");
        r.box = Box(w);
        while (!w.Done()) r.tags.push_back(Tag(w.Text()));
        t.regions.push_back(std::move(r));
    } else if (kind == "searegion") {
        SSeaRegionRule r;
        r.region = w.Text();
        if (RegionIndex(r.region) < kFirstSeaRegion) throw std::runtime_error("not a sea region: " + r.region);
        r.box = Box(w);
        t.seaRegions.push_back(std::move(r));
    } else if (kind == "seaname") {
        SSeaName n;
        n.name = w.Text();
        n.box = Box(w);
        t.seaNames.push_back(std::move(n));
    } else if (kind == "terrain") {
        STerrainRule r;
        r.terrain = w.Text();
        if (std::find(std::begin(kTerrainNames), std::end(kTerrainNames), r.terrain) == std::end(kTerrainNames))
            throw std::runtime_error("unknown terrain " + r.terrain);
        r.box = Box(w);
        t.terrain.push_back(std::move(r));
    } else if (kind == "city") {
        SCity c;
        c.name = w.Text();
        c.at = Point(w);
        // The words after the position are optional and may come in any order; "id" also takes the
        // number behind it.
        while (!w.Done()) {
            const std::string word = w.Text();
            if (word == "port")
                c.port = true;
            else if (word == "capital")
                c.capital = true;
            else if (word == "id")
                c.id = static_cast<int>(Number(w));
            else
                throw std::runtime_error("unknown city word " + word);
        }
        t.cities.push_back(std::move(c));
    } else if (kind == "economy") {
        const int tag = Tag(w.Text());
        SEconomy e;
        e.ic = Number(w);
        e.manpower = Number(w);
        e.oil = Number(w);
        e.metal = Number(w);
        e.energy = Number(w);
        e.rare = Number(w);
        e.infra = static_cast<int>(Number(w));
        // A later line for the same tag replaces the earlier one, unlike a repeated outline under
        // "owner".
        t.economy[tag] = e;
    } else {
        throw std::runtime_error("unknown record " + kind);
    }
    // Catches surplus words in records of fixed length; kinds that read to the end of the line
    // never get here with any left.
    if (!w.Done()) throw std::runtime_error("words left over");
}

}  // namespace

int TagId(const std::string& tag) {
    for (int i = 0; i < 444; ++i)
        if (tag == kTags[i]) return i;
    return -1;
}

int RegionIndex(const std::string& name) {
    for (int i = 0; i < 148; ++i)
        if (name == kRegions[i]) return i;
    return -1;
}

SWorldTables ReadWorldTables(const std::string& folder) {
    std::vector<std::filesystem::path> files;
    // countries.txt holds hand-written country-block lines for the scenario writer, not a table.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".txt" && entry.path().filename() != "countries.txt")
            files.push_back(entry.path());
    // Directory iteration has no specified order. Sorting keeps the record lists in the same order
    // on each run and settles which line wins when "defaultzone" or "economy" is repeated.
    std::sort(files.begin(), files.end());
    if (files.empty()) throw std::runtime_error("no world tables in " + folder);
    SWorldTables tables;
    for (const auto& path : files) {
        std::ifstream in(path);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            // Counted before blank lines are skipped, so the number in an error matches what an
            // editor shows.
            ++number;
            CWords words(line);
            if (words.Done()) continue;
            try {
                ReadLine(tables, words);
            } catch (const std::exception& e) {
                throw std::runtime_error(path.filename().string() + ":" + std::to_string(number) + ": " + e.what());
            }
        }
    }
    return tables;
}

}  // namespace maptool
