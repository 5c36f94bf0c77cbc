// CVQUnit::HandleEvent: the clock's hour and tick, the orders (mission, task, control, loading),
// the unit finished, the detection report, and the common tail that hands move events to the
// unit's move-event filter. Decisions (rolls, losses, orders) are taken on the host and reach
// the other peers as events.
#include "military/Unit.h"

#include "ai/AISubscriber.h"
#include "combat/Combat.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/ConvoyRoutes.h"
#include "military/MiscValues.h"
#include "military/MissionEvents.h"
#include "military/UnitEvents.h"
#include "military/UnitList.h"
#include "persistence/Game.h"
#include "shell/GameMessages.h"
#include "world/Building.h"
#include "world/Path.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr size_t kMoraleValue = 26, kOriginalOwner = 34, kControlValue = 34, kHandledLoadedUnit = 26,
                 kDetectingCountry = 26, kFinishedQuiet = 26;
// The unit-detected report (46 bytes, to the unit): the detecting country's index at 26.
constexpr uint16_t kEventUnitDetected = 494;
// The player's side window that shows one unit: a message's detail button opens it.
constexpr int kHandlerUnitWindow = 5;

int32_t NowHours() { return GetCurrentDate().GetTotalHours(); }


std::string CountryName(const CVQCountry* country) { return country ? country->GetName() : std::string(); }

std::string ProvinceNameText(int id) { return g_text.Lookup(("PROV" + std::to_string(id)).c_str()); }

// An order of the unit to the province (58, flag 1, empty date), run at once on the host.
void OrderTo(const CVQUnit& unit, int province) {
    auto order = std::make_unique<CVQRecordEvent>(_CVQEVT_UNITMOVE_ADD_DEST_, CVQID(kIdTypeServer, kServerUnits));
    order->SetID(Rec::kAddDestUnit, unit.GetID())
        .SetU16(Rec::kAddDestProvince, static_cast<uint16_t>(province))
        .SetU8(Rec::kAddDestReplace, 1);
    CVQEvent::ProcessRequestNow(std::move(order));
}

std::unique_ptr<CVQEvent> MakeDeleteEvent(const CVQUnit& unit, int fromCountry) {
    return MakeUnitDeleteEvent(unit.GetID(), fromCountry);
}

// A strike flown from the base: the air group returns there when idle.
bool IsStrikeFromBase(int type) { return type == 8 || (type >= 10 && type <= 18) || type == kMissionNuclear; }

// An army's sea-transport marks as the host's computer player set them. The provinces come from
// the wire: a mark naming no province of the map changes nothing.
void ApplyInvasionMarks(CVQUnit& army, const CVQEvent& event) {
    const int target = FieldI32(event, 26);
    const int staging = FieldI32(event, 30);
    const auto known = [](int province) { return province == 0 || GetProvince(province) != nullptr; };
    if (!army.IsArmy() || !known(target) || !known(staging)) return;
    army.m_invasionTarget = target;
    army.m_stagingProvince = staging;
    army.m_invasion = FieldU8(event, 34) != 0;
}

}  // namespace

CMission& CVQUnit::GetMission() {
    if (!m_mission) m_mission = std::make_unique<CMission>();
    return *m_mission;
}

int CVQUnit::GetCounterSizeFrame() const {
    const size_t count = m_divisions.size();
    if (count >= 4) return 3;
    if (count >= 2) return 2;
    if (count == 1) return m_divisions.front()->m_maxStrength < 0.4f ? 0 : 1;
    return 1;
}

int CVQUnit::HandleEvent(CVQEvent* event) {
    if (!event || m_deleted) return kEventNotHandled;
    if (IsAir() && IsInCombat()) m_lastStrike = GetCurrentDate();
    const uint16_t type = event->GetType();
    // Not through the common tail: the unit still stands on the overrun base until it moves.
    if (type == _CVQEVT_AIR_BASE_OVERRUN_) {
        OnOverrunStep(FieldI32(*event, Rec::kIdentityValue));
        return kEventConsumed;
    }
    if (type == _CVQEVT_CONVOY_RAIDED_) {
        OnConvoyRaided(FieldI32(*event, Rec::kIdentityValue));
        return kEventConsumed;
    }
    if (type == _CVQEVT_SET_INVASION_MARKS_) {
        ApplyInvasionMarks(*this, *event);
        return kEventConsumed;
    }
    if (type > _CVQEVT_GAIN_UNIT_EXP_) {
        if (type == kEventUnitDetected) OnDetected(*event);
        return RunCommonTail(*event);
    }
    if (type == _CVQEVT_GAIN_UNIT_EXP_) return ApplyExperienceEvent(*event);
    switch (type) {
        case _CVQEVT_TIMER_HOUR_:
            if (OnTimerHour() == 0) return kEventNotHandled;  // sent home, or gone
            break;
        case _CVQEVT_TIMER_TICK_LOOP_:
            OnTimerTickLoop();
            break;
        case _CVQEVT_UNIT_PATROL_:
            m_patrol = FieldU8(*event, Rec::kPatrolByte);
            return kEventConsumed;
        case _CVQEVT_UNIT_RETREAT_NOW_:
            ++m_retreatNowCount;
            SetRetreating();
            break;
        case _CVQEVT_UNITMOVEDATE_:
            return OnMoveDate(*event);
        case _CVQEVT_SET_RETREAT_MORALE_:
            if (const float morale = FieldF32(*event, kMoraleValue); std::isfinite(morale)) m_morale = morale;
            UpdateStatusBar();
            return kEventConsumed;
        case _CVQEVT_SET_IN_PROVINCE_:
            return OnSetInProvince(*event);
        case _CVQEVT_UNIT_FINISH_:
            OnUnitFinished(*event);
            return kEventConsumed;
        case _CVQEVT_SET_TASK_: {
            STaskOrder order;
            if (DecodeTaskEvent(*event, order)) {
                GetMission().m_task = order.task;
                GetMission().m_taskTarget = order.location;
            }
            return kEventConsumed;
        }
        case _CVQEVT_SET_MISSION_:
            OnSetMission(*event);
            return kEventConsumed;
        case _CVQEVT_SET_UNIT_CONTROL_:
            OnSetUnitControl(*event);
            return kEventConsumed;
        case _CVQEVT_SET_ORIGINAL_OWNER_:
            if (const int country = FieldI32(*event, kOriginalOwner); GetCountry(country)) m_controller = country;
            break;
        case _CVQEVT_CONVOY_SPOTTED_:
            if (IsLocalPlayerCountry(m_owner))
                PostMessageWithSubjectAnd2ArgsAt(111, m_owner, "", GetName(), ProvinceNameText(m_location), m_location);
            break;
        case _CVQEVT_LOAD_ON_SHIP_:
        case _CVQEVT_LOAD_PARATROOPER_: {
            // Only a fleet takes an army aboard and only an air group a paratrooper army; any other
            // pairing, or an identity that names no unit, changes nothing.
            CVQUnit* loaded = Find(FieldID(*event, kHandledLoadedUnit));
            const bool fits = type == _CVQEVT_LOAD_ON_SHIP_ ? IsFleet() : IsAir();
            if (fits && loaded && loaded != this && loaded->IsArmy() && loaded->m_carrier != this) {
                loaded->m_prevprov = loaded->GetLocation();
                loaded->SetLocation(0);
                if (loaded->m_carrier) std::erase(loaded->m_carrier->m_carried, loaded);
                loaded->m_carrier = this;
                m_carried.push_back(loaded);
            }
            break;
        }
        case _CVQEVT_UNLOAD_PARATROOPER_:
            OnUnloadParatroopers(*event);
            break;
        default:
            break;
    }
    return RunCommonTail(*event);
}

int CVQUnit::RunCommonTail(CVQEvent& event) {
    m_counterFrame = GetCounterSizeFrame();
    if (IsInCombat()) m_lastBattle = GetCurrentDate();
    const int result = ApplyMoveFilter(event);
    // The unit's own kind first: the authority is a call, and most units are no air groups.
    if (result == kEventNotHandled && IsAir() && IsAuthoritative() && m_location != 0 && m_location == m_base &&
        !IsInCombat() && !IsInBombardment() && !m_retreating && !m_deleted) {
        const CProvince* base = GetProvince(m_location);
        const CVQCountry* commander = GetControllingCountry();
        if (base && commander && base->GetControllerId() != kNoCountry && commander->IsAtWarWith(base->GetControllerId()))
            RebaseAfterOverrun();
    }
    return result;
}

void CVQUnit::BroadcastOverrunStep(int step) {
    auto record = std::make_unique<CVQRecordEvent>(_CVQEVT_AIR_BASE_OVERRUN_, GetID());
    record->SetID(Rec::kIdentityObject, GetID()).SetI32(Rec::kIdentityValue, step);
    CVQEvent::ProcessBroadcastNow(std::move(record));
}

void CVQUnit::BroadcastConvoyRaided(int province) {
    auto record = std::make_unique<CVQRecordEvent>(_CVQEVT_CONVOY_RAIDED_, GetID());
    record->SetID(Rec::kIdentityObject, GetID()).SetI32(Rec::kIdentityValue, province);
    CVQEvent::ProcessBroadcastNow(std::move(record));
}

void CVQUnit::OnConvoyRaided(int province) {
    m_lastStrike = GetCurrentDate();
    // The province comes from the wire: only one of the map is marked.
    if (province <= 0) return;
    if (CProvince* here = GetProvince(province)) here->RecordConvoyRaid(m_owner, GetCurrentDate());
}

void CVQUnit::OnOverrunStep(int step) {
    if (step == kOverrunRetreat) {
        if (!m_retreating) BeginRetreat();
        return;
    }
    m_exiled = false;
    if (step == kOverrunExileCleared) {
        // Both movement marks go and the flag is drawn anew.
        ClearRetreating();
        return;
    }
    UpdateCounterSprite();
    // The base comes from the wire: only a province of the map is taken, by an air group.
    if (GetProvince(step) && IsAir()) SetBase(step);
}

void CVQUnit::RebaseAfterOverrun() {
    CVQCountry* owner = GetCountry(m_owner);
    const int controller = GetProvince(m_location)->GetControllerId();
    BroadcastOverrunStep(kOverrunExileCleared);
    std::vector<CDivision*> beaten;
    for (auto& division : m_divisions)
        if (division->m_organisation < 0.0f) beaten.push_back(division.get());
    for (CDivision* division : beaten)
        if (owner) owner->PostKillDivision(division, controller);
    if (m_divisions.empty()) {
        CVQEvent::ProcessBroadcastNow(MakeDeleteEvent(*this, m_owner));
        return;
    }
    int base = owner ? owner->FindNearestFreeAirBase(m_location) : 0;
    if (base == 0 && owner) base = owner->FindNearestAirBase(m_location);
    if (base == 0) {
        CVQEvent::PostBroadcast(KillAllDivisions(controller));
        return;
    }
    std::vector<CDivision*> divisions;
    for (auto& division : m_divisions) divisions.push_back(division.get());
    for (CDivision* division : divisions) {
        const float s = division->m_strength - division->m_pendingStrengthLoss;
        const float low = 0.25f * s;
        CVQDivisionLossesEventData losses;
        losses.header.type = _CVQEVT_DIVISION_LOSSES_;
        losses.header.addressee = division->GetID();
        losses.cause = 1;
        losses.creditedCountry = controller;
        losses.strength = low + static_cast<float>(VQRand()) / kVQRandMax * (0.9f * s - low);
        losses.organisation = division->m_organisation - division->m_pendingOrganisationLoss;
        CVQEvent::ProcessBroadcastNow(std::make_unique<CVQEvent>(EncodeRecord(losses)));
    }
    BroadcastOverrunStep(base);
    OrderTo(*this, base);
    BroadcastOverrunStep(kOverrunRetreat);
}

// ---- Orders

void CVQUnit::OnSetMission(CVQEvent& event) {
    SMissionOrder order;
    if (!DecodeMissionEvent(event, order)) return;  // a bad order changes nothing
    CMission& mission = GetMission();
    CVQCountry* owner = GetCountry(m_owner);
    // The host's mission step ends a sea transport that is home and empty, and a fleet's rebase at
    // its target, through this order: the message and the base follow here, on every machine.
    const bool ending = order.type == kMissionNone && mission.m_type != kMissionNone;
    const bool transportHome = IsFleet() && mission.m_type == kMissionSeaTransport && m_location == m_base &&
                               CountCarriedArmies() == 0;
    if (ending && IsFleet() && mission.m_type == kMissionRebase && m_location == mission.m_target)
        SetBase(mission.m_target);
    if (ending && owner && (mission.IsExpired() || transportHome)) {
        bool controlled = false;
        for (int c = 0; c < kCountryCount && !controlled; ++c)
            controlled = g_humanPlayerFlags[c] == 1 && owner->control[c];
        if ((IsLocalPlayerCountry(m_owner) || controlled) && !IsArmy()) {
            const char* key = GetMissionTextKey(mission.m_type);
            PostMessageWith2ArgsAtPosition(IsAir() ? 107 : 108, m_owner, "", GetName(), key ? g_text.Lookup(key) : "",
                                           GetID(), kHandlerUnitWindow);
        }
    }
    if (order.type == 1 && order.target == m_location) order.type = kMissionNone;
    if (order.type == kMissionRebase) {
        const int oldBase = m_base;
        SetBase(order.target);
        RebaseCost(oldBase, order.target);
    }
    mission.m_scope = order.scope;
    mission.m_type = order.type;
    mission.m_target = order.target;
    mission.m_percentage = order.percentage;
    mission.m_night = order.night;
    mission.m_day = order.day;
    mission.m_start = order.start;
    mission.m_end = order.end;
    mission.m_task = 0;
    mission.m_taskTarget = order.target;
}

void CVQUnit::RebaseCost(int oldBase, int newBase) {
    if (IsAir()) {
        float d = ProvinceDistance(oldBase, newBase) * 100.0f;
        for (auto& division : m_divisions) {
            float range = division->m_range;
            if (division->m_brigadeRange >= 1.0f) range = std::min(range, division->m_brigadeRange);
            // A range of 0 in the data pays nothing rather than dividing by zero.
            if (!(range > 0.0f)) continue;
            d = std::min(d, 3.0f * range);
            const CVQCountry* country = GetCountry(division->m_country);
            bool controls = false;
            if (country)
                for (int c = 0; c < kCountryCount && !controls; ++c) controls = country->control[c];
            // Computer-run by the player flags, which every machine shares: only the host makes
            // computer-run countries AI countries.
            if (country && !IsHumanCountry(country->GetIndex()) && !controls) continue;
            division->m_organisation = std::max(
                MiscCombat(119), division->m_organisation - d / range * MiscCombat(118) *
                                                               division->GetEffectiveMaxOrganisation());
        }
    } else if (IsFleet()) {
        const CProvince* from = GetProvince(oldBase);
        const CProvince* to = GetProvince(newBase);
        const float d = from && to ? from->GetNavalDistanceTo(*to) * 100.0f : 0.0f;
        for (auto& division : m_divisions) {
            const float f = d > division->m_distance && d > 0.0f ? division->m_distance / d : 1.0f;
            division->m_organisation = std::max(0.0f, 0.9f * f * division->m_organisation);
        }
    }
}

void CVQUnit::OnSetUnitControl(CVQEvent& event) {
    const int c = FieldI32(event, kControlValue);
    CVQCountry* owner = GetCountry(m_owner);
    CVQCountry* current = GetCountry(m_controller) ? GetCountry(m_controller) : owner;
    CVQCountry* next = GetCountry(c);
    const int nextId = next ? c : kNoCountry;
    if (current == owner && m_controller != kNoController) {
        if (IsLocalPlayerCountry(m_owner))
            PostMessageWithSubjectAnd2ArgsAt(63, nextId, "", CountryName(next), GetName(), m_location);
        else if (IsLocalPlayerCountry(nextId))
            PostMessageWithSubjectAnd2ArgsAt(65, nextId, "", GetName(), CountryName(owner), m_location);
    } else {
        const int currentId = current ? current->GetIndex() : kNoCountry;
        if (IsLocalPlayerCountry(nextId))
            PostMessageWithSubjectAnd2ArgsAt(60, currentId, "", CountryName(current), GetName(), m_location);
        else if (IsLocalPlayerCountry(currentId))
            PostMessageWithSubjectAnd2ArgsAt(62, nextId, "", CountryName(next), GetName(), m_location);
    }
    m_controller = m_controller == kNoController ? c : kNoController;
    UpdateCounterSprite();
    if (m_retreating)
        SetRetreating();
    else
        ClearRetreating();
}

void CVQUnit::OnUnitFinished(CVQEvent& event) {
    FinishDevelopment();
    m_moveFilter = EMoveFilter::kDefault;
    if (g_game && g_game->HasStarted() && IsAuthoritative() && g_combatServer) {
        g_combatServer->CheckUnitArrival(this, m_location);
    }
    // The AI hears of the finished unit: its agents take it, then it has entered its province.
    if (!m_deleted) NotifyUnitFinished(this);
    const CVQCountry* owner = GetCountry(m_owner);
    if (FieldU8(event, kFinishedQuiet) == 0 && owner && !owner->IsAI() && !m_deleted) CheckStackOnFinish();
}

void CVQUnit::OnUnloadParatroopers(CVQEvent& event) {
    CVQUnit* army = Find(FieldID(event, kHandledLoadedUnit));
    // Only an air group drops, and only an army it carries.
    if (!IsAir() || !army || !army->IsArmy() || army->m_carrier != this) return;
    army->m_paratrooper = true;
    std::erase(m_carried, army);
    army->m_carrier = nullptr;
    army->m_prevprov = 0;
    army->EnterProvince(m_location);
    army->m_lastStrike = GetCurrentDate();
    for (auto& division : m_divisions)
        if (division->m_transportCapability > 0.0f) division->m_organisation = 0.0f;
    CProvince* drop = GetProvince(m_location);
    CVQCountry* owner = GetCountry(m_owner);
    const CVQCountry* controller = drop ? drop->GetController() : nullptr;
    if (!drop || !owner || !controller || !controller->MayEnterTerritoryOf(m_owner)) return;
    float supplies = 0.0f, fuel = 0.0f;
    for (const auto& division : army->m_divisions) {
        supplies += division->m_maxStrength / 100.0f * division->m_supplyConsumption * 7.0f;
        fuel += division->m_maxStrength / 100.0f * division->m_fuelConsumption * 7.0f;
    }
    fuel = std::min(fuel, owner->oil);
    supplies = std::min(supplies, owner->supplies);
    drop->oilStock = std::clamp(drop->oilStock + fuel, 0.0f, 9999.0f);
    drop->AddSupplies(supplies);
}

void CVQUnit::OnDetected(CVQEvent& event) {
    const int country = FieldI32(event, kDetectingCountry);
    if (country < 0 || country >= kCountryCount) return;  // a peer's index off the table
    MarkDetectedBy(country);
    if (g_humanPlayerFlags[country] != 1) return;
    int transports = 0, screens = 0, submarines = 0, others = 0;
    for (const auto& division : m_divisions) {
        if (division->m_type == kDivisionTransport) {
            ++transports;
            continue;
        }
        switch (division->GetEscortClass()) {
            case 2: ++screens; break;
            case 1: ++submarines; break;
            default: ++others; break;
        }
    }
    const std::string text =
        FormatText(g_text.Lookup("UNITDETECT_INFO"), GetName(), others, screens, submarines, transports);
    PostMessageWithSubjectAnd4ArgsAt(202, country, "", CountryName(GetCountry(m_owner)), ProvinceNameText(m_location),
                                     text, GetMission().GetDescription(*this), m_location);
}

// ---- The tick and the hour

void CVQUnit::StampAttackDates() {
    if (!HasPath() || !(IsInCombat() || IsAttackerInBombardment())) return;
    m_lastStrike = GetCurrentDate();
    if (IsArmy() && m_carrier && m_carrier->AsNaval()) m_carrier->AsNaval()->m_attackDelayDate = GetCurrentDate();
}

void CVQUnit::OnTimerTickLoop() {
    if (IsAuthoritative() && IsFleet() && HasPath()) {
        const std::vector<CVQUnit*> carried = m_carried;
        for (CVQUnit* army : carried)
            if (army->IsArmy() && (army->HasPath() || (army->m_mission && army->m_mission->m_type != kMissionNone)))
                army->HaltInPlace();
    }
    StampAttackDates();
    if (m_pendingOwner != 0 && GetCountry(m_pendingOwner)) {
        const int country = m_pendingOwner;
        m_pendingOwner = 0;
        auto swap = std::make_unique<CVQRecordEvent>(_CVQEVT_SWITCH_ALLEGIANCE_, CVQID(kIdTypeCountry, country));
        swap->SetID(Rec::kUnitObject, GetID()).SetU8(Rec::kUnitFirst, 1).SetU8(Rec::kUnitSecond, 1);
        CVQEvent::ProcessNow(std::move(swap));
    }
}

void CVQUnit::SlowDownInBattle() {
    if (!IsStepDue() || !IsInCombat()) return;
    CGameDate arrival = m_movetime;
    bool moved = false;
    if (arrival.GetTotalHours() > NowHours() + 4) {
        int g = IsInBombardment() ? 10 : 25;
        if (const CVQCombat* battle = GetFirstAttackingCombat()) {
            if (m_battles.GetCount() > 1) g -= 10;
            switch (battle->m_combatEvent) {
                case 2: g += 50; break;
                case 3: g -= 50; break;
                case 4: g = std::max(g - 15, 0); break;
                default: break;
            }
        }
        do {
            if (g < VQRand() % 100) {
                arrival.AddHours(1);
                moved = true;
            }
            g += 100;
        } while (g < 100);
    } else {
        // An arrival due within four hours never comes while the battle lasts.
        arrival.AddHours(1);
        moved = true;
    }
    if (moved) CVQEvent::PostBroadcast(MakeUnitMoveDateEvent(_CVQEVT_UNITMOVEDATE_, GetID(), m_stepStart, arrival));
}

void CVQUnit::CheckFleetLoad() {
    int carriedDivisions = 0;
    for (const CVQUnit* carried : m_carried)
        if (carried->IsArmy()) carriedDivisions += carried->GetDivisionCount();
    CVQCountry* owner = GetCountry(m_owner);
    const int transports = CountDivisionsOfType(kDivisionTransport);
    if (carriedDivisions > transports) {
        auto first = std::find_if(m_carried.begin(), m_carried.end(), [](const CVQUnit* u) { return u->IsArmy(); });
        CVQUnit* army = *first;
        // Lost for want of ships: nobody is credited with the kill.
        if (!army->m_divisions.empty() && owner) {
            auto kill = std::make_unique<CVQRecordEvent>(_CVQEVT_KILL_DIVISION_, owner->GetID());
            kill->SetID(Rec::kKillDivision, army->m_divisions.front()->GetID()).SetID(Rec::kKillKiller, CVQID());
            CVQEvent::ProcessBroadcastNow(std::move(kill));
        }
        if (army->m_divisions.empty()) CVQEvent::PostBroadcast(MakeDeleteEvent(*army, m_owner));
        return;
    }
    const CProvince* here = GetProvince(m_location);
    if (m_divisions.empty() && here && owner && here->GetControllerId() != kNoCountry &&
        owner->IsAtWarWith(here->GetControllerId()))
        CVQEvent::PostBroadcast(MakeDeleteEvent(*this, m_owner));
}

void CVQUnit::StopAtBorder() { StopAtBorderInItsTurn(GetID()); }

void StopArmyAtBorderNow(CVQUnit& army) {
    CProvince* here = GetProvince(army.GetLocation());
    CProvince* next = GetProvince(army.GetNextPathProvince());
    int index = 0;
    if (!here || !next || !here->FindNeighbour(next->GetIndex(), &index)) return;
    CProvince* goal = GetProvince(army.GetDestination());
    if (!goal) return;
    if (!PathSearchFor(&army).CanStep(&army, *goal, *here, *next, here->GetNeighbour(index)))
        OrderTo(army, army.GetLocation());
}

void CVQUnit::ScorchEarth() {
    if (!m_retreating || !m_scorchGround || NowHours() < m_stepStart.GetTotalHours()) return;
    CProvince* here = GetProvince(m_location);
    const CVQCountry* owner = GetCountry(m_owner);
    if (!here || !owner || here->GetControllerId() == kNoCountry || owner->IsAtWarWith(here->GetControllerId()) ||
        here->HasActiveCombat())
        return;
    for (auto* node = here->GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && !node->value->HasPath()) return;
    const float total = GetTotalStrength();
    const float n = (std::sqrt(8.0f * total + 1.0f) - 1.0f) / 2.0f;
    const float f = std::min(1.0f, MiscCombat(108) * n);
    auto damage = std::make_unique<CVQRecordEvent>(_CVQEVT_BOMBARD_DAMAGE_, here->GetID());
    damage->SetI32(Rec::kPayload, here->GetIndex()).SetI32(Rec::kPayload + 4, m_owner);
    size_t at = Rec::kPayload + 8;
    for (float output : {here->oil, here->energy, here->metal, here->rareMaterials}) {
        damage->SetF32(at, output * f);
        at += 4;
    }
    for (int slot = 0; slot < kProvinceBuildingSlots; ++slot, at += 4) {
        const CBuilding* building = here->buildings[slot];
        damage->SetF32(at, building ? f * building->size : 0.0f);
    }
    CVQEvent::PostBroadcast(std::move(damage));
    auto belligerence = MakeFloatEvent(_CVQEVT_BELLIGERENCE_, CVQID(kIdTypeCountry, m_owner), f * MiscCombat(110));
    CVQEvent::PostBroadcast(std::move(belligerence));
}

void CVQUnit::RunRetreatAndExile() {
    const bool host = IsAuthoritative();
    const bool fighting = IsInCombat() || IsInBombardment();
    const CProvince* here = GetProvince(m_location);
    const int controller = here ? here->GetControllerId() : kNoCountry;
    const bool trapped = here && controller != kNoCountry && here->HasEnemyLandUnit(m_owner);
    if (m_retreating && !fighting) {
        if (HasPath()) return;
        if (!trapped)
            ClearRetreating();
        else if (IsArmy() && GetAverageOrganisationRatio() < 0.25f) {
            if (host) CVQEvent::PostBroadcast(KillAllDivisions(controller));
        } else if (IsArmy()) {
            ClearRetreating();
        }
        return;
    }
    if (m_deleted) return;
    if (HasPath() || fighting) {
        if (HasPath() && !fighting && !m_retreating && host && g_combatServer)
            g_combatServer->HoldArrivalCheck(this, m_location);
        return;
    }
    const CVQCountry* owner = GetCountry(m_owner);
    if (here && owner && controller != kNoCountry && owner->IsAtWarWith(controller)) {
        if (IsFleet() && !m_divisions.empty()) {
            m_exiled = false;
            ClearRetreating();
            if (host && here->portSeaZone > 0) OrderTo(*this, here->portSeaZone);
            if (!m_retreating) BeginRetreat();
        } else if (IsArmy() && GetAverageOrganisationRatio() < 0.25f && trapped) {
            if (host) CVQEvent::PostBroadcast(KillAllDivisions(controller));
            return;
        } else if (IsArmy()) {
            m_exiled = false;
            ClearRetreating();
        }
    }
    if (host && g_combatServer && !HasPath() && !IsInCombat() && !IsInBombardment())
        g_combatServer->HoldArrivalCheck(this, m_location);
}

bool CVQUnit::ReturnToBase() {
    if (!IsAuthoritative() || IsArmy() || !m_mission || !IsStrikeFromBase(m_mission->m_type) || IsInCombat() ||
        IsInBombardment() || HasPath() || m_location == m_base || m_base == 0)
        return false;
    CVQEvent::ProcessBroadcastNow(MakeTaskEvent(GetID(), {1, m_base}));
    OrderTo(*this, m_base);
    return true;
}

void CVQUnit::ResolveRetreat() {
    const bool host = IsAuthoritative();
    const int next = GetNextPathProvince();
    if (IsArmy() && m_retreating && HasPath() && GetAverageOrganisationRatio() > 0.499f) {
        if (!IsEnemyArmyInProvince(next) || IsFightingInProvince(next)) return;
        if (IsEnemyArmyInProvince(m_location)) {
            // Trapped between enemies: the host decides, the peers apply the kill events.
            const CProvince* here = GetProvince(m_location);
            if (host) CVQEvent::PostBroadcast(KillAllDivisions(here ? here->GetControllerId() : kNoCountry));
        } else {
            ClearRetreating();
            if (host && g_combatServer) g_combatServer->HoldArrivalCheck(this, next);
        }
        return;
    }
    if (!host) return;
    if (IsArmy() && !m_retreating && IsStepDue()) {
        if (IsEnemyArmyInProvince(next) && !IsFightingInProvince(next) && g_combatServer)
            g_combatServer->HoldArrivalCheck(this, next);
        return;
    }
    if (m_retreating && HasPath() && m_movetime.GetTotalHours() < NowHours()) {
        if (next != 0) {
            m_retreatTarget = next;
            m_retreatDelay = 99999;
            if (g_unitServer) g_unitServer->ReplanRetreatStep(this);
        } else if (m_location == 0) {
            CancelAllMovement();
        }
    }
}

bool CVQUnit::SendStrayHome() {
    if (!IsAuthoritative() || IsFleet()) return false;
    const CProvince* here = GetProvince(m_location);
    const CVQCountry* owner = GetCountry(m_owner);
    if (!here || !owner || !here->IsLand() || here->GetControllerId() == kNoCountry) return false;
    CVQCountry* controller = GetCountry(here->GetControllerId());
    const CVQCountry* landlord = GetCountry(here->GetOwnerId());
    if (!controller || controller->IsAtWarWith(m_owner) || (landlord && landlord->IsAtWarWith(m_owner)) ||
        owner->CanUseProvince(here))
        return false;
    const int capital = controller->GetCapitalProvince();
    const CProvince* home = GetProvince(capital);
    if (!home) return false;
    if (IsAir() && home->GetBuilding(kBuildingTypeAirBase).type == 0) return false;
    auto redeploy = std::make_unique<CVQRecordEvent>(_CVQEVT_REDEPLOY_UNIT_, controller->GetID());
    redeploy->SetID(Rec::kUnitObject, GetID()).SetU16(Rec::kUnitObject + 8, static_cast<uint16_t>(capital));
    CVQEvent::ProcessBroadcastNow(std::move(redeploy));
    return true;
}

int CVQUnit::OnTimerHour() {
    const bool host = IsAuthoritative();
    const int32_t now = NowHours();
    // Orders run at once go through the unit server, which may delete the unit (a retreat with
    // nowhere to go): after each of them the step goes on only while the unit still exists.
    const CVQID self = GetID();
    // The object registered under the id compared as it is: no cast needed to see it is this one.
    const CVQDynamicObject* const registered = this;
    auto gone = [&] { return LookupDynamicObject(self) != registered; };
    // 1.
    if (host && !IsFleet()) SlowDownInBattle();
    // 2. Experience of the fight, run on every peer. It runs right after the date step, before
    // the hour's dated work: the host applies what that work decides (a round's retreats, its
    // computer players' orders) at once, the other machines only after it, so a later reading
    // would count different sides.
    if (IsInCombat() || IsInBombardment()) {
        auto experience = std::make_unique<CVQRecordEvent>(_CVQEVT_GAIN_UNIT_EXP_, GetID());
        experience->SetI32(Rec::kPayload, 0);
        experience->SetSend(false);
        experience->SetRunLocally(true);
        g_scheduler.Push(std::move(experience), true);
    }
    // 3.
    if (m_stepStart.GetTotalHours() == now) UpdateMoveSprite();
    // 4.
    if (host && IsFleet() && std::any_of(m_carried.begin(), m_carried.end(), [](const CVQUnit* u) { return u->IsArmy(); }))
        CheckFleetLoad();
    // 5.
    if (IsLocalPlayerCountry(m_owner)) UpdateStatusBar();
    // 6.
    if (IsArmy()) {
        if (m_prevprov == 0 && !IsInCombat() && m_location != 0) m_prevprov = m_location;
        if (!IsInCombat()) m_paratrooper = false;
    }
    // 8.
    StampAttackDates();
    // 9. The hour's organisation and stocks; the stop at the border (7) and the mission step follow
    // the retreat and exile (13).
    ApplyHourlyUpkeep();
    PoolStocks();
    UpdateHomeProvince();
    // 10.
    if (host) ScorchEarth();
    // 11.
    if (IsArmy() && HasPath() && now >= m_stepStart.GetTotalHours()) m_digIn = 0;
    // 12. Daily attrition, of the units carried too; the army digs in.
    if (GetCurrentDate().GetHour() == 1) {
        ApplyDailyAttrition();
        const std::vector<CVQUnit*> carried = m_carried;
        for (CVQUnit* unit : carried)
            if (unit && (IsAir() || unit->IsArmy() || unit->IsAir())) unit->ApplyDailyAttrition();
        const CVQCountry* owner = GetCountry(m_owner);
        if (IsArmy() && owner && owner->allow_dig_in) AsLand()->DigIn();
    }
    // 13. The retreat and exile.
    RunRetreatAndExile();
    if (gone()) return 0;
    // 7. The stop at a step no longer allowed, then the mission step. Their orders reach the other
    // machines after their own hour, so the host reads this hour's path for upkeep, digging in,
    // attrition and the retreat and exile before its orders, as they do; a network host holds
    // both for the end of the hour's work, as the stop's retreat from a battle must follow the
    // hour's rounds there too.
    if (IsArmy() && HasPath() && host) {
        StopAtBorder();
        if (gone()) return 0;
    }
    // A network host holds the step for the end of the hour's work: the other machines fight the
    // hour's battles before its orders arrive, and so must the host.
    if (host && IsMissionStepDue(*this)) {
        RunMissionStepInItsTurn(GetID());
        if (gone()) return 0;
    }
    // A destroyed army goes straight to the common tail.
    if (m_divisions.empty()) return 1;
    // 14.
    ReturnToBase();
    if (gone()) return 0;
    // 15.
    ResolveRetreat();
    if (gone()) return 0;
    // 16.
    if (host && HasPath() && !GetPendingMoveEvent() && m_movetime.GetTotalHours() < NowHours() && g_unitServer) {
        g_unitServer->StopUnit(this);
        if (gone()) return 0;
    }
    // 17.
    return SendStrayHome() ? 0 : 1;
}

bool CVQUnit::HasEngineerBrigade() const {
    return std::any_of(m_divisions.begin(), m_divisions.end(), [](const auto& d) { return d->HasBrigadeOfType(13); });
}
