/*
 * Drives the end-of-year report through the player's summary window and checks paging, pausing,
 * page contents and the yearly loss record. The navigation tests call BuildPages() first, since
 * the report has no pages before it, and then move with GoToPage() or ShowPage(). The content
 * tests make a single page themselves, open it and read its rows or chart legends. Both kinds take
 * their figures from the loss table of the rules object, which the tests write before a page is
 * opened, because a page makes its contents on opening.
 */
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/Country.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/DropDown.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "persistence/Game.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "report/EndOfYearReport.h"
#include "report/PageBook.h"
#include "report/ReportPages.h"
#include "report/YearStatistics.h"
#include "rules/Global.h"
#include "shell/Player.h"

#include "ReportWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// An id the fixture leaves unregistered, unlike 2 and 5, so a page meets it only through its
// losses.
constexpr int kGoneCountry = 7;

using ReportObjectTest = CReportWorld;

TEST_F(ReportObjectTest, TheBookHasItsPagesInOrderWithTheirTitlesAndNumbers) {
    // The fixture gets the window by dynamic_cast, which may yield null, and Report() goes through
    // that pointer, so the test must stop here if it is null.
    ASSERT_NE(m_window, nullptr);
    EXPECT_EQ(GetPlayerReport(), &Report());
    Report().BuildPages();
    for (int index = 0; index < CVQEndOfYearReport::kPageCount; ++index) {
        CVQPage* page = Report().GetPage(index);
        ASSERT_NE(page, nullptr) << index;
        EXPECT_EQ(page->GetPageNumber(), index);
        EXPECT_EQ(page->GetTitle(), g_text.Lookup(GetReportPageRow(index)->titleKey));
        // Chart pages are no CVQTable and have no list height to compare, so the cast skips them.
        if (auto* table = dynamic_cast<CVQTable*>(page)) {
            EXPECT_EQ(table->GetListHeight(), GetReportPageRow(index)->listHeight);
        }
    }
    // Pages run from 0 to 30. The index one past the end gives null instead of a page.
    EXPECT_EQ(Report().GetPage(31), nullptr);
    EXPECT_NE(Report().GetHistoryPage(), nullptr);
    EXPECT_NE(dynamic_cast<CVQEYRCompareLossesChart*>(Report().GetPage(26)), nullptr);
}

TEST_F(ReportObjectTest, PagesChangeOnlyWithinTheBookAndTheEndButtonsAreDisabled) {
    Report().BuildPages();
    m_window->Open();
    EXPECT_TRUE(g_reportShown);
    // Sent to the report after each page change and before the states of the two end buttons are
    // read.
    CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, 1, 1);
    struct Case {
        int page;
        int expected;
        bool back;
        bool forward;
    };
    // The order matters, as the cases share one report. 31 and -1 are refused and leave the 30 set
    // by the case before them, and 17 comes last because the check after reopening expects it.
    const Case cases[] = {{0, 0, false, true}, {30, 30, true, false}, {31, 30, true, false}, {-1, 30, true, false},
                          {17, 17, true, true}};
    for (const Case& c : cases) {
        Report().GoToPage(c.page);
        EXPECT_EQ(Report().GetCurrentIndex(), c.expected) << c.page;
        Report().HandleEvent(&move);
        EXPECT_EQ(Report().GetBackButton()->IsDisabled(), !c.back) << c.page;
        EXPECT_EQ(Report().GetForwardButton()->IsDisabled(), !c.forward) << c.page;
    }
    // The window remembers the page across closing and opening.
    m_window->Close();
    EXPECT_FALSE(g_reportShown);
    m_window->Open();
    EXPECT_EQ(Report().GetCurrentIndex(), 17);
    m_window->Close();
}

TEST_F(ReportObjectTest, AButtonsPageIndexOpensTheReportAtThatPageAndOthersAreIgnored) {
    Report().ShowPage(5);  // not built yet: no pages
    EXPECT_FALSE(g_reportShown);
    Report().BuildPages();
    // A refused index must neither open the window nor move the page, so both are checked after
    // each call.
    for (int index : {-1, 31, 1000}) {
        Report().ShowPage(index);
        EXPECT_FALSE(g_reportShown) << index;
        EXPECT_EQ(Report().GetCurrentIndex(), 0) << index;
    }
    // ShowPage() opens the window by itself and fills the table it lands on. No Open() or
    // GoToPage() is needed before it.
    Report().ShowPage(24);
    EXPECT_TRUE(g_reportShown);
    EXPECT_EQ(Report().GetCurrentIndex(), 24);
    EXPECT_FALSE(dynamic_cast<CVQTable*>(Report().GetPage(24))->GetRows().empty());
}

TEST_F(ReportObjectTest, GoingToATableMakesItsRowsAfresh) {
    Report().BuildPages();
    auto* losses = dynamic_cast<CVQTable*>(Report().GetPage(24));
    ASSERT_NE(losses, nullptr);
    Report().GoToPage(24);
    // Taken before the loss is written, so the later count can differ by the one new row only.
    const size_t before = losses->GetRows().size();
    m_global->losses[1][kGoneCountry][3] = 2.0f;  // a gone country with losses joins the list
    // Going to the page already shown still refills it. Without that the table would keep the old
    // rows and miss country 7.
    Report().GoToPage(24);
    EXPECT_EQ(losses->GetRows().size(), before + 1);
    Report().GoToPage(0);
    EXPECT_TRUE(losses->GetRows().empty());  // closed when left
}

TEST_F(ReportObjectTest, OpeningPausesARunningSinglePlayerGameOnly) {
    Report().BuildPages();
    m_window->Open();  // no clock: nothing to pause
    EXPECT_TRUE(m_window->DidNotPause());
    EXPECT_EQ(m_player->m_pauseCount, 0);
    m_window->Close();

    // This global outlives the fixture, so its value is kept here and put back at the end.
    const uint8_t ready = g_sessionReady;
    g_sessionReady = 1;
    ASSERT_TRUE(CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>()));
    g_gameClock->TryStart();
    // Without a running clock the window would not pause, as the first half of the test shows, and
    // the checks below would mean nothing.
    ASSERT_TRUE(g_gameClock->IsRunning());
    m_window->Open();
    EXPECT_FALSE(m_window->DidNotPause());
    // The pause is counted: opening takes it from 0 to 1 and closing gives back that one, so the
    // two calls must stay paired.
    EXPECT_EQ(m_player->m_pauseCount, 1);
    EXPECT_TRUE(m_player->IsPaused());
    m_window->Close();
    EXPECT_EQ(m_player->m_pauseCount, 0);
    EXPECT_FALSE(m_player->IsPaused());
    // The clock is global too and has to be gone before the next test, whose first opening may
    // expect none.
    CGameClock::Stop();
    g_sessionReady = ready;
}

TEST_F(ReportObjectTest, LossPagesListGoneCountriesAndShowManpowerInThousands) {
    m_global->losses[1][kOtherCountry][0] = 1.5f;
    // Set under the first index 0, inflicted losses, only. That is enough to bring a country that
    // no longer exists into the list.
    m_global->losses[0][kGoneCountry][13] = 4.0f;
    CVQEYRCompareLosses combat("c", 520);
    combat.Open();
    ASSERT_EQ(combat.GetRows().size(), 3u);  // the player, country 5 and the gone country 7
    const CVQTableEntry* first = combat.GetRows().front();  // sorted by name text: gone "%000" first
    EXPECT_EQ(first->Cell(0)->GetText().substr(0, 4), "%000");
    // Rows are sorted by name, so the place of country 5 depends on the text table. The row is
    // looked for by its figure instead.
    bool found = false;
    for (const CVQTableEntry* row : combat.GetRows())
        if (row->Cell(1)->GetText() == "%0001.500") found = true;
    EXPECT_TRUE(found);
    ASSERT_NE(combat.GetTotals(), nullptr);
    // The table holds thousands: 1.5 is shown as 1.500 in the row and adds up to 1500 here. The
    // 4.0 inflicted by country 7 adds nothing to this column.
    EXPECT_FLOAT_EQ(combat.GetTotals()->Cell(1)->GetValue(), 1500.0f);
}

// The division counts list the player's own, allied and puppet countries, and every country while
// the console has lifted the fog.
TEST_F(ReportObjectTest, DivisionCountsListOthersOnlyWhenFriendlyOrWithoutFog) {
    struct Case {
        const char* what;
        bool allied;
        bool noFog;
        size_t rows;
    };
    // One row is the player alone, two rows are the player and country 5.
    const Case cases[] = {{"stranger", false, false, 1}, {"ally", true, false, 2}, {"no fog", false, true, 2}};
    for (const Case& c : cases) {
        m_player->GetRelation(kOtherCountry).allied = c.allied;
        g_cheatNoFog = c.noFog ? 1 : 0;
        // A new page for each case, so no row of the case before can be counted.
        CVQEYRCompareArmyTable page("a", 540);
        page.Open();
        EXPECT_EQ(page.GetRows().size(), c.rows) << c.what;
        page.Close();
    }
    // The cheat flag is global and would otherwise lift the fog in later tests.
    g_cheatNoFog = 0;
    m_player->GetRelation(kOtherCountry).allied = false;
}

TEST_F(ReportObjectTest, TheLossChartGroupsNeutralsAndGoneCountriesAndReadsEvenWithoutLosses) {
    m_global->losses[1][kGoneCountry][0] = 2.0f;
    CVQEYRCompareLossesChart chart("c");
    chart.Open();
    ASSERT_EQ(chart.GetChartCount(), 4);
    const auto& suffered = chart.GetChart(0).legend;
    ASSERT_EQ(suffered.size(), 2u);  // neutral (the two countries), annexed (country 7)
    // The number in brackets counts the countries in the group, and the figure after it is their
    // losses in men: 0 here, and 2.0 x 1000 = 2000 for the annexed group.
    EXPECT_EQ(suffered[0].text, std::string(g_text.Lookup("EYR_NEUTRAL")) + "(2) 0");
    EXPECT_EQ(suffered[1].text, std::string(g_text.Lookup("EYR_ANNEXED")) + "(1) 2000");
    const auto& ratio = chart.GetChart(2).legend;
    // With nothing lost and nothing destroyed the ratio reads 100.0 %, so a division of zero by
    // zero never shows in the legend.
    EXPECT_EQ(ratio[0].text, std::string(g_text.Lookup("EYR_NEUTRAL")) + "(2) 100.0 % ");
    EXPECT_TRUE(chart.GetChart(3).legend.empty());  // nothing destroyed
}

TEST_F(ReportObjectTest, TheArmsPageHasThreeSlicesEvenWithoutForces) {
    CVQEYRArmsComparison page("a");
    page.Open();
    ASSERT_EQ(page.GetChartCount(), 4);
    // The three entries stay when their values are zero, while the air page below drops its
    // entries and keeps only the four charts.
    for (int chart = 0; chart < 4; ++chart) EXPECT_EQ(page.GetChart(chart).legend.size(), 3u);
    CVQEYRAirCost air("a");
    air.Open();
    ASSERT_EQ(air.GetChartCount(), 4);
    EXPECT_TRUE(air.GetChart(0).legend.empty());
}

TEST_F(ReportObjectTest, YearLossesFollowTheCombatLossTable) {
    m_global->losses[1][kOtherCountry][0] = 12.0f;
    m_global->losses[0][kOtherCountry][0] = 99.0f;  // inflicted losses do not count
    RecordYearLosses(kOtherCountry);
    EXPECT_EQ(g_yearStatistics[kOtherCountry][kYearStatisticsLosses], 12.0f);
    // kCountryCount is the first id past the end, so the call must return without writing.
    RecordYearLosses(kCountryCount);  // outside the table: nothing
    m_global->losses[1][kOtherCountry][0] = 0.0f;
    // The figure is replaced, not added to: 12 becomes 0 once the loss table says 0. This also
    // leaves the global statistics at zero for country 5.
    RefreshYearStatistics();
    EXPECT_EQ(g_yearStatistics[kOtherCountry][kYearStatisticsLosses], 0.0f);
}

}  // namespace
