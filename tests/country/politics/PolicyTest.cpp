/*
 * Checks a country's domestic policy: how its sliders are read from script text, when a change is
 * allowed and what dissent it costs, and the figures, texts and government type derived from the
 * sliders. The tests set sliders, dates and dissent directly and compare what the policy returns
 * with results worked out beforehand. Lock dates are counted from the one day on which the fixture
 * fixes the clock. A test that raises the global g_policyChangesFree lowers it again, since it
 * would otherwise carry over into later checks.
 */
#include "CountryTestSupport.h"

namespace {

const CGameDate kToday(12, 10, 3, 1938);

CGameDate DaysFromToday(int days) {
    CGameDate date = kToday;
    date.AddDays(days);
    return date;
}

class PolicyTest : public ::testing::Test {
protected:
    void SetUp() override {
        CVQGlobal& rules = m_world.Rules();
        // The expected dissent costs follow from these: a lock of 30 days (84), a cost of 5 on the
        // day of a change (88) and of 1 once the lock has run out (89).
        rules.miscEconomy[84] = 30.0f;
        rules.miscEconomy[88] = 5.0f;
        rules.miscEconomy[89] = 1.0f;
        rules.miscEconomy[90] = 10.0f;
    }

    CRulesFolder m_folder;
    CCountryWorld m_world;
    CFixedClock m_clock{kToday};
};

// Files count positions from 1 to 10 while the policy stores 0 to 9, so "6" is stored as 5. Values
// outside are held to the nearer end, and text that is no number ends at 0. The eleven-digit
// numbers exceed a 32-bit int and must still land on the end that matches their sign.
TEST_F(PolicyTest, SliderValuesFromFilesAreHeldToTheTenPositions) {
    struct Case {
        const char* value;
        int stored;
    };
    const Case cases[] = {{"10", 9}, {"1", 0}, {"0", 0}, {"-3", 0}, {"12", 9}, {"abc", 0}, {"6", 5},
                          {"-99999999999", 0}, {"99999999999", 9}};
    for (const Case& c : cases) {
        CVQDomesticPolicy policy;
        CScriptReader reader;
        reader.OpenText(std::string("democratic = ") + c.value + " interventionism = 3 }", "policy");
        EXPECT_EQ(policy.Read(&reader), 0);
        EXPECT_EQ(policy.democratic, c.stored) << c.value;
        EXPECT_EQ(policy.interventionism, 2);
        // The text does not name this slider, so it keeps the value a new policy starts with.
        EXPECT_EQ(policy.freedom, 4);
    }
    EXPECT_NE(FailureOf([] {
                  CVQDomesticPolicy policy;
                  CScriptReader reader;
                  reader.OpenText("freedom = 3 liberty = 2 }", "policy");
                  policy.Read(&reader);
              }).find("unknown lhs in policy"),
              std::string::npos);
}

// The policy's date is the day the lock ends, so 30 days left means a change made today, which
// blocks everyone. After that the computer waits until fewer than 10 days are left, while a human
// may change from the next day if dissent is below 10. Once no days are left dissent no longer
// counts: 50 is allowed.
TEST_F(PolicyTest, ChangesAreLockedOnTheDayOfAChange) {
    CVQCountry& human = m_world.AddCountry(1);
    CVQAI& computer = m_world.AddComputer(2);
    struct Case {
        const char* name;
        CVQCountry* owner;
        int daysLeft;
        float dissent;
        bool allowed;
    };
    const Case cases[] = {
        {"computer, changed today", &computer, 30, 0.0f, false},
        {"human, changed today", &human, 30, 0.0f, false},
        {"computer, 10 days left", &computer, 10, 0.0f, false},
        {"computer, 9 days left", &computer, 9, 0.0f, true},
        {"human below the limit, next day", &human, 29, 9.9f, true},
        {"human at the limit", &human, 29, 10.0f, false},
        {"lock ran out", &human, 0, 50.0f, true},
        {"lock ran out long ago", &computer, -5, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.owner->dissent = c.dissent;
        c.owner->policy->date = DaysFromToday(c.daysLeft);
        EXPECT_EQ(c.owner->policy->IsChangeAllowed(), c.allowed);
        // The flag overrides lock and dissent alike. It must be lowered before the next row, or
        // the rows that expect a refusal would fail.
        g_policyChangesFree = true;
        EXPECT_TRUE(c.owner->policy->IsChangeAllowed());
        g_policyChangesFree = false;
    }
}

TEST_F(PolicyTest, ChangeDissentFallsFromTheFirstToTheLastCost) {
    CVQCountry& human = m_world.AddCountry(1);
    g_humanPlayerFlags[1] = 2;  // a person plays it (on another machine)
    CVQAI& computer = m_world.AddComputer(2);
    // A computer-run country as a network client holds it: a plain country, free alike.
    CVQCountry& clientsComputer = m_world.AddCountry(3);
    clientsComputer.policy->date = DaysFromToday(30);
    EXPECT_FLOAT_EQ(clientsComputer.policy->GetChangeDissent(), 0.0f);
    human.policy->date = DaysFromToday(30);
    EXPECT_FLOAT_EQ(human.policy->GetChangeDissent(), 5.0f);
    human.policy->date = DaysFromToday(29);
    // The cost runs linearly from 5 down to 1 with the share of the lock still left: 29 of 30 days
    // gives about 4.87.
    EXPECT_FLOAT_EQ(human.policy->GetChangeDissent(), 1.0f + 29.0f / 30.0f * 4.0f);
    // Carrying the line on past the end would give about 0.87; the cost stops at 1 instead.
    human.policy->date = DaysFromToday(-1);
    EXPECT_FLOAT_EQ(human.policy->GetChangeDissent(), 1.0f);
    computer.policy->date = DaysFromToday(30);
    EXPECT_FLOAT_EQ(computer.policy->GetChangeDissent(), 0.0f);
    g_policyChangesFree = true;
    human.policy->date = DaysFromToday(30);
    EXPECT_FLOAT_EQ(human.policy->GetChangeDissent(), 0.0f);
    g_policyChangesFree = false;
    m_world.Rules().miscEconomy[84] = 0.0f;  // no lock length: no division by it
    human.policy->date = kToday;
    EXPECT_FLOAT_EQ(human.policy->GetChangeDissent(), 1.0f);
}

// From democratic 5 up, the requirement is 89 less 10 for each interventionism step, and at least
// 1. The delta is added to the slider first: 4 with delta 1 counts as 5, so 89 - 50 = 39. At
// democratic 4 nothing is required.
TEST_F(PolicyTest, DemocraciesNeedABelligerentTarget) {
    CVQCountry& country = m_world.AddCountry(1);
    CVQDomesticPolicy& policy = *country.policy;
    struct Case {
        int democratic, interventionism, delta;
        float required;
    };
    const Case cases[] = {
        {5, 9, 0, 1.0f}, {5, 0, 0, 89.0f}, {9, 4, 1, 39.0f}, {9, 9, 1, 1.0f}, {4, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        policy.democratic = c.democratic;
        policy.interventionism = c.interventionism;
        EXPECT_FLOAT_EQ(policy.GetRequiredBelligerence(c.delta), c.required)
            << c.democratic << " " << c.interventionism << " " << c.delta;
    }
}

// Across the four rows each slider takes both ends, 0 and 9, and both middle positions, 4 and 5.
TEST_F(PolicyTest, ConsumerGoodsFactorOfTheMarketAndTheLobby) {
    CVQDomesticPolicy policy;
    struct Case {
        int freeMarket, defenseLobby;
        float factor;
    };
    for (const Case c : {Case{4, 0, 1.46f}, Case{5, 5, 1.04f}, Case{9, 9, 1.2f}, Case{0, 4, 0.9f}}) {
        policy.free_market = c.freeMarket;
        policy.defense_lobby = c.defenseLobby;
        EXPECT_FLOAT_EQ(policy.GetConsumerGoodsFactor(), c.factor) << c.freeMarket << " " << c.defenseLobby;
    }
}

TEST_F(PolicyTest, EffectsTextsUseTheirEntriesOnlyThroughTheCheckedFormatter) {
    // The %n must come out as plain text; printf would take it as an order to store a count
    // through an argument.
    StoreTexts({{"DOMESTIC_FRE_DISN", "%s%n"},
                {"DOMESTIC_FRE_DISO", "disorder %s%.0f"},
                {"DOMESTIC_FRE_CINT", "intel %s%.0f"},
                {"DOMESTIC_DISSENT_GROWTH", "growth %s%.0f"},
                {"DOMESTIC_TEAM_SALARY", "team %s%.0f"},
                {"DOMESTIC_ARMY_SALARY", "army %s%.0f"},
                {"DOMESTIC_REQ_BELLIGERENCE", "needs %d"},
                {"DOMESTIC_CAN_ALLY", "can ally"},
                {"DOMESTIC_CANNOT_ALLY", "cannot ally"},
                {"DOMESTIC_INT_COST", "cost %s%.0f"},
                {"DOMESTIC_INT_REL", "rel %s%.0f"},
                {"DOMESTIC_DOW_COST", "dow %s%.1f"},
                {"DOMESTIC_CG_DEMAND", "cg %s%.0f"}});
    CVQCountry& country = m_world.AddCountry(1);
    CVQDomesticPolicy& policy = *country.policy;
    policy.freedom = 5;  // x 0, x' 1
    EXPECT_EQ(policy.GetEffectsText(kSliderFreedom, 0),
              "%n\ndisorder 0\nintel 0\ngrowth +2\nteam +4\narmy +4\n");
    EXPECT_EQ(policy.GetEffectsText(kSliderFreedom, 1),
              "+%n\ndisorder -10\nintel -10\ngrowth +4\nteam +8\narmy +8\n");
    // One step down from 5 takes x from 0 to -1 but x' from 1 to -1, skipping 0. Growth, at 2 per
    // x', therefore falls from +2 to -2, while disorder, at -10 per x, only goes from 0 to +10.
    EXPECT_EQ(policy.GetEffectsText(kSliderFreedom, -1),
              "%n\ndisorder +10\nintel +10\ngrowth -2\nteam -4\narmy -4\n");

    policy.democratic = 5;
    policy.interventionism = 0;
    EXPECT_EQ(policy.GetEffectsText(kSliderInterventionism, 0),
              "cost +50\nrel +100\ndow +10.0\ncg +100\nneeds 89\ncannot ally\n");
    country.SetWarSummary(1);
    EXPECT_EQ(policy.GetEffectsText(kSliderInterventionism, 1),
              "cost +40\nrel +80\ndow +8.9\ncg +90\nneeds 79\ncan ally\n");
    // An index that names no slider gives an empty text, not a failure.
    EXPECT_EQ(policy.GetEffectsText(9, 0), "");
}

TEST_F(PolicyTest, GovernmentTypeComesFromTheIdeologyMatrix) {
    // The matrix is loaded from the working folder, so the data has to be copied there first. The
    // expected types depend on that data.
    m_folder.CopyData("db");
    LoadIdeologyMatrix();
    CVQDomesticPolicy policy;
    struct Case {
        int democratic, politicalLeft, type;
    };
    // The sample matrix: democracies above the middle, the left categories toward political_left 9.
    for (const Case c :
         {Case{9, 9, 6}, Case{9, 0, 3}, Case{5, 4, 4}, Case{0, 9, 9}, Case{4, 0, 0}, Case{2, 4, 2}}) {
        policy.democratic = c.democratic;
        policy.political_left = c.politicalLeft;
        EXPECT_EQ(policy.GetGovernmentType(), c.type) << c.democratic << " " << c.politicalLeft;
    }
}

}  // namespace
