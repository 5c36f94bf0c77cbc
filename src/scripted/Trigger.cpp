/*
 * Evaluates and describes trees of conditions, and supplies the text helpers and block readers
 * that the leaves build on. A read starts at a node's Parse, which by default goes to ParseTrigger
 * and fills the node's child list; Evaluate and Describe then walk that list in script order.
 * Negation travels downwards as a flag that "not" flips, so the leaves choose the wording and
 * colour themselves. All descriptions share one line buffer and one indentation buffer, so a line
 * must be formatted and appended before the next one is begun.
 */
#include "scripted/Trigger.h"

#include "core/Keywords.h"
#include "core/Random.h"
#include "core/ScriptTree.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/TokenStream.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "persistence/ScriptReader.h"
#include "scripted/TriggerLeaves.h"

#include <cstring>

// A hex escape swallows all hex digits that follow it. G and R end it, but a colour letter from A
// to F directly after the escape would need the literal to be split.
const char kGreenMark[] = "(\xA7G*\xA7\xA7) ";
const char kRedMark[] = "(\xA7R-\xA7\xA7) ";
std::string g_triggerLineBuffer;

namespace {

CRandomGenerator s_triggerRandom;
CRandomGenerator s_displayRandom;

}  // namespace

void SeedTriggerRandom(uint32_t seed) {
    s_triggerRandom.Seed(seed);
    // A different stream, so that a panel never shows the roll a check is about to make.
    s_displayRandom.Seed(seed ^ 0x5A5A5A5Au);
}

CRandomGenerator& GetTriggerRandom() {
    return s_triggerRandom;
}
CRandomGenerator& GetTriggerDisplayRandom() {
    return s_displayRandom;
}

// ---------------------------------------------------------------------------------------------
// Text protocol

const char* TriggerIndent(int depth) {
    // One static buffer serves all calls, so the result has to be used before the next call
    // overwrites it.
    static char text[256];
    // The limit keeps the text inside the buffer: 63 levels take 252 blanks plus the terminator,
    // whereas 64 levels would put the terminator at index 256, one past the end.
    const int levels = depth <= 0 ? 0 : (depth > 63 ? 63 : depth);
    std::memset(text, ' ', static_cast<size_t>(levels) * 4);
    text[levels * 4] = '\0';
    return text;
}

void AppendTriggerText(char* buffer, size_t size, const char* text) {
    if (!buffer || size == 0 || !text) return;
    const size_t used = strnlen(buffer, size);
    // strnlen returns size when it meets no terminator, and there is then no known end to append
    // to.
    if (used >= size) return;
    // One byte is kept back for the terminator: with size 10 and 6 bytes used, 3 more characters
    // fit and the terminator lands at index 9. Longer text is cut without notice.
    const size_t room = size - 1 - used;
    const size_t length = std::min(std::strlen(text), room);
    std::memcpy(buffer + used, text, length);
    buffer[used + length] = '\0';
}

const char* TriggerText(bool negated, const char* key, const char* notKey) {
    return g_text.Lookup(negated ? notKey : key);
}

void AppendTriggerLine(char* buffer, size_t size, int indent, bool holds, bool negated) {
    AppendTriggerText(buffer, size, TriggerIndent(indent));
    // The colour judges the sentence as worded. A false condition under "not" is shown with its
    // negative text, which is true, so holds = false with negated = true gives green.
    AppendTriggerText(buffer, size, holds == negated ? kRedMark : kGreenMark);
    AppendTriggerText(buffer, size, g_triggerLineBuffer.c_str());
}

void ReadTriggerID(CVQID& id, CScriptReader& reader) {
    // The loop goes on while ReadID answers -2. A block found as the value is skipped whole, so
    // that its inner keys are not taken for parts of the id.
    while (ReadID(id, reader) == -2)
        if (reader.GetValue().Is(kTokenOpenBrace)) reader.SkipBlock();
}

// ---------------------------------------------------------------------------------------------
// The node base

CTrigger::~CTrigger() {
    // Each child's destructor does the same, so deleting the root frees the whole tree. A node
    // must therefore come from new and sit in only one parent.
    DeleteAll();
}

// A node that does not override this adds no line to the panel.
void CTrigger::Describe(CVQCountry*, char*, bool, int, size_t) {}

void CTrigger::AppendMark(CVQCountry* country, char* buffer, bool negated, size_t size) {
    // Colouring a mark evaluates the node, so an Evaluate with side effects needs its own version
    // of this method.
    AppendTriggerText(buffer, size, Evaluate(country) == negated ? kRedMark : kGreenMark);
}

void CTrigger::SetValue(CToken) {}

void CTrigger::Parse(CScriptReader& reader) {
    // The default reads the block as child triggers, which suits "and", "or" and "not"; a node
    // with fields of its own has to override it.
    ParseTrigger(*this, reader);
}

void CLevelTrigger::SetValue(CToken token) {
    m_value = ParseScriptInt(token.GetText());
}

void CCountryValueTrigger::Parse(CScriptReader& reader) {
    // Keys may come in any order, a repeated key overwrites the earlier value, and a key left out
    // keeps what the field held, 0 in a new node.
    ReadTriggerBlock(reader, [&](const char* key, const CToken& value) {
        if (KeyIs(key, "country")) {
            m_country = CountryIdFromTag(value.GetText());
        } else if (KeyIs(key, "value")) {
            m_value = ParseScriptInt(value.GetText());
        } else {
            return false;
        }
        return true;
    });
}

void CTwoCountryTrigger::Parse(CScriptReader& reader) {
    m_countryA = m_countryB = 0;
    bool first = true;
    ReadTriggerBlock(reader, [&](const char* key, const CToken& value) {
        if (!KeyIs(key, "country")) return false;
        (first ? m_countryA : m_countryB) = CountryIdFromTag(value.GetText());
        // Cleared after the first tag: with countries X, Y and Z in the block, A becomes X, B
        // becomes Y and then Z. A single tag leaves B at 0, which ResolvePair fills with the
        // country being asked about.
        first = false;
        return true;
    });
}

bool CTwoCountryTrigger::ResolvePair(CVQCountry* country, CVQCountry*& p, CVQCountry*& q) const {
    // The outputs are untouched on this path, so callers may use them only after a true result.
    if (m_countryA == 0 && m_countryB == 0) return false;
    p = m_countryA == 0 ? country : GetCountry(m_countryA);
    q = m_countryB == 0 ? country : GetCountry(m_countryB);
    return p && q;
}

void CTwoCountryTrigger::DescribePair(CVQCountry* country, char* buffer, bool negated, int indent,
                                      size_t size, const char* key, const char* notKey) {
    DescribeLeaf(*this, country, buffer, negated, indent, size, key, notKey, CountryNameFromId(m_countryA),
                 CountryNameFromId(m_countryB));
}

void CProvinceTrigger::Parse(CScriptReader& reader) {
    m_selector = 0;
    ReadTriggerBlock(reader, [&](const char* key, const CToken& value) {
        if (KeyIs(key, "province")) {
            m_province = ParseScriptInt(value.GetText());
        } else if (KeyIs(key, "data")) {
            const int id = CountryIdFromTag(value.GetText());
            m_selector = id != 0 ? id : ParseScriptInt(value.GetText());
        } else {
            return false;
        }
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// Combining nodes

bool CAndTrigger::Evaluate(CVQCountry* country) {
    // Stops at the first child that fails, so later children are not asked. An empty block holds.
    for (auto it = Begin(); it.IsValid();)
        if (!it.Next().Get()->Evaluate(country)) return false;
    return true;
}

void CAndTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    int childIndent = 0;
    // At indent 0 the children follow as a plain list without a heading. Deeper down the heading
    // is written: indent 2 puts it after 8 blanks and passes 3 to the children, which is 12
    // blanks.
    if (indent > 0) {
        AppendTriggerText(buffer, size, TriggerIndent(indent));
        g_triggerLineBuffer = FormatText(g_text.Lookup("TC_AND"));
        AppendTriggerText(buffer, size, g_triggerLineBuffer.c_str());
        childIndent = indent + 1;
    }
    for (auto it = Begin(); it.IsValid();)
        it.Next().Get()->Describe(country, buffer, negated, childIndent, size);
}

bool COrTrigger::Evaluate(CVQCountry* country) {
    // Stops at the first child that holds; an empty block does not hold.
    for (auto it = Begin(); it.IsValid();)
        if (it.Next().Get()->Evaluate(country)) return true;
    return false;
}

void COrTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    AppendTriggerText(buffer, size, TriggerIndent(indent));
    g_triggerLineBuffer = FormatText(g_text.Lookup("TC_OR"));
    // The heading must be appended before the loop, because the children reuse the same line
    // buffer.
    AppendTriggerText(buffer, size, g_triggerLineBuffer.c_str());
    for (auto it = Begin(); it.IsValid();) it.Next().Get()->Describe(country, buffer, negated, indent, size);
}

bool CNotTrigger::Evaluate(CVQCountry* country) {
    for (auto it = Begin(); it.IsValid();)
        if (it.Next().Get()->Evaluate(country)) return false;
    return true;
}

void CNotTrigger::Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) {
    // Flipping the flag for each child matches Evaluate, which requires every child to fail. With
    // a false and b true, "not a" is green, "not b" is red, and the node is false. A "not" inside
    // a "not" flips the flag back.
    for (auto it = Begin(); it.IsValid();) it.Next().Get()->Describe(country, buffer, !negated, indent, size);
}
