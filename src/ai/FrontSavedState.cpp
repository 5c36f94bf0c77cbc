/*
 * Saves the fronts of a computer-run king and rebuilds them on load. Writing walks the live fronts
 * into script blocks; reading gathers each block into plain records that hold numbers and unit ids
 * instead of pointers; resuming turns those records into new fronts owned by the king. Pointers
 * are restored last, because a neighbour can be linked only once the record it names exists. Three
 * tables pair each script key with its saved and its live member, and all three stages loop over
 * them, so one row covers writing, reading and restoring a field.
 */
#include "ai/FrontSavedState.h"

#include "ai/AIKing.h"
#include "ai/AgentSavedParts.h"
#include "ai/operations/Front.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "military/Unit.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <cfloat>
#include <climits>

namespace {

using SFrontRecord = SFrontSaved::SRecord;

// The numbers and flags of a line record, by the key each is saved under.
struct SFrontIntField {
    // The key is the same in the script for writing and reading; changing it makes older saves
    // fail on an unexpected field.
    const char* key;
    int SFrontRecord::*saved;
    int CFrontProvince::*held;
};
// Keys must differ across the three tables and from "province" and "neighbours", since the reader
// gives a pair to the first match and tries no other.
constexpr SFrontIntField kFrontIntFields[] = {
    {"assigned", &SFrontRecord::assigned, &CFrontProvince::assignedDivisions},
    {"standing", &SFrontRecord::standing, &CFrontProvince::standingDivisions},
    {"friendly", &SFrontRecord::friendly, &CFrontProvince::friendlyNeighbours},
    {"sortkey", &SFrontRecord::sortKey, &CFrontProvince::sortKey},
    {"adjacentenemy", &SFrontRecord::adjacentEnemy, &CFrontProvince::adjacentEnemyDivisions},
    {"donordepth", &SFrontRecord::donorDepth, &CFrontProvince::donorDepth},
};
// The same pairing for fractional figures, kept apart because a member pointer is bound to its
// type.
struct SFrontFloatField {
    const char* key;
    float SFrontRecord::*saved;
    float CFrontProvince::*held;
};
constexpr SFrontFloatField kFrontFloatFields[] = {
    {"own", &SFrontRecord::own, &CFrontProvince::ownStrength},
    {"threat", &SFrontRecord::threat, &CFrontProvince::threat},
    {"defensibility", &SFrontRecord::defensibility, &CFrontProvince::defensibility},
    {"perdefence", &SFrontRecord::threatPerDefence, &CFrontProvince::threatPerDefence},
    {"value", &SFrontRecord::value, &CFrontProvince::value},
};
// The same pairing for flags, which the script holds as yes or no.
struct SFrontFlagField {
    const char* key;
    bool SFrontRecord::*saved;
    bool CFrontProvince::*held;
};
constexpr SFrontFlagField kFrontFlagFields[] = {
    {"exposed", &SFrontRecord::exposed, &CFrontProvince::exposed},
    {"nearexposed", &SFrontRecord::nearExposed, &CFrontProvince::nearExposed},
    {"satisfied", &SFrontRecord::satisfied, &CFrontProvince::attackSatisfied},
    {"otherfront", &SFrontRecord::otherFront, &CFrontProvince::adjacentToOtherFront},
    {"noinfrastructure", &SFrontRecord::noInfrastructure, &CFrontProvince::noEnemyInfrastructure},
};

// A node may still be linked while marked as removed, so such nodes are passed over and do not
// come back to life in the save.
std::vector<int> FrontNumbers(const CList<int>& list) {
    std::vector<int> numbers;
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (!node->removed) numbers.push_back(node->value);
    return numbers;
}

// Clears the list first, so the saved numbers replace whatever the new front already put there
// instead of adding to it.
void FillFrontNumbers(CList<int>& list, const std::vector<int>& numbers) {
    list.RemoveAll();
    for (int value : numbers) list.AddTail(value);
}

// Neighbours are pointers to other records, which mean nothing in a file, so each is written as
// its province number: a record beside those of provinces 12 and 14 saves the list 12, 14.
CLSList* FrontRecordEntry(const CFrontProvince& record) {
    auto* entry = new CLSList;
    entry->Add(Pair("province", new CLInteger(record.province)));
    for (const auto& field : kFrontIntFields) entry->Add(Pair(field.key, new CLInteger(record.*field.held)));
    for (const auto& field : kFrontFloatFields) entry->Add(Pair(field.key, new CLFloat(record.*field.held)));
    for (const auto& field : kFrontFlagFields) entry->Add(Pair(field.key, YesNo(record.*field.held)));
    std::vector<int> neighbours;
    for (auto* node = record.neighbours.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) neighbours.push_back(node->value->province);
    entry->Add(Pair("neighbours", SavedNumberList(neighbours)));
    return entry;
}

// Each record becomes its own pair under the same repeated key, in list order; the reader appends
// them in that order again.
void AddFrontRecords(CLSList& list, const char* key, const CList<CFrontProvince*>& records) {
    for (auto* node = records.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) list.Add(Pair(key, FrontRecordEntry(*node->value)));
}

// Reads one record and appends it, so it runs once for each repeated key. The block name is passed
// in because the front's own line and the enemy line share this format.
void ReadFrontRecord(CScriptReader& reader, const char* block, std::vector<SFrontRecord>& records) {
    if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No left curly");
    SFrontRecord record;
    while (reader.NextPairInBlock(block)) {
        const char* key = reader.GetKey().GetText();
        bool known = false;
        if (EqualNoCase(key, "province")) {
            reader.ReadNumberInRange(record.province, 1, INT_MAX);
            known = true;
        } else if (EqualNoCase(key, "neighbours")) {
            ReadSavedNumbers(reader, record.neighbours);
            known = true;
        }
        // The known flag also keeps the later tables from looking at a pair that has been taken.
        for (const auto& field : kFrontIntFields)
            if (!known && EqualNoCase(key, field.key)) {
                reader.ReadNumberInRange(record.*field.saved, INT_MIN, INT_MAX);
                known = true;
            }
        for (const auto& field : kFrontFloatFields)
            if (!known && EqualNoCase(key, field.key)) {
                reader.ReadNumberInRange(record.*field.saved, -FLT_MAX, FLT_MAX);
                known = true;
            }
        for (const auto& field : kFrontFlagFields)
            if (!known && EqualNoCase(key, field.key)) {
                record.*field.saved = ReadSavedYesNo(reader);
                known = true;
            }
        if (!known) reader.Fail("Computer player front province : Unexpected field");
    }
    // The province number is what identifies a record when it is restored, so one without a
    // positive number is left out.
    if (record.province > 0) records.push_back(std::move(record));
}

// Works in two ways. With a front, AddProvince supplies the record and is relied on to put it in
// the line; without one, as for enemy records, the record is created here and appended to the
// given list. Neighbours are left for RestoreFrontNeighbours.
void RestoreFrontRecords(CList<CFrontProvince*>& records, const std::vector<SFrontRecord>& saved, CFront* front) {
    for (const SFrontRecord& entry : saved) {
        // A province the map does not have is skipped, and the rest of the line is still restored.
        if (!GetProvince(entry.province)) continue;
        CFrontProvince* record = front ? front->AddProvince(entry.province) : new CFrontProvince(entry.province);
        if (!front) records.AddTail(record);
        // Copied after the record is made, so the saved figures win over any it was created with.
        for (const auto& field : kFrontIntFields) record->*field.held = entry.*field.saved;
        for (const auto& field : kFrontFloatFields) record->*field.held = entry.*field.saved;
        for (const auto& field : kFrontFlagFields) record->*field.held = entry.*field.saved;
    }
}

// Neighbours name records of the front's line, once every record is there.
void RestoreFrontNeighbours(CFront& front, CList<CFrontProvince*>& records, const std::vector<SFrontRecord>& saved) {
    // The saved entry is matched to its record by province number, not by position, because
    // skipped provinces would shift the positions.
    for (const SFrontRecord& entry : saved) {
        CFrontProvince* record = nullptr;
        for (auto* node = records.GetHeadNode(); node && !record; node = node->next)
            if (!node->removed && node->value && node->value->province == entry.province) record = node->value;
        if (!record) continue;
        // The lookup goes to the front's line for enemy records too. If an enemy record saved
        // neighbours 12 and 14 and province 14 was not restored, it is linked to 12 alone.
        for (int id : entry.neighbours)
            if (CFrontProvince* neighbour = front.FindProvince(id)) record->neighbours.AddTail(neighbour);
    }
}

}  // namespace

// Adds one "front" pair to the block for each front that is live, active and not cancelled; the
// others are left out and so do not exist after a load.
void CFrontSavedState::Write(CAIKing& king, CLSList& block) {
    for (CFront* front : king.GetFronts()) {
        if (!front || !CAIAgent::IsLiveAgent(front) || !front->IsActive() || front->IsCancelled()) continue;
        auto* list = new CLSList;
        list->Add(Pair("id", new CLInteger(front->GetID().id)));
        list->Add(Pair("priority", new CLFloat(front->m_priority)));
        // The date is saved as a count of hours, which Resume turns back into a date.
        list->Add(Pair("start", new CLInteger(front->m_startDate.GetTotalHours())));
        list->Add(Pair("ticks", new CLInteger(front->tickCount)));
        list->Add(Pair("sinceattack", new CLInteger(front->ticksSinceAttack)));
        list->Add(Pair("panic", new CLInteger(front->panicArmed)));
        list->Add(Pair("enemydivisions", new CLInteger(front->enemyDivisions)));
        list->Add(Pair("friendly", new CLInteger(front->friendlyNeighbourTotal)));
        list->Add(Pair("own", new CLFloat(front->ownStrength)));
        list->Add(Pair("enemy", new CLFloat(front->enemyStrength)));
        list->Add(Pair("regroup", YesNo(front->regroup)));
        list->Add(Pair("facehuman", YesNo(front->facesHuman)));
        list->Add(Pair("evaluated", YesNo(front->evaluatedOnce)));
        // The reserve holds unit ids rather than pointers, so each is looked up first, and an id
        // whose unit is not found is left out.
        for (auto* node = front->reserve.GetHeadNode(); node; node = node->next)
            if (!node->removed)
                if (CVQUnit* unit = FindSavedUnit(node->value)) list->Add(Pair("reserve", SavedUnitEntry(*unit)));
        list->Add(Pair("airsupport", SavedNumberList(FrontNumbers(front->airSupportProvinces))));
        list->Add(Pair("rear", SavedNumberList(FrontNumbers(front->rearProvinces))));
        list->Add(Pair("nextsteps", SavedNumberList(FrontNumbers(front->enemyNextSteps))));
        AddFrontRecords(*list, "line", front->GetProvinces());
        AddFrontRecords(*list, "enemyline", front->GetEnemyRecords());
        AddSavedUnits(*list, "army", front->m_armies);
        AddSavedUnits(*list, "air", front->m_airUnits);
        // The front's ticks are saved with it because Resume skips the start that would otherwise
        // schedule the first one.
        AddTickEntries(*list, *front);
        block.Add(Pair("front", list));
    }
}

// Reads one front, with its opening brace already consumed, and appends it to the saved ones. The
// order of the keys does not matter, as nothing is looked up until Resume; repeated keys such as
// "line", "army" and "tick" add one entry each.
void CFrontSavedState::Read(CScriptReader& reader, SFrontSaved& saved) {
    SFrontSaved::SFront front;
    while (reader.NextPairInBlock("front")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "id"))
            reader.ReadNumberInRange(front.id, 1, INT_MAX);
        else if (EqualNoCase(key, "priority"))
            reader.ReadNumberInRange(front.priority, -FLT_MAX, FLT_MAX);
        else if (EqualNoCase(key, "start"))
            reader.ReadNumberInRange(front.start, 0, INT_MAX);
        else if (EqualNoCase(key, "ticks"))
            reader.ReadNumberInRange(front.tickCount, 0, INT_MAX);
        else if (EqualNoCase(key, "sinceattack"))
            reader.ReadNumberInRange(front.sinceAttack, 0, INT_MAX);
        else if (EqualNoCase(key, "panic"))
            reader.ReadNumberInRange(front.panic, INT_MIN, INT_MAX);
        else if (EqualNoCase(key, "enemydivisions"))
            reader.ReadNumberInRange(front.enemyDivisions, 0, INT_MAX);
        else if (EqualNoCase(key, "friendly"))
            reader.ReadNumberInRange(front.friendly, 0, INT_MAX);
        else if (EqualNoCase(key, "own"))
            reader.ReadNumberInRange(front.own, -FLT_MAX, FLT_MAX);
        else if (EqualNoCase(key, "enemy"))
            reader.ReadNumberInRange(front.enemy, -FLT_MAX, FLT_MAX);
        else if (EqualNoCase(key, "regroup"))
            front.regroup = ReadSavedYesNo(reader);
        else if (EqualNoCase(key, "facehuman"))
            front.facesHuman = ReadSavedYesNo(reader);
        else if (EqualNoCase(key, "evaluated"))
            front.evaluated = ReadSavedYesNo(reader);
        else if (EqualNoCase(key, "reserve"))
            front.reserve.push_back(ReadSavedUnit(reader, "reserve"));
        else if (EqualNoCase(key, "airsupport"))
            ReadSavedNumbers(reader, front.airSupport);
        else if (EqualNoCase(key, "rear"))
            ReadSavedNumbers(reader, front.rear);
        else if (EqualNoCase(key, "nextsteps"))
            ReadSavedNumbers(reader, front.nextSteps);
        else if (EqualNoCase(key, "line"))
            ReadFrontRecord(reader, "line", front.line);
        else if (EqualNoCase(key, "enemyline"))
            ReadFrontRecord(reader, "enemyline", front.enemyLine);
        else if (EqualNoCase(key, "army"))
            front.armies.push_back(ReadSavedUnit(reader, "army"));
        else if (EqualNoCase(key, "air"))
            front.air.push_back(ReadSavedUnit(reader, "air"));
        else if (EqualNoCase(key, "tick")) {
            // The ticks are only collected here; Resume passes them to RestoreAgent together with
            // the id.
            if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No left curly");
            ReadTickEntry(reader, front.ticks);
        } else
            reader.Fail("Computer player front : Unexpected field");
    }
    // The id is required because RestoreAgent needs it to give the new front its old identity.
    if (front.id <= 0) reader.Fail("Computer player front : No id");
    saved.fronts.push_back(std::move(front));
}

// Rebuilds each front in a fixed order: identity and ticks, then registration with the king, plain
// figures, province records, neighbour links, and units last.
void CFrontSavedState::Resume(CAIKing& king, const SFrontSaved& saved) {
    for (const SFrontSaved::SFront& entry : saved.fronts) {
        auto* front = new CFront(&king);
        front->SetOwner(&king);
        // This comes before the front joins the king's peons and fronts, so a front that cannot be
        // restored is simply deleted and the next one is tried.
        if (!RestoreAgent(*front, entry.id, entry.ticks)) {
            delete front;
            continue;
        }
        king.AddPeon(front);
        // Active as its start left it, without the start's first tick: the saved ticks stand.
        front->CAIAgent::Start();
        // Priority and start date are set after the start, so the saved values replace anything it
        // stamped.
        front->m_priority = entry.priority;
        front->m_startDate.SetFromHours(entry.start);
        // The king keeps its fronts in a list of their own besides its peons, so the front has to
        // be entered in both.
        king.m_fronts.push_back(front);
        front->tickCount = entry.tickCount;
        front->ticksSinceAttack = entry.sinceAttack;
        front->panicArmed = entry.panic;
        front->enemyDivisions = entry.enemyDivisions;
        front->friendlyNeighbourTotal = entry.friendly;
        front->ownStrength = entry.own;
        front->enemyStrength = entry.enemy;
        front->regroup = entry.regroup;
        front->facesHuman = entry.facesHuman;
        front->evaluatedOnce = entry.evaluated;
        FillFrontNumbers(front->airSupportProvinces, entry.airSupport);
        FillFrontNumbers(front->rearProvinces, entry.rear);
        FillFrontNumbers(front->enemyNextSteps, entry.nextSteps);
        // Both sets of records must be in place before the two neighbour passes below. The enemy
        // records are given no front, so they do not join its own line.
        RestoreFrontRecords(front->GetProvinces(), entry.line, front);
        RestoreFrontRecords(front->GetEnemyRecords(), entry.enemyLine, nullptr);
        RestoreFrontNeighbours(*front, front->GetProvinces(), entry.line);
        RestoreFrontNeighbours(*front, front->GetEnemyRecords(), entry.enemyLine);
        // The home area is not saved: the area a front was made for may since have been merged
        // away (its pointer left behind), and nothing reads it; a load gives the line's first, as
        // a merge does.
        front->homeArea = front->GetFirstArea();
        // Saved units are looked up by id and expected kind, land for armies and air for air
        // units; one that is not found is dropped without giving up the front.
        for (const CVQID& id : entry.armies)
            if (CVQUnit* unit = FindSavedUnitFor(*front, id, kUnitLand)) HandOverSavedUnit(*front, *unit, front->m_armies);
        for (const CVQID& id : entry.air)
            if (CVQUnit* unit = FindSavedUnitFor(*front, id, kUnitAir)) HandOverSavedUnit(*front, *unit, front->m_airUnits);
        // The id itself goes back into the reserve once it resolves to a land unit for this front;
        // no unit is handed over here, unlike the two lists above.
        for (const CVQID& id : entry.reserve)
            if (FindSavedUnitFor(*front, id, kUnitLand)) front->reserve.AddTail(id);
    }
}
