/*
 * Draws one province's symbols and its weather over the map picture. DrawProvinceOverlay tests the
 * map mode's flag word and the province's state for each symbol in a fixed order, so a later
 * symbol covers an earlier one at the same anchor, and hands the drawing to DrawSymbol.
 * DrawProvinceWeather is a separate call that draws on the weather sprite's own target. The
 * sprites in g_mapSymbols are shared by all provinces, which is why shade, frame and position are
 * set again before each draw.
 */
#include "world/ProvinceOverlay.h"

#include "country/Country.h"
#include "engine/draw/SpriteWorld.h"
#include "military/Unit.h"
#include "military/UnitList.h"
#include "shell/Player.h"
#include "world/Building.h"
#include "world/Construction.h"
#include "world/MapModes.h"
#include "world/Port.h"
#include "world/Province.h"

#include <algorithm>

// Every pointer starts as null, and DrawSymbol skips a null sprite, so these symbols stay off the
// map until the pointers are filled.
SMapSymbolSprites g_mapSymbols;

namespace {

// The kShow values are bits tested against g_mapModeFlags, and several can be set at once.
// kVictoryPointsMode is a mode number compared with g_mapMode and must not be mixed with them.
constexpr uint32_t kShowBuildings = 0x1;
constexpr uint32_t kShowSupply = 0x200;
constexpr uint32_t kShowResources = 0x800;
constexpr uint32_t kShowNationalProvinces = 0x1000;
constexpr uint32_t kShowWeather = 0x80000;
constexpr int kVictoryPointsMode = 10;


// A null target leaves the sprite's current target alone. A province that is not seen gets shade
// mode 1, which has to be reset to 0 for the next seen one because the sprite is shared.
void DrawSymbol(CSpriteWorld* sprite, const CProvince& province, CImage* target, const CPoint& at,
                int frame = 0) {
    if (!sprite) return;
    if (target) sprite->SetTarget(target);
    sprite->SetShadeMode(province.visible ? 0 : 1);
    sprite->SetFrame(frame);
    sprite->SetPosition(at.x, at.y);
    sprite->Draw();
}

// The beach strip repeats its frames for other terrain, 16 or 32 places further on: beachFrame 3
// stays 3 on plain ground, becomes 19 in forest and 35 in mountains.
int BeachFrameOffset(int terrain) {
    switch (terrain) {
        case kTerrainForest:
        case kTerrainMarsh:
        case kTerrainJungle:
            return 16;
        case kTerrainMountain:
            return 32;
        default:
            return 0;
    }
}

CSpriteWorld* WeatherSprite(int weather) {
    switch (weather) {
        case kWeatherRaining: return g_mapSymbols.rain;
        case kWeatherSnowing: return g_mapSymbols.snow;
        case kWeatherStorm: return g_mapSymbols.storm;
        case kWeatherBlizzard: return g_mapSymbols.blizzard;
        default: return nullptr;
    }
}

bool IsOverlayNationalProvince(const CVQCountry* country, int id) {
    return country && country->IsNationalProvince(id);
}

// The province must have a port, as it is used unchecked. In a seen province any fleet will do;
// elsewhere one fleet must be visible to the local player, so the harbour does not give away
// hidden ships.
bool HasSeenFleetInPort(const CProvince& province) {
    const CVQUnitList& fleets = province.port->GetFleets();
    if (fleets.GetCount() == 0) return false;
    if (province.visible) return true;
    if (!g_player) return false;
    for (auto* node = fleets.GetHeadNode(); node; node = node->next) {
        const CVQUnit* fleet = node->removed ? nullptr : node->value;
        if (fleet && fleet->IsVisibleTo(g_player->GetIndex())) return true;
    }
    return false;
}

// An air unit based at the province's air base that stands there without a path.
bool HasResidentAirUnit(const CProvince& province) {
    // The slot may hold a building of another class, and the cast then gives null instead of a
    // wrong read of basedUnits.
    const auto* base = dynamic_cast<const CAirBase*>(&province.GetBuilding(kBuildingTypeAirBase));
    if (!base) return false;
    const CVQUnitList& units = province.GetUnitList();
    for (auto* node = units.GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        // The unit list also holds aircraft that are under way, so moving units and those whose
        // location is another province are dropped before the base is asked for the id.
        if (!unit || !unit->IsAir() || unit->IsMoving() || unit->GetLocation() != province.provinceId)
            continue;
        if (base->basedUnits.Contains(unit->GetID())) return true;
    }
    return false;
}

}  // namespace

int DrawProvinceOverlay(CProvince& province, CImage* target) {
    if (province.unenterable || province.drawEnabled != 1) return 0;
    const SMapSymbolSprites& symbols = g_mapSymbols;
    const uint32_t flags = g_mapModeFlags;

    if (province.beach)
        DrawSymbol(symbols.beach, province, target, province.beachPosition,
                   province.beachFrame + BeachFrameOffset(province.terrain));

    if ((flags & kShowNationalProvinces) &&
        IsOverlayNationalProvince(GetCountry(g_mapModeCountry), province.provinceId))
        DrawSymbol(symbols.nationalMark, province, target, province.symbolPosition);

    // The capital is the controller's, not the owner's. A capital under occupation therefore loses
    // its city symbol, and in the points mode can show points instead if it has at least 3.
    const CVQCountry* controller = province.GetController();
    if (controller && controller->GetCapitalProvince() == province.provinceId)
        DrawSymbol(symbols.city, province, target, province.cityPosition);
    else if (province.points >= 3 && g_mapMode == kVictoryPointsMode)
        DrawSymbol(symbols.victoryPoints, province, target, province.cityPosition);

    if (province.port) {
        // The harbour strip has four frames: 0 bare, 1 with a fleet, 2 with a naval base, 3 with
        // both.
        const int frame = (province.hasNavalBase ? 2 : 0) + (HasSeenFleetInPort(province) ? 1 : 0);
        DrawSymbol(symbols.harbour, province, target, province.portPosition, frame);
    }

    // Both forts use the city anchor, so only one is drawn, and the coastal fort wins.
    if (province.GetBuilding(kBuildingTypeCoastalFort).currentSize > 0.0f)
        DrawSymbol(symbols.coastalFort, province, target, province.cityPosition);
    else if (province.GetBuilding(kBuildingTypeLandFort).currentSize > 0.0f)
        DrawSymbol(symbols.fort, province, target, province.cityPosition);

    if ((flags & kShowSupply) && province.supplyStock > 0.0f && g_player && controller == g_player)
        DrawSymbol(symbols.supply, province, target, province.centrePosition);

    if ((flags & kShowResources) && g_player) {
        // One strip serves all resources and the frame number picks the icon. Each has its own
        // spot so that several can show together; energy goes 16 below the symbol anchor, which
        // rare materials use.
        CSpriteWorld* icons = g_player->GetResourceIcons();
        const CPoint& symbol = province.symbolPosition;
        if (province.oil > 0.0f)
            DrawSymbol(icons, province, target, province.cityPosition, 0);
        if (province.metal > 0.0f)
            DrawSymbol(icons, province, target, province.unitPosition, 1);
        if (province.energy > 0.0f)
            DrawSymbol(icons, province, target, CPoint(symbol.x, symbol.y + 16), 5);
        if (province.rareMaterials > 0.0f) DrawSymbol(icons, province, target, symbol, 2);
        if (province.GetIndustryOutput() > 0.0f)
            DrawSymbol(icons, province, target, province.centrePosition, 6);
    }

    if (flags & kShowBuildings) {
        const CPoint& centre = province.centrePosition;
        // The airfield shows even in a province that is not seen, but its frame 1, for resident
        // aircraft, does not. Rocket, reactor and radar symbols are held back entirely.
        if (province.HasBuilding(kBuildingTypeAirBase))
            DrawSymbol(symbols.airfield, province, target, centre,
                       province.visible && HasResidentAirUnit(province) ? 1 : 0);
        if (province.visible && province.HasBuilding(kBuildingTypeRocketTest))
            DrawSymbol(symbols.rocket, province, target, CPoint(centre.x + 16, centre.y));
        if (province.visible && province.HasBuilding(kBuildingTypeNuclearReactor))
            DrawSymbol(symbols.nuke, province, target, centre);
        if (province.HasBuilding(kBuildingTypeAntiAir))
            DrawSymbol(symbols.antiAir, province, target, province.symbolPosition);
        if (province.visible && province.HasBuilding(kBuildingTypeRadar))
            DrawSymbol(symbols.radar, province, target, province.symbolPosition);
    }

    // Building orders under way: their flags say in which map modes they show.
    if (province.visible && g_mapMode != 0) {
        for (auto* node = province.constructions.GetHeadNode(); node; node = node->next) {
            CVQConstruction* construction = node->removed ? nullptr : node->value;
            // One shared bit is enough for the marker to show.
            if (construction && (static_cast<uint32_t>(construction->flags) & flags) != 0)
                construction->DrawMarker(target);
        }
    }
    return 0;
}

void DrawProvinceWeather(const CProvince& province) {
    if (!(g_mapModeFlags & kShowWeather) || !province.visible) return;
    CSpriteWorld* sprite = WeatherSprite(province.weather);
    // The frame count is the divisor below, so an empty strip has to leave here. With 8 frames,
    // province 100 gets frame 4 and province 101 frame 3.
    if (!sprite || sprite->GetFrameCount() < 1) return;
    // Neighbours show different frames, so a front of rain does not look stamped. The frame is
    // a scatter of the id rather than a draw: it is only a look, and stays put between passes.
    const int frame = static_cast<int>((static_cast<uint32_t>(province.provinceId) * 7919u) %
                                       static_cast<uint32_t>(sprite->GetFrameCount()));
    // Only seen provinces get this far, so the weather is never fogged.
    sprite->SetShadeMode(0);
    sprite->SetFrame(frame);
    sprite->SetPosition(province.centrePosition.x, province.centrePosition.y);
    sprite->Draw();
}
