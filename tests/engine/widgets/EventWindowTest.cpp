// The event window, headless: the paper for the content's height, the buttons stacked from the
// bottom, the hint or the single answer's effects, the button delay, the choice a button sends,
// the pause it holds and the events it keeps from the map.
#include "NetworkStack.h"
#include "WidgetTestSupport.h"

#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "events/Scheduler.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "persistence/ScriptReader.h"
#include "scripted/EventWindow.h"
#include "scripted/GameEvent.h"
#include "shell/CheatSwitches.h"
#include "shell/Console.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The choices (type 138) waiting in the scheduler, with their flags.
struct SQueuedEventChoice {
    CVQGameEventEventData record;
    // Whether the choice goes out to other players and whether it is carried out on this machine
    // are separate flags, so both are kept for checking.
    bool send = false, runLocally = false;
};
// Copies the choices out and leaves the events in the scheduler, so a test may call it more than
// once. Other event types are skipped before decoding.
std::vector<SQueuedEventChoice> QueuedEventChoices() {
    std::vector<SQueuedEventChoice> choices;
    g_scheduler.ForEach([&](CVQEvent* event) {
        if (event->GetType() != _CVQEVT_SET_EVENTSELECTION_) return;
        SQueuedEventChoice choice;
        DecodeRecord(event->GetData(), choice.record);
        choice.send = event->IsSend();
        choice.runLocally = event->IsRunLocally();
        choices.push_back(choice);
    });
    return choices;
}

TEST(EventPaperTest, ThePaperIsTheFirstSizeThatHoldsTheContent) {
    struct Case {
        int content, paper;
    };
    // The smallest paper needs content below its own height: 63 fits 64, but 64 goes on to 96. The
    // larger ones take content equal to their height, as 96 and 532 show. Anything above 532 gets
    // 620, even a content of 2000 that is taller than the paper.
    const Case cases[] = {{0, 64}, {63, 64}, {64, 96}, {96, 96}, {97, 128}, {489, 532},
                          {532, 532}, {533, 620}, {544, 620}, {2000, 620}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(EventPaperHeight(c.content), c.paper);
    }
}

class EventWindowTest : public CWidgetTest {
protected:
    // Events left over from another test would show up among the queued choices, so the scheduler
    // is emptied first. The stored texts fix the wording the checks compare; "%.1f" turns 5 into
    // "5.0".
    void SetUp() override {
        CWidgetTest::SetUp();
        g_scheduler.RemoveAll();
        g_text.Store("EVENTBUTTON_INFO", "Point at an answer");
        g_text.Store("EE_MONEY", "Money %.1f");
    }
    // Runs after a failed ASSERT too, so tests may create settings and a console without deleting
    // them. The network pointers are only set to null here, not deleted.
    void TearDown() override {
        g_scheduler.RemoveAll();
        m_event.reset();
        delete g_settings;
        g_settings = nullptr;
        delete g_console;
        g_console = nullptr;
        g_network = nullptr;
        g_peer = nullptr;
        CWidgetTest::TearDown();
    }
    // The body is given without its closing brace, which is added here. The fixture owns the
    // event, so the returned reference lasts until the next call, a reset of m_event or TearDown.
    CVQGameEvent& Event(const std::string& body) {
        m_event = std::make_unique<CVQGameEvent>();
        CScriptReader reader;
        reader.OpenText(body + " }", "events.txt");
        m_event->Read(reader, "events.txt");
        return *m_event;
    }
    // Keeps the list's order, which is the order the buttons were made in. An entry of another
    // type would come back as null.
    static std::vector<CVQGenericButton*> Buttons(CEventWindow& window) {
        std::vector<CVQGenericButton*> buttons;
        for (auto* node = window.GetButtons()->GetHeadNode(); node; node = node->next)
            buttons.push_back(dynamic_cast<CVQGenericButton*>(node->value));
        return buttons;
    }
    // Ends each text row with "|", so the number of rows can be seen in one string. Rows that are
    // not text are left out.
    static std::string ListText(const CNewListBox& list) {
        std::string text;
        for (auto* node = list.GetHeadNode(); node; node = node->next)
            if (auto* row = dynamic_cast<CNewListBoxString*>(node->value)) text += row->GetFullText() + "|";
        return text;
    }

    std::unique_ptr<CVQGameEvent> m_event;
};

TEST_F(EventWindowTest, ASingleAnswerShowsItsEffectsAndTakesEnter) {
    // The effects line comes from the command: the value 5 put into "Money %.1f" gives "Money
    // 5.0".
    CVQGameEvent& event = Event("id = 5 name = Offer action_a = { name = Accept command = { type = money value = 5 } }");
    CEventWindow window(event, 0);
    window.Open();
    const auto buttons = Buttons(window);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->GetId(), 0);
    // 13 is Enter, given to the button because it is the only answer.
    EXPECT_EQ(buttons[0]->GetHotKey(), 13);
    EXPECT_EQ(buttons[0]->GetCaption(), "Accept");
    EXPECT_EQ(ListText(*window.GetTextList(3)), "Money 5.0|");
    EXPECT_EQ(window.GetHeight(), window.GetPaperHeight());
    EXPECT_EQ(window.GetWidth(), 400);
    EXPECT_EQ(buttons[0]->GetPosition().y, window.GetPaperHeight() - 31);
}

TEST_F(EventWindowTest, SeveralAnswersStackFromTheBottomWithTheHint) {
    // action_c is left out on purpose: the ids follow the letters, so the three buttons have 0, 1
    // and 3, not 0, 1 and 2.
    CVQGameEvent& event = Event("id = 6 name = Offer action_a = { name = Yes command = { type = money value = 5 } }"
                                " action_b = { name = No command = { type = money value = -5 } }"
                                " action_d = { name = Never command = { type = money value = 1 } }");
    CEventWindow window(event, 0);
    window.Open();
    EXPECT_EQ(ListText(*window.GetTextList(3)), "Point at an answer|");
    const auto buttons = Buttons(window);
    ASSERT_EQ(buttons.size(), 3u);
    // Made D, B, A: the lowest is D, each next one above by its height and 4.
    EXPECT_EQ(buttons[0]->GetId(), 3);
    EXPECT_EQ(buttons[1]->GetId(), 1);
    EXPECT_EQ(buttons[2]->GetId(), 0);
    EXPECT_EQ(buttons[0]->GetPosition().y, window.GetPaperHeight() - 31);
    for (size_t i = 1; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->GetPosition().y,
                  buttons[i - 1]->GetPosition().y - buttons[i]->GetFrameHeight() - 4);
    // With several answers Enter would be ambiguous, so none of the buttons has a hot key.
    for (auto* button : buttons) EXPECT_EQ(button->GetHotKey(), 0);
    EXPECT_STREQ(window.GetActionRollOverText(1), "Money -5.0\n");
    // Index 2 is the absent action_c and 7 lies beyond the four answers; both give an empty text,
    // not null.
    EXPECT_STREQ(window.GetActionRollOverText(2), "");
    EXPECT_STREQ(window.GetActionRollOverText(7), "");
    // The content height rounded up to 16 and 16 more, on the first paper that holds it.
    EXPECT_EQ(window.GetContentHeight() % 16, 0);
    EXPECT_EQ(window.GetPaperHeight(), EventPaperHeight(window.GetContentHeight()));
}

TEST_F(EventWindowTest, TheButtonDelayLocksTheAnswersThenAChoiceIsSent) {
    g_settings = new CSettings;
    g_settings->SetMessageBoxDelay(3);
    // Declared before the window, so the player g_player points to outlives it.
    CCommandPlayer player(3);
    g_player = &player;
    CVQGameEvent& event = Event("id = 7 action_a = { command = { type = money value = 5 } }");
    CEventWindow window(event, 3);
    window.Open();
    EXPECT_TRUE(window.IsActionLocked(0));
    // Only the indices 0 to 3 can be locked; 4 is outside them and reads as unlocked even during
    // the delay.
    EXPECT_FALSE(window.IsActionLocked(4));
    // The lock holds at 209 and ends with one more, so a delay of 3 lasts 210 in the units Wait
    // takes. Index 3 is locked as well, though this event has only action_a.
    Wait(209);
    EXPECT_TRUE(window.IsActionLocked(3));
    Wait(1);
    EXPECT_FALSE(window.IsActionLocked(0));
    // An index without an answer queues nothing and leaves the window open.
    EXPECT_EQ(window.OnAction(5), kEventNotHandled);
    EXPECT_TRUE(QueuedEventChoices().empty());
    EXPECT_EQ(window.OnAction(0), kEventHandledDelete);
    const auto choices = QueuedEventChoices();
    ASSERT_EQ(choices.size(), 1u);
    // The event's id 7 is both the addressee and the subject; the country 3 is the window's second
    // argument.
    EXPECT_EQ(choices[0].record.header.addressee, CVQID(kIdTypeScriptedEvent, 7));
    EXPECT_EQ(choices[0].record.scriptedEvent, CVQID(kIdTypeScriptedEvent, 7));
    EXPECT_EQ(choices[0].record.country, CVQID(kIdTypeCountry, 3));
    EXPECT_EQ(choices[0].record.seed, 0);
    EXPECT_TRUE(choices[0].send && choices[0].runLocally);
}

TEST_F(EventWindowTest, TheWindowPausesASinglePlayerGame) {
    CCommandPlayer player(3);
    g_player = &player;
    CVQGameEvent& event = Event("id = 8 action_a = { command = { type = money value = 5 } }");
    {
        // The pause is taken by the constructor and given back by the destructor, so the window
        // need not be opened.
        CEventWindow window(event, 3);
        EXPECT_EQ(player.m_pauseCount, 1);
        EXPECT_TRUE(player.IsPaused());
    }
    EXPECT_EQ(player.m_pauseCount, 0);
    EXPECT_FALSE(player.IsPaused());
    {
        CEventWindow window(event, 3);
        // Stands for a second holder of the pause. The window gives back only its own share, 2 - 1
        // = 1, and the game stays paused.
        player.m_pauseCount = 2;
    }
    EXPECT_EQ(player.m_pauseCount, 1);
    EXPECT_TRUE(player.IsPaused());

    player.m_pauseCount = 0;
    player.m_paused = 0;
    g_console = new CConsole;
    g_cheatHandsOff = 1;
    { CEventWindow window(event, 3); }
    EXPECT_EQ(player.m_pauseCount, 0);
    // TearDown does not reset this switch, so the test does it itself before going on.
    g_cheatHandsOff = 0;
    // On a client the window takes no pause. The network stack is a local of the whole test, so it
    // outlives the window.
    const SNetworkStack client(ENetworkSeat::kClient, 2);
    {
        CEventWindow window(event, 3);
        EXPECT_EQ(player.m_pauseCount, 0);
        EXPECT_FALSE(player.IsPaused());
    }
}

TEST_F(EventWindowTest, CloseAllLeavesTheWindowAndClicksStayInIt) {
    CVQGameEvent& event = Event("id = 9 action_a = { command = { type = money value = 5 } }");
    CEventWindow window(event, 0);
    window.Open();
    CVQGenericEvent closeAll(_CVQEVT_CLOSEALLWINDOWS_, CVQID(65535, -1));
    // The event passes through as not handled, where a closing window would answer
    // kEventHandledDelete.
    EXPECT_EQ(window.HandleEvent(&closeAll), kEventNotHandled);
    EXPECT_EQ(Release(window, window.GetX() + 5, window.GetY() + 5), kEventConsumed);
    // A key that belongs to no button is still consumed, which keeps it from reaching the map.
    EXPECT_EQ(window.HandleEvent(Key('x').get()), kEventConsumed);
    EXPECT_TRUE(QueuedEventChoices().empty());
}

TEST_F(EventWindowTest, AWindowWhoseEventWentWithItsGameAnswersNothingAndCloses) {
    CVQGameEvent& event = Event("id = 10 action_a = { command = { type = money value = 5 } }");
    CEventWindow window(event, 0);
    window.Open();
    m_event.reset();  // a game loaded meanwhile: the old game's events are gone
    EXPECT_STREQ(window.GetActionRollOverText(0), "");
    // The window still asks to be deleted, as after a real choice, but has no event to name and so
    // queues nothing.
    EXPECT_EQ(window.OnAction(0), kEventHandledDelete);
    // The player's next key or click is not swallowed by the window on its way out; the next
    // tick closes it.
    EXPECT_EQ(window.HandleEvent(Key('x').get()), kEventNotHandled);
    EXPECT_EQ(Release(window, window.GetX() + 5, window.GetY() + 5), kEventNotHandled);
    CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, CVQID(65535, -1));
    EXPECT_EQ(window.HandleEvent(&tick), kEventHandledDelete);
    EXPECT_TRUE(QueuedEventChoices().empty());
}

}  // namespace
