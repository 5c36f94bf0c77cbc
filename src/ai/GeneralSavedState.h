// The generals' share of a computer-run country's "aistate" block: for each general, told by the
// lowest province of its area, its plan limit, headquarters, pending candidate tick, the identity
// of its unstarted prototype plan, its candidates and the attack plans it runs:
//   general = { place = 812 limit = 2 headquarters = 815 pending = yes prototype = 1630
//               watch = { type = 4712 id = 80 }
//               candidate = { type = Invasion id = 1629 target = 900 priority = 3.5 }
//               plan = { type = Invasion id = 1601 target = 901 priority = 4.0 start = 316600
//                        engaged = no wanted = 12.0 had = 6.0 gathering = 812 state = 0
//                        subcancelled = no army = { type = 4712 id = 81 } watch = { ... }
//                        tick = { hours = 316650 argument = 0 } } }
// A general, province or unit the loaded game does not know any more is passed over.
#pragma once

#include "ai/AISavedState.h"
#include "core/VQID.h"

#include <vector>

class CAIKing;
class CLSList;
class CScriptReader;

struct SGeneralSaved {
    struct SCandidate {
        int type = 0;
        int id = 0;
        int target = 0;
        float priority = 0.0f;
    };
    struct SPlan {
        int type = 0;
        int id = 0;
        int target = 0;
        float priority = 0.0f;
        int start = 0;
        bool engaged = false;
        float wanted = 0.0f, had = 0.0f;
        int gathering = 0;
        int state = 0;
        bool subCancelled = false;
        std::vector<CVQID> armies, watched;
        std::vector<SSavedTick> ticks;
    };
    struct SGeneral {
        int place = 0;
        int limit = 0;
        int headquarters = 0;
        bool pending = false;
        int prototype = 0;
        std::vector<CVQID> watched;
        std::vector<SCandidate> candidates;
        std::vector<SPlan> plans;
    };
    std::vector<SGeneral> generals;
};

class CGeneralSavedState {
public:
    // Adds a "general" entry to the block for each general of the king.
    static void Write(CAIKing& king, CLSList& block);
    // Reads one "general" block (its "{" read); a damaged entry is the reader's error at its line.
    static void Read(CScriptReader& reader, SGeneralSaved& saved);
    // Called once the agents have their identities back: each general's candidates and plans are
    // made again as saved, and the plans take their armies without orders.
    static void Resume(CAIKing& king, const SGeneralSaved& saved);
};
