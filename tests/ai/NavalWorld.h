// The naval AI's test world: two computer countries on one coast, with three ports and four sea
// areas.
//
//     land:  1 (first's capital, port on 5)   2 (first's, port on 6)   3 (second's, port on 7)   4 (second's capital)
//     sea:   9 (West) - 5 - 6 (North) - 7 - 8 (South)
//
// Every port has a naval base; land provinces stand 300 map pixels apart, each sea 100 below. Fleets are made by the
// country's own creation event, so the game owns them as it owns the admiral's new fleets. The
// unit server only notes the move orders. A test that needs sailing distances makes the table.
#pragma once

#include "FrontWorld.h"

#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "ai/operations/Admiral.h"
#include "world/Areas.h"
#include "world/NavalDistance.h"

#include <initializer_list>

namespace naval_world {

using namespace ai_world;
using front_world::CFrontMoveServer;

// The sailing-distance matrix for one test; every pair not set is 0.
struct SNavalTable {
    SNavalTable() {
        FreeNavalDistances();
        g_navalDistance = new float[static_cast<size_t>(kNavalTableSide) * kNavalTableSide]();
    }
    ~SNavalTable() { FreeNavalDistances(); }
    SNavalTable(const SNavalTable&) = delete;
    SNavalTable& operator=(const SNavalTable&) = delete;
    static void Set(int a, int b, float d) {
        g_navalDistance[static_cast<size_t>(a) * kNavalTableSide + b] = d;
        g_navalDistance[static_cast<size_t>(b) * kNavalTableSide + a] = d;
    }
};

class CNavalWorldTest : public CAIWorldTest {
protected:
    static constexpr int kHomePort = 1;
    static constexpr int kSecondPort = 2;
    static constexpr int kEnemyPort = 3;
    static constexpr int kEnemyCapital = 4;
    static constexpr int kAreaLand = 2, kAreaNorth = 3, kAreaSouth = 4, kAreaWest = 5;

    void SetUp() override {
        CAIWorldTest::SetUp();
        for (auto& area : m_areas) area.provinces.RemoveAll();
        m_map.reset();
        m_map = std::make_unique<CProvinceFixture>(10 + ExtraProvinces());
        m_savedAreas = g_areaTable;
        g_areaTable = CAreaTable();
        g_areaTable.records.resize(6);
        const char* names[6] = {"AREA_-", "AREA_Lake", "AREA_Home", "AREA_North", "AREA_South", "AREA_West"};
        for (int i = 0; i < 6; ++i) {
            g_areaTable.records[static_cast<size_t>(i)].index = i;
            g_areaTable.records[static_cast<size_t>(i)].name = names[i];
        }
        const int areaOf[10] = {0, kAreaLand, kAreaLand, kAreaLand, kAreaLand, kAreaNorth, kAreaNorth, kAreaSouth,
                                kAreaSouth, kAreaWest};
        // Land on one row, 300 pixels apart; each sea on the row below its port, West left of 5.
        const int xOf[10] = {0, 300, 600, 900, 1200, 300, 600, 900, 1200, 0};
        for (int id = 1; id < 10; ++id) {
            const bool sea = id >= 5;
            m_map->SetRow(id, {sea ? kTerrainSea : kTerrainClear, areaOf[id], CPoint(xOf[id], sea ? 100 : 0)});
            (*m_map)[id].SetTerrain(sea ? kTerrainSea : kTerrainClear);
            (*m_map)[id].SetAreaIndex(areaOf[id]);
            (*m_map)[id].seaIndex = id;
            g_areaTable.records[static_cast<size_t>(areaOf[id])].provinces.push_back(&(*m_map)[id]);
        }
        g_areaTable.records[kAreaNorth].neighbours = {kAreaSouth, kAreaWest};
        g_areaTable.records[kAreaSouth].neighbours = {kAreaNorth};
        g_areaTable.records[kAreaWest].neighbours = {kAreaNorth};
        for (auto [a, b] : {std::pair{1, 2}, {2, 3}, {3, 4}, {1, 5}, {2, 6}, {3, 7}, {5, 6}, {6, 7}, {7, 8}, {5, 9}})
            m_map->Link(a, b);
        for (auto [port, sea] : {std::pair{kHomePort, 5}, {kSecondPort, 6}, {kEnemyPort, 7}}) {
            m_map->SetPort(port, sea);
            (*m_map)[port].AddBuilding(kBuildingTypeNavalBase, 2.0f);
            (*m_map)[port].hasNavalBase = 1;
            (*m_map)[port].coastal = 1;
        }
        for (int id = 1; id <= 4; ++id) {
            const int owner = id <= 2 ? kFirst : kSecond;
            m_map->SetOwner(id, owner);
            m_map->SetController(id, owner);
            m_areas[owner == kFirst ? 0 : 1].AddProvince(&(*m_map)[id]);
            (*m_map)[id].area = &m_areas[owner == kFirst ? 0 : 1];
        }
        m_areas[0].mainProvince = 1;
        m_areas[1].mainProvince = 4;
        AI(kFirst).capital = kHomePort;
        AI(kSecond).capital = kEnemyCapital;
        for (int id : {kFirst, kSecond}) {
            if (!AI(id).ai) AI(id).ai = std::make_unique<CVQPreferences>();
            AI(id).ownedprovinces.clear();
            AI(id).controlledprovinces.clear();
        }
        for (int id = 1; id <= 4; ++id) {
            const int owner = id <= 2 ? kFirst : kSecond;
            AI(owner).ownedprovinces.push_back(id);
            AI(owner).controlledprovinces.push_back(id);
        }
        Prefs().base = {kHomePort, kSecondPort};
        CreateSessionServers();
        delete g_unitServer;
        g_unitServer = m_moves = new CFrontMoveServer();
    }

    void TearDown() override {
        DeleteSessionServers();
        for (int id = 1; id <= 4; ++id) (*m_map)[id].area = nullptr;
        FreeNavalDistances();
        CAIWorldTest::TearDown();
        g_areaTable = m_savedAreas;
    }

    // Provinces from 10 on that a test's own fixture lays out; the world leaves them alone.
    virtual int ExtraProvinces() const { return 0; }

    CVQAdmiralPrefs& Prefs(int country = kFirst) { return AI(country).ai->admiral; }

    void SetWar(bool war) {
        for (auto [a, b] : {std::pair{kFirst, kSecond}, {kSecond, kFirst}}) AI(a).GetRelation(b).war = war ? 1 : 0;
        AI(kFirst).SetWarSummary(war ? 1 : 0);
        AI(kSecond).SetWarSummary(war ? 1 : 0);
    }

    // A started admiral of the first country, owned by its king (the king is started inactive
    // otherwise: only the admiral runs).
    CAIAdmiral& StartAdmiral(int country = kFirst) {
        CAIKing& king = King(country);
        auto* admiral = new CAIAdmiral(&king);
        admiral->SetOwner(&king);
        king.AddPeon(admiral);
        admiral->Start();
        return *admiral;
    }

    // A fleet of the country made by its creation event, with one ship of each type listed;
    // every ship at full strength and organisation 50.
    CVQUnit& AddFleet(int owner, int province, std::initializer_list<int> ships) {
        ++g_nextDynamicId.id;
        const CVQID id = g_nextDynamicId;
        AI(owner).PostCreateFleet(province, id, CVQID(), "");
        CVQUnit* fleet = CVQUnit::Find(id);
        EXPECT_NE(fleet, nullptr) << "the creation event made no fleet";
        for (int type : ships) {
            CDivision* ship = fleet->AddDivision(type, "Ship");
            ship->m_organisation = ship->m_maxOrganisation = 50.0f;
            ship->m_strength = ship->m_maxStrength = 100.0f;
            ship->m_seaAttack = ship->m_seaDefence = 5.0f;
            ship->m_subAttack = type == kShipDestroyer ? 2.0f : 0.0f;
            ship->m_range = 10000.0f;
        }
        fleet->m_base = GetProvince(province) && GetProvince(province)->HasPort() ? province : kHomePort;
        return *fleet;
    }

    // The ship types of the fleet, in order.
    static std::vector<int> Types(const CVQUnit& fleet) {
        std::vector<int> types;
        for (const auto& ship : fleet.m_divisions) types.push_back(ship->m_type);
        return types;
    }

    CFrontMoveServer* m_moves = nullptr;
    CAreaTable m_savedAreas;
};

}  // namespace naval_world
