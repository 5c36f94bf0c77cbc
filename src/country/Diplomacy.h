// Alliances and wars as the event processor sees them: the running wars with their attacking
// and defending sides, and the rebuild of the relation flags that follow from them.
#pragma once

#include "core/List.h"
#include "core/VQObj.h"

// An alliance, or one side of a war: its members by country id, the leader first.
class CVQAlliance {
public:
    CList<int>& GetMembers() { return m_members; }
    const CList<int>& GetMembers() const { return m_members; }

private:
    CList<int> m_members;
};

class CVQWar : public CVQObj {
public:
    CVQAlliance& GetAttackers() { return m_attackers; }
    CVQAlliance& GetDefenders() { return m_defenders; }

private:
    CVQAlliance m_attackers;
    CVQAlliance m_defenders;
};

// The running wars.
extern CList<CVQWar*> g_warList;

// Rebuilds the allied, same-side and at-war flags of every pair of countries.
void RecomputeRelationFlags();
