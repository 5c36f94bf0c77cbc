/*
 * Checks the texts the player builds for the status bar and for lists of units, comparing them
 * line by line with exact strings. The fixture replaces the text table's formats with ones that
 * begin with their own key, so a line tells which entry produced it. The rules come from a
 * CVQGlobal of the fixture, published through g_global, which lets a test switch a rule and read
 * the breakdown again. Number formatting needs no player and is tested on its own.
 */
#include "core/Keywords.h"
#include "core/Text.h"
#include "events/Scheduler.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The player of country 1 with manpower figures and texts whose formats name their key.
class PlayerTextsTest : public ::testing::Test {
protected:
    PlayerTextsTest() : m_map(4), m_own(1), m_foreign(2) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        m_savedGlobal = g_global;
        g_global = &m_global;
        g_settings = &m_settings;
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_player = std::make_unique<CVQPlayer>(1);
        // Each format becomes its key followed by one number, for example "MANPOWER_FREE %.1f", so
        // the tests do not depend on the wording of the data files.
        for (const char* key : {"MANPOWER_TOTAL", "MANPOWER_STATIC", "MANPOWER_MILITARY", "MANPOWER_PROVINCIAL",
                                "MANPOWER_DEVELOPMENT", "MANPOWER_FREE", "MANPOWER_DRO", "MANPOWER_AGE",
                                "MANPOWER_IC_USE", "RES_OFFMAP"})
            g_text.Store(key, (std::string(key) + " %.1f").c_str());
        // This entry takes two numbers, so it cannot be stored by the loop above.
        g_text.Store("MANPOWER_DC", "MANPOWER_DC %.1f %.1f");
        g_text.Store("CHAR_THOUSAND", "k");
        g_text.Store("DAILY_DISSENT", "dissent %.2f");
        m_player->manpower = 40.0f;
        // The yearly rules are not read from data here: this entry is the ageing rate that the
        // ageing test multiplies by.
        m_global.miscEconomy[45] = 0.5f;
    }
    // The player goes before the interface and the rules it was built with. The saved rules return
    // once nothing of the fixture uses its own.
    ~PlayerTextsTest() override {
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        g_settings = nullptr;
        g_global = m_savedGlobal;
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }

    // Splits at each newline and keeps empty lines, so n newlines give n + 1 lines and an empty
    // text gives a single empty one.
    std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        lines.push_back(text.substr(start));
        return lines;
    }

    CProvinceFixture m_map;
    CVQGlobal m_global;
    CVQGlobal* m_savedGlobal = nullptr;
    CSettings m_settings;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
    CVQLandUnit m_own;
    CVQLandUnit m_foreign;
};

TEST(StatusNumberTest, LargeNumbersInThousandsRoundedHalfUp) {
    g_text.Store("CHAR_THOUSAND", "k");
    struct Case {
        int n;
        const char* text;
    };
    // Numbers below 100000 are written out. From there on they are rounded to thousands: 123499
    // gives 123k and 123500 gives 124k.
    const Case kCases[] = {{99999, "99999"}, {100000, "100k"}, {123456, "123k"}, {123500, "124k"},
                           {123499, "123k"}, {-5, "-5"},       {0, "0"}};
    for (const Case& c : kCases) EXPECT_EQ(FormatStatusNumber(c.n), c.text) << c.n;
}

TEST_F(PlayerTextsTest, FieldsOutsideTheStatusBarAnswerNothing) {
    // Valid fields run from 0 to 9, so this tries both neighbours of the range and a far value.
    for (int field : {-1, 10, 1000}) EXPECT_EQ(m_player->GetStatusBarText(field), "") << field;
    // rfind with position 0 can match only at the start, which makes it a test for a prefix.
    EXPECT_EQ(m_player->GetStatusBarText(8).rfind("dissent ", 0), 0u);
    EXPECT_EQ(m_player->GetStatusBarText(0), m_player->GetResourceTooltip(0));
}

TEST_F(PlayerTextsTest, ManpowerBreakdownEndsByTheProductionRule) {
    struct Case {
        bool production;
        float offMap;
        const char* last;
    };
    // Nine lines are common to all cases. Without the production rule a line on its use follows,
    // and with the rule a tenth line appears only when the off-map amount is not zero.
    const Case kCases[] = {{false, 0.0f, "MANPOWER_IC_USE"}, {true, 0.0f, "MANPOWER_DC"}, {true, 3.0f, "RES_OFFMAP 3.0"}};
    for (const Case& c : kCases) {
        m_global.ruleProduction = c.production;
        m_player->offMapProduction[1] = c.offMap;
        const std::vector<std::string> lines = Lines(m_player->GetStatusBarText(4));
        ASSERT_GE(lines.size(), 9u);
        EXPECT_EQ(lines[0].rfind("MANPOWER_TOTAL", 0), 0u);
        EXPECT_EQ(lines[5], "MANPOWER_FREE 40.0");
        EXPECT_EQ(lines[8].rfind("MANPOWER_DC", 0), 0u);
        EXPECT_EQ(lines.back().rfind(c.last, 0), 0u) << c.production << " " << c.offMap;
        EXPECT_EQ(lines.size(), c.last == std::string("MANPOWER_DC") ? 9u : 10u);
    }
}

TEST_F(PlayerTextsTest, ManpowerAgeingIsTheRulesRateOfTheWholePool) {
    const float demand = m_player->GetManpowerDemand();
    const std::vector<std::string> lines = Lines(m_player->GetStatusBarText(4));
    char expected[64];
    // The pool is the manpower in use plus the 40 that are free, at the rate of 0.5. With a demand
    // of 10 the line would read 25.0.
    std::snprintf(expected, sizeof expected, "MANPOWER_AGE %.1f", (demand + 40.0f) * 0.5f);
    EXPECT_EQ(lines[7], expected);
}

TEST_F(PlayerTextsTest, UnitListListsOnlyThePlayersUnits) {
    m_own.SetName("First");
    m_foreign.SetName("Foreign");
    CDivision* division = m_own.AddDivision(0, "Guards");
    division->m_strength = 60.0f;
    division->m_organisation = 30.0f;
    CVQUnitList list;
    // The foreign army comes first, so the test also shows that skipping it does not end the walk.
    list.AddTail(&m_foreign);
    list.AddTail(&m_own);
    std::string text = "before:";
    FormatUnitListStrengths(list, text);
    // The function appends to the text it is given, pads the names into columns and puts strength
    // before organisation.
    EXPECT_EQ(text.rfind("before:First        (60/30)\n- Guards (60/30)  ", 0), 0u) << text;
    EXPECT_EQ(text.find("Foreign"), std::string::npos);

    CVQUnitList foreignOnly;
    foreignOnly.AddTail(&m_foreign);
    std::string unchanged = "same";
    FormatUnitListStrengths(foreignOnly, unchanged);
    EXPECT_EQ(unchanged, "same");
    list.RemoveAll();
    foreignOnly.RemoveAll();
}

TEST_F(PlayerTextsTest, UnitListTextStopsAtItsSize) {
    m_own.SetName(std::string(300, 'x').c_str());
    // Sixty lines of 255 characters come to 15300, well past the limit, so the text has to be cut.
    for (int i = 0; i < 60; ++i) m_own.AddDivision(0, std::string(300, 'd').c_str());
    CVQUnitList list;
    list.AddTail(&m_own);
    std::string text;
    FormatUnitListStrengths(list, text);
    EXPECT_EQ(text.size(), 8191u);  // a buffer of 8,192 with its terminator
    // Each division line is cut at 255 characters.
    const size_t second = text.find("\n- ");
    // The distance between two line starts includes the newline, so the 255 characters count it
    // too.
    EXPECT_EQ(text.find("\n- ", second + 1) - second, 255u);
    list.RemoveAll();
}

}  // namespace
