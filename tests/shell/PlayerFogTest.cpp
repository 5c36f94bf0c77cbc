#include "country/diplomacy/Diplomacy.h"
#include "core/Keywords.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/Building.h"
#include "world/MapModes.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr int kFogSea = 3;
constexpr int kFogRadar = 4;
constexpr int kFogRadarSea = 5;
constexpr int kFogAllied = 6;
constexpr int kFogOccupiedOwn = 7;
constexpr int kFogFleetSea = 8;
constexpr int kFogFleetShore = 9;
constexpr int kFogClosed = 10;
constexpr int kFogUnitLand = 11;
constexpr int kFogUnitNeighbour = 12;
constexpr int kFogUnitLake = 13;
constexpr int kFogUnitOcean = 14;

// The player (1) controls 1 (next to foreign land 2 and sea 3) and 4 with a radar next to sea 5;
// ally 3 controls 6; enemy 2 holds 7, which the player owns; a fleet of the player lies in 8 off
// the shore 9; 10 is closed to everyone; an army of the player stands in foreign 11 next to land
// 12, lake 13 and ocean 14.
class PlayerFogTest : public ::testing::Test {
protected:
    PlayerFogTest() : m_map(15), m_fleet(1), m_army(1) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();  // the player reads the interface buttons' file
        g_settings = &m_settings;
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_player = std::make_unique<CVQPlayer>(1);
        m_enemy.SetID(CVQID(kIdTypeCountry, 2));
        m_ally.SetID(CVQID(kIdTypeCountry, 3));
        for (int id = 1; id <= 3; ++id) m_saved[id] = g_countries[id];
        g_countries[1] = m_player.get();
        g_countries[2] = &m_enemy;
        g_countries[3] = &m_ally;
        m_savedMode = g_mapMode;
        g_mapMode = 3;
        for (int id : {kFogSea, kFogRadarSea, kFogFleetSea, kFogUnitOcean}) m_map.SetRow(id, {kTerrainSea, 3, {}});
        m_map.SetRow(kFogUnitLake, {kTerrainInlandWater, kAreaInlandWater, {}});
        for (int id : {2, kFogSea}) m_map.Link(1, id);
        m_map.Link(kFogRadar, kFogRadarSea);
        m_map.Link(kFogFleetSea, kFogFleetShore);
        for (int id : {kFogUnitNeighbour, kFogUnitLake, kFogUnitOcean}) m_map.Link(kFogUnitLand, id);
        for (int id : {1, kFogRadar, kFogClosed}) m_map.SetController(id, 1);
        m_map.SetController(2, 2);
        m_map.SetController(kFogUnitLand, 2);
        m_map.SetController(kFogAllied, 3);
        m_map.SetOwner(kFogOccupiedOwn, 1);
        m_map.SetController(kFogOccupiedOwn, 2);
        m_map[kFogClosed].unenterable = 1;
        auto radar = MakeBuilding(kBuildingTypeRadar);
        radar->size = 1.0f;
        m_map[kFogRadar].SetBuilding(std::move(radar));
        m_player->GetRelation(3).allied = 1;
        m_fleet.SetLocation(kFogFleetSea);
        m_army.SetLocation(kFogUnitLand);
        m_player->GetUnitList().AddTail(&m_fleet);
        m_player->GetUnitList().AddTail(&m_army);
    }
    ~PlayerFogTest() override {
        m_player->GetUnitList().RemoveAll();
        m_fleet.SetLocation(0);
        m_army.SetLocation(0);
        for (int id = 1; id <= 3; ++id) g_countries[id] = m_saved[id];
        g_mapMode = m_savedMode;
        g_cheatNoFog = 0;
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        g_settings = nullptr;
        SetDataRoot({});
    }

    std::string Seen() {
        m_player->UpdateVisibility();
        std::string seen;
        for (int id = 0; id < 15; ++id) {
            const bool fogged = (m_map[id].colourSlot & kFogSlot) != 0;
            if (id != kFogClosed) {
                EXPECT_EQ(fogged, !m_map[id].visible) << "province " << id;
            }
            seen += m_map[id].visible ? '1' : '.';
        }
        return seen;
    }

    CProvinceFixture m_map;
    CSettings m_settings;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
    CVQCountry m_enemy;
    CVQCountry m_ally;
    CVQCountry* m_saved[4] = {};
    CVQNavalUnit m_fleet;
    CVQLandUnit m_army;
    int m_savedMode = 0;
};

TEST_F(PlayerFogTest, ControlAlliesAndUnitsRevealWhatTheirRulesSay) {
    // Fleet of one destroyer: it looks at the shore, not only its own sea.
    m_fleet.AddDivision(25, "Escort");
    struct Case {
        const char* what;
        int mode;
        bool noFog;
        const char* seen;  // provinces 0..14
    } const cases[] = {
        // 1 and its land neighbour 2, not sea 3; the radar's sea 5; the ally's 6; the fleet's 8, 9;
        // the army's 11, 12 and the lake 13, not the ocean 14; never 0, 7 (owned, held by the
        // enemy) or the closed 10.
        {"political map", 3, false, ".11.111.11.111."},
        {"supply map shows all but the closed", 7, false, "1111111111.1111"},
        {"mode 8", 8, false, "1111111111.1111"},
        {"mode 16", 16, false, "1111111111.1111"},
        {"mode 17", 17, false, "1111111111.1111"},
        {"no fog shows even the closed", 3, true, "111111111111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_mapMode = c.mode;
        g_cheatNoFog = c.noFog ? 1 : 0;
        const std::string seen = Seen();
        if (!c.noFog) {
            EXPECT_EQ(m_map[kFogClosed].colourSlot, kUnenterableSlot);
        }
        EXPECT_EQ(seen, c.seen);
    }
}

// An air base (by its built level, even bombed to nothing), a naval base or a radar lets the
// controller see the sea beside the province; without one only its land neighbours show.
TEST_F(PlayerFogTest, BasesAndRadarsLookOutToSea) {
    struct Case {
        const char* what;
        int building;  // 0 for none
        bool navalBase;
        bool seaSeen;
    } const cases[] = {
        {"radar", kBuildingTypeRadar, false, true},
        {"air base bombed to nothing", kBuildingTypeAirBase, false, true},
        {"naval base", 0, true, true},
        {"nothing", 0, false, false},
    };
    g_mapMode = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int type : {kBuildingTypeRadar, kBuildingTypeAirBase}) m_map[kFogRadar].SetBuilding(MakeBuilding(type));
        if (c.building != 0) {
            auto building = MakeBuilding(c.building);
            building->size = 1.0f;
            building->currentSize = 0.0f;
            m_map[kFogRadar].SetBuilding(std::move(building));
        }
        m_map[kFogRadar].hasNavalBase = c.navalBase ? 1 : 0;
        EXPECT_EQ(Seen()[kFogRadarSea] == '1', c.seaSeen);
    }
    m_map[kFogRadar].hasNavalBase = 0;
}

TEST_F(PlayerFogTest, SubmarinesAndMissilesSeeOnlyWhereTheyStand) {
    struct Case {
        const char* what;
        int type;  // the one division of the fleet; -1 none
        bool shoreSeen;
    } const cases[] = {
        {"submarines", 28, false},
        {"nuclear submarines", 29, false},
        {"a destroyer", 25, true},
        {"an empty fleet looks around", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_fleet.m_divisions.clear();
        if (c.type >= 0) m_fleet.AddDivision(c.type, "Ship");
        Seen();
        EXPECT_TRUE(m_map[kFogFleetSea].visible);
        EXPECT_EQ(m_map[kFogFleetShore].visible != 0, c.shoreSeen);
    }
    m_army.m_divisions.clear();
    m_army.AddDivision(19, "Flying bombs");
    Seen();
    EXPECT_TRUE(m_map[kFogUnitLand].visible);
    EXPECT_FALSE(m_map[kFogUnitNeighbour].visible) << "missiles see no neighbour";
}

TEST_F(PlayerFogTest, ComradesUnitsRevealAndOnlyMarksMakeTheFogStale) {
    CVQLandUnit comrade(3);
    comrade.SetLocation(kFogOccupiedOwn);
    m_ally.GetUnitList().AddTail(&comrade);
    EXPECT_EQ(Seen()[kFogOccupiedOwn], '.') << "an ally's unit is not a comrade's";
    m_player->GetRelation(3).sameSide = 1;
    EXPECT_EQ(Seen()[kFogOccupiedOwn], '1');

    // Marks: a relation recomputation, an own or a comrade's unit entering a province; not a
    // stranger's.
    m_player->m_visibilityStale = 0;
    InvalidateVisibilityFor(2);
    EXPECT_FALSE(m_player->m_visibilityStale) << "the enemy's units";
    InvalidateVisibilityFor(3);
    EXPECT_TRUE(m_player->m_visibilityStale) << "a comrade's units";
    m_player->m_visibilityStale = 0;
    m_army.EnterProvince(kFogUnitNeighbour);
    EXPECT_TRUE(m_player->m_visibilityStale) << "the player's own unit moved";
    m_player->m_visibilityStale = 0;
    RecomputeRelationFlags();
    EXPECT_TRUE(m_player->m_visibilityStale) << "alliances and wars recomputed";
    m_ally.GetUnitList().RemoveAll();
    comrade.SetLocation(0);
}

}  // namespace
