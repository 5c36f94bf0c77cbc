// Throughput of the script-text format: tokenizing and reading a saved-game-sized file, and
// printing a value tree of the same size.
#include "core/ScriptTree.h"
#include "core/TokenStream.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"
#include "platform/DataPath.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A lower limit of 20,971,520 bytes: MakeScriptText stops at the first whole country block that
// reaches it, so the file comes out slightly larger.
constexpr size_t kTextBytes = 20u << 20;
constexpr const char* kInputName = "parsing_input.txt";
constexpr const char* kOutputName = "parsing_output.txt";

// Country blocks with nested units and divisions, the bulk of a saved game.
std::string MakeScriptText(size_t bytes) {
    std::string text;
    // A country block is well under 4096 bytes and the last one starts below the limit, so the
    // string never reallocates while it grows.
    text.reserve(bytes + 4096);
    // The size is tested between blocks only, so the text ends on a complete country with its
    // braces balanced.
    for (int n = 0; text.size() < bytes; ++n) {
        text += "country = {\r\n\ttag = GER\r\n\tname = \"Country number " + std::to_string(n) + "\"\r\n";
        text += "\tmanpower = " + std::to_string(n % 977) + ".2500\r\n\tpoints = " + std::to_string(n % 50) + "\r\n";
        text += "\tflags = { invention = yes persistent = no }\r\n\thistory = { 1 2 3 5 8 13 21 }\r\n";
        text += "\tlandunit = {\r\n\t\tid = { type = 4712 id = " + std::to_string(n) + " }\r\n";
        text += "\t\tname = \"1st Army\"\r\n\t\tlocation = " + std::to_string(n % 2600) + "\r\n";
        text += "\t\tdate = { year = 1936 month = january day = 1 hour = 0 }\r\n";
        for (int d = 0; d < 3; ++d) {
            // Three numbers per country keep division ids distinct: country 2 gets 6, 7 and 8, and
            // country 3 starts at 9.
            text += "\t\tdivision = { id = { type = 4712 id = " + std::to_string(n * 3 + d) +
                    " } name = \"Division\" type = infantry strength = 100 organisation = 87.5000 }\r\n";
        }
        text += "\t}\r\n}\r\n";
    }
    return text;
}

// Setup shared by the benchmarks below. They open their files by bare name, so the data root must
// point at the temporary folder, and the input must be written, before the first one runs.
struct ParsingData {
    fs::path root;
    std::string text;

    ParsingData() {
        BuildKeywordMap();
        root = fs::temp_directory_path() / "vq_bench_parsing";
        fs::create_directories(root);
        SetDataRoot(root);
        text = MakeScriptText(kTextBytes);
        // The unnamed stream closes at the end of this statement, so the text is fully written
        // before a benchmark opens it. Binary mode keeps the file as long as text.size(), which
        // the byte rates rely on; text mode on Windows would lengthen each line end.
        std::ofstream(root / kInputName, std::ios::binary) << text;
    }
    ~ParsingData() {
        SetDataRoot({});
        fs::remove_all(root);
    }
};

ParsingData& Data() {
    // Built on the first call and kept until the program exits. The benchmarks call Data() ahead
    // of their loops, so generating the text is not timed.
    static ParsingData data;
    return data;
}

void BM_TokenizeFile(benchmark::State& state) {
    ParsingData& data = Data();
    for (auto _ : state) {
        CTokenStream stream;
        stream.Open(kInputName, "r");
        int64_t tokens = 0;
        while (stream.Next()) ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.text.size()));
}
BENCHMARK(BM_TokenizeFile)->Unit(benchmark::kMillisecond);

void BM_ReadAssignments(benchmark::State& state) {
    ParsingData& data = Data();
    for (auto _ : state) {
        CScriptReader reader;
        reader.Open(kInputName, "r");
        int64_t pairs = 0;
        for (;;) {
            const int answer = reader.ReadAssignment();
            if (answer == -1) break;
            if (answer == 1) {
                ++pairs;
                // The conversion runs whatever the key, so a value such as GER goes through
                // ParseScriptInt too, and its cost is part of the result.
                benchmark::DoNotOptimize(ParseScriptInt(reader.GetValue().GetText()));
            } else if (reader.GetStream().Peek().Is(kTokenCloseBrace)) {
                // A closing brace belongs to no pair; taking it here lets reading go on after the
                // block.
                reader.GetStream().Next();
            }
        }
        benchmark::DoNotOptimize(pairs);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.text.size()));
}
BENCHMARK(BM_ReadAssignments)->Unit(benchmark::kMillisecond);

// The same country blocks as a value tree.
CLSList* MakeCountry(int n) {
    // The tree is returned as a bare pointer that the caller must hand on: BM_PrintTree gives it
    // to WriteTopLevelObject and does not delete it.
    auto* country = new CLSList;
    country->Add(new CLSymbol(kKeywordTag, new CLIdentifier("GER")));
    country->Add(new CLSymbol(kKeywordName, new CLString(("Country number " + std::to_string(n)).c_str())));
    // Same number as in the text: 1000 % 977 is 23, so country 1000 has 23.25 here and 23.2500
    // there.
    country->Add(new CLSymbol(476, new CLFloat(static_cast<float>(n % 977) + 0.25f)));
    country->Add(new CLSymbol(594, new CLInteger(n % 50)));
    auto* flags = new CLSList;
    flags->Add(new CLSymbol(32, new CLBool(true)));
    flags->Add(new CLSymbol(31, new CLBool(false)));
    country->Add(new CLSymbol(541, flags));
    auto* history = new CLSList;
    for (int value : {1, 2, 3, 5, 8, 13, 21}) history->Add(new CLInteger(value));
    country->Add(new CLSymbol(243, history));
    auto* unit = new CLSList;
    unit->Add(new CLSymbol(kKeywordId, new CLID(CVQID(4712, n))));
    unit->Add(new CLSymbol(kKeywordName, new CLString("1st Army")));
    unit->Add(new CLSymbol(255, new CLInteger(n % 2600)));
    for (int d = 0; d < 3; ++d) {
        auto* division = new CLSList;
        division->Add(new CLSymbol(kKeywordId, new CLID(CVQID(4712, n * 3 + d))));
        division->Add(new CLSymbol(kKeywordName, new CLString("Division")));
        division->Add(new CLSymbol(kKeywordType, new CLIdentifier(148)));
        division->Add(new CLSymbol(197, new CLInteger(100)));
        division->Add(new CLSymbol(199, new CLFloat(87.5f)));
        unit->Add(new CLSymbol(193, division));
    }
    country->Add(new CLSymbol(249, unit));
    return country;
}

// As a save runs: each top-level object's tree is built, printed at depth 0 and released.
void BM_PrintTree(benchmark::State& state) {
    ParsingData& data = Data();
    // About as many countries as the generated text holds.
    const int countries = static_cast<int>(data.text.size() / 700);
    int64_t bytes = 0;
    for (auto _ : state) {
        CScriptWriter writer;
        writer.Open(kOutputName);
        for (int n = 0; n < countries; ++n) {
            // Building the tree is inside the measured time, along with printing it.
            writer.WriteTopLevelObject(247, MakeCountry(n));
            writer.WriteTokenRepeated(kTokenLineEnd, 1);
        }
        // Closed before the file size is asked, since output still buffered would be missing from
        // the count.
        writer.Close();
        bytes += static_cast<int64_t>(fs::file_size(data.root / kOutputName));
    }
    state.SetBytesProcessed(bytes);
    state.counters["file_MB"] = static_cast<double>(fs::file_size(data.root / kOutputName)) / (1 << 20);
}
BENCHMARK(BM_PrintTree)->Unit(benchmark::kMillisecond);

}  // namespace
