#include "world/Province.h"

#include "combat/Combat.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"

#include <algorithm>

std::vector<std::unique_ptr<CProvince>> g_provinces;

CProvince::CProvince(int id) { SetId(kIdTypeProvince, id); }

CProvince::~CProvince() = default;

int CProvince::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const uint16_t type = event->GetType();
    if (type == _CVQEVT_COMBAT_CREATE_) {
        const CVQID id = FieldID(*event, Rec::kCombatID);
        if (LookupDynamicObject(id)) return kEventConsumed;
        auto* battle = new CVQCombat(FieldI32(*event, Rec::kCombatType), id, GetIndex());
        m_battles.AddTail(battle);
        return kEventConsumed;
    }
    if (type == _CVQEVT_COMBAT_DELETE_) {
        const CVQID id = FieldID(*event, Rec::kCombatID);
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

namespace {

// Moves the province id from the old holder's list to the new holder's list.
void MoveBetweenLists(int province, int& holder, CVQCountry* country, std::vector<int> CVQCountry::*list) {
    if (CVQCountry* old = GetCountry(holder)) std::erase((old->*list), province);
    holder = country ? country->GetIndex() : kNoCountry;
    if (country &&
        std::find((country->*list).begin(), (country->*list).end(), province) == (country->*list).end())
        (country->*list).push_back(province);
}

}  // namespace

void CProvince::AssignOwner(CVQCountry* country) {
    MoveBetweenLists(GetIndex(), m_owner, country, &CVQCountry::ownedprovinces);
}

void CProvince::AssignController(CVQCountry* country) {
    MoveBetweenLists(GetIndex(), m_controller, country, &CVQCountry::controlledprovinces);
}
