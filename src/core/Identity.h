// Identities and their registries. CIdentity is carried by objects whose identity lives in
// their owners' structures (provinces, leaders, scripted events, technologies, AI agents);
// those of the registered kinds are found through g_identityMap. CVQDynamicObject is carried
// by objects whose identity is handed out at run time (units, divisions, combats, wars, ...),
// found through g_dynamicObjectMap. CVQStaticObject holds a fixed identity and is found
// through its own table (countries, host servers). Main thread only.
#pragma once

#include "core/VQID.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

class CVQEvent;

// Types of identity with a fixed meaning.
constexpr uint16_t kIdTypeNull = 0;
constexpr uint16_t kIdTypeServer = 2;
constexpr uint16_t kIdTypeCountry = 3;
constexpr uint16_t kIdTypeProvince = 4;
constexpr uint16_t kIdTypeLeader = 6;
constexpr uint16_t kIdTypeScriptedEvent = 7;
constexpr uint16_t kIdTypeClient = 8;
constexpr uint16_t kIdTypeMinister = 9;
constexpr uint16_t kIdTypeTechnology = 17;
constexpr uint16_t kIdTypeFirstDynamic = 4712;  // plus the local player number
constexpr uint16_t kIdTypeLastDynamic = 9422;
// The computer players' agents: they live on the host only and are never saved, so they count
// apart from the game's own identities (see NextAIAgentIdentity).
constexpr uint16_t kIdTypeAIAgent = kIdTypeLastDynamic + 1;
// Peace treaties are made by the peace itself on every machine, at most one per pair of
// countries: the pair names the treaty, so every machine gives it the same identity.
constexpr uint16_t kIdTypePeaceTreaty = kIdTypeLastDynamic + 2;
constexpr uint16_t kIdTypeCleared = 65534;  // the mark CIdentity::ClearID leaves
constexpr uint16_t kIdTypeEveryone = 65535;

inline constexpr CVQID g_nullID{kIdTypeNull, 0};
inline constexpr CVQID g_everyoneID{kIdTypeEveryone, -1};
inline constexpr CVQID g_allServersID{kIdTypeServer, -1};
inline constexpr CVQID g_clientID{kIdTypeClient, 1};

// Types whose CIdentity holders are kept in g_identityMap.
constexpr bool IsRegisteredIdentityType(uint16_t type) {
    return type == kIdTypeLeader || type == kIdTypeScriptedEvent || type == kIdTypeTechnology ||
           type >= kIdTypeFirstDynamic;
}

class CIdentity {
public:
    CIdentity() = default;
    virtual ~CIdentity() { ClearID(); }
    CIdentity(const CIdentity&) = delete;
    CIdentity& operator=(const CIdentity&) = delete;

    virtual int HandleEvent(CVQEvent* event);

    // Stores the identity and registers the object when its type is a registered kind.
    bool SetID(const CVQID& id);
    bool SetId(uint16_t type, int32_t id) { return SetID(CVQID(type, id)); }
    // The next identity from the generator.
    bool AssignNewId();
    // Leaves the type 65534 (the id stays); false when already cleared.
    bool ClearID();

    const CVQID& GetID() const { return m_id; }

private:
    CVQID m_id;
};

class CVQDynamicObject {
public:
    CVQDynamicObject() = default;
    virtual ~CVQDynamicObject() { ClearID(); }
    CVQDynamicObject(const CVQDynamicObject&) = delete;
    CVQDynamicObject& operator=(const CVQDynamicObject&) = delete;

    virtual int HandleEvent(CVQEvent* event);

    bool SetID(const DynamicID& id);
    bool AssignNewID();
    // Leaves the null identity; false when the object held none.
    bool ClearID();
    const DynamicID& GetID() const { return m_id; }

private:
    DynamicID m_id;
};

class CVQStaticObject {
public:
    CVQStaticObject() = default;
    virtual ~CVQStaticObject() = default;

    virtual int HandleEvent(CVQEvent* event);

    // Stores the identity; nothing is registered.
    bool SetID(const CVQID& id) {
        m_id = id;
        return true;
    }
    const CVQID& GetID() const { return m_id; }

private:
    CVQID m_id;
};

struct CVQIDHash {
    size_t operator()(const CVQID& id) const {
        const uint32_t key = static_cast<uint32_t>(id.type) * 65536u + static_cast<uint32_t>(id.id);
        return std::hash<uint32_t>()(key);
    }
};

using CIdentityMap = std::unordered_map<CVQID, CIdentity*, CVQIDHash>;
using CDynamicObjectMap = std::unordered_map<CVQID, CVQDynamicObject*, CVQIDHash>;

// Room for a full game before the first growth.
constexpr size_t kIdentityMapCapacity = 8191;

extern CIdentityMap g_identityMap;
extern CDynamicObjectMap g_dynamicObjectMap;
// Type of new run-time identities and the last id handed out.
extern CVQID g_nextDynamicId;
// Set once the generator has been set; the next game's generator then empties the maps.
extern bool g_identityMapsUsed;

// The registered object, the province of a province identity, or null.
CIdentity* LookupIdentity(const CVQID& id);
CVQDynamicObject* LookupDynamicObject(const CVQID& id);

// With the null identity: a new game for the player number. With a scenario header's entry
// and 0: restores the counter when the entry's type is this machine's type.
void SetIDGenerator(const CVQID& id, int playerNumber);
// Empties both maps (the objects are not touched) and sets the generator to null.
void ResetIdentityMaps();
// A saved game's last id of this peer's own type, kept until the world is set up.
void RememberPlayerIdentityCounter(int32_t last);
// Moves the generator to the player's own type, numbering on after the remembered id and every
// registered identity of that type. Player 0 keeps the type the game file was read in.
void UsePlayerIdentityType(int playerNumber);
// A new identity for an AI agent. Agents are made again whenever a game is loaded: taken from
// the game's generator they would move it, and a loaded game would give its next units and
// treaties other identities than the game that was saved.
CVQID NextAIAgentIdentity();
// Record i becomes type 4712 + i with the highest registered id of that type (0 when none).
void InitDynamicTypes(CVQID* records, int count);
