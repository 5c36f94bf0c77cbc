/*
 * Checks how the bzip2 library is bound, how game files are packed and unpacked through it, and
 * how the times of two files are compared. The binding tests mostly use a fake loader that counts
 * loads and unloads, which makes sharing and release visible; the round trips need a real bzip2
 * library on the system. File tests work in a temporary folder, where packed output, the unpacked
 * copy and its .part file are inspected after each call. Error messages are read by capturing
 * standard error around the call that should print them.
 */
#include "core/Bzip.h"

#include "WorkFolder.h"
#include "platform/FileTimes.h"
#include "platform/Module.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Its address stands in for every entry point of the fake library. It has the signature of
// BZ2_bzlibVersion only, so a test must not call any other entry point it got from the fake.
const char* FakeVersion() { return "fake 1.0"; }

// A library that has every entry point except the ones named missing.
class CFakeLoader : public IModuleLoader {
public:
    void* Load(const char* name) override {
        // The name is noted before the refusal, so names counts attempts while loads counts only
        // those that succeeded.
        names.push_back(name);
        if (!loadable) return nullptr;
        ++loads;
        return &m_module;
    }
    void* FindSymbol(void* module, const char* symbol) override {
        if (module != &m_module || missing.count(symbol)) return nullptr;
        return reinterpret_cast<void*>(&FakeVersion);
    }
    void Unload(void* module) override {
        if (module == &m_module) ++unloads;
    }

    bool loadable = true;
    std::set<std::string> missing;
    std::vector<std::string> names;
    int loads = 0;
    int unloads = 0;

private:
    // Only the address is used, as the module handle. FindSymbol and Unload compare against it, so
    // a handle from elsewhere finds no symbol and is not counted.
    int m_module = 0;
};

// A game file of a few blocks that does not end on a block boundary.
std::string SampleGameFile() {
    std::string text;
    for (int i = 0; text.size() < 3 * kBzipBlockSize + 123; ++i)
        text += "province = { id = " + std::to_string(i) + " owner = GER controller = GER }\n";
    // The loop stops after a whole line and so overshoots. The cut brings the text to exactly
    // three blocks and 123 bytes, which makes the last read a partial one.
    text.resize(3 * kBzipBlockSize + 123);
    // Bytes 100 to 355 take every value from 0 to 255, including zero and both line end
    // characters, so treating the file as text or as a C string would break the round trip.
    for (int i = 0; i < 256; ++i) text[100 + i] = static_cast<char>(i);
    return text;
}

// Game code is handed backslash paths, while the tests look at the same files with forward
// slashes. The round trips therefore also show that the paths are converted.
const char* const kGame = "scenarios\\save games\\game.vqg";
const char* const kCompressed = "scenarios\\save games\\game.bz2";
const char* const kCopy = "scenarios\\save games\\copy.vqg";

// ---------------------------------------------------------------------------------------------
// Binding

TEST(BzipTest, EveryEntryPointMustBeFound) {
    for (const char* name : CBzip::kEntryPointNames) {
        CFakeLoader loader;
        // One name is missing per pass, so an entry point whose check was forgotten makes its own
        // pass fail.
        loader.missing = {name};
        CBzip bzip(loader, CBzip::kLibraryName);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(bzip.LoadLibrary()) << name;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "GetProcAddress failed.\n");
        EXPECT_EQ(bzip.GetState(), 0);
        EXPECT_EQ(bzip.GetEntryPoints(), nullptr);
        EXPECT_EQ(loader.unloads, loader.loads) << name;  // the half-bound library is let go

        // The next call loads the library again.
        loader.missing.clear();
        EXPECT_TRUE(bzip.LoadLibrary()) << name;
        // The failed attempt counts too: the library itself was loaded then, and only the search
        // for the symbol failed.
        EXPECT_EQ(loader.loads, 2);
        EXPECT_EQ(bzip.GetState(), 1);
    }
}

TEST(BzipTest, MissingLibraryIsReportedOnEveryCall) {
    CFakeLoader loader;
    loader.loadable = false;
    CBzip bzip(loader, CBzip::kLibraryName);
    for (int call = 0; call < 2; ++call) {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(bzip.LoadLibrary());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Can't load libbzip2.dll\n");
    }
    // Two attempts for two calls: a failure is not remembered, so a library that turns up later
    // can still be used.
    EXPECT_EQ(loader.names, (std::vector<std::string>{"libbzip2.dll", "libbzip2.dll"}));
}

TEST(BzipTest, LoadedLibraryStaysWhileAnyUserHoldsIt) {
    CFakeLoader loader;
    auto first = std::make_unique<CBzip>(loader, CBzip::kLibraryName);
    auto second = std::make_unique<CBzip>(loader, CBzip::kLibraryName);
    ASSERT_TRUE(first->LoadLibrary());
    ASSERT_TRUE(first->LoadLibrary());  // a second call on the same object loads nothing
    ASSERT_TRUE(second->LoadLibrary());
    // Both objects share one loaded library through the same loader, so three calls give a single
    // load. The library is let go only when the last object holding it is destroyed.
    EXPECT_EQ(loader.loads, 1);
    EXPECT_EQ(first->GetEntryPoints()->BZ2_bzlibVersion, second->GetEntryPoints()->BZ2_bzlibVersion);

    first.reset();
    EXPECT_EQ(loader.unloads, 0);
    ASSERT_NE(second->GetEntryPoints(), nullptr);
    EXPECT_STREQ(second->GetEntryPoints()->BZ2_bzlibVersion(), "fake 1.0");

    second.reset();
    EXPECT_EQ(loader.unloads, 1);

    // A later user loads it afresh.
    CBzip third(loader, CBzip::kLibraryName);
    EXPECT_TRUE(third.LoadLibrary());
    EXPECT_EQ(loader.loads, 2);
}

// The Windows name, in upper or lower case, is replaced by the names the library has on Linux, in
// the order given. Other bare names pass unchanged. A name with a slash or backslash, or an empty
// one, gives no candidates, so a file lying in the game or a mod folder is never picked up.
TEST(BzipTest, SystemLoaderFindsLibrariesOnlyThroughTheSystemSearch) {
    struct Case {
        const char* name;
        std::vector<std::string> systemNames;
    };
    const Case cases[] = {
        {"libbzip2.dll", {"libbz2.so.1.0", "libbz2.so.1"}},
        {"LibBzip2.DLL", {"libbz2.so.1.0", "libbz2.so.1"}},
        {"libc.so.6", {"libc.so.6"}},
        {"mods/libbzip2.dll", {}},
        {"mods\\libbzip2.dll", {}},
        {"./libbz2.so.1.0", {}},
        {"/usr/lib/libbz2.so.1.0", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemLibraryNames(c.name), c.systemNames) << c.name;

    // A real library without the entry points.
    CBzip libc(GetSystemModuleLoader(), "libc.so.6");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(libc.LoadLibrary());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "GetProcAddress failed.\n");

    CBzip local(GetSystemModuleLoader(), "./libbz2.so.1.0");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(local.LoadLibrary());
    // The message repeats the name as it was asked for, not a translated one.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Can't load ./libbz2.so.1.0\n");
}

// ---------------------------------------------------------------------------------------------
// Game files through the system's library

TEST(BzipTest, GameFileMakesTheRoundTripInEveryLevel) {
    struct Case {
        int level;
        const char* header;
    };
    // The fourth byte of a bzip2 stream is the digit of its block size, which shows the level
    // really used. A level of 0 is raised to 1, 12 is lowered to 9, and negative levels count as
    // 9.
    const Case cases[] = {{9, "BZh9"},  {1, "BZh1"},  {5, "BZh5"}, {0, "BZh1"},
                          {12, "BZh9"}, {-1, "BZh9"}, {-7, "BZh9"}};
    CWorkFolder work;
    const std::string game = SampleGameFile();
    work.Write("scenarios/save games/game.vqg", game);
    CBzip bzip;
    ASSERT_TRUE(bzip.LoadLibrary());
    EXPECT_EQ(std::string(bzip.GetEntryPoints()->BZ2_bzlibVersion()).substr(0, 2), "1.");
    for (const Case& c : cases) {
        ASSERT_TRUE(CompressGameFile(bzip, kGame, kCompressed, c.level)) << c.level;
        const std::string compressed = work.Read("scenarios/save games/game.bz2");
        EXPECT_EQ(compressed.substr(0, 4), c.header);
        EXPECT_LT(compressed.size(), game.size());
        ASSERT_TRUE(DecompressGameFile(bzip, kCompressed, kCopy)) << c.level;
        EXPECT_EQ(work.Read("scenarios/save games/copy.vqg"), game) << c.level;
        EXPECT_TRUE(work.Exists("scenarios/save games/game.bz2"));
        // No .part file may be left beside the finished copy, while the compressed file unpacked
        // from must stay.
        EXPECT_FALSE(work.Exists("scenarios/save games/copy.vqg.part"));
    }
}

TEST(BzipTest, EmptyGameFileMakesTheRoundTrip) {
    CWorkFolder work;
    work.Write("g.vqg", "");
    CBzip bzip;
    // LoadLibrary is not called first here, so the compression has to load the library itself.
    ASSERT_TRUE(CompressGameFile(bzip, "g.vqg", "g.bz2", 9));
    // The old content makes sure that unpacking nothing still replaces the file instead of leaving
    // it alone.
    work.Write("c.vqg", "old");
    ASSERT_TRUE(DecompressGameFile(bzip, "g.bz2", "c.vqg"));
    EXPECT_TRUE(work.Exists("c.vqg"));
    EXPECT_EQ(work.Read("c.vqg"), "");
}

TEST(BzipTest, DamagedStreamLeavesTheGameFileAsItWas) {
    CWorkFolder work;
    work.Write("scenarios/save games/game.vqg", SampleGameFile());
    CBzip bzip;
    ASSERT_TRUE(CompressGameFile(bzip, kGame, kCompressed, 9));
    const std::string good = work.Read("scenarios/save games/game.bz2");
    std::string flipped = good;
    // Sixteen bytes in the middle are inverted. The header stays valid, so the damage is met only
    // after unpacking has begun.
    for (size_t i = good.size() / 2; i < good.size() / 2 + 16; ++i) flipped[i] = static_cast<char>(~flipped[i]);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"bytes flipped", flipped},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"not bzip2 at all", "province = { id = 1 }"},
    };
    for (const Case& c : cases) {
        work.Write("scenarios/save games/game.bz2", c.bytes);
        // Written anew for each case, so every failure is tested against an intact earlier copy.
        // It would be lost if unpacking wrote straight into the target.
        work.Write("scenarios/save games/copy.vqg", "the last good game");
        EXPECT_FALSE(DecompressGameFile(bzip, kCompressed, kCopy)) << c.what;
        EXPECT_EQ(work.Read("scenarios/save games/copy.vqg"), "the last good game") << c.what;
        EXPECT_FALSE(work.Exists("scenarios/save games/copy.vqg.part")) << c.what;
    }
    EXPECT_FALSE(DecompressGameFile(bzip, "scenarios\\save games\\missing.bz2", kCopy));
}

// A small stream that unpacks past any real game is refused before it fills the disk.
TEST(BzipTest, StreamUnpackingPastTheLargestGameIsRefused) {
    CWorkFolder work;
    // One byte over the limit, the smallest size that must be refused. A run of equal letters
    // packs to under 4096 bytes, so the size of the compressed file gives no warning.
    work.Write("scenarios/save games/game.vqg", std::string(static_cast<size_t>(kBzipMaxGameFileBytes) + 1, 'a'));
    CBzip bzip;
    ASSERT_TRUE(CompressGameFile(bzip, kGame, kCompressed, 9));
    EXPECT_LT(work.Read("scenarios/save games/game.bz2").size(), 4096u);
    work.Write("scenarios/save games/copy.vqg", "the last good game");
    EXPECT_FALSE(DecompressGameFile(bzip, kCompressed, kCopy));
    EXPECT_EQ(work.Read("scenarios/save games/copy.vqg"), "the last good game");
    EXPECT_FALSE(work.Exists("scenarios/save games/copy.vqg.part"));
}

TEST(BzipTest, FailedCompressionLeavesNoCompressedFile) {
    CWorkFolder work;
    // The stale file has to go even though there is nothing to compress. Left in place, it could
    // be taken for the result of this call.
    work.Write("scenarios/save games/game.bz2", "a stale copy");
    CBzip bzip;
    EXPECT_FALSE(CompressGameFile(bzip, kGame, kCompressed, 9));  // no game file
    EXPECT_FALSE(work.Exists("scenarios/save games/game.bz2"));

    CFakeLoader loader;
    loader.loadable = false;
    CBzip absent(loader, CBzip::kLibraryName);
    work.Write("scenarios/save games/game.vqg", "x");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(CompressGameFile(absent, kGame, kCompressed, 9));
    EXPECT_FALSE(DecompressGameFile(absent, kCompressed, kCopy));
    ::testing::internal::GetCapturedStderr();
}

// ---------------------------------------------------------------------------------------------
// File times

std::filesystem::file_time_type FileTime(int64_t nanoseconds) {
    // The count starts at the system clock's epoch. The file clock may use another, so the value
    // is converted and not just cast.
    const std::chrono::sys_time<std::chrono::nanoseconds> time{std::chrono::nanoseconds(nanoseconds)};
    return std::chrono::file_clock::from_sys(time);
}

TEST(FileIsNewerTest, ComparesCreationOfTheFirstWithModificationOfTheSecond) {
    CWorkFolder work;
    work.Write("a.bz2", "compressed");
    work.Write("a.vqg", "game");
    SFileTimes compressed;
    // The game file's time is set relative to this creation time, so the result does not depend on
    // how fast the two files were written. Equal times count as newer, and a single nanosecond
    // later is enough to turn the answer.
    ASSERT_TRUE(QueryDataFileTimes("a.bz2", compressed));
    struct Case {
        const char* what;
        int64_t gameModifiedAfter;  // nanoseconds after the compressed file's creation
        bool newer;
    };
    const Case cases[] = {
        {"equal times", 0, true},
        {"game changed a second earlier", -1000000000, true},
        {"game changed a nanosecond later", 1, false},
        {"game changed a minute later", 60000000000, false},
    };
    for (const Case& c : cases) {
        std::filesystem::last_write_time(work.GetRoot() / "a.vqg", FileTime(compressed.creation + c.gameModifiedAfter));
        EXPECT_EQ(FileIsNewer("a.bz2", "a.vqg"), c.newer) << c.what;
    }
}

// A missing file on either side gives no, as does a null name, so a caller cannot tell a missing
// file from an older one by this answer.
TEST(FileIsNewerTest, MissingFileIsNeverNewer) {
    CWorkFolder work;
    work.Write("a.vqg", "game");
    EXPECT_FALSE(FileIsNewer("missing.bz2", "a.vqg"));
    EXPECT_FALSE(FileIsNewer("a.vqg", "missing.vqg"));
    EXPECT_FALSE(FileIsNewer("missing.bz2", "missing.vqg"));
    EXPECT_FALSE(FileIsNewer(nullptr, "a.vqg"));
}

}  // namespace
