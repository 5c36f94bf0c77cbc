// The admiral's sea lanes: the threat of an area, the threatened areas it keeps, the wolfpacks it
// sends to the raiding areas and the anti-submarine plans it starts.
#include "NavalWorld.h"

#include "ai/operations/NavalASWPlan.h"
#include "core/Random.h"

namespace {

using namespace naval_world;

// Sets convoy routes, raids and fleets on the small coast and checks what the admiral makes of
// them. A threat is worked out for an area, the threatened areas are collected from these figures,
// and anti-submarine plans are started from that collection. Wolfpacks go the other way, to areas
// the admiral's preferences ignore. The tests call these steps directly instead of waiting for the
// admiral's ticks, so the order of the calls within a test matters.
class NavalThreatTest : public CNavalWorldTest {
protected:
    // Removed nodes can still be linked in the peon list, so the walk skips them; the cast then
    // leaves out peons of other kinds.
    std::vector<CAINavalASWPlan*> PlansOf(const CAIAdmiral& admiral) {
        std::vector<CAINavalASWPlan*> plans;
        for (auto* node = admiral.GetPeons().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value)
                if (auto* plan = dynamic_cast<CAINavalASWPlan*>(node->value)) plans.push_back(plan);
        return plans;
    }
};

TEST_F(NavalThreatTest, AnAreasThreatCountsRoutesRaidersAndRecentRaids) {
    CAIAdmiral& admiral = StartAdmiral();
    SetWar(true);
    AI(kFirst).GetRelation(kHuman).allied = 1;
    CVQUnit& raider = AddFleet(kSecond, 8, {kShipSubmarine, kShipSubmarine, kShipSubmarine});
    raider.GetMission().m_type = kMissionConvoyRaid;
    struct Case {
        const char* name;
        std::vector<int> routes7, routes8;
        int raidHoursAgo;  // -1: none; the game's hour is 06:00
        bool raiding;      // the enemy boats in 8 raid convoys
        float expected;
    } cases[] = {
        {"own route and a raid two days ago", {kFirst}, {}, 48, false, 5.0f + 4.0f * 3.0f},
        {"no route, a raid five days ago", {}, {}, 120, true, 0.0f},
        {"a raid at 23:00 three days ago counts that day", {}, {}, 55, false, 4.0f * 2.0f},
        {"a raid at 23:00 yesterday", {}, {}, 7, false, 4.0f * 4.0f},
        {"a raid at midnight today", {}, {}, 6, false, 4.0f * 5.0f},
        {"a raid at 23:00 five days ago is too old", {}, {}, 127, false, 0.0f},
        {"an allied route and raiders behind it", {kHuman}, {kSecond}, -1, true, 1.0f + 3.0f},
        {"raiders where the own route runs", {}, {kFirst}, -1, true, 5.0f + 3.0f},
        {"boats on another mission", {}, {kFirst}, -1, false, 5.0f},
        {"an enemy route counts nothing", {kSecond}, {}, -1, true, 0.0f},
    };
    // An own route adds 5, an allied one 1, and the three raiding boats add 3 only where such a
    // route runs. A recent raid adds 4 times 5 less its age in calendar days: at 06:00, 55 hours
    // back is 23:00 three days ago, so 4 * (5 - 3) = 8, although only two full days have passed.
    for (const Case& c : cases) {
        raider.GetMission().m_type = c.raiding ? kMissionConvoyRaid : kMissionNone;
        (*m_map)[7].convoyCountries = c.routes7;
        (*m_map)[8].convoyCountries = c.routes8;
        // A case without a raid still records this default date, because it has to replace the
        // raid left by the case before.
        CGameDate when;  // long ago
        if (c.raidHoursAgo >= 0) {
            when = GetCurrentDate();
            when.AddHours(-c.raidHoursAgo);
        }
        (*m_map)[7].RecordConvoyRaid(kFirst, when);
        EXPECT_FLOAT_EQ(admiral.GetAreaThreat(kAreaSouth), c.expected) << c.name;
    }
}

TEST_F(NavalThreatTest, ThreatenedAreasKeepTheFirstOfEqualThreatsAndSkipIgnoredAreas) {
    (*m_map)[5].convoyCountries = {kFirst};
    (*m_map)[7].convoyCountries = {kFirst};
    (*m_map)[9].convoyCountries = {kFirst, kFirst};
    Prefs().ignore = {kAreaWest};
    // Routes and preferences have to be in place before the start, since the threats are read
    // right after it without another scan. North and South both come to 5 and the map keeps one
    // area for a threat value, so the North, met first, stays.
    CAIAdmiral& admiral = StartAdmiral();
    EXPECT_EQ(admiral.GetThreatenedAreas(), (CAIAdmiral::CThreatMap{{5.0f, kAreaNorth}}));

    // A convoy loss enters its area even when ignored; an equal threat is dropped.
    admiral.OnConvoyLosses(&AI(kSecond), &(*m_map)[9]);
    EXPECT_EQ(admiral.GetThreatenedAreas(), (CAIAdmiral::CThreatMap{{10.0f, kAreaWest}, {5.0f, kAreaNorth}}));
    admiral.OnConvoyLosses(&AI(kFirst), &(*m_map)[7]);
    EXPECT_EQ(admiral.GetThreatenedAreas().size(), 2u);
    admiral.UpdateFleetTargets();
    EXPECT_EQ(admiral.wantedASWFleets, 2) << "two areas: 2 / 2 + 1";
}

TEST_F(NavalThreatTest, WolfpacksRaidTheIgnoredAreasWithEnemyRoutesAndNoEnemyHunters) {
    Prefs().ignore = {kAreaSouth};
    (*m_map)[8].convoyCountries = {kSecond, kSecond};
    CAIAdmiral& admiral = StartAdmiral();
    SetWar(true);
    CVQUnit& pack = AddFleet(kFirst, kHomePort, {kShipSubmarine, kShipSubmarine});
    admiral.ReceiveFleet(&pack);
    admiral.AssignWolfpacks();
    EXPECT_EQ(pack.GetMission().m_type, kMissionConvoyRaid);
    EXPECT_EQ(pack.GetMission().m_target, 7) << "the area's first province";
    EXPECT_EQ(pack.GetMission().m_scope, 1);

    // Ten enemy hunting ships: 4 - 8 is no score; the pack raiding there keeps its mission.
    CVQUnit& hunters = AddFleet(kSecond, 8, {});
    for (int i = 0; i < 10; ++i) hunters.AddDivision(kShipDestroyer, "Ship");
    hunters.GetMission().m_type = kMissionASW;
    CVQUnit& second = AddFleet(kFirst, kHomePort, {kShipSubmarine});
    admiral.ReceiveFleet(&second);
    admiral.AssignWolfpacks();
    EXPECT_EQ(second.GetMission().m_type, kMissionNone) << "no candidate is left";
    EXPECT_EQ(pack.GetMission().m_type, kMissionConvoyRaid);

    // At peace nothing is assigned.
    hunters.m_divisions.clear();
    // The hunters were emptied first, so their weight can no longer be the reason why the second
    // pack stays idle.
    SetWar(false);
    admiral.AssignWolfpacks();
    EXPECT_EQ(second.GetMission().m_type, kMissionNone);
}

TEST_F(NavalThreatTest, AWolfpackOutOfRangeCheatsFromItsOwnBaseOrRebasesToTheNearestOne) {
    // Has to exist before the Set calls below, which write straight into its matrix. It outlives
    // both rounds, so each round sets all three distances again.
    SNavalTable table;
    Prefs().ignore = {kAreaSouth};
    (*m_map)[8].convoyCountries = {kSecond};
    struct Case {
        float fromHome, fromSecond;
        int mission, target;
    } cases[] = {
        {10.0f, 30.0f, kMissionConvoyRaid, 7},  // the home base is nearest: sent anyway
        {30.0f, 10.0f, kMissionRebase, kSecondPort},
    };
    // The target 7 is out of reach in both rounds, and the base nearest to it decides. With 10
    // from home against 30 from the second port, moving would gain nothing and the pack raids
    // anyway; with 30 against 10 it rebases to the second port first.
    for (const Case& c : cases) {
        SNavalTable::Set(5, 7, 50.0f);  // beyond the boats' reach of 1
        SNavalTable::Set(kHomePort, 7, c.fromHome);
        SNavalTable::Set(kSecondPort, 7, c.fromSecond);
        CAIAdmiral& admiral = StartAdmiral();
        SetWar(true);
        CVQUnit& pack = AddFleet(kFirst, kHomePort, {kShipSubmarine});
        for (auto& boat : pack.m_divisions) boat->m_range = 100.0f;
        admiral.ReceiveFleet(&pack);
        admiral.AssignWolfpacks();
        EXPECT_EQ(pack.GetMission().m_type, c.mission);
        EXPECT_EQ(pack.GetMission().m_target, c.target);
        if (c.mission == kMissionRebase) {
            EXPECT_EQ(m_moves->LastOrderFor(pack), kSecondPort);
        }
        // The next round starts another admiral under the same king, so this one must stop running
        // first.
        admiral.Stop();
    }
}

TEST_F(NavalThreatTest, ReadyASWFleetsGuardTheWorstAreasAndTheRestJoinTheAttack) {
    (*m_map)[5].convoyCountries = {kFirst};
    CAIAdmiral& admiral = StartAdmiral();
    SetWar(true);
    CVQUnit& single = AddFleet(kFirst, 8, {kShipDestroyer});
    CVQUnit& far = AddFleet(kFirst, 8, {kShipDestroyer, kShipDestroyer});
    CVQUnit& many = AddFleet(kFirst, 8, {kShipDestroyer, kShipDestroyer, kShipDestroyer, kShipDestroyer, kShipDestroyer});
    CVQUnit& near = AddFleet(kFirst, 6, {kShipDestroyer, kShipDestroyer});
    for (CVQUnit* fleet : {&single, &far, &many, &near}) {
        // The mission is set before the admiral receives the fleet, because it decides that the
        // fleet is filed with the anti-submarine fleets, as the count of 4 below confirms.
        fleet->GetMission().m_type = kMissionASW;
        admiral.ReceiveFleet(fleet);
    }
    ASSERT_EQ(admiral.GetASWFleets().size(), 4u);
    const int wanted = admiral.wantedASWFleets;
    admiral.StartASWPlans();
    const auto plans = PlansOf(admiral);
    ASSERT_EQ(plans.size(), 1u) << "one threatened area";
    EXPECT_EQ(plans[0]->GetTarget(), &(*m_map)[5]);
    EXPECT_FLOAT_EQ(plans[0]->GetPriority(), 5.0f);
    EXPECT_TRUE(plans[0]->IsActive());
    // Province 6 is one link from the target 5, while the other fleets in 8 are three links away.
    EXPECT_EQ(near.m_agent, plans[0]) << "the nearest ready fleet";
    EXPECT_EQ(near.GetMission().m_type, kMissionASW);
    EXPECT_EQ(near.GetMission().m_target, 5);
    EXPECT_EQ(admiral.wantedASWFleets, wanted - 1);
    // Only the fleet of five ships stays in reserve for anti-submarine work; those of one and two
    // ships are handed over to the attack.
    EXPECT_EQ(admiral.GetASWFleets(), (std::vector<CVQUnit*>{&many}));
    EXPECT_EQ(admiral.GetAttackFleets(), (std::vector<CVQUnit*>{&single, &far}));

    // The guarded area is not entered again while its plan runs.
    admiral.ScanThreatenedAreas();
    // The route through 5 still gives the North a threat, so the empty map is due to the running
    // plan alone.
    EXPECT_TRUE(admiral.GetThreatenedAreas().empty());
}

}  // namespace
