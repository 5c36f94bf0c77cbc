// CVQBaseVP: a country's six base victory point accumulators ("basevp"); every addition also
// raises the country's victory point total.
#pragma once

#include "core/ScriptTree.h"

class CScriptReader;
class CVQCountry;

class CVQBaseVP : public CLScripter {
public:
    static constexpr int kCount = 6;

    explicit CVQBaseVP(CVQCountry* owner = nullptr) : m_owner(owner) {}

    CLSList* ToScript() override;
    // The list body after its "{" up to and including its "}": up to six numbers, blanks or commas
    // between them; values not given keep theirs. Anything else, or a seventh number, is the
    // reader's fatal error. A file that ends inside the list ends it. Answers 0.
    virtual int Read(CScriptReader* reader);

    // Adds to the accumulator and to the owner's total. An index outside 0..5 (it arrives from
    // peers) changes nothing.
    void Add(int index, float amount);

    float values[kCount] = {};

private:
    CVQCountry* m_owner;
};
