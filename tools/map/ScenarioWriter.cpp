#include "ScenarioWriter.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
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

// What every country starts 1936 with: stocks, and the missions its units may take beyond the
// ones every country has (nuclear strikes and airborne assaults come with technologies).
constexpr const char* kStocks[][2] = {{"manpower", "100"}, {"money", "500"},     {"supplies", "1000"},
                                      {"oil", "500"},      {"metal", "500"},     {"energy", "1000"},
                                      {"rare_materials", "200"}};
// In type order, as a saved game writes them.
constexpr const char* kMissions[] = {
    "strat_redeploy",     "ground_attack",   "interdiction",       "strategic_bombardment", "industrial_bombardment",
    "logistical_strike",  "runway_cratering", "installation_strike", "naval_strike",        "port_strike",
    "convoy_air_raiding", "air_supply",      "convoy_raiding",     "asw",                   "amphibious_assault",
    "naval_port_strike",  "naval_airbase_strike"};

}  // namespace

void WriteScenarioCountries(const std::string& worldFolder, const std::string& outFolder, const std::string& dataFolder) {
    const CTagLists owned = ReadTagLists(fs::path(outFolder) / "owners.txt");
    const CTagLists controlled = ReadTagLists(fs::path(outFolder) / "controllers.txt");
    const CTagLists national = ReadTagLists(fs::path(outFolder) / "national.txt");
    const CTagLists capitals = ReadTagLists(fs::path(outFolder) / "capitals.txt");
    const auto handWritten = ReadHandWrittenParts(fs::path(worldFolder) / "countries.txt");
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
        out << "country = {\n\ttag = " << tag << "\n\tcapital = " << capitalId << "\n";
        for (const auto& stock : kStocks) out << "\t" << stock[0] << " = " << stock[1] << "\n";
        for (const char* mission : kMissions) out << "\t" << mission << " = yes\n";
        WriteIdList(out, "ownedprovinces", ids);
        const auto held = controlled.find(tag);
        WriteIdList(out, "controlledprovinces", held != controlled.end() ? held->second : ids);
        const auto home = national.find(tag);
        WriteIdList(out, "nationalprovinces", home != national.end() ? home->second : ids);
        out << "\tlandunit = {\n\t\tname = \"" << tag << " Home Army\"\n\t\tlocation = " << capitalId
            << "\n\t\tdivision = { name = \"1st Division\" type = infantry model = 0 }\n"
               "\t\tdivision = { name = \"2nd Division\" type = infantry model = 0 }\n\t}\n";
        if (const auto extra = handWritten.find(tag); extra != handWritten.end()) out << extra->second;
        out << "}\n";
    }
    const fs::path file = fs::path(dataFolder) / "scenarios" / "data" / "1936_countries.txt";
    fs::create_directories(file.parent_path());
    std::ofstream written(file, std::ios::binary);
    written << out.str();
    if (!written.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace maptool
