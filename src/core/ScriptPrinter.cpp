/*
 * Turns a tree of script nodes into tokens on a CScriptWriter, and copies nodes. Write recurses:
 * lists and pairs call it on their children, leaves send their own tokens, and a nonzero result
 * stops the walk and travels up to the first caller. Lists pass depth + 1 to their elements, while
 * pairs pass their own depth on unchanged. A clone starts with a reference count of 0, so whoever
 * keeps it must take a reference.
 */
#include "core/ScriptPrinter.h"

#include "country/CountryTagTable.h"
#include "persistence/ScriptWriter.h"

#include <charconv>
#include <string>
#include <string_view>

namespace {

constexpr int32_t kCountryType = 3;

int WriteOne(CScriptWriter& writer, int32_t id, const char* text) { return writer.WriteToken(id, text ? text : ""); }

int WriteInteger(CScriptWriter& writer, int32_t value) {
    // The longest value, -2147483648, takes 11 characters. to_chars adds no terminating zero, so
    // the length comes from the end pointer.
    char text[16];
    const auto printed = std::to_chars(text, text + sizeof text, value);
    return writer.WriteToken(kTokenNumber, std::string_view(text, static_cast<size_t>(printed.ptr - text)));
}

// The line end and indentation that follow "{" and every element of a spread list.
int WriteLineBreak(CScriptWriter& writer, int depth) {
    if (int result = writer.WriteTokenRepeated(kTokenLineEnd, 1)) return result;
    return writer.WriteTokenRepeated(kTokenTab, depth + 1);
}

}  // namespace

bool IsSpreadList(CLSList& list, int depth) {
    // The count test also guards the next line: a list that passes it has a head node. Four
    // symbols at depth 2 are spread; three symbols, or four at depth 3, stay on one line.
    if (depth > kSpreadMaxDepth || list.GetCount() < kSpreadMinCount) return false;
    // Only the first element is looked at. A list is itself a literal, so a list of lists is not
    // spread.
    return !list.GetHeadNode()->value->IsLiteral();
}

// ---------------------------------------------------------------------------------------------
// Write

int CLScript::Write(CScriptWriter&, int) { return 0; }

int CLSList::Write(CScriptWriter& writer, int depth) {
    if (int result = WriteOne(writer, kTokenOpenBrace, "{")) return result;
    const bool spread = IsSpreadList(*this, depth);
    if (spread)
        if (int result = WriteLineBreak(writer, depth)) return result;
    for (Node* element = GetHeadNode(); element; element = element->next) {
        if (int result = element->value->Write(writer, depth + 1)) return result;
        // The break after the last element indents by depth + 1 as well, so the closing brace
        // lines up with the elements.
        if (spread)
            if (int result = WriteLineBreak(writer, depth)) return result;
    }
    return WriteOne(writer, kTokenCloseBrace, "}");
}

int CLInteger::Write(CScriptWriter& writer, int) { return WriteInteger(writer, m_value); }

int CLFloat::Write(CScriptWriter& writer, int) {
    CToken token;
    token.SetFloat(m_value);
    return writer.WriteToken(token);
}

int CLBool::Write(CScriptWriter& writer, int) {
    CToken token;
    token.SetBool(m_value);
    return writer.WriteToken(token);
}

int CLString::Write(CScriptWriter& writer, int) {
    // The format has no escape: a double quote inside would end the text when read back and
    // spill the rest into the file as words, so it is saved as a single quote.
    std::string quoteless;
    const bool hasQuote = m_text.find('"') != std::string::npos;
    // The copy is made only when a quote is present, and m_text stays as it is, so saving does not
    // alter the tree. The text a "b" c goes out as a 'b' c.
    if (hasQuote) {
        quoteless = m_text;
        for (char& c : quoteless)
            if (c == '"') c = '\'';
    }
    if (int result = WriteOne(writer, kTokenQuote, "\"")) return result;
    if (int result = WriteOne(writer, kTokenWord, hasQuote ? quoteless.c_str() : m_text.c_str())) return result;
    if (int result = WriteOne(writer, kTokenQuote, "\"")) return result;
    return WriteOne(writer, kTokenBlank, " ");
}

int CLIdentifier::Write(CScriptWriter& writer, int) {
    // Id 0 marks a free word; for a keyword the text comes from the token table, since m_text is
    // empty then.
    const char* word = m_keywordId != 0 ? GetTokenText(m_keywordId) : m_text.c_str();
    if (int result = WriteOne(writer, kTokenWord, word)) return result;
    return WriteOne(writer, kTokenBlank, " ");
}

int CLID::Write(CScriptWriter& writer, int) {
    if (m_id.type == kCountryType) {
        if (int result = WriteOne(writer, kTokenWord, CountryTagFromId(m_id.id))) return result;
        return WriteOne(writer, kTokenBlank, " ");
    }
    // Type 9 with id 12 goes out as the tokens { type = 9 id = 12 }, the form whose body ReadID
    // takes back.
    if (int result = WriteOne(writer, kTokenOpenBrace, "{")) return result;
    if (int result = WriteOne(writer, kKeywordType, GetTokenText(kKeywordType))) return result;
    if (int result = WriteOne(writer, kTokenEquals, "=")) return result;
    if (int result = WriteInteger(writer, m_id.type)) return result;
    if (int result = WriteOne(writer, kKeywordId, GetTokenText(kKeywordId))) return result;
    if (int result = WriteOne(writer, kTokenEquals, "=")) return result;
    if (int result = WriteInteger(writer, m_id.id)) return result;
    return WriteOne(writer, kTokenCloseBrace, "}");
}

int CLSymbol::Write(CScriptWriter& writer, int depth) {
    if (m_key)
        if (int result = m_key->Write(writer, depth)) return result;
    // The equals sign is written even when the key or the value is null.
    if (int result = WriteOne(writer, kTokenEquals, "=")) return result;
    return m_value ? m_value->Write(writer, depth) : 0;
}

int CLAssignment::Write(CScriptWriter& writer, int depth) {
    if (GetLeft())
        if (int result = GetLeft()->Write(writer, depth)) return result;
    if (int result = WriteOne(writer, kTokenEquals, "=")) return result;
    return GetRight() ? GetRight()->Write(writer, depth) : 0;
}

// ---------------------------------------------------------------------------------------------
// Clone

CLScript* CLScript::Clone() const { return new CLScript(GetKind()); }

// The copy shares its elements with the original: Add takes one more reference on each node
// instead of cloning it. A value assigned in place to an element therefore shows in both lists.
CLScript* CLSList::Clone() const {
    CLSList* copy = new CLSList;
    for (Node* element = GetHeadNode(); element; element = element->next) copy->Add(element->value);
    return copy;
}

CLScript* CLInteger::Clone() const { return new CLInteger(m_value); }
CLScript* CLFloat::Clone() const { return new CLFloat(m_value); }
CLScript* CLBool::Clone() const { return new CLBool(m_value); }
CLScript* CLString::Clone() const { return new CLString(m_text.c_str()); }

CLScript* CLIdentifier::Clone() const {
    // The flag decides, not the text, because a free word may be empty.
    return m_hasText ? new CLIdentifier(m_text.c_str()) : new CLIdentifier(m_keywordId);
}

CLScript* CLID::Clone() const { return new CLID(m_id); }

CLScript* CLSymbol::Clone() const {
    // Unlike a list, a symbol clones its children. A value that is a list becomes a new list, but
    // that list's elements are still shared.
    CLScript* value = m_value ? m_value->Clone() : nullptr;
    // The key is an identifier, and an identifier's clone is one too.
    CLIdentifier* key = m_key ? static_cast<CLIdentifier*>(m_key->Clone()) : nullptr;
    return new CLSymbol(key, value);
}
