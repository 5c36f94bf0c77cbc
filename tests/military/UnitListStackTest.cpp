// What a stack of units tells a viewer: the count label by detail level, the tooltip's counts by
// intelligence, the fleet's screening ratio.
#include "UnitTestSupport.h"

#include "core/Text.h"
#include "military/UnitList.h"

#include <string>

namespace {

class UnitListStackTest : public CUnitWorldTest {
protected:
    // The stack of the units, replacing the last one.
    CVQUnitList& Stack(std::initializer_list<CVQUnit*> units) {
        Province(1).visible = true;  // the viewer sees the province the units stand in
        m_stack.RemoveAll();
        for (CVQUnit* unit : units) m_stack.AddTail(unit);
        return m_stack;
    }
    // Sets the viewer's intelligence about the other country to `value` (no difficulty, freedom 5).
    void SetIntelligence(int viewer, float value) {
        Country(viewer).army_detection = value;
        Country(kSecond).enemy_army_detection = 100.0f;
    }

    CVQUnitList m_stack;
};

TEST_F(UnitListStackTest, CountsAreRoundedDownByDetailLevel) {
    struct Case {
        int count, level;
        const char* text;
    };
    const Case cases[] = {
        {7, 5, "7"}, {7, 4, "6?"}, {7, 3, "5?"}, {7, 2, "?"}, {2, 4, "1?"}, {4, 3, "1?"}, {0, 0, "?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVQUnitList::FormatStackCount(c.count, c.level), c.text) << c.count << " at " << c.level;
}

TEST_F(UnitListStackTest, TheLabelShowsWhatTheViewerKnows) {
    CVQUnit& enemy = AddUnit(kUnitLand, kSecond);
    for (int i = 0; i < 7; ++i) AddDivision(enemy, 0);
    CVQUnit& wing = AddUnit(kUnitAir, kSecond);
    AddDivision(wing, 13);
    CVQUnitList& stack = Stack({&enemy, &wing});
    struct Case {
        float intelligence;
        const char* land;
    };
    const Case cases[] = {{25.0f, "7"}, {15.0f, "6?"}, {5.0f, "5?"}, {-5.0f, "?"}};
    for (const Case& c : cases) {
        SetIntelligence(kFirst, c.intelligence);
        EXPECT_EQ(stack.GetStackCountLabel(Country(kFirst), kUnitLand), c.land) << c.intelligence;
    }
    EXPECT_EQ(stack.GetStackCountLabel(Country(kSecond), kUnitAir), "1") << "its own stack in full";
}

TEST_F(UnitListStackTest, TheTooltipCountsCorpsByIntelligence) {
    CVQUnit& enemy = AddUnit(kUnitLand, kSecond);
    for (int i = 0; i < 12; ++i) AddDivision(enemy, 0);
    CVQUnitList& stack = Stack({&enemy});
    const std::string corps = g_text.Lookup("T_ARMY_CORPS");
    struct Case {
        float intelligence;
        std::string line;
    };
    const Case cases[] = {
        {5.0f, "- 2 " + corps},
        {15.0f, "- 4 " + corps},
        {-10.0f, std::string("- > 3 ") + g_text.Lookup("T_DIVISIONS")},
        {30.0f, std::string("- 12 ") + g_text.Lookup("T_DIVISIONS")},
    };
    for (const Case& c : cases) {
        SetIntelligence(kFirst, c.intelligence);
        const std::string text = stack.GetStackTooltip(Country(kFirst));
        EXPECT_NE(text.find(c.line), std::string::npos) << c.intelligence << ": " << text;
        EXPECT_NE(text.find(":\n"), std::string::npos) << "a foreign stack has its country header";
    }
    SetIntelligence(kFirst, -30.0f);
    EXPECT_EQ(stack.GetStackTooltip(Country(kFirst)).find("- "), std::string::npos) << "nothing below -20";
}

TEST_F(UnitListStackTest, AViewersOwnStackHasNoCountryHeader) {
    CVQUnit& own = AddUnit(kUnitLand, kFirst);
    own.SetName("First Army");
    AddDivision(own, 0, 80.0f, 5.0f);
    CVQUnitList& stack = Stack({&own});
    const std::string text = stack.GetStackTooltip(Country(kFirst));
    EXPECT_EQ(text.rfind("First Army", 0), 0u) << text;
    EXPECT_NE(text.find("(80/"), std::string::npos) << "full detail: strength and organisation";
}

TEST_F(UnitListStackTest, ScreensAgainstCapitalShips) {
    struct Case {
        int destroyers, battleships;
        float ratio;
    };
    const Case cases[] = {{3, 2, 1.0f}, {1, 4, 0.25f}, {0, 4, 0.0f}, {0, 0, 1.0f}};
    for (const Case& c : cases) {
        CVQUnit& fleet = AddUnit(kUnitNaval, kFirst);
        for (int i = 0; i < c.destroyers; ++i) AddDivision(fleet, 25);
        for (int i = 0; i < c.battleships; ++i) AddDivision(fleet, 21);
        EXPECT_FLOAT_EQ(Stack({&fleet}).GetScreeningRatio(), c.ratio) << c.destroyers << "/" << c.battleships;
    }
}

}  // namespace
