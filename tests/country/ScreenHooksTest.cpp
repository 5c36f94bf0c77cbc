// What the country calls on the player's screens: the production sliders follow an investment
// change while the production screen is shown, and the technology screen is marked for a
// refresh only while it is the window shown.
#include "CountryTestSupport.h"

#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "engine/widgets/Slider.h"
#include "screens/ProductionWindow.h"
#include "shell/Player.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

// Any slot would do for these tests, but the identity, the country table and the human flag must
// all use the same one.
constexpr int kHookCountry = 4;

// Each test gets its own player, placed in the same global tables that the game code reads, and
// handlers are called on it directly without the scheduler. The window pointer is borrowed from
// the player, so it is good only while the player lives.
class ScreenHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildKeywordMap();
        m_player = std::make_unique<CVQPlayer>(kHookCountry);
        m_player->SetID(CVQID(kIdTypeCountry, kHookCountry));
        g_countries[kHookCountry] = m_player.get();
        g_humanPlayerFlags[kHookCountry] = 1;
        g_player = m_player.get();
        m_window = static_cast<CProductionWindow*>(m_player->GetWindow(CVQPlayer::kProductionWindow));
    }
    void TearDown() override {
        // The globals are emptied before the player is destroyed, so none of them is left pointing
        // at a dead object for the next test.
        g_player = nullptr;
        g_humanPlayerFlags[kHookCountry] = 0;
        g_countries[kHookCountry] = nullptr;
        m_player.reset();
        ResetIdentityMaps();
    }
    // Only the first two shares are filled in. The second is fixed at 0.25, which is where the 250
    // expected of slider 1 comes from.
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

    // The player builds its production window with its other windows.
    int Slider(int i) const { return static_cast<int>(m_window->GetShareSlider(i)->GetValue()); }

    std::unique_ptr<CVQPlayer> m_player;
    CProductionWindow* m_window = nullptr;
};

TEST_F(ScreenHooksTest, SlidersStandAtTheSharesWithinTheirTrack) {
    struct Case {
        float share;
        int position;
    };
    // A position is the share times 1000, held within 0 to 1000: 0.5 gives 500, 1.5 stops at 1000
    // and -0.2 at 0. Infinity goes to 0 and not to the upper end, so a plain clamp would fail the
    // last row.
    const Case cases[] = {{0.5f, 500}, {0.0f, 0}, {1.5f, 1000}, {-0.2f, 0},
                          {std::numeric_limits<float>::infinity(), 0}};
    for (const Case& c : cases) {
        m_player->consumer = c.share;
        m_window->SyncSliders(*m_player);
        EXPECT_EQ(Slider(0), c.position) << c.share;
    }
}

TEST_F(ScreenHooksTest, AnInvestmentChangeMovesTheSlidersOnlyOnTheProductionScreen) {
    m_player->m_activeWindowNumber = 0;
    ChangeInvestment(0.4f);
    // The share is stored whichever window is shown; only the slider depends on the window. Had it
    // followed, it would stand at 400 here.
    EXPECT_FLOAT_EQ(m_player->consumer, 0.4f);
    EXPECT_EQ(Slider(0), 500) << "another window is shown: the sliders keep their start";
    m_player->m_activeWindowNumber = CVQPlayer::kProductionWindow;
    ChangeInvestment(0.6f);
    EXPECT_EQ(Slider(0), 600);
    EXPECT_EQ(Slider(1), 250);
}

TEST_F(ScreenHooksTest, AnExpenseChangeStoresTheLinesInTheirOrderAndTheMoneySlidersFollow) {
    CVQExpenseEventData record;
    record.header.type = _CVQEVT_EXPENSE_CHANGE_;
    record.header.addressee = m_player->GetID();
    record.country = kHookCountry;
    // Eight different values, so that two lines swapped on the way to their fields or sliders
    // cannot go unnoticed.
    const float lines[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    std::copy(std::begin(lines), std::end(lines), record.values);
    m_player->m_activeWindowNumber = CVQPlayer::kProductionWindow;
    CVQExpenseEvent event(record);
    m_player->OnExpenseChange(&event);
    // Listed in the order of the record's values: entry j must hold what arrived as values[j], and
    // money slider j shows the same line.
    const float stored[8] = {m_player->expense_consumer_need,   m_player->expense_military,
                             m_player->expense_intelligence,    m_player->expense_research,
                             m_player->expense_nuclear,         m_player->expense_synthetic,
                             m_player->expense_synthetic_rares, m_player->expense_nuclear_power};
    for (int j = 0; j < 8; ++j) {
        EXPECT_FLOAT_EQ(stored[j], lines[j]) << j;
        EXPECT_NEAR(m_window->GetMoneySlider(j)->GetValue(), lines[j] * 1000.0f, 0.01f) << j;
    }
}

TEST_F(ScreenHooksTest, TheTechnologyScreenIsRefreshedOnlyWhileShown) {
    // The same call is made twice and only the active window number differs, so the mark can come
    // from nothing else.
    m_player->m_activeWindowNumber = CVQPlayer::kProductionWindow;
    m_player->RefreshTechnologyWindow();
    EXPECT_EQ(m_player->m_windowRefresh, 0);
    m_player->m_activeWindowNumber = CVQPlayer::kTechnologyWindow;
    m_player->RefreshTechnologyWindow();
    EXPECT_EQ(m_player->m_windowRefresh, 1);
}

}  // namespace
