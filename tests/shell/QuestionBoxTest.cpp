// The question box: its pause, its buttons' delay and its one answer.
#include "shell/QuestionBox.h"

#include "NetworkStack.h"
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/Scheduler.h"
#include "events/net/Network.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/PlayerInfoTimer.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Opens question boxes for the text key ASK against a hand-driven clock and checks what each
// leaves in the player's pause count and in the event queue. The constructor points the globals at
// the fixture's own settings and interface, then creates the player and stores the texts. Time
// passes only when a test fires the manual timer. The destructor takes this down in order, with
// any remaining boxes first.
class QuestionBoxTest : public ::testing::Test {
protected:
    QuestionBoxTest() {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        g_scheduler.RemoveAll();
        g_settings = &m_settings;
        g_interface = &m_interface;
        // The clock takes ownership of the timer, so the raw pointer is fetched before the move
        // empties the unique_ptr. The tests fire the timer through it while the clock holds it.
        auto timer = std::make_unique<CManualTimer>();
        m_timer = timer.get();
        CGameClock::Start(CGameClock::kPeriodMs, std::move(timer));
        m_player = std::make_unique<CVQPlayer>(3);
        g_text.Store("ASK_HEADER", "A question");
        g_text.Store("ASK_1", "First");
        // The empty text ends the paragraphs, so ASK_3 must not appear although it is stored.
        g_text.Store("ASK_2", "");
        g_text.Store("ASK_3", "Never shown");
        g_text.Store("ASK_BTN1", "Yes");
        g_text.Store("ASK_BTN2", "No");
    }
    ~QuestionBoxTest() override {
        // Closing a box gives its pause back to the player, so boxes still in the list go while
        // the player exists.
        m_interface.GetWindowList().DeleteAll();
        m_player.reset();
        CGameClock::Stop();
        g_network = nullptr;
        g_peer = nullptr;
        g_interface = nullptr;
        g_settings = nullptr;
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }

    CSettings m_settings;
    CInterface m_interface;
    CManualTimer* m_timer = nullptr;
    std::unique_ptr<CVQPlayer> m_player;
};

TEST_F(QuestionBoxTest, BoxesHoldASinglePlayerGameUntilTheLastCloses) {
    auto first = std::make_unique<CQuestionBox>("ASK");
    auto second = std::make_unique<CQuestionBox>("ASK");
    EXPECT_TRUE(m_player->IsPaused());
    EXPECT_EQ(m_player->m_pauseCount, 2);
    first.reset();
    EXPECT_TRUE(m_player->IsPaused());
    second.reset();
    EXPECT_FALSE(m_player->IsPaused());

    // A network game of two never pauses, and the box gives back nothing it did not take.
    const SNetworkStack client(ENetworkSeat::kClient, 2);
    // The local pause brings the count to 1. A box that released a pause it never took would leave
    // 0 here, and one that took a pause would show 2.
    m_player->SetLocalPause(true);
    {
        CQuestionBox shared("ASK");
        EXPECT_EQ(m_player->m_pauseCount, 1);
    }
    EXPECT_EQ(m_player->m_pauseCount, 1);
}

TEST_F(QuestionBoxTest, EnterAnswersYesOnceTheDelayIsOver) {
    m_settings.SetMessageBoxDelay(1);
    auto* box = new CQuestionBox("ASK");  // the window list owns it
    EXPECT_EQ(box->GetOkButton()->GetCaption(), "Yes");
    EXPECT_EQ(box->GetCancelButton()->GetCaption(), "No");
    EXPECT_EQ(box->GetCancelButton()->GetHotKey(), -1);
    // The header and the paragraphs up to the first empty one.
    EXPECT_GT(box->GetTextList(1)->GetCount(), 0);
    EXPECT_EQ(box->GetTextList(2)->GetCount(), 0);
    EXPECT_EQ(box->GetTextList(3)->GetCount(), 0);

    CVQInputEvent enter(_CVQEVT_KEYUP_, 13, 0, 0, 0);
    EXPECT_NE(box->HandleEvent(&enter), kEventHandledDelete) << "the buttons wait";
    EXPECT_EQ(g_scheduler.GetQueuedCount(), 0);
    // The delay was set to 1, so one unit's worth of ticks ends the wait and the same key event is
    // now accepted.
    m_timer->FireTimes(CPlayerInfoTimer::kTicksPerUnit);
    // The result only asks for deletion: the box is still alive and gets another key below.
    ASSERT_EQ(box->HandleEvent(&enter), kEventHandledDelete);
    ASSERT_EQ(g_scheduler.GetQueuedCount(), 1);
    // Popping the answer empties the queue, so the final count of 0 shows that the second key
    // added nothing.
    std::unique_ptr<CVQEvent> answer = g_scheduler.Pop();
    EXPECT_EQ(answer->GetType(), _CVQEVT_QUESTIONBOX_OK_);
    EXPECT_EQ(answer->GetAddressee(), m_player->GetID());
    EXPECT_FALSE(answer->IsSend());
    EXPECT_TRUE(answer->IsRunLocally());
    CVQIntData record;
    ASSERT_TRUE(DecodeRecord(answer->GetData(), record));
    EXPECT_EQ(record.value, 0);
    // No key answers no.
    CVQInputEvent escape(_CVQEVT_KEYUP_, 14, 0, 0, 0);
    box->HandleEvent(&escape);
    EXPECT_EQ(g_scheduler.GetQueuedCount(), 0);
}

}  // namespace
