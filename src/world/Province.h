// The map provinces as the core and the host servers need them: the province array indexed by
// province id, each province carrying the identity {4, id}, with its owner and controller, its
// kind, its neighbours and area, its port, the units standing in it and the battles fought in
// it. The world map fills the array at start-up; tests fill a few provinces by hand.
#pragma once

#include "world/MapSize.h"

#include "core/GameDate.h"
#include "core/Identity.h"
#include "military/UnitList.h"
#include "combat/CombatList.h"

#include <bitset>
#include <memory>
#include <vector>

constexpr int kNoCountry = -1;

class CVQCountry;
// Terrain numbers of sea provinces.
constexpr int kTerrainSea = 8;
constexpr int kTerrainDeepSea = 9;

class CProvince : public CIdentity {
public:
    // The province with index id; its identity is {4, id}.
    explicit CProvince(int id);
    ~CProvince() override;

    int GetIndex() const { return GetID().id; }

    // 30 creates a battle in the province, 33 deletes one.
    int HandleEvent(CVQEvent* event) override;

    int GetOwner() const { return m_owner; }
    int GetController() const { return m_controller; }
    // The list bookkeeping of a change of owner (controller): the province leaves the old
    // owner's owned (controlled) list and joins the new one's, once; null for none.
    void AssignOwner(CVQCountry* country);
    void AssignController(CVQCountry* country);
    CVQUnitList& GetUnitList() { return m_units; }
    const CVQUnitList& GetUnitList() const { return m_units; }
    CVQCombatList& GetBattleList() { return m_battles; }
    bool IsSea() const { return m_terrain == kTerrainSea || m_terrain == kTerrainDeepSea; }
    bool IsLand() const { return !IsSea(); }
    bool IsAlwaysPassable() const { return m_alwaysPassable; }
    bool IsVisibleTo(int country) const;
    bool HasPort() const { return m_hasPort; }
    // The provinces of the province's area, in id order.
    std::vector<CProvince*> GetAreaProvinces() const;

    // True when the province lies in darkness at that date.
    static bool GetNightState(const CProvince* province, const CGameDate& date);
    // The country that takes control when `country` captures the province.
    static int GetCaptor(const CProvince* province, int country);
    // Carries the capture out: the captor takes control of the province.
    static void ResolveCapture(CProvince* province, int captor);

    int m_owner = kNoCountry;
    int m_controller = kNoCountry;
    int m_terrain = 0;
    bool m_alwaysPassable = false;
    std::vector<int> m_neighbours;
    int m_area = 0;
    int m_centreX = 0;
    int m_centreY = 0;
    bool m_hasPort = false;
    int m_portSea = 0;       // the sea province the port opens into
    CVQUnitList m_portShips;  // ships lying in the port
    int m_radar = 0;         // radar station level, 0 when none
    bool m_night = false;    // in darkness now (the world's day and night are not computed yet)
    std::bitset<444> m_visibleTo;
    // Hours a unit takes to enter the province (the path search's travel time).
    int m_travelHours = 0;
    int m_captures = 0;  // captures resolved here
    // The countries that may arise from the province by revolt, as often as their creation
    // records name it.
    std::vector<int> m_revoltClaimants;

private:
    CVQUnitList m_units;
    CVQCombatList m_battles{true};
};

// The province array; index = province id.
extern std::vector<std::unique_ptr<CProvince>> g_provinces;

int GetProvinceCount();
// The province of that id; null outside the array (ids arrive from saved games and peers).
CProvince* GetProvince(int id);
