/*
 * Drives the global settings page g_messageHandler with mouse events and checks what it does to
 * the kind table and the stored settings. Choosing a row selects a kind, and a radio button then
 * changes that kind's flags in g_messageKinds at once. Cancel puts back the flags found at
 * opening, while Ok copies them to the settings if a kind was chosen. The page must be opened
 * before it takes events. Page and table are global, so the fixture resets the table and closes
 * the page around each test.
 */
#include "core/Keywords.h"
#include "core/Text.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Sprite.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/RadioButton.h"
#include "engine/widgets/Window.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "platform/DataPath.h"
#include "shell/MessageHandler.h"
#include "shell/MessageKinds.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kPageBoxKind = 3;        // BFIN
constexpr int kPageOffKind = 19;       // THEYINFL, off by default
constexpr int kPageProposalKind = 22;  // PEACEPROP
// This kind has no row in the list, yet the buttons that change all kinds still reach it.
constexpr int kPageUnlistedKind = 49;

class MessageHandlerTest : public ::testing::Test {
protected:
    MessageHandlerTest() {
        SetDataRoot(VQ_DATA_DIR);
        ResetMessageKinds();
        g_settings = &m_settings;
        // Runs after the reset so that the settings start out with the default flags, which the Ok
        // test relies on when it expects an unstored pause flag to be 0.
        StoreMessageSettings(m_settings);
        CPoint at(100, 100);
        m_dialog = std::make_unique<CWindow>(&at, 16, 600, 460);
    }
    ~MessageHandlerTest() override {
        // Closed here because m_dialog, the window the page was opened on, is destroyed right
        // after this body.
        g_messageHandler.Close();
        g_settings = nullptr;
        ResetMessageKinds();
        SetDataRoot({});
    }

    // Entries of other classes fail the cast and are skipped. Returns null for a kind without a
    // row, so callers must choose a listed kind or check the result.
    CMessageHandEntry* RowOf(int kind) {
        for (auto* node = g_messageHandler.GetListBox()->GetHeadNode(); node; node = node->next)
            if (auto* row = dynamic_cast<CMessageHandEntry*>(node->value); row && row->GetKind() == kind)
                return row;
        return nullptr;
    }
    // Chooses the kind's row as a click on it would, and lets the page see it.
    void Choose(int kind) {
        g_messageHandler.GetListBox()->SetChosen(RowOf(kind));
        // The page notices the new choice only when it handles an event. The point (0, 0) lies
        // outside the dialog at (100, 100), so the move touches no button.
        CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, 0, 0);
        g_messageHandler.HandleEvent(&move);
    }
    static CPoint Middle(const CSprite& sprite) {
        const CPoint at = sprite.GetPosition();
        return CPoint(at.x + sprite.GetFrameWidth() / 2, at.y + sprite.GetFrameHeight() / 2);
    }
    // Sends one event only, by default the button's release. The radio group reacts to the press
    // instead, so its test passes that type.
    static int ClickAt(const CPoint& at, int type = _CVQEVT_MOUSELBUP_) {
        CVQInputEvent click(type, 0, 0, at.x, at.y);
        return g_messageHandler.HandleEvent(&click);
    }
    static int Press(CMessageHandler::EButton button) {
        return ClickAt(Middle(*g_messageHandler.GetButton(button)));
    }
    // A radio button's id is the mode it sets, which allows the lookup by mode.
    static CVQBtn* ModeButton(int mode) {
        for (auto* node = g_messageHandler.GetRadioGroup()->GetButtons()->GetHeadNode(); node;
             node = node->next)
            if (auto* button = dynamic_cast<CVQBtn*>(node->value); button && button->GetId() == mode)
                return button;
        return nullptr;
    }

    CSettings m_settings;
    std::unique_ptr<CWindow> m_dialog;
};

TEST_F(MessageHandlerTest, OpenListsHeadingsAndKindRowsWithTheIconsOfTheirModes) {
    CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, 0, 0);
    EXPECT_EQ(g_messageHandler.HandleEvent(&move), kEventNotHandled) << "not built";
    EXPECT_EQ(g_messageHandler.Open(m_dialog.get()), 2);
    int headings = 0;
    int rows = 0;
    // Kind rows carry tag 1, and whatever has another tag counts as a heading.
    for (auto* node = g_messageHandler.GetListBox()->GetHeadNode(); node; node = node->next)
        (node->value->GetTag() == 1 ? rows : headings) += 1;
    EXPECT_EQ(headings, 4);
    EXPECT_EQ(rows, 171);
    EXPECT_EQ(RowOf(kPageUnlistedKind), nullptr);
    ASSERT_NE(RowOf(kPageOffKind), nullptr);
    // A kind that is off has a row but no icon.
    EXPECT_EQ(RowOf(kPageOffKind)->GetIcon(), nullptr);
    EXPECT_NE(RowOf(kPageBoxKind)->GetIcon(), nullptr);
    g_messageHandler.Close();
    EXPECT_FALSE(g_messageHandler.IsBuilt());
    EXPECT_EQ(g_messageHandler.HandleEvent(&move), kEventNotHandled);
}

TEST_F(MessageHandlerTest, ARadioButtonSetsTheChosenKindsModeAndProposalsCannotBeLoggedOrHidden) {
    g_messageHandler.Open(m_dialog.get());
    Choose(kPageBoxKind);
    EXPECT_EQ(g_messageHandler.GetSelectedKind(), kPageBoxKind);
    EXPECT_EQ(g_messageHandler.GetRadioGroup()->GetSelectedId(), kModeBox);
    EXPECT_FALSE(ModeButton(kModeOff)->IsDisabled());
    // The radio group takes the press.
    EXPECT_EQ(ClickAt(Middle(*ModeButton(kModeTab)), _CVQEVT_MOUSELBDOWN_), kEventConsumed);
    const MessageKindInfo& info = g_messageKinds[kPageBoxKind];
    // Tab mode is held as two flags, box and notification together, and MessageKindMode turns them
    // back into the mode.
    EXPECT_EQ(info.box, 1);
    EXPECT_EQ(info.notification, 1);
    EXPECT_EQ(MessageKindMode(info), kModeTab);
    EXPECT_NE(RowOf(kPageBoxKind)->GetIcon(), nullptr);
    Choose(kPageProposalKind);
    EXPECT_EQ(g_messageHandler.GetSelectedKind(), kPageProposalKind);
    // Off and log are the modes that would show no box, so a proposal cannot be set to them here;
    // the other kind above can.
    EXPECT_TRUE(ModeButton(kModeOff)->IsDisabled());
    EXPECT_TRUE(ModeButton(kModeLog)->IsDisabled());
    EXPECT_FALSE(ModeButton(kModeBox)->IsDisabled());
}

TEST_F(MessageHandlerTest, CancelAfterDefaultOrAllPauseBringsBackEveryKindAsThePageFoundIt) {
    // Moves two kinds away from a plain reset state, so restoring defaults would not pass for
    // restoring what the page found.
    SetMessageKindCurrentMode(g_messageKinds[1], kModeBox);
    SetMessageKindCurrentMode(g_messageKinds[kPageUnlistedKind], kModeOff);
    // A full copy of the table, taken before the page opens and left alone by the changes below.
    const auto found = g_messageKinds;
    for (const CMessageHandler::EButton change : {CMessageHandler::kDefault, CMessageHandler::kAllPause}) {
        SCOPED_TRACE(change);
        g_messageHandler.Open(m_dialog.get());
        Press(change);
        // Kind 49 was set to off above, so reading box after Default, or pause after All Pause,
        // shows that the button changed it.
        const int expected = change == CMessageHandler::kDefault ? kModeBox : kModePause;
        EXPECT_EQ(MessageKindMode(g_messageKinds[kPageUnlistedKind]), expected)
            << "unlisted kinds change too";
        EXPECT_EQ(MessageKindMode(g_messageKinds[kPageProposalKind]),
                  change == CMessageHandler::kDefault ? kModeBox : kModePause);
        EXPECT_EQ(Press(CMessageHandler::kCancel), kEventHandledDelete);
        // Compares the four flags of every kind, those without a row included.
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(g_messageKinds[i].display, found[i].display) << i;
            EXPECT_EQ(g_messageKinds[i].box, found[i].box) << i;
            EXPECT_EQ(g_messageKinds[i].pause, found[i].pause) << i;
            EXPECT_EQ(g_messageKinds[i].notification, found[i].notification) << i;
        }
        // The page is closed so that the next pass opens it afresh and records the flags again.
        g_messageHandler.Close();
    }
}

TEST_F(MessageHandlerTest, OkStoresTheFlagsOnlyOnceAKindWasChosen) {
    g_messageHandler.Open(m_dialog.get());
    // Changes the table but chooses no row, so the Ok that follows reports success without writing
    // to the settings.
    Press(CMessageHandler::kAllPause);
    EXPECT_EQ(Press(CMessageHandler::kOk), kEventHandledDelete);
    EXPECT_EQ(m_settings.GetMessageSetting(kMessagePauseSettings, kPageBoxKind), 0)
        << "nothing chosen: not stored";
    EXPECT_EQ(g_messageKinds[kPageBoxKind].pause, 1) << "the flags stay changed";
    g_messageHandler.Close();
    // The pause flags survived closing, so choosing a row and pressing Ok is enough to store them
    // now.
    g_messageHandler.Open(m_dialog.get());
    Choose(kPageBoxKind);
    EXPECT_EQ(Press(CMessageHandler::kOk), kEventHandledDelete);
    EXPECT_EQ(m_settings.GetMessageSetting(kMessagePauseSettings, kPageBoxKind), 1);
    // Only kind 3 was chosen, yet kind 19, off by default, is stored as displayed: Ok writes more
    // than the chosen kind.
    EXPECT_EQ(m_settings.GetMessageSetting(kMessageDisplaySettings, kPageOffKind), 1);
}

}  // namespace
