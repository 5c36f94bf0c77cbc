// The roll-over texts: on every animation tick the player asks, in a fixed order, what lies under
// the mouse, and the first source that answers writes the immediate and the delayed text. Only
// this machine's texts and preview arrows change here.
#include "shell/Player.h"

#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/economy/Development.h"
#include "engine/Input.h"
#include "engine/draw/Sprite.h"
#include "engine/widgets/InformationWindow.h"
#include "engine/widgets/InterfaceButton.h"
#include "military/Unit.h"
#include "military/UnitList.h"
#include "screens/PopupDialog.h"
#include "screens/UnitInfoSlot.h"
#include "screens/UnitWindow.h"
#include "rules/Global.h"
#include "shell/Interface.h"
#include "shell/OptMain.h"
#include "shell/PlayerInfoTimer.h"
#include "world/Areas.h"
#include "world/Building.h"
#include "world/Construction.h"
#include "world/GameMap.h"
#include "world/MapModes.h"
#include "world/MiniMap.h"
#include "world/Path.h"
#include "world/Port.h"
#include "world/Province.h"
#include "world/TerrainTypes.h"
#include "world/Weather.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kPauseButton = 56;
constexpr int kUnitWindow = 5;
constexpr int kDeploymentWindow = 18;
constexpr int kSouthernHemisphereY = 7200;  // map y from which a province lies south
constexpr int kShieldFrames = 4;
// Sizes of this building type are fractions, so AppendPendingBuildings multiplies them by 100 to
// show a percentage, while the other types are shown as they stand.
constexpr int kInfrastructureType = 5;

// The notifier buttons' text pairs, in the order they are asked.
struct SNotifierKeys {
    const char* immediate;
    const char* delayed;
};
// BuildRollOverTexts reads this table with the index of the notifier button that was hit. Nothing
// ties the two sizes together, so a button added to m_notifierButtons needs its pair here at the
// same position.
constexpr SNotifierKeys kNotifierKeys[] = {{"NOTEFIER_TECH", "NOTEFIERD_TECH"},
                                           {"NOTEFIER_MILITARYSPENDING", "NOTEFIERD_MILITARYSPENDING"},
                                           {"NOTEFIER_SLIDERMOVE", "NOTEFIERD_SLIDERMOVE"}};

// The text key of each status-bar icon.
constexpr const char* kStatusIconKeys[CVQPlayer::kStatusIcons] = {
    "RESOURCE_OIL",      "RESOURCE_METAL", "RESOURCE_RARE_MATERIALS", "RESOURCE_MONEY",  "RESOURCE_MANPOWER",
    "RESOURCE_ENERGY",   "RESOURCE_IC",    "RESOURCE_SUPPLY",         "RESOURCE_DISSENT", "RESOURCE_TC"};

const char* Text(const char* key) { return g_text.Lookup(key); }

// A terrain without a key gives an empty name, which leaves a blank line in the texts built from
// it rather than passing null to the lookup.
std::string TerrainName(const CProvince& province) {
    const char* key = GetTerrainKey(province.terrain);
    return key ? Text(key) : "";
}
// The boundary itself counts as south: a centre at y 7199 gives NHEMIS, one at 7200 gives SHEMIS.
const char* Hemisphere(const CProvince& province) {
    return Text(province.centrePosition.y < kSouthernHemisphereY ? "NHEMIS" : "SHEMIS");
}

// Tells whether the game's rules switch off what the button opens. Without g_global, or for a
// button not listed, nothing counts as switched off. A button added here needs its text in
// RuleKeyStem too, whose default would otherwise answer for it.
bool RuleOff(int button) {
    if (!g_global) return false;
    switch (button) {
        case 2:
            return !g_global->ruleTechnology;
        case 3:
        case 65:
            return !g_global->ruleProduction;
        case 4:
            return !g_global->ruleDiplomacy;
        case 64:
            return !g_global->ruleIntelligence;
        default:
            return false;
    }
}

// Gives only the stem; the caller adds "_IRO" for the immediate and "_DRO" for the delayed text.
// Meant to be asked after RuleOff has answered true, because the default branch serves button 64
// and would also answer for a button that has no rule.
const char* RuleKeyStem(int button) {
    switch (button) {
        case 2:
            return "RULES_TEC_DISABLED";
        case 3:
        case 65:
            return "RULES_PRO_DISABLED";
        case 4:
            return "RULES_DIP_DISABLED";
        default:
            return "RULES_INT_DISABLED";
    }
}

// The description of a construction under the point: the hovered province's first, else its
// neighbours' up to the first sea neighbour.
const char* DescribeConstructionAt(int provinceId, int x, int y) {
    // The returned text belongs to the construction that answered. Null means that no construction
    // claims the point, or that the province does not exist, and the caller then leaves the
    // roll-over empty.
    CProvince* province = GetProvince(provinceId);
    if (!province) return nullptr;
    if (const char* text = province->constructions.Describe(x, y)) return text;
    for (int i = 0; i < province->GetNeighbourCount(); ++i) {
        CProvince* neighbour = GetProvince(province->GetNeighbourId(i));
        if (!neighbour) continue;
        // Ends the whole search instead of skipping one neighbour, so the result depends on the
        // order in which the province lists its neighbours.
        if (neighbour->IsSea()) break;
        if (const char* text = neighbour->constructions.Describe(x, y)) return text;
    }
    return nullptr;
}

// The roll-over text doubles as the hit test: a construction that has a text for the point is the
// one under it, and the first in list order wins.
CVQConstruction* ConstructionAt(CProvince& province, int x, int y) {
    for (auto* node = province.constructions.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->GetRollOverText(x, y)) return node->value;
    return nullptr;
}

// Puts the new entry above the text gathered so far, so repeated calls stack the latest on top.
// Days count from 0 in CGameDate, hence the + 1: day 4 is printed as 5. Dates are kept to the
// hour, so the minutes are a fixed "00".
std::string ArrivalLine(const char* heading, const CGameDate& date, const std::string& previous) {
    return FormatText("%s\n%d %s %d  %2d:00\n %s", heading, date.GetDay() + 1, Text(MonthNameKey(date.GetMonth())),
                      date.GetYear(), date.GetHour(), previous);
}

}  // namespace

// Works from the current mouse position and the hovered province rather than from arguments, so it
// acts on what the last hit test left in m_hoveredProvince. The hovered province is searched first
// and its neighbours only when it has nothing under the point.
void CVQPlayer::CancelHoveredConstruction() {
    const int x = g_mousePos.x;
    const int y = g_mousePos.y;
    CProvince* province = GetProvince(m_hoveredProvince);
    if (!province) return;
    CVQConstruction* construction = ConstructionAt(*province, x, y);
    for (int i = 0; !construction && i < province->GetNeighbourCount(); ++i) {
        CProvince* neighbour = GetProvince(province->GetNeighbourId(i));
        if (!neighbour || neighbour->IsSea()) break;
        construction = ConstructionAt(*neighbour, x, y);
    }
    // Another country's construction can be found under the point as well; only the player's own
    // leads to a request.
    if (construction && construction->country == GetIndex()) RequestCancelConstruction(CVQID(construction->GetID()));
}

// Replaces both texts, each cut to kRollOverSize - 1 characters. A caller that wants to keep one
// of them has to pass it back in, as AppendArrivalEstimates does with the delayed text.
void CVQPlayer::SetRollOver(const std::string& immediate, const std::string& delayed) {
    m_rollOverText.assign(immediate, 0, kRollOverSize - 1);
    m_delayedRollOverText.assign(delayed, 0, kRollOverSize - 1);
}

// The old texts are copied because BuildRollOverTexts clears both members before it looks for a
// new source. Comparing afterwards means the change tick moves only when the wording differs, not
// on each rebuild that ends with the same texts.
void CVQPlayer::UpdateRollOverTexts() {
    const std::string previous = m_rollOverText;
    const std::string previousDelayed = m_delayedRollOverText;
    BuildRollOverTexts(g_mousePos.x, g_mousePos.y);
    if (m_rollOverText != previous || m_delayedRollOverText != previousDelayed) m_rollOverChangeTick = GetRawTicks();
}

// Each source that claims the point writes its texts and returns, so the order of the blocks is
// the order of precedence. The map is hit-tested before all of them, and the result is used only
// if the pass gets down to BuildMapRollOver.
void CVQPlayer::BuildRollOverTexts(int x, int y) {
    const int hit = HitTestMap(x, y);
    // From here on a plain return means "show nothing": the sources that claim the pointer without
    // having a text rely on both being empty already.
    m_rollOverText.clear();
    m_delayedRollOverText.clear();
    // Zero stands for no shield. Only the unit branch of BuildMapRollOver sets a country again, so
    // the shield goes as soon as the pointer leaves such a unit.
    m_rollOverShieldCountry = 0;
    const CInterfaceButtonTable& buttons = *m_buttonTable;
    auto buttonLines = [this](const CVQInterfaceBaseBtn& button) {
        const int hotKey = button.GetHotKey();
        // The button's texts are themselves format strings, and the hot key fills their
        // placeholder.
        SetRollOver(FormatText(button.GetUpperText().c_str(), hotKey), FormatText(button.GetLowerText().c_str(), hotKey));
    };
    // 2. The pause button, whatever lies under it.
    if (CVQInterfaceBaseBtn* pause = GetInterfaceButton(buttons, kPauseButton); pause && pause->HitTestBox(x, y)) {
        buttonLines(*pause);
        return;
    }
    // 3. The notifier buttons.
    for (size_t i = 0; i < m_notifierButtons.size(); ++i)
        if (m_notifierButtons[i] && m_notifierButtons[i]->HitTestBox(x, y)) {
            SetRollOver(Text(kNotifierKeys[i].immediate), Text(kNotifierKeys[i].delayed));
            return;
        }
    // 4. The status bar.
    for (int icon = 0; icon < kStatusIcons; ++icon)
        if (m_statusIcons[static_cast<size_t>(icon)] && m_statusIcons[static_cast<size_t>(icon)]->HitTestBox(x, y)) {
            // The key table is sized by kStatusIcons; raising that count without adding keys would
            // leave null entries at its end. The icon number selects both the fixed immediate text
            // and the computed delayed one.
            SetRollOver(Text(kStatusIconKeys[icon]), GetStatusBarText(icon));
            return;
        }
    // 5. The nuclear icon.
    if (m_nuclearIcon && m_nuclearIcon->HitTestBox(x, y)) {
        SetRollOver(Text("NUKES"), NuclearText());
        return;
    }
    // 6. The options menu takes the pointer too, and so does the right-click menu, which is open
    // only while the pointer rests on it: the map under it has nothing to say over its rows.
    if (g_optMain || m_mapMenu) return;
    // The folded pop-up strips lie over everything but the menu, as they take input first.
    if (const char* strip = m_popups->GetRollOverTextAt(x, y)) {
        SetRollOver(strip, "");
        return;
    }
    // 7. Dialog windows.
    if (g_interface) {
        // A window may answer both texts from one buffer: the first is copied before the second
        // is asked for.
        const char* immediate = g_interface->GetWindowRollOverText(x, y);
        const std::string immediateText = immediate ? immediate : "";
        const char* delayed = g_interface->GetWindowDisabledRollOverText(x, y);
        if (immediate || delayed) {
            // One text is enough for a window to claim the point; the one it lacks becomes empty.
            // If it has neither, the pass goes on to the buttons.
            SetRollOver(immediateText, delayed ? delayed : "");
            return;
        }
        // 8. Interface buttons; a disabled one whose rule is off says so.
        if (const int id = g_interface->GetButtonAt(x, y); id >= 0)
            if (const CVQInterfaceBaseBtn* button = GetInterfaceButton(buttons, id)) {
                // Written first as the normal answer, then replaced if the rule turns out to be
                // off. With ruleProduction off, a disabled button 65 shows RULES_PRO_DISABLED_IRO
                // and RULES_PRO_DISABLED_DRO. A button disabled for another reason keeps its own
                // lines.
                buttonLines(*button);
                if (button->IsDisabled() && RuleOff(id)) {
                    const std::string stem = RuleKeyStem(id);
                    SetRollOver(Text((stem + "_IRO").c_str()), Text((stem + "_DRO").c_str()));
                }
                return;
            }
    }
    // 9. The minimap has only a delayed text.
    if (g_miniMap && g_miniMap->ContainsPoint(x, y)) {
        SetRollOver("", Text("MINIMAP_DRO"));
        return;
    }
    // 10. The side panel.
    if (IsOverInterface(x, y)) {
        if (m_activeWindow) {
            const char* immediate = m_activeWindow->GetRollOverText(x, y);
            const std::string immediateText = immediate ? immediate : "";
            const char* delayed = m_activeWindow->GetDisabledRollOverText(x, y);
            SetRollOver(immediateText, delayed ? delayed : "");
        }
        // Ends the pass even when no window is active, so that the map behind the panel does not
        // answer through it.
        return;
    }
    // 11. The map.
    BuildMapRollOver(hit, x, y);
}

// The conditions are asked from the furthest from a bomb to the nearest: no production, too little
// reactor capacity, then a date. A reactor total of exactly 5 still counts as too low.
std::string CVQPlayer::NuclearText() const {
    if (!abomb_production) return Text("NUKES_UNKNOWN");
    if (GetNuclearReactorTotal() <= 5.0f) return Text("NUKES_LOW_CAP");
    char date[256] = {};
    FormatDateTime(date, GetNextNukeDate(), sizeof date);
    return FormatText(Text("NUKE_NEXT"), date);
}

namespace {
// The range text where it applies; over the unit window's open order panel, which may lie over
// the map, nothing is shown. True when the pass ends.
bool RangeTextEndsPass(CVQPlayer& player, const CProvince& hovered, int x, int y) {
    // BuildRangeText has already written its text when it returns true, so the order panel case
    // below has to wipe it again. The pass still ends there, which keeps the province text from
    // showing through the panel.
    if (!player.BuildRangeText(hovered)) return false;
    const auto* window = dynamic_cast<const CUnitWindow*>(player.GetWindow(kUnitWindow));
    if (window && window->HitTestOrderPanel(x, y)) player.SetRollOver("", "");
    return true;
}
}  // namespace

// Turns the hit code into a text. The province is looked up once and may be null, so each branch
// that uses it checks first; a branch that finds nothing leaves the texts empty.
void CVQPlayer::BuildMapRollOver(int hit, int x, int y) {
    CProvince* province = GetProvince(m_hoveredProvince);
    switch (hit) {
        case kHitOwnUnit:
        case kHitOwnFlag:
        case kHitCarriedArmy:
        case kHitOtherUnit:
        case kHitOtherFlag: {
            const CVQUnit* unit = GetHoveredUnit();
            if (!unit) return;
            const CProvince* at = unit->GetProvince();
            const CVQUnitList* stack = unit->GetContainingList();
            std::string text = FormatText("(%s)\n", at ? at->GetName() : "");
            if (stack) text += stack->GetStackTooltip(*this);
            SetRollOver(text, "");
            // Units of the other kinds get the stack text only; the shield below is for own units,
            // own flags and carried armies.
            if (hit == kHitOtherUnit || hit == kHitOtherFlag) return;
            m_rollOverShieldCountry = unit->m_owner;
            if (m_rollOverShieldCountry != 0) LoadRollOverShield(m_rollOverShieldCountry);
            return;
        }
        case 12:
            if (const char* text = DescribeConstructionAt(m_hoveredProvince, x, y)) SetRollOver(text, "");
            return;
        case kHitAirBase:
            if (province) AppendAirBaseText(*province);
            return;
        case kHitOwnLand:
        case kHitFreeLand:
        case kHitForeignLand:
            if (province) BuildLandRollOver(*province, x, y);
            return;
        case kHitSea:
            if (province && !RangeTextEndsPass(*this, *province, x, y)) BuildSeaRollOver(*province);
            return;
        case kHitHarbour:
            // The range text is tried for any harbour, but the port's name is given only where the
            // player owns the province.
            if (province && !RangeTextEndsPass(*this, *province, x, y) && province->GetOwner() == this) {
                SetRollOver(FormatText("%s %s", Text("RPPORT"), province->GetName()), "");
            }
            return;
        default:
            // An index at or past the province count is no province at all, and is taken as the
            // edge of the map.
            if (m_hoveredProvince >= GetProvinceCount()) SetRollOver(Text("BORDER"), "");
            return;
    }
}

void CVQPlayer::LoadRollOverShield(int country) {
    m_rollOverShield = std::make_unique<CSprite>(GetShieldBitmapName(country).c_str(), false);
    m_rollOverShield->SetFrameCount(kShieldFrames);
}

// Applies to the first selected unit while the unit window is active: an air unit over any
// province, a fleet only over one with a sea index. For an army it returns false and writes
// nothing, so the caller goes on to its own text.
bool CVQPlayer::BuildRangeText(const CProvince& hovered) {
    if (m_activeWindowNumber != kUnitWindow || m_selection->IsEmpty()) return false;
    const CVQUnit* unit = m_selection->GetHead();
    const bool air = unit->IsAir();
    if (!air && !(unit->IsFleet() && hovered.seaIndex >= 0)) return false;
    float distance = 0.0f;
    float range = 0.0f;
    const CProvince* from = unit->GetProvince();
    if (air) {
        distance = ProvinceDistance(unit->GetLocation(), hovered.GetIndex());
        range = unit->GetAirRange();
    } else {
        distance = from ? hovered.GetNavalDistanceTo(*from) : 0.0f;
        // A fleet's range depends on its mission, so the figure can change with the mission shown
        // even though the fleet has not moved.
        range = unit->GetNavalRange(ShownMission(*unit).m_type);
    }
    // Distances and ranges are kept in hundreds of the unit shown: a distance of 2.5 is printed as
    // 250.
    std::string text = FormatText(Text("RANGE_INFO"), hovered.GetName(), distance * 100.0f, range * 100.0f);
    text += FormatText("\n%s - %s", GetRegionText(hovered.region), GetAreaText(hovered.GetAreaRecordIndex()));
    SetRollOver(text, "");
    return true;
}

// Builds the text in layers: the map mode gives the base, then the river, then either arrival
// estimates or building sizes. The base has to be set before the rest, because SetRollOver
// replaces what is there while the later steps add to it.
void CVQPlayer::BuildLandRollOver(CProvince& province, int x, int y) {
    if (RangeTextEndsPass(*this, province, x, y)) return;
    const CVQCountry* owner = province.GetOwner();
    const CVQCountry* controller = province.GetController();
    std::string immediate;
    std::string delayed;
    switch (g_mapMode) {
        case 0:
        case 3:
        case 4:
            if (owner && controller) {
                immediate = FormatText(Text("PROV_CONTROLLED_BY"), province.GetName(), controller->GetName());
                if (province.IsVisibleTo(controller->GetIndex()))
                    immediate += "\n" + FormatText(Text("NATIONAL_PROV_OF"), controller->GetName());
                if (owner != controller)
                    immediate += "\n" + FormatText(Text("PROV_ORIGOWNED_BY"), controller->GetName(), province.GetName(),
                                                   owner->GetName());
                delayed = GetAllianceWarText(controller);
            } else {
                immediate = province.GetName();
            }
            break;
        case 1:
            if (owner && controller)
                delayed += "\n" + (owner != controller
                                       ? FormatText(Text("ROWNCON"), owner->GetName(), controller->GetName())
                                       : FormatText(Text("ROWN"), owner->GetName()));
            immediate = FormatText("%s\n%s\n%s", province.GetName(), TerrainName(province), GetWeatherText(province.weather));
            break;
        case 2:
            immediate = FormatText("%s\n%s\n%s\n%s: %s\n%s", province.GetName(), TerrainName(province),
                                   GetWeatherText(province.weather), Text("CLIMATE"), GetClimateText(province.climate),
                                   Hemisphere(province));
            break;
        case 9:
            if (owner)
                immediate = FormatText("\n%s - %s \n", GetRegionText(province.region),
                                       GetAreaText(province.GetAreaRecordIndex())) +
                            // A percentage, as the unit window shows the same text.
                            FormatText(Text("ESE_TXT2"), GetSupplyEfficiency(province.GetIndex()) *
                                                             GetTransportCapacityRatio(0) * 100.0f);
            break;
        case 11:
            // The cast drops the fraction instead of rounding: a current size of 0.755 becomes
            // 75.5 and is shown as 75.
            immediate = FormatText(Text("RR_IN_PROV"), province.GetName(),
                                   static_cast<int>(province.GetBuilding(kBuildingTypeInfrastructure).currentSize * 100.0f));
            break;
        case 12:
        case 13:
        case 14:
        case 15:
        case 18:
            immediate = FormatText("%s\n%s\n%s\n", province.GetName(), GetRegionText(province.region),
                                   GetAreaText(province.GetAreaRecordIndex()));
            break;
        // A mode without a text of its own still gets the river and the lines after it, added to
        // an empty base.
        default:
            break;
    }
    SetRollOver(immediate, delayed);
    if (const std::string river = GetRiverNameAt(x, y); !river.empty())
        AppendRollOver(FormatText("\n%s %s (%s: 100)", Text("TERRAIN_RIVER"), river, Text("RIVER_CROSSING_DIFF")));
    if (m_activeWindowNumber == kUnitWindow)
        AppendArrivalEstimates(province.GetIndex());
    else
        AppendPendingBuildings(province);
}

void CVQPlayer::AppendRollOver(const std::string& text) {
    // Adds only what still fits and cuts the rest. The check also keeps the unsigned subtraction
    // from wrapping round to a huge length.
    if (m_rollOverText.size() < kRollOverSize - 1) m_rollOverText.append(text, 0, kRollOverSize - 1 - m_rollOverText.size());
}

// Each army puts its lines above the existing text, so with armies A and B selected the box reads
// B, A, then the province. When the text grows too long, the province's lines at the bottom are
// the first to be cut.
void CVQPlayer::AppendArrivalEstimates(int hovered) {
    std::vector<CVQUnit*> units;
    for (auto* node = m_selection->GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->IsArmy()) units.push_back(node->value);
    for (CVQUnit* unit : units) {
        // The planned date comes from the path the unit already follows. It does not replace the
        // estimate below, so an army whose path crosses the hovered province can show both.
        if (unit->HasPath() && unit->IsProvinceOnPath(hovered))
            SetRollOver(ArrivalLine("Planned arrival date:", unit->GetArrivalDateAt(hovered), m_rollOverText),
                        m_delayedRollOverText);
        // While Shift is held the estimate goes on from the end of the unit's path.
        const bool fromPathEnd = g_shiftDown && unit->HasPath();
        // Start place and start date must come from the same choice. With Shift held and a path
        // present, the new leg begins at the destination on the arrival date; an army without a
        // path starts from where it stands, on its ready date, Shift or not.
        const int start = fromPathEnd ? unit->GetDestination() : unit->GetLocation();
        const CGameDate startDate = fromPathEnd ? unit->GetArrivalDate() : unit->GetReadyDate();
        CVQLandPath path;
        if (!path.Find(unit, start, hovered)) {
            // An arrow left by an earlier pass would otherwise stay on the map, pointing to a
            // province that is no longer hovered.
            unit->HideRouteArrow();
            continue;
        }
        CGameDate arrival;
        // Dates are added up as total hours: a start at hour 1000 and a journey of 48 hours give
        // an arrival at hour 1048.
        arrival.SetFromHours(static_cast<int64_t>(startDate.GetTotalHours()) + path.GetFoundTravelTime(unit, start, hovered));
        SetRollOver(ArrivalLine(Text("ESTIMATE_ROUTE"), arrival, m_rollOverText), m_delayedRollOverText);
        if (g_shiftDown)
            unit->ShowRouteArrow(path.GetPath());
        else
            unit->HideRouteArrow();
    }
}

void CVQPlayer::AppendPendingBuildings(const CProvince& province) {
    if (m_activeWindowNumber != kDeploymentWindow) return;
    // The sizes are shown only while the pending development is one for provinces. The cast yields
    // null both for another kind of development and for none found, and either ends the step.
    if (!dynamic_cast<const CProvinceDevelopment*>(FindDevelopment(m_pendingDevelopment))) return;
    for (int type = 0; type < kProvinceBuildingSlots; ++type) {
        const CBuilding* building = province.buildings[type];
        if (!building || building->size <= 0.0f) continue;
        // An infrastructure of 0.5 out of 1.0 reads "50.0/100.0", while another building of 2 out
        // of 4 reads "2.0/4.0".
        const float scale = type == kInfrastructureType ? 100.0f : 1.0f;
        AppendRollOver(FormatText("\n%s - %.1f/%.1f", BuildingTypeName(type), building->currentSize * scale,
                                  building->size * scale));
    }
}

// Replaces the whole roll-over despite its name, so anything written before the call is lost. The
// list of units is added only when the building really is a CAirBase.
void CVQPlayer::AppendAirBaseText(const CProvince& province) {
    const CBuilding& base = province.GetBuilding(kBuildingTypeAirBase);
    std::string text = FormatText(Text("AIRBASE_IRO"), base.currentSize, base.size);
    if (const auto* airBase = dynamic_cast<const CAirBase*>(&base))
        for (auto* node = airBase->basedUnits.GetHeadNode(); node; node = node->next) {
            // The base keeps IDs, not pointers, so an entry whose unit can no longer be found is
            // passed over.
            const CVQUnit* unit = node->removed ? nullptr : CVQUnit::Find(node->value);
            if (!unit) continue;
            const CVQCountry* country = GetCountry(unit->m_owner);
            // A star marks a unit that is in this province now, a dash one that is based here but
            // stands elsewhere.
            text += FormatText("%s %s (%s)\n", unit->GetLocation() == province.GetIndex() ? "*" : "-", unit->GetName(),
                               country ? country->GetName() : "");
        }
    if (m_activeWindowNumber == kDeploymentWindow)
        text += FormatText("\n%s - %.0f", Text("HPROV_AA"), province.GetBuilding(kBuildingTypeAntiAir).currentSize);
    SetRollOver(text, "");
}

// Covers fewer map modes than the land text: in a mode not listed here the sea shows nothing,
// where land may still have a text. No river, arrival or building lines follow.
void CVQPlayer::BuildSeaRollOver(const CProvince& province) {
    switch (g_mapMode) {
        case 0:
        case 1:
            SetRollOver(FormatText("%s\n%s\n%s", province.GetName(), TerrainName(province), GetWeatherText(province.weather)),
                        "");
            break;
        case 2:
            SetRollOver(FormatText("%s\n%s\n%s: %s\n%s", province.GetName(), GetWeatherText(province.weather),
                                   Text("CLIMATE"), GetClimateText(province.climate), Hemisphere(province)),
                        "");
            break;
        case 12:
        case 14:
            SetRollOver(FormatText("%s\n%s\n%s\n", province.GetName(), GetRegionText(province.region),
                                   GetAreaText(province.GetAreaRecordIndex())),
                        "");
            break;
        default:
            break;
    }
}
