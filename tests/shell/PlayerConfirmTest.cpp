/*
 * Runs confirmed unit commands on a real army and checks the divisions left, the ship pools, the
 * queued events and the open window. The fixture puts its own rules, interface, settings and
 * player into the globals and takes them out again afterwards. A command test names the pending
 * division by ID, applies a command kind, looks at the immediate effect, and then runs the
 * scheduler before it compares the pools. The dialog tests enter one step earlier, through the OK
 * and Cancel buttons, or measure the box without pressing anything.
 */
#include "core/Identity.h"
#include "core/Keywords.h"
#include "engine/draw/Font.h"
#include "engine/widgets/Button.h"
#include "engine/draw/DisplayList.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "screens/ConfirmDialog.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kConfirmEscortCount = 10;
constexpr int kConfirmTransportCount = 20;

// The player (1) with an army in province 1; the rules give 20 transports per transport division
// and 10 escorts per destroyer.
class PlayerConfirmTest : public ::testing::Test {
protected:
    // Data root, keywords, settings and rules are in place before the interface and the player are
    // built. The ID generator is set before the first AssignNewID, so every test starts from the
    // same ID state.
    PlayerConfirmTest() : m_map(4), m_army(1) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        SetIDGenerator(CVQID(), 0);
        g_settings = &m_settings;
        m_savedGlobal = g_global;
        g_global = &m_rules;
        m_rules.miscEconomy[92] = static_cast<float>(kConfirmTransportCount);
        // The rule holds 10.9 and the pool is expected to show 10, so a fraction carried over
        // uncut would fail the float comparison in the first test.
        m_rules.miscEconomy[93] = static_cast<float>(kConfirmEscortCount) + 0.9f;  // cut to whole ships
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_player = std::make_unique<CVQPlayer>(1);
        m_saved = g_countries[1];
        g_countries[1] = m_player.get();
        m_army.AssignNewID();
        m_army.SetLocation(1);
        // The list receives the address of a fixture member, which is why the destructor has to
        // empty it before the player goes.
        m_player->GetUnitList().AddTail(&m_army);
        g_scheduler.RemoveAll();
    }
    // Selection and unit list point at m_army, so they are emptied first. The old country returns
    // to slot 1 before m_player is destroyed, so the table never points at a dead player.
    ~PlayerConfirmTest() override {
        m_player->GetSelection().RemoveAll();
        m_player->GetUnitList().RemoveAll();
        m_army.SetLocation(0);
        g_countries[1] = m_saved;
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        g_settings = nullptr;
        g_global = m_savedGlobal;
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }

    // The ID is what SetPendingDivision later refers to, so a division needs one before a command
    // can name it. The army owns the division; the returned pointer is good only while the
    // division stays in it.
    CDivision* AddDivision(int type) {
        CDivision* division = m_army.AddDivision(type, "Division");
        division->AssignNewID();
        return division;
    }
    // The queued events' types, and runs them.
    std::vector<int> RunQueued() {
        // Types are read before the run, so the result shows what the command itself queued. An
        // empty vector means that nothing was waiting.
        std::vector<int> types;
        g_scheduler.ForEach([&](const CVQEvent* event) { types.push_back(event->GetType()); });
        g_scheduler.RunAllDue();
        return types;
    }

    // Declared before the army and therefore destroyed after it.
    CProvinceFixture m_map;
    CSettings m_settings;
    CVQGlobal m_rules;
    CVQGlobal* m_savedGlobal = nullptr;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
    CVQCountry* m_saved = nullptr;
    CVQLandUnit m_army;
};

TEST_F(PlayerConfirmTest, ConfirmedDivisionsLeaveAndTheirShipsJoinThePools) {
    // With two divisions the unit survives and window 5 shows it again; with one, the unit's own
    // disbanding is queued and the window closes to 0.
    struct Case {
        const char* what;
        int kind;
        int divisions;  // in the unit before
        float escorts, transports;
        std::vector<int> queued;
        int window;
    } const cases[] = {
        {"disband one of two", kConfirmDisband, 2, 0, 0, {}, 5},
        {"escorts from one of two", kConfirmEscorts, 2, kConfirmEscortCount, 0, {444}, 5},
        {"transports from one of two", kConfirmTransports, 2, 0, kConfirmTransportCount, {443}, 5},
        {"the last division takes its unit along", kConfirmDisband, 1, 0, 0, {_CVQEVT_REQUEST_DISBAND_UNIT_}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one army and one player, so divisions, pools and selection are cleared
        // here. Window 9 differs from both expected results, 5 and 0, so a command that leaves the
        // window alone fails.
        m_army.m_divisions.clear();
        m_player->escorts = m_player->transports = 0.0f;
        m_player->GetSelection().RemoveAll();
        m_player->ShowWindow(9);
        CDivision* pending = nullptr;
        // The last division added becomes the pending one; in the rows with two, the first must
        // stay behind.
        for (int i = 0; i < c.divisions; ++i) pending = AddDivision(0);
        m_player->SetPendingDivision(pending->GetID());
        m_player->ApplyConfirmedUnitCommand(c.kind);
        // Checked before the queue runs: the division leaves during the call itself and not
        // through an event.
        EXPECT_EQ(static_cast<int>(m_army.m_divisions.size()), c.divisions - 1);
        EXPECT_EQ(m_player->m_activeWindowNumber, c.window);
        if (c.window == 5) {
            EXPECT_EQ(m_player->GetSelection().GetHead(), &m_army) << "the unit is selected for its window";
        }
        // This comparison also runs the events, so it has to stand ahead of the pool checks, which
        // see the state after them.
        EXPECT_EQ(RunQueued(), c.queued);
        EXPECT_FLOAT_EQ(m_player->escorts, c.escorts);
        EXPECT_FLOAT_EQ(m_player->transports, c.transports);
    }
}

TEST_F(PlayerConfirmTest, AConfirmationWhoseDivisionIsGoneOrForeignDoesNothing) {
    CDivision* kept = AddDivision(0);
    m_player->ShowWindow(9);
    // Relies on 987654 not having been handed out as an ID, so the lookup finds no division.
    m_player->SetPendingDivision(CVQID(kIdTypeFirstDynamic, 987654));
    m_player->ApplyConfirmedUnitCommand(kConfirmEscorts);
    // This unit belongs to country 2 and is not in the player's unit list, though its division has
    // a valid ID.
    CVQLandUnit foreign(2);
    CDivision* theirs = foreign.AddDivision(0, "Theirs");
    theirs->AssignNewID();
    m_player->SetPendingDivision(theirs->GetID());
    m_player->ApplyConfirmedUnitCommand(kConfirmDisband);
    EXPECT_EQ(m_army.m_divisions.front().get(), kept);
    EXPECT_EQ(foreign.m_divisions.size(), 1u);
    EXPECT_EQ(g_scheduler.GetQueuedCount(), 0);
    EXPECT_EQ(m_player->m_activeWindowNumber, 9);
}

// Both rows work on the same army: Cancel comes first and leaves 2 divisions, so the pending one
// is still there for OK to bring the count to 1.
TEST_F(PlayerConfirmTest, TheDialogCarriesOutItsKindOnlyOnOk) {
    AddDivision(0);
    CDivision* pending = AddDivision(0);
    m_player->SetPendingDivision(pending->GetID());
    struct Case {
        int button;
        size_t left;
    } const cases[] = {{CConfirmDialog::kCancelButton, 2}, {CConfirmDialog::kOkButton, 1}};
    for (const Case& c : cases) {
        auto* dialog = new CConfirmDialog(kConfirmDisband, *m_player, "Disband?");
        // Set by hand, as the test builds the dialog itself; the check after the delete shows that
        // the dialog clears this pointer on its way out.
        m_player->m_confirmDialog = dialog;
        EXPECT_EQ(dialog->OnButton(c.button), kEventHandledDelete);
        EXPECT_EQ(m_army.m_divisions.size(), c.left) << c.button;
        delete dialog;  // leaves the interface's windows
        EXPECT_EQ(m_player->m_confirmDialog, nullptr);
    }
}

// The box is the wrapped question plus 120 pixels (the frame's 16-pixel tiles round it down),
// centred on the screen; the buttons sit 90 pixels below the top plus the question, centred on
// 240 (OK) and 80 (Cancel).
TEST_F(PlayerConfirmTest, TheBoxGrowsWithTheQuestionAndPlacesItsButtonsBelowIt) {
    LoadStartupFonts(0);
    const int line = GetWidgetFont("eurostilecond14.bmp")->GetCellHeight();
    // A height of zero would make the check for at least two lines pass for any question.
    ASSERT_GT(line, 0);
    struct Case {
        const char* question;
        bool oneLine;
    } const cases[] = {
        {"Disband?", true},
        {"Disband the division standing in this province? Its men go home and its equipment is lost; "
         "nothing of it comes back to the pool, and the order cannot be taken back once given.",
         false},
    };
    for (const Case& c : cases) {
        auto* dialog = new CConfirmDialog(kConfirmDisband, *m_player, c.question);
        const int h = dialog->GetQuestionHeight();
        if (c.oneLine)
            EXPECT_EQ(h, line);
        else
            EXPECT_GE(h, 2 * line);
        EXPECT_EQ(dialog->GetWidth(), 320);
        // With a question 20 pixels high, 140 is rounded down to 8 tiles, or 128. The vertical
        // position below still uses the full 140: 384 - 70 = 314.
        EXPECT_EQ(dialog->GetHeight(), (h + 120) / 16 * 16) << c.question;
        EXPECT_EQ(dialog->GetX(), 1024 / 2 - 160);
        EXPECT_EQ(dialog->GetY(), 768 / 2 - (h + 120) / 2);
        int seen = 0;
        for (auto* node = dialog->GetButtons()->GetHeadNode(); node; node = node->next) {
            auto* button = dynamic_cast<CVQBtn*>(node->value);
            ASSERT_NE(button, nullptr);
            const CPoint at = button->GetPosition();
            // Button positions count from the box's left edge: 80 and 240 each lie 80 pixels in
            // from a side of the 320-pixel box.
            const int centre = button->GetId() == CConfirmDialog::kOkButton ? 240 : 80;
            EXPECT_EQ(at.x + button->GetFrameWidth() / 2, centre) << button->GetId();
            EXPECT_EQ(at.y, h + 90) << button->GetId();
            ++seen;
        }
        // Without the count, a dialog with no buttons would pass, since the loop body would not
        // run.
        EXPECT_EQ(seen, 2);
        delete dialog;
    }
    UnloadStartupFonts();
}

}  // namespace
