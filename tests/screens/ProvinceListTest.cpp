#include "combat/CombatKinds.h"
#include "core/Text.h"
#include "engine/widgets/NewListBox.h"
#include "screens/ProvinceListSlot.h"
#include "screens/ProvinceListWindow.h"

#include "UnitWindowTestSupport.h"

namespace {

class ProvinceListTest : public CUnitWindowWorld {
protected:
    ProvinceListTest() {
        m_list = static_cast<CProvinceListWindow*>(m_player->GetWindow(CProvinceListWindow::kWindowNumber));
        // Controlled in this order: 2 "bravo", 6 "Alpha", 1 "alpha", 3 "Charlie".
        const std::pair<int, const char*> names[] = {{1, "alpha"}, {2, "bravo"}, {3, "Charlie"}, {6, "Alpha"}};
        for (const auto& [id, name] : names) m_map[id].SetName(name);
        m_player->GetControlledProvinces() = {2, 6, 1, 3};
    }
    ~ProvinceListTest() override {
        m_player->GetControlledProvinces().clear();
        CProvinceFixture::DeleteCombats();
    }
    std::vector<int> Listed() {
        std::vector<int> ids;
        for (auto* node = m_list->GetList().GetHeadNode(); node; node = node->next)
            if (const auto* row = dynamic_cast<const CIWProvSlot*>(node->value)) ids.push_back(row->GetProvince());
        return ids;
    }
    void Sort(int sort) {
        m_list->Draw(0);
        CVQBtn* button = m_list->GetSortButton(sort);
        ASSERT_NE(button, nullptr);
        const CPoint at = button->GetPosition();
        CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, at.x + 4, at.y + 4);
        m_list->HandleEvent(&up);
    }

    CProvinceListWindow* m_list = nullptr;
};

TEST_F(ProvinceListTest, SortsKeepTheControlledOrderForEqualKeys) {
    CVQLandUnit enemy(2);
    enemy.AssignNewID();
    enemy.AddDivision(0, "Raiders");
    enemy.SetLocation(3);
    m_army.SetLocation(3);
    std::unique_ptr<CVQCombat> made = MakeCombat(kBattleLand, CVQID(kIdTypeFirstDynamic, 9300), 3);
    CVQCombat& battle = *made;
    m_map[3].MakeCombatList().AddHead(made.release());
    battle.AddUnit(&enemy, true);
    battle.AddUnit(&m_army, false);
    m_player->ShowWindow(CProvinceListWindow::kWindowNumber);
    struct Case {
        int sort;
        std::vector<int> listed;
    };
    const Case cases[] = {
        {CProvinceListWindow::kByName, {6, 1, 2, 3}},        // "Alpha" and "alpha" as controlled
        {CProvinceListWindow::kBattlesFirst, {3, 2, 6, 1}},  // the battle, then the rest as controlled
        {CProvinceListWindow::kByDivisions, {3, 2, 6, 1}},   // three divisions in 3, none elsewhere
    };
    for (const Case& c : cases) {
        Sort(c.sort);
        EXPECT_EQ(m_list->GetSort(), c.sort);
        EXPECT_EQ(Listed(), c.listed) << c.sort;
    }
    // The sort survives closing; opening sorts afresh.
    m_player->ShowWindow(0);
    m_player->GetControlledProvinces() = {1, 3, 6, 2};
    m_player->ShowWindow(CProvinceListWindow::kWindowNumber);
    EXPECT_EQ(m_list->GetSort(), CProvinceListWindow::kByDivisions);
    EXPECT_EQ(Listed(), (std::vector<int>{3, 1, 6, 2}));
    battle.RemoveUnit(&enemy, true);
    battle.RemoveUnit(&m_army, false);
    enemy.SetLocation(0);
}

TEST_F(ProvinceListTest, AProvinceHeldByAnotherShowsTheControlledMark) {
    struct Case {
        int controller;
        int frame;
        const char* key;
    };
    const Case cases[] = {{1, 0, "PSL_OWNED"}, {2, 1, "PSL_CONTROLLED"}};
    for (const Case& c : cases) {
        m_map.SetController(2, c.controller);
        CIWProvSlot row(2, false);
        row.SetPosition(16, 128);
        row.Draw(0);
        ASSERT_NE(row.GetMark(), nullptr);
        EXPECT_EQ(row.GetMark()->GetCurrentFrame(), c.frame);
        EXPECT_STREQ(row.GetRollOverText(16 + 2, 128 + 2), g_text.Lookup(c.key));
    }
}

TEST_F(ProvinceListTest, ResourcePicturesOnlyForResourcesTheProvinceHas) {
    m_map[2].metal = 4.0f;
    m_map[2].oil = 2.0f;
    CIWProvSlot row(2, false);
    row.SetPosition(16, 128);
    row.Draw(0);
    const bool shown[] = {true, false, true, false};  // metal, energy, oil, rare materials
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Shown(row.GetResourcePicture(i)), shown[i]) << i;
    EXPECT_EQ(row.GetResourcePicture(2)->GetPosition().x,
              row.GetResourcePicture(0)->GetPosition().x + row.GetResourcePicture(0)->GetFrameWidth());
    EXPECT_FALSE(Shown(row.GetBattleMarker()));
}

TEST_F(ProvinceListTest, AClickSelectsTheProvinceAndOpensItsWindowExceptOverTrade) {
    struct Case {
        int window;
        int selected;
        int shownAfter;
    };
    const Case cases[] = {{0, 2, CIWProvSlot::kProvinceWindow}, {23, 0, 23}, {3, 2, 3}};
    for (const Case& c : cases) {
        DeselectMapProvince();
        m_player->m_activeWindowNumber = c.window;
        CIWProvSlot row(2, false);
        row.SetPosition(16, 128);
        row.Draw(0);
        CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, 16 + 60, 128 + 10);
        row.HandleEvent(&up);
        EXPECT_EQ(g_selectedProvince, c.selected) << c.window;
        EXPECT_EQ(m_player->m_activeWindowNumber, c.shownAfter) << c.window;
    }
}

}  // namespace
