#include "world/Province.h"

#include "combat/Combat.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"

std::vector<std::unique_ptr<CProvince>> g_provinces;

CProvince::CProvince(int id) { SetId(kIdTypeProvince, id); }

CProvince::~CProvince() = default;

int CProvince::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const uint16_t type = event->GetType();
    if (type == _CVQEVT_COMBAT_CREATE_) {
        const auto record = DecodeEvent<CVQCombatEventData>(*event);
        const CVQID id = record.battle;
        if (LookupDynamicObject(id)) return kEventConsumed;
        auto* battle = new CVQCombat(record.combatType, id, GetIndex());
        m_battles.AddTail(battle);
        return kEventConsumed;
    }
    if (type == _CVQEVT_COMBAT_DELETE_) {
        const CVQID id = DecodeEvent<CVQCombatEventData>(*event).battle;
        for (auto* node = m_battles.GetHeadNode(); node; node = node->next) {
            if (node->removed || !node->value || node->value->GetID() != id) continue;
            CVQCombat* battle = node->value;
            m_battles.RemoveAndDelete(battle);
            break;
        }
        return kEventConsumed;
    }
    return kEventNotHandled;
}

bool CProvince::IsVisibleTo(int country) const {
    return country >= 0 && country < static_cast<int>(m_visibleTo.size()) && m_visibleTo.test(country);
}

std::vector<CProvince*> CProvince::GetAreaProvinces() const {
    std::vector<CProvince*> area;
    for (auto& province : g_provinces)
        if (province && province->m_area == m_area) area.push_back(province.get());
    return area;
}

bool CProvince::GetNightState(const CProvince* province, const CGameDate&) {
    return province && province->m_night;
}

int CProvince::GetCaptor(const CProvince*, int country) { return country; }

void CProvince::ResolveCapture(CProvince* province, int captor) {
    if (!province) return;
    province->m_controller = captor;
    ++province->m_captures;
}

int GetProvinceCount() { return static_cast<int>(g_provinces.size()); }

CProvince* GetProvince(int id) {
    if (id < 0 || id >= GetProvinceCount()) return nullptr;
    return g_provinces[static_cast<size_t>(id)].get();
}
