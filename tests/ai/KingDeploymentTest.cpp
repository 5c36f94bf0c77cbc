// The king's deployment on the strip world: the first country (columns 1-3, capital 1) faces the
// second across 3|4 and 9|10. Its area forms the war zone; an ally may hold part of the zone.
#include "FrontWorld.h"

#include "ai/AIMinisters.h"
#include "ai/operations/GarrisonMinister.h"
#include "ai/operations/ListWalks.h"
#include "events/CommandEvents.h"
#include "world/AreaGraph.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

using namespace front_world;

class CKingDeployWorld : public CFrontWorldTest {
protected:
    void SetUp() override {
        CFrontWorldTest::SetUp();
        AI(kFirst).landAreas.AddTail(&m_areas[0]);
        AI(kSecond).landAreas.AddTail(&m_areas[1]);
        m_zone = std::make_unique<CAlliedArea>();
        m_zone->AddTail(&m_areas[0]);
        m_areas[0].alliedArea = m_zone.get();
        AI(kFirst).AddAlliedArea(m_zone.get());
        ComputeNeighbours();
        m_king = &StartKing(kFirst);
        m_garrison = m_king->GetGarrisonMinister();
    }

    void TearDown() override {
        m_zone.reset();
        AI(kFirst).landAreas.RemoveAll();
        AI(kSecond).landAreas.RemoveAll();
        for (auto& area : m_areas) area.GetNeighbors().FreeAll();
        if (m_allyArea) {
            m_allyArea->GetNeighbors().FreeAll();
            m_allyArea->provinces.RemoveAll();
        }
        m_allyArea.reset();
        CFrontWorldTest::TearDown();
    }

    // A fresh world for the next case of a table.
    void Renew() {
        TearDown();
        SetUp();
    }

    void ComputeNeighbours() {
        for (auto& area : m_areas) area.ComputeNeighbours();
        if (m_allyArea) m_allyArea->ComputeNeighbours();
    }

    // A finished land division of the type waiting in the first country's pool.
    CDivision& AddPoolDivision(int type, int deploymentProvince = 0) {
        auto division = std::make_unique<CDivision>(type, "Pooled");
        division->AssignNewID();
        division->m_country = kFirst;
        division->m_deploymentProvince = deploymentProvince;
        CDivision& made = *division;
        AI(kFirst).GetDivisions().push_back(std::move(division));
        return made;
    }

    bool InPool(const CDivision& division) {
        const auto& pool = AI(kFirst).GetDivisions();
        return std::any_of(pool.begin(), pool.end(), [&](const auto& held) { return held.get() == &division; });
    }

    // The units of the country standing in the province, as the country lists them.
    std::vector<CVQUnit*> ArmiesIn(int country, int province) {
        std::vector<CVQUnit*> found;
        for (auto* node = AI(country).GetUnitList().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->IsArmy() && node->value->GetLocation() == province)
                found.push_back(node->value);
        return found;
    }

    // The units a control request names, in the order they were asked.
    static std::vector<int> ControlRequests() {
        std::vector<int> units;
        for (CVQEvent* event : Queued(_CVQEVT_SET_UNIT_CONTROL_, kUnitServerID))
            units.push_back(DecodeEvent<CVQUnitControlEventData>(*event).unit.id);
        return units;
    }

    // Columns 1 and 2 and province 9 go to the third country, which leads the zone: its area is
    // larger, holds its capital and faces the enemy too (9 | 10).
    void GiveWestToAnAlly() {
        m_allyArea = std::make_unique<CVQLandArea>();
        for (int id : {1, 2, 7, 8, 9}) {
            m_areas[0].RemoveProvince(&(*m_map)[id]);
            m_map->SetOwner(id, kHuman);
            m_map->SetController(id, kHuman);
            m_allyArea->AddProvince(&(*m_map)[id]);
            (*m_map)[id].area = m_allyArea.get();
        }
        AI(kFirst).capital = 3;
        g_countries[kHuman]->capital = 1;
        g_countries[kHuman]->GetRelation(kSecond).war = 1;
        AI(kSecond).GetRelation(kHuman).war = 1;
        m_zone->AddTail(m_allyArea.get());
        m_allyArea->alliedArea = m_zone.get();
        for (auto& area : m_areas) area.GetNeighbors().FreeAll();
        ComputeNeighbours();
    }

    std::unique_ptr<CAlliedArea> m_zone;
    std::unique_ptr<CVQLandArea> m_allyArea;
    CAIKing* m_king = nullptr;
    CAIGarrisonMinister* m_garrison = nullptr;
};

// Lending ends once the lent divisions reach the budget, and the zone's fronts are then left
// alone; when this country leads, nothing is lent and the strong front gives up an army.
TEST_F(CKingDeployWorld, AZoneLedByAnAllyIsLentUpToTheBudgetAndItsFrontsAreNotBalanced) {
    struct Case {
        const char* name;
        bool allyUnderOverlord;  // then the ally cannot lead and this country balances
    };
    for (const Case c : {Case{"the ally leads", false}, Case{"this country leads", true}}) {
        SCOPED_TRACE(c.name);
        GiveWestToAnAlly();
        g_countries[kHuman]->overlord = c.allyUnderOverlord ? kSecond : 0;
        AI(kFirst).ai->exp_force_ratio = 0.25f;
        std::vector<CVQUnit*> abroad;
        for (int i = 0; i < 4; ++i) abroad.push_back(&AddArmy(kFirst, 2, 2));
        CVQUnit& garrisonType = AddArmy(kFirst, 2, 1, kDivisionGarrison);
        CFront& front = MakeFront({3});
        std::vector<CVQUnit*> line;
        for (int i = 0; i < 2; ++i) {
            line.push_back(&AddArmy(kFirst, 3, 6));
            ASSERT_TRUE(front.ReceiveArmy(line.back()));
        }
        for (CVQUnit* unit : abroad) ASSERT_TRUE(m_garrison->ReceiveArmy(unit));
        ASSERT_TRUE(m_garrison->ReceiveArmy(&garrisonType));
        m_king->UpdateControlledUnits();
        ASSERT_EQ(m_king->GetTotalLandDivisions(), 21);

        m_king->DeployForces();

        if (!c.allyUnderOverlord) {
            // lrintf(21 x 0.25) = 5: three armies of two reach it, the fourth stays.
            EXPECT_EQ(ControlRequests(), (std::vector<int>{abroad[0]->GetID().id, abroad[1]->GetID().id,
                                                            abroad[2]->GetID().id}));
            EXPECT_EQ(m_king->GetControlledDivisions(), 6);
            EXPECT_EQ(front.GetArmyList()->GetCount(), 2) << "no balance in a lending run";
        } else {
            EXPECT_TRUE(ControlRequests().empty());
            EXPECT_EQ(m_king->GetControlledDivisions(), 0);
            const int released = static_cast<int>(std::count_if(
                line.begin(), line.end(), [&](CVQUnit* unit) { return unit->m_agent == m_garrison; }));
            EXPECT_EQ(released, 1) << "12 divisions against 3: one army of 6 goes back to the garrison";
        }
        Renew();
    }
}

// The pressure rises with each released army but stops at 1.0: four armies of six on one
// province against no enemy (size 3) give up two (at 0.5, then at 1.0); unbounded it would be one,
// never raised it would be three.
TEST_F(CKingDeployWorld, TheReleasePressureRisesWithEachArmyAndStopsAtOne) {
    CFront& front = MakeFront({3});
    std::vector<CVQUnit*> line;
    for (int i = 0; i < 4; ++i) {
        line.push_back(&AddArmy(kFirst, 3, 6));
        ASSERT_TRUE(front.ReceiveArmy(line.back()));
    }
    m_king->UpdateControlledUnits();
    m_king->DeployForces();
    const int released = static_cast<int>(
        std::count_if(line.begin(), line.end(), [&](CVQUnit* unit) { return unit->m_agent == m_garrison; }));
    EXPECT_EQ(released, 2);
    EXPECT_EQ(front.GetArmyList()->GetCount(), 2);
}

// A weak front draws divisions from the garrison of its area: enemy size 6, ratio 4, so it wants
// 23; the garrison spares trunc((10/11 - 0.2) x 10) = 7, split off its armies as needed.
TEST_F(CKingDeployWorld, AWeakFrontIsReinforcedFromTheGarrisonUpToItsSpareShare) {
    CFront& front = MakeFront({3});
    CVQUnit& line = AddArmy(kFirst, 3, 1);
    ASSERT_TRUE(front.ReceiveArmy(&line));
    AddArmy(kSecond, 4, 6);
    for (const auto& [province, divisions] : {std::pair{1, 4}, std::pair{2, 3}, std::pair{8, 3}})
        ASSERT_TRUE(m_garrison->ReceiveArmy(&AddRatedArmy(kFirst, province, divisions)));
    m_king->UpdateControlledUnits();
    m_moves->orders.clear();

    m_king->DeployForces();

    EXPECT_EQ(front.CountDivisions(), 8);
    int kept = 0;
    ForEachLiveEntry(*m_garrison->GetArmyList(), [&](CVQUnit* unit) { kept += DivisionsOf(*unit); });
    EXPECT_EQ(kept, 3);
    ForEachLiveEntry(*front.GetArmyList(), [&](CVQUnit* unit) {
        if (unit != &line) {
            EXPECT_EQ(m_moves->LastOrderFor(*unit), 3) << "sent to the front's province";
        }
    });
}

// A front holding nearly everything gives an army back while the garrison's share is below
// "min_garrison_prop" (0.1): 6 divisions on one quiet province, the garrison empty.
TEST_F(CKingDeployWorld, AnEmptyGarrisonIsRefilledFromTheFullestFront) {
    CFront& front = MakeFront({3});
    CVQUnit& first = AddArmy(kFirst, 3, 3);
    CVQUnit& second = AddArmy(kFirst, 3, 3);
    ASSERT_TRUE(front.ReceiveArmy(&first));
    ASSERT_TRUE(front.ReceiveArmy(&second));
    m_king->UpdateControlledUnits();
    m_king->DeployForces();
    EXPECT_EQ(front.GetArmyList()->GetCount(), 1);
    EXPECT_TRUE(first.m_agent == m_garrison || second.m_agent == m_garrison);
}

// With an air transport and an air base in the area, paratroopers leave idle mixed armies for an
// army of their own bound for the base; a lone paratrooper army moves only beside the enemy.
TEST_F(CKingDeployWorld, ParatroopersAreSplitOffIdleArmiesAndGoToAnAirBaseOnlyBesideTheEnemy) {
    constexpr int kPara = 6, kInf = 0, kBase = 2;
    struct Case {
        const char* name;
        int province;
        std::vector<int> types;
        bool airLift;
        int newArmies;  // paratrooper armies split off
        int order;      // where the original army is sent; 0 none
    };
    const Case cases[] = {
        {"a lone paratrooper is not split", 1, {kPara}, true, 0, 0},
        {"a paratrooper army in the rear stays", 7, {kPara, kPara}, true, 1, 0},
        {"a paratrooper army beside the enemy flies out", 3, {kPara}, true, 0, kBase},
        {"a mixed army gives up its paratroopers", 1, {kInf, kPara, kInf, kPara}, true, 2, 0},
        {"no air transport, no split", 1, {kInf, kPara}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (*m_map)[kBase].AddBuilding(kBuildingTypeAirBase, 1.0f);
        CVQUnit& transport = AddUnit(kUnitAir, kFirst, kBase, 0);
        transport.m_divisions[0]->m_transportCapability = c.airLift ? 1.0f : 0.0f;
        transport.m_divisions[1]->m_transportCapability = 0.0f;
        CVQUnit& army = AddArmy(kFirst, c.province, 0);
        for (int type : c.types) army.AddDivision(type, "Division");
        ASSERT_TRUE(m_king->ReceiveArmy(&army));
        m_moves->orders.clear();

        m_king->DeployForces();

        std::vector<CVQUnit*> made;
        for (CVQUnit* unit : ArmiesIn(kFirst, c.province))
            if (unit != &army) made.push_back(unit);
        ASSERT_EQ(static_cast<int>(made.size()), c.newArmies);
        for (CVQUnit* unit : made) {
            ASSERT_EQ(unit->m_divisions.size(), 1u);
            EXPECT_EQ(unit->m_divisions[0]->m_type, kPara);
            EXPECT_EQ(m_moves->LastOrderFor(*unit), kBase);
        }
        const size_t paratroopers = static_cast<size_t>(std::count(c.types.begin(), c.types.end(), kPara));
        EXPECT_EQ(army.m_divisions.size(), c.types.size() - made.size());
        if (c.newArmies > 0 && paratroopers < c.types.size()) {
            EXPECT_EQ(army.CountDivisionsOfType(kPara), 0);
        }
        EXPECT_EQ(m_moves->LastOrderFor(army), c.order);
        Renew();
    }
}

// Finished divisions at home go into the garrison's nearest field army there, a garrison
// division into a new army of its own; with no province able to take a new army they wait.
TEST_F(CKingDeployWorld, ReadyDivisionsJoinAGarrisonArmyOrANewOneOrWaitInThePool) {
    struct Case {
        const char* name;
        int type;
        bool fieldArmy;  // the garrison holds an infantry army in province 2
        bool supplied;   // the zone is in supply
        bool newArmy;
        bool waits;
    };
    const Case cases[] = {
        {"infantry joins the field army", 0, true, true, false, false},
        {"infantry without an army gets one", 0, false, true, true, false},
        {"a garrison division always gets its own", kDivisionGarrison, true, true, true, false},
        {"out of supply it waits", kDivisionGarrison, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.supplied) m_areas[0].alliedArea = nullptr;
        CVQUnit* field = nullptr;
        if (c.fieldArmy) {
            field = &AddArmy(kFirst, 2, 1);
            ASSERT_TRUE(m_garrison->ReceiveArmy(field));
        }
        CDivision& division = AddPoolDivision(c.type);
        CDivision& early = AddPoolDivision(0);
        early.m_newUntilHour = GetCurrentDate().GetTotalHours() + 24;  // not ready yet
        CDivision& held = AddPoolDivision(0);
        held.m_heldBack = true;

        m_king->DeployForces();

        EXPECT_TRUE(InPool(early));
        EXPECT_TRUE(InPool(held));
        EXPECT_EQ(InPool(division), c.waits);
        const std::vector<CVQUnit*> atCapital = ArmiesIn(kFirst, kFirstCapital);
        EXPECT_EQ(atCapital.size(), c.newArmy ? 1u : 0u);
        if (c.newArmy) {
            ASSERT_EQ(atCapital[0]->m_divisions.size(), 1u);
            EXPECT_EQ(atCapital[0]->m_divisions[0].get(), &division);
            EXPECT_EQ(atCapital[0]->m_agent, m_garrison);
        }
        if (field) {
            EXPECT_EQ(field->m_divisions.size(), c.newArmy || c.waits ? 1u : 2u);
        }
        Renew();
    }
}

// The garrison stops a moving army it takes by an order to the army's own province, which the
// unit server runs and sends to every machine; the army's path is not dropped here alone.
TEST_F(CKingDeployWorld, AMovingArmyTheGarrisonTakesIsStoppedByAnOrderEveryMachineRuns) {
    CVQUnit& army = AddArmy(kFirst, 2, 2);
    army.m_path.push_back(3);
    m_moves->orders.clear();
    ASSERT_TRUE(m_garrison->ReceiveArmy(&army));
    EXPECT_EQ(m_moves->orders, (std::vector<std::pair<int, int>>{{army.GetID().id, 2}}));
    EXPECT_TRUE(army.HasPath()) << "only the server's answer stops it";
    EXPECT_EQ(army.m_agent, m_garrison);
}

// The garrison pass splits a mixed army: the armour division gets a new army of its own, a
// motorized one joins the all-infantry army standing in the same province.
TEST_F(CKingDeployWorld, TheGarrisonSplitsMixedArmiesByDivisionType) {
    constexpr int kInf = 0, kMotorized = 2, kArmour = 5;
    // No infrastructure: the pass places nothing inside the area; an enemy army beside keeps
    // the area's lack above 0, so nothing is released either.
    for (int id : {1, 2, 3, 7, 8, 9}) (*m_map)[id].AddBuilding(kBuildingTypeInfrastructure, 0.0f);
    AddArmy(kSecond, 4, 4);
    CVQUnit& mixed = AddArmy(kFirst, 2, 0);
    for (int type : {kInf, kArmour, kInf, kMotorized}) mixed.AddDivision(type, "Division");
    CVQUnit& infantry = AddArmy(kFirst, 2, 2, kInf);
    CVQUnit& elsewhere = AddArmy(kFirst, 8, 0);
    for (int type : {kInf, kArmour}) elsewhere.AddDivision(type, "Division");
    for (CVQUnit* unit : {&mixed, &infantry, &elsewhere}) ASSERT_TRUE(m_garrison->ReceiveArmy(unit));
    elsewhere.m_path.push_back(9);  // on the move: left whole

    m_garrison->DistributeGarrisons();

    auto types = [](const CVQUnit& unit) {
        std::vector<int> list;
        for (const auto& d : unit.m_divisions) list.push_back(d->m_type);
        return list;
    };
    EXPECT_EQ(types(mixed), (std::vector<int>{kInf, kInf}));
    EXPECT_EQ(types(infantry), (std::vector<int>{kInf, kInf, kMotorized}));
    std::vector<CVQUnit*> made;
    for (CVQUnit* unit : ArmiesIn(kFirst, 2))
        if (unit != &mixed && unit != &infantry) made.push_back(unit);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(types(*made[0]), (std::vector<int>{kArmour}));
    EXPECT_EQ(made[0]->m_agent, m_garrison);
    EXPECT_EQ(types(elsewhere), (std::vector<int>{kInf, kArmour}));
}

// Inside an area the garrison spreads a big army over the rated provinces: each province gets
// lrintf(divisions x its share of the value), one division at a time split off the capital's army.
TEST_F(CKingDeployWorld, TheGarrisonSpreadsItsArmyOverTheRatedProvincesOfTheArea) {
    // At peace, with a need of one division a province, the area keeps all it holds.
    SetWar(kFirst, kSecond, false);
    CVQGarrisonPrefs& prefs = AI(kFirst).ai->garrison;
    prefs.home_multiplier = 1.0f;
    prefs.province_priorities = {{3, 100}, {8, 50}};
    CVQUnit& army = AddRatedArmy(kFirst, kFirstCapital, 4);
    ASSERT_TRUE(m_garrison->ReceiveArmy(&army));
    m_moves->orders.clear();

    m_garrison->DistributeGarrisons();

    float value = 0.0f;
    for (int id : {1, 2, 3, 7, 8, 9}) value += (*m_map)[id].garrisonValue;
    ASSERT_GT((*m_map)[3].garrisonValue, 0.0f);
    ASSERT_GT((*m_map)[8].garrisonValue, 0.0f);
    std::map<int, int> sent;
    int total = 0;
    for (int id : {1, 2, 3, 7, 8, 9})
        for (CVQUnit* unit : ArmiesIn(kFirst, id)) {
            total += DivisionsOf(*unit);
            if (unit == &army) continue;
            EXPECT_EQ(DivisionsOf(*unit), 1) << "the source keeps its share: one division at a time";
            sent[m_moves->LastOrderFor(*unit)] += DivisionsOf(*unit);
        }
    EXPECT_EQ(total, 4);
    for (int id : {3, 8})
        EXPECT_EQ(sent[id], std::lrint(4.0f * (*m_map)[id].garrisonValue / value)) << id;
    EXPECT_FALSE(sent.empty());
    EXPECT_EQ(sent.count(0), 0u) << "every split army is sent";
    EXPECT_EQ(DivisionsOf(army), 4 - sent[3] - sent[8]);
}

}  // namespace

namespace {

// A plan that takes whatever army it is offered.
class CArmyTaker : public CAIUnitHolder<CAIMilitaryPlan> {
public:
    explicit CArmyTaker(CAIKing* king) : CAIUnitHolder(king) {}
    int GetPlanType() const override { return kPlanLandAttack; }
};

// An army request reaching a garrison army in its own area: skipped while the area lacks
// garrisons and needs them; otherwise an army larger than the area's surplus offers only the
// surplus (one division at least) and its last divisions stay with the garrison in a new army.
TEST_F(CKingDeployWorld, AnArmyRequestTakesOnlyTheSurplusOfAGarrisonArmy) {
    struct Case {
        const char* name;
        int divisions, lack, need;
        int taken;  // divisions the request takes from the army, 0 when it is skipped
    };
    for (const Case c : {Case{"lacking and needed: skipped", 5, 2, 3, 0},
                         Case{"a surplus of two", 5, -2, 3, 2},
                         Case{"a surplus larger than the army", 3, -6, 3, 3},
                         Case{"lacking but not needed: one division", 4, 1, 0, 1},
                         Case{"a lone division is never split", 1, 0, 0, 1}}) {
        SCOPED_TRACE(c.name);
        SetWar(kFirst, kSecond, false);  // an area on an enemy border offers nothing
        CVQUnit& army = AddArmy(kFirst, 2, c.divisions);
        ASSERT_TRUE(m_garrison->ReceiveArmy(&army));
        m_areas[0].garrisonLack = c.lack;
        m_areas[0].garrisonNeed = c.need;
        auto* taker = new CArmyTaker(m_king);
        taker->SetOwner(m_king);
        m_king->AddPeon(taker);
        taker->Start();
        taker->SetPriority(m_garrison->GetPriority() + 1.0f);
        m_king->RequestArmy(taker, 2.0f, &(*m_map)[3], 0);
        AdvanceHours(1);

        const std::vector<CVQUnit*> armies = ArmiesIn(kFirst, 2);
        int withGarrison = 0, withTaker = 0;
        for (CVQUnit* unit : armies) {
            if (unit->m_agent == m_garrison) withGarrison += DivisionsOf(*unit);
            if (unit->m_agent == taker) withTaker += DivisionsOf(*unit);
        }
        EXPECT_EQ(withTaker, c.taken);
        EXPECT_EQ(withGarrison, c.divisions - c.taken);
        EXPECT_EQ(armies.size(), c.taken > 0 && c.taken < c.divisions ? 2u : 1u);
        Renew();
    }
}

}  // namespace
