/*
 * Carries a foreign minister's working figures through a saved game in two steps, because the
 * block is read before the country's king takes them up. Reading parses the block into a record
 * held in a table by country index; resuming moves that record out and copies it into the live
 * minister. The table is the only state shared between the two, so reading must come first, and a
 * record can be taken up once. Writing goes straight from the minister to the script tree and
 * needs no record.
 */
#include "ai/ForeignMinisterSavedState.h"

#include "ai/AIKing.h"
#include "ai/ministers/AIForeignMinister.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "persistence/SavedCountryFigures.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"

#include <array>
#include <cfloat>
#include <climits>
#include <memory>

namespace {

// One peace proposal as the minister remembers it, used both for the last one it made and the last
// one it received.
struct SPeaceMemory {
    float value = 0.0f;
    int country = 0;
    bool demanding = false;
};

// The parsed block. The zeros here matter: resuming copies these fields without asking which were
// given, so a key missing from the save sets the minister's figure to zero.
struct SForeignSaved {
    // The best action of its last tick, which a tick that finds none worth more keeps.
    int bestType = 0;
    int bestParameter = 0;
    int bestTarget = 0;
    float bestScore = 0.0f;
    float bestCost = 0.0f;
    float spyBudget = 0.0f;
    float spySpent = 0.0f;
    int lastTarget = 0;
    int lastType = 0;
    int warCandidate = 0;
    float warRating = 0.0f;
    int claimCheck = 0;
    SPeaceMemory own;
    SPeaceMemory received;
    // The country's strength figures as an older save held them here (the country block holds
    // them now).
    bool militaryGiven = false;
    // Meaningful only while militaryGiven is true.
    SStrengthFigures military;
};

// Slots by country index, each owning its record until it is resumed, replaced or forgotten. Slot
// 0 stays empty, since both reading and resuming refuse that index.
std::array<std::unique_ptr<SForeignSaved>, kCountryCount>& PendingForeign() {
    static std::array<std::unique_ptr<SForeignSaved>, kCountryCount> pending;
    return pending;
}

// The three keys must stay those ReadPeaceMemory accepts, as it reports any other.
CLSList* PeaceEntry(float value, int country, bool demanding) {
    auto* entry = new CLSList;
    entry->Add(Pair("value", new CLFloat(value)));
    entry->Add(Pair("country", new CLInteger(country)));
    entry->Add(Pair("demanding", YesNo(demanding)));
    return entry;
}

// Expects the reader to stand on the block's opening brace. Keys may come in any order, and one
// left out keeps the memory's present value.
void ReadPeaceMemory(CScriptReader& reader, const char* block, SPeaceMemory& memory) {
    if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No left curly");
    while (reader.NextPairInBlock(block)) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        if (EqualNoCase(key, "value")) {
            reader.ReadNumberInRange(memory.value, -FLT_MAX, FLT_MAX);
        } else if (EqualNoCase(key, "country")) {
            // Bounded here because resuming hands the number to the minister without another
            // check.
            reader.ReadNumberInRange(memory.country, 0, kCountryCount - 1);
        } else if (EqualNoCase(key, "demanding")) {
            // A value that is neither word is reported rather than quietly taken for no.
            if (!value.Is(kKeywordYes) && !value.Is(kKeywordNo)) reader.Fail("Computer player peace : yes or no");
            memory.demanding = value.Is(kKeywordYes);
        } else {
            reader.Fail("Computer player peace : Unexpected field");
        }
    }
}

// The result of the read decides militaryGiven, and with it whether resuming touches the country's
// strengths at all.
void ReadMilitary(CScriptReader& reader, SForeignSaved& saved) {
    if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No left curly");
    // A damaged figure leaves the count the start made.
    saved.militaryGiven = ReadStrengthFigures(reader, "military", saved.military);
}

}  // namespace

// Gives null for a minister that is missing, no longer live or not active; the live check comes
// before the first use of the pointer. No military block is written, although the reader still
// accepts one.
CLSList* WriteForeignMinisterState(CAIKing& king) {
    CAIForeignMinister* minister = king.GetForeignMinister();
    if (!minister || !CAIAgent::IsLiveAgent(minister) || !minister->IsActive()) return nullptr;
    auto* list = new CLSList;
    list->Add(Pair("besttype", new CLInteger(minister->bestActionType)));
    list->Add(Pair("bestparameter", new CLInteger(minister->bestActionParameter)));
    list->Add(Pair("besttarget", new CLInteger(minister->bestActionTarget)));
    list->Add(Pair("bestscore", new CLFloat(minister->bestActionScore)));
    list->Add(Pair("bestcost", new CLFloat(minister->bestActionCost)));
    list->Add(Pair("spybudget", new CLFloat(minister->spyBudget)));
    list->Add(Pair("spyspent", new CLFloat(minister->spyMoneySpent)));
    list->Add(Pair("lasttarget", new CLInteger(minister->lastTarget)));
    list->Add(Pair("lasttype", new CLInteger(minister->lastType)));
    list->Add(Pair("warcandidate", new CLInteger(minister->warCandidate)));
    list->Add(Pair("warrating", new CLFloat(minister->warCandidateRating)));
    list->Add(Pair("claimcheck", new CLInteger(minister->lastClaimCheck)));
    list->Add(Pair("ownpeace",
                   PeaceEntry(minister->lastOwnPeaceValue, minister->lastOwnPeaceTarget, minister->lastOwnPeaceDemanding)));
    list->Add(Pair("receivedpeace", PeaceEntry(minister->lastReceivedPeaceValue, minister->lastReceivedPeaceSender,
                                               minister->lastReceivedPeaceDemanding)));
    return list;
}

// Fills a private record first and files it under the country only when the whole block has been
// read.
void ReadForeignMinisterState(CScriptReader& reader, const CVQCountry& country) {
    auto saved = std::make_unique<SForeignSaved>();
    while (reader.NextPairInBlock("foreignminister")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "besttype"))
            reader.ReadNumberInRange(saved->bestType, INT_MIN, INT_MAX);
        else if (EqualNoCase(key, "bestparameter"))
            reader.ReadNumberInRange(saved->bestParameter, INT_MIN, INT_MAX);
        else if (EqualNoCase(key, "besttarget"))
            reader.ReadNumberInRange(saved->bestTarget, INT_MIN, INT_MAX);
        else if (EqualNoCase(key, "bestscore"))
            reader.ReadNumberInRange(saved->bestScore, -FLT_MAX, FLT_MAX);
        else if (EqualNoCase(key, "bestcost"))
            reader.ReadNumberInRange(saved->bestCost, -FLT_MAX, FLT_MAX);
        else if (EqualNoCase(key, "spybudget"))
            reader.ReadNumberInRange(saved->spyBudget, -FLT_MAX, FLT_MAX);
        else if (EqualNoCase(key, "spyspent"))
            reader.ReadNumberInRange(saved->spySpent, -FLT_MAX, FLT_MAX);
        else if (EqualNoCase(key, "lasttarget"))
            reader.ReadNumberInRange(saved->lastTarget, INT_MIN, INT_MAX);
        else if (EqualNoCase(key, "lasttype"))
            reader.ReadNumberInRange(saved->lastType, INT_MIN, INT_MAX);
        else if (EqualNoCase(key, "warcandidate"))
            reader.ReadNumberInRange(saved->warCandidate, 0, kCountryCount - 1);
        else if (EqualNoCase(key, "warrating"))
            reader.ReadNumberInRange(saved->warRating, -FLT_MAX, FLT_MAX);
        else if (EqualNoCase(key, "claimcheck"))
            reader.ReadNumberInRange(saved->claimCheck, INT_MIN, INT_MAX);
        else if (EqualNoCase(key, "ownpeace"))
            ReadPeaceMemory(reader, "ownpeace", saved->own);
        else if (EqualNoCase(key, "receivedpeace"))
            ReadPeaceMemory(reader, "receivedpeace", saved->received);
        else if (EqualNoCase(key, "military"))
            ReadMilitary(reader, *saved);
        else
            reader.Fail("Computer player foreign minister : Unexpected field");
    }
    // A second block for the same country replaces the first. With an index outside 1 to
    // kCountryCount - 1 the block is still consumed, but its figures are dropped.
    const int index = country.GetIndex();
    if (index > 0 && index < kCountryCount) PendingForeign()[static_cast<size_t>(index)] = std::move(saved);
}

// Needs the king's minister to exist already, since it overwrites that minister's figures and
// creates nothing.
void ResumeForeignMinisterState(CAIKing& king) {
    const int index = king.GetCountryId();
    if (index <= 0 || index >= kCountryCount) return;
    // The record leaves its slot before the minister is checked, so it is used or discarded on
    // this call, and a second call for the same country finds nothing.
    const std::unique_ptr<SForeignSaved> saved = std::move(PendingForeign()[static_cast<size_t>(index)]);
    CAIForeignMinister* minister = king.GetForeignMinister();
    if (!saved || !minister || !CAIAgent::IsLiveAgent(minister)) return;
    minister->bestActionType = saved->bestType;
    minister->bestActionParameter = saved->bestParameter;
    minister->bestActionTarget = saved->bestTarget;
    minister->bestActionScore = saved->bestScore;
    minister->bestActionCost = saved->bestCost;
    minister->spyBudget = saved->spyBudget;
    minister->spyMoneySpent = saved->spySpent;
    minister->lastTarget = saved->lastTarget;
    minister->lastType = saved->lastType;
    minister->warCandidate = saved->warCandidate;
    minister->warCandidateRating = saved->warRating;
    minister->lastClaimCheck = saved->claimCheck;
    minister->lastOwnPeaceValue = saved->own.value;
    minister->lastOwnPeaceTarget = saved->own.country;
    minister->lastOwnPeaceDemanding = saved->own.demanding;
    minister->lastReceivedPeaceValue = saved->received.value;
    minister->lastReceivedPeaceSender = saved->received.country;
    minister->lastReceivedPeaceDemanding = saved->received.demanding;
    // Without figures from an older save the strengths the country already has are left alone.
    if (CVQAI* country = minister->GetCountry(); country && saved->militaryGiven) {
        country->landStrength = saved->military.land;
        country->navalStrength = saved->military.naval;
        country->airStrength = saved->military.air;
        country->readyFighters = saved->military.fighters;
    }
}

// Empties the slots no king has taken up; otherwise a later game could resume them for whichever
// country has the same index.
void ForgetForeignMinisterStates() {
    for (auto& saved : PendingForeign()) saved.reset();
}
