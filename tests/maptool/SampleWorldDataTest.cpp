// The sample world's data as the scenario loads it: each country's provinces add up to its 1936
// table, every country is offered to the player with its ministers, leaders and research teams,
// and every text key and picture the data names is there.
#include "MapFiles.h"

#include "core/Keywords.h"
#include "core/TokenStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using maptool_test::ReadBytes;

const fs::path kData = VQ_DATA_DIR;
const fs::path kWorld = fs::path(VQ_DATA_DIR).parent_path() / "tools" / "map" / "world";

std::vector<std::string> SplitCells(const std::string& line, char separator) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, separator)) cells.push_back(cell);
    return cells;
}

// The figures a country's provinces add up to, in the table's order.
struct SFigures {
    double values[6] = {};  // IC, manpower, oil, metal, energy, rare materials
};
constexpr const char* kFigureNames[] = {"IC", "manpower", "oil", "metal", "energy", "rare materials"};

std::map<std::string, SFigures> ReadTables() {
    std::map<std::string, SFigures> tables;
    std::ifstream in(kWorld / "economy.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string keyword, tag;
        SFigures figures;
        if (!(words >> keyword >> tag) || keyword != "economy") continue;
        for (double& value : figures.values) words >> value;
        tables[tag] = figures;
    }
    return tables;
}

// Every value of a script file as the game's tokenizer reads it: visit(blocks, key, value), with
// the keys of the blocks the value stands in, outermost first; a list's items come with an empty
// key.
using CVisit = std::function<void(const std::vector<std::string>&, const std::string&, const std::string&)>;
void WalkScript(const fs::path& file, const CVisit& visit) {
    BuildKeywordMap();
    CTokenStream stream;
    stream.OpenText(ReadBytes(file), file.string().c_str());
    std::vector<std::string> blocks;
    while (stream.Next()) {
        const CToken token = stream.GetCurrent();
        if (token.Is(kTokenCloseBrace)) {
            if (!blocks.empty()) blocks.pop_back();
            continue;
        }
        if (token.Is(kTokenOpenBrace)) {
            blocks.emplace_back();
            continue;
        }
        if (!stream.Peek().Is(kTokenEquals)) {
            visit(blocks, "", token.GetText());
            continue;
        }
        stream.Next();
        if (!stream.Next()) break;
        if (stream.GetCurrent().Is(kTokenOpenBrace))
            blocks.emplace_back(token.GetText());
        else
            visit(blocks, token.GetText(), stream.GetCurrent().GetText());
    }
    EXPECT_TRUE(blocks.empty()) << file << " ends inside a block";
}

// A country block of the scenario: its capital, its provinces and the names of its divisions.
struct SCountryBlock {
    int capital = 0;
    std::vector<int> owned;
    std::vector<std::string> divisions;
};

std::map<std::string, SCountryBlock> ReadCountryBlocks() {
    std::map<std::string, SCountryBlock> countries;
    SCountryBlock* country = nullptr;
    WalkScript(kData / "scenarios" / "data" / "1936_countries.txt",
               [&](const std::vector<std::string>& blocks, const std::string& key, const std::string& value) {
                   if (blocks.empty() || blocks[0] != "country") return;
                   if (blocks.size() == 1 && key == "tag") country = &countries[value];
                   if (!country) return;
                   if (blocks.size() == 1 && key == "capital") country->capital = std::stoi(value);
                   if (blocks.size() == 2 && blocks[1] == "ownedprovinces") country->owned.push_back(std::stoi(value));
                   // Divisions of an army, fleet or air group, and those in the pool.
                   const std::string& inside = blocks.back();
                   if (key == "name" && (inside == "division" || inside == "landdivision" ||
                                         inside == "airdivision" || inside == "navaldivision"))
                       country->divisions.push_back(value);
               });
    return countries;
}

// Owned provinces by tag, from the scenario's country blocks.
std::map<std::string, std::vector<int>> ReadOwners(std::map<std::string, int>* capitals) {
    std::map<std::string, std::vector<int>> owners;
    for (const auto& [tag, country] : ReadCountryBlocks()) {
        owners[tag] = country.owned;
        (*capitals)[tag] = country.capital;
    }
    return owners;
}

// The countries the scenario's header offers.
std::set<std::string> OfferedCountries() {
    std::set<std::string> offered;
    WalkScript(kData / "scenarios" / "1936.vqg",
               [&](const std::vector<std::string>& blocks, const std::string& key, const std::string& value) {
                   if (blocks.size() == 2 && blocks[0] == "header" && blocks[1] == "selectable" && key.empty())
                       offered.insert(value);
               });
    return offered;
}

TEST(SampleWorldDataTest, EveryCountrysProvincesAddUpToItsTableAndHoldItsCapital) {
    const auto tables = ReadTables();
    std::map<std::string, int> capitals;
    const auto owners = ReadOwners(&capitals);
    ASSERT_FALSE(owners.empty());
    std::map<int, SFigures> provinces;
    std::ifstream csv(kData / "db" / "province.csv");
    std::string line;
    std::getline(csv, line);
    while (std::getline(csv, line)) {
        const auto cells = SplitCells(line, ';');
        if (cells.size() < 20) continue;
        SFigures& figures = provinces[std::stoi(cells[0])];
        for (int i = 0; i < 6; ++i) figures.values[i] = std::stod(cells[static_cast<size_t>(14 + i)]);
    }
    for (const auto& [tag, owned] : owners) {
        SCOPED_TRACE(tag);
        const auto table = tables.find(tag);
        ASSERT_NE(table, tables.end()) << "no 1936 table";
        EXPECT_NE(std::find(owned.begin(), owned.end(), capitals.at(tag)), owned.end()) << "the capital is not its own";
        SFigures sum;
        for (int id : owned)
            for (int i = 0; i < 6; ++i) sum.values[i] += provinces[id].values[i];
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(sum.values[i], table->second.values[i], 0.01) << kFigureNames[i];
        EXPECT_GT(table->second.values[0], 0.0) << "a country without industry cannot build";
    }
    // A table without a country block is a country the scenario lost.
    for (const auto& [tag, table] : tables) EXPECT_TRUE(owners.count(tag)) << tag << ": a 1936 table without a country";
}

// A holding much smaller than its country's provinces (a rock, a small island, a canal port)
// takes a small share of the country's industry, however many cities it holds: the split weighs
// a city by its province's size.
TEST(SampleWorldDataTest, SmallHoldingsTakeASmallShareOfTheirCountrysIndustry) {
    std::map<std::string, int> capitals;
    const auto owners = ReadOwners(&capitals);
    const std::string boxes = ReadBytes(kData / "map" / "boundbox.tbl");
    auto area = [&](int id) {
        int32_t box[4] = {};
        if ((static_cast<size_t>(id) + 1) * sizeof box > boxes.size()) return int64_t{1};
        std::memcpy(box, boxes.data() + static_cast<size_t>(id) * sizeof box, sizeof box);
        return std::max<int64_t>(1, int64_t{box[2] - box[0] + 1} * (box[3] - box[1] + 1));
    };
    std::map<int, double> ic;
    std::ifstream csv(kData / "db" / "province.csv");
    std::string line;
    std::getline(csv, line);
    while (std::getline(csv, line)) {
        const auto cells = SplitCells(line, ';');
        if (cells.size() > 14) ic[std::stoi(cells[0])] = std::stod(cells[14]);
    }
    for (const auto& [tag, owned] : owners) {
        if (owned.size() < 5) continue;
        std::vector<int64_t> areas;
        double total = 0.0;
        for (int id : owned) areas.push_back(area(id)), total += ic[id];
        std::nth_element(areas.begin(), areas.begin() + static_cast<long>(areas.size() / 2), areas.end());
        const int64_t median = areas[areas.size() / 2];
        for (int id : owned) {
            if (area(id) * 10 >= median) continue;
            EXPECT_LE(ic[id], 0.02 * total) << tag << " province " << id << " of box " << area(id) << " (median "
                                            << median << ")";
        }
    }
}

// The header offers every country of the map (the majors with shields of their own, the rest
// through a shield's menu), and each has its shield and flag.
TEST(SampleWorldDataTest, TheScenarioOffersEveryCountryWithItsPictures) {
    std::map<std::string, int> capitals;
    const auto owners = ReadOwners(&capitals);
    const std::string header = ReadBytes(kData / "scenarios" / "1936.vqg");
    const std::set<std::string> offered = OfferedCountries();
    ASSERT_FALSE(offered.empty());
    for (const auto& [tag, owned] : owners) {
        SCOPED_TRACE(tag);
        EXPECT_TRUE(offered.count(tag)) << "not offered";
        EXPECT_TRUE(fs::exists(kData / "gfx" / "map" / "shields" / ("shield_" + tag + ".bmp")));
        EXPECT_TRUE(fs::exists(kData / "gfx" / "map" / "flags" / ("flag_" + tag + ".bmp")));
    }
    for (const char* major : {"ENG", "FRA", "GER", "ITA", "SOV", "USA", "JAP"})
        EXPECT_NE(header.find(std::string("\t") + major + " = {"), std::string::npos) << major << " has no shield";
}

// A ";" table of db/ as the pools read it: cells end at ";" or the line's end; the first line
// is a header.
struct STable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

std::vector<STable> ReadTables(const fs::path& folder) {
    std::vector<STable> tables;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".csv") continue;
        STable& table = tables.emplace_back();
        std::ifstream in(entry.path());
        std::string line;
        std::getline(in, line);
        table.header = SplitCells(line, ';');
        while (std::getline(in, line)) table.rows.push_back(SplitCells(line, ';'));
    }
    return tables;
}

// Every country of the scenario has ministers for the ten posts of its ruling cabinet, leaders,
// research teams and names for the leaders it raises later; no id serves twice in a kind, and
// every minister and leader has a portrait.
TEST(SampleWorldDataTest, EveryCountryHasItsMinistersLeadersAndTeams) {
    const fs::path pictures = kData / "gfx" / "interface" / "pics";
    std::map<std::string, std::set<std::string>> posts;
    std::map<std::string, int> leaders, teams, names;
    std::set<int> ids[3];
    for (const STable& table : ReadTables(kData / "db" / "ministers")) {
        ASSERT_GT(table.header.size(), 1u);
        EXPECT_EQ(table.header[1], "Ruling Cabinet - Start") << table.header[0];
        for (const auto& row : table.rows) {
            if (row.empty() || row[0].empty()) continue;
            if (std::atoi(row[0].c_str()) < 1) break;  // the ruling cabinet ends at the first section header
            ASSERT_GE(row.size(), 8u) << table.header[0] << ": " << row[0];
            EXPECT_TRUE(ids[0].insert(std::stoi(row[0])).second) << "minister id " << row[0] << " twice";
            posts[table.header[0]].insert(row[1]);
            EXPECT_TRUE(fs::exists(pictures / (row[7] + ".bmp"))) << row[2] << ": " << row[7];
        }
    }
    for (const STable& table : ReadTables(kData / "db" / "leaders"))
        for (const auto& row : table.rows) {
            if (row.empty() || row[0].empty()) continue;
            ASSERT_GE(row.size(), 17u) << row[0];
            EXPECT_TRUE(ids[1].insert(std::stoi(row[1])).second) << "leader id " << row[1] << " twice";
            ++leaders[row[2]];
            EXPECT_TRUE(fs::exists(pictures / (row[14] + ".bmp"))) << row[0] << ": " << row[14];
        }
    for (const STable& table : ReadTables(kData / "db" / "tech" / "teams"))
        for (const auto& row : table.rows) {
            if (row.empty() || row[0].empty() || row[0][0] == '#') continue;
            EXPECT_TRUE(ids[2].insert(std::stoi(row[0])).second) << "team id " << row[0] << " twice";
            ++teams[table.header[0]];
        }
    {
        std::ifstream in(kData / "db" / "randomleaders.csv");
        for (std::string line; std::getline(in, line);) {
            const auto cells = SplitCells(line, ';');
            if (cells.size() > 1 && !cells[0].empty() && cells[0][0] != '#') ++names[cells[0]];
        }
    }
    for (const auto& [tag, country] : ReadCountryBlocks()) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(posts[tag].size(), 10u) << "posts of the ruling cabinet";
        EXPECT_GT(leaders[tag], 0) << "leaders";
        EXPECT_GT(teams[tag], 0) << "research teams";
        EXPECT_GT(names[tag], 0) << "names for new leaders";
    }
}

// No country holds two divisions of one name (a generated home army beside hand-written orders
// of battle once did).
TEST(SampleWorldDataTest, NoCountryHoldsTwoDivisionsOfOneName) {
    for (const auto& [tag, country] : ReadCountryBlocks()) {
        std::set<std::string> seen;
        for (const std::string& name : country.divisions) EXPECT_TRUE(seen.insert(name).second) << tag << ": " << name;
    }
}

// Every key of the text tables of config/ (and its Additional folder).
std::set<std::string> TextKeys() {
    std::set<std::string> keys;
    for (const fs::path& folder : {kData / "config", kData / "config" / "Additional"})
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".csv") continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);)
                if (!line.empty() && line[0] != '#') keys.insert(line.substr(0, line.find(';')));
        }
    return keys;
}

TEST(SampleWorldDataTest, EveryTextKeyAndPictureTheDataNamesExists) {
    const std::set<std::string> keys = TextKeys();
    std::set<int> eventIds;
    for (const auto& entry : fs::directory_iterator(kData / "db" / "events"))
        WalkScript(entry.path(), [&](const std::vector<std::string>& blocks, const std::string& key, const std::string& value) {
            if (blocks.size() == 1 && blocks[0] == "event" && key == "id") eventIds.insert(std::stoi(value));
        });
    ASSERT_FALSE(eventIds.empty());
    // The technology files: areas, labels, applications with their short names, components, and
    // the scripted events their trees' markers name.
    int named = 0;
    for (const auto& entry : fs::directory_iterator(kData / "db" / "tech")) {
        if (entry.path().extension() != ".txt") continue;
        const std::string file = entry.path().filename().string();
        WalkScript(entry.path(), [&](const std::vector<std::string>& blocks, const std::string& key, const std::string& value) {
            if (key == "name" || key == "desc" || key == "tag") {
                EXPECT_TRUE(keys.count(value)) << file << ": " << value;
                ++named;
            }
            if (blocks.size() == 2 && blocks[1] == "application" && key == "name") {
                EXPECT_TRUE(keys.count("SHORT_" + value)) << file << ": SHORT_" << value;
            }
            if (blocks.size() == 2 && blocks[1] == "event" && key == "id") {
                EXPECT_TRUE(eventIds.count(std::stoi(value))) << file << ": marker of event " << value;
            }
        });
    }
    EXPECT_GT(named, 0);
    // The nations' descriptions beside their shields, by the scenario's start year or the
    // nation's general one.
    {
        for (const std::string& tag : OfferedCountries())
            EXPECT_TRUE(keys.count(tag + "_36_DESC") || keys.count(tag + "_DESC")) << tag << " has no description";
    }
    // The research types and the pictures the teams name.
    for (const auto& entry : fs::directory_iterator(kData / "db" / "tech" / "teams")) {
        std::ifstream in(entry.path());
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            const auto cells = SplitCells(line, ';');
            if (cells.size() > 2 && !cells[2].empty()) {
                EXPECT_TRUE(fs::exists(kData / "gfx" / "interface" / "pics" / (cells[2] + ".bmp")))
                    << entry.path().filename() << ": " << cells[2];
            }
            for (size_t i = 6; i < cells.size(); ++i) {
                std::string type = cells[i];
                for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                EXPECT_TRUE(type.empty() || keys.count("RT_" + type)) << entry.path().filename() << ": " << cells[i];
            }
        }
    }
    // The scripted events' pictures.
    for (const auto& entry : fs::directory_iterator(kData / "db" / "events"))
        WalkScript(entry.path(), [&](const std::vector<std::string>&, const std::string& key, const std::string& value) {
            if (key == "picture") {
                EXPECT_TRUE(fs::exists(kData / "gfx" / "events_pics" / (value + ".bmp"))) << entry.path().filename() << ": " << value;
            }
        });
    // The ministers' personalities.
    const std::string modifiers = ReadBytes(kData / "db" / "ministers" / "minister_modifiers.txt");
    for (const auto& entry : fs::directory_iterator(kData / "db" / "ministers")) {
        if (entry.path().extension() != ".csv") continue;
        std::ifstream in(entry.path());
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            const auto cells = SplitCells(line, ';');
            if (cells.size() < 6 || cells[5].empty()) continue;
            EXPECT_NE(modifiers.find("personality_string = \"" + cells[5] + "\""), std::string::npos)
                << entry.path().filename() << ": " << cells[5];
        }
    }
}

// Sea provinces carry names a player reads as places: each named sea (and each sea region) gives
// its name to one province inside it, the White Sea's no longer falls to the Southwest Atlantic,
// and no sea or lake is told from its neighbours by a letter or a number ("North Sea 1 c"). Every
// name, land or water, shows whole in the sea window's neighbour rows (26 letters) and spells no
// letter three times running.
TEST(SampleWorldDataTest, SeaProvincesAreNamedAfterTheSeasTheyLieIn) {
    std::map<std::string, std::string> names;
    {
        std::istringstream in(ReadBytes(kData / "config" / "province_names.csv"));
        for (std::string line; std::getline(in, line);) {
            const std::vector<std::string> cells = SplitCells(line, ';');
            if (cells.size() > 1) names[cells[0]] = cells[1];
        }
    }
    constexpr size_t kSeaWindowRowLetters = 26;
    for (const auto& [key, name] : names) {
        EXPECT_LE(name.size(), kSeaWindowRowLetters) << key << ": " << name;
        for (size_t i = 2; i < name.size(); ++i)
            EXPECT_FALSE(name[i] == name[i - 1] && name[i] == name[i - 2]) << key << ": " << name;
    }
    struct SSea {
        const char* name;
        double lon0, lat0, lon1, lat1;  // inside the sea
        int found = 0;
    };
    SSea seas[] = {
        {"White Sea", 32, 63, 45, 68},      {"Hudson Bay", -95, 51, -76, 64},
        {"Red Sea", 32, 12, 44, 30},        {"Norwegian Sea", -5, 61, 15, 72},
        {"Barents Sea", 20, 68, 60, 80},    {"Southwest Atlantic Ocean", -70, -62, -30, -30},
    };
    auto endsInATag = [](const std::string& name) {
        const size_t space = name.rfind(' ');
        if (space == std::string::npos || space + 1 == name.size()) return false;
        const std::string last = name.substr(space + 1);
        if (last.size() == 1 && std::islower(static_cast<unsigned char>(last[0]))) return true;
        return last.find_first_not_of("0123456789") == std::string::npos;
    };
    std::istringstream in(ReadBytes(kData / "db" / "province.csv"));
    std::string line;
    std::getline(in, line);
    int seaProvinces = 0;
    std::map<std::string, std::string> waterNamed;  // name -> the first province of that name
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = SplitCells(line, ';');
        ASSERT_GT(cells.size(), 21u) << line;
        if (cells[6] != "sea" && cells[6] != "lake") continue;
        const std::string& name = names[cells[1]];
        EXPECT_FALSE(endsInATag(name)) << cells[0] << ": " << name;
        EXPECT_TRUE(waterNamed.emplace(name, cells[0]).second) << name << " names " << waterNamed[name] << " and " << cells[0];
        if (cells[6] != "sea") continue;
        ++seaProvinces;
        // The map's projection: 83.2 pixels a degree of longitude from 180 west, 72 a degree of
        // latitude from 80 north.
        const double lon = std::stod(cells[20]) / 83.2 - 180.0;
        const double lat = 80.0 - std::stod(cells[21]) / 72.0;
        for (SSea& sea : seas)
            if (name == sea.name) {
                ++sea.found;
                EXPECT_TRUE(lon >= sea.lon0 && lon <= sea.lon1 && lat >= sea.lat0 && lat <= sea.lat1)
                    << cells[0] << " at " << lon << " " << lat << ": " << name;
            }
    }
    EXPECT_GT(seaProvinces, 500);
    for (const SSea& sea : seas) EXPECT_EQ(sea.found, 1) << sea.name;
}

}  // namespace

