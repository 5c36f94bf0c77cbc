/*
 * Reads "key = value" script text from a token stream for callers that walk it block by block. A
 * NextPair variant loops over ReadAssignment until it has a pair or its block ends, and the pair
 * stays current until the next one is read. When the value is "{", the stream already stands
 * inside that block, so the caller must take it up to its "}" with a nested loop, a list reader or
 * SkipBlock before asking for the next pair. Range errors are reported and reading goes on, while
 * Fail ends the program.
 */
#include "persistence/ScriptReader.h"

#include "core/Diagnostics.h"
#include "core/GameDate.h"
#include "country/Country.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

// One handler serves all readers; null means that none is set.
CScriptReader::FailHandler g_failHandler = nullptr;

}  // namespace

bool CScriptReader::Open(const char* path, const char* mode) {
    // Clears what the last file left, so one reader can open several in turn. The emptied tokens
    // keep a failure before the first pair from quoting the old file.
    m_objectsRead.clear();
    m_currentCountry = nullptr;
    m_cutReported = false;
    m_scenarioName.clear();
    m_key.Set(kTokenNone, "");
    m_equals.Set(kTokenNone, "");
    m_value.Set(kTokenNone, "");
    return m_stream.Open(path, mode);
}

void CScriptReader::OpenText(std::string text, const char* name) {
    m_objectsRead.clear();
    m_currentCountry = nullptr;
    m_cutReported = false;
    m_scenarioName.clear();
    m_key.Set(kTokenNone, "");
    m_equals.Set(kTokenNone, "");
    m_value.Set(kTokenNone, "");
    m_stream.OpenText(std::move(text), name);
}

void CScriptReader::Close() { m_stream.Close(); }

// Answers 1 for a pair, 0 when "}" comes next, -1 at the end of the text and -2 when the second
// token is not "=". The "}" is only peeked at and stays for the Ends functions to take. With -2
// both tokens are used up, so a caller that tries again moves forward.
int CScriptReader::ReadAssignment() {
    const CToken& next = m_stream.Peek();
    if (next.Is(kTokenCloseBrace)) return 0;
    if (next.Is(kTokenEnd)) return -1;
    m_stream.Next();
    m_key = m_stream.GetCurrent();
    if (m_stream.Next() == 0) return -1;
    m_equals = m_stream.GetCurrent();
    if (!m_equals.Is(kTokenEquals)) return -2;
    if (m_stream.Next() == 0) return -1;
    m_value = m_stream.GetCurrent();
    return 1;
}

// Takes the "}" when it is there and leaves any other token in place. The end of the text also
// counts as the end of the block, without a message.
bool CScriptReader::EndsBlock() {
    const CToken& next = m_stream.Peek();
    if (next.Is(kTokenEnd)) return true;
    if (!next.Is(kTokenCloseBrace)) return false;
    m_stream.Next();
    return true;
}

bool CScriptReader::EndsBlockOrReportCut(const char* message) {
    if (m_stream.Peek().Is(kTokenEnd)) {
        ReportParsingErrorAt(message, "", m_stream);
        m_cutReported = true;
        return true;
    }
    return EndsBlock();
}

// A null block name makes a cut file end the block quietly, with no report and no mark in
// m_cutReported.
bool CScriptReader::EndsNamedBlock(const char* blockName) {
    if (m_stream.Peek().Is(kTokenEnd)) {
        if (blockName) {
            ReportParsingErrorAt("The file ends inside the block", blockName, m_stream);
            m_cutReported = true;
        }
        return true;
    }
    return EndsBlock();
}

namespace {

// The ends test decides what closes the loop, so the variants below differ only in that. For "a b
// }" the first read answers -2, a is reported, and the test then takes the "}" and ends the block.
template <class Ends>
bool NextPairUntil(CScriptReader& reader, Ends ends) {
    for (;;) {
        const int read = reader.ReadAssignment();
        if (read == 1) return true;
        // A word that no "=" follows (a damaged brace, a stray token) is passed over, and said.
        if (read == -2) ReportParsingErrorAt("A key without '=' is passed over:", reader.GetKey().GetText(), reader.GetStream());
        if (ends()) return false;
    }
}

}  // namespace

bool CScriptReader::NextPair() {
    return NextPairUntil(*this, [this] { return EndsBlock(); });
}

bool CScriptReader::NextPair(const char* cutMessage) {
    return NextPairUntil(*this, [this, cutMessage] { return EndsBlockOrReportCut(cutMessage); });
}

bool CScriptReader::NextPairInBlock(const char* blockName) {
    return NextPairUntil(*this, [this, blockName] { return EndsNamedBlock(blockName); });
}

bool CScriptReader::NextTopLevelPair() {
    return NextPairUntil(*this, [this] { return EndsTopLevel(); });
}

bool CScriptReader::EndsTopLevel() {
    const CToken& next = m_stream.Peek();
    if (next.Is(kTokenEnd)) return true;
    // Outside any block a "}" closes nothing. It is dropped and the answer is still false, so one
    // brace too many does not cut off the rest of the file.
    if (next.Is(kTokenCloseBrace)) m_stream.Next();
    return false;
}

namespace {

// Passes the numbers up to the "}" to the given function. Other tokens, commas among them, are
// passed over, and a text that ends early gives 0 like a closed list.
template <class Take>
int ReadNumbers(CTokenStream& stream, Take take) {
    for (;;) {
        const CToken& next = stream.Peek();
        if (next.Is(kTokenEnd)) return 0;
        stream.Next();
        const CToken& token = stream.GetCurrent();
        if (token.Is(kTokenCloseBrace)) return 0;
        if (token.Is(kTokenNumber)) take(token.GetText());
    }
}

}  // namespace

int CScriptReader::ReadIntList(std::vector<int>& list) {
    return ReadNumbers(m_stream, [&](const char* text) {
        const int value = ParseScriptInt(text);
        // Only the first zero is kept, counting one already in the list; other values may repeat.
        // "1 0 2 0 2" gives 1, 0, 2, 2.
        if (value != 0 || std::find(list.begin(), list.end(), 0) == list.end()) list.push_back(value);
    });
}

int CScriptReader::ReadIntListPlain(std::vector<int>& list) {
    return ReadNumbers(m_stream, [&](const char* text) { list.push_back(ParseScriptInt(text)); });
}

int CScriptReader::ReadFloatArray(float* array, size_t capacity) {
    size_t count = 0;
    return ReadNumbers(m_stream, [&](const char* text) {
        // Numbers beyond the capacity are still read so that the stream ends up past the "}".
        // Elements the text has no number for keep their old value: "1 2" into three elements
        // leaves the third alone.
        if (count < capacity) array[count] = ParseScriptFloat(text);
        ++count;
    });
}

int CScriptReader::ReadIdList(uint16_t type, std::vector<CVQID>& list) {
    for (;;) {
        const CToken& next = m_stream.Peek();
        if (next.Is(kTokenEnd)) return 0;
        m_stream.Next();
        const CToken& token = m_stream.GetCurrent();
        if (token.Is(kTokenCloseBrace)) return 0;
        if (token.Is(kTokenComma)) continue;
        // A token that is no number becomes -1, so the test below catches it together with
        // negative ids.
        const int32_t id = token.Is(kTokenNumber) ? ParseScriptInt(token.GetText()) : -1;
        if (id < 0) {
            // The rest of the list is skipped, so the caller can read on after its "}". Ids found
            // earlier stay: "4, 7, x, 9" leaves 4 and 7 in the list and answers -2.
            SkipBlock();
            return -2;
        }
        list.push_back(CVQID(type, id));
    }
}

// The set sorts the block's numbers and drops repeats, so "5 2 5" appends 2 and 5. What the list
// held before is neither sorted nor compared with them.
int CScriptReader::ReadSortedIntVector(std::vector<int>& list) {
    std::set<int> values;
    ReadNumbers(m_stream, [&](const char* text) { values.insert(ParseScriptInt(text)); });
    list.insert(list.end(), values.begin(), values.end());
    return 0;
}

int CScriptReader::ReadShortList(std::vector<int16_t>& list) {
    return ReadNumbers(m_stream, [&](const char* text) {
        const auto value = static_cast<int16_t>(ParseScriptInt(text));
        // Zeros follow the same rule as in ReadIntList: one at most.
        if (value != 0 || std::find(list.begin(), list.end(), 0) == list.end()) list.push_back(value);
    });
}

int CScriptReader::ReadFloatList(std::vector<float>& list) {
    return ReadNumbers(m_stream, [&](const char* text) { list.push_back(ParseScriptFloat(text)); });
}

int CScriptReader::ReadCountryTagList(std::vector<int>& list) {
    for (;;) {
        if (m_stream.Peek().Is(kTokenEnd)) return 0;
        m_stream.Next();
        const CToken& token = m_stream.GetCurrent();
        if (token.Is(kTokenCloseBrace)) return 0;
        // A nested block is skipped whole, since its "}" would otherwise end the list.
        if (token.Is(kTokenOpenBrace)) SkipBlock();
        if (token.Is(kTokenWord)) list.push_back(CountryIdFromTag(token.GetText()));
    }
}

int CScriptReader::ReadDateArray(CGameDate* array, size_t capacity) {
    size_t count = 0;
    for (;;) {
        if (m_stream.Peek().Is(kTokenEnd)) return 0;
        m_stream.Next();
        const CToken& token = m_stream.GetCurrent();
        if (token.Is(kTokenCloseBrace)) return 0;
        if (!token.Is(kTokenOpenBrace)) continue;
        if (count < capacity) {
            array[count].Read(*this);
        } else {
            // A date past the capacity is read into a spare, because its block must be used up
            // before the list's own "}" can be recognised.
            CGameDate dropped;
            dropped.Read(*this);
        }
        ++count;
    }
}

// Sets the pointer and the id together so that they agree; no country is null and -1.
void CScriptReader::SetCurrentCountry(CVQCountry* country) {
    m_currentCountry = country;
    m_country = country ? country->GetID().id : -1;
}

void CScriptReader::SetCountry(int countryId) {
    m_country = countryId;
    // The id is kept as given even when it is out of range; only the pointer becomes null then.
    m_currentCountry = countryId >= 0 && countryId < kCountryCount ? g_countries[countryId] : nullptr;
}

void CScriptReader::SkipBlock() {
    // Starts at 1 because the caller has already taken the "{". For "b = { c } }" the depth goes
    // 1, 2, 1, 0. The end of the text stops it too.
    int depth = 1;
    while (depth > 0 && m_stream.Next() != 0) {
        const CToken& token = m_stream.GetCurrent();
        if (token.Is(kTokenOpenBrace)) ++depth;
        if (token.Is(kTokenCloseBrace)) --depth;
    }
}

namespace {

// The value's number, or false (reported) when the token is none.
bool NumberOfValue(CScriptReader& reader, double& number) {
    const CToken& value = reader.GetValue();
    if (!value.Is(kTokenNumber)) {
        ReportParsingErrorAtToken("A number is expected for", reader.GetKey().GetText(), reader.GetStream());
        return false;
    }
    // Read as a double so that a value too large for an int is still seen as too large by the
    // range test, not clipped beforehand.
    number = std::strtod(value.GetText(), nullptr);
    return true;
}

void ReportOutsideRange(CScriptReader& reader) {
    ReportParsingErrorAtToken("A number outside its range for", reader.GetKey().GetText(), reader.GetStream());
}

}  // namespace

// Without a number the field keeps its value; outside the range it gets the nearer limit. Both are
// reported and answer false, so false does not mean the field is unchanged: 150 for a range of 0
// to 100 stores 100.
bool CScriptReader::ReadNumberInRange(float& field, float low, float high) {
    double number = 0.0;
    if (!NumberOfValue(*this, number)) return false;
    // A number form such as "-" or "1.2.3" converts as far as it goes; only the range is asked.
    if (std::isnan(number) || number < static_cast<double>(low) || number > static_cast<double>(high)) {
        ReportOutsideRange(*this);
        field = std::isnan(number) ? low : static_cast<float>(std::clamp(number, static_cast<double>(low), static_cast<double>(high)));
        return false;
    }
    field = static_cast<float>(number);
    return true;
}

bool CScriptReader::ReadNumberInRange(int& field, int low, int high) {
    double number = 0.0;
    if (!NumberOfValue(*this, number)) return false;
    // NaN is asked for by itself because its comparisons are all false and it would pass as inside
    // the range.
    if (std::isnan(number) || number < static_cast<double>(low) || number > static_cast<double>(high)) {
        ReportOutsideRange(*this);
        field = std::isnan(number) ? low : static_cast<int>(std::clamp(number, static_cast<double>(low), static_cast<double>(high)));
        return false;
    }
    // The fraction is cut off only after the range test: with a limit of 10, "9.7" stores 9, while
    // "10.5" is reported and stores 10.
    field = ParseScriptInt(GetValue().GetText());
    return true;
}

std::string CScriptReader::FormatFailure(const char* message) const {
    // Token texts hold at most 511 characters and the path 255, so the report is bounded.
    const int needed = std::snprintf(nullptr, 0, "ERROR : (%s) '%s %s %s' Line = %d file = %s", message,
                                     m_key.GetText(), m_equals.GetText(), m_value.GetText(),
                                     m_stream.GetLineNumber(), m_stream.GetPath());
    if (needed < 0) return std::string("ERROR : (") + message + ")";
    // The measured length leaves out the terminator. The string has room for one of its own, hence
    // size() + 1 in the second call.
    std::string text(static_cast<size_t>(needed), '\0');
    std::snprintf(text.data(), text.size() + 1, "ERROR : (%s) '%s %s %s' Line = %d file = %s", message,
                  m_key.GetText(), m_equals.GetText(), m_value.GetText(), m_stream.GetLineNumber(),
                  m_stream.GetPath());
    return text;
}

void CScriptReader::Fail(const char* message) {
    const std::string report = FormatFailure(message ? message : "");
    // The handler sees the report before anything is shown. If it returns, the program still
    // stops, and callers rely on that by going on without a check.
    if (g_failHandler) g_failHandler(report);
    // The file cannot be read on: no question is asked, the program stops, and says so in its
    // exit status.
    ShowFatalError(report.c_str());
    std::exit(EXIT_FAILURE);
}

// Answers the earlier handler so that the caller can put it back; null removes the handler.
CScriptReader::FailHandler CScriptReader::SetFailHandler(FailHandler handler) {
    FailHandler previous = g_failHandler;
    g_failHandler = handler;
    return previous;
}

int32_t ParseScriptInt(const char* text) {
    // Reads up to the first character that fits no whole number: "12.7" gives 12 and "abc" gives
    // 0. The limits below matter where long is wider than 32 bits; elsewhere strtol stops at them
    // by itself.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int32_t>(value);
}

float ParseScriptFloat(const char* text) {
    const double value = std::strtod(text, nullptr);
    // Game values stay finite: "nan" is 0, and anything beyond the float range stops at its limit.
    if (std::isnan(value)) return 0.0f;
    // The limits come before the cast, since converting a double beyond the float range is
    // undefined. "1e50" becomes FLT_MAX, and so does infinity.
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}
