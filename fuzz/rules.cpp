// Feeds arbitrary bytes to the rule files every game reads: the cost files, "db\misc.txt", the
// ideology, resource and difficulty tables, the modifier files and a division and a brigade file
// of "db\units". The first byte picks the file, the rest is its text; every other file is absent.
#include "FuzzData.h"

#include "core/Keywords.h"
#include "military/DivisionTemplate.h"
#include "persistence/RuleFiles.h"
#include "rules/Difficulty.h"
#include "rules/Global.h"
#include "rules/Modifiers.h"

#include <array>
#include <memory>
#include <string>

namespace {

enum class EReader { kGameRules, kDifficulty, kModifiers, kUnitTypes };

struct SRuleFile {
    std::string path;
    EReader reader;
};

std::array<SRuleFile, 12> g_files;

bool Initialise() {
    fuzz::UseFuzzFolder("vq_fuzz_rules");
    BuildKeywordMap();
    g_files = {{{"db\\ideology_matrix.csv", EReader::kGameRules},
                {"db\\building_costs.txt", EReader::kGameRules},
                {"db\\convoy_costs.txt", EReader::kGameRules},
                {"db\\diplo_costs.txt", EReader::kGameRules},
                {"db\\resource_values.csv", EReader::kGameRules},
                {"db\\spy_costs.txt", EReader::kGameRules},
                {"db\\misc.txt", EReader::kGameRules},
                {"db\\difficulty.csv", EReader::kDifficulty},
                {"db\\ministers\\minister_modifiers.txt", EReader::kModifiers},
                {"db\\Ideas\\Ideas.txt", EReader::kModifiers},
                {std::string("db\\units\\divisions\\") + DivisionTypeKeyword(0) + ".txt", EReader::kUnitTypes},
                {std::string("db\\units\\brigades\\") + BrigadeTypeKeyword(1) + ".txt", EReader::kUnitTypes}}};
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool initialised = Initialise();
    (void)initialised;
    if (size == 0) return 0;
    const SRuleFile& file = g_files[data[0] % g_files.size()];
    fuzz::WriteGameFile(file.path, data + 1, size - 1);
    auto global = std::make_unique<CVQGlobal>();
    g_global = global.get();
    try {
        switch (file.reader) {
            case EReader::kGameRules: LoadGameRuleFiles(); break;
            case EReader::kDifficulty: LoadDifficultyTable(); break;
            case EReader::kModifiers: CModifiers::Load(); break;
            case EReader::kUnitTypes: global->LoadUnitTypes(); break;
        }
    } catch (const fuzz::SFailReport& report) {
        fuzz::Check(report.length < 4096);
    }
    CModifiers::Unload();
    g_global = nullptr;
    global.reset();
    RemoveDataFile(file.path);
    fuzz::EmptyLogsNowAndThen();
    return 0;
}
