// The leader table a country keeps (its leaders not yet in service) and the texts of leader
// ranks and traits. The leader itself is declared with the unit, which embeds its default one.
#pragma once

#include "core/List.h"

#include <string>

class CLSList;
class CScriptReader;
class CVQLeader;
struct CVQID;

class CVQLeaderTable : public CList<CVQLeader*> {
public:
    // "leader" or "historicalleader" blocks up to the closing brace, each read into a new leader
    // appended here; any other key ends reading with "LeaderTable : unexpected field".
    int Read(CScriptReader& reader);
    // One "historicalleader" per leader, in list order.
    CLSList* ToScript() const;
};

// The localised rank name of a kind (0 land, 1 naval, 2 air; others land) and rank (0 highest;
// others as 3).
std::string GetRankName(int kind, int rank);
// How many divisions a leader of the kind (0 land, 1 naval, 2 air; others 1) and rank (0 highest;
// others as 3) commands: combat values 30-33 land, 34-37 air, 38-41 naval, by rank.
int CommandLimitOf(int kind, int rank);
// The localised trait name; empty for 31 and above (and below 0).
std::string GetTraitName(int trait);
// The leader registered under the identity; null for anything else.
CVQLeader* FindLeader(const CVQID& id);
// The leader registered under the identity, or still listed among the session's leaders (one
// not yet in service); null for anything else.
CVQLeader* FindKnownLeader(const CVQID& id);
