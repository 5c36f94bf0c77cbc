/*
 * Carries one yes/no of the garrison minister across a save. Write adds it when it is set, so a
 * block without it leaves the record's default and Resume sets the flag to false.
 */
#include "ai/GarrisonSavedState.h"

#include "ai/AIKing.h"
#include "ai/AgentSavedParts.h"
#include "ai/operations/GarrisonMinister.h"
#include "core/ScriptTree.h"
#include "persistence/ScriptPair.h"

namespace {

// With no live minister, Write adds nothing and Resume changes nothing.
CAIGarrisonMinister* LiveGarrison(CAIKing& king) {
    CAIGarrisonMinister* minister = king.GetGarrisonMinister();
    return minister && CAIAgent::IsLiveAgent(minister) ? minister : nullptr;
}

}  // namespace

void CGarrisonSavedState::Write(CAIKing& king, CLSList& block) {
    if (const CAIGarrisonMinister* minister = LiveGarrison(king); minister && minister->CapitalWasEmpty())
        block.Add(Pair("capitalempty", YesNo(true)));
}

void CGarrisonSavedState::ReadCapitalEmpty(CScriptReader& reader, SGarrisonSaved& saved) {
    saved.capitalEmpty = ReadSavedYesNo(reader);
}

void CGarrisonSavedState::Resume(CAIKing& king, const SGarrisonSaved& saved) {
    if (CAIGarrisonMinister* minister = LiveGarrison(king)) minister->SetCapitalWasEmpty(saved.capitalEmpty);
}
