// The country's turn of a month and of a year, and its set-up when a game starts: each runs on
// every machine for every existing country, so nothing here draws from the shared generator.
#include "country/Country.h"

#include "ai/Preferences.h"
#include "core/GameClock.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/Minister.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "events/net/Network.h"
#include "military/Unit.h"
#include "persistence/SavedCountryFigures.h"
#include "persistence/SavedSupplyUse.h"
#include "persistence/ScenarioInformation.h"
#include "rules/Global.h"
#include "rules/Modifiers.h"
#include "rules/TechnologyApp.h"
#include "rules/Technology.h"
#include "scripted/GameEvent.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/Province.h"
#include "world/Path.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Belligerence falls by this much a month when no rate modifier applies (or they cancel out).
constexpr float kDefaultBelligerenceRate = -0.25f;
constexpr int kPeaceBelligerenceRateKind = 5;  // "peace_bell_rate_mod"
constexpr int kWarBelligerenceRateKind = 6;    // "war_bell_rate_mod"
// Morale never starts at 0: a unit at 0 could never recover in its first hour.
constexpr float kLeastStartMorale = 0.001f;
// Beyond every naval distance: the search for a fleet base starts from here.
constexpr float kNoBaseDistance = 99999.0f;
// A technology every new scenario keeps deactivated until an event activates it.
constexpr int kAlwaysDeactivatedTechnology = 15500;
// The add-minister record: position, minister, the run-locally byte.
constexpr size_t kAddMinisterPosition = 26, kAddMinisterID = 30, kAddMinisterLocal = 38;

// A fleet keeps its base while the base is a port with a naval base held by its own country or
// by one not at war with it.
bool IsFleetBaseUsable(const CVQCountry& country, const CProvince* base) {
    if (!base || !base->HasPort() || !base->hasNavalBase) return false;
    const CVQCountry* holder = base->GetController();
    return holder == &country || !holder || !country.IsAtWarWith(holder->GetIndex());
}

// The naval base the country may use nearest the fleet; 0 when none.
int FindNearestFleetBase(const CVQCountry& country, const CVQUnit& fleet) {
    const CProvince* at = fleet.GetProvince();
    int best = 0;
    float bestDistance = kNoBaseDistance;
    for (int id = 1; id < GetProvinceCount(); ++id) {
        const CProvince* port = GetProvince(id);
        if (!port || !port->hasNavalBase || !country.CanUseProvince(port)) continue;
        const float distance = id == fleet.GetLocation() ? 0.0f : at ? at->GetNavalDistanceTo(*port) : 0.0f;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = id;
        }
    }
    return best;
}

// One hour of full use of the division's fuel and supplies, taken from its stocks.
float DrawStartingHour(CDivision& division) {
    division.m_fuelUsed += division.m_maxStrength / 100.0f * division.m_fuelConsumption / 24.0f;
    division.m_oil = std::max(0.0f, division.m_oil - division.GetDailyFuelNeed() / 24.0f);
    division.m_supplyUsed += division.m_maxStrength / 100.0f * division.m_supplyConsumption / 24.0f;
    const float hourlySupplies = division.GetDailySupplyNeed() / 24.0f;
    division.m_supplies = std::max(0.0f, division.m_supplies - hourlySupplies);
    return hourlySupplies;
}

constexpr int kActivateTechnologyCommand = 273;

// The technologies that the commands of the event's actions activate.
template <class F>
void ForEachActivatedTechnology(const CVQGameEvent& event, F&& visit) {
    for (int action = 0; action < 4; ++action)
        for (const auto& command : event.GetAction(action).commands)
            if (command && command->type == kActivateTechnologyCommand)
                visit(CVQID(kIdTypeTechnology, command->which));
}

}  // namespace

int CVQCountry::OnTimerMonth(CVQEvent* event) {
    const int kind = GetWarSummary() ? kWarBelligerenceRateKind : kPeaceBelligerenceRateKind;
    float rate = SumModifiersOfList(GetIndex(), g_modifiers.lists[kind]);
    if (rate == 0.0f) rate = kDefaultBelligerenceRate;
    belligerence = std::max(0.0f, belligerence + rate);
    ResetMonthlyValues();
    ForwardUnhandledEvent(event);
    vpRank = 1;
    for (const CVQCountry* other : g_countries)
        if (other && other->victoryPoints > victoryPoints) ++vpRank;
    return kEventNotHandled;
}

int CVQCountry::OnTimerYear(CVQEvent* event) {
    g_mapDirty = true;
    if (g_humanPlayerFlags[GetIndex()] == 0) {
        for (auto* node = dormant_leaders.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) node->value->UpdateRankFromDates();
        for (auto* node = m_units.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->m_leader) node->value->m_leader->UpdateRankFromDates();
        if (ai && ai->yearlyFileChoice) ChooseAIFile();
    }
    ForwardUnhandledEvent(event);
    return kEventNotHandled;
}

void CVQCountry::ResetMonthlyValues() {
    monthlyValue = 0.0f;
    std::fill(std::begin(monthlyFactors), std::end(monthlyFactors), 1.0f);
}

int CVQCountry::OnGameStarted(CVQEvent* event) {
    settingUp = 1;
    // A saved game already holds what the start would fill, draw or grow: its values stand, and
    // only what is derived from them is worked out again.
    const bool newScenario = GetScenarioSavedFlag() == 0;
    UpdateCapitalFallback();
    // A capital lost in play left a fallback chosen then, which a saved game holds.
    const int savedFallback = PutBackSavedCapitalFallback(*this);
    // The player at this machine sees the new game's fog of war from the next frame on.
    if (IsLocalPlayerCountry(GetIndex()) && g_player) g_player->m_visibilityStale = 1;
    AddPooledMinisters();
    if (newScenario) FillMinisterPositions(4.0f);
    if (newScenario) InitRelations();
    UpdateCapitalDistances();
    UpdateNeighborCountries();
    // A client has started: it no longer waits for the host's start.
    if (IsNetworkClient() && g_peer) g_peer->m_bootUp = 0;
    {
        CVQLogisticPath supply;
        supply.FindForCountry(this);
    }
    // The search chooses a fallback when the country holds neither capital; play had not chosen yet.
    if (savedFallback > 0) capitalFallback = savedFallback;
    // The table stands from the country's last turn of the search: a saved game holds where it
    // differs from the search just made.
    PutBackSavedSupplyReach(*this);
    if (newScenario) {
        monthlyValue = 0.0f;
        UpdateDailyEconomy();
    } else {
        // The day's figures without the day's synthetic and nuclear output, which the save holds.
        // The industry the save holds is the one its day found before spending the resources
        // the figures are worked out from now (an older save holds none).
        const float stocks[] = {oil, metal, energy, rare_materials};
        const int savedIc = ic;
        UpdateDailyEconomy();
        oil = stocks[0], metal = stocks[1], energy = stocks[2], rare_materials = stocks[3];
        if (savedIc > 0) ic = savedIc;
    }
    UpdateTransportCapacity();
    // Play counts them weekly; a saved game holds the last count (an older one does not).
    if (!TakeSavedStrengthNote(*this)) UpdateMilitaryStrength();
    SetUpUnitsAtStart(newScenario);
    CVQUnitList::RefreshCounterFlagsOf(m_units);
    {
        // A saved game holds the upkeep needs its last day turn found: they stand, as in play,
        // until the next day. What an older save's day block lacks was left NaN and is worked out.
        float* needs[] = {&repairNeed, &reinforcementNeed, &reinforcementManpowerNeed, &upgradeNeed};
        float saved[std::size(needs)];
        for (size_t i = 0; i < std::size(needs); ++i) saved[i] = *needs[i];
        UpgradeDivisions(false);
        if (!newScenario)
            for (size_t i = 0; i < std::size(needs); ++i)
                if (!std::isnan(saved[i])) *needs[i] = saved[i];
    }
    ForwardUnhandledEvent(event);
    if (newScenario) std::fill(std::begin(monthlyFactors), std::end(monthlyFactors), 1.0f);
    StartAI();
    // The first random scripted event is drawn on the host and reaches the peers as an event; a
    // saved game holds the one already drawn among its delayed events.
    if (newScenario && !IsNetworkClient() && g_gameEventServer) g_gameEventServer->ScheduleRandomEvent(*this);
    if (newScenario) RunAutomation(true);
    UpdateAreaEffectivity();
    if (newScenario) DeactivateUnreleasedTechnologies();
    settingUp = 0;
    return kEventNotHandled;
}

void CVQCountry::AddPooledMinisters() {
    if (!g_global) return;
    CList<CMinister*> pooled;
    g_global->CollectMinistersForTag(GetIndex(), pooled);
    for (auto* node = pooled.GetHeadNode(); node; node = node->next) {
        const CMinister* minister = node->value;
        if (!minister) continue;
        auto add = std::make_unique<CVQRecordEvent>(_CVQEVT_ADD_MINISTER_, GetID());
        add->SetI32(kAddMinisterPosition, minister->position)
            .SetID(kAddMinisterID, minister->GetID())
            .SetU8(kAddMinisterLocal, 1);
        add->SetRunLocally(true);
        CVQEvent::ProcessNow(std::move(add));
    }
}

void CVQCountry::SetUpUnitsAtStart(bool newScenario) {
    float hourlySupplies = 0.0f;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit) continue;
        unit->RefreshCounter();
        // A saved unit keeps its morale, base and stocks; its supply use is still counted.
        if (!newScenario) {
            for (const auto& division : unit->m_divisions)
                if (division) hourlySupplies += division->GetDailySupplyNeed() / 24.0f;
            continue;
        }
        if (unit->m_morale < kLeastStartMorale) {
            unit->m_morale = kLeastStartMorale;
            unit->UpdateStatusBar();
        }
        if (CVQAirUnit* air = unit->AsAir()) air->FindNewBase();
        if (unit->IsFleet() && !IsFleetBaseUsable(*this, GetProvince(unit->m_base)))
            if (const int base = FindNearestFleetBase(*this, *unit)) unit->SetBase(base);
        for (const auto& division : unit->m_divisions)
            if (division) hourlySupplies += DrawStartingHour(*division);
    }
    // A save holds the last whole day's use (none when it left the figure out); an older one
    // gets the units' estimate.
    if (newScenario || !SaveHoldsSupplyUse()) supplyUsage = 24.0f * hourlySupplies;
}

// New scenarios only: what needs an event to be activated starts deactivated, unless the
// country knows it or one of the events it has fired already activated it.
void CVQCountry::DeactivateUnreleasedTechnologies() {
    auto deactivateUnlessKnown = [this](const CVQID& id) {
        if (!techapps.Contains(id) && !deactivate.Contains(id)) deactivate.AddTail(id);
    };
    // The technologies some scripted event activates are the ones that wait for activation.
    if (g_gameEventServer)
        for (const auto& event : g_gameEventServer->GetEvents())
            if (event) ForEachActivatedTechnology(*event, deactivateUnlessKnown);
    deactivateUnlessKnown(CVQID(kIdTypeTechnology, kAlwaysDeactivatedTechnology));
    for (const CVQID& fired : inventions)
        if (const auto* event = dynamic_cast<const CVQGameEvent*>(LookupIdentity(fired)))
            ForEachActivatedTechnology(*event, [this](const CVQID& id) { deactivate.Remove(id); });
}
