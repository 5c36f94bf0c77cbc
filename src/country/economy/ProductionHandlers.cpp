// The country's handlers of the production and research orders the production server accepted:
// starting, deploying, cancelling, reordering and resizing production items, and the research
// queue's order and cancellations. They run on every machine in the same order.
#include "country/ComputerRun.h"
#include "country/Country.h"

#include "ai/AIKing.h"
#include "ai/ministers/AIArmamentMinister.h"
#include "core/GameClock.h"
#include "country/CountryKinds.h"
#include "country/economy/Development.h"
#include "country/politics/DomesticPolicy.h"
#include "country/economy/ProductionCosts.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "rules/TechnologyProject.h"
#include "events/CommandEvents.h"
#include "events/net/Network.h"
#include "events/servers/Servers.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyTeam.h"
#include "scripted/Command.h"
#include "shell/GameMessages.h"
#include "shell/Settings.h"
#include "world/Building.h"
#include "world/OutputEpoch.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

namespace {

// CVQDevelopmentEvent (328, 123 bytes).
constexpr size_t kStartItem = 34, kStartType = 42, kStartBrigades = 43, kStartProvince = 48, kStartName = 50,
                 kStartNameField = 50, kStartModel = 100, kStartBrigadeModels = 101, kStartCount = 106,
                 kStartDays = 107, kStartCost = 111, kStartManpower = 115, kStartKind = 119, kStartBytes = 123;
// CVQPrioDevelopmentEvent (408), CVQChangeDevelopmentLengthEvent (409-411): item, value.
constexpr size_t kItem = 26, kItemValue = 34;
// CVQProjectEvent (413): country, project.
constexpr size_t kProjectAt = 34;

// Bounds both a single lengthening and the whole length of a run that is not a building.
constexpr int kRunLengthCap = 999;
// Building types limited together by the country's reactor limit.
constexpr int kBuildingReactor = 9, kBuildingRocketSite = 10;
constexpr int kBuildingTypeFortress = 5;

// The kind carried by a start order; any value other than the first three is handled as a convoy.
enum EItemKind { kItemDivision = 0, kItemBrigade = 1, kItemBuilding = 2, kItemConvoy = 3 };

constexpr int kMilitiaType = 11;
constexpr int kMessageBuildFinished = 3;  // "BFIN"
// A new division waits in the pool: its detail button places it from the deployment window.
constexpr int kDeploymentWindowNumber = 18;
constexpr int kAirBaseType = 6, kNavalBaseType = 7;
// Research value 2: money per skill point of a researching team.
constexpr int kResearchCostPerSkill = 2;
// A technology effect of this command type becomes an event of the number below when research on
// it starts.
constexpr int kCommandDeactivate = 221;
constexpr int kDeactivateTech = 403;

// Checked before MakeDivisionOfKind, which would treat any other kind as land.
bool IsUnitKind(int kind) {
    return kind == kUnitAir || kind == kUnitLand || kind == kUnitNaval;
}

// A division of the class of the unit kind, typed as given.
std::unique_ptr<CDivision> MakeDivisionOfKind(int kind, int type, const char* name) {
    // MakeDivision gets one fixed type per unit kind, and the wanted type is written over it
    // afterwards. This also lets a pooled brigade carry kNoDivisionType and still be made for its
    // unit kind.
    const int typical = kind == kUnitAir ? 12 : kind == kUnitNaval ? 21 : 0;
    std::unique_ptr<CDivision> division = MakeDivision(typical, name);
    division->m_type = type;
    return division;
}

// A slider offset of +1..+5 above the middle, -5..-1 below it.
float PolicyStep(int slider) {
    return static_cast<float>(PolicySliderStep(slider));
}

}  // namespace

// The pointer belongs to the queue and dies with its entry, so a handler must not use it after
// erasing the item.
CDevelopment* CVQCountry::FindDevelopment(const CVQID& id) const {
    for (const auto& item : developments)
        if (item && item->GetID() == id) return item.get();
    return nullptr;
}

// Builds the item for its kind, fills the fields common to all kinds, registers its identity and
// only then puts it in the queue. An order that is too short, repeated or refused is dropped
// before any list is touched.
int CVQCountry::OnStartDevelopment(CVQEvent* event) {
    if (!event || event->GetData().size() < kStartBytes) return kEventConsumed;
    const int kind = FieldI32(*event, kStartKind);
    const int type = FieldU8(*event, kStartType);
    const int province = FieldU16(*event, kStartProvince);
    // An order for zero pieces is taken as one.
    const int count = std::max(1, static_cast<int>(FieldU8(*event, kStartCount)));
    const int runDays = FieldI32(*event, kStartDays);
    const CVQID id = FieldID(*event, kStartItem);
    // An identity already in use (a repeated order) makes nothing.
    if (LookupDynamicObject(id)) return kEventConsumed;
    std::unique_ptr<CDevelopment> item;
    // The time of a single piece, worked out here from the country's own figures. The length of
    // the whole run comes with the order as runDays.
    int itemDays = 1;
    switch (kind) {
        case kItemDivision: {
            auto division = std::make_unique<CDivisionDevelopment>();
            division->type = type;
            division->model = FieldU8(*event, kStartModel);
            division->extra = FieldU8(*event, kStartBrigades);
            division->brigade_model = FieldU8(*event, kStartBrigadeModels);
            // The first brigade slot was read above; the other four follow it byte by byte. Slot 3
            // reads bytes 47 and 105, the last ones before the province at 48 and the count at
            // 106.
            int* extras[] = {&division->extra1, &division->extra2, &division->extra3, &division->extra4};
            int* models[] = {&division->brigade_model1, &division->brigade_model2, &division->brigade_model3,
                             &division->brigade_model4};
            for (int slot = 0; slot < 4; ++slot) {
                *extras[slot] = FieldU8(*event, kStartBrigades + 1 + slot);
                *models[slot] = FieldU8(*event, kStartBrigadeModels + 1 + slot);
            }
            itemDays = GetDivisionBuildTime(division->type, division->model, 1);
            item = std::move(division);
            break;
        }
        case kItemBrigade: {
            auto brigade = std::make_unique<CBrigadeDevelopment>();
            // A brigade order carries its type in the first brigade slot, but its model in the
            // field a division uses for its own model.
            brigade->type = FieldU8(*event, kStartBrigades);
            brigade->model = FieldU8(*event, kStartModel);
            itemDays = GetBrigadeBuildTime(brigade->type, brigade->model, 1);
            item = std::move(brigade);
            break;
        }
        case kItemBuilding: {
            const CProvince* site = province > 0 ? GetProvince(province) : nullptr;
            itemDays = GetBuildingBuildTime(type, 1);
            // The terrain factor stretches the days of a fortress and the fraction is cut off: 10
            // days at 1.25 become 12.
            if (type == kBuildingTypeFortress && site)
                itemDays = static_cast<int>(static_cast<float>(itemDays) * site->GetTerrainDefenceFactor());
            // An order without a province never joins another one; it stays an item of its own
            // whose pieces are placed by hand.
            if (site) {
                // A second order for the same building in the same province joins the first.
                for (const auto& held : developments) {
                    if (!held->IsProvinceDevelopment() || held->location != province ||
                        static_cast<CProvinceDevelopment&>(*held).type != type)
                        continue;
                    const int merged = held->size + count;
                    // The order is refused whole, not trimmed: 3 more on a held run of 2 with a
                    // maximum level of 4 changes nothing.
                    if (static_cast<float>(merged) > GetBuildingMaxLevel(type)) return kEventConsumed;
                    held->size = merged;
                    // The length is worked out again for the merged run, so gearing covers all its
                    // pieces, while the end date moves by the days of the new order.
                    held->days = GetBuildingBuildTime(type, merged);
                    held->date.AddHours(static_cast<int64_t>(std::max(0, runDays)) * 24);
                    return kEventConsumed;
                }
            }
            auto building = std::make_unique<CProvinceDevelopment>();
            building->type = type;
            item = std::move(building);
            break;
        }
        default: {
            auto convoy = std::make_unique<CConvoyDevelopment>();
            convoy->type = type;
            itemDays = GetConvoyBuildTime(type, 1);
            item = std::move(convoy);
            break;
        }
    }
    item->SetName(FieldText(*event, kStartName, kStartNameField).c_str());
    // This must follow the switch, as the answer depends on the item's class and, for a division,
    // on its type and first brigade.
    item->retooling_time = GetStartRetoolingDays(*item);
    item->days_for_first = std::max(1, itemDays);
    item->manpower = FieldF32(*event, kStartManpower);
    // A negative figure would add manpower to the country when it is subtracted below, so it
    // counts as none, like one that is not a number.
    if (!std::isfinite(item->manpower) || item->manpower < 0.0f) item->manpower = 0.0f;
    item->size = count;
    item->cost = FieldF32(*event, kStartCost);
    if (!std::isfinite(item->cost) || item->cost < 0.0f) item->cost = 0.0f;
    item->location = province;
    item->owner = this;
    item->date = GetCurrentDate();
    // The days are widened before the multiplication, so a huge count from the order cannot
    // overflow an int.
    item->date.AddHours(static_cast<int64_t>(std::max(0, runDays)) * 24);
    item->days = std::max(0, runDays);
    // For buildings this counts the pieces still to be placed; OnDeployDevelopment lowers it with
    // each one that finds room.
    if (item->IsProvinceDevelopment()) item->remaining = count;
    // If the identity cannot be taken, the item is destroyed here. That is why this comes before
    // the province or the queue holds it.
    if (!item->SetID(id)) return kEventConsumed;
    // The province gets a bare pointer while the country's queue owns the item.
    if (CProvince* site = item->IsProvinceDevelopment() && province > 0 ? GetProvince(province) : nullptr)
        site->developments.AddTail(static_cast<CProvinceDevelopment*>(item.get()));
    // Taken before the move, which leaves the local pointer empty; the item itself stays at the
    // same address.
    CDevelopment& added = *item;
    developments.push_back(std::move(item));
    // The sliders are set for the queue with the new item in it.
    RedistributeICForLocalPlayer();
    // Manpower is paid in full at the start or not at all: with 10 in hand, an item that needs 12
    // takes nothing and is halted.
    if (manpower >= added.manpower)
        AddManpower(-added.manpower);
    else
        added.halted = true;
    return kEventConsumed;
}

// DistributeIC ends in a request to the server, so it runs just for the player at this machine and
// only with the automatic sliders on.
void CVQCountry::RedistributeICForLocalPlayer() {
    if (IsLocalHuman() && g_settings && g_settings->GetRecord()[kSettingsAutoSliders] != 0) DistributeIC();
}

int CVQCountry::OnCancelDevelopment(CVQEvent* event) {
    CDevelopment* item = event ? FindDevelopment(FieldID(*event, kItem)) : nullptr;
    if (!item) return kEventConsumed;
    // A halted item was never charged by OnStartDevelopment, so it gets nothing back.
    if (!item->halted) AddManpower(item->manpower);
    if (item->IsProvinceDevelopment() && item->location <= 0 && item->remaining != 0) {
        // Pieces built for placing by hand stay until they are placed.
        item->waitingforclosure = true;
        // With the size cut to the finished count no further pieces are due, but the item stays in
        // the queue for those not yet placed.
        item->size = std::max(0, item->done);
        return kEventConsumed;
    }
    std::erase_if(developments, [&](const auto& held) { return held.get() == item; });
    RedistributeICForLocalPlayer();
    return kEventConsumed;
}

// The value 1 moves the item one place up, -1 one place down, 999 to the front and -999 to the
// end; other values do nothing. A step beyond either end is ignored.
int CVQCountry::OnPrioDevelopment(CVQEvent* event) {
    if (!event) return kEventConsumed;
    const CVQID id = FieldID(*event, kItem);
    auto it = std::find_if(developments.begin(), developments.end(), [&](const auto& held) { return held->GetID() == id; });
    if (it == developments.end()) return kEventConsumed;
    switch (FieldI32(*event, kItemValue)) {
        case 1:
            if (it != developments.begin()) std::iter_swap(it, it - 1);
            break;
        case -1:
            if (it + 1 != developments.end()) std::iter_swap(it, it + 1);
            break;
        case 999:
            // Rotating keeps the order of the others: moving C to the front of A B C D gives C A B
            // D.
            std::rotate(developments.begin(), it, it + 1);
            break;
        case -999:
            std::rotate(it, it + 1, developments.end());
            break;
        default:
            break;
    }
    return kEventConsumed;
}

// With the flag off, a finished item of a country that is not a computer run can stay in the queue
// after its last piece.
int CVQCountry::OnChangeDevelopmentCloseWhenDone(CVQEvent* event) {
    if (CDevelopment* item = event ? FindDevelopment(FieldID(*event, kItem)) : nullptr)
        item->close_when_finished = FieldI32(*event, kItemValue) > 0;
    return kEventConsumed;
}

// A step outside 0 to the item's maximum is ignored, not clamped, and the old step stays.
int CVQCountry::OnChangeDevelopmentSpeedstep(CVQEvent* event) {
    CDevelopment* item = event ? FindDevelopment(FieldID(*event, kItem)) : nullptr;
    const int step = event ? FieldI32(*event, kItemValue) : 0;
    if (item && step >= 0 && item->GetMaxSpeedStep() >= step) item->speed_step = step;
    return kEventConsumed;
}

int CVQCountry::OnChangeDevelopmentLength(CVQEvent* event) {
    CDevelopment* item = event ? FindDevelopment(FieldID(*event, kItem)) : nullptr;
    if (!item) return kEventConsumed;
    const int change = FieldI32(*event, kItemValue);
    // With size 10 and 4 delivered, a change of -8 would give 2 and is held at 4.
    if (change < 0) {
        // Never below what was delivered; a change from a peer cannot wrap the count.
        item->size = std::max({0, item->done, item->size + std::max(change, -kCountryProvinceSlots)});
        return kEventConsumed;
    }
    if (change == 0) return kEventConsumed;
    // Cut before it is added to the size, so a huge request cannot overflow the sum.
    const int added = std::min(change, kRunLengthCap);
    if (item->IsProvinceDevelopment()) {
        const int type = static_cast<CProvinceDevelopment&>(*item).type;
        // These two types are checked against a limit for the whole country, the others against
        // the room in their own province. With a limit of 10, 3 planned and 4 standing, 3 more are
        // accepted and 4 more are refused whole.
        if (type == kBuildingReactor || type == kBuildingRocketSite) {
            int planned = 0;
            // Counts the undelivered pieces of each queued item of this type, this item included.
            for (const auto& held : developments)
                if (held->IsProvinceDevelopment() && static_cast<CProvinceDevelopment&>(*held).type == type)
                    planned += held->size - held->done;
            int standing = 0;
            for (int id : ownedprovinces)
                if (const CProvince* p = GetProvince(id)) {
                    const CBuilding& building = p->GetBuilding(type);
                    // A building with nothing in working order is left out; otherwise its full
                    // size counts, cut to whole levels.
                    if (building.currentSize > 0.0f) standing += static_cast<int>(building.size);
                }
            if (max_reactor_size < planned + standing + added) return kEventConsumed;
            item->size += added;
            return kEventConsumed;
        }
        int length = item->size + added;
        if (const CProvince* site = item->location > 0 ? GetProvince(item->location) : nullptr) {
            // At level 7 of 10 there is room for 3, so a run of 2 lengthened by 4 ends at 3.
            // Unlike the country limit above, this trims the request instead of refusing it.
            const float room = GetBuildingMaxLevel(type) - site->GetBuilding(type).size;
            length = std::min(length, static_cast<int>(std::lround(room)));
        }
        item->size = std::max(0, length);
        return kEventConsumed;
    }
    // Divisions, brigades and convoys have no level to respect, just the cap on a run.
    item->size = std::clamp(item->size + added, 0, kRunLengthCap);
    return kEventConsumed;
}

int CVQCountry::OnPrioProject(CVQEvent* event) {
    if (!event) return kEventConsumed;
    const CVQID id = FieldID(*event, kProjectAt);
    auto it = std::find_if(application.begin(), application.end(), [&](const auto& p) { return p && p->GetID() == id; });
    // The project moves to the front and the others keep their order.
    if (it != application.end()) std::rotate(application.begin(), it, it + 1);
    return kEventConsumed;
}

int CVQCountry::OnCancelProject(CVQEvent* event) {
    if (!event) return kEventConsumed;
    const CVQID id = FieldID(*event, kItem);
    auto it = std::find_if(application.begin(), application.end(), [&](const auto& p) { return p && p->GetID() == id; });
    if (it == application.end()) return kEventConsumed;
    (*it)->SetTeam(nullptr);
    // Erasing destroys the project, so its team is cleared first, while the project still exists.
    application.erase(it);
    return kEventConsumed;
}

// ---- Retooling

float CVQCountry::GetRetoolingFactor() const {
    // The full retooling time in days; a modifier sum of -0.5 halves it.
    return (1.0f + SumCountryModifiers(GetIndex(), kModRetoolingTime)) * MiscEconomy(41);
}

// With a factor of 10, a division or convoy starts with 10 days and a brigade with 5. Militia
// needs 5 with a brigade in the first slot and none without. Buildings and computer runs never
// retool at the start.
float CVQCountry::GetStartRetoolingDays(const CDevelopment& item) const {
    if (IsComputerRun(*this) || item.IsProvinceDevelopment()) return 0.0f;
    const float r = GetRetoolingFactor();
    if (item.IsBrigadeDevelopment()) return r * 0.5f;
    if (item.IsDivisionDevelopment()) {
        const auto& order = static_cast<const CDivisionDevelopment&>(item);
        if (order.type != kMilitiaType) return r;
        return order.extra != 0 ? r * 0.5f : 0.0f;
    }
    return r;
}

// ---- Deploying finished pieces

int CVQCountry::OnDeployDevelopment(CVQEvent* event) {
    if (!event) return kEventConsumed;
    const CVQDeployDevelopmentEventData record = DecodeEvent<CVQDeployDevelopmentEventData>(*event);
    CDevelopment* item = FindDevelopment(record.item);
    if (!item) return kEventConsumed;
    // Each branch places one piece and counts it. A branch that returns early keeps the item in
    // the queue; one that falls through reaches the closing test at the end.
    if (item->IsDivisionDevelopment()) {
        auto& order = static_cast<CDivisionDevelopment&>(*item);
        const CDivisionTemplate* model = g_global ? g_global->GetDivisionModel(order.type, order.model) : nullptr;
        // Tested before anything is created, so an order that is not handled leaves no trace.
        if (!model || !IsUnitKind(model->kind)) return kEventNotHandled;
        // Identities come from the sender: one already in use makes nothing.
        if (LookupDynamicObject(record.division) || !GetProvince(record.province) || record.province <= 0)
            return kEventConsumed;
        std::unique_ptr<CDivision> division = MakeDivisionOfKind(model->kind, order.type, item->GetName());
        if (!division->SetID(record.division)) return kEventConsumed;
        division->m_owner = this;
        division->m_country = GetIndex();
        division->ApplyModelAndBrigade(*model, 0, 0, false);
        division->m_model = order.model;
        // The division joins the unit named in the record; if there is none, a new unit of the
        // model's kind is created under that identity.
        CVQUnit* unit = CVQUnit::Find(record.unit);
        if (!unit) {
            const CGameDate now = GetCurrentDate();
            unit = model->kind == kUnitLand    ? CreateLandUnit(record.province, record.unit, now, CVQID(), CVQID(), "")
                   : model->kind == kUnitAir ? CreateAirUnit(record.province, record.unit, now, CVQID(), CVQID(), "")
                                             : CreateNavalUnit(record.province, record.unit, now, CVQID(), CVQID(), "");
        }
        // A unit of another country cannot take the division, which is then destroyed with its
        // local pointer before the piece is counted.
        if (!unit || unit->m_owner != GetIndex()) return kEventConsumed;
        division->m_strength = std::min(division->m_maxStrength, 100.0f);
        division->m_organisation = 0.0f;
        // The division is handed over here, so the code below works with the returned pointer and
        // not the local one.
        CDivision* placed = AttachToUnit(division, *unit);
        if (!placed) return kEventConsumed;
        placed->m_unit = unit;
        placed->m_location = unit->GetLocation();
        item->done = std::max(0, item->done + 1);
        unit->RefreshCounterPosition();
        // Pieces are still due, so the item stays; after the last one the closing test below
        // decides.
        if (item->done < item->size) return kEventConsumed;
    } else if (item->IsBrigadeDevelopment()) {
        const auto& order = static_cast<const CBrigadeDevelopment&>(*item);
        // Here the record names a standing division that receives the brigade, not the identity of
        // a new one.
        if (auto* division = dynamic_cast<CDivision*>(LookupDynamicObject(record.division)))
            division->SetBrigade(order.type, order.model);
        ++item->done;
        if (item->done < item->size || !(item->close_when_finished || IsComputerRun(*this))) return kEventConsumed;
    } else if (item->IsProvinceDevelopment()) {
        const int type = static_cast<const CProvinceDevelopment&>(*item).type;
        CProvince* site = record.province > 0 ? GetProvince(record.province) : nullptr;
        // Slot 0 is not a building that can be deployed, and the upper bound protects the
        // province's building array.
        if (!site || type < 1 || type >= kProvinceBuildingSlots) return kEventConsumed;
        // A province without this building gets one at level 0 first. The pointer is read after
        // that, so it refers to the new building.
        if (site->GetBuilding(type).type != type) site->AddBuilding(type, 0.0f);
        CBuilding* building = site->buildings[type];
        const float room = building ? GetBuildingMaxLevel(type) - building->size : 0.0f;
        // The last piece may be partial: a piece of 1 on a building at 9.5 of 10 adds 0.5.
        const float r = std::min(room, g_buildingSize[type]);
        if (r > 0.0f) {
            building->size += r;
            // Just half of the added level works at once; for 0.5 added, the working size rises by
            // 0.25.
            building->currentSize += r * 0.5f;
            // Sums over building levels are kept until a level changes, so without this call they
            // would go on showing the old level.
            NoteOutputChanged();
            // A run tied to a province counts the piece and moves its date on by the time of one
            // more. Pieces placed by hand lower just the remaining count.
            if (item->location > 0) {
                ++item->done;
                item->date.AddDays(std::max(1, item->days_for_first));
            }
            item->remaining = std::max(0, item->remaining - 1);
        } else if (item->location > 0) {
            // The item's own province is tied to a run that found no room here. Unlinking it and
            // clearing the location turns the rest of the run into pieces placed by hand.
            if (CProvince* own = GetProvince(item->location)) own->developments.Remove(static_cast<CProvinceDevelopment*>(item));
            item->location = 0;
        }
        if (item->done < item->size) return kEventConsumed;
        // The finished run leaves the province's list before the item may be destroyed, or the
        // province would keep a pointer to nothing.
        if (CProvince* own = item->location > 0 ? GetProvince(item->location) : nullptr)
            own->developments.Remove(static_cast<CProvinceDevelopment*>(item));
        // An item with pieces left to place stays, even when it is set to close.
        if (item->remaining >= 1 || !(item->close_when_finished || IsComputerRun(*this))) return kEventConsumed;
    } else if (item->IsConvoyDevelopment()) {
        const int kind = static_cast<const CConvoyDevelopment&>(*item).type;
        // One finished piece is a batch of ships, g_convoySize of them. A type other than 0 and 1
        // adds no ships, though the piece still counts as done.
        if (kind == 0 || kind == 1) (kind == 0 ? transports : escorts) += g_convoySize[kind];
        ++item->done;
        item->remaining = std::max(0, item->remaining - 1);
        if (item->done < item->size) return kEventConsumed;
    }
    // This destroys the item, so nothing after it may use the pointer.
    if (item->close_when_finished || IsComputerRun(*this)) std::erase_if(developments, [&](const auto& held) { return held.get() == item; });
    return kEventConsumed;
}

namespace {

// A computer country's armament minister spends again once a production run is done.
void RunArmamentMinister(CVQCountry& country) {
    // This must come before the cast below, which is valid for computer countries alone.
    if (!country.IsAI()) return;
    CAIKing* king = static_cast<CVQAI&>(country).king.get();
    CAIArmamentMinister* minister = king && king->IsActive() ? king->GetArmamentMinister() : nullptr;
    if (!minister || !minister->IsActive()) return;
    // The budget is planned before units are ordered.
    minister->PlanBudget();
    minister->BuildUnits();
}

}  // namespace

// Puts one finished division or brigade into the country's own list of divisions instead of a unit
// on the map. The piece is then counted, and a finished run is closed or moved to the front of the
// queue.
int CVQCountry::OnDeployToPool(CVQEvent* event) {
    if (!event) return kEventConsumed;
    const CVQDeployDevelopmentEventData record = DecodeEvent<CVQDeployDevelopmentEventData>(*event);
    CDevelopment* item = FindDevelopment(record.item);
    if (!item || !(item->IsDivisionDevelopment() || item->IsBrigadeDevelopment())) return kEventConsumed;
    if (LookupDynamicObject(record.division)) return kEventConsumed;
    std::unique_ptr<CDivision> division;
    const bool isDivision = item->IsDivisionDevelopment();
    // Stays 0 for a brigade.
    int unitType = 0;
    if (isDivision) {
        const auto& order = static_cast<const CDivisionDevelopment&>(*item);
        const CDivisionTemplate* model = g_global ? g_global->GetDivisionModel(order.type, order.model) : nullptr;
        if (!model || !IsUnitKind(model->kind)) return kEventNotHandled;
        unitType = order.type;
        division = MakeDivisionOfKind(model->kind, order.type, item->GetName());
        division->m_owner = this;
        division->m_country = GetIndex();
        const std::array<SBrigadeChoice, 5> slots = BrigadeSlotsOf(order);
        // A naval division is made bare and then given each filled brigade slot in turn. Other
        // kinds get the first slot alone, together with the model.
        if (model->kind == kUnitNaval) {
            division->ApplyModelAndBrigade(*model, 0, 0, false);
            for (const SBrigadeChoice& slot : slots)
                if (slot.type != 0) division->SetBrigade(slot.type, slot.model);
        } else {
            division->ApplyModelAndBrigade(*model, slots[0].type, slots[0].model, false);
        }
        division->m_model = order.model;
    } else {
        const auto& order = static_cast<const CBrigadeDevelopment&>(*item);
        const CDivisionTemplate* model = GetBrigadeModelRecord(order.type, order.model);
        if (!model || !IsUnitKind(model->kind)) return kEventNotHandled;
        // A loose brigade waits in the pool as a division without a division type, with the
        // brigade's record as its model.
        division = MakeDivisionOfKind(model->kind, kNoDivisionType, item->GetName());
        division->m_owner = this;
        division->m_country = GetIndex();
        division->ApplyModelAndBrigade(*model, order.type, order.model, true);
    }
    if (!division->SetID(record.division)) return kEventConsumed;
    if (std::string(item->GetName()).size() < 2)
        division->SetName(CVQUnitServer::MakeUnitName(this, unitType).c_str());
    if (isDivision) {
        division->SetName(CVQUnitServer::MakeUnitName(this, unitType).c_str());
    } else {
        const auto& order = static_cast<const CBrigadeDevelopment&>(*item);
        division->SetName(GetBrigadeModelName(order.type, order.model).c_str());
    }
    division->m_strength = std::min(division->m_maxStrength, 100.0f);
    division->m_redeployTarget = 0;
    division->m_organisation = 0.0f;
    // Without a valid province the division keeps the location it was made with.
    if (record.province > 0 && GetProvince(record.province)) division->m_location = record.province;
    // Kept because the local pointer is empty after the move, while the message below still needs
    // the name and identity.
    CDivision* made = division.get();
    divisions.push_back(std::move(division));
    ++item->done;
    // The handler runs on every machine, but a network client sends no requests from here, so the
    // host's is not repeated by each client.
    const bool host = !IsNetworkClient();
    // Saved now because the item may be gone by the time the minister is called.
    const bool runFinished = item->done >= item->size;
    if (runFinished) {
        if (item->close_when_finished || IsComputerRun(*this)) {
            std::erase_if(developments, [&](const auto& held) { return held.get() == item; });
            // Cleared so that the upgrade test below skips the destroyed item.
            item = nullptr;
        } else if (host) {
            // A finished run that stays is sent to the front of the queue, which OnPrioDevelopment
            // does for 999.
            RequestPrioDevelopment(999, item->GetID());
        }
    }
    // Asks for a newer model while at least two pieces are left: 3 done of 5 qualifies, 4 of 5
    // does not.
    if (item && IsAI() && host && item->size - item->done > 1 && item->HasNewerModel())
        RequestUpgradeDevelopment(item->GetID());
    if (IsLocalHuman())
        PostMessageWith1ArgAtPosition(kMessageBuildFinished, GetIndex(), "", made->GetName(), made->GetID(),
                                      kDeploymentWindowNumber);
    if (runFinished && host) RunArmamentMinister(*this);
    return kEventConsumed;
}

// ---- Upgrading an item to a newer model

int CVQCountry::OnUpgradeDevelopment(CVQEvent* event) {
    CDevelopment* item = event ? FindDevelopment(FieldID(*event, kItem)) : nullptr;
    if (!item) return kEventConsumed;
    // A negative value asks for the country's best model; any other value names the model.
    const int value = FieldI32(*event, kItemValue);
    // Upgrades have their own base constant, 42, where a new run uses 41 through
    // GetRetoolingFactor.
    const float retool = (1.0f + SumCountryModifiers(GetIndex(), kModRetoolingTime)) * MiscEconomy(42);
    if (item->IsDivisionDevelopment()) {
        auto& order = static_cast<CDivisionDevelopment&>(*item);
        const int wanted = value < 0 ? GetBestDivisionModel(order.type) : value;
        // A model the rules do not have (a stale or bad request) leaves the item's model.
        bool changed = false;
        if (wanted >= 0 && wanted != order.model && g_global && g_global->GetDivisionModel(order.type, wanted)) {
            order.model = wanted;
            // Militia takes the new model but is not marked as changed, so it gets the shorter
            // retooling and keeps more progress.
            changed = order.type != kMilitiaType;
        }
        std::pair<int*, int*> slots[5] = {{&order.extra, &order.brigade_model},
                                          {&order.extra1, &order.brigade_model1},
                                          {&order.extra2, &order.brigade_model2},
                                          {&order.extra3, &order.brigade_model3},
                                          {&order.extra4, &order.brigade_model4}};
        // Brigades can move up but never down: if the country has no usable model, the best is -1
        // and the ordered model stays.
        for (auto& [type, model] : slots)
            if (*type != 0) *model = std::max(*model, GetBestBrigadeModel(*type));
        // Days and cost depend on the models of the division and its brigades, so they are worked
        // out after all of them are set.
        item->days_for_first = std::max(1, GetDivisionBuildTime(order.type, order.model, 1));
        item->cost = GetDivisionItemDailyCost(order);
        // Retooling already under way is never shortened. With retool 10 and 7 days still to go, a
        // changed model raises it to 10, while an unchanged one asks for 5 and leaves 7.
        item->retooling_time = std::max(item->retooling_time, changed ? retool : retool * 0.5f);
        // A new division model keeps half of the progress, an upgrade of the brigades alone 80
        // percent.
        const float keep = changed ? 0.5f : 0.8f;
        item->progress *= keep;
        item->total_progress *= keep;
    } else if (item->IsBrigadeDevelopment()) {
        auto& order = static_cast<CBrigadeDevelopment&>(*item);
        const int wanted = value < 0 ? GetBestBrigadeModel(order.type) : value;
        if (wanted >= 0 && GetBrigadeModelRecord(order.type, wanted)) order.model = wanted;
        item->days_for_first = std::max(1, GetBrigadeBuildTime(order.type, order.model, 1));
        item->cost = GetBrigadeDailyCost(order.type, order.model);
        // A brigade gets the half retooling and loses half its progress on every upgrade order,
        // even when its model stays the same.
        item->retooling_time = std::max(item->retooling_time, retool * 0.5f);
        item->progress *= 0.5f;
        item->total_progress *= 0.5f;
        item->SetName(GetBrigadeModelName(order.type, order.model).c_str());
    }
    return kEventConsumed;
}

// ---- Research

void CVQCountry::UpdateResearchSpending() {
    // The total is rebuilt from zero, so calling this again does not add the same teams twice.
    m_researchSpending = 0.0f;
    for (const auto& held : application) {
        // A project without a team costs nothing.
        const CTechnologyTeam* worker = held ? held->team : nullptr;
        if (!worker) continue;
        float f = 1.0f;
        // The sliders are those of the country the team comes from, not of the one paying for it.
        // If that country or its policy is missing, the factor stays 1.
        if (const CVQCountry* origin = GetCountry(worker->m_country); origin && origin->policy) {
            const float a = PolicyStep(origin->policy->freedom);
            const float b = PolicyStep(origin->policy->free_market);
            // Steps of +3 for freedom and +2 for free_market give 1 + 0.12 + 0.10 = 1.22; -5 on
            // both gives 0.55.
            f = 1.0f + 0.04f * a + 0.05f * b;
        }
        m_researchSpending += worker->m_skill * (g_global ? g_global->miscResearch[kResearchCostPerSkill] : 0.0f) * f *
                              research_mod;
    }
}

int CVQCountry::OnStartProject(CVQEvent* event) {
    if (!event) return kEventConsumed;
    const CVQStartProjectEventData record = DecodeEvent<CVQStartProjectEventData>(*event);
    // An unknown identity, or one that belongs to another kind of object, gives null and is
    // refused below.
    auto* team = dynamic_cast<CTechnologyTeam*>(LookupDynamicObject(record.team));
    CTechnologyApp* technology = FindTechnologyApp(record.technology);
    if (!team || team->IsBusy() || !technology || LookupDynamicObject(record.project)) return kEventConsumed;
    auto project = std::make_unique<CTechnologyProject>();
    // The identity is taken before the team is assigned, so a project that fails here does not tie
    // up the team.
    if (!project->SetID(record.project)) return kEventConsumed;
    project->country = this;
    project->application = technology;
    project->SetTeam(team);
    project->status = true;
    // Called once the country, technology, team and status are in place.
    project->ComputeProgress();
    application.push_back(std::move(project));
    if (technology->effects)
        for (const auto& command : technology->effects->commands) {
            // Other effects of the technology are passed over at this point; the deactivations
            // take place as soon as research starts.
            if (!command || command->type != kCommandDeactivate) continue;
            auto deactivate = std::make_unique<CVQRecordEvent>(kDeactivateTech, GetID());
            deactivate->SetI32(Rec::kPayload, command->which);
            // Handled at once by this country's own event handler, without a request to a server.
            HandleEvent(deactivate.get());
        }
    // Runs after the project has joined the list, so that its team is part of the total.
    UpdateResearchSpending();
    return kEventConsumed;
}
