/*
 * Checks how game paths, with backslashes and any letter case, are matched to real files under a
 * data root. The fixture builds a small tree for each test and makes it the root; the tests then
 * resolve, open, rename, remove and list through the data path functions and compare the results
 * with the disk. Folder listings are cached between calls. Changes made through these functions
 * must show at once, while files written directly to disk may need InvalidateDataPathCache before
 * they are seen.
 */
#include "platform/DataPath.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Holds a tree of mixed-case names that serves as the data root for the length of one test.
class DataPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test's name keep tests that run at the same time in separate
        // folders.
        m_root = fs::temp_directory_path() /
                 ("vq_datapath_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run may have left a folder of the same name, and its files would upset the
        // lookups and listings.
        fs::remove_all(m_root);
        fs::create_directories(m_root / "DB");
        fs::create_directories(m_root / "gfx" / "Interface");
        fs::create_directories(m_root / "MyMod" / "db");
        Write("DB/Country.CSV", "plain");
        Write("DB/other.csv", "other");
        Write("gfx/Interface/Button.bmp", "bmp");
        Write("MyMod/db/other.csv", "mod");
        SetDataRoot(m_root);
    }
    void TearDown() override {
        // The root outlives the fixture, so it is cleared before its folder is deleted.
        SetDataRoot({});
        fs::remove_all(m_root);
    }
    // Writes straight to disk, past the data path functions, so nothing tells their cache. The
    // folder must exist already, since a stream does not create it.
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(m_root / relative) << text;
    }
    // Takes over the file and closes it, so the result of an open can be passed in directly. A
    // null file gives a text of its own, which keeps a failed open apart from an empty file.
    static std::string ReadAll(std::FILE* file) {
        std::string text;
        if (!file) return "<none>";
        char buffer[64];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        std::fclose(file);
        return text;
    }
    fs::path m_root;
};

TEST_F(DataPathTest, ResolvesMixedCaseAndBothSeparators) {
    struct Case {
        const char* path;
        const char* host;  // relative to the root; empty when not found
    };
    // Each part of a path is matched without regard to case, blanks at its end are dropped, and
    // empty or "." parts are skipped. A ".." part is refused even where the path would end inside
    // the root, as in db\..\db\country.csv.
    const Case cases[] = {
        {"db\\country.csv", "DB/Country.CSV"},
        {"DB/COUNTRY.csv", "DB/Country.CSV"},
        {"GFX\\interface\\BUTTON.BMP", "gfx/Interface/Button.bmp"},
        {"gfx\\\\Interface\\.\\button.bmp", "gfx/Interface/Button.bmp"},
        {"gfx\\interface\\button.bmp ", "gfx/Interface/Button.bmp"},  // a stored name's trailing blank
        {"gfx \\interface  \\button.bmp", "gfx/Interface/Button.bmp"},
        {".. \\db\\country.csv", ""},  // still refused once the blank is gone
        {"db\\missing.csv", ""},
        {"nofolder\\country.csv", ""},
        {"..\\outside.txt", ""},
        {"db\\..\\db\\country.csv", ""},
        {"/etc/passwd", ""},
        {"\\etc\\passwd", ""},
        {"C:\\windows", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::optional<fs::path> host = ResolveDataPath(c.path);
        if (*c.host) {
            ASSERT_TRUE(host.has_value());
            EXPECT_EQ(*host, m_root / c.host);
        } else {
            EXPECT_FALSE(host.has_value());
        }
    }
}

TEST_F(DataPathTest, ExactCaseWinsThenFirstInByteOrder) {
    // With Country.CSV from the fixture, three names now differ only in case, which needs a
    // case-sensitive file system.
    Write("DB/country.csv", "lower");
    Write("DB/COUNTRY.CSV", "upper");
    InvalidateDataPathCache();
    // The exact spelling wins although country.csv sorts last of the three. The folder still
    // matches without regard to case, db for DB.
    EXPECT_EQ(*ResolveDataPath("db\\country.csv"), m_root / "DB/country.csv");
    EXPECT_EQ(*ResolveDataPath("db\\Country.CSV"), m_root / "DB/Country.CSV");
    // "COUNTRY.CSV" < "Country.CSV" < "country.csv" in byte order.
    EXPECT_EQ(*ResolveDataPath("db\\cOUNTRY.csv"), m_root / "DB/COUNTRY.CSV");
}

TEST_F(DataPathTest, NewFileKeepsItsNameInsideExistingFolders) {
    // The folders take their spelling from the disk, gfx/Interface, while the new file keeps the
    // name given here.
    std::FILE* f = OpenDataFile("gfx\\INTERFACE\\New.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(m_root / "gfx/Interface/New.txt"));
    // The listing was refreshed by the write: the file is found at once in any case.
    EXPECT_TRUE(DataFileExists("GFX\\interface\\new.TXT"));
    // A missing folder is not created.
    EXPECT_EQ(OpenDataFile("nofolder\\x.txt", "wb"), nullptr);
    // An existing file is overwritten under its own name, not shadowed by a second one.
    f = OpenDataFile("db\\COUNTRY.csv", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ(ReadAll(OpenDataFile("db\\country.csv", "rb")), "new");
    EXPECT_FALSE(fs::exists(m_root / "DB/COUNTRY.csv"));
}

TEST_F(DataPathTest, ModFolderShadowsOneFile) {
    std::string opened;
    // The mod folder is tried first and the plain path second. The last argument receives the path
    // that worked in the caller's spelling, so it says mymod although the folder on disk is MyMod.
    EXPECT_EQ(ReadAll(OpenDataFileModFirst("mymod", "db\\other.csv", "rb", &opened)), "mod");
    EXPECT_EQ(opened, "mymod\\db\\other.csv");
    EXPECT_EQ(ReadAll(OpenDataFileModFirst("mymod", "db\\country.csv", "rb", &opened)), "plain");
    EXPECT_EQ(opened, "db\\country.csv");
    EXPECT_EQ(ReadAll(OpenDataFileModFirst("", "db\\other.csv", "rb", &opened)), "other");
    // A mod name that would lead out of the root is passed over, and the plain file is opened as
    // if no mod were set.
    EXPECT_EQ(ReadAll(OpenDataFileModFirst("..", "db\\other.csv", "rb", &opened)), "other");
    EXPECT_EQ(OpenDataFileModFirst("mymod", "db\\none.csv", "rb"), nullptr);
}

TEST_F(DataPathTest, RenameRemoveAndListRefreshTheCache) {
    ASSERT_TRUE(CreateDataFolder("Scenarios"));
    ASSERT_TRUE(CreateDataFolder("scenarios\\save games"));
    EXPECT_TRUE(DataFolderExists("SCENARIOS\\Save Games"));
    std::FILE* f = OpenDataFile("scenarios\\save games\\a.tmp", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The old name is found in any case. The listing has to lose a.tmp and gain b.vqg, or one of
    // the next two checks would answer from a stale listing.
    EXPECT_TRUE(RenameDataFile("scenarios\\save games\\A.TMP", "scenarios\\save games\\b.vqg"));
    EXPECT_FALSE(DataFileExists("scenarios\\save games\\a.tmp"));
    EXPECT_TRUE(DataFileExists("scenarios\\save games\\B.vqg"));

    std::vector<SDataFolderEntry> entries = ListDataFolder("scenarios\\SAVE GAMES");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "b.vqg");
    EXPECT_FALSE(entries[0].isFolder);

    EXPECT_TRUE(RemoveDataFile("scenarios\\save games\\b.vqg"));
    EXPECT_FALSE(DataFileExists("scenarios\\save games\\b.vqg"));
    EXPECT_TRUE(ListDataFolder("scenarios\\save games").empty());
    EXPECT_FALSE(RemoveDataFile("..\\x"));

    // An empty path lists the root itself, although ResolveDataPath finds nothing for it. DB comes
    // first whether names are sorted by bytes or without regard to case, so this check does not
    // settle which of the two is used.
    std::vector<SDataFolderEntry> top = ListDataFolder("");
    ASSERT_GE(top.size(), 3u);
    EXPECT_EQ(top[0].name, "DB");
    EXPECT_TRUE(top[0].isFolder);
}

TEST_F(DataPathTest, OutsideChangesAreSeenWhenTheFolderChanges) {
    // This lookup can leave a listing of DB without late.csv in the cache, which the lookup after
    // the write must not use.
    EXPECT_FALSE(DataFileExists("db\\late.csv"));
    Write("DB/late.csv", "x");
    // A folder's listing is re-read when its modification time moved; force it for
    // file systems with coarse times.
    InvalidateDataPathCache();
    EXPECT_TRUE(DataFileExists("db\\LATE.csv"));
}

}  // namespace
