// The description protocol: indentation, the colour marks, the TC_/TCNOT_ texts through the
// checked formatter, the combining nodes' headers, and appends that never pass the buffer's size.
#include "TriggerWorld.h"

#include "military/Unit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A \x escape takes in every hex digit that follows. G, R and the bracket end it after A7, but a
// letter from A to F in that place would become part of the number. Both marks have the same
// length, which the last test relies on when it cuts them off.
const std::string kGreen = "(\xA7G*\xA7\xA7) ";
const std::string kRed = "(\xA7R-\xA7\xA7) ";

class TriggerDescribeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A stubbed key shows its own name as its text, so a line such as TC_OR tells which key
        // was picked. The Store calls after it replace some stubs with real formats and must stay
        // behind it.
        StoreStubTriggerTexts({"TC_YEAR", "TCNOT_YEAR", "TC_FLAG", "TCNOT_FLAG", "TC_DAY", "TCNOT_DAY",
                               "TC_AND", "TC_OR", "TC_LEADER_EXISTS", "TCNOT_LEADER_EXISTS"});
        g_text.Store("TC_YEAR", "year %d\n");
        g_text.Store("TC_FLAG", "flag %s\n");
        g_text.Store("TCNOT_FLAG", "no flag %s\n");
        m_ger = &m_world.AddCountry(3);
        // In 1940 a condition year = 1936 holds and year = 1950 fails; the marks expected below
        // rest on this.
        m_world.SetDate(CGameDate(0, 0, 0, 1940));
    }

    CTriggerWorld m_world;
    CVQCountry* m_ger = nullptr;
};

TEST_F(TriggerDescribeTest, TopLevelAndShowsOnlyItsChildren) {
    auto tree = CTriggerWorld::Parse("year = 1936 not = { flag = spain }");
    EXPECT_EQ(CTriggerWorld::Described(*tree, m_ger), kGreen + "year 1936\n" + kGreen + "no flag spain\n");
    // The same tree is described again after the flag changes: the mark is worked out anew on each
    // call, and only the colour differs.
    g_global->flags->Set("spain", 1);
    EXPECT_EQ(CTriggerWorld::Described(*tree, m_ger), kGreen + "year 1936\n" + kRed + "no flag spain\n");
}

TEST_F(TriggerDescribeTest, NestedAndIndentsItsChildrenBelowItsHeader) {
    auto tree = CTriggerWorld::Parse("and = { year = 1950 flag = x }");
    // GetHead gives the inner and, which unlike the outermost one has a header. At level 1 the
    // header gets 4 spaces and the children, one level deeper, get 8.
    EXPECT_EQ(CTriggerWorld::Described(*tree->GetHead(), m_ger, false, 1),
              "    TC_AND\n" + std::string(8, ' ') + kRed + "year 1950\n" + std::string(8, ' ') + kRed +
                  "flag x\n");
}

TEST_F(TriggerDescribeTest, OrShowsHeaderAndChildrenAtOneIndentation) {
    auto tree = CTriggerWorld::Parse("or = { year = 1950 year = 1936 }");
    // The children stay at the header's 4 spaces, unlike those of a nested and.
    EXPECT_EQ(CTriggerWorld::Described(*tree->GetHead(), m_ger, false, 1),
              "    TC_OR\n    " + kRed + "year 1950\n    " + kGreen + "year 1936\n");
}

TEST_F(TriggerDescribeTest, MarksFollowTheLineAsShown) {
    // Holds / negated -> mark: green means the displayed line is true.
    struct Case {
        const char* text;
        bool negated;
        std::string expected;
    };
    // Negation swaps the text and flips the mark together. year = 1936 holds in 1940, so its
    // negated line is false and red, while the negated 1950 is true and green. Two nots cancel
    // each other, text included.
    const Case cases[] = {
        {"year = 1936", false, kGreen + "year 1936\n"},
        {"year = 1936", true, kRed + "TCNOT_YEAR\n"},
        {"year = 1950", false, kRed + "year 1950\n"},
        {"year = 1950", true, kGreen + "TCNOT_YEAR\n"},
        {"not = { not = { year = 1936 } }", false, kGreen + "year 1936\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTriggerWorld::Described(*CTriggerWorld::Parse(c.text), m_ger, c.negated), c.expected)
            << c.text;
}

// A description is drawn on one machine's screen: it leaves the flags every machine saves alone.
TEST_F(TriggerDescribeTest, DescribingAnUnknownFlagLeavesTheFlagsAlone) {
    auto tree = CTriggerWorld::Parse("flag = fresh");
    CTriggerWorld::Described(*tree, m_ger);
    // GetValue gives 0 for a flag without an entry. It is called before Find, so the null below
    // also shows that reading a value adds nothing.
    EXPECT_EQ(g_global->flags->GetValue("fresh"), 0);
    EXPECT_EQ(g_global->flags->Find("fresh"), nullptr);
}

TEST_F(TriggerDescribeTest, DeadLeaderShowsNoLineAtAll) {
    CVQLeader leader;
    leader.m_name = "Rommel";
    leader.SetID(CVQID(kIdTypeLeader, 77));
    auto tree = CTriggerWorld::Parse("leader = 77");
    EXPECT_EQ(CTriggerWorld::Described(*tree->GetHead(), m_ger, false, 2),
              "        " + kGreen + "TC_LEADER_EXISTS\n");
    leader.m_dead = true;
    // A dead leader gives an empty string without even the indentation or the mark, and the
    // condition itself no longer holds.
    EXPECT_EQ(CTriggerWorld::Described(*tree->GetHead(), m_ger, false, 2), "");
    EXPECT_FALSE(tree->Evaluate(m_ger));
}

TEST_F(TriggerDescribeTest, ReplacedTextWithExtraConversionsIsPrintedLiterally) {
    // Only the first %d has an argument. Passed straight to printf, the remaining conversions
    // would read arguments that are not there, and %n would write through one of them; here they
    // come out as plain characters.
    g_text.Store("TC_DAY", "day %d of %s %d %n\n");
    auto tree = CTriggerWorld::Parse("day = 0");
    EXPECT_EQ(CTriggerWorld::Described(*tree, m_ger), kGreen + "day 0 of %s %d %n\n");
}

TEST_F(TriggerDescribeTest, MissingTextShowsTheMissingMarker) {
    // SetUp stores no text for the month condition, so the marker stands in for it, still with the
    // colour mark in front.
    auto tree = CTriggerWorld::Parse("month = 0");
    EXPECT_EQ(CTriggerWorld::Described(*tree, m_ger), kGreen + CText::kMissingText);
}

TEST_F(TriggerDescribeTest, AppendsStopAtTheBufferSize) {
    auto tree =
        CTriggerWorld::Parse("or = { year = 1936 and = { flag = a year = 1950 } not = { flag = b } }");
    const std::string full = CTriggerWorld::Described(*tree, m_ger, false, 3);
    // Makes sure that the text is long enough for many of the sizes below to cut it, at varying
    // places in headers, indentation and marks.
    ASSERT_GT(full.size(), 100u);
    for (size_t size = 1; size <= 200; ++size) {
        // An exact-size heap buffer: ASan reports any byte written past it.
        auto buffer = std::make_unique<char[]>(size);
        // Describe appends to the string already in the buffer, so a new buffer must first hold an
        // empty one.
        buffer[0] = '\0';
        tree->Describe(m_ger, buffer.get(), false, 3, size);
        // One byte goes to the terminator: a size of 1 leaves an empty string, a size of 10 the
        // first 9 characters, and a size beyond the whole text all of it.
        EXPECT_EQ(std::string(buffer.get()), full.substr(0, size - 1)) << size;
    }
}

TEST_F(TriggerDescribeTest, AppendsAfterWhatTheBufferHolds) {
    char buffer[64] = "Conditions:\n";
    CTriggerWorld::Parse("year = 1936")->Describe(m_ger, buffer, false, 0, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "Conditions:\n" + kGreen + "year 1936\n");
    // A full buffer with no room left is left as it is.
    char full[4] = {'a', 'b', 'c', '\0'};
    // Three letters and the terminator use up all 4 bytes, so nothing may be added, not even part
    // of a mark.
    CTriggerWorld::Parse("year = 1936")->Describe(m_ger, full, false, 0, sizeof full);
    EXPECT_EQ(std::string(full), "abc");
}

TEST_F(TriggerDescribeTest, IndentationHoldsAtSixtyThreeLevels) {
    EXPECT_EQ(std::string(TriggerIndent(0)), "");
    EXPECT_EQ(std::string(TriggerIndent(-4)), "");
    EXPECT_EQ(std::string(TriggerIndent(2)), "        ");
    // Each level is 4 spaces, so 63 levels make 252. Deeper levels get the same 252, and negative
    // ones count as none.
    EXPECT_EQ(std::string(TriggerIndent(63)).size(), 252u);
    EXPECT_EQ(std::string(TriggerIndent(1000)).size(), 252u);
}

TEST_F(TriggerDescribeTest, LeafTextsTakeTheirArgumentsInOrder) {
    m_world.MakeProvinces(3);
    CVQCountry& fra = m_world.AddCountry(2);
    (void)fra;
    m_ger->tag = "GER";
    // Names differ from tags here, so a case shows which of the two a text receives: TC_IS_COUNTRY
    // gets GER, while TCNOT_COUNTRY_EXISTS gets France.
    StoreTexts({{"GER", "Germany"},
                {"FRA", "France"},
                {"PROV1", "Essen"},
                {"ALIGN_D", "democratic"},
                {"DOMNAME_FRE_L", "Closed"},
                {"SNAME_INFANTRY", "Inf"}});
    struct Case {
        const char* text;
        bool negated;
        const char* key;
        const char* format;
        const char* expected;  // the key's text after the mark
    };
    // The order of arguments differs from text to text and has to match the format: TC_LOST_IC
    // takes the number first, TC_RELATION the country. alliance = no and major = no already pick
    // the negative text, so negating them gives the positive one. A share of 0.5 is shown as 50.
    const Case cases[] = {
        {"country = GER", false, "TC_IS_COUNTRY", "%s", "GER"},
        {"exists = FRA", true, "TCNOT_COUNTRY_EXISTS", "%s", "France"},
        {"government = democratic", false, "TC_GOV_TYPE", "%s", "democratic"},
        {"domestic = { type = freedom value = 3 }", false, "TC_DOMESTIC", "%s %d", "Closed 3"},
        {"belligerence = { country = FRA value = 5 }", false, "TC_BELLIGERENCE_OF", "%s %d", "France 5"},
        {"relation = { which = FRA value = -20 }", false, "TC_RELATION", "%s %d", "France -20"},
        {"war = { country = FRA }", false, "TC_WAR", "%s %s", "France UNKNOWN STRING WANTED\n"},
        {"big_alliance = { country = -1 alliance = no }", false, "TCNOT_BIGALLIANCE", "%s", "GER"},
        {"big_alliance = { country = -1 alliance = no }", true, "TC_BIGALLIANCE", "%s", "GER"},
        {"major = no", false, "TC_NOT_MAJOR", "", ""},
        {"major = no", true, "TC_MAJOR", "", ""},
        {"owned = { province = 1 data = FRA }", false, "TC_OWNED", "%s %s", "Essen France"},
        {"capital_province = { province = 1 data = -1 }", false, "TC_CAPITALINPROV", "%s %s", "GER Essen"},
        {"province_revoltrisk = { province = 1 value = 2.5 }", false, "TC_REVOLTRISK", "%s %.1f",
         "Essen 2.5"},
        {"garrison = { province = 1 country = FRA size = 2 }", false, "TC_GARRISON_BY", "%s %d %s",
         "France 2 Essen"},
        {"garrison = { province = 1 size = 2 }", true, "TCNOT_GARRISON", "%d %s", "2 Essen"},
        {"range = { min = 1 max = 9 }", false, "TC_VP_RANGE", "%d %d", "1 9"},
        {"lost_IC = { country = FRA value = 30 }", false, "TC_LOST_IC", "%d %s", "30 FRA"},
        {"land_percentage = { country = FRA value = 0.5 }", false, "TC_ARMYPER_BY", "%.0f %s", "50 France"},
        {"infantry = { country = FRA size = 4 }", false, "TC_OTHER_DIVISION", "%s %d %s", "FRA 4 Inf"},
        {"infantry = 4", true, "TCNOT_DIVISION", "%d %s", "4 Inf"},
        {"random = 30", false, "TC_RANDOM_CHANCE", "%d", "30"},
        {"flag = x", true, "TCNOT_FLAG", "%s", "x"},
    };
    for (const Case& c : cases) {
        // The stored text begins with its own key, so a line built from the wrong key fails even
        // when its arguments are right.
        g_text.Store(c.key, (std::string(c.key) + " " + c.format + "\n").c_str());
        const std::string line = CTriggerWorld::Described(*CTriggerWorld::Parse(c.text), m_ger, c.negated);
        // substr throws when its start lies past the end, so a line shorter than a mark ends the
        // test here with the case's text instead.
        ASSERT_GE(line.size(), kGreen.size()) << c.text;
        EXPECT_EQ(line.substr(kGreen.size()), std::string(c.key) + " " + c.expected + "\n") << c.text;
    }
}

}  // namespace
