// The options panel: rows made from the settings record and the header's forced values, their
// locks, and what accept, cancel and a network client's OK store.
#include "frontend/FrontendOptions.h"

#include "FrontEndPanelFixture.h"
#include "NetworkStack.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/RadioButton.h"
#include "events/net/Network.h"

#include <memory>
#include <vector>

namespace {

// Drives the options panel through rows, locks and clicks, and compares what it shows with what
// the settings record holds. Each test fills the settings, installs a header through Header and
// only then calls BuildRows, because the rows take their values and locks at that moment. Clicks
// go to screen points worked out from the rows' own positions, so layout and behaviour are tested
// together. The panel holds pointers to the two buttons, which are therefore declared before it
// and outlive it.
class OptionsPanelTest : public CFrontEndPanelFixture {
protected:
    OptionsPanelTest()
        : m_accept("gfx\\interface\\frontend\\btn_frontend.bmp", 0),
          m_cancel("gfx\\interface\\frontend\\btn_frontend.bmp", 0),
          m_panel(&m_cancel, &m_accept) {}

    // The reference is taken before the pointer is moved away; the move hands over ownership but
    // leaves the object where it is. It stays good until the next replacement, so callers fill in
    // the forced values right after the call and before BuildRows.
    CVQScenarioInformation& Header(int mode) {
        auto header = std::make_unique<CVQScenarioInformation>();
        header->optionmode = mode;
        CVQScenarioInformation& made = *header;
        ReplaceScenarioInformation(std::move(header));
        return made;
    }
    // GetRow answers null past the last row, which ends the walk, so an index in the result is
    // also the row's number.
    std::vector<int> Values() const {
        std::vector<int> values;
        for (int i = 0; m_panel.GetRow(i); ++i) values.push_back(m_panel.GetRow(i)->GetValue());
        return values;
    }
    std::vector<int> Locked() const {
        std::vector<int> rows;
        for (int i = 0; m_panel.GetRow(i); ++i)
            if (!m_panel.GetRow(i)->IsEnabled()) rows.push_back(i);
        return rows;
    }
    // Opens the row's values and clicks the radio button of the value.
    void Choose(int row, int value) {
        // Rows can differ in height, so the top of a row is the sum of those above it: row 2 is
        // clicked at the list's y plus the heights of rows 0 and 1, plus 3.
        int y = m_panel.GetRows()->GetY();
        for (int i = 0; i < row; ++i) y += m_panel.GetRow(i)->GetHeight();
        Click(m_panel, m_panel.GetRows()->GetX() + 5, y + 3);
        // The value buttons stand 24 pixels apart, placed from the middle (512, 384) of a 1024 x
        // 768 screen. Value 4 is clicked at (679, 317): 384 - 168 + 96 + 5 = 317.
        Click(m_panel, 512 + 162 + 5, 384 - 168 + 24 * value + 5);
    }
    int ClickButton(CVQBtn& button) {
        const CPoint at = button.GetPosition();
        // A corner of the button: its label is drawn over the middle.
        return Click(m_panel, at.x + 4, at.y + 4);
    }

    CVQBtn m_accept;
    CVQBtn m_cancel;
    CFrontendOptions m_panel;
};

TEST_F(OptionsPanelTest, RowsShowTheSettingsAndAnOptionModeOneHeaderForcesAndLocks) {
    m_settings.SetRecordInt(kSettingsDifficulty, 4);
    m_settings.SetRecordInt(kSettingsGameSpeed, 7);
    m_settings.SetRecordInt(kSettingsAutosave, 9);  // past its row's values
    m_settings.AddOption(CParseOption{"fog", "", 1});
    struct Case {
        const char* name;
        int mode;
        int difficulty, speed, endYear;
        std::vector<int> values;  // rows 0 (difficulty), 2 (speed), 9 (end date) and the scenario option
        std::vector<int> locked;
    };
    // The order of the cases matters: a forced value is written into the settings and outlives its
    // header. The last case forces no speed and still expects 3, left there by the case before it.
    const Case cases[] = {
        {"nothing forced", 1, -1, -1, -1, {4, 4, 5, 1}, {}},
        {"mode 0 forces nothing", 0, 1, 3, 1950, {4, 4, 5, 1}, {}},
        {"forced", 1, 2, 3, 1950, {2, 3, 5, 1}, {0, 2, 9}},
        {"no end date given", 1, 1, -1, -1, {1, 3, 5, 1}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQScenarioInformation& header = Header(c.mode);
        header.set_difficulty = c.difficulty;
        header.set_gamespeed = c.speed;
        header.endYear = c.endYear;
        // Written anew for each case, so that an end date forced earlier cannot pass for the
        // player's own.
        m_settings.SetRecordInt(kSettingsEndDate, 2);
        m_panel.BuildRows();
        const std::vector<int> values = Values();
        // Fourteen fixed rows, 0 to 13, and one for the option "fog" at 14. The test must stop
        // here if the count is wrong, since values[14] is read next.
        ASSERT_EQ(values.size(), 15u);
        // The end date's expected value is worked out on the spot: the 2 written above stays when
        // the mode is 0 or no year is given, and a forced 1950 shows as value 5.
        EXPECT_EQ((std::vector<int>{values[0], values[2], values[9], values[14]}),
                  (std::vector<int>{c.values[0], c.values[1], c.endYear == -1 || c.mode == 0 ? 2 : 5, c.values[3]}));
        EXPECT_EQ(Locked(), c.locked);
    }
    // Speed 7 shows the fifth value; an autosave of 9 shows its row's last text.
    m_settings.SetRecordInt(kSettingsGameSpeed, 7);
    // The last case's header is still installed but forces no speed, so the 7 just written is what
    // the row shows.
    m_panel.BuildRows();
    EXPECT_EQ(m_panel.GetRow(2)->GetShownValueText(), "FEOPT_GAMESPEED6");
    EXPECT_EQ(m_panel.GetRow(4)->GetShownValueText(), "FEOPT_AUTOSAVE5");
    EXPECT_EQ(m_panel.GetRow(14)->GetOptionId(), -1);
}

// A game file's forced values are outside input: the settings and the rows keep to the rows' values.
TEST_F(OptionsPanelTest, ForcedValuesBeyondTheRowsAreHeldToThem) {
    CVQScenarioInformation& header = Header(1);
    header.set_ai_aggresive = 99;
    header.share_country = -7;
    header.set_gamespeed = 1000;
    m_panel.BuildRows();
    EXPECT_EQ(m_settings.GetRecordInt(kSettingsAiAggressiveness), 4);
    EXPECT_EQ(m_settings.GetRecordInt(kSettingsShareCountry), 0);
    // The settings hold a speed while the row holds the place of a value in its list: the same
    // upper limit reads 6 here and 4 in the row.
    EXPECT_EQ(m_settings.GetGameSpeed(), 6) << "the fastest row";
    EXPECT_EQ(m_panel.GetRow(1)->GetValue(), 4);
    EXPECT_EQ(m_panel.GetRow(2)->GetValue(), 4);
}

TEST_F(OptionsPanelTest, AcceptStoresTheRowsAndCancelStoresNothing) {
    m_settings.SetRecordInt(kSettingsGameSpeed, 7);
    m_settings.SetRecordInt(kSettingsDifficulty, 2);
    m_settings.AddOption(CParseOption{"fog", "", 0});
    Header(0);
    m_panel.BuildRows();
    Choose(0, 4);
    // Proves that the click reached the row; otherwise the unchanged settings after cancel would
    // prove nothing.
    EXPECT_EQ(m_panel.GetRow(0)->GetValue(), 4);
    Choose(14, 1);
    EXPECT_EQ(ClickButton(m_cancel), kEventHandledDelete);
    EXPECT_EQ(m_settings.GetDifficultyLevel(), 2);
    EXPECT_EQ(m_settings.GetOptionStatus("fog"), 0);

    // Starts again from the stored settings, so the choices dropped by cancel have to be made once
    // more.
    m_panel.BuildRows();
    Choose(0, 4);
    Choose(14, 1);
    EXPECT_EQ(ClickButton(m_accept), kEventHandledDelete);
    EXPECT_EQ(m_settings.GetDifficultyLevel(), 4);
    EXPECT_EQ(m_settings.GetGameSpeed(), 6) << "speed 7 shows as the fifth value and is stored as 6";
    EXPECT_EQ(m_settings.GetOptionStatus("fog"), 1);
}

// An opened row draws its value buttons on the screen where they take their clicks (Choose's
// points), not at their places inside a picture of their own at the screen's corner.
TEST_F(OptionsPanelTest, AnOpenRowsValueButtonsAreDrawnWhereTheyAreClicked) {
    ASSERT_NE(g_backBuffer, nullptr);
    Header(0);
    m_panel.BuildRows();
    // Clears the buffer before drawing, so two results differ only by what the panel drew. Pixels
    // are stored row by row: (x, y) is at y * 1024 + x.
    auto drawn = [&] {
        g_backBuffer->Fill(0);
        m_panel.Draw(0);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) pixels.push_back(g_backBuffer->GetPixel(x, y));
        return pixels;
    };
    const std::vector<uint32_t> closed = drawn();
    // The first of Choose's two clicks, on row 0: it opens the values without picking one.
    Click(m_panel, m_panel.GetRows()->GetX() + 5, m_panel.GetRows()->GetY() + 3);
    const std::vector<uint32_t> open = drawn();
    auto changedIn = [&](int left, int top, int size) {
        int changed = 0;
        for (int y = top; y < top + size; ++y)
            for (int x = left; x < left + size; ++x) changed += open[y * 1024 + x] != closed[y * 1024 + x];
        return changed;
    };
    EXPECT_GT(changedIn(512 + 162, 384 - 168, 16), 0) << "the first value's button";
    EXPECT_GT(changedIn(512 + 162, 384 - 168 + 24, 16), 0) << "the second value's button";
    EXPECT_EQ(changedIn(0, 0, 40), 0) << "nothing at the screen's corner";
}

TEST_F(OptionsPanelTest, ALockedRowAndANetworkClientChangeNothing) {
    CVQScenarioInformation& header = Header(1);
    header.set_difficulty = 1;
    m_panel.BuildRows();
    Choose(0, 3);
    EXPECT_EQ(m_panel.GetRow(0)->GetValue(), 1) << "locked";

    const SNetworkStack client(ENetworkSeat::kClient);
    // Mode 0 lifts the forced difficulty and its lock, so only the client's seat can be what
    // refuses the next choice.
    Header(0);
    m_settings.SetRecordInt(kSettingsDifficulty, 2);
    m_panel.BuildRows();
    Choose(0, 4);
    EXPECT_EQ(m_panel.GetRow(0)->GetValue(), 2) << "a client's radio buttons are disabled";
    EXPECT_EQ(ClickButton(m_accept), kEventNotHandled);
    m_panel.Draw(0);
    EXPECT_EQ(ClickButton(m_panel.GetOkButton()), kEventHandledDelete);
    EXPECT_EQ(m_settings.GetDifficultyLevel(), 2);
}

}  // namespace
