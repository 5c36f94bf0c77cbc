// The description protocol: indentation, the colour marks, the TC_/TCNOT_ texts through the
// checked formatter, the combining nodes' headers, and appends that never pass the buffer's size.
#include "TriggerWorld.h"

#include "military/Unit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kGreen = "(\xA7G*\xA7\xA7) ";
const std::string kRed = "(\xA7R-\xA7\xA7) ";

class TriggerDescribeTest : public ::testing::Test {
protected:
    void SetUp() override {
        StoreStubTriggerTexts({"TC_YEAR", "TCNOT_YEAR", "TC_FLAG", "TCNOT_FLAG", "TC_DAY", "TCNOT_DAY",
                               "TC_AND", "TC_OR", "TC_LEADER_EXISTS", "TCNOT_LEADER_EXISTS"});
        g_text.Store("TC_YEAR", "year %d\n");
        g_text.Store("TC_FLAG", "flag %s\n");
        g_text.Store("TCNOT_FLAG", "no flag %s\n");
        m_ger = &m_world.AddCountry(3);
        m_world.SetDate(CGameDate(0, 0, 0, 1940));
    }

    CTriggerWorld m_world;
    CVQCountry* m_ger = nullptr;
};

TEST_F(TriggerDescribeTest, TopLevelAndShowsOnlyItsChildren) {
    auto tree = CTriggerWorld::Parse("year = 1936 not = { flag = spain }");
    EXPECT_EQ(CTriggerWorld::Described(*tree, m_ger), kGreen + "year 1936\n" + kGreen + "no flag spain\n");
    g_global->flags->Set("spain", 1);
    EXPECT_EQ(CTriggerWorld::Described(*tree, m_ger), kGreen + "year 1936\n" + kRed + "no flag spain\n");
}

TEST_F(TriggerDescribeTest, NestedAndIndentsItsChildrenBelowItsHeader) {
    auto tree = CTriggerWorld::Parse("and = { year = 1950 flag = x }");
    EXPECT_EQ(CTriggerWorld::Described(*tree->GetHead(), m_ger, false, 1),
              "    TC_AND\n" + std::string(8, ' ') + kRed + "year 1950\n" + std::string(8, ' ') + kRed +
                  "flag x\n");
}

TEST_F(TriggerDescribeTest, OrShowsHeaderAndChildrenAtOneIndentation) {
    auto tree = CTriggerWorld::Parse("or = { year = 1950 year = 1936 }");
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

TEST_F(TriggerDescribeTest, DescribingAnUnknownFlagAddsItWithZero) {
    auto tree = CTriggerWorld::Parse("flag = fresh");
    CTriggerWorld::Described(*tree, m_ger);
    EXPECT_EQ(g_global->flags->GetValue("fresh"), 0);
    EXPECT_NE(g_global->flags->Find("fresh"), nullptr);
}

TEST_F(TriggerDescribeTest, DeadLeaderShowsNoLineAtAll) {
    CVQLeader leader;
    leader.m_name = "Rommel";
    leader.SetID(CVQID(kIdTypeLeader, 77));
    auto tree = CTriggerWorld::Parse("leader = 77");
    EXPECT_EQ(CTriggerWorld::Described(*tree->GetHead(), m_ger, false, 2),
              "        " + kGreen + "TC_LEADER_EXISTS\n");
    leader.m_dead = true;
    EXPECT_EQ(CTriggerWorld::Described(*tree->GetHead(), m_ger, false, 2), "");
    EXPECT_FALSE(tree->Evaluate(m_ger));
}

TEST_F(TriggerDescribeTest, ReplacedTextWithExtraConversionsIsPrintedLiterally) {
    g_text.Store("TC_DAY", "day %d of %s %d %n\n");
    auto tree = CTriggerWorld::Parse("day = 0");
    EXPECT_EQ(CTriggerWorld::Described(*tree, m_ger), kGreen + "day 0 of %s %d %n\n");
}

TEST_F(TriggerDescribeTest, MissingTextShowsTheMissingMarker) {
    auto tree = CTriggerWorld::Parse("month = 0");
    EXPECT_EQ(CTriggerWorld::Described(*tree, m_ger), kGreen + CText::kMissingText);
}

TEST_F(TriggerDescribeTest, AppendsStopAtTheBufferSize) {
    auto tree =
        CTriggerWorld::Parse("or = { year = 1936 and = { flag = a year = 1950 } not = { flag = b } }");
    const std::string full = CTriggerWorld::Described(*tree, m_ger, false, 3);
    ASSERT_GT(full.size(), 100u);
    for (size_t size = 1; size <= 200; ++size) {
        // An exact-size heap buffer: ASan reports any byte written past it.
        auto buffer = std::make_unique<char[]>(size);
        buffer[0] = '\0';
        tree->Describe(m_ger, buffer.get(), false, 3, size);
        EXPECT_EQ(std::string(buffer.get()), full.substr(0, size - 1)) << size;
    }
}

TEST_F(TriggerDescribeTest, AppendsAfterWhatTheBufferHolds) {
    char buffer[64] = "Conditions:\n";
    CTriggerWorld::Parse("year = 1936")->Describe(m_ger, buffer, false, 0, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "Conditions:\n" + kGreen + "year 1936\n");
    // A full buffer with no room left is left as it is.
    char full[4] = {'a', 'b', 'c', '\0'};
    CTriggerWorld::Parse("year = 1936")->Describe(m_ger, full, false, 0, sizeof full);
    EXPECT_EQ(std::string(full), "abc");
}

TEST_F(TriggerDescribeTest, IndentationHoldsAtSixtyThreeLevels) {
    EXPECT_EQ(std::string(TriggerIndent(0)), "");
    EXPECT_EQ(std::string(TriggerIndent(-4)), "");
    EXPECT_EQ(std::string(TriggerIndent(2)), "        ");
    EXPECT_EQ(std::string(TriggerIndent(63)).size(), 252u);
    EXPECT_EQ(std::string(TriggerIndent(1000)).size(), 252u);
}

}  // namespace
