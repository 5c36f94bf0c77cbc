#include "../core/WorkFolder.h"
#include "core/Keywords.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "report/EndOfYearReport.h"
#include "report/Graph.h"
#include "report/ReportPages.h"
#include "military/Convoy.h"
#include "report/Table.h"
#include "shell/Player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// A 1024 x 768 window under the dummy driver over a work folder with the report's pictures and
// fonts, and the human player of country 2 whose window 19 shows the report.
class ReportScreenTest : public ::testing::Test {
protected:
    ReportScreenTest() {
        BuildKeywordMap();
        const std::filesystem::path data(VQ_DATA_DIR);
        for (const char* folder : {"gfx/palette", "gfx/fonts", "gfx/interface/eyr", "config/buttons.txt"}) {
            std::filesystem::create_directories((m_folder.GetRoot() / folder).parent_path());
            std::filesystem::copy(data / folder, m_folder.GetRoot() / folder, std::filesystem::copy_options::recursive);
        }
        InvalidateDataPathCache();
        LoadStartupFonts(0);
        BuildBlendTables();
        g_video = new CVideo;
        g_video->SetVideoMode(1024, 768, 16, 1);
        m_player = std::make_unique<CVQPlayer>(2);
        m_window = dynamic_cast<CSummaryWindow*>(m_player->GetWindow(CSummaryWindow::kWindowNumber));
    }
    ~ReportScreenTest() override {
        m_player.reset();
        g_reportShown = 0;
        UnloadStartupFonts();
        CloseVideo();
        delete g_video;
        g_video = nullptr;
    }

    // The number of pixels of the rectangle that differ from the reference pixel.
    static int CountDifferent(int left, int top, int right, int bottom, uint32_t reference) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) count += g_backBuffer->GetPixel(x, y) != reference ? 1 : 0;
        return count;
    }

    CWorkFolder m_folder;
    std::unique_ptr<CVQPlayer> m_player;
    CSummaryWindow* m_window = nullptr;
};

TEST_F(ReportScreenTest, TheWindowDrawsTheReportWithItsPageNumberAndTheTableHeader) {
    ASSERT_NE(g_backBuffer, nullptr);
    ASSERT_NE(m_window, nullptr);
    m_window->GetReport().BuildPages();
    m_player->ShowWindow(CSummaryWindow::kWindowNumber);
    ASSERT_EQ(m_player->GetActiveWindow(), m_window);
    ASSERT_TRUE(g_reportShown);
    for (int index : {0, 17, 30}) {
        m_window->GetReport().GoToPage(index);
        g_backBuffer->Clear();
        m_window->Draw();
        // The ground is drawn and the number stands out of it around (512, 720).
        const uint32_t ground = g_backBuffer->GetPixel(40, 740);
        EXPECT_NE(ground, g_backBuffer->GetPixel(40, 40)) << index;  // above the report: not drawn
        EXPECT_GT(CountDifferent(490, 712, 534, 740, ground), 0) << index;
        EXPECT_EQ(CountDifferent(200, 712, 240, 740, ground), 0) << index;
    }
    // A table's header is tinted: it differs from the ground beside the table at its height.
    m_window->GetReport().GoToPage(0);
    g_backBuffer->Clear();
    m_window->Draw();
    auto* table = dynamic_cast<CVQTable*>(m_window->GetReport().GetPage(0));
    ASSERT_NE(table, nullptr);
    const int y = table->GetTop() + 12;
    EXPECT_NE(g_backBuffer->GetPixel(table->GetLeft() + 3, y), g_backBuffer->GetPixel(table->GetLeft() - 20, y));
    m_player->ShowWindow(0);
    EXPECT_FALSE(g_reportShown);
}

// Button 55 opens the report at the page it carries (the first). A convoy row leads to the trade
// window, whose opening closes the report and deletes the row: the convoy to show outlives it.
TEST_F(ReportScreenTest, ButtonFiftyFiveOpensTheReportAndAConvoyRowLeadsToTheTradeWindow) {
    CVQEndOfYearReport& report = m_window->GetReport();
    report.BuildPages();
    report.GoToPage(3);
    g_reportShown = 0;
    m_player->OnButton(55);
    EXPECT_TRUE(g_reportShown);
    EXPECT_EQ(report.GetCurrentIndex(), 0);

    auto* convoy = new CConvoy(2);  // the player's list owns it
    ASSERT_TRUE(convoy->AssignNewID());
    m_player->convoys.AddTail(convoy);
    m_player->ShowWindow(CSummaryWindow::kWindowNumber);
    constexpr int kConvoyPage = 4;
    report.GoToPage(kConvoyPage);
    auto* page = dynamic_cast<CVQEYRConvoyTable*>(report.GetPage(kConvoyPage));
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->GetRows().empty());
    EXPECT_EQ(page->OnRowActivated(page->GetRows().front()), 1);
    EXPECT_EQ(m_player->m_activeWindowNumber, 23);
    EXPECT_EQ(m_player->m_convoyToShow, convoy->GetID());
}

// The interface saves the screen for every press of F11 before any window sees the key; the
// report takes the key without saving a second picture of the same press.
TEST_F(ReportScreenTest, F11OverTheReportIsTakenWithoutASecondScreenshot) {
    m_window->GetReport().BuildPages();
    m_player->ShowWindow(CSummaryWindow::kWindowNumber);
    CVQInputEvent key(_CVQEVT_KEYUP_, kKeyScreenshot, 0, 0, 0);
    EXPECT_EQ(m_window->HandleEvent(&key), kEventConsumed);
    EXPECT_FALSE(std::filesystem::exists(m_folder.GetRoot() / "ScreenSave0.bmp"));
}

TEST_F(ReportScreenTest, AGraphDrawsItsTickedLinesUpToTheLargestValue) {
    ASSERT_NE(g_backBuffer, nullptr);
    CVQGraph graph;
    const uint32_t red = CVideo::MapColour(255, 0, 0);
    auto line = std::make_unique<CVQLine>("GER", red, 0);
    line->AddValue(100.0f);
    line->SetTicked(true);
    CVQLine* drawn = line.get();
    graph.AddLine(std::move(line));
    // The grid's 400-pixel rule below y 110: the base line at 506, the largest value 353 above
    // it; the last of 302 values lies 864 pixels right of the line's origin at x 105.
    g_backBuffer->Clear();
    graph.Draw();
    EXPECT_EQ(g_backBuffer->GetPixel(105 + CVQGraph::kPlotWidth, 506 - 353), red);
    // Unticked, the line is not drawn.
    drawn->SetTicked(false);
    g_backBuffer->Clear();
    graph.Draw();
    EXPECT_NE(g_backBuffer->GetPixel(105 + CVQGraph::kPlotWidth, 506 - 353), red);
}

}  // namespace
