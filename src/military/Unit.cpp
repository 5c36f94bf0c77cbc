/*
 * Holds what land, air and naval units share: their place on the map, their divisions, their
 * leader and the questions asked about their battles. Units, leaders, provinces, battles and
 * agents refer to each other by plain pointers, so much of the code keeps both ends of a link in
 * step. A registry of living units lets a pointer be checked before it is read. The destructor
 * undoes every link, and a locked list has its node emptied before removal because someone may
 * still be walking it.
 */
#include "military/Unit.h"
#include "ai/AIAgent.h"

#include "combat/Combat.h"
#include "core/GameClock.h"
#include "engine/draw/Arrow.h"
#include "engine/draw/DisplayList.h"
#include "country/Country.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/MiscValues.h"
#include "combat/CombatList.h"
#include "persistence/Game.h"
#include "world/Port.h"
#include "world/Province.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>

// Owns the session's leaders. Units only point at them, so a leader can be checked against this
// list before it is touched.
std::vector<std::unique_ptr<CVQLeader>> g_leaders;

// The range 10 to 18 is inclusive at both ends; the two named types are accepted in addition to
// it.
bool IsBombingMissionType(int type) {
    return type == kMissionArtillery || (type >= 10 && type <= 18) || type == kMissionNuclear;
}

namespace {

const CVQCountry* OwnerOf(const CVQUnit* unit) { return unit ? GetCountry(unit->m_owner) : nullptr; }

}  // namespace


int CVQUnit::s_liveUnits = 0;

namespace {

// A static inside the function is built on first use, so the set exists even for a unit
// constructed during program start-up.
std::unordered_set<const CVQUnit*>& LiveUnits() {
    static std::unordered_set<const CVQUnit*> units;
    return units;
}

// Only a leader still held by the session is touched: a freed one is never read.
void ForgetCommandedUnit(CVQLeader* leader, const CVQUnit* unit) {
    if (!leader) return;
    for (const auto& known : g_leaders)
        if (known.get() == leader && leader->m_unit == unit) leader->m_unit = nullptr;
}

}  // namespace

// Clears the leader's side first, then the unit's. The unit is read only if it is still
// registered, and its pointer is cleared only if it names this leader, so a successor already in
// command is left alone.
void ReleaseCommand(CVQLeader& leader) {
    CVQUnit* unit = leader.m_unit;
    leader.m_unit = nullptr;
    if (CVQUnit::IsLiveUnit(unit) && unit->m_leader == &leader) unit->m_leader = nullptr;
}

// Only looks the address up and never reads through it, so it can be asked about a unit that has
// been destroyed.
bool CVQUnit::IsLiveUnit(const CVQUnit* unit) { return unit && LiveUnits().count(unit) != 0; }

// Answers from the tally of commanders instead of walking the units. A country number out of range
// gives false, so false alone does not prove that the country commands something.
bool CVQUnit::CommandsNoUnit(int country) {
    if (country < 0 || country >= kCountries) return false;
    const bool none = CUnitCommander::CountHolders(country) == 0;
#if defined(__SANITIZE_ADDRESS__)
    // The test builds (built with the address checks): a command written past the tally shows here.
    if (none)
        for (const CVQUnit* live : LiveUnits()) assert(live->m_controller != country);
#endif
    return none;
}

// Call it before an agent is freed: it clears the agent both as a unit's own agent and as a
// watcher, across all living units.
void CVQUnit::ForgetAgent(const CAIAgent* agent) {
    if (!agent) return;
    for (const CVQUnit* live : LiveUnits()) {
        auto* unit = const_cast<CVQUnit*>(live);
        if (unit->m_agent == agent) unit->m_agent = nullptr;
        for (auto* node = unit->m_watchers.GetHeadNode(); node;) {
            // The next node is read first, because removal may free the current one.
            auto* next = node->next;
            if (node->value == agent) {
                // Emptied before removal, so a list that keeps the node while locked no longer
                // holds the agent.
                node->value = nullptr;
                unit->m_watchers.RemoveAt(node);
            }
            node = next;
        }
    }
}

CVQUnit::CVQUnit(int kind, int owner) : m_kind(kind), m_owner(owner), m_date(GetCurrentDate()) {
    // The default leader takes no identity of its own: one drawn here would differ between the
    // machines of a network game and move the identity counter on every load. It goes by its
    // unit's identity (CVQLeader::GetRecordID).
    m_defaultLeader.m_unit = this;
    LiveUnits().insert(this);
    ++s_liveUnits;
}

namespace {

// Takes the unit out of a list that may be under a walk: a locked list keeps the node, marked
// and emptied, so the walker never reaches the freed unit.
void DropUnitFrom(CList<CVQUnit*>& list, const CVQUnit* unit) {
    for (auto* node = list.GetHeadNode(); node;) {
        auto* next = node->next;
        if (node->value == unit) {
            node->value = nullptr;
            list.RemoveAt(node);
        }
        node = next;
    }
}

// Nodes marked as removed are visited too, since they can still hold a battle that knows the unit.
void ForgetInBattles(CList<CVQCombat*>& battles, CVQUnit* unit) {
    for (auto* node = battles.GetHeadNode(); node; node = node->next)
        if (node->value) node->value->ForgetUnit(unit);
}

}  // namespace

// The unit leaves the registry first, so from here on IsLiveUnit denies it and ReleaseCommand will
// not write to it.
CVQUnit::~CVQUnit() {
    LiveUnits().erase(this);
    if (m_pathArrow && m_pathArrow->IsRegistered() && g_displayList) g_displayList->RemoveDrawable(m_pathArrow.get());
    CVQSelectedUnitList::ForgetEverywhere(this);
    // Every agent that watches the unit stops watching it.
    while (!m_watchers.IsEmpty()) {
        CAIAgent* watcher = m_watchers.GetHead();
        // The head is taken off before the agent is told, so the loop advances whatever
        // UnwatchUnit does to the list.
        m_watchers.RemoveHead();
        if (watcher) watcher->UnwatchUnit(this);
    }
    m_agent = nullptr;
    if (CVQCountry* owner = GetCountry(m_owner)) DropUnitFrom(owner->GetUnitList(), this);
    --s_liveUnits;
    m_defaultLeader.m_unit = nullptr;
    // A leader of the session outlives the unit and must not point back at it.
    ForgetCommandedUnit(m_leader, this);
    m_leader = nullptr;
    // Every province's list and every battle anywhere, not only where the unit stands: a list or
    // battle that missed an event must not keep the freed unit.
    for (int id = 0; id < GetProvinceCount(); ++id) {
        CProvince* province = ::GetProvince(id);
        if (!province) continue;
        DropUnitFrom(province->GetUnitList(), this);
        if (province->port) DropUnitFrom(province->port->GetFleets(), this);
        if (CVQCombatList* battles = province->GetCombatList())
            for (auto* node = battles->GetHeadNode(); node; node = node->next)
                if (node->value) node->value->ForgetUnit(this);
    }
    ForgetInBattles(m_battles, this);
    ForgetInBattles(m_bombardments, this);
    m_location = 0;
    // Both directions of carrying are cut: the carrier forgets this unit, and units still aboard
    // lose their pointer to it. They are not deleted here; a fleet deletes its load in its own
    // destructor, which runs before this one.
    if (m_carrier) std::erase(m_carrier->m_carried, this);
    for (CVQUnit* carried : m_carried) carried->m_carrier = nullptr;
    m_divisions.clear();
    m_path.clear();
    m_bombardments.RemoveAll();
    m_battles.RemoveAll();
}

// An unknown country leaves the unit with owner -1 and its divisions with country 0. In that case
// the default leader and the assigned leader keep their former country.
void CVQUnit::SetOwner(int country) {
    // Drops a controller that no longer resolves to a country.
    if (!GetCountry(m_controller)) m_controller = kNoController;
    CVQCountry* owner = GetCountry(country);
    m_owner = owner ? country : -1;
    if (owner) {
        m_defaultLeader.m_countryId = country;
        m_defaultLeader.m_country = owner;
        m_defaultLeader.m_rank = 25;
        // Matches the leader's kind to the unit: 1 for a fleet, 2 for air, 0 for everything else.
        m_defaultLeader.m_kind = IsFleet() ? 1 : IsAir() ? 2 : 0;
        m_defaultLeader.m_name = PickRandomLeaderName(country, GetID().id);
        if (m_leader) {
            m_leader->m_countryId = country;
            m_leader->m_country = owner;
        }
    }
    RefreshCounter();
    for (auto& division : m_divisions) division->m_country = owner ? country : 0;
}

// Looks the leader up by identity among the session's leaders; an unknown identity changes
// nothing. A leader has one unit and a unit one leader, so both old links are cut before the new
// one is made.
void CVQUnit::SetLeader(const CVQID& leaderId) {
    CVQLeader* leader = nullptr;
    for (const auto& known : g_leaders)
        if (known && known->GetID() == leaderId) leader = known.get();
    if (!leader) return;
    // The replaced leader and the leader's former unit are let go on both sides.
    if (m_leader != leader) ForgetCommandedUnit(m_leader, this);
    // Skipped when the leader already commands this unit, which would otherwise clear the link
    // only to set it again.
    if (leader->m_unit != this) ReleaseCommand(*leader);
    if (CVQCountry* owner = GetCountry(m_owner)) {
        leader->m_countryId = m_owner;
        leader->m_country = owner;
        // A leader with a command is taken out of the owner's table of leaders.
        owner->leadertable.Remove(leader);
    }
    leader->m_unit = this;
    leader->m_dormant = false;
    leader->m_changed = true;
    m_leader = leader;
}

// Setting the arrival to now means that a leader assigned later counts at once, unless a later
// arrival is set. The leader is not put back into the owner's table here.
void CVQUnit::ClearLeader() {
    m_leaderArrival = GetCurrentDate();
    ForgetCommandedUnit(m_leader, this);
    m_leader = nullptr;
}

// An assigned leader counts only from his arrival hour; until then, and without one, the default
// leader commands. The result is therefore never null.
const CVQLeader& CVQUnit::GetCommander() const {
    if (m_leader && GetCurrentDate().GetTotalHours() >= m_leaderArrival.GetTotalHours()) return *m_leader;
    return m_defaultLeader;
}

// Compares addresses to tell whether this is the unit's built-in leader, which goes by the unit's
// identity. Every other leader uses its own.
CVQID CVQLeader::GetRecordID() const {
    return m_unit && this == &m_unit->GetDefaultLeader() ? m_unit->GetID() : GetID();
}

// The cast gives null when the identity belongs to an object that is not a unit.
CVQUnit* CVQUnit::Find(const CVQID& id) { return dynamic_cast<CVQUnit*>(LookupDynamicObject(id)); }

// Moves the unit between the map's lists. Province 0 takes it off the map without entering a new
// list, which is how a fleet leaves its port before destruction.
void CVQUnit::SetLocation(int province) {
    if (CProvince* old = GetProvince(m_location)) {
        // Both the province's list and the port's are searched, so the unit is found whichever one
        // holds it.
        for (CVQUnitList* list : {&old->GetUnitList(), old->port ? &old->port->GetFleets() : nullptr}) {
            auto* node = list ? list->Find(this) : nullptr;
            if (!node) continue;
            if (list->IsLocked()) node->value = nullptr;
            list->RemoveAt(node);
        }
        // Refreshed after the removal, so the port's picture reflects the fleets that remain.
        if (old->port) old->port->RefreshFrame();
    }
    m_location = province;
    // A fleet in a port lies in the port's list, every other unit in the province's.
    if (CProvince* now = GetProvince(province); now && province != 0) {
        if (IsFleet() && now->port)
            now->port->AddFleet(this);
        else
            now->GetUnitList().AddTail(this);
    }
    for (auto& division : m_divisions) division->m_location = province;
}

// Creates a division with a new identity at the unit's location, then hands it to the overload
// below.
CDivision* CVQUnit::AddDivision(int type, const char* name) {
    auto division = MakeDivision(type, name);
    division->AssignNewID();
    division->m_location = m_location;
    return AddDivision(std::move(division));
}

// The unit takes ownership and the returned pointer is only a view. Location and identity are left
// as they are, so a caller with a ready division must have set them.
CDivision* CVQUnit::AddDivision(std::unique_ptr<CDivision> division) {
    if (!division) return nullptr;
    division->m_unit = this;
    m_divisions.push_back(std::move(division));
    return m_divisions.back().get();
}

// Hands ownership back to the caller and clears the division's unit pointer. A division this unit
// does not hold gives null and changes nothing.
std::unique_ptr<CDivision> CVQUnit::TakeDivision(const CDivision* division) {
    auto it = std::find_if(m_divisions.begin(), m_divisions.end(),
                           [&](const auto& held) { return held.get() == division; });
    if (it == m_divisions.end()) return nullptr;
    std::unique_ptr<CDivision> taken = std::move(*it);
    m_divisions.erase(it);
    taken->m_unit = nullptr;
    return taken;
}

bool CVQUnit::AllDivisionsAreMissiles() const {
    // A unit without divisions counts as all missiles: it has nothing to fight with.
    return std::all_of(m_divisions.begin(), m_divisions.end(), [](const auto& d) { return d->IsMissile(); });
}

bool CVQUnit::IsAttackerInCombat() const { return GetFirstAttackingCombat() != nullptr; }

// The side is judged by country: it is enough that the owner's country is among the attackers.
bool CVQUnit::IsAttackerInBombardment() const {
    for (auto* node = m_bombardments.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->GetAttackers().HoldsCountry(m_owner)) return true;
    return false;
}

bool CVQUnit::HasBattleIn(int province) const {
    for (auto* node = m_battles.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->GetProvince() == province) return true;
    return false;
}

// Counts only armies whose owner is at war with this unit's owner. Nodes marked as removed and
// deleted units are passed over, as they can still be in the list.
bool CVQUnit::IsEnemyArmyInProvince(int province) const {
    const CProvince* target = GetProvince(province);
    const CVQCountry* owner = OwnerOf(this);
    if (!target || !owner) return false;
    for (auto* node = target->GetUnitList().GetHeadNode(); node; node = node->next) {
        const CVQUnit* other = node->value;
        if (!node->removed && other && other != this && other->IsArmy() && !other->m_deleted &&
            owner->IsAtWarWith(other->m_owner))
            return true;
    }
    return false;
}

bool CVQUnit::IsHostileTo(const CVQUnit* other) const {
    const CVQCountry* owner = OwnerOf(this);
    return other && owner && owner->IsAtWarWith(other->m_owner);
}

// The unit's own base never counts as bombed, even when the mission targets it.
bool CVQUnit::IsBombingProvince(int province) const {
    return m_mission && IsBombingMissionType(m_mission->m_type) && m_mission->m_target == province &&
           province != m_base;
}

// Any kind other than air or naval produces a land unit.
std::unique_ptr<CVQUnit> MakeUnit(int kind, int owner) {
    switch (kind) {
        case kUnitAir: return std::make_unique<CVQAirUnit>(owner);
        case kUnitNaval: return std::make_unique<CVQNavalUnit>(owner);
        default: return std::make_unique<CVQLandUnit>(owner);
    }
}

// Returns the first fleet in list order with the army's owner and a free capacity of at least 1.
// The army's own size is not weighed.
CVQUnit* CVQUnitList::FindTransportFleetFor(const CVQUnit* army) const {
    if (!army) return nullptr;
    for (auto* node = GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->value;
        if (node->removed || !unit || !unit->IsFleet() || unit->m_owner != army->m_owner) continue;
        // The cast relies on the IsFleet test just above.
        if (static_cast<const CVQNavalUnit*>(unit)->GetFreeTransportCapacity() >= 1) return unit;
    }
    return nullptr;
}

bool CVQUnit::IsStepDue() const {
    return IsMoving() && GetCurrentDate().GetTotalHours() >= m_stepStart.GetTotalHours();
}

bool CVQUnit::IsWithinCommandLimit() const {
    return GetCommander().GetCommandLimit() >= GetDivisionCount();
}

// A trait works only while the commander is within his limit: with a limit of 3 and four divisions
// it has no effect. A leader still on his way does not count, since GetCommander returns the
// default one.
bool CVQUnit::CommanderAppliesTrait(int trait) const {
    const CVQLeader& commander = GetCommander();
    return commander.HasTrait(trait) && commander.GetCommandLimit() >= GetDivisionCount();
}
