/*
 * Gives the savers of a computer player's agents one common form for units, number lists and
 * areas. Writing and reading mirror each other: SavedUnitEntry makes the pairs ReadSavedUnit
 * takes, and SavedNumberList the list ReadSavedNumbers takes. On resuming, FindSavedUnit or the
 * stricter FindSavedUnitFor turns an identity into a unit, which HandOverSavedUnit can then move
 * to its holder.
 */
#include "ai/AgentSavedParts.h"

#include "ai/AIAgent.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "military/Unit.h"
#include "military/UnitList.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <climits>

CLSList* SavedUnitEntry(const CVQUnit& unit) {
    auto* entry = new CLSList;
    entry->Add(Pair("type", new CLInteger(unit.GetID().type)));
    entry->Add(Pair("id", new CLInteger(unit.GetID().id)));
    return entry;
}

void AddSavedUnits(CLSList& list, const char* key, const CVQUnitList& units) {
    for (auto* node = units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && CVQUnit::IsLiveUnit(node->value) && !node->value->m_deleted)
            list.Add(Pair(key, SavedUnitEntry(*node->value)));
}

CVQID ReadSavedUnit(CScriptReader& reader, const char* block) {
    if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No left curly");
    CVQID id;
    while (reader.NextPairInBlock(block)) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "type")) {
            int type = 0;
            // Checked as an int before the narrowing to 16 bits, where 65537 would otherwise
            // become 1.
            reader.ReadNumberInRange(type, 0, 65533);
            id.type = static_cast<uint16_t>(type);
        } else if (EqualNoCase(key, "id")) {
            reader.ReadNumberInRange(id.id, 0, INT_MAX);
        } else {
            reader.Fail("Computer player unit : Unexpected field");
        }
    }
    return id;
}

bool ReadSavedYesNo(CScriptReader& reader) {
    const CToken& value = reader.GetValue();
    if (!value.Is(kKeywordYes) && !value.Is(kKeywordNo)) reader.Fail("Computer players : yes or no");
    return value.Is(kKeywordYes);
}

void ReadSavedNumbers(CScriptReader& reader, std::vector<int>& numbers) {
    if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No left curly");
    reader.ReadIntListPlain(numbers);
}

CLSList* SavedNumberList(const std::vector<int>& numbers) {
    auto* list = new CLSList;
    for (int value : numbers) list->Add(new CLInteger(value));
    return list;
}

CVQUnit* FindSavedUnit(const CVQID& id) {
    if (id.IsNull()) return nullptr;
    CVQUnit* unit = CVQUnit::Find(id);
    return unit && CVQUnit::IsLiveUnit(unit) && !unit->m_deleted ? unit : nullptr;
}

// The bit test means kinds may combine several kinds of unit.
CVQUnit* FindSavedUnitFor(const CAIAgent& agent, const CVQID& id, int kinds) {
    CVQUnit* unit = FindSavedUnit(id);
    if (!unit || (unit->m_kind & kinds) == 0) return nullptr;
    const int country = agent.GetCountryId();
    const bool commanded = unit->m_owner == country || (unit->IsArmy() && unit->GetControllingCountryId() == country);
    return commanded ? unit : nullptr;
}

void HandOverSavedUnit(CAIAgent& holder, CVQUnit& unit, CVQUnitList& list) {
    // The previous holder's list is touched only if that agent is still live; the pointer on the
    // unit may outlast it.
    if (CAIAgent* previous = unit.m_agent; previous && previous != &holder && CAIAgent::IsLiveAgent(previous)) {
        CVQUnitList* old = unit.IsArmy() ? previous->GetArmyList() : unit.IsAir() ? previous->GetAirList() : previous->GetFleetList();
        if (old) old->Remove(&unit);
    }
    unit.m_agent = &holder;
    // The check keeps a unit from being listed twice when it is handed to the agent that already
    // has it.
    if (!list.Contains(&unit)) list.AddTail(&unit);
}

// For provinces 40, 12 and 31 the result is 12, whatever order the list has. The 0 it starts from
// means nothing found yet, so an area without provinces gives 0 as well.
int SavedAreaPlace(CVQOwnerArea* area) {
    int lowest = 0;
    if (area)
        for (auto* node = area->GetProvinces().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && (lowest == 0 || node->value->GetIndex() < lowest))
                lowest = node->value->GetIndex();
    return lowest;
}
