// The transport minister's fleet intake and splits, the king's requests for a sea passage and
// its invasion planning, on the naval world: the first country holds ports 1 and 2, the second
// port 3 and its capital 4, with seas 5 to 9 along the coast.
#include "NavalWorld.h"

#include "ai/AIMinisters.h"
#include "ai/TickSampler.h"
#include "ai/operations/Front.h"
#include "ai/operations/GarrisonMinister.h"
#include "ai/operations/ListWalks.h"
#include "country/diplomacy/Diplomacy.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>

#include <unistd.h>

namespace {

using namespace naval_world;

class CSeaTransportTest : public CNavalWorldTest {
protected:
    void SetUp() override {
        CNavalWorldTest::SetUp();
        AI(kFirst).landAreas.AddTail(&m_areas[0]);
        AI(kSecond).landAreas.AddTail(&m_areas[1]);
        m_king = &StartKing(kFirst);
        m_transport = m_king->GetTransportMinister();
    }

    void TearDown() override {
        AI(kFirst).landAreas.RemoveAll();
        AI(kSecond).landAreas.RemoveAll();
        CNavalWorldTest::TearDown();
    }

    // The first country's fleets other than the one given, by their ship types.
    std::vector<std::vector<int>> OtherFleets(const CVQUnit& except) {
        std::vector<std::vector<int>> fleets;
        for (auto* node = AI(kFirst).GetUnitList().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->IsFleet() && node->value != &except)
                fleets.push_back(Types(*node->value));
        return fleets;
    }

    CAIKing* m_king = nullptr;
    CAITransportMinister* m_transport = nullptr;
};

constexpr int T = kShipTransport, DD = kShipDestroyer, BB = kShipBattleship;

TEST_F(CSeaTransportTest, AReceivedFleetKeepsItsTransportsAndOneEscortForEveryTwo) {
    ASSERT_NE(m_transport, nullptr);
    CVQUnit& fleet = AddFleet(kFirst, kHomePort, {T, DD, BB, T, DD, T, DD, BB, T});
    ASSERT_TRUE(m_transport->ReceiveFleet(&fleet));
    EXPECT_EQ(Types(fleet), (std::vector<int>{T, DD, T, DD, T, T}));
    EXPECT_EQ(fleet.m_agent, m_transport);
    // The rest lies beside it as a fleet of its own.
    EXPECT_EQ(OtherFleets(fleet), (std::vector<std::vector<int>>{{BB, DD, BB}}));
}

TEST_F(CSeaTransportTest, SplittingGivesTransportsWithTheirShareOfEscortsAndAFleetWithoutTransportsGivesNothing) {
    CVQUnit& fleet = AddFleet(kFirst, kHomePort, {T, T, T, T, DD, DD});
    ASSERT_TRUE(m_transport->ReceiveFleet(&fleet));
    CVQUnit* split = m_transport->SplitFleet(&fleet, 2);
    ASSERT_NE(split, nullptr);
    // 2 escorts x 2 / 4 transports = 1 escort goes with the 2 transports.
    EXPECT_EQ(Types(*split), (std::vector<int>{T, T, DD}));
    EXPECT_EQ(Types(fleet), (std::vector<int>{T, T, DD}));
    EXPECT_EQ(split->m_agent, m_transport);

    CVQUnit& warships = AddFleet(kFirst, kSecondPort, {DD, BB});
    EXPECT_EQ(m_transport->SplitFleet(&warships, 1), nullptr);
    EXPECT_EQ(Types(warships), (std::vector<int>{DD, BB}));
}

TEST_F(CSeaTransportTest, TheFirstSeaInASeaAreaIsAProvincesSeaZone) {
    EXPECT_EQ(CAITransportMinister::FindAdjacentSeaZone(kHomePort), 5);
    EXPECT_EQ(CAITransportMinister::FindAdjacentSeaZone(kEnemyPort), 7);
    EXPECT_EQ(CAITransportMinister::FindAdjacentSeaZone(kEnemyCapital), 0);  // inland
    EXPECT_EQ(CAITransportMinister::FindAdjacentSeaZone(5), 0);              // water itself
}

TEST_F(CSeaTransportTest, ASeaPassageIsGrantedOnlyWithShipsAReachableCoastAndAMinister) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst, kSecondPort, 0);
    // Without transport ships there is no passage.
    EXPECT_EQ(m_king->RequestSeaTransport(&army, kEnemyPort, 0), 2);
    CVQUnit& ships = AddFleet(kFirst, kHomePort, {T, T});
    ASSERT_TRUE(m_transport->ReceiveFleet(&ships));
    struct Case {
        const char* name;
        int destination;
        int answer;
    };
    const Case cases[] = {
        {"already there", kSecondPort, 1},
        {"no sea beside the destination", kEnemyCapital, 2},
        {"no destination", 0, 2},
        {"a port across the sea", kEnemyPort, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_king->RequestSeaTransport(&army, c.destination, 0), c.answer);
    }
    EXPECT_EQ(army.m_invasionTarget, kEnemyPort);
    EXPECT_FALSE(army.m_invasion);
    EXPECT_EQ(army.m_agent, m_transport);
    EXPECT_TRUE(m_transport->GetArmyList()->Contains(&army));

    m_transport->Stop();
    CVQUnit& other = AddUnit(kUnitLand, kFirst, kHomePort, 0);
    EXPECT_EQ(m_king->RequestSeaTransport(&other, kEnemyPort, 0), 3);
}

TEST_F(CSeaTransportTest, AReleasedArmyForgetsItsPassage) {
    CVQUnit& ships = AddFleet(kFirst, kHomePort, {T, T});
    ASSERT_TRUE(m_transport->ReceiveFleet(&ships));
    CVQUnit& army = AddUnit(kUnitLand, kFirst, kSecondPort, 0);
    army.m_stagingProvince = kHomePort;
    army.m_invasion = true;
    ASSERT_EQ(m_king->RequestSeaTransport(&army, kEnemyPort, 0), 0);
    m_transport->ReleaseArmy(&army);
    EXPECT_EQ(army.m_invasionTarget, 0);
    EXPECT_EQ(army.m_stagingProvince, 0);
    EXPECT_FALSE(army.m_invasion);
    EXPECT_FALSE(m_transport->GetArmyList()->Contains(&army));
}

// The invasion planner's main road: a beach across the sea whose land neighbours hold no
// province of ours, a port to stage from, a force, and ships.
class CInvasionPlanTest : public CSeaTransportTest {
protected:
    void SetUp() override {
        CSeaTransportTest::SetUp();
        m_saved = std::filesystem::current_path();
        // One folder a process: the shards of this binary run side by side.
        m_folder = std::filesystem::temp_directory_path() / ("vq_invasion_plan_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        std::filesystem::remove(m_folder / "invasions.txt");
        std::filesystem::current_path(m_folder);
        CloseInvasionLog();
        SetWar(true);
        (*m_map)[kEnemyPort].beachFrame = 1;
        AI(kFirst).ai->invasion.max_staging_distance = 100000.0f;
        CVQUnit& ships = AddFleet(kFirst, kHomePort, {T, T});
        EXPECT_TRUE(m_transport->ReceiveFleet(&ships));
    }
    void TearDown() override {
        CloseInvasionLog();
        std::filesystem::current_path(m_saved);
        std::filesystem::remove_all(m_folder);
        CSeaTransportTest::TearDown();
    }

    // The second port passes to the human country, so the target no longer borders our land.
    void GiveSecondPortAway() {
        m_areas[0].RemoveProvince(&(*m_map)[kSecondPort]);
        (*m_map)[kSecondPort].area = nullptr;
        m_map->SetOwner(kSecondPort, kHuman);
        m_map->SetController(kSecondPort, kHuman);
    }

    std::string Log() {
        std::ifstream file(m_folder / "invasions.txt");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::filesystem::path m_saved, m_folder;
};

TEST_F(CInvasionPlanTest, AForceIsStagedForABeachAcrossTheSeaAndTheLogSaysSo) {
    GiveSecondPortAway();
    CVQUnit& army = AddUnit(kUnitLand, kFirst, kHomePort, 0);
    m_king->PlanInvasion();
    EXPECT_EQ(army.m_invasionTarget, kEnemyPort);
    EXPECT_EQ(army.m_stagingProvince, kHomePort);
    EXPECT_EQ(army.m_agent, m_transport);
    const std::string log = Log();
    EXPECT_NE(log.find("initializing invasion of"), std::string::npos) << log;
    EXPECT_NE(log.find("with 2 (1) divisions from"), std::string::npos) << log;
    EXPECT_EQ(log.rfind("1938-11-28 : ", 0), 0u) << log;
}

TEST_F(CInvasionPlanTest, NothingIsPlannedAgainstABeachBesideOurOwnLandOrOneListedNegative) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst, kHomePort, 0);
    m_king->PlanInvasion();
    EXPECT_EQ(army.m_invasionTarget, 0);

    GiveSecondPortAway();
    AI(kFirst).ai->invasion.target = {{kEnemyPort, -1}};
    m_king->PlanInvasion();
    EXPECT_EQ(army.m_invasionTarget, 0);
    AI(kFirst).ai->invasion.invasion = false;
    AI(kFirst).ai->invasion.target.clear();
    m_king->PlanInvasion();
    EXPECT_EQ(army.m_invasionTarget, 0);
    EXPECT_EQ(Log(), "");
}

// The force sails best first: marines before infantry before the rest, and of two alike the one
// listed earlier. The beach needs one division, so only the first army of the force is taken.
struct SInvasionForceCase {
    const char* name;
    std::vector<int> divisionTypes;  // one army of two divisions of each type, in list order
    size_t chosen;
};

void PrintTo(const SInvasionForceCase& c, std::ostream* os) { *os << c.name; }

class CInvasionForceOrderTest : public CInvasionPlanTest, public ::testing::WithParamInterface<SInvasionForceCase> {};

TEST_P(CInvasionForceOrderTest, TheBestScoredArmySailsAndOfEqualOnesTheEarlierListed) {
    GiveSecondPortAway();
    std::vector<CVQUnit*> armies;
    for (int type : GetParam().divisionTypes) armies.push_back(&AddUnit(kUnitLand, kFirst, kHomePort, type));
    m_king->PlanInvasion();
    for (size_t i = 0; i < armies.size(); ++i)
        EXPECT_EQ(armies[i]->m_invasionTarget, i == GetParam().chosen ? kEnemyPort : 0) << "army " << i;
}

constexpr int kInvasionInfantry = 0, kInvasionCavalry = 1, kInvasionMarines = 7;

INSTANTIATE_TEST_SUITE_P(
    Orders, CInvasionForceOrderTest,
    ::testing::Values(
        SInvasionForceCase{"MarinesLeadThoughListedLast",
                           {kInvasionCavalry, kInvasionInfantry, kInvasionInfantry, kInvasionMarines}, 3},
        SInvasionForceCase{"OfEqualInfantryTheEarlier", {kInvasionCavalry, kInvasionInfantry, kInvasionInfantry}, 1},
        SInvasionForceCase{"OfEqualArmiesTheFirst", {kInvasionCavalry, kInvasionCavalry}, 0}),
    [](const ::testing::TestParamInfo<SInvasionForceCase>& info) { return std::string(info.param.name); });

// The enemy capital becomes an area of its own with a beach on the southern sea, so a second
// invasion has a target while the first stages against the enemy port.
class CSecondInvasionTest : public CInvasionPlanTest {
protected:
    void SetUp() override {
        CInvasionPlanTest::SetUp();
        CProvince& capital = (*m_map)[kEnemyCapital];
        m_areas[1].RemoveProvince(&capital);
        m_areas[1].mainProvince = kEnemyPort;
        m_capitalArea.AddProvince(&capital);
        m_capitalArea.mainProvince = kEnemyCapital;
        capital.area = &m_capitalArea;
        AI(kSecond).landAreas.AddTail(&m_capitalArea);
        m_map->Link(kEnemyCapital, 8);
        capital.coastal = 1;
        capital.beachFrame = 1;
    }
    void TearDown() override {
        CInvasionPlanTest::TearDown();
        m_capitalArea.provinces.RemoveAll();
    }
    void Renew() {
        TearDown();
        SetUp();
    }

    // An army of two divisions staging in the second port against the enemy port; the tock
    // counts it there, where it has not yet arrived.
    void StageAnInvasionOfThePort() {
        CVQUnit& army = AddUnit(kUnitLand, kFirst, kHomePort, 0);
        for (auto& division : army.m_divisions) division->m_organisation = division->m_maxOrganisation = 60.0f;
        army.m_invasionTarget = kEnemyPort;
        army.m_stagingProvince = kSecondPort;
        ASSERT_TRUE(m_transport->ReceiveArmy(&army));
        m_transport->Tock();
        RunImmediate();
        ASSERT_EQ(m_transport->GetStagingProvinces().size(), 1u);
    }

    // The first country and the human country in one alliance; the human country at war with the
    // second.
    void AllyWithTheHumanAtWarWithTheSecond() {
        m_alliance = std::make_unique<CVQAlliance>();
        m_alliance->GetMembers().AddTail(kFirst);
        m_alliance->GetMembers().AddTail(kHuman);
        AI(kFirst).alliance = g_countries[kHuman]->alliance = m_alliance.get();
        AI(kFirst).GetRelation(kHuman).allied = 1;
        g_countries[kHuman]->GetRelation(kSecond).war = AI(kSecond).GetRelation(kHuman).war = 1;
    }

    // The minister's fleets hold this many transports.
    void SetShips(int ships) {
        int held = 0;
        ForEachLiveEntry(*m_transport->GetFleetList(), [&](CVQUnit* fleet) { held += fleet->CountTransports(); });
        CVQUnit* fleet = m_transport->GetFleetList()->GetHead();
        ASSERT_NE(fleet, nullptr);
        ASSERT_LE(held, ships);
        for (; held < ships; ++held) fleet->AddDivision(T, "Ship");
    }

    CVQLandArea m_capitalArea;
    std::unique_ptr<CVQLandArea> m_allyArea;
    std::unique_ptr<CVQAlliance> m_alliance;
};

// The ships bound the invasions: one more may start while there are more than 0, 10, 20 or 40
// transports for each one running. With one staging, 10 ships allow no second; 11 do.
TEST_F(CSecondInvasionTest, TenShipsCarryOneInvasionAndElevenTwo) {
    struct Case {
        const char* name;
        bool running;
        int ships;
        bool planned;
    };
    const Case cases[] = {
        {"none running, 10 ships", false, 10, true},
        {"one running, 10 ships", true, 10, false},
        {"one running, 11 ships", true, 11, true},
        {"none running, no ships", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.running) StageAnInvasionOfThePort();
        if (c.ships > 0) {
            SetShips(c.ships);
        } else {
            ForEachLiveEntry(*m_transport->GetFleetList(), [&](CVQUnit* fleet) {
                while (!fleet->m_divisions.empty()) (void)fleet->TakeDivision(fleet->m_divisions.back().get());
            });
        }
        CVQUnit& army = AddUnit(kUnitLand, kFirst, kHomePort, 0);
        m_king->PlanInvasion();
        EXPECT_EQ(army.m_invasionTarget, c.planned ? kEnemyCapital : 0);
        EXPECT_EQ(army.m_stagingProvince, c.planned ? kHomePort : 0);
        EXPECT_EQ(army.m_agent == m_transport, c.planned);
        Renew();
    }
}

// A front whose first area is the home area stops the planning unless the preferences ignore it;
// a front elsewhere does not.
TEST_F(CSecondInvasionTest, AFrontAtHomeStopsInvasionsUnlessIgnored) {
    struct Case {
        const char* name;
        int frontProvince;  // 0: no front
        bool ignore;
        bool planned;
    };
    const Case cases[] = {
        {"no front", 0, false, true},
        {"a front at home", kSecondPort, false, false},
        {"a front at home, ignored", kSecondPort, true, true},
        {"a front in the enemy's land", kEnemyPort, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.frontProvince != 0) {
            auto* front = new CFront(m_king);
            front->SetOwner(m_king);
            m_king->AddPeon(front);
            m_king->AddFront(front);
            front->AddProvince(c.frontProvince);
        }
        AI(kFirst).ai->invasion.ignore = c.ignore;
        CVQUnit& army = AddUnit(kUnitLand, kFirst, kHomePort, 0);
        m_king->PlanInvasion();
        EXPECT_EQ(army.m_invasionTarget, c.planned ? kEnemyCapital : 0);
        Renew();
    }
}

// A beach that needs more divisions than the whole force holds is never chosen; while an ally
// needs help, only beaches needing 3 divisions or fewer are.
TEST_F(CSecondInvasionTest, ABeachNeedingMoreThanTheForceOrMoreThanThreeWhileAnAllyNeedsHelpIsNotChosen) {
    struct Case {
        const char* name;
        int defenders;    // enemy divisions standing on the beach
        int forceBeyond;  // the force's divisions less the beach's need
        bool allyInNeed;
        bool planned;
    };
    const Case cases[] = {
        {"the force holds the need", 3, 0, false, true},
        {"the force holds one less", 3, -1, false, false},
        {"an ally in need, a need of 3 or less", 0, 0, true, true},
        {"an ally in need, a need above 3", 1, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.defenders > 0) {
            CVQUnit& defenders = AddUnit(kUnitLand, kSecond, kEnemyCapital, 0);
            while (DivisionsOf(defenders) > c.defenders) (void)defenders.TakeDivision(defenders.m_divisions.back().get());
            while (DivisionsOf(defenders) < c.defenders) defenders.AddDivision(0, "Division");
        }
        const int need = m_king->EstimateDefenceNeed(&(*m_map)[kEnemyCapital]);
        ASSERT_EQ(need > 3, c.defenders > 0) << "need " << need;
        if (c.allyInNeed) {
            // The human country, allied and at war, holds an area beside the enemy's with no
            // army in it.
            ASSERT_TRUE(m_allyArea == nullptr);
            m_allyArea = std::make_unique<CVQLandArea>();
            GiveSecondPortAway();
            m_allyArea->AddProvince(&(*m_map)[kSecondPort]);
            m_allyArea->mainProvince = kSecondPort;
            (*m_map)[kSecondPort].area = m_allyArea.get();
            g_countries[kHuman]->landAreas.AddTail(m_allyArea.get());
            AllyWithTheHumanAtWarWithTheSecond();
            AddUnit(kUnitLand, kSecond, kEnemyPort, 0);
            m_areas[1].ComputeNeighbours();
            m_allyArea->ComputeNeighbours();
            AI(kFirst).ai->invasion.help_allies = true;
            ASSERT_EQ(m_king->FindAlliedAreaToHelp(), m_allyArea.get());
        }
        // Armies of one division each, as many as the need and the case ask.
        std::vector<CVQUnit*> force;
        for (int i = 0; i < need + c.forceBeyond; ++i) {
            CVQUnit& army = AddUnit(kUnitLand, kFirst, kHomePort, 0);
            (void)army.TakeDivision(army.m_divisions.back().get());
            force.push_back(&army);
        }
        SetShips(40);
        m_king->PlanInvasion();
        EXPECT_EQ(force.front()->m_invasionTarget, c.planned ? kEnemyCapital : 0);
        g_countries[kHuman]->landAreas.RemoveAll();
        AI(kFirst).alliance = g_countries[kHuman]->alliance = nullptr;
        if (m_allyArea) {
            m_allyArea->GetNeighbors().FreeAll();
            m_allyArea->provinces.RemoveAll();
        }
        m_areas[1].GetNeighbors().FreeAll();
        Renew();
        m_allyArea.reset();
        m_alliance.reset();
    }
}

// The garrison ships surplus armies to an ally's area in need until the divisions lent reach
// lrintf(the country's own divisions x exp_force_ratio): the human country, allied and at war,
// holds the enemy capital's area, now a port beside the enemy port where ten enemy divisions
// stand; the first country's four armies of one division are all beyond its home area's need.
TEST_F(CSecondInvasionTest, SurplusArmiesShipToAnAllyInNeedUntilTheLentShareIsReached) {
    struct Case {
        float ratio;
        int shipped;
    };
    const Case cases[] = {{0.66f, 3}, {0.5f, 2}, {1.0f, 4}, {0.1f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("exp_force_ratio " + std::to_string(c.ratio));
        m_map->SetOwner(kEnemyCapital, kHuman);
        m_map->SetController(kEnemyCapital, kHuman);
        m_map->SetPort(kEnemyCapital, 8);
        AI(kSecond).landAreas.RemoveAll();
        AI(kSecond).landAreas.AddTail(&m_areas[1]);
        g_countries[kHuman]->landAreas.AddTail(&m_capitalArea);
        AllyWithTheHumanAtWarWithTheSecond();
        CVQUnit& enemy = AddUnit(kUnitLand, kSecond, kEnemyPort, 0);
        while (DivisionsOf(enemy) < 10) enemy.AddDivision(0, "Division");
        m_areas[1].ComputeNeighbours();
        m_capitalArea.ComputeNeighbours();
        ASSERT_EQ(m_king->FindAlliedAreaToHelp(), &m_capitalArea);
        AI(kFirst).ai->exp_force_ratio = c.ratio;
        CAIGarrisonMinister* garrison = m_king->GetGarrisonMinister();
        ASSERT_NE(garrison, nullptr);
        std::vector<CVQUnit*> armies;
        for (int i = 0; i < 4; ++i) {
            CVQUnit& army = AddUnit(kUnitLand, kFirst, kHomePort, 0);
            (void)army.TakeDivision(army.m_divisions.back().get());
            ASSERT_TRUE(garrison->ReceiveArmy(&army));
            armies.push_back(&army);
        }

        garrison->DistributeGarrisons();

        int shipped = 0;
        for (CVQUnit* army : armies)
            if (army->m_invasionTarget == kEnemyCapital && army->m_agent == m_transport) ++shipped;
        EXPECT_EQ(shipped, c.shipped);
        g_countries[kHuman]->landAreas.RemoveAll();
        AI(kFirst).alliance = g_countries[kHuman]->alliance = nullptr;
        for (CVQLandArea* area : {&m_areas[1], &m_capitalArea}) area->GetNeighbors().FreeAll();
        Renew();
        m_alliance.reset();
    }
}

}  // namespace

namespace {

// Twelve divisions wait in the home port for the enemy port; the minister's ships lie there too.
class CInvasionTockTest : public CInvasionPlanTest {
protected:
    std::vector<CVQUnit*> StageTwelveDivisions() {
        std::vector<CVQUnit*> armies;
        for (int i = 0; i < 6; ++i) {
            CVQUnit& army = AddUnit(kUnitLand, kFirst, kHomePort, 0);
            army.m_invasionTarget = kEnemyPort;
            army.m_stagingProvince = kHomePort;
            EXPECT_TRUE(m_transport->ReceiveArmy(&army));
            armies.push_back(&army);
        }
        return armies;
    }
};

TEST_F(CInvasionTockTest, TwelveDivisionsWithFourShipsAreCalledOffAndWithFiveTheyLaunch) {
    struct Case {
        int moreShips;  // beside those already there: two from the fixture, then the first case's
        const char* line;
        bool launched;
    };
    const Case cases[] = {
        {2, "aborting invasion with 12 (4) divisions from", false},
        {1, "launching invasion with 12 (5) divisions from", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<int> ships(static_cast<size_t>(c.moreShips), T);
        CVQUnit& more = AddFleet(kFirst, kHomePort, {});
        for (int ship : ships) more.AddDivision(ship, "Ship");
        ASSERT_TRUE(m_transport->ReceiveFleet(&more));
        const std::vector<CVQUnit*> armies = StageTwelveDivisions();
        m_transport->Tock();
        RunImmediate();
        EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
        CVQUnit* first = armies.front();
        EXPECT_EQ(first->m_agent == m_transport, c.launched);
        EXPECT_EQ(first->m_invasion, c.launched);
        EXPECT_EQ(first->m_stagingProvince, 0);
        if (c.launched) {
            EXPECT_EQ(first->m_invasionTarget, kEnemyPort);
        }
        CloseInvasionLog();
        std::filesystem::remove(m_folder / "invasions.txt");
        for (CVQUnit* army : armies) army->m_stagingProvince = 0, army->m_invasionTarget = 0;
        m_king->ReclaimUnits(m_king, m_transport->GetArmyList());
    }
}

// An invasion sails, or is given up, only once its divisions have gathered in the staging port:
// all of them, or more than nine in ten and one. Until then it waits, with nothing in the log.
TEST_F(CInvasionTockTest, AnInvasionIsDecidedOnlyOnceNineInTenAndOneOfItsDivisionsHaveGathered) {
    struct Case {
        int assigned;
        int present;
        bool decided;
    };
    const Case cases[] = {
        {20, 20, true}, {20, 19, false}, {30, 29, true}, {30, 28, false}, {6, 6, true}, {6, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.present) + " of " + std::to_string(c.assigned));
        std::vector<CVQUnit*> armies;
        for (auto [province, divisions] : {std::pair{kHomePort, c.present}, {kSecondPort, c.assigned - c.present}}) {
            if (divisions == 0) continue;
            CVQUnit& army = AddUnit(kUnitLand, kFirst, province, 0);
            while (DivisionsOf(army) > divisions) (void)army.TakeDivision(army.m_divisions.back().get());
            while (DivisionsOf(army) < divisions) army.AddDivision(0, "Division");
            for (auto& division : army.m_divisions) division->m_organisation = division->m_maxOrganisation = 60.0f;
            army.m_invasionTarget = kEnemyPort;
            army.m_stagingProvince = kHomePort;
            ASSERT_TRUE(m_transport->ReceiveArmy(&army));
            armies.push_back(&army);
        }
        m_transport->Tock();
        RunImmediate();
        // The two ships in port are too few for either: a gathered force is given up.
        const std::string line = "aborting invasion with " + std::to_string(c.present) + " (2) divisions from";
        EXPECT_EQ(Log().find(line) != std::string::npos, c.decided) << Log();
        EXPECT_EQ(m_transport->IsStagingProvince(kHomePort), !c.decided);
        CloseInvasionLog();
        std::filesystem::remove(m_folder / "invasions.txt");
        for (CVQUnit* army : armies) {
            army->m_stagingProvince = army->m_invasionTarget = 0;
            army->SetLocation(0);
        }
        m_king->ReclaimUnits(m_king, m_transport->GetArmyList());
    }
}

// A staging whose target no sea route reaches is given up in the first tock that counts its army:
// the enemy capital has no coast until a case links it to the southern sea.
TEST_F(CInvasionTockTest, AStagingWithoutASeaRouteToItsTargetIsGivenUpInTheFirstTock) {
    struct Case {
        const char* name;
        bool coast;
    };
    for (const Case c : {Case{"no sea route", false}, Case{"a coast on the southern sea", true}}) {
        SCOPED_TRACE(c.name);
        if (c.coast) {
            m_map->Link(kEnemyCapital, 8);
            (*m_map)[kEnemyCapital].coastal = 1;
        }
        CVQUnit& army = AddUnit(kUnitLand, kFirst, kSecondPort, 0);
        army.m_invasionTarget = kEnemyCapital;
        army.m_stagingProvince = kHomePort;
        ASSERT_TRUE(m_transport->ReceiveArmy(&army));
        m_transport->Tock();
        RunImmediate();
        EXPECT_EQ(m_transport->GetStagingProvinces().size(), c.coast ? 1u : 0u);
        EXPECT_EQ(Log().find("aborting invasion with 0 divisions from") != std::string::npos, !c.coast) << Log();
        if (!c.coast) {
            EXPECT_EQ(army.m_agent, m_king) << "the given-up army goes back to the king";
        }
        CloseInvasionLog();
        std::filesystem::remove(m_folder / "invasions.txt");
        army.m_stagingProvince = 0;
        army.m_invasionTarget = 0;
        m_king->ReclaimUnits(m_king, m_transport->GetArmyList());
    }
}

// A staged army of 13 divisions is cut to 5 before it sails; the armies of 5 and 3 split off it
// stay in the staging port, still marked, for the next tock.
TEST_F(CInvasionTockTest, ThirteenDivisionsSailAsFiveAndLeaveFiveAndThreeBehind) {
    CVQUnit* ships = m_transport->GetFleetList()->GetHead();
    ASSERT_NE(ships, nullptr);
    for (int i = 0; i < 4; ++i) ships->AddDivision(T, "Ship");
    CVQUnit& army = AddUnit(kUnitLand, kFirst, kHomePort, 0);
    while (army.m_divisions.size() < 13) army.AddDivision(0, "Division");
    army.m_invasionTarget = kEnemyPort;
    army.m_stagingProvince = kHomePort;
    ASSERT_TRUE(m_transport->ReceiveArmy(&army));

    m_transport->Tock();
    RunImmediate();

    EXPECT_NE(Log().find("launching invasion with 13"), std::string::npos) << Log();
    EXPECT_EQ(DivisionsOf(army), 5);
    EXPECT_TRUE(army.m_invasion);
    std::vector<int> left;
    for (auto* node = AI(kFirst).GetUnitList().GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit || !unit->IsArmy() || unit == &army) continue;
        left.push_back(DivisionsOf(*unit));
        EXPECT_EQ(unit->GetLocation(), kHomePort);
        EXPECT_EQ(unit->m_stagingProvince, kHomePort);
        EXPECT_EQ(unit->m_invasionTarget, kEnemyPort);
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<int>{3, 5}));
}

// The enemy's coast runs on along the southern sea: provinces 4 and 10 to 14, each a beach of
// the enemy's area beside sea 8, so the enemy port's area holds seven beaches.
class CInvasionLandingTest : public CInvasionTockTest {
protected:
    static constexpr int kFirstExtra = 10, kExtras = 5;
    int ExtraProvinces() const override { return kExtras; }

    void SetUp() override {
        CInvasionTockTest::SetUp();
        for (int id = kFirstExtra; id < kFirstExtra + kExtras; ++id) {
            m_map->SetRow(id, {kTerrainClear, kAreaLand, CPoint(1200 + (id - kFirstExtra + 1) * 300, 0)});
            (*m_map)[id].SetTerrain(kTerrainClear);
            m_map->SetOwner(id, kSecond);
            m_map->SetController(id, kSecond);
            m_areas[1].AddProvince(&(*m_map)[id]);
            (*m_map)[id].area = &m_areas[1];
            m_map->Link(id - 1 == 9 ? kEnemyCapital : id - 1, id);
        }
        for (int id : {kEnemyCapital, 10, 11, 12, 13, 14}) {
            m_map->Link(id, 8);
            (*m_map)[id].coastal = 1;
            (*m_map)[id].beachFrame = 1;
        }
    }
    void TearDown() override {
        for (int id = kFirstExtra; id < kFirstExtra + kExtras; ++id) (*m_map)[id].area = nullptr;
        CInvasionTockTest::TearDown();
    }
};

// Each landing province takes armies until 5 or more divisions are bound for it, and a launch
// picks no more landing provinces than it has armies, and never more than 5: the enemy port
// first, its neighbour next, then the beaches beside those chosen. Armies left over sail for
// one of the landings chosen.
TEST_F(CInvasionLandingTest, ALaunchLandsFiveDivisionsAProvinceOnAtMostFiveBeaches) {
    struct Case {
        const char* name;
        std::vector<int> sizes;     // the staged armies' divisions, in their order
        std::vector<int> landings;  // where each army is loaded for; 0: not loaded
    };
    const Case cases[] = {
        {"seven armies of five", {5, 5, 5, 5, 5, 5, 5}, {3, 4, 10, 11, 12, 0, 0}},
        {"two armies of five", {5, 5}, {3, 4}},
        {"three armies of three", {3, 3, 3}, {3, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int divisions = 0;
        for (int size : c.sizes) divisions += size;
        CVQUnit* ships = m_transport->GetFleetList()->GetHead();
        ASSERT_NE(ships, nullptr);
        while (ships->CountTransports() < divisions) ships->AddDivision(T, "Ship");
        std::vector<CVQUnit*> armies;
        for (int size : c.sizes) {
            CVQUnit& army = AddUnit(kUnitLand, kFirst, kHomePort, 0);
            while (DivisionsOf(army) < size) army.AddDivision(0, "Division");
            while (DivisionsOf(army) > size) (void)army.TakeDivision(army.m_divisions.back().get());
            for (auto& division : army.m_divisions) division->m_organisation = division->m_maxOrganisation = 60.0f;
            army.m_invasionTarget = kEnemyPort;
            army.m_stagingProvince = kHomePort;
            armies.push_back(&army);
        }
        // The minister lists the army it took last first: taken last to first, they load in order.
        for (auto it = armies.rbegin(); it != armies.rend(); ++it) ASSERT_TRUE(m_transport->ReceiveArmy(*it));

        m_transport->Tock();
        RunImmediate();

        ASSERT_NE(Log().find("launching invasion"), std::string::npos) << Log();
        std::set<int> used;
        for (size_t i = 0; i < armies.size(); ++i)
            if (c.landings[i] != 0) used.insert(c.landings[i]);
        for (size_t i = 0; i < armies.size(); ++i) {
            SCOPED_TRACE("army " + std::to_string(i));
            EXPECT_TRUE(armies[i]->m_invasion);
            EXPECT_EQ(armies[i]->m_stagingProvince, 0);
            EXPECT_EQ(armies[i]->m_carrier != nullptr, c.landings[i] != 0);
            if (c.landings[i] != 0)
                EXPECT_EQ(armies[i]->m_invasionTarget, c.landings[i]);
            else
                EXPECT_EQ(used.count(armies[i]->m_invasionTarget), 1u) << armies[i]->m_invasionTarget;
        }
        TearDown();
        SetUp();
    }
}

}  // namespace

namespace {

TEST_F(CSeaTransportTest, AnArmyInNeutralLandHeadsHomeAndOneInEnemyLandIsLeft) {
    struct Case {
        const char* name;
        bool war;
        int order;  // the province it is sent to; 0 none
    };
    const Case cases[] = {
        {"enemy land", true, 0},
        {"neutral land", false, kSecondPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWar(c.war);
        CVQUnit& army = AddUnit(kUnitLand, kFirst, kEnemyPort, 0);
        ASSERT_TRUE(m_king->ReceiveArmy(&army));
        m_moves->orders.clear();
        m_king->HandOverUnitsAbroad();
        EXPECT_EQ(m_moves->LastOrderFor(army), c.order);
    }
}

}  // namespace
