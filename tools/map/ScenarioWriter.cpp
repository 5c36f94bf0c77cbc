#include "ScenarioWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace maptool {

namespace {

using CTagLists = std::map<std::string, std::vector<int>>;

// Lines "TAG id id ..." by tag.
CTagLists ReadTagLists(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    CTagLists lists;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        if (!(words >> tag)) continue;
        std::vector<int>& ids = lists[tag];
        for (int id = 0; words >> id;) ids.push_back(id);
    }
    return lists;
}

// The hand-written lines of each country's block: "country TAG {" up to a line "}".
std::map<std::string, std::string> ReadHandWrittenParts(const fs::path& path) {
    std::map<std::string, std::string> parts;
    std::ifstream in(path);
    if (!in) return parts;
    std::string line;
    std::string* part = nullptr;
    while (std::getline(in, line)) {
        if (!part) {
            std::istringstream words(line);
            std::string keyword, tag, brace;
            if (words >> keyword >> tag >> brace && keyword == "country" && brace == "{") part = &parts[tag];
            continue;
        }
        if (line == "}") {
            part = nullptr;
            continue;
        }
        *part += line + "\n";
    }
    if (part) throw std::runtime_error("a country of " + path.string() + " has no closing line");
    return parts;
}

void WriteIdList(std::ostream& out, const char* key, const std::vector<int>& ids) {
    out << "\t" << key << " = {";
    for (size_t i = 0; i < ids.size(); ++i) out << (i % 15 == 0 ? "\n\t\t" : " ") << ids[i];
    out << "\n\t}\n";
}

// A country's 1936 table (tools/map/world/economy.txt): industry, manpower and the daily yield
// of its four resources.
struct SCountryTable {
    double ic = 0, manpower = 0, oil = 0, metal = 0, energy = 0, rare = 0;
};

// Lines "economy TAG ic manpower oil metal energy rare infrastructure" by tag; the map reads
// the same file and checks it.
std::map<std::string, SCountryTable> ReadCountryTables(const fs::path& path) {
    std::map<std::string, SCountryTable> tables;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword, tag;
        SCountryTable t;
        if (words >> keyword >> tag && keyword == "economy" &&
            words >> t.ic >> t.manpower >> t.oil >> t.metal >> t.energy >> t.rare)
            tables[tag] = t;
    }
    return tables;
}

// What a country starts 1936 with, in proportion to its table: half a year of its manpower,
// money and supplies for some months of its industry, and stocks of a few months of what its
// industry burns (2 energy, 1 metal, 1/2 rare materials a point of IC) or its mines yield.
std::vector<std::pair<const char*, long long>> Stocks(const SCountryTable& t) {
    auto whole = [](double v) { return static_cast<long long>(std::llround(v)); };
    return {{"manpower", whole(10 + t.manpower / 2)},
            {"money", whole(100 + 5 * t.ic)},
            {"supplies", whole(200 + 10 * t.ic)},
            {"oil", whole(100 + 3 * t.ic + 30 * t.oil)},
            {"metal", whole(100 + 30 * std::max(t.ic, t.metal))},
            {"energy", whole(200 + 30 * std::max(2 * t.ic, t.energy))},
            {"rare_materials", whole(50 + 30 * std::max(t.ic / 2, t.rare))}};
}

// The home army's divisions: two for the smallest, one more for every four points of IC, at
// most twelve (the countries with hand-written orders of battle keep two); they stand in corps of up to four, the first in the capital, the rest spread
// over the country's home provinces.
constexpr int kCorpsSize = 4;
int HomeDivisions(const SCountryTable& t) { return std::clamp(2 + static_cast<int>(t.ic) / 4, 2, 12); }

const char* Ordinal(int n) {
    static const char* const kOrdinals[] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th", "11th", "12th"};
    return kOrdinals[std::clamp(n, 1, 12) - 1];
}

// In type order, as a saved game writes them.
constexpr const char* kMissions[] = {
    "strat_redeploy",     "ground_attack",   "interdiction",       "strategic_bombardment", "industrial_bombardment",
    "logistical_strike",  "runway_cratering", "installation_strike", "naval_strike",        "port_strike",
    "convoy_air_raiding", "air_supply",      "convoy_raiding",     "asw",                   "amphibious_assault",
    "naval_port_strike",  "naval_airbase_strike"};

// What any country of 1936 could build; reactors, rocket sites, radar and synthetic plants come
// with research.
constexpr const char* kBuildings1936[] = {"ic", "coastal_fort", "land_fort", "flak", "infrastructure", "air_base", "naval_base"};

}  // namespace

void WriteScenarioCountries(const std::string& worldFolder, const std::string& outFolder, const std::string& dataFolder) {
    const CTagLists owned = ReadTagLists(fs::path(outFolder) / "owners.txt");
    const CTagLists controlled = ReadTagLists(fs::path(outFolder) / "controllers.txt");
    const CTagLists national = ReadTagLists(fs::path(outFolder) / "national.txt");
    const CTagLists capitals = ReadTagLists(fs::path(outFolder) / "capitals.txt");
    const auto handWritten = ReadHandWrittenParts(fs::path(worldFolder) / "countries.txt");
    const auto tables = ReadCountryTables(fs::path(worldFolder) / "economy.txt");
    for (const auto& [tag, lines] : handWritten)
        if (!owned.count(tag)) throw std::runtime_error("countries.txt names " + tag + ", which owns no land");

    std::ostringstream out;
    out << "# The countries of the sample scenario, made by tools/map from its 1936 tables and\n"
           "# tools/map/world/countries.txt: change those and run the tool, not this file.\n";
    for (const auto& [tag, ids] : owned) {
        if (ids.empty()) continue;
        // A country whose capital the cities table does not mark keeps its first province.
        const auto capital = capitals.find(tag);
        const int capitalId = capital != capitals.end() && !capital->second.empty() ? capital->second.front() : ids.front();
        const auto table = tables.find(tag);
        const SCountryTable t = table != tables.end() ? table->second : SCountryTable{};
        out << "country = {\n\ttag = " << tag << "\n\tcapital = " << capitalId << "\n";
        for (const auto& [key, amount] : Stocks(t)) out << "\t" << key << " = " << amount << "\n";
        for (const char* mission : kMissions) out << "\t" << mission << " = yes\n";
        out << "\tallowed_buildings = {";
        for (const char* building : kBuildings1936) out << " " << building << " = yes";
        out << " }\n";
        WriteIdList(out, "ownedprovinces", ids);
        const auto held = controlled.find(tag);
        WriteIdList(out, "controlledprovinces", held != controlled.end() ? held->second : ids);
        const auto home = national.find(tag);
        const std::vector<int>& homeIds = home != national.end() ? home->second : ids;
        WriteIdList(out, "nationalprovinces", homeIds);
        std::vector<int> places{capitalId};
        for (int id : homeIds)
            if (id != capitalId) places.push_back(id);
        // A country whose orders of battle are written by hand keeps a home army of two.
        const auto extra = handWritten.find(tag);
        const bool ownForces = extra != handWritten.end() && extra->second.find("\tlandunit = {") != std::string::npos;
        const int divisions = ownForces ? 2 : HomeDivisions(t);
        const int corps = (divisions + kCorpsSize - 1) / kCorpsSize;
        // Beside hand-written orders of battle the home divisions carry a name of their own, so
        // that no country holds two divisions of one name.
        const char* divisionName = ownForces ? " Home Division" : " Division";
        for (int c = 0, division = 1; c < corps; ++c) {
            const size_t place = static_cast<size_t>(c) * places.size() / static_cast<size_t>(corps);
            out << "\tlandunit = {\n\t\tname = \"" << tag << (c == 0 ? " Home Army" : " " + std::string(Ordinal(c + 1)) + " Corps")
                << "\"\n\t\tlocation = " << places[place] << "\n";
            for (int d = 0; d < kCorpsSize && division <= divisions; ++d, ++division)
                out << "\t\tdivision = { name = \"" << Ordinal(division) << divisionName << "\" type = infantry model = 0 }\n";
            out << "\t}\n";
        }
        if (extra != handWritten.end()) out << extra->second;
        out << "}\n";
    }
    const fs::path file = fs::path(dataFolder) / "scenarios" / "data" / "1936_countries.txt";
    fs::create_directories(file.parent_path());
    std::ofstream written(file, std::ios::binary);
    written << out.str();
    if (!written.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace maptool
