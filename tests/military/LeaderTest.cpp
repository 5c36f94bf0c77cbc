// Leaders: the experience and promotion rules, the history entries they record, rank years,
// command limits, availability, the tooltip and the leader table block.
#include "UnitTestSupport.h"

#include "combat/BattleHistory.h"
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "core/Text.h"
#include "military/Leader.h"
#include "persistence/ScriptReader.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Tests the rules for a leader's experience, skill, rank, availability and traits, then the
// tooltip and the reading of the leader table. The fixture installs its own battle history as the
// global one, so that skill changes and traits leave entries the tests can count. A derived
// fixture adds short texts and reads battles from script, which the tooltip then picks from. Rank
// numbers run downwards: a promotion lowers the number, and 0 is the highest rank. This exception
// type lets a test catch a reader's failure report.
struct LeaderTableFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Installed as the reader's fail handler, it throws and so leaves the read at the faulty field.
[[noreturn]] void ThrowLeaderTableFailure(const std::string& report) { throw LeaderTableFailure(report); }

class LeaderTest : public CUnitWorldTest {
protected:
    void SetUp() override {
        CUnitWorldTest::SetUp();
        // The keyword map is built before any test reads script text.
        BuildKeywordMap();
        g_battleHistory = &m_history;
        // Distinct values, so a wrong index shows up as a wrong limit: 30 holds 3 and 41 holds 14.
        for (int n = 30; n <= 41; ++n) m_global->miscCombat[n] = static_cast<float>(n - 27);  // 3..14
    }
    void TearDown() override {
        // The global points at a member of this fixture, so it is cleared before the fixture is
        // destroyed.
        g_battleHistory = nullptr;
        CUnitWorldTest::TearDown();
    }

    size_t LeaderEventsOf(const CVQLeader& leader) const { return m_history.GetLeaderEvents(leader.GetID()).size(); }

    CBattleHistory m_history;
};

TEST_F(LeaderTest, ExperienceRaisesSkillAndPromotesAtTheThresholds) {
    struct Case {
        const char* name;
        int skill, maxSkill, rank;
        float experience, gain;
        float expectedExperience;
        int expectedSkill, expectedRank;
    };
    // The thresholds used here are 20 for skill 2, 40 for skill 3 and 80 for skill 4. In the first
    // row 10 points give 11.88, so 40 becomes 51.88 and stays below 80; from 70 the same gain
    // reaches 81.88 and skill 4. In the last row 39 passes 40, so rank 3 becomes 2 and the
    // experience returns to 20.
    const Case cases[] = {
        // (2^2 x 0.2 + 1) x 0.66 = 1.188 per point.
        {"skill 3 of 5 at rank 2", 3, 5, 2, 40.0f, 10.0f, 51.88f, 3, 2},
        {"passing 80 makes skill 4", 3, 5, 2, 70.0f, 10.0f, 81.88f, 4, 2},
        {"at its maximum rank 0 only gains", 10, 10, 0, 600.0f, 30.0f, 601.0f, 10, 0},
        // At the maximum: factor 1/3; past the next threshold the rank rises and the experience
        // drops back to the threshold of the skill.
        {"at its maximum it is promoted", 2, 2, 3, 39.0f, 6.0f, 20.0f, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQLeader leader;
        leader.m_skill = c.skill;
        leader.m_maxSkill = c.maxSkill;
        leader.m_rank = c.rank;
        leader.m_experience = c.experience;
        leader.GainExperience(c.gain);
        EXPECT_NEAR(leader.m_experience, c.expectedExperience, 1e-3f);
        EXPECT_EQ(leader.m_skill, c.expectedSkill);
        EXPECT_EQ(leader.m_rank, c.expectedRank);
        EXPECT_TRUE(leader.m_changed);
    }
}

TEST_F(LeaderTest, SetSkillRecordsOnlyFromANonZeroSkill) {
    CVQLeader fromZero;
    fromZero.SetSkill(4);
    EXPECT_EQ(LeaderEventsOf(fromZero), 0u);
    EXPECT_FLOAT_EQ(fromZero.m_experience, 80.0f) << "experience rises to the skill's threshold";

    CVQLeader same;
    // Set directly, because going through SetSkill would start from 0 and leave no entry to tell
    // apart.
    same.m_skill = 4;
    same.SetSkill(4);
    EXPECT_EQ(LeaderEventsOf(same), 1u) << "recorded even without a change";

    CVQLeader clamped;
    // The skill is held between 0 and 10 at both ends.
    clamped.SetSkill(14);
    EXPECT_EQ(clamped.m_skill, 10);
    clamped.SetSkill(-3);
    EXPECT_EQ(clamped.m_skill, 0);
}

TEST_F(LeaderTest, PromotionLowersSkillUnlessKept) {
    struct Case {
        const char* name;
        int rank, skill, maxSkill;
        bool keep;
        int expectedRank, expectedSkill;
    };
    // Without keeping, the skill drops by one and is then limited by the maximum: 6 becomes 5,
    // then 3. At rank 0 nothing changes, not even the skill.
    const Case cases[] = {
        {"rank 3 without keeping", 3, 4, 6, false, 2, 3},
        {"kept", 3, 4, 6, true, 2, 4},
        {"skill above the maximum falls to it", 2, 6, 3, false, 1, 3},
        {"rank 0 is never promoted", 0, 4, 6, false, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQLeader leader;
        leader.m_rank = c.rank;
        leader.m_skill = c.skill;
        leader.m_maxSkill = c.maxSkill;
        // Far above the thresholds of the expected skills, so the drop back to the threshold is
        // visible.
        leader.m_experience = 500.0f;
        leader.Promote(c.keep);
        EXPECT_EQ(leader.m_rank, c.expectedRank);
        EXPECT_EQ(leader.m_skill, c.expectedSkill);
        if (!c.keep && c.rank != 0) {
            EXPECT_FLOAT_EQ(leader.m_experience, CVQLeader::ExperienceThreshold(c.expectedSkill));
        }
    }
}

TEST_F(LeaderTest, RankYearsGiveTheBestRankReached) {
    g_gameClock->SetDate(CGameDate(0, 1, 1, 1936));
    CVQLeader defaults;
    defaults.UpdateRankFromDates();
    EXPECT_EQ(defaults.m_rank, 3) << "1990, 1990, 1990, 1930 in 1936";

    CVQLeader early;
    // The index is the rank. By 1936 the years at 1 and 3 have come, and the lower index wins; the
    // later year at 0 does not block it.
    early.m_rankYears = {1990, 1935, 1990, 1930};
    early.UpdateRankFromDates();
    EXPECT_EQ(early.m_rank, 1);
}

TEST_F(LeaderTest, CommandLimitsByKindAndRank) {
    struct Case {
        int kind, rank, expected;
    };
    // Combat values 30..41 hold 3..14 here: land 3-6, air 7-10, naval 11-14.
    const Case cases[] = {{0, 0, 3}, {0, 3, 6}, {0, 9, 6}, {2, 1, 8}, {1, 2, 13}, {1, 25, 14}, {7, 0, 1}};
    for (const Case& c : cases) {
        CVQLeader leader;
        leader.m_kind = c.kind;
        leader.m_rank = c.rank;
        EXPECT_EQ(leader.GetCommandLimit(), c.expected) << "kind " << c.kind << " rank " << c.rank;
    }
}

TEST_F(LeaderTest, AvailabilityFollowsServiceYearsDormancyAndCommand) {
    CSettings settings;
    // Points at a local object, so it is reset at the end of the test.
    g_settings = &settings;
    g_gameClock->SetDate(CGameDate(0, 1, 1, 1940));
    struct Case {
        const char* name;
        int start, end;
        bool dormant, deaths, commanding, expected;
    };
    // The end year itself already counts as past: 1940 fails in 1940 when historical deaths are
    // on. The last row breaks the start year, end year and dormancy rules together, and commanding
    // a unit outweighs them all.
    const Case cases[] = {
        {"in service", 1930, 1973, false, true, false, true},
        {"not yet", 1941, 1973, false, false, false, false},
        {"past its end with historical deaths", 1930, 1940, false, true, false, false},
        {"past its end without them", 1930, 1940, false, false, false, true},
        {"dormant", 1930, 1973, true, false, false, false},
        {"commanding", 1941, 1940, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.SetRecordInt(kSettingsHistoricalDeaths, c.deaths ? 1 : 0);
        CVQLeader leader;
        leader.m_startYear = c.start;
        leader.m_endYear = c.end;
        leader.m_dormant = c.dormant;
        if (c.commanding) leader.m_unit = &AddUnit(kUnitLand, kFirst);
        EXPECT_EQ(leader.IsAvailable(), c.expected);
        // Unlinked before the leader goes out of scope, because destroying a leader also acts on
        // the unit it commands.
        leader.m_unit = nullptr;
    }
    g_settings = nullptr;
}

TEST_F(LeaderTest, TraitsSetTheirBitOnceAndNegativeOnesNone) {
    CVQLeader leader;
    leader.AddTrait(18);
    leader.AddTrait(18);
    leader.AddTrait(-4);
    leader.AddTrait(31);
    EXPECT_EQ(static_cast<uint32_t>(leader.m_traits), (1u << 18) | (1u << 31));
    // Four calls leave two entries: the repeated trait and the negative one record nothing.
    EXPECT_EQ(LeaderEventsOf(leader), 2u);
    EXPECT_TRUE(GetTraitName(31).empty());
}

// Adds the texts the tooltip is built from, kept short so that whole tooltips can be compared
// exactly.
class LeaderTooltipTest : public LeaderTest {
protected:
    void SetUp() override {
        LeaderTest::SetUp();
        // Rank 2 shows this text, so the key's number is the rank plus one.
        g_text.Store("RANKNAME_3", "Major");
        g_text.Store("CANCOMMAND", "Leads %d");
        g_text.Store("LEADER_SKILL", "Skill %d\n");
        g_text.Store("LEADER_EXP", "Exp %.0f\n");
        g_text.Store("TRAIT_DSRFOX", "Fox");
    }

    // Ended battles led by leader 5, one per importance, in this order.
    void ReadBattles(const std::vector<float>& importances) {
        std::string body;
        int id = 100;
        for (float importance : importances) {
            body += "recordedbattle = { id = { type = 4712 id = " + std::to_string(id++) +
                    " } province = 3 stillactive = 0 importance = " + std::to_string(importance) +
                    " attackers = { maxdivisions = 2 nation = 1 unitleader = { type = 6 id = 5 } } "
                    "defenders = { maxdivisions = 1 nation = 2 } }\n";
        }
        // Closes the surrounding block, whose opening brace the text leaves out.
        body += "}";
        CScriptReader reader;
        reader.OpenText(body, "history");
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(m_history.ReadFromScript(reader), 0);
    }

    // The lines come from the same history call the tooltip relies on, so the comparison checks
    // which battles are shown and in what order, not their wording.
    std::string BattleLines(const CVQLeader& leader, const std::vector<int>& ids) {
        std::string lines;
        for (int id : ids) {
            for (const auto& record : m_history.GetRecords())
                if (record->battle && record->battle->battle == CVQID(4712, id))
                    lines += "---\n" + m_history.DescribeLeaderEvent(leader, *record, false);
        }
        return lines;
    }
};

TEST_F(LeaderTooltipTest, ListsTheFiveWeightiestBattlesAndNeverDropsTheTop) {
    struct Case {
        const char* name;
        std::vector<float> importances;
        std::vector<int> shown;
    };
    // The ids count up from 100 in the order of the importances. In the first row 1, 2 and 3 drop
    // out, and the other five keep their recorded order instead of being sorted by weight. In the
    // second, six battles share the top importance and all stay, passing the usual five; only 106
    // is dropped.
    const Case cases[] = {
        {"eight battles", {5, 1, 10000000, 7, 2, 9, 3, 8}, {100, 102, 103, 105, 107}},
        {"top importance stays", {2e7f, 2e7f, 2e7f, 2e7f, 2e7f, 2e7f, 1}, {100, 101, 102, 103, 104, 105}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadBattles(c.importances);
        CVQLeader leader;
        // Must match the unitleader id in the script, or no battle would be found for this leader.
        leader.SetID(CVQID(kIdTypeLeader, 5));
        leader.m_name = "Rommel";
        leader.m_rank = 2;
        leader.m_skill = 2;
        leader.m_experience = 25.0f;  // a quarter of the way from 20 to 40
        const std::string tooltip = leader.GetTooltip();
        EXPECT_EQ(tooltip, "Major Rommel\nLeads 5\nSkill 2\nExp 25\n" + BattleLines(leader, c.shown));
        // The next case numbers its battles from 100 again, and leftover records with the same ids
        // would match twice.
        m_history.ReadFromScript(*std::make_unique<CScriptReader>());
    }
}

TEST_F(LeaderTooltipTest, ShowsProgressFromACopyAndPrintsNamesLiterally) {
    CVQLeader leader;
    // Format marks in a name must come out as typed, not be read as part of a format string.
    leader.m_name = "%s%n";
    leader.m_rank = 2;
    leader.m_skill = 3;
    leader.m_experience = 0.0f;  // below the threshold of skill 3
    leader.AddTrait(18);
    EXPECT_EQ(leader.GetTooltip(), "Major %s%n\nLeads 5\nSkill 3\nExp 0\nFox\n");
    // Experience 0 lies below the threshold of 40 for skill 3, so a correction made for display
    // could leak into the leader; it must stay 0.
    EXPECT_FLOAT_EQ(leader.m_experience, 0.0f) << "showing the tooltip changes nothing";

    CVQLeader top;
    top.m_rank = 2;
    top.m_skill = 10;  // the gap to the ceiling is huge; skill 10 shows its share of it
    top.m_experience = 600.0f;
    EXPECT_NE(top.GetTooltip().find("Exp 0\n"), std::string::npos);
}

TEST_F(LeaderTest, TableRoundTripsAndRefusesOtherKeys) {
    CVQLeaderTable table;
    {
        CScriptReader reader;
        // Both keys add a leader to the same table, in the order read. The first has no max_skill,
        // the second has one above its skill.
        reader.OpenText("historicalleader = { name = \"Guderian\" skill = 4 rank = 2 trait = panzer_leader } "
                        "leader = { name = \"Manstein\" skill = 5 max_skill = 7 } }",
                        "table");
        EXPECT_EQ(table.Read(reader), 0);
    }
    ASSERT_EQ(table.GetCount(), 2);
    const CVQLeader* first = table.GetHeadNode()->value;
    EXPECT_EQ(first->m_name, "Guderian");
    EXPECT_EQ(first->m_maxSkill, 4) << "without a maximum the skill is the maximum";
    EXPECT_TRUE(first->HasTrait(7));
    EXPECT_EQ(table.GetHeadNode()->next->value->m_maxSkill, 7);

    CLSList* script = table.ToScript();
    EXPECT_EQ(script->GetCount(), 2);
    // The caller owns the script list and releases it here.
    CLScript::Release(script);

    // The handler is shared by all readers, so the previous one is kept and put back after the
    // failure is caught.
    const auto previous = CScriptReader::SetFailHandler(ThrowLeaderTableFailure);
    CVQLeaderTable refused;
    std::string failure;
    try {
        CScriptReader reader;
        reader.OpenText("general = { name = \"X\" } }", "table");
        refused.Read(reader);
    } catch (const LeaderTableFailure& error) {
        failure = error.what();
    }
    CScriptReader::SetFailHandler(previous);
    // If nothing was thrown the text is still empty, and the search fails the test.
    EXPECT_NE(failure.find("LeaderTable : unexpected field"), std::string::npos);
}

TEST_F(LeaderTest, DestroyedCommanderLeavesItsUnit) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst);
    auto leader = std::make_unique<CVQLeader>();
    // The link runs both ways and is set by hand, so destroying the leader has a pointer in the
    // unit to clear. Without that the army would keep pointing at freed memory.
    army.m_leader = leader.get();
    leader->m_unit = &army;
    leader.reset();
    EXPECT_EQ(army.m_leader, nullptr);
}

}  // namespace
