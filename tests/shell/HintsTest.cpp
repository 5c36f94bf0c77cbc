// The hints window: stepping forward and back through the tips with the direction rule, the wrap
// to the first and the search down from the highest, and the record written when it closes.
#include "shell/Hints.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NiceMsgBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "platform/DataPath.h"
#include "shell/Interface.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// The tips 1 to count exist; every other number up to the highest has no text.
void StoreHints(int count) {
    // Goes past the highest number and writes empty texts above count, so tips left by an earlier,
    // larger call are wiped. StoreHints(12) leaves 1 to 12 filled; StoreHints(0) clears them all.
    for (int n = 1; n <= CHints::kHighestHint + 2; ++n)
        g_text.Store(FormatText("HINT_%d", n).c_str(), n <= count ? FormatText("Tip %d", n).c_str() : "");
}

// Works on its own data folder under the current directory, so closing a window can write its
// record there.
class HintsTest : public ::testing::Test {
protected:
    HintsTest() {
        m_root = std::filesystem::current_path() / "hints_data";
        std::filesystem::create_directories(m_root / "gfx" / "interface");
        // The pictures whose pixels the clicks hit; the record is written here, never into data/.
        const std::filesystem::path data(VQ_DATA_DIR);
        // Overwriting lets the copy succeed when the folder remains from an earlier run.
        for (const auto& entry : std::filesystem::directory_iterator(data / "gfx" / "interface")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("genericbutton", 0) == 0 || name == "btn_kryssruta_small.bmp")
                std::filesystem::copy_file(entry.path(), m_root / "gfx" / "interface" / name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
        std::filesystem::copy(data / "gfx" / "palette", m_root / "gfx" / "palette",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        SetDataRoot(m_root);
        g_settings = &m_settings;
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        StoreHints(12);
    }
    ~HintsTest() override {
        // The interface is destroyed while both globals still point at live objects, and only then
        // are they cleared.
        m_interface.reset();
        g_interface = nullptr;
        g_settings = nullptr;
        StoreHints(0);
        SetDataRoot({});
    }
    // The number has to be in the settings before the window is built, because the constructor
    // shows its first tip from it. A test that closes the window also takes it off the window list
    // and deletes it.
    CHints& Open(int next) {
        m_settings.SetRecordInt(kSettingsNextHint, next);
        auto* hints = new CHints;
        return *hints;
    }
    // Clicks the middle of a button with a left release alone. Place comes first so that the
    // positions read are current.
    static int Press(CHints& hints, CHints::EButton which) {
        hints.Place();
        const CSprite& button = *hints.GetButton(which);
        const CPoint at(button.GetPosition().x + button.GetFrameWidth() / 2,
                        button.GetPosition().y + button.GetFrameHeight() / 2);
        CVQInputEvent click(_CVQEVT_MOUSELBUP_, 0, 0, at.x, at.y);
        return hints.HandleEvent(&click);
    }
    // Reads four bytes at the offset from the written file, not from m_settings. A missing or
    // short file gives -1, which no test expects.
    int32_t StoredWord(int offset) const {
        std::ifstream file(m_root / "config.vq", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (bytes.size() < static_cast<size_t>(offset + 4)) return -1;
        int32_t value = 0;
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }

    std::filesystem::path m_root;
    CSettings m_settings;
    std::unique_ptr<CInterface> m_interface;
};

// Only tips 1 to 12 have text, so 13 wraps to 1 and the stored next number becomes 2.
TEST_F(HintsTest, APastTheLastTipNumberShowsTheFirst) {
    CHints& hints = Open(13);
    EXPECT_EQ(hints.GetShownHint(), 1);
    EXPECT_EQ(m_settings.GetRecordInt(kSettingsNextHint), 2);
}

// The stored number already lies one step ahead, so turning round must pass over the tip on show:
// after 5 the next would be 6, yet Previous has to give 4.
TEST_F(HintsTest, NextNextPreviousStepsBackToTheSecond) {
    CHints& hints = Open(3);
    ASSERT_EQ(hints.GetShownHint(), 3);
    const struct {
        CHints::EButton button;
        int shown;
    } steps[] = {{CHints::kNext, 4}, {CHints::kNext, 5}, {CHints::kPrevious, 4}, {CHints::kPrevious, 3},
                 {CHints::kNext, 4}};
    for (const auto& step : steps) {
        EXPECT_NE(Press(hints, step.button), kEventNotHandled);
        EXPECT_EQ(hints.GetShownHint(), step.shown);
    }
}

// Numbers without text are passed over until 12 is found. The stored number then follows the
// direction, 11 rather than 13.
TEST_F(HintsTest, PreviousFromTheFirstSearchesDownFromTheHighest) {
    CHints& hints = Open(1);
    ASSERT_EQ(hints.GetShownHint(), 1);
    hints.ShowPreviousHint();
    EXPECT_EQ(hints.GetShownHint(), 12);
    EXPECT_EQ(m_settings.GetRecordInt(kSettingsNextHint), 11);
}

// Number 1 is the fallback when no number has text, and both searches must stop after finding
// nothing.
TEST_F(HintsTest, WithoutAnyTipTheWindowStillOpensAndSteps) {
    StoreHints(0);
    CHints& hints = Open(5);
    EXPECT_EQ(hints.GetShownHint(), 1);
    hints.ShowPreviousHint();
    EXPECT_EQ(hints.GetShownHint(), 1) << "the search ends instead of looping";
    hints.ShowNextHint();
    EXPECT_EQ(hints.GetShownHint(), 1);
}

TEST_F(HintsTest, ClosingWritesTheCheckBoxAndTheNextTip) {
    // Starts at 1 so that the 0 read from the file at the end can come only from the click.
    m_settings.SetRecordInt(kSettingsShowHints, 1);
    CHints& hints = Open(3);
    EXPECT_TRUE(hints.IsChecked());
    // Unchecking: a left release on the box toggles it.
    hints.Place();
    const CSprite& box = *hints.GetCheckBox();
    CVQInputEvent press(_CVQEVT_MOUSELBDOWN_, 0, 0, box.GetPosition().x + 2, box.GetPosition().y + 2);
    CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, box.GetPosition().x + 2, box.GetPosition().y + 2);
    hints.HandleEvent(&press);
    hints.HandleEvent(&release);
    EXPECT_FALSE(hints.IsChecked());
    // The result tells the caller to delete the window. The test acts as that caller, unlisting it
    // before the delete so that the list keeps no dangling pointer.
    EXPECT_EQ(Press(hints, CHints::kClose), kEventHandledDelete);
    RemoveFromWindowList(&hints);
    delete &hints;
    EXPECT_EQ(StoredWord(kSettingsShowHints), 0);
    EXPECT_EQ(StoredWord(kSettingsNextHint), 4);
}

TEST_F(HintsTest, TheWindowDrawsItsTipWithinItsFrame) {
    // The fixture copies pictures and palettes but no fonts, so the root moves to the real data
    // while they load.
    SetDataRoot(VQ_DATA_DIR);
    LoadStartupFonts(0);
    SetDataRoot(m_root);
    auto screen = std::make_unique<CImage>(1024, 768, 32);
    CImage* const saved = g_backBuffer;
    g_backBuffer = screen.get();
    constexpr uint32_t kGrey = 0xff808080;
    // A known colour makes drawing outside the frame detectable.
    screen->Fill(kGrey);
    CHints& hints = Open(3);
    hints.Draw(0);
    const int x = hints.GetX(), y = hints.GetY();
    bool tipDrawn = false;
    // Each pixel is compared with one in the same row at x + 390, right of the scanned area, so a
    // background that changes from row to row does not count as text.
    for (int row = y + 36; row < y + 130 && !tipDrawn; ++row)
        for (int column = x + 18; column < x + 382; ++column)
            if (screen->GetPixel(column, row) != screen->GetPixel(x + 390, row)) tipDrawn = true;
    EXPECT_TRUE(tipDrawn);
    EXPECT_EQ(screen->GetPixel(x + CHints::kWidth + 20, y + 100), kGrey) << "nothing beside it";
    // Put back before screen goes out of scope and frees the image.
    g_backBuffer = saved;
    UnloadStartupFonts();
}

}  // namespace
