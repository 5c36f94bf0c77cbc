/*
 * Drives the province list through synthetic mouse events and checks what its rows show. The
 * fixture names four provinces and hands them to the player in a fixed order, which the sort test
 * uses to tell a stable sort from an unstable one. That test works on the player's real window: it
 * clicks a sort button, then reads the rows back out of the window's list. The other tests build a
 * single row, place it and draw it before looking at its pictures or clicking it, because they
 * read what the draw has laid out.
 */
#include "combat/CombatKinds.h"
#include "core/Text.h"
#include "engine/draw/Font.h"
#include "engine/widgets/NewListBox.h"
#include "screens/ProvinceListSlot.h"
#include "screens/ProvinceListWindow.h"

#include "UnitWindowTestSupport.h"

#include <algorithm>
#include <memory>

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
        // A derived destructor runs before the base one, so the player and the map inherited from
        // the base still exist here.
        m_player->GetControlledProvinces().clear();
        CProvinceFixture::DeleteCombats();
    }
    std::vector<int> Listed() {
        std::vector<int> ids;
        // Only nodes that really are province rows count; the cast skips other widgets in the
        // list.
        for (auto* node = m_list->GetList().GetHeadNode(); node; node = node->next)
            if (const auto* row = dynamic_cast<const CIWProvSlot*>(node->value)) ids.push_back(row->GetProvince());
        return ids;
    }
    void Sort(int sort) {
        // Drawing comes first because the click is aimed at the button's position, four pixels in
        // from its corner. The null check leaves only this helper, not the test that called it.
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
    // The province's list takes the combat over from the smart pointer. The reference stays usable
    // until the fixture's destructor calls DeleteCombats.
    m_map[3].MakeCombatList().AddHead(made.release());
    battle.AddUnit(&enemy, true);
    battle.AddUnit(&m_army, false);
    m_player->ShowWindow(CProvinceListWindow::kWindowNumber);
    struct Case {
        int sort;
        std::vector<int> listed;
    };
    // By name, a compare that minds case would give 6, 3, 1, 2, since capitals sort before small
    // letters. The expected 6, 1, 2, 3 needs case ignored and 6 kept ahead of 1, as in the
    // controlled list.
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
    // The list changes while the window is closed. On opening, 3 leads with its divisions and the
    // rest follow in the new order 1, 6, 2.
    m_player->GetControlledProvinces() = {1, 3, 6, 2};
    m_player->ShowWindow(CProvinceListWindow::kWindowNumber);
    EXPECT_EQ(m_list->GetSort(), CProvinceListWindow::kByDivisions);
    EXPECT_EQ(Listed(), (std::vector<int>{3, 1, 6, 2}));
    // The enemy is a local while the battle outlives the test body, so the units are taken out of
    // it before the enemy is destroyed.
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
    // Oil starts where metal ends: the missing energy picture leaves no gap.
    EXPECT_EQ(row.GetResourcePicture(2)->GetPosition().x,
              row.GetResourcePicture(0)->GetPosition().x + row.GetResourcePicture(0)->GetFrameWidth());
    EXPECT_FALSE(Shown(row.GetBattleMarker()));
}

// A large province's full row (all four resources after an industry of three figures, ten
// divisions): its resource pictures end before the division count begins.
TEST_F(ProvinceListTest, ALargeProvincesResourcePicturesEndBeforeItsDivisionCount) {
    // The row measured in the game's own face, unloaded again for the tests that follow.
    ASSERT_TRUE(g_font14.Load("gfx\\fonts\\eurostilecond14.bmp", 14));
    // A scope guard: the custom deleter unloads the font even when an ASSERT below returns early.
    const std::unique_ptr<CFont, void (*)(CFont*)> unload(&g_font14, [](CFont* font) { font->Unload(); });
    CProvince& province = m_map[1];
    province.metal = province.energy = province.oil = province.rareMaterials = 5.0f;
    province.AddBuilding(kBuildingTypeIndustry, 400.0f);
    province.effectivity = 1.0f;
    m_player->nationalprovinces.push_back(1);  // its industry counts in full
    for (int k = 0; k < 8; ++k) m_army.AddDivision(0, "Reserves");
    // Adding a half tests the rounded figure: 99.6 would pass as 100, while 999.5 would fail as
    // 1000.
    ASSERT_GE(province.GetIndustryOutput() + 0.5f, 100.0f);
    ASSERT_LT(province.GetIndustryOutput() + 0.5f, 1000.0f);
    CIWProvSlot row(1, false);
    row.SetPosition(16, 128);
    row.Draw(0);
    int picturesEnd = 0;
    for (int i = 0; i < 4; ++i) {
        const CSprite* picture = row.GetResourcePicture(i);
        ASSERT_TRUE(Shown(picture)) << i;
        picturesEnd = std::max(picturesEnd, picture->GetPosition().x + picture->GetFrameWidth());
    }
    // The count's space is the width of "10" ending 200 pixels from the row's left edge at 16.
    EXPECT_LE(picturesEnd, 16 + 200 - g_font14.GetTextWidth("10"));
}

TEST_F(ProvinceListTest, AClickSelectsTheProvinceAndOpensItsWindowExceptOverTrade) {
    struct Case {
        int window;
        int selected;
        int shownAfter;
    };
    // With no window open the click selects 2 and opens the province window. Window 23 blocks
    // both, while window 3 lets the selection through but stays open itself.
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
