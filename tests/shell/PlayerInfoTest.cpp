#include "core/GameClock.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "platform/Timer.h"
#include "shell/PlayerInfo.h"
#include "shell/PlayerInfoTimer.h"
#include "world/GameMap.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const CGameDate kInfoStart(6, 0, 0, 1936);

// A clock on a manual timer at the first hour of 1936 and a view of 1024 x 768 at zoom 0 whose
// top left is the map point (10,000, 5,000); province 1's centre lies at the view's middle,
// province 2's far to the right of the view.
class PlayerInfoTest : public ::testing::Test {
protected:
    PlayerInfoTest() : m_map(4) {
        auto timer = std::make_unique<CManualTimer>();
        m_timer = timer.get();
        CGameClock::Start(CGameClock::kPeriodMs, std::move(timer));
        g_gameClock->SetDate(kInfoStart);
        m_savedZoom = g_mapZoom;
        m_savedView = g_viewRect;
        m_savedOrigin = g_viewOrigin;
        g_mapZoom = 0;
        g_viewRect = CRect(0, 0, 1024, 768);
        g_viewOrigin = CPoint(10000, 5000);
        SetBox(1, 10512, 5384);
        SetBox(2, 20000, 5384);
        InitTrigTables();
    }
    ~PlayerInfoTest() override {
        CGameClock::Stop();
        g_mapZoom = m_savedZoom;
        g_viewRect = m_savedView;
        g_viewOrigin = m_savedOrigin;
    }
    void SetBox(int id, int x, int y) {
        int* box = m_map[id].boundingBox;
        box[0] = x - 10;
        box[1] = y - 10;
        box[2] = x + 10;
        box[3] = y + 10;
    }
    int Offer(CPlayerInfo& marker, int type) {
        CVQGenericEvent event(type, g_nullID);
        return marker.HandleEvent(&event);
    }

    CProvinceFixture m_map;
    CManualTimer* m_timer = nullptr;
    int m_savedZoom = 0;
    CRect m_savedView;
    CPoint m_savedOrigin;
};

TEST_F(PlayerInfoTest, ADayInTheDurationMeansNeverAndOtherwiseTheDateMovesOn) {
    EXPECT_EQ(CPlayerInfo::NeverExpires().GetTotalHours(), 17037096);
    EXPECT_EQ(CPlayerInfo(CGameDate(0, 1, 0, 0)).GetExpiry().GetTotalHours(), 17037096);
    const CPlayerInfo inFiveHours(CGameDate(5, 0, 0, 0));
    EXPECT_EQ(inFiveHours.GetExpiry().GetTotalHours(), kInfoStart.GetTotalHours() + 5);
}

TEST_F(PlayerInfoTest, TimerCountsRawTicksAndIgnoresTheRemovalEvent) {
    CPlayerInfoTimer now(0, 0);
    EXPECT_EQ(Offer(now, _CVQEVT_TIMER_TICK_LOOP_), kEventHandledDelete);
    CPlayerInfoTimer second(1, 0);
    EXPECT_EQ(Offer(second, _CVQEVT_REMOVE_PLAYER_INFO_), kEventNotHandled);
    m_timer->FireTimes(69);
    EXPECT_EQ(Offer(second, _CVQEVT_TIMER_TICK_LOOP_), kEventNotHandled);
    m_timer->FireTimes(1);
    EXPECT_EQ(Offer(second, _CVQEVT_TIMER_TICK_LOOP_), kEventHandledDelete);
}

TEST_F(PlayerInfoTest, ArrowsEndOnTheRemovalEventOrPastTheirHour) {
    CPlayerInfoArrow fixed(300, 300);
    EXPECT_EQ(Offer(fixed, _CVQEVT_REMOVE_PLAYER_INFO_), kEventHandledDelete);
    CPlayerInfoArrow brief(1, CGameDate(1, 0, 0, 0));
    EXPECT_EQ(Offer(brief, _CVQEVT_TIMER_TICK_LOOP_), kEventNotHandled);
    g_gameClock->SetDate(CGameDate(8, 0, 0, 1936));
    EXPECT_EQ(Offer(brief, _CVQEVT_TIMER_TICK_LOOP_), kEventHandledDelete);
    EXPECT_EQ(Offer(fixed, _CVQEVT_TIMER_TICK_LOOP_), kEventNotHandled);
    EXPECT_STREQ(fixed.GetName(), "info-arrow");
}

TEST_F(PlayerInfoTest, FixedArrowStandsAboveRightUnlessAnEdgeIsNear) {
    struct Case {
        CPoint point;
        CPoint position;
        int angle;
    };
    // Without a back buffer the screen counts as 1024 wide. The arrow points down-left at the
    // point from above right (135 degrees), and turns as it moves to the other side.
    const Case kCases[] = {{{300, 300}, {332, 268}, 225},
                           {{1000, 300}, {968, 268}, 135},
                           {{300, 10}, {332, 42}, 315},
                           {{1000, 10}, {968, 42}, 45}};
    for (const Case& c : kCases) {
        CPlayerInfoArrow arrow(c.point.x, c.point.y);
        EXPECT_EQ(arrow.GetPosition(), c.position) << c.point.x << "," << c.point.y;
        EXPECT_EQ(arrow.GetTarget(), c.point);
        EXPECT_EQ(arrow.GetAngle(), c.angle) << c.point.x << "," << c.point.y;
    }
}

TEST_F(PlayerInfoTest, ProvinceArrowStandsNearAVisibleTargetAndAtTheEdgeForAFarOne) {
    CPlayerInfoArrow near(1, CGameDate(10, 0, 0, 0));
    EXPECT_EQ(near.GetTarget(), CPoint(512, 384));
    EXPECT_LE(std::abs(near.GetPosition().x - 512) + std::abs(near.GetPosition().y - 384), 33);

    CPlayerInfoArrow far(2, CGameDate(10, 0, 0, 0));
    EXPECT_EQ(Offer(far, _CVQEVT_TIMER_TICK_LOOP_), kEventNotHandled);
    // At the view's right edge, level with the target, pointing right.
    EXPECT_EQ(far.GetPosition().y, 384);
    EXPECT_EQ(far.GetPosition().x, 1024 - 256);  // clear of the side panel
    EXPECT_EQ(far.GetAngle(), 90);
}

// The arrow draws as an arrow: the sprite's square stays clear around it (an 8-bit picture's
// new palette was all opaque white, which drew a white block), and the two triangles cover about
// their area (2 x 16 x 36 / 2 = 576 pixels) in one colour, centre included.
TEST_F(PlayerInfoTest, ArrowDrawsItsTwoTrianglesAndLeavesTheRestOfItsSquareClear) {
    constexpr uint32_t kArrowGround = 0xFF204060u;
    CImage* savedBackBuffer = g_backBuffer;
    auto screen = std::make_unique<CImage>(1024, 768, 32);
    screen->Fill(kArrowGround);
    g_backBuffer = screen.get();
    {
        CPlayerInfoArrow arrow(300, 300);
        arrow.Draw(0);
    }
    g_backBuffer = savedBackBuffer;
    // Placed with its centre at (332, 268): the square is (300, 236) to (364, 300).
    const CPoint centre = CPoint(332, 268);
    const uint32_t colour = screen->GetPixel(centre.x, centre.y);
    EXPECT_NE(colour, kArrowGround);
    int coloured = 0;
    int other = 0;
    for (int y = 236; y < 300; ++y)
        for (int x = 300; x < 364; ++x) {
            const uint32_t pixel = screen->GetPixel(x, y);
            coloured += pixel == colour ? 1 : 0;
            other += pixel != colour && pixel != kArrowGround ? 1 : 0;
        }
    EXPECT_GT(coloured, 450);
    EXPECT_LT(coloured, 700);
    EXPECT_EQ(other, 0);
    for (const CPoint corner : {CPoint(301, 237), CPoint(362, 237), CPoint(301, 298), CPoint(362, 298)})
        EXPECT_EQ(screen->GetPixel(corner.x, corner.y), kArrowGround) << corner.x << "," << corner.y;
}

TEST(PlayerInfoArrowTest, AngleTurnsClockwiseFromUpAndIsZeroOnTheTarget) {
    struct Case {
        CPoint to;
        int angle;
    };
    const Case kCases[] = {{{0, -10}, 0}, {{10, 0}, 90}, {{0, 10}, 180}, {{-10, 0}, 270}, {{10, 10}, 135}, {{0, 0}, 0}};
    for (const Case& c : kCases) EXPECT_EQ(CPlayerInfoArrow::AngleTo(CPoint(0, 0), c.to), c.angle) << c.to.x << "," << c.to.y;
}

}  // namespace
