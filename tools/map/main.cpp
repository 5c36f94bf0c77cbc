// The map tool: turns the country outlines and the world description into the game's map tables
// and the sample scenario's countries.
//   map_tool TOPOJSON WORLD_FOLDER DATA_FOLDER OUT_FOLDER [--divisor N] [--dense]
//   map_tool --scenario WORLD_FOLDER DATA_FOLDER OUT_FOLDER   (the countries alone, from OUT_FOLDER)
#include "MapBuilder.h"
#include "ScenarioWriter.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

// Sorts the arguments into options and four positional slots, then runs either the scenario step
// alone or the full build. Returns 0 on success, 1 when a step throws and 2 on wrong usage.
int main(int argc, char** argv) {
    maptool::SMapOptions options;
    int positional = 0;
    bool scenarioOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Accepted only as the first argument, where it fills the slot of TOPOJSON. The three
        // folders then land in the same slots in both forms, and the count still has to reach 4.
        if (arg == "--scenario" && i == 1) {
            scenarioOnly = true;
            ++positional;
        } else if (arg == "--dense") {
            options.dense = true;
        } else if (arg == "--divisor" && i + 1 < argc) {
            options.divisor = std::atoi(argv[++i]);
        } else if (positional == 0) {
            options.topoJsonPath = arg, ++positional;
        } else if (positional == 1) {
            options.worldFolder = arg, ++positional;
        } else if (positional == 2) {
            options.dataFolder = arg, ++positional;
        } else if (positional == 3) {
            options.outFolder = arg, ++positional;
        } else {
            // One path too many pushes the count to 99, which no later argument can bring back to
            // 4, so the usage text follows.
            positional = 99;
        }
    }
    if (positional != 4) {
        std::cerr << "usage: map_tool TOPOJSON WORLD_FOLDER DATA_FOLDER OUT_FOLDER [--divisor N] [--dense]\n"
                     "       map_tool --scenario WORLD_FOLDER DATA_FOLDER OUT_FOLDER\n";
        return 2;
    }
    if (scenarioOnly) {
        try {
            // Uses only the three folders, so --dense and --divisor have no effect in this mode.
            maptool::WriteScenarioCountries(options.worldFolder, options.outFolder, options.dataFolder);
        } catch (const std::exception& e) {
            std::cerr << "map_tool: " << e.what() << "\n";
            return 1;
        }
        return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        const maptool::SMapReport r = maptool::BuildMap(options);
        // Must follow BuildMap, because the country blocks are written from the tables in
        // OUT_FOLDER. A dense build leaves the scenario untouched.
        if (!options.dense) maptool::WriteScenarioCountries(options.worldFolder, options.outFolder, options.dataFolder);
        // Dividing by 1000.0 keeps the fraction: 12345 ms prints as 12.345. The time covers the
        // scenario step too.
        const auto seconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count() / 1000.0;
        // N is one more than the three counts together: 3 land, 2 sea and 1 lake give N = 7.
        std::cout << "provinces: " << r.land << " land, " << r.sea << " sea, " << r.lakes << " lakes (N = "
                  << r.land + r.sea + r.lakes + 1 << ")\n"
                  << "sea indices: " << r.seaIndices << "\n"
                  << "land provinces with more than 16 land neighbours: " << r.pastSixteen << "\n"
                  << "blocks whose border codes did not fit: " << r.droppedCodeBlocks
                  << ", largest palette: " << r.maxPalette << "\n"
                  << "islands merged: " << r.mergedIslands << ", drowned: " << r.drownedIslands
                  << ", ponds filled: " << r.filledPonds << "\n"
                  << "seconds: " << seconds << "\n";
        for (const std::string& note : r.notes) std::cout << "note: " << note << "\n";
    } catch (const std::exception& e) {
        std::cerr << "map_tool: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
