// The technology window on screen, driven as a player would: its interface button, an area, a
// tree button, a team, start; the host's server makes the project and the team's row shows it.
// The back buffer is saved as a screenshot into the test's folder and read back at chosen pixels.
// Set VQ_TECHNOLOGY_PICTURE=<file> to keep a copy of the picture.
#include "TechTestSupport.h"

#include "engine/draw/Palette.h"
#include "engine/widgets/StatusBar.h"

#include <cstdlib>
#include <filesystem>

namespace {

class TechnologyScreenTest : public CTechnologyWindowTest {
protected:
    void SetUp() override {
        CTechnologyWindowTest::SetUp();
        g_statusBarPalette = GetPalette("statusbar.act");
        BuildStatusBarColours();
    }
    void TearDown() override {
        g_statusBarPalette = nullptr;
        CTechnologyWindowTest::TearDown();
    }
};

TEST_F(TechnologyScreenTest, StartingResearchFromTheTreeEndsInTheExpectedScreen) {
    CVQServer server;  // the host's servers answer the order
    g_server = &server;
    AddTech(101, kPlainArea, {{20, 40}}, {{0, 3, false}, {1, 2, true}});
    AddTech(102, kPlainArea, {{160, 40}}, {{0, 3, false}}, {101});
    CTechnologyTeam& team = AddTeam({0, 1});
    Seat(0, team);
    m_player->OnButton(2);  // the technology button
    ASSERT_EQ(m_player->GetActiveWindow(), m_window);

    // The first area, its first button, the team's row, start.
    m_window->Draw(0);
    const CPoint area = Centre(*m_window->GetCategoryButton(kPlainArea));
    Click(area.x, area.y);
    ASSERT_NE(m_window->GetTree(), nullptr);
    const CPoint button = TreePoint(*m_window->GetTree()->GetButtons()[0]);
    Click(button.x, button.y);
    m_window->Draw(0);
    CIWTechTeamSlot* row = Row(0);
    Click(row->GetX() + 20, row->GetY() + 30);
    ASSERT_EQ(m_window->GetTeamList()->GetSelected(), row);
    m_window->Draw(0);
    const CPoint start = Centre(*m_window->GetStartButton());
    Click(start.x, start.y);
    g_scheduler.RunAllDue();
    ASSERT_EQ(m_player->application.size(), 1u) << "the server made the project";
    CTechnologyProject& project = *m_player->application.front();
    EXPECT_EQ(project.team, &team);
    project.progress[0] = 50.0f;  // half the first component: a quarter of the whole
    SendTick(*m_window);
    ASSERT_NE(m_window->GetProjectDetail(), nullptr) << "the row's running project is shown";

    // The frame.
    g_backBuffer->Fill(0);
    m_window->Draw(0);
    ASSERT_TRUE(g_video->SaveScreenshot());
    CImage shot("ScreenSave0.bmp", kLoadNormal, 0, false);
    ASSERT_EQ(shot.GetWidth(), 1024);
    if (const char* keep = std::getenv("VQ_TECHNOLOGY_PICTURE"))
        std::filesystem::copy_file(m_folder.GetRoot() / "ScreenSave0.bmp", keep,
                                   std::filesystem::copy_options::overwrite_existing);
    auto at = [&](int x, int y) { return Rgb(&shot, x, y); };

    // The sample world's colours (tools/gfx/widgets.txt): the window's ground, the bevel face of
    // a generic button in its normal frame and the gold of the selection frame.
    constexpr uint32_t kGround = RgbOf(196, 186, 160), kButtonFace = RgbOf(150, 138, 108),
                       kGold = RgbOf(255, 189, 0);
    EXPECT_EQ(at(48 + 290, 96 + 640), kGround);  // between the teams' column and the dark field
    // The area button up again after its click.
    EXPECT_EQ(at(344 + 3, 112 + 12), kButtonFace);
    // The selected row's frame over its picture.
    EXPECT_EQ(at(row->GetX() + 1, row->GetY() + 60), kGold);
    // The progress bar: green up to a quarter of its inside, dark beyond.
    const uint32_t filled = at(384 + 10, 220), empty = at(384 + 200, 220);
    EXPECT_NE(filled, empty);
    EXPECT_GT((filled >> 8) & 0xFF, (filled >> 16) & 0xFF) << "green over red";
    EXPECT_EQ(at(384 + 200, 220), at(384 + 100, 220));
}

}  // namespace
