// The country's day and game-start handlers: the order in which the daily steps run, and the
// production queue with the delivery of finished units.
#include "country/Country.h"

#include "core/GameClock.h"
#include "core/GameDate.h"
#include "country/Development.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "events/net/Network.h"
#include "military/Unit.h"
#include "scripted/GameEvent.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>

namespace {

// Energy, metal and rare materials used per point of IC.
constexpr float kEnergyPerIc = 2.0f;
constexpr float kMetalPerIc = 1.0f;
constexpr float kRarePerIc = 0.5f;

// A retreating army whose arrival lies more than three days back is stuck on its way: it is set
// into the last province of its path (its location without one). Decided on the host.
void SettleStrandedRetreats(CList<CVQUnit*>& units) {
    CGameDate limit = GetCurrentDate();
    limit.AddHours(-72);
    std::vector<CVQUnit*> stranded;
    for (auto* node = units.GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->value;
        if (!node->removed && unit && unit->m_retreating && unit->IsArmy() &&
            unit->GetArrivalDate().GetTotalHours() < limit.GetTotalHours())
            stranded.push_back(unit);
    }
    for (CVQUnit* unit : stranded) {
        auto place = std::make_unique<CVQRecordEvent>(_CVQEVT_SET_IN_PROVINCE_, unit->GetID());
        place->SetI32(Rec::kPayload, unit->GetDestination()).SetU8(Rec::kPayload + 4, 0);
        CVQEvent::ProcessBroadcastNow(std::move(place));
    }
}

}  // namespace

int CVQCountry::OnTimerDay(CVQEvent* event) {
    CountDivisionsByType();
    // Only the host (or a single player) rolls; the outcome reaches the others as events.
    if (IsRevoltDay(GetCurrentDate().GetDay(), GetIndex()) && !IsNetworkClient()) RollRevolts();
    UpdateProvinceProduction();
    UpgradeDivisions(true);
    UpdateDailyEconomy();
    UpdateTransportCapacity();
    if (!IsNetworkClient()) SettleStrandedRetreats(m_units);
    ApplyDailyDissent();
    SpendIndustryUsage();
    RunProductionQueue(static_cast<float>(ic) * production);
    OnTimerDayUpkeep();
    // The day's scripted event is drawn on the host; the result reaches the peers as an event.
    if (!IsNetworkClient() && g_gameEventServer) g_gameEventServer->RunInventionStep(*this);
    // The relations drift on their days.
    HandDiplomaticRecord(event);
    return kEventNotHandled;
}

void CVQCountry::ApplyDailyDissent() {
    dissent = std::clamp(dissent + GetDailyDissentChange(expense_consumer_need), 0.0f, 100.0f);
}

void CVQCountry::SpendIndustryUsage() {
    // The resource cut of the economy step keeps the IC within the stocks; what is missing
    // all the same is not used.
    const float working = static_cast<float>(ic);
    energyUsage = std::min(energy, working * kEnergyPerIc);
    metalUsage = std::min(metal, working * kMetalPerIc);
    rareUsage = std::min(rare_materials, working * kRarePerIc);
    energy -= energyUsage;
    metal -= metalUsage;
    rare_materials -= rareUsage;
}

void CVQCountry::RunProductionQueue(float icLeft) {
    for (auto it = developments.begin(); it != developments.end();) {
        CDevelopment& item = **it;
        item.UpdateCompletionDate();
        if (item.halted) {
            if (manpower >= item.manpower) {
                manpower -= item.manpower;
                item.halted = false;
            } else if (!(item.retooling_time > 0.0f)) {
                item.Advance(0.0f);
                ++it;
                continue;
            }
        }
        const float c = item.GetDailyCost();
        if (c > 0.0f) {
            const float f = std::min(1.0f, std::max(0.0f, icLeft) / c);
            // The IC itself is paid by the industry's usage; a gearing bonus or retooling makes
            // the item use more than its IC, and that surplus comes from the stocks here.
            const float surplus = std::max(0.0f, item.GetResourceCost() - c) * f;
            if (energy >= surplus * kEnergyPerIc && metal >= surplus * kMetalPerIc &&
                rare_materials >= surplus * kRarePerIc) {
                energy -= surplus * kEnergyPerIc;
                metal -= surplus * kMetalPerIc;
                rare_materials -= surplus * kRarePerIc;
                energyUsage += surplus * kEnergyPerIc;
                metalUsage += surplus * kMetalPerIc;
                rareUsage += surplus * kRarePerIc;
                icLeft -= c * f;
                item.Advance(f);
            }
        }
        if (item.total_progress >= 1.0f && item.done < item.size) {
            item.CompleteUnit();
            ++item.done;
            DeliverFinishedUnit(item);
        }
        if (item.done >= item.size && item.close_when_finished) {
            if (item.waitingforclosure) {
                it = developments.erase(it);
                continue;
            }
            item.waitingforclosure = true;
        }
        ++it;
    }
}

void CVQCountry::DeliverFinishedUnit(CDevelopment& item) {
    if (item.IsConvoyDevelopment()) {
        float& pool = static_cast<CConvoyDevelopment&>(item).type == 1 ? escorts : transports;
        pool += 1.0f;
        return;
    }
    if (item.IsProvinceDevelopment()) {
        CProvince* site = item.location > 0 ? GetProvince(item.location) : nullptr;
        const int type = static_cast<CProvinceDevelopment&>(item).type;
        if (!site || type < 1 || type >= kProvinceBuildingSlots) return;
        CBuilding* building = site->buildings[type];
        if (!building || building->type != type) {
            site->AddBuilding(type, 0.0f);
            building = site->buildings[type];
        }
        building->size = CBuilding::CapLevel(*building, building->size + 1.0f);
        building->currentSize = CBuilding::CapLevel(*building, building->currentSize + 1.0f);
        return;
    }
    // Divisions and brigades go to the deployment pool through the deploy event, whose
    // handler makes the division.
}

int CVQCountry::OnTimerHour(CVQEvent* event) {
    const CGameDate now = GetCurrentDate();
    // 1. The per-province tallies live for one day.
    if (now.GetHour() == 0) {
        std::fill(std::begin(oilNeed), std::end(oilNeed), 0.0f);
        std::fill(std::begin(supplyNeed), std::end(supplyNeed), 0.0f);
        needProvinces.clear();
    }
    // 4. Military control ends with a war between the two.
    for (int i = 0; i < kCountryCount; ++i)
        if (control[i] && i != GetIndex() && IsAtWarWith(i)) control[i] = false;
    // 5. The units' hour; a unit's step may delete a unit, so the list only marks removals.
    m_units.Lock();
    for (auto* node = m_units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && !node->value->m_deleted) node->value->HandleEvent(event);
    m_units.Unlock();
    // 9. and the upkeep: the pool's supplies, neighbours, areas and supply paths.
    OnTimerHourUpkeep();
    if (supplies < 0.0f) supplies = 0.0f;
    return kEventNotHandled;
}

int CVQCountry::OnTimerTickLoop(CVQEvent* event) {
    const int id = GetIndex();
    ResetCapital();
    (GetWarSummary() ? war : lastpeace) = GetCurrentDate();
    if (overlord != 0)
        if (const CVQCountry* master = GetCountry(overlord)) belligerence = std::max(0.0f, master->belligerence);
    const bool exempt = id == 0 || id == kPseudoCountry || id == kRebelCountry;
    if (ownedprovinces.empty() && !exempt) {
        // Never destroyed inside its own handler: the removal comes after the event.
        m_markedForRemoval = true;
        return kEventNotHandled;
    }
    // A unit may delete itself in its tick (an overrun air base): the list only marks removals.
    m_units.Lock();
    for (auto* node = m_units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->HandleEvent(event) != kEventNotHandled) break;
    m_units.Unlock();
    return kEventNotHandled;
}
