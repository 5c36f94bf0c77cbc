// The battle history: records made by battles, continuing a recent battle in the same province,
// importance, the career lines of leaders, and the saved block.
#include "CombatWorld.h"

#include "../core/WorkFolder.h"
#include "combat/CombatSides.h"
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "core/Text.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"

namespace {

// Tests in this fixture build battles that stay outside the province lists, tell m_history
// directly that they were reopened or ended, and then inspect what it kept: the records, the text
// of a leader's career line, or the saved script. Battle() makes the battles and m_battles owns
// them, so a reference it returns dies when a test or TearDown clears that vector. The date
// matters as well as the calls, since Days() between them decides both how long a battle lasted
// and whether a later one continues it.
class BattleHistoryTest : public CCombatWorldTest {
protected:
    void SetUp() override {
        CCombatWorldTest::SetUp();
        BuildKeywordMap();
    }
    void TearDown() override {
        // The battles go before the base class takes the world down, because they hold units of
        // that world. As a member, m_battles would otherwise outlive the base TearDown and release
        // its battles after it.
        m_battles.clear();
        CCombatWorldTest::TearDown();
    }

    // A land battle in the province, not placed in it, with armies of the given sizes joined.
    CVQCombat& Battle(int province, int attackers, int defenders, int type = kBattleLand) {
        // A fresh id per battle keeps the records apart, since the tests find a record again by
        // the id of its battle.
        ++g_nextDynamicId.id;
        m_battles.push_back(MakeCombat(type, g_nextDynamicId, province));
        CVQCombat& battle = *m_battles.back();
        const int kind = type == kBattleNaval ? kUnitNaval : kUnitLand;
        // Type 0 is the infantry that the lost-unit line names; 21 is the type these tests give to
        // ships.
        const int divisionType = type == kBattleNaval ? 21 : 0;
        // Germany attacks and France defends throughout. Tests whose result depends on which side
        // a country belongs to fill m_countries themselves afterwards.
        Join(battle, AddUnit(kind, kGermany, province, attackers, divisionType), true);
        Join(battle, AddUnit(kind, kFrance, province, defenders, divisionType), false);
        return battle;
    }

    // The career line of the attacking leader of a land battle in which France lost an infantry
    // army of that name.
    std::string LineAfterLosing(const std::string& name, bool richText, int kind = kUnitLand, int divisions = 1) {
        // A template with a single %s keeps the battle's own details short, so the search finds
        // the part about the lost unit.
        g_text.Store("HIST_LEADERLAND", "%s");
        g_text.Store("HIST_LOSTSHIP", "lost: ");
        CVQCombat& battle = Battle(3, 2, 2);
        // The lost unit stands in province 4 and does not join the battle. Its id in m_sunk,
        // together with its owner's place among the defenders' countries, ties it to the losing
        // side.
        CVQUnit* sunk = AddUnit(kind, kFrance, 4, divisions, 0);
        sunk->SetName(name.c_str());
        battle.GetDefenders().m_countries = {kFrance};
        battle.m_sunk = {sunk->GetID()};
        m_history.RecordBattleEnd(battle);
        const CVQLeader& leader = battle.GetAttackers().GetUnits().GetHead()->GetCommander();
        const std::vector<const CRecordedEvent*> events = m_history.GetLeaderEvents(leader.GetRecordID());
        EXPECT_EQ(events.size(), 1u);
        // EXPECT_EQ lets the helper run on after a mismatch, so an empty list has to be caught
        // here before events[0] is read. ASSERT_EQ is no way out, as it cannot be used in a
        // function that returns a value.
        return events.empty() ? std::string() : m_history.DescribeLeaderEvent(leader, *events[0], richText);
    }

    // Sets the clock straight to the later date instead of advancing it hour by hour, so a test
    // can age its records without fighting the battles in between.
    void Days(int days) {
        CGameDate date = GetCurrentDate();
        date.AddDays(days);
        g_gameClock->SetDate(date);
    }

    // Battles and leader events such as promotions share one list of records, and those without a
    // battle are passed over.
    int BattleRecords() const {
        int count = 0;
        for (const auto& record : m_history.GetRecords()) count += record->battle ? 1 : 0;
        return count;
    }

    // Writes the history through a real file in the work folder and returns the text, so the
    // round-trip test compares what a save would contain.
    std::string Saved() {
        CLSList* tree = m_history.WriteToScript();
        {
            // The inner block closes and destroys the writer before the file is read back.
            CScriptWriter writer;
            EXPECT_TRUE(writer.Open("history.txt"));
            tree->Write(writer, 0);
            EXPECT_TRUE(writer.Close());
        }
        // WriteToScript hands the tree over to its caller. It is released after the writing, which
        // still walks it.
        CLScript::Release(tree);
        return m_folder.Read("history.txt");
    }

    // The body is the inside of the history block: it starts after the opening brace and must
    // bring its own closing one. Reading replaces the records already held, and 0 is the result
    // for a successful read.
    void ReadBody(const std::string& body) {
        CScriptReader reader;
        reader.OpenText(body, "history");
        EXPECT_EQ(m_history.ReadFromScript(reader), 0);
    }

    // Held by pointer, so references returned by Battle() stay valid while the vector grows.
    std::vector<std::unique_ptr<CVQCombat>> m_battles;
    CWorkFolder m_folder;
};

TEST_F(BattleHistoryTest, ABattleSoonAfterAnotherInTheProvinceContinuesItsRecord) {
    struct Case {
        const char* name;
        int daysBetween;
        bool olderStartInBetween;  // a record started over 30 days back sits between them
        int records;
    };
    const Case cases[] = {
        {"two days later: one record", 2, false, 1},
        {"five days later: two records", 5, false, 2},
        {"the walk stops at a record started over 30 days back", 2, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading from a reader that has nothing open leaves the history empty, which gives each
        // case a clean start.
        m_history.ReadFromScript(*std::make_unique<CScriptReader>());
        CVQCombat& first = Battle(3, 4, 2);
        first.StartCombat();
        // The other battle starts after the first, so its record comes later in the list. When the
        // second battle opens, 31 + 2 = 33 days have passed since that start, which is over the 30
        // at which the backward search gives up before reaching the first record.
        if (c.olderStartInBetween) {
            CVQCombat& other = Battle(1, 1, 1);
            other.StartCombat();
            Days(31);
        }
        first.GetDefenders().m_leftField = true;
        m_history.RecordBattleEnd(first);
        Days(c.daysBetween);
        CVQCombat& second = Battle(3, 6, 1);
        m_history.ReopenBattle(second);
        // The battle in province 1 has a record of its own, which is taken off so that the figure
        // covers province 3: in the last case 3 - 1 = 2.
        EXPECT_EQ(BattleRecords() - (c.olderStartInBetween ? 1 : 0), c.records);
        if (c.records == 1) {
            // The merged record is found under the second battle's id, so continuing a record also
            // moves it to the new battle.
            const CRecordedBattle* merged = m_history.FindBattle(second.GetID());
            ASSERT_NE(merged, nullptr);
            EXPECT_TRUE(merged->stillActive);
            // The peak is the larger of the two battles, 6 against 4, and not their sum of 10.
            EXPECT_EQ(merged->attackers.maxDivisions, 6);
            EXPECT_EQ(merged->attackers.unitLeaders.size(), 2u) << "both armies' leaders";
        }
        m_battles.clear();
    }
}

TEST_F(BattleHistoryTest, ImportanceWeighsLengthSmallerSideAndSunkUnits) {
    CVQCombat& battle = Battle(3, 6, 4);
    // The countries of a side decide which side's list a lost unit goes to, by the unit's owner.
    battle.GetAttackers().m_countries = {kGermany};
    battle.GetDefenders().m_countries = {kFrance};
    // Opens the record at today's date. Without this call before Days(9) there would be no start
    // from which to measure the nine days.
    m_history.ReopenBattle(battle);
    // The lost units are ships that took no part in this land battle. They still count, because
    // the history works from the ids in m_sunk.
    CVQUnit* lostGerman = AddUnit(kUnitNaval, kGermany, kSea, 1, 21);
    CVQUnit* lostFrench = AddUnit(kUnitNaval, kFrance, kSea, 1, 21);
    battle.m_sunk = {lostGerman->GetID(), lostFrench->GetID()};
    Days(9);
    m_history.RecordBattleEnd(battle);
    const CRecordedBattle* record = m_history.FindBattle(battle.GetID());
    ASSERT_NE(record, nullptr);
    // The smaller side, 4 against 6, is weighed by 3 for the nine days, and the two lost units add
    // 3 apiece: 12 + 6 = 18.
    EXPECT_FLOAT_EQ(record->importance, 3.0f * 4.0f + 3.0f * 2.0f);
    EXPECT_EQ(record->attackers.sunk, std::vector<CVQID>{lostGerman->GetID()});
    EXPECT_EQ(record->defenders.sunk, std::vector<CVQID>{lostFrench->GetID()});
}

TEST_F(BattleHistoryTest, AirUnitsAndEmptySidesLeaveNoRecord) {
    // Both sides already have an army, and StartCombat does record such a battle in the tests
    // above. The air group joined to the attackers is therefore what keeps this one out of the
    // history.
    CVQCombat& air = Battle(3, 1, 1);
    Join(air, AirGroup(kGermany, 3, 1), true);
    air.StartCombat();
    EXPECT_EQ(m_history.FindBattle(air.GetID()), nullptr);
}

TEST_F(BattleHistoryTest, CareerLinesNameTheBattleSizeAndPromotionsFirst) {
    // The land text takes seven strings and the naval one six. The templates have to agree with
    // the arguments that DescribeLeaderEvent passes.
    g_text.Store("HIST_LEADERLAND", "%s|%s|%s|%s|%s|%s|%s");
    g_text.Store("HIST_LEADERNAVAL", "%s|%s|%s|%s|%s|%s");
    // Just the two size names that these battles should reach are stored, so a battle put in
    // another size class would leave the word out of its line.
    g_text.Store("HIST_CORPS", "corps");
    g_text.Store("HIST_FLOTTILA", "flotilla");
    g_text.Store("HIST_PROMOTE", "promoted %s %s %s");
    g_text.Store("HIST_SKILL", "skill %s %d %s");
    g_text.Store("HIST_LOSTSHIP", " %s lost ");
    struct Case {
        int type;
        const char* size;
    };
    for (const Case& c : {Case{kBattleLand, "corps"}, Case{kBattleNaval, "flotilla"}}) {
        SCOPED_TRACE(c.size);
        CVQCombat& battle = Battle(c.type == kBattleNaval ? kSea : 3, 10, 3, c.type);
        CVQUnit* own = battle.GetAttackers().GetUnits().GetHead();
        const CVQLeader& leader = own->GetCommander();
        battle.GetDefenders().m_leftField = true;
        m_history.RecordBattleEnd(battle);
        const std::vector<const CRecordedEvent*> events = m_history.GetLeaderEvents(leader.GetRecordID());
        ASSERT_EQ(events.size(), 1u);
        const std::string line = m_history.DescribeLeaderEvent(leader, *events[0], false);
        EXPECT_NE(line.find(c.size), std::string::npos) << line;
        EXPECT_EQ(line.back(), '\n');
    }
    // This event is filled by hand and does not pass through the history, which shows that the
    // description needs no battle.
    CVQLeader leader;
    CRecordedEvent promotion;
    promotion.leaderEvent = std::make_unique<CRecordedLeaderEvent>();
    promotion.leaderEvent->rank = 2;
    promotion.leaderEvent->skill = 4;
    // Rank and skill are both set, so two texts compete for the first place. Searching backwards
    // from position 0 can match at the very start alone, which makes this a test for a line that
    // begins with the promotion.
    EXPECT_EQ(m_history.DescribeLeaderEvent(leader, promotion, false).rfind("promoted", 0), 0u);
}

TEST_F(BattleHistoryTest, CareerLinesNameRanksTraitsAndLostTypes) {
    // The bars around the middle string let the test tell that the rank or trait arrives as the
    // second argument, and not merely somewhere in the line.
    for (const char* key : {"HIST_PROMOTE", "HIST_GAIN_TRAIT", "HIST_LOOSE_TRAIT"}) g_text.Store(key, "%s|%s|%s");
    g_text.Store("RANKNAME_2", "General");
    g_text.Store("RANKNAME_N2", "Admiral");
    g_text.Store("TRAIT_DEFDOC", "Defensive Doctrine");
    struct Case {
        const char* what;
        // A value of -1 means that the event does not change that item, so each case describes
        // exactly one change. The rank counts from 0 while the text keys count from 1: rank 1 is
        // looked up as RANKNAME_2.
        int kind, rank, trait, lostTrait;
        const char* named;
    };
    const Case cases[] = {
        {"a general promoted", 0, 1, -1, -1, "|General|"},
        {"an admiral promoted", 1, 1, -1, -1, "|Admiral|"},
        {"a trait gained", 0, -1, 1, -1, "|Defensive Doctrine|"},
        {"a trait lost", 0, -1, -1, 1, "|Defensive Doctrine|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVQLeader leader;
        // The kind of the leader picks the rank's key: 0 gives RANKNAME_2 and 1 gives RANKNAME_N2,
        // so the same rank reads General or Admiral.
        leader.m_kind = c.kind;
        CRecordedEvent record;
        record.leaderEvent = std::make_unique<CRecordedLeaderEvent>();
        record.leaderEvent->rank = c.rank;
        record.leaderEvent->trait = c.trait;
        record.leaderEvent->lostTrait = c.lostTrait;
        const std::string line = m_history.DescribeLeaderEvent(leader, record, false);
        EXPECT_NE(line.find(c.named), std::string::npos) << line;
    }
    // A lost unit is named with its type's name.
    g_text.Store("NAME_INFANTRY", "Infantry");
    const std::string line = LineAfterLosing("Lost Corps", false);
    EXPECT_NE(line.find("Lost Corps (Infantry)"), std::string::npos) << line;
    // A fleet without a dominant type is named alone.
    const std::string bare = LineAfterLosing("Empty Fleet", false, kUnitNaval, 0);
    // The full stop directly after the name proves that no type in brackets follows it.
    EXPECT_NE(bare.find("Empty Fleet."), std::string::npos) << bare;
}

TEST_F(BattleHistoryTest, LongSunkNamesAreWrittenWhole) {
    // At 500 characters the name would show any cut to a shorter fixed length. Rich text is
    // switched on so that this form of the line is covered too.
    const std::string name(500, 'x');
    EXPECT_NE(LineAfterLosing(name, true).find(name), std::string::npos);
}

TEST_F(BattleHistoryTest, SavedBlockRoundTripsAndUnknownKeysKeepLaterRecords) {
    // The unknown entry holds a nested block, so skipping it has to follow the braces: stopping at
    // the first closing one would end the history early and lose both battles behind it.
    const std::string body =
        "recordedleaderevent = { date = { year = 1939 month = march day = 2 hour = 4 } leader = { type = 13 id = 5 } "
        "rank = 2 skill = 3 }\n"
        "mystery = { a = 1 b = { c = 2 } }\n"
        "recordedbattle = { id = { type = 4712 id = 44 } startdate = { year = 1939 month = march day = 1 hour = 0 } "
        "enddate = { year = 1939 month = march day = 9 hour = 0 } province = 3 stillactive = 0 importance = 18.0 "
        "isnaval = 0 attackers = { maxdivisions = 6 winner = 1 nation = 3 leader = { type = 13 id = 5 } "
        "unitleader = { type = 13 id = 5 } } defenders = { maxdivisions = 4 nation = 2 sunk = { type = 4712 id = 9 } } }\n"
        "recordedbattle = { id = { type = 4712 id = 45 } province = 2 stillactive = 1 attackers = { maxdivisions = 0 } "
        "defenders = { maxdivisions = 0 } }\n"
        "}";
    ReadBody(body);
    // The three are the leader event and the battles 44 and 45.
    ASSERT_EQ(m_history.GetRecords().size(), 3u) << "the unknown entry is skipped, the rest read";
    const CRecordedBattle* battle = m_history.FindBattle(CVQID(4712, 44));
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->attackers.nation, kGermany);
    EXPECT_TRUE(battle->attackers.winner);
    EXPECT_EQ(battle->defenders.sunk, std::vector<CVQID>{CVQID(4712, 9)});
    const std::string saved = Saved();
    // Battle 45 is still active and both its sides have a peak of 0 divisions.
    EXPECT_EQ(saved.find("id = 45"), std::string::npos) << "a running battle without divisions is left out";
    // Read back what was written: the same text again.
    std::string again = saved;
    // ReadBody expects the text from inside the block, so everything up to and including the first
    // opening brace is cut off.
    again.erase(0, again.find('{') + 1);
    ReadBody(again + "}");
    // Two instead of three, since battle 45 was not written. It also shows that the second read
    // replaced the earlier records and did not add to them.
    EXPECT_EQ(m_history.GetRecords().size(), 2u);
    // Comparing the second save with the first catches a field that is read but written
    // differently, or dropped on the way.
    EXPECT_EQ(Saved(), saved);
}

}  // namespace

namespace {

// What the research rows and the year report read: a country's sides of ended battles, each
// naming its battle, and the names of the combat event kinds.
TEST_F(BattleHistoryTest, CountryEventsAreTheCountrysSidesOfEndedBattles) {
    CVQCombat& ended = Battle(3, 2, 3);
    ended.GetAttackers().m_countries = {kGermany};
    ended.GetDefenders().m_countries = {kFrance};
    m_history.ReopenBattle(ended);
    m_history.RecordBattleEnd(ended);
    CVQCombat& running = Battle(5, 1, 1);
    running.GetAttackers().m_countries = {kGermany};
    running.GetDefenders().m_countries = {kFrance};
    // Reopened but not ended, so its record is still active when the countries' events are asked
    // for.
    m_history.ReopenBattle(running);

    const auto french = m_history.GetCountryEvents(kFrance);
    ASSERT_EQ(french.size(), 1u) << "a running battle is not listed";
    EXPECT_EQ(french[0]->nation, kFrance);
    ASSERT_NE(french[0]->battle, nullptr);
    EXPECT_EQ(french[0]->battle->battle, ended.GetID());
    // Compares addresses: the list points at the side stored inside the record, and that side's
    // battle pointer leads back to the same record.
    EXPECT_EQ(&french[0]->battle->defenders, french[0]);
    const auto german = m_history.GetCountryEvents(kGermany);
    ASSERT_EQ(german.size(), 1u);
    EXPECT_EQ(&german[0]->battle->attackers, german[0]);
    // The sum plus one is larger than either country's number, so it belongs to neither side.
    EXPECT_TRUE(m_history.GetCountryEvents(kFrance + kGermany + 1).empty());

    // Kinds 0 to 6 have names, and the two values just outside that range give an empty string.
    for (int kind = 0; kind < 7; ++kind) EXPECT_STRNE(CombatEventName(kind), "") << kind;
    EXPECT_STREQ(CombatEventName(7), "");
    EXPECT_STREQ(CombatEventName(-1), "");
}

}  // namespace
