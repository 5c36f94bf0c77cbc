#include "country/Country.h"

#include "ai/Preferences.h"
#include "core/GameClock.h"
#include "country/Development.h"
#include "country/Diplomacy.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "world/Province.h"

#include <algorithm>

CVQCountry* g_countries[kCountryCount] = {};
CVQObjectList* g_countryObjects = nullptr;
int g_humanPlayerFlags[kCountryCount] = {};
bool g_aiAlwaysAccepts = false;

namespace {

constexpr int kCooldownHours = 168;

CDivision* FindDivision(const CVQID& id) { return dynamic_cast<CDivision*>(LookupDynamicObject(id)); }

}  // namespace

CVQCountry::CVQCountry(int countryId) : m_relations(kCountryCount) { SetID(CVQID(kIdTypeCountry, countryId)); }

CVQCountry::~CVQCountry() {
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) delete node->value;
    m_units.RemoveAll();
}

SRelationEntry& CVQCountry::GetRelation(int other) {
    static SRelationEntry none;
    if (other < 0 || other >= kCountryCount) return none = SRelationEntry();
    return m_relations[static_cast<size_t>(other)];
}

const SRelationEntry& CVQCountry::GetRelation(int other) const {
    static const SRelationEntry none;
    if (other < 0 || other >= kCountryCount) return none;
    return m_relations[static_cast<size_t>(other)];
}

bool CVQCountry::IsAtWarWith(int countryId) const {
    if (countryId == GetIndex()) return false;
    if (countryId == kRebelCountry) return true;
    const SRelationEntry& entry = GetRelation(countryId);
    return entry.war != 0 && entry.warCancel == 0;
}

float CVQCountry::GetRelationModifierFactor(int category, int other) const {
    auto it = m_relationModifiers.find({category, other});
    return 1.0f + (it == m_relationModifiers.end() ? 0.0f : it->second);
}

int CVQCountry::GetCapitalProvinceOwnerIndex() const {
    for (int id : m_provinces) {
        const CProvince* province = GetProvince(id);
        if (province && province->HasPort() && province->GetOwnerId() == GetIndex()) return id;
    }
    return 0;
}

bool CVQCountry::CanAnnex(int countryId) const {
    if (countryId == 0 || countryId == 163 || countryId == kRebelCountry) return false;
    const CVQCountry* other = GetCountry(countryId);
    return other && !other->m_atWarWithAnyone && m_mayAnnex;
}

bool CVQCountry::CanBanFromAlliance(const CVQAlliance* alliance, int countryId) const {
    return alliance && alliance->GetLeader() == GetIndex() && alliance->Holds(countryId) &&
           countryId != GetIndex() && m_mayBan;
}

bool CVQCountry::CanDeclareWarOn(int countryId, bool) const {
    if (countryId == 0 || countryId == kRebelCountry || countryId == GetIndex()) return false;
    if (!GetCountry(countryId) || IsAtWarWith(countryId)) return false;
    if (m_alliance && m_alliance->Holds(countryId)) return false;
    return m_mayDeclareWar;
}

bool CVQCountry::CanJoinAlliance(const CVQAlliance* alliance) const {
    if (!alliance || alliance->GetMemberCount() == 0 || m_alliance == alliance) return false;
    return !IsAtWarWith(alliance->GetLeader()) && m_mayJoinAlliance;
}

bool CVQCountry::CanLeaveAlliance(const CVQAlliance* alliance) const {
    return alliance && alliance->Holds(GetIndex()) && m_mayLeaveAlliance;
}

int CVQCountry::GetCoupChance(int) const { return std::clamp(m_coupChance, 0, 100); }

bool CVQCountry::IsPolicyValueAllowed(int slider, int value) const {
    if (slider < 0 || slider >= static_cast<int>(m_policyRange.size())) return false;
    const auto& range = m_policyRange[static_cast<size_t>(slider)];
    return value >= range.first && value <= range.second;
}

void CVQCountry::SetDiplomacyCooldown(std::unique_ptr<CVQEvent> event, int target) {
    CGameDate date = GetCurrentDate();
    date.AddHours(kCooldownHours);
    auto cooldown = std::make_unique<CVQRecordEvent>(_CVQEVT_SET_SEND_DATE_, GetID());
    cooldown->SetI32(Rec::kSendDateTarget, target).SetDate(Rec::kSendDateDate, date);
    CVQEvent::ProcessBroadcastNow(std::move(cooldown));
    CVQEvent::ProcessBroadcastNow(std::move(event));
}

void CVQCountry::PostAddDivisionToUnit(CVQUnit* unit, CDivision* division) {
    if (!unit || !division) return;
    auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_ADD_DIVISION_, GetID());
    event->SetID(Rec::kAddDivisionUnit, unit->GetID()).SetID(Rec::kAddDivisionDivision, division->GetID());
    CVQEvent::ProcessBroadcastNow(std::move(event));
}

void CVQCountry::PostRemoveDivision(CDivision* division, int value) {
    if (!division) return;
    auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_REMOVE_DIVISION_, GetID());
    event->SetID(Rec::kAddDivisionDivision, division->GetID()).SetI32(Rec::kAddDivisionValue, value);
    CVQEvent::ProcessBroadcastNow(std::move(event));
}

void CVQCountry::PostKillDivision(CDivision* division, int value) {
    if (!division) return;
    auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_KILL_DIVISION_, GetID());
    event->SetID(Rec::kKillDivision, division->GetID()).SetI32(Rec::kKillCredited, value);
    CVQEvent::ProcessBroadcastNow(std::move(event));
}

void CVQCountry::PostDisbandUnit(CVQCountry* country, CVQUnit* unit) {
    if (!country || !unit) return;
    auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_REQUEST_DISBAND_UNIT_, CVQID(kIdTypeServer, 1));
    event->SetID(Rec::kUnitObject, unit->GetID());
    CVQEvent::PostRequest(std::move(event));
}

void CVQCountry::RequestMergeUnits(CVQCountry* country, CVQSelectedUnitList& selection) {
    if (!country || selection.GetCount() < 2) return;
    auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_REQUEST_MERGE_, CVQID(kIdTypeServer, 1));
    event->SetID(Rec::kMergeKeep, selection.GetAtIndex(0)->GetID())
        .SetID(Rec::kMergeMerged, selection.GetAtIndex(1)->GetID());
    CVQEvent::PostRequest(std::move(event));
}

CVQUnit* CVQCountry::AdoptUnit(std::unique_ptr<CVQUnit> unit) {
    if (!unit) return nullptr;
    unit->m_owner = GetIndex();
    CVQUnit* raw = unit.release();
    m_units.AddTail(raw);
    return raw;
}

void CVQCountry::DeleteUnit(CVQUnit* unit) {
    if (!unit) return;
    if (m_units.Contains(unit))
        m_units.RemoveAndDelete(unit);
    else
        delete unit;
}

CVQUnit* CVQCountry::CreateUnit(int kind, int province, const CVQID& id, const char* name) {
    if (!id.IsNull() && LookupDynamicObject(id)) return nullptr;
    std::unique_ptr<CVQUnit> made = MakeUnit(kind, GetIndex());
    if (!id.IsNull()) made->SetID(id);
    made->SetName(name);
    made->SetLocation(province);
    CVQUnit* unit = AdoptUnit(std::move(made));
    CVQUnitServer::NameUnit(unit);
    return unit;
}

CVQUnit* CVQCountry::CreateLandUnit(int province, const CVQID& id, const char* name) {
    return CreateUnit(kUnitLand, province, id, name);
}

CVQUnit* CVQCountry::CreateNavalUnit(int province, const CVQID& id, const char* name) {
    return CreateUnit(kUnitNaval, province, id, name);
}

CVQUnit* CVQCountry::CreateAirUnit(int province, const CVQID& id, const char* name) {
    return CreateUnit(kUnitAir, province, id, name);
}

int CVQCountry::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const uint16_t type = event->GetType();
    switch (type) {
        case _CVQEVT_UNITDELETE_:
        case _CVQEVT_DISBAND_UNIT_: {
            CVQUnit* unit = CVQUnit::Find(FieldID(*event, Rec::kUnitObject));
            if (!unit) return kEventConsumed;
            CVQCountry* owner = GetCountry(unit->m_owner);
            if (owner)
                owner->DeleteUnit(unit);
            else
                delete unit;
            return kEventConsumed;
        }
        case _CVQEVT_TRANSFER_ALL_LEADERS_: {
            CVQUnit* source = CVQUnit::Find(FieldID(*event, Rec::kTransferSource));
            CVQUnit* target = CVQUnit::Find(FieldID(*event, Rec::kTransferTarget));
            if (source && target && !target->m_leader) std::swap(source->m_leader, target->m_leader);
            return kEventConsumed;
        }
        case _CVQEVT_TRANSFER_ALL_ARMIES_: {
            CVQUnit* source = CVQUnit::Find(FieldID(*event, Rec::kTransferSource));
            CVQUnit* target = CVQUnit::Find(FieldID(*event, Rec::kTransferTarget));
            if (!source || !target || source == target) return kEventConsumed;
            for (CVQUnit* carried : source->m_carried) {
                carried->m_carrier = target;
                target->m_carried.push_back(carried);
            }
            source->m_carried.clear();
            return kEventConsumed;
        }
        case _CVQEVT_CREATE_ARMY_:
        case _CVQEVT_CREATE_AIR_:
        case _CVQEVT_CREATE_FLEET_: {
            const int kind = type == _CVQEVT_CREATE_ARMY_ ? kUnitLand : type == _CVQEVT_CREATE_AIR_ ? kUnitAir : kUnitNaval;
            const std::string name = FieldText(*event, Rec::kBuildName, Rec::kBuildNameField);
            CVQUnit* unit = CreateUnit(kind, FieldI32(*event, Rec::kBuildProvince), FieldID(*event, Rec::kBuildUnit),
                                       name.c_str());
            if (unit) unit->m_leader = dynamic_cast<CVQLeader*>(LookupIdentity(FieldID(*event, Rec::kBuildLeader)));
            return kEventConsumed;
        }
        case _CVQEVT_ADD_DIVISION_: {
            CVQUnit* unit = CVQUnit::Find(FieldID(*event, Rec::kAddDivisionUnit));
            CDivision* division = FindDivision(FieldID(*event, Rec::kAddDivisionDivision));
            if (!unit || !division) return kEventConsumed;
            for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
                if (!node->value || node->value == unit) continue;
                if (std::unique_ptr<CDivision> taken = node->value->TakeDivision(division)) {
                    unit->m_divisions.push_back(std::move(taken));
                    return kEventConsumed;
                }
            }
            auto loose = std::find_if(m_divisions.begin(), m_divisions.end(),
                                      [&](const auto& held) { return held.get() == division; });
            if (loose != m_divisions.end()) {
                unit->m_divisions.push_back(std::move(*loose));
                m_divisions.erase(loose);
            }
            return kEventConsumed;
        }
        case _CVQEVT_REMOVE_DIVISION_:
        case _CVQEVT_KILL_DIVISION_: {
            const size_t at = type == _CVQEVT_KILL_DIVISION_ ? Rec::kKillDivision : Rec::kAddDivisionDivision;
            CDivision* division = FindDivision(FieldID(*event, at));
            if (!division) return kEventConsumed;
            for (CVQCountry* country : g_countries) {
                if (!country) continue;
                for (auto* node = country->m_units.GetHeadNode(); node; node = node->next) {
                    if (!node->value) continue;
                    if (std::unique_ptr<CDivision> taken = node->value->TakeDivision(division)) {
                        taken->m_location = 0;
                        if (type == _CVQEVT_REMOVE_DIVISION_) m_divisions.push_back(std::move(taken));
                        return kEventConsumed;
                    }
                }
            }
            return kEventConsumed;
        }
        case _CVQEVT_CREATE_LEADER_: {
            const CVQID id = FieldID(*event, Rec::kLeaderID);
            if (LookupIdentity(id)) return kEventConsumed;  // the host made it already
            auto* leader = new CVQLeader();
            leader->SetID(id);
            leader->m_rank = FieldI32(*event, Rec::kLeaderRank);
            leader->m_kind = FieldI32(*event, Rec::kLeaderKind);
            leader->m_name = FieldText(*event, Rec::kLeaderName, Rec::kLeaderNameField);
            leader->m_countryId = GetIndex();
            leader->m_country = this;
            leader->m_changed = true;
            g_leaders.emplace_back(leader);
            return kEventConsumed;
        }
        case _CVQEVT_ACTIVATE_LEADER_: {
            CVQUnit* unit = CVQUnit::Find(FieldID(*event, Rec::kActivateUnit));
            auto* leader = dynamic_cast<CVQLeader*>(LookupIdentity(FieldID(*event, Rec::kActivateLeader)));
            if (!unit || !leader) return kEventConsumed;
            unit->m_leader = leader;
            if (!m_leaders.Contains(leader)) m_leaders.AddTail(leader);
            return kEventConsumed;
        }
        case _CVQEVT_KILL_LEADER_: {
            auto* leader = dynamic_cast<CVQLeader*>(LookupIdentity(FieldID(*event, Rec::kLeaderEventLeader)));
            if (leader) leader->m_dead = true;
            return kEventConsumed;
        }
        case _CVQEVT_SET_SEND_DATE_:
            m_diplomacySendHours[FieldI32(*event, Rec::kSendDateTarget)] =
                FieldDate(*event, Rec::kSendDateDate).GetTotalHours();
            return kEventConsumed;
        case 490:
            m_espionageSendHours[FieldI32(*event, Rec::kSendDateTarget)] =
                FieldDate(*event, Rec::kSendDateDate).GetTotalHours();
            return kEventConsumed;
        case _CVQEVT_SWITCH_ALLEGIANCE_: {
            CVQUnit* unit = CVQUnit::Find(FieldID(*event, Rec::kUnitObject));
            if (!unit || unit->m_owner == GetIndex()) return kEventConsumed;
            CVQCountry* previous = GetCountry(unit->m_owner);
            if (previous && previous->m_units.Contains(unit)) {
                if (previous->m_units.IsLocked()) return kEventConsumed;
                previous->m_units.Remove(unit);
            }
            m_units.AddTail(unit);
            unit->m_owner = GetIndex();
            if (IsAuthoritative() && g_combatServer && !unit->IsInCombat() && unit->m_bombardments.IsEmpty())
                g_combatServer->CheckUnitArrival(unit, unit->GetLocation());
            return kEventConsumed;
        }
        case _CVQEVT_RENAME_OBJECT_: {
            CVQUnit* unit = CVQUnit::Find(FieldID(*event, Rec::kRenameObject));
            if (unit) unit->SetName(FieldText(*event, Rec::kRenameText, Rec::kRenameTextField).c_str());
            return kEventConsumed;
        }
        default:
            return kEventNotHandled;
    }
}

std::string CVQCountry::GetShieldBitmapName(int countryId) {
    return std::string("gfx\\map\\shields\\shield_") + CountryTagFromId(countryId) + ".bmp";
}

CVQCountry* GetCountry(int countryId) {
    if (countryId < 0 || countryId >= kCountryCount) return nullptr;
    return g_countries[countryId];
}
