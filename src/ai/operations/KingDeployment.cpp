// The king's steps that move land forces between holdings: units standing in another country's
// land are lent to the ally that leads the war there, given to a front or sent home; allies'
// provinces far from the enemy go back to their owners; armies the king holds go to generals.
#include "ai/AIKing.h"

#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "ai/operations/Front.h"
#include "ai/operations/General.h"
#include "ai/operations/ListWalks.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsIdleArmy(const CVQUnit& unit) {
    return !unit.HasPath() && !unit.IsInCombat() && !unit.m_carrier && !unit.m_retreating;
}

// The two countries stand alike toward overlords: one is the other's, or neither has one.
bool OverlordsMatch(const CVQCountry& a, const CVQCountry& b) {
    return a.overlord == b.GetIndex() || b.overlord == a.GetIndex() || (!a.HasOverlord() && !b.HasOverlord());
}

}  // namespace

bool CAIKing::MayLendTo(const CVQCountry& leader, int divisions) const {
    const CVQPreferences* prefs = m_country->ai.get();
    const float ratio = prefs ? prefs->exp_force_ratio : 0.66f;
    const bool refused = prefs && std::find(prefs->no_exp_forces_to.begin(), prefs->no_exp_forces_to.end(),
                                            leader.GetIndex()) != prefs->no_exp_forces_to.end();
    const long budget = std::lrint(static_cast<float>(m_totalLandDivisions) * ratio);
    return OverlordsMatch(*m_country, leader) && !refused && divisions + m_controlledDivisions <= budget &&
           !leader.dontWantExpForces[m_country->GetIndex()];
}

void CAIKing::HandOverUnitsAbroad() {
    if (!m_country) return;
    for (CVQUnit* unit : LiveEntries(m_country->GetUnitList())) {
        if (!CVQUnit::IsLiveUnit(unit) || !unit->IsArmy() || unit->HasLockedDivision() || !IsIdleArmy(*unit)) continue;
        if (unit->m_agent != this && unit->m_agent != m_garrisonMinister) continue;
        CProvince* at = unit->GetProvince();
        const CVQCountry* controller = at ? at->GetController() : nullptr;
        if (!controller || controller == m_country) continue;
        if (m_country->GetRelation(controller->GetIndex()).allied) {
            CVQLandArea* land = at->GetArea() ? at->GetArea()->AsLandArea() : nullptr;
            const CAlliedArea* group = land ? land->GetAlliedArea() : nullptr;
            if (!group) {
                SendUnitHome(unit);
                continue;
            }
            const int leader = group->ChooseAreaByValue(m_country);
            if (!unit->HasGarrisonDivision() && leader != m_country->GetIndex() && group->AnyAreaBordersEnemy()) {
                const CVQCountry* lead = ::GetCountry(leader);
                if (!lead) continue;
                if (MayLendTo(*lead, DivisionsOf(*unit))) {
                    AITrace("%s turns '%s' over to %s", GetCountryId(), unit->GetID().id, leader);
                    m_country->RequestUnitControl(unit, leader);
                    m_controlledDivisions += DivisionsOf(*unit);
                } else {
                    SendUnitHome(unit);
                }
                continue;
            }
            CFront* holder = nullptr;
            if (leader == m_country->GetIndex())
                for (CFront* front : m_fronts)
                    if (front && front->FindProvince(at->GetIndex())) holder = front;
            if (holder)
                holder->ReceiveArmy(unit);
            else
                SendUnitHome(unit);
            continue;
        }
        // Enemy land is the fronts' business; neutral land is left.
        if (!m_country->IsAtWarWith(controller->GetIndex())) SendUnitHome(unit);
    }
}

void CAIKing::SendUnitHome(CVQUnit* unit) {
    const CProvince* at = unit->GetProvince();
    if (!at) return;
    float best = 1000000.0f, bestCoast = 1000000.0f;
    int nearest = 0, coast = 0;
    for (CVQLandArea* area : LiveEntries(m_country->landAreas)) {
        if (area->IsEmpty()) continue;
        const bool beside = at->GetArea() && at->GetArea()->IsNeighbor(area);
        for (CProvince* p : LiveEntries(area->GetProvinces())) {
            const float d = ProvinceDistance(at->GetIndex(), p->GetIndex()) - (beside ? 1000.0f : 0.0f);
            if (d < best) {
                best = d;
                nearest = p->GetIndex();
            }
            if (p->IsCoastal() && d < bestCoast) {
                bestCoast = d;
                coast = p->GetIndex();
            }
        }
    }
    if (nearest <= 0) return;
    int result = 0;
    if (ShouldUseStrategicRedeployment(unit, nearest))
        result = m_country->PostRedeployUnit(unit, nearest) ? 0 : 3;
    else
        result = MoveUnitSafe(unit, nearest);
    if (result != 0 && coast > 0) RequestSeaTransport(unit, coast, 0);
}

void CAIKing::ReturnAlliedControl() {
    if (!m_country || !IsAtWar()) return;
    bool returned = false;
    for (CAlliedArea* group : LiveEntries(m_country->GetAlliedAreas())) {
        if (group->AnyAreaBordersEnemy()) continue;
        for (CVQLandArea* area : LiveEntries(*group)) {
            if (area->GetOwner() != m_country) continue;
            for (CProvince* province : LiveEntries(area->GetProvinces())) {
                CVQCountry* owner = province->GetOwner();
                if (province->GetController() != m_country || !owner || owner == m_country ||
                    !m_country->GetRelation(owner->GetIndex()).allied)
                    continue;
                auto change = std::make_unique<CVQRecordEvent>(_CVQEVT_PROVCHANGECONTROL_, owner->GetID());
                change->SetI32(Rec::kProvEventProvince, province->GetIndex()).SetU8(Rec::kProvEventByte, 0);
                CVQEvent::ProcessBroadcastNow(std::move(change));
                returned = true;
            }
        }
    }
    if (returned) RebuildAreas();
}

void CAIKing::AssignArmiesToGenerals() {
    for (CVQUnit* army : LiveEntries(m_armies)) {
        if (!CVQUnit::IsLiveUnit(army) || army->m_agent != this || army->m_deleted || !CanTakeOrders(army)) continue;
        const CProvince* at = army->GetProvince();
        const CVQOwnerArea* area = at ? at->GetArea() : nullptr;
        CAIGeneral* chosen = nullptr;
        float best = 0.0f;
        for (CAIGeneral* general : m_generals) {
            if (!general || general->IsWatchingUnit(army)) continue;
            CVQOwnerArea* theirs = general->GetArea();
            if (theirs && theirs == area) {
                chosen = general;
                break;
            }
            float cost;
            if (theirs && area && theirs->IsNeighbor(area))
                cost = theirs->IsOwnersCapitalArea() ? 0.0f : 1.0f;
            else if (theirs && theirs->kind != kOwnerAreaLake && theirs->GetFirstProvince())
                cost = ProvinceDistance(at->GetIndex(), theirs->GetFirstProvince()->GetIndex());
            else
                cost = best + 1.0f;
            if (!chosen || cost < best) {
                chosen = general;
                best = cost;
            }
        }
        if (chosen) chosen->ReceiveArmy(army);
    }
}
