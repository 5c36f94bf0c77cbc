// A war on two machines (TwoMachineHarness.h): convoy raids, whose fight only the host holds, a
// landing from the sea, and the war's other steps must leave the same game on the host and on the
// client.
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "military/Convoy.h"
#include "military/MissionEvents.h"
#include "military/Unit.h"
#include "military/UnitEvents.h"
#include "military/UnitList.h"
#include "rules/Global.h"
#include "world/Province.h"

#include "TwoMachineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The sea zone of the English supply convoy's path (Scapa Flow to the Channel) where the German
// submarines lie in this copy of the sample world.
constexpr int kRaidedSea = 2944;
// The last sea zone of the English trade convoy's path into its home port, which carries eight
// transports from the war's first hour.
constexpr int kTradeLaneSea = 2994;

class WarOnTwoMachinesTest : public ::testing::Test {
protected:
    void SetUp() override { m_harness = std::make_unique<CTwoMachineHarness>("vq_war_two_machines_"); }
    void TearDown() override { m_harness.reset(); }

    STwoMachineRun Play(bool host, int days, const std::vector<TwoMachineBatch>& hostBatches,
                        const std::function<void(int hour)>& orders, const STwoMachineExtras& extras) {
        STwoMachineRun run = m_harness->Play(host, days, hostBatches, orders, "scenarios\\1936.vqg", extras);
        for (const std::string& failure : run.failures) ADD_FAILURE() << "not so: " << failure;
        return run;
    }

    // The host's netlog lines of refused client events, the log closed first.
    std::vector<std::string> RefusedLines() const {
        CloseLogFiles();
        std::ifstream log(m_harness->Root() / "netlog.txt");
        std::vector<std::string> refused;
        for (std::string line; std::getline(log, line);)
            if (line.rfind("Refused", 0) == 0) refused.push_back(line);
        return refused;
    }

    std::unique_ptr<CTwoMachineHarness> m_harness;
};

// The German submarine flotilla, found by its name.
CVQUnit* GermanSubmarines() {
    CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    if (!germany) return nullptr;
    for (auto* node = germany->GetUnitList().GetHeadNode(); node; node = node->next)
        if (CVQUnit* unit = node->removed ? nullptr : node->value; unit && std::string(unit->GetName()) == "1. U-Flottille")
            return unit;
    return nullptr;
}

// Germany goes to war with England in the first hour, and its submarines raid the sea zone
// they lie on from the next.
void RaidTheSea(int hour, int sea) {
    if (hour == 0) {
        CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
        ASSERT_NE(germany, nullptr);
        germany->RequestDeclareWar(CountryIdFromTag("ENG"));
    }
    if (hour != 1) return;
    CVQUnit* submarines = GermanSubmarines();
    ASSERT_NE(submarines, nullptr);
    ASSERT_EQ(submarines->GetLocation(), sea);
    SMissionOrder order;
    order.type = kMissionConvoyRaid;
    order.target = sea;
    order.unit = submarines->GetID();
    order.percentage = 0.2f;
    order.night = true;
    order.start = GetCurrentDate();
    order.end = CGameDate(0, 0, 0, 9999);
    CVQEvent::ProcessBroadcastNow(MakeMissionEvent(submarines->GetID(), order));
}

void RaidTheEnglishLane(int hour) { RaidTheSea(hour, kRaidedSea); }

// Germany is a person's (no computer player takes the submarines home). The flotilla lies on the
// last sea zone before the English convoys' port, which no re-routing avoids, and its fights
// cost it a day of stocks each: applied on the host in its hour while the client applied them
// after its hour's upkeep, they left the two machines' stocks apart.
TEST_F(WarOnTwoMachinesTest, ConvoyRaidsTakeEffectAtTheSamePointOfTheHourOnBothMachines) {
    ASSERT_TRUE(m_harness->EditWorldFile(fs::path("scenarios") / "data" / "1936_countries.txt",
                                         "location = 418\n\t\tbase = 418",
                                         "location = " + std::to_string(kRaidedSea) + "\n\t\tbase = 418"))
        << "the sample world has no German submarine flotilla at its base";
    // Sharper eyes than the sample world's boats have, so the raids find the convoys they lie on.
    ASSERT_TRUE(m_harness->EditWorldFile(fs::path("db") / "units" / "divisions" / "submarine.txt",
                                         "surfacedetectioncapability = 2", "surfacedetectioncapability = 60"));
    STwoMachineExtras extras;
    extras.clientCountry = CountryIdFromTag("GER");
    const STwoMachineRun host = Play(true, 10, {}, RaidTheEnglishLane, extras);
    ASSERT_FALSE(host.save.empty());
    const auto sent = [&host](int type) { return std::count(host.sentTypes.begin(), host.sentTypes.end(), type); };
    // Each fight with a found convoy gives the raider its experience and costs it its stocks.
    EXPECT_GE(sent(_CVQEVT_GAIN_UNIT_EXP_), 2) << "the submarines fought fewer than two raids";
    EXPECT_GE(sent(_CVQEVT_DIVISION_STOCK_LOSSES_), 2);
    // The flotilla waits for the next raid the host drew: both saves must carry that date.
    EXPECT_NE(host.save.find("next_raid"), std::string::npos) << "the raider's next raid is not saved";
    const STwoMachineRun client = Play(false, 0, host.batches, {}, extras);
    ASSERT_FALSE(client.save.empty());
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// What the raids sank, as this machine counts it: the ships Germany's raiders are credited with
// and the ships left in England's convoys.
std::string SunkByGermanRaiders() {
    if (!g_global) return "no rules";
    const int germany = CountryIdFromTag("GER");
    const int england = CountryIdFromTag("ENG");
    const auto& german = g_global->convoyShips[static_cast<size_t>(germany)];
    const auto& english = g_global->convoyShips[static_cast<size_t>(england)];
    int transports = 0, escorts = 0;
    if (const CVQCountry* country = GetCountry(england))
        for (auto* node = country->convoys.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) {
                transports += node->value->m_transports;
                escorts += node->value->m_escorts;
            }
    char text[200];
    std::snprintf(text, sizeof text, "sunk %d transports %d escorts; England lost %d transports %d escorts; left %d %d",
                  german.transportsSunk, german.escortsSunk, english.transportsLost, english.escortsLost, transports,
                  escorts);
    return text;
}


// Germany's submarines raid the English trade lane and reach the ships they find: a convoy fight
// starts at distance 1, and the sample world's boats fire at 2. Lying on the loaded convoy's path,
// with a search that beats any draw of the raid's find and a hundred times the sample world's
// convoy attack, they find the convoy in their first raid and fire so many shots that every ship
// they meet is lost, whatever the fight draws: the first raid, in the war's first hours, sinks.
TEST_F(WarOnTwoMachinesTest, ARaidThatSinksShipsCreditsItsRaidersAlikeOnBothMachines) {
    ASSERT_TRUE(m_harness->EditWorldFile(fs::path("scenarios") / "data" / "1936_countries.txt",
                                         "location = 418\n\t\tbase = 418",
                                         "location = " + std::to_string(kTradeLaneSea) + "\n\t\tbase = 418"));
    ASSERT_TRUE(m_harness->EditWorldFile(fs::path("db") / "units" / "divisions" / "submarine.txt",
                                         "surfacedetectioncapability = 2", "surfacedetectioncapability = 600"));
    ASSERT_TRUE(m_harness->EditWorldFile(fs::path("db") / "units" / "divisions" / "submarine.txt", "convoyattack = 6",
                                         "convoyattack = 600"));
    STwoMachineExtras extras;
    extras.clientCountry = CountryIdFromTag("GER");
    extras.inspect = SunkByGermanRaiders;
    const STwoMachineRun host = Play(true, 1, {}, [](int hour) { RaidTheSea(hour, kTradeLaneSea); }, extras);
    ASSERT_FALSE(host.save.empty());
    const auto sent = [&host](int type) { return std::count(host.sentTypes.begin(), host.sentTypes.end(), type); };
    EXPECT_NE(sent(_CVQEVT_CONVOY_LOSSES_), 0) << "no raid sank a ship";
    EXPECT_EQ(host.state.rfind("sunk 0 transports 0 escorts", 0), std::string::npos) << host.state;
    const STwoMachineRun client = Play(false, 0, host.batches, {}, extras);
    ASSERT_FALSE(client.save.empty());
    EXPECT_EQ(client.state, host.state);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// Gives one unit the move order the map gives a selection.
void OrderMove(CVQUnit& unit, int province) {
    CVQUnitList selection;
    selection.AddTail(&unit);
    selection.SendMoveOrder(province, 1, CGameDate());
    selection.RemoveAll();
}

// ---- A month of war ----------------------------------------------------------------------------

constexpr int kPeaceHour = 20 * 24;

// The disarming offer Poland made the Soviet Union, as this machine holds it; null when there is
// none. Poland's computer player may have offered a peace of its own terms before day 20.
CVQPeaceOffer* PolishOffer() {
    if (!g_global) return nullptr;
    const int poland = CountryIdFromTag("POL");
    const int soviets = CountryIdFromTag("SOV");
    for (auto* node = g_global->peaceOffers.GetHeadNode(); node; node = node->next)
        if (auto* offer = node->removed ? nullptr : dynamic_cast<CVQPeaceOffer*>(node->value);
            offer && offer->m_from == poland && offer->m_to == soviets && offer->m_disarm)
            return offer;
    return nullptr;
}

// Whether Poland and the Soviet Union are at war, and Poland's units, as this machine sees them.
std::string PolandAfterThePeace() {
    const CVQCountry* poland = GetCountry(CountryIdFromTag("POL"));
    if (!poland) return "no Poland";
    int units = 0;
    for (auto* node = poland->GetUnitList().GetHeadNode(); node; node = node->next)
        units += !node->removed && node->value && !node->value->m_deleted ? 1 : 0;
    return std::string(poland->IsAtWarWith(CountryIdFromTag("SOV")) ? "at war" : "at peace") + ", units " +
           std::to_string(units);
}

// Poland as the host saw it at the first hour of the peace: the disarmament then has left it no
// unit. Poland may raise new ones in the days after (a peace does not forbid it), so the end of
// the month cannot tell.
std::string g_polandAtThePeace;

// The host's orders of the month: in the first hour Germany goes to war with France and
// England and starts a project; from the next the German submarines raid the English lane. On
// day 20 beaten Poland offers peace, disarming itself.
void WageAMonthOfWar(int hour) {
    if (hour == 0) {
        CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
        ASSERT_NE(germany, nullptr);
        germany->RequestDeclareWar(CountryIdFromTag("FRA"));
        germany->RequestDeclareWar(CountryIdFromTag("ENG"));
        ASSERT_FALSE(germany->tech_team.IsEmpty());
        const CVQID team = germany->tech_team.GetHead()->GetID();
        bool started = false;
        for (const auto& area : g_technologies)
            for (size_t i = 0; area && !started && i < area->applications.size(); ++i)
                if (germany->CanResearchApplication(*area->applications[i])) {
                    germany->RequestStartProject(area->applications[i]->GetID(), team);
                    started = true;
                }
        ASSERT_TRUE(started) << "Germany has nothing to research";
    }
    if (hour == 1) RaidTheEnglishLane(hour);
    const int poland = CountryIdFromTag("POL");
    const int soviets = CountryIdFromTag("SOV");
    if (hour == kPeaceHour) {
        CVQCountry* offering = GetCountry(poland);
        ASSERT_NE(offering, nullptr);
        const CVQWar* war = offering->GetDiplomacy().FindWarWith(soviets);
        ASSERT_NE(war, nullptr) << "Poland is no longer at war with the Soviet Union";
        CVQPeaceOffer offer;
        offer.m_war = war->GetID();
        offer.m_from = poland;
        offer.m_to = soviets;
        offer.m_disarm = true;
        offer.ComputeValue();
        offering->RequestPeace(offer);
    }
    if (hour > kPeaceHour + 1 && g_polandAtThePeace.empty() && PolandAfterThePeace().starts_with("at peace"))
        g_polandAtThePeace = PolandAfterThePeace();
}

// The first Soviet army, in its list's order, standing still within three provinces of one Poland
// holds, and that province; {null, 0} when there is none.
std::pair<CVQUnit*, int> SovietArmyNearPoland() {
    const CVQCountry* soviets = GetCountry(CountryIdFromTag("SOV"));
    const int poland = CountryIdFromTag("POL");
    if (!soviets) return {nullptr, 0};
    for (auto* node = soviets->GetUnitList().GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit || unit->m_deleted || !unit->IsArmy() || unit->IsMoving() || unit->IsInCombat()) continue;
        std::vector<int> reached{unit->GetLocation()};
        for (size_t from = 0, steps = 0; steps < 3; ++steps) {
            const size_t end = reached.size();
            for (; from < end; ++from) {
                const CProvince* at = GetProvince(reached[from]);
                for (int i = 0; at && !at->IsWater() && i < at->GetNeighbourCount(); ++i) {
                    const int id = at->GetNeighbourId(i);
                    const CProvince* next = GetProvince(id);
                    if (!next || next->IsWater() || std::find(reached.begin(), reached.end(), id) != reached.end()) continue;
                    if (next->GetControllerId() == poland) return {unit, id};
                    reached.push_back(id);
                }
            }
        }
    }
    return {nullptr, 0};
}

int g_sovietAttackOn = 0;  // the Polish province a Soviet army was sent into

// The Soviet Union's orders, its player's on the client: war on Poland in the first hour, an
// army sent into Poland in the next, and Poland's disarming offer taken the hour after it
// was made.
void SovietPlayersMonth(int hour) {
    const int poland = CountryIdFromTag("POL");
    CVQCountry* soviets = GetCountry(CountryIdFromTag("SOV"));
    ASSERT_NE(soviets, nullptr);
    if (hour == 0) {
        g_sovietAttackOn = 0;
        soviets->RequestDeclareWar(poland);
    }
    if (hour == 1) {
        ASSERT_TRUE(soviets->IsAtWarWith(poland)) << "the Soviet declaration did not run on the host";
        const auto [army, province] = SovietArmyNearPoland();
        ASSERT_NE(army, nullptr) << "no Soviet army stands near Poland";
        g_sovietAttackOn = province;
        OrderMove(*army, province);
    }
    if (hour == kPeaceHour + 1) {
        const CVQPeaceOffer* offer = PolishOffer();
        ASSERT_NE(offer, nullptr) << "Poland's offer was not made, or was answered already";
        soviets->AcceptPeace(poland, offer->GetID());
    }
}

// A month of two wars, computer players on both sides of the western one: battles, retreats,
// raids, the scenario's scripted events (France's of 20 January among them) and a peace that
// disarms the loser.
TEST_F(WarOnTwoMachinesTest, AMonthOfWarGivesTheSameSaveOnBothMachines) {
    ASSERT_TRUE(m_harness->EditWorldFile(fs::path("scenarios") / "data" / "1936_countries.txt",
                                         "location = 418\n\t\tbase = 418",
                                         "location = " + std::to_string(kRaidedSea) + "\n\t\tbase = 418"));
    ASSERT_TRUE(m_harness->EditWorldFile(fs::path("db") / "units" / "divisions" / "submarine.txt",
                                         "surfacedetectioncapability = 2", "surfacedetectioncapability = 60"));
    g_polandAtThePeace.clear();
    STwoMachineExtras extras;
    // The Soviet Union is the client's: its player's orders reach the host as the client's
    // packets, where a computer player would weigh Poland's offer by itself.
    extras.clientCountry = CountryIdFromTag("SOV");
    extras.clientOrders = SovietPlayersMonth;
    extras.inspect = PolandAfterThePeace;
    const STwoMachineRun host = Play(true, 30, {}, WageAMonthOfWar, extras);
    EXPECT_EQ(RefusedLines(), std::vector<std::string>{});
    ASSERT_FALSE(host.save.empty());
    EXPECT_NE(g_sovietAttackOn, 0);
    const auto ordered = [&host](int type) {
        return std::count(host.clientOrderTypes.begin(), host.clientOrderTypes.end(), type);
    };
    EXPECT_EQ(ordered(_CVQEVT_REQ_SETUP_WAR_), 1);
    EXPECT_EQ(ordered(_CVQEVT_UNITMOVE_ADD_DEST_), 1);
    EXPECT_EQ(ordered(_CVQEVT_REQ_ACCEPT_PEACE_), 1);
    const auto sent = [&host](int type) { return std::count(host.sentTypes.begin(), host.sentTypes.end(), type); };
    EXPECT_NE(sent(_CVQEVT_COMBAT_CREATE_), 0) << "no battle";
    EXPECT_NE(sent(_CVQEVT_COMBAT_RETREAT_) + sent(_CVQEVT_COMBAT_RETREAT_NOW_) + sent(_CVQEVT_UNIT_RETREAT_NOW_), 0)
        << "no retreat";
    EXPECT_NE(sent(_CVQEVT_PROVCHANGECONTROL_), 0) << "no province changed hands";
    EXPECT_NE(sent(_CVQEVT_GAIN_UNIT_EXP_), 0) << "no raid fought";
    EXPECT_NE(sent(_CVQEVT_EXECUTE_EVENT_), 0) << "no scripted event ran";
    EXPECT_EQ(g_polandAtThePeace, "at peace, units 0");
    EXPECT_TRUE(host.state.starts_with("at peace")) << host.state;
    const STwoMachineRun client = Play(false, 0, host.batches, {}, extras);
    ASSERT_FALSE(client.save.empty());
    EXPECT_EQ(client.state, host.state);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}


// ---- A landing ---------------------------------------------------------------------------------

// The sea zone off the German beaches of the landing, and those beaches.
constexpr int kLandingSea = 2955;
constexpr int kBeaches[] = {413, 411};

// A unit of the country, found by its name; null when there is none.
CVQUnit* UnitNamed(const char* tag, const char* name) {
    CVQCountry* country = GetCountry(CountryIdFromTag(tag));
    if (!country) return nullptr;
    for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next)
        if (CVQUnit* unit = node->removed ? nullptr : node->value; unit && !unit->m_deleted && std::string(unit->GetName()) == name)
            return unit;
    return nullptr;
}

// What the host saw of the landing, hour by hour.
struct SLandingSeen {
    int beach = 0;               // where the army was sent ashore; 0 before the order
    bool defended = false;       // a German army stood there when it was sent
    bool foughtFromSea = false;  // the army, still aboard, fought for the beach
    bool ashore = false;         // the army stood on the beach
};
SLandingSeen g_landing;

// In the first hour Germany goes to war with England.
void GermanyDeclaresWarOnEngland(int hour) {
    if (hour != 0) return;
    g_landing = {};
    CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    ASSERT_NE(germany, nullptr);
    germany->RequestDeclareWar(CountryIdFromTag("ENG"));
}

// England's orders, as its player on the client gives them on the map and in the unit window:
// England's home army boards the transport fleet in its port, the fleet sails for the German
// coast and, once there, the army is sent ashore: onto a beach a German army holds, or onto the
// first when none does.
void LandOnTheGermanCoast(int hour) {
    CVQUnit* army = UnitNamed("ENG", "ENG Home Army");
    CVQUnit* fleet = UnitNamed("ENG", "Western Approaches");
    if (hour == 1) {
        ASSERT_NE(army, nullptr);
        ASSERT_NE(fleet, nullptr);
        ASSERT_EQ(army->GetLocation(), fleet->GetLocation()) << "the army is not in the fleet's port";
        auto board = std::make_unique<CVQRecordEvent>(_CVQEVT_LOAD_ON_SHIP_, kUnitServerID);
        board->SetID(26, army->GetID()).SetID(34, fleet->GetID());
        CVQEvent::ProcessRequestNow(std::move(board));
        return;
    }
    if (hour == 2) {
        ASSERT_NE(army, nullptr);
        ASSERT_EQ(army->GetLocation(), 0) << "the army did not board";
        OrderMove(*fleet, kLandingSea);
        return;
    }
    if (!army || hour < 2) return;
    if (g_landing.beach == 0 && fleet && fleet->GetLocation() == kLandingSea && !fleet->IsMoving()) {
        g_landing.beach = kBeaches[0];
        for (int beach : kBeaches)
            if (army->IsEnemyArmyInProvince(beach)) {
                g_landing.beach = beach;
                break;
            }
        g_landing.defended = army->IsEnemyArmyInProvince(g_landing.beach);
        OrderMove(*army, g_landing.beach);
    }
    if (g_landing.beach == 0) return;
    if (army->GetLocation() == 0 && army->HasBattleIn(g_landing.beach)) g_landing.foughtFromSea = true;
    if (army->GetLocation() == g_landing.beach) g_landing.ashore = true;
}

// A seaborne landing on an enemy coast, England's player's orders: the army aboard fights for a
// defended beach from the sea, or steps onto an open one, alike on both machines.
TEST_F(WarOnTwoMachinesTest, ALandingOnAnEnemyCoastGivesTheSameSaveOnBothMachines) {
    // The home army's two divisions need two transports.
    ASSERT_TRUE(m_harness->EditWorldFile(
        fs::path("scenarios") / "data" / "1936_countries.txt",
        "division = { name = \"1st Transport Flotilla\" type = transport model = 0 }",
        "division = { name = \"1st Transport Flotilla\" type = transport model = 0 }\n"
        "\t\tdivision = { name = \"2nd Transport Flotilla\" type = transport model = 0 }"));
    STwoMachineExtras extras;
    // England is a person's: no computer player takes its army or its fleet away. A week gives an
    // open beach's landing, which takes longer than a fight from the sea, its time ashore.
    extras.clientCountry = CountryIdFromTag("ENG");
    extras.clientOrders = LandOnTheGermanCoast;
    const STwoMachineRun host = Play(true, 7, {}, GermanyDeclaresWarOnEngland, extras);
    EXPECT_EQ(RefusedLines(), std::vector<std::string>{});
    ASSERT_FALSE(host.save.empty());
    const auto ordered = [&host](int type) {
        return std::count(host.clientOrderTypes.begin(), host.clientOrderTypes.end(), type);
    };
    EXPECT_EQ(ordered(_CVQEVT_LOAD_ON_SHIP_), 1);
    EXPECT_EQ(ordered(_CVQEVT_UNITMOVE_ADD_DEST_), 2) << "the fleet's and the army's moves";
    ASSERT_NE(g_landing.beach, 0) << "the fleet never reached the German coast";
    if (g_landing.defended)
        EXPECT_TRUE(g_landing.foughtFromSea) << "the army aboard never fought for the defended beach";
    else
        EXPECT_TRUE(g_landing.ashore) << "the army never stood on the open beach";
    const STwoMachineRun client = Play(false, 0, host.batches, {}, extras);
    ASSERT_FALSE(client.save.empty());
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

}  // namespace
