/*
 * Saves which armies the king and his garrison minister hold, and gives them back after a load.
 * The two readers fill SHolderSaved entry by entry, and Resume hands back the king's armies before
 * the minister's.
 */
#include "ai/HolderSavedState.h"

#include "ai/AIKing.h"
#include "ai/AgentSavedParts.h"
#include "ai/operations/GarrisonMinister.h"
#include "core/ScriptTree.h"
#include "military/Unit.h"
#include "military/UnitList.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"

namespace {

CAIAgent* LiveGarrisonMinister(CAIKing& king) {
    CAIGarrisonMinister* minister = king.GetGarrisonMinister();
    return minister && CAIAgent::IsLiveAgent(minister) ? minister : nullptr;
}

// The saved armies join the holder's list at its tail in the saved order; an army the start gave
// to another agent leaves that agent's list.
void HandBack(CAIAgent& holder, const std::vector<CVQID>& armies) {
    CVQUnitList* list = holder.GetArmyList();
    if (!list) return;
    for (const CVQID& id : armies) {
        CVQUnit* unit = FindSavedUnitFor(holder, id, kUnitLand);
        if (!unit) continue;
        HandOverSavedUnit(holder, *unit, *list);
        // Moving the unit to the tail makes the list end in the saved order: a holder with B C A
        // and saved A B ends with C A B.
        list->Remove(unit);
        list->AddTail(unit);
    }
}

}  // namespace

void CHolderSavedState::Write(CAIKing& king, CLSList& block) {
    AddSavedUnits(block, "kingarmy", *king.GetArmyList());
    if (CAIAgent* garrison = LiveGarrisonMinister(king))
        if (const CVQUnitList* armies = garrison->GetArmyList()) AddSavedUnits(block, "garrisonarmy", *armies);
}

void CHolderSavedState::ReadKingArmy(CScriptReader& reader, SHolderSaved& saved) {
    saved.given = true;
    // An entry with a null identity adds no army but still marks the record as given.
    if (const CVQID id = ReadSavedUnit(reader, "kingarmy"); !id.IsNull()) saved.king.push_back(id);
}

void CHolderSavedState::ReadGarrisonArmy(CScriptReader& reader, SHolderSaved& saved) {
    saved.given = true;
    if (const CVQID id = ReadSavedUnit(reader, "garrisonarmy"); !id.IsNull()) saved.garrison.push_back(id);
}

void CHolderSavedState::Resume(CAIKing& king, const SHolderSaved& saved) {
    if (!saved.given) return;
    HandBack(king, saved.king);
    if (CAIAgent* garrison = LiveGarrisonMinister(king)) HandBack(*garrison, saved.garrison);
}
