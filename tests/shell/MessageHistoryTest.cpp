/*
 * Drives the in-game message log and the list that shows it: trimming, wrapping, mouse actions on
 * a row, and collapsing. Lines enter through AddGameLogEntry and appear both in the log's entries
 * and in the list box of g_messageHistory, so several checks compare the two. The fixture builds
 * the globals this code reads (settings, clock, interface, player, list) before each test and
 * takes them down afterwards. Mouse events go straight to a row or to the list, not through the
 * interface.
 */
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "shell/GameLog.h"
#include "shell/Interface.h"
#include "shell/MessageHistory.h"
#include "shell/MessageKinds.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class MessageHistoryTest : public ::testing::Test {
protected:
    MessageHistoryTest() : m_map(8) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        LoadStartupFonts(0);
        // The log, the settings request and the scheduler are globals that outlive a test, so
        // leftovers go before the new objects are built.
        ClearGameLog();
        ClearMessageSettingsRequest();
        g_scheduler.RemoveAll();
        g_settings = &m_settings;
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_player = std::make_unique<CVQPlayer>(1);
        g_messageHistory = new CMessageHistoryList;
        // The double-click case uses province 3. Its centre differs from the (0, 0) that
        // g_mapCentre is reset to, so a move of the map shows.
        m_map[3].centrePosition = CPoint(300, 200);
        g_mapCentre = CPoint(0, 0);
    }
    // The list is held by a raw global pointer, so it is deleted by hand, ahead of the player and
    // the interface. g_interface and g_settings point at things the fixture owns and must not
    // outlast them.
    ~MessageHistoryTest() override {
        delete g_messageHistory;
        ClearGameLog();
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        CGameClock::Stop();
        g_settings = nullptr;
        g_scheduler.RemoveAll();
        ClearMessageSettingsRequest();
        UnloadStartupFonts();
        SetDataRoot({});
    }

    // Adds a line with what using it opens.
    static void AddLine(const char* text, int kind, int province, int window, const CVQID& identity) {
        auto record = std::make_unique<CHistoryLog>(text);
        // The cases pass -1 for no province or no window and g_nullID for no object.
        record->province = province;
        record->window = window;
        record->identity = identity;
        AddGameLogEntry(std::move(record), kind);
    }
    // Offers a mouse event in the middle of the newest row, placed as the list box places it.
    static int OnNewestRow(int type) {
        CNewListBox& box = g_messageHistory->GetListBox();
        CNewListBoxEntry* row = box.GetTailNode()->value;
        // Nothing has drawn the list at this point, so the row gets the box's corner by hand. The
        // event point is then worked out from the row itself.
        row->SetPosition(box.GetX(), box.GetY());
        CVQInputEvent event(type, 0, 0, row->GetX() + 30, row->GetY() + row->GetHeight() / 2);
        return row->HandleEvent(&event);
    }

    CProvinceFixture m_map;
    CSettings m_settings;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
};

TEST_F(MessageHistoryTest, AHundredAndOneLinesLoseTheOldestAtThePlayersNextTick) {
    for (int i = 0; i < 101; ++i) AddGameLogEntry("line " + std::to_string(i), -1);
    EXPECT_EQ(GetGameLogEntries().size(), 101u);
    EXPECT_EQ(g_messageHistory->GetListBox().GetCount(), 101);
    CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
    m_player->HandleEvent(&tick);
    ASSERT_EQ(GetGameLogEntries().size(), 100u);
    EXPECT_EQ(GetGameLogEntries().front().record->text, "line 1");
    EXPECT_EQ(g_messageHistory->GetListBox().GetCount(), 100);
    const auto* first = dynamic_cast<const CGameLogEntry*>(g_messageHistory->GetListBox().GetHead());
    ASSERT_NE(first, nullptr);
    // This compares addresses, not texts: the row refers to the record the log owns, so row and
    // record have to go together.
    EXPECT_EQ(first->GetRecord(), GetGameLogEntries().front().record.get());
    // At exactly 100 lines a further tick removes nothing.
    m_player->HandleEvent(&tick);
    EXPECT_EQ(GetGameLogEntries().size(), 100u);
    // An empty log has nothing to lose.
    ClearGameLog();
    RemoveOldestLogEntry();
    EXPECT_EQ(g_messageHistory->GetListBox().GetCount(), 0);
}

TEST_F(MessageHistoryTest, LongLinesGoOnIndentedAndLineBreaksEndLines) {
    const CFont& font = *GetWidgetFont("eurostilecond14.bmp");
    // The width fits "alpha beta " with its trailing space and two pixels more, so "gamma" is the
    // first word to overrun.
    const int width = font.GetTextWidth("alpha beta ") + 2;
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // A wrapped continuation starts with four spaces, while a line after a break does not. Two
    // breaks in a row keep an empty line between them, but an empty text gives no lines at all.
    const Case cases[] = {
        {"alpha beta gamma", {"alpha beta ", "    gamma"}},
        // A word that overruns just before a break still ends its line there.
        {"alpha beta gamma\nend", {"alpha beta ", "    gamma", "end"}},
        {"one\n\ntwo", {"one", "", "two"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(WrapMessageText(c.text, font, width), c.lines) << c.text;
}

TEST_F(MessageHistoryTest, DoubleClicksUseTheLineAndRightClicksAskForTheKindsSettings) {
    auto loose = std::make_unique<CDivision>(0, "loose");
    // The identity must be assigned before the cases are built, because they copy loose->GetID().
    loose->AssignNewID();
    struct Case {
        const char* name;
        int kind;
        int province;
        int window;
        CVQID identity;
        bool centred;
        int shownWindow;
        bool settingsAsked;
        CVQID pendingDivision;
    };
    const Case cases[] = {
        {"a chat line does nothing", -1, -1, -1, g_nullID, false, 0, false, g_nullID},
        {"a province centres the map", 5, 3, -1, g_nullID, true, 0, true, g_nullID},
        {"a window without an object opens", 9, -1, 15, g_nullID, false, 15, true, g_nullID},
        {"a division of the deployment window is left alone", 7, -1, 18, loose->GetID(), false, 0, true,
         g_nullID},
        {"another division becomes the pending one", 7, -1, 4, loose->GetID(), false, 4, true,
         loose->GetID()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from window 0, no pending division and the map at (0, 0), so an
        // expected 0 or g_nullID means that the double click changed nothing.
        m_player->ShowWindow(0);
        m_player->SetPendingDivision(CVQID());
        g_mapCentre = CPoint(0, 0);
        ClearMessageSettingsRequest();
        // The rows of earlier cases stay in the list. OnNewestRow takes the tail, which is the row
        // added here.
        AddLine("a line", c.kind, c.province, c.window, c.identity);
        EXPECT_EQ(OnNewestRow(_CVQEVT_MOUSELBDOUBLECLICK_), kEventConsumed);
        EXPECT_EQ(g_mapCentre, c.centred ? CPoint(300, 200) : CPoint(0, 0));
        EXPECT_EQ(m_player->m_activeWindowNumber, c.shownWindow);
        EXPECT_EQ(m_player->m_pendingDivision, c.pendingDivision);
        EXPECT_EQ(OnNewestRow(_CVQEVT_MOUSERBUP_), kEventConsumed);
        // A cleared request holds kind -1, so the chat line, whose kind is also -1, has to leave
        // it cleared.
        EXPECT_EQ(GetMessageSettingsRequest().kind, c.settingsAsked ? c.kind : -1);
    }
}

TEST_F(MessageHistoryTest, CollapsingAndExpandingKeepEveryLine) {
    for (int i = 0; i < 12; ++i) AddGameLogEntry("line " + std::to_string(i), -1);
    CNewListBox& box = g_messageHistory->GetListBox();
    const float scrolled = box.GetScrollFraction();
    g_messageHistory->Draw(0);
    CVQBtn& minimise = *g_messageHistory->GetMinimiseButton();
    const CPoint at = minimise.GetPosition();
    CVQInputEvent click(_CVQEVT_MOUSELBUP_, 0, 0, at.x + minimise.GetFrameWidth() / 2,
                        at.y + minimise.GetFrameHeight() / 2);
    EXPECT_EQ(g_messageHistory->HandleEvent(&click), kEventConsumed);
    EXPECT_FALSE(g_messageHistory->IsShown());
    g_messageHistory->Draw(0);
    CVQBtn& maximise = *g_messageHistory->GetMaximiseButton();
    const CPoint place = maximise.GetPosition();
    // The collapsed list leaves its button standing on the bottom edge of the screen.
    EXPECT_EQ(place.y + maximise.GetFrameHeight(), g_screenHeight);
    CVQInputEvent open(_CVQEVT_MOUSELBUP_, 0, 0, place.x + 2, place.y + 2);
    EXPECT_EQ(g_messageHistory->HandleEvent(&open), kEventConsumed);
    EXPECT_TRUE(g_messageHistory->IsShown());
    EXPECT_EQ(box.GetCount(), 12);
    // The scroll position was read before the collapse and has to be the same after the list opens
    // again.
    EXPECT_FLOAT_EQ(box.GetScrollFraction(), scrolled);
}

}  // namespace
