// The map provinces as the core needs them: the province array indexed by province id, each
// province carrying the identity {4, id}. The world map fills the array at start-up.
#pragma once

#include "core/Identity.h"

#include <memory>
#include <vector>

class CProvince : public CIdentity {
public:
    // The province with index id; its identity is {4, id}.
    explicit CProvince(int id) { SetId(kIdTypeProvince, id); }

    int GetIndex() const { return GetID().id; }
};

// The province array; index = province id.
extern std::vector<std::unique_ptr<CProvince>> g_provinces;

int GetProvinceCount();
// The province of that id; null outside the array (ids arrive from saved games and peers).
CProvince* GetProvince(int id);
