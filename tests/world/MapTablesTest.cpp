/*
 * Checks the parsers and builders behind four map files: the run table, the bounding box cache,
 * the adjacency table and the tile index. Most tests build a table's bytes in memory, spoil some
 * of them, and compare what the parser keeps with values worked out by hand. Where the file route
 * matters too, the same bytes go through the work folder, and the scripted message boxes show
 * whether the damage was reported. Run tables flow from the parser into the box computation, and
 * the boxes then into the cache encoder and reader, so the later steps are tested on the output of
 * the earlier ones.
 */
#include "world/MapTables.h"

#include "../core/WorkFolder.h"
#include "MapTableBytes.h"
#include "core/Diagnostics.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using map_bytes::Bytes;
using map_bytes::IdTable;

// The count of error boxes lives outside the fixture, so it is reset after every test; otherwise
// reports made by one test would carry over into the next.
class MapTablesTest : public ::testing::Test {
protected:
    void TearDown() override { ResetParsingErrorBoxCount(); }

    // Parses straight from memory, without a file or a message box, and leaves the number of
    // mended entries in m_bad. Each call overwrites m_bad, so it must be checked before the next
    // call.
    std::vector<SMapBox> BoxesOf(const std::string& idTable) {
        CScanLineIds ids;
        m_bad = ids.Parse(Bytes(idTable), idTable.size());
        return ComputeBoundingBoxes(ids);
    }

    CWorkFolder m_folder;
    // Declared before the guard, which takes its address: members are destroyed in reverse order,
    // so the guard goes while the policy it points to still exists.
    CScriptedMessageBoxPolicy m_boxes;
    CMessageBoxPolicyGuard m_guard{&m_boxes};
    int m_bad = 0;
};

// Province 5 runs from column 0 and again near the right edge (it crosses the seam), province
// 3 is a plain block, province 7 has no run, and runs of ids 0 and 10,000 belong to none.
const std::map<int, map_bytes::Runs> kSampleRows = {
    {10, {{0, 5}, {100, 0}, {29900, 5}}}, {11, {{0, 5}, {80, 10000}}}, {20, {{500, 3}, {700, 10000}}},
    {21, {{0, 0}, {500, 3}, {700, 0}}},   {22, {{500, 3}, {700, 0}}},
};

// A run lasts until the x of the next record in its row. Province 5 covers 29900 to 29952 and 0 to
// 100 in row 10, so its box starts at 29900 and ends past the map width at 29952 + 100 = 30052
// instead of spanning the whole map. maxX is the column after the last one, while maxY is the last
// row itself.
TEST_F(MapTablesTest, BoxesFollowTheRunsAcrossTheSeam) {
    const std::vector<SMapBox> boxes = BoxesOf(IdTable(kSampleRows));
    ASSERT_EQ(boxes.size(), 10000u);
    EXPECT_EQ(m_bad, 0);
    EXPECT_EQ(boxes[5], (SMapBox{29900, 10, 29952 + 100, 11}));
    EXPECT_EQ(boxes[3], (SMapBox{500, 20, 700, 22}));
    EXPECT_EQ(boxes[7], kEmptyMapBox);
    EXPECT_EQ(boxes[0], kEmptyMapBox);
    int changed = 0;
    // Only provinces 3 and 5 may have a box; a third would mean that a run of id 0 or 10,000 had
    // been counted.
    for (const SMapBox& box : boxes) changed += box == kEmptyMapBox ? 0 : 1;
    EXPECT_EQ(changed, 2);
}

TEST_F(MapTablesTest, AnEmptyOrMissingRunTableGivesEmptyBoxes) {
    CScanLineIds ids;
    // The work folder holds no run table here. That counts as a successful load with no runs, and
    // no message box appears.
    EXPECT_TRUE(ids.Load());
    EXPECT_EQ(ids.GetRunCount(), 0);
    for (const SMapBox& box : ComputeBoundingBoxes(ids)) ASSERT_EQ(box, kEmptyMapBox);
    EXPECT_TRUE(m_boxes.GetShown().empty());
}

TEST_F(MapTablesTest, TheRebuiltCacheReadsBackEqual) {
    m_folder.Write("map/id.tbl", IdTable(kSampleRows));
    ASSERT_TRUE(BuildBoundingBoxFile());
    const std::string cache = m_folder.Read("map/boundbox.tbl");
    // 10,000 boxes of four 32-bit numbers each make 160,000 bytes. The temporary file must be gone
    // once the build has succeeded.
    EXPECT_EQ(cache.size(), 160000u);
    EXPECT_FALSE(m_folder.Exists("map/boundbox.tbl.tmp"));
    std::vector<SMapBox> read(10000);
    ASSERT_TRUE(ReadBoundingBoxFile(read.data(), 10000));
    EXPECT_EQ(read, BoxesOf(IdTable(kSampleRows)));
    EXPECT_EQ(cache, EncodeBoundingBoxes(read));
}

TEST_F(MapTablesTest, AShortCacheFailsAfterTheRecordsItHolds) {
    const std::string whole = EncodeBoundingBoxes(BoxesOf(IdTable(kSampleRows)));
    // 16 * 6 + 5 = 101 bytes hold the whole records 0 to 5 and five bytes of record 6. Box 5 is
    // therefore filled in, while box 6 keeps its initial value although the read as a whole fails.
    m_folder.Write("map/boundbox.tbl", whole.substr(0, 16 * 6 + 5));
    std::vector<SMapBox> read(10000);
    EXPECT_FALSE(ReadBoundingBoxFile(read.data(), 10000));
    EXPECT_EQ(read[5], (SMapBox{29900, 10, 30052, 11}));
    EXPECT_EQ(read[6], SMapBox{});
    m_folder.Write("map/boundbox.tbl", "");
    EXPECT_FALSE(ReadBoundingBoxFile(read.data(), 1));
}

TEST_F(MapTablesTest, ABoxOffTheMapFailsTheRead) {
    struct Case {
        SMapBox box;
        bool read;
    };
    // minX must be a column of the map, but maxX may pass the right edge for a box across the
    // seam, as long as the box is not wider than the map. Neither maximum may be below its
    // minimum, and maxY must be an existing row. The empty box is accepted although it describes
    // no area.
    const Case cases[] = {
        {{29900, 10, 30052, 11}, true},  // across the seam
        {kEmptyMapBox, true},
        {{0, 0, 0, 0}, true},
        {{5, INT32_MIN, 9, 3}, false},
        {{-1, 0, 4, 4}, false},
        {{kMapWidth, 0, kMapWidth + 4, 4}, false},
        {{10, 0, 9, 4}, false},
        {{10, 0, 10 + kMapWidth + 1, 4}, false},
        {{10, 5, 20, 4}, false},
        {{10, 0, 20, kMapHeight}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>{c.box.minX, c.box.minY, c.box.maxX, c.box.maxY}));
        // The tested box is the second record, after one that reads well, so a failure can only
        // come from the box itself.
        m_folder.Write("map/boundbox.tbl", EncodeBoundingBoxes({kEmptyMapBox, c.box}));
        std::vector<SMapBox> read(2);
        EXPECT_EQ(ReadBoundingBoxFile(read.data(), 2), c.read);
        EXPECT_EQ(read[1] == c.box, c.read) << "a refused box is not stored";
    }
}

// The committed cache is what the game builds from the committed run table.
TEST_F(MapTablesTest, TheSampleWorldCacheMatchesItsRunTable) {
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // string, which is why the run table is checked for being non-empty before use.
    auto slurp = [](const char* name) {
        std::ifstream in(std::filesystem::path(VQ_DATA_DIR) / "map" / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    const std::string idTable = slurp("id.tbl");
    ASSERT_FALSE(idTable.empty());
    const std::vector<SMapBox> boxes = BoxesOf(idTable);
    EXPECT_EQ(m_bad, 0);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both 160,000-byte strings.
    EXPECT_TRUE(EncodeBoundingBoxes(boxes) == slurp("boundbox.tbl"));
}

// Hostile run tables: every bad count, start and id is mended, the rest of the table still
// counts, and the file is reported once.
TEST_F(MapTablesTest, HostileRunTablesAreMended) {
    const std::string good = IdTable(kSampleRows);
    const int32_t runs = static_cast<int32_t>((good.size() - map_bytes::RunOffset(0)) / 4);
    // Rows without runs still hold one closing record: 10 for rows 0 to 9, 3 + 1 for row 10, 2 + 1
    // for row 11 and 8 for rows 12 to 19. Row 20 therefore starts at record 25.
    const int32_t row20 = 10 + 3 + 1 + 2 + 1 + (20 - 12);  // rows 0..19 before row 20
    struct Case {
        const char* name;
        std::function<void(std::string&)> spoil;
        SMapBox box3;  // what province 3 gets
    };
    const SMapBox plain{500, 20, 700, 22};
    // A record keeps x in its low 16 bits and the id in its high 16 bits. A row whose start is
    // refused loses its runs: with row 20 refused the box begins at row 21, and with row 22
    // pointing into row 20 it ends at row 21. A refused id still ends the run before it, so -5 at
    // x = 700 leaves province 3 ending at 700. The cut after record 26 keeps both runs of row 20
    // but nothing of later rows.
    const Case cases[] = {
        {"count beyond the file", [&](std::string& b) { map_bytes::Set32(b, 0, runs + 1000); }, plain},
        {"negative count", [](std::string& b) { map_bytes::Set32(b, 0, -7); }, kEmptyMapBox},
        {"cut short inside the runs", [&](std::string& b) { b.resize(map_bytes::RunOffset(row20 + 2)); },
         (SMapBox{500, 20, 700, 20})},
        {"row start past the runs",
         [](std::string& b) { map_bytes::Set32(b, map_bytes::RowStartOffset(21), 1 << 30); },
         (SMapBox{500, 20, 700, 22})},
        {"negative row start", [](std::string& b) { map_bytes::Set32(b, map_bytes::RowStartOffset(20), -1); },
         (SMapBox{500, 21, 700, 22})},
        {"row start inside an earlier row",
         [&](std::string& b) { map_bytes::Set32(b, map_bytes::RowStartOffset(22), row20); },
         (SMapBox{500, 20, 700, 21})},
        {"negative run id",
         [&](std::string& b) { map_bytes::Set32(b, map_bytes::RunOffset(row20 + 1), (-5 << 16) | 700); },
         plain},
        {"run id past the ids",
         [&](std::string& b) { map_bytes::Set32(b, map_bytes::RunOffset(row20), (30000 << 16) | 500); },
         (SMapBox{500, 21, 700, 22})},
    };
    ASSERT_EQ(BoxesOf(good)[3], plain);
    ASSERT_EQ(m_bad, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.spoil(bytes);
        const std::vector<SMapBox> boxes = BoxesOf(bytes);
        EXPECT_GT(m_bad, 0);
        EXPECT_EQ(boxes[3], c.box3);

        // The same bytes now go through the file, where the whole table gives one message box
        // naming it, however many entries were mended.
        m_folder.Write("map/id.tbl", bytes);
        m_boxes.ClearShown();
        CScanLineIds ids;
        ids.Load();
        ASSERT_EQ(m_boxes.GetShown().size(), 1u);
        EXPECT_NE(m_boxes.GetShown()[0].text.find("map\\id.tbl"), std::string::npos);
        ResetParsingErrorBoxCount();
    }
}

// Rows whose starts point at each other's runs, none closed: every row reads each run once.
TEST_F(MapTablesTest, RowsNeverShareRuns) {
    std::string bytes;
    map_bytes::Put32(bytes, 4);
    // Even rows claim to start at run 2 and odd rows at run 0, with only four runs in the table.
    // Rows 0 and 1 use them all up and later rows get none, hence the total of 4 and a box that
    // ends at row 1. As no record closes a row, the last run reaches the map's right edge.
    for (int y = 0; y < kMapHeight; ++y) map_bytes::Put32(bytes, y % 2 ? 0 : 2);
    for (int r = 0; r < 4; ++r) {
        map_bytes::Put16(bytes, 100 * r);
        map_bytes::Put16(bytes, 9);
    }
    CScanLineIds ids;
    EXPECT_GT(ids.Parse(Bytes(bytes), bytes.size()), 0);
    int32_t total = 0;
    for (int y = 0; y < kMapHeight; ++y) total += ids.GetRowEnd(y) - ids.GetRowStart(y);
    EXPECT_EQ(total, 4);
    EXPECT_EQ(ComputeBoundingBoxes(ids)[9], (SMapBox{0, 0, kMapWidth, 1}));
}

// ---------------------------------------------------------------------------------------------
// map\adjacent.tbl

using map_bytes::AdjacencyTable;

TEST_F(MapTablesTest, TheFirstDecreaseEndsTheStartTable) {
    // Provinces 0..3: 0 has no records, 1 two, 2 two, 3 one; the first record names 2 < 5.
    const std::string bytes =
        AdjacencyTable({0, 0, 2, 4, 5}, {{2, 1, 0}, {3, 5, 0}, {1, 1, 0}, {3, 2, 7}, {1, 5, 0}});
    // Five starts describe four provinces, since each province's records end where the next one's
    // begin. Province 2 owns records 2 and 3, so record 3 is its second neighbour.
    const SAdjacencyTable table = ParseAdjacencyTable(Bytes(bytes), bytes.size());
    EXPECT_EQ(table.count, 4);
    EXPECT_EQ(table.badEntries, 0);
    EXPECT_EQ(table.starts, (std::vector<int32_t>{0, 0, 2, 4, 5}));
    ASSERT_EQ(table.records.size(), 5u);
    EXPECT_EQ(table.records[3], (SAdjacencyRecord{3, 2, 7}));
}

TEST_F(MapTablesTest, AStartTableWithoutDecreaseKeepsTenThousandProvinces) {
    std::vector<int32_t> starts(10001, 0);
    // Province 9998 owns the only record, from start 0 to start 1, and 9999 owns none. The
    // record's id 17 is not below the last start, so no decrease ends the table; the limit of
    // 10,001 starts does.
    starts[10000] = 1;
    starts[9999] = 1;
    const std::string bytes = AdjacencyTable(starts, {{17, 4, 2}});
    const SAdjacencyTable table = ParseAdjacencyTable(Bytes(bytes), bytes.size());
    EXPECT_EQ(table.count, 10000);
    EXPECT_EQ(table.badEntries, 0);
    ASSERT_EQ(table.records.size(), 1u);
    EXPECT_EQ(table.starts[9998], 0);
    EXPECT_EQ(table.starts[9999], 1);
    EXPECT_EQ(table.records[0], (SAdjacencyRecord{17, 4, 2}));

    // Too short to reach either end: no province has records.
    const std::string shortTable = AdjacencyTable({0, 1, 2, 3}, {});
    // An empty input is treated like the short one: the starts still have their full length of
    // 10,001, and nothing counts as a bad entry.
    for (const std::string& b : {shortTable, std::string()}) {
        const SAdjacencyTable none = ParseAdjacencyTable(Bytes(b), b.size());
        EXPECT_EQ(none.count, 10000);
        EXPECT_TRUE(none.records.empty());
        EXPECT_EQ(none.starts.size(), 10001u);
        EXPECT_EQ(none.badEntries, 0);
    }
}

TEST_F(MapTablesTest, HostileAdjacencyTablesAreMended) {
    struct Case {
        const char* name;
        std::vector<int32_t> starts;
        std::vector<map_bytes::Record> records;
        int count;
        std::vector<int32_t> keptStarts;
        std::vector<int32_t> keptIds;
    };
    // Negative starts become 0, and a last start beyond the file is cut to the records present. In
    // the third case three provinces exist, so neighbours 3 and -1 are dropped and the starts
    // close up from 0, 0, 2, 4 to 0, 0, 1, 2; otherwise later provinces would read the wrong
    // records.
    const Case cases[] = {
        {"negative starts", {-9, -4, 1, 2}, {{1, 5, 0}, {2, 5, 0}}, 3, {0, 0, 1, 2}, {1, 2}},
        {"record count beyond the file", {0, 0, 1, 1000000}, {{2, 5, 0}, {1, 5, 0}}, 3, {0, 0, 1, 2}, {2, 1}},
        {"neighbours off the map",
         {0, 0, 2, 4},
         {{2, 5, 0}, {3, 5, 0}, {-1, 5, 0}, {1, 5, 0}},
         3,
         {0, 0, 1, 2},
         {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = AdjacencyTable(c.starts, c.records);
        const SAdjacencyTable table = ParseAdjacencyTable(Bytes(bytes), bytes.size());
        EXPECT_GT(table.badEntries, 0);
        EXPECT_EQ(table.count, c.count);
        EXPECT_EQ(table.starts, c.keptStarts);
        std::vector<int32_t> ids;
        for (const SAdjacencyRecord& r : table.records) ids.push_back(r.id);
        EXPECT_EQ(ids, c.keptIds);

        m_folder.Write("map/adjacent.tbl", bytes);
        m_boxes.ClearShown();
        ReadAdjacencyFile();
        ASSERT_EQ(m_boxes.GetShown().size(), 1u);
        EXPECT_NE(m_boxes.GetShown()[0].text.find("map\\adjacent.tbl"), std::string::npos);
        ResetParsingErrorBoxCount();
    }
}

// ---------------------------------------------------------------------------------------------
// map\index.tbl

TEST_F(MapTablesTest, TileEntriesOutsideThePictureAreDropped) {
    // An entry holds the tile's column in its lowest byte and its row in the next. With 4 x 3
    // tiles the last valid pair is column 3, row 2, and anything outside becomes 0 and is counted.
    std::string bytes(kTileIndexBytes, '\0');
    map_bytes::Set32(bytes, 0, 3 | 2 << 8);  // column 3, row 2: inside 4 x 3 tiles
    map_bytes::Set32(bytes, 4, 4);           // column 4: outside
    map_bytes::Set32(bytes, 8, 1 | 3 << 8);  // row 3: outside
    map_bytes::Set32(bytes, 12, -1);
    std::vector<int32_t> entries;
    EXPECT_EQ(ParseTileIndex(Bytes(bytes), bytes.size(), 4, 3, entries), 3);
    ASSERT_EQ(entries.size(), 936u * 360u);
    EXPECT_EQ(entries[0], 3 | 2 << 8);
    EXPECT_EQ(entries[1] | entries[2] | entries[3], 0);
    // One missing byte refuses the whole index with -1, and the entries kept by the earlier call
    // are cleared rather than left standing.
    EXPECT_EQ(ParseTileIndex(Bytes(bytes), bytes.size() - 1, 4, 3, entries), -1);
    EXPECT_EQ(entries[0], 0);
}

}  // namespace
