// Alliances and wars: the three alliances, the running wars with their attacking and defending
// sides (the running wars are the rules database's list), and the rebuild of the relation flags that follow
// from them. Alliances, war sides and wars are found by their dynamic identities.
#pragma once

#include "core/Identity.h"
#include "core/List.h"
#include "core/VQObj.h"

// An alliance, or one side of a war: its members by country id, the leader first.
class CVQAlliance : public CVQObj, public CVQDynamicObject {
public:
    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }

    CList<int>& GetMembers() { return m_members; }
    const CList<int>& GetMembers() const { return m_members; }
    int GetMemberCount() const { return m_members.GetCount(); }
    // The first member's id, or 0 when the alliance is empty.
    int GetLeader() const { return m_members.IsEmpty() ? 0 : m_members.GetHead(); }
    // Active: its flag is set or it has more than one member.
    bool IsActive() const { return m_active || m_members.GetCount() > 1; }
    bool IsMember(int countryId) const { return IsActive() && m_members.Contains(countryId); }
    bool Holds(int countryId) const { return m_members.Contains(countryId); }
    // One of the three fixed alliances of the rules database.
    bool IsFixedAlliance() const;

    bool m_active = false;

private:
    CList<int> m_members;
};

class CVQWar : public CVQObj, public CVQDynamicObject {
public:
    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }

    CVQAlliance& GetAttackers() { return m_attackers; }
    CVQAlliance& GetDefenders() { return m_defenders; }
    const CVQAlliance& GetAttackers() const { return m_attackers; }
    const CVQAlliance& GetDefenders() const { return m_defenders; }

private:
    CVQAlliance m_attackers;
    CVQAlliance m_defenders;
};

// Rebuilds the allied, same-side and at-war flags of every pair of countries.
void RecomputeRelationFlags();
