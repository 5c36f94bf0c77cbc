// The front's tick: the evaluation of the line, the distribution of divisions, the reserve, the
// panic request and the regroup test, and the unit it spares, on the strip world.
#include "FrontWorld.h"

#include "ai/Preferences.h"
#include "persistence/ScenarioInformation.h"
#include "shell/Tutorial.h"

#include <cmath>

namespace {

using namespace front_world;

class FrontTickTest : public CFrontWorldTest {
protected:
    QAVFrontPrefs& Prefs() { return AI(kFirst).ai->front; }
    // An army of the first country that the front holds.
    CVQUnit& FrontArmy(CFront& front, int province, int divisions, int type = 0) {
        CVQUnit& unit = AddArmy(kFirst, province, divisions, type);
        EXPECT_TRUE(front.ReceiveArmy(&unit));
        return unit;
    }
};

TEST_F(FrontTickTest, APassiveTutorialHoldsEveryFrontForAThousandHours) {
    CFront& front = MakeFront({3, 9});
    auto information = std::make_unique<CVQScenarioInformation>();
    information->m_tutorial = 1;
    ReplaceScenarioInformation(std::move(information));
    {
        CVQTutorial player(kHuman);
        player.SetAIPassive(true);
        EXPECT_EQ(front.RunTick(), 1000);
        EXPECT_EQ(front.tickCount, 0);
        player.SetAIPassive(false);
        const int hours = front.RunTick();
        EXPECT_TRUE(hours == 1 || hours == 2) << hours;
        EXPECT_EQ(front.tickCount, 1);
    }
    DeleteScenarioInformation();
}

TEST_F(FrontTickTest, EvaluationRecordsEnemiesThreatDefendersAndValue) {
    CFront& front = MakeFront({3, 9});
    Prefs().river = 0.5f;
    CVQUnit& over = AddArmy(kSecond, 4, 2);  // across the river from 3
    CVQUnit& plain = AddArmy(kSecond, 10, 3);
    CVQUnit& standing = FrontArmy(front, 3, 2);
    CVQUnit& bound = FrontArmy(front, 3, 1);
    bound.SetMovePath(true, {9});
    CVQUnit& rested = FrontArmy(front, 9, 2);
    for (auto& d : rested.m_divisions) d->m_organisation = 10.0f;  // worn: it stays in the reserve
    front.reserve.AddTail(rested.GetID());
    front.Evaluate();

    ASSERT_EQ(front.GetEnemyRecords().GetCount(), 2);
    EXPECT_EQ(front.enemyDivisions, 5);
    const CFrontProvince& three = *front.FindProvince(3);
    const CFrontProvince& nine = *front.FindProvince(9);
    // Province 3 faces 4 over the river, 9 faces 10.
    EXPECT_FLOAT_EQ(three.threat, 0.5f * SumDivisionValues(over, kFrontSideAttack, false, 3, true));
    EXPECT_FLOAT_EQ(nine.threat, SumDivisionValues(plain, kFrontSideAttack, false, 9, true));
    EXPECT_EQ(three.adjacentEnemyDivisions, 2);
    EXPECT_EQ(nine.adjacentEnemyDivisions, 3);
    // The standing army counts where it stands, the moving one where it goes, the reserve nowhere.
    EXPECT_TRUE(three.defenders.Contains(&standing));
    EXPECT_FALSE(three.defenders.Contains(&bound));
    EXPECT_EQ(three.standingDivisions, 2);
    EXPECT_FALSE(nine.defenders.Contains(&rested));
    EXPECT_FLOAT_EQ(three.ownStrength, SumDivisionValues(standing, kFrontSideDefence, true, 3, false) +
                                           SumDivisionValues(bound, kFrontSideDefence, true, 3, false));
    // Value: 100 for a province without points; defensibility 25 for forest 9.
    EXPECT_FLOAT_EQ(three.value, 100.0f);
    EXPECT_FLOAT_EQ(nine.defensibility, 25.0f);
    EXPECT_FLOAT_EQ(nine.threatPerDefence, nine.threat / 1.25f);
    EXPECT_FALSE(three.noEnemyInfrastructure);
    EXPECT_TRUE(front.evaluatedOnce);
    EXPECT_FALSE(front.busy);
}

TEST_F(FrontTickTest, AProvinceWhoseOnlyFriendTouchesTheEnemyIsExposed) {
    struct Case {
        int controllerOf10, controllerOf11;
        bool exposed;
    };
    const Case cases[] = {
        {kSecond, kSecond, false},  // two friendly neighbours (5 and 10)
        {kFirst, kSecond, false},   // one friend, 5, far from the enemy
        {kFirst, kFirst, true},     // the one friend, 5, touches the enemy at 11
    };
    CFront& front = MakeFront({4}, kSecond);
    for (const Case& c : cases) {
        m_map->SetController(10, c.controllerOf10);
        m_map->SetController(11, c.controllerOf11);
        front.Evaluate();
        EXPECT_EQ(front.FindProvince(4)->exposed, c.exposed) << c.controllerOf10 << " " << c.controllerOf11;
    }
}

TEST_F(FrontTickTest, EvenDistributionSendsAShareToAnEmptyProvince) {
    CFront& front = MakeFront({3, 9});
    Prefs().distrib_vs_ai = QAVFrontPrefs::kEven;
    AddArmy(kSecond, 4, 1);
    AddArmy(kSecond, 10, 1);
    CVQUnit& first = FrontArmy(front, 3, 2);
    CVQUnit& second = FrontArmy(front, 3, 2);
    front.Evaluate();
    // Four divisions over two provinces: 9 wants trunc(0.5 x 4) = 2, a whole army from 3.
    EXPECT_EQ(m_moves->LastOrderFor(first), 9);
    EXPECT_EQ(m_moves->LastOrderFor(second), 0);
    EXPECT_EQ(front.FindProvince(9)->assignedDivisions, 2);
    EXPECT_EQ(front.FindProvince(3)->assignedDivisions, 2);
    EXPECT_TRUE(front.FindProvince(9)->defenders.Contains(&first));
}

TEST_F(FrontTickTest, ADonorThatWouldGiveAllItsIdleDivisionsKeepsItsFirstPick) {
    CFront& front = MakeFront({3, 9});
    Prefs().distrib_vs_ai = QAVFrontPrefs::kEven;
    Prefs().province_priorities = {{3, 0.0f}, {9, 2.0f}};
    AddArmy(kSecond, 4, 1);
    AddArmy(kSecond, 10, 1);
    CVQUnit& first = FrontArmy(front, 3, 1);
    CVQUnit& second = FrontArmy(front, 3, 1);
    front.Evaluate();
    // 9 wants both divisions and 3 wants none, but 3 keeps its first pick.
    EXPECT_EQ(m_moves->LastOrderFor(first), 0);
    EXPECT_EQ(m_moves->LastOrderFor(second), 9);
}

// The division a donor gives: the most organised, by the exact share of its organisation, pulled
// by the recipient's terrain and held back by the donor's (3, plains). Armour likes plains, and
// desert is no plain.
TEST_F(FrontTickTest, TheDonorGivesTheDivisionThatFitsTheRecipientBest) {
    constexpr int kArmour = 5;
    struct Case {
        const char* name;
        int terrain;  // of the recipient 9
        int firstType;
        float firstOrganisation, secondOrganisation;  // of 60
        bool firstGoes;
    };
    const Case cases[] = {
        {"armour to plains", kTerrainClear, kArmour, 60.0f, 54.0f, true},
        {"armour to desert", kTerrainDesert, kArmour, 60.0f, 54.0f, false},
        {"within one percent", kTerrainForest, 0, 59.5f, 59.9f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (*m_map)[9].SetTerrain(c.terrain);
        CFront& front = MakeFront({3, 9});
        Prefs().distrib_vs_ai = QAVFrontPrefs::kEven;
        AddArmy(kSecond, 4, 1);
        AddArmy(kSecond, 10, 1);
        CVQUnit& first = FrontArmy(front, 3, 1, c.firstType);
        CVQUnit& second = FrontArmy(front, 3, 1);
        first.m_divisions[0]->m_organisation = c.firstOrganisation;
        second.m_divisions[0]->m_organisation = c.secondOrganisation;
        m_moves->orders.clear();
        front.Evaluate();
        // Two divisions over two provinces: 9 wants one of them.
        EXPECT_EQ(m_moves->LastOrderFor(first), c.firstGoes ? 9 : 0);
        EXPECT_EQ(m_moves->LastOrderFor(second), c.firstGoes ? 0 : 9);
        front.Cancel();
        RunImmediate();
        for (auto& unit : m_units) unit->SetLocation(0);
    }
}

TEST_F(FrontTickTest, PanicAgainstAComputerArmsFirstThenAsksTheKing) {
    CFront& front = MakeFront({3, 9});
    front.tickCount = 11;
    front.evaluatedOnce = true;
    AddArmy(kSecond, 4, 6);
    AddArmy(kSecond, 10, 6);
    FrontArmy(front, 3, 2);
    FrontArmy(front, 9, 2);
    // A spare army the king holds in the area; it answers the request.
    CVQUnit& spare = AddArmy(kFirst, 2, 2);
    ASSERT_TRUE(King(kFirst).ReceiveArmy(&spare));

    front.Evaluate();  // 12 enemy against 4 own divisions: ratio 3 reached
    EXPECT_EQ(front.panicArmed, 1);
    EXPECT_EQ(spare.m_agent, &King(kFirst));
    front.Evaluate();
    EXPECT_EQ(front.panicArmed, 0);
    EXPECT_EQ(spare.m_agent, &front) << "two divisions asked, two given";
    EXPECT_EQ(m_moves->LastOrderFor(spare), 3) << "delivered to the first province of the largest infrastructure";
}

TEST_F(FrontTickTest, PanicAgainstAHumanAsksAtOnceAndACalmFrontDisarms) {
    struct Case {
        bool human;
        int enemyDivisions;
        int armedAfter;
        bool asked;
    };
    const Case cases[] = {
        {true, 8, 0, true},     // ratio 2 against a human: asks on the first panic
        {false, 8, 0, false},   // 8 / 4 below 3: calm
        {false, 12, 1, false},  // arms only
    };
    for (const Case& c : cases) {
        CFront& front = MakeFront({3, 9});
        front.tickCount = 11;
        front.evaluatedOnce = true;
        g_humanPlayerFlags[kSecond] = c.human ? 1 : 0;
        CVQUnit& enemy = AddArmy(kSecond, 4, c.enemyDivisions);
        FrontArmy(front, 3, 4);
        CVQUnit& spare = AddArmy(kFirst, 2, 2);
        ASSERT_TRUE(King(kFirst).ReceiveArmy(&spare));
        front.Evaluate();
        EXPECT_EQ(front.facesHuman, c.human);
        EXPECT_EQ(front.panicArmed, c.armedAfter) << c.enemyDivisions;
        EXPECT_EQ(spare.m_agent == &front, c.asked) << c.enemyDivisions;
        g_humanPlayerFlags[kSecond] = 0;
        enemy.SetLocation(0);
        front.Cancel();
        RunImmediate();
    }
}

TEST_F(FrontTickTest, RegroupWhenTooManyProvincesHaveNoIdleUnit) {
    struct Case {
        int recklessness;
        int emptyProvinces;
        bool regroup;
    };
    // Four front provinces; e / 4 against recklessness x 0.15.
    const Case cases[] = {{1, 1, true}, {2, 1, false}, {2, 2, true}, {0, 1, true}, {3, 1, false}};
    for (const Case& c : cases) {
        CFront& front = MakeFront({3, 9, 2, 8});
        Prefs().recklessness = c.recklessness;
        for (int id : {4, 10, 5, 11}) front.GetEnemyRecords().AddTail(new CFrontProvince(id));
        std::vector<CVQUnit*> free;
        const int lines[] = {3, 9, 2, 8};
        for (int i = 0; i < 4 - c.emptyProvinces; ++i) free.push_back(&FrontArmy(front, lines[i], 3));
        for (int i = 0; i < 2; ++i) {
            CVQUnit& moving = FrontArmy(front, 1, 1);
            moving.SetMovePath(true, {2});
            free.push_back(&moving);
        }
        // Enough divisions (more than N + 5) whatever the case.
        free.push_back(&FrontArmy(front, 1, 9));
        front.regroup = false;
        front.TestRegroup(free);
        EXPECT_EQ(front.regroup, c.regroup) << c.recklessness << " " << c.emptyProvinces;
        // The conditions: with an attack seven ticks ago it never regroups.
        front.regroup = false;
        front.ticksSinceAttack = 7;
        front.TestRegroup(free);
        EXPECT_FALSE(front.regroup);
        front.Cancel();
        RunImmediate();
    }
}

TEST_F(FrontTickTest, TwoSimilarIdleArmiesMergeWhenTheFrontHasMoreArmiesThanProvinces) {
    // Two armies of two divisions in 3 under leaders commanding 4.
    struct Case {
        const char* what;
        float secondOrganisation;  // of the second army's divisions, out of 60
        bool thirdArmy;            // a third army in 9 gives more armies than provinces
        int mergedDivisions;       // of the first army afterwards
    };
    const Case cases[] = {
        {"alike, more armies than provinces", 60.0f, true, 4},
        {"organisation losses 30 points apart", 42.0f, true, 2},
        {"no more armies than provinces", 60.0f, false, 2},
    };
    for (const Case& c : cases) {
        CFront& front = MakeFront({3, 9});
        AddArmy(kSecond, 4, 1);
        CVQUnit& first = FrontArmy(front, 3, 2);
        CVQUnit& second = FrontArmy(front, 3, 2);
        for (auto& d : second.m_divisions) d->m_organisation = c.secondOrganisation;
        if (c.thirdArmy) FrontArmy(front, 9, 1);
        front.evaluatedOnce = true;  // no distribution
        front.ticksSinceAttack = 0;
        front.Evaluate();
        RunImmediate();
        const bool secondLives = CVQUnit::IsLiveUnit(&second);
        EXPECT_EQ(DivisionsOf(first), c.mergedDivisions) << c.what;
        EXPECT_EQ(secondLives, c.mergedDivisions == 2) << c.what;
        if (!secondLives)
            for (auto& held : m_units)
                if (held.get() == &second) (void)held.release();  // the merge deleted it
        front.Cancel();
        RunImmediate();
        for (auto& unit : m_units)
            if (unit) unit->SetLocation(0);
    }
}

TEST_F(FrontTickTest, TheFrontSparesUnitsBehindTheLineFirstAndHQsLast) {
    CFront& front = MakeFront({3, 9});
    CVQUnit& hq = FrontArmy(front, 3, 1, 10);
    CVQUnit& line = FrontArmy(front, 3, 2);
    front.Evaluate();
    EXPECT_EQ(front.PickUnitToRelease(), &line);
    CVQUnit& behind = FrontArmy(front, 1, 2);
    EXPECT_EQ(front.PickUnitToRelease(), &behind);
    // Alone in its province a unit is not spared; a lone HQ neither.
    behind.m_retreating = true;
    line.m_retreating = true;
    EXPECT_EQ(front.PickUnitToRelease(), nullptr);
    (void)hq;
}

TEST_F(FrontTickTest, TheReserveTakesTheWornAndLetsTheRestedGo) {
    CFront& front = MakeFront({3, 9});
    Prefs().reserve_prop = 0.2f;
    AddArmy(kSecond, 4, 1);
    CVQUnit& worn = FrontArmy(front, 2, 12);
    for (auto& d : worn.m_divisions) d->m_organisation = 10.0f;
    for (int i = 0; i < 14; ++i) FrontArmy(front, 3, 2);  // 40 divisions in all
    front.ManageReserves();
    // Target lrintf(0.2 x 40) = 8: the worn army gives 8 divisions to a new reserve army.
    ASSERT_EQ(front.reserve.GetCount(), 1);
    CVQUnit* reserve = CVQUnit::Find(front.reserve.GetHead());
    ASSERT_NE(reserve, nullptr);
    EXPECT_NE(reserve, &worn);
    EXPECT_EQ(DivisionsOf(*reserve), 8);
    EXPECT_EQ(DivisionsOf(worn), 4);
    EXPECT_EQ(front.rearProvinces.GetCount(), 1);
    // Rested to 95 %, it leaves the reserve.
    for (auto& d : reserve->m_divisions) d->m_organisation = 0.951f * d->GetEffectiveMaxOrganisation();
    front.ManageReserves();
    EXPECT_TRUE(front.reserve.IsEmpty());
}

TEST_F(FrontTickTest, ZeroSumsGiveFiniteSharesAndNoMoves) {
    CFront& front = MakeFront({3, 9});
    for (int mode : {QAVFrontPrefs::kReactive, QAVFrontPrefs::kOffensive, QAVFrontPrefs::kDefensive,
                     QAVFrontPrefs::kOpDefensive}) {
        Prefs().distrib_vs_ai = mode;
        AddArmy(kSecond, 4, 1).m_divisions[0]->m_strength = 0.0f;  // no threat anywhere
        front.Evaluate();
        for (auto* node = front.GetProvinces().GetHeadNode(); node; node = node->next) {
            EXPECT_TRUE(std::isfinite(node->value->threatPerDefence));
            EXPECT_TRUE(std::isfinite(node->value->value));
        }
    }
    EXPECT_TRUE(m_moves->orders.empty());
}

TEST_F(FrontTickTest, ATickGivesOffensiveSupplyToItsWornOutArmiesWhenTheCountryCanSpareIt) {
    struct SCase {
        const char* what;
        bool wanted;          // the country's preference to use offensive supply
        float stockRatio;     // the army's supplies over its stock
        float countrySupplies;
        bool offensive;
    };
    const SCase cases[] = {
        {"a low, supplied army of a country with supplies to spare", true, 0.25f, 5000.0f, true},
        {"the country does not use offensive supply", false, 0.25f, 5000.0f, false},
        {"the army's stock is more than half full", true, 0.75f, 5000.0f, false},
        {"the country cannot pay for it", true, 0.25f, 50.0f, false},
    };
    for (const SCase& c : cases) {
        CFront& front = MakeFront({3, 9});
        AI(kFirst).ai->use_offensive_supply = c.wanted;
        AI(kFirst).supplies = c.countrySupplies;
        AI(kFirst).oil = 5000.0f;
        AddArmy(kSecond, 4, 1);
        CVQUnit& army = FrontArmy(front, 3, 2);
        for (auto& d : army.m_divisions) {
            d->m_maxSupplyStock = 100.0f;
            d->m_supplies = c.stockRatio * 100.0f;
            d->m_supplyConsumption = 1.0f;
        }
        ASSERT_LE(army.GetSupplyEfficiency(), 0.4f) << c.what;
        // Odds out of reach keep the army home, so only the supply step can name it.
        Prefs().min_attack_odds = Prefs().base_attack_odds = 1000000.0f;
        front.RunTick();
        EXPECT_EQ(!Queued(_CVQEVT_START_OFFENSIVE_, AI(kFirst).GetID()).empty(), c.offensive) << c.what;
        front.Cancel();
        RunImmediate();
    }
}

}  // namespace
