// CTrigger: the condition of a scripted event, a tree of nodes read from the event's "trigger"
// block. The event server asks the tree whether it holds for a country; the conditions panels
// ask it to describe itself as indented lines, each marked green when the line as shown is true
// and red when it is not. Leaves live in TriggerLeaves.h.
#pragma once

#include "core/List.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CScriptReader;
class CToken;
class CVQCountry;
class CRandomGenerator;

class CTrigger : public CList<CTrigger*> {
public:
    CTrigger() = default;
    // Deletes the children.
    ~CTrigger() override;

    // True when the condition holds for the country.
    virtual bool Evaluate(CVQCountry* country) = 0;
    // Appends the condition's lines to the caller's buffer of `size` bytes, never past it.
    virtual void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size);
    // Appends the green mark when the line as shown holds, the red one otherwise.
    virtual void AppendMark(CVQCountry* country, char* buffer, bool negated, size_t size);
    // Takes the value of a one-token trigger.
    virtual void SetValue(CToken token);
    // Reads the trigger's block; here, the factory: one child per key up to the closing brace.
    virtual void Parse(CScriptReader& reader);
};

// The factory: reads trigger keys up to the closing brace of the current block (consumed) or
// the end of the input, and appends one child per key to the node. An unknown key, and and/or/not
// blocks nested deeper than kMaxTriggerNesting, end the reading through the reader's Fail.
void ParseTrigger(CTrigger& node, CScriptReader& reader);
constexpr int kMaxTriggerNesting = 64;

// The intermediate kinds.
class CLevelTrigger : public CTrigger {
public:
    // The leading integer of the token text; 0 when it starts with no number.
    void SetValue(CToken token) override;
    int32_t m_value = 0;
};

class CCountryValueTrigger : public CTrigger {
public:
    // "country" (a tag) and "value" (an integer).
    void Parse(CScriptReader& reader) override;
    int32_t m_country = 0;
    int32_t m_value = 0;
};

class CTwoCountryTrigger : public CTrigger {
public:
    // The first "country" key sets A, every later one B.
    void Parse(CScriptReader& reader) override;
    // The preamble: false when neither country was given; P is A or the country, Q is B or the
    // country, and both must exist.
    bool ResolvePair(CVQCountry* country, CVQCountry*& p, CVQCountry*& q) const;
    void DescribePair(CVQCountry* country, char* buffer, bool negated, int indent, size_t size,
                      const char* key, const char* notKey);
    int32_t m_countryA = 0;
    int32_t m_countryB = 0;
};

class CProvinceTrigger : public CTrigger {
public:
    // "province" (an integer) and "data" (a tag, else the number, so -1, -2 and -3 can be given).
    void Parse(CScriptReader& reader) override;
    int32_t m_province = 0;
    int32_t m_selector = 0;
};

class CAndTrigger : public CTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class COrTrigger : public CTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

// None of the children holds.
class CNotTrigger : public CTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

// ---- The text protocol shared by every node.

// The marks; the byte 0xA7 is the text renderer's colour escape.
extern const char kGreenMark[];
extern const char kRedMark[];
// The line a leaf formats before it is appended; it holds one formatted line.
extern std::string g_triggerLineBuffer;

// Four blanks per level of depth, at most 63 levels; empty for 0 or less.
const char* TriggerIndent(int depth);
// Appends the text after what the buffer holds, never writing past `size` bytes; a buffer that
// holds no terminator within its size is left alone.
void AppendTriggerText(char* buffer, size_t size, const char* text);
// The text of the TCNOT_ key when negated, else of the TC_ key.
const char* TriggerText(bool negated, const char* key, const char* notKey);
// One leaf line: indentation, the mark (red when holds equals negated), then g_triggerLineBuffer.
void AppendTriggerLine(char* buffer, size_t size, int indent, bool holds, bool negated);

// ---- Chance. The random-chance trigger draws from a generator of its own, so that checks never
// move the generator every peer shares; descriptions draw from a second one that only the display
// uses. The game load seeds both from the session's seed.
void SeedTriggerRandom(uint32_t seed);
CRandomGenerator& GetTriggerRandom();
CRandomGenerator& GetTriggerDisplayRandom();
