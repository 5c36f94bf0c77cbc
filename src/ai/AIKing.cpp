// The king: start-up of the agent tree, its tick, its event handlers and notification
// callbacks, its stop, war preparation, generals, unit intake and the assessments the other
// agents share. The request lists live in AIRequest.cpp.
#include "ai/AIKing.h"
#include "ai/AISavedState.h"
#include "ai/operations/Front.h"
#include "ai/operations/GarrisonMinister.h"
#include "ai/operations/General.h"

#include "ai/Preferences.h"
#include "ai/AIMinisters.h"
#include "ai/AIPlan.h"
#include "core/GameDate.h"
#include "core/Random.h"
#include "core/NewIdentity.h"
#include "country/CountryKinds.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "military/Unit.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Path.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Drives one computer country. Start sets up ministers and generals and deals out the units on the
// country's list; afterwards each active tick picks up units that have no agent, recounts the
// divisions under command, redraws fronts and deploys. Units enter through the Receive methods,
// which pass them to a minister or keep them with the king and, once the king is active, schedule
// request processing; that work returns to HandleEvent as an event carrying the request kind. War,
// peace and province notices repeat parts of the tick early. Two flags steer this: m_active opens
// request processing, and m_resuming keeps a loaded game's orders untouched until a tick clears
// it.
constexpr int kKingConsumed = 3;
constexpr int kTransportDivision = 30;
constexpr int kGarrisonDivision = 9;
constexpr int kMilitiaDivision = 11;
constexpr int kGuaranteeMonths = 60;
constexpr int kMissionAntiPartisanDuty = 7;

// The callers hand units on or disband them while they loop, which can change the very list they
// walk, so they walk this copy. It holds bare pointers: it guards against changes to the list, not
// against a unit being deleted.
std::vector<CVQUnit*> Snapshot(const CList<CVQUnit*>& units) {
    std::vector<CVQUnit*> copy;
    for (auto* node = units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) copy.push_back(node->value);
    return copy;
}

bool HasTransports(const CVQUnit* unit) { return unit->CountDivisionsOfType(kTransportDivision) > 0; }

// The event is addressed by the king's own id and is queued to run on this machine without being
// sent out, since the agent tree is a local matter.
void PostToKing(const CAIKing& king, uint16_t type) {
    auto event = std::make_unique<CVQGenericEvent>(type, king.GetID());
    event->SetSend(false);
    event->SetRunLocally(true);
    g_scheduler.Push(std::move(event), true);
}

}  // namespace

CAIKing::CAIKing(CVQAI* country) : CAIAgent(country) {}

CAIKing::~CAIKing() {
    // Plans deleted after the king must not reach the requests freed here.
    for (auto& list : m_requests)
        for (auto& request : list)
            if (request->requester && IsLiveAgent(request->requester) &&
                request->requester->RequestSlot(request->kind) == request.get())
                request->requester->RequestSlot(request->kind) = nullptr;
    m_armies.RemoveAll();
    m_fleets.RemoveAll();
    m_airUnits.RemoveAll();
    m_controlledUnits.RemoveAll();
    // Cancelled peons whose kill event never ran (the session dropped it) go with the king.
    for (const auto& [peon, id] : m_dyingPeons)
        if (IsLiveAgent(peon) && peon->GetID() == id) delete peon;
}

// The minister is owned and listed as a peon before its Start runs, so it can reach the king from
// there. The king's own member, such as m_admiral, is assigned only after this returns, so code
// run from within that Start still finds the previous value there.
template <class Minister>
Minister* CAIKing::StartMinister() {
    auto* minister = new Minister(this);
    minister->SetOwner(this);
    AddPeon(minister);
    minister->Start();
    return minister;
}

// A null king is accepted and gives a minister without a country.
CAIMinisterBase::CAIMinisterBase(CAIKing* king) : CAIMinister(king ? king->GetCountry() : nullptr, king) {}

// The order matters. The transport minister and the admiral come first because the loop below
// hands them fleets, and ReceiveArmy passes armies with an invasion target to the transport
// minister. The loop runs before m_active is set, so taking the units schedules no request
// processing yet. On a first start there is no air marshal either, so air units stay with the king
// for now.
void CAIKing::Start() {
    m_transportMinister = StartMinister<CAITransportMinister>();
    m_admiral = StartMinister<CAIAdmiral>();
    std::vector<CVQUnit*> emptyFleets;
    if (m_country)
        for (CVQUnit* unit : Snapshot(m_country->GetUnitList())) {
            if (unit->IsArmy())
                ReceiveArmy(unit);
            else if (unit->IsAir())
                ReceiveAir(unit);
            else if (DivisionsOf(*unit) == 0)
                emptyFleets.push_back(unit);
            else if (HasTransports(unit))
                m_transportMinister->ReceiveFleet(unit);
            else
                m_admiral->ReceiveFleet(unit);
        }
    // Fleets without divisions are disbanded after the walk, and only on a fresh start; a loaded
    // game keeps them as the save had them.
    if (!m_resuming)
        for (CVQUnit* fleet : emptyFleets) m_country->PostDisbandUnit(fleet);
    if (m_country)
        for (int id : m_country->ownedprovinces)
            if (CProvince* province = GetProvince(id)) {
                // A province may already be listed, as OnOwnerSet adds to the same list, so each
                // is entered once.
                if (std::find(m_provinces.begin(), m_provinces.end(), province) == m_provinces.end())
                    m_provinces.push_back(province);
                province->aiKing = this;
            }
    // From here on, units that arrive schedule request processing, and the loop over land areas
    // below, which stops when the king is no longer active, can run.
    m_active = true;
    m_researcher = StartMinister<CAIResearcher>();
    m_airMarshal = StartMinister<CAIAirMarshal>();
    m_foreignMinister = StartMinister<CAIForeignMinister>();
    m_armamentMinister = StartMinister<CAIArmamentMinister>();
    m_traderMinister = StartMinister<CAITraderMinister>();
    if (m_country)
        for (auto* node = m_country->landAreas.GetHeadNode(); node && IsActive(); node = node->next) {
            if (node->removed || !node->value) continue;
            GetOrCreateGeneral(node->value);
            PostToKing(*this, _CVQEVT_ADD_OWNERAREA_);
        }
    m_garrisonMinister = StartMinister<CAIGarrisonMinister>();
    // Armies a loaded game holds on anti-partisan duty or on the march were the garrison
    // minister's when it was saved: it takes them back with their orders, so its first tick finds
    // them as it left them.
    if (m_resuming && m_garrisonMinister)
        for (CVQUnit* unit : Snapshot(m_armies))
            if ((unit->m_mission && unit->m_mission->m_type == kMissionAntiPartisanDuty) || unit->HasPath())
                m_garrisonMinister->ReceiveArmy(unit);
    // Subscribing comes after the ministers, generals and units are in place, so the handlers,
    // which redraw fronts and deploy forces, do not run on a half-built tree.
    Subscribe(AIN_WAR);
    Subscribe(AIN_PEACE);
    Subscribe(AIN_OWNER_SET);
    Subscribe(AIN_CONTROL_CHANGED);
    ScheduleTickInHours(1, 0);
}

namespace {
// The king's tick that ends its resuming once the loaded game's start has run, where the saved
// game gives its real next tick a later date.
constexpr int kResumedTick = -1;
}  // namespace

// The flag is set before Start because ReceiveArmy and the disbanding of empty fleets consult it
// there. The saved state is applied after Start, when the ministers and generals it can refer to
// exist.
void CAIKing::StartOnLoadedGame() {
    m_resuming = true;
    Start();
    ResumeComputerPlayerState(*this);
    // Resuming ends with the loaded game's start also for a king the file holds no state for
    // (an older save, a country played by a person when it was saved): its first real tick is an
    // hour away, and until then it would let war notices pass and keep the orders of the units
    // it takes and lets go.
    ScheduleTickInHours(0, kResumedTick);
}

// A tick of either kind ends the resuming. The one with kResumedTick does nothing more and returns
// before the rescheduling at the end, so it does not begin a second chain of ticks beside the real
// one.
void CAIKing::NotifyTick(int argument) {
    m_resuming = false;
    if (argument == kResumedTick) return;
    AITrace(" tick for 'king' in %s.\n", GetCountryId());
    if (IsActive()) {
        // The old pointer is kept because the assignment overwrites it. Its units are reclaimed
        // only once the replacement stands in m_transportMinister, so that ReceiveFleet can pass
        // the transports straight to the new minister.
        if (!m_transportMinister || !m_transportMinister->IsActive()) {
            CAITransportMinister* old = m_transportMinister;
            m_transportMinister = StartMinister<CAITransportMinister>();
            if (old && IsLiveAgent(old)) {
                ReclaimUnits(this, old->GetArmyList());
                ReclaimUnits(this, old->GetFleetList());
                // The replaced minister holds nothing more; its own kill frees it.
                if (old->GetOwner() == this && GetPeons().Contains(old)) {
                    RemovePeon(old);
                    old->Kill();
                }
            }
        }
        CleanUpWarPreparation();
        CollectUnits();
        SendHomeStrandedUnits();
        for (int kind = 0; kind < kRequestKinds; ++kind)
            if (!m_requests[static_cast<size_t>(kind)].empty()) ScheduleRequestProcessing(kind);
        // The recount comes before ReturnControlledUnits, which works from the list and the totals
        // it builds. Fronts are updated before forces are deployed to them. Under foreign control
        // the king only turns finished divisions into units and leaves the rest to the controller.
        UpdateControlledUnits();
        if (IsUnderForeignControl()) {
            DeployFinishedDivisions();
        } else {
            ReturnControlledUnits();
            UpdateFronts();
            DeployForces();
            HandOverUnitsAbroad();
            PlanInvasion();
            ReturnAlliedControl();
        }
    }
    // At war the king ticks daily. In peace the gap is one to seven days: a draw of 10 leaves 3
    // after the division by 7 and gives 4 days.
    ScheduleTickInDays(IsAtWar() ? 1 : 1 + AIRand() % 7, 0);
}

bool CAIKing::IsAtWar() const { return m_country && IsAtWarCountry(*m_country); }

bool CAIKing::IsUnderForeignControl() const {
    return m_country && m_country->GetMilitaryController().second;
}

// Drops targets that make no sense any more: an invalid or vanished country, one already being
// fought, an ally, or one whose guarantee is too recent.
void CAIKing::CleanUpWarPreparation() {
    if (!m_country) return;
    const int32_t now = GetCurrentDate().GetTotalHours();
    std::erase_if(m_warPreparation, [&](const SWarPreparation& entry) {
        if (entry.country < 0 || entry.country >= kCountryCount || !g_countries[entry.country]) return true;
        if (m_country->IsAtWarWith(entry.country)) return true;
        const CVQDipRelation& relation = m_country->GetRelation(entry.country);
        if (relation.allied) return true;
        CGameDate since;
        // The elapsed hours are loaded into a date so that its year and month fields can serve as
        // a length of time. Fields of 4 years and 11 months make 59, which is under 60 and drops
        // the entry; 5 years and 0 months make 60 and keep it.
        since.SetFromHours(now - relation.guaranteed.GetTotalHours());
        return since.GetYear() * 12 + since.GetMonth() < kGuaranteeMonths;
    });
}

// Armies and air units are taken only when they have no agent, so those held by a minister are
// left alone. Fleets the king holds himself are offered again as well, since ReceiveFleet may have
// kept them for want of a minister. A transport fleet goes to the admiral when there is no
// transport minister. Units in transit wait for a later tick.
void CAIKing::CollectUnits() {
    if (!m_country) return;
    for (CVQUnit* unit : Snapshot(m_country->GetUnitList())) {
        if (unit->m_inTransit) continue;
        if (unit->IsArmy()) {
            if (!unit->m_agent) ReceiveArmy(unit);
        } else if (unit->IsAir()) {
            if (!unit->m_agent) ReceiveAir(unit);
        } else if (!unit->m_agent || unit->m_agent == this) {
            if (HasTransports(unit) && m_transportMinister)
                m_transportMinister->ReceiveFleet(unit);
            else if (m_admiral)
                m_admiral->ReceiveFleet(unit);
        }
    }
}

// Works in peacetime only. Exiled units without a path are marched to the capital or, failing
// that, disbanded; fleets without a path are disbanded when no owned province has a naval base.
void CAIKing::SendHomeStrandedUnits() {
    if (!m_country || IsAtWar()) return;
    bool hasNavalBase = false;
    for (int id : m_country->ownedprovinces)
        if (const CProvince* province = GetProvince(id); province && province->HasBuilding(kBuildingTypeNavalBase)) hasNavalBase = true;
    const int capital = m_country->GetCapitalProvince();
    // At most one unit is disbanded per tick.
    for (CVQUnit* unit : Snapshot(m_country->GetUnitList())) {
        if (unit->m_exiled && !unit->HasPath()) {
            CVQLandPath path;
            // The path found here only proves that the capital can be reached. The order that
            // follows names just the destination, and the search result is dropped.
            if (capital > 0 && path.Find(unit, unit->GetLocation(), capital)) {
                CVQEvent::ProcessRequestNow(std::make_unique<CVQUnitMoveAddDestEvent>(
                    unit->GetID(), static_cast<uint16_t>(capital), static_cast<uint8_t>(1), CGameDate()));
            } else {
                m_country->PostDisbandUnit(unit);
                return;
            }
        } else if (unit->IsFleet() && !hasNavalBase && !unit->HasPath()) {
            m_country->PostDisbandUnit(unit);
            return;
        }
    }
}

// Recounts from nothing, so no running total can drift. With 20 divisions of its own, 5 of them
// lent out, and 3 borrowed, the country counts 15 + 3 = 18 in m_totalLandDivisions and 3 in
// m_controlledDivisions.
void CAIKing::UpdateControlledUnits() {
    m_controlledUnits.RemoveAll();
    m_controlledDivisions = 0;
    if (!m_country) return;
    const int own = m_country->GetIndex();
    int ownDivisions = 0;
    // Other countries' lists are walked only while some unit is under this country's command.
    const bool othersLend = !CVQUnit::CommandsNoUnit(own);
    for (int id = 0; id < kCountryCount; ++id) {
        CVQCountry* other = g_countries[id];
        if (!other || (id != own && !othersLend)) continue;
        for (auto* node = other->GetUnitList().GetHeadNode(); node; node = node->next) {
            CVQUnit* unit = node->value;
            if (node->removed || !unit || !unit->IsArmy()) continue;
            if (id == own) {
                // An army lent to another country is counted by the country that commands it.
                if (unit->GetControllingCountry() == m_country) ownDivisions += DivisionsOf(*unit);
            } else if (unit->m_controller == own) {
                m_controlledUnits.AddTail(unit);
                m_controlledDivisions += DivisionsOf(*unit);
            }
        }
    }
    m_totalLandDivisions = m_controlledDivisions + ownDivisions;
}

namespace {

// The share of its land divisions a country lends to others (the "exp_force_ratio" preference,
// until the preference record carries it).
float GetExpForceRatio(const CVQAI& country) { return country.ai ? country.ai->exp_force_ratio : 0.66f; }

}  // namespace

// Gives borrowed armies back to their owners. One is kept only if its owner is related, the
// borrowed total is within the budget or would be without it, and the allied area names no other
// country. Armies in combat, retreating, deleted or outside a province are passed over until a
// later tick.
void CAIKing::ReturnControlledUnits() {
    if (!m_country) return;
    const int own = m_country->GetIndex();
    // The budget is rounded to the nearest whole division: 18 divisions at a ratio of 0.66 give
    // 11.88, so 12.
    const long budget = std::lrint(static_cast<float>(m_totalLandDivisions) * GetExpForceRatio(*m_country));
    for (CVQUnit* unit : Snapshot(m_controlledUnits)) {
        CVQCountry* owner = ::GetCountry(unit->m_owner);
        if (!unit->GetProvince() || unit->IsInCombat() || unit->m_deleted || unit->m_retreating || !owner ||
            owner == m_country)
            continue;
        const int divisions = DivisionsOf(*unit);
        // Related means that either country is the other's overlord, or that the owner is an ally
        // who is at war. An ally at peace does not count, so its armies go home.
        const bool related = owner->overlord == own || m_country->overlord == owner->GetIndex() ||
                             (m_country->GetRelation(owner->GetIndex()).allied && IsAtWarCountry(*owner));
        int chosen = 0;
        const CVQOwnerArea* area = unit->GetProvince()->GetArea();
        const CVQLandArea* land = area ? const_cast<CVQOwnerArea*>(area)->AsLandArea() : nullptr;
        if (land && land->GetAlliedArea()) chosen = land->GetAlliedArea()->ChooseAreaByValue(m_country);
        // The total is tested without this unit, so it may end above the budget by less than one
        // unit. With a budget of 12, a unit of 3 is kept at a total of 15, as 12 remain, but
        // returned at 16. A chosen value of 0 means that no country was picked and stands in the
        // way of nothing.
        if (related && m_controlledDivisions - divisions <= budget && (chosen == 0 || chosen == owner->GetIndex()))
            continue;
        AITrace("%s takes back '%s' from %s", own, unit->GetID().id, owner->GetIndex());
        // The march is halted and the mission cancelled while this country still commands the
        // unit; the owner then gets it back without orders left over from its time here.
        if (unit->HasPath()) CVQEvent::ProcessRequestNow(MakeMoveOrder(*unit, unit->GetLocation(), true));
        if (unit->m_mission && unit->m_mission->m_type != kMissionNone) unit->GetMission().SendCancelMission(*unit);
        // Control goes back to the owner by the same request a player's order makes.
        m_country->RequestUnitControl(unit, owner->GetIndex());
        m_controlledUnits.Remove(unit);
        // The total is lowered at once, so the next unit in the loop is judged against what is
        // still borrowed.
        m_controlledDivisions -= divisions;
    }
}

bool CAIKing::IsAtWarCountry(const CVQCountry& country) { return IsFightingAWar(country); }

// Turns finished divisions from the pool into units, one new unit for each division. They appear
// in the capital while the country controls it, otherwise in the fallback capital; with neither
// province nothing is deployed.
void CAIKing::DeployFinishedDivisions() {
    if (!m_country) return;
    const int capital = m_country->capital;
    const CProvince* held = GetProvince(capital);
    const int province = held && held->GetController() == m_country ? capital : m_country->capitalFallback;
    CProvince* place = GetProvince(province);
    if (!place) return;
    // Only divisions whose waiting time is over: a division still on its way stays in the pool.
    const int64_t now = GetCurrentDate().GetTotalHours();
    // The ready divisions are gathered first, because the orders below move divisions into units
    // and may change the pool being walked.
    std::vector<CDivision*> ready;
    for (const auto& division : m_country->divisions)
        if (division && !division->m_heldBack && division->m_type != 31 && division->m_date.GetTotalHours() <= now)
            ready.push_back(division.get());
    for (CDivision* division : ready) {
        // The identity is chosen before the create order goes out, so that the new unit can be
        // looked up by it afterwards.
        const CVQID unit = TakeNewIdentity();
        int at = province;
        if (division->GetKind() == kUnitLand) {
            m_country->PostCreateArmy(province, unit, CVQID(), "");
        } else if (division->GetKind() == kUnitAir) {
            m_country->PostCreateAir(province, unit, CVQID(), "");
        } else {
            // A fleet is made in the area's main port, the province whose naval base was checked.
            const CVQOwnerArea* area = place->GetArea();
            const CProvince* main = area ? GetProvince(area->GetMainProvince()) : nullptr;
            if (!main || !main->HasBuilding(kBuildingTypeNavalBase)) continue;
            at = main->GetIndex();
            m_country->PostCreateFleet(at, unit, CVQID(), "");
        }
        // The create order may have produced no unit. The division is then not assigned and can be
        // tried again on a later tick.
        if (CVQUnit::Find(unit)) {
            AITrace("%s deploys %s in province %d.", GetCountryId(), unit.id, at);
            m_country->PostAddDivision(division, unit);
        }
    }
}

// Null gives 0, and types not handled here go on to the base agent.
int CAIKing::HandleEvent(CVQEvent* event) {
    if (!event) return 0;
    switch (event->GetType()) {
        case _CVQEVT_TICK_RESOURCE_: {
            const int kind = DecodeEvent<CVQIntData>(*event).value;
            // Every kind is served, so a pending flag never stays set for good.
            if (IsActive()) ProcessRequests(kind);
            return kKingConsumed;
        }
        case _CVQEVT_ADD_OWNERAREA_:
            return kKingConsumed;
        default:
            return CAIAgent::HandleEvent(event);
    }
}

// Only units the king holds himself matter here, as those with a minister are not his to give. One
// that has arrived and can take orders may now fill a waiting army request.
void CAIKing::OnArmyEntered(CVQUnit* unit) {
    if (unit && unit->m_agent == this && CanTakeOrders(unit)) ScheduleRequestProcessing(kRequestArmy);
}
void CAIKing::OnArmyCombatEnded(CVQUnit* unit) { OnArmyEntered(unit); }
void CAIKing::OnFleetEntered(CVQUnit* unit) {
    if (unit && unit->m_agent == this && CanTakeOrders(unit)) ScheduleRequestProcessing(kRequestFleet);
}
void CAIKing::OnFleetCombatEnded(CVQUnit* unit) { OnFleetEntered(unit); }

// Expects the province to carry its new owner already: a gain is told from GetOwner, a loss from
// the old owner passed in.
void CAIKing::OnOwnerSet(CVQCountry* oldOwner, CProvince* province) {
    if (!IsActive() || !province || !m_country) return;
    if (province->GetOwner() == m_country) {
        if (std::find(m_provinces.begin(), m_provinces.end(), province) == m_provinces.end())
            m_provinces.push_back(province);
        province->aiKing = this;
    } else if (oldOwner == m_country) {
        std::erase(m_provinces, province);
    }
}

// Brings the tick's work forward when this country gains or loses control of a province. If one of
// its fronts is attacking, nothing is redone here, so the attack is not reshuffled midway, and the
// next tick catches up.
void CAIKing::OnProvinceControlChanged(CVQCountry* country, CProvince* province) {
    if (IsUnderForeignControl() || !IsActive() || !province) return;
    if (country != m_country && province->GetController() != m_country) return;
    for (CFront* front : m_fronts)
        if (front->IsAttacking()) return;
    UpdateControlledUnits();
    UpdateFronts();
    DeployForces();
}

// Calls garrisons back to the king for use at the front. Those in the capital and those in a
// province with a beachFrame other than 0 stay with the garrison minister, while its air units are
// all reclaimed.
void CAIKing::OnWar(CVQCountry* country, CVQCountry* other) {
    if (country != m_country && other != m_country) return;
    if (IsUnderForeignControl() || !IsActive()) return;
    // A loaded game's wars are announced as it starts, but its forces stand as the save holds
    // them: the first tick deploys them, so that loading changes nothing.
    if (m_resuming) return;
    // Without a garrison minister there are no garrisons to send out.
    if (m_garrisonMinister && IsLiveAgent(m_garrisonMinister)) {
        const int capital = m_country->GetCapitalProvince();
        for (CVQUnit* unit : Snapshot(*m_garrisonMinister->GetArmyList())) {
            const CProvince* province = unit->GetProvince();
            if (province && province->GetIndex() != capital && province->beachFrame == 0) ReceiveArmy(unit);
        }
        ReclaimUnits(this, m_garrisonMinister->GetAirList());
    }
    // The first war notice that finds the civil war flag set uses it up: it skips the update of
    // the fronts and deploys to those that already exist.
    if (m_country->civilWar)
        m_country->civilWar = 0;
    else
        UpdateFronts();
    DeployForces();
}

// Acts only when the country is left with no war at all; peace with one of several enemies changes
// nothing here.
void CAIKing::OnPeace(CVQCountry* country, CVQCountry* other) {
    if (!IsActive() || (country != m_country && other != m_country) || IsAtWar()) return;
    UpdateFronts();
    UpdateControlledUnits();
    DeployForces();
    PostAddOwnerArea();
}

// Clears the king's pointers to a peon that is leaving but frees nothing. Other methods test these
// members for null and fall back, as ReceiveAir does when there is no air marshal. ReorderGenerals
// and the lookups walk m_generals, so a departed general must not stay in it.
void CAIKing::ForgetPeon(CAIAgent* peon) {
    if (CAIMinister* minister = peon->AsMinister(); minister && minister->IsGeneral()) {
        CAIGeneral* general = minister->AsGeneral();
        std::erase(m_generals, general);
    }
    if (peon == m_transportMinister) m_transportMinister = nullptr;
    if (peon == m_admiral) m_admiral = nullptr;
    if (peon == m_airMarshal) m_airMarshal = nullptr;
    if (peon == m_foreignMinister) m_foreignMinister = nullptr;
    if (peon == m_armamentMinister) m_armamentMinister = nullptr;
    if (peon == m_traderMinister) m_traderMinister = nullptr;
    if (peon == m_garrisonMinister) m_garrisonMinister = nullptr;
    if (peon == m_researcher) m_researcher = nullptr;
}

// The pointers are cleared while the peon is still valid, because it may not outlive its release.
void CAIKing::OnPeonFinished(CAIAgent* peon) {
    if (!peon) return;
    ForgetPeon(peon);
    ReleasePeon(peon);
}

void CAIKing::OnPeonCancelled(CAIAgent* peon) {
    if (!peon) return;
    ForgetPeon(peon);
    RemovePeon(peon);
    // A cancelled peon would otherwise never be deleted. Those whose kill has run are dropped
    // here, so the list holds only the waiting ones.
    std::erase_if(m_dyingPeons, [](const auto& entry) {
        // The id is compared as well as the address, because a new agent may be created where a
        // freed one lay and would otherwise pass for it.
        return !IsLiveAgent(entry.first) || entry.first->GetID() != entry.second;
    });
    // The peon is recorded before the kill is asked for, so the destructor can still delete it if
    // that kill does not run.
    m_dyingPeons.emplace_back(peon, peon->GetID());
    peon->Kill();
}

// The walk over the country's whole unit list also reaches units held by ministers. With m_agent
// cleared, no unit points at an agent of the stopped tree, and a later king can take them up as
// unclaimed.
void CAIKing::Stop() {
    Unsubscribe(AIN_WAR);
    Unsubscribe(AIN_PEACE);
    Unsubscribe(AIN_CONTROL_CHANGED);
    Unsubscribe(AIN_OWNER_SET);
    CAIAgent::Stop();
    m_generals.clear();
    if (m_country)
        for (auto* node = m_country->GetUnitList().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) node->value->m_agent = nullptr;
    m_armies.RemoveAll();
    m_fleets.RemoveAll();
    m_money = 0.0f;
    m_manpower = 0.0f;
    m_warPreparation.clear();
    m_strategyProvinces.clear();
    m_fronts.clear();
}

void CAIKing::AddFront(CFront* front) {
    if (front && std::find(m_fronts.begin(), m_fronts.end(), front) == m_fronts.end()) m_fronts.push_back(front);
}

void CAIKing::RemoveFront(CFront* front) { std::erase(m_fronts, front); }

void CAIKing::AddMoney(float amount) {
    m_money += amount;
    if (IsActive() && !m_requests[kRequestMoney].empty()) ScheduleRequestProcessing(kRequestMoney);
}

// The king's share may not exceed the country's own manpower. With 10 in hand, 5 added and 12 in
// the country, 15 is cut to 12. The small margin ignores rounding differences.
void CAIKing::AddManpower(float amount) {
    m_manpower += amount;
    if (m_country && m_manpower - m_country->manpower > 0.0001f) m_manpower = m_country->manpower;
    if (IsActive() && !m_requests[kRequestManpower].empty()) ScheduleRequestProcessing(kRequestManpower);
}

// Takes an army for the king, then passes it to the transport minister if it has an invasion
// target. A false result means a null or deleted unit, and makes ReclaimUnits stop.
bool CAIKing::ReceiveArmy(CVQUnit* unit) {
    if (!unit || unit->m_deleted) return false;
    // A unit without a mission has nothing to cancel, so no order goes out for it; nor does
    // one for a unit of a loaded game, whose mission the save holds.
    if (!m_resuming && !IsUnderForeignControl() && unit->m_mission && unit->m_mission->m_type != kMissionNone)
        unit->GetMission().SendCancelMission(*unit);
    TakeUnit(unit);
    // The deletion mark is tested a second time because the cancel order or the change of agent
    // may have set it since the first test. Such a unit is let go again rather than kept in the
    // list.
    if (unit->m_deleted) {
        ReleaseArmy(unit);
        return false;
    }
    if (unit->m_invasionTarget > 0 && m_transportMinister) m_transportMinister->ReceiveArmy(unit);
    if (IsActive()) ScheduleRequestProcessing(kRequestArmy);
    return true;
}

// The result is true in every case, null included, so an air unit does not break off ReclaimUnits.
// The king keeps the unit himself only while there is no air marshal.
bool CAIKing::ReceiveAir(CVQUnit* unit) {
    if (!unit) return true;
    if (m_airMarshal) return m_airMarshal->ReceiveAir(unit), true;
    TakeUnit(unit);
    if (IsActive()) ScheduleRequestProcessing(kRequestAir);
    return true;
}

// Transports go to the transport minister, other fleets with divisions to the admiral, who also
// gets transports when that minister is absent. A king who is inactive or whose country is
// shutting down passes nothing on.
bool CAIKing::ReceiveFleet(CVQUnit* unit) {
    if (!unit) return true;
    if (!unit->m_carried.empty())
        AITrace("The King of %s received a fleet (#%d) with troop onboard!", GetCountryId(), unit->GetID().id);
    const bool shuttingDown = m_country && m_country->IsShuttingDown();
    bool given = false;
    if (IsActive() && !shuttingDown) {
        if (unit->CountTransports() > 0 && m_transportMinister)
            given = m_transportMinister->ReceiveFleet(unit);
        else if (DivisionsOf(*unit) > 0 && m_admiral)
            given = m_admiral->ReceiveFleet(unit);
        else if (DivisionsOf(*unit) == 0)
            given = true;  // an empty fleet goes to nobody
    }
    // A fleet no minister took stays with the king rather than with nobody.
    if (!given || unit->m_agent == nullptr) {
        // An active king leaves an empty fleet without an agent: its division count is 0, so
        // neither half of the test holds. An inactive king takes even that one.
        if (DivisionsOf(*unit) > 0 || !IsActive()) TakeUnit(unit);
    }
    if (IsActive()) ScheduleRequestProcessing(kRequestFleet);
    return true;
}

// Units in transit are skipped. The walk ends with false at the first refusal or once the
// receiving king is inactive, and the units not yet reached stay where they are.
bool CAIKing::ReclaimUnits(CAIKing* king, const CList<CVQUnit*>* units) {
    if (!king || !units) return false;
    // Taking a unit takes it out of the giver's list, which may be this one.
    for (CVQUnit* unit : Snapshot(*units)) {
        if (unit->m_inTransit) continue;
        if (!king->IsActive()) return false;
        if (!ReceiveByKind(king, unit)) return false;
    }
    return true;
}

// Keeps one entry per country, so a repeated call replaces the weight. Id 0 is refused.
void CAIKing::SetWarPreparation(int countryId, float weight) {
    if (countryId == 0) return;
    for (SWarPreparation& entry : m_warPreparation)
        if (entry.country == countryId) {
            entry.weight = weight;
            return;
        }
    m_warPreparation.push_back({countryId, weight});
}

void CAIKing::RemoveWarPreparation(int countryId) {
    std::erase_if(m_warPreparation, [&](const SWarPreparation& entry) { return entry.country == countryId; });
}

bool CAIKing::IsWarPreparationTarget(int countryId) const {
    return std::any_of(m_warPreparation.begin(), m_warPreparation.end(),
                       [&](const SWarPreparation& entry) { return entry.country == countryId; });
}

// A result of -1 means that the country is not a target.
float CAIKing::GetWarPreparationWeight(int countryId) const {
    for (const SWarPreparation& entry : m_warPreparation)
        if (entry.country == countryId) return entry.weight;
    return -1.0f;
}

std::vector<int> CAIKing::GetWarPreparationTargets() const {
    std::vector<int> targets;
    for (const SWarPreparation& entry : m_warPreparation) targets.push_back(entry.country);
    return targets;
}

// Counts armies of target countries standing in the neighbouring areas, whoever owns the ground,
// but not those inside the area itself. Half of them, rounded down, is returned, and at least 1: 7
// divisions give 3, none give 1. A null area gives 0.
int CAIKing::CountWarTargetDivisions(CVQOwnerArea* area) const {
    if (!area) return 0;
    int divisions = 0;
    for (auto* node = area->GetNeighbors().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value || !node->value->area) continue;
        for (auto* p = node->value->area->GetProvinces().GetHeadNode(); p; p = p->next) {
            if (p->removed || !p->value) continue;
            for (auto* u = p->value->GetUnitList().GetHeadNode(); u; u = u->next)
                if (!u->removed && u->value && u->value->IsArmy() && IsWarPreparationTarget(u->value->m_owner))
                    divisions += DivisionsOf(*u->value);
        }
    }
    return std::max(1, divisions / 2);
}

// An area gets at most one general here. The one for the owner's capital area goes to the front of
// m_generals and the rest to the back, so walks over the list meet the capital first.
CAIGeneral* CAIKing::GetOrCreateGeneral(CVQOwnerArea* area) {
    for (CAIGeneral* general : m_generals)
        if (general->GetArea() == area) return general;
    auto* general = new CAIGeneral(this);
    general->SetOwner(this);
    AddPeon(general);
    if (area && area->IsOwnersCapitalArea())
        m_generals.insert(m_generals.begin(), general);
    else
        m_generals.push_back(general);
    general->AssumeCommand(area);
    return general;
}

void CAIKing::ReorderGenerals(const std::vector<CAIGeneral*>& order) {
    // Each of the king's generals once, whatever the list repeats or holds besides.
    std::vector<CAIGeneral*> kept;
    for (CAIGeneral* general : order)
        if (std::find(m_generals.begin(), m_generals.end(), general) != m_generals.end() &&
            std::find(kept.begin(), kept.end(), general) == kept.end())
            kept.push_back(general);
    // The named generals refill, in the new order, the places they held between them, and the
    // others keep theirs. With A, B, C, D and the order D, A, the list becomes D, B, C, A. No
    // general is added or lost.
    auto next = kept.begin();
    for (CAIGeneral*& general : m_generals)
        if (std::find(kept.begin(), kept.end(), general) != kept.end()) general = *next++;
}

void CAIKing::AddOwnerArea(CVQOwnerArea* area) {
    if (!IsActive()) return;
    GetOrCreateGeneral(area);
    PostAddOwnerArea();
}

void CAIKing::PostAddOwnerArea() { PostToKing(*this, _CVQEVT_ADD_OWNERAREA_); }

// The search starts afresh after each hit, because the erase invalidates the iterator and
// cancelling may come back to the king and change m_generals again.
void CAIKing::CancelGeneralsOf(const CVQOwnerArea* area) {
    for (;;) {
        auto it = std::find_if(m_generals.begin(), m_generals.end(),
                               [&](const CAIGeneral* general) { return general->GetArea() == area; });
        if (it == m_generals.end()) return;
        CAIGeneral* general = *it;
        m_generals.erase(it);
        general->ForgetArea();  // the area may be on its way out
        general->Cancel();
    }
}

// Gives the sea area only when the first area is land owned by a computer country with a king, and
// not on a network client; otherwise null.
CVQSeaArea* AIAreaSeaNeighbour(CVQOwnerArea* area, CVQOwnerArea* neighbour) {
    if (IsNetworkClient() || !area || !neighbour || !area->AsLandArea() || neighbour->kind != kOwnerAreaSea)
        return nullptr;
    const auto* owner = dynamic_cast<const CVQAI*>(area->GetOwner());
    return owner && owner->IsAI() && owner->HasKing() ? neighbour->AsSeaArea() : nullptr;
}

// Every computer country is asked, not just the area's owner, since a king may have a general for
// an area whose owner has changed.
void CancelAIGenerals(CVQOwnerArea* area) {
    if (!area) return;
    for (CVQCountry* country : g_countries)
        if (auto* computer = dynamic_cast<CVQAI*>(country); computer && computer->king)
            computer->king->CancelGeneralsOf(area);
    area->general = nullptr;
}

float CAIKing::ArmyAttackValue(const CVQUnit* unit, bool countGarrisons) {
    if (!unit) return 0.0f;
    float value = 0.0f;
    for (const auto& division : unit->m_divisions) {
        if (!division || division->m_dormant) continue;
        float share = division->m_strength * 0.01f;
        if (division->m_type == kGarrisonDivision)
            share = countGarrisons ? share * 0.5f : 0.0f;
        else if (division->m_type == kMilitiaDivision)
            share *= 0.5f;
        value += share;
    }
    return value;
}

// Weighs hostile armies by closeness into two sums: nearTotal for the province and those linked to
// it, enemyTotal for these and everything further off. Friendly strength next door is taken off
// the second sum only. Rebels count as hostile without a war, and a missing province or country
// gives the minimum of 1.
int CAIKing::EstimateDefenceNeed(const CProvince* province) const {
    if (!province || !m_country) return 1;
    const CVQOwnerArea* area = province->GetArea();
    const int own = m_country->GetIndex();
    auto hostile = [&](int owner) { return owner != own && (owner == kRebelCountry || m_country->IsAtWarWith(owner)); };
    // Up to a distance of 5 a force counts in full, which also avoids a division by zero; beyond
    // that its weight falls with distance, so 10 gives 0.5.
    auto reach = [&](int from) {
        const float distance = ProvinceDistance(province->GetIndex(), from);
        return distance < 5.0f ? 1.0f : 5.0f / distance;
    };
    auto linked = [](const CProvince* from, int to) {
        int index = 0;
        return from->FindNeighbour(to, &index) && from->GetNeighbour(index).kind != 4;
    };
    float nearTotal = 0.0f, enemyTotal = 0.0f, friendlyTotal = 0.0f;
    auto forEachProvince = [](const CVQOwnerArea* a, auto&& visit) {
        for (auto* node = const_cast<CVQOwnerArea*>(a)->GetProvinces().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) visit(node->value);
    };
    if (area)
        forEachProvince(area, [&](CProvince* s) {
            float threat = 0.0f;
            for (auto* u = s->GetUnitList().GetHeadNode(); u; u = u->next)
                if (!u->removed && u->value && u->value->IsArmy() && hostile(u->value->m_owner))
                    threat += ArmyAttackValue(u->value, s == province);
            if (s == province) {
                nearTotal += 4.0f * threat;
                enemyTotal += 4.0f * threat;
            } else if (linked(s, province->GetIndex())) {
                nearTotal += 2.0f * threat;
                enemyTotal += 2.0f * threat;
            } else {
                // Within the area but without a link to the province, a threat of 4 at distance 10
                // adds 4 × 0.5 × 0.25 = 0.5.
                enemyTotal += threat * reach(s->GetIndex()) * 0.25f;
            }
        });
    if (area) {
        const int controller = province->GetControllerId();
        for (auto* node = const_cast<CVQOwnerArea*>(area)->GetNeighbors().GetHeadNode(); node; node = node->next) {
            const CVQOwnerArea* n = node->removed || !node->value ? nullptr : node->value->area;
            if (!n || n->kind != kOwnerAreaLand || !n->GetOwner()) continue;
            CVQCountry* owner = n->GetOwner();
            const bool atWarWithController = owner->IsAtWarWith(controller);
            if (owner != m_country && !atWarWithController) {
                if (!m_country->IsAtWarWith(owner->GetIndex())) continue;
                // An area that borders an enemy of its own has its forces counted at a quarter of
                // the usual weight: a value of 16 close by adds 1 instead of 4.
                const float weight = n->BordersEnemy() ? 0.0625f : 0.25f;
                forEachProvince(n, [&](CProvince* e) {
                    float value = 0.0f;
                    for (auto* u = e->GetUnitList().GetHeadNode(); u; u = u->next)
                        if (!u->removed && u->value && u->value->IsArmy()) value += ArmyAttackValue(u->value, false);
                    enemyTotal += value * reach(e->GetIndex()) * weight;
                });
            } else {
                // Only provinces with a usable link into the area count, and here divisions are
                // counted rather than strength. Six divisions at distance 10 add 6 × 0.5 × 0.5 =
                // 1.5.
                forEachProvince(n, [&](CProvince* e) {
                    bool intoArea = false;
                    for (int i = 0; i < e->GetNeighbourCount(); ++i) {
                        const CProvince* next = GetProvince(e->GetNeighbourId(i));
                        if (next && next->GetArea() == area && e->GetNeighbour(i).kind != 4) intoArea = true;
                    }
                    if (!intoArea) return;
                    int divisions = 0;
                    for (auto* u = e->GetUnitList().GetHeadNode(); u; u = u->next)
                        if (!u->removed && u->value && u->value->IsArmy()) divisions += DivisionsOf(*u->value);
                    friendlyTotal += static_cast<float>(divisions) * reach(e->GetIndex()) * 0.5f;
                });
            }
        }
    }
    // Taking the larger sum means that friends next door cannot talk away a threat that is already
    // close. A small need of 1 or 2 is raised to 3, so the answer is either 1, for no notable
    // threat, or at least 3.
    int need = std::max(static_cast<int>(std::lround(nearTotal)), static_cast<int>(std::lround(enemyTotal - friendlyTotal)));
    if (need == 1 || need == 2) need = 3;
    return need < 1 ? 1 : need;
}

// The points dominate the sum. With 5 points, a naval base of size 4, industry of 3 and 10 metal,
// and nothing else, the value is 500 + 40 + 60 + 10 = 610. Building sizes are current ones, so
// damage lowers the value.
float CAIKing::ProvinceValue(const CProvince* province) {
    if (!province) return 0.0f;
    float value = 100.0f * static_cast<float>(province->GetPoints());
    // The naval base's level, not the port's sea zone.
    if (province->HasPort()) value += 10.0f * province->GetBuilding(kBuildingTypeNavalBase).currentSize;
    if (province->HasBuilding(kBuildingTypeAirBase)) value += 10.0f * province->GetBuilding(kBuildingTypeAirBase).currentSize;
    value += 20.0f * province->GetBuilding(kBuildingTypeIndustry).currentSize;
    return value + 10.0f * province->oil + 10.0f * province->energy + 2.0f * province->rareMaterials + province->metal;
}

// Looks for one pair of water provinces, inland water included, between which the country may sail
// in both directions. The first such pair settles it; an empty list gives false.
bool CAIKing::HasSeaCrossing(const CList<CProvince*>& first, const CList<CProvince*>& second) const {
    const int own = GetCountryId();
    auto isSea = [](const CProvince* p) { return p->IsSea() || p->terrain == kTerrainInlandWater; };
    for (auto* a = first.GetHeadNode(); a; a = a->next) {
        if (a->removed || !a->value || !isSea(a->value)) continue;
        for (auto* b = second.GetHeadNode(); b; b = b->next)
            if (!b->removed && b->value && isSea(b->value) &&
                a->value->CanSailBetweenRegions(own, b->value->GetIndex()) &&
                b->value->CanSailBetweenRegions(own, a->value->GetIndex()))
                return true;
    }
    return false;
}
