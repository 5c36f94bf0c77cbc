// The unit window's two roll-over chains: the first element under the point answers, in the
// order below; an open order panel answers before the window.
#include "screens/UnitWindow.h"

#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "military/Unit.h"
#include "military/UnitList.h"
#include "rules/Global.h"
#include "screens/ProvinceListSlot.h"
#include "screens/UnitInfoSlot.h"
#include "screens/UnitOrder.h"
#include "screens/UnitWindowPictures.h"
#include "screens/UnitWindowQueries.h"
#include "shell/Player.h"
#include "world/Port.h"
#include "world/Province.h"

#include <algorithm>

using namespace unit_window;

namespace {

// The units as a list of their own, which the list queries and texts read.
template <class F>
auto WithList(const std::vector<CVQUnit*>& units, F&& read) {
    // The list exists only for the length of the call: the result is stored first, then the list
    // is emptied. Because the result goes into a variable, the callback has to return something,
    // and it must not hand back a pointer into the list.
    CVQUnitList list;
    for (CVQUnit* unit : units) list.AddTail(unit);
    auto result = read(list);
    list.RemoveAll();
    return result;
}

}  // namespace

// The text is moved into a member so that the returned pointer outlives the caller's temporary
// string; it holds until the next Answer call replaces it. Longer texts are cut to kFirstTextSize
// - 1 characters, which leaves room for the closing null in a buffer of kFirstTextSize.
const char* CUnitWindow::Answer(std::string text) {
    if (text.size() >= kFirstTextSize) text.resize(kFirstTextSize - 1);
    m_rollOver = std::move(text);
    return m_rollOver.c_str();
}

// The second text has a member and a limit of its own, so building it leaves a pointer returned by
// Answer intact.
const char* CUnitWindow::AnswerSecond(std::string text) {
    if (text.size() >= kSecondTextSize) text.resize(kSecondTextSize - 1);
    m_secondRollOver = std::move(text);
    return m_secondRollOver.c_str();
}

// The area is relative to the window's corner and has no right edge of its own. With the window at
// (100, 50) it takes x from 261 upwards and y from 92 to 109.
bool CUnitWindow::InTotalStrengthArea(int x, int y) const {
    const CPoint top = GetPosition();
    return x > top.x + 160 && y >= top.y + 42 && y < top.y + 60;
}

const char* CUnitWindow::GetRollOverText(int x, int y) {
    CVQUnit* unit = FindUnit();
    if (!unit) return nullptr;
    // The first panel found gives the final answer, even a null one: the window's own elements are
    // not asked while a panel is open.
    for (int kind : {kAirPanel, kArmyPanel, kNavalPanel})
        if (CIWUnitOrder* panel = GetOrderPanel(kind)) return panel->GetRollOverText(x, y);
    return ImmediateText(*unit, x, y);
}

const char* CUnitWindow::GetDisabledRollOverText(int x, int y) {
    CVQUnit* unit = FindUnit();
    if (!unit) return nullptr;
    for (int kind : {kAirPanel, kArmyPanel, kNavalPanel})
        if (CIWUnitOrder* panel = GetOrderPanel(kind)) return panel->GetDisabledRollOverText(x, y);
    return DelayedText(*unit, x, y);
}

const char* CUnitWindow::ImmediateText(CVQUnit& unit, int x, int y) {
    // Over is false for a null or parked sprite, so elements that are missing or not drawn this
    // time drop out of the chain by themselves.
    auto over = [x, y](CSprite* sprite) { return Over(sprite, x, y); };
    // May be null, so each use below tests it first.
    const CProvince* location = unit.GetProvince();
    if (over(GetButton(kOffensiveButton))) return g_text.Lookup("UIW_OFFENSIVE");
    // A row with a negative x is passed over as not shown. A null answer from the row does not end
    // the chain; the elements below still get their turn.
    if (m_provinceRow && m_provinceRow->GetX() >= 0)
        if (const char* text = m_provinceRow->GetRollOverText(x, y)) return text;
    // The three areas are plain regions rather than sprites, so they are tested with Holds instead
    // of over.
    if (m_efficiencyArea.Holds(x, y)) return Answer(unit.GetSupplyEfficiencyText());
    if (m_compositionArea.Holds(x, y))
        return Answer(FormatText(g_text.Lookup("FLEET_COMPOSITION_IRO"),
                                 WithList({&unit}, [](CVQUnitList& list) { return list.GetScreeningRatio(); }) * 100.0f));
    if (m_transportArea.Holds(x, y))
        return Answer(FormatText(g_text.Lookup("TC_IRO_INFO"), unit.CountCarriedDivisions(),
                                 unit.CountDivisionsOfType(kTransportType)));
    // The first obstacle found names the text, so the order of the conditions is the order of
    // importance: a unit that is both moving and in combat reads PARAMOVING. With no province
    // there is no carrier either, and PARANOTRANSPORT is the answer.
    if (AllParatroopers(unit) && over(GetButton(kParatrooperLoadButton))) {
        const bool carrier = location && location->GetUnitList().HasAirTransportFor(unit);
        return g_text.Lookup(!carrier                   ? "PARANOTRANSPORT"
                             : unit.HasPath()           ? "PARAMOVING"
                             : unit.HasLockedDivision() ? "PARAULOCKED"
                             : unit.IsInCombat()        ? "PARACOMBAT"
                             : !unit.IsSupplied()       ? "PARANOTSUPPLY"
                                                        : "PARAOKLOAD");
    }
    // As with the paratroopers the first obstacle wins, but here a locked division comes before a
    // path: an army that is locked and moving reads PARAULOCKED, while paratroopers in the same
    // state read PARAMOVING. The port object is tested apart from HasPort because its fleets are
    // read through the pointer.
    if (unit.IsArmy() && location && location->HasPort() && over(GetButton(kShipLoadButton))) {
        const bool fleet = location->port && location->port->GetFleets().FindTransportFleetFor(&unit);
        return g_text.Lookup(!fleet                      ? "SHIPNOTRANSPORT"
                             : unit.HasLockedDivision() ? "PARAULOCKED"
                             : unit.HasPath()           ? "SHIPLMOVING"
                             : unit.IsInCombat()        ? "SHIPLCOMBAT"
                                                        : "SHIPOKLOAD");
    }
    if (unit.HasLockedDivision() && over(GetIcon(kLockedIcon))) return g_text.Lookup("UNITISLOCKED");
    if (over(GetButton(kUnloadButton))) return g_text.Lookup("SHIPUNLOADTROOPS");
    if (over(GetButton(kReinforceButton))) return g_text.Lookup("CAN_REINFORCE_UNIT");
    if (over(GetButton(kUpgradeButton))) return g_text.Lookup("CAN_UPGRADE_UNIT");
    if (over(GetIcon(kPrioritisedIcon))) return g_text.Lookup("PRIOICON_IRO");
    if (over(GetIcon(kReinforceIcon))) return g_text.Lookup("REINFORCEICON_IRO");
    if (over(GetIcon(kUpgradeIcon))) return g_text.Lookup("UPGRADEICON_IRO");
    // The average modifier is scaled by 7 for the text: 0.5 is shown as 3.5.
    if (over(GetIcon(kAttritionIcon)) && location)
        return Answer(FormatText(g_text.Lookup("UIW_ATTRITION"), 7.0f * location->GetAverageDivisionModifier(&unit)));
    if (unit.IsAir() && unit.CountCarriedArmies() > 0 && over(GetButton(kParatrooperDropButton)))
        return g_text.Lookup("UIW_PARATROOP");
    if (over(GetButton(kOrderButton))) return Answer(ShownMission(unit).GetDescription(unit));
    if (over(GetIcon(kFuelIcon))) return g_text.Lookup("UIW_OIL_PROBLEM");
    if (over(GetIcon(kPlanesAboardIcon))) return g_text.Lookup("UIW_PLANES_ABOARD");
    if (over(GetIcon(kTroopsAboardIcon))) return g_text.Lookup("UIW_TROOPS_ABOARD");
    if (over(GetButton(kReturnButton))) {
        const CVQPlayer* player = GetOwner();
        // Without an owner the general text is used; the other one needs the unit's controller to
        // be the player's own country.
        const bool toUs = player && unit.GetControllingCountryId() == player->GetIndex();
        return g_text.Lookup(toUs ? "UIW_RETURNFORCETOUS" : "UIW_RETURNFORCE");
    }
    if (over(GetButton(kSendButton))) return g_text.Lookup("UIW_SENDFORCE");
    if (over(GetButton(kPrioritiseButton))) return g_text.Lookup("UIW_PRIORITIZED");
    // A disabled button still answers here, with the text for its disabled state.
    if (CVQBtn* reorganise = GetButton(kReorganiseButton); over(reorganise))
        return g_text.Lookup(reorganise->IsDisabled() ? "UIW_REORG_DIS" : "UIW_REORG");
    if (over(GetIcon(kDigInIcon))) return Answer(FormatText(g_text.Lookup("UIW_DIGIN"), unit.m_digIn));
    // Air units get a fixed text; the others are told the date of their next attack.
    if (over(GetIcon(kDisorganisedIcon))) {
        if (unit.IsAir()) return g_text.Lookup("DISORG_LOWORG");
        return Answer(FormatText(g_text.Lookup("MAYNOTATTACK"), FormattedDate(unit.GetNextAttackDate())));
    }
    // The meter and the display beside it share one text, so either may be pointed at.
    if (over(m_supplyMeter.get()) || over(m_supplyDisplay.get()))
        return Answer(FormatText(g_text.Lookup("SUPPLY_STOCK_ROLLOVER"), unit.GetTotalSupplies(),
                                 unit.GetTotalMaxSupplyStock()));
    if (over(m_fuelMeter.get()) || over(m_fuelDisplay.get()))
        return Answer(FormatText(g_text.Lookup("OIL_STOCK_ROLLOVER"), unit.GetTotalOil(), unit.GetTotalMaxOilStock()));
    // Both chains use the same limit, a leader rank below 2, to choose between the active and
    // inactive texts; change it here and in DelayedText together.
    if (unit.CountDivisionsOfType(kHQType) > 0 && over(GetIcon(kHQIcon)))
        return g_text.Lookup(LeaderOf(unit).m_rank < 2 ? "UIW_HQ" : "UIW_HQ_INACT_SHORT");
    if (over(GetIcon(kSupplyIcon))) return g_text.Lookup(unit.IsSupplied() ? "UIW_SUPPLY" : "UIW_OUTOFSUPPLY");
    if (InTotalStrengthArea(x, y)) return g_text.Lookup("UIW_TSTRENGTH");
    if (over(m_leaderButton)) {
        std::string text;
        // While the arrival still lies ahead in whole game hours, the delay notice is put before
        // the leader's tooltip; from the arrival hour on, the tooltip stands alone.
        if (GetCurrentDate().GetTotalHours() < unit.m_leaderArrival.GetTotalHours())
            text = FormatText(g_text.Lookup("DELAY_LEADER"), FormattedDate(unit.m_leaderArrival)) + " \n \n";
        return Answer(text + LeaderOf(unit).GetTooltip());
    }
    // The elements below are reached only when the division list has nothing to say at this point.
    if (const char* text = m_divisionList->GetRollOverText(x, y)) return text;
    if (unit.IsFleet() && over(GetButton(kKillsButton)))
        return g_text.Lookup(CountShipsSunkBy(unit) > 0 ? "VIEWSUNK_IRO" : "NOSUNK_IRO");
    if (over(GetButton(kScorchedEarthButton))) return g_text.Lookup("UNIT_SCORCH_GROUND");
    if (over(GetButton(kStandGroundButton)))
        return g_text.Lookup(unit.IsFleet() ? "UNIT_NAVAL_STAND_GROUND" : "UNIT_STAND_GROUND");
    return nullptr;
}

// The order differs from ImmediateText: the leader button is asked first here and near the end
// there. An element added to one chain needs its own place in the other if it is to have both
// texts.
const char* CUnitWindow::DelayedText(CVQUnit& unit, int x, int y) {
    auto over = [x, y](CSprite* sprite) { return Over(sprite, x, y); };
    if (over(m_leaderButton)) return g_text.Lookup("UIW_LEADERBUTTON");
    if (m_provinceRow && m_provinceRow->GetX() >= 0)
        if (const char* text = m_provinceRow->GetDisabledRollOverText(x, y)) return text;
    if (m_compositionArea.Holds(x, y)) return g_text.Lookup("FLEET_COMPOSITION_DRO");
    // Ends the chain on purpose: this button has no second text, and nothing below it is asked.
    if (over(GetButton(kReturnButton))) return nullptr;
    // The modifiers are described for the first division only, while the first text gives the
    // unit's average. Without a province the search goes on.
    if (!unit.m_divisions.empty() && over(GetIcon(kAttritionIcon)))
        if (const CProvince* location = unit.GetProvince())
            return AnswerSecond(location->DescribeDivisionModifiers(*unit.m_divisions.front()));
    if (over(GetButton(kReorganiseButton))) return g_text.Lookup("UIW_REORG_DESC");
    if (unit.IsFleet() && (over(GetIcon(kPlanesAboardIcon)) || over(GetIcon(kTroopsAboardIcon)))) {
        // The planes icon decides which carried units are listed: air units over it, armies over
        // the troops icon.
        const bool planes = over(GetIcon(kPlanesAboardIcon));
        std::vector<CVQUnit*> carried;
        for (CVQUnit* aboard : unit.m_carried)
            if (aboard && (planes ? aboard->IsAir() : aboard->IsArmy())) carried.push_back(aboard);
        std::string text;
        // The callback writes into text and returns 0 only because WithList stores a result.
        WithList(carried, [&text](CVQUnitList& list) {
            FormatUnitListStrengths(list, text);
            return 0;
        });
        return AnswerSecond(text);
    }
    // An unsupplied unit gets no text from this line, and the point is passed on to the elements
    // below.
    if (unit.IsSupplied() && over(GetIcon(kSupplyIcon))) return g_text.Lookup("UIW_SUPPLY_DESC");
    if (unit.CountDivisionsOfType(kHQType) > 0 && over(GetIcon(kHQIcon)))
        return g_text.Lookup(LeaderOf(unit).m_rank < 2 ? "UIW_HQ_DESC" : "UIW_HQ_INACTIVE");
    if (InTotalStrengthArea(x, y)) return g_text.Lookup("UIW_TSTRENGTH_DESC");
    if (over(GetButton(kOrderButton))) return AnswerSecond(GetMissionDescription(ShownMission(unit).m_type, unit.IsFleet()));
    if (over(GetButton(kPrioritiseButton))) return g_text.Lookup("UIW_PRIORITIZED_DELAYED");
    if (over(GetButton(kOffensiveButton))) return AnswerSecond(OffensiveExplanation());
    return m_divisionList->GetDisabledRollOverText(x, y);
}

// The checks run from the general to the particular, and the first that settles the matter
// returns. No player gives an empty text.
std::string unit_window::ExplainOffensive(CVQPlayer* player) {
    if (!player) return {};
    const std::vector<CVQUnit*> units = SelectedUnits(*player);
    // 1.-2.
    const float supplyNeed = units.empty() ? 0.0f : UnitListSupplyNeed(units);
    // An empty selection counts as needing nothing, so the two list functions are never handed an
    // empty list.
    const float fuelNeed = units.empty() ? 0.0f : UnitListFuelNeed(units);
    // When the stocks suffice, the text with the costs is returned before any unit is looked at;
    // the reasons below are reached only when this test fails.
    if (player->HasSuppliesForUnits(units))
        return FormatText(g_text.Lookup("UIW_OFFENSIVE_DELAYED"), 50.0f, supplyNeed, fuelNeed);
    // 3. The first unit that may not attack says why; a running offensive is noted and passed over.
    std::string text;
    bool running = false;
    // A running offensive does not stop the loop, since a later unit may have a stronger reason:
    // with the first unit attacking and the second retreating, the answer is
    // UIW_OFFENSIVE_RETREAT.
    for (const CVQUnit* unit : units) {
        const char* key = !unit->IsArmy()        ? "UIW_OFFENSIVE_NOT_LAND"
                          : !unit->IsSupplied()  ? "UIW_OFFENSIVE_OOS"
                          : unit->m_retreating   ? "UIW_OFFENSIVE_RETREAT"
                                                 : nullptr;
        if (key) return g_text.Lookup(key);
        if (std::any_of(unit->m_divisions.begin(), unit->m_divisions.end(),
                        [](const auto& d) { return OffensiveRunning(*d); })) {
            text = g_text.Lookup("UIW_OFFENSIVE_ALREADY");
            running = true;
        }
    }
    // A running offensive takes precedence over any shortfall.
    if (running) return text;
    // 4. The shortfall; fuel's replaces supplies'.
    if (supplyNeed > player->supplies)
        text = FormatText(g_text.Lookup("UIW_OFFENSIVE_NO_SUPPLIES"), supplyNeed - player->supplies);
    // When supplies are short by 20 and oil by 5, only the oil text with 5 remains. When neither
    // is short the text stays empty.
    if (fuelNeed > player->oil) text = FormatText(g_text.Lookup("UIW_OFFENSIVE_NO_FUEL"), fuelNeed - player->oil);
    return text;
}

std::string CUnitWindow::OffensiveExplanation() const { return ExplainOffensive(GetOwner()); }
