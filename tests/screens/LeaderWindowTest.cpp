// The leader window: who is offered, how the sort buttons order them, when promotion is
// refused, that drawing changes no leader, and the automation boxes of the settings record.
#include "DeployWorld.h"

#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "military/Leader.h"
#include "screens/LeaderWindow.h"

namespace {

// Leaders made here belong to the global g_leaders, while m_made keeps plain pointers to them so
// that the destructor can find and drop exactly these. A test may change a leader through the
// returned pointer at any time before the fixture goes.
class LeaderWindowTest : public CDeployWorld {
protected:
    // Marks country 1 as played by a human. The check-box test clears the flag halfway through to
    // see the boxes locked, and the destructor sets it back to 0 for the next test.
    LeaderWindowTest() { g_humanPlayerFlags[1] = 1; }
    ~LeaderWindowTest() override {
        // Both directions of the link between unit and leader are cut before erase_if destroys the
        // leaders. The units are members of the base class and outlive this body, so they would
        // otherwise keep pointers to freed leaders.
        m_army.m_leader = nullptr;
        m_air.m_leader = nullptr;
        for (CVQLeader* leader : m_made) leader->m_unit = nullptr;
        std::erase_if(g_leaders, [&](const auto& held) {
            return std::find(m_made.begin(), m_made.end(), held.get()) != m_made.end();
        });
        g_humanPlayerFlags[1] = 0;
    }
    // The experience starts exactly at the threshold of the given skill, and the years 1930 to
    // 1960 put the leader in service at the test date. Tests that need a leader outside his years
    // overwrite one of the two afterwards.
    CVQLeader* AddLeader(const char* name, int kind, int rank, int skill) {
        auto leader = std::make_unique<CVQLeader>();
        leader->AssignNewId();
        leader->m_name = name;
        leader->m_kind = kind;
        leader->m_rank = rank;
        leader->m_skill = skill;
        leader->m_experience = CVQLeader::ExperienceThreshold(skill);
        leader->m_countryId = 1;
        leader->m_country = m_player.get();
        leader->m_startYear = 1930;
        leader->m_endYear = 1960;
        CVQLeader* made = leader.get();
        g_leaders.push_back(std::move(leader));
        m_made.push_back(made);
        return made;
    }
    CLeaderWindow& Window() { return *static_cast<CLeaderWindow*>(m_player->GetWindow(CLeaderWindow::kWindowNumber)); }
    // Shows the window on the army's commander.
    void ShowOnArmy(CVQLeader& commander) {
        m_army.SetLeader(commander.GetID());
        m_player->GetSelection().Clear();
        m_player->SelectUnit(&m_army);
        m_player->ShowWindow(CLeaderWindow::kWindowNumber);
        Window().Draw(0);
    }
    // Gives the names in row order. Rows that are no leader slots, and slots whose leader can't be
    // found, are passed over.
    std::vector<std::string> Listed() {
        std::vector<std::string> names;
        for (auto* node = Window().GetList().GetHeadNode(); node; node = node->next)
            if (const auto* row = dynamic_cast<const CIWLeaderSlot*>(node->value); row && row->FindLeader())
                names.push_back(row->FindLeader()->m_name);
        return names;
    }
    void ClickSortButton(int sort) {
        Window().Draw(0);
        Click(Window(), Window().GetSortButton(sort));
    }

    std::vector<CVQLeader*> m_made;
};

TEST_F(LeaderWindowTest, CandidatesAreAvailableLeadersOfTheUnitsKind) {
    CVQLeader* commander = AddLeader("Commander", 0, 2, 3);
    AddLeader("Ready", 0, 3, 1);
    AddLeader("Admiral", 1, 0, 5);
    AddLeader("Airman", 2, 0, 5);
    // The start year 1950 keeps this leader out in both cases. The end year 1939 keeps "Retired"
    // out only while historical deaths are on, and the dormant flag excludes its leader whatever
    // the setting says.
    CVQLeader* future = AddLeader("Future", 0, 3, 1);
    future->m_startYear = 1950;
    CVQLeader* retired = AddLeader("Retired", 0, 3, 1);
    retired->m_endYear = 1939;
    CVQLeader* dormant = AddLeader("Dormant", 0, 3, 1);
    dormant->m_dormant = true;
    struct Case {
        int historicalDeaths;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, {"Commander", "Ready", "Retired"}},
        {1, {"Commander", "Ready"}},
    };
    for (const Case& c : cases) {
        m_settings.SetRecordInt(kSettingsHistoricalDeaths, c.historicalDeaths);
        ShowOnArmy(*commander);
        std::vector<std::string> listed = Listed();
        // Sorting the names makes the comparison independent of the window's own row order, which
        // the next test covers.
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, c.expected) << "historical deaths " << c.historicalDeaths;
    }
    EXPECT_TRUE(m_player->GetSelection().IsEmpty()) << "opening empties the selection";
}

// The steps share one window and build on each other: a second click on the same button reverses
// the order, while a change of button starts in that button's own direction. Skill starts with the
// highest (10, 9, 3), rank with the lowest number (1, 2, 3), and names ignore case, so "alpha"
// precedes "Bravo".
TEST_F(LeaderWindowTest, SortButtonsOrderAndReverse) {
    CVQLeader* commander = AddLeader("Bravo", 0, 2, 3);
    AddLeader("alpha", 0, 1, 10);
    AddLeader("Charlie", 0, 3, 9);
    ShowOnArmy(*commander);
    struct Step {
        int button;
        std::vector<std::string> expected;
    };
    const Step steps[] = {
        {CLeaderWindow::kBySkill, {"alpha", "Charlie", "Bravo"}},
        {CLeaderWindow::kBySkill, {"Bravo", "Charlie", "alpha"}},
        {CLeaderWindow::kBySkill, {"alpha", "Charlie", "Bravo"}},
        {CLeaderWindow::kByRank, {"alpha", "Bravo", "Charlie"}},
        {CLeaderWindow::kByName, {"alpha", "Bravo", "Charlie"}},
        {CLeaderWindow::kByName, {"Charlie", "Bravo", "alpha"}},
        // Without traits the key is the skill as text: " 10" comes before " 3" and " 9".
        {CLeaderWindow::kByTraits, {"alpha", "Bravo", "Charlie"}},
    };
    for (const Step& step : steps) {
        ClickSortButton(step.button);
        EXPECT_EQ(Listed(), step.expected) << "sort " << step.button;
    }
}

TEST_F(LeaderWindowTest, TraitKeysCompareTheSkillAsText) {
    CVQLeader* ten = AddLeader("Ten", 0, 3, 10);
    CVQLeader* nine = AddLeader("Nine", 0, 3, 9);
    EXPECT_LT(LeaderTraitKey(*ten), LeaderTraitKey(*nine));
    // The same trait bit goes to both leaders, so the trait part of the key ties and the skill
    // text decides again: "10" sorts before "9" because '1' is less than '9'.
    ten->m_traits = 1 << 4;
    nine->m_traits = 1 << 4;
    EXPECT_LT(LeaderTraitKey(*ten), LeaderTraitKey(*nine)) << "at equal traits";
}

TEST_F(LeaderWindowTest, PromotionIsRefusedAtTheTopRankOrWithoutSkill) {
    CVQLeader* commander = AddLeader("Commander", 0, 2, 3);
    struct Case {
        int rank;
        int skill;
        bool enabled;
        const char* text;
    };
    // Rank 0 is the top, so it refuses promotion even with skill 3, and skill 0 refuses it at rank
    // 2. Each refusal has its own roll-over text.
    const Case cases[] = {
        {2, 3, true, "LEADER_PROMOTE_IRO1"},
        {0, 3, false, "LEADER_PROMOTE_IRO2"},
        {2, 0, false, "LEADER_PROMOTE_IRO3"},
    };
    for (const Case& c : cases) {
        commander->m_rank = c.rank;
        commander->m_skill = c.skill;
        ShowOnArmy(*commander);
        // The window was reopened on changed values; a tick and a drawing let the button take its
        // new state and place before both are read.
        Tick(Window());
        Window().Draw(0);
        CVQGenericButton* promote = Window().GetPromoteButton();
        EXPECT_EQ(!promote->IsDisabled(), c.enabled) << c.text;
        const CPoint at = promote->GetPosition();
        const char* text = Window().GetRollOverText(at.x + promote->GetFrameWidth() / 2, at.y + promote->GetFrameHeight() / 2);
        EXPECT_STREQ(text, g_text.Lookup(c.text));
    }
}

TEST_F(LeaderWindowTest, DrawingLeavesTheExperienceAlone) {
    CVQLeader* commander = AddLeader("Commander", 0, 2, 3);
    commander->m_experience = 5.0f;  // below the threshold of skill 3 (40)
    // With 5 of the 40 points needed the percentage is held at 0 instead of going negative. Later
    // 60 gives (60 - 40) / (80 - 40) = 50 percent.
    ShowOnArmy(*commander);
    Window().Draw(0);
    Window().Draw(0);
    EXPECT_EQ(commander->m_experience, 5.0f);
    EXPECT_EQ(LeaderExperiencePercent(*commander), 0.0);
    commander->m_experience = 60.0f;  // halfway from 40 to 80
    EXPECT_DOUBLE_EQ(LeaderExperiencePercent(*commander), 50.0);
    commander->m_skill = 40;  // held to the last threshold
    EXPECT_GE(LeaderExperiencePercent(*commander), 0.0);
    EXPECT_LT(LeaderExperiencePercent(*commander), 1.0);
}

TEST_F(LeaderWindowTest, CheckBoxesWriteTheSettingsForTheLocalHumanOnly) {
    CVQLeader* commander = AddLeader("Commander", 0, 2, 3);
    m_settings.SetRecordInt(kSettingsAutoPromoteLeaders, 0);
    m_settings.SetRecordInt(kSettingsAutoAssignLeaders, 1);
    ShowOnArmy(*commander);
    Click(Window(), Window().GetPromotionBox());
    EXPECT_EQ(m_settings.GetRecordInt(kSettingsAutoPromoteLeaders), 1);
    EXPECT_EQ(m_settings.GetRecordInt(kSettingsAutoAssignLeaders), 1);
    g_humanPlayerFlags[1] = 0;
    // The cleared flag shows in the box only after a drawing. The click that follows then meets a
    // disabled box, and the record keeps its 1.
    Window().Draw(0);
    Click(Window(), Window().GetAssignmentBox());
    EXPECT_TRUE(Window().GetAssignmentBox()->IsDisabled());
    EXPECT_EQ(m_settings.GetRecordInt(kSettingsAutoAssignLeaders), 1) << "a remote player's box keeps its state";
    EXPECT_EQ(m_settings.GetRecordInt(kSettingsAutoPromoteLeaders), 1);
}

TEST_F(LeaderWindowTest, GivingCommandPostsTheReplacement) {
    CVQLeader* commander = AddLeader("Commander", 0, 2, 3);
    CVQLeader* other = AddLeader("Other", 0, 3, 1);
    ShowOnArmy(*commander);
    CIWLeaderSlot* row = nullptr;
    for (auto* node = Window().GetList().GetHeadNode(); node; node = node->next)
        if (auto* slot = dynamic_cast<CIWLeaderSlot*>(node->value); slot && slot->GetLeaderId() == other->GetID()) row = slot;
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->GetPortrait(), nullptr);
    // Throws away the events that opening the window produced, so that the check at the end sees
    // only what the click on the portrait posts.
    TakeTypes();
    // The portrait is drawn at half its picture's size.
    const CPoint at = row->GetPortrait()->GetPosition();
    ClickAt(Window(), at.x + 4, at.y + 4);
    g_scheduler.RunAllDue();
    EXPECT_TRUE(Has(TakeTypes(), _CVQEVT_REPLACE_LEADER_));
}

}  // namespace
