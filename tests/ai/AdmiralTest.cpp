// The admiral's structure: fleet roles, fleet-size targets, base choice and the two tick chains.
#include "NavalWorld.h"

#include "core/Random.h"

namespace {

using namespace naval_world;

class AdmiralTest : public CNavalWorldTest {
protected:
    // Names every list that holds the fleet, not just the first, so a fleet left in two lists
    // gives a text such as "attack base" and fails the comparison with a single role. Fleets are
    // compared by address.
    static std::string RoleOf(const CAIAdmiral& admiral, const CVQUnit* fleet) {
        auto in = [&](const std::vector<CVQUnit*>& list) { return std::find(list.begin(), list.end(), fleet) != list.end(); };
        std::string roles;
        if (in(admiral.GetAttackFleets())) roles += "attack ";
        if (in(admiral.GetBaseFleets())) roles += "base ";
        if (in(admiral.GetASWFleets())) roles += "asw ";
        if (in(admiral.GetTransportFleets())) roles += "transport ";
        if (in(admiral.GetSubmarineFleets())) roles += "submarine ";
        // Each name was added with a space behind it, and the last of these is cut off: "attack "
        // becomes "attack".
        return roles.empty() ? "none" : roles.substr(0, roles.size() - 1);
    }
};

TEST_F(AdmiralTest, EachFleetTakesTheFirstRoleThatFits) {
    CAIAdmiral& admiral = StartAdmiral();
    // The submarines are offered first and lie at the home port, yet they don't use up its place
    // for a base fleet: the destroyer offered next still gets it.
    CVQUnit& pack = AddFleet(kFirst, kHomePort, {kShipSubmarine, kShipNuclearSubmarine});
    CVQUnit& first = AddFleet(kFirst, kHomePort, {kShipDestroyer});
    CVQUnit& second = AddFleet(kFirst, kHomePort, {kShipBattleship});
    CVQUnit& convoy = AddFleet(kFirst, 6, {kShipDestroyer, kShipTransport});
    CVQUnit& hunters = AddFleet(kFirst, 6, {kShipDestroyer, kShipDestroyer});
    CVQUnit& cruisers = AddFleet(kFirst, 6, {kShipHeavyCruiser});
    // Both fleets carry the same anti-submarine mission. The one with a transport still becomes a
    // transport fleet, so that role is tested before the mission is looked at.
    convoy.GetMission().m_type = kMissionASW;
    hunters.GetMission().m_type = kMissionASW;
    struct Case {
        CVQUnit* fleet;
        const char* role;
    } cases[] = {
        {&pack, "submarine"},  // all submarines, even at a base
        {&first, "base"},      // the first at the base lies there as a pool
        {&second, "attack"},   // the base already has its base fleet
        {&convoy, "transport"},
        {&hunters, "asw"},
        {&cruisers, "attack"},
    };
    // The order of the rows matters: the second fleet is an attack fleet only because the first
    // already holds the base role at the same port.
    for (const Case& c : cases) {
        EXPECT_TRUE(admiral.ReceiveFleet(c.fleet));
        EXPECT_EQ(RoleOf(admiral, c.fleet), c.role) << Types(*c.fleet).front();
        EXPECT_EQ(c.fleet->m_agent, &admiral);
        EXPECT_TRUE(admiral.GetFleetList()->Contains(c.fleet));
    }
    // Offering a fleet the admiral already holds succeeds and must not enter it in a second list.
    EXPECT_TRUE(admiral.ReceiveFleet(&second)) << "offered again";
    EXPECT_EQ(RoleOf(admiral, &second), "attack") << "a fleet holds one role at a time";
    admiral.ReleaseFleet(&second);
    EXPECT_EQ(RoleOf(admiral, &second), "none");
    EXPECT_FALSE(admiral.GetFleetList()->Contains(&second));

    CVQUnit& empty = AddFleet(kFirst, 6, {});
    EXPECT_FALSE(admiral.ReceiveFleet(&empty)) << "a fleet without ships is refused";
    // The second fleet has ships and was accepted before, so only the stopped admiral can explain
    // the refusal.
    admiral.Stop();
    EXPECT_FALSE(admiral.ReceiveFleet(&second)) << "an inactive admiral refuses fleets";
}

TEST_F(AdmiralTest, AttackFleetCountComesFromThePreferenceOrTheCountry) {
    // A preference of 0 leaves the number to the country's id: 3 for 1 and 49, 2 for 11, 1 for the
    // others tried. Any preference above 0 is meant to win, as in the last row, where 4 replaces
    // the 2 of country 11.
    struct Case {
        int country;
        int preference;
        int expected;
    } cases[] = {{1, 0, 3}, {49, 0, 3}, {11, 0, 2}, {5, 0, 1}, {2, 0, 1}, {11, 4, 4}};
    for (const Case& c : cases) {
        CVQAI country;
        country.SetID(CVQID(kIdTypeCountry, c.country));
        country.ai = std::make_unique<CVQPreferences>();
        country.ai->admiral.num_attack_fleets = c.preference;
        // The admiral is built directly on the country's king and never started, as the count
        // needs no ticks or bases. Being declared after the country, it is destroyed before it, so
        // its king outlives it.
        CAIAdmiral admiral(country.king.get());
        admiral.UpdateFleetTargets();
        EXPECT_EQ(admiral.attackFleetCount, c.expected) << c.country << " " << c.preference;
    }
}

TEST_F(AdmiralTest, DesiredFleetSizeFollowsTheHeavyShipsAndTheEnemyFleetsUpToThirty) {
    CAIAdmiral& admiral = StartAdmiral();
    Prefs().num_attack_fleets = 4;
    CVQUnit& fleet = AddFleet(kFirst, 5, {});
    for (int i = 0; i < 40; ++i) fleet.AddDivision(kShipBattleship, "Ship");
    // Were the destroyers counted, the size would be 2 x (70 / 4), which is over the cap of 30,
    // and not 20.
    for (int i = 0; i < 30; ++i) fleet.AddDivision(kShipDestroyer, "Ship");  // screens do not count
    admiral.ReceiveFleet(&fleet);
    admiral.UpdateFleetTargets();
    EXPECT_EQ(admiral.desiredFleetSize, 20) << "2 x (40 / 4)";

    CVQUnit& enemy = AddFleet(kSecond, 7, {});
    // For an enemy fleet every ship counts, screens too: these 25 destroyers give a size of 25,
    // while the own destroyers above added nothing.
    for (int i = 0; i < 25; ++i) enemy.AddDivision(kShipDestroyer, "Ship");
    admiral.UpdateFleetTargets();
    EXPECT_EQ(admiral.desiredFleetSize, 20) << "an enemy fleet counts only at war";
    SetWar(true);
    admiral.UpdateFleetTargets();
    // The larger of the two sizes is taken: 20 from the own heavy ships, 25 from the enemy.
    EXPECT_EQ(admiral.desiredFleetSize, 25) << "as big as the biggest enemy fleet";

    Prefs().num_attack_fleets = 1;
    // The own ships alone now ask for 2 x (40 + 60) / 1 = 200, far above the cap.
    for (int i = 0; i < 60; ++i) fleet.AddDivision(kShipTransport, "Ship");  // transports count
    admiral.UpdateFleetTargets();
    EXPECT_EQ(admiral.desiredFleetSize, 30) << "capped";

    // With 0 the number of attack fleets comes from the country again, which is 3 for id 1.
    Prefs().num_attack_fleets = 0;
    CVQUnit& few = AddFleet(kSecond, 7, {});
    (void)few;
    SetWar(false);
    // Shrinking keeps the first four ships, all battleships because those were added first. They
    // give less than 3 for three fleets, which is raised to 5. Peace has to be made before this,
    // or the enemy's 25 ships would still set the size.
    fleet.m_divisions.resize(4);
    admiral.UpdateFleetTargets();
    EXPECT_EQ(admiral.desiredFleetSize, 5) << "at least 5";
}

TEST_F(AdmiralTest, BasesComeFromThePreferenceWhileTheCountryHoldsThem) {
    CAIAdmiral& admiral = StartAdmiral();
    // The bases are already chosen when the admiral starts; the later calls of ChooseBases repeat
    // that choice after the world has changed.
    EXPECT_EQ(admiral.GetBaseProvinces(), (std::vector<int>{kHomePort, kSecondPort}));
    m_map->SetController(kSecondPort, kSecond);
    admiral.ChooseBases();
    EXPECT_EQ(admiral.GetBaseProvinces(), (std::vector<int>{kHomePort})) << "a base lost in war is passed over";
    // One good id is mixed with one beyond the map and one of a foreign port. The bad ones are
    // skipped one by one and don't spoil the rest of the list.
    Prefs().base = {kHomePort, 9000, kEnemyPort};
    admiral.ChooseBases();
    EXPECT_EQ(admiral.GetBaseProvinces(), (std::vector<int>{kHomePort})) << "ids off the map and foreign ports too";

    // Without a naval base at home the bases stay as they were.
    (*m_map)[kHomePort].SetNavalBase(nullptr);
    (*m_map)[kSecondPort].SetNavalBase(nullptr);
    admiral.ChooseBases();
    EXPECT_EQ(admiral.GetBaseProvinces(), (std::vector<int>{kHomePort}));
}

TEST_F(AdmiralTest, WithoutPreferredBasesTheBuiltInTableOrTheCapitalAreaDecides) {
    // The first country is id 1: of its built-in bases only sea province 5 lies on this map, and
    // the best own port for it is 1, beside it.
    Prefs().base.clear();
    AddFleet(kFirst, kHomePort, {kShipBattleship, kShipBattleship});
    CAIAdmiral& admiral = StartAdmiral();
    EXPECT_EQ(admiral.GetBaseProvinces(), (std::vector<int>{kHomePort}));
    EXPECT_EQ(admiral.GetBaseProvinces().size(), 1u) << "the ids of another map are passed over";

    // The second country (id 2) finds none of its built-in provinces here and, wanting two
    // bases, takes none from its capital's area.
    CAIAdmiral& french = StartAdmiral(kSecond);
    EXPECT_TRUE(french.GetBaseProvinces().empty());

    // A country without built-in bases takes the best naval base of its capital's area.
    auto other = std::make_unique<CVQAI>();
    other->SetID(CVQID(kIdTypeCountry, 5));
    other->ai = std::make_unique<CVQPreferences>();
    // The table of countries holds a plain pointer while the local variable owns the country, so
    // the entry must be cleared before the test ends.
    g_countries[5] = other.get();
    // Owner and controller on the map and the two lists of the country are separate records, and
    // nothing here links them, so all four are written for each province.
    for (int id : {kEnemyPort, kEnemyCapital}) {
        m_map->SetOwner(id, 5);
        m_map->SetController(id, 5);
        other->ownedprovinces.push_back(id);
        other->controlledprovinces.push_back(id);
    }
    other->capital = kEnemyCapital;
    {
        // The inner block ends this admiral's life while its country is still registered and still
        // holds the provinces.
        CAIAdmiral dutch(other->king.get());
        dutch.ChooseBases();
        // Both the port and the capital belong to the country, and the port is the one with a
        // naval base to choose.
        EXPECT_EQ(dutch.GetBaseProvinces(), (std::vector<int>{kEnemyPort}));
    }
    for (int id : {kEnemyPort, kEnemyCapital}) {
        m_map->SetOwner(id, kSecond);
        m_map->SetController(id, kSecond);
    }
    g_countries[5] = nullptr;
}

TEST_F(AdmiralTest, WithoutPortsEachChainComesBackWithItsOwnArgument) {
    // The provinces are taken away before the admiral starts, so it has no port from its first
    // tick on.
    AI(kFirst).ownedprovinces.clear();
    CAIAdmiral& admiral = StartAdmiral();
    // The fleet needs a ship when it is offered, since an empty one would be refused. It loses the
    // ship afterwards, which leaves the admiral holding an empty fleet.
    CVQUnit& empty = AddFleet(kFirst, 5, {kShipDestroyer});
    // The id is copied now because the fleet is destroyed during the next hour, after which the
    // reference may no longer be used.
    const CVQID emptyId = empty.GetID();
    admiral.ReceiveFleet(&empty);
    empty.m_divisions.clear();
    AdvanceHours(1);
    const auto ticks = Queued(_CVQEVT_AI_TICK_, admiral.GetID());
    // Each of the two chains must put exactly one successor in the queue: fewer would end a chain,
    // more would multiply it.
    ASSERT_EQ(ticks.size(), 2u);
    std::vector<int> arguments;
    for (CVQEvent* tick : ticks) {
        arguments.push_back(static_cast<CVQIntEvent*>(tick)->GetValue());
        // Without ports the delay is drawn from 200 values, from two days up to 247 hours.
        const int hours = tick->GetTotalHours() - GetCurrentDate().GetTotalHours();
        EXPECT_GE(hours, 48);
        EXPECT_LE(hours, 247);
    }
    // The delays are random, so either chain may come first in the queue; sorting makes the
    // comparison independent of that.
    std::sort(arguments.begin(), arguments.end());
    EXPECT_EQ(arguments, (std::vector<int>{0, 1})) << "the organisation chain stays one";
    EXPECT_EQ(CVQUnit::Find(emptyId), nullptr) << "empty fleets are disbanded";
    EXPECT_TRUE(admiral.GetFleetList()->IsEmpty());
}

TEST_F(AdmiralTest, ANavalPowerTicksEveryHourOrTwoAndOrganisesEveryDayOrTwo) {
    CAIAdmiral& admiral = StartAdmiral();
    AdvanceHours(1);
    const auto ticks = Queued(_CVQEVT_AI_TICK_, admiral.GetID());
    ASSERT_EQ(ticks.size(), 2u);
    for (CVQEvent* tick : ticks) {
        const int hours = tick->GetTotalHours() - GetCurrentDate().GetTotalHours();
        // The argument tells the chains apart: 0 is the organisation chain with its one or two
        // days, the other value the chain that runs every hour or two. Both delays count from the
        // hour in which the first ticks ran.
        if (static_cast<CVQIntEvent*>(tick)->GetValue() == 0) {
            EXPECT_TRUE(hours == 24 || hours == 48) << hours;
        } else {
            EXPECT_TRUE(hours == 1 || hours == 2) << hours;
        }
    }
}

TEST_F(AdmiralTest, SharedOperationsAnswerByTheirRules) {
    CAIAdmiral& admiral = StartAdmiral();
    // With c heavy ships and s screens, the number of ships is multiplied by a factor. The
    // balanced fleet has c = s = 1, a factor of 1 and so 3, its transport counting as a ship but
    // on neither side. In the screened fleet s = 3 just reaches c + 2, where the factor is still
    // 1, giving 4. The heavy fleet has 1 / 2 of 3, and without screens nothing is left.
    CVQUnit& balanced = AddFleet(kFirst, 5, {kShipBattleship, kShipDestroyer, kShipTransport});
    CVQUnit& screened = AddFleet(kFirst, 5, {kShipBattleship, kShipDestroyer, kShipDestroyer, kShipLightCruiser});
    CVQUnit& heavy = AddFleet(kFirst, 5, {kShipBattleship, kShipCarrier, kShipDestroyer});
    CVQUnit& bare = AddFleet(kFirst, 5, {kShipBattleship});
    EXPECT_FLOAT_EQ(CAIAdmiral::GetEffectiveStrength(balanced), 3.0f) << "one of each, transport counted";
    EXPECT_FLOAT_EQ(CAIAdmiral::GetEffectiveStrength(screened), 4.0f * 3.0f / 3.0f) << "s >= c + 2: (c + 2) / s";
    EXPECT_FLOAT_EQ(CAIAdmiral::GetEffectiveStrength(heavy), 3.0f * 0.5f) << "c >= s: s / c";
    EXPECT_FLOAT_EQ(CAIAdmiral::GetEffectiveStrength(bare), 0.0f);

    // The flags narrow the choice: submarines only, screens only, or no fleet carrier, though an
    // escort carrier is still accepted. Without flags, submarines and transports are passed over.
    // If no ship fits, the result is null, which the comparison turns into 0.
    struct PickCase {
        std::vector<int> ships;
        bool submarine, screens, noCarrier;
        int expected;  // 0: none
    } picks[] = {
        {{kShipBattleship, kShipSubmarine}, true, false, false, kShipSubmarine},
        {{kShipSubmarine, kShipBattleship}, false, false, false, kShipBattleship},
        {{kShipCarrier, kShipEscortCarrier, kShipBattleship}, false, false, true, kShipEscortCarrier},
        {{kShipCarrier, kShipBattleship}, false, false, true, kShipBattleship},
        {{kShipTransport, kShipHeavyCruiser}, false, false, false, kShipHeavyCruiser},
        {{kShipBattleship, kShipLightCruiser}, false, true, false, kShipLightCruiser},
        {{kShipBattleship, kShipTransport}, false, true, false, 0},
    };
    for (const PickCase& c : picks) {
        CVQUnit& fleet = AddFleet(kFirst, 5, {});
        for (int type : c.ships) fleet.AddDivision(type, "Ship");
        const CDivision* ship = CAIAdmiral::PickShip(fleet, c.submarine, c.screens, c.noCarrier);
        EXPECT_EQ(ship ? ship->m_type : 0, c.expected) << c.ships.front();
    }

    Prefs().return_org = 50.0f;
    Prefs().return_dmg = 60.0f;
    // The fleet must be fit to begin with, otherwise the three reasons tested below would show
    // nothing.
    EXPECT_FALSE(admiral.NeedsReturn(balanced));
    balanced.m_divisions[1]->m_organisation = 24.0f;
    EXPECT_TRUE(admiral.NeedsReturn(balanced)) << "organisation below half";
    // Each fault sits in one ship alone and is put right before the next is made, so every answer
    // has a single cause and one bad ship is enough.
    balanced.m_divisions[1]->m_organisation = 50.0f;
    balanced.m_divisions[2]->m_strength = 59.0f;
    EXPECT_TRUE(admiral.NeedsReturn(balanced)) << "strength below 60 %";
    balanced.m_divisions[2]->m_strength = 100.0f;
    balanced.m_divisions[0]->m_outOfFuel = true;
    EXPECT_TRUE(admiral.NeedsReturn(balanced)) << "out of oil";

    Prefs().core = {6};
    EXPECT_TRUE(admiral.IsCoreArea(6));
    EXPECT_TRUE(admiral.IsCoreArea(5)) << "a neighbour of a core province";
    EXPECT_FALSE(admiral.IsCoreArea(8));

    EXPECT_EQ(admiral.FindNearestBase(bare, false), kHomePort) << "sea 5 lies below port 1";
    bare.SetLocation(7);
    EXPECT_EQ(admiral.FindNearestBase(bare, false), kSecondPort);
    // The core moves to 9 and the fleet stays at 7. The nearest base from there is kSecondPort, so
    // the answer kHomePort can only come from the limit to core waters.
    Prefs().core = {9};
    EXPECT_EQ(admiral.FindNearestBase(bare, true), kHomePort) << "only bases on core waters";
    // The core at 9 is still in force here. From 8 the nearest own province is kSecondPort, and
    // with the second argument set the answer moves to kHomePort.
    EXPECT_EQ(admiral.FindNearestOwnProvince(8, false), kSecondPort);
    EXPECT_EQ(admiral.FindNearestOwnProvince(8, true), kHomePort);
}

}  // namespace

namespace {

using namespace naval_world;

// An empty fixture class, there only to give these tests a suite name of their own.
class AdmiralControlTest : public CNavalWorldTest {};

// A country whose forces a human player commands keeps its admiral idle: its plans end and both
// chains come back a day to three days later with their own arguments.
TEST_F(AdmiralControlTest, UnderAHumansMilitaryControlPlansEndAndTheChainsWait) {
    CAIAdmiral& admiral = StartAdmiral();
    SetWar(true);
    (*m_map)[5].convoyCountries = {kFirst};
    CVQUnit& hunters = AddFleet(kFirst, 6, {kShipDestroyer, kShipDestroyer});
    hunters.GetMission().m_type = kMissionASW;
    admiral.ReceiveFleet(&hunters);
    // The threatened areas are scanned before the plans are started. The war, the convoy country
    // at 5 and the fleet on anti-submarine duty set the scene for both steps.
    admiral.ScanThreatenedAreas();
    admiral.StartASWPlans();
    // If no plan had taken the fleet, its agent would be the admiral all along, and the later
    // check that it was given back would pass without any cancellation.
    ASSERT_NE(hunters.m_agent, &admiral) << "a plan holds it";
    AI(kFirst).control[kHuman] = true;
    // The flag is global and would outlast the test, which is why it is set back to 0 at the end.
    g_humanPlayerFlags[kHuman] = 1;
    // Both ticks are called directly instead of through the queue, so time stands still and the
    // ticks posted at the start are still waiting beside the new ones.
    admiral.NotifyTick(0);
    admiral.NotifyTick(1);
    EXPECT_EQ(hunters.m_agent, &admiral) << "the plan was cancelled and gave its fleet back";
    std::vector<CVQEvent*> ticks;  // those of the start are an hour ahead
    for (CVQEvent* tick : Queued(_CVQEVT_AI_TICK_, admiral.GetID()))
        if (tick->GetTotalHours() > GetCurrentDate().GetTotalHours() + 1) ticks.push_back(tick);
    // Only the postponed ticks are left after the filter, one for each of the two calls above.
    ASSERT_EQ(ticks.size(), 2u);
    for (CVQEvent* tick : ticks) {
        const int hours = tick->GetTotalHours() - GetCurrentDate().GetTotalHours();
        // The wait is drawn from 48 values, 24 to 71 hours, so it ends just short of three full
        // days.
        EXPECT_GE(hours, 24);
        EXPECT_LE(hours, 71);
    }
    // Two different values mean that each chain kept its own argument; two equal ones would mean
    // that one chain had turned into the other.
    EXPECT_NE(static_cast<CVQIntEvent*>(ticks[0])->GetValue(), static_cast<CVQIntEvent*>(ticks[1])->GetValue());
    g_humanPlayerFlags[kHuman] = 0;
    RunImmediate();  // the plan's deletion
}

}  // namespace
