// The legs of a long game test (GameLegs.h): which legs a process plays, where each leg's saves
// lie, and when a leg refuses to go on from what the leg before left.
#include "GameLegs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for the scope and puts back what was there.
class CScopedEnv {
public:
    CScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~CScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(GameLegsTest, AProcessPlaysTheLegCTestNamesOrEveryLegAndRefusesACountThatDiffers) {
    struct Case {
        const char* what;
        const char* leg;    // VQ_GAME_LEG, or none
        const char* legs;   // VQ_GAME_LEGS, or none
        std::vector<int> played;
        bool fails;
    };
    const Case kCases[] = {
        {"run by hand", nullptr, nullptr, {1, 2, 3}, false},
        {"the first leg", "1", "3", {1}, false},
        {"the last leg", "3", "3", {3}, false},
        {"CMake lists fewer legs than the test plays", "2", "2", {}, true},
        {"CMake lists more legs than the test plays", "2", "4", {}, true},
        {"no count beside the leg", "2", nullptr, {}, true},
        {"a leg past the last", "4", "3", {}, true},
        {"leg zero", "0", "3", {}, true},
    };
    const CGameLegs legs(3);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CScopedEnv leg("VQ_GAME_LEG", c.leg);
        CScopedEnv count("VQ_GAME_LEGS", c.legs);
        std::vector<int> played;
        if (c.fails)
            EXPECT_NONFATAL_FAILURE(played = legs.ToPlay(), "the test plays 3 legs");
        else
            played = legs.ToPlay();
        EXPECT_EQ(played, c.played);
    }
}

// A leg goes on only from a predecessor that finished with this very program; a leg that runs
// again empties its folder first, so what its last run left cannot carry a later leg on.
TEST(GameLegsTest, ALegGoesOnOnlyFromThePredecessorThisBuildFinished) {
    const CGameLegs legs(3);
    const fs::path root = fs::path(VQ_BINARY_DIR) / "game_legs" /
                          "GameLegsTest.ALegGoesOnOnlyFromThePredecessorThisBuildFinished";
    fs::remove_all(root);
    std::string missing;

    EXPECT_EQ(legs.Before(1, missing), fs::path()) << "the first leg starts the game";
    EXPECT_EQ(missing, "");

    const fs::path first = legs.Begin(1);
    EXPECT_EQ(first, root / "leg1");
    EXPECT_TRUE(fs::is_directory(first));
    std::ofstream(first / "game.vqg") << "saved";
    EXPECT_EQ(legs.Before(2, missing), fs::path()) << "leg 1 has not finished";
    EXPECT_NE(missing.find("leg 1 left no saves in " + first.string()), std::string::npos) << missing;

    legs.Finish(1);
    EXPECT_EQ(legs.Before(2, missing), first);
    EXPECT_EQ(missing, "");
    EXPECT_EQ(ReadLegFile(legs.Before(2, missing) / "game.vqg"), "saved");
    EXPECT_EQ(legs.Before(3, missing), fs::path()) << "leg 2 has not run";
    EXPECT_NE(missing.find("leg 2 left no saves in " + (root / "leg2").string()), std::string::npos) << missing;

    // Saves a build of another time left: the stamp is this build's, so any other is refused.
    std::string stamp;
    std::getline(std::ifstream(first / "done"), stamp);
    ASSERT_FALSE(stamp.empty());
    std::ofstream(first / "done") << stamp << "1\n";
    EXPECT_EQ(legs.Before(2, missing), fs::path());
    EXPECT_NE(missing.find("made by another build of this program: run leg 1 again"), std::string::npos) << missing;

    legs.Finish(1);
    ASSERT_EQ(legs.Before(2, missing), first);
    EXPECT_EQ(legs.Begin(1), first);
    EXPECT_FALSE(fs::exists(first / "game.vqg")) << "a leg run again starts from an empty folder";
    EXPECT_EQ(legs.Before(2, missing), fs::path()) << "a leg run again that has not finished carries nothing on";
    EXPECT_NE(missing, "");
    fs::remove_all(root);
}

TEST(GameLegsTest, NotesCarryTextNumbersAndListsToTheNextLeg) {
    const fs::path file = fs::path(VQ_BINARY_DIR) / "game_legs" / "GameLegsTest.notes.txt";
    fs::create_directories(file.parent_path());
    CLegNotes written;
    written.Set("words", "two words and  a double blank ");
    written.Set("empty", "");
    written.SetInt("hours", -8784);
    written.SetInts("ids", std::vector<int>{3, -1, 40});
    written.SetInts("none", std::vector<int>{});
    ASSERT_TRUE(written.Write(file));

    CLegNotes read;
    read.Set("stale", "from before");
    ASSERT_TRUE(read.Read(file));
    EXPECT_EQ(read.Get("words"), "two words and  a double blank ");
    EXPECT_TRUE(read.Has("empty"));
    EXPECT_EQ(read.Get("empty"), "");
    EXPECT_EQ(read.GetInt("hours"), -8784);
    EXPECT_EQ(read.GetInts("ids"), (std::vector<long long>{3, -1, 40}));
    EXPECT_EQ(read.GetInts("none"), std::vector<long long>{});
    EXPECT_FALSE(read.Has("stale")) << "reading replaces what the notes held";
    EXPECT_FALSE(read.Has("missing"));
    EXPECT_EQ(read.GetInt("missing"), 0);
    fs::remove(file);

    EXPECT_FALSE(read.Read(file)) << "no notes to read";
    EXPECT_FALSE(written.Write(file.parent_path() / "no such folder" / "notes.txt"));
}

}  // namespace
