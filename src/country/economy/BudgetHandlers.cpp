// The country's handlers for its domestic policy, budget sliders, resource blocks, and its
// convoys and convoy pools. The budget and policy changes arrive checked by the production server;
// convoys are made by the country's own broadcast.
#include "country/Country.h"

#include "core/GameClock.h"
#include "country/economy/Development.h"
#include "country/politics/DomesticPolicy.h"
#include "country/diplomacy/Treaty.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/net/Network.h"
#include "events/servers/ServerEvents.h"
#include "military/Convoy.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "screens/ProductionWindow.h"
#include "shell/Player.h"
#include "world/Path.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr int kEconomyPolicyLockDays = 84;
constexpr float kCabinetTolerance = 2.0f;
constexpr int kEscortType = 25;
constexpr int kTransportType = 30;
constexpr float kEscortsPerDivision = 10.0f;
constexpr float kTransportsPerDivision = 20.0f;

// Copies the values when every one of them is a finite number; a bad peer changes nothing.
template <class T, size_t N>
bool CopyFinite(const T (&from)[N], float* to) {
    for (const T& value : from)
        if (!std::isfinite(static_cast<float>(value))) return false;
    for (size_t i = 0; i < N; ++i) to[i] = static_cast<float>(from[i]);
    return true;
}


// The local player's production screen, when it is open, shows the country's new budget.
void SyncProductionScreen(const CVQCountry& country) {
    if (IsLocalPlayerCountry(country.GetIndex()) && g_player && g_productionWindow &&
        g_player->m_activeWindowNumber == CVQPlayer::kProductionWindow)
        g_productionWindow->SyncSliders(country);
}

// The pool a ship division adds to, by its type.
void AddShipsToPools(CVQCountry& country, int type) {
    if (type == kEscortType) country.escorts += kEscortsPerDivision;
    if (type == kTransportType) country.transports += kTransportsPerDivision;
}

}  // namespace

int CVQCountry::OnExecChangePolicy(CVQEvent* event) {
    const CVQPolicyEventData record = DecodeEvent<CVQPolicyEventData>(*event);
    if (!policy || record.slider < 0 || record.slider >= kPolicySliderCount) return kEventConsumed;
    policy->SetSlider(record.slider, std::clamp(record.value, 0, 9));
    if (record.freeChange == 0) {
        dissent = std::clamp(dissent + policy->GetChangeDissent(), 0.0f, 100.0f);
        CGameDate next = GetCurrentDate();
        next.AddDays(static_cast<int64_t>(MiscEconomy(kEconomyPolicyLockDays)));
        policy->date = next;
    }
    if (record.slider == kSliderDemocratic || record.slider == kSliderPoliticalLeft)
        FillMinisterPositions(kCabinetTolerance);
    return kEventConsumed;
}

int CVQCountry::OnInvestmentChange(CVQEvent* event) {
    const CVQInvestmentEventData record = DecodeEvent<CVQInvestmentEventData>(*event);
    float values[6];
    if (!CopyFinite(record.values, values)) return kEventConsumed;
    float* fields[6] = {&consumer, &production, &supply, &reinforcement, &upgrading, &repairShare};
    for (int i = 0; i < 6; ++i) *fields[i] = values[i];
    SyncProductionScreen(*this);
    return kEventConsumed;
}

int CVQCountry::OnExpenseChange(CVQEvent* event) {
    const CVQExpenseEventData record = DecodeEvent<CVQExpenseEventData>(*event);
    float values[8];
    if (!CopyFinite(record.values, values)) return kEventConsumed;
    float* fields[8] = {&expense_consumer_need, &expense_military,          &expense_intelligence,
                        &expense_research,      &expense_nuclear,           &expense_synthetic,
                        &expense_synthetic_rares, &expense_nuclear_power};
    for (int i = 0; i < 8; ++i) *fields[i] = values[i];
    AfterExpenseChange();
    return kEventConsumed;
}

// The screen follows the new budget, and with the automatic sliders on the player's IC is shared
// out again.
void CVQCountry::AfterExpenseChange() {
    SyncProductionScreen(*this);
    RedistributeICForLocalPlayer();
}

int CVQCountry::OnAutoMinChange(CVQEvent* event) {
    if (CopyFinite(DecodeEvent<CVQMinAllocEventData>(*event).values, autoslider_advanced_min)) AfterExpenseChange();
    return kEventConsumed;
}

int CVQCountry::OnAutoMaxChange(CVQEvent* event) {
    if (CopyFinite(DecodeEvent<CVQMinAllocEventData>(*event).values, autoslider_advanced_max)) AfterExpenseChange();
    return kEventConsumed;
}

int CVQCountry::OnResourceImportBlockChange(CVQEvent* event) {
    CopyFinite(DecodeEvent<CVQResourceBlockEventData>(*event).values, blocked_import);
    return kEventConsumed;
}

int CVQCountry::OnResourceExportBlockChange(CVQEvent* event) {
    CopyFinite(DecodeEvent<CVQResourceBlockEventData>(*event).values, blocked_export);
    return kEventConsumed;
}

// ---- Convoys -----------------------------------------------------------------------------------

void CVQCountry::RunConvoyTransport() {
    std::fill(std::begin(tradeGoodsToday), std::end(tradeGoodsToday), 0.0f);
    std::fill(std::begin(resConvoyIn), std::end(resConvoyIn), 0.0f);
    std::fill(std::begin(resConvoyOut), std::end(resConvoyOut), 0.0f);
    // Every peer delivers alike; new paths are the host's to ask for. The list is copied: a
    // request may come back before the walk ends.
    std::vector<CConvoy*> walk;
    for (auto* node = convoys.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) walk.push_back(node->value);
    const bool host = !IsNetworkClient();
    for (CConvoy* convoy : walk) {
        if (convoy->IsOperational()) {
            convoy->UpdateCargoFromTradeDeal();
            convoy->DeliverTradeGoods();
        } else if (host && convoy->m_path.size() < 2) {
            RequestConvoyPath(convoy->GetID());
        }
        if (host && convoy->IsPathBlocked()) RequestConvoyPath(convoy->GetID());
    }
}

CConvoy* CVQCountry::MakeConvoy(const CVQCreateConvoyEventData& record) {
    // An identity in use or a port off the map would register a second object or a bad route.
    if (LookupDynamicObject(record.convoy) || !GetProvince(record.startPort) || !GetProvince(record.endPort))
        return nullptr;
    auto* convoy = new CConvoy(GetIndex());
    convoy->SetID(record.convoy);
    convoys.AddTail(convoy);
    convoy->m_start = record.startPort;
    convoy->m_end = record.endPort;
    convoy->m_escorts = record.escorts;
    convoy->m_transports = record.transports;
    return convoy;
}

int CVQCountry::OnCreateConvoy(CVQEvent* event) {
    const CVQCreateConvoyEventData record = DecodeEvent<CVQCreateConvoyEventData>(*event);
    CConvoy* convoy = MakeConvoy(record);
    if (convoy && record.flag) {
        // A supply convoy: oil and supplies, none of the raw materials.
        convoy->m_oil = true;
        convoy->m_rareMaterials = false;
        convoy->m_metal = false;
        convoy->m_supply = true;
        convoy->m_energy = false;
    }
    return kEventConsumed;
}

int CVQCountry::OnCreateTradeConvoy(CVQEvent* event) {
    const CVQCreateTradeConvoyEventData record = DecodeEvent<CVQCreateTradeConvoyEventData>(*event);
    CConvoy* convoy = MakeConvoy(record.convoy);
    if (!convoy) return kEventConsumed;
    convoy->m_trade = true;
    convoy->m_treatyId = record.treaty;
    if (auto* treaty = dynamic_cast<CVQTreaty*>(LookupDynamicObject(record.treaty))) {
        treaty->m_tradeConvoy = convoy;
        treaty->m_tradeConvoyId = convoy->GetID();
    }
    convoy->UpdateCargoFromTradeDeal();
    // Every machine finds the path from the same world, because the transports below are
    // counted by its length: a peer waiting for the host's path would count fewer. The host's
    // copy still goes out, and gives the peers the same path again.
    CVQConvoyPath search;
    search.country = GetIndex();
    if (search.Find(nullptr, convoy->m_start, convoy->m_end)) {
        CVQUnitMovePathEventData path;
        path.header = CommandHeader(_CVQEVT_CONVOY_PATH_, convoy->GetID());
        path.moveKind = 1;
        path.provinces.push_back(static_cast<uint16_t>(convoy->m_start));
        for (int p : search.GetPath()) path.provinces.push_back(static_cast<uint16_t>(p));
        if (std::optional<EventBlock> block = EncodeRecord(path)) {
            auto event = std::make_unique<CVQEvent>(std::move(*block));
            if (IsAuthoritative()) {
                CVQEvent::ProcessBroadcastNow(std::move(event));
            } else {
                event->SetSend(false);
                event->SetRunLocally(true);
                CVQEvent::ProcessNow(std::move(event));
            }
        }
    }
    convoy->UpdateRequiredTransports();
    convoy->UpdatePriorityScore();
    convoy->m_transports = convoy->m_transportsNeeded;
    transports -= static_cast<float>(convoy->m_transports);
    escorts -= static_cast<float>(convoy->m_escorts);
    return kEventConsumed;
}

int CVQCountry::OnConvoyCancel(CVQEvent* event) {
    CConvoy* convoy = CConvoy::Find(FieldID(*event, Rec::kIdentityObject));
    if (!convoy || !convoys.Contains(convoy) || convoys.IsLocked()) return kEventConsumed;
    convoys.Remove(convoy);
    escorts += static_cast<float>(convoy->m_escorts);
    transports += static_cast<float>(convoy->m_transports);
    delete convoy;  // leaves the provinces' and areas' lists and unlinks its agreement
    return kEventConsumed;
}

int CVQCountry::OnSendToConvoys(CVQEvent* event) {
    auto* division = dynamic_cast<CDivision*>(LookupDynamicObject(FieldID(*event, Rec::kPayload)));
    if (!division || division->GetOwner() != this) return kEventConsumed;
    AddShipsToPools(*this, division->m_type);
    if (CVQUnit* unit = division->m_unit) {
        unit->TakeDivision(division);  // deleted with the returned owner
        unit->UpdateCounterSprite();
        if (unit->m_divisions.empty()) {
            // Marked for a quiet removal, not as deleted: the removal skips units already deleted,
            // and this one must still leave every list.
            unit->m_emptied = true;
            auto remove = std::make_unique<CVQRecordEvent>(_CVQEVT_UNITDELETE_, GetID());
            remove->SetID(Rec::kUnitObject, unit->GetID()).SetU8(Rec::kUnitFirst, 1).SetU8(Rec::kUnitSecond, 0);
            remove->SetSend(false);
            remove->SetRunLocally(true);
            g_scheduler.Push(std::move(remove), true);
        }
    } else {
        // A pooled division goes too, or it could add its ships again.
        TakeFromPool(division);
    }
    return kEventConsumed;
}

int CVQCountry::OnDeployToConvoys(CVQEvent* event) {
    const CVQID item = FieldID(*event, 34);
    auto it = std::find_if(developments.begin(), developments.end(),
                           [&](const auto& held) { return held && held->GetID() == item; });
    if (it == developments.end() || !(*it)->IsDivisionDevelopment()) return kEventConsumed;
    AddShipsToPools(*this, static_cast<const CDivisionDevelopment&>(**it).type);
    developments.erase(it);
    return kEventConsumed;
}
