// The sample world's data as the scenario loads it: each country's provinces add up to its 1936
// table, every country is offered to the player, and every text key and picture the data names
// is there.
#include "MapFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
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

// Owned provinces by tag, from the scenario's country blocks.
std::map<std::string, std::vector<int>> ReadOwners(std::map<std::string, int>* capitals) {
    const std::string text = ReadBytes(kData / "scenarios" / "data" / "1936_countries.txt");
    std::map<std::string, std::vector<int>> owners;
    const std::regex block(R"(\ttag = (\w+)\n\tcapital = (\d+)\n[\s\S]*?\townedprovinces = \{([\d\s]*)\})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), block); it != std::sregex_iterator(); ++it) {
        std::istringstream ids((*it)[3].str());
        std::vector<int>& owned = owners[(*it)[1].str()];
        for (int id = 0; ids >> id;) owned.push_back(id);
        (*capitals)[(*it)[1].str()] = std::stoi((*it)[2].str());
    }
    return owners;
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
    std::smatch found;
    ASSERT_TRUE(std::regex_search(header, found, std::regex(R"(selectable = \{([^}]*)\})")));
    std::set<std::string> offered;
    std::istringstream tags(found[1].str());
    for (std::string tag; tags >> tag;) offered.insert(tag);
    for (const auto& [tag, owned] : owners) {
        SCOPED_TRACE(tag);
        EXPECT_TRUE(offered.count(tag)) << "not offered";
        EXPECT_TRUE(fs::exists(kData / "gfx" / "map" / "shields" / ("shield_" + tag + ".bmp")));
        EXPECT_TRUE(fs::exists(kData / "gfx" / "map" / "flags" / ("flag_" + tag + ".bmp")));
    }
    for (const char* major : {"ENG", "FRA", "GER", "ITA", "SOV", "USA", "JAP"})
        EXPECT_NE(header.find(std::string("\t") + major + " = {"), std::string::npos) << major << " has no shield";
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
    for (const auto& entry : fs::directory_iterator(kData / "db" / "events")) {
        const std::string text = ReadBytes(entry.path());
        const std::regex id(R"((?:^|\n)event = \{\n\tid = (\d+))");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator(); ++it)
            eventIds.insert(std::stoi((*it)[1].str()));
    }
    ASSERT_FALSE(eventIds.empty());
    // The technology files: areas, labels, applications with their short names, components, and
    // the scripted events their trees' markers name.
    int named = 0;
    for (const auto& entry : fs::directory_iterator(kData / "db" / "tech")) {
        if (entry.path().extension() != ".txt") continue;
        const std::string text = ReadBytes(entry.path());
        const std::regex key(R"((name|desc|tag) = ([A-Z][A-Z0-9_]+))");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), key); it != std::sregex_iterator(); ++it) {
            const std::string k = (*it)[2].str();
            EXPECT_TRUE(keys.count(k)) << entry.path().filename() << ": " << k;
            ++named;
        }
        const std::regex application(R"(\tapplication = \{\n\t\tid = \d+\n\t\tname = (\w+))");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), application); it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(keys.count("SHORT_" + (*it)[1].str())) << entry.path().filename() << ": SHORT_" << (*it)[1].str();
        const std::regex marker(R"(\tevent = \{ id = (\d+))");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), marker); it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(eventIds.count(std::stoi((*it)[1].str())))
                << entry.path().filename() << ": marker of event " << (*it)[1].str();
    }
    EXPECT_GT(named, 0);
    // The nations' descriptions beside their shields, by the scenario's start year or the
    // nation's general one.
    {
        const std::string header = ReadBytes(kData / "scenarios" / "1936.vqg");
        std::smatch found;
        ASSERT_TRUE(std::regex_search(header, found, std::regex(R"(selectable = \{([^}]*)\})")));
        std::istringstream tags(found[1].str());
        for (std::string tag; tags >> tag;)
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
    for (const auto& entry : fs::directory_iterator(kData / "db" / "events")) {
        const std::string text = ReadBytes(entry.path());
        const std::regex picture(R"(\bpicture = (\w+))");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), picture); it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(fs::exists(kData / "gfx" / "events_pics" / ((*it)[1].str() + ".bmp")))
                << entry.path().filename() << ": " << (*it)[1].str();
    }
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
// and no sea or lake is told from its neighbours by a letter or a number ("North Sea 1 c").
TEST(SampleWorldDataTest, SeaProvincesAreNamedAfterTheSeasTheyLieIn) {
    std::map<std::string, std::string> names;
    {
        std::istringstream in(ReadBytes(kData / "config" / "province_names.csv"));
        for (std::string line; std::getline(in, line);) {
            const std::vector<std::string> cells = SplitCells(line, ';');
            if (cells.size() > 1) names[cells[0]] = cells[1];
        }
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

