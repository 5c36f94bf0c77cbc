// The technology window: the slot count, the rows that follow the slots after the hour's
// tidying, the team selection, the start and cancel orders with their payloads and enabling,
// and what switched-off research leaves.
#include "TechTestSupport.h"

#include "ProvinceFixture.h"

#include "country/ResearchSlots.h"
#include "events/CommandEvents.h"
#include "events/EventRecords.h"
#include "events/servers/ServerEvents.h"

namespace {

class TechWindowTest : public CTechnologyWindowTest {
protected:
    // The row of slot index at its place in the list, clicked.
    void ClickRow(int index) {
        m_window->Draw(0);
        CIWTechTeamSlot* row = Row(index);
        ASSERT_NE(row, nullptr);
        Click(row->GetX() + 20, row->GetY() + 30);
    }
    void ChooseCategoryAndTech(int category, int buttonIndex) {
        m_window->Draw(0);
        Click(Centre(*m_window->GetCategoryButton(category)).x, Centre(*m_window->GetCategoryButton(category)).y);
        ASSERT_NE(m_window->GetTree(), nullptr);
        const CPoint at = TreePoint(*m_window->GetTree()->GetButtons()[static_cast<size_t>(buttonIndex)]);
        Click(at.x, at.y);
        m_window->Draw(0);
    }
};

TEST_F(TechWindowTest, ActiveSlotsFollowTheLimitAndTheBaseIc) {
    struct Case {
        float maxSlots, icPerSlot;
        int ic;
        int limit, active;
    } const kCases[] = {
        {5.0f, 20.0f, 45, 5, 3},   // 45 / 20 + 1 = 3.25
        {5.0f, 20.0f, 100, 5, 5},  // 6 is held to the limit
        {5.4f, 20.0f, 100, 5, 5},  // the limit rounds down
        {5.5f, 20.0f, 200, 6, 6},  // and up
        {5.0f, 20.0f, 0, 5, 1},    // no IC still opens one slot
        {5.0f, 0.0f, 10, 5, 5},    // no IC per slot opens every slot
        {5.0f, 1e-30f, 100000, 5, 5},
    };
    for (const Case& c : kCases) {
        m_global.miscResearch[8] = c.maxSlots;
        m_global.miscResearch[9] = c.icPerSlot;
        m_player->icBaseRounded = c.ic;
        EXPECT_EQ(ResearchSlotLimit(), c.limit) << c.maxSlots;
        EXPECT_EQ(ActiveResearchSlots(*m_player), c.active) << c.maxSlots << " " << c.icPerSlot << " " << c.ic;
    }
}

TEST_F(TechWindowTest, TidyingMovesResearchersIntoFreeActiveSlotsAndClearsIdleOnes) {
    CTechnologyApp& app = AddTech(101, kPlainArea);
    struct Case {
        const char* name;
        bool lowBusy;       // the team in slot 0 researches
        bool highBusy;      // the team in slot 4 researches
        bool lowEmpty;      // slot 0 is empty
        int expectLow;      // which team slot 0 holds after: 0 none, 1 low, 2 high
        int expectHigh;
    } const kCases[] = {
        {"a researcher moves to an empty slot", false, true, true, 2, 0},
        {"a researcher replaces an idle team", false, true, false, 2, 0},
        {"a researcher stays when no slot is free", true, true, false, 1, 2},
        {"an idle team beyond the count is cleared", true, false, false, 1, 0},
    };
    for (const Case& c : kCases) {
        m_player->application.clear();
        m_player->tech_team.RemoveAll();
        m_teams.clear();
        m_player->team_slots.assign(5, CVQID());
        CTechnologyTeam& low = AddTeam();
        CTechnologyTeam& high = AddTeam();
        if (!c.lowEmpty) Seat(0, low);
        Seat(4, high);
        if (c.lowBusy) AddProject(low, app);
        if (c.highBusy) AddProject(high, app);
        m_player->icBaseRounded = 0;  // one active slot
        TidyResearchSlots(*m_player);
        auto who = [&](const CVQID& id) { return id == low.GetID() ? 1 : id == high.GetID() ? 2 : 0; };
        EXPECT_EQ(who(m_player->team_slots[0]), c.expectLow) << c.name;
        EXPECT_EQ(who(m_player->team_slots[4]), c.expectHigh) << c.name;
        for (int i = 1; i < 4; ++i) EXPECT_TRUE(m_player->team_slots[static_cast<size_t>(i)].IsNull()) << c.name;
    }
}

TEST_F(TechWindowTest, SlotsStayInsideTheArrayWhateverTheRulesSay) {
    CTechnologyApp& app = AddTech(101, kPlainArea);
    CTechnologyTeam& team = AddTeam();
    AddProject(team, app);
    m_player->team_slots.assign(2, CVQID());
    Seat(1, team);
    m_global.miscResearch[8] = 9.0f;  // more slots than the array holds
    m_player->icBaseRounded = 0;
    EXPECT_TRUE(TidyResearchSlots(*m_player));
    EXPECT_EQ(m_player->team_slots.size(), 2u);
    EXPECT_EQ(m_player->team_slots[0], team.GetID());
    m_window->Open();
    SendTick(*m_window);
    EXPECT_EQ(RowSlots(), (std::vector<int>{0}));
}

TEST_F(TechWindowTest, RowsFollowTheSlotsAfterTheHourAndKeepTheSelection) {
    CTechnologyApp& app = AddTech(101, kPlainArea);
    CTechnologyTeam& a = AddTeam();
    CTechnologyTeam& b = AddTeam();
    CTechnologyTeam& researcher = AddTeam();
    Seat(0, a);
    Seat(1, b);
    Seat(4, researcher);
    AddProject(researcher, app);
    m_player->icBaseRounded = 45;  // three active slots
    m_window->Open();
    // Slots 0..2, then the researcher beyond the count.
    EXPECT_EQ(RowSlots(), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(Row(3)->GetTeam(), &researcher);
    m_window->GetTeamList()->SelectRow(Row(1));

    // The hour moves the researcher into slot 0, whose team has no project; the next event
    // rebuilds the rows.
    EXPECT_TRUE(TidyResearchSlots(*m_player));
    SendTick(*m_window);
    EXPECT_EQ(RowSlots(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Row(0)->GetTeam(), &researcher);
    EXPECT_EQ(Row(2)->GetTeam(), nullptr);
    EXPECT_EQ(m_window->GetTeamList()->GetSelected(), Row(1)) << "the selection keeps its place";
    EXPECT_TRUE(Row(1)->m_selected);

    // A gone team leaves its row showing no team.
    m_player->tech_team.Remove(&b);
    m_teams.erase(m_teams.begin() + 1);
    SendTick(*m_window);
    EXPECT_EQ(Row(1)->GetTeam(), nullptr);
}

// A researcher beyond the active count that finishes loses its slot in the hour; its row goes
// with the next event.
TEST_F(TechWindowTest, ARowBeyondTheCountGoesWhenItsSlotIsCleared) {
    CTechnologyApp& app = AddTech(102, kPlainArea);
    CTechnologyTeam* teams[4];
    for (int i = 0; i < 4; ++i) {
        teams[i] = &AddTeam();
        Seat(i < 3 ? i : 4, *teams[i]);
        AddProject(*teams[i], app);
    }
    m_player->icBaseRounded = 45;  // three active slots
    m_window->Open();
    EXPECT_EQ(RowSlots(), (std::vector<int>{0, 1, 2, 4}));
    teams[3]->m_project->SetTeam(nullptr);
    EXPECT_TRUE(TidyResearchSlots(*m_player));
    SendTick(*m_window);
    EXPECT_EQ(RowSlots(), (std::vector<int>{0, 1, 2}));
}

TEST_F(TechWindowTest, TeamSelectionOffersFreeTeamsOfTheirYearsCurrentFirst) {
    const int year = GetCurrentDate().GetYear();
    CTechnologyTeam& seated = AddTeam();
    CTechnologyTeam& unseated = AddTeam();
    AddTeam({0}, year + 1);                      // starts next year
    CTechnologyTeam& starts = AddTeam({0}, year);  // starts this year
    AddTeam({0}, 0, year);                       // its end year is this year
    CTechnologyTeam& other = AddTeam();
    Seat(2, other);
    Seat(0, seated);
    CTechnologyTeam& zero = AddTeam();
    zero.ClearID();
    zero.SetID(CVQID(kIdTypeTechTeam, 0));

    m_window->OpenTeamSelection(&seated, 0);
    EXPECT_TRUE(m_window->IsSelectionOpen());
    EXPECT_EQ(Candidates(), (std::vector<CVQID>{seated.GetID(), unseated.GetID(), starts.GetID()}));
    m_window->OpenTeamSelection(nullptr, 1);
    EXPECT_EQ(Candidates(), (std::vector<CVQID>{unseated.GetID(), starts.GetID()})) << "an empty slot has no current row";
}

TEST_F(TechWindowTest, ACandidateClickPutsItsTeamInTheSlotAndClosesTheList) {
    CTechnologyTeam& idle = AddTeam();
    CTechnologyTeam& candidate = AddTeam();
    Seat(1, idle);
    m_window->Open();
    // The replace button of the idle team's row opens the selection for its slot.
    m_window->Draw(0);
    ASSERT_EQ(Row(1)->GetTeam(), &idle);
    const CPoint replace = Centre(*Row(1)->GetReplaceButton());
    Click(replace.x, replace.y);
    ASSERT_TRUE(m_window->IsSelectionOpen());
    EXPECT_EQ(m_window->GetSelectionSlot(), 1);
    EXPECT_EQ(m_window->GetTeamList()->GetSelected(), Row(1));

    m_window->Draw(0);
    auto* last = static_cast<CIWReplaceTechTeamSlot*>(m_window->GetSelectionList()->GetTailNode()->value);
    ASSERT_EQ(last->GetCandidate(), candidate.GetID());
    Release(*m_window, last->GetX() + 5, last->GetY() + 5);
    EXPECT_FALSE(m_window->IsSelectionOpen());
    EXPECT_EQ(m_player->team_slots[1], candidate.GetID()) << "262 ran here at once";

    // A candidate that vanished sends nothing and still closes the list.
    m_window->OpenTeamSelection(nullptr, 2);
    m_window->Draw(0);
    auto* gone = static_cast<CIWReplaceTechTeamSlot*>(m_window->GetSelectionList()->GetHeadNode()->value);
    ASSERT_EQ(gone->GetCandidate(), idle.GetID());
    m_player->tech_team.Remove(&idle);
    m_teams.erase(m_teams.begin());
    EXPECT_EQ(Release(*m_window, gone->GetX() + 5, gone->GetY() + 5), kEventConsumed);
    EXPECT_FALSE(m_window->IsSelectionOpen());
    EXPECT_TRUE(m_player->team_slots[2].IsNull());
}

TEST_F(TechWindowTest, StartSendsTheProjectRequestWithItsIdentities) {
    AddTech(101, kPlainArea);
    CTechnologyTeam& team = AddTeam();
    Seat(0, team);
    m_window->Open();
    ClickRow(0);
    ChooseCategoryAndTech(kPlainArea, 0);
    ASSERT_NE(m_window->GetTechDetail(), nullptr);
    ASSERT_FALSE(m_window->GetStartButton()->IsDisabled());
    EXPECT_EQ(m_window->GetEstimateText().rfind("~ ", 0), 0u);
    m_global.miscResearch[5] = 0.0f;  // research that never ends has no date
    EXPECT_EQ(m_window->GetEstimateText(), "");
    m_global.miscResearch[5] = 1.0f;
    const int32_t counter = g_nextDynamicId.id;
    const CPoint start = Centre(*m_window->GetStartButton());
    Click(start.x, start.y);
    ASSERT_EQ(SentTypes(), (std::vector<uint16_t>{_CVQEVT_START_PROJECT_}));
    CVQStartProjectEventData record;
    ASSERT_TRUE(DecodeRecord(std::span<const uint8_t>(m_recorder.requests[0].data), record));
    EXPECT_EQ(record.country, m_player->GetID());
    EXPECT_EQ(record.technology, Tech(101));
    EXPECT_EQ(record.project.id, counter + 1);
    EXPECT_EQ(record.team, team.GetID());
    EXPECT_EQ(m_recorder.requests[0].addressee, CVQID(kIdTypeServer, kServerProduction));
}

TEST_F(TechWindowTest, StartIsDisabledUnlessTheApplicationTeamAndListAllow) {
    AddTech(101, kPlainArea);
    AddTech(102, kPlainArea, {{160, 20}}, {{0, 3, false}}, {999});  // a prerequisite missing
    Seat(0, AddTeam());
    struct Case {
        const char* name;
        int button;          // tree button chosen
        bool selectRow;
        bool removeTeam;
        bool openSelection;
        bool disabled;
    } const kCases[] = {
        {"researchable, team chosen", 0, true, false, false, false},
        {"a prerequisite missing", 1, true, false, false, true},
        {"no row chosen", 0, false, false, false, true},
        {"the team is gone", 0, true, true, false, true},
        {"the selection list is open", 0, true, false, true, true},  // last: nothing closes it here
    };
    for (const Case& c : kCases) {
        m_window->Open();
        m_window->GetTeamList()->SelectRow(c.selectRow ? Row(0) : nullptr);
        ChooseCategoryAndTech(kPlainArea, c.button);
        if (c.openSelection) m_window->OpenTeamSelection(nullptr, 1);
        if (c.removeTeam) {
            m_player->tech_team.RemoveAll();
            m_teams.clear();
        }
        SendTick(*m_window);
        EXPECT_EQ(m_window->GetStartButton()->IsDisabled(), c.disabled) << c.name;
        if (c.disabled) {
            EXPECT_EQ(m_window->GetEstimateText(), "") << c.name;
        }
        if (c.removeTeam) Seat(0, AddTeam());
    }
    EXPECT_TRUE(SentTypes().empty());
}

TEST_F(TechWindowTest, ARunningProjectShowsItsDetailAndCancelSendsItsIdentity) {
    CTechnologyApp& app = AddTech(101, kPlainArea);
    CTechnologyTeam& team = AddTeam();
    Seat(0, team);
    CTechnologyProject& project = AddProject(team, app);
    m_window->Open();
    ClickRow(0);
    SendTick(*m_window);
    ASSERT_NE(m_window->GetProjectDetail(), nullptr);
    EXPECT_EQ(m_window->GetProjectDetail()->GetProjectId(), project.GetID());
    EXPECT_EQ(m_window->GetTree(), nullptr);
    m_window->Draw(0);
    EXPECT_EQ(m_window->GetStartButton()->GetPosition().x, -1000) << "no start beside a project";
    const CPoint cancel = Centre(*m_window->GetCancelButton());
    Press(*m_window, cancel.x, cancel.y);
    Release(*m_window, cancel.x, cancel.y);
    EXPECT_EQ(m_window->GetProjectDetail(), nullptr);
    ASSERT_EQ(SentTypes(), (std::vector<uint16_t>{_CVQEVT_CANCEL_PROJECT_}));
    CVQIdentityEventData record;
    ASSERT_TRUE(DecodeRecord(std::span<const uint8_t>(m_recorder.requests[0].data), record));
    EXPECT_EQ(record.object, project.GetID());
}

TEST_F(TechWindowTest, AStartAndACancelInOneEventSendOnlyTheStart) {
    CTechnologyApp& app = AddTech(101, kPlainArea);
    AddTech(102, kPlainArea, {{160, 20}});
    CTechnologyTeam& busy = AddTeam();
    CTechnologyTeam& idle = AddTeam();
    Seat(0, busy);
    Seat(1, idle);
    AddProject(busy, app);
    m_window->Open();
    ClickRow(1);
    ChooseCategoryAndTech(kPlainArea, 1);
    ASSERT_NE(m_window->GetTechDetail(), nullptr);
    // The busy team's row chosen without an event between: the start button still hears this
    // event, and the project detail with its cancel button appears within it.
    m_window->GetTeamList()->SelectRow(Row(0));
    m_window->GetStartButton()->SetHotKey('s');
    m_window->GetCancelButton()->SetHotKey('s');
    SendKey(*m_window, 's');
    ASSERT_NE(m_window->GetProjectDetail(), nullptr);
    EXPECT_EQ(SentTypes(), (std::vector<uint16_t>{_CVQEVT_START_PROJECT_}));
}

TEST_F(TechWindowTest, SwitchedOffResearchTakesNoOrdersAndSaysSo) {
    AddTech(101, kPlainArea);
    CTechnologyTeam& team = AddTeam();
    Seat(0, team);
    m_global.ruleTechnology = false;
    m_window->Open();
    m_window->Draw(0);
    ClickRow(0);
    EXPECT_EQ(m_window->GetTeamList()->GetSelected(), nullptr) << "the team list is not offered clicks";
    EXPECT_STREQ(m_window->GetRollOverText(5, 5), g_text.Lookup("RULES_TEC_DISABLED_IRO"));
    EXPECT_STREQ(m_window->GetDisabledRollOverText(5, 5), g_text.Lookup("RULES_TEC_DISABLED_DRO"));
    ChooseCategoryAndTech(kPlainArea, 0);
    EXPECT_NE(m_window->GetTree(), nullptr) << "the tree is still shown";
    EXPECT_NE(m_window->GetTechDetail(), nullptr);
    EXPECT_TRUE(SentTypes().empty());
}

}  // namespace

namespace {

// The tidying's writes run in the country's hour on every machine for any human-played country,
// so a peer that does not show the window moves the same teams. The country holds its capital: a
// country without provinces ends in its hour.
TEST_F(TechWindowTest, EveryMachineTidiesAHumanCountrysSlotsInItsHour) {
    CProvinceFixture map(2);
    map[1].AssignOwner(m_player.get());
    map[1].AssignController(m_player.get());
    map[1].SetOwner(m_player.get());
    map[1].SetController(m_player.get());
    m_player->capital = m_player->capitalFallback = 1;
    CTechnologyApp& app = AddTech(101, kPlainArea);
    struct Case {
        const char* name;
        int humanFlag;  // 1 played here, 2 played on another machine, 0 computer
        bool moved;
    } const kCases[] = {{"played here", 1, true}, {"played elsewhere", 2, true}, {"computer", 0, false}};
    for (const Case& c : kCases) {
        m_player->application.clear();
        m_player->tech_team.RemoveAll();
        m_teams.clear();
        m_player->team_slots.assign(5, CVQID());
        CTechnologyTeam& team = AddTeam();
        AddProject(team, app);
        Seat(3, team);
        m_player->icBaseRounded = 0;
        g_humanPlayerFlags[kCountry] = c.humanFlag;
        CVQGenericEvent hour(_CVQEVT_TIMER_HOUR_, m_player->GetID());
        m_player->OnTimerHour(&hour);
        EXPECT_EQ(m_player->team_slots[0] == team.GetID(), c.moved) << c.name;
        EXPECT_EQ(m_player->team_slots[3] == team.GetID(), !c.moved) << c.name;
    }
}

}  // namespace
