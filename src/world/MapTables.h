// The binary map tables of the "map" folder and the river list: the run-length province map
// ("map\id.tbl"), the bounding-box cache built from it ("map\boundbox.tbl"), the adjacency
// table ("map\adjacent.tbl"), the tile index ("map\index.tbl") and the named rivers of
// "map\adj-defs.csv". A mod may replace every one of these files, so each reader checks counts,
// starts and ids against what the file really holds, skips what does not fit and reports a
// file with bad entries once.
#pragma once

#include "core/List.h"
#include "world/MapSize.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CSprite;

// The province ids that the tables describe before "map\adjacent.tbl" gives the count; the
// same number marks map pixels of no province in "map\id.tbl".
constexpr int kMapTableProvinces = 10000;
constexpr int kNoProvinceRunId = 10000;
constexpr int kMapBlockColumns = kMapWidth / 32;  // 936
constexpr int kMapBlockRows = kMapHeight / 32;    // 360
constexpr size_t kTileIndexBytes = static_cast<size_t>(kMapBlockColumns) * kMapBlockRows * 4;

// A province's box on the map: the first and last rows, the first column and the column after
// the last. A province across the seam at x = 0 has minX in the right half and maxX past the
// map width.
struct SMapBox {
    int32_t minX = 0;
    int32_t minY = 0;
    int32_t maxX = 0;
    int32_t maxY = 0;
    bool operator==(const SMapBox&) const = default;
};
// The box of a province without any run.
constexpr SMapBox kEmptyMapBox{kMapWidth, kMapHeight, 0, 0};

struct SScanRun {
    int16_t x;
    int16_t id;
};

// The run-length province map: for every map row the runs {x, id}, each reaching to the x of
// the next one; a record at x >= 29,952 closes the row.
class CScanLineIds {
public:
    CScanLineIds();
    virtual ~CScanLineIds();
    CScanLineIds(const CScanLineIds&) = delete;
    CScanLineIds& operator=(const CScanLineIds&) = delete;

    // Reads "map\id.tbl"; a missing or short file leaves the rows empty. Answers true.
    bool Load();
    // Takes the table from its bytes; answers the number of bad entries mended: a run count
    // beyond the file, row starts outside the runs, rows running into another row's runs, run
    // ids that are no province.
    int Parse(const uint8_t* data, size_t size);

    int32_t GetRunCount() const { return static_cast<int32_t>(m_runs.size()); }
    const SScanRun* GetRuns() const { return m_runs.data(); }
    // Row y's records are [GetRowStart(y), GetRowEnd(y)); the closing record, when the row has
    // one, is the last of them.
    int32_t GetRowStart(int y) const { return m_rowStarts[static_cast<size_t>(y)]; }
    int32_t GetRowEnd(int y) const { return m_rowEnds[static_cast<size_t>(y)]; }

private:
    std::vector<SScanRun> m_runs;
    std::vector<int32_t> m_rowStarts;
    std::vector<int32_t> m_rowEnds;
};

// The boxes of province ids 0 .. 9,999 computed from the runs.
std::vector<SMapBox> ComputeBoundingBoxes(const CScanLineIds& ids);
// The 16-byte little-endian records of "map\boundbox.tbl", and back; a short text answers false.
std::string EncodeBoundingBoxes(const std::vector<SMapBox>& boxes);
// Reads count records of "map\boundbox.tbl"; false when the file is missing or short or a box
// lies off the map, which the caller then builds again (the records read before are stored).
bool ReadBoundingBoxFile(SMapBox* boxes, int count);
// Whether the box lies on the map (a box across the seam reaches past the right edge), or is the
// empty box of a province without pixels.
bool IsBoxOnMap(const SMapBox& box);
// Builds the boxes from "map\id.tbl" and writes "map\boundbox.tbl" through a temporary file
// renamed over the old one, so a failed write never leaves a short cache. False when the
// write failed (start-up goes on and builds the boxes again next time).
bool BuildBoundingBoxFile();

// One record of "map\adjacent.tbl".
struct SAdjacencyRecord {
    int32_t id = 0;
    int32_t kind = 5;
    int32_t extra = 0;
    bool operator==(const SAdjacencyRecord&) const = default;
};

// "map\adjacent.tbl" as read: the province count it implies, the start of each province's
// records (count + 1 entries) and the records.
struct SAdjacencyTable {
    int count = kMapTableProvinces;
    std::vector<int32_t> starts;
    std::vector<SAdjacencyRecord> records;
    int badEntries = 0;
};
// The start table ends at its first value smaller than the one before (that value is the first
// record's neighbour id); without one within 10,001 values the count stays 10,000. A table
// too short to end leaves every province without records. Negative starts count as 0, a
// record count beyond the file is cut to the records there, and records naming no province
// of the map are dropped; each is a bad entry.
SAdjacencyTable ParseAdjacencyTable(const uint8_t* data, size_t size);
// Reads "map\adjacent.tbl" and reports a file with bad entries once.
SAdjacencyTable ReadAdjacencyFile();

// The tile overlay: the picture of "map\tiles.bmp" cut in 32-pixel frames (null when absent)
// and the 936 x 360 entries of "map\index.tbl", column-major; 0 is no tile.
extern CSprite* g_tileSprite;
extern std::vector<int32_t> g_tileIndex;
// Entries naming a tile outside a picture of tileColumns x tileRows tiles become 0; answers
// how many did. A text of another length leaves every entry 0 and answers -1.
int ParseTileIndex(const uint8_t* data, size_t size, int tileColumns, int tileRows,
                   std::vector<int32_t>& entries);
// Loads the tile picture and "map\index.tbl" when the picture exists; false when it does not.
bool LoadTileOverlay();
void FreeTileOverlay();

// A named river between two provinces, from column 5 of "map\adj-defs.csv".
struct RiverInfo {
    int from = 0;
    int to = 0;
    std::string name;
};
template <>
struct CListEquality<RiverInfo> {
    // Both ids equal and the names equal without regard to case.
    static bool Equal(const RiverInfo& a, const RiverInfo& b);
};
extern CList<RiverInfo> g_riverList;
// Refills the river list from "map\adj-defs.csv" (the rows of kind "river").
void LoadRiverDefinitions();
// The river between the two provinces, in either order; null when there is none.
const RiverInfo* FindRiver(int a, int b);

// Reads a whole table file under the mod folder first; false when it did not open or a read
// failed (what was read is kept).
bool ReadMapFileBytes(const char* path, std::vector<uint8_t>& bytes);
// Reports a map table with bad entries (once per reading of the file).
void ReportBadMapTable(const char* path, int badEntries);
