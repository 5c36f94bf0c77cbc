// A small province array for tests: `count` provinces and the four border slots after them, made
// and filled through the province's own setters. The array that was there before comes back when
// the fixture ends.
#pragma once

#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "country/Country.h"
#include "engine/draw/UnitSprite.h"
#include "world/Building.h"
#include "world/Port.h"
#include "world/Province.h"

#include <utility>
#include <vector>

// One province row: what the province database gives a province.
struct SProvinceRow {
    int terrain = kTerrainClear;
    int areaIndex = 2;
    CPoint centre;
};

class CProvinceFixture {
public:
    // `count` provinces with their ids; province 0 is sea, every other one clear land of area 2.
    explicit CProvinceFixture(int count) : m_savedArray(g_provinces), m_savedCount(g_provinceCount) {
        g_provinces = nullptr;
        g_provinceCount = 0;
        MakeProvinceArray(count);
        for (int id = 0; id < count + kBorderProvinceCount; ++id) g_provinces[id].SetProvinceId(id);
        if (count > 0) SetRow(0, {kTerrainSea, kAreaNone, {}});
        for (int id = 1; id < count; ++id) SetRow(id, {});
    }
    ~CProvinceFixture() {
        FreeProvinceArray();
        g_provinces = m_savedArray;
        g_provinceCount = m_savedCount;
        if (m_madeSpriteDefinitions) FreeUnitSpriteDefinitions();
    }
    CProvinceFixture(const CProvinceFixture&) = delete;
    CProvinceFixture& operator=(const CProvinceFixture&) = delete;

    CProvince& operator[](int id) { return g_provinces[id]; }

    void SetRow(int id, const SProvinceRow& row) {
        CProvince& p = g_provinces[id];
        p.SetTerrain(row.terrain);
        p.SetGroups(row.areaIndex, 0, 0, 0);
        p.centrePosition = row.centre;
        p.unitPosition = row.centre;
    }

    // Neighbours both ways, as the adjacency tables make them.
    void Link(int a, int b, int kind = kAdjacencyPlain) {
        g_provinces[a].AddNeighbour({b, kind, 0});
        g_provinces[b].AddNeighbour({a, kind, 0});
    }

    // A port opening into the sea province, with its harbour picture; none for sea zone 0.
    void SetPort(int id, int seaZone) {
        // The harbour picture is a unit sprite; tests have no sprite definitions to read.
        if (!g_unitSpriteDefs) {
            g_unitSpriteDefs = std::make_unique<CUnitSpriteDefs>();
            m_madeSpriteDefinitions = true;
        }
        CProvince& p = g_provinces[id];
        p.portSpriteFlag = 1;
        p.SetPortSeaZone(seaZone);
        if (seaZone > 0)
            p.MakePort();
        else
            p.port.reset();
    }

    // Owner and controller by country id; the country must exist (null otherwise).
    void SetOwner(int id, int country) { g_provinces[id].SetOwner(GetCountry(country)); }
    void SetController(int id, int country) { g_provinces[id].SetController(GetCountry(country)); }

    // The combats of a province, oldest first.
    static std::vector<CVQCombat*> Combats(const CProvince& p) {
        std::vector<CVQCombat*> combats;
        if (const CVQCombatList* list = p.GetCombatList())
            for (auto* node = list->GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value) combats.push_back(node->value);
        return combats;
    }
    static int CombatCount(const CProvince& p) { return static_cast<int>(Combats(p).size()); }
    // Ends and deletes every combat of every province.
    static void DeleteCombats() {
        for (int id = 0; id < g_provinceCount; ++id)
            if (CVQCombatList* list = g_provinces[id].GetCombatList())
                for (CVQCombat* combat : Combats(g_provinces[id])) list->RemoveAndDelete(combat);
    }

private:
    CProvince* m_savedArray;
    int m_savedCount;
    bool m_madeSpriteDefinitions = false;
};
