// Leader blocks outside the leader itself: one read into a new leader of the session, and the
// leader table (a country's leaders not yet in service) as a block.
#pragma once

#include "core/List.h"

#include <string>

class CLSList;
class CScriptReader;
class CVQLeader;

// A new leader reads the block after its "{"; kept in the session's leader list and answered.
// Null when the block named an existing leader (the values went to it; the new one is freed).
CVQLeader* ReadLeaderBlock(CScriptReader& reader);
// "leader" (or "historicalleader") blocks up to and including the "}" or the end of the input,
// appended to the table; any other key ends reading with "LeaderTable : unexpected field".
int ReadLeaderTable(CScriptReader& reader, CList<CVQLeader*>& table);
CLSList* LeaderTableToScript(const CList<CVQLeader*>& table);
// "db\leaders\leaders<TAG>", no extension.
std::string LeadersFilePath(const char* tag);
