// The map modes drawn for the local player: supply, each land province shaded by the player's
// supply value there and coloured by whether the player's units are supplied in it, with convoy
// routes taken off the map when the map leaves it; and deployment, the provinces where one of
// the items the player is placing may go.
#include "world/MapModes.h"

#include "ProvinceFixture.h"
#include "core/Identity.h"
#include "country/economy/Development.h"
#include "engine/draw/Arrow.h"
#include "engine/draw/DisplayList.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "shell/Player.h"
#include "world/AreaGraph.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kSupplyModeNumber = 9;
constexpr int kDeploymentModeNumber = 5;

class PlayerMapModeTest : public ::testing::Test {
protected:
    PlayerMapModeTest() : m_map(8) {
        m_savedGlobal = g_global;
        g_global = &m_global;
        m_savedPlayer = g_player;
        m_player = std::make_unique<CVQPlayer>(1);
        g_player = m_player.get();
        m_other.SetID(CVQID(kIdTypeCountry, 2));
        for (int id : {1, 2}) m_savedCountries[id] = g_countries[id];
        g_countries[1] = m_player.get();
        g_countries[2] = &m_other;
        // 1-2-3 the player's (capital 1), 4-5 another country's, 6 nobody's, 7 sea.
        for (int id = 1; id < 6; ++id) m_map.Link(id, id + 1);
        m_map.SetRow(7, {kTerrainSea, 3, {}});
        for (int id = 1; id <= 5; ++id) Capture(id, id <= 3 ? m_player.get() : &m_other);
        RebuildAreas();
        m_player->capital = 1;
        for (int id = 1; id <= 5; ++id) m_map[id].RecomputeLandArea();
        // The colours, not the fog, are under test: the whole map is in sight unless a case
        // turns the fog on.
        g_cheatNoFog = 1;
        for (int id = 0; id < 8; ++id) m_map[id].visible = 1;
        m_player->tcCapacity = 1;  // the whole transport capacity free
        g_selectedProvince = 0;
    }
    ~PlayerMapModeTest() override {
        g_cheatNoFog = 0;
        g_mapMode = 0;
        g_mapModeCountry = 0;
        g_mapModeFlags = 0;
        g_selectedProvince = 1;
        g_mapDirty = true;
        DestroyAllAreas();
        for (int id = 0; id < 8; ++id) m_map[id].SetController(nullptr), m_map[id].SetOwner(nullptr);
        for (int id : {1, 2}) g_countries[id] = m_savedCountries[id];
        g_player = m_savedPlayer;
        g_global = m_savedGlobal;
        ResetIdentityMaps();
    }
    void Capture(int id, CVQCountry* country) {
        CProvince& p = m_map[id];
        UpdateAreasOnControllerChange(&p, country, p.GetController());
        p.AssignController(country);
        p.SetController(country);
        p.SetOwner(country);
    }
    // The player's supply value in the province becomes v (efficiency x transport ratio 1).
    void SetSupplyValue(int province, float v) {
        m_player->supplyReach[province] = static_cast<int>(v * 100.0f);
    }

    CProvinceFixture m_map;
    CVQGlobal m_global;
    CVQGlobal* m_savedGlobal = nullptr;
    std::unique_ptr<CVQPlayer> m_player;
    CVQPlayer* m_savedPlayer = nullptr;
    CVQCountry m_other;
    CVQCountry* m_savedCountries[3] = {};
};

TEST_F(PlayerMapModeTest, LandIsShadedByTheSupplyValueAndColouredBySupply) {
    ASSERT_TRUE(m_map[3].IsSuppliedFor(m_player.get()));
    ASSERT_FALSE(m_map[5].IsSuppliedFor(m_player.get()));
    struct Case {
        const char* what;
        int province;
        float v;
        bool prioritized;
        int slot, shade;
    };
    const Case cases[] = {
        {"supplied, low", 3, 10.0f, false, 16, 10},         // 10 / 60 x 62
        {"supplied, middle", 3, 30.0f, false, 22, 10},      // 5 / 60 x 62 + 5
        {"supplied, just 25", 3, 25.0f, false, 22, 5},
        {"supplied, high", 3, 55.0f, false, 1, 45},         // 55 / 75 x 62
        {"supplied, very high", 3, 200.0f, false, 1, 0},    // below 0, limited
        {"supplied and prioritized", 3, 10.0f, true, 3, 10},
        {"not supplied, some value", 5, 30.0f, false, 22, 31},
        {"not supplied, nothing", 5, 0.0f, false, 16, 0},
        {"prioritized but foreign", 5, 0.0f, true, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSupplyValue(c.province, c.v);
        m_map[c.province].prioritized = c.prioritized ? 1 : 0;
        SetMapMode(1, kSupplyModeNumber);
        EXPECT_EQ(m_map[c.province].colourSlot, c.slot);
        EXPECT_EQ(m_map[c.province].mapColour, c.shade);
        m_map[c.province].prioritized = 0;
    }
    // The transport ratio scales the value: half the capacity free halves it.
    m_player->tcUsed = 2;
    SetSupplyValue(3, 60.0f);
    SetMapMode(1, kSupplyModeNumber);
    EXPECT_EQ(m_map[3].colourSlot, 22) << "30 after the transport ratio";
    // A province out of sight keeps the fog bit on its scale.
    g_cheatNoFog = 0;
    SetSupplyValue(5, 60.0f);
    SetMapMode(1, kSupplyModeNumber);
    EXPECT_EQ(m_map[5].colourSlot, 22 + kFogSlot);
}

TEST_F(PlayerMapModeTest, WithoutAPlayerLandShowsUnsupplied) {
    SetSupplyValue(3, 55.0f);
    g_player = nullptr;
    SetMapMode(1, kSupplyModeNumber);
    EXPECT_EQ(m_map[3].colourSlot, 16);
    EXPECT_EQ(m_map[3].mapColour, 0);
}

bool IsOnDisplayList(const CDisplayList& list, const CDrawable* drawable) {
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->drawable == drawable) return true;
    return false;
}

TEST_F(PlayerMapModeTest, LeavingTheSupplyModeTakesConvoyRoutesOffTheMap) {
    CDisplayList list;
    CDisplayList* savedList = g_displayList;
    g_displayList = &list;
    CVQCountry rebels;
    rebels.SetID(CVQID(kIdTypeCountry, kRebelCountry));
    CVQCountry* savedRebels = g_countries[kRebelCountry];
    g_countries[kRebelCountry] = &rebels;
    auto* own = new CConvoy;  // owned by the country's list
    auto* rebel = new CConvoy;
    m_player->convoys.AddTail(own);
    rebels.convoys.AddTail(rebel);
    for (CConvoy* convoy : {own, rebel}) {
        convoy->GetRouteArrow()->AddPoint(100, 100);
        convoy->GetRouteArrow()->AddPoint(400, 300);
        convoy->GetRouteArrow()->Build();
        list.Add(convoy->GetRouteArrow(), 350, 0);
    }
    struct Step {
        int mode;
        bool shown;
    };
    // Only a change away from mode 9 hides the routes.
    const Step steps[] = {{1, true}, {kSupplyModeNumber, true}, {kSupplyModeNumber, true}, {0, false}};
    for (const Step& step : steps) {
        SetMapMode(1, step.mode);
        EXPECT_EQ(IsOnDisplayList(list, own->GetRouteArrow()), step.shown) << "mode " << step.mode;
    }
    EXPECT_EQ(own->GetRouteArrow()->GetLegCount(), 0) << "the points are forgotten";
    EXPECT_TRUE(IsOnDisplayList(list, rebel->GetRouteArrow())) << "the rebels' convoys are left alone";
    list.RemoveDrawable(rebel->GetRouteArrow());
    g_countries[kRebelCountry] = savedRebels;
    g_displayList = savedList;
}

TEST_F(PlayerMapModeTest, DeploymentMarksWhereAPendingOrPickedItemMayGo) {
    CDivisionDevelopment army;
    army.type = 0;  // infantry
    army.SetID(CVQID(kDevelopmentIdType, 901));
    CDivisionDevelopment fleet;
    fleet.type = 21;
    fleet.SetID(CVQID(kDevelopmentIdType, 902));
    m_map[2].hasNavalBase = 1;
    auto slots = [this] {
        SetMapMode(1, kDeploymentModeNumber);
        std::vector<int> slots;
        for (int id = 0; id < 8; ++id) slots.push_back(m_map[id].colourSlot);
        return slots;
    };
    // Nothing pending: water scale 23, land 8; fogged 40 where the player cannot see.
    EXPECT_EQ(slots(), (std::vector<int>{23, 8, 8, 8, 8, 8, 8, 23}));
    g_cheatNoFog = 0;
    EXPECT_EQ(slots()[6], 40) << "nobody's land two provinces beyond the player's";
    g_cheatNoFog = 1;
    // An army goes to the player's own land.
    m_player->m_pendingDevelopment = army.GetID();
    EXPECT_EQ(slots(), (std::vector<int>{23, 1, 1, 1, 8, 8, 8, 23}));
    // A picked fleet needs a naval base; a pending item that is gone counts as none.
    m_player->m_pendingDevelopment = CVQID(kDevelopmentIdType, 999);
    m_player->m_pickedDevelopments.AddTail(fleet.GetID());
    EXPECT_EQ(slots(), (std::vector<int>{23, 8, 1, 8, 8, 8, 8, 23}));
    m_player->m_pickedDevelopments.RemoveAll();
    // Without a player nothing may be placed.
    g_player = nullptr;
    EXPECT_EQ(slots()[1], 8);
}

}  // namespace
