/*
 * Checks the box shown before a game starts: how its text is joined and split, what its lists
 * show, where it stands and what its button does. The fixture swaps the global game data for its
 * own and empties the scheduler, so each case starts from known texts and an idle queue. The text
 * cases call the static builders directly, the list case fills a box by hand, and the last two go
 * through OpenStartupBox. Their outcome is read from the interface's window list and from the
 * event waiting in the scheduler.
 */
#include "core/Keywords.h"
#include "core/Text.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "persistence/ScenarioInformation.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "scripted/GameEvent.h"
#include "shell/Interface.h"
#include "shell/StartupBox.h"

#include "ListBoxLines.h"

#include <gtest/gtest.h>

namespace {

// Saves three globals, points them at members or null, and puts them back afterwards, so no later
// test sees a pointer into a dead fixture.
class StartupBoxTest : public ::testing::Test {
protected:
    StartupBoxTest() {
        SetDataRoot(VQ_DATA_DIR);
        g_scheduler.RemoveAll();
        m_savedGlobal = g_global;
        g_global = &m_global;
        m_global.endDate = CGameDate(0, 1, 0, 1948);  // the game ends as 1948 begins
        m_savedInformation = g_scenarioInformation;
        g_scenarioInformation = &m_information;
        m_savedEvents = g_gameEventServer;
        g_gameEventServer = nullptr;
        g_text.Store("TESTGAME_HEADER", "Header");
        g_text.Store("TESTGAME_1", "One");
        g_text.Store("TESTGAME_2", "two");
        // The empty third part is what ends the joined text; the fourth is stored only to show
        // that it stays out.
        g_text.Store("TESTGAME_3", "");
        g_text.Store("TESTGAME_4", "four is never reached");
        g_text.Store("SCENARIO_STANDSUP_INFO1", "Until %s.");
        g_text.Store("NO_END_POSSIBLE", "Nothing ends it.");
        g_text.Store("BOX_BUTTON", "Start");
    }
    ~StartupBoxTest() override {
        g_scheduler.RemoveAll();
        g_global = m_savedGlobal;
        g_scenarioInformation = m_savedInformation;
        g_gameEventServer = m_savedEvents;
        // Cleared, not restored: a test may have pointed it at a local interface that is gone by
        // now.
        g_interface = nullptr;
        SetDataRoot({});
    }

    CVQGlobal m_global;
    CVQGlobal* m_savedGlobal = nullptr;
    CVQScenarioInformation m_information;
    CVQScenarioInformation* m_savedInformation = nullptr;
    CVQGameEventServer* m_savedEvents = nullptr;
};

TEST_F(StartupBoxTest, TextStopsAtTheFirstEmptyPartAndNamesTheDayBeforeTheEnd) {
    char lastDay[200] = {};
    CGameDate last = m_global.endDate;
    // The text names the last day still played, so the expected date is the end date less 24
    // hours.
    last.AddHours(-24);
    FormatDate(lastDay, last, sizeof lastDay);
    EXPECT_EQ(CStartupBox::BuildText("TESTGAME"), std::string("Header;One;two;Until ") + lastDay + ".\n\n");
}

// A question or a box whose parts end before the sixth key: the text ends with the last part
// that has a key, never with the stand-in text of a missing one.
TEST_F(StartupBoxTest, TextStopsAtTheFirstPartWithoutAKey) {
    g_text.Store("TESTSHORT_HEADER", "Quit");
    g_text.Store("TESTSHORT_1", "End this game?");
    EXPECT_EQ(CScenarioBox::JoinParts("TESTSHORT", 6), "Quit;End this game?");
}

// The capitals index counts from one: 4 turns "dd" into "DD", and 4 on a text of two parts changes
// nothing. Empty parts keep their place, so in "x;;y" the third part is "y". Parts past the eighth
// are dropped, not joined to it.
TEST_F(StartupBoxTest, PartsSplitIntoAtMostEightWithOneInCapitals) {
    struct Case {
        const char* text;
        int upper;
        std::vector<std::string> parts;
    } const cases[] = {
        {"a;b;c;dd;e", 4, {"a", "b", "c", "DD", "e"}},
        {"a;b", 4, {"a", "b"}},
        {"1;2;3;4;5;6;7;8;9;10", 0, {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"x;;y", 3, {"x", "", "Y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(CStartupBox::SplitParts(c.text, c.upper), c.parts) << c.text;
}

// With combat 0 the list stays empty; with 1 and only an ordinary event it holds the one line
// "Nothing ends it."
TEST_F(StartupBoxTest, ConditionListIsEmptyWithoutGoalsAndSaysSoWithoutEndingEvents) {
    for (const uint8_t goals : {uint8_t{0}, uint8_t{1}}) {
        m_information.combat = goals;
        CVQGameEventServer events;
        g_gameEventServer = &events;
        auto plain = std::make_unique<CVQGameEvent>(901);
        plain->name = "Nothing special";
        events.AddEvent(std::move(plain));
        CStartupBox box(1);
        box.SetText("TESTGAME");
        box.Fill();
        const std::vector<std::string> expected =
            goals ? std::vector<std::string>{"Nothing ends it."} : std::vector<std::string>{};
        EXPECT_EQ(ListBoxLines(*box.GetList(CStartupBox::kConditionList)), expected) << int(goals);
        EXPECT_EQ(ListBoxLines(*box.GetList(1)), std::vector<std::string>{"Header"});
        // The event server lives for one pass of the loop, so the global must let go of it here.
        g_gameEventServer = nullptr;
    }
}

TEST_F(StartupBoxTest, BoxStandsLeftOfTheMiddleAndItsButtonStartsTheClock) {
    CInterface interface;
    g_interface = &interface;
    OpenStartupBox(1, "TESTGAME");
    ASSERT_EQ(interface.GetWindowList().GetCount(), 1);
    auto* box = dynamic_cast<CStartupBox*>(interface.GetWindowList().GetHead());
    ASSERT_NE(box, nullptr);
    // The box's centre lies 128 pixels left of the screen's: 384 on a screen 1024 wide, where the
    // middle is 512.
    EXPECT_EQ(box->GetX(), (g_screenWidth - 256) / 2 - CStartupBox::kWidth / 2);
    EXPECT_EQ(box->GetWidth(), CStartupBox::kWidth);
    EXPECT_TRUE(g_scheduler.IsIdle());  // nothing runs before the button
    const auto* button = dynamic_cast<const CVQGenericButton*>(box->GetButton());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetCaption(), "Start");
    EXPECT_EQ(button->GetHotKey(), CStartupBox::kButtonHotKey);
    box->Draw(0);
    const CPoint at = button->GetPosition();
    CVQInputEvent click(_CVQEVT_MOUSELBUP_, 0, 0, at.x + button->GetFrameWidth() / 2,
                        at.y + button->GetFrameHeight() / 2);
    EXPECT_EQ(box->HandleEvent(&click), kEventHandledDelete);
    ASSERT_FALSE(g_scheduler.IsImmediateEmpty());
    EXPECT_EQ(g_scheduler.Peek()->GetType(), _CVQEVT_START_GAME_TIMER_);
    // The click went straight to the box, not through the interface, so the window list is emptied
    // by hand.
    interface.GetWindowList().DeleteAll();
}

// Without an interface there is no button to press, so the start event must be queued by the call
// itself.
TEST_F(StartupBoxTest, WithoutAnInterfaceAGameOfOneStartsAtOnce) {
    g_interface = nullptr;
    OpenStartupBox(1, "TESTGAME");
    ASSERT_FALSE(g_scheduler.IsImmediateEmpty());
    EXPECT_EQ(g_scheduler.Peek()->GetType(), _CVQEVT_START_GAME_TIMER_);
}

}  // namespace
