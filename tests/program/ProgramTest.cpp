// The whole program: the real game runs in a temporary copy of the sample world under SDL's dummy
// drivers, closes its window after a few passes of its main loop (VQ_QUIT_AFTER_FRAMES), and
// leaves behind what it wrote. Built with the sanitizers, a leak makes the program fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        m_root = fs::temp_directory_path() /
                 ("vq_program_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                  std::to_string(random()));
        fs::remove_all(m_root);
        // The map tables are most of the world's bytes and the game only reads them: link them.
        fs::create_directories(m_root);
        for (const fs::directory_entry& entry : fs::directory_iterator(VQ_DATA_DIR)) {
            const fs::path target = m_root / entry.path().filename();
            if (entry.path().filename() == "map")
                fs::create_directory_symlink(entry.path(), target);
            else
                fs::copy(entry.path(), target, fs::copy_options::recursive);
        }
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    // Runs the game in the copy with the given video driver and arguments; answers its exit
    // code (124 when it had to be stopped after two minutes).
    int Run(const std::string& videoDriver, const std::string& arguments = "") {
        const std::string command = "cd '" + m_root.string() + "' && SDL_VIDEODRIVER=" + videoDriver +
                                    " SDL_AUDIODRIVER=dummy VQ_QUIT_AFTER_FRAMES=20"
                                    " ASAN_OPTIONS=detect_leaks=1:${ASAN_OPTIONS:-}"
                                    " timeout 120 '" VQ_PROGRAM "' " +
                                    arguments + " > stdout.txt 2> stderr.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Read(const std::string& relative) const {
        std::ifstream in(m_root / relative, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Exists(const std::string& relative) const { return fs::exists(m_root / relative); }

    fs::path m_root;
};

TEST_F(ProgramTest, StartsOnTheSampleWorldAndEndsCleanlyWhenTheWindowCloses) {
    for (const std::string arguments : {"", "WINDOWED DEBUG"}) {
        ASSERT_EQ(Run("dummy", arguments), 0) << arguments << "\n" << Read("stderr.txt");
        EXPECT_EQ(Read("Error.txt"), "") << arguments;
        EXPECT_EQ(Read("ParsingErrors.csv"), "File\tLine\tMessage\tExpression\n") << arguments;
        EXPECT_TRUE(Exists("scenarios/save games/temp.txt")) << arguments;
        EXPECT_TRUE(Exists("gfx/skins/vor/temp.txt")) << arguments;
        EXPECT_NE(Read("stderr.txt").find("Window 1 closed"), std::string::npos) << arguments;
    }
}

// Without its bounding-box cache the game builds the boxes from the run table and writes the
// cache, byte for byte the committed one; the next start reads it and leaves it alone.
TEST_F(ProgramTest, WritesAMissingBoundingBoxCacheThatTheNextStartReads) {
    fs::remove(m_root / "map");
    fs::create_directory(m_root / "map");
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(VQ_DATA_DIR) / "map"))
        if (entry.path().filename() != "boundbox.tbl")
            fs::create_symlink(entry.path(), m_root / "map" / entry.path().filename());
    ASSERT_EQ(Run("dummy"), 0) << Read("stderr.txt");
    EXPECT_EQ(Read("Error.txt"), "");
    ASSERT_TRUE(Exists("map/boundbox.tbl"));
    EXPECT_FALSE(Exists("map/boundbox.tbl.tmp"));
    std::ifstream committed(fs::path(VQ_DATA_DIR) / "map" / "boundbox.tbl", std::ios::binary);
    std::ostringstream bytes;
    bytes << committed.rdbuf();
    EXPECT_TRUE(Read("map/boundbox.tbl") == bytes.str());

    const fs::file_time_type written = fs::last_write_time(m_root / "map" / "boundbox.tbl");
    ASSERT_EQ(Run("dummy"), 0) << Read("stderr.txt");
    EXPECT_EQ(fs::last_write_time(m_root / "map" / "boundbox.tbl"), written);
    EXPECT_EQ(Read("Error.txt"), "");
}

TEST_F(ProgramTest, VideoThatCannotStartIsReportedAndEndsWithAnError) {
    EXPECT_EQ(Run("no-such-driver"), 1) << Read("stderr.txt");
    const std::string errors = Read("Error.txt");
    EXPECT_NE(errors.find("Fatal error: Could not initialize Video!"), std::string::npos) << errors;
    EXPECT_NE(Read("stderr.txt").find("Critical error!"), std::string::npos);
}

TEST_F(ProgramTest, AnUnknownKeyInAUnitFileEndsTheProgramNamingKeyLineAndFile) {
    {
        std::ofstream out(m_root / "db/units/divisions/cavalry.txt", std::ios::app);
        // The pair ends the file: the reader stands on its line when it fails.
        out << "horses = 4 ";
    }
    const std::string lines = Read("db/units/divisions/cavalry.txt");
    const long line = std::count(lines.begin(), lines.end(), '\n') + 1;
    EXPECT_EQ(Run("dummy"), 1) << Read("stderr.txt");
    const std::string errors = Read("Error.txt");
    EXPECT_NE(errors.find("unknown lhs in unit file"), std::string::npos) << errors;
    EXPECT_NE(errors.find("'horses = 4'"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Line = " + std::to_string(line)), std::string::npos) << errors;
    EXPECT_NE(errors.find("cavalry.txt"), std::string::npos) << errors;
}

}  // namespace
