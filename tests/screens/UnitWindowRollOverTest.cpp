#include "core/GameDate.h"
#include "core/Text.h"
#include "engine/widgets/GenericButton.h"

#include "UnitWindowTestSupport.h"

#include <string>

namespace {

using UnitWindowRollOverTest = CUnitWindowWorld;

const char* TextOn(CUnitWindow& window, CSprite* sprite, bool delayed = false) {
    if (!sprite) return nullptr;
    const CPoint at = sprite->GetPosition();
    const int x = at.x + sprite->GetFrameWidth() / 2;
    const int y = at.y + sprite->GetFrameHeight() / 2;
    return delayed ? window.GetDisabledRollOverText(x, y) : window.GetRollOverText(x, y);
}

TEST_F(UnitWindowRollOverTest, TheReorganiseButtonOfOneDivisionSaysItCannot) {
    struct Case {
        int divisions;
        const char* key;
    };
    const Case cases[] = {{2, "UIW_REORG"}, {1, "UIW_REORG_DIS"}};
    for (const Case& c : cases) {
        while (static_cast<int>(m_army.m_divisions.size()) > c.divisions)
            m_army.TakeDivision(m_army.m_divisions.back().get());
        Show(m_army);
        ClickAt(600, 20);  // any event sets the buttons' looks
        EXPECT_STREQ(TextOn(*m_window, m_window->GetButton(CUnitWindow::kReorganiseButton)), g_text.Lookup(c.key));
        EXPECT_STREQ(TextOn(*m_window, m_window->GetButton(CUnitWindow::kReorganiseButton), true),
                     g_text.Lookup("UIW_REORG_DESC"));
    }
}

TEST_F(UnitWindowRollOverTest, AFleetThatSankNothingSaysSo) {
    Show(m_fleet);
    ClickAt(600, 20);
    EXPECT_STREQ(TextOn(*m_window, m_window->GetButton(CUnitWindow::kKillsButton)), g_text.Lookup("NOSUNK_IRO"));
}

TEST_F(UnitWindowRollOverTest, ALeaderNotYetInCommandStartsWithTheDateHeTakesOver) {
    CVQLeader general;
    general.m_name = "Hart";
    m_army.m_leader = &general;
    m_army.m_leaderArrival = GetCurrentDate();
    m_army.m_leaderArrival.AddHours(48);
    Show(m_army);
    const std::string text = TextOn(*m_window, m_window->GetLeaderButton());
    const std::string first = std::string(g_text.Lookup("DELAY_LEADER")).substr(0, 10);
    EXPECT_EQ(text.rfind(first, 0), 0u) << text;
    EXPECT_NE(text.find(" \n \n"), std::string::npos) << text;
    EXPECT_STREQ(TextOn(*m_window, m_window->GetLeaderButton(), true), g_text.Lookup("UIW_LEADERBUTTON"));
    m_army.m_leader = nullptr;
}

TEST_F(UnitWindowRollOverTest, AShortageOfSuppliesAndFuelExplainsOnlyTheFuel) {
    m_player->supplies = 0.0f;
    m_player->oil = 0.0f;
    m_player->tcCapacity = 10;  // transport enough for the supplies to reach the army
    for (const auto& division : m_army.m_divisions) {
        division->SetSupplyConsumption(5.0f);
        division->SetFuelConsumption(5.0f);
        division->m_supplies = 1.0f;  // in supply
    }
    Show(m_army);
    const std::string text = TextOn(*m_window, m_window->GetButton(CUnitWindow::kOffensiveButton), true);
    const std::string fuel = std::string(g_text.Lookup("UIW_OFFENSIVE_NO_FUEL")).substr(4);
    EXPECT_NE(text.find(fuel), std::string::npos) << text;
    EXPECT_EQ(text.find("supplies short"), std::string::npos) << text;
}

TEST_F(UnitWindowRollOverTest, AUnitThatIsGoneHasNoTexts) {
    auto doomed = std::make_unique<CVQLandUnit>(1);
    doomed->AssignNewID();
    doomed->SetLocation(2);
    Show(*doomed);
    CSprite* order = m_window->GetButton(CUnitWindow::kOrderButton);
    const CPoint at = order->GetPosition();
    m_player->GetSelection().RemoveAll();
    doomed.reset();
    EXPECT_EQ(m_window->GetRollOverText(at.x + 2, at.y + 2), nullptr);
    EXPECT_EQ(m_window->GetDisabledRollOverText(at.x + 2, at.y + 2), nullptr);
}

}  // namespace
