// The unit's task (139, 30 bytes) and mission (140, 78 bytes) orders: built field by field and
// read back with every field checked, since peers send them.
#pragma once

#include "core/GameDate.h"
#include "core/Identity.h"

#include <cstdint>
#include <memory>

class CVQEvent;

struct STaskOrder {
    int task = 0;      // 0 none, 1 go to the location
    int location = 0;  // province id
};

struct SMissionOrder {
    int type = 0;    // 0..31
    int target = 0;  // province id
    int scope = 0;
    CVQID unit;
    float percentage = 0.0f;
    bool day = true;
    bool night = false;
    CGameDate start;
    CGameDate end;
};

constexpr int kMissionTypeCount = 32;

std::unique_ptr<CVQEvent> MakeTaskEvent(const CVQID& unit, const STaskOrder& order);
std::unique_ptr<CVQEvent> MakeMissionEvent(const CVQID& unit, const SMissionOrder& order);
// False for a short block, a task other than 0 and 1, or a location off the map.
bool DecodeTaskEvent(const CVQEvent& event, STaskOrder& order);
// False for a short block, a type above 31, a target off the map or a percentage that is no
// finite number.
bool DecodeMissionEvent(const CVQEvent& event, SMissionOrder& order);

// The text key of a mission type's name ("MISSION_ATTACK" ...); null for none or out of range.
const char* GetMissionTextKey(int type);
