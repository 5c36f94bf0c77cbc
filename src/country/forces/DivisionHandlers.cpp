// The country's handlers that create divisions, move them between its units and its division
// pool, send them to redeployment, destroy or disband them, and attach or detach brigades. They
// run on every machine; only messages and status bars are the local player's.
#include "country/Country.h"

#include "combat/Combat.h"
#include "core/GameClock.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "shell/GameMessages.h"
#include "world/Building.h"
#include "world/Province.h"
#include "country/forces/DivisionStocks.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kMessageDivisionDeployed = 110;
constexpr int kDivisionWindowNumber = 20;
constexpr int32_t kHoursPerWeek = 168;
constexpr int kLossesOwn = 1;  // the loss table's row of a country's own losses


CDivision* FindDivision(const CVQID& id) { return dynamic_cast<CDivision*>(LookupDynamicObject(id)); }

CGameDate HoursFromNow(int32_t hours) {
    CGameDate date = GetCurrentDate();
    date.AddHours(hours);
    return date;
}

std::string TextOf(const char* key) {
    const char* text = g_text.Lookup(key);
    return text ? text : "";
}

// The controlling country of the unit, or its owner when the control names none.
int ControllerOf(const CVQUnit& unit) {
    const CVQCountry* controller = unit.GetControllingCountry();
    return controller ? controller->GetIndex() : unit.m_owner;
}

// Puts the ship on the sunk list of each battle of the unit that the killer's unit fights in, once.
void AddToSunkLists(const CVQUnit& unit, CVQUnit& killer, const CVQID& ship) {
    for (auto* node = unit.m_battles.GetHeadNode(); node; node = node->next) {
        CVQCombat* battle = node->removed ? nullptr : node->value;
        if (!battle || !(battle->GetAttackers().Holds(&killer) || battle->GetDefenders().Holds(&killer))) continue;
        if (std::find(battle->m_sunk.begin(), battle->m_sunk.end(), ship) == battle->m_sunk.end())
            battle->m_sunk.push_back(ship);
    }
}

}  // namespace

// Takes the division out of the pool; null when it is not there.
std::unique_ptr<CDivision> CVQCountry::TakeFromPool(const CDivision* division) {
    auto it = std::find_if(divisions.begin(), divisions.end(), [&](const auto& held) { return held.get() == division; });
    if (it == divisions.end()) return nullptr;
    std::unique_ptr<CDivision> taken = std::move(*it);
    divisions.erase(it);
    return taken;
}

int CVQCountry::OnCreateDivision(CVQEvent* event) {
    const CVQDivisionEventData record = DecodeEvent<CVQDivisionEventData>(*event);
    const CDivisionTemplate* model = g_global ? g_global->GetDivisionModel(record.type, record.model) : nullptr;
    if (!model || LookupDynamicObject(record.division) || record.brigade > 50 || (model->kind != kUnitLand && model->kind != kUnitAir && model->kind != kUnitNaval))
        return kEventConsumed;
    std::unique_ptr<CDivision> division = MakeDivision(record.type, "");
    division->m_owner = this;
    division->m_country = GetIndex();
    division->SetID(record.division);
    division->ApplyModelAndBrigade(*model, record.brigade, record.brigade ? GetBestBrigadeModel(record.brigade) : 0,
                                   false);
    division->SetName(record.name.empty() ? CVQUnitServer::MakeUnitName(this, record.type).c_str() : record.name.c_str());
    division->m_unit = nullptr;
    division->m_model = record.model;
    divisions.push_back(std::move(division));
    return kEventConsumed;
}

int CVQCountry::OnAddDivision(CVQEvent* event) {
    const CVQAddDivisionEventData record = DecodeEvent<CVQAddDivisionEventData>(*event);
    CVQUnit* unit = CVQUnit::Find(record.first);
    CDivision* division = FindDivision(record.second);
    if (!unit || !division) return kEventConsumed;
    if (unit->IsFleet()) {
        const CProvince* base = GetProvince(unit->m_base);
        if (!base || base->GetBuilding(kBuildingTypeNavalBase).currentSize <= 0.0f) unit->SetBase(0);
    }
    // A division in a unit elsewhere is refused before anything changes, its owner included.
    CVQUnit* source = division->m_unit;
    if (source && source != unit && source->GetLocation() != unit->GetLocation()) return kEventNotHandled;
    division->m_owner = this;
    division->m_country = GetIndex();
    std::unique_ptr<CDivision> moved;
    int sourceBase = 0;
    if (source) {
        moved = source->TakeDivision(division);
        source->UpdateCounterSprite();
        sourceBase = source->m_base;
        if (IsLocalPlayerCountry(GetIndex())) source->UpdateStatusBar();
    } else {
        moved = TakeFromPool(division);
        if (moved) moved->m_organisation = std::max(0.0f, moved->m_organisation * 0.5f);
    }
    if (!moved) return kEventConsumed;
    if (unit->IsArmy()) {
        // The army's dig-in is its divisions' average: a newcomer brings its former army's.
        const float from = source && source->IsArmy() ? static_cast<float>(source->m_digIn) : 0.0f;
        const float average = static_cast<float>(unit->m_digIn);
        const float count = static_cast<float>(unit->m_divisions.size());
        unit->m_digIn = static_cast<decltype(unit->m_digIn)>(average + (from - average) / (count + 1.0f));
    } else if (unit->m_base == 0) {
        unit->SetBase(sourceBase);
    }
    CDivision* added = unit->AddDivision(std::move(moved));
    // The whole redeployment ends here on every machine: the host's pool step clears it only on
    // its own.
    added->m_redeployTarget = 0;
    added->m_redeployLeader = CVQID();
    added->m_redeployName.clear();
    added->m_location = unit->GetLocation();
    unit->UpdateCounterSprite();
    added->m_date = CGameDate();
    if (IsLocalPlayerCountry(GetIndex())) {
        std::string text = FormatText(TextOf("DIVDEPLOY").c_str(), added->GetName(), unit->GetName());
        if (source) text += FormatText(TextOf("DIVFROM").c_str(), source->GetName());
        PostMessageWith1ArgAtPosition(kMessageDivisionDeployed, GetIndex(), "", text, added->GetID(),
                                      kDivisionWindowNumber);
        unit->UpdateStatusBar();
    }
    return kEventConsumed;
}

int CVQCountry::OnRedeployUnit(CVQEvent* event) {
    const CVQRedeployUnitEventData record = DecodeEvent<CVQRedeployUnitEventData>(*event);
    CVQUnit* unit = CVQUnit::Find(record.unit);
    if (!unit) return kEventConsumed;
    const int days = GetUnitTravelDays(unit, record.province);
    std::vector<CVQID> ids;
    for (const auto& division : unit->m_divisions) ids.push_back(division->GetID());
    CVQCountry* owner = GetCountry(unit->m_owner);
    for (const CVQID& id : ids) {
        CVQAddDivisionEventData remove;
        remove.first = id;
        remove.second = id;
        remove.province = record.province;
        remove.days = days;
        remove.header = CommandHeader(_CVQEVT_REMOVE_DIVISION_, CVQID(kIdTypeCountry, unit->m_owner));
        auto removal = std::make_unique<CVQAddDivisionEvent>(std::move(remove));
        removal->SetSend(false);
        removal->SetRunLocally(true);
        CVQEvent::ProcessNow(std::move(removal));
    }
    // The owner's removal marks the unit deleted and queues its end.
    if (owner) owner->RemoveUnit(unit->GetID());
    return kEventConsumed;
}

int CVQCountry::OnRemoveDivision(CVQEvent* event) {
    const CVQAddDivisionEventData record = DecodeEvent<CVQAddDivisionEventData>(*event);
    CDivision* division = FindDivision(record.second);
    if (!division) return kEventConsumed;
    std::unique_ptr<CDivision> moved;
    if (CVQUnit* unit = division->m_unit) {
        moved = unit->TakeDivision(division);
        if (!moved) return kEventConsumed;
        moved->m_owner = GetCountry(ControllerOf(*unit));
        moved->m_country = ControllerOf(*unit);
        unit->UpdateCounterSprite();
        const CProvince* here = unit->GetProvince();
        int target = unit->GetLocation();
        const CProvince* capital = GetCapitalProvince() > 0 ? GetProvince(GetCapitalProvince()) : nullptr;
        if (here && capital && here->continent == capital->continent) target = capital->GetIndex();
        const bool ownGround = here && here->GetControllerId() == unit->m_owner;
        if (!here || !ownGround || !GetCountry(here->GetControllerId()) || IsAtWarWith(here->GetControllerId()))
            target = 0;
        moved->m_location = target;
        if (record.province > 0) {
            moved->m_redeployTarget = record.province;
            moved->m_redeployName = unit->GetName();
            if (unit->m_leader) moved->m_redeployLeader = unit->m_leader->GetID();
        }
    } else {
        moved = TakeFromPool(division);
        if (!moved) return kEventConsumed;
        if (record.province > 0) moved->m_redeployTarget = record.province;
    }
    if (moved->GetKind() == kUnitNaval) {
        // Ships are repaired on the way, faster toward a naval base.
        const CProvince* destination = GetProvince(record.province);
        const float base = destination ? destination->GetBuilding(kBuildingTypeNavalBase).currentSize : 0.0f;
        const float repair = base > 0.0f ? 1.0f + 0.3f * base : 1.0f;
        const int days = static_cast<int>((moved->m_maxStrength - moved->m_strength) / repair) + 1;
        moved->m_date = HoursFromNow(days * 24);
        moved->m_strength = moved->m_maxStrength;
    } else {
        moved->m_date = HoursFromNow(record.province > 0 && record.days >= 0 ? record.days * 24 : kHoursPerWeek);
    }
    // The move takes transport capacity until the next daily count.
    tcUsed += 2;
    tcUndeployed += 2.0f;
    // The recorded country stays the former unit's controller: the pool hands the division
    // back under that control when it joins a unit again.
    moved->m_owner = this;
    divisions.push_back(std::move(moved));
    return kEventConsumed;
}

int CVQCountry::OnKillDivision(CVQEvent* event) {
    const CVQKillDivisionEventData record = DecodeEvent<CVQKillDivisionEventData>(*event);
    CDivision* division = FindDivision(record.division);
    if (!division) return kEventConsumed;
    const CDivision* killer = FindDivision(record.killer);
    const bool disband = record.disband != 0;
    // A disband hands the stocks back here, on every machine, while the division still stands
    // where it was; a detached brigade carries none of its own.
    if (disband && division->m_type != kNoDivisionType)
        for (auto& stock : MakeDivisionStockReturn(*this, *division, 1.0f)) OnGainResource(stock.get());
    CVQUnit* unit = division->m_unit;
    const CDivisionTemplate* model = division->GetModel();
    const CDivisionTemplate* brigade =
        division->HasBrigade() && g_global ? g_global->GetBrigadeModel(division->GetBrigadeType(), division->GetBrigadeModel(0)) : nullptr;
    // The province and the receiver of the manpower, taken while the division is still placed.
    const CProvince* where = unit ? unit->GetProvince() : nullptr;
    CVQCountry* receiver = this;
    if (unit) {
        if (CVQCountry* controller = unit->GetControllingCountry(); controller && controller != this) receiver = controller;
    }
    const bool outOfSupply = unit && (!where || !GetCountry(where->GetOwnerId()) || !where->IsSuppliedFor(GetCountry(unit->m_owner)));
    CVQUnit* killerUnit = killer ? killer->m_unit : nullptr;
    std::unique_ptr<CDivision> taken;
    if (unit) {
        taken = unit->TakeDivision(division);
        unit->UpdateCounterSprite();
        const CProvince* here = unit->GetProvince();
        if (unit->m_divisions.empty() && here && here->IsLand() && !unit->IsSupplied() && unit->m_leader) {
            unit->m_leader->m_dormant = true;
            unit->m_leader->m_changed = true;
        }
    } else {
        taken = TakeFromPool(division);
        if (brigade) AddManpower(brigade->manpower);
    }
    // 3. Manpower back.
    float divisor = disband ? 100.0f : 200.0f;
    if (outOfSupply) divisor *= 4.0f;
    if (division->m_strength > 0.0f && model) {
        const float manpowerNeed = model->manpower + (brigade ? brigade->manpower : 0.0f);
        receiver->AddManpower(division->m_strength * manpowerNeed / divisor);
    }
    // 4. Losses, but for a disband in supply.
    if (divisor / 100.0f - 1.0f > 0.0f) {
        int enemy = 0;
        if (killerUnit) {
            enemy = ControllerOf(*killerUnit);
        } else if (record.killer.type == kIdTypeCountry && GetCountry(record.killer.id)) {
            enemy = record.killer.id;
        }
        division->m_country = GetIndex();
        division->RecordLosses(division->m_strength, kLossesOwn, enemy, true);
    }
    if (!taken) return kEventConsumed;
    taken->m_unit = nullptr;
    // 6. A sunk ship stays on the game's list of sunk ships.
    if (taken->GetKind() == kUnitNaval && !disband && g_global) {
        taken->m_country = GetIndex();
        taken->m_sunkBy = record.killer;
        taken->m_owner = nullptr;
        CDivision* sunk = taken.release();
        if (!g_global->sunkShips.Contains(sunk)) g_global->sunkShips.AddTail(sunk);
        // Every battle of its former unit that the killer fights in counts the ship as sunk.
        if (unit && killerUnit) AddToSunkLists(*unit, *killerUnit, sunk->GetID());
    }
    return kEventConsumed;
}

int CVQCountry::OnAddBrigade(CVQEvent* event) {
    const CVQAddDivisionEventData record = DecodeEvent<CVQAddDivisionEventData>(*event);
    CDivision* receiver = FindDivision(record.first);
    CDivision* carrier = FindDivision(record.second);
    if (!receiver || !carrier || receiver == carrier) return kEventConsumed;
    // Only a brigade waiting in this country's pool: one in a unit would be freed under it.
    if (carrier->m_unit || std::none_of(divisions.begin(), divisions.end(), [&](const auto& d) { return d.get() == carrier; }))
        return kEventConsumed;
    if (!receiver->HasNoBrigade() || receiver->GetOwner() != this) return kEventConsumed;
    std::unique_ptr<CDivision> brigade = TakeFromPool(carrier);
    if (!brigade) return kEventConsumed;
    receiver->SetBrigade(brigade->GetBrigadeType(), brigade->GetBrigadeModel(0));
    receiver->m_organisation = std::max(0.0f, receiver->m_organisation * 0.9f);
    return kEventConsumed;
}

int CVQCountry::OnRemoveBrigade(CVQEvent* event) {
    const CVQAddDivisionEventData record = DecodeEvent<CVQAddDivisionEventData>(*event);
    CDivision* division = FindDivision(record.second);
    // The new division's identity must be free, and the brigade this country's.
    if (!division || division->GetOwner() != this || !g_global || LookupDynamicObject(record.first))
        return kEventConsumed;
    const int count = division->GetKind() == kUnitNaval ? division->GetBrigadeCount() : (division->HasBrigade() ? 1 : 0);
    if (count < 1) return kEventConsumed;
    int slot = -1;
    const CDivisionTemplate* model = nullptr;
    for (int i = count - 1; i >= 0 && slot < 0; --i) {
        const CDivisionTemplate* record = g_global->GetBrigadeModel(division->GetBrigadeType(i), division->GetBrigadeModel(i));
        if (record && !record->locked) {
            slot = i;
            model = record;
        }
    }
    if (slot < 0) return kEventConsumed;
    if (model->kind != kUnitLand && model->kind != kUnitAir && model->kind != kUnitNaval) return kEventNotHandled;
    const int type = division->GetBrigadeType(slot);
    const int brigadeModel = division->GetBrigadeModel(slot);
    std::unique_ptr<CDivision> detached = MakeDivision(model->kind == kUnitLand ? 0 : model->kind == kUnitAir ? 13 : 21, "");
    detached->m_owner = this;
    detached->m_country = GetIndex();
    detached->SetID(record.first);
    detached->ApplyModelAndBrigade(*model, type, brigadeModel, true);
    detached->m_strength = std::min(detached->m_maxStrength, 100.0f);
    detached->m_location = division->m_unit ? division->m_unit->GetLocation() : division->m_location;
    detached->m_date = HoursFromNow(kHoursPerWeek);
    divisions.push_back(std::move(detached));
    division->RemoveBrigade();
    return kEventConsumed;
}
