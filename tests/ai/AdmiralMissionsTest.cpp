// The admiral's fleet missions: the attack fleets' step, the memory of targets out of range, the
// answer to an enemy fleet off the coast and the air cover asked for a fleet's destination.
#include "NavalWorld.h"

#include "combat/Combat.h"
#include "core/Random.h"

namespace {

using namespace naval_world;

// The helpers are public because the case table of the port distance test calls them from lambdas
// without captures, which reach the fixture only through a reference cast to this class. A test
// body belongs to a class derived from this one, and C++ lets it use protected members only
// through its own type, so a protected War() would not compile there.
class AdmiralMissionsTest : public CNavalWorldTest {
public:
    void War() { SetWar(true); }
    void TakePort() { m_map->SetController(kSecondPort, kSecond); }
    // Access is written on both relations, because each country keeps its own record of the other.
    void OpenPorts() { AI(kSecond).GetRelation(kFirst).access = AI(kFirst).GetRelation(kSecond).access = 1; }

protected:
    // The index of the first move order of the unit; -1 when none.
    int FirstOrderOf(const CVQUnit& unit) const {
        // Comparing two of these indices relies on the list keeping orders in the sequence they
        // were given: the smaller index is the earlier order. The search stops at the unit's first
        // entry, where LastOrderFor answers for its latest.
        for (size_t i = 0; i < m_moves->orders.size(); ++i)
            if (m_moves->orders[i].first == unit.GetID().id) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(AdmiralMissionsTest, ADisorganisedFleetAtSeaMakesForTheNearestOwnProvinceNotABase) {
    // The two rows stand on either side of the limit, and 25 itself still counts as disorganised:
    // 25.0 gives kSecondPort, 25.1 gives the patrol target.
    struct Case {
        float organisation;
        int expected;
    } cases[] = {{25.0f, kSecondPort}, {25.1f, 9}};
    for (const Case& c : cases) {
        CAIAdmiral& admiral = StartAdmiral();
        SetWar(true);
        // The target at 9 gives the healthy fleet somewhere else to go. Without it both rows could
        // end at a port and the limit would not show.
        Prefs().target = {{9, 100}};
        CVQUnit& fleet = AddFleet(kFirst, 8, {kShipBattleship, kShipDestroyer});
        // Every ship gets the same value, so the row doesn't depend on how the ships' organisation
        // is combined for the fleet.
        for (auto& ship : fleet.m_divisions) ship->m_organisation = c.organisation;
        admiral.ReceiveFleet(&fleet);
        admiral.RunAttackFleets();
        EXPECT_EQ(m_moves->LastOrderFor(fleet), c.expected) << c.organisation << ": 25 or less goes home";
        admiral.Stop();
    }
}

TEST_F(AdmiralMissionsTest, APatrolGoesToTheCoreTheBestTargetOrTheNearestBase) {
    // A target has to beat a starting weight: 0 when there is a core province, -200 when there is
    // none. So {6, 0} loses to core 9 and {6, 1} wins, while without a core even -150 is enough.
    // In the row with three targets the winner, 20 at province 9, stands in the middle, so neither
    // the first nor the last entry is taken by mere position.
    struct Case {
        const char* name;
        bool war;
        std::vector<int> core;
        std::vector<QAVProvinceValue> targets;
        int coreFleets;
        int expected;
    } cases[] = {
        {"at peace from the nearest base", false, {9}, {{9, 100}}, 0, kSecondPort},
        {"at war without lists: the nearest base", true, {}, {}, 0, kSecondPort},
        {"weight 0 never beats the core", true, {9}, {{6, 0}}, 0, 9},
        {"a weight above 0 does", true, {9}, {{6, 1}}, 0, 6},
        {"without core any weight above -200", true, {}, {{6, -150}}, 0, 6},
        {"the best weight of the list", true, {}, {{6, 10}, {9, 20}, {5, 15}}, 0, 9},
        {"a core fleet keeps to the core", true, {9}, {{6, 100}}, 1, 9},
    };
    for (const Case& c : cases) {
        CAIAdmiral& admiral = StartAdmiral();
        SetWar(c.war);
        Prefs().core = c.core;
        Prefs().target = c.targets;
        // A minimum of 1 claims the only attack fleet for the core. It then ignores even the
        // target of weight 100 at 6 and goes to 9.
        Prefs().min_core_attack_fleets = c.coreFleets;
        CVQUnit& fleet = AddFleet(kFirst, 8, {kShipBattleship, kShipDestroyer});
        admiral.ReceiveFleet(&fleet);
        admiral.RunAttackFleets();
        EXPECT_EQ(m_moves->LastOrderFor(fleet), c.expected) << c.name;
        // The mark on the fleet is checked beside its destination, because 9 is also the answer in
        // rows where the fleet is no core fleet.
        EXPECT_EQ(fleet.AsNaval()->m_coreFleet != 0, c.coreFleets > 0) << c.name;
        admiral.Stop();
        // The recorder belongs to the fixture and outlives the row's admiral, so its orders are
        // dropped by hand before the next row.
        m_moves->orders.clear();
    }
}

TEST_F(AdmiralMissionsTest, AnEnemyFleetHuntedByTwoAttackFleetsIsLeftToThem) {
    CAIAdmiral& admiral = StartAdmiral();
    // War is stored separately in each direction, so both relations are set. The war summary of
    // the first country is a value of its own and is set next to them.
    for (auto [a, b] : {std::pair{kFirst, kHuman}, {kHuman, kFirst}}) g_countries[a]->GetRelation(b).war = 1;
    AI(kFirst).SetWarSummary(1);
    CVQUnit& prey = AddFleet(kFirst, 7, {kShipBattleship});
    // Changing sides takes three steps: out of the old owner's list, the new owner on the unit,
    // into the new owner's list. Without the removal the prey would stand in the lists of both
    // countries.
    AI(kFirst).GetUnitList().Remove(&prey);  // a fleet of the human player's
    prey.m_owner = kHuman;
    g_countries[kHuman]->GetUnitList().AddTail(&prey);
    std::vector<CVQUnit*> hunters;
    for (int i = 0; i < 3; ++i) {
        // Four battleships against one leave a wide margin, so a hunter whose power is halved for
        // a shared prey still goes.
        hunters.push_back(&AddFleet(kFirst, 9, {kShipBattleship, kShipBattleship, kShipBattleship, kShipBattleship}));
        admiral.ReceiveFleet(hunters.back());
    }
    admiral.RunAttackFleets();
    EXPECT_EQ(m_moves->LastOrderFor(*hunters[0]), 7);
    EXPECT_EQ(m_moves->LastOrderFor(*hunters[1]), 7) << "with half its power against a shared prey";
    // Only the prey's sea is ruled out here; where the third fleet goes instead is left open.
    EXPECT_NE(m_moves->LastOrderFor(*hunters[2]), 7) << "a third is refused";
    // The list of destinations keeps duplicates: two fleets bound for 7 give two entries, and the
    // refused third adds none.
    EXPECT_EQ(std::count(admiral.GetFleetDestinations().begin(), admiral.GetFleetDestinations().end(), 7), 2);
}

TEST_F(AdmiralMissionsTest, AProvinceOutOfRangeIsLookedAtAgainOnlyWithAnElevenPerCentChance) {
    SNavalTable table;
    // Sea 7 is made equally far, 20, from 1, 2, 5 and 6, so the distance is the same whichever of
    // them the way is measured from.
    SNavalTable::Set(5, 7, 20.0f);
    SNavalTable::Set(6, 7, 20.0f);
    SNavalTable::Set(1, 7, 20.0f);
    SNavalTable::Set(2, 7, 20.0f);
    CAIAdmiral& admiral = StartAdmiral();
    for (auto [a, b] : {std::pair{kFirst, kHuman}, {kHuman, kFirst}}) g_countries[a]->GetRelation(b).war = 1;
    AI(kFirst).SetWarSummary(1);
    CVQUnit& prey = AddFleet(kFirst, 7, {kShipDestroyer});
    AI(kFirst).GetUnitList().Remove(&prey);
    prey.m_owner = kHuman;
    g_countries[kHuman]->GetUnitList().AddTail(&prey);
    CVQUnit& hunter = AddFleet(kFirst, 9, {kShipBattleship, kShipBattleship});
    for (auto& ship : hunter.m_divisions) ship->m_range = 1000.0f;  // 10 sea units: the prey lies at 20
    admiral.ReceiveFleet(&hunter);
    // A distance of 20 in the table is 2000 in the measure of a ship's range. The hunter's 1000
    // therefore falls short now, and the 5000 it gets later is enough. If this did not hold, the
    // refusal below would prove nothing about range.
    ASSERT_EQ(AI(kFirst).GetNearestUsablePortDistance(7), 2000.0f);

    // The first hunt fails on range alone and leaves 7 in the memory. The draws counted below are
    // made only because of that entry.
    EXPECT_FALSE(admiral.HuntEnemyFleet(&hunter));
    EXPECT_EQ(admiral.GetUnreachableProvinces(), (std::vector<CProvince*>{&(*m_map)[7]})) << "remembered";

    // In range now: it is found again only on a draw of 10 or less out of 100.
    for (auto& ship : hunter.m_divisions) ship->m_range = 5000.0f;
    // The copy is taken by value after seeding, so drawing from it foretells the admiral's numbers
    // without using them up. This works only while each hunt makes exactly one draw from the AI
    // generator; a further draw anywhere in HuntEnemyFleet would shift the count.
    GetAIRandom().Seed(12345);
    CRandomGenerator copy = GetAIRandom();
    // Counts the draws up to and including the first that lets the province through. The
    // remainders 0 to 10 pass, which is 11 of 100. With remainders of 57, 23 and 8, for example,
    // the result is 3.
    int expected = 1;
    while (copy.Next() % 100 > 10) ++expected;
    // If the very first draw passed, the skipping of a remembered province would go untested.
    ASSERT_GT(expected, 1) << "the seed should skip at least once";
    // Only failed hunts are counted, since the successful one ends the loop before the increment;
    // hence the + 1 in the comparison. The bound of 1000 ends the loop if the prey is never found.
    int calls = 0;
    while (calls < 1000 && !admiral.HuntEnemyFleet(&hunter)) ++calls;
    EXPECT_EQ(calls + 1, expected);
    EXPECT_TRUE(admiral.GetUnreachableProvinces().empty()) << "forgotten once found in range";
}

TEST_F(AdmiralMissionsTest, APassFindsEachProvincesNearestUsablePortAsTheCountryDoes) {
    SNavalTable table;
    // The formula gives uneven distances from 1 to 11 and never 0: for 1 and 2 it is (7 + 6) % 11
    // + 1 = 3, for 1 and 3 it is (7 + 9) % 11 + 1 = 6.
    for (int a = 1; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b) SNavalTable::Set(a, b, static_cast<float>((a * 7 + b * 3) % 11 + 1));
    CAIAdmiral& admiral = StartAdmiral();
    struct Case {
        const char* name;
        void (*change)(CNavalWorldTest&);
    };
    // Each row changes the world further: who may use which port differs from row to row.
    const Case cases[] = {
        {"at peace", [](CNavalWorldTest&) {}},
        {"at war", [](CNavalWorldTest& world) { static_cast<AdmiralMissionsTest&>(world).War(); }},
        {"a port taken by the enemy", [](CNavalWorldTest& world) { static_cast<AdmiralMissionsTest&>(world).TakePort(); }},
        {"the enemy's ports opened", [](CNavalWorldTest& world) { static_cast<AdmiralMissionsTest&>(world).OpenPorts(); }},
    };
    for (const Case& c : cases) {
        c.change(*this);
        // The pass is made after the row's change and lives to the end of the row. It keeps the
        // answers it has found, so one begun before the change could answer for the old world.
        const CAIAdmiral::CFleetPass pass(admiral);
        // The ids run past both ends of the table, which was filled for 1 to 9: for -1, 0 and 10
        // the admiral must also give the country's own answer. The reference value is asked from
        // the country each time, not from the pass.
        for (int round = 0; round < 2; ++round)  // the second from what the pass kept
            for (int id = -1; id <= 10; ++id)
                EXPECT_EQ(admiral.NearestUsablePortDistance(id), AI(kFirst).GetNearestUsablePortDistance(id))
                    << c.name << ", province " << id << ", round " << round;
    }
}

TEST_F(AdmiralMissionsTest, ALoadedEnemyFleetOffTheCoastIsMetByTheScrambleFirst) {
    CAIAdmiral& admiral = StartAdmiral();
    SetWar(true);
    // Only this fleet is handed to the admiral. The neighbour moves as well, which shows that the
    // answer to an entering fleet also uses fleets the admiral does not hold.
    CVQUnit& scrambler = AddFleet(kFirst, 9, {kShipBattleship, kShipBattleship, kShipDestroyer});
    admiral.ReceiveFleet(&scrambler);
    CVQUnit& neighbour = AddFleet(kFirst, 5, {kShipBattleship});  // held by no agent
    CVQUnit& invader = AddFleet(kSecond, 6, {kShipTransport});
    // The counter is raised before it is copied, which gives an unused id. Choosing the id here is
    // what allows the new army to be looked up afterwards.
    ++g_nextDynamicId.id;
    const CVQID armyId = g_nextDynamicId;
    AI(kSecond).PostCreateArmy(kEnemyPort, armyId, CVQID(), "");
    CVQUnit* army = CVQUnit::Find(armyId);
    ASSERT_NE(army, nullptr);
    army->AddDivision(0, "Division");
    // The scramble depends on troops being aboard, so a failed loading has to stop the test here.
    ASSERT_TRUE(invader.AsNaval()->LoadUnit(*army));

    // Whatever was ordered while the scene was set up is dropped, so that the indices compared
    // below come from this one answer.
    m_moves->orders.clear();
    admiral.OnFleetEntered(&invader);
    EXPECT_EQ(m_moves->LastOrderFor(scrambler), 6);
    EXPECT_EQ(m_moves->LastOrderFor(neighbour), 6);
    // A fleet without orders has index -1, which would also be the smaller one. The comparison
    // means something only because both fleets were found to have an order just above.
    EXPECT_LT(FirstOrderOf(scrambler), FirstOrderOf(neighbour)) << "the scramble comes first";

    // Without troops aboard, and not at war, nothing scrambles.
    m_moves->orders.clear();
    invader.AsNaval()->UnloadUnit(*army);
    // The neighbour stands beside 6 again, as in the first round, so only the missing troops
    // differ.
    neighbour.SetLocation(5);
    admiral.OnFleetEntered(&invader);
    EXPECT_EQ(FirstOrderOf(scrambler), -1);
    EXPECT_EQ(m_moves->LastOrderFor(neighbour), 6);
    // The third round takes away the war as well, and now the neighbour stays put too: troops
    // aboard decide about the scramble, war about any answer at all.
    m_moves->orders.clear();
    SetWar(false);
    admiral.OnFleetEntered(&invader);
    EXPECT_TRUE(m_moves->orders.empty());
}

TEST_F(AdmiralMissionsTest, AirCoverIsAskedForTheDestinationWithTheFleetsShips) {
    CAIKing& king = StartKing(kFirst);
    CAIAdmiral& admiral = *king.GetAdmiral();
    CAIAirMarshal& marshal = *king.GetAirMarshal();
    (*m_map)[6].coastal = 1;
    // The weight applies to air superiority alone. Three ships off the coast at 6 ask for 3 x
    // 500000 x 10 = 15000000, at 9 for 1500000, while the naval strike stays at 3 x 900000 =
    // 2700000 in both.
    struct Case {
        int province;
        float weight;
    } cases[] = {{6, 10.0f}, {9, 1.0f}};
    for (const Case& c : cases) {
        CVQUnit& fleet = AddFleet(kFirst, c.province, {kShipBattleship, kShipDestroyer, kShipDestroyer});
        admiral.RequestAirCover(&fleet);
        const auto& superiority = marshal.GetRequests(CAIAirMarshal::EModifierList::AirSuperiority);
        const auto& strikes = marshal.GetRequests(CAIAirMarshal::EModifierList::NavalStrike);
        ASSERT_FALSE(superiority.empty());
        ASSERT_FALSE(strikes.empty());
        // New requests go to the back of each list, so the last entries are those of the call just
        // made.
        for (const auto* request : {superiority.back().get(), strikes.back().get()}) {
            EXPECT_EQ(request->province, c.province);
            // A fleet that lies still has already arrived. Two days before that would be in the
            // past, so the start is held at the present hour; the end is ten days, 240 hours,
            // ahead.
            EXPECT_EQ(request->start.GetTotalHours(), GetCurrentDate().GetTotalHours()) << "not before today";
            EXPECT_EQ(request->end.GetTotalHours(), GetCurrentDate().GetTotalHours() + 240);
            EXPECT_FLOAT_EQ(request->factor, 1.0f);
        }
        EXPECT_FLOAT_EQ(superiority.back()->addend, 3.0f * 500000.0f * c.weight) << c.province;
        EXPECT_FLOAT_EQ(strikes.back()->addend, 3.0f * 900000.0f) << c.province;
    }
    // A fleet under way: from two days before its arrival to ten days after.
    CVQUnit& moving = AddFleet(kFirst, 9, {kShipDestroyer});
    // The request must name the end of the path, 8, and not the fleet's position, 9.
    moving.m_path = {5, 6, 7, 8};
    CGameDate late = GetCurrentDate();
    late.AddHours(100);
    moving.SetMoveTime(late);
    const int arrival = moving.GetArrivalDate().GetTotalHours();
    // With an earlier arrival the start would be held at the present hour, and the check for two
    // days before arrival would no longer test the subtraction.
    ASSERT_GT(arrival, GetCurrentDate().GetTotalHours() + 48);
    admiral.RequestAirCover(&moving);
    const auto& last = *marshal.GetRequests(CAIAirMarshal::EModifierList::AirSuperiority).back();
    EXPECT_EQ(last.province, 8);
    EXPECT_EQ(last.start.GetTotalHours(), arrival - 48);
    EXPECT_EQ(last.end.GetTotalHours(), arrival + 240);
    EXPECT_FLOAT_EQ(last.addend, 500000.0f) << "8 borders no land";
    moving.m_path.clear();
    // Each list keeps 20 requests: the 21st pushes out the oldest, the first fleet's at 6.
    CVQUnit& far = AddFleet(kFirst, 9, {kShipDestroyer});
    // One call adds to both lists. Each holds 3 requests by now, two from the table and one from
    // the moving fleet, so 17 calls fill the first list and the second is full along with it.
    for (const auto list : {CAIAirMarshal::EModifierList::AirSuperiority, CAIAirMarshal::EModifierList::NavalStrike}) {
        while (marshal.GetRequests(list).size() < 20) admiral.RequestAirCover(&far);
        EXPECT_EQ(marshal.GetRequests(list).front()->province, 6);
    }
    // This single call overflows both lists. Each stays at 20 and now begins with the table's
    // second request, the one for 9.
    admiral.RequestAirCover(&far);
    for (const auto list : {CAIAirMarshal::EModifierList::AirSuperiority, CAIAirMarshal::EModifierList::NavalStrike}) {
        EXPECT_EQ(marshal.GetRequests(list).size(), 20u);
        EXPECT_EQ(marshal.GetRequests(list).front()->province, 9) << "the oldest went";
    }
}

TEST_F(AdmiralMissionsTest, TheEscortIsTheNearestHealthyAttackFleet) {
    // The lowest score wins: distance, less a fifth of the number of ships, plus 10 if a ship
    // needs repair. Worn, the near fleet has 10 - 0.4 + 10 = 19.6 against 12 - 2.2 = 9.8 for the
    // far one.
    SNavalTable table;
    SNavalTable::Set(6, 7, 10.0f);
    SNavalTable::Set(6, 8, 12.0f);
    CAIAdmiral& admiral = StartAdmiral();
    CVQUnit& nearWorn = AddFleet(kFirst, 7, {kShipBattleship, kShipDestroyer});
    nearWorn.m_divisions[0]->m_strength = 10.0f;  // +10 for needing repair
    CVQUnit& farBig = AddFleet(kFirst, 8, {kShipBattleship, kShipDestroyer, kShipDestroyer, kShipDestroyer,
                                           kShipDestroyer, kShipDestroyer, kShipDestroyer, kShipDestroyer,
                                           kShipDestroyer, kShipDestroyer, kShipDestroyer});
    admiral.ReceiveFleet(&nearWorn);
    admiral.ReceiveFleet(&farBig);
    EXPECT_EQ(admiral.FindEscortFleet(6), &farBig) << "12 - 11 / 5 beats 10 - 2 / 5 + 10";
    // Repaired, the near fleet scores 9.6 against 9.8. The margin is small enough to guard the
    // divisor too: with a quarter instead of a fifth the far fleet would win by 9.25 to 9.5.
    nearWorn.m_divisions[0]->m_strength = 100.0f;
    EXPECT_EQ(admiral.FindEscortFleet(6), &nearWorn);
}

}  // namespace

namespace {

using namespace naval_world;

// A shore bombardment goes for the nearest coastal battle the country has a stake in: an enemy
// province where its own troops fight, or its own province under attack; a fleet bombarding a
// province whose battles have ended is called off.
TEST_F(AdmiralMissionsTest, ShoreBombardmentGoesForTheNearestCoastalBattleWithAStake) {
    SNavalTable table;
    SetWar(true);
    CAIAdmiral& admiral = StartAdmiral();
    // The second, fourth and fifth rows each change one value of the first, so a refusal has a
    // single cause: the attacker, the distance or the place. The third row is the mirrored stake,
    // an own port attacked by the enemy.
    struct Case {
        const char* name;
        int battle;      // where the battle is fought
        int attacker;    // whose army attacks there
        float distance;  // sailing distance from the fleet's sea 7
        int expected;    // the province bombarded; 0 for none
    } cases[] = {
        {"an enemy port where own troops attack", kEnemyPort, kFirst, 5.0f, kEnemyPort},
        {"an enemy port where only the enemy fights", kEnemyPort, kSecond, 5.0f, 0},
        {"an own port under attack", kSecondPort, kSecond, 5.0f, kSecondPort},
        {"a battle 40 away is beyond reach", kEnemyPort, kFirst, 40.0f, 0},
        {"an inland battle", kEnemyCapital, kFirst, 5.0f, 0},
    };
    for (const Case& c : cases) {
        SNavalTable::Set(c.battle, 7, c.distance);
        CVQUnit& fleet = AddFleet(kFirst, 7, {kShipBattleship, kShipDestroyer});
        admiral.ReceiveFleet(&fleet);
        ++g_nextDynamicId.id;
        CVQCombat* battle = (*m_map)[c.battle].StartCombat(GetCurrentDate(), kBattleLand, g_nextDynamicId);
        ASSERT_NE(battle, nullptr);
        // The army joins the attacking side, which is what the argument true selects. It is the
        // only unit put into the battle, so its country alone makes the difference between the
        // first two rows.
        battle->GetSide(true).JoinUnit(&AddUnit(kUnitLand, c.attacker, c.battle, 0), true);
        EXPECT_EQ(admiral.ShoreBombard(&fleet), c.expected != 0) << c.name;
        EXPECT_EQ(fleet.GetMission().m_type, c.expected != 0 ? kMissionShoreBombardment : kMissionNone) << c.name;
        if (c.expected != 0) {
            EXPECT_EQ(fleet.GetMission().m_target, c.expected) << c.name;
            // The battle is removed while the fleet still has its mission. The next call therefore
            // has to do two things: find no new target and clear the old mission.
            CProvinceFixture::DeleteCombats();
            EXPECT_FALSE(admiral.ShoreBombard(&fleet)) << c.name << ": the battle is over";
            EXPECT_EQ(fleet.GetMission().m_type, kMissionNone) << c.name << ": the bombardment ends with it";
        }
        // Rows without a bombardment still have their battle at this point. One admiral serves the
        // whole table, so battle, distance and fleet are all taken back before the next row.
        CProvinceFixture::DeleteCombats();
        SNavalTable::Set(c.battle, 7, 0.0f);
        admiral.ReleaseFleet(&fleet);
    }
}

// GoogleTest names a suite after its fixture class, so this empty class gives the port strike a
// suite of its own.
class AdmiralPortStrikeTest : public CNavalWorldTest {};

// A port strike goes for the enemy port with fleets in it that lies within reach, unless its
// anti-air and aircraft outweigh the fleet's ships.
TEST_F(AdmiralPortStrikeTest, AFleetStrikesAnEnemyPortItOutweighs) {
    SNavalTable table;
    for (int base : {kHomePort, kSecondPort}) SNavalTable::Set(base, kEnemyPort, 5.0f);
    SNavalTable::Set(kEnemyPort, 7, 5.0f);
    CAIAdmiral& admiral = StartAdmiral();
    SetWar(true);
    // Only a port with fleets in it is a target, so without this ship both rows would end in a
    // refusal.
    CVQUnit& moored = AddFleet(kSecond, kEnemyPort, {kShipBattleship});
    (void)moored;
    CVQUnit& strikers = AddFleet(kFirst, 7, {kShipCarrier, kShipDestroyer});  // 5 + 5 of power
    admiral.ReceiveFleet(&strikers);
    // Anti-air of 1 counts 20 against the fleet's 10 and forbids the strike; with 0 the fleet may
    // go. The refusal has to come first, because the mission is not reset between the rows and
    // must still be none there.
    struct Case {
        float antiAir;  // x 20 against the power of 10
        int mission;
    } cases[] = {{1.0f, kMissionNone}, {0.0f, kMissionNavalPortStrike}};
    for (const Case& c : cases) {
        (*m_map)[kEnemyPort].AddBuilding(kBuildingTypeAntiAir, c.antiAir);
        EXPECT_EQ(admiral.StrikePort(&strikers), c.mission != kMissionNone) << c.antiAir;
        EXPECT_EQ(strikers.GetMission().m_type, c.mission) << c.antiAir;
    }
    EXPECT_EQ(strikers.GetMission().m_target, kEnemyPort);
}

}  // namespace
