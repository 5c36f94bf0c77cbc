// The wording of a personality's or an idea's modifier items.
#include "rules/ModifierDescriptions.h"

#include "core/Text.h"
#include "rules/ModifierItem.h"
#include "rules/Modifiers.h"
#include "rules/Personality.h"
#include "rules/Technology.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The tests place items straight into g_modifiers, under the list of their kind, and compare the
// text that DescribeModifiers builds for one record. Only items whose ownerId matches that record,
// number 17, are described. The texts stored in SetUp carry their own wording and formats, so an
// expected string shows which text was chosen and whether its format was used.
class ModifierDescriptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_modifiers.Clear();
        m_record.id = 17;
        // Texts with %s%d or %s%.2f take the sign and the number themselves. The plain ones are
        // names, around which the description builds its own line.
        for (auto [key, text] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"DISSENT_GROWTH", "Dissent %s%d"},
                 {"UNIT_ORG", "Organisation %s%d"},
                 {"ORG_REGAIN", "Regain"},
                 {"RESEARCH", "research"},
                 {"DIP_DECLARE_WAR", "Declare war"},
                 {"SPY_COUNTER_ESPIONAGE", "Counter"},
                 {"SPY_COUP", "Coup"},
                 {"T_CHANCE", "chance"},
                 {"CG_NEED", "Consumer"},
                 {"WAR_BELLIGERENCE", "War %s%.2f"},
             })
            g_text.Store(key, text);
        // The list has 28 entries, so action 28 is the first one outside it. Action 0 gets a base
        // cost of 10 for the cost case.
        g_diplomaticActionCosts.assign(28, 0.0f);
        g_diplomaticActionCosts[0] = 10.0f;
    }
    void TearDown() override {
        g_modifiers.Clear();
        g_diplomaticActionCosts.clear();
        DestroyTechnologyAreas();
    }

    template <class T = CMinisterModifierItem>
    T& Add(int kind, float effect, int owner = 17) {
        auto item = std::make_unique<T>();
        item->kind = kind;
        item->effect = effect;
        item->ownerId = owner;
        // The reference is taken before the pointer moves into the list. Moving a unique_ptr
        // leaves the item where it is, so the reference stays good until the list is cleared.
        T& made = *item;
        g_modifiers.lists[kind].push_back(std::move(item));
        return made;
    }
    CMinisterModifierIntItem& AddSub(int kind, float effect, int subValue) {
        auto& item = Add<CMinisterModifierIntItem>(kind, effect);
        item.subValue = subValue;
        return item;
    }
    std::string Describe() { return DescribeModifiers(m_record); }

    CMinisterPersonality m_record;
};

TEST_F(ModifierDescriptionsTest, NumbersAndSignsByCombineMode) {
    EXPECT_EQ(Describe(), "") << "no items";
    Add(0, -0.1f, 99);  // another record's
    EXPECT_EQ(Describe(), "");

    struct Case {
        const char* name;
        int kind;
        int mode;
        float effect;
        std::string text;
    };
    // The neutral value is 0 for additive kinds and 1 for multiplicative ones. An effect of 0.004
    // is 0.4 percent and prints as +0, while -0.125 is exactly -12.5 percent and goes to -13. The
    // literal after \xB1 is split because a hex escape would otherwise swallow the 0.
    const Case cases[] = {
        {"additive, below the neutral value", 0, kCombineAdditive, -0.1f, "Dissent -10"},
        {"multiplicative at the neutral value", 2, kCombineMultiplicative, 1.0f, "Organisation \xB1" "0"},
        {"a value that rounds to 0", 3, kCombineAdditive, 0.004f, "- Regain:  +0\\%\n"},
        {"a fraction line", 6, kCombineAdditive, 0.25f, "War +0.25"},
        {"half away from zero", 3, kCombineAdditive, -0.125f, "- Regain:  -13\\%\n"},
    };
    for (const Case& c : cases) {
        g_modifiers.Clear();
        g_modifiers.combineMode[c.kind] = c.mode;
        Add(c.kind, c.effect);
        EXPECT_EQ(Describe(), c.text) << c.name;
    }
}

TEST_F(ModifierDescriptionsTest, SubValuesNameTheirTablesOrPrintNothing) {
    // The areas must exist before one can be named; TearDown destroys them.
    CreateTechnologyAreas();
    g_technologies[3]->SetName("Aircraft");
    struct Case {
        const char* name;
        int kind;
        int subValue;
        float effect;
        std::string text;
    };
    // A research effect of 0.2 prints as -20, since it shortens the time. The cost line shows 10 *
    // (1 + 0.5) = 15 beside the base of 10. Sub-values outside a table give no text, except that
    // spy missions fall back to the counter-espionage text.
    const Case cases[] = {
        {"research of an area reads as shorter time", 36, 3, 0.2f, "- Aircraft research:  -20\\%\n"},
        {"an area outside the nine", 36, 9, 0.2f, ""},
        {"a category", 35, 0, 0.1f, "- Consumer:  +10\\%\n"},
        {"a category outside the table", 35, 6, 0.1f, ""},
        {"a diplomatic action", 43, 0, 0.1f, "- Declare war:  +10\\% chance\n"},
        {"an action outside the table", 43, 28, 0.1f, ""},
        {"an unknown division type", 37, 99, 0.1f, ""},
        {"an unknown building type", 40, 77, 0.1f, ""},
        {"a spy mission", 41, 5, 0.1f, "- Coup:  +10\\% chance\n"},
        {"mission 15 takes the fallback", 41, 15, 0.1f, "- Counter:  +10\\% chance\n"},
        {"a mission past the table takes the fallback", 41, 40, 0.1f, "- Counter:  +10\\% chance\n"},
        {"a cost: modified and base", 44, 0, 0.5f, "- Declare war:  15 (10)\n"},
        {"a cost of an action past the list", 44, 28, 0.5f, ""},
    };
    for (const Case& c : cases) {
        g_modifiers.Clear();
        AddSub(c.kind, c.effect, c.subValue);
        EXPECT_EQ(Describe(), c.text) << c.name;
    }
}

TEST_F(ModifierDescriptionsTest, ItemsWithoutSubValueListTheWholeTable) {
    Add(35, 0.1f);
    std::string text = Describe();
    int lines = 0;
    // The tail of a line is counted, so a category without a stored name is counted too.
    for (size_t at = text.find("+10\\%\n"); at != std::string::npos; at = text.find("+10\\%\n", at + 1)) ++lines;
    EXPECT_EQ(lines, 6) << text;
    // A reverse search limited to position 0 tests that the text begins with the consumer line.
    EXPECT_EQ(text.rfind("- Consumer:  +10\\%\n", 0), 0u);
}

TEST_F(ModifierDescriptionsTest, KindsComeInOrderAndTheTextIsBounded) {
    // Kind 3 is added before kind 0, yet kind 0 is described first: the order comes from the kind
    // and not from the adding.
    Add(3, 0.1f);
    Add(0, -0.1f);
    EXPECT_EQ(Describe(), "Dissent -10- Regain:  +10\\%\n");
    g_text.Store("DISSENT_GROWTH", std::string(3000, 'x').c_str());
    for (int i = 0; i < 20; ++i) Add(0, 0.1f);
    // Twenty-one items of 3000 characters would make 63000, but the text stops at 16383.
    EXPECT_EQ(Describe().size(), 16383u);
}

}  // namespace
