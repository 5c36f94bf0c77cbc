// The player's path layer: armies and air units travelling aboard ships stand in no province, so
// the player draws their paths itself, and only where the map shows units.
#include "core/Keywords.h"
#include "engine/draw/Arrow.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Video.h"
#include "events/Scheduler.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/MapModes.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kPathLayer = 1;
constexpr uint32_t kPathBackground = 0x00102030;

// A screen of 1024 x 768 whose view shows the map from its (0, 0) at full size; the sample world's
// arrow pictures. Provinces: 2 sea at (100, 300), 3 and 4 land at (400, 300) and (700, 300).
class CarriedPathsTest : public ::testing::Test {
protected:
    CarriedPathsTest() : m_map(6), m_army(1), m_air(1), m_fleet(1) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        // The video makes its own back buffer only where none is set: the one found is put aside
        // and given back, so that no buffer outlives the tests.
        m_savedBackBuffer = g_backBuffer;
        g_backBuffer = nullptr;
        g_video = new CVideo;
        m_open = g_video->SetVideoMode(1024, 768, 16, 1);
        LoadMapArrowGraphics();
        m_savedView = g_viewRect;
        m_savedCentre = g_mapCentre;
        m_savedZoom = g_mapZoom;
        m_savedFlags = g_mapModeFlags;
        g_viewRect = CRect(0, 0, 1023, 767);
        g_mapCentre = CPoint(1023 / 2, 767 / 2);
        g_mapZoom = 0;
        m_savedGlobal = g_global;
        g_global = &m_global;
        g_settings = &m_settings;
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_player = std::make_unique<CVQPlayer>(1);
        m_saved = g_countries[1];
        g_countries[1] = m_player.get();
        m_map.SetRow(2, {kTerrainSea, 3, {100, 300}});
        m_map.SetRow(3, {kTerrainClear, 2, {400, 300}});
        m_map.SetRow(4, {kTerrainClear, 2, {700, 300}});
        m_fleet.SetLocation(2);
        for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_fleet), static_cast<CVQUnit*>(&m_army),
                              static_cast<CVQUnit*>(&m_air)})
            m_player->GetUnitList().AddTail(unit);
        g_mapModeFlags = 1;
        m_player->m_activeWindowNumber = 0;
    }
    ~CarriedPathsTest() override {
        for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_army), static_cast<CVQUnit*>(&m_air)}) {
            unit->m_carrier = nullptr;
            unit->m_path.clear();
        }
        m_player->GetUnitList().RemoveAll();
        for (CVQUnit* unit : {static_cast<CVQUnit*>(&m_fleet), static_cast<CVQUnit*>(&m_army),
                              static_cast<CVQUnit*>(&m_air)})
            unit->SetLocation(0);
        g_countries[1] = m_saved;
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        g_settings = nullptr;
        g_global = m_savedGlobal;
        g_viewRect = m_savedView;
        g_mapCentre = m_savedCentre;
        g_mapZoom = m_savedZoom;
        g_mapModeFlags = m_savedFlags;
        g_scheduler.RemoveAll();
        FreeMapArrowGraphics();
        CloseVideo();
        delete g_video;
        g_video = nullptr;
        DeletePaletteDB();
        ClearImageCache();
        g_backBuffer = m_savedBackBuffer;
        SetDataRoot({});
    }

    // The unit aboard the fleet at sea, bound for provinces 3 and 4.
    void Embark(CVQUnit& unit) {
        unit.m_carrier = &m_fleet;
        unit.m_path = {3, 4};
    }

    // Whether the path layer drew over the two legs and left the far corner alone.
    bool DrawsThePath() {
        g_backBuffer->Fill(kPathBackground);
        const uint32_t background = g_backBuffer->GetPixel(0, 767);
        m_player->Draw(kPathLayer);
        EXPECT_EQ(g_backBuffer->GetPixel(900, 700), background);
        return g_backBuffer->GetPixel(250, 297) != background && g_backBuffer->GetPixel(550, 300) != background;
    }

    CProvinceFixture m_map;
    CVQLandUnit m_army;
    CVQAirUnit m_air;
    CVQNavalUnit m_fleet;
    CVQGlobal m_global;
    CSettings m_settings;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
    CVQCountry* m_saved = nullptr;
    CVQGlobal* m_savedGlobal = nullptr;
    CImage* m_savedBackBuffer = nullptr;
    bool m_open = false;
    CRect m_savedView;
    CPoint m_savedCentre;
    int m_savedZoom = 0;
    uint32_t m_savedFlags = 0;
};

TEST_F(CarriedPathsTest, OnlyPathsOfUnitsAboardShowWhereTheMapShowsUnits) {
    ASSERT_TRUE(m_open);
    ASSERT_NE(g_arrowSprite, nullptr);
    struct Case {
        const char* name;
        bool army;          // the army, else the air unit
        bool aboard;        // else standing in province 2 with the same path
        uint32_t flags;     // the map mode's display flags
        int window;         // the side window shown
        bool drawn;
    };
    const Case cases[] = {
        {"army aboard", true, true, 1, 0, true},
        {"air unit aboard", false, true, 1, 0, true},
        {"army on land: its province draws it", true, false, 1, 0, false},
        {"a map mode without units", true, true, 0, 0, false},
        {"a full-screen window hides the map", true, true, 1, CVQPlayer::kProductionWindow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQUnit& unit = c.army ? static_cast<CVQUnit&>(m_army) : static_cast<CVQUnit&>(m_air);
        if (c.aboard) {
            Embark(unit);
        } else {
            unit.m_path = {3, 4};
            unit.SetLocation(2);
        }
        g_mapModeFlags = c.flags;
        m_player->m_activeWindowNumber = c.window;
        EXPECT_EQ(DrawsThePath(), c.drawn);
        unit.m_carrier = nullptr;
        unit.m_path.clear();
        unit.SetLocation(0);
    }
}

}  // namespace
