// What the country calls on the player's screens: the production sliders follow an investment
// change while the production screen is shown, and the technology screen is marked for a
// refresh only while it is the window shown.
#include "CountryTestSupport.h"

#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "screens/ProductionWindow.h"
#include "shell/Player.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

constexpr int kHookCountry = 4;

class ScreenHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildKeywordMap();
        m_player = std::make_unique<CVQPlayer>(kHookCountry);
        m_player->SetID(CVQID(kIdTypeCountry, kHookCountry));
        g_countries[kHookCountry] = m_player.get();
        g_humanPlayerFlags[kHookCountry] = 1;
        g_player = m_player.get();
        g_productionWindow = &m_window;
    }
    void TearDown() override {
        g_productionWindow = nullptr;
        g_player = nullptr;
        g_humanPlayerFlags[kHookCountry] = 0;
        g_countries[kHookCountry] = nullptr;
        m_player.reset();
        ResetIdentityMaps();
    }
    void ChangeInvestment(float first) {
        CVQInvestmentEventData record;
        record.header.type = _CVQEVT_INVESTMENT_CHANGE_;
        record.header.addressee = m_player->GetID();
        record.country = kHookCountry;
        record.values[0] = first;
        record.values[1] = 0.25f;
        CVQInvestmentEvent event(record);
        m_player->OnInvestmentChange(&event);
    }

    std::unique_ptr<CVQPlayer> m_player;
    CProductionWindow m_window;
};

TEST_F(ScreenHooksTest, SlidersStandAtTheSharesWithinTheirTrack) {
    struct Case {
        float share;
        int position;
    };
    const Case cases[] = {{0.5f, 500}, {0.0f, 0}, {1.5f, 1000}, {-0.2f, 0},
                          {std::numeric_limits<float>::infinity(), 0}};
    for (const Case& c : cases) {
        m_player->consumer = c.share;
        m_window.SyncSliders(*m_player);
        EXPECT_EQ(m_window.m_sliders[0], c.position) << c.share;
    }
}

TEST_F(ScreenHooksTest, AnInvestmentChangeMovesTheSlidersOnlyOnTheProductionScreen) {
    m_player->m_activeWindowNumber = 0;
    ChangeInvestment(0.4f);
    EXPECT_FLOAT_EQ(m_player->consumer, 0.4f);
    EXPECT_EQ(m_window.m_sliders[0], 0) << "another window is shown";
    m_player->m_activeWindowNumber = CVQPlayer::kProductionWindow;
    ChangeInvestment(0.6f);
    EXPECT_EQ(m_window.m_sliders[0], 600);
    EXPECT_EQ(m_window.m_sliders[1], 250);
}

TEST_F(ScreenHooksTest, TheTechnologyScreenIsRefreshedOnlyWhileShown) {
    m_player->m_activeWindowNumber = CVQPlayer::kProductionWindow;
    m_player->RefreshTechnologyWindow();
    EXPECT_EQ(m_player->m_windowRefresh, 0);
    m_player->m_activeWindowNumber = CVQPlayer::kTechnologyWindow;
    m_player->RefreshTechnologyWindow();
    EXPECT_EQ(m_player->m_windowRefresh, 1);
}

}  // namespace
