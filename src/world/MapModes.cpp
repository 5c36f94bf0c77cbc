/*
 * Turns the state of the world into map colours in two halves that meet in g_mapPalette.
 * LoadColourScales and then BuildMapPalette fill the palette: a column per colour slot, a second
 * column for its fogged look, and rows that run from cream through the scale's colours to dark
 * grey. SetMapMode applies one rule to each province, which picks the column through colourSlot
 * and shifts the row through mapColour. The scales must be loaded before the palette is built,
 * while the mode may be set before or after. Both halves set g_mapDirty.
 */
#include "world/MapModes.h"

#include "core/ExcelParse.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/economy/Development.h"
#include "core/Identity.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "shell/Player.h"
#include "world/Areas.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

SColourScaleRecord g_colourScales[kColourScales][kColourScaleRecords];
uint32_t g_mapPalette[kShadeRows * kColourSlots];
int g_mapMode = 0;
int g_mapModeCountry = 0;
uint32_t g_mapModeFlags = 0;
std::vector<uint8_t> g_provinceHighlight;

namespace {

constexpr int kSupplyMode = 9;

struct SRgb {
    double r, g, b;
};

SRgb Mix(const SRgb& from, const SRgb& to, double share) {
    return {from.r + (to.r - from.r) * share, from.g + (to.g - from.g) * share,
            from.b + (to.b - from.b) * share};
}
SRgb Half(const SRgb& c) {
    return {c.r / 2, c.g / 2, c.b / 2};
}
SRgb ColourOf(const SColourScaleRecord& q) {
    return {q.red, q.green, q.blue};
}

uint32_t PixelValue(const SRgb& c) {
    // Colours are packed in the back buffer's own pixel format, so without its surface each one
    // comes out as 0.
    if (!g_backBuffer || !g_backBuffer->GetSurface()) return 0;
    // Truncated and limited to 0..255; a value that is no number is 0.
    auto channel = [](double v) { return static_cast<uint8_t>(!(v > 0.0) ? 0 : v >= 255.0 ? 255 : static_cast<int>(v)); };
    return SDL_MapRGBA(g_backBuffer->GetSurface()->format, channel(c.r), channel(c.g), channel(c.b), 255);
}

// Writes a colour and its fogged twin, kFogSlot columns further on in the same row. Nothing is
// checked here: callers must keep row and slot inside the palette.
void Put(int row, int slot, const SRgb& colour, const SRgb& fogColour) {
    g_mapPalette[row * kColourSlots + slot] = PixelValue(colour);
    g_mapPalette[row * kColourSlots + slot + kFogSlot] = PixelValue(fogColour);
}

// A colour value as the map shows it: darker at the low end, limited to 255.
double ScaleColourValue(double c) {
    // 128 becomes about 92 (128 * 0.9 * 0.8) and 255 about 252.
    const double bracket = static_cast<float>(0.5 + 0.6 * c / 256.0);
    return std::min(c * static_cast<double>(0.9f) * bracket, 255.0);
}

// Reads one cell into `out` when the row still has one and the cell is not empty; false once the
// row has ended.
bool ReadScaleCell(CExcelParse& table, bool& rowOpen, char (&cell)[64]) {
    // The last cell of a row is still answered while rowOpen turns false. The next call then stops
    // here without touching the table, so a short row cannot take cells from the line below.
    if (!rowOpen) return false;
    cell[0] = '\0';
    table.ReadCell(cell);
    rowOpen = table.GetLastCellEnd() == CExcelParse::ECellEnd::Separator;
    return cell[0] != '\0';
}

// ------------------------------------------------------------------------------------------
// Mode rules. `Scale` goes through the fog-aware setter; `Pick` stores n or m by visibility.

void Scale(CProvince& p, int n) {
    p.SetColourSlot(n);
}
// Writes the slot directly, by the province's visibility at this moment. The rules pass an m that
// is n + 32, as with 23 and 55.
void Pick(CProvince& p, int n, int m) {
    p.colourSlot = p.visible ? n : m;
}
bool IsWater(const CProvince& p) {
    return p.terrain == kTerrainSea || p.terrain == kTerrainInlandWater;
}

// Answers 0 when nobody controls the province, which is also a valid index. Rules that compare the
// result with a country must therefore test GetController as well.
int ControllerOf(const CProvince& p) {
    return p.GetController() ? p.GetController()->GetIndex() : 0;
}

bool IsNationalProvinceOf(const CVQCountry* country, int id) {
    return country && country->IsNationalProvince(id);
}

int PlayerCountry() {
    return g_player ? g_player->GetIndex() : -1;
}

// Indexed by terrain, which TerrainRule limits to 0..kTerrainNone, so there must be an entry for
// each value up to kTerrainNone.
constexpr int kTerrainScales[] = {2, 1, 10, 7, 17, 22, 11, 8, 23, 23, 0};

void TerrainRule(CProvince& p) {
    const int terrain = std::clamp(p.terrain, 0, kTerrainNone);
    Scale(p, kTerrainScales[terrain]);
}

void PoliticalRule(CProvince& p) {
    if (IsWater(p)) return Pick(p, 23, 55);
    if (!p.GetController()) return Pick(p, 2, 34);
    Scale(p, GetCountryColourIndex(ControllerOf(p)));
}

// Lays the terrain colour first and lets the weather change it. Frost and snow replace the scale,
// while mud, and rain in climate 4, only move the shade and keep the terrain's scale. Water keeps
// its terrain colour in any weather.
void WeatherRule(CProvince& p) {
    TerrainRule(p);
    if (IsWater(p)) return;
    switch (p.weather) {
        case kWeatherFrozen:
        case kWeatherSnowing:
        case kWeatherBlizzard:
            Scale(p, 14);
            break;
        case kWeatherRaining:
        case kWeatherStorm:
            if (p.climate == 4) p.SetMapColour(0);
            break;
        case kWeatherMuddy:
            p.SetMapColour(0);
            break;
        default:
            break;
    }
}

// The first test that fits wins, so a country at war shows as an enemy even when it is also a
// subject or holds a national province. Several friendly cases share scale 1 and differ only in
// map colour: 0 for the country itself, 12 for the same side, 37 for allies and 49 for subjects.
// Land without a controller keeps the defaults set at the top.
void DiplomaticRule(CProvince& p, const CVQCountry* c, int cId) {
    if (IsWater(p)) return Pick(p, 23, 55);
    Pick(p, 2, 34);
    p.SetMapColour(0);
    const CVQCountry* controller = p.GetController();
    if (!controller || !c) return;
    const int id = controller->GetIndex();
    const CVQDipRelation& relation = c->GetRelation(id);
    if (id == cId) return Scale(p, 1);
    if (relation.war) return Scale(p, 16);
    // The cast makes the whole comma expression void, as the return needs, whatever SetMapColour
    // answers.
    if (relation.sameSide) return Scale(p, 1), void(p.SetMapColour(12));
    if (relation.allied) return Scale(p, 1), void(p.SetMapColour(37));
    if (controller->overlord == cId) return Scale(p, 1), void(p.SetMapColour(49));
    if (IsNationalProvinceOf(c, p.GetIndex())) return Scale(p, 11);
    Scale(p, 2);
}

// The owner is tested before water, so an owned water province takes the land colour.
void PlainRule(CProvince& p) {
    if (p.GetOwner()) return Pick(p, 2, 34);
    if (IsWater(p)) return Pick(p, 23, 55);
    Pick(p, 0, 32);
}

void IndustryRule(CProvince& p) {
    if (IsWater(p)) return Pick(p, 23, 55);
    if (p.terrain == kTerrainNone) return Pick(p, 0, 32);
    if (ControllerOf(p) == PlayerCountry() && p.GetController())
        return Scale(p, p.GetBuilding(kBuildingTypeIndustry).size > 0 ? 1 : 11);
    Scale(p, 2);
}

// convoysThrough is indexed by province and must cover each index the rule is called for;
// SetMapMode sizes it so.
void ConvoyRule(CProvince& p, const std::vector<int>& convoysThrough) {
    if (p.terrain == kTerrainNone) return Pick(p, 0, 32);
    if (p.terrain == kTerrainInlandWater) return Pick(p, 23, 55);
    if (p.terrain == kTerrainSea)
        return Scale(p, convoysThrough[static_cast<size_t>(p.GetIndex())] > 0 ? 12 : 23);
    if (p.coastal && p.GetController() && ControllerOf(p) == PlayerCountry()) return Scale(p, 1);
    Pick(p, 2, 34);
}

void VictoryPointRule(CProvince& p) {
    if (IsWater(p)) return Pick(p, 23, 55);
    if (p.terrain == kTerrainNone) return Pick(p, 0, 32);
    const CVQCountry* controller = p.GetController();
    if (!controller || p.points <= 0) return Scale(p, 2);
    // 10 points still count as small and 11 do not.
    const bool small = p.points <= 10;
    const int id = controller->GetIndex();
    if (g_player && (id == g_player->GetIndex() || g_player->IsAlliedWith(id)))
        return Scale(p, small ? 1 : 11);
    if (g_player && g_player->IsAtWarWith(id)) return Scale(p, small ? 16 : 21);
    Scale(p, small ? 7 : 6);
}

void ResistanceRule(CProvince& p, int cId) {
    if (IsWater(p)) return Pick(p, 23, 55);
    if (!p.GetController()) return Pick(p, 2, 34);
    if (ControllerOf(p) != cId) return Scale(p, 2);
    const int r = p.effectiveResistance;
    if (r > 0) {
        // Each point of resistance takes 3 off the map colour: 4 gives 18, and 10 or more gives 0.
        p.SetMapColour(30 - std::min(3 * r, 30));
        return Scale(p, 16);
    }
    Scale(p, 1);
}

void AreaRule(CProvince& p) {
    if (p.GetAreaRecordIndex() == kAreaNone) return Pick(p, 0, 32);
    Scale(p, GetAreaRecord(p.GetAreaRecordIndex()).colour);
}

void RegionRule(CProvince& p) {
    // The test also keeps the index into g_regionColours in range; region 0 counts as no region.
    if (p.region <= 0 || p.region >= kRegionCount) return Pick(p, 0, 32);
    Scale(p, g_regionColours[p.region]);
}

// The highlight list may be shorter than the province array. Provinces past its end count as
// unmarked, so an empty list marks none.
bool Highlighted(const CProvince& p) {
    const auto id = static_cast<size_t>(p.GetIndex());
    return id < g_provinceHighlight.size() && g_provinceHighlight[id] != 0;
}

void ClaimRule(CProvince& p, const CVQCountry* c, int cId) {
    if (IsWater(p)) return Pick(p, 23, 55);
    if (!p.GetController()) return Pick(p, 2, 34);
    if (ControllerOf(p) == cId) return Scale(p, 11);
    Scale(p, IsNationalProvinceOf(c, p.GetIndex()) ? 1 : 10);
}

void NationalRule(CProvince& p, const CVQCountry* c) {
    if (IsWater(p)) return Pick(p, 23, 55);
    if (IsNationalProvinceOf(c, p.GetIndex())) return Scale(p, 1);
    Pick(p, 2, 34);
}

void HighlightedControllerRule(CProvince& p) {
    if (!Highlighted(p)) return Pick(p, 0, 32);
    if (IsWater(p)) return AreaRule(p);
    // A highlighted land province nobody controls shows as unmarked.
    if (!p.GetController()) return Pick(p, 0, 32);
    Scale(p, GetCountryColourIndex(ControllerOf(p)));
}

struct SModeFlags {
    int mode;
    uint32_t flags;
};
constexpr SModeFlags kModeFlags[] = {
    {0, 0x441FD},  {1, 0x241FF},  {2, 0xA41FF},  {3, 0x5001},   {4, 0x5001},
    {5, 0x241FF},  {6, 0x4801},   {7, 0x800},    {9, 0x243F5},  {10, 0x241FF},
    {12, 0x441FD}, {13, 0x441FD}, {14, 0x441FD}, {15, 0x441FD}, {18, 0x441FD},
};

// The shading of a land province by the player's supply value v there: darkest around 25 and
// 50, lightest toward 60.
int SupplyShade(float v) {
    // The three bands do not join up: 24 gives 24, 25 drops to 5, 49 gives 29 and 50 jumps to 49.
    // From 110 on the result is 0.
    float shade;
    if (v < 25.0f)
        shade = v / 60.0f * 62.0f;
    else if (v < 50.0f)
        shade = (v - 25.0f) / 60.0f * 62.0f + 5.0f;
    else
        shade = (60.0f - (v - 50.0f)) / 75.0f * 62.0f;
    return static_cast<int>(std::clamp(shade, 0.0f, 62.0f));
}

// Supply for the player: land by the supply value and whether it is supplied, the sea by the
// player's convoy raids and convoys.
void SupplyRule(CProvince& p, const std::vector<int>& convoysThrough) {
    if (p.terrain == kTerrainNone) return Pick(p, 0, 32);
    if (p.terrain == kTerrainInlandWater) return Pick(p, 23, 55);
    const CVQCountry* player = g_player;
    if (p.terrain != kTerrainSea) {
        // Without a player the value is 0, which ends in scale 16 with shade 0.
        const float v = player ? player->GetSupplyEfficiency(p.GetIndex()) * player->GetTransportCapacityRatio(0)
                               : 0.0f;
        p.SetMapColour(SupplyShade(v));
        if (player && p.IsSuppliedFor(player)) {
            if (p.prioritized && p.GetController() == player) return Scale(p, 3);
            return Scale(p, v < 25.0f ? 16 : v < 50.0f ? 22 : 1);
        }
        // Land that is not supplied but has some supply value gets one fixed shade, so
        // SupplyShade's result is replaced here.
        if (v > 0.0f) {
            p.SetMapColour(31);
            return Scale(p, 22);
        }
        return Scale(p, 16);
    }
    if (player) {
        const int id = player->GetIndex();
        const int days = GetCurrentDate().GetTotalDays() - p.GetConvoyRaidDate(id).GetTotalDays();
        const float window = g_global ? g_global->miscEconomy[77] : 0.0f;
        // With a window of 5, a raid 3 days ago shows as scale 16. One 5 days ago no longer does
        // and is left to IsConvoyRaidRecent.
        if (window > static_cast<float>(days)) return Scale(p, 16);
        if (p.IsConvoyRaidRecent(id)) return Scale(p, 13);
    }
    Scale(p, convoysThrough[static_cast<size_t>(p.GetIndex())] > 0 ? 12 : 23);
}

// The player may place one of the items the deployment windows hold in the province.
bool PlayerMayDeployAt(int province) {
    if (!g_player) return false;
    const CVQPlayer& player = *g_player;
    // A null lookup, or an object of another class, fails the cast and counts as not placeable.
    auto mayPlace = [&](const CVQID& id) {
        const auto* item = dynamic_cast<const CDevelopment*>(LookupDynamicObject(id));
        return item && player.CanDeployAt(*item, province, nullptr);
    };
    // The test forgets a division's deployment province the player may no longer use.
    auto mayDeploy = [&](const CVQID& id) {
        auto* division = dynamic_cast<CDivision*>(LookupDynamicObject(id));
        return division && player.CanDeployUnitAt(*division, province, nullptr);
    };
    // The search ends at the first item that fits, so the divisions behind it are not tested for
    // this province and keep their deployment province.
    if (mayPlace(player.m_pendingDevelopment) || mayDeploy(player.m_pendingDivision)) return true;
    for (auto* node = player.m_pickedDevelopments.GetHeadNode(); node; node = node->next)
        if (!node->removed && mayPlace(node->value)) return true;
    for (auto* node = player.m_pickedDivisions.GetHeadNode(); node; node = node->next)
        if (!node->removed && mayDeploy(node->value)) return true;
    return false;
}

void DeploymentRule(CProvince& p) {
    // Tested before water, so a sea province where something may be deployed is marked too.
    if (PlayerMayDeployAt(p.GetIndex())) return Pick(p, 1, 33);
    if (IsWater(p)) return Scale(p, 23);
    Pick(p, 8, 40);
}

// Leaving the supply mode takes every country's convoy routes off the map.
void HideConvoyRoutes() {
    for (int id = 1; id < kCountryCount; ++id) {
        if (id == kPseudoCountry || id == kRebelCountry || !g_countries[id]) continue;
        for (auto* node = g_countries[id]->convoys.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) node->value->HideRoute();
    }
}

}  // namespace

void LoadColourScales() {
    CExcelParse table("map\\colorscales.csv");
    if (!table.IsOpen()) return;
    char cell[64];
    for (auto& scale : g_colourScales) {
        // Two lines are passed over before the records of each scale.
        table.SkipLines(2);
        for (SColourScaleRecord& record : scale) {
            bool rowOpen = true;
            // A colour that is no finite number is a missing cell.
            for (double* c : {&record.red, &record.green, &record.blue})
                if (ReadScaleCell(table, rowOpen, cell))
                    if (const float value = std::strtof(cell, nullptr); std::isfinite(value)) *c = value;
            if (ReadScaleCell(table, rowOpen, cell)) record.index = ParseIntLikeAtoi(cell);
            // Passes over the rest of the line only if the row is still open; after a row that has
            // ended, this would swallow the next record.
            if (rowOpen) table.SkipLines(1);
            // Applied to all three values on each load, so a value kept because its cell was
            // missing is scaled as well.
            for (double* c : {&record.red, &record.green, &record.blue}) *c = ScaleColourValue(*c);
        }
    }
}

void BuildMapPalette() {
    const SRgb cream{255, 245, 220};
    for (int s = 0; s < kColourScales; ++s) {
        const SColourScaleRecord* q = g_colourScales[s];
        // Rows 0 to 3 are the same for each scale and under fog. Their steps lead up to cream: a
        // fourth step would give exactly 255, 245, 220, where row 4 begins.
        for (int n = 0; n < 4; ++n) {
            const SRgb c{226 + n * 7.25, 220 + n * 6.25, 180 + n * 10.0};
            Put(n, s, c, c);
        }
        // Rows 4 to 31 run from cream toward the first record and stop at 27/28 of the way. Only
        // the target is halved for fog, so the clear and fogged columns both start from plain
        // cream.
        for (int n = 0; n < 28; ++n)
            Put(4 + n, s, Mix(cream, ColourOf(q[0]), n / 28.0), Mix(cream, Half(ColourOf(q[0])), n / 28.0));
        for (int k = 0; k < 3; ++k) {
            // Indices come from the file: only the rows of this band are written, and the
            // steps are counted wide enough for any two of them.
            const int64_t first = q[k].index, last = q[k + 1].index;
            // Records with equal or falling indices make no band, which also keeps the division
            // below away from zero.
            if (last <= first) continue;
            const SRgb from = ColourOf(q[k]), to = ColourOf(q[k + 1]);
            // Rows 32 to 95. The + 1 makes a band end on its own last colour: from 0 to 16, row 32
            // is 1/16 of the way and row 47 is the full colour. The share is counted from the true
            // first index even when the loop starts later, so a band from -8 to 8 enters row 32 at
            // 9/16.
            for (int64_t i = std::max<int64_t>(first, 0); i < last && i < 64; ++i) {
                const SRgb c = Mix(from, to, static_cast<double>(i - first + 1) / static_cast<double>(last - first));
                Put(32 + static_cast<int>(i), s, c, Half(c));
            }
        }
        const SRgb grey{50, 50, 50};
        // Rows 96 to 127 start at exactly the last record's colour and come within 1/32 of the
        // grey.
        for (int n = 0; n < 32; ++n) {
            const SRgb c = Mix(ColourOf(q[3]), grey, n / 32.0);
            Put(96 + n, s, c, Half(c));
        }
    }
    g_mapDirty = true;
}

// Modes without an entry, such as 11, 16 and 17, keep the flags of the mode shown before, so their
// flags depend on where the player came from.
uint32_t MapModeFlags(int mode, uint32_t current) {
    for (const SModeFlags& entry : kModeFlags)
        if (entry.mode == mode) return entry.flags;
    return current;
}

void SetMapMode(int country, int mode) {
    // A country that does not exist gives way to the player's. Without a player it stays as it is
    // and c below is null, which the rules must accept.
    if (!GetCountry(country) && g_player) country = g_player->GetIndex();
    // Has to come before g_mapMode is overwritten, as the old mode decides whether routes are
    // hidden.
    if (g_mapMode == kSupplyMode && mode != kSupplyMode) HideConvoyRoutes();
    g_mapMode = mode;
    g_mapModeCountry = country;
    g_mapDirty = true;
    g_mapModeFlags = MapModeFlags(mode, g_mapModeFlags);
    if (!g_provinces) return;
    const int count = g_provinceCount;
    const CVQCountry* c = GetCountry(country);
    std::vector<int> convoysThrough(static_cast<size_t>(count) + kBorderProvinceCount, 0);
    // The common starting shade. By the ramp described in LightMap.h a pixel's row is 63 + light -
    // mapColour, so 31 puts light 0 on row 32, and a lower map colour moves the province further
    // down the palette.
    for (int i = 0; i < count; ++i) g_provinces[i].mapColour = 31;
    if (g_player) {
        for (auto* node = g_player->convoys.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value)
                for (int id : node->value->m_path)
                    if (id >= 0 && id < count) ++convoysThrough[static_cast<size_t>(id)];
    }

    for (int i = 0; i < count; ++i) {
        CProvince& p = g_provinces[i];
        const bool landRange = i >= 1;  // the modes "for a country" and the groupings skip province 0
        // A mode without a case, and province 0 where a mode skips it, keep the slot of the mode
        // before.
        switch (mode) {
            case 0:
                if (landRange) PoliticalRule(p);
                break;
            case 1:
                TerrainRule(p);
                break;
            case 2:
                WeatherRule(p);
                break;
            case 3:
                if (landRange) DiplomaticRule(p, c, country);
                break;
            case 4:
                PlainRule(p);
                break;
            case 5:
                DeploymentRule(p);
                break;
            case 6:
                IndustryRule(p);
                break;
            case 7:
                ConvoyRule(p, convoysThrough);
                break;
            case 9:
                SupplyRule(p, convoysThrough);
                break;
            case 10:
                VictoryPointRule(p);
                break;
            case 11:
                if (landRange) ResistanceRule(p, c ? country : -1);
                break;
            case 12:
                if (landRange) AreaRule(p);
                break;
            case 13:
                if (landRange) Highlighted(p) ? AreaRule(p) : Pick(p, 0, 32);
                break;
            case 14:
                if (landRange) RegionRule(p);
                break;
            case 15:
                if (landRange) Highlighted(p) ? RegionRule(p) : Pick(p, 0, 32);
                break;
            case 16:
                if (landRange) ClaimRule(p, c, c ? country : -1);
                break;
            case 17:
                if (landRange) NationalRule(p, c);
                break;
            case 18:
                if (landRange) HighlightedControllerRule(p);
                break;
            default:
                break;
        }
    }

    // Follows the rules because it builds on the map colour they left: 31 becomes 15, which asks
    // for rows 16 further down. Province 0 is not treated as a selection.
    if (g_selectedProvince >= 1 && g_selectedProvince < count) {
        CProvince& selected = g_provinces[g_selectedProvince];
        selected.SetMapColour(selected.mapColour - 16);
    }
    if (g_player) g_player->UpdateVisibility();
    // Runs last, so that neither the rules, the selection nor the visibility update can undo the
    // look of unenterable provinces.
    for (int i = 0; i < count; ++i) {
        CProvince& p = g_provinces[i];
        if (!p.unenterable) continue;
        p.mapColour = 0;
        p.visible = 0;
        p.colourSlot = kUnenterableSlot;
    }
}
