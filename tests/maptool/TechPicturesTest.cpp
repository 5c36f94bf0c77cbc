// The technology pictures of the sample world are the ones tools/tech/make_tech_pictures.py
// draws: the tool run again into a folder of its own writes the same bytes for every picture,
// and the data holds no numbered picture the tool does not write.
#include "MapFiles.h"
#include "ProcessFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using maptool_test::ReadBytes;

// A picture the tool writes is named after its technology's number.
bool IsNumbered(const fs::path& file) {
    const std::string stem = file.stem().string();
    return file.extension() == ".bmp" && !stem.empty() && stem.find_first_not_of("0123456789") == std::string::npos;
}

TEST(TechPicturesTest, TheSampleWorldsTechnologyPicturesAreTheToolsOwn) {
    const fs::path data = VQ_DATA_DIR;
    const fs::path tool = data.parent_path() / "tools" / "tech" / "make_tech_pictures.py";
    const fs::path folder = ProcessFolder("vq_tech_pictures_");
    std::error_code ec;
    fs::remove_all(folder, ec);
    // The tool reads the pictures' palette from the data folder it writes into.
    const fs::path palette = fs::path("gfx") / "palette" / "leader_minister_palette.bmp";
    fs::create_directories(folder / palette.parent_path());
    fs::copy_file(data / palette, folder / palette);
    const std::string command = "python3 '" + tool.string() + "' '" + folder.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const fs::path written = folder / "gfx" / "interface" / "tech";
    const fs::path kept = data / "gfx" / "interface" / "tech";
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(written)) {
        const std::string name = entry.path().filename().string();
        names.insert(name);
        EXPECT_TRUE(ReadBytes(kept / name) == ReadBytes(entry.path())) << name << " differs from what the tool draws";
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(kept)) {
        if (!IsNumbered(entry.path())) continue;
        EXPECT_TRUE(names.count(entry.path().filename().string()) != 0)
            << entry.path().filename() << " is no technology's picture the tool draws";
    }
    fs::remove_all(folder, ec);
}

}  // namespace
