// Running battles in saved games: a battle written and read back is the same battle in the same
// round; bad records fail without leaving a battle behind; a client restores what the host joins.
#include "CombatWorld.h"

#include "combat/CombatList.h"
#include "combat/NavalCombat.h"
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// A type of its own, derived from std::runtime_error, lets a test expect exactly the reader's
// failure and not just some other runtime error.
struct CombatBlockFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Installed as the reader's fail handler. It throws instead of returning, so a failure the reader
// reports this way unwinds out of Read() to the test, and nothing after the failing spot in the
// block is parsed.
[[noreturn]] void ThrowCombatBlockFailure(const std::string& report) { throw CombatBlockFailure(report); }

class CombatBlockTest : public CCombatWorldTest {
protected:
    void SetUp() override {
        CCombatWorldTest::SetUp();
        // The date blocks are written and read by keyword.
        BuildKeywordMap();
        SetWar(kGermany, kFrance);
        // The handler is static to the reader class and outlives the test, so the one it replaces
        // is kept for TearDown to put back.
        m_previousFail = CScriptReader::SetFailHandler(ThrowCombatBlockFailure);
    }
    void TearDown() override {
        CScriptReader::SetFailHandler(m_previousFail);
        // The result is ignored on purpose: tests that only read never create the file, and
        // removing a missing file merely returns an error.
        std::remove(kFile);
        CCombatWorldTest::TearDown();
    }

    // The battle's block as the saved game prints it, without its key.
    static std::string Written(const CVQCombat& battle) {
        {
            // The writer lives in its own scope, so it is closed and destroyed before the same
            // file is opened for reading below.
            CScriptWriter writer;
            EXPECT_TRUE(writer.Open(kFile));
            EXPECT_EQ(writer.WriteTopLevelObject("combat", battle.WriteToScript()), 0);
            EXPECT_TRUE(writer.Close());
        }
        std::ifstream in(kFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        // Cuts just past the first "{" and keeps the closing "}", which is the form Read() takes.
        // Without any brace the whole text is returned, so a failing check can show it.
        const size_t brace = all.find('{');
        return brace == std::string::npos ? all : all.substr(brace + 1);
    }

    // Reads a block's text (after its "{").
    static bool Read(const std::string& block, CVQCombat** restored = nullptr) {
        CScriptReader reader;
        reader.OpenText(block, "saved.vqg");
        // Callers that need only success or failure leave `restored` null; the others get the
        // battle through it.
        return CVQCombat::ReadFromScript(reader, restored);
    }

    // Tells a province without a list (-1) from one with an empty list (0), so a case that expects
    // -1 also fails if an empty list stays behind.
    int BattlesIn(int province) {
        const CVQCombatList* list = (*m_map)[province].GetCombatList();
        return list ? list->GetCount() : -1;  // -1: no list at all
    }

    static constexpr const char* kFile = "combat_block_test.txt";
    CScriptReader::FailHandler m_previousFail = nullptr;
};

// The two sides get different values (positioning 0.3 and 0.2, surprise on the attackers only), so
// a read that swaps the sides cannot pass. The test sends the saved battle no start event, yet
// expects the restored one to be started: the read has to see to that.
TEST_F(CombatBlockTest, ANavalBattleReadsBackAsItWasWritten) {
    SetRole(ERole::kHost);
    CVQUnit* a = AddUnit(kUnitNaval, kGermany, kSea, 1, 21);
    CVQUnit* d = AddUnit(kUnitNaval, kFrance, kSea, 1, 21);
    // The counter moves on first, so the battle gets a fresh identity rather than the last one
    // handed out.
    ++g_nextDynamicId.id;
    CVQCombat* saved = (*m_map)[kSea].StartCombat(GetCurrentDate(), kBattleNaval, g_nextDynamicId);
    Join(*saved, a, true);
    Join(*saved, d, false);
    auto* naval = static_cast<CVQNavalCombat*>(saved);
    naval->m_distance = 0.4f;
    naval->GetNavalSide(true).m_positioning = 0.3f;
    naval->GetNavalSide(false).m_positioning = 0.2f;
    saved->m_combatEvent = 4;
    saved->m_combatEventUntil = GetCurrentDate();
    saved->m_combatEventUntil.AddHours(12);
    // These identities are only compared, never looked up. Vector equality also checks their
    // order.
    saved->m_sunk = {CVQID(kIdTypeFirstDynamic, 77), CVQID(kIdTypeFirstDynamic, 78)};
    saved->GetAttackers().m_surprised = true;
    saved->m_round = 7;
    const std::string block = Written(*saved);
    // The text and the identity are copied out first because `saved` dangles once the battles are
    // deleted. The units stay, and the restored battle must find them again by identity.
    const CVQID id = saved->GetID();
    CProvinceFixture::DeleteCombats();

    CVQCombat* restored = nullptr;
    ASSERT_TRUE(Read(block, &restored)) << block;
    ASSERT_NE(restored, nullptr);
    // Has to run before the checks: a queued start that reset the round would otherwise go
    // unnoticed by the check for 7.
    RunQueued();  // the start's round number and anything else the start queued
    auto* back = dynamic_cast<CVQNavalCombat*>(restored);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetID(), id);
    EXPECT_TRUE(back->GetAttackers().Holds(a));
    EXPECT_TRUE(back->GetDefenders().Holds(d));
    EXPECT_FLOAT_EQ(back->m_distance, 0.4f);
    EXPECT_FLOAT_EQ(back->GetNavalSide(true).m_positioning, 0.3f);
    EXPECT_FLOAT_EQ(back->GetNavalSide(false).m_positioning, 0.2f);
    EXPECT_EQ(back->m_combatEvent, 4);
    EXPECT_EQ(back->m_combatEventUntil.GetTotalHours(), GetCurrentDate().GetTotalHours() + 12);
    EXPECT_EQ(back->m_sunk, (std::vector<CVQID>{CVQID(kIdTypeFirstDynamic, 77), CVQID(kIdTypeFirstDynamic, 78)}));
    EXPECT_TRUE(back->GetAttackers().m_surprised);
    EXPECT_FALSE(back->GetDefenders().m_surprised);
    EXPECT_EQ(back->GetRound(), 7) << "the start's round number does not reset it";
    EXPECT_TRUE(back->m_started);
}

// Out-of-range numbers are expected at the nearest bound: distance 1.7 becomes 1.0 and attacker
// position -0.2 becomes 0.0. The three surprise entries go by order: "no" to the attackers, "yes"
// to the defenders, and the last "no" to nobody, or the defenders would lose their surprise.
TEST_F(CombatBlockTest, ReadValuesAreCheckedAndDefaulted) {
    SetRole(ERole::kHost);
    CVQUnit* a = AddUnit(kUnitNaval, kGermany, kSea, 1, 21);
    CVQUnit* d = AddUnit(kUnitNaval, kFrance, kSea, 1, 21);
    // The identities are handed out at run time, so the block is put together from the live units.
    const std::string sides = " attackers = { { type = " + std::to_string(a->GetID().type) +
                              " id = " + std::to_string(a->GetID().id) + " } } defenders = { { type = " +
                              std::to_string(d->GetID().type) + " id = " + std::to_string(d->GetID().id) + " } }";
    CVQCombat* restored = nullptr;
    ASSERT_TRUE(Read("type = naval province = 5" + sides +
                         " distance = 1.7 attacker_position = -0.2 surprise = no surprise = yes surprise = no"
                         " event = { type = nonsense date = { year = 1939 } } frequency = 3 }",
                     &restored));
    ASSERT_NE(restored, nullptr);
    auto* naval = static_cast<CVQNavalCombat*>(restored);
    EXPECT_FLOAT_EQ(naval->m_distance, 1.0f);
    EXPECT_FLOAT_EQ(naval->GetNavalSide(true).m_positioning, 0.0f);
    EXPECT_FALSE(restored->GetAttackers().m_surprised);
    EXPECT_TRUE(restored->GetDefenders().m_surprised) << "only the first two count";
    EXPECT_EQ(restored->m_combatEvent, -1) << "an unknown event is none";
    // Searches the whole written block, so any key or value containing these letters would fail
    // it, not just the event's own block.
    EXPECT_EQ(Written(*restored).find("event"), std::string::npos) << "and none is written without a block";
}

TEST_F(CombatBlockTest, BattlesWithoutTheirSidesAreDroppedAndBadRecordsLeaveNothing) {
    SetRole(ERole::kHost);
    CVQUnit* bomber = AirGroup(kGermany, 3, 1);
    CVQUnit* army = Army(kGermany, 3, 1);
    // One side's list in the block's syntax, holding a single unit and closing its own braces.
    const auto list = [](const CVQUnit* unit) {
        return "{ { type = " + std::to_string(unit->GetID().type) + " id = " + std::to_string(unit->GetID().id) +
               " } }";
    };
    struct Case {
        const char* name;
        std::string block;
        // Read and dropped are separate outcomes: a well-formed battle that lacks a side still
        // reads as true but leaves no list, while a bad record reads as false.
        bool read;
        int battles;  // left in province 3; -1 no list
    };
    const Case cases[] = {
        {"a strategic bombardment with attackers only starts",
         "type = strategic_bomber province = 3 attackers = " + list(bomber) + " }", true, 1},
        {"a land battle without defenders is dropped",
         "type = land province = 3 attackers = " + list(army) + " defenders = { } }", true, -1},
        {"an identity naming no unit is an empty entry",
         "type = land province = 3 attackers = { { type = 4 id = 999999 } } defenders = " + list(army) + " }", true,
         -1},
        {"type 0", "province = 3 attackers = " + list(army) + " }", false, -1},
        {"type 12 is no keyword", "type = twelve province = 3 }", false, -1},
        {"a province outside the map", "type = land province = 99 }", false, -1},
        {"province 0", "type = land province = 0 }", false, -1},
        {"an unknown key", "type = land province = 3 colour = red }", false, -1},
        {"a block cut off by the end of the file",
         "type = strategic_bomber province = 3 attackers = " + list(bomber), false, -1},
    };
    // A client drops what the host drops, without a word from it.
    for (ERole role : {ERole::kHost, ERole::kClient}) {
        SetRole(role);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (role == ERole::kHost ? " (host)" : " (client)"));
            EXPECT_EQ(Read(c.block), c.read);
            EXPECT_EQ(BattlesIn(3), c.battles);
            // The units stay for all cases, but battles and queued events must go: the first case
            // leaves a battle in province 3 that the next one, expecting -1, would find.
            CProvinceFixture::DeleteCombats();
            g_scheduler.RemoveAll();
        }
    }
    // The loop ends in the client's role. Here the unknown key sits inside the event block and is
    // expected to reach the fail handler and throw, unlike the unknown key `colour` above, which
    // makes the read return false.
    SetRole(ERole::kHost);
    EXPECT_THROW(Read("type = land event = { kind = ambush } }"), CombatBlockFailure);
}

TEST_F(CombatBlockTest, AClientFightsTheRestoredBattleTheHostJoins) {
    CVQUnit* a = AddUnit(kUnitNaval, kGermany, kSea, 1, 21);
    CVQUnit* d = AddUnit(kUnitNaval, kFrance, kSea, 1, 21);
    for (CVQUnit* u : {a, d}) {
        u->m_divisions[0]->m_organisation = u->m_divisions[0]->m_maxOrganisation = 30.0f;
        u->m_divisions[0]->m_distance = 1.0f;
        u->m_divisions[0]->m_seaAttack = 5.0f;
    }
    SetRole(ERole::kClient);
    CVQCombat* restored = nullptr;
    const auto side = [](const CVQUnit* unit) {
        return "{ { type = " + std::to_string(unit->GetID().type) + " id = " + std::to_string(unit->GetID().id) + " } }";
    };
    // The block names both units, yet on a client the sides stay empty until the host's joins are
    // delivered below.
    ASSERT_TRUE(Read("id = { type = 4712 id = 4242 } type = naval province = 5 attackers = " + side(a) +
                         " defenders = " + side(d) + " distance = 0.5 frequency = 2 }",
                     &restored));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->GetAttackers().IsEmpty()) << "a client joins nobody itself";
    // What the host sends: the joins and the start.
    Deliver(*restored, std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_ADD_UNIT_, restored->GetID(),
                                                            restored->GetID(), a->GetID(), 1));
    // The last argument picks the side: 1 for the attackers above, 0 for the defenders here.
    Deliver(*restored, std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_ADD_UNIT_, restored->GetID(),
                                                            restored->GetID(), d->GetID(), 0));
    Deliver(*restored, std::make_unique<CVQCombatEvent>(_CVQEVT_COMBAT_STARTED_, restored->GetID(), kBattleNaval,
                                                        restored->GetID(), GetCurrentDate()));
    EXPECT_FLOAT_EQ(static_cast<CVQNavalCombat*>(restored)->m_distance, 0.5f) << "the start keeps what was read";
    // The distance is checked before this step, since a fought round may change it. The round was
    // read as 2 from `frequency`, so one hour's round makes it 3.
    AdvanceHours(1);
    EXPECT_EQ(restored->GetRound(), 3) << "the client fought the next round";
}

}  // namespace
