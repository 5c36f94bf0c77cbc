// The anti-submarine plan: one threatened sea area guarded by the fleets the admiral gave it.
#include "ai/operations/NavalASWPlan.h"

#include "ai/AIKing.h"
#include "ai/Preferences.h"
#include "ai/operations/Admiral.h"
#include "ai/operations/ListWalks.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "military/MissionEvents.h"
#include "military/Unit.h"
#include "world/Areas.h"
#include "world/Building.h"
#include "world/Province.h"

// Keeps a group of fleets on one sea area and reconsiders that choice at every tick. Start
// arranges the first tick and the two notifications, and Stop offers the fleets to the owner and
// ends the notifications. m_target links the parts: ReceiveFleet gives its mission order only once
// a target is set, convoy losses are measured against its area, and a tick without one cancels the
// plan. Each tick either cancels or books the next one, so the chain ends with the plan.
CAINavalASWPlan::~CAINavalASWPlan() { m_fleets.RemoveAll(); }

// Can return null when neither the owner nor the king has a live admiral, so each caller checks
// the result.
CAIAdmiral* CAINavalASWPlan::GetAdmiral() const {
    // The admiral that started the plan owns it; it is the king's.
    if (auto* owner = dynamic_cast<CAIAdmiral*>(m_owner); owner && IsLiveAgent(owner)) return owner;
    CAIAdmiral* admiral = m_king ? m_king->GetAdmiral() : nullptr;
    return admiral && IsLiveAgent(admiral) ? admiral : nullptr;
}

void CAINavalASWPlan::Start() {
    // The first tick comes 2 to 8 hours after the start.
    ScheduleTickInHours(AIRand() % 7 + 2, 0);
    CAIMilitaryPlan::Start();
    Subscribe(AIN_FLEET_COMBAT_STARTED);
    Subscribe(AIN_CONVOY_LOSSES);
}

void CAINavalASWPlan::Stop() {
    // Walks a copy, since handing a fleet to the owner may take it out of m_fleets during the
    // loop.
    for (CVQUnit* fleet : LiveEntries(m_fleets))
        if (m_owner && IsLiveAgent(m_owner) && CVQUnit::IsLiveUnit(fleet)) m_owner->ReceiveFleet(fleet);
    Unsubscribe(AIN_FLEET_COMBAT_STARTED);
    Unsubscribe(AIN_CONVOY_LOSSES);
    CAIMilitaryPlan::Stop();
}

bool CAINavalASWPlan::ReceiveFleet(CVQUnit* fleet) {
    if (!fleet) return true;
    TakeUnit(fleet);
    if (!m_target) return true;
    const CMission& mission = fleet->GetMission();
    // Read before the order is sent, because processing the event can change the fleet's mission.
    const bool already = mission.m_type == kMissionASW && mission.m_target == m_target->GetIndex();
    const float returnOrganisation = m_country && m_country->ai ? m_country->ai->admiral.return_org : 25.0f;
    SMissionOrder order;
    order.type = kMissionASW;
    order.target = m_target->GetIndex();
    order.scope = 1;
    order.unit = fleet->GetID();
    // The preference is in percent and the order takes a fraction: the default of 25 becomes 0.25.
    order.percentage = returnOrganisation * 0.01f;
    order.day = true;
    order.night = true;
    order.end = CGameDate(0, 0, 0, 9999);
    const CVQID id = fleet->GetID();
    CVQEvent::ProcessBroadcastNow(MakeMissionEvent(id, order));
    // The fleet is looked up again by its ID because it may no longer exist once the event has
    // been processed.
    fleet = CVQUnit::Find(id);
    // A fleet that was under way for some other purpose gets its present location as destination;
    // one already on this same mission keeps its course.
    if (fleet && fleet->IsMoving() && !already)
        CVQEvent::ProcessRequestNow(std::make_unique<CVQUnitMoveAddDestEvent>(
            id, static_cast<uint16_t>(fleet->GetLocation()), static_cast<uint8_t>(1), CGameDate()));
    return true;
}

void CAINavalASWPlan::OnFleetCombatStarted(CVQUnit* unit) {
    if (!unit || unit->m_agent != this) return;
    if (CAIAdmiral* admiral = GetAdmiral()) admiral->ScrambleToDefend(unit->GetLocation(), false);
}

void CAINavalASWPlan::OnConvoyLosses(CVQCountry* country, CProvince* province) {
    CAIAdmiral* admiral = GetAdmiral();
    if (!m_active || !province || !m_target || !admiral || !country || country != static_cast<CVQCountry*>(m_country))
        return;
    if (admiral->Prefs().ignore.count(SeaAreaOf(province->GetIndex())) != 0) return;
    const int area = m_target->GetAreaRecordIndex();
    // Near means the same area, or an area whose own record lists the guarded one as a neighbour.
    const bool near = province->GetAreaRecordIndex() == area ||
                      GetAreaRecord(province->GetAreaRecordIndex()).neighbours.count(area) != 0;
    if (!near) return;
    // Only idle fleets answer the loss; busy ones carry on with what they are doing.
    for (CVQUnit* fleet : LiveEntries(m_fleets))
        if (CVQUnit::IsLiveUnit(fleet) && IsIdleFleet(*fleet)) MoveUnitForMission(*fleet, province->GetIndex());
}

void CAINavalASWPlan::NotifyTick(int /*argument*/) {
    if (!m_active || !m_country) return;
    AITrace(" tick for 'naval-asw' in %s.\n", m_country->GetName());
    CAIAdmiral* admiral = GetAdmiral();
    const std::vector<CVQUnit*> fleets = LiveEntries(m_fleets);
    if (fleets.empty() || !admiral || !m_target) {
        Cancel();
        return;
    }
    const CVQCountry* holder = m_target->GetController();
    const bool friendlyBase =
        m_target->HasBuilding(kBuildingTypeNavalBase) && holder && !m_country->IsAtWarWith(holder->GetIndex());
    // With a naval base in the target province whose controller is not at war with us, the return
    // check is skipped. Otherwise a single fleet that must go home ends the plan for all of them.
    if (!friendlyBase)
        for (CVQUnit* fleet : fleets)
            if (fleet->HasOverTravelledShip() || admiral->NeedsReturn(*fleet)) {
                Cancel();
                return;
            }
    if (m_country->GetWarSummary() == 0) {
        Cancel();
        return;
    }
    const float threat = admiral->GetAreaThreat(m_target->GetAreaRecordIndex());
    const CAIAdmiral::CThreatMap& areas = admiral->GetThreatenedAreas();
    if (areas.empty()) {
        // An empty map alone does not end the plan; it goes on while the admiral still reports a
        // threat for the guarded area.
        if (threat == 0.0f) Cancel();
    } else if (const auto& [top, area] = *areas.begin(); top > threat) {
        AITrace("NAVAL: ASW - %s switches from defending %s to now defending %s.", m_country->GetName(),
                GetAreaText(m_target->GetAreaRecordIndex()), GetAreaText(area));
        const AreaRecord& record = GetAreaRecord(area);
        if (!record.provinces.empty()) m_target = record.provinces.front();
        m_priority = top;
    }
    // The next look follows in 24 to 59 hours; the cancelling branches return before reaching
    // this.
    ScheduleTickInHours(AIRand() % 36 + 24, 0);
}
