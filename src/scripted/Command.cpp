#include "scripted/Command.h"

#include "core/Keywords.h"
#include "country/CountryTagTable.h"
#include "military/DivisionTemplate.h"
#include "persistence/ScriptReader.h"

namespace {

constexpr int32_t kKeywordCommand = 998;
constexpr int32_t kKeywordWhich = 973;
constexpr int32_t kKeywordValue = 367;
constexpr int32_t kKeywordWhen = 809;
constexpr int32_t kKeywordWhere = 810;

// A country tag, a number, a division type or a brigade type; any other word gives 0 and, for a
// "which", is kept as the command's text.
float ParseArgument(CVQCommand& command, const CToken& token, bool isWhich) {
    if (const int country = CountryIdFromTag(token.GetText()); country != 0)
        return static_cast<float>(country);
    if (token.Is(kTokenNumber)) return ParseScriptFloat(token.GetText());
    if (const int division = DivisionTypeFromToken(token.GetId()); division != 31)
        return static_cast<float>(division);
    if (const int brigade = BrigadeTypeFromToken(token.GetId()); brigade != 51) {
        command.brigade = 1;
        return static_cast<float>(brigade);
    }
    if (isWhich) command.text = token.GetText();
    return 0.0f;
}

}  // namespace

int CVQCommand::Parse(CScriptReader& reader) {
    for (;;) {
        const int result = reader.ReadAssignment();
        if (result != 1) {
            if (reader.EndsBlock()) return 0;
            continue;
        }
        const CToken& token = reader.GetValue();
        if (token.Is(kTokenOpenBrace)) reader.Fail("unknown lhs in command");
        switch (reader.GetKey().GetId()) {
            case kKeywordType:
                typeToken = token.GetId();
                break;
            case kKeywordWhich:
                which = static_cast<int32_t>(ParseArgument(*this, token, true));
                break;
            case kKeywordValue:
                value = ParseArgument(*this, token, false);
                break;
            case kKeywordWhen:
                when = static_cast<int32_t>(ParseArgument(*this, token, false));
                break;
            case kKeywordWhere:
                where = static_cast<int32_t>(ParseArgument(*this, token, false));
                break;
            default:
                reader.Fail("unknown lhs in command");
        }
    }
}

int CVQCommandList::Parse(CScriptReader& reader) {
    for (;;) {
        const int result = reader.ReadAssignment();
        if (result != 1) {
            if (reader.EndsBlock()) return 0;
            continue;
        }
        if (reader.GetKey().GetId() != kKeywordCommand || !reader.GetValue().Is(kTokenOpenBrace))
            reader.Fail("unknown lhs in command");
        auto command = std::make_unique<CVQCommand>();
        command->Parse(reader);
        commands.push_back(std::move(command));
    }
}

std::string DescribeCommand(const CVQCommand& command) {
    const char* word = GetTokenText(command.typeToken);
    return word ? word : "";
}
