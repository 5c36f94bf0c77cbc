// The air marshal's share of a computer-run country's "aistate" block: its air plans and what its
// next ticks and theirs read that the rest of the saved game cannot give back. The block reads
//   airmarshal = {
//       airdivisions = { 4714 3 4714 4 }            (the divisions its order of battle was built of)
//       taskforce = { type = 0 range = 4.0 speed = 300.0 divisions = { 4714 3 } }   (desired)
//       threatened = { 812 }                        (its bases found threatened at its last tick)
//       modifier = { list = navalstrike province = 812 factor = 1.5 addend = 0.0 }
//       request = { list = airsuperiority province = 812 start = 316632 end = 316800
//                   factor = 1.0 addend = 2.0 }
//       wish = { province = 900 wished = 316632 scheduled = 316704 }
//       plan = { type = 58 id = 512 start = 316600 state = 3 base = 812 target = 900
//                units = { 4712 55 } force = { unit = { 4712 55 } type = 1 hours = 316600
//                range = 4.0 speed = 300.0 } tick = { hours = 316650 argument = 0 } }
//       waiting = { type = 57 unit = { 4712 61 } ... }   (a plan a unit waits to be given)
//       held = { 4712 55 4712 57 }                  (the units it holds, in its list's order)
//   }
// Units are written as pairs of identity type and number. A plan adds "startstate" (a regrouped
// unit's reorganize plan), "wish" (the province of an airborne assault's wish), "reserved" and
// "counted" (a nuclear strike's target and whether it counts among the strikes pending). A unit,
// province or division the loaded game does not know any more is passed over.
#pragma once

#include "ai/AISavedState.h"
#include "core/VQID.h"

#include <vector>

class CAIAirMarshal;
class CLSList;
class CScriptReader;
class CVQCountry;

struct SAirMarshalSaved {
    struct SForce {
        CVQID unit;
        int type = -1;  // the index of its type in the marshal's order of battle; -1 none
        int hours = 0;
        float range = 0.0f;
        float speed = 0.0f;
    };
    struct SPlan {
        int type = 0;
        int id = 0;  // 0: a waiting plan, not started
        CVQID unit;  // the unit a waiting plan waits on
        int start = 0;
        int state = 0;
        int startState = 0;
        int base = 0;
        int target = 0;
        int wish = 0;
        int reserved = 0;
        bool counted = false;
        std::vector<CVQID> units;
        SForce force;
        std::vector<SSavedTick> ticks;
    };
    struct SDesired {
        int type = -1;
        float range = 0.0f;
        float speed = 0.0f;
        std::vector<CVQID> divisions;
    };
    struct SModifier {
        bool superiority = false;
        int province = 0;
        float factor = 1.0f;
        float addend = 0.0f;
    };
    struct SRequest {
        bool superiority = false;
        int province = 0;
        int start = 0;
        int end = 0;
        float factor = 1.0f;
        float addend = 0.0f;
    };
    struct SWish {
        int province = 0;
        int wished = 0;
        int scheduled = 0;
    };
    bool airDivisionsGiven = false;
    std::vector<CVQID> airDivisions;
    std::vector<SDesired> desired;
    std::vector<int> threatened;
    std::vector<SModifier> modifiers;
    std::vector<SRequest> requests;
    std::vector<SWish> wishes;
    std::vector<SPlan> plans;
    std::vector<SPlan> waiting;
    std::vector<CVQID> held;
};

class CAirMarshalSavedState {
public:
    static CLSList* Write(CAIAirMarshal& marshal);
    // Reads the block, its "{" read; a damaged entry is the reader's error at its line.
    static void Read(CScriptReader& reader, SAirMarshalSaved& saved);
    // Called once the marshal's start on the loaded game has run and the agents have their
    // identities back: its order of battle, tables, wishes and plans are the saved ones, and its
    // plans hold their units again, without an order sent or a number drawn.
    static void Resume(CAIAirMarshal& marshal, const SAirMarshalSaved& saved);
};

// The air records of the provinces' strength histories, which the air plans' values sample: one
// table for the whole game, held by the block of the first country a computer player runs:
//   strength = { record = { province = 812 country = 12 hours = 316600 air = 1 land = 0 naval = 0
//                           values = { 12 numbers } } }
// each province's records in their queue's order. The land sums are not kept: the hour rebuilds
// them before any agent reads them.
// Whether the country's block holds the table.
bool HoldsStrengthTable(const CVQCountry& country);
CLSList* WriteStrengthTable();
// Reads the table (its "{" read) and keeps it until a computer player resumes the loaded game.
void ReadStrengthTable(CScriptReader& reader);
// The provinces' air records become the table read, once; nothing when none was read.
void ResumeStrengthTable();
// Forgets a table read and not used.
void ForgetStrengthTable();
