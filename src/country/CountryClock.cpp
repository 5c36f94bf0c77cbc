// The country's clock handlers: the day (its economy, money, production and deployment steps in
// their fixed order), the hour, the tick and the research step, with the game start's first
// figures.
#include "country/ComputerRun.h"
#include "country/Country.h"
#include "country/ResearchSlots.h"

#include "ai/AIKing.h"
#include "ai/ministers/AIResearcher.h"
#include "core/BudgetShares.h"
#include "core/GameClock.h"
#include "country/CountryKinds.h"
#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/Utilities.h"
#include "country/economy/Development.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/economy/Economy.h"
#include "country/politics/DomesticPolicy.h"
#include "country/economy/ProductionCosts.h"
#include "engine/sound/Sound.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "events/servers/ServerEvents.h"
#include "military/MiscValues.h"
#include "military/MissionEvents.h"
#include "military/Unit.h"
#include "military/UnitList.h"
#include "persistence/Game.h"
#include "rules/Difficulty.h"
#include "rules/Global.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "scripted/CommandExecution.h"
#include "scripted/Command.h"
#include "scripted/GameEvent.h"
#include "shell/GameMessages.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "military/DivisionTemplate.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// While it lives, the walks' at-once effects go to the queue instead, where a network host's
// decisions wait behind the hour's dated work.
class CEffectsBehindTheHoursWork : public CCommandPoster {
public:
    CEffectsBehindTheHoursWork() : m_previous(SetCommandPoster(this)) {}
    ~CEffectsBehindTheHoursWork() override { SetCommandPoster(m_previous); }
    CEffectsBehindTheHoursWork(const CEffectsBehindTheHoursWork&) = delete;
    CEffectsBehindTheHoursWork& operator=(const CEffectsBehindTheHoursWork&) = delete;

    void Post(ECommandPosting how, std::unique_ptr<CVQEvent> event, const CGameDate* date) override {
        if (how == ECommandPosting::kAtOnce) how = ECommandPosting::kQueued;
        if (m_previous)
            m_previous->Post(how, std::move(event), date);
        else
            CCommandPoster::Post(how, std::move(event), date);
    }

private:
    CCommandPoster* m_previous;
};

// Energy, metal and rare materials used per point of IC.
constexpr float kEnergyPerIc = 2.0f;
constexpr float kMetalPerIc = 1.0f;
constexpr float kRarePerIc = 0.5f;
// A payment this large is left out of the stockpile (a guard against runaway figures).
constexpr float kLargestStockPayment = 100000.0f;
// A retreating army whose arrival lies more than three days back is stuck on its way.
constexpr int kStrandedRetreatHours = 72;
constexpr int kGarrisonType = 9;
constexpr int kMissionAntiPartisanDuty = 7;
constexpr int kWeeklyDays = 7;
// Research value 8 is the number of tech-team slots, 9 the base IC each slot needs.
constexpr int kResearchSlotCount = 8;
constexpr int kResearchIcPerSlot = 9;
constexpr int kBuildingTypeFortress = 5;
// Daily supply use among a division model's values.
constexpr int kModelSupplyUse = 5;
// Game messages and sounds of the production and research steps.
constexpr int kMessageBuildingPlaced = 5;  // "PFIN"
constexpr int kMessageConvoyFinished = 6;  // "CFIN"
constexpr int kMessageBuildingReady = 4;   // "BPFIN"
constexpr int kDeploymentWindowNumber = 18;
constexpr int kMessageProductionLineUp = 8;
constexpr int kMessageTechFinished = 9;
constexpr int kSoundBuildingPlaced = 33;
constexpr int kSoundTechFinished = 32;
constexpr int kMaxTechComponents = 6;
// The effect command that brings a new division model.
constexpr int kCommandNewModel = 143;


// The slider offset: -5..-1 below the middle, 1..5 above it; never 0.
float SliderOffset(int slider) {
    return static_cast<float>(PolicySliderStep(slider));
}


// What the host's day step delivers (a finished division, brigade, convoy ship or building)
// waits behind the hour's dated work, where every other machine receives it: no machine counts
// the hour (its battle rounds, its supplies) with it. It still comes before any peer's request
// of the frame (a cancel cannot take the finished piece first) and before the next hour.
void QueueDelivery(CVQCountry& country, CVQDeployDevelopmentEventData record, uint16_t type) {
    record.owner = country.GetID();
    record.header = CommandHeader(type, kProductionServerID);
    CVQEvent::PostAfterDated(std::make_unique<CVQDeployDevelopmentEvent>(std::move(record)), false);
}

void QueueDeploy(CVQCountry& country, const CVQID& item, int province) {
    CVQDeployDevelopmentEventData record;
    record.item = item;
    record.division = CVQCountry::DrawIdentity();
    record.unit = CVQCountry::DrawIdentity();
    record.province = province;
    QueueDelivery(country, record, _CVQEVT_DEPLOY_DEVELOPMENT_);
}

void PlaySoundSlot(int slot) {
    if (g_sound) g_sound->PlayDefault(slot);
}

// How much of the expense E the budget pays: all of an expense of 0 or less, else budget / E
// within 0..1, nothing from an empty budget.
float PaymentRatio(float budget, float expense) {
    if (!(expense > 0.0f)) return 1.0f;
    if (!(budget > 0.0f)) return 0.0f;
    return std::clamp(budget / expense, 0.0f, 1.0f);
}

// Building type 5 takes longer on hard ground: the factor of the province's terrain class.
float FortressTerrainFactor(int terrain) {
    switch (terrain) {
        case 1:
            return 1.25f;
        case 2:
        case 3:
        case 6:
            return 2.5f;
        case 4:
            return 2.0f;
        case 5:
            return 1.5f;
        default:
            return 1.0f;
    }
}

// The capital score of a province: int(a + b + c / 10) of its industry level, its points and
// its infrastructure level.
int CapitalScore(const CProvince& p) {
    const float a = p.GetBuilding(kBuildingTypeIndustry).currentSize;
    const float b = static_cast<float>(p.GetPoints());
    const float c = p.GetBuilding(kBuildingTypeInfrastructure).currentSize;
    return static_cast<int>(a + b + c / 10.0f);
}

}  // namespace

// ---- The day

float CVQCountry::GetHeldBack(int resource) const {
    return resource >= 0 && resource < kResourceCount ? resTradeShipped[resource] : 0.0f;
}

float CVQCountry::GetIndustrialResourceLimit() const {
    return std::max(0.0f, std::min({0.5f * (energy - GetHeldBack(kResourceEnergy)),
                                    metal - GetHeldBack(kResourceMetal),
                                    2.0f * (rare_materials - GetHeldBack(kResourceRareMaterials))}));
}

void CVQCountry::UseIndustrialResources(float amount) {
    energyUsage += kEnergyPerIc * amount;
    metalUsage += kMetalPerIc * amount;
    rareUsage += kRarePerIc * amount;
    energy = std::max(0.0f, energy - kEnergyPerIc * amount);
    metal = std::max(0.0f, metal - kMetalPerIc * amount);
    rare_materials = std::max(0.0f, rare_materials - kRarePerIc * amount);
}

float CVQCountry::GetExpenseMoneyFactor() const {
    const int market = policy ? policy->free_market : 4;
    const int lobby = policy ? policy->defense_lobby : 4;
    float m = 1.0f + 0.04f * SliderOffset(market);
    if (lobby < 5) m += 0.1f * static_cast<float>(5 - lobby);
    return std::max(0.01f, 1.0f + SumCountryModifiers(GetIndex(), kModResource, kResourceMoney)) * MiscEconomy(3) *
           m;
}

float CVQCountry::GetConsumerNeedExpense(float moneyBase) const {
    const int market = policy ? policy->free_market : 4;
    const int democratic = policy ? policy->democratic : 4;
    const int interventionism = policy ? policy->interventionism : 4;
    const float w = GetWarSummary() ? 0.1f : 0.2f;
    const float divisor = MiscEconomy(2);
    float q = 0.9f;
    // Economy value 2 comes from data: a 0 there leaves the need at its ceiling.
    if (divisor != 0.0f)
        q = (1.0f + 0.04f * SliderOffset(market) + 0.04f * SliderOffset(democratic) +
             0.1f * static_cast<float>(10 - interventionism)) *
            w * (1.0f - GetDifficultyModifier(GetIndex(), 7)) / divisor *
            (1.0f + SumCountryModifiers(GetIndex(), kModProductionCategory, 0));
    const float cn = std::isfinite(q) ? std::clamp(q, 0.01f, 0.9f) : 0.9f;
    if (dissent == 0.0f && expense_consumer_need > 0.5f) return cn * moneyBase;
    return 2.0f * expense_consumer_need * cn * moneyBase;
}

float CVQCountry::PayDailyExpenses() {
    const float f = GetExpenseMoneyFactor();
    const float x = MiscEconomy(83) * manpower * f + static_cast<float>(ic) * f;
    // The income of the day is already in the stockpile; the budget adds the day's money figures
    // to whatever is held.
    float b = MiscEconomy(83) * manpower * f + static_cast<float>(ic) * consumer * f;
    if (money > 0.0f) b += money;
    auto pay = [&](float expense) {
        const float r = PaymentRatio(b, expense);
        if (r > 0.0f && expense > 0.0f) {
            const float paid = r * expense;
            b -= paid;
            if (paid <= kLargestStockPayment) money -= paid;
        }
        return r;
    };
    const float consumerRatio = pay(GetConsumerNeedExpense(x));
    dissent = std::clamp(dissent + GetDailyDissentChange(expense_consumer_need * consumerRatio), 0.0f, 100.0f);
    pay(GetMilitaryExpenseBase() * expense_military);
    pay(abomb_production ? SumBuildingLevel(kBuildingTypeNuclearReactor) * f * MiscEconomy(71) * expense_nuclear
                         : 0.0f);
    pay(SumBuildingLevel(kBuildingTypeNuclearPower) * f * MiscEconomy(72) * expense_nuclear_power);
    pay(SumBuildingLevel(kBuildingTypeSyntheticOil) * f * MiscEconomy(73) * expense_synthetic);
    pay(SumBuildingLevel(kBuildingTypeSyntheticRares) * f * MiscEconomy(74) * expense_synthetic_rares);
    const float intelligence = x * MiscEconomy(67) * expense_intelligence;
    const float r = pay(intelligence);
    moneyBudget = b;
    return intelligence > 0.0f ? r * intelligence : 0.0f;
}

void CVQCountry::SettleStrandedRetreats() {
    CGameDate limit = GetCurrentDate();
    limit.AddHours(-kStrandedRetreatHours);
    std::vector<CVQID> stranded;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->value;
        if (!node->removed && unit && unit->m_retreating && unit->IsArmy() &&
            unit->GetArrivalDate().GetTotalHours() < limit.GetTotalHours())
            stranded.push_back(unit->GetID());
    }
    for (const CVQID& id : stranded) {
        const CVQUnit* unit = CVQUnit::Find(id);
        if (!unit) continue;
        auto place = std::make_unique<CVQRecordEvent>(_CVQEVT_SET_IN_PROVINCE_, id);
        place->SetI32(Rec::kProvEventProvince, unit->GetDestination()).SetU8(Rec::kProvEventByte, 0);
        // Queued like the pool's moves below: the unit's hour is spent where the other machines
        // spend it.
        CVQEvent::PostBroadcast(std::move(place));
    }
}

int CVQCountry::ChoosePoolPlace(const CDivision& division) const {
    const int target = division.m_redeployTarget;
    CProvince* goal = GetProvince(target);
    const bool arrived = division.m_date.GetTotalHours() <= GetCurrentDate().GetTotalHours();
    if (goal && (goal->GetController() == this || CanUseProvince(goal))) return target;
    if (goal && arrived) {
        int place = 0;
        for (int i = 0; i < goal->GetNeighbourCount(); ++i) {
            const SNeighbour& next = goal->GetNeighbour(i);
            CProvince* p = GetProvince(next.id);
            if (p && next.kind != kAdjacencyImpassable && !p->IsWater() && CanUseProvince(p)) place = next.id;
        }
        if (place > 0) return place;
    }
    CProvince* here = GetProvince(division.m_location);
    if (here && CanUseProvince(here)) return division.m_location;
    if (here) {
        float best = 999999.0f;
        int nearest = 0;
        for (int id = 1; id < g_provinceCount; ++id) {
            CProvince* p = GetProvince(id);
            if (!p || !CanUseProvince(p)) continue;
            const float d = ProvinceDistance(division.m_location, id);
            if (d < best) {
                best = d;
                nearest = id;
            }
        }
        if (nearest > 0) return nearest;
    }
    for (int home : {capital, capitalFallback})
        if (const CProvince* p = GetProvince(home); p && home > 0 && p->GetController() == this) return home;
    return 0;
}

CVQUnit* CVQCountry::FindPoolUnit(const CDivision& division, int province, const SPoolJoins* queued) const {
    CProvince* p = GetProvince(province);
    if (!p) return nullptr;
    const bool air = division.GetKind() == kUnitAir;
    const int room = static_cast<int>(MiscCombat(48));
    CVQUnit* found = nullptr;
    for (auto* node = p->GetUnitList().GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->value;
        if (node->removed || !unit || unit->m_deleted || unit->m_owner != GetIndex()) continue;
        if (!EqualNoCase(unit->GetName(), division.m_redeployName.c_str())) continue;
        int joining = 0;
        if (queued)
            for (const auto& [id, count] : *queued) joining += id == unit->GetID() ? count : 0;
        if ((unit->IsArmy() && !air) || (unit->IsAir() && air && unit->GetDivisionCount() + joining < room)) found = unit;
    }
    return found;
}

namespace {

// Whether a pool division chooses its place today rather than waiting on its way.
bool ChoosesPlaceToday(const CVQCountry& country, const CDivision& v, int64_t now) {
    if (v.m_redeployTarget <= 0) return false;
    const CProvince* target = GetProvince(v.m_redeployTarget);
    return !(v.m_date.GetTotalHours() > now && target && country.CanUseProvince(target));
}

}  // namespace

// Reckoned from provinces and divisions every machine holds alike, so each machine drops them
// itself, at the same step of its day.
void CVQCountry::DropHomelessPoolDivisions() {
    const int64_t now = GetCurrentDate().GetTotalHours();
    std::erase_if(divisions, [&](const auto& v) { return v && ChoosesPlaceToday(*this, *v, now) && ChoosePoolPlace(*v) <= 0; });
}

// Where the pool's divisions go is the host's decision: queued, it waits behind the hour's work
// still to run, where the other machines run it. Made at once, the new units and divisions would
// count in the rest of the host's hour (their first upkeep drawing on the owner's oil and
// supplies) an hour before the other machines'.
void CVQCountry::DeployDivisionPool() {
    DropHomelessPoolDivisions();
    std::vector<CDivision*> pool;
    for (const auto& division : divisions)
        if (division) pool.push_back(division.get());
    const int64_t now = GetCurrentDate().GetTotalHours();
    // What this pass has queued, which later divisions of the pass must see as done: the units
    // it raises, the divisions each unit is given, and the units given a mission.
    struct SRaised {
        CVQID id;
        int place = 0;
        bool air = false;
        std::string name;
    };
    std::vector<SRaised> raised;
    SPoolJoins joins;
    std::vector<CVQID> missioned;
    const int room = static_cast<int>(MiscCombat(48));
    const auto joining = [&joins](const CVQID& unit) {
        int count = 0;
        for (const auto& [id, n] : joins) count += id == unit ? n : 0;
        return count;
    };
    for (CDivision* v : pool) {
        if (!ChoosesPlaceToday(*this, *v, now)) continue;
        const int place = ChoosePoolPlace(*v);
        if (place <= 0) continue;
        const bool air = v->GetKind() == kUnitAir;
        CVQID unit;
        bool idle = false;  // without a mission
        int location = place;
        // A unit raised earlier in this pass would stand last in the province's list.
        for (auto it = raised.rbegin(); it != raised.rend() && unit.IsNull(); ++it)
            if (it->place == place && it->air == air && EqualNoCase(it->name.c_str(), v->m_redeployName.c_str()) &&
                (!air || joining(it->id) < room)) {
                unit = it->id;
                idle = true;
            }
        if (unit.IsNull()) {
            if (CVQUnit* found = FindPoolUnit(*v, place, &joins)) {
                unit = found->GetID();
                idle = found->GetMission().m_type == kMissionNone;
                location = found->GetLocation();
            }
        }
        if (unit.IsNull()) {
            unit = DrawIdentity();
            PostCreateUnit(air ? _CVQEVT_CREATE_AIR_ : _CVQEVT_CREATE_ARMY_, place, unit, v->m_redeployLeader,
                           v->m_redeployName.c_str(), EPosting::kBroadcastQueued);
            raised.push_back({unit, place, air, v->m_redeployName});
            idle = true;
        }
        joins.emplace_back(unit, 1);
        // The control goes to every machine, ahead of the division that brings it.
        if (v->m_country != GetIndex() && v->m_country > 0) {
            auto control = std::make_unique<CVQRecordEvent>(_CVQEVT_SET_ORIGINAL_OWNER_, unit);
            control->SetID(Rec::kControlUnit, unit).SetI32(Rec::kControlCountry, v->m_country);
            CVQEvent::PostBroadcast(std::move(control));
        }
        const int type = v->m_type;
        PostDivisionPair(_CVQEVT_ADD_DIVISION_, unit, v->GetID(), 0, EPosting::kBroadcastQueued);
        if (idle && type == kGarrisonType && std::find(missioned.begin(), missioned.end(), unit) == missioned.end()) {
            SMissionOrder order;
            order.type = kMissionAntiPartisanDuty;
            order.target = location;
            order.unit = unit;
            order.start = GetCurrentDate();
            CVQEvent::PostBroadcast(MakeMissionEvent(unit, order));
            missioned.push_back(unit);
        }
    }
}

int CVQCountry::FindDeploySite(const CDevelopment& item) const {
    for (int id : controlledprovinces)
        if (CanDeployAt(item, id, nullptr)) return id;
    return 0;
}

void CVQCountry::PlaceFinishedBuildings() {
    const bool host = !IsNetworkClient();
    const bool computer = IsComputerRun(*this);
    std::vector<CDevelopment*> queue;
    for (const auto& item : developments) queue.push_back(item.get());
    for (CDevelopment* item : queue) {
        if (!item->IsProvinceDevelopment()) continue;
        const int type = static_cast<const CProvinceDevelopment&>(*item).type;
        if (item->total_progress >= 1.0f && item->location > 0 && item->done < item->size) {
            item->CompleteUnit();
            if (CanDeployAt(*item, item->location, nullptr)) {
                if (IsLocalPlayerCountry(GetIndex())) {
                    const CProvince* site = GetProvince(item->location);
                    PostMessageWithSubjectAnd2ArgsAt(kMessageBuildingPlaced, GetIndex(),
                                                     FormatText("%d %s", 1, g_text.Lookup(BuildingTypeName(type))),
                                                     site ? site->GetName() : "", "", item->location);
                    PlaySoundSlot(kSoundBuildingPlaced);
                }
                if (host) QueueDeploy(*this, item->GetID(), item->location);
            } else if (computer && host) {
                if (const int site = FindDeploySite(*item)) QueueDeploy(*this, item->GetID(), site);
            }
        } else if (item->total_progress < 1.0f && item->state > 0 && computer && host) {
            if (const int site = FindDeploySite(*item)) QueueDeploy(*this, item->GetID(), site);
        }
    }
}

void CVQCountry::AdvanceNuclearProduction() {
    const CGameDate next = GetNextNukeDate();
    if (next.GetYear() <= 0 && next.GetMonth() <= 0 && next.GetDay() <= 0) return;
    const CGameDate now = GetCurrentDate();
    if (now.GetTotalHours() < next.GetTotalHours()) return;
    ++nuke;
    nukedate = now;
}

void CVQCountry::HandOutFinishedPiece(CDevelopment& item) {
    const bool host = !IsNetworkClient();
    if (item.IsDivisionDevelopment() || item.IsBrigadeDevelopment()) {
        item.CompleteUnit();
        if (!host) return;
        CVQDeployDevelopmentEventData record;
        record.item = item.GetID();
        record.division = DrawIdentity();
        const CProvince* home = GetProvince(capital);
        record.province = home && home->GetController() == this ? capital : capitalFallback;
        QueueDelivery(*this, record, _CVQEVT_DEPLOY_TO_POOL_);
        return;
    }
    if (item.IsConvoyDevelopment()) {
        item.CompleteUnit();
        const int kind = static_cast<CConvoyDevelopment&>(item).type;
        if (IsLocalPlayerCountry(GetIndex()) && !startingGame && item.lastFunding > 0.0f) {
            const int ships = kind >= 0 && kind < 2 ? static_cast<int>(g_convoySize[kind]) : 0;
            // The box shows the leading text, the history line its argument: both are the count.
            const std::string text = FormatText("%d %s", ships, ConvoyKindName(kind));
            PostMessageWithSubjectAnd1Arg(kMessageConvoyFinished, GetIndex(), text, text);
        }
        if (host) QueueDeploy(*this, item.GetID(), -1);
        return;
    }
    if (item.IsProvinceDevelopment() && item.location <= 0) {
        item.CompleteUnit();
        ++item.state;
        ++item.done;
        if (IsLocalPlayerCountry(GetIndex())) {
            const int type = static_cast<CProvinceDevelopment&>(item).type;
            item.SetName((std::string("1 ") + g_text.Lookup(BuildingTypeName(type))).c_str());
            PostMessageWith1ArgAtPosition(kMessageBuildingReady, GetIndex(), "", item.GetName(), item.GetID(),
                                          kDeploymentWindowNumber);
        }
        if (item.done >= item.size && item.close_when_finished) item.waitingforclosure = true;
    }
}

void CVQCountry::RunProductionQueue(float budget) {
    std::vector<CVQID> walk;
    for (const auto& item : developments) walk.push_back(item->GetID());
    std::vector<CVQID> cancelled;
    for (const CVQID& id : walk) {
        CDevelopment* item = FindDevelopment(id);
        if (!item) continue;
        item->UpdateCompletionDate();
        if (item->halted) {
            if (manpower >= item->manpower) {
                AddManpower(-item->manpower);
                item->halted = false;
            } else if (!(item->retooling_time > 0.0f)) {
                item->Advance(0.0f);
                continue;
            }
        }
        const float c = item->GetDailyCost();
        item->lastFunding = 0.0f;
        if (c > 0.0f) {
            const float s = std::clamp(budget / c, 0.0f, 1.0f);
            float need = c;
            if (item->waitingforclosure) {
                need = 0.0f;
            } else if (item->retooling_time > 0.0f) {
                need = c * MiscEconomy(44);
            } else if (item->done != item->size) {
                const float divisor = 1.0f - item->gearing_bonus * MiscEconomy(7);
                need = divisor > 0.0f ? c / divisor : c;
            }
            const float u = s * need;
            if (std::floor(GetIndustrialResourceLimit()) >= u) {
                UseIndustrialResources(u);
                budget -= s * c;
                item->Advance(s);
            }
        }
        if (item->IsProvinceDevelopment() && item->location > 0)
            if (CProvince* site = GetProvince(item->location)) {
                site->developments.AddTail(static_cast<CProvinceDevelopment*>(item));
                if (site->GetController() != this) cancelled.push_back(id);
            }
        if (item->total_progress >= 1.0f && item->done < item->size &&
            !(item->IsProvinceDevelopment() && item->location > 0))
            HandOutFinishedPiece(*item);
    }
    // Every machine walks the same queue on the same map and ends the same works here, each by
    // itself: sent, a client's copy would be refused by the host and the host's run twice.
    for (const CVQID& id : cancelled) {
        auto cancel = std::make_unique<CVQRecordEvent>(_CVQEVT_CANCEL_DEVELOPMENT_, GetID());
        cancel->SetID(Rec::kIdentityObject, id).SetI32(Rec::kIdentityValue, 0);
        CVQEvent::ProcessNow(std::move(cancel));
    }
}

void CVQCountry::UpdateDailySupplyUse() {
    const float r = kResourceSupplies;
    const float building = GetBuildingResourceTotal(kResourceSupplies);
    const float freeAmount = free.GetAmount(kResourceSupplies);
    dailySupplyUse = supplyUsage + alliedSupplyUsage + resConvoyOut[static_cast<int>(r)] -
                     resConvoyIn[static_cast<int>(r)] + (convoys.IsEmpty() ? 0.0f : tradeGoodsToday[kResourceCount + kResourceSupplies]);
    if (building < 0.0f) dailySupplyUse -= building;
    if (freeAmount < 0.0f) dailySupplyUse -= freeAmount;
}

int CVQCountry::OnTimerDay(CVQEvent* event) {
    const CGameDate today = GetCurrentDate();
    const bool host = !IsNetworkClient();
    // 1. Counts, the day's use and the trade relations.
    CountDivisionsByType();
    energyUsage = rareUsage = metalUsage = 0.0f;
    UpdateTradeRelations();
    // 2. Revolts on the country's days; the outcome reaches the peers as events.
    if (host && IsRevoltDay(today.GetDay(), GetIndex())) RollRevolts();
    // 3. The weekly diplomatic evaluation.
    if (today.GetDay() % kWeeklyDays == 0) UpdateMilitaryStrength();
    // 4.-6. The economy routines.
    UpdateProvinceProduction();
    UpgradeDivisions(true);
    const float sliders[8] = {expense_consumer_need, expense_military,        expense_intelligence,
                              expense_research,      expense_nuclear,         expense_synthetic,
                              expense_synthetic_rares, expense_nuclear_power};
    std::copy(std::begin(sliders), std::end(sliders), expenseCopy);
    UpdateDailyEconomy();
    UpdateTransportCapacity();
    // 7. Industry: the consumer goods, then the supplies made today.
    UseIndustrialResources(static_cast<float>(ic) * consumer);
    {
        const float perIc = (1.0f + SumCountryModifiers(GetIndex(), kModProductionCategory, 2)) *
                            (1.0f + supply_modifier / 100.0f) * MiscEconomy(1);
        // Economy value 1 comes from data: without supplies per IC no IC made supplies.
        if (perIc > 0.0f && std::isfinite(perIc)) UseIndustrialResources(GetSupplyOutput(supply) / perIc);
    }
    // 8.-9. Money, then the intelligence money to the espionage.
    DailyEspionage(PayDailyExpenses());
    // 10.-11. Decided on the host: stranded retreats and the division pool.
    if (host) {
        SettleStrandedRetreats();
        DeployDivisionPool();
    } else {
        DropHomelessPoolDivisions();
    }
    // 12.-14. Buildings, bombs and the production queue.
    PlaceFinishedBuildings();
    AdvanceNuclearProduction();
    if (g_ruleProduction)
        RunProductionQueue(std::min(GetIndustrialResourceLimit(), static_cast<float>(ic) * production));
    // 15. Research runs from the immediate queue, on this machine only.
    if (!g_global || g_global->ruleTechnology) {
        m_researchSpending = 0.0f;
        if (!application.empty())
            g_scheduler.Push(std::make_unique<CVQRecordEvent>(_CVQEVT_TICK_PROGRESS_, GetID()), true);
    }
    // 16.-18. Area effectivity, trade and the supply figure.
    UpdateAreaEffectivity();
    {
        const CBudgetShareScope convoys(kShareUnits);
        RunConvoyTransport();
    }
    UpdateDailySupplyUse();
    // 19. The day's scripted event is drawn on the host; the result reaches the peers as an event.
    if (host && g_gameEventServer) g_gameEventServer->RunInventionStep(*this);
    // The relations drift on their days.
    HandDiplomaticRecord(event);
    return kEventNotHandled;
}

// ---- The hour

void CVQCountry::FreeIdleTechTeamSlots() {
    const int slots = std::min(static_cast<int>(team_slots.size()),
                               static_cast<int>(MiscResearch(kResearchSlotCount) + 0.5f));
    const float perSlot = MiscResearch(kResearchIcPerSlot);
    // IC per slot comes from data: without it every slot stays usable.
    int usable = slots;
    if (perSlot > 0.0f) {
        const float n = icBase / perSlot + 1.0f;
        usable = std::isfinite(n) ? static_cast<int>(std::min(n, 1000.0f)) : slots;
    }
    usable = std::clamp(usable, 1, std::max(1, slots));
    for (int i = usable; i < slots; ++i) {
        auto* team = dynamic_cast<CTechnologyTeam*>(LookupDynamicObject(team_slots[static_cast<size_t>(i)]));
        if (team && !team->IsBusy()) team_slots[static_cast<size_t>(i)] = CVQID();
    }
}

void CVQCountry::DrawProductionSupplies(CProvince* home) {
    for (auto& division : divisions)
        if (division && !division->m_dormant && home) DrawSupplies(home, division->GetDailySupplyNeed() / 24.0f);
    for (auto& held : developments) {
        CDevelopment& item = *held;
        if (item.IsDivisionDevelopment()) {
            auto& order = static_cast<CDivisionDevelopment&>(item);
            const CDivisionTemplate* model = g_global ? g_global->GetDivisionModel(order.type, order.model) : nullptr;
            const float use = model ? model->values[kModelSupplyUse] : 0.0f;
            if (use > 0.0f && home) {
                float amount = (use + (order.type >= 0 && order.type < kCountryDivisionTypes && divisionTemplates[order.type]
                                           ? divisionTemplates[order.type]->values[kModelSupplyUse]
                                           : 0.0f)) /
                               24.0f;
                if (model->kind == kUnitNaval) amount *= 0.5f;
                DrawSupplies(home, amount);
            }
        }
        UpdateItemEstimates(item);
    }
}

void CVQCountry::UpdateItemEstimates(CDevelopment& item) {
    int t = 999999;
    float c = 99999.0f;
    if (item.IsDivisionDevelopment()) {
        const auto& order = static_cast<const CDivisionDevelopment&>(item);
        t = GetDivisionBuildTime(order.type, order.model, 1);
        c = GetDivisionItemDailyCost(order);
    } else if (item.IsBrigadeDevelopment()) {
        const auto& order = static_cast<const CBrigadeDevelopment&>(item);
        const int model = order.model >= 0 ? order.model : GetBestBrigadeModel(order.type);
        t = GetBrigadeBuildTime(order.type, model, 1);
        c = GetBrigadeDailyCost(order.type, model);
    } else if (item.IsProvinceDevelopment()) {
        const int type = static_cast<const CProvinceDevelopment&>(item).type;
        t = GetBuildingBuildTime(type, 1);
        c = type >= 0 && type < kProductionBuildingTypes ? g_buildingCost[type] : c;
        if (type == kBuildingTypeFortress)
            if (const CProvince* site = GetProvince(item.location))
                t = static_cast<int>(static_cast<float>(t) * FortressTerrainFactor(site->terrain));
    } else if (item.IsConvoyDevelopment()) {
        const int kind = static_cast<const CConvoyDevelopment&>(item).type;
        t = GetConvoyBuildTime(kind, 1);
        c = kind >= 0 && kind < 2 ? g_convoyCost[kind] : c;
    }
    if (IsComputerRun(*this)) {
        if (item.days_for_first > t) item.days_for_first = t;
        if (item.GetDailyCost() > c) item.cost = c;
        return;
    }
    item.days_for_first = t;
    item.cost = c;
}

namespace {

// What once ran on every frame's tick, at the start of the country's hour on every machine: the
// capital kept, the date of war or peace, a puppet's belligerence, a country without provinces
// annexed, a capital lost chosen again, and the units' own steps (the strike dates of units in
// battle, an owner change they wait for, the host's halts and raids). False when the country
// annexed itself: it is deleted, and nothing of it may be touched after.
bool RunHourStartSteps(CVQCountry& country) {
    const int id = country.GetIndex();
    country.ResetCapital();
    (country.GetWarSummary() ? country.war : country.lastpeace) = GetCurrentDate();
    if (country.overlord != 0)
        if (const CVQCountry* master = GetCountry(country.overlord))
            country.belligerence = std::max(0.0f, master->belligerence);
    const bool exempt = id == 0 || id == kPseudoCountry || id == kRebelCountry;
    if (country.ownedprovinces.empty() && !exempt) {
        country.AnnexCountry(id, false, false);
        return false;
    }
    const CProvince* seat = GetProvince(country.capital);
    if (!exempt && (!seat || seat->GetOwner() != &country)) country.ChooseCapital();
    // A unit may delete itself in its steps (an overrun air base): the list only marks removals.
    CVQGenericEvent steps(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
    CList<CVQUnit*>& units = country.GetUnitList();
    units.Lock();
    for (auto* node = units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->HandleEvent(&steps) != kEventNotHandled) break;
    units.Unlock();
    return true;
}

}  // namespace

int CVQCountry::OnTimerHour(CVQEvent* event) {
    // The steps every machine runs once an hour, before the hour's own.
    if (!RunHourStartSteps(*this)) return kEventNotHandled;
    const CGameDate now = GetCurrentDate();
    // 1. The per-province tallies live for one day.
    if (now.GetHour() == 0) {
        // Only the listed provinces hold a tally (AddOilNeed and AddSupplyNeed list each one they
        // write): the tables span every province slot.
        for (int province : needProvinces)
            if (province >= 0 && province < kCountryProvinceSlots) oilNeed[province] = supplyNeed[province] = 0.0f;
        needProvinces.clear();
    }
    // 2. The convoy plan asked for a rebuild.
    if (refreshAutomation) {
        const bool automated =
            IsLocalPlayerCountry(GetIndex()) ? g_settings && g_settings->GetRecordInt(kSettingsAutoConvoyUpkeep) != 0
                                             : IsAI() && IsAuthoritative();
        if (automated) RebalanceConvoys();
        refreshAutomation = false;
    }
    // 3. Slots beyond what the base IC carries lose their idle teams.
    FreeIdleTechTeamSlots();
    // A human player's researching teams beyond the count move down here, on every machine alike,
    // rather than from the player's window.
    if (IsHumanCountry(GetIndex()) && (!g_global || g_global->ruleTechnology)) TidyResearchSlots(*this);
    // 4. Military control ends with a war between the two.
    for (int i = 0; i < kCountryCount; ++i)
        if (control[i] && i != GetIndex() && IsAtWarWith(i)) control[i] = false;
    // 5. The units' hour; a unit's step may delete a unit, so the list only marks removals.
    {
        const CBudgetShareScope units(kShareUnits);
        m_units.Lock();
        for (auto* node = m_units.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && !node->value->m_deleted) node->value->HandleEvent(event);
        m_units.Unlock();
    }
    // 6.-8. An hour's supplies at the capital for the pool and the production, and the items'
    // estimates.
    CProvince* home = GetProvince(capital);
    if (!home || home->GetController() != this) home = GetProvince(capitalFallback);
    DrawProductionSupplies(home);
    // 9. The stockpile never stays below 0.
    if (supplies < 0.0f) supplies = 0.0f;
    // 10. and 12. Neighbours, areas and supply paths.
    OnTimerHourUpkeep();
    // 11. The automation runs once a day.
    if (now.GetHour() == 0) RunAutomation(false);
    return kEventNotHandled;
}

// ---- The tick

// The frame's tick belongs to this machine alone: each machine runs as many frames in an hour as
// it can. What the country did on it (its capital, its war and peace dates, its self-annexation,
// its units' steps) changes the game every machine shares, so it runs at the start of the hour.
int CVQCountry::OnTimerTickLoop(CVQEvent*) { return kEventNotHandled; }

void CVQCountry::ChooseCapital() {
    int best = 0;
    int bestScore = 0;
    for (int id : ownedprovinces) {
        const CProvince* p = GetProvince(id);
        if (!p || p->GetController() != this) continue;
        const int score = CapitalScore(*p);
        if (score > bestScore) {
            bestScore = score;
            best = id;
        }
    }
    if (best > 0) capital = capitalFallback = best;
}

// ---- The research step

bool CVQCountry::IsProjectComplete(const CTechnologyProject& project) {
    const CTechnologyApp* technology = project.application;
    if (!technology) return false;
    const int n = std::min({technology->GetComponentCount(), static_cast<int>(project.progress.size()),
                            kMaxTechComponents});
    for (int i = 0; i < n; ++i) {
        const CTechnologyComponent* component = technology->GetComponent(i);
        const int needed = component && component->doubleTime ? 200 : 100;
        if (static_cast<int>(project.progress[static_cast<size_t>(i)]) < needed) return false;
    }
    return true;
}

void CVQCountry::FinishProject(CTechnologyProject& project) {
    const CTechnologyApp& technology = *project.application;
    const CVQID techId = technology.GetID();
    techapps.AddTail(techId);
    blueprints.Remove(techId);
    // Every machine finishes the project: the host's walk sends the effects it can, and each
    // machine's walk applies the ones that change the world directly.
    ExecuteTechnologyCommands(technology);
    CTechnologyTeam* team = project.team;
    if (IsLocalPlayerCountry(GetIndex()) && team) {
        PlaySoundSlot(kSoundTechFinished);
        PostMessageWithSubjectAnd2Args(kMessageTechFinished, GetIndex(), team->GetName(), technology.GetName(), "");
        AnnounceNewModels(technology);
    }
    if (team) {
        project.SetTeam(nullptr);
        const int year = GetCurrentDate().GetYear();
        if (year < team->m_startYear || year >= team->m_endYear)
            for (CVQID& slot : team_slots)
                if (slot == team->GetID()) slot = CVQID();
    }
    std::erase_if(application, [&](const auto& held) { return held.get() == &project; });
    // Only now are the team and its slot free for the next project.
    if (!IsNetworkClient() && IsAI()) RunResearcherAfterProject();
}

int CVQCountry::OnTickProgress(CVQEvent*) {
    std::vector<CTechnologyProject*> walk;
    for (const auto& project : application)
        if (project) walk.push_back(project.get());
    bool finished = false;
    for (CTechnologyProject* project : walk) {
        project->AdvanceDay();
        if (!IsProjectComplete(*project)) continue;
        FinishProject(*project);
        finished = true;
    }
    if (finished && IsLocalPlayerCountry(GetIndex()) && g_player) g_player->RefreshTechnologyWindow();
    return kEventNotHandled;
}

void CVQCountry::ExecuteTechnologyCommands(const CTechnologyApp& technology) {
    if (!technology.effects) return;
    // A project finishes inside the day's step, with the hour's battle rounds and the later
    // countries' steps still to run; every other machine runs what the host's walk sends behind
    // that work. A network host's at-once effects (a province handed over, a unit value) wait
    // there too, so no machine runs that work with them.
    std::optional<CEffectsBehindTheHoursWork> held;
    if (IsNetworkHost()) held.emplace();
    ExecuteCommands(*technology.effects, this, nullptr, nullptr);
}

void CVQCountry::AnnounceNewModels(const CTechnologyApp& technology) {
    if (!technology.effects) return;
    for (const auto& command : technology.effects->commands) {
        if (!command || command->type != kCommandNewModel) continue;
        const int type = command->which;
        const int model = static_cast<int>(command->value);
        for (const auto& item : developments) {
            if (!item->IsDivisionDevelopment()) continue;
            const auto& order = static_cast<const CDivisionDevelopment&>(*item);
            if (order.type != type || order.model >= model) continue;
            PostMessageWith2Args(kMessageProductionLineUp, GetIndex(), GetDivisionModelName(type, order.model),
                                 GetDivisionModelName(type, model));
        }
    }
}

void CVQCountry::RunResearcherAfterProject() {
    CAIKing* king = static_cast<CVQAI*>(this)->king.get();
    CAIResearcher* researcher = king && king->IsActive() ? king->GetResearcher() : nullptr;
    if (researcher && researcher->IsActive()) researcher->ChooseResearch();
}
