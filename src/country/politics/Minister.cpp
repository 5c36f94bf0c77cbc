/*
 * Reads a minister from its script block, writes it back in the same form, builds its description
 * and finds ministers by identity. Read accepts the keys in any order and settles a missing
 * identity and the country only once the block has ended. ToScript uses the same keyword ids and
 * cabinet names, so a change to one direction must be matched in the other. The personality is a
 * plain pointer into g_personalities, so that table has to be filled before ministers are made and
 * must not move while they live.
 */
#include "country/politics/Minister.h"

#include "core/Diagnostics.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "persistence/ScriptReader.h"
#include "rules/ModifierDescriptions.h"

#include <algorithm>
#include <cstring>

namespace {

// Read switches on these ids and ToScript writes them, so each must equal the id that the keyword
// table gives its word.
enum : int32_t {
    kKeyLoyalty = 145,
    kKeyName = 244,
    kKeyYear = 262,
    kKeyPicture = 450,
    kKeyCategory = 456,
    kKeyPosition = 492,
    kKeyAYears = 508,
    kKeyBYears = 509,
    kKeyCabinet = 510,
    kKeyTrait = 652,
    kKeyPersonality = 1393,
    kKeyId = 1458,
};

constexpr int32_t kMinisterIdType = 9;
// A trait number above this is a fatal error, while one within it that has no personality is
// merely reported.
constexpr int kMaxTrait = 80;
// A longer picture name is ignored and the minister keeps the picture it had.
constexpr size_t kMaxPictureLength = 63;

// The index is the cabinet code, so the order must follow the kCabinet constants: "cabinet_b" is
// code 2.
constexpr const char* kCabinetKeywords[] = {"ruling",         "cabinet_a",        "cabinet_b",
                                            "shadow_fascist", "shadow_communist", "shadow_CE",
                                            "shadow_RS",      "shadow_LC",        "replacement"};
constexpr int kCabinetCount = sizeof kCabinetKeywords / sizeof kCabinetKeywords[0];

// Ignores case; an unknown word counts as a replacement and raises no error.
int CabinetFromText(const char* keyword) {
    for (int code = 0; code < kCabinetCount; ++code)
        if (EqualNoCase(kCabinetKeywords[code], keyword)) return code;
    return kCabinetReplacement;
}

const char* CabinetKeyword(int code) {
    return code >= 0 && code < kCabinetCount ? kCabinetKeywords[code] : kCabinetKeywords[kCabinetReplacement];
}

// The first personality is the default. It is null while the table is empty, which is why ToScript
// tests the pointer.
const CMinisterPersonality* BuiltInPersonality() {
    return g_personalities.empty() ? nullptr : &g_personalities.front();
}

CLSList* IntList(const std::vector<int>& values) {
    auto* list = new CLSList;
    for (int value : values) list->Add(new CLInteger(value));
    return list;
}

bool Holds(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

CMinister::CMinister() : personality(BuiltInPersonality()) {}

int CMinister::Read(CScriptReader* reader) {
    // The first category read becomes the minister's main one; later ones only join the list, each
    // once.
    bool categorySet = false;
    while (reader->NextPairInBlock("minister")) {
        const CToken& value = reader->GetValue();
        const bool isBlock = value.Is(kTokenOpenBrace);
        const bool isNumber = value.Is(kTokenNumber);
        const char* text = value.GetText();
        switch (reader->GetKey().GetId()) {
            case kKeyId: {
                if (!isBlock) reader->Fail("unknown lhs in scenario file (minister)");
                CVQID id;
                ReadID(id, *reader);
                // An identity already registered to this same minister is no conflict, so a
                // repeated id block is accepted.
                CVQDynamicObject* holder = LookupDynamicObject(id);
                if (holder && holder != this) {
                    // The other holder keeps it; this minister takes a new identity at the end.
                    ShowCriticalError("ID conflicet (type = %d id =%d) at %s %d.", id.type, id.id,
                                      reader->GetStream().GetPath(), reader->GetStream().GetLineNumber());
                } else {
                    SetID(id);
                }
                break;
            }
            case kKeyName:
                if (!isNumber && !isBlock) SetName(text);
                break;
            case kKeyPicture:
                if (!isBlock && std::strlen(text) <= kMaxPictureLength) picture = text;
                break;
            case kKeyPosition: {
                const int found = MinisterPositionFromText(text);
                if (found < 0 || found >= kPositionCount)
                    reader->Fail("unknown government position in scenario file (minister)");
                position = found;
                break;
            }
            case kKeyCategory: {
                const int found = MinisterCategoryFromText(text);
                if (!categorySet) category = found;
                categorySet = true;
                if (!Holds(categories, found)) categories.push_back(found);
                break;
            }
            case kKeyCabinet:
                cabinet.push_back(CabinetFromText(text));
                break;
            case kKeyAYears:
            case kKeyBYears: {
                std::vector<int>& years = reader->GetKey().GetId() == kKeyAYears ? a_years : b_years;
                if (isBlock) reader->ReadIntList(years);
                break;
            }
            case kKeyPersonality:
                // An unknown name leaves the present personality in place, unlike an unknown trait
                // number, which falls back to the default.
                if (const CMinisterPersonality* found = FindPersonalityByName(g_personalities, text))
                    personality = found;
                break;
            case kKeyTrait: {
                const int trait = ParseScriptInt(text);
                if (trait < 0 || trait > kMaxTrait)
                    reader->Fail("unknown personality type in scenario file (minister)");
                // With 30 personalities, 29 picks the last one, 30..80 are reported and get the
                // default, and 81 has already failed above.
                if (trait < GetPersonalityCount()) {
                    personality = &g_personalities[static_cast<size_t>(trait)];
                } else {
                    ReportParsingErrorAt("No personality has this number", text, reader->GetStream());
                    personality = BuiltInPersonality();
                }
                break;
            }
            case kKeyLoyalty:
                if (isNumber) loyalty = std::clamp(ParseScriptInt(text), 0, 4);
                break;
            case kKeyYear:
                if (isNumber) year = ParseScriptInt(text);
                break;
            default:
                reader->Fail("unknown lhs in scenario file (minister)");
        }
    }
    // Reached without an identity when the block had none or its id was taken. The shared counter
    // is raised first, so a counter at 120 gives 121.
    if (GetID().IsNull()) {
        ++g_nextDynamicId.id;
        SetID(CVQID(kMinisterIdType, g_nextDynamicId.id));
    }
    // A negative number means that the reader is not inside a country; the minister's country then
    // stays as it was.
    if (reader->GetCountry() >= 0) country = reader->GetCountry();
    return 0;
}

CLSList* CMinister::ToScript() {
    auto* list = new CLSList;
    list->Add(new CLSymbol(kKeyId, GetID().ToScriptNode()));
    list->Add(new CLSymbol(kKeyName, new CLString(GetName())));
    list->Add(new CLSymbol(kKeyPicture, new CLString(picture.c_str())));
    list->Add(new CLSymbol(kKeyPosition, new CLIdentifier(MinisterPositionKeyword(position))));
    // The main category must be written first, because Read takes the first one it meets as the
    // main one. The others follow in number order.
    list->Add(new CLSymbol(kKeyCategory, new CLIdentifier(MinisterCategoryKeyword(category))));
    for (int other = 0; other < kMinisterCategoryCount; ++other)
        if (other != category && Holds(categories, other))
            list->Add(new CLSymbol(kKeyCategory, new CLIdentifier(MinisterCategoryKeyword(other))));
    for (int code : cabinet) list->Add(new CLSymbol(kKeyCabinet, new CLIdentifier(CabinetKeyword(code))));
    // Written by name, which Read looks up again, so the saved minister does not depend on the
    // order of the table.
    list->Add(new CLSymbol(kKeyPersonality,
                           new CLString(personality ? personality->personalityString.c_str() : "")));
    list->Add(new CLSymbol(kKeyYear, new CLInteger(year)));
    // Loyalty changes in play (events, purges): a saved game must give it back. The unset 5 is
    // left out, since a read value is held to 0-4.
    if (loyalty >= 0 && loyalty <= 4) list->Add(new CLSymbol(kKeyLoyalty, new CLInteger(loyalty)));
    // The years go out only with their cabinet: a_years of a minister outside kCabinetA are not
    // saved.
    if (Holds(cabinet, kCabinetA)) list->Add(new CLSymbol(kKeyAYears, IntList(a_years)));
    if (Holds(cabinet, kCabinetB)) list->Add(new CLSymbol(kKeyBYears, IntList(b_years)));
    return list;
}

const char* CMinister::GetDescription() const {
    // One buffer serves all ministers: the returned pointer holds its text only until the next
    // call, so a caller that needs it longer must copy it.
    static std::string text;
    text.clear();
    if (GetPersonalityId() == 0) return text.c_str();
    // The modifier lines only for a minister of a country in play.
    const std::string lines = GetCountry(country) ? DescribeModifiers(*personality) : std::string();
    text = FormatText("%s\n \n%s", g_text.Lookup(personality->descKey.c_str()), lines);
    return text.c_str();
}

CMinister* FindMinister(const CVQID& id) {
    // The cast gives null when the identity belongs to another kind of object, so callers need a
    // single null test for both cases.
    return id.IsNull() ? nullptr : dynamic_cast<CMinister*>(LookupDynamicObject(id));
}
