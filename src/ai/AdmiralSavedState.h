// The admiral's share of a computer-run country's "aistate" block: what its next ticks read that the
// rest of the saved game cannot give back. The block reads
//   admiral = {
//       size = 5  spare = 0  attackfleets = 1  wantedasw = 1      (its fleet-size targets)
//       base = { 5 21 }  unreachable = { 812 }  destinations = { 1402 }
//       threat = { value = 12.0 area = 31 }                       (highest first)
//       fleet = { role = held type = 4713 id = 55 }               (each role list in its order)
//       plan = { type = NavalASW id = 388 target = 1650 priority = 12.0 start = 316632
//                fleet = { type = 4713 id = 57 } tick = { hours = 316650 argument = 0 } }
//   }
// The roles are "held" (every fleet it holds, in its list's order), "attack", "base", "asw",
// "transport", "submarine" and "retired". A fleet, province or plan the loaded game does not
// know any more is passed over.
#pragma once

#include "ai/AISavedState.h"
#include "core/VQID.h"

#include <vector>

class CAIAdmiral;
class CLSList;
class CScriptReader;

struct SAdmiralSaved {
    struct SFleet {
        int role = 0;
        CVQID id;
    };
    struct SPlan {
        int id = 0;
        int target = 0;
        float priority = 0.0f;
        int start = 0;
        std::vector<CVQID> fleets;
        std::vector<SSavedTick> ticks;
    };
    struct SThreat {
        float value = 0.0f;
        int area = 0;
    };
    int desiredFleetSize = 1;
    int spareShips = 0;
    int attackFleetCount = 0;
    int wantedASWFleets = 0;
    std::vector<int> bases;
    std::vector<int> unreachable;
    std::vector<int> destinations;
    std::vector<SThreat> threats;
    std::vector<SFleet> fleets;
    std::vector<SPlan> plans;
};

class CAdmiralSavedState {
public:
    static CLSList* Write(CAIAdmiral& admiral);
    // Reads the block, its "{" read; a damaged entry is the reader's error at its line.
    static void Read(CScriptReader& reader, SAdmiralSaved& saved);
    // Called once the admiral's start on the loaded game has run and the agents have their
    // identities back: its plans are made again with their saved identities and ticks.
    static void ResumePlans(CAIAdmiral& admiral, const SAdmiralSaved& saved);
    // Then, once every unit is with its saved holder, its role lists and targets are the saved ones.
    static void ResumeRoles(CAIAdmiral& admiral, const SAdmiralSaved& saved);
};
