// The production window's budget: a moved share pulls the others back to the whole, a share
// slider steps by 0.01 IC, and the four budget requests leave exactly once, when the player
// lets go and when the window closes.
#include "ProductionTestSupport.h"

#include "events/EventCatalogue.h"

#include <array>

namespace {

using Shares = std::array<float, CProductionWindow::kShares>;
using Flags = std::array<bool, CProductionWindow::kShares>;

// Fixture that reads and writes the six shares as one array, indexed like the window's share
// sliders. A share value is in thousandths of the whole, so a balanced set adds up to 1000.
class ProductionBudgetTest : public CProductionWindowTest {
protected:
    // Sets each share and applies it without rebalancing, so a test can start from a set that does
    // not add up to 1000.
    void SetShares(const Shares& values) {
        for (int i = 0; i < CProductionWindow::kShares; ++i) {
            m_window->GetShareSlider(i)->SetValue(values[static_cast<size_t>(i)]);
            m_window->GetShareSlider(i)->ApplyValue();
        }
    }
    // Reads the values back from the sliders themselves, so a comparison sees what the window
    // really holds after a call.
    Shares GetShares() const {
        Shares values{};
        for (int i = 0; i < CProductionWindow::kShares; ++i)
            values[static_cast<size_t>(i)] = m_window->GetShareSlider(i)->GetValue();
        return values;
    }
};

// Each row sets up a total, calls RebalanceShares once and checks both the new shares and the
// returned rest. In every row the expected shares plus the rest come to 1000: in the first, 1010
// and -10.
TEST_F(ProductionBudgetTest, RebalancingSpreadsTheRestOverTheUntouchedSlidersAndTheReleasedOneAbsorbsIt) {
    struct Case {
        const char* name;
        Shares start;
        // The flags are indexed by share. A changed slider that is still held is passed over when
        // the difference is spread; once it is also flagged released, it takes what is left.
        Flags changed;
        Flags released;
        Flags disabled;
        Shares expected;
        // What could not be placed, with its sign: negative when the shares still exceed 1000,
        // zero when they balance.
        float rest;
    };
    const Flags none{};
    const Flags production{false, true, false, false, false, false};
    const Flags all{true, true, true, true, true, true};
    // The difference is divided evenly over the sliders with enabled knobs. At 1060 that is -60 /
    // 6 = -10 each; with one knob disabled and a total of 1050 it is -50 / 5 = -10. The last row
    // starts at 600, so each slider gains 400 / 6 = 66.667. A slider stops at 0, and its unused
    // part goes into the rest instead of to its neighbours.
    const Case cases[] = {
        {"dragged to 1060, still held: a sixth each, -10 unspread", {300, 260, 200, 100, 100, 100}, production, none,
         none, {290, 260, 190, 90, 90, 90}, -10},
        {"released at 1060: the released slider absorbs the rest", {300, 260, 200, 100, 100, 100}, production,
         production, none, {290, 250, 190, 90, 90, 90}, 0},
        {"a slider at 3 asked for -10 gives only 3", {3, 517, 200, 120, 110, 110}, none, none, none,
         {0, 507, 190, 110, 100, 100}, -7},
        {"every knob disabled: nothing moves", {300, 260, 200, 100, 100, 100}, none, none, all,
         {300, 260, 200, 100, 100, 100}, -60},
        {"a disabled knob keeps its share; the five others take a fifth", {300, 250, 200, 100, 100, 100}, none, none,
         {false, false, false, false, false, true}, {290, 240, 190, 90, 90, 100}, 0},
        {"short of the whole after a synchronisation: pulled up", {100, 100, 100, 100, 100, 100}, none, none, none,
         {166.66667f, 166.66667f, 166.66667f, 166.66667f, 166.66667f, 166.66667f}, 0},
    };
    for (const Case& c : cases) {
        // Knobs may still be disabled from the row before, which does not matter here because
        // SetValue works on a disabled slider too.
        SetShares(c.start);
        // Both branches are needed: the window is shared by all rows, so a knob disabled by one
        // row would stay disabled in the next.
        for (int i = 0; i < CProductionWindow::kShares; ++i) {
            CBullet* knob = m_window->GetShareSlider(i)->GetKnob();
            if (c.disabled[static_cast<size_t>(i)])
                knob->Disable();
            else
                knob->Enable();
        }
        const float rest = m_window->RebalanceShares(c.changed, c.released);
        const Shares values = GetShares();
        for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.expected[i], 0.001f) << c.name << " #" << i;
        EXPECT_NEAR(rest, c.rest, 0.001f) << c.name;
    }
}

// The step is 10 / IC in thousandths of the whole: at 250 IC it is 0.04, and 0.04 / 1000 * 250 =
// 0.01 IC. With zero or negative IC it falls back to 10, which avoids the division.
TEST_F(ProductionBudgetTest, AShareSliderStepsByOneHundredthOfAnIc) {
    struct Case {
        int ic;
        float step;
    };
    for (const Case c : {Case{250, 0.04f}, Case{100, 0.1f}, Case{0, 10.0f}, Case{-5, 10.0f}}) {
        m_player->ic = c.ic;
        // The step is worked out during synchronisation, so it must run after the IC changes and
        // before the step is read.
        m_window->SyncSliders(*m_player);
        EXPECT_FLOAT_EQ(m_window->GetShareSlider(2)->GetStep(), c.step) << c.ic;
        // Money sliders keep a fixed step of 10 whatever the IC is.
        EXPECT_FLOAT_EQ(m_window->GetMoneySlider(2)->GetStep(), 10.0f);
    }
}

// The return value is the movement after clamping to 0..1000, not the delta asked for. From 3, a
// step of -10 ends at 0 and answers -3; from 995, a step of 10 ends at 1000 and answers 5.
TEST_F(ProductionBudgetTest, StepShareSliderStopsAtTheEndsAndAnswersWhatReallyMoved) {
    CSlider* slider = m_window->GetShareSlider(0);
    struct Case {
        float value;
        float delta;
        float after;
        float moved;
    };
    const Case cases[] = {{500, -10, 490, -10}, {3, -10, 0, -3}, {995, 10, 1000, 5}, {500, 0, 500, 0}, {10, -10, 0, -10}};
    for (const Case& c : cases) {
        slider->SetValue(c.value);
        EXPECT_FLOAT_EQ(m_window->StepShareSlider(slider, c.delta), c.moved) << c.value << " " << c.delta;
        EXPECT_FLOAT_EQ(slider->GetValue(), c.after);
    }
    // A disabled knob blocks StepShareSlider, which then answers 0, but not a direct SetValue.
    slider->GetKnob()->Disable();
    slider->SetValue(500);
    EXPECT_FLOAT_EQ(m_window->StepShareSlider(slider, -10), 0.0f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 500.0f);
}

TEST_F(ProductionBudgetTest, APlusPressSendsNothingUntilItsReleaseThenOneInvestmentRequest) {
    // The shares add up to 1, so the window opens balanced and slider 1 starts at 200, the figure
    // the held button has to exceed below.
    m_player->consumer = 0.4f, m_player->production = 0.2f, m_player->supply = 0.4f;
    m_player->reinforcement = m_player->upgrading = m_player->repairShare = 0.0f;
    m_player->ic = 250;
    m_player->m_activeWindowNumber = 0;
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    ASSERT_EQ(m_player->GetActiveWindow(), m_window);
    const CPoint plus = Centre(*m_window->GetShareSlider(1)->GetIncrementButton());
    Press(*m_window, plus.x, plus.y);
    Wait(20);
    // Ticks run with the button down, to show that the window's periodic work does not send the
    // pending change early.
    for (int i = 0; i < 3; ++i) SendTick(*m_window);
    EXPECT_TRUE(SentTypes().empty()) << "nothing leaves while the button is held";
    EXPECT_GT(m_window->GetShareSlider(1)->GetValue(), 200.0f);
    Release(*m_window, plus.x, plus.y);
    ASSERT_EQ(SentTypes(), std::vector<uint16_t>{_CVQEVT_REQUEST_INVESTMENT_CHANGE_});
    const SProductionRequest& sent = m_recorder.requests[0];
    EXPECT_EQ(sent.addressee, CVQID(2, 5));
    // 54 bytes are the 30 before the first share plus six floats of 4 bytes. The country is at
    // offset 26 and share i at 30 + 4 * i.
    EXPECT_EQ(sent.data.size(), 54u);
    EXPECT_EQ(sent.I32(26), kCountry);
    float sum = 0.0f;
    for (int i = 0; i < CProductionWindow::kShares; ++i) {
        // Sliders count in thousandths, the request carries fractions: 200 on the slider is sent
        // as 0.2.
        EXPECT_FLOAT_EQ(sent.F32(30 + 4 * static_cast<size_t>(i)), m_window->GetShareSlider(i)->GetValue() / 1000.0f);
        sum += sent.F32(30 + 4 * static_cast<size_t>(i));
    }
    EXPECT_NEAR(sum, 1.0f, 1e-4f) << "the released slider absorbed the rest";
    // Offset 34 is share 1, the one whose button was pressed.
    EXPECT_GT(sent.F32(34), 0.2f);
    // A further tick would send the request again if the change were still marked as pending.
    SendTick(*m_window);
    EXPECT_EQ(SentTypes().size(), 1u) << "sent once";
}

TEST_F(ProductionBudgetTest, ReleasesSendInTheOrderMinimumMaximumExpenseInvestmentAndNothingWhileAnotherIsHeld) {
    // With automatic sliders on, the share knobs are disabled and could not be dragged.
    m_settings.SetRecordInt(kSettingsAutoSliders, 0);
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    // A money slider stepped and let go while a share slider's knob is held: nothing leaves
    // until the knob is let go too, and then the expense goes before the investment.
    const CPoint knob = Centre(*m_window->GetShareSlider(0)->GetKnob());
    Press(*m_window, knob.x, knob.y);
    // The knob is moved but not released, so a share change is pending while the money button is
    // pressed and let go.
    Hold(*m_window, knob.x + 20, knob.y);
    const float money = m_window->GetMoneySlider(3)->GetValue();
    const CPoint moneyMinus = Centre(*m_window->GetMoneySlider(3)->GetDecrementButton());
    Press(*m_window, moneyMinus.x, moneyMinus.y);
    Release(*m_window, moneyMinus.x, moneyMinus.y);
    EXPECT_LT(m_window->GetMoneySlider(3)->GetValue(), money);
    EXPECT_TRUE(SentTypes().empty());
    Release(*m_window, knob.x + 20, knob.y);
    EXPECT_EQ(SentTypes(), (std::vector<uint16_t>{_CVQEVT_REQUEST_EXPENSE_CHANGE_, _CVQEVT_REQUEST_INVESTMENT_CHANGE_}));

    // Closing sends all four, in the requests' own order rather than the release order.
    m_recorder.requests.clear();
    // Closing sends every request, including the minimums and maximums that nobody touched and the
    // two already sent on release.
    m_window->Close();
    EXPECT_EQ(SentTypes(), (std::vector<uint16_t>{_CVQEVT_REQUEST_INVESTMENT_CHANGE_, _CVQEVT_REQUEST_EXPENSE_CHANGE_,
                                                  _CVQEVT_REQUEST_AUTO_MIN_CHANGE_, _CVQEVT_REQUEST_AUTO_MAX_CHANGE_}));
    ASSERT_EQ(m_recorder.requests.size(), 4u);
    EXPECT_EQ(m_recorder.requests[0].data.size(), 54u);
    // The expense request is longer: 62 - 30 leaves 32 bytes, room for eight floats.
    EXPECT_EQ(m_recorder.requests[1].data.size(), 62u);
    EXPECT_EQ(m_recorder.requests[2].data.size(), 54u);
    EXPECT_EQ(m_recorder.requests[3].data.size(), 54u);
    for (const SProductionRequest& sent : m_recorder.requests) EXPECT_EQ(sent.I32(26), kCountry) << sent.type;
    // Slot 3 is at offset 30 + 12 = 42 and must hold the money slider stepped above.
    EXPECT_FLOAT_EQ(m_recorder.requests[1].F32(30 + 4 * 3), m_window->GetMoneySlider(3)->GetValue() / 1000.0f);
    EXPECT_FLOAT_EQ(m_recorder.requests[3].F32(30), m_window->GetMaximumSlider(0)->GetValue() / 1000.0f);
}

// Needs both automatic and advanced sliders switched on, as the minimum knobs stay disabled
// without the advanced setting.
TEST_F(ProductionBudgetTest, AMinimumSliderReleasedSendsTheMinimumsAtOnce) {
    m_settings.SetRecordInt(kSettingsAutoSliders, 1);
    m_settings.SetRecordInt(kSettingsAutoAdvancedSliders, 1);
    // 0.1 puts the minimum slider at 100, the value the drag to the right must exceed.
    m_player->autoslider_advanced_min[4] = 0.1f;
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    SendTick(*m_window);  // the window enables the minimum knobs
    CSlider* minimum = m_window->GetMinimumSlider(4);
    ASSERT_FALSE(minimum->GetKnob()->IsDisabled());
    const CPoint knob = Centre(*minimum->GetKnob());
    Press(*m_window, knob.x, knob.y);
    Hold(*m_window, knob.x + 30, knob.y);
    Release(*m_window, knob.x + 30, knob.y);
    ASSERT_EQ(SentTypes(), std::vector<uint16_t>{_CVQEVT_REQUEST_AUTO_MIN_CHANGE_});
    // Offset 30 + 16 is slot 4, the slider that was dragged.
    EXPECT_FLOAT_EQ(m_recorder.requests[0].F32(30 + 16), minimum->GetValue() / 1000.0f);
    EXPECT_GT(minimum->GetValue(), 100.0f);
}

TEST_F(ProductionBudgetTest, UnderAutomaticSlidersTheSharesAreNotMovableAndWithoutTheRuleNothingIsSent) {
    m_settings.SetRecordInt(kSettingsAutoSliders, 1);
    m_settings.SetRecordInt(kSettingsAutoAdvancedSliders, 0);
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    SendTick(*m_window);
    for (int i = 0; i < CProductionWindow::kShares; ++i) {
        EXPECT_TRUE(m_window->GetShareSlider(i)->GetKnob()->IsDisabled()) << i;
        EXPECT_TRUE(m_window->GetMinimumSlider(i)->GetKnob()->IsDisabled()) << "advanced sliders are off";
    }
    // With the rule off, the next tick disables the controls checked below, and Close, which
    // otherwise sends four requests, sends none.
    m_global.ruleProduction = false;
    SendTick(*m_window);
    EXPECT_TRUE(m_window->GetTab(CProductionWindow::kModeDivisions)->IsDisabled());
    EXPECT_TRUE(m_window->GetAutoButton()->IsDisabled());
    for (int i = 0; i < CProductionWindow::kQuickButtons; ++i) EXPECT_TRUE(m_window->GetQuickButton(i)->IsDisabled());
    m_window->Close();
    EXPECT_TRUE(SentTypes().empty());
}

TEST_F(ProductionBudgetTest, OpeningClearsTheSelectedProvinceAndShowsTheQueue) {
    // Starts from a nonzero province so that the reset to 0 can be seen.
    g_selectedProvince = 12;
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    EXPECT_EQ(g_selectedProvince, 0);
    EXPECT_TRUE(m_window->m_queueShown);
    EXPECT_EQ(m_window->m_mode, CProductionWindow::kModeDivisions);
}

// The need is 100 throughout. The value is need * s * 2, except that with no dissent and s above
// one half it is capped at the need: s = 0.8 gives 100 without dissent but 160 with it.
TEST_F(ProductionBudgetTest, TheConsumerExpenseFigureShowsHowMuchOfTheNeedIsPaid) {
    using W = CProductionWindow;
    struct Case {
        float s;
        float dissent;
        float value;
        W::EFigureColour colour;
    };
    const Case cases[] = {
        {0.8f, 0.0f, 100.0f, W::kFigureGreen},   // content people, more than half: the whole need
        {0.5f, 0.0f, 100.0f, W::kFigureWhite},   // exactly half: need x s x 2
        {0.8f, 3.0f, 160.0f, W::kFigureWhite},   // dissent: need x s x 2
        {0.4f, 3.0f, 80.0f, W::kFigureOrange},   // below the need
        {0.2f, 0.0f, 40.0f, W::kFigureRed},      // below half the need
    };
    for (const Case& c : cases) {
        // A start value that no row expects, so a call that left the output unwritten would fail.
        float value = -1.0f;
        EXPECT_EQ(W::ConsumerExpenseFigure(100.0f, c.s, c.dissent, value), c.colour) << c.s << " " << c.dissent;
        EXPECT_FLOAT_EQ(value, c.value) << c.s << " " << c.dissent;
    }
}

TEST_F(ProductionBudgetTest, RollOverTextsFormatTheirFiguresThroughTheCheckedFormatter) {
    m_player->ic = 200;
    m_player->reinforcementNeed = 0.0f;
    m_player->upgradeNeed = 8.0f;
    m_player->upgradingDivisions = 3;
    m_player->upgradingBrigades = 1;
    // 20 thousandths of 200 IC are 4 IC, and 4 / 8 gives the 50 percent looked for next.
    m_window->GetShareSlider(CProductionWindow::kUpgrade)->SetValue(20.0f);  // 4 IC of a need of 8
    // The text carries a backslash before the percent sign, so the search string has to include
    // it.
    EXPECT_NE(m_window->GetShareSliderText(CProductionWindow::kUpgrade).find("50\\%"), std::string::npos)
        << m_window->GetShareSliderText(CProductionWindow::kUpgrade);
    EXPECT_NE(m_window->GetShareSliderText(CProductionWindow::kUpgrade).find("Divisions 3, brigades 1"),
              std::string::npos);
    // No reinforcement need and no damaged division: full coverage and the idle line.
    const std::string reinforcement = m_window->GetShareSliderText(CProductionWindow::kReinforcement);
    EXPECT_NE(reinforcement.find(g_text.Lookup("REINF_IDLE")), std::string::npos);
    // A need of zero counts as fully covered, so the text shows 100 percent rather than the result
    // of a division by zero.
    EXPECT_NE(reinforcement.find("100\\%"), std::string::npos) << reinforcement;
    EXPECT_LT(reinforcement.size(), 2048u);
}

}  // namespace
