/*
 * Turns the two modifier scripts into item lists, one per kind, and folds a list into a single
 * number on demand. The readers walk a file's top level, build a record from a personality or idea
 * block, and move its items into the list of their kind, tagged with the record's id.
 * Personalities have to be read before ideas, whose ids count on from them. A sum packs its
 * question into SModifierArgs, asks the items of one list whether they count, and combines those
 * that do. Combine modes are looked up while summing, so a mode may stand in the file after the
 * items it governs.
 */
#include "rules/Modifiers.h"

#include "core/Diagnostics.h"
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "persistence/ScriptReader.h"
#include "rules/Personality.h"

#include <algorithm>
#include <cstring>

CModifiers g_modifiers;

namespace {

// The index is the EModifierCombine value. ModeFromText reads the table one way and ToScript the
// other, so the order must follow the enum.
constexpr const char* kModeKeywords[] = {"additive", "multiplicative", "minimum", "maximum"};

// The search starts at 1 because "additive" needs no match: it is the answer for any word not
// found, so a misspelt mode also gives kCombineAdditive.
int ModeFromText(const char* text) {
    for (int mode = 1; mode < 4; ++mode)
        if (EqualNoCase(kModeKeywords[mode], text)) return mode;
    return kCombineAdditive;
}

// Reads a top level to the end of its file; `takeKey` answers false for a key it does not know.
template <class TakeKey>
void ReadTopLevel(CScriptReader& reader, TakeKey takeKey) {
    for (;;) {
        const int result = reader.ReadAssignment();
        // A result other than 1 carries no assignment to hand on. It ends the loop if the reader
        // says the top level is over; otherwise reading goes on with the next one.
        if (result != 1) {
            if (reader.EndsTopLevel()) return;
            continue;
        }
        if (!takeKey(reader.GetKey().GetText(), reader.GetValue().Is(kTokenOpenBrace)))
            reader.Fail("unknown lhs in modifiers file");
    }
}

// Reads a personality or idea block body; `idea` selects the idea keys.
CMinisterPersonality ReadOwnerBlock(CModifiers& db, CScriptReader& reader, int id, bool idea) {
    CMinisterPersonality record;
    record.isIdea = idea;
    record.id = id;
    // A block without "minister_position" keeps this "none" value, which depends on whether the
    // record is an idea or a personality.
    record.position = idea ? kNoIdeaSlot : kNoPosition;
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        if (EqualNoCase(key, "personality_string")) {
            record.personalityString = value.GetText();
        } else if (EqualNoCase(key, "name")) {
            record.nameKey = value.GetText();
        } else if (EqualNoCase(key, "desc")) {
            record.descKey = value.GetText();
        } else if (EqualNoCase(key, "minister_position")) {
            record.position =
                idea ? IdeaSlotFromText(value.GetText()) : MinisterPositionFromText(value.GetText());
        } else if (idea && EqualNoCase(key, "picture")) {
            // A number, an opening brace or a text of 64 or more characters is passed over without
            // an error, and the picture stays as it was.
            if (!value.Is(kTokenNumber) && !value.Is(kTokenOpenBrace) && std::strlen(value.GetText()) < 64)
                record.picture = value.GetText();
        } else if (idea && EqualNoCase(key, "category")) {
            // An unknown word comes back as category 4, so it is stored like "market_liberal". The
            // search below keeps a category from being listed twice.
            const int category = MinisterCategoryFromText(value.GetText());
            if (std::find(record.categories.begin(), record.categories.end(), category) ==
                record.categories.end())
                record.categories.push_back(category);
        } else if (EqualNoCase(key, "modifier") && value.Is(kTokenOpenBrace)) {
            // This call reads on through the block's closing brace, so key and value of the
            // current pair are not used after it.
            std::unique_ptr<CMinisterModifierItem> item = ReadModifierItem(reader);
            // A block that makes no item has still been read to its end, so the loop can go
            // straight on to the next key.
            if (!item) continue;
            // The id and isIdea tie the item to its record. The record itself holds no items;
            // ToScript finds them again by these two fields.
            item->ownerId = id;
            item->isIdea = idea;
            const int kind = item->kind;
            db.lists[kind].push_back(std::move(item));
        } else {
            reader.Fail("unknown lhs in modifiers file");
        }
    }
    return record;
}

// The record at index 0 of either table. It takes id 0, which is why the blocks read from the
// files are numbered from higher ids and ToScript can leave it out.
CMinisterPersonality BuiltIn(bool idea) {
    CMinisterPersonality record;
    record.isIdea = false;
    record.id = 0;
    record.position = idea ? kNoIdeaSlot : kNoPosition;
    record.personalityString = "none";
    record.nameKey = "NPERSONALITY_NONE";
    record.descKey = "DPERSONALITY_NONE";
    if (idea) record.picture = "policy_none";
    return record;
}

// Reads one of the two files; a file that can not be opened has been reported and is left out.
template <class ReadFile>
void LoadFile(const char* path, ReadFile read) {
    CScriptReader reader;
    // One file failing to open does not stop the other from being loaded, since Load calls this
    // once for each.
    if (!reader.Open(path, "r")) return;
    read(reader);
    reader.Close();
}

}  // namespace

void CModifiers::Load() {
    LoadFile("db\\ministers\\minister_modifiers.txt",
             [](CScriptReader& r) { g_modifiers.ReadModifiersFile(r); });
    LoadFile("db\\Ideas\\Ideas.txt", [](CScriptReader& r) { g_modifiers.ReadIdeasFile(r); });
}

// The tables go with the items: a later Load would otherwise append to them, numbering the
// new items after the old records, so that no minister's or idea's modifiers would count.
void CModifiers::Unload() {
    g_modifiers.Clear();
    g_personalities.clear();
    g_ideas.clear();
}

// Empties the lists, which deletes the items they own, and sets the modes back to 0, additive. The
// personality and idea tables are left alone; Unload clears those as well.
void CModifiers::Clear() {
    for (CModifierList& list : lists) list.clear();
    std::fill(std::begin(combineMode), std::end(combineMode), 0);
}

int CModifiers::ReadModifiersFile(CScriptReader& reader) {
    ReadTopLevel(reader, [&](const char* key, bool block) {
        if (EqualNoCase(key, "minister_modifiers")) {
            // A value that is not a block is accepted and ignored, here and for the personalities
            // below.
            if (!block) return true;
            while (reader.NextPair()) {
                // An unknown word gives 47, one past the end of combineMode. It has no keyword, so
                // the check below also keeps the index in range.
                const int kind = ModifierTypeFromText(reader.GetKey().GetText());
                // A word that names no kind has no mode to set.
                if (!ModifierKeywordFromType(kind)) {
                    ShowCriticalError("Unknown modifier kind in modifiers file: %s\n",
                                      reader.GetKey().GetText());
                    continue;
                }
                combineMode[kind] = ModeFromText(reader.GetValue().GetText());
            }
            return true;
        }
        if (EqualNoCase(key, "minister_personalities")) {
            if (block) ReadPersonalities(reader);
            return true;
        }
        return false;
    });
    return 0;
}

int CModifiers::ReadIdeasFile(CScriptReader& reader) {
    ReadTopLevel(reader, [&](const char* key, bool block) {
        if (!EqualNoCase(key, "national_ideas")) return false;
        if (block) ReadIdeas(reader);
        return true;
    });
    return 0;
}

int CModifiers::ReadPersonalities(CScriptReader& reader) {
    // A second block adds to the first one's table and goes on with its ids, so that every
    // item keeps naming the record that owns it.
    std::vector<CMinisterPersonality> table = std::move(g_personalities);
    if (table.empty()) table.push_back(BuiltIn(false));
    // The id of a record equals its index in the table. With just the built-in record n starts at
    // 0 and the first block gets 1; with four records already there it starts at 3 and the next
    // block gets 4.
    int n = static_cast<int>(table.size()) - 1;
    while (reader.NextPair()) {
        if (!EqualNoCase(reader.GetKey().GetText(), "personality") || !reader.GetValue().Is(kTokenOpenBrace))
            reader.Fail("unknown lhs in modifiers file");
        ++n;
        table.push_back(ReadOwnerBlock(*this, reader, n, false));
    }
    g_personalities = std::move(table);
    return 0;
}

int CModifiers::ReadIdeas(CScriptReader& reader) {
    std::vector<CMinisterPersonality> table = std::move(g_ideas);
    if (table.empty()) table.push_back(BuiltIn(true));
    // Idea ids are offset by the personality count. If that is P, the first idea gets P + 1 and
    // the second P + 2; a further block then finds three records and goes on with P + 3.
    int m = GetPersonalityCount() + static_cast<int>(table.size()) - 1;
    while (reader.NextPair()) {
        if (!EqualNoCase(reader.GetKey().GetText(), "national_idea") ||
            !reader.GetValue().Is(kTokenOpenBrace))
            reader.Fail("unknown lhs in modifiers file");
        ++m;
        table.push_back(ReadOwnerBlock(*this, reader, m, true));
    }
    g_ideas = std::move(table);
    return 0;
}

// Builds the tree with new and hands the root to the caller. Ideas are not written.
CLSList* CModifiers::ToScript() const {
    auto* root = new CLSList;
    auto* modes = new CLSList;
    // Stops before kind 46, which has no keyword to write.
    for (int kind = 0; kind < kModifierKindCount - 1; ++kind) {
        const int mode = combineMode[kind] >= 0 && combineMode[kind] < 4 ? combineMode[kind] : 0;
        modes->Add(new CLSymbol(LookupKeywordId(ModifierKeywordFromType(kind)),
                                new CLIdentifier(LookupKeywordId(kModeKeywords[mode]))));
    }
    root->Add(new CLSymbol(LookupKeywordId("minister_modifiers"), modes));
    auto* personalities = new CLSList;
    for (const CMinisterPersonality& record : g_personalities) {
        if (record.id == 0 || record.personalityString.empty()) continue;
        auto* block = new CLSList;
        block->Add(new CLSymbol(LookupKeywordId("personality_string"),
                                new CLString(record.personalityString.c_str())));
        block->Add(new CLSymbol(LookupKeywordId("name"), new CLString(record.nameKey.c_str())));
        block->Add(new CLSymbol(LookupKeywordId("desc"), new CLString(record.descKey.c_str())));
        // "all" is no entry of the position table, so reading it back gives kNoPosition again.
        const char* position = record.position >= 0 && record.position < kPositionCount
                                   ? MinisterPositionKeyword(record.position)
                                   : "all";
        block->Add(
            new CLSymbol(LookupKeywordId("minister_position"), new CLIdentifier(LookupKeywordId(position))));
        // Goes through the lists kind by kind for each record, so its modifiers come out ordered
        // by kind and not as they stood in the file.
        for (const CModifierList& list : lists)
            for (const auto& item : list)
                if (!item->isIdea && item->ownerId == record.id)
                    block->Add(new CLSymbol(LookupKeywordId("modifier"), item->ToScript()));
        personalities->Add(new CLSymbol(LookupKeywordId("personality"), block));
    }
    root->Add(new CLSymbol(LookupKeywordId("minister_personalities"), personalities));
    return root;
}

// ---------------------------------------------------------------------------------------------
// Sums

float ApplyModifierItem(float a, const CModifierItem& item) {
    const int kind = item.kind;
    const int mode =
        kind >= 0 && kind < kModifierKindCount ? g_modifiers.combineMode[kind] : kCombineAdditive;
    const float v = item.effect;
    switch (mode) {
        case kCombineMultiplicative:
            // The accumulator is kept as an offset from 1, so that 0 means "no change" here too.
            // From 0, an effect of 1.1 gives 0.1, and a following 0.5 gives 1.1 * 0.5 - 1 = -0.45.
            return (a + 1.0f) * v - 1.0f;
        // An accumulator of exactly 0 starts afresh.
        case kCombineMinimum:
            // Without the test for 0, effects of 0.3 and 0.2 would leave the starting 0 as the
            // minimum; with it the fold goes 0, 0.3, 0.2.
            return a == 0.0f ? v : std::min(a, v);
        case kCombineMaximum:
            // Likewise a lone effect of -0.2 gives -0.2 and not the starting 0.
            return a == 0.0f ? v : std::max(a, v);
        case kCombineAdditive:
            return a + v;
        default:
            return a;
    }
}

// Answers 0 when the list is empty or no item counts. Items are applied in list order, the order
// in which they were read.
float SumModifierList(const CModifierList& list, const SModifierArgs& args) {
    float sum = 0.0f;
    for (const auto& item : list)
        if (item->IsActive(args)) sum = ApplyModifierItem(sum, *item);
    return sum;
}

float SumModifiers(int countryId, const CModifierList& list, int subValue) {
    SModifierArgs args;
    args.country = countryId;
    args.subValue = subValue;
    return SumModifierList(list, args);
}

// Leaves the sub-value at its default of -1, for kinds whose items do not ask for one.
float SumModifiersOfList(int countryId, const CModifierList& list) {
    SModifierArgs args;
    args.country = countryId;
    return SumModifierList(list, args);
}

float SumModifiersForUnit(int countryId, int kind) {
    // The kind is used as an array index below, so one out of range answers 0, the same as a kind
    // without active items.
    if (kind < 0 || kind >= kModifierKindCount) return 0.0f;
    return SumModifiersOfList(countryId, g_modifiers.lists[kind]);
}

// The action travels as subValue and the government match as flag1; the items of list 43 have to
// read them from there.
float SumModifiersForCountryPair(int countryId, int action, bool sameGovernment) {
    SModifierArgs args;
    args.country = countryId;
    args.subValue = action;
    args.flag1 = sameGovernment;
    return SumModifierList(g_modifiers.lists[43], args);
}

float SumModifiersForCountry(int countryId, int otherCountryId) {
    SModifierArgs args;
    args.country = countryId;
    args.otherCountry = otherCountryId;
    return SumModifierList(g_modifiers.lists[42], args);
}

// The division is passed on as a plain pointer, and flag1 carries the offence side, unlike in the
// country pair sum, where it means the same government.
float SumCombatModifiers(int countryId, const CDivision* division, bool offence) {
    SModifierArgs args;
    args.country = countryId;
    args.division = division;
    args.flag1 = offence;
    return SumModifierList(g_modifiers.lists[45], args);
}
