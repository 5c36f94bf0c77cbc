// The vocabulary of the script-text format: the fixed token ids and the keyword table that
// gives every known word its id. The numbers are part of the file format; readers dispatch
// on them and the printer writes them back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

// Token ids that are not keywords.
enum : int32_t {
    kTokenNone = 0,  // the empty token of a freshly opened stream
    kTokenEquals = 1,
    kTokenQuote = 2,  // produced by writers only
    kTokenOpenBrace = 3,
    kTokenCloseBrace = 4,
    kTokenOpenParen = 5,
    kTokenCloseParen = 6,
    kTokenComma = 8,
    kTokenComment = 9,     // never returned by the tokenizer
    kTokenDirective = 10,  // byte 0xA4; never returned by the tokenizer
    kTokenNumber = 1459,
    kTokenFloat = 1460,  // made by CToken::SetFloat only
    kTokenBool = 1461,   // made by CToken::SetBool only
    kTokenWord = 1462,   // any other bare word, and every quoted text
    kTokenLineEnd = 1463,
    kTokenTab = 1464,
    kTokenBlank = 1465,
    kTokenEnd = 1506,  // end of input, set by Peek
};

// Keyword ids that the core readers and the printer name.
enum : int32_t {
    kKeywordName = 244,
    kKeywordLevel = 253,
    kKeywordLocation = 255,
    kKeywordTag = 279,
    kKeywordYes = 290,
    kKeywordNo = 291,
    kKeywordAction = 345,
    kKeywordType = 348,
    kKeywordStartDate = 383,
    kKeywordEndDate = 384,
    kKeywordSuccess = 406,
    kKeywordProvince = 539,
    kKeywordConstruction = 540,
    kKeywordFlags = 541,
    kKeywordX = 468,
    kKeywordY = 469,
    kKeywordStatus = 474,
    kKeywordSize = 614,
    kKeywordCurrentSize = 615,
    kKeywordOption = 643,
    kKeywordId = 1458,
};

struct CKeyword {
    int32_t id;
    const char* text;
};

constexpr int kKeywordCount = 1491;
constexpr int32_t kFirstKeywordId = 11;
constexpr int32_t kLastKeywordId = 1512;

// In no particular order; ids and texts (ignoring case) are unique.
extern const CKeyword g_keywordTable[kKeywordCount];

// Orders texts without regard to ASCII letter case.
struct CKeywordLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// Built once by BuildKeywordMap; read-only afterwards.
extern std::map<std::string, int32_t, CKeywordLess> g_keywordMap;
extern const char* g_keywordNames[kLastKeywordId + 1];

void BuildKeywordMap();

// The text a writer prints for a token id: the fixed punctuation and white space, else the
// keyword as stored in the table; null for an id that has neither.
const char* GetTokenText(int32_t id);

// The keyword id of a text, any case; kTokenWord when it is no keyword (no number test).
int32_t LookupKeywordId(std::string_view text);
