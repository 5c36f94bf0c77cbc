// Feeds arbitrary bytes to the tokenizer and the script reader the way the game's readers use
// them: raw Peek/Next, and nested blocks read with ReadAssignment, identity blocks and the
// fatal error (taken through a handler so the run goes on).
#include "core/ScriptTree.h"
#include "core/TokenStream.h"
#include "persistence/ScriptReader.h"
#include "shell/Settings.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct FailReport {
    size_t length;
};

[[noreturn]] void ThrowReport(const std::string& report) { throw FailReport{report.size()}; }

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

bool Initialise() {
    BuildKeywordMap();
    CScriptReader::SetFailHandler(ThrowReport);
    static CSettings settings;
    settings.GetParseOptions().push_back({" on", "", 1});
    settings.GetParseOptions().push_back({" off", "", 0});
    g_settings = &settings;
    return true;
}

// Every read either consumes input or ends it, so the tokens are at most one per byte.
void WalkTokens(const std::string& text) {
    CTokenStream stream;
    stream.OpenText(text, "fuzz.txt");
    size_t tokens = 0;
    for (;;) {
        const CToken& token = stream.Peek();
        Check(std::strlen(token.GetText()) < CToken::kTextSize);
        if (token.Is(kTokenEnd)) break;
        Check(token.GetId() != 0 && token.GetId() != 7 && token.GetId() != kTokenComment &&
              token.GetId() != kTokenDirective);
        Check(stream.Next() == 1);
        Check(++tokens <= text.size());
    }
    Check(stream.Next() == 0);
    Check(stream.GetLineNumber() >= 1);
}

// A block reader in the game's style, without recursion: nesting is followed by a depth count.
void ReadBlocks(const std::string& text) {
    CScriptReader reader;
    reader.OpenText(text, "fuzz.txt");
    int depth = 0;
    size_t steps = 0;
    try {
        for (;;) {
            Check(++steps <= text.size() + 2);
            const int answer = reader.ReadAssignment();
            if (answer == -1) break;
            if (answer == 1) {
                const CToken& value = reader.GetValue();
                if (value.Is(kTokenOpenBrace)) {
                    if (reader.GetKey().Is(kKeywordId)) {
                        CVQID id;
                        const int read = ReadID(id, reader);
                        Check(read == 0 || read == -1 || read == -2);
                    } else {
                        ++depth;
                    }
                } else if (reader.GetKey().Is(kKeywordStatus) && value.Is(kTokenWord)) {
                    reader.Fail("Unexpected field");
                } else {
                    (void)ParseScriptInt(value.GetText());
                    (void)ParseScriptFloat(value.GetText());
                }
                continue;
            }
            // 0 or -2: a "}" ends the current block; any other token keeps the loop going.
            if (reader.GetStream().Peek().Is(kTokenCloseBrace)) {
                reader.GetStream().Next();
                if (depth > 0) --depth;
            }
        }
    } catch (const FailReport& report) {
        Check(report.length < 4096);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool initialised = Initialise();
    (void)initialised;
    const std::string text(reinterpret_cast<const char*>(data), size);
    WalkTokens(text);
    ReadBlocks(text);
    return 0;
}
