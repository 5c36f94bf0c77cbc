// The land-war test world: two computer countries at war on a strip of two rows of six land
// provinces, with a river, a fort, mixed terrain and a strait between two ports.
//
//     1   2   3 ~ 4   5   6        ~ river between 3 and 4
//     7   8   9 | 10  11  12       province 4 has a land fort, 9 is forest, 10 hills, 12 mountain
//     13 (sea) lies beside the ports 7 and 12
//
// Columns 1-3 belong to the first country (its capital 1), 4-6 to the second (capital 6); every
// land province has infrastructure 1. The combat values the front reads are set to round figures.
#pragma once

#include "AIWorld.h"

#include "ai/Preferences.h"
#include "ai/operations/Front.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "world/Building.h"

#include <functional>

namespace front_world {

using namespace ai_world;

// Notes each step order as (unit id, province) without moving anything.
class CFrontMoveServer : public CVQUnitServer {
public:
    int HandleEvent(CVQEvent* event) override {
        if (event->GetType() != _CVQEVT_UNITMOVE_ADD_DEST_) return CVQUnitServer::HandleEvent(event);
        const auto order = DecodeEvent<CVQUnitMoveAddDestEventData>(*event);
        orders.emplace_back(order.unit.id, order.province);
        if (onOrder) onOrder(order.unit.id, order.province);
        return 3;
    }
    // The last province the unit was ordered to; 0 when none.
    int LastOrderFor(const CVQUnit& unit) const {
        int last = 0;
        for (const auto& [id, province] : orders)
            if (id == unit.GetID().id) last = province;
        return last;
    }
    std::vector<std::pair<int, int>> orders;
    // Runs after each order is noted: what the order's arrival would set off in a whole game.
    std::function<void(int unit, int province)> onOrder;
};

class CFrontWorldTest : public CAIWorldTest {
protected:
    static constexpr int kStripProvinces = 14;
    static constexpr int kStrait = 13;
    static constexpr int kFirstCapital = 1;
    static constexpr int kSecondCapital = 6;

    void SetUp() override {
        CAIWorldTest::SetUp();
        for (auto& area : m_areas) area.provinces.RemoveAll();
        m_map.reset();
        m_map = std::make_unique<CProvinceFixture>(kStripProvinces + 1);
        for (int id = 1; id <= 12; ++id) {
            m_map->SetRow(id, {kTerrainClear, 2, CPoint(((id - 1) % 6) * 100, id > 6 ? 100 : 0)});
            (*m_map)[id].AddBuilding(kBuildingTypeInfrastructure, 1.0f);
            const int owner = (id - 1) % 6 < 3 ? kFirst : kSecond;
            m_map->SetOwner(id, owner);
            m_map->SetController(id, owner);
            CVQLandArea& area = m_areas[owner == kFirst ? 0 : 1];
            area.AddProvince(&(*m_map)[id]);
            (*m_map)[id].area = &area;
        }
        m_map->SetRow(kStrait, {kTerrainSea, kAreaNone, CPoint(300, 200)});
        (*m_map)[kStrait].SetTerrain(kTerrainSea);
        for (int row = 0; row < 2; ++row)
            for (int col = 1; col < 6; ++col)
                m_map->Link(row * 6 + col, row * 6 + col + 1, row == 0 && col == 3 ? kAdjacencyRiver : kAdjacencyPlain);
        for (int col = 1; col <= 6; ++col) m_map->Link(col, col + 6);
        m_map->Link(7, kStrait);
        m_map->Link(12, kStrait);
        m_map->SetPort(7, kStrait);
        m_map->SetPort(12, kStrait);
        (*m_map)[4].AddBuilding(kBuildingTypeLandFort, 2.0f);
        (*m_map)[9].SetTerrain(kTerrainForest);
        (*m_map)[10].SetTerrain(kTerrainHills);
        (*m_map)[12].SetTerrain(kTerrainMountain);
        AI(kFirst).capital = kFirstCapital;
        AI(kSecond).capital = kSecondCapital;
        for (int id : {kFirst, kSecond})
            if (!AI(id).ai) AI(id).ai = std::make_unique<CVQPreferences>();
        SetWar(kFirst, kSecond, true);
        g_global->miscCombat[19] = 0.5f;   // several directions
        g_global->miscCombat[20] = 0.25f;  // encirclement
        g_global->miscCombat[21] = 1.0f;   // fort level
        g_global->miscCombat[30] = 4.0f;   // command limits by rank, 0 to 3
        g_global->miscCombat[31] = 4.0f;
        g_global->miscCombat[32] = 4.0f;
        g_global->miscCombat[33] = 4.0f;
        g_global->miscCombat[42] = 2.0f;   // HQ command factor
        g_global->miscCombat[94] = 0.0f;   // no stacking cut unless a test sets one
        CreateSessionServers();
        delete g_unitServer;
        g_unitServer = m_moves = new CFrontMoveServer();
    }

    void TearDown() override {
        DeleteSessionServers();
        for (int id = 1; id < kStripProvinces; ++id) (*m_map)[id].area = nullptr;
        CAIWorldTest::TearDown();
    }

    CFrontMoveServer* m_moves = nullptr;

    void SetWar(int a, int b, bool war) {
        AI(a).GetRelation(b).war = war ? 1 : 0;
        AI(b).GetRelation(a).war = war ? 1 : 0;
    }

    // A land unit of the country with `divisions` infantry divisions of fixed values.
    CVQUnit& AddArmy(int owner, int province, int divisions, int type = 0) {
        CVQUnit& unit = AddUnit(kUnitLand, owner, province, type);
        while (unit.m_divisions.size() > static_cast<size_t>(divisions)) (void)unit.TakeDivision(unit.m_divisions.back().get());
        while (unit.m_divisions.size() < static_cast<size_t>(divisions)) unit.AddDivision(type, "Division");
        for (auto& d : unit.m_divisions) {
            d->m_organisation = d->m_maxOrganisation = 60.0f;
            d->m_defensiveness = 6.0f;
            d->m_toughness = 4.0f;
            d->m_softAttack = 3.0f;
            d->m_hardAttack = 1.0f;
        }
        return unit;
    }

    // An army whose divisions the garrison rates: each costs 10 days at 1 a day.
    CVQUnit& AddRatedArmy(int owner, int province, int divisions, int type = 0) {
        CVQUnit& unit = AddArmy(owner, province, divisions, type);
        for (auto& division : unit.m_divisions) {
            division->m_statsDirty = false;
            division->m_buildDays = 10.0f;
            division->m_dailyCost = 1.0f;
            division->m_softness = 0.0f;
        }
        return unit;
    }

    // A started front of the first country over the provinces, owned by its king.
    CFront& MakeFront(std::initializer_list<int> provinces, int country = kFirst) {
        CAIKing& king = AI(country).HasKing() && King(country).IsActive() ? King(country) : StartKing(country);
        auto* front = new CFront(&king);
        front->SetOwner(&king);
        king.AddPeon(front);
        king.AddFront(front);
        for (int id : provinces) front->AddProvince(id);
        front->homeArea = front->GetFirstArea();
        front->Start();
        return *front;
    }
};

}  // namespace front_world
