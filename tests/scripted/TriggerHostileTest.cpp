// Event files are outside input: out-of-range numbers, unknown words and a missing country make
// a condition false (with its reason where it has one), never an access outside the world's
// tables. The sanitizers watch every case.
#include "TriggerWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tests parse short trigger texts, evaluate the trees against m_ger or a null country, and
// judge them by the returned bool and the lines kept in the world's console. The country has
// number 3, which GER in a text resolves to; it owns and controls province 1 and has its capital
// there.
class TriggerHostileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.MakeProvinces(4);
        m_ger = &m_world.AddCountry(3);
        m_world.Map().SetOwner(1, 3);
        m_world.Map().SetController(1, 3);
        m_ger->capital = 1;
    }

    CTriggerWorld m_world;
    CVQCountry* m_ger = nullptr;
};

TEST_F(TriggerHostileTest, BadNumbersAndWordsAreFalseWithTheirReason) {
    struct Case {
        const char* text;
        const char* reason;  // null: false without a reason
    };
    // Several keywords share one wording: land_combat, garrison and national_idea report under
    // control, province_building under owned. The strings follow what the conditions print, not
    // the keyword in the row.
    const Case cases[] = {
        {"domestic = { type = foo value = 1 }", "Invalid policy type in domestic."},
        {"can_change_policy = { type = foo value = 1 }", "Invalid policy type in can_change_policy."},
        {"owned = { province = 99999 data = GER }", "Invalid arguments in owned."},
        {"owned = { province = -4 }", "Invalid arguments in owned."},
        {"control = { province = 1 data = 500 }", "Invalid arguments in control."},
        {"areacontrol = { province = 99999 }", "Invalid arguments in control."},
        {"areaowned = { province = 1 data = 9999 }", "Invalid arguments in control."},
        {"capital_province = { province = 99999 }", "Invalid arguments in control."},
        {"land_combat = 99999", "Invalid arguments in control."},
        {"province_revoltrisk = { province = 99999 value = 0 }", "Invalid arguments in control."},
        {"province_building = { province = 1 building = 99 size = 0 }", "Invalid arguments in owned."},
        {"province_building = { province = 1 building = -1 size = 0 }", "Invalid arguments in owned."},
        {"garrison = { province = 99999 size = 0 }", "Invalid arguments in control."},
        {"national_idea = { country = 9999 personality_string = none }", "Invalid arguments in control."},
        {"big_alliance = { country = 9999 alliance = yes }", "Invalid arguments in control."},
        {"big_alliance = { country = -5 alliance = no }", "Invalid arguments in control."},
        {"division_in_province = { province = 99999 }", nullptr},
        {"relation = { which = XYZ value = 1 }", nullptr},
    };
    for (const Case& c : cases) {
        // Many rows expect the same sentence, so a line left by an earlier row could satisfy the
        // search below.
        m_world.ClearReasons();
        EXPECT_FALSE(CTriggerWorld::Parse(c.text)->Evaluate(m_ger)) << c.text;
        const auto reasons = m_world.Reasons();
        if (c.reason)
            EXPECT_NE(std::find(reasons.begin(), reasons.end(), c.reason), reasons.end()) << c.text;
        else
            EXPECT_TRUE(reasons.empty()) << c.text;
        // The description is thrown away; the call runs the describing code over the same bad
        // arguments, on a tree that has not been evaluated.
        CTriggerWorld::Described(*CTriggerWorld::Parse(c.text), m_ger);
    }
}

TEST_F(TriggerHostileTest, SliderPositionsOutsideTheRangeAreHeld) {
    for (int position : {10, -1, 15, 1000000}) {
        m_ger->policy->freedom = position;
        m_ger->policy->democratic = position;
        m_ger->policy->political_left = position;
        // The space after nazi keeps the two joined literals apart; without it nazi and domestic
        // would be read as one word.
        auto tree = CTriggerWorld::Parse(
            "intel_diff = -1000 government = fascist ideology = nazi "
            "domestic = { type = freedom value = 1 }");
        // The children are asked one by one because the root stops at its first false child and
        // would leave the rest untested. Next() also moves the iterator on, so the loop has no
        // step of its own.
        for (auto it = tree->Begin(); it.IsValid();) it.Next().Get()->Evaluate(m_ger);
        CTriggerWorld::Described(*tree, m_ger);
    }
    // Values at the ends of the integer range compare without overflow.
    m_ger->policy->freedom = 0;
    // The position passes a hugely negative bound and fails a hugely positive one, while the same
    // negative number is refused as a policy change.
    EXPECT_TRUE(CTriggerWorld::Parse("domestic = { type = freedom value = -99999999999 }")->Evaluate(m_ger));
    EXPECT_FALSE(CTriggerWorld::Parse("domestic = { type = freedom value = 99999999999 }")->Evaluate(m_ger));
    EXPECT_FALSE(
        CTriggerWorld::Parse("can_change_policy = { type = freedom value = -99999999999 }")->Evaluate(m_ger));
    // A position of 15 must give the factor 0.6: 6 / 0.6 = 10, and 10 - 10 leaves a score of 0.
    m_ger->policy->freedom = 15;
    m_ger->intelligence = 10.0f;
    m_ger->enemy_intelligence = 6.0f;
    EXPECT_EQ(CIntelDiffTrigger::Score(*m_ger), 0);  // 10 - 6 / 0.6
}

// Without a country the answer is false in both directions: atwar = no fails just as war = {
// country = GER } does, so null is not taken for a country at peace.
TEST_F(TriggerHostileTest, ANullCountryReadsNothing) {
    const char* texts[] = {
        "country = GER",
        "ai = yes",
        "major = no",
        "government = fascist",
        "ideology = nazi",
        "domestic = { type = freedom value = 1 }",
        "can_change_policy = { type = freedom value = 0 }",
        "HeadOfState = 1",
        "InCabinet = 1",
        "minister = 1",
        "dissent = -5",
        "intel_diff = -1000",
        "belligerence = { value = -5 }",
        "ispuppet = ITA",
        "war = { country = GER }",
        "atwar = no",
        "under_attack = ITA",
        "attack = GER",
        "relation = { which = GER value = -500 }",
        "big_alliance = { alliance = no }",
        "owned = { province = 1 }",
        "continent = Europe",
        "land_combat = 1",
        "province_building = { province = 1 building = 1 size = 0 }",
        "oil = -1",
        "convoypool = -1",
        "ic = -1",
        "manpower = -1",
        "nuke = -1",
        "vp = -1",
        "range = { min = -1 max = 1 }",
        "lost_VP = { value = 0 }",
        "losses = { value = -1 }",
        "army = 0",
        "land_percentage = { value = 0 }",
        "infantry = 0",
        "technology = 1",
        "is_tech_active = 1",
        "local_flag = x",
    };
    for (const char* text : texts) {
        auto tree = CTriggerWorld::Parse(text);
        // The root holds a single condition, so its answer is that condition's. An empty root
        // would be true, so a text that produced no node would fail here.
        EXPECT_FALSE(tree->Evaluate(nullptr)) << text;
        // The hex escape ends before G, which is no hex digit, so the search is for a bracket, the
        // byte 0xA7 and the letter G.
        EXPECT_EQ(CTriggerWorld::Described(*tree, nullptr).find("(\xA7G"), std::string::npos) << text;
    }
}

TEST_F(TriggerHostileTest, UnknownIdeaIsReportedOncePerCondition) {
    auto tree = CTriggerWorld::Parse("national_idea = { personality_string = no_such_idea }");
    // Taken after the parse, so the difference counts just the lines printed by the 1000 checks.
    uint64_t before = m_world.ReasonCount();
    for (int i = 0; i < 1000; ++i) EXPECT_FALSE(tree->Evaluate(m_ger));
    // One report and one reason per check.
    EXPECT_EQ(m_world.ReasonCount() - before, 1001u);
    m_world.ClearReasons();
    // A new tree is needed because the first has already spent its one report. The first check
    // here prints the report and then the reason, the second the reason alone.
    auto again = CTriggerWorld::Parse("national_idea = { personality_string = no_such_idea }");
    again->Evaluate(m_ger);
    again->Evaluate(m_ger);
    const std::vector<std::string> expected = {"Invalid Idea personality_string !",
                                               "Invalid arguments in control.",
                                               "Invalid arguments in control."};
    EXPECT_EQ(m_world.Reasons(), expected);
}

}  // namespace
