// The tech tree and the abandon-doctrine question: buttons per position with one selection,
// prerequisite outlines on every copy, blueprint marks, markers of deactivated technologies, and
// the question's size, its removal order and the tree it leaves behind.
#include "TechTestSupport.h"

#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NiceMsgBox.h"
#include "screens/TechAbandonDialog.h"

#include <algorithm>

namespace {

// Tests of the technology tree in two ways: most build a CTechTree on their own and click it
// directly, while the doctrine tests go through the whole window, whose tree and abandon button
// depend on each other.
class TechTreeTest : public CTechnologyWindowTest {
protected:
    // Counts the selected buttons over the whole tree, so a second one left pressed shows up as 2.
    static int Pressed(const CTechTree& tree) {
        return static_cast<int>(std::count_if(tree.GetButtons().begin(), tree.GetButtons().end(),
                                              [](const auto& b) { return b->IsSelected(); }));
    }
    // Presses and releases on the same point of the button. The tests give the tree its position
    // before calling this, since the click is in screen coordinates.
    void ClickButton(CTechTree& tree, size_t index) {
        const CPoint at = TreePoint(*tree.GetButtons()[index]);
        Press(tree, at.x, at.y);
        Release(tree, at.x, at.y);
    }
    // Takes the player's way through the window: the area's button first, which makes the tree,
    // then one of the tree's buttons. The last draw comes before the tests read where the abandon
    // button stands.
    void OpenTreeAndChoose(int category, size_t index) {
        m_window->Open();
        m_window->Draw(0);
        const CPoint at = Centre(*m_window->GetCategoryButton(category));
        Click(at.x, at.y);
        const CPoint button = TreePoint(*m_window->GetTree()->GetButtons()[index]);
        Click(button.x, button.y);
        m_window->Draw(0);
    }
};

TEST_F(TechTreeTest, EveryPositionIsAButtonAndOneSelectionCoversTheApplication) {
    AddTech(101, kPlainArea, {{10, 10}, {150, 10}, {290, 10}});
    AddTech(102, kPlainArea, {});  // no position: no button
    AddTech(103, kPlainArea, {{10, 100}});
    CTechTree tree(kPlainArea);
    tree.SetPosition(CTechTree::kX, CTechTree::kY);
    // Three positions of 101, none of 102 and one of 103 make four buttons. Indices 0 to 2 belong
    // to 101 and index 3 to 103, which the clicks below rely on.
    ASSERT_EQ(tree.GetButtons().size(), 4u);
    EXPECT_EQ(tree.GetSelectedApplication(), nullptr) << "a new tree has no selection";
    ClickButton(tree, 1);
    EXPECT_EQ(tree.GetSelectedApplication()->GetID(), Tech(101));
    EXPECT_EQ(Pressed(tree), 1);
    EXPECT_TRUE(tree.GetButtons()[1]->IsSelected());
    ClickButton(tree, 3);
    EXPECT_EQ(tree.GetSelectedApplication()->GetID(), Tech(103));
    EXPECT_EQ(Pressed(tree), 1);
    // The button chosen before must also look released, not just lose its selected flag.
    EXPECT_EQ(tree.GetButtons()[1]->GetCurrentFrame(), CVQBtn::kFrameUp);
}

TEST_F(TechTreeTest, ButtonsArePicturedByResearchStateAtBuildTime) {
    struct Case {
        const char* name;
        bool known, deactivated;
        const char* picture;
    } const kCases[] = {
        {"researchable", false, false, "button_tech_normal.bmp"},
        {"known", true, false, "button_tech_done.bmp"},
        {"deactivated", false, true, "button_tech_disabled.bmp"},
    };
    AddTech(101, kPlainArea);
    for (const Case& c : kCases) {
        // The player outlives each round, so both lists are emptied or an earlier case would
        // decide the picture of the next.
        m_player->techapps.RemoveAll();
        m_player->deactivate.RemoveAll();
        if (c.known) m_player->techapps.AddTail(Tech(101));
        if (c.deactivated) m_player->deactivate.AddTail(Tech(101));
        // Built only after the lists are set, because the picture is checked without any later
        // draw or event.
        CTechTree tree(kPlainArea);
        EXPECT_NE(tree.GetButtons()[0]->GetImage()->GetPath().find(c.picture), std::string::npos) << c.name;
    }
}

TEST_F(TechTreeTest, PrerequisitesAreOutlinedOnEveryCopyAndBlueprintsOnlyWhenUnknown) {
    AddTech(101, kPlainArea, {{10, 10}, {150, 10}});
    AddTech(102, kPlainArea, {{10, 100}});
    // The two prerequisites go in through separate lists, 101 in the first and 102 in the second,
    // and both kinds must be outlined.
    AddTech(103, kPlainArea, {{10, 200}}, {{0, 3, false}}, {101}, {102});
    AddTech(104, kPlainArea, {{150, 200}});
    m_player->blueprints.AddTail(Tech(101));
    m_player->blueprints.AddTail(Tech(102));
    m_player->techapps.AddTail(Tech(102));
    CTechTree tree(kPlainArea);
    tree.SetPosition(CTechTree::kX, CTechTree::kY);
    // Index 3 is 103: 101 takes indices 0 and 1 with its two positions, and 102 takes 2.
    ClickButton(tree, 3);
    ASSERT_EQ(tree.GetSelectedApplication()->GetID(), Tech(103));
    tree.Draw(0);
    // In button order: both copies of 101, then 102, 103 and 104. The chosen 103 does not outline
    // itself, and 104 is unrelated to it.
    const bool outlined[] = {true, true, true, false, false};
    const bool blueprint[] = {true, true, false, false, false};  // 102 is known already
    for (size_t i = 0; i < tree.GetButtons().size(); ++i) {
        EXPECT_EQ(tree.GetButtons()[i]->DrewOutline(), outlined[i]) << i;
        EXPECT_EQ(tree.GetButtons()[i]->DrewBlueprint(), blueprint[i]) << i;
    }
}

TEST_F(TechTreeTest, AMarkerOfADeactivatedTechnologyIsDrawnDisabled) {
    // The events must be in the area before the tree is built from it. No application is added for
    // 101 or 102, so the marker's state rests on the identity in the event and the player's
    // deactivated list.
    auto& events = g_technologies[kPlainArea]->events;
    events.push_back({1, 101, CPoint(10, 300)});
    events.push_back({2, 102, CPoint(60, 300)});
    m_player->deactivate.AddTail(Tech(102));
    CTechTree tree(kPlainArea);
    tree.SetPosition(CTechTree::kX, CTechTree::kY);
    tree.Draw(0);
    EXPECT_FALSE(tree.GetMarkers()[0]->IsDisabled());
    EXPECT_TRUE(tree.GetMarkers()[1]->IsDisabled());
    EXPECT_EQ(tree.GetMarkers()[1]->GetCurrentFrame(), CVQBtn::kFrameDisabled);
    // The point lies two pixels inside the first marker, which starts at 10, 300 in the tree.
    EXPECT_EQ(tree.GetRollOverText(CTechTree::kX + 12, CTechTree::kY + 302), nullptr) << "no such scripted event";
}

TEST_F(TechTreeTest, AbandoningADoctrineAsksSendsTheRemovalAndRebuildsTheTree) {
    CTechnologyApp& doctrine = AddTech(601, kDoctrineArea);
    doctrine.SetName("A doctrine with a rather long name indeed");
    m_player->techapps.AddTail(Tech(601));
    OpenTreeAndChoose(kDoctrineArea, 0);
    ASSERT_EQ(m_window->GetAbandonable(), &doctrine);
    EXPECT_EQ(m_window->GetAbandonButton()->GetPosition(), CPoint(544, 736));

    // Cancel sends nothing.
    const int boxes = g_openMessageBoxes;
    // Held by pointer so the test can end the window's life midway and see the count of open boxes
    // fall again.
    auto cancelled = std::make_unique<CAbondonDoctrineWindow>(doctrine);
    EXPECT_EQ(g_openMessageBoxes, boxes + 1);
    cancelled->Draw(0);
    const CPoint no = Centre(*cancelled->GetCancelButton());
    Press(*cancelled, no.x, no.y);
    // The answer asks the caller to delete the window. The test is the caller here, so it takes
    // the window off the list and destroys it itself.
    EXPECT_EQ(Release(*cancelled, no.x, no.y), kEventHandledDelete);
    RemoveFromWindowList(cancelled.get());
    cancelled.reset();
    EXPECT_EQ(g_openMessageBoxes, boxes);
    EXPECT_TRUE(m_player->techapps.Contains(Tech(601)));

    // The question is as wide as its text and 64 more, in whole frame tiles.
    CAbondonDoctrineWindow dialog(doctrine);
    const int text = TechFont14()->GetTextWidth(dialog.GetQuestion().c_str());
    // The integer division rounds down to a multiple of 16: a text of 300 gives 364, then 22
    // tiles, so a width of 352.
    EXPECT_EQ(dialog.GetWidth(), (text + 64) / 16 * 16);
    EXPECT_NE(dialog.GetQuestion().find(doctrine.GetName()), std::string::npos);
    dialog.Draw(0);
    const CPoint yes = Centre(*dialog.GetOkButton());
    Press(dialog, yes.x, yes.y);
    EXPECT_EQ(Release(dialog, yes.x, yes.y), kEventHandledDelete);
    // This window lives on the stack, so it must leave the window list before the test returns, or
    // the list would keep a pointer to a dead object.
    RemoveFromWindowList(&dialog);

    // 405 ran here: the doctrine is a blueprint now, and the tree was built again without a
    // selection.
    EXPECT_FALSE(m_player->techapps.Contains(Tech(601)));
    EXPECT_TRUE(m_player->blueprints.Contains(Tech(601)));
    ASSERT_NE(m_window->GetTree(), nullptr);
    EXPECT_EQ(m_window->GetTree()->GetCategory(), kDoctrineArea);
    EXPECT_EQ(m_window->GetTree()->GetSelectedApplication(), nullptr);
    EXPECT_EQ(m_window->GetAbandonable(), nullptr);
}

TEST_F(TechTreeTest, TheAbandonButtonOpensTheQuestionOnlyForAnOpenDoctrine) {
    CTechnologyApp& doctrine = AddTech(601, kDoctrineArea);
    // 602 has 601 as its prerequisite, which makes it the follower that can hold the doctrine in
    // place.
    AddTech(602, kDoctrineArea, {{160, 20}}, {{0, 3, false}}, {601});
    struct Case {
        const char* name;
        bool followerKnown;
        bool open;
    } const kCases[] = {{"a known doctrine", false, true}, {"a known follower holds it", true, false}};
    for (const Case& c : kCases) {
        m_player->techapps.RemoveAll();
        m_player->techapps.AddTail(Tech(601));
        if (c.followerKnown) m_player->techapps.AddTail(Tech(602));
        // The application is shared by both rounds, so this flag is reset by hand along with the
        // player's lists.
        doctrine.followersBuilt = false;
        OpenTreeAndChoose(kDoctrineArea, 0);
        EXPECT_EQ(m_window->GetAbandonable() != nullptr, c.open) << c.name;
        // A negative x is how the button is kept out of sight, so the position tells whether it is
        // offered.
        EXPECT_EQ(m_window->GetAbandonButton()->GetPosition().x >= 0, c.open) << c.name;
    }
}

}  // namespace
