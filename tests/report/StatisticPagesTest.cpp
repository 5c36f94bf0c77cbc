/*
 * Checks the figures in the report's statistic tables: victory points, sunk ships, provinces and
 * the resource balance. Each test writes plain fields of provinces, the player or the rules
 * object, then opens a page made on the spot, which builds its rows from them, and reads cells by
 * column number. A change made after opening shows only when the page is closed and opened again.
 * The fixture adds six provinces to the shared report world and must undo its links to the
 * countries before that world is torn down.
 */
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "report/ReportPages.h"
#include "rules/Global.h"
#include "shell/Player.h"
#include "world/Building.h"

#include "ProvinceFixture.h"
#include "ReportWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Six provinces beside the report's world.
class StatisticPagesTest : public CReportWorld {
protected:
    // Six provinces give the ids 0 to 5, which is the range the destructor walks.
    StatisticPagesTest() : m_map(6) {}
    // Runs before the destructor of CReportWorld, so the rules object and both countries still
    // exist while the links to them are cut.
    ~StatisticPagesTest() override {
        // The tests released these ships from their smart pointers into the list, so they are
        // deleted here. Next() moves on before the delete, and the list is emptied afterwards so
        // that it keeps no pointer to a freed ship.
        for (auto it = m_global->sunkShips.Begin(); it.IsValid();) delete it.Next().Get();
        m_global->sunkShips.RemoveAll();
        // The provinces are global and would otherwise go on pointing at countries that are about
        // to be destroyed.
        for (int id = 0; id < 6; ++id) {
            g_provinces[id].SetOwner(nullptr);
            g_provinces[id].SetController(nullptr);
        }
    }

    // Reads a whole row as numbers, so that one comparison covers its cells. The first cell of a
    // country row reads 0.
    static std::vector<float> Values(const CVQTableEntry& row) {
        std::vector<float> values;
        for (size_t i = 0; i < row.size(); ++i) values.push_back(row[i]->GetValue());
        return values;
    }

    CProvinceFixture m_map;
};

TEST_F(StatisticPagesTest, VictoryPointsByCountryAddHeldProvincesToTheCountrysOwnValue) {
    g_provinces[1].points = 5;
    g_provinces[4].points = 7;
    m_player->GetControlledProvinces() = {1, 4};
    // The fraction is cut, not rounded: 2.7 counts as 2. With 5 + 7 = 12 from the held provinces
    // the total is 14.
    m_player->victoryPoints = 2.7f;
    CVQEYRCountryVPTable page("vp", 520);
    page.Open();
    ASSERT_EQ(page.GetRows().size(), 2u);
    // Largest total first: the player, then country 5 with nothing.
    EXPECT_EQ(Values(*page.GetRows()[0]), (std::vector<float>{0, 12, 2, 14}));
    // A country without points still has its row, with zeros.
    EXPECT_EQ(Values(*page.GetRows()[1]), (std::vector<float>{0, 0, 0, 0}));
    ASSERT_NE(page.GetTotals(), nullptr);
    EXPECT_FLOAT_EQ(page.GetTotals()->Cell(3)->GetValue(), 14.0f);
}

TEST_F(StatisticPagesTest, VictoryPointProvincesNeedPointsAndAnOwnerAndTheirSidesAddUp) {
    g_provinces[1].points = 5;
    g_provinces[1].SetOwner(m_player.get());
    // Provinces 2 and 3 each lack one of the two conditions, so leaving out either check would add
    // a row and fail the list at the end.
    g_provinces[2].points = 3;  // no owner
    g_provinces[3].SetOwner(&m_other);  // no points
    g_provinces[4].points = 7;
    g_provinces[4].SetOwner(&m_other);
    CVQEYRVPTable page("p", 520);
    page.Open();
    std::vector<int> provinces;
    for (const CVQTableEntry* row : page.GetRows()) {
        provinces.push_back(row->province);
        float sides = 0.0f;
        // Columns 3 to 6 divide the province's points among the sides, so their sum must equal the
        // points in column 1.
        for (size_t column = 3; column < 7; ++column) sides += row->Cell(column)->GetValue();
        EXPECT_EQ(sides, row->Cell(1)->GetValue()) << row->province;
        EXPECT_EQ(row->Cell(6)->GetValue(), row->Cell(1)->GetValue());  // both neutral
    }
    // The order of the rows is not under test, so the ids are sorted before they are compared.
    std::sort(provinces.begin(), provinces.end());
    EXPECT_EQ(provinces, (std::vector<int>{1, 4}));
}

TEST_F(StatisticPagesTest, SunkShipsKeepRecordOrderAndNameTheirSinker) {
    // Puts a ship on the list of sunk ships. The list gets the bare pointer, and the fixture's
    // destructor deletes it.
    auto sunk = [this](const char* name, const CVQID& sinker) {
        CDivision* ship = MakeDivision(21, name).release();
        ship->m_country = kOtherCountry;
        ship->m_sunkBy = sinker;
        m_global->sunkShips.AddTail(ship);
    };
    // A country id in place of a unit's id means bombers of that country: the sinker's cell takes
    // the bomber text, the next stays blank and the last names the country.
    sunk("Bismarck", CVQID(kIdTypeCountry, kPlayerCountry));
    // This id belongs to no living unit and is no country either, so the three sinker cells stay
    // blank.
    sunk("Hood", CVQID(kIdTypeFirstDynamic, 61000));  // gone, not a country
    CVQEYRSunkTable page("s", 540);
    page.SetReversed(false);  // a sort would turn the rows round
    page.Open();
    ASSERT_EQ(page.GetRows().size(), 2u);
    const CVQTableEntry& bombed = *page.GetRows()[0];
    EXPECT_EQ(bombed.Cell(1)->GetText(), "%000Bismarck");
    EXPECT_EQ(bombed.Cell(3)->GetText(), std::string("%000") + g_text.Lookup("EYRBOMBERSFROM"));
    EXPECT_EQ(bombed.Cell(4)->GetText(), "%000");
    EXPECT_NE(dynamic_cast<const CVQCountryColumn*>(bombed.Cell(5)), nullptr);
    const CVQTableEntry& lost = *page.GetRows()[1];
    for (size_t column = 3; column < 6; ++column) EXPECT_EQ(lost.Cell(column)->GetText(), "%000");
}

TEST_F(StatisticPagesTest, AProvinceWithoutAControllerShowsNoIndustryAndNoAntiAir) {
    CProvince& province = g_provinces[1];
    province.SetOwner(m_player.get());
    // Base industry shows the 4 levels whoever holds the province. The industry and anti-air
    // columns need a controller and read 0 without one.
    province.AddBuilding(kBuildingTypeIndustry, 4.0f);
    province.AddBuilding(kBuildingTypeAntiAir, 2.0f);
    province.effectivity = 1.0f;
    m_player->ownedprovinces = {1};
    CVQEYRProvinceTable page("p", 520);
    page.Open();
    ASSERT_EQ(page.GetRows().size(), 1u);
    const CVQTableEntry& row = *page.GetRows()[0];
    EXPECT_EQ(row.Cell(1)->GetValue(), 4.0f);  // base IC
    EXPECT_EQ(row.Cell(3)->GetValue(), 0.0f);  // IC
    EXPECT_EQ(row.Cell(11)->GetValue(), 0.0f);  // anti-air
    province.SetController(m_player.get());
    // Rows are made on opening, so the new controller shows only after closing and opening.
    // Closing drops the old rows, so the reference above must not be used again and the row is
    // fetched anew.
    page.Close();
    page.Open();
    EXPECT_EQ(page.GetRows()[0]->Cell(11)->GetValue(), 2.0f);
}

// The player's provinces show their resources through the owner's factors, also while another
// country holds them.
TEST_F(StatisticPagesTest, AnOccupiedProvincesResourcesCountThroughItsOwner) {
    CProvince& province = g_provinces[2];
    province.SetOwner(m_player.get());
    province.metal = 10.0f;
    province.oil = 4.0f;
    province.effectivity = 0.5f;
    m_player->ownedprovinces = {2};
    m_player->industrial_modifier = 2.0f;
    m_player->peacetime_ic_mod = 1.0f;
    // Differs from the player's 2.0 on purpose. Through the occupier's factor the metal would be
    // 10 x 0.5 x 0.5 = 2.5 and the occupied case would fail.
    m_other.industrial_modifier = 0.5f;
    m_other.peacetime_ic_mod = 1.0f;
    const struct {
        const char* holder;
        CVQCountry* controller;
    } cases[] = {{"held by its owner", m_player.get()}, {"occupied", &m_other}, {"held by nobody", nullptr}};
    // The controller is the one thing that changes, and the two figures must stay the same in all
    // three cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        province.SetController(c.controller);
        CVQEYRProvinceTable page("p", 520);
        page.Open();
        ASSERT_EQ(page.GetRows().size(), 1u);
        const CVQTableEntry& row = *page.GetRows()[0];
        EXPECT_FLOAT_EQ(row.Cell(5)->GetValue(), 10.0f);  // metal: 10 x 0.5 x 2
        EXPECT_FLOAT_EQ(row.Cell(7)->GetValue(), 4.0f);   // oil: 4 x 0.5 x 2
    }
}

// The last column shows the owner's supply efficiency in the province as the percentage it is.
TEST_F(StatisticPagesTest, TheSupplyEfficiencyColumnIsTheOwnersPercentage) {
    g_provinces[3].SetOwner(m_player.get());
    m_player->ownedprovinces = {3};
    // A reach of 8000 with a distance factor of 1 gives 80 percent.
    m_player->supplyReach[3] = 8000;
    m_player->supply_dist_mod = 1.0f;
    CVQEYRProvinceTable page("p", 520);
    page.Open();
    ASSERT_EQ(page.GetRows().size(), 1u);
    const CVQColumn* cell = page.GetRows()[0]->Cell(18);
    ASSERT_NE(cell, nullptr);
    // The first check ties the cell to the country's own calculation, the second to a fixed
    // number, so an error shared by both is still found.
    EXPECT_FLOAT_EQ(cell->GetValue(), m_player->GetSupplyEfficiency(3));
    EXPECT_FLOAT_EQ(cell->GetValue(), 80.0f);
    EXPECT_TRUE(cell->IsPercent());
}

TEST_F(StatisticPagesTest, TheBalanceHasElevenRowsWhoseTotalsAreTheNetChange) {
    m_player->resProduction[kResourceOil] = 10.0f;
    m_player->resTradeOut[kResourceOil] = 4.0f;
    m_player->oilUsage = 1.5f;
    CVQEYRResourceTable page("r", 520);
    page.Open();
    // The rows are fixed: eleven stand here although only three fields were set.
    EXPECT_EQ(page.GetRows().size(), 11u);
    ASSERT_NE(page.GetTotals(), nullptr);
    // Column 1 is oil: 10 produced - 4 traded away - 1.5 used = 4.5.
    EXPECT_FLOAT_EQ(page.GetTotals()->Cell(1)->GetValue(), 4.5f);
}

}  // namespace
