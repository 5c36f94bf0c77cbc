// CFlags: named flags, a small signed number under a name that is compared without regard to
// letter case. The rules object holds the game-wide set (its "flags" block in the global data),
// each AI preference record the local set of its country; events set and test them.
#pragma once

#include "core/ScriptTree.h"
#include "core/Ternary.h"

#include <cstdint>
#include <string>

class CScriptReader;

struct CFlag {
    static constexpr size_t kMaxName = 255;  // the record's 256 bytes with the terminating zero

    std::string name;
    int16_t value = 0;
};

class CFlags : public CTernary<CFlag*, 0>, public CLScripter {
public:
    CFlags() = default;
    ~CFlags() override;

    void DeleteValue(CFlag* flag) override { delete flag; }

    // True when the flag exists with a value above 0; an unknown name is added with 0.
    bool IsSet(const char* name);
    // A new record with the value, replacing an older one of the name.
    void Create(const char* name, int value);
    // The record's value, or a new record with it.
    void Set(const char* name, int value);
    // Adds the amount to the record's value, or makes a record holding the amount.
    void Add(const char* name, int amount);
    // The value of the name; 0 when there is no record.
    int GetValue(const char* name) const;

    // Reads a "flags" block after its "{" up to and including its "}" (or the end of the file);
    // answers 0. A name given twice keeps its later value.
    int Parse(CScriptReader& reader);

    // One name = value pair per record with a name, in the order of the names compared in
    // lower case.
    CLSList* BuildScript();
    CLSList* ToScript() override { return BuildScript(); }

private:
    void WriteNode(CLSList& list, const Node* node) const;
};
