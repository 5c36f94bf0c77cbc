// The sample world as the game-session tests set it up: a copy of chosen folders of data/, the
// province array sized by its province table, and a stand-in naval distance table.
#pragma once

#include "world/NavalDistance.h"
#include "world/Province.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

// Copies the named folders of the sample world under root. The pictures and the map's tables are
// most of its bytes (two thousand files, 70 MB) and a game only reads them: they are linked, the
// pictures' folder as a whole and the map's tables one by one, so that what the game writes in
// its map folder (a rebuilt table goes in by a rename) stays in the copy. Copying them wrote 70 MB
// for every test, and left as much behind when a test was killed. Where links cannot be made, the
// files are copied. The naval distance table the game made on an earlier run stays behind: a clean checkout has none,
// and a test must see the same world on every tree.
inline void CopySampleFolders(const std::filesystem::path& root, std::initializer_list<const char*> folders) {
    namespace fs = std::filesystem;
    const fs::path sample(VQ_DATA_DIR);
    for (const std::string folder : folders) {
        std::error_code error;
        if (folder == "gfx") {
            fs::create_directory_symlink(sample / folder, root / folder, error);
            if (!error) continue;
        } else if (folder == "map") {
            fs::create_directories(root / folder);
            for (const fs::directory_entry& entry : fs::directory_iterator(sample / folder)) {
                const fs::path target = root / folder / entry.path().filename();
                if (entry.path().filename() == "navaldist.tbl") continue;
                fs::create_symlink(entry.path(), target, error);
                if (error) fs::copy(entry.path(), target, fs::copy_options::recursive);
                error.clear();
            }
            continue;
        }
        fs::copy(sample / folder, root / folder, fs::copy_options::recursive);
    }
    std::filesystem::remove(root / "map" / "navaldist.tbl");
}

// Makes the province array as long as the table's rows below its heading, each with its id.
inline void MakeProvinceArrayFromTable(const std::filesystem::path& provinceCsv) {
    int lines = 0;
    std::ifstream csv(provinceCsv);
    for (std::string line; std::getline(csv, line);) lines += line.empty() ? 0 : 1;
    MakeProvinceArray(lines - 1);
    for (int id = 0; id < g_provinceCount; ++id) g_provinces[id].SetProvinceId(id);
}

// A naval distance table of the right stamp with every distance 0, the same on every machine,
// so a test need not wait for the real one; the province table must be read first.
inline void WriteStandInNavalTable(const std::filesystem::path& path) {
    int32_t seaIndices = 0;
    for (int id = 0; id < g_provinceCount; ++id) seaIndices = std::max(seaIndices, g_provinces[id].seaIndex + 1);
    {
        std::ofstream table(path, std::ios::binary | std::ios::trunc);
        table.write(reinterpret_cast<const char*>(&seaIndices), sizeof seaIndices);
    }
    // A distance of 0 is four zero bytes: the file is lengthened to its size instead of written,
    // which cost a good part of every sample-game test's set-up (36 MB).
    std::filesystem::resize_file(path, sizeof seaIndices + sizeof(float) * kNavalTableSide * kNavalTableSide);
}
