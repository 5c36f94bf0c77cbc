// A unit's side of a move: the path it keeps, the move-event filters, the path, date, step,
// cancel and set-in-province events, entering a province, the arrows and counter direction,
// and the access rules that every path search asks.
#include "military/Unit.h"
#include "military/UnitCounterSprites.h"

#include "ai/AISubscriber.h"
#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "core/GameClock.h"
#include "core/Text.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "events/RecordEvents.h"
#include "events/servers/Servers.h"
#include "engine/draw/Arrow.h"
#include "engine/draw/DisplayList.h"
#include "military/MissionEvents.h"
#include "military/UnitArrow.h"
#include "military/UnitEvents.h"
#include "military/UnitList.h"
#include "persistence/Game.h"
#include "shell/GameMessages.h"
#include "shell/Player.h"
#include "world/Path.h"
#include "world/Port.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kMissionAirSupply = 20;
constexpr int kMissionStratRedeploy = 3;
constexpr int kMissionAirborneAssault = 21;
constexpr int kArrowDepth = 350;

// Two countries that both lack an alliance do not match: the pointer must be set before it is
// compared, otherwise two nulls would count as one shared alliance.
bool MoveSameAlliance(const CVQCountry* a, const CVQCountry* b) { return a && b && a->alliance && a->alliance == b->alliance; }

// An add-destination order of the unit to the province (58, to the unit server).
std::unique_ptr<CVQEvent> MakeAddDestination(const CVQUnit& unit, int province, bool replace) {
    // A patrol step sends this with replace off to lengthen the route, and the halting methods
    // send it with replace on and the unit's own location.
    auto order = std::make_unique<CVQRecordEvent>(_CVQEVT_UNITMOVE_ADD_DEST_, CVQID(kIdTypeServer, kServerUnits));
    order->SetID(Rec::kAddDestUnit, unit.GetID())
        .SetU16(Rec::kAddDestProvince, static_cast<uint16_t>(province))
        .SetU8(Rec::kAddDestReplace, replace ? 1 : 0);
    return order;
}

std::string ProvinceText(int id) { return g_text.Lookup(("PROV" + std::to_string(id)).c_str()); }


// The owner's control flags: set where the country holds military control over the owner.
bool HoldsControlOver(int country, const CVQCountry* owner) {
    // The id is checked against both bounds before it indexes control, so a negative or too large
    // country simply holds no control.
    return owner && country >= 0 && country < kCountryCount && owner->control[country] != 0;
}

}  // namespace

// ---- Queries

bool CVQUnit::IsProvinceOnPath(int province) const {
    // OnMoveStep erases each province from the front as the unit enters it, so one already passed
    // is found only if the route comes to it again.
    return std::find(m_path.begin(), m_path.end(), province) != m_path.end();
}

// m_movetime is the arrival at the first province of the path, so only the later legs are added to
// it. With m_movetime at hour 100 and later legs of 12 and 8 hours, the three provinces are
// reached at hours 100, 112 and 120. A province that is not on the path gets the date of the last
// one, and an empty path gives the current date.
CGameDate CVQUnit::GetArrivalDateAt(int province) const {
    if (m_path.empty()) return GetCurrentDate();
    CGameDate arrival = m_movetime;
    if (m_path.front() == province) return arrival;
    CVQPath& search = PathSearchFor(this);
    for (size_t i = 1; i < m_path.size(); ++i) {
        arrival.AddHours(search.GetTravelTime(this, m_path[i - 1], m_path[i]));
        if (m_path[i] == province) break;
    }
    return arrival;
}

CGameDate CVQUnit::GetArrivalDate() const { return GetArrivalDateAt(GetDestination()); }

bool CVQUnit::MayStayIn(int province) const {
    const CProvince* target = GetProvince(province);
    if (!target || target->IsWater()) return false;
    // This scan comes before the look at the controller, so one enemy unit bars a fleet or an air
    // unit even from its own country's province. Retreating enemies do not count, and armies skip
    // the scan because meeting an enemy does not settle the question for them.
    if (!IsArmy()) {
        for (auto* node = target->GetUnitList().GetHeadNode(); node; node = node->next) {
            const CVQUnit* other = node->value;
            if (!node->removed && other && !other->m_retreating && IsEnemyOf(other)) return false;
        }
    }
    const int controller = target->GetControllerId();
    if (controller == m_owner) return true;
    const CVQCountry* owner = GetCountry(m_owner);
    // All of these must hold for a refusal. A province without an owner, one held by the unit's
    // controlling country, or one whose controller grants access or shares the alliance stays
    // open.
    if (controller != GetControllingCountryId() && target->GetOwnerId() != kNoCountry && owner &&
        !owner->GetRelation(controller).access && !MoveSameAlliance(owner, GetCountry(controller)))
        return false;
    return true;
}

// Water and provinces without a controller never count as enemy-controlled. HasPathTo uses this to
// hold missiles to enemy targets.
bool CVQUnit::IsEnemyControlled(int province) const {
    const CProvince* target = GetProvince(province);
    const CVQCountry* owner = GetCountry(m_owner);
    return target && target->IsLand() && owner && target->GetControllerId() != kNoCountry &&
           owner->IsAtWarWith(target->GetControllerId());
}

// The first rule that applies decides, so their order matters: limits of the unit itself come
// first, then the fleet rules, then standing rights, and last the cases of war and of a unit
// already inside.
bool CVQUnit::MayEnterProvince(int province) const {
    const CVQCountry* owner = GetCountry(m_owner);
    const CProvince* target = GetProvince(province);
    if (!owner || !target) return false;
    // On the map, a single garrison division limits the whole army to water. Aboard a carrier,
    // where the location is 0, the army goes on to the ordinary rules below. The test for locked
    // divisions comes after this one and does not change its answer.
    if (IsArmy() && HasGarrisonDivision() && m_location != 0) return target->IsWater();
    if (HasLockedDivision()) return false;
    const int controllerId = target->GetControllerId();
    const CVQCountry* controller = GetCountry(controllerId);
    if (IsFleet()) {
        if (target->IsStraitClosedFor(m_owner)) return false;
        // A fleet never stands on land: a coast without a port is closed to it.
        if (target->IsLand() && !target->HasPort()) return false;
        // Open water leaves here, as it has no port. What goes on has both a port and an owner, so
        // the tests below are about the right to use a foreign harbour.
        if (!target->HasPort() || target->GetOwnerId() == kNoCountry) return true;
        if (owner->CanUseProvince(target) || controllerId == m_owner) return true;
        if (!controller) return false;
        // The two directions of the relation are read on purpose: access from the unit's owner
        // towards the controller, alliance and side from the controller towards the owner.
        const CVQDipRelation& entry = controller->GetRelation(m_owner);
        return owner->GetRelation(controllerId).access || entry.allied || entry.sameSide;
    }
    if (MayStayIn(province) || owner->CanUseProvince(target)) return true;
    if (m_exiled && controller && controller->GetRelation(m_owner).allied) return true;
    // Air units may fly into any province whose controller is at war with their owner. Other units
    // at war go through the narrower test below.
    if (IsAir() && controller && owner->IsAtWarWith(controllerId)) return true;
    if (!controller) return true;
    const int provinceOwner = target->GetOwnerId();
    if (provinceOwner == m_owner) return true;
    // War with the controller normally opens the province. The exception is land held by rebels
    // whose owner is not at war with the unit's country: there only a shared alliance with that
    // owner lets the unit in.
    if (controller->IsAtWarWith(m_owner)) {
        const CVQCountry* landlord = GetCountry(provinceOwner);
        if ((landlord && landlord->IsAtWarWith(m_owner)) || controllerId != kRebelCountry) return true;
        return MoveSameAlliance(owner, landlord);
    }
    // A unit already standing in a province of this controller may go on to the controller's other
    // provinces, so it is not shut in where it has neither access nor alliance. A unit aboard a
    // carrier has no such claim.
    const CProvince* here = GetProvince(m_location);
    return m_location != 0 && here && here->GetControllerId() == controllerId;
}

// This judges the province as a destination only. Whether a route leads there is left to
// HasPathTo, which asks here first.
bool CVQUnit::CanMoveTo(int province) const {
    const CProvince* target = GetProvince(province);
    const CVQCountry* owner = GetCountry(m_owner);
    if (!target || !owner) return false;
    const int controller = target->GetControllerId();
    // A unit in a battle follows its kind's rule for leaving the field.
    if (IsInCombat()) return CanMoveToInBattle(province);
    if (IsFleet()) {
        if (target->IsWater()) return true;
        // The country's own naval base is accepted before MayEnterProvince is asked, so the
        // refusals there do not apply to it.
        if (target->HasPort() && controller == m_owner && target->hasNavalBase == 1) return true;
        if (MayEnterProvince(province)) return true;
        if (!target->HasPort()) return false;
        // A port held by an enemy is still a valid destination for a fleet, although
        // MayEnterProvince has just refused it.
        return controller != kNoCountry && owner->IsAtWarWith(controller);
    }
    if (IsAir()) return MayEnterProvince(province);
    if (target->IsWater()) return false;
    if (m_location == 0) {
        // An air carrier must be turned away first, because the cast to CVQNavalUnit below holds
        // only for a naval one. Paratroopers leave their aircraft through the drop that
        // EnterProvince requests.
        if (!m_carrier || m_carrier->IsAir()) return false;
        return static_cast<const CVQNavalUnit*>(m_carrier)->CanUnloadAt(province);
    }
    if (MayStayIn(province)) return true;
    // This must precede the war test, as a province without a controller has no country to be at
    // war with.
    if (controller == kNoCountry) return false;
    return owner->IsAtWarWith(controller);
}

// CanMoveTo has already found the province and the owner, so neither pointer is tested again
// below. A unit without divisions has no path anywhere, and the province it stands in needs no
// search.
bool CVQUnit::HasPathTo(int province) const {
    if (!CanMoveTo(province) || m_divisions.empty()) return false;
    if (province == m_location) return true;
    const CProvince* target = GetProvince(province);
    const CVQCountry* owner = GetCountry(m_owner);
    const int controller = target->GetControllerId();
    if (IsFleet()) return PathSearchFor(this).Find(this, m_location, province);
    if (IsAir()) {
        // A single missile division is enough to limit the whole unit to land controlled by an
        // enemy.
        if (HasMissileDivision() && !IsEnemyControlled(province)) return false;
        return PathSearchFor(this).Find(this, m_location, province);
    }
    // From aboard there is no route to search, since CanMoveTo has already asked the carrier about
    // unloading. A hostile shore also needs a beach and leave for the amphibious mission.
    if (m_location == 0) {
        if (controller == kNoCountry) return true;
        if (owner->IsAtWarWith(controller)) return target->beach != 0 && owner->allowedMissions[kMissionAmphibious];
        return true;
    }
    // An army in battle cannot push on into another enemy province; the way out to friendly or
    // neutral land is still searched.
    if (controller != kNoCountry && owner->IsAtWarWith(controller) && IsInCombat()) return false;
    // Armies with a garrison or locked division skip both the shortcut and the land search, which
    // leaves them strategic redeployment as the only way.
    if (!HasGarrisonDivision() && !HasLockedDivision()) {
        const CProvince* here = GetProvince(m_location);
        // Two provinces of the same area count as connected without a search. The area must be
        // set, otherwise two provinces without one would match.
        if (here && here->GetArea() && here->GetArea() == target->GetArea()) return true;
        CVQLandPath land;
        if (land.Find(this, m_location, province)) return true;
    }
    if (!owner->allowedMissions[kMissionStratRedeploy]) return false;
    CVQReDepPath redeploy;
    // Redeployment is tried last, when no march is possible and the owner is allowed that mission.
    return redeploy.Find(this, 0, province);
}

// ---- Events

int CVQUnit::ApplyMoveFilter(CVQEvent& event) {
    // The filter installed when the event arrived answers, whatever the handling installs.
    const EMoveFilter filter = m_moveFilter;
    // The handling is the same under every filter and only the answer differs. The first path
    // event, for example, arrives under kDefault: it installs kMoving but still answers
    // kEventNotHandled. A cancel is passed on only under kDefault.
    const bool moving = filter == EMoveFilter::kMoving;
    switch (event.GetType()) {
        case _CVQEVT_UNITMOVE_:
            OnMoveStep(event);
            return moving ? kEventConsumed : kEventNotHandled;
        case _CVQEVT_UNITMOVECANCEL_:
            CancelAllMovement();
            return filter == EMoveFilter::kDefault ? kEventNotHandled : kEventConsumed;
        case _CVQEVT_UNITMOVEPATH_:
            OnMovePath(event);
            return moving ? kEventConsumed : kEventNotHandled;
        case _CVQEVT_SET_IN_PROVINCE_:
            return OnSetInProvince(event);
        default:
            return kEventNotHandled;
    }
}

int CVQUnit::OnMovePath(CVQEvent& event) {
    CVQUnitMovePathEventData record;
    if (!DecodeRecord(event.GetData(), record) || record.provinces.empty()) return kEventNotHandled;
    // The ids are gathered here and applied only when the whole record has passed, so a rejected
    // path leaves the old one as it was.
    std::vector<int> provinces;
    for (uint16_t id : record.provinces) {
        // A path through a province off the map comes from a bad peer: the whole path is ignored.
        if (id == 0 || !GetProvince(id)) return kEventNotHandled;
        provinces.push_back(id);
    }
    SetMovePath(record.moveKind != 0, provinces);
    return kEventNotHandled;
}

// With a path of 5 and 9, receiving 12 gives 5, 9, 12, or just 12 when replace is set.
void CVQUnit::SetMovePath(bool replace, const std::vector<int>& provinces) {
    // Read before the insertion below, after which the path would no longer tell a new movement
    // from a lengthened one.
    const bool wasEmpty = m_path.empty();
    if (!wasEmpty && replace) {
        // The flag and the list are cleared before SyncPathArrow, which takes the drawn arrow off
        // the map only when it finds them so.
        m_arrowShown = false;
        m_arrowProvinces.clear();
        m_path.clear();
        SyncPathArrow(false);
    }
    m_path.insert(m_path.end(), provinces.begin(), provinces.end());
    // A new movement changes the direction and the next step, so the counter and the filter are
    // set again. A lengthened path keeps its current step and needs only the arrow brought up to
    // date.
    if (wasEmpty || replace) {
        UpdateMoveSprite();
        m_moveFilter = EMoveFilter::kMoving;
        RedrawPathArrow(true, false);
    } else if (m_selected) {
        m_arrowProvinces.insert(m_arrowProvinces.end(), provinces.begin(), provinces.end());
        // Remembered before the flag is set: an arrow that was already visible must not start
        // growing again because a province was added.
        const bool grow = !m_arrowShown;
        if (!m_arrowShown) {
            m_arrowShown = true;
            m_arrowShownSegments = 1;
        }
        SyncPathArrow(grow);
    }
}

int CVQUnit::OnMoveDate(CVQEvent& event) {
    const int next = GetNextPathProvince();
    // Without a next province there is no step to time, so the dates are dropped, yet the event
    // still counts as consumed.
    if (next == 0) return kEventConsumed;
    const CGameDate start = FieldDate(event, Rec::kMoveDateStart);
    const CGameDate arrival = FieldDate(event, Rec::kMoveDateArrival);
    // A client's dates may hold its unit back, never shorten the step the host has scheduled by
    // the time they run. Either way the host's dates go back to every machine, the sender's too.
    const bool fromClient = IsAuthoritative() && !event.IsLocal();
    if (fromClient) {
        const int32_t scheduledEnd = m_movetime.GetTotalHours();
        const int32_t scheduledLength = scheduledEnd - m_stepStart.GetTotalHours();
        // Suppose the host has scheduled a step from hour 100 to 124. A client's 110 to 134 is
        // accepted. Its 90 to 120 is refused because it ends too early, and 110 to 130 because 20
        // hours are fewer than 24. A refusal answers with the host's own dates, which are still
        // stored here.
        if (arrival.GetTotalHours() < scheduledEnd || arrival.GetTotalHours() - start.GetTotalHours() < scheduledLength) {
            SendMoveDates();
            return kEventConsumed;
        }
    }
    if (IsAuthoritative()) {
        // The arrival scheduled earlier has to go before the new one is posted, so that the same
        // step is not made twice.
        CVQUnitServer::CancelPendingMove(this);
        auto update = MakeServerMoveUpdateEvent(GetID(), next);
        // The raw pointer is stored first because std::move then hands the event to the queue. The
        // unit only refers to the event and does not own it.
        SetPendingMoveEvent(update.get());
        CVQEvent::PostLocalAt(std::move(update), arrival);
    }
    m_stepStart = start;
    m_movetime = arrival;
    if (fromClient) SendMoveDates();
    return kEventConsumed;
}

// It sends the dates as stored, so the moment of the call decides its meaning. OnMoveDate calls it
// before storing to refuse a client's dates, and after storing to confirm them.
void CVQUnit::SendMoveDates() const {
    CVQEvent::SendNow(MakeUnitMoveDateEvent(_CVQEVT_UNITMOVEDATE_, GetID(), m_stepStart, m_movetime));
}

int CVQUnit::OnMoveStep(CVQEvent& event) {
    const int province = FieldU16(event, Rec::kMoveProvince);
    const CProvince* target = GetProvince(province);
    if (!target || province == 0) return kEventNotHandled;
    m_retreatTarget = 0;
    // EnterProvince reads this as the province left, so it must be stored before any of the
    // placing below changes the location.
    m_prevprov = m_location;
    // A step into a province other than the first of the path still places the unit, but leaves
    // the path and its arrow alone.
    const bool stepped = !m_path.empty() && m_path.front() == province;
    if (stepped) {
        m_path.erase(m_path.begin());
        // A patrol asks for the province just left to be put at the end, which keeps the route
        // going round. From province 1 with path 2, 3, the step into 2 leaves 3 and asks for 1,
        // giving 3, 1.
        if (m_patrol) CVQEvent::PostRequest(MakeAddDestination(*this, m_prevprov, false));
        if (!m_arrowProvinces.empty()) m_arrowProvinces.erase(m_arrowProvinces.begin());
    }
    const CVQCountry* owner = GetCountry(m_owner);
    // Tested after the erase above, so the last step of a path is what ends the movement, the
    // retreat and the rebasing.
    if (m_path.empty()) {
        m_moveFilter = EMoveFilter::kDefault;
        if (m_retreating) ClearRetreating();
        if (m_mission && m_mission->m_type == kMissionRebase && !IsArmy() && m_mission->m_target == province) {
            SetBase(province);
            // Only the identity: the placing below still needs the carrier to unload the group.
            if (CVQAirUnit* air = AsAir()) air->m_carrierId = CVQID();
        }
    }
    // An exiled unit is restored as soon as it reaches a province its country can use, even in the
    // middle of a path.
    if (m_exiled && owner && owner->CanUseProvince(target)) {
        m_exiled = false;
        ClearRetreating();
    }
    // The carrier named by the event matters for going aboard at sea. A unit that is already
    // aboard, with location 0, leaves from its own m_carrier instead, and everything else enters
    // the province directly.
    CVQUnit* named = Find(FieldID(event, Rec::kMoveCarrier));
    if (IsArmy() && m_location == 0)
        Disembark(province, m_carrier);
    else if (IsArmy() && target->IsSea())
        Disembark(province, named);
    else if (IsAir() && target->IsSea())
        PlaceAt(province, named);
    else if (IsAir() && m_location == 0)
        PlaceAt(province, m_carrier);
    else
        EnterProvince(province);
    // From where the counter now stands: the arrow starts in the province entered.
    if (stepped) SyncPathArrow(false);
    // Fleets and air units in battle keep the counter they have; an army's is updated even then.
    if (!IsInCombat() || IsArmy()) UpdateMoveSprite();
    return kEventNotHandled;
}

int CVQUnit::OnSetInProvince(CVQEvent& event) {
    const int province = FieldI32(event, Rec::kPayload);
    if (province <= 0 || !GetProvince(province)) return kEventNotHandled;
    CMission& mission = GetMission();
    // CancelAllMovement clears the task of a unit outside battle and points its target at the old
    // location. Both are saved here and put back, because this event moves the unit without ending
    // its task.
    const int task = mission.m_task;
    const int taskTarget = mission.m_taskTarget;
    CancelAllMovement();
    mission.m_task = task;
    mission.m_taskTarget = taskTarget;
    if (m_location == 0 && IsArmy())
        Disembark(province, m_carrier);
    else if (m_location == 0 && IsAir())
        PlaceAt(province, m_carrier);
    else
        EnterProvince(province);
    return kEventNotHandled;
}

void CVQUnit::Disembark(int province, CVQUnit* carrier) {
    // Armies have their own procedure, with or without a fleet. Only an army on an air carrier
    // goes on to the general code below.
    if (IsArmy() && !(carrier && carrier->IsAir())) {
        AsLand()->DisembarkArmy(province, carrier ? carrier->AsNaval() : nullptr);
        return;
    }
    if (carrier && m_location != 0) {
        // Boards the fleet (or lands on the carrier) at sea: out of the province's lists.
        m_prevprov = m_location;
        SetLocation(0);
        // The old carrier must drop the unit while m_carrier still points to it. The link is kept
        // at both ends, and otherwise two carriers would list the same unit.
        if (m_carrier) std::erase(m_carrier->m_carried, this);
        m_carrier = carrier;
        carrier->m_carried.push_back(this);
        return;
    }
    // Both ends of the link are cut before the unit enters the province, so the steps there no
    // longer see it as carried.
    if (m_carrier) std::erase(m_carrier->m_carried, this);
    m_carrier = nullptr;
    EnterProvince(province);
}

// Air units place themselves and are given the carrier only as a naval unit. All others go through
// Disembark.
void CVQUnit::PlaceAt(int province, CVQUnit* carrier) {
    if (CVQAirUnit* air = AsAir()) {
        air->PlaceAt(province, carrier ? carrier->AsNaval() : nullptr);
        return;
    }
    Disembark(province, carrier);
}

void CVQUnit::CancelAllMovement() {
    const bool hadPath = !m_path.empty();
    const bool keepTask = IsInCombat() && m_mission && IsBombingMissionType(m_mission->m_type);
    // A unit in battle keeps its task and target. Any other loses the task, and its target becomes
    // the province it stands in.
    if (!keepTask && !IsInCombat()) {
        GetMission().m_task = 0;
        GetMission().m_taskTarget = m_location;
    }
    if (IsAuthoritative()) CVQUnitServer::CancelPendingMove(this);
    ClearRetreating();
    // These are the resting values that UpdateMoveSprite also gives a unit with no step due.
    m_counterState = 0;
    m_counterAnimation = 10;
    UpdateCounterSprite();
    m_moveFilter = EMoveFilter::kDefault;
    m_arrowShown = false;
    m_arrowProvinces.clear();
    m_path.clear();
    SyncPathArrow(false);
    (void)hadPath;
    NotifyUnitStopped(this);
}

// Unlike CancelMissionAndHalt, this sends the empty mission whether or not one is set, and gives
// the unit's location as its target. The stop itself is an order to go to the province the unit
// already stands in, replacing the path.
void CVQUnit::HaltInPlace() {
    SMissionOrder none;
    none.target = m_location;
    none.unit = GetID();
    CVQEvent::PostBroadcast(MakeMissionEvent(GetID(), none));
    CVQEvent::ProcessBroadcastNow(MakeTaskEvent(GetID(), {1, m_location}));
    CVQEvent::ProcessRequestNow(MakeAddDestination(*this, m_location, true));
}

void CVQUnit::CancelMissionAndHalt() {
    // A unit without a mission is spared the broadcast, but its task and path are still reset
    // below.
    if (m_mission && m_mission->m_type != kMissionNone) {
        SMissionOrder none;
        none.unit = GetID();
        CVQEvent::PostBroadcast(MakeMissionEvent(GetID(), none));
    }
    CVQEvent::ProcessBroadcastNow(MakeTaskEvent(GetID(), {1, m_location}));
    CVQEvent::ProcessRequestNow(MakeAddDestination(*this, m_location, true));
}

bool CVQUnit::CheckStackOnFinish() {
    CProvince* here = GetProvince(m_location);
    if (!g_game || !IsAuthoritative() || !here || here->HasActiveCombat()) return false;
    // Fleets in a province with a port are counted in the port's own list, not among the units of
    // the province.
    const CList<CVQUnit*>& list = IsFleet() && here->port ? here->port->GetFleets() : here->GetUnitList();
    int count = 0;
    for (auto* node = list.GetHeadNode(); node; node = node->next) {
        const CVQUnit* other = node->value;
        // Only halted units of the same kind and owner count. One that still has a path is passing
        // through and does not add to the stack.
        if (!node->removed && other && other != this && other->m_kind == m_kind && other->m_owner == m_owner &&
            !other->HasPath())
            ++count;
    }
    if (count < 1) return false;
    CheckStack(count);
    if (CVQCountry* owner = GetCountry(m_owner)) owner->PostDisbandUnit(this);
    return true;
}

// ---- Entering a province

void CVQUnit::EnterProvince(int province) {
    // The province left comes from m_prevprov, not from m_location, and OnMoveStep stores it
    // before coming here. When it equals the province entered, the steps for battles left, arrival
    // and the host's battle check are skipped.
    const int left = m_prevprov;
    CProvince* target = GetProvince(province);
    if (!target) return;
    // 1. Battles and bombardments of the province left.
    if (province != left) {
        m_refreshWindow = m_selected;
        // The battles are gathered first, so that RemoveUnit runs only when neither list is being
        // walked any more.
        std::vector<CVQCombat*> leaving;
        // An air unit's bombardments are left out: it stays in them when it changes province.
        for (CList<CVQCombat*>* list : {&m_battles, IsAir() ? nullptr : &m_bombardments}) {
            if (!list) continue;
            for (auto* node = list->GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value && node->value->GetProvince() == left) leaving.push_back(node->value);
        }
        for (CVQCombat* battle : leaving) battle->RemoveUnit(this, battle->GetAttackers().HoldsCountry(m_owner));
    }
    // 2. The lists.
    UpdateCounterSprite();
    SetLocation(province);
    CVQCountry* owner = GetCountry(m_owner);
    // 3. Air supply dropped on the way.
    if (IsAir() && owner && m_mission && m_mission->m_type == kMissionAirSupply && m_mission->m_taskTarget == province &&
        !IsAtBaseAndIdle()) {
        // Two divisions of strength 100 and 50 with a transport capability of 2 give 300. At an
        // efficiency of 50 that is 50 * 300 * 0.01 = 150 supplies, but a country with 120 in stock
        // drops only 120. The same amount is then taken from the owner.
        float capability = 0.0f;
        for (const auto& division : m_divisions) capability += division->m_strength * division->m_transportCapability;
        const float t = std::min(owner->supplies, owner->mission_efficiency[kMissionAirSupply] * capability * 0.01f);
        if (t > 0.0f) {
            target->AddSupplies(t);
            owner->supplies = std::max(0.0f, owner->supplies - t);
        }
    }
    // 4. Arrival: the message and the mission step only at the last province of the path.
    if (m_path.empty() && !m_patrol && left != 0 && province != left && m_mission && m_mission->m_target == province) {
        if (g_game && g_game->HasStarted() &&
            (IsLocalPlayerCountry(m_owner) || IsLocalPlayerCountry(GetControllingCountryId()) || [&] {
                // A local player who neither owns nor controls the unit still hears of it when
                // holding military control over its owner.
                for (int c = 0; c < kCountryCount; ++c)
                    if (IsLocalPlayerCountry(c) && HoldsControlOver(c, owner)) return true;
                return false;
            }())) {
            const int type = m_mission->m_type;
            // Kind 0 sends no message. That is the case for a sea transport back at m_base, or for
            // an air unit arriving on any mission but a rebase or an airborne assault.
            int kind = 0;
            if (IsFleet() && (type == 1 || type == kMissionRebase || type == kMissionAmphibious ||
                              (type == kMissionSeaTransport && province != m_base)))
                kind = 136;
            else if (IsAir() && (type == kMissionRebase || type == kMissionAirborneAssault))
                kind = 135;
            else if (IsArmy())
                kind = 137;
            if (kind) PostMessageWithSubjectAnd2ArgsAt(kind, m_owner, GetName(), ProvinceText(province), "", province);
        }
        // An airborne assault drops its paratroopers at its target; the host asks for the drop.
        if (IsAir() && m_mission->m_type == kMissionAirborneAssault && owner && IsAuthoritative())
            owner->RequestUnloadParatroopers(this);
        if (g_game && g_game->HasStarted()) m_mission->Run(*this, CMission::ERunsOn::kEveryMachine);
    }
    // 5.
    UpdateHomeProvince();
    // 6. Whoever sees through this unit's eyes sees anew.
    InvalidateVisibilityFor(m_owner);
    if (m_controller != m_owner) InvalidateVisibilityFor(m_controller);
    // 7. The host checks the arrival for battles.
    if (IsAuthoritative() && g_combatServer && province != left && !m_development && !m_deleted)
        g_combatServer->CheckUnitArrival(this, m_location);
    // 8.
    if (owner) UpdateCounterSprite();
    m_refreshWindow = false;
    // Told last, when location, supplies and mission are settled. A unit deleted by one of the
    // steps above is not announced.
    if (!m_deleted) NotifyUnitEntered(this);
}

// ---- Counter direction and arrows

void CVQUnit::UpdateMoveSprite() {
    // A unit with no step due goes back to its resting state, unless a battle or bombardment has
    // set the counter's animation.
    if (m_path.empty() || !IsStepDue()) {
        if (!IsInCombat() && !IsInBombardment()) {
            m_counterState = 0;
            m_counterAnimation = 10;
        }
        UpdateCounterSprite();
        return;
    }
    // A unit aboard has no province of its own, so its direction is taken from where the carrier
    // is.
    const int from = m_location != 0 ? m_location : (m_carrier ? m_carrier->GetLocation() : 0);
    const CProvince* start = GetProvince(from);
    const CProvince* next = GetProvince(GetNextPathProvince());
    if (start && next) {
        const CPoint a = start->unitPosition;
        CPoint b = next->unitPosition;
        // The map wraps around: the shorter way round decides the direction.
        if (a.x - b.x > 15000) b.x += 29952;
        // From x 500 to x 29000 the difference is -28500, so b.x becomes -952 and the unit faces
        // left, over the edge, instead of right across the whole map.
        if (a.x - b.x < -15000) b.x -= 29952;
        m_counterState = 1;
        m_counterAnimation = GetCompassDirection(b.x - a.x, b.y - a.y);
        // The strip starts two directions later than the compass: direction 2, to the right, is
        // frame 0, and direction 0, up, is frame 6.
        m_stripFrame = (m_counterAnimation + 6) % 8;
    }
    UpdateCounterSprite();
}

int GetCompassDirection(int dx, int dy) {
    // No movement gives 0, the same answer as up, so a caller cannot tell the two apart.
    if (dx == 0 && dy == 0) return 0;
    // Map y grows downwards; 0 is up and the directions go clockwise in steps of 45 degrees.
    const double angle = std::atan2(static_cast<double>(dx), static_cast<double>(-dy));
    // The angle runs from -180 to 180 degrees, so the sector may be negative and 8 is added before
    // the remainder. A dx of -10 with dy 0 gives -90 degrees, sector -2, and so direction 6, left.
    int sector = static_cast<int>(std::lround(angle / (std::numbers::pi / 4.0)));
    return (sector + 8) % 8;
}

void CVQUnit::RedrawPathArrow(bool first, bool forced) {
    // Only a selected unit with a path shows its arrow, unless the caller forces it as
    // ShowPathArrow does.
    if (!forced && !(m_selected && !m_path.empty())) return;
    // The arrow keeps its own copy of the path, so OnMoveStep and SetMovePath have to change both
    // lists together.
    m_arrowProvinces = m_path;
    m_arrowShown = true;
    const int segments = static_cast<int>(m_arrowProvinces.size());
    m_arrowShownSegments = first ? std::min(1, segments) : segments;
    SyncPathArrow(first);
}

void AddPathArrowPoints(const CVQUnit& unit, const std::vector<int>& provinces, CVQArrow2& arrow) {
    constexpr int kAboardOffsetX = 16;
    constexpr int kAboardOffsetY = -6;
    CPoint start;
    unit.GetCounterPosition(start.x, start.y);
    if (unit.GetLocation() == 0 && unit.m_carrier) {
        // A unit aboard is drawn at an offset from the counter position, so its arrow starts there
        // too.
        start.x += kAboardOffsetX;
        start.y += kAboardOffsetY;
    }
    arrow.AddPoint(start.x, start.y);
    for (int id : provinces) {
        const CProvince* province = GetProvince(id);
        if (!province) continue;
        // A fleet bound for a coastal province is led to the harbour, not to the spot where land
        // units stand.
        const bool port = unit.IsFleet() && province->port && province->IsLand();
        const CPoint& anchor = port ? province->portPosition : province->unitPosition;
        arrow.AddPoint(anchor.x, anchor.y);
    }
}

// The drawn arrow follows the unit's arrow state: off the map while hidden, otherwise rebuilt
// through the provinces still ahead, growing in from its first step when it is new.
void CVQUnit::SyncPathArrow(bool grow) {
    constexpr int kPathArrowDepth = 350;
    if (!m_arrowShown || m_arrowProvinces.empty()) {
        // The arrow is unregistered and emptied but not destroyed, so the next path uses the same
        // object again.
        if (m_pathArrow) {
            if (g_displayList && m_pathArrow->IsRegistered()) g_displayList->RemoveDrawable(m_pathArrow.get());
            m_pathArrow->SetRegistered(false);
            m_pathArrow->Clear();
        }
        return;
    }
    if (!m_pathArrow) m_pathArrow = std::make_unique<CVQArrow2>(this);
    // Read before the arrow is cleared and built anew, so that a visible one can keep the progress
    // it had.
    const int progress = m_pathArrow->GetProgress();
    m_pathArrow->Clear();
    AddPathArrowPoints(*this, m_arrowProvinces, *m_pathArrow);
    m_pathArrow->Build();
    // A growing arrow starts at step 1, and one not yet on the map appears complete. A visible one
    // keeps its progress, cut to the new length: progress 12 on an arrow of now 9 steps becomes 9.
    m_pathArrow->SetProgress(grow ? 1 : m_pathArrow->IsRegistered() ? std::min(progress, m_pathArrow->GetStepCount())
                                                                   : m_pathArrow->GetStepCount());
    if (!m_pathArrow->IsRegistered() && g_displayList) {
        g_displayList->Add(m_pathArrow.get(), kPathArrowDepth, 0);
        m_pathArrow->SetRegistered(true);
    }
}

void CVQUnit::Select() {
    // Set before the redraw, which does nothing for an unselected unit unless forced.
    m_selected = true;
    if (!m_path.empty()) RedrawPathArrow(false, false);
}

void CVQUnit::ShowPathArrow() {
    if (!m_path.empty()) RedrawPathArrow(false, true);
}

void CVQUnit::Deselect() {
    m_selected = false;
    // Hiding takes only the flag. The list of provinces may stay, because a later redraw copies
    // the path again.
    m_arrowShown = false;
    SyncPathArrow(false);
    HideRouteArrow();
}

void CVQUnit::ShowRouteArrow(const std::vector<int>& provinces) { m_routeArrow = provinces; }

void CVQUnit::HideRouteArrow() { m_routeArrow.clear(); }

// ---- Move orders and the selection

void CVQUnitList::SendMoveOrder(int destination, int flag, const CGameDate& date) const {
    // Each order is processed at once, so the units are gathered first and the list is not being
    // walked meanwhile. Retreating units get no order.
    std::vector<const CVQUnit*> units;
    for (auto* node = GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && !node->value->m_retreating) units.push_back(node->value);
    for (const CVQUnit* unit : units) {
        CVQEvent::ProcessRequestNow(std::make_unique<CVQUnitMoveAddDestEvent>(
            unit->GetID(), static_cast<uint16_t>(destination), static_cast<uint8_t>(flag), date));
    }
}

bool CVQSelectedUnitList::CanSelect(const CVQUnit* unit, int playerCountry, bool adding) const {
    if (!unit) return false;
    const CVQCountry* owner = GetCountry(unit->m_owner);
    const bool granted = owner && playerCountry >= 0 && playerCountry < kCountryCount && owner->control[playerCountry];
    // The player must own the unit, hold control over its owner or be the country controlling the
    // unit.
    if (unit->m_owner != playerCountry && !granted && unit->GetControllingCountryId() != playerCountry) return false;
    // Only adding to a selection that is not empty asks for the same kind; a fresh selection takes
    // any unit.
    if (IsEmpty() || !adding) return true;
    const CVQUnit* first = GetHead();
    return !first || first->m_kind == unit->m_kind;
}

namespace {
std::vector<CVQSelectedUnitList*>& SelectionLists() {
    // Created on first use, so a selection list constructed during program start can register
    // whatever the order of initialisation.
    static std::vector<CVQSelectedUnitList*> lists;
    return lists;
}
}  // namespace

// Every list registers itself by address and the destructor takes it out again, which is what lets
// ForgetEverywhere reach all of them.
CVQSelectedUnitList::CVQSelectedUnitList() { SelectionLists().push_back(this); }

CVQSelectedUnitList::~CVQSelectedUnitList() { std::erase(SelectionLists(), this); }

void CVQSelectedUnitList::ForgetEverywhere(CVQUnit* unit) {
    if (!unit) return;
    for (CVQSelectedUnitList* list : SelectionLists()) {
        for (auto* node = list->GetHeadNode(); node;) {
            // The next node is taken first, because RemoveAt may free the current one.
            auto* next = node->next;
            if (node->value == unit) {
                // A list walked just now keeps the node, marked: it must not point at the unit.
                if (list->IsLocked()) node->value = nullptr;
                list->RemoveAt(node);
            }
            node = next;
        }
    }
}

void CVQSelectedUnitList::Add(CVQUnit* unit) {
    if (!unit) return;
    AddTail(unit);
    unit->Select();
}

void CVQSelectedUnitList::Clear() {
    for (auto* node = GetHeadNode(); node; node = node->next) {
        // Nodes with a null unit are expected here: ForgetEverywhere leaves them in a locked list.
        if (node->removed || !node->value) continue;
        CVQUnit* unit = node->value;
        unit->Deselect();
        // An army aboard a carrier has its counter on the map only while selected, so it is taken
        // off again here.
        if (unit->IsArmy() && unit->m_carrier) MoveCounterOffMap(*unit);
    }
    RemoveAll();
}
