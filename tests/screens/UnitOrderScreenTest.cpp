// The order panel on the screen: opened by the unit window's order button, drawn into the back
// buffer, and worked through with clicks only (order button, mission, target, OK). The picture of
// the panel at its target step is written to "order_panel_mission9.bmp" in the test's temporary
// folder.
#include "engine/widgets/GenericButton.h"

#include "OrderPanelTestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

class UnitOrderScreenTest : public COrderPanelWorld {
protected:
    // The row of the panel's list at the index, as drawn last.
    static CNewListBoxEntry* Row(CIWUnitOrder& panel, int index) {
        int i = 0;
        for (auto* node = panel.GetList().GetHeadNode(); node; node = node->next, ++i)
            if (i == index) return node->value;
        return nullptr;
    }
    int ClickRow(CIWUnitOrder& panel, int index) {
        m_window->Draw(0);
        CNewListBoxEntry* row = Row(panel, index);
        EXPECT_NE(row, nullptr);
        return row ? ClickAt(row->GetX() + 10, row->GetY() + row->GetHeight() / 2) : 0;
    }
};

TEST_F(UnitOrderScreenTest, AnAirMissionIsGivenWithClicksAndTheMapModeComesBack) {
    m_air.m_divisions.front()->m_airAttack = 5.0f;  // fit for air superiority
    g_mapMode = 3;
    Show(m_air);
    Click(m_window->GetButton(CUnitWindow::kOrderButton));
    CIWUnitOrder* panel = m_window->GetOrderPanel(CUnitWindow::kAirPanel);
    ASSERT_NE(panel, nullptr);
    m_window->Draw(0);
    const int row = RowOfMission(*panel, 9);
    ASSERT_GE(row, 0);
    ClickRow(*panel, row);
    ASSERT_EQ(panel->GetStep(), CIWUnitOrder::kTargetStep);
    EXPECT_EQ(g_mapMode, 13);
    EXPECT_EQ(Targets(*panel), (std::vector<std::string>{"a2", "a3", "a4"}));

    // The panel stands on the screen: its frame and rows are drawn where the list is.
    g_backBuffer->Fill(0);
    m_window->Draw(0);
    const CNewListBox& list = panel->GetList();
    ASSERT_GE(list.GetY(), CIWUnitOrder::kTopLimit);
    int drawn = 0;
    for (int y = list.GetY(); y < list.GetY() + 60; y += 3)
        for (int x = list.GetX(); x < list.GetX() + 150; x += 3) drawn += g_backBuffer->GetPixel(x, y) != 0;
    EXPECT_GT(drawn, 500);
    EXPECT_NE(g_backBuffer->GetPixel(list.GetX() - 8, list.GetY() - 8), 0u) << "the frame's top";
    const std::filesystem::path picture = std::filesystem::temp_directory_path() / "order_panel_mission9.bmp";
    EXPECT_EQ(SDL_SaveBMP(g_backBuffer->GetSurface(), picture.string().c_str()), 0);

    // The first area, then OK: the order goes out and the map shows its own mode again.
    ClickRow(*panel, 0);
    ASSERT_EQ(panel->GetStep(), CIWUnitOrder::kDetailStep);
    m_window->Draw(0);
    Click(panel->GetDetail().GetOKButton());
    EXPECT_EQ(m_window->GetOrderPanel(CUnitWindow::kAirPanel), nullptr);
    ASSERT_NE(m_air.m_mission, nullptr);
    EXPECT_EQ(m_air.m_mission->m_type, 9);
    EXPECT_EQ(m_air.m_mission->m_target, 1);
    EXPECT_EQ(m_air.m_mission->m_scope, 1);
    EXPECT_EQ(g_mapMode, 3);
}

}  // namespace
