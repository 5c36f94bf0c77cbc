// The requests' share of a computer-run country's "aistate" block: the requests the king holds,
// kind by kind in its order, each with the plan that made it (0 once the plan gave it up), the
// plans that hold money for the king to draw on, and the request runs it has queued:
//   request = { kind = 2 plan = 1601 amount = 3.0 value = 0 target = 900 flag = 0 transports = 0 }
//   holder = { kind = 0 plan = 1601 }
//   serve = { hours = 316650 kind = 2 }
// A plan the loaded game does not have any more leaves its entries out.
#pragma once

#include <vector>

class CAIKing;
class CLSList;
class CScriptReader;

struct SRequestSaved {
    struct SRequest {
        int kind = -1;
        int plan = 0;
        float amount = 0.0f;
        int value = 0;
        int target = 0;
        int flag = 0;
        int transports = 0;
    };
    struct SHolder {
        int kind = -1;
        int plan = 0;
    };
    struct SServe {
        int hours = 0;
        int kind = -1;
    };
    bool given = false;
    std::vector<SRequest> requests;
    std::vector<SHolder> holders;
    std::vector<SServe> serves;
};

class CRequestSavedState {
public:
    static void Write(CAIKing& king, CLSList& block);
    // Read one "request", "holder" or "serve" block (its "{" read); a damaged entry is the
    // reader's error at its line.
    static void ReadRequest(CScriptReader& reader, SRequestSaved& saved);
    static void ReadHolder(CScriptReader& reader, SRequestSaved& saved);
    static void ReadServe(CScriptReader& reader, SRequestSaved& saved);
    // Called last, once every plan of the king is back: the king's requests, holders and queued
    // runs are the saved ones in place of what its start on the loaded game queued.
    static void Resume(CAIKing& king, const SRequestSaved& saved);
};
