// The tutorial: reading lesson files row by row, the step runner and its commands, the input
// filter of hot spots and Esc, the overlay boxes and the arrows.
#include "shell/Tutorial.h"

#include "ai/operations/Front.h"
#include "core/GameClock.h"
#include "core/GameDate.h"
#include "core/Identity.h"
#include "country/economy/Development.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/InterfaceButton.h"
#include "engine/widgets/NiceMsgBox.h"
#include "engine/widgets/Window.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "persistence/ScenarioInformation.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "shell/Interface.h"
#include "shell/PlayerInfo.h"
#include "shell/Settings.h"
#include "NetworkStack.h"
#include "ProvinceFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Columns one to four fill the part's command, flag, value and spare; the rest are arguments. This
// row yields no part, so the index in the script equals the row's index below it.
constexpr const char* kLessonHeader = "command;flag;value;spare;a1;a2;a3;a4;a5;a6;a7;a8;a9;a10\n";

// Writes the lesson into the working folder and reads it there.
std::deque<std::unique_ptr<SPart>> ReadLesson(const std::string& rows, int width = 1024, int height = 768) {
    const std::filesystem::path folder = std::filesystem::current_path() / "lesson";
    std::filesystem::create_directories(folder);
    // The stream is a temporary, closed at the end of this statement, so the reader finds the
    // whole file. Binary mode keeps a row's "\r\n" or "\n" exactly as the test wrote it.
    std::ofstream(folder / "lesson.csv", std::ios::binary) << kLessonHeader << rows;
    // The root is restored, not cleared, because the fixture's tests call this while their own
    // data root is set.
    const std::filesystem::path saved = GetDataRoot();
    SetDataRoot(folder);
    auto script = ReadTutorialScript("lesson.csv", width, height);
    SetDataRoot(saved);
    return script;
}

// Builds a part without a lesson file. Only these four fields are set; a test that needs text keys
// or corner points fills them in before it hands the part over.
std::unique_ptr<SPart> MakePart(int command, int value = 0, std::vector<int> arguments = {}, bool flag = false) {
    auto part = std::make_unique<SPart>();
    part->command = command;
    part->value = value;
    part->arguments = std::move(arguments);
    part->flag = flag;
    return part;
}

TEST(TutorialTablesTest, CommandAndButtonNamesMatchWithoutCase) {
    // One slot for each number from 0 to 55. The loop proves that the table's numbers stay in that
    // range, skip 10 and never repeat, since two names with one number would make two lesson
    // commands run the same step.
    std::vector<bool> seen(56, false);
    for (const STutorialCommandName& row : kTutorialCommands) {
        ASSERT_GE(row.command, 0);
        ASSERT_LE(row.command, 55);
        EXPECT_NE(row.command, 10);
        EXPECT_FALSE(seen[static_cast<size_t>(row.command)]) << row.name;
        seen[static_cast<size_t>(row.command)] = true;
        std::string lower = row.name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(TutorialCommandFromName(lower.c_str()), row.command) << row.name;
    }
    // One letter more than a known command is already unknown: the whole name must match, not just
    // its beginning.
    EXPECT_EQ(TutorialCommandFromName("ShowMessages"), kTutUnknown);
    EXPECT_EQ(TutorialButtonFromName("button_view_tech"), 2);
    EXPECT_EQ(TutorialButtonFromName("BUTTON_VIEW_INT"), 64);
    EXPECT_EQ(TutorialButtonFromName("BUTTON_POP_NOTIFICATION"), 67);
    // The answer -1 marks an unknown button; the script reader leaves such names out of the
    // arguments.
    EXPECT_EQ(TutorialButtonFromName("BUTTON_NOTHING"), -1);
}

TEST(TutorialScriptTest, EachCommandReadsItsOwnArguments) {
    // Each row tries one rule of the reader: names turned into numbers, unknown names left out,
    // zeros that end or thin a list, negative corners, a carriage return and a command nobody
    // knows. The rows are checked by position below, so a new one belongs at the end.
    const auto script = ReadLesson(
        "ShowMessage;0;5;9;TUT_HELLO;300;200\n"
        "DisableButtons;0;0;0;button_view_tech;BUTTON_NOTHING;BUTTON_VIEW_INT;;;;;;;;;;;;;;;;\n"
        "CheckMilAlliance;1;0;0;GER;XXQ;eng\n"
        "AddArrowsPos;0;0;0;10;20;30;40;0;50;60;70\n"
        "AddHotSpot;0;0;0;-1;-1;-1;-2\n"
        "AddMessage;0;0;0;7;TUT_WINDOW\n"
        "ScreenBox;0;0;0;5;6;-7;8\n"
        "BuildArmy;0;0;0;0;12;0;14\r\n"
        "NoSuchCommand;1;2;3;4\n"
        "AddBoxText;0;0;0;TUT_BAND\n");
    ASSERT_EQ(script.size(), 10u);
    const SPart& message = *script[0];
    EXPECT_EQ(message.command, kTutShowMessage);
    // The 5 in the value column does not survive: a ShowMessage row reads as -1, which
    // AddMessagePart sets as well.
    EXPECT_EQ(message.value, -1);
    EXPECT_EQ(message.spare, 9);
    EXPECT_EQ(message.nameKey, "TUT_HELLO_NAME");
    EXPECT_EQ(message.descKey, "TUT_HELLO_DESC");
    EXPECT_EQ(message.first, (CPoint{300, 200}));
    // The unknown middle name is dropped and the others close up. The empty columns behind them,
    // more than the header has, add nothing.
    EXPECT_EQ(script[1]->arguments, (std::vector<int>{2, 64}));
    // XXQ is no known tag and leaves no gap; "eng" in small letters still finds its country.
    EXPECT_EQ(script[2]->arguments, (std::vector<int>{CountryIdFromTag("GER"), CountryIdFromTag("ENG")}));
    EXPECT_TRUE(script[2]->flag);
    // The pairs are (10, 20), (30, 40), (0, 50) and (60, 70). The third holds a zero, so the
    // fourth is lost too although it is complete.
    EXPECT_EQ(script[3]->arguments, (std::vector<int>{10, 20, 30, 40})) << "stops at the first pair with a zero";
    // A negative corner becomes size - 1 + value: on 1024 by 768, -1 gives 1022 across and 766
    // down, and the -2 of the second corner gives 765.
    EXPECT_EQ(script[4]->first, (CPoint{1022, 766}));
    EXPECT_EQ(script[4]->second, (CPoint{1022, 765}));
    // AddMessage takes its value from the first argument column, where the 7 stands, not from the
    // value column, which holds 0.
    EXPECT_EQ(script[5]->value, 7);
    EXPECT_EQ(script[5]->nameKey, "TUT_WINDOW_NAME");
    EXPECT_EQ(script[6]->first, (CPoint{5, 6}));
    // The -7 is kept because the step works it out later against the size of the overlay it draws
    // into.
    EXPECT_EQ(script[6]->second, (CPoint{-7, 8})) << "ScreenBox corners stay as written";
    // Zeros are skipped here instead of ending the list as they do for arrows, and the carriage
    // return does not spoil the 14.
    EXPECT_EQ(script[7]->arguments, (std::vector<int>{12, 14}));
    // The row keeps its place in the script as an unknown command. Such a part never completes
    // when it runs, so a misspelt command holds the lesson where it stands.
    EXPECT_EQ(script[8]->command, kTutUnknown);
    EXPECT_EQ(script[9]->nameKey, "TUT_BAND_NAME");
}

TEST(TutorialScriptTest, AShortRowEndsAtItsLineAndUselessRowsDoNothing) {
    const auto script = ReadLesson(
        "CheckNumArmies;1;2\n"        // short: the next row is still its own
        "DeclareWar;0;0;0;GER;ENG;FRA\n"  // the unpaired last country is kept but never used
        "SetProvinceIW;0;0;0\n"
        "AddArrowsPid;0;0;0;0;0\n"
        "AlwaysSuccess;0;3;0\n");
    // Each row gives exactly one part, even a useless one. The saved count of started parts
    // depends on that, as it is turned back into a position in the script.
    ASSERT_EQ(script.size(), 5u);
    EXPECT_EQ(script[0]->command, kTutCheckNumArmies);
    EXPECT_EQ(script[0]->value, 2);
    EXPECT_EQ(script[1]->command, kTutDeclareWar);
    EXPECT_EQ(script[1]->arguments.size(), 3u);
    // A row without usable arguments becomes a step that completes at once, so the lesson goes on
    // instead of waiting for something that cannot happen.
    EXPECT_EQ(script[2]->command, kTutAlwaysSuccess) << "SetProvinceIW without a province";
    EXPECT_EQ(script[3]->command, kTutAlwaysSuccess) << "an arrow row without values";
    EXPECT_EQ(script[4]->command, kTutAlwaysSuccess);
    EXPECT_EQ(script[4]->value, 3);
}

// The tutorial player of country 1 in a world of eight provinces.
class TutorialTest : public ::testing::Test {
protected:
    // Country 1 owns m_army and is the tutorial's player; m_foreign belongs to country 2. Neither
    // stands on the map or in a unit list until a test puts it there.
    TutorialTest() : m_map(8), m_army(1), m_foreign(2) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        g_scheduler.RemoveAll();
        g_settings = &m_settings;
        // Marks the scenario as a tutorial; IsPassiveTutorial answers false without it.
        m_header.m_tutorial = 1;
        g_scenarioInformation = &m_header;
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_tutorial = std::make_unique<CVQTutorial>(1);
        g_mousePos = CPoint{0, 0};
    }
    ~TutorialTest() override {
        // Both units are members of the fixture. They leave their provinces while the map still
        // exists, and the tutorial's lists are emptied so that it holds no pointer to them when it
        // is destroyed.
        m_army.SetLocation(0);
        m_foreign.SetLocation(0);
        if (m_tutorial) {
            m_tutorial->GetSelection().RemoveAll();
            m_tutorial->GetUnitList().RemoveAll();
        }
        // The tutorial goes before the interface because its boxes stand in the interface's window
        // list.
        m_tutorial.reset();
        m_interface.reset();
        g_interface = nullptr;
        g_settings = nullptr;
        g_scenarioInformation = nullptr;
        // Tests point these at their own locals, which have already been destroyed when this runs.
        g_network = nullptr;
        g_peer = nullptr;
        g_game = nullptr;
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }

    CVQTutorial& Tutorial() { return *m_tutorial; }
    // Parts are run from the front, so the order of the Add calls is the order of the lesson.
    void Add(std::unique_ptr<SPart> part) { Tutorial().GetScript().push_back(std::move(part)); }
    // A part that shows its message box at (300, 200) and waits for it to close.
    void AddMessagePart() {
        auto message = MakePart(kTutShowMessage, -1);
        message->nameKey = "TUT_X_NAME";
        message->descKey = "TUT_X_DESC";
        message->first = CPoint{300, 200};
        Add(std::move(message));
    }
    // The step runner has no call of its own: it moves on when a timer event passes through
    // PreviewInput, the same entry that filters keys and clicks.
    int Tick() {
        CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
        return Tutorial().PreviewInput(&tick);
    }
    // Sets the global mouse position as well as the event. A key release carries its key in the
    // first field and 0 in the second, where a mouse event carries x and y, so for keys the
    // position is known from g_mousePos alone.
    int Input(int type, int x, int y, int value = 0) {
        g_mousePos = CPoint{x, y};
        CVQInputEvent event(static_cast<uint16_t>(type), type == _CVQEVT_KEYUP_ ? value : x,
                            type == _CVQEVT_KEYUP_ ? 0 : y, 0, 0);
        return Tutorial().PreviewInput(&event);
    }
    // Looks without taking anything out. A test that wants only the events of its next tick must
    // empty the scheduler first.
    std::vector<uint16_t> QueuedTypes() const {
        std::vector<uint16_t> types;
        g_scheduler.ForEach([&](CVQEvent* event) { types.push_back(event->GetType()); });
        return types;
    }

    // Members are destroyed from the last to the first, so both units go before the map they were
    // placed on.
    CProvinceFixture m_map;
    CSettings m_settings;
    CVQScenarioInformation m_header;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQTutorial> m_tutorial;
    CVQLandUnit m_army;
    CVQLandUnit m_foreign;
};

// One tick starts at most 100 parts, so a long run of immediate steps cannot hold up a single
// tick. Of 150 parts the first tick takes 100 and leaves 50, the second takes those, and the third
// finds nothing to do.
TEST_F(TutorialTest, ImmediatePartsChainInOneTickUpToAHundred) {
    for (int i = 0; i < 150; ++i) Add(MakePart(kTutAlwaysSuccess));
    Tick();
    EXPECT_EQ(Tutorial().GetStartedParts(), 100);
    EXPECT_EQ(Tutorial().GetScript().size(), 50u);
    Tick();
    EXPECT_EQ(Tutorial().GetStartedParts(), 150);
    Tick();
    EXPECT_EQ(Tutorial().GetCurrentPart(), nullptr) << "an empty script leaves a plain game";
}

// The ten immediate parts and the message make 11 started; the twelfth stays in the script while
// the box is open. Opening the box posts a pause and its closing posts the matching unpause.
TEST_F(TutorialTest, AShowMessageStopsTheChainUntilItsBoxCloses) {
    for (int i = 0; i < 10; ++i) Add(MakePart(kTutAlwaysSuccess));
    AddMessagePart();
    Add(MakePart(kTutAlwaysSuccess));
    Tick();
    EXPECT_EQ(Tutorial().GetStartedParts(), 11);
    ASSERT_NE(Tutorial().GetCurrentPart(), nullptr);
    EXPECT_EQ(Tutorial().GetCurrentPart()->command, kTutShowMessage);
    EXPECT_EQ(QueuedTypes(), std::vector<uint16_t>{_CVQEVT_PAUSE_});
    CWindow* box = Tutorial().GetMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetX(), 300);
    EXPECT_EQ(box->GetY(), 200);
    // Removes the pause event, so the empty queue checked below speaks for the second tick alone.
    g_scheduler.RemoveAll();
    // Stands for a player dragging the box away; the next tick must put it back at the part's own
    // point.
    box->MoveTo(10, 120);
    Tick();
    EXPECT_EQ(box->GetX(), 300) << "the box goes back to its place";
    EXPECT_TRUE(QueuedTypes().empty()) << "waiting: nothing more is posted";

    RemoveFromWindowList(box);
    // Nobody tells the tutorial that the box is gone. It finds out at the next tick, posts the
    // unpause and starts the twelfth part in that same tick.
    delete box;
    Tick();
    EXPECT_EQ(QueuedTypes(), std::vector<uint16_t>{_CVQEVT_UNPAUSE_});
    EXPECT_EQ(Tutorial().GetStartedParts(), 12);
    EXPECT_EQ(Tutorial().GetMessageBox(), nullptr);
}

// The box is closed and a new window is made at the address the box had (an allocator may
// reuse freed memory at once; here the test reuses it itself): the tutorial must not take the
// new window for the box, so the part completes and the new window stays where it was put.
TEST_F(TutorialTest, AWindowMadeWhereTheClosedBoxLayIsNotTakenForIt) {
    AddMessagePart();
    Add(MakePart(kTutAlwaysSuccess));
    Tick();
    CWindow* box = Tutorial().GetMessageBox();
    ASSERT_NE(box, nullptr);
    g_scheduler.RemoveAll();

    RemoveFromWindowList(box);
    void* const storage = box;
    // Calling the destructor alone ends the box but keeps its memory, so the new window is certain
    // to get the same address. A plain delete would leave that to the allocator.
    box->~CWindow();
    CPoint at{40, 120};
    CWindow* const other = new (storage) CWindow(&at, 16, 64, 64);
    AddToWindowList(other, true);
    Tick();
    EXPECT_EQ(QueuedTypes(), std::vector<uint16_t>{_CVQEVT_UNPAUSE_});
    EXPECT_EQ(Tutorial().GetStartedParts(), 2);
    EXPECT_EQ(Tutorial().GetMessageBox(), nullptr);
    // Had the new window been taken for the box, the tick would have moved it to (300, 200), the
    // message part's point.
    EXPECT_EQ(other->GetX(), 40);
    EXPECT_EQ(other->GetY(), 120);

    RemoveFromWindowList(other);
    // The window came from placement new, so it is ended in two steps: its destructor, then the
    // release of the memory the first box was allocated in.
    other->~CWindow();
    ::operator delete(storage);
}

// Runs each condition on its own against one fixed situation. A condition that holds clears the
// current part within the tick; one that fails stays current and is tried again at the next.
TEST_F(TutorialTest, ConditionsWaitUntilTheirTestHolds) {
    const int german = 2, french = 3, english = 4;
    // Only country 3 is an ally. That is enough for the list {2, 3, 4} without the flag, but not
    // with it.
    Tutorial().GetRelation(french).allied = 1;
    struct Case {
        const char* what;
        // A function instead of a finished part: the table is const, and a unique_ptr could not be
        // moved out of it.
        std::unique_ptr<SPart> (*make)();
        bool completes;
    };
    const Case cases[] = {
        {"alliance with one of three, no flag", [] { return MakePart(kTutCheckMilAlliance, 0, {2, 3, 4}, false); }, true},
        {"alliance with one of three, flag", [] { return MakePart(kTutCheckMilAlliance, 0, {2, 3, 4}, true); }, false},
        {"no enemy in an empty province", [] { return MakePart(kTutNoEnemyIn, 5); }, true},
        {"no enemy off the map", [] { return MakePart(kTutNoEnemyIn, 5000); }, false},
        {"army in province 2", [] { return MakePart(kTutArmyIn, 2); }, true},
        {"army in province 3", [] { return MakePart(kTutArmyIn, 3); }, false},
        {"one army", [] { return MakePart(kTutCheckNumArmies, 1); }, true},
        {"two armies", [] { return MakePart(kTutCheckNumArmies, 2); }, false},
        {"no enemy where a foreign army stands", [] { return MakePart(kTutNoEnemyIn, 4); }, false},
        {"window 0 shown", [] { return MakePart(kTutIsIW, 0); }, true},
        {"at war", [] { return MakePart(kTutCheckWar); }, false},
        {"disabled selections", [] { return MakePart(kTutDisableSelections); }, false},
        {"unknown command", [] { return MakePart(kTutUnknown); }, false},
    };
    (void)german;
    (void)english;
    // The own army stands in province 2 and is the only one in the unit list, so one army passes
    // and two do not. The foreign one in province 4 makes NoEnemyIn fail there, while province 5
    // stays empty.
    m_army.SetLocation(2);
    Tutorial().GetUnitList().AddTail(&m_army);
    m_foreign.SetLocation(4);
    for (const Case& c : cases) {
        Tutorial().GetScript().clear();
        Add(c.make());
        Tick();
        EXPECT_EQ(Tutorial().GetCurrentPart() == nullptr, c.completes) << c.what;
        // The second tick shows that a waiting part is not passed just for having waited, and that
        // a completed one does not come back.
        Tick();
        EXPECT_EQ(Tutorial().GetCurrentPart() == nullptr, c.completes) << c.what << ": tried again";
        if (Tutorial().GetCurrentPart()) {
            // Clearing the script does not touch the part already taken from it. Esc drops that
            // one, so the next case starts with none current.
            CVQInputEvent escape(_CVQEVT_KEYUP_, kKeyEscape, 0, 0, 0);
            Tutorial().PreviewInput(&escape);
        }
    }
}

TEST_F(TutorialTest, ScrollsResetAndTheLastButtonStaysPressed) {
    // More scrolls than asked for are enough, 5 against 3. The count then falls to 0, so a later
    // scroll step has to be earned afresh.
    Tutorial().m_mapScrollCount = 5;
    Add(MakePart(kTutWaitForScroll, 3));
    Tick();
    EXPECT_EQ(Tutorial().GetCurrentPart(), nullptr);
    EXPECT_EQ(Tutorial().m_mapScrollCount, 0);

    // The button step compares its list with the last button pressed, whenever that was: 64 is in
    // {2, 64} and completes at once, but not in {2}.
    Tutorial().m_lastButtonPressed = 64;
    Add(MakePart(kTutIsButtonPress, 0, {2, 64}));
    Tick();
    EXPECT_EQ(Tutorial().GetCurrentPart(), nullptr) << "pressed before the part started";
    Add(MakePart(kTutIsButtonPress, 0, {2}));
    Tick();
    EXPECT_NE(Tutorial().GetCurrentPart(), nullptr);
    Tutorial().m_lastButtonPressed = 2;
    Tick();
    EXPECT_EQ(Tutorial().GetCurrentPart(), nullptr);
    // Because the value stays, a following step that names button 2 would complete without a new
    // press.
    EXPECT_EQ(Tutorial().m_lastButtonPressed, 2) << "never cleared";
}

TEST_F(TutorialTest, StopAndStartTimeCountLocalPauses) {
    // A start without a stop before it leaves the count at 0; were it to fall to -1, the next stop
    // would not pause.
    Add(MakePart(kTutStartTime));
    Tick();
    EXPECT_EQ(Tutorial().m_pauseCount, 0);
    EXPECT_FALSE(Tutorial().IsPaused());
    // Two stops and one start leave 1, so the game is still paused; one more start is needed to
    // bring the count to 0.
    Add(MakePart(kTutStopTime));
    Add(MakePart(kTutStopTime));
    Add(MakePart(kTutStartTime));
    Tick();
    EXPECT_EQ(Tutorial().m_pauseCount, 1);
    EXPECT_TRUE(Tutorial().IsPaused());
    Add(MakePart(kTutStartTime));
    Tick();
    EXPECT_FALSE(Tutorial().IsPaused());
}

// The same claim is queued in both seats, but its marks differ: a client sends it and does not run
// it locally, while a player alone runs it locally and does not send it.
TEST_F(TutorialTest, TerritorialClaimIsSentOnlyFromAClient) {
    for (const bool client : {false, true}) {
        // The claim of the first pass would otherwise be counted again in the second.
        g_scheduler.RemoveAll();
        const SNetworkStack stack(client ? ENetworkSeat::kClient : ENetworkSeat::kAlone);
        Add(MakePart(kTutTerritorialClaim, 0, {2, 3, 4}));
        Tick();
        std::vector<CVQEvent*> claims;
        g_scheduler.ForEach([&](CVQEvent* event) {
            if (event->GetType() == _CVQEVT_DIPLOMATIC_EVENT_) claims.push_back(event);
        });
        ASSERT_EQ(claims.size(), 1u) << "one pair; the unpaired 4 is ignored";
        EXPECT_EQ(claims[0]->IsSend(), client);
        EXPECT_EQ(claims[0]->IsRunLocally(), !client);
        CVQDiplomaticEventData record;
        // The claim's countries travel in the event's data, so they are decoded before they are
        // compared: the first of the pair acts, the second is the target.
        ASSERT_TRUE(DecodeRecord(claims[0]->GetData(), record));
        EXPECT_EQ(record.action, 17);
        EXPECT_EQ(record.actor, 2);
        EXPECT_EQ(record.target, 3);
    }
}

TEST_F(TutorialTest, ASavedCountDropsThePartsAlreadyRun) {
    for (int i = 0; i < 6; ++i) Add(MakePart(kTutAlwaysSuccess, i));
    // The count includes the part that was current at the save. A count of 1 therefore drops
    // nothing, and 4 drops the three parts with values 0, 1 and 2.
    Tutorial().RestoreStartedParts(1);
    EXPECT_EQ(Tutorial().GetScript().size(), 6u);
    Tutorial().RestoreStartedParts(4);
    EXPECT_EQ(Tutorial().GetStartedParts(), 4);
    ASSERT_EQ(Tutorial().GetScript().size(), 3u);
    EXPECT_EQ(Tutorial().GetScript().front()->value, 3) << "the part current at the save runs again";
    // Taking that part again does not count it twice; the two after it count as new.
    Tick();
    // The restored part 3 is taken without raising the count of 4; parts 4 and 5 then bring it to
    // 6.
    EXPECT_EQ(Tutorial().GetStartedParts(), 6);
}

TEST_F(TutorialTest, FinishBuildBringsTheFirstItemToTodayOnlyWithoutOtherPlayers) {
    CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
    const CGameDate today(6, 4, 2, 1937);
    const CGameDate planned(0, 0, 0, 1938);
    // FinishBuild takes today from the game clock, so the clock must be running and set before the
    // part is ticked.
    g_gameClock->SetDate(today);
    CNetwork network;
    CPeer2Peer peer;
    g_network = &network;
    g_peer = &peer;
    for (const int players : {1, 2}) {
        SCOPED_TRACE(std::to_string(players) + " players");
        peer.m_playerCount = players;
        auto& queue = Tutorial().GetDevelopments();
        queue.clear();
        // Two items with the same planned date: only the first may change, so the second shows
        // that the rest of the queue is left alone.
        for (int i = 0; i < 2; ++i) {
            queue.push_back(std::make_unique<CDivisionDevelopment>());
            queue.back()->date = planned;
        }
        Add(MakePart(kTutFinishBuild));
        Tick();
        EXPECT_EQ(Tutorial().GetCurrentPart(), nullptr) << "the part completes either way";
        // With others in the game the date would change on this machine alone.
        const CGameDate expected = players == 1 ? today : planned;
        EXPECT_EQ(queue[0]->date.GetTotalHours(), expected.GetTotalHours());
        EXPECT_EQ(queue[1]->date.GetTotalHours(), planned.GetTotalHours());
    }
    Tutorial().GetDevelopments().clear();
    CGameClock::Stop();
}

// IsPassiveTutorial needs both the mark left by this part and a tutorial scenario. Taking the
// scenario's mark away is enough to turn it off, though the tutorial itself still holds its own.
TEST_F(TutorialTest, PassiveAIHoldsTheFrontsAndGarrisons) {
    EXPECT_FALSE(IsPassiveTutorial());
    Add(MakePart(kTutPassiveAI));
    Tick();
    EXPECT_TRUE(Tutorial().IsAIPassive());
    EXPECT_TRUE(IsPassiveTutorial());
    m_header.m_tutorial = 0;
    EXPECT_FALSE(IsPassiveTutorial()) << "only in a tutorial scenario";
}

TEST_F(TutorialTest, HotSpotsPassClicksInsideTheirEdgesOnly) {
    Add(MakePart(kTutWaitForHotSpotClick));
    // The wait must already be current when the button is released, so the tick comes before the
    // input.
    Tick();
    EXPECT_EQ(Input(_CVQEVT_MOUSELBUP_, 900, 700), kEventNotHandled);
    EXPECT_EQ(Tutorial().GetCurrentPart(), nullptr) << "without hot spots any release completes it";

    auto spot = MakePart(kTutAddHotSpot);
    spot->first = CPoint{100, 100};
    // Both corners belong to the spot: (100, 100) and (200, 200) are inside, while 201 across or
    // 99 down is outside.
    spot->second = CPoint{200, 200};
    Add(std::move(spot));
    Add(MakePart(kTutWaitForHotSpotClick));
    Tick();
    ASSERT_EQ(Tutorial().GetHotSpots().size(), 1u);
    struct Case {
        int type;
        int x, y;
        int answer;
    };
    // Outside the spot, presses, releases and double clicks of either button are swallowed; inside
    // they pass on to the game. Keys pass wherever the mouse is. The last row, a left release
    // outside, is swallowed and must not complete the step.
    const Case cases[] = {
        {_CVQEVT_MOUSERBUP_, 201, 200, kEventConsumed},       {_CVQEVT_MOUSELBDOWN_, 201, 200, kEventConsumed},
        {_CVQEVT_MOUSELBDOUBLECLICK_, 99, 150, kEventConsumed}, {_CVQEVT_MOUSERBUP_, 100, 100, kEventNotHandled},
        {_CVQEVT_MOUSELBDOWN_, 200, 200, kEventNotHandled},    {_CVQEVT_KEYUP_, 500, 500, kEventNotHandled},
        {_CVQEVT_MOUSELBUP_, 201, 200, kEventConsumed},
    };
    for (const Case& c : cases) EXPECT_EQ(Input(c.type, c.x, c.y, 'a'), c.answer) << c.type << " " << c.x;
    EXPECT_NE(Tutorial().GetCurrentPart(), nullptr);
    EXPECT_EQ(Input(_CVQEVT_MOUSELBUP_, 200, 200), kEventNotHandled);
    EXPECT_EQ(Tutorial().GetCurrentPart(), nullptr);
    // The spot outlives the step that waited for it and stays until a ClearHotSpots part removes
    // it.
    EXPECT_TRUE(Tutorial().IsInHotSpot(100, 100));
    EXPECT_FALSE(Tutorial().IsInHotSpot(100, 99));

    const auto read = ReadLesson("AddHotSpot;0;0;0;-1;-1;-1;-1\n", 800, 600);
    // A copy, because the same part is added once more after the clearing.
    Add(std::make_unique<SPart>(*read.front()));
    Add(MakePart(kTutClearHotSpots));
    Tick();
    EXPECT_TRUE(Tutorial().GetHotSpots().empty());
    Add(std::make_unique<SPart>(*read.front()));
    Tick();
    // A negative corner counts from the right and bottom edges: x + width - 1.
    EXPECT_TRUE(Tutorial().IsInHotSpot(798, 598));
    // On 800 by 600 both corners read as (798, 598), so the spot is a single pixel and its
    // neighbours on either side are outside.
    EXPECT_FALSE(Tutorial().IsInHotSpot(799, 599));
    EXPECT_FALSE(Tutorial().IsInHotSpot(797, 598));
}

// Esc passes through while no part is current. With one waiting it is swallowed, the part is
// dropped and the tutorial's index becomes the game's end state.
TEST_F(TutorialTest, EscEndsTheTutorialOnlyWithAPartCurrent) {
    CVQGame game("tutorial.vqg", 1);
    g_game = &game;
    EXPECT_EQ(Input(_CVQEVT_KEYUP_, 0, 0, kKeyEscape), kEventNotHandled);
    EXPECT_EQ(game.m_endState, 0);
    // A war check with no war on never completes, which keeps a part current for the key to end.
    Add(MakePart(kTutCheckWar));
    Tick();
    EXPECT_EQ(Input(_CVQEVT_KEYUP_, 0, 0, kKeyEscape), kEventConsumed);
    EXPECT_EQ(game.m_endState, Tutorial().GetIndex());
    EXPECT_EQ(Tutorial().GetCurrentPart(), nullptr);
}

TEST_F(TutorialTest, ScreenBoxesLightenOnlyInsideTheOverlay) {
    Add(MakePart(kTutDarkScreen));
    Tick();
    ASSERT_TRUE(Tutorial().IsDark());
    CImage* overlay = Tutorial().GetOverlay()->GetImage();
    ASSERT_NE(overlay, nullptr);
    const int width = overlay->GetWidth();
    const int height = overlay->GetHeight();
    struct Case {
        CPoint first, second;
    };
    // The boxes are drawn over one another in this order, so the one that lightens the whole
    // overlay must come first or it would cover the lines of the others.
    const Case cases[] = {
        {{-5000, -5000}, {99999, 99999}},  // far off the screen: lightens it all
        {{10, 10}, {11, 40}},              // narrower than the fill: lines only
        {{-1, -1}, {-30, -30}},            // from the right and bottom edges, reversed
        {{20, 20}, {60, 50}},
    };
    for (const Case& c : cases) {
        auto box = MakePart(kTutScreenBox);
        box->first = c.first;
        box->second = c.second;
        Add(std::move(box));
    }
    Tick();
    EXPECT_EQ(overlay->GetPixel(40, 30), 0x0fffffffu) << "inside the last box";
    // A box only one pixel wide has no room for a fill between its lines, so x = 10 must hold the
    // line's 0 and not the light value.
    EXPECT_EQ(overlay->GetPixel(10, 30), 0u) << "the narrow box's line";
    EXPECT_EQ(overlay->GetPixel(width - 2, height - 2), 0u) << "a line of the edge box (x + width - 1)";
    // The edge box ends one pixel short of the corner, at width - 2 and height - 2, so the corner
    // itself keeps the light of the first box.
    EXPECT_EQ(overlay->GetPixel(width - 1, height - 1), 0x0fffffffu);
    Add(MakePart(kTutClearScreen));
    Tick();
    EXPECT_FALSE(Tutorial().IsDark());
}

TEST_F(TutorialTest, TenProvinceArrowsAreMadeByTheNextDrawingOfLayerTwo) {
    // Provinces 1, 2 and 3 come twice and get an arrow each time: the step makes one for each
    // entry, not one for each province.
    Add(MakePart(kTutAddArrowsPid, 0, {1, 2, 3, 4, 5, 6, 7, 1, 2, 3}));
    Tick();
    // The tick only takes the part up. It stays current until layer 2 is drawn; drawing layer 5
    // neither makes the arrows nor completes it.
    ASSERT_NE(Tutorial().GetCurrentPart(), nullptr);
    Tutorial().Draw(5);
    EXPECT_TRUE(Tutorial().GetArrows().empty());
    Tutorial().Draw(2);
    EXPECT_EQ(Tutorial().GetArrows().size(), 10u);
    EXPECT_EQ(Tutorial().GetCurrentPart(), nullptr);
    Add(MakePart(kTutRemoveArrows));
    Tick();
    EXPECT_TRUE(Tutorial().GetArrows().empty());
}

TEST_F(TutorialTest, TheEnterButtonEndsTheWait) {
    Add(MakePart(kTutWaitForEnter));
    Add(MakePart(kTutAlwaysSuccess));
    Tick();
    EXPECT_TRUE(Tutorial().IsWaitingForEnter());
    // Another key passes on to the game and leaves the wait standing.
    EXPECT_EQ(Input(_CVQEVT_KEYUP_, 0, 0, 'x'), kEventNotHandled);
    // Asks only that the key was taken, not which of the handled answers came back.
    EXPECT_NE(Input(_CVQEVT_KEYUP_, 0, 0, 13), kEventNotHandled);
    EXPECT_FALSE(Tutorial().IsWaitingForEnter());
    EXPECT_EQ(Tutorial().GetCurrentPart(), nullptr);
}

TEST_F(TutorialTest, BuildArmyMakesAnEmptyArmyWithTheNextIdentity) {
    CVQCountry* const saved = g_countries[1];
    // The tutorial stands in as country 1 only for the tick. The old entry is put back before the
    // first check, so a failing one cannot leave the table pointing at this fixture.
    g_countries[1] = &Tutorial();
    const CVQID before = g_nextDynamicId;
    // Province 3 is on the map and 5000 is not; the second must not use up an identity.
    Add(MakePart(kTutBuildArmy, 0, {3, 5000}));
    Tick();
    g_countries[1] = saved;
    EXPECT_EQ(Tutorial().GetCurrentPart(), nullptr);
    EXPECT_EQ(g_nextDynamicId.id, before.id + 1) << "one identity: the province off the map makes nothing";
    CVQUnit* made = nullptr;
    // The new army is found by its identity, which is the last one given out, and not by its place
    // in the list.
    for (auto* node = Tutorial().GetUnitList().GetHeadNode(); node; node = node->next)
        if (node->value && node->value->GetID() == g_nextDynamicId) made = node->value;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_kind, kUnitLand);
    EXPECT_EQ(made->GetLocation(), 3);
    EXPECT_EQ(made->GetDivisionCount(), 0);
    // The test deletes the army itself, so it is first taken out of the tutorial's list and off
    // the map; neither may keep a pointer to it.
    Tutorial().GetUnitList().Remove(made);
    made->SetLocation(0);
    delete made;
}

// Drawn offscreen: the dark overlay halves the screen, a box stands out lighter, the text band
// and the Enter button show while the lesson waits. The picture is kept in the build folder.
TEST_F(TutorialTest, TheDarkScreenWithItsBoxBandAndEnterButtonDrawsOffscreen) {
    LoadStartupFonts(0);
    // The game gives pictures the default palette as it loads them; the fixture has none.
    Tutorial().GetEnterButton()->GetImage()->SetPalette(GetPalette("palette.act"));
    auto screen = std::make_unique<CImage>(1024, 768, 32);
    CImage* const savedBackBuffer = g_backBuffer;
    g_backBuffer = screen.get();
    g_text.Store("TUT_SHOT_NAME", "A lesson");
    g_text.Store("TUT_SHOT_DESC", "The lit box shows where to look. Press Enter to go on.");
    Add(MakePart(kTutDarkScreen));
    auto box = MakePart(kTutScreenBox);
    box->first = CPoint{100, 200};
    box->second = CPoint{300, 400};
    Add(std::move(box));
    auto band = MakePart(kTutAddBoxText);
    band->nameKey = "TUT_SHOT_NAME";
    band->descKey = "TUT_SHOT_DESC";
    Add(std::move(band));
    // The wait goes last because it stops the chain: the dark screen, the box and the band are all
    // in place after a single tick.
    Add(MakePart(kTutWaitForEnter));
    Tick();
    ASSERT_TRUE(Tutorial().IsWaitingForEnter());
    constexpr uint32_t kGrey = 0xff808080;
    screen->Fill(kGrey);
    Tutorial().Draw(5);
    // One channel is enough to compare brightness, since the screen starts as an even grey with
    // all three channels equal.
    const auto red = [&](int x, int y) { return (screen->GetPixel(x, y) >> 16) & 0xff; };
    // The grey starts at 0x80. The upper bound proves that the overlay was drawn, and the lower
    // one that the screen still shows through it.
    EXPECT_LT(red(600, 600), 0x80u) << "darkened";
    EXPECT_GT(red(600, 600), 0x20u) << "but not black";
    EXPECT_GT(red(200, 300), red(600, 600)) << "the box is lighter";
    EXPECT_NE(screen->GetPixel(930, 64), screen->GetPixel(600, 600)) << "the Enter button";
    const std::string picture = std::string(VQ_BINARY_DIR) + "/tutorial_screen.bmp";
    SDL_SaveBMP(screen->GetSurface(), picture.c_str());
    // Return on the button ends the wait.
    g_mousePos = CPoint{930, 64};
    EXPECT_NE(Input(_CVQEVT_KEYUP_, 0, 0, 13), kEventNotHandled);
    EXPECT_FALSE(Tutorial().IsWaitingForEnter());
    // Another fixture's screen may stand there; it is handed back, not lost.
    g_backBuffer = savedBackBuffer;
    UnloadStartupFonts();
}

// A body long enough to wrap keeps its words clear of the Enter button at the band's right end:
// its first line, above the button's top, ends before the button's column.
TEST_F(TutorialTest, TheBandsWordsWrapBeforeTheEnterButton) {
    LoadStartupFonts(0);
    Tutorial().GetEnterButton()->GetImage()->SetPalette(GetPalette("palette.act"));
    auto screen = std::make_unique<CImage>(1024, 768, 32);
    CImage* const savedBackBuffer = g_backBuffer;
    g_backBuffer = screen.get();
    std::string words;
    // A body of 240 characters in words of one letter can break almost anywhere, so the first line
    // fills the width it is given and would reach the button if that width were too large.
    for (int i = 0; i < 120; ++i) words += "a ";
    g_text.Store("TUT_WRAP_NAME", "A lesson");
    g_text.Store("TUT_WRAP_DESC", words.c_str());
    Add(MakePart(kTutDarkScreen));
    auto band = MakePart(kTutAddBoxText);
    band->nameKey = "TUT_WRAP_NAME";
    band->descKey = "TUT_WRAP_DESC";
    Add(std::move(band));
    Add(MakePart(kTutWaitForEnter));
    Tick();
    ASSERT_TRUE(Tutorial().IsWaitingForEnter());
    screen->Fill(0xff808080);
    Tutorial().Draw(5);
    // A point of the band without writing or button, taken after drawing, so that the darkening is
    // already in the colour compared with.
    const uint32_t ground = screen->GetPixel(1010, 40);
    // Counts the pixels that differ from the bare band in rows 34 to 51, the height of the first
    // line; the right end is not included.
    const auto inked = [&](int left, int right) {
        int count = 0;
        for (int y = 34; y < 52; ++y)
            for (int x = left; x < right; ++x) count += screen->GetPixel(x, y) != ground ? 1 : 0;
        return count;
    };
    // Without this the next check would pass even if no text had been drawn at all.
    EXPECT_GT(inked(32, 400), 100) << "the first line is drawn";
    EXPECT_EQ(inked(892, 1024), 0) << "and ends before the button";
    // Another fixture's screen may stand there; it is handed back, not lost.
    g_backBuffer = savedBackBuffer;
    UnloadStartupFonts();
}

TEST_F(TutorialTest, TutorialWindowsOpenAsBoxesAndCloseTogether) {
    g_text.Store("TUT_WIN_NAME", "Title");
    g_text.Store("TUT_WIN_DESC", "A body text long enough to wrap over more than one line of the window's list.");
    for (int i = 0; i < 2; ++i) {
        auto message = MakePart(kTutAddMessage, 0);
        message->nameKey = "TUT_WIN_NAME";
        message->descKey = "TUT_WIN_DESC";
        Add(std::move(message));
    }
    // One tick opens both windows: unlike ShowMessage, an AddMessage part does not wait for its
    // window to close.
    Tick();
    ASSERT_EQ(Tutorial().GetTutorialWindows().size(), 2u);
    CWindow* window = Tutorial().GetTutorialWindows().front();
    EXPECT_TRUE(g_interface->GetWindowList().Contains(window));
    EXPECT_EQ(window->GetWidth(), 384);
    EXPECT_EQ(window->GetHeight() % 16, 0);
    // One closed by the player leaves the lesson's list at once.
    g_interface->GetWindowList().Remove(window);
    // No tick follows before the count is checked, so deleting the window must itself take it off
    // the tutorial's list. Otherwise RemoveMessage would reach for a window that no longer exists.
    delete window;
    ASSERT_EQ(Tutorial().GetTutorialWindows().size(), 1u);
    Add(MakePart(kTutRemoveMessage));
    Tick();
    EXPECT_TRUE(Tutorial().GetTutorialWindows().empty());
    // The remaining window has left the interface's list as well, not just the tutorial's.
    EXPECT_EQ(g_interface->GetWindowList().GetCount(), 0);
}

}  // namespace
