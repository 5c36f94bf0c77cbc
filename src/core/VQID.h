// CVQID: the identity of an object, a 16-bit type and a 32-bit id. Events are addressed by it,
// saved games refer to objects by it, and the registries turn it back into the object.
#pragma once

#include <cstdint>

class CLID;

struct CVQID {
    uint16_t type = 0;
    int32_t id = 0;

    constexpr CVQID() = default;
    constexpr CVQID(uint16_t type, int32_t id) : type(type), id(id) {}

    void Set(uint16_t newType, int32_t newId) {
        type = newType;
        id = newId;
    }
    void Clear() { Set(0, 0); }
    bool IsNull() const { return type == 0 && id == 0; }
    // A new script node holding the pair, for savers (defined with the script tree).
    CLID* ToScriptNode() const;

    friend constexpr bool operator==(const CVQID& a, const CVQID& b) { return a.type == b.type && a.id == b.id; }
    friend constexpr bool operator!=(const CVQID& a, const CVQID& b) { return !(a == b); }
};

// Objects with run-time identities hold the same layout under this name.
using DynamicID = CVQID;
