// The tree of script values that savable objects build (CLScripter::ToScript) and the script
// writer prints: lists, key = value symbols, numbers, booleans, texts, words and identities.
// Nodes are reference counted; the printer and Clone live in ScriptPrinter.cpp.
#pragma once

#include "core/Keywords.h"
#include "core/List.h"
#include "core/VQID.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CScriptReader;
class CScriptWriter;
class CLSList;
class CLIdentifier;
class CLLiteral;
class CLSymbol;

// Kind codes of the nodes.
enum : int32_t {
    kScriptList = 2,
    kScriptInteger = 4,
    kScriptFloat = 5,
    kScriptBool = 6,
    kScriptString = 7,
    kScriptForwarded = 9,  // answered by CLSymbol::Evaluate; no node class has it
    kScriptIdentifier = 10,
    kScriptSymbol = 13,
    kScriptAssignment = 15,
};

class CLScript {
public:
    explicit CLScript(int32_t kind) : m_kind(kind) {}
    CLScript(const CLScript&) = delete;
    CLScript& operator=(const CLScript&) = delete;
    virtual ~CLScript() = default;

    // Nodes come from free lists kept per size: a save builds and drops millions of them.
    static void* operator new(size_t size);
    static void operator delete(void* node, size_t size);

    int32_t GetKind() const { return m_kind; }
    int32_t GetRefCount() const { return m_refCount; }

    // Takes a reference (count + 1) on a node that is not null; answers the node.
    static CLScript* AddRef(CLScript* node);
    // Drops a reference; the node is deleted when its count is then 0 or below, so releasing a
    // node that nobody holds deletes it.
    static void Release(CLScript* node);

    virtual int32_t GetTokenId() const { return 0; }
    virtual int32_t GetInteger() const { return 0; }
    virtual float GetFloat() const { return 0.0f; }
    virtual bool GetBool() const { return false; }
    virtual const char* GetString() const { return ""; }
    virtual CLSList* AsList() { return nullptr; }
    virtual CLSList* AsSList() { return nullptr; }
    virtual CLIdentifier* GetIdentifier() { return nullptr; }
    // The identifier's own text; null for a keyword identifier, empty for nodes without one.
    virtual const char* GetText();
    virtual CVQID GetID() const { return CVQID(); }
    virtual CLScript* GetArgument() { return nullptr; }
    virtual CLScript* GetValue() { return this; }
    virtual CLScript* SetValue(CLScript*) { return nullptr; }
    // Copies the other node's value of this node's type into this node; false when this node
    // holds no such value.
    virtual bool AssignFrom(CLScript*) { return false; }
    virtual bool RefusesMerge() const { return false; }
    virtual bool IsLiteral() const { return false; }
    virtual bool IsSymbol() const { return false; }
    virtual bool IsStatement() const { return false; }
    virtual CLLiteral* AsLiteral() { return nullptr; }
    virtual CLSymbol* AsSymbol() { return nullptr; }
    virtual CLScript* AsStatement() { return nullptr; }

    // Prints the node through the writer; 0, or the writer's first error (-2).
    virtual int Write(CScriptWriter& writer, int depth);
    // A new node with the same content and a count of 0.
    virtual CLScript* Clone() const;
    virtual CLScript* Evaluate(CLScript*) { return this; }
    virtual CLScript* EvaluateForward(CLScript* argument) { return Evaluate(argument); }

private:
    int32_t m_kind;
    int32_t m_refCount = 0;
};

class CLLiteral : public CLScript {
public:
    using CLScript::CLScript;
    bool IsLiteral() const override { return true; }
    CLLiteral* AsLiteral() override { return this; }
    CLScript* Clone() const override = 0;
};

class CLSList : public CLLiteral, public CList<CLScript*> {
public:
    CLSList() : CLLiteral(kScriptList) {}
    ~CLSList() override;

    CLSList* AsList() override { return this; }
    CLSList* AsSList() override { return this; }

    // Takes a reference to the node (not null) and appends it; answers the new count.
    int Add(CLScript* node);
    int GetCount() const override { return CList<CLScript*>::GetCount(); }
    // Removes the element that is this very node and releases it; other nodes are left alone.
    bool Remove(CLScript* node) override;
    // True when this very node is an element.
    bool Contains(CLScript* node) const override { return CList<CLScript*>::Contains(node); }
    // A list's elements move to the end of this one and the emptied list is released; any other
    // node is added.
    void Append(CLScript* node);
    void EvaluateEach(CLSList& other);

    int Write(CScriptWriter& writer, int depth) override;
    CLScript* Clone() const override;
};

class CLInteger : public CLLiteral {
public:
    explicit CLInteger(int32_t value) : CLLiteral(kScriptInteger), m_value(value) {}
    int32_t GetInteger() const override { return m_value; }
    bool AssignFrom(CLScript* node) override;
    int Write(CScriptWriter& writer, int depth) override;
    CLScript* Clone() const override;

private:
    int32_t m_value;
};

class CLFloat : public CLLiteral {
public:
    explicit CLFloat(float value) : CLLiteral(kScriptFloat), m_value(value) {}
    float GetFloat() const override { return m_value; }
    bool AssignFrom(CLScript* node) override;
    int Write(CScriptWriter& writer, int depth) override;
    CLScript* Clone() const override;

private:
    float m_value;
};

class CLBool : public CLLiteral {
public:
    explicit CLBool(bool value) : CLLiteral(kScriptBool), m_value(value) {}
    bool GetBool() const override { return m_value; }
    bool AssignFrom(CLScript* node) override;
    int Write(CScriptWriter& writer, int depth) override;
    CLScript* Clone() const override;

private:
    bool m_value;
};

class CLString : public CLLiteral {
public:
    explicit CLString(const char* text) : CLLiteral(kScriptString), m_text(text ? text : "") {}
    const char* GetString() const override { return m_text.c_str(); }
    void SetString(const char* text) { m_text = text ? text : ""; }
    bool AssignFrom(CLScript* node) override;
    int Write(CScriptWriter& writer, int depth) override;
    CLScript* Clone() const override;

private:
    std::string m_text;
};

// A word: a keyword by its token id, or a free word by its text (keyword id 0).
class CLIdentifier : public CLLiteral {
public:
    explicit CLIdentifier(int32_t keywordId) : CLLiteral(kScriptIdentifier), m_keywordId(keywordId) {}
    explicit CLIdentifier(const char* text)
        : CLLiteral(kScriptIdentifier), m_hasText(true), m_text(text ? text : "") {}

    int32_t GetTokenId() const override { return m_keywordId; }
    CLIdentifier* GetIdentifier() override { return this; }
    const char* GetText() override { return m_hasText ? m_text.c_str() : nullptr; }
    int Write(CScriptWriter& writer, int depth) override;
    CLScript* Clone() const override;

private:
    int32_t m_keywordId = 0;
    bool m_hasText = false;
    std::string m_text;
};

// An object identity; a country (type 3) prints as its tag, any other as { type = T id = I }.
class CLID : public CLIdentifier {
public:
    explicit CLID(CVQID id) : CLIdentifier(kKeywordId), m_id(id) {}
    CVQID GetID() const override { return m_id; }
    bool AssignFrom(CLScript* node) override;
    int Write(CScriptWriter& writer, int depth) override;
    CLScript* Clone() const override;

private:
    CVQID m_id;
};

class CLSymbol : public CLScript {
public:
    // The form every saver uses: a new keyword identifier as the key.
    CLSymbol(int32_t keywordId, CLScript* value);
    CLSymbol(CLIdentifier* key, CLScript* value);
    ~CLSymbol() override;

    int32_t GetTokenId() const override;
    CLIdentifier* GetIdentifier() override { return m_key; }
    const char* GetText() override;
    CLScript* GetValue() override { return m_value; }
    // Assigns in place when the current value accepts the node (the node then gets no
    // reference); otherwise the node replaces the value. Answers the value now held.
    CLScript* SetValue(CLScript* node) override;
    bool IsSymbol() const override { return true; }
    CLSymbol* AsSymbol() override { return this; }
    CLScript* Evaluate(CLScript* argument) override;
    int Write(CScriptWriter& writer, int depth) override;
    CLScript* Clone() const override;

private:
    CLIdentifier* m_key = nullptr;
    CLScript* m_value = nullptr;
};

class CLBinaryOperation : public CLScript {
public:
    CLBinaryOperation(int32_t kind, CLScript* left, CLScript* right);
    ~CLBinaryOperation() override;
    bool IsStatement() const override { return true; }
    CLScript* AsStatement() override { return this; }
    CLScript* GetLeft() const { return m_left; }
    CLScript* GetRight() const { return m_right; }

private:
    CLScript* m_left;
    CLScript* m_right;
};

class CLAssignment : public CLBinaryOperation {
public:
    CLAssignment(CLScript* left, CLScript* right) : CLBinaryOperation(kScriptAssignment, left, right) {}
    int Write(CScriptWriter& writer, int depth) override;
};

// Every object that saves itself builds its tree through this.
class CLScripter {
public:
    virtual ~CLScripter() = default;
    // A new list describing the object; it belongs to the caller.
    virtual CLSList* ToScript() = 0;
};

// Reads the body of an identity block after its "{" up to and including the "}". Answers 0
// after the "}", -2 at a key other than "type" and "id", -1 when the input ends first.
int ReadID(CVQID& id, CScriptReader& reader);

// "(type = T, id = I)" with both numbers unsigned; for diagnostics.
std::string FormatID(const CVQID& id);
