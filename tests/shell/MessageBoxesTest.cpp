/*
 * Posts messages through the global posting functions and checks what reaches the player: log
 * lines, pop-up boxes, open windows, sounds, and what a click on a box's buttons does. The fixture
 * builds a small map, settings, interface and player and points the shell's globals at them. A
 * test sets a kind's mode in g_messageKinds, posts, takes the box from the player's pop-ups and
 * sends it mouse events directly. The kind table, log, scheduler and pop-ups outlast a single
 * post, so they are reset between tests and, in the table-driven test, between cases.
 */
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "engine/draw/Sprite.h"
#include "engine/sound/Sound.h"
#include "engine/widgets/GenericButton.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "screens/PopupDialog.h"
#include "shell/GameLog.h"
#include "shell/GameMessages.h"
#include "shell/Interface.h"
#include "shell/MessageBoxes.h"
#include "shell/MessageKinds.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// These numbers are indexes into g_messageKinds, so they must follow that table's order.
constexpr int kNormalKind = 6;        // CFIN, class 0
constexpr int kGotoKind = 5;          // PFIN, class 1
constexpr int kDetailKind = 7;        // UFIN, class 2: its object is a division
constexpr int kProposalKind = 22;     // PEACEPROP, class 4
constexpr int kUnitDetailKind = 107;  // AMISFIN: its object is a unit
constexpr int kTechFinishedKind = 9;

// Replaces playback with a counter that only grows; a test that compares counts per case must zero
// it first.
class CCountingSound : public CDirectSound {
public:
    void Play(int, int, int, int) override { ++plays; }
    int plays = 0;
};

class MessageBoxesTest : public ::testing::Test {
protected:
    MessageBoxesTest() : m_map(8) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        ResetMessageKinds();
        ClearGameLog();
        ClearShownMessageBoxes();
        g_scheduler.RemoveAll();
        // m_sound dies with the fixture, so the previous global is kept and put back in the
        // destructor.
        m_savedSound = g_sound;
        g_sound = &m_sound;
        g_settings = &m_settings;
        m_settings.SetMessageBoxDelay(0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_player = std::make_unique<CVQPlayer>(1);
        // Texts are looked up by stem plus suffix. The %s in _1 takes the subject: posting "x"
        // gives the box text "Head", a line break, then "Body x".
        for (const char* stem : {"CFIN", "PFIN", "UFIN", "PEACEPROP", "AMISFIN", "TECHFINISHED"}) {
            const std::string s = stem;
            g_text.Store((s + "_LOG").c_str(), "%s logged");
            g_text.Store((s + "_HEADER").c_str(), "Head");
            g_text.Store((s + "_1").c_str(), "Body %s");
            g_text.Store((s + "_2").c_str(), "");
            g_text.Store((s + "_BTN1").c_str(), "Close");
            g_text.Store((s + "_BTN2").c_str(), "Look");
        }
        // The centre and the middle of the bounding box differ on purpose: the box runs from (100,
        // 100) to (200, 140), so its middle is (150, 120), not (300, 200). The tests can thus tell
        // which of the two moved the map.
        m_map[3].centrePosition = CPoint(300, 200);
        m_map[3].boundingBox[0] = 100;
        m_map[3].boundingBox[1] = 100;
        m_map[3].boundingBox[2] = 200;
        m_map[3].boundingBox[3] = 140;
        g_mapCentre = CPoint(0, 0);
    }
    ~MessageBoxesTest() override {
        // The player goes first, while g_interface, g_settings and g_sound still point at live
        // objects.
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        CGameClock::Stop();
        // Only the pause test creates a game; for the others this deletes null, which does
        // nothing.
        delete g_game;
        g_game = nullptr;
        g_settings = nullptr;
        g_sound = m_savedSound;
        g_scheduler.RemoveAll();
        ResetMessageKinds();
        ClearGameLog();
        ClearShownMessageBoxes();
        SetDataRoot({});
    }

    // Returns a copy of the pointer list, folded tabs included. It goes stale as soon as a box is
    // deleted.
    std::vector<CPopupDialog*> Boxes() { return m_player->GetPopups().GetPopups(); }
    template <class T>
    T* OnlyBox() {
        // Null means either that there is not exactly one box or that the box has another class,
        // so a test must get rid of its earlier box before it posts the next.
        const auto boxes = Boxes();
        return boxes.size() == 1 ? dynamic_cast<T*>(boxes[0]) : nullptr;
    }
    // Clicks the middle of a button where the box's event handling puts it.
    static int Click(CPopupDialog& box, CVQGenericButton& button) {
        box.PlaceButtons(box.GetX(), box.GetY());
        const CPoint at = button.GetPosition();
        CVQInputEvent click(_CVQEVT_MOUSELBUP_, 0, 0, at.x + button.GetFrameWidth() / 2,
                            at.y + button.GetFrameHeight() / 2);
        // The event goes straight to the box, not through the pop-ups. A result of
        // kEventHandledDelete therefore leaves the box alive, and the test has to delete it.
        return box.HandleEvent(&click);
    }

    CProvinceFixture m_map;
    CCountingSound m_sound;
    CDirectSound* m_savedSound = nullptr;
    CSettings m_settings;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
};

// Boxes and windows are counted apart because a tab is held by the pop-ups while folded: it gives
// one box but no open window. A proposal is logged and heard, yet adds nothing to the pop-ups. Log
// mode writes its line without a sound, and off mode leaves no trace.
TEST_F(MessageBoxesTest, PostingFollowsTheModeAndTheBoxClass) {
    struct Case {
        int kind;
        int mode;
        size_t lines;
        size_t boxes;  // in the player's pop-ups
        int windows;   // open at once
        int sounds;
    };
    const Case cases[] = {
        {kNormalKind, kModeOff, 0, 0, 0, 0},   {kNormalKind, kModeLog, 1, 0, 0, 0},
        {kNormalKind, kModeBox, 1, 1, 1, 1},   {kNormalKind, kModePause, 1, 1, 1, 1},
        {kNormalKind, kModeTab, 1, 1, 0, 1},   {kGotoKind, kModeBox, 1, 1, 1, 1},
        {kGotoKind, kModeTab, 1, 1, 0, 1},     {kDetailKind, kModeBox, 1, 1, 1, 1},
        {kDetailKind, kModeLog, 1, 0, 0, 0},   {kProposalKind, kModeBox, 1, 0, 0, 1},
        {kProposalKind, kModeTab, 1, 0, 0, 1}, {kProposalKind, kModeOff, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " mode " << c.mode);
        SetMessageKindCurrentMode(g_messageKinds[static_cast<size_t>(c.kind)], c.mode);
        m_sound.plays = 0;
        PostMessageWithSubjectAnd1Arg(c.kind, 2, "subject", "value");
        EXPECT_EQ(GetGameLogEntries().size(), c.lines);
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.boxes);
        EXPECT_EQ(m_interface->GetWindowList().GetCount(), c.windows);
        EXPECT_EQ(m_sound.plays, c.sounds);
        if (!boxes.empty()) {
            const MessageKindInfo& info = g_messageKinds[static_cast<size_t>(c.kind)];
            EXPECT_EQ(boxes[0]->GetStripLabel()->GetCurrentFrame(), info.strip);
            ASSERT_NE(boxes[0]->GetCategoryIcon(), nullptr);
            EXPECT_EQ(boxes[0]->GetCategoryIcon()->GetCurrentFrame(), info.category);
            auto* box = dynamic_cast<CMessageBoxNormal*>(boxes[0]);
            ASSERT_NE(box, nullptr);
            // The text has a single %s, which the subject fills, so "value" does not appear.
            EXPECT_EQ(box->GetText(), "Head\nBody subject");
            // A tab is laid out, captions and all, when it opens.
            if (box->IsFolded()) {
                m_player->GetPopups().RestoreFirstFolded();
                CVQAnimTickEvent tick(1);
                m_player->GetPopups().HandleEvent(&tick);
                EXPECT_FALSE(box->IsFolded());
            }
            EXPECT_EQ(box->GetAcceptButton()->GetCaption(), "Close");
        }
        // Without this clean-up the counts would add up: the pause case for kind 6 would find two
        // boxes and more than one log line where it expects one of each.
        m_player->GetPopups().DeleteAll();
        ClearGameLog();
        ResetMessageKinds();
    }
}

// The pause belongs to the box's lifetime: it is counted when the box is posted and released when
// the box is destroyed, not when the click is handled.
TEST_F(MessageBoxesTest, APauseModeBoxHoldsTheClockOfAOnePlayerGameWhileItLives) {
    // Allocated with new because the fixture's destructor deletes g_game.
    g_game = new CVQGame("g.vqg", 1);
    g_game->m_started = 1;
    SetMessageKindCurrentMode(g_messageKinds[kNormalKind], kModePause);
    PostMessageWith1Arg(kNormalKind, 2, "x");
    EXPECT_TRUE(m_player->IsPaused());
    SetMessageKindCurrentMode(g_messageKinds[kGotoKind], kModeBox);
    PostMessageWithSubjectAnd1ArgAt(kGotoKind, 2, "x", "y", 3);
    EXPECT_EQ(m_player->m_pauseCount, 1);  // a plain box does not pause
    // This has to be the pausing box, posted first; deleting the goto box instead would leave the
    // player paused and fail the last check.
    auto* box = dynamic_cast<CMessageBoxNormal*>(Boxes().at(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Click(*box, *box->GetAcceptButton()), kEventHandledDelete);
    delete box;
    EXPECT_FALSE(m_player->IsPaused());
}

TEST_F(MessageBoxesTest, GotoKeepsTheBoxOpenWhileTheMapMovesAndAFinishedResearchOpensItsScreen) {
    PostMessageWithSubjectAnd1ArgAt(kGotoKind, 2, "x", "y", 3);
    auto* box = OnlyBox<CMessageBoxGoto>();
    ASSERT_NE(box, nullptr);
    CVQAnimTickEvent tick(1);
    box->HandleEvent(&tick);
    EXPECT_EQ(box->GetAcceptButton()->GetHotKey(), 13);
    EXPECT_EQ(box->GetDeclineButton()->GetHotKey(), CMessageBoxGoto::kGotoKey);
    // The second button moves the map without closing the box, so the same pointer can be clicked
    // again below.
    EXPECT_EQ(Click(*box, *box->GetDeclineButton()), kEventConsumed);
    // Goto uses the province's centrePosition, not the middle of its bounding box.
    EXPECT_EQ(g_mapCentre, CPoint(300, 200));
    EXPECT_EQ(Click(*box, *box->GetAcceptButton()), kEventHandledDelete);
    delete box;

    // A finished research gets the same box class, but its second button closes the box and opens
    // the technology window instead of moving the map.
    PostMessageWithSubjectAnd1ArgAt(kTechFinishedKind, 2, "x", "y", 3);
    auto* research = OnlyBox<CMessageBoxGoto>();
    ASSERT_NE(research, nullptr);
    // The first half left the map at (300, 200); starting from zero lets the last check show that
    // this click does not move it.
    g_mapCentre = CPoint(0, 0);
    EXPECT_EQ(Click(*research, *research->GetDeclineButton()), kEventHandledDelete);
    EXPECT_EQ(m_player->m_activeWindowNumber, CVQPlayer::kTechnologyWindow);
    EXPECT_EQ(g_mapCentre, CPoint(0, 0));
    delete research;
}

TEST_F(MessageBoxesTest, DetailOpensItsObjectOrWindowAndAVanishedObjectOnlyCloses) {
    auto unit = std::make_unique<CVQLandUnit>(1);
    unit->AssignNewID();
    unit->SetLocation(3);
    auto loose = std::make_unique<CDivision>(0, "loose");
    loose->AssignNewID();
    auto gone = std::make_unique<CDivision>(0, "gone");
    gone->AssignNewID();
    // The identity is copied before the division is destroyed, which leaves an ID that no longer
    // names a living object.
    const CVQID goneId = gone->GetID();
    gone.reset();
    struct Case {
        const char* name;
        int kind;
        CVQID identity;
        int window;
        // Each case starts on window 0, so -1 is checked as "still 0".
        int expectedWindow;  // -1: the shown window stays
        bool centred;
    };
    const Case cases[] = {
        {"a unit is selected and its province centred", kUnitDetailKind, unit->GetID(), 5, 5, true},
        {"no identity opens the window it names", kDetailKind, g_nullID, 18, 18, false},
        {"a loose division opens the window", kDetailKind, loose->GetID(), 4, 4, false},
        {"a loose division for the division window opens nothing", kDetailKind, loose->GetID(), 20, -1,
         false},
        {"a vanished object opens nothing", kDetailKind, goneId, 5, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Window, selection, pending division and map centre would otherwise carry over from the
        // case before and could satisfy its checks by accident.
        m_player->ShowWindow(0);
        m_player->GetSelection().Clear();
        m_player->SetPendingDivision(CVQID());
        g_mapCentre = CPoint(0, 0);
        PostMessageWith1ArgAtPosition(c.kind, 2, "s", "v", c.identity, c.window);
        auto* box = OnlyBox<CMessageBoxDetail>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Click(*box, *box->GetDeclineButton()), kEventHandledDelete);
        delete box;
        EXPECT_EQ(m_player->m_activeWindowNumber, c.expectedWindow < 0 ? 0 : c.expectedWindow);
        // A unit centres the map on the middle of its province's bounding box: (100 + 200) / 2 =
        // 150 and (100 + 140) / 2 = 120.
        EXPECT_EQ(g_mapCentre, c.centred ? CPoint(150, 120) : CPoint(0, 0));
        if (c.kind == kUnitDetailKind) {
            EXPECT_EQ(m_player->GetSelection().GetCount(), 1);
        }
        // The division becomes pending in both loose cases, even for window 20, where the shown
        // window does not change.
        if (c.identity == loose->GetID()) {
            EXPECT_EQ(m_player->m_pendingDivision, loose->GetID());
        }
    }
    // Takes the unit out of province 3 before it is destroyed at the end of the test.
    unit->SetLocation(0);
}

TEST_F(MessageBoxesTest, ANormalBoxShowsOneButtonAndItsSecondKeyClosesLikeTheFirst) {
    PostMessageWith1Arg(kNormalKind, 2, "x");
    auto* box = OnlyBox<CMessageBoxNormal>();
    ASSERT_NE(box, nullptr);
    box->PlaceButtons(box->GetX(), box->GetY());
    // With one visible button, its middle lines up with the middle of the box.
    EXPECT_EQ(box->GetAcceptButton()->GetPosition().x + box->GetAcceptButton()->GetFrameWidth() / 2,
              box->GetX() + box->GetWidth() / 2);
    EXPECT_LT(box->GetDeclineButton()->GetPosition().x, 0);  // off the box
    // Called directly, since the second button lies off the box. Decline and Expire only report
    // that the box may be deleted; it stays alive for the text check and remains with the player.
    EXPECT_EQ(box->Decline(), kEventHandledDelete);
    EXPECT_EQ(box->Expire(), kEventHandledDelete);
    EXPECT_STREQ(box->GetRollOverText(), "Head\nBody x");
}

}  // namespace
