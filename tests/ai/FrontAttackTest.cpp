// The front's attacks: the odds an attack needs, restraint toward a country, the common arrival
// hour of a launched group and its attackers, on the strip world.
#include "FrontWorld.h"

#include "ai/Preferences.h"
#include "core/Random.h"
#include "country/diplomacy/Diplomacy.h"
#include "military/DivisionTemplate.h"
#include "military/UnitEvents.h"
#include "events/servers/ServerEvents.h"

#include <utility>

namespace {

using namespace front_world;

class FrontAttackTest : public CFrontWorldTest {
protected:
    QAVFrontPrefs& Prefs() { return AI(kFirst).ai->front; }
    void TearDown() override {
        g_global->wars.RemoveAll();
        CFrontWorldTest::TearDown();
    }
    CVQUnit& FrontArmy(CFront& front, int province, int divisions) {
        CVQUnit& unit = AddArmy(kFirst, province, divisions);
        EXPECT_TRUE(front.ReceiveArmy(&unit));
        return unit;
    }
    // A war between the two countries that began the days ago.
    void StartWarDaysAgo(CVQWar& war, int days) {
        war.GetAttackers().GetMembers().AddTail(kFirst);
        war.GetDefenders().GetMembers().AddTail(kSecond);
        war.GetAttackers().m_warSide = war.GetDefenders().m_warSide = true;
        CGameDate start = GetCurrentDate();
        start.AddDays(-days);
        war.m_startDate = start;
        g_global->wars.AddTail(&war);
    }
};

TEST_F(FrontAttackTest, RequiredOddsFallWithIdleTicksAndForEasyTargets) {
    CFront& front = MakeFront({3, 9});
    Prefs().base_attack_odds = 2.5f;
    Prefs().min_attack_odds = 1.0f;
    // Morale: 0 none, 1 ours far above theirs, 2 theirs above ours. Supply: our reach in 3 (the
    // target's only neighbour we hold) and theirs in the target, in percent.
    struct Case {
        int ticksSinceAttack;
        bool besideOtherFront, outOfSupply;
        int morale, ourSupply, theirSupply;
        float required;
    };
    const Case cases[] = {
        {0, false, false, 0, 0, 0, 2.5f},      {5, false, false, 0, 0, 0, 1.75f},
        {10, false, false, 0, 0, 0, 1.0f},     {20, false, false, 0, 0, 0, 1.0f},
        {5, true, false, 0, 0, 0, 0.7f},       {5, false, true, 0, 0, 0, 0.5f},
        {5, true, true, 0, 0, 0, 0.5f},        {5, false, false, 1, 0, 0, 0.33f},
        {5, false, false, 0, 100, 40, 0.33f},  // half our supply above theirs
        {5, false, false, 0, 100, 70, 0.33f},  // 0.8 of ours above theirs, morale level
        {5, false, false, 2, 100, 70, 1.75f},  // ... but their morale higher
        {5, false, false, 0, 100, 90, 1.75f},  {5, false, false, 2, 100, 40, 0.33f},
    };
    CFrontProvince target(4);
    for (const Case& c : cases) {
        AI(kFirst).divisionTemplates[0].reset();
        AI(kSecond).divisionTemplates[0].reset();
        if (c.morale) {
            AI(kFirst).divisionTemplates[0] = std::make_unique<CLandDivisionTemplate>();
            AI(kFirst).divisionTemplates[0]->values[1] = c.morale == 1 ? 60.0f : 40.0f;
            AI(kSecond).divisionTemplates[0] = std::make_unique<CLandDivisionTemplate>();
            AI(kSecond).divisionTemplates[0]->values[1] = c.morale == 1 ? 29.0f : 50.0f;
        }
        AI(kFirst).supplyReach[3] = c.ourSupply;
        AI(kSecond).supplyReach[4] = c.theirSupply;
        front.ticksSinceAttack = c.ticksSinceAttack;
        target.adjacentToOtherFront = c.besideOtherFront;
        EXPECT_FLOAT_EQ(front.RequiredOdds(target, c.outOfSupply), c.required)
            << c.ticksSinceAttack << " " << c.besideOtherFront << c.outOfSupply << " morale " << c.morale
            << " supply " << c.ourSupply << "/" << c.theirSupply;
    }
    AI(kFirst).divisionTemplates[0].reset();
    AI(kSecond).divisionTemplates[0].reset();
    AI(kFirst).supplyReach[3] = AI(kSecond).supplyReach[4] = 0;
}

TEST_F(FrontAttackTest, PassivityHoldsBackAboutThreeQuartersOfTheChecks) {
    CFront& front = MakeFront({3, 9});
    EXPECT_FALSE(front.IsRestrainedAgainst(kSecond));
    Prefs().passivity = {{kSecond, 50}};
    VQSrand(12345);
    int held = 0;
    constexpr int kChecks = 4000;
    for (int i = 0; i < kChecks; ++i) held += front.IsRestrainedAgainst(kSecond) ? 1 : 0;
    EXPECT_GT(held, kChecks * 70 / 100);
    EXPECT_LT(held, kChecks * 80 / 100);
    // A human enemy is never spared.
    g_humanPlayerFlags[kSecond] = 1;
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(front.IsRestrainedAgainst(kSecond));
    g_humanPlayerFlags[kSecond] = 0;
}

TEST_F(FrontAttackTest, AHandicapSparesTheEnemyForTheFirstDaysOfTheWar) {
    CFront& front = MakeFront({3, 9});
    Prefs().enemy_handicap = {{kSecond, 30}};
    struct Case {
        int daysAgo;
        bool restrained;
    };
    const Case cases[] = {{0, true}, {29, true}, {30, false}, {45, false}};
    for (const Case& c : cases) {
        CVQWar war;
        StartWarDaysAgo(war, c.daysAgo);
        EXPECT_EQ(front.IsRestrainedAgainst(kSecond), c.restrained) << c.daysAgo;
        g_global->wars.RemoveAll();
    }
}

TEST_F(FrontAttackTest, ALaunchedGroupArrivesTogether) {
    // 10 held by the first country: the target 4 is reached from 3 and from 10.
    m_map->SetController(10, kFirst);
    CFront& front = MakeFront({3, 9, 10});
    Prefs().base_attack_odds = Prefs().min_attack_odds = 0.5f;
    Prefs().max_attack_odds = 1000.0f;  // never satisfied: every source sends its group
    AddArmy(kSecond, 4, 1);
    CVQUnit& fromThree = FrontArmy(front, 3, 3);
    CVQUnit& fromTen = FrontArmy(front, 10, 3);
    front.regroup = false;
    front.Evaluate();
    front.regroup = false;
    front.ticksSinceAttack = 4;
    front.PlanAttacks();
    EXPECT_EQ(front.ticksSinceAttack, 0) << "a launch";
    for (CVQUnit* unit : {&fromThree, &fromTen}) {
        ASSERT_TRUE(unit->m_mission) << unit->GetID().id;
        EXPECT_EQ(unit->m_mission->m_type, 1);
        EXPECT_EQ(unit->m_mission->m_target, 4);
    }
    const auto first = Queued(_CVQEVT_UNITMOVEDATE_, fromThree.GetID());
    const auto second = Queued(_CVQEVT_UNITMOVEDATE_, fromTen.GetID());
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(FieldDate(*first[0], Rec::kMoveDateArrival).GetTotalHours(),
              FieldDate(*second[0], Rec::kMoveDateArrival).GetTotalHours());
    EXPECT_TRUE(front.airSupportProvinces.Contains(4));
}

TEST_F(FrontAttackTest, AnOverCommandedGroupGetsTheBestFreeLeaderOrIsCutToItsCommand) {
    // Three two-division armies under rank-3 leaders (limit 2) attack 4 from 3; a rank-0 general
    // commands 12.
    g_global->miscCombat[30] = 12.0f;
    g_global->miscCombat[33] = 2.0f;
    struct Case {
        const char* what;
        int kind;  // of the free leader: 0 land, 1 naval
        bool dormant;
        bool replaced;
        int attackers;
    };
    // The general goes last: once placed, a later group could take it from its army.
    const Case cases[] = {
        {"only a dormant general", 0, true, false, 1},
        {"only a free admiral", 1, false, false, 1},
        {"a free general", 0, false, true, 3},
    };
    for (const Case& c : cases) {
        CFront& front = MakeFront({3, 9});
        Prefs().base_attack_odds = Prefs().min_attack_odds = 0.5f;
        Prefs().max_attack_odds = 1000.0f;
        AddArmy(kSecond, 4, 1);
        std::vector<CVQUnit*> group;
        for (int i = 0; i < 3; ++i) group.push_back(&FrontArmy(front, 3, 2));
        auto leader = std::make_unique<CVQLeader>();
        leader->AssignNewId();
        leader->m_kind = c.kind;
        leader->m_countryId = kFirst;
        leader->m_rank = 0;
        leader->m_dormant = c.dormant;
        g_leaders.push_back(std::move(leader));
        // No distribution: the three armies stay in 3's record.
        front.evaluatedOnce = true;
        front.ticksSinceAttack = 0;
        front.Evaluate();
        ASSERT_EQ(front.FindProvince(3)->defenders.GetCount(), 3) << c.what;
        front.regroup = false;
        front.ticksSinceAttack = 4;
        const size_t before = Queued(_CVQEVT_REPLACE_LEADER_, AI(kFirst).GetID()).size();
        front.PlanAttacks();
        const size_t after = Queued(_CVQEVT_REPLACE_LEADER_, AI(kFirst).GetID()).size();
        EXPECT_EQ(after > before, c.replaced) << c.what;
        int attacking = 0;
        for (CVQUnit* unit : group) attacking += unit->m_mission && unit->m_mission->m_type == 1 ? 1 : 0;
        EXPECT_EQ(attacking, c.attackers) << c.what;
        front.Cancel();
        RunImmediate();
        for (auto& unit : m_units) unit->SetLocation(0);
    }
}

TEST_F(FrontAttackTest, NoLaunchBelowTheRequiredOddsAndTheIdleCountGrows) {
    CFront& front = MakeFront({3, 9});
    Prefs().base_attack_odds = Prefs().min_attack_odds = 50.0f;
    AddArmy(kSecond, 4, 3);
    CVQUnit& line = FrontArmy(front, 3, 1);
    front.Evaluate();
    front.ticksSinceAttack = 2;
    front.PlanAttacks();
    EXPECT_EQ(front.ticksSinceAttack, 3);
    EXPECT_FALSE(line.m_mission && line.m_mission->m_type == 1);
    for (auto* node = front.GetEnemyRecords().GetHeadNode(); node; node = node->next)
        EXPECT_TRUE(node->value->attackers.IsEmpty()) << node->value->province;
}

// Enemy armies whose paths lead through a target within the reinforcement window join its
// defenders: each record sees only the armies bound through it, however many records the enemy's
// armies are weighed for in one pass.
TEST_F(FrontAttackTest, EnemyArmiesOnTheirWayInJoinTheDefendersOfEachProvinceOnTheirPath) {
    struct Case {
        const char* name;
        int reinforcementDays;
        bool counted;
    };
    const Case cases[] = {{"within the window", 30, true}, {"beyond it", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFront& front = MakeFront({3, 9});
        Prefs().enemy_reinf_days = c.reinforcementDays;
        CVQUnit& toFour = AddArmy(kSecond, 5, 1);
        toFour.m_path = {4};
        CVQUnit& toTen = AddArmy(kSecond, 11, 1);
        toTen.m_path = {10};
        CVQUnit& elsewhere = AddArmy(kSecond, 6, 1);
        elsewhere.m_path = {5};
        CVQUnit& standing = AddArmy(kSecond, 5, 1);
        FrontArmy(front, 3, 1);
        front.Evaluate();
        front.PlanAttacks();
        CFrontProvince* four = nullptr;
        CFrontProvince* ten = nullptr;
        for (auto* node = front.GetEnemyRecords().GetHeadNode(); node; node = node->next) {
            if (node->removed || !node->value) continue;
            if (node->value->province == 4) four = node->value;
            if (node->value->province == 10) ten = node->value;
        }
        ASSERT_NE(four, nullptr);
        ASSERT_NE(ten, nullptr);
        EXPECT_EQ(four->defenders.Contains(&toFour), c.counted);
        EXPECT_EQ(ten->defenders.Contains(&toTen), c.counted);
        EXPECT_FALSE(four->defenders.Contains(&toTen));
        EXPECT_FALSE(ten->defenders.Contains(&toFour));
        for (CFrontProvince* record : {four, ten}) {
            EXPECT_FALSE(record->defenders.Contains(&elsewhere)) << record->province;
            EXPECT_FALSE(record->defenders.Contains(&standing)) << record->province;
        }
        front.Cancel();
        RunImmediate();
        for (auto& unit : m_units) unit->SetLocation(0), unit->m_path.clear();
    }
}

// An attack already on its way that is strong enough keeps the target: no other army is sent.
TEST_F(FrontAttackTest, AnAttackUnderWayStrongEnoughSendsNoOneElse) {
    m_map->SetController(10, kFirst);
    struct Case {
        const char* name;
        bool underWay;
        bool idleSent;
    };
    const Case cases[] = {{"an attack under way", true, false}, {"none", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFront& front = MakeFront({3, 9, 10});
        Prefs().base_attack_odds = Prefs().min_attack_odds = 0.01f;
        Prefs().max_attack_odds = 0.01f;
        AddArmy(kSecond, 4, 1);
        CVQUnit& idle = FrontArmy(front, 10, 3);
        CVQUnit* moving = nullptr;
        if (c.underWay) {
            moving = &AddArmy(kFirst, 3, 3);
            moving->m_path = {4};
            moving->GetMission().m_type = 1;
            moving->GetMission().m_target = 4;
        }
        front.regroup = false;
        front.Evaluate();
        front.regroup = false;
        front.PlanAttacks();
        const bool sent = idle.m_mission && idle.m_mission->m_type == 1 && idle.m_mission->m_target == 4;
        EXPECT_EQ(sent, c.idleSent);
        if (moving) {
            EXPECT_EQ(moving->m_mission->m_target, 4) << "the attack under way goes on";
            EXPECT_EQ(moving->m_path, (std::vector<int>{4}));
        }
        front.Cancel();
        RunImmediate();
        for (auto& unit : m_units) unit->SetLocation(0), unit->m_path.clear(), unit->m_mission.reset();
    }
}

// A new attack from a single province meets the whole defence; only further directions wear it
// down. The required odds sit just below and just above the odds against the whole defence.
TEST_F(FrontAttackTest, ALoneNewAttackIsWeighedAgainstTheWholeDefence) {
    struct Case {
        const char* name;
        float required;  // times the odds against the whole defence
        bool launched;
    };
    const Case cases[] = {{"just below", 0.95f, true}, {"just above", 1.05f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFront& front = MakeFront({3, 9});
        Prefs().max_attack_odds = 1000.0f;
        AddArmy(kSecond, 4, 2);
        CVQUnit& striker = FrontArmy(front, 3, 1);  // one division: the front splits it no further
        front.evaluatedOnce = true;
        front.ticksSinceAttack = 0;
        front.Evaluate();
        ASSERT_TRUE(front.FindProvince(3)->defenders.Contains(&striker));
        CFrontProvince* four = nullptr;
        for (auto* node = front.GetEnemyRecords().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->province == 4) four = node->value;
        ASSERT_NE(four, nullptr);
        four->attackers.AddTail(&striker);
        const float whole = front.ComputeOdds(four->GetAttackerStrength(kFrontSideAttack),
                                              four->GetDefenderStrength(kFrontSideDefence), (*m_map)[4]);
        four->attackers.RemoveAll();
        ASSERT_GT(whole, 0.0f);
        // The strip has no allied areas: the front's first province counts as out of supply,
        // which halves the least odds.
        Prefs().base_attack_odds = Prefs().min_attack_odds = 2.0f * c.required * whole;
        ASSERT_FLOAT_EQ(front.RequiredOdds(*four, true), c.required * whole);
        front.regroup = false;
        front.PlanAttacks();
        const bool launched = striker.m_mission && striker.m_mission->m_type == 1 && striker.m_mission->m_target == 4;
        EXPECT_EQ(launched, c.launched) << "odds " << whole;
        front.Cancel();
        RunImmediate();
        for (auto& unit : m_units) unit->SetLocation(0), unit->m_path.clear(), unit->m_mission.reset();
    }
}

// Each source's group is held to the command of its own leader: a group over it is cut alone,
// and groups from other provinces neither add to it nor lose units to it. Every leader commands
// two divisions, the most any leader may, so no two armies of two merge.
TEST_F(FrontAttackTest, EachSourcesGroupIsCommandedOnItsOwn) {
    m_map->SetController(10, kFirst);
    for (int rank = 0; rank < 4; ++rank) g_global->miscCombat[30 + rank] = 2.0f;
    struct Case {
        const char* name;
        int fromThree, fromTen;  // two-division armies in each source
        int attacking;
    };
    const Case cases[] = {
        {"both within command", 1, 1, 2},
        {"one over command", 2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFront& front = MakeFront({3, 9, 10});
        Prefs().base_attack_odds = Prefs().min_attack_odds = 0.5f;
        Prefs().max_attack_odds = 1000.0f;
        AddArmy(kSecond, 4, 1);
        std::vector<CVQUnit*> armies;
        for (int i = 0; i < c.fromThree; ++i) armies.push_back(&FrontArmy(front, 3, 2));
        for (int i = 0; i < c.fromTen; ++i) armies.push_back(&FrontArmy(front, 10, 2));
        // Two more in 9, away from the target: the front has more armies than provinces, so it
        // splits none to spread them.
        FrontArmy(front, 9, 2);
        FrontArmy(front, 9, 2);
        front.evaluatedOnce = true;
        front.ticksSinceAttack = 0;
        front.Evaluate();
        for (CVQUnit* army : armies) {
            ASSERT_TRUE(front.FindProvince(army->GetLocation())->defenders.Contains(army));
            ASSERT_EQ(army->m_divisions.size(), 2u);
        }
        front.regroup = false;
        const size_t before = Queued(_CVQEVT_REPLACE_LEADER_, AI(kFirst).GetID()).size();
        front.PlanAttacks();
        EXPECT_EQ(Queued(_CVQEVT_REPLACE_LEADER_, AI(kFirst).GetID()).size(), before) << "no leader can do better";
        int attacking = 0, fromTen = 0;
        for (CVQUnit* unit : armies)
            if (unit->m_mission && unit->m_mission->m_type == 1 && unit->m_mission->m_target == 4) {
                ++attacking;
                fromTen += unit->GetLocation() == 10 ? 1 : 0;
            }
        EXPECT_EQ(attacking, c.attacking);
        EXPECT_EQ(fromTen, c.fromTen) << "the group from 10 is within its command";
        front.Cancel();
        RunImmediate();
        for (auto& unit : m_units) unit->SetLocation(0), unit->m_path.clear(), unit->m_mission.reset();
    }
}

}  // namespace

namespace {

using namespace front_world;

class FrontBattleTest : public CFrontWorldTest {
protected:
    // Clears a case's fronts, battles and places before the next case of a table.
    void EndCase(std::initializer_list<CFront*> fronts) {
        for (CFront* front : fronts)
            if (front) front->Cancel();
        RunImmediate();
        CProvinceFixture::DeleteCombats();
        for (auto& unit : m_units) unit->SetLocation(0);
    }
};

TEST_F(FrontBattleTest, ADefenderRetreatsOnceTheEnemyOddsReachFourPlusATenthOfThePoints) {
    struct Case {
        int enemyDivisions, points;
    };
    const Case cases[] = {{1, 0}, {6, 0}, {12, 0}, {12, 40}, {30, 0}};
    int retreats = 0, holds = 0;
    for (const Case& c : cases) {
        (*m_map)[3].points = c.points;
        CFront& front = MakeFront({3, 9});
        CVQUnit& ours = AddArmy(kFirst, 3, 1);
        ASSERT_TRUE(front.ReceiveArmy(&ours));
        CVQUnit& enemy = AddArmy(kSecond, 4, c.enemyDivisions);
        enemy.m_prevprov = 4;
        ++g_nextDynamicId.id;
        CVQCombat* battle = (*m_map)[3].StartCombat(GetCurrentDate(), kBattleLand, g_nextDynamicId);
        ASSERT_NE(battle, nullptr);
        battle->GetDefenders().JoinUnit(&ours, false);
        ours.OnCombatStarted(battle, 0);
        battle->GetAttackers().JoinUnit(&enemy, true);
        enemy.OnCombatStarted(battle, 1);
        front.Evaluate();

        // The enemy odds as the defence weighs them.
        CFrontProvince probe(3);
        probe.defenders.AddTail(&ours);
        probe.attackers.AddTail(&enemy);
        const float odds = front.ComputeOdds(probe.GetAttackerStrength(kFrontSideDefence),
                                             probe.GetDefenderStrength(kFrontSideDefence), (*m_map)[3]);
        const int before = battle->GetDefenders().m_retreatRequests;
        front.ConductBattles();
        const bool retreated = battle->GetDefenders().m_retreatRequests > before;
        EXPECT_EQ(retreated, odds >= 4.0f + static_cast<float>(c.points) / 10.0f)
            << c.enemyDivisions << " divisions, odds " << odds << ", points " << c.points;
        (retreated ? retreats : holds) += 1;

        EndCase({&front});
    }
    EXPECT_GT(retreats, 0) << "the table reaches the threshold";
    EXPECT_GT(holds, 0) << "the table stays below it";
}

TEST_F(FrontBattleTest, AProvinceUnderAttackDrawsItsNeighboursShareOfSupportOrAllWhereAnotherFrontTouches) {
    constexpr int kSupportDefence = 5;
    // Province 3 holds one division against thirty from 4; its front neighbour 9 holds four
    // idle one-division armies.
    struct Case {
        float prop;
        bool otherFront;  // a second front of the king holds 8, beside 9
        int sent;
    };
    const Case cases[] = {{0.5f, false, 2}, {0.25f, false, 1}, {0.0f, false, 0}, {0.5f, true, 4}};
    for (const Case& c : cases) {
        AI(kFirst).ai->front.support_defense_prop = c.prop;
        CFront& front = MakeFront({3, 9});
        CFront* other = c.otherFront ? &MakeFront({8}) : nullptr;
        CVQUnit& ours = AddArmy(kFirst, 3, 1);
        ASSERT_TRUE(front.ReceiveArmy(&ours));
        std::vector<CVQUnit*> idle;
        for (int i = 0; i < 4; ++i) {
            idle.push_back(&AddArmy(kFirst, 9, 1));
            // Worn apart by 30 points each, so the front does not merge them.
            idle.back()->m_divisions[0]->m_organisation = 60.0f - 18.0f * static_cast<float>(i);
            ASSERT_TRUE(front.ReceiveArmy(idle.back()));
        }
        CVQUnit& enemy = AddArmy(kSecond, 4, 30);
        enemy.m_prevprov = 4;
        ++g_nextDynamicId.id;
        CVQCombat* battle = (*m_map)[3].StartCombat(GetCurrentDate(), kBattleLand, g_nextDynamicId);
        ASSERT_NE(battle, nullptr);
        battle->GetDefenders().JoinUnit(&ours, false);
        ours.OnCombatStarted(battle, 0);
        battle->GetAttackers().JoinUnit(&enemy, true);
        enemy.OnCombatStarted(battle, 1);
        // An attack launched last tick: no distribution moves divisions out of 9 first.
        front.evaluatedOnce = true;
        front.ticksSinceAttack = 0;
        front.Evaluate();
        ASSERT_EQ(front.FindProvince(9)->defenders.GetCount(), 4);
        front.ConductBattles();

        int sent = 0;
        for (CVQUnit* unit : idle)
            if (unit->m_mission && unit->m_mission->m_type == kSupportDefence && unit->m_mission->m_target == 3)
                ++sent;
        EXPECT_EQ(sent, c.sent) << "share " << c.prop << (c.otherFront ? ", another front beside" : "");

        EndCase({&front, other});
    }
}

// The enemy's attack on a front province counts whole, its worn units too, and the front leaves
// it to its owner: calling off the enemy's units is not the front's to do.
TEST_F(FrontBattleTest, TheEnemysWornAttackersCountAndAreNotHalted) {
    struct Case {
        const char* name;
        float organisation;  // of the enemy's divisions, whose most is 60
    };
    const Case cases[] = {{"fresh", 60.0f}, {"worn", 6.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFront& front = MakeFront({3, 9});
        CVQUnit& ours = AddArmy(kFirst, 3, 1);
        ASSERT_TRUE(front.ReceiveArmy(&ours));
        CVQUnit& enemy = AddArmy(kSecond, 4, 30);
        for (auto& division : enemy.m_divisions) division->m_organisation = c.organisation;
        enemy.m_prevprov = 4;
        ++g_nextDynamicId.id;
        CVQCombat* battle = (*m_map)[3].StartCombat(GetCurrentDate(), kBattleLand, g_nextDynamicId);
        ASSERT_NE(battle, nullptr);
        battle->GetDefenders().JoinUnit(&ours, false);
        ours.OnCombatStarted(battle, 0);
        battle->GetAttackers().JoinUnit(&enemy, true);
        enemy.OnCombatStarted(battle, 1);
        front.Evaluate();
        m_moves->orders.clear();
        const int before = battle->GetDefenders().m_retreatRequests;
        front.ConductBattles();
        EXPECT_GT(battle->GetDefenders().m_retreatRequests, before) << "thirty divisions against one";
        EXPECT_EQ(m_moves->LastOrderFor(enemy), 0) << "the enemy's unit was given an order";
        EXPECT_TRUE(battle->GetAttackers().Holds(&enemy));
        EndCase({&front});
    }
}

TEST_F(FrontBattleTest, AnAttackFromAProvinceUnderHeavyAttackBreaksOffAtHalfTheRetreatOdds) {
    // Our striker in 3 attacks 4 while the enemy attacks 3 from 4 with more and more divisions.
    struct Case {
        int enemyDivisions, points;
    };
    const Case cases[] = {{1, 0}, {3, 0}, {5, 0}, {8, 0}, {8, 30}, {8, 60}};
    int breaks = 0, holds = 0;
    for (const Case& c : cases) {
        (*m_map)[3].points = c.points;
        CFront& front = MakeFront({3, 9});
        CVQUnit& ours = AddArmy(kFirst, 3, 1);
        CVQUnit& striker = AddArmy(kFirst, 3, 1);
        ASSERT_TRUE(front.ReceiveArmy(&ours));
        ASSERT_TRUE(front.ReceiveArmy(&striker));
        CVQUnit& enemy = AddArmy(kSecond, 4, c.enemyDivisions);
        enemy.m_prevprov = 4;
        CVQUnit& guard = AddArmy(kSecond, 4, 1);
        ++g_nextDynamicId.id;
        CVQCombat* defence = (*m_map)[3].StartCombat(GetCurrentDate(), kBattleLand, g_nextDynamicId);
        ++g_nextDynamicId.id;
        CVQCombat* attack = (*m_map)[4].StartCombat(GetCurrentDate(), kBattleLand, g_nextDynamicId);
        ASSERT_NE(defence, nullptr);
        ASSERT_NE(attack, nullptr);
        defence->GetDefenders().JoinUnit(&ours, false);
        ours.OnCombatStarted(defence, 0);
        defence->GetAttackers().JoinUnit(&enemy, true);
        enemy.OnCombatStarted(defence, 1);
        attack->GetDefenders().JoinUnit(&guard, false);
        guard.OnCombatStarted(attack, 0);
        attack->GetAttackers().JoinUnit(&striker, true);
        striker.OnCombatStarted(attack, 1);
        front.Evaluate();
        ASSERT_TRUE(front.FindProvince(3)->defenders.Contains(&striker));

        // The enemy odds against province 3 as the defence weighs them.
        CFrontProvince probe(3);
        probe.defenders.AddTail(&ours);
        probe.defenders.AddTail(&striker);
        probe.attackers.AddTail(&enemy);
        const float odds = front.ComputeOdds(probe.GetAttackerStrength(kFrontSideDefence),
                                             probe.GetDefenderStrength(kFrontSideDefence), (*m_map)[3]);
        m_moves->orders.clear();
        front.ConductBattles();
        // A halt is an order to stay in its own province.
        const bool halted = m_moves->LastOrderFor(striker) == 3;
        EXPECT_EQ(halted, odds >= 0.5f * (4.0f + static_cast<float>(c.points) / 10.0f))
            << c.enemyDivisions << " divisions, odds " << odds << ", points " << c.points;
        EXPECT_EQ(m_moves->LastOrderFor(ours), 0) << "a defender does not break off";
        (halted ? breaks : holds) += 1;

        EndCase({&front});
    }
    EXPECT_GT(breaks, 0) << "the table reaches half the threshold";
    EXPECT_GT(holds, 0) << "the table stays below it";
}

// A retreat or a halt can end a battle whose capture redraws the fronts at once, taking this
// front's records (or the whole front) while its battle walk still runs. The first order the walk
// gives sets off here what that capture does; the walk must finish without the records.
TEST_F(FrontBattleTest, TheBattleWalkFinishesWhenAnOrderItGivesTakesTheFrontsRecords) {
    enum class Fight { kDefence, kWornAttack, kFailingAttack };
    struct Case {
        const char* name;
        Fight fight;
        bool wholeFront;  // the front is dissolved, else only province 3 leaves it
    };
    const Case cases[] = {
        {"a defender's retreat takes its province", Fight::kDefence, false},
        {"a defender's retreat dissolves the front", Fight::kDefence, true},
        {"a worn attacker's halt dissolves the front", Fight::kWornAttack, true},
        {"a failing attack's halt dissolves the front", Fight::kFailingAttack, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFront& front = MakeFront({3, 9});
        CVQUnit& ours = AddArmy(kFirst, 3, 1);
        ASSERT_TRUE(front.ReceiveArmy(&ours));
        ++g_nextDynamicId.id;
        CVQCombat* battle = (*m_map)[c.fight == Fight::kDefence ? 3 : 4].StartCombat(GetCurrentDate(), kBattleLand,
                                                                                     g_nextDynamicId);
        ASSERT_NE(battle, nullptr);
        if (c.fight == Fight::kDefence) {
            CVQUnit& enemy = AddArmy(kSecond, 4, 30);
            enemy.m_prevprov = 4;
            battle->GetDefenders().JoinUnit(&ours, false);
            ours.OnCombatStarted(battle, 0);
            battle->GetAttackers().JoinUnit(&enemy, true);
            enemy.OnCombatStarted(battle, 1);
        } else {
            // Our one division attacks three behind the fort of 4, worn below a fifth of its
            // organisation or below half of it.
            CVQUnit& guard = AddArmy(kSecond, 4, 3);
            for (auto& division : ours.m_divisions)
                division->m_organisation = c.fight == Fight::kWornAttack ? 6.0f : 24.0f;
            ours.m_prevprov = 3;
            battle->GetDefenders().JoinUnit(&guard, false);
            guard.OnCombatStarted(battle, 0);
            battle->GetAttackers().JoinUnit(&ours, true);
            ours.OnCombatStarted(battle, 1);
        }
        front.Evaluate();
        ASSERT_FALSE(front.GetEnemyRecords().IsEmpty());
        m_moves->orders.clear();
        bool fired = false;
        m_moves->onOrder = [&](int, int) {
            if (std::exchange(fired, true)) return;
            if (c.wholeFront)
                King(kFirst).UpdateFronts();  // no allied group here: the front is dissolved
            else
                front.RemoveProvince(3);
        };
        front.ConductBattles();
        m_moves->onOrder = nullptr;

        EXPECT_TRUE(fired) << "the walk gave no order";
        const int to = m_moves->LastOrderFor(ours);
        if (c.fight == Fight::kDefence)
            EXPECT_TRUE(to == 2 || to == 9) << "retreat to " << to;
        else
            EXPECT_EQ(to, 3) << "a halt is an order to stay";
        EXPECT_EQ(front.FindProvince(3), nullptr);
        if (c.wholeFront) {
            EXPECT_TRUE(front.GetProvinces().IsEmpty());
            EXPECT_TRUE(front.GetEnemyRecords().IsEmpty());
        }
        EndCase({&front});
    }
}

}  // namespace

namespace {

using namespace front_world;

TEST_F(FrontBattleTest, TheAirSupportListIsRebuiltFromTheFrontsBattles) {
    CFront& front = MakeFront({3, 9});
    front.airSupportProvinces.AddTail(11);  // from an earlier tick
    CVQUnit& ours = AddArmy(kFirst, 3, 2);
    ASSERT_TRUE(front.ReceiveArmy(&ours));
    CVQUnit& enemy = AddArmy(kSecond, 4, 2);
    ++g_nextDynamicId.id;
    CVQCombat* battle = (*m_map)[3].StartCombat(GetCurrentDate(), kBattleLand, g_nextDynamicId);
    ASSERT_NE(battle, nullptr);
    battle->GetDefenders().JoinUnit(&ours, false);
    ours.OnCombatStarted(battle, 0);
    battle->GetAttackers().JoinUnit(&enemy, true);
    enemy.OnCombatStarted(battle, 1);
    front.CollectAirSupportTargets(front.airSupportProvinces, true);
    ASSERT_EQ(front.airSupportProvinces.GetCount(), 1);
    EXPECT_EQ(front.airSupportProvinces.GetHead(), 4);
    // Another list takes the battles, then the front's own provinces, each once.
    CList<int> list;
    front.CollectAirSupportTargets(list, false);
    EXPECT_EQ(list.GetCount(), 1);
    CProvinceFixture::DeleteCombats();
}

}  // namespace
