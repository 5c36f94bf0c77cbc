// The computer players at war on two machines (TwoMachineHarness.h): Germany against France and
// its ally, the island of England, then the United States against Germany. The host runs every
// agent; the client only plays what the host sends, and both save the same game.
#include "ai/AIAgent.h"
#include "ai/AIKing.h"
#include "ai/AirPlan.h"
#include "ai/TickSampler.h"
#include "ai/operations/Admiral.h"
#include "ai/operations/AirBasePlans.h"
#include "ai/operations/AirMarshal.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "country/CountryTagTable.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "military/Unit.h"
#include "military/UnitEvents.h"
#include "world/Province.h"

#include "GameLegs.h"
#include "TwoMachineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The days the war lasts; a longer one by hand, e.g. VQ_COMPUTER_WAR_DAYS=360.
constexpr int kComputerWarDays = 150;
int ComputerWarDays() {
    const char* text = std::getenv("VQ_COMPUTER_WAR_DAYS");
    const int days = text ? std::atoi(text) : 0;
    return days > 0 ? days : kComputerWarDays;
}

// Air missions that are sorties: air superiority to the nuclear strike (rebasing and the
// artillery's bombardment are not).
constexpr int kFirstAirSortie = 9;
constexpr int kLastAirSortie = 22;

const char* const kWarringTags[] = {"ENG", "FRA", "GER", "USA"};

// What the host's computer players did, looked at the start of every hour of its game.
struct SComputerWarWatch {
    bool missingKing = false;
    int mostMarshalPeons = 0;
    std::map<std::string, int> emptyPlanHours;  // hours on end a marshal has held a plan without air units
    int longestEmptyPlan = 0;
    std::set<int> sortieUnits;         // air units seen on a sortie
    std::map<int, CVQID> roledFleets;  // fleets seen in one of an admiral's role lists
    std::set<int> goneRoledFleets;     // of those, the ones merged or sunk since
    int danglingRoleEntries = 0;       // role-list entries naming no live fleet
    std::set<int> stagedArmies;        // armies seen waiting for a sea transport
    std::map<int, int> shippedTo;      // invading armies seen aboard, by the landing they sail for
    std::set<int> landedInvaders;      // of those, the ones seen ashore there
    int dropTarget = 0;                // the province a drop was wished on; 0 when none
    std::set<int> airborneArmies;      // armies seen aboard an air unit
    std::set<int> droppedArmies;       // of those, the ones seen ashore at the drop target
    std::set<int> regroupedUnits;      // air units whose reorganize plan has regrouped them
};
SComputerWarWatch g_computerWar;

// The watch as one leg of the war hands it to the next.
void NoteComputerWarWatch(CLegNotes& notes) {
    const SComputerWarWatch& w = g_computerWar;
    notes.SetInt("missing_king", w.missingKing ? 1 : 0);
    notes.SetInt("most_marshal_peons", w.mostMarshalPeons);
    for (const auto& [tag, hours] : w.emptyPlanHours) notes.SetInt("empty_plan_hours." + tag, hours);
    notes.SetInt("longest_empty_plan", w.longestEmptyPlan);
    notes.SetInts("sortie_units", w.sortieUnits);
    std::vector<long long> fleets;
    for (const auto& [id, identity] : w.roledFleets) fleets.insert(fleets.end(), {id, identity.type, identity.id});
    notes.SetInts("roled_fleets", fleets);
    notes.SetInts("gone_roled_fleets", w.goneRoledFleets);
    notes.SetInt("dangling_role_entries", w.danglingRoleEntries);
    notes.SetInts("staged_armies", w.stagedArmies);
    std::vector<long long> shipped;
    for (const auto& [army, landing] : w.shippedTo) shipped.insert(shipped.end(), {army, landing});
    notes.SetInts("shipped_to", shipped);
    notes.SetInts("landed_invaders", w.landedInvaders);
    notes.SetInt("drop_target", w.dropTarget);
    notes.SetInts("airborne_armies", w.airborneArmies);
    notes.SetInts("dropped_armies", w.droppedArmies);
    notes.SetInts("regrouped_units", w.regroupedUnits);
}

void ReadComputerWarWatch(const CLegNotes& notes) {
    SComputerWarWatch& w = g_computerWar;
    w = {};
    const auto ints = [&notes](const char* key) {
        std::set<int> values;
        for (long long value : notes.GetInts(key)) values.insert(static_cast<int>(value));
        return values;
    };
    w.missingKing = notes.GetInt("missing_king") != 0;
    w.mostMarshalPeons = static_cast<int>(notes.GetInt("most_marshal_peons"));
    for (const char* tag : kWarringTags)
        if (const std::string key = "empty_plan_hours." + std::string(tag); notes.Has(key))
            w.emptyPlanHours[tag] = static_cast<int>(notes.GetInt(key));
    w.longestEmptyPlan = static_cast<int>(notes.GetInt("longest_empty_plan"));
    w.sortieUnits = ints("sortie_units");
    const std::vector<long long> fleets = notes.GetInts("roled_fleets");
    for (size_t i = 0; i + 2 < fleets.size(); i += 3)
        w.roledFleets.emplace(static_cast<int>(fleets[i]),
                              CVQID(static_cast<uint16_t>(fleets[i + 1]), static_cast<int32_t>(fleets[i + 2])));
    w.goneRoledFleets = ints("gone_roled_fleets");
    w.danglingRoleEntries = static_cast<int>(notes.GetInt("dangling_role_entries"));
    w.stagedArmies = ints("staged_armies");
    const std::vector<long long> shipped = notes.GetInts("shipped_to");
    for (size_t i = 0; i + 1 < shipped.size(); i += 2)
        w.shippedTo[static_cast<int>(shipped[i])] = static_cast<int>(shipped[i + 1]);
    w.landedInvaders = ints("landed_invaders");
    w.dropTarget = static_cast<int>(notes.GetInt("drop_target"));
    w.airborneArmies = ints("airborne_armies");
    w.droppedArmies = ints("dropped_armies");
    w.regroupedUnits = ints("regrouped_units");
}

void WatchComputerPlayers() {
    for (const char* tag : kWarringTags) {
        auto* country = dynamic_cast<CVQAI*>(GetCountry(CountryIdFromTag(tag)));
        if (!country || !country->king) {
            g_computerWar.missingKing = true;
            continue;
        }
        const CAIKing& king = *country->king;
        for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next) {
            CVQUnit* unit = node->removed ? nullptr : node->value;
            if (!unit || unit->m_deleted) continue;
            if (unit->IsAir() && unit->m_mission && unit->m_mission->m_type >= kFirstAirSortie &&
                unit->m_mission->m_type <= kLastAirSortie)
                g_computerWar.sortieUnits.insert(unit->GetID().id);
            if (!unit->IsArmy()) continue;
            const int id = unit->GetID().id;
            if (unit->m_carrier && unit->m_carrier->IsAir()) g_computerWar.airborneArmies.insert(id);
            if (g_computerWar.airborneArmies.count(id) && !unit->m_carrier && g_computerWar.dropTarget > 0 &&
                unit->GetLocation() == g_computerWar.dropTarget)
                g_computerWar.droppedArmies.insert(id);
            if (unit->m_stagingProvince > 0) g_computerWar.stagedArmies.insert(id);
            if (unit->m_invasion && unit->m_carrier) g_computerWar.shippedTo[id] = unit->m_invasionTarget;
            if (const auto shipped = g_computerWar.shippedTo.find(id);
                shipped != g_computerWar.shippedTo.end() && !unit->m_carrier &&
                unit->GetLocation() == shipped->second)
                g_computerWar.landedInvaders.insert(id);
        }
        if (const CAIAirMarshal* marshal = king.GetAirMarshal()) {
            g_computerWar.mostMarshalPeons =
                std::max(g_computerWar.mostMarshalPeons, marshal->GetPeons().GetCount());
            bool emptyPlan = false;
            for (auto* node = marshal->GetPeons().GetHeadNode(); node; node = node->next) {
                if (const auto* plan = node->removed ? nullptr : dynamic_cast<const CAIAirPlan*>(node->value))
                    emptyPlan = emptyPlan || plan->GetAirUnits()->GetCount() == 0;
                if (const auto* plan = node->removed ? nullptr : dynamic_cast<const CAIReorganizePlan*>(node->value);
                    plan && plan->GetState() == 4 && !plan->GetAirUnits()->IsEmpty())
                    g_computerWar.regroupedUnits.insert(plan->GetAirUnits()->GetHead()->GetID().id);
            }
            int& hours = g_computerWar.emptyPlanHours[tag];
            hours = emptyPlan ? hours + 1 : 0;
            g_computerWar.longestEmptyPlan = std::max(g_computerWar.longestEmptyPlan, hours);
        }
        if (const CAIAdmiral* admiral = king.GetAdmiral())
            for (const auto* list : {&admiral->GetAttackFleets(), &admiral->GetBaseFleets(),
                                     &admiral->GetASWFleets(), &admiral->GetTransportFleets(),
                                     &admiral->GetSubmarineFleets(), &admiral->GetRetiredFleets()})
                for (const CVQUnit* fleet : *list) {
                    if (!CVQUnit::IsLiveUnit(fleet))
                        ++g_computerWar.danglingRoleEntries;
                    else
                        g_computerWar.roledFleets.emplace(fleet->GetID().id, fleet->GetID());
                }
    }
    for (const auto& [id, identity] : g_computerWar.roledFleets)
        if (const CVQUnit* fleet = CVQUnit::Find(identity); !fleet || fleet->m_deleted)
            g_computerWar.goneRoledFleets.insert(id);
}

// Sixty days in, unless the war has already sunk one, a fleet the admirals gave a role is sunk,
// as a war may sink one at any hour: the role lists must let it go.
void SinkARoledFleet(int hour) {
    if (hour != 24 * 60 || !g_computerWar.goneRoledFleets.empty()) return;
    for (const auto& [id, identity] : g_computerWar.roledFleets)
        if (const CVQUnit* fleet = CVQUnit::Find(identity); fleet && !fleet->m_deleted) {
            CVQEvent::PostBroadcast(MakeUnitDeleteEvent(identity, fleet->m_owner));
            return;
        }
}

// The host's orders, one declaration an hour as a player gives them: Germany on France (whose
// ally England joins within the hour), then the United States on Germany. Every hour the host's
// computer players are looked at.
void WageComputerWars(int hour) {
    const std::pair<const char*, const char*> declarations[] = {{"GER", "FRA"}, {"USA", "GER"}};
    if (hour < static_cast<int>(std::size(declarations))) {
        CVQCountry* attacker = GetCountry(CountryIdFromTag(declarations[hour].first));
        ASSERT_NE(attacker, nullptr);
        attacker->RequestDeclareWar(CountryIdFromTag(declarations[hour].second));
    }
    SinkARoledFleet(hour);
    WatchComputerPlayers();
}

// Germany goes to war with France and, in the next hour, its air marshal is given the wish that
// the launch of an invasion gives it: a drop on the French land province nearest to the air base
// where Germany's transport wing and parachute regiment stand, half a day later.
void WishAGermanDrop(int hour) {
    const int germany = CountryIdFromTag("GER");
    const int france = CountryIdFromTag("FRA");
    if (hour == 0) {
        CVQCountry* attacker = GetCountry(germany);
        ASSERT_NE(attacker, nullptr);
        attacker->RequestDeclareWar(france);
    }
    if (hour == 1) {
        constexpr int kGermanAirBase = 410;
        int nearest = 0;
        float distance = 0.0f;
        for (int id = 1; id < GetProvinceCount(); ++id) {
            const CProvince* province = GetProvince(id);
            const CVQCountry* controller = province ? province->GetController() : nullptr;
            if (!province || !province->IsLand() || !controller || controller->GetIndex() != france) continue;
            const float d = ProvinceDistance(kGermanAirBase, id);
            if (nearest == 0 || d < distance) {
                nearest = id;
                distance = d;
            }
        }
        auto* country = dynamic_cast<CVQAI*>(GetCountry(germany));
        ASSERT_TRUE(country && country->king && country->king->GetAirMarshal());
        ASSERT_NE(nearest, 0) << "France holds no land";
        CGameDate when = GetCurrentDate();
        when.AddHours(12);
        country->king->GetAirMarshal()->AddParadropWish(nearest, when);
        g_computerWar.dropTarget = nearest;
    }
    WatchComputerPlayers();
}

// England's home army starts this copy of the sample world marked for a sea passage to a French
// port; its marks as each machine saw them at the end of each frame, changes only.
constexpr const char* kMarkedArmy = "ENG Home Army";
constexpr const char* kStartMarks = "32 0 no";
std::vector<std::string> g_hostArmyMarks, g_clientArmyMarks;

// The marks of the marked army on this machine: transport target, staging province, invasion.
void NoteArmyMarks(std::vector<std::string>& seen) {
    const CVQCountry* england = GetCountry(CountryIdFromTag("ENG"));
    const CVQUnit* army = nullptr;
    for (auto* node = england ? england->GetUnitList().GetHeadNode() : nullptr; node && !army; node = node->next)
        if (!node->removed && node->value && node->value->IsArmy() && std::string(node->value->GetName()) == kMarkedArmy)
            army = node->value;
    const std::string marks = !army ? "gone"
                                    : std::to_string(army->m_invasionTarget) + " " +
                                          std::to_string(army->m_stagingProvince) + (army->m_invasion ? " yes" : " no");
    if (seen.empty() || seen.back() != marks) seen.push_back(marks);
}

// This machine's computer players: their kings and their queued ticks.
std::string RunningAgents() {
    int kings = 0;
    for (int id = 0; id < kCountryCount; ++id)
        if (auto* country = dynamic_cast<CVQAI*>(GetCountry(id)); country && country->king) ++kings;
    int ticks = 0;
    g_scheduler.ForEach([&ticks](CVQEvent* event) { ticks += event->GetType() == _CVQEVT_AI_TICK_ ? 1 : 0; });
    return "kings " + std::to_string(kings) + ", ai ticks " + std::to_string(ticks);
}

// The wars of a save and who attacked in each.
std::vector<std::string> WarAttackersIn(const std::string& save) {
    std::vector<std::string> attackers;
    for (const SSaveLine& line : SaveLines(save, {}))
        if (line.path == "globaldata/war" && line.key == "attackers") attackers.emplace_back(line.text);
    return attackers;
}

class ComputerWarTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_harness = std::make_unique<CTwoMachineHarness>("vq_computer_war_");
        g_computerWar = {};
        // England ships its army of four divisions in one wave: this copy of the sample world
        // gives its transport flotilla three more ships to carry them.
        const std::string flotilla =
            "\t\tdivision = { name = \"1st Transport Flotilla\" type = transport model = 0 }\n";
        std::string more;
        for (const char* name : {"2nd", "3rd", "4th"})
            more += "\t\tdivision = { name = \"" + std::string(name) +
                    " Transport Flotilla\" type = transport model = 0 }\n";
        ASSERT_TRUE(m_harness->EditWorldFile(std::filesystem::path("scenarios") / "data" / "1936_countries.txt",
                                             flotilla, flotilla + more))
            << "England has no transport flotilla";
        m_log.emplace(m_harness->Root());
    }
    void TearDown() override {
        m_log.reset();
        m_harness.reset();
    }

    STwoMachineRun Play(bool host, int days, const std::vector<TwoMachineBatch>& hostBatches,
                        const std::function<void(int hour)>& orders, const STwoMachineExtras& extras,
                        const std::string& gameFile = "scenarios\\1936.vqg") {
        STwoMachineRun run = m_harness->Play(host, days, hostBatches, orders, gameFile, extras);
        for (const std::string& failure : run.failures) ADD_FAILURE() << "not so: " << failure;
        return run;
    }

    std::string InvasionLog() const { return m_log->Read(); }

    void PlayWarLeg(const CGameLegs& legs, int leg);

    std::unique_ptr<CTwoMachineHarness> m_harness;
    std::optional<CInvasionLogFolder> m_log;
};

// The war runs in legs (GameLegs.h), each from the saves both machines made at the end of the leg
// before, at a midnight: every leg's host runs the computer players alone and ends with both
// machines saving the same game; the last leg checks what the whole war did. The legs end on
// these days of the war (scaled to a longer one): its busy weeks, when the fronts move and the
// fleets meet, take fewer days to a leg, so that each leg takes about as long as any other.
constexpr int kWarLegEnds[] = {25, 48, 67, 86, 109, 131, kComputerWarDays};
constexpr int kWarLegs = static_cast<int>(std::size(kWarLegEnds));

// The day the leg ends on (0 for the start of the first).
int WarLegEnd(int leg, int days) { return leg <= 0 ? 0 : days * kWarLegEnds[leg - 1] / kComputerWarDays; }

void ComputerWarTest::PlayWarLeg(const CGameLegs& legs, int leg) {
    std::string missing;
    const std::filesystem::path before = legs.Before(leg, missing);
    ASSERT_EQ(missing, "");
    const std::filesystem::path folder = legs.Begin(leg);
    const int days = ComputerWarDays();
    const int firstDay = WarLegEnd(leg - 1, days);
    const int lastDay = WarLegEnd(leg, days);
    STwoMachineExtras extras;
    extras.inspect = RunningAgents;
    std::string hostFile = "scenarios\\1936.vqg";
    std::string clientFile = hostFile;
    long long setMissions = 0;
    g_computerWar = {};
    if (!before.empty()) {
        CLegNotes notes;
        ASSERT_TRUE(notes.Read(before / "notes.txt"));
        ReadComputerWarWatch(notes);
        setMissions = notes.GetInt("set_missions");
        const std::filesystem::path saves = m_harness->Root() / "scenarios" / "save games";
        std::filesystem::create_directories(saves);
        const auto overwrite = std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy_file(before / "host.vqg", saves / "host_leg.vqg", overwrite);
        std::filesystem::copy_file(before / "client.vqg", saves / "client_leg.vqg", overwrite);
        // The log goes on from the one the war has written so far.
        InvasionLog();
        std::filesystem::copy_file(before / "invasions.txt", m_harness->Root() / "invasions.txt", overwrite);
        extras.playOnFromSave = true;
        hostFile = "scenarios\\save games\\host_leg.vqg";
        clientFile = "scenarios\\save games\\client_leg.vqg";
    }
    const int firstHour = firstDay * 24;
    const STwoMachineRun host =
        Play(true, lastDay - firstDay, {}, [firstHour](int hour) { WageComputerWars(firstHour + hour); }, extras,
             hostFile);
    const std::string invasionLog = InvasionLog();
    const STwoMachineRun client = Play(false, 0, host.batches, {}, extras, clientFile);
    ASSERT_FALSE(host.save.empty());
    ASSERT_FALSE(client.save.empty());
    setMissions += std::count(host.sentTypes.begin(), host.sentTypes.end(), _CVQEVT_SET_MISSION_);

    // Only the host runs the computer players, and both machines save the same game.
    EXPECT_FALSE(g_computerWar.missingKing) << "a warring country had no computer player on the host";
    EXPECT_NE(host.state.rfind("kings 0,", 0), 0u) << host.state;
    EXPECT_EQ(client.state, "kings 0, ai ticks 0");
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");

    if (!legs.IsLast(leg)) {
        CLegNotes notes;
        NoteComputerWarWatch(notes);
        notes.SetInt("set_missions", setMissions);
        ASSERT_TRUE(notes.Write(folder / "notes.txt"));
        std::ofstream(folder / "host.vqg", std::ios::binary) << host.save;
        std::ofstream(folder / "client.vqg", std::ios::binary) << client.save;
        std::ofstream(folder / "invasions.txt", std::ios::binary) << invasionLog;
        legs.Finish(leg);
        return;
    }

    const std::vector<std::string> wars = WarAttackersIn(host.save);
    if (std::getenv("VQ_COMPUTER_WAR_DAYS")) {
        std::cout << days << " days: host " << host.state << "; client " << client.state
                  << "; most air plans " << g_computerWar.mostMarshalPeons << ", longest held empty "
                  << g_computerWar.longestEmptyPlan << " h"
                  << "; air units on sorties " << g_computerWar.sortieUnits.size() << "; fleets with roles "
                  << g_computerWar.roledFleets.size() << " (gone since "
                  << g_computerWar.goneRoledFleets.size() << "); armies staged "
                  << g_computerWar.stagedArmies.size() << ", shipped " << g_computerWar.shippedTo.size()
                  << ", landed " << g_computerWar.landedInvaders.size() << "\n";
        for (const std::string& war : wars) std::cout << war << "\n";
    }

    // The air marshals fly sorties.
    EXPECT_FALSE(g_computerWar.sortieUnits.empty()) << "no air unit flew a sortie";
    EXPECT_NE(setMissions, 0);
    // A plan left without air units (its unit regrouped into others) ends at its next tick, at
    // the latest at the marshal's weekly look: it is not kept among the marshal's plans all game.
    EXPECT_LE(g_computerWar.longestEmptyPlan, 168);

    // The admirals put fleets into roles, and no role list names a fleet that has gone (merged or
    // sunk; one such at least in this war, sunk by the test if the war sank none).
    EXPECT_FALSE(g_computerWar.roledFleets.empty()) << "no fleet was given a role";
    EXPECT_EQ(g_computerWar.danglingRoleEntries, 0);
    EXPECT_FALSE(g_computerWar.goneRoledFleets.empty())
        << "no fleet with a role was merged or sunk to look for";

    // England stages an invasion, ships it and lands; each decision is a dated line of the log.
    EXPECT_FALSE(g_computerWar.stagedArmies.empty()) << "no army waited for a sea transport";
    EXPECT_FALSE(g_computerWar.shippedTo.empty()) << "no invading army went aboard";
    EXPECT_FALSE(g_computerWar.landedInvaders.empty()) << "no invading army landed where it sailed for";
    for (const char* decision : {"initializing invasion of", "launching invasion with"})
        EXPECT_NE(invasionLog.find(decision), std::string::npos) << decision << " is not in the log:\n"
                                                                 << invasionLog;
    const std::regex dated("^19\\d\\d-(0\\d|1[01])-([0-2]\\d) : ");
    size_t datedLines = 0;
    std::istringstream lines(invasionLog);
    for (std::string line; std::getline(lines, line);) datedLines += std::regex_search(line, dated) ? 1 : 0;
    EXPECT_GE(datedLines, 2u) << invasionLog;

    // The two declared wars beside the scenario's own.
    EXPECT_GE(wars.size(), 3u);
}

TEST_F(ComputerWarTest, ComputerPlayersWageWarOnTheHostAloneAndBothMachinesSaveTheSameGame) {
    const CGameLegs legs(kWarLegs);
    for (const int leg : legs.ToPlay()) {
        SCOPED_TRACE("leg " + std::to_string(leg) + " of " + std::to_string(legs.Count()));
        PlayWarLeg(legs, leg);
        if (HasFailure()) return;
    }
}

// The sea-transport marks are saved with the army: when the host's computer player changes them
// (England's king takes the marked army and its transport minister gives it up), the client's army
// changes alike, frame by frame, and both machines save the same game.
TEST_F(ComputerWarTest, AnArmysSeaTransportMarksChangeAlikeOnBothMachines) {
    const std::string army = "\t\tname = \"" + std::string(kMarkedArmy) + "\"\n";
    ASSERT_TRUE(m_harness->EditWorldFile(std::filesystem::path("scenarios") / "data" / "1936_countries.txt", army,
                                         army + "\t\ttarget = 32\n"))
        << "no army named " << kMarkedArmy;
    g_hostArmyMarks.clear();
    g_clientArmyMarks.clear();
    STwoMachineExtras hostExtras;
    hostExtras.inspect = [] {
        NoteArmyMarks(g_hostArmyMarks);
        return std::string();
    };
    const STwoMachineRun host = Play(true, 2, {}, [](int) { NoteArmyMarks(g_hostArmyMarks); }, hostExtras);
    STwoMachineExtras clientExtras;
    clientExtras.afterClientFrame = [](size_t) { NoteArmyMarks(g_clientArmyMarks); };
    const STwoMachineRun client = Play(false, 0, host.batches, {}, clientExtras);
    ASSERT_FALSE(host.save.empty());
    ASSERT_FALSE(client.save.empty());

    ASSERT_FALSE(g_hostArmyMarks.empty());
    EXPECT_NE(g_hostArmyMarks.back(), kStartMarks) << "the host's computer player kept the army's marks";
    EXPECT_NE(std::count(host.sentTypes.begin(), host.sentTypes.end(), _CVQEVT_SET_INVASION_MARKS_), 0)
        << "the marks went to no other machine";
    EXPECT_EQ(g_clientArmyMarks, g_hostArmyMarks);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// The drop that an invasion's launch wishes for is flown on the sample world: Germany's air
// marshal gives its transport wing the airborne assault, the wing takes the parachute regiment
// aboard, flies to the target and drops it there; and the wing's mixed unit is regrouped into its
// desired task forces.
TEST_F(ComputerWarTest, AWishedDropOfGermanParatroopersLandsThemAtTheTarget) {
    // Germany's transport wing shares a unit with a bomber but belongs with the fighters; in this
    // copy its task-force type flies no air supply, whose value would always beat regrouping.
    const std::filesystem::path preferences = m_harness->Root() / "ai" / "GER.ai";
    std::string text;
    {
        std::ifstream in(preferences);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string supply = "\t\tair_supply = yes\n";
    const size_t at = text.find(supply, text.find("Transportgeschwader"));
    ASSERT_NE(at, std::string::npos) << "Germany's transport type flies no air supply";
    text.erase(at, supply.size());
    std::ofstream(preferences, std::ios::binary) << text;
    const STwoMachineRun host = Play(true, 20, {}, WishAGermanDrop, {});
    ASSERT_FALSE(host.save.empty());
    EXPECT_FALSE(g_computerWar.airborneArmies.empty()) << "no army went aboard an air unit";
    EXPECT_FALSE(g_computerWar.droppedArmies.empty()) << "no paratrooper landed at " << g_computerWar.dropTarget;
    EXPECT_FALSE(g_computerWar.regroupedUnits.empty()) << "no air unit was regrouped";
}

}  // namespace
