/*
 * Follows pop-up messages from their creation to their answer, both as folded strips in the
 * player's column and as open windows in the interface's list. A pop-up is held by the player's
 * list and, while open, by the interface's window list as well, so an answer through one must
 * remove it from both. The tests use a pop-up that counts its answers in the fixture, where the
 * counts survive its deletion. Time is under the tests' control: the date is set by hand, the
 * clock's timer is fired by hand, and overdue ticks arrive as animation events.
 */
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/InterfaceButton.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "persistence/ScriptReader.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "screens/PopupDialog.h"
#include "shell/Interface.h"
#include "shell/MessageKinds.h"
#include "shell/Player.h"
#include "shell/PlayerInfoTimer.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kBoxKind = 3;          // BFIN: an open box by default
constexpr int kTabKind = 82;         // DEALWE: a proposal waiting as a tab
constexpr int kOpenAnswerKind = 22;  // PEACEPROP: a proposal shown open
const CGameDate kStart(0, 1, 0, 1936);

// Counts its answers; stays valid until told otherwise.
class CCountingPopup : public CPopupDialog {
public:
    CCountingPopup(int kind, CVQPlayer* owner, int* accepts, int* declines)
        : CPopupDialog(kind, owner), m_accepts(accepts), m_declines(declines) {}
    // The return value tells the list that passed the event on to delete this pop-up, so a test
    // must not use its pointer after an answer.
    int Accept() override {
        ++*m_accepts;
        return kEventHandledDelete;
    }
    int Decline() override {
        ++*m_declines;
        return kEventHandledDelete;
    }
    const char* GetRollOverText() override { return "waiting"; }
    // When this turns false, the pop-up declines at its next event without any click.
    bool IsStillValid() override { return m_valid; }
    bool m_valid = true;

private:
    // Pointers to the fixture's counters, which must outlive every pop-up; those still open are
    // deleted with the player.
    int* m_accepts;
    int* m_declines;
};

class PopupDialogTest : public ::testing::Test {
protected:
    PopupDialogTest() {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        ResetMessageKinds();
        ClearMessageSettingsRequest();
        g_scheduler.RemoveAll();
        g_settings = &m_settings;
        // With no delay, the buttons of an open box answer at once. The test of the delay sets its
        // own value.
        m_settings.SetMessageBoxDelay(0);
        auto timer = std::make_unique<CManualTimer>();
        // The raw pointer is taken before ownership moves to the clock and is good until
        // CGameClock::Stop.
        m_timer = timer.get();
        CGameClock::Start(CGameClock::kPeriodMs, std::move(timer));
        // Expiry is counted from the current date, so the date is set before a pop-up can be made.
        g_gameClock->SetDate(kStart);
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_player = std::make_unique<CVQPlayer>(1);
    }
    ~PopupDialogTest() override {
        // The player takes its remaining pop-ups along, and open ones must still find the
        // interface's window list, so the interface goes second.
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        CGameClock::Stop();
        g_settings = nullptr;
        g_scheduler.RemoveAll();
        ResetMessageKinds();
        ClearMessageSettingsRequest();
        SetDataRoot({});
    }

    // The returned pointer is not an owner: the player's list holds the pop-up from here on and
    // deletes it.
    CCountingPopup* Make(int kind) {
        auto* popup = new CCountingPopup(kind, m_player.get(), &m_accepts, &m_declines);
        popup->Show();
        return popup;
    }
    // Only an open pop-up is found here. Nodes already marked as removed do not count, even while
    // they are still linked.
    bool IsOpenWindow(const CPopupDialog* popup) {
        for (auto* node = m_interface->GetWindowList().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value == popup) return true;
        return false;
    }
    // Uses the sprite's present position, so the strip must have been drawn or the buttons placed
    // before this gives a point worth clicking.
    static CPoint Middle(const CSprite& sprite) {
        const CPoint at = sprite.GetPosition();
        return CPoint(at.x + sprite.GetFrameWidth() / 2, at.y + sprite.GetFrameHeight() / 2);
    }
    // Moves the date alone and sends no event; a pop-up notices the change at its next tick.
    void PassHours(int hours) {
        CGameDate date = GetCurrentDate();
        date.AddHours(hours);
        g_gameClock->SetDate(date);
    }

    CSettings m_settings;
    CManualTimer* m_timer = nullptr;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
    int m_accepts = 0;
    int m_declines = 0;
};

TEST_F(PopupDialogTest, ExpiryFollowsTheKindAndTheNotifierSettingAndOrdersTheList) {
    struct Case {
        int setting;
        int kind;
        int hours;
    };
    // Years have 360 days here, so setting 4 means 65 * 360 * 24 = 561600 hours. A setting outside
    // the range, such as 9, gives no waiting time at all.
    const Case cases[] = {
        {0, kBoxKind, 3 * 24},        {1, kBoxKind, 7 * 24},        {2, kBoxKind, 14 * 24},
        {3, kBoxKind, 30 * 24},       {4, kBoxKind, 65 * 360 * 24}, {9, kBoxKind, 0},
        {0, kOpenAnswerKind, 7 * 24},  // proposals always wait a week
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        m_settings.SetRecordInt(kSettingsNotifierDuration, c.setting);
        CCountingPopup* popup = Make(c.kind);
        EXPECT_EQ(popup->GetExpiry().GetTotalHours() - kStart.GetTotalHours(), c.hours);
        EXPECT_EQ(popup->IsAnswerKind(), c.kind == kOpenAnswerKind);
        EXPECT_EQ(popup->GetCategoryIcon() != nullptr, c.kind != kOpenAnswerKind);
    }
    // By expiry, and the two of a week in the order they came.
    std::vector<int> expiries;
    std::vector<bool> answerKinds;
    for (CPopupDialog* popup : m_player->GetPopups().GetPopups()) {
        expiries.push_back(popup->GetExpiry().GetTotalHours() - kStart.GetTotalHours());
        answerKinds.push_back(popup->IsAnswerKind());
    }
    // The list is sorted by expiry and not by creation: the box made last, with 0 hours, stands
    // first.
    EXPECT_EQ(expiries, (std::vector<int>{0, 72, 168, 168, 336, 720, 65 * 360 * 24}));
    // Both wait 168 hours. The box of setting 1 was made before the proposal, so it keeps its
    // place in front.
    EXPECT_FALSE(answerKinds[2]);
    EXPECT_TRUE(answerKinds[3]);
}

TEST_F(PopupDialogTest, TabKindsWaitFoldedInTheColumnUntilClickedOrRequested) {
    CCountingPopup* open = Make(kBoxKind);
    CCountingPopup* first = Make(kTabKind);
    CCountingPopup* second = Make(kTabKind);
    EXPECT_FALSE(open->IsFolded());
    EXPECT_TRUE(IsOpenWindow(open));
    EXPECT_TRUE(first->IsFolded());
    EXPECT_FALSE(IsOpenWindow(first));
    // The strips stand one under the other from y = 70 at the right edge.
    m_player->GetPopups().Draw(0);
    ASSERT_NE(first->GetStripBackground(), nullptr);
    EXPECT_EQ(first->GetStripBackground()->GetPosition(), CPoint(g_screenWidth - 48, 70));
    // One strip takes 26 pixels of height: 70 + 26 = 96.
    EXPECT_EQ(second->GetStripBackground()->GetPosition(), CPoint(g_screenWidth - 48, 96));
    EXPECT_EQ(first->GetStripLabel()->GetCurrentFrame(), g_messageKinds[kTabKind].strip);
    EXPECT_STREQ(m_player->GetPopups().GetRollOverTextAt(g_screenWidth - 40, 80), "waiting");
    // A left click on the second strip opens it; the open-next request opens the first.
    const CPoint onSecond = Middle(*second->GetStripBackground());
    CVQInputEvent click(_CVQEVT_MOUSELBUP_, 0, 0, onSecond.x, onSecond.y);
    EXPECT_EQ(m_player->GetPopups().HandleEvent(&click), kEventConsumed);
    EXPECT_FALSE(second->IsFolded());
    EXPECT_TRUE(IsOpenWindow(second));
    // This only records the request and reports that a folded pop-up exists; the opening happens
    // at the next event.
    EXPECT_TRUE(m_player->GetPopups().RestoreFirstFolded());
    CVQAnimTickEvent tick(1);
    m_player->GetPopups().HandleEvent(&tick);
    EXPECT_FALSE(first->IsFolded());
    // Nothing is folded any more, so there is nothing to ask for.
    EXPECT_FALSE(m_player->GetPopups().RestoreFirstFolded());
    // Opening a strip, by click or by request, must not count as an answer.
    EXPECT_EQ(m_accepts + m_declines, 0);
}

TEST_F(PopupDialogTest, AFoldedStripPastItsExpiryDeclinesAfterMoreThan320TicksAndAnOpenOneWaits) {
    m_settings.SetRecordInt(kSettingsNotifierDuration, 0);
    CCountingPopup* folded = Make(kTabKind);
    CCountingPopup* open = Make(kOpenAnswerKind);
    CVQAnimTickEvent ticks(100);
    // Before the expiry hour has passed no tick counts.
    PassHours(7 * 24);
    // The expiry hour itself is still within the time, so these 100 ticks are not counted; the
    // hour after it is overdue.
    m_player->GetPopups().HandleEvent(&ticks);
    EXPECT_EQ(folded->GetOverdueTicks(), 0);
    PassHours(1);
    for (int i = 0; i < 3; ++i) m_player->GetPopups().HandleEvent(&ticks);
    EXPECT_EQ(folded->GetOverdueTicks(), 300);
    // 300 % 64 is 44, which lies on the falling side, so the level is 64 - 44 = 20.
    EXPECT_EQ(CPopupDialog::PulseLevel(folded->GetOverdueTicks()), 300 % 64 < 32 ? 300 % 64 : 64 - 300 % 64);
    // 300 + 21 = 321 is the first total above 320 reached here. From this event on the folded
    // pointer is dead.
    CVQAnimTickEvent last(21);
    EXPECT_EQ(m_player->GetPopups().HandleEvent(&last), kEventConsumed);  // 321: declined and gone
    EXPECT_EQ(m_declines, 1);
    ASSERT_EQ(m_player->GetPopups().GetPopups().size(), 1u);
    EXPECT_EQ(m_player->GetPopups().GetPopups()[0], open);
    // Another 1000 ticks leave the open proposal alone, since an open window does not gather
    // overdue ticks.
    for (int i = 0; i < 10; ++i) m_player->GetPopups().HandleEvent(&ticks);
    EXPECT_EQ(m_declines, 1);
    EXPECT_EQ(open->GetOverdueTicks(), 0);
}

// The strip label's picture has no frame masks, so an overdue label blinks: it is left out while
// bit 3 of the overdue ticks is set and drawn a pixel higher than a masked one otherwise.
TEST_F(PopupDialogTest, AnOverdueLabelWithoutFrameMasksBlinksEveryEightTicks) {
    m_settings.SetRecordInt(kSettingsNotifierDuration, 0);
    CCountingPopup* folded = Make(kTabKind);
    ASSERT_NE(folded->GetStripLabel(), nullptr);
    // The blinking belongs to labels without frame masks. With a masked picture the positions
    // below would not apply, so the test stops here.
    ASSERT_FALSE(folded->GetStripLabel()->GetImage() && folded->GetStripLabel()->GetImage()->HasFrameData());
    PassHours(7 * 24 + 1);
    // A position drawing would not choose. The label is put there before each draw, so finding it
    // there afterwards means it was left out.
    const CPoint away(-1, -1);
    const struct {
        int ticks;  // added before the draw
        bool drawn;
    } kCases[] = {{0, true}, {3, true}, {5, false}, {7, false}, {1, true}, {8, false}, {8, true}};
    // The running totals are 0, 3, 8, 15, 16, 24 and 32. Bit 3 is set in 8, 15 and 24, and those
    // are the three draws that leave the label out.
    int overdue = 0;
    for (const auto& c : kCases) {
        if (c.ticks > 0) {
            CVQAnimTickEvent tick(c.ticks);
            m_player->GetPopups().HandleEvent(&tick);
        }
        overdue += c.ticks;
        ASSERT_EQ(folded->GetOverdueTicks(), overdue);
        folded->GetStripLabel()->SetPosition(away.x, away.y);
        m_player->GetPopups().Draw(0);
        const CPoint strip = folded->GetStripBackground()->GetPosition();
        EXPECT_EQ(folded->GetStripLabel()->GetPosition(), c.drawn ? CPoint(strip.x + 32, strip.y + 2) : away)
            << overdue;
    }
}

TEST_F(PopupDialogTest, PulseIsATriangleBetween0And32AfterTheFirstTick) {
    // The level is the remainder by 64 up to 32 and 64 minus it above that: 33 gives 31, and 96
    // leaves 32. Tick 0 is the exception with 31, while 64 gives 0.
    const std::pair<int, int> cases[] = {{0, 31},  {1, 1},  {31, 31}, {32, 32},
                                         {33, 31}, {63, 1}, {64, 0},  {96, 32}};
    for (const auto& [ticks, level] : cases) EXPECT_EQ(CPopupDialog::PulseLevel(ticks), level) << ticks;
}

TEST_F(PopupDialogTest, ButtonsWaitForTheDelayAndRightClicksOpenSettingsOrDismiss) {
    m_settings.SetMessageBoxDelay(1);
    CCountingPopup* popup = Make(kOpenAnswerKind);
    popup->Draw(0);
    CVQAnimTickEvent tick(1);
    popup->HandleEvent(&tick);
    EXPECT_TRUE(popup->GetAcceptButton()->IsDisabled());
    // Fires the clock's timer for one whole unit of the delay. The button is released by the next
    // event and not by the timer itself, hence the second tick.
    m_timer->FireTimes(CPlayerInfoTimer::kTicksPerUnit);
    popup->HandleEvent(&tick);
    EXPECT_FALSE(popup->GetAcceptButton()->IsDisabled());
    // A right click inside the open box asks for its kind's settings and answers nothing.
    CVQInputEvent right(_CVQEVT_MOUSERBUP_, 0, 0, popup->GetX() + 10, popup->GetY() + 10);
    EXPECT_EQ(popup->HandleEvent(&right), kEventConsumed);
    EXPECT_EQ(GetMessageSettingsRequest().kind, kOpenAnswerKind);
    // The request keeps the place of the click along with the kind.
    EXPECT_EQ(GetMessageSettingsRequest().x, popup->GetX() + 10);
    EXPECT_EQ(m_accepts + m_declines, 0);
    // A right click on a folded strip dismisses it, which declines.
    CCountingPopup* folded = Make(kTabKind);
    m_player->GetPopups().Draw(0);
    const CPoint on = Middle(*folded->GetStripBackground());
    CVQInputEvent dismiss(_CVQEVT_MOUSERBUP_, 0, 0, on.x, on.y);
    // The handler is called directly and not through a list, so the delete it asks for falls to
    // the test.
    EXPECT_EQ(folded->HandleEvent(&dismiss), kEventHandledDelete);
    EXPECT_EQ(m_declines, 1);
    delete folded;
}

TEST_F(PopupDialogTest, AnAnswerThroughEitherListDeletesThePopupOnceAndBothForgetIt) {
    CCountingPopup* viaWindows = Make(kOpenAnswerKind);
    // Made last, so it lies on top of the other one and receives the click.
    CCountingPopup* viaPlayer = Make(kOpenAnswerKind);
    ASSERT_TRUE(IsOpenWindow(viaWindows));
    // A click on the accept button of the top window answers it through the interface's list.
    viaPlayer->PlaceButtons(viaPlayer->GetX(), viaPlayer->GetY());
    const CPoint on = Middle(*viaPlayer->GetAcceptButton());
    CVQInputEvent click(_CVQEVT_MOUSELBUP_, 0, 0, on.x, on.y);
    m_interface->GetWindowList().HandleEvent(&click);
    EXPECT_EQ(m_accepts, 1);
    // The window list deleted the pop-up after its answer, and the player's list has already let
    // go of it.
    ASSERT_EQ(m_player->GetPopups().GetPopups().size(), 1u);
    EXPECT_EQ(m_player->GetPopups().GetPopups()[0], viaWindows);
    // A pop-up that is no longer valid declines at its next event through the player's list and
    // leaves the interface's windows.
    CCountingPopup* remaining = dynamic_cast<CCountingPopup*>(m_player->GetPopups().GetPopups().at(0));
    ASSERT_NE(remaining, nullptr);
    remaining->m_valid = false;
    CVQAnimTickEvent tick(1);
    // The same path from the other side: the player's list deletes the pop-up and the window list
    // must come out empty.
    EXPECT_EQ(m_player->GetPopups().HandleEvent(&tick), kEventConsumed);
    EXPECT_EQ(m_declines, 1);
    EXPECT_TRUE(m_player->GetPopups().GetPopups().empty());
    EXPECT_EQ(m_interface->GetWindowList().GetCount(), 0);
    // Pop-ups left at the end go with the player.
    Make(kTabKind);
    Make(kBoxKind);
    // One of the two is folded and one is open, so the player's end must also clear the
    // interface's list.
    m_player.reset();
    EXPECT_EQ(m_interface->GetWindowList().GetCount(), 0);
}

// Button 67 (open the first folded pop-up) follows the list at every tick.
TEST_F(PopupDialogTest, TheRestoreButtonIsOffWhileNoPopupWaits) {
    // The sample world's button area has no such button; this test gives the player one.
    CScriptReader reader;
    // The button is described in script text held in memory; the file name is only passed along
    // with it.
    reader.OpenText("press = { id = BUTTON_POP_NOTIFICATION }", "config\\buttons.txt");
    ReadInterfaceButtons(reader, *m_player->m_buttonTable);
    CVQInterfaceBaseBtn* button = GetInterfaceButton(*m_player->m_buttonTable, 67);
    ASSERT_NE(button, nullptr);
    // The button's state is set when the player handles a tick, so each change to the list is
    // followed by one.
    CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, m_player->GetID());
    m_player->HandleEvent(&tick);
    EXPECT_TRUE(button->IsDisabled());
    Make(kTabKind);
    m_player->HandleEvent(&tick);
    EXPECT_FALSE(button->IsDisabled());
    // Deletes the waiting pop-up without answering it, and the button goes off again at the tick.
    m_player->GetPopups().DeleteAll();
    m_player->HandleEvent(&tick);
    EXPECT_TRUE(button->IsDisabled());
}

TEST_F(PopupDialogTest, TheOpenNextButtonWaitsForAFoldedPopupAndOpensTheFirst) {
    CInterfaceButtonTable& table = *m_player->m_buttonTable;
    auto stored = std::make_unique<CVQInterfacePressButton>(&table);
    stored->SetId(CPopupList::kOpenNextButton);
    // The table takes over ownership and leaves the local pointer null, so the button is looked up
    // again by its id.
    table.Store(std::move(stored));
    CVQInterfaceBaseBtn* openNext = GetInterfaceButton(table, CPopupList::kOpenNextButton);
    ASSERT_NE(openNext, nullptr);
    // Addressed to everyone and not to the player's own id; the player has to act on such a tick
    // too.
    CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
    m_player->HandleEvent(&tick);
    EXPECT_TRUE(openNext->IsDisabled()) << "no pop-up waits";
    CCountingPopup* first = Make(kTabKind);
    CCountingPopup* second = Make(kTabKind);
    m_player->HandleEvent(&tick);
    EXPECT_FALSE(openNext->IsDisabled());
    // The button asks; the first folded pop-up opens at its next event, the second stays a strip.
    m_player->OnButton(CPopupList::kOpenNextButton);
    CVQAnimTickEvent anim(1);
    m_player->GetPopups().HandleEvent(&anim);
    EXPECT_FALSE(first->IsFolded());
    EXPECT_TRUE(IsOpenWindow(first));
    EXPECT_TRUE(second->IsFolded());
    EXPECT_EQ(m_accepts + m_declines, 0);
}

}  // namespace
