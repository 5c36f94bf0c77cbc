// A unit joining and leaving battles and bombardments, whether two units may fight, and the
// weight of the unit's mission in a battle.
#include "UnitTestSupport.h"

#include "ai/AIAgent.h"
#include "combat/Combat.h"

namespace {

// Adds battles to the unit world. The fixture owns them, while units keep only pointers in their
// battle and bombardment lists, and that decides the order of TearDown.
class UnitBattleTest : public CUnitWorldTest {
protected:
    // Makes a battle with its own id, counted up from 9000: the first in a test gets 9000, the
    // second 9001. The returned reference stays good while more battles are added, because the
    // vector moves the owning pointers and not the battles.
    CVQCombat& Battle(int type, int province = 1) {
        CVQID id;
        id.type = kIdTypeFirstDynamic;
        id.id = 9000 + static_cast<int>(m_battles.size());
        m_battles.push_back(std::make_unique<CVQCombat>(type, id, province));
        return *m_battles.back();
    }
    void TearDown() override {
        // The battles go before the units they name.
        for (auto& unit : m_units) {
            // Both lists are emptied while units and battles still exist. Only then are the
            // battles destroyed, and the base class, which takes down the units, comes last.
            unit->m_battles.RemoveAll();
            unit->m_bombardments.RemoveAll();
        }
        m_battles.clear();
        CUnitWorldTest::TearDown();
    }
    std::vector<std::unique_ptr<CVQCombat>> m_battles;
};

// Joining a battle stores the interrupted step, its target province and the hours already spent on
// it, and ends any retreat or patrol. A second battle must leave the stored step alone.
TEST_F(UnitBattleTest, ASecondBattleKeepsTheStepTheFirstInterrupted) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1);
    AddDivision(army, 0);
    army.m_path = {2, 3};
    CGameDate stepStart = GetCurrentDate();
    // The step towards province 2, the front of the path, began five hours ago. That gives the
    // expected target 2 and delay 5.
    stepStart.AddHours(-5);
    army.SetStepStartDate(stepStart);
    army.m_retreating = true;
    army.m_patrol = 1;

    army.OnCombatStarted(&Battle(kBattleLand), 1);
    EXPECT_EQ(army.m_retreatTarget, 2);
    EXPECT_EQ(army.m_retreatDelay, 5);
    EXPECT_FALSE(army.m_retreating);
    EXPECT_EQ(army.m_patrol, 0);
    EXPECT_EQ(army.GetMoveFilter(), CVQUnit::EMoveFilter::kInBattle);

    // The path now leads to 4 and three more hours have passed, so storing the step again would
    // show up as target 4 instead of 2.
    army.m_path = {4};
    AdvanceHours(3);
    army.OnCombatStarted(&Battle(kBattleLand), 0);
    EXPECT_EQ(army.m_retreatTarget, 2);
    EXPECT_EQ(army.m_retreatDelay, 5);
    EXPECT_EQ(army.m_battles.GetCount(), 2);

    // A battle that no longer exists is not joined.
    army.OnCombatStarted(nullptr, 1);
    EXPECT_EQ(army.m_battles.GetCount(), 2);
}

// Follows a fleet through two overlapping battles. Its move filter goes back to default only when
// the last one ends, and its counter then returns to its normal place.
TEST_F(UnitBattleTest, LeavingTheLastBattleRestoresTheMoveFilterAndPlacement) {
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, 1);
    AddDivision(fleet, 21);
    CVQCombat& first = Battle(kBattleNaval);
    CVQCombat& second = Battle(kBattleNaval);
    fleet.OnCombatStarted(&first, 1);
    EXPECT_EQ(fleet.m_counterPlacement, 1);
    EXPECT_EQ(fleet.m_counterOffsetX, -32);
    EXPECT_EQ(fleet.m_counterOffsetY, 16);
    // The second argument picks the counter's placement: 1 gave placement 1 above, and 0 gives 2.
    // The battle joined last decides, although the first is still being fought.
    fleet.OnCombatStarted(&second, 0);
    EXPECT_EQ(fleet.m_counterPlacement, 2);

    // One battle is left, so the fleet must still move under the in-battle filter.
    fleet.OnCombatEnded(&first);
    EXPECT_EQ(fleet.m_battles.GetCount(), 1);
    EXPECT_EQ(fleet.GetMoveFilter(), CVQUnit::EMoveFilter::kInBattle);

    // A waiting step does not hold the fleet in the in-battle filter once its last battle is over.
    fleet.m_path = {2};
    fleet.OnCombatEnded(&second);
    EXPECT_TRUE(fleet.m_battles.IsEmpty());
    EXPECT_EQ(fleet.GetMoveFilter(), CVQUnit::EMoveFilter::kDefault);
    EXPECT_EQ(fleet.m_counterPlacement, 0);
    EXPECT_EQ(fleet.m_counterOffsetX, 0);
}

// Hears the unit notices it subscribed to, in order.
class CBattleNoticeRecorder : public CAIAgent {
public:
    CBattleNoticeRecorder() : CAIAgent(nullptr) {}
    CAIKing* GetKing() override { return nullptr; }
    // Each handler stores its own notice number beside the unit, so a test can compare kind, unit
    // and order in one go. A notice of the wrong kind shows up as a different number.
    void OnArmyCombatStarted(CVQUnit* unit) override { heard.push_back({AIN_ARMY_COMBAT_STARTED, unit}); }
    void OnFleetCombatStarted(CVQUnit* unit) override { heard.push_back({AIN_FLEET_COMBAT_STARTED, unit}); }
    void OnAirCombatStarted(CVQUnit* unit) override { heard.push_back({AIN_AIR_COMBAT_STARTED, unit}); }
    void OnArmyCombatEnded(CVQUnit* unit) override { heard.push_back({AIN_ARMY_COMBAT_ENDED, unit}); }
    void OnFleetCombatEnded(CVQUnit* unit) override { heard.push_back({AIN_FLEET_COMBAT_ENDED, unit}); }
    void OnAirCombatEnded(CVQUnit* unit) override { heard.push_back({AIN_AIR_COMBAT_ENDED, unit}); }
    std::vector<std::pair<int, CVQUnit*>> heard;
};

TEST_F(UnitBattleTest, TheAIHearsOfTheFirstBattleAndTheEndOfTheLast) {
    CBattleNoticeRecorder recorder;
    // Counts through the notice numbers, so it relies on the six started and ended notices being
    // numbered without a gap between the first and the last. Army and air notices are subscribed
    // too, so one sent wrongly for a fleet would be recorded.
    for (int type = AIN_ARMY_COMBAT_STARTED; type <= AIN_AIR_COMBAT_ENDED; ++type) recorder.Subscribe(type);
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, 1);
    AddDivision(fleet, 21);
    CVQCombat& first = Battle(kBattleNaval);
    CVQCombat& second = Battle(kBattleNaval);
    fleet.OnCombatStarted(&first, 1);
    fleet.OnCombatStarted(&second, 0);
    fleet.OnCombatEnded(&first);
    fleet.OnCombatEnded(&second);
    // The fleet's own notices: battle started 16, battle ended 19.
    using Heard = std::vector<std::pair<int, CVQUnit*>>;
    // Four calls yield two notices: joining the second battle and leaving the first are silent,
    // since the fleet is in a battle before and after each.
    EXPECT_EQ(recorder.heard, (Heard{{16, &fleet}, {19, &fleet}}));
    // The subscriber lists are global and the recorder is a local, so they are emptied before it
    // goes out of scope; later notices would otherwise reach a destroyed object.
    for (auto& list : g_aiSubscribers) list.RemoveAll();
}

// A bombardment may be closed through either call. Both must empty the list, bring the attack
// count from 1 back to 0 and restore filter and counter.
TEST_F(UnitBattleTest, EndingABombardmentAsABattleEndsItAsABombardment) {
    struct Case {
        const char* name;
        bool throughCombatEnd;
    };
    // Each pass uses a new air group and a new strike, so the second way of ending does not start
    // from what the first left behind.
    for (const Case& c : {Case{"bombardment end", false}, Case{"battle end", true}}) {
        CVQUnit& air = AddUnit(kUnitAir, kFirst, 1);
        AddDivision(air, 15);
        CVQCombat& strike = Battle(kBattleTactical);
        air.OnBombardStarted(&strike, true);
        EXPECT_EQ(air.m_bombardAttacks, 1) << c.name;
        EXPECT_EQ(air.m_counterPlacement, 4) << c.name;
        EXPECT_EQ(air.m_counterOffsetY, -16) << c.name;
        if (c.throughCombatEnd)
            air.OnCombatEnded(&strike);
        else
            air.OnBombardEnded(&strike);
        EXPECT_TRUE(air.m_bombardments.IsEmpty()) << c.name;
        EXPECT_EQ(air.m_bombardAttacks, 0) << c.name;
        EXPECT_EQ(air.GetMoveFilter(), CVQUnit::EMoveFilter::kDefault) << c.name;
        EXPECT_EQ(air.m_counterPlacement, 0) << c.name;
    }
}

TEST_F(UnitBattleTest, SpentMissilesGoAtTheEndOfABattle) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1);
    AddDivision(army, 0);
    // Type 19 is a missile division and is used up by the battle. The type 0 division beside it
    // survives, so the unit is not marked as emptied.
    AddDivision(army, 19);
    CVQCombat& battle = Battle(kBattleLand);
    army.OnCombatStarted(&battle, 1);
    army.OnCombatEnded(&battle);
    // An ASSERT, because the next line calls front(), which is undefined on an empty vector.
    ASSERT_EQ(army.m_divisions.size(), 1u);
    EXPECT_EQ(army.m_divisions.front()->m_type, 0);
    EXPECT_FALSE(army.m_emptied);
}

// The two countries are at war throughout, so a refusal here comes from the kinds of unit or the
// type of battle. The same pair can get different answers: an army engages an air group in an air
// base strike but not in an air battle.
TEST_F(UnitBattleTest, CanEngageFollowsKindsBattleTypesAndState) {
    SetWar(kFirst, kSecond);
    struct Case {
        const char* name;
        int kind, otherKind;
        int battleType;  // 0: no battle
        int otherProvince;
        bool engages;
    };
    const Case kCases[] = {
        {"two armies at war", kUnitLand, kUnitLand, 0, 1, true},
        {"army and fleet without a battle", kUnitLand, kUnitNaval, 0, 1, false},
        {"army and fleet in a naval battle", kUnitNaval, kUnitLand, kBattleNaval, 1, false},
        {"air against army in a tactical strike", kUnitAir, kUnitLand, kBattleTactical, 1, true},
        {"air against army in a runway strike", kUnitAir, kUnitLand, kBattleRunway, 1, false},
        {"air against fleet in a sea strike", kUnitAir, kUnitNaval, kBattleSea, 1, true},
        {"air against army in a sea strike", kUnitAir, kUnitLand, kBattleSea, 1, false},
        {"air against fleet in a tactical strike", kUnitAir, kUnitNaval, kBattleTactical, 1, false},
        {"fleet against air group, port strike", kUnitNaval, kUnitAir, kBattlePortStrike, 1, true},
        {"army against air group, air base strike", kUnitLand, kUnitAir, kBattleAirBaseStrike, 1, true},
        {"fleet against air group, air base strike", kUnitNaval, kUnitAir, kBattleAirBaseStrike, 1, true},
        {"army against air group in an air battle", kUnitLand, kUnitAir, kBattleAir, 1, false},
        {"fleet against fleet in port", kUnitNaval, kUnitNaval, 0, 1, true},
    };
    for (const Case& c : kCases) {
        CVQUnit& unit = AddUnit(c.kind, kFirst, 1);
        // Gives each unit a division that suits its kind: 0 for land, 15 for air, 21 for naval. A
        // unit without divisions would be refused whatever the battle.
        AddDivision(unit, c.kind == kUnitLand ? 0 : c.kind == kUnitAir ? 15 : 21);
        CVQUnit& other = AddUnit(c.otherKind, kSecond, c.otherProvince);
        AddDivision(other, c.otherKind == kUnitLand ? 0 : c.otherKind == kUnitAir ? 15 : 21);
        const CVQCombat* battle = c.battleType ? &Battle(c.battleType) : nullptr;
        // Apart from tactical, runway and sea battles, the unit joins the attackers before the
        // question is asked. In those three it is on neither side, so the answer there cannot rest
        // on its having joined.
        if (battle && c.battleType != kBattleTactical && c.battleType != kBattleRunway && c.battleType != kBattleSea)
            m_battles.back()->GetAttackers().JoinUnit(&unit, true);
        EXPECT_EQ(unit.CanEngage(&other, battle), c.engages) << c.name;
    }
}

// Starts from two armies that may fight, then changes one condition at a time and puts it back, so
// that each refusal has a single cause.
TEST_F(UnitBattleTest, CanEngageRefusesUnitsThatMayNotFight) {
    SetWar(kFirst, kSecond);
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1);
    AddDivision(army, 0);
    CVQUnit& enemy = AddUnit(kUnitLand, kSecond, 1);
    AddDivision(enemy, 0);
    // Stops the test if the starting pair cannot fight, since the refusals that follow would then
    // prove nothing.
    ASSERT_TRUE(army.CanEngage(&enemy, nullptr));

    enemy.m_retreating = true;
    EXPECT_FALSE(army.CanEngage(&enemy, nullptr)) << "the other retreats";
    enemy.m_retreating = false;
    army.m_exiled = true;
    EXPECT_FALSE(army.CanEngage(&enemy, nullptr)) << "exiled";
    army.m_exiled = false;
    // The war is still on, so being on the same side outweighs it.
    Country(kFirst).GetRelation(kSecond).sameSide = 1;
    EXPECT_FALSE(army.CanEngage(&enemy, nullptr)) << "same side of a war";
    Country(kFirst).GetRelation(kSecond).sameSide = 0;
    // One missile division is enough to refuse, even beside the ordinary one. It is not removed
    // again, so this is the last check that needs the enemy army fit to fight.
    AddDivision(enemy, 19);
    EXPECT_FALSE(army.CanEngage(&enemy, nullptr)) << "a missile division";

    CVQUnit& empty = AddUnit(kUnitLand, kFirst, 1);
    EXPECT_FALSE(empty.CanEngage(&army, nullptr)) << "no divisions";

    // Air groups idle at their base fight only on an air-superiority mission that acts now.
    CVQUnit& fighters = AddUnit(kUnitAir, kFirst, 1);
    AddDivision(fighters, 13);
    fighters.m_base = 1;
    fighters.m_idle = true;
    CVQUnit& bombers = AddUnit(kUnitAir, kSecond, 1);
    AddDivision(bombers, 14);
    EXPECT_FALSE(fighters.CanEngage(&bombers, nullptr));
    // An air-superiority mission acts only at war, over its target, by day or night as ordered.
    fighters.GetMission().m_type = kMissionAirSuperiority;
    fighters.GetMission().m_target = 1;
    // Day and night are both allowed, so the result does not depend on the hour of the game clock.
    // With both off below, the mission acts at no hour and the refusal is just as certain.
    fighters.GetMission().m_day = fighters.GetMission().m_night = true;
    GetCountry(kFirst)->SetWarSummary(1);
    EXPECT_TRUE(fighters.CanEngage(&bombers, nullptr));
    fighters.GetMission().m_day = fighters.GetMission().m_night = false;
    EXPECT_FALSE(fighters.CanEngage(&bombers, nullptr));
}

// A mission that suits the battle weighs (efficiency - 0.5) / 5, and nothing when the efficiency
// is below 0.5: 0.25 would give -0.05, but the result is 0. With no fitting mission the weight is
// 0.1, and in a land battle it is 0.
TEST_F(UnitBattleTest, MissionFactorByBattleType) {
    Country(kFirst).mission_efficiency[kMissionAirSuperiority] = 1.5f;
    Country(kFirst).mission_efficiency[kMissionNavalStrike] = 0.25f;
    struct Case {
        int mission, battleType;
        float factor;
    };
    const Case kCases[] = {
        {kMissionAirSuperiority, kBattleLand, 0.0f},   // land battles never
        {kMissionAirSuperiority, kBattleAir, 0.2f},    // (1.5 - 0.5) / 5
        {kMissionAirSuperiority, kBattleNaval, 0.1f},  // not a naval mission
        {kMissionNavalStrike, kBattleSea, 0.0f},       // below 0.5
        {kMissionNone, kBattleAir, 0.1f},
    };
    // One air group serves all rows, because only its mission changes between them. The efficiency
    // comes from its owner, kFirst, and no division is needed.
    CVQUnit& air = AddUnit(kUnitAir, kFirst, 1);
    for (const Case& c : kCases) {
        air.GetMission().m_type = c.mission;
        EXPECT_FLOAT_EQ(air.GetMissionCombatModifier(&Battle(c.battleType)), c.factor)
            << c.mission << " in " << c.battleType;
    }
}

}  // namespace
