// CVQCombatList: a list of battles. An owning list (a province's) ends and deletes the battles
// still in it when it is destroyed; a non-owning one only frees its nodes.
#pragma once

#include "core/List.h"

class CVQCombat;

class CVQCombatList : public CList<CVQCombat*> {
public:
    explicit CVQCombatList(bool owning = false) : m_owning(owning) {}
    ~CVQCombatList() override;

    bool IsOwning() const { return m_owning; }

private:
    bool m_owning;
};
