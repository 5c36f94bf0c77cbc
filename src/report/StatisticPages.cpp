// The report's world and economy tables: victory points by country and province, the player's
// provinces, daily balance and convoys, ships sunk and the player's battles. They read the
// world and change nothing.
#include "combat/BattleHistory.h"
#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/TextFormat.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "engine/widgets/Button.h"
#include "military/Convoy.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "report/ReportPages.h"
#include "rules/Global.h"
#include "shell/Player.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/Province.h"
#include "world/ResourceOutput.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr SReportColumn kCountryVPColumns[] = {
    {"EYR_WHO", false, 200}, {"EYR_VP_HELD", true, 0}, {"EYR_VP_OFF", true, 0}, {"EYR_VP_TOTAL", true, 0}};
// The last four columns follow the numbers that AllianceColumn returns, 0 to 3, and Open fills
// them in that order.
constexpr SReportColumn kVPColumns[] = {{"EYR_V_PROV", false, 80}, {"EYR_V_VALUE", true, 0}, {"EYR_WHO", false, 200},
                                        {"EYR_AXIS", true, 0},     {"EYR_ALLIES", true, 0},  {"EYR_COM", true, 0},
                                        {"EYR_NEUTRAL", true, 0}};
// Cells are matched to columns by position alone. Open adds nineteen cells in this order, so a
// column put in or taken out here needs the same change there. A width is a minimum: AddColumn
// widens a column to its title's width + 12.
constexpr SReportColumn kProvinceColumns[] = {
    {"EYR_T_PROVINCE", false, 110}, {"EYR_T_BASE_IC", true, 40},  {"EYR_T_EFF", true, 50},
    {"EYR_T_IC", true, 40},         {"EYR_T_ENERGY", true, 40},   {"EYR_T_METAL", true, 40},
    {"EYR_T_RARE_MATERIALS", true, 40}, {"EYR_T_OIL", true, 40},  {"EYR_T_MANPOWER", true, 40},
    {"CIWFILTER_AIR", true, 40},    {"CIWFILTER_NAVAL", true, 40}, {"PRODIW_AA", true, 40},
    {"PRODIW_LF", true, 40},        {"PRODIW_CF", true, 40},      {"PRODIW_IN", true, 50},
    {"PRODIW_RA", true, 40},        {"PRODIW_RO", true, 40},      {"PRODIW_NU", true, 40},
    {"ESE_TXT", true, 50}};
// The six value columns stand in the order of the resource indices, oil at 0 to supplies at 5,
// because Open writes its arrays out from index 0 upwards.
constexpr SReportColumn kResourceColumns[] = {{"EYR_R_CATEGORY", false, 180}, {"EYR_T_OIL", true, 60},
                                              {"EYR_T_ENERGY", true, 60},     {"EYR_T_METAL", true, 60},
                                              {"EYR_T_RARE_MATERIALS", true, 60}, {"EYR_C_MONEY", true, 60},
                                              {"EYR_C_SUP", true, 60}};
// The cargo stands here as energy, metal, rare materials, oil and supplies, unlike on the resource
// page; Open names the five resources in this same order.
constexpr SReportColumn kConvoyColumns[] = {{"EYR_C_FROM", false, 100},  {"EYR_C_TO", false, 100},
                                            {"EYR_C_TRA", true, 0},      {"EYR_C_ESC", true, 0},
                                            {"EYR_C_ENERGY", true, 60},  {"EYR_C_METAL", true, 60},
                                            {"EYR_C_RARE_MATERIALS", true, 60}, {"EYR_C_OIL", true, 60},
                                            {"EYR_C_SUP", true, 0}};
// The first three columns describe the ship and the last three what sank it. Two keys appear
// twice, so a column is told by its place and not by its key.
constexpr SReportColumn kSunkColumns[] = {{"EYRCOUNTRY", false, 120}, {"EYRANAME", false, 210},
                                          {"EYRTYPE", false, 100},    {"EYRSUNKNAME", false, 210},
                                          {"EYRTYPE", false, 100},    {"EYRCOUNTRY", false, 120}};
constexpr SReportColumn kLandBattleColumns[] = {
    {"EYR_RESULT", false, 60},   {"EYR_ROLE", false, 60},      {"EYRCOUNTRY", false, 120},
    {"EYR_PROVINCE", false, 160}, {"EYR_OURSIZE", true, 80},    {"EYR_THEIRSIZE", true, 80},
    {"EYR_STARTDATE", false, 120}, {"EYR_ENDDATE", false, 120}};
// Without the role column of the land table, the two loss cells fall on columns 7 and 8, counted
// from 0; GetCellRollOverText relies on those numbers.
constexpr SReportColumn kNavalBattleColumns[] = {
    {"EYR_RESULT", false, 60},    {"EYRCOUNTRY", false, 120},    {"EYR_PROVINCE", false, 160},
    {"EYR_OURSIZE", true, 80},    {"EYR_THEIRSIZE", true, 80},   {"EYR_STARTDATE", false, 120},
    {"EYR_ENDDATE", false, 120},  {"EYR_OURLOSSES", true, 80},   {"EYR_THEIRLOSSES", true, 80}};

constexpr int kWindowLandProvince = 4;
constexpr int kWindowTrade = 23;
constexpr size_t kDateTextLength = 256;
constexpr size_t kRollOverTextLength = 8191;

// The alliance column (0 Axis, 1 Allies, 2 Comintern, 3 none) of a country.
int AllianceColumn(const CVQCountry* country) {
    // Without a world there are no alliances to ask, and a null country belongs to none; both
    // count as column 3.
    if (!g_global || !country) return 3;
    const CVQAlliance* fixed[] = {g_global->axis, g_global->allies, g_global->comintern};
    // The first alliance that has the country as a member wins, so a country found in both the
    // Axis and the Allies would count as 0. A null alliance is passed over.
    for (int i = 0; i < 3; ++i)
        if (fixed[i] && fixed[i]->IsMember(country->GetIndex())) return i;
    return 3;
}

// Takes the player to a province and closes the table. Returns 1 when it went, and 0 with nothing
// changed for a number outside 1 to g_provinceCount - 1. The number comes by value because closing
// deletes the row it was read from.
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
        // Points of the provinces the country controls, whoever owns them. Provinces of 10, 5 and
        // 5 together with victoryPoints of 7.8 give the cells 20, 7 and 27.
        int held = 0;
        for (int province : country->GetControlledProvinces())
            if (province > 0 && province < g_provinceCount) held += g_provinces[province].GetPoints();
        // Cut toward zero before adding, so the total cell equals the sum of the two cells beside
        // it.
        const int own = static_cast<int>(std::trunc(country->victoryPoints));
        CVQTableEntry* row = NewRow();
        row->Add(new CVQCountryColumn(id));
        row->Add(new CVQIntegerColumn(static_cast<float>(held)));
        row->Add(new CVQIntegerColumn(static_cast<float>(own)));
        row->Add(new CVQIntegerColumn(static_cast<float>(held + own)));
        AddRow(row);
    }
    // The base opening sorts the rows, sums them and looks for the remembered one, so it has to
    // come after the last AddRow.
    CVQTable::Open();
}

// ---- Victory-point provinces

CVQEYRVPTable::CVQEYRVPTable(const char* title, int listHeight) : CVQEYRTable(title, listHeight, kVPColumns) {}

void CVQEYRVPTable::Open() {
    // Province 0 is left out, in line with GoToProvince, which refuses it too.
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
        // Puts the points under one side and 0 under the other three: 10 points of an Allied owner
        // read 0, 10, 0, 0. The totals row thereby gives the points of each side.
        for (int column = 0; column < 4; ++column) row->Add(new CVQIntegerColumn(column == side ? points : 0.0f));
        AddRow(row);
    }
    CVQTable::Open();
}

int CVQEYRVPTable::OnRowActivated(CVQTableEntry* row) { return row ? GoToProvince(*this, row->province) : 0; }

// ---- The player's provinces, balance and convoys

CVQEYRProvinceTable::CVQEYRProvinceTable(const char* title, int listHeight)
    : CVQEYRTable(title, listHeight, kProvinceColumns) {}

void CVQEYRProvinceTable::Open() {
    // Without a player the loop runs over an empty list. Either way the conditional makes a
    // temporary, which the range loop keeps alive until it ends.
    for (int id : g_player ? g_player->ownedprovinces : std::vector<int>()) {
        if (id <= 0 || id >= g_provinceCount) continue;
        const CProvince& province = g_provinces[id];
        // A negative effectivity counts as 0, so it cannot turn the percentage or the resource
        // amounts negative.
        const float efficiency = std::max(0.0f, province.effectivity);
        auto size = [&province](int type) { return province.GetBuilding(type).size; };
        auto current = [&province](int type) { return province.GetBuilding(type).currentSize; };
        // The player's own provinces are shown through their owner's factors, occupied ones too.
        auto output = [&](int resource, float amount) {
            // The province's efficiency is applied before the owner's factors: 10 energy at an
            // efficiency of 0.8 passes 8 on to CountryResourceOutput.
            return CountryResourceOutput(province.GetOwner(), resource, amount * efficiency);
        };
        CVQTableEntry* row = NewRow();
        row->province = id;
        row->Add(new CVQStringColumn(province.GetName()));
        // The base industry reads size, while the building columns further on read currentSize.
        row->Add(new CVQIntegerColumn(size(kBuildingTypeIndustry)));
        // An effectivity of 0.8 is handed over as 80. The totals row averages percent columns
        // instead of adding them.
        row->Add(new CVQPercentColumn(efficiency * 100.0f));
        row->Add(new CVQIntegerColumn(province.GetIndustryOutput()));
        row->Add(new CVQIntegerColumn(output(kResourceEnergy, province.energy)));
        row->Add(new CVQIntegerColumn(output(kResourceMetal, province.metal)));
        row->Add(new CVQIntegerColumn(output(kResourceRareMaterials, province.rareMaterials)));
        row->Add(new CVQIntegerColumn(output(kResourceOil, province.oil)));
        row->Add(new CVQIntegerColumn(province.manpower));
        row->Add(new CVQIntegerColumn(current(kBuildingTypeAirBase)));
        row->Add(new CVQIntegerColumn(current(kBuildingTypeNavalBase)));
        // A province without a controller shows 0 anti-air, whatever stands there.
        row->Add(new CVQIntegerColumn(province.GetController() ? current(kBuildingTypeAntiAir) : 0.0f));
        // Fort levels are cut to whole numbers, so 2.7 counts as 2, in the totals as well.
        row->Add(new CVQIntegerColumn(std::trunc(current(kBuildingTypeLandFort))));
        row->Add(new CVQIntegerColumn(std::trunc(current(kBuildingTypeCoastalFort))));
        row->Add(new CVQPercentColumn(current(kBuildingTypeInfrastructure) * 100.0f));
        row->Add(new CVQIntegerColumn(current(kBuildingTypeRadar)));
        row->Add(new CVQIntegerColumn(current(kBuildingTypeRocketTest)));
        row->Add(new CVQIntegerColumn(current(kBuildingTypeNuclearReactor)));
        // The owner's supply efficiency here, already a percentage.
        const CVQCountry* owner = province.GetOwner();
        row->Add(new CVQPercentColumn(owner ? owner->GetSupplyEfficiency(id) : 0.0f));
        AddRow(row);
    }
    CVQTable::Open();
}

int CVQEYRProvinceTable::OnRowActivated(CVQTableEntry* row) { return row ? GoToProvince(*this, row->province) : 0; }

CVQEYRResourceTable::CVQEYRResourceTable(const char* title, int listHeight)
    : CVQEYRTable(title, listHeight, kResourceColumns) {}

// Each row is one source or use of the six resources, with uses negated, so the totals row is the
// balance: 50 energy produced and 30 used give 50, -30 and a total of 20 when the other rows are
// 0. Without a player the table opens empty.
void CVQEYRResourceTable::Open() {
    if (g_player) {
        const CVQCountry& c = *g_player;
        using Values = std::array<float, kResourceCount>;
        // Copies one of the country's arrays of amounts per resource; a sign of -1 turns an amount
        // that leaves the country into a loss.
        auto parts = [](const float (&values)[kResourceCount], float sign) {
            Values row{};
            for (int r = 0; r < kResourceCount; ++r) row[r] = sign * values[r];
            return row;
        };
        // The buildings' output is not read from an array like the others: the country is asked
        // for each resource in turn.
        Values buildings{};
        for (int r = 0; r < kResourceCount; ++r) buildings[r] = c.GetBuildingResourceTotal(r);
        // The rows spelled out by hand fill oil, energy, metal, rare materials, money and supplies
        // by position, so a change in the order of the resource indices would have to be followed
        // here.
        const std::pair<const char*, Values> rows[] = {
            {"EYR_RES_HP", parts(c.resProduction, 1.0f)},
            {"EYR_RES_OS", parts(c.resOffshore, 1.0f)},
            {"EYR_RES_CH", parts(c.resConvoyIn, 1.0f)},
            {"EYR_RES_TA", parts(c.resTradeOut, -1.0f)},
            {"EYR_RES_TF", parts(c.resTradeIn, 1.0f)},
            {"EYR_RES_CO", buildings},
            {"EYR_RES_US", {0.0f, -c.energyUsage, -c.metalUsage, -c.rareUsage, -c.GetMoneyExpenses(), 0.0f}},
            {"EYR_PUPPET", parts(c.resPuppet, 1.0f)},
            {"EYR_OVERLORD", parts(c.resMaster, 1.0f)},
            {"EYR_RES_UST", {-c.oilUsage, 0.0f, 0.0f, 0.0f, 0.0f, -c.supplyUsage}},
            {"EYR_RES_USTA", {-c.alliedOilUsage, 0.0f, 0.0f, 0.0f, 0.0f, -c.alliedSupplyUsage}},
        };
        for (const auto& [key, values] : rows) {
            CVQTableEntry* row = NewRow();
            row->Add(new CVQStringColumn(g_text.Lookup(key)));
            for (float value : values) row->Add(new CVQNumericalColumn(value));
            AddRow(row);
        }
    }
    CVQTable::Open();
}

CVQEYRConvoyTable::CVQEYRConvoyTable(const char* title, int listHeight)
    : CVQEYRTable(title, listHeight, kConvoyColumns) {}

void CVQEYRConvoyTable::Open() {
    if (g_player) {
        // Next both hands out the convoy and moves on, which is why the loop header has no step
        // and an empty handle can simply be skipped.
        for (auto it = g_player->convoys.Begin(); it.IsValid();) {
            const CConvoy* convoy = it.Next().Get();
            if (!convoy) continue;
            // A number outside the map gives an empty name instead of a read past the provinces.
            auto name = [](int province) { return province > 0 && province < g_provinceCount ? g_provinces[province].GetName() : ""; };
            CVQTableEntry* row = NewRow();
            // Tells apart convoys that share a start: the table compares this id when it looks for
            // the remembered row, and OnRowActivated finds the convoy by it.
            row->object = convoy->GetID();
            row->Add(new CVQStringColumn(name(convoy->m_start)));
            row->Add(new CVQStringColumn(name(convoy->m_end)));
            row->Add(new CVQIntegerColumn(static_cast<float>(convoy->m_transports)));
            row->Add(new CVQIntegerColumn(static_cast<float>(convoy->m_escorts)));
            for (int resource : {kResourceEnergy, kResourceMetal, kResourceRareMaterials, kResourceOil, kResourceSupplies})
                row->Add(new CVQIntegerColumn(convoy->m_cargo[resource]));
            AddRow(row);
        }
    }
    CVQTable::Open();
}

int CVQEYRConvoyTable::OnRowActivated(CVQTableEntry* row) {
    // The convoy may have gone since the row was made, so it is looked up again before any window
    // is switched; 0 means nothing was done.
    if (!row || !g_player || !dynamic_cast<CConvoy*>(LookupDynamicObject(row->object))) return 0;
    // Switching windows closes this page and deletes its rows: keep the convoy's identity first.
    const CVQID convoy = row->object;
    g_player->ShowWindow(kWindowTrade);
    // The trade window opens the detail of the convoy the player is to show.
    g_player->m_convoyToShow = convoy;
    return 1;
}

// ---- Ships sunk

CVQEYRSunkTable::CVQEYRSunkTable(const char* title, int listHeight) : CVQEYRTable(title, listHeight, kSunkColumns) {}

// The base opening is not called here at all, so these rows are first sorted when a title is
// clicked.
void CVQEYRSunkTable::Open() {
    if (!g_global) return;
    for (auto it = g_global->sunkShips.Begin(); it.IsValid();) {
        const CDivision* ship = it.Next().Get();
        if (!ship) continue;
        CVQTableEntry* row = NewRow();
        row->Add(new CVQCountryColumn(ship->m_country));
        row->Add(new CVQStringColumn(ship->GetName()));
        row->Add(new CVQStringColumn(GetDivisionTypeShortName(ship->m_type)));
        // m_sunkBy may lead to a division, to a country or to nothing that can still be found.
        // Each case adds three cells, so the row keeps its six columns.
        const auto* sinker = dynamic_cast<const CDivision*>(LookupDynamicObject(ship->m_sunkBy));
        if (sinker) {
            // The unit's owner id names the country; a unit whose owner is gone still names it,
            // and the cell then shows the tag with the plain code.
            const int country = sinker->m_unit ? sinker->m_unit->m_owner : sinker->m_country;
            row->Add(new CVQStringColumn(sinker->GetName()));
            row->Add(new CVQStringColumn(GetDivisionTypeShortName(sinker->m_type)));
            row->Add(new CVQCountryColumn(country));
        } else if (ship->m_sunkBy.type == kIdTypeCountry && GetCountry(ship->m_sunkBy.id)) {
            // With a country as the cause there is no ship to name: a general text takes the
            // name's place and the type stays empty.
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
    : CVQEYRBattleTable(title, listHeight, kLandBattleColumns, false) {}

CVQEYRNavalBattles::CVQEYRNavalBattles(const char* title, int listHeight)
    : CVQEYRBattleTable(title, listHeight, kNavalBattleColumns, true) {}

void CVQEYRBattleTable::Open() {
    // Opening the still empty list sets the sorted column and drops the remembered row. A first
    // click on the title already selected therefore reverses the order, and no earlier place in
    // the list is restored.
    CVQTable::Open();
    if (!g_player || !g_battleHistory) return;
    // The cell gets the hours as a number besides the written date, whose letters do not follow
    // the order of time.
    auto date = [](const CGameDate& when) {
        char text[kDateTextLength] = {};
        FormatDateTime(text, when, sizeof text);
        return new CVQDateColumn(when.GetTotalHours(), text);
    };
    for (const CRecordedBattleSide* side : g_battleHistory->GetCountryEvents(g_player->GetIndex())) {
        const CRecordedBattle* battle = side ? side->battle : nullptr;
        if (!battle || battle->naval != m_naval) continue;
        // The role is told by address, so the recorded side must be the battle's own member and
        // not a copy. A side that is not the attackers is taken as the defender.
        const bool attacker = side == &battle->attackers;
        const CRecordedBattleSide& opponent = attacker ? battle->defenders : battle->attackers;
        const int province = battle->province;
        CVQTableEntry* row = NewRow();
        row->Add(new CVQStringColumn(g_text.Lookup(side->winner ? "EYR_RESULT_WIN" : "EYR_RESULT_LOSS")));
        // Land rows have this one cell more, in line with their column list.
        if (!m_naval) row->Add(new CVQStringColumn(g_text.Lookup(attacker ? "EYR_RESULT_ATTACK" : "EYR_RESULT_DEFENSE")));
        row->Add(new CVQCountryColumn(opponent.nation));
        row->Add(new CVQStringColumn(province > 0 && province < g_provinceCount ? g_provinces[province].GetName() : ""));
        row->Add(new CVQIntegerColumn(static_cast<float>(side->maxDivisions)));
        row->Add(new CVQIntegerColumn(static_cast<float>(opponent.maxDivisions)));
        row->Add(date(battle->startDate));
        row->Add(date(battle->endDate));
        if (m_naval) {
            // The player's losses come first and the opponent's second, to match the last two
            // naval columns.
            for (const CRecordedBattleSide* lost : {side, &opponent}) {
                auto* cell = new CVQSunkColumn;
                for (const CVQID& ship : lost->sunk) cell->Add(ship);
                row->Add(cell);
            }
        }
        AddRow(row);
    }
}

// Lists the ships behind a losses cell, the major ones first, and returns null for other columns
// and for a cell without ships. The text lives in m_rollOver, so the pointer holds until the next
// call.
const char* CVQEYRNavalBattles::GetCellRollOverText(CVQTableEntry* row, int column) {
    const auto* cell = row && (column == 7 || column == 8) ? dynamic_cast<const CVQSunkColumn*>(row->Cell(column)) : nullptr;
    if (!cell || (cell->GetMajor().empty() && cell->GetLight().empty())) return nullptr;
    m_rollOver.clear();
    // Looks the ships up again by id, since one may have gone after the cell counted it.
    auto add = [this](const std::vector<CVQID>& ships, const char* format) {
        for (const CVQID& id : ships)
            if (const auto* ship = dynamic_cast<const CDivision*>(LookupDynamicObject(id)))
                m_rollOver += FormatText(format, ship->GetName(), GetDivisionTypeShortName(ship->m_type));
    };
    // Major ships run on in one line, while each light ship ends its own.
    add(cell->GetMajor(), "%s (%s), ");
    add(cell->GetLight(), "%s (%s)\n");
    // The separator after the last ship goes; nothing to cut when no ship still resolves.
    if (!m_rollOver.empty()) m_rollOver.pop_back();
    // A plain cut by length, so a very long list may end in the middle of a name.
    if (m_rollOver.size() > kRollOverTextLength) m_rollOver.resize(kRollOverTextLength);
    return m_rollOver.empty() ? nullptr : m_rollOver.c_str();
}
