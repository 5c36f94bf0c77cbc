// The production window's order panels: which models a tab lists and in which order, the
// brigades a division may take, the reactor cap, and the start requests one per run; and the
// resource summary's figures and the automation settings.
#include "ProductionTestSupport.h"

#include "events/EventCatalogue.h"
#include "screens/ProductionOrders.h"
#include "screens/ProductionSummary.h"

namespace {

// Drives the order panels of the production window and checks what they offer, compute and send. A
// test fills the rules and the country, shows the window, then reads the outcome from the window's
// fields, its lists or the recorded requests. A draw comes before a widget's centre is taken for a
// click, because the centre is worked out from where the widget was last placed. Requests wait in
// the scheduler until SentTypes runs it, so the recorder is read after that call. The later tests
// turn to the summary's figures, the automation settings and the balance of the budget shares.
class ProductionOrdersTest : public CProductionWindowTest {
protected:
    // Walks the list from its head, so the pairs of type and model come out in display order. The
    // cast passes over nodes that are not model slots.
    std::vector<std::pair<int, int>> ListedModels() const {
        std::vector<std::pair<int, int>> rows;
        for (auto* node = m_window->GetModelList()->GetHeadNode(); node; node = node->next)
            if (auto* row = dynamic_cast<CIWModelSlot*>(node->value)) rows.emplace_back(row->GetType(), row->GetModel());
        return rows;
    }
    // Draws first so that the tab has its place, then clicks its middle. Click ends with a tick,
    // so the window has handled that event too when this returns.
    void ClickTab(int mode) {
        m_window->Draw(0);
        const CPoint at = Centre(*m_window->GetTab(mode));
        Click(at.x, at.y);
    }
    void ClickStart() {
        m_window->Draw(0);
        const CPoint at = Centre(*m_window->GetStartButton());
        Click(at.x, at.y);
    }
};

TEST_F(ProductionOrdersTest, ATabListsItsKindsTypesInDisplayOrderAndModelsHighToLow) {
    AddDivisionType(0, 2, 2);   // land
    AddDivisionType(21, 4, 1);  // naval
    AddDivisionType(26, 4, 3);  // naval, shown before 21
    AddDivisionType(5, 1, 1);   // air
    m_player->obsolete_models[26].push_back(1);  // excluded for the country
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    ClickTab(CProductionWindow::kModeNaval);
    EXPECT_EQ(m_window->m_mode, CProductionWindow::kModeNaval);
    EXPECT_FALSE(m_window->m_queueShown);
    // Type 26 comes before 21 although its number is higher. Of its models 0 to 2 the obsolete 1
    // drops out, which leaves 2 and then 0; type 21 has model 0 alone.
    EXPECT_EQ(ListedModels(), (std::vector<std::pair<int, int>>{{26, 2}, {26, 0}, {21, 0}}));
    // A freshly filled list has its first row chosen, so an order can be started without a click
    // on a model.
    EXPECT_EQ(m_window->GetModelList()->GetChosen(), m_window->GetModelList()->GetHeadNode()->value);
    ClickTab(CProductionWindow::kModeDivisions);
    EXPECT_EQ(ListedModels(), (std::vector<std::pair<int, int>>{{0, 1}, {0, 0}}));
}

TEST_F(ProductionOrdersTest, TabsWithNothingToOfferAreDisabled) {
    AddDivisionType(21, 4, 1);
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    // The rules hold one naval type and nothing else, so the other three tabs have nothing to
    // list. The tabs' state is read after a tick.
    SendTick(*m_window);
    EXPECT_TRUE(m_window->GetTab(CProductionWindow::kModeDivisions)->IsDisabled());
    EXPECT_TRUE(m_window->GetTab(CProductionWindow::kModeAir)->IsDisabled());
    EXPECT_FALSE(m_window->GetTab(CProductionWindow::kModeNaval)->IsDisabled());
    EXPECT_TRUE(m_window->GetTab(CProductionWindow::kModeBrigades)->IsDisabled());
}

TEST_F(ProductionOrdersTest, HiddenBrigadeModelsAreNotListed) {
    AddBrigadeType(3, 2);
    // AddBrigadeType gives the country both models, so the lock in the rules alone keeps model 1
    // out of the list.
    m_global.brigadeModels[3][1]->locked = true;
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    ClickTab(CProductionWindow::kModeBrigades);
    EXPECT_EQ(ListedModels(), (std::vector<std::pair<int, int>>{{3, 0}}));
}

TEST_F(ProductionOrdersTest, ADivisionTakesAsManyBrigadesAsItsTypeAllows) {
    m_global.miscEconomy[110] = 3;  // the first naval type's slots
    struct Case {
        int type;
        int limit;
    };
    // Type 21 is expected to take the 3 written above, so its limit follows the rules' value.
    // Types 12 and 18 take no brigade at all.
    for (const Case c : {Case{0, 1}, Case{11, 1}, Case{12, 0}, Case{14, 1}, Case{17, 1}, Case{18, 0}, Case{21, 3}})
        EXPECT_EQ(CProductionWindow::GetExtraBrigadeLimit(c.type), c.limit) << c.type;
}

TEST_F(ProductionOrdersTest, ATickedBrigadeAddsItsCostAndManpowerAndTheLimitLocksTheOtherBoxes) {
    AddDivisionType(0, 2, 1);
    AddBrigadeType(2, 1);
    AddBrigadeType(4, 1);
    // Both brigade types must be allowed for division type 0, or the refusal of the second box
    // could come from the pairing and not from the limit of one.
    m_global.allowedBrigades[0][2] = m_global.allowedBrigades[0][4] = true;
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    ClickTab(CProductionWindow::kModeDivisions);
    m_window->Draw(0);
    // The figures without a brigade, kept so that the checks below measure the increase alone.
    const float plainCost = m_window->m_dailyCost;
    const float plainManpower = m_window->m_manpower;
    // A box with a negative position is not on the screen, and clicking its centre would test
    // nothing.
    ASSERT_GE(m_window->GetBrigadeBox(2)->GetPosition().x, 0);
    ASSERT_GE(m_window->GetBrigadeBox(4)->GetPosition().x, 0);
    const CPoint first = Centre(*m_window->GetBrigadeBox(2));
    Click(first.x, first.y);
    EXPECT_TRUE(m_window->m_brigadeSelected[2]);
    const CPoint second = Centre(*m_window->GetBrigadeBox(4));
    Click(second.x, second.y);
    EXPECT_FALSE(m_window->m_brigadeSelected[4]) << "type 0 takes one brigade";
    m_window->RecomputeOrder();
    // The brigade's whole cost is spread over the division's build time, not over its own. For
    // example, a brigade of 50 days at 1 a day adds 50 / 100 = 0.5 a day to a division that takes
    // 100 days. The minimum of one day keeps the quotient defined.
    const int days = std::max(1, m_player->GetDivisionBuildTime(0, 0, 1));
    const float brigadeTotal = static_cast<float>(m_player->GetBrigadeBuildTime(2, 0, 1)) * m_player->GetBrigadeDailyCost(2, 0);
    EXPECT_NEAR(m_window->m_dailyCost, plainCost + brigadeTotal / static_cast<float>(days), 1e-4f);
    // AddBrigadeType gives its models a manpower of 0.5, so exactly one brigade has been counted.
    EXPECT_NEAR(m_window->m_manpower, plainManpower + 0.5f, 1e-4f);
    // Unticking frees the other box.
    Click(first.x, first.y);
    Click(second.x, second.y);
    EXPECT_TRUE(m_window->m_brigadeSelected[4]);
}

TEST_F(ProductionOrdersTest, StartSendsOneRequestPerRunEachWithItsOwnIdentity) {
    AddDivisionType(0, 2, 1);
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    ClickTab(CProductionWindow::kModeDivisions);
    m_window->m_runs = 3;
    m_window->m_count = 2;
    ClickStart();
    // SentTypes runs the scheduler, so it has to come before the loop over the recorded requests.
    // The assertion on its result also guarantees the three entries by which ids is indexed.
    const std::vector<uint16_t> types = SentTypes();
    ASSERT_EQ(types, std::vector<uint16_t>(3, _CVQEVT_START_DEVELOPMENT_));
    std::vector<int32_t> ids;
    for (const auto& request : m_recorder.requests) {
        EXPECT_EQ(EventBytes::ReadU8(request.data, 106), 2) << "two units per line";
        // Byte 42 holds the type ordered, here division type 0; in a building order it holds the
        // building type.
        EXPECT_EQ(EventBytes::ReadU8(request.data, 42), 0);
        ids.push_back(request.I32(38));
    }
    // All three pairs are compared, since the first and third could match while both differ from
    // the second.
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_NE(ids[0], ids[2]);
    EXPECT_TRUE(m_window->m_queueShown);
}

TEST_F(ProductionOrdersTest, WithoutAChosenModelStartSendsNothing) {
    AddDivisionType(21, 4, 1);  // nothing of the land tab's kind
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    // A tab with nothing to offer is disabled, so a click could not bring the window here. The
    // fields are set by hand and the list is filled for them, which leaves no row and so no chosen
    // model.
    m_window->m_mode = CProductionWindow::kModeDivisions;
    m_window->m_queueShown = false;
    m_window->FillModelList();
    ASSERT_EQ(m_window->GetModelList()->GetCount(), 0);
    ClickStart();
    EXPECT_TRUE(SentTypes().empty());
}

TEST_F(ProductionOrdersTest, TheReactorCapHoldsCountAndRunsAtOne) {
    struct Case {
        int allowed;
        int inProduction;
        int count;
        bool capped;
    };
    // With 2 allowed and 1 in production there is room for 1, so a count of 3 falls back to 1.
    // With 2 of 2 in production the count stays at 1, not 0, but its button is disabled. With 6
    // allowed and 1 in production there is room for 5, and a count of 3 stands.
    for (const Case c : {Case{2, 1, 3, true}, Case{2, 2, 1, true}, Case{2, 0, 1, false}, Case{6, 1, 3, false}}) {
        // The cases share one player, so the item of the case before must go, or it would still be
        // in the queue for this one.
        m_player->developments.clear();
        m_player->max_reactor_size = c.allowed;
        // One item stands for everything in production: its size is the number, with none done
        // yet.
        if (c.inProduction > 0) AddItem<CProvinceDevelopment>(c.inProduction, 0).type = 9;
        m_player->ShowWindow(CVQPlayer::kProductionWindow);
        m_window->OpenBuildingPanel(11);
        m_window->m_count = c.count;
        SendTick(*m_window);
        EXPECT_EQ(m_window->m_count, c.capped ? 1 : c.count) << c.allowed << " " << c.inProduction;
        EXPECT_EQ(m_window->GetCountButton(true)->IsDisabled(), c.capped);
    }
}

TEST_F(ProductionOrdersTest, AQuickOrderSendsOneBuildingRequestPerRun) {
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    m_window->OpenBuildingPanel(CProductionWindow::kQuickRadar);
    m_window->m_runs = 2;
    // Called directly instead of through a click. Two runs make two requests, and the panel closes
    // itself afterwards.
    m_window->OrderQuickBuilding();
    EXPECT_EQ(SentTypes(), std::vector<uint16_t>(2, _CVQEVT_START_DEVELOPMENT_));
    EXPECT_EQ(EventBytes::ReadU8(m_recorder.requests[0].data, 42), 8) << "the radar building type";
    EXPECT_FALSE(m_window->m_quickPanelOpen);
}

TEST_F(ProductionOrdersTest, StockLinesAlwaysShowTheirSignAndTheIdleIcCountsUnusedShares) {
    EXPECT_EQ(CProductionWindow::FormatStockLine(1234.0f, 5.3f, 1), "1234 (+5.3)");
    EXPECT_EQ(CProductionWindow::FormatStockLine(1234.0f, -2.0f, 1), "1234 (-2.0)");
    // 0.125 is exact in binary, so cutting it to two decimals meets a true tie, which the expected
    // text settles at 0.12.
    EXPECT_EQ(CProductionWindow::FormatStockLine(80.4f, 0.125f, 2), "80 (+0.12)");
    // Production gets 30 of the 100 IC, less what its items cost. Reinforcement gets 10 and needs
    // 4, so 6 are idle. Upgrading gets 5 and needs 9, and its shortfall of 4 must not be
    // subtracted from the rest. With an item cost of 0 the result is 30 + 6 = 36.
    m_player->ic = 100;
    m_player->production = 0.3f;
    m_player->reinforcement = 0.1f;
    m_player->reinforcementNeed = 4.0f;  // 6 IC over
    m_player->upgrading = 0.05f;
    m_player->upgradeNeed = 9.0f;  // short: adds nothing
    AddItem<CProvinceDevelopment>(1, 0).cost = 0.0f;
    EXPECT_EQ(CProductionWindow::GetIdleIC(*m_player),
              static_cast<int>(std::lround(std::max(0.0f, 30.0f - m_player->SumProductionItemCost()) + 6.0f)));
}

TEST_F(ProductionOrdersTest, TheAutomationWindowFollowsTheSwitchesAndRedistributesOnClose) {
    m_settings.SetRecordInt(kSettingsAutoSliders, 0);
    m_settings.SetRecordInt(kSettingsAutoPriorityUpgrade, 1);
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    m_window->Draw(0);
    const CPoint button = Centre(*m_window->GetAutoButton());
    Click(button.x, button.y);
    CAutoProdWindow* automation = m_window->GetAutoWindow();
    ASSERT_NE(automation, nullptr);
    SendTick(*m_window);
    // The box is disabled because the automatic sliders are off, although its own setting is 1.
    // Disabling must not write that setting, or the player's choice would be lost by the time the
    // sliders are switched on again.
    EXPECT_TRUE(automation->GetBox(CAutoProdWindow::kPrioUpgrade)->IsDisabled());
    EXPECT_EQ(m_settings.GetRecordInt(kSettingsAutoPriorityUpgrade), 1) << "the switch keeps its value";
    const CPoint advanced = Centre(*automation->GetBox(CAutoProdWindow::kAdvanced));
    EXPECT_EQ(automation->GetRollOverText(advanced.x, advanced.y), nullptr);
    const CPoint prio = Centre(*automation->GetBox(CAutoProdWindow::kPrioUpgrade));
    EXPECT_STREQ(automation->GetRollOverText(prio.x, prio.y), g_text.Lookup("AUTOPRIODISABLED"));

    // Automatic sliders on: the priority boxes come back; closing shares the IC out at once.
    const CPoint sliders = Centre(*automation->GetBox(CAutoProdWindow::kAutoSliders));
    Click(sliders.x, sliders.y);
    EXPECT_EQ(m_settings.GetRecordInt(kSettingsAutoSliders), 1);
    SendTick(*m_window);
    EXPECT_FALSE(automation->GetBox(CAutoProdWindow::kPrioUpgrade)->IsDisabled());
    m_window->Draw(0);
    const CPoint close = Centre(*automation->GetCloseButton());
    // Emptied just before the click, so that what is recorded afterwards comes from the closing
    // alone.
    m_recorder.requests.clear();
    Click(close.x, close.y);
    EXPECT_EQ(m_window->GetAutoWindow(), nullptr);
    EXPECT_EQ(SentTypes(), std::vector<uint16_t>{_CVQEVT_REQUEST_INVESTMENT_CHANGE_});

    // With the switch off closing changes nothing.
    m_settings.SetRecordInt(kSettingsAutoSliders, 0);
    // The first window is closed, so it is asked for again and the old pointer is not used. The
    // close button's earlier coordinates are, which relies on the new window opening at the same
    // place.
    Click(button.x, button.y);
    ASSERT_NE(m_window->GetAutoWindow(), nullptr);
    m_window->Draw(0);
    m_recorder.requests.clear();
    Click(close.x, close.y);
    EXPECT_EQ(m_window->GetAutoWindow(), nullptr);
    EXPECT_TRUE(SentTypes().empty());
}

// The event whose click closes the automation window still reaches the budget: shares that a
// synchronisation left short of the whole are pulled back on it, not one event later.
TEST_F(ProductionOrdersTest, TheEventThatClosesTheAutomationWindowStillRebalancesTheShares) {
    // With the automatic sliders off, closing shares nothing out, so a corrected sum has to come
    // from the budget's own handling of the event.
    m_settings.SetRecordInt(kSettingsAutoSliders, 0);
    m_player->ShowWindow(CVQPlayer::kProductionWindow);
    m_window->Draw(0);
    const CPoint button = Centre(*m_window->GetAutoButton());
    Click(button.x, button.y);
    ASSERT_NE(m_window->GetAutoWindow(), nullptr);
    m_window->Draw(0);
    const CPoint close = Centre(*m_window->GetAutoWindow()->GetCloseButton());
    // Press and Release are called singly because Click ends with a tick. That extra event could
    // rebalance the shares and hide a release that did not.
    Press(*m_window, close.x, close.y);
    // The server's answer arrives while the button is down: six shares of a tenth each.
    m_player->consumer = m_player->production = m_player->supply = 0.1f;
    m_player->reinforcement = m_player->upgrading = m_player->repairShare = 0.1f;
    // The sliders count in thousandths, so six shares of 0.1 stand at 100 each and 600 in all, 400
    // short of the whole.
    m_window->SyncSliders(*m_player);
    Release(*m_window, close.x, close.y);
    EXPECT_EQ(m_window->GetAutoWindow(), nullptr);
    float sum = 0.0f;
    for (int i = 0; i < CProductionWindow::kShares; ++i) sum += m_window->GetShareSlider(i)->GetValue();
    EXPECT_NEAR(sum, 1000.0f, 0.01f);
}

}  // namespace
