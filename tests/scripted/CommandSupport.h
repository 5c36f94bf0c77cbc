// Reading command text for the command tests.
#pragma once

#include "persistence/ScriptReader.h"

#include <string>

// A command or command list read from a block's body (the closing brace is added).
template <class T>
T ReadCommandText(const std::string& body) {
    T read;
    CScriptReader reader;
    reader.OpenText(body + " }", "events.txt");
    read.Parse(reader);
    return read;
}
