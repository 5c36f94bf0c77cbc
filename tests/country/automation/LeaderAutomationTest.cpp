// The leader automation: the rating of a leader for a unit, the choice of free leaders, the
// promotions by wanted ranks and command limits, and the losses drawn on the host alone.
#include "CountryTestSupport.h"

#include "ai/Preferences.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "NetworkStack.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "shell/Settings.h"

#include <algorithm>

namespace {

constexpr int kLeadHome = 3;
constexpr int kTraitPnzLed = 7, kTraitComman = 8, kTraitForBus = 6, kTraitOldGrd = 9, kTraitSupTac = 12;

class LeaderAutomationTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 10, 5, 1940));
        m_world.Rules();
        // Command limits large enough that no unit outgrows its commander unless a test says so.
        for (int i = 30; i <= 41; ++i) g_global->miscCombat[i] = 100.0f;
        m_world.MakeProvinces(6);
        CreateSessionServers();
        g_settings = &m_settings;
        VQSrand(99);
    }
    void TearDown() override {
        g_leaders.clear();
        DeleteSessionServers();
        g_scheduler.RemoveAll();
        g_settings = nullptr;
        CGameClock::Stop();
    }

    // Divisions of model 1, so that their types weigh in the unit's importance, organised enough to
    // count among an army's divisions.
    CVQUnit& AddUnit(CVQCountry& country, std::unique_ptr<CVQUnit> unit, std::initializer_list<int> types) {
        unit->AssignNewID();
        for (int type : types) {
            CDivision* division = unit->AddDivision(type, "division");
            division->m_model = 1;
            division->m_organisation = 1.0f;
        }
        return *country.AdoptUnit(std::move(unit));
    }
    CVQUnit& AddArmy(CVQCountry& country, std::initializer_list<int> types) {
        return AddUnit(country, std::make_unique<CVQLandUnit>(country.GetIndex()), types);
    }

    // A leader of the country; in its free list unless it commands the unit.
    CVQLeader& AddLeader(CVQCountry& country, int kind, int rank, int skill, const std::vector<int>& traits,
                         CVQUnit* commands = nullptr) {
        auto made = std::make_unique<CVQLeader>();
        made->AssignNewId();
        made->m_kind = kind;
        made->m_rank = rank;
        made->m_skill = made->m_maxSkill = skill;
        for (int trait : traits) made->m_traits |= 1 << trait;
        made->m_countryId = country.GetIndex();
        made->m_country = &country;
        CVQLeader& leader = *made;
        g_leaders.push_back(std::move(made));
        if (commands) {
            commands->m_leader = &leader;
            leader.m_unit = commands;
        } else {
            country.dormant_leaders.AddTail(&leader);
        }
        return leader;
    }

    CSettings m_settings;
    CCountryWorld m_world;
};

TEST_F(LeaderAutomationTest, RatingFollowsTheDivisionsAndTraits) {
    struct Case {
        const char* what;
        std::vector<int> divisions;
        std::vector<int> traits;
        int skill;
        int rank;
        float expected;
    };
    const Case kCases[] = {
        {"no traits: (1 + 1) x (2 + 1) x 1", {0}, {}, 2, 3, 6.0f},
        {"commando among paratroopers and one infantry", {6, 6, 0}, {kTraitComman}, 2, 3, 0.0f},
        // F = 1 + 1 + 1 = 3 over two paratroopers: (3 + 1) x 1 x 3 + 999.
        {"commando over paratroopers only", {6, 6}, {kTraitComman}, 0, 3, 12.0f + 999.0f},
        // F = 1 + 3 = 4: 5 x 1 x 4 + 999 for all armour.
        {"panzer leader over armour", {5}, {kTraitPnzLed}, 0, 3, 20.0f + 999.0f},
        // The garrison ends the scan: G = 0.5 with PNZLED, 0.5 / 2 + 1; the armour after it is
        // never seen, and the garrison spoils the all-armour mark.
        {"garrison first", {9, 5}, {kTraitPnzLed}, 1, 3, 1.25f},
        // The location (province 0, the sea) scales F: 1.1 x 0.5 = 0.55 -> 1.55 x 1 x 0.55.
        {"forest and old guard at the location", {0}, {kTraitForBus, kTraitOldGrd}, 0, 3, 1.55f * 0.55f},
        {"an HQ under a rank-1 leader", {10}, {}, 0, 1, 2.0f + 999.0f},
        {"an HQ under a rank-2 leader", {10}, {}, 0, 2, 2.0f},
    };
    for (const Case& c : kCases) {
        auto unit = std::make_unique<CVQLandUnit>(kLeadHome);
        unit->AssignNewID();
        for (int type : c.divisions) unit->AddDivision(type, "division");
        CVQLeader leader;
        leader.m_skill = c.skill;
        leader.m_rank = c.rank;
        for (int trait : c.traits) leader.m_traits |= 1 << trait;
        EXPECT_NEAR(RateLeaderForUnit(leader, *unit), c.expected, 1e-4f) << c.what;
    }
}

TEST_F(LeaderAutomationTest, ACarrierFleetWantsATacticianAndAnEmptyUnitKeepsAllMarks) {
    CVQLeader tactician;
    tactician.m_traits = 1 << kTraitSupTac;
    auto fleet = std::make_unique<CVQNavalUnit>(kLeadHome);
    fleet->AddDivision(26, "carrier");
    // F = 1 + 3 = 4: 5 x 1 x 4 + 999.
    EXPECT_NEAR(RateLeaderForUnit(tactician, *fleet), 1019.0f, 1e-3f);
    CVQLeader commando;
    commando.m_traits = 1 << kTraitComman;
    CVQLandUnit empty(kLeadHome);
    EXPECT_NEAR(RateLeaderForUnit(commando, empty), 2.0f + 999.0f, 1e-3f);
}

TEST_F(LeaderAutomationTest, AComputerKeepsItsLeaderUnlessAFreeOneBeatsItByMoreThanTheMargin) {
    // Command limit 0: every unit has outgrown its commander and is looked at.
    g_global->miscCombat[33] = 0.0f;
    struct Case {
        std::vector<int> freeTraits;
        bool replaced;
    };
    // The present leader rates 4 (fitness 4.4); a free one alike rates 4, one with FORBUS 4.62.
    const Case kCases[] = {{{}, false}, {{kTraitForBus}, true}};
    int id = kLeadHome;
    for (const Case& c : kCases) {
        CVQCountry& home = m_world.AddComputer(++id);
        CVQUnit& army = AddArmy(home, {0});
        AddLeader(home, 0, 3, 1, {}, &army);
        AddLeader(home, 0, 3, 1, c.freeTraits);
        home.AutoAssignLeaders();
        EXPECT_EQ(CountQueued(_CVQEVT_REPLACE_LEADER_), c.replaced ? 1 : 0) << c.replaced;
        g_scheduler.RemoveAll();
        g_leaders.clear();
    }
}

TEST_F(LeaderAutomationTest, AHumanKeepsChosenLeadersAndFreeLeadersGoToTheMostImportantUnits) {
    CVQCountry& home = m_world.AddCountry(kLeadHome, 1);
    CVQUnit& chosen = AddArmy(home, {5, 5});
    AddLeader(home, 0, 3, 1, {}, &chosen);
    CVQUnit& militia = AddArmy(home, {11});
    CVQUnit& armour = AddArmy(home, {5});
    CVQLeader& onlyFree = AddLeader(home, 0, 3, 1, {});
    AddLeader(home, 1, 3, 5, {});  // an admiral fits no army
    home.AutoAssignLeaders();
    std::vector<std::pair<CVQID, CVQID>> replacements;
    g_scheduler.ForEach([&](const CVQEvent* event) {
        if (event && event->GetType() == _CVQEVT_REPLACE_LEADER_)
            replacements.emplace_back(FieldID(*event, 26), FieldID(*event, 34));
    });
    ASSERT_EQ(replacements.size(), 1u);
    EXPECT_EQ(replacements[0].first, armour.GetID()) << "armour outranks militia";
    EXPECT_EQ(replacements[0].second, onlyFree.GetID());
    (void)militia;
}

TEST_F(LeaderAutomationTest, WantedRanksFollowTheRatiosAndSkillZeroIsNeverPromoted) {
    struct Case {
        int divisions;
        int candidateSkill;
        int expectedRank;
    };
    // land_general 0.05: 40 divisions want two rank-1 leaders, 39 want one; one is held.
    const Case kCases[] = {{40, 3, 1}, {39, 3, 2}, {40, 0, 2}};
    int id = kLeadHome;
    for (const Case& c : kCases) {
        CVQCountry& home = m_world.AddComputer(++id);
        home.ai = std::make_unique<CVQPreferences>();
        home.ai->leaderRatio[0][0] = 0.0f;
        home.ai->leaderRatio[0][1] = 0.05f;
        home.ai->leaderRatio[0][2] = 0.0f;
        auto army = std::make_unique<CVQLandUnit>(id);
        army->AssignNewID();
        for (int i = 0; i < c.divisions; ++i) army->AddDivision(0, "infantry")->m_organisation = 1.0f;
        home.AdoptUnit(std::move(army));
        AddLeader(home, 0, 1, 4, {});
        CVQLeader& candidate = AddLeader(home, 0, 2, c.candidateSkill, {});
        candidate.m_rankYears = {1990, 1930, 1930, 1930};
        home.AutoPromoteLeaders();
        EXPECT_EQ(candidate.m_rank, c.expectedRank) << c.divisions << " divisions, skill " << c.candidateSkill;
        g_leaders.clear();
    }
}

TEST_F(LeaderAutomationTest, AUnitThatOutgrewItsCommanderAsksForItsPromotion) {
    CVQCountry& home = m_world.AddComputer(kLeadHome);
    g_global->miscCombat[32] = 1.0f;  // a land leader of rank 2 commands one division
    CVQUnit& army = AddArmy(home, {0, 0});
    CVQLeader& leader = AddLeader(home, 0, 2, 3, {}, &army);
    home.AutoPromoteLeaders();
    EXPECT_EQ(leader.m_rank, 1);
}

// On a network host the daily pass runs inside the country's hour, while the hour's battles are
// still to come; every other machine promotes the leader when the host's copy arrives, behind
// that work. The host's promotion waits there too, and is sent once; so does one asked for the
// wanted ranks alone.
TEST_F(LeaderAutomationTest, AHostsPromotionWaitsBehindTheHoursWorkAsOnEveryOtherMachine) {
    struct Case {
        const char* name;
        void (*ask)(CVQCountry&);
    };
    const Case kCases[] = {{"the daily pass", [](CVQCountry& home) { home.AutoPromoteLeaders(); }},
                           {"the best of rank 2 to rank 1", [](CVQCountry& home) { home.PromoteBestLeader(1, 0); }}};
    g_global->miscCombat[32] = 1.0f;  // a land leader of rank 2 commands one division
    int id = kLeadHome;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CVQCountry& home = m_world.AddComputer(id++);
        CVQUnit& army = AddArmy(home, {0, 0});
        CVQLeader& leader = AddLeader(home, 0, 2, 3, {}, &army);
        const SNetworkStack host;
        g_scheduler.FlushOutgoing();
        // The hour's work still due: a round of a battle, say.
        CVQEvent::PostLocalAt(std::make_unique<CVQGenericEvent>(_CVQEVT_REFRESHMAP_, g_everyoneID), GetCurrentDate());
        c.ask(home);
        EXPECT_EQ(leader.m_rank, 2) << "promoted before the hour's work";
        ASSERT_TRUE(g_scheduler.RunOneDue());  // the hour's work; the promotion steps aside for it
        EXPECT_EQ(leader.m_rank, 2) << "promoted before the hour's work";
        EXPECT_TRUE(g_scheduler.HasAfterDated());
        g_scheduler.RunAllDue();
        EXPECT_EQ(leader.m_rank, 1);
        int sent = 0;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
            sent += node->value->GetType() == _CVQEVT_PROMOTE_LEADER_;
        EXPECT_EQ(sent, 1);
    }
}

// A leader promoted for the wanted ranks no longer outgrows its unit: one promotion, on a network
// client too, where the leader keeps its old rank until the host sends the order back.
TEST_F(LeaderAutomationTest, ALeaderPromotedForTheRanksIsNotPromotedAgainForItsUnit) {
    g_global->miscCombat[32] = 1.0f;  // a land leader of rank 2 commands one division, of rank 1 a hundred
    for (const bool client : {false, true}) {
        CVQCountry& home = m_world.AddComputer(client ? kLeadHome + 1 : kLeadHome);
        home.ai = std::make_unique<CVQPreferences>();
        home.ai->leaderRatio[0][0] = home.ai->leaderRatio[0][2] = 0.0f;
        home.ai->leaderRatio[0][1] = 0.5f;  // two divisions want one leader of rank 1
        CVQUnit& army = AddArmy(home, {0, 0});
        CVQLeader& leader = AddLeader(home, 0, 2, 3, {}, &army);
        leader.m_rankYears = {1930, 1930, 1930, 1930};
        CNetwork network;
        CPeer2Peer peer;
        peer.m_networkGame = 1;
        if (client) {
            g_network = &network;
            g_peer = &peer;
        }
        home.AutoPromoteLeaders();
        g_network = nullptr;
        g_peer = nullptr;
        // The host's copies of what the client sent come back and run here.
        int promotions = 0;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next) {
            if (node->value->GetType() != _CVQEVT_PROMOTE_LEADER_) continue;
            ++promotions;
            if (!client) continue;
            std::unique_ptr<CVQEvent> back = node->value->CreateEvent();
            ASSERT_NE(back, nullptr);
            back->SetSend(false);
            back->Process();
        }
        EXPECT_EQ(promotions, 1) << (client ? "client" : "single player");
        EXPECT_EQ(leader.m_rank, 1) << (client ? "client" : "single player");
        g_scheduler.RemoveAll();
        g_leaders.clear();
    }
}

TEST_F(LeaderAutomationTest, LeadersAreLostOnlyOnTheHostAndOnlyInTheField) {
    g_global->miscCombat[67] = 1.0f;
    struct Case {
        const char* what;
        bool divisions;
        bool client;
        bool endDates;
        int endYear;
        bool lost;
    };
    const Case kCases[] = {
        {"a unit with divisions", true, false, false, 1973, true},
        {"no divisions, no battle", false, false, false, 1973, false},
        {"a network client draws nothing", true, true, false, 1973, false},
        {"past the end year with end dates on", false, false, true, 1940, true},
        {"past the end year with end dates off", false, false, false, 1940, false},
    };
    int id = kLeadHome;
    for (const Case& c : kCases) {
        CVQCountry& home = m_world.AddComputer(++id);
        m_settings.SetRecordInt(kSettingsHistoricalDeaths, c.endDates ? 1 : 0);
        CVQUnit& army = c.divisions ? AddArmy(home, {0}) : AddArmy(home, {});
        CVQLeader& leader = AddLeader(home, 0, 3, 2, {}, &army);
        leader.m_endYear = c.endYear;
        CNetwork network;
        CPeer2Peer peer;
        peer.m_networkGame = 1;
        if (c.client) {
            g_network = &network;
            g_peer = &peer;
        }
        home.RunAutomation(false);
        g_network = nullptr;
        g_peer = nullptr;
        // The loss waits behind the hour's dated work, where the other machines receive it.
        EXPECT_EQ(army.m_leader, &leader) << c.what;
        g_scheduler.RunAllDue();
        EXPECT_EQ(leader.m_dormant, c.lost) << c.what;
        EXPECT_EQ(army.m_leader == nullptr, c.lost) << c.what;
        g_scheduler.RemoveAll();
        g_leaders.clear();
    }
}

}  // namespace
