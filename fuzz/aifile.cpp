// Feeds arbitrary bytes to the reader of the AI preference files ("ai\*.ai"): the upgrade
// switches, the yearly file choice, the named flags, the resistance and sea-area lists and the
// air marshal block, and then asks the preferences what the AI asks of them.
#include "FuzzData.h"

#include "ai/Preferences.h"
#include "core/Keywords.h"

#include <string>

namespace {

bool Initialise() {
    fuzz::UseFuzzFolder("vq_fuzz_aifile");
    BuildKeywordMap();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool initialised = Initialise();
    (void)initialised;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CVQPreferences preferences;
    CScriptReader reader;
    reader.OpenText(text, "ai\\fuzz.ai");
    try {
        preferences.Read(reader);
    } catch (const fuzz::SFailReport& report) {
        fuzz::Check(report.length < 4096);
    }
    for (int id : {-1, 0, 1, 443, 444, 100000}) {
        (void)preferences.GetResistanceValue(id);
        (void)preferences.IsDangerousSeaArea(id);
    }
    fuzz::EmptyLogsNowAndThen();
    return 0;
}
