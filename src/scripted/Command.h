// CVQCommand and CVQCommandList: the commands of an effect block (an event's action, a technology
// application's "effects"). A command keeps its fields twice: the parsed copy never changes after
// reading, the working copy is refilled from it each time an event fires.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CScriptReader;
class CToken;

constexpr int kCommandTypeCount = 299;  // command types 0 to 298

class CVQCommand {
public:
    static constexpr size_t kMaxText = 255;  // the 256-byte text field with its terminator

    virtual ~CVQCommand() = default;
    // Reads a command block after its "{" up to and including its "}"; answers 0.
    virtual int Parse(CScriptReader& reader);

    int32_t type = 0;  // 0 to 298; -1 once Parse ran without meeting a "type" key
    float value = 0.0f;
    int32_t which = 0;
    int32_t when = 0;
    int32_t where = 0;
    int32_t parsedWhen = 0;
    float parsedValue = 0.0f;
    int32_t parsedWhich = 0;
    int32_t parsedWhere = 0;
    std::string text;  // a which word kept as text; at most kMaxText characters
    int32_t typeToken = 0;
    int32_t whichToken = 0;
    int32_t valueToken = 0;  // never set
    int32_t whenToken = 0;
    int32_t whereToken = 0;
    uint8_t brigade = 0;   // a which or value word named a brigade type
    uint8_t category = 0;  // a which or value word was "land", "naval" or "air"
    // A number of the block no whole-number field can take (reported when read): the command is
    // never valid, so its action drops it or its random event fails.
    bool outOfRange = false;
    // Its place in its action as read; an action that dropped invalid commands keeps the places
    // of the rest, which is how a saved game names them.
    int32_t position = 0;
};

class CVQCommandList {
public:
    // Reads an action block after its "{" up to and including its "}": "name", "ai_chance" and
    // "command" blocks, appended to what the list holds; answers 0.
    int Parse(CScriptReader& reader);

    std::vector<std::unique_ptr<CVQCommand>> commands;
    std::string caption;
    int32_t aiChance = -1;  // percent; -1 when none was given
};

// The command type of a "type" keyword; a keyword outside the table ends reading with
// "Illegal Command Type".
int MapCommandType(CScriptReader& reader, int32_t keywordId);
// The command type of a keyword, -1 when the keyword names none.
int CommandTypeFromKeyword(int32_t keywordId);
// The keyword text of a command type; null for the types no keyword produces.
const char* CommandTypeKeyword(int type);
// Translates the word or number of a which, value, when or where key (see Command.cpp for the
// rules); an untranslatable word ends reading with "Unrecognisable which or value".
float ParseCommandArgument(CVQCommand& command, CScriptReader& reader, const CToken& token, bool isWhich);

// The mission type of a mission keyword (1 to 31), 0 for any other keyword.
int MissionTypeFromToken(int32_t keywordId);
// The leader trait of a trait keyword (0 to 30), 31 for any other keyword.
int TraitFromToken(int32_t keywordId);

// The text that names what one command does.
std::string DescribeCommand(const CVQCommand& command);
