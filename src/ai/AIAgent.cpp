/*
 * Gives the computer opponent's agents their shared life cycle, unit ownership, watch links and
 * self-posted ticks, with base versions of the virtual hooks that mostly do nothing. Agents form a
 * tree through m_owner and m_peons: Finish and Cancel stop an agent, which first empties its own
 * peons, then report to the owner, whose default answer is to release and kill it. Kill hands what
 * the agent holds to an active king and queues an event, and HandleEvent does the actual delete
 * when that event arrives. A file-wide set of live agents lets stale pointers be tested before
 * they are followed.
 */
#include "ai/AIAgent.h"

#include "ai/AIKing.h"
#include "core/GameDate.h"
#include "country/CountryKinds.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "military/Unit.h"

#include <memory>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kConsumed = 3;
// A tick's integer stands right after the event's header.
static_assert(CVQIntData::kDataLength == kEventHeaderSize + sizeof(int32_t));

// The set compares addresses only, so asking about a destroyed agent reads nothing from it. Being
// a function-local static, it is built on first use, whenever the first agent is made.
std::unordered_set<const CAIAgent*>& LiveAgents() {
    static std::unordered_set<const CAIAgent*> agents;
    return agents;
}

// The event carries the agent's identity and not its address, so a queued tick holds no pointer to
// an agent that may be deleted before the date comes.
void PostTick(const CAIAgent& agent, int hours, int argument) {
    CGameDate date = GetCurrentDate();
    date.AddHours(hours);
    CVQEvent::PostLocalAt(std::make_unique<CVQIntEvent>(_CVQEVT_AI_TICK_, agent.GetID(), argument), date);
}

}  // namespace

CAIAgent::CAIAgent(CVQAI* country) : m_country(country) { LiveAgents().insert(this); }

CAIAgent::~CAIAgent() {
    // Leaves the live set before anything else: the destructors of the peons deleted below ask
    // IsLiveAgent about their owner, and must not edit m_peons while this loop empties it.
    LiveAgents().erase(this);
    // The peons still listed go with their owner.
    while (!m_peons.IsEmpty()) {
        CAIAgent* peon = m_peons.GetHead();
        m_peons.RemoveHead();
        // The entry may name a peon already destroyed, so it is tested before its first member is
        // read.
        if (!IsLiveAgent(peon)) continue;
        if (peon->m_owner == this) peon->m_owner = nullptr;
        delete peon;
    }
    // A peon deleted while its owner still lists it leaves that list.
    if (IsLiveAgent(m_owner)) m_owner->m_peons.Remove(this);
    // Kill has already done this for its agent, but a peon deleted by its owner's destructor may
    // come here without a Kill.
    UnwatchAllUnits();
    // Units that still name the agent (an agent killed under an inactive king keeps them).
    if (m_mayHoldUnits) CVQUnit::ForgetAgent(this);
    for (CAISubscriberList& list : g_aiSubscribers) list.Remove(this);
    ClearID();
}

bool CAIAgent::IsLiveAgent(const CAIAgent* agent) { return agent && LiveAgents().count(agent) != 0; }

size_t CAIAgent::CountLiveAgents() { return LiveAgents().size(); }

int CAIAgent::HandleEvent(CVQEvent* event) {
    if (!event) return 0;
    switch (event->GetType()) {
        case _CVQEVT_KILL_: {
            const CVQID id = DecodeEvent<CVQIdentityEventData>(*event).object;
            // Only an agent is deleted here; a king only once its country has let it go.
            auto* agent = dynamic_cast<CAIAgent*>(LookupIdentity(id));
            // A king is never deleted directly here; without a country to release it, it is left
            // alone.
            if (agent && agent->IsKing()) {
                if (CVQAI* country = agent->GetCountry()) country->DeleteReleasedKing(static_cast<CAIKing*>(agent));
            } else if (agent) {
                // This may be the very object running the handler, as Kill puts one identity in
                // both header and payload. No member may be touched after the delete, and only a
                // constant is returned.
                delete agent;
            } else
                AITrace("The King of %s can't find its peon #%d to kill it!", GetCountryId(), id.id);
            return kConsumed;
        }
        // Stop does not withdraw ticks already queued. They still arrive, find the agent inactive
        // and are consumed without effect.
        case _CVQEVT_AI_TICK_:
            // Only the integer is read (every agent's tick comes here; the whole record is not
            // needed).
            if (IsActive()) NotifyTick(EventBytes::ReadI32(event->GetData(), kEventHeaderSize));
            return kConsumed;
        default:
            AITrace("CAIAgent doesn't recognize the event \"%s\"!", event->GetType());
            return 0;
    }
}

void CAIAgent::NotifyTick(int) {}

void CAIAgent::OnArmyEntered(CVQUnit*) {}
void CAIAgent::OnFleetEntered(CVQUnit*) {}
void CAIAgent::OnArmyStopped(CVQUnit*) {}
void CAIAgent::OnFleetStopped(CVQUnit*) {}
void CAIAgent::OnArmyCompleted(CVQUnit*) {}
void CAIAgent::OnFleetCompleted(CVQUnit*) {}
void CAIAgent::OnArmyDeleted(CVQUnit*) {}
void CAIAgent::OnFleetDeleted(CVQUnit*) {}
void CAIAgent::OnAirEntered(CVQUnit*) {}
void CAIAgent::OnAirStopped(CVQUnit*) {}
void CAIAgent::OnAirCompleted(CVQUnit*) {}
void CAIAgent::OnAirDeleted(CVQUnit*) {}
void CAIAgent::OnSpareUnitNotice1(int) {}
void CAIAgent::OnSpareUnitNotice2(int) {}
void CAIAgent::OnSpareUnitNotice3(int) {}
void CAIAgent::OnArmyCombatStarted(CVQUnit*) {}
void CAIAgent::OnFleetCombatStarted(CVQUnit*) {}
void CAIAgent::OnAirCombatStarted(CVQUnit*) {}
void CAIAgent::OnArmyCombatEnded(CVQUnit*) {}
void CAIAgent::OnFleetCombatEnded(CVQUnit*) {}
void CAIAgent::OnAirCombatEnded(CVQUnit*) {}
void CAIAgent::OnBattleResult(int, CVQCombat*, int) {}
void CAIAgent::OnSpareQuadNotice(int, int, int, int) {}
void CAIAgent::OnProvinceControlChanged(CVQCountry*, CProvince*) {}
void CAIAgent::OnOwnerSet(CVQCountry*, CProvince*) {}
void CAIAgent::OnArmyCreated(CProvince*) {}
void CAIAgent::OnConvoyLosses(CVQCountry*, CProvince*) {}
void CAIAgent::OnSparePairNotice1(int, int) {}
void CAIAgent::OnPeace(CVQCountry*, CVQCountry*) {}
void CAIAgent::OnWar(CVQCountry*, CVQCountry*) {}
void CAIAgent::OnAllianceChanged(CVQCountry*, CVQCountry*) {}
void CAIAgent::OnSparePairNotice2(int, int) {}
void CAIAgent::OnSparePairNotice3(int, int) {}
void CAIAgent::OnSparePairNotice4(int, int) {}
void CAIAgent::OnSparePairNotice5(int, int) {}
void CAIAgent::OnSparePairNotice6(int, int) {}
void CAIAgent::OnLeaderArrived(CVQCountry*, int) {}

// Does not enter the agent in the owner's peon list; AddPeon does that. Each call takes a new
// identity, so set the owner before scheduling ticks: those posted earlier carry the former one.
void CAIAgent::SetOwner(CAIAgent* owner) {
    m_owner = owner;
    SetID(NextAIAgentIdentity());
}

void CAIAgent::Stop() {
    // Cleared before the peons go. When a king stops this way, their Kill already finds it
    // inactive and hands nothing back to it.
    m_active = false;
    // The head is read afresh on each pass because cancelling or releasing a peon normally removes
    // it from this very list.
    while (!m_peons.IsEmpty()) {
        CAIAgent* peon = m_peons.GetHead();
        if (peon->IsActive())
            peon->Cancel();
        else
            ReleasePeon(peon);
        // A peon whose owner is another agent, or an owner that keeps its cancelled peon, would
        // stay at the head for ever.
        if (!m_peons.IsEmpty() && m_peons.GetHead() == peon) m_peons.RemoveHead();
    }
}

void CAIAgent::Kill() {
    CAIKing* king = GetKing();
    if (king && king->IsActive()) {
        // The king's own pools and units stay where they are.
        if (king != this) {
            // The test is for non-zero, so a negative balance passes to the king too.
            if (const float money = GetMoney(); money != 0.0f) king->AddMoney(money);
            if (const float manpower = GetManpower(); manpower != 0.0f) king->AddManpower(manpower);
            if (CVQUnitList* armies = GetArmyList()) CAIKing::ReclaimUnits(king, armies);
            if (CVQUnitList* fleets = GetFleetList()) CAIKing::ReclaimUnits(king, fleets);
        }
        // Catches units that still name this agent after the lists are reclaimed, such as air
        // units, which have no reclaim call above. Only the unit's m_agent changes here; the
        // king's lists are not touched.
        if (king->IsActive() && m_country)
            for (auto* node = m_country->GetUnitList().GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value && node->value->m_agent == this) node->value->m_agent = king;
    }
    // Done now and not left to the destructor, so watched units stop reporting to the agent while
    // its deletion waits in the queue.
    UnwatchAllUnits();
    // Deletion is deferred because Kill is often reached from the agent's own Cancel or Finish,
    // which must still return through a live object.
    auto kill = std::make_unique<CVQIdentityEvent>(CVQIdentityEventData{{_CVQEVT_KILL_, {}, GetID()}, GetID(), 0});
    // Agents exist only on the host or in single play, so the event runs here and is not sent.
    kill->SetSend(false);
    kill->SetRunLocally(true);
    g_scheduler.Push(std::move(kill), true);
}

void CAIAgent::Abandon() { Cancel(); }

void CAIAgent::Start() { m_active = true; }

// The flag goes up before Stop so that TakeUnit refuses units from here on. Without an owner the
// agent is only stopped, whereas Cancel would kill it.
void CAIAgent::Finish() {
    m_finished = true;
    Stop();
    if (m_owner) m_owner->OnPeonFinished(this);
}

// An owner may override OnPeonCancelled and keep the peon; with no owner to decide, the agent
// kills itself.
void CAIAgent::Cancel() {
    m_cancelled = true;
    Stop();
    if (m_owner)
        m_owner->OnPeonCancelled(this);
    else
        Kill();
}

CVQUnit* CAIAgent::AdoptArmy(CVQUnit* unit) { return unit; }
CVQUnit* CAIAgent::AdoptFleet(CVQUnit* unit) { return unit; }
CVQUnit* CAIAgent::AdoptUnit(CVQUnit* unit) { return unit; }

bool CAIAgent::IsKing() const { return false; }
bool CAIAgent::IsPlan() const { return false; }
CAIPlan* CAIAgent::AsPlan() { return nullptr; }
const char* CAIAgent::TypeName() const { return "Agent"; }
CAIMinister* CAIAgent::AsMinister() { return nullptr; }
bool CAIAgent::IsMinister() const { return false; }
bool CAIAgent::IsFront() const { return false; }
bool CAIAgent::IsGarrisonMinister() const { return false; }
bool CAIAgent::IsTransportMinister() const { return false; }

// Leaves the peon's m_owner as it is. The two links are set separately, which is why ReleasePeon
// compares the owner before killing.
void CAIAgent::AddPeon(CAIAgent* peon) { m_peons.AddTail(peon); }
void CAIAgent::RemovePeon(CAIAgent* peon) { m_peons.Remove(peon); }
void CAIAgent::PeonHook(int) {}

// A peon owned by another agent is merely taken off this list and lives on.
void CAIAgent::ReleasePeon(CAIAgent* peon) {
    RemovePeon(peon);
    if (peon && peon->m_owner == this) peon->Kill();
}

bool CAIAgent::IsFailing() const { return false; }
void CAIAgent::OnPeonFinished(CAIAgent* peon) { ReleasePeon(peon); }
void CAIAgent::OnPeonCancelled(CAIAgent* peon) { ReleasePeon(peon); }
void CAIAgent::Reserved1(int) {}
void CAIAgent::Reserved2(int) {}
void CAIAgent::Reserved3(int) {}
void CAIAgent::Reserved4(int) {}
void CAIAgent::Reserved5(int) {}
void CAIAgent::Reserved6(int) {}
void CAIAgent::Reserved7(int) {}
void CAIAgent::Reserved8(int) {}
void CAIAgent::Reserved9(int) {}
void CAIAgent::Reserved10(int) {}
void CAIAgent::Reserved11(int) {}

float CAIAgent::GetMoney() const { return 0.0f; }
void CAIAgent::AddMoney(float) {}
void CAIAgent::SpendMoney(float) {}
float CAIAgent::GetManpower() const { return 0.0f; }
void CAIAgent::AddManpower(float) {}
void CAIAgent::SpendManpower(float) {}

// The link has two sides, m_watched here and m_watchers in the unit. No check is made for a unit
// already watched; IsWatchingUnit answers that.
bool CAIAgent::WatchUnit(CVQUnit* unit) {
    if (!unit) return false;
    AddWatchedUnit(unit);
    unit->m_watchers.AddHead(this);
    return true;
}

// Nodes flagged removed can still be linked in the list, so the walk skips them. The units' side
// is cleared first, while m_watched still tells which units to visit.
void CAIAgent::UnwatchAllUnits() {
    for (auto* node = m_watched.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) node->value->m_watchers.Remove(this);
    m_watched.RemoveAll();
}

bool CAIAgent::IsWatchingUnit(CVQUnit* unit) const { return m_watched.Contains(unit); }
// Changes only this agent's side of the link; the unit's m_watchers stays as it is. The same holds
// for AddWatchedUnit.
void CAIAgent::UnwatchUnit(CVQUnit* unit) { m_watched.Remove(unit); }
void CAIAgent::AddWatchedUnit(CVQUnit* unit) { m_watched.AddTail(unit); }

bool CAIAgent::IsAttacking() const { return false; }
// Null means the agent keeps no list of that kind; Kill and TakeUnit both test for it.
CVQUnitList* CAIAgent::GetArmyList() { return nullptr; }
bool CAIAgent::ReceiveArmy(CVQUnit*) { return false; }
void CAIAgent::ReleaseArmy(CVQUnit*) {}
bool CAIAgent::QueryArmyGroup() { return false; }
CVQUnitList* CAIAgent::GetAirList() { return nullptr; }
bool CAIAgent::ReceiveAir(CVQUnit*) { return false; }
void CAIAgent::ReleaseAir(CVQUnit*) {}
bool CAIAgent::QueryAirGroup() { return false; }
CVQUnitList* CAIAgent::GetFleetList() { return nullptr; }
bool CAIAgent::ReceiveFleet(CVQUnit*) { return false; }
void CAIAgent::ReleaseFleet(CVQUnit*) {}

// Two days with argument 7 become 48 hours, and NotifyTick(7) runs then if the agent is still
// active.
void CAIAgent::ScheduleTickInDays(int days, int argument) { PostTick(*this, days * 24, argument); }
void CAIAgent::ScheduleTickInHours(int hours, int argument) { PostTick(*this, hours, argument); }

// The type indexes the array directly, so a value out of range is ignored. IsPlan is virtual:
// called from a base class constructor it answers false, and a plan would join at the tail.
void CAIAgent::Subscribe(int type) {
    if (type < 0 || type >= kAINotificationCount) return;
    if (IsPlan())
        g_aiSubscribers[type].AddHead(this);
    else
        g_aiSubscribers[type].AddTail(this);
}

void CAIAgent::Unsubscribe(int type) {
    if (type >= 0 && type < kAINotificationCount) g_aiSubscribers[type].Remove(this);
}

void CAIAgent::TakeUnit(CVQUnit* unit) {
    if (!unit) return;
    // The previous holder releases the unit while m_agent still names that holder.
    if (CAIAgent* previous = unit->m_agent; previous && previous != this) ReleaseByKind(previous, unit);
    // The release above has already happened by now. A unit moved from A to a cancelled B
    // therefore ends with no agent, neither back with A nor held by B.
    if (m_cancelled || m_finished) {
        if (unit->m_agent != this) unit->m_agent = nullptr;
        return;
    }
    // MarkHoldingNoUnit may have cleared this. Unless it is set again, the destructor skips
    // ForgetAgent and the unit could keep a pointer to a freed agent.
    m_mayHoldUnits = true;
    unit->m_agent = this;
    CVQUnitList* list = unit->IsArmy() ? GetArmyList() : unit->IsAir() ? GetAirList() : GetFleetList();
    // Taking the same unit twice lists it once. With no list of its kind, the unit is owned but
    // unlisted.
    if (list && !list->Contains(unit)) list->AddHead(unit);
}

int CAIAgent::GetCountryId() const { return m_country ? m_country->GetIndex() : 0; }

bool GiveUnitToKing(CAIKing* king, CVQUnit* unit) {
    if (!king || !unit || !king->IsActive()) return false;
    return ReceiveByKind(king, unit);
}

// Neither pointer is tested here; GiveUnitToKing checks both before calling, and other callers
// must do likewise.
bool ReceiveByKind(CAIAgent* agent, CVQUnit* unit) {
    return unit->IsArmy() ? agent->ReceiveArmy(unit) : unit->IsAir() ? agent->ReceiveAir(unit) : agent->ReceiveFleet(unit);
}

void ReleaseByKind(CAIAgent* agent, CVQUnit* unit) {
    if (unit->IsArmy())
        agent->ReleaseArmy(unit);
    else if (unit->IsAir())
        agent->ReleaseAir(unit);
    else
        agent->ReleaseFleet(unit);
}
