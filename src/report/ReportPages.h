// The report's pages by kind: world and economy tables, force tables, comparisons and pies.
// Each table page adds its columns when made and fills its rows from the game when opened.
#pragma once

#include "engine/widgets/PieChart.h"
#include "report/Table.h"

#include <vector>

class CDivision;
class CVQLeader;
class CVQUnit;

// One column of a page: its title key, whether the title is centred, and its width (0: the
// title's own width + 12).
struct SReportColumn {
    const char* key;
    bool centred;
    int width;
};

// A table page whose columns come from a list.
class CVQEYRTable : public CVQTable {
public:
    template <size_t N>
    CVQEYRTable(const char* title, int listHeight, const SReportColumn (&columns)[N]) : CVQTable(title, listHeight) {
        for (const SReportColumn& column : columns) AddTitledColumn(column);
    }

protected:
    void AddTitledColumn(const SReportColumn& column);
};

// ---- World and economy
class CVQEYRCountryVPTable : public CVQEYRTable {
public:
    CVQEYRCountryVPTable(const char* title, int listHeight);
    void Open() override;
    bool HasTotals() const override { return true; }
};

class CVQEYRVPTable : public CVQEYRTable {
public:
    CVQEYRVPTable(const char* title, int listHeight);
    void Open() override;
    bool HasTotals() const override { return true; }
    int OnRowActivated(CVQTableEntry* row) override;
};

class CVQEYRProvinceTable : public CVQEYRTable {
public:
    CVQEYRProvinceTable(const char* title, int listHeight);
    void Open() override;
    bool HasTotals() const override { return true; }
    int OnRowActivated(CVQTableEntry* row) override;
};

class CVQEYRResourceTable : public CVQEYRTable {
public:
    CVQEYRResourceTable(const char* title, int listHeight);
    void Open() override;
    bool HasTotals() const override { return true; }
};

class CVQEYRConvoyTable : public CVQEYRTable {
public:
    CVQEYRConvoyTable(const char* title, int listHeight);
    void Open() override;
    bool HasTotals() const override { return true; }
    // Shows the trade window with the convoy to show.
    int OnRowActivated(CVQTableEntry* row) override;
};

class CVQEYRSunkTable : public CVQEYRTable {
public:
    CVQEYRSunkTable(const char* title, int listHeight);
    // The records in their own order: no sort, no remembered top row.
    void Open() override;
};

// The player's recorded battles in record order, land or naval; the rows are added after the
// base opening, so they stand unsorted until a title is clicked.
class CVQEYRBattleTable : public CVQEYRTable {
public:
    template <size_t N>
    CVQEYRBattleTable(const char* title, int listHeight, const SReportColumn (&columns)[N], bool naval)
        : CVQEYRTable(title, listHeight, columns), m_naval(naval) {}
    void Open() override;

private:
    bool m_naval;
};

class CVQEYRLandBattles : public CVQEYRBattleTable {
public:
    CVQEYRLandBattles(const char* title, int listHeight);
};

class CVQEYRNavalBattles : public CVQEYRBattleTable {
public:
    CVQEYRNavalBattles(const char* title, int listHeight);
    // The ships of a losses cell, by name and type.
    const char* GetCellRollOverText(CVQTableEntry* row, int column) override;

private:
    std::string m_rollOver;
};

// ---- Forces
// The player's terrain and weather modifiers: one row per condition, one column per type. The
// rows stand in condition order until a title is clicked.
class CVQEYRValueTable : public CVQTable {
public:
    CVQEYRValueTable(const char* title, int listHeight, std::vector<int> types);
    void Open() override;

private:
    std::vector<int> m_types;
};
class CVQEYRLandValueTable : public CVQEYRValueTable {
public:
    CVQEYRLandValueTable(const char* title, int listHeight);
};
class CVQEYRNavyValueTable : public CVQEYRValueTable {
public:
    CVQEYRNavyValueTable(const char* title, int listHeight);
};
class CVQEYRAirValueTable : public CVQEYRValueTable {
public:
    CVQEYRAirValueTable(const char* title, int listHeight);
};

// A table of the player's divisions of one arm (1 air, 2 land, 4 naval): those of its units,
// then the undeployed ones that have a place to go. A double click goes to the division.
class CVQEYRDivisionTable : public CVQEYRTable {
public:
    template <size_t N>
    CVQEYRDivisionTable(const char* title, int listHeight, const SReportColumn (&columns)[N], int arm)
        : CVQEYRTable(title, listHeight, columns), m_arm(arm) {}
    void Open() override;
    int OnRowActivated(CVQTableEntry* row) override;

protected:
    // The row's cells after the division's identity; unit is null for an undeployed division.
    virtual void AddCells(CVQTableEntry& row, const CDivision& division, const CVQUnit* unit) = 0;
    int GetArm() const { return m_arm; }

private:
    int m_arm;
};

class CVQEYRStatsTable : public CVQEYRDivisionTable {
public:
    using CVQEYRDivisionTable::CVQEYRDivisionTable;

protected:
    void AddCells(CVQTableEntry& row, const CDivision& division, const CVQUnit* unit) override;
};
class CVQEYRArmyStatsTable : public CVQEYRStatsTable {
public:
    CVQEYRArmyStatsTable(const char* title, int listHeight);
};
class CVQEYRNavyStatsTable : public CVQEYRStatsTable {
public:
    CVQEYRNavyStatsTable(const char* title, int listHeight);
};
class CVQEYRAirStatsTable : public CVQEYRStatsTable {
public:
    CVQEYRAirStatsTable(const char* title, int listHeight);
};

// The player's leaders of one kind (0 land, 1 naval, 2 air).
class CVQEYRLeadersTable : public CVQEYRTable {
public:
    CVQEYRLeadersTable(const char* title, int listHeight, int kind);
    void Open() override;
    int OnRowActivated(CVQTableEntry* row) override;
    void AddLeaderRow(const CVQLeader& leader);

private:
    int m_kind;
};
class CVQEYRArmyLeadersTable : public CVQEYRLeadersTable {
public:
    CVQEYRArmyLeadersTable(const char* title, int listHeight) : CVQEYRLeadersTable(title, listHeight, 0) {}
};
class CVQEYRNavyLeadersTable : public CVQEYRLeadersTable {
public:
    CVQEYRNavyLeadersTable(const char* title, int listHeight) : CVQEYRLeadersTable(title, listHeight, 1) {}
};
class CVQEYRAirLeadersTable : public CVQEYRLeadersTable {
public:
    CVQEYRAirLeadersTable(const char* title, int listHeight) : CVQEYRLeadersTable(title, listHeight, 2) {}
};
// Experience toward the next skill in percent, for a skill held to 0..10; the leader is left as
// it is.
float LeaderExperienceProgress(const CVQLeader& leader);

class CVQEYRForceTable : public CVQEYRDivisionTable {
public:
    using CVQEYRDivisionTable::CVQEYRDivisionTable;

protected:
    void AddCells(CVQTableEntry& row, const CDivision& division, const CVQUnit* unit) override;
};
class CVQEYRArmyTable : public CVQEYRForceTable {
public:
    CVQEYRArmyTable(const char* title, int listHeight);
};
class CVQEYRNavyTable : public CVQEYRForceTable {
public:
    CVQEYRNavyTable(const char* title, int listHeight);
};
class CVQEYRAirTable : public CVQEYRForceTable {
public:
    CVQEYRAirTable(const char* title, int listHeight);
};

// ---- Comparisons
class CVQEYRPiePage : public CVQPieChart {
public:
    explicit CVQEYRPiePage(const char* title) : CVQPieChart(title) {}
    void Open() override;

protected:
    virtual void AddCharts() = 0;
};

// Army, navy and air force of the player compared.
class CVQEYRArmsComparison : public CVQEYRPiePage {
public:
    using CVQEYRPiePage::CVQEYRPiePage;

protected:
    void AddCharts() override;
};

// The player's divisions of one arm by type.
class CVQEYRTypeCost : public CVQEYRPiePage {
public:
    CVQEYRTypeCost(const char* title, int arm) : CVQEYRPiePage(title), m_arm(arm) {}

protected:
    void AddCharts() override;

private:
    int m_arm;
};
class CVQEYRArmyCost : public CVQEYRTypeCost {
public:
    explicit CVQEYRArmyCost(const char* title);
};
class CVQEYRNavalCost : public CVQEYRTypeCost {
public:
    explicit CVQEYRNavalCost(const char* title);
};
class CVQEYRAirCost : public CVQEYRTypeCost {
public:
    explicit CVQEYRAirCost(const char* title);
};

// Divisions of each visible country by type.
class CVQEYRCompareTable : public CVQTable {
public:
    CVQEYRCompareTable(const char* title, int listHeight, int arm);
    void Open() override;

private:
    int m_arm;
};
class CVQEYRCompareArmyTable : public CVQEYRCompareTable {
public:
    CVQEYRCompareArmyTable(const char* title, int listHeight);
};
class CVQEYRCompareNavyTable : public CVQEYRCompareTable {
public:
    CVQEYRCompareNavyTable(const char* title, int listHeight);
};
class CVQEYRCompareAirTable : public CVQEYRCompareTable {
public:
    CVQEYRCompareAirTable(const char* title, int listHeight);
};

// Losses per country of one loss table.
class CVQEYRLossTable : public CVQEYRTable {
public:
    CVQEYRLossTable(const char* title, int listHeight, int table);
    void Open() override;
    bool HasTotals() const override { return true; }

private:
    int m_table;
};
class CVQEYRCompareLosses : public CVQEYRLossTable {
public:
    CVQEYRCompareLosses(const char* title, int listHeight);
};
class CVQEYRCompareInflictedLosses : public CVQEYRLossTable {
public:
    CVQEYRCompareInflictedLosses(const char* title, int listHeight);
};

class CVQEYRCompareLossesChart : public CVQEYRPiePage {
public:
    using CVQEYRPiePage::CVQEYRPiePage;

protected:
    void AddCharts() override;
};
