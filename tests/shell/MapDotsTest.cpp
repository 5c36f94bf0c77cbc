/*
 * Checks the dots that mark the provinces of the player's units on the map. Choosing a mode fills
 * the list of provinces from the player's unit list, and locating also schedules an event that
 * later returns the dots to the battle mode. The tests read the list, hand the scheduled event to
 * the player directly instead of letting time pass, and finally look for the drawn pixels in a
 * back buffer of their own. The fixture swaps the global player for its own and puts the old one
 * back.
 */
#include "core/GameDate.h"
#include "core/Keywords.h"
#include "engine/draw/Image.h"
#include "engine/draw/SpriteWorld.h"
#include "engine/draw/Video.h"
#include "world/GameMap.h"
#include "world/MapInit.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "shell/MapDots.h"
#include "shell/Player.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

namespace {

class MapDotsTest : public ::testing::Test {
protected:
    // The units stand in provinces 2, 7, 8 and 3 and join the player's list in that order, which
    // is the order the dots are expected in. The cargo has neither a location nor a place in that
    // list; it is known only through the fleet that carries it.
    MapDotsTest() : m_map(10), m_army(1), m_loadedFleet(1), m_emptyFleet(1), m_air(1) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();  // the player reads the sample world's interface buttons
        g_scheduler.RemoveAll();
        m_savedPlayer = g_player;
        m_player = std::make_unique<CVQPlayer>(1);
        g_player = m_player.get();
        const struct {
            CVQUnit* unit;
            int province;
        } placed[] = {{&m_army, 2}, {&m_loadedFleet, 7}, {&m_emptyFleet, 8}, {&m_air, 3}};
        for (const auto& p : placed) {
            p.unit->SetLocation(p.province);
            m_player->GetUnitList().AddTail(p.unit);
        }
        m_loadedFleet.m_carried.push_back(&m_cargo);
    }
    // The units are members of the fixture, so they are unlinked and never deleted: the cargo
    // leaves its fleet, the units leave their provinces, and RemoveAll empties the player's list
    // before the player goes.
    ~MapDotsTest() override {
        m_loadedFleet.m_carried.clear();
        for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_army), static_cast<CVQUnit*>(&m_loadedFleet),
                              static_cast<CVQUnit*>(&m_emptyFleet), static_cast<CVQUnit*>(&m_air)})
            unit->SetLocation(0);
        m_player->GetUnitList().RemoveAll();
        g_scheduler.RemoveAll();
        g_player = m_savedPlayer;
        m_player.reset();
        SetDataRoot({});
    }

    // Next returns the current entry and moves on, which is why the loop header has no step of its
    // own.
    static std::vector<int> Entries(const CShowDots& dots) {
        std::vector<int> entries;
        for (auto it = dots.GetEntries().Begin(); it.IsValid();) entries.push_back(it.Next().Get());
        return entries;
    }

    CProvinceFixture m_map;
    CVQLandUnit m_army;
    CVQNavalUnit m_loadedFleet;
    CVQNavalUnit m_emptyFleet;
    CVQAirUnit m_air;
    CVQLandUnit m_cargo{1};
    std::unique_ptr<CVQPlayer> m_player;
    CVQPlayer* m_savedPlayer = nullptr;
};

TEST_F(MapDotsTest, EachModeListsTheProvincesOfItsUnitsInListOrderWithTheRedDot) {
    struct Case {
        int mode;
        std::vector<int> entries;
    };
    // Both fleets count as fleets, but only the one in 7 also counts as an army because of its
    // cargo; the empty one in 8 does not. No battle is set up, so that list stays empty.
    const Case cases[] = {
        {CShowDots::kArmies, {2, 7}},  // the army and the fleet that carries one
        {CShowDots::kFleets, {7, 8}},
        {CShowDots::kAirUnits, {3}},
        {CShowDots::kBattles, {}},
    };
    CShowDots& dots = *m_player->GetShowDots();
    for (const Case& c : cases) {
        dots.SetMode(c.mode);  // each call replaces the list of the one before
        EXPECT_EQ(dots.GetMode(), c.mode);
        EXPECT_EQ(Entries(dots), c.entries) << c.mode;
    }
}

TEST_F(MapDotsTest, BothDotPicturesLoad) {
    CShowDots& dots = *m_player->GetShowDots();
    for (int index : {CShowDots::kRedDot, CShowDots::kPinkDot}) {
        // Stops the test before the next line would use a missing sprite.
        ASSERT_NE(dots.GetSprite(index), nullptr);
        EXPECT_NE(dots.GetSprite(index)->GetImage(), nullptr) << index;
    }
}

TEST_F(MapDotsTest, CancelIsALocalEventTenDaysOnThatReturnsThePlayersDotsToBattles) {
    CShowDots& dots = *m_player->GetShowDots();
    dots.SetMode(CShowDots::kFleets);
    dots.ScheduleCancel();
    ASSERT_EQ(g_scheduler.GetCount(), 1);
    // Top leaves the event in the scheduler, which still owns it, so it is neither deleted here
    // nor used after the scheduler is emptied.
    CVQEvent* cancel = g_scheduler.Top();
    EXPECT_EQ(cancel->GetType(), _CVQEVT_CANCEL_SHOWDOT_);
    EXPECT_EQ(cancel->GetAddressee(), m_player->GetID());
    // The dots concern this player's screen only, so the event is run here and not sent to other
    // machines.
    EXPECT_FALSE(cancel->IsSend());
    EXPECT_TRUE(cancel->IsRunLocally());
    // The due time counts from the current game date, in hours.
    EXPECT_EQ(cancel->GetTotalHours(), GetCurrentDate().GetTotalHours() + CShowDots::kLocateHours);

    EXPECT_EQ(m_player->HandleEvent(cancel), 0);
    EXPECT_EQ(dots.GetMode(), CShowDots::kBattles);
    EXPECT_TRUE(Entries(dots).empty());
}

TEST_F(MapDotsTest, SwitchingWindowsForgetsTheDotsAndKeepsTheMode) {
    CShowDots& dots = *m_player->GetShowDots();
    dots.SetMode(CShowDots::kArmies);
    ASSERT_FALSE(Entries(dots).empty());
    // Gives the window number a known value, so that the switch to 11 has a 9 to remember as the
    // previous one.
    m_player->m_activeWindowNumber = 9;
    m_player->ShowWindow(11);
    EXPECT_TRUE(Entries(dots).empty());
    EXPECT_EQ(dots.GetMode(), CShowDots::kArmies);
    EXPECT_EQ(m_player->m_previousWindowNumber, 9);
    EXPECT_EQ(m_player->m_activeWindowNumber, 11);
}

TEST_F(MapDotsTest, LocatingTwiceKeepsTheSecondKindAndTheFirstCancelEndsIt) {
    CShowDots& dots = *m_player->GetShowDots();
    dots.Locate(CShowDots::kArmies);
    dots.Locate(CShowDots::kAirUnits);
    EXPECT_EQ(dots.GetMode(), CShowDots::kAirUnits);
    EXPECT_EQ(Entries(dots), std::vector<int>{3});
    // The second locate does not withdraw the first one's cancel, so two are waiting. The earlier
    // one ends the second locate too, although that was asked for later.
    ASSERT_EQ(g_scheduler.GetCount(), 2);
    EXPECT_EQ(m_player->HandleEvent(g_scheduler.Top()), 0);
    EXPECT_EQ(dots.GetMode(), CShowDots::kBattles);

    // The locate button of the button area is a locate command too.
    g_scheduler.RemoveAll();
    // The scheduler was emptied just before, so the single event counted below is the cancel that
    // this button press scheduled.
    m_player->OnButton(1);
    EXPECT_EQ(dots.GetMode(), CShowDots::kFleets);
    EXPECT_EQ(g_scheduler.GetCount(), 1);
}


// The located dots land on the screen at their provinces' centres, and not under a full-screen
// window.
TEST_F(MapDotsTest, LocatedDotsAreDrawnAtTheirProvincesOnTheMap) {
    // The fixture does not look after the drawing globals, so this test saves them, points them at
    // its own image and restores them at the end.
    auto screen = std::make_unique<CImage>(1024, 768, 32);
    CImage* const savedScreen = g_backBuffer;
    const CPoint savedCentre = g_mapCentre;
    const CRect savedView = g_viewRect;
    const int savedZoom = g_mapZoom;
    g_backBuffer = screen.get();
    g_viewRect = CRect(0, 96, 1024, 768);
    g_mapZoom = 0;
    // Both province boxes set below lie within 140 map units of this centre, so their dots fall
    // inside the view.
    ScrollMapTo(2000, 1500);
    m_map[2].SetBoundingBox(1900, 1400, 1940, 1440);  // the army's province
    m_map[7].SetBoundingBox(2100, 1600, 2140, 1640);  // the loaded fleet's
    constexpr uint32_t kGrey = 0xff808080;
    CShowDots& dots = *m_player->GetShowDots();
    // The dots were made before this back buffer: they draw where the screen now is.
    for (int index : {CShowDots::kRedDot, CShowDots::kPinkDot}) dots.GetSprite(index)->ResetToScreen();
    dots.SetMode(CShowDots::kArmies);
    // Takes the province's centre to the screen and searches the 13 by 13 pixels around it. One
    // pixel that differs from the grey fill counts as a dot, whatever its colour.
    const auto dotAt = [&](int province) {
        CPoint centre;
        GetProvinceCentre(centre, province);
        CPoint at;
        EXPECT_TRUE(MapToScreen(centre, at)) << province;
        for (int y = at.y - 6; y <= at.y + 6; ++y)
            for (int x = at.x - 6; x <= at.x + 6; ++x)
                if (screen->GetPixel(x, y) != kGrey) return true;
        return false;
    };
    struct Case {
        int window;
        bool drawn;
    } const cases[] = {{0, true}, {14, false}, {-1, false}};
    // With window 0 the dots show; 14 and -1 must suppress them. The fill at the start of each
    // round wipes the dots of the round before, which would otherwise still be found.
    for (const Case& c : cases) {
        m_player->m_activeWindowNumber = c.window;
        screen->Fill(kGrey);
        dots.Draw(0);
        EXPECT_EQ(dotAt(2), c.drawn) << c.window;
        EXPECT_EQ(dotAt(7), c.drawn) << c.window;
    }
    m_player->m_activeWindowNumber = 0;
    // The image dies with this test, so the global must stop pointing at it. The map is scrolled
    // back last, once the old view and zoom are in force again.
    g_backBuffer = savedScreen;
    g_viewRect = savedView;
    g_mapZoom = savedZoom;
    ScrollMapTo(savedCentre.x, savedCentre.y);
}

}  // namespace
