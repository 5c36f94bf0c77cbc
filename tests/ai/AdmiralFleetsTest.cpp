// The admiral's fleet organisation, on the worked examples of its rules.
#include "NavalWorld.h"

namespace {

using namespace naval_world;

// Drives a computer admiral over small made-up fleets and checks which ships change fleet and
// which role list each fleet ends in. The tests start the admiral, build fleets, hand them over
// with ReceiveFleet, then call an organisation step and read the lists. ReceiveFleet picks the
// role from what the fleet is at that moment, so ships, mission and location are set before it.
// Fleet targets are likewise computed or written by hand before the step that reads them. Most
// checks compare exact order, of ships within a fleet and of fleets within a list, so the order of
// receipt matters too.
class AdmiralFleetsTest : public CNavalWorldTest {
protected:
    static int Count(const CVQUnit& fleet, int type) { return fleet.CountDivisionsOfType(type); }
    // The fleets of the country standing in the province, the given one left out.
    std::vector<CVQUnit*> OthersAt(int province, const CVQUnit* except) {
        std::vector<CVQUnit*> found;
        // Fleets the admiral makes have no variable in the test, so they are found by walking the
        // country's unit list. Nodes marked removed, empty nodes and units marked deleted are
        // passed over, otherwise a fleet on its way out would be counted as a new one.
        for (auto* node = AI(kFirst).GetUnitList().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value != except && node->value->GetLocation() == province &&
                !node->value->m_deleted)
                found.push_back(node->value);
        return found;
    }
};

TEST_F(AdmiralFleetsTest, TransportFleetsShedWarshipsAndTakeScreens) {
    // Naming one base takes the second port out of the bases; the other tests leave this
    // preference alone and use that port as a base.
    Prefs().base = {kHomePort};
    CAIAdmiral& admiral = StartAdmiral();
    // Port 2 is no base and holds no base fleet: the surplus goes to a new fleet.
    CVQUnit& convoy = AddFleet(kFirst, kSecondPort,
                               {kShipBattleship, kShipDestroyer, kShipDestroyer, kShipDestroyer, kShipDestroyer,
                                kShipDestroyer, kShipTransport, kShipTransport, kShipTransport});
    // The mission does not decide here: a fleet with transports goes to the transport list even
    // with an ASW mission, as the assertion on the list confirms.
    convoy.GetMission().m_type = kMissionASW;
    ASSERT_TRUE(admiral.ReceiveFleet(&convoy));
    ASSERT_EQ(admiral.GetTransportFleets(), (std::vector<CVQUnit*>{&convoy}));
    admiral.OrganiseTransportFleets();
    EXPECT_EQ(Count(convoy, kShipTransport), 3);
    // Three transports keep three destroyers, so of the five destroyers two are surplus and leave
    // together with the battleship.
    EXPECT_EQ(Count(convoy, kShipDestroyer), 3);
    EXPECT_EQ(Count(convoy, kShipBattleship), 0);
    const auto made = OthersAt(kSecondPort, &convoy);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Types(*made[0]), (std::vector<int>{kShipBattleship, kShipDestroyer, kShipDestroyer}));
    EXPECT_EQ(made[0]->m_agent, &admiral) << "the new fleet is given a role";

    // At the base, a transport fleet short of screens takes every screen of the base fleet.
    CVQUnit& pool = AddFleet(kFirst, kHomePort, {kShipDestroyer, kShipDestroyer, kShipDestroyer, kShipLightCruiser});
    CVQUnit& troopships = AddFleet(kFirst, kHomePort,
                                   {kShipTransport, kShipTransport, kShipTransport, kShipTransport, kShipDestroyer});
    // The pool gets no mission and becomes the base fleet of the port; the troopships, in the same
    // port, must stay out of that list to be the ones that are filled.
    troopships.GetMission().m_type = kMissionASW;
    admiral.ReceiveFleet(&pool);
    admiral.ReceiveFleet(&troopships);
    ASSERT_EQ(admiral.GetBaseFleets(), (std::vector<CVQUnit*>{&pool}));
    admiral.OrganiseTransportFleets();
    // The one destroyer it had plus three destroyers and a light cruiser from the pool make five.
    // That is more than its four transports, so taking from a base fleet does not stop at one
    // screen for each transport.
    EXPECT_EQ(Count(troopships, kShipDestroyer) + Count(troopships, kShipLightCruiser), 5);
    EXPECT_TRUE(pool.m_divisions.empty());
}

TEST_F(AdmiralFleetsTest, ASWFleetsComeOutOfBaseFleetsWithALeaderAndTwoDestroyers) {
    CAIAdmiral& admiral = StartAdmiral();
    CVQUnit& lone = AddFleet(kFirst, kHomePort, {kShipDestroyer});
    CVQUnit& mixed = AddFleet(kFirst, kSecondPort,
                              {kShipDestroyer, kShipDestroyer, kShipDestroyer, kShipHeavyCruiser, kShipLightCruiser});
    // The lone destroyer is received first, so it is walked first and its ASW fleet is the one at
    // index 0 below.
    admiral.ReceiveFleet(&lone);
    admiral.ReceiveFleet(&mixed);
    admiral.UpdateFleetTargets();
    ASSERT_EQ(admiral.wantedASWFleets, 1);
    admiral.OrganiseSpecialFleets();
    // With one fleet wanted, two are made: the count is not looked at again after the first base
    // fleet has given its ships.
    ASSERT_EQ(admiral.GetASWFleets().size(), 2u) << "the want is tested once, before the base fleets are walked";
    const CVQUnit& first = *admiral.GetASWFleets()[0];
    const CVQUnit& second = *admiral.GetASWFleets()[1];
    EXPECT_EQ(Types(first), (std::vector<int>{kShipDestroyer})) << "one destroyer gives a one-ship fleet";
    EXPECT_EQ(Types(second), (std::vector<int>{kShipHeavyCruiser, kShipDestroyer, kShipDestroyer}));
    // Five ships less the heavy cruiser and two destroyers leave one destroyer and the light
    // cruiser.
    EXPECT_EQ(Types(mixed), (std::vector<int>{kShipDestroyer, kShipLightCruiser}));
}

TEST_F(AdmiralFleetsTest, WolfpacksKeepStacksOfThreeAndHealthyBoats) {
    CAIAdmiral& admiral = StartAdmiral();
    CVQUnit& big = AddFleet(kFirst, kSecondPort, {kShipSubmarine, kShipSubmarine, kShipSubmarine, kShipSubmarine,
                                                  kShipNuclearSubmarine});
    CVQUnit& pool = AddFleet(kFirst, kHomePort,
                             {kShipDestroyer, kShipSubmarine, kShipSubmarine, kShipSubmarine, kShipNuclearSubmarine});
    CVQUnit& small = AddFleet(kFirst, kHomePort, {kShipSubmarine});
    CVQUnit& worn = AddFleet(kFirst, 8, {kShipSubmarine, kShipSubmarine});
    // Both boats are made weak, so the pack has no healthy boat to keep back.
    for (auto& boat : worn.m_divisions) boat->m_strength = 10.0f;
    for (CVQUnit* fleet : {&big, &pool, &small, &worn}) admiral.ReceiveFleet(fleet);
    // Only the fleet with a destroyer among its boats is a base fleet; the pure submarine fleets
    // in port are not.
    ASSERT_EQ(admiral.GetBaseFleets(), (std::vector<CVQUnit*>{&pool}));
    admiral.OrganiseSubmarineFleets();
    // Five boats are two over the stack of three, and those two form the new pack at the same
    // port.
    EXPECT_EQ(big.m_divisions.size(), 3u);
    const auto split = OthersAt(kSecondPort, &big);
    ASSERT_EQ(split.size(), 1u);
    EXPECT_EQ(Types(*split[0]), (std::vector<int>{kShipNuclearSubmarine, kShipSubmarine})) << "the last two, last first";
    EXPECT_EQ(admiral.GetSubmarineFleets().back(), split[0]);
    EXPECT_EQ(Types(small), (std::vector<int>{kShipSubmarine, kShipNuclearSubmarine, kShipSubmarine}))
        << "the base fleet's last two submarines, last first";
    // The pool gives just the two boats that bring the single submarine up to three, and keeps its
    // other two.
    EXPECT_EQ(Types(pool), (std::vector<int>{kShipDestroyer, kShipSubmarine, kShipSubmarine}));
    EXPECT_EQ(worn.m_divisions.size(), 2u) << "a pack of only weak boats keeps them: it goes home whole";

    // One healthy boat: the weak ones leave for a new fleet.
    worn.AddDivision(kShipSubmarine, "Ship")->m_maxStrength = 100.0f;
    worn.m_divisions.back()->m_strength = 100.0f;
    admiral.OrganiseSubmarineFleets();
    // Three boats are within the stack size, so this split comes from strength alone: the healthy
    // boat stays and the two weak ones go.
    EXPECT_EQ(worn.m_divisions.size(), 1u);
    EXPECT_EQ(OthersAt(8, &worn).size(), 1u);
}

TEST_F(AdmiralFleetsTest, SurplusAttackFleetsRetireWeakestFirstAndGoToABase) {
    CAIAdmiral& admiral = StartAdmiral();
    admiral.UpdateFleetTargets();
    // Five fleets are handed over below against a target of three, so two must retire.
    ASSERT_EQ(admiral.attackFleetCount, 3);
    // Effective strengths 2, 1.5, 3, 1.33 and 4; no fleet can hunt submarines.
    const std::vector<std::vector<int>> ships = {
        {kShipBattleship, kShipLightCruiser},
        {kShipBattleship, kShipBattleship, kShipLightCruiser},
        {kShipBattleship, kShipLightCruiser, kShipLightCruiser},
        {kShipBattleship, kShipBattleship, kShipBattleship, kShipLightCruiser},
        {kShipBattleship, kShipBattleship, kShipLightCruiser, kShipLightCruiser},
    };
    std::vector<CVQUnit*> fleets;
    for (const auto& list : ships) {
        // The fleet is made empty and gets its ships before ReceiveFleet, because the role depends
        // on them. Province 8 is away from any base, so no base fleet can fill these fleets or
        // take ships from them.
        CVQUnit& fleet = AddFleet(kFirst, 8, {});
        for (int type : list) fleet.AddDivision(type, "Ship");
        admiral.ReceiveFleet(&fleet);
        fleets.push_back(&fleet);
    }
    admiral.OrganiseAttackFleets();
    // Strengths 2, 4 and 3 remain. The last fleet received now stands where the retired fleets[1]
    // stood, so the list does not keep the order of receipt.
    EXPECT_EQ(admiral.GetAttackFleets(), (std::vector<CVQUnit*>{fleets[0], fleets[4], fleets[2]}));
    EXPECT_EQ(admiral.GetRetiredFleets(), (std::vector<CVQUnit*>{fleets[1], fleets[3]}));
    EXPECT_TRUE(admiral.GetASWFleets().empty());

    // The first retired fleet sails to its nearest base, one fleet per call; there it joins the
    // base fleets.
    admiral.RetireAttackFleet();
    EXPECT_EQ(m_moves->LastOrderFor(*fleets[1]), kSecondPort);
    // An order to sail does not end the retirement; the fleet stays at the front until a later
    // call finds it at the base.
    EXPECT_EQ(admiral.GetRetiredFleets().front(), fleets[1]);
    // The voyage is replaced by setting the location, which is what the next call looks at.
    fleets[1]->SetLocation(kSecondPort);
    admiral.RetireAttackFleet();
    EXPECT_EQ(admiral.GetBaseFleets(), (std::vector<CVQUnit*>{fleets[1]}));
    EXPECT_EQ(admiral.GetRetiredFleets(), (std::vector<CVQUnit*>{fleets[3]}));
}

TEST_F(AdmiralFleetsTest, ASubmarineHuntingSurplusFleetBecomesAnASWFleetFirst) {
    CAIAdmiral& admiral = StartAdmiral();
    // The preference must be set before UpdateFleetTargets, which derives the number of attack
    // fleets from it.
    Prefs().num_attack_fleets = 1;
    CVQUnit& battle = AddFleet(kFirst, 8, {kShipBattleship, kShipLightCruiser});
    CVQUnit& big = AddFleet(kFirst, 8, {kShipDestroyer, kShipDestroyer, kShipDestroyer});
    CVQUnit& small = AddFleet(kFirst, 8, {kShipDestroyer, kShipDestroyer});
    for (CVQUnit* fleet : {&battle, &big, &small}) admiral.ReceiveFleet(fleet);
    admiral.UpdateFleetTargets();
    admiral.OrganiseAttackFleets();
    // The battleship fleet also has two ships, but it cannot hunt submarines, so the fewest ships
    // are sought only among the two destroyer fleets.
    EXPECT_EQ(admiral.GetASWFleets(), (std::vector<CVQUnit*>{&small})) << "the fewest ships";
    EXPECT_EQ(admiral.GetRetiredFleets(), (std::vector<CVQUnit*>{&big})) << "then the weakest (no capital ship) retires";
    EXPECT_EQ(admiral.GetAttackFleets(), (std::vector<CVQUnit*>{&battle}));
}

TEST_F(AdmiralFleetsTest, AttackFleetsAtTheirBaseAreFilledAndTrimmed) {
    CAIAdmiral& admiral = StartAdmiral();
    // A base fleet of nothing an attack fleet takes: a submarine and an empty transport.
    CVQUnit& pool = AddFleet(kFirst, kHomePort, {kShipSubmarine, kShipTransport});
    admiral.ReceiveFleet(&pool);
    struct Case {
        int capitals, screens, desired;
        // The ships left after the step: the smallest of what the fleet has, 2c + 1 for c capital
        // ships, and the desired size.
        int kept;
    } cases[] = {
        {20, 0, 30, 20},  // 2c + 1 = 41: the fleet keeps its 20
        {2, 10, 30, 5},   // 2c + 1 = 5
        {20, 0, 12, 12},  // the desired size when smaller
    };
    // The case with a desired size of 30 and only 20 ships needs a pool with nothing to give, or
    // the fleet would be filled instead of left at 20.
    for (const Case& c : cases) {
        CVQUnit& fleet = AddFleet(kFirst, kHomePort, {});
        for (int i = 0; i < c.capitals; ++i) fleet.AddDivision(kShipBattleship, "Ship");
        for (int i = 0; i < c.screens; ++i) fleet.AddDivision(kShipDestroyer, "Ship");
        admiral.ReceiveFleet(&fleet);
        ASSERT_EQ(admiral.GetAttackFleets().back(), &fleet);
        // The target follows the current number of attack fleets, so none is surplus and the step
        // trims the fleet rather than retiring it.
        admiral.attackFleetCount = static_cast<int>(admiral.GetAttackFleets().size());
        admiral.desiredFleetSize = c.desired;
        admiral.OrganiseAttackFleets();
        EXPECT_EQ(static_cast<int>(fleet.m_divisions.size()), c.kept) << c.capitals << "+" << c.screens;
        // Gives 20, 2 and 12: in the second case both battleships stay and seven of the ten
        // destroyers leave.
        EXPECT_EQ(Count(fleet, kShipBattleship), std::min(c.capitals, c.kept)) << "screens leave first when outnumbering";
        // The fleet is released and moved out of port so that the next case starts without it.
        admiral.ReleaseFleet(&fleet);
        fleet.SetLocation(8);
    }
}

TEST_F(AdmiralFleetsTest, AnAttackFleetShortOfShipsFillsFromTheBaseFleet) {
    CAIAdmiral& admiral = StartAdmiral();
    CVQUnit& pool = AddFleet(kFirst, kHomePort,
                             {kShipDestroyer, kShipBattleship, kShipDestroyer, kShipSubmarine, kShipLightCruiser});
    CVQUnit& fleet = AddFleet(kFirst, kHomePort, {kShipBattleship, kShipDestroyer});
    admiral.ReceiveFleet(&pool);
    admiral.ReceiveFleet(&fleet);
    // One attack fleet is wanted and one exists, so it is filled and not retired.
    admiral.attackFleetCount = 1;
    admiral.desiredFleetSize = 5;
    admiral.OrganiseAttackFleets();
    // c 1, s 1: a screen (c >= s), then the battleship (c < s), then a screen again.
    EXPECT_EQ(Types(fleet), (std::vector<int>{kShipBattleship, kShipDestroyer, kShipDestroyer, kShipBattleship,
                                              kShipDestroyer}));
    // The light cruiser is a screen too, but the fleet has reached its five ships; the submarine
    // is not a ship an attack fleet takes.
    EXPECT_EQ(Types(pool), (std::vector<int>{kShipSubmarine, kShipLightCruiser}));
}

TEST_F(AdmiralFleetsTest, IdleASWFleetsAtABaseJoinTheBaseFleetsButALoneOneStays) {
    CAIAdmiral& admiral = StartAdmiral();
    CVQUnit& lone = AddFleet(kFirst, 8, {kShipDestroyer});
    lone.GetMission().m_type = kMissionASW;
    admiral.ReceiveFleet(&lone);
    // The ASW mission was needed only to get the role. Clearing it and moving the fleet to a base
    // makes it idle there, which is the state the next call tests.
    lone.GetMission().m_type = kMissionNone;
    lone.SetLocation(kSecondPort);
    admiral.ReturnIdleASWFleets();
    EXPECT_EQ(admiral.GetASWFleets(), (std::vector<CVQUnit*>{&lone})) << "a lone ASW fleet is never merged";

    // A second ASW fleet is what allows the first to be given up; nothing about the first one
    // changes.
    CVQUnit& other = AddFleet(kFirst, 8, {kShipDestroyer, kShipDestroyer});
    other.GetMission().m_type = kMissionASW;
    admiral.ReceiveFleet(&other);
    admiral.ReturnIdleASWFleets();
    EXPECT_EQ(admiral.GetBaseFleets(), (std::vector<CVQUnit*>{&lone})) << "no base fleet there: it becomes one";
    // Joining the base fleets also takes the fleet out of the admiral's own unit list, not only
    // out of the ASW list.
    EXPECT_FALSE(admiral.GetFleetList()->Contains(&lone));
    EXPECT_EQ(admiral.GetASWFleets(), (std::vector<CVQUnit*>{&other}));
    EXPECT_EQ(m_moves->LastOrderFor(other), kSecondPort) << "an idle one away from a base sails there";
}

}  // namespace

namespace {

using namespace naval_world;

class AdmiralFleetsGoneTest : public CNavalWorldTest {};

// A retired fleet merged into the base fleet is deleted when the merge runs: no role list may
// still name it when the next organisation step reads them.
TEST_F(AdmiralFleetsGoneTest, MergedFleetsLeaveEveryRoleListBeforeTheNextStep) {
    CAIAdmiral& admiral = StartAdmiral();
    CVQUnit& pool = AddFleet(kFirst, kHomePort, {kShipDestroyer, kShipBattleship});
    CVQUnit& keep = AddFleet(kFirst, 8, {kShipBattleship, kShipBattleship, kShipDestroyer, kShipDestroyer});
    CVQUnit& surplus = AddFleet(kFirst, kHomePort, {kShipBattleship, kShipLightCruiser});
    for (CVQUnit* fleet : {&pool, &keep, &surplus}) admiral.ReceiveFleet(fleet);
    // The identity is copied now because the unit itself is gone when it is looked up later.
    const CVQID gone = surplus.GetID();
    // The targets are written directly: one attack fleet leaves one surplus, and no wanted ASW
    // fleet leaves retirement as its only way out. The kept fleet is the stronger, four ships
    // against two.
    admiral.attackFleetCount = 1;
    admiral.wantedASWFleets = 0;
    admiral.OrganiseAttackFleets();
    ASSERT_EQ(admiral.GetRetiredFleets(), (std::vector<CVQUnit*>{&surplus}));
    admiral.RetireAttackFleet();  // at its base, beside a base fleet: merged into it
    // The merge waits in the scheduler, so the fleet exists until this runs what is due.
    RunImmediate();
    ASSERT_EQ(CVQUnit::Find(gone), nullptr) << "the merge ran";
    // The pool's two ships and the two of the merged fleet.
    EXPECT_EQ(pool.m_divisions.size(), 4u);
    // Kept only as an address to look for in the lists; the unit behind it no longer exists and
    // must not be read.
    const CVQUnit* dead = &surplus;
    for (const auto* list : {&admiral.GetAttackFleets(), &admiral.GetBaseFleets(), &admiral.GetRetiredFleets(),
                             &admiral.GetASWFleets(), &admiral.GetSubmarineFleets(), &admiral.GetTransportFleets()})
        EXPECT_EQ(std::count(list->begin(), list->end(), dead), 0);
    EXPECT_FALSE(admiral.GetFleetList()->Contains(const_cast<CVQUnit*>(dead)));
    // These calls have no expectations of their own: they walk the role lists once more, where an
    // entry left for the deleted fleet would be used.
    admiral.OrganiseSpecialFleets();
    admiral.OrganiseAttackFleets();
    admiral.RunAttackFleets();
}

}  // namespace
