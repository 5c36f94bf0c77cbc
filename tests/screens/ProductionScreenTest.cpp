// The production window on screen, driven as a player would: its button pressed, the divisions
// tab, a model, start, the server's answer making a queue row, a share slider dragged and let go.
// The back buffer is saved as a screenshot into the test's folder and read back at chosen pixels.
// Set VQ_PRODUCTION_PICTURE=<file> to keep a copy of the picture.
#include "ProductionTestSupport.h"

#include "events/EventCatalogue.h"
#include "screens/ProductionQueue.h"

#include <cstdlib>
#include <filesystem>

namespace {

class ProductionScreenTest : public CProductionWindowTest {};

TEST_F(ProductionScreenTest, OrderingADivisionAndMovingABudgetSliderEndInTheExpectedScreen) {
    CVQServer server;  // the host's servers answer the order
    g_server = &server;
    AddDivisionType(0, 2, 2);
    m_player->ic = 80;
    m_player->manpower = 500.0f;
    m_player->consumer = 0.3f, m_player->production = 0.4f, m_player->supply = 0.3f;
    m_player->reinforcement = m_player->upgrading = m_player->repairShare = 0.0f;
    m_player->OnButton(3);  // the production button
    ASSERT_EQ(m_player->GetActiveWindow(), m_window);

    // The divisions tab, the first model (the newest), start.
    m_window->Draw(0);
    const CPoint tab = Centre(*m_window->GetTab(CProductionWindow::kModeDivisions));
    Click(tab.x, tab.y);
    ASSERT_FALSE(m_window->m_queueShown);
    m_window->Draw(0);
    auto* first = m_window->GetModelList()->GetHeadNode()->value;
    Click(first->GetX() + 20, first->GetY() + 8);
    m_window->Draw(0);
    const CPoint start = Centre(*m_window->GetStartButton());
    Click(start.x, start.y);
    g_scheduler.RunAllDue();
    ASSERT_EQ(m_player->developments.size(), 1u) << "the server made the order";
    EXPECT_TRUE(m_window->m_queueShown);

    // A share slider dragged to the right and let go.
    CSlider& production = *m_window->GetShareSlider(CProductionWindow::kProduction);
    const CPoint knob = Centre(*production.GetKnob());
    Press(*m_window, knob.x, knob.y);
    Hold(*m_window, knob.x + 24, knob.y);
    Release(*m_window, knob.x + 24, knob.y);
    EXPECT_GT(production.GetValue(), 400.0f);

    // The frame.
    g_backBuffer->Fill(0);
    m_window->Draw(0);
    ASSERT_TRUE(g_video->SaveScreenshot());
    CImage shot("ScreenSave0.bmp", kLoadNormal, 0, false);
    ASSERT_EQ(shot.GetWidth(), 1024);
    if (const char* keep = std::getenv("VQ_PRODUCTION_PICTURE"))
        std::filesystem::copy_file(m_folder.GetRoot() / "ScreenSave0.bmp", keep,
                                   std::filesystem::copy_options::overwrite_existing);
    auto at = [&](int x, int y) { return Rgb(&shot, x, y); };

    // The sample world's colours (tools/gfx/widgets.txt): the window's ground, the face of a tab
    // in its normal frame (the window's light face, under black labels), the ink of the knob's
    // dot and the share track.
    constexpr uint32_t kGround = RgbOf(196, 186, 160), kButtonFace = RgbOf(196, 186, 160),
                       kInk = RgbOf(24, 20, 16), kTrack = RgbOf(120, 108, 84);
    EXPECT_EQ(at(56 + 300, 96 + 500), kGround);
    // The divisions tab at its place, up again after the click.
    EXPECT_EQ(at(72 + 3, 112 + 20), kButtonFace);
    // Its face is the ground's colour: its raised edge, lit from the top left, shows it is there.
    constexpr uint32_t kLitEdge = RgbOf(236, 228, 206);
    bool lit = false;
    for (int dy = 0; dy < 3; ++dy) lit |= at(72 + 10, 112 + dy) == kLitEdge;
    EXPECT_TRUE(lit) << "the tab's lit top edge";
    // The knob where the new value puts it, and gone from where it started.
    const CPoint place = production.KnobPlace();
    EXPECT_EQ(production.GetKnob()->GetPosition(), place);
    EXPECT_EQ(at(place.x + 5, place.y + 7), kInk);
    EXPECT_EQ(at(knob.x, production.GetPosition().y + 3), kTrack);
    // The new queue row at the top of the list: a green lamp (paid in full, still building).
    EXPECT_EQ(at(62 + 4, 205 + 4), RgbOf(40, 220, 80));
}

}  // namespace
