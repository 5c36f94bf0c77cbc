/*
 * Opens force pages of the report on a small world and checks the cell texts, chart values and
 * player state that result. The fixture gives the player one army of three divisions and two
 * divisions outside any unit; tests adjust those shared objects, then open a page, since its rows
 * are read back after Open. Cells and activated rows refer to a division by ID, so an ID without a
 * division can be tried too. Objects local to a test are linked in by plain pointer and unlinked
 * before it ends.
 */
#include "core/GameDate.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "report/ReportPages.h"
#include "rules/Global.h"
#include "shell/Player.h"
#include "world/GameMap.h"

#include "ProvinceFixture.h"
#include "ReportWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// An army of three divisions and two undeployed divisions, one of them with a place to go.
class ForcePagesTest : public CReportWorld {
protected:
    // Target 4 makes the division "waiting"; target 0 means no place and makes "nowhere". The
    // order matters, because later tests take the front of the player's division list to be the
    // waiting one. The unit list receives only the address of the army, which stays a member of
    // the fixture.
    ForcePagesTest() : m_army(2) {
        m_army.SetName("First Army");
        for (const char* name : {"1st", "2nd", "3rd"}) m_army.AddDivision(0, name);
        m_player->GetUnitList().AddTail(&m_army);
        for (int target : {4, 0}) {
            auto division = MakeDivision(1, target ? "waiting" : "nowhere");
            division->AssignNewID();
            division->m_deploymentProvince = target;
            m_player->GetDivisions().push_back(std::move(division));
        }
    }

    static std::vector<std::string> Column(const CVQTable& table, size_t column) {
        std::vector<std::string> texts;
        for (const CVQTableEntry* row : table.GetRows()) texts.push_back(row->Cell(column)->GetText());
        return texts;
    }

    CVQLandUnit m_army;
};

// Five divisions exist but four rows are expected: the army's three in the order they were added,
// then "waiting" with province 4. "nowhere" has province 0 and is left out. The %000 prefix is
// part of the text a cell returns.
TEST_F(ForcePagesTest, DivisionPagesListTheUnitsDivisionsThenUndeployedOnesWithAPlace) {
    CVQEYRArmyTable divisions("a", 540);
    divisions.Open();
    const std::string p = "%000";
    EXPECT_EQ(Column(divisions, 0), (std::vector<std::string>{p + "1st", p + "2nd", p + "3rd", p + "waiting"}));
    EXPECT_EQ(Column(divisions, 3).back(), p + g_text.Lookup("EYR_REDPLOYING_TO"));
    EXPECT_EQ(Column(divisions, 8).back(), p + g_text.Lookup("EYRUNDEPLOYED"));
    EXPECT_EQ(Column(divisions, 3).front(), p + "First Army");
    // Nothing can be built: no upgrade.
    EXPECT_EQ(Column(divisions, 7).front(), "%000---");

    CVQEYRArmyStatsTable statistics("s", 540);
    statistics.Open();
    EXPECT_EQ(statistics.GetRows().size(), 4u);
    CVQEYRNavyTable fleets("n", 540);
    fleets.Open();
    EXPECT_TRUE(fleets.GetRows().empty());
}

// The cost pies count a division's daily needs, scaled by its strength, not its full-strength
// consumption values; a division waiting for its place draws no fuel.
TEST_F(ForcePagesTest, TheCostPiesCountTheDailyNeedsAtTheDivisionsStrength) {
    CDivision& waiting = *m_player->GetDivisions().front();
    // Half strength separates the need from the raw value: 4.0 * 50 / 100 gives the 2 at the end
    // of the legend text. Fuel is set above zero so that the 0.0 expected for it is not merely an
    // unset field.
    waiting.m_maxStrength = 100.0f;
    waiting.m_strength = 50.0f;
    waiting.m_supplyConsumption = 4.0f;
    waiting.m_fuelConsumption = 2.0f;
    CVQEYRArmyCost page("c");
    page.Open();
    ASSERT_EQ(page.GetChartCount(), 4);
    // Infantry (the army's three divisions) first, then the waiting cavalry.
    const auto& supply = page.GetChart(1);
    ASSERT_EQ(supply.legend.size(), 2u);
    EXPECT_EQ(supply.legend[1].text, std::string(g_text.Lookup("EYR_CAV")) + " 2");
    EXPECT_FLOAT_EQ(supply.pie->GetEntries()[1].value, waiting.GetDailySupplyNeed());
    EXPECT_FLOAT_EQ(page.GetChart(2).pie->GetEntries()[1].value, 0.0f);
}

// Each half of the cell depends on whether the player's list holds the next model. The division is
// at model 1 and needs 2 in list 0; its brigade of type 3 is at model 0 and needs 1 in list
// kCountryDivisionTypes + 3.
TEST_F(ForcePagesTest, TheUpgradeCellShowsWhatThePlayerMayBuildNext) {
    CDivision* division = m_army.m_divisions.front().get();
    division->m_model = 1;
    division->m_upgradeProgress = 0.25f;
    division->m_brigadeType = 3;
    division->m_brigadeModel = 0;
    division->m_brigadeUpgradeProgress[0] = 0.5f;
    struct Case {
        bool divisionModel;
        bool brigadeModel;
        const char* text;
    };
    // Progress 0.25 prints as 25.00 and 0.5 as 50.00. Without a division model a dash keeps its
    // place before the slash; without a brigade model the slash goes as well.
    const Case cases[] = {{true, true, "%00025.00\\%/50.00\\%"},
                          {false, true, "%000-/50.00\\%"},
                          {true, false, "%00025.00\\%"},
                          {false, false, "%000---"}};
    for (const Case& c : cases) {
        m_player->models[0] = c.divisionModel ? std::vector<short>{2} : std::vector<short>{};
        m_player->models[kCountryDivisionTypes + 3] = c.brigadeModel ? std::vector<short>{1} : std::vector<short>{};
        CVQUpgradeColumn cell(division->GetID());
        EXPECT_EQ(cell.GetText(), c.text);
    }
    // An obsolete model is no upgrade; a division that is gone shows dashes.
    m_player->models[0] = {2};
    m_player->obsolete_models[0] = {2};
    m_player->models[kCountryDivisionTypes + 3] = {};
    EXPECT_EQ(CVQUpgradeColumn(division->GetID()).GetText(), "%000---");
    EXPECT_EQ(CVQUpgradeColumn(CVQID(kIdTypeFirstDynamic, 60000)).GetText(), "%000---");
}

// Progress is the percentage covered between the skill's threshold and the next: (60 - 40) / (80 -
// 40) gives 50 for skill 3. Below the threshold it is 0, not negative. Skill 14 counts as 10,
// whose span starts at 600, and -2 counts as 0, where 5 lies halfway.
TEST_F(ForcePagesTest, LeaderProgressReadsFromTheSkillsThresholdAndLeavesExperienceAlone) {
    struct Case {
        int skill;
        float experience;
        float progress;
    };
    const Case cases[] = {
        {3, 5.0f, 0.0f},                              // below its threshold of 40
        {3, 60.0f, 50.0f},                            // halfway from 40 to 80
        {10, 600.0f + (1e8f - 600.0f) / 4, 25.0f},    // skill 10 runs to 100,000,000
        {14, 600.0f, 0.0f},                           // out of range: the nearest skill
        {-2, 5.0f, 50.0f},
    };
    for (const Case& c : cases) {
        CVQLeader leader;
        leader.m_skill = c.skill;
        leader.m_experience = c.experience;
        EXPECT_NEAR(LeaderExperienceProgress(leader), c.progress, 0.01f) << c.skill << " " << c.experience;
        EXPECT_EQ(leader.m_experience, c.experience);
    }
}

TEST_F(ForcePagesTest, LeaderPagesListCommandersOfTheirKindWithTraits) {
    CVQLeader leader;
    leader.m_name = "Rommel";
    leader.m_kind = 0;
    leader.m_skill = 3;
    leader.m_experience = 5.0f;
    leader.m_unit = &m_army;
    m_army.m_leader = &leader;
    CVQEYRArmyLeadersTable land("l", 540);
    land.Open();
    ASSERT_EQ(land.GetRows().size(), 1u);
    EXPECT_EQ(land.GetRows()[0]->Cell(0)->GetText(), "%000Rommel");
    EXPECT_EQ(land.GetRows()[0]->Cell(3)->GetText(), "%0000");
    EXPECT_EQ(land.GetRows()[0]->Cell(4)->GetText(), "%000First Army");
    EXPECT_EQ(land.GetRows()[0]->Cell(5)->GetText(), "%000");  // no traits
    EXPECT_EQ(leader.m_experience, 5.0f);
    CVQEYRNavyLeadersTable naval("n", 540);
    naval.Open();
    EXPECT_TRUE(naval.GetRows().empty());
    // The leader is a local and dies before the fixture's army, so both ends of the link are cut
    // to leave no dangling pointer.
    m_army.m_leader = nullptr;
    leader.m_unit = nullptr;
}

// A unit's division opens window 20 and centres the map on the unit's province. An undeployed one
// opens window 18 once its date has come and leaves the map alone. One that is not ready, or is
// gone, shows no window and moves nothing.
TEST_F(ForcePagesTest, ADoubleClickedDivisionShowsItsWindowWhereTheDivisionIs) {
    CProvinceFixture map(6);
    map.SetRow(3, {kTerrainClear, 2, CPoint(300, 310)});
    map.SetRow(5, {kTerrainClear, 2, CPoint(500, 510)});
    m_army.SetLocation(3);
    // A second army aboard a fleet in province 5: at sea it lies in no province.
    CVQNavalUnit fleet(kPlayerCountry);
    fleet.SetLocation(5);
    CVQLandUnit aboard(kPlayerCountry);
    CDivision* sailing = aboard.AddDivision(0, "sailing");
    // The army is given no location of its own, so the centre (500, 510) has to be found through
    // its carrier in province 5.
    aboard.m_carrier = &fleet;
    fleet.m_carried.push_back(&aboard);
    m_player->GetUnitList().AddTail(&aboard);
    CDivision* waiting = m_player->GetDivisions().front().get();

    struct Case {
        const char* what;
        CVQID division;
        int readyInHours;  // of the undeployed division
        int window;        // 0: nothing shown
        CPoint centre;     // where the map goes
    };
    const CPoint untouched(1, 1);
    const Case cases[] = {
        {"a unit's division", m_army.m_divisions.front()->GetID(), 0, 20, CPoint(300, 310)},
        {"an army at sea", sailing->GetID(), 0, 20, CPoint(500, 510)},
        {"undeployed, not yet ready", waiting->GetID(), 24, 0, untouched},
        {"undeployed and ready", waiting->GetID(), 0, 18, untouched},
        {"gone", CVQID(kIdTypeFirstDynamic, 60000), 0, 0, untouched},
    };
    CVQEYRArmyTable page("a", 540);
    for (const Case& c : cases) {
        waiting->m_date.SetFromHours(GetCurrentDate().GetTotalHours() + c.readyInHours);
        page.Open();
        CVQTableEntry* row = nullptr;
        for (CVQTableEntry* candidate : page.GetRows())
            if (candidate->object == c.division) row = candidate;
        // A division that is gone has no row, so a hand-made entry carrying its ID reaches the
        // same handler.
        CVQTableEntry gone(nullptr, 0, &page);
        gone.object = c.division;
        m_player->m_activeWindowNumber = 0;
        m_player->SetPendingDivision(CVQID());
        const CVQID leftover(kIdTypeFirstDynamic, 60001);  // an item picked before, elsewhere
        m_player->SetPendingDevelopment(leftover);
        m_player->m_pickedDivisions.AddTail(leftover);
        g_mapCentre = untouched;
        page.OnRowActivated(row ? row : &gone);
        EXPECT_EQ(m_player->m_activeWindowNumber, c.window) << c.what;
        EXPECT_EQ(g_mapCentre, c.centre) << c.what;
        if (c.window != 0) {
            EXPECT_EQ(m_player->m_pendingDivision, c.division) << c.what;
        }
        if (c.window == 18) {
            EXPECT_TRUE(m_player->m_pendingDevelopment.IsNull()) << c.what;
            EXPECT_TRUE(m_player->m_pickedDivisions.IsEmpty()) << c.what;
        }
        m_player->SetPendingDevelopment(CVQID());
        m_player->m_pickedDivisions.RemoveAll();
        page.Close();
    }
    // Both units are locals that die before the player, so the list drops its pointers first and
    // the two are unlinked from each other.
    m_player->GetUnitList().RemoveAll();
    fleet.m_carried.clear();
    aboard.m_carrier = nullptr;
}

}  // namespace
