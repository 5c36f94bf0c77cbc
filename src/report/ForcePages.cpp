// The report's force tables: terrain and weather modifiers per division type, division
// statistics, leaders and divisions of the player's three arms.
#include "core/Text.h"
#include "country/Country.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "persistence/RuleBlockKeys.h"
#include "report/ReportPages.h"
#include "rules/Global.h"
#include "shell/Player.h"

#include <iterator>
#include <vector>

namespace {

constexpr int kModifierConditions = 48;
// The naval page lists the ships from the largest down.
constexpr int kNavalTypeOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                   16, 17, 18, 19, 20, 26, 21, 24, 23, 22, 25, 28, 30, 27, 29};

constexpr SReportColumn kLandStatsColumns[] = {
    {"EYRANAME", false, 200}, {"EYRTYPE", false, 50}, {"EYRMODEL", false, 130}, {"EYRBRIGADESHORT", false, 50},
    {"EYRSOFT", true, 60},    {"EYRHA", true, 40},    {"EYRSA", true, 40},      {"EYRAA", true, 40},
    {"EYRDEF", true, 40},     {"EYRTOU", true, 40},   {"EYRAIRD", true, 40},    {"EYRSUPP", true, 40},
    {"EYRSPEED", true, 40},   {"EYRSUPPLY", true, 40}, {"EYRFUEL", true, 40},   {"EYREXPS", true, 40}};
constexpr SReportColumn kNavalStatsColumns[] = {
    {"EYRANAME", false, 200}, {"EYRTYPE", false, 50}, {"EYRMODEL", false, 130}, {"EYRSEA", true, 0},
    {"EYRSHO", true, 0},      {"EYRAA", true, 0},     {"EYRSEAD", true, 0},     {"EYRAIRD", true, 0},
    {"EYRSPEED", true, 0},    {"EYRSUPPLY", true, 0}, {"EYRFUEL", true, 0},     {"EYRRANGE", true, 0},
    {"EYRSDC", true, 0},      {"EYRADC", true, 0},    {"EYRSUBDC", true, 0},    {"EYRSUBA", true, 0},
    {"EYRVIS", true, 0},      {"EYRFD", true, 0},     {"EYREXPS", true, 0}};
constexpr SReportColumn kAirStatsColumns[] = {
    {"EYRANAME", false, 200}, {"EYRTYPE", false, 50}, {"EYRMODEL", false, 130}, {"EYRSTR", true, 0},
    {"EYRSA", true, 0},       {"EYRHA", true, 0},     {"EYRNA", true, 0},       {"EYRAA", true, 0},
    {"EYRSD", true, 0},       {"EYRAIRD", true, 0},   {"EYRSPEED", true, 0},    {"EYRSUPPLY", true, 0},
    {"EYRFUEL", true, 0},     {"EYRRANGE", true, 0},  {"EYRSDC", true, 0},      {"EYRADC", true, 0},
    {"EYREXPS", true, 40}};
constexpr SReportColumn kLeaderColumns[] = {{"EYRLNAME", false, 120},      {"EYRLRANK", false, 120},
                                            {"EYRLSKILL", true, 0},        {"EYRLEXP", true, 0},
                                            {"EYRLCOMMISION", false, 180}, {"EYRLTRAITS", false, 300}};
constexpr SReportColumn kLandColumns[] = {{"EYRANAME", false, 180}, {"EYRTYPE", false, 80},  {"EYRBRIGADE", true, 80},
                                          {"EYRUNIT", false, 120},  {"EYRAPROV", false, 140}, {"EYRASTR", true, 70},
                                          {"EYRAORG", true, 70},    {"EYRUPGRADE", true, 80}, {"EYRMISSION", false, 140}};
constexpr SReportColumn kNavalColumns[] = {{"EYRANAME", false, 180}, {"EYRTYPE", false, 100}, {"EYRCAG", false, 0},
                                           {"EYRUNIT", false, 120},  {"EYRAPROV", false, 140}, {"EYRASTR", true, 70},
                                           {"EYRAORG", true, 70},    {"EYRUPGRADE", true, 110}, {"EYRMISSION", false, 140}};
constexpr SReportColumn kAirColumns[] = {{"EYRANAME", false, 180}, {"EYRTYPE", false, 100}, {"EYRUNIT", false, 120},
                                         {"EYRAPROV", false, 140}, {"EYRASTR", true, 70},   {"EYRAORG", true, 70},
                                         {"EYRUPGRADE", true, 80}, {"EYRMISSION", false, 140}};

// The division types of the unit kind (1 air, 2 land, 4 naval) in the given order.
std::vector<int> TypesOfKind(int kind, const int* order, int count) {
    std::vector<int> types;
    for (int i = 0; i < count; ++i) {
        const CDivisionTemplate* model = g_global ? g_global->GetDivisionModel(order[i], 0) : nullptr;
        if (model && model->kind == kind) types.push_back(order[i]);
    }
    return types;
}

std::vector<int> TypesOfKind(int kind) {
    int order[kCountryDivisionTypes];
    for (int i = 0; i < kCountryDivisionTypes; ++i) order[i] = i;
    return TypesOfKind(kind, order, kCountryDivisionTypes);
}

}  // namespace

CVQEYRValueTable::CVQEYRValueTable(const char* title, int listHeight, std::vector<int> types)
    : CVQTable(title, listHeight), m_types(std::move(types)) {
    AddColumn(g_text.Lookup("EYRTYPE"), false, 100);
    for (int type : m_types) AddColumn(GetDivisionTypeShortName(type), false, 50);
}

void CVQEYRValueTable::Open() {
    if (!g_player) return;
    for (int condition = 0; condition < kModifierConditions; ++condition) {
        CVQTableEntry* row = NewRow();
        row->Add(new CVQStringColumn(UnitModifierKeyword(condition)));
        for (int type : m_types) row->Add(new CVQPercentColumn(static_cast<float>(g_player->modifiers[type][condition])));
        AddRow(row);
    }
}

CVQEYRLandValueTable::CVQEYRLandValueTable(const char* title, int listHeight)
    : CVQEYRValueTable(title, listHeight, TypesOfKind(kUnitLand)) {}
CVQEYRNavyValueTable::CVQEYRNavyValueTable(const char* title, int listHeight)
    : CVQEYRValueTable(title, listHeight,
                       TypesOfKind(kUnitNaval, kNavalTypeOrder, static_cast<int>(std::size(kNavalTypeOrder)))) {}
CVQEYRAirValueTable::CVQEYRAirValueTable(const char* title, int listHeight)
    : CVQEYRValueTable(title, listHeight, TypesOfKind(kUnitAir)) {}

CVQEYRArmyStatsTable::CVQEYRArmyStatsTable(const char* title, int listHeight)
    : CVQEYRTable(title, listHeight, kLandStatsColumns) {}
CVQEYRNavyStatsTable::CVQEYRNavyStatsTable(const char* title, int listHeight)
    : CVQEYRTable(title, listHeight, kNavalStatsColumns) {}
CVQEYRAirStatsTable::CVQEYRAirStatsTable(const char* title, int listHeight)
    : CVQEYRTable(title, listHeight, kAirStatsColumns) {}
CVQEYRLeadersTable::CVQEYRLeadersTable(const char* title, int listHeight)
    : CVQEYRTable(title, listHeight, kLeaderColumns) {}
CVQEYRArmyTable::CVQEYRArmyTable(const char* title, int listHeight) : CVQEYRTable(title, listHeight, kLandColumns) {}
CVQEYRNavyTable::CVQEYRNavyTable(const char* title, int listHeight) : CVQEYRTable(title, listHeight, kNavalColumns) {}
CVQEYRAirTable::CVQEYRAirTable(const char* title, int listHeight) : CVQEYRTable(title, listHeight, kAirColumns) {}
