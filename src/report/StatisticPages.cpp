// The report's world and economy tables: victory points by country and province, the player's
// provinces, daily balance and convoys, ships sunk and the player's battles. They read the
// world and change nothing.
#include "core/Identity.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "engine/widgets/Button.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "report/ReportPages.h"
#include "rules/Global.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <cmath>

namespace {

constexpr SReportColumn kCountryVPColumns[] = {
    {"EYR_WHO", false, 200}, {"EYR_VP_HELD", true, 0}, {"EYR_VP_OFF", true, 0}, {"EYR_VP_TOTAL", true, 0}};
constexpr SReportColumn kVPColumns[] = {{"EYR_V_PROV", false, 80}, {"EYR_V_VALUE", true, 0}, {"EYR_WHO", false, 200},
                                        {"EYR_AXIS", true, 0},     {"EYR_ALLIES", true, 0},  {"EYR_COM", true, 0},
                                        {"EYR_NEUTRAL", true, 0}};
constexpr SReportColumn kProvinceColumns[] = {
    {"EYR_T_PROVINCE", false, 110}, {"EYR_T_BASE_IC", true, 40},  {"EYR_T_EFF", true, 50},
    {"EYR_T_IC", true, 40},         {"EYR_T_ENERGY", true, 40},   {"EYR_T_METAL", true, 40},
    {"EYR_T_RARE_MATERIALS", true, 40}, {"EYR_T_OIL", true, 40},  {"EYR_T_MANPOWER", true, 40},
    {"CIWFILTER_AIR", true, 40},    {"CIWFILTER_NAVAL", true, 40}, {"PRODIW_AA", true, 40},
    {"PRODIW_LF", true, 40},        {"PRODIW_CF", true, 40},      {"PRODIW_IN", true, 50},
    {"PRODIW_RA", true, 40},        {"PRODIW_RO", true, 40},      {"PRODIW_NU", true, 40},
    {"ESE_TXT", true, 50}};
constexpr SReportColumn kResourceColumns[] = {{"EYR_R_CATEGORY", false, 180}, {"EYR_T_OIL", true, 60},
                                              {"EYR_T_ENERGY", true, 60},     {"EYR_T_METAL", true, 60},
                                              {"EYR_T_RARE_MATERIALS", true, 60}, {"EYR_C_MONEY", true, 60},
                                              {"EYR_C_SUP", true, 60}};
constexpr SReportColumn kConvoyColumns[] = {{"EYR_C_FROM", false, 100},  {"EYR_C_TO", false, 100},
                                            {"EYR_C_TRA", true, 0},      {"EYR_C_ESC", true, 0},
                                            {"EYR_C_ENERGY", true, 60},  {"EYR_C_METAL", true, 60},
                                            {"EYR_C_RARE_MATERIALS", true, 60}, {"EYR_C_OIL", true, 60},
                                            {"EYR_C_SUP", true, 0}};
constexpr SReportColumn kSunkColumns[] = {{"EYRCOUNTRY", false, 120}, {"EYRANAME", false, 210},
                                          {"EYRTYPE", false, 100},    {"EYRSUNKNAME", false, 210},
                                          {"EYRTYPE", false, 100},    {"EYRCOUNTRY", false, 120}};
constexpr SReportColumn kLandBattleColumns[] = {
    {"EYR_RESULT", false, 60},   {"EYR_ROLE", false, 60},      {"EYRCOUNTRY", false, 120},
    {"EYR_PROVINCE", false, 160}, {"EYR_OURSIZE", true, 80},    {"EYR_THEIRSIZE", true, 80},
    {"EYR_STARTDATE", false, 120}, {"EYR_ENDDATE", false, 120}};
constexpr SReportColumn kNavalBattleColumns[] = {
    {"EYR_RESULT", false, 60},    {"EYRCOUNTRY", false, 120},    {"EYR_PROVINCE", false, 160},
    {"EYR_OURSIZE", true, 80},    {"EYR_THEIRSIZE", true, 80},   {"EYR_STARTDATE", false, 120},
    {"EYR_ENDDATE", false, 120},  {"EYR_OURLOSSES", true, 80},   {"EYR_THEIRLOSSES", true, 80}};

constexpr int kWindowLandProvince = 4;

// The alliance column (0 Axis, 1 Allies, 2 Comintern, 3 none) of a country.
int AllianceColumn(const CVQCountry* country) {
    if (!g_global || !country) return 3;
    const CVQAlliance* fixed[] = {g_global->axis, g_global->allies, g_global->comintern};
    for (int i = 0; i < 3; ++i)
        if (fixed[i] && fixed[i]->IsMember(country->GetIndex())) return i;
    return 3;
}

int GoToProvince(CVQTable& table, int province) {
    if (province <= 0 || province >= g_provinceCount) return 0;
    SelectMapProvince(province);
    if (g_player) g_player->ShowWindow(kWindowLandProvince);
    ScrollMapTo(g_provinces[province].centrePosition.x, g_provinces[province].centrePosition.y);
    g_mapDirty = true;
    table.Close();
    return 1;
}

}  // namespace

void CVQEYRTable::AddTitledColumn(const SReportColumn& column) {
    AddColumn(g_text.Lookup(column.key), column.centred, column.width);
}

// ---- Victory points by country

CVQEYRCountryVPTable::CVQEYRCountryVPTable(const char* title, int listHeight)
    : CVQEYRTable(title, listHeight, kCountryVPColumns) {}

void CVQEYRCountryVPTable::Open() {
    for (int id = 0; id < kCountryCount; ++id) {
        CVQCountry* country = GetCountry(id);
        if (!country) continue;
        int held = 0;
        for (int province : country->GetControlledProvinces())
            if (province > 0 && province < g_provinceCount) held += g_provinces[province].GetPoints();
        const int own = static_cast<int>(std::trunc(country->victoryPoints));
        CVQTableEntry* row = NewRow();
        row->Add(new CVQCountryColumn(id));
        row->Add(new CVQIntegerColumn(static_cast<float>(held)));
        row->Add(new CVQIntegerColumn(static_cast<float>(own)));
        row->Add(new CVQIntegerColumn(static_cast<float>(held + own)));
        AddRow(row);
    }
    CVQTable::Open();
}

// ---- Victory-point provinces

CVQEYRVPTable::CVQEYRVPTable(const char* title, int listHeight) : CVQEYRTable(title, listHeight, kVPColumns) {}

void CVQEYRVPTable::Open() {
    for (int id = 1; id < g_provinceCount; ++id) {
        const CProvince& province = g_provinces[id];
        const CVQCountry* owner = province.GetOwner();
        if (province.GetPoints() <= 0 || !owner) continue;
        const auto points = static_cast<float>(province.GetPoints());
        CVQTableEntry* row = NewRow();
        row->province = id;
        row->Add(new CVQStringColumn(province.GetName()));
        row->Add(new CVQIntegerColumn(points));
        row->Add(new CVQCountryColumn(owner->GetIndex()));
        const int side = AllianceColumn(owner);
        for (int column = 0; column < 4; ++column) row->Add(new CVQIntegerColumn(column == side ? points : 0.0f));
        AddRow(row);
    }
    CVQTable::Open();
}

int CVQEYRVPTable::OnRowActivated(CVQTableEntry* row) { return row ? GoToProvince(*this, row->province) : 0; }

// ---- The player's provinces, balance and convoys

CVQEYRProvinceTable::CVQEYRProvinceTable(const char* title, int listHeight)
    : CVQEYRTable(title, listHeight, kProvinceColumns) {}

int CVQEYRProvinceTable::OnRowActivated(CVQTableEntry* row) { return row ? GoToProvince(*this, row->province) : 0; }

CVQEYRResourceTable::CVQEYRResourceTable(const char* title, int listHeight)
    : CVQEYRTable(title, listHeight, kResourceColumns) {}

CVQEYRConvoyTable::CVQEYRConvoyTable(const char* title, int listHeight)
    : CVQEYRTable(title, listHeight, kConvoyColumns) {}

// ---- Ships sunk

CVQEYRSunkTable::CVQEYRSunkTable(const char* title, int listHeight) : CVQEYRTable(title, listHeight, kSunkColumns) {}

void CVQEYRSunkTable::Open() {
    if (!g_global) return;
    for (auto it = g_global->sunkShips.Begin(); it.IsValid();) {
        const CDivision* ship = it.Next().Get();
        if (!ship) continue;
        CVQTableEntry* row = NewRow();
        row->Add(new CVQCountryColumn(ship->m_country));
        row->Add(new CVQStringColumn(ship->GetName()));
        row->Add(new CVQStringColumn(GetDivisionTypeShortName(ship->m_type)));
        const auto* sinker = dynamic_cast<const CDivision*>(LookupDynamicObject(ship->m_sunkBy));
        if (sinker) {
            // The unit's owner id names the country; a unit whose owner is gone still names it,
            // and the cell then shows the tag with the plain code.
            const int country = sinker->m_unit ? sinker->m_unit->m_owner : sinker->m_country;
            row->Add(new CVQStringColumn(sinker->GetName()));
            row->Add(new CVQStringColumn(GetDivisionTypeShortName(sinker->m_type)));
            row->Add(new CVQCountryColumn(country));
        } else if (ship->m_sunkBy.type == kIdTypeCountry && GetCountry(ship->m_sunkBy.id)) {
            row->Add(new CVQStringColumn(g_text.Lookup("EYRBOMBERSFROM")));
            row->Add(new CVQStringColumn());
            row->Add(new CVQCountryColumn(ship->m_sunkBy.id));
        } else {
            for (int i = 0; i < 3; ++i) row->Add(new CVQStringColumn());
        }
        AddRow(row);
    }
}

// ---- Battles

CVQEYRLandBattles::CVQEYRLandBattles(const char* title, int listHeight)
    : CVQEYRTable(title, listHeight, kLandBattleColumns) {}

CVQEYRNavalBattles::CVQEYRNavalBattles(const char* title, int listHeight)
    : CVQEYRTable(title, listHeight, kNavalBattleColumns) {}
