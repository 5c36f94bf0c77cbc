// What a stack of units tells a viewer: the count label by detail level, the tooltip's counts by
// intelligence, the fleet's screening ratio.
#include "UnitTestSupport.h"

#include "core/Text.h"
#include "military/UnitList.h"
#include "rules/Modifiers.h"

#include <string>

namespace {

// Checks what a stack tells a viewing country about its units, from full figures down to nothing
// as the viewer's intelligence falls. A test adds units and divisions, puts the units in the
// fixture's list, sets the viewer's intelligence where it matters and compares the label, tooltip
// or ratio. The list only borrows its units, and each call to Stack() replaces what it held.
// Modifiers sit in a global table, so the test that adds some also clears them.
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
        // With 100 on the other country's side the value comes through unchanged: 5 set here plus
        // a modifier worth 10 gives the 15 expected further down.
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
    // Only level 5 gives the bare count; a question mark shows that the number is an estimate.
    // Small counts do not drop to zero: 2 at level 4 and 4 at level 3 both read "1?". Level 2
    // gives no number at all.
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
    // The wing's division is not counted, since the label is asked for land units only. The four
    // values give the same texts as levels 5, 4, 3 and 2 for a count of 7.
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
    // Looked up in the same table the tooltip uses, so the expected lines hold whatever wording is
    // loaded.
    const std::string corps = g_text.Lookup("T_ARMY_CORPS");
    struct Case {
        float intelligence;
        std::string line;
    };
    // The same twelve divisions read as 2 corps at 5, as 4 corps at 15 and as the exact number at
    // 30. Below zero only a lower bound is left, "> 3".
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
    // Each count line starts with a dash and a space, so finding none means that no count was
    // given.
    EXPECT_EQ(stack.GetStackTooltip(Country(kFirst)).find("- "), std::string::npos) << "nothing below -20";
}

TEST_F(UnitListStackTest, AViewersOwnStackHasNoCountryHeader) {
    CVQUnit& own = AddUnit(kUnitLand, kFirst);
    own.SetName("First Army");
    AddDivision(own, 0, 80.0f, 5.0f);
    CVQUnitList& stack = Stack({&own});
    const std::string text = stack.GetStackTooltip(Country(kFirst));
    // A result of 0 from rfind() with start 0 means the text begins with the unit's name, leaving
    // no room for a country header before it.
    EXPECT_EQ(text.rfind("First Army", 0), 0u) << text;
    EXPECT_NE(text.find("(80/"), std::string::npos) << "full detail: strength and organisation";
    // Each division's line ends with its type's name, looked up once.
    g_text.Store("NAME_INFANTRY", "Infantry");
    const std::string named = stack.GetStackTooltip(Country(kFirst));
    EXPECT_NE(named.find("  Infantry"), std::string::npos) << named;
    EXPECT_EQ(named.find(CText::kMissingText), std::string::npos) << named;
}

TEST_F(UnitListStackTest, ScreensAgainstCapitalShips) {
    struct Case {
        int destroyers, battleships;
        float ratio;
    };
    // The ratio is destroyers (type 25) to battleships (type 21), capped at 1: 3 to 2 would be 1.5
    // and gives 1, and 1 to 4 gives 0.25. An empty fleet counts as fully screened, with no
    // division by zero.
    const Case cases[] = {{3, 2, 1.0f}, {1, 4, 0.25f}, {0, 4, 0.0f}, {0, 0, 1.0f}};
    for (const Case& c : cases) {
        CVQUnit& fleet = AddUnit(kUnitNaval, kFirst);
        for (int i = 0; i < c.destroyers; ++i) AddDivision(fleet, 25);
        for (int i = 0; i < c.battleships; ++i) AddDivision(fleet, 21);
        EXPECT_FLOAT_EQ(Stack({&fleet}).GetScreeningRatio(), c.ratio) << c.destroyers << "/" << c.battleships;
    }
}

// An item of the unit-intelligence kind that counts for one country only.
class CStackIntelItem : public CMinisterModifierItem {
public:
    CStackIntelItem(int country, float value) : m_country(country) {
        // The same number as the slot in g_modifiers.lists that the test puts the item in.
        kind = 20;
        effect = value;
    }
    bool IsActive(const SModifierArgs& args) const override { return args.country == m_country; }

private:
    int m_country;
};

TEST_F(UnitListStackTest, TheViewersIntelligenceModifiersSharpenTheLabel) {
    CVQUnit& enemy = AddUnit(kUnitLand, kSecond);
    for (int i = 0; i < 7; ++i) AddDivision(enemy, 0);
    CVQUnitList& stack = Stack({&enemy});
    SetIntelligence(kFirst, 5.0f);
    EXPECT_EQ(stack.GetStackCountLabel(Country(kFirst), kUnitLand), "5?");
    CModifierList& list = g_modifiers.lists[20];
    // If this counted for the first country, 0.5 would add 50 points and the label would show the
    // exact 7. The unchanged "5?" shows that the item is asked which country it is for.
    list.push_back(std::make_unique<CStackIntelItem>(kSecond, 0.5f));
    EXPECT_EQ(stack.GetStackCountLabel(Country(kFirst), kUnitLand), "5?") << "another country's modifier";
    list.push_back(std::make_unique<CStackIntelItem>(kFirst, 0.1f));
    // An effect of 0.1 is worth ten points, so 5 becomes 15 and the label moves from "5?" to "6?".
    // A country's view of itself starts at 100 and is not capped, which gives 110.
    EXPECT_FLOAT_EQ(CVQUnitList::GetIntelligenceValue(Country(kFirst), Country(kSecond)), 15.0f);
    EXPECT_EQ(stack.GetStackCountLabel(Country(kFirst), kUnitLand), "6?");
    EXPECT_FLOAT_EQ(CVQUnitList::GetIntelligenceValue(Country(kFirst), Country(kFirst)), 110.0f)
        << "added to the full value too";
    // The table is global, so items left here would change the intelligence in later tests.
    list.clear();
}

TEST_F(UnitListStackTest, AtSeaOnlyTheFleetsTheViewerSeesAreCounted) {
    Province(2).SetTerrain(kTerrainSea);
    Province(2).visible = true;
    CVQUnit& fleet = AddUnit(kUnitNaval, kSecond, 2);
    for (int i = 0; i < 3; ++i) AddDivision(fleet, 21);
    // Filled by hand because Stack() makes province 1 visible, while this fleet stands in province
    // 2.
    m_stack.RemoveAll();
    m_stack.AddTail(&fleet);
    SetIntelligence(kFirst, 30.0f);
    EXPECT_EQ(m_stack.GetStackCountLabel(Country(kFirst), kUnitNaval), "3");
    // Intelligence is still 30, so the empty label comes from the war alone. A hidden fleet gives
    // no text at all, unlike the "?" for a stack that is seen but not known.
    SetWar(kFirst, kSecond);  // an enemy fleet at sea is hidden
    EXPECT_EQ(m_stack.GetStackCountLabel(Country(kFirst), kUnitNaval), "");
}

}  // namespace
