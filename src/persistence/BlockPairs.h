// Small readers shared by the blocks of scenarios and saved games that follow the block
// convention of CScriptReader.
#pragma once

#include "persistence/ScriptReader.h"

// The block convention after a "{": hands each pair's key text and value token to `handle` up to
// and including the "}" (or the end of the file); a key without "=" is passed over with the token
// after it. Answers 0.
template <class Handler>
int ReadBlockPairs(CScriptReader& reader, Handler&& handle) {
    while (reader.NextPair()) {
        handle(reader.GetKey().GetText(), reader.GetValue());
    }
    return 0;
}

// A { country = TAG date = { ... } } block after its "{": the tag's country id (0 when unknown)
// and the date; other keys are passed over with their whole value.
void ReadCountryDatePair(CScriptReader& reader, int& country, CGameDate& date);
