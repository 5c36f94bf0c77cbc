// Firing a scripted event: the computer's choice, the choice executed once (or again for
// persistent and random events), the targets prepared from the firing's seed alike on every
// machine, and the commands that fail their checks.
#include "GameEventSupport.h"
#include "../events/NetworkRole.h"

#include "military/Unit.h"
#include "scripted/CommandExecution.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Follows a scripted event through its two steps: a firing, which picks the country and prepares
// the commands' targets, and a choice, which executes the commands of one action. Send hands
// either record straight to the event, without the scheduler. The fixture swaps in a poster that
// counts instead of posting, so a test sees that commands ran by a count above zero. A computer's
// choice, by contrast, is looked for in the scheduler's queue. The fixture's world is small and
// fixed, so that the targets that may be picked are known.
constexpr int kGerman = 3;
constexpr int kFrench = 4;

// Counts the effect events the command walks post.
class CCountingPoster : public CCommandPoster {
public:
    // The effect event is destroyed here as the pointer goes out of scope, so a choice changes
    // nothing through what it posts.
    void Post(ECommandPosting, std::unique_ptr<CVQEvent>, const CGameDate*) override { ++posted; }
    int posted = 0;
};

std::array<CVQCommandList, 4> Actions(const std::vector<int>& chances, const std::vector<bool>& filled) {
    std::array<CVQCommandList, 4> actions;
    // Both lists may be shorter than four: actions past their end keep the default chance and stay
    // empty. A single default command is enough to make an action count as filled.
    for (size_t i = 0; i < 4; ++i) {
        if (i < chances.size()) actions[i].aiChance = chances[i];
        if (i < filled.size() && filled[i]) actions[i].commands.push_back(std::make_unique<CVQCommand>());
    }
    return actions;
}

TEST(EventChoiceRuleTest, TheComputerChoosesByTheChanceRule) {
    struct Case {
        const char* name;
        std::vector<int> chances;
        std::vector<bool> filled;
        bool historical;
        int draw;
        int chosen;
    };
    // Without chances the results fit bands of 85 for A and 5 for each later action up to the last
    // filled one. With A and C that is 0 to 84 for A, 85 to 89 for B and 90 to 94 for C, so the
    // empty B can still be chosen. The draw wraps at the total: 169 less 85 is 84, and with
    // chances adding up to 100 a draw of 130 counts as 30, which is B. The historical setting
    // takes A even at chance 0.
    const Case cases[] = {
        // A and C only, no chances: M is 95.
        {"A C 84", {}, {true, false, true}, false, 84, 0},
        {"A C 85", {}, {true, false, true}, false, 85, 1},
        {"A C 89", {}, {true, false, true}, false, 89, 1},
        {"A C 90", {}, {true, false, true}, false, 90, 2},
        {"A C wraps at 95", {}, {true, false, true}, false, 95, 0},
        // Only A: M is 85.
        {"only A 84", {}, {true}, false, 84, 0},
        {"only A 169", {}, {true}, false, 169, 0},
        {"four actions 99", {}, {true, true, true, true}, false, 99, 3},
        {"chances 29", {30, 30, 30, 10}, {true, true, true, true}, false, 29, 0},
        {"chances 30", {30, 30, 30, 10}, {true, true, true, true}, false, 30, 1},
        {"chances 59", {30, 30, 30, 10}, {true, true, true, true}, false, 59, 1},
        {"chances 60", {30, 30, 30, 10}, {true, true, true, true}, false, 60, 2},
        {"chances 89", {30, 30, 30, 10}, {true, true, true, true}, false, 89, 2},
        {"chances 90", {30, 30, 30, 10}, {true, true, true, true}, false, 90, 3},
        {"chances 130", {30, 30, 30, 10}, {true, true, true, true}, false, 130, 1},
        // A at 0, B not given (-1): the draw less both (d + 1) against C's chance, else D.
        {"A 0 B none 0", {0, -1, 40}, {true, true, true, true}, false, 0, 2},
        {"A 0 B none 38", {0, -1, 40}, {true, true, true, true}, false, 38, 2},
        {"A 0 B none 39", {0, -1, 40}, {true, true, true, true}, false, 39, 3},
        {"historical", {0, 100}, {true, true}, true, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseComputerAction(Actions(c.chances, c.filled), c.historical, c.draw), c.chosen);
    }
}

class EventFiringTest : public CGameEventTest {
protected:
    EventFiringTest() {
        // The previous poster is kept for the destructor to put back, because m_poster dies with
        // the fixture.
        m_previousPoster = SetCommandPoster(&m_poster);
        m_german = &m_world.AddCountry(kGerman);
        m_french = &m_world.AddCountry(kFrench);
        m_world.MakeProvinces(8);
        // Ownership is recorded on both sides, in the province and in the country's own list.
        // Provinces 7 and 8 stay without an owner here.
        for (int id = 1; id <= 6; ++id) {
            m_world.Province(id).SetOwner(m_german);
            m_world.Province(id).SetController(m_german);
            m_german->ownedprovinces.push_back(id);
        }
        // With 1 and 2 as cores, provinces 3 to 6 are the owned ones a random revolt may go to.
        m_german->nationalprovinces = {1, 2};
    }
    ~EventFiringTest() override {
        SetCommandPoster(m_previousPoster);
        SetNetworkRole(ERole::kSinglePlayer, m_network, m_peer);
        // The country's table holds plain pointers to leaders owned by m_leaders. That member is
        // destroyed before the base class, so the entries are taken out first, or the table would
        // be left pointing at freed leaders.
        for (auto& leader : m_leaders) m_german->leadertable.Remove(leader.get());
    }

    // A type 179 or 138 reaching the event, from this machine or from a peer.
    static void Send(CVQGameEvent& event, uint16_t type, int country, int32_t value, int sender = -1) {
        // The meaning of the value depends on the type: a firing takes it as the seed for its
        // random picks, a choice as the index of the action, 0 for the first.
        CVQGameEventEvent record(type, event.GetID(), event.GetID(), CVQID(kIdTypeCountry, country), value);
        record.SetSenderPlayer(sender);
        event.HandleEvent(&record);
    }
    CVQLeader& AddLeader(int id, int loyalty) {
        auto leader = std::make_unique<CVQLeader>();
        leader->SetID(CVQID(kIdTypeLeader, id));
        leader->m_loyalty = loyalty;
        leader->m_countryId = kGerman;
        m_german->leadertable.AddTail(leader.get());
        // Moving the pointer into the vector leaves the leader where it is, so the table's entry
        // and the returned reference stay valid when more leaders are added.
        m_leaders.push_back(std::move(leader));
        return *m_leaders.back();
    }
    // Gives the targets as they stand in the event now; after a firing the placeholders have been
    // replaced by what was picked.
    std::vector<int> Whichs(const CVQGameEvent& event, int action) const {
        std::vector<int> which;
        for (const auto& command : event.GetAction(action).commands) which.push_back(command->which);
        return which;
    }

    CCountingPoster m_poster;
    CCommandPoster* m_previousPoster = nullptr;
    CVQCountry* m_german = nullptr;
    CVQCountry* m_french = nullptr;
    std::vector<std::unique_ptr<CVQLeader>> m_leaders;
    CNetwork m_network;
    CPeer2Peer m_peer;
};

TEST_F(EventFiringTest, ChoicesExecuteOnceUnlessPersistentOrRandom) {
    struct Case {
        const char* name;
        const char* kind;
        int executions;  // of two choices
        bool inHistory, invention;
    };
    const Case cases[] = {
        {"once-only", "", 1, true, false},
        {"persistent", "persistent = yes", 2, false, false},
        {"random", "random = yes", 2, false, false},
        // Only the history list stops a second execution; an invention is not put there.
        {"invention", "invention = yes", 2, false, true},
    };
    int id = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        CVQGameEvent& event = Add("id = " + std::to_string(id) + " country = GER " + c.kind +
                                  " action_a = { command = { type = money value = 5 } }");
        // Cleared for each case, so that the two entries expected of the invention come from its
        // own two choices: the list takes the same event twice.
        m_german->inventions.clear();
        int executions = 0;
        for (int round = 0; round < 2; ++round) {
            m_poster.posted = 0;
            // The event is not waiting when this is sent. A choice from this machine, sender -1,
            // is executed all the same, unlike a peer's.
            Send(event, _CVQEVT_SET_EVENTSELECTION_, kGerman, 0);
            if (m_poster.posted > 0) ++executions;
            EXPECT_FALSE(event.active);
        }
        EXPECT_EQ(executions, c.executions);
        EXPECT_EQ(m_world.Events().HasHappened(id), c.inHistory);
        // An invention goes to the country's own list; the second choice finds it there.
        EXPECT_EQ(m_german->inventions.size(), c.invention ? 2u : 0u);
    }
}

TEST_F(EventFiringTest, OnlyTheHostRunsTheCommands) {
    // The event has to be persistent: a once-only event would go into the history with the host's
    // choice and post nothing in the single-player round.
    CVQGameEvent& event = Add("id = 70 country = GER persistent = yes action_a = { command = { type = money value = 5 } }");
    for (ERole role : {ERole::kClient, ERole::kHost, ERole::kSinglePlayer}) {
        SCOPED_TRACE(RoleName(role));
        SetNetworkRole(role, m_network, m_peer);
        m_poster.posted = 0;
        event.active = true;
        Send(event, _CVQEVT_SET_EVENTSELECTION_, kGerman, 0);
        EXPECT_EQ(m_poster.posted > 0, role != ERole::kClient);
    }
}

TEST_F(EventFiringTest, APeersChoiceForAnEventNotWaitingIsDropped) {
    SetNetworkRole(ERole::kHost, m_network, m_peer);
    CVQGameEvent& event = Add("id = 71 country = GER action_a = { command = { type = money value = 5 } }");
    // Sender 1 marks the record as a peer's. The refused choice must also stay out of the history,
    // or the same choice sent again below, once the event is waiting, would not run.
    Send(event, _CVQEVT_SET_EVENTSELECTION_, kGerman, 0, 1);
    EXPECT_EQ(m_poster.posted, 0);
    EXPECT_FALSE(m_world.Events().HasHappened(71));
    event.active = true;
    Send(event, _CVQEVT_SET_EVENTSELECTION_, kGerman, 0, 1);
    EXPECT_GT(m_poster.posted, 0);
    EXPECT_TRUE(m_world.Events().HasHappened(71));
}

TEST_F(EventFiringTest, TheComputerChoosesOnlyForItsCountriesOnTheHost) {
    CVQCountry& computer = m_world.AddComputer(5);
    CVQGameEvent& event = Add("id = 72 country = GER action_a = { command = { type = money value = 5 } }"
                              " action_b = { command = { type = money value = 6 } }");
    // The script names Germany, but the country in the record decides: the event ends up with
    // country 5.
    Send(event, _CVQEVT_EXECUTE_EVENT_, 5, 99);
    EXPECT_TRUE(event.active);
    EXPECT_EQ(event.country, &computer);
    // The computer's answer is queued as a choice for the event, marked for sending, and not
    // carried out inside the firing.
    const auto choices = QueuedChoices();
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].record.header.addressee, event.GetID());
    EXPECT_EQ(choices[0].record.country, CVQID(kIdTypeCountry, 5));
    EXPECT_TRUE(choices[0].send);
    // A country played by nobody's computer here: no choice is posted for it.
    g_scheduler.RemoveAll();
    event.active = false;
    Send(event, _CVQEVT_EXECUTE_EVENT_, kGerman, 99);
    EXPECT_TRUE(event.active);
    EXPECT_TRUE(QueuedChoices().empty());
}

TEST_F(EventFiringTest, TwoMachinesGivenOneSeedPrepareTheSameTargets) {
    AddLeader(501, 5);
    AddLeader(502, 3);
    AddLeader(503, 7);
    const std::string actions =
        " action_a = { command = { type = revolt which = -1 } command = { type = province_revoltrisk which = -1 value = 2 }"
        " command = { type = sleepleader which = -1 } command = { type = province_keypoints which = -1 value = 1 } }";
    CVQGameEvent& first = Add("id = 80 country = GER" + actions);
    CVQGameEvent& second = Add("id = 81 country = GER" + actions);
    for (int seed : {1, 7, 12345}) {
        SCOPED_TRACE(seed);
        Send(first, _CVQEVT_EXECUTE_EVENT_, kGerman, seed);
        // The shared generator moves on between the two machines' firings.
        VQRand();
        VQRand();
        Send(second, _CVQEVT_EXECUTE_EVENT_, kGerman, seed);
        // Two events with the same actions stand for the two machines. Equal lists show that the
        // picks depend on the firing's seed and not on where the shared generator happens to be.
        EXPECT_EQ(Whichs(first, 0), Whichs(second, 0));
        // A revolt goes to a province that is not a core.
        EXPECT_GE(Whichs(first, 0).at(0), 3);
        first.active = second.active = false;
    }
}

TEST_F(EventFiringTest, TheLastRandomTargetCarriesOver) {
    // The order of the two firings matters: which = -3 takes the target that the last random pick
    // left in g_lastRandomTarget, even when another event made that pick. The taker is given a
    // different seed, so a fresh draw would not be expected to match by design.
    CVQGameEvent& picker = Add("id = 82 country = GER action_a = { command = { type = province_revoltrisk which = -1 value = 2 } }");
    CVQGameEvent& taker = Add("id = 83 country = GER action_a = { command = { type = province_revoltrisk which = -3 value = 2 } }");
    Send(picker, _CVQEVT_EXECUTE_EVENT_, kGerman, 4242);
    Send(taker, _CVQEVT_EXECUTE_EVENT_, kGerman, 1);
    EXPECT_EQ(Whichs(taker, 0), Whichs(picker, 0));
    EXPECT_EQ(g_lastRandomTarget, Whichs(picker, 0).at(0));
}

TEST_F(EventFiringTest, LeastLoyalLeadersAreTakenInTurn) {
    AddLeader(601, 5);
    AddLeader(602, 2);
    AddLeader(603, 8);
    CVQGameEvent& event = Add("id = 84 country = GER action_a = { command = { type = sleepleader which = -2 }"
                              " command = { type = sleepleader which = -2 } }");
    Send(event, _CVQEVT_EXECUTE_EVENT_, kGerman, 3);
    // The lowest loyalty goes first: 602 with 2, then 601 with 5. No leader has retired yet, since
    // firing only prepares the commands, so the second pick has to pass over the one already taken
    // in this firing.
    EXPECT_EQ(Whichs(event, 0), (std::vector<int>{602, 601}));
}

TEST_F(EventFiringTest, InvalidCommandsFailARandomEventAndLeaveADatedOne) {
    // Country 300 does not exist, which makes the alliance command in action B invalid while
    // action A stays good.
    const std::string actions = " action_a = { command = { type = money value = 5 } }"
                                " action_b = { command = { type = money value = 1 } command = { type = alliance which = 300 } }";
    CVQGameEvent& random = Add("id = 90 random = yes" + actions);
    CVQGameEvent& dated = Add("id = 91 country = GER" + actions);
    Send(random, _CVQEVT_EXECUTE_EVENT_, kGerman, 5);
    // One bad command in any action is enough to stop a random event. It does not wait for a
    // choice, the console names the action, and the action keeps both its commands.
    EXPECT_FALSE(random.active);
    const auto lines = g_console->GetErrorLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "CommandList B is currently Invalid");
    EXPECT_EQ(random.GetAction(1).commands.size(), 2u);

    Send(dated, _CVQEVT_EXECUTE_EVENT_, kGerman, 5);
    // A dated event fires anyway: the bad command is removed and the valid money command, type
    // 100, remains.
    EXPECT_TRUE(dated.active);
    ASSERT_EQ(dated.GetAction(1).commands.size(), 1u);
    EXPECT_EQ(dated.GetAction(1).commands[0]->type, 100);
}

TEST_F(EventFiringTest, TechnologyPicksWithoutCandidatesAreInvalid) {
    CVQGameEvent& event = Add("id = 92 country = GER action_a = { command = { type = gain_tech which = -2 }"
                              " command = { type = money value = 1 } }");
    Send(event, _CVQEVT_EXECUTE_EVENT_, kGerman, 5);
    // A pick that finds no technology is handled like any other invalid command of a dated event:
    // it leaves the action, and the money command behind it moves to the front.
    ASSERT_EQ(event.GetAction(0).commands.size(), 1u);
    EXPECT_EQ(event.GetAction(0).commands[0]->type, 100);
}

TEST_F(EventFiringTest, AFiringForNoCountryReadsNothingThroughIt) {
    CVQGameEvent& event = Add("id = 93 country = GER action_a = { command = { type = revolt which = -1 }"
                              " command = { type = alliance which = -1 } command = { type = sleepleader which = -2 } }");
    Send(event, _CVQEVT_EXECUTE_EVENT_, 300, 5);
    EXPECT_EQ(event.country, nullptr);
    // Every placeholder stays unresolved, so each command fails its check and leaves the action.
    EXPECT_TRUE(event.GetAction(0).commands.empty());
    // An event whose actions have all become empty still waits for its choice.
    EXPECT_TRUE(event.active);
}

}  // namespace

namespace {

// The sample world's own events: they load with their include, and the computer answers one.
TEST_F(EventFiringTest, TheSampleEventsLoadAndAComputerAnswersThem) {
    // The files are copied byte for byte into the test's own folder. A file that cannot be opened
    // is written empty, which then shows up in the counts below.
    for (const char* file : {"1936.txt", "inventions.txt", "turning_points.txt"}) {
        std::ifstream in(std::string(VQ_DATA_DIR) + "/db/events/" + file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        m_folder.Write(std::string("db/events/") + file, text.str());
    }
    CVQGameEventServer& server = m_world.Events();
    server.LoadEventDatabase("db\\events\\1936.txt");
    // Only 1936.txt is loaded by name; the other two files come in through it. These totals belong
    // to the sample data and have to change with it.
    EXPECT_EQ(server.GetFiles().size(), 3u);
    EXPECT_EQ(server.GetEvents().size(), 22u);
    EXPECT_EQ(server.GetRandomTable().size(), 1u);
    EXPECT_EQ(server.GetInventionTable().size(), 1u);
    CVQGameEvent* budget = FindGameEvent(1004);
    ASSERT_NE(budget, nullptr);
    EXPECT_TRUE(budget->persistent);
    EXPECT_EQ(budget->GetAction(0).aiChance, 70);
    // Italy must be played by the computer, or the firing would leave the event waiting with no
    // choice queued.
    m_world.AddComputer(CountryIdFromTag("ITA"));
    // Clears what loading the events may have scheduled, so the queue holds what this firing adds.
    g_scheduler.RemoveAll();
    Send(*budget, _CVQEVT_EXECUTE_EVENT_, CountryIdFromTag("ITA"), 17);
    EXPECT_TRUE(budget->active);
    EXPECT_EQ(QueuedChoices().size(), 1u);
}

}  // namespace
