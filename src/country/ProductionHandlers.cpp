// The country's handlers of the production and research orders the production server accepted:
// starting, deploying, cancelling, reordering and resizing production items, and the research
// queue's order and cancellations. They run on every machine in the same order.
#include "country/Country.h"

#include "core/GameClock.h"
#include "country/Development.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "rules/TechnologyProject.h"
#include "world/Building.h"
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

// Bounds one increase of any item's size, and also the resulting size of an item that is not a
// province development.
constexpr int kRunLengthCap = 999;
// Building types limited together by the country's reactor limit.
constexpr int kBuildingReactor = 9, kBuildingRocketSite = 10;
constexpr int kBuildingTypeFortress = 5;

// The start event's kind field holds these values; its switch has no case for kItemConvoy, so a
// convoy and any unknown kind both take the default branch.
enum EItemKind { kItemDivision = 0, kItemBrigade = 1, kItemBuilding = 2, kItemConvoy = 3 };

}  // namespace

// The pointer is borrowed: the developments list owns the item, so it dangles once the item is
// erased there. Null when no item has the identity.
CDevelopment* CVQCountry::FindDevelopment(const CVQID& id) const {
    for (const auto& item : developments)
        if (item && item->GetID() == id) return item.get();
    return nullptr;
}

// Builds an item of the ordered kind, fills the fields all kinds share, gives it its identity,
// charges its manpower and only then lists it. A building order may instead end early by joining
// an item already held.
int CVQCountry::OnStartDevelopment(CVQEvent* event) {
    // One length check covers every fixed-offset read below, the last field being four bytes at
    // 119. A shorter event is dropped whole.
    if (!event || event->GetData().size() < kStartBytes) return kEventConsumed;
    const int kind = FieldI32(*event, kStartKind);
    const int type = FieldU8(*event, kStartType);
    const int province = FieldU16(*event, kStartProvince);
    // A count of 0 is taken as 1, and the single byte holds it to 255.
    const int count = std::max(1, static_cast<int>(FieldU8(*event, kStartCount)));
    const int runDays = FieldI32(*event, kStartDays);
    const CVQID id = FieldID(*event, kStartItem);
    // An identity already in use (a repeated order) makes nothing.
    if (LookupDynamicObject(id)) return kEventConsumed;
    std::unique_ptr<CDevelopment> item;
    int itemDays = 1;
    switch (kind) {
        case kItemDivision: {
            auto division = std::make_unique<CDivisionDevelopment>();
            division->type = type;
            division->model = FieldU8(*event, kStartModel);
            division->extra = FieldU8(*event, kStartBrigades);
            division->brigade_model = FieldU8(*event, kStartBrigadeModels);
            // The first brigade has its own fields and the other four follow through these tables:
            // slot 2 reads byte 46 into extra3 and byte 104 into brigade_model3.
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
            // A brigade order carries its type in the first brigade byte, not in the type byte
            // that the other kinds read.
            brigade->type = FieldU8(*event, kStartBrigades);
            brigade->model = FieldU8(*event, kStartModel);
            itemDays = GetBrigadeBuildTime(brigade->type, brigade->model, 1);
            item = std::move(brigade);
            break;
        }
        case kItemBuilding: {
            // Province 0 means no site is chosen yet; the order then skips both the terrain factor
            // and the joining below.
            const CProvince* site = province > 0 ? GetProvince(province) : nullptr;
            itemDays = GetBuildingBuildTime(type, 1);
            // The terrain scales a fortress's days and the fraction is dropped: 90 days at a
            // factor of 1.25 give 112.
            if (type == kBuildingTypeFortress && site)
                itemDays = static_cast<int>(static_cast<float>(itemDays) * site->GetTerrainDefenceFactor());
            if (site) {
                // A second order for the same building in the same province joins the first.
                for (const auto& held : developments) {
                    if (!held->IsProvinceDevelopment() || held->location != province ||
                        static_cast<CProvinceDevelopment&>(*held).type != type)
                        continue;
                    const int merged = held->size + count;
                    // An order that would pass the highest level is dropped whole, not trimmed.
                    // With a maximum of 10 and 7 already in the item, 3 more are taken and 4 more
                    // are refused.
                    if (static_cast<float>(merged) > GetBuildingMaxLevel(type)) return kEventConsumed;
                    held->size = merged;
                    held->days = GetBuildingBuildTime(type, merged);
                    // The joined item ends later by the new order's days. The widening to 64 bits
                    // comes before the multiplication, so a huge day count cannot overflow.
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
    // At least one day, even where the terrain factor truncated the time to 0.
    item->days_for_first = std::max(1, itemDays);
    item->manpower = FieldF32(*event, kStartManpower);
    // A negative amount would add manpower at the charge below instead of taking it. The finite
    // test is needed as well, because a value that is not a number passes the comparison with 0.
    if (!std::isfinite(item->manpower) || item->manpower < 0.0f) item->manpower = 0.0f;
    item->size = count;
    item->cost = FieldF32(*event, kStartCost);
    if (!std::isfinite(item->cost) || item->cost < 0.0f) item->cost = 0.0f;
    item->location = province;
    item->owner = this;
    item->date = GetCurrentDate();
    item->date.AddHours(static_cast<int64_t>(std::max(0, runDays)) * 24);
    item->days = std::max(0, runDays);
    if (item->IsProvinceDevelopment()) item->remaining = count;
    // This has to precede the manpower charge and both lists: on failure the item is destroyed
    // here, and nothing else has changed or points to it.
    if (!item->SetID(id)) return kEventConsumed;
    // Too little manpower does not refuse the order; the item is listed as halted and nothing is
    // taken. Cancelling relies on this pairing, as it returns manpower only for an item that is
    // not halted.
    if (manpower >= item->manpower)
        AddManpower(-item->manpower);
    else
        item->halted = true;
    // The province gets a plain pointer while the country keeps ownership. It must be taken before
    // the move below empties the local; the object itself stays at the same address.
    if (CProvince* site = item->IsProvinceDevelopment() && province > 0 ? GetProvince(province) : nullptr)
        site->developments.AddTail(static_cast<CProvinceDevelopment*>(item.get()));
    developments.push_back(std::move(item));
    return kEventConsumed;
}

// Usually removes the item at once, but a building item without a province that still has pieces
// remaining is kept and marked for closure.
int CVQCountry::OnCancelDevelopment(CVQEvent* event) {
    CDevelopment* item = event ? FindDevelopment(FieldID(*event, kItem)) : nullptr;
    if (!item) return kEventConsumed;
    if (!item->halted) AddManpower(item->manpower);
    if (item->IsProvinceDevelopment() && item->location <= 0 && item->remaining != 0) {
        // Pieces built for placing by hand stay until they are placed.
        item->waitingforclosure = true;
        // With the size cut to what is done, the item plans nothing further, so it no longer
        // weighs on the reactor limit's count of planned pieces.
        item->size = std::max(0, item->done);
        return kEventConsumed;
    }
    std::erase_if(developments, [&](const auto& held) { return held.get() == item; });
    return kEventConsumed;
}

int CVQCountry::OnPrioDevelopment(CVQEvent* event) {
    if (!event) return kEventConsumed;
    const CVQID id = FieldID(*event, kItem);
    auto it = std::find_if(developments.begin(), developments.end(), [&](const auto& held) { return held->GetID() == id; });
    if (it == developments.end()) return kEventConsumed;
    // The list order is the priority. 1 and -1 swap the item with the neighbour before or after it
    // and do nothing at the ends; other values outside the four cases leave the order alone.
    switch (FieldI32(*event, kItemValue)) {
        case 1:
            if (it != developments.begin()) std::iter_swap(it, it - 1);
            break;
        case -1:
            if (it + 1 != developments.end()) std::iter_swap(it, it + 1);
            break;
        case 999:
            // The rotation keeps the order of the rest: moving C to the front of A B C D gives C A
            // B D.
            std::rotate(developments.begin(), it, it + 1);
            break;
        case -999:
            // The mirror case: moving B to the end of A B C D gives A C D B.
            std::rotate(it, it + 1, developments.end());
            break;
        default:
            break;
    }
    return kEventConsumed;
}

int CVQCountry::OnChangeDevelopmentCloseWhenDone(CVQEvent* event) {
    if (CDevelopment* item = event ? FindDevelopment(FieldID(*event, kItem)) : nullptr)
        item->close_when_finished = FieldI32(*event, kItemValue) > 0;
    return kEventConsumed;
}

int CVQCountry::OnChangeDevelopmentSpeedstep(CVQEvent* event) {
    CDevelopment* item = event ? FindDevelopment(FieldID(*event, kItem)) : nullptr;
    const int step = event ? FieldI32(*event, kItemValue) : 0;
    // A step outside 0 to the item's maximum is ignored, not clamped, so the old step stays.
    if (item && step >= 0 && item->GetMaxSpeedStep() >= step) item->speed_step = step;
    return kEventConsumed;
}

// The value is a change, not a new length. Cuts stop at what is done; growth is limited by the
// country's reactor limit, by the province's free levels or by the run cap, depending on the item.
int CVQCountry::OnChangeDevelopmentLength(CVQEvent* event) {
    CDevelopment* item = event ? FindDevelopment(FieldID(*event, kItem)) : nullptr;
    if (!item) return kEventConsumed;
    const int change = FieldI32(*event, kItemValue);
    if (change < 0) {
        // Never below what was delivered; a change from a peer cannot wrap the count.
        item->size = std::max({0, item->done, item->size + std::max(change, -kCountryProvinceSlots)});
        return kEventConsumed;
    }
    if (change == 0) return kEventConsumed;
    // Bounding the change before any addition keeps the sums below from overflowing.
    const int added = std::min(change, kRunLengthCap);
    if (item->IsProvinceDevelopment()) {
        const int type = static_cast<CProvinceDevelopment&>(*item).type;
        if (type == kBuildingReactor || type == kBuildingRocketSite) {
            // The limit covers the whole country: pieces still to be delivered by every item of
            // this type, this one included, plus those standing in owned provinces.
            int planned = 0;
            for (const auto& held : developments)
                if (held->IsProvinceDevelopment() && static_cast<CProvinceDevelopment&>(*held).type == type)
                    planned += held->size - held->done;
            int standing = 0;
            for (int id : ownedprovinces)
                if (const CProvince* p = GetProvince(id)) {
                    // A building with any current size counts with its full size; one whose
                    // current size is 0 counts nothing.
                    const CBuilding& building = p->GetBuilding(type);
                    if (building.currentSize > 0.0f) standing += static_cast<int>(building.size);
                }
            // Refused whole when it does not fit: with a limit of 10, 3 planned and 5 standing, 2
            // more pass and 3 more change nothing.
            if (max_reactor_size < planned + standing + added) return kEventConsumed;
            item->size += added;
            return kEventConsumed;
        }
        int length = item->size + added;
        if (const CProvince* site = item->location > 0 ? GetProvince(item->location) : nullptr) {
            // Here the growth is trimmed to the free levels instead. With a maximum of 10 and 4
            // standing, a size of 5 raised by 3 becomes 6, not 8.
            const float room = GetBuildingMaxLevel(type) - site->GetBuilding(type).size;
            length = std::min(length, static_cast<int>(std::lround(room)));
        }
        item->size = std::max(0, length);
        return kEventConsumed;
    }
    item->size = std::clamp(item->size + added, 0, kRunLengthCap);
    return kEventConsumed;
}

// Moves the project to the front of the queue and keeps the others in order; an unknown identity
// changes nothing.
int CVQCountry::OnPrioProject(CVQEvent* event) {
    if (!event) return kEventConsumed;
    const CVQID id = FieldID(*event, kProjectAt);
    auto it = std::find_if(application.begin(), application.end(), [&](const auto& p) { return p && p->GetID() == id; });
    if (it != application.end()) std::rotate(application.begin(), it, it + 1);
    return kEventConsumed;
}

int CVQCountry::OnCancelProject(CVQEvent* event) {
    if (!event) return kEventConsumed;
    const CVQID id = FieldID(*event, kItem);
    auto it = std::find_if(application.begin(), application.end(), [&](const auto& p) { return p && p->GetID() == id; });
    if (it == application.end()) return kEventConsumed;
    (*it)->SetTeam(nullptr);
    // Erasing invalidates the iterator, so the team has to be detached from the project first.
    application.erase(it);
    return kEventConsumed;
}
