// Fleets: the raid tick, sighting other fleets, the way out of a battle, stack factor, speed,
// the counter picture, home ports and what the fleet carries.
#include "UnitTestSupport.h"

#include "../events/NetworkRole.h"
#include "combat/Combat.h"
#include "core/Keywords.h"
#include "core/Random.h"
#include "country/CountryKinds.h"
#include "engine/draw/UnitSprite.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/Scheduler.h"
#include "events/net/NetEvent.h"
#include "events/servers/ServerEvents.h"
#include "military/ConvoyRoutes.h"
#include "military/DivisionTemplate.h"
#include "persistence/Game.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"
#include "world/Building.h"
#include "world/Port.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Provinces 1-3 land of the first country, 4 a land port of the second, 5-7 sea, in a line.
class NavalUnitTest : public CUnitWorldTest {
protected:
    // A role set by a test can outlast its body: the retreat test ends as a client. The network
    // globals are therefore remembered here and put back in TearDown, whatever role was set last.
    void SetUp() override {
        CUnitWorldTest::SetUp();
        for (int id = 5; id <= 7; ++id) Province(id).SetTerrain(kTerrainSea);
        for (int id = 1; id < 7; ++id) m_map->Link(id, id + 1);
        for (int id = 1; id <= 3; ++id) Hold(id, kFirst);
        Hold(4, kSecond);
        m_savedNetwork = g_network;
        m_savedPeer = g_peer;
    }

    // Deleting a null g_game does nothing, so tests that never call StartGame need no case of
    // their own. The game goes before the base class takes down the world.
    void TearDown() override {
        delete g_game;
        g_game = nullptr;
        g_network = m_savedNetwork;
        g_peer = m_savedPeer;
        CUnitWorldTest::TearDown();
    }

    void Hold(int province, int country) {
        m_map->SetOwner(province, country);
        m_map->SetController(province, country);
    }

    // An empty list gives a fleet without ships, which some tests want as it is and others fill
    // afterwards from a vector, since a vector cannot be passed as an initializer list.
    CVQNavalUnit& Fleet(std::initializer_list<int> types, int province = 6, int owner = kFirst) {
        CVQUnit& unit = AddUnit(kUnitNaval, owner, province);
        for (int type : types) AddDivision(unit, type);
        return *unit.AsNaval();
    }

    // The game belongs to g_game until TearDown deletes it, so a test calls this once at most; a
    // second call would lose the first game.
    void StartGame() {
        g_game = new CVQGame("scenarios\\test.vqg", 1);
        g_game->m_started = 1;
    }

    // The carrier owns what it carries: the fixture lets go of it.
    void HandOver(CVQUnit& unit) {
        // Calling release gives up the pointer without deleting the unit; from then on only the
        // carrier's end deletes it. Use it just for units that are aboard, or nothing frees them.
        for (auto& held : m_units)
            if (held.get() == &unit) (void)held.release();
        std::erase_if(m_units, [](const auto& held) { return !held; });
    }

    // Hands the tick straight to the unit instead of queueing it, so its effects can be checked on
    // the next line and its result is returned.
    static int Tick(CVQUnit& unit) {
        CVQRecordEvent tick(_CVQEVT_TIMER_TICK_LOOP_, unit.GetID());
        return unit.HandleEvent(&tick);
    }

    CNetwork m_network;
    CPeer2Peer m_peer;
    CNetwork* m_savedNetwork = nullptr;
    CPeer2Peer* m_savedPeer = nullptr;
};

TEST_F(NavalUnitTest, RaidersAtSeaRaidOnTheHostOnceTheirDateHasPassed) {
    StartGame();
    struct Case {
        const char* name;
        ERole role;
        int mission;
        int province;
        std::vector<int> ships;
        bool raids;
    };
    const Case cases[] = {
        {"single player, convoy raiding", ERole::kSinglePlayer, kMissionConvoyRaid, 6, {25}, true},
        {"host, naval combat patrol", ERole::kHost, kMissionNavalPatrol, 6, {25}, true},
        {"a client never raids", ERole::kClient, kMissionConvoyRaid, 6, {25}, false},
        {"another mission", ERole::kSinglePlayer, kMissionSeaTransport, 6, {25}, false},
        {"only transports", ERole::kSinglePlayer, kMissionConvoyRaid, 6, {30, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetNetworkRole(c.role, m_network, m_peer);
        CVQNavalUnit& fleet = Fleet({});
        for (int type : c.ships) AddDivision(fleet, type);
        fleet.GetMission().Assign(c.mission, c.province, 0, 0.25f, true, true, CGameDate(), CGameDate());
        fleet.GetDefaultLeader().m_skill = 2;
        VQSrand(11);
        // A second generator with the same seed foretells the fleet's draw. The gap is 24 hours
        // plus 0 to 4 minus the leader's skill, so skill 2 gives 22 to 26 hours. The seeding comes
        // after the ships are added, so that nothing drawn during the setup can shift the number.
        CRandomGenerator reference(11);
        const int expected = Now() + 24 + reference.Next() % 5 - 2;
        Tick(fleet);
        if (c.raids && c.role == ERole::kHost) {
            // A network host raids after the hour's work, where every other machine runs its result.
            EXPECT_EQ(fleet.m_convoyRaids, 0) << "held";
            // On the host the tick only holds the raid, and this call carries it out. The events
            // it leaves queued are then dropped, so they cannot reach the fleets of later rows.
            RunHeldConvoyRaids();
            g_scheduler.RemoveAll();
        }
        EXPECT_EQ(fleet.m_convoyRaids, c.raids ? 1 : 0);
        // A fleet that did not raid must not have drawn a date either: it stays at 0.
        EXPECT_EQ(fleet.m_nextRaidDate.GetTotalHours(), c.raids ? expected : 0);
        if (!c.raids) continue;
        // The clock has not moved, and the date just drawn is at least 22 hours off, so a second
        // tick in the same hour must leave the count at 1.
        Tick(fleet);
        EXPECT_EQ(fleet.m_convoyRaids, 1) << "waits for its next raid date";
    }
    SetNetworkRole(ERole::kSinglePlayer, m_network, m_peer);
    // The mission's target is the sea province 6, but the fleet lies in 3: where the fleet stands
    // decides, not where it is sent.
    CVQNavalUnit& inPort = Fleet({25}, 3);
    inPort.GetMission().Assign(kMissionConvoyRaid, 6, 0, 0.25f, true, true, CGameDate(), CGameDate());
    Tick(inPort);
    EXPECT_EQ(inPort.m_convoyRaids, 0) << "raids only from water";
}

// The host draws a raider's next raid date and sends it: every machine's fleet, and so its save,
// holds the same date. The hours come from the wire: the date holds them within its calendar.
TEST_F(NavalUnitTest, TheRaidDateTheHostDrawsReachesEveryMachine) {
    StartGame();
    SetNetworkRole(ERole::kHost, m_network, m_peer);
    CVQNavalUnit& raider = Fleet({25});
    raider.GetMission().Assign(kMissionConvoyRaid, 6, 0, 0.25f, true, true, CGameDate(), CGameDate());
    raider.GetDefaultLeader().m_skill = 1;
    VQSrand(5);
    CRandomGenerator reference(5);
    // With skill 1 the same rule gives 24 + 0 to 4 - 1, that is 23 to 27 hours from now.
    const int32_t expected = Now() + 24 + static_cast<int32_t>(reference.Next() % 5) - 1;
    Tick(raider);
    std::vector<int32_t> sent;
    // The queue is read before it is flushed, while the events are still in it. Collecting the
    // values instead of stopping at the first lets the comparison below also catch a date sent
    // twice.
    for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
        if (node->value->GetType() == _CVQEVT_SET_NEXT_RAID_ && node->value->GetAddressee() == raider.GetID())
            sent.push_back(FieldI32(*node->value, 26));
    g_scheduler.FlushOutgoing();
    g_scheduler.RemoveAll();
    EXPECT_EQ(raider.m_nextRaidDate.GetTotalHours(), expected);
    EXPECT_EQ(sent, std::vector<int32_t>{expected}) << "the host sends the date it drew, once";

    SetNetworkRole(ERole::kClient, m_network, m_peer);
    struct Case {
        const char* name;
        int32_t hours;
        // The clamp works at both ends: -5 becomes 0 and the largest 32-bit number becomes the
        // calendar's last hour. A date within the calendar passes unchanged.
        int32_t taken;
    } const cases[] = {
        {"the host's date", expected, expected},
        {"before the calendar", -5, 0},
        {"beyond the calendar", INT32_MAX, CGameDate::kMaxTotalHours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fleet of its own, so a date taken in one row cannot pass for the result
        // of the next.
        CVQNavalUnit& copy = Fleet({25});
        CVQIntEvent received(_CVQEVT_SET_NEXT_RAID_, copy.GetID(), c.hours);
        copy.HandleEvent(&received);
        EXPECT_EQ(copy.m_nextRaidDate.GetTotalHours(), c.taken);
    }
    SetNetworkRole(ERole::kSinglePlayer, m_network, m_peer);
}

// A raider saved between two raids and read back raids next at the hour it would have raided
// without the save, not at the first hour after the load.
TEST_F(NavalUnitTest, ARaiderSavedBetweenRaidsRaidsNextAtTheSameHourAfterALoad) {
    BuildKeywordMap();  // date blocks are written and read by keyword
    StartGame();
    // The ship's model, which a division read back looks up.
    m_global->divisionModels[25].emplace_back(MakeDivisionTemplate(kUnitNaval))->type = 25;
    CVQNavalUnit& fleet = Fleet({25});
    fleet.GetMission().Assign(kMissionConvoyRaid, 6, 0, 0.25f, true, true, CGameDate(), CGameDate());
    fleet.GetDefaultLeader().m_skill = 2;
    VQSrand(11);
    Tick(fleet);
    ASSERT_EQ(fleet.m_convoyRaids, 1);
    // The raid's mark, as a raid that met a convoy leaves it (here none sails).
    fleet.BroadcastConvoyRaided(0);
    // Three hours lie well inside the shortest gap, 24 + 0 - 2 = 22, so the save falls between two
    // raids with the next date still 19 to 23 hours ahead.
    AdvanceHours(3);
    Tick(fleet);
    ASSERT_EQ(fleet.m_convoyRaids, 1) << "waits for its next raid date";

    // The process id keeps test processes that run side by side in one directory from writing the
    // same file.
    const std::string path = "raider_block_" + std::to_string(getpid()) + ".vqg";
    {
        CScriptWriter writer;
        ASSERT_TRUE(writer.Open(path.c_str()));
        EXPECT_EQ(writer.WriteTopLevelObject("navalunit", fleet.ToScript()), 0);
        ASSERT_TRUE(writer.Close());
    }
    std::stringstream written;
    written << std::ifstream(path, std::ios::binary).rdbuf();
    std::remove(path.c_str());
    // The reader wants the inside of the block, so the name and the opening brace are cut off and
    // the closing brace stays.
    const std::string block = written.str().substr(written.str().find('{') + 1);
    // Date, next raid and last strike are copied now because the fleet plays on below, which moves
    // the clock and draws new dates, and is then destroyed.
    const CGameDate saved = GetCurrentDate();
    const int32_t nextRaid = fleet.m_nextRaidDate.GetTotalHours();
    const int32_t lastStrike = fleet.m_lastStrike.GetTotalHours();
    // A stamp of 0 would match a fleet that had lost its date in the save, so the comparison after
    // the load would prove nothing.
    ASSERT_GT(lastStrike, 0) << "the raid's mark stamps the raider";

    // Hours until the raider's next raid, one tick an hour as the country's hour gives them.
    const auto hoursToNextRaid = [this](CVQNavalUnit& raider) {
        const int before = raider.m_convoyRaids;
        for (int hour = 1; hour <= 48; ++hour) {
            AdvanceHours(1);
            Tick(raider);
            if (raider.m_convoyRaids > before) return hour;
        }
        return -1;
    };
    const int straight = hoursToNextRaid(fleet);
    // More than 1 rules out both the -1 and a raid in the very first hour. A loaded raider without
    // its date would raid in that first hour, so the two cases must differ for the last check to
    // mean anything.
    ASSERT_GT(straight, 1);

    // The game as loaded: the saved fleet in place of the one that played on.
    g_gameClock->SetDate(saved);
    // This destroys the fleet, so the reference must not be used afterwards. It goes before the
    // block is read, so the saved fleet and its original never exist side by side.
    std::erase_if(m_units, [&fleet](const auto& unit) { return unit.get() == &fleet; });
    m_units.push_back(MakeUnit(kUnitNaval, kFirst));
    CVQNavalUnit& loaded = *m_units.back()->AsNaval();
    CScriptReader reader;
    reader.OpenText(block, "saved.vqg");
    loaded.Read(&reader);
    loaded.GetDefaultLeader().m_skill = 2;
    ASSERT_EQ(loaded.GetMission().m_type, kMissionConvoyRaid);
    ASSERT_EQ(loaded.GetLocation(), 6);
    EXPECT_EQ(loaded.m_nextRaidDate.GetTotalHours(), nextRaid);
    // Its raid's date, which submarine hunters read for six hours after it.
    EXPECT_EQ(loaded.m_lastStrike.GetTotalHours(), lastStrike);
    EXPECT_EQ(hoursToNextRaid(loaded), straight);
}

TEST_F(NavalUnitTest, EmptyFleetAnswersTheTickWithoutTheUnitsHandling) {
    CVQNavalUnit& empty = Fleet({});
    CVQNavalUnit& manned = Fleet({25});
    // The counter frame serves as a trace of the common handling: the fleet with a ship moves on
    // to 1 in the same tick, so the 0 of the empty one means that the handling was skipped.
    for (CVQNavalUnit* fleet : {&empty, &manned}) fleet->m_counterFrame = 0;
    EXPECT_EQ(Tick(empty), kEventNotHandled);
    EXPECT_EQ(empty.m_counterFrame, 0) << "the unit's common handling never ran";
    Tick(manned);
    EXPECT_EQ(manned.m_counterFrame, 1);
}

TEST_F(NavalUnitTest, RemainOnBoardOrdersSetAndClearTheFlag) {
    CVQNavalUnit& fleet = Fleet({30});
    // A new fleet starts with the flag set, so the order to unload has to come first; a remain
    // order on a fresh fleet would change nothing to check.
    EXPECT_TRUE(fleet.IsRemainOnBoard());
    CVQRecordEvent unload(_CVQEVT_UNIT_UNLOADONARRIVAL_, fleet.GetID());
    fleet.HandleEvent(&unload);
    EXPECT_FALSE(fleet.IsRemainOnBoard());
    CVQRecordEvent remain(_CVQEVT_UNIT_REMAINONBOARD_, fleet.GetID());
    fleet.HandleEvent(&remain);
    EXPECT_TRUE(fleet.IsRemainOnBoard());
}

TEST_F(NavalUnitTest, SightingWithoutARollAndMissionsThatNeverSight) {
    SetWar(kFirst, kSecond);
    CVQNavalUnit& hunter = Fleet({25});
    // By the arithmetic of the seeded test below, 1000 x 1000 x 0.5 x 0.5 is 250000 in 10000, far
    // above certainty. A refusal in the rows therefore comes from the mission or its hours, not
    // from chance.
    hunter.m_divisions[0]->m_surfaceDetection = 1000.0f;
    CVQNavalUnit& target = Fleet({21}, 7, kSecond);
    target.m_divisions[0]->m_visibility = 1000.0f;
    // The rows take their hours from the clock instead of assuming one. If it is dark now, the
    // first row's mission runs at night only and sights, and the last row's runs by day only and
    // does not.
    const bool dark = Province(6).IsNightNow();
    struct Case {
        const char* name;
        int mission;
        bool day, night;
        bool sighted;
    };
    const Case cases[] = {
        {"a sure sighting in the mission's hours", 1, !dark, dark, true},
        {"rebase never sights", kMissionRebase, true, true, false},
        {"convoy raiding never sights", kMissionConvoyRaid, true, true, false},
        {"amphibious assault never sights", kMissionAmphibious, true, true, false},
        {"sea transport never sights", kMissionSeaTransport, true, true, false},
        {"submarine hunting ignores surface fleets", 24, true, true, false},
        {"outside the mission's hours", 1, dark, !dark, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assign takes night before day, the reverse of the order in Case, so the two must be
        // passed crosswise.
        hunter.GetMission().Assign(c.mission, 7, 0, 0.25f, c.night, c.day, CGameDate(), CGameDate());
        EXPECT_EQ(hunter.CanDetectUnit(&target), c.sighted);
    }
    // A fleet that is no idle target is seen at once, whatever the mission.
    hunter.GetMission().Assign(kMissionRebase, 7, 0, 0.25f, false, false, CGameDate(), CGameDate());
    target.m_retreating = true;
    // The mission is one that never sights and has neither day nor night hours, so the target's
    // retreat alone makes the answer yes.
    EXPECT_TRUE(hunter.CanDetectUnit(&target));
    target.m_retreating = false;
    EXPECT_FALSE(hunter.CanDetectUnit(&Fleet({}, 7, kSecond))) << "nothing to sight";
}

TEST_F(NavalUnitTest, SeededSightingFollowsTheChanceOfEachPair) {
    SetWar(kFirst, kSecond);
    // Submarine hunters against a raider that struck an hour ago: h is 0, so the chance is
    // c = 300 - 50 x 1 in 10000 for the one pair.
    CVQNavalUnit& hunter = Fleet({25});
    hunter.GetMission().Assign(24, 7, 0, 0.25f, true, true, CGameDate(), CGameDate());
    CVQNavalUnit& raider = Fleet({28}, 7, kSecond);
    raider.GetMission().Assign(kMissionConvoyRaid, 7, 0, 0.25f, true, true, CGameDate(), CGameDate());
    raider.m_lastStrike = GetCurrentDate();
    // This hour is the 1 in 50 x 1. It must pass after the strike is stamped and before the draws
    // begin; two hours would lower the chance to 200.
    AdvanceHours(1);
    // Surface fleets against surface fleets: h = round(10 x 10) x 0.5 (no path) = 50, chance
    // 50 x 0.5 = 25 in 10000 for each pair.
    CVQNavalUnit& patrol = Fleet({25});
    patrol.GetMission().Assign(kMissionNavalPatrol, 7, 0, 0.25f, true, true, CGameDate(), CGameDate());
    patrol.m_divisions[0]->m_surfaceDetection = 10.0f;
    CVQNavalUnit& convoyFleet = Fleet({21}, 7, kSecond);
    convoyFleet.m_divisions[0]->m_visibility = 10.0f;
    // One pair draws one number: the shared generator and a copy run in step.
    VQSrand(77);
    CRandomGenerator reference(77);
    int seen[2] = {};
    // Each pair gets 10000 draws, so about 250 sightings are expected for the hunters and about 25
    // for the patrol. The odd and even draws share one sequence, so a call that drew no number or
    // two would shift every later roll; the assert stops at the first mismatch for that reason.
    for (int draw = 0; draw < 20000; ++draw) {
        const bool hunt = draw % 2 == 0;
        const int roll = reference.Next() % 10000;
        const bool sighted = hunt ? hunter.CanDetectUnit(&raider) : patrol.CanDetectUnit(&convoyFleet);
        ASSERT_EQ(sighted, roll < (hunt ? 250 : 25)) << "draw " << draw;
        seen[hunt ? 0 : 1] += sighted;
    }
    EXPECT_GT(seen[0], seen[1]) << "the draws reach both sides of the thresholds";
    EXPECT_GT(seen[1], 0);
}

TEST_F(NavalUnitTest, ComputerRunCountryAtPeaceHasTheFixedRange) {
    auto ai = std::make_unique<CVQAI>();
    CVQCountry* saved = g_countries[kThird];
    // The country table holds plain pointers, so the computer-run country stays owned by this test
    // and has to be taken out of the table again before the function ends.
    g_countries[kThird] = ai.get();
    CVQNavalUnit& fleet = Fleet({21}, 6, kThird);
    fleet.m_divisions[0]->m_range = 9000.0f;
    EXPECT_FLOAT_EQ(fleet.GetNavalRange(1), 30.0f);
    // The ship's own 9000 counts as 90. Sea transport uses that even at peace, while mission 1
    // gets the fixed 30 until the country is at war.
    EXPECT_FLOAT_EQ(fleet.GetNavalRange(kMissionSeaTransport), 90.0f);
    ai->m_atWarWithAnyone = 1;
    EXPECT_FLOAT_EQ(fleet.GetNavalRange(1), 90.0f) << "at war its ships' own range";
    // The fleet goes while its country is still in the table, because a deleted unit leaves its
    // country's unit list. Putting the old country back first would make it look in the wrong one.
    for (auto& unit : m_units)
        if (unit.get() == &fleet) unit.reset();
    g_countries[kThird] = saved;
}

TEST_F(NavalUnitTest, BattleMovesGoToSeaOrToPortsTheOwnerMayEnter) {
    m_map->SetPort(4, 5);
    CVQNavalUnit& fleet = Fleet({25}, 5);
    Province(4).AddBuilding(kBuildingTypeNavalBase, 2.0f);
    EXPECT_TRUE(fleet.CanMoveToInBattle(6)) << "sea next door";
    EXPECT_FALSE(fleet.CanMoveToInBattle(7)) << "not next door";
    EXPECT_FALSE(fleet.CanMoveToInBattle(4)) << "a foreign port";
    // Relations are kept once for each direction, so the alliance is set on both countries.
    Country(kFirst).GetRelation(kSecond).allied = 1;
    Country(kSecond).GetRelation(kFirst).allied = 1;
    EXPECT_TRUE(fleet.CanMoveToInBattle(4)) << "an ally's port";
    CVQNavalUnit& ashore = Fleet({25}, 4);
    EXPECT_FALSE(ashore.CanMoveToInBattle(3)) << "land without a naval base";
}

TEST_F(NavalUnitTest, RetreatHeadsForTheNearestHomePort) {
    // The fleet at 6 (x 600) may go to 5 (x 500) or 7 (x 700). Province 3 is moved east of them.
    CVQNavalUnit& fleet = Fleet({25}, 6);
    // Now 3 lies 400 east of the fleet and 2, at x 200, lies 400 west. With the distances equal,
    // only the size of the base can decide between them.
    Province(3).unitPosition = CPoint(1000, 0);
    Province(3).AddBuilding(kBuildingTypeNavalBase, 1.0f);
    EXPECT_EQ(fleet.FindRetreatProvince(false), 7) << "the only home port lies east";
    // A base of size 0 still counts as a port. It scores 160000 / 2 = 80000 against 160000 / 3,
    // about 53333, for province 3, and the lower score wins.
    Province(2).AddBuilding(kBuildingTypeNavalBase, 0.0f);
    EXPECT_EQ(fleet.FindRetreatProvince(false), 7) << "2 is as far but smaller: 400^2 / 2 against 400^2 / 3";
    // The larger base divides the same 400^2 by more, so province 2 now scores lowest, and the
    // neighbour nearer to it is 5.
    Province(2).AddBuilding(kBuildingTypeNavalBase, 10.0f);
    EXPECT_EQ(fleet.FindRetreatProvince(false), 5) << "the larger base counts as nearer";
    Province(4).AddBuilding(kBuildingTypeNavalBase, 20.0f);
    EXPECT_EQ(fleet.FindRetreatProvince(false), 5) << "another country's port is no home";
    SetNetworkRole(ERole::kClient, m_network, m_peer);
    EXPECT_EQ(fleet.FindRetreatProvince(false), 0) << "decided on the host";
}

TEST_F(NavalUnitTest, RandomRetreatDrawsAmongTheCandidates) {
    CVQNavalUnit& fleet = Fleet({25}, 6);
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        // Without a naval base anywhere there is no home port to head for, so one number is drawn
        // for the two neighbours: an even one gives 5, an odd one 7. Seeding straight before the
        // call keeps both generators on the same first number.
        CRandomGenerator reference(seed);
        VQSrand(seed);
        EXPECT_EQ(fleet.FindRetreatProvince(false), reference.Next() % 2 == 0 ? 5 : 7) << "seed " << seed;
    }
}

TEST_F(NavalUnitTest, StackFactorOnlyForAMovingFleetAwayFromHome) {
    CVQNavalUnit& fleet = Fleet({25}, 7);
    EXPECT_FLOAT_EQ(fleet.GetStackFactor(), 0.0f) << "no path";
    fleet.m_path = {6};
    AddDivision(fleet, 25);
    EXPECT_FLOAT_EQ(fleet.GetStackFactor(), 0.01f);
    // The total covers the whole fleet: 0.01 for each of the two ships makes 0.02.
    EXPECT_FLOAT_EQ(fleet.GetTotalStackFactor(), 0.02f);
    EXPECT_FLOAT_EQ(fleet.GetStackFactorIn(4), 0.0f) << "next to the owner's province 3";
    Province(7).AddBuilding(kBuildingTypeNavalBase, 1.0f);
    EXPECT_FLOAT_EQ(fleet.GetStackFactor(), 0.0f) << "a naval base";
    CVQNavalUnit& empty = Fleet({}, 6);
    empty.m_path = {7};
    EXPECT_FLOAT_EQ(empty.GetStackFactorIn(7), 0.0f);
}

TEST_F(NavalUnitTest, SpeedIsTheSlowestShipAndOverTravelledShipsAreSlower) {
    CVQNavalUnit& fleet = Fleet({21, 25});
    fleet.m_divisions[0]->m_maxSpeed = 20.0f;
    fleet.m_divisions[1]->m_maxSpeed = 30.0f;
    EXPECT_FLOAT_EQ(fleet.GetSpeedInProvince(6), 20.0f);
    fleet.m_divisions[0]->m_range = 10.0f;
    fleet.m_divisions[0]->m_travelled = 11.0f;
    // With 11 travelled on a range of 10, the slowest ship's 20 is divided by 1.1, which gives
    // about 18.2.
    EXPECT_FLOAT_EQ(fleet.GetSpeedInProvince(6), 20.0f / 1.1f);
    EXPECT_FLOAT_EQ(Fleet({}).GetSpeedInProvince(6), 200.0f) << "no ships";
    // The distance is cleared so that the penalty cannot hide the cap. Both ships must then be
    // faster than 200, since the slowest one sets the speed.
    fleet.m_divisions[0]->m_travelled = 0.0f;
    fleet.m_divisions[0]->m_maxSpeed = 500.0f;
    fleet.m_divisions[1]->m_maxSpeed = 500.0f;
    EXPECT_FLOAT_EQ(fleet.GetSpeedInProvince(6), 200.0f) << "capped";
}

TEST_F(NavalUnitTest, CounterShowsTheFirstShipClassWithItsFallbacks) {
    auto defs = std::make_unique<CUnitSpriteDefs>();
    std::swap(defs, g_unitSpriteDefs);
    // The entries hold null because only the presence of a key is looked up here. The set starts
    // empty, so the three definitions below are the only pictures the fallbacks can find.
    const auto define = [](int row, int colour, int level) { (*g_unitSpriteDefs)[{row, colour, 4, 10, level}] = nullptr; };
    define(25, kFirst, 3);
    define(25, kFirst, 1);
    define(23, SCounterPicture::kNeutralColour, 1);
    struct Case {
        const char* name;
        std::vector<int> ships;
        int model;
        SCounterPicture shown;
    };
    // Model 2 asks for level 3, which row 25 has. Model 5 finds no level of its own and takes 1.
    // Type 22 belongs to row 23, defined only in the neutral colour. Types 28 and 30 end at row 24
    // in the neutral colour at level 1, although no picture is defined for that row.
    const Case cases[] = {
        {"carrier before battleship, level of the best model", {21, 26, 26}, 2, {kFirst, 25, 26, 3}},
        {"a level the counter lacks falls back to 1", {26}, 5, {kFirst, 25, 26, 1}},
        {"no picture of the colour: neutral colour", {22, 25}, 0, {SCounterPicture::kNeutralColour, 23, 22, 1}},
        {"no picture at all: the fleet row", {28}, 0, {SCounterPicture::kNeutralColour, 24, 28, 1}},
        {"transports only", {30, 30}, 4, {SCounterPicture::kNeutralColour, 24, 30, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQNavalUnit& fleet = Fleet({});
        // The row's model goes to each ship of the type listed last: in the first case both ships
        // of type 26 get 2 and the 21 keeps 0.
        for (int type : c.ships) AddDivision(fleet, type).m_model = type == c.ships.back() ? c.model : 0;
        fleet.UpdateCounterSprite();
        EXPECT_EQ(fleet.m_counterPicture.colour, c.shown.colour);
        EXPECT_EQ(fleet.m_counterPicture.row, c.shown.row);
        EXPECT_EQ(fleet.m_counterPicture.strip, c.shown.strip);
        EXPECT_EQ(fleet.m_counterPicture.level, c.shown.level);
    }
    std::swap(defs, g_unitSpriteDefs);
}

TEST_F(NavalUnitTest, HomePortsKeepTheListOfTheirFleets) {
    Province(2).AddBuilding(kBuildingTypeNavalBase, 1.0f);
    Province(3).AddBuilding(kBuildingTypeNavalBase, 1.0f);
    const auto based = [&](int province) -> const CList<CVQID>& {
        // The return type is written out because a lambda would otherwise return a copy of the
        // list. The cast to a reference throws if the building is no naval base, so a wrong
        // province cannot pass unnoticed.
        return dynamic_cast<const CNavalBase&>(Province(province).GetBuilding(kBuildingTypeNavalBase)).basedUnits;
    };
    CVQNavalUnit& fleet = Fleet({25});
    fleet.SetBase(2);
    EXPECT_TRUE(based(2).Contains(fleet.GetID()));
    EXPECT_EQ(fleet.GetBasePort(), &Province(2).GetBuilding(kBuildingTypeNavalBase));
    fleet.SetBase(3);
    EXPECT_FALSE(based(2).Contains(fleet.GetID()));
    EXPECT_TRUE(based(3).Contains(fleet.GetID()));
    // Province 1 has no naval base. The fleet still leaves the list of 3 and keeps 1 as its base
    // number, but there is no port to return, hence the null below.
    fleet.SetBase(1);
    EXPECT_FALSE(based(3).Contains(fleet.GetID()));
    EXPECT_EQ(fleet.m_base, 1);
    EXPECT_EQ(fleet.GetBasePort(), nullptr);
}

TEST_F(NavalUnitTest, FleetsInPortLieInThePortsList) {
    m_map->SetPort(3, 5);
    CVQNavalUnit& fleet = Fleet({25}, 5);
    EXPECT_EQ(fleet.GetContainingList(), &Province(5).GetUnitList());
    fleet.SetLocation(3);
    EXPECT_TRUE(Province(3).port->GetFleets().Contains(&fleet));
    // A fleet is in one list at a time: in port it is in the port's list and not the province's.
    // GetContainingList has to follow, as it tells where the fleet must be taken out again.
    EXPECT_FALSE(Province(3).GetUnitList().Contains(&fleet));
    EXPECT_EQ(fleet.GetContainingList(), &Province(3).port->GetFleets());
    EXPECT_EQ(Province(3).port->GetFrame(), CVQPort::kFrameOccupied);
    fleet.SetLocation(5);
    EXPECT_TRUE(Province(3).port->GetFleets().IsEmpty());
    EXPECT_EQ(Province(3).port->GetFrame(), CVQPort::kFrameEmpty);
}

TEST_F(NavalUnitTest, ArrivingInAPortOnSeaTransportLandsTheArmies) {
    Province(3).AddBuilding(kBuildingTypeNavalBase, 1.0f);
    m_map->SetPort(3, 5);
    CVQNavalUnit& fleet = Fleet({30, 30}, 5);
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 5);
    AddDivision(army, 0);
    fleet.LoadUnit(army);
    CVQUnit& wing = AddUnit(kUnitAir, kFirst, 2);
    AddDivision(wing, 12);
    // The air group boards from province 2 although the fleet lies in 5, and its base becomes the
    // fleet's province at once.
    fleet.LoadAirUnit(wing);
    EXPECT_EQ(wing.m_base, 5);
    fleet.GetMission().Assign(kMissionSeaTransport, 3, 0, 0.25f, false, true, CGameDate(), CGameDate());
    // EnterProvince is called directly, without the movement that leads up to it, so the province
    // the fleet comes from is set by hand.
    fleet.m_prevprov = 5;
    fleet.EnterProvince(3);
    EXPECT_EQ(fleet.GetLocation(), 3);
    EXPECT_EQ(army.GetLocation(), 3) << "landed at the port";
    EXPECT_EQ(army.m_carrier, nullptr);
    // Armies and air groups part ways here: the same arrival that lands the army leaves the air
    // group aboard and only moves its base from 5 to 3.
    EXPECT_EQ(wing.m_base, 3) << "the carried air group is based where the fleet is";
    EXPECT_EQ(wing.m_carrier, &fleet);
    fleet.m_prevprov = 3;
    fleet.EnterProvince(2);
    EXPECT_EQ(fleet.GetLocation(), 3) << "land without a naval base is never entered";
}

// A fleet at the end of its path runs its own mission step: a rebase makes the port its base.
TEST_F(NavalUnitTest, FleetArrivingOnARebaseTakesThePortAsItsBase) {
    StartGame();
    Province(3).AddBuilding(kBuildingTypeNavalBase, 1.0f);
    m_map->SetPort(3, 5);
    CVQNavalUnit& fleet = Fleet({30}, 5);
    fleet.GetMission().Assign(kMissionRebase, 3, 0, 0.25f, false, true, CGameDate(), CGameDate());
    fleet.m_prevprov = 5;
    // The path is empty, so 3 is the last stop and the mission step runs inside this call. No
    // SetBase call is made here: the base of 3 comes from the arrival.
    fleet.EnterProvince(3);
    ASSERT_EQ(fleet.GetLocation(), 3);
    EXPECT_EQ(fleet.m_base, 3);
}

TEST_F(NavalUnitTest, CancellingInAPortWithANavalBaseLandsTheArmies) {
    CVQNavalUnit& fleet = Fleet({30}, 3);
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 3);
    AddDivision(army, 0);
    fleet.LoadUnit(army);
    fleet.CancelAllMovement();
    EXPECT_EQ(army.m_carrier, &fleet) << "no naval base: the army stays aboard";
    Province(3).AddBuilding(kBuildingTypeNavalBase, 1.0f);
    // The same call on the same loaded fleet gives the other result, with the naval base as the
    // only difference.
    fleet.CancelAllMovement();
    EXPECT_EQ(army.m_carrier, nullptr);
    EXPECT_EQ(army.GetLocation(), 3);
}

TEST_F(NavalUnitTest, AirGroupsBoardAndLeaveTheCarrier) {
    CVQNavalUnit& fleet = Fleet({26}, 6);
    CVQUnit& wing = AddUnit(kUnitAir, kFirst, 6);
    AddDivision(wing, 12);
    wing.m_retreating = true;
    EXPECT_TRUE(fleet.LoadAirUnit(wing));
    EXPECT_TRUE(fleet.LoadAirUnit(wing)) << "aboard already";
    // The second call answers yes but adds no second entry. A doubled pointer would matter, since
    // the fleet deletes each unit it carries.
    EXPECT_EQ(fleet.m_carried, std::vector<CVQUnit*>{&wing});
    EXPECT_EQ(wing.GetLocation(), 0);
    EXPECT_FALSE(Province(6).GetUnitList().Contains(&wing));
    EXPECT_FALSE(wing.m_retreating);
    // The air group knows its carrier twice, by pointer and by id, and boarding has to set both.
    EXPECT_EQ(wing.AsAir()->m_carrierId, fleet.GetID());
    fleet.UnloadAirUnit(wing);
    EXPECT_TRUE(fleet.m_carried.empty());
    EXPECT_EQ(wing.m_carrier, nullptr);
    EXPECT_EQ(wing.m_prevprov, 0);
}

TEST_F(NavalUnitTest, DeletingALoadedFleetDeletesWhatItCarries) {
    CVQNavalUnit& fleet = Fleet({26, 30}, 6);
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 5);
    AddDivision(army, 0);
    fleet.LoadUnit(army);
    CVQUnit& wing = AddUnit(kUnitAir, kFirst, 6);
    AddDivision(wing, 12);
    fleet.LoadAirUnit(wing);
    // Both units must leave the fixture before the fleet goes, or the fleet and the fixture would
    // each delete them.
    HandOver(army);
    HandOver(wing);
    // The units are entered in their country's list by hand so that the last check can see them
    // leave it; a pointer left behind would outlive its unit.
    Country(kFirst).GetUnitList().AddTail(&army);
    Country(kFirst).GetUnitList().AddTail(&wing);
    const int before = CVQUnit::GetLiveCount();
    for (auto& unit : m_units)
        if (unit.get() == &fleet) unit.reset();
    // The three are the fleet, the army and the air group. Divisions do not count as units, or the
    // two ships and the two carried divisions would make it more.
    EXPECT_EQ(CVQUnit::GetLiveCount(), before - 3);
    EXPECT_TRUE(Country(kFirst).GetUnitList().IsEmpty()) << "the carried units left their country's list";
}

TEST_F(NavalUnitTest, BoardingTakesTheArmyOutOfItsBattles) {
    SetWar(kFirst, kSecond);
    CVQNavalUnit& fleet = Fleet({30}, 6);
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 5);
    AddDivision(army, 0);
    CVQID id;
    id.type = kIdTypeFirstDynamic;
    id.id = 9100;
    auto battle = std::make_unique<CVQCombat>(kBattleLand, id, 5);
    // The army joins as an attacker in the province where it stands. The link has two ends, the
    // unit's own state and the attackers' list of countries, and both are checked after boarding.
    battle->AddUnit(&army, true);
    ASSERT_TRUE(army.IsInCombat());
    fleet.LoadUnit(army);
    EXPECT_FALSE(army.IsInCombat());
    EXPECT_FALSE(battle->GetAttackers().HoldsCountry(kFirst));
    // Every machine boards the army, but only the host takes it out: the others hear it from the host.
    bool sent = false;
    // The type is tested before the event is decoded, since only this type carries combat unit
    // data. Nodes marked as removed can still be linked in the queue and are passed over.
    for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->GetType() == _CVQEVT_COMBAT_REMOVE_UNIT_ &&
            DecodeEvent<CVQCombatUnitEventData>(*node->value).unit == army.GetID())
            sent = true;
    EXPECT_TRUE(sent);
    // The scheduler is global, so the queued events are dropped before the army and the battle
    // they name are gone.
    g_scheduler.RemoveAll();
}

}  // namespace
