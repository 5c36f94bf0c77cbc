/*
 * Manages the lifetime of script-value trees by reference counts, changes their values and links,
 * and reads points and identities from a game file. A new node starts at count 0; the list, symbol
 * or operation that receives it takes a reference and drops it in its destructor, so releasing the
 * root frees every node below that nobody else holds. The counts are plain integers, so threads
 * must not share a tree without a lock.
 */
#include "core/ScriptTree.h"

#include "core/Diagnostics.h"
#include "core/Geometry.h"
#include "persistence/ScriptReader.h"

#include <cstdio>
#include <cstdlib>

CLScript* CLScript::AddRef(CLScript* node) {
    if (node) ++node->m_refCount;
    return node;
}

void CLScript::Release(CLScript* node) {
    if (node && --node->m_refCount <= 0) delete node;
}

const char* CLScript::GetText() {
    // CLIdentifier answers itself here, so it has to override GetText as well, or this would call
    // itself without end.
    CLIdentifier* identifier = GetIdentifier();
    return identifier ? identifier->GetText() : "";
}

// ---------------------------------------------------------------------------------------------

CLSList::~CLSList() {
    // RemoveAll drops the links but not the references, so each element is released first.
    for (Node* node = GetHeadNode(); node; node = node->next) Release(node->value);
    RemoveAll();
}

int CLSList::Add(CLScript* node) {
    AddRef(node);
    return AddTail(node);
}

bool CLSList::Remove(CLScript* node) {
    if (!CList<CLScript*>::Remove(node)) return false;
    // The node may be deleted here, so a caller without its own reference must not use it after
    // true is answered.
    Release(node);
    return true;
}

void CLSList::Append(CLScript* node) {
    // Appending a list to itself would walk a list that grows at its tail with every step, and
    // never end.
    if (!node || node == this) return;
    if (node->GetKind() != kScriptList) {
        Add(node);
        return;
    }
    CLSList* other = node->AsSList();
    // Holds the list during the move. The matching Release deletes it if nobody else holds it, so
    // a caller must not touch a freshly made list after passing it in.
    AddRef(other);
    if (other->RefusesMerge()) {
        Release(other);
        return;
    }
    // The references move with the elements, so no count changes.
    for (Node* element = other->GetHeadNode(); element; element = element->next) AddTail(element->value);
    // Must come before the release: the destructor would otherwise drop references that this list
    // now owns.
    other->RemoveAll();
    Release(other);
}

void CLSList::EvaluateEach(CLSList& other) {
    for (Node* element = GetHeadNode(); element; element = element->next) {
        // The argument is null for nodes that keep the base GetArgument. Two elements here and
        // three in the other list make six calls, whose results are dropped.
        CLScript* argument = element->value->GetArgument();
        for (Node* target = other.GetHeadNode(); target; target = target->next)
            target->value->EvaluateForward(argument);
    }
}

// ---------------------------------------------------------------------------------------------

bool CLInteger::AssignFrom(CLScript* node) {
    if (!node) return false;
    // Other kinds are not converted: a CLFloat answers 0 from the base GetInteger, so 0 is stored.
    m_value = node->GetInteger();
    return true;
}

bool CLFloat::AssignFrom(CLScript* node) {
    if (!node) return false;
    m_value = node->GetFloat();
    return true;
}

bool CLBool::AssignFrom(CLScript* node) {
    if (!node) return false;
    m_value = node->GetBool();
    return true;
}

bool CLString::AssignFrom(CLScript* node) {
    if (!node) return false;
    m_text = node->GetString();
    return true;
}

bool CLID::AssignFrom(CLScript* node) {
    if (!node) return false;
    m_id = node->GetID();
    return true;
}

// ---------------------------------------------------------------------------------------------

CLSymbol::CLSymbol(int32_t keywordId, CLScript* value) : CLScript(kScriptSymbol) {
    m_key = new CLIdentifier(keywordId);
    AddRef(m_key);
    m_value = AddRef(value);
}

CLSymbol::CLSymbol(CLIdentifier* key, CLScript* value) : CLScript(kScriptSymbol) {
    AddRef(key);
    m_key = key;
    m_value = AddRef(value);
}

CLSymbol::~CLSymbol() {
    Release(m_key);
    Release(m_value);
}

int32_t CLSymbol::GetTokenId() const { return m_key ? m_key->GetTokenId() : 0; }

const char* CLSymbol::GetText() { return m_key ? m_key->GetText() : ""; }

CLScript* CLSymbol::SetValue(CLScript* node) {
    // Numbers, booleans, strings and identities take the content over and stay the same node, so
    // other holders see the change too. Lists, symbols and plain words keep the base AssignFrom,
    // which refuses, and are replaced. Null is refused as well, so it clears the value.
    if (m_value && m_value->AssignFrom(node)) return m_value;
    // Take the new reference first: the node may be the current value itself.
    AddRef(node);
    Release(m_value);
    m_value = node;
    return m_value;
}

CLScript* CLSymbol::Evaluate(CLScript* argument) {
    if (!m_value) return this;
    CLScript* result = m_value->Evaluate(argument);
    // The value is evaluated in either case, but its result is passed on only for the forwarded
    // kind.
    return m_value->GetKind() == kScriptForwarded ? result : this;
}

CLBinaryOperation::CLBinaryOperation(int32_t kind, CLScript* left, CLScript* right)
    : CLScript(kind), m_left(AddRef(left)), m_right(AddRef(right)) {}

CLBinaryOperation::~CLBinaryOperation() {
    Release(m_left);
    Release(m_right);
}

// ---------------------------------------------------------------------------------------------

CLID* CVQID::ToScriptNode() const { return new CLID(*this); }

std::string FormatID(const CVQID& id) {
    char text[64];
    // A negative id prints as its unsigned form, -1 as 4294967295. Two ten-digit numbers make 36
    // characters, so the buffer holds any pair.
    std::snprintf(text, sizeof text, "(type = %u, id = %u)", static_cast<unsigned>(id.type),
                  static_cast<uint32_t>(id.id));
    return text;
}

int CPoint::Read(CScriptReader& reader) {
    for (;;) {
        switch (reader.ReadAssignment()) {
            case 0:
                reader.GetStream().Next();  // the closing "}"
                return 0;
            case -1:
                return -1;
            case -2:
                continue;
            default:
                break;
        }
        const int32_t value = ParseScriptInt(reader.GetValue().GetText());
        // Other keys are ignored, a repeated key overwrites the earlier value, and a coordinate
        // the block does not name keeps what it had.
        if (reader.GetKey().Is(kKeywordX)) x = value;
        if (reader.GetKey().Is(kKeywordY)) y = value;
    }
}

CLSList* CPoint::ToScript() const {
    auto* list = new CLSList;
    // Two symbols are fewer than kSpreadMinCount, so a point prints on one line.
    list->Add(new CLSymbol(kKeywordX, new CLInteger(x)));
    list->Add(new CLSymbol(kKeywordY, new CLInteger(y)));
    return list;
}

int ReadID(CVQID& id, CScriptReader& reader) {
    CTokenStream& stream = reader.GetStream();
    for (;;) {
        switch (reader.ReadAssignment()) {
            case 0:
                stream.Next();  // the closing "}"
                return 0;
            case -1:
                return -1;
            case -2:
                continue;  // a key without "=" is dropped with the token after it
            default:
                break;
        }
        const char* value = reader.GetValue().GetText();
        switch (reader.GetKey().GetId()) {
            case kKeywordType: {
                const int32_t type = ParseScriptInt(value);
                // The unsigned comparison catches negative types too: -1 becomes 4294967295. The
                // largest type that raises no error is 65533.
                if (static_cast<uint32_t>(type) >= 65534u) ShowCriticalError("Illegal id-type %d", type);
                id.type = static_cast<uint16_t>(type);
                break;
            }
            case kKeywordId:
                id.id = ParseScriptInt(value);
                break;
            default:
                // Unlike CPoint::Read, an unknown key ends the reading here, before the closing
                // brace is consumed; fields already read stay set.
                return -2;
        }
    }
}
