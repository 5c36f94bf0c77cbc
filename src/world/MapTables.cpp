/*
 * Decodes the map folder's tables and keeps the tile overlay and the river list in globals. The
 * run, adjacency and tile index tables share one path: the whole file is fetched, a parser that
 * touches no disk checks the bytes and counts bad entries, and that count is reported. Bounding
 * boxes are derived from the runs and written to a cache, whose records are checked when read
 * back. Rivers come from a text table and need the province count beforehand.
 */
#include "world/MapTables.h"

#include "core/Diagnostics.h"
#include "core/DiskFile.h"
#include "core/ExcelParse.h"
#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "platform/DataPath.h"
#include "world/Province.h"

#include <strings.h>
#include <algorithm>
#include <cstdio>

CSprite* g_tileSprite = nullptr;
// Empty until a tile picture has been loaded, so test g_tileSprite before indexing; afterwards it
// holds 936 x 360 = 336,960 entries.
std::vector<int32_t> g_tileIndex;
CList<RiverInfo> g_riverList;

namespace {

constexpr const char kIdTablePath[] = "map\\id.tbl";
constexpr const char kBoxTablePath[] = "map\\boundbox.tbl";
constexpr const char kAdjacencyPath[] = "map\\adjacent.tbl";
constexpr const char kTilePicturePath[] = "map\\tiles.bmp";
constexpr const char kTileIndexPath[] = "map\\index.tbl";
constexpr const char kAdjacencyDefinitionsPath[] = "map\\adj-defs.csv";
// BuildBoundingBoxFile cuts this suffix off again by its sizeof, so it must stay an array and not
// become a pointer.
constexpr const char kTempSuffix[] = ".tmp";

constexpr size_t kRowTableBytes = 4 * static_cast<size_t>(kMapHeight);
constexpr size_t kBoxRecordBytes = 16;
constexpr int kStartTableValues = kMapTableProvinces + 1;
constexpr int kTileSize = 32;

int32_t Get32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
int16_t Get16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}
void Put32(std::string& out, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    out.append(bytes, 4);
}

// Skips what is left of a table row unless its last cell already ended it.
void EndRow(CExcelParse& table) {
    if (table.GetLastCellEnd() == CExcelParse::ECellEnd::Separator) table.SkipLines(1);
}

}  // namespace

bool ReadMapFileBytes(const char* path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    CDiskFile file;
    if (!file.OpenRead(path)) return false;
    bytes.resize(static_cast<size_t>(std::max(file.GetSize(), 0)));
    const bool read = file.Read(bytes.data(), bytes.size());
    // After a failed read the vector is empty, so the parsers see size 0 and do not work on a
    // half-filled buffer.
    if (!read) bytes.clear();
    file.Close();
    return read;
}

void ReportBadMapTable(const char* path, int badEntries) {
    // Negative counts are silent too, which covers the -1 that ParseTileIndex answers for a text
    // of the wrong length.
    if (badEntries <= 0) return;
    const std::string count = std::to_string(badEntries);
    ReportParsingError("Map table entries out of range, skipped:", count.c_str(), path, "");
}

// ---------------------------------------------------------------------------------------------
// map\id.tbl

CScanLineIds::CScanLineIds() : m_rowStarts(kMapHeight, 0), m_rowEnds(kMapHeight, 0) {}

CScanLineIds::~CScanLineIds() = default;

bool CScanLineIds::Load() {
    std::vector<uint8_t> bytes;
    ReadMapFileBytes(kIdTablePath, bytes);
    ReportBadMapTable(kIdTablePath, Parse(bytes.data(), bytes.size()));
    return true;
}

// The bytes are a run count, the row starts and then the 4-byte runs. The table is mended rather
// than refused: afterwards every row satisfies 0 <= start <= end <= run count, so readers can
// index the runs without checks of their own.
int CScanLineIds::Parse(const uint8_t* data, size_t size) {
    m_runs.clear();
    std::fill(m_rowStarts.begin(), m_rowStarts.end(), 0);
    std::fill(m_rowEnds.begin(), m_rowEnds.end(), 0);
    if (!data || size < 4) return 0;  // missing or empty: no rows
    int bad = 0;
    const size_t runBase = 4 + kRowTableBytes;
    const size_t available = size > runBase ? (size - runBase) / 4 : 0;
    int64_t count = Get32(data);
    if (count < 0 || static_cast<uint64_t>(count) > available) {
        ++bad;
        count = std::clamp<int64_t>(count, 0, static_cast<int64_t>(available));
    }
    m_runs.resize(static_cast<size_t>(count));
    for (size_t r = 0; r < m_runs.size(); ++r) {
        const uint8_t* p = data + runBase + 4 * r;
        SScanRun run{Get16(p), Get16(p + 2)};
        // 10,000 is allowed as the mark of no province. A bad id becomes 0, but the run keeps its
        // x, so the run before it still ends at the right column.
        if (run.id < 0 || run.id > kNoProvinceRunId) {
            ++bad;
            run.id = 0;
        }
        m_runs[r] = run;
    }
    // A row runs from its start to its closing record. It may not reach into runs that an
    // earlier row took (the rows of a sound table never share runs), which also keeps the
    // work of every reader linear in the size of the table.
    std::vector<uint8_t> taken(m_runs.size(), 0);
    const int32_t n = static_cast<int32_t>(count);
    for (int y = 0; y < kMapHeight; ++y) {
        const size_t at = 4 + 4 * static_cast<size_t>(y);
        int32_t start = at + 4 <= size ? Get32(data + at) : 0;
        if (start < 0 || start > n) {
            ++bad;
            start = n;
        }
        int32_t end = start;
        // The closing record belongs to the row, so end lies one past it: with runs at x = 0, 500
        // and 29,952 from start 7, end becomes 10.
        while (end < n && !taken[static_cast<size_t>(end)]) {
            taken[static_cast<size_t>(end)] = 1;
            if (m_runs[static_cast<size_t>(end++)].x >= kMapWidth) break;
        }
        // Stopping at a taken run is bad only if this row had not closed by itself: it began on a
        // taken run (end == start), or its last run was short of the edge. A closing record that
        // lies just before another row's runs is fine.
        if (end < n && taken[static_cast<size_t>(end)] &&
            (end == start || m_runs[static_cast<size_t>(end - 1)].x < kMapWidth))
            ++bad;
        m_rowStarts[static_cast<size_t>(y)] = start;
        m_rowEnds[static_cast<size_t>(y)] = end;
    }
    return bad;
}

// Widens each province's box run by run. Until the last pass minX is a signed working value: it
// drops below 0 when a province continues across the seam, and that pass moves such boxes back
// into map columns.
std::vector<SMapBox> ComputeBoundingBoxes(const CScanLineIds& ids) {
    std::vector<SMapBox> boxes(kMapTableProvinces, kEmptyMapBox);
    const SScanRun* runs = ids.GetRuns();
    for (int y = 0; y < kMapHeight; ++y) {
        const int32_t end = ids.GetRowEnd(y);
        for (int32_t r = ids.GetRowStart(y); r < end; ++r) {
            const int x = runs[r].x;
            if (x >= kMapWidth) break;
            const int id = runs[r].id;
            if (id <= 0 || id >= kMapTableProvinces) continue;
            // A row cut short reaches to the map's edge.
            const int next = r + 1 < end ? runs[r + 1].x : kMapWidth;
            SMapBox& box = boxes[static_cast<size_t>(id)];
            box.minX = std::min(box.minX, x);
            // Column 14,976 divides the halves. A left-half run may always widen maxX; a
            // right-half run may too, unless the box already reaches column 1 or less and ends
            // left of the run.
            if (x < kMapWidth / 2) {
                box.maxX = std::max(box.maxX, next);
            } else if (x > box.maxX && box.minX <= 1) {
                // The province already touches column 0: this run continues it across the seam.
                box.minX = std::min(box.minX, x - kMapWidth);
            } else {
                box.maxX = std::max(box.maxX, next);
            }
            box.minY = std::min(box.minY, y);
            box.maxY = std::max(box.maxY, y);
        }
    }
    // Runs 0 to 40 and 29,900 to 29,952 give minX = 29,900 - 29,952 = -52 and maxX = 40; adding
    // the width to both yields 29,900 to 29,992, a box 92 columns wide.
    for (SMapBox& box : boxes) {
        if (box.minX < 0) {
            box.minX += kMapWidth;
            box.maxX += kMapWidth;
        }
    }
    return boxes;
}

std::string EncodeBoundingBoxes(const std::vector<SMapBox>& boxes) {
    std::string out;
    out.reserve(boxes.size() * kBoxRecordBytes);
    for (const SMapBox& box : boxes) {
        Put32(out, box.minX);
        Put32(out, box.minY);
        Put32(out, box.maxX);
        Put32(out, box.maxY);
    }
    return out;
}

bool IsBoxOnMap(const SMapBox& box) {
    // The empty box has minX = 29,952 and would fail the range test below, so it is let through
    // first; otherwise one province without pixels would make the whole cache be refused.
    if (box == kEmptyMapBox) return true;
    // A box across the seam starts left of it and reaches past the map's right edge.
    return box.minX >= 0 && box.minX < kMapWidth && box.maxX >= box.minX && box.maxX - box.minX <= kMapWidth &&
           box.minY >= 0 && box.minY <= box.maxY && box.maxY < kMapHeight;
}

bool ReadBoundingBoxFile(SMapBox* boxes, int count) {
    CDiskFile file;
    if (!file.OpenRead(kBoxTablePath)) return false;
    uint8_t record[kBoxRecordBytes];
    for (int i = 0; i < count; ++i) {
        if (!file.Read(record, sizeof record)) return false;
        const SMapBox box{Get32(record), Get32(record + 4), Get32(record + 8), Get32(record + 12)};
        // A box off the map is no cache of ours: the table is built again.
        if (!IsBoxOnMap(box)) return false;
        boxes[i] = box;
    }
    return true;
}

bool BuildBoundingBoxFile() {
    CScanLineIds ids;
    ids.Load();
    const std::string bytes = EncodeBoundingBoxes(ComputeBoundingBoxes(ids));
    const std::string tempPath = std::string(kBoxTablePath) + kTempSuffix;
    CDiskFile file;
    if (!file.Open(tempPath.c_str(), "wb")) return false;
    // The file is renamed in the folder it was made in (the mod folder or the plain one).
    const std::string opened = file.GetPath();
    const std::string finalPath = opened.substr(0, opened.size() - (sizeof kTempSuffix - 1));
    bool written = file.Write(bytes.data(), bytes.size());
    // Buffered bytes may not reach the file before the flush, so a full disk can show up here
    // rather than in Write. The old cache is replaced only when both worked.
    written = written && std::fflush(file.GetFile()) == 0;
    file.Close();
    if (written && RenameDataFile(opened, finalPath)) return true;
    RemoveDataFile(opened);
    return false;
}

// ---------------------------------------------------------------------------------------------
// map\adjacent.tbl

SAdjacencyTable ParseAdjacencyTable(const uint8_t* data, size_t size) {
    SAdjacencyTable table;
    const size_t values = data ? size / 4 : 0;
    int count = -1;
    // The file states no province count, so it is found from the starts, which should not fall:
    // the first smaller value is already the first record's id. With values 0, 2, 3, 1 the fall is
    // at i = 3, so count is 2, the starts are 0, 2, 3 and the records begin at byte 12.
    for (int i = 1; i < kStartTableValues && static_cast<size_t>(i) < values; ++i) {
        if (Get32(data + 4 * i) < Get32(data + 4 * (i - 1))) {
            count = i - 1;
            break;
        }
    }
    if (count < 0) {
        if (values < static_cast<size_t>(kStartTableValues)) {
            // Too short to end its start table: no province has neighbours.
            table.starts.assign(kStartTableValues, 0);
            return table;
        }
        count = kMapTableProvinces;
    }
    table.count = count;
    std::vector<int32_t> starts(static_cast<size_t>(count) + 1);
    for (int i = 0; i <= count; ++i) {
        starts[static_cast<size_t>(i)] = Get32(data + 4 * i);
        if (starts[static_cast<size_t>(i)] < 0) {
            ++table.badEntries;
            starts[static_cast<size_t>(i)] = 0;
        }
    }
    const size_t recordBase = 4 * (static_cast<size_t>(count) + 1);
    // This cannot wrap below zero: either a value was found behind the starts, or the file holds
    // at least the full 10,001 of them.
    const size_t inFile = (size - recordBase) / 12;
    int32_t total = starts.back();
    if (static_cast<size_t>(total) > inFile) {
        ++table.badEntries;
        total = static_cast<int32_t>(inFile);
    }
    // The records of province i are [starts[i], starts[i + 1]), within the records there are;
    // records naming no province of the map are dropped.
    table.starts.assign(static_cast<size_t>(count) + 1, 0);
    table.records.reserve(static_cast<size_t>(total));
    for (int i = 0; i < count; ++i) {
        // Starts are written anew as positions among the kept records, because each dropped record
        // shifts those behind it.
        table.starts[static_cast<size_t>(i)] = static_cast<int32_t>(table.records.size());
        const int32_t first = std::min(starts[static_cast<size_t>(i)], total);
        const int32_t last = std::min(starts[static_cast<size_t>(i) + 1], total);
        for (int32_t r = first; r < last; ++r) {
            const uint8_t* p = data + recordBase + 12 * static_cast<size_t>(r);
            const SAdjacencyRecord record{Get32(p), Get32(p + 4), Get32(p + 8)};
            if (record.id < 0 || record.id >= count) {
                ++table.badEntries;
                continue;
            }
            table.records.push_back(record);
        }
    }
    table.starts[static_cast<size_t>(count)] = static_cast<int32_t>(table.records.size());
    return table;
}

SAdjacencyTable ReadAdjacencyFile() {
    std::vector<uint8_t> bytes;
    ReadMapFileBytes(kAdjacencyPath, bytes);
    SAdjacencyTable table = ParseAdjacencyTable(bytes.data(), bytes.size());
    ReportBadMapTable(kAdjacencyPath, table.badEntries);
    return table;
}

// ---------------------------------------------------------------------------------------------
// map\tiles.bmp and map\index.tbl

int ParseTileIndex(const uint8_t* data, size_t size, int tileColumns, int tileRows,
                   std::vector<int32_t>& entries) {
    entries.assign(kTileIndexBytes / 4, 0);
    if (!data || size != kTileIndexBytes) return -1;
    int bad = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const int32_t entry = Get32(data + 4 * i);
        if (entry == 0) continue;
        // The low byte is the tile's column and the rest its row: 515 is column 3, row 2, since
        // 515 & 255 = 3 and 515 >> 8 = 2. Negative entries need their own test, as -1 >> 8 is -1
        // and would pass the row limit.
        if (entry < 0 || (entry & 255) >= tileColumns || (entry >> 8) >= tileRows) {
            ++bad;
            continue;
        }
        entries[i] = entry;
    }
    return bad;
}

bool LoadTileOverlay() {
    FreeTileOverlay();
    if (!FileExists(kTilePicturePath)) return false;
    g_tileSprite = new CSprite(kTilePicturePath, true);
    CImageNode* image = g_tileSprite->GetImage();
    const int width = image ? image->GetWidth() : 0;
    const int height = image ? image->GetHeight() : 0;
    g_tileSprite->SetFrameCount(width / kTileSize);
    std::vector<uint8_t> bytes;
    ReadMapFileBytes(kTileIndexPath, bytes);
    ReportBadMapTable(kTileIndexPath, ParseTileIndex(bytes.data(), bytes.size(), width / kTileSize,
                                                     height / kTileSize, g_tileIndex));
    return true;
}

void FreeTileOverlay() {
    delete g_tileSprite;
    g_tileSprite = nullptr;
    g_tileIndex.clear();
}

// ---------------------------------------------------------------------------------------------
// Rivers of map\adj-defs.csv

bool CListEquality<RiverInfo>::Equal(const RiverInfo& a, const RiverInfo& b) {
    // Direction matters here: {3, 7} and {7, 3} are different entries, although FindRiver finds
    // either for the same pair.
    return a.from == b.from && a.to == b.to && strcasecmp(a.name.c_str(), b.name.c_str()) == 0;
}

// An id of 0 or beyond the province count skips its row, while a negative or unreadable id, or a
// row that ends early, stops the reading. Rivers added until then stay in the list.
void LoadRiverDefinitions() {
    g_riverList.RemoveAll();
    CExcelParse table(kAdjacencyDefinitionsPath);
    table.SkipLines(1);
    const int count = GetProvinceCount();
    // Whether the row goes on after the cell just read; a missing cell ends the table, it never
    // comes from the next row.
    auto rowGoesOn = [&table] { return table.GetLastCellEnd() == CExcelParse::ECellEnd::Separator; };
    char cell[8192];  // a river name longer than this is cut
    for (;;) {
        int from = -1;
        if (!table.ReadInt(from) || from < 0) break;
        if (from == 0 || from >= count) {
            EndRow(table);
            continue;
        }
        int to = -1;
        if (!rowGoesOn() || !table.ReadInt(to) || to < 0) break;
        if (to == 0 || to >= count) {
            EndRow(table);
            continue;
        }
        char kind[64];
        // This number is not stored; it is read to reach the name, and a negative one ends the
        // table.
        int extra = -1;
        if (!rowGoesOn() || !table.ReadCell(kind) || !rowGoesOn() || !table.ReadInt(extra) || extra < 0 ||
            !rowGoesOn())
            break;
        // The name is the row's last cell: a file ending right after it still gives the row.
        const bool more = table.ReadCell(cell);
        if (cell[0] == '\0') break;
        if (strcasecmp(kind, "river") == 0) g_riverList.AddTail(RiverInfo{from, to, cell});
        if (!more) break;
        EndRow(table);
    }
}

// Searches from the head, so the first matching row of the file wins. The answer points into
// g_riverList; do not keep it across LoadRiverDefinitions, which empties the list.
const RiverInfo* FindRiver(int a, int b) {
    for (auto* node = g_riverList.GetHeadNode(); node; node = node->next) {
        if (node->removed) continue;
        const RiverInfo& river = node->value;
        if ((river.from == a && river.to == b) || (river.from == b && river.to == a)) return &river;
    }
    return nullptr;
}
