// The fronts' share of a computer-run country's "aistate" block, in the order the king keeps
// them. Each front names its identity, priority, start, counters, flags and lists, the records
// of its line and of the enemy provinces before it (as its last tick left them), the units it
// holds in their order, and its ticks:
//   front = { id = 1612 priority = 1000.0 start = 316600 ticks = 3 sinceattack = 2
//             panic = 0 enemydivisions = 4 friendly = 3 own = 12.5 enemy = 10.0 regroup = no
//             facehuman = no evaluated = yes reserve = { type = 4712 id = 80 }
//             airsupport = { 813 } rear = { 790 } nextsteps = { }
//             line = { province = 812 ... neighbours = { 813 } }  enemyline = { province = 900 ... }
//             army = { type = 4712 id = 80 }  air = { type = 4712 id = 91 }
//             tick = { hours = 316650 argument = 0 } }
// A province or unit the loaded game does not know any more is passed over.
#pragma once

#include "ai/AISavedState.h"
#include "core/VQID.h"

#include <vector>

class CAIKing;
class CLSList;
class CScriptReader;

struct SFrontSaved {
    struct SRecord {
        int province = 0;
        int assigned = 0, standing = 0, friendly = 0, sortKey = 0, adjacentEnemy = 0, donorDepth = 0;
        float own = 0.0f, threat = 0.0f, defensibility = 0.0f, threatPerDefence = 0.0f, value = 0.0f;
        bool exposed = false, nearExposed = false, satisfied = false, otherFront = false, noInfrastructure = false;
        std::vector<int> neighbours;
    };
    struct SFront {
        int id = 0;
        float priority = 0.0f;
        int start = 0;
        int tickCount = 0, sinceAttack = 0, panic = 0, enemyDivisions = 0, friendly = 0;
        float own = 0.0f, enemy = 0.0f;
        bool regroup = true, facesHuman = false, evaluated = false;
        std::vector<CVQID> reserve;
        std::vector<int> airSupport, rear, nextSteps;
        std::vector<SRecord> line, enemyLine;
        std::vector<CVQID> armies, air;
        std::vector<SSavedTick> ticks;
    };
    std::vector<SFront> fronts;
};

class CFrontSavedState {
public:
    // Adds a "front" entry to the block for each front of the king.
    static void Write(CAIKing& king, CLSList& block);
    // Reads one "front" block (its "{" read); a damaged entry is the reader's error at its line.
    static void Read(CScriptReader& reader, SFrontSaved& saved);
    // Called once the king's start on the loaded game has run and the agents have their
    // identities back: the fronts are made again as saved and take their units without orders.
    static void Resume(CAIKing& king, const SFrontSaved& saved);
};
