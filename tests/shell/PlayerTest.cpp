/*
 * Drives a real CVQPlayer through its public calls and events and checks the selection, the pause
 * count, autosaves, the map mode buttons and the end of the game. The fixture builds the map,
 * settings and interface, then the player, because the code finds one another through globals such
 * as g_interface, g_player and g_scheduler. Tests that need a game, network or display list point
 * the matching global at a local object and unhook it afterwards. The units belong to the fixture,
 * so they must be taken out of the player's list before a player is destroyed.
 */
#include "core/Keywords.h"
#include "core/Text.h"
#include "engine/draw/DisplayList.h"
#include "engine/widgets/InformationWindow.h"
#include "world/MapModes.h"
#include "engine/widgets/InterfaceButton.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "persistence/ScenarioInformation.h"
#include "platform/DataPath.h"
#include "shell/CheatSwitches.h"
#include "shell/Console.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "shell/Settings.h"

#include "ListedUnits.h"
#include "NetworkStack.h"
#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>


namespace {

// The player of country 1 in a world of eight provinces, with two armies and a fleet of its
// own in province 2 and a foreign army there.
class PlayerTest : public ::testing::Test {
protected:
    // The interface is published in g_interface before the player is built, because a new player
    // registers itself among that interface's input receivers.
    PlayerTest() : m_map(8), m_first(1), m_second(1), m_fleet(1), m_foreign(2) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        g_scheduler.RemoveAll();
        g_settings = &m_settings;
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_player = std::make_unique<CVQPlayer>(1);
        for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_first), static_cast<CVQUnit*>(&m_second),
                              static_cast<CVQUnit*>(&m_fleet)}) {
            unit->SetLocation(2);  // joins the province's stack
            m_player->GetUnitList().AddTail(unit);
        }
        // The foreign army stands in the same province stack but is not added to the player's unit
        // list, so tests can tell units that are present from units that are owned.
        m_foreign.SetLocation(2);
    }
    // The order matters: the units leave the player's list before the player is destroyed, and the
    // player goes before the interface it is registered with.
    ~PlayerTest() override {
        ReleaseUnits();
        for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_first), static_cast<CVQUnit*>(&m_second),
                              static_cast<CVQUnit*>(&m_fleet), static_cast<CVQUnit*>(&m_foreign)})
            unit->SetLocation(0);
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        g_settings = nullptr;
        // A test may have pointed this at a console on its own stack, which is gone by now.
        g_console = nullptr;
        // The scheduler is global, so events a test left behind would otherwise turn up in the
        // next one.
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }

    // The country would delete the units of its list: they belong to the fixture.
    void ReleaseUnits() {
        // Tests that destroy the player themselves leave this null, and the destructor calls here
        // again.
        if (!m_player) return;
        m_player->GetSelection().RemoveAll();
        m_player->GetUnitList().RemoveAll();
    }

    // Declared first, so the map is constructed before the units and destroyed after them; they
    // are placed in its provinces.
    CProvinceFixture m_map;
    CSettings m_settings;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
    CVQLandUnit m_first;
    CVQLandUnit m_second;
    CVQNavalUnit m_fleet;
    CVQLandUnit m_foreign;
};

TEST_F(PlayerTest, ConstructionMakesTheGlobalPlayerAReceiverWithItsWindows) {
    EXPECT_EQ(g_player, m_player.get());
    EXPECT_NE(g_interface->GetInputReceivers().Find(m_player.get()), nullptr);
    // The window number is printed on failure, as the loop checks every slot up to kWindowCount.
    for (int n = 0; n < CVQPlayer::kWindowCount; ++n) EXPECT_NE(m_player->GetWindow(n), nullptr) << n;
    EXPECT_EQ(m_player->GetActiveWindow(), m_player->GetWindow(0));
    EXPECT_EQ(m_player->m_pauseCount, 0);
    ReleaseUnits();
    m_player.reset();
    // Destroying the player must undo both registrations, or the interface would pass input to a
    // deleted receiver.
    EXPECT_EQ(g_player, nullptr);
    EXPECT_EQ(g_interface->GetInputReceivers().GetCount(), 0);
}

// A new player's map opens on the political view of its own country.
TEST_F(PlayerTest, ConstructionSetsTheCountrysPoliticalMapMode) {
    // The map mode is a global that outlives the fixture, so the test puts it back at the end.
    const int savedMode = g_mapMode;
    ReleaseUnits();
    // The old player goes first. Assigning a new one over it would construct the new player while
    // the old still lived, and the old one's teardown would then run after the new one's setup.
    m_player.reset();
    // Both globals start at 0, so the two ones expected below can come only from the constructor.
    g_mapMode = 0;
    g_mapModeCountry = 0;
    m_player = std::make_unique<CVQPlayer>(1);
    EXPECT_EQ(g_mapMode, 1);
    EXPECT_EQ(g_mapModeCountry, 1);
    g_mapMode = savedMode;
}

// The player's drawables sit at their depths and layers while it lives and leave the display
// list with it, so a frame drawn after a game ends touches none of them.
TEST_F(PlayerTest, DisplayListHoldsThePlayersLayersUntilItGoes) {
    ReleaseUnits();
    m_player.reset();
    CDisplayList list;
    // The list has to be published before the player is built, since the drawables are entered
    // during construction.
    g_displayList = &list;
    m_player = std::make_unique<CVQPlayer>(1);
    // Pairs of depth and layer. Being a set, it folds several drawables at the same place into one
    // entry.
    std::set<std::pair<int, int>> entries;
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) entries.insert({node->value->depth, node->value->layer});
    const std::set<std::pair<int, int>> kExpected = {{400, 3},  {501, 1},  {2151, 0}, {2152, 0},
                                                     {2202, 2}, {2400, 4}, {9000, 5}};
    // This asks for each expected pair and tolerates further ones, so a new drawable elsewhere
    // does not fail the test.
    for (const auto& entry : kExpected)
        EXPECT_EQ(entries.count(entry), 1u) << entry.first << "/" << entry.second;
    ReleaseUnits();
    m_player.reset();
    int left = 0;
    // Removed nodes can stay linked with their flag set, so the walk counts only those not marked
    // as removed.
    for (auto* node = list.GetHeadNode(); node; node = node->next) left += node->removed ? 0 : 1;
    EXPECT_EQ(left, 0);
    // Drawing what remains of the list would touch a deleted drawable if one had stayed behind.
    list.DrawAll();
    // The list is a local, so the global lets go of it before the next player is built and before
    // the test returns.
    g_displayList = nullptr;
    m_player = std::make_unique<CVQPlayer>(1);
}

// The map-mode buttons: all on but the current mode's, and all off while a window holds a saved
// map view of its own.
TEST_F(PlayerTest, MapModeButtonsFollowTheModeAndASavedView) {
    const int savedMode = g_mapMode;
    g_mapMode = 0;
    CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, m_player->GetID());
    // Collects the ids from 32 to 41 whose button exists and is disabled. An id missing from the
    // table is skipped, so the full list expected below also proves that all ten buttons exist.
    auto disabled = [&] {
        std::vector<int> off;
        for (int id = 32; id <= 41; ++id)
            if (CVQInterfaceBaseBtn* button = GetInterfaceButton(*m_player->m_buttonTable, id); button && button->IsDisabled())
                off.push_back(id);
        return off;
    };
    m_player->HandleEvent(&tick);
    // Mode 0 belongs to button 33, which is off because its mode is already shown.
    EXPECT_EQ(disabled(), std::vector<int>{33});
    // One saved view is enough to turn all ten off. The buttons are refreshed by the tick, so each
    // change here is followed by another one.
    m_player->m_savedMapViews.push_back({1, 0x3, 1});
    m_player->HandleEvent(&tick);
    EXPECT_EQ(disabled(), (std::vector<int>{32, 33, 34, 35, 36, 37, 38, 39, 40, 41}));
    m_player->m_savedMapViews.clear();
    m_player->HandleEvent(&tick);
    EXPECT_EQ(disabled(), std::vector<int>{33});
    g_mapMode = savedMode;
}

TEST(PlayerAutosaveTest, CountdownStartsFromTheOption) {
    // Indexed by the option: option 0 gives -1, and option 2 starts the countdown at 3.
    const int kStart[] = {-1, 1, 3, 5, 10};
    for (int option = 0; option < 5; ++option) EXPECT_EQ(AutosaveStartCountdown(option), kStart[option]);
    // An option beyond the table answers like option 0.
    EXPECT_EQ(AutosaveStartCountdown(9), -1);
}

TEST_F(PlayerTest, SelectingAgainMovesToTheEndAndNeverListsTwice) {
    m_player->SelectUnit(&m_first);
    m_player->SelectUnit(&m_second);
    m_player->SelectUnit(&m_first);
    // The third call moves the first army from the front to the back: first, then first and
    // second, then second and first.
    EXPECT_EQ(ListedUnits(m_player->GetSelection()), (std::vector<CVQUnit*>{&m_second, &m_first}));
    EXPECT_TRUE(m_first.m_selected);
    m_player->DeselectUnit(&m_first);
    EXPECT_FALSE(m_first.m_selected);
    EXPECT_EQ(ListedUnits(m_player->GetSelection()), std::vector<CVQUnit*>{&m_second});
}

TEST_F(PlayerTest, CarriedArmyIsNeverSelectableEvenWithFullControl) {
    CConsole console;
    g_console = &console;
    // Aboard a fleet the army cannot be picked under either setting. The switch changes the answer
    // for the foreign army alone.
    m_second.m_carrier = &m_fleet;
    for (const bool full : {false, true}) {
        g_cheatFullControl = full ? 1 : 0;
        EXPECT_FALSE(m_player->CanSelectUnit(&m_second)) << full;
        EXPECT_TRUE(m_player->CanSelectUnit(&m_first)) << full;
        EXPECT_EQ(m_player->CanSelectUnit(&m_foreign), full);
    }
    // The switch is a global, so it is turned off again for the plane case and for later tests.
    g_cheatFullControl = 0;
    // Paratroopers aboard a transport plane are picked to jump.
    CVQAirUnit plane(1);
    m_second.m_carrier = &plane;
    EXPECT_TRUE(m_player->CanSelectUnit(&m_second));
    // The plane is a local that dies before the fixture's destructor moves the units, so the army
    // must not keep pointing at it.
    m_second.m_carrier = nullptr;
}

TEST_F(PlayerTest, LocalPauseNestsAndReleaseAtZeroStaysZero) {
    // A release without a pause must not take the count to -1, or the next pause would only bring
    // it back to 0 and leave the game running.
    m_player->SetLocalPause(false);
    EXPECT_EQ(m_player->m_pauseCount, 0);
    EXPECT_FALSE(m_player->IsPaused());
    m_player->SetLocalPause(true);
    // Two pauses need two releases: the count goes 1, 2, 1, and the player is still paused after
    // the first release.
    m_player->SetLocalPause(true);
    m_player->SetLocalPause(false);
    EXPECT_TRUE(m_player->IsPaused());
    m_player->SetLocalPause(false);
    EXPECT_FALSE(m_player->IsPaused());
    EXPECT_EQ(m_player->m_pauseCount, 0);
}

TEST_F(PlayerTest, DismissLeadersPostsOneChangePerUnitOfTheKind) {
    CVQLeader landLeader;
    CVQLeader navalLeader;
    // Both armies share one leader, so the test shows that changes are counted by unit and not by
    // leader.
    m_first.m_leader = &landLeader;
    m_second.m_leader = &landLeader;
    m_fleet.m_leader = &navalLeader;
    m_player->DismissLeadersOfKind(kUnitLand);
    std::vector<CVQID> units;
    g_scheduler.ForEach([&](const CVQEvent* event) {
        // Inside the lambda this return skips one event and the walk goes on to the next.
        if (event->GetType() != _CVQEVT_REPLACE_LEADER_) return;
        CVQReplaceLeaderEventData record;
        ASSERT_TRUE(DecodeRecord(event->GetData(), record));
        // A null second id asks for the leader to be replaced by nobody.
        EXPECT_TRUE(record.second.IsNull());
        units.push_back(record.first);
    });
    // The first and the last land unit of the list; the fleet keeps its leader.
    EXPECT_EQ(units, (std::vector<CVQID>{m_first.GetID(), m_second.GetID()}));
    // The leaders are locals of this test, so the units let go of them before the fixture moves
    // and destroys the units.
    for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_first), static_cast<CVQUnit*>(&m_second),
                          static_cast<CVQUnit*>(&m_fleet)})
        unit->m_leader = nullptr;
}

TEST_F(PlayerTest, StackClickKeepsTheStackAndTouchesNoUnitState) {
    m_player->SelectUnit(&m_second);
    // Mission and stack are recorded before the click. The selection belongs to this player, while
    // the stack order is shared between machines and must not change with a click.
    const int mission = m_second.GetMission().m_type;
    const std::vector<CVQUnit*> stack = ListedUnits(m_map[2].GetUnitList());
    // Clicking the unit that is already selected, without shift, passes the selection on to the
    // other army in the stack.
    m_player->ClickUnit(&m_second, false);
    // The other army comes up and is selected; the stack keeps its order, which every machine shares.
    EXPECT_EQ(ListedUnits(m_map[2].GetUnitList()), stack);
    EXPECT_EQ(ListedUnits(m_player->GetSelection()), std::vector<CVQUnit*>{&m_first});
    EXPECT_EQ(m_second.GetLocation(), 2);
    EXPECT_EQ(m_second.GetMission().m_type, mission);
    // Nothing was sent or queued for another machine.
    EXPECT_TRUE(g_scheduler.IsIdle());
    EXPECT_TRUE(g_scheduler.GetOutgoing().IsEmpty());
}

TEST_F(PlayerTest, ShiftClickTogglesTheUnit) {
    m_player->ClickUnit(&m_first, true);
    m_player->ClickUnit(&m_second, true);
    // The true argument stands for shift. The first army goes in, the second joins it, and the
    // repeated click takes the first out again.
    m_player->ClickUnit(&m_first, true);
    EXPECT_EQ(ListedUnits(m_player->GetSelection()), std::vector<CVQUnit*>{&m_second});
}

// A year of months with the clock's ticks between them; the months (1 to 12) whose autosave was
// asked for.
std::set<int> AutosaveMonths(CVQPlayer& player) {
    std::set<int> months;
    for (int month = 1; month <= 12; ++month) {
        // Clamped before every month, as the clock's ticks would do, so the countdown has taken up
        // the option before the monthly run reads it.
        player.ClampAutosaveCountdown();
        // An autosave gives the game a path, so the path is emptied first and a non-empty one
        // afterwards marks the month.
        g_game->SetPath("");
        player.RunMonthlyAutosave();
        if (!g_game->GetPath().empty()) months.insert(month);
    }
    return months;
}

TEST_F(PlayerTest, AutosaveMonthsByOptionAndNeverInATutorial) {
    CVQGame game("scenarios\\1936.vqg", 0);
    g_game = &game;
    // Indexed by the option. Option 2 starts at 3, first saves in month 4 and then every third
    // month; option 3 starts at 5 and saves in months 6 and 11. Option 1 saves every month from
    // the first.
    const std::set<int> kMonths[5] = {{}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {4, 7, 10}, {6, 11}, {11}};
    // Only the host or a single game saves, and never a lesson.
    enum Role { kSingle, kHost, kClient, kTutorial };
    for (const Role role : {kSingle, kHost, kClient, kTutorial}) {
        auto header = std::make_unique<CVQScenarioInformation>();
        header->m_tutorial = role == kTutorial ? 1 : 0;
        ReplaceScenarioInformation(std::move(header));
        // A tutorial is seated alone just like a single game, so the header's tutorial flag is the
        // only thing that tells these two roles apart.
        const SNetworkStack stack(role == kHost     ? ENetworkSeat::kHost
                                  : role == kClient ? ENetworkSeat::kClient
                                                    : ENetworkSeat::kAlone,
                                  2);
        const bool saves = role == kSingle || role == kHost;
        for (int option = 0; option < 5; ++option) {
            m_settings.SetRecordInt(kSettingsAutosave, option);
            // A fresh player for each option, so that no countdown is carried over from the option
            // before.
            CVQPlayer player(1);
            EXPECT_EQ(AutosaveMonths(player), saves ? kMonths[option] : std::set<int>{})
                << "option " << option << " role " << role;
        }
    }
    DeleteScenarioInformation();
    g_game = nullptr;
    // Each player built in the loop took over g_player, so it is pointed back at the fixture's own
    // player.
    g_player = m_player.get();
}

TEST_F(PlayerTest, AutosaveKeepsTheOldOneThroughACopy) {
    namespace fs = std::filesystem;
    const fs::path root = fs::current_path() / "autosave_world";
    fs::create_directories(root / "scenarios" / "save games");
    // The stream is a temporary and closes at the end of this statement, so the old save is
    // complete on disk before the autosave reads it.
    std::ofstream(root / "scenarios" / "save games" / "autosave.vqg", std::ios::binary) << "old game";
    // From here on the game's relative paths lead into the scratch folder and not into the test
    // data.
    SetDataRoot(root.string());
    CVQGame game("scenarios\\1936.vqg", 0);
    g_game = &game;
    m_settings.SetRecordInt(kSettingsAutosave, 1);
    m_player->ClampAutosaveCountdown();
    // A countdown of 0 makes the save due now. It is set after the clamp so that the monthly run
    // sees this value.
    m_player->m_autosaveCountdown = 0;
    m_player->RunMonthlyAutosave();
    std::ifstream copy(root / "scenarios" / "save games" / "oldautosave.vqg", std::ios::binary);
    std::string text;
    std::getline(copy, text);
    EXPECT_EQ(text, "old game");
    // The copy goes through a temporary name, which must not remain once the copy is in place.
    EXPECT_FALSE(fs::exists(root / "scenarios" / "save games" / "oldautosave.vqg.tmp"));
    EXPECT_EQ(game.GetPath(), "scenarios\\save games\\autosave.vqg");
    g_game = nullptr;
    SetDataRoot(VQ_DATA_DIR);
}

TEST_F(PlayerTest, OnlyYesToTheEndQuestionEndsTheGame) {
    // Both the event type and the answer id count: a yes to question 1 and a no to question 0
    // leave the game running.
    struct Case {
        uint16_t type;
        int answerId;
        bool ends;
    };
    const Case kCases[] = {{_CVQEVT_QUESTIONBOX_OK_, 0, true},
                           {_CVQEVT_QUESTIONBOX_OK_, 1, false},
                           {_CVQEVT_QUESTIONBOX_CANCEL_, 0, false}};
    for (const Case& c : kCases) {
        // A new game for each case, so a winner set by the first case cannot show up in the next.
        CVQGame game("scenarios\\1936.vqg", 0);
        g_game = &game;
        g_selectedProvince = 0;  // the province window then stays on no province
        m_player->ShowWindow(4);
        CVQIntEvent answer(c.type, m_player->GetID(), c.answerId);
        EXPECT_EQ(m_player->HandleEvent(&answer), kEventConsumed);
        EXPECT_EQ(game.m_winnerSet != 0, c.ends) << c.type << " " << c.answerId;
        // Ending the game returns to window 0, while the other answers leave window 4 open.
        EXPECT_EQ(m_player->m_activeWindowNumber, c.ends ? 0 : 4);
        g_game = nullptr;
    }
}

// The yes to the end question ends the game on every machine through one 84: the host sends it,
// a client runs it only for itself (the host's own answer ends the others' games), a single
// game just runs it.
TEST_F(PlayerTest, TheEndQuestionsAnswerTravelsByTheMachinesRole) {
    enum Role { kSingle, kHost, kClient };
    struct Case {
        Role role;
        size_t sent;
    };
    const Case kCases[] = {{kSingle, 0}, {kHost, 1}, {kClient, 0}};
    for (const Case& c : kCases) {
        CNetwork network;
        CPeer2Peer peer;
        // A single game leaves both network globals null. The client differs from the host only in
        // m_host.
        if (c.role != kSingle) {
            g_network = &network;
            g_peer = &peer;
            peer.m_networkGame = 1;
            peer.m_playerCount = 2;
            peer.m_host = c.role == kHost ? 1 : 0;
        }
        CVQGame game("scenarios\\1936.vqg", 0);
        g_game = &game;
        // Clears what earlier cases left, so the outgoing list holds only what this answer sends.
        g_scheduler.RemoveAll();
        CVQIntEvent answer(_CVQEVT_QUESTIONBOX_OK_, m_player->GetID(), 0);
        EXPECT_EQ(m_player->HandleQuestionAnswer(&answer), kEventConsumed);
        // The game ends locally in all three roles; what differs is whether an event goes out.
        EXPECT_NE(game.m_winnerSet, 0) << c.role;
        std::vector<int> sent;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) sent.push_back(node->value->GetType());
        EXPECT_EQ(sent.size(), c.sent) << c.role;
        // front() on an empty vector is undefined, and two of the three cases send nothing.
        if (!sent.empty()) {
            EXPECT_EQ(sent.front(), _CVQEVT_GAME_END_);
        }
        // Events and globals are cleared while the game, network and peer still exist, as all
        // three are locals of this loop body.
        g_scheduler.RemoveAll();
        g_game = nullptr;
        g_network = nullptr;
        g_peer = nullptr;
    }
}

TEST(AutosaveNameTest, CountryNameAndMonthStayInsideTheSaveFolder) {
    // Dots, slashes and the colon are dropped, which leaves AB. The month is counted from zero, so
    // 4 is written as 5, independently of the month name passed beside it.
    EXPECT_EQ(HandsOffAutosaveName("../A:B", 1936, "MARCH", 4), "scenarios\\save games\\autosave_AB_1936_MARCH_5.vqg");
    // Nothing is left of a name made of dots alone, so the word country takes its place and the
    // file name keeps its form.
    EXPECT_EQ(HandsOffAutosaveName("..", 1940, "../x", 0), "scenarios\\save games\\autosave_country_1940_x_1.vqg");
    const char* const kKeys[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                   "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    for (int month = 0; month < 12; ++month) EXPECT_STREQ(MonthNameKey(month), kKeys[month]) << month;
}

}  // namespace
