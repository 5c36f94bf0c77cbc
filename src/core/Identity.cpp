/*
 * Hands out identities and keeps the two maps that lead from an identity back to its object. A new
 * identity comes from one shared counter, which skips what either map holds; SetID then enters the
 * object, and ClearID, also run by the destructors, takes it out. The maps don't own the objects.
 * SetIDGenerator with the null identity starts a game's numbering, and a second call with a saved
 * entry, or UsePlayerIdentityType, moves the counter on.
 */
#include "core/AgentIdentities.h"
#include "core/Identity.h"
#include "core/NewIdentity.h"

#include "core/Diagnostics.h"
#include "core/ReadingStream.h"
#include "core/TokenStream.h"
#include "world/Province.h"

#include <algorithm>
#include <string>

namespace {

template <class Map>
Map MakeMap() {
    Map map;
    // Set before the reserve, which works out its bucket count from the load factor.
    map.max_load_factor(1.0f);
    map.reserve(kIdentityMapCapacity);
    return map;
}

bool IsTaken(const CVQID& id);

// The counter holds the last id given out, so it steps before the test: after 5, with 6
// registered, the answer is 7. Nothing is registered here; the counter alone keeps two calls
// apart.
CVQID NextIdentity() {
    do ++g_nextDynamicId.id;
    while (IsTaken(g_nextDynamicId));
    return g_nextDynamicId;
}

// Only reports: the SetID that calls it goes on, and the new holder replaces the old one in the
// map.
void ReportTakenIdentity(const CVQID& id) {
    ShowCriticalError("Database Mismatch (type = %d / id %d ) already used!", id.type, id.id);
    // Met while a game file is read: the file gives one object twice, and the report says where.
    if (const CTokenStream* reading = GetReadingStream()) {
        const std::string text = std::to_string(id.type) + " / " + std::to_string(id.id);
        ReportParsingErrorAtToken("An identity given a second time:", text.c_str(), *reading);
    }
}

// Removes the entry only when it names the object: an older holder of an identity must not
// unregister the newer holder that replaced it.
template <class Map, class Object>
void EraseOwnEntry(Map& map, const CVQID& id, const Object* object) {
    auto it = map.find(id);
    if (it != map.end() && it->second == object) map.erase(it);
}

}  // namespace

CIdentityMap g_identityMap = MakeMap<CIdentityMap>();
CDynamicObjectMap g_dynamicObjectMap = MakeMap<CDynamicObjectMap>();
CVQID g_nextDynamicId;
bool g_identityMapsUsed = false;

namespace {
int32_t g_lastAIAgentId = 0;
int32_t g_rememberedPlayerId = 0;
}  // namespace

namespace {
bool IsTaken(const CVQID& id) { return g_identityMap.contains(id) || g_dynamicObjectMap.contains(id); }
}  // namespace

CVQID TakeNewIdentity() { return NextIdentity(); }

void RememberPlayerIdentityCounter(int32_t last) { g_rememberedPlayerId = std::max(g_rememberedPlayerId, last); }

// The remembered id is used up even when the player number is refused. For player 2 the type is
// 4714: with 40 remembered and 4714 / 57 registered, the counter becomes 57 and the next new id is
// 58 or higher.
void UsePlayerIdentityType(int playerNumber) {
    const int32_t remembered = g_rememberedPlayerId;
    g_rememberedPlayerId = 0;
    if (playerNumber <= 0 || playerNumber > kIdTypeLastDynamic - kIdTypeFirstDynamic) return;
    const auto type = static_cast<uint16_t>(kIdTypeFirstDynamic + playerNumber);
    int32_t last = remembered;
    const auto consider = [&](const CVQID& id) {
        if (id.type == type) last = std::max(last, id.id);
    };
    for (const auto& entry : g_identityMap) consider(entry.first);
    for (const auto& entry : g_dynamicObjectMap) consider(entry.first);
    g_nextDynamicId.Set(type, last);
    g_identityMapsUsed = true;
}

CVQID NextAIAgentIdentity() { return CVQID(kIdTypeAIAgent, ++g_lastAIAgentId); }
int32_t GetLastAIAgentId() { return g_lastAIAgentId; }
void SetLastAIAgentId(int32_t last) { g_lastAIAgentId = last; }

int CIdentity::HandleEvent(CVQEvent*) { return 0; }

bool CIdentity::SetID(const CVQID& id) {
    if (!IsRegisteredIdentityType(id.type)) {
        // A registered holder that takes an unregistered identity leaves the map, or its entry
        // would outlive the object.
        if (IsRegisteredIdentityType(m_id.type)) ClearID();
        m_id = id;
        return true;
    }
    if (LookupIdentity(id)) ReportTakenIdentity(id);
    // The old entry must go while m_id still names it; once overwritten, its key would be lost and
    // the map would keep pointing here.
    if (!m_id.IsNull() && m_id.type != kIdTypeCleared) ClearID();
    m_id = id;
    g_identityMap[id] = this;
    return true;
}

bool CIdentity::AssignNewId() { return SetID(NextIdentity()); }

bool CIdentity::ClearID() {
    if (m_id.type == kIdTypeCleared) return false;
    // Erased before the type changes, since m_id is the key of the entry.
    if (IsRegisteredIdentityType(m_id.type)) EraseOwnEntry(g_identityMap, m_id, this);
    m_id.type = kIdTypeCleared;
    return true;
}

int CVQDynamicObject::HandleEvent(CVQEvent*) { return 0; }

bool CVQDynamicObject::SetID(const DynamicID& id) {
    // The null identity is the "no object" of many payloads and is never registered: an entry
    // under it would outlive the object (clearing a null identity does nothing).
    if (id.IsNull()) {
        ClearID();
        return true;
    }
    auto it = g_dynamicObjectMap.find(id);
    if (it != g_dynamicObjectMap.end() && it->second) ReportTakenIdentity(id);
    if (!m_id.IsNull() && m_id.type != kIdTypeCleared) ClearID();
    m_id = id;
    g_dynamicObjectMap[id] = this;
    return true;
}

bool CVQDynamicObject::AssignNewID() { return SetID(NextIdentity()); }

bool CVQDynamicObject::ClearID() {
    if (m_id.IsNull() || m_id.type == kIdTypeCleared) return false;
    EraseOwnEntry(g_dynamicObjectMap, m_id, this);
    m_id.Clear();
    return true;
}

int CVQStaticObject::HandleEvent(CVQEvent*) { return 0; }

// Searches g_identityMap only: a CVQDynamicObject is not found here, even though its type may
// count as registered. Types such as countries give null.
CIdentity* LookupIdentity(const CVQID& id) {
    if (IsRegisteredIdentityType(id.type)) {
        auto it = g_identityMap.find(id);
        return it == g_identityMap.end() ? nullptr : it->second;
    }
    if (id.type == kIdTypeProvince) return GetProvince(id.id);  // null outside the array
    return nullptr;
}

CVQDynamicObject* LookupDynamicObject(const CVQID& id) {
    auto it = g_dynamicObjectMap.find(id);
    return it == g_dynamicObjectMap.end() ? nullptr : it->second;
}

// The null call must come first, as it sets the type that a later entry has to match. For player 0
// it sets 4712 / 0; an entry 4712 / 300 then makes 301 the next id tried, while an entry of
// another type leaves the counter alone.
void SetIDGenerator(const CVQID& id, int playerNumber) {
    if (id.IsNull()) {
        if (g_identityMapsUsed) ResetIdentityMaps();
        g_nextDynamicId.Set(static_cast<uint16_t>(kIdTypeFirstDynamic + playerNumber), 0);
    }
    // Set after the reset above, which clears the flag.
    g_identityMapsUsed = true;
    if (g_nextDynamicId.type == id.type) g_nextDynamicId.id = id.id;
}

// Objects still alive keep their identities. When they are cleared later, EraseOwnEntry finds no
// entry or a new holder's, and leaves that one in place.
void ResetIdentityMaps() {
    if (!g_identityMap.empty()) g_identityMap.clear();
    if (!g_dynamicObjectMap.empty()) g_dynamicObjectMap.clear();
    g_nextDynamicId.Clear();
    g_lastAIAgentId = 0;
    g_identityMapsUsed = false;
}

void InitDynamicTypes(CVQID* records, int count) {
    if (!records || count <= 0) return;
    for (int i = 0; i < count; ++i) records[i].Set(static_cast<uint16_t>(kIdTypeFirstDynamic + i), 0);
    auto consider = [&](const CVQID& id) {
        const int k = static_cast<int>(id.type) - kIdTypeFirstDynamic;
        if (k < 0 || k >= count) return;
        // Compared as unsigned, so a negative id counts as higher than every positive one. With a
        // count of 3, type 4714 belongs to record 2 and type 4715 is passed over.
        if (static_cast<uint32_t>(id.id) > static_cast<uint32_t>(records[k].id)) records[k].id = id.id;
    };
    for (const auto& entry : g_identityMap) consider(entry.first);
    for (const auto& entry : g_dynamicObjectMap) consider(entry.first);
}
