// What lies under a screen point of the map for the player at this machine: unit flags, counters
// and pictures, harbours, air bases and provinces, in the order clicks, roll-overs, menus and move
// orders rely on; the window that shows the selection, the return to a saved map view, and the
// river crossed near a point. Reads the map, the units and the settings; changes no game state.
#include "shell/Player.h"

#include "core/List.h"
#include "engine/draw/SpriteWorld.h"
#include "engine/draw/UnitSprite.h"
#include "military/Unit.h"
#include "military/UnitCounterSprites.h"
#include "shell/CheatSwitches.h"
#include "shell/Settings.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/LightMap.h"
#include "world/MapModes.h"
#include "world/MapTables.h"
#include "world/Port.h"
#include "world/Province.h"
#include "world/ProvinceOverlay.h"

#include <algorithm>

namespace {

constexpr uint32_t kUnitsShown = 0x1;  // map display flag: units are drawn and can be hit
constexpr int kUnitWindow = 5;
constexpr int kMultiUnitWindow = 6;
constexpr size_t kRiverNameLimit = 255;
constexpr int kRiverProbe = 3;  // pixels around the point where crossings are looked for

bool FullControl() { return g_cheatFullControl != 0; }

bool CountersShown() { return g_settings && g_settings->GetRecordInt(kSettingsCounters) != 0; }

bool IsCarriedArmy(const CVQUnit& unit) { return unit.IsArmy() && unit.m_carrier != nullptr; }

bool IsVisibleProvince(int id) {
    const CProvince* province = GetProvince(id);
    return province && province->visible;
}

// A unit that has never been drawn has no pictures and cannot be under the point.
bool FlagHit(CVQUnit& unit, int x, int y) {
    if (!unit.HasCounterSprites()) return false;
    CSpriteWorld* flag = unit.GetCounterSprites().flag.get();
    return flag && !flag->IsHidden() && flag->HitTestPixel(x, y);
}

bool CounterHit(CVQUnit& unit, int x, int y) {
    if (!unit.HasCounterSprites()) return false;
    SUnitCounterSprites& sprites = unit.GetCounterSprites();
    if (CountersShown()) return sprites.strip && sprites.strip->HitTestPixel(x, y);
    return sprites.counter && sprites.counter->HitTest(x, y);
}

bool HarbourHit(CProvince& province, int x, int y) { return province.port && province.port->HitTest(x, y); }

// The air base symbol is one shared picture that every province draws at its centre.
bool AirBaseHit(const CProvince& province, int x, int y) {
    CSpriteWorld* symbol = g_mapSymbols.airfield;
    if (!symbol) return false;
    symbol->SetPosition(province.centrePosition.x, province.centrePosition.y);
    return symbol->HitTestPixel(x, y);
}

template <class Visit>
bool ForEachUnit(const CList<CVQUnit*>& units, Visit visit) {
    for (auto* node = units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && visit(*node->value)) return true;
    return false;
}

}  // namespace

int CVQPlayer::ProvinceAtMap(int x, int y) const {
    return m_provinceAtMapPoint ? m_provinceAtMapPoint(x, y) : ProvinceAtMapPoint(x, y);
}

CVQUnit* CVQPlayer::GetHoveredUnit() const {
    return m_hoveredUnit && CVQUnit::IsLiveUnit(m_hoveredUnit) ? m_hoveredUnit : nullptr;
}

void CVQPlayer::SetTargetUnit(const CVQUnit* unit) { m_targetUnit = unit ? CVQID(unit->GetID()) : g_nullID; }

int CVQPlayer::HitTestMap(int x, int y) {
    if (!(g_mapModeFlags & kUnitsShown)) return HitTestProvince(x, y);
    // 2. The markers and bars of the selection lie over everything else.
    if (!m_selection->IsEmpty()) {
        if (CVQUnit* army = m_selection->HitTestCarriedArmy(x, y); army && CanSelectUnit(army)) {
            m_hoveredUnit = army;
            return kHitCarriedArmy;
        }
        if (CVQUnit* unit = m_selection->HitTestStatusBar(x, y); unit && CanSelectUnit(unit)) {
            m_hoveredUnit = unit;
            return kHitOwnUnit;
        }
    }
    const int player = GetIndex();
    const bool fullControl = FullControl();
    auto mine = [&](const CVQUnit& unit) {
        return m_selection->CanSelect(&unit, player, false) || fullControl || unit.m_owner == player;
    };
    // 3 and 4. Flags, of every country's units and then of the fleets in visible ports.
    int answer = kHitNothing;
    auto flagTest = [&](CVQUnit& unit) {
        if (!FlagHit(unit, x, y)) return false;
        m_hoveredUnit = &unit;
        if (!IsCarriedArmy(unit) && mine(unit)) {
            answer = kHitOwnFlag;
            return true;
        }
        // A carried army stands nowhere itself: its ship's province is where it is seen.
        const CVQUnit& standing = IsCarriedArmy(unit) ? *unit.m_carrier : unit;
        if (IsVisibleProvince(standing.GetLocation())) {
            answer = kHitOtherFlag;
            return true;
        }
        return false;
    };
    for (int id = 0; id < kCountryCount; ++id)
        if (g_countries[id] && ForEachUnit(g_countries[id]->GetUnitList(), flagTest)) return answer;
    for (int id = 1; id < g_provinceCount - 1; ++id) {
        CProvince& province = g_provinces[id];
        if (province.port && province.visible && ForEachUnit(province.port->GetFleets(), flagTest)) return answer;
    }
    // 5. The player's own units; a fleet in port through its harbour unless counters show, and an
    // idle air unit only through its air base.
    const bool counters = CountersShown();
    auto ownTest = [&](CVQUnit& unit) {
        if (IsCarriedArmy(unit) || !mine(unit) || (unit.IsAir() && unit.IsAtBaseAndIdle())) return false;
        CProvince* province = unit.GetProvince();
        const bool hit = unit.IsFleet() && province && province->IsLand() && !counters ? HarbourHit(*province, x, y)
                                                                                          : CounterHit(unit, x, y);
        if (hit) m_hoveredUnit = &unit;
        return hit;
    };
    if (ForEachUnit(GetUnitList(), ownTest)) return kHitOwnUnit;
    // 6 and 7. Everyone else's: those the selection may take, then those in visible provinces.
    for (const bool selectable : {true, false}) {
        auto otherTest = [&](CVQUnit& unit) {
            if (!CounterHit(unit, x, y)) return false;
            m_hoveredUnit = &unit;
            const bool canSelect = m_selection->CanSelect(&unit, player, false);
            return selectable ? canSelect : !canSelect && IsVisibleProvince(unit.GetLocation());
        };
        for (int id = 0; id < kCountryCount; ++id) {
            CVQCountry* country = g_countries[id];
            if (country && country != this && ForEachUnit(country->GetUnitList(), otherTest))
                return selectable ? kHitOwnUnit : kHitOtherUnit;
        }
    }
    return HitTestProvince(x, y);
}

int CVQPlayer::HitTestProvince(int x, int y) {
    CPoint map;
    ScreenToMap(map, x, y);
    m_hoveredProvince = ProvinceAtMap(map.x, map.y);
    // The last slot of the array stands for every point off the map.
    if (m_hoveredProvince <= 0 || m_hoveredProvince >= g_provinceCount - 1) return kHitNothing;
    CProvince& province = g_provinces[m_hoveredProvince];
    const bool sea = province.IsWater();
    auto harbourBeside = [&](bool withShips) {
        for (int i = 0; i < province.GetNeighbourCount(); ++i) {
            CProvince* neighbour = GetProvince(province.GetNeighbourId(i));
            if (!neighbour || !neighbour->port) continue;
            if (withShips && (!neighbour->visible || neighbour->port->GetFleets().IsEmpty())) continue;
            if (!HarbourHit(*neighbour, x, y)) continue;
            m_hoveredProvince = neighbour->provinceId;
            return true;
        }
        return false;
    };
    if (sea && harbourBeside(true)) return kHitHarbour;
    const CVQCountry* controller = province.GetController();
    if (controller && (controller->MayEnterTerritoryOf(GetIndex()) || FullControl())) {
        if (province.GetBuilding(kBuildingTypeAirBase).size > 0.0f && AirBaseHit(province, x, y))
            return kHitAirBase;
    }
    if (!sea) {
        if (!province.GetOwner()) return kHitFreeLand;
        return province.GetOwner() == this ? kHitOwnLand : kHitForeignLand;
    }
    return harbourBeside(false) ? kHitHarbour : kHitSea;
}

void CVQPlayer::ShowSelectionWindow() {
    const int count = m_selection->GetCount();
    ShowWindow(count == 0 ? 0 : count == 1 ? kUnitWindow : kMultiUnitWindow);
}

void CVQPlayer::RestorePreviousMapView() {
    if (m_savedMapViews.empty()) return;
    const SSavedMapView view = m_savedMapViews.back();
    m_savedMapViews.pop_back();
    SetMapMode(GetIndex(), view.mode);
    g_mapModeFlags = view.flags;
    g_mapModeCountry = view.country;
    g_mapDirty = true;
    UpdateVisibility();
}

std::string CVQPlayer::GetRiverNameAt(int x, int y) const {
    auto landInRange = [](int id) {
        const CProvince* province = id > 0 && id < g_provinceCount ? &g_provinces[id] : nullptr;
        return province && province->IsLand() ? province : nullptr;
    };
    CPoint map;
    ScreenToMap(map, x, y);
    const int p = ProvinceAtMap(map.x, map.y);
    const CProvince* here = landInRange(p);
    if (!here) return {};
    for (int dy = -kRiverProbe; dy <= kRiverProbe; dy += kRiverProbe) {
        for (int dx = -kRiverProbe; dx <= kRiverProbe; dx += kRiverProbe) {
            if (dx == 0 && dy == 0) continue;
            const int q = ProvinceAtMap(map.x + dx, map.y + dy);
            if (q == p || !landInRange(q)) continue;
            for (int i = 0; i < here->GetNeighbourCount(); ++i) {
                const SNeighbour& record = here->GetNeighbour(i);
                if (record.id != q || record.kind != kAdjacencyRiver) continue;
                if (const RiverInfo* river = FindRiver(p, q))
                    return river->name.substr(0, std::min(river->name.size(), kRiverNameLimit));
            }
        }
    }
    return {};
}
