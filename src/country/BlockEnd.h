// The end test of the country's block readers: a "}" ends the block, and so does the end of the
// file, which is reported as a parsing error under the block's name (null: not reported).
#pragma once

#include "core/Diagnostics.h"
#include "persistence/ScriptReader.h"

inline bool EndsCountryBlock(CScriptReader& reader, const char* blockName) {
    if (reader.GetStream().Peek().Is(kTokenEnd)) {
        if (blockName) ReportParsingErrorAt("The file ends inside the block", blockName, reader.GetStream());
        return true;
    }
    return reader.EndsBlock();
}
