// The trade automation panel: a block box sends one request with all six flags, the switches
// write the settings and the message kinds' pause flags, and the import weights reach the country
// only through the close button, which also shares out the IC when the sliders are automatic.
#include "ProductionTestSupport.h"

#include "engine/widgets/GenericButton.h"
#include "engine/widgets/Slider.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "screens/AutoTradeWindow.h"
#include "screens/TradeWindow.h"
#include "shell/MessageKinds.h"

#include <array>
#include <functional>
#include <limits>

namespace {

class AutoTradeWindowTest : public CScreenWindowTest<CTradeWindow, CTradeWindow::kWindowNumber> {
protected:
    void SetUp() override {
        CScreenWindowTest::SetUp();
        m_panel = std::make_unique<CAutoTradeWindow>(m_player.get());
        m_panel->Draw(0);
    }
    void TearDown() override {
        m_panel.reset();
        ResetMessageKinds();
        CScreenWindowTest::TearDown();
    }
    int ClickOn(CSprite* sprite) {
        const CPoint at = Centre(*sprite);
        Press(*m_panel, at.x, at.y);
        const int answer = Release(*m_panel, at.x, at.y);
        g_mousePos = CPoint(0, 0);
        SendTick(*m_panel);
        return answer;
    }
    std::vector<SProductionRequest> Requests(uint16_t type) {
        g_scheduler.RunAllDue();
        std::vector<SProductionRequest> found;
        for (const auto& r : m_recorder.requests)
            if (r.type == type) found.push_back(r);
        return found;
    }
    static int Pause(int kind) { return FindMessageKind(kind)->pause; }

    std::unique_ptr<CAutoTradeWindow> m_panel;
};

TEST_F(AutoTradeWindowTest, ABlockBoxSendsOneRequestWithAllSixFlags) {
    m_player->blocked_export[1] = 1.0f;  // energy already blocked
    m_player->blocked_import[4] = 1.0f;
    SendTick(*m_panel);
    EXPECT_EQ(m_panel->GetExportBox(1)->GetState(), 1) << "the box shows the country's flag";
    ClickOn(m_panel->GetExportBox(2));  // metal
    const auto exports = Requests(_CVQEVT_REQUEST_RESOURCE_EXPORT_BLOCK_CHANGE_);
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0].I32(26), CScreenWindowTest::kCountry);
    const std::array<int, 6> expected = {0, 1, 1, 0, 0, 0};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(exports[0].I32(30 + 4 * r), expected[static_cast<size_t>(r)]) << r;
    EXPECT_EQ(m_player->blocked_export[2], 1.0f) << "the flag is the country's at once";
    EXPECT_TRUE(Requests(_CVQEVT_REQUEST_RESOURCE_IMPORT_BLOCK_CHANGE_).empty());
    // Unticking an import box sends the import flags with that one cleared.
    ClickOn(m_panel->GetImportBox(4));
    const auto imports = Requests(_CVQEVT_REQUEST_RESOURCE_IMPORT_BLOCK_CHANGE_);
    ASSERT_EQ(imports.size(), 1u);
    for (int r = 0; r < 6; ++r) EXPECT_EQ(imports[0].I32(30 + 4 * r), 0) << r;
    EXPECT_EQ(Requests(_CVQEVT_REQUEST_RESOURCE_EXPORT_BLOCK_CHANGE_).size(), 1u);
}

TEST_F(AutoTradeWindowTest, SwitchesWriteTheSettingsAndThePauseFlagsOfTheTradeMessages) {
    struct Case {
        const char* name;
        bool create;  // else the reply box
        int settingBefore;
        std::array<int, 3> pauseBefore;  // kinds 83, 85, 88
        std::array<int, 3> pauseAfter;
    };
    const Case cases[] = {
        {"creating on stops the pauses of new and ended agreements", true, 0, {1, 1, 1}, {1, 0, 0}},
        {"creating off brings them back", true, 1, {1, 0, 0}, {1, 1, 1}},
        {"answering on clears the pause of received offers", false, 0, {1, 1, 1}, {0, 1, 1}},
        {"answering off leaves it cleared", false, 1, {0, 1, 1}, {0, 1, 1}},
    };
    const int kinds[3] = {CAutoTradeWindow::kWeAddKind, CAutoTradeWindow::kTradeAddKind, CAutoTradeWindow::kTradeDeleteKind};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int offset = c.create ? kSettingsAutoTradeCreate : kSettingsAutoTradeReply;
        m_settings.SetRecordInt(offset, c.settingBefore);
        for (int i = 0; i < 3; ++i) FindMessageKind(kinds[i])->pause = static_cast<uint8_t>(c.pauseBefore[static_cast<size_t>(i)]);
        SendTick(*m_panel);
        ClickOn(c.create ? m_panel->GetCreateBox() : m_panel->GetReplyBox());
        EXPECT_EQ(m_settings.GetRecordInt(offset), c.settingBefore ? 0 : 1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Pause(kinds[i]), c.pauseAfter[static_cast<size_t>(i)]) << kinds[i];
    }
}

TEST_F(AutoTradeWindowTest, WeightsReachTheCountryOnlyThroughTheCloseButton) {
    m_player->FocusImportValue[0] = 10.0f;
    m_player->FocusImportValue[3] = 50.0f;
    m_panel = std::make_unique<CAutoTradeWindow>(m_player.get());
    m_panel->Draw(0);
    EXPECT_EQ(m_panel->GetWeightSlider(0)->GetValue(), 10.0f) << "the sliders start at the stored weights";
    // A slider moved and the panel dropped without its button: nothing changes.
    m_panel->GetWeightSlider(0)->SetValue(150.0f);
    m_panel.reset();
    g_scheduler.RunAllDue();
    EXPECT_EQ(m_player->FocusImportValue[0], 10.0f);

    // Through the button: the four weights, and the IC shared out only when the sliders are automatic.
    for (const int automatic : {0, 1}) {
        SCOPED_TRACE(automatic);
        m_settings.SetRecordInt(kSettingsAutoSliders, automatic);
        m_player->ic = 50;
        m_recorder.requests.clear();
        m_panel = std::make_unique<CAutoTradeWindow>(m_player.get());
        m_panel->Draw(0);
        // A weight a scenario gave with a fraction keeps it.
        const auto weight = [automatic](int k) { return 20.0f * static_cast<float>(k + automatic) + 0.4f; };
        for (int k = 0; k < 4; ++k) m_panel->GetWeightSlider(k)->SetValue(weight(k));
        EXPECT_EQ(ClickOn(m_panel->GetCloseButton()), kEventHandledDelete);
        g_scheduler.RunAllDue();
        for (int k = 0; k < 4; ++k) EXPECT_EQ(m_player->FocusImportValue[k], weight(k)) << k;
        // The new split goes to the production server as the country's request.
        EXPECT_EQ(Requests(_CVQEVT_REQUEST_INVESTMENT_CHANGE_).size(), static_cast<size_t>(automatic));
    }
}

// The country takes only its own weights, held to 0..200; a value that is not a number is dropped.
TEST_F(AutoTradeWindowTest, TheWeightsEventIsCheckedWhereItRuns) {
    struct Case {
        const char* name;
        int country;
        std::array<float, 4> sent;
        std::array<float, 4> kept;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"own weights", CScreenWindowTest::kCountry, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"held to the range", CScreenWindowTest::kCountry, {-5, 250, 200, 0}, {0, 200, 200, 0}},
        {"not a number", CScreenWindowTest::kCountry, {nan, 9, 9, 9}, {7, 7, 7, 7}},
        {"another country's", CScreenWindowTest::kCountry + 1, {9, 9, 9, 9}, {7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (float& weight : m_player->FocusImportValue) weight = 7.0f;
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_SET_IMPORT_WEIGHTS_, m_player->GetID());
        event->SetI32(Rec::kImportWeightsCountry, c.country);
        for (size_t k = 0; k < 4; ++k) event->SetF32(Rec::kImportWeightsFirst + 4 * k, c.sent[k]);
        m_player->HandleEvent(event.get());
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(m_player->FocusImportValue[k], c.kept[k]) << k;
    }
    const SEventTypeInfo* info = FindEventType(_CVQEVT_SET_IMPORT_WEIGHTS_);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(static_cast<size_t>(info->dataLength), Rec::kImportWeightsLength);
}

}  // namespace
