#include "world/ProvinceDatabase.h"

#include "core/Diagnostics.h"
#include "core/ExcelParse.h"
#include "core/Text.h"
#include "world/Areas.h"
#include "world/MapInit.h"
#include "world/MapSize.h"
#include "world/Province.h"
#include "world/TerrainTypes.h"

#include <strings.h>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char kProvinceTablePath[] = "db\\province.csv";
constexpr const char kAdjacencyTablePath[] = "map\\adj-defs.csv";
constexpr int kInfrastructureType = 5;
constexpr int kIndustryType = 1;
constexpr int kBeachFramesPerTerrain = 16;

int g_seaIndexCounter = 0;
// Each province's row outputs, by province id (RowResourceOutput).
std::vector<std::array<float, 4>> g_rowOutputs;
bool g_seaIndexLimitReported = false;

// The cells of one table row; once the row's last cell is read every further cell is empty,
// so a short row never reaches into the next one.
class CRowCells {
public:
    explicit CRowCells(CExcelParse& table) : m_table(table) {}

    const char* Next() {
        m_cell[0] = '\0';
        if (!m_ended) {
            m_table.ReadCell(m_cell);
            m_ended = m_table.GetLastCellEnd() != CExcelParse::ECellEnd::Separator;
        }
        return m_cell;
    }
    bool IsEmpty() const { return m_cell[0] == '\0'; }
    int Int() { return ParseIntLikeAtoi(Next()); }
    CPoint Point() {
        const int x = Int();
        return CPoint(x, Int());
    }
    // Passes over what is left of the row.
    void Finish() {
        if (!m_ended) m_table.SkipLines(1);
        m_ended = true;
    }
    bool AtEndOfFile() const { return m_table.GetLastCellEnd() == CExcelParse::ECellEnd::EndOfFile; }

private:
    CExcelParse& m_table;
    bool m_ended = false;
    char m_cell[512] = {};
};

bool IsMapProvince(int id) {
    return id >= 1 && id < g_provinceCount;
}

// The next naval distance index; past the table's size none, reported once per reading.
int NextSeaIndex() {
    if (g_seaIndexCounter < kSeaIndexLimit) return g_seaIndexCounter++;
    if (!g_seaIndexLimitReported) {
        g_seaIndexLimitReported = true;
        ReportParsingError("More sea provinces than the naval distance table holds; the rest get none:",
                           std::to_string(kSeaIndexLimit).c_str(), kProvinceTablePath, "");
    }
    return -1;
}

// A resource or manpower amount, which the province (or its saved form) also keeps as a whole
// number: a cell beyond any real amount, or no number at all, is reported and read as none.
constexpr double kResourceCellLimit = 1.0e6;
float ReadResourceCell(CRowCells& cells, int id) {
    const char* cell = cells.Next();
    const double value = std::atof(cell);
    if (std::isfinite(value) && std::fabs(value) <= kResourceCellLimit) return static_cast<float>(value);
    ReportParsingError("Resource amount out of range in province row:", cell, kProvinceTablePath,
                       std::to_string(id).c_str());
    return 0.0f;
}

}  // namespace

int GetSeaIndexCount() {
    return g_seaIndexCounter;
}

bool ReadDatabaseRow(CProvince& province, int slot, CExcelParse& reader, CAreaRegistry& areas) {
    if (slot == 0) {
        g_seaIndexCounter = 0;
        g_seaIndexLimitReported = false;
        // A table read again keeps no row of the one before.
        g_rowOutputs.clear();
    }
    CRowCells cells(reader);
    const char* idCell = cells.Next();
    if (*idCell) {
        const int id = ParseIntLikeAtoi(idCell);
        if (id < 0 || id >= g_provinceCount) {
            cells.Finish();
            return true;
        }
        province.SetProvinceId(id);
    } else if (province.provinceId < 0 || province.provinceId >= g_provinceCount) {
        cells.Finish();
        return true;
    } else {
        province.SetProvinceId(province.provinceId);
    }
    const int id = province.provinceId;
    // A province of the table is drawn on the map: its units, weather and symbols. Nothing else
    // sets the display flag, and the map's empty province clears it again.
    province.drawEnabled = 1;

    const char* name = cells.Next();
    if (*name) province.SetName(g_text.Lookup(name));
    province.SetAreaIndex(areas.Register(cells.Next(), &province));
    province.region = RegionFromName(cells.Next());
    g_regionProvinces[province.region].AddTail(&province);
    province.continent = ContinentFromName(cells.Next());
    g_continentProvinces[province.continent].AddTail(&province);
    province.climate = ClimateFromName(cells.Next());
    g_climateProvinces[province.climate].AddTail(&province);
    // The empty province is sea whatever its row says.
    const int terrain = TerrainCodeFromName(cells.Next());
    province.SetTerrain(id == 0 ? kTerrainSea : terrain);
    province.csvValue8 = cells.Int();
    province.csvValue9 = cells.Int();
    const int infrastructure = cells.Int();
    const int oldIndustry = cells.Int();
    province.beach = cells.Int();
    province.portSpriteFlag = cells.Int();
    const int seaZone = cells.Int();
    const int industryCell = cells.Int();
    const int industry = cells.IsEmpty() ? oldIndustry : industryCell;
    province.AddBuilding(kInfrastructureType, static_cast<float>(infrastructure) * 0.01f);
    province.AddBuilding(kIndustryType, static_cast<float>(industry));

    province.SetManpower(ReadResourceCell(cells, id));
    const int resources[4] = {0, 2, 1, 3};  // the columns give oil, metal, energy, rare materials
    if (g_rowOutputs.size() <= static_cast<size_t>(id)) g_rowOutputs.resize(static_cast<size_t>(id) + 1, {-1.0f, -1.0f, -1.0f, -1.0f});
    for (int resource : resources) {
        const float output = ReadResourceCell(cells, id);
        province.SetResourceOutput(resource, output);
        g_rowOutputs[static_cast<size_t>(id)][static_cast<size_t>(resource)] = output;
    }

    CPoint* points[] = {&province.centrePosition, &province.unitPosition, &province.portPosition,
                        &province.beachPosition};
    for (CPoint* point : points) *point = cells.Point();
    // The beach picture holds 16 frames for each of its three terrains.
    province.beachFrame = cells.Int();
    if (province.beachFrame < 0 || province.beachFrame >= kBeachFramesPerTerrain) {
        ReportParsingError("Beach frame out of range in province row:", std::to_string(province.beachFrame).c_str(),
                           kProvinceTablePath, std::to_string(id).c_str());
        province.beachFrame = 0;
    }
    CPoint* laterPoints[] = {&province.cityPosition, &province.symbolPosition, &province.portFleetPosition};
    for (CPoint* point : laterPoints) *point = cells.Point();
    cells.Finish();
    for (CPoint* point :
         {&province.centrePosition, &province.unitPosition, &province.portPosition, &province.beachPosition,
          &province.cityPosition, &province.symbolPosition, &province.portFleetPosition})
        if (point->x == 0 && point->y == 0) {
            GetProvinceCentre(*point, id);
        } else if (point->x < 0 || point->x >= kMapWidth || point->y < 0 || point->y >= kMapHeight) {
            // Drawing shifts map points by the view; one beyond the map would overflow it.
            const std::string text = std::to_string(point->x) + ";" + std::to_string(point->y);
            ReportParsingError("Map point out of range in province row:", text.c_str(), kProvinceTablePath,
                               std::to_string(id).c_str());
            GetProvinceCentre(*point, id);
        }

    // A port opens into a sea province of the map; any other zone is no port.
    province.seaIndex = -1;
    province.SetPortSeaZone(IsMapProvince(seaZone) ? seaZone : 0);
    if (province.portSeaZone >= 1) {
        if (province.portSpriteFlag != 0) province.MakePort();
        province.seaIndex = NextSeaIndex();
    }
    if (province.GetAreaRecordIndex() != kAreaNone && province.GetAreaRecordIndex() != kAreaInlandWater &&
        province.terrain == kTerrainSea)
        province.seaIndex = NextSeaIndex();
    return true;
}

void ReadAdjacencyKinds() {
    CExcelParse table(kAdjacencyTablePath);
    table.SkipLines(1);
    int to = 0;
    int extra = 0;
    for (int row = 2;; ++row) {
        CRowCells cells(table);
        const char* first = cells.Next();
        if (cells.AtEndOfFile() && cells.IsEmpty()) break;
        const int from = ParseIntLikeAtoi(first);
        if (from < 0) break;
        const char* toCell = cells.Next();
        if (*toCell) to = ParseIntLikeAtoi(toCell);
        const bool onMap = from < g_provinceCount && to >= 0 && to < g_provinceCount;
        if (!onMap) {
            const std::string line = std::to_string(row);
            const std::string ids = std::to_string(from) + ";" + std::to_string(to);
            ReportParsingError("Province id out of range in adjacency row:", ids.c_str(),
                               kAdjacencyTablePath, line.c_str());
        }
        // Provinces of no area (the empty province among them) take no kinds.
        if (!onMap || from == 0 || g_provinces[from].GetAreaRecordIndex() == kAreaNone ||
            g_provinces[to].GetAreaRecordIndex() == kAreaNone) {
            cells.Finish();
            if (cells.AtEndOfFile()) break;
            continue;
        }
        const char* kindName = cells.Next();
        int kind = 0;
        if (strcasecmp(kindName, "river") == 0)
            kind = kAdjacencyRiver;
        else if (strcasecmp(kindName, "sea") == 0)
            kind = kAdjacencySeaCrossing;
        else if (strcasecmp(kindName, "canal") == 0)
            kind = kAdjacencyCanal;
        else if (strcasecmp(kindName, "impassable") == 0)
            kind = kAdjacencyImpassable;
        const char* extraCell = cells.Next();
        if (*extraCell) extra = ParseIntLikeAtoi(extraCell);
        cells.Finish();

        CProvince& a = g_provinces[from];
        CProvince& b = g_provinces[to];
        if (a.FindNeighbour(to)) {
            for (int k = 0; k < a.neighbourRecordCount; ++k)
                if (a.neighbours[k].id == to) a.neighbours[k].kind = kind, a.neighbours[k].extra = extra;
            for (int k = 0; k < b.neighbourRecordCount; ++k)
                if (b.neighbours[k].id == from) b.neighbours[k].kind = kind, b.neighbours[k].extra = extra;
        } else {
            a.AddNeighbour(SNeighbour{to, kind, extra});
            b.AddNeighbour(SNeighbour{from, kind, extra});
        }
        if (cells.AtEndOfFile()) break;
    }
}

void ReadProvinceDatabase() {
    ResetMapGroupings();
    CAreaRegistry areas;
    {
        CExcelParse table(kProvinceTablePath);
        table.SkipLines(1);
        for (int slot = 0; slot < g_provinceCount; ++slot) {
            g_provinces[slot].Reset();
            ReadDatabaseRow(g_provinces[slot], slot, table, areas);
        }
    }
    LoadAdjacencyTable();
    ReadAdjacencyKinds();
    BuildAreaTable(areas);
    BuildNeighbourhoods();
    ColourAreasAndRegions();
}

float RowResourceOutput(int province, int resource) {
    if (province < 0 || static_cast<size_t>(province) >= g_rowOutputs.size() || resource < 0 || resource > 3) return -1.0f;
    return g_rowOutputs[static_cast<size_t>(province)][static_cast<size_t>(resource)];
}
