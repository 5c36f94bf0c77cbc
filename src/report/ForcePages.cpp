// The report's force tables: terrain and weather modifiers per division type, division
// statistics, leaders and divisions of the player's three arms.
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "military/DivisionTemplate.h"
#include "military/Leader.h"
#include "military/Unit.h"
#include "persistence/RuleBlockKeys.h"
#include "report/ReportPages.h"
#include "rules/Global.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Number of rows in the modifier tables, and the bound of the second index into the player's
// modifiers.
constexpr int kModifierConditions = 48;
// Window numbers that the row jumps below hand to ShowWindow.
constexpr int kLeaderWindow = 8;
constexpr int kDeploymentWindow = 18;
constexpr int kDivisionWindow = 20;
// The carrier air group brigade and the later one that also counts as such on a ship.
constexpr int kCarrierAirGroup = 14;
constexpr int kCarrierAirGroupLate = 31;
// The traits text is built in a buffer of this size.
constexpr size_t kTraitTextLength = 1023;
// The naval page lists the ships from the largest down.
constexpr int kNavalTypeOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                   16, 17, 18, 19, 20, 26, 21, 24, 23, 22, 25, 28, 30, 27, 29};

// Cells carry no column name and are matched by position, so this order has to agree with
// CVQEYRStatsTable::AddCells: name, type and model, then brigade, softness and ten figures, then
// experience, 16 in all. A column added or moved here needs the same change there.
constexpr SReportColumn kLandStatsColumns[] = {
    {"EYRANAME", false, 200}, {"EYRTYPE", false, 50}, {"EYRMODEL", false, 130}, {"EYRBRIGADESHORT", false, 50},
    {"EYRSOFT", true, 60},    {"EYRHA", true, 40},    {"EYRSA", true, 40},      {"EYRAA", true, 40},
    {"EYRDEF", true, 40},     {"EYRTOU", true, 40},   {"EYRAIRD", true, 40},    {"EYRSUPP", true, 40},
    {"EYRSPEED", true, 40},   {"EYRSUPPLY", true, 40}, {"EYRFUEL", true, 40},   {"EYREXPS", true, 40}};
// Nineteen columns: the three shared ones, the fifteen figures of the naval case in AddCells, and
// experience.
constexpr SReportColumn kNavalStatsColumns[] = {
    {"EYRANAME", false, 200}, {"EYRTYPE", false, 50}, {"EYRMODEL", false, 130}, {"EYRSEA", true, 0},
    {"EYRSHO", true, 0},      {"EYRAA", true, 0},     {"EYRSEAD", true, 0},     {"EYRAIRD", true, 0},
    {"EYRSPEED", true, 0},    {"EYRSUPPLY", true, 0}, {"EYRFUEL", true, 0},     {"EYRRANGE", true, 0},
    {"EYRSDC", true, 0},      {"EYRADC", true, 0},    {"EYRSUBDC", true, 0},    {"EYRSUBA", true, 0},
    {"EYRVIS", true, 0},      {"EYRFD", true, 0},     {"EYREXPS", true, 0}};
// Seventeen columns: three shared, thirteen from the default case in AddCells, and experience.
// Soft attack stands before hard attack here, the reverse of the land table, and the value lists
// follow suit.
constexpr SReportColumn kAirStatsColumns[] = {
    {"EYRANAME", false, 200}, {"EYRTYPE", false, 50}, {"EYRMODEL", false, 130}, {"EYRSTR", true, 0},
    {"EYRSA", true, 0},       {"EYRHA", true, 0},     {"EYRNA", true, 0},       {"EYRAA", true, 0},
    {"EYRSD", true, 0},       {"EYRAIRD", true, 0},   {"EYRSPEED", true, 0},    {"EYRSUPPLY", true, 0},
    {"EYRFUEL", true, 0},     {"EYRRANGE", true, 0},  {"EYRSDC", true, 0},      {"EYRADC", true, 0},
    {"EYREXPS", true, 40}};
// Filled in this order by CVQEYRLeadersTable::AddLeaderRow.
constexpr SReportColumn kLeaderColumns[] = {{"EYRLNAME", false, 120},      {"EYRLRANK", false, 120},
                                            {"EYRLSKILL", true, 0},        {"EYRLEXP", true, 0},
                                            {"EYRLCOMMISION", false, 180}, {"EYRLTRAITS", false, 300}};
// The three force tables share CVQEYRForceTable::AddCells. Land has a brigade column in third
// place, naval the carrier air group column, and air neither, which makes nine, nine and eight
// columns.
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
        // Model 0 stands for the whole type when its kind is read. A type without that template is
        // left out, and without g_global the list is empty, which leaves a value table with its
        // label column alone.
        const CDivisionTemplate* model = g_global ? g_global->GetDivisionModel(order[i], 0) : nullptr;
        if (model && model->kind == kind) types.push_back(order[i]);
    }
    return types;
}

std::vector<int> TypesOfKind(int kind) {
    int order[kCountryDivisionTypes];
    // Plain numeric order, for the arms that need no special sorting.
    for (int i = 0; i < kCountryDivisionTypes; ++i) order[i] = i;
    return TypesOfKind(kind, order, kCountryDivisionTypes);
}

}  // namespace

CVQEYRValueTable::CVQEYRValueTable(const char* title, int listHeight, std::vector<int> types)
    : CVQTable(title, listHeight), m_types(std::move(types)) {
    // The label column comes first, then one column per type in the order of m_types; Open adds
    // its cells in the same order. The loop has to read m_types, because the types parameter has
    // already been moved from.
    AddColumn(g_text.Lookup("EYRTYPE"), false, 100);
    for (int type : m_types) AddColumn(GetDivisionTypeShortName(type), false, 50);
}

void CVQEYRValueTable::Open() {
    if (!g_player) return;
    // One row per condition. The table is turned against the player's array, which is indexed by
    // type first and condition second: row 5 under type 3 shows modifiers[3][5].
    for (int condition = 0; condition < kModifierConditions; ++condition) {
        CVQTableEntry* row = NewRow();
        row->Add(new CVQStringColumn(UnitModifierKeyword(condition)));
        for (int type : m_types) row->Add(new CVQPercentColumn(static_cast<float>(g_player->modifiers[type][condition])));
        AddRow(row);
    }
}

CVQEYRLandValueTable::CVQEYRLandValueTable(const char* title, int listHeight)
    : CVQEYRValueTable(title, listHeight, TypesOfKind(kUnitLand)) {}
// Uses the hand-made ship order, while land and air go by type number. A naval type absent from
// kNavalTypeOrder would get no column.
CVQEYRNavyValueTable::CVQEYRNavyValueTable(const char* title, int listHeight)
    : CVQEYRValueTable(title, listHeight,
                       TypesOfKind(kUnitNaval, kNavalTypeOrder, static_cast<int>(std::size(kNavalTypeOrder)))) {}
CVQEYRAirValueTable::CVQEYRAirValueTable(const char* title, int listHeight)
    : CVQEYRValueTable(title, listHeight, TypesOfKind(kUnitAir)) {}

// Column list and unit kind must be passed as a matching pair in these constructors, since
// AddCells picks its cells by the kind alone.
CVQEYRArmyStatsTable::CVQEYRArmyStatsTable(const char* title, int listHeight)
    : CVQEYRStatsTable(title, listHeight, kLandStatsColumns, kUnitLand) {}
CVQEYRNavyStatsTable::CVQEYRNavyStatsTable(const char* title, int listHeight)
    : CVQEYRStatsTable(title, listHeight, kNavalStatsColumns, kUnitNaval) {}
CVQEYRAirStatsTable::CVQEYRAirStatsTable(const char* title, int listHeight)
    : CVQEYRStatsTable(title, listHeight, kAirStatsColumns, kUnitAir) {}
CVQEYRArmyTable::CVQEYRArmyTable(const char* title, int listHeight)
    : CVQEYRForceTable(title, listHeight, kLandColumns, kUnitLand) {}
CVQEYRNavyTable::CVQEYRNavyTable(const char* title, int listHeight)
    : CVQEYRForceTable(title, listHeight, kNavalColumns, kUnitNaval) {}
CVQEYRAirTable::CVQEYRAirTable(const char* title, int listHeight)
    : CVQEYRForceTable(title, listHeight, kAirColumns, kUnitAir) {}

// ---- Divisions

void CVQEYRDivisionTable::Open() {
    if (g_player) {
        // The row keeps the division's ID and not a pointer; OnRowActivated looks the division up
        // again and tests the result before using it.
        auto add = [this](const CDivision& division, const CVQUnit* unit) {
            CVQTableEntry* row = NewRow();
            row->object = division.GetID();
            AddCells(*row, division, unit);
            AddRow(row);
        };
        // Next() hands out the unit and moves on, which is why the loop has no step of its own.
        // Units of another kind are passed over whole, along with their divisions.
        for (auto it = g_player->GetUnitList().Begin(); it.IsValid();)
            if (const CVQUnit* unit = it.Next().Get(); unit && unit->m_kind == m_arm)
                for (const auto& division : unit->m_divisions)
                    if (division) add(*division, unit);
        // Second source: divisions held by the player directly, listed once they have a province
        // to deploy to. The null unit tells AddCells that the division is not in the field.
        for (const auto& division : g_player->GetDivisions())
            if (division && division->GetKind() == m_arm && division->m_deploymentProvince != 0) add(*division, nullptr);
    }
    // Runs after the rows are in place, and also without a player, when the table has none.
    CVQTable::Open();
}

int CVQEYRDivisionTable::OnRowActivated(CVQTableEntry* row) {
    // Two kinds of jump follow: a division in a unit leads to its place on the map and the
    // division window, one awaiting deployment to the deployment window. A result of 0 means that
    // no window was opened.
    auto* division = row ? dynamic_cast<CDivision*>(LookupDynamicObject(row->object)) : nullptr;
    if (!division || !g_player) return 0;
    if (const CVQUnit* unit = division->m_unit) {
        // An army at sea lies in no province: the map goes to the fleet that carries it.
        const CVQUnit* shown = unit->IsArmy() && unit->m_carrier && unit->m_carrier->AsNaval() ? unit->m_carrier : unit;
        const int province = shown->GetLocation();
        // A location of 0 or less, or past the province table, leaves the map where it is, but the
        // division window still opens.
        if (province > 0 && province < g_provinceCount)
            ScrollMapTo(g_provinces[province].centrePosition.x, g_provinces[province].centrePosition.y);
        g_mapDirty = true;
        g_player->SetPendingDivision(division->GetID());
        g_player->ShowWindow(kDivisionWindow);
        return 1;
    }
    // Asked again although Open listed only divisions with a province, since the row may be older
    // than the division's present state.
    if (division->m_deploymentProvince == 0) return 0;
    // A division still being made cannot be placed.
    if (GetCurrentDate().GetTotalHours() < division->m_date.GetTotalHours()) return 0;
    // The deployment window places what is pending and picked: this division alone.
    g_player->SetPendingDevelopment(CVQID());
    g_player->m_pickedDevelopments.RemoveAll();
    g_player->m_pickedDivisions.RemoveAll();
    g_player->SetPendingDivision(division->GetID());
    g_player->ShowWindow(kDeploymentWindow);
    return 1;
}

// Adds name, type and model for any arm, then the figures of the arm, then experience. Cells line
// up with the columns by the order of the calls, so the value lists below must follow the column
// tables exactly.
void CVQEYRStatsTable::AddCells(CVQTableEntry& row, const CDivision& d, const CVQUnit*) {
    row.Add(new CVQStringColumn(d.GetName()));
    row.Add(new CVQStringColumn(GetDivisionTypeShortName(d.m_type)));
    row.Add(new CVQStringColumn(g_player ? g_player->GetDivisionModelName(d.m_type, d.m_model).c_str() : ""));
    auto integer = [&row](float value) { row.Add(new CVQIntegerColumn(value)); };
    // Consumption is scaled by maximum strength taken as a percentage: a maximum of 80 and a rate
    // of 2 give 80 / 100 * 2 = 1.6.
    const float supply = d.m_maxStrength / 100.0f * d.m_supplyConsumption;
    const float fuel = d.m_maxStrength / 100.0f * d.m_fuelConsumption;
    switch (GetArm()) {
        case kUnitLand: {
            // Brigade type 0 means none and leaves the cell empty. Models count from 0 but are
            // shown from 1, so model 2 reads as 3.
            const std::string brigade =
                d.m_brigadeType != 0 ? FormatText("%s - %d", GetBrigadeTypeShortName(d.m_brigadeType), d.m_brigadeModel + 1)
                                     : std::string();
            row.Add(new CVQStringColumn(brigade.c_str()));
            row.Add(new CVQPercentColumn(d.m_softness));
            for (float value : {d.m_hardAttack, d.m_softAttack, d.m_airAttack, d.m_defensiveness, d.m_toughness,
                                d.m_airDefence, d.m_suppression, d.GetMaxSpeed(), supply, fuel})
                integer(value);
            break;
        }
        case kUnitNaval:
            // The last figure, m_distance, is shown times 100, so 0.5 appears as 50.
            for (float value : {d.m_seaAttack, d.m_shoreBombardment, d.m_airAttack, d.m_seaDefence, d.m_airDefence,
                                d.GetMaxSpeed(), supply, fuel, d.m_range, d.m_surfaceDetection, d.m_airDetection,
                                d.m_subDetection, d.m_subAttack, d.m_visibility, d.m_distance * 100.0f})
                integer(value);
            break;
        default: {
            // A range below 1 counts as not set and the maximum is shown; otherwise the maximum
            // caps it. With a maximum of 800, a range of 0.5 shows 800, 600 shows 600 and 900
            // shows 800.
            const float range = d.m_range < 1.0f ? d.m_maxRange : std::min(d.m_range, d.m_maxRange);
            for (float value : {d.m_strategicAttack, d.m_softAttack, d.m_hardAttack, d.m_navalAttack, d.m_airAttack,
                                d.m_surfaceDefence, d.m_airDefence, d.GetMaxSpeed(), supply, fuel, range,
                                d.m_surfaceDetection, d.m_airDetection})
                integer(value);
            break;
        }
    }
    row.Add(new CVQNumericalColumn(d.m_experience));
}

// A null unit marks a division awaiting deployment. Each branch on it adds the same number of
// cells as its counterpart, so that later columns do not shift.
void CVQEYRForceTable::AddCells(CVQTableEntry& row, const CDivision& d, const CVQUnit* unit) {
    row.Add(new CVQStringColumn(d.GetName()));
    row.Add(new CVQStringColumn(GetDivisionTypeName(d.m_type)));
    if (GetArm() == kUnitLand) row.Add(new CVQStringColumn(GetBrigadeTypeName(d.m_brigadeType)));
    if (GetArm() == kUnitNaval) {
        // Only the first brigade is looked at; a ship without brigades gets type 0, which matches
        // neither air group.
        const int brigade = d.GetBrigadeCount() > 0 ? d.GetBrigadeType(0) : 0;
        // The early type counts with or without a unit, the later one only for a division that is
        // in a unit.
        const bool airGroup = brigade == kCarrierAirGroup || (unit && brigade == kCarrierAirGroupLate);
        row.Add(new CVQStringColumn(airGroup ? g_text.Lookup("YES") : nullptr));
    }
    if (unit) {
        std::string name = unit->GetName();
        if (GetArm() == kUnitLand && d.m_locked) name += " [L]";
        row.Add(new CVQStringColumn(name.c_str()));
        const int province = unit->GetLocation();
        row.Add(new CVQStringColumn(province > 0 && province < g_provinceCount ? g_provinces[province].GetName() : ""));
    } else {
        // The label takes the place of the unit name, and the next cell gives the deployment
        // province instead of a present location.
        row.Add(new CVQStringColumn(g_text.Lookup("EYR_REDPLOYING_TO")));
        const int province = d.m_deploymentProvince;
        row.Add(new CVQStringColumn(province > 0 && province < g_provinceCount ? g_provinces[province].GetName() : ""));
    }
    row.Add(new CVQIntegerColumn(d.m_strength));
    row.Add(new CVQIntegerColumn(d.m_organisation));
    row.Add(new CVQUpgradeColumn(d.GetID()));
    // Fills the mission column in every case; a unit without a mission passes a null text.
    if (!unit)
        row.Add(new CVQStringColumn(g_text.Lookup("EYRUNDEPLOYED")));
    else
        row.Add(new CVQStringColumn(unit->m_mission ? unit->m_mission->GetStatusText(*unit).c_str() : nullptr));
}

// ---- Leaders

float LeaderExperienceProgress(const CVQLeader& leader) {
    // Clamped so that the two threshold lookups stay within 0 to kMaxSkill + 1;
    // ExperienceThreshold therefore has to answer for one step past the highest skill.
    const int skill = std::clamp(leader.m_skill, 0, CVQLeader::kMaxSkill);
    // The result is the share of the way from this skill to the next. With thresholds of 100 and
    // 300, an experience of 150 gives 50 / 200 * 100 = 25, and one of 60 is raised to 100 first
    // and gives 0.
    const float low = CVQLeader::ExperienceThreshold(skill);
    const float high = CVQLeader::ExperienceThreshold(skill + 1);
    // Keeps the division below away from a zero or negative gap; thresholds less than 1 apart show
    // as complete.
    if (high - low < 1.0f) return 100.0f;
    // Shown from the skill's threshold; opening a page never writes the leader.
    return (std::max(leader.m_experience, low) - low) / (high - low) * 100.0f;
}

CVQEYRLeadersTable::CVQEYRLeadersTable(const char* title, int listHeight, int kind)
    : CVQEYRTable(title, listHeight, kLeaderColumns), m_kind(kind) {}

void CVQEYRLeadersTable::Open() {
    if (g_player) {
        // First pass: leaders in command, found through their units and listed without asking
        // IsAvailable. The second pass takes the player's remaining leaders from g_leaders and
        // does ask it.
        for (auto it = g_player->GetUnitList().Begin(); it.IsValid();)
            if (const CVQUnit* unit = it.Next().Get(); unit && unit->m_leader && unit->m_leader->m_kind == m_kind)
                AddLeaderRow(*unit->m_leader);
        // Commanders were listed with their units.
        for (const auto& leader : g_leaders)
            if (leader && leader->m_countryId == g_player->GetIndex() && leader->m_kind == m_kind && !leader->m_unit &&
                leader->IsAvailable())
                AddLeaderRow(*leader);
    }
    CVQTable::Open();
}

void CVQEYRLeadersTable::AddLeaderRow(const CVQLeader& leader) {
    CVQTableEntry* row = NewRow();
    // Lets OnRowActivated find the leader again by ID.
    row->object = leader.GetID();
    row->Add(new CVQStringColumn(leader.m_name.c_str()));
    row->Add(new CVQStringColumn(GetRankName(leader.m_kind, leader.m_rank).c_str()));
    row->Add(new CVQIntegerColumn(static_cast<float>(leader.m_skill)));
    row->Add(new CVQIntegerColumn(LeaderExperienceProgress(leader)));
    row->Add(new CVQStringColumn(leader.m_unit ? leader.m_unit->GetName() : nullptr));
    std::string traits;
    // Joins the names of the traits set in bits 0 to 30 with commas; the empty test keeps a comma
    // from standing before the first.
    for (int bit = 0; bit <= 30; ++bit)
        if (leader.HasTrait(bit)) traits += (traits.empty() ? "" : ", ") + GetTraitName(bit);
    // Cuts by length alone, so a very long list can end in the middle of a name.
    if (traits.size() > kTraitTextLength) traits.resize(kTraitTextLength);
    row->Add(new CVQStringColumn(traits.c_str()));
    AddRow(row);
}

int CVQEYRLeadersTable::OnRowActivated(CVQTableEntry* row) {
    const CVQLeader* leader = row ? FindLeader(row->object) : nullptr;
    // Only leaders in command have a jump; a row for a leader without a unit does nothing and
    // returns 0.
    if (!leader || !leader->m_unit || !g_player) return 0;
    g_player->m_leaderWindowLeader = leader->GetID();
    g_player->ShowWindow(kLeaderWindow);
    return 1;
}
