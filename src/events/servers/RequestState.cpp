// What the game state allows a client to ask for: each rule below is what the game's own sender
// guarantees before it sends the request (an open offer it answers, an action the country may take
// now, a count the convoy holds). The host checks the same before it runs or relays the request.
#include "core/Identity.h"
#include "country/Country.h"
#include "country/OrderLimits.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "events/EventCatalogue.h"
#include "events/CommandEvents.h"
#include "events/EventBytes.h"
#include "events/EventRecords.h"
#include "events/servers/OpenOffers.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/ServerRequestAuthority.h"
#include "events/servers/Servers.h"
#include "country/economy/Development.h"
#include "country/politics/Minister.h"
#include "core/GameDate.h"
#include "military/Convoy.h"
#include "military/DivisionTemplate.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "rules/ConvoyShips.h"
#include "rules/Global.h"
#include "country/ResearchSlots.h"
#include "rules/Personality.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyTeam.h"
#include "world/Province.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace {

constexpr int kActionSendForce = 13, kActionOfferTrade = 21, kActionCancelTrade = 22, kActionCancelPeace = 23, kLastAction = 27;

// 144, action 21: the offer dialog's deal, an agreement of goods alone (no provinces, technologies
// or divisions), each amount within what the sender may give and ask of the target. The host
// reads the bands a little wider than a slider step: the sender set them from its own copy of the
// economy a moment earlier.
const char* TradeOfferRefusal(std::span<const uint8_t> data, const CVQCountry& actor, int target) {
    constexpr float kBandSlack = 0.1f;
    // The amounts on the wire: supplies, oil, energy, rare materials, metal, money.
    constexpr int kResourceOfAmount[6] = {kResourceSupplies, kResourceOil, 1, 3, 2, kResourceMoney};
    CVQDiplomaticEventData offer;
    if (!DecodeRecord(data, offer)) return "field 26: no such offer";
    for (const auto& line : offer.terms)
        for (int32_t item : line)
            if (item != -1) return "field 54: an agreement carries goods alone";
    if (data.size() < 240 || data[238] != 1) return "field 238: an offer that is no lasting agreement";
    for (size_t i = 0; i < 6; ++i) {
        const float amount = offer.amounts[i];
        const STradeBand band = GetTradeOfferBand(actor, target, kResourceOfAmount[i]);
        if (!std::isfinite(amount) || amount > band.mostGiven + kBandSlack || amount < band.mostAsked - kBandSlack)
            return "field 214: an amount outside what the two countries may trade";
    }
    return nullptr;
}

// 144: a proposal the country may make now (its cost included), or an answer to an open one.
const char* ProposalRefusal(std::span<const uint8_t> data, int country) {
    const int action = EventBytes::ReadI32(data, 26);
    const int status = EventBytes::ReadI32(data, 30);
    if (status != 0) return nullptr;  // answers: the open offer (ClientRequestRefusal)
    const CVQCountry* actor = GetCountry(country);
    const int target = EventBytes::ReadI32(data, 38);
    const CVQID object = ReadIdentity(data, 46);
    if (action < 0 || action > kLastAction) return "field 26: no such action";
    if (!actor || !actor->IsDiplomaticActionAvailable(action, 0, target, object))
        return "field 26: an action the country may not take toward field 38 now";
    // A trade is lasting on both sides or on neither: the answer can repeat only such terms.
    if ((action == 18 || action == 21) && data.size() >= 240 && data[238] != data[239])
        return "fields 238, 239: the two agreement flags differ";
    // A cancellation names the treaty it ends: one that binds the two countries; the trade
    // dialog's only a trade agreement (a pact or a peace goes by its own action and price).
    if (action == kActionCancelTrade || action == kActionCancelPeace) {
        const auto* treaty = dynamic_cast<const CVQTreaty*>(LookupDynamicObject(object));
        const bool binds = treaty && ((treaty->m_country1 == country && treaty->m_country2 == target) ||
                                      (treaty->m_country2 == country && treaty->m_country1 == target));
        if (!binds) return "field 46: not a treaty between the two countries";
        if (action == kActionCancelTrade && treaty->m_type != CVQTreaty::kTrade) return "field 46: not a trade agreement";
    }
    if (action == kActionOfferTrade) return TradeOfferRefusal(data, *actor, target);
    return nullptr;
}

bool IsPast(const CGameDate& date) { return date.GetTotalHours() <= GetCurrentDate().GetTotalHours(); }

const CProvince* HeldProvince(int id, int country) {
    const CProvince* province = GetProvince(id);
    if (!province || province->IsSea() || !province->GetController() || province->GetController()->GetIndex() != country)
        return nullptr;
    return province;
}

// The pieces of a hand-placed building that were built and wait for a province.
int PiecesWaiting(const CDevelopment& item) {
    if (!item.IsProvinceDevelopment() || item.location > 0) return 0;
    return item.done - (item.size - item.remaining);
}

// 329, 333, 334: a finished piece of the sender's own item. The host hands finished divisions,
// brigades and convoy ships out itself; a client places only the pieces of a building it chose
// to place by hand, where the building may stand.
const char* DeployRefusal(uint16_t type, std::span<const uint8_t> data, int country, int playerNumber) {
    const auto* item = dynamic_cast<const CDevelopment*>(LookupDynamicObject(ReadIdentity(data, 34)));
    if (!item || item->GetOwnerId() != country) return "field 34: not one of the country's items";
    if (PiecesWaiting(*item) <= 0) return "field 34: no finished piece waits to be placed";
    if (type != _CVQEVT_DEPLOY_DEVELOPMENT_) return "field 34: a building is placed in a province";
    const CVQCountry* owner = GetCountry(country);
    if (!owner || !owner->CanDeployAt(*item, EventBytes::ReadI32(data, 58), nullptr))
        return "field 58: a province where the piece may not be placed";
    const CVQID division = ReadIdentity(data, 42);
    if (!division.IsNull() && !IsSendersNewIdentity(division, playerNumber)) return "field 42: not a new identity of the sender";
    return nullptr;
}

// 328: an order the production panels, the map menu or the province window could send: a model
// the country may build, brigades its panel offers within the type's limit, a building allowed
// where it is named (anywhere for one placed by hand), reactors within the allowance, 1 to 99
// pieces.
constexpr int kMostPiecesPerOrder = 99;
constexpr int kReactorType = 9;

bool HoldsProvince(const CVQCountry& country, int id) {
    const CProvince* province = GetProvince(id);
    return province && (province->GetOwner() == &country || province->GetController() == &country);
}

const char* DivisionOrderRefusal(const CVQCountry& owner, const CVQDevelopmentEventData& order) {
    const int type = order.type;
    const CDivisionTemplate* first = g_global && type < kCountryDivisionTypes ? g_global->GetDivisionModel(type, 0) : nullptr;
    if (!first || !owner.allowed_divisions[type]) return "field 42: a division type the country may not build";
    if (!owner.IsDivisionModelBuildable(type, order.model)) return "field 100: a model the country does not have or excluded";
    const uint8_t types[5] = {order.brigade, order.brigades[0], order.brigades[1], order.brigades[2], order.brigades[3]};
    const uint8_t models[5] = {order.brigadeModel, order.brigadeModels[0], order.brigadeModels[1],
                               order.brigadeModels[2], order.brigadeModels[3]};
    int chosen = 0;
    for (size_t slot = 0; slot < 5; ++slot) {
        const int brigade = types[slot];
        if (brigade == 0) continue;
        // The panel sends its ticked types once each, in ascending order, the empty slots last.
        if (slot != static_cast<size_t>(chosen) || (chosen > 0 && brigade <= types[chosen - 1]))
            return "field 43: brigade slots out of the panel's order";
        if (brigade >= kCountryBrigadeTypes || !owner.allowed_brigades[brigade] || !CanAttachBrigade(brigade, type))
            return "field 43: a brigade the division may not carry";
        const int model = models[slot];
        if (model != std::max(0, owner.GetBestBrigadeModel(brigade)) && !IsBrigadeModelBuildable(owner, brigade, model))
            return "field 101: a brigade model the country does not have";
        ++chosen;
    }
    if (chosen > GetBrigadeSlotCount(type)) return "field 43: more brigades than the division type carries";
    return nullptr;
}

int ReactorsOnOrder(const CVQCountry& country) {
    int pieces = 0;
    for (const auto& item : country.developments)
        if (const auto* building = dynamic_cast<const CProvinceDevelopment*>(item.get());
            building && building->type == kReactorType)
            pieces += item->size;
    return pieces;
}

const char* StartDevelopmentRefusal(std::span<const uint8_t> data, int country) {
    CVQDevelopmentEventData order;
    const CVQCountry* owner = GetCountry(country);
    if (!owner || !DecodeRecord(data, order)) return "field 26: no such country";
    if (order.count < 1 || order.count > kMostPiecesPerOrder) return "field 106: not 1 to 99 pieces";
    if (order.extra != 0 && !HoldsProvince(*owner, order.extra)) return "field 48: a province the country does not hold";
    switch (order.kind) {
        case CVQDevelopmentEventData::kDivision: return DivisionOrderRefusal(*owner, order);
        case CVQDevelopmentEventData::kBrigade:
            if (order.brigade >= kCountryBrigadeTypes || !owner->allowed_brigades[order.brigade] ||
                !IsBrigadeModelBuildable(*owner, order.brigade, order.model))
                return "field 43: a brigade model the country may not build";
            return nullptr;
        case CVQDevelopmentEventData::kBuilding:
            if (!owner->CanBuildInProvince(order.type, order.extra))
                return "field 42: a building the country may not build there";
            // The panel lets one reactor through, or an order below what the allowance leaves.
            if (order.type == kReactorType && order.count > 1 &&
                order.count >= owner->max_reactor_size - ReactorsOnOrder(*owner) - owner->CountNuclearReactors())
                return "field 106: more reactors than the country is allowed";
            return nullptr;
        case CVQDevelopmentEventData::kConvoy:
            if (order.type > 1 || order.extra != 0) return "field 42: no such convoy ship";
            return nullptr;
        default: return "field 119: no such kind of order";
    }
}

// 143: a unit handed to another country's command, as the unit window and the send-force dialog
// hand it: a unit lent to the country goes back to its lender only; one of its own goes to the
// controller of the province it stands in (an air group from its base), or as an expeditionary
// force to a country it may send forces to that does not refuse them. Never to a rebel, nor to a
// country at war with it that grants no access.
const char* UnitControlRefusal(std::span<const uint8_t> data, int country) {
    const CVQUnit* unit = CVQUnit::Find(ReadIdentity(data, Rec::kControlUnit));
    const int target = EventBytes::ReadI32(data, Rec::kControlCountry);
    const CVQCountry* sender = GetCountry(country);
    if (!unit || !sender || unit->m_owner != country) return "field 26: not a unit under the country's command";
    const int lender = unit->GetControllingCountryId();
    if (lender != country) return target == lender ? nullptr : "field 34: a lent unit goes back to its lender only";
    const CVQCountry* receiver = GetCountry(target);
    if (!receiver || target == country || target == kRebelCountry || country == kRebelCountry)
        return "field 34: no country to hand the unit to";
    const CVQDipRelation& relation = sender->GetRelation(target);
    if (relation.war && !relation.access) return "field 34: a country at war with it";
    const CProvince* location = unit->GetProvince();
    const bool fromBase = !unit->IsAir() || unit->GetLocation() == unit->m_base;
    if (location && location->GetController() == receiver && fromBase) return nullptr;
    if (!sender->IsDiplomaticActionAvailable(kActionSendForce, 0, target, CVQID()))
        return "field 34: a country the country may not send forces to";
    if (receiver->dontWantExpForces[country]) return "field 34: a country that refuses the country's forces";
    return nullptr;
}

// 281: a nation of the liberation dialog's list, which sends no choices of its own.
const char* LiberationRefusal(std::span<const uint8_t> data, int country) {
    const CVQCountry* liberator = GetCountry(country);
    const int nation = EventBytes::ReadI32(data, Rec::kFirstCountry);
    if (!liberator || GetCountry(nation)) return "field 26: a nation that exists";
    std::vector<int> nations;
    liberator->CollectLiberatableCountries(nations);
    if (std::find(nations.begin(), nations.end(), nation) == nations.end())
        return "field 26: not a nation the country may liberate";
    for (size_t at = Rec::kTwoCountryBytes; at < Rec::kTwoCountryBytes + 3; ++at)
        if (EventBytes::ReadU8(data, at) != 0) return "field 34: choices the liberation dialog never sends";
    return nullptr;
}

// 414: one of the sender's own teams, in its slots and idle; a new project identity.
const char* ProjectRefusal(std::span<const uint8_t> data, int country, int playerNumber) {
    const auto* team = dynamic_cast<const CTechnologyTeam*>(LookupDynamicObject(ReadIdentity(data, 50)));
    if (!team || team->m_country != country || !team->IsAvailableTo())
        return "field 50: not a team in the country's research slots";
    if (team->IsBusy()) return "field 50: the team works on another project";
    if (!IsSendersNewIdentity(ReadIdentity(data, 42), playerNumber)) return "field 42: not a new identity of the sender";
    return nullptr;
}

// 262: a slot the country's research opens; a team of its own within its years, seated in no
// other slot.
const char* TeamSlotRefusal(std::span<const uint8_t> data, int country) {
    const CVQCountry* owner = GetCountry(country);
    const auto* team = dynamic_cast<const CTechnologyTeam*>(LookupDynamicObject(ReadIdentity(data, Rec::kIdentityObject)));
    if (!owner || !team) return "field 26: not a team of the country";
    const int slot = EventBytes::ReadI32(data, Rec::kIdentityValue);
    if (slot < 0 || slot >= std::min(ActiveResearchSlots(*owner), static_cast<int>(owner->team_slots.size())))
        return "field 34: not a slot the country's research opens";
    const int year = GetCurrentDate().GetYear();
    if (team->GetID().id == 0 || year < team->m_startYear || year >= team->m_endYear)
        return "field 26: a team outside its years";
    for (size_t i = 0; i < owner->team_slots.size(); ++i)
        if (static_cast<int>(i) != slot && owner->team_slots[i] == team->GetID()) return "field 26: the team sits in another slot";
    return nullptr;
}

// 405: a doctrine the country may give up now.
const char* AbandonRefusal(std::span<const uint8_t> data, int country) {
    const CVQCountry* owner = GetCountry(country);
    CTechnologyApp* technology = FindTechnologyApp(CVQID(kIdTypeTechnology, EventBytes::ReadI32(data, Rec::kPayload)));
    if (!owner || !technology || !technology->IsOpenFor(*owner)) return "field 26: not a doctrine the country may give up";
    return nullptr;
}

// Destroyers and transport divisions a client disbanded, by country: each may still become
// convoy escorts or transports once. The host's alone, as the open offers are.
constexpr int kDestroyerDivision = 25;
constexpr int kAirGroupSizeValue = 48;  // the combat rules' divisions per air group
constexpr size_t kEscortCredit = 0, kTransportCredit = 1;
std::map<int, std::array<int, 2>>& ConvoyShipCredits() {
    static std::map<int, std::array<int, 2>> credits;
    return credits;
}

// 113: a division of the unit's kind; one from the pool only once it has arrived.
const char* AddDivisionRefusal(std::span<const uint8_t> data, int country) {
    const CVQUnit* unit = CVQUnit::Find(ReadIdentity(data, 26));
    auto* division = dynamic_cast<CDivision*>(LookupDynamicObject(ReadIdentity(data, 34)));
    if (!unit || !division) return "field 34: no such division";
    if (division->GetKind() != unit->m_kind) return "field 34: a division of another kind than the unit";
    if (!division->m_unit && !IsPast(division->m_date)) return "field 34: the division has not arrived yet";
    const CVQCountry* owner = GetCountry(country);
    if (!division->m_unit && (!owner || !owner->CanDeployUnitAt(*division, unit->GetLocation(), unit)))
        return "field 26: a unit the pool division may not join there";
    if (unit->IsAir() && division->m_unit != unit && static_cast<float>(unit->m_divisions.size()) >= MiscCombat(kAirGroupSizeValue))
        return "field 26: the air group is full";
    return nullptr;
}

// 79: two units the country may merge by its own rules (one place, one kind, the air limit, no
// carried units, none under way); 113: no air group past its size limit.
const char* MergeRefusal(std::span<const uint8_t> data, int country) {
    const CVQCountry* owner = GetCountry(country);
    CVQUnit* keep = CVQUnit::Find(ReadIdentity(data, Rec::kMergeKeep));
    CVQUnit* merged = CVQUnit::Find(ReadIdentity(data, Rec::kMergeMerged));
    if (!owner || !keep || !merged || keep == merged) return "field 26: not two units";
    if (keep->m_kind != merged->m_kind) return "field 34: a unit of another kind";
    // An emptied unit goes into any unit of its kind where it stands (the windows' clean-up).
    if (merged->m_divisions.empty())
        return keep->GetLocation() != 0 && keep->GetLocation() == merged->GetLocation() ? nullptr
                                                                                          : "field 34: not in one place";
    if (!owner->CanMergeSelectedUnits({keep, merged})) return "field 34: units the rules do not let merge";
    return nullptr;
}

// 263, 264: a bomb onto a division that may carry one while the country has a bomb; off a
// division that carries one and may unload it now.
const char* NukeRefusal(uint16_t type, std::span<const uint8_t> data, int country) {
    constexpr size_t kAddressee = 18;
    const auto* division = dynamic_cast<const CDivision*>(LookupDynamicObject(ReadIdentity(data, kAddressee)));
    const CVQCountry* owner = GetCountry(country);
    if (!division || !owner) return "addressee: not a division";
    if (!CanCarryNuke(*division, owner)) return "addressee: a division that may not carry a bomb now";
    if (type == _CVQEVT_LOAD_NUKE_ && (division->m_nuke || owner->nuke < 1)) return "addressee: no bomb to load";
    if (type == _CVQEVT_UNLOAD_NUKE_ && !division->m_nuke) return "addressee: no bomb to unload";
    return nullptr;
}

// 118: a brigade of the pool (lone, or carried by a pool entry) that the rules let the division
// take where it stands; 119: a
// brigade detached only where brigades may be rearranged.
const char* BrigadeRefusal(uint16_t type, std::span<const uint8_t> data, int country) {
    const CVQCountry* owner = GetCountry(country);
    const auto* division = dynamic_cast<const CDivision*>(LookupDynamicObject(ReadIdentity(data, 34)));
    if (!owner || !division) return "field 34: no such division";
    if (type == _CVQEVT_REMOVE_BRIGADE_)
        return CanRearrangeBrigades(*division) ? nullptr : "field 34: a division whose brigades may not move now";
    const auto* receiver = dynamic_cast<const CDivision*>(LookupDynamicObject(ReadIdentity(data, 26)));
    if (!receiver) return "field 26: no such division";
    if (!division->HasBrigade()) return "field 34: carries no brigade";
    if (!owner->CanAttachBrigadeFromPool(*receiver, *division) && !owner->CanAttachBrigadeTo(*receiver, *division))
        return "field 34: a brigade the division may not take now";
    return nullptr;
}

// 283: a leader in service, of the unit's kind.
const char* CommandRefusal(std::span<const uint8_t> data) {
    const CVQUnit* unit = CVQUnit::Find(ReadIdentity(data, 26));
    const CVQID id = ReadIdentity(data, 34);
    if (!unit) return "field 26: no such unit";
    if (id.IsNull()) return nullptr;
    const auto* leader = dynamic_cast<const CVQLeader*>(LookupIdentity(id));
    if (!leader || !leader->IsAvailable() || leader->GetUnitKind() != unit->m_kind)
        return "field 34: a leader not in service or of another kind";
    return nullptr;
}

// 141: a convoy from land the country or a puppet of it holds, to a port of its own, of a puppet
// or of an ally (the supply dump of the map menu goes to allies too).
const char* ConvoyPortsRefusal(std::span<const uint8_t> data, int country) {
    const CVQCountry* owner = GetCountry(country);
    const CProvince* start = GetProvince(EventBytes::ReadI32(data, 42));
    const int endId = EventBytes::ReadI32(data, 46);
    const CVQCountry* holder = start ? start->GetController() : nullptr;
    if (!owner || !start || start->IsWater() || !holder || (holder->GetIndex() != country && holder->overlord != country))
        return "field 42: not land of the country or its puppets";
    if (!owner->IsProvinceFriendly(endId)) return "field 46: not a port of the country, a puppet or an ally";
    return nullptr;
}

// 60: a unit ready to move (not in battle, under way or retreating), to a province it holds.
const char* RedeployRefusal(std::span<const uint8_t> data, int country) {
    const CVQUnit* unit = CVQUnit::Find(ReadIdentity(data, 26));
    if (!unit) return "field 26: no such unit";
    if (unit->IsInCombat() || unit->HasPath() || unit->m_retreating) return "field 26: the unit is not ready";
    if (!HeldProvince(static_cast<int16_t>(EventBytes::ReadU16(data, 34)), country)) return "field 34: not a province the country holds";
    return nullptr;
}

// 248: the army boards a fleet of its own country that lies where it stands or beside it with
// transport room, as the unit window offers it; neither is moving or fighting.
const char* LoadOnShipRefusal(std::span<const uint8_t> data) {
    const CVQUnit* army = CVQUnit::Find(ReadIdentity(data, 26));
    if (!army || army->m_deleted || !army->IsArmy()) return "field 26: no such army";
    if (army->GetLocation() == 0 || army->HasPath() || army->IsInCombat()) return "field 26: the army is not ready";
    const CVQUnit* fleet = CVQUnit::Find(ReadIdentity(data, 34));
    const auto* naval = fleet && !fleet->m_deleted && fleet->IsFleet() ? static_cast<const CVQNavalUnit*>(fleet) : nullptr;
    if (!naval || fleet->m_owner != army->m_owner) return "field 34: not a fleet of the army's country";
    if (fleet->HasPath() || fleet->IsInCombat()) return "field 34: the fleet is not ready";
    const CProvince* here = army->GetProvince();
    if (fleet->GetLocation() != army->GetLocation() && !(here && here->FindNeighbour(fleet->GetLocation())))
        return "field 34: the fleet lies neither where the army stands nor beside it";
    if (naval->GetFreeTransportCapacity() < 1) return "field 34: the fleet has no transport room";
    return nullptr;
}

// 307, 308: the country's own choice (it pays the dissent and waits the lock), once the lock
// of the position or slot has passed; a minister of the country's own.
const char* CabinetRefusal(uint16_t type, std::span<const uint8_t> data, int country) {
    const CVQCountry* owner = GetCountry(country);
    if (!owner) return "no such country";
    if (type == _CVQEVT_CHANGE_MINISTER_) {
        const int position = EventBytes::ReadI32(data, 26);
        if (position < 0 || position >= kMinisterPositions) return "field 26: no such position";
        const CMinister* minister = FindMinister(ReadIdentity(data, 30));
        if (!minister || minister->country != country) return "field 30: not a minister of the country";
        if (EventBytes::ReadU8(data, 38) != 1) return "field 38: not the country's own choice";
        if (!IsPast(owner->minister_changed[static_cast<size_t>(position)])) return "field 26: the position is locked";
        // The heads of state and government change only by the country's own politics; other
        // posts take a waiting minister of the post whom the rules let serve.
        if (position < 2) return "field 26: a post the player does not fill";
        if (!owner->CanAppointReplacement(minister->GetID(), position)) return "field 30: not a waiting minister the post may take";
        return nullptr;
    }
    CVQChangeIdeaEventData record;
    if (!DecodeRecord(data, record)) return "field 26: no such idea";
    const int slot = record.slot;
    if (slot < 0 || slot >= kIdeaSlots) return "field 154: no such slot";
    if (record.flag != 1) return "field 158: not the country's own choice";
    if (!IsPast(owner->idea_changed[static_cast<size_t>(slot)])) return "field 154: the slot is locked";
    // An idea of the slot (or of every slot) that the government allows.
    const CMinisterPersonality* idea = FindPersonalityByName(g_ideas, record.name.c_str());
    if (!idea || (idea->position != slot && idea->position != kNoIdeaSlot)) return "field 26: not an idea of the slot";
    const int government = owner->GetGovernmentType();
    if (!idea->categories.empty() &&
        std::find(idea->categories.begin(), idea->categories.end(), government) == idea->categories.end())
        return "field 26: an idea the government does not allow";
    return nullptr;
}

// 140: a mission the unit may take at its target, as the order windows offer it (the allowed
// missions of the owner, the unit's kind and state, the target's kind and range, a scope the
// mission has). Calling a mission off is always allowed.
const char* MissionRefusal(std::span<const uint8_t> data) {
    constexpr size_t kAddressee = 18, kType = 26, kTarget = 28, kScope = 30;
    const CVQUnit* unit = CVQUnit::Find(ReadIdentity(data, kAddressee));
    const int type = EventBytes::ReadU16(data, kType);
    if (type == kMissionNone) return nullptr;
    if (!IsMissionScopeAllowed(type, EventBytes::ReadU16(data, kScope))) return "field 30: a scope the mission does not have";
    // A move to the unit's own province is the order to stay: its handler calls the mission off.
    if (type == kMissionMove && unit && EventBytes::ReadU16(data, kTarget) == unit->GetLocation()) return nullptr;
    if (!unit || !CMission::CanAssign(*unit, type, EventBytes::ReadU16(data, kTarget)))
        return "field 26: a mission the unit may not take at field 28";
    return nullptr;
}

// 479: a mission the country may start against the target now, as the intelligence window offers
// it; the value is the chosen minister post for an assassination (the heads of state and
// government excluded), an area of the target's provinces for partisans, else 0.
constexpr uint16_t kSpyMissionRequest = 479;

const char* SpyMissionRefusal(std::span<const uint8_t> data, int country) {
    constexpr int kLastMission = 16, kAssassination = 2, kPartisans = 8, kFirstPost = 2;
    const CVQCountry* spying = GetCountry(country);
    const int target = EventBytes::ReadI32(data, 26);
    const int mission = EventBytes::ReadI32(data, 34);
    const int value = EventBytes::ReadI32(data, 38);
    const CVQCountry* other = GetCountry(target);
    if (!spying || !other) return "field 26: no such country";
    if (mission < 0 || mission > kLastMission) return "field 34: no such mission";
    if (!spying->CanStartSpyMission(mission, 0, target)) return "field 34: a mission the country may not start there";
    if (mission == kAssassination) {
        if (value < kFirstPost || value >= kMinisterPositions) return "field 38: not a post the mission may strike";
        return nullptr;
    }
    if (mission == kPartisans) {
        for (int id : other->ownedprovinces)
            if (const CProvince* province = GetProvince(id); province && value > 0 && province->GetAreaRecordIndex() == value)
                return nullptr;
        return "field 38: not an area of the target";
    }
    if (value != 0) return "field 38: a value the mission does not take";
    return nullptr;
}

}  // namespace

const char* ClientRequestRefusal(uint16_t type, std::span<const uint8_t> data, int country, int playerNumber) {
    if (IsOfferAnswer(type, data)) {
        if (type == _CVQEVT_DIPLOMATIC_EVENT_) {
            const int status = EventBytes::ReadI32(data, 30);
            if (status != 1 && status != 2) return "field 30: no such answer";
            // An accepted pact or trade names the treaty it makes: a new identity of the sender's
            // own (a trade that makes no treaty may name none).
            const int action = EventBytes::ReadI32(data, 26);
            const CVQID treaty = ReadIdentity(data, 46);
            if (status == 2 && (action == 19 || (action == 18 && !treaty.IsNull())) &&
                !IsSendersNewIdentity(treaty, playerNumber))
                return "field 46: not a new identity of the sender";
        }
        const SOpenOffer* offer = FindOfferAnswered(type, data);
        if (!offer) return "no open offer to the country that it answers";
        if (offer->to != country) return "the offer was made to another country";
        return nullptr;
    }
    switch (type) {
        case _CVQEVT_DIPLOMATIC_EVENT_: return ProposalRefusal(data, country);
        case _CVQEVT_REQ_INVITE_ALLIANCE_: {
            const CVQCountry* inviter = GetCountry(country);
            const CVQID alliance = ReadIdentity(data, Rec::kAllianceID);
            if (!inviter || !inviter->alliance || inviter->alliance->GetID() != alliance)
                return "field 30: not the inviting country's alliance";
            return nullptr;
        }
        case _CVQEVT_ADD_ESCORTS_:
        case _CVQEVT_ADD_TRANSPORTS_:
        case _CVQEVT_REM_ESCORTS_:
        case _CVQEVT_REM_TRANSPORTS_: {
            const auto* convoy = dynamic_cast<const CConvoy*>(LookupDynamicObject(ReadIdentity(data, 26)));
            if (!convoy || !ConvoyRequestPasses(type, *convoy, EventBytes::ReadI32(data, 34)))
                return "field 34: a count below 0 or more than the pool or the convoy holds";
            return nullptr;
        }
        case _CVQEVT_DEPLOY_DEVELOPMENT_:
        case _CVQEVT_DEPLOY_TO_CONVOYS_:
        case _CVQEVT_DEPLOY_TO_POOL_: return DeployRefusal(type, data, country, playerNumber);
        case _CVQEVT_START_DEVELOPMENT_: return StartDevelopmentRefusal(data, country);
        case _CVQEVT_START_PROJECT_: return ProjectRefusal(data, country, playerNumber);
        case _CVQEVT_ACTIVATE_TEAM_: return TeamSlotRefusal(data, country);
        case _CVQEVT_REMOVE_TECH_: return AbandonRefusal(data, country);
        // A new convoy starts empty: ships join it through the escort and transport requests.
        case _CVQEVT_CREATE_CONVOY_:
            if (EventBytes::ReadI32(data, 34) != 0 || EventBytes::ReadI32(data, 38) != 0)
                return "field 34: a new convoy takes no ships of its own";
            return ConvoyPortsRefusal(data, country);
        case _CVQEVT_LOAD_NUKE_:
        case _CVQEVT_UNLOAD_NUKE_: return NukeRefusal(type, data, country);
        case _CVQEVT_ADD_BRIGADE_:
        case _CVQEVT_REMOVE_BRIGADE_: return BrigadeRefusal(type, data, country);
        case _CVQEVT_REPLACE_LEADER_: return CommandRefusal(data);
        // The offensive supply and oil come from the country's own stock, named by no province.
        case _CVQEVT_SUPPLIES_:
        case _CVQEVT_OIL_:
            if (EventBytes::ReadI32(data, 30) != -1) return "field 30: a province's stock";
            return nullptr;
        case _CVQEVT_ADD_DIVISION_: return AddDivisionRefusal(data, country);
        case _CVQEVT_REQUEST_MERGE_: return MergeRefusal(data, country);
        case _CVQEVT_REDEPLOY_UNIT_: return RedeployRefusal(data, country);
        case _CVQEVT_CREATE_ARMY_:
        case _CVQEVT_CREATE_AIR_:
        case _CVQEVT_CREATE_FLEET_:
            if (!HeldProvince(EventBytes::ReadI32(data, 26), country)) return "field 26: not a province the country holds";
            return nullptr;
        case _CVQEVT_LOAD_ON_SHIP_: return LoadOnShipRefusal(data);
        case _CVQEVT_SET_UNIT_CONTROL_: return UnitControlRefusal(data, country);
        case _CVQEVT_LIBERATE_VASSAL_: return LiberationRefusal(data, country);
        case _CVQEVT_CHANGE_MINISTER_:
        case _CVQEVT_CHANGE_IDEA_: return CabinetRefusal(type, data, country);
        case _CVQEVT_SET_MISSION_: return MissionRefusal(data);
        case kSpyMissionRequest: return SpyMissionRefusal(data, country);
        // Pool ships only for a destroyer or transport division the country gave up.
        case kConvoyEscortsEvent:
        case kConvoyTransportsEvent: {
            const auto credits = ConvoyShipCredits().find(country);
            const int kind = type == kConvoyEscortsEvent ? kEscortCredit : kTransportCredit;
            if (credits == ConvoyShipCredits().end() || credits->second[static_cast<size_t>(kind)] <= 0)
                return "field 26: no division given up for these ships";
            return nullptr;
        }
        default: return nullptr;
    }
}

void TakeClientRequest(uint16_t type, std::span<const uint8_t> data) {
    if (IsOfferAnswer(type, data)) TakeOpenOffer(FindOfferAnswered(type, data));
    if (type == _CVQEVT_KILL_DIVISION_) {
        // Read before the disband runs: the division is still there.
        const auto* division = dynamic_cast<const CDivision*>(LookupDynamicObject(ReadIdentity(data, 26)));
        if (!division || !division->m_unit) return;
        if (division->m_type == kDestroyerDivision) ++ConvoyShipCredits()[division->m_unit->m_owner][kEscortCredit];
        if (division->m_type == kDivisionTransport) ++ConvoyShipCredits()[division->m_unit->m_owner][kTransportCredit];
    } else if (type == kConvoyEscortsEvent || type == kConvoyTransportsEvent) {
        SEventHeader header;
        if (!ReadEventHeader(data, header)) return;
        int& credit = ConvoyShipCredits()[header.addressee.id][type == kConvoyEscortsEvent ? kEscortCredit : kTransportCredit];
        credit = std::max(0, credit - 1);
    }
}

void ClearConvoyShipCredits() { ConvoyShipCredits().clear(); }
