/*
 * Checks the tooltips the unit window gives for a point on the screen: the first text and the
 * delayed one that explains more. Each case brings a unit into some state, shows it, and asks for
 * the texts at a button's place. Expected texts mostly come from the text table by key, so a new
 * wording does not break the tests. Button looks are set at an event, which is why some cases
 * click an empty spot before asking.
 */
#include "core/GameDate.h"
#include "core/Text.h"
#include "engine/widgets/GenericButton.h"
#include "screens/UnitOrder.h"

#include "UnitWindowTestSupport.h"

#include <string>

namespace {

using UnitWindowRollOverTest = CUnitWindowWorld;

// Asks the window, not the sprite, at the middle of the sprite's frame, so whatever answers for
// that spot is what the test sees. A frame 40 wide at x 100 is asked at x 120. Without a sprite
// the result is null.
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
    // The rows must go from more divisions to fewer, since the loop below only takes divisions
    // away. The first text changes with the count; the delayed one is the same for both.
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

    // One enemy ship sunk by the fleet's destroyers: the button offers the list.
    CDivision& sinker = *m_fleet.m_divisions.front();
    // The wreck names its sinker by identity, not by pointer, so the sinker needs one that is not
    // null.
    if (sinker.GetID().IsNull()) sinker.AssignNewID();
    auto wreck = MakeDivision(22, "Wreck");
    wreck->AssignNewID();
    wreck->m_sunkBy = sinker.GetID();
    g_global->sunkShips.AddTail(wreck.get());
    // No event comes in between: the text follows the list of sunk ships as it is when asked.
    EXPECT_STREQ(TextOn(*m_window, m_window->GetButton(CUnitWindow::kKillsButton)), g_text.Lookup("VIEWSUNK_IRO"));
    // The list holds a plain pointer to the wreck, which the unique_ptr frees at the end of the
    // test, so the list is emptied first.
    g_global->sunkShips.RemoveAll();
}

TEST_F(UnitWindowRollOverTest, AnOpenOrderPanelAnswersForTheWholeWindow) {
    Show(m_army);
    ClickAt(600, 20);
    CSprite* reorganise = m_window->GetButton(CUnitWindow::kReorganiseButton);
    ASSERT_STREQ(TextOn(*m_window, reorganise), g_text.Lookup("UIW_REORG"));
    g_mousePos = CPoint(500, 300);
    m_player->OpenOrderPanel(3);
    CIWUnitOrder* panel = m_window->GetOrderPanel(CUnitWindow::kArmyPanel);
    ASSERT_NE(panel, nullptr);
    panel->Draw(0);
    // Over a window button and over the panel's own rows, the panel's texts are the window's.
    const CPoint on = panel->GetPosition();
    const CPoint points[] = {{reorganise->GetPosition().x + 2, reorganise->GetPosition().y + 2},
                             {on.x + 20, on.y + 30},
                             {on.x + 60, on.y + 60}};
    for (const CPoint& at : points) {
        // Each panel text is copied before the next question, because a returned pointer may lead
        // to a buffer that a later call fills again. The word (none) stands for null, so that a
        // missing text can be compared like any other.
        const char* panelFirst = panel->GetRollOverText(at.x, at.y);
        const std::string expectedFirst = panelFirst ? panelFirst : "(none)";
        const char* panelSecond = panel->GetDisabledRollOverText(at.x, at.y);
        const std::string expectedSecond = panelSecond ? panelSecond : "(none)";
        const char* first = m_window->GetRollOverText(at.x, at.y);
        const char* second = m_window->GetDisabledRollOverText(at.x, at.y);
        EXPECT_EQ(first ? std::string(first) : "(none)", expectedFirst) << at.x << "," << at.y;
        EXPECT_EQ(second ? std::string(second) : "(none)", expectedSecond) << at.x << "," << at.y;
    }
    // The reorganise button gave its own text before the panel opened; now it must not, which
    // shows that the panel really took over.
    EXPECT_STRNE(TextOn(*m_window, reorganise), g_text.Lookup("UIW_REORG"));
}

TEST_F(UnitWindowRollOverTest, ComposedTextsAreHeldToTheirBuffers) {
    // The leader's tooltip past the first chain's 22,048 and the offensive explanation past the
    // second chain's 8,192: each text ends short of its buffer's terminating zero.
    CVQLeader general;
    // 30,000 letters overrun the 22,048 of the first buffer, so 22,047 remain beside the
    // terminating zero. The 9,000 letters below are cut to 8,191 in the same way.
    general.m_name = std::string(30000, 'n');
    m_army.m_leader = &general;
    // The text table is shared with other tests, so the entry is copied here and stored back at
    // the end.
    const std::string kept = g_text.Lookup("UIW_OFFENSIVE_DELAYED");
    g_text.Store("UIW_OFFENSIVE_DELAYED", (std::string(9000, 'o') + " %.1f %.1f %.1f").c_str());
    // Plenty of supplies, oil and transport, so that no shortage text takes the place of the long
    // explanation.
    m_player->supplies = 1.0e6f;
    m_player->oil = 1.0e6f;
    m_player->tcCapacity = 1000;
    Show(m_army);
    const char* leader = TextOn(*m_window, m_window->GetLeaderButton());
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(std::string(leader).size(), 22047u);
    const char* offensive = TextOn(*m_window, m_window->GetButton(CUnitWindow::kOffensiveButton), true);
    ASSERT_NE(offensive, nullptr);
    EXPECT_EQ(std::string(offensive).rfind("ooo", 0), 0u);
    EXPECT_EQ(std::string(offensive).size(), 8191u);
    m_army.m_leader = nullptr;
    g_text.Store("UIW_OFFENSIVE_DELAYED", kept.c_str());
}

TEST_F(UnitWindowRollOverTest, ALeaderNotYetInCommandStartsWithTheDateHeTakesOver) {
    CVQLeader general;
    general.m_name = "Hart";
    m_army.m_leader = &general;
    m_army.m_leaderArrival = GetCurrentDate();
    // Two days ahead of the current date, so the leader is assigned but not yet in command.
    m_army.m_leaderArrival.AddHours(48);
    Show(m_army);
    const std::string text = TextOn(*m_window, m_window->GetLeaderButton());
    // Only the first ten characters of the entry are compared, as the finished text goes on with a
    // date filled in.
    const std::string first = std::string(g_text.Lookup("DELAY_LEADER")).substr(0, 10);
    EXPECT_EQ(text.rfind(first, 0), 0u) << text;
    EXPECT_NE(text.find(" \n \n"), std::string::npos) << text;
    EXPECT_STREQ(TextOn(*m_window, m_window->GetLeaderButton(), true), g_text.Lookup("UIW_LEADERBUTTON"));
    m_army.m_leader = nullptr;
}

// Both stocks are at zero, yet the divisions still hold supplies of their own, so the explanation
// must name the fuel and leave the supplies out.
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
    // The button's place is noted while the unit still exists. The selection is emptied before the
    // unit is deleted, so it keeps no dangling pointer, and the window, still open, must then
    // answer null to both questions.
    const CPoint at = order->GetPosition();
    m_player->GetSelection().RemoveAll();
    doomed.reset();
    EXPECT_EQ(m_window->GetRollOverText(at.x + 2, at.y + 2), nullptr);
    EXPECT_EQ(m_window->GetDisabledRollOverText(at.x + 2, at.y + 2), nullptr);
}

}  // namespace
