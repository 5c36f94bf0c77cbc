// CVQCommand and CVQCommandList: the commands of an effect block (a technology application's
// "effects"). This form keeps each command's type word, "which", "value", "when" and "where" as
// read; the command types, their descriptions and their executors come with the scripted-event
// rules.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CScriptReader;

class CVQCommand {
public:
    // Reads a command block after its "{" up to and including its "}"; answers 0.
    int Parse(CScriptReader& reader);

    int32_t typeToken = 0;  // the keyword id of the "type" word; 0 until read
    float value = 0.0f;
    int32_t which = 0;
    int32_t when = 0;
    int32_t where = 0;
    uint8_t brigade = 0;  // a "which" or "value" word named a brigade type
    std::string text;     // a "which" word that is neither a number nor a unit type
};

class CVQCommandList {
public:
    // Reads the "command" blocks of a list after its "{" up to and including its "}"; answers 0.
    int Parse(CScriptReader& reader);

    std::vector<std::unique_ptr<CVQCommand>> commands;
};

// The text that names what one command does.
std::string DescribeCommand(const CVQCommand& command);
