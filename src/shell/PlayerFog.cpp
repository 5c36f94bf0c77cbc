// The fog of war of the player at this machine: which provinces it sees now. Display only: the
// pass writes each province's visible byte and the fog bit of its colour slot, which the map
// darkens and the hit tests and move orders read; no game state depends on it.
#include "shell/Player.h"

#include "military/Unit.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/Province.h"

namespace {

// The map modes that show the whole world.
constexpr int kUnfoggedModes[] = {7, 8, 16, 17};

void Reveal(CProvince& province) {
    province.colourSlot &= kFogSlot - 1;
    province.visible = 1;
}

bool ShowsWholeWorld(int mode) {
    for (const int m : kUnfoggedModes)
        if (m == mode) return true;
    return false;
}

// An air base, a naval base or a radar lets the controller see out over the sea.
bool LooksOutToSea(const CProvince& province) {
    return province.GetBuilding(kBuildingTypeAirBase).size > 0.0f || province.hasNavalBase ||
           province.GetBuilding(kBuildingTypeRadar).size > 0.0f;
}

void RevealNeighbours(const CProvince& province, bool seaToo) {
    for (int i = 0; i < province.neighbourRecordCount; ++i) {
        const int id = province.neighbours[i].id;
        if (id <= 0 || id >= g_provinceCount) continue;
        if (seaToo || g_provinces[id].IsLand()) Reveal(g_provinces[id]);
    }
}

// Submarines and missiles see only where they stand; a unit without divisions looks around.
bool SeesOnlyItsProvince(const CVQUnit& unit) {
    if (unit.m_divisions.empty()) return false;
    return (unit.IsFleet() && unit.IsSubmarineFleet()) || unit.HasOnlyMissileDivisions();
}

void RevealAroundUnit(const CVQUnit& unit) {
    const int at = unit.GetLocation();
    if (at <= 0 || at >= g_provinceCount) return;
    Reveal(g_provinces[at]);
    if (SeesOnlyItsProvince(unit)) return;
    const CProvince& province = g_provinces[at];
    for (int i = 0; i < province.neighbourRecordCount; ++i) {
        const int id = province.neighbours[i].id;
        if (id <= 0 || id >= g_provinceCount) continue;
        CProvince& neighbour = g_provinces[id];
        // Water is seen from a unit only where it is inland water.
        if (neighbour.IsLand() || neighbour.HasNoArea()) Reveal(neighbour);
    }
}

}  // namespace

void CVQPlayer::RefreshStaleVisibility() {
    if (!m_visibilityStale) return;
    UpdateVisibility();
    g_mapDirty = true;
}

void CVQPlayer::UpdateVisibility() {
    m_visibilityStale = 0;
    const int count = g_provinceCount;
    if (g_cheatNoFog) {
        for (int id = 0; id < count; ++id) Reveal(g_provinces[id]);
        return;
    }
    const int self = GetIndex();
    if (ShowsWholeWorld(g_mapMode)) {
        for (int id = 0; id < count; ++id) Reveal(g_provinces[id]);
    } else {
        for (int id = 0; id < count; ++id) {
            g_provinces[id].colourSlot |= kFogSlot;
            g_provinces[id].visible = 0;
        }
        for (int id = 1; id < count; ++id) {
            CProvince& province = g_provinces[id];
            const CVQCountry* controller = province.GetController();
            if (controller == this) {
                Reveal(province);
                RevealNeighbours(province, LooksOutToSea(province));
            } else if (controller && GetRelation(controller->GetIndex()).allied) {
                Reveal(province);
            } else if (province.unitList) {
                for (auto* node = province.unitList->GetHeadNode(); node; node = node->next) {
                    const CVQUnit* unit = node->removed ? nullptr : node->value;
                    if (unit && unit->GetControllingCountryId() == self) {
                        Reveal(province);
                        break;
                    }
                }
            }
        }
        for (int id = 0; id < kCountryCount; ++id) {
            const CVQCountry* country = g_countries[id];
            if (!country || (country != this && !GetRelation(id).sameSide)) continue;
            for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value) RevealAroundUnit(*node->value);
        }
    }
    for (int id = 0; id < count; ++id) {
        CProvince& province = g_provinces[id];
        if (!province.unenterable) continue;
        province.mapColour = 0;
        province.colourSlot = kUnenterableSlot;
        province.visible = 0;
    }
}

void InvalidateVisibilityFor(int countryId) {
    if (!g_player || countryId < 0 || countryId >= kCountryCount) return;
    if (countryId == g_player->GetIndex() || g_player->GetRelation(countryId).sameSide) g_player->InvalidateVisibility();
}
