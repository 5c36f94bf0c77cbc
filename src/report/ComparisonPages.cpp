// The report's comparisons: pies of the player's arms and their costs, division counts of the
// visible countries, losses per country and losses by alliance. They read the world and the
// rules' loss tables and change nothing.
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "engine/draw/Video.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "report/ReportPages.h"
#include "rules/Global.h"
#include "shell/Player.h"

#include <cmath>
#include <functional>
#include <iterator>
#include <map>

namespace {

// First index into g_global->losses; the country id and the counter follow it.
constexpr int kLossCombat = 1;
constexpr int kLossInflicted = 0;
constexpr int kLossCounters = 32;

uint32_t Rgb(int red, int green, int blue) { return CVideo::MapColour(red, green, blue); }

// Every division of the player's units and every undeployed one that has a place to go.
void ForEachPlayerDivision(const std::function<void(const CDivision&)>& visit) {
    if (!g_player) return;
    // Next both yields the unit and moves the iterator on, so it must be called exactly once per
    // round.
    for (auto it = g_player->GetUnitList().Begin(); it.IsValid();)
        if (const CVQUnit* unit = it.Next().Get())
            for (const auto& division : unit->m_divisions)
                if (division) visit(*division);
    for (const auto& division : g_player->GetDivisions())
        if (division && division->m_deploymentProvince != 0) visit(*division);
}

// Falls back to model 0 of the same type when the division's own model is not found, and to 0 when
// that is missing too.
float ModelManpower(const CDivision& division) {
    if (!g_global) return 0.0f;
    const CDivisionTemplate* model = g_global->GetDivisionModel(division.m_type, division.m_model);
    if (!model) model = g_global->GetDivisionModel(division.m_type, 0);
    return model ? model->manpower : 0.0f;
}

// Running totals for one pie slice; each division adds one to the count and its own daily needs
// and model manpower to the rest.
struct SForceSums {
    int count = 0;
    float supply = 0.0f;
    float fuel = 0.0f;
    float manpower = 0.0f;
    void Add(const CDivision& division) {
        ++count;
        supply += division.GetDailySupplyNeed();
        fuel += division.GetDailyFuelNeed();
        manpower += ModelManpower(division);
    }
};

// The four pies of counts and costs, one slice per entry.
struct SPieSlice {
    const char* key;
    uint32_t colour;
    // Starts at zero when the slice list is built and is filled while the divisions are visited.
    SForceSums sums;
};

// Adds the four charts first and then one entry per slice to each, so every chart lists the slices
// in the same order and colours. The labels carry the figures as well as the names.
void AddForcePies(CVQPieChart& page, const std::vector<SPieSlice>& slices) {
    const int count = page.AddChart(g_text.Lookup("EYRNUMDIV"));
    const int supply = page.AddChart(g_text.Lookup("EYRSUPPLYCOST"));
    const int fuel = page.AddChart(g_text.Lookup("EYROILCOST"));
    const int manpower = page.AddChart(g_text.Lookup("EYRREINFCOST"));
    for (const SPieSlice& slice : slices) {
        const char* text = g_text.Lookup(slice.key);
        page.GetChart(count).AddEntry(FormatText("%s %i", text, slice.sums.count).c_str(), slice.colour,
                                      static_cast<float>(slice.sums.count));
        // Pairs each chart index with its sum. The label is rounded to a whole number while the
        // slice keeps the exact value, so 12.6 reads 13 but is drawn as 12.6.
        const std::pair<int, float> costs[] = {
            {supply, slice.sums.supply}, {fuel, slice.sums.fuel}, {manpower, slice.sums.manpower}};
        for (const auto& [chart, value] : costs)
            page.GetChart(chart).AddEntry(FormatText("%s %.0f", text, static_cast<double>(value)).c_str(),
                                          slice.colour, value);
    }
}

// Links a division type number to the text key of its name; used for pie slices as well as table
// columns.
struct STypeKey {
    int type;
    const char* key;
};
// A row's place in this and the next two tables also picks its colour from kTypeColours, so none
// may grow past that table's 12 rows. Reordering rows changes the colours.
constexpr STypeKey kArmyTypes[] = {{0, "EYR_INF"}, {1, "EYR_CAV"}, {2, "EYR_MOT"},  {3, "EYR_MEC"},
                                   {4, "EYR_LARM"}, {5, "EYR_ARM"}, {6, "EYR_PAR"}, {7, "EYR_MAR"},
                                   {8, "EYR_BER"},  {9, "EYR_GAR"}, {10, "EYR_HQ"}, {11, "EYR_MIL"}};
constexpr STypeKey kNavalTypes[] = {{21, "EYR_BAT"}, {22, "EYR_LCRU"}, {23, "EYR_HCRU"}, {24, "EYR_BCRU"},
                                    {25, "EYR_DES"}, {26, "EYR_CAR"},  {27, "EYR_ECAR"}, {28, "EYR_SUB"},
                                    {29, "EYR_NSUB"}, {30, "EYR_TRA"}};
constexpr STypeKey kAirTypes[] = {{12, "EYR_MUL"}, {13, "EYR_INT"}, {14, "EYR_STR"}, {15, "EYR_TAC"}, {16, "EYR_NAV"},
                                  {17, "EYR_CAS"}, {18, "EYR_TRA"}, {19, "EYR_FBO"}, {20, "EYR_ROC"}};
constexpr int kTypeColours[12][3] = {{100, 100, 200}, {100, 200, 100}, {200, 100, 100}, {100, 200, 200},
                                     {200, 100, 200}, {200, 200, 100}, {150, 100, 50},  {100, 50, 150},
                                     {50, 150, 100},  {150, 150, 100}, {150, 100, 150}, {100, 150, 150}};

// The columns of the per-country count tables.
constexpr STypeKey kArmyCompare[] = {{0, "EYR_INF"}, {1, "EYR_CAV"}, {2, "EYR_MOT"},  {3, "EYR_MEC"},
                                     {4, "EYR_LARM"}, {5, "EYR_ARM"}, {6, "EYR_PAR"}, {7, "EYR_MAR"},
                                     {8, "EYR_BER"},  {9, "EYR_GAR"}, {10, "EYR_HQ"}, {11, "EYR_MIL"}};
// The same types as kNavalTypes in a different order, because here the order is that of the
// table's columns, starting with types 26 and 27.
constexpr STypeKey kNavyCompare[] = {{26, "EYR_CAR"}, {27, "EYR_ECAR"}, {21, "EYR_BAT"}, {24, "EYR_BCRU"},
                                     {23, "EYR_HCRU"}, {22, "EYR_LCRU"}, {25, "EYR_DES"}, {28, "EYR_SUB"},
                                     {29, "EYR_NSUB"}, {30, "EYR_TRA"}};
constexpr STypeKey kAirCompare[] = {{12, "EYR_MUL"}, {13, "EYR_INT"}, {17, "EYR_CAS"}, {14, "EYR_STR"}, {15, "EYR_TAC"},
                                    {16, "EYR_NAV"}, {18, "EYR_TPL"}, {19, "EYR_FBO"}, {20, "EYR_ROC"}};

// Points at one of the constant tables above, together with its length, so that loops over the
// columns need not know which arm they show.
struct SArmTable {
    const STypeKey* types;
    int count;
};
// Used by both the constructor and Open of the compare table, which keeps headings and cells in
// the same order. Any arm other than naval or air gets the army columns.
SArmTable CompareTypes(int arm) {
    switch (arm) {
        case kUnitNaval: return {kNavyCompare, static_cast<int>(std::size(kNavyCompare))};
        case kUnitAir: return {kAirCompare, static_cast<int>(std::size(kAirCompare))};
        default: return {kArmyCompare, static_cast<int>(std::size(kArmyCompare))};
    }
}

// One country column, one for manpower and twelve for the entries of kLossCounterColumns, which
// must stay in step with these headings. Counter 12 comes before 9, 10 and 11 there, so it falls
// under EYRCOMLOSS_DISP1.
constexpr SReportColumn kLossColumns[] = {
    {"EYRCOUNTRY", false, 120},         {"EYRCOMLOSS_MP", true, 90},       {"EYRCOMLOSS_FIGHTER_", true, 0},
    {"EYRCOMLOSS_BOMBER_", true, 0},    {"EYRCOMLOSS_TRUCKS", true, 0},    {"EYRCOMLOSS_TANKS", true, 0},
    {"EYRCOMLOSS_ARTILLERY", true, 0},  {"EYRCOMLOSS_CAPITALS", true, 0},  {"EYRCOMLOSS_SCREENS", true, 0},
    {"EYRCOMLOSS_SUBS", true, 0},       {"EYRCOMLOSS_DISP1", true, 0},     {"EYRCOMLOSS_CONVOYS", true, 0},
    {"EYRCOMLOSS_ESCORTS", true, 0},    {"EYRCOMLOSS_ROCKETS", true, 0}};
// The counters after manpower in column order.
constexpr int kLossCounterColumns[] = {1, 2, 3, 4, 5, 6, 7, 8, 12, 9, 10, 11};

// True when one non-zero counter turns up in either loss table. It lets a country that no longer
// exists still appear in the loss reports.
bool HasLosses(int id) {
    if (!g_global) return false;
    for (int table : {kLossInflicted, kLossCombat})
        for (float value : g_global->losses[table][id])
            if (value != 0.0f) return true;
    return false;
}

bool IsVisibleToPlayer(const CVQCountry& country) {
    if (!g_player) return false;
    // The player's own country, its allies, the countries whose overlord it is, and every country
    // while g_cheatNoFog is set.
    return &country == static_cast<const CVQCountry*>(g_player) || g_player->GetRelation(country.GetIndex()).allied ||
           country.overlord == g_player->GetIndex() || g_cheatNoFog;
}

}  // namespace

// Clearing first keeps the charts of an earlier opening from piling up. AddCharts is the step in
// which the pages differ, and it must come before rendering.
void CVQEYRPiePage::Open() {
    Clear();
    AddCharts();
    RenderCharts();
}

void CVQEYRArmsComparison::AddCharts() {
    // The order is fixed by the index chosen below: 0 for land, 1 for naval, 2 for air.
    std::vector<SPieSlice> slices = {{"EYR_ARMY", Rgb(200, 100, 100), {}},
                                     {"EYR_NAVY", Rgb(100, 100, 200), {}},
                                     {"EYR_AIRFORCE", Rgb(100, 200, 200), {}}};
    ForEachPlayerDivision([&](const CDivision& division) {
        const int kind = division.GetKind();
        // Any kind that is neither air nor naval is added to the army slice.
        slices[kind == kUnitAir ? 2 : kind == kUnitNaval ? 1 : 0].sums.Add(division);
    });
    // All three slices are passed on, even one whose arm has no divisions.
    AddForcePies(*this, slices);
}

CVQEYRArmyCost::CVQEYRArmyCost(const char* title) : CVQEYRTypeCost(title, kUnitLand) {}
CVQEYRNavalCost::CVQEYRNavalCost(const char* title) : CVQEYRTypeCost(title, kUnitNaval) {}
CVQEYRAirCost::CVQEYRAirCost(const char* title) : CVQEYRTypeCost(title, kUnitAir) {}

void CVQEYRTypeCost::AddCharts() {
    // The table and its length are picked by the same two tests; change them together, or the
    // loops below run past the shorter tables.
    const STypeKey* types = m_arm == kUnitNaval ? kNavalTypes : m_arm == kUnitAir ? kAirTypes : kArmyTypes;
    const size_t count = m_arm == kUnitNaval ? std::size(kNavalTypes) : m_arm == kUnitAir ? std::size(kAirTypes)
                                                                                          : std::size(kArmyTypes);
    // Slice i belongs to types[i], so the index found in the type table is also the slice to add
    // to.
    std::vector<SPieSlice> all;
    for (size_t i = 0; i < count; ++i)
        all.push_back({types[i].key, Rgb(kTypeColours[i][0], kTypeColours[i][1], kTypeColours[i][2]), {}});
    ForEachPlayerDivision([&](const CDivision& division) {
        // Divisions of other arms are left out here; one of this arm whose type has no row in the
        // table adds to no slice.
        if (division.GetKind() != m_arm) return;
        for (size_t i = 0; i < count; ++i)
            if (types[i].type == division.m_type) all[i].sums.Add(division);
    });
    // Types without divisions are dropped only after the colours are given out, so a type keeps
    // its colour whatever else the player owns. With only types 1 and 5 present, they still use
    // colour rows 1 and 5.
    std::vector<SPieSlice> present;
    for (const SPieSlice& slice : all)
        if (slice.sums.count > 0) present.push_back(slice);
    AddForcePies(*this, present);
}

// ---- Division counts per country

CVQEYRCompareTable::CVQEYRCompareTable(const char* title, int listHeight, int arm)
    : CVQTable(title, listHeight), m_arm(arm) {
    // The columns are the country, one per type and the total; Open must add the cells of a row in
    // this same order.
    AddColumn(g_text.Lookup("EYRCOUNTRY"), false, 120);
    const SArmTable arms = CompareTypes(arm);
    for (int i = 0; i < arms.count; ++i) AddColumn(g_text.Lookup(arms.types[i].key), true, 0);
    AddColumn(g_text.Lookup("EYRTOTAL"), true, 0);
}

CVQEYRCompareArmyTable::CVQEYRCompareArmyTable(const char* title, int listHeight)
    : CVQEYRCompareTable(title, listHeight, kUnitLand) {}
CVQEYRCompareNavyTable::CVQEYRCompareNavyTable(const char* title, int listHeight)
    : CVQEYRCompareTable(title, listHeight, kUnitNaval) {}
CVQEYRCompareAirTable::CVQEYRCompareAirTable(const char* title, int listHeight)
    : CVQEYRCompareTable(title, listHeight, kUnitAir) {}

// Builds one row for each country the player may see. Its divisions come from two places, the
// units on the map lists and the country's own undeployed list, and both go through the same count
// step.
void CVQEYRCompareTable::Open() {
    const SArmTable arms = CompareTypes(m_arm);
    for (int id = 0; id < kCountryCount; ++id) {
        CVQCountry* country = GetCountry(id);
        if (!country || !IsVisibleToPlayer(*country)) continue;
        // Indexed by division type across all arms; the row later picks out only the types of this
        // table's arm.
        int counts[kCountryDivisionTypes] = {};
        int total = 0;
        auto count = [&](const CDivision& division) {
            // The range test keeps an unexpected type from writing outside counts.
            if (division.m_type >= 0 && division.m_type < kCountryDivisionTypes) ++counts[division.m_type];
            // The total goes by kind, not by column, so a division of this arm without a column of
            // its own is still included. The total can therefore exceed the sum of the cells
            // shown.
            if (division.GetKind() == m_arm) ++total;
        };
        // Units are counted by their owner id, wherever they are listed.
        for (int holder = 0; holder < kCountryCount; ++holder) {
            const CVQCountry* listing = GetCountry(holder);
            if (!listing) continue;
            for (auto it = listing->GetUnitList().Begin(); it.IsValid();)
                if (const CVQUnit* unit = it.Next().Get(); unit && unit->m_owner == id)
                    for (const auto& division : unit->m_divisions)
                        if (division) count(*division);
        }
        for (const auto& division : country->GetDivisions())
            if (division && division->m_type != 31 && !division->m_dormant) count(*division);
        CVQTableEntry* row = NewRow();
        row->Add(new CVQCountryColumn(id));
        // The type serves directly as an index here, so the types in the compare tables must stay
        // below kCountryDivisionTypes.
        for (int i = 0; i < arms.count; ++i) row->Add(new CVQIntegerColumn(static_cast<float>(counts[arms.types[i].type])));
        row->Add(new CVQIntegerColumn(static_cast<float>(total)));
        AddRow(row);
    }
    // The base class opens the table only after all rows are in.
    CVQTable::Open();
}

// ---- Losses per country

CVQEYRLossTable::CVQEYRLossTable(const char* title, int listHeight, int table)
    : CVQEYRTable(title, listHeight, kLossColumns), m_table(table) {}
// The two loss pages differ only in which loss table they read; columns and rows are built the
// same way.
CVQEYRCompareLosses::CVQEYRCompareLosses(const char* title, int listHeight)
    : CVQEYRLossTable(title, listHeight, kLossCombat) {}
CVQEYRCompareInflictedLosses::CVQEYRCompareInflictedLosses(const char* title, int listHeight)
    : CVQEYRLossTable(title, listHeight, kLossInflicted) {}

void CVQEYRLossTable::Open() {
    // Without g_global the loop does not run and the table opens with no rows.
    for (int id = 0; id < kCountryCount && g_global; ++id) {
        // An empty country slot still gets a row when it has losses on record, and an existing
        // country gets one even with none. There is no test of what the player can see.
        if (!GetCountry(id) && !HasLosses(id)) continue;
        const float* counters = g_global->losses[m_table][id];
        CVQTableEntry* row = NewRow();
        row->Add(new CVQCountryColumn(id));
        // Manpower is counted in thousands.
        row->Add(new CVQIntegerColumn2(counters[0] * 1000.0f));
        // Follows the column order, not the counter order, so the cells match kLossColumns.
        for (int counter : kLossCounterColumns) row->Add(new CVQIntegerColumn2(counters[counter]));
        AddRow(row);
    }
    CVQTable::Open();
}

// ---- Losses by alliance

void CVQEYRCompareLossesChart::AddCharts() {
    // One slice of the alliance pies, with sums over its member countries. Counter 0 is manpower
    // in thousands; counter 13 of the inflicted table feeds the fourth pie alone. Add reads
    // g_global unchecked and relies on the loop below running only when it is set.
    struct SGroup {
        std::string name;
        uint32_t colour = 0;
        int members = 0;
        float combat = 0.0f, inflicted = 0.0f, destroyed = 0.0f;
        void Add(int id) {
            ++members;
            combat += g_global->losses[kLossCombat][id][0];
            inflicted += g_global->losses[kLossInflicted][id][0];
            destroyed += g_global->losses[kLossInflicted][id][13];
        }
    };
    static constexpr int kAllianceColours[6][3] = {{50, 100, 100},  {200, 100, 100}, {100, 200, 100},
                                                   {100, 100, 200}, {200, 200, 100}, {200, 100, 200}};
    std::vector<SGroup> groups;
    // Holds positions in groups rather than pointers, because push_back may move the groups in
    // memory.
    std::map<const CVQAlliance*, size_t> byAlliance;
    // Neutral and annexed countries are gathered apart and appended last, so they take up none of
    // the alliance colours.
    SGroup neutral{g_text.Lookup("EYR_NEUTRAL"), Rgb(200, 200, 200)};
    SGroup annexed{g_text.Lookup("EYR_ANNEXED"), Rgb(50, 100, 50)};
    for (int id = 0; id < kCountryCount && g_global; ++id) {
        const CVQCountry* country = GetCountry(id);
        if (!country) {
            // A slot without a country counts as annexed only if it has losses; otherwise it is
            // left out, also from the member count.
            if (HasLosses(id)) annexed.Add(id);
            continue;
        }
        const CVQAlliance* alliance = country->alliance;
        if (!alliance) {
            neutral.Add(id);
            continue;
        }
        // The current size is the index the new group will get from push_back below. When the
        // alliance is already known, emplace leaves its entry alone and added is false.
        auto [it, added] = byAlliance.emplace(alliance, groups.size());
        if (added) {
            SGroup group;
            const size_t order = groups.size();
            // Colours go by the order in which alliances are first met by country id; from the
            // seventh on the colour is 0.
            group.colour = order < 6 ? Rgb(kAllianceColours[order][0], kAllianceColours[order][1],
                                           kAllianceColours[order][2])
                                     : 0;
            // The three known alliances replace the palette colour but still use up their place:
            // if the axis is met first, the next ordinary alliance takes palette row 1, not row 0.
            if (alliance == g_global->axis) {
                group.colour = Rgb(100, 100, 100);
                group.name = g_text.Lookup("EYR_AXIS");
            } else if (alliance == g_global->allies) {
                group.colour = Rgb(0, 0, 200);
                group.name = g_text.Lookup("EYR_ALLIES");
            } else if (alliance == g_global->comintern) {
                group.colour = Rgb(200, 0, 0);
                group.name = g_text.Lookup("EYR_COM");
            } else {
                // An alliance with an empty name is shown under the name of its leading country.
                group.name = *alliance->GetName() ? alliance->GetName() : CountryNameFromId(alliance->GetLeader());
            }
            groups.push_back(group);
        }
        groups[it->second].Add(id);
    }
    groups.push_back(neutral);
    groups.push_back(annexed);

    // The elements of a braced list are evaluated from left to right, so the charts are added in
    // this order.
    const int pies[4] = {AddChart(g_text.Lookup("EYRCOMLOSSCHART1")), AddChart(g_text.Lookup("EYRCOMLOSSCHART2")),
                         AddChart(g_text.Lookup("EYRCOMLOSSCHART3")), AddChart(g_text.Lookup("EYRCOMLOSSCHART4"))};
    for (const SGroup& group : groups) {
        const char* name = group.name.c_str();
        // The label shows whole men, cut off and not rounded: 12.3456 thousand reads 12345. The
        // slice itself stays in thousands, which does not change its share of the pie.
        GetChart(pies[0]).AddEntry(
            FormatText("%s(%i) %.0f", name, group.members, std::trunc(static_cast<double>(group.combat) * 1000.0)).c_str(),
            group.colour, group.combat);
        GetChart(pies[1]).AddEntry(
            FormatText("%s(%i) %.0f", name, group.members, std::trunc(static_cast<double>(group.inflicted) * 1000.0)).c_str(),
            group.colour, group.inflicted);
        // Adding 100 to both sides avoids a division by zero and softens the ratio for small
        // losses. No losses at all give 100 percent; 300 inflicted against 100 suffered gives 400
        // / 200, or 200 percent.
        const float ratio = (group.inflicted + 100.0f) / (group.combat + 100.0f) * 100.0f;
        GetChart(pies[2]).AddEntry(
            FormatText("%s(%i) %.1f %% ", name, group.members, static_cast<double>(ratio)).c_str(), group.colour, ratio);
        // Groups with nothing to show are left out of this pie only; the other three list every
        // group, even at zero.
        if (group.destroyed > 0.0f)
            GetChart(pies[3]).AddEntry(
                FormatText("%s(%i) %.0f", name, group.members, std::trunc(static_cast<double>(group.destroyed))).c_str(), group.colour,
                group.destroyed);
    }
}
