// The trigger tree: the factory's keyword table, the combining nodes with their short-circuit,
// and the reading of cut, unknown and over-nested input.
#include "TriggerWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A leaf that answers as told and counts how often it was asked.
class CCountingTrigger : public CTrigger {
public:
    explicit CCountingTrigger(bool answer) : m_answer(answer) {}
    bool Evaluate(CVQCountry*) override {
        ++m_asked;
        return m_answer;
    }
    bool m_answer;
    int m_asked = 0;
};

// Most tests read a tree from text with CTriggerWorld::Parse, which wraps the conditions in a root
// CAndTrigger, so GetAtIndex on the result counts the top-level conditions in text order.
// Short-circuiting is tested on nodes put together by hand from counting leaves.
class TriggerTreeTest : public ::testing::Test {
protected:
    CTriggerWorld m_world;
};

TEST_F(TriggerTreeTest, EmptyCombiningBlocksAnswerTheirNeutralValue) {
    CVQCountry& ger = m_world.AddCountry(3);
    struct Case {
        const char* text;
        bool holds;
    };
    // With no child to decide, and is true because none fails, or is false because none holds, and
    // not is true because none holds. The empty text tests the root itself; in the other rows the
    // root passes on its one child's answer.
    const Case cases[] = {
        {"", true},
        {"and = { }", true},
        {"or = { }", false},
        {"not = { }", true},
    };
    for (const Case& c : cases) EXPECT_EQ(CTriggerWorld::Parse(c.text)->Evaluate(&ger), c.holds) << c.text;
}

TEST_F(TriggerTreeTest, NotWithTwoChildrenHoldsOnlyWhenNeitherHolds) {
    CVQCountry& ger = m_world.AddCountry(3);
    // The two flags are set one at a time, so either alone must be enough to make the block false.
    auto tree = CTriggerWorld::Parse("not = { flag = a flag = b }");
    EXPECT_TRUE(tree->Evaluate(&ger));
    g_global->flags->Set("b", 1);
    EXPECT_FALSE(tree->Evaluate(&ger));
    // Cleared so that the next check rests on flag a alone.
    g_global->flags->Set("b", 0);
    g_global->flags->Set("a", 1);
    EXPECT_FALSE(tree->Evaluate(&ger));
}

TEST_F(TriggerTreeTest, EvaluationStopsAtTheDecidingChild) {
    struct Case {
        CTrigger* node;
        bool first;
        bool result;
    };
    // In each row the first child's answer settles the node: false for and, true for or, true for
    // not.
    const Case cases[] = {
        {new CAndTrigger, false, false},
        {new COrTrigger, true, true},
        {new CNotTrigger, true, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CTrigger> node(c.node);
        auto* first = new CCountingTrigger(c.first);
        // Asking this child too would not change any of the three results, so its count is what
        // shows that the node stopped early.
        auto* second = new CCountingTrigger(!c.first);
        node->AddTail(first);
        node->AddTail(second);
        EXPECT_EQ(node->Evaluate(nullptr), c.result);
        EXPECT_EQ(first->m_asked, 1);
        EXPECT_EQ(second->m_asked, 0);
    }
}

TEST_F(TriggerTreeTest, SkippedChildrenPrintNoReason) {
    CVQCountry& ger = m_world.AddCountry(3);
    // No event has occurred, so the root fails at its first child and exists = ENG must add no
    // line of its own.
    auto tree = CTriggerWorld::Parse("event = 5 exists = ENG");
    EXPECT_FALSE(tree->Evaluate(&ger));
    const auto reasons = m_world.Reasons();
    // An assertion, because the next line indexes the list.
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0], "Event 5 has not occurred.");
}

TEST_F(TriggerTreeTest, DivisionTypeKeysMakeDivisionTriggers) {
    auto tree = CTriggerWorld::Parse(
        "infantry = 3 transports = 3 transport = { size = 2 } cas = { country = GER value = 4 }"
        " garrison = { province = 1 }");
    ASSERT_EQ(tree->GetCount(), 5);
    struct Expected {
        int type;
        int size;
        int country;
    };
    // A bare number is taken as the size, and a country that is not given stays 0. Both spellings,
    // transports and transport, lead to type 30.
    const Expected expected[] = {{0, 3, 0}, {30, 3, 0}, {30, 2, 0}, {17, 4, 3}};
    // Stops before the fifth child: garrison has a class of its own and is checked below, with the
    // mask and country it takes when the text gives neither.
    for (int i = 0; i < 4; ++i) {
        auto* division = dynamic_cast<CDivisionTrigger*>(tree->GetAtIndex(i));
        ASSERT_NE(division, nullptr) << i;
        EXPECT_EQ(division->m_type, expected[i].type) << i;
        EXPECT_EQ(division->m_size, expected[i].size) << i;
        EXPECT_EQ(division->m_country, expected[i].country) << i;
    }
    auto* garrison = dynamic_cast<CGarrisonTrigger*>(tree->GetAtIndex(4));
    ASSERT_NE(garrison, nullptr);
    EXPECT_EQ(garrison->m_mask, 7);
    EXPECT_EQ(garrison->m_country, CGarrisonTrigger::kAnyCountry);
}

TEST_F(TriggerTreeTest, UnknownKeywordEndsTheReading) {
    try {
        // The world's fail handler turns the reader's fatal error into this exception. The report
        // must name the offending word as well as the kind of error.
        CTriggerWorld::Parse("year = 1936 colour = red");
        FAIL() << "no failure";
    } catch (const CTriggerParseFailure& failure) {
        const std::string report = failure.what();
        EXPECT_NE(report.find("Unknown Trigger Type"), std::string::npos) << report;
        EXPECT_NE(report.find("colour"), std::string::npos) << report;
    }
}

TEST_F(TriggerTreeTest, InputEndingInsideBlocksEndsThem) {
    auto root = std::make_unique<CAndTrigger>();
    CScriptReader reader;
    // Read directly rather than through CTriggerWorld::Parse, which would add a closing brace.
    // Three written blocks and the root are still open when the text ends, yet the nodes and the
    // province read so far must be kept.
    reader.OpenText("and = { or = { year = 1930 owned = { province = 3", "events.txt");
    root->Parse(reader);
    ASSERT_EQ(root->GetCount(), 1);
    CTrigger* andNode = root->GetHead();
    ASSERT_EQ(andNode->GetCount(), 1);
    CTrigger* orNode = andNode->GetHead();
    ASSERT_EQ(orNode->GetCount(), 2);
    auto* owned = dynamic_cast<COwnedTrigger*>(orNode->GetAtIndex(1));
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->m_province, 3);
}

TEST_F(TriggerTreeTest, NestingDeeperThanTheLimitIsRefused) {
    // Cycles through the three combining keywords so that all of them count towards the limit;
    // nested(2) gives "and = { or = { year = 1 } }".
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += (i % 3 == 0 ? "and = { " : i % 3 == 1 ? "or = { " : "not = { ");
        text += "year = 1";
        for (int i = 0; i < depth; ++i) text += " }";
        return text;
    };
    // The root block is one level; 63 more fit.
    EXPECT_NO_THROW(CTriggerWorld::Parse(nested(kMaxTriggerNesting - 1)));
    // One block more than the case above: with the root this is one level past the limit.
    EXPECT_THROW(CTriggerWorld::Parse(nested(kMaxTriggerNesting)), CTriggerParseFailure);
    EXPECT_THROW(CTriggerWorld::Parse(nested(1000)), CTriggerParseFailure);
    // The guard unwinds with the failure: a later reading starts from the top again.
    EXPECT_NO_THROW(CTriggerWorld::Parse(nested(10)));
}

TEST_F(TriggerTreeTest, ValueOfTheWrongFormLeavesTheNodeAsMade) {
    CVQCountry& ger = m_world.AddCountry(3);
    // A block where a token belongs is passed over whole, a token where a block belongs reads nothing.
    auto tree = CTriggerWorld::Parse("year = { and = { x = 1 } } war = GER flag = after");
    ASSERT_EQ(tree->GetCount(), 3);
    EXPECT_EQ(dynamic_cast<CYearTrigger*>(tree->GetAtIndex(0))->m_value, 0);
    EXPECT_FALSE(tree->GetAtIndex(1)->Evaluate(&ger));
    EXPECT_EQ(dynamic_cast<CFlagTrigger*>(tree->GetAtIndex(2))->m_name, "after");
}

TEST_F(TriggerTreeTest, EveryKeywordParsesEvaluatesAndDescribes) {
    m_world.MakeProvinces(4);
    CVQCountry& ger = m_world.AddCountry(3);
    m_world.Map().SetOwner(1, 3);
    m_world.Map().SetController(1, 3);
    ger.capital = 1;
    // Adding or removing a keyword in the factory's table means changing this number.
    EXPECT_EQ(TriggerKeywordCount(), 81);
    for (int i = 0; i < TriggerKeywordCount(); ++i) {
        const std::string keyword = TriggerKeyword(i);
        const bool block = keyword == "and" || keyword == "or" || keyword == "not";
        // One block serves all the leaf conditions, so many meet keys they may not use, and
        // country comes twice.
        const std::string value =
            block ? "{ year = 1 }" : "{ country = GER country = ENG province = 1 data = GER value = 1 }";
        for (const std::string& text : {keyword + " = " + value, keyword + " = 1", keyword + " = GER"}) {
            // The combining keywords are tried with a block alone, not with a number or a tag.
            if (block && text != keyword + " = " + value) continue;
            auto tree = CTriggerWorld::Parse(text);
            ASSERT_EQ(tree->GetCount(), 1) << text;
            // The cast gives both elements the type CVQCountry*; with a bare nullptr the list's
            // type could not be deduced.
            for (CVQCountry* country : {&ger, static_cast<CVQCountry*>(nullptr)}) {
                tree->Evaluate(country);
                CTriggerWorld::Described(*tree, country, false, 1);
                // The 64-byte size makes longer descriptions hit the end of the buffer, here in
                // the negated form. Described allocates one byte more than the size, so a write
                // beyond that leaves the allocation.
                CTriggerWorld::Described(*tree, country, true, 0, 64);
            }
        }
    }
}

}  // namespace
