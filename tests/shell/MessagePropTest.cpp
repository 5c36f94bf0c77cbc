// The settings window of one message kind: the radio button of the kind's mode, the flags each
// button sets, DEFAULT and CANCEL, and the proposal kinds without modes 1 and 2.
#include "shell/MessageProp.h"

#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/RadioButton.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "platform/DataPath.h"
#include "shell/Interface.h"
#include "shell/MessageKinds.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kPropBoxKind = 3;        // BFIN, a box by default
constexpr int kPropProposalKind = 22;  // PEACEPROP, answered in a pop-up

// Gives each test an interface to own the opened windows and a kind table at its defaults. Events
// are handed directly to the window, so whatever the interface would do with the result is left to
// the test.
class MessagePropTest : public ::testing::Test {
protected:
    MessagePropTest() {
        SetDataRoot(VQ_DATA_DIR);
        ResetMessageKinds();
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
    }
    ~MessagePropTest() override {
        // The window list goes with the interface, and so does any window a test left open.
        m_interface.reset();
        g_interface = nullptr;
        ResetMessageKinds();
        SetDataRoot({});
    }
    // A window opened as a right click opens it; the interface's window list owns it.
    CMessageProp& Open(int kind) {
        OpenMessageKindSettings(kind, 200, 200);
        // The window just opened is the last in the list, so its index is the count less one.
        auto* window = dynamic_cast<CMessageProp*>(g_interface->GetWindowList().GetAtIndex(
            g_interface->GetWindowList().GetCount() - 1));
        EXPECT_NE(window, nullptr);
        return *window;
    }
    // The result depends on where the sprite stands now, which is why ChooseMode and Press call
    // Place before they ask for it.
    static CPoint Middle(const CSprite& sprite) {
        const CPoint at = sprite.GetPosition();
        return CPoint(at.x + sprite.GetFrameWidth() / 2, at.y + sprite.GetFrameHeight() / 2);
    }
    // The default type is the release of the left button, which works OK, CANCEL and DEFAULT. The
    // radio buttons act on the press, so ChooseMode passes that type instead.
    static int Click(CMessageProp& window, const CPoint& at, int type = _CVQEVT_MOUSELBUP_) {
        CVQInputEvent click(static_cast<uint16_t>(type), 0, 0, at.x, at.y);
        return window.HandleEvent(&click);
    }
    // The id of a radio button is its mode number, so the list shows which modes the window offers
    // and in which order.
    static std::vector<int> ModeButtons(const CMessageProp& window) {
        std::vector<int> ids;
        for (auto* node = window.GetRadioGroup()->GetButtons()->GetHeadNode(); node; node = node->next)
            if (auto* button = dynamic_cast<CVQBtn*>(node->value)) ids.push_back(button->GetId());
        return ids;
    }
    // Returns null for a mode the window does not offer, such as kModeOff for a proposal kind.
    // ChooseMode uses the result unchecked, so ask it only for offered modes.
    static CVQBtn* ModeButton(const CMessageProp& window, int mode) {
        for (auto* node = window.GetRadioGroup()->GetButtons()->GetHeadNode(); node; node = node->next)
            if (auto* button = dynamic_cast<CVQBtn*>(node->value); button && button->GetId() == mode) return button;
        return nullptr;
    }
    static int ChooseMode(CMessageProp& window, int mode) {
        window.Place();
        return Click(window, Middle(*ModeButton(window, mode)), _CVQEVT_MOUSELBDOWN_);
    }
    static int Press(CMessageProp& window, CMessageProp::EButton button) {
        window.Place();
        return Click(window, Middle(*window.GetButton(button)));
    }

    std::unique_ptr<CInterface> m_interface;
};

TEST_F(MessagePropTest, EachModeSetsItsFlagsAndTheWindowReadsThemBack) {
    struct Case {
        int mode;
        uint8_t display, box, pause, notification;
    };
    static constexpr Case kCases[] = {
        {kModeOff, 0, 1, 0, 0},  // the box flag keeps its value
        {kModeLog, 1, 0, 0, 0},
        {kModeTab, 1, 1, 0, 1},
        {kModeBox, 1, 1, 0, 0},
        {kModePause, 1, 1, 1, 0},
    };
    for (const Case& c : kCases) {
        // Without the reset, the next window would open on the mode the previous case chose
        // instead of the box mode expected below.
        ResetMessageKinds();
        CMessageProp& window = Open(kPropBoxKind);
        EXPECT_EQ(window.GetRadioGroup()->GetSelectedId(), kModeBox);
        EXPECT_EQ(ChooseMode(window, c.mode), kEventConsumed);
        // The flags are read before OK is pressed: choosing a mode writes them to the table at
        // once.
        const MessageKindInfo& info = *FindMessageKind(kPropBoxKind);
        EXPECT_EQ(info.display, c.display) << c.mode;
        EXPECT_EQ(info.box, c.box) << c.mode;
        EXPECT_EQ(info.pause, c.pause) << c.mode;
        EXPECT_EQ(info.notification, c.notification) << c.mode;
        // The result asks the caller to delete the window. The click did not pass through the
        // interface, so the test empties the window list itself.
        EXPECT_EQ(Press(window, CMessageProp::kOk), kEventHandledDelete);
        g_interface->GetWindowList().DeleteAll();
        // Opened again, the window selects the button of the mode it left.
        EXPECT_EQ(Open(kPropBoxKind).GetRadioGroup()->GetSelectedId(), c.mode);
        g_interface->GetWindowList().DeleteAll();
    }
}

TEST_F(MessagePropTest, PauseWinsOverOffWhenTheWindowOpens) {
    MessageKindInfo& info = *FindMessageKind(kPropBoxKind);
    info.pause = 1;
    info.display = 0;
    // The window ranks the flags differently from MessageKindMode. There display 0 reads as
    // kModeOff, while here a set pause flag is looked at first.
    EXPECT_EQ(MessagePropMode(info), kModePause);
    EXPECT_EQ(Open(kPropBoxKind).GetRadioGroup()->GetSelectedId(), kModePause);
}

TEST_F(MessagePropTest, DefaultThenCancelLeavesTheKindAsItWas) {
    CMessageProp& window = Open(kPropBoxKind);
    ChooseMode(window, kModeTab);
    // The reference points into the table and follows each later change, while the copy below
    // keeps the flags of the tab mode.
    MessageKindInfo& info = *FindMessageKind(kPropBoxKind);
    const MessageKindInfo before = info;
    // The settings page's saved copies are the window's too: it saves them when it opens.
    g_interface->GetWindowList().DeleteAll();
    CMessageProp& again = Open(kPropBoxKind);
    // DEFAULT writes the default flags and moves the selection at once, without waiting for OK.
    Press(again, CMessageProp::kDefault);
    EXPECT_EQ(info.display, info.defaultDisplay);
    EXPECT_EQ(info.box, info.defaultBox);
    EXPECT_EQ(again.GetRadioGroup()->GetSelectedId(), kModeBox);
    // CANCEL goes back to the flags from when this window opened, not to the defaults. The tab
    // mode is display 1, box 1, pause 0, notification 1 and the default box mode differs in
    // notification alone, so that flag shows the difference.
    EXPECT_EQ(Press(again, CMessageProp::kCancel), kEventHandledDelete);
    EXPECT_EQ(info.display, before.display);
    EXPECT_EQ(info.box, before.box);
    EXPECT_EQ(info.pause, before.pause);
    EXPECT_EQ(info.notification, before.notification);
}

TEST_F(MessagePropTest, ProposalKindsOfferOnlyTheModesWithABox) {
    CMessageProp& window = Open(kPropProposalKind);
    // Off and log are missing here; the three modes offered all set the box flag.
    EXPECT_EQ(ModeButtons(window), (std::vector<int>{kModeTab, kModeBox, kModePause}));
    EXPECT_EQ(window.GetRadioGroup()->GetSelectedId(), kModeBox);
}

TEST_F(MessagePropTest, TheWindowDrawsItsFrameAndControlsWhereInputFindsThem) {
    LoadStartupFonts(0);
    auto screen = std::make_unique<CImage>(1024, 768, 32);
    // The window draws into a local image, so the previous back buffer is remembered and put back
    // before that image ends.
    CImage* const saved = g_backBuffer;
    g_backBuffer = screen.get();
    constexpr uint32_t kGrey = 0xff808080;
    // A uniform ground makes any drawn pixel recognisable.
    screen->Fill(kGrey);
    CMessageProp& window = Open(kPropBoxKind);
    window.Draw(0);
    const int x = window.GetX(), y = window.GetY();
    EXPECT_NE(screen->GetPixel(x + 150, y + 100), kGrey) << "the body";
    EXPECT_EQ(screen->GetPixel(x + CMessageProp::kWidth + 20, y + 100), kGrey) << "nothing beside it";
    // The OK button drawn at its place takes a click there (beside its caption: without a video
    // mode the caption's colour is the clear one).
    const CPoint ok(window.GetButton(CMessageProp::kOk)->GetPosition().x + 4,
                    Middle(*window.GetButton(CMessageProp::kOk)).y);
    EXPECT_GE(ok.x, x);
    EXPECT_LE(ok.x, x + CMessageProp::kWidth);
    // There is no Place call before this click. The button's position is the one it has after
    // Draw, which shows that drawing and input agree.
    EXPECT_EQ(Click(window, ok), kEventHandledDelete);
    g_backBuffer = saved;
    UnloadStartupFonts();
}

}  // namespace
