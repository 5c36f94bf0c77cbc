// The battle's life: joins, start, rounds an hour apart, the end and the deletion; the air
// battle's length; surprise flags; the results sent to the countries and told to the AI.
#include "CombatWorld.h"
#include "country/diplomacy/Diplomacy.h"
#include "world/AreaGraph.h"
#include "world/Building.h"

#include <algorithm>

namespace {

class BattleCycleTest : public CCombatWorldTest {
protected:
    // Owned and held by the country, the areas following the controller as in play.
    CProvince& HeldBy(int id, int country) {
        CProvince& province = (*m_map)[id];
        // The areas are updated before the new controller is assigned, because the call needs the
        // old one, which the province no longer returns afterwards.
        UpdateAreasOnControllerChange(&province, &Country(country), province.GetController());
        province.AssignController(&Country(country));
        province.AssignOwner(&Country(country));
        return province;
    }
    static int Count(const std::vector<int>& log, int type) {
        return static_cast<int>(std::count(log.begin(), log.end(), type));
    }
};

// Follows one battle through the log alone. The log belongs to the fixture and not to the battle,
// so it can still be read once the battle has been deleted.
TEST_F(BattleCycleTest, LandBattleRunsFromJoinsToDeletionInOrder) {
    CVQWar* war = AddWar({kGermany}, {kFrance});
    std::vector<int>& log = m_battleLog;
    CVQLandCombat* battle = PlaceBattle<CVQLandCombat>(3, log);
    CVQUnit* attacker = Army(kGermany, 2, 2, 30.0f, 8.0f);
    CVQUnit* defender = Army(kFrance, 3, 1, 30.0f, 1.0f);
    battle->JoinAsAttacker(attacker);
    battle->JoinAsDefender(defender);
    Start(*battle);
    // The whole log is compared, so this also shows that both joins come before the start and that
    // no round is fought at the start itself.
    ASSERT_EQ(log, (std::vector<int>{_CVQEVT_COMBAT_ADD_UNIT_, _CVQEVT_COMBAT_ADD_UNIT_, _CVQEVT_COMBAT_STARTED_}));
    // Each round dates the war between the sides' countries: it was fought until today.
    for (int hour = 0; hour < 48 && Count(log, _CVQEVT_COMBAT_PHASE_) == 0; ++hour) AdvanceHours(1);
    ASSERT_EQ(Count(log, _CVQEVT_COMBAT_PHASE_), 1);
    EXPECT_EQ(war->m_endDate.GetTotalHours(), GetCurrentDate().GetTotalHours());
    // The defender has organisation below 5 soon and retreats as a whole; the battle ends.
    for (int hour = 0; hour < 48 && Count(log, CLoggingBattle<CVQLandCombat>::kDeleted) == 0; ++hour) AdvanceHours(1);
    ASSERT_EQ(Count(log, CLoggingBattle<CVQLandCombat>::kDeleted), 1) << "deleted once, after its end";
    const auto firstRound = std::find(log.begin(), log.end(), _CVQEVT_COMBAT_PHASE_);
    const auto end = std::find(log.begin(), log.end(), _CVQEVT_COMBAT_ENDED_);
    ASSERT_NE(firstRound, log.end());
    ASSERT_NE(end, log.end());
    EXPECT_LT(firstRound, end);
    EXPECT_EQ(Count(log, _CVQEVT_COMBAT_ENDED_), 1);
    EXPECT_EQ(log.back(), CLoggingBattle<CVQLandCombat>::kDeleted);
    // The search begins at the end event, so the earlier rounds do not count.
    EXPECT_EQ(std::find(end, log.end(), _CVQEVT_COMBAT_PHASE_), log.end()) << "no round after the end";
    EXPECT_FALSE(attacker->IsInCombat());
}

TEST_F(BattleCycleTest, AirBattleFightsFiveRoundsAndIsDecidedAtTheSixthAsADraw) {
    SetWar(kGermany, kFrance);
    std::vector<int>& log = m_battleLog;
    CVQAirCombat* battle = PlaceBattle<CVQAirCombat>(3, log);
    // Strong enough that nobody leaves the field in five rounds.
    CVQUnit* attacker = AirGroup(kGermany, 3, 3);
    CVQUnit* defender = AirGroup(kFrance, 3, 3);
    // Without air attack neither side wears the other down, so the battle runs to its full length
    // and no side comes out as winner.
    for (CVQUnit* unit : {attacker, defender})
        for (auto& d : unit->m_divisions) d->m_airAttack = 0.0f;
    g_global->miscCombat[93] = 99.0f;  // no retreat this early
    battle->JoinAsAttacker(attacker);
    battle->JoinAsDefender(defender);
    Start(*battle);
    // Drops what the joins and the start published, so the checks below see only what the rounds
    // and the end send.
    ClearPublished();
    // Ten hours are more than the battle needs, so a count of exactly six rounds also shows that
    // no further round follows the end.
    for (int hour = 0; hour < 10; ++hour) AdvanceHours(1);
    EXPECT_EQ(Count(log, _CVQEVT_COMBAT_PHASE_), 6) << "five fought, the sixth decides";
    EXPECT_EQ(Count(log, _CVQEVT_COMBAT_ENDED_), 1);
    // A draw publishes neither a won nor a lost event; only the listener hears of it.
    EXPECT_TRUE(PublishedOf(_CVQEVT_PROVBATTLEWON_).empty());
    EXPECT_TRUE(PublishedOf(_CVQEVT_PROVBATTLELOST_).empty());
    EXPECT_EQ(m_listener.results, (std::vector<std::pair<int, int>>{{kFrance, 2}, {kGermany, 2}}))
        << "a draw is the defender's: both told code 2";
}

TEST_F(BattleCycleTest, RoundEventAfterTheEndChangesNothing) {
    SetWar(kGermany, kFrance);
    std::vector<int>& log = m_battleLog;
    CVQLandCombat* battle = PlaceBattle<CVQLandCombat>(3, log);
    Join(*battle, Army(kGermany, 3, 1), true);
    Join(*battle, Army(kFrance, 3, 1), false);
    CVQEvent::ProcessNow(std::make_unique<CVQCombatEvent>(_CVQEVT_COMBAT_ENDED_, battle->GetID(), kBattleLand,
                                                          battle->GetID(), GetCurrentDate()));
    // The round is read after the end event and before the late round event, so the comparison
    // covers the late event alone. The battle object must outlive its end for this, and no hours
    // are advanced in between.
    const int round = battle->GetRound();
    CVQEvent::ProcessNow(std::make_unique<CVQCombatEvent>(_CVQEVT_COMBAT_PHASE_, battle->GetID(), kBattleLand,
                                                          battle->GetID(), GetCurrentDate()));
    EXPECT_EQ(battle->GetRound(), round);
    EXPECT_TRUE(battle->IsEnded());
}

TEST_F(BattleCycleTest, SurpriseLastsUntilAfterTheEighthRound) {
    SetWar(kGermany, kFrance);
    std::vector<int>& log = m_battleLog;
    CVQLandCombat* battle = PlaceBattle<CVQLandCombat>(3, log);
    CVQUnit* attacker = Army(kGermany, 3, 2, 90.0f, 0.0f);
    CVQUnit* defender = Army(kFrance, 3, 2, 90.0f, 0.0f);
    Join(*battle, attacker, true);
    Join(*battle, defender, false);
    // The event names a unit of the defenders, and the flag it sets belongs to their whole side.
    Deliver(*battle, std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_SURPRISE_, battle->GetID(), battle->GetID(),
                                                          defender->GetID(), 0));
    ASSERT_TRUE(battle->GetDefenders().m_surprised);
    // Step is called directly, so nine rounds pass without moving the clock. The flag is still set
    // after round 8 and is gone after round 9.
    for (int round = 1; round <= 9; ++round) {
        battle->Step();
        EXPECT_EQ(battle->GetDefenders().m_surprised, round <= 8) << "after round " << round;
    }
}

TEST_F(BattleCycleTest, WinSendsWonToEveryWinnerAndLostToEveryLoser) {
    SetWar(kGermany, kFrance);
    SetWar(kEngland, kFrance);
    std::vector<int>& log = m_battleLog;
    CVQLandCombat* battle = PlaceBattle<CVQLandCombat>(3, log);
    Join(*battle, Army(kGermany, 3, 1), true);
    Join(*battle, Army(kEngland, 3, 1), true);
    // No defending unit ever joins, so the side is marked as having left by hand and the loser has
    // to come from the province.
    battle->GetDefenders().m_leftField = true;  // nobody defended: the owner loses
    ClearPublished();
    battle->SendBattleResults();
    // The results are delivered here, before the published events are read.
    RunQueued();
    const std::vector<SPublished> won = PublishedOf(_CVQEVT_PROVBATTLEWON_);
    ASSERT_EQ(won.size(), 2u);
    const size_t flag = CVQBattleWonEventData::FlagOffset(1);
    EXPECT_EQ(won[0].addressee, CVQID(kIdTypeCountry, kGermany));
    EXPECT_EQ(won[0].U8(flag), 1) << "the first winner carries the flag";
    EXPECT_EQ(won[1].addressee, CVQID(kIdTypeCountry, kEngland));
    EXPECT_EQ(won[1].U8(flag), 0);
    EXPECT_EQ(won[1].I32(CVQBattleWonEventData::kFirstLoser), kFrance) << "the province's owner";
    const std::vector<SPublished> lost = PublishedOf(_CVQEVT_PROVBATTLELOST_);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].addressee, CVQID(kIdTypeCountry, kFrance));
    // The listener is told code 0 for each winner in the order they joined, then code 1 for the
    // loser.
    EXPECT_EQ(m_listener.results, (std::vector<std::pair<int, int>>{{kGermany, 0}, {kEngland, 0}, {kFrance, 1}}));
}

TEST_F(BattleCycleTest, LandWinHandsTheProvinceToTheLeadersCountryWhenItsUnitStandsThere) {
    SetWar(kGermany, kFrance);
    SetWar(kEngland, kFrance);
    struct Case {
        const char* name;
        bool leaderCountryThere;
        int controller;
    };
    const Case cases[] = {{"the leader's army stands there", true, kGermany},
                          {"only an ally stands there", false, kEngland}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the province back to France on each pass, since the case before has handed it to a
        // winner.
        CProvince& province = HeldBy(3, kFrance);
        std::vector<int>& log = m_battleLog;
        CVQLandCombat* battle = PlaceBattle<CVQLandCombat>(3, log);
        Join(*battle, Army(kEngland, 3, 1), true);
        // The German army joins the battle in both cases and only its position differs. Standing
        // in 2, its leader still commands, but the province goes to England, whose army is in 3.
        CVQUnit* german = Army(kGermany, c.leaderCountryThere ? 3 : 2, 1);
        // A lower rank number is the higher rank, so Germany provides the leader although England
        // joined first.
        german->GetDefaultLeader().m_rank = -1;  // outranks the English commander
        german->GetDefaultLeader().m_countryId = kGermany;
        Join(*battle, german, true);
        battle->GetDefenders().m_leftField = true;
        battle->SendBattleResults();
        RunQueued();
        EXPECT_EQ(province.GetControllerId(), c.controller);
        // The next case places a new battle in the same province, so the old battle and the areas
        // must be gone by then.
        CProvinceFixture::DeleteCombats();
        DestroyAllAreas();
    }
}

TEST_F(BattleCycleTest, AttackerThatWinsInTheProvinceTakesItWhenTheBattleEnds) {
    SetWar(kGermany, kFrance);
    CProvince& province = HeldBy(3, kFrance);
    std::vector<int>& log = m_battleLog;
    CVQLandCombat* battle = PlaceBattle<CVQLandCombat>(3, log);
    CVQUnit* attacker = Army(kGermany, 3, 2);
    // The leader's country is set by hand because the province goes to the country of the winning
    // leader.
    attacker->GetDefaultLeader().m_countryId = kGermany;
    CVQUnit* defender = Army(kFrance, 3, 1);
    battle->JoinAsAttacker(attacker);
    battle->JoinAsDefender(defender);
    Start(*battle);
    // With its only unit deleted, the defending side is empty before any hour has passed. A single
    // hour is then enough for the battle to end, hand over the province and leave it.
    Country(kFrance).DeleteUnit(defender);
    AdvanceHours(1);
    EXPECT_EQ(province.GetControllerId(), kGermany) << "the results read the winners before the end clears them";
    EXPECT_EQ(CProvinceFixture::CombatCount(province), 0);
    DestroyAllAreas();
}

TEST_F(BattleCycleTest, FortDamageScalesWithTheFortsOwnMaximum) {
    g_global->miscCombat[130] = 1.0f;
    // The whole fort has level / size = 2 / 2 = 1, a factor of 1 x 0.8 + 0.2 = 1, and drops by 0.5
    // to 1.5. The half fort has 2 / 4 = 0.5, a factor of 0.6, and drops by 0.3 to 1.7. Both start
    // at level 2, so only the size makes the difference.
    struct Case {
        const char* name;
        float size, damaged, levelAfter;
    };
    // Pending losses of 5 make a base damage of 0.5, scaled by level / size x 0.8 + 0.2.
    const Case cases[] = {
        {"a whole fort of size 2", 2.0f, 0.0f, 1.5f},
        {"a fort of size 4 at half its level", 4.0f, 2.0f, 2.0f - 0.5f * 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProvince& province = (*m_map)[3];
        std::unique_ptr<CBuilding> fort = MakeBuilding(kBuildingTypeLandFort);
        fort->location = 3;
        fort->size = c.size;
        fort->currentSize = c.size - c.damaged;
        // The province owns the fort from here on and the local pointer is empty, so the level is
        // read back through the province.
        province.SetBuilding(std::move(fort));
        CVQLandCombat* battle = PlaceBattle<CVQLandCombat>(3, m_battleLog);
        CVQUnit* defender = Army(kFrance, 3, 1);
        battle->JoinAsDefender(defender);
        // The loss is set by hand and the damage applied directly, without a round, so the base
        // damage stays at the known 0.5.
        defender->m_divisions[0]->m_pendingStrengthLoss = 5.0f;
        battle->ApplyFortressDamage();
        EXPECT_NEAR(province.GetBuilding(kBuildingTypeLandFort).currentSize, c.levelAfter, 1e-5f);
        defender->m_divisions[0]->m_pendingStrengthLoss = 0.0f;
        province.AddBuilding(kBuildingTypeLandFort, 0.0f);
        CProvinceFixture::DeleteCombats();
    }
}

}  // namespace
