// The sea transports' share of a computer-run country's "aistate" block: the transport
// minister's stops, staging provinces, contested landings and the armies, fleets and escorts it
// holds in their order; and each sea transport plan with the agent it carries an army for:
//   transport = { stop = { province = 1650 transports = 4 waiting = 2 }
//                 staging = { province = 812 present = 3 assigned = 4 transports = 2 coming = 4
//                             target = 900 escort = { type = 4713 id = 57 } }
//                 contested = { 901 } army = { type = 4712 id = 81 } fleet = { ... } escort = { ... } }
//   seaplan = { owner = 1601 id = 1702 target = 900 priority = 1.0 start = 316600
//               route = { 1650 1651 900 } transit = 1650 waiting = yes army = { ... } fleet = { ... }
//               tick = { hours = 316650 argument = 0 } }
// A province, unit or owner the loaded game does not know any more is passed over.
#pragma once

#include "ai/AISavedState.h"
#include "core/VQID.h"

#include <vector>

class CAIKing;
class CLSList;
class CScriptReader;

struct STransportSaved {
    struct SStop {
        int province = 0, transports = 0, waiting = 0;
    };
    struct SStaging {
        int province = 0, present = 0, assigned = 0, transports = 0, coming = 0, target = 0;
        CVQID escort;
    };
    struct SPlan {
        int owner = 0;
        int id = 0;
        int target = 0;
        float priority = 0.0f;
        int start = 0;
        std::vector<int> route;
        int transit = 0;
        bool waiting = true;
        std::vector<CVQID> armies, fleets;
        std::vector<SSavedTick> ticks;
    };
    bool given = false;
    std::vector<SStop> stops;
    std::vector<SStaging> staging;
    std::vector<int> contested;
    std::vector<CVQID> armies, fleets, escorts;
    std::vector<SPlan> plans;
};

class CTransportSavedState {
public:
    // Adds the "transport" entry of the minister and a "seaplan" entry for each sea transport.
    static void Write(CAIKing& king, CLSList& block);
    // Read one "transport" or "seaplan" block (its "{" read); a damaged entry is the reader's
    // error at its line.
    static void ReadMinister(CScriptReader& reader, STransportSaved& saved);
    static void ReadPlan(CScriptReader& reader, STransportSaved& saved);
    // Called once the agents that own sea transports are back: the minister's lists are the
    // saved ones and the sea transports are made again, holding their units without orders.
    static void Resume(CAIKing& king, const STransportSaved& saved);
};
