// The static description of every province ("db\province.csv") and the adjacency kinds of
// "map\adj-defs.csv": the row reader, the reader of the kinds into the neighbour records, and
// the reading of the whole database into the province array.
#pragma once

class CAreaRegistry;
class CExcelParse;
class CProvince;

// Naval distance indices run from 0 to this limit - 1; later sea provinces get none (-1).
constexpr int kSeaIndexLimit = 3000;

// Reads the next row of the table into the province of that slot: its id (a row whose id is
// no province of the map changes nothing), name, groupings, terrain, buildings, resources,
// map points, port and naval distance index. Slot 0 starts the count of those indices again.
// A row shorter than the table leaves its missing cells empty. Answers true.
bool ReadDatabaseRow(CProvince& province, int slot, CExcelParse& reader, CAreaRegistry& areas);
// The next naval distance index handed out by the rows read so far.
int GetSeaIndexCount();
// The output of a resource (0 oil, 1 energy, 2 metal, 3 rare materials) that the province's row
// gave, fraction included, as a game read from a file starts from it; the province keeps only its
// whole base. -1 for a province no row has given.
float RowResourceOutput(int province, int resource);

// Applies the kinds and extra values of "map\adj-defs.csv" to the neighbour records: a pair not
// yet neighbours becomes so both ways, a known pair only takes the kind and extra value. A row
// naming an id outside the map is skipped with a report.
void ReadAdjacencyKinds();

// The province database of the map start-up: every slot reset and given its row, the adjacency
// read again now that the terrain is known, its kinds, the area table, the neighbourhoods and
// land masses, and the colours.
void ReadProvinceDatabase();
