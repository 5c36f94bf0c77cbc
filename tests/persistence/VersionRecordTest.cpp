// The data-compatibility record, the settings record and the list readers of the game files.
#include "core/GameDate.h"
#include "core/ModFolder.h"
#include "country/CountryTagTable.h"
#include "persistence/ScriptReader.h"
#include "persistence/VersionRecord.h"
#include "platform/DataPath.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test a data folder of its own on disk, points the global data root at it and restores
// that state afterwards, so the checksum and settings code reads only what the test wrote. The
// list and date reader tests further down parse text held in memory instead, so they do without
// the folder and build the keyword map themselves.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildKeywordMap();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep test processes running side by side out of each
        // other's folders.
        m_root = fs::temp_directory_path() / (std::string("vq_version_") + info->name() + "_" + std::to_string(getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        SetDataRoot(m_root);
        InvalidateDataPathCache();
    }
    void TearDown() override {
        // The mod folder is a global that a test may set; left standing, it would redirect file
        // lookups in later tests.
        g_modFolder.clear();
        SetDataRoot({});
        fs::remove_all(m_root);
    }
    void WriteFile(const std::string& relative, const std::string& bytes) {
        fs::create_directories((m_root / relative).parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the cache is dropped.
        std::ofstream(m_root / relative, std::ios::binary) << bytes;
        InvalidateDataPathCache();
    }
    // A missing file gives an empty string, not an error.
    std::string ReadBytes(const std::string& relative) {
        std::ifstream in(m_root / relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path m_root;
};

TEST_F(DataFolderTest, VersionTagOfTheChecksum) {
    const struct Case {
        uint32_t checksum;
        const char* tag;
    } kCases[] = {{703, "BRCA"}, {0xFFFFFFFFu, "BBBB"}, {0, "AAAA"}, {26 * 3 + 5, "FFAA"}};
    // The expected letters fit remainders by 26 of the checksum shifted right by 0, 4, 8 and 12
    // bits: 703 gives 1, 43 gives 17, 2 and 0 stay, hence B, R, C, A.
    for (const Case& c : kCases) EXPECT_EQ(VersionTag(c.checksum), c.tag) << c.checksum;
}

TEST_F(DataFolderTest, NoDataFilesGiveTheVersionTextAlone) {
    ComputeDataVersion();
    const SVersionRecord record = GetVersionRecord();
    EXPECT_EQ(record.build, 60405u);
    EXPECT_EQ(record.checksum, 703u);
    EXPECT_STREQ(record.text.data(), "VQ 1.11 Beta11 (BRCA)");
    // The folder is empty here, so the list counts names whether or not their files exist.
    EXPECT_EQ(GetSummedDataFiles().size(), 109u);
}

TEST_F(DataFolderTest, FileBytesAreSummedOnceModFolderFirst) {
    // The explicit length keeps the closing zero byte. The sum 255 + 1 + 0 shows that bytes count
    // as unsigned and that the total passes 255.
    WriteFile("db/misc.txt", std::string("\xFF\x01\x00", 3));
    EXPECT_EQ(SumFileBytes("db\\misc.txt"), 256u);
    WriteFile("mymod/db/misc.txt", "\x05");
    g_modFolder = "mymod";
    // The mod's file replaces the base one: 5, not 256 + 5.
    EXPECT_EQ(SumFileBytes("db\\misc.txt"), 5u);
    ComputeDataVersion();
    EXPECT_EQ(GetVersionRecord().checksum, 703u + 5u);
    EXPECT_EQ(SumFileBytes("db\\nothing.txt"), 0u);
}

TEST_F(DataFolderTest, SettingsRecordDefaultsAndRoundTrip) {
    CSettings settings;
    EXPECT_FALSE(settings.Load());  // no file: defaults, written
    const std::string written = ReadBytes("config.vq");
    ASSERT_EQ(written.size(), 1060u);
    const struct Case {
        int offset;
        int32_t value;
    } kDefaults[] = {{0, 313}, {4, 1060}, {8, 204}, {928, 1}, {932, 2}, {936, 2}, {944, 100},
                     {952, 1}, {968, 1}, {1028, 5}, {1048, 1}, {1052, 1}, {1044, 0}};
    for (const Case& c : kDefaults) EXPECT_EQ(settings.GetRecordInt(c.offset), c.value) << c.offset;
    EXPECT_NE(written[832], '\0');  // a player name

    // 5 differs from the default speed of 2, so the reread value can only come from the file.
    settings.SetGameSpeed(5);
    ASSERT_TRUE(settings.Save());
    CSettings reread;
    EXPECT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetGameSpeed(), 5);

    // Another kind count: replaced by the defaults.
    std::string other = ReadBytes("config.vq");
    other[8] = 10;
    WriteFile("config.vq", other);
    CSettings replaced;
    EXPECT_FALSE(replaced.Load());
    EXPECT_EQ(replaced.GetGameSpeed(), 2);
    // A record cut short is not taken.
    WriteFile("short.cfg", ReadBytes("config.vq").substr(0, 500));
    EXPECT_FALSE(replaced.Import("short.cfg"));
}

TEST(SavedGameListReaders, ListsAndDates) {
    BuildKeywordMap();
    CScriptReader reader;
    reader.OpenText("{ 0 5 0 7 } { 7, 5, 7 } { 0 0 65536 3 } { 1.5 2 } { GER word 5 XYZ } x = 1", "lists.txt");
    // Each list needs one such step first, to bring the stream to its opening brace.
    reader.GetStream().Next();
    std::vector<int> sorted;
    reader.ReadSortedIntVector(sorted);
    EXPECT_EQ(sorted, (std::vector<int>{0, 5, 7}));
    reader.GetStream().Next();
    reader.ReadSortedIntVector(sorted);
    // The vector is not cleared between calls: 7, 5, 7 adds only 5, 7 behind the earlier values,
    // and the result is not in ascending order.
    EXPECT_EQ(sorted, (std::vector<int>{0, 5, 7, 5, 7}));
    reader.GetStream().Next();
    std::vector<int16_t> shorts;
    reader.ReadShortList(shorts);
    EXPECT_EQ(shorts, (std::vector<int16_t>{0, 3}));  // 65536 has low 16 bits 0
    reader.GetStream().Next();
    std::vector<float> floats;
    reader.ReadFloatList(floats);
    EXPECT_EQ(floats, (std::vector<float>{1.5f, 2.0f}));
    reader.GetStream().Next();
    std::vector<int> tags;
    reader.ReadCountryTagList(tags);
    // Four entries give three ids, so an entry naming no country can still take a place as 0.
    EXPECT_EQ(tags, (std::vector<int>{CountryIdFromTag("GER"), 0, 0}));
    // Reaching x shows that the readers consumed their lists up to the closing brace and no
    // further.
    ASSERT_EQ(reader.ReadAssignment(), 1);
    EXPECT_STREQ(reader.GetKey().GetText(), "x");
}

TEST(SavedGameListReaders, DateArrayClampsAndDropsOverflow) {
    BuildKeywordMap();
    CScriptReader reader;
    reader.OpenText("{ { year = 1936 month = march day = 31 hour = 25 } { month = 200 } { year = 1 } { year = 2 } } x = 1",
                    "dates.txt");
    reader.GetStream().Next();
    // Two elements in a larger heap block whose tail must stay untouched.
    auto dates = std::make_unique<CGameDate[]>(3);
    dates[2].SetFromHours(77);
    reader.ReadDateArray(dates.get(), 2);
    EXPECT_EQ(dates[0].GetYear(), 1936);
    EXPECT_EQ(dates[0].GetMonth(), 2);
    // Months and days count from 0 and a month has 30 days, so day 31 is held at 29.
    EXPECT_EQ(dates[0].GetDay(), 29);
    EXPECT_EQ(dates[0].GetHour(), 23);
    // 1936 * 8640 + 2 * 720 + 29 * 24 + 23, with years of 360 days.
    EXPECT_EQ(dates[0].GetTotalHours(), 16729199);
    EXPECT_EQ(dates[0].GetTotalDays(), 697049);
    EXPECT_EQ(dates[1].GetMonth(), 11);
    EXPECT_EQ(dates[2].GetTotalHours(), 77);
    // The two surplus dates were still read past, though not stored.
    ASSERT_EQ(reader.ReadAssignment(), 1);
    EXPECT_STREQ(reader.GetKey().GetText(), "x");
}

}  // namespace
